// Small writers of text key map files for the keyboard tests.
#pragma once

#include <initializer_list>
#include <string>

#include "support/ZOMTempDir.h"

namespace keymaptest {

// The lines, each ended by a line feed.
inline std::string lines(std::initializer_list<std::string> items) {
  std::string text;
  for (const std::string& item : items) text += item + "\n";
  return text;
}

// Writes name into dir with the lines and returns its path.
inline std::string writeKeyMap(const zomtest::TempDir& dir, const std::string& name,
                               std::initializer_list<std::string> items) {
  const std::string path = dir / name;
  zomtest::writeFile(path, lines(items));
  return path;
}

}  // namespace keymaptest

#include <array>
#include <deque>
#include <vector>

#include "KeyboardLayout.h"

namespace keymaptest {

// A KeyboardLayout whose keys, codes and texts the test owns.
class OwnedLayout {
 public:
  OwnedLayout(std::string tag, std::string name, std::string subname, uint32_t keyboardType,
              uint32_t id = 0)
      : tag_(std::move(tag)), name_(std::move(name)), subname_(std::move(subname)) {
    layout_.descriptor = {id, tag_.c_str(), nullptr, name_.c_str(), subname_.c_str(), keyboardType};
  }

  // The codes get the flags in order (missing flags: 0).
  OwnedLayout& key(uint32_t id, uint32_t keyCode, const std::u16string& characters,
                   std::array<uint32_t, 4> geometry = {}, std::vector<uint32_t> flags = {}) {
    std::vector<LayoutCode>& codes = codes_.emplace_back();
    for (size_t i = 0; i < characters.size(); ++i) {
      codes.push_back({characters[i], i < flags.size() ? flags[i] : 0});
    }
    keys_.push_back({id, keyCode, codes.size(), nullptr, 0, {}});
    for (int g = 0; g < 4; ++g) keys_.back().geometry[g] = geometry[g];
    return *this;
  }

  OwnedLayout& qualifier(std::string qualifier) {
    qualifier_ = std::move(qualifier);
    layout_.descriptor.languageQualifier = qualifier_.c_str();
    return *this;
  }

  KeyboardLayout& layout() {
    for (size_t k = 0; k < keys_.size(); ++k) {
      keys_[k].codes = codes_[k].empty() ? nullptr : codes_[k].data();
    }
    layout_.keyCount = keys_.size();
    layout_.keys = keys_.empty() ? nullptr : keys_.data();
    layout_.updateKeyFlags();
    return layout_;
  }
  const LayoutDescriptor& descriptor() const { return layout_.descriptor; }

 private:
  std::string tag_;
  std::string qualifier_;
  std::string name_;
  std::string subname_;
  std::deque<std::vector<LayoutCode>> codes_;
  std::vector<LayoutKey> keys_;
  KeyboardLayout layout_{};
};

inline std::u16string charactersOf(const LayoutKey& key) {
  std::u16string text;
  for (uint64_t c = 0; c < key.codeCount; ++c) text += key.codes[c].character;
  return text;
}

}  // namespace keymaptest
