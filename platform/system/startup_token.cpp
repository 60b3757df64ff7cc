/*
 * Takes the launcher's startup token from the environment once, keeps it for the life of the
 * process, and reads the X server time from the token's last "_TIME" part.
 */
#include "platform/system/startup_token.h"

#include <cstdlib>

const std::string& LauncherStartupToken()
{
    static const std::string strToken = [] {
        std::string strFound;
        for (const char* szName : {"DESKTOP_STARTUP_ID", "XDG_ACTIVATION_TOKEN"}) {
            const char* szValue = std::getenv(szName);
            // Both variables are unset even when the first one already supplied the token, so a
            // process started later inherits neither of them.
            if (strFound.empty() && szValue)
                strFound = szValue;
            unsetenv(szName);
        }
        return strFound;
    }();
    return strToken;
}

unsigned long StartupTokenTime(const std::string& strToken)
{
    const std::string::size_type nAt = strToken.rfind("_TIME");
    if (nAt == std::string::npos)
        return 0;
    unsigned long nTime = 0;
    for (std::string::size_type i = nAt + 5; i < strToken.size(); ++i) {
        const char c = strToken[i];
        // Any non-digit after the last "_TIME" gives 0: "x_TIME123" gives 123, "x_TIME12a" gives
        // 0, and a bare "_TIME" gives 0. The division test stops before nTime * 10 can pass 32
        // bits.
        if (c < '0' || c > '9' || nTime > 0xFFFFFFFFUL / 10)
            return 0;
        nTime = nTime * 10 + static_cast<unsigned long>(c - '0');
    }
    return nTime <= 0xFFFFFFFFUL ? nTime : 0;
}
