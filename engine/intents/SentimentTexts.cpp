// The two sentiment text files, UTF-16 with or without a byte-order mark, read line by line (at
// most kLineUnits units a line):
//
//   english_in_senti_data_uni.txt   "#version 1" / "#dict_version <n>" / "#file_version <text>",
//                                   a "#CONJUNCTIONS" ... "#end" section of conjunction words,
//                                   then lines "word first-weight second-weight"
//   english_in_senti_data_bi.txt    lines "first-word x second-word x first-weight second-weight"
//
// Fields are the runs of the tokenizer's simple scan that are neither line breaks nor spaces or
// control characters. Empty lines and lines starting with ";", CR or LF are skipped; so are data
// lines with too few fields.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "WideString.h"
#include "ZOMPal.h"
#include "dictionary/DictionaryBase.h"
#include "intents/SentimentClassifier.h"
#include "intents/WordTokenizer.h"
#include "zomsystem/zomstrings.h"

namespace {

constexpr uint16_t kLineUnits = 254;
// Answered by compileTexts when both paths are null.
constexpr EngineResult kResultNoPaths = 110;

bool startsWith(const std::u16string& line, const char16_t* keyword) {
  // compare clamps to the line's length, so a line shorter than the keyword, such as "#en" against
  // "#end", does not match.
  return line.compare(0, std::char_traits<char16_t>::length(keyword), keyword) == 0;
}

std::u16string afterLastBlank(const std::u16string& line) {
  // "#dict_version 12" gives "12"; a line without a blank, or ending in one, gives an empty text.
  const size_t blank = line.rfind(u' ');
  return blank == std::u16string::npos ? std::u16string() : line.substr(blank + 1);
}

uint32_t decimal(const std::u16string& text) {
  // Starts at 0 so that the result is defined even if the conversion stores nothing.
  int32_t value = 0;
  ZOMStrings_ToInt16(text.c_str(), &value, 10);
  return static_cast<uint32_t>(value);
}

std::vector<std::u16string> fieldsOf(const std::u16string& line) {
  std::vector<std::u16string> fields;
  WordTokenizer tokenizer;
  tokenizer.setText(line.c_str(), static_cast<int64_t>(line.size()));
  tokenizer.rewind();
  while (tokenizer.nextSimpleToken()) {
    const char16_t* start = nullptr;
    size_t length = 0;
    uint8_t kind = 0;
    // Only tokens of kind 1 become fields. They are copied, so they do not depend on the tokenizer
    // or the line afterwards.
    if (tokenizer.currentToken(&start, &length, &kind) && kind == 1)
      fields.emplace_back(start, length);
  }
  return fields;
}

bool isSkipped(const std::u16string& line) {
  return line.empty() || line[0] == u';' || line[0] == u'\r' || line[0] == u'\n';
}

}  // namespace

// Fills the classifier's tables from one text file: open first, then one of the two read methods.
// The classifier is borrowed and must already have a dictionary, since the lookups use it without
// a test. The destructor closes the file, which covers every early return of the read methods.
class SentimentTextReader {
 public:
  explicit SentimentTextReader(SentimentClassifier* classifier) : classifier_(classifier) {}
  ~SentimentTextReader() { close(); }

  EngineResult open(const char* path);
  EngineResult readUnigrams();
  EngineResult readBigrams();

 private:
  // False at the end of the file; a trailing CR is removed.
  bool readLine(std::u16string* line);
  EngineResult readHeader();
  EngineResult readConjunctions();
  uint32_t lookUp(const std::u16string& word, bool lowerCase) const;
  void close();

  SentimentClassifier* classifier_;
  ZOMPalContext context_;
  ZOMPalFile* file_ = nullptr;
};

EngineResult SentimentTextReader::open(const char* path) {
  // A missing file and one that exists but cannot be opened get different results.
  if (!ZOMPal_FileExists(&context_, path)) return kResultNothingFound;
  file_ = ZOMPal_OpenTextFileForRead(&context_, path);
  if (file_ == nullptr) return kResultOutOfMemory;
  return ZOMPal_SkipByteOrderMark(&context_, file_);
}

void SentimentTextReader::close() {
  if (file_ != nullptr) ZOMPal_CloseFileNoCommit(&context_, file_);
  file_ = nullptr;
}

bool SentimentTextReader::readLine(std::u16string* line) {
  // One unit more than the longest line, for the terminating zero that assign relies on.
  char16_t buffer[kLineUnits + 1] = {};
  if (ZOMPal_ReadLine16(&context_, file_, kLineUnits + 1, buffer) != kResultSuccess) return false;
  line->assign(buffer);
  // With CR LF line ends the CR would stay on the line, and a conjunction, which is looked up as
  // the whole line, would not be found.
  if (!line->empty() && line->back() == u'\r') line->pop_back();
  return true;
}

// Returns 0 for a word the dictionary does not find. Words of the data lines are looked up in
// lower case, conjunctions as they are written.
uint32_t SentimentTextReader::lookUp(const std::u16string& word, bool lowerCase) const {
  WideString text;
  if (lowerCase) {
    text.assignLower(word.c_str(), word.size());
  } else {
    text.assign(word.c_str());
  }
  WordId id = 0;
  if (text.data() == nullptr ||
      classifier_->dictionary_->findWord(text.data(), &id) != kResultSuccess)
    return 0;
  return id;
}

EngineResult SentimentTextReader::readHeader() {
  std::u16string line;
  // Without a "#version" line the compiled file would carry format 0 and never load: refused.
  if (!readLine(&line) || !startsWith(line, u"#version")) return kResultBadFileHeader;
  if (decimal(afterLastBlank(line)) != kSentimentFormatVersion) return kResultBadFileHeader;
  classifier_->formatVersion_ = kSentimentFormatVersion;
  // The header lines have fixed places: a line that does not match here is used up, not tried
  // again as the next one. Without a version here the number stays 0 from clear(), which passes
  // the check below only if the dictionary's data version is 0 too.
  if (readLine(&line) && startsWith(line, u"#dict_version")) {
    classifier_->dictionaryVersionText_ = afterLastBlank(line);
    classifier_->dictionaryVersion_ = decimal(classifier_->dictionaryVersionText_);
  }
  uint32_t dataVersion = 0;
  classifier_->dictionary_->getDataVersion(&dataVersion);
  // The weights belong to one version of the dictionary; readCompiled makes the same comparison.
  if (classifier_->dictionaryVersion_ != dataVersion) return kResultBadFileHeader;
  if (readLine(&line) && startsWith(line, u"#file_version"))
    classifier_->fileVersionText_ = afterLastBlank(line);
  return kResultSuccess;
}

EngineResult SentimentTextReader::readConjunctions() {
  bool opened = false;
  std::u16string line;
  while (readLine(&line)) {
    if (isSkipped(line)) continue;
    // Everything before the section's opening line is passed over.
    if (!opened) {
      if (startsWith(line, u"#CONJUNCTIONS")) opened = true;
      continue;
    }
    if (startsWith(line, u"#end")) {
      // isConjunction searches this list by halves, and the compiled file's reader refuses it out
      // of order.
      std::sort(classifier_->conjunctions_.begin(), classifier_->conjunctions_.end());
      return kResultSuccess;
    }
    if (line[0] == u'#') continue;
    const uint32_t id = lookUp(line, false);
    // Unknown words are left out, so 0 never enters the list and an id of 0 in a text does not end
    // its scoring.
    if (id != 0) classifier_->conjunctions_.push_back(id);
  }
  // The file ended without "#end"; compileTexts treats this as a failure and clears the tables.
  return kResultFalse;
}

EngineResult SentimentTextReader::readUnigrams() {
  // Header, conjunctions and data lines are read from one file position that only moves forward,
  // so these calls must keep this order.
  EngineResult result = readHeader();
  if (result == kResultSuccess) result = readConjunctions();
  if (result != kResultSuccess) return result;
  std::u16string line;
  while (readLine(&line)) {
    if (isSkipped(line)) continue;
    const std::vector<std::u16string> fields = fieldsOf(line);
    if (fields.size() < 3) continue;
    SentimentUnigram unigram;
    unigram.wordId = lookUp(fields[0], true);
    // Weights are cut to 16 bits: 65535 is the largest kept as written, and 65537 would become 1.
    unigram.firstWeight = static_cast<uint16_t>(decimal(fields[1]));
    unigram.secondWeight = static_cast<uint16_t>(decimal(fields[2]));
    classifier_->unigrams_.push_back(std::move(unigram));
  }
  // readBigrams finds its first words by binary search, so the order must stand before it runs.
  // The stable sort keeps the file's order among lines for the same word, and lookups then use the
  // earliest one.
  std::stable_sort(
      classifier_->unigrams_.begin(), classifier_->unigrams_.end(),
      [](const SentimentUnigram& x, const SentimentUnigram& y) { return x.wordId < y.wordId; });
  return kResultSuccess;
}

EngineResult SentimentTextReader::readBigrams() {
  std::u16string line;
  while (readLine(&line)) {
    if (isSkipped(line)) continue;
    const std::vector<std::u16string> fields = fieldsOf(line);
    if (fields.size() < 6) continue;
    SentimentBigram bigram;
    // In "good x day x 30 10" the words are fields 0 and 2 and the weights fields 4 and 5; fields
    // 1 and 3 are not used.
    bigram.firstWeight = static_cast<uint16_t>(decimal(fields[4]));
    bigram.secondWeight = static_cast<uint16_t>(decimal(fields[5]));
    // Equal weights raise both sums by the same amount, which leaves exp(a) / (exp(a) + exp(b))
    // unchanged, so such a pair would only take up space.
    if (bigram.firstWeight == bigram.secondWeight) continue;
    SentimentUnigram* first = classifier_->findUnigram(lookUp(fields[0], true));
    // A pair is stored under its first word, so one whose first word has no unigram record is
    // dropped.
    if (first == nullptr) continue;
    bigram.wordId = lookUp(fields[2], true);
    first->bigrams.push_back(bigram);
  }
  // Pairs were appended in file order; findBigram needs them ascending by id.
  classifier_->sortBigrams();
  return kResultSuccess;
}

EngineResult SentimentClassifier::compileTexts(const char* unigramPath, const char* bigramPath) {
  if (dictionary_ == nullptr) return kResultMissingObject;
  // Comes after the dictionary test, so a call without a dictionary leaves the loaded tables
  // untouched.
  clear();
  if (unigramPath == nullptr && bigramPath == nullptr) return kResultNoPaths;
  EngineResult result = kResultSuccess;
  {
    // The words go first because pairs attach to them. The block ends this reader, and so closes
    // its file, before the second one is opened.
    SentimentTextReader reader(this);
    result = reader.open(unigramPath);
    if (result == kResultSuccess) result = reader.readUnigrams();
  }
  if (result == kResultSuccess) {
    SentimentTextReader reader(this);
    result = reader.open(bigramPath);
    if (result == kResultSuccess) result = reader.readBigrams();
  }
  // A failure in the second file also discards what the first one filled in.
  if (result != kResultSuccess) {
    clear();
    return result;
  }
  loaded_ = 1;
  return kResultSuccess;
}
