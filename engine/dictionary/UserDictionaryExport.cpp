// UserDictionary: the text file that carries the user's words to another head unit.
//
// Layout: UTF-16 code units, little-endian, no byte-order mark, each line ended by one U+000A:
//
//   QVRExportFile          the marker
//   <word>                 one line per first-set word, in text order, capitalisation restored
//   eliFtropxERVQ          the trailer: the marker reversed
//
// A word stored as jamo is written as stored. A word whose restored form would not be stored
// again as the same text (a capital sharp s restores to "SS", which lower-cases to "ss"), or
// whose capitals do not fit a word's buffer, is written in its stored form, so that reading the
// file back gives the same words. One word that cannot be written at all (an empty slot, no
// memory for its case) is left out and reported: the user keeps every other word. Only a failure
// to write the file itself leaves the file at the path as it was.
//
// The reader splits the file into words at white space, not into lines: a word that holds a
// space comes back as two words, and a run longer than 254 units as several. A word's text ends
// at a NUL, which no written word holds; a run that begins with one is no word and is passed over.
#include <algorithm>
#include <cstring>
#include <new>

#include "EngineAllocation.h"
#include "EngineStatus.h"
#include "engine/base/RecordList.h"
#include "engine/dictionary/UserDictionary.h"

namespace {

constexpr char16_t kExportMarker[] = u"QVRExportFile";
constexpr char16_t kExportTrailer[] = u"eliFtropxERVQ";

bool sameText(const char16_t* a, const char16_t* b) {
  return std::char_traits<char16_t>::length(a) == std::char_traits<char16_t>::length(b) &&
         std::char_traits<char16_t>::compare(a, b, std::char_traits<char16_t>::length(a)) == 0;
}

// The next word of the file that has a text: 1, or the word reader's failure.
EngineResult readWord(ZOMPalContext* context, ZOMPalFile* file,
                      char16_t (&word)[kUserWordTextUnits]) {
  for (;;) {
    // Every successful read takes at least one unit, so the loop ends with the data.
    const EngineResult read = ZOMPal_ReadWord16(context, file, word, kUserWordTextUnits);
    if (read != kResultSuccess || word[0] != 0) return read;
  }
}

// Names a word the export left out in the status report, as UTF-8 when it converts.
void reportWordLeftOut(EngineResult failure, const UserWordEntry* entry) {
  char word[kUserWordTextUnits * 3 + 1] = {};
  uint32_t bytes = 0;
  const auto units = static_cast<uint32_t>(std::min<int64_t>(entry->length, kUserWordMaxUnits));
  if (ZOMPal_Utf16ToUtf8(entry->text, units, word, sizeof word - 1, &bytes) != kResultSuccess) {
    bytes = 0;
  }
  word[bytes] = 0;
  reportEngineStatusWithText(failure, kStatusModulePredictionCore, __LINE__, word);
}

}  // namespace

EngineResult UserDictionary::exportText(const UserWordEntry* entry, char16_t* text,
                                        uint64_t* length) {
  const auto units = static_cast<size_t>(entry->length);
  std::memcpy(text, entry->text, (units + 1) * sizeof(char16_t));
  *length = units;
  const EngineResult result = restoreCase(entry, text, length, kUserWordTextUnits, entry->flags);
  if (result == kUserResultDoesNotFit) {
    std::memcpy(text, entry->text, (units + 1) * sizeof(char16_t));
    *length = units;
    return kResultSuccess;
  }
  if (result != kResultSuccess) return result;
  *length = std::char_traits<char16_t>::length(text);
  if ((entry->flags & kUserWordJamo) != 0) return kResultSuccess;
  if (!workText_.assignLower(text, *length)) return kResultOutOfMemory;
  if (workText_.length() != units ||
      std::char_traits<char16_t>::compare(workText_.data(), entry->text, units) != 0) {
    std::memcpy(text, entry->text, (units + 1) * sizeof(char16_t));
    *length = units;
  }
  return kResultSuccess;
}

EngineResult UserDictionary::exportWords(const char* path) {
  if (path == nullptr) return kResultBadArgument;
  if (wordsByText_.empty()) return kResultNotInitialised;
  ZOMPalContext* context = fileAdapter_.context();
  ZOMPalFile* file = ZOMPal_CreateTextFile(context, path);
  if (file == nullptr) return kResultFileOpenFailed;
  EngineResult result = ZOMPal_WriteString16(context, file, kExportMarker);
  for (size_t p = 0; p < wordsByText_.size() && result == kResultSuccess; ++p) {
    const UserWordEntry* entry = wordsByText_[p];
    if (entry == nullptr) {
      reportEngineStatus(kUserResultNullEntry, kStatusModulePredictionCore, __LINE__);
      continue;
    }
    char16_t text[kUserWordTextUnits];
    uint64_t length = 0;
    const EngineResult prepared = exportText(entry, text, &length);
    if (prepared != kResultSuccess) {
      reportWordLeftOut(prepared, entry);
      continue;
    }
    result = ZOMPal_WriteText16(context, file, text, static_cast<uint32_t>(length));
  }
  if (result == kResultSuccess) result = ZOMPal_WriteString16(context, file, kExportTrailer);
  if (result != kResultSuccess) {
    ZOMPal_CloseFileNoCommit(context, file);
    return result;
  }
  return ZOMPal_CloseFile(context, file);
}

void UserDictionary::releaseImportWords(std::vector<char16_t*>* words) {
  if (words == nullptr) return;
  for (char16_t* word : *words) delete[] word;
  words->clear();
}

EngineResult UserDictionary::readImportFile(const char* path, std::vector<char16_t*>* words) {
  if (path == nullptr || words == nullptr) return kResultBadArgument;
  ZOMPalContext* context = fileAdapter_.context();
  ZOMPalFile* file = ZOMPal_OpenTextFileForRead(context, path);
  if (file == nullptr) return kResultFileOpenFailed;
  const auto fail = [&](EngineResult result) {
    ZOMPal_CloseFileNoCommit(context, file);
    releaseImportWords(words);
    return result;
  };
  char16_t word[kUserWordTextUnits];
  EngineResult read = readWord(context, file, word);
  if (read != kResultSuccess) {
    ZOMPal_CloseFileNoCommit(context, file);
    return read;
  }
  if (!sameText(word, kExportMarker)) {
    ZOMPal_CloseFileNoCommit(context, file);
    return kResultBadFileHeader;
  }
  read = readWord(context, file, word);
  releaseImportWords(words);
  if (read != kResultSuccess) return fail(kUserResultNoneAvailable);
  for (;;) {
    const size_t length = std::char_traits<char16_t>::length(word);
    char16_t* copy = new (kEngineAlloc) char16_t[length + 1];
    if (copy == nullptr) return fail(kResultOutOfMemory);
    std::memcpy(copy, word, (length + 1) * sizeof(char16_t));
    if (!appendRecord(words, copy)) {
      delete[] copy;
      return fail(kResultOutOfMemory);
    }
    read = readWord(context, file, word);
    if (read != kResultSuccess) return fail(read);
    if (sameText(word, kExportTrailer)) {
      ZOMPal_CloseFileNoCommit(context, file);
      return kResultSuccess;
    }
  }
}
