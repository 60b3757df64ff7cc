// The X11 host's connection and native windows: creation with their hints, showing, moving,
// titles, icons, shapes, cursors, raising, the interactive move and presenting frames.
// The layer's headers come before Xlib's, whose macros (None, Status) would rename their names.
#include "platform/controls/standard_classes.h"
#include "platform/draw/gdi_internal.h"
#include "platform/draw/text_layout.h"
#include "platform/system/startup_token.h"

#include "platform/host/host_x11_impl.h"

#include <X11/Xresource.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Atom names in the order of CImpl's atom enumeration; Open interns them all in one XInternAtoms
// call, so atoms[i] holds the atom named here at index i, and adding a name means adding its
// enumerator at the same position. SetHints relies on WM_DELETE_WINDOW being directly followed by
// WM_TAKE_FOCUS.
constexpr const char* kAtomNames[CX11Host::CImpl::ATOM_COUNT] = {
    "WM_PROTOCOLS",
    "WM_DELETE_WINDOW",
    "WM_TAKE_FOCUS",
    "WM_STATE",
    "UTF8_STRING",
    "_NET_WM_NAME",
    "_NET_WM_ICON_NAME",
    "_NET_WM_ICON",
    "_NET_WM_PID",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_WINDOW_TYPE_DIALOG",
    "_NET_WM_WINDOW_TYPE_UTILITY",
    "_NET_WM_WINDOW_TYPE_TOOLTIP",
    "_NET_WM_STATE",
    "_NET_WM_STATE_SKIP_TASKBAR",
    "_NET_WM_MOVERESIZE",
    "_NET_ACTIVE_WINDOW",
    "_NET_SUPPORTED",
    "_NET_SUPPORTING_WM_CHECK",
    "_NET_WORKAREA",
    "_MOTIF_WM_HINTS",
    "_NET_STARTUP_ID",
    "_NET_WM_STATE_DEMANDS_ATTENTION",
    "_VELK_TIMESTAMP",
    "_NET_STARTUP_INFO_BEGIN",
    "_NET_STARTUP_INFO",
};

// Direction values of the EWMH _NET_WM_MOVERESIZE request: 8 starts a keyboard-less move, 11
// cancels a move the window manager has begun.
constexpr long kMoveResizeMove = 8;
constexpr long kMoveResizeCancel = 11;
// How far the pointer goes with the button down before a press becomes a drag (GTK's default).
constexpr int kDragThreshold = 8;
// Requests "from a pager": the window comes forward because the user asked for it (a second start).
constexpr long kSourcePager = 2;
// Source indication "normal application", used where the request follows from the program's own
// action rather than the user's.
constexpr long kSourceApplication = 1;
// The Motif hints flag saying that the decorations field is valid.
constexpr long kMotifDecorations = 1L << 1;

// Requests about windows that have just gone fail harmlessly; nothing ends the program for them.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// Every native window selects these events: exposure, pointer, crossing, keys, structure changes,
// focus, and property changes; ServerTime depends on PropertyChangeMask being in this set.
long EventMask()
{
    return ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask |
           KeyPressMask | KeyReleaseMask | StructureNotifyMask | PropertyChangeMask | FocusChangeMask;
}

// Premultiplied to straight alpha, as _NET_WM_ICON wants it.
unsigned long StraightArgb(std::uint32_t nPixel)
{
    // Alpha of zero yields a fully transparent 0, which also avoids dividing by zero below.
    const std::uint32_t a = nPixel >> 24;
    if (a == 0)
        return 0;
    // Each channel is divided back out of the alpha and capped at 255 for channels larger than
    // their alpha; for 0x80404040, a is 128 and each channel is 64 * 255 / 128 = 127, giving
    // 0x807F7F7F.
    auto channel = [&](int nShift) { return std::min<std::uint32_t>(((nPixel >> nShift) & 0xFF) * 255 / a, 255); };
    return (static_cast<unsigned long>(a) << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
}

// Maps the layer's cursor ids to X core font cursors; any id not listed gets the plain left
// pointer.
unsigned int FontCursorFor(int nCursorId)
{
    switch (nCursorId) {
    case IDC_HAND: return XC_hand2;
    case IDC_IBEAM: return XC_xterm;
    case IDC_WAIT: return XC_watch;
    case IDC_SIZEWE: return XC_sb_h_double_arrow;
    case IDC_SIZENS: return XC_sb_v_double_arrow;
    default: return XC_left_ptr;
    }
}

// The screen's scale as the toolkits read it: GDK_SCALE, else the Xft.dpi resource over 96 dpi,
// rounded to a whole number.
int ScreenScale(Display* pDisplay)
{
    // GDK_SCALE counts only when it is wholly a decimal number of at least 1; "2x" or "0" fall
    // through to the resource, and large values are capped at kMaxDeviceScale.
    if (const char* szScale = std::getenv("GDK_SCALE"); szScale && *szScale) {
        char* pEnd = nullptr;
        const long nScale = std::strtol(szScale, &pEnd, 10);
        if (*pEnd == '\0' && nScale >= 1)
            return static_cast<int>(std::min<long>(nScale, velk::gdi::kMaxDeviceScale));
    }
    // Without a resource string on the root window the scale is 1.
    const char* szResources = XResourceManagerString(pDisplay);
    if (!szResources)
        return 1;
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(szResources);
    char* szType = nullptr;
    XrmValue value{};
    double fDpi = 0;
    // Xft.dpi is read by name and class; a dpi of 144 gives lround(1.5) = 2, 120 gives 1, and a
    // missing or non-positive value gives 1.
    if (database && XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &szType, &value) && value.addr)
        fDpi = std::strtod(value.addr, nullptr);
    if (database)
        XrmDestroyDatabase(database);
    if (!(fDpi > 0))
        return 1;
    return std::clamp(static_cast<int>(std::lround(fDpi / 96.0)), 1, velk::gdi::kMaxDeviceScale);
}

// Counts trailing zero bits, the shift of a colour mask's lowest bit: 0xFF00 gives 8, and a zero
// mask gives 0.
int ShiftOf(unsigned long nMask)
{
    int nShift = 0;
    while (nMask && !(nMask & 1)) {
        nMask >>= 1;
        ++nShift;
    }
    return nShift;
}

} // namespace

// Looks up the native record for a layer window; null when the handle has no native window, for
// example a child window or one already destroyed.
CX11Host::CImpl::CNative* CX11Host::CImpl::Find(HWND hWnd)
{
    auto it = windows.find(hWnd);
    return it == windows.end() ? nullptr : &it->second;
}

// Reverse lookup from an X window to its layer handle; CreateNativeWindow and DestroyNativeWindow
// keep this map in step with the windows map.
HWND CX11Host::CImpl::FindWindow(Window window) const
{
    auto it = byWindow.find(window);
    return it == byWindow.end() ? nullptr : it->second;
}

// Asks whether the running window manager advertises the atom in _NET_SUPPORTED, found through
// _NET_SUPPORTING_WM_CHECK; the host only sends EWMH requests the manager claims to handle.
bool CX11Host::CImpl::WindowManagerSupports(Atom atom) const
{
    return XWindowManagerSupports(pDisplay, root, atoms[NET_SUPPORTING_WM_CHECK], atoms[NET_SUPPORTED], atom);
}

// Sends a 32-bit client message about the given window to the root window with the substructure
// masks, the way EWMH requests reach the window manager; the five longs are the message's data
// fields in order.
void CX11Host::CImpl::SendToRoot(Window window, Atom type, long l0, long l1, long l2, long l3, long l4) const
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = l0;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    // Propagate is False, so only clients selecting these masks on the root, that is the window
    // manager, receive the message.
    XSendEvent(pDisplay, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

// Sets the window-manager properties of a new window from its requested styles; CreateNativeWindow
// calls it once, after the window is registered.
void CX11Host::CImpl::SetHints(const CNative& native, const CNativeWindowSpec& wanted)
{
    const Window window = native.window;
    // WM_DELETE_WINDOW and WM_TAKE_FOCUS follow each other in the table.
    XSetWMProtocols(pDisplay, window, &atoms[WM_DELETE_WINDOW], 2);
    // A window without a caption asks for no frame through the Motif hints: only the decorations
    // flag is set and decorations is 0.
    if (!(wanted.dwStyle & WS_CAPTION)) {
        // flags (decorations), functions, decorations (none), input mode, status.
        const long hints[5] = {kMotifDecorations, 0, 0, 0, 0};
        XChangeProperty(pDisplay, window, atoms[MOTIF_WM_HINTS], atoms[MOTIF_WM_HINTS], 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(hints), 5);
    }
    // _NET_WM_PID lets the window manager tie the window to this process.
    const long nPid = getpid();
    XChangeProperty(pDisplay, window, atoms[NET_WM_PID], XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&nPid), 1);
    // WM_CLASS is the program's short name with its first letter upper-cased for the class, so a
    // program run as "velk" gets instance "velk" and class "Velk".
    std::string strName = program_invocation_short_name ? program_invocation_short_name : "velk";
    std::string strClass = strName;
    strClass[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(strClass[0])));
    XClassHint classHint{strName.data(), strClass.data()};
    XSetClassHint(pDisplay, window, &classHint);
    // The first match decides the type: override-redirect windows are tooltips, tool windows
    // utility windows, owned captioned windows dialogs, and every other window normal.
    const Atom type = native.bOverride                                 ? atoms[NET_WM_WINDOW_TYPE_TOOLTIP]
                      : (wanted.dwExStyle & WS_EX_TOOLWINDOW)          ? atoms[NET_WM_WINDOW_TYPE_UTILITY]
                      : wanted.hOwner && (wanted.dwStyle & WS_CAPTION) ? atoms[NET_WM_WINDOW_TYPE_DIALOG]
                                                                       : atoms[NET_WM_WINDOW_TYPE_NORMAL];
    XChangeProperty(pDisplay, window, atoms[NET_WM_WINDOW_TYPE], XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&type), 1);
    // The transient-for hint is set only when the owner has a native window of its own.
    if (CNative* pOwner = Find(wanted.hOwner))
        XSetTransientForHint(pDisplay, window, pOwner->window);
    // Initial hints ask for keyboard input and a normal start; ShowNativeWindow replaces them with
    // an iconic start when the window is first shown minimised.
    XWMHints wmHints{};
    wmHints.flags = InputHint | StateHint;
    wmHints.input = True;
    wmHints.initial_state = NormalState;
    XSetWMHints(pDisplay, window, &wmHints);
}

// Opens the connection and builds the host; the eventfd is made first so that a failure of either
// leaves nothing open and returns null.
std::unique_ptr<CX11Host> CX11Host::Open(const char* szDisplay)
{
    // Other threads open connections of their own (the file-manager windows).
    XInitThreads();
    const int nWakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // The display is opened only once the wake descriptor exists; the eventfd is non-blocking so
    // Wake never stalls.
    Display* pDisplay = nWakeFd >= 0 ? XOpenDisplay(szDisplay) : nullptr;
    if (!pDisplay) {
        if (nWakeFd >= 0)
            close(nWakeFd);
        return nullptr;
    }
    // The handler is process-wide and replaces Xlib's default, which would end the program on any
    // protocol error.
    XSetErrorHandler(IgnoreXError);
    auto pImpl = std::make_unique<CImpl>();
    pImpl->pDisplay = pDisplay;
    pImpl->nScreen = DefaultScreen(pDisplay);
    pImpl->root = RootWindow(pDisplay, pImpl->nScreen);
    pImpl->pVisual = DefaultVisual(pDisplay, pImpl->nScreen);
    pImpl->nDepth = DefaultDepth(pDisplay, pImpl->nScreen);
    pImpl->gc = XCreateGC(pDisplay, pImpl->root, 0, nullptr);
    // Frames can be sent to the server untouched only when the default visual lays pixels out as
    // 0xRRGGBB in 32-bit words, which PutDirect requires.
    pImpl->bDirectPixels = pImpl->nDepth >= 24 && pImpl->pVisual->red_mask == 0xFF0000 &&
                           pImpl->pVisual->green_mask == 0xFF00 && pImpl->pVisual->blue_mask == 0xFF;
    int nEventBase = 0, nErrorBase = 0;
    // Without the shape extension SetNativeShape still records shapes, but nothing is sent to the
    // server.
    pImpl->bShape = XShapeQueryExtension(pDisplay, &nEventBase, &nErrorBase);
    pImpl->nWakeFd = nWakeFd;
    // The scale is set globally for drawing before any window exists, and is reset to 1 when the
    // host goes away.
    pImpl->nScale = ScreenScale(pDisplay);
    velk::gdi::SetDeviceScale(pImpl->nScale);
    pImpl->FindArgbVisual();
    // only_if_exists is False, so atoms not yet known to the server are created rather than
    // returned as zero.
    XInternAtoms(pDisplay, const_cast<char**>(kAtomNames), CImpl::ATOM_COUNT, False, pImpl->atoms);
    std::unique_ptr<CX11Host> pHost(new CX11Host(std::move(pImpl)));
    // Window classes are registered and the host attached only after the connection is fully set
    // up, since either may lead to windows being created.
    velk::platform::RegisterStandardClasses();
    AttachWindowHost(pHost.get());
    return pHost;
}

CX11Host::CX11Host(std::unique_ptr<CImpl> pImpl) : m_pImpl(std::move(pImpl)) { }

// Teardown runs in reverse: the host is detached first so no window call reaches it, then cached
// cursors, both GCs and the ARGB colormap are freed before the connection closes.
CX11Host::~CX11Host()
{
    DetachWindowHost(this);
    velk::gdi::SetDeviceScale(1);
    CImpl& impl = *m_pImpl;
    for (auto& [nId, cursor] : impl.cursors)
        XFreeCursor(impl.pDisplay, cursor);
    XFreeGC(impl.pDisplay, impl.gc);
    if (impl.argbGc)
        XFreeGC(impl.pDisplay, impl.argbGc);
    if (impl.argbColormap)
        XFreeColormap(impl.pDisplay, impl.argbColormap);
    XCloseDisplay(impl.pDisplay);
    if (impl.nWakeFd >= 0)
        close(impl.nWakeFd);
}

// Returns the X window id of the top-level window that holds the given window, or 0 when there is
// no window or that top level has no native window.
unsigned long CX11Host::NativeWindowId(const CWnd* pWnd) const
{
    const CWnd* pTop = pWnd ? pWnd->GetTopLevelParent() : nullptr;
    CImpl::CNative* pNative = pTop ? m_pImpl->Find(pTop->m_hWnd) : nullptr;
    return pNative ? pNative->window : 0;
}

unsigned long CX11Host::WaitCount() const { return m_pImpl->nWaits; }

void CX11Host::Sync() { XSync(m_pImpl->pDisplay, False); }

// Creates the X window for a top-level layer window and records it under the handle; returns false
// when the server gives no window.
bool CX11Host::CreateNativeWindow(HWND hWnd, const CNativeWindowSpec& wanted)
{
    CImpl& impl = *m_pImpl;
    CImpl::CNative native;
    native.rcScreen = wanted.rcScreen;
    native.dwStyle = wanted.dwStyle;
    native.dwExStyle = wanted.dwExStyle;
    // Only windows that are both tool windows and topmost bypass the window manager
    // (override-redirect), which then never frames, places or stacks them.
    native.bOverride = (wanted.dwExStyle & WS_EX_TOOLWINDOW) && (wanted.dwExStyle & WS_EX_TOPMOST);
    XSetWindowAttributes attributes{};
    // No background and north-west bit gravity keep the server from clearing the window or moving
    // its contents on resize, so old pixels stay until the next frame is presented.
    attributes.background_pixmap = kXNone;
    attributes.border_pixel = 0;
    attributes.bit_gravity = NorthWestGravity;
    attributes.event_mask = EventMask();
    attributes.override_redirect = native.bOverride ? True : False;
    // Every window uses the ARGB visual when one exists, and the colormap must be the one made for
    // that visual or the creation fails.
    native.bArgb = impl.pArgbVisual != nullptr;
    attributes.colormap = native.bArgb ? impl.argbColormap : DefaultColormap(impl.pDisplay, impl.nScreen);
    const CRect rcDevice = impl.DeviceRect(wanted.rcScreen);
    // X refuses zero sizes, so empty rectangles become 1 by 1 device pixels.
    native.window = XCreateWindow(
        impl.pDisplay, impl.root, rcDevice.left, rcDevice.top, static_cast<unsigned>(std::max(rcDevice.Width(), 1)),
        static_cast<unsigned>(std::max(rcDevice.Height(), 1)), 0, native.bArgb ? 32 : impl.nDepth, InputOutput,
        native.bArgb ? impl.pArgbVisual : impl.pVisual,
        CWBackPixmap | CWBorderPixel | CWBitGravity | CWEventMask | CWOverrideRedirect | CWColormap, &attributes);
    if (!native.window)
        return false;
    // The launcher waits for the window that carries its token (startup notification).
    if (!native.bOverride && !wanted.hOwner && !impl.bOwnTokenUsed) {
        // Only the first managed, unowned window is tried for the launcher's token, and the flag
        // is set even when the token is empty, so no later window takes it.
        impl.bOwnTokenUsed = true;
        if (!LauncherStartupToken().empty()) {
            impl.SetStartupId(native.window, LauncherStartupToken());
            native.strStartup = LauncherStartupToken();
        }
    }
    // The window is registered before the calls below, because MoveNativeWindow and SetNativeTitle
    // find it by its handle.
    impl.windows[hWnd] = native;
    impl.byWindow[native.window] = hWnd;
    impl.SetHints(native, wanted);
    MoveNativeWindow(hWnd, wanted.rcScreen);
    SetNativeTitle(hWnd, wanted.strTitle);
    return true;
}

// Destroys the native window; a handle without one is ignored.
void CX11Host::DestroyNativeWindow(HWND hWnd)
{
    CImpl& impl = *m_pImpl;
    CImpl::CNative* pNative = impl.Find(hWnd);
    if (!pNative)
        return;
    // A window destroyed during the fallback move releases the pointer grab that
    // BeginInteractiveMove took for it.
    if (impl.hMoving == hWnd) {
        XUngrabPointer(impl.pDisplay, CurrentTime);
        impl.hMoving = nullptr;
    }
    XDestroyWindow(impl.pDisplay, pNative->window);
    // The reverse entry is erased before the record, since pNative points into the windows map.
    impl.byWindow.erase(pNative->window);
    impl.windows.erase(hWnd);
    XFlush(impl.pDisplay);
}

void CX11Host::ShowNativeWindow(HWND hWnd, int nCmdShow)
{
    CImpl& impl = *m_pImpl;
    CImpl::CNative* pNative = impl.Find(hWnd);
    if (!pNative)
        return;
    const Window window = pNative->window;
    switch (nCmdShow) {
    // Override-redirect windows are unmapped directly; managed ones are withdrawn, which also
    // tells the window manager to forget them.
    case SW_HIDE:
        if (pNative->bOverride)
            XUnmapWindow(impl.pDisplay, window);
        else
            XWithdrawWindow(impl.pDisplay, window, impl.nScreen);
        pNative->bMapped = false;
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
        // A window already on screen is iconified; one not yet mapped is mapped with an iconic
        // initial state so it never appears unminimised.
        if (pNative->bMapped) {
            XIconifyWindow(impl.pDisplay, window, impl.nScreen);
        } else {
            XWMHints wmHints{};
            wmHints.flags = InputHint | StateHint;
            wmHints.input = True;
            wmHints.initial_state = IconicState;
            XSetWMHints(impl.pDisplay, window, &wmHints);
            XMapWindow(impl.pDisplay, window);
        }
        pNative->bMapped = pNative->bIconic = true;
        break;
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE:
        // Override-redirect windows have no window manager to stack them, so they are raised as
        // they are mapped.
        if (pNative->bOverride)
            XMapRaised(impl.pDisplay, window);
        else
            XMapWindow(impl.pDisplay, window);
        pNative->bMapped = true;
        break;
    default: {
        const bool bWasIconic = pNative->bIconic;
        // Any other command shows the window raised; a window coming back from minimised also asks
        // the window manager to activate it, with the last event time, so it is restored.
        XMapRaised(impl.pDisplay, window);
        pNative->bMapped = true;
        pNative->bIconic = false;
        if (bWasIconic && !pNative->bOverride && impl.WindowManagerSupports(impl.atoms[CImpl::NET_ACTIVE_WINDOW]))
            impl.SendToRoot(window, impl.atoms[CImpl::NET_ACTIVE_WINDOW], kSourceApplication,
                            static_cast<long>(impl.lastTime), 0, 0, 0);
        break;
    }
    }
    XFlush(impl.pDisplay);
}

// Stores the window's logical rectangle and moves the X window to its device-pixel equivalent, at
// least 1 by 1.
void CX11Host::MoveNativeWindow(HWND hWnd, const CRect& rcScreen)
{
    CImpl& impl = *m_pImpl;
    CImpl::CNative* pNative = impl.Find(hWnd);
    if (!pNative)
        return;
    pNative->rcScreen = rcScreen;
    const CRect rcDevice = impl.DeviceRect(rcScreen);
    const int nWidth = std::max(rcDevice.Width(), 1);
    const int nHeight = std::max(rcDevice.Height(), 1);
    // Override-redirect windows skip the size hints, which only a window manager reads.
    if (!pNative->bOverride) {
        // The layer places and sizes its windows itself; they are not resized by the user.
        XSizeHints hints{};
        // Equal minimum and maximum sizes fix the size; USPosition asks the window manager to
        // honour the given position.
        hints.flags = USPosition | PPosition | PMinSize | PMaxSize;
        hints.x = rcDevice.left;
        hints.y = rcDevice.top;
        hints.min_width = hints.max_width = nWidth;
        hints.min_height = hints.max_height = nHeight;
        XSetWMNormalHints(impl.pDisplay, pNative->window, &hints);
    }
    XMoveResizeWindow(impl.pDisplay, pNative->window, rcDevice.left, rcDevice.top, static_cast<unsigned>(nWidth),
                      static_cast<unsigned>(nHeight));
    XFlush(impl.pDisplay);
}

// Sets the window's title and icon title in every form window managers and tools read.
void CX11Host::SetNativeTitle(HWND hWnd, const std::string& strTitle)
{
    CImpl& impl = *m_pImpl;
    CImpl::CNative* pNative = impl.Find(hWnd);
    if (!pNative)
        return;
    // The title is made valid UTF-8 before it goes into the UTF-8 properties.
    const std::string strText = velk::gdi::ValidUtf8(strTitle);
    for (int nAtom : {CImpl::NET_WM_NAME, CImpl::NET_WM_ICON_NAME})
        XChangeProperty(impl.pDisplay, pNative->window, impl.atoms[nAtom], impl.atoms[CImpl::UTF8_STRING], 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(strText.data()),
                        static_cast<int>(strText.size()));
    // WM_NAME for older window managers and tools: Latin-1 where that suffices, compound text else.
    char* pList[1] = {const_cast<char*>(strText.c_str())};
    XTextProperty property{};
    // A non-negative result includes the case of some characters left unconverted, in which the
    // property is still set; on failure WM_NAME and WM_ICON_NAME stay as they were.
    if (Xutf8TextListToTextProperty(impl.pDisplay, pList, 1, XStdICCTextStyle, &property) >= Success) {
        XSetWMName(impl.pDisplay, pNative->window, &property);
        XSetWMIconName(impl.pDisplay, pNative->window, &property);
        XFree(property.value);
    }
    XFlush(impl.pDisplay);
}

// Stores the big or small icon and rebuilds _NET_WM_ICON from both, big first, so setting one
// never drops the other.
void CX11Host::SetNativeIcon(HWND hWnd, const CIconPixels& icon, bool bBig)
{
    CImpl& impl = *m_pImpl;
    CImpl::CNative* pNative = impl.Find(hWnd);
    if (!pNative)
        return;
    (bBig ? pNative->iconBig : pNative->iconSmall) = icon;
    // Each icon adds its width, its height, then its pixels, one unsigned long per value as Xlib
    // expects for 32-bit properties.
    std::vector<unsigned long> data;
    for (const CIconPixels* pIcon : {&pNative->iconBig, &pNative->iconSmall}) {
        const std::size_t nPixels = static_cast<std::size_t>(pIcon->nWidth) * static_cast<std::size_t>(pIcon->nHeight);
        // Icons with no pixels, or with fewer pixels than width times height, are left out.
        if (nPixels == 0 || pIcon->pixels.size() < nPixels)
            continue;
        data.push_back(static_cast<unsigned long>(pIcon->nWidth));
        data.push_back(static_cast<unsigned long>(pIcon->nHeight));
        for (std::size_t i = 0; i < nPixels; ++i)
            data.push_back(StraightArgb(pIcon->pixels[i]));
    }
    // With no usable icon the property is removed, so the window manager falls back to its own.
    if (data.empty())
        XDeleteProperty(impl.pDisplay, pNative->window, impl.atoms[CImpl::NET_WM_ICON]);
    else
        XChangeProperty(impl.pDisplay, pNative->window, impl.atoms[CImpl::NET_WM_ICON], XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(data.data()),
                        static_cast<int>(data.size()));
    XFlush(impl.pDisplay);
}

// Records the window's visible shape in device pixels and applies it with the shape extension when
// present; bRectangular resets the window to its full rectangle.
void CX11Host::SetNativeShape(HWND hWnd, const std::vector<CRect>& shape, bool bRectangular)
{
    CImpl& impl = *m_pImpl;
    CImpl::CNative* pNative = impl.Find(hWnd);
    if (!pNative)
        return;
    pNative->shape.clear();
    for (const CRect& rc : shape)
        pNative->shape.push_back(impl.DeviceRect(rc));
    // A non-rectangular shape with no rectangles keeps one empty rectangle, so an empty stored
    // shape still means "rectangular" to PutWithAlpha while this one shows no pixels.
    if (!bRectangular && pNative->shape.empty())
        pNative->shape.push_back(CRect());
    if (bRectangular)
        pNative->shape.clear();
    // The stored shape also drives which pixels PutWithAlpha makes opaque, so it is kept even
    // without the extension.
    if (!impl.bShape)
        return;
    if (bRectangular) {
        // A mask of None removes any bounding shape.
        XShapeCombineMask(impl.pDisplay, pNative->window, ShapeBounding, 0, 0, kXNone, ShapeSet);
    } else {
        std::vector<XRectangle> rects;
        for (const CRect& rc : pNative->shape) {
            // XRectangle holds 16-bit values, so each rectangle is clipped to the short range and
            // dropped if nothing remains.
            const CRect rcClamped = CRect::Intersection(rc, CRect(SHRT_MIN, SHRT_MIN, SHRT_MAX, SHRT_MAX));
            if (!rcClamped.IsRectEmpty())
                rects.push_back({static_cast<short>(rcClamped.left), static_cast<short>(rcClamped.top),
                                 static_cast<unsigned short>(rcClamped.Width()),
                                 static_cast<unsigned short>(rcClamped.Height())});
        }
        XShapeCombineRectangles(impl.pDisplay, pNative->window, ShapeBounding, 0, 0, rects.data(),
                                static_cast<int>(rects.size()), ShapeSet, Unsorted);
    }
    XFlush(impl.pDisplay);
}

// Sets the window's pointer cursor; each font cursor is created on first use, kept in the cache
// and freed by the destructor.
void CX11Host::SetNativeCursor(HWND hWnd, HCURSOR hCursor)
{
    CImpl& impl = *m_pImpl;
    CImpl::CNative* pNative = impl.Find(hWnd);
    if (!pNative)
        return;
    const int nId = CursorId(hCursor);
    auto it = impl.cursors.find(nId);
    if (it == impl.cursors.end())
        it = impl.cursors.emplace(nId, XCreateFontCursor(impl.pDisplay, FontCursorFor(nId))).first;
    XDefineCursor(impl.pDisplay, pNative->window, it->second);
    XFlush(impl.pDisplay);
}

// Raises a mapped window; hidden windows are left alone, and only managed windows are also
// activated.
void CX11Host::RaiseNativeWindow(HWND hWnd)
{
    CImpl& impl = *m_pImpl;
    CImpl::CNative* pNative = impl.Find(hWnd);
    if (!pNative || !pNative->bMapped)
        return;
    XRaiseWindow(impl.pDisplay, pNative->window);
    if (!pNative->bOverride)
        impl.Activate(*pNative, impl.hActivationFor == hWnd);
    XFlush(impl.pDisplay);
}

// Records the activation token for one window, or clears both the window and the token when the
// offer is withdrawn; RaiseNativeWindow uses them.
void CX11Host::OfferActivation(HWND hWnd, const std::string& strToken, bool bOffered)
{
    CImpl& impl = *m_pImpl;
    impl.hActivationFor = bOffered ? hWnd : nullptr;
    impl.strActivationToken = bOffered ? strToken : std::string();
}

// Brings a managed window forward; with a token from another start it also ends that launch's
// startup notification and marks the window urgent when it does not get focus.
void CX11Host::CImpl::Activate(CNative& native, bool bFromOtherStart)
{
    const std::string strToken = bFromOtherStart ? strActivationToken : std::string();
    if (!strToken.empty()) {
        SetStartupId(native.window, strToken);
        CompleteStartup(native.window, strToken);
    }
    // The activation request would also restore a minimised window, which must stay minimised.
    const bool bCanRequest = !native.bIconic && WindowManagerSupports(atoms[NET_ACTIVE_WINDOW]);
    if (bCanRequest) {
        // A timestamp of 0 counts as a buggy client; the launch's own time, else the server's now.
        Time time = bFromOtherStart ? StartupTokenTime(strToken) : lastTime;
        if (time == CurrentTime)
            time = ServerTime(native.window);
        SendToRoot(native.window, atoms[NET_ACTIVE_WINDOW], kSourcePager, static_cast<long>(time), 0, 0, 0);
    }
    // Only a second start falls back to the urgency hint: when no request could be sent, or when
    // focus did not reach the window within 500 ms.
    if (bFromOtherStart && !(bCanRequest && WaitForFocus(native.window, 500)))
        SetUrgent(native, true);
}

// Sets _NET_STARTUP_ID as UTF-8, after making the token valid UTF-8.
void CX11Host::CImpl::SetStartupId(Window window, const std::string& strToken)
{
    const std::string strText = velk::gdi::ValidUtf8(strToken);
    XChangeProperty(pDisplay, window, atoms[NET_STARTUP_ID], atoms[UTF8_STRING], 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(strText.data()), static_cast<int>(strText.size()));
}

// Sends the startup-notification "remove" message that ends a launch's feedback, as 8-bit client
// messages to the root.
void CX11Host::CImpl::CompleteStartup(Window window, const std::string& strToken)
{
    // The startup-notification message, quoted, in pieces of 20 bytes, the first one marked.
    std::string strMessage = "remove: ID=\"";
    // Quotes and backslashes in the token are escaped with a backslash.
    for (const char c : strToken) {
        if (c == '"' || c == '\\')
            strMessage += '\\';
        strMessage += c;
    }
    strMessage += '"';
    // The terminating NUL is part of the message, so a 10-character token makes 12 + 10 + 1 + 1 =
    // 24 bytes: a BEGIN piece of 20 and a continuation of 4, padded with zeros.
    strMessage += '\0';
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.display = pDisplay;
    event.xclient.window = window;
    event.xclient.format = 8;
    for (std::size_t nAt = 0; nAt < strMessage.size(); nAt += 20) {
        event.xclient.message_type = atoms[nAt == 0 ? NET_STARTUP_INFO_BEGIN : NET_STARTUP_INFO];
        std::memset(event.xclient.data.b, 0, sizeof event.xclient.data.b);
        std::memcpy(event.xclient.data.b, strMessage.data() + nAt, std::min<std::size_t>(20, strMessage.size() - nAt));
        XSendEvent(pDisplay, root, False, PropertyChangeMask, &event);
    }
}

// Gets a current server timestamp: a zero-length append changes nothing but makes the server send
// PropertyNotify with its time.
Time CX11Host::CImpl::ServerTime(Window window)
{
    XChangeProperty(pDisplay, window, atoms[VELK_TIMESTAMP], atoms[VELK_TIMESTAMP], 8, PropModeAppend, nullptr, 0);
    XEvent event;
    struct CWanted {
        Window window;
        Atom atom;
    } wanted{window, atoms[VELK_TIMESTAMP]};
    // XIfEvent blocks until that notify arrives and leaves all other events queued; the window
    // selects PropertyChangeMask through EventMask, so it does arrive.
    XIfEvent(
        pDisplay, &event,
        [](Display*, XEvent* pEvent, XPointer pArg) -> Bool {
            const auto* pWanted = reinterpret_cast<const CWanted*>(pArg);
            return pEvent->type == PropertyNotify && pEvent->xproperty.window == pWanted->window &&
                   pEvent->xproperty.atom == pWanted->atom;
        },
        reinterpret_cast<XPointer>(&wanted));
    return event.xproperty.time;
}

// Polls the input focus every 20 ms until it is on the window or the timeout passes, about 25
// round trips for 500 ms; it blocks the calling thread meanwhile.
bool CX11Host::CImpl::WaitForFocus(Window window, int nTimeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(nTimeoutMs);
    for (;;) {
        Window focus = 0;
        int nRevert = 0;
        XGetInputFocus(pDisplay, &focus, &nRevert);
        if (focus == window)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        usleep(20000);
    }
}

// Turns the urgency of a managed window on or off, doing nothing when the stored state already
// matches.
void CX11Host::CImpl::SetUrgent(CNative& native, bool bUrgent)
{
    if (native.bUrgent == bUrgent)
        return;
    native.bUrgent = bUrgent;
    // The current hints are read back so that setting or clearing the urgency bit keeps their
    // input and state fields.
    XWMHints* pHints = XGetWMHints(pDisplay, native.window);
    XWMHints hints = pHints ? *pHints : XWMHints{};
    if (pHints)
        XFree(pHints);
    hints.flags = bUrgent ? (hints.flags | XUrgencyHint) : (hints.flags & ~XUrgencyHint);
    XSetWMHints(pDisplay, native.window, &hints);
    constexpr long kStateRemove = 0, kStateAdd = 1;
    // The EWMH demands-attention state is changed as well, for window managers that read only
    // that.
    SendToRoot(native.window, atoms[NET_WM_STATE], bUrgent ? kStateAdd : kStateRemove,
               static_cast<long>(atoms[NET_WM_STATE_DEMANDS_ATTENTION]), 0, kSourcePager, 0);
}

// Starts a move of the window by the pointer: through the window manager when it supports
// _NET_WM_MOVERESIZE, else by following the pointer under a grab of our own.
void CX11Host::BeginInteractiveMove(HWND hWnd, POINT ptScreen)
{
    CImpl& impl = *m_pImpl;
    CImpl::CNative* pNative = impl.Find(hWnd);
    if (!pNative)
        return;
    if (!pNative->bOverride && impl.WindowManagerSupports(impl.atoms[CImpl::NET_WM_MOVERESIZE])) {
        // Asking on the press would reach the window manager after the release of a quick click,
        // and it would start a move nobody holds: the window would stick to the pointer.
        impl.hMovePending = hWnd;
        // The move is only noted here; PendingMoveMotion sends the request once the pointer has
        // travelled past the threshold from this press point.
        impl.ptPressRoot = impl.ptLastRoot;
        return;
    }
    // The pointer's offset inside the window, in logical units, is kept so the window keeps that
    // offset while it follows.
    impl.ptGrab = {ptScreen.x - pNative->rcScreen.left, ptScreen.y - pNative->rcScreen.top};
    Window rootReturn = 0, childReturn = 0;
    int xRoot = 0, yRoot = 0, xWindow = 0, yWindow = 0;
    unsigned int nMask = 0;
    if (!XQueryPointer(impl.pDisplay, impl.root, &rootReturn, &childReturn, &xRoot, &yRoot, &xWindow, &yWindow, &nMask))
        return;
    // The pointer may have gone on (or the button up) before the press was handled: the window
    // goes where the pointer is now, and follows it while the button is down.
    impl.FollowPointer(hWnd, *pNative, xRoot, yRoot);
    // The grab is taken only while the left button is still down; otherwise the single move above
    // is the whole drag.
    if (!(nMask & Button1Mask))
        return;
    impl.hMoving = hWnd;
    XGrabPointer(impl.pDisplay, pNative->window, False, ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                 GrabModeAsync, kXNone, kXNone, impl.lastTime);
    XFlush(impl.pDisplay);
}

// Handles motion while a window-manager move is pending; returns true when the motion is consumed
// by it.
bool CX11Host::CImpl::PendingMoveMotion(HWND hWnd, const XMotionEvent& event)
{
    if (!hMovePending)
        return false;
    // A motion without the left button, or on another window, ends the pending move and is handled
    // as ordinary motion.
    if (!(event.state & Button1Mask) || hMovePending != hWnd) {
        hMovePending = nullptr;
        return false;
    }
    // Both axes must stay under the threshold to keep waiting: from a press at (100, 100), motion
    // to (105, 103) waits, while (109, 100) sends the request.
    if (std::abs(event.x_root - ptPressRoot.x) < kDragThreshold &&
        std::abs(event.y_root - ptPressRoot.y) < kDragThreshold)
        return true;
    CNative* pNative = Find(hWnd);
    hMovePending = nullptr;
    if (!pNative)
        return true;
    // The window manager needs the pointer that our press grabbed. It moves the window by the
    // pointer's travel from the press, so the window catches up with the drag so far.
    XUngrabPointer(pDisplay, event.time);
    SendToRoot(pNative->window, atoms[NET_WM_MOVERESIZE], ptPressRoot.x, ptPressRoot.y, kMoveResizeMove, Button1,
               kSourceApplication);
    XFlush(pDisplay);
    // The asked-for window is remembered so that CancelAskedMove can stop the move if the button
    // comes up before the window manager takes over.
    hMoveAsked = hWnd;
    return true;
}

// A left-button release reaching us after the request means the window manager had not yet started
// the move, so a cancel keeps it from starting one with no button held; any other event simply
// forgets the request.
void CX11Host::CImpl::CancelAskedMove(const XButtonEvent& event)
{
    CNative* pNative = Find(hMoveAsked);
    hMoveAsked = nullptr;
    if (!pNative || event.type != ButtonRelease || event.button != Button1)
        return;
    SendToRoot(pNative->window, atoms[NET_WM_MOVERESIZE], event.x_root, event.y_root, kMoveResizeCancel, Button1,
               kSourceApplication);
    XFlush(pDisplay);
}

// Moves the window so the pointer keeps its grab offset, converting root coordinates to logical
// ones and back to device pixels; nothing is sent or reported when the position is unchanged.
void CX11Host::CImpl::FollowPointer(HWND hWnd, CNative& native, int xRoot, int yRoot)
{
    const POINT pt{ToLogical(xRoot, nScale) - ptGrab.x, ToLogical(yRoot, nScale) - ptGrab.y};
    if (native.rcScreen.TopLeft() == CPoint(pt))
        return;
    native.rcScreen.MoveToXY(pt.x, pt.y);
    XMoveWindow(pDisplay, native.window, pt.x * nScale, pt.y * nScale);
    XFlush(pDisplay);
    // The layer learns of the new logical position after the X window has been moved.
    CHostEvents::Moved(hWnd, pt);
}

// Copies the damaged parts of a frame into the window; damage is in logical units and is clipped
// to both the frame and the window's device size.
void CX11Host::PresentNativeWindow(HWND hWnd, const CPixelView& frame, const std::vector<CRect>& damage)
{
    CImpl& impl = *m_pImpl;
    CImpl::CNative* pNative = impl.Find(hWnd);
    if (!pNative || !frame.pPixels || frame.nWidth <= 0 || frame.nHeight <= 0)
        return;
    const CRect rcDevice = impl.DeviceRect(pNative->rcScreen);
    const CRect rcFrame(0, 0, std::min(frame.nWidth, rcDevice.Width()), std::min(frame.nHeight, rcDevice.Height()));
    std::vector<CRect> rects;
    for (const CRect& rc : damage)
        if (const CRect rcCopy = CRect::Intersection(impl.DeviceRect(rc), rcFrame); !rcCopy.IsRectEmpty())
            rects.push_back(rcCopy);
    // The path follows the window's visual: ARGB windows, then default visuals with the frame's
    // own layout, then any other visual.
    if (pNative->bArgb)
        impl.PutWithAlpha(*pNative, frame, rects);
    else if (impl.bDirectPixels)
        impl.PutDirect(pNative->window, frame, rects);
    else
        impl.PutConverted(pNative->window, frame, rects);
    XFlush(impl.pDisplay);
}

// Wraps the frame's memory in an XImage without copying and sends each damaged rectangle at the
// same position in the window.
void CX11Host::CImpl::PutDirect(Window window, const CPixelView& frame, const std::vector<CRect>& rects)
{
    XImage* pImage =
        XCreateImage(pDisplay, pVisual, static_cast<unsigned>(nDepth), ZPixmap, 0,
                     reinterpret_cast<char*>(const_cast<std::uint32_t*>(frame.pPixels)),
                     static_cast<unsigned>(frame.nWidth), static_cast<unsigned>(frame.nHeight), 32, frame.nStride);
    if (!pImage)
        return;
    // The frame's words are in this machine's byte order; Xlib swaps them if the server's differs.
    const std::uint32_t nProbe = 1;
    // The probe's first byte is 1 on a little-endian machine.
    pImage->byte_order = *reinterpret_cast<const unsigned char*>(&nProbe) ? LSBFirst : MSBFirst;
    for (const CRect& rc : rects)
        XPutImage(pDisplay, window, gc, pImage, rc.left, rc.top, rc.left, rc.top, static_cast<unsigned>(rc.Width()),
                  static_cast<unsigned>(rc.Height()));
    // The pixels are the frame's, not the image's.
    pImage->data = nullptr;
    XDestroyImage(pImage);
}

// Looks for the first depth-32 TrueColor visual with the 0xRRGGBB layout and, when found, makes
// the colormap and GC that windows with it need.
void CX11Host::CImpl::FindArgbVisual()
{
    XVisualInfo wanted{};
    wanted.screen = nScreen;
    wanted.depth = 32;
    wanted.c_class = TrueColor;
    int nCount = 0;
    XVisualInfo* pInfos =
        XGetVisualInfo(pDisplay, VisualScreenMask | VisualDepthMask | VisualClassMask, &wanted, &nCount);
    for (int i = 0; i < nCount && !pArgbVisual; ++i)
        if (pInfos[i].red_mask == 0xFF0000 && pInfos[i].green_mask == 0xFF00 && pInfos[i].blue_mask == 0xFF)
            pArgbVisual = pInfos[i].visual;
    if (pInfos)
        XFree(pInfos);
    if (!pArgbVisual)
        return;
    argbColormap = XCreateColormap(pDisplay, root, pArgbVisual, AllocNone);
    // A GC is made for one depth; a pixmap of that depth lends it its depth.
    const Pixmap pixmap = XCreatePixmap(pDisplay, root, 1, 1, 32);
    argbGc = XCreateGC(pDisplay, pixmap, 0, nullptr);
    XFreePixmap(pDisplay, pixmap);
}

// Sends each damaged rectangle through a buffer that starts fully transparent and receives opaque
// frame pixels only inside the window's shape, so pixels outside the shape stay transparent even
// without the shape extension.
void CX11Host::CImpl::PutWithAlpha(const CNative& native, const CPixelView& frame, const std::vector<CRect>& rects)
{
    const std::uint32_t nProbe = 1;
    const int nByteOrder = *reinterpret_cast<const unsigned char*>(&nProbe) ? LSBFirst : MSBFirst;
    std::vector<std::uint32_t> pixels;
    for (const CRect& rc : rects) {
        const int nWidth = rc.Width();
        pixels.assign(static_cast<std::size_t>(nWidth) * static_cast<std::size_t>(rc.Height()), 0u);
        for (int y = 0; y < rc.Height(); ++y) {
            const auto* pRow =
                reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const unsigned char*>(frame.pPixels) +
                                                       static_cast<std::ptrdiff_t>(rc.top + y) * frame.nStride);
            std::uint32_t* pOut = pixels.data() + static_cast<std::ptrdiff_t>(y) * nWidth;
            auto copySpan = [&](int xFrom, int xTo) {
                for (int x = std::max(xFrom, rc.left); x < std::min(xTo, rc.right); ++x)
                    pOut[x - rc.left] = pRow[x] | 0xFF000000u;
            };
            // An empty shape means the whole rectangle; overlapping shape rectangles copy the same
            // pixels twice, which changes nothing.
            if (native.shape.empty())
                copySpan(rc.left, rc.right);
            for (const CRect& rcShape : native.shape)
                if (rc.top + y >= rcShape.top && rc.top + y < rcShape.bottom)
                    copySpan(rcShape.left, rcShape.right);
        }
        XImage* pImage =
            XCreateImage(pDisplay, pArgbVisual, 32, ZPixmap, 0, reinterpret_cast<char*>(pixels.data()),
                         static_cast<unsigned>(nWidth), static_cast<unsigned>(rc.Height()), 32, nWidth * 4);
        if (!pImage)
            continue;
        pImage->byte_order = nByteOrder;
        XPutImage(pDisplay, native.window, argbGc, pImage, 0, 0, rc.left, rc.top, static_cast<unsigned>(nWidth),
                  static_cast<unsigned>(rc.Height()));
        // The buffer belongs to the vector, so it is detached before XDestroyImage, which would
        // otherwise free it.
        pImage->data = nullptr;
        XDestroyImage(pImage);
    }
}

// Converts each pixel of the damaged rectangles into an image the size of the rectangle, then
// sends it to its place in the window.
void CX11Host::CImpl::PutConverted(Window window, const CPixelView& frame, const std::vector<CRect>& rects)
{
    // Another visual: each pixel is put together from the visual's masks.
    const unsigned long nMasks[3] = {pVisual->red_mask, pVisual->green_mask, pVisual->blue_mask};
    const int nShifts[3] = {ShiftOf(nMasks[0]), ShiftOf(nMasks[1]), ShiftOf(nMasks[2])};
    auto convert = [&](std::uint32_t nPixel) {
        unsigned long nValue = 0;
        for (int c = 0; c < 3; ++c) {
            const unsigned long nChannel = (nPixel >> (16 - 8 * c)) & 0xFF;
            // Each 8-bit channel is scaled to its mask's width: with a red mask of 0xF800 the
            // shift is 11 and the maximum 31, so 255 becomes 31 and 128 becomes 15, placed at bit
            // 11.
            nValue |= ((nChannel * (nMasks[c] >> nShifts[c]) / 255) << nShifts[c]) & nMasks[c];
        }
        return nValue;
    };
    for (const CRect& rc : rects) {
        XImage* pImage = XCreateImage(pDisplay, pVisual, static_cast<unsigned>(nDepth), ZPixmap, 0, nullptr,
                                      static_cast<unsigned>(rc.Width()), static_cast<unsigned>(rc.Height()), 32, 0);
        if (!pImage)
            continue;
        // The zeroed buffer is left in the image, so XDestroyImage frees it; when allocation fails
        // the rectangle is skipped.
        pImage->data = static_cast<char*>(
            std::calloc(static_cast<std::size_t>(pImage->bytes_per_line), static_cast<std::size_t>(rc.Height())));
        if (pImage->data) {
            for (int y = 0; y < rc.Height(); ++y) {
                const auto* pRow =
                    reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const unsigned char*>(frame.pPixels) +
                                                           static_cast<std::ptrdiff_t>(rc.top + y) * frame.nStride);
                for (int x = 0; x < rc.Width(); ++x)
                    XPutPixel(pImage, x, y, convert(pRow[rc.left + x]));
            }
            XPutImage(pDisplay, window, gc, pImage, 0, 0, rc.left, rc.top, static_cast<unsigned>(rc.Width()),
                      static_cast<unsigned>(rc.Height()));
        }
        XDestroyImage(pImage);
    }
}

// Returns the usable part of the screen in logical units: the first four _NET_WORKAREA values as
// x, y, width and height, clipped to the screen, or the whole screen when the property is missing
// or lies off it.
CRect CX11Host::GetWorkArea() const
{
    const CImpl& impl = *m_pImpl;
    const CRect rcScreen(0, 0, DisplayWidth(impl.pDisplay, impl.nScreen), DisplayHeight(impl.pDisplay, impl.nScreen));
    CRect rcWork = rcScreen;
    auto values = ReadXProperty32(impl.pDisplay, impl.root, impl.atoms[CImpl::NET_WORKAREA], XA_CARDINAL, 4);
    if (values && values->size() == 4) {
        // Going through long keeps negative offsets negative.
        const auto value = [&](int n) { return static_cast<int>(static_cast<long>((*values)[n])); };
        const CRect rc(value(0), value(1), value(0) + value(2), value(1) + value(3));
        if (!CRect::Intersection(rc, rcScreen).IsRectEmpty())
            rcWork = CRect::Intersection(rc, rcScreen);
    }
    return impl.LogicalRect(rcWork);
}

// The host clock is the steady clock, unaffected by changes to the wall clock.
HostTime CX11Host::Now() const
{
    return std::chrono::duration_cast<HostTime>(std::chrono::steady_clock::now().time_since_epoch());
}

// Adds 1 to the eventfd counter, making the descriptor readable so a waiting event loop returns.
void CX11Host::Wake()
{
    const std::uint64_t nOne = 1;
    // A full counter already wakes the loop; nothing is lost when this write fails.
    [[maybe_unused]] ssize_t nWritten = write(m_pImpl->nWakeFd, &nOne, sizeof nOne);
}

// Runs one turn of the event loop: when events were handled, or the deadline has passed, it only
// polls without blocking; otherwise it waits until the deadline, or without limit when there is
// none.
void CX11Host::ProcessEvents(HostTime deadline)
{
    CImpl& impl = *m_pImpl;
    if (impl.DrainEvents()) {
        impl.Wait(0);
        return;
    }
    if (deadline != kNoDeadline && deadline <= Now()) {
        impl.Wait(0);
        return;
    }
    const long long nTimeout = deadline == kNoDeadline ? -1 : (deadline - Now()).count();
    // The time left is clamped into int, with -1 meaning no limit.
    impl.Wait(static_cast<int>(std::clamp<long long>(nTimeout, -1, INT_MAX)));
}
