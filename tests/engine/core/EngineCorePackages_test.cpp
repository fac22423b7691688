// The installed package list the core keeps: listed at initialisation from the scrambled packages
// of the dictionaries folder, and searched by language code over five units, then three.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "CoreFakes.h"
#include "engine/core/EngineCore.h"
#include "engine/install/InstallFixtures.h"

namespace {

TEST(EngineCorePackagesTest, AnInstalledPackageServesItsLanguageByFiveThenThreeUnits) {
  installtest::InstallFolder dir;
  dir.put("appmapping.txt", "default:sms\n");
  packagefile::Package package = installtest::simplePackage("engPH.vqd");
  package.type = kPackageTypeScrambled;
  package.dictionaryId = 4;
  package.language = u"en-PH";
  dir.writePackage("Dictionaries/phrases.vqi", package);
  const std::string lang = dir / "Lang";
  EngineCreateSettings settings = coretest::creationSettings();
  settings.keyMapFolder = lang.c_str();
  settings.flatLayout = 0;
  EngineCore core;
  ASSERT_EQ(core.initialize(nullptr, dir.path().c_str(), &settings), kResultSuccess);
  ASSERT_EQ(core.installedPackageCount(), 1u);

  const struct {
    const char16_t* code;
    EngineResult result;
  } cases[] = {{u"en-PH", kResultSuccess},
               {u"EN-ph", kResultSuccess},
               {u"en-GB", kResultSuccess},
               {u"fr-FR", kResultNameNotFound}};
  for (const auto& c : cases) {
    uint8_t id = 0;
    NarrowString path;
    EXPECT_EQ(core.findPackageForLanguage(c.code, &id, &path), c.result);
    if (c.result != kResultSuccess) continue;
    EXPECT_EQ(id, 4);
    EXPECT_STREQ(path.cStr(), (dir / "Dictionaries/phrases.vqi").c_str());
  }
  uint8_t installed = 9;
  EXPECT_EQ(core.isPackageInstalled(4, &installed), kResultSuccess);
  EXPECT_EQ(installed, 1);
  EXPECT_EQ(core.isPackageInstalled(5, &installed), kResultSuccess);
  EXPECT_EQ(installed, 0);
}

}  // namespace
