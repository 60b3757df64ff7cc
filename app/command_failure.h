// Programs the window starts on the user's behalf (xdg-open, gio, umount): when one fails, the
// user hears what could not be done and why, and its error output goes to the diagnostic log.
#pragma once

#include <functional>
#include <string>

#include "platform/system/process.h"

// The words for a failed outcome, such as "Could not open smb://192.168.1.5/." and the reason on
// a second line; empty when it succeeded. strAction is what the user asked for, "open URL".
std::string CommandFailureText(const std::string& strAction, const CommandOutcome& outcome);

// The end handler of a command started for strAction: a failure's error output goes to the
// diagnostic log (or standard error while the log is off) and its words to a message box shown
// on the GUI thread. Safe from any thread.
std::function<void(CommandOutcome)> ReportFailureOf(std::string strAction);
