// Device texts come from the network: shown on a terminal or in a window, a control character
// could move the cursor, recolour or clear the screen, and a bidirectional override could make
// one address read as another. They are shown with a visible replacement instead.
#pragma once

#include <string>
#include <string_view>

// U+FFFD, the character that stands for every character not shown.
inline constexpr char kReplacementCharacter[] = "\xEF\xBF\xBD";

// The length of the well-formed UTF-8 character at the start of text, with its code point in
// nCodePoint; 0 when the first byte begins none (overlong forms, surrogates and values past
// U+10FFFF are not well-formed).
std::size_t DecodeUtf8Character(std::string_view text, char32_t& nCodePoint);

// Whether the code point is not shown as itself: C0 and C1 controls, DEL, the line and paragraph
// separators, and the bidirectional embeddings, overrides and isolates (U+202A to U+202E,
// U+2066 to U+2069).
bool IsHiddenCodePoint(char32_t nCodePoint);

// The text as valid UTF-8 fit to show: every byte that is not part of a well-formed UTF-8
// character, and every character IsHiddenCodePoint names, becomes U+FFFD.
std::string DisplayText(std::string_view text);
