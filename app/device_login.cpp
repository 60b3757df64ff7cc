/*
 * Turns a device's address text into its web page URL and opens it with the desktop's default
 * handler, reporting any failure through ReportFailureOf.
 */
#include "app/device_login.h"

#include "app/command_failure.h"
#include "app/device_address.h"
#include "platform/system/process.h"

std::string DeviceLoginUrl(std::string_view strIPText)
{
    const std::optional<std::string> address = ParseDeviceAddress(strIPText);
    return address ? "http://" + *address : std::string();
}

bool LogInToDevice(std::string_view strIPText)
{
    const std::string strUrl = DeviceLoginUrl(strIPText);
    return !strUrl.empty() && OpenWithDefaultHandler(strUrl, ReportFailureOf("open " + strUrl)) > 0;
}
