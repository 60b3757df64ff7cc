// The test seam that lets the real program's test read the device list: it answers only when its
// variable asks, and then as the list shows.
#include "main_window_fixture.h"

#include <cstdlib>

#include "app/device_list_queries.h"
#include "discovery/device_manager.h"

namespace {

TEST_F(MainWindowTest, TheDeviceListQueriesAnswerOnlyWhenTheirVariableAsks)
{
    OpenWindow();
    CSearchDeviceManager::Instance().AddOrMerge(MakeDevice("192.168.1.1", "alpha", "WIFI DISK"));
    CSearchDeviceManager::Instance().AddOrMerge(MakeDevice("no address", "bravo", "WIFI DISK"));
    Tick();
    ASSERT_EQ(Column(1).size(), 2u);

    unsetenv(kDeviceListQueriesVariable);
    InstallDeviceListQueries(*pWindow);
    EXPECT_EQ(pWindow->SendMessage(WM_QUERY_DEVICE_ROW_COUNT), 0);

    setenv(kDeviceListQueriesVariable, "1", 1);
    InstallDeviceListQueries(*pWindow);
    unsetenv(kDeviceListQueriesVariable);
    EXPECT_EQ(pWindow->SendMessage(WM_QUERY_DEVICE_ROW_COUNT), 2);
    // The newest device is the top row.
    EXPECT_EQ(pWindow->SendMessage(WM_QUERY_DEVICE_ROW_ADDRESS, 0), -1) << "a row whose text is no address";
    EXPECT_EQ(pWindow->SendMessage(WM_QUERY_DEVICE_ROW_ADDRESS, 1), 0xC0A80101);
    EXPECT_EQ(pWindow->SendMessage(WM_QUERY_DEVICE_ROW_ADDRESS, 2), -1) << "no such row";
    EXPECT_EQ(pWindow->SendMessage(WM_QUERY_DEVICE_ROW_ADDRESS, static_cast<WPARAM>(-1)), -1) << "no such row";
}

} // namespace
