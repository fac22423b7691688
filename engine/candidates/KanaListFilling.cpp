// The Japanese conversion builder's page filling: the conversion lists become entries, best first,
// and a fixed row of further sources fills what room is left: user words, width and number forms,
// auto-text, relative dates, kana numerals, phrase segmentation, the plain readings, typed
// variants, shorter conversions segment by segment, a digit form and next-word predictions.
//
// Each source that has delivered for the current input sets its bit in the request flags, so a
// later page of the same input never repeats it. Both delivery loops end as soon as a collection
// fails or takes nothing, so no list content can keep a request running.
#include <algorithm>
#include <cstring>

#include "CharClass.h"
#include "EngineStatus.h"
#include "UnicodeText.h"
#include "engine/candidates/CandidateText.h"
#include "engine/candidates/ChineseBuildRequest.h"
#include "engine/candidates/ConversionScoring.h"
#include "engine/candidates/KanaCandidateBuilder.h"
#include "engine/cjk/CjkBridge.h"
#include "engine/cjk/CjkTypes.h"
#include "engine/cjk/JapaneseCostTable.h"
#include "engine/cjk/NaviWordDatabase.h"
#include "engine/core/NaviWords.h"
#include "input/Token.h"
#include "input/TokenNode.h"
#include "zomsystem/zomstrings_case.h"

namespace {

// These two values serve twice: as the input type the request carries, and as the delivery kind
// stamped on converted entries. A change to either therefore alters both the branching here and
// what the entries record.
constexpr uint32_t kKanaType = 256;
constexpr uint32_t kRomajiType = 512;
constexpr uint32_t kUserWordsDone = 0x01;
constexpr uint32_t kSegmentationDone = 0x04;
constexpr uint32_t kFirstWidthDone = 0x08;
constexpr uint32_t kSecondWidthDone = 0x10;
constexpr uint32_t kNumberFormsDone = 0x40;
constexpr uint32_t kDisplayWidthDone = 0x2000;
constexpr uint32_t kDisplayReadingDone = 0x4000;
constexpr uint32_t kKanaReadingDone = 0x8000;
// Two bits because preparing and trying end at different times. Preparation runs once per input,
// while the tries may stop on a full page and go on when a later page is built.
constexpr uint32_t kTypedVariantsPrepared = 0x20000;
constexpr uint32_t kTypedVariantsTried = 0x40000;
constexpr uint32_t kAutoTextDone = 0x80000;
constexpr uint32_t kRelativeDatesDone = 0x400000;
// A mask of three bits, any one of which suppresses letter predictions. It is tested against the
// flags of the request itself, not the done bits in state_.sources, so sharing the value 0x400000
// with kRelativeDatesDone causes no clash.
constexpr uint32_t kRequestNoLetterPredictions = 0xE00000;
constexpr int kTypedVariantTries = 6;
constexpr uint8_t kSearchSegmentationKeys = 8;
// The test is strict, so a composition of up to 14 units is looked up among the date words.
constexpr uint64_t kDateWordUnits = 15;
constexpr int32_t kReadingKind = 0;
constexpr int32_t kKanaNumeralKind = 9;
constexpr int32_t kAutoTextKind = 10;
constexpr int32_t kAutoTextAltKind = 22;
constexpr int32_t kSegmentedKind = 12;
constexpr int32_t kDigitFormKind = 27;
constexpr int32_t kWidthFormKind = 29;
// The half-width form of the long vowel mark, which is what a full-width mark becomes after the
// width toggle.
constexpr char16_t kLongVowelMark = 0xFF70;
constexpr uint8_t kKeyedSpellKind = 7;

constexpr auto reported = reportedBy<kStatusModulePredictionCore>;

uint64_t unitsOf(const char16_t* text) { return std::char_traits<char16_t>::length(text); }

// Compares one unit beyond the length of a, so the terminator takes part and a mere prefix does
// not count as equal: "ab" against "abc" differs at the third unit. Both texts must be terminated.
bool sameText(const char16_t* a, const char16_t* b) {
  return std::char_traits<char16_t>::compare(a, b, unitsOf(a) + 1) == 0;
}

// Folds the 26 ASCII capitals only; full-width letters and kana pass through unchanged.
char16_t asciiLower(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}

// The units of a kana reading that covers only the start of the keys, 0 when it covers them all
// (or is no reading of them).
uint64_t shortKanaReading(const InputRecord& input) {
  // Both lengths are capped one below the buffer size, so the loop below cannot index past either
  // buffer.
  const uint64_t keys = std::min<uint64_t>(input.keyCursor, kInputBufferUnits - 1);
  const uint64_t units = std::min<uint64_t>(unitsOf(input.kanaReading), kInputBufferUnits - 1);
  // The reading must be strictly shorter than the keys. With three keys "かなx" and the reading
  // "かな", units is 2 and both units match, so 2 is returned; with the keys "かな" the lengths are
  // equal and the answer is 0.
  if (units == 0 || units >= keys) return 0;
  for (uint64_t i = 0; i < units; ++i) {
    if (asciiLower(input.keyBuffer[i]) != asciiLower(input.kanaReading[i])) return 0;
  }
  return units;
}

}  // namespace

// The order of the calls is the order of the entries on the page, apart from a digit form, which
// may be put in front. r.added carries the running count from source to source, and later ones
// measure their room by it, so a source that adds entries without raising it would let the page
// overfill.
void KanaCandidateBuilder::fillKanaPage(KanaBuildRequest& r) {
  InputRecord& input = *r.input;
  SuggestionEntryList* output = r.request->candidates;
  uint32_t& done = state_.sources.requestFlags;
  // A lambda rather than a value, because the list grows between the calls. It answers 1 when
  // entries are already present, the page still has room and at least one candidate page has been
  // recorded.
  const auto continuing = [&]() -> uint8_t {
    return !output->empty() && r.pageSize > output->size() &&
           state_.sources.candidatePageCount != 0;
  };

  if (output->size() < r.request->listLimit && (done & kUserWordsDone) == 0) {
    uint64_t count = 0;
    r.status = steps_.addUserWordCompletions(output, &input, &count, 3, continuing());
    r.added += count;
  }
  // Without a bridge this is false, and the width forms are skipped.
  const bool wideKeys = services_.bridge != nullptr &&
                        services_.bridge->isWideSymbolText(input.keyText.data()) == kResultSuccess;
  if (input.keyCount != 0 && output->size() < r.request->listLimit && wideKeys)
    addKanaWidthForms(r);

  // The flags tell which input the conversion used. The length stamp keeps the low 8 bits of that
  // input's length, so a length of 300 would be stored as 44.
  const uint16_t flags = state_.conversion.conversionFlags;
  if ((flags & kConversionFlagKana) != 0) {
    r.deliveryKind = kKanaType;
    r.lengthStamp = static_cast<uint8_t>(state_.conversion.conversionInput.length() & 0xFF);
  } else if ((flags & kConversionFlagRomaji) != 0) {
    r.deliveryKind = kRomajiType;
    r.lengthStamp = static_cast<uint8_t>(state_.conversion.conversionInputAlt.length() & 0xFF);
  } else {
    r.deliveryKind = (flags & kConversionFlagSecond) != 0 ? kSegmentedKind : 1;
    r.lengthStamp = state_.conversion.conversionInputLength;
  }
  // The converter's words of a kana reading that stops short of the keys stand for its keys alone:
  // a pick takes those and leaves the rest, marks included, in the spelling.
  r.shortReading = r.inputType == kKanaType ? shortKanaReading(input) : 0;
  // Overrides the kind and stamp chosen above. For the reading "かな" in front of a further key the
  // stamp becomes 2, the part of the keys the words stand for.
  if (r.shortReading != 0) {
    r.deliveryKind = kKanaType;
    r.lengthStamp = static_cast<uint8_t>(r.shortReading);
  }
  // A failure left in r.status by the sources above holds auto-text back, as does any page after
  // the first.
  if (r.status == kResultSuccess && r.autoText != 0 && r.request->page == 0 &&
      (done & kAutoTextDone) == 0)
    addKanaAutoText(r);

  // Ranked by the data set's word costs, the conversion of the whole reading phrase by phrase
  // comes before the whole-reading words and the longer words the reading begins.
  if (services_.bridge != nullptr && services_.bridge->japaneseCosts() != nullptr) {
    // The same method is called again after the lists. If it delivers here, its done bit makes the
    // second call return at once; if it delivers nothing, the second call is another try with
    // whatever room the lists left.
    addKanaSegmentation(r);
  }
  if (deliverKanaLists(r) != kResultSuccess) return;

  // With this option set, the build stops after the lists and the letter predictions. The mapped
  // reading is a fallback for a list that is still empty, so it must be tested after the
  // predictions have had their turn.
  if (services_.inputTypeOption != 0) {
    addKanaLetterPredictions(r);
    if (output->empty())
      r.status = steps_.addCandidate(input.mappedReading, output, &input, kReadingKind, 1, 0, -1);
    return;
  }
  {
    const size_t before = output->size();
    // Unsigned subtraction, so a count already past the page size has to be turned into 0 here
    // instead of wrapping to a huge room.
    const uint64_t room = r.pageSize > r.added ? r.pageSize - r.added : 0;
    if (steps_.addNumberReadingCandidates(input.kanaReading, output, kKanaNumeralKind, room,
                                          continuing()) == kResultSuccess)
      r.added += output->size() - std::min(before, output->size());
  }
  addKanaSegmentation(r);
  if (services_.searchMode != 0) {
    endKanaSearchPage(r);
    return;
  }
  addKanaPlainReadings(r);
  addKanaTypedVariants(r);
  if (convertKanaBySegments(r) != kResultSuccess) return;
  addKanaDigitForm(r);
  // Next-word predictions are for an empty reading, and they take exactly the places still
  // missing.
  if (r.added < r.remaining && r.emptyReading) {
    const uint8_t continuation =
        r.added != 0 && r.added < r.pageSize && state_.sources.candidatePageCount != 0;
    addKanaNextWords(r, static_cast<uint16_t>(r.remaining - r.added), r.wordLimit, continuation,
                     true);
    // Places left over here mean the predictions ran short, so none are kept pending.
    if (r.added < r.remaining) state_.conversion.pendingPredictions = 0;
  }
  addKanaLetterPredictions(r);
}

// The leading list goes in front of the primary list; then both delivery loops. 1 to go on; any
// other answer ends the build with r.status.
EngineResult KanaCandidateBuilder::deliverKanaLists(KanaBuildRequest& r) {
  ConversionCandidateState& state = state_.conversion;
  InputRecord& input = *r.input;
  SuggestionEntryList* output = r.request->candidates;
  WordCandidateList& primary = state.primary();
  WordCandidateList& secondary = state.secondary();
  WordCandidateList& leading = state.leading();
  // Lists in the lattice's order are taken as they stand, all from the primary list. The user's
  // words of longer readings that joined the secondary list since keep the place they took there,
  // after every other entry: the cost does not price them, and a pick of the longer reading is no
  // reason to lead a reading it only begins.
  const bool costed = state_.kanaListsCosted;
  if (costed && !primary.takeAfter(&secondary))
    return r.status = reported(kResultOutOfMemory, __LINE__);
  if (!leading.empty()) {
    // Ordering and duplicate removal come before scoring, so scores are computed for the surviving
    // words alone.
    orderChineseList(&leading, ChineseListOrder::kFirstComponent);
    removeDuplicateCandidates(&leading, &state.duplicateKeyTable);
    r.status = conversionScoring().scoreCandidatesWithContext(r.contextCount, r.context, &leading,
                                                              r.dictionaryId);
    if (r.status != kResultSuccess) return r.status;
    // The old length marks where the appended words begin. With primary P1, P2 and leading L1,
    // appending gives P1, P2, L1, and rotating at 2 gives L1, P1, P2. Both groups keep their inner
    // order.
    const size_t before = primary.count();
    for (const WordCandidate& candidate : leading) {
      if (!primary.append(candidate)) return r.status = reported(kResultOutOfMemory, __LINE__);
    }
    std::rotate(primary.begin(), primary.begin() + before, primary.end());
    // Emptied so that the same words are not put in front a second time by a later call.
    leading.clear();
  }

  // The array starts zeroed and at most kInputBufferUnits - 1 units are copied, so the keys stay
  // terminated even when the text is cut.
  char16_t keys[kInputBufferUnits] = {};
  std::copy_n(input.keyText.data(),
              std::min<uint64_t>(input.keyText.length(), kInputBufferUnits - 1), keys);
  // One collection from a list, delivered; false when it failed or took nothing.
  auto collect = [&](int selector, uint16_t wanted) {
    // With context predictions the collection runs under its own flags: the three are cleared, and
    // the secondary list alone sets flag1 and the matching conversion flag. emptyReading is
    // lowered for the collection and raised again after the append, because fillKanaPage later
    // tests it to decide on next-word predictions.
    if (r.contextPredicted) {
      r.flag1 = r.flag2 = r.flag4 = 0;
      if (selector == 2) {
        r.flag1 = 1;
        state.conversionFlags |= kConversionFlagFirst;
      }
      r.deliveryKind = 1;
      r.emptyReading = false;
    }
    uint16_t count = 0;
    const uint8_t append =
        !output->empty() && r.pageSize > output->size() && state_.sources.candidatePageCount != 0;
    r.status = collectKanaPage(r, selector, wanted, keys, append, &count);
    if (r.status != kResultSuccess) return false;
    r.added += count;
    // The working candidates are a shared buffer between collecting and delivering. They are
    // turned into entries first and reset afterwards, so the next collection does not start on top
    // of this one.
    r.status = steps_.appendSuggestionEntries(state_.tables.working, count, r.deliveryKind,
                                              r.lengthStamp, output, &input);
    steps_.resetCandidates();
    if (r.contextPredicted) r.emptyReading = true;
    // An empty collection counts as the end. The loops below test whether the lists are empty, and
    // a list whose words are all refused would otherwise keep them turning.
    return r.status == kResultSuccess && count != 0;
  };

  // The first loop draws on the primary list alone and stops at conversionTarget; the second may
  // go on to r.remaining and brings in the secondary list.
  while (r.added < r.conversionTarget && !primary.empty()) {
    const bool taken = collect(1, static_cast<uint16_t>(r.conversionTarget - r.added));
    if (r.status != kResultSuccess) return r.status;
    // Relative dates follow directly on the first collection, before the test of what was taken,
    // so they are offered even when that collection took nothing. The bit is set whatever the
    // outcome, which keeps further rounds of this loop from asking again.
    if (r.request->page == 0 && input.keyCursor != 0 &&
        (state_.sources.requestFlags & kRelativeDatesDone) == 0) {
      const size_t before = output->size();
      r.status = steps_.addRelativeDateCandidates(&input, output,
                                                  !output->empty() && r.pageSize > output->size() &&
                                                      state_.sources.candidatePageCount != 0);
      r.added += output->size() - std::min(before, output->size());
      state_.sources.requestFlags |= kRelativeDatesDone;
    }
    if (!taken) break;
  }
  while (r.added < r.remaining && (!primary.empty() || !secondary.empty())) {
    // Selector 1 keeps the list order. Going through the merge and sort below would replace the
    // order of the lattice with a score order.
    if (costed) {
      if (!collect(1, static_cast<uint16_t>(r.remaining - r.added))) break;
      continue;
    }
    // What the first loop left in the primary list joins the secondary list, and the two compete
    // by score. The primary list must be emptied afterwards, or the next round would append the
    // same words again.
    for (const WordCandidate& candidate : primary) {
      if (!secondary.append(candidate)) return r.status = reported(kResultOutOfMemory, __LINE__);
    }
    primary.clear();
    orderChineseList(&secondary, ChineseListOrder::kScore);
    if (!collect(2, static_cast<uint16_t>(r.remaining - r.added))) break;
  }
  return kResultSuccess;
}

// One collection from the primary (selector 1, in list order) or the secondary list (2, sorted)
// into the working candidates, recorded for the request's page.
EngineResult KanaCandidateBuilder::collectKanaPage(KanaBuildRequest& r, int selector,
                                                   uint16_t wanted, const char16_t* keys,
                                                   uint8_t append, uint16_t* count) {
  // Bundles one collection for the steps object. All lists are handed over and the selector names
  // the one to read; wanted is the number asked for and count receives the number delivered.
  PageCollection page;
  page.keys = keys;
  page.candidates = state_.tables.working;
  page.lists = state_.conversion.lists;
  page.selector = selector;
  page.kind = static_cast<uint16_t>(r.deliveryKind);
  page.inputLength = r.lengthStamp;
  page.dictionaryId = r.dictionaryId;
  page.secondLimit = r.wordLimit;
  page.wanted = wanted;
  page.count = count;
  // The sort flag and the function called at the end have to agree: selector 1 goes to the
  // unsorted collector with the flag off, selector 2 to the other with it on.
  page.sort = selector == 2 ? 1 : 0;
  page.record = 1;
  page.pageIndex = r.request->page;
  page.append = append;
  return selector == 1 ? steps_.collectConversionCandidatesUnsorted(page)
                       : steps_.collectConversionCandidates(page);
}

void KanaCandidateBuilder::addKanaWidthForms(KanaBuildRequest& r) {
  InputRecord& input = *r.input;
  SuggestionEntryList* output = r.request->candidates;
  uint32_t& done = state_.sources.requestFlags;
  // The list size is capped at the limit before subtracting: with a limit of 10 and 12 entries the
  // result is 0, not a wrapped number.
  const uint64_t freeRoom =
      r.request->listLimit - std::min<uint64_t>(r.request->listLimit, output->size());
  char16_t toggled[kInputBufferUnits] = {};
  const char16_t* first = nullptr;
  const char16_t* second = nullptr;
  // The order decides which form comes first and which gets the place if only one is left. Kana
  // input leads with the reading as it stands, other input with the toggled form of the mapped
  // reading.
  if (r.inputType == kKanaType) {
    unicodeToggleWidth(input.kanaReading, toggled);
    first = input.kanaReading;
    second = toggled;
  } else {
    unicodeToggleWidth(input.mappedReading, toggled);
    first = toggled;
    second = input.mappedReading;
  }
  const auto continuing = [&]() -> uint8_t {
    return !output->empty() && r.pageSize > output->size() &&
           state_.sources.candidatePageCount != 0;
  };
  // The first form also sets the kana reading's bit, which addKanaPlainReadings tests, so the
  // reading is not offered again from there.
  const struct {
    const char16_t* text;
    uint32_t bit;
    uint32_t also;
  } forms[] = {{first, kFirstWidthDone, kKanaReadingDone}, {second, kSecondWidthDone, 0}};
  for (const auto& form : forms) {
    if (r.added >= r.pageSize || (done & form.bit) != 0) continue;
    const size_t before = output->size();
    // The bits are set on success alone, so a form that could not be added stays open for a later
    // page.
    if (steps_.addCandidate(form.text, output, &input, kWidthFormKind, continuing(), 0, -1) ==
        kResultSuccess) {
      r.added += output->size() - std::min(before, output->size());
      done |= form.bit | form.also;
    }
  }
  if ((done & kNumberFormsDone) != 0) return;
  // The typed keys as a record of their own, on the heap: a whole input record is large.
  std::unique_ptr<InputRecord, void (*)(InputRecord*)> typed{nullptr, nullptr};
  if (!makeWorkRecord(&typed)) {
    r.status = reported(kResultOutOfMemory, __LINE__);
    return;
  }
  // addNumberFormCandidates takes an input record rather than a text, so the typed keys are placed
  // in the key text of this separate record and r.input stays as it is.
  if (!typed->keyText.assign(input.keyBuffer,
                             std::min<uint64_t>(input.keyCursor, kInputBufferUnits - 1))) {
    r.status = reported(kResultOutOfMemory, __LINE__);
    return;
  }
  uint8_t samePage = continuing();
  const size_t before = output->size();
  r.status = steps_.addNumberFormCandidates(output, typed.get(), freeRoom, &samePage, 0);
  r.added += output->size() - std::min(before, output->size());
}

void KanaCandidateBuilder::addKanaAutoText(KanaBuildRequest& r) {
  InputRecord& input = *r.input;
  SuggestionEntryList* output = r.request->candidates;
  // Starts as "nothing found", so input that is not romaji goes straight to the kana reading
  // below.
  EngineResult last = kResultFalse;
  auto offer = [&](const char16_t* reading) {
    const size_t before = output->size();
    last = steps_.addAutoTextSuggestions(reading, unitsOf(reading), r.remaining, output);
    r.added += output->size() - std::min(before, output->size());
  };
  if (r.inputType == kRomajiType) offer(input.mappedReading);
  // For romaji the kana reading is a second try, made when the mapped reading gave no success or
  // the build has added nothing so far. r.added includes earlier sources, so user words already on
  // the page count here too.
  if (last != kResultSuccess || r.inputType == kKanaType || r.added == 0) offer(input.kanaReading);
  if (last == kResultSuccess && !output->empty() && output->back() != nullptr &&
      (output->back()->kind == kAutoTextKind || output->back()->kind == kAutoTextAltKind)) {
    const SuggestionEntry* entry = output->back();
    // A copy of the text, because the entry belongs to the very list that the next call is given
    // to change.
    const std::u16string text(entry->text.data(), entry->text.length());
    const uint8_t continuation =
        r.pageSize > output->size() && state_.sources.candidatePageCount != 0 ? 1 : 0;
    const size_t before = output->size();
    if (steps_.addCandidate(text.c_str(), output, &input, entry->kind, continuation, 1, -1) ==
        kResultSuccess) {
      state_.sources.requestFlags |= kAutoTextDone;
      r.added += output->size() - std::min(before, output->size());
    }
  }
  // The ids are dropped on every path through this method, whether or not an entry was added.
  state_.sources.autoTextIds.clear();
}

void KanaCandidateBuilder::addKanaSegmentation(KanaBuildRequest& r) {
  InputRecord& input = *r.input;
  // Search mode allows segmentation just for short input on an otherwise empty page: up to 8 keys
  // and nothing added. phraseAllowed lives in the request, so once it is lowered the later call in
  // this build is refused too.
  if (services_.searchMode != 0 && (r.added != 0 || input.keyCount > kSearchSegmentationKeys))
    r.phraseAllowed = false;
  const bool lattice = r.dictionaryId == kLanguageJapanese && services_.bridge != nullptr &&
                       services_.bridge->japaneseCosts() != nullptr;
  // The lattice converts the runs between the marks of a reading and keeps each mark in place;
  // the segmentation without word costs reads kana and digits only.
  if (r.inputType == kKanaType && !lattice) {
    // A single key that is neither kana nor digit is enough to rule the segmentation out, and the
    // loop condition then ends the scan.
    const uint64_t keys = std::min<uint64_t>(input.keyCount, kInputBufferUnits - 1);
    for (uint64_t i = 0; i < keys && r.phraseAllowed; ++i) {
      const char16_t key = input.keyBuffer[i];
      if (!unicodeIsHiragana(key) && !unicodeIsKatakana(key) && !unicodeIsDigit(key))
        r.phraseAllowed = false;
    }
  }
  // More than three places must be free. On a page of 10, six added entries let it run (9 < 10),
  // seven do not (10 >= 10). This also guarantees that the room computed below is positive.
  if (!r.phraseAllowed || state_.conversion.offerSegmentation == 0 || r.added + 3 >= r.pageSize ||
      (state_.sources.requestFlags & kSegmentationDone) != 0)
    return;
  SuggestionEntryList* output = r.request->candidates;
  const size_t before = output->size();
  const auto room = static_cast<uint16_t>(r.pageSize - r.added);
  if (lattice) {
    // The lattice step reports through r.added, so a rise in it is the sign of delivery. Without a
    // rise the bit stays clear and the segmentation can be tried again.
    const size_t added = r.added;
    addKanaLatticeCandidates(r, room);
    if (r.added > added) state_.sources.requestFlags |= kSegmentationDone;
    return;
  }
  r.status = phraseSegmentation().addJapaneseSegmentationCandidates(&input, r.dictionaryId, output,
                                                                    room);
  if (r.status == kResultSuccess && output->size() > before) {
    r.added += output->size() - before;
    state_.sources.requestFlags |= kSegmentationDone;
  }
}

// Search mode ends every page with the display reading, unless this build added entries and the
// list already holds it exactly; a full page gives up its last entry for it.
EngineResult KanaCandidateBuilder::endKanaSearchPage(KanaBuildRequest& r) {
  const char16_t* reading = r.input->displayReading;
  const uint64_t length = unitsOf(reading);
  SuggestionEntryList* output = r.request->candidates;
  if (length == 0) return r.status;
  if (r.added != 0) {
    for (const SuggestionEntry* entry : *output) {
      if (entry != nullptr && entry->text.length() == length &&
          std::equal(reading, reading + length, entry->text.data()))
        return r.status;
    }
  }
  // Built before the last entry is removed, so running out of memory here leaves the page as it
  // was.
  auto* entry = createEngineObject<SuggestionEntry>(kReadingKind, reading, length, -1);
  if (entry == nullptr) return r.status = reported(kResultOutOfMemory, __LINE__);
  // The list holds raw pointers to entries it owns, so the object is deleted before its slot is
  // removed.
  if (!output->empty() && output->size() >= r.pageSize) {
    delete output->back();
    output->pop_back();
  }
  if (!appendEntry(output, entry)) r.status = reported(kResultOutOfMemory, __LINE__);
  return r.status;
}

void KanaCandidateBuilder::addKanaPlainReadings(KanaBuildRequest& r) {
  InputRecord& input = *r.input;
  SuggestionEntryList* output = r.request->candidates;
  // A reading short of the keys is not what was typed; the lattice offers the keys as typed.
  if (input.keyCursor == 0 || services_.bridge == nullptr || r.shortReading != 0 ||
      services_.bridge->isWideSymbolText(input.keyText.data()) == kResultSuccess)
    return;
  const auto continuing = [&]() -> uint8_t {
    return !output->empty() && r.pageSize > output->size() &&
           state_.sources.candidatePageCount != 0;
  };
  // A reading with a word id of its own is passed over below. The display reading is a candidate
  // only if it differs from the kana reading, which avoids the same text twice.
  const struct {
    WordId word;
    uint32_t bit;
    const char16_t* text;
    bool offered;
  } readings[] = {
      {r.kanaReadingWordId, kKanaReadingDone, input.kanaReading, input.kanaReading[0] != 0},
      {r.displayReadingWordId, kDisplayReadingDone, input.displayReading,
       input.displayReading[0] != 0 && !sameText(input.displayReading, input.kanaReading)}};
  for (const auto& reading : readings) {
    if (r.added >= r.pageSize || reading.word != 0 ||
        (state_.sources.requestFlags & reading.bit) != 0 || !reading.offered)
      continue;
    const size_t before = output->size();
    if (steps_.addCandidate(reading.text, output, &input, kReadingKind, continuing(), 0, -1) ==
        kResultSuccess) {
      state_.sources.requestFlags |= reading.bit;
      r.added += output->size() - std::min(before, output->size());
    }
  }
}

void KanaCandidateBuilder::addKanaTypedVariants(KanaBuildRequest& r) {
  InputRecord& input = *r.input;
  SuggestionEntryList* output = r.request->candidates;
  uint32_t& done = state_.sources.requestFlags;
  if (r.inputType != kRomajiType || services_.bridge == nullptr ||
      services_.bridge->isWideSymbolText(input.keyText.data()) == kResultSuccess ||
      input.compositionState == kCompositionDrop || input.compositionState == kCompositionEmptied ||
      r.added >= r.pageSize)
    return;
  // Preparing again for a later page would be repeated work for the same input, so it has its own
  // bit.
  if ((done & kTypedVariantsPrepared) == 0) {
    steps_.prepareTypedVariants(&input);
    done |= kTypedVariantsPrepared;
  }
  if ((done & kTypedVariantsTried) != 0) return;
  int index = 0;
  // The index is in and out: from 0 the next variant is the first one not yet used.
  while (index < kTypedVariantTries && r.added < r.pageSize) {
    // The call may move index forward to the variant it returns. That is why marking uses the
    // changed index, and why the increment at the end continues from there.
    const char16_t* text = steps_.nextTypedVariant(&index);
    const uint8_t continuation =
        !output->empty() && r.pageSize > output->size() && state_.sources.candidatePageCount != 0;
    const size_t before = output->size();
    if (text != nullptr && steps_.addCandidate(text, output, &input, kWidthFormKind, continuation,
                                               0, -1) == kResultSuccess) {
      steps_.markTypedVariantUsed(index);
      r.added += output->size() - std::min(before, output->size());
    }
    ++index;
  }
  // Set when the index comes to rest on six. If the page filled earlier, the bit stays clear and
  // the next page starts again from 0, where the used marks let the search pass the variants
  // already shown.
  if (index == kTypedVariantTries) done |= kTypedVariantsTried;
}

// Shorter conversions of the reading, one pending segment fewer each time, until the page is one
// short of full. 1 to go on; another answer ends the build with r.status.
EngineResult KanaCandidateBuilder::convertKanaBySegments(KanaBuildRequest& r) {
  ConversionCandidateState& state = state_.conversion;
  InputRecord& input = *r.input;
  SuggestionEntryList* output = r.request->candidates;
  SegmentArray& segments = input.segments;
  WordCandidateList& primary = state.primary();
  char16_t none[1] = {0};
  // One place is kept free: with r.remaining at 10 the loop runs at 8 added entries and stops at
  // 9. segments.flag holds the number of pending segments, so 0 means nothing is left to shorten.
  while (r.added + 1 < r.remaining && !r.contextPredicted && !r.emptyReading &&
         segments.flag != 0) {
    if (input.keyCount >= 2 && services_.bridge != nullptr &&
        (services_.bridge->isWideSymbolText(input.keyText.data()) == kResultSuccess ||
         services_.bridge->isSymbolText(input.keyText.data()) == kResultSuccess))
      break;
    // Remembered for the progress test at the end of the round, since the conversion changes the
    // count.
    const uint8_t pending = segments.flag;
    uint8_t stamp = 0;
    // Note the argument order: flag1, flag4, then flag2. flag1 is read just below to choose how
    // the new lists are scored.
    r.status = steps_.convertWithoutLastSegment(&input, r.dictionaryId, &r.flag1, &r.flag4,
                                                &r.flag2, &stamp);
    // The lists now hold a new conversion, so the lattice's order no longer describes them.
    state_.kanaListsCosted = false;
    // Kept apart because the scoring result and this answer are judged separately: a scoring
    // failure ends the build, while "not found" merely leads to the next shorter reading.
    const EngineResult converted = r.status;
    const bool withContext = r.flag1 == 0;
    EngineResult scored = kResultSuccess;
    if (!primary.empty()) {
      scored = withContext ? conversionScoring().scoreCandidatesWithContext(
                                 r.contextCount, r.context, &primary, r.dictionaryId)
                           : conversionScoring().scoreCandidatesWithoutContext(
                                 r.contextCount, r.context, &primary, r.dictionaryId);
    }
    // The primary list is scored in the order it has; these two are first ordered and freed of
    // duplicates. After a failure the remaining lists are skipped, so the first error is the one
    // returned.
    for (WordCandidateList* list : {&state.leading(), &state.secondary()}) {
      if (scored != kResultSuccess || list->empty()) continue;
      orderChineseList(
          list, withContext ? ChineseListOrder::kFirstComponent : ChineseListOrder::kComponents);
      removeDuplicateCandidates(list, &state.duplicateKeyTable);
      scored = withContext ? conversionScoring().scoreCandidatesWithContext(
                                 r.contextCount, r.context, list, r.dictionaryId)
                           : conversionScoring().scoreCandidatesWithoutContext(
                                 r.contextCount, r.context, list, r.dictionaryId);
    }
    if (scored != kResultSuccess) return r.status = scored;
    r.status = converted;

    const auto left = static_cast<uint16_t>(r.remaining - r.added);
    uint16_t target = left;
    const std::map<std::u16string, uint32_t>* dates =
        services_.bridge != nullptr ? services_.bridge->dateWordTable() : nullptr;
    // When the composition is a date word and the primary list could nearly fill the page, five
    // places are held back for the relative dates added after it. With a page of 10, 6 primary
    // words and 8 places left, 6 + 5 reaches 10 and the target drops from 8 to 3.
    if (r.request->page == 0 && input.compositionText.length() < kDateWordUnits &&
        dates != nullptr &&
        dates->count(
            std::u16string(input.compositionText.data(), input.compositionText.length())) != 0 &&
        primary.count() + 5 >= r.pageSize && left >= 5)
      target = static_cast<uint16_t>(left - 5);

    if (converted == kResultSuccess) {
      if ((state.conversionFlags & kConversionFlagKana) != 0) {
        r.deliveryKind = kKanaType;
        r.lengthStamp = static_cast<uint8_t>(state.conversionInput.length() & 0xFF);
      } else {
        r.deliveryKind = kRomajiType;
        r.lengthStamp = stamp;
      }
      // Taken once per round, before anything is delivered, so both lists and the dates of this
      // round are marked alike.
      const uint8_t continuation =
          r.added != 0 && r.added < r.pageSize && state_.sources.candidatePageCount != 0;
      // Returns its result instead of writing r.status, which lets the caller treat the two lists
      // differently. With 7 added, 10 remaining and 3 collected, the count is cut to 2, so the
      // total stops at 9 and the outer loop ends.
      auto deliver = [&](int selector, uint16_t wanted) {
        uint16_t count = 0;
        const EngineResult collected =
            collectKanaPage(r, selector, wanted, none, continuation, &count);
        if (collected != kResultSuccess) return collected;
        // A page of shorter conversions never fills the last place.
        if (r.added + count >= r.remaining && count != 0) --count;
        r.added += count;
        const EngineResult appended = steps_.appendSuggestionEntries(
            state_.tables.working, count, r.deliveryKind, r.lengthStamp, output, &input);
        steps_.resetCandidates();
        return appended;
      };
      if (!primary.empty()) {
        // A failed primary delivery is not fatal: r.status still holds the success of the
        // conversion, and the secondary list gets its turn.
        if (deliver(1, target) == kResultSuccess) r.status = kResultSuccess;
        if (r.request->page == 0 && input.keyCursor != 0) {
          const size_t before = output->size();
          if (steps_.addRelativeDateCandidates(&input, output, continuation) == kResultSuccess) {
            r.added += output->size() - std::min(before, output->size());
          } else {
            // Finding no relative date is no reason to fail the build.
            r.status = kResultSuccess;
          }
        }
      }
      if (r.added < r.remaining && !state.secondary().empty())
        r.status = deliver(2, static_cast<uint16_t>(r.remaining - r.added));
    } else if (converted != kResultNotFound) {
      // "Not found" does not come here; it goes on to the progress test and, if the pending count
      // fell, to a still shorter conversion. Other failures end the loop.
      break;
    }
    // A conversion that does not lower the pending count cannot make progress.
    if (segments.flag >= pending) break;
  }
  // With no pending segment, or a reading of a single segment, no shorter conversion remains, and
  // the state records that.
  if (segments.flag == 0 || segments.segmentCount == 1) state.conversionExhausted = 1;
  return kResultSuccess;
}

// The width toggle of the display reading. In navigation mode, full-width digits with long-vowel
// marks become an ASCII digit form with "-" at the front of the list.
EngineResult KanaCandidateBuilder::addKanaDigitForm(KanaBuildRequest& r) {
  InputRecord& input = *r.input;
  SuggestionEntryList* output = r.request->candidates;
  if (input.keyCursor == 0 || r.added >= r.pageSize || r.shortReading != 0 ||
      (state_.sources.requestFlags & kDisplayWidthDone) != 0 || services_.bridge == nullptr ||
      services_.bridge->isWideSymbolText(input.keyText.data()) == kResultSuccess)
    return kResultSuccess;
  char16_t toggled[kInputBufferUnits] = {};
  unicodeToggleWidth(input.displayReading, toggled);
  // Filled in only when no earlier step has set the length, so an existing value is kept.
  if (r.readingLength == 0) r.readingLength = unitsOf(input.displayReading);

  char16_t digits[kInputBufferUnits] = {};
  bool digitForm = false;
  if (services_.navigation.naviEnabled() != 0 && services_.navigation.naviDatabaseLoaded() != 0 &&
      services_.navigation.database() != nullptr && r.readingLength != 0) {
    // Works unit by unit, taking the ASCII digit from whichever side has it: the toggled text or
    // the original. If the toggled text is 0, 3, U+FF70, 1, the result is "03-1". At least one
    // mark is needed, since digits alone leave digitForm false, and a unit of another sort cancels
    // the form.
    for (uint64_t i = 0; i < r.readingLength && i + 1 < kInputBufferUnits; ++i) {
      const char16_t unit = toggled[i];
      if (unit >= u'0' && unit <= u'9') {
        digits[i] = unit;
      } else if (unit >= 0xFF10 && unit <= 0xFF19) {
        digits[i] = input.displayReading[i];
      } else if (unit == kLongVowelMark) {
        digits[i] = u'-';
        digitForm = true;
      } else {
        digitForm = false;
        break;
      }
    }
  }
  if (digitForm) {
    const uint64_t length = unitsOf(digits);
    // An equal entry further down is removed first, so that the form moves to the front rather
    // than appearing twice. The loop must end after the erase, which invalidates its iterator.
    for (auto it = output->begin(); it != output->end(); ++it) {
      SuggestionEntry* entry = *it;
      // Starts unequal, so an entry is removed only if the comparison itself has written 0.
      int32_t difference = 1;
      if (entry != nullptr && entry->text.length() == length &&
          ZOMStrings_CompareNoCaseN16(entry->text.data(), digits, length, 1, &difference) == 0 &&
          difference == 0) {
        delete entry;
        output->erase(it);
        break;
      }
    }
    auto* entry = createEngineObject<SuggestionEntry>(kDigitFormKind, digits, length, -1);
    if (entry == nullptr) return r.status = reported(kResultOutOfMemory, __LINE__);
    // Insertion can allocate and throw. Until it succeeds the list does not own the entry, so it
    // has to be deleted here.
    try {
      output->insert(output->begin(), entry);
    } catch (...) {
      delete entry;
      return r.status = reported(kResultOutOfMemory, __LINE__);
    }
    return kResultSuccess;
  }
  // Without a digit form the toggled reading is offered as an ordinary candidate, and the bit is
  // set once it has been taken.
  const uint8_t continuation =
      !output->empty() && r.pageSize > output->size() && state_.sources.candidatePageCount != 0;
  const size_t before = output->size();
  if (steps_.addCandidate(toggled, output, &input, kDigitFormKind, continuation, 0, -1) ==
      kResultSuccess) {
    r.added += output->size() - std::min(before, output->size());
    state_.sources.requestFlags |= kDisplayWidthDone;
  }
  return kResultSuccess;
}

void KanaCandidateBuilder::addKanaLetterPredictions(KanaBuildRequest& r) {
  InputRecord& input = *r.input;
  if (r.inputType != kRomajiType || state_.conversion.letterPredictionEnabled == 0 ||
      input.keyCursor == 0)
    return;
  // A single key for which the phrase lookup answers 1 gets no letter predictions.
  if (input.keyCursor == 1 && services_.bridge != nullptr) {
    uint8_t phraseFlag = 0;
    uint64_t keyId = 0;
    if (services_.bridge->lookupPhrase(input.keyBuffer, 1, &phraseFlag, &keyId, nullptr) == 1)
      return;
  }
  if (r.request->page != 0 || input.keyCount == 0 || input.compositionType != 1 ||
      (r.request->flags & kRequestNoLetterPredictions) != 0)
    return;
  // The keyed node may be absent or carry no token; both cases give a spell flag of 0.
  const Token* token = r.keyed != nullptr ? r.keyed->token() : nullptr;
  const uint8_t spell = token != nullptr && token->kind() == kKeyedSpellKind ? 1 : 0;
  // The entries go straight to the request and r.added is not raised, so no source that measures
  // its room by that count may follow this call.
  steps_.addLetterPredictions(&input, spell, r.dictionaryId, r.request);
}
