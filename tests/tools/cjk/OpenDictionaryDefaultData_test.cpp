// The open Japanese dictionary of the installed mozc-server, as the build reads it: the counts
// of its words, readings and classes, the cheapest words and connection costs of everyday
// readings as the data set holds them, and the files the build keeps of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "cjk/OpenDictionaryFiles.h"
#include "cjk/OpenJapaneseDictionary.h"

namespace opendictionarydefaultdatatest {
namespace {

// Loads the dictionary inside the installed mozc-server once for the whole suite and checks it
// against literal figures. The tests share that one copy through a static pointer and only read
// it, so no test depends on another having run. Lookups by reading scan the whole token list, and
// the ids they return are then used as indexes into the connection matrix and the phrase edge
// costs. One test reads back the connection and phrase edge files that the build kept and compares
// them with the same copy.
class InstalledOpenDictionary : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dictionary_ = new cjktable::OpenDictionary;
    std::string error;
    ASSERT_TRUE(cjktable::readOpenDictionaryFile(IME_MOZC_SERVER, dictionary_, error)) << error;
  }
  static void TearDownTestSuite() {
    delete dictionary_;
    dictionary_ = nullptr;
  }

  // The tokens of `reading`, "surface id cost" each, cheapest first.
  static std::vector<std::string> cheapest(const std::string& reading, size_t count) {
    // Pointers into the shared token list avoid copying tokens; they stay valid because nothing
    // changes the list after it is loaded.
    std::vector<const cjktable::OpenDictionaryToken*> found;
    for (const auto& token : dictionary_->tokens) {
      if (token.reading == reading && !token.correction) found.push_back(&token);
    }
    // The stable sort keeps tokens of equal cost in dictionary order, so the texts come out the
    // same on each run.
    std::stable_sort(found.begin(), found.end(),
                     [](auto* a, auto* b) { return a->cost < b->cost; });
    std::vector<std::string> out;
    for (size_t i = 0; i < std::min(count, found.size()); ++i) {
      out.push_back(found[i]->surface + " " + std::to_string(found[i]->leftId) + " " +
                    std::to_string(found[i]->cost));
    }
    return out;
  }

  // The class of the cheapest token of `surface` read `reading`.
  static const cjktable::OpenDictionaryToken& word(const std::string& reading,
                                                   const std::string& surface) {
    // Costs are compared with a strict less-than, so of several tokens with the same lowest cost
    // the first in the list wins.
    const cjktable::OpenDictionaryToken* best = nullptr;
    for (const auto& token : dictionary_->tokens) {
      if (token.reading == reading && token.surface == surface &&
          (best == nullptr || token.cost < best->cost)) {
        best = &token;
      }
    }
    EXPECT_NE(best, nullptr) << reading << " " << surface;
    // The function returns a reference, so the fallback has to outlive the call. A missing word
    // records a failure and the caller carries on with this default token instead of dereferencing
    // null.
    static const cjktable::OpenDictionaryToken none;
    return best != nullptr ? *best : none;
  }

  static cjktable::OpenDictionary* dictionary_;
};

cjktable::OpenDictionary* InstalledOpenDictionary::dictionary_ = nullptr;

TEST_F(InstalledOpenDictionary, HoldsEveryWordReadingAndClass) {
  // These are exact counts, so another release of the installed data with more or fewer words
  // fails here.
  EXPECT_EQ(dictionary_->tokens.size(), 1154406u);
  EXPECT_EQ(std::count_if(dictionary_->tokens.begin(), dictionary_->tokens.end(),
                          [](const auto& token) { return token.correction; }),
            1);
  EXPECT_EQ(dictionary_->readings, 869602u);
  EXPECT_EQ(dictionary_->connections.rights, 2655);
  EXPECT_EQ(dictionary_->connections.lefts, 2655);
}

TEST_F(InstalledOpenDictionary, EverydayWordsAndJoinsCostWhatTheDataSays) {
  const std::map<std::string, std::vector<std::string>> words = {
      // Bridge, chopsticks and edge, all common nouns.
      {"はし", {"橋 1847 4516", "箸 1847 4714", "端 1847 5347"}},
      {"えき", {"駅 2020 0"}},
      {"きょう", {"今日 1909 22"}},
  };
  for (const auto& [reading, expected] : words) {
    SCOPED_TRACE(reading);
    std::vector<std::string> found;
    // Only the expected texts are kept from the eight cheapest, in the order they were found.
    // Other words may stand between them, but 橋 at 4516 must still come before 箸 at 4714 and 端 at
    // 5347, and each must be among the eight.
    for (const std::string& text : cheapest(reading, 8)) {
      if (std::find(expected.begin(), expected.end(), text) != expected.end()) {
        found.push_back(text);
      }
    }
    EXPECT_EQ(found, expected);
  }
  const cjktable::ConnectionMatrix& joins = dictionary_->connections;
  const uint16_t noun = word("はし", "橋").leftId;
  const uint16_t topic = 283;  // は, the topic particle
  // Confirms that the literal id really is a left id of は in this data before the costs below rely
  // on it.
  EXPECT_TRUE(
      std::any_of(dictionary_->tokens.begin(), dictionary_->tokens.end(), [&](const auto& token) {
        return token.reading == "は" && token.surface == "は" && token.leftId == topic;
      }));
  EXPECT_EQ(joins.cost(0, noun), 1021) << "from the start of a sentence to a noun";
  // A join is looked up by the right id of the earlier word and then the left id of the later one,
  // here 今日 followed by は.
  EXPECT_EQ(joins.cost(word("きょう", "今日").rightId, topic), 440);
  EXPECT_EQ(joins.cost(noun, topic), 1598);
  EXPECT_EQ(joins.cost(noun, word("を", "を").leftId), 1236);
}

TEST_F(InstalledOpenDictionary, BuildKeepsTheSameConnectionCosts) {
  cjktable::ConnectionMatrix kept;
  std::string error;
  ASSERT_TRUE(
      cjktable::readOpenDictionaryConnections(IME_OPEN_DICTIONARY_CONNECTIONS, &kept, error))
      << error;
  EXPECT_EQ(kept.rights, dictionary_->connections.rights);
  EXPECT_TRUE(kept.costs == dictionary_->connections.costs);
  std::vector<cjktable::PhraseEdgeCosts> edges;
  ASSERT_TRUE(
      cjktable::readOpenDictionaryPhraseEdges(IME_OPEN_DICTIONARY_PHRASE_EDGES, &edges, error))
      << error;
  // The sizes have to match first, because the three-iterator std::equal below would otherwise
  // read past the end of the shorter list.
  ASSERT_EQ(edges.size(), dictionary_->phraseEdges.size());
  EXPECT_TRUE(std::equal(
      edges.begin(), edges.end(), dictionary_->phraseEdges.begin(),
      [](const auto& a, const auto& b) { return a.start == b.start && a.end == b.end; }));
}

// A noun begins a phrase freely; the auxiliary せる (causative) seldom does, and a verb's stem
// ends none.
TEST_F(InstalledOpenDictionary, PhraseEdgesCostWhatTheDataSays) {
  // The lambda below indexes this list by class id without a bounds check, so the list must have
  // an entry for each class of the matrix.
  ASSERT_EQ(dictionary_->phraseEdges.size(), dictionary_->connections.lefts);
  const auto edge = [&](uint16_t id) {
    return std::pair<int, int>(dictionary_->phraseEdges[id].start,
                               dictionary_->phraseEdges[id].end);
  };
  EXPECT_EQ(edge(word("はし", "橋").leftId), std::make_pair(0, 300));
  const uint16_t causative = 462;
  EXPECT_TRUE(
      std::any_of(dictionary_->tokens.begin(), dictionary_->tokens.end(), [&](const auto& token) {
        return token.reading == "せる" && token.surface == "せる" && token.leftId == causative;
      }));
  EXPECT_EQ(edge(causative), std::make_pair(2499, 214));
  // The right id is used here because the figure of interest is the cost of ending a phrase after
  // this stem, 7000 against 300 for the noun above.
  EXPECT_EQ(edge(word("こん", "混ん").rightId), std::make_pair(100, 7000));
}

}  // namespace
}  // namespace opendictionarydefaultdatatest
