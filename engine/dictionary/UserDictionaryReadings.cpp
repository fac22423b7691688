// UserDictionary: the reading file "User.iv" beside the word file. Until CJK reading records are
// read and written, only its five-byte header: u8 format version (2), then the u32 record count
// in host order, little-endian. That is the whole file of a dictionary without CJK words.
#include <cstring>

#include "engine/dictionary/UserDictionary.h"

namespace {

constexpr uint8_t kReadingFileVersion = 2;
constexpr uint32_t kReadingHeaderBytes = 5;

}  // namespace

EngineResult UserDictionary::loadReadingFile(const char* path) {
  if (readingsLoaded_ != 0) return kResultSuccess;
  ZOMPalContext* context = fileAdapter_.context();
  ZOMPalFile* file = ZOMPal_OpenFileForRead(context, path);
  if (file == nullptr) return kResultFileOpenFailed;
  uint8_t header[kReadingHeaderBytes];
  const EngineResult read = ZOMPal_Read(context, file, sizeof header, header);
  ZOMPal_CloseFileNoCommit(context, file);
  if (read != kResultSuccess) return kResultBadData;
  readingsLoaded_ = 1;
  return kResultSuccess;
}

EngineResult UserDictionary::saveReadingFile(const char* path) {
  ZOMPalContext* context = fileAdapter_.context();
  ZOMPalFile* file = ZOMPal_CreateFile(context, path);
  if (file == nullptr) return kResultFileOpenFailed;
  uint8_t header[kReadingHeaderBytes] = {kReadingFileVersion};
  const uint32_t records = 0;
  std::memcpy(header + 1, &records, sizeof records);
  if (ZOMPal_Write(context, file, sizeof header, header) != kResultSuccess) {
    ZOMPal_CloseFileNoCommit(context, file);
    return kResultWriteFailed;
  }
  return ZOMPal_CloseFile(context, file);
}

EngineResult UserDictionary::clearReadings() {
  readingRecords_.clear();
  readingValues_.clear();
  readingsLoaded_ = 0;
  return kResultSuccess;
}

EngineResult UserDictionary::clearAndSaveReadings() {
  clearReadings();
  return saveReadingFile(secondPath_);
}
