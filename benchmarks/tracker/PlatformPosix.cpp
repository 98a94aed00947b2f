/*
 * Gives the benchmark its system services through POSIX and Linux calls. runProgram sends the
 * child's output into a pipe and drains it to the end before it waits for the exit status, so that
 * long output cannot stall the child. The other functions keep no state and answer a failed lookup
 * with a fallback value.
 */
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "Platform.h"

extern char** environ;

namespace bench {

int runProgram(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv, std::string* output) {
    std::vector<std::string> env(extraEnv);
    for (char** e = environ; *e; ++e) {
        const char* eq = std::strchr(*e, '=');
        bool overridden = false;
        // Names are compared up to and including '=': an extra "A=1" drops an inherited "A=0" but
        // keeps "AB=0".
        for (const std::string& x : extraEnv)
            if (eq && x.compare(0, x.find('=') + 1, *e, eq - *e + 1) == 0) overridden = true;
        if (!overridden) env.push_back(*e);
    }
    // These arrays point into the strings of argv and env, which must stay unchanged until the
    // spawn.
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    args.push_back(nullptr);
    envp.push_back(nullptr);

    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // While the parent holds the write end open, the read below never meets the end of the output.
    close(pipeFds[1]);
    output->clear();
    char buffer[4096];
    ssize_t n = 0;
    while (spawned == 0 && (n = read(pipeFds[0], buffer, sizeof buffer)) > 0) output->append(buffer, size_t(n));
    close(pipeFds[0]);
    if (spawned != 0) {
        *output = std::string("cannot run ") + argv[0] + ": " + std::strerror(spawned);
        return -1;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    // A child ended by a signal has no exit status and gives -1 as well.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double modifiedTime(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return -1;
    return double(st.st_mtim.tv_sec) + st.st_mtim.tv_nsec * 1e-9;
}

std::string temporaryPath(const std::string& name) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/tracker_benchmark-" + std::to_string(getpid()) + "-" + name;
}

int availableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return CPU_COUNT(&set) > 0 ? CPU_COUNT(&set) : 1;
}

}  // namespace bench
