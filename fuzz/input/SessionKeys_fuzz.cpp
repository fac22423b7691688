// Bytes become session actions: keys in the alphabetic and conversion modes, cursor moves,
// deletions, mode switches and text insertions. After each action the input record's positions
// hold and a non-empty composition is the text at its place in the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "input/EngineFlags.h"
#include "input/session/EngineSession.h"
#include "support/RecordingCore.h"

namespace {

// Indexing leaves out the terminator, which gives 18 units: arg 20 picks index 2, 'c'. The first
// six are letters, which the text insertion below relies on.
constexpr char16_t kUnits[] = u"abcXYZ 2,.'*\u3131\u314F\u3145\u3134\u3153\u02CA";
constexpr uint32_t kModes[] = {1, 4, 64, 128, 256, 512};

void check(bool holds) {
  if (!holds) std::abort();
}

// The order matters: keyCount is held below the buffer size before it is used as an index for the
// terminator. The start of an empty composition is not checked.
void checkInvariants(EngineSession& session) {
  const InputRecord& in = session.input();
  check(in.keyCursor <= in.keyCount && in.keyCount <= kInputBufferUnits - 1);
  check(in.keyBuffer[in.keyCount] == 0);
  check(in.compositionCursor <= in.compositionLength);
  check(in.compositionLength == in.compositionText.length());
  WideString text;
  check(session.getInputText(&text) == kResultSuccess);
  const InputSequence& composition = session.composition();
  if (composition.length() == 0) return;
  check(composition.start() + composition.length() <= text.length());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setSessionEnabledFlag(1);
  test::CoreScript script;
  const SessionFactories factories = test::recordingFactories(&script);
  EngineSession session(nullptr, "/data", nullptr, factories);
  // An action takes two bytes, the operation and its argument, so a last odd byte is ignored: five
  // bytes give two actions.
  for (size_t i = 0; i + 1 < size; i += 2) {
    const uint8_t op = data[i];
    const uint8_t arg = data[i + 1];
    const char16_t unit = kUnits[arg % (sizeof kUnits / sizeof kUnits[0] - 1)];
    switch (op % 8) {
      case 0:
      case 1:
      case 2: {
        // The low three bits of op have chosen the action, so the flags come from the bits above
        // them. The mask keeps only the named flags, and the top bit adds the Hangul flag.
        const uint32_t flags = (op >> 3) & (kKeyFlagAmbiguous | kKeyFlagUppercase |
                                            kKeyFlagNoLearning | kKeyFlagLiteral);
        KeyEvent key{flags | ((op & 0x80) != 0 ? kKeyFlagHangul : 0), unit, 0, arg};
        KeyInputResult result;
        result.init();
        session.processKey(&key, kClassifyCharacter, &result);
        result.release();
        break;
      }
      case 3:
        // The position may lie beyond the text, so the session has to cope with values that are
        // out of range.
        session.setCursorPosition(arg % 40);
        break;
      case 4:
        session.deleteAround(arg % 3, (arg >> 2) % 2, 0);
        break;
      case 5:
        session.deleteAroundCursor(arg % 3, (arg >> 2) % 2);
        session.setCompositionCursor(arg % 8);
        break;
      case 6:
        // The 6 is the number of entries in kModes and must change with that table.
        session.setInputMode(kModes[arg % 6]);
        break;
      default: {
        // The second unit comes from the six leading letters: arg 5 gives 'Z' followed by 'a'.
        const char16_t text[] = {unit, kUnits[(arg + 1) % 6], 0};
        session.insertPlainText(text);
        break;
      }
    }
    checkInvariants(session);
  }
  return 0;
}
