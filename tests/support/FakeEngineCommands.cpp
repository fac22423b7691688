// The fake engine's commands: what each one reads, records and answers.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/FakeEngineInternal.h"

namespace test::fake {

namespace {

// Not a failure: processKey answers it after it has acted, once the typed word and the key that
// ended it are already in `committed`.
constexpr ZOMCommandStatus kWordEnded = 0xFFFFFFFF;
constexpr ZOMCommandStatus kKeyRefused = 0xC1060007;
constexpr ZOMCommandStatus kBadRecord = 0xC1060005;
constexpr ZOMCommandStatus kUnknownDictionary = 0xC1040002;
constexpr ZOMCommandStatus kPriorityOutOfRange = 0xC1040004;
constexpr ZOMCommandStatus kIncompleteLayout = 0x81070005;
constexpr ZOMCommandStatus kBadLearningValue = 0xC1080005;
constexpr ZOMCommandStatus kStaleCandidate = 0xC1120009;
constexpr ZOMCommandStatus kBadSuggestionConfig = 0xC1120005;
// The same number as kKeyRefused, so the status alone does not separate a refused method from a
// refused key; the command that answered does.
constexpr ZOMCommandStatus kInputMethodRefused = 0xC1060007;

// The top byte of a candidate id is this kind, the low 24 bits are the index in the list.
// buildCandidates puts the two together and selectCandidate takes them apart.
constexpr uint32_t kListIdKind = 1u << 24;
// When the last scripted dictionary has this id, getDictionaryList reports one entry fewer than it
// wrote.
constexpr uint32_t kDictionaryWithoutList = 161;
constexpr size_t kLongestContext = 4096;  // a context text is read up to its terminator
constexpr uint32_t kMethodAlphabetic = 1;
constexpr uint32_t kMethodKorean = 2048;
constexpr uint32_t kInputMethods[] = {1, 2, 4, 64, 128, 256, 512, 1024, 2048};

// What the engine keeps for its callers between commands: the last candidate list with its texts
// (each in a block of exactly its length, so a read past it is caught), the inline text before
// the cursor and the input buffer's text.
struct Buffers {
  // The entries point into `texts`, so both are replaced together. Growing `texts` moves the
  // owning pointers but not the arrays, which keeps the entry pointers good while the list is
  // built.
  std::vector<CandidateListEntry> entries;
  std::vector<std::unique_ptr<char16_t[]>> texts;
  std::u16string inlineBefore;
  std::unique_ptr<char16_t[]> bufferText;
};

// One set for the whole process. Pointers handed out from here last until the next call that
// refills the same member or until clearEngineBuffers, unlike the result blocks, which the caller
// releases.
Buffers& buffers() {
  static Buffers kept;
  return kept;
}

// Reads an argument word as a pointer to the record the command expects. Nothing checks the type,
// so each handler must name the right record; a zero word becomes null, which the callers test for
// before reading.
template <class Record>
Record* as(uintptr_t word) {
  return reinterpret_cast<Record*>(word);
}

// 24 characters are enough for the longest result: "0x", 16 digits and the terminator make 19.
std::string hex(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
  return text;
}

std::string text8(const char* text) { return text == nullptr ? "(null)" : text; }

// Searching backwards from position 0 can match only at the start, so a long text is not scanned.
// "ko-KR" starts with "ko", which is how the language checks below accept tags with a region.
bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// A key that ends the word in input method 1.
bool endsWord(uint32_t character) {
  // The range test must come before ispunct, which is defined only for unsigned char values and
  // EOF. Character 0 also ends the word, but processKey adds no character for it.
  return character == 0 || character == u' ' ||
         (character < 0x80 && std::ispunct(static_cast<int>(character)));
}

// Makes the current candidate list stale: selectCandidate accepts only a list id equal to the
// revision. A command that changes `keys` or `committed` has to call this, or a candidate for the
// old input could still be chosen.
void changeInput(FakeEngine& engine) { ++engine.revision; }

// Takes the text up to its terminator, or the first 4096 units when none comes before that.
std::u16string terminated(const char16_t* text) {
  size_t length = 0;
  while (length < kLongestContext && text[length] != 0) ++length;
  return {text, length};
}

// "*" is used only when the tag has no entry at all; a tag scripted with an empty list stays
// empty. The result is a reference, so the empty fallback is static to outlive the call.
const std::vector<std::u16string>& listFor(
    const std::map<std::string, std::vector<std::u16string>>& lists, const std::string& tag) {
  static const std::vector<std::u16string> none;
  auto found = lists.find(tag);
  if (found == lists.end()) found = lists.find("*");
  return found == lists.end() ? none : found->second;
}

// Must agree with copyText: the sizes summed here decide how much room the copies find in the
// block. "en" takes 3 bytes with its terminator, an empty text none.
size_t textBytes(const std::string& text) { return text.empty() ? 0 : text.size() + 1; }

// Appends the text with its terminator at `area` and moves `area` past it, so successive calls
// pack texts one behind the other. An empty text gives null and uses no room, which is how a
// missing tag reaches the caller.
char* copyText(char*& area, const std::string& text) {
  if (text.empty()) return nullptr;
  char* copy = area;
  std::memcpy(copy, text.c_str(), text.size() + 1);
  area += text.size() + 1;
  return copy;
}

// ---- Dictionaries

ZOMCommandStatus getDictionaryList(FakeEngine& engine, uintptr_t first, uintptr_t) {
  auto* handle = as<ZOMDictionaryListHandle>(first);
  if (handle == nullptr) return kNullArgument;
  const size_t n = engine.dictionaries.size();
  if (n == 0) {
    // An earlier block may still hang on the handle, so it is released here; with no dictionaries
    // no new one is allocated.
    ZOMEngine_FreeResult(handle);
    handle->count = 0;
    return 0;
  }
  size_t textArea = 0;
  for (const FakeDictionary& dictionary : engine.dictionaries)
    textArea += textBytes(dictionary.tag);
  // One block holds n infos, then n states, then the tag texts. The texts come last because their
  // odd lengths would otherwise misalign the records. Releasing the handle therefore frees the
  // tags along with the entries.
  auto* payload = static_cast<char*>(allocateResult(
      handle, n * (sizeof(ZOMDictionaryInfo) + sizeof(ZOMDictionaryState)) + textArea, 2, n, 24));
  auto* entries = reinterpret_cast<ZOMDictionaryInfo*>(payload);
  auto* states = reinterpret_cast<ZOMDictionaryState*>(entries + n);
  char* area = reinterpret_cast<char*>(states + n);
  for (size_t i = 0; i < n; ++i) {
    const FakeDictionary& dictionary = engine.dictionaries[i];
    entries[i].kind = 15;
    entries[i].language.tag = copyText(area, dictionary.tag);
    entries[i].dictionaryId = dictionary.dictionaryId;
    const bool active = !dictionary.tag.empty() && dictionary.tag == engine.activeTag;
    // Record ids are the position plus one, so the first dictionary is 1 and 0 stays invalid;
    // setDictionaryStates subtracts the one again.
    states[i] = {11, static_cast<uint32_t>(i + 1), active ? 1u : 0u, static_cast<uint32_t>(i), 1,
                 1};
  }
  handle->entries = entries;
  handle->states = states;
  // Only the reported count shrinks; the block still holds all n entries and states. With three
  // dictionaries, the last having id 161, the caller is told 2.
  handle->count = engine.dictionaries.back().dictionaryId == kDictionaryWithoutList ? n - 1 : n;
  return 0;
}

// `second` is the number of records, not a pointer. The records are kept before they are checked,
// so a test can inspect a refused call too.
ZOMCommandStatus setDictionaryStates(FakeEngine& engine, uintptr_t first, uintptr_t second) {
  const auto* states = as<const ZOMDictionaryState>(first);
  if (states == nullptr) return kNullArgument;
  engine.dictionaryStates.assign(states, states + second);
  // All records are checked before any takes effect, so a bad one late in the array leaves
  // `activeTag` as it was. The priority counts only when mask bit 0x2 is set.
  for (const ZOMDictionaryState& state : engine.dictionaryStates) {
    if (state.recordId == 0 || state.recordId > engine.dictionaries.size())
      return kUnknownDictionary;
    if ((state.fieldMask & 0x2) && state.priority >= engine.dictionaries.size())
      return kPriorityOutOfRange;
  }
  for (const ZOMDictionaryState& state : engine.dictionaryStates) {
    // Needs both mask bits, enabled and priority. When several records qualify the last wins, and
    // disabling the active dictionary does not clear its tag.
    if ((state.fieldMask & 0x3) == 0x3 && state.enabled == 1 && state.priority == 0)
      engine.activeTag = engine.dictionaries[state.recordId - 1].tag;
  }
  return 0;
}

// Writes each record as mask, record id, enabled and priority: enabling the first dictionary at
// priority 0 gives "SET_DICTIONARY_STATES count=1 {3,1,1,0}". A null array still logs its count.
std::string describeStates(uintptr_t first, uintptr_t second) {
  std::string line = "SET_DICTIONARY_STATES count=" + std::to_string(second);
  for (uintptr_t i = 0; first != 0 && i < second; ++i) {
    const ZOMDictionaryState& s = as<const ZOMDictionaryState>(first)[i];
    line += " {" + std::to_string(s.fieldMask) + "," + std::to_string(s.recordId) + "," +
            std::to_string(s.enabled) + "," + std::to_string(s.priority) + "}";
  }
  return line;
}

// ---- Key input and composition

ZOMCommandStatus processKey(FakeEngine& engine, uintptr_t first, uintptr_t second) {
  const auto* key = as<const ZOMKeyRecord>(first);
  if (key == nullptr) return kNullArgument;
  // A key with flag 0x1 needs a layout activated earlier through activateKeymaps. The refusal
  // comes before anything changes, so the candidate list stays valid.
  if ((key->flags & 0x1) && engine.activatedLayouts.empty()) return kKeyRefused;
  if (auto* result = as<KeyResultHandle>(second)) result->kind = 1;
  changeInput(engine);
  // Reads the stored method, not the one getInputMode reports. With a Korean dictionary active the
  // caller sees 2048, yet a space still ends the word here while 1 is stored.
  const bool alphabetic = engine.inputMode.InpMgrConfig_composeWindowMode == kMethodAlphabetic;
  // With "hi" typed, "." makes `committed` grow by "hi." and empties `keys`. In the other methods
  // the same key is just added to `keys`.
  if (alphabetic && endsWord(key->character)) {
    engine.committed += engine.keys;
    if (key->character != 0) engine.committed += static_cast<char16_t>(key->character);
    engine.keys.clear();
    return kWordEnded;
  }
  engine.keys += static_cast<char16_t>(key->character);
  return 0;
}

ZOMCommandStatus deleteAroundCursor(FakeEngine& engine, uintptr_t first, uintptr_t) {
  const auto* deletion = as<const ZOMDeleteRecord>(first);
  if (deletion == nullptr) return kNullArgument;
  // Deletes from the typed input if there is any, otherwise from the committed text, never across
  // both: with "ab" typed, deleting 3 is refused even if committed text stands before it. Deleting
  // after the cursor is always refused.
  std::u16string& text = engine.keys.empty() ? engine.committed : engine.keys;
  if (deletion->before > text.size() || deletion->after != 0) return kKeyRefused;
  text.resize(text.size() - deletion->before);
  changeInput(engine);
  return 0;
}

// Replaces the whole state before the cursor: typed keys are dropped, not committed, and
// `committed` becomes the new context. A null record clears everything; a record of another kind
// is refused before anything changes.
ZOMCommandStatus setContextText(FakeEngine& engine, uintptr_t first, uintptr_t second) {
  const auto* context = as<const ZOMContextRecord>(first);
  if (context != nullptr && context->kind != 0) return kBadRecord;
  engine.keys.clear();
  engine.contextText =
      context == nullptr || context->text == nullptr ? std::u16string() : terminated(context->text);
  engine.committed = engine.contextText;
  // Any nonzero second argument is kept as 1, while the log line from describeContext shows it as
  // given.
  engine.contextFlag = context == nullptr ? -1 : static_cast<int>(second != 0);
  changeInput(engine);
  return 0;
}

ZOMCommandStatus commitComposition(FakeEngine& engine, uintptr_t first, uintptr_t) {
  const auto* action = as<const uint32_t>(first);
  if (action == nullptr) return kNullArgument;
  // The action is only recorded; whatever its value, the typed keys move to the end of
  // `committed`.
  engine.commitActions.push_back(*action);
  engine.committed += engine.keys;
  engine.keys.clear();
  changeInput(engine);
  return 0;
}

ZOMCommandStatus getInlineText(FakeEngine& engine, uintptr_t first, uintptr_t) {
  auto* request = as<ZOMInlineTextRequest>(first);
  if (request == nullptr) return kNullArgument;
  Buffers& kept = buffers();
  // Copied into the kept buffers so that the pointer handed out survives later changes to `keys`;
  // the next call of this command replaces it.
  kept.inlineBefore = engine.inlineBefore.value_or(engine.keys);
  if (request->mask & 0x1) {
    request->before = kept.inlineBefore.empty() ? nullptr : kept.inlineBefore.c_str();
    // The scripted length goes out as it is, even when it differs from the text. The cursor offset
    // below always uses the text's real size.
    request->beforeLength = engine.inlineBeforeLength.value_or(kept.inlineBefore.size());
  }
  request->cursorOffset = kept.inlineBefore.size();
  return 0;
}

ZOMCommandStatus getBufferText(FakeEngine& engine, uintptr_t first, uintptr_t) {
  auto* record = as<ZOMTextRecord>(first);
  if (record == nullptr) return kNullArgument;
  const std::u16string text = engine.committed + engine.keys;
  // With nothing to report the caller's record is left untouched, so it must be cleared beforehand
  // for an empty buffer to be recognised.
  if (text.empty()) return 0;
  Buffers& kept = buffers();
  // Exactly as long as the text and without a terminator, so a caller must go by `length`. It
  // stays valid until the next call that finds text.
  kept.bufferText = std::make_unique<char16_t[]>(text.size());
  std::memcpy(kept.bufferText.get(), text.data(), text.size() * sizeof(char16_t));
  record->text = kept.bufferText.get();
  record->length = text.size();
  return 0;
}

// The key sequence and the composition, both terminated, one after the other in one block.
ZOMCommandStatus getSpelling(FakeEngine& engine, uintptr_t first, uintptr_t) {
  auto* result = as<ZOMSpellingResult>(first);
  if (result == nullptr) return kNullArgument;
  // Counts the terminator. For "ab" that is 3 units, so the block has 6 and the composition starts
  // at unit 3. Empty input still gets a block, holding two terminators.
  const size_t units = engine.keys.size() + 1;
  auto* keys =
      static_cast<char16_t*>(allocateResult(result, 2 * units * sizeof(char16_t), 1, 1, 8));
  std::memcpy(keys, engine.keys.c_str(), units * sizeof(char16_t));
  std::memcpy(keys + units, engine.keys.c_str(), units * sizeof(char16_t));
  result->keySequence = keys;
  result->composition = keys + units;
  return 0;
}

ZOMCommandStatus getInputMode(FakeEngine& engine, uintptr_t first, uintptr_t) {
  auto* record = as<ZOMInputManagerConfig>(first);
  if (record == nullptr) return kNullArgument;
  // The whole record is overwritten from the stored mode, so the caller's mask is set aside and
  // put back.
  const uint32_t mask = record->InpMgrConfig_fieldMask;
  *record = engine.inputMode;
  record->InpMgrConfig_fieldMask = mask;
  // Changes only the caller's copy; the stored method remains 1, and another active dictionary
  // makes it visible again.
  if (record->InpMgrConfig_composeWindowMode == kMethodAlphabetic &&
      startsWith(engine.activeTag, "ko"))
    record->InpMgrConfig_composeWindowMode = kMethodKorean;
  return 0;
}

ZOMCommandStatus setInputMode(FakeEngine& engine, uintptr_t first, uintptr_t) {
  const auto* record = as<const ZOMInputManagerConfig>(first);
  if (record == nullptr) return kNullArgument;
  // Kept before the checks, so the record of a refused call can be inspected as well.
  engine.inputModeSet = *record;
  const uint32_t mask = record->InpMgrConfig_fieldMask;
  ZOMInputManagerConfig& mode = engine.inputMode;
  // The two fields that can be refused come first, so a refusal leaves the fields further down
  // unchanged. Fields whose mask bit is clear keep their stored value.
  if (mask & 0x8) {
    if (record->InpMgrConfig_errorCorrectionMode > 2) return kBadRecord;
    mode.InpMgrConfig_errorCorrectionMode = record->InpMgrConfig_errorCorrectionMode;
  }
  if (mask & 0x10) {
    const uint32_t method = record->InpMgrConfig_composeWindowMode;
    if (std::find(std::begin(kInputMethods), std::end(kInputMethods), method) ==
        std::end(kInputMethods))
      return kInputMethodRefused;
    mode.InpMgrConfig_composeWindowMode = method;
  }
  if (mask & 0x1) mode.InpMgrConfig_mergeCRLFOn = record->InpMgrConfig_mergeCRLFOn;
  if (mask & 0x2) mode.InpMgrConfig_spaceCorrectionOn = record->InpMgrConfig_spaceCorrectionOn;
  if (mask & 0x4) mode.InpMgrConfig_errorCorrectionOn = record->InpMgrConfig_errorCorrectionOn;
  if (mask & 0x20) mode.InpMgrConfig_FuzzyByte = record->InpMgrConfig_FuzzyByte;
  if (mask & 0x40) mode.InpMgrConfig_getEnglishForCJK = record->InpMgrConfig_getEnglishForCJK;
  if (mask & 0x80) mode.InpMgrConfig_learnNumbers = record->InpMgrConfig_learnNumbers;
  if (mask & 0x100) mode.InpMgrConfig_languageOption = record->InpMgrConfig_languageOption;
  if (mask & 0x200) mode.InpMgrConfig_vietnameseMode = record->InpMgrConfig_vietnameseMode;
  return 0;
}

// ---- Key maps

ZOMCommandStatus getKeymapList(FakeEngine& engine, uintptr_t first, uintptr_t) {
  auto* list = as<ZOMLayoutList>(first);
  if (list == nullptr) return kNullArgument;
  const size_t n = engine.layouts.size();
  list->count = n;
  if (n == 0) return 0;
  static const std::string kName = "qwerty";
  // One copy of the name serves all descriptors, so it is counted once, while every layout has its
  // own tag.
  size_t textArea = textBytes(kName);
  for (const FakeLayout& layout : engine.layouts) textArea += textBytes(layout.languageTag);
  auto* descriptors = static_cast<LayoutDescriptor*>(
      allocateResult(list, n * sizeof(LayoutDescriptor) + textArea, 1, n, 16));
  char* area = reinterpret_cast<char*>(descriptors + n);
  const char* name = copyText(area, kName);
  for (size_t i = 0; i < n; ++i) {
    LayoutDescriptor& descriptor = descriptors[i];
    descriptor.id = engine.layouts[i].id;
    // An empty tag becomes null here, and loadKeymap then refuses the descriptor as incomplete.
    descriptor.languageTag = copyText(area, engine.layouts[i].languageTag);
    descriptor.languageQualifier = name;
    descriptor.layoutName = name;
    descriptor.layoutSubname = name;
    descriptor.keyboardType = 1;
  }
  list->descriptors = descriptors;
  return 0;
}

std::string layoutText(const LayoutDescriptor& layout) {
  return text8(layout.languageTag) + "/" + std::to_string(layout.id);
}

// Checks the descriptor and clears `built`, but records nothing in the engine; a flagged key is
// accepted only after activateKeymaps.
ZOMCommandStatus loadKeymap(FakeEngine&, uintptr_t first, uintptr_t second) {
  const auto* layout = as<const LayoutDescriptor>(first);
  if (layout == nullptr) return kNullArgument;
  if (layout->languageTag == nullptr || layout->layoutName == nullptr) return kIncompleteLayout;
  if (auto* build = as<ZOMKeymapBuildRecord>(second)) build->built = 0;
  return 0;
}

ZOMCommandStatus activateKeymaps(FakeEngine& engine, uintptr_t first, uintptr_t) {
  const auto* list = as<const ZOMLayoutList>(first);
  if (list == nullptr) return kNullArgument;
  // Adds to the earlier activations instead of replacing them, so a test sees each one in order.
  for (uint64_t i = 0; i < list->count; ++i)
    engine.activatedLayouts.push_back(layoutText(list->descriptors[i]));
  return 0;
}

// ---- Candidates

ZOMCommandStatus buildCandidates(const std::vector<std::u16string>& texts, FakeEngine& engine,
                                 uintptr_t first, uintptr_t second) {
  auto* result = as<CandidateListResult>(second);
  if (result == nullptr || first == 0) return kNullArgument;
  Buffers& kept = buffers();
  kept.entries.assign(texts.size(), CandidateListEntry{});
  kept.texts.clear();
  for (size_t i = 0; i < texts.size(); ++i) {
    kept.texts.push_back(std::make_unique<char16_t[]>(texts[i].size()));
    std::memcpy(kept.texts.back().get(), texts[i].data(), texts[i].size() * sizeof(char16_t));
    CandidateListEntry& entry = kept.entries[i];
    // The third candidate gets 0x1000002: kind 1 in the top byte, index 2 below.
    entry.candidateId = kListIdKind | static_cast<uint32_t>(i);
    entry.candidateType = 1;
    entry.text = kept.texts.back().get();
    entry.length = texts[i].size();
    entry.externalId = -1;
  }
  *result = {engine.revision, kept.entries.empty() ? nullptr : kept.entries.data(),
             kept.entries.size(), 0};
  return 0;
}

ZOMCommandStatus getCandidates(FakeEngine& engine, uintptr_t first, uintptr_t second) {
  return buildCandidates(listFor(engine.candidates, engine.activeTag), engine, first, second);
}

ZOMCommandStatus getSearchCandidates(FakeEngine& engine, uintptr_t first, uintptr_t second) {
  return buildCandidates(listFor(engine.searchCandidates, engine.activeTag), engine, first, second);
}

// Commits the candidate; the text edit result goes into a block of its own, with the text
// behind the record.
ZOMCommandStatus selectCandidate(FakeEngine& engine, uintptr_t first, uintptr_t second) {
  // The request is kept even when it turns out stale. The list id must be the current revision,
  // the top byte of the candidate id 1 and its index inside the list.
  const auto* selection = as<const ZOMSelectionRequest>(first);
  if (selection == nullptr) return kNullArgument;
  engine.selection = *selection;
  const Buffers& kept = buffers();
  const uint32_t index = selection->candidateId & 0xFFFFFF;
  if (selection->listId != engine.revision || (selection->candidateId >> 24) != 1 ||
      index >= kept.entries.size()) {
    return kStaleCandidate;
  }
  const CandidateListEntry& entry = kept.entries[index];
  // The candidate replaces the typed keys. With "hel" typed, choosing "hello" with appendSpace
  // adds "hello " to `committed` and discards "hel"; bumping the revision then stops a second
  // selection from the same list.
  std::u16string text(entry.text, entry.length);
  if (selection->appendSpace != 0) text += u' ';
  engine.committed += text;
  engine.keys.clear();
  changeInput(engine);
  if (auto* handle = as<KeyResultHandle>(second)) {
    // The terminator is counted both in the block and in `textUnits`, so "hello " is reported as 7
    // units.
    const size_t units = text.size() + 1;
    auto* record = static_cast<KeyResultRecord*>(
        allocateResult(handle, sizeof(KeyResultRecord) + units * sizeof(char16_t), 1, 1, 24));
    auto* copy = reinterpret_cast<char16_t*>(record + 1);
    std::memcpy(copy, text.c_str(), units * sizeof(char16_t));
    record->text = copy;
    record->textUnits = units;
    record->kind = 4;
    handle->kind = 4;
    handle->count = 1;
  }
  return 0;
}

// The checks of the engine's suggestion settings; the limit of 60 suggestions holds for the
// Chinese and Japanese dictionaries.
ZOMCommandStatus setSuggestionConfig(FakeEngine& engine, uintptr_t first, uintptr_t second) {
  const auto* config = as<const ZOMSuggestionConfig>(first);
  if (config == nullptr) return kNullArgument;
  // The previous settings are answered as a default record, not as the ones set before.
  if (auto* previous = as<ZOMSuggestionConfig>(second)) *previous = ZOMSuggestionConfig{};
  // Kept before the checks, so `suggestionConfig` also shows a refused record.
  engine.suggestionConfig = *config;
  const uint32_t mask = config->SuggConfig_fieldMask;
  // With "ja" active 60 suggestions pass and 61 fail; with "en" 31 already fails.
  const uint64_t limit =
      startsWith(engine.activeTag, "zh") || startsWith(engine.activeTag, "ja") ? 60 : 30;
  // Forcing lower case contradicts each of these settings. A setting counts only when its mask bit
  // is set too.
  const bool casing = ((mask & 0x80) && config->SuggConfig_useStoredCaps) ||
                      ((mask & 0x200) && config->SuggConfig_forceUpper) ||
                      ((mask & 0x400) && config->SuggConfig_useSentenceCase) ||
                      ((mask & 0x800) && config->SuggConfig_honourUserCaps);
  // Mask bits 0x4 and 0x8 are refused whatever the record holds; the other limits apply only to
  // fields the mask selects.
  if ((mask & 0xC) || ((mask & 0x100) && config->SuggConfig_forceLower && casing) ||
      ((mask & 0x1) && config->SuggConfig_maxNumSuggestions > limit) ||
      ((mask & 0x4000) && config->SuggConfig_pageSize > 60) ||
      ((mask & 0x8000) && config->SuggConfig_numPinyinECCandidates > 9)) {
    return kBadSuggestionConfig;
  }
  return 0;
}

std::string describeSuggestionConfig(uintptr_t first, uintptr_t) {
  const auto* c = as<const ZOMSuggestionConfig>(first);
  if (c == nullptr) return "SET_SUGGESTION_CONFIG null";
  return "SET_SUGGESTION_CONFIG mask=" + hex(c->SuggConfig_fieldMask) +
         " max=" + std::to_string(c->SuggConfig_maxNumSuggestions) +
         " pageSize=" + std::to_string(c->SuggConfig_pageSize);
}

// ---- Settings and user data

ZOMCommandStatus setLearning(FakeEngine& engine, uintptr_t first, uintptr_t) {
  // The argument word is the value itself, not a pointer, so 0 is a valid setting and not a null
  // argument.
  if (first > 1) return kBadLearningValue;
  engine.learning = first;
  return 0;
}

ZOMCommandStatus setUserDataReset(FakeEngine& engine, uintptr_t first, uintptr_t) {
  // Any nonzero word is stored as 1, so no value is refused, unlike in setLearning.
  engine.userDataReset = first != 0;
  return 0;
}

// Keeps the caller's record (first argument) in a field of the engine.
template <class Record, auto kField>
ZOMCommandStatus keepRecord(FakeEngine& engine, uintptr_t first, uintptr_t) {
  const auto* record = as<const Record>(first);
  if (record == nullptr) return kNullArgument;
  engine.*kField = *record;
  return 0;
}

ZOMCommandStatus getSearchMode(FakeEngine& engine, uintptr_t first, uintptr_t) {
  auto* mode = as<int64_t>(first);
  if (mode == nullptr) return kNullArgument;
  *mode = engine.searchMode;
  return 0;
}

// For commands whose call line is all a test needs; the arguments are ignored and nothing changes.
ZOMCommandStatus succeed(FakeEngine&, uintptr_t, uintptr_t) { return 0; }

// Only checks that a path was given and sets the version length to 0; the path itself is not read
// here.
ZOMCommandStatus loadNaviDatabase(FakeEngine&, uintptr_t first, uintptr_t second) {
  if (first == 0) return kNullArgument;
  if (auto* version = as<ZOMNaviVersion>(second)) version->length = 0;
  return 0;
}

// ---- Call log lines

template <const char* kName>
std::string plain(uintptr_t, uintptr_t) {
  return kName;
}

// For commands whose first word is a number; one that takes a pointer would log its address.
template <const char* kName>
std::string withValue(uintptr_t first, uintptr_t) {
  return std::string(kName) + " value=" + std::to_string(first);
}

// The suffix " result" shows that the caller passed a place for the key result, which the other
// fields cannot tell.
std::string describeKey(uintptr_t first, uintptr_t second) {
  const auto* key = as<const ZOMKeyRecord>(first);
  if (key == nullptr) return "PROCESS_KEY null";
  return "PROCESS_KEY character=" + std::to_string(key->character) +
         " flags=" + std::to_string(key->flags) + " keyId=" + std::to_string(key->keyId) +
         (second != 0 ? " result" : "");
}

std::string describeSelection(uintptr_t first, uintptr_t second) {
  const auto* s = as<const ZOMSelectionRequest>(first);
  if (s == nullptr) return "SELECT_CANDIDATE null";
  return "SELECT_CANDIDATE list=" + std::to_string(s->listId) +
         " candidate=" + hex(s->candidateId) + " appendSpace=" + std::to_string(s->appendSpace) +
         " flags=" + std::to_string(s->commitFlags) + (second != 0 ? " result" : "");
}

std::string describeDeletion(uintptr_t first, uintptr_t) {
  const auto* d = as<const ZOMDeleteRecord>(first);
  if (d == nullptr) return "DELETE_AROUND_CURSOR null";
  return "DELETE_AROUND_CURSOR before=" + std::to_string(d->before) +
         " after=" + std::to_string(d->after);
}

// The text is logged in UTF-8 but `units` counts UTF-16 units. Text that is not valid UTF-16 shows
// as empty with a nonzero count.
std::string describeContext(uintptr_t first, uintptr_t second) {
  const auto* c = as<const ZOMContextRecord>(first);
  if (c == nullptr) return "SET_CONTEXT_TEXT none flag=" + std::to_string(second);
  const std::u16string text = c->text == nullptr ? std::u16string() : terminated(c->text);
  return "SET_CONTEXT_TEXT kind=" + std::to_string(c->kind) + " text=\"" + utf8(text) +
         "\" units=" + std::to_string(text.size()) + " flag=" + std::to_string(second);
}

std::string describeInlineText(uintptr_t first, uintptr_t) {
  const auto* r = as<const ZOMInlineTextRequest>(first);
  if (r == nullptr) return "GET_INLINE_TEXT null";
  return "GET_INLINE_TEXT mask=" + std::to_string(r->mask) +
         " compositionMask=" + std::to_string(r->compositionMask);
}

std::string describeSetInputMode(uintptr_t first, uintptr_t) {
  const auto* r = as<const ZOMInputManagerConfig>(first);
  if (r == nullptr) return "SET_INPUT_MODE null";
  return "SET_INPUT_MODE mask=" + hex(r->InpMgrConfig_fieldMask) +
         " errorCorrection=" + std::to_string(r->InpMgrConfig_errorCorrectionOn) +
         " method=" + std::to_string(r->InpMgrConfig_composeWindowMode);
}

std::string describeCommit(uintptr_t first, uintptr_t) {
  const auto* action = as<const uint32_t>(first);
  return "COMMIT_COMPOSITION action=" + (action == nullptr ? "null" : std::to_string(*action));
}

// text8 writes a missing tag as "(null)", so an incomplete descriptor can still be logged.
std::string describeLoadKeymap(uintptr_t first, uintptr_t second) {
  const auto* layout = as<const LayoutDescriptor>(first);
  return "LOAD_KEYMAP " + (layout == nullptr ? "null" : layoutText(*layout)) +
         (second != 0 ? " build" : "");
}

std::string describeActivate(uintptr_t first, uintptr_t) {
  const auto* list = as<const ZOMLayoutList>(first);
  if (list == nullptr) return "ACTIVATE_KEYMAPS null";
  std::string line = "ACTIVATE_KEYMAPS";
  for (uint64_t i = 0; i < list->count; ++i) line += " " + layoutText(list->descriptors[i]);
  return line;
}

std::string describeUserDictionary(uintptr_t first, uintptr_t) {
  const auto* s = as<const ZOMUserDictionaryState>(first);
  if (s == nullptr) return "SET_USER_DICTIONARY_STATE null";
  return "SET_USER_DICTIONARY_STATE capacity=" + std::to_string(s->capacity) +
         " state=" + std::to_string(s->state);
}

// Compares the request with a default one byte for byte, padding included. Any difference makes it
// " special", and so does a null request.
template <const char* kName>
std::string describeCandidates(uintptr_t first, uintptr_t) {
  const auto* request = as<const CandidateListRequest>(first);
  static const CandidateListRequest kPlain{};
  const bool plainRequest = request != nullptr && std::memcmp(request, &kPlain, sizeof kPlain) == 0;
  return std::string(kName) + (plainRequest ? " plain" : " special");
}

// Serves both reading and setting the mode; for a read it shows what the caller's variable held
// when the line was made.
template <const char* kName>
std::string describeSearchMode(uintptr_t first, uintptr_t) {
  const auto* mode = as<const int64_t>(first);
  return std::string(kName) + (mode == nullptr ? " null" : " value=" + std::to_string(*mode));
}

std::string describeNavi(uintptr_t first, uintptr_t) {
  return "LOAD_NAVI_DATABASE path=" + text8(as<const char>(first));
}

// Named arrays because a string literal cannot be a template argument; these names are passed to
// the describing templates in the table below.
constexpr char kGetDictionaryList[] = "GET_DICTIONARY_LIST";
constexpr char kGetInputMode[] = "GET_INPUT_MODE";
constexpr char kGetBufferText[] = "GET_BUFFER_TEXT";
constexpr char kGetSpelling[] = "GET_SPELLING";
constexpr char kGetKeymapList[] = "GET_KEYMAP_LIST";
constexpr char kSetLearning[] = "SET_LEARNING";
constexpr char kSetUserDataReset[] = "SET_USER_DATA_RESET";
constexpr char kGetCandidates[] = "GET_CANDIDATES";
constexpr char kGetSearchMode[] = "GET_SEARCH_MODE";
constexpr char kSetSearchMode[] = "SET_SEARCH_MODE";
constexpr char kGetSearchCandidates[] = "GET_SEARCH_CANDIDATES";
constexpr char kSaveState[] = "SAVE_STATE";
constexpr char kSetNaviState[] = "SET_NAVI_STATE";

// Sorted by opcode.
constexpr Command kCommands[] = {
    {ZOM_CMD_GET_DICTIONARY_LIST, kGetDictionaryList, plain<kGetDictionaryList>, getDictionaryList},
    {ZOM_CMD_SET_DICTIONARY_STATES, "SET_DICTIONARY_STATES", describeStates, setDictionaryStates},
    {ZOM_CMD_PROCESS_KEY, "PROCESS_KEY", describeKey, processKey},
    {ZOM_CMD_SELECT_CANDIDATE, "SELECT_CANDIDATE", describeSelection, selectCandidate},
    {ZOM_CMD_DELETE_AROUND_CURSOR, "DELETE_AROUND_CURSOR", describeDeletion, deleteAroundCursor},
    {ZOM_CMD_SET_CONTEXT_TEXT, "SET_CONTEXT_TEXT", describeContext, setContextText},
    {ZOM_CMD_GET_INLINE_TEXT, "GET_INLINE_TEXT", describeInlineText, getInlineText},
    {ZOM_CMD_GET_INPUT_MODE, kGetInputMode, plain<kGetInputMode>, getInputMode},
    {ZOM_CMD_SET_INPUT_MODE, "SET_INPUT_MODE", describeSetInputMode, setInputMode},
    {ZOM_CMD_GET_BUFFER_TEXT, kGetBufferText, plain<kGetBufferText>, getBufferText},
    {ZOM_CMD_COMMIT_COMPOSITION, "COMMIT_COMPOSITION", describeCommit, commitComposition},
    {ZOM_CMD_GET_SPELLING, kGetSpelling, plain<kGetSpelling>, getSpelling},
    {ZOM_CMD_GET_KEYMAP_LIST, kGetKeymapList, plain<kGetKeymapList>, getKeymapList},
    {ZOM_CMD_ACTIVATE_KEYMAPS, "ACTIVATE_KEYMAPS", describeActivate, activateKeymaps},
    {ZOM_CMD_LOAD_KEYMAP, "LOAD_KEYMAP", describeLoadKeymap, loadKeymap},
    {ZOM_CMD_SET_LEARNING, kSetLearning, withValue<kSetLearning>, setLearning},
    {ZOM_CMD_SET_USER_DATA_RESET, kSetUserDataReset, withValue<kSetUserDataReset>,
     setUserDataReset},
    {ZOM_CMD_SET_USER_DICTIONARY_STATE, "SET_USER_DICTIONARY_STATE", describeUserDictionary,
     keepRecord<ZOMUserDictionaryState, &FakeEngine::userDictionaryState>},
    {ZOM_CMD_GET_CANDIDATES, kGetCandidates, describeCandidates<kGetCandidates>, getCandidates},
    {ZOM_CMD_SET_SUGGESTION_CONFIG, "SET_SUGGESTION_CONFIG", describeSuggestionConfig,
     setSuggestionConfig},
    {ZOM_CMD_GET_SEARCH_MODE, kGetSearchMode, describeSearchMode<kGetSearchMode>, getSearchMode},
    {ZOM_CMD_SET_SEARCH_MODE, kSetSearchMode, describeSearchMode<kSetSearchMode>,
     keepRecord<int64_t, &FakeEngine::searchMode>},
    {ZOM_CMD_GET_SEARCH_CANDIDATES, kGetSearchCandidates, describeCandidates<kGetSearchCandidates>,
     getSearchCandidates},
    {ZOM_CMD_SAVE_STATE, kSaveState, plain<kSaveState>, succeed},
    {ZOM_CMD_LOAD_NAVI_DATABASE, "LOAD_NAVI_DATABASE", describeNavi, loadNaviDatabase},
    {ZOM_CMD_SET_NAVI_STATE, kSetNaviState, withValue<kSetNaviState>, succeed},
};

}  // namespace

// A plain scan, so a lookup does not depend on the order of the table. Null means that the fake
// does not know the opcode.
const Command* findCommand(uint32_t opcode) {
  for (const Command& command : kCommands) {
    if (command.opcode == opcode) return &command;
  }
  return nullptr;
}

// Wants the exact upper-case name from the table, such as "PROCESS_KEY"; 0 stands for an unknown
// name.
uint32_t opcodeNamed(const std::string& name) {
  for (const Command& command : kCommands) {
    if (name == command.name) return command.opcode;
  }
  return 0;
}

// Frees the kept candidate list and texts, so pointers handed out from them are dead afterwards.
// Result blocks are not kept here and stay valid; the engine's revision does not change.
void clearEngineBuffers() { buffers() = Buffers{}; }

}  // namespace test::fake
