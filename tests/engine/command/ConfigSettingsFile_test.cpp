/*
 * Checks the settings file's text form and the functions that format, parse, read and write it.
 * The text is a version line followed by pairs of lines, a key in brackets and its hexadecimal
 * value. Most tests change a known text or record, pass it through the parser or a file in a
 * temporary folder, and compare the whole record with the expected one. Together they fix which
 * failures reset the record to its defaults, which keep the values read so far and which leave the
 * record alone.
 */
#include "engine/command/ConfigSettingsFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "support/TempDir.h"
#include "support/ZOMFileTesting.h"
#include "support/ZOMReplaceFaults.h"

namespace {

// The exact text for a default record, compared as a whole, so the order of the 25 keys counts
// too. Values are hexadecimal without a prefix: 14 stands for 20 suggestions.
constexpr char kDefaultText[] =
    "1\n"
    "[SuggConfig_fieldMask]\nFF3\n"
    "[SuggConfig_maxNumSuggestions]\n14\n"
    "[SuggConfig_maxPhraseWords]\n0\n"
    "[SuggConfig_numElisionCompletions]\n0\n"
    "[SuggConfig_suggestionThreshold]\n0\n"
    "[SuggConfig_includePunctSpaceInPhrase]\n0\n"
    "[SuggConfig_errorCorrectionOn]\n0\n"
    "[SuggConfig_completionOn]\n1\n"
    "[SuggConfig_useStoredCaps]\n1\n"
    "[SuggConfig_forceLower]\n0\n"
    "[SuggConfig_forceUpper]\n0\n"
    "[SuggConfig_useSentenceCase]\n1\n"
    "[SuggConfig_honourUserCaps]\n1\n"
    "[SuggConfig_pageSize]\n0\n"
    "[SuggConfig_numPinyinECCandidates]\n0\n"
    "[InpMgrConfig_fieldMask]\n39F\n"
    "[InpMgrConfig_mergeCRLFOn]\n1\n"
    "[InpMgrConfig_spaceCorrectionOn]\n0\n"
    "[InpMgrConfig_errorCorrectionOn]\n0\n"
    "[InpMgrConfig_errorCorrectionMode]\n1\n"
    "[InpMgrConfig_composeWindowMode]\n1\n"
    "[InpMgrConfig_FuzzyByte]\n0\n"
    "[InpMgrConfig_getEnglishForCJK]\n0\n"
    "[InpMgrConfig_learnNumbers]\n0\n"
    "[LearnConfig_options]\n1\n";

// Compares every byte, padding and fields the file does not keep included, so a stray change shows
// even in a field no test names.
bool sameRecord(const ConfigurationRecord& a, const ConfigurationRecord& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Takes exactly the length the formatter reports, so a refused format, which reports 0, gives an
// empty string.
std::string formatted(const ConfigurationRecord& record) {
  char text[kConfigSettingsTextCapacity];
  const size_t length = formatConfigSettings(record, text, sizeof text);
  return std::string(text, length);
}

CommandStatus parse(const std::string& text, ConfigurationRecord* record) {
  return parseConfigSettings(text.data(), text.size(), record);
}

// A record whose 25 stored fields all differ from the defaults and from each other.
ConfigurationRecord everyFieldSet() {
  ConfigurationRecord r = ConfigurationRecord::defaults();
  ZOMSuggestionConfig& s = r.suggestion;
  s.SuggConfig_fieldMask = 0xABCDEF01;
  s.SuggConfig_maxNumSuggestions = 0x123456789AULL;  // beyond 32 bits: written and read whole
  s.SuggConfig_maxPhraseWords = 0xFFFFFFFFFFFFFFFFULL;
  s.SuggConfig_numElisionCompletions = 0x100000000ULL;
  // Counting up from 2 gives the 21 fields below the values 2 to 22. None is a default (0, 1 or
  // 39F) and no two are alike, so a skipped field and two swapped ones both show.
  uint32_t value = 2;
  for (uint32_t* field : {&s.SuggConfig_suggestionThreshold,
                          &s.SuggConfig_includePunctSpaceInPhrase,
                          &s.SuggConfig_errorCorrectionOn,
                          &s.SuggConfig_completionOn,
                          &s.SuggConfig_useStoredCaps,
                          &s.SuggConfig_forceLower,
                          &s.SuggConfig_forceUpper,
                          &s.SuggConfig_useSentenceCase,
                          &s.SuggConfig_honourUserCaps,
                          &s.SuggConfig_pageSize,
                          &s.SuggConfig_numPinyinECCandidates,
                          &r.inputManager.InpMgrConfig_fieldMask,
                          &r.inputManager.InpMgrConfig_mergeCRLFOn,
                          &r.inputManager.InpMgrConfig_spaceCorrectionOn,
                          &r.inputManager.InpMgrConfig_errorCorrectionOn,
                          &r.inputManager.InpMgrConfig_errorCorrectionMode,
                          &r.inputManager.InpMgrConfig_composeWindowMode,
                          &r.inputManager.InpMgrConfig_FuzzyByte,
                          &r.inputManager.InpMgrConfig_getEnglishForCJK,
                          &r.inputManager.InpMgrConfig_learnNumbers,
                          &r.LearnConfig_options}) {
    *field = value++;
  }
  return r;
}

TEST(ConfigSettingsFileTest, DefaultsGiveTheDefaultFileText) {
  EXPECT_EQ(formatted(ConfigurationRecord::defaults()), kDefaultText);
  // Starts as all zeros, so the match below shows that parsing also sets the fields the text does
  // not mention.
  ConfigurationRecord read{};
  EXPECT_EQ(parse(kDefaultText, &read), 0u);
  EXPECT_TRUE(sameRecord(read, ConfigurationRecord::defaults()));
}

TEST(ConfigSettingsFileTest, EveryStoredFieldSurvivesWriteAndRead) {
  test::TempDir dir;
  const std::string path = (dir.path() / "ConfigSettings.dat").string();
  ConfigurationRecord written = everyFieldSet();
  // Fields the file does not keep come back as their defaults.
  written.suggestion.SuggConfig_intentsEnabled = 5;
  written.inputManager.InpMgrConfig_vietnameseMode = 6;
  written.searchMode = 2;
  ASSERT_EQ(writeConfigSettings(path.c_str(), &written), 0u);

  ConfigurationRecord read{};
  ASSERT_EQ(readConfigSettings(path.c_str(), &read), 0u);
  // Compared with a fresh record, not with the one written, because that one carries three changed
  // fields which the file drops.
  EXPECT_TRUE(sameRecord(read, everyFieldSet()));
  EXPECT_EQ(read.suggestion.SuggConfig_maxNumSuggestions, 0x123456789AULL);
  EXPECT_EQ(read.inputManager.InpMgrConfig_vietnameseMode, 1u);
  EXPECT_EQ(read.searchMode, 0u);
  EXPECT_EQ(zomtest::entriesOf(dir.path()), std::set<std::string>{"ConfigSettings.dat"})
      << "no new file is left behind";
}

TEST(ConfigSettingsFileTest, KeysMatchIgnoringCaseAndValuesAsStrtolReadsThem) {
  std::string text = kDefaultText;
  // The old text includes the value, and std::string::replace throws when find reports no match,
  // so a changed default text cannot turn a case into a silent no-op.
  auto replace = [&](const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
  };
  // Covers a key in lower case and a value with the optional 0x prefix: 0x1e is 30.
  replace("[SuggConfig_pageSize]\n0\n", "[suggconfig_pagesize]\n0x1e\n");
  replace("[SuggConfig_maxNumSuggestions]\n14\n", "[SuggConfig_maxNumSuggestions]\nffffffff\n");
  // Blanks around the number are accepted, and the minus sign wraps the value to all ones.
  replace("[SuggConfig_forceUpper]\n0\n", "[SuggConfig_forceUpper]\n  -1 \n");
  // This value needs 33 bits. The field keeps the low 32, FFFFFFFF, and the lost top bit is not
  // reported as an error.
  replace("[InpMgrConfig_FuzzyByte]\n0\n", "[InpMgrConfig_FuzzyByte]\n1FFFFFFFF\n");
  ConfigurationRecord read{};
  ASSERT_EQ(parse(text, &read), 0u);
  EXPECT_EQ(read.suggestion.SuggConfig_pageSize, 30u);
  EXPECT_EQ(read.suggestion.SuggConfig_maxNumSuggestions, 0xFFFFFFFFu);
  EXPECT_EQ(read.suggestion.SuggConfig_forceUpper, 0xFFFFFFFFu) << "-1 wraps";
  EXPECT_EQ(read.inputManager.InpMgrConfig_FuzzyByte, 0xFFFFFFFFu)
      << "32-bit fields keep the low half";
  // The value was read in lower case and is written in upper case.
  EXPECT_NE(formatted(read).find("[SuggConfig_maxNumSuggestions]\nFFFFFFFF\n"), std::string::npos);
}

TEST(ConfigSettingsFileTest, CrLfLinesReadLikeLf) {
  std::string crlf;
  for (char c : formatted(everyFieldSet())) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  ConfigurationRecord read{};
  ASSERT_EQ(parse(crlf, &read), 0u);
  EXPECT_TRUE(sameRecord(read, everyFieldSet()));
}

TEST(ConfigSettingsFileTest, UnsupportedVersionKeepsTheDefaults) {
  for (const char* version : {"2\n", "\n", "", "one\n", "1 2\n"}) {
    SCOPED_TRACE(version);
    std::string text = kDefaultText;
    // Swaps the two characters "1\n" for the case's text. The empty case thus leaves a key on the
    // first line, and "1 2" shows that a supported number with more after it is refused too.
    text.replace(0, 2, version);
    // Starts with no stored field at its default, so the match below shows that a refused version
    // still resets the record.
    ConfigurationRecord read = everyFieldSet();
    EXPECT_EQ(parse(text, &read), 0xC1030008u);
    EXPECT_TRUE(sameRecord(read, ConfigurationRecord::defaults()));
  }
}

struct MalformedCase {
  const char* name;
  std::string text;
  uint32_t pageSize;  // as read: 9 when the line before the damage was taken, else the default 0
};

TEST(ConfigSettingsFileTest, MalformedFilesKeepDefaultsForWhatWasNotRead) {
  // The good setting that comes before the damage in most rows. Its 9 differs from the default 0,
  // which tells a kept value from a reset one.
  const std::string head = "1\n[SuggConfig_pageSize]\n9\n";
  // In the unknown-key and blank-line rows a valid forceUpper of 1 follows the damage and must be
  // ignored. The value beyond 64 bits is 2^64, one more than fits. The oversized text also begins
  // with the good setting, yet not even that is taken.
  const MalformedCase cases[] = {
      {"only the version line", "1\n", 0},
      {"unknown key", head + "[SuggConfig_unknown]\n5\n[SuggConfig_forceUpper]\n1\n", 9},
      {"key without value", head + "[SuggConfig_forceUpper]\n", 9},
      {"file cut inside a value", head + "[SuggConfig_forceUpper]", 9},
      {"value that is no number", head + "[SuggConfig_forceUpper]\nyes\n", 9},
      {"value with trailing text", head + "[SuggConfig_forceUpper]\n1 2\n", 9},
      {"value beyond 64 bits", head + "[SuggConfig_forceUpper]\n10000000000000000\n", 9},
      {"blank line for a key", head + "\n[SuggConfig_forceUpper]\n1\n", 9},
      {"every other key missing", head, 9},
      {"far larger than a settings file", head + std::string(20000, '\n'), 0},
  };
  for (const MalformedCase& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigurationRecord read{};
    EXPECT_EQ(parse(c.text, &read), 0xC1030019u);
    ConfigurationRecord expected = ConfigurationRecord::defaults();
    // All rows share one status and one expected record; only the page size depends on how far
    // reading got.
    expected.suggestion.SuggConfig_pageSize = c.pageSize;
    EXPECT_TRUE(sameRecord(read, expected)) << "never an all-zero configuration";
    EXPECT_EQ(read.suggestion.SuggConfig_forceUpper, 0u) << "nothing after the damage is taken";
  }
}

TEST(ConfigSettingsFileTest, MissingFileLeavesTheRecordUntouched) {
  test::TempDir dir;
  const std::string path = (dir.path() / "ConfigSettings.dat").string();
  ConfigurationRecord record = everyFieldSet();
  // Unlike a malformed file, one that cannot be opened does not reset the record, so the caller's
  // earlier settings survive.
  EXPECT_EQ(readConfigSettings(path.c_str(), &record), 0xC1030024u);
  EXPECT_TRUE(sameRecord(record, everyFieldSet()));
  // A null path or a null record has its own status, distinct from that of a missing file.
  EXPECT_EQ(readConfigSettings(nullptr, &record), 0xC1030005u);
  EXPECT_EQ(writeConfigSettings(path.c_str(), nullptr), 0xC1030005u);
}

TEST(ConfigSettingsFileTest, ReadsTheFileThroughTheSameRules) {
  test::TempDir dir;
  const auto path = dir.write("ConfigSettings.dat", "1\n[SuggConfig_pageSize]\n9\n");
  ConfigurationRecord read{};
  // The other keys are missing, so the status is an error although the page size was taken. A
  // caller must not read this status as "nothing loaded".
  EXPECT_EQ(readConfigSettings(path.c_str(), &read), 0xC1030019u);
  EXPECT_EQ(read.suggestion.SuggConfig_pageSize, 9u);
  // The record started as zeros, so this 1 is the default filled in for a key the file lacks.
  EXPECT_EQ(read.LearnConfig_options, 1u);
}

TEST(ConfigSettingsFileTest, FormattingNeverOverrunsASmallBuffer) {
  char small[100];
  // A text that does not fit is dropped whole: the length is 0 and the buffer holds an empty
  // string, not a cut-off file that could be written by mistake.
  EXPECT_EQ(formatConfigSettings(everyFieldSet(), small, sizeof small), 0u);
  EXPECT_EQ(small[0], '\0');
}

TEST(ConfigSettingsFileTest, WriterReportsFailedStepsAndKeepsTheOldFile) {
  test::TempDir dir;
  const std::string target = dir.write("ConfigSettings.dat", "old").string();
  const ConfigurationRecord defaults = ConfigurationRecord::defaults();
  {
    // Each injector lives in its own block, so its fault is over before the next step is tried.
    zomtest::FaultInjector cannotCreate({ZOMReplaceStep::kOpenHandle});
    EXPECT_EQ(writeConfigSettings(target.c_str(), &defaults), 0xC1030024u);
  }
  {
    zomtest::FaultInjector cannotRename({ZOMReplaceStep::kRenameIntoPlace});
    // A failed rename has a status of its own, while a failed creation shares the one for a file
    // that cannot be opened.
    EXPECT_EQ(writeConfigSettings(target.c_str(), &defaults), 0xC103001Au);
  }
  // The old content outlives both failures because the new text reaches the target only through
  // the final rename.
  EXPECT_EQ(test::readFile(target), "old");
}

}  // namespace
