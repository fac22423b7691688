// What the dictionary fuzz targets share: the process context, whose byte-order flag makes the
// readers take numbers big-endian, and a private folder for the files they read.
#pragma once

#include "../keyboard/FuzzTempFile.h"
#include "../zomsystem/FuzzCheck.h"
#include "zomsysmem/zomsystemcontext.h"

struct DictionaryFuzzSetup {
  ZOMSystemContext context{};
  FuzzTempFolder folder;

  DictionaryFuzzSetup() {
    context.swapFlag = 1;
    CHECK(ZOMSystem_Attach(&context) == ZOM_SUCCESS);
  }
  ~DictionaryFuzzSetup() { ZOMSystem_Detach(); }
};
