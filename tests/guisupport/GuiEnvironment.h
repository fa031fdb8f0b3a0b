#pragma once

class QApplication;

namespace guitest {

// The test program's one offscreen QApplication, made before the first test (by the
// environment in look/QtApplicationEnvironment.cpp, which this library carries).
QApplication* application();

}  // namespace guitest
