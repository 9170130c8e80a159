// A part document over the fixture vocabulary: parses an inline body and
// keeps every reported message.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fixture.gen.h"
#include "base/zeqcore.h"
#include "base/zeqstream.h"
#include "schema/wml/qmtzeqdocx.h"

namespace wmltest {

// An element that keeps prefixes for its children (as w:pict does) and logs
// the qualified names it is offered.
class TProbe : public qmtZEQDOCX::TQMTBase {
 public:
  explicit TProbe(qmtZEQDOCX::TQMTDocBase* AOwner) : qmtZEQDOCX::TQMTBase(AOwner, 0, 0) {}
  void BeforeTag(TQmtReadXML& AReader) override { AReader.SetIncludeNamespace(true); }
  qmtZEQCommon::TQMTBase* HandleElement(TQmtReadXML& AReader) override {
    Seen.push_back(zeq::ToUtf8(AReader.QName()));
    return this;
  }
  std::vector<std::string> Seen;
};

// The invisible parent of the document element; logs the names it is offered.
class TRoot : public qmtZEQDOCX::TQMTBase {
 public:
  explicit TRoot(qmtZEQDOCX::TQMTDocBase* AOwner) : qmtZEQDOCX::TQMTBase(AOwner, 2, 0) {}
  ~TRoot() override { FreeChildren(); }
  qmtZEQCommon::TQMTBase* HandleElement(TQmtReadXML& AReader) override;

  std::unique_ptr<TFx_Document> FDocument;
  std::unique_ptr<TProbe> FProbe;
  std::vector<std::string> Seen;

 protected:
  void ReleaseChildren(qmtZEQDOCX::TOwnedObjects& AOut) override {
    if (FDocument) AOut.push_back(std::move(FDocument));
    if (FProbe) AOut.push_back(std::move(FProbe));
  }
};

class TFixturePart : public qmtZEQDOCX::TDocxPart {
 public:
  TFixturePart();
  // Parses AXml as written.
  void LoadXml(const std::string& AXml);
  // Parses ABody inside w:document/w:body with the usual declarations.
  void LoadBody(const std::string& ABody);

  TRoot* Root() const { return static_cast<TRoot*>(RootObject()); }
  TFx_Body* Body() const;

  std::vector<std::string> Messages;
};

// Sizes of optional lists.
template <class L>
int CountOf(const std::unique_ptr<L>& AList) {
  return AList ? AList->Count() : 0;
}

}  // namespace wmltest
