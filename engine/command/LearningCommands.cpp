/*
 * Checks a learning request, turns its source type or mode into flags, and drives the session,
 * mostly through one shared chunk loop. learningCommand picks a handler by opcode; scanCallerText
 * prepares a scanner, lets the handler adjust a ScanPass, and the pass then feeds the text and
 * hands over what was scanned. File learning builds its own pass, while session text, user words
 * and intents go to the session directly. A scanner has to be prepared before its pass runs.
 * Language queries are separate and consult just the framework's language list.
 */
#include "engine/command/LearningCommands.h"

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <new>

#include "CountedWordList.h"
#include "engine/api/ZOMEngine.h"
#include "engine/command/EngineFramework.h"
#include "engine/command/EngineOperations.h"
#include "engine/command/TextImport.h"
#include "engine/command/TextScanning.h"
#include "input/TextScanner.h"
#include "input/session/CommitRecords.h"

namespace {

constexpr uint8_t kLearningModule = 0x08;
constexpr uint8_t kScanModule = kTextScanningModule;
constexpr uint8_t kLanguageModule = 0x17;
constexpr CommandStatus kStatusLearnBadArgument =
    commandError(kLearningModule, kReasonInvalidArgument);  // 0xC1080005
constexpr CommandStatus kStatusLearnOutOfRange =
    commandError(kLearningModule, kReasonWrongState);  // 0xC1080007
constexpr CommandStatus kStatusLanguageMissing =
    commandError(kLanguageModule, kReasonUnsupported);  // 0xC1170002
constexpr CommandStatus kStatusLanguageBadArgument =
    commandError(kLanguageModule, kReasonInvalidArgument);  // 0xC1170005

constexpr uint32_t kMaxLearnMode = 6;
// The learning mode of texts handed over whole (and of mode 0).
constexpr uint32_t kTextLearnMode = 6;
constexpr uint32_t kWordListLearnFlags = 3;
constexpr uint32_t kApplyTokensValue = 2;
constexpr uint32_t kFileFirstChunkFlags = 129;
constexpr uint32_t kFileChunkFlags = 128;
constexpr uint32_t kFileLastChunkFlag = 0x02;
constexpr uint32_t kFileValueFlag = 0x40;
constexpr uint32_t kFileScanRequired = 0x10;

bool isStop(int32_t answer) { return answer < 0; }

using ScannerPointer = std::unique_ptr<TextScanner>;

// A scanner on the session, prepared; null with *status set when that fails.
ScannerPointer prepareScanner(SessionOperations* session, uint8_t module, CommandStatus* status) {
  if (session == nullptr) {
    *status = statusFromResult(module, kResultMissingObject);
    return nullptr;
  }
  ScannerPointer scanner(new (std::nothrow) TextScanner(session->inputListOwner()));
  if (scanner == nullptr) {
    *status = commandError(module, kReasonOutOfMemory);
    return nullptr;
  }
  const EngineResult prepared = session->prepareTextScanner(scanner.get());
  if (prepared != kResultSuccess) {
    *status = statusFromResult(module, prepared);
    return nullptr;
  }
  *status = kCommandSuccess;
  return scanner;
}

// One pass of a text through the scanner, chunk by chunk, to the session.
struct ScanPass {
  ScanPass(SessionOperations* owner, TextScanner* textScanner, const char16_t* languageText,
           uint8_t statusModule, uint64_t total)
      : session(owner),
        scanner(textScanner),
        language(languageText),
        module(statusModule),
        progress{total, 0, 1, 0} {}

  // Session, scanner, language and words are borrowed; the function that builds the pass keeps
  // them alive until run returns.
  SessionOperations* session;
  TextScanner* scanner;
  const char16_t* language;
  uint8_t module;
  ZOMLearnProgress progress;
  uint32_t classFlags = 0;
  bool applyTokens = false;  // the token handler instead of the learning
  CountedWordList* words = nullptr;
  uint32_t source = kTextLearnMode;
  ZOMLearnCallback callback = nullptr;
  void* callbackData = nullptr;
  bool fileMode = false;  // per-chunk flags of the file learning, phase 2 once the text is consumed
  uint32_t flags = 0;
  bool withValue = false;

  uint32_t chunkFlags(bool firstChunk, bool lastChunk) const {
    return fileMode ? fileChunkFlags(firstChunk, lastChunk, withValue) : flags;
  }

  // Feeds and hands over one chunk per turn until a feed leaves the scanner empty. The turn after
  // the last chunk has nothing to feed, yet it still asks the callback first, so the caller gets a
  // report with the whole text consumed. A text of length 0 succeeds without reaching the session.
  CommandStatus run(const char16_t* text, uint64_t length) {
    const char16_t* position = text;
    const char16_t* const end = text + length;
    bool firstChunk = true;
    for (;;) {
      // Clears the previous chunk; the length test below ends the loop and must see the new chunk
      // alone.
      scanner->reset();
      if (callback != nullptr) {
        progress.done = static_cast<uint64_t>(position - text);
        // With 10 units, the first report has done 0 and the last has done 10 in phase 2. An empty
        // file is in phase 2 at once, as 0 equals 0.
        if (fileMode && progress.done == progress.total) progress.phase = 2;
        const int32_t answer = callback(&progress, callbackData);
        if (isStop(answer)) return static_cast<CommandStatus>(answer);
      }
      const CommandStatus fed = feedTextChunk(scanner, &position, end, kScanChunkLimit, classFlags);
      if (fed != kCommandSuccess) return fed;
      if (scanner->textLength() == 0) return kCommandSuccess;
      // Evaluated after the feed, so position == end means that this chunk finishes the text; a
      // short text is first and last at once.
      const uint32_t learnFlags = chunkFlags(firstChunk, position == end);
      // The token handler takes neither flags, word list nor source, so those fields have no
      // effect when applyTokens is set.
      const EngineResult result =
          applyTokens ? session->applyToScannedTokens(scanner, language, kApplyTokensValue)
                      : session->learnTextWithScanner(scanner, language, learnFlags, words, source);
      if (result != kResultSuccess) return statusFromResult(module, result);
      firstChunk = false;
    }
  }
};

// Scans a caller's text, read in the language of languageKey, with a scanner prepared on the
// session; adjust sets the pass's own fields and may refuse (its status is then returned).
template <typename Adjust>
CommandStatus scanCallerText(EngineFramework* framework, uint8_t module, uint32_t languageKey,
                             const char16_t* text, uint64_t length, Adjust adjust) {
  SessionOperations* session = framework->session();
  CommandStatus status = kCommandSuccess;
  ScannerPointer scanner = prepareScanner(session, module, &status);
  if (scanner == nullptr) return status;
  // pass.language may point into this buffer, so it has to stay in scope until run has returned.
  char16_t language[kLanguageContextUnits];
  ScanPass pass(session, scanner.get(), languageContextText(framework, languageKey, language),
                module, length);
  // Runs once the scanner is prepared and the language is known, because the word list command
  // uses both inside its adjust. A refusal here means that no chunk has reached the session.
  status = adjust(pass);
  return status != kCommandSuccess ? status : pass.run(text, length);
}

struct SessionCallbackBridge {
  ZOMLearnCallback callback;
  void* data;
  int32_t stopped;  // the caller's negative answer, 0 while it goes on
};

// The session's callback returns an EngineResult, which has no room for the caller's own number,
// so that is kept in stopped and kResultFalse goes to the session. An answer of -5 thus comes back
// as -5 from learnSessionText.
EngineResult bridgeSessionProgress(const LearningProgress* progress, void* data) {
  auto* bridge = static_cast<SessionCallbackBridge*>(data);
  const ZOMLearnProgress record{progress->total, progress->position, 1,
                                progress->total == progress->position ? progress->position : 0};
  const int32_t answer = bridge->callback(&record, bridge->data);
  if (!isStop(answer)) return kResultSuccess;
  bridge->stopped = answer;
  return kResultFalse;
}

CommandStatus learnSessionText(SessionOperations* session, uintptr_t first) {
  const auto* request = reinterpret_cast<const ZOMLearnSessionRequest*>(first);
  if (request == nullptr) return kStatusLearnBadArgument;
  uint32_t flags = 0;
  if (!learningFlagsFor(request->sourceType, request->target, &flags))
    return kStatusLearnOutOfRange;
  if (session == nullptr) return statusFromResult(kLearningModule, kResultMissingObject);
  SessionCallbackBridge bridge{request->callback, request->data, 0};
  const EngineResult result = request->callback != nullptr
                                  ? session->learnText(flags, bridgeSessionProgress, &bridge)
                                  : session->learnText(flags, nullptr, nullptr);
  // Tested before result, which after a stop would give the session's outcome and not the number
  // the caller answered with.
  if (bridge.stopped < 0) return static_cast<CommandStatus>(bridge.stopped);
  return statusFromResult(kLearningModule, result);
}

// Source type 6 gives flags 131, which contain 128, so the whole text goes to the user words in
// one call, without chunks or callback. Type 5 gives 35, without that bit, and takes the scanner
// path with 35 as the flags of each chunk.
CommandStatus learnText(EngineFramework* framework, uintptr_t first) {
  const auto* request = reinterpret_cast<const ZOMLearnTextRequest*>(first);
  if (request == nullptr || request->text == nullptr || request->length == 0)
    return kStatusLearnBadArgument;
  uint32_t flags = 0;
  if (!learningFlagsFor(request->sourceType, 0, &flags)) return kStatusLearnOutOfRange;
  SessionOperations* session = framework->session();
  if ((flags & kLearnAddsUserWords) != 0) {
    if (session == nullptr) return statusFromResult(kScanModule, kResultMissingObject);
    return statusFromResult(kScanModule,
                            session->addUserWordsFromText(request->text, request->length));
  }
  return scanCallerText(framework, kScanModule, request->scannerOption, request->text,
                        request->length, [&](ScanPass& pass) {
                          pass.callback = request->callback;
                          pass.callbackData = request->data;
                          pass.flags = flags;
                          return kCommandSuccess;
                        });
}

CommandStatus learnTextWithWordList(EngineFramework* framework, uintptr_t first, uintptr_t second) {
  // Going through the signed type keeps -1 negative, so that the range test refuses it.
  const auto mode = static_cast<int64_t>(static_cast<intptr_t>(second));
  if (mode < 0 || mode > kMaxLearnMode) return kStatusLearnBadArgument;
  const auto* request = reinterpret_cast<const ZOMLearnWordListRequest*>(first);
  if (request == nullptr || request->text == nullptr || request->length == 0)
    return kStatusLearnBadArgument;
  CountedWordList words;
  if (request->wordListPath != nullptr) {
    const EngineResult loaded = words.loadFromFile(request->wordListPath);
    if (loaded != kResultSuccess) return statusFromResult(kLearningModule, loaded);
  }
  // Guards both the + 1 and the byte count: any length below SIZE_MAX / 2 leaves (length + 1) * 2
  // within size_t.
  if (request->length >= SIZE_MAX / sizeof(char16_t))
    return commandError(kLearningModule, kReasonOutOfMemory);
  const uint64_t capacity = request->length + 1;
  std::unique_ptr<char16_t, decltype(&std::free)> filtered(
      static_cast<char16_t*>(std::malloc(capacity * sizeof(char16_t))), &std::free);
  if (filtered == nullptr) return commandError(kLearningModule, kReasonOutOfMemory);
  uint64_t length = 0;
  shortenLinks(request->text, request->length, filtered.get(), capacity, &length, &words);
  return scanCallerText(framework, kLearningModule, request->scannerOption, filtered.get(), length,
                        [&](ScanPass& pass) {
                          pass.progress.total = request->length;
                          pass.words = &words;
                          // Mode 0 becomes 6; 1 to 6 pass through unchanged.
                          pass.source = static_cast<uint32_t>(mode == 0 ? kTextLearnMode : mode);
                          pass.callback = request->callback;
                          pass.callbackData = request->data;
                          pass.flags = kWordListLearnFlags;
                          // Goes over the filtered text before the first chunk is learned, using
                          // the pass's scanner; run resets that scanner before feeding it. A
                          // failure becomes the command's status.
                          return collectMixedWords(filtered.get(), length, pass.language,
                                                   pass.scanner, &words);
                        });
}

CommandStatus applyTextTokens(EngineFramework* framework, uintptr_t first) {
  const auto* request = reinterpret_cast<const ZOMTextTokensRequest*>(first);
  if (request == nullptr || request->text == nullptr || request->length == 0)
    return kStatusLearnBadArgument;
  return scanCallerText(framework, kScanModule, request->scannerOption, request->text,
                        request->length, [](ScanPass& pass) {
                          pass.applyTokens = true;
                          return kCommandSuccess;
                        });
}

CommandStatus learnTextFile(EngineFramework* framework, uintptr_t first) {
  const auto* request = reinterpret_cast<const ZOMLearnFileRequest*>(first);
  // A request needs kFileScanRequired among its scan flags, and a set valueFlag needs a value
  // other than 0; both are checked before the file is touched.
  if (request == nullptr || request->path == nullptr ||
      (request->scanFlags & kFileScanRequired) == 0 ||
      (request->valueFlag != 0 && request->value == 0))
    return kStatusLearnBadArgument;
  SessionOperations* session = framework->session();
  CommandStatus status = kCommandSuccess;
  // Prepared ahead of the reading, so a missing session is reported without opening the file.
  ScannerPointer scanner = prepareScanner(session, kScanModule, &status);
  if (scanner == nullptr) return status;
  char16_t* raw = nullptr;
  uint64_t length = 0;
  status = readTextFile(request->path, request->fileType, &raw, &length);
  // Takes ownership before the status is looked at, so a buffer left by a failed read is freed
  // too.
  std::unique_ptr<char16_t, decltype(&std::free)> text(raw, &std::free);
  if (status != kCommandSuccess) return status;
  ScanPass pass(session, scanner.get(), nullptr, kLearningModule, length);
  pass.progress.phases = 2;
  pass.progress.phase = 1;
  pass.classFlags = request->scanFlags;
  pass.callback = request->callback;
  pass.callbackData = request->data;
  pass.fileMode = true;
  pass.withValue = request->valueFlag != 0;
  // An extra report before the pass: run asks again at position 0, so the caller hears done 0
  // twice and can stop at either.
  if (request->callback != nullptr) {
    const int32_t answer = request->callback(&pass.progress, request->data);
    if (isStop(answer)) return static_cast<CommandStatus>(answer);
  }
  return pass.run(text.get(), length);
}

CommandStatus loadIntents(SessionOperations* session, uintptr_t first) {
  const auto* request = reinterpret_cast<const ZOMLoadIntentsRequest*>(first);
  if (request == nullptr || request->dictionaryVersion == nullptr ||
      request->fileVersion == nullptr)
    return kStatusLearnBadArgument;
  // A session that exists but is not open is answered like a missing one.
  if (session == nullptr || !session->isOpen()) return kStatusLearnOutOfRange;
  // Just the low byte of options is passed on: 0x1FF arrives as 0xFF.
  return statusFromResult(kLearningModule,
                          session->loadIntentsWithOptions(
                              request->folder, request->dictionaryVersion, request->fileVersion,
                              static_cast<uint8_t>(request->options & 0xFFu)));
}

}  // namespace

// A file that fits one chunk is first and last at once: 129 | 2 = 131, or 195 with a value. A
// middle chunk gets 128, or 192 with a value.
uint32_t fileChunkFlags(bool firstChunk, bool lastChunk, bool withValue) {
  uint32_t flags = firstChunk ? kFileFirstChunkFlags : kFileChunkFlags;
  if (lastChunk) flags |= kFileLastChunkFlag;
  if (withValue) flags |= kFileValueFlag;
  return flags;
}

// No source flag uses bit 8 or 16, so adding the target cannot disturb one: source 5 with target 2
// gives 35 + 16 = 51. On false, *flags keeps its old value.
bool learningFlagsFor(uint32_t sourceType, uint32_t target, uint32_t* flags) {
  if (sourceType >= std::size(kLearnSourceFlags) || target >= std::size(kLearnTargetFlags))
    return false;
  *flags = kLearnSourceFlags[sourceType] + kLearnTargetFlags[target];
  return true;
}

CommandStatus learningCommand(EngineFramework* framework, uint32_t opcode, uintptr_t first,
                              uintptr_t second) {
  SessionOperations* session = framework->session();
  switch (opcode) {
    case ZOM_CMD_LEARN_SESSION_TEXT:
      return learnSessionText(session, first);
    case ZOM_CMD_LEARN_TEXT:
      return learnText(framework, first);
    case ZOM_CMD_LEARN_TEXT_WITH_WORD_LIST:
      return learnTextWithWordList(framework, first, second);
    case ZOM_CMD_APPLY_TEXT_TOKENS:
      return applyTextTokens(framework, first);
    case ZOM_CMD_SET_USER_DATA_RESET:
      // Here first is a switch, not a pointer. Without a session nothing is armed and the command
      // still succeeds.
      if (session != nullptr) session->setResetUserDataOnShutdown(first != 0 ? 1 : 0);
      return kCommandSuccess;
    case ZOM_CMD_LEARN_TEXT_FILE:
      return learnTextFile(framework, first);
    case ZOM_CMD_LOAD_INTENTS:
      return loadIntents(session, first);
    default:
      return kStatusLearnBadArgument;
  }
}

// Any opcode but ZOM_CMD_HAS_LANGUAGE is handled as the pattern query. A null pattern is tested
// first, so it is reported as a bad argument even when the key is unknown too.
CommandStatus languageQueryCommand(EngineFramework* framework, uint32_t opcode, uintptr_t first,
                                   uintptr_t second) {
  TagPair pair{};
  const auto key = static_cast<uint32_t>(first);
  if (opcode == ZOM_CMD_HAS_LANGUAGE)
    return framework->languages().pairForKey(key, &pair) ? kCommandSuccess : kStatusLanguageMissing;
  const auto* pattern = reinterpret_cast<const ZOMLanguagePattern*>(second);
  if (pattern == nullptr) return kStatusLanguageBadArgument;
  if (!framework->languages().pairForKey(key, &pair)) return kStatusLanguageMissing;
  return tagMatchesForward(pair, TagPair{pattern->tag, pattern->script}) ? kCommandSuccess
                                                                         : kStatusLanguageMissing;
}
