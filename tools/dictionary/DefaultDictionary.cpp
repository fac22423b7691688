/*
 * Builds a dictionary image and its count table from a description. The source words are read and
 * weighted, the description's own words join them, and the sorted list then feeds both the writer
 * and the count table, which keeps the two in the same order. Each step reports failure through
 * the shared error string and ends the build.
 */
#include "dictionary/DefaultDictionary.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "dictionary/DictionarySources.h"
#include "dictionary/GlossFrequencies.h"
#include "locale/UnicodeProperties.h"

namespace dictionaryfile {
namespace {

bool readSource(const DictionaryDescription& description, SourceWords* words, std::string& error) {
  switch (description.source) {
    case WordSourceKind::kScowl:
      return readScowlWords(description, words, error);
    case WordSourceKind::kHunspellKorean:
      return readHunspellKoreanWords(description, words, error);
    case WordSourceKind::kWordList:
      return readPlainWords(description, words, error);
    case WordSourceKind::kNone:
      break;
  }
  error = "no source";
  return false;
}

// Derives the special-character rows from the words and the canonical bases in UnicodeData.txt.
// The file is entered in inputs once it has been read, even if the writer then refuses a row.
bool addRows(const std::vector<SourceWord>& words, const std::string& unicodeFolder,
             DictionaryWriter* writer, std::vector<std::string>* inputs, std::string& error) {
  localefile::UnicodeProperties unicode(unicodeFolder);
  std::map<char16_t, char16_t> bases;
  if (!unicode.canonicalBases(bases, error)) return false;
  inputs->push_back(unicodeFolder + "/UnicodeData.txt");
  for (const auto& [base, alternatives] : decompositionRows(words, bases)) {
    if (!writer->addSpecialRow(base, alternatives)) {
      error = writer->error();
      return false;
    }
  }
  return true;
}

bool readFrequencies(const DictionaryDescription& description, WordFrequencies* frequencies,
                     std::vector<std::string>* filesRead, std::string& error) {
  // A unigram file takes precedence: when the description names both, the frequency folder is not
  // read.
  if (description.unigramFile.empty()) {
    return countGlossFolder(description.frequencyFolder, frequencies, filesRead, error);
  }
  std::ifstream in(description.unigramFile, std::ios::binary);
  if (!in) {
    error = "cannot read " + description.unigramFile;
    return false;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!readArpaUnigrams(text, frequencies, error)) {
    // The parser sees only the text, so the file's name is put in front of its message here.
    error = description.unigramFile + ": " + error;
    return false;
  }
  filesRead->push_back(description.unigramFile);
  return true;
}

std::string countTable(const std::vector<SourceWord>& words) {
  std::string table;
  // Entry indexes start at 1, so the word at position 0 is written as entry 1.
  for (size_t i = 0; i < words.size(); ++i) {
    table += std::to_string(i + 1) + "\t" + encodeUtf8(words[i].spelling) + "\t" +
             std::to_string(words[i].count) + "\n";
  }
  return table;
}

}  // namespace

bool makeDefaultDictionary(const DictionaryDescription& description,
                           const std::string& unicodeFolder, DefaultDictionary* out,
                           std::string& error) {
  SourceWords source;
  if (!readSource(description, &source, error)) return false;
  // Runs before the weighting, so that words it puts into the source are weighted like the others.
  if (!description.koreanFormsFile.empty() &&
      !addKoreanForms(description.koreanFormsFile, &source, error)) {
    return false;
  }
  if (!description.frequencyFolder.empty() || !description.unigramFile.empty()) {
    WordFrequencies frequencies;
    if (!readFrequencies(description, &frequencies, &source.filesRead, error)) return false;
    for (SourceWord& word : source.words) {
      // Frequencies are looked up by the stored form, not the spelling. A word without one still
      // passes through weightedCount(), with a frequency of 0.
      const auto found = frequencies.find(word.stored);
      word.count = weightedCount(word.count, found == frequencies.end() ? 0 : found->second);
    }
  }
  // Comes after the weighting, so the counts set here are not weighted, and before the sort, so
  // that these words take their place in entry order.
  addDescribedWords(description, &source);
  // Copied once the word sources are read; addRows() appends its own file to out->inputs directly.
  // A failure further down leaves inputs and skipped filled in.
  out->inputs = source.filesRead;
  out->skipped = source.skipped;
  // In entry order, so that the count table's line numbers are the entry indexes.
  std::sort(source.words.begin(), source.words.end(),
            [](const SourceWord& a, const SourceWord& b) { return a.stored < b.stored; });

  DictionaryWriter writer(description.header, description.codecs);
  for (const SourceWord& word : source.words) {
    if (!writer.addWord(word.stored, word.attribute)) {
      error = encodeUtf8(word.spelling) + ": " + writer.error();
      return false;
    }
  }
  // The rows need the complete word list and have to reach the writer before finish() makes the
  // image.
  if (description.decompositionRows &&
      !addRows(source.words, unicodeFolder, &writer, &out->inputs, error)) {
    return false;
  }
  if (!writer.finish(&out->image)) {
    error = writer.error();
    return false;
  }
  out->countTable = countTable(source.words);
  out->wordCount = source.words.size();
  for (const BlockPlacement& block : writer.layout().blocks) {
    // The array has 11 slots, so codec types 0 to 10 are counted and a higher one is passed over.
    if (block.codecType < std::size(out->blocksPerCodec)) ++out->blocksPerCodec[block.codecType];
  }
  return true;
}

}  // namespace dictionaryfile
