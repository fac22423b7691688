/*
 * Holds the learning switch as one bit in the session with a copy in the bound configuration.
 * setLearning changes the bit first and the copy after it, onSave refreshes the copy from the bit,
 * and applyStoredOption feeds the copy back through setLearning.
 */
#include "engine/command/components/LearningSwitchComponent.h"

namespace {

constexpr CommandStatus kStatusBadValue =
    commandError(kCommandModuleLearning, kReasonInvalidArgument);
constexpr CommandStatus kStatusNoSession = commandError(kCommandModuleLearning, 0x07);

}  // namespace

CommandStatus LearningSwitchComponent::getLearning(uint32_t* learning) {
  if (learning == nullptr) return kStatusBadValue;
  if (session_ == nullptr) return kStatusNoSession;
  *learning = (session_->getFlags() & kSessionFlagLearning) != 0 ? 1 : 0;
  return kCommandSuccess;
}

CommandStatus LearningSwitchComponent::setLearning(uint32_t value, uint32_t* previous) {
  if (session_ == nullptr) return kStatusNoSession;
  // Runs before the range check, so a refused value such as 2 still fills previous. The status
  // needs no test because both pointers are already known to be non-null.
  if (previous != nullptr) getLearning(previous);
  if (value > 1) return kStatusBadValue;
  if (value == 1) {
    session_->setFlags(kSessionFlagLearning, 0);
  } else {
    session_->setFlags(0, kSessionFlagLearning);
  }
  if (learnOption_ != nullptr) *learnOption_ = value;
  return kCommandSuccess;
}

void LearningSwitchComponent::bindSettings(ConfigurationRecord* configuration) {
  learnOption_ = configuration != nullptr ? &configuration->LearnConfig_options : nullptr;
}

void LearningSwitchComponent::applyStoredOption() {
  // A stored value other than 0 or 1 leaves the flag as it is.
  if (learnOption_ != nullptr) setLearning(*learnOption_, nullptr);
}

void LearningSwitchComponent::onSave() {
  if (learnOption_ != nullptr) getLearning(learnOption_);
}
