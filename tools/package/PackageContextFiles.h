// The context files a data package brings for its dictionaries. An upgrade loads all three context
// files ("<name>_0.vqc" word counts, "_1" pairs, "_2" three-word contexts, in the context folder)
// of every dictionary a package brings, so a package must carry them: those its description does
// not give are made here with zero counts, through the engine's own ContextCache.
#pragma once

#include <string>

#include "package/PackageWriter.h"

namespace packagefile {

// Appends a context-file entry (kind 2) for each of the three files of every dictionary entry
// (kind 1) that the package does not already carry, ignoring the case of the names. The system
// context must be attached with its byte-order flag set; workFolder is an existing folder for the
// files made on the way. False with a message when a dictionary does not open or a file cannot
// be made.
bool addEmptyContextFiles(Package* package, const std::string& workFolder, std::string* error);

}  // namespace packagefile
