// Inside the X11 host: the connection, the native windows and what the event loop keeps. Only
// host_x11*.cpp include this header (Xlib's macros stay there).
#pragma once

#include "platform/host/host_x11.h"
#include "platform/services/x_property.h"

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/shape.h>

// Xlib's macros that the layer's names collide with: their values under names of our own.
constexpr long kXNone = None;
constexpr int kXExpose = Expose;
#undef None
#undef Expose
#undef CursorShape

// A device coordinate of a HiDPI screen in logical pixels (rounded towards minus infinity).
inline int ToLogical(int nDevice, int nScale)
{
    return nDevice >= 0 ? nDevice / nScale : -((-nDevice + nScale - 1) / nScale);
}

struct CX11Host::CImpl {
    enum AtomIndex {
        WM_PROTOCOLS,
        WM_DELETE_WINDOW,
        WM_TAKE_FOCUS,
        WM_STATE,
        UTF8_STRING,
        NET_WM_NAME,
        NET_WM_ICON_NAME,
        NET_WM_ICON,
        NET_WM_PID,
        NET_WM_WINDOW_TYPE,
        NET_WM_WINDOW_TYPE_NORMAL,
        NET_WM_WINDOW_TYPE_DIALOG,
        NET_WM_WINDOW_TYPE_UTILITY,
        NET_WM_WINDOW_TYPE_TOOLTIP,
        NET_WM_STATE,
        NET_WM_STATE_SKIP_TASKBAR,
        NET_WM_MOVERESIZE,
        NET_ACTIVE_WINDOW,
        NET_SUPPORTED,
        NET_SUPPORTING_WM_CHECK,
        NET_WORKAREA,
        MOTIF_WM_HINTS,
        NET_STARTUP_ID,
        NET_WM_STATE_DEMANDS_ATTENTION,
        VELK_TIMESTAMP,
        NET_STARTUP_INFO_BEGIN,
        NET_STARTUP_INFO,
        ATOM_COUNT,
    };

    struct CNative {
        Window window = 0;
        bool bArgb = false;
        CRect rcScreen;
        DWORD dwStyle = 0;
        DWORD dwExStyle = 0;
        bool bOverride = false;
        bool bMapped = false;
        bool bIconic = false;
        // Marked as wanting the user's attention (a raise the window manager did not grant).
        bool bUrgent = false;
        // The launcher's start that ends when the window first shows.
        std::string strStartup;
        CIconPixels iconBig;
        CIconPixels iconSmall;
        // The bounding shape in window pixels; empty when the window is rectangular.
        std::vector<CRect> shape;
    };

    Display* pDisplay = nullptr;
    int nScreen = 0;
    Window root = 0;
    Visual* pVisual = nullptr;
    int nDepth = 0;
    GC gc = nullptr;
    // Top-level windows get a visual with alpha where the screen has one: compositors show the
    // cut-away parts of a shaped window as transparent only through its alpha channel.
    Visual* pArgbVisual = nullptr;
    Colormap argbColormap = 0;
    GC argbGc = nullptr;
    // Frames are 0x00RRGGBB words; a visual with those masks takes them as they are.
    bool bDirectPixels = false;
    bool bShape = false;
    int nWakeFd = -1;
    // Device pixels per logical pixel: windows are made and drawn that much larger.
    int nScale = 1;
    Atom atoms[ATOM_COUNT] = {};

    std::map<HWND, CNative> windows;
    std::unordered_map<Window, HWND> byWindow;
    std::map<int, Cursor> cursors;
    unsigned long nWaits = 0;

    // The move that follows the pointer (when the window manager does not move windows itself).
    HWND hMoving = nullptr;
    POINT ptGrab;
    // A press on the title band the window manager will move from once the pointer has gone past
    // the drag threshold with the button still down; a release before that is a plain click.
    HWND hMovePending = nullptr;
    POINT ptPressRoot;
    // The window manager was asked to move this window: a release that still reaches us means
    // the request came too late, and is taken back.
    HWND hMoveAsked = nullptr;
    // The last pointer event: its time and where it was on the screen.
    Time lastTime = CurrentTime;
    POINT ptLastRoot;
    // The buttons the window system was told are down (MK_ flags).
    WPARAM nButtonsDown = 0;
    // Another start's request being served, with its launcher's token (OfferActivation).
    HWND hActivationFor = nullptr;
    std::string strActivationToken;
    // This process's own launcher token goes to its first top-level window only.
    bool bOwnTokenUsed = false;

    CNative* Find(HWND hWnd);
    CRect DeviceRect(const CRect& rc) const
    {
        return {rc.left * nScale, rc.top * nScale, rc.right * nScale, rc.bottom * nScale};
    }
    // The logical pixels that a device rectangle touches.
    CRect LogicalRect(const CRect& rc) const
    {
        return {ToLogical(rc.left, nScale), ToLogical(rc.top, nScale), -ToLogical(-rc.right, nScale),
                -ToLogical(-rc.bottom, nScale)};
    }
    // The window being moved goes where the pointer is, keeping the point it was taken at.
    void FollowPointer(HWND hWnd, CNative& native, int xRoot, int yRoot);
    // The window manager's hints of a new native window: protocols, decorations, class, type, owner.
    void SetHints(const CNative& native, const CNativeWindowSpec& wanted);
    // Frame pixels to the window: as they are, or converted for a visual of other masks.
    void PutDirect(Window window, const CPixelView& frame, const std::vector<CRect>& rects);
    void PutConverted(Window window, const CPixelView& frame, const std::vector<CRect>& rects);
    // Frame pixels to a window with alpha: opaque inside its shape, fully transparent outside.
    void PutWithAlpha(const CNative& native, const CPixelView& frame, const std::vector<CRect>& rects);
    // Finds a 32-bit TrueColor visual whose colour masks leave the top byte to alpha.
    void FindArgbVisual();
    HWND FindWindow(Window window) const;
    bool WindowManagerSupports(Atom atom) const;
    void SendToRoot(Window window, Atom type, long l0, long l1, long l2, long l3, long l4) const;
    // The pending title-band press: hands the move to the window manager once the drag is real.
    bool PendingMoveMotion(HWND hWnd, const XMotionEvent& event);
    // A button event while the window manager was asked to move: takes the request back.
    void CancelAskedMove(const XButtonEvent& event);
    // The server's time now: the time of a property change made for the purpose, as toolkits do.
    Time ServerTime(Window window);
    // Asks the window manager to make the window the active one, with a real timestamp; when the
    // request came from another start and focus does not follow, the window is marked urgent.
    void Activate(CNative& native, bool bFromOtherStart);
    bool WaitForFocus(Window window, int nTimeoutMs);
    void SetUrgent(CNative& native, bool bUrgent);
    void SetStartupId(Window window, const std::string& strToken);
    // Tells the launcher that the start with this token is complete (its busy cursor ends).
    void CompleteStartup(Window window, const std::string& strToken);

    // host_x11_events.cpp.
    bool DrainEvents();
    // Serves what is ready, waiting at most nTimeoutMs (-1: without end) for something first.
    void Wait(int nTimeoutMs);
    void Handle(XEvent& event);
    void OnStateChanged(HWND hWnd, CNative& native);
    void OnButton(HWND hWnd, const XButtonEvent& event);
    void OnMotion(HWND hWnd, CNative& native, const XMotionEvent& event);
    void ReleaseStaleButtons(HWND hWnd, unsigned int nState, int x, int y);
    void OnKey(HWND hWnd, XKeyEvent& event);
};
