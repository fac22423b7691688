#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "IntentTestModel.h"
#include "base/ZOMPalFaultHook.h"
#include "intents/WordTokenizer.h"
#include "support/ZOMReplaceFaults.h"

namespace {

using intentstest::baseRules;
using intentstest::Lines;
using intentstest::replaced;
using PalFaults = zomtest::BasicFaultInjector<&ZOMPal_SetFaultHook>;

std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The words of every line, lower-cased as the model reads them.
std::vector<std::u16string> wordsOf(const Lines& lines) {
  std::vector<std::u16string> words;
  for (const std::u16string& line : lines) {
    WordTokenizer tokenizer;
    tokenizer.setText(line.c_str(), static_cast<int64_t>(line.size()));
    tokenizer.rewind();
    std::u16string word;
    while (nextLowerCaseWord(tokenizer, &word)) words.push_back(word);
  }
  return words;
}

// The default rules as the intents tool reads them: UTF-8 lines.
Lines defaultRules() {
  std::ifstream in(IME_INTENTS_RULES_SOURCE);
  Lines lines;
  std::string line;
  while (std::getline(in, line)) {
    std::u16string units;
    for (size_t i = 0; i < line.size();) {
      const auto byte = static_cast<unsigned char>(line[i]);
      const int extra = byte < 0x80 ? 0 : byte < 0xE0 ? 1 : byte < 0xF0 ? 2 : 3;
      char32_t code = extra == 0 ? byte : byte & (0x3F >> extra);
      for (int k = 1; k <= extra && i + k < line.size(); ++k)
        code = (code << 6) | (line[i + k] & 0x3F);
      i += extra + 1;
      if (code >= 0x10000) {
        units += static_cast<char16_t>(0xD7C0 + (code >> 10));
        units += static_cast<char16_t>(0xDC00 | (code & 0x3FF));
      } else {
        units += static_cast<char16_t>(code);
      }
    }
    lines.push_back(units);
  }
  return lines;
}

void expectSameShape(const RuleBuildNode& built, const RuleNode& loaded) {
  EXPECT_EQ(built.key, loaded.key);
  EXPECT_EQ(built.distanceRange, loaded.distanceRange);
  ASSERT_EQ(built.outcomes.size(), loaded.outcomeCount);
  for (size_t i = 0; i < built.outcomes.size(); ++i)
    EXPECT_EQ(built.outcomes[i], loaded.outcomes[i]);
  ASSERT_EQ(built.children.size(), loaded.childCount);
  for (size_t i = 0; i < built.children.size(); ++i)
    expectSameShape(*built.children[i], *loaded.child(static_cast<uint16_t>(i)));
}

class IntentModelFileTest : public ::testing::Test, public intentstest::ModelFixture {
 protected:
  std::string qvr() const { return path("english_in.qvr"); }

  // Everything a lookup answers for the words and sequences of the rules.
  std::vector<std::string> answers(const Lines& lines) {
    std::vector<std::string> out;
    for (const std::u16string& word : wordsOf(lines))
      out.push_back(std::to_string(modelWord(word)));
    for (const auto& [ids, rules] : sequences_) {
      const auto* found = model_.matchSequence(ids, 0, ids.size() - 1);
      std::string text;
      for (const uint16_t rule : found != nullptr ? *found : std::vector<uint16_t>{})
        text += std::to_string(rule) + ",";
      out.push_back(text);
    }
    for (const auto& [ids, weights] : weighted_) {
      model_.clearNgramTable();
      model_.addNgram(ids);
      std::string text;
      for (const CategoryWeight& weight : weights)
        text += std::to_string(model_.ngramCount(weight.category)) + ",";
      out.push_back(text + std::to_string(model_.topNgramId()));
    }
    return out;
  }

  void expectRoundTrip(const Lines& lines) {
    ASSERT_EQ(compile(lines), 1);
    sequences_ = model_.ruleIdMap();
    weighted_ = model_.categoryPhraseMap();
    ASSERT_FALSE(sequences_.empty());
    const std::vector<std::string> compiled = answers(lines);
    ASSERT_EQ(model_.save(qvr().c_str()), 1);
    IntentModel loaded;
    loaded.setDictionaries(&manager_);
    ASSERT_EQ(loaded.load(qvr().c_str(), u"1", nullptr), 1);
    ASSERT_NE(model_.ruleBuildTree().rootNode(), nullptr);
    expectSameShape(*model_.ruleBuildTree().rootNode(), *loaded.ruleTreeRoot());
    ASSERT_EQ(model_.load(qvr().c_str(), nullptr, nullptr), 1);
    EXPECT_EQ(answers(lines), compiled);
  }

  RuleIdMap sequences_;
  CategoryPhraseMap weighted_;
};

TEST_F(IntentModelFileTest, SavedModelAnswersAsCompiled) { expectRoundTrip(baseRules()); }

TEST_F(IntentModelFileTest, DefaultRulesAnswerAsCompiled) {
  Lines lines = defaultRules();
  ASSERT_GT(lines.size(), 100U);
  // The test dictionary knows other words than the default one: the version is its own.
  lines[1] = u"#dict_version 1";
  expectRoundTrip(lines);
}

TEST_F(IntentModelFileTest, VersionChecksOfTheLoad) {
  ASSERT_EQ(compile(replaced(baseRules(), u"#file_version 1", {u"#file_version 7b"})), 1);
  ASSERT_EQ(model_.save(qvr().c_str()), 1);
  const std::string saved = readBytes(qvr());
  std::string five = saved;
  five[0] = 5;
  const struct {
    const char* what;
    std::string bytes;
    const char16_t* dictionary;
    const char16_t* file;
    EngineResult result;
  } cases[] = {
      {"as saved", saved, u"1", u"7B", 1},
      {"format version 5", five, nullptr, nullptr, 123},
      {"other dictionary version", saved, u"2", nullptr, 121},
      {"other file version", saved, nullptr, u"8", 122},
      {"expected file version of value 0", saved, nullptr, u"x", 1},
  };
  for (const auto& c : cases) {
    writeBytes(qvr(), c.bytes);
    EXPECT_EQ(model_.load(qvr().c_str(), c.dictionary, c.file), c.result) << c.what;
    EXPECT_EQ(model_.isLoaded(), c.result == 1) << c.what;
  }
  EXPECT_EQ(model_.load(path("absent.qvr").c_str(), nullptr, nullptr), 8);
}

// Every length near both ends, and a prime stride in between: the trie images make up most of
// the file, and each load of it costs milliseconds under the sanitizers. The fuzz target of the
// reader covers the lengths in between.
TEST_F(IntentModelFileTest, TruncationsLeaveAnEmptyModel) {
  ASSERT_EQ(compile(baseRules()), 1);
  ASSERT_EQ(model_.save(qvr().c_str()), 1);
  const std::string saved = readBytes(qvr());
  for (size_t length = 0; length < saved.size();
       length += length < 64 || length + 64 >= saved.size() ? 1 : 31) {
    writeBytes(qvr(), saved.substr(0, length));
    EXPECT_NE(model_.load(qvr().c_str(), nullptr, nullptr), 1) << length;
    EXPECT_FALSE(model_.isLoaded()) << length;
    EXPECT_EQ(modelWord(u"paris"), 0U) << length;
    EXPECT_EQ(model_.findRuleChild(nullptr, 4), nullptr) << length;
    EXPECT_TRUE(model_.copyTrendingCategories().empty()) << length;
  }
}

TEST_F(IntentModelFileTest, OverlongTextsAreRefused) {
  ASSERT_EQ(compile(baseRules()), 1);
  ASSERT_EQ(model_.save(qvr().c_str()), 1);
  std::string bytes = readBytes(qvr());
  // Version "1", file version "1", one intent: the first name's length lies at offset 24.
  ASSERT_EQ(bytes[24], 8);  // "navigate"
  bytes[24] = static_cast<char>(255);
  writeBytes(qvr(), bytes);
  EXPECT_EQ(model_.load(qvr().c_str(), nullptr, nullptr), 23);
  EXPECT_FALSE(model_.isLoaded());
}

TEST_F(IntentModelFileTest, UndefinedTrendingCategoryClearsTheModel) {
  ASSERT_EQ(compile(replaced(baseRules(), u"257", {u"999"})), 1);
  ASSERT_EQ(model_.save(qvr().c_str()), 1);
  EXPECT_EQ(model_.load(qvr().c_str(), nullptr, nullptr), 0);
  EXPECT_FALSE(model_.isLoaded());
  CategoryEntry entry;
  model_.getCategoryEntry(257, &entry);
  EXPECT_TRUE(entry.name.empty());
}

TEST_F(IntentModelFileTest, RulesWithoutAnyRuleLoad) {
  ASSERT_EQ(
      compileAndLoad(replaced(
          replaced(replaced(baseRules(), u"$date *~2 $city", {}), u"$bookverb", {}), u"$city", {})),
      1);
  EXPECT_EQ(model_.findRuleChild(nullptr, 4), nullptr);
  EXPECT_NE(modelWord(u"paris"), 0U);
  uint8_t id = 0;
  model_.findAttributePhrase(u"fast", &id);
  EXPECT_EQ(id, 5);
}

TEST_F(IntentModelFileTest, AFailedSaveKeepsTheOldFile) {
  ASSERT_EQ(compile(baseRules()), 1);
  ASSERT_EQ(model_.save(qvr().c_str()), 1);
  const std::string old = readBytes(qvr());
  ASSERT_EQ(compile(replaced(baseRules(), u"paris", {u"paris", u"rome"})), 1);
  std::set<ZOMReplaceStep> steps;
  {
    PalFaults observer({}, [&](ZOMReplaceStep step) { steps.insert(step); });
    ASSERT_EQ(model_.save(qvr().c_str()), 1);
  }
  const std::string fresh = readBytes(qvr());
  ASSERT_NE(fresh, old);
  for (const ZOMReplaceStep step : steps) {
    SCOPED_TRACE(zomtest::stepName(step));
    writeBytes(qvr(), old);
    EngineResult result = 0;
    {
      PalFaults fault({step});
      result = model_.save(qvr().c_str());
    }
    const std::string stands = readBytes(qvr());
    EXPECT_TRUE(stands == old || stands == fresh);
    if (result != 1 && step != ZOMReplaceStep::kDeleteBackup) {
      EXPECT_EQ(stands, old);
    }
  }
}

// Rule trees written record by record: a count or a depth beyond what a file may hold is
// refused before anything is allocated for it.
class RuleTreeFileTest : public ::testing::Test {
 protected:
  EngineResult readTree(const std::function<void(QvrWriter&)>& write, RuleTree* into = nullptr) {
    const std::string file = (dir_.path() / "tree.bin").string();
    ZOMPalContext context;
    ZOMPalFile* out = ZOMPal_CreateFile(&context, file.c_str());
    QvrWriter writer(&context, out);
    write(writer);
    EXPECT_EQ(ZOMPal_CloseFile(&context, out), 1);
    ZOMPalFile* in = ZOMPal_OpenFileForRead(&context, file.c_str());
    QvrReader reader(&context, in);
    RuleTree own;
    RuleTree& tree = into != nullptr ? *into : own;
    const EngineResult result = tree.read(reader, kIntentFormatVersion);
    ZOMPal_CloseFileNoCommit(&context, in);
    return result;
  }
  static void node(QvrWriter& writer, uint32_t key, uint32_t children) {
    writer.put32(key);
    writer.put8(0);
    writer.put8(0);
    writer.put32(children);
  }
  test::TempDir dir_;
};

TEST_F(RuleTreeFileTest, CountsAndDepthAreBounded) {
  const struct {
    const char* what;
    std::function<void(QvrWriter&)> write;
    EngineResult result;
  } cases[] = {
      {"a chain 64 deep",
       [](QvrWriter& w) {
         for (uint32_t i = 0; i <= 64; ++i) node(w, i, i < 64 ? 1 : 0);
       },
       1},
      {"a chain 65 deep",
       [](QvrWriter& w) {
         for (uint32_t i = 0; i <= 65; ++i) node(w, i, i < 65 ? 1 : 0);
       },
       23},
      {"70000 children", [](QvrWriter& w) { node(w, 0, 70000); }, 23},
      {"more children than bytes",
       [](QvrWriter& w) {
         node(w, 0, 60000);
         node(w, 1, 0);
       },
       11},
      {"outcomes past the end",
       [](QvrWriter& w) {
         w.put32(0);
         w.put8(200);
       },
       11},
  };
  for (const auto& c : cases) EXPECT_EQ(readTree(c.write), c.result) << c.what;
}

// The loaded tree is searched by halves: every child is found whatever order the file holds.
TEST_F(RuleTreeFileTest, ChildrenOutOfKeyOrderAreAllFound) {
  const std::vector<uint32_t> keys = {9, 3, 7, 1, 5};
  RuleTree tree;
  EXPECT_EQ(readTree(
                [&](QvrWriter& w) {
                  node(w, 0, static_cast<uint32_t>(keys.size()));
                  for (const uint32_t key : keys) node(w, key, 0);
                },
                &tree),
            1);
  for (const uint32_t key : keys) {
    const RuleNode* child = tree.findChild(tree.root(), key);
    ASSERT_NE(child, nullptr) << key;
    EXPECT_EQ(child->key, key);
  }
  EXPECT_EQ(tree.findChild(tree.root(), 4), nullptr);
}

}  // namespace
