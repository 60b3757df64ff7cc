// velk-search --diagnose: one short search, then everything that decides what a search can
// find, on standard output.
#pragma once

constexpr double DIAGNOSIS_WAIT_SECONDS = 2.0;

// Sends one set of queries on the started search, waits, prints the interfaces, routes,
// sockets, counts, capabilities, firewall front ends and the ranked causes. Returns 0.
int RunDiagnosis(double dWaitSeconds);
