// What the data-file adapter's source files share and nobody else uses.
#pragma once

#include <cstdint>

#include "ZOMPal.h"
#include "ZOMPalFaultHook.h"

// True when a test hook makes this step fail.
bool palStepFails(ZOMPalStep step);

// Writes length bytes at the file's position into its image, growing it by the growth rule; 10
// and the failed mark when the image cannot grow (or had to be dropped before).
EngineResult palWriteToImage(ZOMPalFile* file, const void* data, uint32_t length);

// Writes the image to the disk and keeps the file open: a created file into the handle that its
// close will put in place, a changed update file through a temporary file that replaces it at
// once (its handle is then opened again). 1, or the failure, with the failed mark set.
EngineResult palFlushImage(ZOMPalFile* file);

// The binary handle is open.
bool palHandleOpen(const ZOMPalFile* file);

// Maps the reason of a failed rename of the file manager to the adapter's result.
EngineResult palRenameResult(uint32_t status);
