#include "intents/IntentModel.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "IntentTestModel.h"

namespace {

using intentstest::baseRules;
using intentstest::Lines;
using intentstest::replaced;

class IntentModelTest : public ::testing::Test, public intentstest::ModelFixture {};

TEST(PluralFormTest, EndingsTakeTheirPlural) {
  const struct {
    const char16_t* word;
    const char16_t* plural;
  } cases[] = {
      {u"city", u"cities"}, {u"box", u"boxes"}, {u"church", u"churches"},
      {u"dish", u"dishes"}, {u"bus", u"buses"}, {u"day", u"days"},
      {u"key", u"keys"},    {u"y", u"ies"},     {u"h", u"hs"},
      {u"car", u"cars"},    {u"", u""},
  };
  for (const auto& c : cases) {
    std::u16string word = c.word;
    pluralForm(&word);
    EXPECT_EQ(word, c.plural) << std::string(c.word,
                                             c.word + std::char_traits<char16_t>::length(c.word));
  }
}

TEST_F(IntentModelTest, HeaderLinesAreChecked) {
  const struct {
    const char* what;
    std::u16string version;
    std::u16string dictionary;
    std::u16string file;
    const char16_t* expectedDictionary;
    const char16_t* expectedFile;
    EngineResult result;
    uint32_t formatVersion;
  } cases[] = {
      {"all three", u"#version 6", u"#dict_version 1", u"#file_version 1", nullptr, nullptr, 1, 6},
      {"no version line", u"; no version", u"#dict_version 1", u"#file_version 1", nullptr, nullptr,
       1, 0},
      {"version 5", u"#version 5", u"#dict_version 1", u"#file_version 1", nullptr, nullptr, 23, 0},
      {"no dictionary version", u"#version 6", u"; none", u"#file_version 1", nullptr, nullptr, 121,
       0},
      {"other dictionary version", u"#version 6", u"#dict_version 2", u"#file_version 1", nullptr,
       nullptr, 121, 0},
      {"expected dictionary version", u"#version 6", u"#dict_version 1", u"#file_version 1", u"1",
       nullptr, 1, 6},
      {"unexpected dictionary version", u"#version 6", u"#dict_version 1", u"#file_version 1",
       u"01", nullptr, 121, 0},
      {"file version in other case", u"#version 6", u"#dict_version 1", u"#file_version v1a",
       nullptr, u"V1A", 1, 6},
      {"other file version", u"#version 6", u"#dict_version 1", u"#file_version 1", nullptr, u"2",
       122, 0},
  };
  for (const auto& c : cases) {
    Lines lines = baseRules();
    lines[0] = c.version;
    lines[1] = c.dictionary;
    lines[2] = c.file;
    EXPECT_EQ(compile(lines, c.expectedDictionary, c.expectedFile), c.result) << c.what;
    EXPECT_EQ(model_.isLoaded(), c.result == 1) << c.what;
    EXPECT_EQ(model_.formatVersion(), c.formatVersion) << c.what;
  }
}

TEST_F(IntentModelTest, SectionReadersFollowTheLineRules) {
  const struct {
    const char* what;
    Lines lines;
    EngineResult result;
  } cases[] = {
      {"well-formed", baseRules(), 1},
      {"comments inside sections", replaced(baseRules(), u"1\tnavigate", {u";c", u"1\tnavigate"}),
       1},
      {"missing end", replaced(baseRules(), u"#end", {}), 0},
      {"duplicate intent", replaced(baseRules(), u"3\tbook", {u"3\tbook", u"3\tagain"}), 0},
      {"category without tab", replaced(baseRules(), u"258\t2\tfood", {u"258"}), 0},
      {"time phrase without tab", replaced(baseRules(), u"tomorrow\tt", {u"tomorrow"}), 0},
      {"type code above 255", replaced(baseRules(), u"city\t2", {u"city\t256"}), 0},
      {"negative type code", replaced(baseRules(), u"city\t2", {u"city\t-1"}), 0},
      {"type without tab", replaced(baseRules(), u"city\t2", {u"city"}), 0},
      {"undefined entity type", replaced(baseRules(), u"#type city", {u"#type town"}), 0},
      {"stray # line ends trending",
       [] {
         Lines lines = replaced(baseRules(), u"257", {u"257", u"#other"});
         lines.erase(std::find(lines.begin(), lines.end(), u"#other") + 1);
         return lines;
       }(),
       1},
      {"stray # line leaves trending's end to the mapping",
       replaced(baseRules(), u"257", {u"#other", u"257"}), 0},
      {"empty line without carriage return", replaced(baseRules(), u"3\tbook", {u"\n"}), 0},
      {"mapping value after the tab is 0", replaced(baseRules(), u"257\t1,3", {u"257\t0,3"}), 0},
      {"mapping without tab", replaced(baseRules(), u"257\t1,3", {u"257"}), 0},
      {"weighted word without tab", replaced(baseRules(), u"pizza\t3", {u"pizza"}), 0},
      {"range without tabs", replaced(baseRules(), u"speed\t5\t20", {u"speed"}), 0},
      {"stray # line in attribute ids", replaced(baseRules(), u"258\t3,5", {u"#x", u"258\t3,5"}),
       3},
      {"no attribute phrase",
       replaced(replaced(replaced(baseRules(), u"x\tcheap", {}), u"x\tlow cost", {}), u"x\tfast",
                {}),
       0},
      {"bad rule", replaced(baseRules(), u"$city", {u"city"}), 23},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(compile(c.lines), c.result) << c.what;
    EXPECT_EQ(model_.isLoaded(), c.result == 1) << c.what;
  }
}

TEST_F(IntentModelTest, MissingTrendingSectionTakesTheMappingHeaderWithIt) {
  Lines lines = baseRules();
  lines = replaced(lines, u"#trendingcategories", {});
  lines = replaced(lines, u"257", {});
  // The trending reader consumes the mapping's header and stops; the mapping reader then meets
  // its "#end" without a header.
  auto end = std::find(lines.begin(), lines.end(), u"#Category_Intent_Mapping");
  ASSERT_NE(end, lines.end());
  lines.erase(end - 1);
  EXPECT_EQ(compile(lines), 0);
}

TEST_F(IntentModelTest, SectionValuesReachTheModel) {
  Lines lines = replaced(baseRules(), u"257\t1,3", {u"257\t1,3", u"5\t2,0,3"});
  lines = replaced(lines, u"pizza\t3", {u"pizza\t300", u"fast pizza\t0"});
  lines = replaced(lines, u"city\t2", {u"city\t2", u"x\n", u"town\t7"});
  ASSERT_EQ(compileAndLoad(lines), 1);

  ASSERT_NE(model_.categoryIntents(5), nullptr);
  EXPECT_EQ(*model_.categoryIntents(5), (std::vector<int32_t>{3, 2}));
  EXPECT_EQ(*model_.categoryIntents(257), (std::vector<int32_t>{3, 1}));
  // The empty "#types" line took id 6, so town is 7.
  uint8_t code = 0;
  EXPECT_TRUE(model_.getTypeCode(7, &code));
  EXPECT_EQ(code, 7);
  EXPECT_FALSE(model_.getTypeCode(6, &code));
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(model_.isTypeRule(4));
  EXPECT_TRUE(model_.isTypeRule(7));
  EXPECT_FALSE(model_.isTypeRule(8));
  EXPECT_TRUE(model_.isTimePhraseRule(2));
  EXPECT_FALSE(model_.isTimePhraseRule(3));

  const std::vector<uint32_t> pizza{id(u"pizza")};
  EXPECT_TRUE(model_.addNgram(pizza));
  EXPECT_EQ(model_.ngramCount(258), 255U);
  const std::vector<uint32_t> fastPizza{id(u"fast"), id(u"pizza")};
  EXPECT_FALSE(model_.addNgram(fastPizza));

  CategoryEntry entry;
  model_.getCategoryEntry(258, &entry);
  EXPECT_EQ(entry.name, u"food");
  EXPECT_EQ(entry.code, 2U);
  WideString name;
  model_.getIntentName(3, &name);
  EXPECT_EQ(std::u16string(name.data(), name.length()), u"book");
  const auto trending = model_.copyTrendingCategories();
  ASSERT_EQ(trending.size(), 1U);
  EXPECT_EQ(trending.at(257).name, u"travel");
  std::vector<uint8_t> attributes;
  model_.getCategoryAttributeIds(258, &attributes);
  EXPECT_EQ(attributes, (std::vector<uint8_t>{3, 5}));
}

TEST_F(IntentModelTest, PhrasesBecomeRuleIds) {
  Lines lines = replaced(baseRules(), u"monday", {u"monday", u"on a nice monday", u"zorbly"});
  lines = replaced(lines, u"tomorrow\tt", {u"tomorrow\tt", u"monday\tt"});
  // Rule ids shift by one: next week 3, bookverb 4, date 5, city 6.
  lines = replaced(lines, u"#category_intent 257 3", {u"#category_intent 257 3"});
  ASSERT_EQ(compileAndLoad(lines), 1);
  auto rules = [&](std::vector<uint32_t> ids) {
    const auto* found = model_.matchSequence(ids, 0, ids.size() - 1);
    return found != nullptr ? *found : std::vector<uint16_t>{};
  };
  const struct {
    const char* what;
    std::vector<uint32_t> ids;
    std::vector<uint16_t> rules;
  } cases[] = {
      {"one word", {id(u"tomorrow")}, {1}},
      {"a word in two sections", {id(u"monday")}, {2, 5}},
      {"no plural at rule id 7 or less", {id(u"mondays")}, {}},
      {"no plural of an entity at rule id 6", {id(u"cities")}, {}},
      {"two words", {id(u"next"), id(u"week")}, {3}},
      {"plural of two words", {id(u"next"), id(u"weeks")}, {}},
      {"plural of an entity", {id(u"new"), id(u"york")}, {6}},
  };
  for (const auto& c : cases) EXPECT_EQ(rules(c.ids), c.rules) << c.what;
  // A word the reference dictionary lacks gets a model word id.
  const uint32_t zorbly = modelWord(u"zorbly");
  EXPECT_EQ(zorbly & 0xFFC00000, 0xFFC00000);
  EXPECT_EQ(rules({zorbly}), (std::vector<uint16_t>{5}));
  EXPECT_EQ(modelWord(u""), 0U);
  // A phrase of four words is skipped, although its words were registered on the way.
  const uint32_t nice = modelWord(u"nice");
  EXPECT_NE(nice, 0U);
  EXPECT_EQ(rules({modelWord(u"on"), modelWord(u"a"), nice, id(u"monday")}),
            std::vector<uint16_t>{});
  EXPECT_EQ(modelWord(u"paris") & 0xFFC00000, 0xFFC00000);
  EXPECT_NE(modelWord(u"paris"), zorbly);
}

TEST_F(IntentModelTest, PluralsAreRecordedOnlyAboveRuleIdSeven) {
  Lines lines = baseRules();
  // Eight time phrases push "city" (now a time phrase) to rule id 8.
  lines =
      replaced(lines, u"tomorrow\tt",
               {u"a\tt", u"b\tt", u"c\tt", u"d\tt", u"e\tt", u"f\tt", u"tomorrow\tt", u"city\tt"});
  ASSERT_EQ(compileAndLoad(lines), 1);
  const std::vector<uint32_t> cities{id(u"cities")};
  const std::vector<uint32_t> tomorrows{id(u"tomorrow")};
  ASSERT_NE(model_.matchSequence(cities, 0, 0), nullptr);
  EXPECT_EQ(*model_.matchSequence(cities, 0, 0), (std::vector<uint16_t>{8}));
  EXPECT_EQ(*model_.matchSequence(tomorrows, 0, 0), (std::vector<uint16_t>{7}));
}

TEST_F(IntentModelTest, RuleLinesParseIntoItems) {
  ASSERT_EQ(compile(baseRules()), 1);
  const struct {
    const char* what;
    std::u16string line;
    uint32_t category;
    uint32_t intent;
    EngineResult result;
    std::vector<uint32_t> items;  // id, minimum, maximum per item
  } cases[] = {
      {"date, open distance 2, city", u"$date *~2 $city", 257, 3, 1, {4, 0, 0, 5, 0, 2}},
      {"exact distance", u"@date *3 $CITY", 257, 3, 1, {4, 0, 0, 5, 3, 3}},
      {"two items under a category only", u"$date *~2 $city", 257, 0, 23, {}},
      {"two items under an intent only", u"$date $city", 0, 3, 23, {}},
      {"one item under a category only", u"$date", 257, 0, 1, {4, 0, 0}},
      {"distance first", u"*2 $date", 257, 3, 23, {}},
      {"distance 6", u"$date *6 $city", 257, 3, 23, {}},
      {"negative distance", u"$date *-1 $city", 257, 3, 23, {}},
      {"bare word", u"$date city", 257, 3, 23, {}},
      {"undefined name", u"$town", 257, 3, 23, {}},
      {"trailing distance is dropped", u"$date *2", 257, 3, 1, {4, 0, 0}},
  };
  for (const auto& c : cases) {
    std::vector<RuleItem> items;
    EXPECT_EQ(model_.parseRuleLine(c.line.c_str(), &items, c.category, c.intent), c.result)
        << c.what;
    if (c.result != 1) continue;
    std::vector<uint32_t> flat;
    for (const RuleItem& item : items) {
      flat.insert(flat.end(), {item.ruleId, item.minimumDistance, item.maximumDistance});
    }
    EXPECT_EQ(flat, c.items) << c.what;
  }
}

TEST_F(IntentModelTest, RulesOfMoreItemsThanAFileHoldsAreRefused) {
  ASSERT_EQ(compile(baseRules()), 1);
  std::u16string line;
  for (int i = 0; i < 65; ++i) line += u"$date ";
  std::vector<RuleItem> items;
  EXPECT_EQ(model_.parseRuleLine(line.c_str(), &items, 257, 3), 23);
  line.resize(line.size() - 6);
  EXPECT_EQ(model_.parseRuleLine(line.c_str(), &items, 257, 3), 1);
  EXPECT_EQ(items.size(), 64U);
}

TEST_F(IntentModelTest, RulePathsShareNodesAndOutcomes) {
  RuleBuildTree tree;
  const std::vector<RuleItem> dateCity{{4, 0, 0}, {5, 0, 2}};
  const std::vector<RuleItem> dateCityFar{{4, 0, 0}, {5, 3, 3}};
  const std::vector<RuleItem> date{{4, 0, 0}};
  bool conflict = false;
  RuleBuildNode* first = model_.addRulePath(&tree, dateCity, 257, 3, &conflict);
  EXPECT_FALSE(conflict);
  EXPECT_EQ(model_.addRulePath(&tree, dateCity, 258, 3, &conflict), first);
  EXPECT_EQ(model_.addRulePath(&tree, dateCity, 257, 3, &conflict), first);
  EXPECT_FALSE(conflict);
  EXPECT_EQ(model_.addRulePath(&tree, dateCityFar, 259, 0, &conflict), first);
  EXPECT_TRUE(conflict);
  RuleBuildNode* dateNode = model_.addRulePath(&tree, date, 0, 1);
  EXPECT_EQ(model_.addRulePath(&tree, {}, 1, 1), nullptr);

  ASSERT_EQ(tree.root()->children.size(), 1U);
  EXPECT_EQ(tree.root()->children[0].get(), dateNode);
  EXPECT_EQ(first->distanceRange, 0x02);  // the first rule's range stays
  EXPECT_EQ(first->outcomes,
            (std::vector<uint32_t>{packRuleOutcome(257, 3), packRuleOutcome(258, 3),
                                   packRuleOutcome(259, 0)}));
  EXPECT_EQ(packRuleOutcome(257, 3), 0x03000101U);
}

TEST_F(IntentModelTest, CompileReportsRulesWhoseDistanceDiffersFromTheirNode) {
  Lines lines = replaced(baseRules(), u"$date *~2 $city", {u"$date *1 $city", u"$date *3 $city"});
  ASSERT_EQ(compileAndLoad(lines), 1);
  EXPECT_EQ(model_.conflictingRuleLines(), (std::vector<uint32_t>{39}));
  const RuleNode* city = model_.findRuleChild(model_.findRuleChild(nullptr, 4), 5);
  ASSERT_NE(city, nullptr);
  EXPECT_EQ(city->minimumDistance(), 1);
  EXPECT_EQ(city->maximumDistance(), 1);
}

TEST(RuleOutcomeTest, OutcomesSortByKind) {
  std::vector<uint32_t> outcomes{packRuleOutcome(10, 2), packRuleOutcome(20, 0),
                                 packRuleOutcome(0, 5),  0x80000001,
                                 packRuleOutcome(30, 1), packRuleOutcome(0, 1)};
  sortOutcomes(&outcomes);
  EXPECT_EQ(outcomes, (std::vector<uint32_t>{packRuleOutcome(30, 1), packRuleOutcome(10, 2),
                                             packRuleOutcome(20, 0), packRuleOutcome(0, 1),
                                             packRuleOutcome(0, 5), 0x80000001}));
}

TEST(RuleNodeTest, BinarySearchFindsEveryChildAndNothingElse) {
  for (const std::vector<uint32_t>& keys :
       {std::vector<uint32_t>{7}, std::vector<uint32_t>{3, 7}, std::vector<uint32_t>{1, 3, 7, 9},
        std::vector<uint32_t>{0, 5, 0xFFFFFFFF}}) {
    RuleNode node;
    node.childCount = static_cast<uint16_t>(keys.size());
    node.children = std::make_unique<std::unique_ptr<RuleNode>[]>(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
      node.children[i] = std::make_unique<RuleNode>();
      node.children[i]->key = keys[i];
    }
    for (size_t i = 0; i < keys.size(); ++i) {
      EXPECT_EQ(node.findChildBinary(keys[i]), node.children[i].get());
      if (keys[i] != 0 && (i == 0 || keys[i - 1] != keys[i] - 1)) {
        EXPECT_EQ(node.findChildBinary(keys[i] - 1), nullptr);
      }
      if (keys[i] != 0xFFFFFFFF) {
        EXPECT_EQ(node.findChildBinary(keys[i] + 1), nullptr);
      }
    }
  }
}

TEST_F(IntentModelTest, RuleTreeIsWalkedByWordIds) {
  ASSERT_EQ(compileAndLoad(baseRules()), 1);
  const std::vector<uint32_t> path{4, 5};
  const RuleNode* city = model_.walkRuleTree(nullptr, path, 0, 1);
  ASSERT_NE(city, nullptr);
  EXPECT_EQ(city->key, 5U);
  EXPECT_EQ(city->outcomeCount, 1);
  EXPECT_EQ(city->categoryAt(0), 257U);
  EXPECT_EQ(city->intentAt(0), 3U);
  EXPECT_EQ(city->categoryAt(1), 0U);
  EXPECT_EQ(city->minimumDistance(), 0);
  EXPECT_EQ(city->maximumDistance(), 2);
  EXPECT_EQ(model_.walkRuleTree(nullptr, path, 1, 1), model_.findRuleChild(nullptr, 5));
  const std::vector<uint32_t> wrong{5, 4};
  EXPECT_EQ(model_.walkRuleTree(nullptr, wrong, 0, 1), nullptr);
  EXPECT_EQ(model_.walkRuleTree(nullptr, path, 1, 2), nullptr);
}

TEST_F(IntentModelTest, AttributeValuesFillEveryMatchingRange) {
  ASSERT_EQ(compileAndLoad(baseRules()), 1);
  const struct {
    const char* what;
    std::vector<std::pair<uint8_t, std::u16string>> values;
    std::vector<std::pair<std::u16string, std::u16string>> entities;
  } cases[] = {
      {"two ranges on an empty list", {{7, u"a"}}, {{u"price", u"a"}, {u"speed", u"a"}}},
      {"appended to the range's entity",
       {{1, u"a"}, {7, u"b"}},
       {{u"price", u"a,b"}, {u"speed", u"b"}}},
      {"a value already held", {{1, u"ab"}, {2, u"b"}}, {{u"price", u"ab"}}},
      {"no range", {{30, u"a"}}, {}},
  };
  for (const auto& c : cases) {
    model_.clearEntities();
    for (const auto& [value, text] : c.values) EXPECT_EQ(model_.setAttributeValue(value, text), 1);
    std::vector<std::pair<std::u16string, std::u16string>> entities;
    for (const IntentEntity& entity : model_.copyEntities())
      entities.emplace_back(entity.name, entity.value);
    EXPECT_EQ(entities, c.entities) << c.what;
  }
}

TEST_F(IntentModelTest, AttributePhrasesGroupByTheirId) {
  Lines lines = replaced(baseRules(), u"x\tfast", {u"x\tfast", u"3", u"x\tfast food"});
  ASSERT_EQ(compileAndLoad(lines), 1);
  const struct {
    const char16_t* phrase;
    uint8_t id;
  } cases[] = {{u"cheap", 3}, {u"low cost", 3}, {u"fast", 5}, {u"fast food", 3}, {u"slow", 99}};
  for (const auto& c : cases) {
    uint8_t id = 99;
    model_.findAttributePhrase(c.phrase, &id);
    EXPECT_EQ(id, c.id);
  }
}

TEST_F(IntentModelTest, ClearingForgetsAttributePhrases) {
  ASSERT_EQ(compileAndLoad(baseRules()), 1);
  Lines other = replaced(replaced(baseRules(), u"x\tcheap", {u"x\tdear"}), u"x\tlow cost", {});
  ASSERT_EQ(compileAndLoad(other), 1);
  uint8_t id = 99;
  model_.findAttributePhrase(u"cheap", &id);
  EXPECT_EQ(id, 99);
  model_.findAttributePhrase(u"dear", &id);
  EXPECT_EQ(id, 3);
  EXPECT_EQ(model_.clear(), 1);
  id = 99;
  model_.findAttributePhrase(u"dear", &id);
  EXPECT_EQ(id, 99);
  EXPECT_FALSE(model_.isLoaded());
  CategoryEntry entry{u"kept", 9};
  model_.getCategoryEntry(257, &entry);
  EXPECT_EQ(entry.name, u"kept");
  EXPECT_EQ(modelWord(u"paris"), 0U);
}

TEST(IntentModelDictionariesTest, CompileAndLoadNeedBothDictionaries) {
  IntentModel model;
  EXPECT_EQ(model.compileRules("/nonexistent", nullptr, nullptr), 18);
  EXPECT_EQ(model.load("/nonexistent", nullptr, nullptr), 18);
  EXPECT_EQ(model.clear(), 0);
}

}  // namespace
