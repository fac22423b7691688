// The word prefix index file (".itn") of a dictionary of the default data set, made by the
// engine's own builder from the written dictionary and saved by the engine's own writer, so that
// the engine finds it beside the dictionary at its first start and builds nothing.
#pragma once

#include <string>

namespace dictionaryfile {

// Opens the dictionary file (scrambled with scheme 0, as the engine reads it), builds its prefix
// index and saves it to `indexPath`, replacing a file there only once the new one is complete.
// Attaches a system context for the time of the call when none is attached. False with a message
// in `*error` when the dictionary does not open, the index cannot be built or the file cannot be
// written.
bool writePrefixIndexFile(const std::string& dictionaryPath, const std::string& indexPath,
                          std::string* error);

}  // namespace dictionaryfile
