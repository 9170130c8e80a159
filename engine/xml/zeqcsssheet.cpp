/*
 * Turns the text of a style sheet into selectors held by a TZqCSS container, and supplies the
 * element and pseudo-class name tables used on the way. Parse strips comments and cuts the text
 * into rules, ParseRule cuts the selector group, and AddSubject files one selector and builds its
 * chain of combinators. The selectors of a group share one property list, so the declarations of a
 * rule are parsed once, after its selectors exist. The container owns the selectors in a list and
 * finds them through a name index that holds plain pointers, so list and index must change
 * together.
 */
#include "xml/zeqcsssheet.h"

#include <array>
#include <utility>

#include "base/zeqansi.h"
#include "base/zeqcore.h"
#include "base/zeqstream.h"
#include "base/zequtils.h"

namespace {

// The position in this table is the Tag number kept in selectors and combinators, so inserting or
// moving a name renumbers the tags after it.
constexpr std::array<std::u16string_view, kCssElementCount> kElements = {
    // HTML 4.01
    u"a", u"abbr", u"acronym", u"address", u"applet", u"area", u"b", u"base", u"basefont", u"bdo", u"big",
    u"blockquote", u"body", u"br", u"button", u"caption", u"center", u"cite", u"code", u"col", u"colgroup",
    u"dd", u"del", u"dfn", u"dir", u"div", u"dl", u"dt", u"em", u"fieldset", u"font", u"form", u"frame",
    u"frameset", u"h1", u"h2", u"h3", u"h4", u"h5", u"h6", u"head", u"hr", u"html", u"i", u"iframe", u"img",
    u"input", u"ins", u"isindex", u"kbd", u"label", u"legend", u"li", u"link", u"map", u"menu", u"meta",
    u"noframes", u"noscript", u"object", u"ol", u"optgroup", u"option", u"p", u"param", u"pre", u"q", u"s",
    u"samp", u"script", u"select", u"small", u"span", u"strike", u"strong", u"style", u"sub", u"sup",
    u"table", u"tbody", u"td", u"textarea", u"tfoot", u"th", u"thead", u"title", u"tr", u"tt", u"u", u"ul",
    u"var",
    // HTML5
    u"article", u"aside", u"audio", u"canvas", u"figcaption", u"figure", u"footer", u"header", u"nav",
    u"section", u"video",
};

// FindCssPseudo returns a position here that AddSubject casts straight to TZqCSSPseudoType, so
// both orders must match: "first-child" is at 6, the value of acptFirstChild.
constexpr std::array<std::u16string_view, kCssPseudoCount> kPseudoNames = {
    u"none", u"active", u"checked", u"disabled", u"empty", u"enabled", u"first-child", u"first-of-type",
    u"focus", u"hover", u"in-range", u"invalid", u"lang", u"last-child", u"last-of-type", u"link",
    u"nth-child", u"nth-last-child", u"nth-last-of-type", u"nth-of-type", u"only-of-type", u"only-child",
    u"optional", u"out-of-range", u"read-only", u"required", u"root", u"target", u"valid", u"visited",
    u"first-letter", u"first-line", u"before", u"after",
};

// Built on the first call and kept for good. The keys are views of the literals in kElements, so
// they stay valid without copies.
const std::unordered_map<std::u16string_view, int32_t>& ElementIndex() {
  static const std::unordered_map<std::u16string_view, int32_t> index = [] {
    std::unordered_map<std::u16string_view, int32_t> m;
    for (size_t i = 0; i < kElements.size(); ++i) m.emplace(kElements[i], int32_t(i));
    return m;
  }();
  return index;
}

bool IsCombinatorChar(char16_t c) { return c == u'>' || c == u'+' || c == u'~' || zeq::IsXmlBlank(c); }

// A compound part of a selector and the combinator that follows it.
struct TCompound {
  // A view into the selector being cut, valid only as long as that text is.
  std::u16string_view Text;
  char16_t Combinator = u' ';
};

// Cuts a selector at its combinators; blanks around ">", "+" and "~" belong
// to that combinator, and a pseudo-class argument ("nth-child(2n + 1)") is
// not cut.
std::vector<TCompound> CompoundParts(std::u16string_view ASelector) {
  std::vector<TCompound> parts;
  size_t i = 0;
  while (i < ASelector.size()) {
    size_t start = i;
    int depth = 0;
    // A combinator character ends the part only outside parentheses; an unclosed "(" therefore
    // takes the rest of the selector into the part.
    for (; i < ASelector.size() && (depth > 0 || !IsCombinatorChar(ASelector[i])); ++i) {
      if (ASelector[i] == u'(') ++depth;
      else if (ASelector[i] == u')' && depth > 0) --depth;
    }
    std::u16string_view text = ASelector.substr(start, i - start);
    char16_t comb = u' ';
    // The whole run of blanks and signs is used up, and the last sign wins over the blanks: "div >
    // p" gives {"div", '>'} and {"p", ' '}. This also guarantees progress when the part before it
    // is empty.
    while (i < ASelector.size() && IsCombinatorChar(ASelector[i])) {
      if (!zeq::IsXmlBlank(ASelector[i])) comb = ASelector[i];
      ++i;
    }
    // An empty part comes from a leading combinator, which is dropped along with it.
    if (!text.empty()) parts.push_back({text, comb});
  }
  return parts;
}

// Removes "/*" through the next "*/" as long as a "/*" comes before the first
// "*/"; in one pass over the text (a mark can form where a comment was cut out).
std::u16string RemoveComments(std::u16string_view AText) {
  std::u16string out;
  out.reserve(AText.size());
  size_t i = 0;
  for (;;) {
    if (!out.empty() && i < AText.size() && out.back() == u'*' && AText[i] == u'/') break;
    bool joined = !out.empty() && i < AText.size() && out.back() == u'/' && AText[i] == u'*';
    size_t close = AText.find(u"*/", i);
    // Without a closing mark the remaining text is kept as it is. The test comes before the
    // pop_back below, so a joined "/" is not lost in that case.
    if (close == std::u16string_view::npos) break;
    if (joined) {
      out.pop_back();
    } else {
      size_t open = AText.find(u"/*", i);
      if (open == std::u16string_view::npos || open > close) break;
      out.append(AText.substr(i, open - i));
    }
    i = close + 2;
  }
  out.append(AText.substr(i));
  return out;
}

}  // namespace

// The match is exact and the table is lower case, so callers must lower the name first, as
// ParseRule does for the whole group.
int32_t FindCssElement(std::u16string_view AName) {
  auto it = ElementIndex().find(AName);
  return it == ElementIndex().end() ? -1 : it->second;
}

// Any number outside the table, including the -1 of an unknown element, gives an empty name.
std::u16string_view CssElementName(int32_t ATag) {
  return ATag >= 0 && ATag < kCssElementCount ? kElements[size_t(ATag)] : std::u16string_view();
}

std::u16string_view CssPseudoName(TZqCSSPseudoType AType) {
  return size_t(AType) < kPseudoNames.size() ? kPseudoNames[AType] : std::u16string_view();
}

int32_t FindCssPseudo(std::u16string_view AName) {
  for (size_t i = 0; i < kPseudoNames.size(); ++i)
    if (kPseudoNames[i] == AName) return int32_t(i);
  return -1;
}

// ---- container -----------------------------------------------------------------

TZqCSSSelector* TZqCSSSelectorList::Add(std::unique_ptr<TZqCSSSelector> ASelector) {
  FItems.push_back(std::move(ASelector));
  return FItems.back().get();
}

// A name already present keeps its first selector in the index, and the new one goes to the end of
// that selector's Linked chain. Find therefore returns the head, and the caller must walk Linked
// to see the others.
TZqCSSSelector* TZqCSS::AddSelector(std::u16string_view AName, TZqCSSSelector* APropsOf) {
  auto it = FByName.find(std::u16string(AName));
  if (it != FByName.end()) return it->second->AddLinked(APropsOf);
  TZqCSSSelector* sel =
      FSelectors.Add(std::make_unique<TZqCSSSelector>(AName, APropsOf ? &APropsOf->Props() : nullptr));
  FByName.emplace(std::u16string(AName), sel);
  return sel;
}

TZqCSSSelector* TZqCSS::Find(std::u16string_view AName) const {
  auto it = FByName.find(std::u16string(AName));
  return it == FByName.end() ? nullptr : it->second;
}

// The index holds pointers to the selectors in the list, so both are emptied together. Pointers
// obtained earlier from AddSelector or Find are dead afterwards.
void TZqCSS::Clear() {
  FByName.clear();
  FSelectors.Clear();
}

// ---- sheet parsing -------------------------------------------------------------

void TZqCSSParser::Parse(std::u16string_view AText) {
  InitCssPropNames(true);
  Clear();
  ClearError();
  std::u16string text = RemoveComments(zeq::TrimBlanks(AText));
  std::u16string_view rest(text);
  // Text after the last "}" is ignored, so a rule that is never closed adds nothing.
  for (size_t close = rest.find(u'}'); close != std::u16string_view::npos; close = rest.find(u'}')) {
    std::u16string_view rule = rest.substr(0, close);
    rest = rest.substr(close + 1);
    size_t open = rule.find(u'{');
    // A "}" with no "{" before it is skipped together with the text in front of it.
    if (open == std::u16string_view::npos) continue;
    ParseRule(rule.substr(0, open), zeq::TrimBlanks(rule.substr(open + 1)));
    FCurrSel = nullptr;
  }
}

void TZqCSSParser::ParseRule(std::u16string_view ASelectors, std::u16string_view ADeclarations) {
  if (!FCSS) return;
  // Lowering covers ids and classes as well as elements: "#Main" is stored as "#main", so lookups
  // must use lower case.
  std::u16string group = zeq::LowerAscii(zeq::TrimBlanks(ASelectors));
  std::u16string_view rest(group);
  TZqCSSSelector* first = nullptr;
  TZqCSSSelector* previous = nullptr;
  while (!rest.empty()) {
    size_t comma = rest.find(u',');
    std::u16string_view one = zeq::TrimBlanks(rest.substr(0, comma));
    rest = comma == std::u16string_view::npos ? std::u16string_view() : rest.substr(comma + 1);
    if (one.empty()) continue;
    // Passing the previous selector makes each one share its list, which is already that of the
    // first: for "h1, h2, h3" all three use the list h1 owns.
    TZqCSSSelector* sel = AddSubject(one, previous);
    // A skipped selector does not spoil its group: in "a[href], p" the rule still applies to p.
    if (!sel) continue;
    previous = sel;
    if (!first) first = sel;
  }
  if (!first) return;
  // ParseDeclarations gets only the text, so its target must be set before the call. Filling the
  // first selector serves the whole group through the shared list.
  FCurrSel = first;
  ParseDeclarations(ADeclarations);
}

// The selector for the subject (the last compound part) with the parts left
// of it as its combinator chain; nil for a selector that is skipped.
TZqCSSSelector* TZqCSSParser::AddSubject(std::u16string_view ASelector, TZqCSSSelector* APropsOf) {
  std::vector<TCompound> parts = CompoundParts(ASelector);
  if (parts.empty()) return nullptr;
  // Whatever combinator follows the last part is not used, as nothing stands to its right.
  std::u16string_view subject = parts.back().Text;
  parts.pop_back();

  size_t bracket = subject.find(u'[');
  if (bracket != std::u16string_view::npos && bracket > 0 && subject.find(u']', bracket) != std::u16string_view::npos)
    return nullptr;  // attribute selectors are not kept
  TZqCSSPseudoType pseudo = acptNone;
  std::u16string_view argument;
  size_t colon = subject.find(u':');
  if (colon != std::u16string_view::npos && colon >= 1) {
    // For "li:nth-child(2n+1)" this gives the name "nth-child", the argument "2n+1" and the
    // subject "li". If ")" is absent, the argument runs to the end.
    std::u16string_view name = subject.substr(colon + 1);
    size_t paren = name.find(u'(');
    if (paren != std::u16string_view::npos) {
      argument = name.substr(paren + 1);
      size_t closeParen = argument.find(u')');
      if (closeParen != std::u16string_view::npos) argument = argument.substr(0, closeParen);
      name = name.substr(0, paren);
    }
    int32_t found = FindCssPseudo(zeq::LowerAscii(name));
    if (found < 0) return nullptr;
    pseudo = TZqCSSPseudoType(found);
    subject = subject.substr(0, colon);
  }

  // All rejections come before this call, so a skipped selector leaves nothing in the container.
  // The name has neither pseudo-class nor ancestors: "a", "a:hover" and "div a" are all filed
  // under "a" and differ by Pseudo and Combinator.
  TZqCSSSelector* sel = FCSS->AddSelector(subject, APropsOf);
  sel->SetPseudo(pseudo, argument);
  // "p.note" takes its tag from "p"; ".note" and "#note" have no element and keep the initial -1.
  size_t mark = subject.find_last_of(u"#.");
  if (mark == std::u16string_view::npos)
    sel->SetTag(FindCssElement(subject));
  else if (mark > 0)
    sel->SetTag(FindCssElement(subject.substr(0, mark)));

  TZqCSSCombinator* top = nullptr;
  // Runs from right to left, so the part nearest the subject becomes the selector's Combinator and
  // those further left its parents. For "div ul > li" the chain from li is ul with '>', then div
  // with ' '.
  for (size_t i = parts.size(); i-- > 0;) {
    const TCompound& part = parts[i];
    top = top ? top->AddParent(part.Combinator) : sel->AddCombinator(part.Combinator);
    std::u16string_view text = part.Text;
    size_t at = text.find_last_of(u"#.");
    if (at == 0) {
      top->SetPart(text[0] == u'#' ? acstId : acstClass, text.substr(1), -1);
      continue;
    }
    std::u16string_view element = at == std::u16string_view::npos ? text : text.substr(0, at);
    int32_t tag = FindCssElement(element);
    // The error is only reported; the part still joins the chain with tag -1, so the selector
    // keeps its condition.
    if (tag < 0) ReportError(u"Unknown Element: " + std::u16string(element));
    if (at == std::u16string_view::npos)
      top->SetPart(acstElement, text, tag);
    else
      top->SetPart(text[at] == u'#' ? acstElementId : acstElementClass, text.substr(at + 1), tag);
  }
  return sel;
}

void TZqCSSParser::LoadFromStream(TZEQStream& AStream) {
  AStream.Seek(0);
  std::string bytes;
  // The size check throws before Parse runs, so the container and the parser's state stay as they
  // were.
  if (!zeq::ReadToEnd(AStream, zeq::Limits::MaxPartSize, bytes)) throw zeq::Exception("CSS style sheet too large");
  Parse(zeq::FromAnsi(bytes));
}

void TZqCSSParser::LoadFromFile(const std::filesystem::path& AFileName) {
  // The stream can be local because the parsed selectors keep copies of their names and arguments.
  TZEQFileStream stream(AFileName);
  LoadFromStream(stream);
}
