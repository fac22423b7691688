// The tab-separated debug dumps of the dictionaries and the key map: one "<name>_dict.tab" and
// one "<name>_entry.tab" per dictionary and "keymap.tab", each written by the engine's
// TextFileWriter (UTF-8 with a byte-order mark, CR LF line ends, numbers in decimal). Every row is
// formatted in a 512-byte buffer; a longer row is cut, never written past the buffer.
//
// Every file lands in the given folder: a dictionary name holding a path separator or ".." is
// refused (110). A failing open, row or close ends the dump with its result; files written
// before stay.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "EngineResult.h"
#include "WordId.h"

class DictionaryBase;
class KeyMapIndex;
class TextFileWriter;

inline constexpr EngineResult kDumpBadName = 110;
inline constexpr size_t kDumpRowBytes = 512;

// A row being formatted: appended pieces are cut at the end of the buffer.
class DumpRow {
 public:
  DumpRow() { text_[0] = 0; }
  void number(const char* format, int64_t value);
  void text(const char* text);
  void text16(const char16_t* text, uint64_t length);
  const char* cStr() const { return text_; }
  // The row and its line end: 1, or the writer's failure.
  EngineResult write(TextFileWriter* writer) const;

 private:
  char text_[kDumpRowBytes];
  size_t used_ = 0;
};

struct DumpedDictionary {
  DictionaryBase* dictionary;
  const char* name;     // the dictionary's name, the start of its dump files' names
  uint64_t preference;  // position in the profile order + 1; 0 when it has none
};

EngineResult writeDictionarySummaryHeader(TextFileWriter* writer);
EngineResult writeDictionaryEntryHeader(TextFileWriter* writer);
EngineResult writeKeyMapHeader(TextFileWriter* writer);
// One row per record of the character table, in ascending character order.
EngineResult writeKeyMapRows(const KeyMapIndex& keyMap, TextFileWriter* writer);

// The columns of a summary row that differ between dictionary classes.
struct SummaryColumns {
  uint8_t dictionaryId;
  const char16_t* language;  // null writes an empty column
  uint32_t dataVersion;
  uint64_t entries;
};
// The summary row: name from the dictionary's path, its display name, elision and special
// characters from the base; 1, or the writer's failure.
EngineResult writeSummaryRow(DictionaryBase* dictionary, const SummaryColumns& columns,
                             uint64_t preference, TextFileWriter* writer);

// One word of an entry dump.
struct EntryColumns {
  WordId word;
  uint8_t dictionaryId;
  uint32_t local;
  uint32_t block;
  uint32_t subBlock;
  const char16_t* text;
  uint64_t length;
  uint8_t attribute;
};
// The entry row with the word's character attributes and key sequence: 1, the character
// attributes' failure, or the writer's.
EngineResult writeEntryRow(DictionaryBase* dictionary, const EntryColumns& columns,
                           TextFileWriter* writer);
// The path folder + "/" + name + suffix: 110 for a name that could lead out of the folder.
EngineResult dumpFilePath(const char* folder, const char* name, const char* suffix,
                          std::vector<char>* path);

EngineResult openDumpFile(const char* path, TextFileWriter** writer);
// Closes the file: the rows' failure when there was one, else the close's result.
EngineResult closeDumpFile(TextFileWriter** writer, EngineResult rows);
// Opens folder + "/" + name + suffix, hands the writer to write(writer) and closes the file: 1, or
// the first failure.
template <typename Write>
EngineResult writeDumpFile(const char* folder, const char* name, const char* suffix, Write write) {
  std::vector<char> path;
  EngineResult result = dumpFilePath(folder, name, suffix, &path);
  if (result != kResultSuccess) return result;
  TextFileWriter* writer = nullptr;
  result = openDumpFile(path.data(), &writer);
  if (result != kResultSuccess) return result;
  return closeDumpFile(&writer, write(writer));
}

// Option 232: "<name>_dict.tab" for each dictionary; option 233: "<name>_entry.tab".
EngineResult dumpDictionarySummaries(const char* folder,
                                     const std::vector<DumpedDictionary>& dictionaries);
EngineResult dumpDictionaryEntries(const char* folder,
                                   const std::vector<DumpedDictionary>& dictionaries);
// Option 235: "keymap.tab".
EngineResult dumpKeyMap(const char* folder, const KeyMapIndex* keyMap);
