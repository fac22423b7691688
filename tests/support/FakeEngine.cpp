// The fake engine's entry points, result blocks, call log and script reader.
#include "support/FakeEngine.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#include "support/FakeEngineInternal.h"
#include "zomsystem/zomutf.h"

namespace test {

namespace {

constexpr ZOMCommandStatus kAlreadyCreated = 0x81010010;
constexpr ZOMCommandStatus kNoEngine = 0x81010002;
constexpr ZOMCommandStatus kBadScript = 0xC1020019;
constexpr uint32_t kOptionTag = 257;
constexpr size_t kHeaderBytes = 40;

// The engine's result block header, in front of every payload.
struct BlockHeader {
  // Size of the whole allocation, header included: a 24-byte payload gives 64.
  uint64_t capacity;
  uint64_t kind;
  uint64_t count;
  // How many bytes of the caller's handle ZOMEngine_FreeResult sets to zero.
  uint64_t handleBytes;
  uint64_t owned;
};
// The payload starts directly behind the header, and the release code finds the header by stepping
// back kHeaderBytes. A different struct size would make it free the wrong address.
static_assert(sizeof(BlockHeader) == kHeaderBytes);

// Guards the engine state. It is recursive so that a thread already inside an entry point can
// enter another one, or reset(), without deadlock.
std::recursive_mutex gMutex;
// Atomic because liveResultBlocks reads it without taking the mutex.
std::atomic<int64_t> gLiveBlocks{0};

// A status fails when its top bit is set, as in 0x81010010, but 0xFFFFFFFF is not counted as a
// failure.
bool isFailure(ZOMCommandStatus status) {
  return static_cast<int32_t>(status) < 0 && status != 0xFFFFFFFF;
}

// The log is opened and closed for each line, so a reader in another process sees every call as
// soon as it is recorded. A log that cannot be opened is ignored; the line is still in calls.
void record(FakeEngine& engine, const std::string& line) {
  engine.calls.push_back(line);
  if (engine.logPath.empty()) return;
  if (FILE* log = std::fopen(engine.logPath.c_str(), "a")) {
    std::fprintf(log, "%s\n", line.c_str());
    std::fclose(log);
  }
}

// Takes only a payload pointer made by allocateResult. The caller's handle still holds the old
// pointer afterwards and must be cleared by whoever calls this.
void releaseBlock(void* payload) {
  auto* header = reinterpret_cast<BlockHeader*>(static_cast<char*>(payload) - kHeaderBytes);
  std::free(header);
  --gLiveBlocks;
}

// Base 0 accepts "16" and "0x10" alike and reads a leading 0 as octal. The whole text must be a
// number: "12x" gives nothing.
std::optional<uint64_t> number(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
  if (*end != '\0') return std::nullopt;
  return value;
}

// Splits at '|': "a||b" gives three texts with an empty one in the middle, and an empty list gives
// none.
std::vector<std::u16string> texts(const std::string& list) {
  std::vector<std::u16string> result;
  std::istringstream in(list);
  for (std::string text; std::getline(in, text, '|');) result.push_back(utf16(text));
  return result;
}

// Takes the remainder of the line after leading blanks, so candidate texts may contain spaces.
std::string rest(std::istringstream& in) {
  std::string text;
  std::getline(in >> std::ws, text);
  return text;
}

// One script line; false for a line the fake cannot take.
bool scriptLine(FakeEngine& engine, const std::string& line) {
  std::istringstream in(line);
  std::string word;
  if (!(in >> word) || word[0] == '#') return true;
  std::string first, second;
  if (word == "dictionary" && in >> first) {
    in >> second;
    // The id may be left out and is then 1; an id that is present but no number refuses the line.
    const auto id = second.empty() ? std::optional<uint64_t>(1) : number(second);
    if (!id) return false;
    engine.dictionaries.push_back({first, static_cast<uint32_t>(*id)});
    return true;
  }
  if (word == "layout" && in >> first >> second) {
    const auto id = number(second);
    if (id) engine.layouts.push_back({first, static_cast<uint32_t>(*id)});
    return id.has_value();
  }
  if ((word == "candidates" || word == "search-candidates") && in >> first) {
    auto& lists = word == "candidates" ? engine.candidates : engine.searchCandidates;
    // A second line with the same key replaces the first one's list.
    lists[first] = texts(rest(in));
    return true;
  }
  if (word == "status" && in >> first >> second) {
    const auto opcode = number(first);
    // The opcode may be given as a number or by name. Code 0 is refused below.
    const uint32_t code = opcode ? static_cast<uint32_t>(*opcode) : fake::opcodeNamed(first);
    const auto status = number(second);
    if (code == 0 || !status) return false;
    engine.statuses[code] = static_cast<ZOMCommandStatus>(*status);
    return true;
  }
  if (word == "create-status" && in >> first) {
    const auto status = number(first);
    if (status) engine.createStatus = static_cast<ZOMCommandStatus>(*status);
    return status.has_value();
  }
  if (word == "version" && in >> first) {
    unsigned parts[4];
    if (std::sscanf(first.c_str(), "%u.%u.%u.%u", &parts[0], &parts[1], &parts[2], &parts[3]) != 4)
      return false;
    for (int i = 0; i < 4; ++i) engine.version[i] = static_cast<uint16_t>(parts[i]);
    return true;
  }
  return false;
}

// A service run reads its script and log file from the environment at every creation, so a
// factory reset (destroy, create) starts again from the script.
ZOMCommandStatus applyEnvironment(FakeEngine& engine) {
  // The log path is taken even when no script is named. Without a script, whatever a test has set
  // in the engine directly stays in force.
  if (const char* log = std::getenv("IME_FAKE_ENGINE_LOG")) engine.logPath = log;
  const char* path = std::getenv("IME_FAKE_ENGINE_SCRIPT");
  if (path == nullptr) return 0;
  std::ifstream file(path);
  std::stringstream script;
  script << file.rdbuf();
  std::string error;
  // Cleared before loading, so that entries do not pile up over repeated creations. The version
  // and createStatus are not cleared and keep their values unless the script sets them.
  engine.dictionaries.clear();
  engine.layouts.clear();
  engine.candidates.clear();
  engine.searchCandidates.clear();
  engine.statuses.clear();
  if (!file || !engine.loadScript(script.str(), &error)) {
    std::fprintf(stderr, "fake engine: script %s: %s\n", path, error.c_str());
    return kBadScript;
  }
  return 0;
}

std::string optionText(const ZOMEngineOption& option) {
  // A callback's address differs between runs, so only its presence is logged, which keeps the log
  // lines comparable.
  if (option.key == kEngineOptionNoticeCallback) return option.value != 0 ? "notices" : "0";
  // The range test relies on the keys from the data folder to the restore folder being consecutive
  // and all holding paths. A null path is logged as 0.
  const bool path =
      option.key >= kEngineOptionDataFolder && option.key <= kEngineOptionRestoreFolder;
  if (!path || option.value == 0) return std::to_string(option.value);
  return reinterpret_cast<const char*>(static_cast<uintptr_t>(option.value));
}

}  // namespace

// Puts every member back to its default, the log path and recorded calls included. Result blocks
// still held by callers are not freed and stay in the live count.
void FakeEngine::reset() {
  std::lock_guard<std::recursive_mutex> lock(gMutex);
  *this = FakeEngine{};
  fake::clearEngineBuffers();
}

bool FakeEngine::loadScript(const std::string& script, std::string* error) {
  std::istringstream in(script);
  int lineNumber = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNumber;
    // Stops at the first line it cannot take; the lines before it have already been applied.
    if (!scriptLine(*this, line)) {
      if (error != nullptr) *error = "line " + std::to_string(lineNumber) + ": " + line;
      return false;
    }
  }
  return true;
}

bool FakeEngine::called(const std::string& prefix) const { return callCount(prefix) > 0; }

size_t FakeEngine::callCount(const std::string& prefix) const {
  size_t count = 0;
  // rfind from position 0 can match only at the start, so "Create" counts "Create 1 0" but not a
  // line that has the word further on.
  for (const std::string& call : calls) count += call.rfind(prefix, 0) == 0 ? 1 : 0;
  return count;
}

FakeEngine& fakeEngine() {
  static FakeEngine engine;
  return engine;
}

int64_t liveResultBlocks() { return gLiveBlocks; }

std::u16string utf16(const std::string& text) {
  // One unit per UTF-8 byte is always enough: three bytes make one unit at most and four bytes
  // make two. The surplus is cut off after conversion; a failed conversion gives an empty string.
  std::u16string result(text.size(), u'\0');
  const auto* source = reinterpret_cast<const uint8_t*>(text.data());
  char16_t* target = result.data();
  if (ZOMUtf_Utf8ToUtf16(&source, source + text.size(), &target, result.data() + result.size(),
                         1) != 0) {
    return {};
  }
  result.resize(static_cast<size_t>(target - result.data()));
  return result;
}

std::string utf8(const std::u16string& text) {
  // A single unit needs at most three bytes, and a surrogate pair needs four for its two units.
  std::string result(text.size() * 3, '\0');
  const char16_t* source = text.data();
  auto* begin = reinterpret_cast<uint8_t*>(result.data());
  uint8_t* target = begin;
  if (ZOMUtf_Utf16ToUtf8(&source, source + text.size(), &target, begin + result.size(), 1) != 0) {
    return {};
  }
  result.resize(static_cast<size_t>(target - begin));
  return result;
}

namespace fake {

void* allocateResult(void* handle, size_t payloadBytes, uint64_t kind, uint64_t count,
                     uint64_t handleBytes) {
  void** first = static_cast<void**>(handle);
  // A handle that still holds a result is reused by freeing that result first. The handle's
  // leading pointer must therefore be null before its first use, or a stray value would be freed.
  if (*first != nullptr) {
    releaseBlock(*first);
    *first = nullptr;
  }
  // The payload starts zeroed. If allocation fails, the handle is left with a null pointer, not
  // with the freed block.
  auto* header = static_cast<BlockHeader*>(std::calloc(1, kHeaderBytes + payloadBytes));
  if (header == nullptr) return nullptr;
  ++gLiveBlocks;
  *header = {kHeaderBytes + payloadBytes, kind, count, handleBytes, 0};
  *first = header + 1;
  return *first;
}

}  // namespace fake

}  // namespace test

using test::FakeEngine;
using test::fakeEngine;

extern "C" {

ZOMCommandStatus ZOMEngine_Create(const ZOMEngineOptions* options) {
  std::lock_guard<std::recursive_mutex> lock(test::gMutex);
  FakeEngine& engine = fakeEngine();
  engine.options.clear();
  engine.optionTexts.clear();
  const char* dataFolder = nullptr;
  // Options are recorded even when the creation is refused below. Null options count as an empty
  // list, and the last data folder given wins.
  for (uint64_t i = 0; options != nullptr && i < options->count; ++i) {
    const ZOMEngineOption& option = options->items[i];
    engine.options.push_back(option);
    engine.optionTexts.push_back(test::optionText(option));
    if (option.tag == test::kOptionTag && option.key == kEngineOptionDataFolder)
      dataFolder = reinterpret_cast<const char*>(static_cast<uintptr_t>(option.value));
  }
  // Must run before the call is recorded, because it sets the log path that the Create line goes
  // to. It is skipped for an engine that already exists, whose script data would otherwise be
  // replaced.
  const ZOMCommandStatus environment = engine.created ? 0 : test::applyEnvironment(engine);
  std::string line = "Create";
  for (const std::string& text : engine.optionTexts) line += " " + text;
  test::record(engine, line);
  if (engine.created) return test::kAlreadyCreated;
  if (dataFolder == nullptr) return test::fake::kNullArgument;
  if (test::isFailure(environment)) return environment;
  // Only a failing scripted status prevents the creation; any other one is returned after the
  // engine has been created.
  if (engine.createStatus && test::isFailure(*engine.createStatus)) return *engine.createStatus;
  engine.created = true;
  return engine.createStatus.value_or(0);
}

ZOMCommandStatus ZOMEngine_Destroy(void) {
  std::lock_guard<std::recursive_mutex> lock(test::gMutex);
  FakeEngine& engine = fakeEngine();
  test::record(engine, "Destroy");
  if (!engine.created) return test::kNoEngine;
  engine.created = false;
  engine.keys.clear();
  engine.committed.clear();
  test::fake::clearEngineBuffers();
  // The engine is gone by now even when the scripted status is a failure.
  return engine.destroyStatus.value_or(0);
}

ZOMCommandStatus ZOMEngine_GetVersion(uint16_t* major, uint16_t* minor, uint16_t* build,
                                      uint16_t* revision) {
  std::lock_guard<std::recursive_mutex> lock(test::gMutex);
  FakeEngine& engine = fakeEngine();
  // Needs no created engine; the call is recorded before the pointers are checked.
  test::record(engine, "GetVersion");
  if (major == nullptr || minor == nullptr || build == nullptr || revision == nullptr)
    return test::fake::kNullArgument;
  *major = engine.version[0];
  *minor = engine.version[1];
  *build = engine.version[2];
  *revision = engine.version[3];
  return 0;
}

ZOMCommandStatus ZOMEngine_Call(uint32_t opcode, uintptr_t first, uintptr_t second) {
  std::lock_guard<std::recursive_mutex> lock(test::gMutex);
  FakeEngine& engine = fakeEngine();
  const test::fake::Command* command = test::fake::findCommand(opcode);
  if (command == nullptr) {
    test::record(engine, "opcode " + std::to_string(opcode));
    return test::fake::kUnknownOpcode;
  }
  // Recorded before the checks below, so calls that are refused also appear in the log.
  test::record(engine, command->describe(first, second));
  // Saving the state needs only a created engine; every other known command also needs the
  // language data loaded.
  const bool needsLanguageData = opcode != ZOM_CMD_SAVE_STATE;
  if (!engine.created || (needsLanguageData && !engine.languageLoaded))
    return test::fake::kStateMissing;
  const auto scripted = engine.statuses.find(opcode);
  // A failing scripted status is returned without running the command, so the command has no
  // effect. Any other scripted status lets it run and then replaces its result.
  if (scripted != engine.statuses.end() && test::isFailure(scripted->second))
    return scripted->second;
  const ZOMCommandStatus status = command->run(engine, first, second);
  return scripted != engine.statuses.end() ? scripted->second : status;
}

ZOMCommandStatus ZOMEngine_FreeResult(void* handle) {
  std::lock_guard<std::recursive_mutex> lock(test::gMutex);
  if (handle == nullptr) return test::fake::kNullArgument;
  void* payload = *static_cast<void**>(handle);
  // An empty handle is no error, so a handle can be freed whether or not a command filled it.
  if (payload == nullptr) return 0;
  const auto* header =
      reinterpret_cast<const test::BlockHeader*>(static_cast<char*>(payload) - test::kHeaderBytes);
  // Must come before the release, because handleBytes lies in the block being freed. It has to
  // cover at least the leading pointer, or a second call would free the same block again.
  std::memset(handle, 0, header->handleBytes);
  test::releaseBlock(payload);
  return 0;
}

}  // extern "C"
