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
  static const std::regex quoted(R"re("((?:[^"\\]|\\.)*)")re");
  const std::string& line = replies[0];
  const size_t list = line.find('[');
  if (list == std::string::npos) return words;
  for (auto it = std::sregex_iterator(line.begin() + static_cast<std::ptrdiff_t>(list), line.end(),
                                      quoted);
       it != std::sregex_iterator(); ++it) {
    words.push_back((*it)[1].str());
  }
  return words;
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

std::vector<std::string> EngineServiceTest::candidates() {
  const Lines built = repliesTo("buildCandidates");
  EXPECT_EQ(built.size(), 1u);
  return candidateWords(repliesTo("getCandidates 10"));
}

void EngineServiceTest::restart() {
  ASSERT_EQ(service_->stop(SIGTERM, "IME - Stopped"), 0);
  startService();
  ASSERT_TRUE(service_->waitForLine(kCreated));
}

fs::path EngineServiceTest::dataDir() const { return root_.path() / "data/hux/ime_rw/ime_base"; }

}  // namespace test
