// The link-file manager's text conversion: picks the English variant's dictionaries and link file
// and runs the transformer of the direction over the span.
#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "engine/context/LinkFileManager.h"
#include "engine/context/ManagerReports.h"
#include "engine/context/SpanTextTransformer.h"
#include "engine/context/WordMapTransformer.h"

namespace {

// Runs one conversion between SMS words and general English words. The first general English
// dictionary in the set's id list fixes the variant and the mode fixes the direction, and together
// they choose three dictionaries and one link file. The dictionaries are opened through
// openDictionary and handed to a new transformer, which then replaces the manager's earlier one,
// receives the shared reader list and the link file, and converts the span. The reader list has to
// be set before the link file is loaded.
constexpr auto report = ManagerReports<kStatusModuleLinkFiles>::report;

// The ids 3, 2 and 9 are looked up in the language list, 11 and 4 in the translation list, so an
// id must be passed to openDictionary with the matching phrase flag.
constexpr uint8_t kSmsDictionary = 3;
constexpr uint8_t kGeneralUs = 2;
constexpr uint8_t kGeneralUk = 9;
constexpr uint8_t kPhrasesUs = 11;
constexpr uint8_t kPhrasesUk = 4;
constexpr uint32_t kModeSmsToGeneral = 1;
constexpr uint32_t kModeGeneralToSms = 2;

// Closes the phrase dictionaries that a conversion opened, whichever way it returns.
class TranslationDictionariesClosed {
 public:
  // The set is borrowed and used without a null check, so the guard may only be built once the set
  // is known to exist.
  explicit TranslationDictionariesClosed(LinkDictionarySet* set) : set_(set) {}
  ~TranslationDictionariesClosed() { set_->closeAllTranslationDictionaries(); }
  TranslationDictionariesClosed(const TranslationDictionariesClosed&) = delete;
  TranslationDictionariesClosed& operator=(const TranslationDictionariesClosed&) = delete;

 private:
  LinkDictionarySet* set_;
};

}  // namespace

// Goes from id to name, from name to record, opens by name and then asks the set for the record's
// dictionary. With id 11 and phrase true, all three lookups use the translation list. *dictionary
// is written only after the open succeeded, and failures are reported here, so the caller just
// passes them on.
EngineResult LinkFileManager::openDictionary(uint8_t id, bool phrase, uint8_t keepOpen,
                                             uint8_t loadRules, DictionaryBase** dictionary) {
  const char* name = nullptr;
  DictionaryInfo* record = nullptr;
  EngineResult result = phrase ? dictionarySet_->findTranslationDictionaryInfo(id, &name, keepOpen)
                               : dictionarySet_->findDictionaryInfo(id, &name, keepOpen, loadRules);
  if (result != kResultSuccess) return report(result, __LINE__);
  result = phrase ? dictionarySet_->findTranslationDictionaryByName(name, &record)
                  : dictionarySet_->findDictionaryByName(name, &record);
  if (result != kResultSuccess) return report(result, __LINE__);
  result = phrase ? dictionarySet_->openTranslationDictionaryByName(name)
                  : dictionarySet_->openDictionaryByName(name);
  if (result != kResultSuccess) return report(result, __LINE__);
  *dictionary = dictionarySet_->dictionaryOf(record);
  return *dictionary != nullptr ? kResultSuccess : report(kResultMissingObject, __LINE__);
}

EngineResult LinkFileManager::transformSpan(TokenNode* first, uint32_t startOffset, TokenNode* last,
                                            uint32_t endOffset, uint32_t mode, uint32_t value,
                                            SuggestionEntry** entry) {
  if (entry != nullptr) *entry = nullptr;
  if (dictionarySet_ == nullptr || first == nullptr || last == nullptr || entry == nullptr)
    return report(kResultMissingObject, __LINE__);
  std::vector<uint8_t> ids;
  EngineResult result = kResultSuccess;
  try {
    result = dictionarySet_->listDictionaryIds(&ids);
  } catch (const std::bad_alloc&) {
    return report(kResultOutOfMemory, __LINE__);
  }
  if (result != kResultSuccess) return report(result, __LINE__);
  // List order decides, not a preference for one variant: ids {3, 9, 2} give 9, hence the phrase
  // dictionary 4 and "LinkFile_UK".
  const auto english = std::find_if(
      ids.begin(), ids.end(), [](uint8_t id) { return id == kGeneralUs || id == kGeneralUk; });
  if (english == ids.end()) return report(kResultNameNotFound, __LINE__);
  const bool us = *english == kGeneralUs;
  if (mode != kModeSmsToGeneral && mode != kModeGeneralToSms)
    return report(kResultNotInitialised, __LINE__);

  // Built before the first open, so a failure halfway through the three opens also closes the
  // phrase dictionaries. The mode check stands above it because nothing is open at that point.
  const TranslationDictionariesClosed closeAfterwards(dictionarySet_);
  const bool toSms = mode == kModeGeneralToSms;
  DictionaryBase* sms = nullptr;
  DictionaryBase* general = nullptr;
  DictionaryBase* phrases = nullptr;
  // The chain stops at the first failure, with its code left in result. The SMS dictionary gets
  // both flags only when it is the target, in mode 2.
  if ((result = openDictionary(kSmsDictionary, false, toSms ? 1 : 0, toSms ? 1 : 0, &sms)) !=
          kResultSuccess ||
      (result = openDictionary(*english, false, 1, 1, &general)) != kResultSuccess ||
      (result = openDictionary(us ? kPhrasesUs : kPhrasesUk, true, 1, 0, &phrases)) !=
          kResultSuccess)
    return result;
  std::unique_ptr<LinkTextTransformer> created;
  if (toSms)
    created.reset(SpanTextTransformer::create());
  else
    created.reset(WordMapTransformer::create());
  if (created == nullptr) return report(kResultOutOfMemory, __LINE__);
  try {
    // The dictionaries swap roles with the direction: the phrase dictionary always goes with the
    // general one, as a source in mode 2 and as a target in mode 1. Building the one-element lists
    // allocates, hence the catch below.
    if (toSms) {
      if ((result = created->setSourceDictionaries({general})) != kResultSuccess ||
          (result = created->setPhraseSourceDictionaries({phrases})) != kResultSuccess ||
          (result = created->setTargetDictionaries({sms})) != kResultSuccess)
        return result;
    } else if ((result = created->setSourceDictionaries({sms})) != kResultSuccess ||
               (result = created->setTargetDictionaries({general})) != kResultSuccess ||
               (result = created->setPhraseTargetDictionaries({phrases})) != kResultSuccess) {
      return result;
    }
  } catch (const std::bad_alloc&) {
    return report(kResultOutOfMemory, __LINE__);
  }
  // Up to here a failure leaves the previous conversion's transformer in place; from here on the
  // new one stays, even if its link file is not found or fails to load.
  transformer_ = std::move(created);
  transformer_->setPredictionCore(caseServices_);
  // Must come before setLinkFiles, which answers kResultMissingObject while the transformer has no
  // reader list.
  transformer_->setReaderList(&readers_);

  LinkFileEntry* file = nullptr;
  result = findFile(us ? "LinkFile_US" : "LinkFile_UK", &file);
  if (result != kResultSuccess) return result;
  try {
    result = transformer_->setLinkFiles({file});
  } catch (const std::bad_alloc&) {
    return report(kResultOutOfMemory, __LINE__);
  }
  if (result != kResultSuccess) return result;
  return transformer_->transform(first, startOffset, last, endOffset, mode, value, entry);
}
