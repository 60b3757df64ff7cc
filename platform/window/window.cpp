// CWnd and the window functions on handles: thin calls into the window system.
#include "platform/window/window.h"

#include <algorithm>
#include <vector>

#include "platform/window/window_system.h"

using velk::platform::CRegion;
using velk::platform::CWindowRecord;
using velk::platform::CWindowSystem;

namespace {

// Every call in this file goes to the one window system returned by Get.
CWindowSystem& System() { return CWindowSystem::Get(); }

// This returns null for a handle the system does not know. Most functions below then do nothing or
// return 0, FALSE or null.
CWindowRecord* RecordOf(HWND hWnd) { return System().Find(hWnd); }

// Positions and sizes come from layout files: they are kept in a range where no sum overflows.
constexpr long long kMaxCoordinate = 1 << 22;

// The clamp is to ±4194304. For example, 5000000 becomes 4194304, so the sum of two clamped
// values, at most 8388608, fits in an int.
int ClampCoordinate(long long n) { return static_cast<int>(std::clamp(n, -kMaxCoordinate, kMaxCoordinate)); }

CRect RectFrom(int x, int y, int nWidth, int nHeight)
{
    const int nLeft = ClampCoordinate(x);
    const int nTop = ClampCoordinate(y);
    // Negative sizes become zero, so right is never left of left. For example, RectFrom(10, 10,
    // -5, 20) gives (10,10)-(10,30).
    return {nLeft, nTop, nLeft + std::max(ClampCoordinate(nWidth), 0), nTop + std::max(ClampCoordinate(nHeight), 0)};
}

bool IsSpecialHandle(HWND hWnd)
{
    // These are the four insert-after markers that SetWindowPos accepts in place of a real window.
    return hWnd == HWND_TOP || hWnd == HWND_BOTTOM || hWnd == HWND_TOPMOST || hWnd == HWND_NOTOPMOST;
}

} // namespace

// These static objects hold marker handles only. The destructor returns early for them.
const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

CWnd::CWnd() = default;

CWnd::~CWnd()
{
    // The insert-after markers are never windows (and outlive the window system).
    if (IsSpecialHandle(m_hWnd))
        return;
    // If the handle is no longer in the table, the object only forgets it.
    CWindowRecord* pRecord = RecordOf(m_hWnd);
    if (!pRecord) {
        m_hWnd = nullptr;
        return;
    }
    // Only the object attached as the record's pObject destroys the window. Any other CWnd that
    // holds the same handle leaves the window alive.
    if (pRecord->pObject == this)
        DestroyWindow();
    // A window being destroyed further up the stack loses its object now.
    if (m_hWnd)
        System().Detach(m_hWnd);
}

CWnd* CWnd::FromHandle(HWND hWnd) { return System().Wrapper(hWnd); }

CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    CWindowRecord* pRecord = RecordOf(hWnd);
    // Unlike FromHandle, this returns only an attached object and never a wrapper, so the result
    // is null for an unattached window.
    return pRecord ? pRecord->pObject : nullptr;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, const std::string& strClassName, const std::string& strWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID, void* lpParam)
{
    CREATESTRUCT cs;
    cs.lpCreateParams = lpParam;
    cs.hwndParent = pParentWnd ? pParentWnd->m_hWnd : nullptr;
    cs.nID = nID;
    // A CW_USEDEFAULT left selects the default for both x and cx. A CW_USEDEFAULT top does the
    // same for y and cy.
    const bool bDefault = rect.left == CW_USEDEFAULT;
    // The size is computed in long long so right minus left cannot overflow int before clamping.
    // For example, rect (100,50)-(400,250) gives x=100, y=50, cx=300, cy=200.
    const CRect rc = RectFrom(rect.left, rect.top, ClampCoordinate(static_cast<long long>(rect.right) - rect.left),
                              ClampCoordinate(static_cast<long long>(rect.bottom) - rect.top));
    cs.x = bDefault ? CW_USEDEFAULT : rc.left;
    cs.y = rect.top == CW_USEDEFAULT ? CW_USEDEFAULT : rc.top;
    cs.cx = bDefault ? CW_USEDEFAULT : rc.Width();
    cs.cy = rect.top == CW_USEDEFAULT ? CW_USEDEFAULT : rc.Height();
    cs.style = dwStyle;
    cs.dwExStyle = dwExStyle;
    cs.lpszName = strWindowName.c_str();
    cs.lpszClass = strClassName.c_str();
    return System().Create(cs, this) ? TRUE : FALSE;
}

BOOL CWnd::Create(const std::string& strClassName, const std::string& strWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID)
{
    // WS_CHILD is always added, so this form always creates a child window.
    return CreateEx(0, strClassName, strWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

BOOL CWnd::DestroyWindow() { return System().Destroy(m_hWnd) ? TRUE : FALSE; }

BOOL CWnd::SubclassWindow(HWND hWnd) { return System().Attach(hWnd, this) ? TRUE : FALSE; }

HWND CWnd::UnsubclassWindow()
{
    HWND hWnd = m_hWnd;
    System().Detach(hWnd);
    // The handle is returned so the caller keeps hold of the window that is no longer attached to
    // this object.
    return hWnd;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) { return DefWindowProc(message, wParam, lParam); }

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The class procedure of this handle handles the message, bypassing this object's WindowProc.
    return System().CallClassProc(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default() { return System().Default(m_hWnd); }

// FALSE means the notification was not handled here.
BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }

void CWnd::PreSubclassWindow() { }

void CWnd::PostNcDestroy() { }

LRESULT CWndHandle::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return System().Send(m_hWnd, message, wParam, lParam);
}

BOOL CWndHandle::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return System().Post(m_hWnd, message, wParam, lParam) ? TRUE : FALSE;
}

CWnd* CWnd::GetParent() const
{
    CWindowRecord* pRecord = RecordOf(m_hWnd);
    if (!pRecord)
        return nullptr;
    // A child reports its parent, and a top-level window reports its owner.
    return FromHandle(pRecord->IsChild() ? pRecord->hParent : pRecord->hOwner);
}

CWnd* CWnd::GetTopLevelParent() const
{
    CWindowRecord* pTop = System().TopLevelOf(RecordOf(m_hWnd));
    return pTop ? FromHandle(pTop->hWnd) : nullptr;
}

CWnd* CWnd::GetDlgItem(int nID) const
{
    // Only direct children are searched, in children order, and the first matching ID wins.
    if (CWindowRecord* pRecord = RecordOf(m_hWnd))
        for (HWND hChild : pRecord->children)
            if (RecordOf(hChild)->nID == static_cast<UINT_PTR>(nID))
                return FromHandle(hChild);
    return nullptr;
}

int CWnd::GetDlgCtrlID() const
{
    CWindowRecord* pRecord = RecordOf(m_hWnd);
    return pRecord ? static_cast<int>(pRecord->nID) : 0;
}

CWnd* CWnd::GetWindow(UINT nCmd) const
{
    CWindowRecord* pRecord = RecordOf(m_hWnd);
    if (!pRecord)
        return nullptr;
    if (nCmd == GW_CHILD)
        return pRecord->children.empty() ? nullptr : FromHandle(pRecord->children.front());
    if (nCmd == GW_OWNER)
        return FromHandle(pRecord->hOwner);
    // The sibling commands need a parent record, so a top-level window gets null for all of them.
    CWindowRecord* pParent = RecordOf(pRecord->hParent);
    if (!pParent)
        return nullptr;
    const std::vector<HWND>& siblings = pParent->children;
    auto it = std::find(siblings.begin(), siblings.end(), m_hWnd);
    switch (nCmd) {
    case GW_HWNDFIRST: return FromHandle(siblings.front());
    case GW_HWNDLAST: return FromHandle(siblings.back());
    case GW_HWNDNEXT: return it + 1 < siblings.end() ? FromHandle(*(it + 1)) : nullptr;
    case GW_HWNDPREV: return it != siblings.begin() ? FromHandle(*(it - 1)) : nullptr;
    default: return nullptr;
    }
}

CWnd* CWnd::GetNextDlgGroupItem(CWnd* pWndCtl, BOOL bPrevious) const
{
    if (!pWndCtl)
        return nullptr;
    return FromHandle(System().NextGroupItem(m_hWnd, pWndCtl->m_hWnd, bPrevious != FALSE));
}

BOOL CWnd::IsChild(const CWnd* pWnd) const
{
    // A window is never its own child. Descent is decided by IsInside.
    return pWnd && pWnd->m_hWnd != m_hWnd && System().IsInside(pWnd->m_hWnd, m_hWnd);
}

void CWndPlacement::GetWindowRect(LPRECT lpRect) const
{
    CWindowRecord* pRecord = RecordOf(m_hWnd);
    if (lpRect)
        *lpRect = pRecord ? System().WindowRectOnScreen(pRecord) : CRect();
}

void CWndPlacement::GetClientRect(LPRECT lpRect) const
{
    CWindowRecord* pRecord = RecordOf(m_hWnd);
    // The client rectangle always starts at (0,0), so right and bottom are its width and height.
    if (lpRect)
        *lpRect = pRecord ? CRect(0, 0, pRecord->rcClient.Width(), pRecord->rcClient.Height()) : CRect();
}

void CWndPlacement::ClientToScreen(LPPOINT lpPoint) const
{
    CWindowRecord* pRecord = RecordOf(m_hWnd);
    if (!pRecord || !lpPoint)
        return;
    // The client origin is added. For example, origin (200,100) turns client point (5,5) into
    // screen point (205,105).
    POINT pt = System().ClientOriginOnScreen(pRecord);
    lpPoint->x += pt.x;
    lpPoint->y += pt.y;
}

void CWndPlacement::ScreenToClient(LPPOINT lpPoint) const
{
    CWindowRecord* pRecord = RecordOf(m_hWnd);
    if (!pRecord || !lpPoint)
        return;
    // This is the inverse of ClientToScreen: the same origin is subtracted.
    POINT pt = System().ClientOriginOnScreen(pRecord);
    lpPoint->x -= pt.x;
    lpPoint->y -= pt.y;
}

void CWndPlacement::ScreenToClient(LPRECT lpRect) const
{
    CWindowRecord* pRecord = RecordOf(m_hWnd);
    if (!pRecord || !lpRect)
        return;
    POINT pt = System().ClientOriginOnScreen(pRecord);
    static_cast<CRect*>(lpRect)->OffsetRect(-pt.x, -pt.y);
}

void CWndPlacement::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint)
{
    // SWP_NOZORDER keeps the z position, and passing FALSE for bRepaint adds SWP_NOREDRAW.
    if (CWindowRecord* pRecord = RecordOf(m_hWnd))
        System().SetWindowPos(pRecord, nullptr, RectFrom(x, y, nWidth, nHeight),
                              SWP_NOZORDER | (bRepaint ? 0 : SWP_NOREDRAW));
}

void CWndPlacement::MoveWindow(LPCRECT lpRect, BOOL bRepaint)
{
    if (lpRect)
        MoveWindow(lpRect->left, lpRect->top, ClampCoordinate(static_cast<long long>(lpRect->right) - lpRect->left),
                   ClampCoordinate(static_cast<long long>(lpRect->bottom) - lpRect->top), bRepaint);
}

BOOL CWndPlacement::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    CWindowRecord* pRecord = RecordOf(m_hWnd);
    if (!pRecord)
        return FALSE;
    // A null pWndInsertAfter means the top of the z-order. The function returns TRUE for any known
    // window, whatever SetWindowPos did.
    HWND hInsertAfter = pWndInsertAfter ? pWndInsertAfter->m_hWnd : HWND_TOP;
    System().SetWindowPos(pRecord, hInsertAfter, RectFrom(x, y, cx, cy), nFlags);
    return TRUE;
}

BOOL CWndPlacement::ShowWindow(int nCmdShow)
{
    CWindowRecord* pRecord = RecordOf(m_hWnd);
    return pRecord && System().Show(pRecord, nCmdShow) ? TRUE : FALSE;
}

BOOL CWndPlacement::IsWindowVisible() const { return System().IsVisible(RecordOf(m_hWnd)) ? TRUE : FALSE; }

BOOL CWndPlacement::IsIconic() const
{
    CWindowRecord* pRecord = RecordOf(m_hWnd);
    return pRecord && pRecord->bIconic ? TRUE : FALSE;
}

BOOL CWndPlacement::EnableWindow(BOOL bEnable)
{
    CWindowRecord* pRecord = RecordOf(m_hWnd);
    return pRecord && System().Enable(pRecord, bEnable != FALSE) ? TRUE : FALSE;
}

BOOL CWndPlacement::IsWindowEnabled() const
{
    CWindowRecord* pRecord = RecordOf(m_hWnd);
    return pRecord && !(pRecord->dwStyle & WS_DISABLED) ? TRUE : FALSE;
}

void CWndPainting::SetWindowText(const std::string& strText)
{
    SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(strText.c_str()));
}

std::string CWndPainting::GetWindowText() const
{
    // The extra byte holds the terminator that WM_GETTEXT writes.
    const int nLength = GetWindowTextLength();
    std::string strText(static_cast<std::size_t>(nLength) + 1, '\0');
    const LRESULT nCopied = SendMessage(WM_GETTEXT, strText.size(), reinterpret_cast<LPARAM>(strText.data()));
    // The reported count is clamped to [0, length]. A handler that reports more, or a negative
    // count, therefore cannot grow the string past the text or underflow it. For example, length 5
    // with 5 copied gives a 5-character string.
    strText.resize(static_cast<std::size_t>(std::clamp<LRESULT>(nCopied, 0, nLength)));
    return strText;
}

int CWndPainting::GetWindowTextLength() const { return static_cast<int>(SendMessage(WM_GETTEXTLENGTH)); }

DWORD CWndPlacement::GetStyle() const
{
    CWindowRecord* pRecord = RecordOf(m_hWnd);
    return pRecord ? pRecord->dwStyle : 0;
}

DWORD CWndPlacement::GetExStyle() const
{
    CWindowRecord* pRecord = RecordOf(m_hWnd);
    return pRecord ? pRecord->dwExStyle : 0;
}

BOOL CWndPlacement::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    CWindowRecord* pRecord = RecordOf(m_hWnd);
    if (!pRecord)
        return FALSE;
    const DWORD dwNew = (pRecord->dwStyle & ~dwRemove) | dwAdd;
    // An unchanged style returns FALSE without applying nFlags.
    if (dwNew == pRecord->dwStyle)
        return FALSE;
    pRecord->dwStyle = dwNew;
    // Nonzero flags trigger a position update with size, position and z-order all held, so only
    // the given flags take effect.
    if (nFlags)
        SetWindowPos(nullptr, 0, 0, 0, 0, nFlags | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER);
    return TRUE;
}

CWnd* CWnd::SetFocus() { return FromHandle(System().SetFocus(m_hWnd)); }

CWnd* CWnd::GetFocus() { return FromHandle(System().Focus()); }

CWnd* CWnd::SetCapture() { return FromHandle(System().SetCapture(m_hWnd)); }

CWnd* CWnd::GetCapture() { return FromHandle(System().Capture()); }

// The third argument is not used.
UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, void*) { return System().SetTimer(m_hWnd, nIDEvent, nElapse); }

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) { return System().KillTimer(m_hWnd, nIDEvent) ? TRUE : FALSE; }

void CWndPainting::Invalidate(BOOL bErase) { InvalidateRect(nullptr, bErase); }

void CWndPainting::InvalidateRect(LPCRECT lpRect, BOOL bErase)
{
    CWindowRecord* pRecord = RecordOf(m_hWnd);
    if (!pRecord)
        return;
    // A null rectangle means the whole client area. A given rectangle is in client coordinates and
    // is clipped to the client area.
    if (lpRect) {
        CRegion area(*lpRect);
        System().InvalidateClient(pRecord, &area, bErase != FALSE);
    } else {
        System().InvalidateClient(pRecord, nullptr, bErase != FALSE);
    }
}

void CWndPainting::InvalidateRgn(const CRgn* pRgn, BOOL bErase)
{
    CWindowRecord* pRecord = RecordOf(m_hWnd);
    if (!pRecord)
        return;
    // A CRgn without state invalidates nothing, whereas a null pRgn invalidates the whole client
    // area.
    if (pRgn && pRgn->GetState())
        System().InvalidateClient(pRecord, &pRgn->GetState()->region, bErase != FALSE);
    else if (!pRgn)
        System().InvalidateClient(pRecord, nullptr, bErase != FALSE);
}

void CWndPainting::UpdateWindow()
{
    // This paints the whole tree of the top-level window that contains this window, and only if
    // some visible window anywhere has damage. Inside a round, PaintTopLevel returns at once.
    CWindowRecord* pTop = System().TopLevelOf(RecordOf(m_hWnd));
    if (pTop && System().HasDamage())
        System().PaintTopLevel(pTop);
}

// The DC covers the whole window and must go back through ReleaseDC, which returns 1 only for a DC
// opened on this window.
CDC* CWndPainting::GetWindowDC() { return System().OpenDC(m_hWnd, true); }

int CWndPainting::ReleaseDC(CDC* pDC) { return System().CloseDC(m_hWnd, pDC) ? 1 : 0; }

int CWndPlacement::SetWindowRgn(const CRgn* pRgn, BOOL bRedraw)
{
    CWindowRecord* pRecord = RecordOf(m_hWnd);
    if (!pRecord)
        return 0;
    // A CRgn without state clears the region, the same as a null pRgn. The return is 1 for any
    // known window.
    System().SetRegion(pRecord, pRgn && pRgn->GetState() ? &pRgn->GetState()->region : nullptr, bRedraw != FALSE);
    return 1;
}

int CWndPlacement::GetWindowRgn(CRgn* pRgn) const
{
    CWindowRecord* pRecord = RecordOf(m_hWnd);
    if (!pRecord || !pRgn || !pRecord->windowRegion)
        return ERROR;
    // Creating an empty region guarantees pRgn has state before the window's region is copied into
    // it. The result is that region's kind, or ERROR when the window has no region.
    pRgn->CreateRectRgn(0, 0, 0, 0);
    pRgn->GetState()->region = *pRecord->windowRegion;
    return velk::gdi::RegionKind(*pRecord->windowRegion);
}

HICON CWndPainting::SetIcon(HICON hIcon, BOOL bBigIcon)
{
    // The result is whatever the WM_SETICON handler returns, cast back to an icon handle.
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
}

HICON CWndPainting::GetIcon(BOOL bBigIcon) const
{
    return reinterpret_cast<HICON>(SendMessage(WM_GETICON, bBigIcon ? ICON_BIG : ICON_SMALL));
}

void CWndPainting::SetFont(CFont* pFont, BOOL bRedraw)
{
    // The font travels as its handle in wParam, with bRedraw in lParam.
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(pFont ? pFont->GetSafeHandle() : nullptr), bRedraw);
}

CFont* CWndPainting::GetFont() const { return reinterpret_cast<CFont*>(SendMessage(WM_GETFONT)); }

LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return System().Send(hWnd, message, wParam, lParam);
}

BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return System().Post(hWnd, message, wParam, lParam) ? TRUE : FALSE;
}

BOOL IsWindow(HWND hWnd) { return RecordOf(hWnd) ? TRUE : FALSE; }

HWND CreateWindowEx(DWORD dwExStyle, const std::string& strClassName, const std::string& strWindowName, DWORD dwStyle,
                    int x, int y, int nWidth, int nHeight, HWND hWndParent, UINT_PTR nID, void*, void* lpParam)
{
    CREATESTRUCT cs;
    cs.lpCreateParams = lpParam;
    cs.hwndParent = hWndParent;
    cs.nID = nID;
    // Each of the four values may be CW_USEDEFAULT on its own. It is replaced by 0 for clamping,
    // then restored. For example, x=CW_USEDEFAULT, y=10, nWidth=300, nHeight=CW_USEDEFAULT gives
    // cs.x=CW_USEDEFAULT, cs.y=10, cs.cx=300, cs.cy=CW_USEDEFAULT.
    const CRect rc = RectFrom(x == CW_USEDEFAULT ? 0 : x, y == CW_USEDEFAULT ? 0 : y,
                              nWidth == CW_USEDEFAULT ? 0 : nWidth, nHeight == CW_USEDEFAULT ? 0 : nHeight);
    cs.x = x == CW_USEDEFAULT ? CW_USEDEFAULT : rc.left;
    cs.y = y == CW_USEDEFAULT ? CW_USEDEFAULT : rc.top;
    cs.cx = nWidth == CW_USEDEFAULT ? CW_USEDEFAULT : rc.Width();
    cs.cy = nHeight == CW_USEDEFAULT ? CW_USEDEFAULT : rc.Height();
    cs.style = dwStyle;
    cs.dwExStyle = dwExStyle;
    cs.lpszName = strWindowName.c_str();
    cs.lpszClass = strClassName.c_str();
    // No CWnd object is passed. The unnamed pointer argument before lpParam is not used.
    return System().Create(cs, nullptr);
}

std::string GetClassName(HWND hWnd)
{
    CWindowRecord* pRecord = RecordOf(hWnd);
    return pRecord ? pRecord->strClass : std::string();
}

BOOL DestroyWindow(HWND hWnd) { return System().Destroy(hWnd) ? TRUE : FALSE; }

BOOL TrackMouseEvent(TRACKMOUSEEVENT* lpEventTrack)
{
    // A null lpEventTrack returns FALSE without calling the system.
    return lpEventTrack && System().TrackMouse(*lpEventTrack) ? TRUE : FALSE;
}

BOOL ReleaseCapture() { return System().ReleaseCapture() ? TRUE : FALSE; }

BOOL GetCursorPos(LPPOINT lpPoint)
{
    if (!lpPoint)
        return FALSE;
    *lpPoint = System().CursorPos();
    return TRUE;
}

short GetKeyState(int nVirtKey) { return System().KeyState(nVirtKey); }

int GetSystemMetrics(int nIndex)
{
    const IWindowHost* pHost = System().Host();
    // The screen size is the host's work area, which is 0 by 0 without a host. The remaining sizes
    // are fixed, and any other index gives 0.
    const CRect rcScreen = pHost ? pHost->GetWorkArea() : CRect();
    switch (nIndex) {
    case SM_CXSCREEN: return rcScreen.Width();
    case SM_CYSCREEN: return rcScreen.Height();
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CXICON:
    case SM_CYICON: return 32;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    default: return 0;
    }
}

void SetWindowExtra(HWND hWnd, std::unique_ptr<CWindowExtra> pExtra)
{
    // Assignment destroys any previous extra. For an unknown handle, pExtra is destroyed when the
    // function returns.
    if (CWindowRecord* pRecord = RecordOf(hWnd))
        pRecord->pExtra = std::move(pExtra);
}

CWindowExtra* GetWindowExtra(HWND hWnd)
{
    // The record keeps ownership. The pointer is valid only while the extra stays in place.
    CWindowRecord* pRecord = RecordOf(hWnd);
    return pRecord ? pRecord->pExtra.get() : nullptr;
}

CClientDC::CClientDC(CWnd* pWnd, Area area) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr)
{
    // For an unknown window the DC stays unprepared. Area::WholeWindow selects the window area
    // instead of the client area.
    if (CWindowRecord* pRecord = RecordOf(m_hWnd))
        System().PrepareDC(*this, pRecord, area == Area::WholeWindow, nullptr);
}

CClientDC::~CClientDC()
{
    CWindowRecord* pRecord = RecordOf(m_hWnd);
    // Drawing through this DC is not tracked in openDCs. Its visible area is added to the
    // top-level's present damage here instead, for the next present.
    if (CWindowRecord* pTop = pRecord ? System().TopLevelOf(pRecord) : nullptr)
        pTop->presentDamage.Union(GetState()->VisibleArea());
}

// Paint runs from construction to destruction. Inside a round it covers the round's region;
// outside one it covers, and validates, the current damage.
CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) { System().BeginPaint(m_hWnd, *this, m_ps); }

CPaintDC::~CPaintDC() { System().EndPaint(m_hWnd, *this); }
