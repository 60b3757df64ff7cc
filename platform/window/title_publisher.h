// Inside the window layer: titled top-level windows published in the window directory so that
// another process finds them (CRemoteWindow), and the messages it sends served on the GUI thread
// from the host's loop.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ipc/window_directory.h"
#include "platform/window/messages.h"

namespace velk::platform {

struct CWindowRecord;
class CWindowTable;
class CMessageQueue;

class CTitlePublisher {
public:
    CTitlePublisher(CWindowTable& table, CMessageQueue& queue);

    bool StartPublishing(const std::string& strFolder);
    void StopPublishing();
    void PublishTitle(CWindowRecord* pRecord);
    void WithdrawTitle(HWND hWnd);
    std::vector<int> PollDescriptors() const;
    void ServeDescriptor(int nFd);

private:
    LRESULT ServeRemote(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);

    CWindowTable& m_table;
    CMessageQueue& m_queue;
    std::unique_ptr<CWindowDirectory> m_pDirectory;
};

} // namespace velk::platform
