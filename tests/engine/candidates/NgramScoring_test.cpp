// N-gram context scoring over the user's pair and three-word caches: follower scores under the
// application category weights, the merge into a prediction table, and the classification of a
// candidate word by its pair and three-word counts.
#include <gtest/gtest.h>

#include <vector>

#include "CandidateFixtures.h"
#include "engine/corebuilders/CoreSuggestionServices.h"

namespace {

using candidatetest::CoreWithUserContext;
using candidatetest::prediction;

// The tests reach the scoring in two ways: merge() hands a ready follower list straight to
// mergeFollowerScores, while the others fill the user caches with triple() and pair() and query
// those. The expected merge scores fit count * weight / 100000, so with the weight 2.0 used by
// merge() a count of 100 is worth 0.002.
class NgramScoringTest : public CoreWithUserContext {
 protected:
  // Runs the merge of followers {word, count} into the table of count entries, maximum max.
  void merge(std::vector<BestNEntry> followers, std::vector<NextWordPrediction>* table,
             uint16_t max) {
    // The ASSERT macros return from the function they stand in, so this helper has to stay void,
    // and a fatal failure here ends merge() but not the test that called it.
    BestNList list;
    ASSERT_EQ(list.init(16), kResultSuccess);
    list.reset(1);
    for (const BestNEntry& f : followers) list.insert(f.id, f.score, 0);
    list.sort();
    // The count of valid entries has to be taken before the resize, which pads the table with
    // blank entries up to max. The table must not start out longer than max, or the resize would
    // cut real predictions off.
    uint16_t count = static_cast<uint16_t>(table->size());
    table->resize(max);
    ASSERT_EQ(
        coreNgramScoring(core_).mergeFollowerScores(&list, max, &count, 0, table->data(), 2.0),
        kResultSuccess);
    // count comes back as the number of entries in use; dropping the padding lets the caller
    // compare the table's size with the expected one.
    table->resize(count);
    list.release();
  }
};

TEST_F(NgramScoringTest, FollowersScoreByCountAndCategory) {
  const WordId a = word(u"alpha"), b = word(u"beta"), c = word(u"gamma"), d = word(u"delta");
  triple(a, b, c, 1000, 1);
  triple(a, b, d, 1000, 2);
  struct Case {
    const char* name;
    uint32_t category;
    WordId follower;
    // Both followers have the count 1000. Category 1 gives 1000 * 2.0 / 100000 = 0.02, and
    // category 2 gives a quarter of that, 0.005.
    double score;
  } cases[] = {
      {"the current application category", 1, c, 0.02},
      {"another application category", 2, d, 0.005},
  };
  for (const Case& k : cases) {
    std::vector<NextWordPrediction> table(8);
    uint16_t count = 0;
    ASSERT_EQ(coreNgramScoring(core_).applyNgramBoosts(k.category, a, b, 8, &count, nullptr, 1,
                                                       table.data(), 0),
              kResultSuccess)
        << k.name;
    // The pair (a, b) has two followers, but a query yields just the one recorded under the
    // category it asks for.
    ASSERT_EQ(count, 1) << k.name;
    EXPECT_EQ(table[0].wordId, k.follower) << k.name;
    EXPECT_DOUBLE_EQ(table[0].score, k.score) << k.name;
  }
  std::vector<NextWordPrediction> table(8);
  uint16_t count = 0;
  // The order of the pair matters: only (a, b) was recorded, so (b, a) finds nothing. That still
  // counts as success here, whereas the manager's collectFollowers reports kResultNotFound for the
  // same pair.
  EXPECT_EQ(
      coreNgramScoring(core_).applyNgramBoosts(1, b, a, 8, &count, nullptr, 1, table.data(), 0),
      kResultSuccess)
      << "an unknown pair is no failure";
  EXPECT_EQ(count, 0);
  // A second word id of 0 is accepted as well and adds no followers.
  EXPECT_EQ(
      coreNgramScoring(core_).applyNgramBoosts(1, a, 0, 8, &count, nullptr, 1, table.data(), 0),
      kResultSuccess);
  EXPECT_EQ(count, 0);
}

TEST_F(NgramScoringTest, FilteredFollowersKeepTheTypedWords) {
  const WordId a = word(u"alpha"), b = word(u"beta"), c = word(u"gamma"), d = word(u"delta");
  triple(a, b, c, 1000);
  triple(a, b, d, 500);
  // Only the weaker follower d is accepted, so c must be missing because of the filter and not
  // because of its count.
  const uint32_t accepted[] = {d};
  ContextFilter filter;
  filter.text = u"de";
  filter.userIds = accepted;
  filter.userIdCount = 1;
  std::vector<NextWordPrediction> table(8);
  uint16_t count = 0;
  ASSERT_EQ(
      coreNgramScoring(core_).applyNgramBoosts(1, a, b, 8, &count, &filter, 0, table.data(), 0),
      kResultSuccess);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(table[0].wordId, d);
  // The accepted ids stay set; removing the text alone is enough to get no followers.
  filter.text = nullptr;
  count = 0;
  ASSERT_EQ(
      coreNgramScoring(core_).applyNgramBoosts(1, a, b, 8, &count, &filter, 0, table.data(), 0),
      kResultSuccess);
  EXPECT_EQ(count, 0) << "no typed text, no filtered followers";
}

// The manager's pair query: the third words recorded after (first, second) in the three-word
// caches, all of them or those the filter accepts.
TEST_F(NgramScoringTest, TheManagerCollectsTheFollowersOfAPair) {
  const WordId a = word(u"alpha"), b = word(u"beta"), c = word(u"gamma"), d = word(u"delta");
  triple(a, b, c, 1000);
  triple(a, b, d, 500);
  // Gives the pair (a, c) a follower that the filter rejects, so the "no filtered follower" case
  // meets a known pair whose followers are all filtered out, not an unknown pair.
  triple(a, c, b, 700);
  const uint32_t accepted[] = {d};
  ContextFilter filter;
  filter.userIds = accepted;
  filter.userIdCount = 1;
  struct Case {
    const char* name;
    WordId first, second;
    uint16_t kind;
    const ContextFilter* filter;
    EngineResult result;
    std::vector<WordId> followers;  // in list order before sorting
  } cases[] = {
      {"every follower of the pair", a, b, 3, nullptr, kResultSuccess, {c, d}},
      {"the filter keeps the typed words", a, b, 3, &filter, kResultSuccess, {d}},
      {"an unknown pair", b, a, 3, nullptr, kResultNotFound, {}},
      {"no filtered follower", a, c, 3, &filter, kResultNotFound, {}},
      {"only the three-word caches answer", a, b, 2, nullptr, kResultNotInitialised, {}},
  };
  for (const Case& k : cases) {
    BestNList list;
    ASSERT_EQ(list.init(16), kResultSuccess);
    list.reset(1);
    const EngineResult result =
        k.filter == nullptr
            ? manager_->collectFollowers(k.first, k.second, 1, k.kind, &list)
            : manager_->collectFilteredFollowers(k.first, k.second, 1, k.kind, *k.filter, &list);
    // A non-fatal check, so the loop goes on to release() the list even when the result differs.
    EXPECT_EQ(result, k.result) << k.name;
    // The ids are read after this sort, so the expected {c, d} has to match the sorted order of
    // the entries with counts 1000 and 500.
    list.sort();
    std::vector<WordId> found;
    for (uint16_t i = 0; i < list.count; ++i) found.push_back(list.entries[i].id);
    EXPECT_EQ(found, k.followers) << k.name;
    list.release();
  }
}

TEST_F(NgramScoringTest, MergingIntoThePredictionTable) {
  // Plain numbers serve as ids, because these cases never look the words up in the caches.
  constexpr WordId w1 = 11, w2 = 12, w3 = 13, w4 = 14, w5 = 15;
  struct Case {
    const char* name;
    uint8_t boostExisting;
    std::vector<NextWordPrediction> table;
    uint16_t max;
    // With room for two, w4 takes the free place at 500 * 2.0 / 100000 = 0.01, and w5 at 0.002 is
    // too weak to push it out. In the full table w4 scores 0.4 and replaces w3 at 0.1; w5 then
    // meets 0.4 as the weakest and is dropped.
    std::vector<BestNEntry> followers;  // {WordId, count}
    std::vector<NextWordPrediction> expected;
  } cases[] = {
      {"no followers", 1, {prediction(w1, 0.5)}, 3, {}, {prediction(w1, 0.5)}},
      {"an existing prediction is raised",
       1,
       {prediction(w1, 0.5)},
       3,
       {{w1, 100, 0}},
       {prediction(w1, 0.502)}},
      {"or only consumed", 0, {prediction(w1, 0.5)}, 3, {{w1, 100, 0}}, {prediction(w1, 0.5)}},
      {"new followers are appended while there is room",
       1,
       {prediction(w1, 0.5)},
       2,
       {{w4, 500, 0}, {w5, 100, 0}},
       {prediction(w1, 0.5), prediction(w4, 0.01)}},
      {"a full table replaces its weakest entry below 1000 and the follower",
       1,
       {prediction(w1, 0.5), prediction(w2, 1000.0), prediction(w3, 0.1)},
       3,
       {{w4, 20000, 0}, {w5, 100, 0}},
       {prediction(w1, 0.5), prediction(w2, 1000.0), prediction(w4, 0.4)}},
  };
  for (Case& c : cases) {
    // The switch lives in the core's state and outlasts a merge, so every case sets it. At 1, w1
    // rises from 0.5 to 0.502; at 0 the follower is used up without being appended, though the
    // table has room.
    core_.sourceState().boostExistingPredictions = c.boostExisting;
    std::vector<NextWordPrediction> table = c.table;
    merge(c.followers, &table, c.max);
    ASSERT_EQ(table.size(), c.expected.size()) << c.name;
    for (size_t i = 0; i < table.size(); ++i) {
      EXPECT_EQ(table[i].wordId, c.expected[i].wordId) << c.name << " " << i;
      EXPECT_DOUBLE_EQ(table[i].score, c.expected[i].score) << c.name << " " << i;
    }
  }
}

TEST_F(NgramScoringTest, ClassifyingACandidateWord) {
  const WordId q = word(u"quite"), p = word(u"pretty"), w = word(u"well"), v = word(u"very");
  // The counts 3, 2, 4 and 5 all differ, so a wrong lookup shows in pairCount: only pair(p, w) can
  // give the expected 4.
  triple(q, p, w, 3);
  pair(q, p, 2);
  pair(p, w, 4);
  pair(p, v, 5);
  std::vector<NextWordPrediction> list = {prediction(q, 0.1), prediction(w, 0.75)};
  // The list is handed over in ascending wordId order. Sorting it here keeps the test independent
  // of the ids word() hands out.
  std::sort(list.begin(), list.end(),
            [](const auto& x, const auto& y) { return x.wordId < y.wordId; });
  struct Case {
    const char* name;
    WordId word;
    WordId beforePrevious;
    uint32_t evidence;
    // Filled only for pair evidence: with the triple known it stays 0 even though pair(p, w) has
    // the count 4. The word v gets no evidence at all, since a word outside the list is not rated
    // by its pair count of 5.
    uint32_t pairCount;
  } cases[] = {
      {"pairs and the triple known", w, q, kNgramEvidenceTriple, 0},
      {"in the list without the triple", w, v, kNgramEvidencePair, 4},
      {"not in the list though the pair is known", v, q, kNgramEvidenceNone, 0},
  };
  for (const Case& c : cases) {
    NgramCandidateWord record;
    record.wordId = c.word;
    record.previous = p;
    ASSERT_EQ(coreNgramScoring(core_).classifySegmentByNgrams(
                  list.data(), static_cast<uint16_t>(list.size()), c.beforePrevious, &record),
              kResultSuccess)
        << c.name;
    EXPECT_EQ(record.evidence, c.evidence) << c.name;
    EXPECT_EQ(record.pairCount, c.pairCount) << c.name;
    // The score is the word's own entry in the list, 0.75, and not something worked out from the
    // counts.
    if (c.evidence == kNgramEvidenceTriple) {
      EXPECT_FLOAT_EQ(record.score, 0.75f) << c.name;
    }
  }
}

}  // namespace
