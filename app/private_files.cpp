/*
 * Creates folders only their owner can use and replaces files whole. MakePrivateFolder makes or
 * checks a folder; ReplaceFile opens the target's folder without following a link and checks that
 * folder. It then writes the bytes to a randomly named new file inside that folder through the
 * folder's descriptor, and renames it over the target. Every failure returns the strerror text or
 * a short reason, and success returns nothing. CDescriptor closes each opened descriptor on every
 * return path.
 */
#include "app/private_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int TEMPORARY_NAME_TRIES = 16;

// The system's text for the errno value; callers read errno before any other call can change it.
std::string Reason(int nError) { return std::strerror(nError); }

// Why a folder we found is not ours to write into, or nothing.
std::optional<std::string> ForeignFolderReason(const struct stat& st)
{
    // Checked in this order, so a link is reported as a link before being reported as a
    // non-directory. Ownership is compared against the effective user id.
    if (S_ISLNK(st.st_mode))
        return "a symbolic link stands where the folder belongs; remove it so that the folder can be made";
    if (!S_ISDIR(st.st_mode))
        return std::string(std::strerror(ENOTDIR)) + "; move it away so that the folder can be made";
    if (st.st_uid != geteuid())
        return "the folder belongs to user " + std::to_string(st.st_uid) + ", not to you (user " +
               std::to_string(geteuid()) + "), so it is not used; remove it or have it removed";
    return std::nullopt;
}

// Loops over partial writes and retries after EINTR. A write of zero bytes sets errno to ENOSPC,
// so on false the caller always finds errno set.
bool WriteAll(int nFd, std::span<const unsigned char> bytes)
{
    while (!bytes.empty()) {
        const ssize_t nWritten = write(nFd, bytes.data(), bytes.size());
        if (nWritten < 0 && errno == EINTR)
            continue;
        if (nWritten == 0)
            errno = ENOSPC;
        if (nWritten <= 0)
            return false;
        bytes = bytes.subspan(static_cast<std::size_t>(nWritten));
    }
    return true;
}

std::string TemporaryName(const std::string& strName)
{
    // Seeded once per thread. For "config.xml" the name reads ".config.xml.<16 hex digits>.tmp",
    // hidden by its leading dot; 16 digits plus the terminator fill the 17 bytes.
    static thread_local std::mt19937_64 random{std::random_device{}()};
    char szSuffix[17];
    std::snprintf(szSuffix, sizeof szSuffix, "%016llx", static_cast<unsigned long long>(random()));
    return "." + strName + "." + szSuffix + ".tmp";
}

// Closes a descriptor when it goes.
struct CDescriptor {
    int nFd = -1;
    ~CDescriptor()
    {
        if (nFd >= 0)
            close(nFd);
    }
};

} // namespace

std::optional<std::string> MakePrivateFolder(const std::string& strPath)
{
    // EEXIST is accepted here because the lstat check below validates whatever stands at the path,
    // new or old.
    if (mkdir(strPath.c_str(), 0700) != 0 && errno != EEXIST)
        return Reason(errno);
    struct stat st { };
    // lstat, so a link at the path is seen as a link and not followed.
    if (lstat(strPath.c_str(), &st) != 0)
        return Reason(errno);
    if (auto reason = ForeignFolderReason(st))
        return reason;
    // A folder of an older version, or made under a loose umask, is closed now.
    if ((st.st_mode & 077) != 0 && chmod(strPath.c_str(), 0700) != 0)
        return Reason(errno);
    return std::nullopt;
}

std::optional<std::string> ReplaceFile(const std::string& strPath, std::span<const unsigned char> bytes)
{
    // "a/b" gives folder "a" and name "b"; "b" gives folder "."; "/b" gives an empty folder and
    // "a/" an empty name, and both are rejected.
    const std::size_t nSlash = strPath.rfind('/');
    const std::string strFolder = nSlash == std::string::npos ? "." : strPath.substr(0, nSlash);
    const std::string strName = nSlash == std::string::npos ? strPath : strPath.substr(nSlash + 1);
    if (strName.empty() || strFolder.empty())
        return "not a file name";

    // Every later call goes through this descriptor, so the folder that was checked is the one
    // written into even if the path changes meanwhile.
    CDescriptor folder{open(strFolder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    if (folder.nFd < 0)
        return "its folder: " + Reason(errno);
    struct stat st { };
    if (fstat(folder.nFd, &st) != 0)
        return "its folder: " + Reason(errno);
    if (auto reason = ForeignFolderReason(st))
        return "its folder: " + *reason;

    std::string strTemporary;
    CDescriptor file;
    // O_EXCL makes a taken name fail with EEXIST, which tries a fresh name, up to 16 times; any
    // other error ends the attempt.
    for (int nTry = 0; nTry < TEMPORARY_NAME_TRIES && file.nFd < 0; ++nTry) {
        strTemporary = TemporaryName(strName);
        file.nFd = openat(folder.nFd, strTemporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (file.nFd < 0 && errno != EEXIST)
            return "a new file beside it: " + Reason(errno);
    }
    if (file.nFd < 0)
        return "no free name for a new file beside it";
    // A full disk must not leave a cut file behind that start-up calls written.
    const bool bWritten = WriteAll(file.nFd, bytes);
    // Saved at once because close can overwrite errno.
    const int nWriteError = errno;
    const int nFd = file.nFd;
    // Taken from the guard so that close runs exactly once here and its result is checked.
    file.nFd = -1;
    if (!bWritten || close(nFd) != 0) {
        // The write's error when the write failed, else close's.
        const int nError = bWritten ? errno : nWriteError;
        unlinkat(folder.nFd, strTemporary.c_str(), 0);
        return Reason(nError);
    }
    // The rename stays within one folder, so the target is replaced by the complete new file in a
    // single step; on failure the new file is removed.
    if (renameat(folder.nFd, strTemporary.c_str(), folder.nFd, strName.c_str()) != 0) {
        const int nError = errno;
        unlinkat(folder.nFd, strTemporary.c_str(), 0);
        return Reason(nError);
    }
    return std::nullopt;
}
