// Completion in a secondary dictionary: while Japanese is typed, completions of the typed text
// from the first enabled non-Japanese dictionary of the language list (ids 2 and 96) fill the
// free places of the output list, after the entries already there and without repeating any of
// their texts (ignoring case).
#include <cstring>
#include <string>

#include "EngineAllocation.h"
#include "EngineStatus.h"
#include "UnicodeText.h"
#include "engine/core/CoreResults.h"
#include "engine/core/PredictionCore.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "engine/dictionary/DictionaryManager.h"
#include "input/LocaleRegistry.h"
#include "input/Token.h"
#include "input/TokenNode.h"

namespace {

constexpr auto reported = reportedBy<kStatusModulePredictionCore>;

constexpr uint8_t kJapanese = 67;

bool isSecondaryLanguage(uint8_t id) { return id == 2 || id == 96; }

// Whether a word of the dictionary slot is written in a language other than Japanese: a word no
// dictionary knows (slot 0), a word of the user's store and one of the association dictionary
// name no language.
bool namesOtherLanguage(uint8_t slot) {
  return slot != 0 && slot != kDictionaryUser && slot != kDictionaryNoSuggestions &&
         slot != kJapanese;
}

// The secondary dictionary's working candidates are released whichever way the completion ends.
class CompletionRelease {
 public:
  CompletionRelease(CandidateBuilders& services, PredictionCore& core)
      : services_(services), core_(core) {}
  ~CompletionRelease() {
    core_.resetCandidates();
    services_.releaseCompletions(core_);
  }
  CompletionRelease(const CompletionRelease&) = delete;
  CompletionRelease& operator=(const CompletionRelease&) = delete;

 private:
  CandidateBuilders& services_;
  PredictionCore& core_;
};

}  // namespace

uint8_t PredictionCore::listHasText(uint64_t count, const SuggestionOutputList& list,
                                    const char16_t* text, uint64_t length) {
  const uint64_t searched = count < list.count() ? count : list.count();
  for (uint64_t i = 0; i < searched; ++i) {
    const SuggestionEntry* entry = list.entries[i];
    if (entry == nullptr || entry->text.length() != length) continue;
    if (length == 0 || unicodeCompareIgnoreCase(entry->text.data(), text) == 0) return 1;
  }
  return 0;
}

EngineResult PredictionCore::completeInSecondaryDictionary(const char16_t* text, uint16_t length,
                                                           TokenNode* context,
                                                           SuggestionOutputList* output) {
  if (dictionaryManager() == nullptr || userDictionary() == nullptr)
    return reported(kResultMissingObject, __LINE__);
  if (text == nullptr || length == 0 || text[0] == 0 || output == nullptr) return kResultSuccess;
  if (output->full()) return kResultSuccess;
  const uint16_t wanted = static_cast<uint16_t>(output->capacity - output->count() > UINT16_MAX
                                                    ? UINT16_MAX
                                                    : output->capacity - output->count());
  if (words_.currentLanguageId() != kJapanese) return kResultSuccess;

  uint8_t secondary = 0;
  for (uint16_t i = 1; i < words_.languageCount() && secondary == 0; ++i) {
    if (isSecondaryLanguage(words_.languageIds()[i]) && words_.isEnabled(words_.languageIds()[i]))
      secondary = words_.languageIds()[i];
  }
  if (secondary == 0) return kResultSuccess;
  DictionaryBase* dictionary = dictionaryManager()->findDictionary(secondary);
  if (dictionary == nullptr || localeRegistry_ == nullptr) return kResultNoLanguageDictionary;
  const char16_t* code = nullptr;
  if (dictionary->typeTag() == CompressedDictionary::classTag() &&
      languages_.languageCodeFor(secondary, &code) == kResultSuccess) {
    static_cast<CompressedDictionary*>(dictionary)
        ->setLocaleRecord(localeRegistry_->findByLanguageTag(code));
  }

  // The two words before the typed one, and whether a line break precedes it. The completions
  // are collected for the secondary dictionary; a word before them of a language other than the
  // current one makes its language the one the dictionary completions are taken in.
  WordId previous = 0;
  WordId beforePrevious = 0;
  uint8_t lineBreak = 0;
  uint8_t completionLanguage = secondary;
  CandidateBuilders& services = *candidateBuilders_;
  if (context != nullptr && context->token() != nullptr && context->token()->hasText() &&
      context->previous() != nullptr) {
    TokenNode* previousNode = nullptr;
    EngineResult found = services.findWordBefore(*this, context, &previous, &previousNode);
    if (found != kResultSuccess) return found;
    if (previousNode != nullptr) {
      lineBreak = previousNode->kind() == kTokenLineBreak ? 1 : 0;
      if (namesOtherLanguage(wordIdSlotByte(previous)))
        completionLanguage = wordIdSlotByte(previous);
      if (previousNode->previous() != nullptr) {
        TokenNode* earlier = nullptr;
        found = services.findWordBefore(*this, previousNode, &beforePrevious, &earlier);
        if (found != kResultSuccess) return found;
      }
    }
  }

  char16_t typed[kWordTextUnits];
  const uint64_t copied = length < kWordTextUnits - 1 ? length : kWordTextUnits - 1;
  std::memcpy(typed, text, copied * sizeof(char16_t));
  typed[copied] = 0;
  CompletionRelease release(services, *this);
  SecondaryCompletion completion;
  completion.text = typed;
  completion.length = copied;
  completion.languageId = secondary;
  completion.lineBreak = lineBreak;
  services.collectLanguageCompletions(*this, completion);
  resetCandidates();

  uint16_t filled = 0;
  if (settings_.useContextCandidates != 0)
    services.addContextPredictions(*this, previous, beforePrevious, wanted, &filled);
  if (filled < wanted)
    services.addDictionaryCompletions(*this, completionLanguage, wanted, &filled);
  if (filled > state_.tables.capacity) filled = state_.tables.capacity;

  const uint64_t present = output->count();
  for (uint16_t i = 0; i < filled && !output->full(); ++i) {
    RankedSuggestion* candidate =
        state_.tables.working != nullptr ? state_.tables.working[i] : nullptr;
    if (candidate == nullptr) continue;
    char16_t word[kWordTextUnits];
    uint8_t attribute = 0;
    if (words_.getWordText(candidate->word.wordId, word, &attribute) != kResultSuccess) continue;
    uint64_t wordLength = std::char_traits<char16_t>::length(word);
    if (applyCandidateCase(word, &wordLength, kWordTextUnits - 1, attribute, 0) != kResultSuccess)
      continue;
    if (listHasText(present, *output, word, wordLength) != 0) continue;
    auto* entry = createEngineObject<SuggestionEntry>(kSuggestionDictionaryWord, word, wordLength,
                                                      static_cast<int32_t>(candidate->word.wordId));
    if (entry == nullptr) return kResultOutOfMemory;
    entry->flags |= 0x01;
    output->entries.push_back(entry);
  }
  return kResultSuccess;
}
