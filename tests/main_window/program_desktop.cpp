/*
 * Runs the real program against simulated devices on a real X display. Start builds a lab with a
 * "search" side and a "disks" side, starts a virtual X server and connects to it, points HOME and
 * the XDG folders into a fresh temporary folder, and spawns the fake devices, waiting for them to
 * report ready. StartProgram then launches the program on the search side. The other methods
 * inspect top-level windows through the one shared display connection: title, map state, pixels,
 * shape and stacking. Start must succeed before any of them is called, and the destructor undoes
 * what it set up.
 */
#include "program_desktop.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

// After the other headers: Xlib defines None, Bool and Status as macros.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

namespace fs = std::filesystem;

namespace {

// m_pDisplay is stored untyped, and every use casts it back here.
Display* DisplayOf(void* p) { return static_cast<Display*>(p); }

std::string MakeFolder(const std::string& strPath)
{
    fs::create_directories(strPath);
    // 0700 limits the folder to its owner; XDG_RUNTIME_DIR in particular is expected to be private
    // to its user.
    chmod(strPath.c_str(), 0700);
    return strPath;
}

} // namespace

CProgramDesktop::~CProgramDesktop()
{
    // Teardown runs in this order: the device processes, then the lab they run in, then the X
    // connection, then the temporary folder.
    m_devices.clear();
    m_pLab.reset();
    if (m_pDisplay)
        XCloseDisplay(DisplayOf(m_pDisplay));
    if (!m_strFolder.empty())
        fs::remove_all(m_strFolder);
}

bool CProgramDesktop::Start(std::string& strReason)
{
    // Each string names a side, its link and its addresses. The disks side holds one address for
    // each --device below plus one more.
    m_pLab = netlab::Lab::Create(
        {"search:lan:192.168.50.10/24", "disks:lan:192.168.50.2/24,192.168.50.21/24,192.168.50.22/24,192.168.50.23/24"},
        &strReason);
    // On any failure, strReason says why and false is returned. Whatever was already set up stays
    // in place for the destructor to remove.
    if (!m_pLab)
        return false;
    if (!m_xvfb.Start()) {
        strReason = "no X server can be started here";
        return false;
    }
    m_pDisplay = XOpenDisplay(m_xvfb.DisplayName().c_str());
    if (!m_pDisplay) {
        strReason = "the X server takes no connection";
        return false;
    }
    // mkdtemp replaces the trailing XXXXXX in place and creates the folder, so afterwards szFolder
    // names it.
    char szFolder[] = "/tmp/velk-desktop-XXXXXX";
    if (!mkdtemp(szFolder)) {
        strReason = "no temporary folder";
        return false;
    }
    m_strFolder = szFolder;
    // The program's start-up reads these; children inherit them.
    setenv("DISPLAY", m_xvfb.DisplayName().c_str(), 1);
    // These are process-wide, so from here on they change the test process's own environment as
    // well.
    setenv("HOME", MakeFolder(m_strFolder + "/home").c_str(), 1);
    setenv("XDG_DATA_HOME", MakeFolder(m_strFolder + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", MakeFolder(m_strFolder + "/config").c_str(), 1);
    setenv("XDG_CACHE_HOME", MakeFolder(m_strFolder + "/cache").c_str(), 1);
    m_strRuntime = MakeFolder(m_strFolder + "/runtime");
    setenv("XDG_RUNTIME_DIR", m_strRuntime.c_str(), 1);

    const std::string strDevices = std::string(VELK_BIN_DIR) + "/velk-fake-device";
    // One helper process simulates all three devices. Each --device gives an ID, an address, a
    // host, a product and the way the device answers.
    m_devices.push_back(m_pLab->Spawn(
        "disks",
        {strDevices, "--device", "id=VK-0001,ip=192.168.50.21,host=velk-kitchen,product=WIFI DISK,via=broadcast",
         "--device", "id=VK-0002,ip=192.168.50.22,host=velk-office,product=WIFI DISK 2T,via=broadcast", "--device",
         "id=5f0c1a2e-7b8d-4c3e-9a10-2b3c4d5e6f70,ip=192.168.50.23,host=velk-garage,product=HomeNAS,version=3.2.1,via="
         "ssdp"}));
    // Any line other than "ready", or no line within ten seconds, fails the start.
    const auto line = m_devices.back()->ReadLine(std::chrono::seconds(10));
    if (!line || *line != "ready") {
        strReason = "the simulated devices did not start";
        return false;
    }
    return true;
}

std::unique_ptr<netlab::Child> CProgramDesktop::StartProgram() const
{
    // Inside keeps the search side entered for its lifetime, so the program spawned in this scope
    // runs there. It returns nullptr when the side cannot be entered.
    netlab::Lab::Inside inside(*m_pLab, "search");
    if (!inside.Entered())
        return nullptr;
    return netlab::Spawn({std::string(VELK_BIN_DIR) + "/velk-wifi-disk"}, true);
}

std::string CProgramDesktop::WindowProperty(unsigned long nWindow, const char* szProperty) const
{
    Display* pDisplay = DisplayOf(m_pDisplay);
    Atom type = 0;
    int nFormat = 0;
    unsigned long nItems = 0;
    unsigned long nAfter = 0;
    unsigned char* pData = nullptr;
    const Atom property = XInternAtom(pDisplay, szProperty, False);
    // The length is counted in 32-bit units, so up to 4096 bytes are read. A failed call, or no
    // data, gives an empty string.
    if (XGetWindowProperty(pDisplay, nWindow, property, 0, 1024, False, AnyPropertyType, &type, &nFormat, &nItems,
                           &nAfter, &pData) != Success ||
        !pData)
        return {};
    // Only 8-bit properties, such as a UTF-8 _NET_WM_NAME, become text; any other format gives an
    // empty string.
    std::string strValue = nFormat == 8 ? std::string(reinterpret_cast<const char*>(pData), nItems) : std::string();
    XFree(pData);
    return strValue;
}

std::vector<unsigned long> CProgramDesktop::WindowsTitled(const std::string& strTitle) const
{
    Display* pDisplay = DisplayOf(m_pDisplay);
    Window root = 0;
    Window parent = 0;
    Window* pChildren = nullptr;
    unsigned int nChildren = 0;
    std::vector<unsigned long> windows;
    // Only direct children of the root are searched, and a title must match exactly.
    if (!XQueryTree(pDisplay, DefaultRootWindow(pDisplay), &root, &parent, &pChildren, &nChildren))
        return windows;
    for (unsigned int i = 0; i < nChildren; ++i)
        if (WindowProperty(pChildren[i], "_NET_WM_NAME") == strTitle)
            windows.push_back(pChildren[i]);
    if (pChildren)
        XFree(pChildren);
    return windows;
}

bool CProgramDesktop::IsShown(unsigned long nWindow) const
{
    XWindowAttributes attributes;
    // IsViewable holds only when the window and all its ancestors are mapped.
    return XGetWindowAttributes(DisplayOf(m_pDisplay), nWindow, &attributes) && attributes.map_state == IsViewable;
}

CWindowImage CProgramDesktop::Capture(unsigned long nWindow) const
{
    CWindowImage image;
    Display* pDisplay = DisplayOf(m_pDisplay);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(pDisplay, nWindow, &attributes) || attributes.map_state != IsViewable)
        return image;
    XImage* pImage = XGetImage(pDisplay, nWindow, 0, 0, static_cast<unsigned>(attributes.width),
                               static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!pImage)
        return image;
    image.nWidth = attributes.width;
    image.nHeight = attributes.height;
    // Pixels are stored row by row, so (x, y) sits at y * nWidth + x. The mask keeps the low 24
    // bits of each pixel value.
    for (int y = 0; y < image.nHeight; ++y)
        for (int x = 0; x < image.nWidth; ++x)
            image.pixels.push_back(static_cast<std::uint32_t>(XGetPixel(pImage, x, y) & 0xFFFFFF));
    XDestroyImage(pImage);
    return image;
}

bool CProgramDesktop::IsShaped(unsigned long nWindow) const
{
    int bBounding = 0;
    int bClip = 0;
    int xb = 0, yb = 0, xc = 0, yc = 0;
    unsigned int wb = 0, hb = 0, wc = 0, hc = 0;
    // True only when the window has a bounding shape set; a failed query counts as not shaped.
    return XShapeQueryExtents(DisplayOf(m_pDisplay), nWindow, &bBounding, &xb, &yb, &wb, &hb, &bClip, &xc, &yc, &wc,
                              &hc) &&
           bBounding;
}

std::vector<CShapeRect> CProgramDesktop::Shape(unsigned long nWindow) const
{
    int nCount = 0;
    int nOrdering = 0;
    XRectangle* pRects = XShapeGetRectangles(DisplayOf(m_pDisplay), nWindow, ShapeBounding, &nCount, &nOrdering);
    std::vector<CShapeRect> shape;
    // A window with no bounding rectangles gives an empty shape, and InShape is then false for
    // every point.
    for (int i = 0; i < nCount; ++i)
        shape.push_back({pRects[i].x, pRects[i].y, pRects[i].width, pRects[i].height});
    if (pRects)
        XFree(pRects);
    return shape;
}

bool InShape(const std::vector<CShapeRect>& shape, int x, int y)
{
    return std::any_of(shape.begin(), shape.end(), [&](const CShapeRect& rc) {
        // The right and bottom edges are excluded: a rect at x 10 with width 5 covers x 10 through
        // 14.
        return x >= rc.x && x < rc.x + rc.nWidth && y >= rc.y && y < rc.y + rc.nHeight;
    });
}

unsigned long CProgramDesktop::CoverScreen()
{
    Display* pDisplay = DisplayOf(m_pDisplay);
    const Window root = DefaultRootWindow(pDisplay);
    // Creates a borderless window the size of screen 0 with a zero background pixel. XMapRaised
    // puts it on top of its siblings, and XSync waits until the server has done so. The caller
    // gets its ID; nothing here destroys the window.
    const Window cover = XCreateSimpleWindow(pDisplay, root, 0, 0, static_cast<unsigned>(DisplayWidth(pDisplay, 0)),
                                             static_cast<unsigned>(DisplayHeight(pDisplay, 0)), 0, 0, 0);
    XMapRaised(pDisplay, cover);
    XSync(pDisplay, False);
    return cover;
}

bool CProgramDesktop::IsAbove(unsigned long nWindow, unsigned long nOther) const
{
    Display* pDisplay = DisplayOf(m_pDisplay);
    Window root = 0;
    Window parent = 0;
    Window* pChildren = nullptr;
    unsigned int nChildren = 0;
    if (!XQueryTree(pDisplay, DefaultRootWindow(pDisplay), &root, &parent, &pChildren, &nChildren))
        return false;
    // Bottom first.
    int nAt = -1;
    int nOtherAt = -1;
    for (unsigned int i = 0; i < nChildren; ++i) {
        nAt = pChildren[i] == nWindow ? static_cast<int>(i) : nAt;
        nOtherAt = pChildren[i] == nOther ? static_cast<int>(i) : nOtherAt;
    }
    if (pChildren)
        XFree(pChildren);
    // Both windows must be direct children of the root. A higher index in the bottom-first list
    // means higher in the stack, and a window missing from the list makes the answer false.
    return nAt >= 0 && nOtherAt >= 0 && nAt > nOtherAt;
}
