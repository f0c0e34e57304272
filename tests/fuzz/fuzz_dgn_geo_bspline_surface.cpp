// B-spline surfaces from untrusted bytes: a surface record whose nine words
// come from the input and components (pole rows, knots, weights,
// boundaries) of input-chosen kinds and contents, then loaded, evaluated,
// edited, drawn (shaded and as wireframe), measured, exploded and handed
// to the B-rep builder data; the boundary and DgnStore readers
// on raw fields; and the trimmed-region tessellation of input loops.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "../dgn_testkit/DgRecordingDraw.h"
#include "elements/DgElement.h"
#include "module/DgModule.h"
#include "geometry/DgSurfaceTess.h"
#include "FuzzInput.h"
#include "OdError.h"
#include "geometry/DgBSplineCurveElements.h"
#include "geometry/DgBSplineSurfaceElements.h"
#include "geometry/DgBrepBuilderData.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"

namespace
{
// Builds one raw record: a 36-byte header, 72 more bytes when graphic, four when complex, then the
// fields, padded to an even length. Nine words of fields in a graphic, complex record give 36 + 72
// + 4 + 36 = 148 bytes.
std::vector<OdUInt8> record(OdInt16 type, bool graphic, bool complex, const std::vector<OdUInt8>& fields)
{
  std::vector<OdUInt8> r(36 + (graphic ? 72 : 0), 0);
  r[4] = static_cast<OdUInt8>(type);
  const OdUInt16 flags = (graphic ? 0x1000 : 0) | (complex ? 0x2000 : 0);
  r[6] = static_cast<OdUInt8>(flags);
  r[7] = static_cast<OdUInt8>(flags >> 8);
  // Byte 45 exists only in a graphic record: without the 72 extra bytes the vector holds 36 at
  // this point, and the write would land past its end.
  if (graphic)
    r[45] = 0x08 | (fields.size() & 1 ? 0x80 : 0); // 3D, trim inside by the input's parity
  if (complex)
    r.insert(r.end(), 4, 0);
  r.insert(r.end(), fields.begin(), fields.end());
  // Sizes are stored in 16-bit words, so an odd last byte would drop out of the count below.
  if (r.size() & 1)
    r.push_back(0);
  // The count leaves out the first four bytes: 148 bytes give (148 - 4) / 2 = 72. The same value
  // goes to offsets 8 and 12, low byte first, so the fields run to the end of the record and no
  // linkages follow.
  const OdUInt32 words = static_cast<OdUInt32>((r.size() - 4) / 2);
  for (int i = 0; i < 4; ++i)
    r[8 + i] = r[12 + i] = static_cast<OdUInt8>(words >> (8 * i));
  return r;
}

// Reads the record into a new element and gives it an id that resolves through a stub. The id
// holds the stub's address, so the stubs live in a deque, where adding at the end leaves earlier
// ones in place; a growing vector would move them. A record that is refused throws before its stub
// is added.
template <class T> OdSmartPtr<T> make(std::deque<OdDgElementStub>& stubs, const std::vector<OdUInt8>& r)
{
  OdSmartPtr<T> e = T::createObject();
  OdDgRecordKey key;
  key.read(r.data(), r.size(), 0);
  e->readRecord(key, r.data(), static_cast<OdUInt32>(r.size()));
  stubs.emplace_back();
  // Counted after the new stub is in, so handles start at 1 and zero is not used.
  stubs.back().handle = stubs.size();
  e->setElementId(OdDgElementId(&stubs.back()));
  stubs.back().object = e.get();
  e->setOpenMode(kDgForWrite);
  return e;
}

// Stops early when the input runs out, so the result can be shorter than n and a large claimed
// length costs no memory by itself.
std::vector<OdUInt8> take(FuzzInput& in, std::size_t n)
{
  std::vector<OdUInt8> out;
  for (std::size_t i = 0; i < n && in.n; ++i)
    out.push_back(in.byte());
  return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
  static OdDgModuleScope module;
  FuzzInput in{data, size};
  std::deque<OdDgElementStub> stubs;
  try
  {
    OdSmartPtr<OdDgBSplineSurface> s = make<OdDgBSplineSurface>(stubs, record(24, true, true, take(in, 36)));
    const int components = in.byte() % 12;
    static const OdInt16 kinds[4] = {21, 26, 28, 25};
    for (int c = 0; c < components; ++c)
    {
      const OdInt16 type = kinds[in.byte() & 3];
      const std::size_t len = in.byte() | (in.byte() << 8);
      // The two length bytes reach 65535; the remainder keeps a component below 4096 bytes, so
      // 5000 becomes 904.
      const std::vector<OdUInt8> f = take(in, len % 4096);
      OdDgElementPtr e;
      if (type == 21)
        e = make<OdDgBSplinePoles3d>(stubs, record(21, true, false, f));
      else if (type == 26)
        e = make<OdDgBSplineKnots>(stubs, record(26, false, false, f));
      else if (type == 28)
        e = make<OdDgBSplineWeights>(stubs, record(28, false, false, f));
      else
        e = make<OdDgBSplineBoundary>(stubs, record(25, false, false, f));
      // The surface gets only the id, which make() has already tied to the component.
      s->appendChildId(e->elementId());
    }
    OdInt32 nu = 0, nv = 0;
    OdGePoint3dArray poles;
    s->getControlPoints(nu, nv, poles);
    OdGePoint3d p;
    OdGeVector3dArray d;
    s->evaluatePoint(in.number(), in.number(), p);
    s->evaluateDerivatives(in.byte() % 4, in.number(), in.number(), p, d);
    double u, v;
    s->getParameterOfPoint(in.point(), u, v);
    dgntest::RecordingDraw draw;
    s->worldDraw(&draw);
    OdGeExtents3d ext;
    s->subGetGeomExtents(ext);
    std::vector<OdGeNurbCurve3d> curves;
    std::vector<std::vector<OdGePoint3d>> outlines;
    s->getExplodeGeometry(curves, outlines);
    {
      // Exploding into elements leaves the surface's record as it was.
      OdDgByteArray before, after;
      s->writeRecord(before);
      OdDgObjectArray pieces;
      s->explode(pieces);
      s->writeRecord(after);
      // A trap is no C++ exception, so the handler for OdError below cannot hide a changed record.
      if (before != after)
        __builtin_trap();
    }
    // Row and column run from 0 to 3 whatever the pole net holds, so they can fall outside a small
    // one.
    s->setControlPointAt(in.byte() % 4, in.byte() % 4, in.point());
    s->addBoundary({OdGePoint2d(in.number(), in.number()), OdGePoint2d(in.number(), in.number()),
                    OdGePoint2d(in.number(), in.number())});
    // Draws again so that the moved pole and the added boundary are covered too.
    s->worldDraw(&draw);
    s->drawTrimmedSurfaceWireframe(&draw);
    OdDgBrepBuilderInitialData brep;
    double scale = 0;
    odDgBSplineSurfaceBrepBuilderData(s.get(), brep, scale);

    // DgnStore components from input fields, reassembled as one stream.
    std::vector<const OdDgDgnStoreComponent*> parts;
    // Owns the components; the raw pointers in `parts` stay valid only while these references are
    // held.
    std::vector<OdSmartPtr<OdDgDgnStoreComponent>> keep;
    for (int k = in.byte() % 4; k > 0; --k)
    {
      const std::size_t len = in.byte() | (in.byte() << 8);
      keep.push_back(make<OdDgDgnStoreComponent>(stubs, record(38, false, false, take(in, len))));
      parts.push_back(keep.back().get());
      keep.back()->getData();
    }
    std::vector<OdUInt8> stream;
    odDgAssembleDgnStoreStream(parts, stream);
    if (!keep.empty())
    {
      const OdUInt8 bytes[3] = {1, 2, 3};
      // The length is 0 to 3 and so never passes the end of the three-byte array; 0 stores empty
      // data.
      keep[0]->setData(bytes, in.byte() % 4);
    }

    // The tessellation of input loops over an input rectangle.
    std::vector<std::vector<OdGePoint2d>> loops(1 + in.byte() % 3);
    // Each loop gets 0 to 39 points, so empty loops and loops of one or two points occur as well.
    for (auto& l : loops)
      for (int k = in.byte() % 40; k > 0; --k)
        l.emplace_back(in.number(), in.number());
    NURBSTools2::Rect rect{in.number(), in.number(), in.number(), in.number()};
    NURBSTools2::Mesh mesh;
    NURBSTools2::tessellateTrimmedSurface(loops, in.byte() & 1, rect, {0, 0, in.number(), 1, 1}, {0, 0, 1, 1},
                                             in.byte() % 40, mesh);
  }
  catch (const OdError&)
  {
  }
  // Stands after the handler, so the stubs let go of their elements whether the run finished or
  // stopped at an error.
  for (OdDgElementStub& st : stubs)
    st.object.release();
  return 0;
}
