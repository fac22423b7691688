/*
 * Checks how the best paths of a phrase slot are kept and which windows the search asks for,
 * without any real dictionary. makeRoomForPath is run on a small local entry type.
 * searchPhraseSlots and fillPhraseWindows receive match and join callbacks, and a Recorder behind
 * them notes the requested windows and can stage a failure, an empty match or a match of the whole
 * input. The slots are never changed by these callbacks, so the recorded windows follow from the
 * slot contents, the reusable or rebuilt bound and the staged answers alone.
 */
#include "engine/candidates/PhraseSlotSearch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Match {
  uint64_t start = 0;
};

// Slots with the given segment texts; a slot whose text is empty holds no paths.
std::vector<PhraseSlot> slotsOf(const std::vector<std::u16string>& texts) {
  std::vector<PhraseSlot> slots(texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    // Zeroes the slot first, because copy() on the next line writes no terminator.
    slots[i] = PhraseSlot{};
    texts[i].copy(slots[i].text, texts[i].size());
    // An entry count of 0 is what makes a slot empty for the search; the text only decides it
    // here.
    slots[i].entryCount = texts[i].empty() ? 0 : 1;
  }
  return slots;
}

TEST(PhraseSlotSearchTest, PathsStayBestFirstAndAtMostFive) {
  struct Entry {
    double score;
    int id;
  };
  struct Case {
    const char* name;
    // In the last case 4.5 goes in behind 5.0, moves 4.0, 3.0 and 2.0 down one place and pushes
    // out 1.0, giving the ids 0, 5, 1, 2, 3. In the case before it, 1.0 ranks sixth and gets no
    // place.
    std::vector<double> scores;  // inserted in this order; the id is the insertion index
    std::vector<int> kept;       // ids, best first
    bool lastDropped;            // the last path is not kept
  };
  const Case cases[] = {
      {"sorted by score", {1.0, 3.0, 2.0}, {1, 2, 0}, false},
      {"an equal score goes after the earlier", {2.0, 2.0, 1.0}, {0, 1, 2}, false},
      {"the sixth best is dropped", {6.0, 5.0, 4.0, 3.0, 2.0, 1.0}, {0, 1, 2, 3, 4}, true},
      {"a better path pushes out the fifth",
       {5.0, 4.0, 3.0, 2.0, 1.0, 4.5},
       {0, 5, 1, 2, 3},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Entry entries[kPhraseSlotEntriesAllocated] = {};
    uint64_t count = 0;
    for (size_t i = 0; i < c.scores.size(); ++i) {
      // The test writes only the id into the returned place. The order can come out right only
      // because the call stores the score itself, which later insertions are compared with.
      Entry* entry = makeRoomForPath(entries, &count, c.scores[i]);
      // A null result means the path is not kept, and it is expected solely for the last path of a
      // case that says so.
      ASSERT_EQ(entry == nullptr, c.lastDropped && i + 1 == c.scores.size());
      if (entry != nullptr) entry->id = static_cast<int>(i);
    }
    std::vector<int> kept;
    for (uint64_t e = 0; e < count; ++e) kept.push_back(entries[e].id);
    EXPECT_EQ(kept, c.kept);
  }
}

using Window = std::pair<uint64_t, uint64_t>;  // [start, end)

// Records what the search asks of the language: the windows matched and joined at the last
// position, and the windows joined into the slots before it.
struct Recorder {
  uint64_t last = 0;  // the position the search ends at
  std::vector<uint64_t> matched;
  std::vector<uint64_t> joined;
  std::vector<Window> filled;
  // The three staging positions default to 99, which is beyond any slot used here, so they stay
  // inactive until a case sets them.
  uint64_t wholeAt = 99;
  uint64_t failAt = 99;
  uint64_t emptyAt = 99;

  EngineResult match(uint64_t i, uint64_t end, Match* matches, uint8_t* whole, uint64_t* count) {
    // Windows ending earlier serve to fill empty slots; they are left out here and show up in
    // filled once they are joined.
    if (end == last) matched.push_back(i);
    if (i == failAt) return kResultOutOfMemory;
    // Reports the whole input without setting a count, so there is nothing to join for this
    // window.
    if (i == wholeAt) {
      *whole = 1;
      return kResultSuccess;
    }
    // Not found is the ordinary answer for a window without phrases, and the search carries on
    // with the next start.
    if (i == emptyAt) return kResultNotFound;
    matches[0].start = i;
    *count = 1;
    return kResultSuccess;
  }
  EngineResult join(uint64_t i, uint64_t end, const Match* matches, uint64_t count) {
    // The search has to pass on exactly what match() produced for the same window, so the start
    // stored there must come back unchanged.
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(matches[0].start, i);
    if (end == last) {
      joined.push_back(i);
    } else {
      filled.push_back({i, end});
    }
    return kResultSuccess;
  }
};

TEST(PhraseSlotSearchTest, LastPositionSearch) {
  struct Case {
    const char* name;
    std::vector<std::u16string> slots;  // empty text: a slot without paths
    // A value of 7 covers all seven slots, so no window is matched at all and the last position is
    // still 6.
    uint64_t reusable;
    uint64_t wholeAt, failAt, emptyAt;
    EngineResult result;
    uint64_t last;
    // Seven slots end at 7 and a window spans at most five, so the starts run upwards from 7 - 5 =
    // 2 to 6. The list stops early where the whole input is matched or a match fails, and that
    // start is matched but not joined.
    std::vector<uint64_t> matched;
    std::vector<uint64_t> joined;
    std::vector<Window> filled;
  };
  const std::vector<std::u16string> full = {u"a", u"b", u"c", u"d", u"e", u"f", u"g"};
  // The window starting at 2 continues slot 1, which is empty, so the windows [0, 2) and [1, 2)
  // are joined first.
  const std::vector<std::u16string> holes = {u"a", u"", u"c", u"d", u"e", u"f", u"g"};
  // Slot 0 could only be continued by a window from 1 to 7, which is six long, so nothing asks for
  // it to be filled.
  const std::vector<std::u16string> firstEmpty = {u"", u"b", u"c", u"d", u"e", u"f", u"g"};
  const Case cases[] = {
      {"windows of at most five end at the last",
       full,
       0,
       99,
       99,
       99,
       kResultSuccess,
       6,
       {2, 3, 4, 5, 6},
       {2, 3, 4, 5, 6},
       {}},
      {"an empty slot is filled once, by the windows ending there, before the window that "
       "continues it",
       holes,
       0,
       99,
       99,
       99,
       kResultSuccess,
       6,
       {2, 3, 4, 5, 6},
       {2, 3, 4, 5, 6},
       {{0, 2}, {1, 2}}},
      {"an empty slot no window continues leaves the others as they stand",
       firstEmpty,
       6,
       99,
       99,
       99,
       kResultSuccess,
       6,
       {2, 3, 4, 5, 6},
       {2, 3, 4, 5, 6},
       {}},
      {"a window without phrases joins nothing",
       full,
       0,
       99,
       99,
       4,
       kResultSuccess,
       6,
       {2, 3, 4, 5, 6},
       {2, 3, 5, 6},
       {}},
      {"the whole input ends the search", full, 0, 3, 99, 99, kResultSuccess, 6, {2, 3}, {2}, {}},
      {"a failed match is returned",
       full,
       0,
       99,
       4,
       99,
       kResultOutOfMemory,
       6,
       {2, 3, 4},
       {2, 3},
       {}},
      {"every slot reusable", full, 7, 99, 99, 99, kResultSuccess, 6, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<PhraseSlot> slots = slotsOf(c.slots);
    Recorder r;
    // The end of a window is exclusive, so it is 7 for seven slots, while the search reports the
    // last slot by its index, 6.
    r.last = slots.size();
    r.wholeAt = c.wholeAt;
    r.failAt = c.failAt;
    r.emptyAt = c.emptyAt;
    uint64_t last = 0;
    const EngineResult result = searchPhraseSlots<Match, 5>(
        slots.data(), slots.size(), slots.size(), 5, c.reusable,
        [&](uint64_t i, uint64_t end, Match* matches, uint8_t* whole, uint64_t* count) {
          return r.match(i, end, matches, whole, count);
        },
        [&](uint64_t i, uint64_t end, const Match* matches, uint64_t count) {
          return r.join(i, end, matches, count);
        },
        &last);
    EXPECT_EQ(result, c.result);
    // The last position is set even when the search returns the error of a failed match.
    EXPECT_EQ(last, c.last);
    EXPECT_EQ(r.matched, c.matched);
    EXPECT_EQ(r.joined, c.joined);
    EXPECT_EQ(r.filled, c.filled);
  }
}

TEST(PhraseSlotSearchTest, NoPathWhenNoWindowHasPhrases) {
  const std::vector<PhraseSlot> slots = slotsOf({u"a", u"b"});
  // Starts at a value the search cannot mean for two slots, so the 0 checked below must have been
  // written by the call.
  uint64_t last = 7;
  const EngineResult result = searchPhraseSlots<Match, 5>(
      slots.data(), 2, 2, 5, 0,
      [](uint64_t, uint64_t, Match*, uint8_t*, uint64_t*) { return kResultNotFound; },
      [](uint64_t, uint64_t, const Match*, uint64_t) { return kResultSuccess; }, &last);
  // Windows that all come back as not found are no failure; the caller learns of the missing path
  // from last being 0.
  EXPECT_EQ(result, kResultSuccess);
  EXPECT_EQ(last, 0u);
}

TEST(PhraseSlotSearchTest, FillingRebuildsOnlyEmptySlotsFromTheFirstRebuilt) {
  struct Case {
    const char* name;
    std::vector<std::u16string> slots;
    uint64_t slotCount;
    // With the value 2 the empty slot 1 lies before the bound and is left empty, yet the window
    // starting at 2 is still joined.
    uint64_t firstRebuilt;
    std::vector<Window> filled;  // the windows joined into the slots before the one filled
    std::vector<uint64_t> joined;
  };
  const Case cases[] = {
      {"slots holding paths are joined as they stand",
       {u"a", u"b", u"c", u"d"},
       40,
       0,
       {},
       {0, 1, 2, 3}},
      {"an empty rebuilt slot is filled before its window",
       {u"a", u"", u"c", u"d"},
       40,
       0,
       {{0, 2}, {1, 2}},
       {0, 1, 2, 3}},
      {"an empty slot before the first rebuilt is kept",
       {u"a", u"", u"c", u"d"},
       40,
       2,
       {},
       {0, 1, 2, 3}},
      {"starts beyond the slots are not tried", {u"a", u"b", u"c", u"d"}, 2, 0, {}, {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<PhraseSlot> slots = slotsOf(c.slots);
    Recorder r;
    // The windows end at 4 in every case, so joins ending there land in joined, and those made to
    // fill slot 1 land in filled.
    r.last = 4;
    auto match = [&](uint64_t i, uint64_t end, Match* matches, uint8_t* whole, uint64_t* count) {
      return r.match(i, end, matches, whole, count);
    };
    auto join = [&](uint64_t i, uint64_t end, const Match* matches, uint64_t count) {
      return r.join(i, end, matches, count);
    };
    // The slot count only limits the starts: 40 allows all of 0 to 3 although the vector holds
    // four slots, and 2 leaves just 0 and 1.
    const EngineResult result =
        fillPhraseWindows<Match, 5>(slots.data(), c.slotCount, 4, 10, c.firstRebuilt, match, join);
    EXPECT_EQ(result, kResultSuccess);
    EXPECT_EQ(r.filled, c.filled);
    EXPECT_EQ(r.joined, c.joined);
  }
}

}  // namespace
