/*
 * Checks the allocation functions of the engine, which return null on failure, and the factory
 * that discards an object whose constructor reported a failure. Constructors signal through the
 * global gConstructionFailed; the factory clears it, builds the object, then looks at it. A global
 * hook sees each allocation and may refuse it, which lets the tests produce a shortage of memory
 * at a chosen point.
 */
#include "EngineAllocation.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "WideString.h"

namespace {

// Goes up in the constructor and down in the destructor, so 0 means that no probe was leaked or
// destroyed twice.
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
  // The base reports the failure, but construction carries on and allocates the payload. The
  // factory then destroys a complete object, and its destructor frees the array.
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

// Counts the allocations it sees and refuses the one numbered refuse (from 1; 0 refuses none).
struct HookLog {
  int seen = 0;
  int refuse = 0;
  size_t lastSize = 0;
};

bool logAllocation(size_t size, void* context) {
  auto* log = static_cast<HookLog*>(context);
  log->lastSize = size;
  // Counts first, then compares, so refuse = 1 stops the very first allocation. The count is at
  // least 1 here, which is why 0 refuses none.
  return ++log->seen != log->refuse;
}

class ScopedHook {
 public:
  explicit ScopedHook(HookLog* log) { setEngineAllocationHook(logAllocation, log); }
  // The hook is global and holds a pointer to the log, so it must be removed before the log goes
  // out of scope.
  ~ScopedHook() { setEngineAllocationHook(nullptr, nullptr); }
};

TEST(EngineAllocation, HookSeesEveryAllocationFormAndCanRefuseIt) {
  struct Form {
    const char* name;
    // Plain function pointers are enough, since the lambdas capture nothing.
    void* (*allocate)();
    void (*release)(void*);
  };
  const Form forms[] = {
      {"engineOperatorNew", [] { return engineOperatorNew(24, kEngineAlloc); },
       [](void* p) { ::operator delete(p); }},
      {"engineOperatorNewArray", [] { return engineOperatorNewArray(24, kEngineAlloc); },
       [](void* p) { ::operator delete[](p); }},
      {"engineMalloc", [] { return engineMalloc(24); }, [](void* p) { std::free(p); }},
      {"engineRealloc", [] { return engineRealloc(nullptr, 24); }, [](void* p) { std::free(p); }},
      {"new (kEngineAlloc)", [] { return static_cast<void*>(new (kEngineAlloc) char[24]); },
       [](void* p) { delete[] static_cast<char*>(p); }},
  };
  for (const Form& form : forms) {
    SCOPED_TRACE(form.name);
    HookLog log;
    // Declared after the log, so it is destroyed first.
    ScopedHook hook(&log);
    void* allowed = form.allocate();
    ASSERT_NE(allowed, nullptr);
    EXPECT_EQ(log.seen, 1);
    EXPECT_EQ(log.lastSize, 24u);
    form.release(allowed);
    // One allocation has been seen, so the next is number 2 and is refused.
    log.refuse = 2;
    EXPECT_EQ(form.allocate(), nullptr) << "the refused allocation reads as memory running out";
  }
}

TEST(EngineAllocation, StringsGrowThroughTheHook) {
  HookLog log;
  WideString text;
  {
    ScopedHook hook(&log);
    // The first assign is refused as number 1; the same call then succeeds as number 2.
    log.refuse = 1;
    EXPECT_FALSE(text.assign(u"abc"));
    EXPECT_TRUE(text.isEmpty()) << "a refused growth leaves the string as it was";
    EXPECT_TRUE(text.assign(u"abc"));
    EXPECT_EQ(log.seen, 2);
  }
  EXPECT_TRUE(text.append(u"def")) << "without a hook every allocation is allowed";
}

}  // namespace
