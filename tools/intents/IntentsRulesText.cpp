#include "intents/IntentsRulesText.h"

#include <memory>
#include <sstream>

#include "dictionary/DictionaryDescription.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "engine/dictionary/DictionaryManager.h"
#include "engine/dictionary/UserDictionary.h"
#include "engine/intents/IntentModel.h"
#include "zomsysmem/zomsystemcontext.h"

namespace intentsrules {

namespace {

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

std::string lowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

void addWords(const std::string& phrase, std::set<std::u16string>* words) {
  std::istringstream in(phrase);
  std::string word;
  while (in >> word) {
    std::u16string units;
    if (dictionaryfile::decodeUtf8(lowerAscii(word), &units)) words->insert(units);
  }
}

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
  SystemContext(const SystemContext&) = delete;
  SystemContext& operator=(const SystemContext&) = delete;
  bool attached() const { return attached_; }

 private:
  ZOMSystemContext context_{};
  bool attached_ = false;
};

}  // namespace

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
    units += u"\r\n";
    for (const char16_t unit : units) {
      bytes->push_back(static_cast<uint8_t>(unit & 0xFF));
      bytes->push_back(static_cast<uint8_t>(unit >> 8));
    }
  }
  return true;
}

std::set<std::u16string> phraseWords(const std::string& utf8) {
  std::set<std::u16string> words;
  std::string section;
  for (const std::string& line : linesOf(utf8)) {
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '#') {
      if (!startsWith(line, "#end") && !startsWith(line, "#atype") && !startsWith(line, "#type") &&
          !startsWith(line, "#category") && !startsWith(line, "#threshold"))
        section = line.substr(0, line.find(' '));
      continue;
    }
    const size_t firstTab = line.find('\t');
    const size_t lastTab = line.rfind('\t');
    if (section == "#time_phrases") {
      addWords(line.substr(0, firstTab), &words);
    } else if (section == "#actions" || section == "#entities") {
      addWords(line, &words);
    } else if (section == "#wordnet_model" && lastTab != std::string::npos) {
      addWords(line.substr(0, lastTab), &words);
    } else if (section == "#attributes" && lastTab != std::string::npos) {
      addWords(line.substr(lastTab + 1), &words);
    }
  }
  return words;
}

bool compileRules(const std::string& rulesPath, const std::string& dictionaryPath,
                  const std::string& modelPath, std::string* error) {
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

}  // namespace intentsrules
