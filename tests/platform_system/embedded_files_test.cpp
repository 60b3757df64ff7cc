// Files embedded at build time and found by kind and number.
#include "platform/system/embedded_files.h"

#include "test_support.h"

#include <gtest/gtest.h>

namespace {

// Builds the string from the span's size rather than a terminator, so zero bytes inside binary
// fixtures such as the BMP survive and compare byte for byte.
std::string Text(std::span<const BYTE> bytes)
{
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Reads the reference copy from the test data folder; VELK_SOURCE_DIR is a string literal, so it
// joins the folder text at compile time.
std::string Fixture(const char* szName)
{
    return ReadFileText(std::string(VELK_SOURCE_DIR "/tests/platform_system/data/embed/") + szName);
}

TEST(FindEmbeddedFile, GivesTheBytesOfEveryEmbeddedFile)
{
    struct {
        const char* szKind;
        int nNumber;
        const char* szFile;
    } cases[] = {
        {"XML", 150, "layout.xml"},
        {"PNG", 144, "bytes.bin"},
        {"BMP", 158, "mask.bmp"},
    };
    for (const auto& c : cases) {
        std::string expected = Fixture(c.szFile);
        // An empty expected text would equal the empty result of a failed lookup and let the
        // comparison pass without finding anything.
        ASSERT_FALSE(expected.empty()) << c.szFile;
        EXPECT_EQ(Text(FindEmbeddedFile(c.szKind, c.nNumber)), expected) << c.szKind << c.nNumber;
    }
}

TEST(FindEmbeddedFile, IsEmptyForAnUnknownPair)
{
    EXPECT_TRUE(FindEmbeddedFile("XML", 149).empty());
    EXPECT_TRUE(FindEmbeddedFile("PNG", 150).empty());
    // Kinds compare case-sensitively, so lowercase "xml" misses the "XML" entry with the same
    // number.
    EXPECT_TRUE(FindEmbeddedFile("xml", 150).empty());
    EXPECT_TRUE(FindEmbeddedFile("", 0).empty());
}

TEST(RegisterEmbeddedFile, KeepsTheFirstEntryOfAPair)
{
    const BYTE other[] = {1, 2, 3};
    // Registering a pair that is already present leaves the earlier bytes in place, so the lookup
    // still gives the fixture's text rather than {1, 2, 3}.
    RegisterEmbeddedFile("XML", 150, other, sizeof other);
    EXPECT_EQ(Text(FindEmbeddedFile("XML", 150)), Fixture("layout.xml"));
}

} // namespace
