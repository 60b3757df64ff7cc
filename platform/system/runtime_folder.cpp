// Finds or makes the runtime folder; nothing is followed or trusted that the user does not own.
#include "platform/system/runtime_folder.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every byte of the text is folded into the hash in order (XOR, then multiply, wrapping modulo
// 2^64), so the same text gives the same value on every run; RuntimeEntryName relies on this to
// keep apart names whose first 24 letters and digits are the same.
std::uint64_t Fnv1a64(std::string_view text)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// Plain ASCII ranges that do not depend on the locale; any byte of 128 or above, such as part of a
// UTF-8 character, is never taken into a file name.
bool IsAsciiLetterOrDigit(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// lstat reports a symbolic link as a link, so a link to a directory fails S_ISDIR here. The mode
// bits are not checked, which is what lets RuntimeFolderFrom tighten a folder of its own that is
// open to others.
bool IsOwnDirectory(const std::string& strPath, uid_t nUid)
{
    struct stat st { };
    return lstat(strPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == nUid;
}

// Runs only after the fallback was refused. It looks at the folder again to name the first check
// that fails: missing (with lstat's errno text), not a directory, wrong owner, or, when all of
// those pass, open to group or others.
std::string FallbackProblem(const std::string& strFallback, uid_t nUid)
{
    struct stat st { };
    std::string strWhat;
    if (lstat(strFallback.c_str(), &st) != 0)
        strWhat = std::string("cannot be made: ") + std::strerror(errno);
    else if (!S_ISDIR(st.st_mode))
        strWhat = "is not a folder";
    else if (st.st_uid != nUid)
        strWhat = "belongs to user " + std::to_string(st.st_uid) + ", not to user " + std::to_string(nUid);
    else
        strWhat = "is open to other users";
    return "no private runtime folder: XDG_RUNTIME_DIR is unset or not a folder of your own closed to "
           "others, and " +
           strFallback + " " + strWhat + "; remove " + strFallback +
           " or set XDG_RUNTIME_DIR to a folder of your own with mode 0700";
}

} // namespace

bool IsPrivateFolder(const std::string& strPath, uid_t nUid)
{
    struct stat st { };
    return lstat(strPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == nUid && (st.st_mode & 077) == 0;
}

std::string RuntimeFolderFrom(std::string_view strXdgRuntimeDir, std::string_view strFallbackParent, uid_t nUid,
                              std::string* pProblem)
{
    std::string xdg(strXdgRuntimeDir);
    while (xdg.size() > 1 && xdg.back() == '/')
        xdg.pop_back();
    // Trailing slashes are removed first ("/run/user/1000/" becomes "/run/user/1000", while "/"
    // stays as it is). An empty or relative value fails starts_with('/') and falls through to the
    // fallback.
    if (xdg.starts_with('/') && IsPrivateFolder(xdg, nUid))
        return xdg;

    std::string fallback = std::string(strFallbackParent) + "/velk-" + std::to_string(nUid);
    // The result of mkdir is ignored. An existing folder (EEXIST) and one that could not be made
    // are both judged by the checks below. The umask can only clear bits of 0700, never add any.
    mkdir(fallback.c_str(), 0700);
    // A folder of our own with loose rights (an old umask, a copy) is tightened; one that belongs
    // to somebody else is never used, because its owner could read or replace what we put there.
    if (IsOwnDirectory(fallback, nUid) && !IsPrivateFolder(fallback, nUid))
        chmod(fallback.c_str(), 0700);
    // Checked again after chmod: if chmod failed, or the path is a link, a file or another user's
    // folder, this check fails and the problem is reported.
    if (IsPrivateFolder(fallback, nUid))
        return fallback;
    // pProblem is optional and is written only on failure; a successful call leaves it untouched.
    if (pProblem)
        *pProblem = FallbackProblem(fallback, nUid);
    return {};
}

std::string GetRuntimeFolder(std::string* pProblem)
{
    const char* szXdg = std::getenv("XDG_RUNTIME_DIR");
    // An unset XDG_RUNTIME_DIR becomes an empty string, which fails the absolute-path check, so
    // the result is /tmp/velk-<effective uid> or empty.
    return RuntimeFolderFrom(szXdg ? szXdg : "", "/tmp", geteuid(), pProblem);
}

std::string RuntimeEntryName(std::string_view strPrefix, std::string_view strName, std::string_view strSuffix)
{
    std::string name(strPrefix);
    name += '-';
    // At most 24 letters and digits are kept, and every other byte is dropped. The hash still
    // covers the whole name, so "a b" and "ab" get the same readable part but different hashes.
    std::size_t nLetters = 0;
    for (unsigned char c : strName) {
        if (IsAsciiLetterOrDigit(c) && nLetters < 24) {
            name += static_cast<char>(c);
            ++nLetters;
        }
    }
    char hash[17];
    // %016llx zero-pads the hash to exactly 16 hex digits, which with the terminator fills the
    // 17-byte buffer; for example, ("marker", "a/b", ".lock") gives "marker-ab-" followed by 16
    // hex digits and then ".lock".
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Fnv1a64(strName)));
    return name + '-' + hash + std::string(strSuffix);
}
