/*
 * Answers the input type and the context-word questions from the core and from ContextWords. The
 * methods only hand over their arguments, except the backward walk, which settles a null node and
 * a null id itself first.
 */
#include "engine/corebuilders/SourceCandidateBuilders.h"

#include "engine/core/PredictionCore.h"
#include "engine/corebuilders/CoreSuggestionServices.h"
#include "input/TokenNode.h"

uint32_t SourceCandidateBuilders::inputType(PredictionCore& core) {
  return core.currentInputType();
}

EngineResult SourceCandidateBuilders::findPreviousWord(PredictionCore& core, TokenNode* node,
                                                       WordId* word, uint8_t* id,
                                                       TokenNode** found) {
  // The short cut needs both output places; with word or found null, even a null node goes on to
  // the walk.
  if (node == nullptr && word != nullptr && found != nullptr) {
    *word = 0;
    *found = nullptr;
    return kResultSuccess;
  }
  // A caller may pass null for id; the walk then writes it to a local that is dropped.
  uint8_t unused = 0;
  return coreContextWords(core).findPreviousWord(node, word, id != nullptr ? id : &unused, found);
}

EngineResult SourceCandidateBuilders::findContextLanguage(PredictionCore& core, TokenNode* node,
                                                          uint8_t* id) {
  return coreContextWords(core).findContextLanguage(node, id);
}

bool SourceCandidateBuilders::isContextToken(const Token* token, bool strict) {
  return ContextWords::isContextToken(token, strict);
}

bool SourceCandidateBuilders::isWordTokenKind(uint8_t kind, bool strict) {
  return ContextWords::isWordTokenKind(kind, strict);
}
