// File-manager windows under a private X server, with stand-in windows and a stand-in window
// manager.
#include "platform/services/file_manager_windows.h"

#include "xvfb_fixture.h"

#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <poll.h>

// After GoogleTest: Xlib defines None and Bool as macros, which GoogleTest uses as names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// One window for MakeWindow to create: the class part of WM_CLASS, optional titles in the two
// title properties, whether it is typed as a desktop window, and whether it advertises
// WM_DELETE_WINDOW.
struct StandIn {
    const char* szClass;
    const char* szNetName = nullptr; // _NET_WM_NAME, UTF-8
    const char* szWmName = nullptr; // WM_NAME, Latin-1
    bool bDesktop = false;
    bool bTakesDelete = true;
};

// Holds two connections to one private server: pClient owns the test windows, and pManager writes
// root properties and, once BecomeWindowManager runs, receives the requests redirected from the
// root, so each side's events stay on its own connection.
class FileManagerWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A machine where the private server cannot start skips these tests instead of failing
        // them.
        if (!xvfb.Start())
            GTEST_SKIP() << "no X server can be started here";
        pClient = XOpenDisplay(xvfb.DisplayName().c_str());
        pManager = XOpenDisplay(xvfb.DisplayName().c_str());
        ASSERT_TRUE(pClient && pManager);
        root = DefaultRootWindow(pManager);
    }
    void TearDown() override
    {
        if (pClient)
            XCloseDisplay(pClient);
        if (pManager)
            XCloseDisplay(pManager);
    }

    // Atoms belong to the server, not to a connection, so atoms interned on pManager are valid for
    // pClient's requests too.
    Atom AtomOf(const char* szName) { return XInternAtom(pManager, szName, False); }

    Window MakeWindow(const StandIn& standIn)
    {
        Window window = XCreateSimpleWindow(pClient, DefaultRootWindow(pClient), 0, 0, 100, 80, 0, 0, 0);
        // The instance part is always "standin"; only the class part varies, and it is that part
        // that comes back as strClass.
        XClassHint hint{const_cast<char*>("standin"), const_cast<char*>(standIn.szClass)};
        XSetClassHint(pClient, window, &hint);
        // Format 8 counts the length in bytes, so strlen gives the UTF-8 byte count, not the
        // character count.
        if (standIn.szNetName)
            XChangeProperty(pClient, window, AtomOf("_NET_WM_NAME"), AtomOf("UTF8_STRING"), 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(standIn.szNetName),
                            static_cast<int>(std::strlen(standIn.szNetName)));
        // XStoreName writes WM_NAME as an X STRING, whose bytes are Latin-1.
        if (standIn.szWmName)
            XStoreName(pClient, window, standIn.szWmName);
        if (standIn.bDesktop) {
            Atom desktop = AtomOf("_NET_WM_WINDOW_TYPE_DESKTOP");
            XChangeProperty(pClient, window, AtomOf("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(&desktop), 1);
        }
        if (standIn.bTakesDelete) {
            Atom deleteWindow = AtomOf("WM_DELETE_WINDOW");
            // Without this protocol the client cannot be asked to close, which is the case
            // RefusesWindowsItCannotClose builds with bTakesDelete false.
            XSetWMProtocols(pClient, window, &deleteWindow, 1);
        }
        XMapWindow(pClient, window);
        // The sync makes the server apply the map and every property before the code under test
        // reads them over its own connection.
        XSync(pClient, False);
        return window;
    }

    void SetRootList(const char* szProperty, Atom type, const std::vector<unsigned long>& items)
    {
        // For format 32, Xlib takes client data as an array of long, which is why the items are
        // unsigned long even where the server stores 32 bits.
        XChangeProperty(pManager, root, AtomOf(szProperty), type, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(items.data()), static_cast<int>(items.size()));
        XSync(pManager, False);
    }

    // Plays a window manager: the check window of EWMH, the hints it supports, and the redirection
    // of the root's structure requests, through which close requests arrive.
    void BecomeWindowManager(const std::vector<const char*>& supported, bool bAlive = true)
    {
        // EWMH reads a manager as present when the root's _NET_SUPPORTING_WM_CHECK names a window
        // whose own property of that name points back at itself.
        Window check = XCreateSimpleWindow(pManager, root, 0, 0, 1, 1, 0, 0, 0);
        XChangeProperty(pManager, check, AtomOf("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&check), 1);
        SetRootList("_NET_SUPPORTING_WM_CHECK", XA_WINDOW, {check});
        std::vector<unsigned long> atoms;
        for (const char* szName : supported)
            atoms.push_back(AtomOf(szName));
        SetRootList("_NET_SUPPORTED", XA_ATOM, atoms);
        // Holding SubstructureRedirectMask on the root is the manager's role; client messages sent
        // to the root with the redirect and notify masks arrive on this connection.
        XSelectInput(pManager, root, SubstructureRedirectMask | SubstructureNotifyMask);
        // With bAlive false the root keeps naming a window that no longer exists, which reads as a
        // manager that has gone.
        if (!bAlive)
            XDestroyWindow(pManager, check);
        XSync(pManager, False);
    }

    // The next client message that reaches the connection within the wait.
    std::optional<XClientMessageEvent> NextClientMessage(Display* pDisplay,
                                                         std::chrono::milliseconds wait = std::chrono::seconds(5))
    {
        // Between drains of the queue, poll waits up to 50 ms on the connection's socket instead
        // of spinning; events other than client messages are read and dropped.
        auto deadline = std::chrono::steady_clock::now() + wait;
        while (std::chrono::steady_clock::now() < deadline) {
            while (XPending(pDisplay)) {
                XEvent event;
                XNextEvent(pDisplay, &event);
                if (event.type == ClientMessage)
                    return event.xclient;
            }
            pollfd descriptor{ConnectionNumber(pDisplay), POLLIN, 0};
            poll(&descriptor, 1, 50);
        }
        return std::nullopt;
    }

    // The private X server whose display name both connections and the code under test use.
    CXvfb xvfb;
    Display* pClient = nullptr;
    Display* pManager = nullptr;
    // The root window as seen by the manager connection, where all root properties in these tests
    // are written.
    Window root = 0;
};

TEST(IsFileManagerClass, KnowsTheClassesFileManagersSet)
{
    // Capitalised variants such as "Org.gnome.Nautilus" and "Dolphin" must match as well as the
    // names as usually set.
    for (const char* szClass : {"org.gnome.Nautilus", "Org.gnome.Nautilus", "Nautilus", "Nemo", "Caja", "Thunar",
                                "dolphin", "Dolphin", "org.kde.dolphin", "Pcmanfm", "pcmanfm-qt"})
        EXPECT_TRUE(IsFileManagerClass(szClass)) << szClass;
    // Near misses must fail: a longer name with a suffix, a trailing space, and a Windows class
    // name.
    for (const char* szClass : {"", "Gedit", "Firefox", "Nautilus-desktop", "CabinetWClass", "thunar "})
        EXPECT_FALSE(IsFileManagerClass(szClass)) << szClass;
}

TEST(CFileManagerWindows, DoesNothingWithoutADisplay)
{
    // No server answers this name, so the object stays unconnected and every call returns empty or
    // false instead of failing.
    CFileManagerWindows windows("/nonexistent/velk-no-display");
    EXPECT_FALSE(windows.IsConnected());
    EXPECT_TRUE(windows.List().empty());
    EXPECT_FALSE(windows.RequestClose(1));
}

TEST_F(FileManagerWindowsTest, ListsManagedFileManagersWithTheirTexts)
{
    // Titles chosen per encoding: an en dash in UTF-8, a Latin-1 é (E9) only in WM_NAME, and an
    // invalid byte FF in _NET_WM_NAME next to a different WM_NAME.
    Window nautilus = MakeWindow({"org.gnome.Nautilus", "192.168.1.5 \xE2\x80\x93 Dateien"});
    Window thunar = MakeWindow({"Thunar", nullptr, "Caf\xE9 - 192.168.1.5"});
    Window dolphin = MakeWindow({"dolphin", "share \xFF on 192.168.1.5", "old title"});
    Window editor = MakeWindow({"Gedit", "192.168.1.5"});
    Window desktop = MakeWindow({"Pcmanfm", "Desktop", nullptr, true});
    Window gone = MakeWindow({"Nemo", "smb://192.168.1.5/"});
    Window unmanaged = MakeWindow({"Caja", "not in the list"});
    // The destroyed window stays in the client list below, so listing must pass over an id that no
    // longer exists.
    XDestroyWindow(pClient, gone);
    XSync(pClient, False);
    // Of this order, the editor falls out by class, the desktop by window type and gone by being
    // destroyed, leaving nautilus, thunar and dolphin in list order; unmanaged is never listed
    // although Caja is a file-manager class.
    SetRootList("_NET_CLIENT_LIST", XA_WINDOW, {nautilus, editor, thunar, desktop, gone, dolphin});
    (void)unmanaged;

    CFileManagerWindows windows(xvfb.DisplayName());
    ASSERT_TRUE(windows.IsConnected());
    std::vector<FileManagerWindow> found = windows.List();
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].nWindow, nautilus);
    EXPECT_EQ(found[0].strClass, "org.gnome.Nautilus");
    EXPECT_EQ(found[0].strText, "192.168.1.5 \xE2\x80\x93 Dateien");
    EXPECT_EQ(found[1].nWindow, thunar);
    // The Latin-1 byte E9 comes back as its UTF-8 form C3 A9.
    EXPECT_EQ(found[1].strText, "Caf\xC3\xA9 - 192.168.1.5");
    EXPECT_EQ(found[2].nWindow, dolphin);
    // The invalid byte becomes U+FFFD (EF BF BD), and _NET_WM_NAME is taken over WM_NAME "old
    // title".
    EXPECT_EQ(found[2].strText, "share \xEF\xBF\xBD on 192.168.1.5");
}

TEST_F(FileManagerWindowsTest, FindsNothingWithoutAClientList)
{
    MakeWindow({"Thunar", "192.168.1.5"});
    // Without _NET_CLIENT_LIST on the root, a file-manager window is not reported.
    EXPECT_TRUE(CFileManagerWindows(xvfb.DisplayName()).List().empty());
}

TEST_F(FileManagerWindowsTest, AsksTheWindowManagerToClose)
{
    Window window = MakeWindow({"Nemo", "192.168.1.5"});
    // The manager advertises _NET_CLOSE_WINDOW, so the close should go to it and not to the
    // client.
    BecomeWindowManager({"_NET_CLIENT_LIST", "_NET_CLOSE_WINDOW"});
    CFileManagerWindows windows(xvfb.DisplayName());
    ASSERT_TRUE(windows.RequestClose(window));

    std::optional<XClientMessageEvent> message = NextClientMessage(pManager);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->window, window);
    EXPECT_EQ(message->message_type, AtomOf("_NET_CLOSE_WINDOW"));
    // In EWMH, data.l[1] is the source indication, and 2 marks a pager or direct user action.
    EXPECT_EQ(message->data.l[1], 2);
    // The client must not also get a WM_DELETE_WINDOW within 300 ms, so only one route is used.
    EXPECT_FALSE(NextClientMessage(pClient, std::chrono::milliseconds(300)));
}

TEST_F(FileManagerWindowsTest, AsksTheClientWhenNoWindowManagerClosesWindows)
{
    // Each case leaves the close to the client: no manager at all, one whose _NET_SUPPORTED lacks
    // _NET_CLOSE_WINDOW, and one whose check window is gone.
    struct {
        const char* szCase;
        std::vector<const char*> supported;
        bool bAlive;
        bool bPlayManager;
    } cases[] = {
        {"no window manager", {}, true, false},
        {"a manager without the hint", {"_NET_CLIENT_LIST"}, true, true},
        {"a manager that has gone", {"_NET_CLOSE_WINDOW"}, false, true},
    };
    for (const auto& c : cases) {
        if (c.bPlayManager)
            BecomeWindowManager(c.supported, c.bAlive);
        Window window = MakeWindow({"Caja", "192.168.1.5"});
        // A fresh object per case reads the root's state as that case left it.
        ASSERT_TRUE(CFileManagerWindows(xvfb.DisplayName()).RequestClose(window)) << c.szCase;
        std::optional<XClientMessageEvent> message = NextClientMessage(pClient);
        ASSERT_TRUE(message) << c.szCase;
        EXPECT_EQ(message->window, window);
        EXPECT_EQ(message->message_type, AtomOf("WM_PROTOCOLS"));
        // For WM_PROTOCOLS, data.l[0] carries the protocol atom, stored as a long, hence the cast.
        EXPECT_EQ(static_cast<Atom>(message->data.l[0]), AtomOf("WM_DELETE_WINDOW"));
        // Gives up the root redirect so the next case starts from the state it sets up itself.
        XSelectInput(pManager, root, NoEventMask);
        XSync(pManager, False);
    }
}

TEST_F(FileManagerWindowsTest, RefusesWindowsItCannotClose)
{
    // The fifth field is false, so this window advertises no WM_DELETE_WINDOW, and no manager runs
    // to close it.
    Window deaf = MakeWindow({"Thunar", "192.168.1.5", nullptr, false, false});
    Window gone = MakeWindow({"Thunar", "192.168.1.5"});
    XDestroyWindow(pClient, gone);
    XSync(pClient, False);
    CFileManagerWindows windows(xvfb.DisplayName());
    EXPECT_FALSE(windows.RequestClose(deaf));
    EXPECT_FALSE(windows.RequestClose(gone));
    // Window id 0 is None, never a real window.
    EXPECT_FALSE(windows.RequestClose(0));
    // The connection outlives the errors those requests raised.
    EXPECT_TRUE(windows.List().empty());
}

} // namespace
