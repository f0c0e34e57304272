// Point symbols of DGN line styles, drawn once and placed many times.
//
// A line style can repeat a small drawing (the symbol, a cell the style's
// strokes name) at stroke ends, vertices and origins. Drawing the symbol's
// element afresh at every placement would be slow, so the line-style
// drawing draws each symbol once through a private vectorizer into an
// in-memory recording (OdGiDgSymRecorder::recordSymbol) and plays that
// recording back at each placement (OdGiDgSymReader::replaySymbol), with
// the symbol's own colour and weight or with the element's.
#pragma once

#include "OdGeExtents3d.h"
#include "OdGiBaseVectorizer.h"
#include "OdGiConveyorNodes.h"
#include "OdGiDrawable.h"
#include "OdRxObjectImpl.h"

// Which traits a symbol set of its own while it was recorded: the recorder
// sets them, the replay decides by them what to save, apply and restore.
enum OdGiDgSymRecordedTraits : OdUInt32
{
  kOdGiDgSymColor = 0x1,               // colour index or true colour
  kOdGiDgSymFillType = 0x8,
  kOdGiDgSymLineWeight = 0x10,
  kOdGiDgSymDrawFlags = 0x1000,
  kOdGiDgSymSecondaryColor = 0x20000,
  kOdGiDgSymSelectionGeom = 0x200000
};

// The switch of the recording vectorizer's drawing pass that tells drawing
// code a line-style point symbol is being recorded.
constexpr OdUInt32 kOdGiDgDrawingPointSymbol = 0x10;

// The recording of one symbol: the geometry and the traits the symbol set.
// Shapes, raster images and metafiles are left out: a symbol stands at many
// places at once, and images and metafiles are kept by pointer only.
class OdGiDgSymContainer : public OdGiGeometryRecorderTraits
{
public:
  OdGiDgSymContainer() = default;

  // OdGiDgSymRecordedTraits bits.
  OdUInt32 recordedTraits() const { return m_recordedTraits; }
  void addRecordedTraits(OdUInt32 bits) { m_recordedTraits |= bits; }

  void shapeProc(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, int, const OdGiTextStyle*,
                 const OdGeVector3d* = nullptr) override
  {
  }
  void rasterImageProc(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, const OdGiRasterImage*,
                       const OdGePoint2d*, OdUInt32, bool = false, double = 50.0, double = 50.0,
                       double = 0.0) override
  {
  }
  void metafileProc(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, const void*, bool = true,
                    bool = false) override
  {
  }

private:
  OdUInt32 m_recordedTraits = 0;
};

// A recorded symbol as a drawable: what a line style's symbol map keeps.
// It is never drawn the normal way (worldDraw draws nothing); its content
// is replayed. Made with createObject, holding one reference.
class OdGiDgSymDrawable : public OdGiDrawableImpl<OdGiDrawable>
{
public:
  RX_DECLARE_BUILTIN_MEMBERS(OdGiDgSymDrawable)
  static OdSmartPtr<OdGiDgSymDrawable> createObject();

  // eOk when the recorded extents are valid (maximum not below minimum on
  // each axis), else eNotApplicable; the extents are copied out either way.
  OdResult getGeomExtents(OdGeExtents3d& extents) const override;
  // Sets no traits.
  OdUInt32 setAttributes(OdGiDrawableTraits* pTraits) const override;
  // Draws nothing.
  bool worldDraw(OdGiWorldDraw* pWd) const override;

  const OdGeExtents3d& extents() const { return m_extents; }
  void setExtents(const OdGeExtents3d& extents) { m_extents = extents; }
  OdGiDgSymContainer& container() { return m_container; }
  const OdGiDgSymContainer& container() const { return m_container; }

protected:
  OdGiDgSymDrawable() = default;

private:
  // Invalid until a recording gives it extents.
  OdGeExtents3d m_extents = OdGeExtents3d(OdGePoint3d(1e20, 1e20, 1e20), OdGePoint3d(-1e20, -1e20, -1e20));
  OdGiDgSymContainer m_container;
};
typedef OdSmartPtr<OdGiDgSymDrawable> OdGiDgSymDrawablePtr;

// The vectorizer that draws a symbol's source drawable into a container and
// measures it on the way. Lives for one recordSymbol call, on the stack.
class OdGiDgSymRecorder : public OdGiBaseVectorizer
{
public:
  OdGiDgSymRecorder();
  ~OdGiDgSymRecorder() override;

  // Draws `source` through a private vectorizer over `context` into
  // `symbol`'s container and gives `symbol` the extents of what was drawn.
  // True when something with extents was drawn. False when drawing threw
  // (what was recorded so far stays in `symbol`, which the caller
  // discards), when nothing with extents was drawn, and for a source that
  // is being recorded already further out on this thread: a symbol that
  // draws through a line style using itself is recorded once, by the
  // outermost call. OdError(eNotInitializedYet) or the
  // not-that-kind-of-class error when the conveyor nodes cannot be made,
  // before anything is drawn.
  static bool recordSymbol(OdGiDgSymDrawable& symbol, const OdGiDrawable& source, OdGiContext* context);

  // Trait setters: each is written into the container, marked in its
  // recorded traits, then applied as usual.
  void setColor(OdUInt16 color) override;
  void setTrueColor(const OdCmEntityColor& color) override;
  void setFillType(OdGiFillType fillType) override;
  void setLineWeight(int lineWeight) override;
  void setDrawFlags(OdUInt32 drawFlags) override;
  void setSelectionGeom(bool selectionGeom) override;
  void setSecondaryTrueColor(const OdCmEntityColor& color) override;
  // The vectorizer's own handling, then a traits-modified mark in the
  // container, so the replay tells its context at the same place.
  void onTraitsModified() override;

private:
  OdGiDgSymContainer* m_pContainer = nullptr;
  OdGiExtAccumPtr m_pExtents;
  OdGiConveyorEmbranchmentPtr m_pBranch;
};

// Replays a container into a destination geometry. The traits the symbol
// set reach the drawing context's traits where the flags let them: its own
// colours with useSymbolColour, its own weight with useSymbolWeight; fill
// type, draw flags and the selection-geometry flag always. Whatever the
// replay changed on the context is given back when it ends, also when it
// ends by an exception. As traits of its own the reader answers constants.
class OdGiDgSymReader : public OdGiGeometryPlayerTraits, public OdGiSubEntityTraits
{
public:
  OdGiDgSymReader(const OdGiDgSymContainer& container, OdGiConveyorGeometry& destination,
                  OdGiConveyorContext& drawContext, bool useSymbolColour, bool useSymbolWeight);

  // Plays `symbol` into `destination` (nothing for a null destination)
  // with the traits of `drawContext` (OdError(eInvalidInput) when null).
  static void replaySymbol(const OdGiDgSymDrawable& symbol, OdGiConveyorGeometry* destination,
                           OdGiConveyorContext* drawContext, bool useSymbolColour, bool useSymbolWeight);

  // Recorded traits: handed on to the drawing context or ignored.
  void setColor(OdUInt16 color) override;
  void setTrueColor(const OdCmEntityColor& color) override;
  void setSecondaryTrueColor(const OdCmEntityColor& color) override;
  void setFillType(OdGiFillType fillType) override;
  void setLineWeight(int lineWeight) override;
  void setDrawFlags(OdUInt32 drawFlags) override;
  void setSelectionGeom(bool selectionGeom) override;
  void setLayer(OdDbStub*) override {}
  void setLineType(OdDbStub*) override {}
  void setSelectionMarker(OdGiSelectionMarker) override {}
  void setLineTypeScale(double = 1.0) override {}
  void setThickness(double) override {}
  void setPlotStyleName(OdDbStub*) override {}
  void setTransparency(const OdGiTransparency&) override {}
  void setMaterial(OdDbStub*) override {}
  void setLockFlags(OdUInt32) override {}
  void setLineStyleModifiers(const OdGiDgLinetypeModifiers*) override {}
  void setMapper(const OdGiMapper*) override {}

  OdUInt16 color() const override { return 0; }
  OdCmEntityColor trueColor() const override;
  OdDbStub* layer() const override { return nullptr; }
  OdDbStub* lineType() const override { return nullptr; }
  OdGiFillType fillType() const override { return kOdGiFillNever; }
  int lineWeight() const override { return 0; }
  double lineTypeScale() const override { return 0.0; }
  double thickness() const override { return 0.0; }
  OdDbStub* plotStyleName() const override { return nullptr; }
  OdGiTransparency transparency() const override;
  OdUInt32 drawFlags() const override { return 0; }
  OdDbStub* material() const override { return nullptr; }
  const OdGiMapper* mapper() const override { return nullptr; }
  bool selectionGeom() const override { return false; }

  // Plays the whole container, saving before and restoring after what the
  // symbol may change on the drawing context.
  void replay();

private:
  OdGiSubEntityTraits& contextTraits() const { return m_pDrawContext->subEntityTraits(); }

  const OdGiDgSymContainer* m_pContainer;
  OdGiConveyorContext* m_pDrawContext;
  OdGiConveyorGeometry* m_pDestination;
  bool m_useSymbolColour;
  bool m_useSymbolWeight;
  OdGiSubEntityTraitsData m_savedTraits;
};
