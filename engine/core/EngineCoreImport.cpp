// Importing a whole user data set into the engine's managers. The source is read through
// temporary managers of its own (a dictionary set of default data, a context-file manager and a
// link-file manager), which go with this function on every path; the targets only receive files.
//
// Order: per dictionary its context files, then its dictionary file with its correction and
// prefix-index files; then the converters' files, the translation dictionaries, the profile, the
// locale, auto-text and mixed-case files and last the link files.
#include <iterator>
#include <memory>
#include <vector>

#include "EngineAllocation.h"
#include "engine/core/CoreFiles.h"
#include "engine/core/CoreReports.h"
#include "engine/core/EngineCore.h"

namespace {

using corereports::reported;
using corereports::reportedPath;

constexpr EngineResult kResultNoSourceFolder = 30;
constexpr uint8_t kUseDefaultProfile = 1;
constexpr const char* kConverterPatterns[] = {"*.dic", "*.iv", "*.imv", "*.trn"};
constexpr const char* kLanguageFilePatterns[] = {"*.abn", "*.vqr", "*.mcp"};

bool acceptedCopy(EngineResult result) {
  return result == kResultSuccess || result == kResultNothingFound;
}

// The source's dictionary set: first with its subfolders, then the folder itself. hasDictionaries
// and subfolders tell which layout found dictionaries; none either way leaves the flat layout.
EngineResult probeSource(DictionarySetManager* set, const char* source, bool* hasDictionaries,
                         uint8_t* subfolders) {
  for (const uint8_t layout : {uint8_t{1}, uint8_t{0}}) {
    const EngineResult result = set->setDataFolder(source, 0, layout);
    *subfolders = layout;
    *hasDictionaries = result == kResultSuccess && set->dictionaryCount() != 0;
    if (*hasDictionaries || (layout == 0 && result != kResultSuccess)) return result;
  }
  return kResultSuccess;
}

EngineResult copyPatterns(ZOMPalContext* context, const char* from, const char* to,
                          const char* const* patterns, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const EngineResult result = copyFilesByPattern(context, from, to, patterns[i]);
    if (result != kResultSuccess) return result;
  }
  return kResultSuccess;
}

EngineResult copyDictionaries(DictionarySetManager* set, ContextFileManager* contexts,
                              DictionarySetManager* targetSet, ContextFileManager* targetContexts) {
  std::vector<DictionaryInfo*> records;
  EngineResult result = set->listDictionaries(&records);
  for (DictionaryInfo* record : records) {
    if (result != kResultSuccess) break;
    const char* name = record->name.cStr();
    if (name == nullptr) return reported(kResultMissingObject, __LINE__);
    result = targetContexts->copyContextFiles(name, contexts->folderPath(),
                                              targetContexts->folderPath(), 0);
    if (result != kResultSuccess) break;
    const char* from = set->dictionariesFolder();
    const char* to = targetSet->dictionariesFolder();
    result = targetSet->copyDictionaryFile(name, from, to);
    if (acceptedCopy(result)) result = targetSet->copyCorrectionFiles(name, from, to);
    if (acceptedCopy(result)) result = targetSet->copyItnFiles(name, from, to);
    if (acceptedCopy(result)) result = kResultSuccess;
  }
  return result;
}

// Translation dictionaries of a source with dictionary data are ".vqd" files, of one without
// ".vqr" files; both arrive as ".vqd". A record of the other extension has no file to copy.
EngineResult copyTranslationDictionaries(DictionarySetManager* set, bool hasDictionaries,
                                         DictionarySetManager* targetSet) {
  const char* extension = hasDictionaries ? ".vqd" : ".vqr";
  EngineResult result = set->scanTranslationDictionaries(extension);
  std::vector<DictionaryInfo*> records;
  if (result == kResultSuccess) result = set->listTranslationDictionaries(&records);
  for (DictionaryInfo* record : records) {
    if (result != kResultSuccess) break;
    if (record->name.cStr() == nullptr) return reported(kResultMissingObject, __LINE__);
    result = targetSet->copyFileWithExtensions(record->name.cStr(),
                                               set->translationDictionariesFolder(), extension,
                                               targetSet->translationDictionariesFolder(), ".vqd");
    if (result == kResultNothingFound) result = kResultSuccess;
  }
  return result;
}

// The source's default profile becomes the target's profile. Without one, the source set's own
// order is written there instead; its dictionaries are opened first, since the order is kept by
// dictionary id. A source without dictionaries has no order to give and leaves the target's
// profile as it is.
EngineResult takeOverProfile(DictionarySetManager* set, const char* source, bool hasDictionaries,
                             DictionarySetManager* targetSet) {
  const EngineResult copied = targetSet->copyDefaultProfile(source, targetSet->dataFolder());
  if (copied != kResultNothingFound) return copied;
  if (!hasDictionaries) return kResultSuccess;
  // A dictionary that does not open has no id and stays out of the written order; the target
  // places it after the named ones when it reads the profile.
  set->openAllDictionaries();
  const EngineResult sorted = set->sortByProfileOrder();
  return sorted == kResultSuccess ? set->writeProfileAs(targetSet->profilePath()) : sorted;
}

EngineResult addLinkFiles(LinkFileManager* links, LinkFileManager* targetLinks) {
  std::vector<LinkFileEntry*> entries;
  EngineResult result = links->listFiles(&entries);
  for (LinkFileEntry* entry : entries) {
    if (result != kResultSuccess) break;
    const char* name = entry->name.cStr();
    if (name == nullptr) return reported(kResultMissingObject, __LINE__);
    result = targetLinks->copyLinkFile(name, links->folderPath(), targetLinks->folderPath());
    LinkFileEntry* added = nullptr;
    if (result == kResultSuccess) result = targetLinks->findOrAddFile(name, &added);
  }
  return result;
}

}  // namespace

EngineResult EngineCore::importDataSet(const char* source, DictionarySetManager* targetSet,
                                       ContextFileManager* targetContexts,
                                       LinkFileManager* targetLinks) {
  if (source == nullptr || targetSet == nullptr || targetContexts == nullptr ||
      targetLinks == nullptr)
    return reported(kResultMissingObject, __LINE__);
  // A missing source would otherwise read as an empty data set and import nothing as success.
  if (ZOMPal_FolderExists(&palContext_, source) != kResultSuccess)
    return reportedPath(kResultNoSourceFolder, __LINE__, source);
  std::unique_ptr<DictionarySetManager> set(new (kEngineAlloc)
                                                DictionarySetManager(kUseDefaultProfile));
  std::unique_ptr<ContextFileManager> contexts(new (kEngineAlloc) ContextFileManager);
  std::unique_ptr<LinkFileManager> links(new (kEngineAlloc) LinkFileManager);
  if (set == nullptr || contexts == nullptr || links == nullptr)
    return reported(kResultOutOfMemory, __LINE__);
  bool hasDictionaries = false;
  uint8_t subfolders = 0;
  EngineResult result = probeSource(set.get(), source, &hasDictionaries, &subfolders);
  if (result == kResultSuccess) result = contexts->open(source, 0, subfolders);
  if (result == kResultSuccess)
    result = copyDictionaries(set.get(), contexts.get(), targetSet, targetContexts);
  if (result == kResultSuccess)
    result = copyPatterns(&palContext_, set->dictionariesFolder(), targetSet->dictionariesFolder(),
                          kConverterPatterns, std::size(kConverterPatterns));
  if (result == kResultSuccess)
    result = copyTranslationDictionaries(set.get(), hasDictionaries, targetSet);
  if (result == kResultSuccess)
    result = takeOverProfile(set.get(), source, hasDictionaries, targetSet);
  if (result == kResultSuccess)
    result = copyPatterns(&palContext_, set->dictionariesFolder(), targetSet->dictionariesFolder(),
                          kLanguageFilePatterns, std::size(kLanguageFilePatterns));
  if (result == kResultSuccess) result = links->open(nullptr, set.get(), source, 0, subfolders);
  if (result == kResultSuccess) result = addLinkFiles(links.get(), targetLinks);
  return result;
}
