// The profile file ("Profile.vqa", or "Default_Profile.vqa" for a set of default data): the
// priority order of the language dictionaries by base name.
//
// As written: UTF-16 little-endian without byte-order mark, each line followed by one U+000A:
//   [PROFILEVER]
//   1
//   [DICTNAME]        repeated once per dictionary of the profile order, highest first
//   <base name>       each byte of the name one unit
// As read: any encoding the text reader recognises, lines ending at CR, LF or CR LF, tags in any
// case. A tag line is read 19 units at a time, the version line 10 and a name line 4095; the rest
// of a longer line is read as the next line.
//
// The file is collected in memory and replaced by the adapter's committing close, so a failed
// write leaves the previous profile whole.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "EngineUtilities.h"
#include "TextFileReader.h"
#include "UnicodeText.h"
#include "engine/install/DictionarySetManager.h"
#include "engine/install/SetReports.h"

using dictionaryset::checkJoinedPath;
using dictionaryset::joinPath;
using dictionaryset::report;
using dictionaryset::reportWithText;

namespace {

constexpr const char16_t* kVersionTag = u"[PROFILEVER]";
constexpr const char16_t* kNameTag = u"[DICTNAME]";
constexpr const char16_t* kVersionText = u"1";
constexpr int32_t kProfileVersion = 1;
constexpr size_t kTagLineUnits = 19 + 1;
constexpr size_t kVersionLineUnits = 10 + 1;
constexpr size_t kNameLineUnits = 4095 + 1;
constexpr size_t kNameBytes = 4096;

struct FreeText {
  void operator()(char16_t* text) const { std::free(text); }
};

// Lines of the profile text, each into the buffer given.
class ProfileLines {
 public:
  explicit ProfileLines(const char16_t* text) : cursor_(text) {}
  bool next(char16_t* line, size_t capacity) {
    return TextFileReader::nextLine(&cursor_, capacity, line, 1, nullptr) == kResultSuccess;
  }

 private:
  const char16_t* cursor_;
};

}  // namespace

EngineResult DictionarySetManager::readProfile() {
  const char* path = profileFilePath_.cStr();
  if (path == nullptr || !ZOMPal_FileExists(&context_, path)) {
    return reportWithText(kResultNothingFound, __LINE__, profilePath());
  }
  char16_t* loaded = nullptr;
  if (TextFileReader::readFile(path, &loaded) != kResultSuccess) {
    reportWithText(kResultBadData, __LINE__, path);
    return kSetResultProfileUnreadable;
  }
  std::unique_ptr<char16_t, FreeText> text(loaded);
  ProfileLines lines(text.get());
  bool versionRead = false;
  uint64_t position = 0;
  char16_t tag[kTagLineUnits];
  // The name line is the largest; it is kept off the stack.
  std::unique_ptr<char16_t[]> nameLine(new (kEngineAlloc) char16_t[kNameLineUnits]);
  std::unique_ptr<char[]> name(new (kEngineAlloc) char[kNameBytes]);
  if (nameLine == nullptr || name == nullptr) return report(kResultOutOfMemory, __LINE__);
  while (lines.next(tag, kTagLineUnits)) {
    if (unicodeCompareIgnoreCase(tag, kVersionTag) == 0) {
      char16_t versionLine[kVersionLineUnits];
      if (!lines.next(versionLine, kVersionLineUnits)) return kResultSuccess;
      int32_t version = 0;
      unicodeParseDecimalAlt(versionLine, &version);
      if (version == 0) return reportWithText(kSetResultProfileFormat, __LINE__, path);
      if (version != kProfileVersion) {
        char versionText[16];
        std::snprintf(versionText, sizeof versionText, "%u", static_cast<unsigned>(version));
        const char* details[] = {versionText, path};
        reportEngineStatusWithDetails(kSetResultProfileVersion, kStatusModuleDictionaryProfiles,
                                      __LINE__, details, 2);
        return kSetResultProfileVersion;
      }
      versionRead = true;
      continue;
    }
    if (!versionRead) return reportWithText(kSetResultProfileFormat, __LINE__, path);
    if (unicodeCompareIgnoreCase(tag, kNameTag) != 0) continue;
    if (!lines.next(nameLine.get(), kNameLineUnits)) {
      return reportWithText(kSetResultProfileFormat, __LINE__, path);
    }
    // A name that does not convert names no dictionary; its place in the order still counts.
    if (convertText16ToUtf8(name.get(), kNameBytes, nameLine.get(), 0) == kResultSuccess) {
      const EngineResult moved = moveDictionary(name.get(), position);
      if (moved != kResultSuccess && moved != kResultNameNotFound) return moved;
    }
    ++position;
  }
  return kResultSuccess;
}

EngineResult DictionarySetManager::writeProfileContent(ZOMPalFile* file) {
  if (file == nullptr) return report(kResultMissingObject, __LINE__);
  EngineResult result = sortByProfileOrder();
  if (result != kResultSuccess) return result;
  result = ZOMPal_WriteString16(&context_, file, kVersionTag);
  if (result == kResultSuccess) result = ZOMPal_WriteString16(&context_, file, kVersionText);
  for (uint16_t i = 0; i < profileOrderCount_ && result == kResultSuccess; ++i) {
    const DictionaryInfo* record = recordWithId(profileOrder_[i]);
    if (record == nullptr || record->name.isEmpty()) continue;
    result = ZOMPal_WriteString16(&context_, file, kNameTag);
    // Each byte of the name becomes one unit.
    if (result == kResultSuccess)
      result = ZOMPal_WriteString8(&context_, file, record->name.cStr());
  }
  return result == kResultSuccess ? result : report(result, __LINE__);
}

EngineResult DictionarySetManager::writeProfile() {
  if (profileFilePath_.isEmpty()) return report(kResultMissingObject, __LINE__);
  return writeProfileAs(profileFilePath_.cStr());
}

EngineResult DictionarySetManager::writeProfileAs(const char* path) {
  if (path == nullptr || path[0] == '\0') return report(kResultMissingObject, __LINE__);
  profileFile_ = ZOMPal_CreateTextFile(&context_, path);
  if (profileFile_ == nullptr) {
    reportWithText(kResultWriteFailed, __LINE__, path);
    return kSetResultProfileNotWritten;
  }
  const EngineResult written = writeProfileContent(profileFile_);
  ZOMPalFile* file = std::exchange(profileFile_, nullptr);
  const EngineResult closed = written == kResultSuccess ? ZOMPal_CloseFile(&context_, file)
                                                        : ZOMPal_CloseFileNoCommit(&context_, file);
  if (written != kResultSuccess || closed != kResultSuccess) {
    return reportWithText(kSetResultProfileNotWritten, __LINE__, path);
  }
  return kResultSuccess;
}

EngineResult DictionarySetManager::copyDefaultProfile(const char* fromFolder,
                                                      const char* toFolder) {
  if (fromFolder == nullptr || toFolder == nullptr) return report(kResultMissingObject, __LINE__);
  if (fromFolder[0] == '\0' || toFolder[0] == '\0') return report(kResultBadArgument, __LINE__);
  NarrowString source;
  NarrowString target;
  EngineResult result =
      checkJoinedPath(joinPath(&source, fromFolder, "Default_Profile.vqa", ""), source, __LINE__);
  if (result == kResultSuccess) {
    result = checkJoinedPath(joinPath(&target, toFolder, "Profile.vqa", ""), target, __LINE__);
  }
  if (result != kResultSuccess) return result;
  if (!ZOMPal_FileExists(&context_, source.cStr())) {
    return reportWithText(kResultNothingFound, __LINE__, source.cStr());
  }
  result = ZOMPal_CopyFile(&context_, source.cStr(), target.cStr(), 0);
  return result == kResultSuccess ? result : reportWithText(result, __LINE__, target.cStr());
}
