/*
 * Checks how NgramWeightTree gathers fractional weights for words, pairs and triples and hands
 * them to a commit target as whole counts. A recording target notes each call as a short string,
 * so one comparison covers the order, the ids and the amounts. Weights are added first and
 * commit() then walks the tree without emptying it, so that a tree can be committed again until
 * clear() is called.
 */
#include "engine/context/NgramWeightTree.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Records every count in call order; answers from a table by first word (1 otherwise).
class RecordingTarget : public NgramCommitTarget {
 public:
  // Records the word and its amount, then gives the answer set for that word. Of the three calls
  // only this one can be made to fail, so it decides how a commit goes on.
  EngineResult learnWord(WordId word, uint32_t amount, uint32_t) override {
    calls.push_back("w" + std::to_string(word) + "=" + std::to_string(amount));
    return answer(word);
  }
  // The text after the @ is the context, which lets a test see that the second argument of
  // commit() arrives here unchanged.
  EngineResult updatePairCount(WordId first, WordId next, uint32_t context, uint16_t kind,
                               uint32_t amount, uint8_t) override {
    calls.push_back("p" + std::to_string(first) + "," + std::to_string(next) + "@" +
                    std::to_string(context) + "k" + std::to_string(kind) + "=" +
                    std::to_string(amount));
    return kResultSuccess;
  }
  // Leaves the context out of the record, so the expected strings for triples have no @ part.
  EngineResult updateTripleCount(WordId first, WordId second, WordId third, uint32_t, uint16_t kind,
                                 uint32_t amount, uint8_t) override {
    calls.push_back("t" + std::to_string(first) + "," + std::to_string(second) + "," +
                    std::to_string(third) + "k" + std::to_string(kind) + "=" +
                    std::to_string(amount));
    return kResultSuccess;
  }
  EngineResult answer(WordId word) const {
    const auto found = answers.find(word);
    return found == answers.end() ? kResultSuccess : found->second;
  }

  std::vector<std::string> calls;
  std::map<WordId, EngineResult> answers;
};

// The summed weights are 0.5, 1.5 and 2. The word is counted once in all three cases, while the
// pair gets no call at all, then 1, then 2.
TEST(NgramWeightTreeTest, WeightsCommitAsWholeCounts) {
  struct Case {
    const char* what;
    std::vector<double> pairWeights;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"a lone half", {0.5}, {"w5=1"}},
      {"three halves", {0.5, 0.5, 0.5}, {"w5=1", "p5,6@2k2=1"}},
      {"four halves", {0.5, 0.5, 0.5, 0.5}, {"w5=1", "p5,6@2k2=2"}},
  };
  for (const Case& c : cases) {
    NgramWeightTree tree;
    for (double weight : c.pairWeights) ASSERT_EQ(tree.addPair(5, 6, weight), kResultSuccess);
    RecordingTarget target;
    EXPECT_EQ(tree.commit(&target, 2), kResultSuccess) << c.what;
    EXPECT_EQ(target.calls, c.expected) << c.what;
  }
}

TEST(NgramWeightTreeTest, TheCommitWalksInPreOrderAndStopsAtAFailure) {
  NgramWeightTree tree;
  // The first word added is visited first, with 10 below it on the smaller side and 30 on the
  // larger. The two weights of word 20 make 2.25 and are committed as 2.
  ASSERT_EQ(tree.addWord(20, 0.5), kResultSuccess);
  ASSERT_EQ(tree.addWord(20, 1.75), kResultSuccess);
  ASSERT_EQ(tree.addWord(10, 1), kResultSuccess);
  ASSERT_EQ(tree.addWord(30, 1), kResultSuccess);
  ASSERT_EQ(tree.addTriple(10, 1, 2, 1), kResultSuccess);
  ASSERT_EQ(tree.addTriple(10, 1, 3, 1), kResultSuccess);
  // Repeats an earlier triple after a different one, so its weight must join the existing record:
  // the expected count is 2 in a single call.
  ASSERT_EQ(tree.addTriple(10, 1, 2, 1), kResultSuccess);
  RecordingTarget target;
  EXPECT_EQ(tree.commit(&target, 1), kResultSuccess);
  // The triples of word 10 follow directly after the word itself and before word 30 is visited.
  EXPECT_EQ(target.calls,
            (std::vector<std::string>{"w20=2", "w10=1", "t10,1,2k3=2", "t10,1,3k3=1", "w30=1"}));

  RecordingTarget refusing;
  // A refused word is passed over and the walk goes on to word 10. The not-found answer there ends
  // it, so neither the triples of word 10 nor word 30 are reported, and commit() returns that
  // answer.
  refusing.answers[20] = kResultRefused;
  refusing.answers[10] = kResultNotFound;
  EXPECT_EQ(tree.commit(&refusing, 1), kResultNotFound);
  EXPECT_EQ(refusing.calls, (std::vector<std::string>{"w20=2", "w10=1"}));

  EXPECT_EQ(tree.commit(nullptr, 1), kResultFalse);
  tree.clear();
  RecordingTarget empty;
  EXPECT_EQ(tree.commit(&empty, 1), kResultSuccess);
  EXPECT_TRUE(empty.calls.empty());
}

TEST(NgramWeightTreeTest, ALongAscendingTextNeedsNoDeepRecursion) {
  NgramWeightTree tree;
  // Ascending words are the worst order for a plain search tree, which would become one chain of
  // 5000 nodes. Adding and committing must both cope with that depth.
  for (WordId w = 1; w <= 5000; ++w) ASSERT_EQ(tree.addWord(w, 1), kResultSuccess);
  RecordingTarget target;
  EXPECT_EQ(tree.commit(&target, 1), kResultSuccess);
  EXPECT_EQ(target.calls.size(), 5000u);
}

}  // namespace
