// The small candidate lists key input builds in list 2 (space and error correction, the typed
// key), the spelling of the composition, and the conversion and revert of the composition.
#include <cstring>

#include "engine/command/components/SuggestionComponent.h"
#include "engine/input/TokenNode.h"

namespace {

// Both builders of key input candidates share this list and clear it on entry, so building one
// kind discards the other.
constexpr size_t kKeyInputList = 2;
constexpr uint32_t kKeySkipsSpaceCorrection = 0x1;
// Includes the closing zero, which leaves 11 usable units.
constexpr size_t kCorrectionTextUnits = 12;
constexpr uint32_t kTypeCorrection = 11;
constexpr uint32_t kTypeTyped = 1;
constexpr uint32_t kTypeAlternative = 17;
constexpr uint32_t kTypeTransliteration = 35;
constexpr uint32_t kTypeTriggered = 21;
constexpr int32_t kKindCorrectionSpaced = 8;
constexpr int32_t kKindCorrection = 20;
constexpr int32_t kKindTriggered = 21;
constexpr uint32_t kEntryFlagAlternative = 0x40;
constexpr int32_t kStateFinishedAtEnd = 8;
constexpr int32_t kStateEnded = 16;
constexpr uint8_t kCommandModuleInput = 0x06;
// Results of a conversion or revert that does not apply: no usable text, no usable segment.
constexpr EngineResult kResultNoText = 110;
constexpr EngineResult kResultNoSegment = 7;

// Conversion kinds and the reading modes they use.
constexpr uint32_t kConvertWhole = 33;
constexpr uint32_t kConvertSentence = 25;

// The two status helpers differ only in the module they attach to a result. Conversions and
// reverts mostly report under the suggestion module, spelling and the removal of composed
// characters under the input module.
CommandStatus suggestionStatus(EngineResult result) {
  return statusFromResult(kCommandModuleSuggestion, result);
}

CommandStatus inputStatus(EngineResult result) {
  return statusFromResult(kCommandModuleInput, result);
}

// Maps a conversion kind to the mode passed to replaceReading: 33 gives 8, 21 gives 2, 25 gives 6
// and 26 gives 1. Zero marks an unknown kind, which convertText refuses.
int32_t conversionMode(uint32_t kind) {
  switch (kind) {
    case kConvertWhole:
      return 8;
    case 21:
      return 2;
    case kConvertSentence:
      return 6;
    case 26:
      return 1;
    default:
      return 0;
  }
}

}  // namespace

// Finds the stored entry behind the newest list item through its candidate id. It returns null for
// an empty list; callers use the result untested, so call it only straight after a successful
// publishEntry.
SuggestionEntry* SuggestionComponent::lastPublished(size_t n) {
  const CandidateList& list = lists_[n];
  if (list.count == 0) return nullptr;
  return slots_[slotOf(list.entries[list.count - 1].candidateId)].entry;
}

// A list item carries its own text and length beside those of the stored entry. Call this after
// changing the stored text of the newest item, or the list goes on showing the earlier text.
void SuggestionComponent::refreshLastText(size_t n) {
  CandidateList& list = lists_[n];
  if (list.count == 0) return;
  CandidateListEntry& entry = list.entries[list.count - 1];
  const SuggestionEntry* e = slots_[slotOf(entry.candidateId)].entry;
  entry.text = textOrEmpty(e->text);
  entry.length = e->text.length();
}

// Empties the caller's result as well as the list, so the early successful returns in the builders
// hand back a valid empty result.
void SuggestionComponent::startList(size_t n, CandidateListResult* result) {
  clearList(n);
  result->listId = currentRevision();
  result->first = nullptr;
  result->count = 0;
}

// Space corrections must come first, because the error correction step looks at result->first and
// builds its text on it. With space correction off, error correction does not run either, whatever
// its own switch says. Null keys are accepted when the count is 0.
CommandStatus SuggestionComponent::buildKeyInputCandidates(const ZOMKeyRecord* keys, uint64_t count,
                                                           CandidateListResult* result,
                                                           const uint32_t* activeIds) {
  if (result == nullptr || (keys == nullptr && count != 0)) return kStatusNullArgument;
  startList(kKeyInputList, result);
  if (inputConfig_ == nullptr || inputConfig_->InpMgrConfig_spaceCorrectionOn == 0 ||
      session_ == nullptr) {
    return kCommandSuccess;
  }
  const CommandStatus spaced = addSpaceCorrections(keys, count, result);
  if (spaced != kCommandSuccess || inputConfig_->InpMgrConfig_errorCorrectionOn == 0) {
    return spaced;
  }
  return addErrorCorrection(keys, count, result, activeIds);
}

CommandStatus SuggestionComponent::addSpaceCorrections(const ZOMKeyRecord* keys, uint64_t count,
                                                       CandidateListResult* result) {
  // In these languages no space corrections are made, but the caller still goes on to error
  // correction.
  if (session_->isWordLanguageAOrI(nullptr)) return kCommandSuccess;
  for (uint64_t i = 0; i < count; ++i) {
    if ((keys[i].flags & kKeySkipsSpaceCorrection) != 0) continue;
    char16_t text[kCorrectionTextUnits] = {};
    uint8_t spaceBefore = 0;
    const auto character = static_cast<char16_t>(keys[i].character);
    // A key without a spacing rule adds nothing, so the result can hold fewer candidates than
    // there were keys.
    if (!session_->punctuationSpacing(character, text, kCorrectionTextUnits, &spaceBefore)) {
      continue;
    }
    const CommandStatus status = publishEntry(kKeyInputList, kIdKindKeyInput, nullptr,
                                              kTypeCorrection, result, kStatusListNoMemory);
    if (status != kCommandSuccess) return status;
    SuggestionEntry* e = lastPublished(kKeyInputList);
    // The kind tells whether the correction has a space before it; the candidate type is the same
    // in both cases.
    e->kind = spaceBefore != 0 ? kKindCorrectionSpaced : kKindCorrection;
    // Closing the buffer by hand bounds the length count at 11, even if all 12 units were filled.
    text[kCorrectionTextUnits - 1] = 0;
    size_t length = 0;
    while (length < kCorrectionTextUnits - 1 && text[length] != 0) ++length;
    if (!e->text.assign(text, length)) return kStatusSuggestionNoMemory;
    // The entry was published without text, so the list item has to pick up the text assigned
    // since.
    refreshLastText(kKeyInputList);
  }
  return kCommandSuccess;
}

// Runs only when one of the keys ends a word. It then takes the first flagged alternative or
// transliteration from list 0 and publishes a copy of it in the key input list. No such candidate
// counts as success with nothing added.
CommandStatus SuggestionComponent::addErrorCorrection(const ZOMKeyRecord* keys, uint64_t count,
                                                      CandidateListResult* result,
                                                      const uint32_t* activeIds) {
  char16_t trigger = 0;
  bool triggered = false;
  // The loop stops at the first key that ends a word, so trigger keeps that character. For 'a'
  // then '.', where only the second ends a word, it holds '.'.
  for (uint64_t i = 0; i < count && !triggered; ++i) {
    uint32_t flag = 0;
    trigger = static_cast<char16_t>(keys[i].character);
    triggered = session_->endsWord(trigger, &flag) == kResultSuccess && flag != 0;
  }
  if (!triggered) return kCommandSuccess;
  // The search below reads list 0, which must therefore match the current revision. It is rebuilt
  // with a default request if not. Only a status that is negative as a signed number stops the
  // work.
  if (!isCurrentList(currentRevision())) {
    const CandidateListRequest plain{};
    CandidateListResult built{};
    const CommandStatus status = buildCandidates(activeIds, &plain, &built);
    if (static_cast<int32_t>(status) < 0) return status;
  }
  const CandidateList& candidates = lists_[0];
  for (uint64_t i = 0; i < candidates.count; ++i) {
    const CandidateListEntry& listed = candidates.entries[i];
    if (listed.candidateType != kTypeAlternative && listed.candidateType != kTypeTransliteration) {
      continue;
    }
    // The list item holds just an id, so the slot is looked up again; a missing slot is reported
    // as stale rather than skipped.
    const Slot* slot = publishedSlot(0, listed.candidateId);
    if (slot == nullptr) return kStatusStaleCandidate;
    if ((slot->entry->flags & kEntryFlagAlternative) == 0) continue;
    return addTriggeredAlternative(*slot->entry, listed.candidateType, trigger, result);
  }
  return kCommandSuccess;
}

CommandStatus SuggestionComponent::addTriggeredAlternative(const SuggestionEntry& source,
                                                           uint32_t type, char16_t trigger,
                                                           CandidateListResult* result) {
  const CandidateListEntry* first = result->first;
  // Only a space correction, or nothing, may stand first. Another type means there is no text to
  // build on, and the result is left as it is.
  if (first != nullptr && first->candidateType != kTypeCorrection) return kCommandSuccess;
  // Copied before the new entry is published, so the append below does not depend on the old first
  // item staying in place while the list grows.
  WideString firstText;
  if (first != nullptr && !firstText.assign(first->text, first->length)) {
    return kStatusSuggestionNoMemory;
  }
  const uint64_t countBefore = result->count;
  const CommandStatus status =
      publishEntry(kKeyInputList, kIdKindKeyInput, nullptr, type, result, kStatusListNoMemory);
  if (status != kCommandSuccess) return status;
  SuggestionEntry* e = lastPublished(kKeyInputList);
  if (!copySuggestionEntry(e, source)) return kStatusSuggestionNoMemory;
  // Set after the copy, so the source's kind cannot replace it.
  e->kind = kKindTriggered;
  bool extended = true;
  // The punctuation comes from the space correction if there is one: "their" and ". " give "their.
  // ". Otherwise a trigger such as ',' is added with a space, giving "their, ", unless it is
  // itself a space, the language is excluded or the current word has a record. In those cases the
  // copied text stands alone.
  if (first != nullptr) {
    extended = e->text.append(firstText);
  } else if (trigger != u' ' && !session_->isWordLanguageAOrI(nullptr) &&
             session_->checkCurrentWordRecord() != kResultSuccess) {
    const char16_t tail[2] = {trigger, u' '};
    extended = e->text.append(tail, 2);
  }
  if (!extended) return kStatusSuggestionNoMemory;
  refreshLastText(kKeyInputList);
  CandidateList& list = lists_[kKeyInputList];
  const uint64_t position = list.count - 1;
  result->first = &list.entries[position];
  // The new entry leads; the count never reaches past the list's end.
  result->count = countBefore == 0 ? 1 : countBefore;
  // The new entry is the last in the list, so one item remains from its position. With two
  // corrections before it, the list holds 3, position is 2, and the count drops from 2 to 1.
  if (result->count > list.count - position) result->count = list.count - position;
  return kCommandSuccess;
}

// Produces at most one candidate: the leading suggestion followed by the typed character. A key
// that does not classify as a terminator leaves the result empty and still counts as success. List
// 0 is used as it stands and is not rebuilt here.
CommandStatus SuggestionComponent::buildTypedKeyCandidate(const ZOMKeyRecord* key,
                                                          CandidateListResult* result) {
  if (key == nullptr || result == nullptr) return kStatusNullArgument;
  startList(kKeyInputList, result);
  if (session_ == nullptr) return kCommandSuccess;
  uint8_t spaceFlag = 0;
  char16_t typed = 0;
  const auto character = static_cast<char16_t>(key->character);
  if (session_->classifyTerminator(character, &spaceFlag, &typed, key->flags) != kResultSuccess) {
    return kCommandSuccess;
  }
  const CommandStatus status = publishEntry(kKeyInputList, kIdKindKeyInput, nullptr, kTypeTyped,
                                            result, kStatusListNoMemory);
  if (status != kCommandSuccess) return status;
  SuggestionEntry* e = lastPublished(kKeyInputList);
  e->kind = kSuggestionDictionaryWord;
  e->text.clear();
  const int32_t state = session_->getCompositionState();
  // Once the composition has ended, the candidate consists of the typed character alone.
  const bool ended = state == kStateEnded || state == kStateFinishedAtEnd;
  const CandidateList& candidates = lists_[0];
  if (candidates.count != 0) {
    // Takes the first candidate that is not of the triggered type, so types 21, 21, 1 pick index
    // 2. If all are triggered, index 0 is used.
    uint64_t pick = 0;
    for (uint64_t i = 0; i < candidates.count; ++i) {
      if (candidates.entries[i].candidateType != kTypeTriggered) {
        pick = i;
        break;
      }
    }
    const Slot* slot = publishedSlot(0, candidates.entries[pick].candidateId);
    if (slot == nullptr) return kStatusStaleCandidate;
    if (!ended && !copySuggestionEntry(e, *slot->entry)) return kStatusSuggestionNoMemory;
    e->flags = slot->entry->flags;
  }
  // While composing, a space is not added: "the" with '.' gives "the.", but with a space stays
  // "the". After the end the typed character is added even if it is a space.
  if (ended || (typed != u' ' && character != u' ')) {
    if (!e->text.append(&typed, 1)) return kStatusSuggestionNoMemory;
  }
  refreshLastText(kKeyInputList);
  return kCommandSuccess;
}

CommandStatus SuggestionComponent::getSpelling(char16_t* keys, size_t keyCapacity, char16_t* text,
                                               size_t textCapacity, uint64_t* length,
                                               uint64_t* start) {
  if (session_ == nullptr) return inputStatus(kResultMissingObject);
  return inputStatus(session_->getSpelling(keys, keyCapacity, text, textCapacity, length, start));
}

// Replaces the current reading with text chosen by kind. Sentence conversion works from the
// session's spelling and ignores what text contains, though text must still be non-null. The whole
// conversion alone accepts null text, which then leaves the buffer empty. A null result is
// allowed: the replacement still happens, but no edit is written.
CommandStatus SuggestionComponent::convertText(uint32_t kind, const char16_t* text,
                                               KeyResultHandle* result) {
  const int32_t mode = conversionMode(kind);
  // Refusals go through the reason table like every other failure, so no caller takes them for
  // success.
  if (mode == 0 || (kind != kConvertWhole && text == nullptr)) {
    return suggestionStatus(kResultNoText);
  }
  if (session_ == nullptr) return suggestionStatus(kResultMissingObject);
  char16_t buffer[kTextUnits] = {};
  if (kind == kConvertSentence) {
    char16_t keys[kTextUnits] = {};
    char16_t composition[kTextUnits] = {};
    uint64_t convertedLength = 0;
    uint64_t convertedStart = 0;
    session_->getSpelling(keys, kTextUnits, composition, kTextUnits, &convertedLength,
                          &convertedStart);
    // The buffer starts zeroed and its last unit is forced to zero, so the count ends within it;
    // an empty spelling gives 0 keys.
    keys[kTextUnits - 1] = 0;
    uint64_t keyCount = 0;
    while (keyCount < kTextUnits - 1 && keys[keyCount] != 0) ++keyCount;
    EngineInterface* core = session_->core();
    const EngineResult converted =
        core != nullptr ? core->convertReadingToSentence(keys, keyCount, buffer, kTextUnits)
                        : kResultMissingObject;
    if (converted != kResultSuccess) return suggestionStatus(converted);
    buffer[kTextUnits - 1] = 0;
  } else if (text != nullptr) {
    // Longer text is cut to kTextUnits - 1 units, and the zero fill supplies the end mark.
    for (size_t i = 0; i < kTextUnits - 1 && text[i] != 0; ++i) buffer[i] = text[i];
  }
  KeyInputResult replaced;
  // From here on there is a single way out, so that release runs on failure too. Keep new early
  // returns above this point.
  replaced.init();
  const EngineResult done = session_->replaceReading(&replaced, mode, buffer);
  CommandStatus status = suggestionStatus(done);
  if (status == kCommandSuccess && result != nullptr) {
    size_t length = 0;
    while (length < kTextUnits - 1 && buffer[length] != 0) ++length;
    // Slot 2 holds the consumed count and slot 4 the composition end. revertSegment overwrites
    // slots 0 and 4 in some window modes.
    const uint64_t values[5] = {0, 0, replaced.consumed, 0, replaced.compositionEnd};
    status = writeTextEditResult(result, values, buffer, length,
                                 static_cast<uint32_t>(replaced.compositionState));
  }
  replaced.release();
  return status;
}

// The kind of the last commit decides the route: 5 and 7 undo the commit, 1 converts its text back
// through convertText, and any other is refused. Kind starts at 0, so a call that leaves it unset
// is refused as well.
CommandStatus SuggestionComponent::revertSegment(KeyResultHandle* result) {
  if (session_ == nullptr) return suggestionStatus(kResultMissingObject);
  char16_t segment[kTextUnits] = {};
  int32_t kind = 0;
  session_->lastCommitText(segment, kTextUnits, &kind);
  segment[kTextUnits - 1] = 0;
  if (kind == 5 || kind == 7) {
    KeyInputResult undone;
    undone.init();
    CommandStatus status = suggestionStatus(session_->undoLastCommit(&undone));
    if (status == kCommandSuccess) {
      // An undo that succeeds but yields no text is reported as a failure, since there is nothing
      // to put back.
      if (undone.text.isEmpty()) {
        status = suggestionStatus(kResultMissingObject);
      } else if (result != nullptr) {
        const uint64_t values[5] = {0, 0, undone.consumed, 0, undone.compositionEnd};
        status = writeTextEditResult(result, values, undone.text.data(), undone.text.length(),
                                     static_cast<uint32_t>(undone.compositionState));
      }
    }
    undone.release();
    return status;
  }
  if (kind != 1) return suggestionStatus(kResultNoSegment);
  const CommandStatus converted = convertText(26, segment, result);
  if (converted != kCommandSuccess) return converted;
  const uint32_t mode = composeWindowMode();
  // Only these two window modes need the further adjustment. It writes into the result's record,
  // so without one the finished conversion is already the answer.
  if ((mode != 512 && mode != 1024) || result == nullptr || result->record == nullptr) {
    return kCommandSuccess;
  }
  uint64_t cursor = 0;
  // Cursor and node are read after the conversion, so they describe the composition as it now
  // stands.
  session_->getCursorPosition(&cursor);
  TokenNode* node = nullptr;
  session_->getCurrentNode(&node);
  const uint64_t length = node != nullptr ? node->length() : 0;
  // Replaces the composition end with the cursor and the leading zero with the node's length. A
  // cursor of 5 and a node of length 3 give 5 in slot 4 and 3 in slot 0. Without a node the length
  // is 0.
  result->record->values[4] = cursor;
  result->record->values[0] = length;
  return inputStatus(session_->removeComposedCharacters(length));
}
