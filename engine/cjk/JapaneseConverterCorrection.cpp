// Error-tolerant completions of typed kana over the key-prefix table of the bound Japanese
// dictionary. The table's records carry the key ids and key texts of the converter's phrases
// (it reaches them through the dictionary's bridge), so a longer input only rescores the phrase
// texts that passed against its first three keys.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "CjkCorrection.h"
#include "JapaneseConverter.h"
#include "engine/base/RecordList.h"
#include "engine/dictionary/CompressedDictionary.h"

namespace {

// A record whose phrase the three-key filter kept without a text to score.
constexpr uint32_t kUnscoredRecord = 0x04;

// Scores every record of the filter against all typed keys (the matrix holds them): a valid one
// goes into `whole` when it is within the length tolerance, else into `completions`, and a copy
// into `out`.
EngineResult rescore(const std::vector<PhraseKeyRecord>& filter, EditDistanceMatrix* matrix,
                     CorrectionDictionary* dictionary, std::vector<PhraseKeyRecord>* out,
                     RankedList* whole, RankedList* completions) {
  for (const PhraseKeyRecord& record : filter) {
    if ((record.flags & 0xFF & kUnscoredRecord) != 0) continue;
    int32_t cost = 0;
    int32_t withinLength = 0;
    int32_t valid = 0;
    const uint64_t length = std::min<uint64_t>(record.textLength, std::size(record.text) - 1);
    const EngineResult scored = matrix->scoreCandidate(record.text, static_cast<uint32_t>(length),
                                                       &cost, &withinLength, &valid, dictionary);
    if (scored != kResultSuccess) return scored;
    if (valid == 0) continue;
    RankedList* ranked = withinLength != 0 ? whole : completions;
    ranked->insert(static_cast<int32_t>(record.firstId), static_cast<uint32_t>(cost),
                   record.trieIndex);
    if (!appendRecord(out, record)) return kResultOutOfMemory;
  }
  return out->empty() ? kResultNotFound : kResultSuccess;
}

}  // namespace

EngineResult JapaneseConverter::collectCorrectedCompletions(
    const char16_t* keys, uint64_t count, int32_t, EditDistanceMatrix* matrix,
    std::vector<PhraseKeyRecord>* filter, std::vector<PhraseKeyRecord>* out, RankedList* whole,
    RankedList* completions, WordCountSource* counts, uint8_t* filterReady) {
  return cjkcorrection::collectCompletions(
      dictionary_, keys, count, matrix, filter, out, whole, completions, counts, filterReady,
      [&](const std::vector<PhraseKeyRecord>& list, CompressedDictionary* dictionary,
          std::vector<PhraseKeyRecord>* scored) {
        return rescore(list, matrix, dictionary, scored, whole, completions);
      });
}
