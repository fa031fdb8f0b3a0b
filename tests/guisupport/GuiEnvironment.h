#pragma once

class QApplication;

namespace guitest {

// The test program's one offscreen QApplication, made before the first test.
QApplication* application();

}  // namespace guitest
