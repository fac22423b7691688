/*
 * Turns typed keys into error-tolerant completions with the key-prefix table of a compressed
 * dictionary. Short input is answered by the table directly, while longer input goes through a
 * list of three-key matches that the caller's rescore function narrows down. The edit-distance
 * matrix carries the typed keys into both steps, so it has to be loaded before each. The list and
 * its ready flag belong to the caller and link one keystroke's call to the next.
 */
#include "CjkCorrection.h"

#include "engine/dictionary/CompressedDictionary.h"
#include "engine/keyboard/EditDistanceMatrix.h"

namespace cjkcorrection {

CompressedDictionary* correctionDictionary(DictionaryBase* dictionary) {
  // The type tag is compared before the cast, because static_cast itself would accept any
  // dictionary type.
  if (dictionary == nullptr || dictionary->typeTag() != CompressedDictionary::classTag()) {
    return nullptr;
  }
  auto* compressed = static_cast<CompressedDictionary*>(dictionary);
  if (compressed->keyMap() == nullptr || compressed->hasCorrectionRules() == 0 ||
      compressed->correctionRules() == nullptr || !compressed->correctionRules()->isLoaded()) {
    return nullptr;
  }
  return compressed;
}

EngineResult collectCompletions(DictionaryBase* bound, const char16_t* keys, uint64_t count,
                                EditDistanceMatrix* matrix, std::vector<PhraseKeyRecord>* threeKeys,
                                std::vector<PhraseKeyRecord>* out, RankedList* whole,
                                RankedList* longer, WordCountSource* counts, uint8_t* ready,
                                const Rescore& rescore) {
  if (bound == nullptr) return kResultFalse;
  CompressedDictionary* dictionary = correctionDictionary(bound);
  if (dictionary == nullptr || out == nullptr) return kResultBadArgument;
  // An empty input is answered before the pointers are checked, so keys may be null when count is
  // 0.
  if (count == 0) return kResultNotFound;
  if (keys == nullptr || matrix == nullptr || whole == nullptr || ready == nullptr ||
      count > UINT32_MAX) {
    return kResultBadArgument;
  }
  KeyPrefixTable* table = dictionary->correctionRules();
  const auto typed = static_cast<uint32_t>(count);
  EngineResult result = kResultSuccess;
  if (typed <= KeyPrefixTable::kMaxKeys) {
    out->clear();
    if ((result = matrix->setInput(keys, typed, dictionary)) != kResultSuccess) return result;
    result = table->collectCorrections(typed, 0, matrix, out, dictionary, whole, counts);
    if (result != kResultSuccess && result != kResultNotFound) return result;
    // Three keys with matches set the flag and three without clear it. One or two keys with
    // matches leave it as it was.
    if (typed == KeyPrefixTable::kMaxKeys) *ready = 1;
    if (out->empty()) *ready = 0;
    return kResultSuccess;
  }
  if (threeKeys == nullptr) return kResultNotFound;
  // The two lists must differ, since clearing out below would otherwise erase the matches about to
  // be rescored.
  if (longer == nullptr || threeKeys == out) return kResultBadArgument;
  out->clear();
  // The list depends on the first three keys alone, so typing a fifth or sixth key reuses it.
  // Finding nothing also counts as built, which spares later calls the search; a failure leaves
  // the flag at 0 and the next call tries again.
  if (*ready == 0) {
    threeKeys->clear();
    result = matrix->setInput(keys, KeyPrefixTable::kMaxKeys, dictionary);
    if (result != kResultSuccess) return result;
    result = table->collectThreeKeyMatches(matrix, threeKeys, dictionary);
    if (result != kResultSuccess && result != kResultNotFound) return result;
    *ready = 1;
  }
  // Building the list loaded only three keys into the matrix. All typed keys must be set again
  // before rescore reads it.
  if ((result = matrix->setInput(keys, typed, dictionary)) != kResultSuccess) return result;
  return rescore(*threeKeys, dictionary, out);
}

}  // namespace cjkcorrection
