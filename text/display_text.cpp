/*
 * Turns untrusted bytes into text fit to show. DisplayText walks the input one character at a time
 * and asks DecodeUtf8Character for the length and code point of each. Malformed bytes and code
 * points that IsHiddenCodePoint flags become U+FFFD; every other character is copied unchanged.
 */
#include "text/display_text.h"

std::size_t DecodeUtf8Character(std::string_view text, char32_t& nCodePoint)
{
    if (text.empty())
        return 0;
    // The cast to unsigned char keeps bytes of 0x80 and above from turning negative, which would
    // break the range tests and the shifts below.
    const auto byte = [&](std::size_t n) { return static_cast<unsigned char>(text[n]); };
    const unsigned char nLead = byte(0);
    std::size_t nLength = 0;
    char32_t nMinimum = 0;
    if (nLead < 0x80) {
        nCodePoint = nLead;
        return 1;
    } else if (nLead >= 0xC2 && nLead <= 0xDF) {
        nLength = 2, nCodePoint = nLead & 0x1F, nMinimum = 0x80;
    } else if (nLead >= 0xE0 && nLead <= 0xEF) {
        nLength = 3, nCodePoint = nLead & 0x0F, nMinimum = 0x800;
    } else if (nLead >= 0xF0 && nLead <= 0xF4) {
        nLength = 4, nCodePoint = nLead & 0x07, nMinimum = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < nLength)
        return 0;
    for (std::size_t n = 1; n < nLength; ++n) {
        if ((byte(n) & 0xC0) != 0x80)
            return 0;
        nCodePoint = (nCodePoint << 6) | (byte(n) & 0x3F);
    }
    // For "é" as C3 A9, the lead C3 gives 0x03 and the loop gives (0x03 << 6) | 0x29 = 0xE9, which
    // is at least 0x80, so the result is 2. For E0 80 80 the value 0 is below 0x800, an overlong
    // form, so the result is 0.
    if (nCodePoint < nMinimum || nCodePoint > 0x10FFFF || (nCodePoint >= 0xD800 && nCodePoint <= 0xDFFF))
        return 0;
    return nLength;
}

bool IsHiddenCodePoint(char32_t n)
{
    return n < 0x20 || (n >= 0x7F && n <= 0x9F) || n == 0x2028 || n == 0x2029 || (n >= 0x202A && n <= 0x202E) ||
           (n >= 0x2066 && n <= 0x2069);
}

std::string DisplayText(std::string_view text)
{
    std::string shown;
    shown.reserve(text.size());
    while (!text.empty()) {
        char32_t nCodePoint = 0;
        const std::size_t nLength = DecodeUtf8Character(text, nCodePoint);
        if (nLength == 0 || IsHiddenCodePoint(nCodePoint))
            shown += kReplacementCharacter;
        else
            shown.append(text.substr(0, nLength));
        // A malformed sequence advances by one byte only, so the next byte is tried as a fresh
        // lead and each bad byte gets its own replacement.
        text.remove_prefix(nLength == 0 ? 1 : nLength);
    }
    return shown;
}
