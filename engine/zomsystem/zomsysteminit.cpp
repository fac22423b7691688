/*
 * Builds the process-wide context in steps and undoes them again. Initialisation attaches a zeroed
 * record first and fills it afterwards, because loading the Unicode tables looks the context up
 * instead of taking it as an argument. A failing step skips those after it, and termination then
 * cleans up the half-built record by releasing the members that are set. Which allocator a part
 * came from decides when it may be released, so the orders of building and release have to be
 * changed together.
 */
#include "zomsystem/zomsysteminit.h"

#include <stdlib.h>

#include <algorithm>

#include "zomsysmem/zomout.h"
#include "zomsysmem/zomsystemcontext.h"
#include "zomsystem/zomerrorstack.h"
#include "zomsystem/zomstrings.h"
#include "zomsystem/zomunicodebinarydata.h"

namespace {

constexpr ZOMStatus kAlreadyInitialised =
    ZOM_STATUS_WARNING(kZOMModuleSystem, kZOMReasonAlreadyOpen);
// Equal in value to kNoContext, so only the function that returned it tells missing options from a
// missing context.
constexpr ZOMStatus kNoOptions = ZOM_STATUS_WARNING(kZOMModuleSystem, kZOMReasonNullArgument);
constexpr ZOMStatus kNoContext = ZOM_STATUS_WARNING(kZOMModuleSystem, kZOMReasonNullArgument);
constexpr ZOMStatus kNoMemory = ZOM_STATUS_ERROR(kZOMModuleSystem, kZOMReasonOutOfMemory);
constexpr ZOMStatus kWrongState = ZOM_STATUS_ERROR(kZOMModuleSystem, kZOMReasonWrongState);

// The record ZOMSystem_Initialize allocated, so that termination frees only what it made.
ZOMSystemContext* gOwnedContext = nullptr;

ZOMStatus createOutput(ZOMSystemContext* context, const ZOMSystemOptions& options,
                       ZOMAllocator* allocator) {
  // Created straight into the context, so a failure further down leaves it where
  // ZOMSystem_Terminate finds it.
  ZOMStatus status =
      ZOMOut_Create(&context->output, allocator, options.outputFlags, options.outputBufferLength);
  if (ZOM_STATUS_FAILED(status)) return status;
  status = ZOMOut_SetLevelMask(context->output, options.levelMask);
  const struct {
    uint32_t flag;
    uint32_t kind;
    const void* path;
  } sinks[] = {{kZOMSystemConsoleSink, kZOMOutSinkConsole, nullptr},
               {kZOMSystemStdoutSink, kZOMOutSinkStdout, nullptr},
               {kZOMSystemFileSink, kZOMOutSinkFile, options.logFilePath}};
  for (const auto& sink : sinks) {
    // Also catches a failure of ZOMOut_SetLevelMask; after a failure the remaining sinks are
    // passed over. Flags 9 (1 + 8) skip the console, attach standard output and skip the file.
    if (ZOM_STATUS_FAILED(status) || (options.flags & sink.flag) == 0) continue;
    uint32_t id = 0;
    status = ZOMOut_AddSink(context->output, sink.kind, nullptr, sink.path, &id);
  }
  return status;
}

ZOMStatus createErrorStack(ZOMSystemContext* context, const ZOMSystemOptions& options,
                           ZOMAllocator* allocator) {
  // The stack clamps to 64 itself; clamp first so that a wide count cannot wrap to a small one.
  const uint64_t capacity =
      std::min<uint64_t>(options.errorStackCapacity, kZOMErrorStackMaxCapacity);
  // The cast alone would cut a capacity of 4294967297 to 1. The output passed on is null when none
  // was asked for.
  return ZOMErrorStack_Create(&context->errorStack, allocator, context->output,
                              static_cast<uint32_t>(capacity), options.errorStackFlags);
}

ZOMStatus copyDirectories(ZOMSystemContext* context, const ZOMSystemOptions& options) {
  ZOMStatus status = ZOM_SUCCESS;
  if (options.workingDirectory != nullptr) {
    status = ZOMStrings_Copy8(context->workingDirectory, kZOMSystemPathCapacity,
                              options.workingDirectory);
  }
  if (!ZOM_STATUS_FAILED(status) && options.tempDirectory != nullptr) {
    status =
        ZOMStrings_Copy8(context->tempDirectory, kZOMSystemPathCapacity, options.tempDirectory);
  }
  return status;
}

ZOMStatus buildContext(ZOMSystemContext* context, const ZOMSystemOptions& options) {
  ZOMAllocator* parent = nullptr;
  ZOMStatus status = ZOM_SUCCESS;
  if (options.heapOptions != nullptr) {
    status = ZOMMemory_CreateHeap(&context->allocator, options.heapOptions);
    // Output and error stack are given the parent rather than the new heap, so that they outlive
    // it in ZOMSystem_Terminate. Without heap options both allocators stay null.
    parent = options.heapOptions->parentAllocator;
  }
  context->newline.text[0] = '\n';
  if (!ZOM_STATUS_FAILED(status) && (options.flags & kZOMSystemOutput) != 0) {
    status = createOutput(context, options, parent);
  }
  if (!ZOM_STATUS_FAILED(status) && (options.flags & kZOMSystemErrorStack) != 0) {
    status = createErrorStack(context, options, parent);
  }
  // The tables are read from the working directory, so it has to be in the context before they are
  // loaded.
  if (!ZOM_STATUS_FAILED(status)) status = copyDirectories(context, options);
  if (!ZOM_STATUS_FAILED(status)) status = ZOMSystem_LoadUnicodeData();
  return status;
}

void releaseUnicodeData(ZOMSystemContext* context) {
  if (context->unicodeData == nullptr) return;
  ZOMUnicodeData_Free(context->unicodeData, context->allocator);
  ZOMMemory_Free(context->allocator, context->unicodeData);
  context->unicodeData = nullptr;
}

}  // namespace

extern "C" {

ZOMStatus ZOMSystem_Initialize(const ZOMSystemOptions* options) {
  if (ZOMSystem_GetContext() != nullptr) return kAlreadyInitialised;
  if (options == nullptr) return kNoOptions;
  auto* context = static_cast<ZOMSystemContext*>(calloc(1, sizeof(ZOMSystemContext)));
  if (context == nullptr) return kNoMemory;
  context->swapFlag = 1;
  context->reservedFlag = 0;
  context->allocator = nullptr;
  // Has to precede buildContext: ZOMSystem_LoadUnicodeData returns kWrongState without an attached
  // context.
  ZOMSystem_Attach(context);
  gOwnedContext = context;
  const ZOMStatus status = buildContext(context, *options);
  if (ZOM_STATUS_FAILED(status)) {
    ZOMSystem_Terminate();
    return status;
  }
  context->initialised = 1;
  return ZOM_SUCCESS;
}

ZOMStatus ZOMSystem_Terminate(void) {
  ZOMSystemContext* context = ZOMSystem_GetContext();
  if (context == nullptr) return kNoContext;
  releaseUnicodeData(context);
  context->initialised = 0;
  // The tables released above came from this heap and had to go first; the error stack and the
  // output below did not, and remain valid after it.
  if (context->allocator != nullptr) ZOMMemory_DestroyHeap(&context->allocator);
  if (context->errorStack != nullptr) ZOMErrorStack_Destroy(&context->errorStack);
  if (context->output != nullptr) {
    ZOMOut_RemoveSink(context->output, ZOM_OUT_ALL_SINKS);
    ZOMOut_Destroy(&context->output);
  }
  // Detached before the record is freed, so that ZOMSystem_GetContext cannot hand out a dangling
  // pointer.
  ZOMSystem_Detach();
  if (context == gOwnedContext) {
    gOwnedContext = nullptr;
    free(context);
  }
  return ZOM_SUCCESS;
}

ZOMStatus ZOMSystem_LoadUnicodeData(void) {
  ZOMSystemContext* context = ZOMSystem_GetContext();
  if (context == nullptr) return kWrongState;
  if (context->unicodeData != nullptr) return kAlreadyInitialised;
  auto* data =
      static_cast<ZOMUnicodeData*>(ZOMMemory_Calloc(context->allocator, 1, sizeof(ZOMUnicodeData)));
  if (data == nullptr) return kNoMemory;
  const ZOMStatus status = ZOMUnicodeData_Load(data, context->allocator);
  if (ZOM_STATUS_FAILED(status)) {
    ZOMMemory_Free(context->allocator, data);
    return status;
  }
  // Stored only after a full load, so a failed one leaves the member null and the load can be
  // tried again.
  context->unicodeData = data;
  return ZOM_SUCCESS;
}

}  // extern "C"
