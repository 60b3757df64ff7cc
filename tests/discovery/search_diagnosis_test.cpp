// The causes of an empty (or partial) search, ranked from the facts it leaves behind, and the
// reading of an nftables ruleset for a filter on the input path.
#include "discovery/search_diagnosis.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

CSearchFacts Facts()
{
    // The baseline has one usable interface, three queries sent, two datagrams back, readable
    // nftables rules, no port error and no devices found. On its own it yields NoAnswer, as the
    // first case shows.
    CSearchFacts facts;
    facts.nUsableInterfaces = 1;
    facts.nQueriesSent = 3;
    facts.nDatagramsReceived = 2;
    facts.firewall.bNftReadable = true;
    facts.strProgram = "/opt/velk/bin/velk-search";
    facts.strFirewallFolder = "/opt/velk/share/velk-wifi-disk/firewall";
    return facts;
}

struct CCase {
    const char* szName;
    // Changes the baseline for one case; expected lists the causes in rank order.
    void (*change)(CSearchFacts&);
    std::vector<ESearchCause> expected;
    // Words the first line must hold.
    std::vector<std::string> words;
};

const CCase CASES[] = {
    {"an answer came but from no device", [](CSearchFacts&) {}, {ESearchCause::NoAnswer}, {"no device"}},
    {"port not permitted, nothing back, rules unreadable",
     [](CSearchFacts& f) {
         // A denied port ranks first. Nothing received together with unreadable rules adds
         // FirewallMayDrop second, and the line names a setcap command for strProgram.
         f.nBroadcastError = EACCES;
         f.nDatagramsReceived = 0;
         f.firewall.bNftReadable = false;
     },
     {ESearchCause::PortNotPermitted, ESearchCause::FirewallMayDrop},
     {"port 67", "cap_net_bind_service", "setcap cap_net_bind_service=ep /opt/velk/bin/velk-search",
      "VELK_INSTALL_SETCAP"}},
    {"port held by a named program",
     [](CSearchFacts& f) {
         f.nBroadcastError = EADDRINUSE;
         // A known owner of the port is quoted in the line; without one, the next case says
         // "another program".
         f.strPortOwner = "dnsmasq (pid 9)";
     },
     {ESearchCause::PortInUse},
     {"port 67", "in use", "dnsmasq (pid 9)"}},
    {"port held by an unseen program",
     [](CSearchFacts& f) { f.nBroadcastError = EADDRINUSE; },
     {ESearchCause::PortInUse},
     {"in use", "another program"}},
    {"no interface comes before the port",
     [](CSearchFacts& f) {
         // Having no usable interface ranks ahead of the port problem.
         f.nUsableInterfaces = 0;
         f.nBroadcastError = EPERM;
         f.nDatagramsReceived = 0;
     },
     {ESearchCause::NoInterface, ESearchCause::PortNotPermitted},
     {"IPv4 interface"}},
    {"nothing back but the rules show no filter",
     [](CSearchFacts& f) { f.nDatagramsReceived = 0; },
     {ESearchCause::NoAnswer},
     {}},
    {"nothing back, ufw enabled",
     [](CSearchFacts& f) {
         // With nothing back, a firewall is named only on evidence. Readable rules with no flag
         // set, as in the case above, give NoAnswer; here the enabled ufw counts, and the line
         // points to strFirewallFolder.
         f.nDatagramsReceived = 0;
         f.firewall.bUfw = true;
     },
     {ESearchCause::FirewallMayDrop},
     {"firewall", "ufw is enabled", "/opt/velk/share/velk-wifi-disk/firewall", "velk-wifi-disk.nft"}},
    {"nothing back, an nftables input filter",
     [](CSearchFacts& f) {
         f.nDatagramsReceived = 0;
         f.firewall.bNftInputFilter = true;
     },
     {ESearchCause::FirewallMayDrop},
     {"nftables input chain drops"}},
    {"nothing sent is no firewall's fault",
     [](CSearchFacts& f) {
         // With no queries sent, an empty result is not blamed on firewalld.
         f.nQueriesSent = 0;
         f.nDatagramsReceived = 0;
         f.firewall.bFirewalld = true;
     },
     {ESearchCause::NoAnswer},
     {}},
    {"devices found, but not by broadcast",
     [](CSearchFacts& f) {
         f.bDevicesFound = true;
         // Even when devices were found, a port error is still reported, with a warning that some
         // devices may be missing.
         f.nBroadcastError = EACCES;
     },
     {ESearchCause::PortNotPermitted},
     {"some devices may be missing", "port 67"}},
    {"devices found, all well",
     [](CSearchFacts& f) {
         f.bDevicesFound = true;
         // With devices found and no port error there is no cause, and the input filter is not
         // mentioned.
         f.firewall.bNftInputFilter = true;
     },
     {},
     {}},
};

TEST(SearchDiagnosisTest, CausesAreRankedFromTheFacts)
{
    for (const CCase& test : CASES) {
        CSearchFacts facts = Facts();
        test.change(facts);
        const std::vector<CSearchCause> causes = DiagnoseSearch(facts);
        std::vector<ESearchCause> kinds;
        for (const CSearchCause& cause : causes) {
            kinds.push_back(cause.kind);
            // Every cause must fit on one line and carry a layout key with this prefix.
            EXPECT_EQ(cause.strLine.find('\n'), std::string::npos) << test.szName;
            EXPECT_TRUE(std::string(cause.szLayoutString).starts_with("SEARCH_DEVICE_CAUSE_")) << test.szName;
        }
        EXPECT_EQ(kinds, test.expected) << test.szName;
        for (const std::string& word : test.words) {
            // Words are checked against the first cause only; the assertion keeps causes[0] from
            // being read on an empty result.
            ASSERT_FALSE(causes.empty()) << test.szName;
            EXPECT_NE(causes[0].strLine.find(word), std::string::npos) << test.szName << ": " << causes[0].strLine;
        }
    }
}

TEST(SearchDiagnosisTest, EachCauseHasItsOwnSentence)
{
    CSearchFacts facts = Facts();
    facts.nUsableInterfaces = 0;
    facts.nBroadcastError = EACCES;
    // Both runs have no interface, so that cause comes first and the port cause second. Only the
    // port cause's key depends on the error number.
    const auto denied = DiagnoseSearch(facts);
    facts.nBroadcastError = EADDRINUSE;
    const auto held = DiagnoseSearch(facts);
    ASSERT_EQ(denied.size(), 2u);
    ASSERT_EQ(held.size(), 2u);
    EXPECT_STREQ(denied[0].szLayoutString, "SEARCH_DEVICE_CAUSE_NO_NETWORK");
    EXPECT_STREQ(denied[1].szLayoutString, "SEARCH_DEVICE_CAUSE_PORT_DENIED");
    EXPECT_STREQ(held[1].szLayoutString, "SEARCH_DEVICE_CAUSE_PORT_IN_USE");
}

TEST(SearchDiagnosisTest, RulesetFiltersInputOnlyWhenAnInputChainDrops)
{
    const std::string head = R"({"nftables":[{"metainfo":{"json_schema_version":1}},)";
    const std::string inputChain =
        R"({"chain":{"family":"inet","table":"f","name":"in","handle":1,"type":"filter","hook":"input","prio":0,"policy":"%s"}})";
    const auto chain = [&](const std::string& strPolicy) {
        std::string text = inputChain;
        // Puts the given policy in place of %s.
        return text.replace(text.find("%s"), 2, strPolicy);
    };
    const std::string forwardChain =
        R"({"chain":{"family":"inet","table":"f","name":"fw","handle":2,"type":"filter","hook":"forward","prio":0,"policy":"accept"}})";
    const auto rule = [](const std::string& strChain, const std::string& strVerdict) {
        // A rule in the named chain that matches UDP and ends with the given verdict as its key.
        return R"({"rule":{"family":"inet","table":"f","chain":")" + strChain +
               R"(","handle":3,"expr":[{"match":{"op":"==","left":{"meta":{"key":"l4proto"}},"right":"udp"}},{")" +
               strVerdict + R"(":null}]}})";
    };
    const struct {
        std::string strRuleset;
        bool bFilters;
    } cases[] = {
        {head + chain("drop") + "]}", true},
        {head + chain("accept") + "]}", false},
        {head + chain("accept") + "," + rule("in", "drop") + "]}", true},
        {head + chain("accept") + "," + rule("in", "reject") + "]}", true},
        {head + chain("accept") + "," + rule("in", "accept") + "]}", false},
        {head + chain("accept") + "," + forwardChain + "," + rule("fw", "drop") + "]}", false},
        {head + "]}", false},
        {"not json at all", false},
        {R"({"nftables":{"chain":1}})", false},
    };
    for (const auto& test : cases)
        EXPECT_EQ(RulesetFiltersInput(test.strRuleset), test.bFilters) << test.strRuleset;
}

} // namespace
