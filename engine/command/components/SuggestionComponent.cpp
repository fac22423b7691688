/*
 * Builds candidate lists for the command interface and owns the memory behind them. The session
 * writes its candidates into entryList_, which the request records share; buildCandidates then
 * adds, moves or replaces entries there and publishes them one by one. Publishing hands an entry
 * from entryList_ to a pool slot and adds a list entry that points at its text, so a
 * SuggestionEntry has one owner at a time. clearList has to run before a build, because it also
 * deletes whatever an earlier call left unpublished.
 */
#include "engine/command/components/SuggestionComponent.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/base/CharClass.h"
#include "engine/base/EngineAllocation.h"
#include "engine/base/Hangul.h"
#include "engine/input/session/KeyEvent.h"

namespace {

constexpr uint32_t kDefaultRequestFlags = 0x14023;
constexpr uint16_t kDefaultPageSize = 9;
constexpr uint16_t kDefaultPinyinCorrections = 9;
constexpr uint64_t kDefaultWanted = 20;
constexpr uint64_t kDefaultFillLimit = 30;

// Request flags the candidate building drives itself.
constexpr uint32_t kFlagExtraOther = 0x200000;
constexpr uint32_t kFlagExtraSecond = 0x400000;
constexpr uint32_t kFlagExtraFirst = 0x800000;
constexpr uint32_t kFlagExtraKinds = kFlagExtraOther | kFlagExtraSecond | kFlagExtraFirst;
constexpr uint32_t kFlagExtraOption0 = 0x1000000;
constexpr uint32_t kFlagExtraOption1 = 0x2000000;
constexpr uint32_t kFlagNotAlphabetic = 0x80000;
constexpr uint32_t kFlagEmojiCompanion = 0x8000000;

constexpr uint32_t kEntryFlagCounted = 0x800;
constexpr int32_t kKindTransliteration = 26;
constexpr int32_t kKindTypedAlternative = 25;
constexpr int32_t kKindEmojiCompanion = 30;
constexpr uint32_t kTypeEmojiCompanion = 36;
constexpr size_t kCompanionWalkLimit = 2;
constexpr size_t kCompanionPosition = 2;
// Terminator included, so a companion text has at most four UTF-16 units, for example two
// surrogate pairs.
constexpr size_t kShortTextUnits = 5;

constexpr uint8_t kLanguageKorean = 66;
constexpr uint8_t kLanguageKoreanSecond = 83;

CommandStatus suggestionStatus(EngineResult result) {
  return statusFromResult(kCommandModuleSuggestion, result);
}

}  // namespace

// The order of the tests decides when several flags of kind 1 are set: 0x10 comes before 0x04, and
// 0x04 before 0x20, so 0x54 gives 17 and 0x24 gives 2. A kind without a case gives 0.
uint32_t candidateTypeOf(int32_t kind, uint32_t flags) {
  switch (kind) {
    case 1:
      if ((flags & 0x10) != 0) return (flags & 0x40) != 0 ? 17 : 10;
      if ((flags & 0x04) != 0) return 2;
      if ((flags & 0x20) != 0) return 14;
      return 1;
    case 3:
      return 3;
    case 6:
      return 16;
    case 7:
      return 15;
    case 8:
      return 11;
    case 9:
      return 10;
    case 10:
      return 18;
    case 11:
      return 19;
    case 12:
      return (flags & 0x200) != 0 ? 27 : 20;
    case 13:
      return 27;
    case 14:
      return (flags & 0x50) == 0x50 ? 22 : 21;
    case 18:
      return 25;
    case 20:
      return 11;
    case 21:
      return 17;
    case 22:
      return 31;
    case 23:
      return 29;
    case 24:
      return 30;
    case 25:
      return 32;
    case 26:
      return 35;
    case 28:
      return 33;
    case 29:
      return 34;
    case 30:
      return 36;
    default:
      return 0;
  }
}

bool copySuggestionEntry(SuggestionEntry* to, const SuggestionEntry& from) {
  // The texts go first because only they can fail. After false, to may hold some new texts beside
  // its old numbers and is not a usable copy.
  if (!to->text.assign(from.text) || !to->companionText.assign(from.companionText) ||
      !to->attributes.assign(from.attributes)) {
    return false;
  }
  to->wordId = from.wordId;
  to->selectionValue = from.selectionValue;
  to->producerValue = from.producerValue;
  to->readingLength = from.readingLength;
  std::memcpy(to->readingKeyCounts, from.readingKeyCounts, sizeof(to->readingKeyCounts));
  std::memcpy(to->reading, from.reading, sizeof(to->reading));
  to->entryFlag = from.entryFlag;
  to->sourceFlag = from.sourceFlag;
  to->characterMask = from.characterMask;
  to->companionId = from.companionId;
  to->kind = from.kind;
  to->flags = from.flags;
  to->inputFlags = from.inputFlags;
  to->recordedValue = from.recordedValue;
  to->replaceStart = from.replaceStart;
  to->replaceEnd = from.replaceEnd;
  to->sourceValueA = from.sourceValueA;
  to->sourceDetail = from.sourceDetail;
  to->sourceValueB = from.sourceValueB;
  to->predictionFlag = from.predictionFlag;
  return true;
}

SuggestionComponent::SuggestionComponent() {
  mainRequest_.wantedCount = kDefaultWanted;
  mainRequest_.flags = kDefaultRequestFlags;
  mainRequest_.listLimit = kDefaultPageSize;
  mainRequest_.page = 0;
  mainRequest_.pinyinCorrectionCount = kDefaultPinyinCorrections;
  mainRequest_.candidates = &entryList_;
  keyRequest_.wantedCount = kDefaultWanted;
  keyRequest_.candidates = &entryList_;
  fillRequest_.limit = kDefaultFillLimit;
  fillRequest_.candidates = &entryList_;
  wordRequest_.candidates = &entryList_;
  wordListRequest_.candidates = &entryList_;
  selection_.init();
  for (size_t n = 0; n < kListCount; ++n) {
    const bool segments = n == 1;
    // Only list 1 may grow when full. A reservation that fails here leaves capacity 0, and
    // publishing into such a fixed list then answers with the caller's failure status.
    lists_[n].fixedCapacity = segments ? 0 : 1;
    reserveList(n, segments ? kSegmentListCapacity : kFixedListCapacity);
  }
}

SuggestionComponent::~SuggestionComponent() {
  releaseEntryList();
  std::free(contextChars_);
  selection_.release();
  // Runs over the whole capacity, not slotCount_, because released slots keep their entry. Nothing
  // is deleted twice, as a published entry has already left entryList_.
  for (uint64_t i = 0; i < slotCapacity_; ++i) delete slots_[i].entry;
  std::free(slots_);
  for (CandidateList& list : lists_) std::free(list.entries);
}

uint32_t SuggestionComponent::currentRevision() const {
  return revisionSource_ != nullptr ? revisionSource_->inputRevision() : 0;
}

uint32_t SuggestionComponent::composeWindowMode() const {
  return inputConfig_ != nullptr ? inputConfig_->InpMgrConfig_composeWindowMode : 1;
}

// --- Lists and the slot pool.

bool SuggestionComponent::reserveList(size_t n, size_t capacity) {
  CandidateList& list = lists_[n];
  if (capacity <= list.capacity) return true;
  auto* grown = static_cast<CandidateListEntry*>(
      engineRealloc(list.entries, capacity * sizeof(CandidateListEntry)));
  if (grown == nullptr) return false;
  std::memset(grown + list.capacity, 0, (capacity - list.capacity) * sizeof(CandidateListEntry));
  list.entries = grown;
  list.capacity = capacity;
  return true;
}

// slotCount_ is an upper bound of the slots in use; gaps may lie below it. The slot at the bound
// is taken first, then the lowest gap, and only a pool with neither grows by ten. With capacity 10
// and every slot but 4 in use, slotCount_ is 10 and slot 4 is chosen.
int64_t SuggestionComponent::acquireSlot(SuggestionEntry* e) {
  uint64_t index = slotCapacity_;
  if (slotCount_ < slotCapacity_ && slots_[slotCount_].free != 0) {
    index = slotCount_;
  } else {
    for (uint64_t i = 0; i < slotCount_ && i < slotCapacity_; ++i) {
      if (slots_[i].free != 0) {
        index = i;
        break;
      }
    }
  }
  if (index == slotCapacity_) {
    const uint64_t capacity = slotCapacity_ + kSlotGrowth;
    auto* grown = static_cast<Slot*>(engineRealloc(slots_, capacity * sizeof(Slot)));
    if (grown == nullptr) return -1;
    for (uint64_t i = slotCapacity_; i < capacity; ++i) grown[i] = {nullptr, -1, 1, 0, -1};
    slots_ = grown;
    slotCapacity_ = capacity;
  }
  Slot& slot = slots_[index];
  if (e != nullptr) {
    // The slot may still own the emptied entry of an earlier release, which e now replaces.
    delete slot.entry;
    slot.entry = e;
  } else if (slot.entry == nullptr) {
    slot.entry = createEngineObject<SuggestionEntry>();
    if (slot.entry == nullptr) return -1;
  }
  slot.free = 0;
  if (index >= slotCount_) slotCount_ = index + 1;
  return static_cast<int64_t>(index);
}

void SuggestionComponent::releaseSlot(uint64_t index) {
  if (index >= slotCapacity_ || slots_[index].free != 0) return;
  Slot& slot = slots_[index];
  slot.free = 1;
  slot.parent = -1;
  slot.reserved = 0;
  slot.listPosition = -1;
  if (SuggestionEntry* entry = slot.entry; entry != nullptr) {
    entry->text.clear();
    entry->wordId = 0;
    entry->kind = kSuggestionUnset;
    entry->flags = 0;
    entry->inputFlags = 0;
    entry->recordedValue = 0;
    // A reused entry must not pass on an earlier candidate's companion: selecting it would file
    // that companion for learning and report its navigation id.
    entry->companionText.clear();
    entry->companionId = -1;
  }
  if (index + 1 == slotCount_) --slotCount_;
}

void SuggestionComponent::clearList(size_t n) {
  CandidateList& list = lists_[n];
  // Walking backwards lets slotCount_ sink when slots were handed out in list order: releasing 2,
  // 1, 0 takes it from 3 to 0, while releasing 0, 1, 2 would stop at 2.
  for (uint64_t i = list.count; i-- > 0;) {
    CandidateListEntry& entry = list.entries[i];
    // The list entry points into the slot's text, which releaseSlot clears, so it is turned to a
    // constant empty text first.
    entry.text = u"";
    entry.secondText = u"";
    entry.length = 0;
    entry.candidateType = 0;
    entry.externalId = -1;
    releaseSlot(slotOf(entry.candidateId));
  }
  list.count = 0;
  list.listId = currentRevision();
  releaseEntryList();
}

void SuggestionComponent::releaseEntryList() {
  for (SuggestionEntry* entry : entryList_) delete entry;
  entryList_.clear();
}

// An empty list is never current, even when the ids match, as they would for id 0 on a list not
// yet cleared.
bool SuggestionComponent::isCurrentList(uint32_t id) const {
  return lists_[0].count != 0 && lists_[0].listId == id;
}

// Both steps that can fail, finding room in the list and getting a slot, come before e leaves
// entryList_, so after a failure releaseEntryList still deletes it.
CommandStatus SuggestionComponent::publishEntry(size_t n, uint32_t idKind, SuggestionEntry* e,
                                                uint32_t type, CandidateListResult* result,
                                                CommandStatus failure) {
  CandidateList& list = lists_[n];
  // A full fixed list refuses rather than reallocating, which could move the entries that
  // result->first points to.
  if (list.count == list.capacity &&
      (list.fixedCapacity != 0 || !reserveList(n, list.capacity + kListGrowth))) {
    return failure;
  }
  const int64_t index = acquireSlot(e);
  if (index < 0) return failure;
  for (auto it = entryList_.begin(); it != entryList_.end(); ++it) {
    if (*it == e) {
      entryList_.erase(it);
      break;
    }
  }
  const uint64_t position = list.count++;
  Slot& slot = slots_[index];
  slot.listPosition = static_cast<int32_t>(position);
  CandidateListEntry& entry = list.entries[position];
  entry.candidateId = candidateIdOf(idKind, static_cast<uint32_t>(index));
  entry.candidateType = type;
  // The list borrows the buffer of the slot's text, so a later change to that text can leave this
  // pointer and the length out of date.
  entry.text = textOrEmpty(slot.entry->text);
  entry.length = slot.entry->text.length();
  entry.value = 0;
  if (result != nullptr) {
    if (result->first == nullptr) result->first = &entry;
    ++result->count;
  }
  return kCommandSuccess;
}

const SuggestionComponent::Slot* SuggestionComponent::publishedSlot(size_t n,
                                                                    uint32_t candidateId) const {
  const uint64_t index = slotOf(candidateId);
  if (index >= slotCount_ || index >= slotCapacity_) return nullptr;
  const Slot& slot = slots_[index];
  if (slot.free != 0 || slot.entry == nullptr || slot.listPosition < 0) return nullptr;
  const CandidateList& list = lists_[n];
  const auto position = static_cast<uint64_t>(slot.listPosition);
  // Comparing the whole id, kind included, rejects a slot published in another list: 0x03000004
  // names slot 4 but does not match an entry of list 0 holding 0x01000004. An id whose slot was
  // reused at the same kind and list still matches, so freshness has to be checked through the
  // list id.
  if (position >= list.count || list.entries[position].candidateId != candidateId) return nullptr;
  return &slot;
}

// --- Candidate building.

void SuggestionComponent::setRequestFlag(uint32_t bit, bool on) {
  if (on) {
    mainRequest_.flags |= bit;
  } else {
    mainRequest_.flags &= ~bit;
  }
}

// The order is fixed: clear the lists, let the session fill entryList_, add the companion, move
// the typed alternative, compose jamo, and publish last. When a step after the build fails, the
// entries not yet published stay in entryList_ until it is next released.
CommandStatus SuggestionComponent::buildCandidates(const uint32_t* activeIds,
                                                   const CandidateListRequest* request,
                                                   CandidateListResult* result) {
  if (request == nullptr || result == nullptr) return kStatusNullArgument;
  const bool hasExtra = request->extraCount != 0;
  if (!hasExtra) {
    mainRequest_.trace = nullptr;
  } else {
    mainRequest_.trace = static_cast<const TraceInput*>(request->extraItems);
    // One kind bit is set per request: extraKind 1 gives 0x800000, 2 gives 0x400000 and any other
    // value 0x200000. The bits are cleared again after the build, or the next request would
    // inherit them.
    mainRequest_.flags |= request->extraKind == 1   ? kFlagExtraFirst
                          : request->extraKind == 2 ? kFlagExtraSecond
                                                    : kFlagExtraOther;
    setRequestFlag(kFlagExtraOption0, (request->extraOptions & 0x1) != 0);
    setRequestFlag(kFlagExtraOption1, (request->extraOptions & 0x2) != 0);
  }
  result->listId = currentRevision();
  result->first = nullptr;
  result->count = 0;
  // Segments go first, since their slots can name list-0 candidates as parents and those are about
  // to be released.
  clearList(1);
  clearList(0);

  restrictTo(activeIds, &mainRequest_.flags, &mainRequest_.restrictIds);
  const uint32_t mode = composeWindowMode();
  setRequestFlag(kFlagNotAlphabetic, mode != 1);
  // The page is the low 16 bits: a requestValue of 0x10002 asks for page 2.
  mainRequest_.page = static_cast<uint16_t>(request->requestValue & 0xFFFF);

  const EngineResult built =
      session_ != nullptr ? session_->buildCandidates(&mainRequest_) : kResultMissingObject;
  // The trace points at the caller's items, so it is dropped whether the build succeeded or not.
  mainRequest_.trace = nullptr;
  mainRequest_.flags &= ~kFlagExtraKinds;
  if (built != kResultSuccess) {
    releaseEntryList();
    return suggestionStatus(built);
  }
  if (mode != 1) mainRequest_.flags &= ~kFlagNotAlphabetic;

  // Measured before the companion is added: three entries that grow to four still leave the kind
  // 25 entry in its place, unless the request brought extra items.
  const bool keepOrder = hasExtra || entryList_.size() > 3;
  WideString sourceWord;
  if ((mainRequest_.flags & kFlagEmojiCompanion) != 0 && !entryList_.empty()) {
    const CommandStatus status = addEmojiCompanion(&sourceWord);
    if (status != kCommandSuccess) return status;
  }
  if (mode == 2 && keepOrder) moveTypedWordAlternative(entryList_.size());
  if (!entryList_.empty()) {
    const uint8_t language =
        session_->core() != nullptr ? session_->core()->currentLanguageId() : 0;
    if (language == kLanguageKorean || language == kLanguageKoreanSecond) {
      const CommandStatus status = composeFirstJamoCandidate();
      if (status != kCommandSuccess) return status;
    }
  }

  const size_t n = entryList_.size();
  uint32_t hasMore = 0;
  // A list longer than the 60 places is cut off and the surplus stays in entryList_. The last
  // entry is then never reached, so hasMore stays 0 unless mode is 1, which reports more after any
  // published entry.
  for (size_t published = 0; published < n && published < lists_[0].capacity; ++published) {
    // Publishing takes the entry out of entryList, so the next one is always at the front.
    SuggestionEntry* e = entryList_.front();
    const uint32_t type = candidateTypeOf(e->kind, e->flags);
    if (type == kTypeEmojiCompanion && !e->companionText.assign(sourceWord)) {
      return kStatusListNoMemory;
    }
    const CommandStatus status =
        publishEntry(0, kIdKindCandidate, e, type, result, kStatusListNoMemory);
    if (status != kCommandSuccess) return status;
    CandidateListEntry& entry = lists_[0].entries[lists_[0].count - 1];
    const auto wordId = static_cast<uint32_t>(e->wordId);
    // A new word has 0xFF in the top byte and bits 22 and 23 clear: 0xFF000012 is new, 0xFF400012
    // counts as a dictionary word, and 0 is neither.
    entry.isNewWord = (wordId >> 24) == 0xFF && (wordId & 0xC00000) == 0 ? 1 : 0;
    entry.isDictionaryWord = entry.isNewWord == 0 && wordId != 0 ? 1 : 0;
    entry.secondText = nullptr;
    entry.keyStart = e->producerValue & 0xFF;
    entry.externalId = e->companionId;
    if (published + 1 == n) hasMore = e->entryFlag;
    if (mode == 1) hasMore = 1;
  }
  result->hasMore = hasMore;
  return kCommandSuccess;
}

// Looks up a short text for the leading candidates and inserts the first one found as an entry of
// its own. sourceWord gets a copy of the matching candidate's text, because the jamo step may
// delete that candidate before buildCandidates stores the text in the companion.
CommandStatus SuggestionComponent::addEmojiCompanion(WideString* sourceWord) {
  const SuggestionEntry* firstEntry = entryList_.front();
  if (firstEntry->text.isNonEmpty() && unicodeIsEmoji(firstEntry->text.data()[0])) {
    return kCommandSuccess;
  }
  char16_t shortText[kShortTextUnits] = {};
  bool found = false;
  size_t counted = 0;
  for (const SuggestionEntry* e : entryList_) {
    if (counted == kCompanionWalkLimit) break;
    // Transliterations do not use up the walk, but flagged entries do. With kinds 26, 1, 1, 1,
    // where the second entry has flag 0x800, only the third is looked up.
    if (e->kind == kKindTransliteration) continue;
    ++counted;
    if ((e->flags & kEntryFlagCounted) != 0) continue;
    uint8_t hit = 0;
    std::memset(shortText, 0, sizeof(shortText));
    const EngineResult looked =
        session_->findWordInActiveDictionaries(textOrEmpty(e->text), shortText, &hit);
    if (looked != kResultSuccess) return suggestionStatus(looked);
    if (hit != 0 && shortText[0] != 0) {
      if (!sourceWord->assign(e->text)) return kStatusListNoMemory;
      found = true;
      break;
    }
  }
  if (!found) return kCommandSuccess;
  shortText[kShortTextUnits - 1] = 0;
  size_t length = 0;
  while (length < kShortTextUnits - 1 && shortText[length] != 0) ++length;
  auto* companion = createEngineObject<SuggestionEntry>(kKindEmojiCompanion, shortText, length, 0);
  if (companion == nullptr) return kStatusListNoMemory;
  // Without a third entry that is not a transliteration the companion goes to the end, otherwise
  // right before that entry: with kinds 1, 26, 1, 1 it lands at index 3.
  size_t position = entryList_.size();
  size_t plain = 0;
  for (size_t i = 0; i < entryList_.size(); ++i) {
    if (entryList_[i]->kind == kKindTransliteration) continue;
    if (plain++ == kCompanionPosition) {
      position = i;
      break;
    }
  }
  entryList_.insert(entryList_.begin() + static_cast<std::ptrdiff_t>(position), companion);
  if (entryList_.size() > mainRequest_.wantedCount) {
    const size_t size = entryList_.size();
    // An auto-text entry at the end keeps its place; the one before it goes.
    const bool keepLast = entryList_.back()->kind == kSuggestionAutoText && size > 3;
    // With 21 entries for a wanted count of 20, index 20 goes, or index 19 when an auto-text entry
    // closes the list. This can be the companion itself if it was placed near the end.
    const size_t drop = keepLast ? size - 2 : size - 1;
    delete entryList_[drop];
    entryList_.erase(entryList_.begin() + static_cast<std::ptrdiff_t>(drop));
  }
  return kCommandSuccess;
}

void SuggestionComponent::moveTypedWordAlternative(size_t n) {
  for (size_t k = 0; k < n; ++k) {
    if (entryList_[k]->kind != kKindTypedAlternative) continue;
    // The target counts positions after the removal, so the entry passes up to two others: at
    // index 1 of five it ends at index 3, at index 3 of five it ends at index 4, and the last one
    // stays. Only the first entry of this kind moves.
    const size_t target = k + 2 < n ? k + 2 : (k + 1 < n ? k + 1 : k);
    SuggestionEntry* moved = entryList_[k];
    entryList_.erase(entryList_.begin() + static_cast<std::ptrdiff_t>(k));
    entryList_.insert(entryList_.begin() + static_cast<std::ptrdiff_t>(target), moved);
    return;
  }
}

// Acts only when the first candidate is the typed text itself. A failed state read, an empty word
// or jamo that cannot be converted answer success and leave the list alone, so the built
// candidates are still published.
CommandStatus SuggestionComponent::composeFirstJamoCandidate() {
  InputStateRecord state;
  state.requestMask = kStateWord;
  if (session_->getInputState(&state) != kResultSuccess) return kCommandSuccess;
  const WideString& typed = state.wordText;
  SuggestionEntry* first = entryList_.front();
  if (typed.isEmpty()) return kCommandSuccess;
  const bool same =
      first->text.length() == typed.length() &&
      std::memcmp(first->text.data(), typed.data(), typed.length() * sizeof(char16_t)) == 0;
  if (!same) return kCommandSuccess;
  EngineInterface* core = session_->core();
  // A nonzero naviValue drops the typed text without a replacement. That may empty entryList_,
  // which is why buildCandidates takes the size to publish only after this step.
  if (core != nullptr && core->naviValue() != 0) {
    delete first;
    entryList_.erase(entryList_.begin());
    return kCommandSuccess;
  }
  // The composition buffer holds kTextUnits units; a longer candidate stays as it is.
  if (typed.length() <= 1 || typed.length() >= kTextUnits) return kCommandSuccess;
  char16_t composed[kTextUnits] = {};
  if (hangulComposeJamo(typed.data(), composed) != kResultSuccess) return kCommandSuccess;
  size_t length = 0;
  while (length < kTextUnits - 1 && composed[length] != 0) ++length;
  // Jamo that compose into no syllable (ㅋㅋ, ㅠㅠ, ㄱㅅ) are put back as well: people write such
  // runs as they are, and dropping them would leave the text typed without a candidate that writes
  // it.
  delete first;
  entryList_.erase(entryList_.begin());
  // The syllables lead the list; a candidate that already reads so moves there rather than stand
  // twice.
  const auto existing = std::find_if(entryList_.begin(), entryList_.end(), [&](const auto* e) {
    return e->text.length() == length &&
           std::memcmp(e->text.data(), composed, length * sizeof(char16_t)) == 0;
  });
  if (existing != entryList_.end()) {
    SuggestionEntry* found = *existing;
    entryList_.erase(existing);
    entryList_.insert(entryList_.begin(), found);
    return kCommandSuccess;
  }
  auto* syllables = createEngineObject<SuggestionEntry>(kSuggestionTypedWord, composed, length, 0);
  if (syllables == nullptr) return kStatusListNoMemory;
  entryList_.insert(entryList_.begin(), syllables);
  return kCommandSuccess;
}

CommandStatus SuggestionComponent::buildSearchCandidates(const uint32_t* activeIds,
                                                         const CandidateListRequest* request,
                                                         CandidateListResult* result) {
  if (request == nullptr || result == nullptr) return kStatusNullArgument;
  EngineInterface* core = session_ != nullptr ? session_->core() : nullptr;
  // Null arguments are refused before the flag is raised, so no early return here can leave it up.
  // Without a session buildCandidates still runs and supplies the failure status.
  if (core != nullptr) core->setSearchMode(1);
  const CommandStatus status = buildCandidates(activeIds, request, result);
  if (core != nullptr) core->setSearchMode(0);
  return status;
}

CommandStatus SuggestionComponent::getSearchMode(uint64_t* out) const {
  if (out == nullptr) return kStatusNullArgument;
  if (searchMode_ == nullptr) return kStatusSuggestionNotBound;
  *out = *searchMode_;
  return kCommandSuccess;
}

// Stores the value through the bound pointer only; the core's flag that buildSearchCandidates
// raises is not touched.
CommandStatus SuggestionComponent::setSearchMode(const uint64_t* in) {
  if (in == nullptr) return kStatusNullArgument;
  if (searchMode_ == nullptr) return kStatusSuggestionNotBound;
  *searchMode_ = *in;
  return kCommandSuccess;
}
