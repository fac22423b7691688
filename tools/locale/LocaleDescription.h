// The text description from which locale_tool makes a locale file. One directive a line; a
// token that begins with '#' starts a comment that runs to the end of the line.
//
//   version N                    format version 0-6 (default 6)
//   header N                     the header value (default 0)
//   language eng                 three letters (version 2 and later)
//   region US                    two letters (version 2 and later needs both)
//   char C BITS...               properties of one character or a range
//   derive PROPERTY [C] BITS...  properties of every character that has a Unicode property
//                                ("gc=Pd", "gc=P" or a PropList.txt name such as
//                                Sentence_Terminal), optionally only within the range C
//   string TEXT                  an entry of the string table
//   pair TEXT TEXT               a text pair
//   codes N N                    a code pair
//   rule KEY [position=N] [advance=N] [first=TEXT] [second=TEXT]
//            [when kind=N [value=N] [texts=TEXT,TEXT...] [flags=F]]...
//   end-after-codes              (version 3 and later) end the file right after the codes
//
// C is one character as typed, U+XXXX, or a range U+XXXX..U+YYYY. BITS are numbers (0x...) or
// the names sentence-boundary 0x1, word-internal 0x2, abbreviation-period 0x4, space-before 0x10,
// space-after 0x20, repeated-mark 0x40, sentence-end 0x80, number-separator 0x100, word-prefix
// 0x200, word-suffix 0x400, after-auto-space 0x1000; "second=N" sets the second value. The bits
// of a character named more than once are ORed. F is a number or "negate", "all",
// "negate+all". In TEXT, \s is a blank, \t a tab, \, a comma, \\ a backslash and \uXXXX any
// UTF-16 unit; "first=" alone is an absent output.
//
// The character table comes out sorted by character and the string table sorted ignoring case
// (doubles dropped), as the engine's binary searches need them; the rule groups keep the order
// of their first rule.
#pragma once

#include <string>

#include "locale/LocaleFileWriter.h"
#include "locale/UnicodeProperties.h"

namespace localefile {

// unicode may be null when the description derives nothing. False with "line N: ..." in error.
bool parseLocaleDescription(const std::string& text, UnicodeProperties* unicode,
                            LocaleFileModel& model, std::string& error);

}  // namespace localefile
