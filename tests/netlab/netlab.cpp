/*
 * Runs helper programs for tests, and private networks made of namespaces that the netlab script
 * names, guards and brings up. Lab::Create starts the guard with a pipe as its standard input and
 * keeps the write end; the destructor closes that end and waits for the guard. Programs reach a
 * host through "ip netns exec"; Spawn gives a Child whose output pipe feeds one pending buffer
 * that ReadLine and ReadAll share, and Run returns only the exit code. Inside moves the calling
 * thread into a host's namespace and back, so TunInterface and PacketCapture make their
 * descriptors there.
 */
#include "netlab.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

// Passed to posix_spawnp, so variables the test sets before spawning reach the child.
extern char** environ;

namespace netlab {

namespace {

const std::string NETLAB_SCRIPT = VELK_NETLAB_SCRIPT;

// The pointers point into the strings of argv, so argv must outlive the result and stay unchanged;
// the closing nullptr ends the list for exec.
std::vector<char*> ArgumentVector(const std::vector<std::string>& argv)
{
    std::vector<char*> pointers;
    for (const std::string& argument : argv)
        pointers.push_back(const_cast<char*>(argument.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

// Starts a program with its standard input and output where asked (-1: inherited).
pid_t StartProgram(const std::vector<std::string>& argv, int nInput, int nOutput, bool bNewSession,
                   bool bWithErrors = false, int nErrors = -1)
{
    // The dup2 actions run in the child in this order, so when both nOutput with bWithErrors and
    // nErrors are given, nErrors ends up as standard error.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (nInput >= 0)
        posix_spawn_file_actions_adddup2(&actions, nInput, STDIN_FILENO);
    if (nOutput >= 0)
        posix_spawn_file_actions_adddup2(&actions, nOutput, STDOUT_FILENO);
    if (nOutput >= 0 && bWithErrors)
        posix_spawn_file_actions_adddup2(&actions, nOutput, STDERR_FILENO);
    if (nErrors >= 0)
        posix_spawn_file_actions_adddup2(&actions, nErrors, STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A new session puts the child outside the test's process group and controlling terminal.
    if (bNewSession)
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    std::vector<char*> pointers = ArgumentVector(argv);
    pid_t nPid = -1;
    // posix_spawnp searches PATH for the first argument and returns an error number rather than
    // setting errno; any failure becomes -1.
    const int nError = posix_spawnp(&nPid, pointers[0], &actions, &attributes, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return nError == 0 ? nPid : -1;
}

int WaitForExit(pid_t nPid)
{
    int nStatus = 0;
    while (waitpid(nPid, &nStatus, 0) < 0 && errno == EINTR) {
    }
    return nStatus;
}

// Runs a program to its end; its standard output, and its exit code in *pCode.
std::string RunCapture(const std::vector<std::string>& argv, int* pCode)
{
    int pipeEnds[2];
    // The write end must be closed in the parent right after the spawn, or read would never see
    // end of file once the child exits.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        *pCode = -1;
        return {};
    }
    const pid_t nPid = StartProgram(argv, -1, pipeEnds[1], false);
    close(pipeEnds[1]);
    std::string output;
    char buffer[512];
    // Reads to end of file, retrying on EINTR; when the start failed (nPid -1) nothing is read and
    // the code is -1.
    for (ssize_t n; nPid > 0 && (n = read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        output.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipeEnds[0]);
    const int nStatus = nPid > 0 ? WaitForExit(nPid) : -1;
    *pCode = nPid > 0 && WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
    return output;
}

// Looks only in these four folders, not along PATH.
bool CommandExists(const char* szCommand)
{
    for (const char* szFolder : {"/usr/sbin/", "/sbin/", "/usr/bin/", "/bin/"}) {
        if (access((std::string(szFolder) + szCommand).c_str(), X_OK) == 0)
            return true;
    }
    return false;
}

} // namespace

Child::Child(pid_t nNewPid, int nNewOutput) : nPid(nNewPid), nOutput(nNewOutput) { }

Child::~Child()
{
    // A Child that is still running is ended before its pipe is closed.
    Terminate();
    if (nOutput >= 0)
        close(nOutput);
}

void Child::Terminate()
{
    // A recorded status means the process is already reaped, so its pid must not be signalled
    // again.
    if (status)
        return;
    // SIGTERM first with three seconds to end; only then SIGKILL and a blocking wait.
    kill(nPid, SIGTERM);
    if (!Wait(3s)) {
        kill(nPid, SIGKILL);
        status = WaitForExit(nPid);
    }
}

// Appends what one read gives to strPending; true while more may come, false on timeout, end of
// output or no pipe. bEnded stays set, so later calls return at once.
bool Child::Fill(std::chrono::steady_clock::time_point deadline)
{
    if (bEnded || nOutput < 0)
        return false;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd entry{nOutput, POLLIN, 0};
    // A deadline already passed gives a negative wait, clamped to 0 so poll only checks: 20 ms
    // late becomes 0.
    if (poll(&entry, 1, static_cast<int>(std::max<long>(left.count(), 0))) <= 0)
        return false;
    char buffer[4096];
    const ssize_t n = read(nOutput, buffer, sizeof buffer);
    if (n <= 0) {
        // An interrupted read is not the end: bEnded stays false and the caller tries again.
        bEnded = n == 0 || errno != EINTR;
        return !bEnded;
    }
    strPending.append(buffer, static_cast<std::size_t>(n));
    return true;
}

// Buffered lines come first without touching the pipe; the newline is dropped, and a trailing
// partial line stays pending when time runs out.
std::optional<std::string> Child::ReadLine(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const std::size_t nEnd = strPending.find('\n');
        if (nEnd != std::string::npos) {
            std::string line = strPending.substr(0, nEnd);
            strPending.erase(0, nEnd + 1);
            return line;
        }
        if (!Fill(deadline))
            return std::nullopt;
    }
}

// Waits until the output ends or the whole timeout passes, then hands back everything pending,
// including leftovers from ReadLine and a partial last line.
std::string Child::ReadAll(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (Fill(deadline)) {
    }
    return std::exchange(strPending, {});
}

// Polls every 5 ms; the status is kept, so later calls and Terminate see it. A waitpid failure
// other than EINTR records -1.
std::optional<int> Child::Wait(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!status) {
        int nStatus = 0;
        const pid_t nDone = waitpid(nPid, &nStatus, WNOHANG);
        if (nDone == nPid)
            status = nStatus;
        else if (nDone < 0 && errno != EINTR)
            status = -1;
        else if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        else
            usleep(5000);
    }
    return status;
}

namespace {

// Starts the program with its output in a pipe, and its errors there too, in the file
// nErrors, or inherited.
std::unique_ptr<Child> SpawnWith(const std::vector<std::string>& argv, bool bWithErrors, int nErrors)
{
    // Unlike StartProgram, failures here throw rather than return -1.
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe: " + std::string(std::strerror(errno)));
    const pid_t nPid = StartProgram(argv, -1, pipeEnds[1], false, bWithErrors, nErrors);
    close(pipeEnds[1]);
    if (nPid < 0) {
        close(pipeEnds[0]);
        throw std::runtime_error("cannot start " + argv.at(0));
    }
    return std::make_unique<Child>(nPid, pipeEnds[0]);
}

} // namespace

std::unique_ptr<Child> Spawn(const std::vector<std::string>& argv, bool bWithErrors)
{
    return SpawnWith(argv, bWithErrors, -1);
}

std::unique_ptr<Child> SpawnErrorsTo(const std::vector<std::string>& argv, const std::string& strErrorPath)
{
    // O_TRUNC: each spawn starts the file empty. The parent's descriptor is closed once the child
    // has its own copy.
    const int nErrors = open(strErrorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (nErrors < 0)
        throw std::runtime_error("cannot open " + strErrorPath + ": " + std::strerror(errno));
    try {
        auto child = SpawnWith(argv, false, nErrors);
        close(nErrors);
        return child;
    } catch (...) {
        close(nErrors);
        throw;
    }
}

std::unique_ptr<Lab> Lab::Create(const std::vector<std::string>& attachments, std::string* pReason)
{
    // Each early return leaves the reason in *pReason, which must therefore not be null; callers
    // skip the test with it.
    if (geteuid() != 0) {
        *pReason = "network namespaces need root";
        return nullptr;
    }
    if (!CommandExists("ip")) {
        *pReason = "network namespaces need the ip command (iproute2)";
        return nullptr;
    }
    int nCode = 0;
    std::string strName = RunCapture({NETLAB_SCRIPT, "name"}, &nCode);
    // The script prints the name with a trailing newline, stripped here.
    while (!strName.empty() && strName.back() == '\n')
        strName.pop_back();
    if (nCode != 0 || strName.empty()) {
        *pReason = "netlab name failed";
        return nullptr;
    }
    // The guard is in place before anything exists, so nothing outlives this process.
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        *pReason = "pipe failed";
        return nullptr;
    }
    // The guard gets the read end as standard input in a session of its own; closing the read end
    // here leaves the guard as its only holder.
    const pid_t nGuard = StartProgram({NETLAB_SCRIPT, "guard", strName}, pipeEnds[0], -1, true);
    close(pipeEnds[0]);
    if (nGuard < 0) {
        close(pipeEnds[1]);
        *pReason = "cannot start the netlab guard";
        return nullptr;
    }
    // The Lab owns the guard before "up" runs, so a failed "up" destroys it, closing the guard's
    // pipe and waiting for the guard.
    std::unique_ptr<Lab> lab(new Lab(strName, nGuard, pipeEnds[1]));
    std::vector<std::string> argv = {NETLAB_SCRIPT, "up", strName};
    argv.insert(argv.end(), attachments.begin(), attachments.end());
    // Only the exit code is used; the script's standard error is inherited, which is where its
    // message appears.
    RunCapture(argv, &nCode);
    if (nCode != 0) {
        *pReason = "netlab up failed (see its message above)";
        return nullptr;
    }
    return lab;
}

Lab::Lab(std::string strNewName, pid_t nNewGuard, int nNewGuardInput)
    : strName(std::move(strNewName)), nGuard(nNewGuard), nGuardInput(nNewGuardInput)
{ }

Lab::~Lab()
{
    close(nGuardInput);
    WaitForExit(nGuard);
}

std::unique_ptr<Child> Lab::Spawn(const std::string& strHost, const std::vector<std::string>& argv,
                                  bool bWithErrors) const
{
    // The host name becomes the namespace name that Namespace gives for it.
    std::vector<std::string> inside = {"ip", "netns", "exec", Namespace(strHost)};
    inside.insert(inside.end(), argv.begin(), argv.end());
    return netlab::Spawn(inside, bWithErrors);
}

std::unique_ptr<Child> Lab::SpawnErrorsTo(const std::string& strHost, const std::vector<std::string>& argv,
                                          const std::string& strErrorPath) const
{
    std::vector<std::string> inside = {"ip", "netns", "exec", Namespace(strHost)};
    inside.insert(inside.end(), argv.begin(), argv.end());
    return netlab::SpawnErrorsTo(inside, strErrorPath);
}

int Lab::Run(const std::string& strHost, const std::vector<std::string>& argv) const
{
    std::vector<std::string> inside = {"ip", "netns", "exec", Namespace(strHost)};
    inside.insert(inside.end(), argv.begin(), argv.end());
    int nCode = 0;
    RunCapture(inside, &nCode);
    return nCode;
}

// thread-self, not self: only this thread changes namespace, and the original is kept open to
// return to.
Lab::Inside::Inside(const Lab& lab, const std::string& strHost)
{
    nOriginal = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    const int nTarget = open(("/run/netns/" + lab.Namespace(strHost)).c_str(), O_RDONLY | O_CLOEXEC);
    // Entered only when both descriptors opened and the switch worked.
    bEntered = nOriginal >= 0 && nTarget >= 0 && setns(nTarget, CLONE_NEWNET) == 0;
    if (nTarget >= 0)
        close(nTarget);
}

Lab::Inside::~Inside()
{
    // Going on inside the lab's namespace would put every later socket of this thread on the wrong
    // network, so failing to return aborts.
    if (bEntered && setns(nOriginal, CLONE_NEWNET) != 0)
        std::abort();
    if (nOriginal >= 0)
        close(nOriginal);
}

} // namespace netlab

#include <arpa/inet.h>
#include <linux/if_packet.h>
#include <linux/if_tun.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <netinet/ip.h>
#include <netinet/udp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace netlab {

TunInterface::TunInterface(const Lab& lab, const std::string& strHost, const std::string& strName)
{
    // The interface is made in the namespace of the thread that opens the device.
    const Lab::Inside inside(lab, strHost);
    if (!inside.Entered())
        return;
    nDescriptor = open("/dev/net/tun", O_RDWR | O_CLOEXEC);
    if (nDescriptor < 0)
        return;
    ifreq request{};
    request.ifr_flags = IFF_TUN | IFF_NO_PI;
    // IFNAMSIZ - 1 leaves the last byte zero from the value-initialised request.
    std::strncpy(request.ifr_name, strName.c_str(), IFNAMSIZ - 1);
    if (ioctl(nDescriptor, TUNSETIFF, &request) < 0) {
        close(nDescriptor);
        nDescriptor = -1;
    }
}

TunInterface::~TunInterface()
{
    if (nDescriptor >= 0)
        close(nDescriptor);
}

PacketCapture::PacketCapture(const Lab& lab, const std::string& strHost)
{
    const Lab::Inside inside(lab, strHost);
    // A SOCK_DGRAM packet socket for every protocol: frames arrive without their link header, in
    // both directions, and the socket stays in this namespace after the thread leaves.
    if (inside.Entered())
        nSocket = socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, htons(ETH_P_ALL));
}

PacketCapture::~PacketCapture()
{
    if (nSocket >= 0)
        close(nSocket);
}

// Keeps collecting until no packet arrives for quiet; each packet restarts that wait.
std::vector<UdpPacket> PacketCapture::Read(std::chrono::milliseconds quiet)
{
    std::vector<UdpPacket> packets;
    for (;;) {
        pollfd entry{nSocket, POLLIN, 0};
        if (poll(&entry, 1, static_cast<int>(quiet.count())) <= 0)
            return packets;
        unsigned char buffer[65536];
        sockaddr_ll from{};
        socklen_t nFrom = sizeof from;
        const ssize_t n = recvfrom(nSocket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &nFrom);
        // Frames too short for an IPv4 header, or not IPv4, are skipped.
        if (n < static_cast<ssize_t>(sizeof(iphdr)) || ntohs(from.sll_protocol) != ETH_P_IP)
            continue;
        iphdr ip;
        std::memcpy(&ip, buffer, sizeof ip);
        // ihl counts 32-bit words: 5 gives a 20-byte header.
        const std::size_t nHeader = ip.ihl * 4u;
        if (ip.protocol != IPPROTO_UDP || static_cast<std::size_t>(n) < nHeader + sizeof(udphdr))
            continue;
        udphdr udp;
        std::memcpy(&udp, buffer + nHeader, sizeof udp);
        // Asked through the capture's own socket, the index is looked up in the lab's namespace.
        ifreq name{};
        name.ifr_ifindex = from.sll_ifindex;
        char szSource[INET_ADDRSTRLEN] = {};
        char szDestination[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &ip.saddr, szSource, sizeof szSource);
        inet_ntop(AF_INET, &ip.daddr, szDestination, sizeof szDestination);
        UdpPacket packet;
        // "?" when the index cannot be named.
        packet.strInterface = ioctl(nSocket, SIOCGIFNAME, &name) == 0 ? name.ifr_name : "?";
        packet.bOutgoing = from.sll_pkttype == PACKET_OUTGOING;
        packet.strSource = szSource;
        packet.nSourcePort = ntohs(udp.source);
        packet.strDestination = szDestination;
        packet.nDestinationPort = ntohs(udp.dest);
        // Taken from the UDP length field minus its 8 header bytes, not from the bytes received: a
        // length of 48 gives 40.
        packet.nPayload = ntohs(udp.len) - sizeof(udphdr);
        packets.push_back(packet);
    }
}

} // namespace netlab
