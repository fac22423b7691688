/*
 * ZOMStatus: the 32-bit result of every operation of the system layer.
 *
 *   bits 31-30  severity: 3 error (0xC0MMRRRR), 2 warning (0x80MMRRRR); 0 only in success
 *   bits 29-24  always 0
 *   bits 23-16  module number MM (kZOMModule...)
 *   bits 15-0   reason RRRR (kZOMReason...), the same meaning in every module
 *
 * Success is 0. Any status with bit 31 set is negative when read as a signed value and
 * callers test the sign, so a warning counts as a failure wherever a caller tests that way.
 */
#ifndef ZOMSYSMEM_ZOMSTATUS_H
#define ZOMSYSMEM_ZOMSTATUS_H

#include <stdint.h>

typedef uint32_t ZOMStatus;

/* Module numbers. */
enum {
  kZOMModuleHeap = 0x01,   /* heaps and memory manager */
  kZOMModuleSystem = 0x02, /* system context */
  kZOMModuleErrorStack = 0x05,
  kZOMModuleTime = 0x06,
  kZOMModuleOutput = 0x07,
  kZOMModuleFileManager = 0x08,
  kZOMModuleList = 0x09,
  kZOMModuleCritSection = 0x0C,
  kZOMModuleFileHeader = 0x0D,
  kZOMModuleFilePath = 0x0E,
  kZOMModuleMemory = 0x0F, /* bounded memory operations */
  kZOMModuleFletcher16 = 0x10,
  kZOMModuleCrc32 = 0x11,
  kZOMModuleUnicodeData = 0x14,
  kZOMModuleUnicode = 0x15,
  kZOMModuleStrings = 0x16,
  kZOMModuleTextFile = 0x18, /* text files and UTF conversion */
  kZOMModuleBinaryFile = 0x19,
  kZOMModuleMemoryFile = 0x1A,
  kZOMModuleBinaryStream = 0x1B,
  kZOMModuleBinaryStore = 0x1C,
  kZOMModuleMemoryShare = 0x1D,
  kZOMModuleStorage = 0x20,
  kZOMModuleDirManager = 0x21,
  kZOMModuleDirScan = 0x22,
  kZOMModuleThread = 0x24
};

/* Reason codes. */
enum {
  kZOMReasonFailed = 0x0001,          /* could not be carried out */
  kZOMReasonNotFound = 0x0002,        /* not found or empty */
  kZOMReasonOutOfRange = 0x0003,      /* index or count out of range */
  kZOMReasonBadSize = 0x0004,         /* size or position not acceptable */
  kZOMReasonInvalidArgument = 0x0005, /* invalid argument, mode or kind */
  kZOMReasonNotSupported = 0x0006,
  kZOMReasonWrongState = 0x0007,
  kZOMReasonBadHeader = 0x0008, /* file header mark or tag wrong */
  kZOMReasonOutOfMemory = 0x000A,
  kZOMReasonMapFailed = 0x000B,
  kZOMReasonRenameFailed = 0x000C,
  kZOMReasonAccessDenied = 0x000D,
  kZOMReasonNullArgument = 0x000F,
  kZOMReasonAlreadyExists = 0x0010,
  kZOMReasonBufferTooSmall = 0x0011, /* buffer too small, target full */
  kZOMReasonTableFull = 0x0012,
  kZOMReasonIllegalSequence = 0x0013,   /* illegal code unit sequence */
  kZOMReasonTruncatedSequence = 0x0014, /* input ends inside a sequence or surrogate pair */
  kZOMReasonBusy = 0x0017,
  kZOMReasonReadError = 0x0019,
  kZOMReasonWriteFailed = 0x001A,
  kZOMReasonNotOpenedForAccess = 0x001B,
  kZOMReasonAlreadyOpen = 0x001C, /* also: already initialised */
  kZOMReasonNullHandle = 0x001F,  /* the object argument itself is null */
  kZOMReasonEndOfData = 0x0020,
  kZOMReasonDirectoryNotEmpty = 0x0021,
  kZOMReasonSystemCall = 0x0022, /* errno goes into the entry's extra value */
  kZOMReasonNotOpen = 0x0023,
  kZOMReasonOpenFailed = 0x0024,
  kZOMReasonPayloadChecksum = 0x0025,
  kZOMReasonCheckMismatch = 0x0026,
  kZOMReasonGuardBefore = 0x0027,
  kZOMReasonGuardAfter = 0x0028,
  kZOMReasonThreadCall = 0x0029 /* errno goes into the entry's extra value */
};

#define ZOM_SUCCESS ((ZOMStatus)0u)

/* 0xC0MMRRRR and 0x80MMRRRR. Usable in constant expressions. */
#define ZOM_STATUS_ERROR(module, reason) \
  ((ZOMStatus)(0xC0000000u | (((uint32_t)(module)&0xFFu) << 16) | ((uint32_t)(reason)&0xFFFFu)))
#define ZOM_STATUS_WARNING(module, reason) \
  ((ZOMStatus)(0x80000000u | (((uint32_t)(module)&0xFFu) << 16) | ((uint32_t)(reason)&0xFFFFu)))

/* Passing on a failure of a called module: the reason stays, the severity becomes error and
   the module becomes the caller's (0x80190023 passed on by module 0x18 is 0xC0180023). */
#define ZOM_STATUS_RETAG(status, module) ZOM_STATUS_ERROR((module), (uint32_t)(status)&0xFFFFu)

#define ZOM_STATUS_FAILED(status) ((int32_t)(uint32_t)(status) < 0)
#define ZOM_STATUS_SEVERITY(status) (((uint32_t)(status) >> 30) & 0x3u)
#define ZOM_STATUS_MODULE(status) (((uint32_t)(status) >> 16) & 0xFFu)
#define ZOM_STATUS_REASON(status) ((uint32_t)(status)&0xFFFFu)

/* The name under which a module records its failures: ZOM_SOURCE_FILE("zomsystem/zomstrings")
   is "../../../source/zomsystem/zomstrings.c". The text lives for the whole run, as the error
   stack keeps the pointer. */
#define ZOM_SOURCE_FILE(folderAndName) ("../../../source/" folderAndName ".c")

#endif /* ZOMSYSMEM_ZOMSTATUS_H */
