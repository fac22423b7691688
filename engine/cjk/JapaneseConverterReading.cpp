// The kana reading of typed Japanese input and its conversion candidates.
//
// buildKanaReading looks each typed segment up in the first RJ trie (exact keys only) and takes
// the first hiragana and the first katakana word the segment's entry lists; a romaji mark whose
// entry lists no kana (、。？) reads as its word in both, and a segment no key covers is copied as
// typed. buildCandidates then looks both readings up in the KN set: keys equal
// to a reading give the conversion list, longer keys the prediction list, through one matcher
// (matchKeys) that files the keys into a work buffer and one expansion (emitCandidates) that turns
// each key's phrase entry into WordCandidates naming dictionary entries.
//
// Work buffer lists: 0 prefix matches in the first trie, 1 prefix matches in later tries, 2 exact
// matches in the first trie, 3 exact matches in later tries.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "CharClass.h"
#include "CjkBridge.h"
#include "JapaneseConverter.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "engine/dictionary/DictionaryBase.h"
#include "engine/dictionary/DictionaryManager.h"
#include "engine/dictionary/UserDictionary.h"
#include "engine/input/session/SessionRecords.h"

namespace {

// lookupReading answers kResultNotFound from this many segments on, so 39 is the largest count
// searched.
constexpr uint64_t kMaxSegments = 40;
constexpr size_t kReadingUnits = kInputBufferUnits;  // 255, the NUL included
// Longest piece of the reading, in units, that is tried against the reading cache when the typed
// spelling is rebuilt.
constexpr size_t kCacheWindow = 5;
// Slots added to a full list of exact matches; these are few, since a trie holds a given key once.
constexpr uint64_t kExactGrowth = 5;

bool hasClass(char16_t c, CharClassMask mask) { return (unicodeCharClass(c) & mask) != 0; }

// Reads up to the NUL, so the buffer must hold one; appendReading keeps that true for the
// readings.
size_t measure(const char16_t* text) {
  size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

// Bounded concatenation into a reading buffer of kReadingUnits units.
void appendReading(char16_t* reading, const char16_t* text, size_t count) {
  const size_t used = measure(reading);
  // Text that does not fit is cut: with 250 units used, 4 of 10 new ones are copied and the NUL
  // takes the last place. The reading must already be terminated within its 255 units, or the
  // subtraction would wrap.
  const size_t n = std::min(count, kReadingUnits - 1 - used);
  std::memcpy(reading + used, text, n * sizeof(char16_t));
  reading[used + n] = 0;
}

// The buffers must differ, because the target is emptied before the source is measured.
void copyReading(char16_t* to, const char16_t* from) {
  to[0] = 0;
  appendReading(to, from, measure(from));
}

// Judges a word by its first two units; a one-unit word passes on the first alone.
bool isKanaWord(const char16_t* word, CharClassMask mask) {
  return word[0] != 0 && hasClass(word[0], mask) && (word[1] == 0 || hasClass(word[1], mask));
}

bool isSingleN(const std::u16string& s) { return s.size() == 1 && isRomajiN(s[0]); }

bool isAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool isAsciiSymbol(char16_t c) {
  return c > u' ' && c <= u'~' && !isAsciiDigit(c) && !(c >= u'a' && c <= u'z') &&
         !(c >= u'A' && c <= u'Z');
}

// A comma or period typed right after a digit groups or splits a number (2,000 or 3.5): it keeps
// the digits' width instead of becoming 、 or 。.
bool marksANumber(const std::u16string& s, const char16_t* readingSoFar) {
  if (s.size() != 1 || (s[0] != u',' && s[0] != u'.')) return false;
  const size_t used = measure(readingSoFar);
  // The test for an empty reading guards the index: a comma typed first has no digit before it and
  // is looked up as a mark.
  return used != 0 && isAsciiDigit(readingSoFar[used - 1]);
}

}  // namespace

// Appends to both readings segment by segment, then rebuilds the typed spelling from the finished
// hiragana one. The result is overwritten as segments are handled, so it tells of the last one
// that set it, not of the whole input. learn lets the reading cache grow; converting lets a final
// n become ん.
EngineResult JapaneseConverter::buildKanaReading(InputRecord* record, uint8_t learn,
                                                 bool converting) {
  if (record == nullptr) return kResultNotServed;
  char16_t* hiragana = record->kanaReading;
  char16_t* katakana = record->displayReading;
  char16_t* typed = record->mappedReading;
  // The appends below find their place by measuring, so the buffers must start out empty.
  std::memset(hiragana, 0, kReadingUnits * sizeof(char16_t));
  std::memset(katakana, 0, kReadingUnits * sizeof(char16_t));
  std::memset(typed, 0, kReadingUnits * sizeof(char16_t));
  const bool modeA = inputMode_ == kInputTypeJapaneseKana;
  const SegmentArray& segments = record->segments;
  // Capped so that a count above the capacity cannot lead past the segment array.
  const uint64_t segmentCount = std::min<uint64_t>(segments.segmentCount, kSegmentCapacity);
  EngineResult result = kResultNotFound;
  // Where each segment's kana starts in the hiragana reading: the typed spelling falls back to
  // the segment's own keys where the reading cache does not know its kana.
  std::map<size_t, std::pair<size_t, std::u16string>> typedAt;
  for (uint64_t i = 0; i < segmentCount; ++i) {
    const WideString& text = segments.segment[i].text;
    const std::u16string s(text.data() != nullptr ? text.data() : u"", text.length());
    const size_t start = measure(hiragana);
    bool hiraTaken = false;
    bool kataTaken = false;
    // The first word of the segment's entry that is no kana: the mark a typed symbol stands for.
    std::u16string mark;
    // A wide symbol is kept as typed, except that an ASCII symbol typed in romaji is a key of the
    // RJ set like the letters (- is ー).
    const bool looked = !s.empty() && (!hasClass(s[0], kCharClassWideSymbol) ||
                                       (isRomajiMode() && isAsciiSymbol(s[0])));
    // A separator inside a number skips the lookup, leaves mark empty and so reaches the branch
    // that copies the segment as typed.
    if (looked && !marksANumber(s, hiragana)) {
      WordCandidateList local;
      result = lookupReading(s.data(), s.size(), &local, nullptr, nullptr, nullptr, 1,
                             kLanguageJapanese, nullptr, 1, kRomajiSet, 0);
      for (const WordCandidate& candidate : local) {
        // Sampled before the units are read, so a later candidate cannot add a second word in a
        // script that an earlier one has already supplied.
        const bool hiraBefore = hiraTaken;
        const bool kataBefore = kataTaken;
        // Without a dictionary no word can be read, and the segment falls through to being copied
        // as typed.
        for (int k = candidate.unitCount - 1; k >= 0 && dictionary_ != nullptr; --k) {
          char16_t word[255] = {};
          uint8_t attribute = 0;
          const WordId id = (WordId{kLanguageJapanese} << 24) | (candidate.unitIds[k] & 0xFFFFFF);
          if (dictionary_->getWord(id, word, &attribute) != kResultSuccess) continue;
          // Forces a terminator, since the word is measured below.
          word[254] = 0;
          if (mark.empty() && word[0] != 0 && !isKanaWord(word, kCharClassHiragana) &&
              !isKanaWord(word, kCharClassKatakana)) {
            mark.assign(word, measure(word));
          }
          if (isKanaWord(word, kCharClassHiragana) && !hiraBefore) {
            hiraTaken = true;
            // In kana mode the typed units are the reading; the dictionary word merely confirmed
            // that they are kana.
            if (modeA) {
              appendReading(hiragana, s.data(), s.size());
              break;
            }
            const std::u16string w(word, measure(word));
            // A segment typed as hiragana has no romaji spelling to teach the cache.
            if (!hasClass(s[0], kCharClassHiragana)) {
              const auto cached = readingCache_.find(w);
              // emplace does not replace a cached spelling, so a different one is kept under the
              // longer key p + w, provided p is itself a cache key. The rebuild below tries longer
              // pieces first, so the pair then wins over w alone.
              if (cached != readingCache_.end() && cached->second != s && i > 0) {
                const WideString& previous = segments.segment[i - 1].text;
                const std::u16string p(previous.data() != nullptr ? previous.data() : u"",
                                       previous.length());
                const auto cachedPrevious = readingCache_.find(p);
                if (cachedPrevious != readingCache_.end() && learn != 0) {
                  readingCache_.emplace(p + w, cachedPrevious->second + s);
                }
              } else if (cached == readingCache_.end() && learn != 0) {
                // The first spelling learned for a word stays.
                readingCache_.emplace(w, s);
              }
            }
            appendReading(hiragana, word, w.size());
            // A mark both scripts share (ー, ・) is its entry's only word: the katakana one too.
            if (!kataTaken && isKanaWord(word, kCharClassKatakana)) {
              kataTaken = true;
              appendReading(katakana, word, w.size());
            }
          } else if (isKanaWord(word, kCharClassKatakana) && !kataBefore) {
            kataTaken = true;
            if (modeA && !hasClass(s[0], kCharClassHiragana)) {
              appendReading(katakana, s.data(), s.size());
            } else {
              appendReading(katakana, word, measure(word));
            }
          }
        }
      }
      if (hiraTaken || kataTaken) result = kResultSuccess;
    }
    if (kataTaken && !hiraTaken) {
      if (!s.empty() && hasClass(s[0], kCharClassHiragana)) {
        appendReading(hiragana, s.data(), s.size());
      } else {
        // The whole reading is copied, not just this segment's word: with か already read and ヴ
        // known as katakana alone, the hiragana reading becomes カヴ.
        copyReading(hiragana, katakana);
      }
    } else if (hiraTaken && !kataTaken) {
      if (!s.empty() && hasClass(s[0], kCharClassKatakana)) {
        appendReading(katakana, s.data(), s.size());
      } else {
        // The same the other way round: the katakana reading becomes a full copy of the hiragana
        // one.
        copyReading(katakana, hiragana);
      }
    } else if (!hiraTaken && !kataTaken) {
      if (!mark.empty() && !modeA) {
        // Romaji marks and symbols read as the mark; its typed symbol comes back in the spelling
        // rebuilt below.
        appendReading(hiragana, mark.data(), mark.size());
        appendReading(katakana, mark.data(), mark.size());
        if (learn != 0 && readingCache_.find(mark) == readingCache_.end()) {
          readingCache_.emplace(mark, s);
        }
        result = kResultSuccess;
      } else if (isSingleN(s) && (i + 1 < segmentCount || converting)) {
        // A lone n gets here when another segment follows or the input is being converted.
        // Otherwise it stays as typed, because the next key may still make it な.
        if (modeA) {
          appendReading(hiragana, s.data(), 1);
          appendReading(katakana, s.data(), 1);
        } else {
          appendReading(katakana, u"ン", 1);
          appendReading(hiragana, u"ん", 1);
          if (learn != 0 && readingCache_.find(u"ん") == readingCache_.end()) {
            readingCache_.emplace(u"ん", s);
          }
          if (i + 1 == segmentCount) result = kResultSuccess;
        }
      } else {
        appendReading(hiragana, s.data(), s.size());
        appendReading(katakana, s.data(), s.size());
      }
    }
    const size_t end = measure(hiragana);
    // Noted when the hiragana reading grew, so a stored length is at least 1 and the rebuild moves
    // forward over it.
    if (end > start && !s.empty()) typedAt[start] = {end - start, s};
  }
  if (isRomajiMode()) {
    const std::u16string reading(hiragana, measure(hiragana));
    size_t position = 0;
    while (position < reading.size()) {
      // Longest piece first. For きょう the cache is asked for きょう, then きょ; if that is known as kyo,
      // kyo is appended and the search goes on at う.
      size_t n = std::min(reading.size() - position, kCacheWindow);
      for (; n > 0; --n) {
        const auto cached = readingCache_.find(reading.substr(position, n));
        if (cached != readingCache_.end()) {
          appendReading(typed, cached->second.data(), cached->second.size());
          break;
        }
        // The fallbacks below wait until even the single unit is unknown to the cache.
        if (n > 1) continue;
        const auto own = typedAt.find(position);
        // A segment that starts exactly here gives its own keys and is stepped over whole: an
        // uncached きょ typed as kyo moves the position by 2.
        if (own != typedAt.end() && position + own->second.first <= reading.size()) {
          appendReading(typed, own->second.second.data(), own->second.second.size());
          n = own->second.first;
        } else {
          // No segment starts at this unit, so it stands for itself.
          appendReading(typed, reading.data() + position, 1);
        }
        break;
      }
      position += std::max<size_t>(n, 1);
    }
  }
  // The typed spelling replaces both readings. It is filled in romaji mode alone, so in other
  // modes this empties them.
  if (passThrough_ != 0) {
    copyReading(hiragana, typed);
    copyReading(katakana, typed);
  }
  return result;
}

// Runs matchKeys once, then expands the four work lists, phrases before single words, which sets
// the candidate order. The output lists are appended to, not cleared.
EngineResult JapaneseConverter::lookupReading(const char16_t* reading, uint64_t length,
                                              WordCandidateList* exact, WordCandidateList* prefix,
                                              uint8_t* moreFlag, uint8_t* longMatch,
                                              uint8_t workBufferChoice, uint8_t dictionaryId,
                                              const SegmentArray* segments, uint8_t exactOnly,
                                              uint32_t set, uint64_t maxPrefixKeys) {
  if (reading == nullptr || length == 0) return kResultNotServed;
  if (segments != nullptr && segments->segmentCount >= kMaxSegments) return kResultNotFound;
  // The choice is inverted: nonzero takes buffer 0, and zero takes buffer 1, which phrase
  // prediction also uses. The chosen buffer's earlier matches are lost.
  ConversionWorkBuffer* buffer = &workBuffers_[workBufferChoice != 0 ? 0 : 1];
  if (!buffer->isReady()) {
    const EngineResult ready = buffer->init();
    if (ready != kResultSuccess) return ready;
  }
  int32_t trieIndex = -1;
  if (!matchKeys(reading, length, buffer, 0, &trieIndex, set, exactOnly, 1, 1, maxPrefixKeys)) {
    if (moreFlag != nullptr) *moreFlag = 0;
    return kResultNotFound;
  }
  uint8_t longFlag = 0;
  const EngineResult first = emitCandidates(buffer->lists[ConversionWorkBuffer::kPhraseExact],
                                            *buffer, exact, 1, &longFlag, 0, dictionaryId, set);
  // A null exact list makes emitCandidates answer kResultNotServed, which ends the lookup here, so
  // callers must pass one whenever a key may match.
  if (first != kResultSuccess && first != kResultNotFound) return first;
  if (prefix != nullptr) {
    emitCandidates(buffer->lists[ConversionWorkBuffer::kPhraseCompletions], *buffer, prefix, 2,
                   &longFlag, 1, dictionaryId, set);
  }
  emitCandidates(buffer->lists[ConversionWorkBuffer::kSingleExact], *buffer, exact, 1, &longFlag, 0,
                 dictionaryId, set);
  if (prefix != nullptr) {
    emitCandidates(buffer->lists[ConversionWorkBuffer::kSingleCompletions], *buffer, prefix, 2,
                   &longFlag, 1, dictionaryId, set);
  }
  // Raised but never cleared here; the caller has to start it at 0.
  if (longMatch != nullptr && longFlag != 0) *longMatch = 1;
  if (moreFlag != nullptr) {
    *moreFlag = buffer->lists[ConversionWorkBuffer::kPhraseExact]->count > 0 ||
                        buffer->lists[ConversionWorkBuffer::kPhraseCompletions]->count > 0
                    ? 1
                    : 0;
  }
  // Tested when both lists are given, and candidates from earlier calls count as well. With a null
  // prefix list a matched key means success even if it yielded no row.
  if (exact != nullptr && prefix != nullptr && exact->empty() && prefix->empty()) {
    if (moreFlag != nullptr) *moreFlag = 0;
    return kResultNotFound;
  }
  return kResultSuccess;
}

// Returns the keys of the first trie that has some and reports its index, so a caller wanting
// later tries must call again. startTrie counts from one, with 0 and 1 both meaning the first
// trie: 3 starts at index 2.
bool JapaneseConverter::findKeys(const char16_t* text, uint64_t length, std::vector<FoundKey>* keys,
                                 uint8_t exactOnly, uint32_t startTrie, int32_t* outTrie,
                                 uint32_t set, uint64_t maxKeys) {
  keys->clear();
  char bytes[kQueryByteCapacity];
  uint64_t count = 0;
  SuccinctTrie* tries = triesOf(set);
  if (tries == nullptr || !phrasefile::textToKeyBytes(text, length, bytes, &count)) return false;
  if (startTrie > arrayTrieCount_) return false;
  const bool kana = set == kKanaSet;
  // The RJ set holds single segments: only its first trie is searched.
  const uint32_t first = startTrie > 0 ? startTrie - 1 : 0;
  // For the RJ set a start beyond the first trie gives an empty range, which ends the loop in
  // matchKeys.
  const uint32_t end = kana ? arrayTrieCount_ : (first == 0 ? 1 : 0);
  for (uint32_t t = first; t < end; ++t) {
    TrieCursor cursor;
    if (!cursor.setQuery(bytes, count)) return false;
    if (exactOnly != 0) {
      if (tries[t].lookup(cursor)) {
        // The bytes are copied because the cursor does not outlive this pass.
        keys->push_back(
            {std::string(cursor.key().bytes(), cursor.key().length()), cursor.key().id()});
      }
    } else {
      // The cap holds for the KN set alone, where maxKeys 0 admits no key at all. Lookups with
      // exactOnly ignore it.
      while ((!kana || keys->size() < maxKeys) && tries[t].predictiveSearch(cursor)) {
        keys->push_back(
            {std::string(cursor.key().bytes(), cursor.key().length()), cursor.key().id()});
      }
    }
    if (!keys->empty()) {
      *outTrie = static_cast<int32_t>(t);
      return true;
    }
  }
  return false;
}

// Files one key into the list for its kind and trie. The list must have a free slot, which
// matchKeys provides beforehand.
bool JapaneseConverter::addMatch(const char16_t* key, uint64_t keyLength,
                                 ConversionWorkBuffer* buffer, int64_t keyId, uint8_t words,
                                 const uint8_t* attributes, uint32_t kind, int32_t trieIndex) {
  // This choice must agree with the one in matchKeys, which grows the list it expects to be used
  // here. Kind 1 in trie 0 gives list 2; kind 2 in trie 4 gives list 1.
  const uint32_t listIndex = kind == 1 ? (trieIndex > 0 ? 3 : 2) : (trieIndex > 0 ? 1 : 0);
  WorkItemList* list = buffer->lists[listIndex];
  if (buffer->appendText(list, key, keyLength, list->count) != kResultSuccess) return false;
  ReadingMatch& item = list->items[list->count];
  item.keyId = keyId;
  item.trieIndex = trieIndex;
  item.length = words;
  std::memcpy(item.syllableLengths, attributes, sizeof item.syllableLengths);
  item.toneComplete = 0;
  // Counted last, so a key whose text could not be stored leaves no half-filled item.
  ++list->count;
  return true;
}

// Calls findKeys repeatedly, each time resuming after the trie that last had keys. It ends when no
// later trie has one, enough longer keys are filed, or the caller wants exact keys or one trie.
// outTrie then names the last trie that matched.
bool JapaneseConverter::matchKeys(const char16_t* text, uint64_t length,
                                  ConversionWorkBuffer* buffer, uint32_t startTrie,
                                  int32_t* outTrie, uint32_t set, uint8_t exactOnly,
                                  uint8_t continueToLaterTries, uint8_t resetLists,
                                  uint64_t maxPrefixKeys) {
  if (text == nullptr || buffer == nullptr || !buffer->isReady()) return false;
  // Without the reset, new matches join the old ones and also count towards the limit and the
  // result.
  if (resetLists != 0) buffer->reset();
  std::vector<FoundKey> keys;
  uint32_t start = startTrie;
  for (;;) {
    int32_t trieIndex = -1;
    if (!findKeys(text, length, &keys, exactOnly, start, &trieIndex, set, maxPrefixKeys)) break;
    if (outTrie != nullptr) *outTrie = trieIndex;
    for (size_t k = 0; k < keys.size(); ++k) {
      char16_t key[kPhraseTextCapacity + 1];
      uint64_t units = 0;
      // A key that cannot be turned into text is passed over and the others are still filed.
      if (!phrasefile::keyBytesToText(keys[k].bytes.data(), keys[k].bytes.size(), key,
                                      sizeof key / 2, &units)) {
        continue;
      }
      // Lengths suffice, since a found key begins with the query: equal length means equal text.
      const bool exact = units == length;
      const uint32_t listIndex = exact ? (trieIndex > 0 ? 3 : 2) : (trieIndex > 0 ? 1 : 0);
      WorkItemList* list = buffer->lists[listIndex];
      // A list of longer keys grows by the keys left plus one: with 10 keys and k = 4 that is 7
      // slots, which saves growing again for this trie.
      if (list->count >= list->capacity &&
          buffer->growList(list, exact ? kExactGrowth : keys.size() - k + 1) != kResultSuccess) {
        continue;
      }
      uint8_t attributes[6] = {};
      const std::optional<JapanesePhraseEntry> entry =
          trieIndex == 0 ? std::nullopt : entryOf(set, trieIndex, keys[k].id);
      // A key in the first trie is one word, so its length stands in for the attributes, held to
      // 255 to fit the byte. A later key without an entry keeps zeros.
      if (trieIndex == 0) {
        attributes[0] = static_cast<uint8_t>(std::min<uint64_t>(units, 0xFF));
      } else if (entry) {
        std::memcpy(attributes, entry->attributes, sizeof attributes);
      }
      addMatch(key, units, buffer, keys[k].id, static_cast<uint8_t>(trieIndex + 1), attributes,
               exact ? 1 : 2, trieIndex);
    }
    const uint64_t prefixItems = buffer->lists[0]->count + buffer->lists[1]->count;
    if (maxPrefixKeys != 0 && prefixItems >= maxPrefixKeys) break;
    if (exactOnly != 0 || continueToLaterTries == 0) break;
    if (start >= tableCount_ || trieIndex + 1 >= arrayTrieCount_) break;
    // One step to the next trie and one because startTrie counts from one: after index 1 comes
    // start 3, which is index 2.
    start = static_cast<uint32_t>(trieIndex) + 2;
  }
  for (uint32_t l = 0; l < 4; ++l) {
    if (buffer->lists[l]->count > 0) return true;
  }
  return false;
}

// Makes one candidate of a row, leaving out the cells before firstCell. With length 4, row 1 and
// firstCell 2, cells 6 and 7 become units 0 and 1. firstCell must not exceed the length, or the
// unit count would wrap.
void JapaneseConverter::appendRow(const JapanesePhraseEntry& entry, uint16_t row, int64_t keyId,
                                  uint32_t usageIndex, uint8_t dictionaryId, WordCandidateList* out,
                                  uint8_t firstCell) const {
  WordCandidate candidate;
  candidate.init();
  for (uint8_t j = firstCell; j < entry.length; ++j) {
    candidate.unitIds[j - firstCell] = entry.codes[size_t{row} * entry.length + j];
  }
  candidate.unitCount = static_cast<uint8_t>(entry.length - firstCell);
  candidate.wordId = static_cast<uint64_t>(keyId) & 0xFFFFFFFFu;
  candidate.value = usageIndex;
  candidate.dictionaryId = dictionaryId;
  candidate.readingBacked = 0;
  out->append(candidate);
}

// Appends the rows of each item's entry and, unless skipExtra is set, those of the longer phrase
// linked to it. The result says whether the output list holds anything, candidates from earlier
// calls included.
EngineResult JapaneseConverter::emitCandidates(const WorkItemList* items,
                                               const ConversionWorkBuffer& buffer,
                                               WordCandidateList* out, uint32_t, uint8_t* longMatch,
                                               uint8_t skipExtra, uint8_t dictionaryId,
                                               uint32_t set) {
  if (items == nullptr || out == nullptr) return kResultNotServed;
  const JapanesePhraseTable& extras = extraTable(set);
  for (uint64_t i = 0; i < items->count; ++i) {
    const ReadingMatch& item = items->items[i];
    const std::optional<JapanesePhraseEntry> entry = entryOf(set, item.trieIndex, item.keyId);
    if (!entry) continue;
    // Checked before the rows are copied into a candidate's units; rows of earlier items stay in
    // the list.
    if (entry->length > tableCount_) return kResultBadFileHeader;
    for (uint16_t row = 0; row < entry->count && entry->codes != nullptr; ++row) {
      const uint32_t usage = entry->usageIndexes != nullptr ? entry->usageIndexes[row] : 0;
      appendRow(*entry, row, item.keyId, usage, dictionaryId, out);
    }
    // The index is used after both tests: 0xFFFF means no link, and one past the table is ignored.
    if (skipExtra != 0 || entry->hasExtra != 1 || entry->extraIndex == 0xFFFF ||
        entry->extraIndex >= extras.size()) {
      continue;
    }
    const JapanesePhraseEntry extra = extras[entry->extraIndex];
    // The length less one serves as a trie index below, so both 0 and a length above the trie
    // count must be ruled out.
    if (extra.length == 0 || extra.length > arrayTrieCount_ || extra.codes == nullptr) continue;
    // Raised as soon as a usable link exists, even if its key is then not found.
    if (longMatch != nullptr) *longMatch = 1;
    char bytes[kQueryByteCapacity];
    uint64_t count = 0;
    // Key ids belong to one trie, so the item's id is useless in the other one and its text has to
    // be looked up there anew.
    if (!phrasefile::textToKeyBytes(buffer.textOf(item), item.textLength, bytes, &count)) continue;
    TrieCursor cursor;
    SuccinctTrie* tries = triesOf(set);
    if (tries == nullptr || !cursor.setQuery(bytes, count) ||
        !tries[extra.length - 1].lookup(cursor)) {
      continue;
    }
    const int64_t found = cursor.key().id();
    for (uint16_t row = 0; row < extra.count; ++row) {
      const uint32_t usage = extra.usageIndexes != nullptr ? extra.usageIndexes[row] : 0;
      appendRow(extra, row, found, usage, dictionaryId, out);
    }
    // The linked trie may also hold an ordinary entry under the same key; its rows follow when its
    // division differs from the linked phrase.
    const std::optional<JapanesePhraseEntry> other = entryOf(set, extra.length - 1, found);
    if (!other || other->codes == nullptr) continue;
    // Counts the cells before the first zero, at most 6: 2, 1, 0, 0, 0, 0 gives 2.
    const size_t otherLength = strnlen(reinterpret_cast<const char*>(other->attributes), 6);
    const size_t extraLength = strnlen(reinterpret_cast<const char*>(extra.attributes), 6);
    // For Japanese a different number of cells is what counts; for other dictionaries different
    // values do too.
    const bool differs =
        otherLength != extraLength ||
        (dictionaryId != kLanguageJapanese &&
         std::memcmp(other->attributes, extra.attributes, sizeof extra.attributes) != 0);
    if (!differs) continue;
    for (uint16_t row = 0; row < other->count; ++row) {
      appendRow(*other, row, found, 0, dictionaryId, out);
    }
  }
  return out->empty() ? kResultNotFound : kResultSuccess;
}

// Offers the words in the dictionary's id range for a prefix of one or two units, as single-word
// candidates. True means that at least one was appended.
bool JapaneseConverter::addEntryRange(const char16_t* text, WordCandidateList* out,
                                      uint8_t dictionaryId, uint64_t limit) {
  if (text == nullptr || out == nullptr || dictionary_ == nullptr) return false;
  const size_t n = measure(text);
  // The type tag is what makes the cast below valid.
  if (n == 0 || n > 2 || dictionary_->typeTag() != CompressedDictionary::classTag()) return false;
  auto* compressed = static_cast<CompressedDictionary*>(dictionary_);
  WordId first = 0;
  WordId last = 0;
  if (compressed->findPrefixRange(text, n, &first, &last, 1, 0, nullptr) != kResultSuccess) {
    return false;
  }
  // For a single kana that can head a contraction, words whose second unit is a small kana are
  // left out: き keeps きた but passes over きゃ.
  const bool skipSmall =
      isRomajiMode() && n == 1 && hasClass(text[0], kCharClassKanaContractionHead);
  bool added = false;
  for (uint32_t index = first & 0xFFFFFF; index <= (last & 0xFFFFFF); ++index) {
    if (index == 0) continue;
    // The limit is for the whole list, so words already there use it up.
    if (out->count() >= limit) break;
    if (skipSmall) {
      char16_t word[255] = {};
      uint8_t attribute = 0;
      const WordId id = (first & 0xFF000000u) | index;
      if (dictionary_->getWord(id, word, &attribute) == kResultSuccess && word[0] != 0 &&
          hasClass(word[1], kCharClassSmallKana)) {
        continue;
      }
    }
    WordCandidate candidate;
    candidate.init();
    candidate.unitIds[0] = index;
    candidate.unitCount = 1;
    candidate.wordId = 0;
    candidate.value = 0;
    candidate.dictionaryId = dictionaryId;
    if (out->append(candidate)) added = true;
  }
  return added;
}

// Looks for words matching the reading exactly, first in the KN set and then as one whole word of
// the main dictionary, and appends both to the list.
EngineResult JapaneseConverter::lookupWords(const char16_t* reading, uint64_t length,
                                            WordCandidateList* words) {
  if (loaded_ != 1) return kResultNotInitialised;
  if (reading == nullptr || length == 0 || length >= kInputBufferUnits || words == nullptr)
    return kResultBadArgument;
  if (passThrough_ != 0) return kResultNotFound;
  const EngineResult found = lookupReading(reading, length, words, nullptr, nullptr, nullptr, 1,
                                           kLanguageJapanese, nullptr, 1, kKanaSet, 0);
  if (found != kResultSuccess && found != kResultNotFound) return found;
  bool any = found == kResultSuccess;
  if (dictionary_ != nullptr) {
    // The reading comes with a length and need not be terminated, while findWord takes none; the
    // bound on length leaves room for the NUL.
    char16_t kana[kInputBufferUnits] = {};
    std::copy_n(reading, length, kana);
    WordId id = 0;
    if (dictionary_->findWord(kana, &id) == kResultSuccess && (id >> 24) == kLanguageJapanese) {
      WordCandidate candidate;
      candidate.init();
      candidate.unitIds[0] = id & 0xFFFFFF;
      candidate.unitCount = 1;
      candidate.dictionaryId = kLanguageJapanese;
      if (words->append(candidate)) any = true;
    }
  }
  return any ? kResultSuccess : kResultNotFound;
}

// Builds the readings first, since the lookups use them, then asks the KN set, the user dictionary
// and the main dictionary in turn. The order matters: prefix words get the room that earlier
// predictions left.
EngineResult JapaneseConverter::buildCandidates(
    InputRecord* record, WordCandidateList* predictions, WordCandidateList* conversions,
    WordCandidateList* userList, uint8_t* moreFlag, uint8_t workBufferChoice, uint32_t,
    uint8_t dictionaryId, uint8_t exactOnly, uint8_t* longMatch, uint8_t learn, uint8_t,
    uint8_t addPrefixWords, uint32_t, uint8_t clearLists, uint64_t maxPredictions) {
  if (loaded_ != 1) return kResultNotInitialised;
  if (record == nullptr || record->keyCount == 0) return kResultBadArgument;
  // If the lists are kept, what they already hold counts towards maxPredictions.
  if (clearLists != 0) {
    if (predictions != nullptr) predictions->clear();
    if (conversions != nullptr) conversions->clear();
    if (userList != nullptr) userList->clear();
  }
  const EngineResult reading = buildKanaReading(record, learn, true);
  const uint64_t length =
      reading == kResultSuccess ? measure(record->kanaReading) : record->keyCount;
  bool found = false;
  bool readingFound = false;
  EngineResult stepResult = kResultNotFound;
  if (length != 0 && passThrough_ == 0) {
    // Hiragana goes first, so its candidates stand ahead of the katakana ones.
    for (const char16_t* text : {record->kanaReading, record->displayReading}) {
      const uint64_t n = measure(text);
      if (n == 0) continue;
      // Worked out anew for each reading: with a maximum of 20 and 15 already listed, 5 remain.
      // The comparison keeps a full list from wrapping the subtraction.
      const uint64_t room = predictions != nullptr && predictions->count() < maxPredictions
                                ? maxPredictions - predictions->count()
                                : 0;
      uint8_t more = 0;
      uint8_t longFlag = 0;
      const EngineResult result =
          lookupReading(text, n, conversions, predictions, &more, &longFlag, workBufferChoice,
                        dictionaryId, &record->segments, exactOnly, kKanaSet, room);
      if (result != kResultSuccess && result != kResultNotFound) return result;
      if (result == kResultSuccess) {
        readingFound = true;
        stepResult = kResultSuccess;
        if (moreFlag != nullptr && more != 0) *moreFlag = 1;
        if (longMatch != nullptr && longFlag != 0) *longMatch = 1;
      }
    }
  }
  // Kept apart from readingFound: later steps may raise found, while the flag test below needs to
  // know whether the KN set itself answered.
  found = readingFound;
  UserDictionary* user =
      dictionaryManager_ != nullptr ? dictionaryManager_->userDictionary() : nullptr;
  if (user != nullptr && userList != nullptr && passThrough_ == 0) {
    const ReadingSegments segments{record->segments.segmentCount, record->segments.index, nullptr};
    WordCandidateList other;
    // The user's readings are converted ones: a final romaji n that waits is looked up as ん.
    char16_t composition[kReadingUnits] = {};
    const WideString& typed = record->compositionText;
    // Leaves the last unit as the terminator. The n is converted in this copy, so the record keeps
    // the text as typed.
    const size_t units = std::min(typed.length(), kReadingUnits - 1);
    if (units != 0) std::copy_n(typed.data(), units, composition);
    if (isRomajiMode()) convertFinalRomajiN(composition, units);
    const EngineResult result = user->predictFromReadings(
        composition, units, &segments, userList, &other,
        static_cast<uint8_t>(record->converterFlag), workBufferChoice,
        static_cast<int32_t>(userReadingInputType(inputMode_)), exactOnly, nullptr, dictionaryId);
    // The user dictionary's error is not passed on: the caller gets what the KN lookup gave, and
    // the steps below are skipped.
    if (result != kResultSuccess && result != kResultNotFound) return stepResult;
    for (const WordCandidate& candidate : other) userList->append(candidate);
    if (result == kResultSuccess) found = true;
  }
  // With no KN match in this call, these lists can hold only candidates kept from before it.
  if (!readingFound && moreFlag != nullptr &&
      ((conversions != nullptr && !conversions->empty()) ||
       (predictions != nullptr && !predictions->empty()))) {
    *moreFlag = 1;
  }
  if (exactOnly == 0 && addPrefixWords != 0 && predictions != nullptr &&
      predictions->count() < maxPredictions) {
    if (passThrough_ == 0) {
      // The compound assignment still makes the call when found is already true; a
      // short-circuiting || would drop these words.
      found |= addEntryRange(record->kanaReading, predictions, dictionaryId, maxPredictions);
      if (!hasClass(record->displayReading[0], kCharClassHan)) {
        found |= addEntryRange(record->displayReading, predictions, dictionaryId, maxPredictions);
      }
    }
    // The typed letters are tried as a prefix too, even in pass-through mode, where the kana
    // readings are not.
    if (isRomajiMode()) {
      found |= addEntryRange(record->mappedReading, predictions, dictionaryId, maxPredictions);
    }
  }
  // The whole reading as one dictionary word comes last in the conversions; wordId 0 shows that no
  // phrase key stands behind it.
  if (passThrough_ == 0 && dictionary_ != nullptr && conversions != nullptr &&
      record->kanaReading[0] != 0) {
    WordId id = 0;
    if (dictionary_->findWord(record->kanaReading, &id) == kResultSuccess &&
        (id >> 24) == kLanguageJapanese) {
      WordCandidate candidate;
      candidate.init();
      candidate.unitIds[0] = id & 0xFFFFFF;
      candidate.unitCount = 1;
      candidate.wordId = 0;
      candidate.value = 0;
      candidate.dictionaryId = kLanguageJapanese;
      if (conversions->append(candidate)) found = true;
    }
  }
  return found ? kResultSuccess : kResultNotFound;
}
