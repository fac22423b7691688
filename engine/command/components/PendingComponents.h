// The framework's components whose features come later. Each holds its place in the framework's
// registration order and, for now, overrides no event.
#pragma once

#include "engine/command/ComponentBase.h"

// pending: dictionary enable list ("cmplst.dat") and data record commands
class DictionaryEnableListComponent final : public ComponentBase {
 public:
  virtual ~DictionaryEnableListComponent() = default;
};

// pending: dictionary list commands
class DictionaryListComponent final : public ComponentBase {
 public:
  virtual ~DictionaryListComponent() = default;
};

// pending: options and context query commands
class ContextQueryComponent final : public ComponentBase {
 public:
  virtual ~ContextQueryComponent() = default;
};
