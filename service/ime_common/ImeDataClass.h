// The input state the service keeps on its own side of the engine: the language and input mode
// the HMI chose, the two search options, the last selected candidate and the candidate list of
// the last build, which the get-candidates request reads back.
#pragma once

#include <string>
#include <vector>

class ImeDataClass {
 public:
  // The process-wide instance, created on first use and never destroyed. Only the thread that
  // executes HMI requests uses it, so it has no lock.
  static ImeDataClass& getInstance();

  // Every field starts zero or empty. The service uses only getInstance(); tests make their own.
  ImeDataClass() = default;
  ImeDataClass(const ImeDataClass&) = delete;
  ImeDataClass& operator=(const ImeDataClass&) = delete;

  void setLanguage(int language);
  int getLanguage() const;
  void setSelectIndex(int index);
  int getSelectIndex() const;
  void setCurrentText(const std::string& text);
  std::string getCurrentText() const;
  void setConvertIsComplete(bool complete);
  bool getConvertIsComplete() const;
  void setFirstSpeller(bool value);
  bool getFirstSpeller() const;
  void setInputMode(int mode);
  int getInputMode() const;
  void setNameInput(bool value);
  bool getNameInput() const;
  void setType(int type);
  int getType() const;
  void setCandidateList(const std::vector<std::string>& candidates);
  std::vector<std::string> getCandidateList() const;

 private:
  int language_ = 0;
  std::vector<std::string> candidates_;
  std::string currentText_;
  int selectIndex_ = 0;  // -1: no candidate selected
  bool convertIsComplete_ = false;
  bool firstSpeller_ = false;
  int inputMode_ = 0;
  bool nameInput_ = false;
  int type_ = 0;
};
