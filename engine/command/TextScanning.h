// Text scanning for learning: long caller texts are cut into chunks a TextScanner holds, their
// characters normalised on the way; web addresses are cut to their site before the text is
// learned, and words that mix letters and digits are collected so that learning can treat them
// apart.
//
// A chunk ends after a line break once the scanner holds at least the limit, or at the end of the
// text; a text without line breaks is one chunk whatever its length. Failures are statuses of
// group 0x09.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/base/CommandStatus.h"

class CountedWordList;
class EngineFramework;
class TextScanner;
class WideString;

inline constexpr uint8_t kTextScanningModule = 0x09;
// The chunk limit every caller uses, in units.
inline constexpr uint64_t kScanChunkLimit = 4096;
// The language context buffer of languageContextText, in units.
inline constexpr size_t kLanguageContextUnits = 260;

// Resets the scanner and moves the next chunk of [*position, end) into it: CR LF counts as one
// line break, every other unit goes through the typographic map with classFlags plus the line
// break bit. *position is left after the last unit taken. 0, or 0xC109 | reason of the scanner's
// first refusal (or of marking its text).
CommandStatus feedTextChunk(TextScanner* scanner, const char16_t** position, const char16_t* end,
                            uint64_t limit, uint32_t classFlags);

// The language code of key in the framework's language list, NUL-terminated in buffer (of
// kLanguageContextUnits units); null when the key is unknown or its code empty.
const char16_t* languageContextText(EngineFramework* framework, uint32_t key, char16_t* buffer);

// Copies text into output (capacity units, no terminator) with every link cut to its site; the
// out length is what was written, never more than length. Always 0.
CommandStatus shortenLinks(const char16_t* text, uint64_t length, char16_t* output,
                           uint64_t capacity, uint64_t* outLength, const CountedWordList* sites);

// True for a word longer than "www." or "http://" that starts with it (ignoring case), or one
// that starts with a listed site followed by "/".
bool isLinkWord(const char16_t* word, size_t length, const CountedWordList* sites);
// Drops a leading "http://" and everything from the first "/" on, in place.
void shortenLink(WideString* word);

// Adds to words each word of the text that mixes letters and digits and occurs only once. The
// scanner is left reset. 0, or the status of the first chunk that failed.
CommandStatus collectMixedWords(const char16_t* text, uint64_t length, const char16_t* language,
                                TextScanner* scanner, CountedWordList* words);

// True when the word holds a digit and a letter.
bool mixesLettersAndDigits(const char16_t* word, size_t length);
