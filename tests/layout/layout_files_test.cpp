// The fourteen shipped layout variants: their bytes, their element tree and what the reader
// makes of each, against the table of what differs between variants.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

#include "layout/layout_reader.h"
#include "layout_test_support.h"

// posix_spawn in XmllintAcceptsIt hands this environment to xmllint.
extern char** environ;

namespace {

// Describes one shipped layout file. Together with kBaseControls and the constants in
// ExpectedControl, this row gives all that ReadLayoutFile should return for that file.
struct Variant {
    // The file is located with ShippedLayoutPath and named in the test names with this number, for
    // example .../150.
    int nNumber;
    // When true, the file must start with the bytes EF BB BF. Only 175 has no such mark.
    bool bByteOrderMark;
    const char* szDialogText;
    // This is the text of control 2102. It differs from szDialogText only in variant 169.
    const char* szTitle;
    // Placed between kTestDataRoot and "\Picture\" in every image path of the variant.
    const char* szFolder;
    // Used for the dialog, for every control except 2102 and 2105 (which always use Tahoma), and
    // for the list header font string.
    const char* szFont;
    // Only two values occur. ReadsAsTheVariantTableSays maps "6,65,105" to 0x694106 and anything
    // else to 0xF7F5F4.
    const char* szDlgTextColor;
    // Sets the right edge of 2104 as its left edge plus this width. For example, 161 gives 15 +
    // 250 = 265.
    int nWidth2104;
    // Sets the right edge of 2106 as its left edge plus this width. For example, 163 gives 10 +
    // 315 = 325.
    int nWidth2106;
    // Texts of 2103 to 2109.
    std::array<const char*, 7> texts;
    // SEARCH_DEVICE_LIST_ITEM_NAME, _IP, _TYPE and SEARCH_DEVICE_WATI_TIME_WARNING.
    std::array<const char*, 4> strings;
    // Chooses the Chinese note column and the Chinese dialog note. It is true for 149, 151, 165,
    // 166 and 169.
    bool bChineseNotes;
};

// A row per language reads better than a field per line.
// clang-format off
const Variant kVariants[] = {
    {149, true, "VELK WIFI DISK", "VELK WIFI DISK", "\\VELKSearchTools", "宋体", "6,65,105", 200,
     224, {"", "设备列表", "设备列表", "正在刷新设备列表,请等待...", "登 陆", "刷 新", "我的存储"},
     {"主机名称", "IP地址", "设备类型", "正在刷新设备列表,请等待"}, true},
    {150, true, "VELK WIFI DISK", "VELK WIFI DISK", "\\VELKSearchTools", "Tahoma", "244,245,247",
     200, 308,
     {"", "Device List", "Device List", "Searching new devices, please wait\u2026", "Log In",
      "Refresh", "My Storage"},
     {"Host Name", "IP Address", "Device Type", "Searching new devices, please wait"}, false},
    {151, true, "VELK WIFI DISK", "VELK WIFI DISK", "\\VELKSearchTools", "宋体", "244,245,247",
     200, 280,
     {"", "設備明細", "設備明細", "正在重新整理設備明細,請等待...", "登 錄", "重新整理", "我的儲存"},
     {"主機名稱", "IP地址", "設備型號", "正在重新整理設備明細,請等待"}, true},
    {159, true, "Vesnari", "Vesnari", "\\DefaultSearchTools", "MS Mincho", "244,245,247", 200, 310,
     {"", "デバイス一覧", "デバイス一覧", "を検索しています\u2026", "ログイン", "更新", "My Storage"},
     {"ホスト名", "IPアドレス", "タイプ", "を検索しています"}, false},
    {160, true, "VELK WIFI DISK", "VELK WIFI DISK", "\\VELKSearchTools", "Arial", "244,245,247",
     200, 290,
     {"", "Geräteliste", "Geräteliste", "Erfrischend , bitte warten ...", "Log In", "Refresh",
      "My Storage"},
     {"Gerätename", "IP Adresse", "Gerätetyp", "Erfrischend , bitte warten "}, false},
    {161, true, "VELK WIFI DISK", "VELK WIFI DISK", "\\VELKSearchTools", "Arial", "244,245,247",
     250, 300,
     {"", "Liste des Appareils", "Liste des Appareils",
      "Rechercher de nouveaux appareils, attendez-vous\u2026", "Connecter", "Rafraîchir",
      "Mon Storage"},
     {"Nom d'Hôte", "Adresse IP", "Type", "Actu liste appareils, attendez"}, false},
    {162, true, "Vesnari", "Vesnari", "\\DefaultSearchTools", "courier New", "244,245,247", 250,
     308,
     {"", "Список устройства", "Список устройства", "Ища новый список,  ждите\u2026", "Вход",
      "Обновить", "устройство"},
     {"Имя хоста", " Адрес IP", "Тип", "Поиск устройств, подождите"}, false},
    {163, true, "VELK WIFI DISK", "VELK WIFI DISK", "\\VELKSearchTools", "Dotum", "244,245,247",
     150, 315,
     {"", "장치 리스트", "장치 리스트", "새로운 장치를 검색합니다. 기다리시오...", "로그인", "재검색",
      "Wifi Storage"},
     {"호스트 이름", "IP 주소", "장치 형태", "새로운 장치를 검색 중입니다.기다리세요"}, false},
    {164, true, "VELK WIFI DISK", "VELK WIFI DISK", "\\VELKSearchTools", "Arial", "244,245,247",
     200, 280,
     {"", "Lista dispos.", "Lista dispos.", "A procurar novos dispos., aguarde\u2026", "Login",
      "Refrescar", "Meu armazen."},
     {"Nome Host", "Endereço IP", "Tipo dispos.", "A procurar novos dispos., aguarde"}, false},
    {165, true, "VELK WIFI DISK", "VELK WIFI DISK", "\\VELKSearchTools", "Arial", "6,65,105", 200,
     308,
     {"", "Lista de dispositivos", "Lista de dispositivos",
      "Buscando dispositivos nuevos, espere\u2026", "Iniciar sesión", "Actualizar", "Mi almacén"},
     {"Nombre de host", "Dirección IP", "Tipo",
      "Buscando dispositivos nuevos, espere"},
     true},
    {166, true, "VELK WIFI DISK", "VELK WIFI DISK", "\\VELKSearchTools", "Arial", "6,65,105", 200,
     308,
     {"", "Elenco dispositivi", "Elenco dispositivi",
      "Ricerca di nuovi dispositivi, attendere\u2026", "Accedi", "Aggiorna",
      "Il mio archivio"},
     {"Nome host", "Indirizzo IP", "Tipo",
      "Ricerca di nuovi dispositivi, attendere"},
     true},
    {169, true, "VELK WIFI DISK", "VELKSearchTools", "\\VELKSearchTools", "Arial", "6,65,105", 200,
     308,
     {"", "Apparaatlijst", "Apparaatlijst",
      "Nieuwe apparaten zoeken, even geduld\u2026", "Inloggen", "Vernieuwen",
      "Mijn Opslag"},
     {"Hostnaam", "IP-adres", "Apparaatsoort",
      "Nieuwe apparaten zoeken, even geduld"},
     true},
    {175, false, "Poszukiwanie urządzenia", "Poszukiwanie urządzenia", "\\BorvikaSearchTools",
     "Tahoma", "244,245,247", 200, 308,
     {"", "Dostępne urządzenia", "Device List",
      "Szukanie urządzeń, proszę czekać\u2026", "Login", "Odśwież", "Moja pamięć"},
     {"Nazwa hosta", "Adres IP", "Typ",
      "Szukanie urządzeń, proszę czekać"},
     false},
    {178, true, "Quillmar", "Quillmar", "\\KALDERSearchTools", "Tahoma", "244,245,247", 200, 308,
     {"", "Device List", "Device List", "Searching new devices, please wait\u2026", "Log In",
      "Refresh", "My Storage"},
     {"Host Name", "IP Address", "Device Type", "Searching new devices, please wait"}, false},
};
// clang-format on

void PrintTo(const Variant& v, std::ostream* out) { *out << "variant " << v.nNumber; }

// What every variant shares with the English one, control by control.
struct BaseControl {
    int nID;
    const char* szClass;
    const char* szImage;
    int nSlices;
    int nPaint;
    // A right edge of 0 marks 2104 and 2106, whose widths come from the variant.
    CRect rcPos;
    const char* szOffset;
    // The parsed form of szOffset. The reader must turn "13,2" into (13, 2).
    CPoint ptOffset;
    const char* szTextColor;
    // COLORREF keeps red in the low byte, so "6,65,105" becomes 0x694106 and "244,245,247" becomes
    // 0xF7F5F4.
    COLORREF clrText;
    int nFontSize;
    const char* szEnglishNote;
    const char* szChineseNote;
};

// A row per control.
// clang-format off
const BaseControl kBaseControls[] = {
    {2101, "ShowImageCtrl", "logo.png", 1, 4, {7, 7, 23, 23}, "0,0", {0, 0}, "255,255,255",
     0xFFFFFF, 12, "LOG Image Show", "LOG图片显示"},
    {2102, "ShowTextCtrl", "", 1, 4, {30, 4, 300, 29}, "0,0", {0, 0}, "244,245,247", 0xF7F5F4, 21,
     "Dialog Title", "对话框标题栏"},
    {2103, "StandardButton", "close.png", 4, 4, {300, 10, 311, 21}, "0,0", {0, 0}, "244,245,247",
     0xF7F5F4, 12, "Close Button", "关闭按钮"},
    {2104, "ShowTextImageCtrl", "", 1, 4, {15, 32, 0, 47}, "13,2", {13, 2}, "244,245,247",
     0xF7F5F4, 12, "Device List Title", "设备列表标题"},
    {2105, "StandardListCtrl", "", 1, 1, {10, 50, 318, 191}, "0,0", {0, 0}, "6,65,105", 0x694106,
     13, "Device List Show", "设备列表栏"},
    {2106, "ShowTextImageCtrl", "Brush.png", 1, 4, {10, 194, 0, 209}, "15,1", {15, 1},
     "244,245,247", 0xF7F5F4, 12, "", "刷新设备提示信息"},
    {2107, "StandardButton", "ButtonMax.png", 4, 4, {18, 210, 97, 233}, "0,6", {0, 6},
     "244,245,247", 0xF7F5F4, 12, "Log In Button", "登陆按钮"},
    {2108, "StandardButton", "ButtonMax.png", 4, 4, {127, 210, 206, 233}, "0,6", {0, 6},
     "244,245,247", 0xF7F5F4, 12, "Refresh Button", "刷新按钮"},
    {2109, "StandardButton", "ButtonMax.png", 4, 4, {228, 210, 307, 233}, "0,6", {0, 6},
     "244,245,247", 0xF7F5F4, 12, "My Storage Button", "我的存储按钮"},
};
// clang-format on

ControlDescription ExpectedControl(const Variant& v, const BaseControl& base, std::size_t nIndex)
{
    // Builds what the reader should return for one base control in one variant. nIndex is its
    // position in kBaseControls, so 2101 is 0.
    ControlDescription c;
    c.nCtrlID = base.nID;
    // An empty image path still gets the root: the path is the root followed by the value.
    c.strBGImagePath = kTestDataRoot;
    if (*base.szImage)
        c.strBGImagePath += std::string(v.szFolder) + "\\Picture\\" + base.szImage;
    c.nSliceCount = base.nSlices;
    // Fill, border, position type and show command are the same for every control in every
    // variant.
    c.strFillColor = "255,255,255";
    c.clrFill = 0xFFFFFF;
    c.strBorderColor = "126,157,185";
    c.clrBorder = 0xB99D7E;
    c.nPaintMode = base.nPaint;
    c.strClassName = base.szClass;
    // Only the list control 2105 has the low style bit set in addition.
    c.dwStyle = base.nID == 2105 ? 0x50000001 : 0x50000000;
    c.strNote = v.bChineseNotes ? base.szChineseNote : base.szEnglishNote;
    // In variant 151 the close button's note differs from the Chinese column of kBaseControls.
    if (v.nNumber == 151 && base.nID == 2103)
        c.strNote = "關閉按钮";
    // 2101 has no text and 2102 shows the title. The rest take texts[nIndex - 2], so 2103 at index
    // 2 gets texts[0], which is empty, and 2109 gets texts[6].
    c.strText = base.nID == 2101 ? "" : base.nID == 2102 ? v.szTitle : v.texts[nIndex - 2];
    c.strTextColor = base.szTextColor;
    c.clrText = base.clrText;
    c.ptTextOffset = base.ptOffset;
    c.strFontName = base.nID == 2102 || base.nID == 2105 ? "Tahoma" : v.szFont;
    c.nFontSize = base.nFontSize;
    c.nPosType = 3;
    c.rcPos = base.rcPos;
    if (base.nID == 2104)
        c.rcPos.right = c.rcPos.left + v.nWidth2104;
    if (base.nID == 2106)
        c.rcPos.right = c.rcPos.left + v.nWidth2106;
    c.nShowCmd = 5;
    return c;
}

// Six strings each layout carries beyond the shipped ones. They are checked for presence only, and
// in the file they follow the seven shipped strings in this order.
const char* const kCauseStringIDs[] = {"SEARCH_DEVICE_CAUSE_NO_NETWORK",  "SEARCH_DEVICE_CAUSE_PORT_DENIED",
                                       "SEARCH_DEVICE_CAUSE_PORT_IN_USE", "SEARCH_DEVICE_CAUSE_PORT_FAILED",
                                       "SEARCH_DEVICE_CAUSE_FIREWALL",    "SEARCH_DEVICE_CAUSE_NO_ANSWER"};

// The header font size and colour are the same in every variant. Only its font name follows
// szFont.
LayoutStringMap ExpectedStrings(const Variant& v)
{
    return {
        {"SEARCH_DEVICE_LIST_ITEM_NAME", v.strings[0]},    {"SEARCH_DEVICE_LIST_ITEM_IP", v.strings[1]},
        {"SEARCH_DEVICE_LIST_ITEM_TYPE", v.strings[2]},    {"SEARCH_DEVICE_LIST_HEADER_FONT_NAME", v.szFont},
        {"SEARCH_DEVICE_LIST_HEADER_FONT_SIZE", "12"},     {"SEARCH_DEVICE_LIST_HEADER_FONT_COLOR", "244,245,247"},
        {"SEARCH_DEVICE_WATI_TIME_WARNING", v.strings[3]},
    };
}

std::vector<std::string> AttributeNames(pugi::xml_node element)
{
    std::vector<std::string> names;
    for (pugi::xml_attribute attribute : element.attributes())
        names.push_back(attribute.name());
    return names;
}

// Non-element nodes such as text or comments show as a placeholder, so stray content makes a name
// list comparison fail.
std::vector<std::string> ChildNames(pugi::xml_node element)
{
    std::vector<std::string> names;
    for (pugi::xml_node child : element.children())
        names.push_back(child.type() == pugi::node_element ? child.name() : "(not an element)");
    return names;
}

class LayoutFile : public LayoutTest, public testing::WithParamInterface<Variant> { };

TEST_P(LayoutFile, ReadsAsTheVariantTableSays)
{
    const Variant& v = GetParam();
    DialogDescription description;
    // Reads the "Standard" section of dialog 201 and expects 1 as the result.
    ASSERT_EQ(ReadLayoutFile(description, ShippedLayoutPath(v.nNumber), 201, "Standard"), 1);

    const bool bChinese = v.bChineseNotes;
    EXPECT_EQ(description.nDialogID, 201);
    EXPECT_EQ(description.strBGImagePath, kTestDataRoot + v.szFolder + "\\Picture\\SearchDevice_BlackGround.png");
    EXPECT_EQ(description.strBGColor, "255,255,255");
    EXPECT_EQ(description.clrBG, 0xFFFFFFu);
    EXPECT_EQ(description.nPaintMode, 8);
    EXPECT_EQ(description.strText, v.szDialogText);
    EXPECT_EQ(description.strNote, bChinese ? "搜索工具窗口" : "Search Device Windows");
    EXPECT_EQ(description.rcPos, CRect(0, 0, 328, 245));
    EXPECT_EQ(description.strTextColor, v.szDlgTextColor);
    EXPECT_EQ(description.clrText, std::string(v.szDlgTextColor) == "6,65,105" ? 0x694106u : 0xF7F5F4u);
    EXPECT_EQ(description.ptTextOffset, CPoint(0, 0));
    EXPECT_EQ(description.strFontName, v.szFont);
    EXPECT_EQ(description.nFontSize, 12);

    // Asserted first, so a missing or extra control stops the test before the per-control
    // comparisons.
    ASSERT_EQ(description.mapControls.size(), std::size(kBaseControls));
    for (std::size_t i = 0; i < std::size(kBaseControls); ++i) {
        SCOPED_TRACE(kBaseControls[i].nID);
        EXPECT_EQ(description.mapControls[kBaseControls[i].nID], ExpectedControl(v, kBaseControls[i], i));
    }
    // Besides the shipped strings, each variant says in its language why a search found nothing.
    LayoutStringMap strings = description.mapStrings;
    for (const char* szCause : kCauseStringIDs) {
        // operator[] inserts an empty value for an absent ID, so a missing cause fails here, and
        // the erase then removes that value again.
        EXPECT_FALSE(strings[szCause].empty()) << szCause;
        strings.erase(szCause);
    }
    // Compares the remaining strings with the seven that ExpectedStrings lists.
    EXPECT_EQ(strings, ExpectedStrings(v));
}

TEST_P(LayoutFile, BytesAreAsShipped)
{
    const Variant& v = GetParam();
    const std::string bytes = FileBytes(ShippedLayoutPath(v.nNumber));
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";
    // The declaration starts after the three mark bytes when there is a mark.
    const std::size_t nStart = v.bByteOrderMark ? 3 : 0;
    // Guarantees that the substrings below lie within the file.
    ASSERT_GT(bytes.size(), declaration.size() + nStart);
    EXPECT_EQ(bytes.substr(0, 3) == "\xEF\xBB\xBF", v.bByteOrderMark);
    EXPECT_EQ(bytes.substr(nStart, declaration.size()), declaration);
    // Every line ending must be CRLF: each LF needs a CR before it and each CR needs an LF after
    // it.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare LF at byte " << i;
        } else if (bytes[i] == '\r') {
            ASSERT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "bare CR at byte " << i;
        }
    }
    // The file ends right after the closing tag, with no final line ending.
    EXPECT_TRUE(bytes.ends_with("</WindowInformation>"));
}

TEST_P(LayoutFile, TreeHasEveryElementAndAttributeInOrder)
{
    const std::vector<std::string> kDialogAttributes = {"DialogID", "DialogText", "DialogDiscrip"};
    const std::vector<std::string> kSectionAttributes = {"DialogBGPath",   "DialogBGColor", "DlgPaintMode",
                                                         "DlgTextOffSet",  "DlgTextColor",  "DialogFont",
                                                         "DialogFontSize", "DialogPos"};
    const std::vector<std::string> kControlAttributes = {
        "CtrlID",         "CtrlBGPath",    "CtrlBGStatusCount", "CtrlBGColor",  "CtrlBorderColor", "CtrlPaintMode",
        "CtrlClass",      "CtrlStyle",     "CtrlPosType",       "CtrlPos",      "CtrlShow",        "CtrlText",
        "CtrlTextOffSet", "CtrlTextColor", "CtrlFont",          "CtrlFontSize", "CtrlDiscrip"};
    const std::vector<std::string> kStringAttributes = {"StringID", "StringValue"};
    std::vector<std::string> stringIDs = {"SEARCH_DEVICE_LIST_ITEM_NAME",        "SEARCH_DEVICE_LIST_ITEM_IP",
                                          "SEARCH_DEVICE_LIST_ITEM_TYPE",        "SEARCH_DEVICE_LIST_HEADER_FONT_NAME",
                                          "SEARCH_DEVICE_LIST_HEADER_FONT_SIZE", "SEARCH_DEVICE_LIST_HEADER_FONT_COLOR",
                                          "SEARCH_DEVICE_WATI_TIME_WARNING"};
    // Thirteen string IDs in the order the file must list them: seven shipped, then six causes.
    stringIDs.insert(stringIDs.end(), std::begin(kCauseStringIDs), std::end(kCauseStringIDs));

    pugi::xml_document document;
    ASSERT_TRUE(document.load_file(ShippedLayoutPath(GetParam().nNumber).c_str()));
    pugi::xml_node root = document.document_element();
    EXPECT_STREQ(root.name(), "WindowInformation");
    EXPECT_TRUE(AttributeNames(root).empty());
    ASSERT_EQ(ChildNames(root), std::vector<std::string>{"DialogInfo"});

    pugi::xml_node dialog = root.first_child();
    EXPECT_EQ(AttributeNames(dialog), kDialogAttributes);
    std::vector<std::string> dialogChildren = {"Standard"};
    // Expects "Standard" first, then thirteen StringInfo elements and nothing else.
    dialogChildren.insert(dialogChildren.end(), stringIDs.size(), "StringInfo");
    ASSERT_EQ(ChildNames(dialog), dialogChildren);

    pugi::xml_node section = dialog.first_child();
    EXPECT_EQ(AttributeNames(section), kSectionAttributes);
    // Exactly nine controls, and nothing else in the section.
    ASSERT_EQ(ChildNames(section), std::vector<std::string>(9, "CtrlInfo"));
    int nID = 2101;
    for (pugi::xml_node control : section.children()) {
        EXPECT_EQ(AttributeNames(control), kControlAttributes);
        // The IDs must run 2101 to 2109 in document order.
        EXPECT_EQ(control.attribute("CtrlID").as_int(), nID++);
        // Each control must have no child nodes at all, text included.
        EXPECT_TRUE(control.children().begin() == control.children().end());
    }
    std::size_t nString = 0;
    for (pugi::xml_node string : dialog.children("StringInfo")) {
        EXPECT_EQ(AttributeNames(string), kStringAttributes);
        EXPECT_EQ(string.attribute("StringID").value(), stringIDs[nString++]);
    }
}

TEST_P(LayoutFile, XmllintAcceptsIt)
{
    const std::filesystem::path xmllint = "/usr/bin/xmllint";
    if (!std::filesystem::exists(xmllint))
        GTEST_SKIP() << "xmllint is not installed";
    std::string strPath = ShippedLayoutPath(GetParam().nNumber);
    std::string strProgram = xmllint.string(), strNoOut = "--noout";
    // posix_spawn needs mutable char* arguments and does not search PATH, so the full path is
    // passed.
    char* argv[] = {strProgram.data(), strNoOut.data(), strPath.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // Fails when xmllint reports an error or ends on a signal.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

// Names each instance by variant number, for example Shipped/LayoutFile.BytesAreAsShipped/150.
INSTANTIATE_TEST_SUITE_P(Shipped, LayoutFile, testing::ValuesIn(kVariants),
                         [](const testing::TestParamInfo<Variant>& info) {
                             return std::to_string(info.param.nNumber);
                         });

} // namespace
