// Navigation words: the selection counts the user's choices in the destination search leave, kept
// in a frequency file per language family, and the Korean candidates of the navigation database.
//
// Frequency file (numbers in host byte order, little-endian on the target; no header beyond the
// count, no padding; records in the database's order):
//   offset 0       u32  record count n
//   offset 4 + 6i  u32  navigation entry index of record i
//   offset 8 + 6i  u16  selection count of record i
#include "engine/core/NaviWords.h"

#include <cstring>

#include "EngineStatus.h"
#include "Hangul.h"
#include "NarrowString.h"
#include "ZOMPal.h"
#include "engine/cjk/NaviWordDatabase.h"
#include "engine/core/SuggestionOutputList.h"
#include "engine/core/WordLookup.h"
#include "engine/dictionary/UserDictionary.h"
#include "input/Token.h"
#include "input/TokenNode.h"

namespace {

constexpr auto reported = reportedBy<kStatusModulePredictionCore>;

constexpr char kKoreanFrequencyFile[] = "NaviKoreanFreq.bin";
constexpr char kJapaneseFrequencyFile[] = "NaviJapaneseFreq.bin";
constexpr uint8_t kKoreanB = 66;
constexpr uint8_t kKoreanS = 83;
constexpr uint8_t kJapanese = 67;
// Units of the jamo buffer; a syllable becomes at most five jamo.
constexpr size_t kJamoUnits = 3072;
constexpr size_t kJamoPerUnit = 5;

// folder + "/" + name (+ "/" + second), refused (false) when it does not fit a path buffer.
bool joinPath(NarrowString* path, const char* folder, const char* name,
              const char* second = nullptr) {
  if (!path->assign(folder) || !path->append("/") || !path->append(name)) return false;
  if (second != nullptr && (!path->append("/") || !path->append(second))) return false;
  return path->length() < kZOMPalPathCapacity;
}

// The token's text as jamo in buffer when it decomposes, else the text itself; null without
// text. A text too long for the buffer is used as it stands.
const char16_t* jamoTextOf(TokenNode* node, char16_t (&buffer)[kJamoUnits]) {
  if (node == nullptr || node->token() == nullptr || !node->token()->hasText()) return nullptr;
  const Token& token = *node->token();
  const char16_t* text = token.textData();
  if (token.textLength() * kJamoPerUnit + 1 > kJamoUnits) return text;
  return hangulDecomposeSyllables(text, buffer) == kResultSuccess ? buffer : text;
}

}  // namespace

NaviWords::NaviWords(WordLookup& words) : words_(words) { ZOMPal_InitContext(&palContext_); }

NaviWords::~NaviWords() { ZOMPal_ReleaseContext(&palContext_); }

void NaviWords::setNaviEnabled(uint8_t enabled) {
  mode_ = enabled;
  if (words_.userDictionary() != nullptr)
    static_cast<UserDictionary*>(words_.userDictionary())->setNavigationMode(enabled);
}

EngineResult NaviWords::loadNaviFrequencies(const char* path) {
  ZOMPalFile* file = ZOMPal_OpenFileForRead(&palContext_, path);
  if (file == nullptr) return kResultSuccess;
  uint32_t count = 0;
  std::vector<NaviFrequencyRecord> records;
  bool whole = ZOMPal_Read(&palContext_, file, sizeof count, &count) == kResultSuccess;
  // Records are taken one by one as their bytes are there: the count alone reserves nothing.
  for (uint32_t i = 0; whole && i < count; ++i) {
    NaviFrequencyRecord record{};
    whole = ZOMPal_Read(&palContext_, file, sizeof record.entryIndex, &record.entryIndex) ==
                kResultSuccess &&
            ZOMPal_Read(&palContext_, file, sizeof record.count, &record.count) == kResultSuccess;
    if (whole) records.push_back(record);
  }
  ZOMPal_CloseFileNoCommit(&palContext_, file);
  if (whole && database_ != nullptr) database_->setFrequencies(records);
  return kResultSuccess;
}

EngineResult NaviWords::saveNaviFrequencies(const char* folder) {
  if (mode_ == 0 || database_ == nullptr) return kResultSuccess;
  const uint8_t language = words_.currentLanguageId();
  const char* name = nullptr;
  if (language == kKoreanB || language == kKoreanS) {
    name = kKoreanFrequencyFile;
  } else if (language == kJapanese) {
    name = kJapaneseFrequencyFile;
  } else {
    return kResultSuccess;
  }
  std::vector<NaviFrequencyRecord> records;
  const EngineResult exported = database_->exportFrequencies(&records);
  if (exported != kResultSuccess) return exported;
  if (folder == nullptr) return reported(kResultMissingObject, __LINE__);
  NarrowString path;
  if (!joinPath(&path, folder, name)) return reported(kResultPathTooLong, __LINE__);
  return writeNaviFrequencies(records, path.cStr());
}

EngineResult NaviWords::writeNaviFrequencies(const std::vector<NaviFrequencyRecord>& records,
                                             const char* path) {
  if (records.empty()) return kResultSuccess;
  if (records.size() > UINT32_MAX) return kResultBadArgument;
  // The new contents stay in memory until the committing close puts them in place of the old
  // file, which is never deleted first: a failure at any step keeps the counts it holds.
  ZOMPalFile* file = ZOMPal_CreateFile(&palContext_, path);
  if (file == nullptr) return kResultFileOpenFailed;
  const uint32_t count = static_cast<uint32_t>(records.size());
  bool written = ZOMPal_Write(&palContext_, file, sizeof count, &count) == kResultSuccess;
  for (size_t i = 0; written && i < records.size(); ++i) {
    written = ZOMPal_Write(&palContext_, file, sizeof records[i].entryIndex,
                           &records[i].entryIndex) == kResultSuccess &&
              ZOMPal_Write(&palContext_, file, sizeof records[i].count, &records[i].count) ==
                  kResultSuccess;
  }
  if (!written) {
    ZOMPal_CloseFileNoCommit(&palContext_, file);
    return kResultWriteFailed;
  }
  return ZOMPal_CloseFile(&palContext_, file) == kResultSuccess ? kResultSuccess
                                                                : kResultWriteFailed;
}

EngineResult NaviWords::deleteNaviFrequencyFiles(const char* dataFolder) {
  if (dataFolder == nullptr) return kResultSuccess;
  for (const char* name : {kKoreanFrequencyFile, kJapaneseFrequencyFile}) {
    NarrowString path;
    if (!joinPath(&path, dataFolder, "Dictionaries", name)) continue;
    if (ZOMPal_FileExists(&palContext_, path.cStr()))
      ZOMPal_DeleteFile(&palContext_, path.cStr(), 1);
  }
  return kResultSuccess;
}

EngineResult NaviWords::buildNaviCandidates(TokenNode* secondPrevious, TokenNode* previous,
                                            TokenNode* typed, SuggestionOutputList* output,
                                            uint32_t) {
  if (database_ == nullptr) return kResultMissingObject;
  database_->clearSelection();
  if (output == nullptr) return reported(kResultMissingObject, __LINE__);
  if (mode_ == 0 || databaseLoaded_ == 0) return kResultSuccess;

  char16_t typedJamo[kJamoUnits];
  const char16_t* typedText = jamoTextOf(typed, typedJamo);
  int32_t contextIds[2] = {-1, -1};  // {second previous, previous}
  TokenNode* contextNodes[2] = {secondPrevious, previous};
  for (int i = 0; i < 2; ++i) {
    char16_t jamo[kJamoUnits];
    const char16_t* text = jamoTextOf(contextNodes[i], jamo);
    if (text == nullptr) continue;
    int32_t id = -1;
    if (database_->koreanWordId(text, &id) == kResultSuccess) contextIds[i] = id;
  }

  resultCount_ = 0;
  EngineResult result = kResultSuccess;
  if (typedText != nullptr) {
    result = database_->findKorean(contextIds[0], contextIds[1], typedText, &output->entries);
  } else if (contextIds[1] != -1) {
    result = database_->predictKoreanNextWords(contextIds[0], contextIds[1], &output->entries);
  }
  if (result != kResultSuccess) return result;
  resultCount_ = static_cast<uint16_t>(
      output->entries.size() > UINT16_MAX ? UINT16_MAX : output->entries.size());
  return result;
}
