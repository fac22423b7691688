/*
 * Checks how one data folder is turned into the paths for six roles. With separate folders the
 * roles share three subfolders; in the flat layout each role gets the folder itself. The status
 * tells whether the folder was accepted, and without one the paths are null.
 */
#include "engine/command/DataFolderSet.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

// Copies the paths into strings so that whole sets can be compared. Null becomes "(null)", as a
// std::string cannot be built from it.
std::array<std::string, DataFolderSet::kRoleCount> rolesOf(const DataFolderSet& set) {
  std::array<std::string, DataFolderSet::kRoleCount> roles;
  for (int i = 0; i < DataFolderSet::kRoleCount; ++i) {
    roles[i] = set.paths()[i] != nullptr ? set.paths()[i] : "(null)";
  }
  return roles;
}

TEST(DataFolderSetTest, SeparateFoldersWithAndWithoutFinalSlash) {
  const std::array<std::string, 6> expected = {"/data/base/Keyboard", "/data/base/Help",
                                               "/data/base/Help",     "/data/base/Lang",
                                               "/data/base/Lang",     "/data/base/Lang"};
  for (const char* folder : {"/data/base", "/data/base/"}) {
    SCOPED_TRACE(folder);
    DataFolderSet set(folder, false);
    EXPECT_EQ(set.status(), 0u);
    EXPECT_EQ(rolesOf(set), expected);
  }
}

TEST(DataFolderSetTest, FlatLayoutUsesTheFolderItselfForEveryRole) {
  // Both spellings give the same paths, so a final slash is dropped even when nothing is appended.
  for (const char* folder : {"/data/base", "/data/base/"}) {
    SCOPED_TRACE(folder);
    DataFolderSet set(folder, true);
    EXPECT_EQ(set.status(), 0u);
    std::array<std::string, 6> expected;
    expected.fill("/data/base");
    EXPECT_EQ(rolesOf(set), expected);
  }
}

TEST(DataFolderSetTest, MissingFolderGivesNoPaths) {
  // The cast gives both list elements one type; a bare nullptr would not compile here.
  for (const char* folder : {"", static_cast<const char*>(nullptr)}) {
    DataFolderSet set(folder, false);
    EXPECT_EQ(set.status(), 0xC1010005u);
    std::array<std::string, 6> expected;
    expected.fill("(null)");
    EXPECT_EQ(rolesOf(set), expected);
  }
}

TEST(DataFolderSetTest, LongFoldersKeepEveryFolderName) {
  // The engine accepts data folders of up to 248 characters; the derived paths then pass 255.
  const std::string folder = "/" + std::string(247, 'd');
  DataFolderSet set(folder.c_str(), false);
  ASSERT_EQ(set.status(), 0u);
  // The longest case: 248 characters plus the 9 of "/Keyboard" make 257.
  EXPECT_EQ(set.path(DataFolderSet::kKeyMapFolder), folder + "/Keyboard");
  EXPECT_EQ(set.path(DataFolderSet::kHelpFolder), folder + "/Help");
  EXPECT_EQ(set.path(DataFolderSet::kLanguageFolder), folder + "/Lang");
}

TEST(DataFolderSetTest, ClearForgetsThePaths) {
  DataFolderSet set("/data/base", false);
  set.clear();
  EXPECT_EQ(set.path(DataFolderSet::kKeyMapFolder), nullptr);
  EXPECT_EQ(set.path(DataFolderSet::kLanguageFolder3), nullptr);
}

}  // namespace
