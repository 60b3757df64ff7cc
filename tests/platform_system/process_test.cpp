// Starting programs: argument vectors, PATH look-up, /dev/null streams, own session, reaping.
#include "platform/system/process.h"

#include "test_support.h"

#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <unistd.h>

namespace {

// A process that is gone for good, not a zombie: a zombie still takes signals.
bool IsReaped(pid_t nPid) { return kill(nPid, 0) != 0 && errno == ESRCH; }

// Puts a fresh folder first in PATH so programs written there shadow the system's; TearDown brings
// back the saved PATH.
class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* szPath = std::getenv("PATH");
        strOldPath = szPath ? szPath : "";
        setenv("PATH", (bin.Path() + ":" + strOldPath).c_str(), 1);
    }
    void TearDown() override { setenv("PATH", strOldPath.c_str(), 1); }

    CTempFolder bin;
    CTempFolder records;
    std::string strOldPath;
};

TEST(FindProgramInPath, SearchesTheFoldersInOrder)
{
    CTempFolder first;
    CTempFolder second;
    WriteFileText(second / "tool", "#!/bin/sh\n", 0755);
    WriteFileText(first / "tool", "not executable\n", 0644);
    // The empty entry between "::" is passed over; the non-executable file in first is skipped
    // until it is made executable, after which first wins.
    std::string path = first.Path() + "::" + second.Path();
    EXPECT_EQ(FindProgramInPath("tool", path), second / "tool");
    WriteFileText(first / "tool", "#!/bin/sh\n", 0755);
    EXPECT_EQ(FindProgramInPath("tool", path), first / "tool");
    EXPECT_EQ(FindProgramInPath("missing", path), "");
    // A name with a slash is returned as it stands, without a search; an empty name or an empty
    // PATH finds nothing.
    EXPECT_EQ(FindProgramInPath("./relative/tool", path), "./relative/tool");
    EXPECT_EQ(FindProgramInPath("", path), "");
    EXPECT_EQ(FindProgramInPath("tool", ""), "");
}

TEST_F(ProcessTest, PassesEachArgumentAsItStandsWithoutAShell)
{
    WriteRecordingStandIn(bin.Path(), "umount", records.Path());
    // Holds shell metacharacters, command substitution, quotes and an empty string; only a direct
    // exec records them unchanged.
    std::vector<std::string> args = {"umount", "/mnt/My Disk;touch x", "$(reboot)", "'\"`", ""};
    pid_t nPid = StartHiddenCommand(args);
    ASSERT_GT(nPid, 0);
    ASSERT_TRUE(WaitUntil([&] { return !RecordedArguments(records / "umount.args").empty(); }));
    // The recording has no program name, hence the comparison from args.begin() + 1.
    EXPECT_EQ(RecordedArguments(records / "umount.args"), std::vector<std::string>(args.begin() + 1, args.end()));
    // The test never waits for the child, so it is reaped only if StartHiddenCommand's own code
    // collects it.
    EXPECT_TRUE(WaitUntil([&] { return IsReaped(nPid); }));
}

TEST_F(ProcessTest, StartsDetachedWithNothingOfOurs)
{
    // A descriptor without close-on-exec, as a careless library might leave one. The probe reads
    // its own descriptors from a subshell, whose redirection leaves them as they were.
    int nOpened = open("/dev/null", O_RDONLY);
    // dup2 clears close-on-exec on the new descriptor, and 57 is the fixed number the probe looks
    // for.
    int nLeak = dup2(nOpened, 57);
    close(nOpened);
    ASSERT_EQ(nLeak, 57);
    std::string part = records / "probe.txt.part";
    // Writes to a .part file and renames it, so the waiting test never reads half a result; field
    // 6 of /proc/$$/stat is the session id, equal to the pid only for a session leader.
    std::string probe = "( readlink /proc/$$/fd/0; readlink /proc/$$/fd/1; readlink /proc/$$/fd/2\n"
                        "  [ -e /proc/$$/fd/57 ] && echo leaked || echo clean\n"
                        "  set -- $(cat /proc/$$/stat); [ \"$6\" = \"$$\" ] && echo leader\n"
                        ") > '" +
                        part +
                        "'\n"
                        "mv '" +
                        part + "' '" + records / "probe.txt" + "'\n";
    WriteRecordingStandIn(bin.Path(), "probe", records.Path(), probe);
    pid_t nPid = StartHiddenCommand({"probe"});
    // Closed right after the start, so only a child started during the call could still hold
    // descriptor 57.
    close(nLeak);
    ASSERT_GT(nPid, 0);
    ASSERT_TRUE(WaitUntil([&] { return !ReadFileText(records / "probe.txt").empty(); }));
    // Expected: all three standard streams on /dev/null, descriptor 57 absent, and the probe
    // leading its own session.
    EXPECT_EQ(ReadFileText(records / "probe.txt"), "/dev/null\n/dev/null\n/dev/null\nclean\nleader\n");
    EXPECT_TRUE(WaitUntil([&] { return IsReaped(nPid); }));
}

TEST_F(ProcessTest, ReportsAProgramThatCannotStart)
{
    // An empty vector, a program not on PATH and a script whose interpreter is missing each give
    // -1, so a failing exec reaches the caller.
    EXPECT_EQ(StartHiddenCommand({}), -1);
    EXPECT_EQ(StartHiddenCommand({"velk-no-such-program"}), -1);
    WriteFileText(bin / "broken", "#!/nonexistent/interpreter\n", 0755);
    EXPECT_EQ(StartHiddenCommand({"broken"}), -1);
}

TEST_F(ProcessTest, OpensTargetsWithXdgOpen)
{
    WriteRecordingStandIn(bin.Path(), "xdg-open", records.Path());
    for (const char* szTarget : {"http://192.168.1.1", "smb://192.168.1.1/", "/home/u/My Files"}) {
        // Removing the last record makes each wait see only this target's arguments.
        unlink((records / "xdg-open.args").c_str());
        ASSERT_GT(OpenWithDefaultHandler(szTarget), 0) << szTarget;
        ASSERT_TRUE(WaitUntil([&] { return !RecordedArguments(records / "xdg-open.args").empty(); }));
        EXPECT_EQ(RecordedArguments(records / "xdg-open.args"), std::vector<std::string>{szTarget});
    }
}

TEST_F(ProcessTest, RefusesTargetsThatReadAsOptions)
{
    // A leading "-" would make xdg-open read the target as an option; the lone "-" and the empty
    // target are refused too.
    EXPECT_EQ(OpenWithDefaultHandler("--help"), -1);
    EXPECT_EQ(OpenWithDefaultHandler("-"), -1);
    EXPECT_EQ(OpenWithDefaultHandler(""), -1);
}

// The outcome a watched command's end handler gets, waited for.
class COutcomeWait {
public:
    // The handler captures this, so the waiter must outlive the command; it may run on another
    // thread, hence the lock around the store.
    std::function<void(CommandOutcome)> Handler()
    {
        return [this](CommandOutcome outcome) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_outcome = std::move(outcome);
            m_ended.notify_all();
        };
    }
    // Waits up to 10 seconds and returns an empty optional on timeout; the outcome is kept, so Get
    // can be called again, as is done for worked.
    std::optional<CommandOutcome> Get()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_ended.wait_for(lock, std::chrono::seconds(10), [this] { return m_outcome.has_value(); });
        return m_outcome;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    std::optional<CommandOutcome> m_outcome;
};

TEST_F(ProcessTest, AWatchedCommandTellsHowItEndedAndWhatItSaidOnStandardError)
{
    // The script writes to both streams and exits 4; only the standard error text is expected in
    // strErrorOutput.
    WriteFileText(bin / "fails", "#!/bin/sh\necho \"no route to $1\" >&2\necho to-stdout\nexit 4\n", 0755);
    // The script sends SIGTERM to itself, so the outcome carries a signal rather than an exit
    // status.
    WriteFileText(bin / "killed", "#!/bin/sh\nkill -TERM $$\n", 0755);
    WriteFileText(bin / "works", "#!/bin/sh\nexit 0\n", 0755);
    COutcomeWait failed, killed, worked, missing, refused;
    EXPECT_GT(StartWatchedCommand({"fails", "smb://10.0.0.1/"}, failed.Handler()), 0);
    EXPECT_GT(StartWatchedCommand({"killed"}, killed.Handler()), 0);
    EXPECT_GT(StartWatchedCommand({"works"}, worked.Handler()), 0);
    // Besides returning -1, the start failure still reaches the handler, with bStarted false and
    // nStartError ENOENT.
    EXPECT_EQ(StartWatchedCommand({"velk-no-such-program"}, missing.Handler()), -1);
    // A refused target also calls the handler, with EINVAL as its start error.
    EXPECT_EQ(OpenWithDefaultHandler("--help", refused.Handler()), -1);

    const std::optional<CommandOutcome> fail = failed.Get();
    ASSERT_TRUE(fail.has_value());
    EXPECT_TRUE(fail->bStarted);
    EXPECT_FALSE(fail->Succeeded());
    EXPECT_EQ(fail->nExitStatus, 4);
    EXPECT_EQ(fail->strErrorOutput, "no route to smb://10.0.0.1/\n");
    EXPECT_EQ(fail->args, (std::vector<std::string>{"fails", "smb://10.0.0.1/"}));
    const std::optional<CommandOutcome> kill = killed.Get();
    ASSERT_TRUE(kill.has_value());
    EXPECT_EQ(kill->nSignal, SIGTERM);
    EXPECT_FALSE(kill->Succeeded());
    ASSERT_TRUE(worked.Get().has_value());
    EXPECT_TRUE(worked.Get()->Succeeded());
    ASSERT_TRUE(missing.Get().has_value());
    EXPECT_FALSE(missing.Get()->bStarted);
    EXPECT_EQ(missing.Get()->nStartError, ENOENT);
    ASSERT_TRUE(refused.Get().has_value());
    EXPECT_EQ(refused.Get()->nStartError, EINVAL);
}

TEST_F(ProcessTest, ManyShortCommandsLeaveNoZombies)
{
    // Twenty quick starts whose exit status 3 nobody asks for; each pid must vanish completely
    // rather than linger as a zombie.
    WriteFileText(bin / "quick", "#!/bin/sh\nexit 3\n", 0755);
    std::vector<pid_t> pids;
    for (int i = 0; i < 20; ++i)
        pids.push_back(StartHiddenCommand({"quick"}));
    for (pid_t nPid : pids) {
        ASSERT_GT(nPid, 0);
        ASSERT_TRUE(WaitUntil([&] { return IsReaped(nPid); })) << nPid;
    }
}

} // namespace
