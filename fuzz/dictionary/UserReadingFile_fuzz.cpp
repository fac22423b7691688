// Loads arbitrary bytes as the user's reading file beside a word file whose words name reading
// records. Whatever the load keeps must be searchable without a read outside a record, must
// save, and must read back record for record. Input: the reading file's bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "UserDictionaryFuzzSetup.h"

namespace {

// The word file of the target: three words naming records 0, 1 and 2.
bool writeWords(const UserFuzzSetup& setup) {
  UserDictionary dictionary;
  if (dictionary.openUserFiles(setup.word().c_str(), setup.reading().c_str(),
                               setup.imv().c_str()) != kResultSuccess) {
    return false;
  }
  int32_t codes[] = {1, 2};
  uint8_t lengths[] = {1, 1, 0};
  for (const char16_t* reading : {u"a", u"ab", u"b"}) {
    if (dictionary.addCjkWord(reading, std::char_traits<char16_t>::length(reading), codes, lengths,
                              67, 2, 0, 0, 2) != kResultSuccess) {
      return false;
    }
  }
  return dictionary.save() == kResultSuccess;
}

void search(UserDictionary& dictionary) {
  const uint32_t keys[] = {1u | 67u << 24};
  WordCandidateList exact;
  WordCandidateList other;
  dictionary.searchReadings(keys, u"a", 1, &exact, &other, 1);
  const uint64_t lengths[] = {1, 1};
  const ReadingSegments segments{2, lengths, nullptr};
  for (const int32_t type : {2, 4, 8}) {
    dictionary.predictFromReadings(u"ab", 2, &segments, &exact, &other, 0, 1, type, 0, nullptr, 67);
  }
  for (const WordCandidate& candidate : exact) {
    uint32_t value = 0;
    CHECK(dictionary.getReadingValue(candidate.value, &value) == kResultSuccess);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static UserFuzzSetup setup;
  static bool wordsWritten = false;
  if (!setup.folder.ok()) return 0;
  if (!wordsWritten) {
    setup.clear();
    wordsWritten = writeWords(setup);
    if (!wordsWritten) return 0;
  }
  if (!FuzzTempFolder::write(setup.reading(), data, size)) return 0;
  UserDictionary dictionary;
  dictionary.openUserFiles(setup.word().c_str(), setup.reading().c_str(), setup.imv().c_str());
  if (!dictionary.isLoaded()) return 0;
  for (size_t r = 0; r < dictionary.readingRecordCount(); ++r) {
    const UserReadingRecord& record = dictionary.readingRecordAt(r);
    for (uint32_t i = 0; i < record.readingCount; ++i) {
      CHECK(record.valueIndexes[i] < dictionary.readingValueCount());
    }
  }
  search(dictionary);
  std::vector<size_t> readingsPerRecord;
  for (size_t r = 0; r < dictionary.readingRecordCount(); ++r) {
    readingsPerRecord.push_back(dictionary.readingRecordAt(r).readingCount);
  }
  // The words keep the file of the target; only the reading file is written again.
  if (dictionary.saveReadingFileToOwnPath() == kResultSuccess) {
    UserDictionary again;
    CHECK(again.loadReadingFile(setup.reading().c_str()) == kResultSuccess);
    CHECK(again.readingRecordCount() == readingsPerRecord.size());
    for (size_t r = 0; r < readingsPerRecord.size(); ++r) {
      CHECK(again.readingRecordAt(r).readingCount == readingsPerRecord[r]);
    }
  }
  return 0;
}
