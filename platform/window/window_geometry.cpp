// Where windows are: their origins in the top-level window's frame and on the screen, and the part
// of the frame a window may draw on.
#include "platform/window/window_table.h"

namespace velk::platform {

// A top-level window is the frame, so its origin is (0, 0). A child's rcWindow is in its parent's
// client coordinates, so the parent's client origin is added: a parent client origin of (4, 24)
// and a child rcWindow top-left of (10, 5) give (14, 29).
POINT CWindowTable::WindowOriginInFrame(const CWindowRecord* pRecord) const
{
    if (!pRecord->IsChild())
        return {0, 0};
    POINT pt = ClientOriginInFrame(Find(pRecord->hParent));
    return {pt.x + pRecord->rcWindow.left, pt.y + pRecord->rcWindow.top};
}

// The client's inset inside the window rect is added to the window origin, and the two functions
// recurse up to the top level. A null record, such as a missing parent, counts as (0, 0).
POINT CWindowTable::ClientOriginInFrame(const CWindowRecord* pRecord) const
{
    if (!pRecord)
        return {0, 0};
    POINT pt = WindowOriginInFrame(pRecord);
    return {pt.x + pRecord->rcClient.left - pRecord->rcWindow.left,
            pt.y + pRecord->rcClient.top - pRecord->rcWindow.top};
}

POINT CWindowTable::ClientOriginOnScreen(const CWindowRecord* pRecord) const
{
    const CWindowRecord* pTop = TopLevelOf(const_cast<CWindowRecord*>(pRecord));
    POINT pt = ClientOriginInFrame(pRecord);
    return {pt.x + pTop->rcWindow.left, pt.y + pTop->rcWindow.top};
}

CRect CWindowTable::WindowRectOnScreen(const CWindowRecord* pRecord) const
{
    const CWindowRecord* pTop = TopLevelOf(const_cast<CWindowRecord*>(pRecord));
    POINT pt = WindowOriginInFrame(pRecord);
    return CRect(CPoint(pt.x + pTop->rcWindow.left, pt.y + pTop->rcWindow.top), pRecord->rcWindow.Size());
}

// Starts from the window's rect, or its client part, then clips by each level's shape and each
// ancestor's client area up to the top level. Shapes are stored in window coordinates, so each is
// moved to that level's frame origin first.
CRegion CWindowTable::VisibleFrameArea(const CWindowRecord* pRecord, bool bClientOnly) const
{
    if (!IsVisible(pRecord))
        return {};
    POINT ptWindow = WindowOriginInFrame(pRecord);
    CRegion area(CRect(CPoint(ptWindow), pRecord->rcWindow.Size()));
    if (bClientOnly) {
        POINT ptClient = ClientOriginInFrame(pRecord);
        area.IntersectRect(CRect(CPoint(ptClient), pRecord->rcClient.Size()));
    }
    for (const CWindowRecord* pLevel = pRecord; pLevel; pLevel = Find(pLevel->hParent)) {
        if (pLevel->windowRegion) {
            CRegion shape = *pLevel->windowRegion;
            POINT pt = WindowOriginInFrame(pLevel);
            shape.Translate(pt.x, pt.y);
            area.Intersect(shape);
        }
        if (pLevel != pRecord) {
            POINT pt = ClientOriginInFrame(pLevel);
            area.IntersectRect(CRect(CPoint(pt), pLevel->rcClient.Size()));
        }
        if (!pLevel->IsChild())
            break;
    }
    return area;
}

} // namespace velk::platform
