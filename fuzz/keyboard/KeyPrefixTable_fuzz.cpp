// Loads arbitrary bytes as a key-sequence prefix file (".vqn") and, when they load, looks up every
// row, checks the ranges against a small dictionary and, when they lie inside it, collects
// corrections of one to three keys and the three-key ranges with the keys of the file's own
// prefixes. A damaged file must be refused or read safely: no read outside the image, no range
// walked outside the dictionary.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "../zomsystem/FuzzCheck.h"
#include "FuzzTempFile.h"
#include "KeyPrefixTable.h"
#include "support/CorrectionFakes.h"
#include "zomsysmem/zomsystemcontext.h"

namespace {

constexpr size_t kWords = 300;

// The process context: the byte-order flag that makes the reader take numbers big-endian.
struct Setup {
  ZOMSystemContext context{};
  FuzzTempFolder folder;
  EditDistanceMatrix* matrix = nullptr;
  Setup() {
    context.swapFlag = 1;
    CHECK(ZOMSystem_Attach(&context) == ZOM_SUCCESS);
    CHECK(EditDistanceMatrix::create(&matrix) == kResultSuccess);
  }
  ~Setup() {
    EditDistanceMatrix::destroy(&matrix);
    ZOMSystem_Detach();
  }
};

std::vector<std::u16string> words() {
  std::vector<std::u16string> list;
  for (size_t i = 0; i < kWords; ++i) {
    list.push_back(std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) +
                   static_cast<char16_t>(u'a' + (i / 26) % 26) + u"cd");
  }
  return list;
}

void collect(KeyPrefixTable& table, EditDistanceMatrix* matrix,
             correctiontest::FakeDictionary& dictionary, correctiontest::WordCountTable& counts,
             const char16_t* typed, uint32_t length) {
  if (matrix->setInput(typed, length, &dictionary) != kResultSuccess) return;
  RankedList ranked;
  CHECK(ranked.create(16) == kResultSuccess);
  std::vector<PhraseKeyRecord> out;
  table.collectCorrections(length, 0, matrix, &out, &dictionary, &ranked, &counts);
  table.collectElisionCorrections(length, 0, matrix, &out, &dictionary, &ranked, &counts);
  if (length == KeyPrefixTable::kMaxKeys) {
    table.collectThreeKeyMatches(matrix, &out, &dictionary);
    table.collectElisionThreeKeyMatches(matrix, &out, &dictionary);
  }
  for (const PhraseKeyRecord& record : out) CHECK(record.firstId <= record.lastId);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  if (!setup.folder.ok()) return 0;
  const std::string path = setup.folder.file("input.vqn");
  if (!FuzzTempFolder::write(path, data, size)) return 0;
  ZOMPalContext context{};
  ZOMPalFile* file = ZOMPal_OpenFileForRead(&context, path.c_str());
  if (file == nullptr) return 0;
  KeyPrefixTable table;
  if (table.load(&context, file) != kResultSuccess) {
    CHECK(!table.isLoaded());
    return 0;
  }
  uint8_t id = 0;
  CHECK(table.headerValues(nullptr, &id, nullptr) == kResultSuccess);
  uint32_t first = 0;
  uint32_t last = 0;
  uint32_t span = 0;
  table.wordIdSpan(&first, &last, &span);
  std::vector<const KeyPrefixEntry*> entries;
  for (uint32_t k = 1; k <= KeyPrefixTable::kMaxKeys; ++k) {
    for (uint32_t r = 0; r < table.rowCount(k); ++r) {
      const uint32_t packed = table.rows(k)[r].packedKey;
      uint8_t keys[3] = {};
      for (uint32_t i = 0; i < k; ++i) keys[i] = static_cast<uint8_t>(packed >> (8 * (k - 1 - i)));
      entries.clear();
      CHECK(table.findEntries(k, keys, &entries) == kResultSuccess);
      CHECK(entries.size() == table.rows(k)[r].entryCount);
    }
  }
  correctiontest::FakeDictionary dictionary(id, words());
  dictionary.setElisions(u"'");
  correctiontest::WordCountTable counts;
  for (size_t i = 0; i < kWords; ++i) counts.set(dictionary.idOf(i), static_cast<uint32_t>(i));
  uint32_t dictionaryFirst = 0;
  uint32_t count = 0;
  dictionary.getEntryRange(&dictionaryFirst, &count);
  // As the dictionary does before it uses a table: ranges outside it are refused.
  if (table.checkWordRanges(dictionaryFirst, count) != kResultSuccess) return 0;
  for (uint32_t k = 1; k <= KeyPrefixTable::kMaxKeys; ++k) {
    if (table.rowCount(k) == 0) continue;
    const KeyPrefixEntry& entry = table.rows(k)[0].entries[0];
    collect(table, setup.matrix, dictionary, counts, entry.characters, k);
  }
  collect(table, setup.matrix, dictionary, counts, u"abc", 3);
  return 0;
}
