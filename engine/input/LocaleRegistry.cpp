/*
 * Loads locale files into an array of records, drops repeats of a language and region, and points
 * current_ at the record that answers lookups without a tag. Both load calls clear the old state,
 * allocate the array at its largest possible size, fill it through loadInto and finish with
 * buildMerged, which chooses between the single record and merged_. The merged record borrows its
 * string texts from the array's records, so it is freed before them. Since current_ may point into
 * the array, the array must not move once buildMerged has run.
 */
#include "input/LocaleRegistry.h"

#include <cstdlib>
#include <cstring>

#include "NarrowString.h"
#include "UnicodeText.h"
#include "ZOMPal.h"

namespace {

constexpr size_t kBlockBytes = 4096;

bool endsInSeparator(const char* folder) {
  const size_t length = std::strlen(folder);
  return length != 0 && (folder[length - 1] == '/' || folder[length - 1] == '\\');
}

// folder + "/" + name (no second separator), within the engine's path capacity.
bool joinPath(NarrowString& path, const char* folder, const char* name) {
  if (!path.assign(folder)) return false;
  if (folder[0] != '\0' && !endsInSeparator(folder) && !path.append('/')) return false;
  return path.append(name) && path.length() < kZOMPalPathCapacity;
}

}  // namespace

LocaleRegistry::LocaleRegistry() : current_(&merged_) {
  localeRecordInit(&merged_);
  // Has to follow localeRecordInit, which zeroes the flag. The same holds after each
  // localeRecordFree of merged_.
  merged_.merged = 1;
}

LocaleRegistry::~LocaleRegistry() { clear(); }

void LocaleRegistry::clear() {
  // The merged record shares the texts of the others, so it goes first.
  localeRecordFree(&merged_);
  merged_.merged = 1;
  for (uint64_t i = 0; i < recordCount_; ++i) localeRecordFree(&records_[i]);
  std::free(records_);
  records_ = nullptr;
  recordCount_ = 0;
  // current_ may have pointed into the array just freed, so it goes back to merged_, which is
  // empty by now.
  current_ = &merged_;
}

EngineResult LocaleRegistry::loadFolder(const char* folder, const char* pattern) {
  clear();
  ZOMPalContext context;
  ZOMPal_InitContext(&context);
  ZOMList* names = nullptr;
  uint32_t count = 0;
  const EngineResult listed = ZOMPal_ListFiles(&context, folder, pattern, &names, &count);
  ZOMPal_ReleaseContext(&context);
  // A folder without matching files counts as success and leaves the empty merged record current.
  if (listed == kResultNothingFound) return buildMerged();
  if (listed != kResultSuccess) return listed;

  // One slot per listed file is the most that can be needed. loadInto does not check for room, so
  // the loop below also stops after count files.
  records_ = static_cast<LocaleRecord*>(std::calloc(count, sizeof(LocaleRecord)));
  if (records_ == nullptr) {
    ZOMList_Destroy(&names);
    return kResultOutOfMemory;
  }
  EngineResult firstFailure = kResultSuccess;
  NarrowString path;
  ZOMListIterator it;
  ZOMListIterator end;
  ZOMList_Begin(names, &it);
  ZOMList_End(names, &end);
  for (uint32_t listedFiles = 0; !it.ops->equals(&it, &end) && listedFiles < count;
       it.ops->next(&it), ++listedFiles) {
    const char* name = *static_cast<char**>(it.ops->value(&it));
    const EngineResult result =
        joinPath(path, folder, name) ? loadInto(path.cStr()) : kResultFileOpenFailed;
    // Only the first failure is remembered, and the loop goes on to the remaining files.
    if (result != kResultSuccess && firstFailure == kResultSuccess) firstFailure = result;
  }
  ZOMList_Destroy(&names);

  if (recordCount_ == 0) {
    std::free(records_);
    // Dropped and failed files leave unused slots: three files of which two are "eng" without a
    // region fill only two. The shrink may move the array, so it has to come before buildMerged
    // takes the address of a record.
    records_ = nullptr;
  } else if (recordCount_ < count) {
    // A failed shrink keeps the larger array, which is as good.
    void* shrunk = std::realloc(records_, recordCount_ * sizeof(LocaleRecord));
    if (shrunk != nullptr) records_ = static_cast<LocaleRecord*>(shrunk);
  }
  const EngineResult merged = buildMerged();
  return firstFailure != kResultSuccess ? firstFailure : merged;
}

EngineResult LocaleRegistry::loadFile(const char* path) {
  // Clears before looking at path, so a null path empties the registry as well.
  clear();
  if (path == nullptr) return kResultBadArgument;
  records_ = static_cast<LocaleRecord*>(std::calloc(1, sizeof(LocaleRecord)));
  if (records_ == nullptr) return kResultOutOfMemory;
  const EngineResult loaded = loadInto(path);
  if (recordCount_ == 0) {
    std::free(records_);
    records_ = nullptr;
  }
  const EngineResult merged = buildMerged();
  return loaded != kResultSuccess ? loaded : merged;
}

EngineResult LocaleRegistry::loadInto(const char* path) {
  LocaleRecord record;
  localeRecordInit(&record);
  const EngineResult result = localeRecordLoad(&record, path);
  if (result != kResultSuccess) {
    localeRecordFree(&record);
    return result;
  }
  const LocaleRecord* kept = findByCodes(record.language, record.region);
  // findByCodes may answer with a fallback, so the codes are compared again. With "engus" kept, a
  // new "enggb" gets "engus" back but is no duplicate and is stored.
  if (kept != nullptr && kept->language == record.language && kept->region == record.region) {
    localeRecordFree(&record);
    return kResultSuccess;
  }
  record.loaded = 1;
  // The plain copy hands the record's allocations to the slot, which is why the local record is
  // not freed on this path.
  records_[recordCount_++] = record;
  return kResultSuccess;
}

EngineResult LocaleRegistry::buildMerged() {
  localeRecordFree(&merged_);
  merged_.merged = 1;
  // A single record is used directly, and merged_ stays empty.
  if (recordCount_ == 1) {
    current_ = &records_[0];
    return kResultSuccess;
  }
  current_ = &merged_;
  for (uint64_t i = 0; i < recordCount_; ++i) {
    if (records_[i].loaded == 0) continue;
    const EngineResult result = localeRecordMerge(&merged_, &records_[i]);
    if (result != kResultSuccess) return result;
  }
  return kResultSuccess;
}

// Among "mul", "engus" and "enggb", a request for "eng" without a region moves the fallback from
// "mul" to "engus" to "enggb" and returns the last. A "mul" record is taken only while there is no
// fallback, so it cannot displace a record of the language itself.
const LocaleRecord* LocaleRegistry::findByCodes(uint32_t language, uint32_t region) const {
  const LocaleRecord* fallback = nullptr;
  for (uint64_t i = 0; i < recordCount_; ++i) {
    const LocaleRecord& record = records_[i];
    if (record.language == language) {
      if (record.region == region) return &record;
      fallback = &record;
    } else if (record.language == kLocaleLanguageMul && fallback == nullptr) {
      fallback = &record;
    }
  }
  return fallback;
}

const LocaleRecord* LocaleRegistry::findByLanguageTag(const char16_t* tag) const {
  uint32_t language = 0;
  uint32_t region = 0;
  if (localeParseLanguageTag(tag, unicodeStringLength(tag), &language, &region) != kResultSuccess) {
    return nullptr;
  }
  // An empty tag searches for codes 0 and 0, so it finds a record without a language if there is
  // one, else the first "mul" record.
  return findByCodes(language, region);
}

const LocaleCharacterEntry* LocaleRegistry::findCharacterEntry(const char16_t* tag,
                                                               char16_t character) const {
  // An unknown tag gives a null record, which the lookup answers with null.
  return localeRecordFindCharacter(findByLanguageTag(tag), character);
}

const LocaleCharacterEntry* LocaleRegistry::findCurrentCharacterEntry(char16_t character) const {
  return localeRecordFindCharacter(current_, character);
}

const LocaleStringItem* LocaleRegistry::findCurrentString(const char16_t* text) const {
  return localeRecordFindString(current_, text);
}

const LocaleStringItem* LocaleRegistry::stringTable(uint64_t* count) const {
  if (count != nullptr) *count = current_->stringTable.count;
  // The items belong to the current record, so the pointer lasts only until the next load or
  // clear.
  return current_->stringTable.items;
}

uint64_t LocaleRegistry::longestStringLength() const {
  uint64_t longest = 0;
  // The table is sorted by text, not by length, so each call scans all of it.
  for (uint64_t i = 0; i < current_->stringTable.count; ++i) {
    if (current_->stringTable.items[i].length > longest) {
      longest = current_->stringTable.items[i].length;
    }
  }
  return longest;
}

EngineResult LocaleRegistry::matchCurrentPrefixes(const char16_t* text, size_t count,
                                                  int32_t* lengths, size_t capacity) const {
  return localeRecordMatchPrefixes(current_, text, count, lengths, capacity);
}

char** allocBlockList(size_t n) {
  if (n == 0 || n > SIZE_MAX / kBlockBytes || n > SIZE_MAX / sizeof(char*)) return nullptr;
  auto** list = static_cast<char**>(std::malloc(n * sizeof(char*)));
  if (list == nullptr) return nullptr;
  auto* blocks = static_cast<char*>(std::calloc(n, kBlockBytes));
  if (blocks == nullptr) {
    std::free(list);
    return nullptr;
  }
  // For n = 3 the entries point 0, 4096 and 8192 bytes into the one allocation.
  for (size_t i = 0; i < n; ++i) list[i] = blocks + i * kBlockBytes;
  return list;
}

void freeBlockList(char** list) {
  if (list == nullptr) return;
  // list[0] is the start of the shared allocation, so callers must leave that entry unchanged. It
  // is read here before the list itself is freed.
  std::free(list[0]);
  std::free(list);
}
