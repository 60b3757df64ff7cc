// Shared pieces of the platform tests: a headless host per test, test window classes and a probe
// window that records the messages it gets and paints itself in one colour.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/host/host_headless.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"

// Gives every platform test a fresh headless host and, before each test, registers two test window
// classes: a plain one and one that also asks for double-click messages. CProbeWnd records each
// message it receives in received and lets a test's onMessage hook answer any message first. It
// can also append its paint, erase and non-client paint events, tagged with its name, to a shared
// log, so one vector shows the painting order across several windows. Unless the hook answers, a
// painting probe fills its client area with clrPaint, and everything else goes to CWnd's default
// handling. MakeTop and MakeChild wrap CreateEx in ASSERT_TRUE, so a failed creation is reported
// as a fatal failure at that call.
inline constexpr const char* kPlainClass = "VelkTestPlain";
inline constexpr const char* kDoubleClickClass = "VelkTestDoubleClick";

// AfxRegisterClass accepts a name that is already registered (window_test checks this), so calling
// this from every test's SetUp is harmless.
inline void RegisterTestClasses()
{
    WNDCLASS wc;
    wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    wc.lpszClassName = kPlainClass;
    AfxRegisterClass(&wc);
    // The same structure is reused, so the second class keeps the background brush and differs
    // only in the double-click style and its name.
    wc.style = CS_DBLCLKS;
    wc.lpszClassName = kDoubleClickClass;
    AfxRegisterClass(&wc);
}

class CProbeWnd : public CWnd {
public:
    explicit CProbeWnd(std::string strName = "", std::vector<std::string>* pLog = nullptr)
        : m_strName(std::move(strName)), m_pLog(pLog)
    { }

    // Return true to answer a message with nResult instead of the probe's own handling.
    std::function<bool(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& nResult)> onMessage;
    // Opaque blue by default; tests change it to tell probes apart by colour.
    COLORREF clrPaint = RGB(0, 0, 255);
    // When false, WM_PAINT and WM_ERASEBKGND fall through to CWnd's default handling.
    bool bPaints = true;
    std::vector<MSG> received;

    // Each comparison adds 1 when the message matches and 0 when it does not, so duplicates are
    // all counted.
    int Count(UINT message) const
    {
        int n = 0;
        for (const MSG& msg : received)
            n += msg.message == message;
        return n;
    }
    // Keeps the arrival order and repeats, dropping every message not in interesting.
    std::vector<UINT> Sequence(const std::vector<UINT>& interesting) const
    {
        std::vector<UINT> sequence;
        for (const MSG& msg : received)
            if (std::find(interesting.begin(), interesting.end(), msg.message) != interesting.end())
                sequence.push_back(msg.message);
        return sequence;
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Recording happens before the hook runs, so messages the hook answers are still counted.
        received.push_back(MSG{m_hWnd, message, wParam, lParam, 0, {}});
        if (m_pLog && (message == WM_PAINT || message == WM_ERASEBKGND || message == WM_NCPAINT))
            m_pLog->push_back(m_strName + (message == WM_PAINT        ? ":paint"
                                           : message == WM_ERASEBKGND ? ":erase"
                                                                      : ":ncpaint"));
        // Stays 0 if the hook claims a message without setting a result.
        LRESULT nResult = 0;
        if (onMessage && onMessage(message, wParam, lParam, nResult))
            return nResult;
        if (bPaints && message == WM_PAINT) {
            CPaintDC dc(this);
            CRect rc;
            GetClientRect(&rc);
            dc.FillSolidRect(&rc, clrPaint);
            return 0;
        }
        // TRUE reports the background as erased, so the class brush does not paint over the
        // probe's colour.
        if (bPaints && message == WM_ERASEBKGND)
            return TRUE;
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    std::string m_strName;
    // Not owned; when set, the vector must outlive the probe.
    std::vector<std::string>* m_pLog;
};

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterTestClasses(); }

    // A visible top-level popup window at rc (screen coordinates).
    void MakeTop(CWnd& wnd, const CRect& rc = CRect(100, 100, 300, 250), const char* szClass = kPlainClass,
                 DWORD dwStyle = WS_POPUP | WS_VISIBLE)
    {
        ASSERT_TRUE(wnd.CreateEx(0, szClass, "top", dwStyle, rc, nullptr, 0));
    }
    void MakeChild(CWnd& wnd, CWnd& parent, const CRect& rc, UINT nID = 100, const char* szClass = kPlainClass,
                   DWORD dwStyle = WS_CHILD | WS_VISIBLE)
    {
        ASSERT_TRUE(wnd.CreateEx(0, szClass, "", dwStyle, rc, &parent, nID));
    }

    // A fixture member, so each test gets its own host.
    CHeadlessHost host;
};
