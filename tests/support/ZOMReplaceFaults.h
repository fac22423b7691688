// A fault injector on the replacement fault hook (zomsystem/zomfilereplace.h), for the tests of
// every writer that replaces a file.
#ifndef TESTS_SUPPORT_ZOMREPLACEFAULTS_H
#define TESTS_SUPPORT_ZOMREPLACEFAULTS_H

#include <algorithm>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "zomsystem/zomfilereplace.h"

namespace zomtest {

// Installs the fault hook through Install while it lives: makes every step in `failing` fail and
// calls the observer (when set) at every step, before the step runs.
template <void (*Install)(ZOMReplaceFaultHook, void*)>
class BasicFaultInjector {
 public:
  // Install runs in the body, once all members are built, because the hook may use them from then
  // on. It is handed this, so the object must stay at one address while installed.
  explicit BasicFaultInjector(std::set<ZOMReplaceStep> failing = {},
                              std::function<void(ZOMReplaceStep)> observer = {})
      : failing_(std::move(failing)), observer_(std::move(observer)) {
    Install(&BasicFaultInjector::hook, this);
  }
  // Clears the hook and does not bring back an earlier one, so the lifetimes of two injectors on
  // the same Install should not overlap.
  ~BasicFaultInjector() { Install(nullptr, nullptr); }
  BasicFaultInjector(const BasicFaultInjector&) = delete;
  BasicFaultInjector& operator=(const BasicFaultInjector&) = delete;

  const std::vector<ZOMReplaceStep>& seen() const { return seen_; }
  // True once the step was announced, even if it was made to fail; seen() also keeps repeats and
  // order.
  bool saw(ZOMReplaceStep step) const {
    return std::find(seen_.begin(), seen_.end(), step) != seen_.end();
  }

 private:
  static bool hook(ZOMReplaceStep step, void* user) {
    auto* self = static_cast<BasicFaultInjector*>(user);
    // Recorded before the observer runs, so an observer that calls saw() already finds the current
    // step.
    self->seen_.push_back(step);
    if (self->observer_) self->observer_(step);
    // True makes the step fail. With failing = {kRenameIntoPlace}, kWriteImage gets false and
    // kRenameIntoPlace gets true every time it comes up, since the set is not used up.
    return self->failing_.count(step) != 0;
  }

  std::set<ZOMReplaceStep> failing_;
  std::function<void(ZOMReplaceStep)> observer_;
  std::vector<ZOMReplaceStep> seen_;
};

using FaultInjector = BasicFaultInjector<&ZOMReplace_SetFaultHook>;

// The switch has no default, so compilers that warn about unhandled enumerators can point out a
// new step; a value without a case falls through to "?".
inline const char* stepName(ZOMReplaceStep step) {
  switch (step) {
    case ZOMReplaceStep::kGrowBuffer:
      return "GrowBuffer";
    case ZOMReplaceStep::kLockTarget:
      return "LockTarget";
    case ZOMReplaceStep::kOpenHandle:
      return "OpenHandle";
    case ZOMReplaceStep::kWriteImage:
      return "WriteImage";
    case ZOMReplaceStep::kCloseHandle:
      return "CloseHandle";
    case ZOMReplaceStep::kRenameToBackup:
      return "RenameToBackup";
    case ZOMReplaceStep::kLinkBackup:
      return "LinkBackup";
    case ZOMReplaceStep::kRenameIntoPlace:
      return "RenameIntoPlace";
    case ZOMReplaceStep::kRestoreBackup:
      return "RestoreBackup";
    case ZOMReplaceStep::kDeleteBackup:
      return "DeleteBackup";
    case ZOMReplaceStep::kCreateFolder:
      return "CreateFolder";
    case ZOMReplaceStep::kDeleteFolder:
      return "DeleteFolder";
    case ZOMReplaceStep::kDeleteFile:
      return "DeleteFile";
    case ZOMReplaceStep::kRenameFile:
      return "RenameFile";
    case ZOMReplaceStep::kCopyFile:
      return "CopyFile";
  }
  return "?";
}

}  // namespace zomtest

#endif  // TESTS_SUPPORT_ZOMREPLACEFAULTS_H
