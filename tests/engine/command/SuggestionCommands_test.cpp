// The suggestion commands through ZOMEngine_Call on a copy of the default data set: the
// configuration round trip and its limits, the search mode, candidate requests, and the intents
// switch of the configuration reaching the engine's intent engine, and the navigation database
// commands.
#include "engine/command/SuggestionCommands.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ios>
#include <string>
#include <vector>

#include "engine/api/ZOMEngine.h"
#include "engine/command/components/SuggestionComponent.h"
#include "engine/dictionary/ReplacementPairTable.h"
#include "navi/NaviDataWriter.h"
#include "support/ZOMTempDir.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kOptionTag = 257;
constexpr uint32_t kMaskMaxSuggestions = 0x1;
constexpr uint32_t kMaskAssociation = 0x80000;
constexpr uint32_t kMaskIntentsEnabled = 0x400000;
constexpr uint32_t kMaskInputTypeOption = 0x1000000;
constexpr uint32_t kTypeEmojiCompanion = 36;

class SuggestionCommandsTest : public testing::Test {
 protected:
  void SetUp() override {
    fs::copy(IME_DEFAULT_DATA_DIR, data_, fs::copy_options::recursive);
    const ZOMEngineOption items[] = {
        {kOptionTag, 0, kEngineOptionSerialized, 1},
        {kOptionTag, 0, kEngineOptionDataFolder, reinterpret_cast<uintptr_t>(data_.c_str())},
    };
    const ZOMEngineOptions options{items, std::size(items)};
    ASSERT_EQ(ZOMEngine_Create(&options), 0u);
  }
  void TearDown() override { EXPECT_EQ(ZOMEngine_Destroy(), 0u); }

  static ZOMCommandStatus call(uint32_t opcode, const void* first, const void* second = nullptr) {
    return ZOMEngine_Call(opcode, reinterpret_cast<uintptr_t>(first),
                          reinterpret_cast<uintptr_t>(second));
  }
  // Types the keys and lists the candidates of the input.
  static void typeAndList(const std::u16string& keys, CandidateListResult* candidates) {
    for (const char16_t character : keys) {
      const ZOMKeyRecord key = {character, 0, 0};
      ASSERT_EQ(call(ZOM_CMD_PROCESS_KEY, &key), 0u);
    }
    const CandidateListRequest request{};
    ASSERT_EQ(call(ZOM_CMD_GET_CANDIDATES, &request, candidates), 0u);
  }
  static ZOMCommandStatus setConfig(uint32_t mask, void (*fill)(ZOMSuggestionConfig&)) {
    ZOMSuggestionConfig in{};
    in.SuggConfig_fieldMask = mask;
    fill(in);
    return call(ZOM_CMD_SET_SUGGESTION_CONFIG, &in);
  }

  zomtest::TempDir dir_;
  std::string data_ = dir_ / "data";
};

TEST_F(SuggestionCommandsTest, ConfigurationAndSearchModeRoundTrip) {
  ZOMSuggestionConfig out{};
  out.SuggConfig_fieldMask = 0xABC;
  ASSERT_EQ(call(ZOM_CMD_GET_SUGGESTION_CONFIG, &out), 0u);
  EXPECT_EQ(out.SuggConfig_fieldMask, 0xABCu);
  EXPECT_EQ(out.SuggConfig_autoTextEnabled, 0u);

  EXPECT_EQ(setConfig(kMaskMaxSuggestions,
                      [](ZOMSuggestionConfig& c) { c.SuggConfig_maxNumSuggestions = 10; }),
            0u);
  EXPECT_EQ(setConfig(kMaskMaxSuggestions,
                      [](ZOMSuggestionConfig& c) { c.SuggConfig_maxNumSuggestions = 61; }),
            kStatusSuggestionBadArgument);
  ASSERT_EQ(call(ZOM_CMD_GET_SUGGESTION_CONFIG, &out), 0u);
  EXPECT_EQ(out.SuggConfig_maxNumSuggestions, 10u);
  EXPECT_EQ(call(ZOM_CMD_SET_SUGGESTION_CONFIG, nullptr), kStatusNullArgument);

  uint64_t mode = 9;
  const uint64_t contacts = 2;
  ASSERT_EQ(call(ZOM_CMD_SET_SEARCH_MODE, &contacts), 0u);
  ASSERT_EQ(call(ZOM_CMD_GET_SEARCH_MODE, &mode), 0u);
  EXPECT_EQ(mode, 2u);
}

TEST_F(SuggestionCommandsTest, CandidateRequestsAnswerWithinTheConfiguredCount) {
  ASSERT_EQ(setConfig(kMaskMaxSuggestions,
                      [](ZOMSuggestionConfig& c) { c.SuggConfig_maxNumSuggestions = 5; }),
            0u);
  for (const uint32_t opcode : {ZOM_CMD_GET_CANDIDATES, ZOM_CMD_GET_SEARCH_CANDIDATES}) {
    SCOPED_TRACE(opcode);
    const CandidateListRequest request{};
    CandidateListResult result{};
    ASSERT_EQ(call(opcode, &request, &result), 0u);
    EXPECT_LE(result.count, 5u);
    for (uint64_t i = 0; i < result.count; ++i) {
      EXPECT_EQ(idKindOf(result.first[i].candidateId), kIdKindCandidate);
    }
    EXPECT_EQ(call(opcode, nullptr, &result), kStatusNullArgument);
    EXPECT_EQ(call(opcode, &request, nullptr), kStatusNullArgument);
  }
}

TEST_F(SuggestionCommandsTest, TheIntentsSwitchReachesTheIntentEngine) {
  ZOMIntentsHandle intents{};
  EXPECT_EQ(call(ZOM_CMD_GET_INTENTS, &intents), 0xC1120007u) << "off by default";
  // The default data set holds no intents model: the engine's refusal comes back in the
  // configuration group.
  const ZOMCommandStatus on = setConfig(
      kMaskIntentsEnabled, [](ZOMSuggestionConfig& c) { c.SuggConfig_intentsEnabled = 1; });
  EXPECT_EQ(on & 0xFFFF0000u, 0xC1030000u);
  ASSERT_EQ(setConfig(kMaskIntentsEnabled,
                      [](ZOMSuggestionConfig& c) { c.SuggConfig_intentsEnabled = 0; }),
            0u);
  EXPECT_EQ(call(ZOM_CMD_GET_INTENTS, &intents), 0xC1120007u) << "off again";
}

TEST_F(SuggestionCommandsTest, SecondaryListsAnswerOnTheDefaultData) {
  CandidateListResult candidates{};
  ASSERT_NO_FATAL_FAILURE(typeAndList(u"the", &candidates));
  ASSERT_GT(candidates.count, 0u);

  // Segments of a current candidate are answered (possibly none); a stale list is refused.
  ZOMSegmentList segments{};
  const ZOMPhraseSegmentRequest current{candidates.listId, candidates.first[0].candidateId};
  const ZOMCommandStatus segmented = call(ZOM_CMD_GET_PHRASE_SEGMENTS, &current, &segments);
  EXPECT_TRUE(segmented == 0u || (segmented & 0xFFFF0000u) == 0xC1120000u) << std::hex << segmented;
  for (uint64_t i = 0; i < segments.count; ++i) {
    EXPECT_EQ(idKindOf(segments.first[i].candidateId), kIdKindSegment);
  }
  const ZOMPhraseSegmentRequest stale{candidates.listId - 1, candidates.first[0].candidateId};
  EXPECT_EQ(call(ZOM_CMD_GET_PHRASE_SEGMENTS, &stale, &segments), kStatusStaleCandidate);

  const uint16_t keys[] = {u'a', u'n', u'd'};
  const ZOMKeySequenceRequest sequence{0, keys, 3};
  CandidateListResult keyed{};
  ASSERT_EQ(call(ZOM_CMD_GET_KEY_CANDIDATES, &sequence, &keyed), 0u);
  for (uint64_t i = 0; i < keyed.count; ++i) {
    const std::u16string text(keyed.first[i].text, keyed.first[i].length);
    // The keys stand at the start of a text, which begins a sentence.
    EXPECT_TRUE(text.substr(0, 3) == u"and" || text.substr(0, 3) == u"And")
        << "candidates of the keys, not of the input";
  }

  const uint64_t limit = 10;
  CandidateListResult words{};
  // The word list comes from the association dictionary; without one the core's answer comes
  // back mapped and the list stays empty.
  const ZOMCommandStatus filled = call(ZOM_CMD_GET_WORD_LIST, &limit, &words);
  if (filled == 0u) {
    EXPECT_LE(words.count, 10u);
  } else {
    EXPECT_EQ(filled & 0xFFFF0000u, 0xC1120000u) << std::hex << filled;
    EXPECT_EQ(words.count, 0u);
  }
  EXPECT_EQ(call(ZOM_CMD_GET_WORD_LIST, nullptr, &words), kStatusNullArgument);
}

TEST_F(SuggestionCommandsTest, TheCallersWordListsAreSetAndClearedOnTheEngine) {
  const ReplacementPair pairs[] = {{.group = 1, .item = 1, .text = u"home", .length = 4},
                                   {.group = 1, .item = 2, .text = u"work", .length = 4}};
  const ZOMWordListsRecord record{pairs, std::size(pairs)};
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(call(ZOM_CMD_SET_WORD_LISTS, &record), 0u);
    EXPECT_EQ(call(ZOM_CMD_SET_WORD_LISTS, &record), 0xC10C002Au) << "set until cleared";
    ASSERT_EQ(call(ZOM_CMD_CLEAR_WORD_LISTS, nullptr), 0u) << "the engine drops them";
  }
}

TEST_F(SuggestionCommandsTest, TheInputTypeOptionIsAccepted) {
  EXPECT_EQ(setConfig(kMaskInputTypeOption,
                      [](ZOMSuggestionConfig& c) { c.SuggConfig_inputTypeOption = 1; }),
            0u);
  ZOMSuggestionConfig out{};
  out.SuggConfig_fieldMask = kMaskInputTypeOption;
  ASSERT_EQ(call(ZOM_CMD_GET_SUGGESTION_CONFIG, &out), 0u);
  EXPECT_EQ(out.SuggConfig_inputTypeOption, 1u);
}

// With the emoji companion asked for, a typed word that has an emoji brings it as a candidate of
// its own beside the words.
TEST_F(SuggestionCommandsTest, AWordWithAnEmojiBringsItsCompanion) {
  ASSERT_EQ(
      setConfig(kMaskAssociation, [](ZOMSuggestionConfig& c) { c.SuggConfig_associationOn = 1; }),
      0u);
  CandidateListResult candidates{};
  ASSERT_NO_FATAL_FAILURE(typeAndList(u"cat", &candidates));
  std::u16string companion;
  for (uint64_t i = 0; i < candidates.count; ++i) {
    const CandidateListEntry& entry = candidates.first[i];
    if (entry.candidateType == kTypeEmojiCompanion) companion.assign(entry.text, entry.length);
  }
  // A cat of the emoji block: U+1F408, U+1F431 or a cat face from U+1F638 to U+1F640.
  ASSERT_EQ(companion.size(), 2u);
  const char32_t emoji = 0x10000 + ((companion[0] - 0xD800) << 10 | (companion[1] - 0xDC00));
  EXPECT_TRUE(emoji == 0x1F408 || emoji == 0x1F431 || (emoji >= 0x1F638 && emoji <= 0x1F640))
      << std::hex << static_cast<uint32_t>(emoji);
}

// Context characters come from what the engine learned: after a word only the learned text
// follows, the first characters of its followers are proposed, the stronger first.
TEST_F(SuggestionCommandsTest, ContextCharactersFollowTheLearnedText) {
  ZOMContextCharacters out{nullptr, 99};
  ASSERT_EQ(call(ZOM_CMD_GET_CONTEXT_CHARACTERS, u"I saw the zorblatt", &out), 0u);
  EXPECT_EQ(out.count, 0u) << "an unknown word is followed by nothing";

  // Learned text counts a pair half a step per use: "went" follows four times, "slept" twice.
  const std::u16string text =
      u"the zorblatt went home\nthe zorblatt went out\nthe zorblatt went in\n"
      u"the zorblatt went up\nthe zorblatt slept\nthe zorblatt slept on\n";
  const ZOMLearnTextRequest learn{text.data(), text.size(), 0, 0, nullptr, nullptr};
  ASSERT_EQ(call(ZOM_CMD_LEARN_TEXT, &learn), 0u);
  ASSERT_EQ(call(ZOM_CMD_GET_CONTEXT_CHARACTERS, u"I saw the zorblatt", &out), 0u);
  ASSERT_NE(out.units, nullptr);
  EXPECT_EQ(std::u16string(out.units, out.count), u"ws");
}

// The navigation list's version text reaches the caller as its own copy, and only once the
// navigation mode is on; the core's failure arrives in the framework's group.
TEST_F(SuggestionCommandsTest, TheNavigationDatabaseGivesItsVersionInNavigationMode) {
  navifile::Head head;
  head.version = "N42";
  std::vector<navifile::KoreanName> names;
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(navifile::parseKoreanText("서울 역\n", &names, &error)) << error;
  ASSERT_TRUE(navifile::writeKorean(head, names, &bytes, &error)) << error;
  const std::string path = dir_ / "NaviKoreanData.bin";
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  const auto load = [&](const std::string& file, ZOMNaviVersion* out) {
    return call(ZOM_CMD_LOAD_NAVI_DATABASE, file.c_str(), out);
  };

  ZOMNaviVersion version{nullptr, 7};
  EXPECT_EQ(load(path, &version), 0u);
  EXPECT_EQ(version.text, nullptr);
  EXPECT_EQ(version.length, 0u);

  ASSERT_EQ(ZOMEngine_Call(ZOM_CMD_SET_NAVI_STATE, 5, 0), 0u);
  ASSERT_EQ(load(path, &version), 0u);
  ASSERT_NE(version.text, nullptr);
  EXPECT_EQ(std::string(version.text), "N42");
  EXPECT_EQ(version.length, 4u);
  std::free(version.text);

  EXPECT_EQ(load(path + ".gone", &version), 0xC1020002u);  // not found
  EXPECT_EQ(call(ZOM_CMD_LOAD_NAVI_DATABASE, nullptr, &version), 0xC1010005u);
  EXPECT_EQ(ZOMEngine_Call(ZOM_CMD_SET_NAVI_STATE, 0, 0), 0u);
}

}  // namespace
