// The X server, the host on it, programs run beside the loop and screenshots.
#include "x11_fixture.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/system/process.h"
#include "platform/window/message_loop.h"

// After the layer's headers and GoogleTest: Xlib defines None, Bool and Status as macros.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

extern char** environ;

namespace {

// The header holds the connection as void*, so it does not have to include Xlib; this casts it
// back.
Display* DisplayOf(void* p) { return static_cast<Display*>(p); }

} // namespace

void X11Test::SetUp()
{
    // Skipping from SetUp means the test body never runs when no server can be started.
    if (!xvfb.Start())
        GTEST_SKIP() << "no X server can be started here";
    // The pointer starts in the middle of the screen, where the windows appear.
    RunPumping({"xdotool", "mousemove", "0", "0"});
    pHost = CX11Host::Open(xvfb.DisplayName().c_str());
    ASSERT_NE(pHost, nullptr);
    // A second connection, independent of the host's, that every inspection helper below reads
    // through.
    m_pDisplay = XOpenDisplay(xvfb.DisplayName().c_str());
    ASSERT_NE(m_pDisplay, nullptr);
}

void X11Test::TearDown()
{
    // The host goes first, before the window manager is stopped and the test's own connection is
    // closed.
    pHost.reset();
    if (m_nWindowManager > 0) {
        kill(m_nWindowManager, SIGTERM);
        waitpid(m_nWindowManager, nullptr, 0);
    }
    if (m_pDisplay)
        XCloseDisplay(DisplayOf(m_pDisplay));
}

CProgramRun X11Test::RunPumping(const std::vector<std::string>& args, std::chrono::milliseconds timeout)
{
    CProgramRun run;
    // An unknown program or a failed pipe gives a run with nExitCode -1 and no output.
    const std::string strProgram = FindProgram(args.at(0));
    int pipeFds[2];
    if (strProgram.empty() || pipe2(pipeFds, O_CLOEXEC) != 0)
        return run;
    // DISPLAY comes first and points at the private server; any inherited DISPLAY is dropped, so
    // the child cannot reach another server.
    std::vector<std::string> env{"DISPLAY=" + xvfb.DisplayName()};
    for (char** p = environ; *p; ++p)
        if (std::strncmp(*p, "DISPLAY=", 8) != 0)
            env.emplace_back(*p);
    std::vector<char*> argv, envp;
    // The arguments are copied because argv needs writable char*, and those copies must live until
    // posix_spawn returns.
    std::vector<std::string> copies = args;
    for (std::string& arg : copies)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output and standard error share the pipe, so strOutput holds them interleaved in
    // the order they were written.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    pid_t nPid = -1;
    const int nError = posix_spawn(&nPid, strProgram.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // Closing the parent's write end lets read return zero once the child has closed its copies.
    close(pipeFds[1]);
    if (nError != 0) {
        close(pipeFds[0]);
        return run;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool bOpen = true;
    int nStatus = 0;
    bool bExited = false;
    // The loop ends only when the child has been reaped and the pipe has reached end of file. The
    // layer's loop is pumped each round, so windows keep answering while the program runs. Poll
    // waits at most 5 ms; once the pipe is closed, a 5 ms sleep takes its place.
    while (!bExited || bOpen) {
        if (GetWindowHost())
            PumpUntilIdle();
        pollfd descriptor{pipeFds[0], POLLIN, 0};
        if (bOpen && poll(&descriptor, 1, 5) > 0) {
            char buffer[4096];
            const ssize_t nRead = read(pipeFds[0], buffer, sizeof buffer);
            if (nRead > 0)
                run.strOutput.append(buffer, static_cast<std::size_t>(nRead));
            else
                bOpen = false;
        } else if (!bOpen) {
            usleep(5000);
        }
        // WNOHANG checks without blocking; nStatus is filled only when the child has ended.
        if (!bExited && waitpid(nPid, &nStatus, WNOHANG) == nPid)
            bExited = true;
        // Past the deadline the child is killed and waited for in a blocking call, and a note is
        // appended so the failure shows in strOutput.
        if (!bExited && std::chrono::steady_clock::now() > deadline) {
            kill(nPid, SIGKILL);
            waitpid(nPid, &nStatus, 0);
            bExited = true;
            run.strOutput += "\n(killed after the timeout)";
        }
    }
    close(pipeFds[0]);
    // A child ended by a signal, including the timeout kill, reports -1.
    run.nExitCode = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
    return run;
}

void X11Test::Settle()
{
    // Three rounds of pumping, syncing and a 20 ms sleep give replies that cause further requests
    // time to come back; a last pump and sync handle what those rounds produced.
    for (int i = 0; i < 3; ++i) {
        PumpUntilIdle();
        pHost->Sync();
        usleep(20000);
    }
    PumpUntilIdle();
    pHost->Sync();
}

CCapture X11Test::Capture(unsigned long nWindow, int nWidth, int nHeight)
{
    CCapture capture;
    // A failed XGetImage leaves the capture at zero size with no pixels, so callers comparing
    // sizes notice.
    XImage* pImage = XGetImage(DisplayOf(m_pDisplay), nWindow, 0, 0, static_cast<unsigned>(nWidth),
                               static_cast<unsigned>(nHeight), AllPlanes, ZPixmap);
    if (!pImage)
        return capture;
    capture.nWidth = nWidth;
    capture.nHeight = nHeight;
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x)
            capture.pixels.push_back(static_cast<std::uint32_t>(XGetPixel(pImage, x, y) & 0xFFFFFF));
    XDestroyImage(pImage);
    return capture;
}

POINT X11Test::ScreenPosition(unsigned long nWindow)
{
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(DisplayOf(m_pDisplay), nWindow, DefaultRootWindow(DisplayOf(m_pDisplay)), 0, 0, &x, &y,
                          &child);
    return {x, y};
}

void X11Test::PretendWindowManager(const std::vector<std::string>& supported)
{
    Display* pDisplay = DisplayOf(m_pDisplay);
    const Window root = DefaultRootWindow(pDisplay);
    // A 1x1 window serves as the check window. _NET_SUPPORTING_WM_CHECK is set on both the root
    // and the check window itself, pointing at it, which is how clients detect a window manager.
    const Window check = XCreateSimpleWindow(pDisplay, root, 0, 0, 1, 1, 0, 0, 0);
    const Atom checkAtom = XInternAtom(pDisplay, "_NET_SUPPORTING_WM_CHECK", False);
    XChangeProperty(pDisplay, root, checkAtom, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&check), 1);
    XChangeProperty(pDisplay, check, checkAtom, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&check), 1);
    std::vector<Atom> atoms;
    for (const std::string& strName : supported)
        atoms.push_back(XInternAtom(pDisplay, strName.c_str(), False));
    // The requested names become atoms listed in _NET_SUPPORTED, so the host sees exactly those
    // hints as supported.
    XChangeProperty(pDisplay, root, XInternAtom(pDisplay, "_NET_SUPPORTED", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
    // Requests are sent to the root window for the clients that listen for its children's changes,
    // startup notification for those that listen for its property changes.
    XSelectInput(pDisplay, root, SubstructureNotifyMask | PropertyChangeMask);
    // XSync makes sure the properties and event selection are in place before the host looks at
    // them.
    XSync(pDisplay, False);
}

std::optional<std::vector<long>> X11Test::TakeRequest(const char* szType, unsigned long nWindow)
{
    Display* pDisplay = DisplayOf(m_pDisplay);
    // XSync first, so that events caused by requests the server has already handled are in the
    // queue before it is drained.
    XSync(pDisplay, False);
    const Atom type = XInternAtom(pDisplay, szType, False);
    std::optional<std::vector<long>> request;
    XEvent event;
    // Every pending event is consumed and only the first match is kept, so the next call sees only
    // newer requests. data.l always holds five longs.
    while (XPending(pDisplay)) {
        XNextEvent(pDisplay, &event);
        if (!request && event.type == ClientMessage && event.xclient.message_type == type &&
            event.xclient.window == nWindow)
            request = std::vector<long>(event.xclient.data.l, event.xclient.data.l + 5);
    }
    return request;
}

bool X11Test::StartOpenbox()
{
    const std::string strProgram = FindProgram("openbox");
    if (strProgram.empty())
        return false;
    // The environment is built as in RunPumping, so openbox runs on the private server only.
    std::vector<std::string> env{"DISPLAY=" + xvfb.DisplayName()};
    for (char** p = environ; *p; ++p)
        if (std::strncmp(*p, "DISPLAY=", 8) != 0)
            env.emplace_back(*p);
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    // Writable local copies back argv; --sm-disable keeps openbox from contacting a session
    // manager.
    std::string strArg0 = strProgram, strNoSession = "--sm-disable";
    char* argv[] = {strArg0.data(), strNoSession.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int nError = posix_spawn(&m_nWindowManager, strProgram.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (nError != 0) {
        // Resetting to -1 keeps TearDown from signalling a pid that was never started.
        m_nWindowManager = -1;
        return false;
    }
    // It takes new windows on once its start is over, when it has listed the windows it manages.
    Display* pDisplay = DisplayOf(m_pDisplay);
    const Atom list = XInternAtom(pDisplay, "_NET_CLIENT_LIST", False);
    // Polls up to 500 times at 10 ms, about five seconds. The presence of _NET_CLIENT_LIST with
    // type WINDOW counts as ready, even with no items. On a timeout openbox may still be running;
    // TearDown stops it.
    for (int i = 0; i < 500; ++i) {
        Atom type = 0;
        int nFormat = 0;
        unsigned long nItems = 0, nAfter = 0;
        unsigned char* pData = nullptr;
        const bool bManaged = XGetWindowProperty(pDisplay, DefaultRootWindow(pDisplay), list, 0, 1, False, XA_WINDOW,
                                                 &type, &nFormat, &nItems, &nAfter, &pData) == Success &&
                              type == XA_WINDOW;
        if (pData)
            XFree(pData);
        if (bManaged)
            return true;
        usleep(10000);
    }
    return false;
}

bool X11Test::WaitUntilManaged(unsigned long nWindow)
{
    Display* pDisplay = DisplayOf(m_pDisplay);
    // A window is taken as managed once its parent is no longer the root, that is, once it has
    // been reparented into a frame. The loop pumps between tries, so the layer can answer the
    // window manager.
    for (int i = 0; i < 500; ++i) {
        Window root = 0, parent = 0;
        Window* pChildren = nullptr;
        unsigned int nChildren = 0;
        const bool bQueried = XQueryTree(pDisplay, nWindow, &root, &parent, &pChildren, &nChildren) != 0;
        if (pChildren)
            XFree(pChildren);
        if (bQueried && parent != root)
            return true;
        PumpUntilIdle();
        usleep(10000);
    }
    return false;
}

void X11Test::SetWmState(unsigned long nWindow, bool bIconic)
{
    Display* pDisplay = DisplayOf(m_pDisplay);
    const Atom state = XInternAtom(pDisplay, "WM_STATE", False);
    // WM_STATE carries the state and an icon window, with 0 meaning none; the property's type is
    // the WM_STATE atom itself.
    const long values[2] = {bIconic ? IconicState : NormalState, 0};
    XChangeProperty(pDisplay, nWindow, state, state, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values), 2);
    XSync(pDisplay, False);
}

void X11Test::SendDeleteWindow(unsigned long nWindow)
{
    Display* pDisplay = DisplayOf(m_pDisplay);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = nWindow;
    event.xclient.message_type = XInternAtom(pDisplay, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(pDisplay, "WM_DELETE_WINDOW", False));
    // CurrentTime is 0, so this message carries no real timestamp.
    event.xclient.data.l[1] = CurrentTime;
    // An empty event mask delivers the event only to the client that created the window, as a
    // window manager's delete message is.
    XSendEvent(pDisplay, nWindow, False, NoEventMask, &event);
    XSync(pDisplay, False);
}

bool X11Test::InShape(unsigned long nWindow, int x, int y)
{
    int nCount = 0;
    int nOrdering = 0;
    // The point is tested against each rectangle of the bounding shape with half-open bounds, so a
    // rectangle at x 8 with width 424 covers 8 to 431.
    XRectangle* pRects = XShapeGetRectangles(DisplayOf(m_pDisplay), nWindow, ShapeBounding, &nCount, &nOrdering);
    bool bInside = false;
    for (int i = 0; i < nCount && !bInside; ++i)
        bInside = x >= pRects[i].x && x < pRects[i].x + pRects[i].width && y >= pRects[i].y &&
                  y < pRects[i].y + pRects[i].height;
    if (pRects)
        XFree(pRects);
    return bInside;
}

unsigned long X11Test::RawPixel(unsigned long nWindow, int x, int y)
{
    // A 1x1 image at the point with all planes kept, so a 32-bit window's alpha byte remains in
    // the value.
    XImage* pImage = XGetImage(DisplayOf(m_pDisplay), nWindow, x, y, 1, 1, AllPlanes, ZPixmap);
    // On failure 0 is returned, which reads the same as a fully transparent black pixel.
    if (!pImage)
        return 0;
    const unsigned long nPixel = XGetPixel(pImage, 0, 0);
    XDestroyImage(pImage);
    return nPixel;
}

X11Test::CWindowLook X11Test::Look(unsigned long nWindow)
{
    XWindowAttributes attributes{};
    // On failure width, height and depth all read as zero.
    if (!XGetWindowAttributes(DisplayOf(m_pDisplay), nWindow, &attributes))
        return {};
    return {attributes.width, attributes.height, attributes.depth};
}

bool X11Test::ScreenHasAlphaVisual()
{
    XVisualInfo visual{};
    // Only a 32-bit TrueColor visual counts.
    return XMatchVisualInfo(DisplayOf(m_pDisplay), DefaultScreen(DisplayOf(m_pDisplay)), 32, TrueColor, &visual) != 0;
}

bool X11Test::IsUrgent(unsigned long nWindow)
{
    XWMHints* pHints = XGetWMHints(DisplayOf(m_pDisplay), nWindow);
    // A window without WM_HINTS counts as not urgent.
    const bool bUrgent = pHints && (pHints->flags & XUrgencyHint);
    if (pHints)
        XFree(pHints);
    return bUrgent;
}

unsigned long X11Test::FocusWindow()
{
    Window focus = 0;
    int nRevert = 0;
    // The returned value may also be one of X's special focus values rather than a window id.
    XGetInputFocus(DisplayOf(m_pDisplay), &focus, &nRevert);
    return focus;
}
