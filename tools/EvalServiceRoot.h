// What the evaluation tools that type through the service's request layer share: their command
// line, their set file, and a temporary service root holding a copy of a data folder, on which
// the service is started in the language and input mode measured.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace evaltool {

// The service's language and input mode of Japanese typed in kana.
constexpr int kJapanese = 1;
constexpr int kKanaInput = 9;

// <data folder> <set.tsv> [--show N] [--limit N] [--learn <picks.tsv>]
struct Options {
  std::string data;
  std::string set;
  std::string learn;  // a set whose items are picked before the set is measured; empty: none
  size_t show = 0;
  size_t limit = SIZE_MAX;
};
std::optional<Options> parseOptions(int argc, char** argv);

// The first `limit` items of the set, read by `read(stream, items, error)`; false with a message
// naming the set when it cannot be read, holds a bad line or no item.
template <typename Item, typename Read>
bool loadSet(const Options& options, Read read, std::vector<Item>* items, std::string& error) {
  std::ifstream in(options.set, std::ios::binary);
  if (!in) {
    error = options.set + ": cannot be read";
    return false;
  }
  if (!read(in, items, error)) {
    error = options.set + ": " + error;
    return false;
  }
  if (items->size() > options.limit) items->resize(options.limit);
  if (items->empty()) {
    error = options.set + ": no items";
    return false;
  }
  return true;
}

// Types `kana` whole, one UTF-16 unit a key, on the started service, picks `surface` where the
// first `pageSize` candidates hold it (the engine learns it, as from a user), and empties the
// input; whether it was picked.
bool pickWhole(const std::u16string& kana, const std::string& surface, size_t pageSize);

// A temporary service root (under the temporary folder, named after the tool) holding a copy of
// the data folder; removed with the object. The data folder is never written.
class ServiceRoot {
 public:
  ~ServiceRoot();
  const std::filesystem::path& path() const { return root_; }

  // Makes the root and starts the service on it (its log lines dropped) in the language, with the
  // input mode set; false with a message, the service shut down again.
  bool startService(const std::string& tool, const std::string& data, int language, int mode,
                    std::string& error);

 private:
  std::filesystem::path root_;
};

}  // namespace evaltool
