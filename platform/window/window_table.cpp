// The window tree: creation, destruction, attaching objects and message dispatch with reflection.
#include "platform/window/window_table.h"

#include <algorithm>
#include <atomic>

#include "platform/window/app.h"
#include "platform/window/input_router.h"
#include "platform/window/message_queue.h"
#include "platform/window/painter.h"
#include "platform/window/title_publisher.h"

namespace velk::platform {

namespace {

// The child that sent a notification, for the messages whose parameters name one.
HWND NotifyingChild(UINT message, LPARAM lParam)
{
    // A zero lParam names no child; a WM_COMMAND with lParam 0, for example, is never reflected.
    if (!lParam)
        return nullptr;
    switch (message) {
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL: return reinterpret_cast<HWND>(lParam);
    case WM_NOTIFY: return reinterpret_cast<const NMHDR*>(lParam)->hwndFrom;
    case WM_DRAWITEM: return reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->hwndItem;
    default: return IsCtlColorMessage(message) ? reinterpret_cast<HWND>(lParam) : nullptr;
    }
}

// The coordinate used for a position given as CW_USEDEFAULT.
constexpr int kDefaultTopLevelPosition = 0;

// A default or negative size gives zero; sizes are never defaulted, so such a window starts empty.
int SizeOrZero(int n) { return n == CW_USEDEFAULT || n < 0 ? 0 : n; }

CREATESTRUCT EffectiveCreation(const CREATESTRUCT& cs, const WNDCLASS& wndClass)
{
    CREATESTRUCT effective = cs;
    // A floating popup is a top-level window of its owner's, whatever style its creator gave.
    if (wndClass.style & CS_DROPSHADOW) {
        effective.style = (cs.style | WS_POPUP) & ~WS_CHILD;
        // Such a popup is also a tool window and topmost, added to whatever extended styles were
        // asked for.
        effective.dwExStyle = cs.dwExStyle | WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    }
    return effective;
}

CRect InitialRect(const CREATESTRUCT& cs, const IWindowHost* pHost)
{
    // Each coordinate given as CW_USEDEFAULT becomes 0.
    CRect rcWindow(cs.x == CW_USEDEFAULT ? kDefaultTopLevelPosition : cs.x,
                   cs.y == CW_USEDEFAULT ? kDefaultTopLevelPosition : cs.y, 0, 0);
    // A top-level window with a default x is placed at the work area's top-left, and that replaces
    // y even when y was given: x CW_USEDEFAULT, y 50 and a work area starting at (0,32) give
    // origin (0,32).
    if (!(cs.style & WS_CHILD) && cs.x == CW_USEDEFAULT && pHost)
        rcWindow.MoveToXY(pHost->GetWorkArea().left, pHost->GetWorkArea().top);
    rcWindow.right = rcWindow.left + SizeOrZero(cs.cx);
    rcWindow.bottom = rcWindow.top + SizeOrZero(cs.cy);
    return rcWindow;
}

} // namespace

CWindowRecord::~CWindowRecord()
{
    // The wrapper stops naming a handle that no longer exists.
    if (pWrapper)
        pWrapper->m_hWnd = nullptr;
    cairo_surface_destroy(pFrame);
}

CWindowTable::CWindowTable(CMessageQueue& queue, CInputRouter& input, CPainter& painter, CTitlePublisher& publisher)
    : m_queue(queue), m_input(input), m_painter(painter), m_publisher(publisher)
{ }

// Returns null for any handle the table doesn't hold, including one destroyed earlier.
CWindowRecord* CWindowTable::Find(HWND hWnd) const
{
    auto it = m_records.find(hWnd);
    return it == m_records.end() ? nullptr : it->second.get();
}

HWND CWindowTable::Create(const CREATESTRUCT& csRequested, CWnd* pObject)
{
    // A missing class name is looked up as the empty string.
    const WNDCLASS* pClass = FindWindowClass(csRequested.lpszClass ? csRequested.lpszClass : "");
    if (!pClass)
        return nullptr;
    const CREATESTRUCT cs = EffectiveCreation(csRequested, *pClass);
    const bool bChild = (cs.style & WS_CHILD) != 0;
    // A child needs an existing parent, a top-level window needs a host, and an object that
    // already wraps a window can't take another.
    if ((bChild && !Find(cs.hwndParent)) || (!bChild && !m_queue.Host()) || (pObject && pObject->m_hWnd))
        return nullptr;

    CWindowRecord* pRecord = NewRecord(cs, *pClass);
    const HWND hWnd = pRecord->hWnd;
    // Attached before any message, so the object's WindowProc receives WM_NCCREATE itself.
    if (pObject)
        Attach(hWnd, pObject);
    if (!bChild && !CreateNative(pRecord, cs)) {
        Destroy(hWnd);
        return nullptr;
    }
    // Introduce has already destroyed the window when it fails.
    if (!Introduce(hWnd, cs))
        return nullptr;
    if ((pRecord = Find(hWnd)) != nullptr)
        m_publisher.PublishTitle(pRecord);
    // NewRecord stripped WS_VISIBLE, so Show sends WM_SHOWWINDOW as it would for any hidden
    // window.
    if ((cs.style & WS_VISIBLE) && (pRecord = Find(hWnd)) != nullptr)
        Show(pRecord, SW_SHOW);
    // Every step above may end in a handler destroying the window, and then the caller gets null.
    return Find(hWnd) ? hWnd : nullptr;
}

// The record of a new window, in the table and the tree, not yet told anything.
CWindowRecord* CWindowTable::NewRecord(const CREATESTRUCT& cs, const WNDCLASS& wndClass)
{
    auto pOwned = std::make_unique<CWindowRecord>();
    CWindowRecord* pRecord = pOwned.get();
    // Handles are taken from a counter that only grows, so a destroyed window's handle isn't given
    // out again.
    const HWND hWnd = reinterpret_cast<HWND>(m_nNextHandle++);
    pRecord->hWnd = hWnd;
    pRecord->strClass = wndClass.lpszClassName;
    pRecord->nClassStyle = wndClass.style;
    pRecord->pfnClassProc = wndClass.lpfnWndProc;
    pRecord->hCursor = wndClass.hCursor;
    pRecord->hbrBackground = wndClass.hbrBackground;
    // WS_VISIBLE is left out until creation is complete; Create shows the window at the end.
    pRecord->dwStyle = cs.style & ~WS_VISIBLE;
    pRecord->dwExStyle = cs.dwExStyle;
    pRecord->nID = cs.nID;
    pRecord->strText = cs.lpszName ? cs.lpszName : "";
    // The client area equals the window until Introduce asks WM_NCCALCSIZE.
    pRecord->rcWindow = pRecord->rcClient = InitialRect(cs, m_queue.Host());
    CWindowRecord* pParent = Find(cs.hwndParent);
    // Create has checked that a child's parent exists; for a top-level window, hwndParent instead
    // becomes its owner, lifted to the top-level window above it.
    if (pRecord->IsChild()) {
        pRecord->hParent = pParent->hWnd;
        pParent->children.push_back(hWnd);
    } else {
        CWindowRecord* pOwner = pParent ? TopLevelOf(pParent) : nullptr;
        pRecord->hOwner = pOwner ? pOwner->hWnd : nullptr;
        m_topLevels.push_back(hWnd);
    }
    m_records.emplace(hWnd, std::move(pOwned));
    m_queue.AddLive(hWnd);
    return pRecord;
}

// A top-level window's frame buffer and native window.
bool CWindowTable::CreateNative(CWindowRecord* pRecord, const CREATESTRUCT& cs)
{
    // The frame comes first; when the host refuses the native window, Create destroys the whole
    // window.
    m_painter.ResizeFrame(pRecord);
    CNativeWindowSpec wanted{pRecord->rcWindow, cs.style, cs.dwExStyle, pRecord->hOwner, pRecord->strText};
    return m_queue.Host()->CreateNativeWindow(pRecord->hWnd, wanted);
}

// WM_NCCREATE, WM_CREATE, WM_SIZE and WM_MOVE; false (and the window gone) when one refuses.
bool CWindowTable::Introduce(HWND hWnd, const CREATESTRUCT& cs)
{
    CWindowRecord* pRecord = Find(hWnd);
    CREATESTRUCT created = cs;
    // The class name handed to the handlers is the record's copy.
    created.lpszClass = pRecord->strClass.c_str();
    // A zero WM_NCCREATE result refuses the window.
    if (!Send(hWnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&created))) {
        Destroy(hWnd);
        return false;
    }
    if ((pRecord = Find(hWnd)) == nullptr)
        return false;
    // The client area is calculated between WM_NCCREATE and WM_CREATE, so WM_CREATE already sees
    // the final client rectangle.
    pRecord->rcClient = CalcClient(pRecord, pRecord->rcWindow);
    // A WM_CREATE result of -1 refuses the window, and so does a handler that destroyed it.
    if (Send(hWnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&created)) == -1 || !(pRecord = Find(hWnd))) {
        Destroy(hWnd);
        return false;
    }
    const CRect rcClient = pRecord->rcClient;
    Send(hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(rcClient.Width(), rcClient.Height()));
    Send(hWnd, WM_MOVE, 0, MAKELPARAM(rcClient.left, rcClient.top));
    return true;
}

bool CWindowTable::Attach(HWND hWnd, CWnd* pObject)
{
    CWindowRecord* pRecord = Find(hWnd);
    // Fails when the window already has an object or the object already names a window;
    // PreSubclassWindow then runs with the handle already set.
    if (!pRecord || pRecord->pObject || !pObject || pObject->m_hWnd)
        return false;
    pRecord->pObject = pObject;
    pObject->m_hWnd = hWnd;
    pObject->PreSubclassWindow();
    return true;
}

void CWindowTable::Detach(HWND hWnd)
{
    if (CWindowRecord* pRecord = Find(hWnd); pRecord && pRecord->pObject) {
        pRecord->pObject->m_hWnd = nullptr;
        pRecord->pObject = nullptr;
    }
}

namespace {
// Atomic, so the factory may be set from another thread than the one that creates wrappers.
std::atomic<WrapperFactory> g_pfnWrapperFactory{nullptr};
} // namespace

void SetWrapperFactory(WrapperFactory pfnFactory) { g_pfnWrapperFactory = pfnFactory; }

// An attached object always comes first; otherwise a wrapper is made once, from the factory given
// the class procedure or as a plain CWnd, and is owned by the record until it goes.
CWnd* CWindowTable::Wrapper(HWND hWnd)
{
    CWindowRecord* pRecord = Find(hWnd);
    if (!pRecord)
        return nullptr;
    if (pRecord->pObject)
        return pRecord->pObject;
    if (!pRecord->pWrapper) {
        const WrapperFactory pfnFactory = g_pfnWrapperFactory;
        pRecord->pWrapper = pfnFactory ? pfnFactory(pRecord->pfnClassProc) : std::make_unique<CWnd>();
        pRecord->pWrapper->m_hWnd = hWnd;
    }
    return pRecord->pWrapper.get();
}

bool CWindowTable::Destroy(HWND hWnd)
{
    CWindowRecord* pRecord = Find(hWnd);
    // A window already being destroyed returns false, so a Destroy call from inside WM_DESTROY
    // does nothing.
    if (!pRecord || pRecord->bDestroying)
        return false;
    if (!pRecord->IsChild()) {
        // Owned windows are collected first and destroyed afterwards, because each Destroy edits
        // m_topLevels.
        std::vector<HWND> owned;
        for (HWND hTop : m_topLevels)
            if (CWindowRecord* pTop = Find(hTop); pTop && pTop->hOwner == hWnd)
                owned.push_back(hTop);
        for (HWND hOwned : owned)
            Destroy(hOwned);
    } else if (pRecord->dwStyle & WS_VISIBLE) {
        m_painter.InvalidateParentUnder(pRecord);
    }
    // WM_DESTROY goes top-down through the tree and WM_NCDESTROY bottom-up, ending with this
    // window itself.
    DestroyTree(hWnd);
    FinishDestroy(hWnd);
    return true;
}

void CWindowTable::DestroyTree(HWND hWnd)
{
    CWindowRecord* pRecord = Find(hWnd);
    if (!pRecord)
        return;
    pRecord->bDestroying = true;
    Send(hWnd, WM_DESTROY, 0, 0);
    if ((pRecord = Find(hWnd)) == nullptr)
        return;
    // A copy, because FinishDestroy removes each child from this list.
    std::vector<HWND> children = pRecord->children;
    for (HWND hChild : children) {
        DestroyTree(hChild);
        FinishDestroy(hChild);
    }
}

void CWindowTable::FinishDestroy(HWND hWnd)
{
    CWindowRecord* pRecord = Find(hWnd);
    if (!pRecord)
        return;
    Send(hWnd, WM_NCDESTROY, 0, 0);
    if ((pRecord = Find(hWnd)) == nullptr)
        return;
    // Unlink runs only after WM_NCDESTROY, so the handler still finds the window where it was.
    Unlink(pRecord);
    CWnd* pObject = pRecord->pObject;
    if (pObject)
        pObject->m_hWnd = nullptr;
    // The record leaves the table before it goes: its parts may call back into the system.
    auto it = m_records.find(hWnd);
    std::unique_ptr<CWindowRecord> pGone = std::move(it->second);
    m_records.erase(it);
    pGone.reset();
    // The end of the application's main window ends its loop.
    if (pObject && pObject == AfxGetMainWnd())
        m_queue.PostQuit(0);
    // PostNcDestroy is the last step, so no use of the object follows it here.
    if (pObject)
        pObject->PostNcDestroy();
}

// Everything that still names a window about to go forgets it.
void CWindowTable::Unlink(CWindowRecord* pRecord)
{
    // Timers, input state, the published title, the parent's child list, the top-level list, the
    // native window and the live set each forget the handle.
    const HWND hWnd = pRecord->hWnd;
    m_queue.KillTimers(hWnd);
    m_input.ForgetWindow(hWnd);
    if (!pRecord->IsChild())
        m_publisher.WithdrawTitle(hWnd);
    if (CWindowRecord* pParent = Find(pRecord->hParent))
        std::erase(pParent->children, hWnd);
    std::erase(m_topLevels, hWnd);
    if (!pRecord->IsChild() && m_queue.Host())
        m_queue.Host()->DestroyNativeWindow(hWnd);
    m_queue.RemoveLive(hWnd);
}

void CWindowTable::DestroyAll()
{
    // Always takes the last top-level window; when Destroy refuses it, the handle is dropped from
    // the list so the loop still ends.
    while (!m_topLevels.empty()) {
        HWND hTop = m_topLevels.back();
        if (!Destroy(hTop))
            std::erase(m_topLevels, hTop);
    }
}

CWindowRecord* CWindowTable::TopLevelOf(CWindowRecord* pRecord) const
{
    // Returns null when a parent in the chain is missing.
    while (pRecord && pRecord->IsChild())
        pRecord = Find(pRecord->hParent);
    return pRecord;
}

bool CWindowTable::IsVisible(const CWindowRecord* pRecord) const
{
    // Every window from this one up to its top-level window must have WS_VISIBLE: a visible child
    // of a hidden parent counts as hidden, and a broken chain gives false.
    for (; pRecord; pRecord = Find(pRecord->hParent)) {
        if (!(pRecord->dwStyle & WS_VISIBLE))
            return false;
        if (!pRecord->IsChild())
            return true;
    }
    return false;
}

bool CWindowTable::IsInside(HWND hWnd, HWND hAncestor) const
{
    // A window counts as inside itself.
    for (const CWindowRecord* pRecord = Find(hWnd); pRecord; pRecord = Find(pRecord->hParent))
        if (pRecord->hWnd == hAncestor)
            return true;
    return false;
}

LRESULT CWindowTable::Send(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWindowRecord* pRecord = Find(hWnd);
    if (!pRecord)
        return 0;
    // Reflection: the child that sent a notification may answer it itself.
    if (HWND hChild = NotifyingChild(message, lParam); hChild && hChild != hWnd) {
        if (CWindowRecord* pChild = Find(hChild); pChild && pChild->pObject) {
            LRESULT nResult = 0;
            if (pChild->pObject->OnChildNotify(message, wParam, lParam, &nResult))
                return nResult;
            // Re-found because OnChildNotify may have destroyed the parent.
            if ((pRecord = Find(hWnd)) == nullptr)
                return 0;
        }
    }
    // Mouse messages for a watched window go to the input router first, and are still dispatched
    // afterwards.
    if (((message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_MOUSELEAVE) &&
        m_input.IsWatched(hWnd)) {
        m_input.RelayMouse(hWnd, message, wParam, lParam);
        if ((pRecord = Find(hWnd)) == nullptr)
            return 0;
    }
    // Pushed for the whole dispatch, so Default can find the message that is being handled, even
    // while nested sends run.
    m_current.push_back(MSG{hWnd, message, wParam, lParam, 0, {}});
    CWnd* pObject = pRecord->pObject;
    LRESULT nResult =
        pObject ? pObject->WindowProc(message, wParam, lParam) : CallClassProc(hWnd, message, wParam, lParam);
    m_current.pop_back();
    return nResult;
}

LRESULT CWindowTable::CallClassProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWindowRecord* pRecord = Find(hWnd);
    if (!pRecord)
        return 0;
    // Falls back to DefWindowProc when the class has no procedure.
    if (pRecord->pfnClassProc)
        return pRecord->pfnClassProc(hWnd, message, wParam, lParam);
    return ::DefWindowProc(hWnd, message, wParam, lParam);
}

LRESULT CWindowTable::Default(HWND hWnd)
{
    // Takes the innermost message being dispatched to this window, so an object's handler can pass
    // it to the class procedure without naming its parameters; outside any dispatch to the window
    // it returns 0.
    for (auto it = m_current.rbegin(); it != m_current.rend(); ++it)
        if (it->hwnd == hWnd)
            return CallClassProc(hWnd, it->message, it->wParam, it->lParam);
    return 0;
}

} // namespace velk::platform
