// Reads arbitrary bytes as a compiled sentiment file "english_in.asd". A damaged file must be
// refused without sizing anything beyond the file and leave the classifier cleared; a loaded one
// must score every text as a probability.
#include <cstddef>
#include <cstdint>
#include <string>

#include "SentimentFuzzSetup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SentimentFuzzSetup setup;
  if (!setup.folder.ok()) return 0;
  const std::string path = setup.folder.file(kSentimentCompiledFile);
  if (!FuzzTempFolder::write(path, data, size)) return 0;
  SentimentClassifier& classifier = setup.classifier;
  if (classifier.readCompiled(path.c_str()) != kResultSuccess) {
    CHECK(!classifier.isLoaded());
    CHECK(classifier.unigrams().empty() && classifier.conjunctions().empty());
    return 0;
  }
  setup.askLoaded();
  return 0;
}
