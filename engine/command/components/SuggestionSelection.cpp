// Choosing a candidate: committing it through the session (selectCandidate) or applying it to the
// composition (applyCandidate), and the text edit result both hand back.
#include <cstring>

#include "engine/base/UnicodeCase.h"
#include "engine/command/ResultBlock.h"
#include "engine/command/components/SuggestionComponent.h"
#include "engine/core/UserWordRecords.h"
#include "engine/input/session/KeyEvent.h"

namespace {

// Commit flags.
constexpr uint32_t kCommitAppendSpace = 0x04;
// These bits are added to the flags the caller put in the request; commitSelected chooses them
// from the kind of id, the entry's kind and the mode.
constexpr uint32_t kCommitAlternative = 0x10;
constexpr uint32_t kCommitContextEntry = 0x20;
constexpr uint32_t kCommitComposing = 0x40;
constexpr uint32_t kCommitKeySequence = 0x80;
constexpr uint32_t kCommitCorrection = 0x100;
constexpr uint32_t kCommitKind28 = 0x800;

constexpr uint32_t kEntryFlagAlternative = 0x40;
constexpr uint32_t kKeyModeSubstitution = 4;
constexpr uint32_t kResultKindComposing = 32;
constexpr uint32_t kCloseCompositionRecord = 8;
constexpr uint32_t kOptionApplyCandidate = 190;
constexpr int32_t kPositionAtCursor = -1;

constexpr uint8_t kTextEditRecordBytes = 64;
// The text is written directly behind the record at this offset, so a record of another size would
// overlap the text or leave a gap.
static_assert(sizeof(KeyResultRecord) == kTextEditRecordBytes);

CommandStatus suggestionStatus(EngineResult result) {
  return statusFromResult(kCommandModuleSuggestion, result);
}

bool isKanaMode(uint32_t mode) { return mode == 256 || mode == 512 || mode == 1024; }

// The lists whose candidates carry an id kind.
struct KindLists {
  // Positions from count on hold 0, which is itself a valid list index, so a loop must stop at
  // count and not at a zero.
  size_t lists[3];
  size_t count;
};

// Tells in which lists an id of the given kind can be found. Candidate ids are shared by lists 0,
// 4 and 5; an unknown kind gives false and leaves out unchanged.
bool listsOfKind(uint32_t idKind, KindLists* out) {
  switch (idKind) {
    case kIdKindCandidate:
      *out = {{0, 4, 5}, 3};
      return true;
    case kIdKindSegment:
      *out = {{1, 0, 0}, 1};
      return true;
    case kIdKindKeyInput:
      *out = {{2, 0, 0}, 1};
      return true;
    case kIdKindWordList:
      *out = {{3, 0, 0}, 1};
      return true;
    default:
      return false;
  }
}

void upperInPlace(char16_t* unit) {
  char16_t upper[2] = {};
  // A character whose upper case is not exactly one unit stays as it is, so changing case never
  // changes the length of the text.
  if (unicodeToUpperChar(*unit, upper) == 1) *unit = upper[0];
}

}  // namespace

// The text edit result: one record and its text in one result block of the handle.
CommandStatus writeTextEditResult(KeyResultHandle* handle, const uint64_t (&values)[5],
                                  const char16_t* text, uint64_t length, uint32_t kind) {
  // One unit is added for the terminator: a text of 5 units needs 64 + 6 * 2 = 76 bytes.
  const uint64_t units = length + 1;
  ResultBlock* block =
      ZOMEngine_AllocResult(handle, kTextEditRecordBytes + units * sizeof(char16_t));
  if (block == nullptr) return kStatusResultNoMemory;
  block->kind = kResultKindPlain;
  block->count = 1;
  block->handleSize = sizeof(KeyResultHandle);
  auto* record = reinterpret_cast<KeyResultRecord*>(block->payload());
  auto* copy = reinterpret_cast<char16_t*>(block->payload() + kTextEditRecordBytes);
  for (size_t i = 0; i < 5; ++i) record->values[i] = values[i];
  record->text = copy;
  if (length != 0 && text != nullptr) {
    std::memcpy(copy, text, length * sizeof(char16_t));
    copy[length] = 0;
    // textUnits counts the terminator too, so 5 characters are reported as 6.
    record->textUnits = units;
  }
  record->kind = kind;
  handle->count = 1;
  return kCommandSuccess;
}

const SuggestionComponent::Slot* SuggestionComponent::selectableSlot(uint32_t listId,
                                                                     uint32_t candidateId) const {
  KindLists kinds{};
  // The list id must equal the current revision, so ids from an earlier round of lists are refused
  // even if their slot is in use again.
  if (!listsOfKind(idKindOf(candidateId), &kinds) || listId != currentRevision()) return nullptr;
  for (size_t i = 0; i < kinds.count; ++i) {
    const size_t n = kinds.lists[i];
    // Lists that share an id kind may have been built at different times; only those built under
    // this list id are searched.
    if (lists_[n].listId != listId) continue;
    if (const Slot* slot = publishedSlot(n, candidateId); slot != nullptr) return slot;
  }
  return nullptr;
}

void SuggestionComponent::expandAutoText(SuggestionEntry* entry) {
  // Cleared first, so each early return leaves 0 and a non-zero value means that the text really
  // was replaced.
  entry->recordedValue = 0;
  AutoTextResult found;
  uint32_t value = 0;
  const char16_t* shortcut = textOrEmpty(entry->text);
  if (session_->getAutoText(shortcut, &found, &value) != kResultSuccess ||
      found.expansion == nullptr || value == 0) {
    return;
  }
  // An expansion that does not fit the work buffer is not expanded: the entry is committed as
  // typed rather than cut.
  if (found.expansionLength >= kAutoTextUnits) return;
  // shortcut points into the entry's text, so it has to be used before the assign below replaces
  // that text.
  session_->countAutoTextUse(shortcut, 1);
  char16_t expansion[kAutoTextUnits] = {};
  const size_t length = found.expansionLength;
  std::memcpy(expansion, found.expansion, length * sizeof(char16_t));
  const WideString& typed = entry->text;
  // The expansion follows the case of what was typed. If brb stands for "be right back", Brb gives
  // "Be right back" and BRB "BE RIGHT BACK". Two capitals alone raise only the first letter, since
  // three are needed for the whole text. The caller guarantees that the text is not empty.
  if (length != 0 && unicodeIsUpperCase(typed.data()[0]) != 0) {
    upperInPlace(&expansion[0]);
    if (typed.length() >= 3 && unicodeIsUpperCase(typed.data()[1]) != 0 &&
        unicodeIsUpperCase(typed.data()[2]) != 0) {
      for (size_t i = 1; i < length; ++i) upperInPlace(&expansion[i]);
    }
  }
  if (!entry->text.assign(expansion, length)) return;
  entry->recordedValue = value;
}

// Checks the id, lets the session learn from the choice, expands auto text and then commits. An
// error from a learning step ends the call before anything is committed.
CommandStatus SuggestionComponent::selectCandidate(const ZOMSelectionRequest* request,
                                                   KeyResultHandle* result) {
  if (request == nullptr) return kStatusNullArgument;
  const uint32_t idKind = idKindOf(request->candidateId);
  KindLists kinds{};
  if (!listsOfKind(idKind, &kinds)) return kStatusSuggestionBadArgument;
  const Slot* slot = selectableSlot(request->listId, request->candidateId);
  if (slot == nullptr || session_ == nullptr) return kStatusStaleCandidate;
  SuggestionEntry* entry = slot->entry;

  // selection_ is a member reused for each choice, so what the last one left is released before
  // the new values go in.
  selection_.release();
  selection_.init();
  selection_.entry = entry;
  selection_.commitFlags =
      request->commitFlags | (request->appendSpace != 0 ? kCommitAppendSpace : 0);
  const uint32_t mode = composeWindowMode();

  if (entry->companionText.isNonEmpty()) {
    const EngineResult stored =
        session_->storeWordPair(textOrEmpty(entry->text), textOrEmpty(entry->companionText));
    if (stored != kResultSuccess) return suggestionStatus(stored);
  }
  const uint32_t slotIndex = slotOf(request->candidateId);
  // Learning needs a candidate other than the first, and a first one of equal length: with "cat"
  // in slot 0, choosing "car" is learned and choosing "cart" is not.
  if (slotIndex > 0 && mode == kKeyModeSubstitution && slots_[0].free == 0 &&
      slots_[0].entry != nullptr && slots_[0].entry->text.length() == entry->text.length()) {
    const EngineResult learned = session_->learnKeySubstitution(
        textOrEmpty(entry->text), entry->text.length(), textOrEmpty(slots_[0].entry->text),
        slots_[0].entry->text.length());
    if (learned != kResultSuccess) return suggestionStatus(learned);
  }
  if (entry->text.isNonEmpty()) {
    const EngineResult noted =
        session_->addNaviSelection(entry->companionId, textOrEmpty(entry->text));
    if (noted != kResultSuccess) return suggestionStatus(noted);
  }
  // Expansion comes after the learning calls, which thus see the text as typed, and before the
  // commit, which thus gets the expansion.
  if ((entry->kind == kSuggestionAutoTextAlt || entry->kind == kSuggestionAutoText) &&
      entry->text.isNonEmpty()) {
    expandAutoText(entry);
  }
  return commitSelected(*request, idKind, entry, result);
}

CommandStatus SuggestionComponent::commitSelected(const ZOMSelectionRequest& request,
                                                  uint32_t idKind, SuggestionEntry* entry,
                                                  KeyResultHandle* result) {
  const uint32_t mode = composeWindowMode();
  const int32_t kind = entry->kind;
  // A reference into selection_, so the bits raised below reach prepareCandidateCommit and
  // commitCandidate.
  uint32_t& flags = selection_.commitFlags;
  // Segments and word list candidates skip this block and are committed with the request's flags
  // alone.
  if (idKind == kIdKindCandidate || idKind == kIdKindKeyInput) {
    const bool alternative =
        idKind == kIdKindCandidate
            ? (kind == 1 || kind == 26) && (entry->flags & kEntryFlagAlternative) != 0
            : kind == 21;
    if (alternative) flags |= kCommitAlternative;
    if (kind == kSuggestionContextEntry) flags |= kCommitContextEntry;
    if (mode != 1) flags |= kCommitComposing;
    if (idKind == kIdKindCandidate && kind == kSuggestionKeySequence) flags |= kCommitKeySequence;
    if (idKind == kIdKindKeyInput && kind == 20) flags |= kCommitCorrection;
    if (kind == 28) flags |= kCommitKind28;
  }

  const bool closesComposition =
      kind == kSuggestionTypedWord && session_->hasOpenComposition() != 0;
  EngineResult status = kResultSuccess;
  // A typed word whose composition is still open is finished by closing the composition, without
  // prepare or commit. The space asked for is then sent as a key press.
  if (closesComposition) {
    const uint32_t close[1] = {kCloseCompositionRecord};
    session_->closeComposition(close);
    if (request.appendSpace != 0) {
      KeyEvent space;
      space.character = u' ';
      space.effectiveCharacter = u' ';
      session_->processKey(&space, kPositionAtCursor, nullptr);
    }
  } else {
    status = session_->prepareCandidateCommit(&selection_);
    // Set after the prepare call, which fills selection_ and could otherwise overwrite it.
    if (kind == 8) selection_.deleteBefore = 1;
    if (status != kResultSuccess) return suggestionStatus(status);
  }

  // The result is written between prepare and commit: if its block cannot be allocated,
  // commitCandidate is not reached.
  if (result != nullptr) {
    const KeyInputResult& r = selection_;
    const bool plain = mode == 1;
    // In mode 1 the last three numbers are reported as 0 and the record gets a fixed kind instead
    // of the composition state.
    const uint64_t values[5] = {r.deleteBefore, r.deleteAfter, plain ? 0 : r.consumed,
                                plain ? 0 : r.compositionValue, plain ? 0 : r.compositionEnd};
    const CommandStatus written = writeTextEditResult(
        result, values, r.text.data(), r.text.length(),
        plain ? kResultKindComposing : static_cast<uint32_t>(r.compositionState));
    if (written != kCommandSuccess) return written;
  }
  if (!closesComposition) status = session_->commitCandidate(&selection_);
  if (status == kResultSuccess && mode != 0 && mode != 1) {
    // In the kana modes the length is the number of bits set in the character mask, so 0b1011
    // counts as 3; otherwise it is the text length.
    const uint32_t units = isKanaMode(mode)
                               ? static_cast<uint32_t>(__builtin_popcount(entry->characterMask))
                               : static_cast<uint32_t>(entry->text.length() & 0xFF);
    session_->phraseUse(static_cast<uint16_t>(entry->selectionValue), entry->sourceFlag,
                        static_cast<uint8_t>(units));
  }
  if (status != kResultSuccess) return suggestionStatus(status);
  // Candidate state and segments are reset only after a successful commit, and not in modes 0 and
  // 1.
  if (mode != 0 && mode != 1) {
    session_->resetCandidateState();
    session_->clearSegments();
  }
  return kCommandSuccess;
}

const SuggestionComponent::Slot* SuggestionComponent::currentCandidateSlot(
    uint32_t listId, uint32_t candidateId, CommandStatus* status) const {
  if (idKindOf(candidateId) != kIdKindCandidate) {
    *status = kStatusSuggestionBadArgument;
    return nullptr;
  }
  // An id of the right kind that is no longer current is reported as stale, so a caller can tell
  // an outdated list from a wrong argument.
  const Slot* slot = isCurrentList(listId) ? selectableSlot(listId, candidateId) : nullptr;
  *status = slot != nullptr ? kCommandSuccess : kStatusStaleCandidate;
  return slot;
}

CommandStatus SuggestionComponent::applyCandidate(uint32_t listId, uint32_t candidateId) {
  CommandStatus status = kCommandSuccess;
  const Slot* slot = currentCandidateSlot(listId, candidateId, &status);
  if (slot == nullptr) return status;
  if (session_ == nullptr) return kStatusStaleCandidate;
  SuggestionEntry* entry = slot->entry;
  // The option's value is the entry pointer itself, hence the address of the local and the size of
  // a pointer; the entry stays owned by its list.
  return suggestionStatus(
      session_->setOption(kOptionApplyCandidate, sizeof(entry), static_cast<void*>(&entry)));
}
