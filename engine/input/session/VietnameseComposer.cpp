#include "input/session/VietnameseComposer.h"

#include <algorithm>

#include "EngineAllocation.h"

namespace {

constexpr size_t kWordUnits = 255;

// pending: the Vietnamese tone tables. Until they exist a word is never recomposed; the mode and
// pending state are kept so that the session's bookkeeping around the composer already holds.
class PlainVietnameseComposer final : public VietnameseComposer {
 public:
  uint32_t mode() const override { return mode_; }
  void setMode(uint32_t mode) override {
    mode_ = mode;
    tablesBuilt_ = true;
  }
  uint32_t pendingState() const override { return pendingState_; }
  void setPendingState(uint32_t state) override { pendingState_ = state; }
  bool tablesBuilt() const override { return tablesBuilt_; }
  void invalidateTables() override { tablesBuilt_ = false; }
  bool compose(const char16_t* prefix, size_t prefixLength, size_t, char16_t* word) override {
    if (word == nullptr) return false;
    const size_t kept = prefix != nullptr ? std::min(prefixLength, kWordUnits - 1) : 0;
    std::copy(prefix, prefix + kept, word);
    word[kept] = u'\0';
    return false;
  }

 private:
  uint32_t mode_ = 1;
  uint32_t pendingState_ = 0;
  bool tablesBuilt_ = false;
};

}  // namespace

VietnameseComposer* createVietnameseComposer() {
  return createEngineObject<PlainVietnameseComposer>();
}
