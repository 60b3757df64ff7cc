// The layout reader over pugixml.
#include "layout/layout_reader.h"

#include <fstream>
#include <utility>
#include <vector>

#include "layout/layout_document.h"
#include "layout/layout_text.h"
#include "platform/system/system.h"

namespace {

// Far beyond any layout file; keeps a mistaken path (a device file, a huge log) from filling memory.
constexpr std::size_t kMaxLayoutFileBytes = 16 << 20;

// Reads in 64 KiB chunks. The loop condition also accepts the last short read, where read() fails
// but gcount() is still positive. For example, a 100,000-byte file gives 65,536 bytes, then
// 34,464, and then stops on a read of 0. A file that cannot be opened yields an empty string, and
// so does any file that grows past kMaxLayoutFileBytes.
std::string ReadFileBytes(const std::string& strPath)
{
    std::ifstream file(ToNativePath(strPath), std::ios::binary);
    std::string bytes;
    std::vector<char> chunk(1 << 16);
    while (file.read(chunk.data(), std::streamsize(chunk.size())) || file.gcount() > 0) {
        bytes.append(chunk.data(), std::size_t(file.gcount()));
        if (bytes.size() > kMaxLayoutFileBytes)
            return {};
    }
    return bytes;
}

// Every attribute read through here is required. If it is absent, the whole read stops with
// CLayoutReadError naming the element and the attribute. An attribute that is present but empty
// returns an empty string.
std::string ReadText(pugi::xml_node element, const char* attributeName)
{
    pugi::xml_attribute attribute = element.attribute(attributeName);
    if (!attribute)
        throw CLayoutReadError(element.name(), attributeName);
    return attribute.value();
}

int ReadInteger(pugi::xml_node element, const char* attributeName)
{
    // Malformed text does not throw. ParseIntegerText reads what it can, so "12px" gives 12 and
    // "abc" gives 0.
    return ParseIntegerText(ReadText(element, attributeName));
}

// A colour attribute: its text as written, and the colour it names (unchanged when it names none).
void ReadColor(pugi::xml_node element, const char* attributeName, std::string& strText, COLORREF& clrColor)
{
    // The written text is kept even when ParseColorText leaves clrColor unchanged, for example
    // when the text has fewer than two commas.
    strText = ReadText(element, attributeName);
    ParseColorText(strText, clrColor);
}

// Looks only at direct children. When none matches it returns an empty node, which tests false in
// ReadDialog.
pugi::xml_node FirstChildElement(pugi::xml_node parent, std::string_view name)
{
    for (pugi::xml_node child : parent.children()) {
        if (IsElementNamed(child, name))
            return child;
    }
    return {};
}

void ReadDialogLook(DialogDescription& description, pugi::xml_node section, const std::string& strRoot)
{
    // The attribute text is appended to strRoot as is, with no separator added. Attributes are
    // read in this order, so a missing one throws after the earlier fields are already set.
    description.strBGImagePath = strRoot + ReadText(section, "DialogBGPath");
    ReadColor(section, "DialogBGColor", description.strBGColor, description.clrBG);
    description.nPaintMode = ReadInteger(section, "DlgPaintMode");
    ParseOffsetText(ReadText(section, "DlgTextOffSet"), description.ptTextOffset);
    ReadColor(section, "DlgTextColor", description.strTextColor, description.clrText);
    description.strFontName = ReadText(section, "DialogFont");
    description.nFontSize = ReadInteger(section, "DialogFontSize");
    ParseRectText(ReadText(section, "DialogPos"), description.rcPos);
}

ControlDescription ReadControl(pugi::xml_node element, const std::string& strRoot)
{
    // The control is built in a local, so an exception from a missing attribute never leaves a
    // half-read control in mapControls.
    ControlDescription control;
    control.nCtrlID = ReadInteger(element, "CtrlID");
    control.strBGImagePath = strRoot + ReadText(element, "CtrlBGPath");
    control.nSliceCount = ReadInteger(element, "CtrlBGStatusCount");
    ReadColor(element, "CtrlBGColor", control.strFillColor, control.clrFill);
    ReadColor(element, "CtrlBorderColor", control.strBorderColor, control.clrBorder);
    control.nPaintMode = ReadInteger(element, "CtrlPaintMode");
    control.strClassName = ReadText(element, "CtrlClass");
    control.dwStyle = ParseStyleText(ReadText(element, "CtrlStyle"));
    control.nPosType = ReadInteger(element, "CtrlPosType");
    ParseRectText(ReadText(element, "CtrlPos"), control.rcPos);
    control.nShowCmd = ReadInteger(element, "CtrlShow");
    control.strText = ReadText(element, "CtrlText");
    ParseOffsetText(ReadText(element, "CtrlTextOffSet"), control.ptTextOffset);
    ReadColor(element, "CtrlTextColor", control.strTextColor, control.clrText);
    control.strFontName = ReadText(element, "CtrlFont");
    control.nFontSize = ReadInteger(element, "CtrlFontSize");
    control.strNote = ReadText(element, "CtrlDiscrip");
    return control;
}

void ReadSection(DialogDescription& description, pugi::xml_node section)
{
    // The data root is fetched once and used for the dialog's image path and for each control's
    // image path.
    std::string strRoot = GetDataFolderRoot();
    ReadDialogLook(description, section, strRoot);
    for (pugi::xml_node element : ElementsBelow(section, "CtrlInfo")) {
        ControlDescription control = ReadControl(element, strRoot);
        // try_emplace keeps the first control with a given CtrlID; later elements with the same ID
        // are dropped.
        description.mapControls.try_emplace(control.nCtrlID, std::move(control));
    }
}

void ReadStrings(DialogDescription& description, pugi::xml_node dialog)
{
    for (pugi::xml_node element : ElementsBelow(dialog, "StringInfo")) {
        std::string strID = ReadText(element, "StringID");
        std::string strValue = ReadText(element, "StringValue");
        // As with controls, the first StringID wins and later duplicates are ignored.
        description.mapStrings.try_emplace(std::move(strID), std::move(strValue));
    }
}

void ReadDialog(DialogDescription& description, pugi::xml_node dialog, int nDialogID, const std::string& strSection)
{
    description.nDialogID = nDialogID;
    description.strText = ReadText(dialog, "DialogText");
    description.strNote = ReadText(dialog, "DialogDiscrip");
    // Without the requested section, the look and the controls keep their defaults, but the
    // strings are still read.
    if (pugi::xml_node section = FirstChildElement(dialog, strSection))
        ReadSection(description, section);
    ReadStrings(description, dialog);
}

} // namespace

// Base classes are initialized before members, so the message is built from the parameters before
// they are moved into m_strElement and m_strAttribute.
CLayoutReadError::CLayoutReadError(std::string strElement, std::string strAttribute)
    : std::runtime_error("layout element \"" + strElement + "\" lacks the attribute \"" + strAttribute + "\""),
      m_strElement(std::move(strElement)), m_strAttribute(std::move(strAttribute))
{ }

int ReadLayoutFile(DialogDescription& description, const std::string& strPath, int nDialogID,
                   const std::string& strSection)
{
    // The reset happens before the empty-path check, so a call with an empty path still clears
    // description and returns 0.
    description = DialogDescription();
    if (strPath.empty())
        return 0;
    return ReadLayoutBuffer(description, ReadFileBytes(strPath), nDialogID, strSection);
}

int ReadLayoutBuffer(DialogDescription& description, std::string_view bytes, int nDialogID,
                     const std::string& strSection)
{
    // Clears any earlier content so that a dialog that is not found leaves a default description.
    // The function returns 1 whenever it finishes without an exception, found or not.
    description = DialogDescription();
    pugi::xml_document document;
    LoadLayoutDocument(document, bytes);
    for (pugi::xml_node dialog : ElementsBelow(document, "DialogInfo")) {
        // Only DialogInfo elements whose parent is WindowInformation count. Each of these must
        // carry DialogID, even when it is not the one wanted.
        if (!IsElementNamed(dialog.parent(), "WindowInformation"))
            continue;
        // Several matching dialogs are read into the same description in turn. Plain fields end
        // with the last one's values, while the maps keep the first entry for each key.
        if (ReadInteger(dialog, "DialogID") == nDialogID)
            ReadDialog(description, dialog, nDialogID, strSection);
    }
    return 1;
}
