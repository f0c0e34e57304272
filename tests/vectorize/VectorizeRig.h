/*
 * Gives the vectorizer tests a device that records in memory, entities whose facts and drawing are
 * set by hand, and readers for the recorded shapes. Building a Rig resets the shared driver state
 * and makes its device current, so a test sets its flags and globals after that. It then fills
 * FakeEntity fields and calls Draw to go through the view, or feeds sink() directly to skip it.
 * The readers look at the last view of the device: Paths returns pointers into the records, while
 * Lines, Fills, Texts and the others return copies.
 */
#pragma once
// Drives the bridge as the conversion driver does: an output device is made
// current, the vectorizer device is created over it, one view maps world
// coordinates 1:1 onto device units (0..100), drawables made here are added
// and the device is updated. The device base's records are then read back.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DriverState.h"
#include "EntityFacts.h"
#include "ExGsSimpleDevice.h"
#include "OdGiDrawable.h"
#include "OdGiGeometry.h"
#include "OdRxObjectImpl.h"
#include "ProcessState.h"
#include "TRANS_BASE2.h"
#include "ViewDrawState.h"

namespace vtest
{

// The device base with a chosen format code; keeps what the hooks saw.
class RecordingDevice : public TRANS_BASE2
{
public:
  int format = 1016;
  int GetFormatCode() const override { return format; }
  bool SupportsEllipses() const override { return true; }
  bool MayAddColors() const override { return true; }
  // Nothing is written out. The records simply stay in the device for the readers below.
  int OutputDrawing(bool) override { return 0; }
};

// A drawable that is also a database entity of the kind chosen.
class FakeEntity : public OdGiDrawable, public EntityFacts
{
public:
  Kind entityKind = kLine;
  std::string dxf = "LINE";
  std::string cls = "AcDbLine";
  // Every entity starts with the same handle, so a test that draws several and tells them apart by
  // handle has to set its own.
  std::string entityHandle = "2A";
  OdString layer = OdString(L"0");
  bool off = false;
  // A negative value makes setAttributes leave the traits' colour alone.
  int color = 7;
  // In hundredths of a millimetre when positive. -3 stands for the default weight, -1 for by layer
  // and -2 for by block.
  int weight = -3;
  int layerWeight = -3;
  bool isClosed = false;
  bool hasRgb = false;
  unsigned rgb = 0;
  std::vector<OdGiDrawablePtr> fragments;
  OdString lineType = OdString(L"CONTINUOUS");
  double lineScale = 1.0;
  OdString block;
  double r = 0.0, major = 0.0, minor = 0.0, startP = 0.0, endP = 0.0;
  OdGePoint3d c;
  OdGeVector3d n = OdGeVector3d::kZAxis;
  double elev = 0.0;
  std::vector<Vertex> verts;
  double width = 0.0;
  bool solid = false;
  std::vector<HatchLoop> loops;
  std::vector<Hyperlink> links;
  std::vector<Attribute> attributeList;
  Attribute attributeValue;
  bool isVisible = true;
  OdString content;
  OdGePoint3d position;
  OdString styleFile, styleBigFont;
  // Mutable, like the flags further down, because the setters that store them are const in the
  // interface.
  mutable OdString drawText;
  mutable bool drawTextSet = false;
  mutable OdGePoint3d drawPosition;
  std::vector<OdGePoint3d> oleCorners;
  std::vector<unsigned char> oleData;
  std::vector<OdGePoint2d> clipBoundary;
  // Invalid until a test sets it, so extents() reports that the entity has none.
  OdGeExtents3d box;
  // What the entity draws. Left empty, the entity is still walked and counted but gives no
  // geometry.
  std::function<void(OdGiWorldDraw*, const FakeEntity&)> body;
  mutable bool withoutWidths = false, continuous = false, defaultWeight = false;
  mutable int draws = 0;

  Kind kind() const override { return entityKind; }
  std::string dxfName() const override { return dxf; }
  std::string className() const override { return cls; }
  std::string handle() const override { return entityHandle; }
  OdString layerName() const override { return layer; }
  bool layerOff() const override { return off; }
  int colorIndex() const override { return color; }
  bool trueColor(unsigned& out) const override
  {
    // The value is handed out even when the entity has no true colour, so the caller must go by
    // the result.
    out = rgb;
    return hasRgb;
  }
  int lineWeight() const override { return weight; }
  int layerLineWeight() const override { return layerWeight; }
  std::vector<OdGiDrawablePtr> explodedEntities() const override { return fragments; }
  OdString lineTypeName() const override { return lineType; }
  double lineTypeScale() const override { return lineScale; }
  std::vector<Hyperlink> hyperlinks() const override { return links; }
  OdString blockName() const override { return block; }
  std::vector<Attribute> attributes() const override { return attributeList; }
  Attribute attribute() const override { return attributeValue; }
  bool visible() const override { return isVisible; }
  OdString textString() const override { return content; }
  bool oleFrame(OdGePoint3d corners[4]) const override
  {
    // Any count other than four means there is no frame, and the caller's corners stay untouched.
    if (oleCorners.size() != 4)
      return false;
    for (int i = 0; i < 4; ++i)
      corners[i] = oleCorners[size_t(i)];
    return true;
  }
  std::vector<unsigned char> oleDocument() const override { return oleData; }
  std::vector<OdGePoint2d> viewportClipBoundary() const override { return clipBoundary; }
  bool extents(OdGeExtents3d& out) const override
  {
    out = box;
    return box.isValidExtents();
  }
  OdGePoint3d textPosition() const override { return position; }
  OdString textStyleFileName() const override { return styleFile; }
  OdString textStyleBigFontFileName() const override { return styleBigFont; }
  void setDrawText(const OdString& text, const OdGePoint3d& at) const override
  {
    drawText = text;
    drawPosition = at;
    drawTextSet = true;
  }
  void clearDrawText() const override
  {
    drawText = OdString();
    drawPosition = OdGePoint3d();
    drawTextSet = false;
  }
  OdGePoint3d center() const override { return c; }
  OdGeVector3d normal() const override { return n; }
  double radius() const override { return r; }
  double majorLength() const override { return major; }
  double minorLength() const override { return minor; }
  double startParam() const override { return startP; }
  double endParam() const override { return endP; }
  std::vector<Vertex> vertices() const override { return verts; }
  double constantWidth() const override { return width; }
  double elevation() const override { return elev; }
  bool closed() const override { return isClosed; }
  bool solidFill() const override { return solid; }
  std::vector<HatchLoop> hatchLoops() const override { return loops; }
  void setDrawWithoutWidths(bool on) const override { withoutWidths = on; }
  void setDrawContinuous(bool on) const override { continuous = on; }
  void setDrawDefaultLineWeight(bool on) const override { defaultWeight = on; }

  OdUInt32 setAttributes(OdGiDrawableTraits* traits) const override
  {
    // The traits may be null.
    if (traits && color >= 0)
      traits->setColor(OdUInt16(color));
    return kDrawableIsAnEntity;
  }
  bool worldDraw(OdGiWorldDraw* wd) const override
  {
    // Counted before the body runs and also without one, so a test can tell an entity that was
    // skipped from one that drew nothing.
    ++draws;
    if (body)
      body(wd, *this);
    return true;
  }
};
typedef OdSmartPtr<FakeEntity> FakeEntityPtr;

inline FakeEntityPtr Entity(EntityFacts::Kind kind, const std::string& dxf,
                            std::function<void(OdGiWorldDraw*, const FakeEntity&)> body = nullptr)
{
  // The new object already holds one reference. Attaching takes that one over, whereas adding
  // another would keep the entity from ever being freed.
  FakeEntityPtr e(new OdRxObjectImpl<FakeEntity>(), kOdRxAttach);
  e->entityKind = kind;
  e->dxf = dxf;
  e->body = std::move(body);
  return e;
}

inline FakeEntityPtr Line(double x1, double y1, double x2, double y2)
{
  // The coordinates are captured by value because the body runs later, during Draw, when the
  // arguments are gone.
  return Entity(EntityFacts::kLine, "LINE", [=](OdGiWorldDraw* wd, const FakeEntity&) {
    const OdGePoint3d p[2] = {OdGePoint3d(x1, y1, 0), OdGePoint3d(x2, y2, 0)};
    wd->rawGeometry().polyline(2, p);
  });
}

// Every path of every layer of the last view.
inline std::vector<const DrawPath*> Paths(const TRANS_BASE2& d)
{
  // The pointers lead into the device's own records, so they hold just as long as those stay
  // unchanged. Without a view the list is empty.
  std::vector<const DrawPath*> out;
  if (d.views.empty())
    return out;
  for (const DrawLayer& layer : d.views.back().layers)
    for (const DrawPath& path : layer.paths)
      out.push_back(&path);
  return out;
}

// T has to be named by the caller and Get is deduced. The order of paths, and of shapes within a
// path, is kept, which lets tests compare sequences.
template <class T, class Get> std::vector<T> Collect(const TRANS_BASE2& d, Get get)
{
  std::vector<T> out;
  for (const DrawPath* p : Paths(d))
  {
    const auto& list = get(*p);
    out.insert(out.end(), list.begin(), list.end());
  }
  return out;
}

inline std::vector<DrawLineShape> Lines(const TRANS_BASE2& d)
{
  // The return type is spelled out so the lambda hands back a reference. A deduced one would copy
  // each list first.
  return Collect<DrawLineShape>(d, [](const DrawPath& p) -> const DrawLineList& { return p.lines; });
}
inline std::vector<DrawPolyShape> Polylines(const TRANS_BASE2& d)
{
  return Collect<DrawPolyShape>(d, [](const DrawPath& p) -> const DrawPolyList& { return p.polylines; });
}
inline std::vector<DrawPolyShape> Fills(const TRANS_BASE2& d)
{
  return Collect<DrawPolyShape>(d, [](const DrawPath& p) -> const DrawPolyList& { return p.fills; });
}
inline std::vector<DrawEllipseShape> Ellipses(const TRANS_BASE2& d)
{
  return Collect<DrawEllipseShape>(d, [](const DrawPath& p) -> const std::vector<DrawEllipseShape>& { return p.ellipses; });
}
inline std::vector<DrawArcShape> Arcs(const TRANS_BASE2& d)
{
  return Collect<DrawArcShape>(d, [](const DrawPath& p) -> const DrawArcList& { return p.arcs; });
}
inline std::vector<DrawPoint> Dots(const TRANS_BASE2& d)
{
  return Collect<DrawPoint>(d, [](const DrawPath& p) -> const std::vector<DrawPoint>& { return p.points; });
}
inline std::vector<DrawText> Texts(const TRANS_BASE2& d)
{
  // Texts lie one level deeper, under the fonts of a path, so Collect does not fit.
  std::vector<DrawText> out;
  for (const DrawPath* p : Paths(d))
    for (const DrawFont& f : p->fonts)
      out.insert(out.end(), f.texts.begin(), f.texts.end());
  return out;
}

// Output device, vectorizer device and one 1:1 view.
class Rig
{
public:
  // Empty when the caller brought its own device. out is the pointer to use in both cases.
  std::unique_ptr<TRANS_BASE2> owned;
  TRANS_BASE2* out = nullptr;
  OdGsDevicePtr gs;
  OdGsViewPtr view;

  // An external device stays the caller's: it must outlive the rig, and its view, layer and colour
  // are not set up here.
  explicit Rig(int format = 1016, TRANS_BASE2* external = nullptr)
  {
    lineClasses.clear();
    roomLabels.clear();
    linetypeDashTable.clear();
    dashlessLinetypeNames.clear();
    complexLinetypeNames.clear();
    modelSpaceActive = true;
    debugMode = false;
    ViewDrawState& s = viewDrawState();
    // Assigning a fresh state clears what an earlier test left behind, including fields added
    // later.
    s = ViewDrawState();
    if (external == nullptr)
    {
      auto device = std::make_unique<RecordingDevice>();
      device->format = format;
      device->minSegment = 0.001;
      out = device.get();
      owned = std::move(device);
    }
    else
      out = external;
    currentOutputDevice = out;
    if (external == nullptr)
    {
      out->DefineView(OdString(L"ModelSpace"), 1);
      out->SetLayerName(OdString(L"0"));
      out->SetColor(7);
    }
    gs = ExGsSimpleDevice::createDevice(1);
    view = gs->createView();
    gs->addView(view.get());
    // The camera stands above (50, 50) and looks straight down with Y up. A field of 100 by 100
    // around that centre covers 0 to 100 on both axes.
    view->setView(OdGePoint3d(50, 50, 1), OdGePoint3d(50, 50, 0), OdGeVector3d::kYAxis, 100, 100);
  }
  ~Rig()
  {
    // View first, then vectorizer device, both while the output device still exists: owned is
    // destroyed after this body has run.
    view = OdGsViewPtr();
    gs = OdGsDevicePtr();
    // Another rig may have become current in the meantime, and its device must not be unset.
    if (currentOutputDevice == out)
      currentOutputDevice = nullptr;
  }

  ExGsSimpleDevice& device() { return *static_cast<ExGsSimpleDevice*>(gs.get()); }
  ExSimpleView& simpleView() { return *static_cast<ExSimpleView*>(view.get()); }
  OdGiConveyorGeometryDumper& sink() { return *device().destGeometry(); }

  void Draw(const std::vector<OdGiDrawable*>& drawables)
  {
    // Each call draws just the drawables given to it. The records of earlier calls are not cleared
    // here.
    view->eraseAll();
    for (OdGiDrawable* d : drawables)
      view->add(d, nullptr);
    gs->update();
  }
};

} // namespace vtest
