// Reads arbitrary bytes as the auto-text store's own file and as a language file. Whatever the
// store keeps must answer every lookup without a read outside a buffer, keep its two orders, save,
// and read back from its saved file entry for entry.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <tuple>
#include <vector>

#include "DictionaryExtrasFuzzSetup.h"
#include "engine/dictionary/AutoTextStore.h"

namespace {

using Fields = std::vector<std::tuple<uint32_t, int32_t, uint8_t, std::u16string, std::u16string>>;

// The same input is tried by two routes, first as the user's own file and then as a language file
// merged into a second store. After each load, merge or removal the store's two orders and its
// lookups are checked again. The save test compares copies of the entry fields, because the
// entries of two stores are separate objects.
Fields fieldsOf(const AutoTextStore& store) {
  Fields fields;
  for (const auto& e : store.byId()) {
    fields.emplace_back(e->id, e->useCount, e->userFlag, e->shortcut, e->expansion);
  }
  return fields;
}

void exercise(AutoTextStore& store) {
  const auto& order = store.byShortcut();
  CHECK(order.size() == store.byId().size());
  for (size_t i = 0; i < order.size(); ++i) {
    // An entry records its own index in the shortcut order, so entries behind an insertion or
    // removal have to be renumbered.
    CHECK(order[i]->position == i);
    // The strict comparison also rules out two entries with the same shortcut.
    if (i > 0) CHECK(order[i - 1]->shortcut < order[i]->shortcut);
  }
  for (size_t i = 1; i < store.byId().size(); ++i) {
    CHECK(store.byId()[i - 1]->id < store.byId()[i]->id);
  }
  for (const AutoTextEntry* entry : order) {
    const WordId id = makeWordId(entry->id, kDictionaryAutoText);
    // The buffer has a fixed size, so a shortcut or expansion the store keeps has to fit into it.
    char16_t text[kAutoTextWordUnits];
    CHECK(store.getShortcutText(id, text) == kResultSuccess);
    CHECK(store.getExpansionText(id, text) == kResultSuccess);
    std::vector<AutoTextCandidate> candidates;
    store.collectCandidates(entry->shortcut.c_str(), 3, &candidates, nullptr);
    std::vector<WordId> ids;
    store.collectIdsByPrefix(entry->shortcut.c_str(), &ids);
    AutoTextRecord record;
    store.getEntry(entry->shortcut.c_str(), &record, nullptr);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ExtrasFuzzSetup setup;
  if (!setup.folder.ok()) return 0;
  setup.clear();
  if (!setup.writeScrambled("Dictionaries/User.vqr", data, size)) return 0;
  const std::string base = setup.folder.file("");
  AutoTextStore store;
  store.setEnabled(1);
  store.load(base.c_str());
  exercise(store);
  const std::string folder = setup.folder.file("Dictionaries");
  store.addEntry(u"fz", u"fuzz", 1, 0, 0);
  // Taken after the addition, so the saved file has to bring back "fz" as well, beside whatever
  // was loaded.
  const Fields before = fieldsOf(store);
  if (store.save(folder.c_str()) == kResultSuccess) {
    AutoTextStore again;
    again.setEnabled(1);
    CHECK(again.load(base.c_str()) == kResultSuccess);
    CHECK(fieldsOf(again) == before);
  }
  if (!setup.writeScrambled("en-US_fuzz.vqr", data, size)) return 0;
  AutoTextStore merged;
  merged.setEnabled(1);
  merged.mergeLanguageFiles(base.c_str(), "en-US");
  exercise(merged);
  std::vector<WordId> removed;
  uint32_t count = 0;
  merged.removeEntriesOfFile(base.c_str(), "en-US_fuzz.vqr", &removed, &count);
  // The ids and the count are reported separately and have to agree. The check that follows shows
  // whether the remaining entries still have correct positions.
  CHECK(count == removed.size());
  exercise(merged);
  return 0;
}
