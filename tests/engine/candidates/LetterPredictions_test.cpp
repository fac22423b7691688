// Letter predictions: the option and the missing objects, the incremental lookup's buffers and
// trimmed text, the scoring lift of the corrections by mode, the merge of the two lists by input
// type, the typed text left out, and the builder seam the Chinese builder calls.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ConversionFixtures.h"
#include "EngineAllocation.h"
#include "engine/core/CoreResults.h"
#include "engine/corebuilders/CoreSuggestionServices.h"
#include "engine/corebuilders/SuggestionBuilders.h"

namespace conversiontest {
namespace {

// Flag of a completion that the merge takes for romaji input and passes over for other input; the
// tests set it by hand through fill.
constexpr uint8_t kTypedPrefix = 0x01;
constexpr uint8_t kUnservedLanguage = 2;

// One node to plant in a ranked list. Inserting takes no score or flag, so fill writes those two
// afterwards.
struct Node {
  std::u16string text;  // a Pinyin key of the set, or a user word (userWord set)
  // Doubles as the tag by which fill finds the node again, so costs must differ within one list;
  // with two equal costs both nodes would end up with the later entry's score and flag.
  uint32_t cost;
  double score;
  uint8_t flag;
  bool userWord = false;
};

// A Japanese converter over the small data set serving the input type.
struct JapaneseBridge {
  // The converter is chosen first, then set up, given its dictionary and loaded. The checks are
  // EXPECT because a constructor cannot use the ASSERT forms, which return from the function.
  explicit JapaneseBridge(uint32_t type) {
    EXPECT_EQ(bridge.selectConverter(type), kResultSuccess);
    EXPECT_EQ(bridge.setUp(type, NarrowString(data.folder().c_str()), kLanguageJapanese),
              kResultSuccess);
    EXPECT_EQ(bridge.setDictionary(data.dictionary()), kResultSuccess);
    EXPECT_EQ(bridge.reloadData(), kResultSuccess);
  }
  // Declared before the bridge, so the dictionary handed to the bridge is built earlier and
  // destroyed later than the bridge itself.
  japanesetest::DataSet data;
  CjkBridge bridge;
};

class LetterPredictionsTest : public ConversionCore {
 protected:
  // Gives a new object at each call. The lists and the pass state are the core's, so what one call
  // fills the next one scores or merges.
  LetterPredictions letters() { return coreLetterPredictions(core_); }
  void SetUp() override {
    ConversionCore::SetUp();
    DictionaryBase* dictionaries[] = {&chinese_};
    ASSERT_EQ(core_.setLanguageModules(dictionaries, ids_, 1), kResultSuccess);
    ASSERT_EQ(core_.setLanguageList(ids_, 1, 0), kResultSuccess);
    // The manager may already hold a Chinese dictionary from the base set-up; it is added here
    // just when none is found.
    if (manager_->findDictionary(kChinese) == nullptr) {
      ASSERT_EQ(manager_->addDictionary(&chinese_), kResultSuccess);
    }
    core_.conversionState().letterPredictionEnabled = 1;
    request_.candidates = &list_;
    request_.pinyinCorrectionCount = 10;
  }
  // The list holds plain pointers that the fixture owns, so the entries are deleted before the
  // base fixture takes the core down.
  void TearDown() override {
    clearList();
    ConversionCore::TearDown();
  }
  void clearList() {
    for (SuggestionEntry* entry : list_) delete entry;
    list_.clear();
  }
  std::vector<std::u16string> texts() const {
    std::vector<std::u16string> out;
    for (const SuggestionEntry* entry : list_)
      out.emplace_back(entry->text.data(), entry->text.length());
    return out;
  }
  // Reads the merged predictions kept in the core, the stage before they become output entries;
  // texts reads those entries from list_.
  std::vector<std::u16string> merged() {
    std::vector<std::u16string> out;
    for (const LetterPrediction& p : core_.conversionState().letterPredictions)
      out.emplace_back(p.text.data(), p.text.length());
    return out;
  }
  // The key id of a Pinyin key of the set; *trie its trie.
  int32_t keyId(const std::u16string& key, int32_t* trie = nullptr) {
    // The lookup goes through the fixture's Pinyin bridge even while the core uses a Japanese one,
    // which is why the kana words of the tests are planted as user words.
    uint32_t id = 0, flag = 0;
    int32_t found = 0;
    EXPECT_EQ(bridge_.findPhraseId(key.c_str(), &id, &flag, &found, 0), kResultSuccess)
        << std::string(key.begin(), key.end());
    if (trie != nullptr) *trie = found;
    return static_cast<int32_t>(id);
  }
  // Replaces the whole list, so an empty vector leaves it empty. Nodes are inserted first and get
  // their scores and flags in a second walk, matched by cost, so the result does not depend on
  // where the list puts each node.
  void fill(RankedList& list, const std::vector<Node>& nodes) {
    ASSERT_EQ(list.clear(), kResultSuccess);
    for (const Node& n : nodes) {
      // A user word names no phrase table (trie index 99 is none), so its text is the user
      // dictionary's.
      int32_t trie = 99;
      const int32_t item =
          n.userWord ? static_cast<int32_t>(user_.add(n.text)) : keyId(n.text, &trie);
      ASSERT_EQ(list.insert(item, n.cost, static_cast<uint32_t>(trie)), kResultSuccess);
    }
    list.frozenCount = list.count;
    RankedListNode* node = list.head;
    // The walk is bounded by the count, so it needs no null link at the end and does nothing for
    // an empty list.
    for (uint16_t i = 0; i < list.count; ++i, node = node->next) {
      for (const Node& n : nodes) {
        if (node->primaryKey == n.cost) {
          node->score = n.score;
          node->flag = n.flag;
        }
      }
    }
  }
  // Compares the item id alone, not the trie, and returns the first match. A missing item marks
  // the test as failed, and the 0.0 is there just to have a value to return.
  double scoreOf(RankedList& list, int32_t item) {
    RankedListNode* node = list.head;
    for (uint16_t i = 0; i < list.count; ++i, node = node->next)
      if (node->item == item) return node->score;
    ADD_FAILURE() << "no node " << item;
    return 0.0;
  }
  std::unique_ptr<InputRecord> keys(const std::u16string& typed) {
    auto input = std::make_unique<InputRecord>();
    std::copy(typed.begin(), typed.end(), input->keyBuffer);
    input->keyCount = input->keyCursor = typed.size();
    return input;
  }

  const uint8_t ids_[1] = {kChinese};
  SuggestionEntryList list_;
  CandidateRequest request_;
};

TEST_F(LetterPredictionsTest, OptionMissingObjectsAndEmptyKeys) {
  auto typed = keys(u"xi");
  auto empty = keys(u"");
  CandidateRequest noList;
  struct Case {
    const char* name;
    uint32_t enabled;
    InputRecord* input;
    CandidateRequest* request;
    EngineResult result;
  };
  // Each row departs from a working request in one respect, and in every row the output list must
  // stay empty.
  const Case cases[] = {
      {"option off", 0, typed.get(), &request_, kResultFalse},
      {"no request", 1, typed.get(), nullptr, kResultMissingObject},
      {"no output list", 1, typed.get(), &noList, kResultMissingObject},
      {"no keys", 1, empty.get(), &request_, kResultSuccess},
  };
  for (const Case& c : cases) {
    core_.conversionState().letterPredictionEnabled = c.enabled;
    EXPECT_EQ(letters().addLetterPredictions(c.input, 0, kChinese, c.request), c.result) << c.name;
    EXPECT_TRUE(list_.empty()) << c.name;
  }
}

// The steps share one pass state: whether a text extends the one before decides the buffers, so
// the rows depend on their order. After abcde, xyzw is no extension and starts afresh, while abcde
// after abcd swaps 1 and 0.
TEST_F(LetterPredictionsTest, LookupRotatesBuffersAndTrimsPunctuation) {
  SuggestionPassState& s = core_.passState();
  struct Step {
    std::u16string typed;
    int current;   // after the lookup
    int previous;  // after the lookup
    std::u16string remembered;
  };
  const Step steps[] = {
      {u"abc", 2, 2, u"abc"},      // three units or fewer: the short-input buffer
      {u"abcd", 1, 0, u"abcd"},    // extends: from the first buffer, then the second
      {u"abcde", 0, 1, u"abcde"},  // extends again: the two swap
      {u"xyzw", 1, 0, u"xyzw"},    // starts afresh from the first with the third as previous
      {u"xy。", 2, 2, u"xy"},      // the full stop is no part of the lookup
      {u"。", 2, 2, u"。"},        // punctuation only keeps its first unit
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::to_string(step.typed.size()) + " units");
    // Starts at a value the lookup cannot leave standing, so the 0 checked below must have been
    // written by it.
    uint16_t count = 9;
    // A lookup in a language no dictionary of the manager serves finds nothing and succeeds.
    ASSERT_EQ(letters().collectLetterPredictions(step.typed.c_str(), step.typed.size(), 0,
                                                 kUnservedLanguage, 10, &count),
              kResultSuccess);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(s.current, step.current);
    EXPECT_EQ(s.previous, step.previous);
    EXPECT_EQ(std::u16string(s.lastInput, s.lastLength), step.remembered);
  }
  // The pointer is valid here and the text merely empty, yet the answer is the one for a null
  // text; the null count is not reached as an error of its own.
  EXPECT_EQ(letters().collectLetterPredictions(u"", 0, 0, kChinese, 10, nullptr), kResultNullText);
}

TEST_F(LetterPredictionsTest, CorrectionsAreLiftedByTheCompletionsAsTheModeSays) {
  // The edit scoring keeps a completion's score when it finds no edit to add.
  const std::vector<Node> completions = {{u"xian", 0, 0.6, 0}, {u"xi", 1, 0.2, 0}};
  const std::vector<Node> corrections = {{u"an", 2000, 0.5, 0}};
  const int32_t an = keyId(u"an");
  // Scoring changes the nodes in place, so both lists are refilled for every mode; otherwise one
  // mode's lift would be added to the next one's.
  auto scoreWith = [&](int32_t mode, bool withCompletions) {
    core_.conversionState().correctionScoreMode = mode;
    fill(letters().letterCompletionList(), withCompletions ? completions : std::vector<Node>{});
    fill(letters().letterCorrectionList(), corrections);
    EXPECT_EQ(letters().scoreLetterPredictions(u"xi", 2), kResultSuccess);
    return scoreOf(letters().letterCorrectionList(), an);
  };
  // Mode 3 serves as the baseline: subtracting it removes what the edit scoring gives the
  // correction by itself and leaves the lift. The completions score 0.6 and 0.2, average 0.4 and
  // best 0.6, so mode 0 has to lift less than mode 1.
  const double unlifted = scoreWith(3, true);
  const double average = scoreWith(0, true) - unlifted;
  const double best = scoreWith(1, true) - unlifted;
  EXPECT_GT(average, 0.0);
  EXPECT_GT(best, average);
  EXPECT_DOUBLE_EQ(scoreWith(2, true) - unlifted, best);
  EXPECT_DOUBLE_EQ(scoreWith(-1, true), unlifted) << "a negative mode lifts by nothing";

  // Without completions the correction needs a baseline of its own, since the edit scoring still
  // applies. An average over no nodes would divide by zero, and the finite check catches that.
  const double alone = scoreWith(3, false);
  const double averageOfNone = scoreWith(0, false);
  EXPECT_TRUE(std::isfinite(averageOfNone)) << "no completion to average";
  EXPECT_DOUBLE_EQ(averageOfNone, alone);
}

TEST_F(LetterPredictionsTest, MergeOrdersListsAndPassesOverTypedAndRepeatedWords) {
  fill(letters().letterCompletionList(),
       {{u"xi", 0, 0.9, kTypedPrefix}, {u"xian", 1, 0.8, 0}, {u"an", 2, 0.1, 0}});
  fill(letters().letterCorrectionList(), {{u"an", 3, 0.85, 0}, {u"xian", 4, 0.7, 0}});
  uint16_t count = 0;
  core_.conversionState().letterPredictions.clear();
  ASSERT_EQ(letters().mergeLetterPredictions(u"xi", 2, 2, 10, &count), kResultSuccess);
  EXPECT_EQ(merged(), (std::vector<std::u16string>{u"an", u"xian"}))
      << "the typed-prefix completion only for romaji input; a correction that starts with the "
         "typed text and a repeated word are passed over";
  EXPECT_EQ(count, 2);
  // Words from either list carry the same flags once merged.
  for (const LetterPrediction& p : core_.conversionState().letterPredictions)
    EXPECT_EQ(p.flags, 0x11u);

  core_.conversionState().letterPredictions.clear();
  count = 0;
  // The limit counts words taken, not nodes looked at: xi is passed over without using up the
  // single place, which goes to an.
  ASSERT_EQ(letters().mergeLetterPredictions(u"xi", 2, 2, 1, &count), kResultSuccess);
  EXPECT_EQ(merged(), (std::vector<std::u16string>{u"an"})) << "the limit";
}

// The flag decides, not the text: かなり also begins with the typed かな, but it carries no flag and is
// merged for both input types.
TEST_F(LetterPredictionsTest, TypedPrefixCompletionsMergeForRomajiOnly) {
  for (const uint32_t type : {kInputTypeJapaneseKana, kInputTypeJapanese}) {
    SCOPED_TRACE(type);
    JapaneseBridge japanese(type);
    core_.setCjkBridge(&japanese.bridge);
    fill(letters().letterCompletionList(),
         {{u"かな", 0, 0.9, kTypedPrefix, true}, {u"かなり", 1, 0.5, 0, true}});
    ASSERT_EQ(letters().letterCorrectionList().clear(), kResultSuccess);
    uint16_t count = 0;
    core_.conversionState().letterPredictions.clear();
    ASSERT_EQ(letters().mergeLetterPredictions(u"かな", 2, 2, 10, &count), kResultSuccess);
    const std::vector<std::u16string> expected =
        type == kInputTypeJapanese ? std::vector<std::u16string>{u"かな", u"かなり"}
                                   : std::vector<std::u16string>{u"かなり"};
    EXPECT_EQ(merged(), expected);

    // Entries of the previous input type would otherwise stay in the list and be compared again.
    clearList();
    // Here the typed text is dropped by comparison, whatever its flag, so romaji input, which
    // merged two words, ends with the same single entry as kana input.
    ASSERT_EQ(letters().appendLetterPredictionEntries(u"かな", 2, &list_), kResultSuccess);
    EXPECT_EQ(texts(), (std::vector<std::u16string>{u"かなり"})) << "the typed text is no entry";
    for (const SuggestionEntry* entry : list_) EXPECT_EQ(entry->kind, 14);
    // The Japanese bridge is destroyed at the end of this pass, so the core must be pointed back
    // at the fixture's bridge first.
    core_.setCjkBridge(&bridge_);
  }
}

TEST_F(LetterPredictionsTest, TheTypedTextAsTheOnlyCompletionAddsNothing) {
  JapaneseBridge japanese(kInputTypeJapanese);
  core_.setCjkBridge(&japanese.bridge);
  fill(letters().letterCompletionList(), {{u"かな", 0, 0.9, kTypedPrefix, true}});
  ASSERT_EQ(letters().letterCorrectionList().clear(), kResultSuccess);
  uint16_t count = 0;
  core_.conversionState().letterPredictions.clear();
  ASSERT_EQ(letters().mergeLetterPredictions(u"かな", 2, 2, 10, &count), kResultSuccess);
  // Shows that the merge did take the word, so the empty list below is the work of the append
  // step.
  ASSERT_EQ(count, 1);
  ASSERT_EQ(letters().appendLetterPredictionEntries(u"かな", 2, &list_), kResultSuccess);
  EXPECT_TRUE(list_.empty());
  core_.setCjkBridge(&bridge_);
}

TEST_F(LetterPredictionsTest, AnEntryThatCannotBeMadeAnswersOutOfMemory) {
  fill(letters().letterCompletionList(), {{u"xian", 0, 0.9, 0}});
  ASSERT_EQ(letters().letterCorrectionList().clear(), kResultSuccess);
  uint16_t count = 0;
  core_.conversionState().letterPredictions.clear();
  ASSERT_EQ(letters().mergeLetterPredictions(u"xi", 2, 2, 10, &count), kResultSuccess);
  ASSERT_EQ(count, 1);
  // A hook that answers false refuses every engine allocation. It is set after the merge, so the
  // refusal falls on the making of the entry, and removed before the results are checked.
  setEngineAllocationHook([](std::size_t, void*) { return false; }, nullptr);
  const EngineResult result = letters().appendLetterPredictionEntries(u"xi", 2, &list_);
  setEngineAllocationHook(nullptr, nullptr);
  EXPECT_EQ(result, kResultOutOfMemory);
  EXPECT_TRUE(list_.empty());
}

TEST_F(LetterPredictionsTest, TheEngineBuildersReachTheCore) {
  // The built-in answer of a core without builders is 0; the engine's set asks the core, which
  // answers 1 for a request without keys and 18 without an output list.
  auto empty = keys(u"");
  SuggestionBuilders builders;
  EXPECT_EQ(builders.addLetterPredictions(core_, empty.get(), 0, kChinese, &request_),
            kResultSuccess);
  CandidateRequest noList;
  // The keys are empty here too, yet the answer is not success: the output list is checked before
  // the keys.
  EXPECT_EQ(builders.addLetterPredictions(core_, empty.get(), 0, kChinese, &noList),
            kResultMissingObject);
}

}  // namespace
}  // namespace conversiontest
