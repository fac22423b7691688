// The framework's components whose features come later. Each holds its place in the framework's
// registration order and, for now, overrides no event.
#pragma once

#include "engine/command/ComponentBase.h"

// pending: suggestion and candidate commands
class SuggestionComponent final : public ComponentBase {
 public:
  virtual ~SuggestionComponent() = default;
};

// pending: inline text commands
class InlineTextComponent final : public ComponentBase {
 public:
  virtual ~InlineTextComponent() = default;
};

// pending: options and context query commands
class ContextQueryComponent final : public ComponentBase {
 public:
  virtual ~ContextQueryComponent() = default;
};
