// Applying a prepared commit: the keys and the composition, the typed text with its marks, the
// learning of the committed word and, in the phonetic modes, of its reading.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "CharClass.h"
#include "UnicodeText.h"
#include "engine/cjk/CjkBridge.h"
#include "engine/core/CoreResults.h"
#include "input/EngineFlags.h"
#include "input/TextContext.h"
#include "input/session/EngineSession.h"
#include "input/session/ReadingText.h"

namespace {

// These two kinds steer learnCommittedReadings: a commit of kind 12 sets converterFlag, and one of
// kind 29 may be added as a user word even when its text differs from the keys.
constexpr int32_t kKindConversionPending = 12;
constexpr int32_t kKindLatinWord = 29;
// Compared with the top byte of a word id (wordId >> 24), so an id such as 0xFF000001 falls in
// this slot.
constexpr uint8_t kUserSlot = 255;
// Classes of a closing unit that is cut from the word before its reading is learned. The cut is
// made outside the Japanese modes only, and takes one unit at most.
constexpr CharClassMask kDroppedEndClasses = 0x3600;
// Units of reading accepted for one selection of the history. The buffer that receives them has
// one more, which stays zero as the terminator.
constexpr uint32_t kReadingUnits = 61;
constexpr uint32_t kReadingFlags = 256;

// Full-width letters do not count here. Together with equalIgnoringAsciiCase this tells a text
// that is only its own keys in Latin letters from a converted one.
bool hasAsciiLetter(const WideString& text) {
  for (size_t i = 0; i < text.length(); ++i) {
    const char16_t c = text.data()[i];
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) return true;
  }
  return false;
}

char16_t asciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? c + 32 : c; }

bool equalIgnoringAsciiCase(const WideString& a, const WideString& b) {
  if (a.length() != b.length()) return false;
  for (size_t i = 0; i < a.length(); ++i) {
    if (asciiLower(a.data()[i]) != asciiLower(b.data()[i])) return false;
  }
  return true;
}

// Kana keys are not counted into pieces. A candidate that converts the whole reading carries the
// key count of each of its kana: they pair the reading with the text as the pieces do, whichever
// search built the candidate. A spelling the entry does not read as a whole (a composition
// committed piece by piece) keeps no key lengths.
void readingKeyLengths(const SuggestionEntry& entry, const WideString& spelling,
                       uint8_t (&lengths)[kPieceCapacity + 1]) {
  // On a mismatch nothing is written, so the caller's zeroed array stays zeroed, and a first
  // length of 0 reads as "no key lengths" in the learning code.
  const size_t units = unicodeStringLengthWithin(entry.reading, kSuggestionReadingUnits);
  if (units == 0 || units != spelling.length() ||
      !std::equal(entry.reading, entry.reading + units, spelling.data())) {
    return;
  }
  // The copy stops at the first zero count or after kPieceCapacity entries. The array has one
  // entry more, so the caller's final zero survives and later loops find their end.
  for (size_t i = 0; i < kPieceCapacity && entry.readingKeyCounts[i] != 0; ++i) {
    lengths[i] = entry.readingKeyCounts[i];
  }
}

// A text to keep as a user word: no space and no mark in it, and Latin letters not run into
// kana or Han (Paris, TOKYO, 東京タワー). Anything else is a sentence typed or picked as typed,
// and a user word of it would lead every reading it begins with.
bool isOneWord(const WideString& text) {
  bool latin = false;
  bool other = false;
  for (size_t i = 0; i < text.length(); ++i) {
    const char16_t c = text.data()[i];
    const CharClassMask marks =
        kCharClassPunctuation | kCharClassSymbol | kCharClassWideSymbol | kCharClassOther;
    // The katakana middle dot is named apart from the class test, so a text joined by it is
    // refused whatever class the dot has.
    if (unicodeIsSpace(c) || (unicodeCharClass(c) & marks) != 0 || c == u'\u30FB') return false;
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
        (c >= u'\uFF21' && c <= u'\uFF3A') || (c >= u'\uFF41' && c <= u'\uFF5A')) {
      // Digits set neither flag: they may stand beside Latin letters or beside kana and Han, and a
      // text of digits alone still counts as one word.
      latin = true;
    } else if (!unicodeIsDigit(c)) {
      other = true;
    }
  }
  return text.length() != 0 && !(latin && other);
}

// A unit of a converted text that stands for itself in its reading: anything but kana, a digit
// or a Han character.
bool isTextMark(char16_t c) {
  // The iteration mark 々 is named explicitly so that a word such as 人々 is not cut at it. Latin
  // letters do count as marks here, which keeps them apart from the Japanese text around them.
  return !isPlainKanaReading(&c, 1) && !unicodeIsHan(c) && c != u'\u3005';
}

// A stretch of units of one sort, given as an offset and a length into the text it was cut from.
// The runs of a text cover it without gaps, and neighbours differ in mark.
struct Run {
  size_t start;
  size_t length;
  bool mark;
};

// The runs of text: words and marks, in turn.
template <typename IsMark>
std::vector<Run> runsOf(const WideString& text, IsMark isMark) {
  // With a predicate that is true only for "!", the text 東京!へ gives {0, 2, false}, {2, 1, true}
  // and {3, 1, false}. An empty text gives no runs.
  std::vector<Run> runs;
  for (size_t i = 0; i < text.length(); ++i) {
    const bool mark = isMark(text.data()[i]);
    if (runs.empty() || runs.back().mark != mark) {
      runs.push_back({i, 1, mark});
    } else {
      ++runs.back().length;
    }
  }
  return runs;
}

}  // namespace

// The steps depend on their order: the spelling is saved before the keys go, the mark text is read
// before the typing changes the text, and readings are learned once the text stands at the cursor.
// An early return undoes nothing, so the steps already taken remain.
EngineResult EngineSession::commitCandidate(KeyInputResult* result) {
  if (result == nullptr || result->entry == nullptr) return kResultBadArgument;
  const SuggestionEntry& entry = *result->entry;
  InputRecord& in = input_;
  const uint32_t flags = result->commitFlags;
  const bool japanese = isJapaneseMode(compositionMode_);

  if ((entry.kind == kSuggestionAutoText || entry.kind == kSuggestionAutoTextAlt) &&
      entry.sourceDetail != 0) {
    learnAutoTextContext(static_cast<WordId>(entry.sourceDetail));
  }
  // Read before this selection is noted, because afterwards the history would no longer be empty.
  // typeCommittedText needs the earlier state to decide whether the text may be cut into several
  // words.
  const bool historyWasEmpty = japaneseHistory_.empty();
  // Only a selection of the reading range kind opens a history. Once one is open, selections of
  // other kinds are added too, since the reading of the whole text needs each part in order.
  if (japanese && (entry.kind == kSuggestionReadingRange || !historyWasEmpty)) {
    noteJapaneseSelection(entry);
  }
  if (compositionMode_ == kModeZhuyin && in.toneState == 5) in.toneState = 0;
  // This reset has to come before applyCommitToComposition, which may fill commitBuffer again for
  // a commit up to the key cursor.
  if (in.compositionType == 2 || in.compositionType == 6) {
    in.compositionType = 1;
    std::memset(in.commitBuffer, 0, sizeof in.commitBuffer);
  }
  // The spelling is taken from the key buffer, and the next call deletes those keys or clears the
  // buffer, so the two cannot change places.
  appendSpelling(*result, entry);
  EngineResult status = applyCommitToComposition(result, entry);
  if (status != kResultSuccess) return status;

  if ((flags & (kCommitCorrection | kCommitAppendSpace | kCommitNoLearning)) == 0 &&
      (flags & kCommitCompletesWord) != 0 && engineCore_ != nullptr) {
    // Closing punctuation is no part of the learned word: "word." is cut to four units. A unit is
    // dropped when either its character class or the tokenizer calls it punctuation, and the loop
    // stops at the first unit from the end that neither does.
    size_t length = entry.text.length();
    while (length != 0) {
      const char16_t c = entry.text.data()[length - 1];
      if ((unicodeCharClass(c) & kCharClassPunctuation) == 0 &&
          Tokenizer::classifyCharacter(c, 0) != kTokenPunctuation) {
        break;
      }
      --length;
    }
    Token* token = commitTokenNode_ != nullptr ? commitTokenNode_->token() : nullptr;
    if (token == nullptr || !token->assign(kTokenWord, entry.text.data(), length)) {
      return kResultOutOfMemory;
    }
    status = engineCore_->learnCommittedWord(commitTokenNode_);
  }

  WideString* mark = nullptr;
  if ((flags & kCommitCorrection) != 0) {
    mark = new (std::nothrow) WideString();
    if (mark == nullptr) return kResultOutOfMemory;
    const EngineResult marked = commitMarkText(entry, mark);
    if (marked != kResultSuccess) {
      delete mark;
      return marked;
    }
  }
  // From this call on the mark text belongs to typeCommittedText, which frees it on the paths
  // where no node took it over. It must not be deleted here, whatever the call returns.
  const EngineResult typed = typeCommittedText(result, entry, historyWasEmpty, mark);
  if (typed != kResultSuccess) return typed;
  if (result->entry == nullptr) return kResultMissingObject;

  // The text is committed: a reading that cannot be learned (a text of more words than the
  // reading has key lengths, as 教派 and then 寒いねくゅ日本語 for the rest) leaves the commit
  // standing, and the composition is closed all the same. Only running out of memory is told.
  const EngineResult learned =
      compositionMode_ != kModeAlphabetic ? learnCommittedReadings(result, entry) : kResultSuccess;
  // The spelling and the piece lengths are cleared only now because learnCommittedReadings reads
  // both. A partial commit keeps them, so the next pick adds its spelling to the same
  // committedText.
  if (result->compositionState == kCompositionFinished ||
      result->compositionState == kCompositionFinishedAtEnd) {
    in.committedText.clear();
    in.converterFlag = 0;
    in.pieceLengths = {};
    std::memset(in.commitHistory, 0, sizeof in.commitHistory);
    in.commitCount = 0;
  }
  // A candidate without a word id leaves the previous current word in place.
  if (entry.wordId != 0) currentWordId_ = static_cast<uint32_t>(entry.wordId);
  return learned == kResultOutOfMemory ? learned : kResultSuccess;
}

// Appends one selection to three parallel records: its value, its number of key counts, and the
// counts themselves in one flat array. Selections with counts {2, 1} and then {3} leave
// readingCounts 2, 1 and keyCounts 2, 1, 3.
void EngineSession::noteJapaneseSelection(const SuggestionEntry& entry) {
  JapaneseCommitHistory& history = japaneseHistory_;
  size_t counts = 0;
  while (counts < kSuggestionReadingUnits && entry.readingKeyCounts[counts] != 0) ++counts;
  // Overflow is sticky. A history that lacks a selection would give a reading shorter than its
  // text, so from here on nothing is added and learnJapaneseHistory learns nothing until the
  // history is cleared.
  if (history.overflowed || history.count >= JapaneseCommitHistory::kEntries ||
      history.keyCountCount + counts > JapaneseCommitHistory::kEntries) {
    history.overflowed = true;
    return;
  }
  history.values[history.count] = entry.selectionValue;
  history.readingCounts[history.count] = counts;
  ++history.count;
  std::memcpy(history.keyCounts + history.keyCountCount, entry.readingKeyCounts, counts);
  history.keyCountCount += static_cast<uint32_t>(counts);
}

// Adds the keys this commit used to committedText, which grows over partial commits until it
// spells the whole text. It is later the reading under which the text is learned.
void EngineSession::appendSpelling(const KeyInputResult& result, const SuggestionEntry& entry) {
  InputRecord& in = input_;
  if (isSentenceMode(compositionMode_) && in.keyCursor > 1) {
    const size_t units = std::min<size_t>(entry.readingLength, kSuggestionReadingUnits - 1);
    in.committedText.append(entry.reading, units);
    // An apostrophe typed right after the reading goes with it, so the spelling keeps the syllable
    // break. The test against keyCount comes first and keeps the index within the typed keys.
    if (entry.readingLength < in.keyCount && in.keyBuffer[entry.readingLength] == u'\'') {
      in.committedText.append(u'\'');
    }
    return;
  }
  // Text from earlier picks stands ahead of the keys in the composition but not in keyBuffer. With
  // a composition of 7 units and 5 keys, 2 units are converted text, so a compositionEnd of 6
  // means 4 keys. In the Japanese modes compositionEnd is used as a key count directly.
  const uint64_t converted =
      in.compositionLength > in.keyCount ? in.compositionLength - in.keyCount : 0;
  uint64_t keys = isJapaneseMode(compositionMode_)
                      ? result.compositionEnd
                      : (result.compositionEnd > converted ? result.compositionEnd - converted : 0);
  // An end beyond the typed keys is cut back, so the append below never reads stale units of the
  // buffer.
  keys = std::min<uint64_t>(keys, in.keyCount);
  if (keys != 0) in.committedText.append(in.keyBuffer, keys);
}

// Takes the used keys out of the composition and leaves the committed text where the later steps
// look for it: in compositionText while keys remain to be converted, in spareText once the commit
// is finished or whole. The branches are tested in order, so a partial state wins over the whole
// flag.
EngineResult EngineSession::applyCommitToComposition(KeyInputResult* result,
                                                     const SuggestionEntry& entry) {
  InputRecord& in = input_;
  const bool japanese = isJapaneseMode(compositionMode_);
  const bool whole = japanese && (result->commitFlags & kCommitJapaneseWhole) != 0;
  const int32_t state = result->compositionState;
  // Both values are kept aside and put back after the branches, so that whatever moving the cursor
  // and deleting keys does to them has no effect on the segment the commit belongs to.
  const int32_t segment = in.selectedSegment;
  const uint64_t segmentLength = in.contextWordCount;
  auto consume = [&]() {
    setCompositionCursor(result->compositionEnd);
    return deleteKeys(result->consumed, 1);
  };
  EngineResult status = kResultSuccess;
  if (state == kCompositionFinished && (result->commitFlags & kCommitUpToKeyCursor) != 0) {
    // The composition is saved before its keys are consumed. At most kInputBufferUnits - 1 units
    // are copied into the zeroed buffer, so a zero follows them; the byte count is doubled because
    // a unit takes two bytes.
    std::memset(in.commitBuffer, 0, sizeof in.commitBuffer);
    const size_t kept = std::min<size_t>(in.compositionText.length(), kInputBufferUnits - 1);
    if (kept != 0) std::memcpy(in.commitBuffer, in.compositionText.data(), kept * 2);
    status = consume();
    in.spareText.assign(result->text);
  } else if (state == kCompositionPartial) {
    status = consume();
    if (whole) in.spareText.assign(result->text);
    if (status == kResultSuccess) {
      // The picked text goes in where the used keys stood. If a one-unit pick uses two of five
      // keys, the composition becomes that unit and three keys: length 4, keyCount 3, and the next
      // appendSpelling finds one converted unit. The cursor is capped in case it lies beyond the
      // shortened text.
      const uint64_t at = std::min<uint64_t>(in.compositionCursor, in.compositionText.length());
      if (!in.compositionText.insert(at, entry.text, 0)) return kResultOutOfMemory;
      in.compositionLength = in.compositionText.length();
      // The key cursor follows the composition cursor to the end of the keys: the keys the
      // selection left are the reading the next build converts.
      setCompositionCursor(japanese ? in.keyCount : in.compositionLength);
      if (in.keyCount < 21) in.keepSegmentation = 0;
    }
  } else if (state == kCompositionFinished || whole) {
    // What earlier picks converted stands ahead of the keys. A whole commit may consume it with
    // the keys: the text it leaves is then those picks and this one, in that order.
    WideString converted;
    if (whole && in.compositionText.length() > in.keyCount) {
      converted.assign(in.compositionText.data(), in.compositionText.length() - in.keyCount);
    }
    status = consume();
    if (status == kResultSuccess) {
      // The earlier picks are put back only if consuming emptied the composition. If it left text,
      // they are still in it, and adding them again would double them.
      if (in.compositionText.isEmpty()) in.compositionText.assign(converted);
      in.compositionText.append(entry.text);
      in.compositionLength = in.compositionText.length();
      in.compositionCursor = in.compositionLength;
      // spareText must take the finished text before the composition is cleared. It is what
      // typeCommittedText measures the typing by and what learnCommittedReadings learns as the
      // word.
      in.spareText.assign(in.compositionText);
      in.compositionText.clear();
      in.compositionLength = in.compositionCursor = 0;
      in.keyCount = in.keyCursor = 0;
      std::memset(in.keyBuffer, 0, sizeof in.keyBuffer);
      in.keepSegmentation = 0;
    }
  } else if (state == kCompositionFinishedAtEnd) {
    status = consume();
    in.compositionCursor = std::min(in.keyCount, in.compositionLength);
    in.keepSegmentation = 0;
  }
  if (status != kResultSuccess) return status;
  in.selectedSegment = segment;
  in.contextWordCount = segmentLength;
  in.lastCommittedKeyId = segment;
  in.readingText.clear();
  in.displayText.clear();
  in.userWordFlag = entry.sourceFlag;
  // Both finished states are stored as kCompositionEmptied, other states as they are, and
  // kCompositionNothing leaves the stored state alone.
  if (state == kCompositionFinished || state == kCompositionFinishedAtEnd) {
    in.compositionState = kCompositionEmptied;
    if (compositionMode_ == kModeZhuyin) in.toneState = 0;
  } else if (state != kCompositionNothing) {
    in.compositionState = state;
  }
  return kResultSuccess;
}

// Finds the text to keep with the mark: the dictionary's text for the candidate's word id when
// languageOption_ is 1, otherwise the word before the cursor as it stands now. With no such word
// it succeeds and leaves the mark empty.
EngineResult EngineSession::commitMarkText(const SuggestionEntry& entry, WideString* mark) {
  if (languageOption_ == 1 && entry.wordId != 0 && engineCore_ != nullptr) {
    // A word the dictionaries no longer know leaves the mark empty.
    engineCore_->getWordText(mark, static_cast<WordId>(entry.wordId));
    return kResultSuccess;
  }
  const EngineResult refreshed = refreshContext();
  if (refreshed != kResultSuccess) return refreshed;
  const TextPosition& cursor = context_->cursorWord();
  TokenNode* node = TextContext::previousWordLikeNode(cursor.node);
  if (node == nullptr || node->token() == nullptr) return kResultSuccess;
  size_t length = node->length();
  // When the cursor is inside the word only the part before it is taken: offset 3 in "hello" gives
  // "hel". A word that lies wholly before the cursor is taken in full.
  if (node == cursor.node) length = std::min<size_t>(length, cursor.offsetInToken);
  const TokenNode* before = node->previous();
  if (before != nullptr && before->kind() == kTokenLineBreak && before->token() != nullptr &&
      !mark->append(before->token()->text())) {
    return kResultOutOfMemory;
  }
  if (length != 0 && !mark->append(node->token()->textData(), length)) return kResultOutOfMemory;
  // The word in the text already is the candidate's word, so learning is suspended in the core.
  if (engineCore_ != nullptr && node->token()->wordId() == static_cast<uint32_t>(entry.wordId)) {
    engineCore_->setLearningSuspended(1);
  }
  return kResultSuccess;
}

// Replaces the text around the cursor and types the commit unit by unit, keeping the token list,
// composition_ and the unit attributes in step. Word edges are set while typing, because
// learnCurrentWord works on the word that is current at that moment.
EngineResult EngineSession::typeCommittedText(KeyInputResult* result, const SuggestionEntry& entry,
                                              bool historyWasEmpty, const WideString* mark) {
  // The mark text belongs to the first marked node's mark once it is added; until then to us.
  struct MarkOwner {
    const WideString* text;
    ~MarkOwner() { delete text; }
  } owner{mark};
  if (inputList_ == nullptr) return kResultNoManager;
  InputRecord& in = input_;
  const uint32_t flags = result->commitFlags;
  const bool japanese = isJapaneseMode(compositionMode_);
  const bool whole = japanese && (flags & kCommitJapaneseWhole) != 0;

  TokenNode* before = inputList_->current();
  if (before != nullptr &&
      (before->kind() == kTokenSpace ||
       (before->state() != kWordStateProcessed && before->state() != kWordStateClosed))) {
    // The automatic space flag is saved and put back so that the deletion, which belongs to this
    // commit, cannot change it.
    const uint8_t autoSpace = autoSpaceFlag();
    const EngineResult deleted = deleteAround(result->deleteBefore, result->deleteAfter, 0);
    setAutoSpaceFlag(autoSpace);
    if (deleted != kResultSuccess) return deleted;
  }
  // The node is read again because the deletion may have changed it. composition_ is reset when
  // the cursor is now on another node or, for a commit that does not complete a word, when there
  // is no node, the cursor is past a left word, or it is at the very start of the text.
  TokenNode* current = inputList_->current();
  const uint64_t offset = inputList_->offsetInToken();
  if (current != before ||
      ((flags & kCommitCompletesWord) == 0 &&
       (current == nullptr || (current->state() == kWordStateLeft && offset >= current->length()) ||
        (current->previous() == nullptr && offset == 0)))) {
    composition_.reset();
  }
  // A correction with the cursor inside a token cuts the token there. The state set on the current
  // node then makes the first typed unit start a token of its own.
  if ((flags & kCommitCorrection) != 0 && current != nullptr && offset > 0 &&
      offset < current->length() && current->state() != kWordStateNone) {
    inputList_->splitAtCursor();
    if (inputList_->current() != nullptr) inputList_->current()->setState(kWordStateAtCursor);
  }
  // Outside the Japanese modes a partial pick stays in the composition, so there is nothing to
  // type yet.
  if (result->compositionState == kCompositionPartial && !japanese) return kResultSuccess;

  const WideString& text = result->text;
  size_t length = text.length();
  uint64_t prefix = result->commonPrefix;
  bool starts[kInputBufferUnits] = {};
  if (whole) {
    // Typing reads R's text: never more units than it has.
    length = std::min(length, in.spareText.length());
    prefix = 0;
    // Marks word starts by taking the longest known piece each time. For six units where the first
    // two and the last four are words, lengths 6 down to 3 fail, 2 is found and sets starts[0],
    // then 4 is found and sets starts[2]. A unit that begins no known piece is taken alone, so the
    // loop always advances.
    for (size_t from = 0;
         from < length && from < kInputBufferUnits - 1 && engineCore_ != nullptr;) {
      size_t take = std::min<size_t>(length - from, kInputBufferUnits - 1 - from);
      for (; take > 1; --take) {
        WideString part(in.spareText.data() + from, take);
        WordId id = 0;
        if (engineCore_->lookupWordIdFromText(&id, &part, 1) == kResultSuccess) break;
      }
      starts[from] = true;
      from += take;
    }
  } else if (japanese && inputList_->cursor() < inputList_->textLength() &&
             in.committedText.length() != 0 && !isCursorAtTokenEnd() && offset != 0) {
    const EngineResult retyped = retypeTokenTail();
    if (retyped != kResultSuccess) return retyped;
  }

  const bool learn =
      (optionFlags_ & kSessionOptionLearning) != 0 && (flags & kCommitNoLearning) == 0;
  const bool nothingDeleted = result->deleteBefore == 0 && result->deleteAfter == 0;
  const uint8_t language = japanese ? kLanguageJapanese : 0;
  const bool wordLanguage = isWordLanguageAOrI(nullptr);
  auto learnNow = [&]() {
    if (learn && composition_.hasAmbiguousFlag() == 0) learnCurrentWord();
  };
  EngineResult status = kResultSuccess;
  size_t typedCount = 0;
  for (size_t i = 0; i < length && status == kResultSuccess; ++i) {
    const char16_t c = text.data()[i];
    // The mask covers the first 32 units only. The bound is tested first because shifting a 32-bit
    // value by 32 or more is undefined.
    const bool masked = i < 32 && (entry.characterMask & (1u << i)) != 0;
    // A mark, a Latin letter or a space never joins the kana or words around it into one word.
    const bool markEdge = japanese && i != 0 && isTextMark(c) != isTextMark(text.data()[i - 1]);
    // Known word starts cut the text only for a single pick typed with nothing deleted; with an
    // open history the parts stay together, since learnJapaneseHistory reads them as one token. A
    // change between mark and word cuts in any case.
    const bool startsWord = (japanese && nothingDeleted && historyWasEmpty && i != 0 &&
                             ((i < kInputBufferUnits && starts[i]) || masked)) ||
                            markEdge;
    // The finished word has to be learned before the next unit is added, because that unit begins
    // a new token and becomes the current word.
    if (startsWord) learnNow();
    const bool emoji =
        (flags & kCommitEmojiTokens) != 0 && (unicodeCharClass(c) & kCharClassEmoji) != 0;
    TokenNode* node = inputList_->current();
    uint8_t split = startsWord ? 1 : 0;
    if (i == 0 && node != nullptr &&
        (node->state() == kWordStateLeft || node->state() == kWordStateAtCursor)) {
      split = 1;
    }
    uint32_t breaks = 0;
    if (wordLanguage && !japanese && endsWord(c, &breaks) == kResultSuccess && breaks != 0) {
      split = 1;
      if (node != nullptr) node->setState(kWordStateLeft);
    }
    // Taken before the insertion: it is the index of the new unit, needed below for the attribute
    // and the composition.
    const uint64_t position = inputList_->cursor();
    status = inputList_->addCharacter(c, split, nullptr, language, emoji ? kTokenEmoji : -1);
    if (status != kResultSuccess) break;
    ++typedCount;
    node = inputList_->current();
    if (node != nullptr && node->token() != nullptr &&
        (node->kind() == kTokenEmoji || (languageOption_ == 1 && node->kind() == kTokenWord))) {
      node->token()->setWordId(static_cast<uint32_t>(entry.wordId));
    }
    if (wordLanguage && breaks != 0 && node != nullptr) node->setState(kWordStateAtCursor);
    resetContextCursor();
    uint8_t wordFlag = 0;
    uint8_t attribute = characterAttributes(c, &wordFlag);
    const uint64_t at = prefix + i;
    // Attributes are read at commonPrefix + i, so with a prefix of 3 the first typed unit takes
    // attribute 3. Units beyond the stored attributes, and whole Japanese commits, keep the
    // attribute worked out from the character.
    if (!whole && at < entry.attributes.length()) attribute = *entry.attributes.at(at);
    // The uppercase bit is copied from the unit before. If composition_ starts at 10 and the unit
    // goes in at 12, index is 2 and attribute 1 is read. The first unit of a composition has none
    // before it, so its bit stays clear.
    if ((flags & kCommitCaseFromPrevious) != 0) {
      const uint64_t start = composition_.start();
      const uint64_t index = position > start ? position - start : 0;
      attribute &= static_cast<uint8_t>(~kInputAttrUppercase);
      if (index != 0 && index <= composition_.length()) {
        attribute |= composition_.attribute(index - 1) & kInputAttrUppercase;
      }
    }
    status = syncAfterInsert(position, c, attribute, 1, wordFlag, nullptr);
    if (status != kResultSuccess) break;
    if ((attribute & kInputAttrWordChar) == 0) learnNow();
  }
  if (status != kResultSuccess) return status;
  TokenNode* last = inputList_->current();
  // With the word marked as left, the next commit's first unit splits off instead of extending it.
  if (last != nullptr) last->setState(kWordStateLeft);
  if (context_ != nullptr && context_->cursorWord().node != nullptr) {
    context_->cursorWord().node->setState(kWordStateLeft);
  }
  learnNow();

  if (mark != nullptr && last != nullptr && typedCount != 0) {
    uint64_t tokens = 0;
    TokenNode* first = findMarkStart(last, 3, &tokens);
    const bool inside = inputList_->offsetInToken() < last->length();
    for (TokenNode* n = first; n != nullptr; n = n->next()) {
      // With three tokens and the cursor at the end the bits are 0x03, 0x02, 0x02; a single token
      // gets 0x01 alone. The token the cursor is still inside gets 0x04 as well.
      uint32_t bits = n == first ? (0x01u | (tokens > 1 ? 0x02u : 0u)) : 0x02u;
      if (n == last && inside) bits |= 0x04u;
      const EngineResult added = inputList_->addMark(n, const_cast<WideString*>(mark), bits);
      if (added != kResultSuccess) return added;
      // The list holds the text once the first mark is added, so a failure on a later node must
      // not free it here.
      if (n == first) owner.text = nullptr;
      if (n == last) break;
    }
  }
  return kResultSuccess;
}

// Chooses at most one way to learn: the whole spelling with its text, the history of Japanese
// selections, or the plain text as a user word. A text that is just its Latin keys skips the first
// way, since nothing was converted.
EngineResult EngineSession::learnCommittedReadings(KeyInputResult* result,
                                                   const SuggestionEntry& entry) {
  InputRecord& in = input_;
  const uint32_t flags = result->commitFlags;
  const bool japanese = isJapaneseMode(compositionMode_);
  const uint8_t slot = static_cast<uint8_t>(static_cast<uint32_t>(entry.wordId) >> 24);
  if (entry.kind == kKindConversionPending) in.converterFlag = 1;
  const bool latin = (flags & kCommitJapaneseWhole) != 0 && hasAsciiLetter(in.spareText) &&
                     equalIgnoringAsciiCase(in.spareText, in.committedText);
  const int32_t state = result->compositionState;
  const bool upToCursor = (flags & kCommitUpToKeyCursor) != 0;
  // Ends the reading on both converting paths, whether or not the learning succeeded, so that the
  // next commit does not add its spelling or its selections to this one.
  auto endReading = [&]() {
    japaneseHistory_.clear();
    in.committedText.clear();
    if (entry.kind == kSuggestionKeySequence || slot == kUserSlot) {
      in.selectedSegment = -1;
    } else {
      in.converterFlag = 0;
    }
  };
  if (!latin && ((state == kCompositionFinished && in.pieceLengths.lastPiece >= 2 && !upToCursor) ||
                 (state != kCompositionPartial && (flags & kCommitJapaneseWhole) != 0))) {
    WideString word(in.spareText);
    if (!japanese && word.length() != 0 &&
        (unicodeCharClass(word.data()[word.length() - 1]) & kDroppedEndClasses) != 0) {
      word.truncate(word.length() - 1);
    }
    if (in.committedText.data() == nullptr) return kResultBadBuffer;
    WideString spelling(in.committedText);
    // The letters are lowered so that one reading typed in different case is learned under a
    // single spelling.
    if (compositionMode_ == kModePinyinSentence && !spelling.toLower()) return kResultFalse;
    uint8_t keyLengths[kPieceCapacity + 1] = {};
    std::memcpy(keyLengths, in.pieceLengths.length, kMaxKeyLengths);
    // The lengths are looked up before a final n is rewritten, because readingKeyLengths compares
    // the spelling unit by unit with the entry's reading. Lengths recorded with the pieces take
    // precedence.
    if (japanese && keyLengths[0] == 0) readingKeyLengths(entry, spelling, keyLengths);
    // Typed in romaji, a reading that ends in a waiting n was converted as one ending in ん.
    if (japanese && compositionMode_ != kModeJapaneseKana) {
      convertFinalRomajiN(spelling.text(), spelling.length());
    }
    if (japanese && !isPlainKanaReading(spelling.data(), spelling.length())) {
      const EngineResult learned = learnReadingRuns(spelling, word, keyLengths, flags);
      // A text with marks breaks the chain: the last conversion is forgotten so that the next
      // commit is not paired across it.
      lastKanaConversion_ = LearnedKanaConversion();
      endReading();
      return learned;
    }
    const EngineResult learned =
        learnCjkReading(spelling.data(), spelling.length(), keyLengths,
                        word.data() != nullptr ? word.data() : u"", flags, japanese);
    // The pair only adds to what the commit learned: a pair that cannot be learned leaves it.
    if (japanese && (learned == kResultSuccess || learned == kResultNotFound)) {
      learnKanaPair(spelling, word, keyLengths, flags);
    }
    endReading();
    return learned;
  }
  if (japanese && (state == kCompositionFinished || state == kCompositionFinishedAtEnd) &&
      !japaneseHistory_.empty() && !upToCursor) {
    bool learned = false;
    const EngineResult status = learnJapaneseHistory(flags, &learned);
    endReading();
    return status;
  }
  if (japanese && (flags & (kCommitNoLearning | kCommitUpToKeyCursor)) == 0 &&
      (latin || entry.kind == kKindLatinWord || entry.kind == kSuggestionUnset) &&
      isOneWord(entry.text) && engineCore_ != nullptr) {
    WordId id = 0;
    const EngineResult added = engineCore_->addUserWord(entry.text.data(), &id);
    // A word the dictionaries already know (a place name of the navigation list, a date) has
    // nothing to add: its commit stands.
    return added == kResultWordKnown ? kResultSuccess : added;
  }
  return kResultSuccess;
}

// Teaches the core a reading with its word and, if the core reports the word as unknown, adds it
// as a user word. The key lengths end at a zero. With always set, kCommitNoLearning in flags is
// not consulted.
EngineResult EngineSession::learnCjkReading(const char16_t* spelling, size_t length,
                                            const uint8_t* keyLengths, const char16_t* word,
                                            uint32_t flags, bool always) {
  if (engineCore_ == nullptr) return kResultNoManager;
  if (spelling == nullptr) return kResultBadBuffer;
  // Nothing is learned under a reading that is not the text's: the word would lead every build
  // of the reading, and outlive a restart.
  if (word == nullptr ||
      !readingStandsForText(spelling, length, word, std::char_traits<char16_t>::length(word))) {
    return kResultSuccess;
  }
  // Starts as known, so a call that does not report the word as new adds nothing.
  int32_t known = 1;
  const EngineResult learned =
      engineCore_->learnCjkWord(spelling, length, keyLengths, word, &known);
  if ((learned != kResultSuccess && learned != kResultNotFound) || known != 0) return learned;
  uint64_t sum = 0;
  for (size_t i = 0; i < kMaxKeyLengths && keyLengths[i] != 0; ++i) sum += keyLengths[i];
  uint64_t letters = 0;
  for (size_t i = 0; i < length; ++i) letters += spelling[i] != u'\'' ? 1 : 0;
  // Kana keys are not counted into pieces: without key lengths a reading cannot be paired with its
  // words, so nothing is learned and the commit stands.
  const bool paired = always ? sum != 0 : (flags & kCommitNoLearning) == 0 && letters == sum;
  if (paired) return addCjkUserWord(spelling, word, keyLengths);
  return learned;
}

EngineResult EngineSession::learnReadingRuns(const WideString& reading, const WideString& text,
                                             const uint8_t* keyLengths, uint32_t flags) {
  const std::vector<Run> readingRuns =
      runsOf(reading, [](char16_t c) { return !isPlainKanaReading(&c, 1); });
  const std::vector<Run> textRuns = runsOf(text, isTextMark);
  // Runs are paired by position, so a different number of runs leaves no way to tell which reading
  // belongs to which word, and nothing is learned.
  if (readingRuns.size() != textRuns.size()) return kResultSuccess;
  // Word runs pair in order, mark runs must be the same text in both.
  for (size_t r = 0; r < readingRuns.size(); ++r) {
    const Run& a = readingRuns[r];
    const Run& b = textRuns[r];
    if (a.mark != b.mark) return kResultSuccess;
    if (a.mark && (a.length != b.length ||
                   !std::equal(reading.data() + a.start, reading.data() + a.start + a.length,
                               text.data() + b.start))) {
      return kResultSuccess;
    }
  }
  // Each key length covers one word of the text: the words of a run are the lengths inside it.
  size_t next = 0;
  size_t position = 0;
  EngineResult result = kResultSuccess;
  for (size_t r = 0; r < readingRuns.size(); ++r) {
    const Run& a = readingRuns[r];
    uint8_t lengths[kPieceCapacity + 1] = {};
    size_t count = 0;
    bool paired = true;
    // For runs of 3, 1 and 2 units, lengths 3, 1, 2 fit each run. Lengths 4, 2 cross the first
    // edge: the first run is dropped as unpaired, the mark run finds its unit already used, and
    // the last run still starts at 4 and is learned.
    while (next < kPieceCapacity && keyLengths[next] != 0 && position < a.start + a.length) {
      const size_t end = position + keyLengths[next];
      if (position < a.start || end > a.start + a.length) paired = false;
      if (count < kPieceCapacity) lengths[count++] = keyLengths[next];
      position = end;
      ++next;
    }
    if (a.mark || !paired || count == 0 || position != a.start + a.length) continue;
    const Run& b = textRuns[r];
    const WideString runReading(reading.data() + a.start, a.length);
    const WideString runText(text.data() + b.start, b.length);
    // A run left as it was typed is no conversion to remember.
    if (runReading.length() == runText.length() &&
        std::equal(runReading.data(), runReading.data() + runReading.length(), runText.data())) {
      continue;
    }
    const EngineResult learned = learnCjkReading(runReading.data(), runReading.length(), lengths,
                                                 runText.data(), flags, true);
    // A failed run does not stop those after it. The last error is returned; a result of not found
    // is not counted as one.
    if (learned != kResultSuccess && learned != kResultNotFound) result = learned;
  }
  return result;
}

// Learns two commits in a row as one longer word, then keeps only the present one for the next
// call. Commits A, B and C can therefore give the pairs AB and BC, but not ABC.
EngineResult EngineSession::learnKanaPair(const WideString& reading, const WideString& text,
                                          const uint8_t* keyLengths, uint32_t flags) {
  LearnedKanaConversion& last = lastKanaConversion_;
  WideString pair(last.text);
  EngineResult result = kResultSuccess;
  // The text before the cursor must end with both parts joined. Anything typed between the two
  // commits, or a move of the cursor, makes this fail and no pair is learned.
  if (last.text.length() != 0 && text.length() != 0 && pair.append(text) &&
      textEndsAtCursorWith(pair)) {
    WideString pairReading(last.reading);
    uint8_t lengths[LearnedKanaConversion::kKeyLengths + 1] = {};
    size_t n = 0;
    // The lengths are joined in order: {3, 2} and {4} give {3, 2, 4}. The array has one entry more
    // than the limit, so a zero always ends it.
    for (const uint8_t* part : {static_cast<const uint8_t*>(last.keyLengths), keyLengths}) {
      for (size_t i = 0; part[i] != 0 && n < LearnedKanaConversion::kKeyLengths; ++i) {
        lengths[n++] = part[i];
      }
    }
    // A pair beyond the key lengths kept is longer than any word the converters learn.
    if (pairReading.append(reading) && n < LearnedKanaConversion::kKeyLengths) {
      result = learnCjkReading(pairReading.data(), pairReading.length(), lengths, pair.data(),
                               flags, true);
    }
  }
  last.reading.clear();
  last.text.clear();
  std::fill(std::begin(last.keyLengths), std::end(last.keyLengths), uint8_t{0});
  // Without key lengths the conversion is not kept, and the emptied text makes the next call skip
  // the pairing.
  if (keyLengths[0] != 0 && last.reading.assign(reading) && last.text.assign(text)) {
    for (size_t i = 0; i < LearnedKanaConversion::kKeyLengths && keyLengths[i] != 0; ++i) {
      last.keyLengths[i] = keyLengths[i];
    }
  }
  return result;
}

// Compares backwards from the cursor, token by token. For 5 units with the cursor 2 units into a
// token, the last 2 are checked there and the other 3 against the end of the token before. Nodes
// without a token are passed over, and reaching the start of the list with units left means no
// match.
bool EngineSession::textEndsAtCursorWith(const WideString& text) const {
  if (inputList_ == nullptr || text.length() == 0) return false;
  const TokenNode* node = inputList_->current();
  size_t units = node != nullptr && node->token() != nullptr
                     ? std::min<size_t>(inputList_->offsetInToken(), node->token()->textLength())
                     : 0;
  size_t left = text.length();
  while (node != nullptr && left != 0) {
    const Token* token = node->token();
    if (token != nullptr) {
      const size_t n = std::min(units, left);
      if (!std::equal(token->textData() + units - n, token->textData() + units,
                      text.data() + left - n)) {
        return false;
      }
      left -= n;
    }
    node = node->previous();
    units = node != nullptr && node->token() != nullptr ? node->token()->textLength() : 0;
  }
  return left == 0;
}

EngineResult EngineSession::learnJapaneseHistory(uint32_t flags, bool* learned) {
  *learned = false;
  const JapaneseCommitHistory& history = japaneseHistory_;
  if (history.overflowed || engineCore_ == nullptr || inputList_ == nullptr) {
    return kResultSuccess;
  }
  const TokenNode* node = inputList_->current();
  if (node == nullptr || node->token() == nullptr) return kResultSuccess;
  // The word is the whole text of the token at the cursor, so this must run after the commit has
  // been typed.
  WideString word(node->token()->text());
  for (size_t i = 0; i < word.length(); ++i) {
    // A text with a mark, a Latin letter or a space in it is no word to remember whole.
    if (isTextMark(word.data()[i])) return kResultSuccess;
  }
  WordId id = 0;
  // A text the dictionaries already find needs no new word, so the readings are not rebuilt.
  if (engineCore_->lookupWordIdFromText(&id, &word, 0) == kResultSuccess) return kResultSuccess;
  WideString readings;
  for (uint32_t i = 0; i < history.count; ++i) {
    // Each selection's value is converted back to its reading, and the readings are joined in the
    // order of the picks. If one cannot be converted the whole is given up, since a reading with a
    // gap would not fit the text.
    char16_t buffer[kReadingUnits + 1] = {};
    uint32_t written = 0;
    const uint32_t readingCount = static_cast<uint32_t>(history.readingCounts[i]);
    const EngineResult converted = engineCore_->cjkBridgeConvert(
        static_cast<uint32_t>(history.values[i]), readingCount > 1 ? 1 : 0, buffer, kReadingUnits,
        &written, readingCount, kReadingFlags);
    if (converted != kResultSuccess) return kResultNotFound;
    if (!readings.append(buffer, std::min<uint32_t>(written, kReadingUnits))) {
      return kResultOutOfMemory;
    }
  }
  if (!isPlainKanaReading(readings.data(), readings.length())) return kResultSuccess;
  // The zeroed extra entry ends the list even when the history is full, as noteJapaneseSelection
  // never stores more than kEntries counts.
  uint8_t keyCounts[JapaneseCommitHistory::kEntries + 1] = {};
  std::memcpy(keyCounts, history.keyCounts, history.keyCountCount);
  *learned = true;
  // kCommitNoLearning is added to the flags so that the last argument alone decides: it is true
  // only if the commit itself allowed learning, and otherwise no user word is added.
  return learnCjkReading(readings.data() != nullptr ? readings.data() : u"", readings.length(),
                         keyCounts, word.data(), flags | kCommitNoLearning,
                         (flags & kCommitNoLearning) == 0);
}
