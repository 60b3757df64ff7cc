// Device texts made fit to show: a table of texts and what is shown of them.
#include "text/display_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every character DisplayText will not show, and every byte outside a well-formed character,
// becomes this one three-byte text; each expected result below is built from it.
const std::string R = "\xEF\xBF\xBD";

TEST(DisplayTextTest, TextsAndWhatIsShown)
{
    // Each row pairs a text with exactly what DisplayText returns. A well-formed but unshowable
    // character becomes one R however many bytes it has, while a malformed sequence gives one R
    // per byte: the two-byte C1 character yields one R, the two-byte overlong form two.
    const struct {
        const char* szName;
        // Some literals are split because a hex escape swallows every hex digit after it, so
        // "\x7f" "b" keeps b a letter; the NUL row passes length 10 so the zero byte is kept.
        std::string strText;
        std::string strShown;
    } cases[] = {
        {"plain", "velk-disk 10.0.0.5", "velk-disk 10.0.0.5"},
        {"letters of other scripts", "caf\xC3\xA9 \xE8\xA8\xAD\xE5\x82\x99 \xF0\x9F\x92\xBE",
         "caf\xC3\xA9 \xE8\xA8\xAD\xE5\x82\x99 \xF0\x9F\x92\xBE"},
        {"terminal escape", "a\x1b[2Jb", "a" + R + "[2Jb"},
        {"NUL, tab, CR, LF, bell", std::string("a\0b\tc\rd\ne\a", 10), "a" + R + "b" + R + "c" + R + "d" + R + "e" + R},
        {"DEL",
         "a\x7f"
         "b",
         "a" + R + "b"},
        {"C1 controls", "\xC2\x80\xC2\x9B\xC2\x9F\xC2\xA0", R + R + R + "\xC2\xA0"},
        {"bidirectional embeddings and overrides", "\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD\xE2\x80\xAE",
         R + R + R + R + R},
        {"bidirectional isolates", "\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9\xE2\x81\xAA",
         R + R + R + R + "\xE2\x81\xAA"},
        {"marks beside the overrides stay", "\xE2\x80\x8F\xE2\x80\xAF", "\xE2\x80\x8F\xE2\x80\xAF"},
        {"line and paragraph separators",
         "a\xE2\x80\xA8"
         "b\xE2\x80\xA9",
         "a" + R + "b" + R},
        {"bad bytes",
         "a\xFF\xFE"
         "b",
         "a" + R + R + "b"},
        {"overlong slash", "\xC0\xAF", R + R},
        {"overlong ESC", "\xC0\x9B", R + R},
        {"surrogate", "\xED\xA0\x80", R + R + R},
        {"past U+10FFFF", "\xF4\x90\x80\x80", R + R + R + R},
        {"cut character at the end", "ab\xE2\x80", "ab" + R + R},
        {"lone continuation", "\x80z", R + "z"},
        {"empty", "", ""},
    };
    // The row's name goes with each failure.
    for (const auto& c : cases)
        EXPECT_EQ(DisplayText(c.strText), c.strShown) << c.szName;
}

} // namespace
