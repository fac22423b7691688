// Types a text into a typed input list, then runs a script of cursor moves, keys, deletions,
// splits, merges, marks and context rebuilds over it (TextModelScript.h). After every step the
// list invariants must hold: sound links and counts in both lists, a text length that is the sum
// of the tokens, a cursor on its token, and a context whose text is the text of its range. With
// scarce memory every fifth allocation of the engine fails, and the invariants must hold still.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "TextModelScript.h"
#include "EngineAllocation.h"
#include "TraceOutput.h"
#include "input/TextContext.h"
#include "support/DefaultLocaleData.h"
#include "support/FakeInputListOwner.h"
#include "support/TokenListChecks.h"

namespace {

using namespace textmodelfuzz;

// Hands out the script byte by byte. Past the end it returns 0 and stays there, so a step that is
// cut off still runs to its end and done() then stops the loop.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool done() const { return position_ >= size_; }
  uint8_t next() { return position_ < size_ ? data_[position_++] : 0; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

// Aborts, so that the fuzzer records the input as a crash, with the broken rule on stderr.
void check(bool ok, const std::string& what) {
  if (ok) return;
  std::fprintf(stderr, "text model invariant broken: %s\n", what.c_str());
  std::abort();
}

// Fails every fifth allocation of the engine while it lives.
class ScarceMemory {
 public:
  explicit ScarceMemory(bool scarce) {
    if (scarce) setEngineAllocationHook(&ScarceMemory::allow, &count_);
  }
  ~ScarceMemory() { setEngineAllocationHook(nullptr, nullptr); }
  // The hook keeps the address of count_, so a copy would leave it pointing into another object,
  // and the copy's destructor would remove the hook too early.
  ScarceMemory(const ScarceMemory&) = delete;
  ScarceMemory& operator=(const ScarceMemory&) = delete;

 private:
  // The count goes up before the test, so calls 1 to 4 succeed, call 5 fails, and so does call 10.
  static bool allow(size_t, void* context) { return ++*static_cast<uint64_t*>(context) % 5 != 0; }
  uint64_t count_ = 0;
};

// Holds one complete text model: the input list, the composition sequence and the context over
// both. Each step() reads one opcode with its arguments, changes the model and then checks both
// lists.
class Session {
 public:
  // The members are built in the order of their declaration, not of this list. Without kFlagOwner
  // the input list gets a null owner, although owner_ is still filled in.
  explicit Session(uint8_t flags)
      : flags_(flags),
        memory_((flags & kFlagScarceMemory) != 0),
        input_(&tokenizer_, (flags & kFlagOwner) != 0 ? &owner_ : nullptr),
        context_(&textmodel::defaultLocales(), &input_, &sequence_) {
    owner_.noSpace = (flags & kFlagNoSpaceOwner) != 0;
    owner_.context = &context_;
    owner_.words = {{u"the", 0x01000001}, {u"don't", 0x01000002}};
    if ((flags & kFlagFoldCrLf) != 0) {
      input_.setCrLfFold(1);
      input_.setLineBreakReplacement(kLineSeparator);
    }
    context_.exchangeOption((flags & kFlagLearning) != 0 ? kContextOptionLearning
                                                         : kContextOptionTyping);
    sequence_.setStart(0);
  }
  ~Session() { context_.reset(); }

  uint8_t languageId() const { return (flags_ & kFlagJapanese) != 0 ? kLanguageIdJapanese : 0; }
  const char16_t* tag() const { return (flags_ & kFlagKoreanTag) != 0 ? u"korkr" : nullptr; }

  // Bytes missing at the end of the script read as 0, which textUnit turns into a carriage return.
  // A length byte larger than the rest of the input therefore pads the text with CR.
  void addText(Reader& reader, size_t count) {
    std::u16string text;
    for (size_t i = 0; i < count; ++i) text += textUnit(reader.next());
    input_.addText(text.data(), text.size(), languageId(), (flags_ & kFlagJoin) != 0 ? 1 : 0);
  }

  void step(Reader& reader) {
    // With 16 operations any byte selects one: 0x13 is 19, and 19 % 16 = 3 is kOpType. Adding an
    // operation changes what the existing corpus files do.
    const uint8_t op = reader.next() % kOpCount;
    switch (op) {
      case kOpMove:
        input_.moveCursorTo(reader.next());
        break;
      case kOpStepForward:
        input_.stepForward();
        break;
      case kOpStepBackward:
        input_.stepBackward();
        break;
      case kOpType: {
        const char16_t unit = textUnit(reader.next());
        const uint8_t mode = reader.next();
        // Passed by address only when bit 1 is set, otherwise as null. Mode 6, for example, means
        // no split, this key flag, and the emoji continuation kind.
        const uint32_t keyFlags = kKeyFlagComposed;
        input_.addCharacter(unit, mode & 1, (mode & 2) != 0 ? &keyFlags : nullptr, languageId(),
                            (mode & 4) != 0 ? kTokenEmojiContinuation : -1);
        break;
      }
      case kOpDeleteBackward:
        input_.deleteBackward();
        break;
      case kOpDeleteBefore:
        input_.deleteBefore(reader.next() % 12);
        break;
      case kOpDeleteAfter:
        input_.deleteAfter(reader.next() % 12);
        break;
      case kOpDeleteAround: {
        // Read in a statement of its own because the order in which two next() calls in one
        // argument list run is not fixed, and the same script must give the same run everywhere.
        const uint8_t before = reader.next() % 6;
        input_.deleteAround(before, reader.next() % 6);
        break;
      }
      case kOpSplit:
        input_.splitAtCursor();
        break;
      case kOpMerge:
        // At the last node next() is null, so mergeNodes also gets calls without a second node.
        if (input_.current() != nullptr)
          input_.mergeNodes(input_.current(), input_.current()->next());
        break;
      case kOpRebuild:
        rebuild(reader);
        break;
      case kOpSequence:
        editSequence(reader);
        break;
      case kOpWriteBack:
        context_.writeBackComposition();
        break;
      case kOpMark:
        mark(reader.next());
        break;
      case kOpAddText:
        addText(reader, reader.next() % 16);
        break;
      case kOpTrace:
        // The byte is taken as signed, so 0xFE moves the cursor by -2 and 0x03 by 3.
        input_.moveCursorBy(static_cast<int8_t>(reader.next()));
        trace();
        break;
      default:
        break;
    }
    checkLists();
  }

 private:
  // The three arguments are read before any early return, so a rebuild that fails uses up as many
  // bytes as one that succeeds and the next opcode stays in its place.
  void rebuild(Reader& reader) {
    const uint8_t back = reader.next();
    const uint8_t after = reader.next();
    const uint8_t forward = reader.next();
    context_.reset();
    // The modulo keeps the counts small. A forward byte of 35 gives {3, 1}: 35 % 8 and 35 / 32.
    if (context_.selectRange({back % 32u, after % 8u}, {forward % 8u, forward / 32u}) != 1) return;
    // A failure is allowed, since memory may be scarce. The comparison of the texts holds only for
    // a finished rebuild, so it is skipped then, while step() still checks the links and counts.
    if (context_.rebuild(tag(), true) != kResultSuccess) return;
    checkContextText();
    context_.carryWordIds();
    TextPosition start;
    TextPosition end;
    uint8_t atStart = 0;
    context_.wordBounds(&start, &end, &atStart, (back & 1) != 0);
    // The result is ignored, and the node is handed to the searches below whatever the answer was.
    context_.hasCursorWord();
    TokenNode* word = context_.cursorWord().node;
    context_.findEditableWordStart(word);
    context_.findEditableWordEnd(word);
    uint32_t id = 0;
    findWordIdBefore(word, &id, 0xFF, 5);
    uint32_t breaks = 0;
    context_.breaksWord(textUnit(forward), &breaks, tag());
  }

  // The low two bits of the action choose the edit and the next three the index: 14 is an erase at
  // index 3. The index is not limited to the length of the sequence, so edits behind its end are
  // tried too.
  void editSequence(Reader& reader) {
    const uint8_t action = reader.next();
    const char16_t unit = textUnit(reader.next());
    const uint8_t attribute = reader.next();
    switch (action % 4) {
      case 0:
        sequence_.append(unit, attribute, nullptr);
        break;
      case 1:
        sequence_.insert(action / 4 % 8, unit, attribute, nullptr);
        break;
      case 2:
        sequence_.erase(action / 4 % 8, attribute % 4);
        break;
      default:
        sequence_.reset();
        // Compared before subtracting because the difference would wrap if the cursor lies nearer
        // to the front: cursor 2 with attribute 5 gives 0, cursor 6 gives 1.
        sequence_.setStart(input_.cursor() > attribute % 8 ? input_.cursor() - attribute % 8 : 0);
        break;
    }
    // Set after every edit, even a refused one, so that the end stays the start plus the actual
    // length.
    sequence_.setEnd(sequence_.start() + sequence_.length());
  }

  void mark(uint8_t flags) {
    TokenNode* node = input_.current();
    if (node == nullptr) return;
    const uint32_t markFlags = flags & 0x0F;
    const bool owned = (markFlags & (kMarkOwnsText | kMarkOwnsTextAlt)) != 0;
    auto text = std::make_unique<WideString>(u"teh");
    // A mark that owns its text takes over the pointer, so the unique_ptr must let go or the text
    // would be freed twice. For other marks borrowed_ keeps the text alive as long as the list may
    // point to it. If the call fails, the text is freed at the end of this function.
    if (input_.addMark(node, text.get(), markFlags) == kResultSuccess) {
      if (owned) {
        text.release();
      } else {
        borrowed_.push_back(std::move(text));
      }
    }
    uint32_t before = 0;
    uint32_t after = 0;
    input_.marks()->countSpacesAround(node, &before, &after);
    WordExtent extent;
    // The cursor less its offset in the token is the place where the current token starts: cursor
    // 7 with offset 2 gives 5.
    input_.markedWordExtent(node, input_.cursor() - input_.offsetInToken(), &extent);
  }

  void trace() {
    // This printer throws the text away, so the code that formats the dumps runs without filling
    // the fuzzer's output.
    setTracePrinter([](int, const void*, void*) { return 1; }, nullptr);
    input_.dump();
    context_.dump();
    input_.writeText(true, kTokenLineBreak);
    WideString text;
    input_.collectText(&text, true, kTokenLineBreak, input_.current());
    selectTraceSink(kTraceSinkOutput);
  }

  // Both lists are checked after each step, even if it edited only one, because the context is
  // built over the nodes of the input list. An empty string means that no problem was found.
  void checkLists() {
    const std::string inputProblem = textmodel::inputProblem(input_);
    check(inputProblem.empty(), "input list: " + inputProblem);
    const std::string contextProblem = textmodel::listProblem(context_);
    check(contextProblem.empty(), "context: " + contextProblem);
    check(context_.poolUsed() <= kContextPoolNodes, "pool counter");
  }

  // Right after a rebuild the context holds exactly the text of the input nodes of its range.
  void checkContextText() {
    std::u16string expected;
    for (const TokenNode* node = context_.rangeStart().node; node != nullptr; node = node->next()) {
      expected += textmodel::text(*node->token());
      // The test stands behind the append because the end node belongs to the range. Leaving it
      // out would run on to the end of the list.
      if (node == context_.rangeEnd().node) break;
    }
    check(textmodel::text(context_) == expected, "context text differs from its range");
  }

  uint8_t flags_;
  ScarceMemory memory_;  // outlives the lists, which allocate until they are gone
  // The tokenizer, the sequence and the owner are declared ahead of the lists that hold their
  // addresses, so they are built first and destroyed last. Moving them below input_ or context_
  // would break that.
  Tokenizer tokenizer_;
  InputSequence sequence_;
  textmodel::FakeInputListOwner owner_;
  std::vector<std::unique_ptr<WideString>> borrowed_;  // outlive the list's marks
  InputTokenList input_;
  TextContext context_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  textmodel::defaultLocales();  // loaded before any allocation may fail
  // The header is consumed in the order of the layout: flags, then the length, then the text. The
  // length is read before addText starts to take bytes from the same reader.
  Reader reader(data, size);
  Session session(reader.next());
  session.addText(reader, reader.next());
  // At most 512 steps are run, which bounds the time a long input can take; any bytes left over
  // are ignored.
  for (int steps = 0; !reader.done() && steps < 512; ++steps) session.step(reader);
  return 0;
}
