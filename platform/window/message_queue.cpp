// The queue (shared with other threads), timers and the loop's retrieval order.
#include "platform/window/message_queue.h"

#include <algorithm>

#include "platform/window/input_router.h"
#include "platform/window/painter.h"
#include "platform/window/window_table.h"

namespace velk::platform {

CMessageQueue::CMessageQueue(CWindowTable& table, CInputRouter& input, CPainter& painter)
    : m_table(table), m_input(input), m_painter(painter)
{ }

void CMessageQueue::SetHost(IWindowHost* pHost)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pHost = pHost;
}

// With no host the clock reads zero, so a timer set then is due at its period.
HostTime CMessageQueue::Now() const { return m_pHost ? m_pHost->Now() : HostTime{0}; }

void CMessageQueue::AddLive(HWND hWnd)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_live.insert(hWnd);
}

void CMessageQueue::RemoveLive(HWND hWnd)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_live.erase(hWnd);
}

void CMessageQueue::Clear()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_posted.clear();
        m_bQuit = false;
    }
    // Timers are not among the fields guarded by m_mutex, so they are cleared outside the lock.
    m_timers.clear();
}

bool CMessageQueue::Post(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The live set is checked rather than the window table, because other threads post here; a
    // window that is not in it makes the call return false and queue nothing.
    if (!m_live.count(hWnd))
        return false;
    m_posted.push_back(CQueuedMessage{MSG{hWnd, message, wParam, lParam, 0, {}}, {}});
    // The host is woken under the lock, so that it cannot be detached in between.
    if (m_pHost)
        m_pHost->Wake();
    return true;
}

void CMessageQueue::PostTask(std::function<void()> task)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A task is queued with an empty MSG; Deliver runs the task instead of handing out a message.
    m_posted.push_back(CQueuedMessage{MSG{}, std::move(task)});
    if (m_pHost)
        m_pHost->Wake();
}

void CMessageQueue::PostQuit(int nExitCode)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Quit is a flag, not a queue entry: repeated calls keep only the last code, and Peek hands it
    // out only after posts, input, painting and timers.
    m_bQuit = true;
    m_nQuitCode = nExitCode;
    if (m_pHost)
        m_pHost->Wake();
}

UINT_PTR CMessageQueue::SetTimer(HWND hWnd, UINT_PTR nID, UINT nElapse)
{
    // An unknown window or an id of 0 sets nothing and returns 0.
    if (!m_table.Find(hWnd) || nID == 0)
        return 0;
    // A period of 0 becomes 1, so at Now 100 a timer set with 0 is due at 101.
    nElapse = std::max(nElapse, 1u);
    const HostTime due = Now() + HostTime(nElapse);
    auto it = std::find_if(m_timers.begin(), m_timers.end(),
                           [&](const CTimer& timer) { return timer.hWnd == hWnd && timer.nID == nID; });
    // The same window and id replaces the old timer, which restarts its period.
    if (it != m_timers.end())
        *it = CTimer{hWnd, nID, nElapse, due};
    else
        m_timers.push_back(CTimer{hWnd, nID, nElapse, due});
    return nID;
}

bool CMessageQueue::KillTimer(HWND hWnd, UINT_PTR nID)
{
    return std::erase_if(m_timers, [&](const CTimer& timer) { return timer.hWnd == hWnd && timer.nID == nID; }) > 0;
}

void CMessageQueue::KillTimers(HWND hWnd)
{
    std::erase_if(m_timers, [&](const CTimer& timer) { return timer.hWnd == hWnd; });
}

HostTime CMessageQueue::NextDeadline() const
{
    // Start from the hover deadline; any timer replaces kNoDeadline, otherwise the earlier one
    // wins. For example, no hover deadline and timers due at 50 and 30 give 30.
    HostTime next = m_input.HoverDeadline();
    for (const CTimer& timer : m_timers)
        if (next == kNoDeadline || timer.due < next)
            next = timer.due;
    return next;
}

bool CMessageQueue::TakeDueTimer(MSG& msg)
{
    const HostTime now = Now();
    // Only the earliest timer is looked at; on a tie, the one earlier in the vector wins.
    auto it = std::min_element(m_timers.begin(), m_timers.end(),
                               [](const CTimer& a, const CTimer& b) { return a.due < b.due; });
    if (it == m_timers.end() || it->due > now)
        return false;
    // One WM_TIMER per expiry however late it is; the next one is a period from now.
    it->due = now + HostTime(it->nElapse);
    msg = MSG{it->hWnd, WM_TIMER, it->nID, 0, static_cast<DWORD>(now.count()), m_input.CursorPos()};
    return true;
}

bool CMessageQueue::TakePosted(CQueuedMessage& queued)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_posted.empty())
        return false;
    // Entries are taken in the order they were posted.
    queued = std::move(m_posted.front());
    m_posted.pop_front();
    return true;
}

bool CMessageQueue::HasPosted() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_posted.empty();
}

// A peeked message stays first in line.
void CMessageQueue::PutBack(const MSG& msg)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Input and timer messages peeked without removal land here too, ahead of newer posts. Deliver
    // stamps the time and the cursor again when they are taken.
    m_posted.push_front(CQueuedMessage{msg, {}});
}

bool CMessageQueue::Deliver(CQueuedMessage& queued, MSG& msg)
{
    if (queued.task) {
        // The task runs inside Peek and produces no message, so the loop goes on looking.
        queued.task();
        return false;
    }
    msg = queued.msg;
    msg.time = static_cast<DWORD>(Now().count());
    msg.pt = m_input.CursorPos();
    // A message whose window has been destroyed since it was posted is dropped.
    return m_table.Find(msg.hwnd) != nullptr;
}

bool CMessageQueue::TakeQuit(MSG& msg, bool bRemove)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_bQuit)
        return false;
    msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(m_nQuitCode), 0, 0, m_input.CursorPos()};
    if (bRemove)
        m_bQuit = false;
    return true;
}

// Posted messages first, then input; when none is left, damaged windows are painted and
// presented, and then due timers and the quit request are looked at.
bool CMessageQueue::Peek(MSG& msg, bool bRemove)
{
    if (m_pHost)
        m_pHost->ProcessEvents(m_pHost->Now());
    for (;;) {
        CQueuedMessage queued;
        const bool bQueued = TakePosted(queued);
        bool bFound = bQueued ? Deliver(queued, msg) : m_input.TakeInput(msg);
        if (!bQueued && !bFound) {
            // Damage is painted only when no paint is in progress; the loop then looks again for
            // posts and input.
            if (!m_painter.IsPainting() && m_painter.HasDamage()) {
                m_painter.PaintAll();
                continue;
            }
            m_painter.PresentAll();
            m_input.PostHoverIfDue();
            // Presenting or a hover message may have posted something, and that goes before
            // timers.
            if (HasPosted())
                continue;
            if (!TakeDueTimer(msg))
                return TakeQuit(msg, bRemove);
            bFound = true;
        }
        // This is reached after a task or a message for a dead window.
        if (!bFound)
            continue;
        if (!bRemove)
            PutBack(msg);
        return true;
    }
}

bool CMessageQueue::Wait(MSG& msg)
{
    while (m_pHost) {
        if (Peek(msg, true))
            return msg.message != WM_QUIT;
        // The host is left to wait until the next timer or hover deadline, or until a Wake from a
        // poster.
        m_pHost->ProcessEvents(NextDeadline());
    }
    msg = MSG{nullptr, WM_QUIT, 0, 0, 0, {}};
    return false;
}

} // namespace velk::platform
