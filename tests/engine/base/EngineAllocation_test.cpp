#include "EngineAllocation.h"

#include <gtest/gtest.h>

namespace {

int gLiving = 0;

// Fails its own construction when asked to, as an engine object does when an inner allocation
// fails.
class Probe {
 public:
  explicit Probe(bool failInside) {
    ++gLiving;
    if (failInside) gConstructionFailed = 1;
  }
  virtual ~Probe() { --gLiving; }
};

class DerivedProbe : public Probe {
 public:
  DerivedProbe() : Probe(true), payload_(new (kEngineAlloc) int[4]) {}
  ~DerivedProbe() override { delete[] payload_; }

 private:
  int* payload_;
};

TEST(EngineAllocation, FactoryReturnsTheObjectWhenConstructionSucceeds) {
  gConstructionFailed = 1;  // a stale flag from before is cleared first
  Probe* probe = createEngineObject<Probe>(false);
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(gLiving, 1);
  delete probe;
  EXPECT_EQ(gLiving, 0);
}

TEST(EngineAllocation, FactoryDestroysAnObjectWhoseConstructionFailed) {
  EXPECT_EQ(createEngineObject<Probe>(true), nullptr);
  EXPECT_EQ(gLiving, 0) << "the half-built object was destroyed";
  EXPECT_EQ(createEngineObject<DerivedProbe>(), nullptr);
  EXPECT_EQ(gLiving, 0);
}

TEST(EngineAllocation, AllocationFormsPairWithPlainDelete) {
  void* single = engineOperatorNew(16, kEngineAlloc);
  ASSERT_NE(single, nullptr);
  ::operator delete(single);
  void* array = engineOperatorNewArray(16, kEngineAlloc);
  ASSERT_NE(array, nullptr);
  ::operator delete[](array);
}

}  // namespace
