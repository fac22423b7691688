// Writes the seed corpora of intent_rules and intent_model_file (run by hand when the formats
// change):
//   intent_corpus_writer fuzz/corpus
// The rules are the tests' small rules text and the project's default rules, each as the engine
// reads it; the compiled seeds are what the engine's own IntentModel writes for them.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "IntentsFuzzSetup.h"
#include "engine/intents/IntentTestModel.h"

namespace {

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

intentstest::Lines utf8Lines(const std::string& text) {
  intentstest::Lines lines;
  std::u16string line;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += static_cast<char16_t>(byte);  // the default rules are ASCII
    }
  }
  return lines;
}

bool writeSeed(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: intent_corpus_writer <corpus folder> <default rules.txt>\n");
    return 2;
  }
  const std::filesystem::path corpus = argv[1];
  intentstest::Lines defaults = utf8Lines(readText(argv[2]));
  defaults[1] = u"#dict_version 1";
  const struct {
    const char* name;
    intentstest::Lines lines;
  } seeds[] = {{"small", intentstest::baseRules()}, {"default", defaults}};
  IntentsFuzzSetup setup;
  for (const auto& seed : seeds) {
    const std::string rules = intentstest::rulesBytes(seed.lines);
    const std::string rulesPath = setup.folder.file("seed.rules");
    const std::string modelPath = setup.folder.file("seed.qvr");
    if (!writeSeed(corpus / "intent_rules" / seed.name, rules) || !writeSeed(rulesPath, rules) ||
        setup.model.compileRules(rulesPath.c_str(), nullptr, nullptr) != kResultSuccess ||
        setup.model.save(modelPath.c_str()) != kResultSuccess ||
        !writeSeed(corpus / "intent_model_file" / seed.name, readText(modelPath))) {
      std::fprintf(stderr, "intent_corpus_writer: cannot write the %s seeds\n", seed.name);
      return 1;
    }
  }
  return 0;
}
