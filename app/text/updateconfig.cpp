/*
 * Turns the JSON text of an update configuration into a tree of TJsonValue and copies three
 * strings out of one section of it. A recursive-descent parser moves a single position forward
 * through the text, and its parsing methods share that position, each one leaving it just past
 * what it consumed. A syntax error throws TxtError, so no partial tree reaches the caller.
 * ReadUpdateConfig then looks members up with Find and flattens them with JsonMemberText.
 */
#include "updateconfig.h"

#include <utility>

#include "messages.h"
#include "txtencoding.h"

namespace txt {
namespace {

// Bounds the recursion, and so the stack use, on nested input. The outermost bracket has depth 1,
// so 128 nested brackets parse and the 129th fails.
constexpr int kMaxDepth = 128;

class TJsonParser {
 public:
  // Keeps only a view, so the text must outlive the parser; the values it returns hold their own
  // strings.
  explicit TJsonParser(std::u16string_view text) : FText(text) {}

  TJsonValue ParseDocument() {
    SkipBlanks();
    if (FPos >= FText.size()) throw TxtError(MsgText(TMsg::kConfigEmpty));
    TJsonValue value = ParseValue(0);
    SkipBlanks();
    if (FPos < FText.size()) Fail("JSON值后面还有多余的内容");
    return value;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    // The reported position is one-based and counts UTF-16 units, not bytes or lines.
    throw TxtError(MsgText(TMsg::kConfigNotJson, {what, std::to_string(FPos + 1)}));
  }

  bool AtEnd() const { return FPos >= FText.size(); }
  // The zero returned at the end matches no character the callers test for, so they fall into
  // their failure branch without a separate end check.
  char16_t Peek() const { return AtEnd() ? u'\0' : FText[FPos]; }

  void SkipBlanks() {
    while (!AtEnd()) {
      const char16_t c = FText[FPos];
      if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') break;
      ++FPos;
    }
  }

  void Expect(char16_t c, const char* what) {
    SkipBlanks();
    if (Peek() != c) Fail(std::string("此处应为") + what);
    ++FPos;
  }

  TJsonValue ParseValue(int depth) {
    SkipBlanks();
    if (AtEnd()) Fail("文本意外结束");
    TJsonValue v;
    switch (FText[FPos]) {
      case u'{': ParseObject(v, depth + 1); break;
      case u'[': ParseArray(v, depth + 1); break;
      case u'"':
        v.Kind = TJsonValue::jkString;
        v.Text = ParseString();
        break;
      case u't': ParseLiteral(v, u"true", TJsonValue::jkTrue); break;
      case u'f': ParseLiteral(v, u"false", TJsonValue::jkFalse); break;
      case u'n': ParseLiteral(v, u"null", TJsonValue::jkNull); break;
      // Any other character lands here, so a stray one such as ] is rejected by ParseNumber.
      default: ParseNumber(v); break;
    }
    return v;
  }

  // A bracketed, comma-separated list after its opening character; item reads one entry.
  template <class Item>
  void ParseList(int depth, char16_t close, const char* expected, Item item) {
    if (depth > kMaxDepth) Fail("嵌套太深");
    ++FPos;  // the opening bracket
    SkipBlanks();
    if (Peek() == close) {
      ++FPos;
      return;
    }
    for (;;) {
      item();
      SkipBlanks();
      if (Peek() == u',') {
        ++FPos;
        // Another entry must follow the comma, so [1,] fails when ParseValue meets the bracket.
        continue;
      }
      Expect(close, expected);
      return;
    }
  }

  void ParseObject(TJsonValue& v, int depth) {
    v.Kind = TJsonValue::jkObject;
    ParseList(depth, u'}', "“,”或“}”", [&] {
      SkipBlanks();
      if (Peek() != u'"') Fail("此处应为成员名");
      std::u16string name = ParseString();
      Expect(u':', "“:”");
      TJsonValue member = ParseValue(depth);
      // A repeated name is stored again, not merged; Find later returns the earliest.
      v.Members.push_back({std::move(name), std::move(member)});
    });
  }

  void ParseArray(TJsonValue& v, int depth) {
    v.Kind = TJsonValue::jkArray;
    ParseList(depth, u']', "“,”或“]”", [&] { v.Items.push_back(ParseValue(depth)); });
  }

  void ParseLiteral(TJsonValue& v, std::u16string_view word, TJsonValue::TKind kind) {
    // Near the end substr yields a shorter piece, which simply differs from the word.
    if (FText.substr(FPos, word.size()) != word) Fail("意外的字符");
    FPos += word.size();
    v.Kind = kind;
    v.Text = std::u16string(word);
  }

  static bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

  void Digits() {
    if (!IsDigit(Peek())) Fail("此处应为数字");
    while (IsDigit(Peek())) ++FPos;
  }

  // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
  void ParseNumber(TJsonValue& v) {
    const size_t start = FPos;
    if (Peek() == u'-') ++FPos;
    // A leading zero ends the integer part: in 01 the 1 stays unread and the caller rejects it.
    if (Peek() == u'0') {
      ++FPos;
    } else if (IsDigit(Peek())) {
      Digits();
    } else {
      Fail("意外的字符");
    }
    if (Peek() == u'.') {
      ++FPos;
      Digits();
    }
    if (Peek() == u'e' || Peek() == u'E') {
      ++FPos;
      if (Peek() == u'+' || Peek() == u'-') ++FPos;
      Digits();
    }
    v.Kind = TJsonValue::jkNumber;
    // The number keeps its spelling and is never converted, so 1.50 stays 1.50 and no size can
    // overflow.
    v.Text = std::u16string(FText.substr(start, FPos - start));
  }

  int Hex4() {
    int value = 0;
    for (int i = 0; i < 4; ++i, ++FPos) {
      const char16_t c = Peek();
      int d;
      if (c >= u'0' && c <= u'9') d = c - u'0';
      else if (c >= u'a' && c <= u'f') d = c - u'a' + 10;
      else if (c >= u'A' && c <= u'F') d = c - u'A' + 10;
      else Fail("错误的\\u转义");
      // For 0041 the value goes 0, 0, 4, 65; four digits reach at most 65535, which fits one
      // UTF-16 unit.
      value = value * 16 + d;
    }
    return value;
  }

  std::u16string ParseString() {
    ++FPos;  // opening quote
    std::u16string out;
    for (;;) {
      if (AtEnd()) Fail("字符串没有结束");
      const char16_t c = FText[FPos];
      if (c == u'"') {
        ++FPos;
        return out;
      }
      if (c < 0x20) Fail("字符串中有控制字符");
      if (c != u'\\') {
        out += c;
        ++FPos;
        continue;
      }
      ++FPos;
      switch (Peek()) {
        case u'"': out += u'"'; break;
        case u'\\': out += u'\\'; break;
        case u'/': out += u'/'; break;
        case u'b': out += u'\b'; break;
        case u'f': out += u'\f'; break;
        case u'n': out += u'\n'; break;
        case u'r': out += u'\r'; break;
        case u't': out += u'\t'; break;
        case u'u':
          ++FPos;
          // Each escape adds one unit, so a surrogate pair written as two escapes comes together
          // in two passes.
          out += static_cast<char16_t>(Hex4());
          // Hex4 has already moved past the digits; the shared step below would skip a further
          // character.
          continue;
        default: Fail("错误的转义");
      }
      ++FPos;
    }
  }

  std::u16string_view FText;
  size_t FPos = 0;
};

}  // namespace

const TJsonValue* TJsonValue::Find(std::u16string_view name) const {
  if (Kind != jkObject) return nullptr;
  for (const TJsonMember& m : Members)
    if (m.Name == name) return &m.Value;
  return nullptr;
}

TJsonValue ParseJson(std::u16string_view text) { return TJsonParser(text).ParseDocument(); }

std::u16string JsonMemberText(const TJsonValue* value) {
  // Accepts the null result of Find, so an absent member reads as empty text, just like a JSON
  // null, an object or an array.
  if (!value) return {};
  switch (value->Kind) {
    case TJsonValue::jkString:
    case TJsonValue::jkNumber:
    case TJsonValue::jkTrue:
    case TJsonValue::jkFalse: return value->Text;
    default: return {};
  }
}

TUpdateConfig ReadUpdateConfig(std::u16string_view text) {
  const TJsonValue root = ParseJson(text);
  if (root.Kind != TJsonValue::jkObject)
    throw TxtError(MsgText(TMsg::kConfigNotAnObject));
  TUpdateConfig config;
  const TJsonValue* section = root.Find(u"Ferrow");
  // A missing section is no error and gives the default configuration, while a section of another
  // kind throws.
  if (!section) return config;
  if (section->Kind != TJsonValue::jkObject)
    throw TxtError(MsgText(TMsg::kConfigFerrowNotAnObject));
  config.ver = JsonMemberText(section->Find(u"ver"));
  config.msg = JsonMemberText(section->Find(u"msg"));
  config.downurl = JsonMemberText(section->Find(u"downurl"));
  return config;
}

}  // namespace txt
