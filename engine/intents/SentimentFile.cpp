// The compiled sentiment file "english_in.asd": little-endian, no padding.
//
//   u32 format version (1)
//   u32 d, d x u16   dictionary version text (at most 254 units, not empty)
//   u32 f, f x u16   file version text (at most 254 units, not empty)
//   u32 c, c x u32   conjunction WordIds, ascending
//   u32 u            unigram count, then u records ascending by WordId:
//     u32 WordId; u16 first weight; u16 second weight; u8 b;
//     b x {u32 WordId; u16 first weight; u16 second weight}, ascending by WordId
//
// The lookups are binary searches, so the reader refuses lists out of order (23); it checks each
// count against the bytes left before it allocates anything (11 when the file cannot hold it).
// A failed write leaves the file that was there before.
#include <algorithm>
#include <string>

#include "ZOMPal.h"
#include "dictionary/DictionaryBase.h"
#include "intents/QvrFile.h"
#include "intents/SentimentClassifier.h"
#include "zomsystem/zomstrings.h"

namespace {

constexpr uint32_t kVersionTextLimit = 254;
constexpr uint64_t kUnigramRecordBytes = 9;
constexpr uint64_t kBigramRecordBytes = 8;

template <typename Record>
bool ascending(const std::vector<Record>& records) {
  for (size_t i = 1; i < records.size(); ++i) {
    if (records[i].wordId < records[i - 1].wordId) return false;
  }
  return true;
}

}  // namespace

class SentimentFile {
 public:
  static EngineResult write(const SentimentClassifier& classifier, QvrWriter& writer);
  static EngineResult read(SentimentClassifier* classifier, QvrReader& reader);

 private:
  static EngineResult readTables(SentimentClassifier* classifier, QvrReader& reader);
};

EngineResult SentimentFile::write(const SentimentClassifier& c, QvrWriter& writer) {
  writer.put32(c.formatVersion_);
  writer.putText(c.dictionaryVersionText_);
  writer.putText(c.fileVersionText_);
  writer.put32(static_cast<uint32_t>(c.conjunctions_.size()));
  for (const uint32_t id : c.conjunctions_) writer.put32(id);
  writer.put32(static_cast<uint32_t>(c.unigrams_.size()));
  for (const SentimentUnigram& unigram : c.unigrams_) {
    writer.put32(unigram.wordId);
    writer.put16(unigram.firstWeight);
    writer.put16(unigram.secondWeight);
    const size_t count = std::min(unigram.bigrams.size(), kMaxSentimentBigrams);
    writer.put8(static_cast<uint8_t>(count));
    for (size_t i = 0; i < count; ++i) {
      writer.put32(unigram.bigrams[i].wordId);
      writer.put16(unigram.bigrams[i].firstWeight);
      writer.put16(unigram.bigrams[i].secondWeight);
    }
  }
  return writer.status();
}

EngineResult SentimentFile::readTables(SentimentClassifier* c, QvrReader& reader) {
  reader.getText(&c->fileVersionText_, kVersionTextLimit);
  uint32_t count = 0;
  reader.get32(&count);
  if (reader.expect(count, 4) != kResultSuccess) return reader.status();
  c->conjunctions_.resize(count);
  for (uint32_t& id : c->conjunctions_) reader.get32(&id);
  if (!reader.ok()) return reader.status();
  for (size_t i = 1; i < c->conjunctions_.size(); ++i) {
    if (c->conjunctions_[i] < c->conjunctions_[i - 1]) return kResultBadFileHeader;
  }
  reader.get32(&count);
  if (reader.expect(count, kUnigramRecordBytes) != kResultSuccess) return reader.status();
  c->unigrams_.resize(count);
  for (SentimentUnigram& unigram : c->unigrams_) {
    uint8_t pairs = 0;
    reader.get32(&unigram.wordId);
    reader.get16(&unigram.firstWeight);
    reader.get16(&unigram.secondWeight);
    reader.get8(&pairs);
    if (reader.expect(pairs, kBigramRecordBytes) != kResultSuccess) return reader.status();
    unigram.bigrams.resize(pairs);
    for (SentimentBigram& bigram : unigram.bigrams) {
      reader.get32(&bigram.wordId);
      reader.get16(&bigram.firstWeight);
      reader.get16(&bigram.secondWeight);
    }
    if (!reader.ok()) return reader.status();
    if (!ascending(unigram.bigrams)) return kResultBadFileHeader;
  }
  return ascending(c->unigrams_) ? kResultSuccess : kResultBadFileHeader;
}

EngineResult SentimentFile::read(SentimentClassifier* c, QvrReader& reader) {
  uint32_t format = 0;
  reader.get32(&format);
  if (!reader.ok()) return reader.status();
  if (format != kSentimentFormatVersion) return kResultBadFileHeader;
  c->formatVersion_ = format;
  reader.getText(&c->dictionaryVersionText_, kVersionTextLimit);
  if (!reader.ok()) return reader.status();
  int32_t number = 0;
  ZOMStrings_ToInt16(c->dictionaryVersionText_.c_str(), &number, 10);
  c->dictionaryVersion_ = static_cast<uint32_t>(number);
  uint32_t dataVersion = 0;
  c->dictionary_->getDataVersion(&dataVersion);
  // Weights of another dictionary version name other words: refused, not loaded.
  if (c->dictionaryVersion_ != dataVersion) return kResultBadFileHeader;
  return readTables(c, reader);
}

EngineResult SentimentClassifier::writeCompiled(const char* path) const {
  ZOMPalContext context;
  ZOMPalFile* file = ZOMPal_CreateFile(&context, path);
  if (file == nullptr) return kResultOutOfMemory;
  QvrWriter writer(&context, file);
  const EngineResult result = SentimentFile::write(*this, writer);
  if (result != kResultSuccess) {
    ZOMPal_CloseFileNoCommit(&context, file);
    return result;
  }
  return ZOMPal_CloseFile(&context, file);
}

EngineResult SentimentClassifier::readCompiled(const char* path) {
  if (dictionary_ == nullptr) return kResultMissingObject;
  ZOMPalContext context;
  if (path == nullptr || !ZOMPal_FileExists(&context, path)) return kResultNothingFound;
  ZOMPalFile* file = ZOMPal_OpenFileForRead(&context, path);
  if (file == nullptr) return kResultOutOfMemory;
  clear();
  QvrReader reader(&context, file);
  const EngineResult result = SentimentFile::read(this, reader);
  ZOMPal_CloseFileNoCommit(&context, file);
  if (result != kResultSuccess) {
    clear();
    return result;
  }
  loaded_ = 1;
  return kResultSuccess;
}
