// The locale files of the default data set, as the build makes them from data/locale/.
#include <gtest/gtest.h>

#include <string>

#include "input/LocaleRegistry.h"

namespace {

uint32_t bits(const LocaleRegistry& registry, const char16_t* tag, char16_t character) {
  const LocaleCharacterEntry* entry = registry.findCharacterEntry(tag, character);
  return entry != nullptr ? entry->properties : 0;
}

TEST(DefaultDataTest, EveryLocaleFileLoads) {
  LocaleRegistry registry;
  ASSERT_EQ(registry.loadFolder(IME_DEFAULT_DATA_DIR "/Dictionaries", "*.abn"), kResultSuccess);
  EXPECT_EQ(registry.recordCount(), 6u);
  EXPECT_EQ(registry.currentRecord()->language, kLocaleLanguageMis);
  for (const char16_t* tag : {u"engus", u"korkr", u"jpnjp", u"chitw", u"chicn"}) {
    const LocaleRecord* record = registry.findByLanguageTag(tag);
    ASSERT_NE(record, nullptr);
    EXPECT_NE(record->language, kLocaleLanguageMul);
    EXPECT_EQ(record->version, 6u);
  }
  EXPECT_EQ(registry.findByLanguageTag(u"frafr")->language, kLocaleLanguageMul);

  // Derived from the Unicode data: sentence terminals end sentences.
  EXPECT_EQ(bits(registry, u"engus", u'?') & 0x81, 0x81u);
  EXPECT_EQ(bits(registry, u"jpnjp", u'\u3002') & 0x81, 0x81u);
  EXPECT_EQ(bits(registry, u"chitw", u'\uFF01') & 0x81, 0x81u);
  EXPECT_EQ(bits(registry, u"chicn", u'\u3002') & 0x81, 0x81u);
  EXPECT_EQ(bits(registry, u"frafr", u'\u0964') & 0x81, 0x81u) << "Devanagari danda, from mul";
  // The apostrophe joins English words but not Korean ones.
  EXPECT_EQ(bits(registry, u"engus", u'\''), 0x2u);
  EXPECT_EQ(registry.findCharacterEntry(u"korkr", u'\''), nullptr);
  EXPECT_NE(localeRecordFindString(registry.findByLanguageTag(u"engus"), u"MRS"), nullptr);
}

}  // namespace
