// The launcher's startup token: what a desktop launcher hands a program it starts, so that the
// program's window may take the focus (startup notification on X11, activation on Wayland).
#pragma once

#include <string>

// This process's token: DESKTOP_STARTUP_ID, else XDG_ACTIVATION_TOKEN, else empty. Read at the
// first call, which also takes both out of the environment: programs started later must not
// claim the token. GUI thread only.
const std::string& LauncherStartupToken();

// The X server time a token carries in its "_TIME<number>" part, or 0 when it has none.
unsigned long StartupTokenTime(const std::string& strToken);
