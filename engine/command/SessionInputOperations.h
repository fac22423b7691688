// What the key input, composition and inline text commands ask of the engine session: keys and
// texts into the input, cursor and composition moves, deletions and the state queries the
// commands answer from. The session implements it; SessionOperations::inputSide hands it out.
//
// Every operation answers an EngineResult, 1 on success, unless it says otherwise. The records
// (KeyEvent, TextInsertion, InputStateRecord, KeyInputResult) are the session's own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "engine/base/EngineResult.h"
#include "engine/base/WideString.h"
#include "engine/input/SuggestionEntry.h"
#include "engine/input/TextContext.h"
#include "engine/input/TokenNode.h"
#include "engine/input/session/KeyEvent.h"

class SessionInputOperations {
 public:
  // --- State queries.
  // The items record->requestMask asks for (KeyEvent.h's kState... bits).
  virtual EngineResult getInputState(InputStateRecord* record) = 0;
  virtual EngineResult getCurrentNode(TokenNode** out) const = 0;
  virtual EngineResult currentLanguageId(uint8_t* out) = 0;
  virtual uint32_t compositionMode() const = 0;
  virtual int32_t getCompositionState() const = 0;
  virtual bool hasCommits() const = 0;
  virtual uint64_t segmentCount() const = 0;
  virtual EngineResult getTextLength(uint64_t* out) const = 0;
  virtual EngineResult getCursorPosition(uint64_t* out) const = 0;
  virtual EngineResult getCompositionCursor(uint64_t* out) const = 0;
  virtual EngineResult getCompositionLength(uint64_t* out) const = 0;
  // Units of the emoji sequence just before the cursor, 0 when there is none.
  virtual EngineResult emojiTokenLength(uint64_t* out) const = 0;
  // The input text, U+2028 written as CR LF.
  virtual EngineResult getInputText(WideString* out) const = 0;
  virtual EngineResult getTextUpToCursor(WideString* out) const = 0;
  // The typed keys and the composition (each NUL-terminated within its capacity), the converted
  // segment's length and start.
  virtual EngineResult getSpelling(char16_t* keys, size_t keyCapacity, char16_t* composition,
                                   size_t compositionCapacity, uint64_t* length,
                                   uint64_t* start) = 0;
  virtual TextContext* textContext() const = 0;

  // --- Settings.
  virtual EngineResult getOption(uint32_t id, uint32_t size, void* value) = 0;
  virtual EngineResult setInputMode(uint32_t mode) = 0;
  virtual void setCrLfMode(uint8_t flag) = 0;
  virtual EngineResult setCjkInputOption(uint32_t value) = 0;
  virtual EngineResult setEnglishMix(uint32_t value) = 0;
  virtual EngineResult setLanguageOption(uint32_t value) = 0;
  virtual EngineResult setVietnameseMode(uint32_t mode) = 0;
  virtual void setWordLanguageOverride(uint32_t value) = 0;

  // --- Keys, texts and edits.
  virtual EngineResult processKey(KeyEvent* key, int32_t kind, KeyInputResult* result) = 0;
  virtual EngineResult insertText(const TextInsertion* request) = 0;
  virtual EngineResult setContextText(const char16_t* text, uint8_t learn, uint8_t option) = 0;
  virtual EngineResult replaceText(const WideString& text, uint64_t position, uint32_t mark) = 0;
  virtual EngineResult deleteAround(uint64_t before, uint64_t after, uint8_t learnPairs) = 0;
  // Within the composition.
  virtual EngineResult deleteAroundCursor(uint64_t before, uint64_t after) = 0;
  virtual EngineResult setCursorPosition(uint64_t position) = 0;
  virtual EngineResult finishWordAfterMove(const uint32_t* keyFlags) = 0;
  virtual EngineResult setCompositionCursor(uint64_t position) = 0;
  virtual EngineResult applyAttributeMasks(size_t index, size_t count, const uint8_t* setMasks,
                                           const uint8_t* clearMasks) = 0;
  virtual EngineResult matchCase(char16_t* text) = 0;

  // --- Composition life.
  virtual EngineResult setCompositionState(int32_t state) = 0;
  virtual EngineResult finishCurrentWord(uint32_t how) = 0;
  // Composition state 16 when no keys are left.
  virtual EngineResult endIfEmpty() = 0;
  virtual void resetCandidateState() = 0;
  virtual void clearSegments() = 0;
  virtual void clearJamoCount() = 0;

  // --- Kana modes.
  virtual const std::map<char16_t, char16_t>& kanaVariantsTable() const = 0;
  virtual char16_t keyBeforeCursor() const = 0;
  // Writes character over the key before the cursor; index receives its composition index.
  virtual char16_t replaceKeyBeforeCursor(uint64_t* index, char16_t character) = 0;

  // --- Navigation word database.
  virtual EngineResult loadNaviDatabase(const char* folder, char** headerText,
                                        uint16_t* length) = 0;
  virtual EngineResult setNaviState(uint8_t state) = 0;

 protected:
  ~SessionInputOperations() = default;
};
