// The sentences of the LibreOffice help pages (Debian's libreoffice-help-ja) and the part of
// the corpus each page belongs to.
//
// A page's text is its display area, from `<div id="DisplayArea"` up to
// `<div id="SearchFrame">` (the whole page when the area is missing). Program text (<pre>,
// <code>), <script>, <style> and <meta> go with their content; of the alternatives of a
// <span class="switchinline"> only the one whose id starts with "default" stays (the others
// name the keys of other systems or other applications). Block elements (p, div, h1..h6, li,
// td, th, tr, table) and <br> end a line; every other tag goes, and the entities are decoded.
// White space runs become one space. A line is cut into sentences after 。, ！ and ？; a
// sentence is kept when it holds at least three hiragana.
//
// A page of a DocBook manual (Debian's debian-reference-ja and -zh-tw) is read the same way from
// its <body>, less the navigation and the table of contents (the elements of class "navheader",
// "navfooter" and "toc") and the program listings (<pre>); its inline program text (<code>) stays.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace jacorpus {

// The visible text of a help page, one line for each block.
std::string helpPageText(std::string_view html);

// The visible text of a page of a DocBook manual, one line for each block.
std::string manualPageText(std::string_view html);

// The sentences of text as helpPageText gives it.
std::vector<std::string> textSentences(std::string_view text);

inline std::vector<std::string> helpPageSentences(std::string_view html) {
  return textSentences(helpPageText(html));
}

// FNV-1a, 32 bits.
uint32_t fnv1a32(std::string_view bytes);

// Pages are split by the FNV-1a hash of their path under the help text folder
// ("shared/01/01010000.html"), modulo 10: 0 the test set, 1 the development set, the rest the
// counted text.
enum class CorpusPart { kTest, kDevelopment, kCounted };
CorpusPart corpusPartOf(std::string_view relativePath);

}  // namespace jacorpus
