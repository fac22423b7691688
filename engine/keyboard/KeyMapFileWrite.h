// writeFileAside: how the key map code writes a file. The data goes into a new file of the
// data-file adapter, which is committed beside the old one and renamed over it only when fill
// wrote everything; otherwise nothing on the disk changes.
#pragma once

#include "KeyMapStatus.h"
#include "ZOMPal.h"

// fill(context, file) writes the contents and answers whether every write succeeded.
// kKeyMapNotFound when the file cannot be created; kKeyMapWriteFailed when fill or the commit
// fails.
template <typename Fill>
KeyMapStatus writeFileAside(const char* path, Fill fill) {
  ZOMPalContext context;
  ZOMPal_InitContext(&context);
  ZOMPalFile* file = ZOMPal_CreateFile(&context, path);
  if (file == nullptr) {
    ZOMPal_ReleaseContext(&context);
    return kKeyMapNotFound;
  }
  const bool written = fill(&context, file);
  const EngineResult closed =
      written ? ZOMPal_CloseFile(&context, file) : ZOMPal_CloseFileNoCommit(&context, file);
  ZOMPal_ReleaseContext(&context);
  return written && closed == kResultSuccess ? kKeyMapOk : kKeyMapWriteFailed;
}
