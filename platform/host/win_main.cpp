// The program's start on the attached host or the X11 desktop.
#include "platform/host/win_main.h"

#include <cstdio>
#include <cstdlib>

#include "platform/host/host_x11.h"
#include "platform/system/startup_token.h"

int AfxWinMain(CWinApp& app)
{
    // Taken before anything is started: the token is this program's, not its children's.
    LauncherStartupToken();
    std::unique_ptr<CX11Host> pDesktop;
    if (!GetWindowHost()) {
        pDesktop = CX11Host::Open();
        if (!pDesktop) {
            const char* szDisplay = std::getenv("DISPLAY");
            std::fprintf(stderr, "%s: cannot open the display %s\n", app.m_strAppName.c_str(),
                         szDisplay && *szDisplay ? szDisplay : "(DISPLAY is not set)");
            return 1;
        }
        PublishWindowTitles();
    }
    const int nExitCode = app.InitInstance() ? app.Run() : app.ExitInstance();
    app.m_pMainWnd = nullptr;
    return nExitCode;
}
