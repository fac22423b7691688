// Text import: reading a text file into UTF-16 and cleaning up runs of typed or pasted text
// before the engine takes them.
//
// The typographic map turns line breaks into U+2029 and a few look-alike characters into their
// plain forms, each by its class bit (ZOMEngine.h's kZOMTextClass... values), so that a caller
// chooses which kinds of clean-up it wants.
//
// Runs are copied unit by unit from a source range into a destination range; both positions are
// written back, so a caller whose destination filled up resumes with a fresh one and loses
// nothing: the source position is always the first unit not taken. A CR LF pair inside the run is
// one line break, taken whole or not at all.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/api/ZOMEngine.h"
#include "engine/base/CommandStatus.h"
#include "engine/command/CommandTable.h"

struct TypographicMapping {
  char16_t from;
  char16_t to;
  uint32_t classBit;
};

inline constexpr size_t kTypographicMapSize = 9;
// Sorted by from.
extern const TypographicMapping kTypographicMap[kTypographicMapSize];

inline constexpr char16_t kParagraphSeparator = 0x2029;
inline constexpr uint32_t kTextClassMappedBits = 0xF;

inline constexpr uint8_t kTextImportModule = 0x14;
inline constexpr CommandStatus kStatusTextBadRequest = 0xC1080005;
inline constexpr CommandStatus kStatusTextNullArgument =
    commandError(kTextImportModule, kReasonInvalidArgument);  // 0xC1140005
inline constexpr CommandStatus kStatusTextUnknownType =
    commandError(kTextImportModule, kReasonUnsupported);  // 0xC1140002
inline constexpr CommandStatus kStatusTextUnreadable =
    commandError(kTextImportModule, kReasonCannotOpen);  // 0xC1140024
inline constexpr CommandStatus kStatusTextDestinationFull =
    commandError(kTextImportModule, 0x12);  // 0xC1140012
inline constexpr CommandStatus kStatusTextNoMemory = 0xC115000A;

// unit's replacement when the map has it and its class bit is in classMask; else unit.
char16_t mapTypographic(char16_t unit, uint32_t classMask);

// The file type of path's suffix (case-sensitive; the name must be longer than the suffix).
// 0xC1140005 for a null path or out; 0xC1140002 when no suffix matches.
CommandStatus fileTypeForName(const char* path, uint32_t* type);

// The whole file as a new NUL-terminated UTF-16 buffer (free() it) and its length in units up to
// the first NUL. Type 1 takes the type from the suffix. 0xC1140005 null argument; 0xC1140002
// unknown type; 0xC1140024 the file cannot be read. Both outputs are cleared first.
CommandStatus readTextFile(const char* path, uint32_t type, char16_t** text, uint64_t* length);

// Copies the run, mapping what classMask asks for; with bit 0x1 a CR LF inside the run becomes
// one U+2029. 0 when the source was used up; 0xC1140012 when the destination filled first;
// 0xC1080005 for a missing or reversed range.
CommandStatus normalizeTextRun(ZOMTextRunRequest* request);

// Takes the next non-empty line: every line break (with bit 0x1 added to the mask) ends it; the
// line is NUL-terminated and the destination left after the NUL. Empty lines are skipped. At the
// end of the source the line has no NUL. 0, 0xC1140012 (a full destination, the NUL of a
// finished line counted) or 0xC1080005 as normalizeTextRun.
CommandStatus nextTextLine(ZOMTextRunRequest* request);

// The commands 0x80000021 to 0x80000023.
CommandStatus textImportCommand(EngineFramework* framework, uint32_t opcode, uintptr_t first,
                                uintptr_t second);
