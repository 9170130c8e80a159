// Writes a Word document built through the element classes' builders and
// setters alone, for the independent readers to check what a built tree
// saves as (tests/tools/peer_common.py).
//
// zeqbuild picture OUT: a package of one main document and one PNG picture
// (an 8 x 4 pixel image made here), saved through the OPC writer into a file
// that replaces OUT only when whole. The body holds a paragraph with a text
// run and an inline picture of 1 x 0.5 in, a paragraph anchoring the same
// picture at 2 x 1 in, 1 in from the page's left edge and 2 in from its top,
// in front of the text, and the final section's letter page.
//
// zeqbuild everyclass OUT IN: the document part IN (the every-class sample,
// tools/gen/sample.py) read, then one child built through its builder into
// the first object of each class that writes its children in document order,
// and the part saved as OUT. What is built keeps the part valid: a child the
// schema's sequence places is built in place of the one there is, or into an
// empty object (an effect list's blur, a blip's first effect, a shape's text
// box); the others gain one
// after what was read (an inline, a picture, a path's line, a handle, an
// effect) or new lists in place of the old (a curve's points, a duotone's two
// colours). Prints the classes built into, one a line, sorted.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "base/zeqcore.h"
#include "base/zeqreplacingfile.h"
#include "base/zeqstream.h"
#include "package/zeqreadwriteopc5.h"
#include "schema/drawing/dmlcommon.gen.h"
#include "schema/drawing/dmlpicture.gen.h"
#include "schema/drawing/dmlword.gen.h"
#include "schema/drawing/dmlworddrawing.gen.h"
#include "schema/wml/docxdocument.h"

namespace {

using namespace qmtZEQDrawingCommon;
using qmtZEQDrawing::TCT_GraphicalObject;
using qmtZEQWordDrawing::TCT_Anchor;
using qmtZEQWordDrawing::TCT_Inline;

constexpr int64_t kEmuPerInch = 914400;
constexpr std::u16string_view kMainType =
    u"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
constexpr std::u16string_view kPicUri = u"http://schemas.openxmlformats.org/drawingml/2006/picture";

// ---- the picture ----------------------------------------------------------------------

uint32_t Crc32(std::string_view ABytes) {
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : ABytes) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

void Put32(std::string& AOut, uint32_t AValue) {
  for (int s = 24; s >= 0; s -= 8) AOut.push_back(char((AValue >> s) & 0xFF));
}

void Chunk(std::string& AOut, std::string_view AType, std::string_view AData) {
  Put32(AOut, uint32_t(AData.size()));
  std::string body(AType);
  body += AData;
  AOut += body;
  Put32(AOut, Crc32(body));
}

// An 8 x 4 RGB PNG: each row a filter byte and the pixels, in one stored
// deflate block.
std::string Png() {
  constexpr int kW = 8, kH = 4;
  std::string raw;
  for (int y = 0; y < kH; ++y) {
    raw.push_back(0);
    for (int x = 0; x < kW; ++x) raw += x < kW / 2 ? std::string("\x20\x60\xC0", 3) : std::string("\xF0\xA0\x10", 3);
  }
  std::string z("\x78\x01\x01", 3);
  z.push_back(char(raw.size() & 0xFF));
  z.push_back(char(raw.size() >> 8));
  z.push_back(char(~raw.size() & 0xFF));
  z.push_back(char((~raw.size() >> 8) & 0xFF));
  z += raw;
  uint32_t a = 1, b = 0;
  for (unsigned char c : raw) a = (a + c) % 65521, b = (b + a) % 65521;
  Put32(z, (b << 16) | a);
  std::string header;
  Put32(header, kW);
  Put32(header, kH);
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB
  std::string png("\x89PNG\r\n\x1A\n", 8);
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", z);
  Chunk(png, "IEND", "");
  return png;
}

// ---- the document ---------------------------------------------------------------------

TEG_ContentRunContent& NewContent(TCT_P& AParagraph, TDocxDocument& ADoc) {
  if (!AParagraph.FEG_PContents) AParagraph.FEG_PContents = std::make_unique<TEG_PContentList>(&ADoc);
  return *AParagraph.FEG_PContents->Add()->FEG_ContentRunContent;
}

TEG_RunInnerContent* NewInner(TCT_R& ARun, TDocxDocument& ADoc) {
  if (!ARun.FEG_RunInnerContents) ARun.FEG_RunInnerContents = std::make_unique<TEG_RunInnerContentQmtList>(&ADoc);
  return ARun.FEG_RunInnerContents->Add();
}

// The picture of relationship ARId at ACx x ACy EMU into AGraphic.
void BuildPicture(TCT_GraphicalObject& AGraphic, std::u16string_view ARId, int64_t ACx, int64_t ACy, int AId) {
  auto* data = AGraphic.Create_GraphicData();
  data->SetUri(kPicUri);
  auto* pic = data->Create_Pics()->Add();
  auto* nv = pic->Create_NvPicPr();
  nv->Create_CNvPr()->SetId(AId);
  nv->FCNvPr->SetName(u"Built picture " + std::u16string(1, char16_t(u'0' + AId)));
  nv->Create_CNvPicPr();
  auto* fill = pic->Create_BlipFill();
  fill->Create_Blip()->SetR_Embed(ARId);
  fill->Create_Stretch()->Create_A_FillRect();
  auto* sp = pic->Create_SpPr();
  auto* xfrm = sp->Create_Xfrm();
  auto* off = xfrm->Create_A_Off();
  off->SetX(0);
  off->SetY(0);
  auto* ext = xfrm->Create_A_Ext();
  ext->SetCx(ACx);
  ext->SetCy(ACy);
  sp->FGeometry->Create_PrstGeom()->SetPrst(ststRect);
}

void DocPr(TCT_NonVisualDrawingProps* AProps, int AId) {
  AProps->SetId(AId);
  AProps->SetName(u"Built picture " + std::u16string(1, char16_t(u'0' + AId)));
}

std::string BuildDocument(std::u16string_view ARId) {
  TDocxDocument doc;
  for (const char16_t* ns : {u"xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"",
                             u"xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"",
                             u"xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\"",
                             u"xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"",
                             u"xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\""})
    doc.Root()->FRootAttributes.Add(ns);
  TCT_Body* body = doc.Document()->Create_Body();

  // An inline picture after a text.
  TCT_P* first = body->FBlockContents->Add()->Create_P();
  NewInner(*NewContent(*first, doc).AddRun(), doc)->Create_T()->FContent = u"Built picture: ";
  TCT_WordDrawing* drawing = NewInner(*NewContent(*first, doc).AddRun(), doc)->Create_WordDrawing();
  TCT_Inline* in = drawing->Create_Inline();
  in->SetDistT(0);
  in->SetDistB(0);
  in->SetDistL(0);
  in->SetDistR(0);
  auto* extent = in->Create_Extent();
  extent->SetCx(kEmuPerInch);
  extent->SetCy(kEmuPerInch / 2);
  DocPr(in->Create_DocPr(), 1);
  BuildPicture(*in->Create_Graphic(), ARId, kEmuPerInch, kEmuPerInch / 2, 1);

  // The same picture anchored to the page, in front of the text.
  TCT_P* second = body->FBlockContents->Add()->Create_P();
  NewInner(*NewContent(*second, doc).AddRun(), doc)->Create_T()->FContent = u"Anchored";
  TCT_Anchor* anchor =
      NewInner(*NewContent(*second, doc).AddRun(), doc)->Create_WordDrawing()->Create_Anchor();
  for (auto set : {&TCT_Anchor::SetDistT, &TCT_Anchor::SetDistB, &TCT_Anchor::SetDistL, &TCT_Anchor::SetDistR})
    (anchor->*set)(0);
  anchor->SetSimplePosUsed(0);
  anchor->SetRelativeHeight(1);
  anchor->SetBehindDoc(0);
  anchor->SetLocked(0);
  anchor->SetLayoutInCell(1);
  anchor->SetAllowOverlap(1);
  auto* simple = anchor->Create_SimplePos();
  simple->SetX(0);
  simple->SetY(0);
  auto* h = anchor->Create_PositionH();
  h->SetRelativeFrom(strfhPage);
  h->Create_PosOffset()->FValue = int32_t(kEmuPerInch);
  auto* v = anchor->Create_PositionV();
  v->SetRelativeFrom(strfvPage);
  v->Create_PosOffset()->FValue = int32_t(2 * kEmuPerInch);
  auto* size = anchor->Create_Extent();
  size->SetCx(2 * kEmuPerInch);
  size->SetCy(kEmuPerInch);
  anchor->FEG_WrapType->Create_WrapNone();
  DocPr(anchor->Create_DocPr(), 2);
  BuildPicture(*anchor->Create_Graphic(), ARId, 2 * kEmuPerInch, kEmuPerInch, 2);

  // A letter page with 1 in margins.
  TCT_SectPr* section = body->Create_SectPr();
  auto* page = section->FEG_SectPrContents->Create_PgSz();
  page->SetW(12240);
  page->SetH(15840);
  auto* margins = section->FEG_SectPrContents->Create_PgMar();
  for (auto set : {&TCT_PageMar::SetTop, &TCT_PageMar::SetRight, &TCT_PageMar::SetBottom, &TCT_PageMar::SetLeft})
    (margins->*set)(1440);
  margins->SetHeader(720);
  margins->SetFooter(720);
  margins->SetGutter(0);

  TZEQMemoryStream out;
  doc.SaveToStream(out);
  return out.TakeBytes();
}

void WritePicturePackage(const char* AOut) {
  TZEQMemoryStream package;
  TOPC_DOCX opc;
  opc.OpenWrite(package);
  TOPCItem* main = opc.ItemCreate(opc.Root(), zeq::reltype::OfficeDocument, u"word/document.xml", kMainType);
  TOPCItem* image = opc.ItemCreate(main, zeq::reltype::Image, u"media/image1.png");
  TZEQMemoryStream png(Png());
  opc.ItemWrite(image, png);
  TZEQMemoryStream document(BuildDocument(image->Id()));
  opc.ItemWrite(main, document);
  opc.Close();
  zeq::ReplaceFile(AOut, package.Bytes());
}

// ---- one child built into each order class ---------------------------------------------

void Point(TCT_AdjPoint2D* APoint, int AX, int AY) {
  ParseAdjCoordinate(zeq::FromUtf8(std::to_string(AX)), APoint->FX);
  ParseAdjCoordinate(zeq::FromUtf8(std::to_string(AY)), APoint->FY);
}

// A picture as the schema wants it at least: its properties, fill and shape properties.
void MinimalPicture(qmtZEQDrawing::TCT_DrwPicture* APicture) {
  auto* nv = APicture->Create_NvPicPr();
  nv->Create_CNvPr()->SetId(90);
  nv->FCNvPr->SetName(u"built");
  nv->Create_CNvPicPr();
  APicture->Create_BlipFill();
  APicture->Create_SpPr();
}

template <class L, class C>
L* ListOf(std::unique_ptr<L>& AList, C* AObject, L* (C::*ABuilder)()) {
  return AList ? AList.get() : (AObject->*ABuilder)();
}

// What builds one child into AObject when it is of an order class, giving
// the class's name (null when it builds nothing); empty for another class.
std::function<const char*()> ChildBuilder(qmtZEQCommon::TQMTBase* AObject) {
  if (auto* d = dynamic_cast<TCT_WordDrawing*>(AObject)) {
    return [d]() -> const char* {
      TCT_Inline* in = ListOf(d->FInlines, d, &TCT_WordDrawing::Create_Inlines)->Add();
      in->Create_Extent()->SetCx(1);
      in->FExtent->SetCy(1);
      DocPr(in->Create_DocPr(), 9);
      in->Create_Graphic()->Create_GraphicData()->SetUri(kPicUri);
      return "TCT_WordDrawing";
    };
  } else if (auto* g = dynamic_cast<qmtZEQDrawing::TCT_GraphicalObjectData*>(AObject)) {
    return [g]() -> const char* {
      MinimalPicture(ListOf(g->FPics, g, &qmtZEQDrawing::TCT_GraphicalObjectData::Create_Pics)->Add());
      return "TCT_GraphicalObjectData";
    };
  } else if (auto* p = dynamic_cast<TCT_Path2D*>(AObject)) {
    return [p]() -> const char* {
      Point(ListOf(p->FLnTo, p, &TCT_Path2D::Create_LnTo)->Add()->Create_A_Pt(), 5, 6);
      return "TCT_Path2D";
    };
  } else if (auto* q = dynamic_cast<TCT_Path2DQuadBezierTo*>(AObject)) {
    return [q]() -> const char* {
      auto* points = q->Create_Pt();
      for (int i = 0; i < 2; ++i) Point(points->Add(), i, 7);
      return "TCT_Path2DQuadBezierTo";
    };
  } else if (auto* c = dynamic_cast<TCT_Path2DCubicBezierTo*>(AObject)) {
    return [c]() -> const char* {
      auto* points = c->Create_Pt();
      for (int i = 0; i < 3; ++i) Point(points->Add(), i, 8);
      return "TCT_Path2DCubicBezierTo";
    };
  } else if (auto* t = dynamic_cast<TCT_DuotoneEffect*>(AObject)) {
    return [t]() -> const char* {
      t->Create_A_ScrgbClr();
      t->Create_A_SrgbClr();
      t->Create_A_HslClr();
      t->Create_A_SysClr();
      t->Create_A_PrstClr();
      auto* scheme = t->Create_A_SchemeClr();
      scheme->Add()->SetVal(stscvBg1);
      scheme->Add()->SetVal(stscvTx1);
      return "TCT_DuotoneEffect";
    };
  } else if (auto* e = dynamic_cast<TCT_EffectContainer*>(AObject)) {
    return [e]() -> const char* {
      ListOf(e->FBlur, e, &TCT_EffectContainer::Create_Blur)->Add()->SetRad(0);
      return "TCT_EffectContainer";
    };
  } else if (auto* h = dynamic_cast<TCT_AdjustHandleList*>(AObject)) {
    return [h]() -> const char* {
      auto* handle = ListOf(h->FAhXY, h, &TCT_AdjustHandleList::Create_AhXY)->Add();
      Point(handle->Create_Pos(), 1, 2);
      return "TCT_AdjustHandleList";
    };
  } else if (auto* l = dynamic_cast<TCT_EffectList*>(AObject)) {
    return [l]() -> const char* {
      if (!l->FBlur && !l->FOrder.empty()) return nullptr;  // a new one goes last, out of the sequence
      l->Create_Blur()->SetRad(0);
      return "TCT_EffectList";
    };
  } else if (auto* b = dynamic_cast<TCT_Blip*>(AObject)) {
    return [b]() -> const char* {
      // The first effect read, built again through its builder.
      const std::vector<std::pair<const qmtZEQCommon::TQMTBase*, std::function<void()>>> effects = {
          {b->FAlphaBiLevel.get(), [b] { b->Create_AlphaBiLevel()->SetThresh(0); }},
          {b->FAlphaCeiling.get(), [b] { b->Create_AlphaCeiling(); }},
          {b->FAlphaFloor.get(), [b] { b->Create_AlphaFloor(); }},
          {b->FBlur.get(), [b] { b->Create_Blur()->SetRad(0); }},
          {b->FGrayscl.get(), [b] { b->Create_Grayscl(); }},
          {b->FTint.get(), [b] { b->Create_Tint()->SetHue(0); }},
      };
      const std::function<void()>* build = nullptr;
      for (size_t i = 0; i < b->FOrder.size() && !build; ++i)
        for (const auto& [effect, builder] : effects)
          if (b->FOrder[i] == effect) build = &builder;
      if (!build) return nullptr;
      (*build)();
      return "TCT_Blip";
    };
  } else if (auto* w = dynamic_cast<qmtZEQDrawing::TCT_WordprocessingShape*>(AObject)) {
    return [w]() -> const char* {
      if (!w->FTxbx && !w->FOrder.empty()) return nullptr;
      w->Create_Txbx();
      return "TCT_WordprocessingShape";
    };
  }
  return {};
}

void BuildIntoEveryOrderClass(const char* AOut, const char* AIn) {
  TDocxDocument doc;
  doc.LoadFromFile(AIn);
  std::vector<qmtZEQCommon::TQMTBase*> objects;
  TQmtDump walk;
  walk.SetOnObject([&](const qmtZEQCommon::TQMTBase& AObject) {
    objects.push_back(const_cast<qmtZEQCommon::TQMTBase*>(&AObject));
  });
  walk.Root(doc.RootObject());
  // What builds into the first object of each order class, taken before
  // anything is built: a builder frees what it replaces. A shape's new text
  // box frees the old one with what it holds, so shapes come last.
  std::set<std::type_index> seen;
  std::vector<std::function<const char*()>> builders, last;
  for (qmtZEQCommon::TQMTBase* o : objects)
    if (seen.insert(typeid(*o)).second)
      if (auto build = ChildBuilder(o))
        (dynamic_cast<qmtZEQDrawing::TCT_WordprocessingShape*>(o) ? last : builders).push_back(std::move(build));
  builders.insert(builders.end(), last.begin(), last.end());
  std::vector<std::string> built;
  for (const auto& build : builders)
    if (const char* name = build()) built.push_back(name);
  TZEQMemoryStream out;
  doc.SaveToStream(out);
  zeq::ReplaceFile(AOut, out.Bytes());
  std::sort(built.begin(), built.end());
  for (const std::string& name : built) std::printf("%s\n", name.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (!((argc == 3 && mode == "picture") || (argc == 4 && mode == "everyclass"))) {
    std::fprintf(stderr, "usage: zeqbuild picture OUT | zeqbuild everyclass OUT IN\n");
    return 2;
  }
  try {
    if (mode == "picture")
      WritePicturePackage(argv[2]);
    else
      BuildIntoEveryOrderClass(argv[2], argv[3]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[2], zeq::ErrorText(e).c_str());
    return 1;
  }
  return 0;
}
