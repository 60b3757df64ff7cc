/*
 * Builds and compares SearchDeviceInfo records whose text fields are fixed arrays of
 * DEVICE_TEXT_SIZE bytes. CopyDeviceText writes into the fields and DeviceText reads them back, so
 * a field is compared by its text up to the first zero and never by the bytes after it.
 */
#include "discovery/device_info.h"

#include <algorithm>
#include <cstring>

SearchDeviceInfo MakeDeviceInfo()
{
    SearchDeviceInfo info;
    // Every byte, padding included, is zeroed before the two reserved fields get their fixed
    // values.
    std::memset(&info, 0, sizeof info);
    info.nReserved1 = 60;
    info.nReserved2 = 0;
    return info;
}

void CopyDeviceText(char (&szField)[DEVICE_TEXT_SIZE], std::string_view text)
{
    // One byte is kept for the terminating zero, so a text of DEVICE_TEXT_SIZE bytes or more keeps
    // only its first DEVICE_TEXT_SIZE - 1.
    const std::size_t nCopy = std::min(text.size(), DEVICE_TEXT_SIZE - 1);
    std::memset(szField, 0, DEVICE_TEXT_SIZE);
    if (nCopy > 0)
        std::memcpy(szField, text.data(), nCopy);
}

std::string_view DeviceText(const char (&szField)[DEVICE_TEXT_SIZE])
{
    // A field with no zero in it is read to its full size and not past its end.
    const void* pEnd = std::memchr(szField, '\0', DEVICE_TEXT_SIZE);
    const std::size_t nLength =
        pEnd ? static_cast<std::size_t>(static_cast<const char*>(pEnd) - szField) : DEVICE_TEXT_SIZE;
    return {szField, nLength};
}

bool IsSameDeviceText(const char (&a)[DEVICE_TEXT_SIZE], const char (&b)[DEVICE_TEXT_SIZE])
{
    return DeviceText(a) == DeviceText(b);
}

// nType and the two reserved fields are not compared, so records that differ only there count as
// identical.
bool IsIdenticalDevice(const SearchDeviceInfo& a, const SearchDeviceInfo& b)
{
    return IsSameDeviceText(a.szID, b.szID) && IsSameDeviceText(a.szIP, b.szIP) &&
           IsSameDeviceText(a.szHost, b.szHost) && IsSameDeviceText(a.szProduct, b.szProduct) &&
           IsSameDeviceText(a.szExtra, b.szExtra) && IsSameDeviceText(a.szOSVersion, b.szOSVersion) &&
           IsSameDeviceText(a.szVendor, b.szVendor);
}
