// Conversion candidates over the default Simplified Chinese data, typed in Pinyin through the
// engine's own core.
//
// Segmentation: the phrase-segmentation candidate of a seven-syllable input with every phrase slot
// emptied first (cold), and of the same input with an eighth syllable after the seven were built
// (one more syllable: the kept slots are reused). Pages: page 0 of a reading (conversion, scoring,
// the page taken and recorded, its entries), the next page taken from what the lists still hold,
// and page 0 replayed from its record without the converter.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "DefaultDataSession.h"
#include "engine/cjk/CjkBridge.h"
#include "engine/cjk/CjkTypes.h"
#include "engine/core/EngineCore.h"
#include "engine/core/PredictionCore.h"
#include "engine/corebuilders/CoreCandidateForms.h"
#include "engine/corebuilders/CoreChineseCandidateBuilder.h"
#include "engine/corebuilders/CoreConversionPages.h"
#include "engine/corebuilders/CoreConversionScoring.h"
#include "input/SuggestionEntry.h"
#include "support/ZOMTempDir.h"
#include "support/ZOMTestContext.h"

namespace {

// Times candidate building for fixed Pinyin inputs on a real engine session. ChineseCore opens the
// session, turns key strings into prepared input records and wraps the two steps of a page:
// firstPage converts and scores into the core's shared lists, then nextPage takes a page from
// those lists. The benchmarks differ mainly in which shared state they reset before the timed part
// and which they leave in place. Entries delivered to an output list belong to the benchmark,
// which releases them after each use.
constexpr uint8_t kChinese = kLanguageSimplifiedChinese;
constexpr uint16_t kPageSize = 10;
constexpr const char16_t* kSeven = u"womendoushizhongguoren";
constexpr const char16_t* kEight = u"womendoushizhongguorenmin";
constexpr const char16_t* kReading = u"shi";

// The list holds owning raw pointers, so clearing it alone would leak the entries. It can be
// filled again afterwards.
void release(SuggestionEntryList* list) {
  for (SuggestionEntry* entry : *list) delete entry;
  list->clear();
}

// A session on a copy of the default data with Simplified Chinese typed in Pinyin.
class ChineseCore {
 public:
  // Any failing step returns early and leaves prediction_ null, which is how ready() recognizes a
  // core that cannot be used.
  ChineseCore() {
    session_ =
        std::make_unique<sessiontest::DefaultDataSession>(IME_DEFAULT_DATA_DIR, dir_ / "data");
    if (session_->open() != kResultSuccess || session_->chooseLanguage(kChinese) != kResultSuccess)
      return;
    // Asked for only after the language is chosen, and the input mode is set before the prediction
    // core is taken from it.
    EngineCore* core = session_->session().engineCore();
    if (core->setInputMode(kInputTypePinyin) != kResultSuccess) return;
    prediction_ = core->predictionCore();
  }

  PredictionCore* prediction() const { return prediction_; }

  // False, with the benchmark skipped, when the data did not open.
  bool ready(benchmark::State& state) const {
    if (prediction_ == nullptr) state.SkipWithError("the default Chinese data does not open");
    return prediction_ != nullptr;
  }

  // Stores the keys both in the raw buffer and as text, with the cursor after the last key, before
  // the preparation step reads the record. The benchmarks call this ahead of their loops, so the
  // preparation is not part of the measured time.
  std::unique_ptr<InputRecord> typed(const char16_t* keys) {
    auto record = std::make_unique<InputRecord>();
    const std::u16string text = keys;
    // Copies without a terminator or a bounds check: keyCount marks the end, and the keys must fit
    // the record's buffer.
    std::copy(text.begin(), text.end(), record->keyBuffer);
    record->keyCount = record->keyCursor = text.size();
    record->keyText.assign(text.c_str(), text.size());
    uint8_t needs = 0;
    coreInputKeyPreparation(*prediction_).prepareInputKeys(record.get(), &needs, 1);
    return record;
  }

  // Describes a request without running it. The count pointer is kept in the result, so the
  // caller's variable must live until the collection is done. The lists are the ones firstPage
  // fills, and the page goes into the working candidates that nextPage then reads.
  PageCollection page(const char16_t* keys, uint16_t* count, uint32_t index) {
    PageCollection p;
    p.keys = keys;
    p.candidates = prediction_->workingCandidates();
    p.lists = prediction_->conversionState().lists;
    p.kind = 1;
    p.dictionaryId = kChinese;
    p.wanted = kPageSize;
    p.count = count;
    p.sort = 1;
    p.record = 1;
    p.pageIndex = index;
    return p;
  }

  // Converts the record into the lists and delivers page 0.
  bool firstPage(InputRecord* record, SuggestionEntryList* output) {
    ConversionCandidateState& state = prediction_->conversionState();
    // Lists, remembered keys and recorded pages are all dropped, so that each call starts from the
    // same state and no result of an earlier call stands in for the conversion.
    state.primary().clear();
    state.secondary().clear();
    state.lastConvertedKeys.release();
    prediction_->sourceState().candidatePages.clear();
    prediction_->sourceState().candidatePageCount = 0;
    uint8_t sequences = 0, marked = 0, third = 0;
    int32_t more = 0;
    // The secondary list is passed before the primary one, and only the primary list is scored
    // below.
    if (prediction_->cjkBridge()->buildChineseCandidates(
            record, &state.secondary(), &state.primary(), &sequences, 0, &marked, kChinese, 0,
            &third, &more, 0) != kResultSuccess) {
      return false;
    }
    // Scoring has to come before the page is taken, since later scores could not change entries
    // already delivered.
    conversionScoring(*prediction_)
        .scoreCandidatesWithContext(0, nullptr, &state.primary(), kChinese);
    return nextPage(record, 0, output);
  }

  // Takes the page from the lists as they stand, without converting, so firstPage must have run
  // for the same record. Returns false when the collection fails or the page is empty. Entries are
  // appended to output, which the caller releases.
  bool nextPage(InputRecord* record, uint32_t index, SuggestionEntryList* output) {
    uint16_t count = 0;
    CoreConversionPages pages(*prediction_);
    // The keys are fixed to kReading, so the record passed in must have been typed from that same
    // reading.
    if (pages.collectConversionCandidates(page(kReading, &count, index)) != kResultSuccess)
      return false;
    pages.appendSuggestionEntries(prediction_->workingCandidates(), count, 1, 0, output, record);
    // The working candidates are the source of the entries just appended, so they can be reset
    // only after that call.
    prediction_->resetCandidates();
    return count != 0;
  }

 private:
  // Members are destroyed in reverse order: the session goes first, while its data folder and the
  // system context still exist. prediction_ is borrowed from the session and must not be deleted.
  zomtest::ScopedSystemContext context_;
  zomtest::TempDir dir_;
  std::unique_ptr<sessiontest::DefaultDataSession> session_;
  PredictionCore* prediction_ = nullptr;
};

void BM_SegmentationCold(benchmark::State& state) {
  ChineseCore chinese;
  if (!chinese.ready(state)) return;
  PredictionCore* prediction = chinese.prediction();
  auto record = chinese.typed(kSeven);
  SuggestionEntryList output;
  for (auto _ : state) {
    // Emptied in every iteration, because the slots filled by the previous one would otherwise be
    // reused. The reset and the release of the output are part of the measured time.
    prediction->conversionWorkingState().resetPhraseSlots(0);
    benchmark::DoNotOptimize(CoreChineseCandidateBuilder(*prediction)
                                 .buildSegmentationCandidate(record.get(), kChinese, &output));
    release(&output);
  }
}
BENCHMARK(BM_SegmentationCold)->Unit(benchmark::kMicrosecond);

void BM_SegmentationOneMoreSyllable(benchmark::State& state) {
  ChineseCore chinese;
  if (!chinese.ready(state)) return;
  PredictionCore* prediction = chinese.prediction();
  auto seven = chinese.typed(kSeven);
  auto eight = chinese.typed(kEight);
  SuggestionEntryList output;
  for (auto _ : state) {
    state.PauseTiming();
    // After the first iteration the slots come from the eight-syllable input. Resetting and
    // building the seven again, with the timer stopped, gives each timed call the same starting
    // point.
    prediction->conversionWorkingState().resetPhraseSlots(0);
    CoreChineseCandidateBuilder(*prediction)
        .buildSegmentationCandidate(seven.get(), kChinese, &output);
    release(&output);
    state.ResumeTiming();
    benchmark::DoNotOptimize(CoreChineseCandidateBuilder(*prediction)
                                 .buildSegmentationCandidate(eight.get(), kChinese, &output));
    state.PauseTiming();
    release(&output);
    // The library stops the timer itself when the loop ends, so it must be running again by then.
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SegmentationOneMoreSyllable)->Unit(benchmark::kMicrosecond);

void BM_PageZero(benchmark::State& state) {
  ChineseCore chinese;
  if (!chinese.ready(state)) return;
  auto record = chinese.typed(kReading);
  SuggestionEntryList output;
  for (auto _ : state) {
    // Leaving a benchmark loop early is allowed only after SkipWithError. firstPage clears its own
    // state, so each iteration converts anew.
    if (!chinese.firstPage(record.get(), &output)) return state.SkipWithError("nothing converts");
    release(&output);
  }
}
BENCHMARK(BM_PageZero)->Unit(benchmark::kMicrosecond);

void BM_NextPage(benchmark::State& state) {
  ChineseCore chinese;
  if (!chinese.ready(state)) return;
  auto record = chinese.typed(kReading);
  SuggestionEntryList output;
  for (auto _ : state) {
    state.PauseTiming();
    // Repeated for each iteration because taking page 1 changes what the next request would find;
    // only the page with index 1 is timed.
    const bool converted = chinese.firstPage(record.get(), &output);
    release(&output);
    state.ResumeTiming();
    if (!converted || !chinese.nextPage(record.get(), 1, &output))
      return state.SkipWithError("no second page");
    state.PauseTiming();
    release(&output);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_NextPage)->Unit(benchmark::kMicrosecond);

void BM_PageZeroReplayed(benchmark::State& state) {
  ChineseCore chinese;
  if (!chinese.ready(state)) return;
  PredictionCore* prediction = chinese.prediction();
  auto record = chinese.typed(kReading);
  SuggestionEntryList output;
  // Runs once, outside the loop, to fill the page record that the replay reads.
  if (!chinese.firstPage(record.get(), &output)) return state.SkipWithError("nothing converts");
  release(&output);
  // A reference into the core's own storage. Calling firstPage again would clear candidatePages
  // and leave it dangling, so the loop must only replay.
  const std::vector<CandidateWithText>& recorded = prediction->sourceState().candidatePages[0];
  for (auto _ : state) {
    uint16_t count = 0;
    benchmark::DoNotOptimize(CoreConversionPages(*prediction)
                                 .emitCachedCandidates(record.get(), &recorded,
                                                       prediction->workingCandidates(), kChinese,
                                                       &count, &output, 0, kPageSize));
    release(&output);
  }
}
BENCHMARK(BM_PageZeroReplayed)->Unit(benchmark::kMicrosecond);

}  // namespace
