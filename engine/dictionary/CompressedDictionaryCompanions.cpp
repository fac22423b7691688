// What a compressed dictionary holds for other parts of the engine: its word prefix index with
// the companion file (".itn"), the CJK bridge of the engine core and the per-word character
// counts.
#include "EngineAllocation.h"
#include "engine/base/RecordList.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "zomsystem/zomstrings.h"

void CompressedDictionary::setPrefixIndex(WordPrefixIndex* index) { prefixIndex_.reset(index); }

EngineResult CompressedDictionary::loadPrefixIndex(const char* folder, const char* name) {
  if (folder == nullptr || name == nullptr) return kResultMissingObject;
  prefixIndex_.reset();
  WordPrefixIndex* index = createEngineObject<WordPrefixIndex>();
  if (index == nullptr) return kResultOutOfMemory;
  prefixIndex_.reset(index);
  char path[kDictionaryPathCapacity];
  if (ZOMStrings_Copy8(path, sizeof path, folder) != ZOM_SUCCESS ||
      ZOMStrings_Concat8(path, sizeof path, "/") != ZOM_SUCCESS ||
      ZOMStrings_Concat8(path, sizeof path, name) != ZOM_SUCCESS ||
      ZOMStrings_Concat8(path, sizeof path, ".itn") != ZOM_SUCCESS) {
    return kResultOutOfMemory;
  }
  EngineResult result = index->loadFile(path);
  // An index left over from another dictionary, or another edition of this one, would hand out
  // ranges outside this dictionary: it is made anew like an unreadable one.
  if (result == kResultSuccess) result = index->checkAgainstDictionary(this);
  if (result != kResultSuccess) {
    result = index->build(this);
    if (result == kResultSuccess) index->saveFile(path);
  }
  if (result == kResultSuccess) index->releaseBuildTables();
  return result;
}

EngineResult CompressedDictionary::countCharacterUse(WordId id, char16_t character) {
  const auto counts = characterCounts_.find(id);
  if (counts == characterCounts_.end()) return kResultSuccess;
  for (CharacterCount& entry : counts->second) {
    if (entry.character == character) {
      ++entry.count;
      break;
    }
  }
  return kResultSuccess;
}

EngineResult CompressedDictionary::listCharacterCounts(WordId id,
                                                       std::vector<CharacterCountRecord>* records) {
  if (loaded_ == 0) return kResultNotInitialised;
  if (!wordIdInSlot(id, dictionaryId_)) return 2;
  if (records == nullptr) return kResultBadArgument;
  const auto counts = characterCounts_.find(id);
  if (counts == characterCounts_.end()) return kResultNotFound;
  for (const CharacterCount& entry : counts->second) {
    CharacterCountRecord record{};
    record.character = entry.character;
    record.count = entry.count;
    if (!appendRecord(records, record)) return kResultOutOfMemory;
  }
  return kResultSuccess;
}
