/*
 * Runs the auto-text opcodes against the engine session and returns the core's result as a command
 * status. Adding, removing and clearing are single session calls; reading and listing also build a
 * result block tied to the caller's handle. A single expansion is copied into its block, whereas a
 * listing's block holds only lengths and pointers. The session is looked up before the opcode, so
 * without one even an unknown opcode reports the missing object.
 */
#include "engine/command/AutoTextCommands.h"

#include <algorithm>

#include "engine/command/CommandTable.h"
#include "engine/command/EngineFramework.h"
#include "engine/command/ResultBlock.h"
#include "engine/core/UserWordRecords.h"

namespace {

CommandStatus reasonOf(EngineResult result) {
  return statusFromResult(kCommandModuleAutoText, result);
}

// Checks both of its arguments itself, so the dispatcher passes them on unchecked. The block is
// requested only after the lookup succeeded, so an unknown shortcut costs no allocation.
CommandStatus getExpansion(SessionOperations* session, const char16_t* shortcut,
                           ZOMAutoTextHandle* handle) {
  if (shortcut == nullptr || handle == nullptr) return kStatusNullArgument;
  AutoTextResult entry;
  uint32_t value = 0;
  if (const EngineResult result = session->getAutoText(shortcut, &entry, &value);
      result != kResultSuccess)
    return reasonOf(result);
  // An entry without an expansion counts as length 0 and yields an empty terminated string,
  // whatever its stored length says.
  const uint64_t length = entry.expansion != nullptr ? entry.expansionLength : 0;
  // Lengths are in units and the block size in bytes, with one unit added for the terminator: 5
  // units take (5 + 1) * 2 = 12 bytes.
  ResultBlock* block = ZOMEngine_AllocResult(handle, (length + 1) * sizeof(char16_t));
  if (block == nullptr) return kStatusAutoTextNoMemory;
  block->kind = kResultKindPlain;
  block->count = 0;
  block->handleSize = sizeof(ZOMAutoTextHandle);
  auto* text = reinterpret_cast<char16_t*>(block->payload());
  std::copy_n(entry.expansion, length, text);
  text[length] = 0;
  return kCommandSuccess;
}

// The entries point into the store; the block owns none of their texts.
CommandStatus listEntries(SessionOperations* session, ZOMAutoTextListHandle* handle) {
  if (handle == nullptr) return kStatusNullArgument;
  AutoTextListing listing;
  if (const EngineResult result = session->listAutoTexts(&listing); result != kResultSuccess)
    return reasonOf(result);
  const uint64_t count = listing.entries.size();
  // An empty listing succeeds without a block and leaves the entries pointer as it was, so a
  // caller must go by count before reading entries.
  if (count == 0) {
    handle->count = 0;
    return kCommandSuccess;
  }
  ResultBlock* block = ZOMEngine_AllocResult(handle, count * sizeof(ZOMAutoTextEntry));
  if (block == nullptr) {
    // The count is cleared so that a caller looping over it does not walk entries that were not
    // allocated.
    handle->count = 0;
    return kStatusAutoTextNoMemory;
  }
  auto* entries = reinterpret_cast<ZOMAutoTextEntry*>(block->payload());
  for (uint64_t i = 0; i < count; ++i) {
    const AutoTextListEntry& entry = listing.entries[i];
    entries[i] = {entry.shortcutLength, entry.expansionLength, entry.shortcut, entry.expansion};
  }
  block->kind = kResultKindStringPairs;
  block->count = count;
  block->handleSize = sizeof(ZOMAutoTextListHandle);
  block->owned = nullptr;
  // The count is set last, once every entry has been filled in.
  handle->count = count;
  return kCommandSuccess;
}

}  // namespace

CommandStatus autoTextCommand(EngineFramework* framework, uint32_t opcode, uintptr_t first,
                              uintptr_t second) {
  SessionOperations* session = framework->session();
  if (session == nullptr) return reasonOf(kResultMissingObject);
  const auto* shortcut = commandArgument<const char16_t>(first);
  switch (opcode) {
    case kOpAddAutoText: {
      const auto* expansion = commandArgument<const char16_t>(second);
      if (shortcut == nullptr || expansion == nullptr) return kStatusNullArgument;
      return reasonOf(session->addAutoText(shortcut, expansion));
    }
    case kOpRemoveAutoText:
      if (shortcut == nullptr) return kStatusNullArgument;
      return reasonOf(session->removeAutoText(shortcut));
    case kOpGetAutoText:
      return getExpansion(session, shortcut, commandArgument<ZOMAutoTextHandle>(second));
    case kOpListAutoTexts:
      // The list handle arrives in first, which the other opcodes use for the shortcut; second is
      // ignored here.
      return listEntries(session, commandArgument<ZOMAutoTextListHandle>(first));
    case kOpClearAutoTexts:
      return reasonOf(session->clearAutoTexts());
    default:
      return reasonOf(kResultNoHandler);
  }
}
