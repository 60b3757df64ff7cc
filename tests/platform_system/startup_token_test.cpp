// The launcher's startup token: where it is read from, that it leaves the environment, and the
// server time it may carry.
#include "platform/system/startup_token.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(StartupToken, IsTheLaunchersAndLeavesTheEnvironment)
{
    setenv("DESKTOP_STARTUP_ID", "launcher-42_TIME777", 1);
    setenv("XDG_ACTIVATION_TOKEN", "wayland-token", 1);
    EXPECT_EQ(LauncherStartupToken(), "launcher-42_TIME777");
    // Programs started from now on do not inherit it; the process still knows it.
    EXPECT_EQ(std::getenv("DESKTOP_STARTUP_ID"), nullptr);
    EXPECT_EQ(std::getenv("XDG_ACTIVATION_TOKEN"), nullptr);
    setenv("DESKTOP_STARTUP_ID", "later", 1);
    EXPECT_EQ(LauncherStartupToken(), "launcher-42_TIME777");
    unsetenv("DESKTOP_STARTUP_ID");
}

TEST(StartupToken, TellsTheTimeItCarries)
{
    const struct {
        const char* szToken;
        unsigned long nTime;
    } cases[] = {
        {"gnome-shell/velk/1234-0-host_TIME98765", 98765},
        {"a_TIME1_TIME2", 2},
        {"0bbd5b7e-0e1b-4f0d-9c9e-8d7c1c7b3f0a", 0},
        {"x_TIME", 0},
        {"x_TIME12a", 0},
        {"x_TIME99999999999999999999", 0},
        {"x_TIME4294967296", 0},
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StartupTokenTime(c.szToken), c.nTime) << c.szToken;
}

} // namespace
