// The suggestion component: the command interface's owner of candidate lists.
//
// Every candidate that crosses the command boundary lives in one of six lists as a 64-byte
// CandidateListEntry that the caller reads in place; the SuggestionEntry behind it sits in a slot
// of the component's pool until its list is cleared. A candidate id is (id kind << 24) | slot.
//
//   list  filled by                         capacity        id kind
//   0     candidate building (0x141, 0x14F) 60, fixed       1
//   1     phrase segments                   100, grows 10   2
//   2     key input candidates              60, fixed       3
//   3     caller word lists                 60, fixed       4
//   4     key sequence candidates           60, fixed       1
//   5     word list fill                    60, fixed       1
//
// Each list's id is the input revision (InputRevision.h) at which it was last cleared; a list
// whose id is no longer the revision is stale: still readable, but never selectable.
//
// The component also turns the suggestion configuration (the first 120 bytes of the framework's
// configuration record) into the fields and flag bits of its request records and into session
// settings, and keeps the search mode value.
//
// Invariants: a used slot holds a non-null entry; a slot published in list n at position p has
// listPosition p and lists[n].entries[p].candidateId names it. A released slot is free with
// listPosition -1 and keeps its emptied entry for reuse.
//
// Reached only from command handlers and framework events under the engine lock.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/api/ZOMEngine.h"
#include "engine/base/RecordArray.h"
#include "engine/command/ComponentBase.h"
#include "engine/command/components/InputRevision.h"
#include "engine/core/CandidateRequest.h"
#include "engine/input/Tokenizer.h"

inline constexpr uint8_t kCommandModuleSuggestion = 0x12;
inline constexpr uint8_t kCommandModuleListMemory = 0x0C;

inline constexpr CommandStatus kStatusSuggestionBadArgument =
    commandError(kCommandModuleSuggestion, kReasonInvalidArgument);  // 0xC1120005
inline constexpr CommandStatus kStatusSuggestionNotBound =
    commandError(kCommandModuleSuggestion, kReasonWrongState);  // 0xC1120007
inline constexpr CommandStatus kStatusStaleCandidate =
    commandError(kCommandModuleSuggestion, 0x09);  // 0xC1120009
inline constexpr CommandStatus kStatusSuggestionNoMemory =
    commandError(kCommandModuleSuggestion, kReasonOutOfMemory);  // 0xC112000A
inline constexpr CommandStatus kStatusListNoMemory =
    commandError(kCommandModuleListMemory, kReasonOutOfMemory);  // 0xC10C000A
inline constexpr CommandStatus kStatusResultNoMemory =
    commandError(0x13, kReasonOutOfMemory);  // 0xC113000A

// Candidate id kinds.
inline constexpr uint32_t kIdKindCandidate = 1;
inline constexpr uint32_t kIdKindSegment = 2;
inline constexpr uint32_t kIdKindKeyInput = 3;
inline constexpr uint32_t kIdKindWordList = 4;

// An entry's text as a terminated text; an empty text may have no buffer at all.
inline const char16_t* textOrEmpty(const WideString& text) {
  return text.data() != nullptr ? text.data() : u"";
}

constexpr uint32_t candidateIdOf(uint32_t kind, uint32_t slot) { return (kind << 24) | slot; }
constexpr uint32_t idKindOf(uint32_t candidateId) { return candidateId >> 24; }
constexpr uint32_t slotOf(uint32_t candidateId) { return candidateId & 0xFFFFFF; }

// The candidate type the caller sees for an entry's kind and flags.
uint32_t candidateTypeOf(int32_t kind, uint32_t flags);

// Makes to a copy of every field of from; false when a text cannot be copied.
bool copySuggestionEntry(SuggestionEntry* to, const SuggestionEntry& from);

// Gives the handle one result block with a text edit result: the five values, the result kind
// and a copy of the text (length units, terminated inside the block). 0xC113000A when the block
// cannot be had.
CommandStatus writeTextEditResult(KeyResultHandle* handle, const uint64_t (&values)[5],
                                  const char16_t* text, uint64_t length, uint32_t kind);

class SuggestionComponent final : public ComponentBase {
 public:
  static constexpr size_t kListCount = 6;
  static constexpr size_t kFixedListCapacity = 60;
  static constexpr size_t kSegmentListCapacity = 100;
  static constexpr size_t kListGrowth = 10;
  static constexpr size_t kSlotGrowth = 10;
  // Units of the buffer an auto-text expansion is copied into, terminator included.
  static constexpr size_t kAutoTextUnits = 1028;
  // Units of the jamo composition and conversion buffers, terminator included.
  static constexpr size_t kTextUnits = 255;

  struct CandidateList {
    uint32_t listId = 0;
    uint64_t count = 0;
    uint64_t capacity = 0;
    uint8_t fixedCapacity = 1;
    CandidateListEntry* entries = nullptr;
  };

  struct Slot {
    SuggestionEntry* entry;
    int32_t parent;  // the list-0 candidate a phrase segment came from, -1 none
    uint32_t free;   // 1 free, 0 used
    uint64_t reserved;
    int32_t listPosition;  // -1 when not published
  };

  SuggestionComponent();
  virtual ~SuggestionComponent();

  // The inline-text component whose revision names the lists; without one the revision is 0.
  void setRevisionSource(const InputRevisionSource* source) { revisionSource_ = source; }
  uint32_t currentRevision() const;

  // --- ComponentBase.
  void bindSettings(ConfigurationRecord* configuration) override;
  void attachSession(SessionOperations* session) override { session_ = session; }
  void detachSession() override { session_ = nullptr; }
  void onSessionStarted() override { applyConfig(); }
  void onKeymapsChanged(const KeymapFolderRecord*) override { applyConfig(); }
  void onLanguageDataLoaded(const LanguageDataRecord*) override { applyConfig(); }

  // --- Candidate commands. activeIds: the active dictionary ids (first 0: none), or null.
  CommandStatus buildCandidates(const uint32_t* activeIds, const CandidateListRequest* request,
                                CandidateListResult* result);
  // Building with the core's search flag raised; the flag is down again afterwards, whatever the
  // building answered.
  CommandStatus buildSearchCandidates(const uint32_t* activeIds,
                                      const CandidateListRequest* request,
                                      CandidateListResult* result);
  CommandStatus getSearchMode(uint64_t* out) const;
  CommandStatus setSearchMode(const uint64_t* in);

  // --- Configuration.
  // The stored record into out, keeping out's field mask.
  CommandStatus getConfig(ZOMSuggestionConfig* out) const;
  // Applies the fields of in's mask in a fixed order; a refused value ends the call and keeps
  // what the earlier steps did. previous (optional) receives the record as it was.
  CommandStatus setConfig(const ZOMSuggestionConfig* in, ZOMSuggestionConfig* previous);
  CommandStatus applyConfig();

  // --- Selection.
  // Commits (or, for a typed word with an open composition, closes) the candidate the request
  // names. Refused before anything happens unless the id kind is 1 to 4, the list id is the
  // revision and the id of the list of that kind, and the slot is in use and published at its
  // position in that list.
  CommandStatus selectCandidate(const ZOMSelectionRequest* request, KeyResultHandle* result);
  // Applies a list-0 candidate to the composition without committing it.
  CommandStatus applyCandidate(uint32_t listId, uint32_t candidateId);

  // --- Secondary lists (SuggestionSecondary.cpp). activeIds as for candidate building.
  // The phrase segments of a current list-0 candidate into list 1, refused like a selection
  // (0xC1120005 wrong id kind, 0xC1120009 not a published candidate of the current list).
  CommandStatus buildPhraseSegments(const uint32_t* activeIds,
                                    const ZOMPhraseSegmentRequest* selection, ZOMSegmentList* out);
  // The candidates of a key sequence into list 4. The keys are read during the call only: a
  // request without keys asks for the candidates of no keys.
  CommandStatus buildKeyCandidates(const uint32_t* activeIds, const ZOMKeySequenceRequest* keys,
                                   CandidateListResult* result);
  // The core's word list, at most *limit entries, into list 5.
  CommandStatus fillWordList(const uint64_t* limit, CandidateListResult* result);
  // Group 0x0C statuses. A null filter, or one without ids, clears it.
  CommandStatus setWordListFilter(const ZOMWordListFilter* filter);
  // The candidates of the caller's word lists into list 3, at most wanted; selector (null: -1)
  // goes to the session as option 220. Group 0x0C statuses.
  CommandStatus buildWordListCandidates(const uint32_t* selector, uint64_t wanted,
                                        CandidateListResult* result);
  // The characters the core proposes after the last three words of text (null or empty: the
  // words before the cursor). out (may be null) points at the component's copy.
  CommandStatus getContextCharacters(const char16_t* text, ZOMContextCharacters* out);
  uint64_t wordListFilterCount() const { return wordListRequest_.filterCount; }

  // --- Navigation word database (SuggestionSecondary.cpp).
  // The session loads the database of folder; out (may be null) receives a malloc'ed copy of its
  // version text and the text's size with the terminator, or only a size of 0 when there is
  // none. 0xC10C0005 for a null folder, the session's failure as 0xC102xxxx.
  CommandStatus loadNaviDatabase(const char* folder, ZOMNaviVersion* out);
  // Switches the navigation mode on (1) or off (0): 0 or the session's failure as 0xC102xxxx.
  CommandStatus setNaviState(uint8_t state);

  // --- Key input lists (list 2), spelling, conversion and revert.
  // Space-correction candidates for the keys and, after them, one error-correction alternative.
  CommandStatus buildKeyInputCandidates(const ZOMKeyRecord* keys, uint64_t count,
                                        CandidateListResult* result, const uint32_t* activeIds);
  // The typed-key candidate of one key.
  CommandStatus buildTypedKeyCandidate(const ZOMKeyRecord* key, CandidateListResult* result);
  // Group 0x06 statuses.
  CommandStatus getSpelling(char16_t* keys, size_t keyCapacity, char16_t* text, size_t textCapacity,
                            uint64_t* length, uint64_t* start);
  // Replaces the composition by text converted as kind 33 (no text needed), 21, 25 or 26; any
  // other kind or a missing text is 0xC1120005.
  CommandStatus convertText(uint32_t kind, const char16_t* text, KeyResultHandle* result);
  // Reverts the current segment: undoes the last commit (kinds 5, 7) or converts the segment
  // back (kind 1); any other segment is 0xC1120005.
  CommandStatus revertSegment(KeyResultHandle* result);

  // --- List upkeep shared by every builder.
  void clearList(size_t n);
  void releaseEntryList();
  bool isCurrentList(uint32_t id) const;
  // Appends one entry to list n for e and hands e to a pool slot. e leaves entryList when it is
  // there. On failure (failure is the status to answer) e stays where it was.
  CommandStatus publishEntry(size_t n, uint32_t idKind, SuggestionEntry* e, uint32_t type,
                             CandidateListResult* result, CommandStatus failure);
  // The slot of a published candidate of list n, or null when the id does not name one.
  const Slot* publishedSlot(size_t n, uint32_t candidateId) const;
  // The slot of a candidate that may be chosen: listId is the revision and the id of a list of
  // the candidate's id kind, which publishes it. Null otherwise.
  const Slot* selectableSlot(uint32_t listId, uint32_t candidateId) const;
  // The slot of a candidate of id kind 1 while list 0 is current; null with *status 0xC1120005
  // for another id kind, 0xC1120009 for a stale, released or foreign candidate.
  const Slot* currentCandidateSlot(uint32_t listId, uint32_t candidateId,
                                   CommandStatus* status) const;

  const CandidateList& list(size_t n) const { return lists_[n]; }
  const Slot* slots() const { return slots_; }
  uint64_t slotCount() const { return slotCount_; }
  SuggestionEntryList& entryList() { return entryList_; }
  CandidateRequest& mainRequest() { return mainRequest_; }
  KeySuggestionRequest& keyRequest() { return keyRequest_; }
  WordListRequest& fillRequest() { return fillRequest_; }
  CandidateRequest& wordListRequest() { return wordListRequest_; }
  const ZOMSuggestionConfig* config() const { return config_; }
  SessionOperations* session() const { return session_; }
  // The input method of the input-manager configuration (1 when none is bound).
  uint32_t composeWindowMode() const;

 private:
  bool reserveList(size_t n, size_t capacity);
  // The index of the slot that now holds e (a new empty entry when e is null); -1 when the pool
  // cannot grow.
  int64_t acquireSlot(SuggestionEntry* e);
  void releaseSlot(uint64_t index);
  CommandStatus addEmojiCompanion(WideString* sourceWord);
  void moveTypedWordAlternative(size_t n);
  CommandStatus composeFirstJamoCandidate();
  void setRequestFlag(uint32_t bit, bool on);
  CommandStatus commitSelected(const ZOMSelectionRequest& request, uint32_t idKind,
                               SuggestionEntry* entry, KeyResultHandle* result);
  void expandAutoText(SuggestionEntry* entry);
  // List n cleared and the result reset to it.
  void startList(size_t n, CandidateListResult* result);
  SuggestionEntry* lastPublished(size_t n);
  // Re-reads the last published entry's text after its SuggestionEntry changed.
  void refreshLastText(size_t n);
  CommandStatus addSpaceCorrections(const ZOMKeyRecord* keys, uint64_t count,
                                    CandidateListResult* result);
  CommandStatus addErrorCorrection(const ZOMKeyRecord* keys, uint64_t count,
                                   CandidateListResult* result, const uint32_t* activeIds);
  CommandStatus addTriggeredAlternative(const SuggestionEntry& source, uint32_t type,
                                        char16_t trigger, CandidateListResult* result);
  // Sets or clears the dictionary restriction of a request's flags and id pointer.
  static void restrictTo(const uint32_t* activeIds, uint32_t* flags, const uint32_t** ids);
  // After a session build that answered built: its failure mapped in the module's group, with
  // entryList emptied; else every entry of entryList published into list n (types from the kind
  // table, or 14 with the entry's value for the caller's word lists).
  CommandStatus publishBuilt(EngineResult built, uint8_t module, size_t n, uint32_t idKind,
                             CandidateListResult* result, CommandStatus failure);
  CommandStatus publishSegments(const SuggestionEntry& entry, int32_t parent, ZOMSegmentList* out);
  CommandStatus publishSegment(const SuggestionEntry& entry, size_t start, size_t end,
                               uint32_t type, int32_t parent, ZOMSegmentList* out);

  SessionOperations* session_ = nullptr;
  const InputRevisionSource* revisionSource_ = nullptr;
  Slot* slots_ = nullptr;
  uint64_t slotCount_ = 0;
  uint64_t slotCapacity_ = 0;
  CandidateList lists_[kListCount];
  SuggestionEntryList entryList_;
  CandidateRequest mainRequest_;
  WordListRequest fillRequest_;
  WordSuggestionRequest wordRequest_;
  KeySuggestionRequest keyRequest_;
  CandidateRequest wordListRequest_;
  RecordArray<uint32_t> filterIds_;
  Tokenizer tokenizer_;
  char16_t* contextChars_ = nullptr;
  KeyInputResult selection_;
  ZOMSuggestionConfig* config_ = nullptr;
  const ZOMInputManagerConfig* inputConfig_ = nullptr;
  uint64_t* searchMode_ = nullptr;
};
