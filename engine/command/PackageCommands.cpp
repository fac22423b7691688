// The package commands over the package registry (engine/install/PackageRegistry.h).
//
// Result layouts (the caller reads them):
//   available list   entries (AvailablePackageEntry, 24 bytes) | items (40 bytes, one per
//                    package) | the package paths, each with its NUL
//   installed list   entries (InstalledPackageEntry, 32 bytes) | items (40 bytes, grouped by
//                    record) | names, each with its NUL, the area rounded up to a multiple of 4 |
//                    a 16-byte list header {the engine's dictionary list, u32 count} |
//                    dictionary descriptions (PackageDictionaryDescription and the dictionary's
//                    language texts, each rounded up to a multiple of 4)
// The installed list owns the dictionary list behind its header, released with the block. Items
// carry component ids: the id of the data record of the dictionary and its version, or 0.
#include "engine/command/PackageCommands.h"

#include <strings.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

#include "NarrowString.h"
#include "engine/command/DataRecordTable.h"
#include "engine/command/DictionaryListRecord.h"
#include "engine/command/EngineFramework.h"
#include "engine/command/ResultBlock.h"
#include "engine/core/InstallRequest.h"
#include "engine/install/PackageHeaderInfo.h"
#include "engine/install/PackageRegistry.h"

namespace {

// The core's answer when it already holds the data. installPackage treats it as success, so that a
// package missing from the registry can still be registered.
constexpr EngineResult kResultAlreadyInstalled = 65;
constexpr uint64_t kHandleSize = sizeof(PackageResultHandle);

// Its offset is a multiple of 4 and may not suit a pointer, so it is read and written with memcpy.
// A count of 0 means there is no list to free.
struct DictionaryListHeader {
  DictionaryListRecord* list;
  uint32_t count;
};
static_assert(sizeof(DictionaryListHeader) == 16);

// Rounds up to a multiple of 4, and 0 to 4: 0 gives 4, 5 gives 8, 8 stays 8. The building and the
// release of an installed list both find the header through it, so they must share the same
// rounding.
uint64_t roundUp4(uint64_t size) { return size == 0 ? 4 : (size + 3) & ~uint64_t{3}; }

// The id of the data record of kind 2 for the dictionary and version; 0 when none.
uint32_t componentIdOf(EngineFramework* framework, const PackageItem& item) {
  const DataRecord* record =
      framework->dataRecordTable().find(kDataRecordDictionary, item.dictionaryId, item.dataVersion);
  return record != nullptr ? record->id : 0;
}

// Overwrites the dictionary ids in place. Run it once per item and last: a second run, or a later
// search by dictionary id, would take a component id for a dictionary id.
void mapComponentIds(EngineFramework* framework, PackageItem* items, uint64_t count) {
  for (uint64_t i = 0; i < count; ++i) items[i].dictionaryId = componentIdOf(framework, items[i]);
}

CommandStatus dataFolderOf(EngineFramework* framework, NarrowString* folder) {
  EngineInterface* core = framework->engineCore();
  const EngineResult result = core != nullptr ? core->getDataFolder(folder)
                                              : static_cast<EngineResult>(kResultMissingObject);
  return statusFromResult(kCommandModuleEngineData, result);
}

CommandStatus loadRegistry(EngineFramework* framework) {
  NarrowString folder;
  const CommandStatus status = dataFolderOf(framework, &folder);
  return status != kCommandSuccess ? status : PackageRegistry::load(folder.cStr());
}

CommandStatus saveRegistry(EngineFramework* framework) {
  NarrowString folder;
  const CommandStatus status = dataFolderOf(framework, &folder);
  return status != kCommandSuccess ? status : PackageRegistry::save(folder.cStr());
}

// Finds the list header of an installed list again from the counts and the name lengths.
void releasePackageListResult(ResultBlock* block) {
  // getInstalledPackages sets the block's count last, so a block given up halfway has count 0 and
  // is left alone here.
  if (block == nullptr || block->count == 0) return;
  uint8_t* payload = block->payload();
  const auto* entries = reinterpret_cast<const InstalledPackageEntry*>(payload);
  uint64_t items = 0;
  uint64_t names = 0;
  for (uint64_t i = 0; i < block->count; ++i) {
    items += entries[i].itemCount;
    names += std::strlen(entries[i].name) + 1;
  }
  // Must equal headerAt in getInstalledPackages. Two records with one item each and 21 bytes of
  // names, NULs included, give 2 * 32 + 2 * 40 + 24 = 168.
  const uint64_t at =
      block->count * sizeof(InstalledPackageEntry) + items * sizeof(PackageItem) + roundUp4(names);
  DictionaryListHeader header{};
  std::memcpy(&header, payload + at, sizeof header);
  if (header.count != 0)
    freeStringPairArray(header.list, header.count, sizeof(DictionaryListRecord));
  // With the header zeroed and the count at 0, a second release of the same block does nothing.
  header = DictionaryListHeader{};
  std::memcpy(payload + at, &header, sizeof header);
  block->count = 0;
  block->owned = nullptr;
}

// Lists a folder in two passes over the core's headers: the first counts packages and text bytes,
// the second fills one block of that size. Both passes must apply the same fits test, or the
// second would write past the block.
CommandStatus getAvailablePackages(EngineFramework* framework, uintptr_t first, uintptr_t second) {
  auto* handle = reinterpret_cast<PackageResultHandle*>(first);
  if (handle == nullptr) return kStatusNullArgument;
  const char* folder =
      second != 0 ? reinterpret_cast<const char*>(second) : framework->packageFolder();
  // The scan stops one byte past the limit: a folder of exactly kRegistryPathCapacity bytes
  // passes, a longer one is refused without reading the rest of it.
  if (folder == nullptr || strnlen(folder, kRegistryPathCapacity + 1) > kRegistryPathCapacity)
    return kStatusPackageFolder;
  EngineInterface* core = framework->engineCore();
  if (core == nullptr) return statusFromResult(kCommandModulePackages, kResultMissingObject);
  PackageHeaderInfo* raw = nullptr;
  uint32_t listed = 0;
  const EngineResult result = core->installPackageFile(folder, &raw, &listed);
  // Takes the array over before the result is looked at, so that it is freed on every return
  // below, the failing ones included.
  const std::unique_ptr<PackageHeaderInfo[]> headers(raw);
  if (result != kResultSuccess) return statusFromResult(kCommandModulePackages, result);
  // A package whose path would not fit is left out: a cut path would name the folder.
  const size_t folderLength = std::strlen(folder);
  // Counts the slash but not the NUL: a folder of 10 bytes and a name of 8 count as 19 against the
  // limit and take 20 bytes in the text area.
  auto fits = [&](const PackageHeaderInfo& h) {
    return h.valid != 0 && h.fileName != nullptr &&
           folderLength + 1 + std::strlen(h.fileName) <= kMaxPackagePathBytes;
  };
  uint64_t count = 0;
  uint64_t texts = 0;
  for (uint32_t i = 0; i < listed; ++i) {
    if (!fits(headers[i])) continue;
    ++count;
    texts += folderLength + 1 + std::strlen(headers[i].fileName) + 1;
  }
  if (count == 0) {
    handle->count = 0;
    return kCommandSuccess;
  }
  // Three packages take 3 * (24 + 40) = 192 bytes plus their texts. The texts come last because
  // their odd lengths would misalign entries or items placed behind them.
  const uint64_t size = count * (sizeof(AvailablePackageEntry) + sizeof(PackageItem)) + texts;
  ResultBlock* block = ZOMEngine_AllocResult(handle, size);
  if (block == nullptr) return kStatusPackageMemory;
  uint8_t* payload = block->payload();
  auto* entries = reinterpret_cast<AvailablePackageEntry*>(payload);
  auto* items = reinterpret_cast<PackageItem*>(payload + count * sizeof(AvailablePackageEntry));
  char* text = reinterpret_cast<char*>(items + count);
  uint64_t at = 0;
  for (uint32_t i = 0; i < listed; ++i) {
    const PackageHeaderInfo& h = headers[i];
    if (!fits(h)) continue;
    const size_t nameLength = std::strlen(h.fileName);
    std::memcpy(text, folder, folderLength);
    text[folderLength] = '/';
    std::memcpy(text + folderLength + 1, h.fileName, nameLength + 1);
    items[at] = PackageItem{h.dictionaryId,
                            kPackageItemKindDictionary,
                            h.firstDictionaryVersion,
                            h.inputMethodMask,
                            {0, 0},
                            nullptr,
                            nullptr,
                            nullptr};
    entries[at] = AvailablePackageEntry{text, &items[at], 1};
    text += folderLength + 1 + nameLength + 1;
    ++at;
  }
  handle->count = count;
  // The registry gets the list while the items still hold dictionary ids, which installPackage
  // compares with the registered ones. Mapping to component ids has to wait until after this call.
  const CommandStatus copied = PackageRegistry::setAvailable(payload, size, count);
  if (copied != kCommandSuccess) return copied;
  mapComponentIds(framework, items, count);
  // Entries and items point into the payload itself, so freeing the block frees the whole result
  // and no release function is needed.
  block->kind = kResultKindPlain;
  block->count = 1;
  block->handleSize = kHandleSize;
  block->owned = nullptr;
  return kCommandSuccess;
}

// Installs a package through the core, then brings the registry in line with it. The path must be
// on the registry's available list, so a listing has to come first. The package id is written if
// the caller passes an address for it.
CommandStatus installPackage(EngineFramework* framework, uintptr_t first, uintptr_t second) {
  const auto* path = reinterpret_cast<const char*>(first);
  auto* packageId = reinterpret_cast<uint32_t*>(second);
  if (path == nullptr) return kStatusNullArgument;
  CommandStatus status = loadRegistry(framework);
  if (status != kCommandSuccess) return status;
  if (PackageRegistry::availableCount() == 0) return kStatusNoAvailableList;
  uint64_t index = 0;
  const AvailablePackageEntry* entry = nullptr;
  for (; index < PackageRegistry::availableCount(); ++index) {
    entry = PackageRegistry::availableEntry(index);
    if (strcasecmp(entry->path, path) == 0) break;
  }
  if (index == PackageRegistry::availableCount()) return kStatusPackageNotFound;
  // The listed path names the file; the caller's may differ from it in letter case.
  NarrowString listed;
  if (!listed.assign(entry->path)) return kStatusPackageMemory;
  std::unique_ptr<InstallRequestDetails> details(new (std::nothrow) InstallRequestDetails{});
  if (details == nullptr) return kStatusPackageMemory;
  details->flags = 1;
  details->path = listed.cStr();
  const InstallRequest request{0, kInstallRequestPackage, details.get()};
  uint8_t reload = 0;
  const EngineResult result = framework->engineCore()->installDataRequest(&request, 0, 0, &reload);
  if (result != kResultSuccess && result != kResultAlreadyInstalled)
    return statusFromResult(kCommandModulePackages, result);
  // The registry's entry may have moved while the core ran: look it up again.
  entry = PackageRegistry::availableEntry(index);
  bool reused = false;
  uint32_t recordIndex = 0;
  // The record carries the listed path, whatever case the caller gave: it is looked up by that.
  if (entry != nullptr &&
      PackageRegistry::findByName(entry->path, &recordIndex) == kCommandSuccess) {
    uint32_t id = 0;
    const PackageItem* items = nullptr;
    uint64_t itemCount = 0;
    PackageRegistry::recordAt(recordIndex, &id, nullptr, &items, &itemCount);
    const PackageItem& fresh = entry->items[0];
    // The first item decides, as getAvailablePackages gives each entry a single item. The same
    // dictionary, kind and version keep the record and its package id; a changed version, say 3
    // after 2, drops the record and registers the package again under the next id.
    if (itemCount != 0 && items[0].dictionaryId == fresh.dictionaryId &&
        items[0].kind == fresh.kind && items[0].dataVersion == fresh.dataVersion) {
      reused = true;
      if (packageId != nullptr) *packageId = id;
    } else {
      PackageRegistry::removeAt(recordIndex);
    }
  }
  if (!reused) {
    const uint32_t id = PackageRegistry::nextPackageId();
    status = PackageRegistry::addFromAvailable(index, id);
    if (status != kCommandSuccess) return status;
    if (packageId != nullptr) *packageId = id;
  }
  // Saved before the components hear of it: a failed notice leaves the package registered.
  status = saveRegistry(framework);
  if (status != kCommandSuccess) return status;
  return framework->notifyDataAdded();
}

// The bytes a dictionary description of the item takes with its language texts, rounded up.
uint64_t descriptionSize(EngineFramework* framework, const PackageItem& item) {
  // When the text size cannot be had, the fixed part alone is counted. describeItem works against
  // the end of the block rather than this figure.
  uint64_t texts = 0;
  if (framework->dictionaryList().languageTextSize(static_cast<uint8_t>(item.dictionaryId),
                                                   &texts) != kCommandSuccess)
    texts = 0;
  return roundUp4(sizeof(PackageDictionaryDescription) + texts);
}

// Describes the item's dictionary at `at` (texts behind the description, none past `end`) when the
// engine's list holds it: the bytes taken, or 0 when the item keeps no description.
uint64_t describeItem(EngineFramework* framework, PackageItem* item, uint8_t* at,
                      const uint8_t* end, const DictionaryListRecord* list, uint32_t count) {
  if (item->kind != kPackageItemKindDictionary) return 0;
  uint32_t position = 0;
  while (position < count && list[position].dictionaryId != item->dictionaryId) ++position;
  // The dictionary may be absent from the engine's list, which is no error. The room test covers
  // the fixed 104 bytes; what is left behind them goes to fillDictionaryInfo as the limit for the
  // texts.
  if (position == count || end - at < static_cast<ptrdiff_t>(sizeof(PackageDictionaryDescription)))
    return 0;
  DictionaryListComponent& component = framework->dictionaryList();
  PackageDictionaryDescription description{};
  description.kind = kPackageItemKindDictionary;
  char* texts = reinterpret_cast<char*>(at + sizeof description);
  uint64_t used = 0;
  CommandStatus status =
      component.fillDictionaryInfo(&description.info, list[position], texts,
                                   static_cast<uint64_t>(end - at) - sizeof description, &used);
  if (status == kCommandSuccess)
    status = component.fillStateEntry(&description.state, list[position], position);
  // On failure the item's description stays null and the caller's position does not advance, so
  // the next description reuses this place.
  if (status != kCommandSuccess) return 0;
  // The areas before it are rounded to 4 bytes only: the description is copied, not assigned.
  std::memcpy(at, &description, sizeof description);
  item->description = at;
  // With 13 bytes of text the description takes 104 + 13 = 117 bytes, rounded up to 120, where the
  // next one starts.
  return roundUp4(sizeof description + used);
}

// Builds the installed list in two passes over the registry: sizes first, then one block filled
// area by area. The first pass has to count room for what the second writes. The block also takes
// over the dictionary list the core returns.
CommandStatus getInstalledPackages(EngineFramework* framework, uintptr_t first) {
  auto* handle = reinterpret_cast<PackageResultHandle*>(first);
  if (handle == nullptr) return kStatusNullArgument;
  CommandStatus status = loadRegistry(framework);
  if (status != kCommandSuccess) return status;
  // Comes before ZOMEngine_AllocResult, which may have to release an older package list still in
  // the handle and needs this function for it. Setting it again on each call is harmless.
  setResultPayloadRelease(kResultKindPackageList, releasePackageListResult);
  const uint32_t records = PackageRegistry::recordCount();
  uint64_t items = 0;
  uint64_t names = 0;
  uint64_t descriptions = 0;
  for (uint32_t i = 0; i < records; ++i) {
    const char* name = nullptr;
    const PackageItem* recordItems = nullptr;
    uint64_t itemCount = 0;
    PackageRegistry::recordAt(i, nullptr, &name, &recordItems, &itemCount);
    items += itemCount;
    names += std::strlen(name) + 1;
    for (uint64_t k = 0; k < itemCount; ++k) {
      if (recordItems[k].kind == kPackageItemKindDictionary)
        descriptions += descriptionSize(framework, recordItems[k]);
    }
  }
  // releasePackageListResult repeats this sum to find the header, so a change to one needs the
  // same change to the other. With no records it is 0 + 0 + 4 = 4.
  const uint64_t headerAt =
      records * sizeof(InstalledPackageEntry) + items * sizeof(PackageItem) + roundUp4(names);
  const uint64_t size = roundUp4(headerAt + sizeof(DictionaryListHeader) + descriptions);
  ResultBlock* block = ZOMEngine_AllocResult(handle, size);
  if (block == nullptr) return kStatusPackageMemory;
  // The block already belongs to the handle here. Its count stays 0 until everything is filled,
  // which keeps an early release from walking entries not yet written.
  block->kind = kResultKindPackageList;
  block->handleSize = kHandleSize;
  block->owned = nullptr;
  block->count = 0;
  handle->count = records;
  if (records == 0) return kCommandSuccess;
  uint8_t* payload = block->payload();
  DictionaryListRecord* list = nullptr;
  uint32_t listCount = 0;
  const EngineResult listed = framework->engineCore()->getDictionaryList(&list, &listCount);
  if (listed != kResultSuccess) {
    handle->count = 0;
    return statusFromResult(kCommandModulePackages, listed);
  }
  // From here the block owns the list. There is no return between this copy and the setting of
  // block->count, without which the release would skip the list.
  const DictionaryListHeader header{list, listCount};
  std::memcpy(payload + headerAt, &header, sizeof header);
  auto* entries = reinterpret_cast<InstalledPackageEntry*>(payload);
  auto* itemArea =
      reinterpret_cast<PackageItem*>(payload + records * sizeof(InstalledPackageEntry));
  char* nameArea = reinterpret_cast<char*>(itemArea + items);
  uint8_t* descriptionArea = payload + headerAt + sizeof header;
  const uint8_t* end = payload + size;
  for (uint32_t i = 0; i < records; ++i) {
    uint32_t id = 0;
    const char* name = nullptr;
    const PackageItem* recordItems = nullptr;
    uint64_t itemCount = 0;
    PackageRegistry::recordAt(i, &id, &name, &recordItems, &itemCount);
    std::memcpy(itemArea, recordItems, itemCount * sizeof(PackageItem));
    // The texts stay the registry's; the result names none of them.
    for (uint64_t k = 0; k < itemCount; ++k) {
      itemArea[k].firstText = nullptr;
      itemArea[k].secondText = nullptr;
      itemArea[k].description = nullptr;
      // describeItem searches by dictionary id, so it must run before mapComponentIds. A return of
      // 0 leaves the position where it is for the next item.
      descriptionArea +=
          describeItem(framework, &itemArea[k], descriptionArea, end, list, listCount);
    }
    const size_t nameLength = std::strlen(name);
    std::memcpy(nameArea, name, nameLength + 1);
    entries[i] = InstalledPackageEntry{id, 0, nameArea, itemArea, itemCount};
    mapComponentIds(framework, itemArea, itemCount);
    itemArea += itemCount;
    nameArea += nameLength + 1;
  }
  block->count = records;
  return kCommandSuccess;
}

// The first argument is the package id itself, not an address. The engine's data is removed first,
// the registry record after it.
CommandStatus removePackage(EngineFramework* framework, uintptr_t first) {
  const auto packageId = static_cast<uint32_t>(first);
  CommandStatus status = loadRegistry(framework);
  if (status != kCommandSuccess) return status;
  uint32_t index = 0;
  status = PackageRegistry::findById(packageId, &index);
  if (status != kCommandSuccess) return status;
  const PackageItem* items = nullptr;
  uint64_t itemCount = 0;
  PackageRegistry::recordAt(index, nullptr, nullptr, &items, &itemCount);
  for (uint64_t i = 0; i < itemCount; ++i) {
    uint8_t opened = 0;
    const EngineResult result = framework->engineCore()->removePackage(
        static_cast<uint8_t>(items[i].dictionaryId), items[i].inputMethodMask, &opened);
    // One failure ends the command with the record still registered, even when earlier items are
    // already gone from the engine.
    if (result != kResultSuccess) return statusFromResult(kCommandModulePackages, result);
  }
  PackageRegistry::removeAt(index);
  status = saveRegistry(framework);
  if (status != kCommandSuccess) return status;
  return framework->notifyDataRemoved();
}

}  // namespace

CommandStatus packageCommand(EngineFramework* framework, uint32_t opcode, uintptr_t first,
                             uintptr_t second) {
  // installPackage, getInstalledPackages and removePackage call the core without testing it at the
  // call, so this check must stay ahead of the switch.
  if (framework->engineCore() == nullptr)
    return statusFromResult(kCommandModulePackages, kResultMissingObject);
  switch (opcode) {
    case ZOM_CMD_INSTALL_PACKAGE:
      return installPackage(framework, first, second);
    case ZOM_CMD_GET_AVAILABLE_PACKAGES:
      return getAvailablePackages(framework, first, second);
    case ZOM_CMD_GET_INSTALLED_PACKAGES:
      return getInstalledPackages(framework, first);
    case ZOM_CMD_REMOVE_PACKAGE:
      return removePackage(framework, first);
    default:
      return statusFromResult(kCommandModulePackages, kResultNoHandler);
  }
}
