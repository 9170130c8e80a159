// The XML reader with its attribute list and error reporter over arbitrary
// bytes. The first byte picks how the stream delivers the rest, so chunked
// reading is exercised as well as reading in place.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/zeqcore.h"
#include "base/zeqstream.h"
#include "xml/qmtzeqperrors.h"
#include "xml/qmtzeqpxml.h"

namespace {

class TStepStream : public TZEQStream {
 public:
  TStepStream(std::string ABytes, size_t AStep) : FBytes(std::move(ABytes)), FStep(AStep) {}
  size_t Read(void* ABuffer, size_t ACount) override {
    size_t n = std::min({ACount, FStep, FBytes.size() - FPos});
    std::memcpy(ABuffer, FBytes.data() + FPos, n);
    FPos += n;
    return n;
  }
  uint64_t Size() const override { return FBytes.size(); }
  uint64_t Position() const override { return FPos; }
  void Seek(uint64_t APosition) override { FPos = std::min<uint64_t>(APosition, FBytes.size()); }

 private:
  std::string FBytes;
  size_t FStep;
  size_t FPos = 0;
};

// Touches everything an element class or the simple DOM would.
class TFuzzReader : public TQmtReadXML {
 public:
  TQmtPErrors Errors;
  size_t Sink = 0;
  int Events = 0;

  void BeginTag() override {
    Sink += QName().size() + Namespace().size() + Text().size() + QNameHashA() + QNameHashB() + QNameHashC() +
            QNameHashD() + NameHashA(u"w:") + size_t(Row());
    Sink += std::strlen(QNameP()) + std::strlen(QNameT());
    TQmtXMLAttributeList& a = Attributes();
    a.BeginSnatch();
    for (int i = 0; i < a.Count(); ++i) {
      Sink += a.GetHashA(i) + a.GetHashB(i) + a.GetValues(i).size() + a.AsXmlText2(i).size();
      if (i % 2) a.AsString(a.GetAttributes(i));
    }
    Sink += size_t(a.AsIntegerDef(u"w:val", 0)) + a.AsBoolDef(u"val", false) +
            size_t(a.AsEnumDef(u"w:val", {u"left", u"right"}, 0)) + a.EnumError().size();
    std::vector<std::u16string> lines;
    a.CollectPrefixed(u"w", lines);
    if (!IncludeNamespace()) a.ClearNamespace();
    std::u16string v;
    if (a.Find(u"val", v)) Sink += v.size();
    a.EndSnatch(lines);
    for (const std::u16string& name : lines) Errors.Error(xemUnknownAttribute, name, Row());
    if (++Events % 7 == 0) Errors.Error(xemUnknownElement, QName(), 0);
    if (Events % 11 == 0) ClearNamespace();
    Sink += Errors.LastErrorText().size();
  }
  void EndTag() override { Sink += QNameView().size(); }
  void Comment() override { Sink += CommentView().size(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  if (ASize == 0) return 0;
  size_t step = AData[0] % 16;  // 0: a memory stream read in place
  std::string bytes(reinterpret_cast<const char*>(AData) + 1, ASize - 1);
  TFuzzReader r;
  r.SetMaxDepth(256);
  try {
    if (step == 0) {
      TZEQMemoryStream s(std::move(bytes));
      r.LoadFromStream(s);
    } else {
      r.SetChunkSize(step);
      TStepStream s(std::move(bytes), step);
      r.LoadFromStream(s);
    }
  } catch (const zeq::Exception&) {
  }
  return 0;
}
