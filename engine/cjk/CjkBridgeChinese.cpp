// The bridge's Chinese conversion rows: they act only while the Chinese converter is the active
// one, and give the fixed missing answers otherwise.
#include "CjkBridge.h"
#include "JapaneseConverter.h"

EngineResult CjkBridge::buildChineseCandidates(InputRecord* record, WordCandidateList* completions,
                                               WordCandidateList* exact, uint8_t* phraseFlag,
                                               uint8_t keepReading, uint8_t* segmentedFlag,
                                               uint8_t dictionaryId, uint8_t exactReading,
                                               uint8_t* extraFlag, int32_t* moreFlag,
                                               uint8_t incremental) {
  ChineseConverter* chinese = servingChinese();
  // A converter that is not the active one is reported as a failure code, and none of the output
  // lists or flags has been touched by then.
  if (chinese == nullptr) return kResultMissingObject;
  return chinese->buildChineseCandidates(record, completions, exact, phraseFlag, keepReading,
                                         segmentedFlag, dictionaryId, exactReading, extraFlag,
                                         moreFlag, incremental);
}

EngineResult CjkBridge::convertSegmentation(const ChinesePassArgs& pass) {
  ChineseConverter* chinese = servingChinese();
  if (chinese == nullptr) return kResultMissingObject;
  return chinese->convertWholeReading(pass);
}

uint8_t CjkBridge::lookupPhrase(const char16_t* text, uint64_t length, uint8_t* flag,
                                uint64_t* keyId, int32_t* trieIndex) {
  // The Chinese converter is asked first and the Japanese one only when no Chinese converter
  // serves. With neither, the answer is 0 and flag, keyId and trieIndex keep what the caller put
  // there.
  if (ChineseConverter* chinese = servingChinese()) {
    return chinese->lookupPhrase(text, length, flag, keyId, trieIndex);
  }
  if (JapaneseConverter* japanese = servingJapanese()) {
    // The Japanese lookup writes a signed id, so it gets a local one that is then cast: an id of
    // -1 would reach the caller as UINT64_MAX. This branch accepts a null keyId, while the Chinese
    // branch hands the pointer on unchanged.
    int64_t id = 0;
    const uint8_t found = japanese->lookupPhrase(text, length, flag, &id, trieIndex);
    if (keyId != nullptr) *keyId = static_cast<uint64_t>(id);
    return found;
  }
  return 0;
}

bool CjkBridge::keyHoldsPhrase(int32_t trieIndex, uint64_t keyId, const uint16_t* codes,
                               uint8_t count) {
  ChineseConverter* chinese = servingChinese();
  return chinese != nullptr && chinese->keyHoldsPhrase(trieIndex, keyId, codes, count);
}

bool CjkBridge::prefixInTries(const char16_t* text, uint64_t length, TrieKeyBatch* batch,
                              int32_t* trieIndex) {
  ChineseConverter* chinese = servingChinese();
  // Unlike the phrase tests above, the answer without a Chinese converter is true, with batch and
  // trieIndex unwritten. True alone therefore does not tell a caller that a key was found.
  if (chinese == nullptr) return true;
  return chinese->prefixInTries(text, length, batch, trieIndex);
}

EngineResult CjkBridge::buildSentenceCandidates(const SentenceConversionArgs& args) {
  ChineseConverter* chinese = servingChinese();
  if (chinese == nullptr) return kResultMissingObject;
  // The fuzzy test reads the record, so a null record skips it and goes to the ordinary builder,
  // which receives the same args.
  if (args.record != nullptr && chinese->usesFuzzySentences(*args.record))
    return chinese->buildFuzzySentenceCandidates(args);
  return chinese->buildSentenceCandidates(args);
}
