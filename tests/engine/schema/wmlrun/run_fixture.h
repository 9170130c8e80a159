// A part document over paragraphs of the run-level classes: parses an inline
// body and keeps every reported message; short descriptions of runs and order
// lists for the tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runfixture.gen.h"
#include "schema/wml/qmtzeqdocx.h"

namespace wmlruntest {

// The invisible parent of w:document.
class TRoot : public qmtZEQDOCX::TQMTBase {
 public:
  explicit TRoot(qmtZEQDOCX::TQMTDocBase* AOwner) : qmtZEQDOCX::TQMTBase(AOwner, 1, 0) {}
  ~TRoot() override { FreeChildren(); }
  qmtZEQCommon::TQMTBase* HandleElement(TQmtReadXML& AReader) override;
  std::unique_ptr<TRx_Document> FDocument;

 protected:
  void ReleaseChildren(qmtZEQDOCX::TOwnedObjects& AOut) override {
    if (FDocument) AOut.push_back(std::move(FDocument));
  }
};

class TRunPart : public qmtZEQDOCX::TDocxPart {
 public:
  TRunPart();
  // Parses AXml as written.
  void LoadXml(const std::string& AXml);
  // Parses ABody inside w:document/w:body with the usual declarations.
  void LoadBody(const std::string& ABody);
  // Parses AContent as the content of one paragraph and gives the paragraph.
  TRx_P* LoadParagraph(const std::string& AContent);

  TRx_P* Paragraph(int AIndex) const;
  std::vector<std::string> Messages;  // the quoted names of the reports
};

template <class L>
int CountOf(const std::unique_ptr<L>& AList) {
  return AList ? AList->Count() : 0;
}

// One word per run: its inner content items ("tab", "br", "instr:PAGE",
// "del:old", ...) and its text ("a"), joined by "+"; a leading "*" marks a
// split-off run.
std::string DescribeRun(const TCT_R* ARun);
// The runs of a list, one word each, joined by " ".
std::string DescribeRuns(const TCT_RQmtList* ARuns);
// The objects of an order list: runs as DescribeRun, changes as
// "ins(...)"/"del(...)" with their own order list, other objects "?".
std::string DescribeOrder(const std::vector<qmtZEQCommon::TQMTBase*>& AOrder);
inline std::string DescribeOrder(const qmtZEQCommon::TKeptVector<qmtZEQCommon::TQMTBase*>& AOrder) {
  return DescribeOrder(std::vector<qmtZEQCommon::TQMTBase*>(AOrder.begin(), AOrder.end()));
}
// The runs of a paragraph-content item (through its content-run group).
const TCT_RQmtList* RunsOf(const TEG_PContent* AItem);

}  // namespace wmlruntest
