// Inside the window layer: the painter. Damage collects per window; a paint round sends
// WM_NCPAINT, WM_ERASEBKGND and WM_PAINT to damaged windows, parents before children and lower
// siblings before higher ones, into the top-level window's frame buffer (the double buffer), and the
// host then presents what changed, once per round.
#pragma once

#include <cairo.h>

#include "platform/draw/gdi_internal.h"
#include "platform/window/host.h"
#include "platform/window/window.h"

namespace velk::platform {

using velk::gdi::CRegion;

struct CWindowRecord;
class CWindowTable;
class CMessageQueue;

class CPainter {
public:
    CPainter(CWindowTable& table, CMessageQueue& queue);

    // Damage.
    void InvalidateClient(CWindowRecord* pRecord, const CRegion* pArea, bool bErase);
    void InvalidateWhole(CWindowRecord* pRecord);
    void InvalidateParentUnder(CWindowRecord* pRecord);
    void Validate(CWindowRecord* pRecord, const CRegion* pArea);
    bool HasDamage() const;

    // Paint rounds and presenting the frame buffers.
    bool IsPainting() const { return m_bPainting; }
    void PaintAll();
    void PaintTopLevel(CWindowRecord* pTop);
    void PresentAll();
    void ResizeFrame(CWindowRecord* pRecord);
    // The host lost part of a native window's picture: it is presented again from the frame.
    void ExposeFrame(HWND hTop, const CRect& rc);

    // Device contexts on a window's part of the frame.
    void PrepareDC(CDC& dc, const CWindowRecord* pRecord, bool bWholeWindow, const CRegion* pFrameClip) const;
    CDC* OpenDC(HWND hWnd, bool bWholeWindow);
    bool CloseDC(HWND hWnd, CDC* pDC);
    void BeginPaint(HWND hWnd, CDC& dc, PAINTSTRUCT& ps);
    void EndPaint(HWND hWnd, CDC& dc);
    CDC* BeginPaint(HWND hWnd, PAINTSTRUCT& ps);
    void EndPaint(HWND hWnd, const PAINTSTRUCT& ps);

private:
    void DiscardDamage(const std::vector<HWND>& order);
    void PaintWindow(HWND hWnd, CRegion& repainted);
    void PaintClient(HWND hWnd, const CRegion& clientPaint, bool bErase);

    CWindowTable& m_table;
    CMessageQueue& m_queue;
    bool m_bPainting = false;
};

// The frame buffer of a top-level window as plain pixels.
CPixelView FrameView(cairo_surface_t* pFrame);

} // namespace velk::platform
