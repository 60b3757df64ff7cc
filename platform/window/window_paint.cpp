// Damage and painting: WM_NCPAINT, WM_ERASEBKGND and WM_PAINT to damaged windows, parents before
// children and lower siblings before higher ones, into the top-level window's frame buffer; the
// host then presents what changed, once per round.
#include "platform/window/window_system.h"

#include <algorithm>

namespace velk::platform {

namespace {

// Returns the client rectangle in the window's own client coordinates, so its origin is always
// 0,0; for example, rcClient (10,30)-(110,80) gives (0,0)-(100,50).
CRect ClientArea(const CWindowRecord* pRecord) { return {0, 0, pRecord->rcClient.Width(), pRecord->rcClient.Height()}; }

} // namespace

// Replaces the top-level window's frame surface with a new one as large as its window rectangle,
// so whatever the old surface held is gone.
void CWindowSystem::ResizeFrame(CWindowRecord* pRecord)
{
    cairo_surface_destroy(pRecord->pFrame);
    // A window too large for a frame shows nothing rather than failing.
    pRecord->pFrame = velk::gdi::CreateOpaqueSurface(pRecord->rcWindow.Width(), pRecord->rcWindow.Height());
    // Present damage described pixels of the discarded surface, so it no longer means anything.
    pRecord->presentDamage.Clear();
}

// The requested area is in client coordinates, and null means the whole client area; an area that
// misses the client rectangle changes nothing, not even the erase flag.
void CWindowSystem::InvalidateClient(CWindowRecord* pRecord, const CRegion* pArea, bool bErase)
{
    CRegion area(ClientArea(pRecord));
    if (pArea)
        area.Intersect(*pArea);
    if (area.IsEmpty())
        return;
    pRecord->damage.Union(area);
    // The erase request is sticky: once any invalidation asks for it, it stays until Validate
    // empties the damage or a paint round consumes it.
    pRecord->bErase = pRecord->bErase || bErase;
}

void CWindowSystem::InvalidateWhole(CWindowRecord* pRecord)
{
    // Damages the whole client area with erase, and also marks the frame ring for WM_NCPAINT.
    InvalidateClient(pRecord, nullptr, true);
    pRecord->bNcDamage = true;
}

void CWindowSystem::InvalidateParentUnder(CWindowRecord* pRecord)
{
    // This uses the child's current rectangle, so a caller that runs it before moving, hiding or
    // reshaping the child damages the parent where the child used to be.
    CWindowRecord* pParent = Find(pRecord->hParent);
    if (!pParent)
        return;
    // A child's window rectangle is in its parent's client coordinates already.
    CRegion area(pRecord->rcWindow);
    InvalidateClient(pParent, &area, true);
}

// Null validates everything; otherwise only the given client-coordinate area is removed.
void CWindowSystem::Validate(CWindowRecord* pRecord, const CRegion* pArea)
{
    if (pArea)
        pRecord->damage.Subtract(*pArea);
    else
        pRecord->damage.Clear();
    // A pending erase survives a partial validation and is dropped only when no damage is left;
    // frame damage is never touched here.
    if (pRecord->damage.IsEmpty())
        pRecord->bErase = false;
}

// Damage on hidden windows doesn't count, so it waits until the window and all its ancestors are
// visible.
bool CWindowSystem::HasDamage() const
{
    for (const auto& [hWnd, pRecord] : m_records)
        if ((!pRecord->damage.IsEmpty() || pRecord->bNcDamage) && IsVisible(pRecord.get()))
            return true;
    return false;
}

void CWindowSystem::PaintAll()
{
    // A copy, because painting sends messages whose handlers may create or destroy top-level
    // windows and so change m_topLevels during the loop; Find skips any that are gone.
    std::vector<HWND> tops = m_topLevels;
    for (HWND hTop : tops)
        if (CWindowRecord* pTop = Find(hTop))
            PaintTopLevel(pTop);
}

namespace {

// Paint order: a window, then its children from the bottom of their z-order to the top.
void CollectPaintOrder(const CWindowSystem& system, HWND hWnd, std::vector<HWND>& order)
{
    // The handle goes in even without a record, and PaintTopLevel skips it then; children are
    // walked in reverse because a child's list keeps the topmost first (Reorder inserts HWND_TOP
    // at the front), so for children [A,B,C] the order is parent, C, B, A.
    order.push_back(hWnd);
    if (const CWindowRecord* pRecord = system.Find(hWnd))
        for (auto it = pRecord->children.rbegin(); it != pRecord->children.rend(); ++it)
            CollectPaintOrder(system, *it, order);
}

} // namespace

void CWindowSystem::PaintTopLevel(CWindowRecord* pTop)
{
    // A paint requested from inside a handler during a round is dropped; damage added meanwhile
    // stays on the records for the next round.
    if (m_bPainting)
        return;
    const HWND hTop = pTop->hWnd;
    std::vector<HWND> order;
    CollectPaintOrder(*this, hTop, order);
    // Clearing the damage keeps HasDamage from reporting these windows again and again when
    // nothing can ever paint them.
    if (!pTop->pFrame) {
        // A window without a frame (too large, or empty) has nothing to paint into.
        for (HWND hWnd : order) {
            if (CWindowRecord* pRecord = Find(hWnd)) {
                Validate(pRecord, nullptr);
                pRecord->bNcDamage = false;
            }
        }
        return;
    }
    // Set before the first message is sent, so that nested calls return early.
    m_bPainting = true;
    // What earlier windows repaint is damage for every later window over it.
    CRegion repainted;
    for (HWND hWnd : order) {
        CWindowRecord* pRecord = Find(hWnd);
        if (!pRecord || !IsVisible(pRecord))
            continue;
        const CRegion windowArea = VisibleFrameArea(pRecord, false);
        const CRegion clientArea = VisibleFrameArea(pRecord, true);
        // The ring is the non-client frame: the window area without its client area, which is
        // empty for a window with no frame.
        CRegion ring = windowArea;
        ring.Subtract(clientArea);
        // Pixels that a lower window or the parent has just repainted under this window are
        // overwritten, so this window must repaint them even if it had no damage there.
        CRegion inherited = repainted;
        inherited.Intersect(windowArea);

        // Damage is kept in client coordinates and moved into the frame here; with client origin
        // (4,24), damage (0,0)-(10,10) becomes (4,24)-(14,34).
        CRegion clientPaint = pRecord->damage;
        POINT ptClient = ClientOriginInFrame(pRecord);
        clientPaint.Translate(ptClient.x, ptClient.y);
        clientPaint.Union(inherited);
        clientPaint.Intersect(clientArea);
        CRegion ringPaint = inherited;
        ringPaint.Intersect(ring);
        // The frame is painted when it was flagged or when repainting beneath reached the ring,
        // but never when there is no ring.
        const bool bNcPaint = (pRecord->bNcDamage || !ringPaint.IsEmpty()) && !ring.IsEmpty();
        // Inherited damage always forces an erase, because what lies beneath has been painted
        // over.
        const bool bErase = pRecord->bErase || !inherited.IsEmpty();
        // Cleared before any message goes out, so damage that handlers add survives into the next
        // round instead of being wiped.
        pRecord->damage.Clear();
        pRecord->bErase = false;
        pRecord->bNcDamage = false;

        if (bNcPaint) {
            // The ring is counted as repainted before WM_NCPAINT, so windows higher up that
            // overlap it repaint there too.
            repainted.Union(ring);
            Send(hWnd, WM_NCPAINT, 1, 0);
        }
        // Re-found because the WM_NCPAINT handler may have destroyed the window.
        if (clientPaint.IsEmpty() || !(pRecord = Find(hWnd)))
            continue;
        repainted.Union(clientPaint);
        // BeginPaint reads painting and bPaintErase to learn the area and the erase state of this
        // round.
        pRecord->painting = clientPaint;
        pRecord->bPaintErase = bErase;
        if (bErase) {
            CDC dc;
            PrepareDC(dc, pRecord, false, &clientPaint);
            // A nonzero WM_ERASEBKGND result means the background was erased, so WM_PAINT then
            // sees fErase FALSE; zero leaves fErase TRUE.
            pRecord->bPaintErase = !Send(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(&dc), 0);
        }
        if ((pRecord = Find(hWnd)) == nullptr)
            continue;
        Send(hWnd, WM_PAINT, 0, 0);
        // Resetting painting makes a later BeginPaint outside a round fall back to the window's
        // current damage.
        if ((pRecord = Find(hWnd)) != nullptr)
            pRecord->painting.reset();
    }
    if ((pTop = Find(hTop)) != nullptr)
        pTop->presentDamage.Union(repainted);
    // Cleared before presenting, so the round counts as finished even when no host or nothing to
    // show remains.
    m_bPainting = false;
    if (pTop && m_pHost && !pTop->presentDamage.IsEmpty()) {
        m_pHost->PresentNativeWindow(hTop, FrameView(pTop->pFrame), pTop->presentDamage.Rects());
        // Each round presents its changes once and starts the next round with nothing pending.
        pTop->presentDamage.Clear();
    }
}

// Presents damage gathered outside paint rounds, from CloseDC, EndPaint on a caller's DC and
// ExposeFrame, clipped to the frame's bounds; the damage is cleared even when clipping leaves
// nothing.
void CWindowSystem::PresentAll()
{
    if (!m_pHost)
        return;
    for (HWND hTop : m_topLevels) {
        CWindowRecord* pTop = Find(hTop);
        if (!pTop || pTop->presentDamage.IsEmpty() || !pTop->pFrame)
            continue;
        pTop->presentDamage.IntersectRect(CRect(0, 0, pTop->rcWindow.Width(), pTop->rcWindow.Height()));
        if (!pTop->presentDamage.IsEmpty())
            m_pHost->PresentNativeWindow(hTop, FrameView(pTop->pFrame), pTop->presentDamage.Rects());
        pTop->presentDamage.Clear();
    }
}

void CWindowSystem::PrepareDC(CDC& dc, const CWindowRecord* pRecord, bool bWholeWindow, const CRegion* pFrameClip) const
{
    // Drawing always lands in the top-level window's frame; the origin makes a window draw in its
    // own client or window coordinates, and the clip is its visible area, narrowed by an optional
    // clip in frame coordinates.
    const CWindowRecord* pTop = TopLevelOf(const_cast<CWindowRecord*>(pRecord));
    CRegion clip = VisibleFrameArea(pRecord, !bWholeWindow);
    if (pFrameClip)
        clip.Intersect(*pFrameClip);
    POINT ptOrigin = bWholeWindow ? WindowOriginInFrame(pRecord) : ClientOriginInFrame(pRecord);
    velk::gdi::InitTargetDC(dc, pTop ? pTop->pFrame : nullptr, ptOrigin, clip);
}

// The DC belongs to the record's openDCs, so the pointer stays valid until CloseDC, or until the
// record and its list are destroyed.
CDC* CWindowSystem::OpenDC(HWND hWnd, bool bWholeWindow)
{
    CWindowRecord* pRecord = Find(hWnd);
    if (!pRecord)
        return nullptr;
    auto pDC = std::make_unique<CDC>();
    PrepareDC(*pDC, pRecord, bWholeWindow, nullptr);
    pRecord->openDCs.push_back(std::move(pDC));
    return pRecord->openDCs.back().get();
}

bool CWindowSystem::CloseDC(HWND hWnd, CDC* pDC)
{
    CWindowRecord* pRecord = Find(hWnd);
    // Only a DC that was opened for this same window can be closed here; any other pointer returns
    // false and is left alone.
    if (!pRecord || !pDC)
        return false;
    auto it = std::find_if(pRecord->openDCs.begin(), pRecord->openDCs.end(),
                           [pDC](const std::unique_ptr<CDC>& p) { return p.get() == pDC; });
    if (it == pRecord->openDCs.end())
        return false;
    // What was drawn outside a paint round is presented at the next idle moment.
    if (CWindowRecord* pTop = TopLevelOf(pRecord))
        pTop->presentDamage.Union(pDC->GetState()->VisibleArea());
    pRecord->openDCs.erase(it);
    return true;
}

void CWindowSystem::BeginPaint(HWND hWnd, CDC& dc, PAINTSTRUCT& ps)
{
    // ps.hdc is set even when the window is unknown; ps then covers nothing.
    ps = PAINTSTRUCT{};
    ps.hdc = &dc;
    CWindowRecord* pRecord = Find(hWnd);
    if (!pRecord)
        return;
    CRegion area;
    // Inside a round, the area is the one PaintTopLevel computed and has already validated.
    if (pRecord->painting) {
        area = *pRecord->painting;
        ps.fErase = pRecord->bPaintErase ? TRUE : FALSE;
    } else {
        // Outside a paint round, painting covers (and validates) whatever is damaged now.
        area = pRecord->damage;
        POINT pt = ClientOriginInFrame(pRecord);
        area.Translate(pt.x, pt.y);
        ps.fErase = pRecord->bErase ? TRUE : FALSE;
        Validate(pRecord, nullptr);
    }
    PrepareDC(dc, pRecord, false, &area);
    // rcPaint is the bounds of what the DC may draw on, moved back to client coordinates; with
    // client origin (4,24), bounds (14,34)-(54,74) give (10,10)-(50,50), and an empty rectangle is
    // left unmoved.
    CRect rcPaint = dc.GetState()->VisibleArea().Bounds();
    if (!rcPaint.IsRectEmpty()) {
        POINT pt = ClientOriginInFrame(pRecord);
        rcPaint.OffsetRect(-pt.x, -pt.y);
    }
    ps.rcPaint = rcPaint;
}

void CWindowSystem::EndPaint(HWND hWnd, CDC& dc)
{
    // What was painted on a caller-owned DC is queued for the next present before the DC is
    // deleted.
    if (CWindowRecord* pRecord = Find(hWnd)) {
        if (CWindowRecord* pTop = TopLevelOf(pRecord))
            pTop->presentDamage.Union(dc.GetState()->VisibleArea());
    }
    dc.DeleteDC();
}

CDC* CWindowSystem::BeginPaint(HWND hWnd, PAINTSTRUCT& ps)
{
    CWindowRecord* pRecord = Find(hWnd);
    if (!pRecord)
        return nullptr;
    // This DC is owned by openDCs, and EndPaint closes it through CloseDC, which queues its
    // visible area for presenting.
    pRecord->openDCs.push_back(std::make_unique<CDC>());
    CDC* pDC = pRecord->openDCs.back().get();
    BeginPaint(hWnd, *pDC, ps);
    return pDC;
}

void CWindowSystem::EndPaint(HWND hWnd, const PAINTSTRUCT& ps) { CloseDC(hWnd, ps.hdc); }

void CWindowSystem::ExposeFrame(HWND hTop, const CRect& rc)
{
    // The rectangle is in frame coordinates and is only queued; PresentAll shows it and clips it
    // to the frame's bounds.
    if (CWindowRecord* pTop = Find(hTop); pTop && !pTop->IsChild())
        pTop->presentDamage.UnionRect(rc);
}

} // namespace velk::platform
