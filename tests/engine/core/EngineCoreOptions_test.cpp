// Options by id: the size each option takes, the object that keeps it, which ids can only be set
// or only be read, and the texts of the application-context options.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "CoreFakes.h"
#include "engine/core/EngineCore.h"
#include "engine/core/PredictionCore.h"
#include "support/ZOMTempDir.h"
#include "support/ZOMTestContext.h"

namespace {

// The value bytes of one option, as wide as the widest (the {pointer, count} pair).
struct Value {
  unsigned char bytes[16] = {};
  static Value of32(int32_t v) {
    Value value;
    std::memcpy(value.bytes, &v, sizeof v);
    return value;
  }
  static Value ofDouble(double v) {
    Value value;
    std::memcpy(value.bytes, &v, sizeof v);
    return value;
  }
  int32_t as32() const {
    int32_t v;
    std::memcpy(&v, bytes, sizeof v);
    return v;
  }
  double asDouble() const {
    double v;
    std::memcpy(&v, bytes, sizeof v);
    return v;
  }
};

class CoreOptionsTest : public testing::Test {
 protected:
  void SetUp() override {
    zomtest::writeFile(dir_ / "appmapping.txt", "");
    const EngineCreateSettings settings = coretest::creationSettings();
    ASSERT_EQ(core_.initialize(nullptr, dir_.path().c_str(), &settings), kResultSuccess);
  }
  PredictionCore& core() { return *core_.predictionCore(); }

  zomtest::ScopedSystemContext context_;
  zomtest::TempDir dir_;
  EngineCore core_;
};

// Each scoring parameter keeps exactly what was set, in its own width; the other width is
// refused and changes nothing.
TEST_F(CoreOptionsTest, ScoringParametersKeepTheirValueInTheirOwnWidth) {
  const std::vector<uint32_t> doubles = {99, 101, 102, 103, 105, 106, 107};
  for (uint32_t id = 99; id <= 110; ++id) {
    const bool wide = std::find(doubles.begin(), doubles.end(), id) != doubles.end();
    const uint32_t size = wide ? 8 : 4;
    const Value set = wide ? Value::ofDouble(id + 0.5) : Value::of32(static_cast<int32_t>(id) * 3);
    ASSERT_EQ(core_.setOption(id, size, set.bytes), kResultSuccess) << id;
    const Value other = Value::of32(-1);
    EXPECT_EQ(core_.setOption(id, 12 - size, other.bytes), kResultBadArgument) << id;
    Value got;
    EXPECT_EQ(core_.getOption(id, 12 - size, got.bytes), kResultBadArgument) << id;
    ASSERT_EQ(core_.getOption(id, size, got.bytes), kResultSuccess) << id;
    if (wide) {
      EXPECT_EQ(got.asDouble(), id + 0.5) << id;
    } else {
      EXPECT_EQ(got.as32(), static_cast<int32_t>(id) * 3) << id;
    }
  }
  EXPECT_EQ(core().candidateSettings().scoringParameters.option100, 300);
  EXPECT_EQ(core().candidateSettings().scoringParameters.option102, 102.5);
}

// One row per settable or readable id: what setting answers, what reading answers with the same
// size, and the value read back.
TEST_F(CoreOptionsTest, EveryIdWithItsSizeAndItsKeeper) {
  struct Case {
    const char* name;
    uint32_t id;
    uint32_t size;
    Value value;
    EngineResult setResult;
    EngineResult getResult;
    int32_t readBack;  // when getResult is 1
  } cases[] = {
      {"111 a flag", 111, 4, Value::of32(5), 1, 1, 1},
      {"112 a flag off", 112, 4, Value::of32(0), 1, 1, 0},
      {"113 the capacity", 113, 4, Value::of32(80), 1, 1, 80},
      {"115 the lowest byte, read signed", 115, 4, Value::of32(0x1FF), 1, 1, -1},
      {"116 the lowest byte", 116, 4, Value::of32(3), 1, 1, 3},
      {"121 set only", 121, 4, Value::of32(1), 1, 19, 0},
      {"130 set only", 130, 4, Value::of32(1), 1, 19, 0},
      {"131 set only", 131, 4, Value::of32(2), 1, 19, 0},
      {"140 set only", 140, 4, Value::of32(6), 1, 19, 0},
      {"141 has no row", 141, 4, Value::of32(1), 19, 19, 0},
      {"171 an empty pair list", 171, 16, Value{}, 1, 19, 0},
      {"180 read only", 180, 4, Value::of32(9), 19, 1, 0},
      {"206 an autocorrect count", 206, 4, Value::of32(9), 1, 1, 9},
      {"213 the last autocorrect count", 213, 4, Value::of32(4), 1, 1, 4},
      {"206 of 8 bytes", 206, 8, Value::of32(9), 13, 13, 0},
      {"220 the replacement variant", 220, 4, Value::of32(7), 1, 19, 0},
      {"239 the context weight", 239, 8, Value::ofDouble(3.5), 1, 19, 0},
      {"239 of 4 bytes", 239, 4, Value::of32(3), 13, 19, 0},
      {"240 a flag", 240, 4, Value::of32(0), 1, 19, 0},
      {"250 a flag", 250, 4, Value::of32(2), 1, 1, 1},
      {"250 of 8 bytes", 250, 8, Value::of32(2), 13, 13, 0},
      {"260 a flag", 260, 4, Value::of32(0), 1, 19, 0},
      {"an id without a row", 118, 4, Value::of32(1), 19, 19, 0},
      {"an id past the table", 300, 4, Value::of32(1), 19, 19, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(core_.setOption(c.id, c.size, c.value.bytes), c.setResult) << c.name;
    Value got;
    EXPECT_EQ(core_.getOption(c.id, c.size, got.bytes), c.getResult) << c.name;
    if (c.getResult == kResultSuccess) {
      EXPECT_EQ(got.as32(), c.readBack) << c.name;
    }
  }
  EXPECT_EQ(core().candidateSettings().typedWordParameters.addUnknownWord, 1);
  EXPECT_EQ(core().candidateSettings().typedWordParameters.promotionMode, 2);
  EXPECT_EQ(core().candidateSettings().correctionParameters, 6);
  EXPECT_EQ(core().candidateSettings().replacementVariant, 7u);
  EXPECT_EQ(core().contextWeight(), 3.5);
  EXPECT_EQ(core().candidateSettings().option240, 0);
  EXPECT_EQ(core().candidateSettings().scoringFlag, 0);
  EXPECT_EQ(core().numericLearning(), 1);
}

// The capacity: 60 on a fresh engine resizes nothing but still reaches the word caches; values
// outside 1..1000 are refused whole (65596 is not taken as 60) and leave the caches as they were.
TEST_F(CoreOptionsTest, TheCandidateCapacityReachesTheWordCachesOnlyWhenTaken) {
  DictionaryManager* manager = core_.dictionaryManager();
  const Value sixty = Value::of32(60);
  EXPECT_EQ(core_.setOption(113, 4, sixty.bytes), kResultSuccess);
  EXPECT_EQ(core().candidateCapacity(), 60);
  EXPECT_EQ(manager->cacheCapacity(), 60);
  for (int32_t refused : {0, -1, 1001, 65536 + 60}) {
    const Value value = Value::of32(refused);
    EXPECT_EQ(core_.setOption(113, 4, value.bytes), kResultBadArgument) << refused;
    EXPECT_EQ(core().candidateCapacity(), 60) << refused;
    EXPECT_EQ(manager->cacheCapacity(), 60) << refused;
  }
}

TEST_F(CoreOptionsTest, TheDumpsAndTheKeyMapVariantReachTheirOperations) {
  const std::string folder = dir_.path();
  const char* path = folder.c_str();
  Value address;
  std::memcpy(address.bytes, &path, sizeof path);
  EXPECT_EQ(core_.setOption(232, 8, address.bytes), core_.dumpDictionaries(path));
  EXPECT_EQ(core_.setOption(235, 8, address.bytes), core_.dumpKeyMap(path));
  EXPECT_EQ(core_.setOption(232, 4, address.bytes), kResultBadArgument);

  Value variant;
  ASSERT_EQ(core_.getOption(114, 4, variant.bytes), kResultSuccess);
  EXPECT_EQ(variant.as32(), core_.settings().keyMapVariant);
  EXPECT_EQ(core_.setOption(114, 4, variant.bytes), kResultSuccess) << "the same variant";
  EXPECT_EQ(core_.setOption(114, 1, variant.bytes), kResultBadArgument);
}

// Without a prediction core (and without the managers) each option answers for its keeper
// before its size is looked at.
TEST(CoreOptionsWithoutCoreTest, EachOptionAnswersForItsMissingKeeper) {
  EngineCore core;
  struct Case {
    uint32_t id;
    EngineResult setResult;
    EngineResult getResult;
  } cases[] = {
      {99, 19, 19},  {100, 19, 19}, {111, 79, 79}, {113, 79, 79}, {115, 79, 13}, {116, 79, 13},
      {121, 79, 19}, {122, 79, 19}, {130, 19, 19}, {140, 19, 19}, {141, 19, 19}, {170, 13, 19},
      {171, 13, 19}, {206, 79, 19}, {213, 79, 19}, {220, 79, 19}, {239, 79, 19}, {240, 79, 19},
      {250, 13, 13}, {260, 79, 19}, {180, 19, 1},
  };
  for (const Case& c : cases) {
    const Value value = Value::of32(1);
    // A size no row takes: the keeper answers first.
    EXPECT_EQ(core.setOption(c.id, 3, value.bytes), c.setResult) << c.id;
    Value got;
    EXPECT_EQ(core.getOption(c.id, 4, got.bytes), c.getResult) << c.id;
  }
}

// The application-context texts reach the core's operations only when they equal a word exactly
// and end within the given size.
class RecordingOptionsCore final : public EngineCore {
 public:
  EngineResult setAppMapState(uint32_t state) override {
    calls.push_back("state " + std::to_string(state));
    return kResultSuccess;
  }
  EngineResult addAppMapping(const char* application, uint32_t* category) override {
    calls.push_back(std::string("map ") + application);
    *category = 4;
    return kResultSuccess;
  }
  EngineResult setCurrentAppCategory(uint32_t category) override {
    calls.push_back("category " + std::to_string(category));
    return kResultSuccess;
  }
  std::vector<std::string> calls;
};

TEST(CoreTextOptionsTest, TheTextsAreComparedExactlyWithinTheirSize) {
  struct Case {
    const char* name;
    uint32_t id;
    const char* text;
    uint32_t size;
    EngineResult result;
    const char* call;  // null: none
  } cases[] = {
      {"enabled", 236, "enabled", 8, 1, "state 1"},
      {"disabled", 236, "disabled", 9, 1, "state 2"},
      {"a capital", 236, "Enabled", 8, 13, nullptr},
      {"no text", 236, nullptr, 8, 0, nullptr},
      {"an application", 237, "com.mail", 9, 1, "map com.mail"},
      {"an application without its end", 237, "com.mail", 8, 13, nullptr},
      {"email", 238, "email", 6, 1, "category 3"},
      {"Email", 238, "Email", 6, 13, nullptr},
      {"sms", 238, "sms", 4, 1, "category 5"},
      {"generic in a larger buffer", 238, "generic", 64, 1, "category 1"},
      {"email without its end", 238, "email", 5, 13, nullptr},
      {"size 0", 238, "email", 0, 13, nullptr},
      {"no text", 238, nullptr, 6, 0, nullptr},
  };
  for (const Case& c : cases) {
    RecordingOptionsCore core;
    // A buffer exactly size bytes long, so that a read past it is caught.
    std::vector<char> buffer(std::max<size_t>(c.size, 1));
    if (c.text != nullptr) {
      std::memcpy(buffer.data(), c.text, std::min<size_t>(c.size, std::strlen(c.text) + 1));
    }
    EXPECT_EQ(core.setOption(c.id, c.size, c.text != nullptr ? buffer.data() : nullptr), c.result)
        << c.name;
    if (c.call == nullptr) {
      EXPECT_TRUE(core.calls.empty()) << c.name;
    } else {
      EXPECT_EQ(core.calls, std::vector<std::string>{c.call}) << c.name;
    }
  }
}

}  // namespace
