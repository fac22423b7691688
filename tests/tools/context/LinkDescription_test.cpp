// The link file description and link_tool: pairs by WordId and by text, written in key order and
// read back by the engine's link reader.
#include "context/LinkDescription.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/context/LinkDataReader.h"
#include "engine/dictionary/DictionaryFixtures.h"

namespace {

using linkfile::LinkDescription;

TEST(LinkDescriptionTest, ParsesDirectivesAndNamesTheFirstBadLine) {
  LinkDescription description;
  std::string error;
  // Numbers are read in hex or decimal: 50331649 is 0x03000001, the key expected of the second
  // pair. A tab parts the two texts of a link, so a text can itself hold spaces.
  ASSERT_TRUE(linkfile::parseLinkDescription(
      "# a comment\n\nkind 7\nheader 1 0x20 3\npair 0x03000002 0x02000009\n"
      "link gr8\tgreat\npair 50331649 33554433\n",
      &description, error))
      << error;
  EXPECT_EQ(description.contents.kind, 7);
  EXPECT_EQ(description.contents.header[1], 0x20u);
  ASSERT_EQ(description.contents.pairs.size(), 2u);
  EXPECT_EQ(description.contents.pairs[1].key, 0x03000001u);
  ASSERT_EQ(description.textLinks.size(), 1u);
  EXPECT_EQ(description.textLinks[0].second, u"great");
  for (const char* bad : {"kind 256", "header 1 2", "pair 1", "pair x 2", "link gr8", "link\tx",
                          "links a\tb", "unknown 1"}) {
    LinkDescription refused;
    EXPECT_FALSE(linkfile::parseLinkDescription(std::string("kind 1\n") + bad, &refused, error))
        << bad;
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(error.rfind("line 2:", 0), 0u) << bad << ": " << error;
  }
}

class LinkToolTest : public ::testing::Test {
 protected:
  // The members are initialised before this body runs, so files_ can already take the writes.
  // Entries count from 1 in the order listed: l8r is entry 2 of dictionary 3, hence makeWordId(2,
  // 3) below.
  LinkToolTest() {
    sms_ = writeDictionary(3, {u"gr8", u"l8r", u"u"});
    general_ = writeDictionary(2, {u"great", u"later", u"you"});
    phrases_ = writeDictionary(11, {u"see you later"});
  }

  std::string writeDictionary(uint8_t id, const std::vector<std::u16string>& words) {
    dictionarytest::Source source;
    source.header = dictionarytest::header(id);
    for (const std::u16string& word : words) source.words.push_back({word, 0});
    return files_.write(dictionarytest::buildImage(source).bytes,
                        "d" + std::to_string(id) + ".vqd");
  }

  // Goes through the shell with the arguments unquoted, so paths must hold no spaces. std::system
  // returns a wait status, from which WEXITSTATUS takes the exit code; the tool's messages are
  // discarded.
  int run(const std::string& arguments) {
    const std::string command =
        std::string(LINK_TOOL) + " build " + arguments + " > /dev/null 2>&1";
    return WEXITSTATUS(std::system(command.c_str()));
  }

  std::string write(const std::string& name, const std::string& text) {
    const std::string path = files_.dir() / name;
    zomtest::writeFile(path, text);
    return path;
  }

  dictionarytest::DictionaryFiles files_;
  std::string sms_;
  std::string general_;
  std::string phrases_;
  // Built from files_, so it must stay declared after it.
  std::string output_ = files_.dir() / "LinkFile_US.vql";
};

TEST_F(LinkToolTest, WritesPairsByTextInKeyOrder) {
  // The keys stand in reverse, entries 3, 2 and 1, so copying the input order would fail. "see you
  // later" is only in the second --values dictionary, so its value carries id 11.
  const std::string description =
      write("links.txt", "header 4 5 6\nlink u\tyou\nlink l8r\tsee you later\nlink gr8\tgreat\n");
  ASSERT_EQ(run("--keys " + sms_ + " --values " + general_ + " --values " + phrases_ + " " +
                description + " " + output_),
            0);
  LinkDataReader reader;
  ASSERT_EQ(reader.load(output_.c_str()), 1);
  std::vector<uint64_t> pairs;
  ASSERT_EQ(reader.copyPairs(&pairs), 1);
  // The SMS dictionary's entries in order: gr8, l8r, u; general: great, later, you.
  EXPECT_EQ(pairs, (std::vector<uint64_t>{makeLinkPair(makeWordId(1, 3), makeWordId(1, 2)),
                                          makeLinkPair(makeWordId(2, 3), makeWordId(1, 11)),
                                          makeLinkPair(makeWordId(3, 3), makeWordId(3, 2))}));
  uint32_t header[3] = {};
  ASSERT_EQ(reader.headerValues(&header[0], &header[1], &header[2]), 1);
  EXPECT_EQ(header[2], 6u);
}

TEST_F(LinkToolTest, RefusesTextsNoDictionaryHolds) {
  const std::string description = write("links.txt", "link gr8\tsplendid\n");
  // Exit code 1 stands for a text that cannot be resolved, 2 for a dictionary file that is not
  // there.
  EXPECT_EQ(run("--keys " + sms_ + " --values " + general_ + " " + description + " " + output_), 1);
  EXPECT_EQ(run(description + " " + output_), 1) << "text links without dictionaries";
  EXPECT_EQ(run("--keys " + files_.dir() / "missing.vqd" + " " + description + " " + output_), 2);
  // Has to come before the next run, which succeeds and writes the same path. Pairs given by
  // number need no dictionary.
  EXPECT_FALSE(zomtest::pathExists(output_));
  EXPECT_EQ(run(write("numbers.txt", "pair 0x03000001 0x02000001\n") + " " + output_), 0);
  EXPECT_TRUE(zomtest::pathExists(output_));
}

}  // namespace
