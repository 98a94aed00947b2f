/*
 * Forks an Xvfb process, reads the display number it reports through a pipe and puts that into
 * DISPLAY. Only X connections opened afterwards reach the new server, so this has to come before
 * the first one.
 */
#include "PrivateDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace hp {

namespace {

pid_t serverPid = 0;
// Forked children inherit both ids and the exit hook; comparing the process id keeps them from
// stopping their parent's server.
pid_t ownerPid = 0;

void stopServer() {
    if (serverPid > 0 && getpid() == ownerPid) {
        kill(serverPid, SIGTERM);
        waitpid(serverPid, nullptr, 0);
    }
}

// Xvfb writes its display number to the pipe once it accepts connections.
std::string startServer() {
    int ready[2];
    if (pipe(ready) != 0) {
        return "";
    }
    const pid_t pid = fork();
    if (pid < 0) {
        return "";
    }
    if (pid == 0) {
        close(ready[0]);
        const int devNull = open("/dev/null", O_RDWR);
        dup2(devNull, STDIN_FILENO);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        const std::string fd = std::to_string(ready[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1440x900x24", "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
        // Reached only if exec fails; _exit skips the exit hooks and buffered output inherited
        // from the parent.
        _exit(127);
    }
    // With this copy closed, the read below sees end of file if the child dies early.
    close(ready[1]);
    serverPid = pid;
    ownerPid = getpid();
    atexit(stopServer);

    std::string number;
    pollfd fd = {ready[0], POLLIN, 0};
    char c = 0;
    // Waits up to ten seconds for each byte; "9", "9", newline become ":99".
    while (poll(&fd, 1, 10000) > 0 && read(ready[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    close(ready[0]);
    if (number.empty()) {
        fprintf(stderr, "could not start a private Xvfb; staying on DISPLAY\n");
        return "";
    }
    const std::string name = ":" + number;
    setenv("DISPLAY", name.c_str(), 1);
    return name;
}

} // namespace

std::string usePrivateDisplay() {
    static const std::string name = startServer();
    return name;
}

} // namespace hp
