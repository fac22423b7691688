// The word caches of the default data set: the ".vqc" file of a dictionary made from the count
// table that dictionary_tool writes beside it, through the engine's own ContextCache, so that the
// file is exactly what the engine writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "context/CountTable.h"

namespace contextfile {

// Opens the dictionary, gives each row's entry its count after checking that the entry is the
// row's spelling, and saves the cache to outputPath (written aside and renamed into place,
// scrambled with scheme 0). The system context must be attached with its byte-order flag set.
// False with a message when the dictionary cannot be opened, a row does not match it or the file
// cannot be written.
bool makeDefaultContextFile(const std::string& dictionaryPath, const std::vector<CountRow>& rows,
                            const std::string& outputPath, std::string& error);

}  // namespace contextfile
