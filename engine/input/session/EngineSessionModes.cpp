// The session's composition modes, the kana variant cycles and bracket pairs of the Japanese
// modes, and the composition-state and segment upkeep that a mode switch runs.
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "input/session/EngineSession.h"

namespace {

// Each cycle maps every kana to the next one and the last back to the first.
constexpr std::u16string_view kKanaCycles[] = {
    u"ぁあ",   u"ぃい",   u"うぅゔ", u"ぇえ", u"ぉお",   u"かが",   u"きぎ",   u"くぐ",
    u"けげ",   u"こご",   u"さざ",   u"しじ", u"すず",   u"せぜ",   u"そぞ",   u"ただ",
    u"ちぢ",   u"つっづ", u"てで",   u"とど", u"はばぱ", u"ひびぴ", u"ふぶぷ", u"へべぺ",
    u"ほぼぽ", u"やゃ",   u"ゆゅ",   u"よょ", u"わゎ"};

// The opening mark comes first because loadBracketPairs uses it as the key: 0x300C leads to
// 0x300D, but not the other way round.
constexpr char16_t kBracketPairs[][2] = {
    {0xFF08, 0xFF09}, {0x3010, 0x3011}, {0x300E, 0x300F}, {0x300A, 0x300B}, {0x201C, 0x201D},
    {0x300C, 0x300D}, {0x3008, 0x3009}, {0xFF5B, 0xFF5D}, {0xFF3B, 0xFF3D}, {0x0028, 0x0029},
    {0x226A, 0x226B}, {0xFF62, 0xFF63}, {0x007B, 0x007D}, {0x005B, 0x005D}, {0xFF1C, 0xFF1E},
    {0x2018, 0x2019}, {0x3014, 0x3015}};

bool isJapaneseMode(uint32_t mode) {
  return mode == kModeJapaneseKana || mode == kModeJapaneseRomaji || mode == kModeJapaneseService;
}

bool isSentenceMode(uint32_t mode) {
  return mode == kModePinyinSentence || mode == kModeZhuyinSentence;
}

}  // namespace

void EngineSession::loadKanaVariants() {
  for (std::u16string_view cycle : kKanaCycles) {
    for (size_t i = 0; i < cycle.size(); ++i) {
      // The remainder closes the cycle: は leads to ば, ば to ぱ, and ぱ, at index 2 of 3, back to
      // index 0.
      kanaVariants_.emplace(cycle[i], cycle[(i + 1) % cycle.size()]);
    }
  }
}

void EngineSession::loadBracketPairs() {
  for (const auto& pair : kBracketPairs) bracketPairs_.emplace(pair[0], pair[1]);
}

// A character without variants comes back unchanged. So does every character until a Japanese mode
// has been set, as the table is empty before that.
char16_t EngineSession::nextKanaVariant(char16_t character) const {
  const auto found = kanaVariants_.find(character);
  return found != kanaVariants_.end() ? found->second : character;
}

EngineResult EngineSession::setInputMode(uint32_t mode) {
  // Must run before the new mode is stored: setCompositionState reads compositionMode_ to decide
  // whether sentence candidates have to be deleted, and that depends on the mode being left.
  setCompositionState(kCompositionDrop);
  compositionMode_ = mode;
  if (!input_.keyAlternatives.empty()) {
    input_.keyAlternatives.clear();
    input_.keyAttributes.release();
  }
  input_.compositionType = 1;
  input_.prefixLength = 0;
  input_.sentenceState = 0;
  input_.keyCursor = 0;
  input_.keyCount = 0;
  input_.compositionCursor = 0;
  input_.compositionLength = 0;
  input_.contextWordCount = 0;
  input_.committedText.clear();
  input_.compositionText.clear();
  input_.keyText.clear();
  std::memset(input_.keyBuffer, 0, sizeof input_.keyBuffer);
  input_.selectedSegment = -1;

  // The result is kept and returned last, so the session has switched and the Japanese tables are
  // loaded even if the core is missing or refuses the mode.
  const EngineResult result =
      engineCore_ != nullptr ? engineCore_->setInputMode(mode) : kResultNoManager;
  if (isJapaneseMode(mode)) {
    if (kanaVariants_.empty()) loadKanaVariants();
    if (bracketPairs_.empty()) loadBracketPairs();
  }
  return result;
}

// Overwrites one unit in the key buffer, the key text and the composition text, each only where
// its cursor has a unit before it. The index receives the place in the composition: cursor 3 gives
// 2, and 0 if nothing was changed there.
char16_t EngineSession::replaceKeyBeforeCursor(uint64_t* index, char16_t character) {
  uint64_t written = 0;
  const uint64_t key = input_.keyCursor;
  if (key != 0 && key < kInputBufferUnits) {
    input_.keyBuffer[key - 1] = character;
    if (key - 1 < input_.keyText.length()) *input_.keyText.pointerAt(key - 1) = character;
  }
  const uint64_t at = input_.compositionCursor;
  if (at != 0 && at - 1 < input_.compositionText.length()) {
    *input_.compositionText.pointerAt(at - 1) = character;
    written = at - 1;
  }
  if (index != nullptr) *index = written;
  // The order matters: resetCandidateState sets keepSegmentation to 0 for up to 20 keys. Run
  // first, it would make clearSegments wipe segments that were meant to be kept.
  clearSegments();
  resetCandidateState();
  return character;
}

EngineResult EngineSession::setCompositionState(int32_t state) {
  input_.compositionState = state;
  // Any other state is only stored; the clean-up below belongs to dropping the composition.
  if (state != kCompositionDrop) {
    // pending: accepting the composition as typed text (state 4) comes with key processing
    return kResultSuccess;
  }
  // The keys themselves are left to the caller: a mode switch empties the key buffer anyway.
  input_.keepSegmentation = 0;
  input_.committedText.clear();
  input_.converterFlag = 0;
  input_.pieceLengths = {};
  std::memset(input_.commitHistory, 0, sizeof input_.commitHistory);
  input_.commitCount = 0;
  input_.sentenceState = 0;
  if (isSentenceMode(compositionMode_)) input_.deleteSentenceCandidates();
  input_.compositionType = 1;
  return kResultSuccess;
}

void EngineSession::clearSegments() {
  if (input_.keepSegmentation == 1) return;
  // Japanese modes use 40 segment entries, the others 20. Only the per-entry loop depends on this;
  // the shared text and the counts are cleared whole.
  const size_t count = isJapaneseMode(compositionMode_) ? 40 : 20;
  SegmentArray& segments = input_.segments;
  for (size_t i = 0; i < count; ++i) {
    segments.segment[i].text.clear();
    segments.segment[i].flag = 0;
    segments.index[i] = 0;
  }
  std::memset(segments.text, 0, sizeof segments.text);
  segments.segmentCount = 0;
  segments.secondCount = 0;
  segments.flag = 0;
  input_.toneState = 0;
}

void EngineSession::resetCandidateState() {
  // With 21 keys or more the flag survives, so a segmentation marked as kept also outlasts the
  // next clearSegments.
  if (input_.keyCount <= 20) input_.keepSegmentation = 0;
  if (engineCore_ != nullptr) engineCore_->resetRequestState();
}
