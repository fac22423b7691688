// The Zhuyin tone-mark key: which mark to put after the typed reading so that only marks that
// make a known reading are offered. In Zhuyin (4) the light-tone mark is the default and the
// answer comes from the reading's own entry and the phrases that begin with its first syllable;
// a reading whose only character also stands under a marked reading takes that mark. In the other
// types (the Zhuyin sentence type in practice) the marks are tried in cycle order and the first
// that completes a key of any trie wins.
#include <memory>
#include <new>
#include <string>

#include "ChineseConverter.h"
#include "engine/input/session/SessionRecords.h"

namespace {

// One attempt for each mark of the cycle: from any starting counter, four steps of nextToneInCycle
// give the second, third, fourth and light tone once each.
constexpr int kToneAttempts = 4;
constexpr char16_t kNoMarkYet = u'0';  // a mark that no key holds

bool endsWithTone(const char16_t* text, uint64_t n) {
  return n > 0 && isZhuyinToneMark(text[n - 1]);
}

}  // namespace

// Turns the space after a syllable into a separator, in place. The last unit is never changed, so
// a space at the end of the input stays. In "a  b" only the first space is replaced: when the
// second is reached, the unit before it is already a separator.
void separateFirstTones(char16_t* keys, uint64_t n) {
  if (keys == nullptr) return;
  for (uint64_t i = 1; i + 1 < n; ++i) {
    const char16_t before = keys[i - 1];
    if (keys[i] == u' ' && before != u' ' && before != kSyllableSeparator &&
        !isZhuyinToneMark(before)) {
      keys[i] = kSyllableSeparator;
    }
  }
}

bool containsUnit(const char16_t* text, uint64_t n, char16_t unit) {
  if (text == nullptr) return false;
  for (uint64_t i = 0; i < n; ++i) {
    if (text[i] == unit) return true;
  }
  return false;
}

// Advances the counter and returns the mark it then stands for: 2, 3 and 4 are the second, third
// and fourth tone, 1 and 5 the light tone. From 4 it goes to 5, and the call after that starts
// again at 2. Larger values are brought back to 1 first, so the byte cannot overflow.
char16_t nextToneInCycle(uint8_t* counter) {
  if (*counter > 4) *counter = 1;
  ++*counter;
  switch (*counter) {
    case 2:
      return kToneSecond;
    case 3:
      return kToneThird;
    case 4:
      return kToneFourth;
    default:
      return kToneLight;
  }
}

// Compares a typed reading with a key that may carry tone marks the user left out. On true exactly
// one of the three flags is 1. On false none of them is written, so callers have to set them to 0
// beforehand.
bool compareZhuyinReading(const char16_t* typed, uint64_t n, const char16_t* key, uint64_t m,
                          uint8_t* exact, uint8_t* full, uint8_t* prefix, uint8_t sentenceFlag) {
  // A key shorter than the typed text is admitted only with the sentence flag, for the case of a
  // typed light tone that the key does not hold.
  if (typed == nullptr || key == nullptr || n == 0 || (m < n && sentenceFlag == 0)) return false;
  const auto answer = [&](uint8_t e, uint8_t f, uint8_t p) {
    *exact = e;
    *full = f;
    *prefix = p;
    return true;
  };
  if (n == m && std::char_traits<char16_t>::compare(typed, key, n) == 0) return answer(1, 0, 0);
  uint64_t i = 0;
  uint64_t j = 0;
  uint64_t skipped = 0;
  while (i < n && j < m) {
    if (typed[i] == key[j]) {
      ++i;
      ++j;
      continue;
    }
    // A tone mark may be missing from the typed text but not contradict the key: once typed, it
    // must stand in the key at that place.
    if (isZhuyinToneMark(typed[i])) return false;
    if (typed[i] == kSyllableSeparator) {
      ++i;
      if (i == n && !isZhuyinToneMark(key[j])) return false;
    }
    // A mark inside the key that was not typed is passed over and counted. Typed "ab" against
    // "aˊb" skips one mark and ends as a full match, since 2 typed units and 1 skipped make up the
    // 3 of the key. A mark at the end of the key is left for the step after the loop.
    if (isZhuyinToneMark(key[j]) && j + 1 != m) {
      ++j;
      ++skipped;
    } else if (i < n && typed[i] == kSyllableSeparator) {
      ++i;
    } else {
      return false;
    }
  }
  if (m < skipped + n) {
    // Typed "ab˙" against the key "ab" stops with only the light tone left over, which counts as a
    // full match in the sentence type.
    if (sentenceFlag != 0 && i + 1 == n && typed[n - 1] == kToneLight) return answer(0, 1, 0);
    return false;
  }
  // Typed "ab" against "abˊ" leaves just the closing mark. Counting it as skipped makes the
  // lengths agree, so the key is a full match and not merely one that begins with the reading.
  if (i + skipped + 1 == m && j < m && isZhuyinToneMark(key[j])) ++skipped;
  if (i + skipped == m) return answer(0, 1, 0);
  // The typed text is used up but the key goes on, as with "ab" against "abcd".
  if (i == n) return answer(0, 0, 1);
  return false;
}

// The range check shared by the entry readers below. It tests the trie index against both counts
// and the id against the size of the section, and a negative id, as left by a failed search, gives
// null.
const PhraseTableSection* ChineseConverter::sectionHolding(int32_t trieIndex, int64_t keyId) const {
  if (phraseTables_ == nullptr || trieIndex < 0 || trieIndex >= trieCount_ ||
      trieIndex >= arrayTrieCount_ || keyId < 0 ||
      static_cast<uint64_t>(keyId) >= phraseTables_[trieIndex].size()) {
    return nullptr;
  }
  return &phraseTables_[trieIndex];
}

std::optional<PhraseTableEntry> ChineseConverter::entryAt(int32_t trieIndex, int64_t keyId) const {
  const PhraseTableSection* section = sectionHolding(trieIndex, keyId);
  if (section == nullptr) return std::nullopt;
  return (*section)[static_cast<size_t>(keyId)];
}

std::optional<PhraseTableEntry> ChineseConverter::entryHeaderAt(int32_t trieIndex,
                                                                int64_t keyId) const {
  const PhraseTableSection* section = sectionHolding(trieIndex, keyId);
  if (section == nullptr) return std::nullopt;
  return section->header(static_cast<size_t>(keyId));
}

// Has two uses. Mode 0 copies the code sequence of each row into `list`; any other mode looks for
// a row equal to `reference`. Mode 0 ends with kResultNotFound even when it has filled the list,
// so its callers must look at the list and not at the result.
EngineResult ChineseConverter::candidateCodes(int32_t trieIndex, int64_t keyId,
                                              std::vector<CodeSequence>* list,
                                              const CodeSequence* reference, uint32_t mode) {
  const std::optional<PhraseTableEntry> entry = entryAt(trieIndex, keyId);
  if (!entry || entry->codes == nullptr) return kResultNotFound;
  // Checked before copying, because the length decides how many codes are written into the fixed
  // array of a sequence.
  if (entry->length > tableCount_ || entry->length > kMaxTableCount) return kResultBadFileHeader;
  for (uint16_t c = 0; c < entry->count; ++c) {
    CodeSequence sequence;
    sequence.length = entry->length;
    // The rows lie one behind the other, so row c begins at c times the length: with length 2, row
    // 3 begins at code 6.
    for (uint8_t k = 0; k < entry->length; ++k)
      sequence.codes[k] = entry->codes[c * entry->length + k];
    if (mode == 0) {
      if (list != nullptr) list->push_back(sequence);
      continue;
    }
    // All rows of an entry have the same length, so a reference of another length cannot match any
    // of them.
    if (reference == nullptr || reference->length != sequence.length) return kResultNotFound;
    if (std::char_traits<uint16_t>::compare(reference->codes, sequence.codes, sequence.length) ==
        0) {
      return kResultSuccess;
    }
  }
  return kResultNotFound;
}

namespace {

// The reading followed by one mark, as trie bytes.
struct MarkedQuery {
  char bytes[kQueryByteCapacity];
  uint64_t count = 0;
};

}  // namespace

// Settles whether the light tone stays. kResultSuccess means that the mark stands as the caller
// set it. kResultNotFound means either that there is no usable entry or that another mark was
// found and written to `mark`; the callers go on searching in both cases.
EngineResult ChineseConverter::toneOfSingleCandidate(const char16_t* reading, uint64_t length,
                                                     uint16_t* mark, int64_t keyId, uint8_t,
                                                     int32_t trieIndex) {
  if (reading == nullptr || mark == nullptr || trieIndex < 0 || trieIndex >= trieCount_) {
    return kResultMissingObject;
  }
  const std::optional<PhraseTableEntry> entry = entryAt(trieIndex, keyId);
  if (!entry || entry->count == 0) return kResultNotFound;
  // With several characters under the reading there is no single one that could point to a marked
  // reading.
  if (entry->count >= 2) return kResultSuccess;
  if (length + 1 >= kPhraseTextCapacity) return kResultFalse;
  char16_t marked[kPhraseTextCapacity];
  std::char_traits<char16_t>::copy(marked, reading, length);
  // Starting at 4, the three attempts below give the light, second and third tone in that order.
  uint8_t counter = 4;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const char16_t candidate = nextToneInCycle(&counter);
    marked[length] = candidate;
    MarkedQuery query;
    if (!queryBytes(marked, length + 1, query.bytes, &query.count) ||
        !searchCursor_.setQuery(query.bytes, query.count)) {
      return kResultFalse;
    }
    if (!tries_[trieIndex].lookup(searchCursor_)) continue;
    // The id is taken from the shared cursor at once, because the next query set on that cursor
    // replaces it.
    const int64_t markedId = searchCursor_.key().id();
    std::vector<CodeSequence> bare;
    const EngineResult listed = candidateCodes(trieIndex, keyId, &bare, nullptr, 0);
    if (listed == kResultBadFileHeader) return listed;
    // The list is tested instead of the result, which in mode 0 does not tell whether codes were
    // copied.
    if (bare.empty()) continue;
    // The mark is taken only when the character of the bare reading also stands under the marked
    // one; that the marked key exists is not enough.
    if (candidateCodes(trieIndex, markedId, nullptr, &bare.front(), 1) == kResultSuccess) {
      *mark = candidate;
      return kResultNotFound;
    }
  }
  return kResultSuccess;
}

// Judges the keys from `first` on and lets the first suitable one that gives a definite answer
// decide. Keys that merely begin with the reading are passed over.
EngineResult ChineseConverter::toneFromKeyBatch(const TrieKeyBatch& batch, uint64_t first,
                                                const char16_t* reading, uint64_t length,
                                                uint16_t* mark, int32_t trieIndex) {
  if (reading == nullptr) return kResultNotFound;
  const uint8_t sentence = inputMode_ == kInputTypeZhuyinSentence ? 1 : 0;
  for (uint64_t k = first; k < batch.size(); ++k) {
    char16_t key[kPhraseTextCapacity + 1];
    uint64_t m = 0;
    if (!keyTextOf(batch[k], key, &m)) continue;
    uint8_t exact = 0;
    uint8_t full = 0;
    uint8_t prefix = 0;
    if (!compareZhuyinReading(reading, length, key, m, &exact, &full, &prefix, sentence) ||
        (exact == 0 && full == 0)) {
      continue;
    }
    bool qualifies = false;
    // In Zhuyin a key with a closing mark counts only if it was typed exactly so; a mark the user
    // did not type must not decide the answer.
    if (inputMode_ == kInputTypeZhuyin) {
      qualifies = exact != 0 || !endsWithTone(key, m);
    } else if (inputMode_ == kInputTypeZhuyinSentence) {
      // In the sentence type a full match with a closing mark also counts if the reading has no
      // mark yet, or if it ends in the same mark at the same length. The test of the reading's end
      // comes before the read of its last unit, so an empty reading is not read.
      qualifies = full == 0 || !endsWithTone(key, m) || !endsWithTone(reading, length) ||
                  (key[m - 1] == reading[length - 1] && length == m);
    }
    if (!qualifies) continue;
    if (endsWithTone(key, m)) return kResultSuccess;
    // A key without a closing mark is itself checked as a reading, to see whether its only
    // character stands under a marked key.
    const EngineResult result = toneOfSingleCandidate(key, m, mark, batch[k].id(), 1, trieIndex);
    if (result != kResultNotFound) return result;
  }
  return kResultNotFound;
}

// Searches the phrase tries for keys that begin with the first syllable and has them judged
// against the whole reading. The reading is split only when the array is still empty; a filled
// array is used as it is.
EngineResult ChineseConverter::toneFromPhrases(const char16_t* reading, uint64_t length,
                                               SegmentArray* segments, uint16_t* mark) {
  if (reading == nullptr || segments == nullptr) return kResultNotFound;
  if (segments->segmentCount == 0) {
    const EngineResult split = splitSyllables(reading, length, segments);
    if (split != kResultSuccess) return split;
    if (segments->segmentCount == 0) return kResultNotFound;
  }
  const WideString& first = segments->segment[0].text;
  MarkedQuery query;
  if (first.data() == nullptr ||
      !queryBytes(first.data(), first.length(), query.bytes, &query.count)) {
    return kResultNotFound;
  }
  searchBatch_.reset();
  EngineResult result = kResultNotFound;
  // Starts at trie 1, so the keys of trie 0 take no part here.
  for (uint16_t t = 1; t < trieCount_ && t < arrayTrieCount_; ++t) {
    if (!searchCursor_.setQuery(query.bytes, query.count)) return kResultNotFound;
    // Each key is judged against the entries of its own trie: the batch still holds the keys of
    // the shorter tries, which were judged before.
    const uint64_t firstOfTrie = searchBatch_.size();
    while (tries_[t].predictiveSearch(searchCursor_)) {
      if (!searchBatch_.push(searchCursor_.key())) return kResultOutOfMemory;
    }
    if (searchBatch_.size() == 0) return kResultNotFound;
    result = toneFromKeyBatch(searchBatch_, firstOfTrie, reading, length, mark, t);
    if (result == kResultSuccess) return result;
  }
  return result;
}

// Writes the proposed mark to `mark`, which may hold the last one tried even when the result is
// not a success. Callers should therefore go by the result.
EngineResult ChineseConverter::nextToneMark(const char16_t* reading, uint64_t length,
                                            uint8_t counter, uint16_t* mark) {
  if (mark == nullptr || reading == nullptr) return kResultMissingObject;
  *mark = 0;
  if (loaded_ != 1 || tries_ == nullptr) return kResultNotFound;
  // One place must remain behind the reading for the mark that is appended to it.
  if (length == 0 || length + 1 >= kPhraseTextCapacity) return kResultFalse;
  std::unique_ptr<SegmentArray> segments(new (std::nothrow) SegmentArray);
  if (!segments) return kResultOutOfMemory;
  char16_t marked[kPhraseTextCapacity];
  std::char_traits<char16_t>::copy(marked, reading, length);
  MarkedQuery query;
  for (int attempt = 0; attempt < kToneAttempts; ++attempt) {
    // In Zhuyin the candidate is the light tone each time and the branch below returns, so the
    // loop runs only once there. In other types each attempt takes the next mark.
    const char16_t candidate =
        inputMode_ == kInputTypeZhuyin ? kToneLight : nextToneInCycle(&counter);
    if (candidate == kToneLight) {
      // For the light tone the reading is looked up without a mark, so a key stored unmarked can
      // answer for it.
      if (!queryBytes(reading, length, query.bytes, &query.count)) return kResultFalse;
      *mark = candidate;
      for (uint16_t t = 0; t < trieCount_ && t < arrayTrieCount_; ++t) {
        // The query is set again for each trie, because toneOfSingleCandidate puts its own marked
        // query on the same cursor.
        if (!searchCursor_.setQuery(query.bytes, query.count)) return kResultFalse;
        if (!tries_[t].lookup(searchCursor_)) continue;
        const EngineResult single = toneOfSingleCandidate(
            reading, length, mark, searchCursor_.key().id(), t > 0 ? 1 : 0, t);
        if (single != kResultNotFound) return single;
      }
      const EngineResult phrases = toneFromPhrases(reading, length, segments.get(), mark);
      // Outside Zhuyin a miss is not final: the light tone is then tried as a unit appended to the
      // reading, like the other marks.
      if (inputMode_ == kInputTypeZhuyin || phrases == kResultSuccess) return phrases;
    }
    marked[length] = candidate;
    if (!queryBytes(marked, length + 1, query.bytes, &query.count)) return kResultFalse;
    *mark = candidate;
    for (uint16_t t = 0; t < trieCount_ && t < arrayTrieCount_; ++t) {
      if (searchCursor_.setQuery(query.bytes, query.count) && tries_[t].lookup(searchCursor_)) {
        return kResultSuccess;
      }
    }
    // The phrase search gets a throwaway mark, so that it can only confirm the candidate already
    // written to `mark` and not replace it.
    uint16_t local = kNoMarkYet;
    if (toneFromPhrases(marked, length + 1, segments.get(), &local) == kResultSuccess) {
      return kResultSuccess;
    }
  }
  return kResultNotFound;
}
