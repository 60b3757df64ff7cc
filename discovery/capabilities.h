// The process's capabilities: given up for good once port 67 is bound, and described for the
// diagnosis.
#pragma once

#include <string>

// Clears the effective, permitted, inheritable and ambient sets, and the bounding set when the
// process may change it. False, with the reason in *pError, when the kernel refused.
bool DropAllCapabilities(std::string* pError);

// True when the effective set is empty.
bool HoldsNoCapability();

// One line: the process's effective and permitted sets, and what the program file grants
// (for example "effective none, permitted none; the program file grants cap_net_bind_service").
std::string DescribeCapabilities();
