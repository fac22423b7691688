/*
 * Checks how application ids map to socket paths and back, and how the runtime directory is chosen
 * and prepared. The mapping tests work on strings alone, while the preparation tests use real
 * directories.
 */
#include "frame/RuntimeDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/TempDir.h"

namespace {

TEST(RuntimeDirTest, AppIdOfPathAcceptsOnlyEndpointNames) {
  struct Case {
    const char* path;
    std::optional<unsigned short> id;
  };
  // Only the exact spelling that endpointPath() produces is accepted, directly inside the given
  // directory. That is why 015 and +15 yield no id although both read as 15, and 65536 is one more
  // than an unsigned short holds.
  const Case cases[] = {
      {"/r/app-15.sock", 15},
      {"/r/app-1010.sock", 1010},
      {"/r/app-65535.sock", 65535},
      {"/r/app-015.sock", {}},
      {"/r/app-+15.sock", {}},
      {"/r/app-65536.sock", {}},
      {"/r/app-.sock", {}},
      {"/r/app-15", {}},
      {"/other/app-15.sock", {}},
      {"/r/sub/app-15.sock", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(frame::appIdOfPath("/r", c.path), c.id) << c.path;
  EXPECT_EQ(frame::endpointPath("/r", 15), "/r/app-15.sock");
}

TEST(RuntimeDirTest, PrepareCreatesParentsAndTightensAnExistingDirectory) {
  test::TempDir tmp;
  const std::string nested = (tmp.path() / "a/b/ipc").string();
  ASSERT_TRUE(frame::prepareRuntimeDir(nested));

  const std::string loose = (tmp.path() / "loose").string();
  ASSERT_EQ(mkdir(loose.c_str(), 0777), 0);
  // The umask filters the mode given to mkdir, for example 0777 to 0755 under 022; chmod is not
  // filtered.
  chmod(loose.c_str(), 0777);
  ASSERT_TRUE(frame::prepareRuntimeDir(loose));
  struct stat info {};
  ASSERT_EQ(stat(loose.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(RuntimeDirTest, PrepareRefusesAFileOrASymlink) {
  test::TempDir tmp;
  const auto file = tmp.write("file", "x");
  EXPECT_FALSE(frame::prepareRuntimeDir(file.string()));
  const auto link = tmp.path() / "link";
  // The target is a real directory, so the refusal is due to the link itself.
  std::filesystem::create_directory_symlink(tmp.path(), link);
  EXPECT_FALSE(frame::prepareRuntimeDir(link.string()));
}

TEST(RuntimeDirTest, TheEnvironmentOverridesTheDefault) {
  {
    test::ScopedEnv env(frame::kRuntimeDirEnv, "/somewhere/else");
    EXPECT_EQ(frame::runtimeDir(), "/somewhere/else");
  }
  test::ScopedEnv empty(frame::kRuntimeDirEnv, "");
  EXPECT_EQ(frame::runtimeDir(), frame::kDefaultRuntimeDir);
}

}  // namespace
