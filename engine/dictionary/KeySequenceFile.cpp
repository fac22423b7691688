// The key-sequence file (".vqn") of a dictionary and a keyboard layout: the three tables of the
// word prefix index reordered by the keys that type each prefix, so that a sequence of one to
// three keys finds every prefix it can produce. The u32 at offset 1 is stored as it lies in
// memory (host order, little-endian); every other 16- and 32-bit number, characters included,
// passes through the byte-order converter and is stored big-endian:
//
//   offset  size  field
//   0       1     0
//   1       4     1
//   5       1     dictionary id byte of the index
//   6       4     data version of the index
//   10      2     keyboard type of the key map
//   12      ...   the key tables of lengths 1, 2 and 3, in that order
//
// Key table of length k: u8 k; u16 number of runs; then for each run in ascending key-code
// order: the key code in k bytes, most significant first; u16 number of entries of the run; then
// for each of them, in sorted order, the prefix entry: k x u16 units; u8 flags (child-word count
// in bits 0 to 5, first-child-after-word bit in bit 6, exact-word bit in bit 7); u32 first;
// u32 last.
//
// A table is made from the prefix table of its length: every combination of the keys of an
// entry's units (at most kMaxKeysPerUnit keys each, the first unit's varying slowest) is one key
// record; an entry with a unit that no key types has none. The records are sorted by key code,
// then by creation order, and each run of equal key codes becomes one run of the file. A table
// with more runs, or a run with more entries, than the 16-bit counts hold is refused: the file is
// dropped rather than written with counts that wrapped.
#include <algorithm>
#include <cstring>

#include "engine/base/FileOrderBytes.h"
#include "engine/base/RecordList.h"
#include "engine/dictionary/WordPrefixIndex.h"
#include "engine/keyboard/CharacterKeyLookup.h"

namespace {

constexpr uint32_t kKeySequenceFormatVersion = 1;

uint8_t keyFileFlags(const PrefixEntry& entry) {
  return static_cast<uint8_t>(entry.childWords() | (entry.firstChildAfterWord() ? 0x40 : 0) |
                              (entry.exactWord() ? 0x80 : 0));
}

}  // namespace

int compareKeyRecords(const void* a, const void* b) {
  const auto* x = static_cast<const KeySequenceRecord*>(a);
  const auto* y = static_cast<const KeySequenceRecord*>(b);
  if (x->keyCode != y->keyCode) return x->keyCode < y->keyCode ? -1 : 1;
  if (x->sequence != y->sequence) return x->sequence < y->sequence ? -1 : 1;
  return 0;
}

EngineResult WordPrefixIndex::keysForCharacter(const CharacterKeyLookup* keys, char16_t character,
                                               uint8_t* keyBytes, uint32_t maximum,
                                               uint32_t* count) const {
  if (count == nullptr) return kResultFalse;
  *count = 0;
  if (keys == nullptr || (keyBytes == nullptr && maximum > 0)) return kResultFalse;
  uint32_t found = 0;
  const uint32_t* codes = keys->findKeyCodes(character, &found);
  if (codes == nullptr || found == 0) {
    // An alternative the key map lacks is typed with the key of its base character.
    const PrefixIndexRow* row = nullptr;
    for (uint32_t r = 0; r < rowCount_ && row == nullptr; ++r) {
      const PrefixIndexRow& candidate = rows_[r];
      const char16_t* begin = candidate.alternatives.get();
      const char16_t* end = begin + candidate.alternativeCount;
      if (std::find(begin, end, character) != end) row = &candidate;
    }
    if (row == nullptr) return kResultFalse;
    codes = keys->findKeyCodes(row->base, &found);
    if (codes == nullptr || found == 0) return kResultFalse;
  }
  // The last records first: with more keys than the maximum, the last ones are kept.
  for (uint32_t i = found; i > 0 && *count < maximum; --i) {
    keyBytes[(*count)++] = static_cast<uint8_t>(codes[i - 1]);
  }
  return kResultSuccess;
}

EngineResult WordPrefixIndex::collectKeyRecords(uint32_t length, const CharacterKeyLookup* keys,
                                                std::vector<KeySequenceRecord>* records) const {
  const std::vector<PrefixEntry>& table = tables_[length - 1];
  uint8_t unitKeys[kPrefixMaxLength][kMaxKeysPerUnit] = {};
  uint32_t counts[kPrefixMaxLength] = {1, 1, 1};
  uint64_t sequence = 0;
  for (uint64_t index = 0; index < table.size(); ++index) {
    bool typed = true;
    for (uint32_t u = 0; u < length && typed; ++u) {
      keysForCharacter(keys, table[index].units[u], unitKeys[u], kMaxKeysPerUnit, &counts[u]);
      typed = counts[u] > 0;
    }
    if (!typed) continue;
    for (uint32_t a = 0; a < counts[0]; ++a) {
      for (uint32_t b = 0; b < (length >= 2 ? counts[1] : 1); ++b) {
        for (uint32_t c = 0; c < (length >= 3 ? counts[2] : 1); ++c) {
          uint32_t code = unitKeys[0][a];
          if (length >= 2) code = (code << 8) | unitKeys[1][b];
          if (length >= 3) code = (code << 8) | unitKeys[2][c];
          if (!appendRecord(records, KeySequenceRecord{code, sequence++, index})) {
            return kResultOutOfMemory;
          }
        }
      }
    }
  }
  std::sort(records->begin(), records->end(),
            [](const KeySequenceRecord& x, const KeySequenceRecord& y) {
              return compareKeyRecords(&x, &y) < 0;
            });
  return kResultSuccess;
}

EngineResult WordPrefixIndex::writeKeyTable(ZOMPalFile* file, uint32_t length,
                                            const CharacterKeyLookup* keys) {
  std::vector<KeySequenceRecord> records;
  EngineResult result = collectKeyRecords(length, keys, &records);
  if (result != kResultSuccess) return result;
  uint64_t runs = 0;
  for (size_t i = 0; i < records.size(); ++i) {
    if (i == 0 || records[i].keyCode != records[i - 1].keyCode) ++runs;
  }
  if (runs > kMaxKeySequenceCount) return kResultFalse;

  const std::vector<PrefixEntry>& table = tables_[length - 1];
  ByteArray bytes;
  FileOrderWriter out(&bytes);
  out.put8(static_cast<uint8_t>(length));
  out.put16(static_cast<uint16_t>(runs));
  for (size_t start = 0; start < records.size();) {
    size_t end = start + 1;
    while (end < records.size() && records[end].keyCode == records[start].keyCode) ++end;
    if (end - start > kMaxKeySequenceCount) return kResultFalse;
    for (uint32_t shift = 8 * length; shift > 0; shift -= 8) {
      out.put8(static_cast<uint8_t>(records[start].keyCode >> (shift - 8)));
    }
    out.put16(static_cast<uint16_t>(end - start));
    for (size_t r = start; r < end; ++r) {
      const PrefixEntry& entry = table[records[r].entryIndex];
      for (uint32_t u = 0; u < length; ++u) out.put16(entry.units[u]);
      out.put8(keyFileFlags(entry));
      out.put32(entry.first);
      out.put32(entry.last);
    }
    start = end;
  }
  if (!out.ok()) return kResultOutOfMemory;
  return ZOMPal_Write(fileAdapter_.context(), file, static_cast<uint32_t>(bytes.length()),
                      bytes.data());
}

EngineResult WordPrefixIndex::writeKeySequenceFile(ZOMPalFile** file, const char* path,
                                                   const CharacterKeyLookup* keys,
                                                   uint16_t keyboardType) {
  if (file != nullptr) *file = nullptr;
  if (file == nullptr || path == nullptr || keys == nullptr) return kResultBadArgument;
  ZOMPalFile* created = ZOMPal_CreateFile(fileAdapter_.context(), path);
  if (created == nullptr) return kResultFileOpenFailed;
  ByteArray header;
  FileOrderWriter out(&header);
  out.put8(0);
  out.putHost32(kKeySequenceFormatVersion);
  out.put8(dictionaryId_);
  out.put32(dataVersion_);
  out.put16(keyboardType);
  EngineResult result = out.ok()
                            ? ZOMPal_Write(fileAdapter_.context(), created,
                                           static_cast<uint32_t>(header.length()), header.data())
                            : kResultOutOfMemory;
  for (uint32_t k = 1; k <= kPrefixMaxLength && result == kResultSuccess; ++k) {
    result = writeKeyTable(created, k, keys);
  }
  if (result != kResultSuccess) {
    ZOMPal_CloseFileNoCommit(fileAdapter_.context(), created);
    return result;
  }
  // The caller reads the plain image it was handed; it is not a descrambled one.
  created->scrambled = 0;
  *file = created;
  return kResultSuccess;
}
