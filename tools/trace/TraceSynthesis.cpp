#include "trace/TraceSynthesis.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>

#include "UnicodeCase.h"

namespace tracesynthesis {

bool fillGeometry(const KeymapDescription& layout, KeyboardGeometry* geometry) {
  const size_t count = layout.keys.size();
  if (count == 0) return false;
  auto* keys = static_cast<KeyRect*>(std::calloc(count, sizeof(KeyRect)));
  auto* rows = static_cast<GeometryRowRecord*>(std::calloc(1, sizeof(GeometryRowRecord)));
  if (keys == nullptr || rows == nullptr) {
    std::free(keys);
    std::free(rows);
    return false;
  }
  uint64_t width = 0, height = 0;
  for (size_t k = 0; k < count; ++k) {
    const KeymapDescription::Key& source = layout.keys[k];
    const uint32_t row = source.geometry[0];
    const uint32_t column = source.geometry[1];
    KeyRect& key = keys[k];
    key.left = static_cast<int32_t>(column) * kKeyWidth + static_cast<int32_t>(row) * kKeyWidth / 2;
    key.top = static_cast<int32_t>(row) * kKeyHeight;
    key.width = static_cast<int32_t>(source.geometry[3]) * kKeyWidth;
    key.height = static_cast<int32_t>(source.geometry[2]) * kKeyHeight;
    key.gap = column == 0 ? 1 : 0;
    key.row = row;
    key.column = column;
    key.index = k;
    key.characters =
        static_cast<char16_t*>(std::malloc(source.codes.size() * sizeof(char16_t) + 1));
    if (key.characters == nullptr) {
      for (size_t j = 0; j <= k; ++j) std::free(keys[j].characters);
      std::free(keys);
      std::free(rows);
      return false;
    }
    for (const LayoutCode& code : source.codes) {
      key.characters[key.characterCount++] = code.character;
    }
    if (key.characterCount != 0) key.characters[0] = unicodeToLowerChar(key.characters[0]);
    width = std::max<uint64_t>(width, static_cast<uint64_t>(key.left) + key.width);
    height = std::max<uint64_t>(height, static_cast<uint64_t>(key.top) + key.height);
  }
  // The first and last key of each row reach past the keyboard's side.
  for (size_t k = 0; k < count; ++k) {
    bool first = true, last = true;
    for (size_t j = 0; j < count; ++j) {
      if (keys[j].row != keys[k].row || j == k) continue;
      if (keys[j].column < keys[k].column) first = false;
      if (keys[j].column > keys[k].column) last = false;
    }
    if (first) keys[k].edgeFlags |= kKeyEdgeOpenLeft;
    if (last) keys[k].edgeFlags |= kKeyEdgeOpenRight;
  }
  rows[0] = {1, 2};
  geometry->reset();
  geometry->setDescription(width, height, 1, rows, count, keys, static_cast<float>(kKeyWidth));
  return true;
}

Trace synthesise(const KeyboardGeometry& geometry, const std::u16string& word, double noise,
                 uint64_t seed) {
  std::mt19937_64 random(seed);
  std::normal_distribution<double> gauss(0.0, noise * kKeyWidth);
  const auto jitter = [&] { return noise > 0 ? gauss(random) : 0.0; };
  std::vector<double> cx, cy;
  const KeyRect* last = nullptr;
  for (const char16_t letter : word) {
    const KeyRect* key = geometry.keyOfCharacter(unicodeToLowerChar(letter), nullptr);
    if (key == nullptr || key == last) continue;
    last = key;
    cx.push_back(key->left + key->width / 2.0 + jitter());
    cy.push_back(key->top + key->height / 2.0 + jitter());
  }
  Trace trace;
  if (cx.empty()) return trace;
  if (cx.size() == 1) {
    cx.push_back(cx[0] + kKeyWidth * 0.1);
    cy.push_back(cy[0]);
  }
  const double step = kKeyWidth / 10.0;
  const auto add = [&](double x, double y) {
    trace.x.push_back(static_cast<float>(x + jitter()));
    trace.y.push_back(static_cast<float>(y + jitter()));
  };
  for (size_t i = 0; i + 1 < cx.size(); ++i) {
    const double dx = cx[i + 1] - cx[i];
    const double dy = cy[i + 1] - cy[i];
    const double length = std::sqrt(dx * dx + dy * dy);
    const int samples = std::max(1, static_cast<int>(length / step));
    for (int s = 0; s < samples; ++s) {
      const double t = static_cast<double>(s) / samples;
      add(cx[i] + t * dx, cy[i] + t * dy);
    }
  }
  add(cx.back(), cy.back());
  return trace;
}

}  // namespace tracesynthesis
