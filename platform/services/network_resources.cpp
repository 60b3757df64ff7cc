// Network resources from GVfs root URIs and the kernel's mount table.
#include "platform/services/network_resources.h"

#include "platform/services/gvfs_mounts.h"
#include "platform/system/mount_table.h"
#include "platform/system/process.h"

#include <glib.h>

std::optional<NetworkResource> GvfsResourceFromRootUri(std::string_view strUri)
{
    // g_uri_parse needs a terminated string, and the copy also serves as both names of the result.
    std::string uri(strUri);
    GUri* pUri = g_uri_parse(uri.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (!pUri)
        return std::nullopt;
    std::optional<NetworkResource> resource;
    // Only smb URIs become resources, with the scheme compared without case; sftp, file and other
    // roots give nothing.
    if (g_ascii_strcasecmp(g_uri_get_scheme(pUri), "smb") == 0) {
        const char* szHost = g_uri_get_host(pUri);
        // The remote and local names are both the root URI, and a URI without a host gives an
        // empty host. The display name stays empty here and is filled in by ListNetworkResources.
        resource = NetworkResource{NetworkResourceKind::GvfsMount, uri, szHost ? szHost : "", uri};
    }
    g_uri_unref(pUri);
    return resource;
}

std::vector<NetworkResource> KernelResourcesFromMountInfo(std::string_view strMountInfo)
{
    std::vector<NetworkResource> resources;
    for (const KernelMount& mount : ParseMountInfo(strMountInfo)) {
        if (IsSmbFileSystem(mount.strFsType))
            resources.push_back({NetworkResourceKind::KernelMount, mount.strSource, HostOfSmbSource(mount.strSource),
                                 mount.strMountPoint});
    }
    return resources;
}

std::vector<std::string> DisconnectCommand(const NetworkResource& resource)
{
    const std::string& local = resource.strLocalName;
    // A name starting with '-' would be parsed by gio or umount as an option, so no command is
    // built; an empty name gives none either.
    if (local.empty() || local.front() == '-')
        return {};
    if (resource.nKind == NetworkResourceKind::GvfsMount)
        return {"gio", "mount", "-u", local};
    return {"umount", local};
}

std::vector<NetworkResource> NetworkResourcesFrom(const std::vector<std::string>& gvfsRootUris,
                                                  std::string_view strMountInfo)
{
    std::vector<NetworkResource> resources;
    for (const std::string& uri : gvfsRootUris) {
        if (std::optional<NetworkResource> resource = GvfsResourceFromRootUri(uri))
            resources.push_back(std::move(*resource));
    }
    for (NetworkResource& resource : KernelResourcesFromMountInfo(strMountInfo))
        resources.push_back(std::move(resource));
    return resources;
}

std::vector<NetworkResource> ListNetworkResources()
{
    // The mounts are read once, so the URIs and the names matched below come from the same
    // listing.
    const std::vector<GvfsMount> mounts = ListGvfsMounts();
    std::vector<std::string> uris;
    for (const GvfsMount& mount : mounts)
        uris.push_back(mount.strRootUri);
    std::vector<NetworkResource> resources = NetworkResourcesFrom(uris, ReadMountInfo());
    // Names are matched back by root URI on GVfs entries only; if two mounts shared a URI, the
    // later one's name would stay.
    for (NetworkResource& resource : resources)
        for (const GvfsMount& mount : mounts)
            if (resource.nKind == NetworkResourceKind::GvfsMount && resource.strLocalName == mount.strRootUri)
                resource.strDisplayName = mount.strName;
    return resources;
}

std::vector<NetworkResource> ListMappedDrives() { return KernelResourcesFromMountInfo(ReadMountInfo()); }

bool DisconnectNetworkResource(const NetworkResource& resource)
{
    std::vector<std::string> command = DisconnectCommand(resource);
    // An empty command is never started; a positive result from StartHiddenCommand counts as
    // started.
    return !command.empty() && StartHiddenCommand(command) > 0;
}
