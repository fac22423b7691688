// Options by id: the generic pair of interface operations that set and read one option, named by
// its number, with its value passed by address together with the value's size in bytes.
//
// Every id has one row below: the size its value must have, the object that keeps it and whether
// it can be set, read or both. The value is read from the caller's buffer only after its size
// matched the row, so no option reads past the buffer it was given: 4-byte values are signed
// 32-bit integers (flags take any value other than 0 as on, byte settings their lowest byte),
// 8-byte values doubles or addresses, 16-byte values a {pointer, count} pair, and texts
// (ids 236 to 238) NUL-terminated 8-bit texts whose terminator lies within the given size.
#include <cstring>
#include <iterator>

#include "engine/core/CoreReports.h"
#include "engine/core/EngineCore.h"
#include "engine/core/PredictionCore.h"

namespace {

using corereports::reported;

// Who keeps an option: the engine core itself, or an object it may not have.
enum class Keeper : uint8_t { kEngineCore, kPredictionCore, kDictionarySet, kDictionaryManager };

// The size of a text option: the given size bounds the text, whose terminator must lie within it.
inline constexpr uint32_t kTextOption = 0;

struct OptionRow {
  uint32_t first;
  uint32_t last;
  uint32_t size;
  Keeper keeper;
  bool settable;
  bool readable;
  EngineResult setWithoutKeeper;  // answered before the size is looked at
  EngineResult getWithoutKeeper;
};

constexpr Keeper kCore = Keeper::kPredictionCore;
constexpr Keeper kEngine = Keeper::kEngineCore;
constexpr EngineResult kNoKeeper = kResultNoManager;

constexpr OptionRow kOptionRows[] = {
    {99, 99, 8, kCore, true, true, kResultNoHandler, kResultNoHandler},
    {100, 100, 4, kCore, true, true, kResultNoHandler, kResultNoHandler},
    {101, 103, 8, kCore, true, true, kResultNoHandler, kResultNoHandler},
    {104, 104, 4, kCore, true, true, kResultNoHandler, kResultNoHandler},
    {105, 107, 8, kCore, true, true, kResultNoHandler, kResultNoHandler},
    {108, 110, 4, kCore, true, true, kResultNoHandler, kResultNoHandler},
    {111, 113, 4, kCore, true, true, kNoKeeper, kNoKeeper},
    {114, 114, 4, kEngine, true, true, kNoKeeper, kNoKeeper},
    {115, 116, 4, kCore, true, true, kNoKeeper, kResultBadArgument},
    {117, 117, sizeof(CustomKeyMapRecord), kEngine, true, false, kNoKeeper, kNoKeeper},
    {121, 121, 4, Keeper::kDictionarySet, true, false, kNoKeeper, kNoKeeper},
    {122, 122, 4, Keeper::kDictionaryManager, true, false, kNoKeeper, kNoKeeper},
    {130, 131, 4, kCore, true, false, kResultNoHandler, kResultNoHandler},
    {140, 140, 4, kCore, true, false, kResultNoHandler, kResultNoHandler},
    {170, 170, 8, kCore, true, false, kResultBadArgument, kResultBadArgument},
    {171, 171, 16, kCore, true, false, kResultBadArgument, kResultBadArgument},
    {180, 180, 4, kEngine, false, true, kNoKeeper, kNoKeeper},
    // The autocorrect counts and the context weight are the core's like the others: they answer
    // 79 without it and take exactly the size of their value.
    {206, 213, 4, kCore, true, true, kNoKeeper, kResultNoHandler},
    {220, 220, 4, kCore, true, false, kNoKeeper, kNoKeeper},
    {232, 235, 8, kEngine, true, false, kNoKeeper, kNoKeeper},
    {236, 238, kTextOption, kEngine, true, false, kNoKeeper, kNoKeeper},
    {239, 239, 8, kCore, true, false, kNoKeeper, kNoKeeper},
    {240, 240, 4, kCore, true, false, kNoKeeper, kNoKeeper},
    {250, 250, 4, kCore, true, true, kResultBadArgument, kResultBadArgument},
    {260, 260, 4, kCore, true, false, kNoKeeper, kNoKeeper},
};

const OptionRow* findOptionRow(uint32_t id) {
  for (const OptionRow& row : kOptionRows) {
    if (id >= row.first && id <= row.last) return &row;
  }
  return nullptr;
}

// The ids whose settings record is fetched first: without a prediction core they answer 19
// whether or not they have a row.
bool needsSettingsRecord(uint32_t id) {
  return (id >= 99 && id <= 110) || id == 130 || id == 131 || id == 140 || id == 141;
}

// The field of a scoring parameter and its width (4 or 8 bytes).
void* scoringField(ScoringParameters& p, uint32_t id) {
  switch (id) {
    case 99:
      return &p.option99;
    case 100:
      return &p.option100;
    case 101:
      return &p.option101;
    case 102:
      return &p.option102;
    case 103:
      return &p.option103;
    case 104:
      return &p.option104;
    case 105:
      return &p.option105;
    case 106:
      return &p.option106;
    case 107:
      return &p.option107;
    case 108:
      return &p.option108;
    case 109:
      return &p.option109;
    default:
      return &p.option110;
  }
}

int32_t int32At(const void* value) {
  int32_t v = 0;
  std::memcpy(&v, value, sizeof v);
  return v;
}

template <typename T>
T valueAt(const void* value) {
  T v{};
  std::memcpy(&v, value, sizeof v);
  return v;
}

uint8_t flagOf(int32_t v) { return v != 0 ? 1 : 0; }
uint8_t lowestByte(int32_t v) { return static_cast<uint8_t>(static_cast<uint32_t>(v) & 0xFF); }

// The {pair array, count} value of option 171.
struct ReplacementPairListValue {
  const ReplacementPair* pairs;
  uint64_t count;
};
static_assert(sizeof(ReplacementPairListValue) == 16);

// The words of the application-context options, in the order they are compared.
struct OptionWord {
  const char* word;
  uint32_t value;
};
constexpr OptionWord kAppMapStates[] = {{"enabled", 1}, {"disabled", 2}};
constexpr OptionWord kAppCategories[] = {
    {"generic", 1}, {"gmail", 2}, {"email", 3}, {"social", 4}, {"sms", 5}};

}  // namespace

EngineResult EngineCore::setOption(uint32_t id, uint32_t size, const void* value) {
  if (needsSettingsRecord(id) && predictionCore_ == nullptr) return kResultNoHandler;
  const OptionRow* row = findOptionRow(id);
  if (row == nullptr || !row->settable) return kResultNoHandler;
  const bool keeperThere = row->keeper == Keeper::kEngineCore ||
                           (row->keeper == Keeper::kPredictionCore && predictionCore_ != nullptr) ||
                           (row->keeper == Keeper::kDictionarySet && dictionarySetManager_) ||
                           (row->keeper == Keeper::kDictionaryManager && dictionaryManager_);
  if (!keeperThere) return row->setWithoutKeeper;
  if (row->size == kTextOption) return applyTextOption(id, size, value);
  if (size != row->size || value == nullptr) return kResultBadArgument;
  return applyOption(id, value);
}

EngineResult EngineCore::applyOption(uint32_t id, const void* value) {
  PredictionCore* core = predictionCore_;
  if (id >= 99 && id <= 110) {
    std::memcpy(scoringField(core->candidateSettings().scoringParameters, id), value,
                findOptionRow(id)->size);
    return kResultSuccess;
  }
  if (id >= 206 && id <= 213) {
    return core->setAutoCorrectOption(id, static_cast<uint32_t>(int32At(value)));
  }
  if (id >= 232 && id <= 235) {
    const char* folder = valueAt<const char*>(value);
    switch (id) {
      case 232:
        return dumpDictionaries(folder);
      case 233:
        return dumpDictionaryEntries(folder);
      case 234:
        return dumpContextCaches(folder);
      default:
        return dumpKeyMap(folder);
    }
  }
  const int32_t v = int32At(value);
  switch (id) {
    case 111:
      core->candidateSettings().setUseShortInputCacheWords(flagOf(v));
      return kResultSuccess;
    case 112:
      core->candidateSettings().setUseContextCandidates(flagOf(v));
      return kResultSuccess;
    case 113: {
      // Capacities beyond the tables' bound are refused whole, never cut to 16 bits.
      if (v < 0 || v > kMaxCandidateCapacity) return reported(kResultBadArgument, __LINE__);
      const EngineResult resized = core->resizeCandidateTables(static_cast<uint16_t>(v));
      if (resized != kResultSuccess || dictionaryManager_ == nullptr) return resized;
      return dictionaryManager_->setCacheCapacity(static_cast<uint16_t>(v));
    }
    case 114:
      return setKeyMapVariant(lowestByte(v));
    case 115:
      core->candidateSettings().setCompletionOptionA(lowestByte(v));
      return kResultSuccess;
    case 116:
      core->candidateSettings().setCompletionOptionB(lowestByte(v));
      return kResultSuccess;
    case 117:
      return changeKeyMap(static_cast<const CustomKeyMapRecord*>(value));
    case 121:
      forceCorrectionFiles_ = lowestByte(v);
      return kResultSuccess;
    case 122:
      return dictionaryManager_->setRetentionPercent(static_cast<uint32_t>(v));
    case 130:
      core->candidateSettings().typedWordParameters.addUnknownWord = v;
      return kResultSuccess;
    case 131:
      core->candidateSettings().typedWordParameters.promotionMode = v;
      return kResultSuccess;
    case 140:
      core->candidateSettings().correctionParameters = v;
      return kResultSuccess;
    case 170:
      return core->setReplacementPairs(valueAt<const ReplacementGroupList*>(value));
    case 171: {
      const auto list = valueAt<ReplacementPairListValue>(value);
      return core->setReplacementPairList(list.pairs, list.count);
    }
    case 220:
      core->candidateSettings().setReplacementVariant(static_cast<uint32_t>(v));
      return kResultSuccess;
    case 239:
      core->setContextWeight(valueAt<double>(value));
      return kResultSuccess;
    case 240:
      core->candidateSettings().setOption240Flag(flagOf(v));
      return kResultSuccess;
    case 250:
      core->setNumericLearning(flagOf(v));
      return kResultSuccess;
    default:
      core->candidateSettings().scoringFlag = flagOf(v);
      return kResultSuccess;  // 260
  }
}

EngineResult EngineCore::applyTextOption(uint32_t id, uint32_t size, const void* value) {
  const char* text = static_cast<const char*>(value);
  if (text == nullptr) return id == 237 ? kResultBadArgument : kResultFalse;
  // The text is read only within the given size.
  if (std::memchr(text, 0, size) == nullptr) return kResultBadArgument;
  if (id == 237) {
    uint32_t category = 0;
    return addAppMapping(text, &category);
  }
  const bool states = id == 236;
  const OptionWord* words = states ? kAppMapStates : kAppCategories;
  const size_t count = states ? std::size(kAppMapStates) : std::size(kAppCategories);
  for (size_t i = 0; i < count; ++i) {
    if (std::strcmp(text, words[i].word) != 0) continue;
    return states ? setAppMapState(words[i].value) : setCurrentAppCategory(words[i].value);
  }
  return kResultBadArgument;
}

EngineResult EngineCore::getOption(uint32_t id, uint32_t size, void* value) {
  if (needsSettingsRecord(id) && predictionCore_ == nullptr) return kResultNoHandler;
  const OptionRow* row = findOptionRow(id);
  if (row == nullptr || !row->readable) return kResultNoHandler;
  if (row->keeper == Keeper::kPredictionCore && predictionCore_ == nullptr)
    return row->getWithoutKeeper;
  if (size != row->size || value == nullptr) return kResultBadArgument;
  return readOption(id, value);
}

EngineResult EngineCore::readOption(uint32_t id, void* value) {
  PredictionCore* core = predictionCore_;
  if (id >= 99 && id <= 110) {
    std::memcpy(value, scoringField(core->candidateSettings().scoringParameters, id),
                findOptionRow(id)->size);
    return kResultSuccess;
  }
  int32_t v = 0;
  switch (id) {
    case 111:
      v = core->candidateSettings().useShortInputCacheWords;
      break;
    case 112:
      v = core->candidateSettings().useContextCandidates;
      break;
    case 113:
      v = core->candidateCapacity();
      break;
    case 114:
      v = settings_.keyMapVariant;
      break;
    case 115:
      v = static_cast<int8_t>(core->candidateSettings().completionOptionA);
      break;
    case 116:
      v = static_cast<int8_t>(core->candidateSettings().completionOptionB);
      break;
    case 180:
      v = option180Value_;
      break;
    case 250:
      v = static_cast<int8_t>(core->numericLearning());
      break;
    default:  // 206 to 213
      v = static_cast<int32_t>(static_cast<uint32_t>(core->autoCorrectList().optionValue(id)));
      break;
  }
  std::memcpy(value, &v, sizeof v);
  return kResultSuccess;
}
