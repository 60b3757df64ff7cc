// Requests and replies of the window directory, whole and damaged.
#include "platform/ipc/window_directory_protocol.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowRequest, SurvivesEncodingWithAnyTitle)
{
    // Titles with a NUL, slashes, a newline and an invalid byte, and one of exactly the largest
    // size, must all come back unchanged.
    for (std::string title :
         {std::string("VELK WIFI DISK"), std::string("a\0b/\\\n\xFF", 7), std::string(kMaxWindowTitleBytes, 'x')}) {
        // All bits set in wParam and a negative lParam check that the full width and the sign
        // survive.
        WindowRequest request{1124, ~WPARAM(0), -5, title, {}};
        std::optional<WindowRequest> parsed = ParseWindowRequest(EncodeWindowRequest(request));
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->nMsg, 1124u);
        EXPECT_EQ(parsed->wParam, ~WPARAM(0));
        EXPECT_EQ(parsed->lParam, -5);
        EXPECT_EQ(parsed->strTitle, title);
    }
}

TEST(WindowRequest, RefusesDamagedBytes)
{
    std::string good = EncodeWindowRequest({1, 2, 3, "title", {}});
    std::string badMagic = good;
    badMagic[0] = 'X';
    std::string hugeLength = good;
    // Two bytes at offset 24 set to 0xFF make the length there claim far more bytes than follow.
    hugeLength[24] = '\xFF';
    hugeLength[25] = '\xFF';
    // The 27-byte cut is one short of the 28-byte header that the token test below counts before
    // the title.
    for (const std::string& bytes :
         {std::string(), good.substr(0, 27), good.substr(0, good.size() - 1), good + "x", badMagic, hugeLength})
        EXPECT_FALSE(ParseWindowRequest(bytes)) << bytes.size();
}

TEST(WindowRequest, CutsAnOverlongTitle)
{
    std::optional<WindowRequest> parsed =
        ParseWindowRequest(EncodeWindowRequest({1, 0, 0, std::string(kMaxWindowTitleBytes + 9, 't'), {}}));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->strTitle.size(), kMaxWindowTitleBytes);
}

TEST(WindowRequest, CarriesALauncherTokenAfterTheTitle)
{
    const std::string token = "velk-wifi-disk/1234-0-host_TIME98765";
    // The token follows the title as a 4-byte length and its bytes: this 36-byte token adds 40,
    // and an empty one adds nothing.
    const std::string bytes = EncodeWindowRequest({1124, 0, 0, "VELK WIFI DISK", token});
    std::optional<WindowRequest> parsed = ParseWindowRequest(bytes);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->strTitle, "VELK WIFI DISK");
    EXPECT_EQ(parsed->strActivationToken, token);
    // Without a token the request is the one it always was.
    EXPECT_EQ(EncodeWindowRequest({1124, 0, 0, "VELK WIFI DISK", ""}).size(), bytes.size() - 4 - token.size());
    // A token too long to be real is left out rather than cut.
    parsed = ParseWindowRequest(EncodeWindowRequest({1124, 0, 0, "t", std::string(kMaxActivationTokenBytes + 1, 'k')}));
    // The oversize token still lets the request parse, with no token.
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->strActivationToken, "");

    // A token length of zero is refused, since an empty token is sent by leaving the field out;
    // the 44-byte cut leaves half a length.
    const std::string zeroLength = bytes.substr(0, 28 + 14) + std::string(4, '\0');
    for (const std::string& damaged :
         {bytes.substr(0, bytes.size() - 1), bytes + "x", bytes.substr(0, 28 + 14 + 2), zeroLength})
        EXPECT_FALSE(ParseWindowRequest(damaged)) << damaged.size();
}

TEST(WindowReply, SurvivesEncodingAndRefusesDamage)
{
    std::string bytes = EncodeWindowReply({WindowReplyStatus::Handled, -42});
    std::optional<WindowReply> reply = ParseWindowReply(bytes);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->nStatus, WindowReplyStatus::Handled);
    EXPECT_EQ(reply->nResult, -42);

    std::string badStatus = bytes;
    // Byte 4 holds the status, and 7 is not one of its values.
    badStatus[4] = 7;
    for (const std::string& damaged : {bytes.substr(0, 15), bytes + "x", badStatus, std::string()})
        EXPECT_FALSE(ParseWindowReply(damaged)) << damaged.size();
}

} // namespace
