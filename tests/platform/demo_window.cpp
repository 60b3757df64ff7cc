// Shows the demonstration window of the platform layer: on the X11 desktop of $DISPLAY, or drawn
// by the headless host into a PNG.
// Usage: velk_platform_demo [--png OUTPUT.png | --exit-after MILLISECONDS]
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "demo_dialog.h"
#include "platform/host/host_headless.h"
#include "platform/host/win_main.h"
#include "platform/window/message_loop.h"

namespace {

// VELK_SOURCE_DIR must expand to a string literal, since it is joined to the relative part by
// adjacent-literal concatenation; the icon is therefore read from the source tree, not from beside
// the binary.
const char* IconPath() { return VELK_SOURCE_DIR "/app/resources/icon/48x48.png"; }

class CDemoApp : public CWinApp {
public:
    explicit CDemoApp(UINT nLifetime) : CWinApp("VELK platform demo"), m_nLifetime(nLifetime) { }

    BOOL InitInstance() override
    {
        // The dialog lives on the stack, so m_pMainWnd points at it only while DoModal runs and is
        // cleared before the dialog is destroyed.
        CDemoDialog dialog(IconPath());
        // Zero from a plain start; with --exit-after it holds the given milliseconds.
        dialog.nLifetime = m_nLifetime;
        m_pMainWnd = &dialog;
        dialog.DoModal();
        m_pMainWnd = nullptr;
        return FALSE;
    }

private:
    UINT m_nLifetime;
};

// Draws the dialog once without a display. It is created, the host's queue is drained so pending
// work such as painting runs, and then its pixels are saved. Returns 1 if creation or writing
// fails and 0 on success.
int WritePicture(const char* szPath)
{
    CHeadlessHost host;
    CDemoDialog dialog(IconPath());
    if (!dialog.Create())
        return 1;
    host.PumpUntilIdle();
    if (!host.WritePng(&dialog, szPath)) {
        std::fprintf(stderr, "cannot write %s\n", szPath);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--png") == 0)
        return WritePicture(argv[2]);
    const bool bTimed = argc == 3 && std::strcmp(argv[1], "--exit-after") == 0;
    if (argc != 1 && !bTimed) {
        std::fprintf(stderr, "usage: %s [--png OUTPUT.png | --exit-after MILLISECONDS]\n", argv[0]);
        return 2;
    }
    // strtoul gives 0 for text that is not a number, so a malformed --exit-after value gives the
    // same lifetime as a plain start.
    CDemoApp app(bTimed ? static_cast<UINT>(std::strtoul(argv[2], nullptr, 10)) : 0);
    return AfxWinMain(app);
}
