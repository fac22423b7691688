// KeyMapManager: the command-interface component through which the engine's caller manages its
// own keyboard layouts. It imports layouts from key map containers (KeyMapContainer.h) into its
// layout list, saves, replaces, exports and deletes them, answers questions about their keys,
// fills the engine's keyboard geometry, and activates a set of layouts as the engine's key map.
//
// Activation merges the chosen layouts (or, with none, the built-in default layout) into the slot
// that is not active, writes that slot as the text key map "v2_keymap<slot>.vqm" in the key map
// folder and hands its name to the engine session as option 117, whereupon the core loads it.
// Only when every step succeeded does the target become the active slot; a failure keeps the
// active slot, its file and the engine state word as they were. The one exception is a slot
// whose file cannot be written (a data folder that is read-only or full): the engine is handed no
// name and types on the default key map it loads itself (the built-in layout's own keys), and the
// slot becomes active with its keys in memory, for the queries here. Typing goes on; only the
// correction's neighbour keys follow the default until a later activation can write the file.
//
// Invariants: every key map path fits in kPathCapacity bytes (a folder or slot path that does not
// fit is refused, never cut); a slot never holds more keys than the text key map reader counts
// (kMaxSlotKeys).
//
// Statuses are 0 or 0xC107xxxx (KeyMapStatus.h). Reached only through engine commands and framework
// events, under the engine lock; the manager has no lock of its own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/base/RecordArray.h"
#include "engine/command/ComponentBase.h"
#include "engine/command/ResultElements.h"
#include "engine/keyboard/CustomKeyMapRecord.h"
#include "engine/keyboard/KeyMapStatus.h"
#include "engine/keyboard/KeyboardGeometry.h"
#include "engine/keyboard/KeyboardGeometrySource.h"
#include "engine/keyboard/KeyboardLayout.h"

class LanguageList;

// A layout handed over with its geometry: every key's geometry words are its left, right, top
// and bottom edges; the keys come row by row from the top, each row from left to right.
struct KeyboardLayoutWithGeometry {
  KeyboardLayout layout;
  uint64_t keyboardHeight;
  uint64_t keyboardWidth;
  double radiusFactor;  // the key radius is the first non-zero key width times this
};

// Frees a description made by describeGeometry (its keys' characters, keys, row records and the
// description itself); null is allowed.
void releaseGeometryDescription(KeyboardGeometryDescription* description);

// The optional second argument of a layout load.
struct KeymapBuildRecord {
  int32_t buildIfMissing;
  int32_t built;  // out
};

// A key query: the layout (listed, or the active slot's keys), the value and what it names.
struct KeyQuery {
  LayoutDescriptor descriptor;
  uint32_t useListed;  // not 0: the listed layout the descriptor denotes, else the active slot
  uint32_t value;
  uint32_t kind;  // 1 key id, 2 key code, 3 a character of the key's codes
};

inline constexpr uint32_t kKeyQueryById = 1;
inline constexpr uint32_t kKeyQueryByCode = 2;
inline constexpr uint32_t kKeyQueryByCharacter = 3;

// keyCharacter flags: the key names a key id, or a key code.
inline constexpr uint32_t kKeyCharacterById = 0x10;
inline constexpr uint32_t kKeyCharacterByCode = 0x20;

// The keys merged into one of the two activation slots, and the file and record that hand them to
// the engine.
struct KeymapSlot {
  RecordArray<LayoutDescriptor*> layouts;  // owned copies, in merge order
  RecordArray<LayoutKey> keys;             // code pointers into codes, or the built-in table
  RecordArray<LayoutCode> codes;
  CustomKeyMapRecord record = {};
  char path[260] = {};
  // The keys could not be written to path: the engine takes its own default key map.
  bool unwritten = false;

  ~KeymapSlot() { clear(); }
  void clear();
  // The name "v2_keymap<number>" with its length, and path = folder + name + ".vqm";
  // kKeyMapBadArgument when the path does not fit (the slot then keeps no path).
  KeyMapStatus setName(const char* folder, uint32_t number);
  // The union of the layouts' keys by key id (see KeyMapManager.cpp); kKeyMapBadArgument for
  // layouts of different names or keyboard types, kKeyMapNoMemory.
  KeyMapStatus mergeLayouts(KeyboardLayout* const* layouts, uint64_t count);
  void loadDefaultLayout();
};

class KeyMapManager : public ComponentBase {
 public:
  static constexpr uint64_t kMaxGeometryKeys = 255;
  static constexpr uint64_t kMaxKeyCharacters = 50;
  // The text key map reader keeps its key count in 8 bits.
  static constexpr uint64_t kMaxSlotKeys = 255;
  static constexpr size_t kPathCapacity = 260;

  // The language list numbers layouts registered without a container; without one they get id 0.
  explicit KeyMapManager(KeyboardGeometrySource* geometrySource = nullptr,
                         LanguageList* languages = nullptr);
  virtual ~KeyMapManager();

  // --- Component events.
  CommandStatus initialize(const ComponentInitRecord* record) override;
  void attachSession(SessionOperations* session) override { session_ = session; }
  void detachSession() override { session_ = nullptr; }
  void onKeymapsChanged(const KeymapFolderRecord* record) override;
  void onKeymapSelected(const KeymapSelectionRecord* record) override;
  void onLanguageDataLoaded(const LanguageDataRecord* record) override;

  // --- Commands.
  // One descriptor per listed layout, its texts pointing into the listed layout.
  KeyMapStatus loadedDescriptors(ElementResultHandle* result);
  // One pointer per descriptor copy of the active slot.
  KeyMapStatus activeDescriptors(ElementResultHandle* result);
  // Merges the listed layouts the descriptors denote (none: the default layout) into the inactive
  // slot, writes it and, with notify, hands it to the engine; see the file comment.
  KeyMapStatus activate(const LayoutDescriptor* descriptors, uint64_t count, bool notify);
  // 0xC107002A for a listed layout; else removes it from its container (none there counts as
  // done).
  KeyMapStatus deleteLayoutFile(const LayoutDescriptor& descriptor);
  // The load command: 0x81070005 for an incomplete descriptor; 0 when listed already (its id
  // written into the descriptor); else imports it, or lists the descriptor alone when its
  // container or layout is missing and build->buildIfMissing asks for it (build->built 1).
  KeyMapStatus loadLayout(LayoutDescriptor* descriptor, KeymapBuildRecord* build);
  KeyMapStatus importLayout(const LayoutDescriptor& descriptor);
  // Lists a layout without keys; its new id is written into the descriptor.
  KeyMapStatus registerLayout(LayoutDescriptor* descriptor);
  KeyMapStatus unloadLayout(const LayoutDescriptor& descriptor);
  KeyMapStatus saveLayout(const LayoutDescriptor& descriptor);
  // One element: the listed layout as one block whose pointers point into the result.
  KeyMapStatus exportLayout(const LayoutDescriptor& descriptor, ElementResultHandle* result);
  KeyMapStatus replaceLayout(const KeyboardLayout& layout);
  // The found keys (48 bytes each), then their codes; count 0 when nothing matches.
  KeyMapStatus queryKeys(const KeyQuery& query, ElementResultHandle* result);
  // Lower-cases every character of the layout in place, lists and replaces it, fills the geometry
  // and activates it.
  KeyMapStatus setLayoutWithGeometry(KeyboardLayoutWithGeometry* layout);
  // The character of a key of the active slot (see KeyMapManager.cpp); fallback when none.
  char16_t keyCharacter(char16_t fallback, uint32_t flags, uint32_t key) const;

  // --- State.
  // The folder, "/" when missing and "Lang/" when asked, then both slot names, then
  // activate(none, notify). kKeyMapBadArgument when a path would not fit (nothing changes).
  KeyMapStatus setFolder(const char* folder, bool addLang, bool notify);
  // The index of the listed layout the descriptor denotes (its id written into the descriptor
  // when given), or -1.
  int64_t findListedId(LayoutDescriptor* descriptor) const;
  const char* folder() const { return folder_; }
  uint64_t activeSlot() const { return activeSlot_; }
  const KeymapSlot& slot(uint64_t index) const { return slots_[index]; }
  uint64_t listedCount() const { return layouts_.count(); }
  const KeyboardLayout* listed(uint64_t index) const { return layouts_[index]; }

  // --- Geometry (KeyMapManagerGeometry.cpp).
  void attachGeometrySource(KeyboardGeometrySource* source) { geometrySource_ = source; }
  // Resets the engine's geometry and fills it from description; a failed fill leaves it reset.
  // kKeyMapMissingObject without a geometry; kKeyMapBadArgument for a missing or oversized
  // description; kKeyMapNoMemory.
  KeyMapStatus setKeyboardGeometry(const KeyboardGeometryDescription* description);
  // Copies the row records and keys into geometry (each key's first character lower-cased, its
  // index its position) and hands them over with KeyboardGeometry::setDescription.
  static KeyMapStatus fillGeometry(KeyboardGeometry* geometry,
                                   const KeyboardGeometryDescription* description);
  // Derives a description: widths and heights from the edges, rows from the distinct top edges
  // in order of appearance (the first key of a row open to the left, the last open to the right),
  // columns counted along each row, gaps to the previous key of the row, and each key's first 50
  // codes minus those (after its first) that are the first code of some key of the layout.
  // kKeyMapBadArgument without layout or keys; kKeyMapKeyWithoutCodes; kKeyMapNoMemory. The
  // description is released with releaseGeometryDescription.
  static KeyMapStatus describeGeometry(const KeyboardLayoutWithGeometry* layout,
                                       KeyboardGeometryDescription** description);

 private:
  KeyboardGeometry* engineGeometry();
  // Puts layout in the place of the listed layout at index (freeing it), or appends it for -1.
  KeyMapStatus placeLayout(KeyboardLayout* layout, int64_t index);
  void clearLayouts();
  KeyMapStatus containerPathOf(const LayoutDescriptor& descriptor, char* path) const;
  KeyMapStatus writeSlot(const KeymapSlot& slot);
  KeyMapStatus notifyEngine(const KeymapSlot& slot);
  // The record the engine is handed for the slot: without a name when its file is unwritten.
  static const CustomKeyMapRecord& handedRecord(const KeymapSlot& slot);

  SessionOperations* session_ = nullptr;
  RecordArray<KeyboardLayout*> layouts_;
  char folder_[kPathCapacity] = {};
  KeymapSlot slots_[2];
  uint64_t activeSlot_ = 0;
  LanguageList* languages_;
  KeyboardGeometrySource* geometrySource_;
};

// The component the framework creates: a key map manager that also keeps a catalogue of every
// layout found in the containers of the key map folder.
class KeyMapListComponent final : public KeyMapManager {
 public:
  explicit KeyMapListComponent(LanguageList* languages = nullptr)
      : KeyMapManager(nullptr, languages) {}
  ~KeyMapListComponent() override;

  // Rebuilds the catalogue from every "*.vqz" in the key map folder and below, and answers one
  // descriptor per catalogued layout.
  KeyMapStatus listKeymaps(ElementResultHandle* result);
  uint64_t catalogueCount() const { return catalogue_.count(); }

 private:
  void clearCatalogue();
  KeyMapStatus catalogueContainer(const char* path);

  RecordArray<LayoutDescriptor*> catalogue_;
};
