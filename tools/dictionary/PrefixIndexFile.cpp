/*
 * Makes a word prefix index by running the engine's own classes in sequence: a dictionary is
 * opened, an index is built from it, and the index is saved. The first step that fails puts its
 * result code into the message and ends the call. One system context spans all three steps.
 */
#include "dictionary/PrefixIndexFile.h"

#include <memory>

#include "engine/dictionary/CompressedDictionary.h"
#include "engine/dictionary/WordPrefixIndex.h"
#include "zomsysmem/zomsystemcontext.h"

namespace dictionaryfile {

namespace {

// The process context the engine's readers and writers need: the byte-order flag that stores
// numbers big-endian. An attached one is used as it is.
class ToolContext {
 public:
  ToolContext() {
    if (ZOMSystem_GetContext() != nullptr) return;
    context_ = std::make_unique<ZOMSystemContext>();
    context_->swapFlag = 1;
    context_->newline.text[0] = '\n';
    // A context that failed to attach is dropped, because the destructor takes a held context as
    // the sign that there is something to detach.
    if (ZOMSystem_Attach(context_.get()) != ZOM_SUCCESS) context_.reset();
  }
  ~ToolContext() {
    if (context_) ZOMSystem_Detach();
  }
  ToolContext(const ToolContext&) = delete;
  ToolContext& operator=(const ToolContext&) = delete;

 private:
  std::unique_ptr<ZOMSystemContext> context_;
};

}  // namespace

bool writePrefixIndexFile(const std::string& dictionaryPath, const std::string& indexPath,
                          std::string* error) {
  // Declared first so that it is destroyed last: the index and the dictionary go while the context
  // is still attached.
  ToolContext context;
  CompressedDictionary dictionary;
  EngineResult result = dictionary.open(dictionaryPath.c_str());
  if (result != kResultSuccess) {
    *error = "cannot open " + dictionaryPath + " (" + std::to_string(result) + ")";
    return false;
  }
  WordPrefixIndex index;
  result = index.build(&dictionary);
  if (result != kResultSuccess) {
    *error =
        "cannot build the prefix index of " + dictionaryPath + " (" + std::to_string(result) + ")";
    return false;
  }
  result = index.saveFile(indexPath.c_str());
  if (result != kResultSuccess) {
    *error = "cannot write " + indexPath + " (" + std::to_string(result) + ")";
    return false;
  }
  return true;
}

}  // namespace dictionaryfile
