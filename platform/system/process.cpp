// Process starts with posix_spawn and a reaping thread per child.
#include "platform/system/process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

constexpr std::string_view kDefaultPath = "/usr/local/bin:/usr/bin:/bin";

bool IsExecutableFile(const std::string& strPath)
{
    struct stat st { };
    return stat(strPath.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(strPath.c_str(), X_OK) == 0;
}

void ReapWhenDone(pid_t nPid)
{
    std::thread([nPid] {
        while (waitpid(nPid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

// The attributes of a clean child: a session of its own, no blocked signals, every signal's
// disposition back to the default (we may ignore SIGPIPE; the child must not inherit that).
bool PrepareAttributes(posix_spawnattr_t& attributes)
{
    sigset_t noSignals;
    sigset_t allSignals;
    sigemptyset(&noSignals);
    sigfillset(&allSignals);
    sigdelset(&allSignals, SIGKILL);
    sigdelset(&allSignals, SIGSTOP);
    return posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) ==
               0 &&
           posix_spawnattr_setsigmask(&attributes, &noSignals) == 0 &&
           posix_spawnattr_setsigdefault(&attributes, &allSignals) == 0;
}

// nErrorFd: where its standard error goes (-1: /dev/null).
bool PrepareStreams(posix_spawn_file_actions_t& actions, int nErrorFd = -1)
{
    for (int nFd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        int nMode = nFd == STDIN_FILENO ? O_RDONLY : O_WRONLY;
        const int nAction = nFd == STDERR_FILENO && nErrorFd >= 0
                                ? posix_spawn_file_actions_adddup2(&actions, nErrorFd, nFd)
                                : posix_spawn_file_actions_addopen(&actions, nFd, "/dev/null", nMode, 0);
        if (nAction != 0)
            return false;
    }
    // Descriptors opened without close-on-exec (by a library, say) stay with us.
    return posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1) == 0;
}

} // namespace

std::string FindProgramInPath(std::string_view strName, std::string_view strPath)
{
    if (strName.empty())
        return {};
    if (strName.find('/') != std::string_view::npos)
        return std::string(strName);
    for (;;) {
        std::size_t nColon = strPath.find(':');
        std::string folder(strPath.substr(0, nColon));
        std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + std::string(strName);
        if (IsExecutableFile(candidate))
            return candidate;
        if (nColon == std::string_view::npos)
            return {};
        strPath.remove_prefix(nColon + 1);
    }
}

std::string FindProgram(std::string_view strName)
{
    const char* szPath = std::getenv("PATH");
    return FindProgramInPath(strName, szPath ? std::string_view(szPath) : kDefaultPath);
}

namespace {

// Starts the program; -1 with the reason in nError when it cannot.
pid_t Spawn(const std::vector<std::string>& args, int nErrorFd, int& nError)
{
    nError = EINVAL;
    if (args.empty())
        return -1;
    std::string program = FindProgram(args[0]);
    nError = ENOENT;
    if (program.empty())
        return -1;
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_init(&actions);
    pid_t nPid = -1;
    nError = EINVAL;
    if (PrepareAttributes(attributes) && PrepareStreams(actions, nErrorFd))
        nError = posix_spawn(&nPid, program.c_str(), &actions, &attributes, argv.data(), environ);
    if (nError != 0)
        nPid = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return nPid;
}

constexpr std::size_t kMaxErrorOutput = 64 * 1024;

// Reaps the child, then reads what it wrote on standard error. The stream is a memory file, not a
// pipe: what it starts (a browser) may keep writing long after it ended, and must never block.
void Watch(pid_t nPid, int nErrorFd, CommandOutcome outcome, const std::function<void(CommandOutcome)>& onEnd)
{
    int nStatus = 0;
    while (waitpid(nPid, &nStatus, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(nStatus))
        outcome.nExitStatus = WEXITSTATUS(nStatus);
    else if (WIFSIGNALED(nStatus))
        outcome.nSignal = WTERMSIG(nStatus);
    outcome.strErrorOutput.resize(kMaxErrorOutput);
    ssize_t nRead;
    while ((nRead = pread(nErrorFd, outcome.strErrorOutput.data(), kMaxErrorOutput, 0)) < 0 && errno == EINTR) {
    }
    outcome.strErrorOutput.resize(static_cast<std::size_t>(std::max<ssize_t>(nRead, 0)));
    close(nErrorFd);
    onEnd(std::move(outcome));
}

} // namespace

pid_t StartHiddenCommand(const std::vector<std::string>& args)
{
    int nError = 0;
    const pid_t nPid = Spawn(args, -1, nError);
    if (nPid > 0)
        ReapWhenDone(nPid);
    return nPid;
}

pid_t StartWatchedCommand(const std::vector<std::string>& args, std::function<void(CommandOutcome)> onEnd)
{
    CommandOutcome outcome;
    outcome.args = args;
    const int nErrorFd = memfd_create("velk-command-errors", MFD_CLOEXEC);
    if (nErrorFd < 0) {
        outcome.nStartError = errno;
        onEnd(std::move(outcome));
        return -1;
    }
    const pid_t nPid = Spawn(args, nErrorFd, outcome.nStartError);
    if (nPid <= 0) {
        close(nErrorFd);
        onEnd(std::move(outcome));
        return -1;
    }
    outcome.bStarted = true;
    try {
        std::thread(Watch, nPid, nErrorFd, std::move(outcome), std::move(onEnd)).detach();
    } catch (const std::system_error&) {
        // Without a thread of its own it is still reaped; its end goes unheard.
        close(nErrorFd);
        ReapWhenDone(nPid);
    }
    return nPid;
}

pid_t OpenWithDefaultHandler(std::string_view strTarget, std::function<void(CommandOutcome)> onEnd)
{
    if (strTarget.empty() || strTarget.front() == '-') {
        CommandOutcome outcome;
        outcome.args = {"xdg-open", std::string(strTarget)};
        outcome.nStartError = EINVAL;
        onEnd(std::move(outcome));
        return -1;
    }
    return StartWatchedCommand({"xdg-open", std::string(strTarget)}, std::move(onEnd));
}

pid_t OpenWithDefaultHandler(std::string_view strTarget)
{
    if (strTarget.empty() || strTarget.front() == '-')
        return -1;
    return StartHiddenCommand({"xdg-open", std::string(strTarget)});
}
