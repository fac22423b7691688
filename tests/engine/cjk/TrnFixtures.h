// Transliteration tables for the tests: the Devanagari-style fixture (DevanagariTable.txt) or a
// description of the test's own, written by the project's writer into a temporary data folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cjk/TrnWriter.h"
#include "engine/cjk/TransliterationTable.h"
#include "support/TempDir.h"
#include "support/ZOMTestContext.h"

namespace trntest {

inline std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline trnfile::TrnDescription describe(const std::string& text) {
  trnfile::TrnDescription description;
  std::string error;
  EXPECT_TRUE(trnfile::parseTrnDescription(text, &description, &error)) << error;
  return description;
}

inline trnfile::TrnDescription devanagari() {
  return describe(readText(IME_SOURCE_DIR "/tests/engine/cjk/DevanagariTable.txt"));
}

inline std::vector<uint8_t> imageOf(const trnfile::TrnDescription& description,
                                    trnfile::TrnSections* sections = nullptr) {
  std::vector<uint8_t> image;
  std::string error;
  EXPECT_TRUE(trnfile::writeTrnImage(description, &image, &error, sections)) << error;
  return image;
}

class TableFolder {
 public:
  std::string folder() const { return dir_.path().string(); }
  void write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    dir_.write("Dictionaries/" + name + ".trn", std::string(bytes.begin(), bytes.end()));
  }
  EngineResult load(TransliterationTable& table, const std::vector<uint8_t>& bytes,
                    const std::string& name = "table") const {
    write(name, bytes);
    return table.load(folder().c_str(), name.c_str());
  }

 private:
  zomtest::ScopedSystemContext context_;
  test::TempDir dir_;
};

// A table from a description; the test fails when it does not load.
inline void loadTable(const TableFolder& folder, TransliterationTable& table,
                      const trnfile::TrnDescription& description) {
  ASSERT_EQ(folder.load(table, imageOf(description)), kResultSuccess);
}

}  // namespace trntest
