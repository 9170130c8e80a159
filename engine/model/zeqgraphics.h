// The pictures store and its entries, and the graphic objects anchored in
// paragraphs: lines, rotatable boxes, shapes, pictures and barcodes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/zeqbarcode.h"
#include "model/zeqframework.h"
#include "model/zeqgraphictypes.h"
#include "base/zeqstream.h"
#include "base/zequtils.h"

class TZEQErrorManager;
class TZEQPictures;
class TZEQPicturesList;

// ---- pictures ------------------------------------------------------------------------

// Warning given when a picture's data cannot be decoded.
inline constexpr int32_t ZEQWarnPictureNotDecoded = 3600;

// Where a store entry's bytes are read from when they are asked for.
class TZEQPictureSource {
 public:
  virtual ~TZEQPictureSource() = default;
  // The number of bytes, known without reading them.
  virtual uint64_t Size() const = 0;
  // Replaces ABytes with the bytes, read once into it; false, with what
  // failed in AError, when they cannot be read as they were seen (a changed
  // or removed file, a damaged part).
  virtual bool Read(std::string& ABytes, std::string& AError) const = 0;
  // The bytes as a stream read step by step, never held whole by it (a read
  // that finds them changed raises the engine's exception); nullptr, with
  // what failed in AError, when they cannot be read. This one reads them
  // whole into a memory stream.
  virtual std::unique_ptr<TZEQStream> Open(std::string& AError) const;
};

// A store entry: the picture's bytes exactly as read, its type and names.
// Bytes given by a source are read when asked for (the data, the pixel
// sizes, the bitmap, saving); comparing streams them and holds neither.
// A store holds the source's bytes of one entry at a time: when another
// entry reads its source, the bytes of the one before are freed (and read
// again when asked for), so a reference to OrigData lasts until then. Bytes
// over zeq::Limits::MaxPictureSize are refused unread. When they cannot be
// read the entry keeps no data, says why in ReadError, and warns the store's
// error manager once, naming the picture.
class TZEQPicture {
 public:
  explicit TZEQPicture(TZEQPictures* AOwner);
  virtual ~TZEQPicture();
  TZEQPicture(const TZEQPicture&) = delete;
  TZEQPicture& operator=(const TZEQPicture&) = delete;

  int32_t RefCount() const { return FRefCount; }
  TZEQPictures* Owner() const { return FOwner; }
  TZEQPictureType OrigType() const { return FOrigType; }
  // Also sets UserName to IdName + "." + Ext (IdName alone when Ext is empty).
  void SetOrigType(TZEQPictureType AValue);
  TZEQMemoryStream& OrigData() {
    FetchData();
    return FOrigData;
  }
  const TZEQMemoryStream& OrigData() const {
    FetchData();
    return FOrigData;
  }
  // The bytes come from ASource when asked for; data held so far goes.
  virtual void SetSource(std::shared_ptr<const TZEQPictureSource> ASource);
  // Nothing is to be read now: the bytes are in memory, or reading them failed.
  bool DataRead() const { return !FSource || FHeld; }
  // Why the source's bytes could not be read; empty when they could or are
  // not read yet.
  const std::string& ReadError() const { return FReadError; }
  // The size of the data, read or not.
  uint64_t DataSize() const { return FSource ? FSource->Size() : FOrigData.Size(); }
  const std::u16string& IdName() const { return FIdName; }
  // Kept in the name index of the list holding the entry.
  void SetIdName(std::u16string A);
  const std::u16string& RId() const { return FRId; }
  void SetRId(std::u16string A) { FRId = std::move(A); }
  const std::u16string& Target() const { return FTarget; }
  void SetTarget(std::u16string A) { FTarget = std::move(A); }
  const std::u16string& UserName() const { return FUserName; }
  void SetUserName(std::u16string A) { FUserName = std::move(A); }
  const std::u16string& TempName() const { return FTempName; }
  void SetTempName(std::u16string A) { FTempName = std::move(A); }
  int32_t TempIndex() const { return FTempIndex; }
  void SetTempIndex(int32_t A) { FTempIndex = A; }
  bool Unsupported() const { return FUnsupported; }
  void SetUnsupported(bool A) { FUnsupported = A; }

  virtual int32_t Height() const = 0;
  virtual int32_t Width() const = 0;
  // Type, data, Target and UserName; then MakeIdNameUnique.
  virtual void Assign(const TZEQPicture& APicture);
  virtual bool IsBitmap() const { return true; }
  // Raises the engine's exception when the file cannot be opened.
  virtual void LoadFromFile(const std::filesystem::path& AFileName);
  // Replaces the data with the whole stream; over the picture size cap
  // nothing is kept and the entry is refused as a source's would be.
  virtual void LoadFromStream(TZEQStream& AStream);
  // Both raise the engine's exception when the source's bytes cannot be read;
  // SaveToFile replaces its target only with the whole picture (else "Can
  // not create file", the target as it was; base/zeqreplacingfile.h).
  virtual void SaveToFile(const std::filesystem::path& AFileName, bool AUseOrigExt);
  virtual void SaveToStream(TZEQMemoryStream& AStream);

  std::u16string Ext() const;
  // When IdName is empty or another entry of the owner has it: "Picture" and
  // the smallest number from the owner's entry count + 1 that no entry has.
  // Then UserName := IdName when it is empty. Constant time per entry.
  void MakeIdNameUnique();
  bool Equal(const TZEQPicture& APicture) const;
  void Use() { ++FRefCount; }
  void Unuse() {
    if (FRefCount > 0) --FRefCount;
  }

 protected:
  friend class TZEQPicturesList;
  friend class TZEQPictures;
  int32_t FRefCount = 0;
  TZEQPictures* FOwner;  // the store holding this entry (nullptr: none); outlives it
  TZEQPicturesList* FList = nullptr;  // the list the entry is in (nullptr: none); set and cleared by it
  void FetchData() const {
    if (FSource && !FHeld) ReadSource();
  }
  void ReadSource() const;
  // Keeps no data, says why and warns once; nothing is read again.
  void Refuse(std::string AWhy) const;
  // Frees the bytes read from the source; they are read again when asked for.
  void Release() const;
  // The same, the store told by its caller.
  void DropBytes() const;
  // Replaces the data with the stream's bytes from AStart on, or refuses them over the cap.
  void TakeStream(TZEQStream& AStream, uint64_t AStart);

  TZEQPictureType FOrigType = aptBMP;
  // Filled from FSource when asked for (FHeld), freed when another entry of
  // the store reads its source.
  mutable TZEQMemoryStream FOrigData;
  mutable std::shared_ptr<const TZEQPictureSource> FSource;  // shared by copies; dropped when it fails
  mutable bool FHeld = false;
  mutable std::string FReadError;
  std::u16string FIdName, FRId, FTarget, FUserName, FTempName;
  int32_t FTempIndex = 0;
  bool FUnsupported = false;
};

// A picture with a bitmap, decoded from the data the first time pixels are
// asked for. Data that cannot be decoded gives a 0 x 0 bitmap and one
// warning to the store's error manager.
class TZEQPictureBMP : public TZEQPicture {
 public:
  explicit TZEQPictureBMP(TZEQPictures* AOwner);

  TZEQBitmap* Bitmap() const;
  bool Decoded() const { return FDecoded; }
  // Pixel sizes, whatever was asked before: the sizes the data's header gives,
  // so sizing a sound picture never decodes it and a picture whose body is
  // broken keeps its header's size; where the header gives none (a canvas, data
  // no header is read from), the bitmap's, decoded for it.
  int32_t Height() const override;
  int32_t Width() const override;
  void Assign(const TZEQPicture& APicture) override;
  void SetSource(std::shared_ptr<const TZEQPictureSource> ASource) override;
  void LoadFromStream(TZEQStream& AStream) override;

 protected:
  void Reset();
  // True when the data's header gives the size (FProbeWidth, FProbeHeight).
  bool HeaderSize() const;

  std::unique_ptr<TZEQBitmap> FBitmap;
  mutable bool FDecoded = false;
  mutable bool FProbed = false;
  mutable int32_t FProbeWidth = 0, FProbeHeight = 0;
};

enum TZEQGraphicBMPCanvasUpdate { agbcuNever, agbcuOnce, agbcuPaginate };

// A bitmap entry that is drawn on instead of loaded (barcodes).
class TZEQGraphicBMPCanvas : public TZEQPictureBMP {
 public:
  // The pixel size is capped; an oversized or negative one gives 0 x 0.
  TZEQGraphicBMPCanvas(TZEQPictures* AOwner, int32_t AWidth, int32_t AHeight);
  TZEQGraphicBMPCanvasUpdate Update() const { return FUpdate; }
  void SetUpdate(TZEQGraphicBMPCanvasUpdate A) { FUpdate = A; }

 private:
  TZEQGraphicBMPCanvasUpdate FUpdate = agbcuOnce;
};

// Owns its entries and indexes their id names, so a name is looked up, and a
// free "Picture" number found, in constant or logarithmic time.
class TZEQPicturesList {
 public:
  TZEQPicturesList() = default;
  virtual ~TZEQPicturesList();
  TZEQPicturesList(const TZEQPicturesList&) = delete;
  TZEQPicturesList& operator=(const TZEQPicturesList&) = delete;
  int32_t Count() const { return int32_t(FItems.size()); }
  TZEQPicture* Items(int32_t AIndex) const;
  TZEQPicture* Last() const { return FItems.empty() ? nullptr : FItems.back().get(); }
  TZEQPicture* Add(std::unique_ptr<TZEQPicture> APicture);
  void Delete(int32_t AIndex);
  void Clear();

  // How many entries have the id name.
  int32_t IdNameCount(const std::u16string& AIdName) const;
  // The smallest N >= AFrom such that no entry is named "Picture" N.
  int64_t FreePictureNumber(int64_t AFrom) const;
  // The entry whose source's bytes are held now; nullptr when none.
  const TZEQPicture* Holding() const { return FHolding; }

 protected:
  // The first entry with that id name; nullptr when none.
  TZEQPicture* FirstWithIdName(std::u16string_view AIdName) const;

  std::vector<std::unique_ptr<TZEQPicture>> FItems;

 private:
  friend class TZEQPicture;
  struct TNameSlot {
    int32_t Count = 0;
    mutable TZEQPicture* Only = nullptr;  // the one entry of that name, when known (Count 1)
  };
  void Index(TZEQPicture* APicture);
  void Unindex(TZEQPicture* APicture);
  void Renamed(TZEQPicture* APicture, const std::u16string& AOld);
  void MarkNumber(int64_t N);
  void UnmarkNumber(int64_t N);
  // APicture is about to read its source: the entry held before lets its bytes go.
  void Hold(const TZEQPicture* APicture);
  void Forget(const TZEQPicture* APicture) {
    if (FHolding == APicture) FHolding = nullptr;
  }

  const TZEQPicture* FHolding = nullptr;  // an entry of this store, or one made for it

  std::unordered_map<std::u16string, TNameSlot> FNames;
  // Numbers N that some entry named "Picture" N has, as disjoint, non-adjacent
  // ranges: first -> one past the last.
  std::map<int64_t, int64_t> FNumbers;
};

// The document's pictures. Searches are exact and give the first match.
class TZEQPictures : public TZEQPicturesList {
 public:
  // Non-owning; the manager outlives the store. Decoding warnings go there.
  void SetErrorManager(TZEQErrorManager* AErrors) { FErrors = AErrors; }
  TZEQErrorManager* ErrorManager() const { return FErrors; }

  // The entry named AFileName, else the file loaded as a new entry; nullptr
  // for an unknown extension; raises "Can not find picture: " for a missing file.
  TZEQPicture* AddPicture(const std::u16string& AFileName);
  // nullptr (nothing added) for an unknown extension.
  TZEQPicture* AddPicture(TZEQStream& AStream, std::u16string_view AExt);
  TZEQPicture* AddPicture(TZEQStream& AStream, std::u16string_view AExt, const std::u16string& AId);
  // Type from the leading bytes, or a bitmap behind a length header; nullptr
  // when neither.
  TZEQPicture* AddPicture(TZEQStream& AStream);
  TZEQGraphicBMPCanvas* AddCanvas(const std::u16string& AIdName, int32_t AWidth, int32_t AHeight);
  // The canvas of that id, else a new one; raises "Picture is not BMP Canvas"
  // when the id names another kind of entry. Counts no use.
  TZEQGraphicBMPCanvas* AddIfNotHas(const std::u16string& AIdName, int32_t AWidth, int32_t AHeight);
  // The first entry with equal data, else a copy appended. Counts no use.
  TZEQPicture* AddIfNotHas(const TZEQPicture& APicture);

  int32_t Find(const TZEQPicture* APicture) const;
  TZEQPicture* Find(std::u16string_view AUserName) const;
  TZEQPicture* FindEqData(const TZEQPicture& APicture) const;
  TZEQPicture* FindByIdName(std::u16string_view AIdName) const;
  TZEQPicture* FindByRId(std::u16string_view ARId) const;
  TZEQPicture* FindByTarget(std::u16string_view ATarget) const;
  // Frees the entry unless it is in use.
  void Remove(TZEQPicture* APicture);

  // A new entry of this store for the extension, not yet in the list.
  std::unique_ptr<TZEQPicture> NewPictureForExt(std::u16string_view AExt);
  std::unique_ptr<TZEQPicture> NewPictureForData(TZEQStream& AStream);
  // The same from the data's first bytes (8 are enough).
  std::unique_ptr<TZEQPicture> NewPictureForData(std::string_view AHead);
  static bool HasLengthHeader(TZEQStream& AStream);
  // AHead: the first bytes of data of ASize bytes.
  static bool HasLengthHeader(std::string_view AHead, uint64_t ASize);

 private:
  TZEQErrorManager* FErrors = nullptr;
};

// ---- graphic objects ----------------------------------------------------------------

class TZEQLogPara;
class TZEQGraphicRotate;

class TZEQGraphicObj {
 public:
  TZEQGraphicObj();
  virtual ~TZEQGraphicObj() = default;
  TZEQGraphicObj(const TZEQGraphicObj&) = delete;
  TZEQGraphicObj& operator=(const TZEQGraphicObj&) = delete;

  virtual void Assign(const TZEQGraphicObj& AObj);
  virtual void BeforeSave() {}
  virtual TZEQGraphicType Type_() const { return agtUnknown; }
  virtual void SaveToStream(TZEQMemoryStream&) {}
  virtual void LoadFromStream(TZEQStream&) {}
  virtual bool Hit(double AX, double AY) const;
  // Recomputes derived geometry. A class that overrides it calls it at the end
  // of its constructor (constructors do not dispatch virtually).
  virtual void Precalc() {}

  // A new object of the same kind; a shape over AShapeType and a picture over
  // APicture (nullptr: this object's own). nullptr for unknown objects and
  // barcodes.
  std::unique_ptr<TZEQGraphicObj> CreateSame(TZEQShapeType* AShapeType = nullptr,
                                             TZEQPicture* APicture = nullptr) const;

  TZEQLogPara* Owner() const { return FOwner; }
  void SetOwner(TZEQLogPara* A) { FOwner = A; }
  int32_t Id() const { return FId; }
  double Width() const { return FWidth; }
  void SetWidth(double A);
  double Height() const { return FHeight; }
  void SetHeight(double A);
  void SetRawWidth(double A) { FWidth = A; }
  void SetRawHeight(double A) { FHeight = A; }
  double RotXOffs() const { return FRotXOffs; }
  double RotYOffs() const { return FRotYOffs; }
  double RotWidth() const { return FRotWidth; }
  double RotHeight() const { return FRotHeight; }
  double TotWidth() const { return FOMargLeft + FWidth + FOMargRight; }
  double TotHeight() const { return FOMargTop + FHeight + FOMargBottom; }
  bool Valid() const { return FWidth > 0 && FHeight > 0; }
  TZEQIntegerList* Adjust() const { return FAdjust.get(); }
  void AddAdjust(const TZEQIntegerList& AList);
  // Comma-separated values over the current ones (an empty item is the
  // missing marker); items past the end are appended.
  void UpdateAdjust(std::u16string_view AText);
  int32_t EditPointCount() const { return int32_t(FEditPoints.size()); }
  TZEQGrEditPoint GetEditPoint(int32_t AIndex) const;
  const TZEQGrEditPointArray& EditPoints() const { return FEditPoints; }
  TZEQGrEdityStyle EditSyle() const { return FEditSyle; }

  // Plain fields (points unless said otherwise).
  TZEQGrObjState FState = agosNormal;
  double FPosLeft = 0, FPosTop = 0;
  double FPercentLeft = 0, FPercentTop = 0, FPercentWidth = 0, FPercentHeight = 0;
  double FCalcPosLeft = 0, FCalcPosTop = 0;
  double FOMargLeft = 9, FOMargTop = 0, FOMargRight = 9, FOMargBottom = 0;
  TZEQGrObjWrap FWrap = agowInFront;
  TZEQGrObjPositionType FHorizPosType = agoptAbsolute, FVertPosType = agoptAbsolute;
  TZEQGrObjHorizPos FHorizPos = agohpAbsolute;
  TZEQGrObjHorizPosRelative FHorizPosRel = agohprColumn;
  TZEQGrObjVertPosRelative FVertPosRel = agovprParagraph;
  TZEQGrObjVertPos FVertPos = agovpAbsolute;
  TZEQGrObjWidthRelative FWidthRel = agowrPage;
  TZEQGrObjHeightRelative FHeightRel = agohrPage;
  bool FLockAnchor = false;
  int32_t FZIndex = 0;
  TZEQGrObjectAlign FAlign = agoaLeft;
  std::u16string FURL, FTitle;
  double FPixAbsX = 0, FPixAbsY = 0, FPixRotWidth = 0, FPixRotHeight = 0;
  bool FDoNotCopy = false;

  // The program-wide counter that numbers objects and shapes.
  static int32_t NextId();

 protected:
  TZEQLogPara* FOwner = nullptr;  // the paragraph holding the object; outlives it
  int32_t FId;
  double FRotXOffs = 0, FRotYOffs = 0, FRotWidth = 0, FRotHeight = 0;
  double FWidth = 0, FHeight = 0;
  std::unique_ptr<TZEQIntegerList> FAdjust;
  TZEQGrEditPointArray FEditPoints;
  TZEQGrEdityStyle FEditSyle = agesNormal;
};

class TZEQGraphicLine : public TZEQGraphicObj {
 public:
  void Assign(const TZEQGraphicObj& AObj) override;
  TZEQGraphicType Type_() const override { return agtLine; }
  // Red and blue exchanged (0xBBGGRR).
  int32_t StrokeTColor() const;
  void SetStrokeTColor(int32_t A);

  bool FStroked = true;
  double FStrokeWeight = 0.75;
  int32_t FStrokeColor = 0;  // 0xRRGGBB
  TZEQGrCompoundLineStyle FLineStyle = agclsSingle;
  TZEQGrLineDashStyle FLineDashStyle = agldsSolid;
};

class TZEQGrTextBox;

// What holds a text box's text (an editor's sub-document), told when the
// box is freed so that the text goes with it.
class TZEQTextBoxHolder {
 public:
  // ABox is being freed. Allocates nothing and raises nothing.
  virtual void TextBoxGone(const TZEQGrTextBox* ABox) noexcept = 0;

 protected:
  ~TZEQTextBoxHolder() = default;
};

class TZEQGrTextBox {
 public:
  explicit TZEQGrTextBox(TZEQGraphicRotate* AGrObj) : FGrObj(AGrObj) {}
  // Tells the holder: an edit may free the box first.
  ~TZEQGrTextBox() {
    if (FHolder) FHolder->TextBoxGone(this);
  }
  void Assign(const TZEQGrTextBox& ABox);
  TZEQGraphicRotate* GrObj() const { return FGrObj; }
  void* Owner() const { return FOwner; }
  // AHolder (nil: none) outlives the box or is unset by SetOwner first.
  void SetOwner(void* A, TZEQTextBoxHolder* AHolder = nullptr) {
    FOwner = A;
    FHolder = AHolder;
  }
  TZEQGrTextBoxType Type_() const { return FType; }
  void SetType(TZEQGrTextBoxType A);
  double RealMargLeft() const;
  double RealMargTop() const;
  double RealMargRight() const;
  double RealMargBottom() const;
  double TextWidth() const;
  void SetAdjDimension(double AX1, double AY1, double AX2, double AY2);
  bool Hit(double AX, double AY) const;
  std::u16string MargsAsString() const;
  // Up to four lengths with units (cm, mm, in, pc, pt; EMU without one); an
  // item without a number gets its default (7.2 / 3.6 points) whatever its unit:
  // an empty item or a bare "in" means the default margin, not a converted one.
  void SetMargsAsString(std::u16string_view AText);

  double FMargLeft = 7.2, FMargTop = 3.6, FMargRight = 7.2, FMargBottom = 3.6;
  TZEQTextBoxVertAlign FVertAlign = atbvaTop;
  double FAdjX1 = 0, FAdjY1 = 0, FAdjX2 = 1, FAdjY2 = 1;
  double FPixX1 = 0, FPixY1 = 0, FPixX2 = 0, FPixY2 = 0;
  double FHitMarg = 0;

 private:
  double HalfStroke() const;

  void* FOwner = nullptr;  // the editor's sub-document; set and kept by the editor
  TZEQTextBoxHolder* FHolder = nullptr;  // not owned
  TZEQGrTextBoxType FType = atbtNormal;
  TZEQGraphicRotate* FGrObj;  // the object owning this box
};

class TZEQGraphicRotate : public TZEQGraphicLine {
 public:
  TZEQGraphicRotate();
  void Assign(const TZEQGraphicObj& AObj) override;
  TZEQGraphicType Type_() const override { return agtRotate; }
  bool Hit(double AX, double AY) const override;
  void Precalc() override;

  double Angle() const { return FAngle; }
  void SetAngle(double A);
  int32_t FillTColor() const;
  void SetFillTColor(int32_t A);
  // Alpha (clamped to 0..1, NaN opaque) in the top byte over the fill colour.
  uint32_t FillARGB() const;
  TZEQGrTextBox* TextBox() const { return FTextBox.get(); }
  TZEQGrTextBox* AddTextBox();

  int32_t FFillColor = 0xFFFFFF;
  double FFillAlpha = 1.0;
  bool FFilled = true;

 protected:
  double FAngle = 0;  // radians
  std::unique_ptr<TZEQGrTextBox> FTextBox;
};

class TZEQGraphicRectangle : public TZEQGraphicRotate {
 public:
  TZEQGraphicType Type_() const override { return agtRectangle; }
};

class TZEQGraphicHorizLine : public TZEQGraphicRectangle {
 public:
  void Assign(const TZEQGraphicObj& AObj) override;
  TZEQGraphicType Type_() const override { return agtHorizLine; }
  double Percent() const { return FPercent; }
  void SetPercent(double A);

  int32_t FFullWidth = 0;
  bool FIsFullWidth = false;
  TZEQGrObjHorizAlignmentType FAlign = agohatLeft;  // hides the object's FAlign

 private:
  double FPercent = 0;
};

class TZEQGraphicRoundRect : public TZEQGraphicRotate {
 public:
  void Assign(const TZEQGraphicObj& AObj) override;
  TZEQGraphicType Type_() const override { return agtRoundRect; }
  double ArcSize() const { return FArcSize; }
  void SetArcSize(double A);
  std::u16string StrArcSize() const;
  // "50%" or "32768f"; any other text leaves the arc size.
  void SetStrArcSize(std::u16string_view A);

 private:
  double FArcSize = 0;
};

class TZEQGraphicEllipse : public TZEQGraphicRotate {
 public:
  TZEQGraphicType Type_() const override { return agtEllipse; }
};

class TZEQGraphicArrow {
 public:
  void Assign(const TZEQGraphicArrow& A) { *this = A; }
  TZEQGraphicArrowHead FHead = agahNone;
  TZEQGraphicArrowLength FLength = agalShort;
  TZEQGraphicArrowWidth FWidth = agawNarrow;
};

class TZEQGraphicShape : public TZEQGraphicRotate {
 public:
  // Counts one use of the shape type (when given) for the object's life.
  explicit TZEQGraphicShape(TZEQShapeType* AShapeType);
  ~TZEQGraphicShape() override;
  void Assign(const TZEQGraphicObj& AObj) override;
  TZEQGraphicType Type_() const override { return agtShape; }

  TZEQShapeType* ShapeType() const { return FShapeType; }
  const std::u16string& ShapeId() const { return FShapeId; }
  void SetShapeId(std::u16string A) { FShapeId = std::move(A); }
  TZEQGraphicArrow* StartArrow() const { return FStartArrow.get(); }
  TZEQGraphicArrow* EndArrow() const { return FEndArrow.get(); }
  TZEQGraphicArrow* AddStartArrow();
  TZEQGraphicArrow* AddEndArrow();
  // "Title: <title> - Description: <description>", either part optional.
  void SetAlt(std::u16string_view AText);

  std::u16string FDescription;
  TZEQPicture* FPicture = nullptr;  // image fill, not counted; lives in the store
  bool FIsWatermark = false;
  std::u16string FTextPath;

 private:
  TZEQShapeType* FShapeType;  // counted use; lives in the shape-type store
  std::u16string FShapeId;
  std::unique_ptr<TZEQGraphicArrow> FStartArrow, FEndArrow;
};

class TZEQGraphicPicture : public TZEQGraphicRotate {
 public:
  // Counts one use of a store picture for the object's life. A picture of no
  // store is neither counted nor owned; the second form owns it.
  // The object takes the picture's pixel size; the third form is given its
  // size, so the picture's bytes need not be read.
  explicit TZEQGraphicPicture(TZEQPicture* APicture);
  explicit TZEQGraphicPicture(std::unique_ptr<TZEQPicture> APicture);
  TZEQGraphicPicture(TZEQPicture* APicture, double AWidth, double AHeight);
  ~TZEQGraphicPicture() override;
  void Assign(const TZEQGraphicObj& AObj) override;
  TZEQGraphicType Type_() const override { return agtPicture; }

  TZEQPicture* Picture() const { return FPicture; }
  std::unique_ptr<TZEQGraphicPicture> Clone() const;
  void ClearCrop() { FCropLeft = FCropRight = FCropTop = FCropBottom = 0; }
  bool HasCrop() const { return FCropLeft + FCropRight + FCropTop + FCropBottom != 0; }
  void ResetAdjustments();
  float Alpha() const { return FAlpha; }
  void SetAlpha(float A);
  float Contrast() const { return FContrast; }
  void SetContrast(float A);
  float Brightness() const { return FBrightness; }
  void SetBrightness(float A);
  float Saturation() const { return FSaturation; }
  void SetSaturation(float A);
  float Red() const { return FRed; }
  void SetRed(float A);
  float Green() const { return FGreen; }
  void SetGreen(float A);
  float Blue() const { return FBlue; }
  void SetBlue(float A);
  void Scale(double AFactor);
  void SetWidthAutoHeight(double AWidth);
  void SetHeightAutoWidth(double AHeight);

  bool FFlipX = false, FFlipY = false;
  double FCropLeft = 0, FCropRight = 0, FCropTop = 0, FCropBottom = 0;
  bool FGrayscale = false;

 protected:
  float FAlpha = 1, FContrast = 0, FBrightness = 0, FSaturation = 0.25f, FRed = 0, FGreen = 0, FBlue = 0;
  TZEQPicture* FPicture;  // counted use of a store entry, or owned through FOwnPicture
  std::unique_ptr<TZEQPicture> FOwnPicture;
};

class TZEQGraphicBarcode : public TZEQGraphicPicture {
 public:
  TZEQGraphicBarcode(TZEQGraphicBMPCanvas* ACanvas, TZEQBarcodeType AType);
  void Assign(const TZEQGraphicObj& AObj) override;
  void BeforeSave() override;
  TZEQGraphicType Type_() const override { return agtBarcode; }
  TZEQGraphicBMPCanvas* Canvas() const { return dynamic_cast<TZEQGraphicBMPCanvas*>(FPicture); }
  const std::u16string& Text() const { return FText; }
  void SetText(std::u16string_view A) {
    if (!A.empty()) FText = A;
  }

  TZEQBarcodeType FBarcodeType;
  double FFontsize = 0;

 private:
  std::u16string FText = u"12345678";
};

// A paragraph's graphic objects; created not owning, the paragraph switches
// ownership on.
class TZEQGraphicObjList {
 public:
  // Non-owning stores the copies are made against; they outlive the list.
  TZEQGraphicObjList(TZEQPictures* APictures, TZEQShapeTypes* AShapeTypes)
      : FPictures(APictures), FShapeTypes(AShapeTypes) {}
  ~TZEQGraphicObjList();
  TZEQGraphicObjList(const TZEQGraphicObjList&) = delete;
  TZEQGraphicObjList& operator=(const TZEQGraphicObjList&) = delete;

  bool OwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool A) { FOwnsObjects = A; }
  void Add(TZEQGraphicObj* AObj) { FItems.push_back(AObj); }
  int32_t Count() const { return int32_t(FItems.size()); }
  TZEQGraphicObj* Items(int32_t AIndex) const;
  void Clear();
  // Copies every object but unknown ones, barcodes and DoNotCopy ones,
  // bringing shape types and pictures into this list's stores; true when a
  // copied object has a text box. The list owns the copies. ASources (nil:
  // not asked) receives, for each copy in order, the object it was made from.
  bool Assign(const TZEQGraphicObjList& AList, std::vector<const TZEQGraphicObj*>* ASources = nullptr);
  TZEQGraphicShape* FindShapeById(std::u16string_view AId) const;
  TZEQGraphicShape* FindWatermark() const;
  TZEQGraphicObj* Hit(double AX, double AY) const;
  TZEQGraphicObj* HitPara(double AX, double AY) const;
  TZEQGraphicObj* Selected() const;
  // Removes without freeing; true when it was in the list.
  bool Snatch(TZEQGraphicObj* AObj);
  // Moves AList's objects after this list's, in their order (both owning).
  void TakeAll(TZEQGraphicObjList& AList);

 private:
  std::vector<TZEQGraphicObj*> FItems;  // owned when FOwnsObjects
  bool FOwnsObjects = false;
  TZEQPictures* FPictures;
  TZEQShapeTypes* FShapeTypes;
};
