/*
 * What the binned and the ordered heap share: the debug record in front of every block a debug
 * heap hands out, the fill and guard patterns, the failure simulation, the report lines and the
 * word access inside carved memory. Internal to the two heaps.
 *
 * Debug record layout (64 bytes, then the caller's memory, then 16 trail guard bytes):
 *
 *   0   u64 size              binned heap: bytes requested; ordered heap: the block's size word
 *   8   u64 allocation number
 *   16  previous record       of the list the record is on (allocated or delayed)
 *   24  next record
 *   32  u32 line              of the allocation, or of the release once released
 *   40  source file           the text is not copied
 *   48  16 lead guard bytes   0xB3 with the guard flag
 *   64  caller's memory
 */
#ifndef ZOMSYSMEM_ZOMHEAPDEBUG_H
#define ZOMSYSMEM_ZOMHEAPDEBUG_H

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "zomsysmem/zommemory.h"
#include "zomsysmem/zomout.h"

typedef struct ZOMHeapBlockRecord {
  uint64_t size;
  uint64_t allocationNumber;
  struct ZOMHeapBlockRecord* previous;
  struct ZOMHeapBlockRecord* next;
  uint32_t line;
  const char* file;
  uint8_t leadGuard[16];
} ZOMHeapBlockRecord;

namespace zomheap {

static_assert(sizeof(ZOMHeapBlockRecord) == 64, "the caller's memory starts 64 bytes in");

constexpr uint64_t kRecordBytes = sizeof(ZOMHeapBlockRecord);
constexpr uint64_t kGuardBytes = 16;
/* Record and both guards: what a debug block costs besides the caller's memory. */
constexpr uint64_t kDebugOverhead = kRecordBytes + kGuardBytes;

constexpr uint8_t kNewFill = 0xA5;
constexpr uint8_t kFreedFill = 0xA8;
constexpr uint8_t kLeadGuardFill = 0xB3;
constexpr uint8_t kTrailGuardFill = 0xB4;

/* Warnings and reports on a heap's report stream. */
constexpr uint32_t kWarningLevel = 9;
constexpr uint32_t kWarningCode = 1;
constexpr uint32_t kReportLevel = 12;
constexpr uint32_t kReportCode = 0;
constexpr uint32_t kEmptyListCode = 2;
constexpr uint32_t kLeakLevel = 13;
constexpr uint32_t kLeakCode = 1;

/* Both heaps hand out memory aligned for every type up to 8 bytes: block starts are multiples of
   8 and every block size and overhead is a multiple of 8 (a region's last block excepted). */
constexpr uint64_t kAlignment = 8;

/* Words inside carved memory are read and written bytewise-safe: the same bytes hold links while
   a block is free and records or the caller's data while it is handed out. */
inline uint32_t load32(const uint8_t* at) {
  uint32_t value;
  memcpy(&value, at, sizeof value);
  return value;
}
inline void store32(uint8_t* at, uint32_t value) { memcpy(at, &value, sizeof value); }
inline uint64_t load64(const uint8_t* at) {
  uint64_t value;
  memcpy(&value, at, sizeof value);
  return value;
}
inline void store64(uint8_t* at, uint64_t value) { memcpy(at, &value, sizeof value); }
inline uint8_t* loadPointer(const uint8_t* at) {
  uint8_t* value;
  memcpy(&value, at, sizeof value);
  return value;
}
inline void storePointer(uint8_t* at, uint8_t* value) { memcpy(at, &value, sizeof value); }

/* value rounded up to a multiple of unit; false when that overflows. */
inline bool roundUp(uint64_t value, uint64_t unit, uint64_t* rounded) {
  const uint64_t remainder = value % unit;
  if (remainder == 0) {
    *rounded = value;
    return true;
  }
  if (value > UINT64_MAX - (unit - remainder)) return false;
  *rounded = value + (unit - remainder);
  return true;
}

/* count x size, or UINT64_MAX when that overflows (no heap can serve it). */
inline uint64_t saturatingProduct(uint64_t count, uint64_t size) {
  if (size != 0 && count > UINT64_MAX / size) return UINT64_MAX;
  return count * size;
}

/* Mode 1 fails every request once the counter reaches the threshold; mode 2 fails a request when
   the counter plus 1 is a multiple of the threshold. Threshold 0 and other modes never fail. */
inline bool failureSimulated(uint32_t mode, uint64_t threshold, uint64_t counter) {
  if (threshold == 0) return false;
  if (mode == 1) return counter >= threshold;
  if (mode == 2) return (counter + 1) % threshold == 0;
  return false;
}

/* Whether the four 32-bit words of a guard still hold the fill. */
inline bool guardIntact(const uint8_t* guard, uint8_t fill) {
  for (uint64_t i = 0; i < kGuardBytes; ++i) {
    if (guard[i] != fill) return false;
  }
  return true;
}

inline uint8_t* trailGuard(ZOMHeapBlockRecord* record, uint64_t callerBytes) {
  return reinterpret_cast<uint8_t*>(record) + kRecordBytes + callerBytes;
}

inline uint8_t* callerMemory(ZOMHeapBlockRecord* record) {
  return reinterpret_cast<uint8_t*>(record) + kRecordBytes;
}

/* The record in front of a caller's pointer, computed without touching memory. */
inline ZOMHeapBlockRecord* recordOf(const void* pointer) {
  return reinterpret_cast<ZOMHeapBlockRecord*>(reinterpret_cast<uintptr_t>(pointer) - kRecordBytes);
}

/* Doubly linked record lists, head first. */
inline void pushFront(ZOMHeapBlockRecord** head, ZOMHeapBlockRecord* record) {
  record->previous = nullptr;
  record->next = *head;
  if (*head != nullptr) (*head)->previous = record;
  *head = record;
}

inline void unlink(ZOMHeapBlockRecord** head, ZOMHeapBlockRecord* record) {
  if (record->previous != nullptr) {
    record->previous->next = record->next;
  } else {
    *head = record->next;
  }
  if (record->next != nullptr) record->next->previous = record->previous;
  record->previous = nullptr;
  record->next = nullptr;
}

/* Compares addresses only, so a pointer the heap never handed out is never dereferenced. */
inline bool contains(const ZOMHeapBlockRecord* head, const ZOMHeapBlockRecord* record) {
  for (const ZOMHeapBlockRecord* r = head; r != nullptr; r = r->next) {
    if (r == record) return true;
  }
  return false;
}

/* Size records of either heap: the record of a size counted up, when there is one. */
template <typename SizeRecord>
bool countExistingSize(SizeRecord* head, uint64_t size) {
  for (SizeRecord* record = head; record != nullptr; record = record->next) {
    if (record->size == size) {
      ++record->current;
      ++record->total;
      if (record->current > record->peak) record->peak = record->current;
      return true;
    }
  }
  return false;
}

template <typename SizeRecord>
void uncountSize(SizeRecord* head, uint64_t size) {
  for (SizeRecord* record = head; record != nullptr; record = record->next) {
    if (record->size == size) {
      if (record->current > 0) --record->current;
      return;
    }
  }
}

enum class Guard { kLead, kTrail };

constexpr const char* kUnderrunText = ">>>> Buffer under-run detected.";
constexpr const char* kOverrunText = ">>>> Buffer overrun-run detected.";

/* Checks both guards of every record on the list; a broken guard is refilled and handed to
   found (record, Guard). callerBytes (record) says where the trail guard lies. */
template <typename CallerBytes, typename Found>
void checkGuards(ZOMHeapBlockRecord* head, CallerBytes callerBytes, Found found) {
  for (ZOMHeapBlockRecord* record = head; record != nullptr; record = record->next) {
    if (!guardIntact(record->leadGuard, kLeadGuardFill)) {
      memset(record->leadGuard, kLeadGuardFill, kGuardBytes);
      found(record, Guard::kLead);
    }
    uint8_t* trail = trailGuard(record, callerBytes(record));
    if (!guardIntact(trail, kTrailGuardFill)) {
      memset(trail, kTrailGuardFill, kGuardBytes);
      found(record, Guard::kTrail);
    }
  }
}

/* A report line with values. Every count is 64 bits wide: the compiler checks each conversion
   against its argument. */
#if defined(__GNUC__) || defined(__clang__)
__attribute__((format(printf, 2, 3)))
#endif
inline void
reportLine(ZOMOutput* out, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  ZOMOut_WriteFormatLineV(out, kReportLevel, kReportCode, format, arguments);
  va_end(arguments);
}

/* A printable file name: a debug site may come without one. */
inline const char* siteName(const char* file) { return file != nullptr ? file : ""; }

}  // namespace zomheap

#endif /* ZOMSYSMEM_ZOMHEAPDEBUG_H */
