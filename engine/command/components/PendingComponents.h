// The framework's components whose features come later. Each holds its place in the framework's
// registration order and, for now, overrides no event.
#pragma once

#include "engine/command/ComponentBase.h"
#include "engine/command/components/InputRevision.h"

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

// pending: inline text commands (the input revision stays 0 until they come)
class InlineTextComponent final : public ComponentBase, public InputRevisionSource {
 public:
  virtual ~InlineTextComponent() = default;
  uint32_t inputRevision() const override { return 0; }
};

// pending: options and context query commands
class ContextQueryComponent final : public ComponentBase {
 public:
  virtual ~ContextQueryComponent() = default;
};
