// Inside the window layer: the message queue (posted messages and tasks, shared with other
// threads), the timers, and the order in which the loop hands out what is due. The queue also keeps
// the attached host, which it wakes when something is posted.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "platform/window/host.h"
#include "platform/window/messages.h"

namespace velk::platform {

class CWindowTable;
class CInputRouter;
class CPainter;

struct CTimer {
    HWND hWnd = nullptr;
    UINT_PTR nID = 0;
    UINT nElapse = 0;
    HostTime due{0};
};

struct CQueuedMessage {
    MSG msg;
    std::function<void()> task; // a task for the GUI thread instead of a message
};

class CMessageQueue {
public:
    CMessageQueue(CWindowTable& table, CInputRouter& input, CPainter& painter);

    void SetHost(IWindowHost* pHost);
    IWindowHost* Host() const { return m_pHost; }
    HostTime Now() const;
    // The windows that messages may be posted to, as other threads see them.
    void AddLive(HWND hWnd);
    void RemoveLive(HWND hWnd);
    // Forgets everything queued (the host is going).
    void Clear();

    // Any thread.
    bool Post(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    void PostTask(std::function<void()> task);
    void PostQuit(int nExitCode);

    // GUI thread.
    bool Peek(MSG& msg, bool bRemove);
    bool Wait(MSG& msg);
    UINT_PTR SetTimer(HWND hWnd, UINT_PTR nID, UINT nElapse);
    bool KillTimer(HWND hWnd, UINT_PTR nID);
    void KillTimers(HWND hWnd);
    HostTime NextDeadline() const;

private:
    bool TakePosted(CQueuedMessage& queued);
    bool HasPosted() const;
    bool Deliver(CQueuedMessage& queued, MSG& msg);
    void PutBack(const MSG& msg);
    bool TakeQuit(MSG& msg, bool bRemove);
    bool TakeDueTimer(MSG& msg);

    CWindowTable& m_table;
    CInputRouter& m_input;
    CPainter& m_painter;

    // Shared with other threads: the host (so that it cannot be detached while a poster wakes it),
    // the posted messages, the live windows and the quit request are under m_mutex.
    mutable std::mutex m_mutex;
    IWindowHost* m_pHost = nullptr;
    std::deque<CQueuedMessage> m_posted;
    std::unordered_set<HWND> m_live;
    bool m_bQuit = false;
    int m_nQuitCode = 0;

    std::vector<CTimer> m_timers;
};

} // namespace velk::platform
