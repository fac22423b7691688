/*
 * Keeps the input state as plain values behind one shared instance. Setters store what they are
 * given without a range check, and no setter changes another field, so callers must keep related
 * values in step themselves. Except for the language and the candidate list, every read and write
 * is logged at debug level, with reads marked IME-CALL.
 */
#include "ime_common/ImeDataClass.h"

#include "LogText.h"
#include "ServiceLog.h"

static constexpr char kImeLogFile[] = "ime_common/ImeDataClass";

ImeDataClass& ImeDataClass::getInstance() {
  // The language makes this initialisation run once even when threads race to the first call. That
  // covers creation only, not later access to the fields.
  static ImeDataClass* instance = new ImeDataClass;  // never destroyed: requests may come late
  return *instance;
}

void ImeDataClass::setLanguage(int value) { language_ = value; }

int ImeDataClass::getLanguage() const { return language_; }

void ImeDataClass::setSelectIndex(int index) {
  IME_LOG_DEBUG("[IME-ASIA]setSelectIndex %d", index);
  // The index is not checked against the candidate list, and -1 is stored like any other value.
  selectIndex_ = index;
}

int ImeDataClass::getSelectIndex() const {
  IME_LOG_DEBUG("[IME-ASIA][IME-CALL]getSelectIndex %d", selectIndex_);
  return selectIndex_;
}

void ImeDataClass::setCurrentText(const std::string& text) {
  // The temporary string from logText lives until the logging statement ends, so its c_str() must
  // not be kept beyond it.
  IME_LOG_DEBUG("[IME-ASIA]setCurrentText %s", logText(text).c_str());
  currentText_ = text;
}

std::string ImeDataClass::getCurrentText() const {
  IME_LOG_DEBUG("[IME-ASIA][IME-CALL]getCurrentText %s", logText(currentText_).c_str());
  return currentText_;
}

void ImeDataClass::setConvertIsComplete(bool complete) {
  IME_LOG_DEBUG("[IME-ASIA]setConvertIsComplete %d~~~~~~~~~~~~~~~~~~", complete ? 1 : 0);
  convertIsComplete_ = complete;
}

bool ImeDataClass::getConvertIsComplete() const {
  IME_LOG_DEBUG("[IME-ASIA][IME-CALL]getConvertIsComplete %d~~~~~~~~~~~~~~~~",
                convertIsComplete_ ? 1 : 0);
  return convertIsComplete_;
}

void ImeDataClass::setFirstSpeller(bool value) {
  IME_LOG_DEBUG("[IME-ASIA]setFirstSpeller %d~~~~~~~~~~~~~~~~~~", value ? 1 : 0);
  firstSpeller_ = value;
}

bool ImeDataClass::getFirstSpeller() const {
  IME_LOG_DEBUG("[IME-ASIA][IME-CALL]getFirstSpeller %d~~~~~~~~~~~~~~~~~~", firstSpeller_ ? 1 : 0);
  return firstSpeller_;
}

void ImeDataClass::setInputMode(int mode) {
  IME_LOG_DEBUG("[IME-ASIA]setInputMode %d~~~~~~~~~~~~~~~~~~", mode);
  inputMode_ = mode;
}

int ImeDataClass::getInputMode() const {
  IME_LOG_DEBUG("[IME-ASIA][IME-CALL]getInputMode %d~~~~~~~~~~~~~~~~~~", inputMode_);
  return inputMode_;
}

void ImeDataClass::setNameInput(bool value) {
  IME_LOG_DEBUG("[IME-ASIA]setNameInput %d~~~~~~~~~~~~~~~~~~", value ? 1 : 0);
  nameInput_ = value;
}

bool ImeDataClass::getNameInput() const {
  IME_LOG_DEBUG("[IME-ASIA][IME-CALL]getNameInput %d~~~~~~~~~~~~~~~~~~", nameInput_ ? 1 : 0);
  return nameInput_;
}

void ImeDataClass::setType(int value) {
  IME_LOG_DEBUG("[IME-ASIA]setType %d~~~~~~~~~~~~~~~~~~", value);
  type_ = value;
}

int ImeDataClass::getType() const {
  IME_LOG_DEBUG("[IME-ASIA][IME-CALL]getType %d~~~~~~~~~~~~~~~~~~", type_);
  return type_;
}

// Replaces the whole list, so an empty argument clears the candidates of the build before.
void ImeDataClass::setCandidateList(const std::vector<std::string>& list) { candidates_ = list; }

// Returns a copy, which stays valid when a later build replaces the stored list.
std::vector<std::string> ImeDataClass::getCandidateList() const { return candidates_; }
