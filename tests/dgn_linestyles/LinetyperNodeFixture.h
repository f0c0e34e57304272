// What the tests of the DGN line-style node draw with: line-style and
// symbol drawables found by stub, a node that opens them, a conveyor
// context whose switches a test sets, and a destination that lists what
// arrives (and may look at the node while it does).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "linestyles/DgLinetyper.h"
#include "OdGiBaseVectorizer.h"
#include "OdRxObjectImpl.h"

namespace lsnode
{
inline OdDbStub* stubOf(int n) { return reinterpret_cast<OdDbStub*>(static_cast<OdIntPtr>(n) * 16); }

// A line-style record as the node sees it: fills the traits when they are
// line-style traits and answers its flags; counts how often it is asked.
class FakeStyle : public OdGiDrawableImpl<OdGiDrawable>
{
public:
  std::vector<OdGiDgLinetypeComponent> components;
  double maximumLength = 0.0;
  double scaleToSet = 0.0;     // not 0: the record sets the line-type scale
  OdUInt32 flags = 0x400000;
  mutable int asked = 0;

  OdUInt32 setAttributes(OdGiDrawableTraits* traits) const override
  {
    ++asked;
    if (OdGiDgLinetypeTraits* dg = OdGiDgLinetypeTraits::cast(traits))
    {
      if (!components.empty())
      {
        dg->setComponents(components);
        dg->setPatternLength(maximumLength);
      }
      if (scaleToSet != 0.0)
        dg->setLinetypeScale(scaleToSet);
    }
    return flags;
  }
  bool worldDraw(OdGiWorldDraw*) const override { return true; }
};

// A symbol: draws what its body says, counting its drawings.
class FakeSymbol : public OdGiDrawableImpl<OdGiDrawable>
{
public:
  std::function<void(OdGiWorldDraw*)> body;
  mutable int drawn = 0;
  OdUInt32 setAttributes(OdGiDrawableTraits*) const override { return 0; }
  bool worldDraw(OdGiWorldDraw* wd) const override
  {
    ++drawn;
    if (body)
      body(wd);
    return true;
  }
};

// The drawables of the running test, by stub.
inline std::map<OdDbStub*, OdGiDrawablePtr>& drawables()
{
  static std::map<OdDbStub*, OdGiDrawablePtr> all;
  return all;
}

template <class T> OdSmartPtr<T> addDrawable(int n)
{
  OdSmartPtr<T> d(new OdRxObjectImpl<T>(), kOdRxAttach);
  drawables()[stubOf(n)] = OdGiDrawablePtr(d.get());
  return d;
}

// The node over the drawables above: every id with a drawable is a style.
class TestLinetyper : public OdGiDgLinetyperImpl
{
public:
  static OdRxObjectPtr make() { return OdRxObjectImpl<TestLinetyper, OdGiDgLinetyper>::createObject(); }
  bool isDgLineStyle(OdDbStub* id) override { return drawables().count(id) != 0; }

protected:
  OdGiDrawablePtr openDrawable(OdDbStub* id) const override
  {
    auto found = drawables().find(id);
    return found == drawables().end() ? OdGiDrawablePtr() : found->second;
  }
};
typedef OdSmartPtr<TestLinetyper> TestLinetyperPtr;

class Context : public OdGiConveyorContext
{
public:
  OdGiSubEntityTraitsData traits;
  mutable OdGiDummySubEntityTraits settable;
  OdGiContext drawing;
  OdUInt32 drawFlags = 0;
  bool scaleFollowsModel = false;
  OdGeMatrix3d modelToWorld;

  const OdGiSubEntityTraitsData& effectiveTraits() const override { return traits; }
  OdGiContext* giContext() const override { return const_cast<OdGiContext*>(&drawing); }
  const OdGiDrawable* currentDrawable() const override { return nullptr; }
  OdGiRegenType conveyorRegenType() const override { return kOdGiStandardDisplay; }
  OdGiSubEntityTraits& subEntityTraits() const override { return settable; }
  void onTraitsModified() override {}
  OdUInt32 conveyorDrawFlags() const override { return drawFlags; }
  OdGeMatrix3d conveyorModelToWorld() const override { return modelToWorld; }
  bool linetypeScaleFollowsModel() const override { return scaleFollowsModel; }
  const OdGiViewport* view = nullptr;
  const OdGiViewport* conveyorViewport() const override { return view; }
};

// A view with the values a test gives it.
class View : public OdGiViewport
{
public:
  bool bounded = true;
  OdGePoint2d lowerLeft, upperRight;
  double fieldWidth = 0.0, fieldHeight = 0.0;
  double ownScale = 1.0;

  OdGeMatrix3d getModelToEyeTransform() const override { return OdGeMatrix3d(); }
  OdGeMatrix3d getEyeToModelTransform() const override { return OdGeMatrix3d(); }
  OdGeMatrix3d getWorldToEyeTransform() const override { return OdGeMatrix3d(); }
  OdGeMatrix3d getEyeToWorldTransform() const override { return OdGeMatrix3d(); }
  OdGePoint3d getCameraLocation() const override { return OdGePoint3d(0, 0, 1); }
  OdGePoint3d getCameraTarget() const override { return OdGePoint3d(); }
  OdGeVector3d getCameraUpVector() const override { return OdGeVector3d::kYAxis; }
  OdUInt32 viewportId() const override { return 1; }
  void getNumPixelsInUnitSquare(const OdGePoint3d&, OdGePoint2d& area) const override { area.set(1, 1); }
  bool getViewportDcCorners(OdGePoint2d& ll, OdGePoint2d& ur) const override
  {
    ll = lowerLeft;
    ur = upperRight;
    return bounded;
  }
  bool getViewFieldSize(double& width, double& height) const override
  {
    width = fieldWidth;
    height = fieldHeight;
    return bounded;
  }
  double linetypeScaleMultiplier() const override { return ownScale; }
};

struct Drawn
{
  std::string kind;
  std::vector<OdGePoint3d> points;
  OdGiSelectionMarker marker = -1;
  bool hadNormal = false;
};

class Destination : public OdGiEmptyGeometry
{
public:
  std::vector<Drawn> drawn;
  std::function<void()> onEach;

  void add(const char* kind, OdInt32 n, const OdGePoint3d* p)
  {
    Drawn d;
    d.kind = kind;
    if (p && n > 0)
      d.points.assign(p, p + n);
    drawn.push_back(d);
    if (onEach)
      onEach();
  }
  std::size_t count(const char* kind) const
  {
    std::size_t n = 0;
    for (const Drawn& d : drawn)
      n += d.kind == kind;
    return n;
  }
  void polylineProc(OdInt32 n, const OdGePoint3d* p, const OdGeVector3d* normal, const OdGeVector3d*,
                    OdGiSelectionMarker marker) override
  {
    add("polyline", n, p);
    drawn.back().marker = marker;
    drawn.back().hadNormal = normal != nullptr;
  }
  void polygonProc(OdInt32 n, const OdGePoint3d* p, const OdGeVector3d*, const OdGeVector3d*) override
  {
    add("polygon", n, p);
  }
  void circleProc(const OdGePoint3d& c, double, const OdGeVector3d&, const OdGeVector3d*) override
  {
    add("circle", 1, &c);
  }
  void plineProc(const OdGiPolyline&, const OdGeMatrix3d*, OdUInt32, OdUInt32) override { add("pline", 0, nullptr); }
};

// A node wired to a context and a destination, fed through an entry point.
struct Rig
{
  Context context;
  Destination destination;
  TestLinetyperPtr node;
  OdGiConveyorEntryPoint entry;

  Rig()
  {
    node = OdRxObjectImpl<TestLinetyper, TestLinetyper>::createObject();
    node->setDrawContext(&context);
    node->output().setDestGeometry(destination);
    node->input().addSourceNode(entry);
  }
  ~Rig()
  {
    node->input().removeSourceNode(entry);
    drawables().clear();
  }
  OdGiConveyorGeometry& in() { return entry; }
};

// A plain dash list of signed lengths (dash positive, gap negative).
inline OdGiDgLinetypeComponent dashList(std::vector<double> lengths)
{
  OdGiDgLinetypeComponent c;
  c.flags = OdGiDgLinetypeComponent::kOption0 | OdGiDgLinetypeComponent::kDashList;
  for (double l : lengths)
  {
    OdGiDgLinetypeStroke s;
    s.flags = l >= 0 ? OdUInt32(OdGiDgLinetypeStroke::kDash) : 0u;
    s.length = l < 0 ? -l : l;
    c.length += s.length;
    c.strokes.push_back(s);
  }
  return c;
}

// The same strokes as a stroke-pattern component.
inline OdGiDgLinetypeComponent pattern(std::vector<double> lengths)
{
  OdGiDgLinetypeComponent c = dashList(lengths);
  c.flags = 0;
  return c;
}
} // namespace lsnode
