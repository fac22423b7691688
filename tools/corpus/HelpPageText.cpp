/*
 * Turns an HTML page into lines of plain text, cuts Japanese text into sentences, and assigns
 * pages to the parts of a corpus. pageText walks the markup once with a stack of open elements:
 * parseTag reads each tag, appendText adds the text between tags unless the innermost open element
 * is dropped, and block elements add line ends. collapseSpaces then tidies the result, so a line
 * end in the output stands for a block border and not for a line break in the source. The two
 * kinds of page differ only in the PageLayout they pass. textSentences relies on those line ends,
 * since a heading or a table cell often has no closing mark.
 */
#include "corpus/HelpPageText.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>

#include "corpus/JapaneseText.h"

namespace jacorpus {
namespace {

// Where a kind of page keeps its text, and what of it is no running text.
struct PageLayout {
  std::string_view areaStart;  // the whole page when it is missing
  std::string_view areaEnd;    // to the end of the page when it is empty or missing
  bool dropsCode = false;      // <code> goes with its content
  // Elements of these classes go with their content.
  std::span<const std::string_view> droppedClasses;
};

// The area starts at the tag itself, so the walk sees this div opened like any other element.
constexpr PageLayout kHelpPage = {"<div id=\"DisplayArea\"", "<div id=\"SearchFrame\">", true, {}};
// Inline program text stays: dropping it would join the words on either side of a command into
// one phrase, where its Latin letters end the phrase.
constexpr std::string_view kManualNavigation[] = {"navheader", "navfooter", "toc"};
constexpr PageLayout kManualPage = {"<body", "", false, kManualNavigation};

// These elements put a line end before and after their content. Table cells are among them, so
// that the text of neighbouring cells does not run together.
bool isBlockElement(std::string_view name) {
  static constexpr std::array<std::string_view, 14> kBlocks = {
      "p", "div", "h1", "h2", "h3", "h4", "h5", "h6", "li", "td", "th", "br", "tr", "table"};
  return std::find(kBlocks.begin(), kBlocks.end(), name) != kBlocks.end();
}

// These elements have no closing tag. pageText keeps them off its stack, where they would stay
// open and become the parent of the text after them.
bool isVoidElement(std::string_view name) {
  static constexpr std::array<std::string_view, 14> kVoid = {
      "br",   "meta", "img", "input", "link",  "hr",     "wbr",
      "area", "base", "col", "embed", "param", "source", "track"};
  return std::find(kVoid.begin(), kVoid.end(), name) != kVoid.end();
}

// Independent of the locale, and false for the bytes of a multi-byte UTF-8 character, which may be
// negative as char.
bool isAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

struct Tag {
  std::string name;  // lower case
  bool closing = false;
  bool selfClosing = false;
  std::string id;
  std::string className;
};

// The value of attribute `name` in the text between a tag's name and its '>'.
std::string attributeValue(std::string_view attributes, std::string_view name) {
  size_t i = 0;
  while (i < attributes.size()) {
    while (i < attributes.size() && (isAsciiSpace(attributes[i]) || attributes[i] == '/')) ++i;
    const size_t nameStart = i;
    while (i < attributes.size() && !isAsciiSpace(attributes[i]) && attributes[i] != '=' &&
           attributes[i] != '/') {
      ++i;
    }
    std::string attribute(attributes.substr(nameStart, i - nameStart));
    std::transform(attribute.begin(), attribute.end(), attribute.begin(), lower);
    while (i < attributes.size() && isAsciiSpace(attributes[i])) ++i;
    std::string_view value;
    if (i < attributes.size() && attributes[i] == '=') {
      ++i;
      while (i < attributes.size() && isAsciiSpace(attributes[i])) ++i;
      if (i < attributes.size() && (attributes[i] == '"' || attributes[i] == '\'')) {
        const char quote = attributes[i++];
        // A missing closing quote lets the value run to the end of the attributes.
        const size_t end = std::min(attributes.find(quote, i), attributes.size());
        value = attributes.substr(i, end - i);
        i = end + 1;
      } else {
        const size_t start = i;
        while (i < attributes.size() && !isAsciiSpace(attributes[i])) ++i;
        value = attributes.substr(start, i - start);
      }
    }
    // The first attribute of that name wins. A missing attribute and one without a value both give
    // an empty string.
    if (attribute == name) return std::string(value);
    if (attribute.empty() && value.empty()) ++i;
  }
  return {};
}

// The tag whose '<' is at html[pos]; `end` is set past its '>'.
Tag parseTag(std::string_view html, size_t pos, size_t& end) {
  Tag tag;
  size_t i = pos + 1;
  if (i < html.size() && html[i] == '/') {
    tag.closing = true;
    ++i;
  }
  const size_t nameStart = i;
  while (i < html.size() && !isAsciiSpace(html[i]) && html[i] != '>' && html[i] != '/') ++i;
  tag.name.assign(html.substr(nameStart, i - nameStart));
  std::transform(tag.name.begin(), tag.name.end(), tag.name.begin(), lower);
  // A '>' inside a quoted attribute value does not end the tag.
  size_t close = i;
  char quote = 0;
  while (close < html.size() && (quote != 0 || html[close] != '>')) {
    // Only the kind of quote that opened the value closes it, so the apostrophe in title="the
    // page's > sign" changes nothing.
    if (quote == 0 && (html[close] == '"' || html[close] == '\'')) {
      quote = html[close];
    } else if (html[close] == quote) {
      quote = 0;
    }
    ++close;
  }
  const std::string_view attributes = html.substr(i, close - i);
  tag.selfClosing = !attributes.empty() && attributes.back() == '/';
  tag.id = attributeValue(attributes, "id");
  tag.className = attributeValue(attributes, "class");
  // A tag cut off by the end of the page has no '>'; the limit keeps the caller's position within
  // the page.
  end = std::min(close + 1, html.size());
  return tag;
}

// Compares whole names in the list: "toc" is found in "book toc" but not in "tocentry".
bool hasClass(std::string_view classes, std::string_view wanted) {
  size_t i = 0;
  while (i < classes.size()) {
    while (i < classes.size() && isAsciiSpace(classes[i])) ++i;
    const size_t start = i;
    while (i < classes.size() && !isAsciiSpace(classes[i])) ++i;
    if (classes.substr(start, i - start) == wanted) return true;
  }
  return false;
}

// The character of an entity that starts at text[pos] ('&'), and its length; 0 when there is no
// entity the help pages use.
size_t decodeEntity(std::string_view text, size_t pos, char32_t& c) {
  const size_t semicolon = text.find(';', pos);
  // At most nine characters may stand between '&' and ';'. This keeps a bare ampersand from
  // pairing with a semicolon far on in the text; the caller then writes the '&' as it is.
  if (semicolon == std::string_view::npos || semicolon - pos > 10) return 0;
  const std::string_view body = text.substr(pos + 1, semicolon - pos - 1);
  static constexpr std::array<std::pair<std::string_view, char32_t>, 6> kNamed = {
      {{"amp", U'&'}, {"lt", U'<'}, {"gt", U'>'}, {"quot", U'"'}, {"apos", U'\''}, {"nbsp", U' '}}};
  for (const auto& [name, value] : kNamed) {
    if (body == name) {
      c = value;
      return semicolon - pos + 1;
    }
  }
  if (body.size() < 2 || body[0] != '#') return 0;
  // "&#x41;" has the digits "41" read in base 16, "&#65;" the digits "65" in base 10; both give
  // 'A', with lengths 6 and 5.
  const bool hex = body[1] == 'x' || body[1] == 'X';
  const std::string digits(body.substr(hex ? 2 : 1));
  if (digits.empty()) return 0;
  char* parsedEnd = nullptr;
  const unsigned long value = std::strtoul(digits.c_str(), &parsedEnd, hex ? 16 : 10);
  if (*parsedEnd != '\0') return 0;
  // Zero, surrogates and values above U+10FFFF become U+FFFD. The entity still counts as read, so
  // its source text does not show up in the output.
  const bool character = value > 0 && value <= 0x10FFFF && !(value >= 0xD800 && value < 0xE000);
  c = character ? static_cast<char32_t>(value) : U'\uFFFD';
  return semicolon - pos + 1;
}

// Appends a run of page text; entities decoded, every white space character a space.
void appendText(std::string& out, std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    char32_t c = 0;
    if (text[i] == '&') {
      if (const size_t length = decodeEntity(text, i, c)) {
        appendUtf8(out, c == U'\n' || c == U'\t' || c == U'\r' ? U' ' : c);
        // Moving past the whole entity decodes it once only: "&amp;lt;" becomes "&lt;" and not
        // '<'.
        i += length;
        continue;
      }
    }
    out.push_back(isAsciiSpace(text[i]) ? ' ' : text[i]);
    ++i;
  }
}

// An entry of pageText's stack. The dropped flag is passed on to children, so the innermost entry
// alone tells whether text is kept.
struct OpenElement {
  std::string name;
  bool dropped = false;
  bool switchInline = false;
};

// Collapses runs of spaces (U+0020, U+00A0, U+3000) into one space and trims every line.
std::string collapseSpaces(std::string_view text) {
  const std::u32string chars = decodeUtf8(text);
  std::u32string out;
  out.reserve(chars.size());
  bool pendingSpace = false;
  for (char32_t c : chars) {
    if (c == U' ' || c == 0xA0 || c == 0x3000) {
      // The space is held back until another character follows on the same line, which removes
      // spaces at line ends and at the end of the text. "a  b \n \n c" becomes "a b\nc".
      pendingSpace = true;
      continue;
    }
    if (c == U'\n') {
      // Nested blocks add several line ends in a row, such as for a paragraph in a list item; they
      // become one.
      if (out.empty() || out.back() != U'\n') out.push_back(U'\n');
      pendingSpace = false;
      continue;
    }
    if (pendingSpace && !out.empty() && out.back() != U'\n') out.push_back(U' ');
    pendingSpace = false;
    out.push_back(c);
  }
  return encodeUtf8(out);
}

bool hasDroppedClass(const PageLayout& layout, std::string_view classes) {
  return std::any_of(layout.droppedClasses.begin(), layout.droppedClasses.end(),
                     [classes](std::string_view c) { return hasClass(classes, c); });
}

std::string pageText(std::string_view page, const PageLayout& layout) {
  size_t start = page.find(layout.areaStart);
  if (start == std::string_view::npos) start = 0;
  size_t stop = layout.areaEnd.empty() ? std::string_view::npos : page.find(layout.areaEnd, start);
  if (stop == std::string_view::npos) stop = page.size();
  const std::string_view html = page.substr(start, stop - start);

  std::string text;
  std::vector<OpenElement> open;
  const auto dropped = [&open] { return !open.empty() && open.back().dropped; };
  size_t pos = 0;
  while (pos < html.size()) {
    if (html[pos] != '<') {
      const size_t next = std::min(html.find('<', pos), html.size());
      if (!dropped()) appendText(text, html.substr(pos, next - pos));
      pos = next;
      continue;
    }
    // Tested before the general '<!' case below, because a comment may contain '>' and ends only
    // at "-->".
    if (html.substr(pos, 4) == "<!--") {
      const size_t end = html.find("-->", pos + 4);
      pos = end == std::string_view::npos ? html.size() : end + 3;
      continue;
    }
    if (pos + 1 < html.size() && (html[pos + 1] == '!' || html[pos + 1] == '?')) {
      const size_t end = html.find('>', pos);
      pos = end == std::string_view::npos ? html.size() : end + 1;
      continue;
    }
    size_t end = 0;
    const Tag tag = parseTag(html, pos, end);
    pos = end;
    if (tag.name.empty()) continue;
    if (!tag.closing && (tag.name == "script" || tag.name == "style")) {
      // Their content is not markup: it ends at the first closing tag of the element.
      const std::string closing = "</" + tag.name;
      std::string rest(html.substr(pos));
      // Lowered so that "</SCRIPT>" is found too. Lowering changes no length, so an offset in this
      // copy is valid in html.
      std::transform(rest.begin(), rest.end(), rest.begin(), lower);
      const size_t close = rest.find(closing);
      const size_t closeEnd =
          close == std::string::npos ? std::string::npos : rest.find('>', close);
      pos = closeEnd == std::string::npos ? html.size() : pos + closeEnd + 1;
      continue;
    }
    if (tag.closing) {
      const auto match = std::find_if(open.rbegin(), open.rend(),
                                      [&tag](const OpenElement& e) { return e.name == tag.name; });
      // A closing tag without an open partner is ignored; otherwise it would close elements that
      // are still open.
      if (match == open.rend()) continue;
      const bool wasDropped = match->dropped;
      // Also closes the elements left open inside the match: "</ul>" ends an "<li>" that has no
      // closing tag. The base of a reverse iterator lies one past its element, hence the step
      // back. The dropped flag is read earlier because the erase destroys the entry.
      open.erase(std::prev(match.base()), open.end());
      if (!wasDropped && isBlockElement(tag.name)) text.push_back('\n');
      continue;
    }
    const bool parentDropped = dropped();
    if (isVoidElement(tag.name) || tag.selfClosing) {
      if (!parentDropped && isBlockElement(tag.name)) text.push_back('\n');
      continue;
    }
    OpenElement element;
    element.name = tag.name;
    // Of the spans directly inside a switchinline span, only those whose id starts with "default"
    // give text; a span without an id is dropped as well. Without this the alternatives would all
    // follow each other within one sentence.
    const bool otherAlternative = !open.empty() && open.back().switchInline && tag.name == "span" &&
                                  !tag.id.starts_with("default");
    element.dropped = parentDropped || tag.name == "pre" ||
                      (layout.dropsCode && tag.name == "code") || otherAlternative ||
                      hasDroppedClass(layout, tag.className);
    // Set even on a dropped element, which does no harm since its children inherit the drop.
    element.switchInline = tag.name == "span" && hasClass(tag.className, "switchinline");
    if (!element.dropped && isBlockElement(tag.name)) text.push_back('\n');
    open.push_back(std::move(element));
  }
  return collapseSpaces(text);
}

}  // namespace

std::string helpPageText(std::string_view html) { return pageText(html, kHelpPage); }

std::string manualPageText(std::string_view html) { return pageText(html, kManualPage); }

// Cuts at line ends and right after a Japanese full stop, exclamation or question mark, with no
// space needed after the mark. The mark stays with its sentence.
std::vector<std::string> textSentences(std::string_view text) {
  std::vector<std::string> sentences;
  std::u32string sentence;
  int hiragana = 0;
  const auto finish = [&] {
    while (!sentence.empty() && sentence.back() == U' ') sentence.pop_back();
    const size_t first = sentence.find_first_not_of(U' ');
    // Fewer than three hiragana mark a label or a name rather than running text. "ファイルを開く。" has
    // two and is left out; "ファイルを開きます。" has four and is kept.
    if (hiragana >= 3 && first != std::u32string::npos) {
      sentences.push_back(encodeUtf8(std::u32string_view(sentence).substr(first)));
    }
    sentence.clear();
    hiragana = 0;
  };
  for (char32_t c : decodeUtf8(text)) {
    if (c == U'\n') {
      finish();
      continue;
    }
    sentence.push_back(c);
    if (isHiragana(c)) ++hiragana;
    if (c == U'。' || c == U'！' || c == U'？') finish();
  }
  finish();
  return sentences;
}

// The 32-bit FNV-1a hash. It decides the part of each page, so another hash would shuffle pages
// between counted and evaluated text.
uint32_t fnv1a32(std::string_view bytes) {
  uint32_t hash = 2166136261u;
  for (char b : bytes) {
    // The cast matters where char is signed: a byte of 0x80 or more would otherwise be
    // sign-extended and change the upper bits of the hash.
    hash ^= static_cast<unsigned char>(b);
    hash *= 16777619u;
  }
  return hash;
}

// The last decimal digit of the hash chooses: 0 is test, 1 is development, 2 to 9 are counted,
// about one, one and eight tenths of the pages. Only the path counts, so adding or removing pages
// leaves the others where they are.
CorpusPart corpusPartOf(std::string_view relativePath) {
  switch (fnv1a32(relativePath) % 10) {
    case 0:
      return CorpusPart::kTest;
    case 1:
      return CorpusPart::kDevelopment;
    default:
      return CorpusPart::kCounted;
  }
}

}  // namespace jacorpus
