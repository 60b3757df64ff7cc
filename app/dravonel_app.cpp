// Start-up and shutdown of the program.
#include "app/dravonel_app.h"

#include "app/language_table.h"
#include "discovery/device_manager.h"
#include "discovery/privileged_start.h"
#include "discovery/search_coordinator.h"
#include "platform/controls/message_box.h"
#include "platform/ipc/remote_window.h"
#include "platform/system/runtime_folder.h"
#include "platform/system/startup_token.h"

CDravonelApp::CDravonelApp() = default;

CDravonelApp::~CDravonelApp() = default;

BOOL CDravonelApp::InitInstance()
{
    CWinApp::InitInstance();
    m_pInstanceMarker = std::make_unique<CInstanceMarker>(kProductName);
    const MarkerState nState = m_pInstanceMarker->GetState();
    if (nState == MarkerState::Failed) {
        ShowMarkerFailure();
        m_nExitCode = 1;
        return FALSE;
    }
    if (nState == MarkerState::AlreadyExists) {
        // A copy that is still starting has no window yet: then nothing is sent.
        CRemoteWindow running = CRemoteWindow::FindWindow(kProductName);
        // The launcher's token lets the running copy's window take the focus on today's desktops.
        running.SetActivationToken(LauncherStartupToken());
        if (running.IsValid())
            running.SendMessage(WM_BRING_TO_FRONT, 0, 0);
        return FALSE;
    }
    if (!PrepareDataFolder()) {
        ShowFailureMessage();
        m_nExitCode = 1;
        return FALSE;
    }
    StartDeviceSearch();
    m_bSearchStarted = true;
    RunMainWindow();
    return FALSE;
}

int CDravonelApp::ExitInstance()
{
    if (m_bSearchStarted) {
        StopDeviceSearch();
        m_bSearchStarted = false;
    }
    m_pInstanceMarker.reset();
    return CWinApp::ExitInstance();
}

int CDravonelApp::GetLanguageIndex() { return LanguageIndexOf(GetSystemLanguage()); }

void CDravonelApp::StartDeviceSearch()
{
    CSearchSettings settings;
    settings.nBroadcastSocket = TakeStartupSocket();
    StartSearch(CSearchDeviceManager::Instance(), settings);
}

void CDravonelApp::StopDeviceSearch() { StopSearch(); }

LANGID CDravonelApp::GetSystemLanguage() { return GetSystemDefaultLangID(); }

void CDravonelApp::ShowMarkerFailure()
{
    std::string strProblem;
    const std::string strFolder = GetRuntimeFolder(&strProblem);
    if (!strFolder.empty())
        strProblem =
            "the marker of the running copy cannot be made in " + strFolder + " (a file of another user in its place?)";
    AfxMessageBox(std::string(kProductName) + " cannot start: " + strProblem, MB_OK | MB_ICONWARNING);
}

void CDravonelApp::ShowFailureMessage()
{
    // The message's own words stay as they are; what failed and why follow on a line of their own.
    std::string strText = FailureMessageOf(GetLanguageIndex());
    strText += "\n";
    if (!m_strFailedPath.empty())
        strText += m_strFailedPath + ": ";
    strText += m_strFailureReason;
    AfxMessageBox(strText, MB_OK | MB_ICONWARNING);
}
