#include "guisupport/UrlRecorder.h"

#include <QDesktopServices>

namespace guitest {

namespace {
// Also the ones that must never reach the desktop, so that a leak is seen and starts nothing.
constexpr const char* kSchemes[] = {"http", "https", "file", "mailto", "data", "javascript", "dustpan-test"};
}

UrlRecorder::UrlRecorder() {
    for (const char* scheme : kSchemes) QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
}

UrlRecorder::~UrlRecorder() {
    for (const char* scheme : kSchemes) QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
}

void UrlRecorder::open(const QUrl& url) { opened.append(url); }

}  // namespace guitest
