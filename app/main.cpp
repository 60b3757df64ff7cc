// The program: its one application object, run on the desktop of $DISPLAY.
#include "app/dravonel_app.h"
#include "discovery/privileged_start.h"

#include <iostream>

namespace {

CDravonelApp theApp;

} // namespace

int main()
{
    // Port 67 is bound before the display, the data folder or the network is touched; after
    // it the process holds no capability at all.
    std::string strError;
    if (!PrivilegedStart(&strError)) {
        std::cerr << "velk-wifi-disk: " << strError << std::endl;
        return 1;
    }
    return AfxWinMain(theApp);
}
