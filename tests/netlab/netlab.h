// Private networks of network namespaces for tests and benchmarks, made and removed by
// scripts/netlab; and the child processes that run inside them.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace netlab {

using namespace std::chrono_literals;

// A program started with an argument vector (never a shell), its standard output read through
// a pipe. Ended with SIGTERM (then SIGKILL) when the object goes.
class Child {
public:
    Child(pid_t nPid, int nOutput);
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child();

    // The next line of standard output without its newline; nothing on end of file or time-out.
    std::optional<std::string> ReadLine(std::chrono::milliseconds timeout = 5s);
    // Everything the program writes until it ends (or the time runs out).
    std::string ReadAll(std::chrono::milliseconds timeout = 30s);
    // The exit status (as waitpid's) once the program has ended; nothing on time-out.
    std::optional<int> Wait(std::chrono::milliseconds timeout = 30s);
    void Terminate();
    pid_t Pid() const { return nPid; }

private:
    bool Fill(std::chrono::steady_clock::time_point deadline);

    pid_t nPid;
    int nOutput;
    std::string strPending;
    bool bEnded = false;
    std::optional<int> status;
};

// Starts argv[0] (searched in PATH) with the given arguments; with bWithErrors its standard
// error goes into the same pipe as its output.
std::unique_ptr<Child> Spawn(const std::vector<std::string>& argv, bool bWithErrors = false);
// As Spawn, with standard error written to the file at strErrorPath (made or emptied).
std::unique_ptr<Child> SpawnErrorsTo(const std::vector<std::string>& argv, const std::string& strErrorPath);

// A lab of namespaces. Should the process die before the lab is destroyed, the guard left
// behind removes it.
class Lab {
public:
    // Makes the lab from attachments "HOST:SEGMENT:ADDRESS[,ADDRESS...]"; nothing when
    // namespaces cannot be made on this machine, with the reason in *pReason.
    static std::unique_ptr<Lab> Create(const std::vector<std::string>& attachments, std::string* pReason);
    Lab(const Lab&) = delete;
    Lab& operator=(const Lab&) = delete;
    ~Lab();

    std::string Namespace(const std::string& strHost) const { return strName + "-" + strHost; }
    // Starts a program inside HOST's namespace.
    std::unique_ptr<Child> Spawn(const std::string& strHost, const std::vector<std::string>& argv,
                                 bool bWithErrors = false) const;
    std::unique_ptr<Child> SpawnErrorsTo(const std::string& strHost, const std::vector<std::string>& argv,
                                         const std::string& strErrorPath) const;
    // Runs a command inside HOST's namespace to its end; its exit code.
    int Run(const std::string& strHost, const std::vector<std::string>& argv) const;

    // Moves the calling thread (and the threads it starts from then on) into HOST's namespace,
    // and back when the object goes.
    class Inside {
    public:
        Inside(const Lab& lab, const std::string& strHost);
        Inside(const Inside&) = delete;
        Inside& operator=(const Inside&) = delete;
        ~Inside();
        bool Entered() const { return bEntered; }

    private:
        int nOriginal = -1;
        bool bEntered = false;
    };

private:
    Lab(std::string strName, pid_t nGuard, int nGuardInput);

    std::string strName;
    pid_t nGuard;
    int nGuardInput;
};

} // namespace netlab

namespace netlab {

// A tun interface made in HOST's namespace and held open, as a VPN client holds its tunnel;
// it goes when the object goes.
class TunInterface {
public:
    TunInterface(const Lab& lab, const std::string& strHost, const std::string& strName);
    TunInterface(const TunInterface&) = delete;
    TunInterface& operator=(const TunInterface&) = delete;
    ~TunInterface();
    bool Made() const { return nDescriptor >= 0; }

private:
    int nDescriptor = -1;
};

// One IPv4 UDP datagram seen on an interface.
struct UdpPacket {
    std::string strInterface;
    bool bOutgoing = false;
    std::string strSource;
    int nSourcePort = 0;
    std::string strDestination;
    int nDestinationPort = 0;
    std::size_t nPayload = 0;
};

// Every IPv4 UDP datagram that passes any interface of HOST's namespace, in or out, from the
// moment the object exists.
class PacketCapture {
public:
    PacketCapture(const Lab& lab, const std::string& strHost);
    PacketCapture(const PacketCapture&) = delete;
    PacketCapture& operator=(const PacketCapture&) = delete;
    ~PacketCapture();
    bool Open() const { return nSocket >= 0; }
    // The datagrams seen until none has come for the quiet time.
    std::vector<UdpPacket> Read(std::chrono::milliseconds quiet = 300ms);

private:
    int nSocket = -1;
};

} // namespace netlab
