#include "main_window_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "controls/standard_list_ctrl.h"
#include "discovery/device_manager.h"
#include "layout/layout_control.h"
#include "tests/platform/picture_files.h"

namespace fs = std::filesystem;

namespace {

const fs::path kResources = fs::path(VELK_SOURCE_DIR) / "app" / "resources";

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A program that appends its name and its arguments, one per field, to the log; the line is
// written in one piece, so that a reader never sees a start without its arguments.
void WriteStandIn(const fs::path& folder, const std::string& strName, const std::string& strLog)
{
    const fs::path path = folder / strName;
    std::ofstream(path) << "#!/bin/sh\n"
                           "line=$(basename \"$0\"); for a in \"$@\"; do line=\"$line $a\"; done\n"
                           "printf '%s\\n' \"$line\" >> '"
                        << strLog << "'\n";
    // owner_all gives the owner read, write and execute, so a PATH lookup can run the script.
    fs::permissions(path, fs::perms::owner_all);
}

// Uses integer halves: a rect (0,0,9,5) gives (4,2).
CPoint Centre(const CRect& rc) { return CPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2); }

} // namespace

SearchDeviceInfo MakeDevice(const std::string& strIP, const std::string& strHost, const std::string& strProduct)
{
    SearchDeviceInfo device = MakeDeviceInfo();
    CopyDeviceText(device.szID, "id-" + strIP);
    CopyDeviceText(device.szIP, strIP);
    CopyDeviceText(device.szHost, strHost);
    CopyDeviceText(device.szProduct, strProduct);
    CopyDeviceText(device.szVendor, "VELK");
    device.nType = DEVICE_EVENT_ANSWER;
    return device;
}

void MainWindowTest::SetUp()
{
    strFolder = TestFolder();
    // WriteDataFolder writes under this same data folder, so the window reads the layout and
    // pictures the test put there.
    setenv("XDG_DATA_HOME", (strFolder + "/data").c_str(), 1);
    unsetenv("DISPLAY");
    const fs::path bin = fs::path(strFolder) / "bin";
    fs::create_directories(bin);
    m_strStartLog = strFolder + "/starts.log";
    for (const char* szProgram : {"xdg-open", "gio", "umount"})
        WriteStandIn(bin, szProgram, m_strStartLog);
    const char* szPath = std::getenv("PATH");
    // When PATH is unset, this fallback is both the suffix used now and the value TearDown
    // restores.
    m_strOldPath = szPath ? szPath : "/usr/bin:/bin";
    setenv("PATH", (bin.string() + ":" + m_strOldPath).c_str(), 1);
    // The registry is a process-wide singleton. Clearing it here and in TearDown keeps one test's
    // devices out of the next.
    CSearchDeviceManager::Instance().Clear();
    pHost = std::make_unique<CHeadlessHost>();
    WriteDataFolder(ShippedLayout());
}

void MainWindowTest::TearDown()
{
    // The window goes first, before the host it was created on.
    pWindow.reset();
    pHost.reset();
    setenv("PATH", m_strOldPath.c_str(), 1);
    CSearchDeviceManager::Instance().Clear();
}

std::string MainWindowTest::ShippedLayout() { return ReadFile(kResources / "layout" / "150.xml"); }

void MainWindowTest::WriteDataFolder(const std::string& strLayout)
{
    const fs::path data = fs::path(strFolder) / "data" / "VELKSearchTools";
    fs::create_directories(data / "Picture");
    std::ofstream(data / "WndLayoutInfo.xml", std::ios::binary) << strLayout;
    // Only .png and .bmp files are copied, each overwriting an earlier copy, so calling this again
    // with another layout refreshes the folder.
    for (const fs::directory_entry& entry : fs::directory_iterator(kResources / "pictures")) {
        const std::string strExtension = entry.path().extension().string();
        if (strExtension == ".png" || strExtension == ".bmp")
            fs::copy_file(entry.path(), data / "Picture" / entry.path().filename(),
                          fs::copy_options::overwrite_existing);
    }
}

void MainWindowTest::OpenWindow()
{
    pWindow = std::make_unique<CDravonelDlg>();
    // An ASSERT in a void helper ends only this helper, not the calling test.
    ASSERT_TRUE(pWindow->Create());
    pHost->PumpUntilIdle();
}

void MainWindowTest::Tick()
{
    // Time moves only when the host is told to; one period is one countdown step.
    pHost->AdvanceTime(std::chrono::milliseconds(kCountdownPeriod));
    pHost->PumpUntilIdle();
}

std::vector<std::string> MainWindowTest::Column(int nColumn) const
{
    std::vector<std::string> texts;
    CStandardListCtrl* pList = pWindow->GetDeviceList();
    // A missing list yields an empty vector.
    for (int nRow = 0; pList && nRow < pList->GetItemCount(); ++nRow)
        texts.push_back(pList->GetItemText(nRow, nColumn));
    return texts;
}

std::string MainWindowTest::WaitText() const
{
    CLayoutControl* pWait = pWindow->FindTextImageControl(IDC_WAIT_MESSAGE);
    // "(none)" stands for no wait control, or a frame with no text.
    return pWait && pWait->Frame()->GetText() ? *pWait->Frame()->GetText() : std::string("(none)");
}

CWnd* MainWindowTest::Control(int nID) const
{
    // Picks the finder by ID: the list finder, the text-image finder, or otherwise the button
    // finder. It returns nullptr when nothing is found.
    CLayoutControl* pControl = nID == IDC_DEVICE_LIST    ? pWindow->FindListControl(nID)
                               : nID == IDC_WAIT_MESSAGE ? pWindow->FindTextImageControl(nID)
                                                         : pWindow->FindButton(nID);
    return pControl ? pControl->Wnd() : nullptr;
}

void MainWindowTest::ClickRow(int nRow)
{
    CRect rc;
    // Fails the helper when the row has no rectangle, for example an index past the last row.
    ASSERT_TRUE(pWindow->GetDeviceList()->GetItemRect(nRow, &rc, LVIR_BOUNDS));
    pHost->Click(pWindow->GetDeviceList(), Centre(rc));
    pHost->PumpUntilIdle();
}

void MainWindowTest::DoubleClickRow(int nRow)
{
    CRect rc;
    ASSERT_TRUE(pWindow->GetDeviceList()->GetItemRect(nRow, &rc, LVIR_BOUNDS));
    pHost->DoubleClick(pWindow->GetDeviceList(), Centre(rc));
    pHost->PumpUntilIdle();
}

void MainWindowTest::ClickBelowRows()
{
    CRect rc;
    pWindow->GetDeviceList()->GetClientRect(&rc);
    // Clicks three pixels above the list's bottom edge, centred horizontally. That point lies
    // below the last row as long as the rows do not fill the list.
    pHost->Click(pWindow->GetDeviceList(), CPoint(Centre(rc).x, rc.bottom - 3));
    pHost->PumpUntilIdle();
}

void MainWindowTest::ClickButton(int nID)
{
    CWnd* pButton = Control(nID);
    ASSERT_NE(pButton, nullptr);
    CRect rc;
    pButton->GetClientRect(&rc);
    pHost->Click(pButton, Centre(rc));
    pHost->PumpUntilIdle();
}

std::vector<std::string> MainWindowTest::StandInStarts(std::size_t nAtLeast, std::chrono::milliseconds timeout) const
{
    // Polls every 10 ms until at least nAtLeast complete lines are logged or the timeout passes.
    // It then returns what it has, which may be fewer.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::vector<std::string> starts;
    for (;;) {
        starts.clear();
        std::string strText = ReadFile(m_strStartLog);
        // A line still being written is not a start yet.
        strText.erase(strText.rfind('\n') == std::string::npos ? 0 : strText.rfind('\n') + 1);
        std::istringstream lines(strText);
        for (std::string strLine; std::getline(lines, strLine);)
            starts.push_back(strLine);
        if (starts.size() >= nAtLeast || std::chrono::steady_clock::now() >= deadline)
            return starts;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
