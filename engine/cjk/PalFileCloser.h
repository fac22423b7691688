// Closes a data file opened through the data-file adapter when the reader leaves its scope.
#pragma once

#include "ZOMPal.h"

struct PalFileCloser {
  ZOMPalContext* context;
  ZOMPalFile* file;
  ~PalFileCloser() {
    if (file != nullptr) ZOMPal_CloseFile(context, file);
  }
};
