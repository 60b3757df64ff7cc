// What a program of the search does first thing in main(): binds port 67 while it may, then
// gives up every capability for the rest of its life. The bound socket and the bind's outcome
// stay here until the search adopts the one and the diagnosis reads the other.
#pragma once

#include "discovery/broadcast_port.h"

#include <string>

// Binds the broadcast port and drops every capability. False when the capabilities could
// not be dropped (the reason in *pError): the program must then end.
bool PrivilegedStart(std::string* pError);

// The outcome of the bind at start-up; nPort 0 when PrivilegedStart never ran.
const CPortBind& StartupPortBind();

// The socket bound at start-up, handed over once (-1 afterwards, or when the bind failed).
int TakeStartupSocket();
