// The rules text "english_in.rules": UTF-16 lines (CR LF), three header lines, then fourteen
// sections in a fixed order, each opened by its header line and closed by a line starting with
// "#end":
//
//   #version 6 / #dict_version <n> / #file_version <text>
//   #intents                   id TAB name
//   #categories                id TAB code TAB name
//   #time_phrases              phrase TAB anything
//   #atypes                    name
//   #actions                   "#atype <name>" sub-headers, then phrases
//   #types                     name TAB code
//   #entities                  "#type <name>" sub-headers, then phrases
//   #rules                     "#category_intent <c> <i>", "#category <c>", "#intent <i>"
//                              sub-headers, then rule lines such as "$date *~2 $city"
//   #wordnet_model             "#category <c>" and "#threshold <n>" sub-headers, then
//                              phrase TAB weight
//   #trendingcategories        category id
//   #Category_Intent_Mapping   category id TAB intent,intent,...
//   #attributes                attribute id lines, then anything TAB phrase
//   #category_attributeID      category id TAB attribute,attribute,...
//   #AttributeRange_min_max    name TAB minimum TAB maximum
//
// A line starting with ";" is a comment; numbers are read as strtol reads them (base 0), unless
// said otherwise. Time phrases, atypes and types take rule ids from one counter starting at 1.
#include <cstring>
#include <functional>

#include "dictionary/DictionaryBase.h"
#include "intents/IntentModel.h"
#include "intents/WordTokenizer.h"
#include "zomsystem/zomstrings.h"

namespace {

// The most units requested for one line; line_ has one more for the terminating zero.
constexpr uint16_t kLineCapacity = 1023;
constexpr char16_t kTab = u'\t';
constexpr char16_t kBlank = u' ';

size_t unitsOf(const char16_t* text) {
  size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

// A line shorter than the keyword differs at its terminating zero, so nothing behind it is read.
// This is a prefix test: "#category_intent" also starts with "#category", so callers must test the
// longer keyword first.
bool startsWith(const char16_t* line, const char16_t* keyword) {
  const size_t n = unitsOf(keyword);
  for (size_t i = 0; i < n; ++i) {
    if (line[i] != keyword[i]) return false;
  }
  return true;
}

// Base 0 follows the prefix, so "0x10" is 16 and "010" is 8. Reading stops at the first unit that
// is no digit, which lets callers pass a text with a tab, blank or line end behind the number.
int32_t numberAt(const char16_t* text, int32_t base) {
  int32_t value = 0;
  ZOMStrings_ToInt16(text, &value, base);
  return value;
}

// The position of the first or last occurrence of unit, or null.
char16_t* findFirst(char16_t* line, char16_t unit) {
  for (; *line != 0; ++line) {
    if (*line == unit) return line;
  }
  return nullptr;
}

char16_t* findLast(char16_t* line, char16_t unit) {
  char16_t* found = nullptr;
  for (; *line != 0; ++line) {
    if (*line == unit) found = line;
  }
  return found;
}

// The text after the line's first blank; empty when it has none.
const char16_t* afterFirstBlank(char16_t* line) {
  char16_t* blank = findFirst(line, kBlank);
  return blank != nullptr ? blank + 1 : u"";
}

// The text after the line's last blank; empty when it has none.
const char16_t* afterLastBlank(char16_t* line) {
  char16_t* blank = findLast(line, kBlank);
  return blank != nullptr ? blank + 1 : u"";
}

// Decides what happens to a "#" line that is neither the header, "#end" nor a known sub-header:
// kStrict ends the section with kResultNotFound, the other two kinds skip the line.
enum class ReaderKind { kPlain, kSubHeaders, kStrict };

}  // namespace

// Reads the rules file into a model, one section reader after the other.
class IntentRulesReader {
 public:
  // Both pointers are borrowed; compileRules opens and closes the file.
  IntentRulesReader(IntentModel* model, ZOMPalFile* file) : model_(model), file_(file) {}

  // Must run before readSections, as both read forward through the same file and the three header
  // lines come first.
  EngineResult readHeader(const char16_t* expectedDictionaryVersion,
                          const char16_t* expectedFileVersion);
  EngineResult readSections();

 private:
  using LineHandler = std::function<EngineResult(char16_t* line, size_t length)>;

  size_t readLine();
  // Runs one section; the sub-header handler answers true for a line it took.
  EngineResult readSection(const char16_t* header, ReaderKind kind, const LineHandler& onData,
                           const std::function<bool(char16_t*, size_t, EngineResult*)>& onSub);
  // Removes the last unit whatever it is, so it is meant for a line that still has its line end
  // and must run once per line. Without it the line end would become part of names and version
  // texts.
  static void dropLastUnit(char16_t* line, size_t* length) {
    if (*length > 0) line[--*length] = 0;
  }
  // A section whose lines take rule ids from the counter; its range is set when it took any.
  EngineResult readNumberedSection(const char16_t* header, const LineHandler& onData,
                                   IdRange* range);

  EngineResult onIntent(char16_t* line, size_t length);
  EngineResult onCategory(char16_t* line, size_t length);
  EngineResult onTimePhrase(char16_t* line, size_t length);
  EngineResult onTypeName(char16_t* line, size_t length, bool withCode);
  EngineResult onRuleLine(char16_t* line);
  EngineResult onWeightedWord(char16_t* line, size_t length);
  EngineResult onTrending(char16_t* line, size_t length);
  EngineResult onMapping(char16_t* line, size_t length);
  EngineResult onAttribute(char16_t* line, size_t length);
  EngineResult onCategoryAttributes(char16_t* line, size_t length);
  EngineResult onRange(char16_t* line, size_t length);
  EngineResult phraseSection(const char16_t* header, const char16_t* subHeader);

  // Filled in place; when reading fails, compileRules clears what was stored so far.
  IntentModel* model_;
  ZOMPalFile* file_;
  ZOMPalContext context_;
  // One buffer for all lines. Handlers cut it up in place and must copy what they keep, because
  // the next readLine overwrites it.
  char16_t line_[kLineCapacity + 1];
  // Counts every line read, headers and comments included, so a recorded conflict gives the
  // position in the file.
  uint32_t lineNumber_ = 0;
  // The next free rule id. Starting at 1 keeps 0 free, which parseRuleLine refuses as an id.
  uint32_t counter_ = 1;
  // The category and intent of the latest sub-header, with 0 for none. They apply to the data
  // lines that follow until another sub-header changes them.
  uint32_t category_ = 0;
  uint32_t intent_ = 0;
  // Set by a line holding just an id and used for the phrase lines below it.
  uint8_t attributeId_ = 0;
};

size_t IntentRulesReader::readLine() {
  // Zeroing the whole buffer ends even a full line and makes a read that delivers nothing return
  // length 0, which readSection takes as the end of the file.
  std::memset(line_, 0, sizeof line_);
  ZOMPal_ReadLine16(&context_, file_, kLineCapacity, line_);
  ++lineNumber_;
  return unitsOf(line_);
}

// The three lines are taken by position: each is consumed even if its keyword does not match, and
// then its model fields are left alone.
EngineResult IntentRulesReader::readHeader(const char16_t* expectedDictionaryVersion,
                                           const char16_t* expectedFileVersion) {
  readLine();
  if (startsWith(line_, u"#version")) {
    if (numberAt(afterLastBlank(line_), 10) != static_cast<int32_t>(kIntentFormatVersion))
      return kResultBadFileHeader;
    model_->formatVersion_ = kIntentFormatVersion;
  }
  size_t length = readLine();
  // The version is kept and compared as text, so the line end has to go first. The format version
  // above is only read as a number and does not need this.
  dropLastUnit(line_, &length);
  if (startsWith(line_, u"#dict_version")) {
    model_->dictionaryVersionText_ = afterLastBlank(line_);
    model_->dictionaryVersion_ = static_cast<uint32_t>(numberAt(afterLastBlank(line_), 10));
  }
  // Null skips the comparison with the caller's text, but the dictionary's own data version must
  // match in either case, since the model refers to words by that dictionary's ids.
  if (expectedDictionaryVersion != nullptr &&
      versionTextsDiffer(expectedDictionaryVersion, model_->dictionaryVersionText_))
    return kResultIntentsDictionaryVersion;
  uint32_t dataVersion = 0;
  model_->referenceDictionary_->getDataVersion(&dataVersion);
  if (model_->dictionaryVersion_ != dataVersion) return kResultIntentsDictionaryVersion;
  length = readLine();
  dropLastUnit(line_, &length);
  if (startsWith(line_, u"#file_version")) {
    model_->fileVersionText_ = afterLastBlank(line_);
    model_->fileVersion_ = static_cast<uint32_t>(numberAt(afterLastBlank(line_), 10));
  }
  if (expectedFileVersion != nullptr &&
      versionTextsDiffer(expectedFileVersion, model_->fileVersionText_))
    return kResultIntentsFileVersion;
  return kResultSuccess;
}

// Skips data lines until the header appears, then passes each one to onData until "#end". Success
// needs both the header and the end line; a handler's failure stops the section at once. Reading
// only goes forward, so the sections must be requested in file order.
EngineResult IntentRulesReader::readSection(
    const char16_t* header, ReaderKind kind, const LineHandler& onData,
    const std::function<bool(char16_t*, size_t, EngineResult*)>& onSub) {
  bool headerMet = false;
  bool endMet = false;
  for (;;) {
    const size_t length = readLine();
    // A blank line still holds its line end and is skipped below, so length 0 means that the input
    // is over.
    if (length == 0) break;
    const char16_t first = line_[0];
    if (first == u'\r' || first == u'\n' || first == u';') continue;
    if (first == u'#') {
      // Tested just until it has matched once; later lines with the same beginning can then reach
      // the sub-header handler.
      if (!headerMet && startsWith(line_, header)) {
        headerMet = true;
        continue;
      }
      if (startsWith(line_, u"#end")) {
        endMet = true;
        break;
      }
      EngineResult result = kResultSuccess;
      // Sections without sub-headers pass null, and calling an empty std::function would throw.
      if (onSub && onSub(line_, length, &result)) {
        if (result != kResultSuccess) return result;
        continue;
      }
      if (kind == ReaderKind::kStrict) return kResultNotFound;
      continue;
    }
    if (!headerMet) continue;
    const EngineResult result = onData(line_, length);
    if (result != kResultSuccess) return result;
  }
  return headerMet && endMet ? kResultSuccess : kResultFalse;
}

// Derives the range from how far the counter moved. Starting at 1, four time phrases give the
// range {1, 4} and the next section starts at 5. A section that takes no id leaves its range
// unchanged.
EngineResult IntentRulesReader::readNumberedSection(const char16_t* header,
                                                    const LineHandler& onData, IdRange* range) {
  const uint32_t before = counter_;
  const EngineResult result = readSection(header, ReaderKind::kPlain, onData, nullptr);
  if (counter_ != before) *range = {before, counter_ - before};
  return result;
}

// A line without a tab is ignored, but an id defined twice fails the compile, because emplace does
// not replace the first name.
EngineResult IntentRulesReader::onIntent(char16_t* line, size_t length) {
  dropLastUnit(line, &length);
  char16_t* tab = findFirst(line, kTab);
  if (tab == nullptr) return kResultSuccess;
  const auto id = static_cast<uint32_t>(numberAt(line, 0));
  if (!model_->intentNames_.emplace(id, std::u16string(tab + 1)).second) return kResultFalse;
  return kResultSuccess;
}

// Without any tab the line is an error; with one tab only it is skipped. An id defined twice is an
// error as well.
EngineResult IntentRulesReader::onCategory(char16_t* line, size_t length) {
  dropLastUnit(line, &length);
  char16_t* tab = findFirst(line, kTab);
  if (tab == nullptr) return kResultFalse;
  char16_t* second = findFirst(tab + 1, kTab);
  if (second == nullptr) return kResultSuccess;
  const auto id = static_cast<uint32_t>(numberAt(line, 0));
  // The code is read from the middle field and ends at the second tab, so the line need not be
  // cut.
  CategoryEntry entry{std::u16string(second + 1), static_cast<uint32_t>(numberAt(tab + 1, 0))};
  if (!model_->categories_.emplace(id, std::move(entry)).second) return kResultFalse;
  return kResultSuccess;
}

// Cutting at the first tab removes the line end along with the ignored second field, so
// dropLastUnit is not needed.
EngineResult IntentRulesReader::onTimePhrase(char16_t* line, size_t) {
  char16_t* tab = findFirst(line, kTab);
  if (tab == nullptr) return kResultFalse;
  *tab = 0;
  const EngineResult result = model_->addPhraseIds(line, static_cast<uint16_t>(counter_), true);
  if (result != kResultSuccess) return result;
  // The id is used up only once the phrase has been accepted.
  ++counter_;
  return kResultSuccess;
}

// Serves both "#atypes" and "#types"; only the latter has a code, and atypes get code 0.
EngineResult IntentRulesReader::onTypeName(char16_t* line, size_t length, bool withCode) {
  dropLastUnit(line, &length);
  // Taken before the line is checked, so an empty name uses up an id too.
  const uint32_t id = counter_++;
  if (length == 0) return kResultSuccess;
  uint8_t code = 0;
  if (withCode) {
    char16_t* tab = findFirst(line, kTab);
    if (tab == nullptr) return kResultFalse;
    // As an unsigned value a negative code becomes very large, so the one comparison refuses both
    // -1 and 256.
    const auto value = static_cast<uint32_t>(numberAt(tab + 1, 0));
    if (value > 255) return kResultFalse;
    code = static_cast<uint8_t>(value);
    *tab = 0;
  }
  // parseRuleLine looks names up in lower case, so they are stored that way.
  WideString lowered;
  lowered.assignLower(line);
  std::u16string name(lowered.data() != nullptr ? lowered.data() : u"", lowered.length());
  // Atypes and types share this map, so a name may occur only once across both sections.
  if (!model_->typeIdsByName_.emplace(name, id).second) return kResultFalse;
  model_->typesById_.emplace(static_cast<uint16_t>(id), TypeEntry{name, code});
  return kResultSuccess;
}

// Files each phrase under the rule id named by the last sub-header. The names must already be in
// typeIdsByName_, so the section defining them has to be read first; an unknown name fails the
// compile.
EngineResult IntentRulesReader::phraseSection(const char16_t* header, const char16_t* subHeader) {
  uint32_t current = 0;
  bool currentSet = false;
  return readSection(
      header, ReaderKind::kSubHeaders,
      [&](char16_t* line, size_t) {
        // Phrases ahead of the first sub-header belong to no id and are skipped.
        if (!currentSet) return kResultSuccess;
        return model_->addPhraseIds(line, static_cast<uint16_t>(current), true);
      },
      [&](char16_t* line, size_t length, EngineResult* result) {
        if (!startsWith(line, subHeader)) return false;
        // With the line end still attached, the name would not be found.
        dropLastUnit(line, &length);
        const auto found = model_->typeIdsByName_.find(afterLastBlank(line));
        if (found == model_->typeIdsByName_.end()) {
          *result = kResultFalse;
        } else {
          current = found->second;
          currentSet = true;
        }
        return true;
      });
}

// Parses one rule and adds it to the tree under the current category and intent. A line that
// cannot be parsed, or that holds no items, fails the compile.
EngineResult IntentRulesReader::onRuleLine(char16_t* line) {
  // No sub-header has named a target yet, so the line is skipped.
  if (category_ == 0 && intent_ == 0) return kResultSuccess;
  std::vector<RuleItem> items;
  if (model_->parseRuleLine(line, &items, category_, intent_) != kResultSuccess)
    return kResultBadFileHeader;
  bool conflict = false;
  if (model_->addRulePath(&model_->ruleBuildTree_, items, category_, intent_, &conflict) == nullptr)
    return kResultBadFileHeader;
  // Differing distances for the same step do not stop the compile; the line is recorded so that it
  // can be reported.
  if (conflict) model_->conflictingRuleLines_.push_back(lineNumber_);
  return kResultSuccess;
}

EngineResult IntentRulesReader::onWeightedWord(char16_t* line, size_t length) {
  if (category_ == 0) return kResultSuccess;
  dropLastUnit(line, &length);
  // The last tab separates the weight, so a phrase may contain tabs itself.
  char16_t* tab = findLast(line, kTab);
  if (tab == nullptr) return kResultFalse;
  uint32_t weight = static_cast<uint32_t>(numberAt(tab + 1, 0));
  // Weights are stored in one byte. 300 becomes 255, and so does a negative number, which is very
  // large as an unsigned value.
  if (weight > 255) weight = 255;
  *tab = 0;
  return model_->addCategoryPhrase(line, category_, static_cast<uint8_t>(weight));
}

EngineResult IntentRulesReader::onTrending(char16_t* line, size_t length) {
  dropLastUnit(line, &length);
  const auto id = static_cast<uint32_t>(numberAt(line, 0));
  // Keeps the ids in file order with any repeats, while trending_ holds each id once.
  model_->trendingOrder_.push_back(static_cast<int32_t>(id));
  CategoryEntry entry;
  // Works by id because "#categories" was read long before this section.
  model_->getCategoryEntry(id, &entry);
  model_->trending_.emplace(id, std::move(entry));
  return kResultSuccess;
}

// Collects the intents from right to left, cutting the line at each comma: "7 TAB 1,2,3" yields 3,
// 2 and finally 1 for category 7. A second line for the same category does not replace the first.
EngineResult IntentRulesReader::onMapping(char16_t* line, size_t length) {
  dropLastUnit(line, &length);
  const auto category = static_cast<uint32_t>(numberAt(line, 0));
  char16_t* tab = findLast(line, kTab);
  if (tab == nullptr) return kResultFalse;
  std::vector<int32_t> intents;
  // Read from the end: a value of 0 or above 10 stops the reading of commas.
  for (char16_t* comma = findLast(tab + 1, u','); comma != nullptr;
       comma = findLast(tab + 1, u',')) {
    const auto value = static_cast<uint32_t>(numberAt(comma + 1, 0));
    if (value == 0 || value > 10) break;
    intents.push_back(static_cast<int32_t>(value));
    *comma = 0;
  }
  // What is left after the tab starts with the first number of the list, which has no comma before
  // it. It must lie between 1 and 10 or the line is an error.
  const auto value = static_cast<uint32_t>(numberAt(tab + 1, 0));
  if (value == 0 || value > 10) return kResultFalse;
  intents.push_back(static_cast<int32_t>(value));
  model_->categoryIntents_.emplace(category, std::move(intents));
  return kResultSuccess;
}

// Two kinds of line: one without a tab selects the attribute id, one with a tab adds the text
// after its last tab as a phrase of that attribute. An empty phrase is skipped.
EngineResult IntentRulesReader::onAttribute(char16_t* line, size_t length) {
  dropLastUnit(line, &length);
  char16_t* tab = findLast(line, kTab);
  if (tab == nullptr) {
    attributeId_ = static_cast<uint8_t>(numberAt(line, 0));
  } else if (tab[1] != 0) {
    model_->attributePhrases_.addRecord({attributeId_, std::u16string(tab + 1)});
  }
  return kResultSuccess;
}

EngineResult IntentRulesReader::onCategoryAttributes(char16_t* line, size_t length) {
  dropLastUnit(line, &length);
  const auto category = static_cast<uint32_t>(numberAt(line, 0));
  char16_t* tab = findFirst(line, kTab);
  if (tab == nullptr) return kResultFalse;
  std::vector<uint8_t> ids;
  // The tab acts as the first separator, so every number is read from just behind a separator. "5
  // TAB 1,2" yields 1 and then 2, in file order.
  for (char16_t* at = tab; at != nullptr; at = findFirst(at + 1, u',')) {
    ids.push_back(static_cast<uint8_t>(numberAt(at + 1, 0)));
  }
  model_->categoryAttributeIds_.emplace(category, std::move(ids));
  return kResultSuccess;
}

// Works from the right and cuts off each field once read, so the next search finds the tab before
// it. "size TAB 1 TAB 9" gives maximum 9, then minimum 1, and leaves "size" as the name.
EngineResult IntentRulesReader::onRange(char16_t* line, size_t length) {
  dropLastUnit(line, &length);
  char16_t* tab = findLast(line, kTab);
  if (tab == nullptr) return kResultFalse;
  const auto maximum = static_cast<uint8_t>(numberAt(tab + 1, 0));
  *tab = 0;
  tab = findLast(line, kTab);
  if (tab == nullptr) return kResultFalse;
  const auto minimum = static_cast<uint8_t>(numberAt(tab + 1, 0));
  *tab = 0;
  model_->attributeRanges_.push_back({std::u16string(line), minimum, maximum});
  return kResultSuccess;
}

// Runs the sections in file order and stops at the first failure. The order also carries
// dependencies: types before the phrases and rules that name them, categories before the trending
// list.
EngineResult IntentRulesReader::readSections() {
  // Turns a member function into a line handler. The pointer is captured by value because the
  // returned handler outlives this call.
  auto bind = [this](EngineResult (IntentRulesReader::*handler)(char16_t*, size_t)) {
    return
        [this, handler](char16_t* line, size_t length) { return (this->*handler)(line, length); };
  };
  EngineResult result =
      readSection(u"#intents", ReaderKind::kPlain, bind(&IntentRulesReader::onIntent), nullptr);
  if (result == kResultSuccess)
    result = readSection(u"#categories", ReaderKind::kPlain, bind(&IntentRulesReader::onCategory),
                         nullptr);
  if (result == kResultSuccess)
    result = readNumberedSection(u"#time_phrases", bind(&IntentRulesReader::onTimePhrase),
                                 &model_->timePhraseRange_);
  if (result == kResultSuccess)
    result = readNumberedSection(
        u"#atypes", [this](char16_t* l, size_t n) { return onTypeName(l, n, false); },
        &model_->atypeRange_);
  if (result == kResultSuccess) result = phraseSection(u"#actions", u"#atype");
  if (result == kResultSuccess)
    result = readNumberedSection(
        u"#types", [this](char16_t* l, size_t n) { return onTypeName(l, n, true); },
        &model_->typeRange_);
  if (result == kResultSuccess) result = phraseSection(u"#entities", u"#type");
  if (result == kResultSuccess) {
    result = readSection(
        u"#rules", ReaderKind::kSubHeaders,
        [this](char16_t* line, size_t) { return onRuleLine(line); },
        [this](char16_t* line, size_t, EngineResult*) {
          // Tested before "#category", which would match this line too. In "#category_intent 5 2"
          // the number after the first blank is the category 5 and the one after the last blank
          // the intent 2.
          if (startsWith(line, u"#category_intent")) {
            category_ = static_cast<uint32_t>(numberAt(afterFirstBlank(line), 0));
            intent_ = static_cast<uint32_t>(numberAt(afterLastBlank(line), 0));
          } else if (startsWith(line, u"#category")) {
            category_ = static_cast<uint32_t>(numberAt(afterFirstBlank(line), 0));
            // Resets the other target, or an intent from an earlier sub-header would turn the
            // following rules into rules for a pair.
            intent_ = 0;
          } else if (startsWith(line, u"#intent")) {
            intent_ = static_cast<uint32_t>(numberAt(afterLastBlank(line), 0));
            category_ = 0;
          } else {
            return false;
          }
          return true;
        });
    // A rules section without its header or end line is reported with the same code as a malformed
    // rule.
    if (result == kResultFalse) result = kResultBadFileHeader;
  }
  if (result == kResultSuccess) {
    // Otherwise phrases ahead of the first "#category" line would be filed under the last category
    // of the rules section.
    category_ = 0;
    result = readSection(u"#wordnet_model", ReaderKind::kSubHeaders,
                         bind(&IntentRulesReader::onWeightedWord),
                         [this](char16_t* line, size_t length, EngineResult*) {
                           if (startsWith(line, u"#category")) {
                             dropLastUnit(line, &length);
                             category_ = static_cast<uint32_t>(numberAt(afterLastBlank(line), 0));
                           } else if (startsWith(line, u"#threshold")) {
                             dropLastUnit(line, &length);
                             model_->categoryPhrases_.setThreshold(
                                 static_cast<uint32_t>(numberAt(afterLastBlank(line), 0)));
                           } else {
                             return false;
                           }
                           return true;
                         });
  }
  // Built only now because time phrases, actions and entities all add phrases before this point.
  if (result == kResultSuccess) result = model_->wordIndex_.build();
  if (result == kResultSuccess) {
    result = readSection(u"#trendingcategories", ReaderKind::kStrict,
                         bind(&IntentRulesReader::onTrending), nullptr);
    // A "#" line unknown to the strict reader does not fail the compile in this section; any other
    // failure is kept.
    if (result == kResultNotFound) result = kResultSuccess;
  }
  if (result == kResultSuccess) {
    result = readSection(u"#Category_Intent_Mapping", ReaderKind::kStrict,
                         bind(&IntentRulesReader::onMapping), nullptr);
    if (result == kResultNotFound) result = kResultSuccess;
  }
  if (result == kResultSuccess)
    result = readSection(u"#attributes", ReaderKind::kPlain, bind(&IntentRulesReader::onAttribute),
                         nullptr);
  if (result == kResultSuccess)
    result = readSection(u"#category_attributeID", ReaderKind::kStrict,
                         bind(&IntentRulesReader::onCategoryAttributes), nullptr);
  if (result == kResultSuccess)
    result = readSection(u"#AttributeRange_min_max", ReaderKind::kStrict,
                         bind(&IntentRulesReader::onRange), nullptr);
  return result;
}

// Compiles the rules text into this model. Missing objects, a file that cannot be opened or a
// failed start of the file return before clear(), so the model stays as it was; a later failure
// leaves it empty.
EngineResult IntentModel::compileRules(const char* path, const char16_t* expectedDictionaryVersion,
                                       const char16_t* expectedFileVersion) {
  if (referenceDictionary_ == nullptr || manager_ == nullptr || userDictionary_ == nullptr)
    return kResultMissingObject;
  ZOMPalContext context;
  ZOMPalFile* file = ZOMPal_OpenTextFileForRead(&context, path);
  if (file == nullptr) return kResultNothingFound;
  EngineResult result = ZOMPal_SkipByteOrderMark(&context, file);
  if (result != kResultSuccess) {
    ZOMPal_CloseFileNoCommit(&context, file);
    return result;
  }
  clear();
  conflictingRuleLines_.clear();
  {
    // The block ends the reader, and with it its pointer to the file, before the file is closed.
    IntentRulesReader reader(this, file);
    result = reader.readHeader(expectedDictionaryVersion, expectedFileVersion);
    if (result == kResultSuccess) result = reader.readSections();
  }
  // These steps work on the collected phrases and therefore wait until every section has been
  // read.
  if (result == kResultSuccess) result = resolvePhraseWords();
  if (result == kResultSuccess) result = resolveCategoryPhraseWords();
  if (result == kResultSuccess) result = buildAttributeIndex();
  // Reached on success and on failure alike, so the file is closed in both cases.
  ZOMPal_CloseFileNoCommit(&context, file);
  if (result != kResultSuccess) {
    clear();
    return result;
  }
  // Sorted once, after the last rule path has been added.
  ruleBuildTree_.sort();
  loaded_ = 1;
  return kResultSuccess;
}

// Turns a rule line into items, each with the distance allowed from the item before it. "$date *~2
// $city" gives date with 0 to 0 and city with 0 to 2; "*2" in place of "*~2" would give city
// exactly 2.
EngineResult IntentModel::parseRuleLine(const char16_t* line, std::vector<RuleItem>* items,
                                        uint32_t category, uint32_t intent) const {
  items->clear();
  WordTokenizer tokenizer;
  tokenizer.setText(line, -1);
  tokenizer.rewind();
  uint8_t pendingMinimum = 0;
  uint8_t pendingMaximum = 0;
  std::u16string run;
  while (nextLowerCaseWord(tokenizer, &run)) {
    if (run[0] == u'$' || run[0] == u'@') {
      const auto found = typeIdsByName_.find(run.substr(1));
      // Rules may refer only to names already defined in "#atypes" or "#types".
      if (found == typeIdsByName_.end() || found->second == 0) return kResultBadFileHeader;
      // Deeper paths than a compiled file may hold are refused here already.
      if (items->size() == kMaxRuleDepth) return kResultBadFileHeader;
      items->push_back({found->second, pendingMinimum, pendingMaximum});
      // A distance applies to one item; without the reset it would carry over to the items after
      // it.
      pendingMinimum = 0;
      pendingMaximum = 0;
    } else if (run[0] == u'*') {
      // A distance lies between two items, so a rule cannot begin with one.
      if (items->empty()) return kResultBadFileHeader;
      size_t at = 1;
      const bool open = run.size() > 1 && run[1] == u'~';
      if (open) ++at;
      const int32_t distance = numberAt(run.c_str() + at, 10);
      // The limit also has to hold before the value is narrowed to eight bits below.
      if (distance < 0 || distance > static_cast<int32_t>(kMaxRuleDistance))
        return kResultBadFileHeader;
      pendingMaximum = static_cast<uint8_t>(distance);
      pendingMinimum = open ? 0 : static_cast<uint8_t>(distance);
    } else {
      return kResultBadFileHeader;
    }
    // A rule for a category alone or an intent alone may have just one item; longer rules need
    // both a category and an intent.
    if ((category == 0) != (intent == 0) && items->size() >= 2) return kResultBadFileHeader;
  }
  return kResultSuccess;
}

// Walks down from the root, reusing or adding a child for each item, so rules with the same
// beginning share nodes. Returns the last node, or null for an empty rule.
RuleBuildNode* IntentModel::addRulePath(RuleBuildTree* tree, const std::vector<RuleItem>& items,
                                        uint32_t category, uint32_t intent, bool* conflict) {
  if (items.empty()) return nullptr;
  RuleBuildNode* node = tree->root();
  for (const RuleItem& item : items) {
    RuleBuildNode prototype;
    prototype.key = item.ruleId;
    prototype.distanceRange = distanceRange(item);
    node = tree->getOrAddChild(node, prototype);
    // The child can be one that an earlier rule added with another distance. The flag is only ever
    // set here, so the caller must start it at false.
    if (conflict != nullptr && node->distanceRange != prototype.distanceRange) *conflict = true;
  }
  // The outcome belongs to the node of the last item alone; the nodes before it are merely steps
  // on the way.
  node->addOutcome(category, intent);
  return node;
}
