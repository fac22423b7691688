// Compiles arbitrary bytes as one of the two sentiment text files, the other a small fixed one:
// the first byte chooses which (even: the unigram file). A compiled classifier must write its
// compiled file, read it back and score every text as a probability.
#include <cstddef>
#include <cstdint>
#include <string>

#include "SentimentFuzzSetup.h"

namespace {

// "#version 1", "#dict_version 1", "#file_version 1", conjunctions, two words; and one pair.
const std::u16string kUnigrams =
    u"#version 1\r\n#dict_version 1\r\n#file_version 1\r\n#CONJUNCTIONS\r\nbut\r\n#end\r\n"
    u"good 2000 1000\r\nnot 1000 1000\r\n";
const std::u16string kBigrams = u"not x good x 0 3000\r\n";

bool writeUnits(const std::string& path, const std::u16string& text) {
  std::string bytes;
  for (const char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return FuzzTempFolder::write(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SentimentFuzzSetup setup;
  if (!setup.folder.ok() || size == 0) return 0;
  const std::string unigrams = setup.folder.file(kSentimentUnigramFile);
  const std::string bigrams = setup.folder.file(kSentimentBigramFile);
  const bool fuzzUnigrams = data[0] % 2 == 0;
  if (!FuzzTempFolder::write(fuzzUnigrams ? unigrams : bigrams, data + 1, size - 1) ||
      !writeUnits(fuzzUnigrams ? bigrams : unigrams, fuzzUnigrams ? kBigrams : kUnigrams))
    return 0;
  SentimentClassifier& classifier = setup.classifier;
  if (classifier.compileTexts(unigrams.c_str(), bigrams.c_str()) != kResultSuccess) {
    CHECK(!classifier.isLoaded());
    return 0;
  }
  setup.askLoaded();
  const std::string compiled = setup.folder.file(kSentimentCompiledFile);
  if (classifier.writeCompiled(compiled.c_str()) == kResultSuccess) {
    CHECK(classifier.readCompiled(compiled.c_str()) == kResultSuccess);
    setup.askLoaded();
  }
  return 0;
}
