// The navigation word database's life cycle, candidates, selections and learning.
#include "engine/cjk/NaviWordDatabase.h"

#include <algorithm>
#include <new>

#include "EngineAllocation.h"
#include "engine/cjk/NaviText.h"
#include "input/SuggestionEntry.h"

namespace {

// Strictly above 2, so a word moves to the front from its third recorded choice on.
constexpr uint16_t kFrequentAbove = 2;

// The sum is formed in 32 bits because two 16-bit values can reach 131070. Callers add 1 or a
// 16-bit count, so the sum itself cannot wrap.
uint16_t saturatingAdd16(uint16_t value, uint32_t add) {
  const uint32_t sum = uint32_t{value} + add;
  return sum > UINT16_MAX ? UINT16_MAX : static_cast<uint16_t>(sum);
}

// Compares against the room left rather than adding first, since a 32-bit sum would wrap before it
// could be tested.
uint32_t saturatingAdd32(uint32_t value, uint32_t add) {
  return value > UINT32_MAX - add ? UINT32_MAX : value + add;
}

// The first record with the id gains one (saturating), or a record {id, 1} is appended.
void countChoice(std::vector<NaviFrequencyRecord>& records, uint32_t id) {
  for (NaviFrequencyRecord& record : records) {
    if (record.entryIndex == id) {
      record.count = saturatingAdd16(record.count, 1);
      return;
    }
  }
  records.push_back({id, 1});
}

}  // namespace

// Bands are tried from the highest down, so the first lower bound not above k selects the right
// one. For k = 30 the band from 11 to 50 gives 11 + 14 * 19 / 39 = 17.8, cut to 17. A k beyond
// 99999 continues the top band's slope past 200, up to the 16-bit limit.
uint16_t naviWeightOfCount(uint32_t k) {
  for (const NaviWeightBand& band : kNaviWeightBands) {
    if (k < band.countFrom) continue;
    const double weight = band.weightFrom + double(band.weightTo - band.weightFrom) *
                                                double(k - band.countFrom) /
                                                double(band.countTo - band.countFrom);
    return weight >= UINT16_MAX ? UINT16_MAX : static_cast<uint16_t>(weight);
  }
  return 0;
}

NaviWordDatabase::NaviWordDatabase() : tables_(new (std::nothrow) NaviTables) {
  if (tables_ == nullptr) gConstructionFailed = 1;
}

NaviWordDatabase::~NaviWordDatabase() = default;

// The new table set is allocated before the lock is taken, and the old one, swapped into the local
// pointer, is destroyed after the lock is released, so neither delays other requests. If the
// allocation fails, the old tables stay while the frequencies and selections are still emptied.
EngineResult NaviWordDatabase::clear() {
  auto empty = std::unique_ptr<NaviTables>(new (std::nothrow) NaviTables);
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (empty != nullptr) tables_.swap(empty);
  std::vector<NaviFrequencyRecord>().swap(frequencies_);
  std::vector<NaviSelectionEntry>().swap(selections_);
  selectedIndex_ = -1;
  if (empty == nullptr) return kResultOutOfMemory;
  return kResultSuccess;
}

void NaviWordDatabase::loadedLanguages(uint8_t* japanese, uint8_t* korean) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (japanese != nullptr) *japanese = tables_->japaneseLoaded;
  if (korean != nullptr) *korean = tables_->koreanLoaded;
}

EngineResult NaviWordDatabase::addCandidate(const char16_t* text, int32_t id,
                                            std::vector<SuggestionEntry*>* list, int32_t keyId) {
  if (text == nullptr || list == nullptr) return kResultMissingObject;
  const size_t length = navitext::boundedLength(text, kNaviTextUnits);
  if (length == 0) return kResultBadArgument;
  if (length >= kNaviTextUnits) return kResultSuccess;
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // Counts are kept per Korean word id or per Japanese written id. Japanese candidates carry a
  // reading id, so the key to look up can differ from the id stored in the entry.
  const uint32_t key = static_cast<uint32_t>(keyId == -1 ? id : keyId);
  bool frequent = false;
  for (const NaviFrequencyRecord& record : frequencies_) {
    if (record.entryIndex == key) {
      frequent = record.count > kFrequentAbove;
      break;
    }
  }
  auto* entry = createEngineObject<SuggestionEntry>(0, text, length, 0);
  if (entry == nullptr) return kResultOutOfMemory;
  // The selection command hands the companion id back with the chosen text.
  entry->companionId = id;
  // Each frequent entry goes ahead of everything already in the list: adding A and then B, both
  // frequent, gives B, A. This overrides the order in which the caller sorted its words.
  if (frequent) {
    list->insert(list->begin(), entry);
  } else {
    list->push_back(entry);
  }
  return kResultSuccess;
}

// Remembers the id even when it is -1 or the text is empty, but records and learns only a real
// choice. The results of learning are ignored, so a word that cannot be learned is still kept as a
// selection.
EngineResult NaviWordDatabase::addSelection(int32_t id, const char16_t* text) {
  if (text == nullptr) return kResultSuccess;
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  selectedIndex_ = id;
  if (id == -1 || text[0] == 0) return kResultSuccess;
  NaviSelectionEntry entry{};
  entry.id = id;
  // Stopping at 19 units leaves the last one as the terminator, already zero because the entry is
  // value-initialised.
  const size_t length = navitext::boundedLength(text, kNaviTextUnits - 1);
  std::copy(text, text + length, entry.text);
  entry.length = static_cast<uint8_t>(length);
  selections_.push_back(entry);
  if (tables_->koreanLoaded != 0 && tables_->japaneseLoaded == 0) {
    learnKoreanWord(selectedIndex_);
  } else if (tables_->japaneseLoaded != 0 && tables_->koreanLoaded == 0) {
    learnJapaneseWord(selectedIndex_, text);
  }
  return kResultSuccess;
}

// Shortens the newest selection by one unit and drops it once its only unit goes. A shortened text
// no longer stands for the chosen word, hence the id of -1.
EngineResult NaviWordDatabase::removeLastSelectionCharacter() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (selections_.empty() || selections_.back().length == 0) return kResultSuccess;
  NaviSelectionEntry& last = selections_.back();
  if (last.length == 1) {
    selections_.pop_back();
    return kResultSuccess;
  }
  --last.length;
  last.text[last.length] = 0;
  last.id = -1;
  return kResultSuccess;
}

EngineResult NaviWordDatabase::copySelections(std::vector<NaviSelectionEntry>* out) {
  if (out == nullptr) return kResultMissingObject;
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  *out = selections_;
  return kResultSuccess;
}

void NaviWordDatabase::clearSelections() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  selections_.clear();
}

int32_t NaviWordDatabase::selectedIndex() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return selectedIndex_;
}

void NaviWordDatabase::clearSelection() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  selectedIndex_ = -1;
}

// Raises the live weight, which affects ranking at once, and the frequency record, which can be
// exported and applied to tables loaded later.
EngineResult NaviWordDatabase::learnKoreanWord(int32_t id) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (id < 0 || static_cast<size_t>(id) >= tables_->postings.size()) return kNaviNoText;
  NaviWordPostings& word = tables_->postings[static_cast<size_t>(id)];
  word.weight = saturatingAdd16(word.weight, 1);
  countChoice(frequencies_, static_cast<uint32_t>(id));
  return kResultSuccess;
}

// The id only serves to reject -1; the record learned is found from the text, because weights and
// counts belong to written forms.
EngineResult NaviWordDatabase::learnJapaneseWord(int32_t id, const char16_t* text) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (id == -1) return kNaviNoText;
  if (tables_->writtenTrie.empty()) return kResultNotInitialised;
  if (text == nullptr) return kResultMissingObject;
  int32_t written = -1;
  if (japaneseWrittenId(text, &written) != kResultSuccess || written < 0 ||
      static_cast<size_t>(written) >= tables_->writtenWeights.size()) {
    return kResultNotInitialised;
  }
  uint32_t& weight = tables_->writtenWeights[static_cast<size_t>(written)];
  weight = saturatingAdd32(weight, 1);
  countChoice(frequencies_, static_cast<uint32_t>(written));
  return kResultSuccess;
}

void NaviWordDatabase::setFrequencies(const std::vector<NaviFrequencyRecord>& records) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  frequencies_ = records;
}

EngineResult NaviWordDatabase::exportFrequencies(std::vector<NaviFrequencyRecord>* records) {
  if (records == nullptr) return kResultMissingObject;
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  *records = frequencies_;
  return kResultSuccess;
}

// Counts are added to the present weights, not set, so each further run over the same tables adds
// them again. Records whose index lies beyond the loaded table are passed over. The caller must
// hold the mutex, as it guards the frequency list.
void NaviWordDatabase::applyFrequenciesTo(NaviTables& tables) const {
  for (const NaviFrequencyRecord& record : frequencies_) {
    if (tables.koreanLoaded != 0 && record.entryIndex < tables.postings.size()) {
      NaviWordPostings& word = tables.postings[record.entryIndex];
      word.weight = saturatingAdd16(word.weight, record.count);
    } else if (tables.japaneseLoaded != 0 && record.entryIndex < tables.writtenWeights.size()) {
      uint32_t& weight = tables.writtenWeights[record.entryIndex];
      weight = saturatingAdd32(weight, record.count);
    }
  }
}

EngineResult NaviWordDatabase::applyKoreanFrequencies() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (tables_->koreanLoaded != 0) applyFrequenciesTo(*tables_);
  return kResultSuccess;
}

EngineResult NaviWordDatabase::applyJapaneseFrequencies() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (tables_->japaneseLoaded != 0) applyFrequenciesTo(*tables_);
  return kResultSuccess;
}

// Frequencies go in before the swap, so no request sees the new tables with unadjusted weights.
// The replaced set leaves in the parameter and is freed once the lock is released.
EngineResult NaviWordDatabase::publish(std::unique_ptr<NaviTables> tables, bool applyFrequencies) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (applyFrequencies) applyFrequenciesTo(*tables);
  tables_.swap(tables);
  return kResultSuccess;
}
