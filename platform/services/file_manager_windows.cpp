// File-manager windows over Xlib: EWMH properties of the window manager, ICCCM ones of the clients.
#include "platform/services/file_manager_windows.h"

#include "platform/services/x_property.h"
#include "platform/system/text_conversion.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace {

// The WM_CLASS class parts that these programs set on their windows (GTK capitalises the first
// letter of the program name, "Org.gnome.Nautilus"; Qt takes the application name, "dolphin").
constexpr std::array<std::string_view, 9> kFileManagerClasses = {
    "org.gnome.Nautilus", "Nautilus", "Nemo", "Caja", "Thunar", "dolphin", "org.kde.dolphin", "Pcmanfm", "pcmanfm-qt",
};

// These are indices into kAtomNames and into Connection::atoms. ATOM_COUNT sizes both arrays, so
// every new entry needs a name at the same position.
enum AtomIndex {
    NET_CLIENT_LIST,
    NET_WM_NAME,
    NET_WM_WINDOW_TYPE,
    NET_WM_WINDOW_TYPE_DESKTOP,
    NET_SUPPORTED,
    NET_SUPPORTING_WM_CHECK,
    NET_CLOSE_WINDOW,
    UTF8_STRING,
    WM_PROTOCOLS,
    WM_DELETE_WINDOW,
    ATOM_COUNT,
};

// The names are listed in AtomIndex order, since XInternAtoms fills atoms[i] from kAtomNames[i].
constexpr std::array<const char*, ATOM_COUNT> kAtomNames = {
    "_NET_CLIENT_LIST",    "_NET_WM_NAME",
    "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DESKTOP",
    "_NET_SUPPORTED",      "_NET_SUPPORTING_WM_CHECK",
    "_NET_CLOSE_WINDOW",   "UTF8_STRING",
    "WM_PROTOCOLS",        "WM_DELETE_WINDOW",
};

// Catches the errors of our own requests (a window that vanished between two of them) instead of
// letting Xlib's default handler end the process; errors of other connections go on as before.
class CXErrorTrap {
public:
    // Syncing first sends every earlier request and collects its errors, so they reach the
    // previous handler instead of being counted against this trap.
    explicit CXErrorTrap(Display* pDisplay) : pDisplay(pDisplay)
    {
        XSync(pDisplay, False);
        pTrapped = pDisplay;
        nError = Success;
        // Xlib's handler is a plain function, so the state is static. The callers shown end one
        // trap before they set up the next.
        pfnPrevious = XSetErrorHandler(&CXErrorTrap::OnError);
    }
    ~CXErrorTrap()
    {
        // The final sync delivers the errors of this scope's requests to OnError before the
        // previous handler comes back.
        XSync(pDisplay, False);
        XSetErrorHandler(pfnPrevious);
        pTrapped = nullptr;
    }
    CXErrorTrap(const CXErrorTrap&) = delete;
    CXErrorTrap& operator=(const CXErrorTrap&) = delete;

    // Whether any request since the trap was set failed; waits for the server's answers.
    bool HadError()
    {
        // X errors come back asynchronously. Without the sync, a failed request could still be in
        // flight and go unreported.
        XSync(pDisplay, False);
        return nError != Success;
    }

private:
    // Returning 0 makes Xlib ignore the trapped error instead of ending the process.
    static int OnError(Display* pDisplay, XErrorEvent* pEvent)
    {
        if (pDisplay == pTrapped) {
            nError = pEvent->error_code;
            return 0;
        }
        return pfnPrevious ? pfnPrevious(pDisplay, pEvent) : 0;
    }

    Display* pDisplay;
    static inline Display* pTrapped = nullptr;
    static inline int nError = Success;
    static inline XErrorHandler pfnPrevious = nullptr;
};

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    // The characters are taken as unsigned char, because tolower on a negative char is undefined.
    // "NAUTILUS" therefore matches "Nautilus".
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

} // namespace

bool IsFileManagerClass(std::string_view strClass)
{
    // Case is ignored, so "Org.gnome.Nautilus" as GTK sets it matches the "org.gnome.Nautilus"
    // entry.
    return std::any_of(kFileManagerClasses.begin(), kFileManagerClasses.end(),
                       [strClass](std::string_view known) { return EqualsIgnoringCase(known, strClass); });
}

struct CFileManagerWindows::Connection {
    Display* pDisplay = nullptr;
    Window root = 0;
    std::array<Atom, ATOM_COUNT> atoms{};

    // The items of a property of 32-bit items (windows, atoms) of the given type.
    std::vector<unsigned long> ListProperty(Window window, AtomIndex nProperty, Atom type)
    {
        // A missing, mistyped or unreadable property yields an empty list, so callers only need to
        // look for members.
        return ReadXProperty32(pDisplay, window, atoms[nProperty], type, 1 << 16)
            .value_or(std::vector<unsigned long>{});
    }

    std::string Utf8Property(Window window, AtomIndex nProperty)
    {
        // A missing _NET_WM_NAME gives "", and List then falls back to WM_NAME.
        std::string text = ReadXProperty8(pDisplay, window, atoms[nProperty], atoms[UTF8_STRING], 1 << 18).value_or("");
        return ConvertToUtf8(text, "UTF-8");
    }

    // WM_NAME in whatever encoding the client chose (STRING is Latin-1, COMPOUND_TEXT mixes sets).
    std::string WmName(Window window)
    {
        XTextProperty property{};
        if (!XGetWMName(pDisplay, window, &property) || !property.value)
            return {};
        // For these 8-bit text properties, nitems is the byte count.
        std::string text(reinterpret_cast<const char*>(property.value), property.nitems);
        if (property.encoding == XA_STRING) {
            text = ConvertToUtf8(text, "ISO-8859-1");
        } else if (property.encoding == atoms[UTF8_STRING]) {
            text = ConvertToUtf8(text, "UTF-8");
        } else {
            char** ppList = nullptr;
            int nCount = 0;
            text.clear();
            // The function returns a negative value on failure, and Success or a count of
            // unconvertible characters otherwise, so partly converted text is still taken. Only
            // the first string is kept.
            if (Xutf8TextPropertyToTextList(pDisplay, &property, &ppList, &nCount) >= Success && ppList && nCount > 0)
                text = ConvertToUtf8(ppList[0], "UTF-8");
            if (ppList)
                XFreeStringList(ppList);
        }
        // property.value belongs to this method whichever encoding branch ran, so it is freed here
        // once.
        XFree(property.value);
        return text;
    }

    std::string ClassOf(Window window)
    {
        XClassHint hint{};
        if (!XGetClassHint(pDisplay, window, &hint))
            return {};
        // res_class is copied before both strings Xlib allocated are freed.
        std::string strClass = hint.res_class ? hint.res_class : "";
        if (hint.res_name)
            XFree(hint.res_name);
        if (hint.res_class)
            XFree(hint.res_class);
        return strClass;
    }

    bool IsDesktopWindow(Window window)
    {
        // A window whose type list includes DESKTOP is the desktop, even if a file manager class
        // owns it.
        std::vector<unsigned long> types = ListProperty(window, NET_WM_WINDOW_TYPE, XA_ATOM);
        return std::find(types.begin(), types.end(), atoms[NET_WM_WINDOW_TYPE_DESKTOP]) != types.end();
    }

    // A window manager that runs now (its check window may have vanished: trapped).
    bool WindowManagerSupports(AtomIndex nHint)
    {
        // The check window named by _NET_SUPPORTING_WM_CHECK may already be gone, and the trap
        // turns that into "unsupported".
        CXErrorTrap trap(pDisplay);
        const bool bSupports =
            XWindowManagerSupports(pDisplay, root, atoms[NET_SUPPORTING_WM_CHECK], atoms[NET_SUPPORTED], atoms[nHint]);
        return !trap.HadError() && bSupports;
    }

    bool TakesDeleteWindow(Window window)
    {
        Atom* pProtocols = nullptr;
        int nCount = 0;
        if (!XGetWMProtocols(pDisplay, window, &pProtocols, &nCount) || !pProtocols)
            return false;
        bool bTakes = std::find(pProtocols, pProtocols + nCount, atoms[WM_DELETE_WINDOW]) != pProtocols + nCount;
        XFree(pProtocols);
        return bTakes;
    }

    bool SendClientMessage(Window target, Window window, Atom type, long nEventMask, long nFirst, long nSecond)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = type;
        // Format 32 places both arguments in data.l[0] and data.l[1], as client messages of both
        // protocols expect.
        event.xclient.format = 32;
        event.xclient.data.l[0] = nFirst;
        event.xclient.data.l[1] = nSecond;
        return XSendEvent(pDisplay, target, False, nEventMask, &event) != 0;
    }
};

CFileManagerWindows::CFileManagerWindows(const std::string& strDisplay)
{
    // An empty name passes nullptr, so Xlib takes the display from the DISPLAY environment
    // variable.
    Display* pDisplay = XOpenDisplay(strDisplay.empty() ? nullptr : strDisplay.c_str());
    if (!pDisplay)
        return;
    pConnection = std::make_unique<Connection>();
    pConnection->pDisplay = pDisplay;
    pConnection->root = DefaultRootWindow(pDisplay);
    // With only_if_exists False, every atom gets a value even if no client has interned it yet.
    // The const_cast is needed only because Xlib's signature takes char**.
    XInternAtoms(pDisplay, const_cast<char**>(kAtomNames.data()), ATOM_COUNT, False, pConnection->atoms.data());
}

CFileManagerWindows::~CFileManagerWindows()
{
    // pConnection exists only after XOpenDisplay succeeded, so it always holds an open display.
    if (pConnection)
        XCloseDisplay(pConnection->pDisplay);
}

bool CFileManagerWindows::IsConnected() const { return pConnection != nullptr; }

std::vector<FileManagerWindow> CFileManagerWindows::List()
{
    std::vector<FileManagerWindow> windows;
    if (!pConnection)
        return windows;
    Connection& c = *pConnection;
    // Each client gets its own trap, so a window that closes mid-scan drops only that window from
    // the list.
    for (unsigned long nWindow : c.ListProperty(c.root, NET_CLIENT_LIST, XA_WINDOW)) {
        CXErrorTrap trap(c.pDisplay);
        FileManagerWindow window{nWindow, c.ClassOf(nWindow), c.Utf8Property(nWindow, NET_WM_NAME)};
        if (window.strText.empty())
            window.strText = c.WmName(nWindow);
        bool bDesktop = c.IsDesktopWindow(nWindow);
        // Desktop windows are left out, and so is any window that raised an error during any of
        // its reads.
        if (!trap.HadError() && !bDesktop && IsFileManagerClass(window.strClass))
            windows.push_back(std::move(window));
    }
    return windows;
}

bool CFileManagerWindows::RequestClose(unsigned long nWindow)
{
    if (!pConnection || nWindow == 0)
        return false;
    Connection& c = *pConnection;
    // This is asked before the trap below is set up, so its own trap is gone first and only one
    // trap exists at a time.
    bool bViaManager = c.WindowManagerSupports(NET_CLOSE_WINDOW);
    CXErrorTrap trap(c.pDisplay);
    XWindowAttributes attributes;
    // This confirms the window still exists before a close is asked for. A stale id returns false.
    if (!XGetWindowAttributes(c.pDisplay, nWindow, &attributes) || trap.HadError())
        return false;
    bool bSent = false;
    // Source indication 2: a pager-like tool acting for the user, which managers obey at once.
    if (bViaManager)
        bSent = c.SendClientMessage(c.root, nWindow, c.atoms[NET_CLOSE_WINDOW],
                                    SubstructureRedirectMask | SubstructureNotifyMask, CurrentTime, 2);
    else if (c.TakesDeleteWindow(nWindow))
        bSent = c.SendClientMessage(nWindow, nWindow, c.atoms[WM_PROTOCOLS], NoEventMask,
                                    static_cast<long>(c.atoms[WM_DELETE_WINDOW]), CurrentTime);
    // It returns false when neither the manager nor the client takes a close request, when sending
    // fails, or when the server reports an error.
    return bSent && !trap.HadError();
}
