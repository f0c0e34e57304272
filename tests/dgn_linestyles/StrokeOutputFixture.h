// What the stroke-output and splitter tests draw with: a line-style node
// whose traits context is the drawing's own traits (as a vectorizer gives
// itself), a destination that lists every primitive with the selection
// marker and fill type the traits held when it arrived, and small builders
// of paths and strokes.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "LinetyperNodeFixture.h"
#include "OdGeCompositeCurve3d.h"
#include "OdGeLineSeg3d.h"
#include "OdGePolyline3d.h"

namespace strokeout
{
struct Primitive
{
  std::string kind;                          // "polyline", "polygon", "shell"
  std::vector<OdGePoint3d> points;
  OdGiSelectionMarker marker = -1;           // passed with the primitive
  OdGiSelectionMarker traitsMarker = -1;     // set on the traits when it came
  OdGiFillType fill = kOdGiFillNever;        // the traits' fill type then
  std::vector<OdInt32> faces;
  std::vector<OdUInt8> edgeVisibility;
  std::vector<OdGiSelectionMarker> faceMarkers;
  bool hadFaceData = false;
};

class Recorder : public OdGiEmptyGeometry
{
public:
  explicit Recorder(const OdGiDummySubEntityTraits& traits) : m_traits(traits) {}
  std::vector<Primitive> drawn;

  Primitive& add(const char* kind, OdInt32 n, const OdGePoint3d* p)
  {
    Primitive d;
    d.kind = kind;
    if (p && n > 0)
      d.points.assign(p, p + n);
    d.traitsMarker = m_traits.data().marker;
    d.fill = m_traits.fillType();
    drawn.push_back(d);
    return drawn.back();
  }
  std::size_t count(const char* kind) const
  {
    std::size_t n = 0;
    for (const Primitive& d : drawn)
      n += d.kind == kind;
    return n;
  }
  void polylineProc(OdInt32 n, const OdGePoint3d* p, const OdGeVector3d*, const OdGeVector3d*,
                    OdGiSelectionMarker marker) override
  {
    add("polyline", n, p).marker = marker;
  }
  void polygonProc(OdInt32 n, const OdGePoint3d* p, const OdGeVector3d*, const OdGeVector3d*) override
  {
    add("polygon", n, p);
  }
  void shellProc(OdInt32 nv, const OdGePoint3d* v, OdInt32 fs, const OdInt32* f, const OdGiEdgeData* ed,
                 const OdGiFaceData* fd, const OdGiVertexData*) override
  {
    Primitive& d = add("shell", nv, v);
    d.faces.assign(f, f + fs);
    // Count the faces and their edges from the face list as a drawing
    // device does: a hole (negative count) belongs to the face before it,
    // and a loop running past the list ends it.
    std::size_t faceCount = 0, edgeCount = 0;
    for (OdInt32 k = 0; k < fs; k += std::abs(f[k]) + 1)
    {
      if (f[k] == 0 || std::abs(f[k]) > fs - k - 1)
        break;
      faceCount += f[k] > 0;
      edgeCount += std::size_t(std::abs(f[k]));
    }
    if (ed && ed->visibility())
      d.edgeVisibility.assign(ed->visibility(), ed->visibility() + edgeCount);
    d.hadFaceData = fd != nullptr;
    if (fd && fd->selectionMarkers())
      d.faceMarkers.assign(fd->selectionMarkers(), fd->selectionMarkers() + faceCount);
  }

private:
  const OdGiDummySubEntityTraits& m_traits;
};

// A node drawing into a recorder, its traits context the context's traits.
struct Rig
{
  lsnode::Context context;
  Recorder out{context.settable};
  lsnode::TestLinetyperPtr node;
  OdGiDgLinetypeModifiers modifiers;

  Rig()
  {
    node = OdRxObjectImpl<lsnode::TestLinetyper, lsnode::TestLinetyper>::createObject();
    node->setDrawContext(&context);
    node->output().setDestGeometry(out);
    node->setTraitsContext(&context.settable);
  }
  // Element modifiers taken up as the applier takes them before a walk;
  // the walk also measures the curve's length for tapered widths.
  void useModifiers(double totalLength)
  {
    context.traits.lineStyleModifiers = &modifiers;
    node->dgApplier().decodeModifiers();
    const_cast<OdGiDgLinetypeModifierState&>(node->modifierState()).totalLength = totalLength;
  }
  void markers(bool on) { node->dgApplier().setFlag(OdGiDgLinetypeApplierImpl::kVertexMarkers, on); }
};

inline OdGiDgLinetypeStroke dash(double startWidth = 0.0, double endWidth = 0.0, OdUInt32 widthMode = 0,
                                 OdUInt32 cap = 0, OdUInt32 extraFlags = 0)
{
  OdGiDgLinetypeStroke s;
  s.flags = OdGiDgLinetypeStroke::kDash | extraFlags;
  s.startWidth = startWidth;
  s.endWidth = endWidth;
  s.widthMode = widthMode;
  s.capCode = cap;
  return s;
}

inline OdGePolyline3d polyline(std::vector<OdGePoint3d> points)
{
  OdGePoint3dArray a;
  for (const OdGePoint3d& p : points)
    a.append(p);
  return OdGePolyline3d(a);
}

inline OdGeCompositeCurve3d composite(std::vector<OdGePoint3d> points)
{
  OdGeCurve3dPtrArray members;
  for (std::size_t i = 0; i + 1 < points.size(); ++i)
    members.append(std::make_shared<OdGeLineSeg3d>(points[i], points[i + 1]));
  return OdGeCompositeCurve3d(members);
}

inline bool near(const OdGePoint3d& a, const OdGePoint3d& b, double tol = 1e-9) { return a.distanceTo(b) <= tol; }

inline ::testing::AssertionResult samePoints(const std::vector<OdGePoint3d>& got,
                                             const std::vector<OdGePoint3d>& want, double tol = 1e-9)
{
  if (got.size() != want.size())
    return ::testing::AssertionFailure() << "got " << got.size() << " points, want " << want.size();
  for (std::size_t i = 0; i < got.size(); ++i)
    if (!near(got[i], want[i], tol))
      return ::testing::AssertionFailure() << "point " << i << " is (" << got[i].x << ", " << got[i].y << ", "
                                           << got[i].z << "), want (" << want[i].x << ", " << want[i].y << ", "
                                           << want[i].z << ")";
  return ::testing::AssertionSuccess();
}
} // namespace strokeout
