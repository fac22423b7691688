// The user's CJK readings: the reading file keeps every record and counter, refuses what it does
// not hold whole, saturates its 16-bit counters, commits with the word file as a pair, and the
// two reading searches find the user's conversions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "UserDictionaryFixtures.h"
#include "ZOMPalFaultHook.h"

namespace usertest {
namespace {

using userreadingfile::Record;

// Every field of every record and every counter.
struct ReadingSnapshot {
  // One flat row per record: code count, reading count, dictionary, input type, navigation mode,
  // then the code lengths, the codes reading by reading, and the value indexes. The two counts
  // come first, so rows of different shapes can't compare equal.
  std::vector<std::vector<int64_t>> records;
  std::vector<uint32_t> counters;
  bool operator==(const ReadingSnapshot&) const = default;
};

// Flattens the records through the public accessors, so that two dictionaries, or one before and
// after a save, compare by content and not by pointer.
ReadingSnapshot readings(const UserDictionary& dictionary) {
  ReadingSnapshot s;
  for (size_t r = 0; r < dictionary.readingRecordCount(); ++r) {
    const UserReadingRecord& record = dictionary.readingRecordAt(r);
    std::vector<int64_t> fields = {record.codeCount, record.readingCount, record.dictionaryId,
                                   record.inputType, record.navigationMode};
    // The arrays are tested for null before use, since a record may have readings but no codes.
    // Such a record adds nothing here and goes straight on to its value indexes.
    for (uint8_t c = 0; record.codeLengths && c < record.codeCount; ++c) {
      fields.push_back(record.codeLengths[c]);
    }
    // The codes lie in one array, codeCount for each reading: two readings of three codes take six
    // entries.
    for (uint32_t i = 0; record.codes && i < uint32_t{record.codeCount} * record.readingCount;
         ++i) {
      fields.push_back(record.codes[i]);
    }
    for (uint32_t i = 0; record.valueIndexes && i < record.readingCount; ++i) {
      fields.push_back(record.valueIndexes[i]);
    }
    s.records.push_back(fields);
  }
  for (uint32_t v = 0; v < dictionary.readingValueCount(); ++v) {
    uint32_t value = 0;
    dictionary.getReadingValue(v, &value);
    s.counters.push_back(value);
  }
  return s;
}

// Adds a conversion unless the dictionary already has it, and returns the word's id either way.
// The first search also reports whether the word was found and in which record, and addCjkWord
// needs both to put a second conversion of the same reading into the existing record. The search
// is repeated after the add because addCjkWord hands back no id.
WordId addCjk(UserDictionary& d, const std::u16string& reading, std::vector<int32_t> codes,
              std::vector<uint8_t> lengths, int32_t type, uint8_t dictionaryId = 67) {
  // findReading is given no code count, so the list of lengths is closed with a 0.
  lengths.push_back(0);
  int32_t record = -1;
  uint8_t found = 0;
  WordId id = 0;
  if (d.findReading(reading.c_str(), lengths.data(), dictionaryId, codes.data(), &id, &found,
                    &record, type) == kResultSuccess) {
    return id;
  }
  const EngineResult added =
      d.addCjkWord(reading.c_str(), reading.size(), codes.data(), lengths.data(), dictionaryId,
                   static_cast<uint8_t>(codes.size()), found, record, type);
  EXPECT_EQ(added, kResultSuccess) << std::string(reading.begin(), reading.end());
  EXPECT_EQ(d.findReading(reading.c_str(), lengths.data(), dictionaryId, codes.data(), &id, &found,
                          &record, type),
            kResultSuccess);
  return id;
}

class ReadingsTest : public testing::Test {
 protected:
  // Both files are written before the open, so the dictionary starts with no words and no records
  // from an existing pair.
  std::unique_ptr<UserDictionary> empty() {
    files_.write(Contents{});
    files_.writeReadings({});
    return files_.open();
  }
  UserFiles files_;
};

// Each of the nine input types gets one word with two conversions. These share a record, so nine
// records plus the navigation word's make ten, holding 19 counters.
TEST_F(ReadingsTest, EveryInputTypeWithSeveralReadingsAndCountersComesBack) {
  auto d = empty();
  const int32_t types[] = {2, 4, 8, 16, 32, 64, 128, 256, 512};
  for (const int32_t type : types) {
    // The type modulo 26 picks a letter that differs for all nine types: 2 gives c, 32 gives g,
    // 512 gives s. Were two alike, their words would have the same text.
    const std::u16string reading =
        u"r" + std::u16string(1, static_cast<char16_t>(u'a' + type % 26));
    addCjk(*d, reading, {type, type + 1}, {1, 2}, type);
    addCjk(*d, reading, {type + 2, type + 3}, {1, 2}, type);
  }
  d->setNavigationMode(1);
  addCjk(*d, u"nav", {7}, {3}, 2, 83);
  // Counter 3 belongs to the second conversion of the second type, as each type takes two counters
  // in turn. Using it twice sets it apart from its neighbours, so a save that mixed up the
  // counters would show.
  ASSERT_EQ(d->countReadingUse(3), kResultSuccess);
  ASSERT_EQ(d->countReadingUse(3), kResultSuccess);
  // The count itself is the first index past the end.
  EXPECT_EQ(d->countReadingUse(static_cast<uint16_t>(d->readingValueCount())),
            kUserResultIndexBeyondArray);
  const ReadingSnapshot before = readings(*d);
  ASSERT_EQ(before.records.size(), 10u);
  ASSERT_EQ(d->save(), kResultSuccess);
  auto again = files_.open();
  EXPECT_EQ(readings(*again), before);
  EXPECT_EQ(snapshot(*again), snapshot(*d));
  uint32_t count = 0;
  const WordId id = makeWordId(static_cast<uint32_t>(again->wordsByText()[0]->id), 255);
  EXPECT_EQ(again->getReadingUseCount(id, &count), kResultSuccess);
}

TEST_F(ReadingsTest, FileVersionsAndEmptyFiles) {
  Contents words;
  words.lastWordId = 1;
  words.first = {{.id = 1, .text = u"ni", .readingIndex = 0}};
  userreadingfile::Contents file;
  file.version = 1;
  file.records = {
      {.codeLengths = {2}, .dictionaryId = 67, .readings = {{5}, {6}}, .valueIndexes = {0, 1}}};
  file.counters = {4, 9};
  auto d = files_.load(words, file);
  ASSERT_EQ(d->readingRecordCount(), 1u);
  // Read in order: one code per reading, two readings, dictionary 67, input type 2, navigation
  // mode 0, one code of length 2, codes 5 and 6, counters 0 and 1.
  EXPECT_EQ(readings(*d).records[0], (std::vector<int64_t>{1, 2, 67, 2, 0, 2, 5, 6, 0, 1}));
  EXPECT_EQ(readings(*d).counters, (std::vector<uint32_t>{4, 9}));
  EXPECT_EQ(d->wordsById()[0]->readingIndex, 0);
  // Saving writes version 2, read back alike.
  ASSERT_EQ(d->saveReadingFileToOwnPath(), kResultSuccess);
  EXPECT_EQ(zomtest::readFile(files_.reading())[0], '\x02');
  EXPECT_EQ(readings(*files_.open()), readings(*d));

  // A dictionary without CJK words writes the five-byte file.
  auto plain = empty();
  WordId id = 0;
  plain->addWordText(u"word", &id, 0);
  ASSERT_EQ(plain->save(), kResultSuccess);
  EXPECT_EQ(zomtest::readFile(files_.reading()), std::string("\x02\0\0\0\0", 5));
}

// The reading file's numbers lie big-endian; the conversions work in place and each undoes the
// other.
TEST_F(ReadingsTest, NumbersConvertInPlaceBetweenHostAndFileOrder) {
  uint32_t values[] = {0x01020304u, 0x000000FFu};
  UserDictionary::valuesToFile(values, 2);
  // The bytes are copied out and compared as they lie in memory, so the expectation is the same on
  // hosts of either byte order. The length 8 is given because the expected text contains zeros.
  std::string bytes(sizeof values, '\0');
  std::memcpy(bytes.data(), values, sizeof values);
  EXPECT_EQ(bytes, std::string("\x01\x02\x03\x04\0\0\0\xFF", 8));
  UserDictionary::valuesFromFile(values, 2);
  EXPECT_EQ(values[0], 0x01020304u);
  EXPECT_EQ(values[1], 0xFFu);

  uint16_t units[2];
  std::memcpy(units, "\x12\x34\0\x01", sizeof units);
  UserDictionary::unitsFromFile(units, 2);
  EXPECT_EQ(units[0], 0x1234u);
  EXPECT_EQ(units[1], 0x0001u);
}

// The file below, cut at every length, keeps exactly the records it holds whole.
TEST_F(ReadingsTest, EveryTruncationKeepsOnlyWholeRecords) {
  Contents words;
  words.lastWordId = 2;
  words.first = {{.id = 1, .text = u"a", .readingIndex = 0},
                 {.id = 2, .text = u"b", .readingIndex = 1}};
  userreadingfile::Contents file;
  file.records = {{.codeLengths = {1, 1}, .readings = {{1, 2}}, .valueIndexes = {0}},
                  {.codeLengths = {1}, .readings = {{3}, {4}}, .valueIndexes = {1, 2}}};
  file.counters = {1, 1, 1};
  const std::vector<uint8_t> whole = userreadingfile::image(file);
  for (size_t length = 0; length <= whole.size(); ++length) {
    SCOPED_TRACE(length);
    files_.write(words);
    zomtest::writeFile(files_.reading(), std::string(whole.begin(), whole.begin() + length));
    EngineResult result = 0;
    auto d = files_.open(&result);
    EXPECT_EQ(result, kResultSuccess);
    // The second record's counter index 2 needs the last counter; the first needs counter 0.
    const bool complete = length == whole.size();
    // The two counters after counter 0 take the last eight bytes. A file short by up to eight
    // bytes therefore still has counter 0, and with it the first record.
    const bool firstKept = length >= whole.size() - 8;
    EXPECT_EQ(d->wordsById()[0]->readingIndex, firstKept ? 0 : -1);
    EXPECT_EQ(d->wordsById()[1]->readingIndex, complete ? 1 : -1);
    // A value index that pointed past the counters would be read out of bounds later, so the rule
    // is checked on all records that were kept.
    for (size_t r = 0; r < d->readingRecordCount(); ++r) {
      const UserReadingRecord& record = d->readingRecordAt(r);
      for (uint32_t i = 0; i < record.readingCount; ++i) {
        EXPECT_LT(record.valueIndexes[i], d->readingValueCount());
      }
    }
  }
}

// Each file claims something it does not hold. The open still succeeds and the word stays, but
// without its reading: the index is -1 and the search finds nothing.
TEST_F(ReadingsTest, HostileCountsAreRefused) {
  Contents words;
  words.lastWordId = 1;
  words.first = {{.id = 1, .text = u"a", .readingIndex = 0}};
  const Record good = {.codeLengths = {1}, .readings = {{1}}, .valueIndexes = {0}};
  struct Case {
    const char* name;
    userreadingfile::Contents file;
  };
  // Setting the count by hand leaves the real lists short, so the number in the file disagrees
  // with the data behind it.
  Record bigCodes = good;
  bigCodes.codeCount = 0xFFFF;
  Record bigReadings = good;
  bigReadings.readingCount = 0xFFFF;
  // 256 codes are one more than a byte can count; narrowed to a byte, the count would become 0.
  Record over255 = good;
  over255.codeLengths.assign(256, 1);
  over255.readings = {std::vector<int32_t>(256, 1)};
  // There is one counter, so index 0 is the only valid one and 7 must cost the record its place.
  Record badIndex = good;
  badIndex.valueIndexes = {7};
  const Case cases[] = {
      {"record count beyond the file",
       {.records = {good}, .counters = {1}, .recordCount = 0xFFFFFFFF}},
      {"code count beyond the file", {.records = {bigCodes}, .counters = {1}}},
      {"reading count beyond the file", {.records = {bigReadings}, .counters = {1}}},
      {"more than 255 codes", {.records = {over255}, .counters = {1}}},
      {"value index without counter", {.records = {badIndex}, .counters = {1}}},
      {"counter count beyond the file", {.records = {good}, .counters = {}, .counterCount = 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = files_.load(words, c.file);
    EXPECT_EQ(d->wordsById()[0]->readingIndex, -1);
    std::vector<int32_t> codes = {1};
    uint8_t lengths[] = {1, 0};
    WordId id = 0;
    EXPECT_EQ(d->findReading(u"a", lengths, 0, codes.data(), &id, nullptr, nullptr, 2),
              kResultNotFound);
  }
}

// In memory a counter passes 16 bits: it stands at 1 after the add, and 70000 uses make 70001. The
// save stores 65535 at most, so the excess is gone after reopening instead of wrapping round to
// 4465.
TEST_F(ReadingsTest, CountersSaturateAndStopAtTheirLimit) {
  auto d = empty();
  addCjk(*d, u"a", {1}, {1}, 2);
  for (uint32_t i = 0; i < 70000; ++i) d->countReadingUse(0);
  uint32_t value = 0;
  ASSERT_EQ(d->getReadingValue(0, &value), kResultSuccess);
  EXPECT_EQ(value, 70001u);
  ASSERT_EQ(d->save(), kResultSuccess);
  auto again = files_.open();
  ASSERT_EQ(again->getReadingValue(0, &value), kResultSuccess);
  EXPECT_EQ(value, 0xFFFFu);
  // Readings are added up to the limit, spread over records to keep each one small.
  int32_t code = 9;
  uint8_t lengths[] = {1, 0};
  // With the record of "a" this makes 256 records, which is why the loop below spreads its
  // additions with i % 256.
  for (int r = 0; r < 255; ++r)
    addCjk(*d, u"r" + std::u16string(1, static_cast<char16_t>(0x4E00 + r)), {r}, {1}, 2);
  for (uint32_t i = 0; d->readingValueCount() < kUserReadingCounterLimit; ++i) {
    ASSERT_EQ(d->addReading(lengths, &code, 67, 1, static_cast<int32_t>(i % 256), 2),
              kResultSuccess);
  }
  // At the limit both ways of adding are refused, whether the reading would join a record or come
  // with a new word. The save must then bring back exactly the limit.
  EXPECT_EQ(d->addReading(lengths, &code, 67, 1, 0, 2), kUserResultIndexBeyondArray);
  EXPECT_EQ(d->addCjkWord(u"b", 1, &code, lengths, 67, 1, 0, 0, 2), kUserResultIndexBeyondArray);
  ASSERT_EQ(d->save(), kResultSuccess);
  EXPECT_EQ(files_.open()->readingValueCount(), kUserReadingCounterLimit);
}

// What converters derive from the user's readings is kept while the revision stays.
TEST_F(ReadingsTest, EveryChangeOfWordsOrReadingsGivesANewRevisionAndASaveNone) {
  auto d = empty();
  std::vector<uint64_t> seen = {d->revision()};
  // The new revision is compared with all earlier ones and not just the last, because a number
  // that came back could make old derived data look current.
  const auto changed = [&](const char* what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), d->revision()), 0);
    seen.push_back(d->revision());
  };
  const WordId id = addCjk(*d, u"a", {1}, {1}, 2);
  changed("a word with its reading added");
  ASSERT_EQ(d->countReadingUse(0), kResultSuccess);
  changed("a reading used");
  ASSERT_EQ(d->save(), kResultSuccess);
  EXPECT_EQ(d->revision(), seen.back());
  ASSERT_EQ(d->deleteWord(id, 1), kResultSuccess);
  changed("the word deleted");
  ASSERT_EQ(d->clearReadings(), kResultSuccess);
  changed("the readings cleared");
  // Opening the same files again also gives an unseen revision, so data derived from one
  // dictionary can't be taken for another's.
  auto other = files_.open();
  EXPECT_EQ(std::count(seen.begin(), seen.end(), other->revision()), 0)
      << "a dictionary opened from the same files";
}

// Fails the n-th step that any writer asks the fault hook about.
class StepFault {
 public:
  // Registers its own address with the hook, so the object must stay in place until its destructor
  // takes the hook away. One object at a time can be active.
  explicit StepFault(int target) : target_(target) { ZOMPal_SetFaultHook(&hook, this); }
  ~StepFault() { ZOMPal_SetFaultHook(nullptr, nullptr); }
  // Steps count from 0, so the target was reached once more than target_ steps were asked about:
  // target 0 needs one step. False means that the save ended before the target.
  bool injected() const { return seen_ > target_; }

 private:
  static bool hook(ZOMPalStep, void* user) {
    auto* self = static_cast<StepFault*>(user);
    // Compares first and counts afterwards, so exactly one step fails and those after it go
    // through.
    return self->seen_++ == self->target_;
  }
  int target_;
  int seen_ = 0;
};

// Words with their readings, as text and conversions.
std::vector<std::pair<std::u16string, std::vector<int64_t>>> wordsWithReadings(
    const UserDictionary& d) {
  std::vector<std::pair<std::u16string, std::vector<int64_t>>> out;
  const ReadingSnapshot s = readings(d);
  for (const UserWordEntry* e : d.wordsById()) {
    out.emplace_back(e->text, e->readingIndex >= 0 ? s.records[static_cast<size_t>(e->readingIndex)]
                                                   : std::vector<int64_t>{});
  }
  return out;
}

// The number of steps in a save is not fixed here: the target moves up by one each round until a
// save finishes without reaching it. That last round has no failure and must give the new state.
TEST_F(ReadingsTest, AFailureAtAnyStepOfThePairSaveLeavesAPairThatLoads) {
  for (int target = 0;; ++target) {
    SCOPED_TRACE(target);
    // Each round gets its own folder, so what an earlier failed save left behind can't affect it.
    UserFiles files;
    files.write(Contents{});
    files.writeReadings({});
    auto d = files.open();
    addCjk(*d, u"zhong", {1, 2}, {2, 3}, 2);
    ASSERT_EQ(d->save(), kResultSuccess);
    const auto old = wordsWithReadings(*files.open());
    // The second save changes the pair in three ways: a new word with a reading, a second
    // conversion for an existing word, and a word without a reading. The old state has one word
    // and the new one three, so the size tells them apart.
    addCjk(*d, u"guo", {3}, {3}, 2);
    addCjk(*d, u"zhong", {4, 5}, {2, 3}, 2);
    WordId id = 0;
    d->addWordText(u"plain", &id, 0);
    const auto wanted = wordsWithReadings(*d);
    EngineResult result = 0;
    bool injected = false;
    {
      // The scope ends the fault before the files are opened again, so the check below meets no
      // injected failure.
      StepFault fault(target);
      result = d->save();
      injected = fault.injected();
    }
    const auto now = wordsWithReadings(*files.open());
    if (!injected) {
      EXPECT_EQ(now, wanted);
      break;
    }
    // A failed step need not fail the save. If the save still reports success, the files must hold
    // the new state in full.
    if (result == kResultSuccess) {
      EXPECT_EQ(now, wanted);
    } else {
      // The old words, each with at least its old conversions, or the new ones.
      ASSERT_TRUE(now.size() == old.size() || now == wanted);
      if (now != wanted) {
        // The reading file may already be the new one beside the old word file. The row of zhong
        // then has 13 numbers instead of 10, through two more codes and one more value index, so a
        // longer row is accepted and a shorter one is not.
        for (size_t i = 0; i < old.size(); ++i) {
          EXPECT_EQ(now[i].first, old[i].first);
          EXPECT_GE(now[i].second.size(), old[i].second.size());
        }
      }
    }
  }
}

// Search dictionary: Pinyin, Zhuyin and Cangjie readings of dictionary 67.
class ReadingSearchTest : public ReadingsTest {
 protected:
  // The number beside each line is the counter its conversion gets, in order of adding. Candidates
  // carry it as their value, and the expected lists below use it, so a new line belongs at the
  // end.
  void SetUp() override {
    d_ = empty();
    addCjk(*d_, u"zhong", {10}, {5}, 2);                      // 0
    addCjk(*d_, u"zhongguo", {10, 11}, {5, 3}, 2);            // 1
    addCjk(*d_, u"zhongguoren", {10, 11, 12}, {5, 3, 3}, 2);  // 2
    addCjk(*d_, u"zhongguo", {10, 13}, {5, 3}, 2);            // 3: a second reading
    addCjk(*d_, u"\u3105\u311A\u02CB", {20}, {3}, 4);         // 4: Zhuyin with a tone mark
    addCjk(*d_, u"abc", {30, 31, 32}, {1, 1, 1}, 8);          // 5: Cangjie, three characters
  }
  std::unique_ptr<UserDictionary> d_;
};

std::vector<uint32_t> values(const WordCandidateList& list) {
  std::vector<uint32_t> out;
  for (const WordCandidate& c : list) out.push_back(c.value);
  return out;
}

// A key is a code with the dictionary number in its top byte. After key 10, records with two codes
// are one character away and exact (1 and 3), while the one with three codes is longer (2). Word 0
// has nothing left to predict. Keys 10 and 11 rule out 3, whose second code is 13.
TEST_F(ReadingSearchTest, NextCharacterPrediction) {
  const uint32_t tag = 67u << 24;
  struct Case {
    const char* name;
    std::vector<uint32_t> keys;
    const char16_t* prefix;
    std::vector<uint32_t> exact;
    std::vector<uint32_t> longer;
  };
  const Case cases[] = {
      {"K + 1 codes are exact with one unit", {10 | tag}, u"zhong", {1, 3}, {2}},
      {"no key: every record of the prefix", {}, u"zhongguo", {}, {1, 3, 2}},
      {"a wrong dictionary byte matches nothing", {10}, u"zhong", {}, {}},
      {"two keys", {10 | tag, 11 | tag}, u"zh", {2}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WordCandidateList exact;
    WordCandidateList longer;
    const EngineResult result =
        d_->searchReadings(c.keys.data(), c.prefix, std::char_traits<char16_t>::length(c.prefix),
                           &exact, &longer, static_cast<uint32_t>(c.keys.size()));
    // Not finding anything is an answer of its own; one filled list, exact or longer, is enough
    // for success.
    EXPECT_EQ(result, c.exact.empty() && c.longer.empty() ? kResultNotFound : kResultSuccess);
    EXPECT_EQ(values(exact), c.exact);
    EXPECT_EQ(values(longer), c.longer);
    for (const WordCandidate& candidate : exact) {
      EXPECT_EQ(candidate.unitCount, 1);
      EXPECT_EQ(candidate.readingBacked, 1);
    }
  }
}

// The segments split the typed text: 5 and 3 cut zhongguo into zhong and guo. With the count flag,
// a single segment finds no two-character word. The prefix flag adds longer readings to the other
// list. Cangjie differs in that two segments may give a word of three characters.
TEST_F(ReadingSearchTest, Conversions) {
  struct Case {
    const char* name;
    std::u16string typed;
    std::vector<uint64_t> segments;
    std::vector<uint8_t> partial;
    uint8_t prefix;
    int32_t type;
    uint8_t countFlag;
    std::vector<const char16_t*> variants;
    std::vector<uint32_t> exact;
    std::vector<uint32_t> other;
  };
  const Case cases[] = {
      {"whole reading", u"zhongguo", {5, 3}, {}, 0, 2, 1, {}, {1, 3}, {}},
      {"count flag wants as many characters as segments",
       u"zhongguo",
       {5},
       {},
       0,
       2,
       1,
       {},
       {},
       {}},
      {"prefix flag finds longer readings", u"zhongguo", {5, 3}, {}, 1, 2, 0, {}, {1, 3}, {2}},
      {"Pinyin variant", u"zongguo", {4, 3}, {}, 0, 2, 1, {u"zhongguo"}, {1, 3}, {}},
      {"a variant shorter than all but the last character drops the word",
       u"zh",
       {2},
       {},
       0,
       2,
       0,
       {u"zh"},
       {},
       {0}},
      {"Cangjie with two segments takes three characters",
       u"abc",
       {1, 1},
       {},
       0,
       8,
       1,
       {},
       {5},
       {}},
      {"Zhuyin typed without its tone", u"\u3105\u311A", {2}, {}, 0, 4, 0, {}, {4}, {}},
      {"Zhuyin with its tone", u"\u3105\u311A\u02CB", {3}, {}, 0, 4, 0, {}, {4}, {}},
      {"a question mark matches any unit", u"\u3105?", {2}, {}, 0, 4, 0, {}, {}, {4}},
      {"another Zhuyin syllable", u"\u3106\u311A", {2}, {}, 0, 4, 0, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No case sets partial segments, and the variants are mostly absent; both are passed as null
    // when empty, not as pointers to empty lists.
    const ReadingSegments segments{c.segments.size(), c.segments.data(),
                                   c.partial.empty() ? nullptr : c.partial.data()};
    WordCandidateList exact;
    WordCandidateList other;
    const EngineResult result = d_->predictFromReadings(
        c.typed.c_str(), c.typed.size(), &segments, &exact, &other, 0, c.prefix, c.type,
        c.countFlag, c.variants.empty() ? nullptr : &c.variants, 67);
    EXPECT_EQ(result, c.exact.empty() && c.other.empty() ? kResultNotFound : kResultSuccess);
    EXPECT_EQ(values(exact), c.exact);
    EXPECT_EQ(values(other), c.other);
    for (const WordCandidate& candidate : exact) {
      EXPECT_EQ(candidate.inputLength, c.typed.size());
      EXPECT_EQ(std::u16string(candidate.text), c.typed);
      // Two typed units are the syllable without its tone mark, and this must still count as the
      // whole reading.
      if (c.type == 4 && c.typed.size() == 2) {
        EXPECT_EQ(candidate.coversWholeReading, 1);
      }
    }
  }
}

// Inputs longer than a candidate's fixed arrays. 255 segments over 200 units match nothing, as the
// stored reading has 120; a reading of exactly 120 units is found.
TEST_F(ReadingSearchTest, ACandidateHoldsAtMost120UnitsAndSegments) {
  const std::u16string typed(200, u'a');
  const std::vector<uint64_t> lengths(255, 1);
  addCjk(*d_, std::u16string(120, u'a'), {1, 2}, {60, 60}, 16);
  const ReadingSegments segments{255, lengths.data(), nullptr};
  WordCandidateList exact;
  WordCandidateList other;
  EXPECT_EQ(d_->predictFromReadings(typed.c_str(), typed.size(), &segments, &exact, &other, 0, 1,
                                    16, 0, nullptr, 67),
            kResultNotFound);
  const ReadingSegments two{2, lengths.data(), nullptr};
  const std::u16string reading(120, u'a');
  ASSERT_EQ(
      d_->predictFromReadings(reading.c_str(), 120, &two, &exact, &other, 0, 0, 16, 1, nullptr, 67),
      kResultSuccess);
  // 255 segments over a long reading write no more than the record holds.
  const std::u16string longer(254, u'a');
  // Type 64 keeps this word apart from the one of type 16, whose reading is also made of a's only.
  addCjk(*d_, longer, {1, 2}, {127, 127}, 64);
  const std::vector<uint64_t> ones(254, 1);
  const ReadingSegments many{254, ones.data(), nullptr};
  // The same list is passed for both kinds of result, so the check does not depend on which one
  // the word falls into.
  WordCandidateList all;
  ASSERT_EQ(
      d_->predictFromReadings(longer.c_str(), 254, &many, &all, &all, 0, 1, 64, 0, nullptr, 67),
      kResultSuccess);
  // The text is cut to the 120 units that the candidate can hold, while inputLength still reports
  // all 254 typed units. The two must not be taken for each other.
  EXPECT_EQ(std::u16string(all[0].text), std::u16string(120, u'a'));
  EXPECT_EQ(all[0].inputLength, 254u);
}

TEST_F(ReadingSearchTest, StartPositionOverManyWords) {
  // Makes waa to wbn: the last i, 39, gives letters 39 / 26 = 1 (b) and 39 % 26 = 13 (n). The
  // probes are thus the first and last of the block and one word on each side of it, where a wrong
  // start position would show.
  for (int i = 0; i < 40; ++i) {
    std::u16string reading = u"w";
    reading += static_cast<char16_t>(u'a' + i / 26);
    reading += static_cast<char16_t>(u'a' + i % 26);
    addCjk(*d_, reading, {100 + i}, {3}, 2);
  }
  // Words before and after every probe are still found.
  for (const char16_t* typed : {u"abc", u"waa", u"wbn", u"zhongguo"}) {
    SCOPED_TRACE(std::string(typed, typed + std::char_traits<char16_t>::length(typed)));
    const std::u16string text(typed);
    const std::vector<uint64_t> lengths = {text.size()};
    const ReadingSegments segments{1, lengths.data(), nullptr};
    WordCandidateList exact;
    WordCandidateList other;
    // Only abc was added as Cangjie, so it has to be searched with type 8.
    const int32_t type = text == u"abc" ? 8 : 2;
    EXPECT_EQ(d_->predictFromReadings(typed, text.size(), &segments, &exact, &other, 0, 1, type, 0,
                                      nullptr, 67),
              kResultSuccess);
  }
}

// A record whose readings have no codes, from a file or made by the engine, keeps its readings
// through a save and is searched like any other.
TEST_F(ReadingsTest, ARecordWithoutCodesKeepsItsReadings) {
  Contents words;
  words.lastWordId = 2;
  words.first = {{.id = 1, .text = u"a", .readingIndex = 0},
                 {.id = 2, .text = u"b", .readingIndex = 1}};
  userreadingfile::Contents file;
  file.records = {{.dictionaryId = 67, .readings = {{}, {}}, .valueIndexes = {0, 1}},
                  {.codeLengths = {1}, .dictionaryId = 67, .readings = {{7}}, .valueIndexes = {2}}};
  file.counters = {3, 4, 5};
  auto d = files_.load(words, file);
  ASSERT_EQ(d->readingRecordCount(), 2u);
  // No codes, two readings, dictionary 67, type 2, mode 0, and then directly the value indexes 0
  // and 1. The number of readings has to come from its own count, as there are no codes to derive
  // it from.
  EXPECT_EQ(readings(*d).records[0], (std::vector<int64_t>{0, 2, 67, 2, 0, 0, 1}));
  // The code count passed below is 0, so this variable merely gives the call a valid pointer. The
  // file brought three counters, and the new word's becomes number 3.
  int32_t code = 0;
  uint8_t noLengths[] = {0};
  ASSERT_EQ(d->addCjkWord(u"c", 1, &code, noLengths, 67, 0, 0, 0, 2), kResultSuccess);
  // Returns the answer with the values found, so one comparison covers both, before the save and
  // after it.
  const auto converted = [](UserDictionary& dictionary, const char16_t* typed) {
    const uint64_t lengths[] = {1};
    const ReadingSegments segments{1, lengths, nullptr};
    WordCandidateList exact;
    WordCandidateList other;
    const EngineResult result = dictionary.predictFromReadings(typed, 1, &segments, &exact, &other,
                                                               0, 0, 2, 0, nullptr, 67);
    return std::make_pair(result, values(exact));
  };
  using Found = std::pair<EngineResult, std::vector<uint32_t>>;
  EXPECT_EQ(converted(*d, u"a"), (Found{kResultSuccess, {0, 1}}));
  EXPECT_EQ(converted(*d, u"c"), (Found{kResultSuccess, {3}}));
  const ReadingSnapshot before = readings(*d);
  // The word b has a code and lies in the record after the one without. Finding it again as 2
  // shows that the empty record did not shift what follows it in the file.
  ASSERT_EQ(d->save(), kResultSuccess);
  auto again = files_.open();
  EXPECT_EQ(readings(*again), before);
  EXPECT_EQ(converted(*again, u"a"), (Found{kResultSuccess, {0, 1}}));
  EXPECT_EQ(converted(*again, u"c"), (Found{kResultSuccess, {3}}));
  EXPECT_EQ(converted(*again, u"b"), (Found{kResultSuccess, {2}}));
}

}  // namespace
}  // namespace usertest
