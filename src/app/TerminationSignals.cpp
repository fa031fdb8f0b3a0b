/*
 * Turns termination signals into a Qt signal through a pipe: the handler writes the signal's
 * number as one byte, and a notifier on the read end makes the event loop emit it.
 */
#include "app/TerminationSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace app {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
int pipeEnds[2] = {-1, -1};
std::atomic<bool> anyReceived{false};

void onSignal(int number) {
    // The write may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    anyReceived.store(true);
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
    errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    // The pipe outlives the object and is reused by a later one. Being non-blocking, it cannot
    // stall the handler when full.
    if (pipeEnds[0] < 0 && ::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : kSignals) ::sigaction(number, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
    for (int number : kSignals) std::signal(number, SIG_DFL);
}

bool TerminationSignals::received() { return anyReceived.load(); }

void TerminationSignals::readPipe() {
    unsigned char bytes[16];
    const ssize_t n = ::read(pipeEnds[0], bytes, sizeof bytes);
    // A failed read gives -1 and emits nothing.
    for (ssize_t i = 0; i < n; ++i) emit terminationRequested(bytes[i]);
}

}  // namespace app
