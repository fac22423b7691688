// The word-split pass: follows the word at the cursor keystroke by keystroke and offers it as two
// words with one space between them when its best reading is a pair the user has written before.
//
// State across requests (the prediction core's WordSplitState): typedLength L and typedText, the
// units the slots were last computed for; seenText, the word of the last pass; the slots of L
// units; history entries 0 to L - 1, the packed readings of every prefix. Per request with a word
// of n units:
//   - a history entry for n and the word equal to the last seen one: unchanged, nothing is
//     recomputed and the packed readings of n answer;
//   - a history entry for n, a different word that begins with the L stored units: the slots go
//     back to L (restoreSplitState) and are extended (n = L + 1) or rebuilt (n > L + 1);
//   - no entry for n and the word begins with the last seen word's first L units: extended or
//     rebuilt likewise, nothing for n <= L;
//   - anything else resets the state, and the word is rebuilt from its first unit.
// Rebuilding stops with the state empty when the word is itself a word of the current language.
#include <algorithm>
#include <cstring>

#include "CharClass.h"
#include "EngineAllocation.h"
#include "Hangul.h"
#include "engine/candidates/WordSplitFields.h"
#include "engine/candidates/WordSplitPrediction.h"
#include "engine/core/CoreResults.h"
#include "engine/core/LanguageTables.h"
#include "engine/core/WordLookup.h"
#include "input/SuggestionEntry.h"
#include "input/Token.h"
#include "input/TokenNode.h"

namespace {

using wordsplit::acceptable;
using wordsplit::kResultFieldOverflow;

// With this language current the pass offers nothing and takes the same exit as for a digit in the
// word or a correctionParameter of 0.
constexpr uint8_t kLanguageWithoutSplits = 65;
// Words above these lengths leave the state as it stands. A length up to 14 also fits the four
// bits a packed slot gives a part, and its history index n - 1 stays below the limit that
// restoreSplitState accepts.
constexpr uint64_t kLongestSplitWord = 14;
constexpr uint64_t kLongestHangulSplitWord = 10;
constexpr uint32_t kSplitEntryFlags = 0x810;
constexpr uint32_t kEntryPreferred = 0x40;
constexpr int32_t kWordKind = 1;
// Packed costs are whole hundreds: packSplitSlot stores a cost of 1250 as 12 and it comes back as
// 1200.
constexpr uint64_t kCostUnit = 100;
constexpr EngineResult kResultLengthOutOfRange = 108;

// True for n = 0, so an empty stored text counts as the beginning of any word and by itself causes
// no reset.
bool sameUnits(const char16_t* a, const char16_t* b, uint64_t n) { return std::equal(a, a + n, b); }

// 0 stands for "no context word"; the callers then skip the pair count with the word before.
WordId tokenWordId(const TokenNode* node) {
  return node != nullptr && node->token() != nullptr ? node->token()->wordId() : 0;
}

// A word's text rebuilt from its WordIds: the prefix word's text, then its own.
struct RebuiltWord {
  char16_t text[kWordTextUnits] = {};
  uint64_t length = 0;
  // Taken from the prefix word when there is one, because the prefix opens the text and its case
  // decides how the rebuilt word begins.
  uint8_t attribute = 0;
};

}  // namespace

bool wordsplit::containsDigit(const char16_t* text, uint64_t count) {
  for (uint64_t i = 0; i < count; ++i)
    if (unicodeIsDigit(text[i])) return true;
  return false;
}

// Brings the slots back to the reading of keptLength units. With keptLength 3 and end 15 the
// entries 3 to 14 (lengths 4 to 15) are cleared and entry 2 is unpacked against the first three
// units of typedText.
EngineResult WordSplitPrediction::restoreSplitState(TokenNode* previous, uint64_t keptLength,
                                                    uint64_t end) {
  // Both limits are tested before the first write, so a refused call leaves history and slots as
  // they were.
  if (keptLength > kLongestSplitWord || end > kSplitHistoryCount) return kResultLengthOutOfRange;
  // These entries describe prefixes of a word that is no longer typed; left in place, they would
  // pass for readings of the new word once it reaches their length.
  for (uint64_t e = keptLength; e < end; ++e) state_.split.history[e] = SplitHistoryEntry{};
  steps_.clearSplitSlots();
  // No history entry stands for length 0: the cleared slots are already the right state, and
  // keptLength - 1 would wrap.
  if (keptLength == 0) return kResultSuccess;
  return unpackSplitSlots(previous, state_.split.slots, state_.split.history[keptLength - 1],
                          state_.split.typedText, keptLength);
}

// Turns one history entry back into full slots. The entry holds WordIds, typed lengths and costs
// in hundreds, so the typed texts are cut from the typed word again, and completed texts, word
// counts and pair counts are looked up anew. A failure returns midway with the slots partly
// filled.
EngineResult WordSplitPrediction::unpackSplitSlots(TokenNode* previous, SplitSlot* slots,
                                                   const SplitHistoryEntry& entry,
                                                   const char16_t* typed, uint64_t keptLength) {
  const WordId contextWord = tokenWordId(previous);
  // The part's completed text: the prefix word's text and its own.
  const auto complete = [&](SplitWordPart& part) -> EngineResult {
    part.completedLength = 0;
    part.completed[0] = 0;
    uint64_t length = 0;
    // The order matters: the prefix must land in the field first, and the length reached after it
    // becomes prefixLength. An id of 0 adds nothing.
    for (const WordId word : {part.prefixWordId, part.wordId}) {
      if (word == 0) continue;
      char16_t text[kWordTextUnits] = {};
      uint8_t attribute = 0;
      const EngineResult got = services_.words.getWordText(word, text, &attribute);
      if (!acceptable(got)) return got;
      if (!wordsplit::appendInto(part.completed, kSplitTextUnits + 1, &length, text,
                                 std::char_traits<char16_t>::length(text)))
        return kResultFieldOverflow;
      if (word == part.prefixWordId) part.prefixLength = static_cast<int64_t>(length);
    }
    part.completedLength = static_cast<int64_t>(length);
    return kResultSuccess;
  };
  // The range is tested before the subtraction because the lengths are unsigned: parts that
  // together exceed keptLength would otherwise wrap to a huge count.
  const auto typedPart = [&](SplitWordPart& part, uint64_t from, uint64_t to) {
    return to >= from && to <= keptLength && wordsplit::setTyped(part, typed + from, to - from);
  };
  for (uint64_t i = 0; i < kSplitSlotCount; ++i) {
    const PackedSplitSlot& packed = entry.slots[i];
    SplitSlot& slot = slots[i];
    slot = SplitSlot{};
    // The low four bits hold the earlier word's typed length, the high four the previous word's;
    // the current word gets the rest. With lengths 0x32 and keptLength 9, e is 2 and p is 3, so
    // the parts are units 0 to 1, 2 to 4 and 5 to 8.
    const uint64_t e = packed.lengths & 0x0F;
    const uint64_t p = packed.lengths >> 4;
    EngineResult result = kResultSuccess;
    // Three words: the context word pairs with the earlier word and the earlier word with the
    // previous one. The pair of previous and current is counted further down for both layouts.
    if (e != 0) {
      if (!typedPart(slot.earlier, 0, e) || !typedPart(slot.previous, e, e + p) ||
          !typedPart(slot.current, e + p, keptLength))
        return kResultFieldOverflow;
      slot.earlier.wordId = packed.earlierWordId;
      slot.earlier.prefixWordId = packed.earlierPrefixWordId;
      result = complete(slot.earlier);
      if (result == kResultSuccess && contextWord != 0)
        result = splitPairCount(contextWord, slot.earlier.wordId, &slot.earlier.pairCount);
      if (acceptable(result))
        result =
            splitPairCount(slot.earlier.wordId, packed.previousWordId, &slot.previous.pairCount);
      if (acceptable(result)) result = splitWordCount(slot.earlier.wordId, &slot.earlier.count);
      slot.earlier.cost = kCostUnit * packed.earlierCost;
    } else if (packed.currentWordId != 0) {
      if (!typedPart(slot.previous, 0, p) || !typedPart(slot.current, p, keptLength))
        return kResultFieldOverflow;
      if (contextWord != 0 && packed.previousWordId != 0)
        result = splitPairCount(contextWord, packed.previousWordId, &slot.previous.pairCount);
    } else {
      continue;
    }
    if (!acceptable(result)) return result;
    slot.previous.wordId = packed.previousWordId;
    slot.previous.prefixWordId = packed.previousPrefixWordId;
    slot.current.wordId = packed.currentWordId;
    slot.current.prefixWordId = packed.currentPrefixWordId;
    for (SplitWordPart* part : {&slot.previous, &slot.current}) {
      // A part without a word keeps completedLength 0. For the previous part that is the mark by
      // which extendSplitSlots tells a one-word reading from a two-word one.
      if (part->wordId == 0) continue;
      result = complete(*part);
      if (acceptable(result)) result = splitWordCount(part->wordId, &part->count);
      if (!acceptable(result)) return result;
    }
    slot.previous.cost = kCostUnit * packed.previousCost;
    slot.current.cost = kCostUnit * packed.currentCost;
    if (slot.previous.wordId != 0 && slot.current.wordId != 0) {
      result = splitPairCount(slot.previous.wordId, slot.current.wordId, &slot.current.pairCount);
      if (!acceptable(result)) return result;
    }
  }
  return kResultSuccess;
}

// Builds the offered text from a freshly scored record, whose completed texts are at hand. The
// casing is written into the record itself, so the caller passes a copy when it still needs the
// original.
EngineResult WordSplitPrediction::splitRecordText(TokenNode* previous, SplitRecord* record,
                                                  char16_t text[kWordTextUnits],
                                                  uint8_t languageId) {
  SplitWordPart& before = record->slot.previous;
  SplitWordPart& current = record->slot.current;
  // Hangul has no upper and lower case, so the completed texts are joined as they are. For other
  // languages the dictionary texts go to scratch and are dropped; the lookup is there for the
  // attribute that steers the casing.
  if (!wordsplit::isHangul(languageId)) {
    char16_t scratch[kWordTextUnits] = {};
    uint8_t beforeAttribute = 0, currentAttribute = 0;
    EngineResult got = services_.words.getWordText(before.wordId, scratch, &beforeAttribute);
    if (got != kResultSuccess && got != kResultNotFound) return got;
    got = services_.words.getWordText(current.wordId, scratch, &currentAttribute);
    if (got != kResultSuccess && got != kResultNotFound) return got;
    auto length = static_cast<uint64_t>(before.completedLength);
    // The first word alone can open a sentence; the second is passed 0. The length goes through a
    // local variable and back because the call takes it by pointer and may change it.
    steps_.applyCandidateCase(before.completed, &length, kSplitTextUnits, beforeAttribute,
                              services_.languages.isSentenceStart(previous, before.wordId));
    before.completedLength = static_cast<int64_t>(length);
    length = static_cast<uint64_t>(current.completedLength);
    steps_.applyCandidateCase(current.completed, &length, kSplitTextUnits, currentAttribute, 0);
    current.completedLength = static_cast<int64_t>(length);
  }
  uint64_t length = 0;
  text[0] = 0;
  // The joined length is the sum of both words plus one: "in" and "the" give 2 + 1 + 3 = 6 units.
  // The caller compares this length with the typed one.
  if (!wordsplit::appendInto(text, kWordTextUnits, &length, before.completed,
                             static_cast<uint64_t>(before.completedLength)) ||
      !wordsplit::appendInto(text, kWordTextUnits, &length, u" ", 1) ||
      !wordsplit::appendInto(text, kWordTextUnits, &length, current.completed,
                             static_cast<uint64_t>(current.completedLength)))
    return kResultFieldOverflow;
  return kResultSuccess;
}

// Builds the same kind of text from WordIds alone. The pass needs it for an unchanged word, for
// which it computes no records and has just the history entry to go by.
EngineResult WordSplitPrediction::packedSplitText(uint8_t languageId, TokenNode* previous,
                                                  const PackedSplitSlot& slot,
                                                  char16_t text[kWordTextUnits]) {
  const bool hangul = wordsplit::isHangul(languageId);
  const auto rebuild = [&](WordId prefix, WordId word, RebuiltWord* out) -> EngineResult {
    for (const WordId part : {prefix, word}) {
      if (part == 0) continue;
      char16_t piece[kWordTextUnits] = {};
      uint8_t attribute = 0;
      const EngineResult got = services_.words.getWordText(part, piece, &attribute);
      if (!acceptable(got)) return got;
      // Keeps the prefix's attribute when there is a prefix, otherwise the word's own.
      if (part == prefix || prefix == 0) out->attribute = attribute;
      if (!wordsplit::appendInto(out->text, kWordTextUnits, &out->length, piece,
                                 std::char_traits<char16_t>::length(piece)))
        return kResultFieldOverflow;
    }
    if (hangul) {
      char16_t composed[kWordTextUnits] = {};
      // Composing turns the jamo of prefix and word into syllables together, after both are
      // appended, so jamo on either side of the seam can join. When it fails the uncomposed text
      // stays. The copy takes one unit more for the terminator.
      if (hangulComposeJamo(out->text, composed) == kResultSuccess) {
        out->length = std::char_traits<char16_t>::length(composed);
        std::copy_n(composed, out->length + 1, out->text);
      }
    }
    return kResultSuccess;
  };
  const auto cased = [&](RebuiltWord& word, uint8_t sentenceStart) {
    steps_.applyCandidateCase(word.text, &word.length, kLookupMaxUnits, word.attribute,
                              sentenceStart);
  };
  RebuiltWord earlier, before, current;
  EngineResult result = kResultSuccess;
  uint64_t length = 0;
  text[0] = 0;
  const auto put = [&](const RebuiltWord& word) {
    return wordsplit::appendInto(text, kWordTextUnits, &length, word.text, word.length);
  };
  if (slot.earlierWordId != 0) {
    result = rebuild(slot.earlierPrefixWordId, slot.earlierWordId, &earlier);
    if (result != kResultSuccess) return result;
    // The sentence-start test looks at the word that comes first in the text, which is the prefix
    // if there is one.
    const WordId tested =
        slot.earlierPrefixWordId != 0 ? slot.earlierPrefixWordId : slot.earlierWordId;
    cased(earlier, services_.languages.isSentenceStart(previous, tested));
    if (!put(earlier) || !wordsplit::appendInto(text, kWordTextUnits, &length, u" ", 1))
      return kResultFieldOverflow;
  }
  result = rebuild(slot.previousPrefixWordId, slot.previousWordId, &before);
  if (result != kResultSuccess) return result;
  const WordId tested =
      slot.previousPrefixWordId != 0 ? slot.previousPrefixWordId : slot.previousWordId;
  // With an earlier word in front, the previous word stands inside the sentence and gets 0.
  cased(before,
        slot.earlierWordId != 0 ? 0 : services_.languages.isSentenceStart(previous, tested));
  result = rebuild(slot.currentPrefixWordId, slot.currentWordId, &current);
  if (result != kResultSuccess) return result;
  cased(current, 0);
  if (!put(before) || !wordsplit::appendInto(text, kWordTextUnits, &length, u" ", 1) ||
      !put(current))
    return kResultFieldOverflow;
  return kResultSuccess;
}

// Settles how much of the stored state still fits the typed word, brings the slots up to n units
// through extendSplitSlots and scoreSplitRecords, then offers the best reading if it passes the
// tests below. The typed length is recorded last, so a failure on the way returns before the state
// claims to stand at n.
EngineResult WordSplitPrediction::predictWordSplit(TokenNode* /*earlier*/, TokenNode* previous,
                                                   TokenNode* current, uint8_t /*languageId*/,
                                                   int32_t /*counter*/, uint8_t allowed,
                                                   uint8_t* anchor, uint64_t costLimit,
                                                   SuggestionEntryList* output) {
  const Token* token = current != nullptr ? current->token() : nullptr;
  if (token == nullptr) {
    steps_.resetWordPredictionState();
    return kResultSuccess;
  }
  const uint8_t language = services_.words.currentLanguageId();
  const char16_t* typed = token->textData();
  const uint64_t n = token->textLength();
  const uint64_t longest =
      wordsplit::isHangul(language) ? kLongestHangulSplitWord : kLongestSplitWord;
  // Leaves the state untouched: after a 14-unit word, a fifteenth unit gives no offer, and
  // deleting it finds the readings of the 14 units still in place.
  if (n > longest || n == 0 || typed == nullptr) return kResultSuccess;
  if (language == kLanguageWithoutSplits || wordsplit::containsDigit(typed, n) ||
      services_.correctionParameter == 0) {
    // Empties typedLength, both texts and the slots. With seenText empty no stored entry can
    // answer for the next word as unchanged, and with length 0 a next word of two or more units is
    // rebuilt from its first.
    if (state_.split.typedLength != 0) {
      state_.split.typedLength = 0;
      std::fill(std::begin(state_.split.typedText), std::end(state_.split.typedText), u'\0');
      std::fill(std::begin(state_.split.seenText), std::end(state_.split.seenText), u'\0');
      steps_.clearSplitSlots();
    }
    return kResultSuccess;
  }
  bool unchanged = false;
  int32_t best = -1;
  SplitRecord* records = state_.split.records;
  // The records live in the shared state and still hold the last request's readings;
  // extendSplitSlots fills in just some fields and relies on the others being zero.
  std::fill(records, records + kSplitRecordCount, SplitRecord{});

  // Where the stored readings stand against the typed word.
  const SplitHistoryEntry& entry = state_.split.history[n - 1];
  // Slot 0 normally tells whether length n has readings. For two units it may hold a split whose
  // second unit is no word, while the whole text sits in slot 1: "of" can be stored as "o" + "f"
  // without a current word in slot 0 and as "of" in slot 1.
  const bool hasEntry = entry.slots[0].currentWordId != 0 ||
                        ((n == 1 || n == 2) && entry.slots[n - 1].currentWordId != 0);
  EngineResult result = kResultSuccess;
  if (hasEntry) {
    // Compares n units, so it also holds after a deletion: going from "inthe" back to "inth" finds
    // the entry for 4 and the same first four units, and the packed readings answer. The slots
    // then still belong to the longer word; restoreSplitState brings them back when a different
    // word follows that has an entry for its length.
    if (sameUnits(typed, state_.split.seenText, n)) {
      unchanged = true;
      best = 0;
    } else if (state_.split.typedLength != 0) {
      if (state_.split.typedLength <= n &&
          sameUnits(typed, state_.split.typedText, state_.split.typedLength)) {
        // Clears the entries of all lengths above the kept one, including the one for n that
        // belonged to the other word, before n is computed anew.
        result = restoreSplitState(previous, state_.split.typedLength, kSplitHistoryCount);
        if (result != kResultSuccess) return result;
      } else {
        steps_.resetWordPredictionState();
      }
    }
  } else {
    // The smaller length keeps the comparison inside the typed word. A stored length above n
    // resets in any case, as slots can grow but not shrink without a history entry.
    const uint64_t compared = std::min<uint64_t>(state_.split.typedLength, n);
    if (state_.split.typedLength > n || !sameUnits(typed, state_.split.seenText, compared))
      steps_.resetWordPredictionState();
  }

  // A word of the current language is never split.
  char16_t word[kSplitTextUnits + 1] = {};
  if (!wordsplit::copyInto(word, kSplitTextUnits + 1, typed, n)) return kResultFieldOverflow;
  WordId known = 0;
  uint8_t knownId = language;
  result = services_.words.lookupWordIdInDictionary(word, &known, &knownId);
  if (!acceptable(result)) return result;
  // A match counts just when the WordId belongs to the current language; a word known through
  // another language may still be split.
  const bool knownWord =
      result == kResultSuccess && known != 0 && wordIdSlotByte(known) == language;
  // Letters and apostrophes can be part of a split; any other unit, such as a hyphen, drops the
  // whole state including the history.
  for (uint64_t i = 0; i < n; ++i) {
    if (!unicodeIsLetter(typed[i]) && typed[i] != u'\'') {
      steps_.resetWordPredictionState();
      return kResultSuccess;
    }
  }

  if (!unchanged) {
    // Read after the resets and restores above, so it is 0 after a reset. When it equals n neither
    // branch runs, best stays -1 and nothing is offered.
    const uint64_t kept = state_.split.typedLength;
    uint32_t count = 0;
    // Runs for a known word too: the slots must keep pace with the typing, since a longer word may
    // again be a split. The offer itself is held back further down.
    if (kept + 1 == n) {
      result = extendSplitSlots(word, n, language, records, &count);
      if (result == kResultSuccess)
        result = scoreSplitRecords(previous, word, n, language, &best, records, count);
      if (result != kResultSuccess) return result;
    } else if (kept + 1 < n) {
      steps_.resetWordPredictionState();
      if (knownWord) return kResultSuccess;
      // Each round grows the slots left by the round before and fills history entry k - 1, which
      // later deletions rely on. The records are emptied between rounds so that no words or scores
      // of the shorter prefix carry over; best keeps the value of the last round.
      for (uint64_t k = 1; k <= n; ++k) {
        std::fill(records, records + kSplitRecordCount, SplitRecord{});
        count = 0;
        result = extendSplitSlots(word, k, language, records, &count);
        if (result == kResultSuccess)
          result = scoreSplitRecords(previous, word, k, language, &best, records, count);
        if (result != kResultSuccess) return result;
      }
    }
  }
  std::copy_n(word, n + 1, state_.split.seenText);

  // seenPair is set by storeWholeWordSlot when the best record's two words have a non-zero pair
  // count, so a split of two merely known words is not offered. An unchanged word has no records
  // to test, and best then just marks that an entry exists.
  if (best >= 0 && !knownWord && state_.split.history[n - 1].seenPair == 1 && allowed != 0 &&
      (unchanged ||
       (records[best].slot.current.wordId != 0 && records[best].slot.previous.wordId != 0))) {
    char16_t text[kWordTextUnits] = {};
    uint64_t cost = 0;
    WordId value = 0;
    if (!unchanged) {
      const SplitSlot& slot = records[best].slot;
      cost = slot.current.cost + slot.previous.cost + slot.earlier.cost;
      // splitRecordText changes the case in place; the copy keeps the stored record as it was
      // scored.
      SplitRecord copy = records[best];
      // A limit of 0 means no limit; otherwise the cost must be strictly below it. If not, value
      // stays 0 and no entry is made.
      if (costLimit == 0 || cost < costLimit) {
        result = splitRecordText(previous, &copy, text, language);
        value = slot.current.wordId;
      }
    } else {
      const PackedSplitSlot& packed = state_.split.history[n - 1].slots[0];
      // Sums the hundreds of each part, rounded down one by one: costs of 250 and 180 count as 430
      // while fresh and as (2 + 1) x 100 = 300 from the history.
      cost = kCostUnit *
             (static_cast<uint64_t>(packed.currentCost) + packed.previousCost + packed.earlierCost);
      if (costLimit == 0 || cost < costLimit) {
        result = packedSplitText(language, previous, packed, text);
        value = packed.currentWordId;
      }
    }
    if (!acceptable(result)) return result;
    if (value != 0) {
      const uint64_t length = std::char_traits<char16_t>::length(text);
      SuggestionEntry* entry =
          createEngineObject<SuggestionEntry>(kWordKind, text, length, static_cast<int32_t>(value));
      if (entry == nullptr) return kResultOutOfMemory;
      entry->predictionFlag = 1;
      entry->flags = kSplitEntryFlags;
      if (services_.addUnknownWord != 0) {
        entry->flags |= kEntryPreferred;
        if (anchor != nullptr) *anchor = 1;
      }
      // The text must be exactly one unit longer than the typed word, the space: "inthe" with 5
      // units gives "in the" with 6. A corrected reading of another length fails this test, and an
      // entry that is not handed to the list is deleted here.
      if (state_.pass.requestFlag29 != 0 && length == n + 1 && output != nullptr) {
        output->push_back(entry);
      } else {
        delete entry;
      }
    }
  }
  // From here the slots count as those of n units. seenText was stored before the offer was built,
  // this text after it, so the two can differ when building the offer fails.
  std::copy_n(typed, n, state_.split.typedText);
  state_.split.typedLength = static_cast<uint32_t>(n);
  return kResultSuccess;
}
