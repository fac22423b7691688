/*
 * Gives the session's work records their empty state and frees what they own. InputRecord's
 * constructor runs reset, which is the only source of first values for its plain fields, so a
 * field added without an initialiser must be set there too. Its destructor runs release, which
 * deletes the sentence candidates before the list gives up its storage.
 */
#include "input/session/SessionRecords.h"

#include <cstring>

void InputRecord::reset() {
  for (WideString* text :
       {&compositionText, &keyText, &readingText, &displayText, &committedText, &spareText}) {
    text->release();
  }
  segments.reset();
  candidateSegments.reset();
  pieceLengths = {};
  // Drops the pointers only: entries the record still owns must go through
  // deleteSentenceCandidates first, or it can no longer free them.
  sentenceCandidates.clear();
  keyAlternatives.clear();
  keyAttributes.clear();
  std::memset(keyBuffer, 0, sizeof keyBuffer);
  std::memset(kanaReading, 0, sizeof kanaReading);
  std::memset(displayReading, 0, sizeof displayReading);
  std::memset(mappedReading, 0, sizeof mappedReading);
  keyCount = 0;
  keyCursor = 0;
  compositionLength = 0;
  compositionCursor = 0;
  compositionState = kCompositionReset;
  selectedSegment = -1;
  contextWordCount = 0;
  converterFlag = 0;
  longInputFlag = 0;
  keepSegmentation = 0;
  sentenceSegmentation = 0;
  toneState = 0;
  compositionType = 1;
  std::memset(commitBuffer, 0, sizeof commitBuffer);
  sentenceState = 0;
  sentenceReadingLength = 0;
  prefixLength = 0;
  latticeStart = 0;
  latticeMarker = 0;
  std::memset(commitHistory, 0, sizeof commitHistory);
  commitCount = 0;
  lastCommittedKeyId = -1;
  userWordFlag = 0;
}

// Differs from a newly constructed candidate in wholeFlag, which starts at 1 there and is 0 here.
void SentenceCandidate::init() {
  text.clear();
  score = 0.0;
  std::memset(syllableLengths, 0, sizeof syllableLengths);
  kind = 5;
  acceptFlag = 0;
  candidateFlag = 0;
  wholeFlag = 0;
}

// The text is copied last so that its result is the answer; assigning a candidate to itself
// returns before any copying.
bool SentenceCandidate::assign(const SentenceCandidate& other) {
  if (&other == this) return true;
  score = other.score;
  std::memcpy(syllableLengths, other.syllableLengths, sizeof syllableLengths);
  kind = other.kind;
  acceptFlag = other.acceptFlag;
  candidateFlag = other.candidateFlag;
  wholeFlag = other.wholeFlag;
  return text.assign(other.text);
}

void InputRecord::deleteSentenceCandidates() {
  for (SentenceCandidate*& candidate : sentenceCandidates) {
    if (candidate == nullptr) continue;
    candidate->release();
    delete candidate;
    candidate = nullptr;
  }
  sentenceCandidates.clear();
}

void InputRecord::release() {
  deleteSentenceCandidates();
  sentenceCandidates.shrink_to_fit();
  // These entries belong to the key-map index, so the pointers are dropped without deleting.
  keyAlternatives.clear();
  keyAlternatives.shrink_to_fit();
  keyAttributes.release();
  candidateSegments.release();
  segments.release();
  for (WideString* text :
       {&spareText, &committedText, &displayText, &readingText, &keyText, &compositionText}) {
    text->release();
  }
}
