/*
 * Keeps the latest reported failures in a fixed array that shares one allocation with its stack,
 * with optional locking and tracing. The setters build an entry and hand it to the push, which
 * copies the texts, stores the entry through record() under the lock and then writes the trace
 * line. Texts belong to their entry until a pop moves them into the caller's record; clearing,
 * eviction and destruction gather them and free them once the lock is left. A popped record still
 * needs its stack, whose allocator frees it.
 */
#include "zomsystem/zomerrorstack.h"

#include "zomsysmem/zomcritsection.h"
#include "zomsysmem/zomerror_internal.h"
#include "zomsysmem/zommemory.h"
#include "zomsysmem/zomout.h"
#include "zomsysmem/zomsystemcontext.h"
#include "zomsystem/zomstrings.h"

/*
 * One allocation: the record, then capacity entries, oldest first.
 *
 * The lock is held only for the stack's own bookkeeping. Texts are copied before it is taken and
 * freed after it is left, and traces are written outside it, so the stack never waits for an
 * allocator's or an output stream's lock while holding its own; both of those may report
 * failures onto this stack while they hold theirs.
 */
struct ZOMErrorStack {
  ZOMErrorStackHeader header; /* what the error API reaches the stack through */
  ZOMAllocator* allocator;
  ZOMOutput* output;
  uint32_t capacity;
  // Slots 0 to count - 1 are in use; a pop takes the one at count - 1.
  uint32_t count;
  // Set once at creation, so the push can read it outside the lock.
  uint32_t flags;
  uint32_t enabled;
  // Not wound back by a pop or a clear: after number 5 is popped, the next entry is number 6.
  uint32_t nextSequence;
  // Null unless the stack was created with kZOMErrorStackLocked.
  ZOMCritSection* lock;
  ZOMErrorEntry* entries;
};

namespace {

const char* const kSourceFile = ZOM_SOURCE_FILE("zomsystem/zomerrorstack");
constexpr ZOMStatus kEmpty = ZOM_STATUS_ERROR(kZOMModuleErrorStack, kZOMReasonNotFound);
constexpr ZOMStatus kNoMemory = ZOM_STATUS_ERROR(kZOMModuleErrorStack, kZOMReasonOutOfMemory);
constexpr ZOMStatus kNull = ZOM_STATUS_ERROR(kZOMModuleErrorStack, kZOMReasonNullArgument);
constexpr ZOMStatus kNoStack = ZOM_STATUS_ERROR(kZOMModuleErrorStack, kZOMReasonNullHandle);

// Set while this thread is inside a push: a failure reported from within it (by the allocator
// copying a text, or by the stream writing the trace) is dropped instead of recursing.
thread_local bool tPushing = false;

// Clears the flag instead of restoring an earlier value, which is enough because a push returns
// before making a scope when the flag is already set.
class PushScope {
 public:
  PushScope() { tPushing = true; }
  ~PushScope() { tPushing = false; }
  PushScope(const PushScope&) = delete;
  PushScope& operator=(const PushScope&) = delete;
};

// Gives null for a null text or one whose length cannot be taken; the push then stores the entry
// without that text rather than losing the failure.
char* copyText(ZOMAllocator* allocator, const char* text) {
  uint64_t length = 0;
  if (text == nullptr || ZOM_STATUS_FAILED(ZOMStrings_Length8(text, &length))) return nullptr;
  return ZOMMemory_CopyText(allocator, text, length);
}

// Texts taken out of entries under the lock, to be freed once it is left.
struct TextsToFree {
  // Two texts for each of at most 64 entries, so a full stack can be emptied without allocating
  // under the lock.
  char* texts[2 * kZOMErrorStackMaxCapacity];
  uint32_t count = 0;

  // Nulls the entry's pointers as it takes them, which leaves each text with one owner.
  void take(ZOMErrorEntry& entry) {
    texts[count++] = entry.text;
    texts[count++] = entry.text2;
    entry.text = nullptr;
    entry.text2 = nullptr;
  }
  void freeAll(ZOMAllocator* allocator) {
    for (uint32_t i = 0; i < count; ++i) {
      if (texts[i] != nullptr) ZOMMemory_Free(allocator, texts[i]);
    }
    count = 0;
  }
};

// Severity picks the level by position. An error such as 0xC0050002 has severity 3 and is written
// at level 1.
uint32_t traceLevel(ZOMStatus code) {
  static const uint32_t kLevelBySeverity[4] = {4, 8, 2, 1};
  return kLevelBySeverity[ZOM_STATUS_SEVERITY(code)];
}

// Stores the entry (whose texts are already this stack's copies) as the newest, dropping the
// oldest when full. Returns its sequence number, or 0 when the stack records nothing.
uint32_t record(ZOMErrorStack* stack, ZOMErrorEntry entry, TextsToFree& evicted) {
  ZOMCritSectionGuard lock(stack->lock);
  // Tested again because another thread may have disabled the stack since recording() answered;
  // the fresh copies then go back to the caller to be freed.
  if (stack->enabled == 0 || stack->capacity == 0) {
    evicted.take(entry);
    return 0;
  }
  // With capacity 3 and three entries, entry 0 gives up its texts, the count drops to 2, entries 1
  // and 2 move down to 0 and 1, and the new one lands at index 2.
  if (stack->count == stack->capacity) {
    evicted.take(stack->entries[0]);
    --stack->count;
    ZOMMemory_Move(stack->entries, uint64_t{stack->capacity} * sizeof(ZOMErrorEntry),
                   stack->entries + 1, uint64_t{stack->count} * sizeof(ZOMErrorEntry));
  }
  entry.sequence = stack->nextSequence++;
  stack->entries[stack->count++] = entry;
  return entry.sequence;
}

// Leaves copying to the push, so the texts need to live only for this call. The source-file
// pointer is kept and must outlive the entry.
ZOMStatus setEntry(ZOMErrorStack* stack, ZOMStatus code, uint32_t extra, const char* text,
                   const char* text2, int32_t line, const char* sourceFile) {
  const ZOMErrorEntry entry = zomerror::makeEntry(code, extra, text, text2, line, sourceFile);
  return ZOMErrorStack_Push(stack, &entry);
}

// An early answer that spares the push two text copies when nothing would be stored. It may be out
// of date once the lock is left, so record() decides for good.
bool recording(ZOMErrorStack* stack) {
  ZOMCritSectionGuard lock(stack->lock);
  return stack->enabled != 0 && stack->capacity != 0;
}

// Filled by position, so the order must follow the members of ZOMErrorStackOps.
const ZOMErrorStackOps kOps = {ZOMErrorStack_Push,       ZOMErrorStack_Clear,
                               ZOMErrorStack_GetCount,   ZOMErrorStack_SetEnabled,
                               ZOMErrorStack_GetEnabled, ZOMErrorStack_Pop,
                               ZOMErrorStack_FreeRecord};

}  // namespace

extern "C" {

ZOMStatus ZOMErrorStack_Create(ZOMErrorStack** stack, ZOMAllocator* allocator, ZOMOutput* output,
                               uint32_t capacity, uint32_t flags) {
  if (stack == nullptr) return kNull;
  if (capacity == 0) capacity = 1;
  // 200 becomes 64. This bound is also what keeps TextsToFree large enough.
  if (capacity > kZOMErrorStackMaxCapacity) capacity = kZOMErrorStackMaxCapacity;
  const uint64_t bytes = sizeof(ZOMErrorStack) + uint64_t{capacity} * sizeof(ZOMErrorEntry);
  // Zeroed memory supplies the count of 0 and the null lock, which are not set below.
  auto* created = static_cast<ZOMErrorStack*>(ZOMMemory_Calloc(allocator, 1, bytes));
  if (created == nullptr) return kNoMemory;
  created->header.ops = &kOps;
  created->allocator = allocator;
  created->output = output;
  created->capacity = capacity;
  created->flags = flags;
  created->enabled = 1;
  // Starting at 1 leaves 0 free as record()'s answer for an entry that was not stored.
  created->nextSequence = 1;
  created->entries = reinterpret_cast<ZOMErrorEntry*>(created + 1);
  if ((flags & kZOMErrorStackLocked) != 0) {
    // Made last, so a failure has only the one block to undo, and the caller's pointer is still
    // unwritten.
    const ZOMStatus status = ZOMCritSection_Create(&created->lock, allocator);
    if (ZOM_STATUS_FAILED(status)) {
      ZOMMemory_Free(allocator, created);
      return ZOM_STATUS_RETAG(status, kZOMModuleErrorStack);
    }
  }
  *stack = created;
  return ZOM_SUCCESS;
}

ZOMStatus ZOMErrorStack_Destroy(ZOMErrorStack** stack) {
  if (stack == nullptr) return kNull;
  ZOMErrorStack* doomed = *stack;
  if (doomed == nullptr) return kNoStack;
  // Uninstalled first, so that failures reported while memory is being freed do not land on a
  // stack that is going away.
  if (ZOMSystem_GetErrorStack() == doomed) {
    ZOMErrorStack* previous = nullptr;
    ZOMSystem_SetErrorStack(nullptr, &previous);
  }
  TextsToFree texts;
  // Held in a local because the member is nulled while the section is still entered; the section
  // is destroyed only after it is left.
  ZOMCritSection* section = doomed->lock;
  if (section != nullptr) ZOMCritSection_Enter(section);
  doomed->lock = nullptr;
  doomed->enabled = 0;
  *stack = nullptr;
  for (uint32_t i = 0; i < doomed->count; ++i) texts.take(doomed->entries[i]);
  doomed->count = 0;
  if (section != nullptr) {
    ZOMCritSection_Leave(section);
    ZOMCritSection_Destroy(&section);
  }
  texts.freeAll(doomed->allocator);
  ZOMMemory_Free(doomed->allocator, doomed);
  return ZOM_SUCCESS;
}

ZOMStatus ZOMErrorStack_Clear(ZOMErrorStack* stack) {
  if (stack == nullptr) return kNoStack;
  TextsToFree texts;
  {
    ZOMCritSectionGuard lock(stack->lock);
    for (uint32_t i = 0; i < stack->count; ++i) texts.take(stack->entries[i]);
    stack->count = 0;
  }
  texts.freeAll(stack->allocator);
  return ZOM_SUCCESS;
}

// With both arguments null this gives kNull, while ZOMErrorStack_GetEnabled tests the stack first
// and gives kNoStack.
ZOMStatus ZOMErrorStack_GetCount(ZOMErrorStack* stack, uint64_t* count) {
  if (count == nullptr) return kNull;
  if (stack == nullptr) {
    *count = 0;
    return kNoStack;
  }
  ZOMCritSectionGuard lock(stack->lock);
  *count = stack->count;
  return ZOM_SUCCESS;
}

// Disabling keeps the stored entries, which can still be popped or cleared. The old state is read
// and the new one written under one lock, so a caller can restore what it found.
ZOMStatus ZOMErrorStack_SetEnabled(ZOMErrorStack* stack, uint32_t enabled, uint32_t* previous) {
  if (stack == nullptr) return kNoStack;
  ZOMCritSectionGuard lock(stack->lock);
  if (previous != nullptr) *previous = stack->enabled;
  stack->enabled = enabled != 0 ? 1 : 0;
  return ZOM_SUCCESS;
}

ZOMStatus ZOMErrorStack_GetEnabled(ZOMErrorStack* stack, uint32_t* enabled) {
  if (stack == nullptr) return kNoStack;
  if (enabled == nullptr) return kNull;
  ZOMCritSectionGuard lock(stack->lock);
  *enabled = stack->enabled;
  return ZOM_SUCCESS;
}

// Moves the texts without copying them. The record is overwritten unread, so texts left in it from
// an earlier pop must be freed first.
ZOMStatus ZOMErrorStack_Pop(ZOMErrorStack* stack, ZOMErrorRecord* record) {
  if (stack == nullptr) return kNoStack;
  if (record == nullptr) return kNull;
  ZOMCritSectionGuard lock(stack->lock);
  // Returned without being recorded: on this same stack that would refill what was just found
  // empty.
  if (stack->count == 0) return kEmpty;
  ZOMErrorEntry& newest = stack->entries[--stack->count];
  *record = ZOMErrorRecord{};
  record->stack = stack;
  record->sequence = newest.sequence;
  record->extra = newest.extra;
  record->code = newest.code;
  record->text = newest.text;
  record->text2 = newest.text2;
  record->sourceFile = newest.sourceFile;
  record->line = newest.line;
  newest = ZOMErrorEntry{};
  return ZOM_SUCCESS;
}

ZOMStatus ZOMErrorStack_FreeRecord(ZOMErrorRecord* record) {
  if (record == nullptr || record->stack == nullptr) {
    return ZOMError_SetAt(kNull, __LINE__, kSourceFile);
  }
  // Read before the record is cleared. Clearing makes a second call on the same record fail
  // instead of freeing twice.
  ZOMAllocator* allocator = record->stack->allocator;
  if (record->text != nullptr) ZOMMemory_Free(allocator, record->text);
  if (record->text2 != nullptr) ZOMMemory_Free(allocator, record->text2);
  *record = ZOMErrorRecord{};
  return ZOM_SUCCESS;
}

ZOMStatus ZOMErrorStack_Push(ZOMErrorStack* stack, const ZOMErrorEntry* entry) {
  if (entry == nullptr) return kNull;
  // The flag belongs to the thread, not the stack, so a nested push onto a different stack is
  // dropped too.
  if (stack == nullptr || tPushing || !recording(stack)) return entry->code;
  PushScope scope;
  ZOMErrorEntry copy = *entry;
  copy.text = copyText(stack->allocator, entry->text);
  copy.text2 = copyText(stack->allocator, entry->text2);
  // Receives what record() gives up: the oldest entry's texts, this entry's own copies when it was
  // not stored, or nothing.
  TextsToFree unused;
  const uint32_t sequence = record(stack, copy, unused);
  unused.freeAll(stack->allocator);
  if (sequence != 0 && (stack->flags & kZOMErrorStackTrace) != 0) {
    ZOMOutput* output = stack->output != nullptr ? stack->output : ZOMSystem_GetOutput();
    if (output != nullptr) {
      // The caller's texts outlive the call; the stored copies may be dropped meanwhile by a
      // push on another thread.
      ZOMErrorEntry traced = *entry;
      traced.sequence = sequence;
      ZOMErrorStack_Trace(output, &traced);
    }
  }
  return entry->code;
}

// This and the setters below differ only in the fields they supply; the others go in as 0 or null.
ZOMStatus ZOMErrorStack_Set(ZOMErrorStack* stack, ZOMStatus code, int32_t line) {
  return setEntry(stack, code, 0, nullptr, nullptr, line, nullptr);
}

ZOMStatus ZOMErrorStack_SetExtra(ZOMErrorStack* stack, ZOMStatus code, uint32_t extra,
                                 int32_t line) {
  return setEntry(stack, code, extra, nullptr, nullptr, line, nullptr);
}

ZOMStatus ZOMErrorStack_SetText(ZOMErrorStack* stack, ZOMStatus code, const char* text,
                                int32_t line) {
  return setEntry(stack, code, 0, text, nullptr, line, nullptr);
}

ZOMStatus ZOMErrorStack_SetTexts(ZOMErrorStack* stack, ZOMStatus code, const char* text,
                                 const char* text2, int32_t line) {
  return setEntry(stack, code, 0, text, text2, line, nullptr);
}

ZOMStatus ZOMErrorStack_SetAt(ZOMErrorStack* stack, ZOMStatus code, int32_t line,
                              const char* sourceFile) {
  return setEntry(stack, code, 0, nullptr, nullptr, line, sourceFile);
}

ZOMStatus ZOMErrorStack_SetExtraAt(ZOMErrorStack* stack, ZOMStatus code, uint32_t extra,
                                   int32_t line, const char* sourceFile) {
  return setEntry(stack, code, extra, nullptr, nullptr, line, sourceFile);
}

ZOMStatus ZOMErrorStack_SetTextAt(ZOMErrorStack* stack, ZOMStatus code, const char* text,
                                  int32_t line, const char* sourceFile) {
  return setEntry(stack, code, 0, text, nullptr, line, sourceFile);
}

ZOMStatus ZOMErrorStack_SetTextsAt(ZOMErrorStack* stack, ZOMStatus code, const char* text,
                                   const char* text2, int32_t line, const char* sourceFile) {
  return setEntry(stack, code, 0, text, text2, line, sourceFile);
}

// Absent texts become empty strings, so the tab-separated columns keep their places.
ZOMStatus ZOMErrorStack_Trace(ZOMOutput* output, const ZOMErrorEntry* entry) {
  if (entry == nullptr) return kNull;
  auto orEmpty = [](const char* text) { return text != nullptr ? text : ""; };
  return ZOMOut_WriteFormatLine(output, traceLevel(entry->code), entry->code,
                                "ES\t0x%08X\t0x%08X\t%u\t%s\t%s\t%s\t%u", entry->code, entry->extra,
                                entry->sequence, orEmpty(entry->text), orEmpty(entry->text2),
                                orEmpty(entry->sourceFile), entry->line);
}

}  // extern "C"
