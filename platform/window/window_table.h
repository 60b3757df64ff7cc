// Inside the window layer: the window table, the records of every window and the tree they form,
// with creation, destruction, message dispatch and the windows' geometry. It owns no queue, input
// or painting of its own: it tells those rooms what happens to windows.
#pragma once

#include <cairo.h>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/draw/gdi_internal.h"
#include "platform/window/host.h"
#include "platform/window/window.h"

namespace velk::platform {

using velk::gdi::CRegion;

class CMessageQueue;
class CInputRouter;
class CPainter;
class CTitlePublisher;

struct CWindowRecord {
    HWND hWnd = nullptr;
    std::string strClass;
    UINT nClassStyle = 0;
    WNDPROC pfnClassProc = nullptr;
    HCURSOR hCursor = nullptr;
    HBRUSH hbrBackground = nullptr;

    CWnd* pObject = nullptr; // the attached C++ object
    std::unique_ptr<CWnd> pWrapper; // what FromHandle hands out while none is attached
    std::unique_ptr<CWindowExtra> pExtra;

    HWND hParent = nullptr; // children only
    HWND hOwner = nullptr; // top-level windows only
    std::vector<HWND> children; // z-order, topmost first (creation order)

    DWORD dwStyle = 0;
    DWORD dwExStyle = 0;
    UINT_PTR nID = 0;
    std::string strText;
    CRect rcWindow; // in the parent's client coordinates (screen: top level)
    CRect rcClient; // same coordinates
    std::optional<CRegion> windowRegion; // window coordinates
    HICON hIconBig = nullptr;
    HICON hIconSmall = nullptr;
    bool bIconic = false;
    bool bDestroying = false;
    bool bFocusCues = false; // top level: the keyboard was used, focus marks show

    CRegion damage; // client coordinates
    bool bErase = false;
    bool bNcDamage = false;
    std::optional<CRegion> painting; // frame coordinates, while WM_PAINT runs
    bool bPaintErase = false;

    cairo_surface_t* pFrame = nullptr; // top level: the frame buffer (window size)
    CRegion presentDamage; // top level: window coordinates
    std::vector<std::unique_ptr<CDC>> openDCs;

    bool IsChild() const { return (dwStyle & WS_CHILD) != 0; }
    ~CWindowRecord();
};

class CWindowTable {
public:
    CWindowTable(CMessageQueue& queue, CInputRouter& input, CPainter& painter, CTitlePublisher& publisher);

    // Records and the tree (window_table.cpp).
    CWindowRecord* Find(HWND hWnd) const;
    const std::unordered_map<HWND, std::unique_ptr<CWindowRecord>>& Records() const { return m_records; }
    const std::vector<HWND>& TopLevels() const { return m_topLevels; }
    HWND Create(const CREATESTRUCT& cs, CWnd* pObject);
    bool Destroy(HWND hWnd);
    void DestroyAll();
    bool Attach(HWND hWnd, CWnd* pObject);
    void Detach(HWND hWnd);
    CWnd* Wrapper(HWND hWnd);
    CWindowRecord* TopLevelOf(CWindowRecord* pRecord) const;
    bool IsVisible(const CWindowRecord* pRecord) const;
    bool IsInside(HWND hWnd, HWND hAncestor) const;

    // Dispatch.
    LRESULT Send(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT CallClassProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Default(HWND hWnd);

    // Coordinates (window_geometry.cpp).
    POINT ClientOriginInFrame(const CWindowRecord* pRecord) const;
    POINT WindowOriginInFrame(const CWindowRecord* pRecord) const;
    POINT ClientOriginOnScreen(const CWindowRecord* pRecord) const;
    CRect WindowRectOnScreen(const CWindowRecord* pRecord) const;
    CRegion VisibleFrameArea(const CWindowRecord* pRecord, bool bClientOnly) const;

    // Placement and state (window_placement.cpp).
    void SetWindowPos(CWindowRecord* pRecord, HWND hInsertAfter, const CRect& rcNew, UINT nFlags);
    bool Show(CWindowRecord* pRecord, int nCmdShow);
    bool Enable(CWindowRecord* pRecord, bool bEnable);
    void SetRegion(CWindowRecord* pRecord, const CRegion* pRegion, bool bRedraw);
    HWND NextGroupItem(HWND hParent, HWND hControl, bool bPrevious) const;
    // What the host reports of a top-level window's native one.
    void NativeMoved(HWND hTop, POINT ptScreen);
    void NativeIconic(HWND hTop, bool bIconic);

private:
    CWindowRecord* NewRecord(const CREATESTRUCT& cs, const WNDCLASS& wndClass);
    bool CreateNative(CWindowRecord* pRecord, const CREATESTRUCT& cs);
    bool Introduce(HWND hWnd, const CREATESTRUCT& cs);
    void DestroyTree(HWND hWnd);
    void FinishDestroy(HWND hWnd);
    void Unlink(CWindowRecord* pRecord);
    CRect CalcClient(CWindowRecord* pRecord, const CRect& rcWindow);
    void ApplyWindowRect(CWindowRecord* pRecord, const CRect& rcNew, bool bRepaint, bool bFrameChanged);
    void Reorder(CWindowRecord* pRecord, HWND hInsertAfter);
    bool Hide(CWindowRecord* pRecord);
    void LoseFocusAndCapture(HWND hWnd);

    CMessageQueue& m_queue;
    CInputRouter& m_input;
    CPainter& m_painter;
    CTitlePublisher& m_publisher;

    std::unordered_map<HWND, std::unique_ptr<CWindowRecord>> m_records;
    std::vector<HWND> m_topLevels;
    std::uintptr_t m_nNextHandle = 0x10000;
    std::vector<MSG> m_current; // messages being processed, innermost last
};

} // namespace velk::platform
