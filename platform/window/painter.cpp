// Damage and painting: WM_NCPAINT, WM_ERASEBKGND and WM_PAINT to damaged windows, parents before
// children and lower siblings before higher ones, into the top-level window's frame buffer; the
// host then presents what changed, once per round.
#include "platform/window/painter.h"

#include <algorithm>

#include "platform/window/message_queue.h"
#include "platform/window/window_table.h"

namespace velk::platform {

namespace {

// Damage is kept in these coordinates, with (0,0) at the client area's top-left corner. For
// example, rcClient (10,20)-(110,70) gives (0,0)-(100,50).
CRect ClientArea(const CWindowRecord* pRecord) { return {0, 0, pRecord->rcClient.Width(), pRecord->rcClient.Height()}; }

// Paint order: a window, then its children from the bottom of their z-order to the top.
void CollectPaintOrder(const CWindowTable& table, HWND hWnd, std::vector<HWND>& order)
{
    // The window goes in before its subtree, so a parent always paints before its children.
    // Children are walked from the back of the vector, so the front entry is painted last. For
    // example, parent P with children [A, B], where B has child C, gives the order P, B, C, A.
    order.push_back(hWnd);
    if (const CWindowRecord* pRecord = table.Find(hWnd))
        for (auto it = pRecord->children.rbegin(); it != pRecord->children.rend(); ++it)
            CollectPaintOrder(table, *it, order);
}

// The part of a window's client area to paint: its damage, and what was painted over it.
CRegion ClientPaint(const CWindowTable& table, const CWindowRecord* pRecord, const CRegion& inherited,
                    const CRegion& clientArea)
{
    // Damage is stored in client coordinates. The translation moves it into frame coordinates so
    // it can be merged with inherited and clipped to clientArea, both of which are frame regions.
    // For example, damage (0,0)-(10,10) with the client origin at (40,30) becomes (40,30)-(50,40).
    CRegion clientPaint = pRecord->damage;
    const POINT ptClient = table.ClientOriginInFrame(pRecord);
    clientPaint.Translate(ptClient.x, ptClient.y);
    clientPaint.Union(inherited);
    clientPaint.Intersect(clientArea);
    return clientPaint;
}

} // namespace

CPainter::CPainter(CWindowTable& table, CMessageQueue& queue) : m_table(table), m_queue(queue) { }

void CPainter::ResizeFrame(CWindowRecord* pRecord)
{
    // The old surface is released before the new one replaces it, so the record never holds two.
    cairo_surface_destroy(pRecord->pFrame);
    // A window too large for a frame shows nothing rather than failing.
    pRecord->pFrame = velk::gdi::CreateOpaqueSurface(pRecord->rcWindow.Width(), pRecord->rcWindow.Height());
    // Pending present rectangles described the old surface, so they are dropped along with it.
    pRecord->presentDamage.Clear();
}

void CPainter::InvalidateClient(CWindowRecord* pRecord, const CRegion* pArea, bool bErase)
{
    // A null pArea means the whole client area. Any given area is clipped to the client rectangle,
    // in client coordinates.
    CRegion area(ClientArea(pRecord));
    if (pArea)
        area.Intersect(*pArea);
    // An invalidation that falls wholly outside the client area leaves both the damage and the
    // erase flag untouched.
    if (area.IsEmpty())
        return;
    pRecord->damage.Union(area);
    // The erase request is sticky: it stays set until Validate empties the damage.
    pRecord->bErase = pRecord->bErase || bErase;
}

void CPainter::InvalidateWhole(CWindowRecord* pRecord)
{
    InvalidateClient(pRecord, nullptr, true);
    // This makes the next round send WM_NCPAINT, provided the window has a visible non-client
    // ring.
    pRecord->bNcDamage = true;
}

void CPainter::InvalidateParentUnder(CWindowRecord* pRecord)
{
    // A window without a parent record (a top-level window) damages nothing. Otherwise the
    // parent's client area under this window's rectangle is damaged, with erase.
    CWindowRecord* pParent = m_table.Find(pRecord->hParent);
    if (!pParent)
        return;
    // A child's window rectangle is in its parent's client coordinates already.
    CRegion area(pRecord->rcWindow);
    InvalidateClient(pParent, &area, true);
}

void CPainter::Validate(CWindowRecord* pRecord, const CRegion* pArea)
{
    if (pArea)
        pRecord->damage.Subtract(*pArea);
    else
        pRecord->damage.Clear();
    // Erase is cleared only once nothing is left. A partial validation keeps the erase pending for
    // the remaining damage. bNcDamage is not touched here.
    if (pRecord->damage.IsEmpty())
        pRecord->bErase = false;
}

bool CPainter::HasDamage() const
{
    // Damage on windows that are not visible does not count. It stays stored until they are
    // painted or validated.
    for (const auto& [hWnd, pRecord] : m_table.Records())
        if ((!pRecord->damage.IsEmpty() || pRecord->bNcDamage) && m_table.IsVisible(pRecord.get()))
            return true;
    return false;
}

void CPainter::PaintAll()
{
    // The loop iterates a copy, and each handle is looked up again, because a message handler in
    // an earlier round may destroy windows.
    std::vector<HWND> tops = m_table.TopLevels();
    for (HWND hTop : tops)
        if (CWindowRecord* pTop = m_table.Find(hTop))
            PaintTopLevel(pTop);
}

void CPainter::PaintTopLevel(CWindowRecord* pTop)
{
    // This is a re-entrancy guard. A round requested from inside a handler, for example through
    // UpdateWindow, returns at once and leaves the damage for a later round.
    if (m_bPainting)
        return;
    const HWND hTop = pTop->hWnd;
    std::vector<HWND> order;
    CollectPaintOrder(m_table, hTop, order);
    // With no frame to draw into, damage across the whole tree is dropped. Otherwise HasDamage
    // would keep reporting it.
    if (!pTop->pFrame) {
        DiscardDamage(order);
        return;
    }
    m_bPainting = true;
    // What earlier windows repaint is damage for every later window over it.
    CRegion repainted;
    for (HWND hWnd : order)
        PaintWindow(hWnd, repainted);
    // The top-level record is looked up again because handlers may have destroyed it during the
    // round.
    if ((pTop = m_table.Find(hTop)) != nullptr)
        pTop->presentDamage.Union(repainted);
    m_bPainting = false;
    // Without a host, presentDamage is kept, because PresentAll also needs a host.
    if (pTop && m_queue.Host() && !pTop->presentDamage.IsEmpty()) {
        m_queue.Host()->PresentNativeWindow(hTop, FrameView(pTop->pFrame), pTop->presentDamage.Rects());
        pTop->presentDamage.Clear();
    }
}

// A window without a frame (too large, or empty) has nothing to paint into.
void CPainter::DiscardDamage(const std::vector<HWND>& order)
{
    for (HWND hWnd : order) {
        if (CWindowRecord* pRecord = m_table.Find(hWnd)) {
            // Both the client damage and the non-client flag are cleared for every window in the
            // tree.
            Validate(pRecord, nullptr);
            pRecord->bNcDamage = false;
        }
    }
}

// One window's turn in a paint round: its own damage, and whatever the windows painted before it
// in this round drew over it.
void CPainter::PaintWindow(HWND hWnd, CRegion& repainted)
{
    CWindowRecord* pRecord = m_table.Find(hWnd);
    // A hidden window keeps its damage and adds nothing to repainted. Windows over it are
    // therefore not repainted on its account.
    if (!pRecord || !m_table.IsVisible(pRecord))
        return;
    const CRegion windowArea = m_table.VisibleFrameArea(pRecord, false);
    const CRegion clientArea = m_table.VisibleFrameArea(pRecord, true);
    // ring is the visible non-client part (border, caption) in frame coordinates. It is empty for
    // a window whose client area fills it, so such a window never gets WM_NCPAINT.
    CRegion ring = windowArea;
    ring.Subtract(clientArea);
    // inherited is whatever earlier windows in this round painted inside this window's visible
    // area.
    CRegion inherited = repainted;
    inherited.Intersect(windowArea);

    const CRegion clientPaint = ClientPaint(m_table, pRecord, inherited, clientArea);
    CRegion ringPaint = inherited;
    ringPaint.Intersect(ring);
    // Painting over the ring also forces WM_NCPAINT. For example, a parent repaint that covers a
    // child's border gives the child WM_NCPAINT even though its bNcDamage is false.
    const bool bNcPaint = (pRecord->bNcDamage || !ringPaint.IsEmpty()) && !ring.IsEmpty();
    const bool bErase = pRecord->bErase || !inherited.IsEmpty();
    // Damage and flags are cleared before any message is sent. Invalidations made by the handlers
    // themselves therefore survive as damage for a later round.
    Validate(pRecord, nullptr);
    pRecord->bNcDamage = false;

    if (bNcPaint) {
        // The whole ring, not just ringPaint, counts as painted over for the windows that follow.
        repainted.Union(ring);
        m_table.Send(hWnd, WM_NCPAINT, 1, 0);
    }
    // The WM_NCPAINT handler may have destroyed the window, so it is looked up again before client
    // painting.
    if (clientPaint.IsEmpty() || !m_table.Find(hWnd))
        return;
    repainted.Union(clientPaint);
    PaintClient(hWnd, clientPaint, bErase);
}

void CPainter::PaintClient(HWND hWnd, const CRegion& clientPaint, bool bErase)
{
    CWindowRecord* pRecord = m_table.Find(hWnd);
    // painting holds the frame-coordinate region that BeginPaint reads during this round.
    // bPaintErase tells it whether erasing is still owed.
    pRecord->painting = clientPaint;
    pRecord->bPaintErase = bErase;
    if (bErase) {
        CDC dc;
        PrepareDC(dc, pRecord, false, &clientPaint);
        // The DC is passed in wParam, clipped to clientPaint. A nonzero result means the
        // background was erased, so the PAINTSTRUCT's fErase becomes FALSE.
        const bool bErased = m_table.Send(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(&dc), 0) != 0;
        if ((pRecord = m_table.Find(hWnd)) == nullptr)
            return;
        pRecord->bPaintErase = !bErased;
    }
    m_table.Send(hWnd, WM_PAINT, 0, 0);
    // Resetting painting makes a later BeginPaint outside a round fall back to the stored damage.
    if ((pRecord = m_table.Find(hWnd)) != nullptr)
        pRecord->painting.reset();
}

void CPainter::PresentAll()
{
    if (!m_queue.Host())
        return;
    for (HWND hTop : m_table.TopLevels()) {
        CWindowRecord* pTop = m_table.Find(hTop);
        if (!pTop || pTop->presentDamage.IsEmpty() || !pTop->pFrame)
            continue;
        // Exposed and drawn areas can reach past the frame, so they are clipped to its size. For
        // example, an 800x600 window exposed at (700,500)-(900,700) presents (700,500)-(800,600).
        // The damage is cleared even when nothing remains.
        pTop->presentDamage.IntersectRect(CRect(0, 0, pTop->rcWindow.Width(), pTop->rcWindow.Height()));
        if (!pTop->presentDamage.IsEmpty())
            m_queue.Host()->PresentNativeWindow(hTop, FrameView(pTop->pFrame), pTop->presentDamage.Rects());
        pTop->presentDamage.Clear();
    }
}

void CPainter::ExposeFrame(HWND hTop, const CRect& rc)
{
    // Child windows have no frame of their own, so their exposures are ignored. rc is in frame
    // coordinates and is presented at the end of the next round or by PresentAll.
    if (CWindowRecord* pTop = m_table.Find(hTop); pTop && !pTop->IsChild())
        pTop->presentDamage.UnionRect(rc);
}

void CPainter::PrepareDC(CDC& dc, const CWindowRecord* pRecord, bool bWholeWindow, const CRegion* pFrameClip) const
{
    const CWindowRecord* pTop = m_table.TopLevelOf(const_cast<CWindowRecord*>(pRecord));
    // The clip is the visible window or client area in frame coordinates, cut further by
    // pFrameClip, which is also in frame coordinates.
    CRegion clip = m_table.VisibleFrameArea(pRecord, !bWholeWindow);
    if (pFrameClip)
        clip.Intersect(*pFrameClip);
    // The origin makes drawing coordinate (0,0) the window's or the client area's top-left corner
    // inside the top-level frame.
    POINT ptOrigin = bWholeWindow ? m_table.WindowOriginInFrame(pRecord) : m_table.ClientOriginInFrame(pRecord);
    velk::gdi::InitTargetDC(dc, pTop ? pTop->pFrame : nullptr, ptOrigin, clip);
}

CDC* CPainter::OpenDC(HWND hWnd, bool bWholeWindow)
{
    CWindowRecord* pRecord = m_table.Find(hWnd);
    if (!pRecord)
        return nullptr;
    // The record's openDCs owns the DC. The returned pointer stays valid until CloseDC removes it.
    auto pDC = std::make_unique<CDC>();
    PrepareDC(*pDC, pRecord, bWholeWindow, nullptr);
    pRecord->openDCs.push_back(std::move(pDC));
    return pRecord->openDCs.back().get();
}

bool CPainter::CloseDC(HWND hWnd, CDC* pDC)
{
    CWindowRecord* pRecord = m_table.Find(hWnd);
    if (!pRecord || !pDC)
        return false;
    auto it = std::find_if(pRecord->openDCs.begin(), pRecord->openDCs.end(),
                           [pDC](const std::unique_ptr<CDC>& p) { return p.get() == pDC; });
    // Only a DC opened on this same window is found. A DC opened on another window returns false.
    if (it == pRecord->openDCs.end())
        return false;
    // What was drawn outside a paint round is presented at the next idle moment.
    if (CWindowRecord* pTop = m_table.TopLevelOf(pRecord))
        pTop->presentDamage.Union(pDC->GetState()->VisibleArea());
    pRecord->openDCs.erase(it);
    return true;
}

void CPainter::BeginPaint(HWND hWnd, CDC& dc, PAINTSTRUCT& ps)
{
    // ps is reset and hdc set even for an unknown window, so the caller still gets a DC, but an
    // unprepared one.
    ps = PAINTSTRUCT{};
    ps.hdc = &dc;
    CWindowRecord* pRecord = m_table.Find(hWnd);
    if (!pRecord)
        return;
    CRegion area;
    if (pRecord->painting) {
        // Inside a round the region is already in frame coordinates and already validated by
        // PaintWindow.
        area = *pRecord->painting;
        ps.fErase = pRecord->bPaintErase ? TRUE : FALSE;
    } else {
        // Outside a paint round, painting covers (and validates) whatever is damaged now.
        area = pRecord->damage;
        POINT pt = m_table.ClientOriginInFrame(pRecord);
        // Damage is in client coordinates, so it is moved into frame coordinates to match
        // PrepareDC's clip.
        area.Translate(pt.x, pt.y);
        ps.fErase = pRecord->bErase ? TRUE : FALSE;
        Validate(pRecord, nullptr);
    }
    PrepareDC(dc, pRecord, false, &area);
    // rcPaint is the bounds of the DC's final visible area, moved back into client coordinates.
    // For example, visible (40,30)-(50,40) with the client origin at (40,30) gives (0,0)-(10,10).
    CRect rcPaint = dc.GetState()->VisibleArea().Bounds();
    if (!rcPaint.IsRectEmpty()) {
        POINT pt = m_table.ClientOriginInFrame(pRecord);
        rcPaint.OffsetRect(-pt.x, -pt.y);
    }
    ps.rcPaint = rcPaint;
}

void CPainter::EndPaint(HWND hWnd, CDC& dc)
{
    if (CWindowRecord* pRecord = m_table.Find(hWnd)) {
        if (CWindowRecord* pTop = m_table.TopLevelOf(pRecord))
            pTop->presentDamage.Union(dc.GetState()->VisibleArea());
    }
    dc.DeleteDC();
}

CDC* CPainter::BeginPaint(HWND hWnd, PAINTSTRUCT& ps)
{
    CWindowRecord* pRecord = m_table.Find(hWnd);
    if (!pRecord)
        return nullptr;
    // The DC lives in openDCs so that EndPaint can hand ps.hdc to CloseDC, which also records the
    // present damage.
    pRecord->openDCs.push_back(std::make_unique<CDC>());
    CDC* pDC = pRecord->openDCs.back().get();
    BeginPaint(hWnd, *pDC, ps);
    return pDC;
}

void CPainter::EndPaint(HWND hWnd, const PAINTSTRUCT& ps) { CloseDC(hWnd, ps.hdc); }

CPixelView FrameView(cairo_surface_t* pFrame)
{
    if (!pFrame)
        return {};
    // The flush completes pending cairo drawing so the pixel data is current. The view points into
    // the surface's own memory and stays valid only while the surface lives. A null frame gives an
    // empty view.
    cairo_surface_flush(pFrame);
    return {reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(pFrame)),
            cairo_image_surface_get_width(pFrame), cairo_image_surface_get_height(pFrame),
            cairo_image_surface_get_stride(pFrame)};
}

} // namespace velk::platform
