// Writes the word classes and costs of the Japanese words and the class join matrix in the layout
// engine/cjk/JapaneseCostTable.h describes (the engine maps the file and reads it in place).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "JapaneseDefaultData.h"

namespace cjktable {

// One reading of a word under one class, as a dictionary gives it.
struct JapaneseToken {
  std::u16string reading;  // hiragana
  std::u16string surface;
  uint16_t left = 0;
  uint16_t right = 0;
  int32_t cost = 0;
};

// The file's bytes: the matrix's rows, each stored as its commonest cost and the cells that
// differ from it, and the tokens of each dictionary entry (index, 1-based, by surface; entryCount
// entries in all). A token whose surface has no entry is left out; so is a token that repeats the
// classes of a cheaper one of the same reading and surface. Costs are clamped to 16 bits. The
// file records kJapaneseCountCost, which the caller baked into the costs, and the
// `dictionaryFingerprint` of the dictionary whose entries entryIndex numbers
// (DictionaryWriter::entryFingerprint). False with a message when a token's class lies outside
// the matrix.
bool writeJapaneseCostTable(const ConnectionMatrix& matrix,
                            const std::vector<JapaneseToken>& tokens,
                            const std::map<std::u16string, uint32_t>& entryIndex,
                            uint32_t entryCount, uint32_t dictionaryFingerprint,
                            std::vector<uint8_t>* out, std::string& error);

}  // namespace cjktable
