/*
 * Drives the service through console commands and turns its printed replies into values that tests
 * can compare. The constructor puts the data set under the temporary root, SetUp waits until the
 * engine is created, and a test then picks a language before it types keys and reads candidates or
 * the spelling. A restart keeps the same root, so the new run meets the files the old one saved.
 */
#include "EngineServiceTest.h"

#include <csignal>
#include <regex>

namespace test {

namespace fs = std::filesystem;

namespace {
constexpr char kCreated[] = "[IME-ASIA][IME-CALL] IMELib_CreateFramework 0";
}  // namespace

std::vector<std::string> candidateWords(const std::vector<std::string>& replies) {
  std::vector<std::string> words;
  if (replies.size() != 1) return words;
  // A backslash takes the next character with it, so an escaped quote does not end a word; the
  // escapes stay in the returned text.
  static const std::regex quoted(R"re("((?:[^"\\]|\\.)*)")re");
  const std::string& line = replies[0];
  const size_t list = line.find('[');
  if (list == std::string::npos) return words;
  // Starting at the bracket keeps quotes earlier in the line out, and "candidates=0 []" yields no
  // words.
  for (auto it = std::sregex_iterator(line.begin() + static_cast<std::ptrdiff_t>(list), line.end(),
                                      quoted);
       it != std::sregex_iterator(); ++it) {
    words.push_back((*it)[1].str());
  }
  return words;
}

std::vector<std::string> characters(const std::string& text) {
  std::vector<std::string> keys;
  for (size_t i = 0; i < text.size();) {
    size_t length = 1;
    while (i + length < text.size() && (text[i + length] & 0xC0) == 0x80) ++length;
    keys.push_back(text.substr(i, length));
    i += length;
  }
  return keys;
}

EngineServiceTest::EngineServiceTest() {
  serviceBinary_ = IME_ENGINE_SERVICE_BINARY;
  installDataSet(IME_DEFAULT_DATA_DIR, root_.path());
}

void EngineServiceTest::SetUp() {
  ConsoleServiceTest::SetUp();
  ASSERT_TRUE(service_->waitForLine(kCreated));
}

void EngineServiceTest::initialize(int language) {
  ASSERT_EQ(repliesTo("initialize " + std::to_string(language)),
            (Lines{"initialized (2000): result=0"}))
      << "language " << language;
}

void EngineServiceTest::type(const std::vector<std::string>& symbols) {
  for (const std::string& symbol : symbols) EXPECT_EQ(repliesTo("addSymbol " + symbol), Lines{});
}

void EngineServiceTest::typeWordEnd(const std::string& symbol) {
  EXPECT_EQ(repliesTo("addSymbol " + symbol), Lines{"indicateErrorStatus (3000): errorStatus=49"})
      << symbol;
}

std::vector<std::string> EngineServiceTest::candidates() {
  const Lines built = repliesTo("buildCandidates");
  EXPECT_EQ(built.size(), 1u);
  return candidateWords(repliesTo("getCandidates 10"));
}

std::string EngineServiceTest::spelling() {
  const Lines replies = repliesTo("getSpelling");
  const std::string prefix = "getSpelling (2003): spelling=\"";
  if (replies.size() != 1 || replies[0].rfind(prefix, 0) != 0) {
    ADD_FAILURE() << ::testing::PrintToString(replies);
    return {};
  }
  // The final 1 drops the closing quote, so spelling="" gives an empty string.
  return replies[0].substr(prefix.size(), replies[0].size() - prefix.size() - 1);
}

void EngineServiceTest::restart() {
  // A failed assertion leaves only this function, so the service is not started again but the
  // calling test goes on.
  ASSERT_EQ(service_->stop(SIGTERM, "IME - Stopped"), 0);
  startService();
  ASSERT_TRUE(service_->waitForLine(kCreated));
}

fs::path EngineServiceTest::dataDir() const { return root_.path() / "data/hux/ime_rw/ime_base"; }

}  // namespace test
