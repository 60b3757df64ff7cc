// The start of a program. AfxWinMain uses the host that is attached (tests attach a CHeadlessHost
// first); with none, it opens the X11 desktop of $DISPLAY, publishes titled top-level windows in the
// window directory (PublishWindowTitles) and closes the desktop again at the end. Without a display
// it says so on standard error and returns 1 before InitInstance. Then it runs the application as
// platform/window/app.h describes.
#pragma once

#include "platform/window/app.h"

int AfxWinMain(CWinApp& app);
