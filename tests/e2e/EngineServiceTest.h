// The HMI console in front of the service on the real engine, over a copy of the default data set
// the build makes, in the folders the service uses on the head unit (under a temporary root):
// the data directory and the backup directory a factory reset restores from.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "ConsoleServiceTest.h"

namespace test {

// The quoted words of a getCandidates reply, in order.
std::vector<std::string> candidateWords(const std::vector<std::string>& replies);
// Each UTF-8 character of `text` as one key.
std::vector<std::string> characters(const std::string& text);

class EngineServiceTest : public ConsoleServiceTest {
 protected:
  EngineServiceTest();

  // Starts the service and waits for the start-up creation of the engine, so that no step races
  // it.
  void SetUp() override;

  void initialize(int language);
  // Types keys that each join the input: the service answers none of them.
  void type(const std::vector<std::string>& symbols);
  // Types a key that ends the word in English or Korean (a space, a mark): the service answers the
  // notice 49, and the HMI keeps the text it showed and inserts the key itself.
  void typeWordEnd(const std::string& symbol);
  // Builds the candidates of the input and returns the first page of ten.
  std::vector<std::string> candidates();
  // The spelling the service reports.
  std::string spelling();
  // Stops the service as the platform does and starts it again on the same root.
  void restart();

  std::filesystem::path dataDir() const;
};

}  // namespace test
