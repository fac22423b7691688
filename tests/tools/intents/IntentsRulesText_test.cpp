/*
 * Checks how a plain-text rules source becomes the engine's compiled intents model.
 * engineRulesText turns the text into the UTF-16 form that the engine compiles, and phraseWords
 * collects the words a dictionary must hold for the phrases. The fixture then attaches the system
 * context, hands a reference and a user dictionary to a manager and the manager to the model, and
 * queries the model file made by the build. Compiling the same rules again has to give the same
 * bytes, and rules that contradict each other have to fail without leaving a model file.
 */
#include "intents/IntentsRulesText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/dictionary/CompressedDictionary.h"
#include "engine/dictionary/DictionaryManager.h"
#include "engine/dictionary/UserDictionary.h"
#include "engine/intents/IntentModel.h"
#include "support/TempDir.h"
#include "zomsysmem/zomsystemcontext.h"

namespace {

// Opens in binary mode so that bytes are compared as they are stored. A file that cannot be opened
// gives an empty string, not an error.
std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(IntentsRulesTextTest, LinesBecomeUtf16WithCarriageReturns) {
  std::vector<uint8_t> bytes;
  std::string error;
  // Every character becomes two bytes, low byte first: C3 A9 decodes to é and is written E9 00. A
  // bare line feed gains a carriage return, while the line that already ends in CR LF does not get
  // a second one.
  ASSERT_TRUE(intentsrules::engineRulesText("#a\n\xC3\xA9\tb\r\n", &bytes, &error));
  const std::vector<uint8_t> expected{'#', 0,    'a', 0,   '\r', 0,    '\n', 0,    0xE9,
                                      0,   '\t', 0,   'b', 0,    '\r', 0,    '\n', 0};
  EXPECT_EQ(bytes, expected);
  EXPECT_FALSE(intentsrules::engineRulesText("ok\n\xC3\n", &bytes, &error));
  EXPECT_EQ(error, "line 2: not UTF-8");
}

TEST(IntentsRulesTextTest, PhraseWordsComeFromThePhraseSections) {
  // Only the phrases count. The intent name navigate, the type names go and city, the label TIME,
  // the numbers and the whole rule line must not turn up among the words. "Next Week" is split at
  // its space and lower-cased.
  const std::string rules =
      "#intents\n1\tnavigate\n#end\n#time_phrases\nNext Week\tTIME\n#end\n"
      "#actions\n#atype go\ntake me\n#end\n#entities\n#type city\nnew york\n#end\n"
      "#rules\n$go *~2 $city\n#end\n#wordnet_model\n#category 5\ntable for two\t4\n#end\n"
      "#attributes\n3\nx\tlow cost\n#end\n";
  const std::set<std::u16string> expected{u"next",  u"week", u"take", u"me",  u"new", u"york",
                                          u"table", u"for",  u"two",  u"low", u"cost"};
  EXPECT_EQ(intentsrules::phraseWords(rules), expected);
}

class DefaultIntentsDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context_.swapFlag = 1;
    ASSERT_EQ(ZOMSystem_Attach(&context_), ZOM_SUCCESS);
    ASSERT_EQ(reference_.open(IME_INTENTS_DICTIONARY_FILE), kResultSuccess);
    user_.reset(UserDictionary::create());
    // The manager is given plain pointers to both dictionaries. They are declared before it, so
    // they are destroyed after it.
    manager_.addDictionary(&reference_);
    manager_.addDictionary(user_.get());
    model_.setDictionaries(&manager_);
  }
  // The model lets go of the manager while the manager still exists; the members themselves are
  // destroyed only after TearDown has returned.
  void TearDown() override {
    model_.setDictionaries(nullptr);
    ZOMSystem_Detach();
  }

  ZOMSystemContext context_{};
  CompressedDictionary reference_;
  std::unique_ptr<UserDictionary> user_;
  DictionaryManager manager_{nullptr, 150};
  IntentModel model_;
  test::TempDir dir_;
};

TEST_F(DefaultIntentsDataTest, CompiledModelLoadsAndAnswers) {
  ASSERT_EQ(model_.load(IME_INTENTS_MODEL_FILE, u"1", u"1"), kResultSuccess);
  // Every phrase word is in the dictionary, so no word needed a model word id.
  uint32_t id = 0;
  EXPECT_EQ(model_.lookupWord(WideString(u"paris"), &id), 1);
  EXPECT_EQ(id, 0U);
  WordId paris = 0;
  WordId drive = 0;
  ASSERT_EQ(reference_.findWord(u"paris", &paris), kResultSuccess);
  ASSERT_EQ(reference_.findWord(u"drive", &drive), kResultSuccess);
  const std::vector<uint32_t> words{drive, paris};
  // The last two arguments are the first and last position in words, so (0, 0) matches drive alone
  // and (1, 1) matches paris alone. Each call gives the entity ids for that stretch, and the first
  // of them is used to walk the rules.
  const std::vector<uint16_t>* drives = model_.matchSequence(words, 0, 0);
  const std::vector<uint16_t>* cities = model_.matchSequence(words, 1, 1);
  ASSERT_NE(drives, nullptr);
  ASSERT_NE(cities, nullptr);
  // navverb, then city: the road category with the intent navigate.
  const RuleNode* node =
      model_.findRuleChild(model_.findRuleChild(nullptr, drives->front()), cities->front());
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->categoryAt(0), 0x010100U);
  EXPECT_EQ(node->intentAt(0), 1U);
  uint8_t attribute = 0;
  model_.findAttributePhrase(u"close by", &attribute);
  EXPECT_EQ(attribute, 4);
  EXPECT_EQ(model_.copyTrendingCategories().size(), 5U);
}

TEST_F(DefaultIntentsDataTest, RulesCompileToTheBuiltModel) {
  // The build's model serves as the expected output, so compiling has to be repeatable: anything
  // in the file that varied from run to run would make this comparison fail.
  ASSERT_EQ(model_.compileRules(IME_INTENTS_RULES_FILE, nullptr, nullptr), kResultSuccess);
  const std::string saved = (dir_.path() / "english_in.qvr").string();
  ASSERT_EQ(model_.save(saved.c_str()), kResultSuccess);
  EXPECT_EQ(readBytes(saved), readBytes(IME_INTENTS_MODEL_FILE));
  EXPECT_TRUE(std::filesystem::exists(IME_INTENTS_PACKAGE_FILE));
}

TEST(IntentsRulesCompileTest, RulesWithDifferingDistancesOnOneNodeAreRefused) {
  test::TempDir dir_;
  const std::string source = dir_.write("rules.txt", readBytes(IME_INTENTS_RULES_SOURCE)).string();
  std::string text = readBytes(source);
  const std::string rule = "$callverb *~1 $contact\n";
  // Without this check a changed rules source would make find return npos and the insert position
  // below would be meaningless.
  ASSERT_NE(text.find(rule), std::string::npos);
  // The new rule has the same verb and contact as the one before it, so both end on the same node,
  // but it asks for the distance *2 where the first has *~1. One node cannot keep both.
  text.insert(text.find(rule) + rule.size(), "$callverb *2 $contact\n");
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(intentsrules::engineRulesText(text, &bytes, &error));
  // The string is built from iterators because the UTF-16 bytes contain zeros, at which a C string
  // would end.
  const std::string rules =
      dir_.write("english_in.rules", std::string(bytes.begin(), bytes.end())).string();
  const std::string model = (dir_.path() / "english_in.qvr").string();
  EXPECT_FALSE(intentsrules::compileRules(rules, IME_INTENTS_DICTIONARY_FILE, model, &error));
  EXPECT_NE(error.find("distance differs"), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(model));
}

}  // namespace
