/*
 * Turns the project's UTF-8 rule and sentiment texts into the UTF-16LE forms the engine reads,
 * gathers the words they use, and compiles the results with the engine's own classes. The text
 * functions work in memory, while the two compile functions take paths, so a caller must write the
 * converted texts to disk before compiling them. Both compile functions hold the system layer for
 * as long as their dictionary lives, and both read their output back. The sentiment texts and the
 * sentiment word list come from one shared parser, so they agree on which lines count as words.
 */
#include "intents/IntentsRulesText.h"

#include <memory>
#include <sstream>

#include "dictionary/DictionaryDescription.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "engine/dictionary/DictionaryManager.h"
#include "engine/dictionary/UserDictionary.h"
#include "engine/intents/IntentModel.h"
#include "engine/intents/SentimentClassifier.h"
#include "zomsysmem/zomsystemcontext.h"

namespace intentsrules {

namespace {

// Splits at line feeds and drops one carriage return before each, so both line-end styles give the
// same lines. Blank lines are kept, which lets callers count line numbers: "a\r\n\nb" gives "a",
// "" and "b".
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Changes only the bytes A to Z. The bytes of multi-byte UTF-8 characters all lie above that
// range, so they pass through whole, and an accented capital stays a capital.
std::string lowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Splits the phrase at whitespace, tabs included, and adds each word lower-cased; a word that does
// not decode is skipped without an error.
void addWords(const std::string& phrase, std::set<std::u16string>* words) {
  std::istringstream in(phrase);
  std::string word;
  while (in >> word) {
    std::u16string units;
    if (dictionaryfile::decodeUtf8(lowerAscii(word), &units)) words->insert(units);
  }
}

// With position 0, rfind can match only at the start of the line, so the rest of the line is not
// searched.
bool startsWith(const std::string& line, const char* keyword) {
  return line.rfind(keyword, 0) == 0;
}

// The system layer a dictionary reads through while it lives; its numbers are big-endian.
class SystemContext {
 public:
  SystemContext() {
    context_.swapFlag = 1;
    attached_ = ZOMSystem_Attach(&context_) == ZOM_SUCCESS;
  }
  ~SystemContext() {
    if (attached_) ZOMSystem_Detach();
  }
  // A copy would detach the same attachment a second time.
  SystemContext(const SystemContext&) = delete;
  SystemContext& operator=(const SystemContext&) = delete;
  bool attached() const { return attached_; }

 private:
  ZOMSystemContext context_{};
  bool attached_ = false;
};

}  // namespace

// Decodes line by line so that the message can name the bad line, counted from 1. Each unit goes
// out low byte first: "A" (0x0041) becomes 41 00. On failure, bytes still holds the lines before
// the bad one.
bool engineRulesText(const std::string& utf8, std::vector<uint8_t>* bytes, std::string* error) {
  bytes->clear();
  size_t number = 0;
  for (const std::string& line : linesOf(utf8)) {
    ++number;
    std::u16string units;
    if (!dictionaryfile::decodeUtf8(line, &units)) {
      *error = "line " + std::to_string(number) + ": not UTF-8";
      return false;
    }
    // Added to every line, so the last one ends in CR LF even when the source has no final line
    // feed.
    units += u"\r\n";
    for (const char16_t unit : units) {
      bytes->push_back(static_cast<uint8_t>(unit & 0xFF));
      bytes->push_back(static_cast<uint8_t>(unit >> 8));
    }
  }
  return true;
}

// Walks the lines while remembering the section they stand in, since each section keeps its phrase
// in a different column; lines of other sections add nothing.
std::set<std::u16string> phraseWords(const std::string& utf8) {
  std::set<std::u16string> words;
  std::string section;
  for (const std::string& line : linesOf(utf8)) {
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '#') {
      // These directives leave the current section open, so phrase lines after an "#end" or
      // "#type" still count towards it. Any other "#" line starts a new section, named by its text
      // up to the first space.
      if (!startsWith(line, "#end") && !startsWith(line, "#atype") && !startsWith(line, "#type") &&
          !startsWith(line, "#category") && !startsWith(line, "#threshold"))
        section = line.substr(0, line.find(' '));
      continue;
    }
    const size_t firstTab = line.find('\t');
    const size_t lastTab = line.rfind('\t');
    if (section == "#time_phrases") {
      // Without a tab, firstTab is npos and the whole line is taken.
      addWords(line.substr(0, firstTab), &words);
    } else if (section == "#actions" || section == "#entities") {
      addWords(line, &words);
    } else if (section == "#wordnet_model" && lastTab != std::string::npos) {
      // The last column is left out: "book flight\t3" adds "book" and "flight".
      addWords(line.substr(0, lastTab), &words);
    } else if (section == "#attributes" && lastTab != std::string::npos) {
      addWords(line.substr(lastTab + 1), &words);
    }
  }
  return words;
}

bool compileRules(const std::string& rulesPath, const std::string& dictionaryPath,
                  const std::string& modelPath, std::string* error) {
  // Declared first so that it is destroyed last, after the dictionary that reads through it.
  const SystemContext system;
  if (!system.attached()) {
    *error = "cannot set up the system layer";
    return false;
  }
  CompressedDictionary reference;
  const EngineResult opened = reference.open(dictionaryPath.c_str());
  if (opened != kResultSuccess) {
    *error = "cannot open the dictionary " + dictionaryPath + " (" + std::to_string(opened) + ")";
    return false;
  }
  std::unique_ptr<UserDictionary> user(UserDictionary::create());
  DictionaryManager manager(nullptr, 150);
  // The manager gets bare pointers; reference and user keep ownership, and being declared earlier
  // they outlive the manager and the model.
  if (user == nullptr || manager.addDictionary(&reference) != kResultSuccess ||
      manager.addDictionary(user.get()) != kResultSuccess) {
    *error = "cannot set up the dictionaries";
    return false;
  }
  IntentModel model;
  model.setDictionaries(&manager);
  EngineResult result = model.compileRules(rulesPath.c_str(), nullptr, nullptr);
  if (result != kResultSuccess) {
    *error = "the rules do not compile (" + std::to_string(result) + ")";
    return false;
  }
  // Checked before the save, so a conflicting rule set writes no model. Only the first conflict is
  // reported.
  if (!model.conflictingRuleLines().empty()) {
    *error = "line " + std::to_string(model.conflictingRuleLines().front()) +
             ": the rule's distance differs from that of the node it shares with an earlier rule";
    return false;
  }
  result = model.save(modelPath.c_str());
  if (result == kResultSuccess) result = model.load(modelPath.c_str(), nullptr, nullptr);
  if (result != kResultSuccess) {
    *error = "cannot write the compiled model (" + std::to_string(result) + ")";
    return false;
  }
  return true;
}

namespace {

struct SentimentLists {
  std::vector<std::string> header;  // lines up to the first word line
  // Each word with its first and second number, in file order; repeated words stay repeated.
  std::vector<std::pair<std::string, std::pair<int, int>>> words;
  std::vector<std::string> negators;
  std::vector<std::string> intensifiers;
};

SentimentLists readSentimentLists(const std::string& wordsUtf8, const std::string& modifiersUtf8) {
  SentimentLists lists;
  // The header runs through the end of the conjunction section; word lines follow.
  bool inHeader = true;
  for (const std::string& line : linesOf(wordsUtf8)) {
    if (inHeader) {
      lists.header.push_back(line);
      // The "#end" line is already in the header when the flag drops. Without such a line the
      // whole text is header and no words are read.
      if (startsWith(line, "#end")) inHeader = false;
      continue;
    }
    std::istringstream fields(line);
    std::string word;
    int first = 0;
    int second = 0;
    // A line without a word and two integers is skipped; further fields are ignored.
    if (line.empty() || line[0] == ';' || !(fields >> word >> first >> second)) continue;
    lists.words.push_back({lowerAscii(word), {first, second}});
  }
  std::vector<std::string>* section = nullptr;
  for (const std::string& line : linesOf(modifiersUtf8)) {
    if (line.empty() || line[0] == ';') continue;
    if (line == "#negators") {
      section = &lists.negators;
    } else if (line == "#intensifiers") {
      section = &lists.intensifiers;
    } else if (line[0] == '#') {
      // An unknown heading closes the section, so the lines below it are dropped. The two known
      // headings must match the entire line.
      section = nullptr;
    } else if (section != nullptr) {
      section->push_back(lowerAscii(line));
    }
  }
  return lists;
}

}  // namespace

bool sentimentTexts(const std::string& wordsUtf8, const std::string& modifiersUtf8,
                    std::vector<uint8_t>* unigrams, std::vector<uint8_t>* bigrams,
                    std::string* error) {
  const SentimentLists lists = readSentimentLists(wordsUtf8, modifiersUtf8);
  std::string uni;
  for (const std::string& line : lists.header) uni += line + "\n";
  std::set<std::string> listed;
  for (const auto& [word, weights] : lists.words) {
    uni +=
        word + "\t" + std::to_string(weights.first) + "\t" + std::to_string(weights.second) + "\n";
    listed.insert(word);
  }
  std::string bi;
  // Writes the pairs of one modifier. A negated word of 1200 and 800 gets the pair 800 and 1600;
  // added to the word's own numbers that makes 2000 and 2400, the same lean of 400 the other way.
  auto pairs = [&](const std::string& modifier, bool negate) {
    // The insert succeeds only for a modifier not yet listed, so one that is also a sentiment word
    // keeps its own numbers and gets no second line.
    if (listed.insert(modifier).second) uni += modifier + "\t1000\t1000\n";
    size_t made = 0;
    for (const auto& [word, weights] : lists.words) {
      const int first = weights.first;
      const int second = weights.second;
      // Equal numbers have no lean to turn or strengthen, and they do not use up the pair limit.
      if (first == second || made == kMaxModifierPairs) continue;
      // Negated: the pair swaps the word's lean and adds it once more the other way.
      const int pairFirst = negate ? (first > second ? second : 2 * second - first)
                                   : (first > second ? first - second : 0);
      // Intensified, 1200 and 800 give the pair 400 and 0, which brings the word to 1600 and 800:
      // a lean of 800 instead of 400.
      const int pairSecond = negate ? (first > second ? 2 * first - second : first)
                                    : (first > second ? 0 : second - first);
      bi += modifier + " x " + word + " x " + std::to_string(pairFirst) + " " +
            std::to_string(pairSecond) + "\n";
      ++made;
    }
  };
  for (const std::string& negator : lists.negators) pairs(negator, true);
  for (const std::string& intensifier : lists.intensifiers) pairs(intensifier, false);
  // A line number in the error counts lines of the generated text. The bigrams are left untouched
  // when the unigrams fail.
  return engineRulesText(uni, unigrams, error) && engineRulesText(bi, bigrams, error);
}

std::set<std::u16string> sentimentWords(const std::string& wordsUtf8,
                                        const std::string& modifiersUtf8) {
  const SentimentLists lists = readSentimentLists(wordsUtf8, modifiersUtf8);
  std::set<std::u16string> words;
  for (const auto& entry : lists.words) addWords(entry.first, &words);
  for (const std::string& word : lists.negators) addWords(word, &words);
  for (const std::string& word : lists.intensifiers) addWords(word, &words);
  bool inConjunctions = false;
  // The parser keeps the conjunctions only as raw header lines, so the text is walked again to
  // pick them out.
  for (const std::string& line : linesOf(wordsUtf8)) {
    if (startsWith(line, "#CONJUNCTIONS")) {
      inConjunctions = true;
    } else if (startsWith(line, "#end")) {
      inConjunctions = false;
    } else if (inConjunctions && !line.empty() && line[0] != ';') {
      addWords(line, &words);
    }
  }
  return words;
}

bool compileSentiment(const std::string& unigramPath, const std::string& bigramPath,
                      const std::string& dictionaryPath, const std::string& compiledPath,
                      std::string* error) {
  const SystemContext system;
  if (!system.attached()) {
    *error = "cannot set up the system layer";
    return false;
  }
  CompressedDictionary reference;
  EngineResult result = reference.open(dictionaryPath.c_str());
  if (result != kResultSuccess) {
    *error = "cannot open the dictionary " + dictionaryPath + " (" + std::to_string(result) + ")";
    return false;
  }
  // Works on the dictionary through a pointer, so reference must stay open and outlive it.
  SentimentClassifier classifier(&reference);
  result = classifier.compileTexts(unigramPath.c_str(), bigramPath.c_str());
  if (result == kResultSuccess) result = classifier.writeCompiled(compiledPath.c_str());
  if (result == kResultSuccess) result = classifier.readCompiled(compiledPath.c_str());
  if (result != kResultSuccess) {
    *error = "the sentiment lists do not compile (" + std::to_string(result) + ")";
    return false;
  }
  // A missing word shows up as id 0 rather than as a failed result, hence this separate pass. The
  // dictionary therefore has to be built from a word list that includes the sentiment words.
  for (const SentimentUnigram& unigram : classifier.unigrams()) {
    if (unigram.wordId == 0) {
      *error = "a sentiment word is not in the dictionary";
      return false;
    }
  }
  return true;
}

}  // namespace intentsrules
