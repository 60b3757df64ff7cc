// The layout reader: the shipped English file, the matching rules, broken and hostile files and
// the reading error of a missing attribute.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "layout/layout_reader.h"
#include "layout_test_support.h"

namespace {

// Builds one CtrlInfo element carrying every attribute the reader requires, with only the id,
// class and text varying.
std::string CtrlInfo(int nID, const std::string& strClass = "StandardButton", const std::string& strText = "")
{
    return "<CtrlInfo CtrlID=\"" + std::to_string(nID) +
           "\" CtrlBGPath=\"\" CtrlBGStatusCount=\"1\" CtrlBGColor=\"1,2,3\""
           " CtrlBorderColor=\"4,5,6\" CtrlPaintMode=\"4\" CtrlClass=\"" +
           strClass +
           "\" CtrlStyle=\"WS_CHILD\" CtrlPosType=\"3\" CtrlPos=\"1,2,3,4\" CtrlShow=\"5\""
           " CtrlText=\"" +
           strText +
           "\" CtrlTextOffSet=\"0,0\" CtrlTextColor=\"7,8,9\""
           " CtrlFont=\"Tahoma\" CtrlFontSize=\"12\" CtrlDiscrip=\"\"/>";
}

// Builds a section element named strName, holding the dialog drawing attributes and strBody.
// strFont lets a test tell which of several sections was read.
std::string Section(const std::string& strName, const std::string& strBody, const std::string& strFont = "Tahoma")
{
    return "<" + strName +
           " DialogBGPath=\"\\bg.png\" DialogBGColor=\"1,1,1\" DlgPaintMode=\"8\""
           " DlgTextOffSet=\"0,0\" DlgTextColor=\"2,2,2\" DialogFont=\"" +
           strFont + "\" DialogFontSize=\"12\" DialogPos=\"0,0,10,10\">" + strBody + "</" + strName + ">";
}

std::string StringInfo(const std::string& strID, const std::string& strValue)
{
    return "<StringInfo StringID=\"" + strID + "\" StringValue=\"" + strValue + "\"/>";
}

std::string DialogInfo(int nID, const std::string& strText, const std::string& strBody)
{
    return "<DialogInfo DialogID=\"" + std::to_string(nID) + "\" DialogText=\"" + strText + "\" DialogDiscrip=\"\">" +
           strBody + "</DialogInfo>";
}

std::string Layout(const std::string& strBody)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><WindowInformation>" + strBody + "</WindowInformation>";
}

// Collects the ids in map order. The expected lists are ascending whatever the file order:
// controls written as 2103, 2101, 2110 come back as 2101, 2103, 2110.
std::vector<int> ControlIDs(const DialogDescription& description)
{
    std::vector<int> ids;
    for (const auto& [nID, control] : description.mapControls)
        ids.push_back(nID);
    return ids;
}

// Something to overwrite, so that every test also sees the description reset first.
DialogDescription Stale()
{
    DialogDescription description;
    description.nDialogID = 7;
    description.strText = "stale";
    description.mapControls[1].strText = "stale";
    description.mapStrings["stale"] = "stale";
    return description;
}

using LayoutReader = LayoutTest;

TEST_F(LayoutReader, ShippedEnglishStandard)
{
    DialogDescription description = Stale();
    // A return of 1 means a path was given. The picture paths come back joined to kTestDataRoot.
    ASSERT_EQ(ReadLayoutFile(description, ShippedLayoutPath(150), 201, "Standard"), 1);

    EXPECT_EQ(description.nDialogID, 201);
    EXPECT_EQ(description.strText, "VELK WIFI DISK");
    EXPECT_EQ(description.strBGImagePath, kTestDataRoot + "\\VELKSearchTools\\Picture\\SearchDevice_BlackGround.png");
    EXPECT_EQ(description.clrText, 0x00F7F5F4u);
    EXPECT_EQ(description.rcPos, CRect(0, 0, 328, 245));
    EXPECT_EQ(ControlIDs(description), (std::vector<int>{2101, 2102, 2103, 2104, 2105, 2106, 2107, 2108, 2109}));
    EXPECT_EQ(description.mapControls.at(2106).rcPos, CRect(10, 194, 318, 209));
    EXPECT_EQ(description.mapControls.at(2105).dwStyle, 0x50000001u);
    EXPECT_EQ(description.mapControls.at(2103).strBGImagePath, kTestDataRoot + "\\VELKSearchTools\\Picture\\close.png");

    // Thirteen strings; the count is checked again in the missing-section test.
    const LayoutStringMap expected = {
        {"SEARCH_DEVICE_LIST_ITEM_NAME", "Host Name"},
        {"SEARCH_DEVICE_LIST_ITEM_IP", "IP Address"},
        {"SEARCH_DEVICE_LIST_ITEM_TYPE", "Device Type"},
        {"SEARCH_DEVICE_LIST_HEADER_FONT_NAME", "Tahoma"},
        {"SEARCH_DEVICE_LIST_HEADER_FONT_SIZE", "12"},
        {"SEARCH_DEVICE_LIST_HEADER_FONT_COLOR", "244,245,247"},
        {"SEARCH_DEVICE_WATI_TIME_WARNING", "Searching new devices, please wait"},
        {"SEARCH_DEVICE_CAUSE_NO_NETWORK", "No network connection found."},
        {"SEARCH_DEVICE_CAUSE_PORT_DENIED", "Port 67 not permitted (see setcap)."},
        {"SEARCH_DEVICE_CAUSE_PORT_IN_USE", "Port 67 is used by another program."},
        {"SEARCH_DEVICE_CAUSE_PORT_FAILED", "Port 67 could not be opened."},
        {"SEARCH_DEVICE_CAUSE_FIREWALL", "No answers: a firewall may block them."},
        {"SEARCH_DEVICE_CAUSE_NO_ANSWER", "No device answered."},
    };
    EXPECT_EQ(description.mapStrings, expected);
}

TEST_F(LayoutReader, OtherDialogIDGivesTheEmptyState)
{
    DialogDescription description = Stale();
    // A dialog id the file lacks still returns 1, and the stale fields are cleared to the default
    // state.
    EXPECT_EQ(ReadLayoutFile(description, ShippedLayoutPath(150), 202, "Standard"), 1);
    EXPECT_EQ(description, DialogDescription());
}

TEST_F(LayoutReader, MissingSectionKeepsTheDialogFieldsAndStrings)
{
    DialogDescription full;
    ReadLayoutFile(full, ShippedLayoutPath(150), 201, "Standard");
    DialogDescription description = Stale();
    // A section the dialog lacks keeps id, text, note and all 13 strings. The drawing fields and
    // controls stay at their defaults.
    EXPECT_EQ(ReadLayoutFile(description, ShippedLayoutPath(150), 201, "Compact"), 1);

    DialogDescription expected;
    expected.nDialogID = 201;
    expected.strText = "VELK WIFI DISK";
    expected.strNote = "Search Device Windows";
    expected.mapStrings = full.mapStrings;
    EXPECT_EQ(description, expected);
    EXPECT_EQ(description.mapStrings.size(), 13u);
}

TEST_F(LayoutReader, EmptyPathReadsNothing)
{
    DialogDescription description = Stale();
    // An empty path returns 0, unlike the 1 for any other path, and still resets the stale
    // description.
    EXPECT_EQ(ReadLayoutFile(description, "", 201, "Standard"), 0);
    EXPECT_EQ(description, DialogDescription());
}

// Whatever a broken file held before the fault, nothing of it reaches the description.
TEST_F(LayoutReader, UnreadableOrMalformedFilesGiveTheEmptyState)
{
    const std::string shipped = FileBytes(ShippedLayoutPath(150));
    const std::string valid = Layout(DialogInfo(201, "T", Section("Standard", CtrlInfo(1))));
    auto with = [&](const std::string& from, const std::string& to) {
        std::string bytes = valid;
        // Replaces only the first occurrence of from, so each case breaks exactly one spot of an
        // otherwise valid file.
        return bytes.replace(bytes.find(from), from.size(), to);
    };
    const struct {
        const char* szCase;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"not XML", "VELK WIFI DISK\r\n"},
        {"truncated", shipped.substr(0, shipped.size() / 2)},
        {"mismatched end tag", with("</DialogInfo>", "</DialogInf>")},
        {"unquoted value", with("DialogText=\"T\"", "DialogText=T")},
        {"invalid UTF-8", with("DialogText=\"T\"", "DialogText=\"\xC3\x28\"")},
        {"overlong UTF-8", with("DialogText=\"T\"", "DialogText=\"\xC0\xAF\"")},
        {"NUL byte", with("DialogText=\"T\"", std::string("DialogText=\"T\0\"", 15))},
        {"NUL after the root", valid + std::string(1, '\0') + "<x/>"},
        {"surrogate reference", with("DialogText=\"T\"", "DialogText=\"&#xD800;\"")},
        {"reference beyond U+10FFFF", with("DialogText=\"T\"", "DialogText=\"&#x110000;\"")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szCase);
        DialogDescription description = Stale();
        EXPECT_EQ(ReadLayoutFile(description, WriteScratchFile("layout.xml", c.bytes), 201, "Standard"), 1);
        EXPECT_EQ(description, DialogDescription());
    }
    DialogDescription description = Stale();
    // A missing file and a directory both return 1 and give the empty state.
    EXPECT_EQ(ReadLayoutFile(description, (m_scratch / "missing.xml").string(), 201, "Standard"), 1);
    EXPECT_EQ(description, DialogDescription());
    EXPECT_EQ(ReadLayoutFile(description, m_scratch.string(), 201, "Standard"), 1);
    EXPECT_EQ(description, DialogDescription());
}

TEST_F(LayoutReader, FileWithoutByteOrderMarkReadsTheSame)
{
    const std::string shipped = FileBytes(ShippedLayoutPath(150));
    // The shipped file begins with the UTF-8 byte order mark; the comparison below reads it with
    // and without those three bytes.
    ASSERT_EQ(shipped.substr(0, 3), "\xEF\xBB\xBF");
    DialogDescription withMark, withoutMark;
    ReadLayoutFile(withMark, ShippedLayoutPath(150), 201, "Standard");
    ReadLayoutFile(withoutMark, WriteScratchFile("layout.xml", shipped.substr(3)), 201, "Standard");
    EXPECT_EQ(withoutMark, withMark);
    EXPECT_EQ(withoutMark.mapControls.size(), 9u);
}

TEST_F(LayoutReader, BackslashesInThePathAreSeparators)
{
    WriteScratchFile("layout.xml", Layout(DialogInfo(201, "T", "")));
    DialogDescription description;
    // The file is found even though the last separator is a backslash.
    ReadLayoutFile(description, m_scratch.string() + "\\layout.xml", 201, "Standard");
    EXPECT_EQ(description.strText, "T");
}

TEST_F(LayoutReader, FirstEntryOfAnIDWins)
{
    const std::string bytes =
        Layout(DialogInfo(201, "first",
                          Section("Standard",
                                  CtrlInfo(2103, "StandardButton") + CtrlInfo(2103, "ShowTextCtrl") + CtrlInfo(2101)) +
                              StringInfo("A", "first") + StringInfo("A", "second")) +
               DialogInfo(201, "last",
                          Section("Standard", CtrlInfo(2103, "DriftButton") + CtrlInfo(2110), "Arial") +
                              StringInfo("A", "third") + StringInfo("B", "last")));
    DialogDescription description;
    ReadLayoutBuffer(description, bytes, 201, "Standard");

    // Controls and strings keep the first entry of each id, while later DialogInfo elements for
    // the same dialog add new ids. The dialog text and section font come from the last matching
    // DialogInfo: "last" and "Arial".
    EXPECT_EQ(ControlIDs(description), (std::vector<int>{2101, 2103, 2110}));
    EXPECT_EQ(description.mapControls.at(2103).strClassName, "StandardButton");
    EXPECT_EQ(description.mapStrings, (LayoutStringMap{{"A", "first"}, {"B", "last"}}));
    EXPECT_EQ(description.strText, "last");
    EXPECT_EQ(description.strFontName, "Arial");
}

TEST_F(LayoutReader, OnlyTheAskedDialogAndSectionCount)
{
    const std::string bytes =
        Layout(DialogInfo(202, "other dialog", Section("Standard", CtrlInfo(1)) + StringInfo("X", "x")) +
               DialogInfo(201, "asked",
                          Section("Other", CtrlInfo(2)) + Section("Standard", CtrlInfo(3), "Arial") +
                              Section("Standard", CtrlInfo(4), "Courier")));
    DialogDescription description;
    ReadLayoutBuffer(description, bytes, 201, "Standard");

    // Only dialog 201's "Standard" sections count. Of two such sections in one DialogInfo, the
    // first wins ("Arial", control 3). Strings of another dialog are not taken.
    EXPECT_EQ(description.strText, "asked");
    EXPECT_EQ(description.strFontName, "Arial");
    EXPECT_EQ(ControlIDs(description), (std::vector<int>{3}));
    EXPECT_TRUE(description.mapStrings.empty());
}

TEST_F(LayoutReader, ElementsAreFoundWhereverTheRulesAllow)
{
    std::string controlWithChild = CtrlInfo(7);
    // Turns the trailing "/>" into a start tag with a StringInfo child and an end tag.
    controlWithChild.replace(controlWithChild.size() - 2, 2, ">" + StringInfo("in control", "2") + "</CtrlInfo>");
    const std::string bytes =
        "<Root><DialogInfo DialogID=\"201\" DialogText=\"not below WindowInformation\""
        " DialogDiscrip=\"\"/><Group><WindowInformation>" +
        DialogInfo(201, "nested",
                   Section("Standard", "<Panel>" + CtrlInfo(5) + "<Inner>" + CtrlInfo(6) + "</Inner></Panel>" +
                                           StringInfo("in section", "1") + controlWithChild) +
                       CtrlInfo(8) + "<Deep>" + StringInfo("deep", "3") + "</Deep>") +
        "</WindowInformation></Group></Root>";
    DialogDescription description;
    ReadLayoutBuffer(description, bytes, 201, "Standard");

    // The DialogInfo outside WindowInformation is ignored. Controls are found at any depth inside
    // the section, and control 7 counts despite its child. Control 8, under the dialog but outside
    // the section, is not taken. Strings count anywhere under the dialog: in the section, in a
    // control or nested deeper.
    EXPECT_EQ(description.strText, "nested");
    EXPECT_EQ(ControlIDs(description), (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(description.mapStrings, (LayoutStringMap{{"deep", "3"}, {"in control", "2"}, {"in section", "1"}}));
}

TEST_F(LayoutReader, ValuesAreTakenAsTheParserDeliversThem)
{
    const std::string bytes = Layout(DialogInfo(
        201, "T",
        Section("Standard", CtrlInfo(1, "StandardButton", "a &amp; b &lt;c&gt; &quot;d&quot; &apos;e&apos; &#x2026;") +
                                CtrlInfo(2, "StandardButton", "ab&#0;cd") +
                                CtrlInfo(3, "StandardButton", " lead\tand\r\nline ")) +
            "<StringInfo StringValue=\"v\" StringID=\"swapped order\"/>"));
    DialogDescription description;
    ReadLayoutBuffer(description, bytes, 201, "Standard");

    // Entities are decoded, and the character reference … becomes the ellipsis.
    EXPECT_EQ(description.mapControls.at(1).strText, "a & b <c> \"d\" 'e' \u2026");
    // A "&#0;" reference ends the value there.
    EXPECT_EQ(description.mapControls.at(2).strText, "ab");
    // Tab, and CR LF taken as one break, each become a single space; the spaces at either end
    // stay.
    EXPECT_EQ(description.mapControls.at(3).strText, " lead and line ");
    // Attribute order does not matter.
    EXPECT_EQ(description.mapStrings.at("swapped order"), "v");
}

TEST_F(LayoutReader, HostileValuesAndNestingAreHarmless)
{
    constexpr int kDepth = 100000;
    std::string hostile = CtrlInfo(1);
    // 10 is the length of CtrlID="1" and 17 that of CtrlPos="1,2,3,4". The id overflows an int and
    // the positions sit at its limits.
    hostile.replace(hostile.find("CtrlID=\"1\""), 10, "CtrlID=\"99999999999999999999\"");
    hostile.replace(hostile.find("CtrlPos=\"1,2,3,4\""), 17,
                    "CtrlPos=\"2147483647,-2147483648,2147483647,-2147483648\"");
    std::string nesting;
    for (int i = 0; i < kDepth; ++i)
        nesting += "<n>";
    nesting += hostile;
    for (int i = 0; i < kDepth; ++i)
        nesting += "</n>";
    DialogDescription description;
    ReadLayoutBuffer(description, Layout(DialogInfo(201, "T", Section("Standard", nesting))), 201, "Standard");

    // A 100000-deep nesting is walked without failing. The overflowing id is held at INT_MAX, and
    // the limit values of the position are kept as written.
    ASSERT_EQ(ControlIDs(description), (std::vector<int>{INT_MAX}));
    EXPECT_EQ(description.mapControls.at(INT_MAX).rcPos, CRect(INT_MAX, INT_MIN, INT_MAX, INT_MIN));
}

// Every attribute is required: taking any one away from the shipped file raises the error
// that names it, with the element that lacks it.
TEST_F(LayoutReader, MissingAttributeNamesElementAndAttribute)
{
    const std::string shipped = FileBytes(ShippedLayoutPath(150));
    const struct {
        const char* szElement;
        std::vector<const char*> attributes;
    } elements[] = {
        {"DialogInfo", {"DialogID", "DialogText", "DialogDiscrip"}},
        {"Standard",
         {"DialogBGPath", "DialogBGColor", "DlgPaintMode", "DlgTextOffSet", "DlgTextColor", "DialogFont",
          "DialogFontSize", "DialogPos"}},
        {"CtrlInfo",
         {"CtrlID", "CtrlBGPath", "CtrlBGStatusCount", "CtrlBGColor", "CtrlBorderColor", "CtrlPaintMode", "CtrlClass",
          "CtrlStyle", "CtrlPosType", "CtrlPos", "CtrlShow", "CtrlText", "CtrlTextOffSet", "CtrlTextColor", "CtrlFont",
          "CtrlFontSize", "CtrlDiscrip"}},
        {"StringInfo", {"StringID", "StringValue"}},
    };
    for (const auto& element : elements) {
        for (const char* szAttribute : element.attributes) {
            SCOPED_TRACE(szAttribute);
            std::string bytes = shipped;
            // The leading space and the trailing =" keep the search from matching the name inside
            // a longer attribute name.
            std::size_t at = bytes.find(std::string(" ") + szAttribute + "=\"");
            ASSERT_NE(at, std::string::npos);
            // Erases from that space through the value's closing quote: the first quote found from
            // at opens the value, and the next one closes it.
            bytes.erase(at, bytes.find('"', bytes.find('"', at) + 1) + 1 - at);
            DialogDescription description;
            try {
                ReadLayoutBuffer(description, bytes, 201, "Standard");
                ADD_FAILURE() << "no reading error";
            } catch (const CLayoutReadError& error) {
                EXPECT_EQ(error.GetElement(), element.szElement);
                EXPECT_EQ(error.GetAttribute(), szAttribute);
                EXPECT_NE(std::string(error.what()).find(element.szElement), std::string::npos);
                EXPECT_NE(std::string(error.what()).find(szAttribute), std::string::npos);
            }
        }
    }
}

TEST_F(LayoutReader, MissingAttributeKeepsWhatWasReadBeforeIt)
{
    std::string bytes = FileBytes(ShippedLayoutPath(150));
    const std::string font = " CtrlFont=\"Tahoma\"";
    // Removes CtrlFont from control 2102, the second control, which is read after the dialog
    // fields and control 2101.
    bytes.erase(bytes.find(font, bytes.find("CtrlID=\"2102\"")), font.size());

    DialogDescription description = Stale();
    EXPECT_THROW(ReadLayoutBuffer(description, bytes, 201, "Standard"), CLayoutReadError);

    EXPECT_EQ(description.nDialogID, 201);
    EXPECT_EQ(description.strNote, "Search Device Windows");
    EXPECT_EQ(description.rcPos, CRect(0, 0, 328, 245));
    EXPECT_EQ(ControlIDs(description), (std::vector<int>{2101}));
    // The strings are empty: the stale entry was cleared and no string was read before the fault.
    EXPECT_TRUE(description.mapStrings.empty());
}

} // namespace
