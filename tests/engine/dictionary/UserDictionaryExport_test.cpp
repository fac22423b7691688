// The export text: the words come back through the reader into an empty dictionary, the reader
// refuses files without their frame, and a failing export leaves the file at the path whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UserDictionaryFixtures.h"
#include "ZOMPalFaultHook.h"

namespace usertest {
namespace {

using namespace std::string_literals;

// Gives the low byte of each unit first and adds no byte-order mark, whatever the byte order of
// the host. U+00DF becomes DF 00, so a text of n units is 2n bytes; the byte counts in these tests
// rest on that.
std::string utf16(const std::u16string& text) {
  std::string bytes;
  for (const char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

class ExportTest : public testing::Test {
 protected:
  std::string exported() const { return files_.dir() / "words.txt"; }
  // The files are a parameter so that a test can keep a second dictionary in a folder of its own,
  // while exported() stays in the fixture's folder.
  std::unique_ptr<UserDictionary> emptyDictionary(UserFiles& files) {
    files.write(Contents{});
    return files.open();
  }
  UserFiles files_;
};

TEST_F(ExportTest, RoundTripIntoAnEmptyDictionary) {
  auto d = emptyDictionary(files_);
  // 254 units is the longest text a word may have.
  const std::u16string longWord(254, u'w');
  // The emoji takes two units, so this word is three units long and shows that surrogate pairs
  // survive the trip.
  const std::u16string words[] = {u"plain",     u"Capital",      u"NASA",        u"iPhone",
                                  u"McDonald",  u"\uD55C\uAE00", u"\U0001F600x", longWord,
                                  u"GRO\u00DF", u"\u00C9cole"};
  WordId id = 0;
  for (const std::u16string& word : words) {
    ASSERT_EQ(d->addWord(word.c_str(), word.size(), &id, 0, 0), kResultSuccess);
  }
  ASSERT_EQ(d->exportWords(exported().c_str()), kResultSuccess);
  const std::string bytes = zomtest::readFile(exported());
  // The marker has 13 letters and a line feed: 14 units, 28 bytes. The trailer is the marker spelt
  // backwards and has the same size.
  EXPECT_EQ(bytes.substr(0, 28), utf16(u"QVRExportFile\n"));
  EXPECT_EQ(bytes.substr(bytes.size() - 28), utf16(u"eliFtropxERVQ\n"));

  UserFiles other;
  auto into = emptyDictionary(other);
  std::vector<char16_t*> read;
  ASSERT_EQ(into->readImportFile(exported().c_str(), &read), kResultSuccess);
  for (char16_t* word : read) {
    ASSERT_EQ(into->addWordText(word, &id, 0), kResultSuccess);
  }
  // The strings from readImportFile belong to the caller until this call. The comparisons below
  // read only the dictionary's own entries.
  UserDictionary::releaseImportWords(&read);
  auto stored = [](const UserDictionary& dictionary) {
    std::vector<std::pair<std::u16string, uint8_t>> out;
    for (const UserWordEntry* e : dictionary.wordsByText()) out.emplace_back(e->text, e->flags);
    return out;
  };
  std::vector<std::u16string> before;
  std::vector<std::u16string> after;
  for (const UserWordEntry* e : d->wordsByText()) before.emplace_back(e->text);
  for (const UserWordEntry* e : into->wordsByText()) after.emplace_back(e->text);
  EXPECT_EQ(after, before);
  // Capitalisation comes back too, where the restored form is stored again as the same text.
  const auto a = stored(*d);
  const auto b = stored(*into);
  // The loop indexes both lists by the same i, so unequal sizes must stop the test here.
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].first != u"gro\u00DF") {
      EXPECT_EQ(a[i], b[i]) << i;
    }
  }
}

TEST_F(ExportTest, ImportFiles) {
  const std::u16string marker = u"QVRExportFile";
  const std::u16string trailer = u"eliFtropxERVQ";
  // Rows with a NUL inside carry the s suffix, because a plain literal would be cut at its first
  // NUL when joined to a string.
  struct Case {
    const char* name;
    std::string bytes;
    EngineResult result;
    std::vector<std::u16string> words;
  } cases[] = {
      {"byte-order mark",
       "\xFF\xFE" + utf16(marker + u"\na\n" + trailer + u"\n"),
       kResultBadFileHeader,
       {}},
      {"marker only", utf16(marker + u"\n"), kUserResultNoneAvailable, {}},
      {"marker and trailer", utf16(marker + u"\n" + trailer + u"\n"), kResultBadData, {}},
      {"empty", "", kResultFalse, {}},
      {"white space", utf16(u"  \n\t "), kResultBadData, {}},
      {"a word with a space comes back as two",
       utf16(marker + u"\nice cream\n" + trailer + u"\n"),
       kResultSuccess,
       {u"ice", u"cream"}},
      {"no trailer", utf16(marker + u"\na\nb\n"), kResultBadData, {}},
      // A word's text ends at a NUL: a run that begins with one is no word.
      {"a word that begins with a NUL is passed over",
       utf16(marker + u"\n\0x\nab\0cd\n"s + trailer + u"\n"),
       kResultSuccess,
       {u"ab"}},
      {"a NUL word alone between marker and trailer",
       utf16(marker + u"\n\0\n"s + trailer + u"\n"),
       kResultBadData,
       {}},
      {"a NUL word before the marker",
       utf16(u"\0\n"s + marker + u"\na\n" + trailer + u"\n"),
       kResultSuccess,
       {u"a"}},
  };
  auto d = emptyDictionary(files_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zomtest::writeFile(exported(), c.bytes);
    std::vector<char16_t*> read;
    EXPECT_EQ(d->readImportFile(exported().c_str(), &read), c.result);
    // Each text is copied up to its NUL before the release below frees the originals.
    std::vector<std::u16string> texts(read.begin(), read.end());
    EXPECT_EQ(texts, c.words);
    UserDictionary::releaseImportWords(&read);
  }
  std::vector<char16_t*> read;
  EXPECT_EQ(d->readImportFile(nullptr, &read), kResultBadArgument);
  EXPECT_EQ(d->readImportFile((files_.dir() / "none").c_str(), &read), kResultFileOpenFailed);
  // Reading fills only the vector, so d still holds no word, and an export without words is
  // refused.
  EXPECT_EQ(d->exportWords(exported().c_str()), kResultNotInitialised);
}

// Each word alone in a dictionary is exported as one line: capitalised by its letters whatever
// its first character is, and as stored when its capitals would not fit a word.
TEST_F(ExportTest, EveryWordIsWrittenAsItWasAdded) {
  // A sharp s becomes two letters in capitals. With the sign that makes 1 + 2 * 127 = 255 units,
  // one more than a word may have; the 128 capital sharp s of the last row would make 256.
  const std::u16string sharpS(127, u'\u00DF');
  const struct {
    const char* name;
    std::u16string added;
    std::u16string line;
  } cases[] = {
      {"a sign, then lower case", u"+ab", u"+ab"},
      {"a currency sign, then capitals", u"$AB", u"$AB"},
      {"a Han character, then lower case", u"\u6F22ab", u"\u6F22ab"},
      {"a sign, then mixed case", u"+Ab", u"+Ab"},
      {"a sign and 127 sharp s", u"+" + sharpS, u"+" + sharpS},
      {"capitals that become longer than a word", std::u16string(128, u'\u1E9E'),
       std::u16string(128, u'\u00DF')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case keeps the earlier words out, so the whole export can be compared.
    UserFiles files;
    auto d = emptyDictionary(files);
    WordId id = 0;
    ASSERT_EQ(d->addWord(c.added.c_str(), c.added.size(), &id, 0, 0), kResultSuccess);
    ASSERT_EQ(d->exportWords(exported().c_str()), kResultSuccess);
    EXPECT_EQ(zomtest::readFile(exported()),
              utf16(u"QVRExportFile\n" + c.line + u"\neliFtropxERVQ\n"));
  }
}

TEST_F(ExportTest, AFailingExportLeavesTheFileAtThePathWhole) {
  auto d = emptyDictionary(files_);
  WordId id = 0;
  d->addWordText(u"word", &id, 0);
  // A file must already be at the path, or there would be nothing for a failed export to preserve.
  zomtest::writeFile(exported(), "old contents");
  struct Fault {
    int target;
    int seen = 0;
    static bool hook(ZOMPalStep, void* user) {
      auto* self = static_cast<Fault*>(user);
      // Fails one step only: with target 2 the calls numbered 0 and 1 pass, 2 fails and the later
      // ones pass, so cleanup after the failure runs normally.
      return self->seen++ == self->target;
    }
  };
  // Each round fails the next step in turn, until a round ends before its target is reached.
  for (int target = 0;; ++target) {
    SCOPED_TRACE(target);
    Fault fault{target};
    ZOMPal_SetFaultHook(&Fault::hook, &fault);
    const EngineResult result = d->exportWords(exported().c_str());
    // The hook points at this round's local Fault, so it must be cleared before that goes out of
    // scope.
    ZOMPal_SetFaultHook(nullptr, nullptr);
    // No step failed: an export of five steps leaves seen at 5 when target is 5. That round must
    // succeed, and it ends the loop.
    if (fault.seen <= target) {
      EXPECT_EQ(result, kResultSuccess);
      break;
    }
    // Whole: the old file, or the new one when only its backup could not be removed.
    const std::string now = zomtest::readFile(exported());
    if (result != kResultSuccess && now != "old contents") {
      EXPECT_EQ(now.substr(0, 26), utf16(u"QVRExportFile"));
      // The marker and trailer lines take 28 bytes each, and "word" with its line feed is five
      // units, 10 bytes: 66 in all.
      EXPECT_EQ(now.size(), 28u * 2 + 10u);
    }
    // A round may have replaced the file, so the old contents are put back for the next one.
    zomtest::writeFile(exported(), "old contents");
  }
}

}  // namespace
}  // namespace usertest
