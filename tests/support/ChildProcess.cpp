#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace hp {

namespace {

using Clock = std::chrono::steady_clock;

// Longest wait between two looks at whether the child has ended, while its
// output is open and once it is closed.
constexpr int pollSliceMillis = 20;
constexpr int closedSliceMicros = 1000;

// Appends what is available on fd to text; false once the writer has closed it
// (or, for a non-blocking fd, when nothing is waiting).
bool drain(int fd, std::string& text) {
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof(buffer));
    if (n > 0) {
        text.append(buffer, static_cast<size_t>(n));
        return true;
    }
    return false;
}

// Reads everything still waiting on fd without blocking: a process the child
// started may hold the write end open after the child has ended.
void drainRest(int fd, std::string& text) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    while (drain(fd, text)) {
    }
}

void record(int status, ChildResult& result) {
    if (WIFEXITED(status)) {
        result.exited = true;
        result.exitStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
}

} // namespace

ChildResult runInChild(const std::function<int()>& body, int timeoutSeconds) {
    ChildResult result;
    int outPipe[2];
    int errPipe[2];
    if (pipe(outPipe) != 0) {
        result.err = "pipe() failed";
        return result;
    }
    if (pipe(errPipe) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        result.err = "pipe() failed";
        return result;
    }
    fflush(stdout);
    fflush(stderr);
    const pid_t pid = fork();
    if (pid < 0) {
        for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) {
            close(fd);
        }
        result.err = "fork() failed";
        return result;
    }
    if (pid == 0) {
        dup2(outPipe[1], STDOUT_FILENO);
        dup2(errPipe[1], STDERR_FILENO);
        close(outPipe[0]);
        close(errPipe[0]);
        close(outPipe[1]);
        close(errPipe[1]);
        // Lines reach the parent even if the child dies half-way. glibc keeps
        // full buffering for a stream that has a buffer already unless it is
        // handed a new one.
        static char lineBuffer[BUFSIZ];
        setvbuf(stdout, lineBuffer, _IOLBF, sizeof(lineBuffer));
        exit(body());
    }
    close(outPipe[1]);
    close(errPipe[1]);

    // Collect output until the child has ended, or kill it at the deadline.
    const auto deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* texts[2] = {&result.out, &result.err};
    int status = 0;
    bool ended = false;
    while (!ended) {
        ended = waitpid(pid, &status, WNOHANG) == pid;
        if (!ended && Clock::now() >= deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            result.timedOut = true;
            ended = true;
        }
        if (fds[0].fd < 0 && fds[1].fd < 0) {
            if (!ended) {
                usleep(closedSliceMicros);
            }
            continue;
        }
        if (poll(fds, 2, ended ? 0 : pollSliceMillis) <= 0) {
            continue;
        }
        for (int i = 0; i < 2; i++) {
            if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP)) != 0 && !drain(fds[i].fd, *texts[i])) {
                close(fds[i].fd);
                fds[i].fd = -1;
            }
        }
    }
    for (int i = 0; i < 2; i++) {
        if (fds[i].fd >= 0) {
            drainRest(fds[i].fd, *texts[i]);
            close(fds[i].fd);
        }
    }
    record(status, result);
    return result;
}

std::string describe(const ChildResult& result) {
    std::string how;
    if (result.timedOut) {
        how = "timed out";
    } else if (result.exited) {
        how = "exited with status " + std::to_string(result.exitStatus);
    } else {
        how = "killed by signal " + std::to_string(result.signal);
    }
    return how + "\n--- stdout ---\n" + result.out + "--- stderr ---\n" + result.err;
}

} // namespace hp
