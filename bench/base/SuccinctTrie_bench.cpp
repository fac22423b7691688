// SuccinctTrie beside marisa-trie on the same key sets: image size, build time, exact lookup in
// sorted and in shuffled order, and predictive search per key.
//
// Key sets (Debian packages, read at run time; a missing one skips its benchmarks):
//   english  /usr/share/dict/american-english-insane (wamerican-insane), one word a line
//   chinese  /usr/share/rime-data/essay.txt (rime-essay), "word<TAB>weight" lines
// Both tries use their default configuration (3 layers, cache level 0x200, text tail, weight
// order). The image sizes are reported as counters of the build benchmarks.
#include <benchmark/benchmark.h>
#include <marisa.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "trie/SuccinctTrie.h"

namespace {

// Loads word lists into memory and times two trie implementations over them through the same
// templated bodies. registerAll enters the benchmarks during static initialization; each body
// first calls skipWithoutData, which loads the key set on first use. Builds are timed from the
// file-order keys and weights, while searches query the distinct keys against a trie that
// builtTrie makes once per implementation and data set. Both caches find their slot from the
// dataset's address, so a Dataset passed around must be an element of kDatasets, not a copy. Entry
// i of weights belongs to entry i of keys.
struct KeySet {
  std::vector<std::string> keys;  // file order
  std::vector<float> weights;
  std::vector<std::string> sorted;    // distinct keys, byte order
  std::vector<std::string> shuffled;  // distinct keys, fixed random order
};

// A file that cannot be opened makes the first getline fail, so the result is an empty set, which
// skipWithoutData tests for. Repeated lines stay in keys and are dropped only from sorted and
// shuffled.
KeySet loadKeySet(const char* path, bool weighted) {
  KeySet set;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    // getline leaves the carriage return of a CRLF line end in place, where it would become part
    // of the key.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    float weight = 1.0f;
    if (weighted) {
      const size_t tab = line.find('\t');
      if (tab != std::string::npos) {
        // The weight has to be read before the resize cuts it off. For "word", a tab and "250",
        // the tab is at 4, strtof starts at 5 and gives 250, and the key becomes "word". Text that
        // is not a number gives 0, and a line without a tab keeps 1.
        weight = std::strtof(line.c_str() + tab + 1, nullptr);
        line.resize(tab);
      }
    }
    // Tested after the cut, so that a line starting with a tab is dropped too. Skipping both
    // push_back calls keeps keys and weights the same length.
    if (line.empty()) continue;
    set.keys.push_back(line);
    set.weights.push_back(weight);
  }
  set.sorted = set.keys;
  std::sort(set.sorted.begin(), set.sorted.end());
  // unique removes only neighbouring duplicates, so it relies on the sort before it.
  set.sorted.erase(std::unique(set.sorted.begin(), set.sorted.end()), set.sorted.end());
  set.shuffled = set.sorted;
  // The fixed seed repeats the same order from run to run with the same standard library, which
  // keeps shuffled timings comparable.
  std::shuffle(set.shuffled.begin(), set.shuffled.end(), std::mt19937(12345));
  return set;
}

struct Dataset {
  const char* name;
  const char* path;
  bool weighted;
};

const Dataset kDatasets[] = {
    {"english", "/usr/share/dict/american-english-insane", false},
    {"chinese", "/usr/share/rime-data/essay.txt", true},
};

// Loads on the first request and returns the same object from then on. An empty set is kept as
// well, so a missing file is not tried again for each benchmark.
const KeySet& keySet(const Dataset& dataset) {
  static std::vector<std::unique_ptr<KeySet>> loaded(std::size(kDatasets));
  const size_t index = &dataset - kDatasets;
  if (!loaded[index])
    loaded[index] = std::make_unique<KeySet>(loadKeySet(dataset.path, dataset.weighted));
  return *loaded[index];
}

// The two tries behind one interface, so each benchmark body is written once.
struct OurTrie {
  SuccinctTrie trie;
  void build(const KeySet& set) {
    TrieKeyBatch batch;
    for (size_t i = 0; i < set.keys.size(); ++i) {
      batch.push(set.keys[i].data(), set.keys[i].size(), set.weights[i]);
    }
    trie.build(batch, 0);
  }
  uint64_t imageSize() const { return trie.ioSize(); }
  uint64_t numKeys() const { return trie.numKeys(); }
  // Refers to the trie without owning it, so it must not outlive the trie. One cursor serves all
  // queries of a searcher, and setQuery has to come before each search.
  struct Searcher {
    const SuccinctTrie& trie;
    TrieCursor cursor;
    bool lookup(const std::string& key) {
      cursor.setQuery(key.data(), key.size());
      return trie.lookup(cursor);
    }
    // Counts matches by calling the search until it returns false; the cursor carries the position
    // from one call to the next.
    size_t predict(const std::string& prefix) {
      cursor.setQuery(prefix.data(), prefix.size());
      size_t found = 0;
      while (trie.predictiveSearch(cursor)) ++found;
      return found;
    }
  };
  Searcher searcher() const { return Searcher{trie, {}}; }
};

// Offers the same member names as OurTrie, since the benchmark templates call them without a
// common base class. A change to one interface has to be made in both.
struct MarisaTrie {
  marisa::Trie trie;
  void build(const KeySet& set) {
    marisa::Keyset keyset;
    for (size_t i = 0; i < set.keys.size(); ++i) {
      keyset.push_back(set.keys[i].data(), set.keys[i].size(), set.weights[i]);
    }
    trie.build(keyset);
  }
  uint64_t imageSize() const { return trie.io_size(); }
  uint64_t numKeys() const { return trie.num_keys(); }
  struct Searcher {
    const marisa::Trie& trie;
    marisa::Agent agent;
    bool lookup(const std::string& key) {
      agent.set_query(key.data(), key.size());
      return trie.lookup(agent);
    }
    size_t predict(const std::string& prefix) {
      agent.set_query(prefix.data(), prefix.size());
      size_t found = 0;
      while (trie.predictive_search(agent)) ++found;
      return found;
    }
  };
  // The returned temporary is constructed directly in the caller's variable, so the agent is
  // neither copied nor moved.
  Searcher searcher() const { return Searcher{trie, {}}; }
};

// Each Trie type gets its own static vector, so the two implementations never share a slot.
// Callers fetch the trie before their timed loop, which keeps this build out of the search times.
template <typename Trie>
const Trie& builtTrie(const Dataset& dataset) {
  static std::vector<std::unique_ptr<Trie>> built(std::size(kDatasets));
  const size_t index = &dataset - kDatasets;
  if (!built[index]) {
    built[index] = std::make_unique<Trie>();
    built[index]->build(keySet(dataset));
  }
  return *built[index];
}

// A caller must return at once on true: with no keys, the per-key counters would divide by zero.
bool skipWithoutData(benchmark::State& state, const Dataset& dataset) {
  if (!keySet(dataset).keys.empty()) return false;
  state.SkipWithError((std::string(dataset.path) + " is missing").c_str());
  return true;
}

template <typename Trie>
void BM_Build(benchmark::State& state, const Dataset* dataset) {
  if (skipWithoutData(state, *dataset)) return;
  const KeySet& set = keySet(*dataset);
  uint64_t imageSize = 0;
  uint64_t numKeys = 0;
  for (auto _ : state) {
    // A new trie each time keeps iterations independent. Its destruction and the filling of the
    // key batch fall inside the measured time.
    Trie trie;
    trie.build(set);
    imageSize = trie.imageSize();
    numKeys = trie.numKeys();
  }
  state.counters["keys"] = static_cast<double>(numKeys);
  state.counters["image_bytes"] = static_cast<double>(imageSize);
  state.counters["bytes_per_key"] = static_cast<double>(imageSize) / static_cast<double>(numKeys);
}

template <typename Trie>
void BM_Lookup(benchmark::State& state, const Dataset* dataset, bool shuffled) {
  if (skipWithoutData(state, *dataset)) return;
  const KeySet& set = keySet(*dataset);
  const std::vector<std::string>& keys = shuffled ? set.shuffled : set.sorted;
  auto searcher = builtTrie<Trie>(*dataset).searcher();
  size_t found = 0;
  for (auto _ : state) {
    for (const std::string& key : keys) found += searcher.lookup(key);
  }
  // Each hit adds 1, so 1000 keys over 5 iterations must give exactly 5000. Using the sum here
  // also keeps the lookups from being optimized away.
  if (found != keys.size() * state.iterations()) state.SkipWithError("a key was not found");
  state.SetItemsProcessed(static_cast<int64_t>(keys.size() * state.iterations()));
}

template <typename Trie>
void BM_Predictive(benchmark::State& state, const Dataset* dataset) {
  if (skipWithoutData(state, *dataset)) return;
  const KeySet& set = keySet(*dataset);
  auto searcher = builtTrie<Trie>(*dataset).searcher();
  size_t results = 0;
  for (auto _ : state) {
    for (const std::string& key : set.shuffled) results += searcher.predict(key);
  }
  state.SetItemsProcessed(static_cast<int64_t>(set.shuffled.size() * state.iterations()));
  // A key counts as a completion of itself. For the keys a, ab and abc the searches give 3, 2 and
  // 1 results, so the counter is 6 / 3 = 2.
  state.counters["results_per_key"] =
      static_cast<double>(results) / static_cast<double>(set.shuffled.size() * state.iterations());
}

template <typename Trie>
void registerAll(const char* implementation) {
  for (const Dataset& dataset : kDatasets) {
    const std::string suffix = std::string("/") + dataset.name + "/" + implementation;
    // Names come out as "Build/english/succinct". The address stays valid after the loop because
    // the loop variable refers to an element of the static array.
    benchmark::RegisterBenchmark(("Build" + suffix).c_str(), BM_Build<Trie>, &dataset)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark(("LookupSorted" + suffix).c_str(), BM_Lookup<Trie>, &dataset,
                                 false)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("LookupShuffled" + suffix).c_str(), BM_Lookup<Trie>, &dataset,
                                 true)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("PredictivePerKey" + suffix).c_str(), BM_Predictive<Trie>,
                                 &dataset)
        ->Unit(benchmark::kMillisecond);
  }
}

// Initializing this constant is what runs the registration, before main can start the benchmarks.
const bool kRegistered = [] {
  registerAll<OurTrie>("succinct");
  registerAll<MarisaTrie>("marisa");
  return true;
}();

}  // namespace
