/*
 * Casts Qt's application singleton, giving null when there is no QApplication.
 */
#include "guisupport/GuiEnvironment.h"

#include <QApplication>

namespace guitest {

QApplication* application() { return qobject_cast<QApplication*>(QCoreApplication::instance()); }

}  // namespace guitest
