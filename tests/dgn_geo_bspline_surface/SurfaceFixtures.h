// Hand-made records and elements for the surface tests: element records
// built byte by byte (header, display block, fields) and elements bound to
// stubs of their own outside any database, so that a surface can have
// components without a file.
#pragma once

#include <cstring>
#include <deque>
#include <vector>

#include "elements/DgElement.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "geometry/DgBSplineCurveElements.h"
#include "geometry/DgBSplineSurfaceElements.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"

namespace surftest
{
// Low byte first and in place: the vector must already reach at + 2, which is why record sizes its
// buffer before calling this.
inline void putU16(std::vector<OdUInt8>& b, std::size_t at, OdUInt16 v)
{
  b[at] = static_cast<OdUInt8>(v);
  b[at + 1] = static_cast<OdUInt8>(v >> 8);
}
inline void putU32(std::vector<OdUInt8>& b, std::size_t at, OdUInt32 v)
{
  for (int i = 0; i < 4; ++i)
    b[at + i] = static_cast<OdUInt8>(v >> (8 * i));
}
inline void addU32(std::vector<OdUInt8>& b, OdUInt32 v)
{
  b.resize(b.size() + 4);
  putU32(b, b.size() - 4, v);
}
inline void addDouble(std::vector<OdUInt8>& b, double d)
{
  OdUInt64 bits;
  std::memcpy(&bits, &d, 8);
  for (int i = 0; i < 8; ++i)
    b.push_back(static_cast<OdUInt8>(bits >> (8 * i)));
}
inline OdUInt32 getU32(const std::vector<OdUInt8>& b, std::size_t at)
{
  OdUInt32 v = 0;
  for (int i = 0; i < 4; ++i)
    v |= static_cast<OdUInt32>(b[at + i]) << (8 * i);
  return v;
}
inline double getDouble(const std::vector<OdUInt8>& b, std::size_t at)
{
  double d;
  std::memcpy(&d, b.data() + at, 8);
  return d;
}

// A record of `type`: header, a 3D display block when graphic, the 32-bit
// component count when complex, then `fields`.
inline std::vector<OdUInt8> record(OdInt16 type, bool graphic, bool complex, const std::vector<OdUInt8>& fields,
                                   OdUInt32 components = 0)
{
  // The header takes 36 bytes and the display block 72, so a graphic record's fields start at byte
  // 108, or at 112 when the component count comes between.
  std::vector<OdUInt8> r(36 + (graphic ? 72 : 0), 0);
  putU16(r, 4, static_cast<OdUInt16>(type));
  putU16(r, 6, static_cast<OdUInt16>((graphic ? 0x1000 : 0) | (complex ? 0x2000 : 0)));
  // Byte 44 is 8 bytes into the display block, where the properties word sits; 0x0800 is its 3D
  // mark.
  if (graphic)
    putU16(r, 44, 0x0800);
  if (complex)
    addU32(r, components);
  r.insert(r.end(), fields.begin(), fields.end());
  // The sizes below count 16-bit words, so an odd length is padded first. The nine words of a
  // surface give 108 + 4 + 36 = 148 bytes, stored as (148 - 4) / 2 = 72.
  if (r.size() & 1)
    r.push_back(0);
  putU32(r, 8, static_cast<OdUInt32>((r.size() - 4) / 2));
  putU32(r, 12, static_cast<OdUInt32>((r.size() - 4) / 2));
  return r;
}

inline void load(OdDgElement& e, const std::vector<OdUInt8>& r)
{
  OdDgRecordKey key;
  key.read(r.data(), r.size(), 0);
  e.readRecord(key, r.data(), static_cast<OdUInt32>(r.size()));
}

inline std::vector<OdUInt8> polesFields(const std::vector<OdGePoint3d>& poles)
{
  std::vector<OdUInt8> f;
  addU32(f, static_cast<OdUInt32>(poles.size()));
  addU32(f, 0);
  for (const OdGePoint3d& p : poles)
  {
    addDouble(f, p.x);
    addDouble(f, p.y);
    addDouble(f, p.z);
  }
  return f;
}
inline std::vector<OdUInt8> doublesFields(const std::vector<double>& values)
{
  std::vector<OdUInt8> f;
  for (double v : values)
    addDouble(f, v);
  return f;
}
inline std::vector<OdUInt8> boundaryFields(OdUInt32 number, const std::vector<OdGePoint2d>& points)
{
  std::vector<OdUInt8> f;
  addU32(f, number);
  addU32(f, static_cast<OdUInt32>(points.size()));
  for (const OdGePoint2d& p : points)
  {
    addDouble(f, p.x);
    addDouble(f, p.y);
  }
  return f;
}

// Elements on stubs of their own; the surface made by `surface` has its
// components as children.
class Stubs
{
public:
  // Runs before the deque is destroyed, so the stubs give up their elements while the ids those
  // elements carry still point at live stubs.
  ~Stubs()
  {
    for (OdDgElementStub& s : m_stubs)
      s.object.release();
  }
  // The stub's address is the element's id, and the stub's reference keeps the element alive once
  // the caller's pointer is gone: makeSurface keeps just the ids of its components. Handles count
  // from 1.
  OdDgElementId add(const OdDgElementPtr& e)
  {
    m_stubs.emplace_back();
    OdDgElementStub& s = m_stubs.back();
    s.handle = m_stubs.size();
    e->setElementId(OdDgElementId(&s));
    s.object = e.get();
    e->setOpenMode(kDgForWrite);
    return OdDgElementId(&s);
  }
  template <class T> OdSmartPtr<T> make(const std::vector<OdUInt8>& r)
  {
    OdSmartPtr<T> e = T::createObject();
    load(*e, r);
    add(e);
    return e;
  }

private:
  // A deque, because emplace_back leaves the stubs already made at their addresses; a vector that
  // grew would move them and break the ids handed out.
  std::deque<OdDgElementStub> m_stubs;
};

struct SurfaceFixture
{
  int orderU = 2, orderV = 2;
  int numU = 2, numV = 2;
  bool closedU = false, closedV = false, rational = false;
  std::vector<OdGePoint3d> poles;       // i + j * numU
  std::vector<double> weights;          // same
  // makeSurface joins both lists into one knots component, U first; two empty lists make no
  // component at all.
  std::vector<double> uKnots, vKnots;   // stored form
  OdUInt32 uKnotWord = ~0u, vKnotWord = ~0u; // the stored counts (default: the lengths)
  OdUInt32 rules[2] = {10, 10};
  std::vector<std::pair<OdUInt32, std::vector<OdGePoint2d>>> boundaries;
  bool trimInside = false;
};

inline std::vector<OdUInt8> surfaceWords(const SurfaceFixture& s)
{
  std::vector<OdUInt8> f;
  // The order is stored less two in the low bits. A rational surface of order 4, open in U, gives
  // 2 | 0x20 | 0x80 = 0xA2.
  addU32(f, OdUInt32(s.orderU - 2) | 0x20 | (s.rational ? 0x80 : 0) | (s.closedU ? 0x100 : 0));
  addU32(f, OdUInt32(s.numU));
  // A word other than ~0u is stored as it is, which lets a test make the count disagree with the
  // knots component.
  addU32(f, s.uKnotWord == ~0u ? OdUInt32(s.uKnots.size()) : s.uKnotWord);
  addU32(f, s.rules[0]);
  // Closure is bit 6 in the V word but bit 8 in the U word.
  addU32(f, OdUInt32(s.orderV - 2) | (s.closedV ? 0x40 : 0));
  addU32(f, OdUInt32(s.numV));
  addU32(f, s.vKnotWord == ~0u ? OdUInt32(s.vKnots.size()) : s.vKnotWord);
  addU32(f, s.rules[1]);
  addU32(f, OdUInt32(s.boundaries.size()));
  return f;
}

// Children go in as pole rows, knots, weight rows, then boundaries, and tests pick them by that
// position. The poles, and the weights when rational, must hold numU * numV entries, since the row
// copies do not check.
inline OdSmartPtr<OdDgBSplineSurface> makeSurface(Stubs& stubs, const SurfaceFixture& s)
{
  std::vector<OdUInt8> r = record(24, true, true, surfaceWords(s), 0);
  // Or-ing the high byte turns 0x0800 into 0x8800, so the 3D mark stays.
  if (s.trimInside)
    r[44 + 1] |= 0x80; // properties bit 15
  OdSmartPtr<OdDgBSplineSurface> surface = stubs.make<OdDgBSplineSurface>(r);
  for (int j = 0; j < s.numV; ++j)
  {
    std::vector<OdGePoint3d> row(s.poles.begin() + j * s.numU, s.poles.begin() + (j + 1) * s.numU);
    OdDgElementPtr p = stubs.make<OdDgBSplinePoles3d>(record(21, true, false, polesFields(row)));
    surface->appendChildId(p->elementId());
  }
  std::vector<double> knots = s.uKnots;
  knots.insert(knots.end(), s.vKnots.begin(), s.vKnots.end());
  if (!knots.empty())
    surface->appendChildId(stubs.make<OdDgBSplineKnots>(record(26, false, false, doublesFields(knots)))->elementId());
  if (s.rational)
    for (int j = 0; j < s.numV; ++j)
    {
      std::vector<double> row(s.weights.begin() + j * s.numU, s.weights.begin() + (j + 1) * s.numU);
      surface->appendChildId(stubs.make<OdDgBSplineWeights>(record(28, false, false, doublesFields(row)))->elementId());
    }
  for (const auto& b : s.boundaries)
    surface->appendChildId(
        stubs.make<OdDgBSplineBoundary>(record(25, false, false, boundaryFields(b.first, b.second)))->elementId());
  return surface;
}

// A flat bilinear patch over [0, 2] x [0, 3] (z = 0), order 2 both ways.
inline SurfaceFixture flatPatch()
{
  SurfaceFixture s;
  s.poles = {OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0), OdGePoint3d(0, 3, 0), OdGePoint3d(2, 3, 0)};
  return s;
}

// A bicubic single-span patch (4 x 4 poles, no stored knots) bulging in z.
inline SurfaceFixture bicubic()
{
  SurfaceFixture s;
  s.orderU = s.orderV = 4;
  s.numU = s.numV = 4;
  // Only the four inner poles are raised, so the edges stay at z = 0 and the centre reaches 2 *
  // 0.75 * 0.75 = 1.125.
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i)
      s.poles.emplace_back(i, j, (i == 1 || i == 2) && (j == 1 || j == 2) ? 2.0 : 0.0);
  return s;
}
} // namespace surftest
