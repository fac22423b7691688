// Japanese phrase segmentation: up to three conversions of the whole kana reading assembled phrase
// by phrase, as candidates of kind 11.
//
// The search runs over the builders' 40 Japanese phrase slots, one per segment position; a slot
// keeps the five best paths ending at its position, each path entry remembering the first and last
// WordId of its phrase. A phrase covers a window of at most 10 segments. A path's score is its
// first phrase's score times the chance of each later phrase after the phrase before it, mixed
// from the context caches' pair count over the earlier word's count and the phrase's own share of
// the counts (joinFactor). Every slot, the last one included, is scored so.
//
// The slots hold 40 positions: a reading of more than 40 segments is not segmented.
#include "engine/candidates/JapanesePhraseSegmentation.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "CharClass.h"
#include "EngineAllocation.h"
#include "UnicodeText.h"
#include "engine/candidates/CandidateText.h"
#include "engine/candidates/ConversionScoring.h"
#include "engine/candidates/JapanesePhraseScoring.h"
#include "engine/candidates/JapaneseWordCosts.h"
#include "engine/candidates/KanaCandidateBuilder.h"
#include "engine/candidates/PhraseSlotSearch.h"
#include "engine/cjk/CjkBridge.h"
#include "engine/cjk/CjkTypes.h"
#include "engine/core/CandidateSelection.h"
#include "engine/core/CoreResults.h"
#include "engine/core/RankedSuggestion.h"
#include "engine/core/WordLookup.h"
#include "engine/dictionary/DictionaryManager.h"
#include "input/session/SessionRecords.h"

namespace {

constexpr uint64_t kMaxWindow = 10;
constexpr uint64_t kCountedMatches = kJapaneseWindowMatches;
constexpr uint64_t kMaxAdded = 3;
constexpr uint64_t kFillerTextUnits = 11;
constexpr uint64_t kPhraseTextLimit = 30;
constexpr uint64_t kPartialTextLimit = 10;
constexpr uint64_t kLongerWindowTextUnits = 9;
constexpr uint64_t kShortWindowText = 3;
constexpr uint64_t kMatchedKeyUnits = 10;
// Ten units of text and the terminating zero.
constexpr uint64_t kCasedTextCapacity = 11;
constexpr uint64_t kSlotEntryTextUnits = 32;
constexpr uint8_t kJapanese = 67;
constexpr int32_t kKindSegmentation = 11;

uint64_t textLength(const char16_t* text, uint64_t capacity) {
  return unicodeStringLengthWithin(text, capacity);
}

// Inserts the entry among the slot's entries; the text keeps at most textUnits units.
void insertJapanesePath(PhraseSlot* slot, double score, const SegmentWord& match,
                        JapaneseSlotEntry* previous, uint64_t textUnits) {
  // The score decides whether the path gets a place; null means it does not, and the slot gains no
  // entry for it. The other fields are filled in below.
  JapaneseSlotEntry* entry = makeRoomForPath(slot->entries.japanese, &slot->entryCount, score);
  if (entry == nullptr) return;
  entry->firstWordId = match.firstWordId;
  entry->lastWordId = match.lastWordId;
  // Points into the entries of an earlier slot, so those must stay in place for as long as this
  // path may be followed back.
  entry->previous = previous;
  // An entry may have held a longer text before; clearing it, and copying at most 31 units, keeps
  // the text terminated.
  std::fill(std::begin(entry->text), std::end(entry->text), u'\0');
  const uint64_t units = std::min<uint64_t>(
      {textLength(match.text, std::size(match.text)), textUnits, kSlotEntryTextUnits - 1});
  std::copy_n(match.text, units, entry->text);
}

// Makes the slot of position end - 1 ready for the matches of the window [start, end): from
// position 0 they become its paths (*before null); otherwise *before is the slot the window
// continues, null when it holds no paths.
EngineResult startJoin(PhraseSlot* slots, const SegmentArray& segments, uint64_t start,
                       uint64_t end, const SegmentWord* matches, uint64_t count, uint64_t textUnits,
                       PhraseSlot** before) {
  *before = nullptr;
  // A window ending before segment end belongs to the slot of its last segment: [2, 5) fills slot
  // 4 and continues the paths of slot 1.
  PhraseSlot* slot = &slots[end - 1];
  const EngineResult prepared = prepareSlotEntries(slot, &slot->entries.japanese, segments, end - 1,
                                                   kJapaneseSlotEntriesAllocated);
  if (prepared != kResultSuccess) return prepared;
  // No phrase comes before these matches, so their own scores start the paths and no join factor
  // applies.
  if (start == 0) {
    for (uint64_t m = 0; m < count; ++m)
      insertJapanesePath(slot, matches[m].score, matches[m], nullptr, textUnits);
    return kResultSuccess;
  }
  // A slot without an entry array has no path to continue; *before then stays null and the caller
  // joins nothing.
  if (slots[start - 1].entries.japanese != nullptr) *before = &slots[start - 1];
  return kResultSuccess;
}

bool inRange(char16_t c, char16_t first, char16_t last) { return c >= first && c <= last; }

// Refuses ASCII punctuation and letters, half-width and ideographic punctuation, corner brackets,
// full-width signs and letters, Greek, Cyrillic and some box-drawing characters. The ASCII and
// full-width digits lie in the gaps between the ranges and pass, to be counted by digitCharacter.
bool refusedCharacter(char16_t c) {
  return inRange(c, 0x21, 0x2F) || inRange(c, 0x3A, 0x7E) || inRange(c, 0xFF61, 0xFF64) ||
         c == 0x3001 || c == 0x3002 || c == 0x300C || c == 0x300D || inRange(c, 0xFF01, 0xFF0F) ||
         inRange(c, 0xFF1A, 0xFF5E) || inRange(c, 0x0391, 0x03C9) || inRange(c, 0x0410, 0x044F) ||
         inRange(c, 0x2500, 0x2542);
}

// The full-width yen sign, 0xFFE5, is counted with the half-width katakana.
bool halfWidthKatakana(char16_t c) { return inRange(c, 0xFF65, 0xFF9F) || c == 0xFFE5; }
bool digitCharacter(char16_t c) { return inRange(c, u'0', u'9') || inRange(c, 0xFF10, 0xFF19); }

}  // namespace

// Accepts a zero-terminated text that may be shown as a converted phrase. One refused character
// rejects the whole text; an empty or null text is rejected too.
bool isConvertiblePhraseText(const char16_t* text) {
  if (text == nullptr || text[0] == 0) return false;
  uint64_t length = 0;
  uint64_t katakana = 0;
  uint64_t digits = 0;
  for (; text[length] != 0; ++length) {
    const char16_t c = text[length];
    if (refusedCharacter(c)) return false;
    if (halfWidthKatakana(c)) ++katakana;
    if (digitCharacter(c)) ++digits;
  }
  // Half-width katakana must make up the whole text or be absent: mixed with kanji or hiragana it
  // is rejected.
  if (katakana != 0 && katakana != length) return false;
  // A text of digits alone is rejected, so 12 fails while 3月 passes.
  return digits != length;
}

double joinFactor(double matchScore, bool matchSingle, JoinCounts counts, double normaliser) {
  // Guards the divisions below. The factor 0 makes the joined path's score 0, and
  // offerJapanesePaths skips such paths.
  if (normaliser <= 0.0) return 0.0;
  // A pair count above a word's own count is clamped to it.
  const uint64_t p = std::min({counts.pairCount, counts.pathCount, counts.matchCount});
  const double seen = counts.pathCount != 0 ? static_cast<double>(p) / counts.pathCount : 0.0;
  const double followers = static_cast<double>(counts.pathFollowers);
  // With a seen pair the own share weighs 0.2. For an unseen pair it shrinks with the number of
  // followers: none gives 0.2 × 1/2 = 0.1, eight give 0.2 × 9/10 = 0.18.
  const double ownWeight =
      (1.0 - kSeenPairWeight) * (p != 0 ? 1.0 : (followers + 1.0) / (followers + 2.0));
  // A zero match count also takes this branch, since the formula below divides by it. For a path
  // count of 100, a match count and score of 50, a pair count of 20 and a normaliser of 1000 the
  // factor is 0.8 × 0.2 + 0.2 × 50 / 1000 = 0.17.
  if (matchSingle || counts.matchCount == 0) {
    return kSeenPairWeight * seen + ownWeight * matchScore / normaliser;
  }
  const double first = static_cast<double>(counts.matchCount);
  // The first word's chance is scaled by the phrase's share of that word's count: with the counts
  // above but a phrase score of 10, 0.17 × 10 / 50 = 0.034.
  return (kSeenPairWeight * seen + ownWeight * first / normaliser) * matchScore / first;
}

// Converts the segments [start, end) on their own and writes the resulting phrases to matches, at
// most kCountedMatches of them and without repeated texts. The segments are copied to a work
// record, the bridge fills candidate lists from it, and the lists are scored and turned into
// matches: phrases of several words first, then a second pass chosen by the window's size.
// kResultNotFound means that no list gave a match; *wholeInput is written just where the window is
// left to others.
EngineResult JapanesePhraseSegmentation::matchJapaneseWindow(SegmentArray* segments, uint64_t start,
                                                             uint64_t end, SegmentWord* matches,
                                                             uint8_t dictionaryId,
                                                             uint8_t* wholeInput,
                                                             uint64_t* matchCount) {
  *matchCount = 0;
  ConversionCandidateState& state = state_.conversion;
  if (!makeWorkRecord(&state.windowRecord)) return kResultOutOfMemory;
  InputRecord& window = *state.windowRecord;
  // The record is shared by successive windows, so the previous window's segments and keys must go
  // before the copies are added.
  window.reset();
  const uint64_t inputCount = std::min<uint64_t>(segments->segmentCount, kJapanesePhraseSlotCount);
  const uint64_t size = end - start;
  CandidateText joined;
  bool open = false;
  for (uint64_t i = start; i < end; ++i) {
    const Segment& segment = segments->segment[i];
    Segment& copy = window.segments.segment[i - start];
    if (!copy.text.assign(segmentTextUnits(segment.text), segment.text.length()))
      return kResultOutOfMemory;
    copy.flag = segment.flag;
    copy.value = segment.value;
    window.segments.index[i - start] = segment.text.length();
    ++window.segments.segmentCount;
    if (!joined.append(segmentTextUnits(segment.text), segment.text.length()))
      return kResultTextTooLong;
    // An unfinished syllable inside a longer window marks it open. The input's last segment is
    // exempt, as it may still be in the middle of being typed.
    if (size > 1 && i + 1 != inputCount && !completeSyllable(segment)) open = true;
  }
  window.segments.secondCount = window.segments.segmentCount;
  std::copy_n(joined.text, joined.length, window.keyBuffer);
  if (!window.keyText.assign(joined.text, joined.length)) return kResultOutOfMemory;
  window.keyCount = window.keyCursor = joined.length;
  // True for a window of two or more segments that reaches the end of the input and ends in a
  // segment of one unit. It admits the partial list where there are no whole matches.
  bool singleEnd = size >= 2 && end == inputCount && segments->segment[end - 1].text.length() == 1;
  // The list index is the id less one, so an id of 0 has no list to clear.
  if (dictionaryId != 0) state_.sources.languageCandidateLists[dictionaryId - 1].clear();

  const bool wideSymbolStart =
      joined.length != 0 && (unicodeCharClass(joined.text[0]) & kCharClassWideSymbol) != 0;
  WordCandidateList whole;
  WordCandidateList partial;
  WordCandidateList third;
  uint8_t phraseFlag = 0;
  EngineResult status = kResultNotFound;
  if (dictionaryId == kJapanese) {
    if (services_.bridge == nullptr) return kResultMissingObject;
    EngineResult converted;
    if (!wideSymbolStart) {
      uint8_t longMatch = 0;
      converted = services_.bridge->buildJapaneseCandidates(&window, &partial, &whole, &third,
                                                            &phraseFlag, 1, 0, dictionaryId, 0,
                                                            &longMatch, 1, 0, 1, 1, 1, 250);
    } else {
      // This call fills none of the three lists, so a window starting with a wide symbol ends in
      // the branch below, where the text stands for itself.
      converted = services_.bridge->buildKanaReading(&window, 0, true);
    }
    // Finding nothing is no failure here: the lists stay empty and the branches below deal with
    // that.
    if (converted != kResultSuccess && converted != kResultNotFound) return converted;
  }

  // Without whole matches, a text of one or two units not starting in hiragana, or one starting
  // with a wide symbol, becomes its own match with a score of 1.
  if (whole.empty() &&
      ((joined.length != 0 && (unicodeCharClass(joined.text[0]) & kCharClassHiragana) == 0 &&
        joined.length < kShortWindowText) ||
       (wideSymbolStart && dictionaryId == kJapanese))) {
    SegmentWord& match = matches[0];
    match.clear();
    // A text of ten units or more is not copied, and the match keeps its empty text.
    if (joined.length < kMatchedKeyUnits) std::copy_n(joined.text, joined.length, match.text);
    match.score = 1.0;
    WordId word = 0;
    uint8_t preferred = kJapanese;
    // A text the dictionaries do not know is still a match; its word id is then 0.
    if (services_.words.lookupWordIdInDictionary(joined.text, &word, &preferred) != kResultSuccess)
      word = 0;
    match.firstWordId = match.lastWordId = word;
    if (dictionaryId == kJapanese) *matchCount = 1;
    return kResultSuccess;
  }
  if (dictionaryId != kJapanese) {
    // For other dictionaries a window over the entire input is reported through *wholeInput and
    // gives no matches here.
    if (start == 0 && end == inputCount) {
      *wholeInput = 1;
      return kResultSuccess;
    }
    if (open) singleEnd = true;
  }

  // Whether the match at *matchCount repeats the text of an earlier one: the converter may give
  // one text by several components or tables, and a copy would take the place of another phrase.
  const auto repeated = [&]() {
    // Compares the entire text array, zeros included, so a match has to be cleared before its text
    // is written. A repeated match is not counted, and the next candidate overwrites it.
    const SegmentWord& match = matches[*matchCount];
    return std::any_of(matches, matches + *matchCount, [&](const SegmentWord& earlier) {
      return std::char_traits<char16_t>::compare(earlier.text, match.text, std::size(match.text)) ==
             0;
    });
  };
  // A match of the candidate's components joined; false when its text is refused.
  const auto joinComponents = [&](const WordCandidate& c, uint64_t limit, bool partialTable,
                                  SegmentWord* match, EngineResult* failure) -> bool {
    match->clear();
    CandidateText text;
    for (uint8_t m = 0; m < c.unitCount; ++m) {
      char16_t part[kWordTextUnits] = {};
      uint8_t attribute = 0;
      // The component's index is combined with this window's dictionary id, so the text comes from
      // that dictionary whatever id the component carried.
      services_.words.getWordText(makeWordId(wordIdIndex(c.unitIds[m]), dictionaryId), part,
                                  &attribute);
      const uint64_t units = textLength(part, kWordTextUnits);
      // More than 30 units sets *failure, which ends the whole window with an error; a text above
      // limit merely drops the one candidate.
      if (text.length + units > kPhraseTextLimit) {
        *failure = kResultBadFileHeader;
        return false;
      }
      // Leaves out a component that would bring the text to ten units, yet goes on with those
      // after it: lengths 6, 5 and 2 give 6 + 2 = 8 units.
      if (partialTable && text.length + units >= kPartialTextLimit) continue;
      text.append(part, units);
    }
    if (text.length > limit || !isConvertiblePhraseText(text.text)) return false;
    std::copy_n(text.text, text.length, match->text);
    match->score = c.score;
    // The outer word ids are what a join needs: the first is paired with the path before, the last
    // with the phrase after.
    match->firstWordId = makeWordId(wordIdIndex(c.unitIds[0]), dictionaryId);
    match->lastWordId = makeWordId(wordIdIndex(c.unitIds[c.unitCount - 1]), dictionaryId);
    return true;
  };
  // Matches of single-character components: component m's first unit at unit m. A Japanese word
  // is read by its kana, not a character per segment: cut to its first character it would claim
  // the whole window and convert only the start of it, so such a candidate gives no match.
  const auto characterMatches = [&](WordCandidateList* table) -> EngineResult {
    for (const WordCandidate& c : *table) {
      if (*matchCount == kCountedMatches) break;
      // Component m is written to unit m of the text, so the count has to be bounded before the
      // loop.
      if (c.unitCount > kMaxWindow) return kResultBadFileHeader;
      SegmentWord& match = matches[*matchCount];
      match.clear();
      bool cut = false;
      for (uint8_t m = 0; m < c.unitCount && !cut; ++m) {
        char16_t part[kWordTextUnits] = {};
        uint8_t attribute = 0;
        services_.words.getWordText(makeWordId(wordIdIndex(c.unitIds[m]), dictionaryId), part,
                                    &attribute);
        match.text[m] = part[0];
        cut = dictionaryId == kJapanese && textLength(part, kWordTextUnits) > 1;
      }
      if (cut || !isConvertiblePhraseText(match.text) || repeated()) continue;
      match.score = c.score;
      match.firstWordId = makeWordId(wordIdIndex(c.unitIds[0]), dictionaryId);
      match.lastWordId =
          makeWordId(wordIdIndex(c.unitIds[std::max<uint8_t>(c.unitCount, 1) - 1]), dictionaryId);
      ++*matchCount;
      status = kResultSuccess;
    }
    return kResultSuccess;
  };
  const auto phraseMatches = [&](WordCandidateList* table, uint64_t limit, bool partialTable,
                                 bool severalOnly) -> EngineResult {
    for (const WordCandidate& c : *table) {
      if (*matchCount == kCountedMatches) break;
      // A phrase cannot have more words than the window has segments. With severalOnly, single
      // words are left for the second pass.
      if (c.unitCount == 0 || c.unitCount > size || (severalOnly && c.unitCount < 2)) continue;
      EngineResult failure = kResultSuccess;
      if (joinComponents(c, limit, partialTable, &matches[*matchCount], &failure)) {
        if (repeated()) continue;
        ++*matchCount;
        status = kResultSuccess;
      } else if (failure != kResultSuccess) {
        return failure;
      } else {
        matches[*matchCount].clear();
      }
    }
    return kResultSuccess;
  };

  // The converter's flag announces phrases of several words. They go first and may be up to 30
  // units long; the second pass allows Japanese phrases 9 units, and repeated() drops those
  // already taken here.
  if (dictionaryId == kJapanese && phraseFlag != 0) {
    // The partial list stands in where nothing matched whole and the last segment is a single
    // unit.
    const bool usePartial = whole.empty() && singleEnd;
    WordCandidateList* table = usePartial ? &partial : &whole;
    const EngineResult scored = conversionScoring().scoreCandidates(table, kJapanese);
    if (scored != kResultSuccess) return scored;
    const EngineResult made = phraseMatches(table, kPhraseTextLimit, usePartial, true);
    if (made != kResultSuccess) return made;
  }
  // The second pass fills the places left over, and how it does so depends on the window: ranked
  // single words for one segment, scored phrases or characters for longer ones.
  if (*matchCount < kCountedMatches) {
    if (size == 1) {
      WordCandidateList lists[2];
      // Ranking takes two lists; the whole matches move into the first and the second stays empty.
      // whole is not read again on this path.
      lists[0] = std::move(whole);
      EngineResult result =
          conversionScoring().scoreCandidatesWithContext(0, nullptr, &lists[0], dictionaryId);
      if (result != kResultSuccess) return result;
      uint16_t ranked = 0;
      result = collectWindowCandidates(state_, steps_, lists, dictionaryId,
                                       static_cast<uint16_t>(kCountedMatches), false, &ranked);
      // An empty list may make the ranking report kResultNotInitialised. That counts as no ranked
      // words, while the same result for a filled list is an error.
      if (result != kResultSuccess && !(lists[0].empty() && result == kResultNotInitialised)) {
        return result;
      }
      for (uint16_t i = 0; i < ranked && *matchCount < kCountedMatches; ++i) {
        const RankedSuggestion* r = state_.conversionCandidates[i];
        char16_t text[kWordTextUnits] = {};
        uint8_t attribute = 0;
        if (services_.words.getWordText(r->word.wordId, text, &attribute) != kResultSuccess)
          continue;
        if (!isConvertiblePhraseText(text)) continue;
        // Cut to ten units so that the text and its zero fit the capacity passed to
        // applyCandidateCase.
        uint64_t length = std::min<uint64_t>(textLength(text, kWordTextUnits), 10);
        text[length] = 0;
        if (steps_.applyCandidateCase(text, &length, kCasedTextCapacity, attribute, 0) !=
            kResultSuccess) {
          continue;
        }
        SegmentWord& match = matches[*matchCount];
        match.clear();
        // applyCandidateCase may have changed the length, so it is bounded again before the copy.
        std::copy_n(text, std::min<uint64_t>(length, kCasedTextCapacity - 1), match.text);
        if (repeated()) continue;
        ++*matchCount;
        match.score = r->word.score;
        // Equal first and last ids make joinFactor treat the match as a single word.
        match.firstWordId = match.lastWordId = r->word.wordId;
        status = kResultSuccess;
      }
    } else if (!whole.empty()) {
      const EngineResult scored = conversionScoring().scoreCandidates(&whole, dictionaryId);
      if (scored != kResultSuccess) return scored;
      // Japanese words are joined in full, since a word may be longer than one character; for
      // other dictionaries each component supplies one character.
      const EngineResult made = dictionaryId == kJapanese
                                    ? phraseMatches(&whole, kLongerWindowTextUnits, false, false)
                                    : characterMatches(&whole);
      if (made != kResultSuccess) return made;
    } else {
      // The third list is preferred for dictionaries other than Japanese, then the partial list if
      // the window's end allows it; otherwise the window gives nothing more.
      WordCandidateList* table = dictionaryId != kJapanese && !third.empty() ? &third
                                 : singleEnd                                 ? &partial
                                                                             : nullptr;
      if (table != nullptr && !table->empty()) {
        const EngineResult scored = conversionScoring().scoreCandidates(table, dictionaryId);
        if (scored != kResultSuccess) return scored;
        const EngineResult made = characterMatches(table);
        if (made != kResultSuccess) return made;
      }
    }
  }
  return status;
}

// Joins each match to each path of the slot before, into the slot: the path's score times the
// match's chance after it.
static void joinJapanesePaths(DictionaryManager* manager, uint32_t context, PhraseSlot* slot,
                              const PhraseSlot& before, const SegmentWord* matches, uint64_t count,
                              uint64_t textUnits, double normaliser) {
  const uint64_t paths = std::min(before.entryCount, kJapaneseSlotEntriesAllocated);
  for (uint64_t e = 0; e < paths; ++e) {
    JapaneseSlotEntry* path = &before.entries.japanese[e];
    // The path word's counts do not depend on the match, so they are looked up once for each path,
    // outside the inner loop.
    const uint64_t pathCount = cachedWordCount(manager, path->lastWordId);
    const uint64_t pathFollowers = cachedFollowerCount(manager, path->lastWordId, context);
    for (uint64_t m = 0; m < count; ++m) {
      const SegmentWord& match = matches[m];
      JoinCounts counts;
      counts.pathCount = pathCount;
      counts.pathFollowers = pathFollowers;
      counts.matchCount = cachedWordCount(manager, match.firstWordId);
      // The pair is the path's last word followed by the match's first word, in that order and for
      // this context.
      counts.pairCount = cachedPairCount(manager, path->lastWordId, match.firstWordId, context);
      const double factor =
          joinFactor(match.score, match.firstWordId == match.lastWordId, counts, normaliser);
      // The new entry keeps a pointer to path, which is how offerJapanesePaths later finds the
      // phrases before it.
      insertJapanesePath(slot, path->score * factor, match, path, textUnits);
    }
  }
}

// Segments the whole reading and adds the best paths to output. It picks the segments, prepares
// the slots, lets searchPhraseSlots run the windows through matchJapaneseWindow and the joins, and
// reads the finished paths from the last slot.
EngineResult JapanesePhraseSegmentation::addJapaneseSegmentationCandidates(
    InputRecord* input, uint8_t dictionaryId, SuggestionEntryList* output, uint16_t room) {
  if (input == nullptr || output == nullptr) return kResultNullText;
  std::unique_ptr<SegmentArray> split(new (std::nothrow) SegmentArray());
  if (!split) return kResultOutOfMemory;
  SegmentArray* segments = &input->segments;
  // For romaji input the kana reading is split afresh, because the record's own segments come from
  // the typed keys. split owns the result and has to outlive the search, whose callbacks read it.
  if (isRomajiInputType(services_.inputType) && services_.bridge != nullptr) {
    const EngineResult splitResult = services_.bridge->splitSyllables(
        input->kanaReading, textLength(input->kanaReading, kInputBufferUnits), split.get());
    if (splitResult != kResultSuccess && splitResult != kResultNotFound) return splitResult;
    segments = split.get();
  }
  const uint64_t n = segments->segmentCount;
  if (n > kJapanesePhraseSlotCount) return kResultNotFound;

  double normaliser = 0.0;
  uint64_t reusable = 0;
  // Must run before the search: it delivers the normaliser for the joins and the reusable value
  // that the search is given.
  const EngineResult prepared = steps_.preparePhraseSearch(PhraseSlotSet::kJapanese, *segments, n,
                                                           dictionaryId, &normaliser, &reusable);
  if (prepared != kResultSuccess) return prepared;

  const auto context = static_cast<uint32_t>(services_.scoring.appCategory);
  uint64_t last = 0;
  const EngineResult searched = searchPhraseSlots<SegmentWord, kCountedMatches>(
      state_.japanesePhraseSlots, kJapanesePhraseSlotCount, n, kMaxWindow, reusable,
      [&](uint64_t i, uint64_t end, SegmentWord* matches, uint8_t* whole, uint64_t* count) {
        return matchJapaneseWindow(segments, i, end, matches, dictionaryId, whole, count);
      },
      [&](uint64_t i, uint64_t end, const SegmentWord* matches, uint64_t count) {
        // The slots before the last keep only the start of a phrase's text.
        const uint64_t textUnits = end == n ? kSlotEntryTextUnits : kFillerTextUnits;
        PhraseSlot* joined = nullptr;
        const EngineResult started = startJoin(state_.japanesePhraseSlots, *segments, i, end,
                                               matches, count, textUnits, &joined);
        // A null slot has two causes: the window starts at 0 and its paths are already in place,
        // or the slot before it has no paths. Neither needs a join.
        if (started != kResultSuccess || joined == nullptr) return started;
        joinJapanesePaths(services_.scoring.dictionaries, context,
                          &state_.japanesePhraseSlots[end - 1], *joined, matches, count, textUnits,
                          normaliser);
        return kResultSuccess;
      },
      &last);
  if (searched != kResultSuccess) return searched;
  // When last is 0, zero positions are passed on, which offerJapanesePaths answers with
  // kResultNotFound.
  return offerJapanesePaths(input, last == 0 ? 0 : n, output, room);
}

// Reads the paths that end at the last position and adds their texts as candidates, at most three.
// It depends on the slots a search has filled, and reports success even when no path could be
// added.
EngineResult JapanesePhraseSegmentation::offerJapanesePaths(InputRecord* input, uint64_t positions,
                                                            SuggestionEntryList* output,
                                                            uint16_t room) {
  if (output == nullptr) return kResultNullText;
  // One position holds a single phrase at most, so there is no segmentation to offer.
  if (positions < 2 || positions > kJapanesePhraseSlotCount ||
      state_.japanesePhraseSlots == nullptr) {
    return kResultNotFound;
  }
  const uint64_t n = positions;
  const PhraseSlot& end = state_.japanesePhraseSlots[n - 1];
  uint64_t added = 0;
  // room limits the entries looked at, not the candidates added: skipped paths use it up as well.
  for (uint64_t e = 0; e < end.entryCount && e < room && e < kJapaneseSlotEntriesAllocated &&
                       added < kMaxAdded && end.entries.japanese != nullptr;
       ++e) {
    const JapaneseSlotEntry& entry = end.entries.japanese[e];
    if (entry.score == 0.0) continue;
    state_.phraseSlotCount = n;
    std::u16string text;
    // Follows the path from its last phrase back to its first, putting each text in front, so the
    // result is in reading order.
    for (const JapaneseSlotEntry* p = &entry; p != nullptr; p = p->previous) {
      text.insert(0, p->text, textLength(p->text, kSlotEntryTextUnits));
    }
    // The phrases passed this test one by one, but the joined text can still be too long, so it is
    // checked as a whole. A refused path gives way to the next entry.
    if (text.empty() || text.size() > kLookupMaxUnits || !isConvertiblePhraseText(text.c_str())) {
      continue;
    }
    const size_t before = output->size();
    const uint8_t samePage = !output->empty() && state_.sources.candidatePageCount != 0 ? 1 : 0;
    const EngineResult result =
        steps_.addCandidate(text.c_str(), output, input, kKindSegmentation, samePage, 0, -1);
    // Candidates added before the failure stay in output.
    if (result != kResultSuccess) return result;
    // Success does not prove that the list grew, so the size is compared; a candidate that was not
    // added leaves its place among the three to a later path.
    if (output->size() == before + 1) ++added;
  }
  return kResultSuccess;
}
