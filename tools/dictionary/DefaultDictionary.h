// Makes a dictionary of the default data set from its description (DictionaryDescription.h): the
// words of its Debian source, its special-character rows, the image and the count table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dictionary/DictionaryDescription.h"

namespace dictionaryfile {

struct DefaultDictionary {
  std::vector<uint8_t> image;  // unscrambled
  // One line per entry in entry order: entry index, spelling, count, tab-separated, UTF-8.
  std::string countTable;
  std::vector<std::string> inputs;  // every file read
  size_t wordCount = 0;
  size_t skipped = 0;                // source entries left out
  uint32_t blocksPerCodec[11] = {};  // how many blocks took each codec type
};

// `unicodeFolder` holds UnicodeData.txt, read only for "rows decomposition". False with a message
// when a source cannot be read or the writer refuses the words.
bool makeDefaultDictionary(const DictionaryDescription& description,
                           const std::string& unicodeFolder, DefaultDictionary* out,
                           std::string& error);

}  // namespace dictionaryfile
