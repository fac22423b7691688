// The intents rules as the project keeps them (data/intents/english_in.rules.txt: UTF-8, one line
// a line feed) and as the engine reads them ("english_in.rules": UTF-16LE, CR LF, no byte-order
// mark), the words their phrases use, and the compile of the rules into "english_in.qvr"
// through the engine's own IntentModel.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace intentsrules {

// The engine's form of the UTF-8 text; false with a message for malformed UTF-8.
bool engineRulesText(const std::string& utf8, std::vector<uint8_t>* bytes, std::string* error);

// The lower-cased words of every phrase (time phrases, actions, entities, weighted words and
// attribute phrases), which the reference dictionary should know.
std::set<std::u16string> phraseWords(const std::string& utf8);

// Compiles the engine's rules file against the reference dictionary file (id 96) and writes the
// compiled model; reads it back to prove it. False with a message when the compile fails, when
// a rule takes a node whose distance differs from its own, or when the model does not load.
bool compileRules(const std::string& rulesPath, const std::string& dictionaryPath,
                  const std::string& modelPath, std::string* error);

// The sentiment lists as the project keeps them (UTF-8: sentiment_words.txt with its header,
// conjunctions and "word first second" lines; sentiment_modifiers.txt with "#negators" and
// "#intensifiers" sections) in the engine's text forms: the unigram text gets every modifier as a
// neutral word, and the bigram text pairs every modifier with at most kMaxModifierPairs leaning
// words, in list order (the compiled file keeps at most that many pairs per word). A negator's
// pair turns the word's lean round; an intensifier's pair adds the lean once more.
inline constexpr size_t kMaxModifierPairs = 255;
bool sentimentTexts(const std::string& wordsUtf8, const std::string& modifiersUtf8,
                    std::vector<uint8_t>* unigrams, std::vector<uint8_t>* bigrams,
                    std::string* error);
// Every word of both lists, lower-cased.
std::set<std::u16string> sentimentWords(const std::string& wordsUtf8,
                                        const std::string& modifiersUtf8);
// Compiles the two engine texts against the reference dictionary file into "english_in.asd" and
// reads it back. False with a message when any step fails.
bool compileSentiment(const std::string& unigramPath, const std::string& bigramPath,
                      const std::string& dictionaryPath, const std::string& compiledPath,
                      std::string* error);

}  // namespace intentsrules
