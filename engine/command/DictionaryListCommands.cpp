/*
 * Answers the dictionary list opcodes after one check that the framework has a session and an
 * engine core. The two list commands fetch the engine's list, narrow it by the caller's filter,
 * add up the text it needs and pack entries and text into one result block attached to the
 * caller's handle. The state query also fetches a fresh list, because a record's priority is its
 * position there. The other commands pass their work to the dictionary list component, the engine
 * core or the package registry. A list command that fails while building its result frees what the
 * handle holds.
 */
#include "engine/command/DictionaryListCommands.h"

#include "engine/base/NarrowString.h"
#include "engine/base/WideString.h"
#include "engine/command/EngineFramework.h"
#include "engine/command/ResultBlock.h"
#include "engine/install/PackageRegistry.h"

namespace {

constexpr uint32_t kOpcodeGetDictionaryList = 0x29;
constexpr uint32_t kOpcodeGetLanguageList = 0x2A;
constexpr uint32_t kOpcodeGetDictionaryState = 0x2B;
constexpr uint32_t kOpcodeSetDictionaryStates = 0x2C;
constexpr uint32_t kOpcodeSaveDictionaryProfile = 0x2D;
constexpr uint32_t kOpcodeFindWordId = 0x2E;
constexpr uint32_t kOpcodeGetPackageValue = 0x2F;

constexpr uint32_t kFilterMatching = 0;
constexpr uint32_t kFilterBest = 1;

// Puts an engine result under this command group's module code; getPackageValue uses another
// module for its folder lookup.
CommandStatus statusOf(EngineResult result) {
  return statusFromResult(kCommandModuleDictionaryList, result);
}

// Releasing a dictionary list block frees the engine's dictionary list it keeps.
void releaseDictionaryListResult(ResultBlock* block) {
  // The count is the length of the owned array, so it must cover every record, including one
  // hidden from the caller. Clearing both fields makes a second release do nothing.
  if (block->owned != nullptr) {
    freeStringPairArray(block->owned, block->count, sizeof(DictionaryListRecord));
  }
  block->owned = nullptr;
  block->count = 0;
}

// Returns 0 both when the id has no language key and when the key has no pair, so the pair may be
// used only with a nonzero result.
uint32_t languageKeyOf(LanguageList& languages, uint8_t dictionaryId, TagPair* pair) {
  const uint32_t key = languages.keyForLanguageId(dictionaryId);
  if (key == 0 || !languages.pairForKey(key, pair)) return 0;
  return key;
}

// Narrows the list by the caller's filter; a failure releases the whole list.
CommandStatus applyFilter(LanguageList& languages, const ZOMDictionaryFilter& filter,
                          DictionaryList* list) {
  const TagPair pattern = {filter.tag, filter.script};
  if (filter.mode == kFilterMatching) {
    auto matches = [&](uint32_t i) {
      TagPair pair{};
      return languageKeyOf(languages, list->records()[i].dictionaryId, &pair) != 0 &&
             tagMatchesForward(pair, pattern);
    };
    // Counting first separates the two outcomes: no match at all is reported as an unknown
    // dictionary, which leaves a false from filter to mean out of memory.
    uint32_t matching = 0;
    for (uint32_t i = 0; i < list->count(); ++i) matching += matches(i) ? 1 : 0;
    if (matching == 0) {
      list->release();
      return kStatusDictionaryUnknown;
    }
    return list->filter(matches) ? kCommandSuccess : kStatusDictionaryOutOfMemory;
  }
  if (filter.mode == kFilterBest) {
    // The best language is chosen among the interned ones: the list's languages are interned
    // first.
    for (uint32_t i = 0; i < list->count(); ++i)
      languages.keyForLanguageId(list->records()[i].dictionaryId);
    InternedTag best{};
    if (!languages.findBest(pattern, &best)) {
      list->release();
      return kStatusDictionaryUnknown;
    }
    // The key is copied out because the interned tag is released before the search below.
    const uint32_t key = best.key;
    releaseInternedTag(&best);
    // The first dictionary of that language; none when no installed dictionary carries it.
    int64_t first = -1;
    // With language keys 5, 7, 7 and best key 7, first becomes 1 and only that record is kept. The
    // signed 64-bit type lets -1 mean "none", since no 32-bit index can equal it.
    for (uint32_t i = 0; i < list->count() && first < 0; ++i) {
      if (languages.keyForLanguageId(list->records()[i].dictionaryId) == key) first = i;
    }
    const bool kept =
        list->filter([first](uint32_t i) { return static_cast<int64_t>(i) == first; });
    return kept ? kCommandSuccess : kStatusDictionaryOutOfMemory;
  }
  // An unknown mode gives no list at all rather than an unfiltered one.
  list->release();
  return kStatusDictionaryListMode;
}

// The engine's dictionary list, narrowed by the optional filter.
CommandStatus filteredList(EngineFramework* framework, uintptr_t filterArgument,
                           DictionaryList* list) {
  const EngineResult result = list->fetch(framework->session());
  if (result != kResultSuccess) return statusOf(result);
  const auto* filter = reinterpret_cast<const ZOMDictionaryFilter*>(filterArgument);
  // Without a filter the full list is returned in the engine's order.
  if (filter == nullptr) return kCommandSuccess;
  return applyFilter(framework->languages(), *filter, list);
}

// The sum sets the size of the text area and is also the limit given to the fill calls, so it has
// to cover the text they write for each record.
uint64_t languageTextSizes(DictionaryListComponent& component, const DictionaryList& list) {
  uint64_t sum = 0;
  for (uint32_t i = 0; i < list.count(); ++i) {
    uint64_t size = 0;
    component.languageTextSize(list.records()[i].dictionaryId, &size);
    sum += size;
  }
  return sum;
}

CommandStatus getDictionaryList(EngineFramework* framework, uintptr_t first, uintptr_t second) {
  auto* handle = reinterpret_cast<ZOMDictionaryListHandle*>(first);
  if (handle == nullptr) return kStatusNullArgument;
  DictionaryList list;
  if (const CommandStatus status = filteredList(framework, second, &list);
      status != kCommandSuccess) {
    // The handle is freed on failure too, so that it does not go on offering a result from an
    // earlier call.
    ZOMEngine_FreeResult(handle);
    return status;
  }
  // An empty list is a success: the handle gets count 0 and no block is allocated.
  if (list.count() == 0) {
    ZOMEngine_FreeResult(handle);
    handle->count = 0;
    return kCommandSuccess;
  }
  DictionaryListComponent& component = framework->dictionaryList();
  const uint64_t count = list.count();
  const uint64_t textBytes = languageTextSizes(component, list);
  // The payload has three parts in a row: count infos, count states, then the language text. One
  // allocation holds them all, so one free releases them, and the pointers into it end with the
  // block.
  const uint64_t entryBytes = count * (sizeof(ZOMDictionaryInfo) + sizeof(ZOMDictionaryState));
  // Set before a block of this kind can exist, so that freeing one also frees the record array it
  // owns.
  setResultPayloadRelease(kResultKindDictionaryList, releaseDictionaryListResult);
  ResultBlock* block = ZOMEngine_AllocResult(handle, entryBytes + textBytes);
  if (block == nullptr) {
    handle->count = 0;
    return kStatusDictionaryOutOfMemory;
  }
  auto* infos = reinterpret_cast<ZOMDictionaryInfo*>(block->payload());
  auto* states = reinterpret_cast<ZOMDictionaryState*>(infos + count);
  char* text = reinterpret_cast<char*>(states + count);
  // An association dictionary in last place is filled in like the others but left out of the
  // caller's count: with 3 records, the last being the association, the handle says 2 while the
  // block keeps 3. In any other position it would be counted.
  const bool associationLast = list.records()[count - 1].dictionaryId == kDictionaryAssociation;
  handle->entries = infos;
  handle->states = states;
  handle->count = associationLast ? count - 1 : count;
  block->count = count;
  // Kind, count and owned array are set before the loop, so that freeing the handle after a failed
  // fill also releases the array.
  block->kind = kResultKindDictionaryList;
  block->handleSize = sizeof(ZOMDictionaryListHandle);
  // Read before take hands the array to the block; the loop below goes through this pointer and no
  // longer through the list.
  const DictionaryListRecord* records = list.records();
  block->owned = list.take();
  uint64_t left = textBytes;
  for (uint64_t i = 0; i < count; ++i) {
    uint64_t used = 0;
    // The text position and the remaining room move together by the bytes used, so the texts
    // follow one another without overlapping.
    CommandStatus status = component.fillDictionaryInfo(&infos[i], records[i], text, left, &used);
    text += used;
    left -= used;
    if (status == kCommandSuccess)
      status = component.fillStateEntry(&states[i], records[i], static_cast<uint32_t>(i));
    // Only statuses with the top bit set, negative when read as signed, count as failures; others
    // let the loop go on.
    if (static_cast<int32_t>(status) < 0) {
      ZOMEngine_FreeResult(handle);
      handle->count = 0;
      return status;
    }
  }
  return kCommandSuccess;
}

CommandStatus getLanguageList(EngineFramework* framework, uintptr_t first, uintptr_t second) {
  auto* handle = reinterpret_cast<ZOMLanguageListHandle*>(first);
  if (handle == nullptr) return kStatusNullArgument;
  DictionaryList list;
  if (const CommandStatus status = filteredList(framework, second, &list);
      status != kCommandSuccess) {
    ZOMEngine_FreeResult(handle);
    return status;
  }
  if (list.count() == 0) {
    ZOMEngine_FreeResult(handle);
    handle->count = 0;
    return kCommandSuccess;
  }
  DictionaryListComponent& component = framework->dictionaryList();
  const uint64_t textBytes = languageTextSizes(component, list);
  // Sized for one entry and one text per dictionary. Languages that repeat are skipped later, so
  // this is an upper bound and part of the block may stay unused.
  ResultBlock* block =
      ZOMEngine_AllocResult(handle, list.count() * sizeof(ZOMLanguageEntry) + textBytes);
  if (block == nullptr) {
    handle->count = 0;
    return kStatusDictionaryOutOfMemory;
  }
  auto* entries = reinterpret_cast<ZOMLanguageEntry*>(block->payload());
  // The text starts after room for all list entries, not after those written, because the number
  // of distinct languages is not known yet.
  char* text = reinterpret_cast<char*>(entries + list.count());
  uint64_t left = textBytes;
  uint64_t written = 0;
  for (uint32_t i = 0; i < list.count(); ++i) {
    const uint8_t id = list.records()[i].dictionaryId;
    const uint32_t key = framework->languages().keyForLanguageId(id);
    // A dictionary without a language key is treated as already seen and gets no entry. Keys 5, 7,
    // 5, 0 give two entries, for 5 and 7, in order of first appearance.
    bool seen = key == 0;
    // Relies on fillLanguageEntry having stored languageKey in each entry written so far.
    for (uint64_t k = 0; k < written && !seen; ++k) seen = entries[k].languageKey == key;
    if (seen) continue;
    uint64_t used = 0;
    const CommandStatus status =
        component.fillLanguageEntry(id, &entries[written], text, left, &used);
    // Stricter than the dictionary list: any status other than success ends the command.
    if (status != kCommandSuccess) {
      ZOMEngine_FreeResult(handle);
      handle->count = 0;
      return status;
    }
    text += used;
    left -= used;
    ++written;
  }
  // Plain, because the block owns nothing outside its payload; the record list stays with this
  // function.
  block->kind = kResultKindPlain;
  block->count = list.count();
  block->handleSize = sizeof(ZOMLanguageListHandle);
  // The caller sees the distinct languages, while the block's own count is that of the
  // dictionaries.
  handle->count = written;
  return kCommandSuccess;
}

CommandStatus getDictionaryState(EngineFramework* framework, uintptr_t first) {
  auto* query = reinterpret_cast<ZOMDictionaryStateQuery*>(first);
  if (query == nullptr) return kStatusNullArgument;
  DictionaryList list;
  const EngineResult result = list.fetch(framework->session());
  if (result != kResultSuccess) return statusOf(result);
  DictionaryListComponent& component = framework->dictionaryList();
  const int64_t position = component.positionOf(query->recordId, list.records(), list.count());
  // A record that is not in the current list is unknown, whichever fields were asked for.
  if (position < 0) return kStatusDictionaryUnknown;
  // Priority counts from 0 at the front of the list. Fields whose mask bit is off are left as the
  // caller had them.
  if ((query->fieldMask & kDictionaryStatePriority) != 0)
    query->priority = static_cast<uint32_t>(position);
  if ((query->fieldMask & kDictionaryStateEnabled) != 0)
    return component.isRecordActive(query->recordId, &query->enabled);
  return kCommandSuccess;
}

CommandStatus setDictionaryStates(EngineFramework* framework, uintptr_t first, uintptr_t second) {
  const auto* entries = reinterpret_cast<const ZOMDictionaryState*>(first);
  if (entries == nullptr) return kStatusNullArgument;
  const CommandStatus status = framework->dictionaryList().applyStates(entries, second);
  // Sent whether or not applyStates succeeded; the caller still gets the status of applyStates.
  framework->notifyDictionaryStatesChanged();
  return status;
}

CommandStatus saveDictionaryProfile(EngineFramework* framework) {
  // Saving takes four engine calls in a fixed order: read the options, switch the save flag on,
  // save, switch the flag off. The record read first is written back both times, so the other
  // options keep their values. The first call that fails ends the sequence with its status.
  EngineInterface* core = framework->engineCore();
  CoreOptionRecord options{};
  EngineResult result = core->getOptions(&options);
  if (result != kResultSuccess) return statusOf(result);
  options.flags |= kCoreOptionSaveProfile;
  if (result = core->setOptions(&options); result != kResultSuccess) return statusOf(result);
  if (result = core->saveProfile(); result != kResultSuccess) return statusOf(result);
  // The flag is cleared even if it was already on when the options were read.
  options.flags &= ~kCoreOptionSaveProfile;
  return statusOf(core->setOptions(&options));
}

CommandStatus findWordId(EngineFramework* framework, uintptr_t first) {
  auto* query = reinterpret_cast<ZOMWordIdQuery*>(first);
  if (query == nullptr) return kStatusNullArgument;
  // Checked before the wide string is built from this pointer, and reported with its own status to
  // tell it apart from a null query.
  if (query->text == nullptr) return kStatusDictionaryNullText;
  if (query->mode != 1 && query->mode != 2) return kStatusDictionaryRefused;
  const WideString text(query->text);
  WordId id = 0;
  const EngineResult result =
      framework->engineCore()->lookupWordForLanguage(&id, &text, query->mode);
  if (result != kResultSuccess) return statusOf(result);
  // Written only on success, so a failed lookup leaves the caller's previous value in place.
  query->result = id;
  return kCommandSuccess;
}

CommandStatus getPackageValue(EngineFramework* framework, uintptr_t first, uintptr_t second) {
  const auto* recordId = reinterpret_cast<const uint32_t*>(first);
  auto* value = reinterpret_cast<uint16_t*>(second);
  if (recordId == nullptr || value == nullptr) return kStatusNullArgument;
  NarrowString folder;
  const EngineResult result = framework->engineCore()->getDataFolder(&folder);
  // This failure carries the engine data module's code, not that of the dictionary list.
  if (result != kResultSuccess) return statusFromResult(kCommandModuleEngineData, result);
  // The registry is loaded from the engine's data folder before any value is read, because
  // getCjkValue takes no folder of its own.
  if (const CommandStatus status = PackageRegistry::load(folder.cStr()); status != kCommandSuccess)
    return status;
  uint16_t dictionaryId = 0;
  if (const CommandStatus status =
          framework->dictionaryList().dictionaryIdOf(*recordId, &dictionaryId);
      status != kCommandSuccess)
    return status;
  // The caller names a record, but the registry is asked by dictionary id, hence the translation
  // above; the id is narrowed to one byte for it.
  return PackageRegistry::getCjkValue(static_cast<uint8_t>(dictionaryId), value);
}

}  // namespace

CommandStatus dictionaryListCommand(EngineFramework* framework, uint32_t opcode, uintptr_t first,
                                    uintptr_t second) {
  // Handlers use the session and the core without testing them again, so this check has to come
  // before the switch.
  if (framework->session() == nullptr || framework->engineCore() == nullptr)
    return statusOf(kResultMissingObject);
  switch (opcode) {
    case kOpcodeGetDictionaryList:
      return getDictionaryList(framework, first, second);
    case kOpcodeGetLanguageList:
      return getLanguageList(framework, first, second);
    case kOpcodeGetDictionaryState:
      return getDictionaryState(framework, first);
    case kOpcodeSetDictionaryStates:
      return setDictionaryStates(framework, first, second);
    case kOpcodeSaveDictionaryProfile:
      return saveDictionaryProfile(framework);
    case kOpcodeFindWordId:
      return findWordId(framework, first);
    case kOpcodeGetPackageValue:
      return getPackageValue(framework, first, second);
    default:
      // Reached for an opcode outside the seven above; the result is reported under this group's
      // module code.
      return statusOf(kResultNoHandler);
  }
}
