// The builders as the suggestion sources make them: the core's own context-word helpers and input
// type, and every builder family handed on.
#include "engine/corebuilders/SourceCandidateBuilders.h"

#include <gtest/gtest.h>

#include "../candidates/CandidateFixtures.h"

namespace {

using candidatetest::CoreWithLanguages;
using candidatetest::kEnglish;
using candidatetest::TokenChain;

// Counts the suggestion builds handed to it.
class CountingFamilies final : public SourceCandidateBuilders {
 public:
  // The unusual result and the counter let the test see that a call reached this object and that
  // its answer came back unchanged.
  EngineResult generateSuggestions(PredictionCore&, const BuildContext&) override {
    ++builds;
    return 42;
  }
  int builds = 0;
};

class SourceBuildersTest : public CoreWithLanguages {};

TEST_F(SourceBuildersTest, ContextWordsComeFromTheCoreAndFamiliesAreHandedOn) {
  const WordId cat = english_.add(u"cat");
  CountingFamilies families;
  // The cast picks the constructor that hands calls on. Without it the copy constructor would be
  // the closer match, as CountingFamilies is itself a SourceCandidateBuilders, and builders would
  // be a sliced copy that never reaches families.
  SourceCandidateBuilders builders(static_cast<CandidateBuilders&>(families));
  TokenChain chain({{1, u"cat"}, {2, u" "}});
  // The word and the node start with values other than the expected 0 and null, so the first call
  // must really clear them.
  WordId word = 77;
  uint8_t id = 0;
  TokenNode* found = chain.node(1);
  ASSERT_EQ(builders.findPreviousWord(core_, nullptr, &word, &id, &found), kResultSuccess)
      << "the start of a list";
  EXPECT_EQ(word, 0u);
  EXPECT_EQ(found, nullptr);
  // The search starts at the space, node 1, and steps back to "cat", node 0.
  ASSERT_EQ(builders.findPreviousWord(core_, chain.last(), &word, &id, &found), kResultSuccess);
  EXPECT_EQ(word, cat);
  EXPECT_EQ(id, kEnglish);
  EXPECT_EQ(found, chain.node(0));
  uint8_t language = 0;
  ASSERT_EQ(builders.findContextLanguage(core_, chain.node(0), &language), kResultSuccess);
  EXPECT_EQ(language, kEnglish);
  EXPECT_EQ(builders.inputType(core_), kInputTypeAlphabetic);
  EXPECT_FALSE(builders.isWordTokenKind(7, false));

  BuildContext context;
  EXPECT_EQ(builders.generateSuggestions(core_, context), 42);
  EXPECT_EQ(families.builds, 1);
}

}  // namespace
