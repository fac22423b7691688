// An English locale file made by the project's writer whose rules write 'c' and 'k' alike, so
// that "kat" and "cat" share their first rule form; 'u' has a form of its own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "locale/LocaleDescription.h"
#include "locale/LocaleFileWriter.h"
#include "support/TempDir.h"

namespace coretest {

inline std::filesystem::path writeSoundAlikeLocale(const test::TempDir& dir) {
  localefile::LocaleFileModel model;
  std::string error;
  EXPECT_TRUE(
      localefile::parseLocaleDescription("language eng\nregion US\n"
                                         "rule a first=a\n"
                                         "rule c first=k\n"
                                         "rule k first=k\n"
                                         "rule t first=t\n"
                                         "rule u first=u\n",
                                         nullptr, model, error))
      << error;
  const std::vector<uint8_t> bytes = localefile::writeLocaleFile(model);
  return dir.write("engUS.abn", std::string(bytes.begin(), bytes.end()));
}

}  // namespace coretest
