// Writes the seed corpus of the text_model fuzz target: short scripts that type, move, delete,
// compose, mark and rebuild over English, emoji, line breaks, Japanese and a no-space language.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "TextModelScript.h"
#include "input/MarkList.h"

namespace {

using namespace textmodelfuzz;

// Builds a byte script in the order in which the fuzz target reads it: the constructor lays down
// the header, and the chained calls append one step after another.
class Script {
 public:
  Script(uint8_t flags, const std::string& text) {
    bytes_.push_back(flags);
    // The length has a single byte, so a text may have at most 255 bytes. With 256 the stored
    // length would be 0 and the text would be run as steps.
    bytes_.push_back(static_cast<uint8_t>(text.size()));
    bytes_.insert(bytes_.end(), text.begin(), text.end());
  }
  // The number of arguments is not checked against the opcode. One too few makes the target take
  // the next opcode as an argument, and one too many is run as an opcode, which shifts the meaning
  // of everything that follows.
  Script& op(TextModelOp code, std::initializer_list<uint8_t> arguments = {}) {
    bytes_.push_back(code);
    bytes_.insert(bytes_.end(), arguments);
    return *this;
  }
  // Each byte becomes a step of its own with the same mode, so " 3.14" is five steps of three
  // bytes.
  Script& type(const std::string& text, uint8_t mode = 0) {
    for (char c : text) op(kOpType, {static_cast<uint8_t>(c), mode});
    return *this;
  }
  // The target turns 20, 3, 3 into a range of {20, 3} backwards and {3, 0} forwards.
  Script& rebuild() { return op(kOpRebuild, {20, 3, 3}); }
  bool write(const std::string& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes_.data()),
              static_cast<std::streamsize>(bytes_.size()));
    return static_cast<bool>(out);
  }

 private:
  std::vector<uint8_t> bytes_;
};

// The mark constants are wider than a byte, and a braced list of uint8_t does not accept a
// narrowing conversion of a variable.
uint8_t markFlags(uint32_t flags) { return static_cast<uint8_t>(flags); }

// Two script bytes, not UTF-8: textUnit maps them to the surrogates D83D and DE00.
std::string emoji() {
  return {static_cast<char>(kByteEmojiHigh), static_cast<char>(kByteEmojiLow)};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = std::string(argv[1]) + "/";
  bool ok = true;
  // Offset 9 falls inside "said", behind its first letter, so the number is typed into the middle
  // of a word. The trace argument 0xFE is read as a signed byte, a move by -2.
  ok &= Script(0, "Dr. Who said don't stop.")
            .rebuild()
            .op(kOpMove, {9})
            .type(" 3.14")
            .rebuild()
            .op(kOpDeleteBefore, {3})
            .op(kOpDeleteBackward)
            .op(kOpSplit)
            .op(kOpMerge)
            .rebuild()
            .op(kOpTrace, {0xFE})
            .write(folder + "english");
  ok &= Script(kFlagLearning, "end. go on, e.g. well-known 1,000")
            .rebuild()
            .op(kOpDeleteAround, {2, 3})
            .op(kOpMove, {0})
            .op(kOpDeleteAfter, {4})
            .rebuild()
            .write(folder + "learning");
  // Mode 4 sets only bit 2, so the 24 joiners are typed as emoji continuations. The first argument
  // of kOpAddText is the count of the text bytes behind it, here 3.
  ok &= Script(0, "a " + emoji() + " b," + emoji())
            .type(emoji())
            .type(std::string(24, static_cast<char>(kByteJoiner)), 4)
            .rebuild()
            .op(kOpStepBackward)
            .op(kOpDeleteBackward)
            .op(kOpAddText, {3, kByteEmojiHigh, kByteEmojiLow, ' '})
            .rebuild()
            .write(folder + "emoji");
  // kByteCr is 0, so the text is put together as std::string, which keeps zero bytes. With CR LF
  // folded into one unit, offset 4 lies right behind the break, and the backward deletion meets
  // the break itself.
  ok &= Script(kFlagFoldCrLf, std::string("one") + char(kByteCr) + char(kByteLf) + "two")
            .type({char(kByteCr), char(kByteLf), char(kByteLineSeparator)})
            .op(kOpMove, {4})
            .op(kOpDeleteBackward)
            .rebuild()
            .op(kOpTrace, {1})
            .write(folder + "line-breaks");
  // Offset 1 is inside "ab" and 9 is the end of the text. The first mark owns its text and the
  // second does not, which takes the target through both of its ownership branches.
  ok &= Script(kFlagOwner | kFlagNoSpaceOwner, "ab cd, ef")
            .op(kOpMove, {1})
            .op(kOpMove, {9})
            .op(kOpMark, {markFlags(kMarkOwnsText | kMarkGrouped)})
            .type("g")
            .op(kOpMove, {3})
            .op(kOpMark, {markFlags(kMarkGrouped)})
            .op(kOpDeleteBefore, {2})
            .rebuild()
            .op(kOpMerge)
            .write(folder + "no-space-owner");
  ok &= Script(kFlagOwner, "teh cat")
            .op(kOpMove, {3})
            .op(kOpMark, {markFlags(kMarkOwnsText)})
            .type("n")
            .rebuild()
            .type(" ")
            .op(kOpMark, {markFlags(kMarkSkipOnce | kMarkOwnsTextAlt)})
            .op(kOpDeleteBackward)
            .write(folder + "marks");
  // Action 3 restarts the sequence at the cursor and action 0 appends, which spells "don'x". The
  // later action 2 + 4 * 3 = 14 means erase (14 % 4 = 2) at index 3 (14 / 4), and with a count of
  // 2 it leaves "don".
  ok &= Script(kFlagOwner | kFlagKoreanTag, "so don't")
            .op(kOpSequence, {3, 0, 0})
            .op(kOpSequence, {0, 'd', 0})
            .op(kOpSequence, {0, 'o', 0})
            .op(kOpSequence, {0, 'n', 0})
            .op(kOpSequence, {0, '\'', 0x02})
            .op(kOpSequence, {0, 'x', 0x01})
            .rebuild()
            .op(kOpWriteBack)
            .op(kOpSequence, {2 + 4 * 3, 0, 2})
            .rebuild()
            .write(folder + "composition");
  ok &= Script(kFlagJapanese | kFlagJoin,
               {char(kByteKana), char(kByteKana), char(kByteCjk), ' ', char(kByteCjk)})
            .type({char(kByteCjk), char(kByteKana)}, 1)
            .type({char(kByteThai), char(kByteThai)}, 2)
            .rebuild()
            .op(kOpDeleteBefore, {4})
            .write(folder + "japanese-thai");
  // The text has sixteen one-letter words, so that many pieces have to be stored while every fifth
  // allocation fails.
  ok &= Script(kFlagScarceMemory | kFlagOwner, "a b c d e f g h i j k l m n o p")
            .type("qr s")
            .op(kOpMove, {5})
            .type(",x")
            .op(kOpSplit)
            .op(kOpMark, {markFlags(kMarkOwnsText)})
            .rebuild()
            .op(kOpAddText, {4, 'y', ' ', 'z', kByteLf})
            .op(kOpDeleteBefore, {5})
            .rebuild()
            .op(kOpTrace, {3})
            .write(folder + "scarce-memory");
  return ok ? 0 : 1;
}
