// Which keys of the key tries fit the typed reading, and how: every key found is sorted into one
// of the four match lists of a work buffer (single and phrase completions, single and phrase
// exact matches) with its key id, trie, syllable lengths and, in Zhuyin, whether a tone mark
// completes it. A key equals the reading when it is as long, or in the Zhuyin types when it goes
// on after the reading with a tone mark. Beside them stand the two phrase trie queries, which stop
// at the shortest trie that answers.
#include <algorithm>
#include <cstring>
#include <string>

#include "ChineseConverter.h"

namespace {

// Handed to growList for a full exact list; a completion list asks for as many items as keys are
// still to be sorted, plus one.
constexpr uint64_t kExactListStep = 5;

// The list a key goes to: by exact or completion, and by one character or more.
uint32_t matchListOf(bool exact, bool phrase) {
  if (exact)
    return phrase ? ConversionWorkBuffer::kPhraseExact : ConversionWorkBuffer::kSingleExact;
  return phrase ? ConversionWorkBuffer::kPhraseCompletions
                : ConversionWorkBuffer::kSingleCompletions;
}

}  // namespace

// The caller's buffer must hold kPhraseTextCapacity + 1 units, because that size is given to the
// conversion whatever the key's length.
bool ChineseConverter::keyTextOf(const TrieKey& key, char16_t* text, uint64_t* length) const {
  return keyBytesToText(key.bytes(), key.length(), text, kPhraseTextCapacity + 1, length) ==
         kResultSuccess;
}

// Makes sure the list can take one more match before addReadingMatch writes it. False means that
// the list is missing or that a growth has failed; the two are told apart by matchListResult_,
// which stays at success for a missing list.
bool ChineseConverter::roomForMatch(ConversionWorkBuffer* buffer, uint32_t which, uint64_t keysLeft,
                                    bool exactList) {
  WorkItemList* list = buffer->lists[which];
  if (list == nullptr) return false;
  if (list->count < list->capacity) return true;
  // A failed growth is remembered: after it no full list is grown again until findReadingMatches
  // sets the result back to success.
  if (matchListResult_ == kResultSuccess) {
    matchListResult_ = buffer->growList(list, exactList ? kExactListStep : keysLeft + 1);
  }
  return matchListResult_ == kResultSuccess;
}

// Writes one match into the slot behind the list's last item and returns 1, or 0 when nothing was
// added. It does not grow the list, so roomForMatch must have succeeded for the same list first. A
// kind of 1 means an exact match, any other value a completion.
uint8_t ChineseConverter::addReadingMatch(const char16_t* text, uint64_t length,
                                          ConversionWorkBuffer* buffer, int64_t keyId,
                                          uint8_t characters, const uint8_t* attributes,
                                          uint8_t kind, int32_t trieIndex, uint64_t readingLength,
                                          uint16_t extraIndex) {
  if (buffer == nullptr || !buffer->isReady()) return 0;
  const bool phrase = characters > 1;
  WorkItemList* list = buffer->lists[matchListOf(kind == 1, phrase)];
  if (list == nullptr || list->count >= list->capacity) return 0;
  ReadingMatch& match = list->items[list->count];
  match.keyId = keyId;
  // The text is filed under the index of a slot that is not counted yet. The count goes up as the
  // last step, so a failure here leaves the list as long as it was.
  if (buffer->appendText(list, text, length, list->count) != kResultSuccess) return 0;
  match.length = characters;
  std::memset(match.syllableLengths, 0, sizeof match.syllableLengths);
  // A one-character key is a single syllable, so its own length is the syllable length, capped at
  // 255 to fit the byte. For a phrase the lengths come from the table entry's attributes, one per
  // character, and stay 0 where none were given.
  if (!phrase) {
    match.syllableLengths[0] = static_cast<uint8_t>(length > 0xFF ? 0xFF : length);
  } else {
    for (uint8_t k = 0; k < characters && k < sizeof match.syllableLengths; ++k) {
      match.syllableLengths[k] = attributes != nullptr ? attributes[k] : 0;
    }
  }
  match.toneComplete = 0;
  // Looks at the first unit behind the typed part: with 2 units typed and a key of 3, text[2]
  // decides. The length test comes first so that the index stays inside the key. A key of one unit
  // does not count in kInputTypeZhuyin.
  if (isZhuyinInputType(inputMode_) && readingLength < length &&
      isZhuyinToneMark(text[readingLength]) && !(inputMode_ == kInputTypeZhuyin && length == 1)) {
    match.toneComplete = 1;
  }
  match.trieIndex = trieIndex;
  match.extraIndex = extraIndex;
  ++list->count;
  return 1;
}

// Walks the tries upwards and stops at the first that gives keys, whose index goes to trieIndex.
// The batch must come in empty, since its size is what tells whether a trie has answered. On false
// trieIndex is -1, but the batch may still hold keys if a push failed.
bool ChineseConverter::searchKeyTries(const char16_t* text, uint64_t length, TrieKeyBatch* batch,
                                      uint8_t exactOnly, int32_t startLength, int32_t* trieIndex,
                                      uint8_t fromShorter, uint64_t minimumKeyLength) {
  if (trieIndex != nullptr) *trieIndex = -1;
  if (text == nullptr || length == 0 || batch == nullptr || tries_ == nullptr ||
      (fromShorter != 0 && startLength < 1)) {
    return false;
  }
  char bytes[kQueryByteCapacity];
  uint64_t count = 0;
  if (!queryBytes(text, length, bytes, &count)) return false;
  // Start lengths count from 1 and tries from 0, so a start length of 3 begins at tries_[2].
  // Without fromShorter or sentence mode the start length is ignored here and the walk begins at
  // trie 0.
  const int32_t first =
      (fromShorter != 0 || sentenceMode_ != 0) && startLength > 0 ? startLength - 1 : 0;
  const int32_t end = trieCount_ < arrayTrieCount_ ? trieCount_ : arrayTrieCount_;
  int32_t last = end - 1;
  for (int32_t i = first; i < end; ++i) {
    last = i;
    if (!searchCursor_.setQuery(bytes, count)) return false;
    // In an exact-only search one hit is enough: the key goes into the batch alone and the longer
    // tries are not asked.
    if (exactOnly != 0 && tries_[i].lookup(searchCursor_)) {
      if (!batch->push(searchCursor_.key())) return false;
      break;
    }
    // Exact-only without fromShorter accepts no completions, so a miss moves on to the next trie.
    // With fromShorter the miss falls through to the predictive search of the same trie.
    if (exactOnly != 0 && fromShorter == 0) continue;
    // The lookup above may have used the cursor, so the query is set again before the keys are
    // enumerated.
    if (!searchCursor_.setQuery(bytes, count)) return false;
    const bool stroke = inputMode_ == kInputTypeStroke && minimumKeyLength > 0;
    // Stroke keys below the minimum length are passed over without being counted, so a trie that
    // holds nothing but such keys does not end the walk.
    while (tries_[i].predictiveSearch(searchCursor_)) {
      if (stroke && searchCursor_.key().length() < minimumKeyLength) continue;
      if (!batch->push(searchCursor_.key())) return false;
    }
    // An exact-only search that got here tries at most two tries: with a start length of 2 it
    // begins at index 1, goes on if that is empty, and ends after index 2.
    if (batch->size() > 0 || (exactOnly != 0 && i >= startLength)) break;
  }
  if (batch->size() == 0) return false;
  if (trieIndex != nullptr) *trieIndex = last;
  return true;
}

// Searches the tries and sorts the keys into the buffer's lists. Zhuyin readings of one phrase
// length are handed to findZhuyinMatches; the others run through the loop below, once, or with
// allLengths once per start length. A result of 1 says that a search gave keys, not that a match
// was stored: keys without text or table entry are dropped silently.
uint8_t ChineseConverter::findReadingMatches(const char16_t* reading, uint64_t length,
                                             ConversionWorkBuffer* buffer, uint8_t fromShorter,
                                             uint8_t exactOnly, int32_t startLength,
                                             int32_t* trieIndex, const char16_t* segmentText,
                                             uint8_t allLengths, uint8_t spaceTone, uint8_t reset,
                                             uint64_t minimumKeyLength) {
  matchListResult_ = kResultSuccess;
  if (reading == nullptr || length == 0 || buffer == nullptr || tries_ == nullptr) return 0;
  if (isZhuyinInputType(inputMode_) && allLengths == 0) {
    return findZhuyinMatches(reading, length, buffer, fromShorter, exactOnly, startLength,
                             segmentText, allLengths, spaceTone);
  }
  if (reset != 0) buffer->reset();
  searchBatch_.reset();
  int32_t trie = -1;
  bool preSearched = false;
  // Zhuyin gets here with allLengths set, as the other case has returned. If the caller did not
  // ask to start from a given length, trie 0 is searched first and its keys serve as the first
  // round.
  if (fromShorter == 0 && isZhuyinInputType(inputMode_) && arrayTrieCount_ > 0) {
    char bytes[kQueryByteCapacity];
    uint64_t count = 0;
    const bool lightEnded =
        inputMode_ == kInputTypeZhuyinSentence && reading[length - 1] == kToneLight;
    // A closing light tone is left out of the query: a reading of 3 units is looked up by its
    // first 2. Such a reading takes an exact hit or nothing, while spaceTone 5 in kInputTypeZhuyin
    // falls back to the predictive search when the lookup misses.
    const uint64_t searched = lightEnded ? length - 1 : length;
    if (searched > 0 && queryBytes(reading, searched, bytes, &count) &&
        searchCursor_.setQuery(bytes, count)) {
      const bool exactFirst = lightEnded || (inputMode_ == kInputTypeZhuyin && spaceTone == 5);
      if (exactFirst && tries_[0].lookup(searchCursor_)) {
        searchBatch_.push(searchCursor_.key());
      } else if (!lightEnded && searchCursor_.setQuery(bytes, count)) {
        while (tries_[0].predictiveSearch(searchCursor_)) searchBatch_.push(searchCursor_.key());
      }
    }
    if (searchBatch_.size() > 0) {
      trie = 0;
      preSearched = true;
    }
  }
  // Set after the search of trie 0, which depends on the caller's own value. From here on a round
  // begins at trie startLength - 1.
  if (allLengths != 0) fromShorter = 1;
  const bool pinyin = isPinyinType(inputMode_);
  uint8_t result = 0;
  for (;;) {
    if (!preSearched) {
      int32_t searched = -1;
      if (!searchKeyTries(reading, length, &searchBatch_, exactOnly, startLength, &searched,
                          fromShorter, minimumKeyLength)) {
        // Going on through longer phrases, running out of keys only ends the walk: what the
        // shorter lengths gave stays found (few readings begin phrases of every length).
        break;
      }
      trie = searched;
    }
    preSearched = false;
    const uint64_t keys = searchBatch_.size();
    for (uint64_t k = 0; k < keys && matchListResult_ == kResultSuccess; ++k) {
      const TrieKey& key = searchBatch_[k];
      char16_t text[kPhraseTextCapacity + 1];
      uint64_t units = 0;
      if (!keyTextOf(key, text, &units)) continue;
      // With 2 units typed, a Zhuyin key of 3 is exact if text[2] is a tone mark and a completion
      // otherwise. The length comparison must stand before the read of text[length].
      const bool exact = units == length || (!pinyin && isZhuyinInputType(inputMode_) &&
                                             units > length && isZhuyinToneMark(text[length]));
      // Trie 0 holds keys of one character and trie i those of i + 1, so the index alone tells a
      // phrase from a single character and gives the character count passed below.
      const uint32_t which = matchListOf(exact, trie > 0);
      if (!roomForMatch(buffer, which, keys - k, exact)) break;
      const std::optional<PhraseTableEntry> entry = entryHeaderAt(trie, key.id());
      if (!entry) continue;
      addReadingMatch(text, units, buffer, key.id(), static_cast<uint8_t>(trie + 1),
                      entry->attributes, exact ? 1 : 2, trie, length, entry->extraIndex);
    }
    searchBatch_.reset();
    // A list that could not grow makes the whole call answer 0, even if earlier rounds stored
    // matches; those stay in the buffer.
    if (matchListResult_ != kResultSuccess) {
      result = 0;
      break;
    }
    result = 1;
    if (allLengths == 0 || exactOnly != 0) break;
    ++startLength;
    // Ends the walk near the last table. With a tableCount_ of 6, a start length raised to 5 ends
    // it, and so does a round whose keys came from trie 4.
    if (startLength + 1 >= tableCount_ || trie >= tableCount_ - 2) break;
  }
  if (trieIndex != nullptr) *trieIndex = trie;
  return result;
}

// Gathers what the key cache keeps beside a key's text. The tone marks are counted even without a
// table entry; held stays false then, and findZhuyinMatches passes such a key over. The second
// field is the first unit behind the first syllable: with a first length of 2 it is text[2].
KeySearchCache::KeyHeader ChineseConverter::keyHeader(int32_t trieIndex, int64_t keyId,
                                                      const char16_t* text, uint64_t length) const {
  KeySearchCache::KeyHeader header;
  for (uint64_t i = 0; i < length; ++i) header.toneMarks += isZhuyinToneMark(text[i]) ? 1 : 0;
  const std::optional<PhraseTableEntry> entry = entryHeaderAt(trieIndex, keyId);
  if (!entry) return header;
  // The copy below takes the whole array, so both sides must keep the same size in bytes.
  static_assert(sizeof header.syllables == sizeof entry->attributes);
  header.held = true;
  std::memcpy(header.syllables, entry->attributes, sizeof header.syllables);
  header.extraIndex = entry->extraIndex;
  if (header.syllables[0] < length) header.second = text[header.syllables[0]];
  return header;
}

// The keys a Zhuyin search of the segment text finds (predictive from the trie of the start
// length on), decoded; kept for the searches that follow. Null only when there is no memory for
// the keys at all.
const KeySearchCache::Found* ChineseConverter::zhuyinKeys(const char16_t* text, uint64_t length,
                                                          uint8_t exactOnly, int32_t startLength,
                                                          bool keep) {
  // Three sources are tried in turn: a kept search with the same arguments, a narrowing of an
  // earlier one, and the tries themselves.
  if (const KeySearchCache::Found* kept = keySearches_.find(text, length, exactOnly, startLength))
    return kept;
  // The work is done in a member that the next uncached call overwrites, so a result returned from
  // it must be used before then.
  KeySearchCache::Found& found = zhuyinSearch_;
  if (!keySearches_.narrow(text, length, exactOnly, startLength, startLength - 1, &found)) {
    searchBatch_.reset();
    found.found =
        searchKeyTries(text, length, &searchBatch_, exactOnly, startLength, &found.trie, 1, 0);
    // This is the raw number of keys, which can exceed the decoded ones when decoding stops early.
    // findZhuyinMatches sizes its lists by it.
    found.batchSize = searchBatch_.size();
    for (uint64_t k = 0; found.found && k < searchBatch_.size(); ++k) {
      char16_t key[kPhraseTextCapacity + 1];
      uint64_t units = 0;
      // The keys before the undecodable one are kept, and the cleared complete flag tells
      // findZhuyinMatches that the list ends too soon.
      if (!keyTextOf(searchBatch_[k], key, &units)) {
        found.complete = false;
        break;
      }
      if (!found.add(searchBatch_[k].id(), key, units,
                     keyHeader(found.trie, searchBatch_[k].id(), key, units))) {
        searchBatch_.reset();
        return nullptr;
      }
    }
    searchBatch_.reset();
  }
  if (!keep) return &found;
  const KeySearchCache::Found* kept =
      keySearches_.store(text, length, exactOnly, startLength, &found);
  return kept != nullptr ? kept : &found;
}

// Searches by the segment text, then compares the keys found with the full reading and sorts those
// that fit. The reading must not be empty, since its last unit is read; findReadingMatches has
// checked that.
uint8_t ChineseConverter::findZhuyinMatches(const char16_t* reading, uint64_t length,
                                            ConversionWorkBuffer* buffer, uint8_t fromShorter,
                                            uint8_t exactOnly, int32_t startLength,
                                            const char16_t* segmentText, uint8_t,
                                            uint8_t spaceTone) {
  if (startLength <= 0 || startLength > tableCount_ - 1 || segmentText == nullptr) return 0;
  buffer->reset();
  uint64_t searched = std::char_traits<char16_t>::length(segmentText);
  // In the sentence type a closing light tone is left out of the search text, but the reading
  // compared below still has it.
  if (inputMode_ == kInputTypeZhuyinSentence && searched > 0 &&
      segmentText[searched - 1] == kToneLight) {
    --searched;
  }
  const KeySearchCache::Found* found = zhuyinKeys(segmentText, searched, exactOnly, startLength);
  if (found == nullptr || !found->found) return 0;
  const int32_t trie = found->trie;
  const uint8_t sentence = inputMode_ == kInputTypeZhuyinSentence ? 1 : 0;
  const bool zhuyin = inputMode_ == kInputTypeZhuyin;
  const bool typedLight = reading[length - 1] == kToneLight;
  const uint64_t keys = found->batchSize;
  uint64_t k = 0;
  for (; k < found->size(); ++k) {
    const char16_t* text = found->text(k);
    const uint64_t m = found->length(k);
    const uint32_t id = found->ids[k];
    uint8_t exact = 0;
    uint8_t full = 0;
    uint8_t prefix = 0;
    if (!compareZhuyinReading(reading, length, text, m, &exact, &full, &prefix, sentence)) continue;
    bool toExact = false;
    // Both an exact and a full match go to the exact list. What compareZhuyinReading accepted
    // otherwise is a completion.
    if (exact != 0 || full != 0) {
      const bool keyTone = isZhuyinToneMark(text[m - 1]);
      // Tone rules of kInputTypeZhuyin for full matches: with spaceTone 5 a key that ends in a
      // tone mark is dropped, and after a typed light tone a key must end in that tone.
      if (zhuyin && spaceTone == 5 && full != 0 && keyTone) continue;
      if (zhuyin && typedLight && full != 0 && text[m - 1] != kToneLight) continue;
      toExact = true;
    } else if ((exactOnly != 0 && fromShorter == 0) || spaceTone == 5) {
      continue;
    }
    const uint32_t which = matchListOf(toExact, trie > 0);
    if (!roomForMatch(buffer, which, keys - k, toExact)) break;
    const KeySearchCache::KeyHeader& header = found->header(k);
    if (!header.held) continue;
    addReadingMatch(text, m, buffer, id, static_cast<uint8_t>(trie + 1), header.syllables,
                    toExact ? 1 : 2, trie, length, header.extraIndex);
  }
  // Reaching a key that did not decode finds nothing, as a search that stopped there would.
  const bool undecoded = k == found->size() && !found->complete;
  if (undecoded || matchListResult_ != kResultSuccess) return 0;
  // Success is judged by the lists, because the keys found may all have been filtered out above.
  for (const WorkItemList* list : buffer->lists) {
    if (list != nullptr && list->count > 0) return 1;
  }
  return 0;
}

// The return value alone does not tell a completion from a miss. 1 is an exact key; 0 with a key
// id other than UINT64_MAX is the first completion of the shortest trie that has one; 0 with
// UINT64_MAX is no key. The early returns leave the outputs unwritten, so callers should set them
// beforehand.
uint8_t ChineseConverter::lookupPhrase(const char16_t* text, uint64_t length, uint8_t* phraseFlag,
                                       uint64_t* keyId, int32_t* trieIndex) {
  char bytes[kQueryByteCapacity];
  uint64_t count = 0;
  if (text == nullptr || length == 0 || phraseFlag == nullptr || keyId == nullptr ||
      tries_ == nullptr || !queryBytes(text, length, bytes, &count)) {
    return 0;
  }
  // The trie that belongs to the last table is not asked: with a tableCount_ of 6 the walk ends
  // after index 4 at the latest.
  for (int32_t i = 0; i + 1 < tableCount_ && i < trieCount_ && i < arrayTrieCount_; ++i) {
    uint8_t result = 0;
    if (!searchCursor_.setQuery(bytes, count)) return 0;
    if (tries_[i].lookup(searchCursor_)) {
      result = 1;
    } else if (!searchCursor_.setQuery(bytes, count) ||
               !tries_[i].predictiveSearch(searchCursor_)) {
      continue;
    }
    if (trieIndex != nullptr) *trieIndex = i;
    *keyId = searchCursor_.key().id();
    *phraseFlag = i > 0 ? 1 : 0;
    return result;
  }
  *keyId = UINT64_MAX;
  *phraseFlag = 0;
  return 0;
}

bool ChineseConverter::keyHoldsPhrase(int32_t trieIndex, uint64_t keyId, const uint16_t* codes,
                                      uint8_t count) {
  // The count is checked before the copy, which writes that many codes into the fixed array of the
  // reference.
  if (count == 0 || count > kMaxTableCount) return false;
  CodeSequence reference;
  std::copy(codes, codes + count, reference.codes);
  reference.length = count;
  return candidateCodes(trieIndex, static_cast<int64_t>(keyId), nullptr, &reference, 1) ==
         kResultSuccess;
}

// Collects the completions from the first trie that has any, beginning at trie 0. The batch must
// come in empty, as its size decides when to stop, and trieIndex is written on success only.
bool ChineseConverter::prefixInTries(const char16_t* text, uint64_t length, TrieKeyBatch* batch,
                                     int32_t* trieIndex) {
  char bytes[kQueryByteCapacity];
  uint64_t count = 0;
  if (text == nullptr || trieIndex == nullptr || batch == nullptr || tries_ == nullptr ||
      !queryBytes(text, length, bytes, &count)) {
    return false;
  }
  for (int32_t i = 0; i < trieCount_ && i < arrayTrieCount_; ++i) {
    if (!searchCursor_.setQuery(bytes, count)) return false;
    while (tries_[i].predictiveSearch(searchCursor_)) {
      if (!batch->push(searchCursor_.key())) return false;
    }
    if (batch->size() > 0) {
      *trieIndex = i;
      return true;
    }
  }
  return false;
}
