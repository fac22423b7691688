// What the corrected-search tests of both converters set up: a key map written and indexed, an
// edit-distance matrix over it, and a key-prefix image written and loaded into the dictionary.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/dictionary/CompressedDictionary.h"
#include "engine/keyboard/EditDistanceMatrix.h"
#include "input/KeyMapIndex.h"
#include "support/KeyMapFiles.h"
#include "support/KeyPrefixFiles.h"

namespace cjktest {

struct MatrixDeleter {
  void operator()(EditDistanceMatrix* matrix) const { EditDistanceMatrix::destroy(&matrix); }
};
using MatrixPtr = std::unique_ptr<EditDistanceMatrix, MatrixDeleter>;

// Writes the keys as a key map file, loads and indexes it, and makes a matrix over it.
inline void setUpKeys(const std::string& path, uint16_t keyboardType,
                      const std::vector<keymapfiles::Key>& keys, KeyMapIndex* keyMap,
                      MatrixPtr* matrix) {
  std::ofstream(path) << keymapfiles::keyMapText(keyboardType, keys);
  ASSERT_TRUE(keyMap->load(path.c_str(), KeyMap::kLoadFull));
  ASSERT_EQ(keyMap->buildIndexes(nullptr), kResultSuccess);
  EditDistanceMatrix* made = nullptr;
  ASSERT_EQ(EditDistanceMatrix::create(&made), kResultSuccess);
  matrix->reset(made);
  (*matrix)->setKeyMap(keyMap);
}

// Writes the image to the path and loads it as the dictionary's key-prefix table.
inline void attachKeyPrefixImage(const keyprefixfiles::Image& image, const std::string& path,
                                 CompressedDictionary* dictionary, KeyMapIndex* keyMap) {
  const std::vector<uint8_t> bytes = keyprefixfiles::bytes(image);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  ZOMPalContext context{};
  ASSERT_EQ(dictionary->loadCorrectionRules(ZOMPal_OpenFileForRead(&context, path.c_str()), keyMap,
                                            path.c_str()),
            kResultSuccess);
}

}  // namespace cjktest
