// The names of a folder's files that match a wildcard pattern, as the data-file adapter lists
// them, sorted by their bytes so that what is read from a folder never depends on the order in
// which the file system returns it.
#pragma once

#include <string>
#include <vector>

#include "EngineResult.h"
#include "ZOMPal.h"

// 1 with the names (without folder); 8 none matched; 16 without memory; other failures of the
// listing as ZOMPal_ListFiles answers them.
EngineResult listFolderFiles(ZOMPalContext* context, const char* folder, const char* pattern,
                             std::vector<std::string>* names);
