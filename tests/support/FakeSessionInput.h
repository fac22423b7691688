// A session whose input side is held in plain strings, for tests of the key input commands and the
// inline text component: a text with a cursor, a composition with attributes and a cursor, the
// input method, and a log of the calls that change something ("processKey a -1",
// "deleteAround 1 0", ...). results["name"] makes the operation of that name answer a failure.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/input/SuggestionEntry.h"
#include "engine/input/TextContext.h"
#include "engine/input/TokenNode.h"
#include "engine/input/session/KeyEvent.h"
#include "support/IdleSession.h"

namespace test {

// Models a session as two separate buffers, the text and the composition, each with its own
// cursor; processKey picks the buffer by `mode`. Editing calls pass through log(), which stores
// the call and then looks up its scripted result; an edit of the text or of a cursor is skipped
// when that result is a failure. Tests set the public fields directly and nothing checks them
// against each other, so cursors must lie within their buffers and `attributes` must match the
// composition before an edit.
class FakeSessionInput final : public IdleSession {
 public:
  std::u16string text;
  uint64_t cursor = 0;
  std::u16string composition;
  // processKey and deleteAroundCursor change this in step with the composition, by the same
  // indices.
  std::vector<uint8_t> attributes;  // one per composition unit
  std::u16string keyCodes;          // one per composition unit
  uint64_t compositionCursor = 0;
  uint64_t markedOffset = 0;  // the cursor within the composition as getInputState answers it
  uint64_t markedStart = 0;
  // 1 sends typed keys to the text; any other value sends them to the composition.
  uint32_t mode = 1;
  int32_t compositionState = 0;
  bool commits = false;
  uint64_t segments = 0;
  uint64_t emojiLength = 0;
  uint8_t languageId = 2;
  std::u16string spellingKeys;
  std::map<char16_t, char16_t> kana;
  TokenNode* currentNode = nullptr;
  uint32_t wordLanguageOverride = 0;
  std::map<char16_t, std::u16string> spacing;  // the space-correction text of a key
  // Keyed by the operation's name alone, without its arguments. getInputState and getSpelling look
  // here too, although they leave no entry in `calls`.
  std::map<std::string, EngineResult> results;
  std::vector<std::string> calls;

  bool called(const std::string& prefix) const {
    for (const std::string& call : calls) {
      // Searching from position 0 only makes this a prefix test: "deleteAround" also matches
      // "deleteAroundCursor 1 0", while "deleteAround " with its space does not.
      if (call.rfind(prefix, 0) == 0) return true;
    }
    return false;
  }

  EngineResult getInputState(InputStateRecord* record) override {
    // Uses scripted() rather than log(), so this query stays out of `calls`; on a failure the
    // record is left as it was.
    if (EngineResult failure = scripted("getInputState"); failure != kResultSuccess) return failure;
    // Reports every requested field as answered; the fields below are filled whatever the mask
    // asks for.
    record->answeredMask = record->requestMask;
    record->wordText.assign(composition.data(), composition.size());
    // Append adds to what is there, so a reused record would otherwise keep the attributes of the
    // previous answer.
    record->attributes.clear();
    for (uint8_t a : attributes) record->attributes.append(a);
    record->keyCodes.assign(keyCodes.data(), keyCodes.size());
    record->markedOffset = markedOffset;
    record->markedStart = markedStart;
    record->cursor = cursor;
    record->textLength = text.size();
    record->compositionCursor = compositionCursor;
    record->compositionLength = composition.size();
    return kResultSuccess;
  }
  EngineResult getCurrentNode(TokenNode** out) const override {
    *out = currentNode;
    return kResultSuccess;
  }
  EngineResult currentLanguageId(uint8_t* out) override {
    *out = languageId;
    return kResultSuccess;
  }
  uint32_t compositionMode() const override { return mode; }
  int32_t getCompositionState() const override { return compositionState; }
  bool hasCommits() const override { return commits; }
  uint64_t segmentCount() const override { return segments; }
  EngineResult getTextLength(uint64_t* out) const override {
    *out = text.size();
    return kResultSuccess;
  }
  EngineResult getCursorPosition(uint64_t* out) const override {
    *out = cursor;
    return kResultSuccess;
  }
  EngineResult getCompositionCursor(uint64_t* out) const override {
    *out = compositionCursor;
    return kResultSuccess;
  }
  EngineResult getCompositionLength(uint64_t* out) const override {
    *out = composition.size();
    return kResultSuccess;
  }
  EngineResult emojiTokenLength(uint64_t* out) const override {
    *out = emojiLength;
    return kResultSuccess;
  }
  EngineResult getInputText(WideString* out) const override {
    out->assign(text.data(), text.size());
    return kResultSuccess;
  }
  EngineResult getTextUpToCursor(WideString* out) const override {
    // Takes `cursor` units from the start, so the cursor must not exceed the text's length.
    out->assign(text.data(), cursor);
    return kResultSuccess;
  }
  EngineResult getSpelling(char16_t* keys, size_t keyCapacity, char16_t* compositionOut,
                           size_t compositionCapacity, uint64_t* length, uint64_t* start) override {
    copyTerminated(spellingKeys, keys, keyCapacity);
    copyTerminated(composition, compositionOut, compositionCapacity);
    *length = 0;
    *start = 0;
    // Looked up last, so a scripted failure still leaves both buffers and both out values written.
    return scripted("getSpelling");
  }
  // An empty context: its word ids carry over without anything to carry.
  TextContext* textContext() const override { return &context_; }

  // Nothing is written through the pointer; a caller that reads its buffer afterwards finds what
  // it put there.
  EngineResult getOption(uint32_t id, uint32_t, void*) override {
    return log("getOption " + std::to_string(id));
  }
  EngineResult setInputMode(uint32_t value) override {
    // The mode changes only on success, so a scripted failure leaves later keys going to the same
    // buffer as before.
    const EngineResult result = log("setInputMode " + std::to_string(value));
    if (result == kResultSuccess) mode = value;
    return result;
  }
  // There is no result to return, so a failure scripted for this name has no effect.
  void setCrLfMode(uint8_t flag) override { log("setCrLfMode " + std::to_string(flag)); }
  EngineResult setCjkInputOption(uint32_t value) override {
    return log("setCjkInputOption " + std::to_string(value));
  }
  EngineResult setEnglishMix(uint32_t value) override {
    return log("setEnglishMix " + std::to_string(value));
  }
  EngineResult setLanguageOption(uint32_t value) override {
    return log("setLanguageOption " + std::to_string(value));
  }
  EngineResult setVietnameseMode(uint32_t value) override {
    return log("setVietnameseMode " + std::to_string(value));
  }
  // Not logged; tests read the field itself.
  void setWordLanguageOverride(uint32_t value) override { wordLanguageOverride = value; }

  // A key is typed at the cursor: into the text in the alphabetic mode, else into the
  // composition.
  EngineResult processKey(KeyEvent* key, int32_t kind, KeyInputResult*) override {
    const EngineResult result =
        log("processKey " + narrow(key->character) + " " + std::to_string(kind));
    if (result != kResultSuccess) return result;
    if (mode == 1) {
      // Inserting at the cursor and then stepping over the key keeps typing in order: "ac" with
      // cursor 1 and key b becomes "abc" with cursor 2.
      text.insert(text.begin() + static_cast<std::ptrdiff_t>(cursor), key->character);
      ++cursor;
    } else {
      composition.insert(composition.begin() + static_cast<std::ptrdiff_t>(compositionCursor),
                         key->character);
      // The new unit's attribute goes in at the same index, before the cursor moves, so later
      // attributes stay with their characters.
      attributes.insert(attributes.begin() + static_cast<std::ptrdiff_t>(compositionCursor), 1);
      ++compositionCursor;
    }
    return kResultSuccess;
  }
  EngineResult insertText(const TextInsertion* request) override {
    const EngineResult result = log("insertText");
    if (result != kResultSuccess) return result;
    text.insert(cursor, request->text, request->length);
    cursor += request->length;
    return kResultSuccess;
  }
  EngineResult setContextText(const char16_t* value, uint8_t, uint8_t) override {
    const EngineResult result = log("setContextText");
    if (result != kResultSuccess) return result;
    // Null empties the text; otherwise it is read up to its terminator. The cursor then goes to
    // the end.
    text = value != nullptr ? std::u16string(value) : std::u16string();
    cursor = text.size();
    return kResultSuccess;
  }
  EngineResult replaceText(const WideString& value, uint64_t, uint32_t) override {
    const EngineResult result = log("replaceText");
    // The cursor keeps its value, so after a shorter text it has to be set again before the next
    // edit.
    if (result == kResultSuccess) text.assign(value.data(), value.length());
    return result;
  }
  EngineResult deleteAround(uint64_t before, uint64_t after, uint8_t) override {
    const EngineResult result =
        log("deleteAround " + std::to_string(before) + " " + std::to_string(after));
    if (result != kResultSuccess) return result;
    // With "abcde", cursor 3, before 2 and after 1, three units from index 1 go, leaving "ae" and
    // cursor 1. `before` must not exceed the cursor: the unsigned difference would wrap and erase
    // would throw. An `after` past the end is cut to the text's length.
    text.erase(cursor - before, before + after);
    cursor -= before;
    return kResultSuccess;
  }
  EngineResult deleteAroundCursor(uint64_t before, uint64_t after) override {
    const EngineResult result =
        log("deleteAroundCursor " + std::to_string(before) + " " + std::to_string(after));
    if (result != kResultSuccess) return result;
    composition.erase(compositionCursor - before, before + after);
    // Unlike the string's erase, a vector's iterator range is not cut at the end, so `after` must
    // stay within the attributes.
    attributes.erase(attributes.begin() + static_cast<std::ptrdiff_t>(compositionCursor - before),
                     attributes.begin() + static_cast<std::ptrdiff_t>(compositionCursor + after));
    compositionCursor -= before;
    return kResultSuccess;
  }
  EngineResult setCursorPosition(uint64_t position) override {
    const EngineResult result = log("setCursorPosition " + std::to_string(position));
    if (result == kResultSuccess) cursor = position;
    return result;
  }
  EngineResult finishWordAfterMove(const uint32_t*) override { return log("finishWordAfterMove"); }
  EngineResult setCompositionCursor(uint64_t position) override {
    const EngineResult result = log("setCompositionCursor " + std::to_string(position));
    if (result == kResultSuccess) compositionCursor = position;
    return result;
  }
  EngineResult applyAttributeMasks(size_t, size_t count, const uint8_t* set,
                                   const uint8_t* clear) override {
    // One set/clear pair per unit: set {1, 0} with clear {0, 2} logs "applyAttributeMasks 1/0
    // 0/2". The first argument does not appear in the entry.
    std::string masks;
    for (size_t i = 0; i < count; ++i)
      masks += " " + std::to_string(set[i]) + "/" + std::to_string(clear[i]);
    return log("applyAttributeMasks" + masks);
  }
  EngineResult matchCase(char16_t*) override { return log("matchCase"); }
  EngineResult setCompositionState(int32_t state) override {
    // Stored before the result is looked up, so getCompositionState answers the new state even
    // when a failure is scripted.
    compositionState = state;
    return log("setCompositionState " + std::to_string(state));
  }
  EngineResult finishCurrentWord(uint32_t how) override {
    return log("finishCurrentWord " + std::to_string(how));
  }
  EngineResult endIfEmpty() override { return log("endIfEmpty"); }
  void resetCandidateState() override { log("resetCandidateState"); }
  void clearSegments() override { log("clearSegments"); }
  void clearJamoCount() override { log("clearJamoCount"); }
  const std::map<char16_t, char16_t>& kanaVariantsTable() const override { return kana; }
  char16_t keyBeforeCursor() const override {
    // The check for 0 keeps the index from wrapping when no key stands before the cursor.
    return compositionCursor != 0 ? composition[compositionCursor - 1] : 0;
  }
  char16_t replaceKeyBeforeCursor(uint64_t* index, char16_t character) override {
    log("replaceKeyBeforeCursor " + narrow(character));
    *index = compositionCursor != 0 ? compositionCursor - 1 : 0;
    // At cursor 0 the composition stays as it is and the index is 0, yet the character is still
    // returned. A scripted failure changes nothing here, since log()'s result is dropped.
    if (compositionCursor != 0) composition[compositionCursor - 1] = character;
    return character;
  }
  EngineResult loadNaviDatabase(const char*, char**, uint16_t*) override {
    return log("loadNaviDatabase");
  }
  EngineResult setNaviState(uint8_t state) override {
    return log("setNaviState " + std::to_string(state));
  }

  // The key input list and the commit: spacing answers its text for the characters it holds, and
  // a commit types the chosen entry's text into the text.
  bool isWordLanguageAOrI(const TokenNode*) override { return spacing.empty(); }
  bool punctuationSpacing(char16_t character, char16_t* out, size_t capacity,
                          uint8_t* spaceBefore) override {
    const auto found = spacing.find(character);
    // A key without an entry leaves both out parameters unwritten, so callers must check the
    // return value first.
    if (found == spacing.end()) return false;
    copyTerminated(found->second, out, capacity);
    *spaceBefore = 0;
    return true;
  }
  EngineResult prepareCandidateCommit(KeyInputResult* selection) override {
    const EngineResult result = log("prepareCandidateCommit");
    if (result != kResultSuccess) return result;
    // Needs a non-null entry. The copy made here is what commitCandidate later inserts, so this
    // call has to come first unless the caller fills the selection's text itself.
    selection->text.assign(selection->entry->text);
    // Set on the selection only; the fake's own compositionState is untouched.
    selection->compositionState = 4;
    return kResultSuccess;
  }
  EngineResult commitCandidate(KeyInputResult* selection) override {
    const EngineResult result = log("commitCandidate");
    if (result != kResultSuccess) return result;
    // Only the text and its cursor change; the composition is not cleared by a commit.
    text.insert(cursor, selection->text.data(), selection->text.length());
    cursor += selection->text.length();
    return kResultSuccess;
  }

 private:
  // Mutable because the const textContext() hands out a non-const pointer; that pointer is valid
  // only as long as this session.
  mutable TextContext context_{nullptr, nullptr, nullptr};

  EngineResult scripted(const std::string& name) const {
    // A name with no entry succeeds, so tests list only the operations that should fail.
    const auto found = results.find(name);
    return found != results.end() ? found->second : kResultSuccess;
  }
  EngineResult log(const std::string& call) {
    calls.push_back(call);
    // The part before the first space is the lookup name: "deleteAround 1 0" gives "deleteAround",
    // and an entry without a space is used whole. The call is already stored, so failed calls show
    // in the log too.
    return scripted(call.substr(0, call.find(' ')));
  }
  static std::string narrow(char16_t c) {
    // Non-ASCII units are written in decimal, not hex: 0x3042 becomes "U+12354".
    return c < 0x80 ? std::string(1, static_cast<char>(c)) : "U+" + std::to_string(c);
  }
  static void copyTerminated(const std::u16string& from, char16_t* to, size_t capacity) {
    // Leaves room for the terminator: "abcd" into capacity 3 copies "ab". The capacity must be at
    // least 1, because 0 would wrap in the subtraction.
    const size_t n = from.size() < capacity ? from.size() : capacity - 1;
    // copy() writes no terminator, so the next line has to add it.
    from.copy(to, n);
    to[n] = 0;
  }
};

}  // namespace test
