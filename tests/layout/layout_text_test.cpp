// The value forms of the layout file and the order of its string ids.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "layout/layout_description.h"
#include "layout/layout_text.h"

namespace {

// One input text paired with the value ParseIntegerText must return for it.
struct IntegerCase {
    const char* szText;
    int nExpected;
};

TEST(LayoutText, IntegerRule)
{
    // The rule these cases fix: leading whitespace and one sign are accepted, and digits are read
    // up to the first non-digit. No digits gives 0, as "- 5" and "0x10" show ('0' stops at 'x').
    // Values beyond the int range clamp to INT_MAX or INT_MIN instead of wrapping.
    const IntegerCase cases[] = {
        {"12", 12},
        {"-7", -7},
        {"+5", 5},
        {" \t\r\n42", 42},
        {"12 34", 12},
        {"42x", 42},
        {"007", 7},
        {"", 0},
        {"abc", 0},
        {"- 5", 0},
        {"--1", 0},
        {"+-1", 0},
        {"0x10", 0},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-2147483649", INT_MIN},
        {"99999999999999999999999999999", INT_MAX},
        {"-99999999999999999999999999999", INT_MIN},
    };
    for (const IntegerCase& c : cases)
        EXPECT_EQ(ParseIntegerText(c.szText), c.nExpected) << '"' << c.szText << '"';
}

struct ColorCase {
    const char* szText;
    COLORREF clrExpected;
};

TEST(LayoutText, ColorText)
{
    // No case produces this colour by parsing, so a case that expects it proves the output was
    // left untouched.
    constexpr COLORREF kBefore = 0x00ABCDEF;
    // Components are packed with red in the low byte: "244,245,247" gives 0x00F7F5F4. Each part
    // follows the integer rule and keeps only its low byte: 256 gives 0, -1 gives 0xFF, and
    // 99999999999 clamps to INT_MAX, whose low byte is 0xFF. Fewer than two commas leaves the
    // colour unchanged, an empty third part reads as 0, and a fourth part is ignored.
    const ColorCase cases[] = {
        {"244,245,247", 0x00F7F5F4}, {"256,0,0", 0x00000000},  {"-1,0,0", 0x000000FF}, {"1,2,3,4", 0x00030201},
        {"10,20,", 0x0000140A},      {" 1, 2, 3", 0x00030201}, {"a,b,c", 0x00000000},  {"99999999999,0,0", 0x000000FF},
        {"10,20", kBefore},          {"10,", kBefore},         {"10", kBefore},        {"", kBefore},
    };
    for (const ColorCase& c : cases) {
        COLORREF clr = kBefore;
        ParseColorText(c.szText, clr);
        EXPECT_EQ(clr, c.clrExpected) << '"' << c.szText << '"';
    }
}

struct RectCase {
    const char* szText;
    CRect rcExpected;
};

TEST(LayoutText, RectText)
{
    const CRect kBefore(100, 200, 300, 400);
    // The text is left,top,width,height: "10,20,5,5" gives right 15 and bottom 25. Right and
    // bottom are written only once there are three commas; an empty height then counts as 0, so
    // "1,2,3," gives bottom 2. With fewer commas, absent or empty parts keep their old values, and
    // with no comma nothing changes. The sums clamp at the int range: INT_MAX+10 stays INT_MAX and
    // INT_MIN-1 stays INT_MIN.
    const RectCase cases[] = {
        {"0,0,328,245", {0, 0, 328, 245}},
        {"10,20,5,5", {10, 20, 15, 25}},
        {"1,2,3", {1, 2, 300, 400}},
        {"10,20,", {10, 20, 300, 400}},
        {"7,", {7, 200, 300, 400}},
        {"7", kBefore},
        {"", kBefore},
        {"1,2,3,", {1, 2, 4, 2}},
        {"1,2,3,4,5", {1, 2, 4, 6}},
        {"-5,-5,10,10", {-5, -5, 5, 5}},
        {"2147483647,0,10,-5", {INT_MAX, 0, INT_MAX, -5}},
        {"-2147483648,-2147483648,-1,-1", {INT_MIN, INT_MIN, INT_MIN, INT_MIN}},
    };
    for (const RectCase& c : cases) {
        CRect rc = kBefore;
        ParseRectText(c.szText, rc);
        EXPECT_EQ(rc, c.rcExpected) << '"' << c.szText << "\" gave " << rc.left << ',' << rc.top << ',' << rc.right
                                    << ',' << rc.bottom;
    }
}

struct OffsetCase {
    const char* szText;
    CPoint ptExpected;
};

TEST(LayoutText, OffsetText)
{
    const CPoint kBefore(9, 9);
    // An offset needs at least one comma. An empty side reads as 0 (",8" gives 0,8), a leading +
    // is accepted, and a third part is ignored.
    const OffsetCase cases[] = {
        {"13,2", {13, 2}}, {"7,8", {7, 8}},    {"7,", {7, 0}}, {",8", {0, 8}},
        {"1,2,3", {1, 2}}, {"-3,+4", {-3, 4}}, {"7", kBefore}, {"", kBefore},
    };
    for (const OffsetCase& c : cases) {
        CPoint pt = kBefore;
        ParseOffsetText(c.szText, pt);
        EXPECT_EQ(pt, c.ptExpected) << '"' << c.szText << "\" gave " << pt.x << ',' << pt.y;
    }
}

struct StyleCase {
    const char* szText;
    DWORD dwExpected;
};

TEST(LayoutText, StyleText)
{
    // The cases show that known names are recognised wherever they appear, whether separated by |,
    // by a space or by nothing. Matching is case sensitive, a repeated name counts once, and names
    // the parser does not handle add nothing, as WS_BORDER|WS_POPUP giving 0 shows.
    const StyleCase cases[] = {
        {"WS_CHILD|WS_VISIBLE", 0x50000000},
        {"WS_CHILD|WS_VISIBLE|LVS_REPORT", 0x50000001},
        {"WS_VISIBLE WS_CHILD", 0x50000000},
        {"WS_CHILDWS_VISIBLE", 0x50000000},
        {"ws_child|ws_visible", 0},
        {"WS_CHILD|WS_CHILD", 0x40000000},
        {"WS_BORDER|WS_POPUP", 0},
        {"", 0},
        {"WS_CLIPCHILDREN|WS_VSCROLL", 0x02200000},
        {"TVS_SHOWSELALWAYS|TVS_HASBUTTONS|TVS_HASLINES|TVS_INFOTIP", 0x0823},
        {"LVS_OWNERDRAWFIXED|LVS_EX_FULLROWSELECT", 0x0420},
        {"CBS_DROPDOWN|CBS_AUTOHSCROLL", 0x0042},
        {"ES_AUTOHSCROLL|ES_NUMBER|ES_READONLY", 0x2880},
    };
    for (const StyleCase& c : cases)
        EXPECT_EQ(ParseStyleText(c.szText), c.dwExpected) << '"' << c.szText << '"';
}

// UTF-16 puts U+E000..U+FFFF after the characters beyond U+FFFF; byte order would not.
TEST(LayoutStringOrder, FollowsUtf16CodeUnits)
{
    // The ordering of LayoutStringMap is what is checked here, through its iteration order.
    LayoutStringMap mapStrings;
    for (const char* szID : {"\xEF\xBF\xBD", "\xEE\x80\x80", "\xF0\x9F\x98\x80", "\xE4\xB8\xAD", "b", "B",
                             "SEARCH_DEVICE_LIST_ITEM_IP", "SEARCH_DEVICE_LIST_ITEM", ""})
        mapStrings[szID] = szID;

    std::vector<std::string> order;
    for (const auto& [strID, strValue] : mapStrings)
        order.push_back(strID);
    // The empty id comes first, uppercase comes before lowercase, and a prefix comes before its
    // longer id. The non-ASCII ids follow in the order described above the test.
    const std::vector<std::string> expected = {"",
                                               "B",
                                               "SEARCH_DEVICE_LIST_ITEM",
                                               "SEARCH_DEVICE_LIST_ITEM_IP",
                                               "b",
                                               "\xE4\xB8\xAD",
                                               "\xF0\x9F\x98\x80",
                                               "\xEE\x80\x80",
                                               "\xEF\xBF\xBD"};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(mapStrings.count("b"), 1u);
    // find also accepts a std::string_view key and reaches the same entry as a std::string would.
    EXPECT_EQ(mapStrings.find(std::string_view("SEARCH_DEVICE_LIST_ITEM_IP"))->second, "SEARCH_DEVICE_LIST_ITEM_IP");
}

} // namespace
