/*
 * Carries the input settings to the engine session and hands the caller the text being typed,
 * split at the cursor and the composition. setConfig() writes the bound configuration record and
 * forwards each chosen field; the life events send the stored values again. getInlineText() asks
 * the session for its state and passes it to fillSnapshot(), or to emojiSnapshot() when the
 * current token is an emoji. The texts handed out live in buffers that belong to the component and
 * are reused, so a caller must copy them before the next request of that kind.
 * enableDictionaryByName() stands apart and works through the public command call.
 */
#include "engine/command/components/InlineTextComponent.h"

#include <cstdlib>
#include <cstring>

#include "engine/base/Hangul.h"
#include "engine/base/WideString.h"
#include "engine/command/components/DictionaryListComponent.h"
#include "engine/input/InputSequence.h"
#include "engine/input/SuggestionEntry.h"
#include "engine/input/TextContext.h"
#include "engine/input/TokenNode.h"
#include "engine/input/session/KeyEvent.h"
#include "engine/zomsystem/zomstrings.h"

namespace {

// A missing session and a refusal by the engine give the same status; a caller cannot tell them
// apart by the code.
constexpr CommandStatus kStatusNoSession = kStatusKeyInputRefused;
constexpr CommandStatus kStatusBadValue = kStatusKeyInputBadValue;
constexpr CommandStatus kStatusRefused = kStatusKeyInputRefused;
constexpr CommandStatus kStatusNoMemory = kStatusKeyInputNoMemory;

constexpr uint32_t kSessionOptionErrorCorrection = 130;
constexpr uint32_t kSessionOptionErrorCorrectionMode = 131;
constexpr uint32_t kSessionOptionLearnNumbers = 250;
constexpr uint32_t kMaxErrorCorrectionMode = 2;

// The composition flag bits of the snapshot and the input attributes they stand for.
constexpr uint32_t kFlagComposing = 0x1;
constexpr uint32_t kFlagUppercase = 0x2;
constexpr uint32_t kFlagLiteral = 0x4;

constexpr uint32_t kRequestBefore = 0x1;
constexpr uint32_t kRequestAfter = 0x2;
constexpr uint32_t kRequestComposition = 0x4;
constexpr uint32_t kCompositionText = 0x1;
constexpr uint32_t kCompositionKeys = 0x2;
constexpr uint32_t kCompositionFlags = 0x4;
// Unlike the three bits above, this one asks for no data: it sets the request's selection fields
// to 0.
constexpr uint32_t kCompositionClearSelection = 0x8;

CommandStatus reasonOf(EngineResult result) {
  return statusFromResult(kCommandModuleKeyInput, result);
}

bool isKorean(uint8_t languageId) { return languageId == 66 || languageId == 83; }

// Language ids whose language option means something; for the others it is stored as 0.
bool keepsLanguageOption(uint8_t languageId) {
  return languageId == 52 || languageId == 133 || (languageId >= 154 && languageId <= 160) ||
         languageId == 192 || languageId == 194;
}

// Returns 0 both without a session and when the query fails. Neither isKorean() nor
// keepsLanguageOption() accepts 0, so both cases count as an ordinary language.
uint8_t currentLanguage(SessionOperations* input) {
  uint8_t id = 0;
  if (input == nullptr || input->currentLanguageId(&id) != kResultSuccess) return 0;
  return id;
}

// The snapshot's fixed header; the arrays and texts follow it.
struct SnapshotHeader {
  const char16_t* before;
  uint64_t beforeLength;
  const char16_t* after;
  uint64_t afterLength;
  const char16_t* composition;
  const uint32_t* keys;
  const uint32_t* flags;
  uint64_t compositionLength;
};
// Eight fields of eight bytes. fillSnapshot() puts the 32-bit arrays straight after the header,
// and a build with 4-byte pointers stops here.
static_assert(sizeof(SnapshotHeader) == 64);

// Rounds up to a multiple of unit: 12 with unit 8 gives (12 + 7) / 8 * 8 = 16.
constexpr size_t roundUp(size_t value, size_t unit) { return (value + unit - 1) / unit * unit; }

// Copies count units to dst (which holds count + 1) and terminates them.
const char16_t* copyTerminated(char16_t* dst, const char16_t* src, size_t count) {
  if (count != 0) std::memcpy(dst, src, count * sizeof(char16_t));
  dst[count] = 0;
  return dst;
}

}  // namespace

// These four buffers are grown with realloc, so free is the matching release.
InlineTextComponent::~InlineTextComponent() {
  std::free(snapshot_);
  std::free(setFlags_);
  std::free(clearFlags_);
  std::free(textBuffer_);
}

// Keeps a pointer into the caller's configuration and no copy: setConfig() writes through it, so
// the configuration must outlive the binding. With null, getConfig() and setConfig() still succeed
// but do nothing.
void InlineTextComponent::bindSettings(ConfigurationRecord* configuration) {
  config_ = configuration != nullptr ? &configuration->inputManager : nullptr;
}

void InlineTextComponent::attachSession(SessionOperations* session) { session_ = session; }

void InlineTextComponent::detachSession() {
  session_ = nullptr;
  bumpRevision();
}

// Sends the stored values to the engine again. The stored record's own field mask decides which
// ones, and setConfig() never alters that mask. The status is dropped, so a refused field ends the
// pass without a report.
void InlineTextComponent::applyStoredConfig() {
  if (config_ != nullptr) {
    const ZOMInputManagerConfig stored = *config_;
    setConfig(&stored, nullptr);
  }
  bumpRevision();
}

void InlineTextComponent::onSessionStarted() { applyStoredConfig(); }

void InlineTextComponent::onKeymapsChanged(const KeymapFolderRecord*) { applyStoredConfig(); }

void InlineTextComponent::onLanguageDataLoaded(const LanguageDataRecord*) { applyStoredConfig(); }

void InlineTextComponent::onDictionaryStatesChanged() {
  if (config_ == nullptr) return;
  ZOMInputManagerConfig request{};
  // Just the language option is sent again, because its value depends on the current language,
  // which setConfig() looks up afresh.
  request.InpMgrConfig_fieldMask = kInpMgrLanguageOption;
  request.InpMgrConfig_languageOption = config_->InpMgrConfig_languageOption;
  setConfig(&request, nullptr);
}

// ---- Input-mode record.

CommandStatus InlineTextComponent::getConfig(ZOMInputManagerConfig* record) {
  if (record == nullptr) return kStatusNullArgument;
  if (config_ == nullptr) return kCommandSuccess;
  // The whole record is answered whatever the mask says; the caller's mask is put back after the
  // copy has overwritten it.
  const uint32_t mask = record->InpMgrConfig_fieldMask;
  *record = *config_;
  record->InpMgrConfig_fieldMask = mask;
  // Under a Korean language the alphabetic method is reported as the Korean one. The stored value
  // stays alphabetic, so the answer changes with the language.
  if (record->InpMgrConfig_composeWindowMode == kInputMethodAlphabetic &&
      isKorean(currentLanguage(session_))) {
    record->InpMgrConfig_composeWindowMode = kInputMethodKorean;
  }
  return kCommandSuccess;
}

// Fields are handled in a fixed order, and the first bad value or refusal ends the call. What came
// before it stays stored and sent: a mask with the CRLF field and an error correction mode of 3
// changes the CRLF setting and then returns kStatusBadValue.
CommandStatus InlineTextComponent::setConfig(const ZOMInputManagerConfig* record,
                                             ZOMInputManagerConfig* previous) {
  if (record == nullptr) return kStatusNullArgument;
  // Filled before anything changes, and with the adjustments of getConfig(): previous keeps its
  // own mask and may show the Korean method.
  if (previous != nullptr) getConfig(previous);
  if (config_ == nullptr) return kCommandSuccess;
  // A copy: record may be the stored record itself.
  const ZOMInputManagerConfig wanted = *record;
  const uint32_t mask = wanted.InpMgrConfig_fieldMask;
  // Without a session the values are just stored; applyStoredConfig() can send them once a session
  // starts.
  SessionOperations* in = session_;
  ZOMInputManagerConfig& stored = *config_;

  if ((mask & kInpMgrMergeCRLF) != 0) {
    stored.InpMgrConfig_mergeCRLFOn = wanted.InpMgrConfig_mergeCRLFOn;
    if (in != nullptr) in->setCrLfMode(wanted.InpMgrConfig_mergeCRLFOn != 0 ? 1 : 0);
  }
  if ((mask & kInpMgrErrorCorrectionMode) != 0) {
    const uint32_t mode = wanted.InpMgrConfig_errorCorrectionMode;
    if (mode > kMaxErrorCorrectionMode) return kStatusBadValue;
    stored.InpMgrConfig_errorCorrectionMode = mode;
    if (session_ != nullptr)
      session_->setOption(kSessionOptionErrorCorrectionMode, sizeof mode, &mode);
  }
  if ((mask & kInpMgrComposeWindowMode) != 0) {
    const uint32_t method = wanted.InpMgrConfig_composeWindowMode;
    // The engine is asked first, so a method it refuses never reaches the stored record.
    if (in != nullptr && in->setInputMode(method) != kResultSuccess) return kStatusRefused;
    stored.InpMgrConfig_composeWindowMode = method;
  }
  if ((mask & kInpMgrFuzzy) != 0) {
    stored.InpMgrConfig_FuzzyByte = wanted.InpMgrConfig_FuzzyByte;
    if (in != nullptr) in->setCjkInputOption(wanted.InpMgrConfig_FuzzyByte);
  }
  if ((mask & kInpMgrEnglishForCJK) != 0) {
    stored.InpMgrConfig_getEnglishForCJK = wanted.InpMgrConfig_getEnglishForCJK;
    if (in != nullptr) in->setEnglishMix(wanted.InpMgrConfig_getEnglishForCJK);
  }
  if ((mask & kInpMgrVietnameseMode) != 0) {
    stored.InpMgrConfig_vietnameseMode = wanted.InpMgrConfig_vietnameseMode;
    if (in != nullptr) in->setVietnameseMode(wanted.InpMgrConfig_vietnameseMode);
  }
  // Stored only; no engine call belongs to this field here.
  if ((mask & kInpMgrSpaceCorrection) != 0)
    stored.InpMgrConfig_spaceCorrectionOn = wanted.InpMgrConfig_spaceCorrectionOn;
  if ((mask & kInpMgrErrorCorrection) != 0) {
    // The value is stored as given, while the engine receives 0 or 1: a 5 is kept as 5 and sent as
    // 1.
    stored.InpMgrConfig_errorCorrectionOn = wanted.InpMgrConfig_errorCorrectionOn;
    const uint32_t on = wanted.InpMgrConfig_errorCorrectionOn != 0 ? 1 : 0;
    if (session_ != nullptr) session_->setOption(kSessionOptionErrorCorrection, sizeof on, &on);
  }
  if ((mask & kInpMgrLearnNumbers) != 0) {
    stored.InpMgrConfig_learnNumbers = wanted.InpMgrConfig_learnNumbers;
    const uint32_t on = wanted.InpMgrConfig_learnNumbers != 0 ? 1 : 0;
    if (session_ != nullptr) session_->setOption(kSessionOptionLearnNumbers, sizeof on, &on);
  }
  if ((mask & kInpMgrLanguageOption) != 0) {
    // Decided by the language that is current now: an option of 3 is stored and sent as 3 under
    // language 52, but as 0 under language 66.
    const uint32_t option =
        keepsLanguageOption(currentLanguage(in)) ? wanted.InpMgrConfig_languageOption : 0;
    stored.InpMgrConfig_languageOption = option;
    if (in != nullptr && in->setLanguageOption(option) != kResultSuccess) return kStatusRefused;
  }
  return kCommandSuccess;
}

// ---- Inline-text snapshot.

bool InlineTextComponent::reserveSnapshot(size_t bytes) {
  // The buffer never shrinks. Growing it may move the block, which ends the life of pointers from
  // an earlier snapshot.
  if (bytes <= snapshotCapacity_) return true;
  // The 100 spare bytes let a text grow by a few characters without another realloc.
  const size_t capacity = bytes + 100;
  auto* grown = static_cast<uint8_t*>(std::realloc(snapshot_, capacity));
  // A failed realloc leaves the old block valid, so the pointer and the capacity stay as they are.
  if (grown == nullptr) return false;
  snapshot_ = grown;
  snapshotCapacity_ = capacity;
  return true;
}

// The masks in the request choose what is answered. cursorValue is written before the kind of
// token is known, and the emoji and space cases below may set it back to 0.
CommandStatus InlineTextComponent::getInlineText(ZOMInlineTextRequest* request) {
  if (request == nullptr) return kStatusNullArgument;
  SessionOperations* in = session_;
  if (in == nullptr) return kStatusNoSession;
  InputStateRecord state;
  state.requestMask = kStateWord;
  if (const EngineResult result = in->getInputState(&state); result != kResultSuccess)
    return reasonOf(result);
  request->cursorValue = state.markedStart;
  TokenNode* node = nullptr;
  if (in->getCurrentNode(&node) == kResultSuccess && node != nullptr &&
      node->kind() == kTokenEmoji) {
    return emojiSnapshot(request, state.wordText, state.markedOffset, node);
  }
  const WideString& text = state.wordText;
  // A text that holds a space gets an empty answer: everything but the two masks is zeroed, and
  // the call still succeeds.
  for (size_t i = 0; i < text.length(); ++i) {
    if (text.data()[i] == u' ') {
      const uint32_t mask = request->mask;
      const uint32_t compositionMask = request->compositionMask;
      std::memset(request, 0, sizeof *request);
      request->mask = mask;
      request->compositionMask = compositionMask;
      return kCommandSuccess;
    }
  }
  return fillSnapshot(request, text, state.attributes, state.keyCodes, state.markedOffset);
}

// Cuts the text into before, composition and after. The first part ends at the first ambiguous
// unit or at the cursor, whichever comes first. With 5 units, units 2 and 3 ambiguous and the
// cursor at 5, the parts have lengths 2, 2 and 1. With the cursor at 1 the cut falls on a plain
// unit, the composition is empty and the lengths are 1, 0 and 4.
CommandStatus InlineTextComponent::fillSnapshot(ZOMInlineTextRequest* request,
                                                const WideString& text, const ByteArray& attributes,
                                                const WideString& keyCodes, uint64_t cursorOffset) {
  const size_t n = text.length();
  // The attribute array may be shorter than the text; units beyond it count as plain.
  auto attribute = [&](size_t i) -> uint8_t {
    return i < attributes.length() ? *attributes.at(i) : 0;
  };
  size_t split = 0;
  while (split < n && (attribute(split) & kInputAttrAmbiguous) == 0 && split < cursorOffset)
    ++split;
  size_t end = split;
  // A literal unit can continue a composition but cannot start one.
  if (end < n && (attribute(end) & kInputAttrAmbiguous) != 0) {
    while (end < n && (attribute(end) & (kInputAttrAmbiguous | kInputAttrLiteral)) != 0) ++end;
  }
  const size_t beforeLength = split;
  const size_t compositionLength = end - split;
  const size_t afterLength = n - end;

  // Keys and flags take one 32-bit word each per composition unit. The texts need n + 3 units, for
  // three terminators. With n = 5 and a composition of 2 the block is 64 + 16 + 16 = 96 bytes.
  const size_t arrays = roundUp(compositionLength * sizeof(uint32_t) * 2, 8);
  const size_t texts = roundUp((n + 3) * sizeof(char16_t), 8);
  if (!reserveSnapshot(sizeof(SnapshotHeader) + arrays + texts)) return kStatusNoMemory;

  auto* header = reinterpret_cast<SnapshotHeader*>(snapshot_);
  auto* keys = reinterpret_cast<uint32_t*>(snapshot_ + sizeof(SnapshotHeader));
  uint32_t* flags = keys + compositionLength;
  auto* units = reinterpret_cast<char16_t*>(snapshot_ + sizeof(SnapshotHeader) + arrays);
  // The texts lie in the order before, after, composition, each with its terminator. For lengths
  // 2, 1 and 2 they start at units 0, 3 and 5, and the last terminator is unit 7 of 8.
  header->before = copyTerminated(units, text.data(), beforeLength);
  header->beforeLength = beforeLength;
  header->after = copyTerminated(units + beforeLength + 1, text.data() + end, afterLength);
  header->afterLength = afterLength;
  header->composition = copyTerminated(units + beforeLength + afterLength + 2, text.data() + split,
                                       compositionLength);
  header->keys = keys;
  header->flags = flags;
  header->compositionLength = compositionLength;
  for (size_t i = 0; i < compositionLength; ++i) {
    const size_t at = split + i;
    // 0xFFFF marks a unit for which the engine gave no key code.
    keys[i] = at < keyCodes.length() ? keyCodes.data()[at] : 0xFFFF;
    const uint8_t bits = attribute(at);
    flags[i] = ((bits & kInputAttrAmbiguous) != 0 ? kFlagComposing : 0) |
               ((bits & kInputAttrUppercase) != 0 ? kFlagUppercase : 0) |
               ((bits & kInputAttrLiteral) != 0 ? kFlagLiteral : 0);
  }

  // The offset counts from the start of the whole text and is written whatever the mask says.
  // Below, parts that were not asked for stay untouched, and an empty part is answered with a null
  // pointer and length 0.
  request->cursorOffset = cursorOffset;
  if ((request->mask & kRequestBefore) != 0) {
    request->before = beforeLength != 0 ? header->before : nullptr;
    request->beforeLength = beforeLength;
  }
  if ((request->mask & kRequestAfter) != 0) {
    request->after = afterLength != 0 ? header->after : nullptr;
    request->afterLength = afterLength;
  }
  if ((request->mask & kRequestComposition) != 0) {
    const uint32_t parts = request->compositionMask;
    const bool any = compositionLength != 0;
    if ((parts & kCompositionText) != 0) request->composition = any ? header->composition : nullptr;
    if ((parts & kCompositionKeys) != 0) request->compositionKeys = any ? keys : nullptr;
    if ((parts & kCompositionFlags) != 0) request->compositionFlags = any ? flags : nullptr;
    if ((parts & (kCompositionText | kCompositionKeys | kCompositionFlags)) != 0)
      request->compositionLength = compositionLength;
    if ((parts & kCompositionClearSelection) != 0) {
      request->selectionStart = 0;
      request->selectionLength = 0;
    }
  }
  // Must follow the filling above, since it may swap request->before for the composed text.
  composeKoreanBefore(request);
  return kCommandSuccess;
}

// The jamo typed before the composition are shown as syllables; a text too long for the composed
// buffer stays as typed.
void InlineTextComponent::composeKoreanBefore(ZOMInlineTextRequest* request) {
  if ((request->mask & kRequestBefore) == 0 || request->before == nullptr) return;
  if (!isKorean(currentLanguage(session_))) return;
  if (request->beforeLength + 1 > kTextUnits) return;
  // The pointer is swapped only on a result of 1; otherwise it goes on pointing at the typed jamo
  // in the snapshot.
  if (hangulComposeJamo(request->before, composedBefore_) == 1) request->before = composedBefore_;
}

// An emoji run: the caller is shown the characters before the cursor back to the previous space
// and those after it up to the next space token.
CommandStatus InlineTextComponent::emojiSnapshot(ZOMInlineTextRequest* request,
                                                 const WideString& text, uint64_t cursorOffset,
                                                 TokenNode* node) {
  const size_t textLength = text.length() < kTextUnits ? text.length() : kTextUnits;
  const WideString& tokenText = node->token()->text();
  const size_t tokenLength = tokenText.length() < kTextUnits ? tokenText.length() : kTextUnits;

  size_t i = 0;
  // The cursor may lie beyond the part of the text that is used, so it is clamped before the
  // backward search for a space.
  const size_t limit = cursorOffset < textLength ? cursorOffset : textLength;
  while (i < limit && text.data()[limit - 1 - i] != u' ') ++i;
  // Starts with the units of the token past the first i: 2 for a token of 4 units and i = 2. Each
  // following node before the next space token then adds one.
  size_t j = i < tokenLength ? tokenLength - i : 0;
  bool following = false;
  for (TokenNode* next = node->next(); next != nullptr && next->kind() != kTokenSpace;
       next = next->next()) {
    ++j;
    following = true;
  }
  // With nothing on one side of the cursor the request keeps its masks and texts; getInlineText()
  // has written just cursorValue.
  if (i == 0 || j == 0) return kCommandSuccess;

  // The caller's mask is replaced, and the cursor offset counts from the start of the run and not
  // from the start of the text.
  request->mask = kRequestBefore | kRequestAfter | kRequestComposition;
  request->cursorOffset = i;
  request->cursorValue = 0;
  if (following) {
    // From the cursor in the copied text; both runs bounded by what was copied.
    const size_t start = limit - i;
    // With 8 units in use, the cursor at 5 and j = 4, only 8 - 5 = 3 units are copied.
    const size_t afterCount = j < textLength - limit ? j : textLength - limit;
    request->after = copyTerminated(afterText_, text.data() + limit, afterCount);
    request->before = copyTerminated(beforeText_, text.data() + start, i);
    request->afterLength = afterCount;
  } else {
    // Without a following node, j is above 0 only when i is below tokenLength. So beforeCount
    // equals i here, and the beforeLength set after both branches is right for this one too.
    const size_t beforeCount = i < tokenLength ? i : tokenLength;
    const size_t afterCount = j < tokenLength - beforeCount ? j : tokenLength - beforeCount;
    request->after = copyTerminated(afterText_, tokenText.data() + beforeCount, afterCount);
    request->before = copyTerminated(beforeText_, tokenText.data(), beforeCount);
    request->afterLength = afterCount;
  }
  request->beforeLength = i;
  return kCommandSuccess;
}

// ---- Attributes, state bits and buffer texts.

CommandStatus InlineTextComponent::setCompositionFlags(const CompositionFlagsRecord& record) {
  SessionOperations* in = session_;
  if (in == nullptr) return kStatusNoSession;
  const size_t n = record.count;
  if (n != 0 && record.flags == nullptr) return kStatusNullArgument;
  // Both arrays share one capacity. Each new pointer is stored as soon as its realloc succeeds,
  // because the old block is gone by then. The capacity rises only when both have grown, so a
  // half-failed attempt is repeated by the next call.
  if (n + 10 > flagCapacity_) {
    auto* set = static_cast<uint8_t*>(std::realloc(setFlags_, n + 10));
    if (set != nullptr) setFlags_ = set;
    auto* clear = static_cast<uint8_t*>(std::realloc(clearFlags_, n + 10));
    if (clear != nullptr) clearFlags_ = clear;
    if (set == nullptr || clear == nullptr) return kStatusNoMemory;
    flagCapacity_ = n + 10;
  }
  if (n != 0) {
    std::memset(setFlags_, 0, n);
    std::memset(clearFlags_, 0, n);
  }
  // Each unit gets both attributes decided, either set or cleared. A flag of 0x1 sets the
  // ambiguous attribute and clears the uppercase one. The literal bit enters neither mask, so that
  // attribute is not changed from here.
  for (size_t i = 0; i < n; ++i) {
    const uint32_t flag = record.flags[i];
    ((flag & kFlagComposing) != 0 ? setFlags_ : clearFlags_)[i] |= kInputAttrAmbiguous;
    ((flag & kFlagUppercase) != 0 ? setFlags_ : clearFlags_)[i] |= kInputAttrUppercase;
  }
  const EngineResult result = in->applyAttributeMasks(0, n, setFlags_, clearFlags_);
  // Done before the result is looked at, so a refused change counts as a new revision too.
  bumpRevision();
  return reasonOf(result);
}

CommandStatus InlineTextComponent::getInputStateBits(InputStateBitsRecord* record) {
  if (record == nullptr) return kStatusNullArgument;
  SessionOperations* in = session_;
  if (in == nullptr) return kStatusNoSession;
  InputStateRecord state;
  state.requestMask = record->requestMask;
  const EngineResult result = in->getInputState(&state);
  if (result != kResultSuccess) return reasonOf(result);
  // Just the mask of what the engine answered goes back; the texts it may have filled in are
  // dropped with the local record.
  record->answeredMask = state.answeredMask;
  return kCommandSuccess;
}

CommandStatus InlineTextComponent::answerText(ZOMTextRecord* record, const WideString& text) {
  const size_t n = text.length();
  // An empty text leaves the record untouched, so the caller must have set its length to 0
  // beforehand.
  if (n == 0) return kCommandSuccess;
  // One buffer serves both getBufferText() and getCompositionText(), so either call replaces the
  // text of the other. No terminator is written; the reader has to go by the length.
  auto* grown = static_cast<char16_t*>(std::realloc(textBuffer_, n * sizeof(char16_t)));
  if (grown == nullptr) return kStatusNoMemory;
  textBuffer_ = grown;
  std::memcpy(textBuffer_, text.data(), n * sizeof(char16_t));
  record->text = textBuffer_;
  record->length = n;
  return kCommandSuccess;
}

CommandStatus InlineTextComponent::getBufferText(ZOMTextRecord* record) {
  if (record == nullptr) return kStatusNullArgument;
  SessionOperations* in = session_;
  if (in == nullptr) return kStatusNoSession;
  WideString text;
  if (const EngineResult result = in->getInputText(&text); result != kResultSuccess)
    return reasonOf(result);
  return answerText(record, text);
}

CommandStatus InlineTextComponent::getCompositionText(ZOMTextRecord* record) {
  if (record == nullptr) return kStatusNullArgument;
  SessionOperations* in = session_;
  if (in == nullptr) return kStatusNoSession;
  WideString text;
  // The answer is the text up to the cursor, which can differ from the composition part that
  // fillSnapshot() cuts out.
  if (const EngineResult result = in->getTextUpToCursor(&text); result != kResultSuccess)
    return reasonOf(result);
  return answerText(record, text);
}

CommandStatus InlineTextComponent::setBufferText(const BufferTextRecord& record) {
  SessionOperations* in = session_;
  if (in == nullptr) return kStatusNoSession;
  WideString text;
  // A null text is accepted and replaces the buffer with an empty one. No length is passed to
  // assign(), so the text has to be zero-terminated.
  if (record.text != nullptr && !text.assign(record.text)) return kStatusNoMemory;
  return reasonOf(in->replaceText(text, record.position, record.value));
}

// Enables the first dictionary with exactly this name and asks for the front of the order. A name
// that is null or not listed gives 0xFFFFFFFF, which is negative as a signed value and so reads as
// a failure like the other error statuses.
CommandStatus enableDictionaryByName(const char* name) {
  constexpr CommandStatus kNotFound = 0xFFFFFFFFu;
  ZOMDictionaryListHandle handle{};
  const CommandStatus listed =
      ZOMEngine_Call(ZOM_CMD_GET_DICTIONARY_LIST, reinterpret_cast<uintptr_t>(&handle), 0);
  if (static_cast<int32_t>(listed) < 0) return listed;
  if (handle.count == 0) return kNotFound;
  CommandStatus status = kNotFound;
  for (uint64_t i = 0; i < handle.count; ++i) {
    // Starts as a mismatch, so an entry counts as found only after the comparison has written 0.
    int32_t difference = 1;
    if (name == nullptr || handle.entries[i].name == nullptr ||
        ZOM_STATUS_FAILED(ZOMStrings_Compare8(handle.entries[i].name, name, &difference)) ||
        difference != 0) {
      continue;
    }
    // Starts from the listed state, because it carries the record id by which the dictionary is
    // found again. The mask limits the change to the two fields set below.
    ZOMDictionaryState state = handle.states[i];
    state.fieldMask = kDictionaryStateEnabled | kDictionaryStatePriority;
    state.enabled = 1;
    state.priority = 0;
    status = ZOMEngine_Call(ZOM_CMD_SET_DICTIONARY_STATES, reinterpret_cast<uintptr_t>(&state), 1);
    // A status that is not negative counts as done and is reported as plain success.
    if (static_cast<int32_t>(status) >= 0) status = kCommandSuccess;
    break;
  }
  // The listing is released on every road, also when the state change failed.
  ZOMEngine_FreeResult(&handle);
  return status;
}
