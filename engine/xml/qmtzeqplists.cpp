/*
 * Turns string lists into one delimited text and back, and writes either form as XML elements.
 * Splitting undoes the quoting that joining adds. The write methods sit in the base class and
 * reach the items only through its virtual getters.
 */
#include "xml/qmtzeqplists.h"

#include "base/zeqcore.h"
#include "xml/qmtzeqpwritexml.h"

void TStringQmtList::AddNameValue(std::u16string_view AName, std::u16string_view AValue) {
  std::u16string entry(AName);
  entry += u"=\"";
  entry += AValue;
  entry += u"\" ";
  FItems.push_back(std::move(entry));
}

int TStringQmtList::IndexOf(std::u16string_view AValue) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (zeq::SameTextAscii(FItems[i], AValue)) return int(i);
  return -1;
}

std::u16string TStringQmtList::DelimitedText() const {
  std::u16string out;
  for (size_t i = 0; i < FItems.size(); ++i) {
    if (i) out += FDelimiter;
    const std::u16string& item = FItems[i];
    // With a blank as delimiter, the item a b"c goes out as "a b""c".
    if (item.find(FDelimiter) == std::u16string::npos && item.find(u'"') == std::u16string::npos) {
      out += item;
      continue;
    }
    out += u'"';
    for (char16_t c : item) {
      if (c == u'"') out += u'"';
      out += c;
    }
    out += u'"';
  }
  return out;
}

void TStringQmtList::SetDelimitedText(std::u16string_view AValue) {
  FItems.clear();
  // Without this return the loop would add one empty item for an empty text.
  if (AValue.empty()) return;
  size_t i = 0;
  while (true) {
    std::u16string item;
    if (i < AValue.size() && AValue[i] == u'"') {
      // Quoted: up to the closing quote, "" standing for one quote.
      ++i;
      while (i < AValue.size()) {
        if (AValue[i] == u'"') {
          if (i + 1 < AValue.size() && AValue[i + 1] == u'"') {
            item += u'"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += AValue[i++];
      }
    }
    // Text between a closing quote and the next delimiter still belongs to the item: "a"b gives
    // ab.
    size_t end = AValue.find(FDelimiter, i);
    if (end == std::u16string_view::npos) end = AValue.size();
    item += AValue.substr(i, end - i);
    FItems.push_back(std::move(item));
    // A delimiter as the last character leaves end below the size, so one more round adds an empty
    // item: a and one blank give two items.
    if (end >= AValue.size()) break;
    i = end + 1;
  }
}

std::u16string TStringQmtList::Text() const {
  std::u16string out;
  for (const std::u16string& item : FItems) {
    out += item;
    out += u"\r\n";
  }
  return out;
}

void TBaseQmtList::Write(TQmtWriteXML& AWriter, std::u16string_view AName) const {
  AWriter.BeginTag(AName);
  AWriter.AddText(DelimitedText());
  AWriter.EndTag();
}

void TBaseQmtList::WriteElements(TQmtWriteXML& AWriter, std::u16string_view AName) const {
  for (int i = 0; i < Count(); ++i) {
    AWriter.BeginTag(AName);
    AWriter.AddText(GetAsString(i));
    AWriter.EndTag();
  }
}
