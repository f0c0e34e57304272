/*
 * Turns the records of a geometry cache into typed action objects and back into the same layout.
 * readData cuts the stream into records of a 16-bit code, a 32-bit size that counts its own four
 * bytes, and a payload; createGeometryCacheAction picks a class by the code and setData has it
 * parse the payload. Going out, writeData asks getData for bytes, which come from the fields, or
 * from the stored payload where an action is raw or does not parse. A readPayload and its
 * writePayload must keep the same field order, since nothing in a payload names its fields. The
 * scaleBy and transformBy methods change the parsed fields in place.
 */
#include "extensions/DgGeometryCacheActions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <unordered_map>

#include "elements/DgElement.h"
#include "extensions/DgExtensionClasses.h"
#include "geometry/DgNurbsData.h"
#include "extensions/DgXAttributeBytes.h"
#include "OdByteReader.h"
#include "OdError.h"
#include "extensions/DgExtendedGraphicsElement.h"
#include "extensions/DgGeometryCacheXAttribute.h"

// The base has no pseudo-constructor, so it cannot be created through its descriptor as the
// concrete kinds can. Defining a class here does not yet make it readable:
// createGeometryCacheAction finds a kind by its row in kKinds, and a code without a row becomes a
// proxy.
RX_NO_CONS_DEFINE_MEMBERS(OdDgGeometryCacheAction, OdRxObject)
RX_CONS_DEFINE_MEMBERS(OdDgProxyGeometryCacheAction, OdDgGeometryCacheAction, OdDgProxyGeometryCacheAction)
RX_CONS_DEFINE_MEMBERS(OdDgPolyline3dGeometryCacheAction, OdDgGeometryCacheAction, OdDgPolyline3dGeometryCacheAction)
RX_CONS_DEFINE_MEMBERS(OdDgPolyline2dGeometryCacheAction, OdDgGeometryCacheAction, OdDgPolyline2dGeometryCacheAction)
RX_CONS_DEFINE_MEMBERS(OdDgPolygon3dGeometryCacheAction, OdDgGeometryCacheAction, OdDgPolygon3dGeometryCacheAction)
RX_CONS_DEFINE_MEMBERS(OdDgPolygon2dGeometryCacheAction, OdDgGeometryCacheAction, OdDgPolygon2dGeometryCacheAction)
RX_CONS_DEFINE_MEMBERS(OdDgPushTransformGeometryCacheAction, OdDgGeometryCacheAction,
                       OdDgPushTransformGeometryCacheAction)
RX_CONS_DEFINE_MEMBERS(OdDgOriginAndRotationGeometryCacheAction, OdDgGeometryCacheAction,
                       OdDgOriginAndRotationGeometryCacheAction)
RX_CONS_DEFINE_MEMBERS(OdDgExtraDataSectionBeginGeometryCacheAction, OdDgGeometryCacheAction,
                       OdDgExtraDataSectionBeginGeometryCacheAction)
RX_CONS_DEFINE_MEMBERS(OdDgBrepGeometryCacheAction, OdDgGeometryCacheAction, OdDgBrepGeometryCacheAction)
RX_CONS_DEFINE_MEMBERS(OdDgSetTraitsDataGeometryCacheAction, OdDgGeometryCacheAction,
                       OdDgSetTraitsDataGeometryCacheAction)
RX_CONS_DEFINE_MEMBERS(OdDgByLevelOrGradientDataGeometryCacheAction, OdDgGeometryCacheAction,
                       OdDgByLevelOrGradientDataGeometryCacheAction)
RX_CONS_DEFINE_MEMBERS(OdDgTextGeometryCacheAction, OdDgGeometryCacheAction, OdDgTextGeometryCacheAction)
RX_CONS_DEFINE_MEMBERS(OdDgBeginSolidGeometryCacheAction, OdDgGeometryCacheAction, OdDgBeginSolidGeometryCacheAction)
RX_CONS_DEFINE_MEMBERS(OdDgBeginComplexGeometryCacheAction, OdDgGeometryCacheAction,
                       OdDgBeginComplexGeometryCacheAction)
RX_CONS_DEFINE_MEMBERS(OdDgArc3dGeometryCacheAction, OdDgGeometryCacheAction, OdDgArc3dGeometryCacheAction)
RX_CONS_DEFINE_MEMBERS(OdDgArc2dGeometryCacheAction, OdDgGeometryCacheAction, OdDgArc2dGeometryCacheAction)
RX_CONS_DEFINE_MEMBERS(OdDgEllipse3dGeometryCacheAction, OdDgGeometryCacheAction, OdDgEllipse3dGeometryCacheAction)
RX_CONS_DEFINE_MEMBERS(OdDgEllipse2dGeometryCacheAction, OdDgGeometryCacheAction, OdDgEllipse2dGeometryCacheAction)
RX_CONS_DEFINE_MEMBERS(OdDgBSplineCurve3dGeometryCacheAction, OdDgGeometryCacheAction,
                       OdDgBSplineCurve3dGeometryCacheAction)
RX_CONS_DEFINE_MEMBERS(OdDgBSplineSurfaceGeometryCacheAction, OdDgGeometryCacheAction,
                       OdDgBSplineSurfaceGeometryCacheAction)
RX_CONS_DEFINE_MEMBERS(OdDgMeshGeometryCacheAction, OdDgGeometryCacheAction, OdDgMeshGeometryCacheAction)
RX_CONS_DEFINE_MEMBERS(OdDgConeGeometryCacheAction, OdDgGeometryCacheAction, OdDgConeGeometryCacheAction)
RX_CONS_DEFINE_MEMBERS(OdDgTorusGeometryCacheAction, OdDgGeometryCacheAction, OdDgTorusGeometryCacheAction)
RX_CONS_DEFINE_MEMBERS(OdDgSlabSolidGeometryCacheAction, OdDgGeometryCacheAction, OdDgSlabSolidGeometryCacheAction)
RX_CONS_DEFINE_MEMBERS(OdDgSphereGeometryCacheAction, OdDgGeometryCacheAction, OdDgSphereGeometryCacheAction)
RX_CONS_DEFINE_MEMBERS(OdDgBeginExtrusionSolidGeometryCacheAction, OdDgGeometryCacheAction,
                       OdDgBeginExtrusionSolidGeometryCacheAction)
RX_CONS_DEFINE_MEMBERS(OdDgBeginRevolutionSolidGeometryCacheAction, OdDgGeometryCacheAction,
                       OdDgBeginRevolutionSolidGeometryCacheAction)
RX_CONS_DEFINE_MEMBERS(OdDgHatchPatternGeometryCacheAction, OdDgGeometryCacheAction,
                       OdDgHatchPatternGeometryCacheAction)
RX_CONS_DEFINE_MEMBERS(OdDgGeometryCacheXAttribute, OdDgXAttribute, OdDgGeometryCacheXAttribute)

// ---------------------------------------------------------------------------
// The common part.

bool OdDgGeometryCacheAction::setData(const std::vector<OdUInt8>& payload)
{
  // The bytes are kept before any parsing, because getData falls back on them for a kind that does
  // not parse or a payload that is held raw. Both raw marks are cleared so that an earlier payload
  // has no say in this one.
  m_payload = payload;
  m_raw = false;
  m_holdRaw = false;
  // Such a kind is finished here: its bytes are its whole content, which does not count as raw.
  if (!parsesPayload())
    return false;
  // Back to the defaults first, since readers append to vectors and skip values whose presence bit
  // is clear. Without this, points or optional values of the previous payload would show through.
  resetFields();
  try
  {
    OdByteReader r(payload.data(), payload.size());
    readPayload(r);
    // A reader may parse all its fields and still ask for the original bytes to be kept, as the
    // text kind does through holdRaw. The wish counts here only once readPayload has come through
    // without an error.
    m_raw = m_holdRaw;
  }
  catch (const OdError&)
  {
    // The kind decides what a damaged payload means: either the error goes to the caller, or the
    // action turns raw and getData gives back the very bytes that came in.
    if (!rawOnFailure())
      throw;
    // A reader that broke off leaves its fields half filled. They return to the defaults unless
    // the kind wants what was read before the break, such as the points ahead of a short end.
    if (!keepsFieldsOnFailure())
      resetFields();
    m_raw = true;
  }
  // True tells the caller that the payload is held raw and that edits to the fields will not reach
  // the bytes getData returns.
  return m_raw;
}

// Setting the mark also reaches the owner, so that the elements made from the cache count as
// outdated. Clearing it stays local: an owner already outdated is not made current again by this
// call.
void OdDgGeometryCacheAction::setModified(bool modified)
{
  m_modified = modified;
  if (!modified || m_ownerId.isNull())
    return;
  // An owner that cannot be opened (erased, or its database gone) has no
  // elements to make stale.
  const OdDgElementPtr owner = m_ownerId.openObject();
  // The owner may be some other kind of element, which has no such mark to set.
  if (!owner.isNull() && owner->isKindOf(OdDgExtendedGraphicsElement::desc()))
    owner->setGeometryCacheOutdated(true);
}

namespace
{
// The structural markers: they keep whatever bytes they came with and
// count for nothing in the length of a section.
bool isMarker(OdUInt32 type)
{
  // The codes are those of the kKinds rows for the transform pop, the ends of solids and
  // complexes, the begin of a complex string, the hole mark, the two modified-profile marks and
  // the section end. A new marker kind belongs here as well as in that table, or the section
  // lengths of writeData will count its bytes.
  switch (type)
  {
  case 14: case 19: case 20: case 22: case 23: case 35: case 36: case 44:
    return true;
  default:
    return false;
  }
}
} // namespace

// Parsed kinds are encoded afresh on each call, so m_payload may be out of date after a field has
// changed and must not be read in place of this method.
std::vector<OdUInt8> OdDgGeometryCacheAction::getData() const
{
  if (m_raw || !parsesPayload())
    return m_payload;
  std::vector<OdUInt8> out;
  out.reserve(128);
  writePayload(out);
  return out;
}

// Gives the size that writeData adds up for a section, which differs from getData().size() for a
// marker that carries bytes: that one counts as 0. For the other kinds the payload is really
// built, so a call costs as much as getData.
OdUInt32 OdDgGeometryCacheAction::getDataSize() const
{
  if (!parsesPayload() && isMarker(getType()))
    return 0;
  return static_cast<OdUInt32>(getData().size());
}

namespace
{
using dgxattr::putDouble;
using dgxattr::putU16;
using dgxattr::putU32;
using dgxattr::putU64;

// The double reader of the cache: zeros, subnormals, infinities and NaNs
// read as 0.
double readCacheDouble(OdByteReader& r)
{
  // The bits decide, not a comparison: bits 52 to 62 hold the exponent, which is 0 for zeros and
  // subnormals and 0x7FF for infinities and NaNs. 1.0 has exponent 1023 and passes unchanged,
  // while a negative zero comes out as a positive one. Later code can thus count on finite values
  // from here.
  const double v = r.readDouble();
  OdUInt64 bits = 0;
  // Copying the bytes is the defined way to look at a double's bits; a pointer cast would break
  // the aliasing rules.
  std::memcpy(&bits, &v, 8);
  const OdUInt64 exponent = (bits >> 52) & 0x7FF;
  return exponent == 0 || exponent == 0x7FF ? 0.0 : v;
}

// Declared without a general body: only the two specialisations below exist, so another point type
// fails at link time instead of being read with a wrong layout.
template <class Point> Point readCachePoint(OdByteReader& r);
template <> OdGePoint3d readCachePoint<OdGePoint3d>(OdByteReader& r)
{
  // Each coordinate goes into its own variable because the order in which call arguments are
  // evaluated is not fixed; reading inside the constructor call could swap x and z.
  const double x = readCacheDouble(r);
  const double y = readCacheDouble(r);
  const double z = readCacheDouble(r);
  return OdGePoint3d(x, y, z);
}
template <> OdGePoint2d readCachePoint<OdGePoint2d>(OdByteReader& r)
{
  const double x = readCacheDouble(r);
  const double y = readCacheDouble(r);
  return OdGePoint2d(x, y);
}

// Rows 0 to 2 of a matrix, row by row; row 3 stays 0 0 0 1.
OdGeMatrix3d readCacheTransform(OdByteReader& r)
{
  // Twelve doubles, 96 bytes, are asked for before the first one is taken.
  r.requireCount(12, 8);
  OdGeMatrix3d m;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 4; ++col)
      m[row][col] = readCacheDouble(r);
  return m;
}
// Writes what readCacheTransform reads. Row 3 is left out, so a matrix with anything but 0 0 0 1
// there comes back without it.
void putCacheTransform(std::vector<OdUInt8>& out, const OdGeMatrix3d& m)
{
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 4; ++col)
      putDouble(out, m[row][col]);
}

// The two overloads share a name so that the vertex-run template can write either point type with
// one call.
void putCachePoint(std::vector<OdUInt8>& out, const OdGePoint3d& p)
{
  dgxattr::putPoint(out, p);
}
void putCachePoint(std::vector<OdUInt8>& out, const OdGePoint2d& p)
{
  putDouble(out, p.x);
  putDouble(out, p.y);
}

// The trace-based quaternion of the upper 3 x 3 part, left unnormalised.
OdGeQuaternion quaternionOf(const OdGeMatrix3d& m)
{
  OdGeQuaternion q;
  q.set(m);
  return q;
}
} // namespace

namespace
{
// Ties a stored code to its class. The row holds the function desc and not its result, so the
// table needs no class to be registered when it is set up; the descriptor is asked for when an
// action is created.
struct ActionKind
{
  OdUInt16 type;
  OdRxClass* (*desc)();
};

// Every kind with a class of its own, by its code.
const ActionKind kKinds[] = {
  {1, &OdDgPolyline3dGeometryCacheAction::desc},
  {2, &OdDgPolyline2dGeometryCacheAction::desc},
  {5, &OdDgArc3dGeometryCacheAction::desc},
  {6, &OdDgArc2dGeometryCacheAction::desc},
  {7, &OdDgEllipse3dGeometryCacheAction::desc},
  {8, &OdDgEllipse2dGeometryCacheAction::desc},
  {9, &OdDgPolygon3dGeometryCacheAction::desc},
  {10, &OdDgPolygon2dGeometryCacheAction::desc},
  {11, &OdDgConeGeometryCacheAction::desc},
  {12, &OdDgTorusGeometryCacheAction::desc},
  {13, &OdDgPushTransformGeometryCacheAction::desc},
  {14, &OdDgPopTransformGeometryCacheAction::desc},
  {16, &OdDgBeginSolidGeometryCacheAction::desc},
  {17, &OdDgBeginExtrusionSolidGeometryCacheAction::desc},
  {18, &OdDgBeginRevolutionSolidGeometryCacheAction::desc},
  {19, &OdDgEndSolidGeometryCacheAction::desc},
  {20, &OdDgBeginComplexStringGeometryCacheAction::desc},
  {21, &OdDgBeginComplexGeometryCacheAction::desc},
  {22, &OdDgEndComplexGeometryCacheAction::desc},
  {23, &OdDgMarkHoleGeometryCacheAction::desc},
  {24, &OdDgBrepGeometryCacheAction::desc},
  {25, &OdDgMeshGeometryCacheAction::desc},
  {26, &OdDgBSplineCurve3dGeometryCacheAction::desc},
  {27, &OdDgBSplineSurfaceGeometryCacheAction::desc},
  {28, &OdDgSetTraitsDataGeometryCacheAction::desc},
  {30, &OdDgSlabSolidGeometryCacheAction::desc},
  {31, &OdDgSphereGeometryCacheAction::desc},
  {34, &OdDgOriginAndRotationGeometryCacheAction::desc},
  {35, &OdDgModifiedProfileBeginGeometryCacheAction::desc},
  {36, &OdDgModifiedProfileEndGeometryCacheAction::desc},
  {37, &OdDgTextGeometryCacheAction::desc},
  {40, &OdDgByLevelOrGradientDataGeometryCacheAction::desc},
  {41, &OdDgExtraDataSectionBeginGeometryCacheAction::desc},
  {44, &OdDgExtraDataSectionEndGeometryCacheAction::desc},
  {49, &OdDgHatchPatternGeometryCacheAction::desc},
};
} // namespace

// Makes an empty action for a code, its fields still to be filled by setData. A code without a
// row, such as 3, gives a proxy that keeps the code and the bytes, so records of unlisted kinds
// survive a read and a write.
OdDgGeometryCacheActionPtr createGeometryCacheAction(OdUInt16 type)
{
  for (const ActionKind& k : kKinds)
    if (k.type == type)
    {
      OdRxClass* cls = k.desc();
      // A null descriptor means that the classes are not registered, which has nothing to do with
      // the data. dataChanged tells this error code from the others and passes it on, so it must
      // stay distinct.
      if (!cls)
        throw OdError(eNotInitializedYet);
      // The cast gives null when the created object is no action, which the next check turns into
      // an error.
      OdDgGeometryCacheActionPtr a = OdDgGeometryCacheAction::cast(cls->create().get());
      if (a.isNull())
        throw OdError(eNotThatKindOfClass);
      // A section's end starts unmarked: a new one changes nothing drawn.
      if (type == 44)
        a->setModified(false);
      return a;
    }
  // The same registration check as for the listed kinds, since the proxy class is also created
  // through the runtime type system.
  if (!OdDgProxyGeometryCacheAction::desc())
    throw OdError(eNotInitializedYet);
  OdSmartPtr<OdDgProxyGeometryCacheAction> proxy = OdDgProxyGeometryCacheAction::createObject();
  // One proxy class serves many codes, so the code has to be kept in the object for writing.
  proxy->setType(type);
  return proxy;
}

// ---------------------------------------------------------------------------
// The kinds.

template <class Point> void OdDgCacheVertexRun<Point>::read(OdByteReader& r, bool polygon, bool twoD)
{
  // The run starts with a fill byte for polygons alone, then a depth for 2D runs alone, then the
  // count and the points. The two flags must match those given to write, as the bytes do not tell
  // which of the parts are there.
  if (polygon)
    filled = r.readU8();
  if (twoD)
    depth = readCacheDouble(r);
  // The count is not trusted for memory: a count of 1000 with 50 bytes left of 3D points reserves
  // 2, since 50 / 24 is 2.
  const OdUInt32 n = r.readU32();
  // A count the payload cannot hold reserves no more than it holds; the
  // points before the short end stay read.
  points.reserve(std::min<std::size_t>(n, r.remaining() / (twoD ? 16 : 24)));
  // Runs to the full count on purpose: when the bytes give out, the read throws and setData learns
  // of the damage. Whether the points gathered so far remain is then up to keepsFieldsOnFailure.
  for (OdUInt32 i = 0; i < n; ++i)
    points.push_back(readCachePoint<Point>(r));
}
template <class Point> void OdDgCacheVertexRun<Point>::write(std::vector<OdUInt8>& out, bool polygon, bool twoD) const
{
  if (polygon)
    out.push_back(filled);
  if (twoD)
    putDouble(out, depth);
  putU32(out, static_cast<OdUInt32>(points.size()));
  for (const Point& p : points)
    putCachePoint(out, p);
}

void transformCachePoints(std::vector<OdGePoint3d>& points, const OdGeMatrix3d& m)
{
  for (OdGePoint3d& p : points)
    p.transformBy(m);
}
void transformCachePoints(OdGePoint3dArray& points, const OdGeMatrix3d& m)
{
  for (OdGePoint3d& p : points)
    p.transformBy(m);
}
// A 2D point has no transform by a 3D matrix of its own, so it is lifted to z = 0, moved, and put
// back without its z. Parts of the matrix that only affect z leave no trace.
void transformCachePoints(std::vector<OdGePoint2d>& points, const OdGeMatrix3d& m)
{
  for (OdGePoint2d& p : points)
  {
    const OdGePoint3d q = OdGePoint3d(p.x, p.y, 0.0).transformBy(m);
    p.set(q.x, q.y);
  }
}

// The member templates are defined in this source file, so other files can only link to the
// instances named here. A run over a new point type needs a line of its own.
template struct OdDgCacheVertexRun<OdGePoint3d>;
template struct OdDgCacheVertexRun<OdGePoint2d>;

// Any non-zero byte is true. An absent byte raises eInvalidIndex from here, before the reader is
// asked for it.
bool readCacheFlag(OdByteReader& r)
{
  if (r.atEnd())
    throw OdError(eInvalidIndex);
  return r.readU8() != 0;
}

// ---------------------------------------------------------------------------
// Conic curves.

namespace
{
// Two pi, a whole turn in radians: the default sweep of the arcs and the torus.
constexpr double kFullSweep = 6.283185307179586;

// The frame of a stored quaternion: the transpose of its rotation matrix,
// without normalising it.
OdGeMatrix3d frameOf(const OdGeQuaternion& q)
{
  return q.getMatrix().transpose();
}

OdGeQuaternion readCacheQuaternion(OdByteReader& r)
{
  // Declarators in one declaration are evaluated from left to right, so w, x and y come in stored
  // order. The last read can stay in the call because it is the only one among the arguments.
  const double w = readCacheDouble(r), x = readCacheDouble(r), y = readCacheDouble(r);
  return OdGeQuaternion(w, x, y, readCacheDouble(r));
}

// The order is w, x, y, z. The text kind stores its quaternion differently, as x, y, z and then w
// negated, so this pair of helpers is not for it.
void putCacheQuaternion(std::vector<OdUInt8>& out, const OdGeQuaternion& q)
{
  for (double v : {q.w, q.x, q.y, q.z})
    putDouble(out, v);
}

// A uniform scale about the origin: centre and radii grow alike, while rotation, start and sweep
// do not depend on it and are left to stand.
template <class Point> void scaleConic(Point& center, double& primary, double& secondary, double factor)
{
  center.scaleBy(factor);
  primary *= factor;
  secondary *= factor;
}

// A 3D conic moved by `m`: its axes as plain vectors (a shearing transform
// leaves them askew), its radii as the distances to the moved axis ends.
void transformConic(OdGePoint3d& center, OdGeMatrix3d& frame, double& primary, double& secondary,
                    const OdGeMatrix3d& m)
{
  // The axis ends are taken from the old centre, axes and radii before anything moves, because the
  // new radii are measured from them.
  OdGeVector3d u = frame.getCsXAxis(), v = frame.getCsYAxis(), n = frame.getCsZAxis();
  OdGePoint3d p1 = center + u * primary, p2 = center + v * secondary;
  // Axes are made unit length again since the radii carry the size. An axis the matrix flattens to
  // nothing stays zero, as there is no direction left to normalise.
  for (OdGeVector3d* axis : {&u, &v, &n})
  {
    axis->transformBy(m);
    if (!axis->isZeroLength())
      axis->normalize();
  }
  p1.transformBy(m);
  p2.transformBy(m);
  // Starts from the identity so that the last row and column are plain; the loop then puts the
  // moved axes into columns 0 to 2, where getCsXAxis and its siblings look for them.
  frame = OdGeMatrix3d();
  for (int row = 0; row < 3; ++row)
  {
    frame[row][0] = row == 0 ? u.x : row == 1 ? u.y : u.z;
    frame[row][1] = row == 0 ? v.x : row == 1 ? v.y : v.z;
    frame[row][2] = row == 0 ? n.x : row == 1 ? n.y : n.z;
  }
  // The centre moves before the distances are taken, so that both ends of each are in the new
  // space. A circle of radius 2 with axes along x and y, stretched by 3 in x, gets radii 6 and 2.
  center.transformBy(m);
  primary = center.distanceTo(p1);
  secondary = center.distanceTo(p2);
}

// A 2D conic moved by `m`, the z it gets dropped.
void transformConic(OdGePoint2d& center2d, double& angle, double& primary, double& secondary, const OdGeMatrix3d& m)
{
  // The conic is lifted to z = 0 so that the 3D matrix can act on it. The moved centre goes to a
  // separate variable because the 2D one has no room for the z needed below.
  const OdGePoint3d c(center2d.x, center2d.y, 0.0);
  OdGeVector3d u(std::cos(angle), std::sin(angle), 0.0);
  const OdGeVector3d v(-std::sin(angle), std::cos(angle), 0.0);
  OdGePoint3d p1 = c + u * primary, p2 = c + v * secondary, moved = c;
  u.transformBy(m);
  p1.transformBy(m);
  p2.transformBy(m);
  moved.transformBy(m);
  // The angle runs from the x axis to the moved primary axis, counted about +z, so it lies between
  // 0 and two pi. Only the direction of u matters here, which is why it is not normalised.
  angle = OdGeVector3d::kXAxis.angleTo(u, OdGeVector3d::kZAxis);
  center2d.set(moved.x, moved.y);
  // Radii are measured between 3D points, with the z of both ends still in; only the stored centre
  // loses its z.
  primary = moved.distanceTo(p1);
  secondary = moved.distanceTo(p2);
}
} // namespace

// Eleven doubles, 88 bytes: centre, quaternion, both radii, start and sweep. The quaternion is
// turned into a matrix at once, so the arc keeps a frame whose columns are its axes.
void OdDgArc3dGeometryCacheAction::readPayload(OdByteReader& r)
{
  m_Center = readCachePoint<OdGePoint3d>(r);
  m_Orientation = frameOf(readCacheQuaternion(r));
  m_PrimaryRadius = readCacheDouble(r);
  m_SecondaryRadius = readCacheDouble(r);
  m_StartAngle = readCacheDouble(r);
  m_SweepAngle = readCacheDouble(r);
}

void OdDgArc3dGeometryCacheAction::writePayload(std::vector<OdUInt8>& out) const
{
  dgxattr::putPoint(out, m_Center);
  // frameOf transposed on the way in, so the frame is transposed again on the way out. Leaving
  // this out would write the inverse rotation, and the arc would turn the other way after a read.
  putCacheQuaternion(out, quaternionOf(m_Orientation.transpose()));
  for (double v : {m_PrimaryRadius, m_SecondaryRadius, m_StartAngle, m_SweepAngle})
    putDouble(out, v);
}

// The default is a whole unit circle about the origin, which is also what remains of a payload
// that failed to read if the kind does not keep its fields.
void OdDgArc3dGeometryCacheAction::resetFields()
{
  m_Center = OdGePoint3d();
  m_Orientation = OdGeMatrix3d();
  m_PrimaryRadius = m_SecondaryRadius = 1.0;
  m_StartAngle = 0.0;
  m_SweepAngle = kFullSweep;
}

// Like the other scaleBy methods here, this one does not call mark(); the transformBy methods do.
void OdDgArc3dGeometryCacheAction::scaleBy(double factor)
{
  scaleConic(m_Center, m_PrimaryRadius, m_SecondaryRadius, factor);
}

void OdDgArc3dGeometryCacheAction::transformBy(const OdGeMatrix3d& m)
{
  // The start and sweep angles are not touched; only centre, frame and radii follow the matrix.
  transformConic(m_Center, m_Orientation, m_PrimaryRadius, m_SecondaryRadius, m);
  mark();
}

// Eight doubles, with one rotation angle in place of the quaternion. The depth comes last here,
// whereas a 2D vertex run has it ahead of its count.
void OdDgArc2dGeometryCacheAction::readPayload(OdByteReader& r)
{
  m_Center = readCachePoint<OdGePoint2d>(r);
  m_RotationAngle = readCacheDouble(r);
  m_PrimaryRadius = readCacheDouble(r);
  m_SecondaryRadius = readCacheDouble(r);
  m_StartAngle = readCacheDouble(r);
  m_SweepAngle = readCacheDouble(r);
  m_Depth = readCacheDouble(r);
}

void OdDgArc2dGeometryCacheAction::writePayload(std::vector<OdUInt8>& out) const
{
  putCachePoint(out, m_Center);
  for (double v : {m_RotationAngle, m_PrimaryRadius, m_SecondaryRadius, m_StartAngle, m_SweepAngle, m_Depth})
    putDouble(out, v);
}

void OdDgArc2dGeometryCacheAction::resetFields()
{
  m_Center = OdGePoint2d();
  m_RotationAngle = m_StartAngle = m_Depth = 0.0;
  m_PrimaryRadius = m_SecondaryRadius = 1.0;
  m_SweepAngle = kFullSweep;
}

void OdDgArc2dGeometryCacheAction::scaleBy(double factor)
{
  scaleConic(m_Center, m_PrimaryRadius, m_SecondaryRadius, factor);
}

void OdDgArc2dGeometryCacheAction::transformBy(const OdGeMatrix3d& m)
{
  transformConic(m_Center, m_RotationAngle, m_PrimaryRadius, m_SecondaryRadius, m);
  mark();
}

// Unlike the 3D arc, the ellipse holds the quaternion as stored, so reading and writing without a
// transform does not pass through a matrix. The fill is kept as the whole byte, so values other
// than 0 and 1 are written back as they came.
void OdDgEllipse3dGeometryCacheAction::readPayload(OdByteReader& r)
{
  m_Center = readCachePoint<OdGePoint3d>(r);
  m_Rotation = readCacheQuaternion(r);
  m_PrimaryRadius = readCacheDouble(r);
  m_SecondaryRadius = readCacheDouble(r);
  m_filled = r.readU8();
}

void OdDgEllipse3dGeometryCacheAction::writePayload(std::vector<OdUInt8>& out) const
{
  dgxattr::putPoint(out, m_Center);
  putCacheQuaternion(out, m_Rotation);
  putDouble(out, m_PrimaryRadius);
  putDouble(out, m_SecondaryRadius);
  out.push_back(m_filled);
}

// A fresh 3D ellipse has its fill byte at 1, while the 2D one starts with 0.
void OdDgEllipse3dGeometryCacheAction::resetFields()
{
  m_Center = OdGePoint3d();
  m_Rotation = OdGeQuaternion();
  m_PrimaryRadius = m_SecondaryRadius = 1.0;
  m_filled = 1;
}

void OdDgEllipse3dGeometryCacheAction::scaleBy(double factor)
{
  scaleConic(m_Center, m_PrimaryRadius, m_SecondaryRadius, factor);
}

void OdDgEllipse3dGeometryCacheAction::transformBy(const OdGeMatrix3d& m)
{
  // The shared helper works on a matrix, so the quaternion is expanded for the move and rebuilt
  // afterwards. The transpose undoes the one in frameOf, as in the writer of the 3D arc.
  OdGeMatrix3d frame = frameOf(m_Rotation);
  transformConic(m_Center, frame, m_PrimaryRadius, m_SecondaryRadius, m);
  m_Rotation = quaternionOf(frame.transpose());
  mark();
}

// The fill byte stands between the radii and the depth, so the depth starts at an odd offset: 2 +
// 1 + 2 doubles and one byte, 41 bytes in.
void OdDgEllipse2dGeometryCacheAction::readPayload(OdByteReader& r)
{
  m_Center = readCachePoint<OdGePoint2d>(r);
  m_RotationAngle = readCacheDouble(r);
  m_PrimaryRadius = readCacheDouble(r);
  m_SecondaryRadius = readCacheDouble(r);
  m_filled = r.readU8();
  m_Depth = readCacheDouble(r);
}

void OdDgEllipse2dGeometryCacheAction::writePayload(std::vector<OdUInt8>& out) const
{
  putCachePoint(out, m_Center);
  for (double v : {m_RotationAngle, m_PrimaryRadius, m_SecondaryRadius})
    putDouble(out, v);
  out.push_back(m_filled);
  putDouble(out, m_Depth);
}

void OdDgEllipse2dGeometryCacheAction::resetFields()
{
  m_Center = OdGePoint2d();
  m_RotationAngle = m_Depth = 0.0;
  m_PrimaryRadius = m_SecondaryRadius = 1.0;
  m_filled = 0;
}

void OdDgEllipse2dGeometryCacheAction::scaleBy(double factor)
{
  scaleConic(m_Center, m_PrimaryRadius, m_SecondaryRadius, factor);
}

void OdDgEllipse2dGeometryCacheAction::transformBy(const OdGeMatrix3d& m)
{
  transformConic(m_Center, m_RotationAngle, m_PrimaryRadius, m_SecondaryRadius, m);
  mark();
}

// ---------------------------------------------------------------------------
// Primitive solids.

namespace
{
// Goes through the point reader so that vectors get the same treatment of odd doubles, with
// infinities and NaNs becoming 0.
OdGeVector3d readCacheVector(OdByteReader& r)
{
  const OdGePoint3d p = readCachePoint<OdGePoint3d>(r);
  return OdGeVector3d(p.x, p.y, p.z);
}

void putDoubles(std::vector<OdUInt8>& out, std::initializer_list<double> values)
{
  for (double v : values)
    putDouble(out, v);
}
} // namespace

// Fourteen doubles and a byte, 113 in all: two axes, both centres, both radii, then the cap. The
// cap is held as the whole byte, whereas the torus and slab reduce theirs to a bool.
void OdDgConeGeometryCacheAction::readPayload(OdByteReader& r)
{
  m_XAxis = readCacheVector(r);
  m_YAxis = readCacheVector(r);
  m_BaseCenter = readCachePoint<OdGePoint3d>(r);
  m_TopCenter = readCachePoint<OdGePoint3d>(r);
  m_BaseRadius = readCacheDouble(r);
  m_TopRadius = readCacheDouble(r);
  m_capped = r.readU8();
}

void OdDgConeGeometryCacheAction::writePayload(std::vector<OdUInt8>& out) const
{
  dgxattr::putVector(out, m_XAxis);
  dgxattr::putVector(out, m_YAxis);
  dgxattr::putPoint(out, m_BaseCenter);
  dgxattr::putPoint(out, m_TopCenter);
  putDoubles(out, {m_BaseRadius, m_TopRadius});
  out.push_back(m_capped);
}

// The default is a cylinder of radius 1 and height 1 along z, with the cap byte at 0.
void OdDgConeGeometryCacheAction::resetFields()
{
  m_XAxis = OdGeVector3d::kXAxis;
  m_YAxis = OdGeVector3d::kYAxis;
  m_BaseCenter = OdGePoint3d();
  m_TopCenter = OdGePoint3d(0, 0, 1);
  m_BaseRadius = m_TopRadius = 1.0;
  m_capped = 0;
}

void OdDgConeGeometryCacheAction::scaleBy(double factor)
{
  m_BaseCenter.scaleBy(factor);
  m_TopCenter.scaleBy(factor);
  m_BaseRadius *= factor;
  m_TopRadius *= factor;
}

void OdDgConeGeometryCacheAction::transformBy(const OdGeMatrix3d& m)
{
  // A rim point of each end is taken along the x axis before the centres and the axis move. Doing
  // it later would mix old and new coordinates, and the radii measured from the rims would be
  // wrong.
  OdGePoint3d rimA = m_BaseCenter + m_XAxis * m_BaseRadius, rimB = m_TopCenter + m_XAxis * m_TopRadius;
  for (OdGePoint3d* p : {&m_BaseCenter, &m_TopCenter, &rimA, &rimB})
    p->transformBy(m);
  m_XAxis.transformBy(m);
  m_YAxis.transformBy(m);
  // Only the direction of m_XAxis is measured, so a matrix that stretches the two axes differently
  // is judged by the first one.
  m_BaseRadius = rimA.distanceTo(m_BaseCenter);
  m_TopRadius = rimB.distanceTo(m_TopCenter);
  mark();
}

void OdDgTorusGeometryCacheAction::readPayload(OdByteReader& r)
{
  m_XAxis = readCacheVector(r);
  m_YAxis = readCacheVector(r);
  m_Center = readCachePoint<OdGePoint3d>(r);
  m_MajorRadius = readCacheDouble(r);
  m_MinorRadius = readCacheDouble(r);
  m_SweepAngle = readCacheDouble(r);
  // Any non-zero byte counts as capped and is written back as 1.
  m_Capped = r.readU8() != 0;
}

void OdDgTorusGeometryCacheAction::writePayload(std::vector<OdUInt8>& out) const
{
  dgxattr::putVector(out, m_XAxis);
  dgxattr::putVector(out, m_YAxis);
  dgxattr::putPoint(out, m_Center);
  putDoubles(out, {m_MajorRadius, m_MinorRadius, m_SweepAngle});
  out.push_back(m_Capped ? 1 : 0);
}

void OdDgTorusGeometryCacheAction::resetFields()
{
  m_XAxis = OdGeVector3d::kXAxis;
  m_YAxis = OdGeVector3d::kYAxis;
  m_Center = OdGePoint3d();
  m_MajorRadius = 1.0;
  m_MinorRadius = 0.5;
  m_SweepAngle = kFullSweep;
  m_Capped = true;
}

void OdDgTorusGeometryCacheAction::scaleBy(double factor)
{
  m_Center.scaleBy(factor);
  m_MajorRadius *= factor;
  m_MinorRadius *= factor;
}

void OdDgTorusGeometryCacheAction::transformBy(const OdGeMatrix3d& m)
{
  // The first point lies on the circle of the tube's centre; the second leaves it along the normal
  // of the two axes, where the tube's radius can be measured by itself. For the default torus they
  // are (1, 0, 0) and (1, 0, 0.5), so a stretch by 2 in z makes the minor radius 1 and leaves the
  // major one at 1. Both need the axes as they were before the move.
  OdGePoint3d p1 = m_Center + m_XAxis * m_MajorRadius;
  OdGePoint3d p2 = p1 + m_XAxis.crossProduct(m_YAxis) * m_MinorRadius;
  for (OdGePoint3d* p : {&m_Center, &p1, &p2})
    p->transformBy(m);
  m_XAxis.transformBy(m);
  m_YAxis.transformBy(m);
  m_MajorRadius = m_Center.distanceTo(p1);
  m_MinorRadius = p1.distanceTo(p2);
  mark();
}

// Ten-odd values without names: axes, base and top centre, then the x and y size of the base ahead
// of those of the top, and the cap byte.
void OdDgSlabSolidGeometryCacheAction::readPayload(OdByteReader& r)
{
  m_XAxis = readCacheVector(r);
  m_YAxis = readCacheVector(r);
  m_BaseCenter = readCachePoint<OdGePoint3d>(r);
  m_TopCenter = readCachePoint<OdGePoint3d>(r);
  m_BaseXSize = readCacheDouble(r);
  m_BaseYSize = readCacheDouble(r);
  m_TopXSize = readCacheDouble(r);
  m_TopYSize = readCacheDouble(r);
  m_Capped = r.readU8() != 0;
}

void OdDgSlabSolidGeometryCacheAction::writePayload(std::vector<OdUInt8>& out) const
{
  dgxattr::putVector(out, m_XAxis);
  dgxattr::putVector(out, m_YAxis);
  dgxattr::putPoint(out, m_BaseCenter);
  dgxattr::putPoint(out, m_TopCenter);
  putDoubles(out, {m_BaseXSize, m_BaseYSize, m_TopXSize, m_TopYSize});
  out.push_back(m_Capped ? 1 : 0);
}

void OdDgSlabSolidGeometryCacheAction::resetFields()
{
  m_XAxis = OdGeVector3d::kXAxis;
  m_YAxis = OdGeVector3d::kYAxis;
  m_BaseCenter = OdGePoint3d();
  m_TopCenter = OdGePoint3d(0, 0, 1);
  m_BaseXSize = m_BaseYSize = m_TopXSize = m_TopYSize = 1.0;
  m_Capped = true;
}

void OdDgSlabSolidGeometryCacheAction::scaleBy(double factor)
{
  m_BaseCenter.scaleBy(factor);
  m_TopCenter.scaleBy(factor);
  for (double* size : {&m_BaseXSize, &m_BaseYSize, &m_TopXSize, &m_TopYSize})
    *size *= factor;
}

void OdDgSlabSolidGeometryCacheAction::transformBy(const OdGeMatrix3d& m)
{
  // Each rectangle by a corner and its two neighbours along the axes.
  const auto measure = [&](const OdGePoint3d& center, double& xSize, double& ySize) {
    // The centre is the middle of the rectangle, so the corner lies half a size back along both
    // axes. For the default base that is (-0.5, -0.5, 0), with neighbours at (0.5, -0.5, 0) and
    // (-0.5, 0.5, 0); a stretch by 3 in x gives sizes 3 and 1.
    OdGePoint3d c0 = center - m_XAxis * (0.5 * xSize) - m_YAxis * (0.5 * ySize);
    OdGePoint3d c1 = c0 + m_XAxis * xSize, c2 = c0 + m_YAxis * ySize;
    for (OdGePoint3d* p : {&c0, &c1, &c2})
      p->transformBy(m);
    // The sizes are references into the action and are overwritten only now, after all three
    // corners have been built from the old ones.
    xSize = c0.distanceTo(c1);
    ySize = c0.distanceTo(c2);
  };
  // Both ends are measured while the axes and centres still hold their old values. Moving any of
  // them earlier would apply the matrix to the corners twice.
  measure(m_BaseCenter, m_BaseXSize, m_BaseYSize);
  measure(m_TopCenter, m_TopXSize, m_TopYSize);
  m_BaseCenter.transformBy(m);
  m_TopCenter.transformBy(m);
  m_XAxis.transformBy(m);
  m_YAxis.transformBy(m);
  mark();
}

// Two axes, the centre, two radii and then the start and sweep angle, thirteen doubles with no
// flag after them.
void OdDgSphereGeometryCacheAction::readPayload(OdByteReader& r)
{
  m_XAxis = readCacheVector(r);
  m_YAxis = readCacheVector(r);
  m_Center = readCachePoint<OdGePoint3d>(r);
  m_Radius = readCacheDouble(r);
  m_SecondaryRadius = readCacheDouble(r);
  m_StartAngle = readCacheDouble(r);
  m_SweepAngle = readCacheDouble(r);
}

void OdDgSphereGeometryCacheAction::writePayload(std::vector<OdUInt8>& out) const
{
  dgxattr::putVector(out, m_XAxis);
  dgxattr::putVector(out, m_YAxis);
  dgxattr::putPoint(out, m_Center);
  putDoubles(out, {m_Radius, m_SecondaryRadius, m_StartAngle, m_SweepAngle});
}

void OdDgSphereGeometryCacheAction::resetFields()
{
  m_XAxis = OdGeVector3d::kXAxis;
  m_YAxis = OdGeVector3d::kYAxis;
  m_Center = OdGePoint3d();
  m_Radius = 1.0;
  m_SecondaryRadius = 0.5;
  // Minus half pi with a sweep of pi, that is from -90 to 90 degrees.
  m_StartAngle = -1.5707963267948966;
  m_SweepAngle = 3.141592653589793;
}

void OdDgSphereGeometryCacheAction::scaleBy(double factor)
{
  m_Center.scaleBy(factor);
  m_Radius *= factor;
  m_SecondaryRadius *= factor;
}

void OdDgSphereGeometryCacheAction::transformBy(const OdGeMatrix3d& m)
{
  // Each radius has its own probe point: the main one along the x axis, the secondary one along
  // the y axis. Both are set before the axes and the centre move.
  OdGePoint3d p1 = m_Center + m_XAxis * m_Radius, p2 = m_Center + m_YAxis * m_SecondaryRadius;
  for (OdGePoint3d* p : {&m_Center, &p1, &p2})
    p->transformBy(m);
  m_XAxis.transformBy(m);
  m_YAxis.transformBy(m);
  m_Radius = p1.distanceTo(m_Center);
  m_SecondaryRadius = p2.distanceTo(m_Center);
  mark();
}

// ---------------------------------------------------------------------------
// Swept solids.

void OdDgBeginExtrusionSolidGeometryCacheAction::readPayload(OdByteReader& r)
{
  m_ExtrusionVector = readCacheVector(r);
  m_Capped = r.readU8() != 0;
}

void OdDgBeginExtrusionSolidGeometryCacheAction::writePayload(std::vector<OdUInt8>& out) const
{
  dgxattr::putVector(out, m_ExtrusionVector);
  out.push_back(m_Capped ? 1 : 0);
}

// The y axis is stored after the centre and the two parameters, away from the other axes. The odd
// order is that of the bytes and must stay the same in writePayload.
void OdDgBeginRevolutionSolidGeometryCacheAction::readPayload(OdByteReader& r)
{
  m_XAxis = readCacheVector(r);
  m_ZAxis = readCacheVector(r);
  m_Center = readCachePoint<OdGePoint3d>(r);
  m_FirstParameter = readCacheDouble(r);
  m_SecondParameter = readCacheDouble(r);
  m_YAxis = readCacheVector(r);
  m_SweepAngle = readCacheDouble(r);
  m_Capped = r.readU8() != 0;
}

void OdDgBeginRevolutionSolidGeometryCacheAction::writePayload(std::vector<OdUInt8>& out) const
{
  dgxattr::putVector(out, m_XAxis);
  dgxattr::putVector(out, m_ZAxis);
  dgxattr::putPoint(out, m_Center);
  putDoubles(out, {m_FirstParameter, m_SecondParameter});
  dgxattr::putVector(out, m_YAxis);
  putDouble(out, m_SweepAngle);
  out.push_back(m_Capped ? 1 : 0);
}

// The default sweep is half a turn, not the full one that arcs and the torus start with.
void OdDgBeginRevolutionSolidGeometryCacheAction::resetFields()
{
  m_XAxis = OdGeVector3d::kXAxis;
  m_ZAxis = OdGeVector3d::kZAxis;
  m_Center = OdGePoint3d();
  m_FirstParameter = m_SecondParameter = 1.0;
  m_YAxis = OdGeVector3d::kYAxis;
  m_SweepAngle = 3.141592653589793;
  m_Capped = true;
}

void OdDgBeginRevolutionSolidGeometryCacheAction::transformBy(const OdGeMatrix3d& m)
{
  m_Center.transformBy(m);
  m_YAxis.transformBy(m);
  m_XAxis.transformBy(m);
  m_ZAxis.transformBy(m);
  mark();
}

// ---------------------------------------------------------------------------
// Hatch patterns.

namespace
{
// How deep hatches nest inside hatches before the bytes are taken as bad.
constexpr int kMaxHatchNesting = 16;
// Nested hatches come back here through createGeometryCacheAction and setData, neither of which
// has a parameter for the depth, so it is kept beside them. Each thread has its own count, and
// reads running in parallel do not add up.
thread_local int t_hatchNesting = 0;

// Counts one level of hatch for as long as it lives, also when the read ends in an exception.
struct HatchNesting
{
  HatchNesting()
  {
    // Sixteen levels pass and the seventeenth throws. A constructor that throws gets no destructor
    // call, so the count has to be taken back by hand, or the thread would lose a level for good.
    if (++t_hatchNesting > kMaxHatchNesting)
    {
      --t_hatchNesting;
      throw OdError(eInvalidInput);
    }
  }
  ~HatchNesting() { --t_hatchNesting; }
};
} // namespace

// An index past the end gives a null pointer, not an error. An entry may itself be null, since
// addNestedAction takes what it is given; writing, scaling and moving skip those.
OdDgGeometryCacheActionPtr OdDgHatchPatternGeometryCacheAction::getNestedAction(OdUInt32 index) const
{
  return index < m_nested.size() ? m_nested[index] : OdDgGeometryCacheActionPtr();
}

void OdDgHatchPatternGeometryCacheAction::addNestedAction(const OdDgGeometryCacheActionPtr& action)
{
  m_nested.push_back(action);
  mark();
}

void OdDgHatchPatternGeometryCacheAction::readPayload(OdByteReader& r)
{
  // Must stand before anything that can read nested actions, and stays alive to the end of the
  // method.
  const HatchNesting nesting;
  m_Point1 = readCachePoint<OdGePoint3d>(r);
  m_Point2 = readCachePoint<OdGePoint3d>(r);
  m_Point3 = readCachePoint<OdGePoint3d>(r);
  // The position of the length field, from which the end of the optional values is worked out. The
  // length is four less than the bytes of those values: with only the 24-byte direction present it
  // is 20, and 20 + 12 puts the end 32 bytes on, past two 4-byte fields and the 24 bytes.
  const std::size_t p0 = r.position();
  const OdInt32 length = r.readI32();
  m_presence = r.readU32();
  // These helpers take a value only if its bit is set; otherwise the field keeps its default from
  // resetFields.
  const auto dbl = [&](int bit, double& v) {
    if (bitOf(m_presence, bit))
      v = readCacheDouble(r);
  };
  const auto i32 = [&](int bit, OdInt32& v) {
    if (bitOf(m_presence, bit))
      v = r.readI32();
  };
  const auto i16 = [&](int bit, OdInt16& v) {
    if (bitOf(m_presence, bit))
      v = r.readI16();
  };
  // The calls follow the stored order, which is not quite the bit order: 15 comes before 13 and 22
  // before 21. writePayload repeats the sequence, and the two must be changed together.
  dbl(0, m_FirstSpacing);
  dbl(1, m_FirstAngle);
  dbl(2, m_SecondSpacing);
  dbl(3, m_SecondAngle);
  dbl(4, m_PatternScale);
  dbl(6, m_Tolerance);
  i32(7, m_LineStyle);
  i32(8, m_LineWeight);
  i32(9, m_LineColor);
  if (bitOf(m_presence, 11))
    m_PatternRotation = readCacheQuaternion(r);
  if (bitOf(m_presence, 12))
    m_PatternOffset = readCachePoint<OdGePoint3d>(r);
  // One bit stands for two integers here, so both are read or neither is.
  i32(15, m_Bit15First);
  i32(15, m_Bit15Second);
  i16(13, m_Bit13Short);
  if (bitOf(m_presence, 14))
  {
    const OdUInt16 count = r.readU16();
    // A line takes at least 42 bytes: five doubles and the 16-bit count of its dashes. The check
    // stops a large count before the loop starts.
    r.requireCount(count, 42);
    DWGHatchLine line;
    for (OdUInt16 i = 0; i < count; ++i)
    {
      // One line object serves all turns and its dashes are appended, hence the initialisation
      // before each line.
      initDWGHatchLine(line);
      line.angle = readCacheDouble(r);
      // Base and offset are read into variables in stored order first, so that no read depends on
      // how arguments are evaluated.
      const double bx = readCacheDouble(r), by = readCacheDouble(r);
      const double ox = readCacheDouble(r), oy = readCacheDouble(r);
      line.base.set(bx, by);
      line.offset.set(ox, oy);
      const OdUInt16 dashes = r.readU16();
      r.requireCount(dashes, 8);
      for (OdUInt16 d = 0; d < dashes; ++d)
        line.dashes.push_back(readCacheDouble(r));
      m_lines.push_back(line);
    }
  }
  dbl(17, m_Bit17Distance);
  i16(18, m_Bit18Short);
  if (bitOf(m_presence, 22))
    m_direction = readCacheVector(r);
  i16(21, m_bit21Short);
  // The length says where the values end, past those no bit here knows.
  const OdInt64 end = OdInt64(p0) + length + 12;
  // The sum is done in 64 bits, where a 32-bit length of any sign cannot overflow. A negative
  // length is normal for a hatch without optional values: -4 puts the end right after the presence
  // word.
  if (end < 0 || OdUInt64(end) > r.size())
    throw OdError(eEndOfFile);
  r.seek(static_cast<std::size_t>(end));
  // This is the number of bytes that the nested records take, not how many records there are.
  const OdUInt32 nested = r.readU32();
  r.requireCount(nested, 1);
  // The nested records get a reader of their own, so a bad size inside them cannot run on into
  // bytes behind the block.
  OdByteReader records = r.subReader(nested);
  while (!records.atEnd())
  {
    const OdUInt16 type = records.readU16();
    const OdUInt32 size = records.readU32();
    // The size counts its own four bytes, so 4 means an empty payload. Anything less would wrap
    // round in the unsigned subtraction below: 3 - 4 is 4294967295.
    if (size < 4)
      throw OdError(eInvalidInput);
    records.requireCount(size - 4, 1);
    const std::vector<OdUInt8> payload(records.current(), records.current() + (size - 4));
    records.skip(size - 4);
    OdDgGeometryCacheActionPtr action = createGeometryCacheAction(type);
    // The nested action decides for itself about a damaged payload. If its kind turns raw on
    // failure, the hatch reads on; if it throws, the error ends the reading of this hatch too.
    action->setData(payload);
    m_nested.push_back(action);
  }
}

void OdDgHatchPatternGeometryCacheAction::writePayload(std::vector<OdUInt8>& out) const
{
  // The optional values are gathered apart because their length is written ahead of them.
  std::vector<OdUInt8> values;
  const auto dbl = [&](int bit, double v) {
    if (bitOf(m_presence, bit))
      putDouble(values, v);
  };
  const auto i32 = [&](int bit, OdInt32 v) {
    if (bitOf(m_presence, bit))
      putU32(values, static_cast<OdUInt32>(v));
  };
  const auto i16 = [&](int bit, OdInt16 v) {
    if (bitOf(m_presence, bit))
      putU16(values, static_cast<OdUInt16>(v));
  };
  dbl(0, m_FirstSpacing);
  dbl(1, m_FirstAngle);
  dbl(2, m_SecondSpacing);
  dbl(3, m_SecondAngle);
  dbl(4, m_PatternScale);
  dbl(6, m_Tolerance);
  i32(7, m_LineStyle);
  i32(8, m_LineWeight);
  i32(9, m_LineColor);
  if (bitOf(m_presence, 11))
    putCacheQuaternion(values, m_PatternRotation);
  if (bitOf(m_presence, 12))
    dgxattr::putPoint(values, m_PatternOffset);
  i32(15, m_Bit15First);
  i32(15, m_Bit15Second);
  i16(13, m_Bit13Short);
  if (bitOf(m_presence, 14))
  {
    // The counts are 16-bit: lines and dashes past 65535 are not written.
    const std::size_t count = std::min<std::size_t>(m_lines.size(), 0xFFFF);
    putU16(values, static_cast<OdUInt16>(count));
    for (std::size_t i = 0; i < count; ++i)
    {
      const DWGHatchLine& line = m_lines[i];
      putDoubles(values, {line.angle, line.base.x, line.base.y, line.offset.x, line.offset.y});
      const std::size_t dashes = std::min<std::size_t>(line.dashes.size(), 0xFFFF);
      putU16(values, static_cast<OdUInt16>(dashes));
      for (std::size_t d = 0; d < dashes; ++d)
        putDouble(values, line.dashes[d]);
    }
  }
  dbl(17, m_Bit17Distance);
  i16(18, m_Bit18Short);
  if (bitOf(m_presence, 22))
    dgxattr::putVector(values, m_direction);
  i16(21, m_bit21Short);

  dgxattr::putPoint(out, m_Point1);
  dgxattr::putPoint(out, m_Point2);
  dgxattr::putPoint(out, m_Point3);
  // The counterpart of the reader's sum: 24 bytes of values are stored as 20, and none at all as
  // -4, which readI32 gets back with its sign.
  putU32(out, static_cast<OdUInt32>(static_cast<OdInt64>(values.size()) - 4));
  putU32(out, m_presence);
  out.insert(out.end(), values.begin(), values.end());
  // Nested records have the layout of the top-level ones, code, size with its own four bytes,
  // payload. They too are collected first, as their total in bytes comes before them.
  std::vector<OdUInt8> records;
  for (const OdDgGeometryCacheActionPtr& a : m_nested)
  {
    if (a.isNull())
      continue;
    const std::vector<OdUInt8> payload = a->getData();
    putU16(records, static_cast<OdUInt16>(a->getType()));
    putU32(records, static_cast<OdUInt32>(payload.size() + 4));
    records.insert(records.end(), payload.begin(), payload.end());
  }
  putU32(out, static_cast<OdUInt32>(records.size()));
  out.insert(out.end(), records.begin(), records.end());
}

void OdDgHatchPatternGeometryCacheAction::resetFields()
{
  m_Point1 = m_Point2 = OdGePoint3d();
  m_Point3 = OdGePoint3d(1, 1, 0);
  // Only bit 22 is set, so a new hatch writes its direction and no other optional value. The
  // defaults given to the rest are not written until their bits are set.
  m_presence = 0x400000;
  m_FirstSpacing = 1.0;
  m_FirstAngle = 0.0;
  m_SecondSpacing = 0.0;
  m_SecondAngle = 1.0;
  m_PatternScale = 1.0;
  m_Tolerance = 1e-8;
  m_LineStyle = 0x7FFFFFFF;
  m_LineWeight = m_LineColor = -1;
  m_PatternRotation = OdGeQuaternion();
  m_PatternOffset = OdGePoint3d();
  m_Bit15First = m_Bit15Second = 0;
  m_Bit13Short = m_Bit18Short = m_bit21Short = 0;
  m_lines.clear();
  m_Bit17Distance = 0.0;
  m_direction = OdGeVector3d::kXAxis;
  m_nested.clear();
}

// Lengths are scaled, including the bases, offsets and dashes of the lines, and the nested actions
// along with them. The angles, the pattern scale and the tolerance keep their values.
void OdDgHatchPatternGeometryCacheAction::scaleBy(double factor)
{
  for (OdGePoint3d* p : {&m_Point1, &m_Point2, &m_Point3, &m_PatternOffset})
    p->scaleBy(factor);
  m_FirstSpacing *= factor;
  m_SecondSpacing *= factor;
  m_Bit17Distance *= factor;
  for (DWGHatchLine& line : m_lines)
  {
    line.base.set(line.base.x * factor, line.base.y * factor);
    line.offset *= factor;
    for (double& d : line.dashes)
      d *= factor;
  }
  for (const OdDgGeometryCacheActionPtr& a : m_nested)
    if (!a.isNull())
      a->scaleBy(factor);
}

void OdDgHatchPatternGeometryCacheAction::transformBy(const OdGeMatrix3d& m)
{
  for (const OdDgGeometryCacheActionPtr& a : m_nested)
    if (!a.isNull())
      a->transformBy(m);
  mark();
}

// ---------------------------------------------------------------------------
// Line-style modifiers in the kit's form: the flags of what that form has
// no place for (the scale, the normal, the rotation, the component
// selection) stay as they are.

OdGiDgLinetypeModifiers OdDgSetTraitsDataGeometryCacheAction::getLineStyleModifiers() const
{
  // The flag word alone decides what is passed on; a value whose bit is clear is not copied, and
  // the kit's object keeps its own default for it.
  const OdDgLineStyleModifiers& m = m_modifiers;
  OdGiDgLinetypeModifiers out;
  if (m.flags & 0x2)
  {
    out.setDashScaleFlag(true);
    out.setDashScale(m.dashScale);
  }
  if (m.flags & 0x4)
  {
    out.setGapScaleFlag(true);
    out.setGapScale(m.gapScale);
  }
  if (m.flags & 0x8)
  {
    out.setWidthFlag(true);
    out.setStartWidth(m.startWidth);
    // The taper bit 0x10 and the true-width bit 0x2000 are looked at only when a width is present
    // at all.
    if (m.flags & 0x10)
    {
      out.setWidthMode(OdGiDgLinetypeModifiers::kLsWidthTapered);
      out.setEndWidth(m.endWidth);
    }
    else
      out.setWidthMode(OdGiDgLinetypeModifiers::kLsWidthConstant);
    out.setTrueWidthFlag((m.flags & 0x2000) != 0);
  }
  // The kit has one shift mode where the flags have three bits. Should several be set, the
  // distance wins over the fraction and the fraction over the centred form.
  if (m.flags & 0x20)
  {
    out.setShiftMode(OdGiDgLinetypeModifiers::kLsShiftDistance);
    out.setShiftDistance(m.shift);
  }
  else if (m.flags & 0x40)
  {
    out.setShiftMode(OdGiDgLinetypeModifiers::kLsShiftFraction);
    out.setShiftFraction(m.fraction);
  }
  else if (m.flags & 0x80)
    out.setShiftMode(OdGiDgLinetypeModifiers::kLsShiftCentered);
  // Breaking at corners takes precedence if both corner bits are set; with neither, the mode is
  // not set.
  if (m.flags & 0x40000000u)
    out.setCornersMode(OdGiDgLinetypeModifiers::kLsBreakAtCorners);
  else if (m.flags & 0x80000000u)
    out.setCornersMode(OdGiDgLinetypeModifiers::kLsRunThroughCorners);
  return out;
}

void OdDgSetTraitsDataGeometryCacheAction::setLineStyleModifiers(const OdGiDgLinetypeModifiers& k)
{
  OdDgLineStyleModifiers& m = m_modifiers;
  // Sets or clears the one bit and leaves the others, so what the kit's form cannot express, such
  // as the scale bit 0x1 or the component bits, outlives the call.
  const auto flag = [&m](OdUInt32 bit, bool on) { m.flags = on ? (m.flags | bit) : (m.flags & ~bit); };
  flag(0x2, k.getDashScaleFlag());
  // Values are copied even when their flag is off. That has no effect on the bytes, since
  // writePayload goes by the flags.
  m.dashScale = k.getDashScale();
  flag(0x4, k.getGapScaleFlag());
  m.gapScale = k.getGapScale();
  flag(0x8, k.getWidthFlag());
  // Taper and true width are tied to the width flag, so that these bits are not left set without a
  // width they could refer to.
  flag(0x10, k.getWidthFlag() && k.getWidthMode() == OdGiDgLinetypeModifiers::kLsWidthTapered);
  flag(0x2000, k.getWidthFlag() && k.getTrueWidthFlag());
  m.startWidth = k.getStartWidth();
  m.endWidth = k.getEndWidth();
  // The mode holds a single value, so at most one of the three shift bits is set after these
  // calls.
  flag(0x20, k.getShiftMode() == OdGiDgLinetypeModifiers::kLsShiftDistance);
  flag(0x40, k.getShiftMode() == OdGiDgLinetypeModifiers::kLsShiftFraction);
  flag(0x80, k.getShiftMode() == OdGiDgLinetypeModifiers::kLsShiftCentered);
  m.shift = k.getShiftDistance();
  m.fraction = k.getShiftFraction();
  flag(0x40000000u, k.getCornersMode() == OdGiDgLinetypeModifiers::kLsBreakAtCorners);
  flag(0x80000000u, k.getCornersMode() == OdGiDgLinetypeModifiers::kLsRunThroughCorners);
  // Without this presence bit, writePayload would stop before the modifier block and the new
  // values would be lost.
  setHasLineStyleModifiers(true);
}

// ---------------------------------------------------------------------------
// B-spline curves.

void OdDgBSplineCurve3dGeometryCacheAction::readPayload(OdByteReader& r)
{
  m_headerByte = r.readU8();
  m_headerInt1 = r.readI32();
  // Signed on purpose: only a positive number makes the curve rational, and writing reduces it to
  // 1 or 0.
  m_rational = r.readI16() > 0;
  m_headerShort = r.readI16();
  m_order = r.readI32();
  m_closed = r.readU8() != 0;
  const OdInt32 poles = r.readI32();
  // The file stores the knot count less twice the order: 10 knots of order 3 are stored as 4. When
  // it is 0 the count follows from the poles: 6 poles of order 4 have 10 knots if open and 13 if
  // closed. An open curve with as many poles as its order fits this too: 4 poles of order 4 have 8
  // knots, stored as 0 and worked out as 4 + 4.
  const OdInt32 stored = r.readI32();
  m_headerInt2 = r.readI32();
  // A stored count of 0 leaves the knots to the order and the form.
  const OdInt64 knots = stored != 0 ? OdInt64(stored) + 2 * OdInt64(m_order)
                                    : OdInt64(poles) + (m_closed ? 2 * OdInt64(m_order) - 1 : OdInt64(m_order));
  // Negative counts must go before the casts to unsigned below, which would turn them into huge
  // ones.
  if (poles < 0 || knots < 0)
    throw OdError(eInvalidInput);
  // Checked against the bytes at hand before reserving, so that a wild count cannot claim memory.
  r.requireCount(OdUInt64(poles), 24);
  m_poles.reserve(static_cast<std::size_t>(poles));
  for (OdInt32 i = 0; i < poles; ++i)
    m_poles.push_back(readCachePoint<OdGePoint3d>(r));
  r.requireCount(OdUInt64(knots), 8);
  for (OdInt64 i = 0; i < knots; ++i)
    m_knots.append(readCacheDouble(r));
  // The weights stand behind the knots, so the poles can be divided only now. In the payload they
  // are multiplied by their weights: (4, 2, 0) with weight 2 becomes the pole (2, 1, 0), the form
  // the action holds.
  if (!m_rational)
    return;
  r.requireCount(OdUInt64(poles), 8);
  for (OdGePoint3d& p : m_poles)
  {
    const double w = readCacheDouble(r);
    m_weights.push_back(w);
    // A weight of 0 leaves the pole as stored rather than infinite.
    if (w != 0.0)
      p.set(p.x / w, p.y / w, p.z / w);
  }
}

void OdDgBSplineCurve3dGeometryCacheAction::writePayload(std::vector<OdUInt8>& out) const
{
  // Each pole needs a weight. The test comes before the first byte is written, so a curve that
  // fails it leaves the output as it was.
  if (m_rational && m_weights.size() < m_poles.size())
    throw OdError(eInvalidIndex);
  out.push_back(m_headerByte);
  putU32(out, static_cast<OdUInt32>(m_headerInt1));
  putU16(out, m_rational ? 1 : 0);
  putU16(out, static_cast<OdUInt16>(m_headerShort));
  putU32(out, static_cast<OdUInt32>(m_order));
  out.push_back(m_closed ? 1 : 0);
  putU32(out, static_cast<OdUInt32>(m_poles.size()));
  // May be negative: 6 knots of order 4 give -2, which the reader adds to 8 to get 6 again.
  putU32(out, static_cast<OdUInt32>(static_cast<OdInt64>(m_knots.length()) - 2 * OdInt64(m_order)));
  putU32(out, static_cast<OdUInt32>(m_headerInt2));
  for (std::size_t i = 0; i < m_poles.size(); ++i)
  {
    // Puts the weight back into the pole, undoing the division made in reading.
    const double w = m_rational ? m_weights[i] : 1.0;
    dgxattr::putPoint(out, OdGePoint3d(m_poles[i].x * w, m_poles[i].y * w, m_poles[i].z * w));
  }
  for (int i = 0; i < m_knots.length(); ++i)
    putDouble(out, m_knots[i]);
  if (m_rational)
    for (std::size_t i = 0; i < m_poles.size(); ++i)
      putDouble(out, m_weights[i]);
}

void OdDgBSplineCurve3dGeometryCacheAction::resetFields()
{
  m_headerByte = 0;
  m_headerInt1 = 3;
  m_rational = false;
  m_headerShort = 1;
  m_order = 3;
  m_closed = false;
  m_headerInt2 = 0;
  m_poles.clear();
  // A new vector is assigned instead of the old one being emptied, which also sets the knot
  // tolerance.
  m_knots = OdGeKnotVector(1e-9);
  m_weights.clear();
}

// The poles are held without their weights, so scaling them is enough and the weights stay as they
// are.
void OdDgBSplineCurve3dGeometryCacheAction::scaleBy(double factor)
{
  for (OdGePoint3d& p : m_poles)
    p.scaleBy(factor);
}

void OdDgBSplineCurve3dGeometryCacheAction::transformBy(const OdGeMatrix3d& m)
{
  transformCachePoints(m_poles, m);
  mark();
}

// ---------------------------------------------------------------------------
// B-spline surfaces.

namespace
{
// The knots a direction stores: the count written less twice the order,
// or none, which leaves them to the order, the poles and the form.
OdInt64 surfaceKnotCount(OdInt32 stored, OdInt32 order, OdInt32 poles, bool closed)
{
  // The rule is that of the curves, applied to one direction at a time. With nothing stored, 6
  // poles of order 4 give 10 knots when open and 13 when closed.
  if (stored != 0)
    return OdInt64(stored) + 2 * OdInt64(order);
  return closed ? 2 * OdInt64(order) + poles - 1 : OdInt64(order) + poles;
}

void readKnots(OdByteReader& r, OdInt64 count, OdGeKnotVector& knots)
{
  // A negative order or stored count can make the sum negative, and the cast to unsigned below
  // would hide that.
  if (count < 0)
    throw OdError(eInvalidInput);
  r.requireCount(OdUInt64(count), 8);
  for (OdInt64 i = 0; i < count; ++i)
    knots.append(readCacheDouble(r));
}

// The whole knot vector of a direction from the knots a caller gives.
OdGeKnotVector completeKnots(const OdGeKnotVector& given, OdInt32 order, OdInt32 poles, bool closed)
{
  // A closed direction goes through a second step if its vector is longer than twice the order.
  // The tolerance is set last, because both steps hand back a vector of their own.
  OdGeKnotVector full = odDgBSplineBuildFullKnots(given, order, poles, closed, false);
  if (closed && full.length() > 2 * order)
    full = prepareKnotVector(full, unsigned(order), true, false);
  full.setTolerance(1e-9);
  return full;
}
} // namespace

// An index past the end is ignored without a sign to the caller, and the action is then not marked
// either.
void OdDgBSplineSurfaceGeometryCacheAction::setBoundary(OdUInt32 index, const OdGePoint2dArray& boundary)
{
  if (index >= m_boundaries.size())
    return;
  m_boundaries.setAt(index, boundary);
  mark();
}

void OdDgBSplineSurfaceGeometryCacheAction::removeBoundary(OdUInt32 index)
{
  if (index >= m_boundaries.size())
    return;
  // The boundaries behind the removed one move down by an index, so a caller removing several
  // should go from the highest to the lowest.
  m_boundaries.removeAt(index);
  mark();
}

OdResult OdDgBSplineSurfaceGeometryCacheAction::getNurbsData(OdUInt8& orderU, OdUInt8& orderV, bool& rational,
                                                             bool& closedU, bool& closedV, OdInt32& polesU,
                                                             OdInt32& polesV, OdGePoint3dArray& poles,
                                                             OdGeDoubleArray& weights, OdGeKnotVector& knotsU,
                                                             OdGeKnotVector& knotsV) const
{
  // Everything is copied out. The poles come without their weights and the knots as whole vectors,
  // which is also what setNurbsData keeps.
  orderU = static_cast<OdUInt8>(m_orderU);
  orderV = static_cast<OdUInt8>(m_orderV);
  rational = m_rational;
  closedU = m_closedU;
  closedV = m_closedV;
  polesU = m_polesU;
  polesV = m_polesV;
  poles = m_poles;
  weights = m_weights;
  knotsU = m_knotsU;
  knotsV = m_knotsV;
  return eOk;
}

OdResult OdDgBSplineSurfaceGeometryCacheAction::setNurbsData(OdUInt8 orderU, OdUInt8 orderV, bool rational,
                                                             bool closedU, bool closedV, OdInt32 polesU,
                                                             OdInt32 polesV, const OdGePoint3dArray& poles,
                                                             const OdGeDoubleArray& weights,
                                                             const OdGeKnotVector& knotsU,
                                                             const OdGeKnotVector& knotsV)
{
  // The product is taken in 64 bits: 50000 by 50000 poles is 2500000000, more than 32 signed bits
  // hold. All checks come before the first assignment, so a refused call leaves the surface
  // unchanged.
  const OdInt64 count = OdInt64(polesU) * polesV;
  if (polesU < 0 || polesV < 0 || count != OdInt64(poles.size()))
    return eInvalidInput;
  // Weights are checked only for a rational surface. Otherwise they are stored as given, and
  // writePayload passes them over.
  if (rational && count != OdInt64(weights.size()))
    return eInvalidInput;
  m_orderU = orderU;
  m_orderV = orderV;
  m_rational = rational;
  m_closedU = closedU;
  m_closedV = closedV;
  m_polesU = polesU;
  m_polesV = polesV;
  m_poles = poles;
  m_weights = weights;
  // The caller's knots are completed to whole vectors, since writePayload writes m_knotsU and
  // m_knotsV just as they are and derives the stored counts from their lengths.
  m_knotsU = completeKnots(knotsU, m_orderU, polesU, closedU);
  m_knotsV = completeKnots(knotsV, m_orderV, polesV, closedV);
  mark();
  return eOk;
}

void OdDgBSplineSurfaceGeometryCacheAction::readPayload(OdByteReader& r)
{
  m_leadingWord = r.readI32();
  m_rational = r.readU8() != 0;
  m_OptionFlag1 = r.readU8() != 0;
  m_OptionFlag2 = r.readU8() != 0;
  m_optionByte = r.readU8();
  m_orderU = r.readI32();
  m_closedU = r.readU8() != 0;
  m_polesU = r.readI32();
  // Kept only for this read: the writer works the count out again from the length of the vector.
  const OdInt32 storedU = r.readI32();
  m_NumberOfRuleLinesU = r.readI32();
  m_orderV = r.readI32();
  m_closedV = r.readU8() != 0;
  m_polesV = r.readI32();
  const OdInt32 storedV = r.readI32();
  m_NumberOfRuleLinesV = r.readI32();
  // Both factors must be non-negative before they are cast; then their product fits 64 bits.
  if (m_polesU < 0 || m_polesV < 0)
    throw OdError(eInvalidInput);
  const OdUInt64 count = OdUInt64(m_polesU) * OdUInt64(m_polesV);
  r.requireCount(count, 24);
  m_poles.reserve(static_cast<std::size_t>(count));
  for (OdUInt64 i = 0; i < count; ++i)
    m_poles.push_back(readCachePoint<OdGePoint3d>(r));
  // All U knots come before the V knots, and the weights follow after both.
  readKnots(r, surfaceKnotCount(storedU, m_orderU, m_polesU, m_closedU), m_knotsU);
  readKnots(r, surfaceKnotCount(storedV, m_orderV, m_polesV, m_closedV), m_knotsV);
  if (m_rational)
  {
    r.requireCount(count, 8);
    for (OdGePoint3d& p : m_poles)
    {
      const double w = readCacheDouble(r);
      m_weights.push_back(w);
      // A weight of 0 leaves the pole as stored rather than infinite.
      if (w != 0.0)
        p.set(p.x / w, p.y / w, p.z / w);
    }
  }
  m_PropertyBit15Flag = r.readU8() != 0;
  const OdUInt32 boundaries = r.readU32();
  // Each boundary takes at least its count.
  r.requireCount(boundaries, 4);
  for (OdUInt32 b = 0; b < boundaries; ++b)
  {
    const OdUInt32 n = r.readU32();
    // The check is repeated for each boundary, because its count is known only now; 16 bytes are
    // two doubles.
    r.requireCount(n, 16);
    OdGePoint2dArray boundary;
    boundary.reserve(n);
    for (OdUInt32 i = 0; i < n; ++i)
      boundary.push_back(readCachePoint<OdGePoint2d>(r));
    m_boundaries.push_back(boundary);
  }
}

void OdDgBSplineSurfaceGeometryCacheAction::writePayload(std::vector<OdUInt8>& out) const
{
  if (m_rational && m_weights.size() < m_poles.size())
    throw OdError(eInvalidIndex);
  putU32(out, static_cast<OdUInt32>(m_leadingWord));
  out.push_back(m_rational ? 1 : 0);
  out.push_back(m_OptionFlag1 ? 1 : 0);
  out.push_back(m_OptionFlag2 ? 1 : 0);
  out.push_back(m_optionByte);
  // One writer for both directions keeps their layout alike: order, closed byte, poles, knot count
  // less twice the order, rule lines. The reader has the same sequence written out twice.
  const auto direction = [&out](OdInt32 order, bool closed, OdInt32 poles, const OdGeKnotVector& knots,
                                OdInt32 ruleLines) {
    putU32(out, static_cast<OdUInt32>(order));
    out.push_back(closed ? 1 : 0);
    putU32(out, static_cast<OdUInt32>(poles));
    putU32(out, static_cast<OdUInt32>(OdInt64(knots.length()) - 2 * OdInt64(order)));
    putU32(out, static_cast<OdUInt32>(ruleLines));
  };
  direction(m_orderU, m_closedU, m_polesU, m_knotsU, m_NumberOfRuleLinesU);
  direction(m_orderV, m_closedV, m_polesV, m_knotsV, m_NumberOfRuleLinesV);
  for (std::size_t i = 0; i < m_poles.size(); ++i)
  {
    const double w = m_rational ? m_weights[i] : 1.0;
    dgxattr::putPoint(out, OdGePoint3d(m_poles[i].x * w, m_poles[i].y * w, m_poles[i].z * w));
  }
  for (const OdGeKnotVector* knots : {&m_knotsU, &m_knotsV})
    for (int i = 0; i < knots->length(); ++i)
      putDouble(out, (*knots)[i]);
  if (m_rational)
    for (std::size_t i = 0; i < m_poles.size(); ++i)
      putDouble(out, m_weights[i]);
  out.push_back(m_PropertyBit15Flag ? 1 : 0);
  putU32(out, static_cast<OdUInt32>(m_boundaries.size()));
  for (const OdGePoint2dArray& boundary : m_boundaries)
  {
    putU32(out, static_cast<OdUInt32>(boundary.size()));
    for (const OdGePoint2d& p : boundary)
      putCachePoint(out, p);
  }
}

// The result is a surface with no poles, no knots and no boundaries, which the reader then appends
// to.
void OdDgBSplineSurfaceGeometryCacheAction::resetFields()
{
  m_leadingWord = 0;
  m_rational = false;
  m_OptionFlag1 = false;
  m_OptionFlag2 = true;
  m_optionByte = 0;
  m_orderU = m_orderV = 1;
  m_closedU = m_closedV = false;
  m_polesU = m_polesV = 0;
  m_NumberOfRuleLinesU = 10;
  m_NumberOfRuleLinesV = 1;
  m_poles.clear();
  m_knotsU = OdGeKnotVector(1e-9);
  m_knotsV = OdGeKnotVector(1e-9);
  m_weights.clear();
  m_PropertyBit15Flag = false;
  m_boundaries.clear();
}

// The boundaries are 2D points and do not follow the poles, neither here nor in transformBy.
void OdDgBSplineSurfaceGeometryCacheAction::scaleBy(double factor)
{
  for (OdGePoint3d& p : m_poles)
    p.scaleBy(factor);
}

void OdDgBSplineSurfaceGeometryCacheAction::transformBy(const OdGeMatrix3d& m)
{
  transformCachePoints(m_poles, m);
  mark();
}

// ---------------------------------------------------------------------------
// Meshes.

namespace
{
// A table of distinct values with the 1-based index of each value looked up.
template <class T, class Same> OdInt32 indexIn(std::vector<T>& table, const T& value, Same same)
{
  // A plain search from the front, so the first equal entry wins. It is used for the colours,
  // while normals and texture points go through NearTable.
  for (std::size_t i = 0; i < table.size(); ++i)
    if (same(table[i], value))
      return static_cast<OdInt32>(i + 1);
  table.push_back(value);
  return static_cast<OdInt32>(table.size());
}

// A table of distinct vectors or points, two values being the same when
// they lie within `tolerance` of each other: the 1-based index of the
// first entry the same as the value looked up, else of a new entry, as
// indexIn gives. A mesh of many thousand vertices compared each with every
// entry before it; here the entries sit in a grid of cells as wide as the
// tolerance, and only the entries of the cells around the value (every
// one of them within reach) are compared. Values too large or not finite
// for a cell are kept apart and compared with every look-up.
class NearTable
{
public:
  // Cells twice the tolerance wide: rounding in the division can never
  // put two values within reach more than one cell apart.
  explicit NearTable(double tolerance) : m_cell(2.0 * tolerance) {}

  // The table belongs to the caller, and this object remembers positions in it. The same table
  // must be passed each time, and nothing else may add, remove or reorder its entries.
  template <class T, class Same> OdInt32 index(std::vector<T>& table, const T& value, Same same)
  {
    Key key{};
    const bool gridded = keyOf(value, key);
    // Set to the size of the table, this stands for not found; any hit lowers it.
    std::size_t first = table.size();
    // Positions in a list ascend, because new entries go to the end of both table and list. The
    // walk can stop at the first position not below the best so far, and the lowest match over all
    // lists remains, just as a search from the front would find it.
    auto consider = [&](const std::vector<std::size_t>& entries) {
      for (std::size_t i : entries)
      {
        if (i >= first)
          break;
        if (same(table[i], value))
          first = i;
      }
    };
    if (gridded)
    {
      // Looks at 27 cells in 3D and 9 in 2D. Neighbours matter because near values can fall on two
      // sides of a border: with a tolerance of 1e-8 the cells are 2e-8 wide, and 1.9e-8 and 2.1e-8
      // lie in cells 0 and 1.
      for (long long dx = -1; dx <= 1; ++dx)
        for (long long dy = -1; dy <= 1; ++dy)
          for (long long dz = (kDims<T>() == 3 ? -1 : 0); dz <= (kDims<T>() == 3 ? 1 : 0); ++dz)
          {
            // Uses find and not the index operator, which would create an empty list for each cell
            // looked at.
            const auto cell = m_cells.find(Key{{key[0] + dx, key[1] + dy, key[2] + dz}});
            if (cell != m_cells.end())
              consider(cell->second);
          }
      // Values without a cell may still be near this one, so they are compared as well.
      consider(m_apart);
    }
    else
      for (std::size_t i = 0; i < first; ++i)
        if (same(table[i], value))
          first = i;
    if (first < table.size())
      return static_cast<OdInt32>(first + 1);
    // The value joins the table first, and its position is then noted in its own cell only;
    // look-ups from neighbouring cells come to it.
    table.push_back(value);
    (gridded ? m_cells[key] : m_apart).push_back(table.size() - 1);
    return static_cast<OdInt32>(table.size());
  }

private:
  typedef std::array<long long, 3> Key;
  // The key is an array, for which the standard library has no hash. Each part is mixed in after a
  // multiplication, so the same three numbers in another order usually land elsewhere.
  struct KeyHash
  {
    std::size_t operator()(const Key& k) const
    {
      std::size_t h = 0;
      for (long long v : k)
        h = h * 1000003u ^ std::hash<long long>()(v);
      return h;
    }
  };
  // For 2D points the third coordinate is fixed at 0, so its cell is 0 and the search needs no
  // step in that direction.
  template <class T> static constexpr int kDims() { return std::is_same<T, OdGePoint2d>::value ? 2 : 3; }
  static std::array<double, 3> coordinates(const OdGeVector3d& v) { return {{v.x, v.y, v.z}}; }
  static std::array<double, 3> coordinates(const OdGePoint2d& p) { return {{p.x, p.y, 0.0}}; }
  template <class T> bool keyOf(const T& value, Key& key) const
  {
    // Written as a negation so that a NaN is caught along with zero and negative widths. All
    // values then go without a cell and are compared one by one.
    if (!(m_cell > 0.0))
      return false;
    const std::array<double, 3> c = coordinates(value);
    for (int d = 0; d < 3; ++d)
    {
      const double q = std::floor(c[d] / m_cell);
      // Beyond 1e15 a cell number gets close to where doubles no longer hold each whole number,
      // about 9e15, and neighbours could no longer be told apart. The bound also keeps the cast
      // and the steps of one inside a 64-bit integer.
      if (!std::isfinite(q) || std::fabs(q) > 1e15)
        return false;
      key[d] = static_cast<long long>(q);
    }
    return true;
  }

  double m_cell;
  // For each cell, the positions of its entries in the caller's table, in ascending order.
  std::unordered_map<Key, std::vector<std::size_t>, KeyHash> m_cells;
  // Positions of the entries that have no cell, likewise ascending.
  std::vector<std::size_t> m_apart;
};

// The indexed form of a mesh's faces.
struct MeshIndexLists
{
  // The vertex count shared by the faces, or 0 when they differ; in that case each face ends with
  // a 0 in the index lists.
  OdInt32 perFace = 0;
  // Parallel lists: entry i of each describes the same corner. A list for a property not in use
  // stays empty.
  std::vector<OdInt32> points, normals, textures, colors;
  std::vector<OdGeVector3d> normalTable;
  std::vector<OdGePoint2d> textureTable;
  std::vector<OdDgMeshRgb> colorTable;
};

MeshIndexLists indexMesh(const std::vector<OdDgGeometryCacheMeshFace>& faces, bool colors, bool normals,
                         bool textures)
{
  MeshIndexLists l;
  if (!faces.empty())
  {
    // The first face sets the count and any that differs resets it to 0. Triangles alone give 3,
    // triangles mixed with quads give 0, and so does a mesh without faces.
    l.perFace = static_cast<OdInt32>(faces.front().getVertexCount());
    for (const OdDgGeometryCacheMeshFace& f : faces)
      if (f.getVertexCount() != faces.front().getVertexCount())
        l.perFace = 0;
  }
  const OdGeTol tol(1e-8);
  // The same tolerances go into the grids as into the comparisons below. A grid with a smaller one
  // could miss entries that the comparison takes as equal.
  NearTable normalsNear(tol.equalVector()), texturesNear(tol.equalPoint());
  for (const OdDgGeometryCacheMeshFace& f : faces)
  {
    for (const OdDgMeshVertexData& v : f.vertices())
    {
      // One-based, negative for a hidden edge: the stored value must fit
      // its 32 bits (a hidden edge reaches one index further).
      const OdInt64 index = static_cast<OdInt64>(v.pointIndex) + 1;
      // Point 4 is stored as 5 with a visible edge and as -5 with a hidden one. Counting from one
      // is what leaves 0 free to end a face.
      const OdInt64 stored = v.edgeVisible ? index : -index;
      if (index <= 0 || stored > std::numeric_limits<OdInt32>::max() || stored < std::numeric_limits<OdInt32>::min())
        throw OdError(eInvalidIndex);
      l.points.push_back(static_cast<OdInt32>(stored));
      if (normals)
        l.normals.push_back(normalsNear.index(l.normalTable, v.normal, [&tol](const OdGeVector3d& a, const OdGeVector3d& b) {
          return a.isEqualTo(b, tol);
        }));
      if (textures)
        l.textures.push_back(texturesNear.index(l.textureTable, v.parameter, [&tol](const OdGePoint2d& a, const OdGePoint2d& b) {
          return a.isEqualTo(b, tol);
        }));
      if (colors)
        l.colors.push_back(indexIn(l.colorTable, v.color, [](const OdDgMeshRgb& a, const OdDgMeshRgb& b) {
          for (int i = 0; i < 3; ++i)
            if (std::fabs(a[i] - b[i]) > 1e-10)
              return false;
          return true;
        }));
    }
    // The end mark goes into each list in use, not just that of the points, so that they keep the
    // same length. The reader ignores a list whose length differs.
    if (l.perFace == 0)
    {
      l.points.push_back(0);
      if (normals)
        l.normals.push_back(0);
      if (textures)
        l.textures.push_back(0);
      if (colors)
        l.colors.push_back(0);
    }
  }
  return l;
}

// An empty list is written too, as a count of 0, since the reader expects each list in its place.
void putIndices(std::vector<OdUInt8>& out, const std::vector<OdInt32>& indices)
{
  putU32(out, static_cast<OdUInt32>(indices.size()));
  for (OdInt32 i : indices)
    putU32(out, static_cast<OdUInt32>(i));
}

std::vector<OdInt32> readIndices(OdByteReader& r)
{
  const OdInt32 n = r.readI32();
  if (n < 0)
    throw OdError(eInvalidInput);
  // Four bytes an index must be there before the vector of that size is made.
  r.requireCount(OdUInt64(n), 4);
  std::vector<OdInt32> indices(static_cast<std::size_t>(n));
  for (OdInt32& i : indices)
    i = r.readI32();
  return indices;
}

// Leaves the reader at the first entry; the caller then reads that many, each of the size given
// here.
OdUInt32 readTableSize(OdByteReader& r, std::size_t entrySize)
{
  const OdInt32 n = r.readI32();
  if (n < 0)
    throw OdError(eInvalidInput);
  r.requireCount(OdUInt64(n), entrySize);
  return static_cast<OdUInt32>(n);
}

// The table entry a 1-based index names.
template <class T> const T& entryOf(const std::vector<T>& table, OdInt32 index)
{
  // Zero and negative indices raise another error than those past the end of the table. Zero is a
  // legal end mark in the lists, but callers ask only for corners whose point index is not 0.
  if (index <= 0)
    throw OdError(eInvalidIndex);
  if (std::size_t(index) > table.size())
    throw OdError(eInvalidInput);
  return table[std::size_t(index) - 1];
}
} // namespace

void OdDgMeshGeometryCacheAction::writePayload(std::vector<OdUInt8>& out) const
{
  // The tables are built anew at each write, because the faces hold the values themselves and no
  // indices into normals, texture points or colours.
  const MeshIndexLists l = indexMesh(m_faces, m_UseDoubleColors, m_UseNormals, m_UseTextureParameters);
  putU32(out, static_cast<OdUInt32>(l.perFace));
  // The number of point indices is written twice, here and as the count in front of the list. The
  // reader skips this one.
  putU32(out, static_cast<OdUInt32>(l.points.size()));
  putIndices(out, l.points);
  putIndices(out, l.normals);
  putIndices(out, l.textures);
  putU32(out, static_cast<OdUInt32>(m_points.size()));
  for (const OdGePoint3d& p : m_points)
    putCachePoint(out, p);
  putU32(out, static_cast<OdUInt32>(l.normalTable.size()));
  for (const OdGeVector3d& n : l.normalTable)
    dgxattr::putVector(out, n);
  putU32(out, static_cast<OdUInt32>(l.textureTable.size()));
  for (const OdGePoint2d& t : l.textureTable)
    putCachePoint(out, t);
  putU32(out, static_cast<OdUInt32>(l.colorTable.size()));
  // Three 32-bit floats a colour, 12 bytes, so components lose precision beyond that on writing.
  for (const OdDgMeshRgb& c : l.colorTable)
    for (double component : c)
      dgxattr::putFloat(out, static_cast<float>(component));
  // The colour indices follow their table, whereas the other index lists stand before all the
  // tables.
  putIndices(out, l.colors);
  putU32(out, 0);
}

void OdDgMeshGeometryCacheAction::readPayload(OdByteReader& r)
{
  m_UseDoubleColors = m_UseNormals = m_UseTextureParameters = false;
  const OdInt32 perFace = r.readI32();
  r.readI32();
  const std::vector<OdInt32> pointIndices = readIndices(r);
  const std::vector<OdInt32> normalIndices = readIndices(r);
  const std::vector<OdInt32> textureIndices = readIndices(r);
  const OdUInt32 points = readTableSize(r, 24);
  m_points.reserve(points);
  for (OdUInt32 i = 0; i < points; ++i)
    m_points.push_back(readCachePoint<OdGePoint3d>(r));
  // The entry sizes, 24 for a vector, 16 for a 2D point and 12 for a colour, are those of the
  // writer.
  std::vector<OdGeVector3d> normalTable(readTableSize(r, 24));
  for (OdGeVector3d& n : normalTable)
  {
    const OdGePoint3d p = readCachePoint<OdGePoint3d>(r);
    n.set(p.x, p.y, p.z);
  }
  std::vector<OdGePoint2d> textureTable(readTableSize(r, 16));
  for (OdGePoint2d& t : textureTable)
    t = readCachePoint<OdGePoint2d>(r);
  std::vector<OdDgMeshRgb> colorTable(readTableSize(r, 12));
  for (OdDgMeshRgb& c : colorTable)
    for (double& component : c)
      component = r.readFloat();
  const std::vector<OdInt32> colorIndices = readIndices(r);
  r.readI32();

  const std::size_t np = pointIndices.size();
  // A property is in use only when its list has an entry for each point index and its table is not
  // empty. An empty list or one of another length switches the property off instead of failing the
  // read.
  m_UseDoubleColors = colorIndices.size() == np && !colorTable.empty();
  m_UseNormals = normalIndices.size() == np && !normalTable.empty();
  m_UseTextureParameters = textureIndices.size() == np && !textureTable.empty();

  // With a fixed number per face the list must divide evenly: 12 indices at 4 a face are 3 faces,
  // while 13 are refused.
  if (perFace < 0 || (perFace > 0 && np % std::size_t(perFace) != 0))
    throw OdError(eInvalidInput);
  OdDgGeometryCacheMeshFace face;
  // Takes the corners gathered so far as a face if there are at least three, and starts the next
  // one in any case. A shorter face is an error where a 0 has closed it, and is dropped silently
  // elsewhere.
  const auto closeFace = [&](bool required) {
    if (face.getVertexCount() >= 3)
      m_faces.push_back(face);
    else if (required)
      throw OdError(eInvalidInput);
    face = OdDgGeometryCacheMeshFace();
  };
  for (std::size_t i = 0; i < np; ++i)
  {
    // Held in 64 bits so that the lowest 32-bit value can be negated: -2147483648 becomes
    // 2147483648, less one 2147483647, which fits again.
    const OdInt64 k = pointIndices[i];
    if (k != 0)
    {
      OdDgMeshVertexData v;
      v.pointIndex = static_cast<OdInt32>((k < 0 ? -k : k) - 1);
      v.edgeVisible = k > 0;
      if (m_UseDoubleColors)
        v.color = entryOf(colorTable, colorIndices[i]);
      if (m_UseNormals)
        v.normal = entryOf(normalTable, normalIndices[i]);
      if (m_UseTextureParameters)
        v.parameter = entryOf(textureTable, textureIndices[i]);
      face.addVertex(v);
    }
    else if (perFace == 0)
      closeFace(true);
    // With a fixed size a 0 only fills up the place of a missing corner: a triangle among quads is
    // three indices and a 0, and the face closes at the fourth place.
    if (perFace > 0 && (i + 1) % std::size_t(perFace) == 0)
      closeFace(false);
  }
  // The last face may lack its closing 0. It is taken if it is complete enough, and leftovers of
  // one or two corners are dropped.
  if (perFace == 0)
    closeFace(false);
}

void OdDgMeshGeometryCacheAction::scaleBy(double factor)
{
  for (OdGePoint3d& p : m_points)
    p.scaleBy(factor);
}

void OdDgMeshGeometryCacheAction::transformBy(const OdGeMatrix3d& m)
{
  transformCachePoints(m_points, m);
  mark();
}

// ---------------------------------------------------------------------------
// Transforms, texts, placements.

void OdDgPushTransformGeometryCacheAction::readPayload(OdByteReader& r)
{
  m_transform = readCacheTransform(r);
}

void OdDgPushTransformGeometryCacheAction::writePayload(std::vector<OdUInt8>& out) const
{
  putCacheTransform(out, m_transform);
}

// The string follows every property and the fixed part says where: a
// reader finds it past properties it does not know.
void OdDgTextGeometryCacheAction::readPayload(OdByteReader& r)
{
  m_lead = r.readU8();
  // Counted from the start of the payload, not from this field.
  const OdUInt32 stringOffset = r.readU32();
  const OdUInt32 stringBytes = r.readU32();
  m_Origin = readCachePoint<OdGePoint3d>(r);
  // Stored x, y, z, then w with its sign inverted.
  const double x = readCacheDouble(r), y = readCacheDouble(r), z = readCacheDouble(r);
  // The three variables above take x, y and z first, so w is the one read left for this call. The
  // writer negates it again.
  m_Rotation = OdGeQuaternion(-readCacheDouble(r), x, y, z);
  m_Width = readCacheDouble(r);
  m_Height = readCacheDouble(r);
  m_ExtraValue = r.readU32();
  m_FontEntryId = r.readU32();
  m_TextFlags = r.readU32();
  m_presence = r.readU32();
  // Bit 17 marks a payload the writers' readers do not take either: it is
  // read on, and held raw.
  if (bitOf(m_presence, 17))
    holdRaw();
  // Values without their bit keep the defaults of resetFields, as in the hatch.
  const auto u32 = [&](int bit, OdUInt32& v) {
    if (bitOf(m_presence, bit))
      v = r.readU32();
  };
  const auto dbl = [&](int bit, double& v) {
    if (bitOf(m_presence, bit))
      v = readCacheDouble(r);
  };
  const auto pair = [&](int bit, DoublePair& v) {
    if (bitOf(m_presence, bit))
    {
      v.first = readCacheDouble(r);
      v.second = readCacheDouble(r);
    }
  };
  // Here the stored order follows the bits. Bit 13 has a single byte, and bit 17 has no value of
  // its own.
  u32(0, m_UnderlineValue1);
  u32(1, m_UnderlineValue2);
  u32(2, m_UnderlineValue3);
  dbl(3, m_UnderlineOffset);
  u32(4, m_OverlineValue1);
  u32(5, m_OverlineValue2);
  u32(6, m_OverlineValue3);
  dbl(7, m_OverlineOffset);
  u32(8, m_BackgroundValue1);
  u32(9, m_BackgroundValue2);
  u32(10, m_BackgroundValue3);
  u32(11, m_BackgroundValue4);
  pair(12, m_BackgroundMargins);
  if (bitOf(m_presence, 13))
    m_ScriptKind = r.readU8() != 0;
  dbl(14, m_ScriptScale);
  u32(15, m_SecondFontNumber);
  dbl(16, m_SlantAngle);
  pair(18, m_ValuePair);
  u32(19, m_LineWeight);
  // The offset is tested first so that the subtraction cannot go below zero; adding the two 32-bit
  // numbers instead could wrap round.
  if (stringOffset > r.size() || stringBytes > r.size() - stringOffset)
    throw OdError(eEndOfFile);
  r.seek(stringOffset);
  std::wstring text;
  // Units of 0 are left out wherever they stand, so the terminator does not enter the text. An odd
  // last byte is ignored by the division.
  for (OdUInt32 i = 0; i < stringBytes / 2; ++i)
    if (const OdUInt16 unit = r.readU16())
      text.push_back(static_cast<wchar_t>(unit));
  m_Text = OdString(text.c_str());
}

void OdDgTextGeometryCacheAction::writePayload(std::vector<OdUInt8>& out) const
{
  // The optional values first, to know where the string starts.
  std::vector<OdUInt8> optional;
  const auto u32 = [&](int bit, OdUInt32 v) {
    if (bitOf(m_presence, bit))
      putU32(optional, v);
  };
  const auto dbl = [&](int bit, double v) {
    if (bitOf(m_presence, bit))
      putDouble(optional, v);
  };
  const auto pair = [&](int bit, const DoublePair& v) {
    if (bitOf(m_presence, bit))
    {
      putDouble(optional, v.first);
      putDouble(optional, v.second);
    }
  };
  u32(0, m_UnderlineValue1);
  u32(1, m_UnderlineValue2);
  u32(2, m_UnderlineValue3);
  dbl(3, m_UnderlineOffset);
  u32(4, m_OverlineValue1);
  u32(5, m_OverlineValue2);
  u32(6, m_OverlineValue3);
  dbl(7, m_OverlineOffset);
  u32(8, m_BackgroundValue1);
  u32(9, m_BackgroundValue2);
  u32(10, m_BackgroundValue3);
  u32(11, m_BackgroundValue4);
  pair(12, m_BackgroundMargins);
  if (bitOf(m_presence, 13))
    optional.push_back(m_ScriptKind ? 1 : 0);
  dbl(14, m_ScriptScale);
  u32(15, m_SecondFontNumber);
  dbl(16, m_SlantAngle);
  pair(18, m_ValuePair);
  u32(19, m_LineWeight);

  const int length = m_Text.getLength();
  out.push_back(m_lead);
  // The fixed part has 97 bytes: 1 for the lead, 8 for offset and length, 24 for the origin, 32
  // for the rotation, 16 for the sizes and 16 for the last four words. The text AB without
  // optional values starts at 97 and takes 6 bytes with its terminator.
  putU32(out, static_cast<OdUInt32>(97 + optional.size()));
  putU32(out, static_cast<OdUInt32>(2 * (length + 1)));
  dgxattr::putPoint(out, m_Origin);
  putDouble(out, m_Rotation.x);
  putDouble(out, m_Rotation.y);
  putDouble(out, m_Rotation.z);
  putDouble(out, -m_Rotation.w);
  putDouble(out, m_Width);
  putDouble(out, m_Height);
  putU32(out, m_ExtraValue);
  putU32(out, m_FontEntryId);
  putU32(out, m_TextFlags);
  putU32(out, m_presence);
  out.insert(out.end(), optional.begin(), optional.end());
  // One 16-bit unit per character: the format has no room for more.
  const OdChar* text = m_Text.c_str();
  for (int i = 0; i < length; ++i)
    putU16(out, static_cast<OdUInt16>(text[i]));
  putU16(out, 0);
}

void OdDgTextGeometryCacheAction::transformBy(const OdGeMatrix3d& m)
{
  // Text has one scale for all its lengths, so an uneven matrix is reduced to its longest axis: a
  // stretch by 2 in x alone doubles both width and height.
  const double s = std::max({m.getCsXAxis().length(), m.getCsYAxis().length(), m.getCsZAxis().length()});
  m_Origin.transformBy(m);
  // The rows of the rotation's matrix are the text's axes.
  const OdGeMatrix3d rotation = m_Rotation.getMatrix();
  OdGeMatrix3d axes;
  for (int row = 0; row < 3; ++row)
  {
    OdGeVector3d axis(rotation[row][0], rotation[row][1], rotation[row][2]);
    axis.transformBy(m);
    // A row that the matrix flattens to zero stays so, since it has no direction to normalise. The
    // scale has already been taken into account through s.
    if (!axis.isZeroLength())
      axis.normalize();
    axes[row][0] = axis.x;
    axes[row][1] = axis.y;
    axes[row][2] = axis.z;
  }
  // No transpose here, unlike with the arcs: the axes were put into rows, the way getMatrix
  // delivers them.
  m_Rotation = quaternionOf(axes);
  m_Width *= s;
  m_Height *= s;
  m_UnderlineOffset *= s;
  m_OverlineOffset *= s;
  m_ScriptScale *= s;
  for (DoublePair* p : {&m_BackgroundMargins, &m_ValuePair})
  {
    p->first *= s;
    p->second *= s;
  }
  mark();
}

void OdDgTextGeometryCacheAction::resetFields()
{
  m_lead = 1;
  m_Text = OdString();
  m_Origin = OdGePoint3d();
  m_Rotation = OdGeQuaternion();
  m_Width = m_Height = 0.0;
  m_ExtraValue = m_FontEntryId = m_TextFlags = m_presence = 0;
  m_SecondFontNumber = m_LineWeight = 0;
  m_ScriptScale = m_SlantAngle = 0.0;
  m_UnderlineValue1 = m_UnderlineValue2 = m_UnderlineValue3 = 0;
  m_OverlineValue1 = m_OverlineValue2 = m_OverlineValue3 = 0;
  m_UnderlineOffset = m_OverlineOffset = 0.0;
  m_BackgroundValue1 = m_BackgroundValue2 = m_BackgroundValue3 = m_BackgroundValue4 = 0;
  m_BackgroundMargins = m_ValuePair = DoublePair(0.0, 0.0);
  m_ScriptKind = false;
}

// Scales the same set of lengths as transformBy does, so a length added to the text has to go into
// both.
void OdDgTextGeometryCacheAction::scaleBy(double factor)
{
  m_Origin.set(m_Origin.x * factor, m_Origin.y * factor, m_Origin.z * factor);
  m_Width *= factor;
  m_Height *= factor;
  m_UnderlineOffset *= factor;
  m_OverlineOffset *= factor;
  m_ScriptScale *= factor;
  for (DoublePair* p : {&m_BackgroundMargins, &m_ValuePair})
  {
    p->first *= factor;
    p->second *= factor;
  }
}

void OdDgOriginAndRotationGeometryCacheAction::readPayload(OdByteReader& r)
{
  m_lead = r.readU32();
  // Nothing but the size tells the forms apart: 100 bytes are the lead word and a transform of 96,
  // 28 are the lead and an origin, and 60 have four more doubles for the rotation.
  if (r.size() == 100)
  {
    m_transform = readCacheTransform(r);
    m_hasTransform = true;
    return;
  }
  m_origin = readCachePoint<OdGePoint3d>(r);
  if (r.size() > 28)
  {
    r.requireCount(4, 8);
    for (double& q : m_rotation)
      q = readCacheDouble(r);
    m_hasRotation = true;
  }
}

void OdDgOriginAndRotationGeometryCacheAction::writePayload(std::vector<OdUInt8>& out) const
{
  putU32(out, m_lead);
  // The form read or set decides what is written, and with it the size by which the next read
  // recognises it.
  if (m_hasTransform)
  {
    putCacheTransform(out, m_transform);
    return;
  }
  dgxattr::putPoint(out, m_origin);
  if (m_hasRotation)
    for (double q : m_rotation)
      putDouble(out, q);
}

void OdDgOriginAndRotationGeometryCacheAction::transformBy(const OdGeMatrix3d& m)
{
  if (m_hasTransform)
  {
    // The new matrix goes on the left, so it acts after the placement already stored.
    m_transform = m * m_transform;
    mark();
    return;
  }
  if (m_hasRotation)
  {
    const OdGeMatrix3d rotation = OdGeQuaternion(m_rotation[0], m_rotation[1], m_rotation[2], m_rotation[3]).getMatrix();
    OdGeMatrix3d axes;
    for (int row = 0; row < 3; ++row)
    {
      OdGeVector3d axis(rotation[row][0], rotation[row][1], rotation[row][2]);
      axis.transformBy(m);
      axes[row][0] = axis.x;
      axes[row][1] = axis.y;
      axes[row][2] = axis.z;
    }
    const OdGeQuaternion q = quaternionOf(axes);
    m_rotation[0] = q.w;
    m_rotation[1] = q.x;
    m_rotation[2] = q.y;
    m_rotation[3] = q.z;
  }
  m_origin.transformBy(m);
  mark();
}

void OdDgOriginAndRotationGeometryCacheAction::resetFields()
{
  m_lead = 0;
  m_origin = OdGePoint3d();
  // The rotation is held as w, x, y, z, so this is the one that turns nothing.
  m_rotation[0] = 1.0;
  m_rotation[1] = m_rotation[2] = m_rotation[3] = 0.0;
  m_transform = OdGeMatrix3d();
  m_hasRotation = m_hasTransform = false;
}

OdGeMatrix3d OdDgOriginAndRotationGeometryCacheAction::placement() const
{
  if (m_hasTransform)
    return m_transform;
  OdGeMatrix3d m;
  if (m_hasRotation)
  {
    const double w = m_rotation[0], x = m_rotation[1], y = m_rotation[2], z = m_rotation[3];
    // The usual matrix of a unit quaternion, without normalising it first. A quarter turn about z,
    // with w and z near 0.7071, gives the rows (0, -1, 0), (1, 0, 0) and (0, 0, 1); a quaternion
    // of length 2 would bring in a scale of 4.
    const double rows[3][3] = {{w * w + x * x - y * y - z * z, 2 * (x * y - w * z), 2 * (w * y + x * z)},
                               {2 * (x * y + w * z), w * w - x * x + y * y - z * z, 2 * (y * z - w * x)},
                               {2 * (x * z - w * y), 2 * (y * z + w * x), w * w - x * x - y * y + z * z}};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        m[i][j] = rows[i][j];
  }
  // The origin becomes the translation column. Without a rotation the rest is the identity the
  // matrix started with.
  m[0][3] = m_origin.x;
  m[1][3] = m_origin.y;
  m[2][3] = m_origin.z;
  return m;
}

void OdDgOriginAndRotationGeometryCacheAction::scaleBy(double factor)
{
  if (m_hasTransform)
    scaleTranslation(m_transform, factor);
  else
    m_origin.scaleBy(factor);
}

void OdDgExtraDataSectionBeginGeometryCacheAction::readPayload(OdByteReader& r)
{
  m_sectionLength = r.readU32();
  m_tag = r.readU32();
  m_kind = r.readU16();
  const OdUInt16 length = r.readU16();
  // Kind 8 carries a plain integer and the others a block of bytes. The length is read before the
  // branch because both forms store it, though only the block needs it.
  if (m_kind == 8)
  {
    m_dataForm = false;
    m_value = r.readU32();
    return;
  }
  m_dataForm = true;
  r.requireCount(length, 1);
  m_block.assign(r.current(), r.current() + length);
  r.skip(length);
}

void OdDgExtraDataSectionBeginGeometryCacheAction::writePayload(std::vector<OdUInt8>& out) const
{
  // For a parsed section in integer form, writeData sets this length just before it asks for the
  // bytes.
  putU32(out, m_sectionLength);
  putU32(out, m_tag);
  putU16(out, m_kind);
  if (m_dataForm)
  {
    putU16(out, static_cast<OdUInt16>(m_block.size()));
    out.insert(out.end(), m_block.begin(), m_block.end());
    return;
  }
  // The size of the integer that follows, standing where the other form has the length of its
  // block.
  putU16(out, 4);
  putU32(out, m_value);
}

void OdDgExtraDataSectionBeginGeometryCacheAction::resetFields()
{
  m_dataForm = false;
  m_sectionLength = 0;
  m_tag = 0x59190000;
  m_kind = 8;
  m_value = 0;
  m_block.clear();
}

void OdDgBrepGeometryCacheAction::readPayload(OdByteReader& r)
{
  m_transform = readCacheTransform(r);
  m_flags = r.readU32();
  const OdUInt32 n = r.readU32();
  // A body of no bytes is no body.
  if (n == 0)
    throw OdError(eInvalidInput);
  r.requireCount(n, 1);
  m_body.assign(r.current(), r.current() + n);
  r.skip(n);
  // The last value comes as a double, as a float, or not at all, judged by the bytes left. It is
  // written as a double in any case, so a payload that ended in a float grows by four bytes.
  if (r.remaining() >= 8)
    m_trailing = readCacheDouble(r);
  else if (r.remaining() >= 4)
    m_trailing = r.readFloat();
}

void OdDgBrepGeometryCacheAction::writePayload(std::vector<OdUInt8>& out) const
{
  putCacheTransform(out, m_transform);
  putU32(out, m_flags);
  putU32(out, static_cast<OdUInt32>(m_body.size()));
  out.insert(out.end(), m_body.begin(), m_body.end());
  putDouble(out, m_trailing);
}

// Set traits: the values present by the mask, in stored order (not bit
// order); the modifier block counts its own length.
void OdDgSetTraitsDataGeometryCacheAction::readPayload(OdByteReader& r)
{
  m_presence = r.readU16();
  // None of the values read below is tied to the six lowest bits, so a mask using them is refused
  // before anything is read by it.
  if (m_presence & 0x3F)
    throw OdError(eInvalidInput);
  if (hasFillType())
    m_FillType = r.readU32();
  if (hasColorIndex())
    m_ColorIndex = r.readU32();
  if (hasFillColorIndex())
    m_FillColorIndex = r.readU32();
  if (hasLineWeight())
    m_LineWeight = r.readU32();
  if (hasTransparency())
    m_Transparency = readCacheDouble(r);
  if (hasExtraValue())
    m_ExtraValue = r.readU32();
  if (hasMaterial())
    m_Material = r.readU64();
  if (hasLineStyle())
    m_LineStyle = r.readI32();
  if (hasTrueColor())
    m_TrueColor = r.readU32();
  if (!hasLineStyleModifiers())
    return;
  // Counts the bytes of the modifier block after this field; the position is noted so that the
  // block can be checked against it at the end.
  const OdUInt16 length = r.readU16();
  const std::size_t start = r.position();
  const OdUInt32 flags = r.readU32();
  // Bits with no reader here, among them 0x100 for the normal. Going on with an unknown value in
  // the block would shift all that follows it.
  if (flags & 0x3FFFC500u)
    throw OdError(eInvalidInput);
  // Filled on the side and taken over only after the length has been found to agree.
  OdDgLineStyleModifiers m;
  m.flags = flags;
  if (flags & 0x1)
    m_scale = readCacheDouble(r);
  if (flags & 0x2)
    m.dashScale = readCacheDouble(r);
  if (flags & 0x4)
    m.gapScale = readCacheDouble(r);
  if (flags & 0x8)
    m.startWidth = readCacheDouble(r);
  if (flags & 0x10)
    m.endWidth = readCacheDouble(r);
  if (flags & 0x20)
    m.shift = readCacheDouble(r);
  if (flags & 0x40)
    m.fraction = readCacheDouble(r);
  // The rotation and the component selection play no part in the elements
  // made of the cache; they are kept to be written back.
  if (flags & 0x200)
    for (double& q : m.rotation)
      q = readCacheDouble(r);
  // The selection has two forms. With 0x1000 a second word follows: if it is 1, the first is a set
  // of component numbers, so that 0x5 means 0 and 2; otherwise the first gives mode 1, 2 or, with
  // neither bit, 3. Without 0x1000 there is a single word, and 0 leaves the default mode.
  if (flags & 0x800)
  {
    const OdUInt32 bits = r.readU32();
    if (flags & 0x1000)
    {
      if (r.readU32() == 1)
      {
        m.componentMode = 0;
        for (OdUInt32 i = 0; i < 32; ++i)
          if (bits & (1u << i))
            m.components.push_back(i);
      }
      else
        m.componentMode = bits & 1u ? 1 : bits & 2u ? 2 : 3;
    }
    else if (bits)
      m.componentMode = bits & 1u ? 1 : 2;
  }
  // Flags and length must describe the same number of bytes. A difference either way means that
  // the values above were not what they were taken for.
  if (r.position() - start != length)
    throw OdError(eInvalidInput);
  m_modifiers = m;
}

void OdDgSetTraitsDataGeometryCacheAction::writePayload(std::vector<OdUInt8>& out) const
{
  putU16(out, static_cast<OdUInt16>(m_presence));
  if (hasFillType())
    putU32(out, m_FillType);
  if (hasColorIndex())
    putU32(out, m_ColorIndex);
  if (hasFillColorIndex())
    putU32(out, m_FillColorIndex);
  if (hasLineWeight())
    putU32(out, m_LineWeight);
  if (hasTransparency())
    putDouble(out, m_Transparency);
  if (hasExtraValue())
    putU32(out, m_ExtraValue);
  if (hasMaterial())
    putU64(out, m_Material);
  if (hasLineStyle())
    putU32(out, static_cast<OdUInt32>(m_LineStyle));
  if (hasTrueColor())
    putU32(out, m_TrueColor);
  if (!hasLineStyleModifiers())
    return;
  const OdDgLineStyleModifiers& m = m_modifiers;
  // Built apart so that its size can be written in front of it.
  std::vector<OdUInt8> block;
  putU32(block, m.flags);
  // Pairs of flag and value in the order the reader expects them, which here is also that of the
  // bits.
  const std::pair<OdUInt32, double> values[] = {{0x1, m_scale},      {0x2, m.dashScale}, {0x4, m.gapScale},
                                                {0x8, m.startWidth}, {0x10, m.endWidth}, {0x20, m.shift},
                                                {0x40, m.fraction}};
  for (const auto& v : values)
    if (m.flags & v.first)
      putDouble(block, v.second);
  // A normal is written, though no reader takes it back.
  if (m.flags & 0x100)
    for (int i = 0; i < 3; ++i)
      putDouble(block, i == 2 ? 1.0 : 0.0);
  if (m.flags & 0x200)
    for (double q : m.rotation)
      putDouble(block, q);
  if (m.flags & 0x800)
  {
    const OdInt32 mode = m.componentMode;
    if (m.flags & 0x1000)
    {
      OdUInt32 bits = 0;
      // Numbers of 32 and more have no bit in the word and are left out; shifting by them would be
      // undefined.
      if (mode == 0)
        for (OdUInt32 c : m.components)
          if (c < 32)
            bits |= 1u << c;
      // Mode 3 writes two zeros, which the reader turns back into mode 3.
      putU32(block, mode == 0 ? bits : mode == 1 || mode == 2 ? static_cast<OdUInt32>(mode) : 0u);
      putU32(block, mode == 0 ? 1u : 0u);
    }
    else
      putU32(block, mode == 1 || mode == 2 ? static_cast<OdUInt32>(mode) : 0u);
  }
  putU16(out, static_cast<OdUInt16>(block.size()));
  out.insert(out.end(), block.begin(), block.end());
}

void OdDgSetTraitsDataGeometryCacheAction::resetFields()
{
  m_presence = 0;
  m_FillType = m_ColorIndex = m_FillColorIndex = m_LineWeight = m_ExtraValue = m_TrueColor = 0;
  m_LineStyle = 0;
  m_Transparency = 0.0;
  m_Material = 0;
  m_modifiers = OdDgLineStyleModifiers();
  m_scale = 1.0;
}

// The shift is a length and follows the factor in any case. The widths do so only under the
// true-width flag 0x2000; the dash and gap scales are factors and stay.
void OdDgSetTraitsDataGeometryCacheAction::scaleBy(double factor)
{
  m_modifiers.shift *= factor;
  if (m_modifiers.flags & 0x2000)
  {
    m_modifiers.startWidth *= factor;
    m_modifiers.endWidth *= factor;
  }
}

void OdDgByLevelOrGradientDataGeometryCacheAction::readPayload(OdByteReader& r)
{
  m_content = r.readU32();
  // Bit 0 announces a gradient and bit 1 a by-level word, and both may be present.
  if (m_content & 1u)
  {
    const OdUInt16 length = r.readU16();
    // A length of 0 stands for a gradient that is explicitly none. It is remembered, so that
    // writing gives the 0 back and not a default gradient.
    m_noGradient = length == 0;
    if (length)
    {
      OdDgGradientFill g;
      g.setAngle(readCacheDouble(r));
      g.setWhiteIntensity(readCacheDouble(r));
      g.setShift(readCacheDouble(r));
      const OdUInt16 keys = r.readU16();
      g.setType(r.readU16());
      g.setInvertFlag(r.readU16() == 1);
      r.skip(2);
      // A key takes 16 bytes: a double, the colour, and four more that are skipped here and
      // written as 0.
      r.requireCount(keys, 16);
      std::vector<OdDgGradientKey> list;
      for (OdUInt16 i = 0; i < keys; ++i)
      {
        OdDgGradientKey k;
        k.position = readCacheDouble(r);
        // Stored with its second and third bytes exchanged.
        const OdUInt32 c = r.readU32();
        // The outer bytes stay and the two middle ones change places: 0x00112233 becomes
        // 0x00221133. Doing it twice restores the value, so the writer uses the same expression.
        k.color = (c & 0xFF0000FFu) | ((c & 0xFF00u) << 8) | ((c >> 8) & 0xFF00u);
        r.skip(4);
        list.push_back(k);
      }
      g.setKeys(list);
      m_gradient = g;
    }
  }
  if (m_content & 2u)
    m_byLevel = r.readU32();
  // Higher bits announce data unknown here. The test comes last, when the known values have been
  // read, so they are there if the kind keeps its fields on failure.
  if (m_content > 3)
    throw OdError(eInvalidInput);
}

void OdDgByLevelOrGradientDataGeometryCacheAction::writePayload(std::vector<OdUInt8>& out) const
{
  putU32(out, m_content);
  if (m_content & 1u)
  {
    const std::vector<OdDgGradientKey>& keys = m_gradient.keys();
    if (m_noGradient)
      putU16(out, 0);
    else
    {
      // The length counts itself: 2 bytes, 24 for three doubles and 8 for four 16-bit values make
      // 34, and each key adds 16. Two keys give 66.
      putU16(out, static_cast<OdUInt16>(34 + 16 * keys.size()));
      putDouble(out, m_gradient.getAngle());
      putDouble(out, m_gradient.getWhiteIntensity());
      putDouble(out, m_gradient.getShift());
      putU16(out, static_cast<OdUInt16>(keys.size()));
      putU16(out, static_cast<OdUInt16>(m_gradient.getStoredType()));
      putU16(out, m_gradient.getInvertFlag() ? 1 : 0);
      putU16(out, 0);
      for (const OdDgGradientKey& k : keys)
      {
        putDouble(out, k.position);
        const OdUInt32 c = k.color;
        putU32(out, (c & 0xFF0000FFu) | ((c & 0xFF00u) << 8) | ((c >> 8) & 0xFF00u));
        putU32(out, 0);
      }
    }
  }
  if (m_content & 2u)
    putU32(out, m_byLevel);
}

// ---------------------------------------------------------------------------
// The X-attribute.

void OdDgGeometryCacheXAttribute::readData(const OdBinaryData& raw)
{
  // Appends to m_actions without clearing it, so both callers run startOver first. Empty data gets
  // a null pointer, and the missing header then ends the read with an error.
  OdByteReader r(raw.isEmpty() ? nullptr : raw.getPtr(), raw.size());
  m_header = r.readU16();
  while (!r.atEnd())
  {
    const OdUInt16 type = r.readU16();
    const OdUInt32 size = r.readU32();
    // A size below its own four bytes would wrap round in the subtractions that follow.
    if (size < 4)
      throw OdError(eInvalidInput);
    r.requireCount(size - 4, 1);
    const std::vector<OdUInt8> payload(r.current(), r.current() + (size - 4));
    r.skip(size - 4);
    OdDgGeometryCacheActionPtr action = createGeometryCacheAction(type);
    action->setData(payload);
    // Loading is no change, so a freshly read action must not look edited.
    action->setModified(false);
    // Stored one at a time, so that the actions ahead of a broken record are still there when the
    // exception leaves this method.
    m_actions.push_back(action);
  }
}

namespace
{
OdBinaryData asBinary(const std::vector<OdUInt8>& bytes)
{
  OdBinaryData out;
  out.resize(static_cast<unsigned>(bytes.size()));
  // An empty array has no element to copy to, so the pointer is asked for only when there are
  // bytes.
  if (!bytes.empty())
    std::copy(bytes.begin(), bytes.end(), out.asArrayPtr());
  return out;
}
} // namespace

// Drops all that came from earlier bytes, including the damage mark, but not m_data, which
// dataChanged is about to read.
void OdDgGeometryCacheXAttribute::startOver()
{
  m_actions.clear();
  m_header = 0;
  m_truncated = false;
}

// Setting the bytes is not a read: what they hold up to any damage is
// taken, and the damage is only marked.
void OdDgGeometryCacheXAttribute::dataChanged()
{
  startOver();
  try
  {
    readData(asBinary(m_data));
  }
  catch (const OdError& e)
  {
    // Unregistered classes are a matter of set-up and not of the bytes, so this must not pass for
    // damaged data.
    if (e.code() == eNotInitializedYet)
      throw;
    m_truncated = true;
  }
}

// The registry's service: a read whose data breaks off raises its error to
// the caller, the actions before the break held by the object.
void OdDgGeometryCacheXAttribute::readRawData(const OdBinaryData& data, OdDgDatabase*)
{
  // The bytes are kept before parsing, so m_data holds the whole input even when the read breaks
  // off.
  m_data.assign(data.begin(), data.end());
  startOver();
  try
  {
    readData(data);
  }
  catch (const OdError&)
  {
    m_truncated = true;
    throw;
  }
}

// A section counts its own fixed part (10) and every record after it, up
// to and with the end that closes it; begins and ends nested inside pair
// up and do not close it.
void OdDgGeometryCacheXAttribute::writeData(std::vector<OdUInt8>& raw) const
{
  // Collected in a buffer of its own and swapped in at the end, because getData can throw, for
  // instance on a rational curve that lacks weights. The caller's bytes are then still what they
  // were.
  std::vector<OdUInt8> out;
  out.reserve(2048);
  putU16(out, m_header);
  for (std::size_t i = 0; i < m_actions.size(); ++i)
  {
    const OdDgGeometryCacheActionPtr& action = m_actions[i];
    if (action.isNull())
      continue;
    // The length has to be set before getData is called for the section below. Raw sections return
    // their stored bytes, so a new length would not reach them, and the other form keeps the
    // length it has.
    if (OdDgExtraDataSectionBeginGeometryCacheAction* section =
          dynamic_cast<OdDgExtraDataSectionBeginGeometryCacheAction*>(action.get()))
      if (section->isIntegerForm() && !section->isRawData())
      {
        OdUInt32 length = 10;
        int depth = 0;
        for (std::size_t k = i + 1; k < m_actions.size(); ++k)
        {
          const OdDgGeometryCacheActionPtr& next = m_actions[k];
          if (next.isNull())
            continue;
          // Six bytes for the code and size of a record, plus its payload, which is 0 for markers.
          // A section around one 96-byte transform comes to 10 + 102 + 6 = 118, the last 6 being
          // its end.
          length += next->getDataSize() + 6;
          // With begin, begin, end, end, the inner begin raises the depth to 1, the first end
          // brings it back to 0, and the second finds 0 and stops. If no end closes the section,
          // the length runs to the last action.
          if (next->getType() == 41)
            ++depth;
          else if (next->getType() == 44 && depth-- == 0)
            break;
        }
        section->setSectionLength(length);
      }
    const std::vector<OdUInt8> payload = action->getData();
    // The mirror of readData: code, size with its own four bytes, payload. Null entries were
    // skipped above and leave no record.
    putU16(out, static_cast<OdUInt16>(action->getType()));
    putU32(out, static_cast<OdUInt32>(payload.size() + 4));
    out.insert(out.end(), payload.begin(), payload.end());
  }
  raw.swap(out);
}
