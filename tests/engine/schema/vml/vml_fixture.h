// A main document part holding one paragraph with one run around VML
// content; keeps the quoted name of every report.
#pragma once

#include <string>
#include <vector>

#include "base/zeqcore.h"
#include "base/zeqstream.h"
#include "schema/vml/vmlreader.h"
#include "schema/wml/docxdocument.h"
#include "schema/wml/wmlrun.gen.h"

namespace vmltest {

inline const char* const kDeclarations =
    " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:v=\"urn:schemas-microsoft-com:vml\""
    " xmlns:o=\"urn:schemas-microsoft-com:office:office\""
    " xmlns:w10=\"urn:schemas-microsoft-com:office:word\""
    " xmlns:x=\"urn:example:unknown\"";

class TVmlPart : public TDocxDocument {
 public:
  TVmlPart() {
    Errors()->SetOnError([this](TQmtPErrors& AErrors) {
      std::string text = zeq::ToUtf8(AErrors.ErrorText());
      size_t a = text.find('"'), b = text.rfind('"');
      Messages.push_back(a != std::string::npos && b > a ? text.substr(a + 1, b - a - 1) : text);
    });
  }
  // Parses ARunContent as the content of the document's one run.
  void LoadRun(const std::string& ARunContent) {
    std::string xml = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document") + kDeclarations +
                      "><w:body><w:p><w:r>" + ARunContent + "</w:r></w:p></w:body></w:document>";
    TZEQMemoryStream stream(xml);
    LoadFromStream(stream);
  }
  const TEG_RunInnerContent* Inner() const {
    const TCT_BlockContent* b = Document()->FBody->FBlockContents->GetItems(0);
    const TEG_ContentRunContent* c = b->FP->FEG_PContents->GetItems(0)->FEG_ContentRunContent.get();
    return c->FRuns->GetItems(0)->FEG_RunInnerContents->GetItems(0);
  }
  const TCT_Picture* Pict() const { return Inner()->FPict.get(); }
  const TCT_Object* Object() const { return Inner()->FObject.get(); }
  const TVMLReader* Vml() const { return Pict()->FVMLReader.get(); }
  bool Reported(const std::string& AName) const {
    for (const std::string& m : Messages)
      if (m == AName) return true;
    return false;
  }

  std::vector<std::string> Messages;
};

}  // namespace vmltest
