/*
 * Formats the tab-separated rows in a fixed buffer and hands each finished row to a writer. A dump
 * runs through writeDumpFile, which builds the path, opens the file, runs a callback for the
 * header and the rows, and closes the file. For dictionaries dumpEach repeats this per list
 * element, and the rows come from the dictionary's own dumpSummary or dumpEntries. The row helpers
 * combine the columns a caller passes with what the base class answers, so the header strings and
 * the order of the append calls must stay in step.
 */
#include "engine/dictionary/DictionaryDumps.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "TextFileWriter.h"
#include "ZOMPal.h"
#include "engine/dictionary/DictionaryBase.h"
#include "input/KeyMapIndex.h"

namespace {

// Ten columns, in the order in which writeSummaryRow appends them; a column added here needs its
// append there at the same place.
constexpr char kSummaryHeader[] =
    "Dictionary\tName\tDescriptor\tLanguage\tDataVersion\tEntries\tElisionChars\tSpecialChars\t"
    "DiskSize\tPreferenceOrder";
// Eight leading columns up to Caps, eight from kCapsBits, eight from kCharacterBits and the key
// sequence make 25; writeEntryRow must append as many.
constexpr char kEntryHeader[] =
    "Entry\tDictionary\tLocal\tBlock\tSubblock\tWordLength\tWord\tCaps\tForceFirstUpper\t"
    "FirstUsedLower\tFirstUsedUpper\tCapitalWord\tValidWord\tElisionWord\tFirstInSentence\t"
    "LigatureWord\tHasDigits\tHasAlpha\tHasPunct\tHasSpecial\tHasLigatures\tHasMap\tHasMultiMap\t"
    "HasMultiMapCase\tKeySequence";
constexpr char kKeyMapHeader[] = "KeyId\tKeyVId\tKeyChar\tKeyCode\tKeyAttributes";
constexpr char kSummarySuffix[] = "_dict.tab";
constexpr char kEntrySuffix[] = "_entry.tab";
constexpr char kKeyMapFile[] = "keymap.tab";

// The Caps bits in column order; FirstInSentence (0) is always 0.
constexpr uint8_t kCapsBits[] = {0x01, 0x02, 0x04, 0x80, 0x08, 0x10, 0x00, 0x40};
// Same values and order as the kCharAttr constants, HasDigits to HasMultiMapCase, because
// writeEntryRow tests them against the result of computeCharacterAttributes.
constexpr uint32_t kCharacterBits[] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80};

using RowWriter = EngineResult (*)(DictionaryBase*, TextFileWriter*, uint64_t);

EngineResult dumpEach(const char* folder, const std::vector<DumpedDictionary>& dictionaries,
                      const char* suffix, EngineResult (*header)(TextFileWriter*), RowWriter rows) {
  for (const DumpedDictionary& d : dictionaries) {
    // Tested before the file is opened, so a null element leaves no file of its own but ends the
    // dump for the elements after it.
    if (d.dictionary == nullptr) return kResultMissingObject;
    const EngineResult result = writeDumpFile(folder, d.name, suffix, [&](TextFileWriter* writer) {
      // A failed header skips the rows, yet writeDumpFile still closes the file, since it passes
      // this result to closeDumpFile.
      const EngineResult written = header(writer);
      return written == kResultSuccess ? rows(d.dictionary, writer, d.preference) : written;
    });
    if (result != kResultSuccess) return result;
  }
  return kResultSuccess;
}

}  // namespace

void DumpRow::number(const char* format, int64_t value) {
  if (used_ >= sizeof text_ - 1) return;
  const int n = std::snprintf(text_ + used_, sizeof text_ - used_, format, value);
  // snprintf returns the length it wanted, not what it wrote. With used_ at 508 and a
  // six-character number, three characters and the NUL fit, and the clamp sets used_ to 511
  // instead of 514.
  if (n > 0) used_ = std::min(used_ + static_cast<size_t>(n), sizeof text_ - 1);
}

void DumpRow::text(const char* piece) {
  // used_ never exceeds 511, so this cannot wrap below zero; in a full row the room is 0 and only
  // the NUL is written again.
  const size_t room = sizeof text_ - 1 - used_;
  const size_t length = ::strnlen(piece, room);
  std::memcpy(text_ + used_, piece, length);
  used_ += length;
  text_[used_] = 0;
}

void DumpRow::text16(const char16_t* piece, uint64_t length) {
  for (uint64_t i = 0; i < length; ++i) {
    char bytes[4];
    uint32_t written = 0;
    uint32_t units = 1;
    // A surrogate pair goes as one character.
    if (piece[i] >= 0xD800 && piece[i] <= 0xDBFF && i + 1 < length) units = 2;
    // Text that does not convert becomes one '?' for the units tried, so a high surrogate and the
    // unit after it can share a single mark.
    if (ZOMPal_Utf16ToUtf8(piece + i, units, bytes, sizeof bytes, &written) != kResultSuccess) {
      written = 1;
      bytes[0] = '?';
    }
    // A character goes in whole or not at all, unlike the byte-wise cut of text(): at 510 bytes
    // used, a three-byte character would need 513 and ends the piece.
    if (used_ + written > sizeof text_ - 1) return;
    std::memcpy(text_ + used_, bytes, written);
    used_ += written;
    text_[used_] = 0;
    i += units - 1;
  }
}

EngineResult DumpRow::write(TextFileWriter* writer) const {
  return TextFileWriter::writeNarrowLine(writer, text_);
}

EngineResult writeDictionarySummaryHeader(TextFileWriter* writer) {
  return TextFileWriter::writeNarrowLine(writer, kSummaryHeader);
}

EngineResult writeDictionaryEntryHeader(TextFileWriter* writer) {
  return TextFileWriter::writeNarrowLine(writer, kEntryHeader);
}

EngineResult writeKeyMapHeader(TextFileWriter* writer) {
  return TextFileWriter::writeNarrowLine(writer, kKeyMapHeader);
}

EngineResult writeKeyMapRows(const KeyMapIndex& keyMap, TextFileWriter* writer) {
  const KeyMapIndexTable& table = keyMap.characterTable();
  for (uint64_t i = 0; i < table.count; ++i) {
    const KeyMapIndexEntry& entry = table.entries[i];
    // A fresh row per entry, because DumpRow can only append. The KeyId column takes
    // entry.keyCode, while the KeyCode column takes the number of the character itself.
    DumpRow row;
    row.number("%lld\t", static_cast<int64_t>(entry.keyCode));
    row.number("%lld\t", static_cast<int64_t>(entry.group));
    row.text16(&entry.character, 1);
    row.number("\t%lld", static_cast<int64_t>(entry.character));
    row.number("\t%lld", static_cast<int64_t>(entry.propertyBits));
    const EngineResult result = row.write(writer);
    if (result != kResultSuccess) return result;
  }
  return kResultSuccess;
}

EngineResult writeSummaryRow(DictionaryBase* dictionary, const SummaryColumns& columns,
                             uint64_t preference, TextFileWriter* writer) {
  const char* path = dictionary->filePath();
  // Only the part after the last slash goes into the Name column; a path without a slash is
  // written whole.
  const char* slash = std::strrchr(path, '/');
  const char16_t* name = dictionary->getDisplayName();
  const SpecialCharacterRow* rows = nullptr;
  DumpRow row;
  row.number("%lld\t", columns.dictionaryId);
  row.text(slash != nullptr ? slash + 1 : path);
  row.text("\t");
  // A null name or language leaves its column empty, but the tabs around it are still written, so
  // later columns keep their places.
  if (name != nullptr) row.text16(name, std::char_traits<char16_t>::length(name));
  row.text("\t");
  if (columns.language != nullptr) {
    row.text16(columns.language, std::char_traits<char16_t>::length(columns.language));
  }
  row.number("\t%lld", columns.dataVersion);
  row.number("\t%lld", static_cast<int64_t>(columns.entries));
  row.number("\t%lld", dictionary->elisionCharacters(nullptr));
  row.number("\t%lld", dictionary->specialCharacterTable(&rows));
  row.text("\t0");
  row.number("\t%lld", static_cast<int64_t>(preference));
  return row.write(writer);
}

EngineResult writeEntryRow(DictionaryBase* dictionary, const EntryColumns& columns,
                           TextFileWriter* writer) {
  // Computed before the row is started, so a failure here writes no partial row.
  uint32_t characterAttributes = 0;
  const EngineResult result =
      dictionary->computeCharacterAttributes(columns.text, columns.length, &characterAttributes);
  if (result != kResultSuccess) return result;
  DumpRow row;
  // Numbers are 32-bit as "%d" writes them: a WordId of slot 128 and above comes out negative.
  row.number("%lld\t", static_cast<int32_t>(columns.word));
  row.number("%lld\t", columns.dictionaryId);
  row.number("%lld\t", columns.local);
  row.number("%lld\t", columns.block);
  row.number("%lld\t", columns.subBlock);
  row.number("%lld\t", static_cast<int64_t>(columns.length));
  row.text16(columns.text, columns.length);
  row.number("\t%lld", columns.attribute);
  for (uint8_t bit : kCapsBits) row.number("\t%lld", (columns.attribute & bit) != 0 ? 1 : 0);
  for (uint32_t bit : kCharacterBits) {
    row.number("\t%lld", (characterAttributes & bit) != 0 ? 1 : 0);
  }
  row.text("\t");
  char keys[kDumpRowBytes];
  // This call gets no length, so columns.text must be NUL-terminated even though text16 above goes
  // by columns.length.
  dictionary->formatKeySequence(columns.text, keys, sizeof keys);
  row.text(keys);
  return row.write(writer);
}

EngineResult openDumpFile(const char* path, TextFileWriter** writer) {
  return TextFileWriter::open(writer, kTextFileOverwrite, TextFileWriter::kDefaultChunk, path);
}

EngineResult closeDumpFile(TextFileWriter** writer, EngineResult rows) {
  const EngineResult closed = TextFileWriter::close(writer);
  return rows != kResultSuccess ? rows : closed;
}

EngineResult dumpFilePath(const char* folder, const char* name, const char* suffix,
                          std::vector<char>* path) {
  if (folder == nullptr || name == nullptr || name[0] == 0) return kDumpBadName;
  // Both kinds of slash are refused on every platform, and ".." anywhere in the name, so "a..b" is
  // refused as well.
  if (std::strpbrk(name, "/\\") != nullptr || std::strstr(name, "..") != nullptr) {
    return kDumpBadName;
  }
  try {
    const std::string joined = std::string(folder) + "/" + name + suffix;
    // The NUL appended below needs a place too, so the joined text may have at most
    // kZOMPalPathCapacity - 1 characters.
    if (joined.size() >= kZOMPalPathCapacity) return kResultPathTooLong;
    path->assign(joined.begin(), joined.end());
    path->push_back(0);
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  return kResultSuccess;
}

EngineResult dumpDictionarySummaries(const char* folder,
                                     const std::vector<DumpedDictionary>& dictionaries) {
  return dumpEach(folder, dictionaries, kSummarySuffix, writeDictionarySummaryHeader,
                  [](DictionaryBase* d, TextFileWriter* w, uint64_t preference) {
                    return d->dumpSummary(w, preference);
                  });
}

EngineResult dumpDictionaryEntries(const char* folder,
                                   const std::vector<DumpedDictionary>& dictionaries) {
  return dumpEach(folder, dictionaries, kEntrySuffix, writeDictionaryEntryHeader,
                  [](DictionaryBase* d, TextFileWriter* w, uint64_t) { return d->dumpEntries(w); });
}

EngineResult dumpKeyMap(const char* folder, const KeyMapIndex* keyMap) {
  if (keyMap == nullptr) return kResultMissingObject;
  // kKeyMapFile is already the complete file name, hence the empty suffix.
  return writeDumpFile(folder, kKeyMapFile, "", [keyMap](TextFileWriter* writer) {
    const EngineResult result = writeKeyMapHeader(writer);
    return result == kResultSuccess ? writeKeyMapRows(*keyMap, writer) : result;
  });
}
