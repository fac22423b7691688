#include "engine/command/UserFileCommands.h"

#include <cstdlib>
#include <cstring>

#include "engine/command/EngineFramework.h"

namespace {

constexpr CommandStatus kStatusNoCore = commandError(kCommandModuleEngineState, kReasonWrongState);

CommandStatus reasonOf(EngineResult result) {
  return statusFromResult(kCommandModuleEngineState, result);
}

CommandStatus naviReasonOf(EngineResult result) {
  return statusFromResult(kCommandModuleFramework, result);
}

// The copy out runs only when the core asked for it through bit 1 of its mode byte, which the
// copy then clears.
CommandStatus copyUserFilesTo(EngineInterface* core, const char* folder) {
  uint8_t mode = 0;
  if (core->getModeByte(&mode) != kResultSuccess || (mode & kModeByteCopyUserFiles) == 0)
    return kCommandSuccess;
  core->setModeByte(static_cast<uint8_t>(mode & ~kModeByteCopyUserFiles));
  return reasonOf(core->copyUserFilesTo(folder));
}

// The version text the session hands over (malloc'ed, size bytes with its terminator) becomes
// the caller's own malloc'ed copy.
CommandStatus loadNaviDatabase(SessionOperations* input, const char* folder, ZOMNaviVersion* out) {
  char* text = nullptr;
  uint16_t size = 0;
  const EngineResult result = input->loadNaviDatabase(folder, &text, &size);
  if (result != kResultSuccess) {
    std::free(text);
    return naviReasonOf(result);
  }
  if (size == 0 || text == nullptr) {
    std::free(text);
    if (out != nullptr) out->length = 0;
    return kCommandSuccess;
  }
  if (out != nullptr) {
    auto* copy = static_cast<char*>(std::malloc(size));
    if (copy == nullptr) {
      std::free(text);
      return naviReasonOf(kResultOutOfMemory);
    }
    const size_t units = strnlen(text, size - 1u);
    std::memcpy(copy, text, units);
    copy[units] = '\0';
    out->text = copy;
    out->length = size;
  }
  std::free(text);
  return kCommandSuccess;
}

}  // namespace

CommandStatus userFileCommand(EngineFramework* framework, uint32_t opcode, uintptr_t first,
                              uintptr_t) {
  EngineInterface* core = framework->engineCore();
  if (core == nullptr) return kStatusNoCore;
  const auto* folder = reinterpret_cast<const char*>(first);
  if (folder == nullptr) return kStatusNullArgument;
  if (opcode == kOpCopyUserFilesTo) return copyUserFilesTo(core, folder);
  return reasonOf(core->copyUserFilesFrom(folder));
}

CommandStatus naviCommand(EngineFramework* framework, uint32_t opcode, uintptr_t first,
                          uintptr_t second) {
  SessionOperations* input = framework->session();
  if (opcode == ZOM_CMD_LOAD_NAVI_DATABASE) {
    const auto* folder = reinterpret_cast<const char*>(first);
    if (folder == nullptr) return kStatusNullArgument;
    if (input == nullptr) return naviReasonOf(kResultMissingObject);
    return loadNaviDatabase(input, folder, reinterpret_cast<ZOMNaviVersion*>(second));
  }
  if (input == nullptr) return naviReasonOf(kResultMissingObject);
  return naviReasonOf(input->setNaviState(first != 0 ? 1 : 0));
}
