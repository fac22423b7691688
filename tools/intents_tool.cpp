// intents_tool: the intents rules of data/intents/ in the forms the engine reads.
//   intents_tool words <rules.txt> [<english counts.tsv>] <word list>
//       the word list of the reference dictionary "engIN": every word of the rules' phrases and,
//       when given, every spelling of the English count table (entry index, spelling, count),
//       lower-cased, one UTF-8 word a line
//   intents_tool compile <rules.txt> <engIN.vqd> <english_in.rules> <english_in.qvr>
//       writes the engine's rules file and compiles it against the dictionary
//   intents_tool sentiment <words.txt> <modifiers.txt> <engIN.vqd> <uni.txt> <bi.txt> <asd>
//       writes the engine's two sentiment texts and compiles them into "english_in.asd"
//   intents_tool words ... --sentiment <words.txt> <modifiers.txt>
//       adds the sentiment words to the word list
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "FileOutput.h"
#include "dictionary/DictionaryDescription.h"
#include "intents/IntentsRulesText.h"

namespace {

bool readText(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream buffer;
  buffer << in.rdbuf();
  *text = buffer.str();
  return true;
}

int fail(const std::string& message) {
  std::fprintf(stderr, "intents_tool: %s\n", message.c_str());
  return 1;
}

int words(std::vector<std::string> args) {
  std::string rules;
  if (!readText(args[0], &rules)) return fail("cannot read " + args[0]);
  std::set<std::u16string> list = intentsrules::phraseWords(rules);
  const auto flag = std::find(args.begin(), args.end(), "--sentiment");
  if (flag != args.end()) {
    if (args.end() - flag < 3) return fail("--sentiment needs two files");
    std::string sentimentWords;
    std::string modifiers;
    if (!readText(flag[1], &sentimentWords) || !readText(flag[2], &modifiers))
      return fail("cannot read the sentiment lists");
    list.merge(intentsrules::sentimentWords(sentimentWords, modifiers));
    args.erase(flag, flag + 3);
  }
  if (args.size() == 3) {
    std::ifstream counts(args[1]);
    if (!counts) return fail("cannot read " + args[1]);
    std::string line;
    while (std::getline(counts, line)) {
      const size_t first = line.find('\t');
      const size_t second = line.find('\t', first + 1);
      if (first == std::string::npos || second == std::string::npos) continue;
      std::string spelling = line.substr(first + 1, second - first - 1);
      for (char& c : spelling) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      }
      std::u16string units;
      if (dictionaryfile::decodeUtf8(spelling, &units) && !units.empty()) list.insert(units);
    }
  }
  std::string out;
  for (const std::u16string& word : list) out += dictionaryfile::encodeUtf8(word) + "\n";
  const std::string& target = args.back();
  if (!writeFileAside(target, {reinterpret_cast<const uint8_t*>(out.data()), out.size()}))
    return fail("cannot write " + target);
  return 0;
}

int compile(const std::vector<std::string>& args) {
  std::string rules;
  if (!readText(args[0], &rules)) return fail("cannot read " + args[0]);
  std::vector<uint8_t> bytes;
  std::string error;
  if (!intentsrules::engineRulesText(rules, &bytes, &error)) return fail(args[0] + ": " + error);
  if (!writeFileAside(args[2], bytes)) return fail("cannot write " + args[2]);
  if (!intentsrules::compileRules(args[2], args[1], args[3], &error))
    return fail(args[0] + ": " + error);
  return 0;
}

int sentiment(const std::vector<std::string>& args) {
  std::string words;
  std::string modifiers;
  if (!readText(args[0], &words)) return fail("cannot read " + args[0]);
  if (!readText(args[1], &modifiers)) return fail("cannot read " + args[1]);
  std::vector<uint8_t> unigrams;
  std::vector<uint8_t> bigrams;
  std::string error;
  if (!intentsrules::sentimentTexts(words, modifiers, &unigrams, &bigrams, &error))
    return fail(error);
  if (!writeFileAside(args[3], unigrams)) return fail("cannot write " + args[3]);
  if (!writeFileAside(args[4], bigrams)) return fail("cannot write " + args[4]);
  if (!intentsrules::compileSentiment(args[3], args[4], args[2], args[5], &error))
    return fail(error);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 1 ? 2 : 1), argv + argc);
  const std::string command = argc > 1 ? argv[1] : "";
  const size_t plain =
      args.size() - (std::find(args.begin(), args.end(), "--sentiment") != args.end() ? 3 : 0);
  if (command == "words" && (plain == 2 || plain == 3)) return words(args);
  if (command == "sentiment" && args.size() == 6) return sentiment(args);
  if (command == "compile" && args.size() == 4) return compile(args);
  std::fprintf(stderr,
               "usage: intents_tool words <rules.txt> [<counts.tsv>] <word list>\n"
               "       intents_tool compile <rules.txt> <engIN.vqd> <english_in.rules> "
               "<english_in.qvr>\n"
               "       intents_tool sentiment <words.txt> <modifiers.txt> <engIN.vqd> <uni.txt> "
               "<bi.txt> <english_in.asd>\n");
  return 2;
}
