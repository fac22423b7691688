// SpanTextTransformer: the link conversion of mode 2, from general English to SMS text-speak.
// The middle of the span is walked word by word; consecutive words are joined by one blank into
// the longest phrase that the phrase source dictionaries hold (a single word counts when no
// phrase does), and that phrase or word is followed backwards through the link files to its SMS
// word, whose text from the target dictionaries replaces it. A phrase ends at a separator (any
// token with text that is neither a word nor a blank), at the end of the middle and after twelve
// words; the walk then resumes right after the last word of the longest phrase, so the words
// after it are taken again. Blanks between the words of a phrase give way to the linked text;
// every other token outside a phrase is copied once, in place, every U+2028 as CR LF. A word
// with no link, or whose link leads to no text, is copied as typed. With case services, the first
// converted piece after a sentence start (before the span or at a sentence end inside it) takes
// the case they give it.
//
// Results as LinkTextTransformer's; failures of the conversion are reported with this class's
// module id, and a failure hands back no entry.
#pragma once

#include "engine/context/LinkTextTransformer.h"

class SpanTextTransformer : public LinkTextTransformer {
 public:
  // Null when memory runs out.
  static SpanTextTransformer* create();

  SpanTextTransformer() = default;
  ~SpanTextTransformer() override = default;

  EngineResult transform(TokenNode* first, uint32_t startOffset, TokenNode* last,
                         uint32_t endOffset, uint32_t mode, uint32_t value,
                         SuggestionEntry** entry) override;

 private:
  struct Walk;

  // Extends the open phrase by the word at node; *flushNow when it has grown past the longest.
  EngineResult addWord(Walk* walk, TokenNode* node, bool* flushNow);
  // Appends the converted longest phrase to the output and gives the node to resume at: the one
  // after the phrase's last word, or after when there is none.
  EngineResult flush(Walk* walk, TokenNode* after, TokenNode** resume);
  // The linked SMS text of the longest phrase (or its words as typed) into the piece.
  EngineResult convertBest(Walk* walk, uint8_t* attribute);
};
