// OLE frames over untrusted bytes. No test drawing holds one, so the frame
// is made here from the input: an OLE linkage of the input's bytes, store
// components with the input's form words and data, sometimes a tag set,
// and a shape with the input's vertices. Every accessor is asked, the frame
// is scaled, moved, turned, transformed and converted, and drawn for its
// extents and in each view mode.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzInput.h"
#include "FuzzDgnFile.h"
#include "geometry/DgBSplineSurfaceElements.h"
#include "geometry/DgLinearElements.h"
#include "ole/DgOle2Frame.h"
#include "tags/DgTagElements.h"
#include "OdError.h"
#include "OdGiGeometry.h"
#include "OdMemoryStream.h"

namespace
{
// Every callback throws its arguments away: what counts is that the frame's drawing code runs to
// its end, not what it draws.
struct Geometry : OdGiViewportGeometry
{
  void polyline(OdInt32, const OdGePoint3d*, const OdGeVector3d*, const OdGeVector3d*, OdGiSelectionMarker) override {}
  void circularArc(const OdGePoint3d&, const OdGePoint3d&, const OdGePoint3d&, OdGiArcType,
                   const OdGeVector3d*) override
  {
  }
  void circle(const OdGePoint3d&, double, const OdGeVector3d&, const OdGeVector3d*) override {}
  void setExtents(const OdGePoint3d*) override {}
};

// All four transforms return the one matrix m, so a single assignment to m turns the whole view.
// The camera stays on the Z axis looking at the origin.
struct Viewport : OdGiViewport
{
  OdGeMatrix3d m;
  OdGeMatrix3d getModelToEyeTransform() const override { return m; }
  OdGeMatrix3d getEyeToModelTransform() const override { return m; }
  OdGeMatrix3d getWorldToEyeTransform() const override { return m; }
  OdGeMatrix3d getEyeToWorldTransform() const override { return m; }
  OdGePoint3d getCameraLocation() const override { return OdGePoint3d(0, 0, 1); }
  OdGePoint3d getCameraTarget() const override { return OdGePoint3d(); }
  OdGeVector3d getCameraUpVector() const override { return OdGeVector3d(0, 1, 0); }
  OdUInt32 viewportId() const override { return 0; }
  void getNumPixelsInUnitSquare(const OdGePoint3d&, OdGePoint2d& a) const override { a = OdGePoint2d(1, 1); }
};

// One object serves both subWorldDraw and subViewportDraw. The sink and the viewport are mutable
// because the const accessors hand out non-const references to them.
struct Draw : OdGiWorldDraw, OdGiViewportDraw
{
  explicit Draw(OdGiRegenType r) : regen(r) {}
  mutable Geometry g;
  mutable Viewport view;
  OdGiRegenType regen;
  OdGiViewportGeometry& geometry() const override { return g; }
  OdGiGeometry& rawGeometry() const override { return g; }
  OdGiRegenType regenType() const override { return regen; }
  OdGiViewport& viewport() const override { return view; }
};

// The two overloads let exercise fill either shape from the same 3D point; the 2D one drops z.
void addPoint(OdDgShape2d& s, const OdGePoint3d& p) { s.addVertex(OdGePoint2d(p.x, p.y)); }
void addPoint(OdDgShape3d& s, const OdGePoint3d& p) { s.addVertex(p); }

// Frame and Shape must be of the same dimension. The order of the reads from `in` is the input's
// layout, so moving a read gives saved inputs another meaning.
template <class Frame, class Shape>
void exercise(OdDgDatabase* db, FuzzInput& in)
{
  OdSmartPtr<OdDgModel> model = db->getDefaultModelId().openObject();
  OdSmartPtr<Frame> f = Frame::createObject();
  model->addElement(f.get());
  // 0 to 79 bytes: a length byte of 200 gives 40.
  std::vector<OdUInt8> link(in.byte() % 80);
  for (OdUInt8& b : link)
    b = in.byte();
  f->addRawLinkage(kOdDgOleLinkageId, link.data(), link.size());
  for (int parts = in.byte() % 5; parts > 0; --parts)
  {
    OdSmartPtr<OdDgDgnStoreComponent> c = OdDgDgnStoreComponent::createObject();
    c->setFormWord(in.byte() % 4);
    // The length is a multiple of 8, at most 255 * 8 = 2040 bytes, which bounds the allocation for
    // each component.
    std::vector<OdUInt8> data(in.byte() * 8u);
    for (OdUInt8& b : data)
      b = in.byte();
    c->setData(data.data(), static_cast<OdUInt32>(data.size()));
    f->add(c.get());
  }
  if (in.byte() % 4 == 0)
  {
    OdSmartPtr<OdDgTagDefinitionSet> set = OdDgTagDefinitionSet::createObject();
    // Only the definition's length, 0 to 255, comes from the input; its content is a fixed filler.
    if (in.byte() % 2)
      set->addOleDefinition(std::vector<OdUInt8>(in.byte(), 0x5A));
    f->add(set.get());
  }
  OdSmartPtr<Shape> shape = Shape::createObject();
  // 0 to 6 vertices, so the frame also meets an empty shape and ones with too few points for a
  // rectangle.
  for (int i = in.byte() % 7; i > 0; --i)
    addPoint(*shape, in.point());
  f->add(shape.get());
  static_cast<OdDgCellHeaderElement&>(*f).setOrigin(in.point());

  // The answers are dropped. They are asked for before any setter runs, so they are worked out
  // from the parts as the input made them.
  f->getViewRotationMode();
  f->getObjectWidth();
  f->getObjectHeight();
  f->getScaleX();
  f->getScaleY();
  f->getFrameOrigin();
  f->getFrameRotation();
  OdSmartPtr<OdMemoryStream> out = OdMemoryStream::create();
  f->getOleData(*out);
  for (OdGiRegenType r : {kOdGiForExtents, kOdGiStandardDisplay})
  {
    Draw d(r);
    f->subWorldDraw(&d);
  }
  // Each mode gets a fresh Draw with its own rotation about Z, since subViewportDraw is where the
  // view's matrix can be asked for.
  for (int mode = 0; mode < 3; ++mode)
  {
    f->setViewRotationMode(static_cast<OdDgOle2Frame::ViewRotationMode>(mode));
    Draw d(kOdGiStandardDisplay);
    d.view.m = OdGeMatrix3d::rotation(in.number(), OdGeVector3d::kZAxis);
    f->subViewportDraw(&d);
  }
  // These changes build on each other: each one works on the frame the one before it left.
  f->setScale(in.number(), in.number());
  f->setFrameOrigin(in.point());
  f->setObjectWidth(in.number());
  f->transformBy(OdGeMatrix3d::scaling(in.number()));
  f->applyUnitScale(in.number());
  f->getFrameOrigin();
  const std::vector<OdUInt8> bytes(in.p, in.p + in.n);
  OdSmartPtr<OdMemoryStream> data = OdMemoryStream::create();
  // An empty vector's data() may be null, so nothing is put then; setOleData still runs, with a
  // size of 0.
  if (!bytes.empty())
    data->putBytes(bytes.data(), bytes.size());
  // Writing leaves the position at the end of the stream; without the rewind setOleData would find
  // nothing to read.
  data->rewind();
  f->setOleData(static_cast<OdUInt32>(bytes.size()), *data);
  OdDgElementPtr other = f->is3d() ? f->convertTo2d() : f->convertTo3d();
  if (const OdDgOle2Frame* o = odDgOle2Frame(other.get()))
    o->getOleDataSize();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const WarningsDropped dropped(services());
  // Both dimensions read the same bytes from the start, each in a database of its own. The try is
  // inside the loop, so an input refused in 2D still gets its 3D run.
  for (const bool threeD : {false, true})
  {
    FuzzInput in{data, size};
    OdDgDatabasePtr db = services()->createDatabase();
    try
    {
      db->initialize();
      if (threeD)
        exercise<OdDgOle2Frame3d, OdDgShape3d>(db.get(), in);
      else
        exercise<OdDgOle2Frame2d, OdDgShape2d>(db.get(), in);
    }
    catch (const OdError&)
    {
      // Refused input ends the unit cleanly.
    }
  }
  return 0;
}
