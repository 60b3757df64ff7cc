// The X11 host's loop: waiting in poll() on the X connection, the wake descriptor and the window
// directory, and X events turned into what the window system hears (CHostEvents).
#include "platform/host/host_x11_impl.h"

#include <X11/keysym.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace {

// Maps a keysym to the window system's virtual-key code, or 0 when it has none. Upper and lower
// case letters give the same code: XK_c gives 'A' + 2 = 'C'. XK_F5 gives VK_F1 + 4. Keypad and
// main-block keys of the same kind share one code.
UINT VirtualKey(KeySym keysym)
{
    if (keysym >= XK_a && keysym <= XK_z)
        return static_cast<UINT>('A' + (keysym - XK_a));
    if (keysym >= XK_A && keysym <= XK_Z)
        return static_cast<UINT>('A' + (keysym - XK_A));
    if (keysym >= XK_0 && keysym <= XK_9)
        return static_cast<UINT>('0' + (keysym - XK_0));
    if (keysym >= XK_F1 && keysym <= XK_F12)
        return static_cast<UINT>(VK_F1 + (keysym - XK_F1));
    switch (keysym) {
    case XK_Return:
    case XK_KP_Enter: return VK_RETURN;
    case XK_Escape: return VK_ESCAPE;
    case XK_Tab:
    case XK_ISO_Left_Tab: return VK_TAB;
    case XK_BackSpace: return VK_BACK;
    case XK_Delete:
    case XK_KP_Delete: return VK_DELETE;
    case XK_space: return VK_SPACE;
    case XK_Up:
    case XK_KP_Up: return VK_UP;
    case XK_Down:
    case XK_KP_Down: return VK_DOWN;
    case XK_Left:
    case XK_KP_Left: return VK_LEFT;
    case XK_Right:
    case XK_KP_Right: return VK_RIGHT;
    case XK_Home:
    case XK_KP_Home: return VK_HOME;
    case XK_End:
    case XK_KP_End: return VK_END;
    case XK_Prior:
    case XK_KP_Prior: return VK_PRIOR;
    case XK_Next:
    case XK_KP_Next: return VK_NEXT;
    case XK_Shift_L:
    case XK_Shift_R: return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R: return VK_CONTROL;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R: return VK_MENU;
    default: return 0;
    }
}

// What XLookupString gives is Latin-1.
std::string Utf8FromLatin1(const char* pText, int nLength)
{
    std::string strText;
    // Each byte of 0x80 and above becomes two UTF-8 bytes. For example, 0xE9 becomes 0xC0 | (0xE9
    // >> 6) = 0xC3, then 0x80 | (0xE9 & 0x3F) = 0xA9.
    for (int i = 0; i < nLength; ++i) {
        const auto c = static_cast<unsigned char>(pText[i]);
        if (c < 0x80) {
            strText.push_back(static_cast<char>(c));
        } else {
            strText.push_back(static_cast<char>(0xC0 | (c >> 6)));
            strText.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return strText;
}

WPARAM Modifiers(unsigned int nState)
{
    // Only Shift and Control are passed on; Alt and the other modifiers are dropped.
    return ((nState & ShiftMask) ? MK_SHIFT : 0) | ((nState & ControlMask) ? MK_CONTROL : 0);
}

HostMouseButton ButtonOf(unsigned int nButton)
{
    // Buttons 4 and 5 (the wheel) and any higher buttons give None here; OnButton handles the
    // wheel before calling this.
    switch (nButton) {
    case Button1: return HostMouseButton::Left;
    case Button2: return HostMouseButton::Middle;
    case Button3: return HostMouseButton::Right;
    default: return HostMouseButton::None;
    }
}

WPARAM ButtonFlag(HostMouseButton button)
{
    switch (button) {
    case HostMouseButton::Left: return MK_LBUTTON;
    case HostMouseButton::Right: return MK_RBUTTON;
    case HostMouseButton::Middle: return MK_MBUTTON;
    default: return 0;
    }
}

// Device pixels of a HiDPI screen become the window system's logical ones.
void Mouse(int nScale, HWND hWnd, HostMouseKind kind, HostMouseButton button, int x, int y, unsigned int nState,
           int nWheel = 0)
{
    CHostMouseEvent event;
    event.kind = kind;
    event.button = button;
    // ToLogical rounds towards minus infinity. At scale 2, x = 5 gives 2 and x = -3 gives -((3 +
    // 1) / 2) = -2.
    event.pt = {ToLogical(x, nScale), ToLogical(y, nScale)};
    event.nWheelDelta = nWheel;
    event.nModifiers = Modifiers(nState);
    CHostEvents::Mouse(hWnd, event);
}

} // namespace

bool CX11Host::CImpl::DrainEvents()
{
    bool bHandled = false;
    // Keeps reading until Xlib's queue is empty. The result says whether at least one event was
    // handled.
    while (XPending(pDisplay) > 0) {
        XEvent event;
        XNextEvent(pDisplay, &event);
        Handle(event);
        bHandled = true;
    }
    return bHandled;
}

void CX11Host::CImpl::Wait(int nTimeoutMs)
{
    // Flushes first, so requests still in the buffer reach the server before this thread blocks.
    XFlush(pDisplay);
    const std::vector<int> descriptors = CHostEvents::PollDescriptors();
    // The indices are fixed: 0 is the X connection, 1 is the wake descriptor, and 2 onward are the
    // window directory's descriptors. The code after poll relies on this order.
    std::vector<pollfd> polled{{ConnectionNumber(pDisplay), POLLIN, 0}, {nWakeFd, POLLIN, 0}};
    for (int nFd : descriptors)
        polled.push_back({nFd, POLLIN, 0});
    // A zero timeout never blocks, so only waits that can block count towards WaitCount.
    if (nTimeoutMs != 0)
        ++nWaits;
    int nReady;
    // A signal restarts poll with the full timeout again.
    while ((nReady = poll(polled.data(), polled.size(), nTimeoutMs)) < 0 && errno == EINTR) {
    }
    if (nReady <= 0)
        return;
    std::uint64_t nCount;
    // Reads up to one 8-byte count from the wake descriptor, so the same wake is not seen again.
    // The count itself is not used.
    if (polled[1].revents) [[maybe_unused]]
        ssize_t nRead = read(nWakeFd, &nCount, sizeof nCount);
    if (polled[0].revents)
        DrainEvents();
    for (std::size_t i = 2; i < polled.size(); ++i)
        if (polled[i].revents)
            CHostEvents::DescriptorReady(polled[i].fd);
}

void CX11Host::CImpl::Handle(XEvent& event)
{
    // Events for X windows that are not in the window table are dropped here.
    const HWND hWnd = FindWindow(event.xany.window);
    CNative* pNative = Find(hWnd);
    if (!pNative)
        return;
    switch (event.type) {
    case kXExpose:
        // LogicalRect rounds outwards. At scale 2, device x 3 to 7 becomes logical 1 to 4, so
        // every touched pixel is redrawn.
        CHostEvents::Expose(hWnd,
                            LogicalRect(CRect(event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width,
                                              event.xexpose.y + event.xexpose.height)));
        return;
    case ConfigureNotify: {
        int x = event.xconfigure.x;
        int y = event.xconfigure.y;
        // A window manager's frame around the window makes the event's position its own.
        Window child = 0;
        // Synthetic events from the window manager already carry root coordinates. Real ones are
        // relative to the parent frame, so the window's origin is translated to the root.
        if (!event.xconfigure.send_event)
            XTranslateCoordinates(pDisplay, pNative->window, root, 0, 0, &x, &y, &child);
        x = ToLogical(x, nScale);
        y = ToLogical(y, nScale);
        // Only the position changes; the stored size is kept.
        pNative->rcScreen.MoveToXY(x, y);
        CHostEvents::Moved(hWnd, {x, y});
        return;
    }
    case MapNotify:
        pNative->bMapped = true;
        // The startup token is cleared after use, so the launcher hears of completion only on the
        // first map.
        if (!pNative->strStartup.empty()) {
            CompleteStartup(pNative->window, pNative->strStartup);
            pNative->strStartup.clear();
        }
        return;
    case UnmapNotify: pNative->bMapped = false; return;
    case PropertyNotify:
        if (event.xproperty.atom == atoms[WM_STATE])
            OnStateChanged(hWnd, *pNative);
        return;
    case ButtonPress:
    case ButtonRelease: OnButton(hWnd, event.xbutton); return;
    case MotionNotify: {
        // Only the latest of a run of moves matters.
        while (XCheckTypedWindowEvent(pDisplay, pNative->window, MotionNotify, &event)) {
        }
        OnMotion(hWnd, *pNative, event.xmotion);
        return;
    }
    case EnterNotify:
        // Buttons released while the pointer was away are reported as released before the pointer
        // moves in.
        ReleaseStaleButtons(hWnd, event.xcrossing.state, event.xcrossing.x, event.xcrossing.y);
        Mouse(nScale, hWnd, HostMouseKind::Move, HostMouseButton::None, event.xcrossing.x, event.xcrossing.y,
              event.xcrossing.state);
        return;
    case LeaveNotify:
        // Crossings caused by grabs and ungrabs are ignored. So is any leave while a window
        // follows the pointer.
        if (event.xcrossing.mode == NotifyNormal && !hMoving)
            Mouse(nScale, hWnd, HostMouseKind::Leave, HostMouseButton::None, event.xcrossing.x, event.xcrossing.y,
                  event.xcrossing.state);
        return;
    case KeyPress:
    case KeyRelease: OnKey(hWnd, event.xkey); return;
    case FocusIn:
        // Focus that arrives by any means other than a grab ends the urgency mark.
        if (event.xfocus.mode != NotifyGrab)
            SetUrgent(*pNative, false);
        return;
    case ClientMessage:
        if (event.xclient.message_type != atoms[WM_PROTOCOLS])
            return;
        if (static_cast<Atom>(event.xclient.data.l[0]) == atoms[WM_DELETE_WINDOW])
            CHostEvents::Close(hWnd);
        else if (static_cast<Atom>(event.xclient.data.l[0]) == atoms[WM_TAKE_FOCUS] && pNative->bMapped)
            XSetInputFocus(pDisplay, pNative->window, RevertToParent, static_cast<Time>(event.xclient.data.l[1]));
        return;
    default: return;
    }
}

void CX11Host::CImpl::OnStateChanged(HWND hWnd, CNative& native)
{
    // WM_STATE holds the state and the icon window. Only the first value is read.
    auto state = ReadXProperty32(pDisplay, native.window, atoms[WM_STATE], atoms[WM_STATE], 2);
    if (!state || state->empty())
        return;
    const bool bIconic = static_cast<long>(state->front()) == IconicState;
    // Only a real change between iconic and not iconic is reported.
    if (bIconic != native.bIconic) {
        native.bIconic = bIconic;
        CHostEvents::Iconic(hWnd, bIconic);
    }
}

void CX11Host::CImpl::OnButton(HWND hWnd, const XButtonEvent& event)
{
    const CNative* pNative = Find(hWnd);
    // The time and root position are kept for later requests that need a real timestamp or pointer
    // position.
    lastTime = event.time;
    ptLastRoot = {event.x_root, event.y_root};
    const bool bPress = event.type == ButtonPress;
    // An outstanding move request is taken back before anything else sees the button.
    if (hMoveAsked)
        CancelAskedMove(event);
    if (!bPress && event.button == Button1)
        hMovePending = nullptr;
    // Any button release ends a pointer-following move. The window is placed at the final pointer
    // position before the grab is released.
    if (hMoving && !bPress) {
        // The end of a move that followed the pointer; the release itself reaches the window.
        if (CNative* pMoving = Find(hMoving))
            FollowPointer(hMoving, *pMoving, event.x_root, event.y_root);
        hMoving = nullptr;
        XUngrabPointer(pDisplay, event.time);
    }
    if (event.button == Button4 || event.button == Button5) {
        // Only the press of a wheel button counts. Button 4 gives +WHEEL_DELTA and button 5 gives
        // -WHEEL_DELTA. The matching releases are ignored.
        if (bPress)
            Mouse(nScale, hWnd, HostMouseKind::Wheel, HostMouseButton::None, event.x, event.y, event.state,
                  event.button == Button4 ? WHEEL_DELTA : -WHEEL_DELTA);
        return;
    }
    const HostMouseButton button = ButtonOf(event.button);
    if (button == HostMouseButton::None)
        return;
    // nButtonsDown records what the window system was told, so ReleaseStaleButtons can later send
    // the missing releases.
    if (bPress)
        nButtonsDown |= ButtonFlag(button);
    else
        nButtonsDown &= ~ButtonFlag(button);
    // A click gives the window the keyboard, also where the window manager leaves that to the
    // window (XWayland's, a locally active client's).
    if (bPress && pNative && !pNative->bOverride)
        XSetInputFocus(pDisplay, pNative->window, RevertToParent, event.time);
    Mouse(nScale, hWnd, bPress ? HostMouseKind::ButtonDown : HostMouseKind::ButtonUp, button, event.x, event.y,
          event.state);
}

void CX11Host::CImpl::OnMotion(HWND hWnd, CNative& native, const XMotionEvent& event)
{
    lastTime = event.time;
    ptLastRoot = {event.x_root, event.y_root};
    // During a pointer-following move, motion only moves the window and is not sent on as a Move.
    if (hMoving == hWnd) {
        FollowPointer(hWnd, native, event.x_root, event.y_root);
        return;
    }
    // A motion used by the pending title-band press goes no further.
    if (PendingMoveMotion(hWnd, event))
        return;
    // Once button 1 is no longer held, the move that was asked for is treated as finished.
    if (hMoveAsked && !(event.state & Button1Mask))
        hMoveAsked = nullptr;
    ReleaseStaleButtons(hWnd, event.state, event.x, event.y);
    Mouse(nScale, hWnd, HostMouseKind::Move, HostMouseButton::None, event.x, event.y, event.state);
}

void CX11Host::CImpl::ReleaseStaleButtons(HWND hWnd, unsigned int nState, int x, int y)
{
    // A press whose release went elsewhere (the window manager took it for a move) ends here.
    const struct {
        WPARAM nFlag;
        unsigned int nMask;
        HostMouseButton button;
    } buttons[] = {{MK_LBUTTON, Button1Mask, HostMouseButton::Left},
                   {MK_MBUTTON, Button2Mask, HostMouseButton::Middle},
                   {MK_RBUTTON, Button3Mask, HostMouseButton::Right}};
    for (const auto& button : buttons) {
        // The event's state holds the buttons as they were just before it. Suppose MK_LBUTTON is
        // recorded as down but Button1Mask is missing from the state. Then a Left ButtonUp is sent
        // at x and y.
        if ((nButtonsDown & button.nFlag) && !(nState & button.nMask)) {
            nButtonsDown &= ~button.nFlag;
            Mouse(nScale, hWnd, HostMouseKind::ButtonUp, button.button, x, y, nState);
        }
    }
}

void CX11Host::CImpl::OnKey(HWND hWnd, XKeyEvent& event)
{
    char text[32];
    KeySym keysym = 0;
    // XLookupString gives the shifted keysym and its Latin-1 text. The virtual key below uses
    // keysym index 0, so Shift+a and a both give 'A'.
    const int nLength = XLookupString(&event, text, sizeof text, &keysym, nullptr);
    CHostKeyEvent key;
    key.bDown = event.type == KeyPress;
    key.nVirtualKey = VirtualKey(XLookupKeysym(&event, 0));
    // Only presses carry text; releases send the virtual key alone.
    if (key.bDown && nLength > 0)
        key.strText = Utf8FromLatin1(text, nLength);
    // Keys with neither a virtual key nor text are dropped.
    if (key.nVirtualKey || !key.strText.empty())
        CHostEvents::Key(hWnd, key);
}
