/*
 * Splits a phrase into one-character words for the phrase table writer, and at the end hands it a
 * lookup that gives no code for a longer or empty word.
 */
#include "ChineseTableWriter.h"

namespace cjktable {

bool ChineseTableWriter::add(const PhraseRow& row) {
  WordsRow words{row.key, row.syllables, {}, row.count};
  for (char16_t character : row.phrase) words.words.emplace_back(1, character);
  return writer_.add(words);
}

bool ChineseTableWriter::finish(const CodeOf& codeOf) {
  return writer_.finish([&](const std::u16string& word) -> std::optional<uint32_t> {
    if (word.size() != 1) return std::nullopt;
    const auto code = codeOf(word[0]);
    if (!code) return std::nullopt;
    return *code;
  });
}

}  // namespace cjktable
