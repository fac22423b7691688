/*
 * Turns a text file into a UTF-16 buffer and copies text runs through a small typographic map, as
 * a whole or one line at a time. The three commands enter at textImportCommand. Both run functions
 * fetch units through takeUnit, which folds a CR LF pair itself and asks mapTypographic for the
 * rest, so they agree on what a line break is. No state is kept between calls: progress lives in
 * the caller's request, whose positions are moved forward. A file's text passes to a result block,
 * which then owns it.
 */
#include "engine/command/TextImport.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "TextFileReader.h"
#include "engine/command/ResultBlock.h"

// mapTypographic searches this table by halving, so a new row must keep from ascending and
// kTypographicMapSize must grow with it. A row out of order could make its neighbours unfindable
// too.
const TypographicMapping kTypographicMap[kTypographicMapSize] = {
    {0x000A, kParagraphSeparator, kZOMTextClassLineBreak},
    {0x00A0, 0x0020, kZOMTextClassNoBreakSpace},
    {0x00AD, 0x002D, kZOMTextClassSoftHyphen},
    {0x02B9, 0x0027, kZOMTextClassApostrophe},
    {0x02BC, 0x0027, kZOMTextClassApostrophe},
    {0x02C8, 0x0027, kZOMTextClassApostrophe},
    {0x2019, 0x0027, kZOMTextClassApostrophe},
    {0x2028, kParagraphSeparator, kZOMTextClassLineBreak},
    {0x2032, 0x0027, kZOMTextClassApostrophe},
};

namespace {

constexpr char16_t kCarriageReturn = 0x000D;
constexpr char16_t kLineFeed = 0x000A;

struct FileSuffix {
  uint32_t type;
  const char* suffix;
  size_t length;
};
constexpr FileSuffix kFileSuffixes[] = {{kZOMTextFilePlain, ".txt", 4}};

// Equal start and end pointers pass: an empty source is a run that is already used up, and an
// empty destination is simply full.
bool isWellFormed(const ZOMTextRunRequest* request) {
  return request != nullptr && request->source != nullptr && request->sourceEnd != nullptr &&
         request->destination != nullptr && request->destinationEnd != nullptr &&
         request->source <= request->sourceEnd && request->destination <= request->destinationEnd;
}

// The unit the run yields at source and how many source units it takes (2 for a CR LF pair that
// lies wholly inside the run).
char16_t takeUnit(const char16_t* source, const char16_t* end, uint32_t mask, size_t* taken) {
  *taken = 1;
  // The bound is tested before source[1] is read, so a CR in the run's last unit is never paired
  // with what lies behind it. It is then copied as a plain CR, since the map has no row for it.
  if ((mask & kZOMTextClassLineBreak) != 0 && source[0] == kCarriageReturn && source + 1 < end &&
      source[1] == kLineFeed) {
    *taken = 2;
    return kParagraphSeparator;
  }
  return (mask & kTextClassMappedBits) != 0 ? mapTypographic(source[0], mask) : source[0];
}

}  // namespace

char16_t mapTypographic(char16_t unit, uint32_t classMask) {
  const TypographicMapping* end = kTypographicMap + kTypographicMapSize;
  // The search gives the first row not below unit, which need not be equal to it: 0x2000 lands on
  // the 0x2019 row. Hence the equality test below, after the test for the table's end.
  const TypographicMapping* found = std::lower_bound(
      kTypographicMap, end, unit,
      [](const TypographicMapping& row, char16_t value) { return row.from < value; });
  if (found == end || found->from != unit || (found->classBit & classMask) == 0) return unit;
  return found->to;
}

CommandStatus fileTypeForName(const char* path, uint32_t* type) {
  if (path == nullptr || type == nullptr) return kStatusTextNullArgument;
  const size_t length = std::strlen(path);
  for (const FileSuffix& row : kFileSuffixes) {
    // The strict comparison keeps the subtraction in range and refuses a bare suffix: ".txt" has
    // length 4 and fails, while "a.txt" has 5 and is compared from index 1.
    if (length > row.length &&
        std::memcmp(path + length - row.length, row.suffix, row.length) == 0) {
      *type = row.type;
      return kCommandSuccess;
    }
  }
  return kStatusTextUnknownType;
}

CommandStatus readTextFile(const char* path, uint32_t type, char16_t** text, uint64_t* length) {
  if (path == nullptr || text == nullptr || length == nullptr) return kStatusTextNullArgument;
  *text = nullptr;
  *length = 0;
  // Only the local copy of type is replaced, so the test after this block sees the type that was
  // found.
  if (type == kZOMTextFileBySuffix) {
    const CommandStatus found = fileTypeForName(path, &type);
    if (found != kCommandSuccess) return found;
  }
  if (type != kZOMTextFilePlain) return kStatusTextUnknownType;
  char16_t* buffer = nullptr;
  // A reported success without a buffer also counts as unreadable, so success always comes with a
  // non-null text.
  if (TextFileReader::readFile(path, &buffer) != kResultSuccess || buffer == nullptr)
    return kStatusTextUnreadable;
  *text = buffer;
  *length = std::char_traits<char16_t>::length(buffer);
  return kCommandSuccess;
}

CommandStatus normalizeTextRun(ZOMTextRunRequest* request) {
  if (!isWellFormed(request)) return kStatusTextBadRequest;
  const char16_t* source = request->source;
  char16_t* destination = request->destination;
  CommandStatus status = kCommandSuccess;
  while (source < request->sourceEnd) {
    // Room is checked before a unit is taken, so source never passes a unit that was not stored. A
    // destination that fills exactly as the source ends still gives success, because the loop
    // condition is tested first.
    if (destination >= request->destinationEnd) {
      status = kStatusTextDestinationFull;
      break;
    }
    size_t taken = 0;
    *destination++ = takeUnit(source, request->sourceEnd, request->classMask, &taken);
    source += taken;
  }
  request->source = source;
  request->destination = destination;
  return status;
}

CommandStatus nextTextLine(ZOMTextRunRequest* request) {
  if (!isWellFormed(request)) return kStatusTextBadRequest;
  // The break bit is forced on because the loop recognises a line's end only by
  // kParagraphSeparator. A U+2029 already in the source passes unmapped and ends the line as well.
  const uint32_t mask = request->classMask | kZOMTextClassLineBreak;
  const char16_t* source = request->source;
  char16_t* destination = request->destination;
  char16_t* const lineStart = destination;
  // Leaves an empty string if no line is found. The destination position does not move for it, so
  // a caller can tell this case by the unchanged position.
  if (destination < request->destinationEnd) *destination = 0;
  CommandStatus status = kCommandSuccess;
  while (source < request->sourceEnd) {
    size_t taken = 0;
    const char16_t unit = takeUnit(source, request->sourceEnd, mask, &taken);
    // Nothing has been stored yet, so this break belongs to an empty line. It is skipped before
    // the room check and succeeds even with a full destination.
    if (unit == kParagraphSeparator && destination == lineStart) {
      source += taken;
      continue;
    }
    // A line break needs room for the line's NUL, any other unit for itself.
    if (destination >= request->destinationEnd) {
      status = kStatusTextDestinationFull;
      break;
    }
    source += taken;
    if (unit == kParagraphSeparator) {
      *destination++ = 0;
      break;
    }
    *destination++ = unit;
  }
  request->source = source;
  request->destination = destination;
  return status;
}

namespace {

CommandStatus readTextFileCommand(uintptr_t first, uintptr_t second) {
  const auto* request = reinterpret_cast<const ZOMTextFileRequest*>(first);
  auto* handle = reinterpret_cast<ZOMTextResultHandle*>(second);
  if (request == nullptr || handle == nullptr) return kStatusTextBadRequest;
  char16_t* text = nullptr;
  uint64_t length = 0;
  const CommandStatus read = readTextFile(request->path, request->fileType, &text, &length);
  if (read != kCommandSuccess) {
    // A failed read also releases what the handle refers to, so the caller is not left with an
    // earlier result.
    ZOMEngine_FreeResult(handle);
    return read;
  }
  ResultBlock* block = ZOMEngine_AllocResult(handle, sizeof(ResultDataPair));
  if (block == nullptr) {
    // The text has no owner until the block exists, so it must be freed here.
    std::free(text);
    ZOMEngine_FreeResult(handle);
    return kStatusTextNoMemory;
  }
  // The block's release frees the text through its data pair.
  block->kind = kResultKindDataPairs;
  block->count = 1;
  block->handleSize = sizeof(ZOMTextResultHandle);
  block->owned = text;
  *reinterpret_cast<ResultDataPair*>(block->payload()) = {text, length};
  handle->count = 1;
  return kCommandSuccess;
}

}  // namespace

CommandStatus textImportCommand(EngineFramework*, uint32_t opcode, uintptr_t first,
                                uintptr_t second) {
  // The cast reads nothing, so it is harmless for the file command, which takes first as a
  // ZOMTextFileRequest instead.
  auto* run = reinterpret_cast<ZOMTextRunRequest*>(first);
  switch (opcode) {
    case ZOM_CMD_READ_TEXT_FILE:
      return readTextFileCommand(first, second);
    case ZOM_CMD_NORMALIZE_TEXT:
      return normalizeTextRun(run);
    case ZOM_CMD_NEXT_TEXT_LINE:
      return nextTextLine(run);
    default:
      return kStatusTextBadRequest;
  }
}
