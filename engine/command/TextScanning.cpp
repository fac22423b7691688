/*
 * Feeds long texts to a TextScanner in chunks, shortens links and picks out words that mix letters
 * and digits. collectMixedWords drives the chunking: feedTextChunk fills the scanner and moves the
 * position, the scanner's context is rebuilt into tokens, and those are read before the next feed
 * resets the scanner. Link handling is separate: isLinkWord decides and linkSiteRange gives the
 * part to keep, both for shortenLinks on whole texts and for shortenLink on one word, which
 * expects its caller to have decided already.
 */
#include "engine/command/TextScanning.h"

#include "CharClass.h"
#include "CountedWordList.h"
#include "UnicodeText.h"
#include "WideString.h"
#include "engine/command/EngineFramework.h"
#include "engine/command/TextImport.h"
#include "input/TextScanner.h"
#include "input/Tokenizer.h"
#include "intents/WordTokenizer.h"

namespace {

constexpr char16_t kCarriageReturn = 0x000D;
constexpr char16_t kLineFeed = 0x000A;
constexpr char16_t kSlash = u'/';
constexpr char16_t kWwwPrefix[] = u"www.";
constexpr size_t kWwwPrefixLength = 4;
constexpr char16_t kHttpPrefix[] = u"http://";
constexpr size_t kHttpPrefixLength = 7;
constexpr uint64_t kMixedWordRepeats = 2;

bool startsWith(const char16_t* word, size_t length, const char16_t* prefix, size_t prefixLength) {
  return unicodeStartsWithIgnoreCase(word, length, prefix, prefixLength) == 1;
}

// The part of a link word that names its site: after a leading "http://", up to the first "/".
void linkSiteRange(const char16_t* word, size_t length, size_t* start, size_t* count) {
  size_t from = startsWith(word, length, kHttpPrefix, kHttpPrefixLength) ? kHttpPrefixLength : 0;
  size_t to = from;
  while (to < length && word[to] != kSlash) ++to;
  *start = from;
  *count = to - from;
}

}  // namespace

CommandStatus feedTextChunk(TextScanner* scanner, const char16_t** position, const char16_t* end,
                            uint64_t limit, uint32_t classFlags) {
  if (scanner == nullptr || position == nullptr || *position == nullptr || end == nullptr ||
      *position > end)
    return commandError(kTextScanningModule, kReasonInvalidArgument);
  scanner->reset();
  // Taken from the map itself, so the comparison with unit below holds whatever the map turns a
  // line feed into.
  const char16_t lineBreak = mapTypographic(kLineFeed, kZOMTextClassLineBreak);
  const uint32_t mask = classFlags | kZOMTextClassLineBreak;
  const char16_t* at = *position;
  EngineResult result = kResultSuccess;
  while (at < end) {
    size_t taken = 1;
    char16_t unit;
    if (at[0] == kCarriageReturn && at + 1 < end && at[1] == kLineFeed) {
      unit = lineBreak;
      taken = 2;
    } else {
      unit = mapTypographic(at[0], mask);
    }
    result = scanner->addCharacter(unit);
    // Leaves before at moves on, so the refused unit, or both halves of a CR LF, is still at
    // *position.
    if (result != kResultSuccess) break;
    at += taken;
    // The limit is looked at only after a break, so lines stay whole. With a limit of 4096, a
    // break at 4000 held units goes on, and one at 4100 ends the chunk.
    if (unit == lineBreak && scanner->textLength() >= limit) break;
  }
  *position = at;
  // Skipped after a refusal, so the scanner's first error is the one returned.
  if (result == kResultSuccess) result = scanner->markWholeText();
  return statusFromResult(kTextScanningModule, result);
}

const char16_t* languageContextText(EngineFramework* framework, uint32_t key, char16_t* buffer) {
  if (framework == nullptr || buffer == nullptr) return nullptr;
  if (!framework->languages().findCodeText(key, buffer, kLanguageContextUnits)) return nullptr;
  return buffer[0] != 0 ? buffer : nullptr;
}

bool isLinkWord(const char16_t* word, size_t length, const CountedWordList* sites) {
  if (word == nullptr) return false;
  if ((length > kWwwPrefixLength && startsWith(word, length, kWwwPrefix, kWwwPrefixLength)) ||
      (length > kHttpPrefixLength && startsWith(word, length, kHttpPrefix, kHttpPrefixLength)))
    return true;
  if (sites == nullptr) return false;
  WideString site;
  uint64_t count = 0;
  for (size_t i = 0; i < sites->size(); ++i) {
    // An entry that cannot be read is passed over, and the remaining sites still get their chance.
    if (sites->getEntry(i, &site, &count) != kResultSuccess) continue;
    const size_t siteLength = site.length();
    // The length test guards the index. With the site "a.com", "a.com/x" is a link, but "a.com"
    // and "a.com.b/x" are not.
    if (siteLength < length && word[siteLength] == kSlash &&
        startsWith(word, length, site.data(), siteLength))
      return true;
  }
  return false;
}

void shortenLink(WideString* word) {
  if (word == nullptr || word->data() == nullptr) return;
  size_t start = 0;
  size_t count = 0;
  linkSiteRange(word->data(), word->length(), &start, &count);
  word->truncate(start + count);
  word->erase(0, start);
}

CommandStatus shortenLinks(const char16_t* text, uint64_t length, char16_t* output,
                           uint64_t capacity, uint64_t* outLength, const CountedWordList* sites) {
  uint64_t written = 0;
  if (text != nullptr && output != nullptr) {
    WordTokenizer tokenizer;
    tokenizer.setText(text, static_cast<int64_t>(length));
    const char16_t* start = nullptr;
    size_t count = 0;
    uint8_t kind = 0;
    while (tokenizer.nextSimpleToken() && tokenizer.currentToken(&start, &count, &kind)) {
      size_t from = 0;
      size_t kept = count;
      // Tokens of other kinds are copied in full, as are words that are no link.
      if (kind == kTokenWord && isLinkWord(start, count, sites))
        linkSiteRange(start, count, &from, &kept);
      // Once output is full the remaining tokens add nothing, so a cut result still reports
      // success and outLength gives the units stored, not those needed.
      for (size_t i = 0; i < kept && written < capacity; ++i) output[written++] = start[from + i];
    }
  }
  if (outLength != nullptr) *outLength = written;
  return kCommandSuccess;
}

bool mixesLettersAndDigits(const char16_t* word, size_t length) {
  bool digit = false;
  bool letter = false;
  // Units that are neither digit nor letter are ignored, so "a-1" counts as mixed. A null word
  // gives false.
  for (size_t i = 0; i < length && word != nullptr; ++i) {
    if (unicodeIsDigit(word[i])) {
      digit = true;
    } else if (unicodeIsLetter(word[i])) {
      letter = true;
    }
    if (digit && letter) return true;
  }
  return false;
}

CommandStatus collectMixedWords(const char16_t* text, uint64_t length, const char16_t* language,
                                TextScanner* scanner, CountedWordList* words) {
  if (text == nullptr || scanner == nullptr || words == nullptr)
    return commandError(kTextScanningModule, kReasonInvalidArgument);
  // Counts run over the whole text before anything is passed on, so a word found once in each of
  // two chunks counts as 2.
  CountedWordList seen;
  const char16_t* position = text;
  const char16_t* const end = text + length;
  CommandStatus status = kCommandSuccess;
  WideString word;
  while (position < end) {
    status = feedTextChunk(scanner, &position, end, kScanChunkLimit, 0);
    if (status != kCommandSuccess || scanner->textLength() == 0) break;
    TextContext& context = scanner->textContext();
    const EngineResult built = context.rebuild(language, false);
    if (built != kResultSuccess) {
      status = statusFromResult(kTextScanningModule, built);
      break;
    }
    for (TokenNode* node = context.firstNode(); node != nullptr; node = node->next()) {
      const Token* token = node->token();
      if (token == nullptr || !mixesLettersAndDigits(token->textData(), token->textLength()))
        continue;
      if (!word.assign(token->textData(), token->textLength()) ||
          seen.addOrCount(word) != kResultSuccess) {
        status = statusFromResult(kTextScanningModule, kResultOutOfMemory);
        // Leaves only the token loop; the status test after it ends the chunk loop.
        break;
      }
    }
    if (status != kCommandSuccess) break;
  }
  uint64_t count = 0;
  // Words receives nothing if scanning failed. A failure while adding keeps the entries added so
  // far.
  for (size_t i = 0; status == kCommandSuccess && i < seen.size(); ++i) {
    if (seen.getEntry(i, &word, &count) != kResultSuccess || count >= kMixedWordRepeats) continue;
    if (words->addOrCount(word) != kResultSuccess)
      status = statusFromResult(kTextScanningModule, kResultOutOfMemory);
  }
  scanner->reset();
  return status;
}
