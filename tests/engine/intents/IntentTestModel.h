// A small rules text and the dictionaries an intents model compiles it against: a reference
// dictionary (id 96, data version 1) that knows a handful of words and their plurals, and an
// empty user dictionary, both held by a dictionary manager.
#pragma once

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/dictionary/DictionaryManager.h"
#include "intents/IntentModel.h"
#include "support/MemoryDictionary.h"
#include "support/TempDir.h"

namespace intentstest {

using Lines = std::vector<std::u16string>;

// Rule ids: tomorrow 1, next week 2 (time phrases); bookverb 3 (atype); date 4, city 5 (types).
inline Lines baseRules() {
  return {u"#version 6",
          u"#dict_version 1",
          u"#file_version 1",
          u"#intents",
          u"1\tnavigate",
          u"3\tbook",
          u"#end",
          u"#categories",
          u"257\t1\ttravel",
          u"258\t2\tfood",
          u"65793\t0\tflights",
          u"#end",
          u"#time_phrases",
          u"tomorrow\tt",
          u"next week\tt",
          u"#end",
          u"#atypes",
          u"bookverb",
          u"#end",
          u"#actions",
          u"#atype bookverb",
          u"book",
          u"reserve",
          u"#end",
          u"#types",
          u"date\t1",
          u"city\t2",
          u"#end",
          u"#entities",
          u"#type city",
          u"paris",
          u"new york",
          u"#type date",
          u"monday",
          u"#end",
          u"#rules",
          u"#category_intent 257 3",
          u"$date *~2 $city",
          u"#category 258",
          u"$bookverb",
          u"#intent 1",
          u"$city",
          u"#end",
          u"#wordnet_model",
          u"#threshold 2",
          u"#category 258",
          u"pizza\t3",
          u"#end",
          u"#trendingcategories",
          u"257",
          u"#end",
          u"#Category_Intent_Mapping",
          u"257\t1,3",
          u"#end",
          u"#attributes",
          u"3",
          u"x\tcheap",
          u"x\tlow cost",
          u"5",
          u"x\tfast",
          u"#end",
          u"#category_attributeID",
          u"258\t3,5",
          u"#end",
          u"#AttributeRange_min_max",
          u"price\t0\t10",
          u"speed\t5\t20",
          u"#end"};
}

// The lines as the engine reads them: UTF-16LE, each line ended by CR LF unless it is given
// ending in "\n" already (then it is written as it stands).
inline std::string rulesBytes(const Lines& lines) {
  std::string bytes;
  for (std::u16string line : lines) {
    if (line.empty() || line.back() != u'\n') line += u"\r\n";
    for (const char16_t unit : line) {
      bytes += static_cast<char>(unit & 0xFF);
      bytes += static_cast<char>(unit >> 8);
    }
  }
  return bytes;
}

// Replaces the first line equal to `line` by `replacement` (several lines; none removes it).
inline Lines replaced(Lines lines, const std::u16string& line,
                      std::initializer_list<std::u16string> replacement) {
  for (auto it = lines.begin(); it != lines.end(); ++it) {
    if (*it == line) {
      it = lines.erase(it);
      lines.insert(it, replacement);
      break;
    }
  }
  return lines;
}

class ModelFixture {
 public:
  ModelFixture() {
    for (const char16_t* word : {u"tomorrow", u"next", u"week", u"weeks", u"book", u"books",
                                 u"reserve", u"city", u"cities", u"new", u"york", u"monday",
                                 u"mondays", u"pizza", u"pizzas", u"cheap", u"fast"}) {
      reference_.add(word);
    }
    manager_.addDictionary(&reference_);
    manager_.addDictionary(&user_);
    model_.setDictionaries(&manager_);
  }

  std::string writeRules(const Lines& lines, const std::string& name = "english_in.rules") const {
    return dir_.write(name, rulesBytes(lines)).string();
  }
  std::string path(const std::string& name) const { return (dir_.path() / name).string(); }
  EngineResult compile(const Lines& lines, const char16_t* dictionaryVersion = nullptr,
                       const char16_t* fileVersion = nullptr) {
    return model_.compileRules(writeRules(lines).c_str(), dictionaryVersion, fileVersion);
  }
  // Compiles, saves and loads again, as the engine does.
  EngineResult compileAndLoad(const Lines& lines) {
    EngineResult result = compile(lines);
    if (result == kResultSuccess) result = model_.save(path("english_in.qvr").c_str());
    if (result == kResultSuccess)
      result = model_.load(path("english_in.qvr").c_str(), nullptr, nullptr);
    return result;
  }
  WordId id(const std::u16string& word) {
    WordId found = 0;
    reference_.findWord(word.c_str(), &found);
    return found;
  }
  uint32_t modelWord(const std::u16string& word) const {
    uint32_t found = 0;
    model_.lookupWord(WideString(word.c_str()), &found);
    return found;
  }

 protected:
  test::TempDir dir_;
  test::MemoryLanguageDictionary reference_{kReferenceDictionaryId};
  test::MemoryUserDictionary user_{255};
  DictionaryManager manager_{nullptr, 150};
  IntentModel model_;
};

}  // namespace intentstest
