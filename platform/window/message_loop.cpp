// The message loop's functions over the window system's queue.
#include "platform/window/message_loop.h"

#include "platform/window/window_system.h"

using velk::platform::CWindowSystem;

BOOL GetMessage(MSG* lpMsg)
{
    MSG msg;
    // Wait gives FALSE both for WM_QUIT and when no host is attached; either way msg holds a
    // WM_QUIT record, with exit code 0 in the no-host case.
    BOOL bResult = CWindowSystem::Get().Wait(msg) ? TRUE : FALSE;
    // A null lpMsg is allowed: the message is still taken from the queue and simply discarded.
    if (lpMsg)
        *lpMsg = msg;
    return bResult;
}

BOOL PeekMessage(MSG* lpMsg, UINT wRemoveMsg)
{
    MSG msg;
    // Without PM_REMOVE the queue pushes the message back to its front, so the next call sees it
    // again.
    if (!CWindowSystem::Get().Peek(msg, (wRemoveMsg & PM_REMOVE) != 0))
        return FALSE;
    if (lpMsg)
        *lpMsg = msg;
    return TRUE;
}

LRESULT DispatchMessage(const MSG* lpMsg)
{
    // Messages with no window, such as WM_QUIT, are not sent anywhere and give 0.
    if (!lpMsg || !lpMsg->hwnd)
        return 0;
    return CWindowSystem::Get().Send(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

void PostQuitMessage(int nExitCode) { CWindowSystem::Get().PostQuit(nExitCode); }

void PostTask(std::function<void()> fn) { CWindowSystem::Get().PostTask(std::move(fn)); }

int PumpUntilIdle()
{
    int nDispatched = 0;
    MSG msg;
    while (PeekMessage(&msg, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Taking WM_QUIT cleared the pending quit, so it is posted again with the same code; a
            // later GetMessage still ends the loop.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        DispatchMessage(&msg);
        ++nDispatched;
    }
    return nDispatched;
}
