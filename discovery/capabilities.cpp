#include "discovery/capabilities.h"

#include <cap-ng.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>

namespace {

std::string Listed(capng_type_t type)
{
    const std::unique_ptr<char, decltype(&std::free)> text(capng_print_caps_text(CAPNG_PRINT_BUFFER, type), &std::free);
    return text && *text ? text.get() : "none";
}

// What the program file's extended attribute grants; empty when it grants nothing.
std::string FileCapabilities()
{
    const int nFile = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    if (nFile < 0)
        return {};
    std::string strGranted;
    // capng_get_caps_fd replaces the library's state, so the process's is read again after it.
    if (capng_get_caps_fd(nFile) == 0 && Listed(CAPNG_PERMITTED) != "none")
        strGranted = Listed(CAPNG_PERMITTED);
    close(nFile);
    capng_get_caps_process();
    return strGranted;
}

} // namespace

bool DropAllCapabilities(std::string* pError)
{
    if (capng_get_caps_process() != 0) {
        *pError = "cannot read the process's capabilities";
        return false;
    }
    // A program given cap_net_bind_service by its file cannot change the bounding set (that
    // needs CAP_SETPCAP), and what it starts gains nothing from it. Root keeps the set: what
    // root starts runs as root anyway, and the diagnosis needs nft to read the firewall rules.
    const bool bBounds = capng_have_capability(CAPNG_EFFECTIVE, CAP_SETPCAP) != 0 && geteuid() != 0;
    const capng_select_t set =
        bBounds ? CAPNG_SELECT_ALL : static_cast<capng_select_t>(CAPNG_SELECT_CAPS | CAPNG_SELECT_AMBIENT);
    capng_clear(set);
    if (capng_apply(set) != 0) {
        *pError = "the kernel refused to drop the process's capabilities";
        return false;
    }
    return true;
}

bool HoldsNoCapability()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("CapEff:"))
            return line.find_first_not_of("0 \t", 7) == std::string::npos;
    }
    return false;
}

std::string DescribeCapabilities()
{
    capng_get_caps_process();
    const std::string strEffective = Listed(CAPNG_EFFECTIVE);
    const std::string strPermitted = Listed(CAPNG_PERMITTED);
    const std::string strFile = FileCapabilities();
    return "effective " + strEffective + ", permitted " + strPermitted + "; the program file grants " +
           (strFile.empty() ? std::string("nothing") : strFile);
}
