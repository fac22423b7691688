/*
 * Turns the two raw argument words of a key map opcode into typed pointers and calls the matching
 * method of the framework's key map list component. keyMapCommand picks the case; an opcode
 * without a case of its own falls through to descriptorCommand, which reads the first word as a
 * layout descriptor. Nothing is stored between calls.
 */
#include "engine/command/KeyMapCommands.h"

#include "engine/api/ZOMEngine.h"
#include "engine/command/EngineEntry.h"
#include "engine/command/EngineFramework.h"

namespace {

// A word of 0 becomes a null pointer, which is what the callers test for. The cast checks nothing
// else: the opcode alone decides whether T is the right type.
template <typename T>
T* argument(uintptr_t value) {
  return reinterpret_cast<T*>(value);
}

CommandStatus activateKeymaps(KeyMapListComponent& manager, uintptr_t first) {
  const auto* list = argument<const ZOMLayoutList>(first);
  // An empty list may come without an array: count 0 with null descriptors goes on to activate,
  // while count 2 with null descriptors is refused.
  if (list == nullptr || (list->count != 0 && list->descriptors == nullptr))
    return kStatusNullArgument;
  return manager.activate(list->descriptors, list->count, true);
}

// Commands whose first argument is a layout descriptor and that take nothing else.
CommandStatus descriptorCommand(KeyMapListComponent& manager, uint32_t opcode,
                                const LayoutDescriptor& descriptor) {
  switch (opcode) {
    case ZOM_CMD_DELETE_KEYMAP:
      return manager.deleteLayoutFile(descriptor);
    case ZOM_CMD_UNLOAD_KEYMAP:
      return manager.unloadLayout(descriptor);
    case ZOM_CMD_SAVE_KEYMAP:
      return manager.saveLayout(descriptor);
    default:
      return kStatusUnknownCommand;
  }
}

}  // namespace

CommandStatus keyMapCommand(EngineFramework* framework, uint32_t opcode, uintptr_t first,
                            uintptr_t second) {
  KeyMapListComponent& manager = framework->keyMapList();
  // These two opcodes carry their input in first and take the result handle from second. The
  // handle has a meaning only in the cases that use it; for ZOM_CMD_ACTIVATE_KEYMAPS the same word
  // is a layout list.
  auto* handle = argument<ElementResultHandle>(
      opcode == ZOM_CMD_EXPORT_KEYMAP || opcode == ZOM_CMD_GET_KEYMAP_KEYS ? second : first);
  switch (opcode) {
    case ZOM_CMD_GET_LOADED_KEYMAPS:
      return handle != nullptr ? manager.loadedDescriptors(handle) : kStatusNullArgument;
    case ZOM_CMD_GET_KEYMAP_LIST:
      return handle != nullptr ? manager.listKeymaps(handle) : kStatusNullArgument;
    case ZOM_CMD_GET_ACTIVE_KEYMAPS:
      return handle != nullptr ? manager.activeDescriptors(handle) : kStatusNullArgument;
    case ZOM_CMD_ACTIVATE_KEYMAPS:
      return activateKeymaps(manager, first);
    case ZOM_CMD_LOAD_KEYMAP:
      return manager.loadLayout(argument<LayoutDescriptor>(first),
                                argument<KeymapBuildRecord>(second));
    case ZOM_CMD_EXPORT_KEYMAP: {
      const auto* descriptor = argument<const LayoutDescriptor>(first);
      if (descriptor == nullptr || handle == nullptr) return kStatusNullArgument;
      return manager.exportLayout(*descriptor, handle);
    }
    case ZOM_CMD_REPLACE_KEYMAP: {
      const auto* layout = argument<const KeyboardLayout>(first);
      return layout != nullptr ? manager.replaceLayout(*layout) : kStatusNullArgument;
    }
    case ZOM_CMD_GET_KEYMAP_KEYS: {
      const auto* query = argument<const KeyQuery>(first);
      if (query == nullptr || handle == nullptr) return kStatusNullArgument;
      return manager.queryKeys(*query, handle);
    }
    case ZOM_CMD_SET_KEYBOARD_GEOMETRY: {
      const auto* description = argument<const KeyboardGeometryDescription>(first);
      return description != nullptr ? manager.setKeyboardGeometry(description)
                                    : kStatusNullArgument;
    }
    case ZOM_CMD_SET_KEYMAP_LAYOUT: {
      auto* layout = argument<KeyboardLayoutWithGeometry>(first);
      return layout != nullptr ? manager.setLayoutWithGeometry(layout) : kStatusNullArgument;
    }
    // Opcodes that neither switch knows end here too: with a first argument of 0 they answer
    // kStatusNullArgument, otherwise descriptorCommand answers kStatusUnknownCommand.
    default: {
      const auto* descriptor = argument<const LayoutDescriptor>(first);
      if (descriptor == nullptr) return kStatusNullArgument;
      return descriptorCommand(manager, opcode, *descriptor);
    }
  }
}
