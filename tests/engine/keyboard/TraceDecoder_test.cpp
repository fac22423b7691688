#include "TraceDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "UnicodeCase.h"
#include "engine/keyboard/TraceTestSupport.h"

namespace {

using tracetest::FakeLexicon;
using tracetest::OutputEntry;

const std::vector<std::u16string> kWords = {
    u"a",    u"ami",   u"bold",     u"fold", u"go",   u"god",  u"gold", u"golden",
    u"golf", u"good",  u"goldfish", u"hold", u"hole", u"i",    u"in",   u"l'",
    u"lion", u"12-30", u"gild",     u"ho",   u"hi",   u"help", u"hello"};

std::string narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

class TraceDecoderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tracetest::fillEnglish(&geometry_);
    decoder_.attach(&geometry_, &dictionaries_, &predictor_, &locales_);
  }

  EngineResult decode(const std::u16string& word, uint32_t flags, uint64_t wanted, uint8_t id = 2) {
    trace_ = tracetest::traceOf(geometry_, word);
    return decodePoints(trace_.x, trace_.y, flags, wanted, id);
  }
  EngineResult decodePoints(const std::vector<float>& x, const std::vector<float>& y,
                            uint32_t flags, uint64_t wanted, uint8_t id = 2) {
    input_.wanted = wanted;
    input_.flags = flags;
    input_.candidates = &list_;
    input_.x = x.data();
    input_.y = y.data();
    input_.pointCount = x.size();
    return decoder_.decode(nullptr, nullptr, 0, 0, id, &input_);
  }
  std::vector<std::string> texts(uint8_t kind) const {
    std::vector<std::string> out;
    for (const OutputEntry& entry : predictor_.output) {
      if (entry.kind == kind) out.push_back(narrow(entry.text));
    }
    return out;
  }
  void clearOutput() {
    predictor_.output.clear();
    list_.clear();
  }

  KeyboardGeometry geometry_;
  FakeLexicon lexicon_{2, kWords};
  FakeLexicon user_{0xFF, {u"goldie"}};
  tracetest::FakeDictionaries dictionaries_{&lexicon_, &user_};
  tracetest::FakePredictor predictor_;
  tracetest::FakeLocales locales_;
  TraceDecoder decoder_;
  TraceInput input_;
  std::vector<SuggestionEntry*> list_;
  tracesynthesis::Trace trace_;
};

TEST_F(TraceDecoderTest, WholeTraceFindsTheWord) {
  for (const char16_t* word : {u"gold", u"hello", u"lion", u"hole"}) {
    SCOPED_TRACE(narrow(word));
    clearOutput();
    ASSERT_EQ(decode(word, kTraceWholeTrace, 3), kResultSuccess);
    ASSERT_FALSE(predictor_.output.empty());
    EXPECT_EQ(predictor_.output.front().text, word);
    EXPECT_EQ(predictor_.output.front().id, lexicon_.idOf(word));
    EXPECT_LE(predictor_.output.size(), 3u);
    EXPECT_EQ(texts(kTraceKindFirst).size(), predictor_.output.size());
  }
}

TEST_F(TraceDecoderTest, RefusesIncompleteRequests) {
  const std::vector<float> x = {450, 850}, y = {225, 75};
  struct Case {
    const char* name;
    uint32_t flags;
    uint64_t wanted;
    bool nullX;
    uint8_t id;
    EngineResult expected;
  };
  const Case cases[] = {
      {"NoModeBit", 0x1, 3, false, 2, kResultBadArgument},
      {"NullX", kTraceWholeTrace, 3, true, 2, kResultMissingObject},
      {"UnknownDictionary", kTraceWholeTrace, 3, false, 9, kResultMissingObject},
      {"NothingWanted", kTraceWholeTrace, 0, false, 2, kResultSuccess},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    input_ = TraceInput{};
    input_.wanted = c.wanted;
    input_.flags = c.flags;
    input_.candidates = &list_;
    input_.x = c.nullX ? nullptr : x.data();
    input_.y = y.data();
    input_.pointCount = x.size();
    EXPECT_EQ(decoder_.decode(nullptr, nullptr, 0, 0, c.id, &input_), c.expected);
    EXPECT_TRUE(predictor_.output.empty());
  }
  input_.pointCount = 0;
  input_.x = x.data();
  EXPECT_EQ(decoder_.decode(nullptr, nullptr, 0, 0, 2, &input_), kResultBadArgument);
  EXPECT_EQ(decoder_.decode(nullptr, nullptr, 0, 0, 2, nullptr), kResultMissingObject);
  tracetest::FakeDictionaries noUser(&lexicon_, nullptr);
  decoder_.attach(&geometry_, &noUser, &predictor_, &locales_);
  input_.pointCount = x.size();
  EXPECT_EQ(decoder_.decode(nullptr, nullptr, 0, 0, 2, &input_), kResultMissingObject);
  TraceDecoder unattached;
  EXPECT_EQ(unattached.decode(nullptr, nullptr, 0, 0, 2, &input_), kResultMissingObject);
}

// Nothing wanted still prepares the geometry first.
TEST_F(TraceDecoderTest, NothingWantedBuildsTheGeometry) {
  KeyboardGeometry unbuilt;
  tracesynthesis::fillGeometry(parseKeymapDescription(tracetest::englishLayoutText(), "test"),
                               &unbuilt);
  decoder_.attach(&unbuilt, &dictionaries_, &predictor_, &locales_);
  const KeyRect* keys = unbuilt.keys();
  ASSERT_EQ(unbuilt.pairInfo(&keys[0], &keys[1]), nullptr);
  const std::vector<float> x = {450, 850}, y = {225, 75};
  EXPECT_EQ(decodePoints(x, y, kTraceWholeTrace, 0), kResultSuccess);
  EXPECT_NE(unbuilt.pairInfo(&keys[0], &keys[1]), nullptr);
  EXPECT_TRUE(predictor_.output.empty());
}

// The mode bits and N decide how many candidates of which kind come out.
TEST_F(TraceDecoderTest, ModesAndQuotas) {
  ASSERT_EQ(decode(u"gold", kTraceWholeTrace, 20), kResultSuccess);
  const size_t available = predictor_.output.size();
  ASSERT_GE(available, 3u);
  struct Case {
    const char* name;
    uint32_t flags;
    uint64_t wanted;
    size_t first;  // kind 24
    size_t rest;   // kind 1
  };
  const Case cases[] = {
      {"WholeTrace", kTraceWholeTrace, 3, 3, 0},
      {"WholeTraceWins", kTraceWholeTrace | kTraceFirstTwoThenRest, 2, 2, 0},
      {"FirstTwoThenRest", kTraceFirstTwoThenRest, 5, 2, 3},
      {"FirstTwoThenRestFewer", kTraceFirstTwoThenRest, 4, 2, 2},
      {"FirstTwoWithOneIsWholeWithTwo", kTraceFirstTwoThenRest, 1, 2, 0},
      {"FirstThenRestStaysOne", kTraceFirstThenRest, 3, 1, 0},
      {"FirstThenRestWithOneIsWhole", kTraceFirstThenRest, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearOutput();
    ASSERT_EQ(decode(u"gold", c.flags, c.wanted), kResultSuccess);
    EXPECT_EQ(texts(kTraceKindFirst).size(), c.first);
    // The rest are the words whose first part fits the trace: golden, goldfish, goldie.
    EXPECT_EQ(texts(kTraceKindRest).size(), c.rest);
    EXPECT_EQ(texts(kTraceKindFirst).front(), "gold");
  }
  clearOutput();
  ASSERT_EQ(decode(u"gold", kTraceFirstTwoThenRest, 5), kResultSuccess);
  std::vector<std::string> rest = texts(kTraceKindRest);
  std::sort(rest.begin(), rest.end());
  EXPECT_EQ(rest, (std::vector<std::string>{"golden", "goldfish", "goldie"}));
}

TEST_F(TraceDecoderTest, KoreanDictionaryNarrowsToleranceAndBand) {
  struct Case {
    uint8_t id;
    float tolerance;
    int32_t band;
  };
  for (const Case& c : {Case{'B', 1.001f, 3}, Case{2, 3.0f, 5}}) {
    FakeLexicon lexicon(c.id, kWords);
    tracetest::FakeDictionaries dictionaries(&lexicon, &user_);
    decoder_.attach(&geometry_, &dictionaries, &predictor_, &locales_);
    predictor_.korean = &lexicon;
    float tolerance = 0;
    int32_t band = 0;
    predictor_.onScore = [&] {
      tolerance = decoder_.tolerance();
      band = decoder_.band();
    };
    ASSERT_EQ(decode(u"gold", kTraceWholeTrace, 3, c.id), kResultSuccess);
    EXPECT_EQ(tolerance, c.tolerance);
    EXPECT_EQ(band, c.band);
    // A raw score of 1.01 passes only the wide tolerance.
    decoder_.setTolerance(c.tolerance, c.band);
    ASSERT_EQ(decoder_.storeMatch(0, 7, 0, 0, -1, 1.01f, 0.0f, u"x"), kResultSuccess);
    EXPECT_EQ(decoder_.passMatches(0).size(), c.id == 'B' ? 0u : 1u);
    decoder_.resetRequest();
  }
}

// Relative scores against the pass's best: below 0.1 level 1, up to 0.31 level 2 (0.21 for two
// anchors on one row), up to 0.51 level 3, beyond dropped.
TEST_F(TraceDecoderTest, LevelBoundaries) {
  struct Case {
    const char16_t* trace;
    float relative;
    int level;  // 0 dropped
  };
  const Case cases[] = {
      {u"gold", 0.0f, 1},        {u"gold", 0.0999f, 1},     {u"gold", 0.1f, 2},
      {u"gold", 0.31f, 2},       {u"gold", 0.3100001f, 3},  {u"gold", 0.51f, 3},
      {u"gold", 0.5100001f, 0},  {u"qwertyuiop", 0.21f, 2}, {u"qwertyuiop", 0.2100001f, 3},
      {u"qwertyuiop", 0.31f, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << narrow(c.trace) << " " << c.relative);
    decoder_.resetRequest();
    const tracesynthesis::Trace trace = tracetest::traceOf(geometry_, c.trace);
    ASSERT_EQ(decoder_.shape().analyse(trace.x.data(), trace.y.data(), trace.x.size(), false),
              kResultSuccess);
    decoder_.setQuotas(5, 5, 0);
    decoder_.setBestRawScore(0, 0.0f);
    TraceMatch match;
    match.wordId = 1;
    match.rawScore = c.relative;
    decoder_.rankMatch(0, match);
    for (int level = 1; level <= 3; ++level) {
      EXPECT_EQ(decoder_.rankedSet(0, level).size(), level == c.level ? 1u : 0u) << level;
    }
  }
}

TEST_F(TraceDecoderTest, RankedSetsKeepTheBestWithinQuota) {
  decoder_.setQuotas(2, 0, 0);
  decoder_.setBestRawScore(0, 0.0f);
  // The groups below the context's follow the counts, which order them in an English dictionary.
  for (uint32_t id = 1; id <= 4; ++id) {
    TraceMatch match;
    match.wordId = id;
    match.group = static_cast<int32_t>(5 - id);
    match.frequency = 300 * id;
    decoder_.rankMatch(0, match);
  }
  // Equal in all five keys: one entry.
  TraceMatch same;
  same.wordId = 4;
  same.group = 1;
  same.frequency = 1200;
  decoder_.rankMatch(0, same);
  const auto& set = decoder_.rankedSet(0, 1);
  ASSERT_EQ(set.size(), 2u);
  EXPECT_EQ(set.begin()->wordId, 4u);
  EXPECT_EQ(std::next(set.begin())->wordId, 3u);
}

// Of two whole-trace words alike in cost and count, the one whose key path is shorter than the
// finger travelled goes after the one whose path the finger covered; a word on one key and a
// partial match (pass 1) carry no length to weigh.
TEST_F(TraceDecoderTest, PathShorterThanTheTraceRanksLower) {
  trace_ = tracetest::traceOf(geometry_, u"golden");
  struct Case {
    int pass;
    float shorterShare;  // of the travelled length
    WordId first;
  };
  const Case cases[] = {{0, 0.6f, 2}, {0, 0.0f, 1}, {1, 0.6f, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pass << " " << c.shorterShare);
    decoder_.resetRequest();
    ASSERT_EQ(decoder_.shape().analyse(trace_.x.data(), trace_.y.data(), trace_.x.size(), false),
              kResultSuccess);
    const float travelled = decoder_.shape().travelledLength();
    ASSERT_GT(travelled, 0.0f);
    decoder_.setQuotas(5, 5, 0);
    decoder_.setBestRawScore(c.pass, 0.0f);
    for (const WordId id : {1u, 2u}) {
      TraceMatch match;
      match.wordId = id;
      match.group = 2;
      match.frequency = 500;
      match.rawScore = 0.05f;
      match.pathLength = id == 1 ? travelled * c.shorterShare : travelled;
      decoder_.rankMatch(c.pass, match);
    }
    const auto& set = decoder_.rankedSet(c.pass, 1);
    ASSERT_EQ(set.size(), 2u);
    EXPECT_EQ(set.begin()->wordId, c.first);
  }
}

TEST_F(TraceDecoderTest, SameWordFromTwoRangesIsOneCandidate) {
  // The start "go" listed twice gives every go- word twice, with equal scores.
  const uint64_t starts = lexicon_.wordStartCount(2);
  for (uint64_t e = 0; e < starts; ++e) {
    const TraceWordStart start = lexicon_.wordStart(2, e);
    if (start.letters[0] == u'g' && start.letters[1] == u'o') lexicon_.duplicateStart(2, e);
  }
  ASSERT_EQ(decode(u"gold", kTraceWholeTrace, 10), kResultSuccess);
  std::vector<std::string> all = texts(kTraceKindFirst);
  EXPECT_EQ(std::count(all.begin(), all.end(), "gold"), 1);
  std::sort(all.begin(), all.end());
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
}

// An entry of the same WordId and text (ignoring case) is not added again and leaves room.
TEST_F(TraceDecoderTest, ExistingOutputEntryIsNotRepeated) {
  ASSERT_EQ(decode(u"gold", kTraceWholeTrace, 2), kResultSuccess);
  ASSERT_EQ(predictor_.output.size(), 2u);
  const std::u16string second = predictor_.output[1].text;
  clearOutput();
  predictor_.output.push_back({kTraceKindFirst, u"GOLD", lexicon_.idOf(u"gold")});
  list_.push_back(nullptr);
  ASSERT_EQ(decode(u"gold", kTraceWholeTrace, 2), kResultSuccess);
  ASSERT_EQ(predictor_.output.size(), 3u);
  EXPECT_EQ(predictor_.output[1].text, second);
}

TEST_F(TraceDecoderTest, SingleKeyGivesItsLetterAndPredictions) {
  predictor_.following = {{lexicon_.idOf(u"good"), 5.0}};
  predictor_.general = {{lexicon_.idOf(u"hold"), 2.0}, {lexicon_.idOf(u"help"), 1.0}};
  ASSERT_EQ(decode(u"g", kTraceFirstTwoThenRest, 5), kResultSuccess);
  ASSERT_EQ(predictor_.output.size(), 4u);
  // "g" is no word: the letter itself, without a WordId.
  EXPECT_EQ(predictor_.output[0].text, u"g");
  EXPECT_EQ(predictor_.output[0].id, 0u);
  EXPECT_EQ(predictor_.output[0].kind, kTraceKindFirst);
  EXPECT_EQ(texts(kTraceKindRest), (std::vector<std::string>{"good", "hold", "help"}));
  clearOutput();
  // "i" is a word.
  ASSERT_EQ(decode(u"i", kTraceWholeTrace, 3), kResultSuccess);
  ASSERT_EQ(predictor_.output.size(), 1u);
  EXPECT_EQ(predictor_.output[0].id, lexicon_.idOf(u"i"));
}

TEST_F(TraceDecoderTest, TraceOffTheKeysGivesNothing) {
  const std::vector<float> x = {-5000, -4000}, y = {-5000, -4500};
  EXPECT_EQ(decodePoints(x, y, kTraceWholeTrace, 3), kResultSuccess);
  EXPECT_TRUE(predictor_.output.empty());
}

// A failing emission keeps what was added, lets the other pass run and is the result.
TEST_F(TraceDecoderTest, EmissionFailureIsReturnedAfterBothPasses) {
  predictor_.failAppendAt = 0;
  EXPECT_EQ(decode(u"gold", kTraceFirstTwoThenRest, 5), kResultOutOfMemory);
  EXPECT_TRUE(texts(kTraceKindFirst).empty());
  EXPECT_EQ(texts(kTraceKindRest).size(), 3u);
}

TEST_F(TraceDecoderTest, TurkishCasingIsOffAfterTheSearch) {
  lexicon_.turkic = true;
  ASSERT_EQ(decode(u"gold", kTraceWholeTrace, 3), kResultSuccess);
  EXPECT_EQ(unicodeToLowerChar(u'I'), u'i');
  ASSERT_EQ(decode(u"i", kTraceWholeTrace, 3), kResultSuccess);
  EXPECT_EQ(unicodeToLowerChar(u'I'), u'i');
}

TEST_F(TraceDecoderTest, WordsSkippedBeforeAlignment) {
  trace_ = tracetest::traceOf(geometry_, u"gold");
  ASSERT_EQ(decoder_.shape().analyse(trace_.x.data(), trace_.y.data(), trace_.x.size(), false),
            kResultSuccess);
  decoder_.setModeFlags(true, false, false);
  struct Case {
    const char16_t* word;
    bool pathBuilt;
  };
  const Case cases[] = {
      {u"12-30", false},  // digits and punctuation only
      {u"golp", false},   // ends far from the trace's end
      {u"gold'", true},   // the letter before a trailing apostrophe decides
      {u"gols", true},    // S is D's row neighbour
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(narrow(c.word));
    decoder_.currentWord().clear();
    ASSERT_EQ(decoder_.evaluateWord(1, c.word, &lexicon_, 0, -1, 0), kResultSuccess);
    EXPECT_EQ(decoder_.currentWord() == c.word, c.pathBuilt);
  }
}

TEST_F(TraceDecoderTest, DoubledLetterGivesOneEntry) {
  trace_ = tracetest::traceOf(geometry_, u"good");
  ASSERT_EQ(decoder_.shape().analyse(trace_.x.data(), trace_.y.data(), trace_.x.size(), false),
            kResultSuccess);
  bool accepted = false;
  ASSERT_EQ(decoder_.buildWordPath(u"good", 4, &lexicon_, &accepted), kResultSuccess);
  ASSERT_TRUE(accepted);
  ASSERT_EQ(decoder_.scoredPath().size(), 3u);
  EXPECT_EQ(decoder_.scoredPath()[2].letterIndex, 3);
}

// A scattered aim lands a trace's start on the edge of a key in the next row: a word beginning
// on the key beyond that edge is gathered, one beyond the far edge is not.
TEST_F(TraceDecoderTest, TraceBegunAtAKeyEdgeGathersTheNextRowsWords) {
  const KeyRect* g = geometry_.keyOfCharacter(u'g', nullptr);
  const KeyRect* b = geometry_.keyOfCharacter(u'b', nullptr);
  ASSERT_NE(g, nullptr);
  ASSERT_NE(b, nullptr);
  const float gx = g->left + g->width / 2.0f, gy = g->top + g->height / 2.0f;
  const float dx = b->left + b->width / 2.0f - gx, dy = b->top + b->height / 2.0f - gy;
  struct Case {
    const char* where;
    float towardsB;  // share of the way from G's centre to B's
    bool boldListed;
  };
  const Case cases[] = {{"edge towards B", 0.45f, true}, {"edge away from B", -0.45f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    clearOutput();
    trace_ = tracetest::traceOf(geometry_, u"gold");
    trace_.x[0] = gx + c.towardsB * dx;
    trace_.y[0] = gy + c.towardsB * dy;
    ASSERT_EQ(decodePoints(trace_.x, trace_.y, kTraceWholeTrace, 6), kResultSuccess);
    ASSERT_FALSE(predictor_.output.empty());
    EXPECT_EQ(predictor_.output.front().text, u"gold");
    const std::vector<std::string> listed = texts(kTraceKindFirst);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "bold") == 1, c.boldListed);
  }
}

// A finger rounds its turns: a trace that arcs from Z over the top row down to M turns nowhere
// sharply, so its anchors are Z and M alone, and their path is much shorter than the way the
// finger went. A word along the arc still fits the trace.
TEST_F(TraceDecoderTest, WordAlongARoundedTraceFitsItsLength) {
  std::vector<float> x, y;
  constexpr double kPi = std::numbers::pi;
  for (int i = 0; i <= 200; ++i) {
    const double angle = kPi * (1.0 - i / 200.0);
    x.push_back(static_cast<float>(450 + 300 * std::cos(angle)));
    y.push_back(static_cast<float>(375 - 300 * std::sin(angle)));
  }
  ASSERT_EQ(decoder_.shape().analyse(x.data(), y.data(), x.size(), false), kResultSuccess);
  ASSERT_EQ(decoder_.shape().anchorCount(), 2u);
  bool accepted = false;
  ASSERT_EQ(decoder_.buildWordPath(u"zetum", 5, &lexicon_, &accepted), kResultSuccess);
  ASSERT_FALSE(decoder_.letterPath().empty());
  EXPECT_GT(decoder_.letterPath().back().coreLength, decoder_.shape().wholeUpperBound());
  EXPECT_TRUE(accepted);
  // A word twice as long as the finger went stays out.
  decoder_.currentWord().clear();
  decoder_.letterPath().clear();
  ASSERT_EQ(decoder_.buildWordPath(u"zqpm", 4, &lexicon_, &accepted), kResultSuccess);
  EXPECT_FALSE(accepted);

  decoder_.resetRequest();
  FakeLexicon lexicon(2, {u"zetum", u"zen", u"zoom"});
  tracetest::FakeDictionaries dictionaries(&lexicon, &user_);
  decoder_.attach(&geometry_, &dictionaries, &predictor_, &locales_);
  ASSERT_EQ(decodePoints(x, y, kTraceWholeTrace, 3), kResultSuccess);
  ASSERT_FALSE(predictor_.output.empty());
  EXPECT_EQ(predictor_.output.front().text, u"zetum");
}

// A finger that lifts on L while still moving up and to the right was heading for P, not O:
// h-e-l lifted early on the way to P gives "help" before "hello".
TEST_F(TraceDecoderTest, EarlyLiftCountsTheKeyAhead) {
  std::vector<float> x, y;
  const float centres[4][2] = {{600, 225}, {250, 75}, {900, 225}, {950, 75}};
  x.push_back(centres[0][0]);
  y.push_back(centres[0][1]);
  for (int k = 1; k < 4; ++k) {
    for (int i = 1; i <= 12; ++i) {
      const double t = i / 12.0;
      const double done = t * t * t * (10.0 + t * (-15.0 + 6.0 * t));
      if (k == 3 && done > 0.45) break;  // lifted
      x.push_back(
          static_cast<float>(centres[k - 1][0] + done * (centres[k][0] - centres[k - 1][0])));
      y.push_back(
          static_cast<float>(centres[k - 1][1] + done * (centres[k][1] - centres[k - 1][1])));
    }
  }
  ASSERT_EQ(decodePoints(x, y, kTraceWholeTrace, 3), kResultSuccess);
  ASSERT_FALSE(predictor_.output.empty());
  EXPECT_EQ(narrow(predictor_.output.front().text), "help");
}

// "l'" + "ami" traced as l-a-m-i: the elided prefix is written before the word.
TEST_F(TraceDecoderTest, WordAfterElidedPrefix) {
  locales_.prefixes = {u"l"};
  lexicon_.elisionStarts = u"aeiou";
  predictor_.groups[u"lami"] = 1;
  ASSERT_EQ(decode(u"lami", kTraceWholeTrace, 3), kResultSuccess);
  const std::vector<std::string> all = texts(kTraceKindFirst);
  ASSERT_NE(std::find(all.begin(), all.end(), "l'ami"), all.end());
  for (const OutputEntry& entry : predictor_.output) {
    if (entry.text == u"l'ami") {
      EXPECT_EQ(entry.id, lexicon_.idOf(u"ami"));
    }
  }
  // Without a locale record no prefix is tried.
  clearOutput();
  locales_.prefixes.clear();
  ASSERT_EQ(decode(u"lami", kTraceWholeTrace, 3), kResultSuccess);
  const std::vector<std::string> none = texts(kTraceKindFirst);
  EXPECT_EQ(std::find(none.begin(), none.end(), "l'ami"), none.end());
}

TEST(TraceDecoderSortTest, PartialSortOrdersTheFirstK) {
  struct Case {
    std::vector<float> scores;
    int64_t k;
  };
  const Case cases[] = {
      {{0.5f, 0.1f}, 2},
      {{0.3f, 0.2f, 0.1f}, 3},
      {{0.9f, 0.1f, 0.5f, 0.3f, 0.7f, 0.2f, 0.8f}, 3},
      {{0.4f, 0.4f, 0.1f, 0.4f, 0.0f, 0.6f}, 6},
      {{0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f, 0.05f, 0.9f}, 1},
  };
  for (const Case& c : cases) {
    std::vector<ScoredText> records;
    for (const float s : c.scores) records.push_back({u"", s});
    std::vector<ScoredText*> list;
    for (ScoredText& r : records) list.push_back(&r);
    TraceDecoder::partialSortScoredTexts(&list, 0, static_cast<int64_t>(list.size()) - 1, c.k);
    std::vector<float> sorted = c.scores;
    std::sort(sorted.begin(), sorted.end());
    std::vector<float> got;
    for (const ScoredText* r : list) got.push_back(r->score);
    for (int64_t i = 0; i < c.k; ++i) EXPECT_EQ(got[i], sorted[i]) << i;
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, sorted);
  }
}

}  // namespace
