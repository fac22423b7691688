// Loads arbitrary bytes as a word prefix index file (".itn") and, when the load succeeds, checks
// what the reader promises and uses the index: every record a run first <= last, the file written
// again reading back equal, the key-sequence file made for a small key map. A damaged file must
// be refused whole: no read outside the file, nothing sized from a count the file cannot hold.
// Input: the file's bytes as the reader sees them, before the adapter's scrambling.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "DictionaryFuzzSetup.h"
#include "FileScrambler.h"
#include "engine/dictionary/WordPrefixIndex.h"
#include "engine/keyboard/CharacterKeyLookup.h"

namespace {

// Every character on one to three keys derived from its value, and 'z' on twelve.
class DerivedKeys : public CharacterKeyLookup {
 public:
  const uint32_t* findKeyCodes(char16_t character, uint32_t* count) const override {
    if (character == u'z') {
      for (uint32_t i = 0; i < 12; ++i) codes_[i] = i + 1;
      *count = 12;
    } else if (character % 5 == 0) {
      *count = 0;
      return nullptr;
    } else {
      *count = 1 + character % 3;
      for (uint32_t i = 0; i < *count; ++i) codes_[i] = (character + 7 * i) & 0x3F;
    }
    return codes_;
  }

 private:
  mutable uint32_t codes_[12] = {};
};

bool sameTables(const WordPrefixIndex& a, const WordPrefixIndex& b) {
  for (uint32_t length = 1; length <= kPrefixMaxLength; ++length) {
    const std::vector<PrefixEntry>& x = a.table(length);
    const std::vector<PrefixEntry>& y = b.table(length);
    if (x.size() != y.size()) return false;
    for (size_t i = 0; i < x.size(); ++i) {
      for (uint32_t u = 0; u < length; ++u) {
        if (x[i].units[u] != y[i].units[u]) return false;
      }
      if (x[i].flags != y[i].flags || x[i].first != y[i].first || x[i].last != y[i].last) {
        return false;
      }
    }
  }
  return a.dictionaryId() == b.dictionaryId() && a.dataVersion() == b.dataVersion() &&
         a.specialRowCount() == b.specialRowCount();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static DictionaryFuzzSetup setup;
  if (!setup.folder.ok()) return 0;
  // The adapter descrambles what it reads: scrambling the input first hands the reader the
  // input itself.
  std::vector<uint8_t> stored(data, data + size);
  FileScrambler scrambler;
  scrambler.rollingXor(stored.data(), stored.size());
  const std::string path = setup.folder.file("input.itn");
  if (!FuzzTempFolder::write(path, stored.data(), stored.size())) return 0;

  WordPrefixIndex index;
  const EngineResult result = index.loadFile(path.c_str());
  if (result != kResultSuccess) {
    CHECK(result == kResultFalse || result == kResultOutOfMemory);
    CHECK(!index.isLoaded());
    for (uint32_t length = 1; length <= kPrefixMaxLength; ++length) {
      CHECK(index.table(length).empty());
    }
    return 0;
  }
  CHECK(index.isLoaded());
  for (uint32_t length = 1; length <= kPrefixMaxLength; ++length) {
    for (const PrefixEntry& entry : index.table(length)) {
      CHECK(entry.first <= entry.last);
      CHECK(entry.childWords() < kPrefixChildWordLimit);
    }
  }
  uint32_t first = 0;
  uint32_t last = 0;
  uint32_t span = 0;
  CHECK(index.oneUnitWordRange(&first, &last, &span) == kResultSuccess);
  CHECK(first <= last);

  const std::string copy = setup.folder.file("copy.itn");
  if (index.saveFile(copy.c_str()) == kResultSuccess) {
    WordPrefixIndex reread;
    CHECK(reread.loadFile(copy.c_str()) == kResultSuccess);
    CHECK(sameTables(index, reread));
  }

  const DerivedKeys keys;
  for (uint32_t r = 0; r < index.specialRowCount(); ++r) {
    const PrefixIndexRow& row = index.specialRow(r);
    for (uint32_t a = 0; a < row.alternativeCount && a < 8; ++a) {
      uint8_t bytes[kMaxKeysPerUnit];
      uint32_t count = 0;
      index.keysForCharacter(&keys, row.alternatives[a], bytes, kMaxKeysPerUnit, &count);
      CHECK(count <= kMaxKeysPerUnit);
    }
  }
  ZOMPalFile* file = nullptr;
  const EngineResult written =
      index.writeKeySequenceFile(&file, setup.folder.file("input.vqn").c_str(), &keys, 1);
  CHECK((written == kResultSuccess) == (file != nullptr));
  if (file != nullptr) {
    ZOMPalContext context{};
    ZOMPal_CloseFileNoCommit(&context, file);
  }
  return 0;
}
