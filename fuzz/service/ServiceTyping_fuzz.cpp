// Typing as an HMI does it, through the service's request layer (IME_*) on the real engine over a
// copy of the default data set, in the four languages: keys (letters, kana, jamo, Zhuyin, marks,
// digits, spaces), whole words, builds and picks (the first candidate until the reading is used
// up, or any one), deletions, clears and switches of language and input mode. Picks reach the
// commit and learning path and the kana lattice over the real data. After every request the
// spelling is read back and keptkeys::Checker judges the step (tests/support/KeptKeys.h): every
// typed key is in a picked candidate's text or in the spelling, or was refused with a notice. A
// step that loses one aborts with the steps that led to it.
//
// Input: the first byte chooses the language and input mode, then each pair of bytes is one
// request, its kind from the first byte and its key, word, candidate or setting from the second.
// What a pick teaches the engine stays for the inputs after it until the factory reset brings the
// default data back: after every input that picked in the replay of the seeds, which so does the
// same in any order, and after kResetInterval of them in a fuzzing run (a reset costs as much as
// many inputs), so that a fault that only learned words bring can be met there too; the steps
// printed with a fault show the input's own part. Such a fault is replayed from its whole run: with
// SERVICE_TYPING_LOG naming a folder, every input is written there as it comes (000000, 000001,
// ...), and the files given back to the fuzzer in that order, in a build of the same reset
// interval, bring the same resets and picks again.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "EvalServiceRoot.h"
#include "ime_kj/IMECallKrj.h"
#include "support/KeptKeys.h"

namespace {

constexpr int kInputMode = 1;

#ifdef SERVICE_TYPING_RESET_INTERVAL
constexpr int kResetInterval = SERVICE_TYPING_RESET_INTERVAL;
#else
constexpr int kResetInterval = 1;
#endif

struct Setting {
  int language;
  int mode;  // set after the initialize when not negative
  const char* name;
};
constexpr Setting kSettings[] = {
    {0, -1, "zh-TW Zhuyin"}, {1, 9, "ja-JP kana"}, {1, 8, "ja-JP romaji"},
    {2, -1, "ko-KR"},        {3, -1, "en-US"},
};

// Keys of each setting: its letters, and the marks, digits, spaces and Latin letters people type
// inside a reading.
const std::u16string kKeys[] = {
    u"ㄅㄆㄇㄈㄉㄊㄋㄌㄍㄎㄏㄐㄑㄒㄓㄔㄕㄖㄗㄘㄙㄚㄛㄜㄝㄞㄟㄠㄡㄢㄣㄤㄥㄦㄧㄨㄩˊˇˋ˙   "
    u"，。！？、：；「」,.?!~ 0123ab",
    u"あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわを"
    u"んがぎぐげござじずぜぞだでどばびぶべぼぱっゃゅょー、。，．？！「」（）〜・　 ,.?!~();:@#-/'"
    u"039abcT",
    u"aiueokstnhmyrwgzdbpjfvcxlqAKTN-,.?!~();:@#/'[] 039、。あ",
    u"ㅂㅈㄷㄱㅅㅛㅕㅑㅐㅔㅁㄴㅇㄹㅎㅗㅓㅏㅣㅋㅌㅊㅍㅠㅜㅡㅃㅉㄸㄲㅆㅒㅖ~・,.?!^; 039ab",
    u"abcdefghijklmnopqrstuvwxyzAHT~・,.?!'-@ 039",
};

// Whole words of each setting, so that readings the dictionaries know come often.
const std::vector<std::u16string> kWords[] = {
    {u"ㄋㄧˇㄏㄠˇ", u"ㄇㄚ", u"ㄨㄛˇ", u"ㄕˋ", u"ㄊㄞˊㄅㄟˇ", u"ㄒㄧㄝˋㄒㄧㄝˋ", u"ㄐㄧㄣ ㄊㄧㄢ "},
    {u"きょうは", u"さむいね", u"ありがとう", u"あついね", u"たすかった", u"にほんご",
     u"とうきょう", u"らーめん", u"3じに"},
    {u"kyou", u"ha", u"samui", u"arigatou", u"ra-men", u"ko-hi-", u"nihongo", u"kan", u"wi"},
    {u"ㅎㅏㄴㄱㅜㄱ", u"ㅇㅓ", u"ㅋㅋㅋ", u"ㄱㅏㅁㅅㅏ", u"ㅎㅎ", u"ㅠㅠ", u"ㅅㅏㄹㅏㅇ"},
    {u"hello", u"the", u"united", u"states", u"don't", u"thanks", u"2026"},
};

// Writes each input, in turn, into the folder SERVICE_TYPING_LOG names; nothing without it.
class InputLog {
 public:
  InputLog() {
    if (const char* folder = std::getenv("SERVICE_TYPING_LOG")) folder_ = folder;
  }
  void write(const uint8_t* data, size_t size) {
    if (folder_.empty()) return;
    char name[16];
    std::snprintf(name, sizeof name, "/%06u", written_++);
    if (FILE* file = std::fopen((folder_ + name).c_str(), "wb")) {
      std::fwrite(data, 1, size, file);
      std::fclose(file);
    }
  }

 private:
  std::string folder_;
  unsigned written_ = 0;
};

void fail(const std::vector<std::string>& steps, const std::string& fault) {
  for (const std::string& step : steps) std::fprintf(stderr, "  %s\n", step.c_str());
  std::fprintf(stderr, "lost typed text: %s\n", fault.c_str());
  std::abort();
}

// The service on a copy of the default data set, started once for the process and shut down at
// its end.
class Service {
 public:
  Service() {
    std::string error;
    if (!root_.startService("service_typing_fuzz", IME_DEFAULT_DATA_DIR, kStartLanguage, kStartMode,
                            error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::abort();
    }
  }
  ~Service() { IME_Shutdown(); }

  // Before an input: the default data again once enough inputs learned something. Returns the
  // setting in force, if any.
  std::optional<size_t> startInput() {
    if (learning_ < kResetInterval) return setting_;
    if (IME_ResetToFactorySettings() != 0) {
      std::fprintf(stderr, "the factory reset failed\n");
      std::abort();
    }
    learning_ = 0;
    setting_.reset();
    return setting_;
  }
  void endInput(size_t setting, bool learned) {
    setting_ = setting;
    if (learned) ++learning_;
  }

 private:
  static constexpr int kStartLanguage = 1;
  static constexpr int kStartMode = 9;

  evaltool::ServiceRoot root_;
  int learning_ = 0;  // inputs that learned since the default data
  std::optional<size_t> setting_;
};

// One input's session: the requests in turn, each checked.
class Session {
 public:
  // Starts in `setting`; when it is in force already the input is only emptied, which costs far
  // less than an initialize.
  Session(size_t setting, bool inForce) {
    if (!inForce) {
      choose(setting);
      return;
    }
    removeAll();
    clear();
    setting_ = setting;
    const Setting& s = kSettings[setting];
    checker_ = keptkeys::Checker(keptkeys::readingOf(s.language, s.mode));
  }

  void key(char16_t symbol) {
    const std::string before = IME_GetSpelling();
    const int r = IME_AddSymbol(symbol);
    const std::string after = IME_GetSpelling();
    note("key " + keptkeys::encode({symbol}) + " → " + std::to_string(r) + ", spelling \"" + after +
         "\"");
    check(checker_.key(symbol, r, before, after));
  }

  void word(const std::u16string& keys) {
    for (const char16_t symbol : keys) key(symbol);
  }

  // Builds and picks the candidate `index` chooses: one of the first page mostly, sometimes one
  // past the list.
  void pick(uint8_t index) {
    const std::vector<std::string> list = build();
    if (list.empty()) return;
    const size_t at =
        index < 0xF0 ? index % std::min<size_t>(list.size(), 10) : list.size() + (index & 0x0F);
    select(list, at);
  }

  // The first candidate in turn until the reading is used up, as a user converts phrase by phrase.
  void pickFirstUntilEmpty() {
    for (int taken = 0; taken < 8 && !IME_GetSpelling().empty(); ++taken) {
      const std::vector<std::string> list = build();
      if (list.empty()) return;
      select(list, 0);
    }
  }

  std::vector<std::string> build() {
    const std::string before = IME_GetSpelling();
    int count = 0;
    const int r = IME_BuildCandidates(&count);
    const std::string after = IME_GetSpelling();
    note("build → " + std::to_string(r) + ", " + std::to_string(count) + " candidates");
    check(checker_.unchanged(before, after));
    if (r != 0) return {};
    return IME_GetCandidates();
  }

  void remove() {
    const std::string before = IME_GetSpelling();
    const int r = IME_RemoveSymbol();
    const std::string after = IME_GetSpelling();
    note("removeSymbol → " + std::to_string(r) + ", spelling \"" + after + "\"");
    check(checker_.removal(r, before, after));
  }

  void removeAll() { note("removeAllSymbols → " + std::to_string(IME_RemoveAllSymbols())); }
  void clear() { note("clear → " + std::to_string(IME_Clear())); }

  void choose(size_t setting) {
    const Setting& s = kSettings[setting];
    int r = IME_Init(s.language);
    if (r == 0 && s.mode >= 0) r = IME_SetIntParameter(kInputMode, s.mode);
    note(std::string(s.name) + " → " + std::to_string(r));
    if (r != 0) fail(steps_, std::string("the service does not start ") + s.name);
    setting_ = setting;
    checker_ = keptkeys::Checker(keptkeys::readingOf(s.language, s.mode));
  }

  size_t setting() const { return setting_; }
  bool picked() const { return picked_; }

 private:
  void select(const std::vector<std::string>& list, size_t at) {
    const std::string before = IME_GetSpelling();
    const int r = IME_SelectCandidate(static_cast<int>(at));
    const std::string after = IME_GetSpelling();
    const std::string text = at < list.size() ? list[at] : "";
    note("pick " + std::to_string(at) + " \"" + text + "\" → " + std::to_string(r) +
         ", spelling \"" + after + "\"");
    if (r == 0) picked_ = true;
    check(checker_.pick(text, r, before, after));
  }

  void note(std::string step) { steps_.push_back(std::move(step)); }
  void check(const std::string& fault) {
    if (!fault.empty()) fail(steps_, fault);
  }

  keptkeys::Checker checker_{keptkeys::Reading::kLatin};
  size_t setting_ = 0;
  bool picked_ = false;
  std::vector<std::string> steps_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Service service;
  static InputLog log;
  log.write(data, size);
  if (size == 0) return 0;
  constexpr size_t kSettingCount = sizeof kSettings / sizeof kSettings[0];
  const size_t setting = data[0] % kSettingCount;
  Session session(setting, service.startInput() == setting);
  for (size_t i = 1; i + 1 < size; i += 2) {
    const uint8_t op = data[i];
    const uint8_t arg = data[i + 1];
    const std::u16string& keys = kKeys[session.setting()];
    const std::vector<std::u16string>& words = kWords[session.setting()];
    switch (op % 8) {
      case 0:
      case 1:
      case 2:
        session.key(keys[arg % keys.size()]);
        break;
      case 3:
        session.word(words[arg % words.size()]);
        break;
      case 4:
        session.pick(arg);
        break;
      case 5:
        session.remove();
        break;
      case 6:
        session.choose(arg % kSettingCount);
        break;
      default:
        switch (arg % 4) {
          case 0:
            session.build();
            break;
          case 1:
            session.pickFirstUntilEmpty();
            break;
          case 2:
            session.removeAll();
            break;
          default:
            session.clear();
            break;
        }
    }
  }
  service.endInput(session.setting(), session.picked());
  return 0;
}
