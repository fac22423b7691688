// The dictionary manager's context files: opening them as caches (with the recovery of a damaged
// file), closing, saving, releasing and dumping them.
#include <cstring>
#include <new>
#include <vector>

#include "EngineStatus.h"
#include "ScramblingFileAdapter.h"
#include "ZOMPal.h"
#include "engine/context/ContextStoreDump.h"
#include "engine/dictionary/DictionaryManager.h"
#include "zomsystem/zomstrings.h"

namespace {

// Failures the manager finds itself are reported under the prediction core's module id, whose
// dictionaries these are.
constexpr uint32_t kManagerModule = 1300;

constexpr const char* kUserContextNames[] = {"user_0.vqc", "user_1.vqc", "user_2.vqc"};
constexpr const char kDamagedSuffix[] = ".damaged";

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// True when the text contains the lower-case needle, ignoring ASCII case.
bool containsNoCase(const char* text, const char* needle) {
  const size_t n = std::strlen(needle);
  for (const char* start = text; *start != '\0'; ++start) {
    size_t i = 0;
    while (i < n && start[i] != '\0' && asciiLower(start[i]) == needle[i]) ++i;
    if (i == n) return true;
  }
  return false;
}

bool isUserContextFile(const char* path) {
  for (const char* name : kUserContextNames) {
    if (containsNoCase(path, name)) return true;
  }
  return false;
}

// The part after the last '/' or '\\'.
const char* fileNamePart(const char* path) {
  const char* name = path;
  for (const char* c = path; *c != '\0'; ++c) {
    if (*c == '/' || *c == '\\') name = c + 1;
  }
  return name;
}

bool joinPath(char (&out)[kZOMPalPathCapacity], const char* first, const char* second,
              const char* third) {
  out[0] = '\0';
  return !ZOM_STATUS_FAILED(ZOMStrings_Copy8(out, sizeof out, first)) &&
         !ZOM_STATUS_FAILED(ZOMStrings_Concat8(out, sizeof out, second)) &&
         !ZOM_STATUS_FAILED(ZOMStrings_Concat8(out, sizeof out, third));
}

// A load that fails on the file's own bytes: they were changed or cut short, or they are no
// context image the engine wrote (a version beyond any it writes is what a changed header reads
// as). Such a file costs the learning it held, never the language.
bool isDamagedImage(EngineResult result) {
  return result == kResultBadData || result == kResultBadMagic || result == kResultBadFileHeader ||
         result == kResultWrongFileVersion || result == kResultFileTooNew;
}

// Reports what became of a context file, with its name, as one text: "context file <path><what>".
void reportContextFile(EngineResult result, uint32_t line, const char* path, const char* what) {
  char text[kZOMPalPathCapacity + 64];
  text[0] = '\0';
  ZOMStrings_Copy8(text, sizeof text, "context file ");
  ZOMStrings_Concat8(text, sizeof text, path);
  ZOMStrings_Concat8(text, sizeof text, what);
  reportDataFolderNotice(result, kManagerModule, line, text);
}

// A damaged file is kept beside its name (one copy: an older one is replaced), so that the
// learning it held can still be looked at. False when it could not be moved aside.
bool moveDamagedFileAside(const char* path, EngineResult failure) {
  ScramblingFileAdapter adapter;
  char aside[kZOMPalPathCapacity];
  const bool moved = joinPath(aside, path, kDamagedSuffix, "") &&
                     ZOMPal_RenameFile(adapter.context(), path, aside, 1) == kResultSuccess;
  reportContextFile(failure, __LINE__, path,
                    moved ? " is damaged: kept aside as .damaged" : " is damaged");
  return moved;
}

bool fileExists(const char* path) {
  ScramblingFileAdapter adapter;
  return ZOMPal_FileExists(adapter.context(), path);
}

}  // namespace

EngineResult DictionaryManager::openContextFile(const char* path, DictionaryBase* dictionary,
                                                const uint8_t** firstHeader, uint16_t* secondHeader,
                                                const uint8_t** thirdHeader, uint8_t* status) {
  return loadContextCache(path, dictionary, firstHeader, secondHeader, thirdHeader, status, 0, 0);
}

EngineResult DictionaryManager::loadContextCache(const char* path, DictionaryBase* dictionary,
                                                 const uint8_t** firstHeader,
                                                 uint16_t* secondHeader,
                                                 const uint8_t** thirdHeader, uint8_t* status,
                                                 uint8_t, int32_t scheme) {
  if (path == nullptr || path[0] == '\0' || firstHeader == nullptr || thirdHeader == nullptr) {
    return kResultBadArgument;
  }
  const EngineResult added = addDictionary(dictionary);
  if (added != kResultSuccess) return added;
  ContextCache* cache = ContextCache::create(this, 0, 0, 0);
  if (cache == nullptr) {
    removeDictionary(dictionary);
    return kResultOutOfMemory;
  }
  uint16_t kind = 0;
  EngineResult result = cache->loadWithInfo(path, dictionary, &kind, firstHeader, secondHeader,
                                            thirdHeader, status, scheme);
  // A dictionary's file that is not there at all (lost, or set aside as damaged before) comes back
  // from its default as a damaged one does; a user file that is not there starts empty elsewhere.
  const bool lost =
      result == kResultFileOpenFailed && !isUserContextFile(path) && !fileExists(path);
  if (isDamagedImage(result) || lost) {
    return recoverDamagedFile(path, cache, dictionary, firstHeader, secondHeader, thirdHeader,
                              status, lost ? kResultSuccess : result, scheme);
  }
  if (result != kResultSuccess) {
    delete cache;
    removeDictionary(dictionary);
    return result;
  }
  const EngineResult registered = registerCache(cache, cache->kind(), true);
  return registered != kResultSuccess ? registered : result;
}

// `damage` is what the load answered, or 1 for a file that was not there.
EngineResult DictionaryManager::recoverDamagedFile(const char* path, ContextCache* cache,
                                                   DictionaryBase* dictionary,
                                                   const uint8_t** firstHeader,
                                                   uint16_t* secondHeader,
                                                   const uint8_t** thirdHeader, uint8_t* status,
                                                   EngineResult damage, int32_t scheme) {
  if (isUserContextFile(path)) {
    delete cache;
    moveDamagedFileAside(path, damage);
    return kResultSuccess;
  }
  // The damaged bytes go aside first: the default must not overwrite what the user taught.
  const bool setAside = damage == kResultSuccess || moveDamagedFileAside(path, damage);
  ScramblingFileAdapter adapter;
  const char* name = fileNamePart(path);
  char folder[kZOMPalPathCapacity];
  if (!joinPath(folder, restoreSourceFolder_.isEmpty() ? "" : restoreSourceFolder_.cStr(), "/",
                "Context")) {
    delete cache;
    removeDictionary(dictionary);
    return kResultFalse;
  }
  EngineResult result = kResultBadData;
  char source[kZOMPalPathCapacity];
  if (setAside && name[0] != '\0' &&
      ZOMPal_QueryFolder(adapter.context(), folder) == kResultSuccess) {
    result = joinPath(source, folder, "/", name)
                 ? ZOMPal_CopyFile(adapter.context(), source, path, 0)
                 : kResultPathTooLong;
    if (result == kResultSuccess) {
      // A fresh cache: the damaged load may have left part of its data behind.
      delete cache;
      cache = ContextCache::create(this, 0, 0, 0);
      if (cache == nullptr) {
        removeDictionary(dictionary);
        return kResultOutOfMemory;
      }
      uint16_t kind = 0;
      result = cache->loadWithInfo(path, dictionary, &kind, firstHeader, secondHeader, thirdHeader,
                                   status, scheme);
      if (isDamagedImage(result)) {
        // The default is no better: it goes too, and the cache starts empty.
        ZOMPal_DeleteFile(adapter.context(), path, 1);
        result = kResultBadData;
      } else if (result != kResultSuccess) {
        delete cache;
        removeDictionary(dictionary);
        return result;
      }
    }
  }
  if (result == kResultSuccess) {
    reportContextFile(damage == kResultSuccess ? kResultFileOpenFailed : damage, __LINE__, path,
                      " restored from its default");
  } else {
    reportContextFile(result, __LINE__, path, " starts empty");
    // Without a good copy the cache keeps its path and starts empty (not loaded).
    cache->setFilePath(path);
  }
  const EngineResult registered = registerCache(cache, cache->kind(), true);
  return registered != kResultSuccess ? registered : result;
}

EngineResult DictionaryManager::openContextFileFrom(const char* sourcePath, const char* savePath,
                                                    DictionaryBase* dictionary) {
  if (sourcePath == nullptr || savePath == nullptr || sourcePath[0] == '\0' ||
      savePath[0] == '\0') {
    return kResultBadArgument;
  }
  const EngineResult added = addDictionary(dictionary);
  if (added != kResultSuccess) return added;
  ContextCache* cache = ContextCache::create(this, 0, 0, 0);
  EngineResult result = kResultOutOfMemory;
  if (cache != nullptr) {
    uint16_t kind = 0;
    result = cache->load(sourcePath, savePath, dictionary, &kind);
    if (result == kResultSuccess) {
      result = registerCache(cache, kind, true);
      if (result == kResultSuccess) return result;
      deleteCache(cache);
      cache = nullptr;
    }
  }
  delete cache;
  removeDictionary(dictionary);
  return result;
}

EngineResult DictionaryManager::addUserContextCache(uint16_t kind, const char* path,
                                                    DictionaryBase* dictionary) {
  if (path == nullptr || path[0] == '\0' || kind == 0) return kResultBadArgument;
  const EngineResult added = addDictionary(dictionary);
  if (added != kResultSuccess) return added;
  ContextCache* cache = ContextCache::create(this, kDictionaryUser, 3, kind);
  if (cache == nullptr) return kResultOutOfMemory;
  cache->setDictionary(dictionary);
  EngineResult result = cache->setFilePath(path);
  if (result == kResultSuccess) result = registerCache(cache, kind, true);
  if (result != kResultSuccess) deleteCache(cache);
  return result;
}

EngineResult DictionaryManager::addUserContextCaches(uint16_t count, const char* const* paths,
                                                     DictionaryBase* dictionary) {
  if (paths == nullptr || count == 0) return kResultBadArgument;
  for (uint16_t i = 0; i < count; ++i) {
    if (paths[i] == nullptr || paths[i][0] == '\0') return kResultBadArgument;
  }
  const EngineResult added = addDictionary(dictionary);
  if (added != kResultSuccess) return added;
  for (uint16_t kind = 1; kind <= count; ++kind) {
    ContextCache* cache = ContextCache::create(this, kDictionaryUser, 3, kind);
    if (cache == nullptr) return kResultOutOfMemory;
    cache->setDictionary(dictionary);
    EngineResult result = cache->setFilePath(paths[kind - 1]);
    if (result == kResultSuccess) result = registerCache(cache, kind, false);
    if (result != kResultSuccess) {
      deleteCache(cache);
      return result;
    }
  }
  return kResultSuccess;
}

EngineResult DictionaryManager::closeContextFile(const char* path) {
  if (path == nullptr) return kResultNotInitialised;
  for (auto& [kind, list] : cacheMap_) {
    for (size_t i = 0; i < list->size(); ++i) {
      ContextCache* cache = (*list)[i];
      DictionaryBase* dictionary = nullptr;
      const char* cachePath = nullptr;
      const EngineResult result = cache->dictionaryAndPath(&dictionary, &cachePath);
      if (result != kResultSuccess) return result;
      if (std::strcmp(cachePath, path) != 0) continue;
      deleteCache(cache);
      return dictionary != nullptr ? removeDictionary(dictionary) : kResultSuccess;
    }
  }
  return kResultSuccess;
}

template <typename Save>
EngineResult DictionaryManager::saveEach(Save save) {
  EngineResult first = kResultSuccess;
  uint64_t position = 0;
  for (auto& [kind, list] : cacheMap_) {
    for (size_t i = 0; i < list->size(); ++i, ++position) {
      const EngineResult result = save((*list)[i], position);
      if (result != kResultSuccess && first == kResultSuccess) first = result;
    }
  }
  if (first == kResultSuccess) {
    wordLearnCount_ = 0;
    sequenceLearnCount_ = 0;
  }
  return first;
}

EngineResult DictionaryManager::saveCaches() {
  const auto option = static_cast<int32_t>(saveOption_);
  return saveEach([option](ContextCache* cache, uint64_t) { return cache->save(option); });
}

EngineResult DictionaryManager::forceSaveCaches() {
  return saveEach([](ContextCache* cache, uint64_t) { return cache->forceSave(); });
}

EngineResult DictionaryManager::saveCachesAs(const char* const* paths, uint64_t pathCount) {
  if (paths == nullptr) return kResultBadArgument;
  uint64_t caches = 0;
  for (const auto& [kind, list] : cacheMap_) caches += list->size();
  if (pathCount < caches) return kResultBadArgument;
  for (uint64_t i = 0; i < caches; ++i) {
    if (paths[i] == nullptr) return kResultBadArgument;
  }
  return saveEach([paths](ContextCache* cache, uint64_t position) {
    return cache->saveAs(paths[position], 0);
  });
}

void DictionaryManager::releaseCaches() {
  for (auto& [kind, list] : cacheMap_) {
    for (ContextCache* cache : *list) delete cache;
  }
  cacheMap_.clear();
  // A link never outlives its cache.
  links_.clear();
  replacements_.clear();
  wordLearnCount_ = 0;
  sequenceLearnCount_ = 0;
}

void DictionaryManager::clearDictionaries() {
  releaseCaches();
  dictionaries_.clear();
  stateTable_.reset();
}

EngineResult DictionaryManager::dumpContextStores(const char* folder, const char* name,
                                                  uint8_t id) const {
  std::vector<DumpedContextStore> stores;
  try {
    for (const CacheLink& link : links_) {
      if (link.id == id) stores.push_back({link.cache, static_cast<uint16_t>(link.kind)});
    }
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  return dumpContextStoreFiles(folder, name, stores);
}
