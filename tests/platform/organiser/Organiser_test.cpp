/*
 * Writes an active-profile file and small profile folders into a temporary directory, then checks
 * what the organiser calls answer from them. The environment variable points the code at that
 * directory, load_profile_from_file reads the active profile, and the getters serve its names
 * until release_data_profile. The loaded profile is state that outlives a single test, so the
 * fixture releases it after each one.
 */
#include <gtest/gtest.h>
#include <organiser.h>

#include "support/TempDir.h"

namespace {

class OrganiserTest : public ::testing::Test {
 protected:
  void TearDown() override { release_data_profile(); }

  test::TempDir root_;
  // Must stay below root_: members are built in declaration order, and this initialiser reads
  // root_'s path.
  test::ScopedEnv env_{"IME_ORGANISER_DIR", root_.path().string()};
};

TEST_F(OrganiserTest, ActiveIndexIsReadFromItsFile) {
  const std::pair<const char*, int> cases[] = {
      {"2\n", 2}, {" 0 ", 0}, {"7", 7}, {"-1", -1}, {"abc", -1}, {"", -1}, {"1x", -1},
  };
  EXPECT_EQ(get_profile_actived_index(), -1) << "no file";
  for (const auto& [text, index] : cases) {
    root_.write("active_profile", text);
    EXPECT_EQ(get_profile_actived_index(), index) << '"' << text << '"';
  }
}

TEST_F(OrganiserTest, LoadsTheActiveProfilesCardsInFileOrder) {
  root_.write("active_profile", "2");
  root_.write("profile2/b.vcf", "BEGIN:VCARD\nN:Second;Bo\nEND:VCARD\n");
  // Written after b.vcf, yet its two cards take indexes 0 and 1 and b.vcf's card index 2, so the
  // order follows the file names.
  root_.write("profile2/a.vcf",
              "BEGIN:VCARD\nN:First;Al\nEND:VCARD\nBEGIN:VCARD\nFN:No N\nEND:VCARD\n");
  root_.write("profile2/notes.txt", "BEGIN:VCARD\nN:Ignored;x\nEND:VCARD\n");
  root_.write("profile1/x.vcf", "BEGIN:VCARD\nN:Other;Profile\nEND:VCARD\n");

  ASSERT_EQ(load_profile_from_file(), 0);
  ASSERT_EQ(get_phonebook_count(2), 3);
  EXPECT_STREQ(get_last_name(2, 0), "First");
  EXPECT_STREQ(get_first_name(2, 0), "Al");
  EXPECT_EQ(get_first_name(2, 1), nullptr) << "a card without N has no names";
  EXPECT_EQ(get_last_name(2, 1), nullptr);
  EXPECT_STREQ(get_last_name(2, 2), "Second");

  EXPECT_EQ(get_first_name(2, 3), nullptr);
  EXPECT_EQ(get_first_name(2, -1), nullptr);
  EXPECT_EQ(get_phonebook_count(1), 0) << "only the loaded profile answers";
  EXPECT_EQ(get_first_name(1, 0), nullptr);

  release_data_profile();
  EXPECT_EQ(get_phonebook_count(2), 0);
  EXPECT_EQ(get_first_name(2, 0), nullptr);
}

TEST_F(OrganiserTest, NothingLoadsWithoutAUsableActiveProfile) {
  // "4" is a well-formed number, but it is refused as a profile just like -1 and text.
  for (const char* text : {"4", "-1", "x"}) {
    root_.write("active_profile", text);
    EXPECT_LT(load_profile_from_file(), 0) << text;
  }
  root_.write("active_profile", "0");
  EXPECT_EQ(load_profile_from_file(), 0) << "a profile without a folder is empty";
  EXPECT_EQ(get_phonebook_count(0), 0);
}

}  // namespace
