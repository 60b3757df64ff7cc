// The mounts that GIO's volume monitor knows (GVfs mounts among them), by their root URIs.
#pragma once

#include <string>
#include <vector>

struct GvfsMount {
    std::string strRootUri; // "smb://192.168.1.5/share/"
    std::string strName; // as file managers show it, "share on 192.168.1.5"
};

// Every mount the volume monitor lists now; empty when GIO has none. Call it on the GUI thread.
std::vector<GvfsMount> ListGvfsMounts();
