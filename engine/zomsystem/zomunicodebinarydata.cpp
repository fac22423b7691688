/*
 * Fills a ZOMUnicodeData record with tables read from a binary store file. ZOMUnicodeData_Load
 * opens the file, reads its header through the stream view, then reads the tables in id order,
 * each with the reader for its entry width. Those readers share readTable, which allocates the
 * memory the record then owns. A failed step hands its status up to ZOMUnicodeData_Load, which
 * frees what was already stored, so the caller gets all tables or none. Tables carry no id in the
 * file and are told apart by position alone.
 */
#include "zomsystem/zomunicodebinarydata.h"

#include <memory>

#include "zomsystem/zombinarystore.h"
#include "zomsystem/zomfilepath.h"
#include "zomsystem/zomreport.h"

namespace {

constexpr ZOMReporter kReport{kZOMModuleUnicodeData,
                              ZOM_SOURCE_FILE("zomsystem/zomunicodebinarydata")};

constexpr ZOMStatus kNullRecord = kReport.error(kZOMReasonInvalidArgument);
constexpr ZOMStatus kNoMemory = kReport.error(kZOMReasonOutOfMemory);
constexpr ZOMStatus kMalformedTable = kReport.error(kZOMReasonBadSize);
constexpr ZOMStatus kNullArgument = kReport.error(kZOMReasonNullArgument);

ZOMStatus fail(ZOMStatus code, int line) { return kReport.fail(code, line); }

// ZOMFilePath_Destroy wants the address of a pointer, so the deleter passes that of its own
// parameter; FileDeleter works the same way.
struct PathDeleter {
  void operator()(ZOMFilePath* path) const { ZOMFilePath_Destroy(&path); }
};
struct FileDeleter {
  void operator()(ZOMBinaryFile* file) const { ZOMBinaryFile_Destroy(&file); }
};
using PathHolder = std::unique_ptr<ZOMFilePath, PathDeleter>;
using FileHolder = std::unique_ptr<ZOMBinaryFile, FileDeleter>;

// Opens the data file of the working directory for reading; the path goes with this call.
ZOMStatus openDataFile(ZOMAllocator* allocator, FileHolder* holder) {
  ZOMFilePath* rawPath = nullptr;
  ZOMStatus status = ZOMFilePath_Create(&rawPath, allocator, kZOMFilePathCapacity - 1);
  if (ZOM_STATUS_FAILED(status)) return status;
  // Held from here on, so each later return releases the path.
  const PathHolder path(rawPath);
  status = ZOMFilePath_SetSystemDirectory(path.get(), kZOMSystemDirectoryWorking);
  if (ZOM_STATUS_FAILED(status)) return status;
  status = ZOMFilePath_Append(path.get(), ZOM_UNICODE_DATA_FILE_NAME, 1);
  if (ZOM_STATUS_FAILED(status)) return status;
  ZOMBinaryFile* file = nullptr;
  status = ZOMBinaryFile_CreateAndOpen(
      &file, allocator, ZOMFilePath_GetText(path.get()),
      kZOMBinaryFileRead | kZOMBinaryFileMustExist | kZOMBinaryFileLockShared);
  // Also reached when opening failed: file starts as null, so the holder takes either null or
  // whatever the call left there, and status still reports the failure.
  holder->reset(file);
  return status;
}

// Reads count units stored little-endian, whatever the host order.
ZOMStatus readUnits(ZOMBinaryFile* file, uint16_t* units, uint64_t count) {
  auto* bytes = reinterpret_cast<uint8_t*>(units);
  uint64_t countRead = 0;
  const ZOMStatus status = ZOMBinaryFile_Read(file, bytes, count * 2, &countRead);
  if (ZOM_STATUS_FAILED(status)) return status;
  // Each unit is rebuilt in the storage its bytes were read into. Unit i covers exactly bytes 2i
  // and 2i + 1, so no byte is overwritten before it is used. Bytes 34 12 give 0x1234.
  for (uint64_t i = 0; i < count; ++i) {
    units[i] = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  }
  return ZOM_SUCCESS;
}

// The line is that of the calling reader, so a recorded error shows which of the three entry
// widths was being read.
ZOMStatus readTable(ZOMAllocator* allocator, ZOMBinaryFile* file, uint32_t unitsPerEntry,
                    uint16_t** table, uint64_t* lastIndex, int line) {
  if (file == nullptr || table == nullptr || lastIndex == nullptr) {
    return fail(kNullArgument, line);
  }
  uint16_t count = 0;
  ZOMStatus status = readUnits(file, &count, 1);
  if (ZOM_STATUS_FAILED(status)) return status;
  // Must come before the subtraction below, where a count of 0 would wrap to 4294967295.
  if (count == 0) return fail(kMalformedTable, line);
  // The largest possible table, 65535 entries of 3 units, needs 196605 units, so neither this
  // product nor the later byte count can overflow.
  const uint64_t units = static_cast<uint64_t>(count) * unitsPerEntry;
  auto* entries = static_cast<uint16_t*>(ZOMMemory_Calloc(allocator, units, sizeof(uint16_t)));
  if (entries == nullptr) return fail(kNoMemory, line);
  status = readUnits(file, entries, units);
  if (ZOM_STATUS_FAILED(status)) {
    // The caller has not been given this pointer yet, so its own cleanup could not reach it.
    ZOMMemory_Free(allocator, entries);
    return status;
  }
  *table = entries;
  *lastIndex = count - 1u;
  return ZOM_SUCCESS;
}

ZOMStatus readAllTables(ZOMUnicodeData* data, ZOMAllocator* allocator, ZOMBinaryFile* file) {
  for (uint32_t id = 0; id < kZOMUnicodeTableCount; ++id) {
    // Width 3 or 2 selects triples or pairs; any other value is read as single units.
    const uint32_t width = ZOMUnicode_UnitsPerEntry(id);
    const ZOMStatus status =
        width == 3
            ? ZOMUnicodeData_ReadTriples(allocator, file, &data->tables[id], &data->lastIndex[id])
        : width == 2
            ? ZOMUnicodeData_ReadPairs(allocator, file, &data->tables[id], &data->lastIndex[id])
            : ZOMUnicodeData_ReadUnits(allocator, file, &data->tables[id], &data->lastIndex[id]);
    if (ZOM_STATUS_FAILED(status)) return status;
    // The table is already in data here, so a refused one is released by the cleanup in
    // ZOMUnicodeData_Load. Adding 1 turns the last index back into the entry count.
    if (ZOMUnicode_IsTableOrdered(id, data->tables[id], data->lastIndex[id] + 1) == 0) {
      return fail(kMalformedTable, __LINE__);
    }
  }
  return ZOM_SUCCESS;
}

}  // namespace

extern "C" {

// The table pointers must be null on entry: any failure, even in opening the file, frees each
// non-null one, and a successful read overwrites it.
ZOMStatus ZOMUnicodeData_Load(ZOMUnicodeData* data, ZOMAllocator* allocator) {
  if (data == nullptr) return fail(kNullRecord, __LINE__);
  FileHolder file;
  ZOMStatus status = openDataFile(allocator, &file);
  if (!ZOM_STATUS_FAILED(status)) {
    ZOMBinaryStream* stream = ZOMBinaryFile_AsStream(file.get());
    ZOMBinaryStoreHeader header;
    // Each step runs only if the one before succeeded, because the tables are read from wherever
    // the header read leaves the file.
    status = ZOMBinaryStream_Seek(stream, kZOMSeekBegin, 0);
    if (!ZOM_STATUS_FAILED(status)) status = ZOMBinaryStore_ReadHeader(stream, &header, 1);
    if (!ZOM_STATUS_FAILED(status)) status = readAllTables(data, allocator, file.get());
  }
  if (ZOM_STATUS_FAILED(status)) ZOMUnicodeData_Free(data, allocator);
  return status;
}

ZOMStatus ZOMUnicodeData_Free(ZOMUnicodeData* data, ZOMAllocator* allocator) {
  if (data == nullptr) return fail(kNullRecord, __LINE__);
  // Clearing the pointers lets this run twice on one record. A last index of 0 also fits a table
  // with one entry, so the null pointer is what marks a missing table.
  for (uint32_t id = 0; id < kZOMUnicodeTableCount; ++id) {
    if (data->tables[id] != nullptr) ZOMMemory_Free(allocator, data->tables[id]);
    data->tables[id] = nullptr;
    data->lastIndex[id] = 0;
  }
  return ZOM_SUCCESS;
}

ZOMStatus ZOMUnicodeData_ReadPairs(ZOMAllocator* allocator, ZOMBinaryFile* file, uint16_t** table,
                                   uint64_t* lastIndex) {
  return readTable(allocator, file, 2, table, lastIndex, __LINE__);
}

ZOMStatus ZOMUnicodeData_ReadTriples(ZOMAllocator* allocator, ZOMBinaryFile* file, uint16_t** table,
                                     uint64_t* lastIndex) {
  return readTable(allocator, file, 3, table, lastIndex, __LINE__);
}

ZOMStatus ZOMUnicodeData_ReadUnits(ZOMAllocator* allocator, ZOMBinaryFile* file, uint16_t** table,
                                   uint64_t* lastIndex) {
  return readTable(allocator, file, 1, table, lastIndex, __LINE__);
}

}  // extern "C"
