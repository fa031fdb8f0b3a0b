/*
 * Runs a body in a forked process and carries its text back through a pipe, with the exit status
 * telling whether the child ended well.
 */
#include "support/ForkedChild.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

std::string ForkedChild::run(const std::function<std::string()>& body) {
    int out[2];
    if (::pipe(out) != 0) return "pipe failed";
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(out[0]);
        std::string message = body();
        // _exit skips the exit handlers and buffered output copied from the parent.
        if (::write(out[1], message.data(), message.size()) != static_cast<ssize_t>(message.size())) _exit(2);
        _exit(0);
    }
    ::close(out[1]);
    std::string message;
    char buffer[4096];
    // Reads to the end before waiting; a child blocked on a full pipe would otherwise never exit.
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) message += " (child failed)";
    return message;
}

std::string ForkedChild::runUnprivileged(const std::function<std::string()>& body) {
    return run([&]() -> std::string {
        // Groups go first, since setuid gives up the right to change them.
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            return "SKIP cannot drop privileges";
        return body();
    });
}

}  // namespace testsupport
