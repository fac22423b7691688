// Reading the data files of the dictionary extras: the names of a folder's files that match a
// wildcard pattern, as the data-file adapter lists them, sorted by their bytes so that what is read
// from a folder never depends on the order in which the file system returns it.
#pragma once

#include <string>
#include <vector>

#include "EngineResult.h"
#include "ScramblingFileAdapter.h"
#include "ZOMPal.h"

// 1 with the names (without folder); 8 none matched; 16 without memory; other failures of the
// listing as ZOMPal_ListFiles answers them.
EngineResult listFolderFiles(ZOMPalContext* context, const char* folder, const char* pattern,
                             std::vector<std::string>* names);

// Opens the file descrambled (scheme 0), hands its whole image to read(data, size) and closes it
// without writing. *opened tells whether the file could be opened; an empty file gives 11.
template <typename Read>
EngineResult readFileImage(ScramblingFileAdapter& adapter, const char* path, bool* opened,
                           Read read) {
  ZOMPalContext* context = adapter.context();
  ZOMPalFile* file = adapter.openForReading(path);
  *opened = file != nullptr;
  if (file == nullptr) return kResultFileOpenFailed;
  uint32_t size = 0;
  const uint8_t* data = nullptr;
  ZOMPal_GetFileSize(context, file, &size);
  EngineResult result = kResultBadData;
  if (size > 0 && ZOMPal_GetDataAt(context, file, 0, size, &data) == kResultSuccess) {
    result = read(data, size);
  }
  ZOMPal_CloseFileNoCommit(context, file);
  return result;
}
