// A small compressed dictionary file for the seed writers of the fuzz targets, made by the
// project's dictionary writer: its words (attribute 0x02) and special-character rows.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "dictionary/DictionaryWriter.h"

// Writes the dictionary to path; false, with a message on stderr, when it cannot be made.
inline bool writeSeedDictionary(const std::string& path,
                                const dictionaryfile::DictionaryHeader& header,
                                const std::vector<std::u16string>& words,
                                const std::vector<std::pair<char16_t, std::u16string>>& rows) {
  dictionaryfile::DictionaryWriter writer(header);
  for (const std::u16string& word : words) {
    if (!writer.addWord(word, 0x02)) return false;
  }
  for (const auto& [base, alternatives] : rows) writer.addSpecialRow(base, alternatives);
  std::vector<uint8_t> image;
  std::string error;
  if (!writer.finish(&image) || !dictionaryfile::writeDictionaryFile(path, image, 0, &error)) {
    std::fprintf(stderr, "%s: %s%s\n", path.c_str(), writer.error().c_str(), error.c_str());
    return false;
  }
  return true;
}
