// The lists besides the main candidate list: the phrase segments of one candidate (list 1), the
// caller's word lists (list 3), the candidates of a key sequence (list 4) and the core's word list
// (list 5), the characters the core proposes after the last words of a text, and the loading and
// mode of the navigation word database.
#include <cstdlib>
#include <cstring>

#include "engine/base/EngineAllocation.h"
#include "engine/command/EngineFramework.h"
#include "engine/command/components/SuggestionComponent.h"
#include "engine/core/ContextWordList.h"

namespace {

// These are indexes into lists_, the n that startList, publishEntry and clearList take; they are
// not the list ids a caller passes back.
constexpr size_t kSegmentList = 1;
constexpr size_t kWordListList = 3;
constexpr size_t kKeySequenceList = 4;
constexpr size_t kFillList = 5;

// Segment types.
constexpr uint32_t kTypeWordSegment = 3;
constexpr uint32_t kTypeSpaceSegment = 4;
constexpr uint32_t kTypePunctuationSegment = 5;
constexpr uint32_t kTypeWordListCandidate = 14;
// The segment mode that joins a word with the tokens up to the next space.
constexpr uint32_t kSegmentModeJoined = 1;

// Request flags raised while the session builds the candidates of a key sequence.
constexpr uint32_t kKeySequenceFlags = 0x40010;
constexpr uint32_t kSessionOptionWordListSelector = 220;
// Sent as the selector when the caller gives none, so the session option gets a value on each
// build and an earlier selector does not linger.
constexpr uint32_t kNoSelector = 0xFFFFFFFF;
constexpr size_t kContextWords = 3;

constexpr uint8_t kCommandModuleWordLists = 0x0C;
constexpr CommandStatus kStatusBadFilter =
    commandError(kCommandModuleWordLists, kReasonInvalidArgument);  // 0xC10C0005

CommandStatus suggestionStatus(EngineResult result) {
  return statusFromResult(kCommandModuleSuggestion, result);
}

// Results of the navigation calls are reported under the framework module, so the same session
// result gives a different status here than through suggestionStatus.
CommandStatus naviStatus(EngineResult result) {
  return statusFromResult(kCommandModuleFramework, result);
}

// The last three word tokens of text, the last first, up to the first line break; spaces
// separate words.
size_t lastWordsOf(const char16_t* text, Tokenizer* tokenizer, NameEntry (&words)[kContextWords]) {
  // seen is a ring: word number count goes to position count % 3 and overwrites the word three
  // before it. With the words a b c d e it ends as d, e, c and count is 5.
  NameEntry seen[kContextWords] = {};
  size_t count = 0;
  tokenizer->setText(text, -1);
  while (tokenizer->nextSimpleToken()) {
    const char16_t* start = nullptr;
    size_t length = 0;
    uint8_t kind = 0;
    tokenizer->currentToken(&start, &length, &kind);
    if (kind == kTokenSpace) continue;
    // Any token that is neither a space nor a word ends the scan, so the result is the last words
    // before it, not the last words of the whole text.
    if (kind != kTokenWord) break;
    seen[count % kContextWords] = {start, length};
    ++count;
  }
  const size_t taken = count < kContextWords ? count : kContextWords;
  // Reads the ring backwards from the newest word: with count 5 the positions are 4 % 3 = 1, 3 % 3
  // = 0 and 2 % 3 = 2, giving e, d, c. With no words taken is 0, so count - 1 is never computed.
  for (size_t i = 0; i < taken; ++i) words[i] = seen[(count - 1 - i) % kContextWords];
  return taken;
}

}  // namespace

// A null array, or one whose first id is 0, means no restriction. The flag is then cleared as well
// as left unset, because the request objects are members and still carry the last call's flags.
// The ids are passed by pointer, so the caller's array must stay valid while the session builds.
void SuggestionComponent::restrictTo(const uint32_t* activeIds, uint32_t* flags,
                                     const uint32_t** ids) {
  const bool restrict = activeIds != nullptr && activeIds[0] != 0;
  *flags =
      restrict ? *flags | kRequestRestrictDictionaries : *flags & ~kRequestRestrictDictionaries;
  *ids = restrict ? activeIds : nullptr;
}

// The common end of the list builders: turns a failed build into a status of the given module, or
// else publishes what the session left in entryList_ as list n. failure is the status handed to
// publishEntry for its own errors.
CommandStatus SuggestionComponent::publishBuilt(EngineResult built, uint8_t module, size_t n,
                                                uint32_t idKind, CandidateListResult* result,
                                                CommandStatus failure) {
  if (built != kResultSuccess) {
    // A failed build may have collected some entries already; they are dropped so that none of
    // them is published later.
    releaseEntryList();
    return statusFromResult(module, built);
  }
  while (!entryList_.empty()) {
    // Publishing takes the entry out of entryList, so the next one is always at the front.
    SuggestionEntry* e = entryList_.front();
    // Entries of the caller's word lists share one type whatever their kind and flags say; for the
    // other lists the type is worked out from both.
    const uint32_t type =
        n == kWordListList ? kTypeWordListCandidate : candidateTypeOf(e->kind, e->flags);
    const CommandStatus status = publishEntry(n, idKind, e, type, result, failure);
    if (status != kCommandSuccess) return status;
    // publishEntry appends, so the new entry is the last one. e is read after publishing, which
    // relies on the list keeping the entry alive.
    if (n == kWordListList) lists_[n].entries[lists_[n].count - 1].value = e->recordedValue;
  }
  return kCommandSuccess;
}

// --- Phrase segments.

CommandStatus SuggestionComponent::buildPhraseSegments(const uint32_t* activeIds,
                                                       const ZOMPhraseSegmentRequest* selection,
                                                       ZOMSegmentList* out) {
  if (selection == nullptr || out == nullptr) return kStatusNullArgument;
  CommandStatus status = kCommandSuccess;
  // Accepts only a candidate id of the current list and sets status to tell a wrong kind of id
  // from a stale one. Until these checks have passed, out and the old segments are left untouched.
  const Slot* slot = currentCandidateSlot(selection->listId, selection->candidateId, &status);
  if (slot == nullptr) return status;
  if (session_ == nullptr) return suggestionStatus(kResultMissingObject);
  out->first = nullptr;
  out->count = 0;
  clearList(kSegmentList);

  const uint32_t segmentMode = config_ != nullptr ? config_->SuggConfig_segmentMode : 0;
  wordRequest_.entry = slot->entry;
  // The segments are built under the flags of the main request; restrictTo then decides the
  // dictionary restriction anew from activeIds.
  wordRequest_.flags = mainRequest_.flags;
  wordRequest_.kind = segmentMode;
  wordRequest_.count = segmentMode == kSegmentModeJoined && config_ != nullptr
                           ? config_->SuggConfig_maxPhraseWords
                           : 0;
  restrictTo(activeIds, &wordRequest_.flags, &wordRequest_.restrictIds);
  const EngineResult built = session_->buildCandidatesForWord(&wordRequest_);
  // The entry was only lent for the call. It belongs to its candidate list, so the request must
  // not keep a pointer that outlives it.
  wordRequest_.entry = nullptr;
  if (built != kResultSuccess) {
    releaseEntryList();
    return suggestionStatus(built);
  }
  // The parent is recorded as a slot index, not as a candidate id, and is stored with each
  // segment's slot.
  const auto parent = static_cast<int32_t>(slotOf(selection->candidateId));
  // The segments are copies: the entries stay in entryList until the next request clears it.
  for (const SuggestionEntry* entry : entryList_) {
    status = publishSegments(*entry, parent, out);
    if (status != kCommandSuccess) return status;
  }
  return kCommandSuccess;
}

// Walks the entry's tokens; each word, and with includePunctSpaceInPhrase each space and
// punctuation token, is a segment. In the joined mode a word takes the tokens after it up to the
// next space, which it passes over. Segments are taken from the token positions the tokenizer
// reports, so they always lie inside the entry's text.
CommandStatus SuggestionComponent::publishSegments(const SuggestionEntry& entry, int32_t parent,
                                                   ZOMSegmentList* out) {
  const bool withSpaces = config_ != nullptr && config_->SuggConfig_includePunctSpaceInPhrase != 0;
  const bool joined = config_ != nullptr && config_->SuggConfig_segmentMode == kSegmentModeJoined;
  // Segment positions are measured as start - base, so the tokenizer has to work on this very
  // buffer and not on a copy of the text.
  const char16_t* base = textOrEmpty(entry.text);
  tokenizer_.setText(base, static_cast<int64_t>(entry.text.length()));
  bool more = tokenizer_.nextToken(0, 0);
  while (more) {
    const char16_t* start = nullptr;
    size_t length = 0;
    uint8_t kind = 0;
    tokenizer_.currentToken(&start, &length, &kind);
    const auto first = static_cast<size_t>(start - base);
    size_t end = first + length;
    uint32_t type = 0;
    if (kind == kTokenWord) {
      type = kTypeWordSegment;
    } else if (withSpaces && kind == kTokenSpace) {
      type = kTypeSpaceSegment;
    } else if (withSpaces && kind == kTokenPunctuation) {
      type = kTypePunctuationSegment;
    }
    // Moves on before the token is used; its position, end and type are already saved. This gives
    // the joined loop its first following token and lets the skip below continue without reading
    // the same token again.
    more = tokenizer_.nextToken(0, 0);
    if (joined && kind == kTokenWord) {
      // Stretches end over the following tokens. If "ab-cd ef" splits into ab, -, cd, space, ef,
      // the joined mode gives [0, 5) and [6, 8), where the plain mode gives ab, cd and ef as
      // separate words.
      while (more) {
        tokenizer_.currentToken(&start, &length, &kind);
        more = tokenizer_.nextToken(0, 0);
        // The space ends the word and is used up here, so in the joined mode a single space after
        // a word gives no segment even when spaces are included.
        if (kind == kTokenSpace) break;
        end = static_cast<size_t>(start - base) + length;
      }
    }
    if (type == 0) continue;
    const CommandStatus status = publishSegment(entry, first, end, type, parent, out);
    if (status != kCommandSuccess) return status;
  }
  return kCommandSuccess;
}

// Publishes the range [start, end) of the entry's text. The copy is cut at end but keeps what
// precedes start; only the published pointer is moved forward. For "good morning" with 5 and 12,
// the published text is "morning", length 7, while the slot's entry still holds "good morning".
CommandStatus SuggestionComponent::publishSegment(const SuggestionEntry& entry, size_t start,
                                                  size_t end, uint32_t type, int32_t parent,
                                                  ZOMSegmentList* out) {
  auto* copy = createEngineObject<SuggestionEntry>();
  // A copy that failed halfway is deleted here, and deleting null does nothing, so one branch
  // covers both failures.
  if (copy == nullptr || !copySuggestionEntry(copy, entry)) {
    delete copy;
    return kStatusListNoMemory;
  }
  copy->text.truncate(end);
  const CommandStatus status =
      publishEntry(kSegmentList, kIdKindSegment, copy, type, nullptr, kStatusListNoMemory);
  // The copy passes to the list only when publishing succeeds; until then it is still this
  // function's to delete.
  if (status != kCommandSuccess) {
    delete copy;
    return status;
  }
  CandidateList& list = lists_[kSegmentList];
  CandidateListEntry& published = list.entries[list.count - 1];
  // Set after publishing because the slot is known only from the id that publishEntry gave the
  // segment.
  slots_[slotOf(published.candidateId)].parent = parent;
  published.text = textOrEmpty(copy->text) + start;
  published.length = end - start;
  // The caller gets the segments as a first entry and a count; they are appended one after another
  // to a list that buildPhraseSegments has cleared.
  if (out->first == nullptr) out->first = &published;
  ++out->count;
  return kCommandSuccess;
}

// --- Key sequences and the word list.

CommandStatus SuggestionComponent::buildKeyCandidates(const uint32_t* activeIds,
                                                      const ZOMKeySequenceRequest* keys,
                                                      CandidateListResult* result) {
  if (keys == nullptr || result == nullptr) return kStatusNullArgument;
  // The list is started before the session check, so this happens even when the call then fails
  // for want of a session.
  startList(kKeySequenceList, result);
  if (session_ == nullptr) return suggestionStatus(kResultMissingObject);
  // The keys are the caller's: they are handed on for this call only and never kept.
  keyRequest_.keyCodes = keys->count != 0 ? keys->keyCodes : nullptr;
  keyRequest_.keyCount = keys->count != 0 ? static_cast<uint32_t>(keys->count) : 0;
  restrictTo(activeIds, &keyRequest_.flags, &keyRequest_.restrictIds);
  // Saved after restrictTo, so the restriction bit stays in the request while the key sequence
  // flags are taken out again after the build.
  const uint32_t flags = keyRequest_.flags;
  keyRequest_.flags |= kKeySequenceFlags;
  const EngineResult built = session_->buildCandidatesForKeys(&keyRequest_);
  // Restored before the result is looked at, so a failed build does not leave the raised flags
  // behind for the next request.
  keyRequest_.flags = flags;
  keyRequest_.keyCodes = nullptr;
  keyRequest_.keyCount = 0;
  return publishBuilt(built, kCommandModuleSuggestion, kKeySequenceList, kIdKindCandidate, result,
                      kStatusListNoMemory);
}

CommandStatus SuggestionComponent::fillWordList(const uint64_t* limit,
                                                CandidateListResult* result) {
  if (limit == nullptr || result == nullptr) return kStatusNullArgument;
  startList(kFillList, result);
  if (session_ == nullptr) return suggestionStatus(kResultMissingObject);
  // The limit is copied into the request, so the caller's variable is not needed after this call.
  fillRequest_.limit = *limit;
  return publishBuilt(session_->fillWordList(&fillRequest_), kCommandModuleSuggestion, kFillList,
                      kIdKindCandidate, result, kStatusSuggestionNoMemory);
}

// --- The caller's word lists.

CommandStatus SuggestionComponent::setWordListFilter(const ZOMWordListFilter* filter) {
  // The old filter is dropped first: a null or empty filter therefore means no filter, and a call
  // that fails leaves none in force either.
  wordListRequest_.filterCount = 0;
  wordListRequest_.filterIds = nullptr;
  if (filter == nullptr || filter->count == 0) return kCommandSuccess;
  if (filter->ids == nullptr) return kStatusBadFilter;
  filterIds_.clear();
  // Room for all ids is made before the first is stored, so running out of memory is reported
  // while the request still has no filter.
  if (!filterIds_.reserve(filter->count)) return kStatusListNoMemory;
  for (uint64_t i = 0; i < filter->count; ++i) filterIds_.append(filter->ids[i]);
  wordListRequest_.filterCount = filterIds_.count();
  // The request points into filterIds_, which keeps its own copy of the ids, so the caller's array
  // may go away. The pointer is taken after the last append because growing the array could move
  // it.
  wordListRequest_.filterIds = filterIds_.begin();
  return kCommandSuccess;
}

CommandStatus SuggestionComponent::buildWordListCandidates(const uint32_t* selector,
                                                           uint64_t wanted,
                                                           CandidateListResult* result) {
  if (result == nullptr) return kStatusBadFilter;
  wordListRequest_.wantedCount = wanted;
  startList(kWordListList, result);
  if (session_ == nullptr) return statusFromResult(kCommandModuleWordLists, kResultMissingObject);
  const uint32_t value = selector != nullptr ? *selector : kNoSelector;
  session_->setOption(kSessionOptionWordListSelector, sizeof value, &value);
  // The build runs while the arguments are evaluated, after the selector option has been set;
  // publishBuilt then also copies each entry's recordedValue into the published list.
  return publishBuilt(session_->buildDefaultCandidates(&wordListRequest_), kCommandModuleWordLists,
                      kWordListList, kIdKindWordList, result, kStatusListNoMemory);
}

// --- Context characters.

CommandStatus SuggestionComponent::getContextCharacters(const char16_t* text,
                                                        ZOMContextCharacters* out) {
  if (session_ == nullptr) return suggestionStatus(kResultMissingObject);
  NameEntry words[kContextWords] = {};
  size_t count = 0;
  // Declared outside the branch so that its strings are still alive when words is handed to the
  // core.
  ContextWordList collected;
  // A text from the caller takes precedence; the session's own context words are collected only
  // when it is null or empty.
  if (text != nullptr && text[0] != 0) {
    count = lastWordsOf(text, &tokenizer_, words);
  } else {
    session_->collectContextWords(&collected);
    for (const WideString& word : collected.words) {
      if (count == kContextWords) break;
      words[count++] = {textOrEmpty(word), word.length()};
    }
  }
  // Having no context words is not an error: the call succeeds and out is left as it was.
  if (out == nullptr || count == 0) return kCommandSuccess;
  EngineInterface* core = session_->core();
  if (core == nullptr) return suggestionStatus(kResultMissingObject);
  WideString units;
  const EngineResult proposed = core->addNameEntries(words, count, &units);
  if (proposed != kResultSuccess) return suggestionStatus(proposed);
  const size_t length = units.length();
  auto* grown =
      static_cast<char16_t*>(engineRealloc(contextChars_, (length + 1) * sizeof(char16_t)));
  // contextChars_ is replaced only after this check, so a failed call does not lose the pointer to
  // the buffer it had.
  if (grown == nullptr) return kStatusSuggestionNoMemory;
  contextChars_ = grown;
  // One unit more than the text is cleared and serves as the terminator: 3 characters take 4
  // units, 8 bytes.
  std::memset(contextChars_, 0, (length + 1) * sizeof(char16_t));
  if (length != 0) std::memcpy(contextChars_, units.data(), length * sizeof(char16_t));
  // The characters stay in the component's buffer. The caller must not free them, and the next
  // call may move or overwrite them.
  out->units = contextChars_;
  out->count = length;
  return kCommandSuccess;
}

// The session returns the version text in a malloc block that this method owns, so each way out
// after the call frees it.
CommandStatus SuggestionComponent::loadNaviDatabase(const char* folder, ZOMNaviVersion* out) {
  if (folder == nullptr) return kStatusBadFilter;
  if (session_ == nullptr) return naviStatus(kResultMissingObject);
  char* text = nullptr;
  uint16_t size = 0;
  const EngineResult result = session_->loadNaviDatabase(folder, &text, &size);
  if (result != kResultSuccess) {
    std::free(text);
    return naviStatus(result);
  }
  // Loading without a version text still counts as success; only length is set to 0, so the caller
  // must check it before using text.
  if (size == 0 || text == nullptr) {
    std::free(text);
    if (out != nullptr) out->length = 0;
    return kCommandSuccess;
  }
  if (out != nullptr) {
    // This copy is handed to the caller through out->text and is neither kept nor freed here.
    auto* copy = static_cast<char*>(std::malloc(size));
    if (copy == nullptr) {
      std::free(text);
      return naviStatus(kResultOutOfMemory);
    }
    // The session's size counts the terminator; a text shorter than that ends at its own.
    const size_t units = strnlen(text, size - 1u);
    // size is at least 1 here, so size - 1 cannot wrap. With size 6 at most 5 characters are
    // copied and the terminator lands at index 5 or earlier, inside the block.
    std::memcpy(copy, text, units);
    copy[units] = '\0';
    out->text = copy;
    out->length = size;
  }
  std::free(text);
  return kCommandSuccess;
}

CommandStatus SuggestionComponent::setNaviState(uint8_t state) {
  if (session_ == nullptr) return naviStatus(kResultMissingObject);
  return naviStatus(session_->setNaviState(state));
}
