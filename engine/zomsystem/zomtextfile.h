/*
 * ZOMTextFile: text files in one of six encodings (module 0x18).
 *
 * A text file recognises the encoding of a file it reads from its byte-order mark or, on request
 * (encoding 8192), from its content; it hands out lines as UTF-16 or as the bytes they are, turns
 * the three line ends (LF, CR, CR LF, and U+2028 when decoding) into LF, and converts what it
 * writes into the file's encoding with a chosen line end. It works directly on the file through a
 * binary file, or buffered on a copy in a memory file that is written back when the file is closed
 * with its changes.
 *
 * Mode word of ZOMTextFile_Open:
 *   bits 0-2   access: 1 read an existing file; 2 write, creating or emptying the file; 3 read and
 *              write an existing file; 4 append (the file created when missing, the position at
 *              its end; cannot be read); 7 read and write, creating or emptying the file.
 *   bit 3      buffered
 *   bits 4-6   line end: 16 CR LF, 32 LF, 64 U+2028; anything else the system newline (LF)
 *   bits 7-13  encoding, exactly one kZOMTextEncoding... value
 *
 * Files are never emptied or half-written in place: a file created or emptied (access 2 and 7)
 * and the write-back of a buffered file go into a new file beside the old one that replaces it
 * only when the text file is closed with its changes; closing with discard, or any failure, leaves
 * the old file as it was. Access 3 and 4 work on the file in place.
 *
 * A file read with an explicit encoding begins with that encoding's byte-order mark only when the
 * mark is there: the first characters of a file without one are never passed over.
 *
 * Reading and writing operations check, in this order: null file 0xC018001F; a null buffer or out
 * argument, or a zero capacity or count 0xC0180005; a file not open, or not open for the direction
 * 0xC0180007 (reading needs access 1, 3 or 7; writing 2, 3, 4 or 7). Statuses of the streams and
 * of the conversions are passed on with module 0x18 (the end of the file is 0xC0180020). Apart
 * from ZOMTextFile_CreateAndOpen this module records nothing on the error stack. A text file is
 * used by one thread at a time; a direct file holds its file's exclusive advisory lock while open.
 */
#ifndef ZOMSYSTEM_ZOMTEXTFILE_H
#define ZOMSYSTEM_ZOMTEXTFILE_H

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#include "zomsysmem/zommemory.h"
#include "zomsysmem/zomstatus.h"
#include "zomsystem/zombinaryfile.h"
#include "zomsystem/zombinarystream.h"
#include "zomsystem/zommemoryfile.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t ZOMTextEncoding;

/* The parts of the mode word, in one enumeration so that they combine freely. */
enum {
  kZOMTextAccessMask = 7,
  kZOMTextAccessRead = 1,
  kZOMTextAccessWrite = 2,
  kZOMTextAccessReadWrite = 3,
  kZOMTextAccessAppend = 4,
  kZOMTextAccessReadWriteNew = 7,
  kZOMTextBuffered = 8,
  kZOMTextLineEndMask = 0x70,
  kZOMTextLineEndCrLf = 16,
  kZOMTextLineEndLf = 32,
  kZOMTextLineEndLineSeparator = 64,
  kZOMTextEncodingMask = 0x3F80,
  /* Encodings (ZOMTextEncoding). */
  kZOMTextEncoding8Bit = 128, /* one byte per character, U+0000 to U+00FF */
  kZOMTextEncodingUtf8 = 256,
  kZOMTextEncodingUtf16BE = 512,
  kZOMTextEncodingUtf16LE = 1024,
  kZOMTextEncodingUtf32BE = 2048,
  kZOMTextEncodingUtf32LE = 4096,
  kZOMTextEncodingDetect = 8192 /* decide from the file when it is read */
};

/* How ZOMTextFile_Close ends the file. */
enum { kZOMTextCloseKeep = 1, kZOMTextCloseDiscard = 2 };

/* The new file that replaces a file being created or emptied directly (see zomfilereplace.h). */
struct ZOMFileReplacement;

typedef struct ZOMTextFile {
  char* path;                             /* owned copy; none for a buffered file without a path */
  ZOMMemoryFile* memoryFile;              /* of a buffered file */
  ZOMBinaryFile* binaryFile;              /* of a direct file */
  ZOMBinaryStream* stream;                /* of whichever of the two is in use */
  struct ZOMFileReplacement* replacement; /* direct access 2 and 7: owns binaryFile */
  char16_t lineEnd[3];                    /* CR LF, LF or U+2028; all 0 for the system newline */
  uint32_t modified;                      /* 1 once anything was written, the mark included */
  uint32_t access;                        /* the access bits; 0 while not open */
  uint32_t buffered;
  ZOMTextEncoding encoding; /* in use */
  ZOMTextEncoding requestedEncoding;
  uint64_t dataStart;  /* lowest position a seek goes to: after the mark; for a buffered file
                          opened for appending, the size it had when opened */
  uint64_t markLength; /* length of the byte-order mark at the start of the file */
  ZOMAllocator* allocator;
  uint32_t exists; /* the path named an existing regular file when the file was opened */
  uint32_t noMark; /* the encoding was recognised from content without a mark */
  uint32_t open;
  uint8_t* conversionBuffer; /* 1024 bytes for UTF-8 writes, allocated on first use */
} ZOMTextFile;

/* A closed, zeroed object remembering its allocator. 0xC018001F null out, 0xC018000A no memory. */
ZOMStatus ZOMTextFile_Create(ZOMTextFile** file, ZOMAllocator* allocator);
/* Already open 0xC0180007; bad access or encoding bits 0xC0180005; no path without buffering, or
   an empty path 0xC0180005; no memory 0xC018000A; any failure to open or detect the file (a
   missing file for access 1 and 3, a lock held elsewhere, ...) 0xC0180024, the object closed. */
ZOMStatus ZOMTextFile_Open(ZOMTextFile* file, const char* path, uint32_t mode);
/* Create then Open; a failure is recorded and returned. After a failed Open the closed object
   stays in *file for the caller to destroy. */
ZOMStatus ZOMTextFile_CreateAndOpen(ZOMTextFile** file, ZOMAllocator* allocator, const char* path,
                                    uint32_t mode);
/* how: kZOMTextCloseKeep or kZOMTextCloseDiscard (else 0xC0180005); not open 0xC0180007. Keeping
   the changes of a buffered file writes them back (without a path 0xC0180007); keeping those of
   a file created or emptied puts it in place of the old one. Such a failure is returned and the
   text file stays open with its contents, to be closed again or discarded. */
ZOMStatus ZOMTextFile_Close(ZOMTextFile* file, uint32_t how);
/* 0xC018001F null; 0xC0180007 still open. Frees the path copy, the conversion buffer and the
   object; *file becomes null. */
ZOMStatus ZOMTextFile_Destroy(ZOMTextFile** file);

/* Reads bytes up to and including the line end (CR and CR LF become LF) whatever the encoding:
   at most maximum bytes (1 <= maximum <= capacity - 1, else 0xC0180005), then a NUL. End of the
   file after at least one byte is success; with none 0xC0180020. */
ZOMStatus ZOMTextFile_ReadLineWithEnd8(ZOMTextFile* file, char* buffer, uint64_t capacity,
                                       uint64_t maximum, uint64_t* count);
ZOMStatus ZOMTextFile_Read8(ZOMTextFile* file, char* buffer, uint64_t capacity, uint64_t maximum,
                            uint64_t* count);
/* One line of bytes without its line end (capacity >= 2); a line longer than capacity - 1 comes
   in pieces. */
ZOMStatus ZOMTextFile_ReadLine8(ZOMTextFile* file, char* buffer, uint64_t capacity,
                                uint64_t* count);
/* One line decoded to UTF-16 without its line end (LF, CR, CR LF or U+2028); capacity in units,
   at least 3. A line longer than capacity - 1 units comes in pieces; a surrogate pair that does
   not fit is left for the next piece. A character that cannot be decoded ends the line with
   0xC0180001 (an ill-formed UTF-8 byte, which alone is passed over), 0xC0180019 (a UTF-8 sequence
   cut by the end of the file) or 0xC0180013 (a UTF-32 value that is no character); the text read
   before it is in the buffer. */
ZOMStatus ZOMTextFile_ReadLine16(ZOMTextFile* file, char16_t* buffer, uint64_t capacity,
                                 uint64_t* count);

/* Writes the bytes as characters U+0000 to U+00FF in the file's encoding (a UTF-8 file takes
   them as they are); *written counts bytes. Encoding 8192 0xC0180001. */
ZOMStatus ZOMTextFile_WriteChars8(ZOMTextFile* file, const char* bytes, uint64_t count,
                                  uint64_t* written);
ZOMStatus ZOMTextFile_Write8(ZOMTextFile* file, const char* bytes, uint64_t count,
                             uint64_t* written);
ZOMStatus ZOMTextFile_WriteLine8(ZOMTextFile* file, const char* bytes, uint64_t count,
                                 uint64_t* written);
/* Writes UTF-16 units in the file's encoding (an 8-bit file takes their low 8 bits); *written
   counts units. A unit that cannot be converted (0xC0180013, or 0xC0180014 for a text that ends
   inside a surrogate pair) stops the write after everything before it was written. */
ZOMStatus ZOMTextFile_Write16(ZOMTextFile* file, const char16_t* units, uint64_t count,
                              uint64_t* written);
ZOMStatus ZOMTextFile_WriteLine16(ZOMTextFile* file, const char16_t* units, uint64_t count,
                                  uint64_t* written);
/* The file's line end in its encoding (U+2028 as CR LF in 8-bit and UTF-8 files). Needs write
   access and a known encoding (else 0xC0180007). */
ZOMStatus ZOMTextFile_WriteLineEnd(ZOMTextFile* file);

/* origin 0, 1 or 2 (else 0xC0180005); a target at or above 0 but before the data start goes to
   the data start. The stream refuses targets before 0 or past the end. Not open 0xC0180007. */
ZOMStatus ZOMTextFile_Seek(ZOMTextFile* file, uint32_t origin, int64_t offset);
/* Byte position, size, and size less the mark. 0xC018001F null file, 0xC0180005 null out,
   0xC0180007 not open. */
ZOMStatus ZOMTextFile_GetPosition(ZOMTextFile* file, uint64_t* position);
ZOMStatus ZOMTextFile_GetSize(ZOMTextFile* file, uint64_t* size);
ZOMStatus ZOMTextFile_GetTextSize(ZOMTextFile* file, uint64_t* size);
/* 0xC0180007 when not open or open for reading only. */
ZOMStatus ZOMTextFile_Flush(ZOMTextFile* file);
/* The access bits, plus 8 while open, plus the encoding in use; 0 for null. */
uint32_t ZOMTextFile_GetMode(ZOMTextFile* file);

/* The encoding of the stream's contents: the byte-order mark when there is one (whatever was
   requested); else for 8192 the content tests below (*noMark 1 when one succeeds, else 8-bit);
   else the requested encoding. Returns 1, or 0 when the size cannot be read or the first seek
   fails. */
int32_t ZOMTextFile_DetectEncoding(ZOMBinaryStream* stream, ZOMTextEncoding requested,
                                   ZOMTextEncoding* encoding, uint32_t* noMark);
/* Content tests, each reading from position 0. UTF-8: the first 1024 bytes are well-formed and
   hold at least one sequence of two or more bytes (plain ASCII is not UTF-8). UTF-16 (even size):
   more than 39 per cent of the first 200 bytes are 0; big-endian when fewer of them stand at odd
   positions. UTF-32 (size a multiple of 4): the same over 16-bit values. */
int32_t ZOMTextFile_LooksUtf8(ZOMBinaryStream* stream);
int32_t ZOMTextFile_LooksUtf16(ZOMBinaryStream* stream, uint64_t size, ZOMTextEncoding* encoding);
int32_t ZOMTextFile_LooksUtf32(ZOMBinaryStream* stream, uint64_t size, ZOMTextEncoding* encoding);
/* Reads one character as one or two UTF-16 units; *bytes gets the bytes consumed. */
ZOMStatus ZOMTextFile_ReadChar16(ZOMTextFile* file, char16_t* units, uint32_t* unitCount,
                                 uint64_t* bytes);

#ifdef __cplusplus
}
#endif

#endif /* ZOMSYSTEM_ZOMTEXTFILE_H */
