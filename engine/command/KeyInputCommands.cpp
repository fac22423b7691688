#include "engine/command/KeyInputCommands.h"

#include <cstring>

#include "engine/base/CharClass.h"
#include "engine/base/WideString.h"
#include "engine/command/EngineFramework.h"
#include "engine/command/EngineState.h"
#include "engine/command/ResultBlock.h"
#include "engine/input/EngineFlags.h"
#include "engine/input/SuggestionEntry.h"
#include "engine/input/TextContext.h"
#include "engine/input/TokenNode.h"
#include "engine/input/Tokenizer.h"
#include "engine/input/session/KeyEvent.h"

namespace {

constexpr CommandStatus kStatusBadRecord = kStatusKeyInputBadValue;
constexpr CommandStatus kStatusRefused = kStatusKeyInputRefused;
constexpr CommandStatus kStatusNoKanaMap =
    commandError(kCommandModuleKeyInput, kReasonBadVersion);  // 0xC1060008
constexpr CommandStatus kStatusSpellingUnmeasured =
    commandError(kCommandModuleKeyInput, 0x03);  // 0xC1060003
constexpr CommandStatus kStatusSpellingNoMemory = kStatusKeyInputNoMemory;
constexpr CommandStatus kStatusKeyResultNoMemory = kStatusResultNoMemory;  // 0xC113000A
// A key refused because the reading is at its longest. A caller with a result handle learns it
// from the handle's kind; one without it would never know that its key was dropped.
constexpr CommandStatus kStatusReadingFull = 0x81060004;

constexpr uint32_t kKeyFlagCallerLayout = 0x1;
constexpr uint32_t kKeyFlagSelectionMode = 0x8;
constexpr uint32_t kSelectionModeKey = 2;
constexpr uint32_t kSelectionKindReplaced = 8;
constexpr uint32_t kSelectionKindEmptied = 16;
constexpr uint32_t kInsertFlagKeyIds = 0x1;
constexpr uint32_t kInsertFlagAutoSpace = 0x100;
constexpr uint32_t kInsertFlagKanaKeys = 0x800;

constexpr uint32_t kModeAlphabetic = 1;
constexpr uint32_t kModeSentence = 0x80;
constexpr uint32_t kModeKana = 256;

constexpr uint32_t kResultKindComposed = 0x1;
constexpr uint32_t kResultKindCommitted = 0x4;
constexpr uint32_t kResultKindNotTaken = 0x20;
constexpr uint32_t kResultKindVoiced = 0x40;

constexpr int32_t kStateCommit = 4;
constexpr int32_t kStateDrop = 8;
constexpr int32_t kStateNotTaken = 0x20;

constexpr uint64_t kLongestComposition = 255;
// The longest text a candidate holds, and the longest word whose jamo the inline text still shows
// as syllables: a word typed in the alphabetic mode stops there, so that the word committed is the
// word typed.
constexpr size_t kLongestWord = 254;
constexpr uint64_t kMostSegments = 15;
// A kana reading takes one segment per syllable: Japanese input runs to the longest reading the
// Japanese candidate builder still converts phrase by phrase.
constexpr uint64_t kMostKanaSegments = 29;
constexpr size_t kSpellingUnits = 255;

constexpr char16_t kVoicedMark = 0x309B;
constexpr char16_t kSemiVoicedMark = 0x309C;
constexpr char16_t kApostrophe = u'\'';

constexpr int32_t kHintEmojiPresentation = 9;
constexpr int32_t kHintSkinTone = 11;

template <typename T>
T* argument(uintptr_t value) {
  return reinterpret_cast<T*>(value);
}

CommandStatus reasonOf(EngineResult result) {
  return statusFromResult(kCommandModuleKeyInput, result);
}

// Japanese kana input; the service's own Japanese method acts as the romaji one.
bool isKanaMode(uint32_t mode) { return mode == 256 || mode == 512 || mode == 1024; }

// Keys that end the current word in the alphabetic mode. Beside the breaking classes this takes
// every key the typed input list keeps as a mark of its own (~ < > ^ ` $ ・, which the classes
// count as symbols or kana): the list ends the word there whatever the class, and ending it
// without the notice would leave the word and the mark where no pick reaches them.
bool isWordBreakKey(char16_t character) {
  if (character == 0) return true;
  const CharClassMask breaking = kCharClassPunctuation | kCharClassOther | kCharClassLineBreak |
                                 kCharClassCombiningMark | kCharClassEmoji;
  if ((unicodeCharClass(character) & breaking) != 0) return true;
  // The alphabetic mode types English and Korean: no language that reads kana as letters.
  return Tokenizer::classifyCharacter(character, 0) == kTokenPunctuation;
}

// Keys the typed input list keeps as a space (white space, control characters). The list ends the
// word before such a key by itself, and that word stays the context of the next one; the caller,
// which inserts only the candidates it picks, learns from the notice that it inserts the key.
bool isSeparatorKey(char16_t character) {
  return Tokenizer::classifyCharacter(character, 0) == kTokenSpace;
}

bool callerLayoutRefused(uint32_t flags, uint32_t flagBit) {
  return (flags & flagBit) != 0 && (engineState() & kEngineStateCustomKeymaps) == 0;
}

void setHandle(KeyResultHandle* handle, uint32_t kind, uint64_t count) {
  if (handle == nullptr) return;
  handle->kind = kind;
  handle->count = count;
}

// A key refused because the input is at its longest: a caller with a result handle reads it from
// the handle's kind, one without it from the status.
CommandStatus refuseLongInput(KeyResultHandle* handle) {
  setHandle(handle, kResultKindNotTaken, 0);
  return handle != nullptr ? kCommandSuccess : kStatusReadingFull;
}

// One result block of kind 1, count 1: the record followed by its terminated text.
KeyResultRecord* allocateKeyResult(KeyResultHandle* handle, const char16_t* text, size_t length) {
  const uint64_t bytes = sizeof(KeyResultRecord) + (length + 1) * sizeof(char16_t);
  ResultBlock* block = ZOMEngine_AllocResult(handle, bytes);
  if (block == nullptr) return nullptr;
  block->kind = kResultKindPlain;
  block->count = 1;
  block->handleSize = sizeof(KeyResultHandle);
  auto* record = reinterpret_cast<KeyResultRecord*>(block->payload());
  auto* units = reinterpret_cast<char16_t*>(block->payload() + sizeof(KeyResultRecord));
  if (length != 0) std::memcpy(units, text, length * sizeof(char16_t));
  units[length] = 0;
  record->text = units;
  record->textUnits = length + 1;
  return record;
}

struct Spelling {
  char16_t keys[kSpellingUnits] = {};
  char16_t composition[kSpellingUnits] = {};
  uint64_t convertedLength = 0;
  uint64_t convertedStart = 0;

  size_t keyCount() const {
    size_t n = 0;
    while (n < kSpellingUnits && keys[n] != 0) ++n;
    return n;
  }
};

EngineResult readSpelling(SessionOperations* input, Spelling* out) {
  return input->getSpelling(out->keys, kSpellingUnits, out->composition, kSpellingUnits,
                            &out->convertedLength, &out->convertedStart);
}

constexpr uint32_t kModeZhuyin = 4;

// Where a Zhuyin key stands in its syllable: initial, medial, final, tone (a space is the first
// tone); -1 for any other key.
int zhuyinRank(char16_t key) {
  if (key >= 0x3105 && key <= 0x3119) return 0;  // ㄅ to ㄙ
  if (key >= 0x3127 && key <= 0x3129) return 1;  // ㄧ ㄨ ㄩ
  if (key >= 0x311A && key <= 0x3126) return 2;  // ㄚ to ㄦ
  if (key == 0x02CA || key == 0x02C7 || key == 0x02CB || key == 0x02D9 || key == u' ') return 3;
  return -1;
}

// The syllables of a Zhuyin reading: a key opens a new one unless it can follow the keys of the
// current one (initial, medial, final and tone, each at most once and in that order).
size_t zhuyinSyllables(const char16_t* keys, size_t count) {
  size_t syllables = 0;
  int last = 3;  // as after a tone: the first key opens a syllable
  for (size_t i = 0; i < count; ++i) {
    const int rank = zhuyinRank(keys[i]);
    if (rank < 0 || rank <= last) ++syllables;
    last = rank < 0 ? 3 : rank;  // another key stands alone
  }
  return syllables;
}

// Whether `key` would open a syllable beyond `most` in the Zhuyin reading typed so far. The
// reading's segments count its syllables only once candidates are built; keys typed without a
// build are counted here.
bool zhuyinReadingFull(SessionOperations* input, char16_t key, uint64_t most) {
  Spelling spelling;
  if (readSpelling(input, &spelling) != kResultSuccess) return false;
  const size_t n = spelling.keyCount();
  if (n >= kSpellingUnits) return true;
  spelling.keys[n] = key;
  return zhuyinSyllables(spelling.keys, n + 1) > most;
}

// Whether `key` would lengthen the word at the cursor beyond the longest word. A key that ends the
// word starts the next one and is always taken.
bool wordAtLongest(SessionOperations* input, char16_t key) {
  uint32_t ends = 0;
  if (isWordBreakKey(key) || unicodeIsSpace(key) ||
      (input->endsWord(key, &ends) == kResultSuccess && ends != 0)) {
    return false;
  }
  // The word lies in the text: a shorter text spares the query, which rebuilds the composition
  // from the text and so would drop the attributes of the keys typed.
  uint64_t textLength = 0;
  if (input->getTextLength(&textLength) == kResultSuccess && textLength < kLongestWord)
    return false;
  InputStateRecord state;
  state.requestMask = kStateWord;
  return input->getInputState(&state) == kResultSuccess && state.wordText.length() >= kLongestWord;
}

// The handlers: each receives the session, which exists while state bit 0x04 holds.
class KeyInput {
 public:
  KeyInput(EngineFramework* framework, SessionOperations* input)
      : framework_(framework), input_(input) {}

  CommandStatus processKey(const ZOMKeyRecord* key, KeyResultHandle* handle);
  CommandStatus insertText(const ZOMInsertTextRecord* record);
  CommandStatus deleteAroundCursor(ZOMDeleteRecord* record);
  CommandStatus deleteInComposition(uint64_t before, uint64_t after);
  CommandStatus setContextText(const ZOMContextRecord* record, uint8_t flag);
  CommandStatus replaceText(const ZOMReplaceRecord* record);
  CommandStatus setCursorPosition(uint32_t origin, int32_t offset);
  CommandStatus moveCompositionCursor(uint32_t origin, int32_t offset);
  CommandStatus getSpelling(ZOMSpellingResult* result);
  CommandStatus finishWord();
  CommandStatus selectCandidate(const ZOMSelectionRequest* request, KeyResultHandle* handle);
  CommandStatus lookupKey(const ZOMKeyRecord* key, CandidateListResult* list);
  CommandStatus lookupOrProcessKey(const ZOMKeyRecord* key, CandidateListResult* list,
                                   KeyResultHandle* handle);

 private:
  CommandStatus selectKeyCandidate(const CandidateListResult& found, uint32_t keyFlags,
                                   KeyResultHandle* handle);
  CommandStatus feedKanaKey(const KeyEvent& key, KeyResultHandle* handle);
  EngineResult typeUnits(const ZOMInsertTextRecord& record, uint32_t mode);
  void bump() { framework_->inlineText().bumpRevision(); }
  // The dictionaries key-driven candidates may come from, as the dictionary list's filters leave
  // them.
  const uint32_t* activeIds() { return framework_->dictionaryList().activeDictionaryIds(); }
  void noteEmptyNaviSelection();

  EngineFramework* framework_;
  SessionOperations* input_;
};

void KeyInput::noteEmptyNaviSelection() {
  if (EngineInterface* core = framework_->engineCore(); core != nullptr)
    core->addNaviSelection(0xFFFFFFFFu, u"");
}

CommandStatus KeyInput::processKey(const ZOMKeyRecord* record, KeyResultHandle* handle) {
  if (record == nullptr) return kStatusNullArgument;
  const uint32_t flags = record->flags;
  char16_t character = static_cast<char16_t>(record->character & 0xFFFF);
  const uint32_t mode = input_->compositionMode();
  const bool kana = isKanaMode(mode);

  bool voiced = false;
  char16_t replacement = 0;
  uint64_t replacedAt = 0;
  CharClassMask keyClass = 0;
  if (kana) {
    const char16_t previous = input_->keyBeforeCursor();
    keyClass = unicodeCharClass(character);
    const auto& variants = input_->kanaVariantsTable();
    if (variants.empty()) return kStatusNoKanaMap;
    if (character == kVoicedMark || character == kSemiVoicedMark) {
      const auto found = variants.find(previous);
      replacement = found != variants.end() ? found->second : previous;
      voiced = true;
      input_->replaceKeyBeforeCursor(&replacedAt, replacement);
    }
  }
  if (callerLayoutRefused(flags, kKeyFlagCallerLayout)) return kStatusRefused;
  if (character == 0) character = framework_->keyMapList().keyCharacter(0, flags, record->keyId);

  KeyEvent key;
  key.flags = flags;
  key.character = character;
  if (mode == kModeAlphabetic) {
    if (wordAtLongest(input_, character)) return refuseLongInput(handle);
    setHandle(handle, kResultKindNotTaken, 0);
    if (const EngineResult result = input_->processKey(&key, kClassifyCharacter, nullptr);
        result != kResultSuccess) {
      return reasonOf(result);
    }
  } else {
    InputStateRecord state;
    state.requestMask = kStateComposition;
    input_->getInputState(&state);
    if (handle != nullptr && state.compositionLength >= kLongestComposition)
      return refuseLongInput(handle);
    const bool lookUp = !kana || ((keyClass & (kCharClassWideSymbol | kCharClassSymbol)) == 0 &&
                                  !(character == u' ' && state.compositionCursor != 0));
    if (lookUp) {
      ZOMKeyRecord typed = *record;
      typed.character = character;
      CandidateListResult found{};
      const CommandStatus lookup =
          framework_->suggestions().buildKeyInputCandidates(&typed, 1, &found, activeIds());
      if (lookup == kCommandSuccess && found.count != 0 && handle != nullptr)
        return selectKeyCandidate(found, flags, handle);
    }
    if (character == kApostrophe) {
      Spelling spelling;
      readSpelling(input_, &spelling);
      const size_t n = spelling.keyCount();
      if (handle != nullptr && (n == 0 || spelling.keys[n - 1] == kApostrophe)) {
        setHandle(handle, kResultKindNotTaken, 0);
        return kCommandSuccess;
      }
    }
    if (input_->segmentCount() >= (kana ? kMostKanaSegments : kMostSegments) ||
        (mode == kModeZhuyin && zhuyinReadingFull(input_, character, kMostSegments))) {
      return refuseLongInput(handle);
    }
    setHandle(handle, kResultKindComposed, 0);
    if (voiced && handle != nullptr) {
      KeyResultRecord* out = allocateKeyResult(handle, &replacement, 1);
      if (out == nullptr) return kStatusKeyResultNoMemory;
      out->values[2] = 1;
      out->values[4] = replacedAt;
      out->kind = kResultKindVoiced;
      setHandle(handle, kResultKindVoiced, 1);
    }
    if (!kana) {
      if (const EngineResult result = input_->processKey(&key, kClassifyCharacter, nullptr);
          result != kResultSuccess) {
        return reasonOf(result);
      }
    } else if (!voiced) {
      if (const CommandStatus status = feedKanaKey(key, handle); status != kCommandSuccess)
        return status;
    }
  }
  if (mode == kModeSentence && handle != nullptr &&
      input_->getCompositionState() == kStateNotTaken) {
    handle->kind = kResultKindNotTaken;
  }
  bump();
  if (mode != kModeAlphabetic) return kCommandSuccess;
  // Punctuation that joins the word before it (the apostrophe of don't) leaves the word open, so
  // that the text context keeps it one word.
  if (isWordBreakKey(character) && !input_->typedPunctuationJoinsWord()) {
    input_->finishCurrentWord(1);
    return kStatusKeyEndedWord;
  }
  // Finishing the word here would take the word before the space out of the next build's context.
  return isSeparatorKey(character) ? kStatusKeyEndedWord : kCommandSuccess;
}

// A kana-mode key: a space after typed keys commits them as they are when the caller takes the
// committed text from the handle; any other key, and a space the caller could not take back as
// text, goes to the session, which keeps the space in the reading like any mark (a caller without
// a handle would lose every key typed before it).
CommandStatus KeyInput::feedKanaKey(const KeyEvent& key, KeyResultHandle* handle) {
  Spelling spelling;
  readSpelling(input_, &spelling);
  KeyInputResult result;
  result.init();
  EngineResult outcome = kResultSuccess;
  const size_t typed = spelling.keyCount();
  if (key.character == u' ' && typed != 0 && handle != nullptr) {
    if (!result.text.assign(spelling.keys)) outcome = kResultOutOfMemory;
    result.compositionState = kStateCommit;
    if (outcome == kResultSuccess) outcome = input_->setCompositionState(kStateCommit);
  } else {
    KeyEvent copy = key;
    outcome = input_->processKey(&copy, kClassifyCharacter, &result);
  }
  const size_t length = result.text.length();
  const auto kind = static_cast<uint32_t>(result.compositionState);
  if (length != 0 && handle != nullptr) {
    KeyResultRecord* out = allocateKeyResult(handle, result.text.data(), length);
    if (out == nullptr) {
      result.release();
      return kStatusKeyResultNoMemory;
    }
    out->values[0] = result.deleteBefore;
    out->values[1] = result.deleteAfter;
    out->values[2] = result.consumed;
    out->values[3] = result.compositionValue;
    out->values[4] = result.compositionEnd;
    out->kind = kind;
    setHandle(handle, kind, 1);
  }
  if (kind == kResultKindCommitted && length != 0) {
    bump();
    input_->endIfEmpty();
    input_->resetCandidateState();
    input_->clearSegments();
  }
  result.release();
  return outcome == kResultSuccess ? kCommandSuccess : reasonOf(outcome);
}

// The units of an insertion one by one as keys (alphabetic and kana modes).
EngineResult KeyInput::typeUnits(const ZOMInsertTextRecord& record, uint32_t mode) {
  const char16_t* text = record.text;
  const size_t n = record.length;
  const bool keyIds = (record.flags & kInsertFlagKeyIds) != 0;
  const bool lastIsMark = n != 0 && unicodeIsEmojiPresentationMark(text[n - 1]);
  for (size_t i = 0; i < n; ++i) {
    KeyEvent key;
    key.flags = record.flags;
    key.character = text[i];
    int32_t hint = kClassifyCharacter;
    if (keyIds) {
      const uint32_t id = record.keyIds != nullptr ? record.keyIds[i] : 0;
      if (key.character == 0)
        key.character = framework_->keyMapList().keyCharacter(0, record.flags, id);
    } else if (mode == kModeAlphabetic) {
      const char16_t next = i + 1 < n ? text[i + 1] : 0;
      if (unicodeIsEmojiPresentationMark(text[i]) ||
          (next != 0 && unicodeIsEmojiPresentationMark(next)) || lastIsMark) {
        hint = kHintEmojiPresentation;
      } else if (next != 0 && unicodeIsSkinToneModifier(text[i], next)) {
        hint = kHintSkinTone;
      }
    }
    const EngineResult result = input_->processKey(&key, hint, nullptr);
    if (result != kResultSuccess) return result;
  }
  return kResultSuccess;
}

CommandStatus KeyInput::insertText(const ZOMInsertTextRecord* record) {
  if (record == nullptr) return kStatusNullArgument;
  if (callerLayoutRefused(record->flags, kInsertFlagKeyIds)) return kStatusRefused;
  if (record->text == nullptr && record->length != 0) return kStatusBadRecord;
  // The insertion replaces the deleted units: a deletion that fails leaves the text alone.
  ZOMDeleteRecord deletion = {record->deleteBefore, record->deleteAfter};
  if (const CommandStatus status = deleteAroundCursor(&deletion); status != kCommandSuccess)
    return status;
  noteEmptyNaviSelection();
  if (EngineInterface* core = framework_->engineCore(); core != nullptr) core->clearNaviEntries();

  const uint32_t mode = input_->compositionMode();
  const bool keyIds = (record->flags & kInsertFlagKeyIds) != 0;
  const bool kanaKeys = isKanaMode(mode) && (record->flags & kInsertFlagKanaKeys) != 0;
  EngineResult last = kResultSuccess;
  if (mode == kModeAlphabetic || (!keyIds && kanaKeys)) {
    last = typeUnits(*record, mode);
  } else if (record->length != 0) {
    TextInsertion insertion;
    insertion.flags = record->flags;
    insertion.text = record->text;
    insertion.length = static_cast<uint32_t>(record->length);
    last = record->length <= UINT32_MAX ? input_->insertText(&insertion) : kResultBadArgument;
  }
  if (mode != kModeAlphabetic) input_->resetCandidateState();
  // The word ids are carried over only after a successful insertion: a failed one is reported.
  if (last == kResultSuccess && record->length != 0) {
    TextContext* context = input_->textContext();
    last = context != nullptr ? context->carryWordIds() : kResultFalse;
    if (last == kResultSuccess && (record->flags & kInsertFlagAutoSpace) != 0) setAutoSpaceFlag(1);
  }
  bump();
  return last == kResultSuccess ? kCommandSuccess : reasonOf(last);
}

CommandStatus KeyInput::deleteAroundCursor(ZOMDeleteRecord* record) {
  if (record == nullptr) return kStatusNullArgument;
  noteEmptyNaviSelection();
  if (EngineInterface* core = framework_->engineCore(); core != nullptr)
    core->removeLastNaviCharacter();
  uint64_t compositionLength = 0;
  if (const EngineResult result = input_->getCompositionLength(&compositionLength);
      result != kResultSuccess) {
    return reasonOf(result);
  }
  if (compositionLength != 0) return deleteInComposition(record->before, record->after);

  uint64_t textLength = 0;
  uint64_t cursor = 0;
  input_->getTextLength(&textLength);
  input_->getCursorPosition(&cursor);
  if (cursor < record->before || cursor > textLength || record->after > textLength - cursor) {
    if (input_->compositionMode() != kModeAlphabetic) input_->resetCandidateState();
    return kStatusRefused;
  }
  uint64_t emoji = 0;
  EngineResult result = kResultSuccess;
  if (input_->emojiTokenLength(&emoji) == kResultSuccess && emoji != 0 && record->before == 1 &&
      emoji <= cursor) {
    result = input_->deleteAround(emoji, record->after, 0);
    record->before = emoji;
  } else {
    result = input_->deleteAround(record->before, record->after, 0);
  }
  if (result != kResultSuccess) return reasonOf(result);
  bump();
  return kCommandSuccess;
}

CommandStatus KeyInput::deleteInComposition(uint64_t before, uint64_t after) {
  uint64_t length = 0;
  uint64_t cursor = 0;
  if (const EngineResult result = input_->getCompositionLength(&length); result != kResultSuccess)
    return reasonOf(result);
  if (const EngineResult result = input_->getCompositionCursor(&cursor); result != kResultSuccess)
    return reasonOf(result);
  if (cursor < before || cursor > length || after > length - cursor) return kStatusRefused;
  if (const EngineResult result = input_->deleteAroundCursor(before, after);
      result != kResultSuccess) {
    return reasonOf(result);
  }
  if (input_->getCompositionLength(&length) == kResultSuccess && length == 0)
    input_->setCompositionState(kStateDrop);
  bump();
  return kCommandSuccess;
}

CommandStatus KeyInput::setContextText(const ZOMContextRecord* record, uint8_t flag) {
  if (record != nullptr && record->kind != 0) return kStatusBadRecord;
  const char16_t* text = record != nullptr ? record->text : nullptr;
  bump();
  if (flag != 0 && input_->compositionMode() == kModeKana && text != nullptr) {
    WideString current;
    input_->getInputText(&current);
    const size_t n = current.length();
    if (n != 0) {
      size_t given = 0;
      while (given <= n && text[given] != 0) ++given;
      const bool prefix = given <= n && std::memcmp(text, current.data(), given * 2) == 0;
      if (prefix && given + 1 == n) {
        ZOMDeleteRecord one = {1, 0};
        deleteAroundCursor(&one);
        return kCommandSuccess;
      }
      if (prefix && given == n) return kCommandSuccess;
    }
  }
  if (EngineInterface* core = framework_->engineCore(); core != nullptr) core->clearNaviEntries();
  return reasonOf(input_->setContextText(text, 0, flag));
}

CommandStatus KeyInput::replaceText(const ZOMReplaceRecord* record) {
  if (record == nullptr) return kStatusNullArgument;
  if (record->text == nullptr && record->length != 0) return kStatusBadRecord;
  uint64_t textLength = 0;
  input_->getTextLength(&textLength);
  const int64_t first = record->first;
  int64_t last = record->last;
  if (last < 0) last = static_cast<int64_t>(textLength) - 1;
  const bool emptyText = last < 0 && textLength == 0;
  if (!emptyText && !(first >= 0 && first <= last && last < static_cast<int64_t>(textLength)))
    return kStatusBadRecord;
  bump();
  const uint64_t start = emptyText ? 0 : static_cast<uint64_t>(first);
  input_->setCursorPosition(start);
  ZOMInsertTextRecord insertion{};
  insertion.text = record->text;
  insertion.length = record->length;
  insertion.deleteAfter = emptyText ? 0 : static_cast<uint64_t>(last - first + 1);
  return insertText(&insertion);
}

// origin 0 the start, 1 the end, 2 the cursor; false for any other origin.
bool targetOf(uint32_t origin, uint64_t length, uint64_t cursor, int32_t offset, int64_t* out) {
  uint64_t base = 0;
  switch (origin) {
    case 0:
      base = 0;
      break;
    case 1:
      base = length;
      break;
    case 2:
      base = cursor;
      break;
    default:
      return false;
  }
  *out = static_cast<int64_t>(base) + offset;
  return true;
}

CommandStatus KeyInput::setCursorPosition(uint32_t origin, int32_t offset) {
  input_->clearJamoCount();
  uint64_t length = 0;
  uint64_t cursor = 0;
  if (input_->getTextLength(&length) != kResultSuccess) return kStatusRefused;
  input_->getCursorPosition(&cursor);
  int64_t target = 0;
  if (!targetOf(origin, length, cursor, offset, &target) || target < 0 ||
      static_cast<uint64_t>(target) > length) {
    return kStatusRefused;
  }
  bump();
  const EngineResult moved = input_->setCursorPosition(static_cast<uint64_t>(target));
  input_->finishWordAfterMove(nullptr);
  return moved == kResultSuccess ? kCommandSuccess : kStatusRefused;
}

CommandStatus KeyInput::moveCompositionCursor(uint32_t origin, int32_t offset) {
  uint64_t length = 0;
  uint64_t cursor = 0;
  if (input_->getCompositionLength(&length) != kResultSuccess) return kStatusRefused;
  input_->getCompositionCursor(&cursor);
  int64_t target = 0;
  if (!targetOf(origin, length, cursor, offset, &target) || target < 0) return kStatusRefused;
  if (static_cast<uint64_t>(target) > length) target = static_cast<int64_t>(length);
  bump();
  return reasonOf(input_->setCompositionCursor(static_cast<uint64_t>(target)));
}

// A key that brought key-driven candidates commits the first of them. A failed selection is the
// key's status, and no commit is noted for it.
CommandStatus KeyInput::selectKeyCandidate(const CandidateListResult& found, uint32_t keyFlags,
                                           KeyResultHandle* handle) {
  ZOMSelectionRequest request{};
  request.listId = found.listId;
  request.candidateId = found.first[0].candidateId;
  request.commitFlags = (keyFlags & kKeyFlagSelectionMode) != 0 ? kSelectionModeKey : 0;
  const CommandStatus selected = framework_->suggestions().selectCandidate(&request, handle);
  if (selected != kCommandSuccess) return selected;
  // The handle reports the selection's kind, a replaced or emptied composition as committed text.
  const uint32_t kind = handle->record != nullptr ? handle->record->kind : kResultKindCommitted;
  handle->kind =
      kind == kSelectionKindReplaced || kind == kSelectionKindEmptied ? kResultKindCommitted : kind;
  handle->count = 1;
  bump();
  input_->endIfEmpty();
  input_->resetCandidateState();
  input_->clearSegments();
  return kCommandSuccess;
}

CommandStatus KeyInput::selectCandidate(const ZOMSelectionRequest* request,
                                        KeyResultHandle* handle) {
  if (request == nullptr) return kStatusNullArgument;
  SuggestionComponent& suggestions = framework_->suggestions();
  // A candidate that cannot be chosen is refused before the session is touched.
  if (suggestions.selectableSlot(request->listId, request->candidateId) == nullptr)
    return suggestions.selectCandidate(request, handle);
  input_->clearJamoCount();
  const CommandStatus status = suggestions.selectCandidate(request, handle);
  if (static_cast<int32_t>(status) >= 0) bump();
  input_->finishCurrentWord(0);
  return status;
}

CommandStatus KeyInput::lookupKey(const ZOMKeyRecord* key, CandidateListResult* list) {
  return framework_->suggestions().buildKeyInputCandidates(key, 1, list, activeIds());
}

// The key's first key-driven candidate is committed; without one the key is typed.
CommandStatus KeyInput::lookupOrProcessKey(const ZOMKeyRecord* key, CandidateListResult* list,
                                           KeyResultHandle* handle) {
  const CommandStatus lookup = lookupKey(key, list);
  if (list->count == 0) return processKey(key, nullptr);
  if (handle == nullptr) return lookup;
  const ZOMSelectionRequest request = {list->listId, list->first[0].candidateId, 0, 0};
  return selectCandidate(&request, handle);
}

CommandStatus KeyInput::getSpelling(ZOMSpellingResult* result) {
  if (result == nullptr) return kStatusNullArgument;
  Spelling spelling;
  if (readSpelling(input_, &spelling) != kResultSuccess) return kStatusSpellingUnmeasured;
  const size_t keys = spelling.keyCount();
  size_t composition = 0;
  while (composition < kSpellingUnits && spelling.composition[composition] != 0) ++composition;
  if (keys == kSpellingUnits || composition == kSpellingUnits) return kStatusSpellingUnmeasured;
  ResultBlock* block = ZOMEngine_AllocResult(result, (keys + composition + 2) * sizeof(char16_t));
  if (block == nullptr) return kStatusSpellingNoMemory;
  block->kind = kResultKindPlain;
  block->count = 1;
  block->handleSize = 8;
  auto* units = reinterpret_cast<char16_t*>(block->payload());
  std::memcpy(units, spelling.keys, (keys + 1) * sizeof(char16_t));
  std::memcpy(units + keys + 1, spelling.composition, (composition + 1) * sizeof(char16_t));
  result->keySequence = units;
  result->composition = units + keys + 1;
  result->convertedStart = spelling.convertedStart;
  result->convertedLength = spelling.convertedLength;
  return kCommandSuccess;
}

CommandStatus KeyInput::finishWord() {
  const EngineResult result = input_->finishCurrentWord(0);
  if (result != kResultSuccess) return reasonOf(result);
  if (input_->compositionMode() != kModeAlphabetic) input_->setCompositionState(kStateDrop);
  return kCommandSuccess;
}

// The session option record's value: the value itself for sizes up to 8 bytes, else the address
// it holds.
void* optionValue(ZOMSessionOptionRecord* record) {
  if (record->size <= sizeof record->value) return &record->value;
  return reinterpret_cast<void*>(static_cast<uintptr_t>(record->value));
}

CommandStatus sessionOption(SessionOperations* session, uint32_t opcode,
                            ZOMSessionOptionRecord* record) {
  if (record == nullptr) return kStatusBadRecord;
  void* value = optionValue(record);
  if (value == nullptr) return kStatusBadRecord;
  if (opcode == kOpSetSessionOption)
    return reasonOf(session->setOption(record->id, record->size, value));
  return reasonOf(session->getOption(record->id, record->size, value));
}

CommandStatus writeCursor(SessionOperations* input, uint64_t* out, uint32_t request) {
  if (out == nullptr) return kStatusNullArgument;
  InputStateRecord state;
  state.requestMask = request;
  input->getInputState(&state);
  if (request == kStateCursor) {
    out[0] = state.cursor;
    out[1] = state.textLength;
  } else {
    out[0] = state.compositionCursor;
    out[1] = state.compositionLength;
    out[2] = state.convertedLength + state.compositionLength;
  }
  return kCommandSuccess;
}

CommandStatus compositionState(SessionOperations* input, uint32_t* state, uint32_t* flag) {
  if (state == nullptr || flag == nullptr) return kStatusNullArgument;
  *state = static_cast<uint32_t>(input->getCompositionState());
  *flag = input->hasCommits() ? 1 : 0;
  return kCommandSuccess;
}

CommandStatus inlineTextCommand(InlineTextComponent& inline_, uint32_t opcode, uintptr_t first,
                                uintptr_t second) {
  switch (opcode) {
    case ZOM_CMD_GET_INLINE_TEXT:
      return inline_.getInlineText(argument<ZOMInlineTextRequest>(first));
    case kOpSetCompositionAttributes: {
      const auto* record = argument<const CompositionFlagsRecord>(first);
      if (record == nullptr) return kStatusNullArgument;
      if (record->count != 0 && record->flags == nullptr) return kStatusNullArgument;
      if ((engineState() & kEngineStateCustomKeymaps) == 0) {
        for (uint64_t i = 0; i < record->count; ++i) {
          if ((record->flags[i] & 0x1) != 0) return kStatusRefused;
        }
      }
      inline_.bumpRevision();
      return inline_.setCompositionFlags(*record);
    }
    case ZOM_CMD_GET_INPUT_MODE:
      return inline_.getConfig(argument<ZOMInputManagerConfig>(first));
    case ZOM_CMD_SET_INPUT_MODE:
      return inline_.setConfig(argument<const ZOMInputManagerConfig>(first),
                               argument<ZOMInputManagerConfig>(second));
    case kOpQueryInputState:
      return inline_.getInputStateBits(argument<InputStateBitsRecord>(first));
    case ZOM_CMD_GET_BUFFER_TEXT:
      return inline_.getBufferText(argument<ZOMTextRecord>(first));
    case kOpSetBufferText: {
      const auto* record = argument<const BufferTextRecord>(first);
      if (record == nullptr) return kStatusNullArgument;
      return inline_.setBufferText(*record);
    }
    default:  // kOpGetSecondaryText
      return inline_.getCompositionText(argument<ZOMTextRecord>(first));
  }
}

// The record of ZOM_CMD_INSERT_SPECIAL_TEXT.
struct SpecialTextRecord {
  const char16_t* text;
  uint32_t kind;
};

// Special texts and reverts change the composition: the revision is bumped unless they failed.
CommandStatus specialText(EngineFramework* framework, uint32_t opcode, uintptr_t first,
                          KeyResultHandle* handle) {
  SuggestionComponent& suggestions = framework->suggestions();
  CommandStatus status = kCommandSuccess;
  if (opcode == kOpInsertSpecialText) {
    const auto* record = argument<const SpecialTextRecord>(first);
    if (record == nullptr) return kStatusNullArgument;
    status = suggestions.convertText(record->kind, record->text, handle);
  } else {
    status = suggestions.revertSegment(handle);
  }
  if (static_cast<int32_t>(status) >= 0) framework->inlineText().bumpRevision();
  return status;
}

}  // namespace

CommandStatus keyInputCommand(EngineFramework* framework, uint32_t opcode, uintptr_t first,
                              uintptr_t second) {
  SessionOperations* input = framework->session();
  switch (opcode) {
    case 0x5B:
    case 0x5C:
      return kCommandSuccess;
    case ZOM_CMD_GET_INLINE_TEXT:
    case kOpSetCompositionAttributes:
    case ZOM_CMD_GET_INPUT_MODE:
    case ZOM_CMD_SET_INPUT_MODE:
    case kOpQueryInputState:
    case ZOM_CMD_GET_BUFFER_TEXT:
    case kOpSetBufferText:
    case kOpGetSecondaryText:
      return inlineTextCommand(framework->inlineText(), opcode, first, second);
    default:
      break;
  }
  if (input == nullptr) return statusFromResult(kCommandModuleKeyInput, kResultNoHandler);
  KeyInput keys(framework, input);
  switch (opcode) {
    case ZOM_CMD_PROCESS_KEY:
      return keys.processKey(argument<const ZOMKeyRecord>(first),
                             argument<KeyResultHandle>(second));
    case ZOM_CMD_INSERT_TEXT:
      return keys.insertText(argument<const ZOMInsertTextRecord>(first));
    case ZOM_CMD_DELETE_AROUND_CURSOR:
      return keys.deleteAroundCursor(argument<ZOMDeleteRecord>(first));
    case ZOM_CMD_SET_CONTEXT_TEXT:
      return keys.setContextText(argument<const ZOMContextRecord>(first),
                                 static_cast<uint8_t>(second));
    case kOpReplaceText:
      return keys.replaceText(argument<const ZOMReplaceRecord>(first));
    case kOpGetCursorPosition:
      return writeCursor(input, argument<uint64_t>(first), kStateCursor);
    case kOpSetCursorPosition:
      return keys.setCursorPosition(static_cast<uint32_t>(first), static_cast<int32_t>(second));
    case kOpSetSessionOption:
    case kOpGetSessionOption:
      return sessionOption(input, opcode, argument<ZOMSessionOptionRecord>(first));
    case kOpMatchCase: {
      auto* text = argument<char16_t>(first);
      if (text == nullptr) return kStatusNullArgument;
      return reasonOf(input->matchCase(text));
    }
    case kOpDeleteInComposition: {
      const auto* record = argument<const ZOMInsertTextRecord>(first);
      if (record == nullptr) return kStatusNullArgument;
      return keys.deleteInComposition(record->deleteBefore, record->deleteAfter);
    }
    case kOpMoveCompositionCursor:
      return keys.moveCompositionCursor(static_cast<uint32_t>(first), static_cast<int32_t>(second));
    case kOpGetCompositionInfo:
      return writeCursor(input, argument<uint64_t>(first), kStateComposition);
    case ZOM_CMD_COMMIT_COMPOSITION: {
      const auto* action = argument<const uint32_t>(first);
      if (action == nullptr) return kStatusNullArgument;
      return reasonOf(input->setCompositionState(static_cast<int32_t>(*action)));
    }
    case kOpGetCompositionState:
      return compositionState(input, argument<uint32_t>(first), argument<uint32_t>(second));
    case kOpFinishWord:
      return keys.finishWord();
    case ZOM_CMD_GET_SPELLING:
      return keys.getSpelling(argument<ZOMSpellingResult>(first));
    case kOpSetSessionState:
      input->setWordLanguageOverride(static_cast<uint32_t>(first));
      return kCommandSuccess;
    case kOpLookupKey:
    case kOpSelectOrProcessKey: {
      const auto* holder = argument<const ZOMKeyRecord* const>(first);
      if (holder == nullptr || *holder == nullptr || second == 0) return kStatusNullArgument;
      if (opcode == kOpLookupKey) {
        auto* list = argument<CandidateListResult>(second);
        const CommandStatus lookup = keys.lookupKey(*holder, list);
        return list->count == 0 ? keys.processKey(*holder, nullptr) : lookup;
      }
      CandidateListResult list{};
      return keys.lookupOrProcessKey(*holder, &list, argument<KeyResultHandle>(second));
    }
    case ZOM_CMD_SELECT_CANDIDATE:
      return keys.selectCandidate(argument<const ZOMSelectionRequest>(first),
                                  argument<KeyResultHandle>(second));
    case kOpSelectReplacement:
      return framework->suggestions().applyCandidate(static_cast<uint32_t>(first),
                                                     static_cast<uint32_t>(second));
    case kOpInsertSpecialText:
    case kOpRevertLastCommit:
      return specialText(framework, opcode, first, argument<KeyResultHandle>(second));
    default:
      return statusFromResult(kCommandModuleKeyInput, kResultNoHandler);
  }
}
