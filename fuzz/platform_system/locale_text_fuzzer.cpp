// Locale files, locale names and address texts from arbitrary bytes.
#include "platform/system/address_text.h"
#include "platform/system/language.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    std::string_view text(reinterpret_cast<const char*>(pData), nSize);
    // Splits at the first NUL: "ab\0cd" gives first "ab" and second "cd". Without a NUL, first is
    // the whole input and second is empty, and a trailing NUL also leaves second empty.
    std::size_t nSplit = text.find('\0');
    std::string_view first = text.substr(0, nSplit);
    std::string_view second = nSplit == std::string_view::npos ? std::string_view() : text.substr(nSplit + 1);
    std::string name = SystemLocaleName(first, second, first);
    LangIdFromLocaleName(name);
    // The raw bytes go in too, NULs included, beside the name built above.
    LangIdFromLocaleName(text);
    // Holding an address means holding its text.
    if (TextHoldsIPv4Address(first, second) && first.find(second) == std::string_view::npos)
        __builtin_trap();
    if (IsDottedIPv4(text) && !IsSameIPv4Address(text, text))
        __builtin_trap();
    return 0;
}
