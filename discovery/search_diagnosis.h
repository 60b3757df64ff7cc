// Why a search found nothing (or less than it could): the facts a search leaves behind, ranked
// into causes, most likely first. velk-search prints the causes; the window shows the first.
#pragma once

#include "discovery/network_facts.h"
#include "discovery/search_coordinator.h"

#include <string>
#include <vector>

struct CSearchFacts {
    bool bDevicesFound = false;
    int nBroadcastPort = 67;
    // The errno of the broadcast port's bind, 0 when bound.
    int nBroadcastError = 0;
    // The program holding the port, as "name (pid N)", when known.
    std::string strPortOwner;
    int nUsableInterfaces = 0;
    unsigned nQueriesSent = 0;
    unsigned nDatagramsReceived = 0;
    CFirewallFacts firewall;
    // The program file, for the command that grants it the port.
    std::string strProgram;
    // Where the firewall files are installed.
    std::string strFirewallFolder;
};

enum class ESearchCause {
    NoInterface,
    PortNotPermitted,
    PortInUse,
    PortFailed,
    FirewallMayDrop,
    NoAnswer,
};

struct CSearchCause {
    ESearchCause kind;
    // One line for a terminal, in English.
    std::string strLine;
    // The layout string with the window's short sentence.
    const char* szLayoutString;
};

// The causes, most likely first. With devices found, only a broadcast search that could not
// run is a cause (some devices may be missing). With none found there is at least one: when
// nothing explains it, NoAnswer.
std::vector<CSearchCause> DiagnoseSearch(const CSearchFacts& facts);

// The facts after a search: the start-up's bind (or the broadcast worker's), the interfaces,
// the workers' counts since the last send; the firewall is probed only when nothing came back.
CSearchFacts GatherSearchFacts(const std::vector<CWorkerReport>& report, bool bDevicesFound);
