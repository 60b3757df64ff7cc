// The data folder: the layout file of the system's language and the eight pictures, written anew
// from the embedded files at every start.
#include "app/dravonel_app.h"

#include "app/embedded_resources.h"
#include "app/language_table.h"
#include "app/private_files.h"
#include "platform/system/embedded_files.h"
#include "platform/system/system.h"

#include <sys/stat.h>

namespace {

// Makes each missing folder of the path, mode 0700; folders that are there stay as they are.
void MakeMissingFolders(const std::string& strPath)
{
    for (std::size_t nSlash = strPath.find('/', 1);; nSlash = strPath.find('/', nSlash + 1)) {
        mkdir(strPath.substr(0, nSlash).c_str(), 0700);
        if (nSlash == std::string::npos)
            return;
    }
}

} // namespace

std::string CDravonelApp::GetDataFolderRoot() { return ::GetDataFolderRoot(); }

bool CDravonelApp::MakeFolder(const std::string& strPath)
{
    const std::optional<std::string> problem = MakePrivateFolder(ToNativePath(strPath));
    return !problem || NoteFailure(strPath, *problem);
}

bool CDravonelApp::NoteFailure(const std::string& strPath, std::string strReason)
{
    m_strFailedPath = ToNativePath(strPath);
    m_strFailureReason = std::move(strReason);
    return false;
}

bool CDravonelApp::PrepareDataFolder()
{
    const std::string strRoot = GetDataFolderRoot();
    // Without a root the folders would land in the file system's root.
    if (strRoot.empty())
        return NoteFailure("", "neither XDG_DATA_HOME nor HOME is set");
    // A fresh account may not have its data home yet; what is missing of it is made private.
    MakeMissingFolders(ToNativePath(strRoot));
    if (!MakeFolder(strRoot + kDataFolder) || !MakeFolder(strRoot + kPictureFolder))
        return false;
    return WriteLayoutFile() && WritePictureFiles();
}

bool CDravonelApp::WriteLayoutFile()
{
    const int nVariant = LayoutVariantOf(GetLanguageIndex());
    return ExtractResourceToFile(kLayoutKind, nVariant, GetDataFolderRoot() + kDataFolder + kLayoutFile);
}

bool CDravonelApp::WritePictureFiles()
{
    const std::string strFolder = GetDataFolderRoot() + kPictureFolder;
    for (const PictureResource& picture : kPictureResources) {
        if (!ExtractResourceToFile(picture.szKind, picture.nNumber, strFolder + picture.szFileName))
            return false;
    }
    return true;
}

bool CDravonelApp::ExtractResourceToFile(const char* szKind, int nNumber, const std::string& strPath)
{
    if (strPath.empty())
        return false;
    const std::span<const BYTE> bytes = FindEmbeddedFile(szKind, nNumber);
    if (bytes.empty())
        return NoteFailure(strPath, "the program holds no such file");
    const std::optional<std::string> problem = ReplaceFile(ToNativePath(strPath), bytes);
    return !problem || NoteFailure(strPath, *problem);
}
