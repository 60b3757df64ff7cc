// The application object and its message loop.
#include "platform/window/app.h"

#include <cerrno>

#include "platform/window/message_loop.h"

namespace {

// Points at the most recently constructed CWinApp; the destructor clears it only while it still
// points at that object.
CWinApp* g_pApp = nullptr;

// program_invocation_short_name is glibc's base name of argv[0]; "program" is used only if it is
// null.
std::string ProgramName() { return program_invocation_short_name ? program_invocation_short_name : "program"; }

} // namespace

CWinApp::CWinApp(const std::string& strAppName) : m_strAppName(strAppName.empty() ? ProgramName() : strAppName)
{
    g_pApp = this;
}

CWinApp::~CWinApp()
{
    if (g_pApp == this)
        g_pApp = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::Run()
{
    MSG msg;
    for (;;) {
        // Checked before each wait: once the main window's handle is gone, the loop ends even
        // though no WM_QUIT arrived, and m_nExitCode keeps its current value.
        if (m_pMainWnd && !m_pMainWnd->GetSafeHwnd())
            break;
        if (!GetMessage(&msg)) {
            // GetMessage returns false for WM_QUIT, whose wParam carries the exit code that
            // ExitInstance returns.
            m_nExitCode = static_cast<int>(msg.wParam);
            break;
        }
        DispatchMessage(&msg);
    }
    return ExitInstance();
}

int CWinApp::ExitInstance() { return m_nExitCode; }

CWinApp* AfxGetApp() { return g_pApp; }

CWnd* AfxGetMainWnd() { return g_pApp ? g_pApp->m_pMainWnd : nullptr; }
