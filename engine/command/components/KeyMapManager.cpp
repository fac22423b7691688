// The key map manager: layout list, activation slots, key queries and component events.
#include "engine/command/components/KeyMapManager.h"

#include <cstdlib>
#include <cstring>

#include "engine/base/ZOMPal.h"
#include "engine/command/EngineState.h"
#include "engine/command/LanguageList.h"
#include "engine/keyboard/DefaultKeyLayout.h"
#include "engine/keyboard/KeyMapContainer.h"
#include "engine/keyboard/TextKeyMapWriter.h"
#include "zomsysmem/zomsystemcontext.h"

namespace {

// The number is the slot index, so the two slots write to different files: for the folder
// "d/Lang/", slot 1 gets "d/Lang/v2_keymap1.vqm".
constexpr char kSlotNamePattern[] = "v2_keymap%u";
constexpr char kKeyMapExtension[] = ".vqm";
constexpr char kLangFolder[] = "Lang/";

// Makes a null text compare equal to an empty one and keeps null away from strcmp.
const char* textOrEmpty(const char* text) { return text != nullptr ? text : ""; }

// Layouts that can share a slot: same keyboard type, layout name and subname.
bool sameNames(const LayoutDescriptor& a, const LayoutDescriptor& b) {
  return a.keyboardType == b.keyboardType &&
         std::strcmp(textOrEmpty(a.layoutName), textOrEmpty(b.layoutName)) == 0 &&
         std::strcmp(textOrEmpty(a.layoutSubname), textOrEmpty(b.layoutSubname)) == 0;
}

bool isComplete(const LayoutDescriptor& d) {
  // The texts only have to be present, so an empty qualifier passes; a keyboard type of 0 counts
  // as not given.
  return d.languageTag != nullptr && d.languageQualifier != nullptr && d.layoutName != nullptr &&
         d.layoutSubname != nullptr && d.keyboardType != 0;
}

bool hasCharacter(const LayoutCode* codes, uint64_t count, char16_t character) {
  for (uint64_t c = 0; c < count; ++c) {
    if (codes[c].character == character) return true;
  }
  return false;
}

// The key of layout with that id: first at the given position, else the last one among all keys.
const LayoutKey* keyWithId(const KeyboardLayout& layout, uint64_t position, uint32_t keyId) {
  // Layouts being merged often hold a key at the same position, so this test can save the scan.
  if (position < layout.keyCount && layout.keys[position].keyId == keyId)
    return &layout.keys[position];
  const LayoutKey* found = nullptr;
  for (uint64_t k = 0; k < layout.keyCount; ++k) {
    if (layout.keys[k].keyId == keyId) found = &layout.keys[k];
  }
  return found;
}

bool slotHasKey(const RecordArray<LayoutKey>& keys, uint32_t keyId) {
  for (const LayoutKey& key : keys) {
    if (key.keyId == keyId) return true;
  }
  return false;
}

// Appends text to path at *length; false when it would not fit in capacity with its NUL.
bool appendBounded(char* path, size_t capacity, size_t* length, const char* text) {
  const size_t add = std::strlen(text);
  // The >= keeps one byte for the NUL: with capacity 10 and length 6, three more characters fit
  // and four are refused. A refusal leaves path and length as they were.
  if (*length + add >= capacity) return false;
  std::memcpy(path + *length, text, add + 1);
  *length += add;
  return true;
}

}  // namespace

// --- Slots.

void KeymapSlot::clear() {
  // Empties the contents only. The slot's name, path and unwritten mark stay, so a cleared slot
  // can be filled again under the same file name.
  layouts.clear([](LayoutDescriptor* copy) { std::free(copy); });
  keys.clear();
  codes.clear();
}

KeyMapStatus KeymapSlot::setName(const char* folder, uint32_t number) {
  // An empty path marks a slot that has no file, and writeSlot refuses it. It is set first and
  // again on failure so that a half-built path never remains.
  path[0] = '\0';
  const uint64_t nameLength =
      ZOMSystem_Format8(record.name, sizeof record.name, kSlotNamePattern, number);
  record.nameLength = nameLength;
  record.requestedVariant = 0;
  size_t length = 0;
  if (!appendBounded(path, sizeof path, &length, folder) ||
      !appendBounded(path, sizeof path, &length, record.name) ||
      !appendBounded(path, sizeof path, &length, kKeyMapExtension)) {
    path[0] = '\0';
    return kKeyMapBadArgument;
  }
  return kKeyMapOk;
}

// The slot's keys are the union of all layouts' keys by key id, in order of first appearance,
// each with the codes of its first layout followed by the other layouts' codes of the same key id
// without repeated characters. Each key's codes are one run of the code array, recorded as a
// start index while the array may still move.
KeyMapStatus KeymapSlot::mergeLayouts(KeyboardLayout* const* merged, uint64_t count) {
  // Starts from nothing, so a failure further down leaves this slot partly filled. activate can
  // accept that because it merges into the slot that is not active.
  clear();
  if (count == 0 || merged == nullptr) return kKeyMapBadArgument;
  // Room for every descriptor is reserved up front, so the append below needs no check and no copy
  // is lost.
  if (!layouts.reserve(count)) return kKeyMapNoMemory;
  for (uint64_t j = 0; j < count; ++j) {
    if (!sameNames(merged[j]->descriptor, merged[0]->descriptor)) return kKeyMapBadArgument;
    LayoutDescriptor* copy = nullptr;
    const KeyMapStatus status = copyLayoutDescriptor(merged[j]->descriptor, &copy, false);
    if (status != kKeyMapOk) return status;
    layouts.append(copy);
  }
  RecordArray<uint64_t> starts;
  for (uint64_t j = 0; j < count; ++j) {
    const KeyboardLayout& layout = *merged[j];
    for (uint64_t k = 0; k < layout.keyCount; ++k) {
      const LayoutKey& key = layout.keys[k];
      // An earlier layout has already brought in this key id, and the loop over later layouts
      // collected this layout's codes at that time.
      if (slotHasKey(keys, key.keyId)) continue;
      const uint64_t start = codes.count();
      for (uint64_t c = 0; c < key.codeCount; ++c) {
        if (!codes.append(key.codes[c])) return kKeyMapNoMemory;
      }
      // Example: if layout 0 has key 5 with the codes a, b and layout 1 has it with b, c, the run
      // becomes a, b, c. Only layouts after j need a look, since an earlier one holding the key
      // would have added it already.
      for (uint64_t l = j + 1; l < count; ++l) {
        const LayoutKey* other = keyWithId(*merged[l], k, key.keyId);
        for (uint64_t c = 0; other != nullptr && c < other->codeCount; ++c) {
          if (hasCharacter(&codes[start], codes.count() - start, other->codes[c].character))
            continue;
          if (!codes.append(other->codes[c])) return kKeyMapNoMemory;
        }
      }
      LayoutKey added = key;
      added.codeCount = codes.count() - start;
      // The copied key still points at the source layout's codes. The pointer is cleared until the
      // run's final address is known, because a later append may move the array.
      added.codes = nullptr;
      if (!keys.append(added) || !starts.append(start)) return kKeyMapNoMemory;
    }
  }
  // From here on the keys point into codes, so nothing may be appended to that array without
  // setting these pointers again.
  for (uint64_t i = 0; i < keys.count(); ++i) {
    keys[i].codes = keys[i].codeCount != 0 ? &codes[starts[i]] : nullptr;
  }
  return kKeyMapOk;
}

void KeymapSlot::loadDefaultLayout() {
  clear();
  // The keys keep the code pointers of the built-in table, so the slot's own code array stays
  // empty. If the reservation fails the slot has no keys, which activate notices by comparing the
  // key count.
  const LayoutKey* builtIn = defaultLayoutKeys();
  if (!keys.reserve(kDefaultLayoutKeyCount)) return;
  for (size_t k = 0; k < kDefaultLayoutKeyCount; ++k) keys.append(builtIn[k]);
}

// --- The manager.

KeyMapManager::KeyMapManager(KeyboardGeometrySource* geometrySource, LanguageList* languages)
    : languages_(languages), geometrySource_(geometrySource) {}

KeyMapManager::~KeyMapManager() { clearLayouts(); }

void KeyMapManager::clearLayouts() {
  layouts_.clear([](KeyboardLayout* layout) { KeyboardLayout::destroy(layout); });
}

KeyboardGeometry* KeyMapManager::engineGeometry() {
  // A geometry source given at construction takes precedence. Otherwise the geometry comes from
  // the session's core, and the result is null while there is no session or no core.
  if (geometrySource_ != nullptr) return geometrySource_->keyboardGeometry();
  EngineInterface* core = session_ != nullptr ? session_->core() : nullptr;
  return core != nullptr ? core->traceDecoderSettings() : nullptr;
}

CommandStatus KeyMapManager::initialize(const ComponentInitRecord* record) {
  if (record == nullptr) return kKeyMapBadArgument;
  const bool flat = record->settings != nullptr && record->settings->flatLayout != 0;
  // Notification is off here: the engine gets the folder and the slot name through the settings
  // record below instead of a session option.
  const KeyMapStatus status = setFolder(record->dataFolder, !flat, false);
  if (status != kKeyMapOk) return status;
  if (EngineCreateSettings* settings = record->settings; settings != nullptr) {
    const CustomKeyMapRecord& active = handedRecord(slots_[activeSlot_]);
    // The settings receive a pointer to this object's own folder buffer, not a copy, so a later
    // setFolder changes the text it points to. The name is copied, with its NUL.
    settings->keyMapFolder = folder_;
    std::memcpy(settings->customKeyMap, active.name, active.nameLength + 1);
    settings->customKeyMapLength = active.nameLength;
  }
  return kKeyMapOk;
}

void KeyMapManager::onKeymapsChanged(const KeymapFolderRecord* record) {
  // setFolder also activates the default layout, here without telling the engine. The listed
  // layouts are dropped afterwards even if the folder was refused.
  if (record != nullptr) setFolder(record->folder, true, false);
  clearLayouts();
}

void KeyMapManager::onKeymapSelected(const KeymapSelectionRecord* record) {
  // A nonzero flag means the folder is used as it stands, without "Lang/" appended. Unlike
  // onKeymapsChanged, this tells the engine about the new slot.
  if (record != nullptr) setFolder(record->folder, record->flag == 0, true);
  clearLayouts();
}

void KeyMapManager::onLanguageDataLoaded(const LanguageDataRecord* record) {
  if (record != nullptr) setFolder(record->dataFolder, true, true);
  clearLayouts();
}

KeyMapStatus KeyMapManager::setFolder(const char* folder, bool addLang, bool notify) {
  // A null or empty folder keeps the present one, and only the return to the default layout below
  // takes place.
  if (folder != nullptr && folder[0] != '\0') {
    // The path is built aside so that a refusal leaves folder_ and both slots untouched. "data"
    // becomes "data/Lang/" with addLang and "data/" without it; a slash already at the end is not
    // doubled.
    char built[kPathCapacity] = {};
    size_t length = 0;
    const bool fits =
        appendBounded(built, sizeof built, &length, folder) &&
        (built[length - 1] == '/' || appendBounded(built, sizeof built, &length, "/")) &&
        (!addLang || appendBounded(built, sizeof built, &length, kLangFolder));
    // Both slot paths must fit as well: a cut path would name another file.
    KeymapSlot probe;
    // One probe is enough for both slots, since the names for 0 and 1 have the same length.
    if (!fits || probe.setName(built, 1) != kKeyMapOk) return kKeyMapBadArgument;
    std::memcpy(folder_, built, sizeof folder_);
    // Both slots must have their new paths before activate runs, because it writes the slot file
    // at once.
    for (uint32_t number = 0; number < 2; ++number) slots_[number].setName(folder_, number);
  }
  return activate(nullptr, 0, notify);
}

// Returns the index of the matching layout, or -1, and on a match also writes the listed id into
// the descriptor passed in. Callers that must not change their argument therefore pass a copy. The
// index holds only until layouts_ changes.
int64_t KeyMapManager::findListedId(LayoutDescriptor* descriptor) const {
  if (descriptor == nullptr) return -1;
  for (uint64_t i = 0; i < layouts_.count(); ++i) {
    if (denotesSameLayout(layouts_[i]->descriptor, *descriptor)) {
      descriptor->id = layouts_[i]->descriptor.id;
      return static_cast<int64_t>(i);
    }
  }
  return -1;
}

// Takes ownership of layout whatever the outcome: it replaces and destroys the one at index, is
// appended when index is negative, or is destroyed when the append fails. The caller must not free
// it afterwards.
KeyMapStatus KeyMapManager::placeLayout(KeyboardLayout* layout, int64_t index) {
  if (index >= 0) {
    KeyboardLayout::destroy(layouts_[static_cast<uint64_t>(index)]);
    layouts_[static_cast<uint64_t>(index)] = layout;
    return kKeyMapOk;
  }
  if (!layouts_.append(layout)) {
    KeyboardLayout::destroy(layout);
    return kKeyMapNoMemory;
  }
  return kKeyMapOk;
}

KeyMapStatus KeyMapManager::containerPathOf(const LayoutDescriptor& descriptor, char* path) const {
  return KeyMapContainer::containerPath(folder_, descriptor, path, kPathCapacity);
}

KeyMapStatus KeyMapManager::loadedDescriptors(ElementResultHandle* result) {
  if (result == nullptr) return kKeyMapBadArgument;
  const uint64_t count = layouts_.count();
  uint8_t* payload = allocateElementResult(result, count * sizeof(LayoutDescriptor), count);
  if (payload == nullptr) return kKeyMapNoMemory;
  auto* out = reinterpret_cast<LayoutDescriptor*>(payload);
  // The records are copied but their texts still belong to the listed layouts, so they last only
  // until those are unloaded, replaced or cleared.
  for (uint64_t i = 0; i < count; ++i) out[i] = layouts_[i]->descriptor;
  return kKeyMapOk;
}

KeyMapStatus KeyMapManager::activeDescriptors(ElementResultHandle* result) {
  if (result == nullptr) return kKeyMapBadArgument;
  const RecordArray<LayoutDescriptor*>& copies = slots_[activeSlot_].layouts;
  const uint64_t count = copies.count();
  uint8_t* payload = allocateElementResult(result, count * sizeof(LayoutDescriptor*), count);
  if (payload == nullptr) return kKeyMapNoMemory;
  auto* out = reinterpret_cast<LayoutDescriptor**>(payload);
  // Hands out pointers to the slot's own copies, not records. They outlast the next successful
  // activation, which fills the other slot; the one after that may free them. With the default
  // layout active the result has no elements.
  for (uint64_t i = 0; i < count; ++i) out[i] = copies[i];
  return kKeyMapOk;
}

KeyMapStatus KeyMapManager::writeSlot(const KeymapSlot& slot) {
  if (slot.path[0] == '\0') return kKeyMapBadArgument;
  // A data folder without its key map folder gets one: the slot files live there.
  ZOMPalContext context;
  ZOMPal_InitContext(&context);
  // The outcome of creating the folder is not looked at: if it is still missing, writing the file
  // reports that.
  if (ZOMPal_FolderExists(&context, folder_) != kResultSuccess)
    ZOMPal_CreateFolder(&context, folder_);
  ZOMPal_ReleaseContext(&context);
  // mergeLayouts admits only layouts of one keyboard type, so the first stands for all. The
  // default layout has no descriptors and is written with type 0.
  const uint32_t keyboardType = slot.layouts.count() != 0 ? slot.layouts[0]->keyboardType : 0;
  const TextKeyMapRecord record = {0, keyboardType, slot.keys.count(), slot.keys.begin()};
  return writeTextKeyMap(&record, slot.path);
}

// A slot whose file could not be written is handed over with an empty name, so that the engine is
// not sent to a file lacking this slot's keys. The empty record is static because a reference to
// it is returned.
const CustomKeyMapRecord& KeyMapManager::handedRecord(const KeymapSlot& slot) {
  static const CustomKeyMapRecord kNoName = {};
  return slot.unwritten ? kNoName : slot.record;
}

KeyMapStatus KeyMapManager::notifyEngine(const KeymapSlot& slot) {
  // Without a session there is no engine to tell yet; it reads the slot's name at start-up.
  if (session_ == nullptr) return kKeyMapOk;
  const CustomKeyMapRecord& record = handedRecord(slot);
  const EngineResult result =
      session_->setOption(kOptionCustomKeyMapRecord, sizeof record, &record);
  return result == kResultSuccess ? kKeyMapOk : statusFromResult(kCommandModuleKeyMap, result);
}

KeyMapStatus KeyMapManager::activate(const LayoutDescriptor* descriptors, uint64_t count,
                                     bool notify) {
  // Work goes into the slot that is not active, and activeSlot_ changes only at the end. Whatever
  // fails before that, the active slot keeps serving its keys.
  const uint64_t target = 1 - activeSlot_;
  KeymapSlot& slot = slots_[target];
  const bool withLayouts = count != 0;
  KeyMapStatus status = kKeyMapOk;
  if (withLayouts) {
    if (descriptors == nullptr) return kKeyMapBadArgument;
    RecordArray<KeyboardLayout*> chosen;
    if (!chosen.reserve(count)) return kKeyMapNoMemory;
    for (uint64_t i = 0; i < count; ++i) {
      // The lookup writes an id into its argument, so it works on a copy of the caller's
      // descriptor.
      LayoutDescriptor wanted = descriptors[i];
      const int64_t index = findListedId(&wanted);
      if (index < 0) return kKeyMapNotListed;
      KeyboardLayout* layout = layouts_[static_cast<uint64_t>(index)];
      // A layout made by registerLayout has no keys until replaceLayout supplies them, and cannot
      // be activated before that.
      if (layout->keyCount == 0) return kKeyMapNoKeys;
      chosen.append(layout);
    }
    // chosen only borrows the listed layouts. The merge copies their descriptors and codes, so the
    // slot does not depend on them later.
    status = slot.mergeLayouts(&chosen[0], chosen.count());
  } else {
    slot.loadDefaultLayout();
    if (slot.keys.count() != kDefaultLayoutKeyCount) status = kKeyMapNoMemory;
  }
  // Refused before anything is written: the reader of the slot file counts keys in 8 bits.
  if (status == kKeyMapOk && slot.keys.count() > kMaxSlotKeys) status = kKeyMapBadArgument;
  slot.unwritten = false;
  if (status == kKeyMapOk) {
    status = writeSlot(slot);
    // A missing file or failed write does not end the activation: the slot still answers key
    // queries from memory, and handedRecord gives the engine an empty name. Other failures, such
    // as an empty path, are returned.
    slot.unwritten = status == kKeyMapNotFound || status == kKeyMapWriteFailed;
    if (slot.unwritten) status = kKeyMapOk;
  }
  // The engine is told before the switch, so if it refuses the record the former slot stays active
  // here.
  if (status == kKeyMapOk && notify) status = notifyEngine(slot);
  if (status != kKeyMapOk) return status;
  activeSlot_ = target;
  if (withLayouts) {
    setEngineStateBits(kEngineStateCustomKeymaps);
  } else {
    clearEngineStateBits(kEngineStateCustomKeymaps);
  }
  return kKeyMapOk;
}

KeyMapStatus KeyMapManager::deleteLayoutFile(const LayoutDescriptor& descriptor) {
  LayoutDescriptor wanted = descriptor;
  // A layout that is still listed keeps its stored form; it has to be unloaded before its file
  // entry can be removed.
  if (findListedId(&wanted) >= 0) return kKeyMapDeleteRefused;
  char path[kPathCapacity];
  KeyMapStatus status = containerPathOf(descriptor, path);
  if (status != kKeyMapOk) return status;
  status = KeyMapContainer::removeLayout(descriptor, path);
  // Only the low 16 bits, the reason, are compared, so "not found" counts from whatever module it
  // comes. A layout that is already absent is a successful delete.
  return (status & 0xFFFF) == (kKeyMapNotFound & 0xFFFF) ? kKeyMapOk : status;
}

KeyMapStatus KeyMapManager::loadLayout(LayoutDescriptor* descriptor, KeymapBuildRecord* build) {
  if (descriptor == nullptr) return kStatusNullArgument;
  if (!isComplete(*descriptor)) return kKeyMapIncompleteDescriptor;
  // Cleared before the first success exit, so that built is 1 only when this call made a new
  // layout.
  if (build != nullptr) build->built = 0;
  if (findListedId(descriptor) >= 0) return kKeyMapOk;
  KeyMapStatus status = importLayout(*descriptor);
  if ((status & 0xFFFF) == (kKeyMapNotFound & 0xFFFF) && build != nullptr &&
      build->buildIfMissing != 0) {
    // Nothing is stored under this descriptor and the caller allows building, so an empty layout
    // is listed. It has no keys yet, and activate and saveLayout answer kKeyMapNoKeys for it until
    // replaceLayout fills it.
    status = registerLayout(descriptor);
    if (status == kKeyMapOk) build->built = 1;
  }
  return status;
}

KeyMapStatus KeyMapManager::importLayout(const LayoutDescriptor& descriptor) {
  // Room is made before the container is read, so a lack of memory for the list shows before any
  // layout is loaded.
  if (!layouts_.reserve(layouts_.count() + 1)) return kKeyMapNoMemory;
  char path[kPathCapacity];
  KeyMapStatus status = containerPathOf(descriptor, path);
  if (status != kKeyMapOk) return status;
  KeyboardLayout* layout = nullptr;
  status = KeyMapContainer::findLayout(descriptor, &layout, path);
  if (status != kKeyMapOk) return status;
  layout->updateKeyFlags();
  LayoutDescriptor wanted = descriptor;
  return placeLayout(layout, findListedId(&wanted));
}

KeyMapStatus KeyMapManager::registerLayout(LayoutDescriptor* descriptor) {
  if (descriptor == nullptr) return kKeyMapBadArgument;
  LayoutDescriptor wanted = *descriptor;
  if (findListedId(&wanted) >= 0) return kKeyMapAlreadyListed;
  // The source has a descriptor and zero keys; the copy gives the list its own texts, independent
  // of the caller's.
  KeyboardLayout source{};
  source.descriptor = *descriptor;
  KeyboardLayout* copy = nullptr;
  const KeyMapStatus status = KeyboardLayout::copy(source, &copy, false);
  if (status != kKeyMapOk) return status;
  const char* qualifier = descriptor->languageQualifier;
  const uint32_t id =
      languages_ != nullptr
          ? languages_->intern({descriptor->languageTag,
                                qualifier != nullptr && qualifier[0] != '\0' ? qualifier : nullptr})
          : 0;
  copy->descriptor.id = id;
  const KeyMapStatus placed = placeLayout(copy, -1);
  // The caller's descriptor gets the id only once the layout is really in the list.
  if (placed == kKeyMapOk) descriptor->id = id;
  return placed;
}

KeyMapStatus KeyMapManager::unloadLayout(const LayoutDescriptor& descriptor) {
  LayoutDescriptor wanted = descriptor;
  const int64_t index = findListedId(&wanted);
  if (index < 0) return kKeyMapNotListed;
  // An active slot made from this layout goes on working, since it holds its own descriptors and
  // codes.
  KeyboardLayout::destroy(layouts_[static_cast<uint64_t>(index)]);
  layouts_.erase(static_cast<uint64_t>(index));
  return kKeyMapOk;
}

KeyMapStatus KeyMapManager::saveLayout(const LayoutDescriptor& descriptor) {
  LayoutDescriptor wanted = descriptor;
  const int64_t index = findListedId(&wanted);
  if (index < 0) return kKeyMapNotListed;
  const KeyboardLayout& layout = *layouts_[static_cast<uint64_t>(index)];
  if (layout.keyCount == 0) return kKeyMapNoKeys;
  char path[kPathCapacity];
  // The path and the stored data come from the listed layout's descriptor, not from the caller's,
  // which only serves to find it.
  const KeyMapStatus status = containerPathOf(layout.descriptor, path);
  if (status != kKeyMapOk) return status;
  return KeyMapContainer::storeLayout(layout.descriptor, layout, path);
}

KeyMapStatus KeyMapManager::exportLayout(const LayoutDescriptor& descriptor,
                                         ElementResultHandle* result) {
  if (result == nullptr) return kKeyMapBadArgument;
  LayoutDescriptor wanted = descriptor;
  const int64_t index = findListedId(&wanted);
  if (index < 0) return kKeyMapNotListed;
  KeyboardLayout* block = nullptr;
  const KeyboardLayout& layout = *layouts_[static_cast<uint64_t>(index)];
  // Makes a packed copy in one block, which is why a plain free releases it at the end.
  KeyMapStatus status = KeyboardLayout::copy(layout, &block, true);
  if (status != kKeyMapOk) return status;
  const uint64_t size = layout.packedSize();
  uint8_t* payload = allocateElementResult(result, size, 1);
  if (payload != nullptr) {
    std::memcpy(payload, block, size);
    // After the copy the pointers inside the payload still lead into block, which is freed below,
    // so they are moved to the payload's own memory first.
    KeyboardLayout::relocateInPlace(reinterpret_cast<KeyboardLayout*>(payload));
  }
  std::free(block);
  return payload != nullptr ? kKeyMapOk : kKeyMapNoMemory;
}

KeyMapStatus KeyMapManager::replaceLayout(const KeyboardLayout& layout) {
  LayoutDescriptor wanted = layout.descriptor;
  const int64_t index = findListedId(&wanted);
  if (index < 0) return kKeyMapNotListed;
  // The copy is finished before placeLayout destroys the old layout, so the argument may even be
  // the listed layout itself. An active slot keeps its earlier keys until the next activation.
  KeyboardLayout* copy = nullptr;
  const KeyMapStatus status = KeyboardLayout::copy(layout, &copy, false);
  if (status != kKeyMapOk) return status;
  // The id stays the one in the list, whatever id the incoming layout carried.
  copy->descriptor.id = wanted.id;
  copy->updateKeyFlags();
  return placeLayout(copy, index);
}

KeyMapStatus KeyMapManager::queryKeys(const KeyQuery& query, ElementResultHandle* result) {
  if (result == nullptr) return kKeyMapBadArgument;
  // Keys come from the active slot unless the query asks for a listed layout. An empty source is
  // answered with kKeyMapNotListed, as an unknown layout is.
  const LayoutKey* keys = slots_[activeSlot_].keys.begin();
  uint64_t keyCount = slots_[activeSlot_].keys.count();
  if (query.useListed != 0) {
    LayoutDescriptor wanted = query.descriptor;
    const int64_t index = findListedId(&wanted);
    if (index < 0) return kKeyMapNotListed;
    keys = layouts_[static_cast<uint64_t>(index)]->keys;
    keyCount = layouts_[static_cast<uint64_t>(index)]->keyCount;
  }
  if (keyCount == 0 || keys == nullptr) return kKeyMapNotListed;
  if (query.kind < kKeyQueryById || query.kind > kKeyQueryByCharacter) return kKeyMapBadArgument;

  RecordArray<uint64_t> found;
  uint64_t codeTotal = 0;
  for (uint64_t k = 0; k < keyCount; ++k) {
    const LayoutKey& key = keys[k];
    const bool matches =
        (query.kind == kKeyQueryById && key.keyId == query.value) ||
        (query.kind == kKeyQueryByCode && key.keyCode == query.value) ||
        (query.kind == kKeyQueryByCharacter && query.value <= 0xFFFF &&
         hasCharacter(key.codes, key.codeCount, static_cast<char16_t>(query.value)));
    if (!matches) continue;
    if (!found.append(k)) return kKeyMapNoMemory;
    codeTotal += key.codeCount;
    // A query by id or key code takes the first match only, while several keys can carry the same
    // character, so that search runs to the end.
    if (query.kind != kKeyQueryByCharacter) break;
  }
  // Keys come first in the payload and all their codes follow. Two matches with 3 and 1 codes take
  // 2 keys plus 4 codes. No match gives a successful result with no elements.
  const uint64_t size = found.count() * sizeof(LayoutKey) + codeTotal * sizeof(LayoutCode);
  uint8_t* payload = allocateElementResult(result, size, found.count());
  if (payload == nullptr) return kKeyMapNoMemory;
  auto* outKeys = reinterpret_cast<LayoutKey*>(payload);
  auto* outCodes = reinterpret_cast<LayoutCode*>(payload + found.count() * sizeof(LayoutKey));
  for (uint64_t i = 0; i < found.count(); ++i) {
    const LayoutKey& key = keys[found[i]];
    outKeys[i] = key;
    // Each key is pointed at its run inside the payload, so its codes do not depend on the slot or
    // the listed layout. outCodes then moves on by that key's count.
    outKeys[i].codes = key.codeCount != 0 ? outCodes : nullptr;
    if (key.codeCount != 0) std::memcpy(outCodes, key.codes, key.codeCount * sizeof(LayoutCode));
    outCodes += key.codeCount;
  }
  return kKeyMapOk;
}

char16_t KeyMapManager::keyCharacter(char16_t fallback, uint32_t flags, uint32_t key) const {
  const RecordArray<LayoutKey>& keys = slots_[activeSlot_].keys;
  const LayoutKey* found = nullptr;
  for (const LayoutKey& candidate : keys) {
    // The id flag wins when both flags are set. With neither set no key matches, and the fallback
    // is returned.
    if (((flags & kKeyCharacterById) != 0 && candidate.keyId == key) ||
        ((flags & kKeyCharacterById) == 0 && (flags & kKeyCharacterByCode) != 0 &&
         candidate.keyCode == key)) {
      found = &candidate;
      break;
    }
  }
  if (found == nullptr || found->codeCount == 0) return fallback;
  for (uint64_t c = 0; c < found->codeCount; ++c) {
    // Takes the first code that stands for a character. If each code is flagged otherwise, the
    // last one's character is returned, not the fallback.
    if ((found->codes[c].flags & kLayoutCodeFlagsNotCharacter) == 0)
      return found->codes[c].character;
  }
  return found->codes[found->codeCount - 1].character;
}
