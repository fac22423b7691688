// engine_console: drives the engine through its C entry points alone (engine/api/ZOMEngine.h),
// as a caller outside the engine would, on a data folder of the caller's choice. It reaches what
// the service does not offer: any dictionary's language (zh-CN ...) and every input method
// (2 Pinyin, 4 Zhuyin, 64 Pinyin sentence, 128 Zhuyin sentence ...).
//
//   engine_console [script]      commands from the script, else from standard input
//
// Commands, one a line ("#" starts a comment):
//   create <data folder>   ZOMEngine_Create, serialised, on that folder
//   language <tag>         enables the first dictionary whose language tag begins with <tag>
//                          and puts it first (zh-CN, zh-TW, en-US ...)
//   method <n>             the input method (composeWindowMode) n
//   key <text>             each UTF-16 unit of the UTF-8 text as one key
//   type <text>            each unit as one key followed by a build, as an HMI asks per keystroke
//   build                  asks for the candidates of the input; prints their count
//   candidates [n]         the first n (10) candidates of the last build, one a line
//   select <i>             commits candidate i of the last build
//   spelling               the typed keys
//   text                   the text the engine holds as typed and committed
//   clear                  drops the composition and empties the context
//   destroy                ZOMEngine_Destroy (also done at the end of the input)
//
// Every command prints one line "<command>: status=0x........" and what it found; a status other
// than 0 (and 0xFFFFFFFF, a key that ended a word) makes the exit code 1.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "dictionary/DictionaryDescription.h"
#include "engine/api/ZOMEngine.h"

namespace {

constexpr uint32_t kOptionTag = 257;
constexpr uint32_t kApplyInputMethod = 0x10;
constexpr uint32_t kApplyEnabledAndPriority = 0x3;
constexpr ZOMCommandStatus kWordEnded = 0xFFFFFFFF;
constexpr uint32_t kDropComposition = 8;
constexpr uint64_t kDefaultShown = 10;

ZOMCommandStatus call(uint32_t opcode, const void* first = nullptr, const void* second = nullptr) {
  return ZOMEngine_Call(opcode, reinterpret_cast<uintptr_t>(first),
                        reinterpret_cast<uintptr_t>(second));
}

std::string hex(ZOMCommandStatus status) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", status);
  return text;
}

class EngineConsole {
 public:
  explicit EngineConsole(std::ostream& out) : out_(out) {}
  ~EngineConsole() {
    if (created_) ZOMEngine_Destroy();
  }

  // Runs every line; true when every command succeeded.
  bool run(std::istream& in) {
    bool ok = true;
    std::string line;
    while (std::getline(in, line)) {
      const size_t comment = line.find('#');
      if (comment != std::string::npos) line.erase(comment);
      std::istringstream words(line);
      std::string command;
      if (!(words >> command)) continue;
      std::string rest;
      std::getline(words >> std::ws, rest);
      ok = execute(command, rest) && ok;
    }
    if (created_) ok = report("destroy", ZOMEngine_Destroy()) && ok;
    created_ = false;
    return ok;
  }

 private:
  bool execute(const std::string& command, const std::string& argument) {
    if (command == "create") return create(argument);
    if (command == "language") return language(argument);
    if (command == "method") return method(argument);
    if (command == "key") return keys(argument, false);
    if (command == "type") return keys(argument, true);
    if (command == "build") return build();
    if (command == "candidates") return candidates(argument);
    if (command == "select") return select(argument);
    if (command == "spelling") return spelling();
    if (command == "text") return text();
    if (command == "clear") return clear();
    if (command == "destroy") {
      created_ = false;
      return report("destroy", ZOMEngine_Destroy());
    }
    out_ << command << ": unknown command\n";
    return false;
  }

  bool report(const std::string& command, ZOMCommandStatus status, const std::string& more = "") {
    out_ << command << ": status=" << hex(status) << more << "\n";
    return status == 0 || status == kWordEnded;
  }

  static bool number(const std::string& text, uint64_t* value) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    try {
      *value = std::stoull(text);
    } catch (...) {
      return false;
    }
    return true;
  }

  bool create(const std::string& folder) {
    if (folder.empty()) {
      out_ << "create: a data folder is needed\n";
      return false;
    }
    folder_ = folder;
    const ZOMEngineOption items[] = {
        {kOptionTag, 0, kEngineOptionSerialized, 1},
        {kOptionTag, 0, kEngineOptionDataFolder, reinterpret_cast<uintptr_t>(folder_.c_str())},
    };
    const ZOMEngineOptions options{items, sizeof items / sizeof items[0]};
    const ZOMCommandStatus status = ZOMEngine_Create(&options);
    created_ = created_ || status == 0;
    return report("create", status);
  }

  bool language(const std::string& tag) {
    ZOMDictionaryListHandle list{};
    ZOMCommandStatus status = call(ZOM_CMD_GET_DICTIONARY_LIST, &list);
    std::string found;
    for (uint64_t i = 0; status == 0 && list.entries != nullptr && list.states != nullptr &&
                         i < list.count && found.empty();
         ++i) {
      const char* listed = list.entries[i].language.tag;
      if (tag.empty() || listed == nullptr || std::strncmp(listed, tag.c_str(), tag.size()) != 0)
        continue;
      found = listed;
      ZOMDictionaryState& state = list.states[i];
      state.fieldMask = kApplyEnabledAndPriority;
      state.enabled = 1;
      state.priority = 0;
    }
    if (!found.empty()) {
      status = ZOMEngine_Call(ZOM_CMD_SET_DICTIONARY_STATES,
                              reinterpret_cast<uintptr_t>(list.states), list.count);
    }
    ZOMEngine_FreeResult(&list);
    if (status == 0 && found.empty()) {
      out_ << "language: no dictionary of " << tag << "\n";
      return false;
    }
    return report("language", status, " tag=" + found);
  }

  bool method(const std::string& argument) {
    uint64_t value = 0;
    if (!number(argument, &value) || value > UINT32_MAX) {
      out_ << "method: a number is needed\n";
      return false;
    }
    ZOMInputManagerConfig record{};
    record.InpMgrConfig_fieldMask = kApplyInputMethod;
    record.InpMgrConfig_composeWindowMode = static_cast<uint32_t>(value);
    return report("method", call(ZOM_CMD_SET_INPUT_MODE, &record));
  }

  bool keys(const std::string& text, bool buildEach) {
    const char* name = buildEach ? "type" : "key";
    std::u16string units;
    if (text.empty() || !dictionaryfile::decodeUtf8(text, &units)) {
      out_ << name << ": a UTF-8 text is needed\n";
      return false;
    }
    ZOMCommandStatus last = 0;
    for (char16_t unit : units) {
      const ZOMKeyRecord key{unit, 0, 0};
      last = call(ZOM_CMD_PROCESS_KEY, &key);
      if (last != 0 && last != kWordEnded) break;
      if (buildEach) {
        last = fetchCandidates();
        if (last != 0) break;
      }
    }
    std::string more = " keys=" + std::to_string(units.size());
    if (buildEach) more += " count=" + std::to_string(texts_.size());
    return report(name, last, more);
  }

  bool build() {
    const ZOMCommandStatus status = fetchCandidates();
    return report("build", status, " count=" + std::to_string(texts_.size()));
  }

  // The candidates of the input as they stand, their texts kept for candidates and select.
  ZOMCommandStatus fetchCandidates() {
    texts_.clear();
    list_ = CandidateListResult{};
    const CandidateListRequest request{};
    const ZOMCommandStatus status = call(ZOM_CMD_GET_CANDIDATES, &request, &list_);
    for (uint64_t i = 0; status == 0 && list_.first != nullptr && i < list_.count; ++i) {
      const CandidateListEntry& entry = list_.first[i];
      texts_.push_back(entry.text != nullptr
                           ? dictionaryfile::encodeUtf8(std::u16string(entry.text, entry.length))
                           : std::string());
    }
    if (status != 0) {
      list_ = CandidateListResult{};
      texts_.clear();
    }
    return status;
  }

  bool candidates(const std::string& argument) {
    uint64_t shown = kDefaultShown;
    if (!argument.empty() && !number(argument, &shown)) {
      out_ << "candidates: a number is needed\n";
      return false;
    }
    out_ << "candidates: count=" << texts_.size() << "\n";
    for (uint64_t i = 0; i < texts_.size() && i < shown; ++i)
      out_ << "  " << i << " " << texts_[i] << "\n";
    return true;
  }

  bool select(const std::string& argument) {
    uint64_t index = 0;
    if (!number(argument, &index) || index >= texts_.size()) {
      out_ << "select: the index of a candidate of the last build is needed\n";
      return false;
    }
    const ZOMSelectionRequest selection{list_.listId, list_.first[index].candidateId, 0, 0};
    KeyResultHandle result{};
    const ZOMCommandStatus status = call(ZOM_CMD_SELECT_CANDIDATE, &selection, &result);
    ZOMEngine_FreeResult(&result);
    const std::string text = texts_[index];
    // The list belongs to the engine only until the next request.
    texts_.clear();
    list_ = CandidateListResult{};
    return report("select", status, " text=" + text);
  }

  // The composition is dropped first: the context alone would keep the typed keys.
  bool clear() {
    const uint32_t action = kDropComposition;
    ZOMCommandStatus status = call(ZOM_CMD_COMMIT_COMPOSITION, &action);
    if (status == 0) status = call(ZOM_CMD_SET_CONTEXT_TEXT);
    texts_.clear();
    list_ = CandidateListResult{};
    return report("clear", status);
  }

  bool spelling() {
    ZOMSpellingResult result{};
    const ZOMCommandStatus status = call(ZOM_CMD_GET_SPELLING, &result);
    std::u16string keys;
    for (const char16_t* k = result.keySequence; k != nullptr && *k != 0 && keys.size() < 255; ++k)
      keys.push_back(*k);
    ZOMEngine_FreeResult(&result);
    return report("spelling", status, " keys=\"" + dictionaryfile::encodeUtf8(keys) + "\"");
  }

  bool text() {
    ZOMTextRecord record{};
    const ZOMCommandStatus status = call(ZOM_CMD_GET_BUFFER_TEXT, &record);
    const std::u16string held(record.text != nullptr ? record.text : u"",
                              record.text != nullptr ? record.length : 0);
    return report("text", status, " text=\"" + dictionaryfile::encodeUtf8(held) + "\"");
  }

  std::ostream& out_;
  bool created_ = false;
  std::string folder_;
  CandidateListResult list_{};
  std::vector<std::string> texts_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 || (argc == 2 && std::strcmp(argv[1], "--help") == 0)) {
    std::cerr << "usage: " << argv[0] << " [script]\n"
              << "Commands: create <folder>, language <tag>, method <n>, key <text>, build,\n"
              << "candidates [n], select <i>, spelling, clear, destroy.\n";
    return 2;
  }
  EngineConsole console(std::cout);
  if (argc == 2) {
    std::ifstream script(argv[1]);
    if (!script) {
      std::cerr << "cannot read " << argv[1] << "\n";
      return 2;
    }
    return console.run(script) ? 0 : 1;
  }
  return console.run(std::cin) ? 0 : 1;
}
