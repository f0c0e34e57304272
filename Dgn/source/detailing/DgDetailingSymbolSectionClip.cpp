/*
 * Stores a section clip's flags, distances, rotation and origin in the element's X-attributes and
 * draws, moves and scales the clip from them. There is no cached copy here: values() decodes the
 * attributes into a Values struct, and store() encodes a whole struct back. The single-value
 * setters go through change(), which reads, edits and stores in one pass, while transformRecord
 * and scaleProperties call values() and store() themselves. The box corners and the outline are
 * computed from the same Values through frameOf. The name is kept apart, as string linkage text.
 */
#include "elements/DgElement.h"

#include <cmath>

#include "extensions/DgXAttributesClip.h"
#include "OdError.h"
#include "detailing/DgDetailingSymbolSectionClip.h"
#include "database/DgDatabase.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "linestyles/DgTableRecordClasses.h"
#include "OdGiDrawable.h"

namespace
{
constexpr OdUInt32 kDataHandler = OdDgSectionClipDataXAttribute::kHandlerId;
constexpr OdUInt32 kExtHandler = OdDgSectionClipDataExtXAttribute::kHandlerId;
constexpr OdUInt32 kTypeHandler = 0x56EC0000;
constexpr OdUInt32 kNameKey = 50;
// The bits of the seven flags, in the order Values keeps them.
constexpr int kFlagBits[7] = {6, 0, 1, 2, 3, 4, 5};
// These are indexes into Values::flags, not bit numbers; kFlagBits turns one into the other. With
// only kStart and kUpper set, bits 0 and 4 are on and the stored word is 1 + 16 = 17. The enum and
// kFlagBits must be reordered together.
enum Flag
{
  kAux,
  kStart,
  kEnd,
  kFront,
  kBack,
  kUpper,
  kLower
};

// Looks only at the first attribute under the handler. None at all gives a null pointer, which
// values() takes as "keep the defaults", whereas an object of another class throws
// eNotThatKindOfClass, so every getter built on values() can throw.
template <class T>
OdSmartPtr<T> firstOf(const OdDgElement& e, OdUInt32 handler)
{
  std::vector<OdDgXAttributePtr> found = e.getXAttributeObjects(handler);
  if (found.empty())
    return OdSmartPtr<T>();
  T* x = dynamic_cast<T*>(found.front().get());
  if (!x)
    throw OdError(eNotThatKindOfClass);
  return OdSmartPtr<T>(x);
}

// An absolute tolerance in the units of the stored values, not relative to their size.
constexpr double kChangeTol = 1e-10;

// Whether a setter changed anything: a flag that flipped, a distance that
// moved beyond the tolerance, an origin that moved beyond it. Setting the
// rotation always counts (see setRotation).
bool differs(const OdDgSectionClip::Values& a, const OdDgSectionClip::Values& b)
{
  for (int i = 0; i < 7; ++i)
    if (a.flags[i] != b.flags[i])
      return true;
  const double pairs[5][2] = {{a.upper, b.upper}, {a.lower, b.lower}, {a.front, b.front}, {a.back, b.back},
                              {a.length, b.length}};
  // Both signs of the difference are tested, so a move in either direction counts. A NaN would
  // fail both tests and pass as unchanged; the public setters refuse non-finite numbers before
  // they get here.
  for (const auto& p : pairs)
    if (p[0] - p[1] > kChangeTol || p[0] - p[1] < -kChangeTol)
      return true;
  return a.origin.distanceTo(b.origin) > kChangeTol;
}

OdDgByteArray bytesOf(const OdDgXAttribute& x) { return OdDgByteArray(x.getData().begin(), x.getData().end()); }
} // namespace

OdDgSectionClip::OdDgSectionClip()
{
  initNewRecord(106, 1, true);
  // A 3D graphic element of class 2 whose body, kept as it is read and
  // written, starts as eight zero bytes.
  m_disp.setPropertyBit(11, true);
  m_disp.setElementClass(2);
  rebuildOwnFields(displayHeader().size(), std::vector<OdUInt8>(8, 0));
  m_recordFlags = OdDgRecordFlags::kNewRecord;
  // A new clip carries its values, defaults included, from the start, so
  // that one saved untouched is read back as a clip. A clip read from a
  // file takes over the X-attributes it was stored with and keeps them as
  // read until a value changes.
  store(Values());
}

// Each attribute is read independently: if one is missing, the members it would supply keep the
// defaults of Values. The data attribute has to come first, because the sign of the length is
// worked out against the rotation it holds.
OdDgSectionClip::Values OdDgSectionClip::values() const
{
  Values v;
  if (OdDgSectionClipDataXAttributePtr data = firstOf<OdDgSectionClipDataXAttribute>(*this, kDataHandler))
  {
    const OdUInt32 word = data->getFlagWord();
    for (int i = 0; i < 7; ++i)
      v.flags[i] = ((word >> kFlagBits[i]) & 1u) != 0;
    v.upper = data->getClipDistance1();
    v.lower = data->getClipDistance2();
    v.front = data->getClipDistance3();
    v.back = data->getClipDistance4();
    v.rotation = data->getClipRotation();
  }
  if (OdDgSectionClipDataExtXAttributePtr ext = firstOf<OdDgSectionClipDataExtXAttribute>(*this, kExtHandler))
  {
    v.origin = OdGePoint3d::kOrigin + ext->getExtVector1();
    // The second attribute holds the two end points of the section line, not a length, so the sign
    // has to be recovered from the direction. With no rotation, origin (1,0,0) and length -4, the
    // ends are (1,0,0) and (-3,0,0); the difference has length 4 and points against X, which gives
    // -4 again.
    OdGeVector3d along = ext->getExtVector2() - ext->getExtVector1();
    v.length = along.length();
    // The line runs against the clip's X axis when it leaves it by more
    // than a tenth of a radian.
    if (v.length > 1e-10)
    {
      // Normalizing is only done above 1e-10, which avoids dividing by zero. A shorter line comes
      // back with a length that is not negative, whatever sign was stored.
      along /= v.length;
      const OdGeVector3d x = v.rotation * OdGeVector3d::kXAxis;
      if (along.angleTo(x) > 0.1)
        v.length = -v.length;
    }
  }
  return v;
}

// Writes every value on each call, so the caller must pass a complete Values, normally one
// obtained from values() and then edited. Both attributes are built anew, and the flag word starts
// from zero with just the seven known bits.
void OdDgSectionClip::store(const Values& v)
{
  OdDgSectionClipDataXAttributePtr data = OdDgSectionClipDataXAttribute::createObject();
  OdUInt32 word = 0;
  for (int i = 0; i < 7; ++i)
    if (v.flags[i])
      word |= 1u << kFlagBits[i];
  data->setFlagWord(word);
  data->setClipDistance1(v.upper);
  data->setClipDistance2(v.lower);
  data->setClipDistance3(v.front);
  data->setClipDistance4(v.back);
  data->setClipRotation(v.rotation);
  OdDgSectionClipDataExtXAttributePtr ext = OdDgSectionClipDataExtXAttribute::createObject();
  ext->setExtVector1(v.origin.asVector());
  // The end point depends on origin, rotation and length together. A change to any one of them
  // therefore needs this attribute rewritten, which is why the values are never stored singly.
  ext->setExtVector2((v.origin + (v.rotation * OdGeVector3d::kXAxis) * v.length).asVector());
  std::vector<OdDgXAttributeEntry> added(2);
  added[0].handlerId = kDataHandler;
  added[0].data = bytesOf(*data);
  added[1].handlerId = kExtHandler;
  added[1].data = bytesOf(*ext);
  // The type mark is not in the list of handlers being replaced, so it is added only when absent;
  // otherwise each store would append another one.
  if (!hasXAttribute(kTypeHandler))
  {
    OdDgXAttributeEntry mark;
    mark.handlerId = kTypeHandler;
    mark.xAttributeId = 1;
    mark.data = OdDgByteArray{0x00, 0x00, 0x6D, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
    added.push_back(mark);
  }
  // One step: a set that cannot take the new values keeps the old ones.
  replaceXAttributes({kDataHandler, kExtHandler}, added);
}

// The common path of the setters. Since the current values are read afresh for each call, an edit
// touches only its own member and the others are stored again as they were decoded.
OdResult OdDgSectionClip::change(const std::function<void(Values&)>& edit)
{
  assertWriteEnabled();
  const Values before = values();
  Values v = before;
  edit(v);
  // The value is stored in every case; the element counts as changed only
  // when a value moved beyond the tolerance (or the rotation was set).
  const bool wasModified = isModified();
  const bool moved = differs(before, v);
  store(v);
  if (!moved && !wasModified)
    setModified(false);
  return eOk;
}

// Generates a getter and a setter for one flag; Index is a position in Values::flags. The getter
// decodes the attributes on each call, so code that needs several values is cheaper with one call
// of values().
#define DG_CLIP_BOOL(Get, Set, Index)                                                                                  \
  bool OdDgSectionClip::Get() const { return values().flags[Index]; }                                                  \
  OdResult OdDgSectionClip::Set(bool on)                                                                               \
  {                                                                                                                    \
    return change([&](Values& v) { v.flags[Index] = on; });                                                           \
  }
DG_CLIP_BOOL(getAuxiliaryFlag, setAuxiliaryFlag, kAux)
DG_CLIP_BOOL(getClipStart, setClipStart, kStart)
DG_CLIP_BOOL(getClipEnd, setClipEnd, kEnd)
DG_CLIP_BOOL(getClipUpper, setClipUpper, kUpper)
DG_CLIP_BOOL(getClipLower, setClipLower, kLower)
DG_CLIP_BOOL(getClipFront, setClipFront, kFront)
DG_CLIP_BOOL(getClipBack, setClipBack, kBack)
#undef DG_CLIP_BOOL

#define DG_CLIP_DOUBLE(Get, Set, Member)                                                                               \
  double OdDgSectionClip::Get() const { return values().Member; }                                                      \
  OdResult OdDgSectionClip::Set(double d)                                                                              \
  {                                                                                                                    \
    assertWriteEnabled();                                                                                              \
    if (!std::isfinite(d))                                                                                             \
      return eInvalidInput;                                                                                            \
    return change([&](Values& v) { v.Member = d; });                                                                  \
  }
DG_CLIP_DOUBLE(getFrontDepth, setFrontDepth, front)
DG_CLIP_DOUBLE(getBackDepth, setBackDepth, back)
DG_CLIP_DOUBLE(getUpperOffset, setUpperOffset, upper)
DG_CLIP_DOUBLE(getLowerOffset, setLowerOffset, lower)
DG_CLIP_DOUBLE(getLength, setLength, length)
#undef DG_CLIP_DOUBLE

OdGeMatrix3d OdDgSectionClip::getRotation() const { return values().rotation; }

// Only the 3 by 3 part is checked for finite numbers, because the translation column is discarded
// below. The matrix is not tested for being orthonormal.
OdResult OdDgSectionClip::setRotation(const OdGeMatrix3d& rotation)
{
  assertWriteEnabled();
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      if (!std::isfinite(rotation(r, c)))
        return eInvalidInput;
  OdGeMatrix3d m = rotation;
  for (int r = 0; r < 3; ++r)
    m(r, 3) = 0.0;
  // The section line keeps its signed length along the new X axis.
  const OdResult r = change([&](Values& v) { v.rotation = m; });
  // Has to follow change(), which does not compare rotations and may have just cleared the flag.
  setModified(true);
  return r;
}

OdGePoint3d OdDgSectionClip::getOrigin() const { return values().origin; }

OdResult OdDgSectionClip::setOrigin(const OdGePoint3d& origin)
{
  assertWriteEnabled();
  if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z))
    return eInvalidInput;
  return change([&](Values& v) { v.origin = origin; });
}

OdString OdDgSectionClip::getName() const { return getStringLinkageText(kNameKey); }

// The name is not part of Values, so this bypasses change() and marks the element modified even
// when the text is the same.
OdResult OdDgSectionClip::setName(const OdString& name)
{
  assertWriteEnabled();
  setStringLinkageText(kNameKey, name);
  setModified(true);
  return eOk;
}

// ---------------------------------------------------------------------------
// The clip box.

namespace
{
// Vectors no longer than this count as having no direction, both in unitOrAsIs and in the
// flattening tests of transformRecord.
constexpr double kTol = 1e-10;

// The clip's frame: its axes as the rotation holds them and the rectangle
// of the box in its XY plane.
struct ClipFrame
{
  OdGeVector3d x, y, z;
  OdGePoint3d p[4];
};

// Corners run around the rectangle from the lower edge at the origin's end. With no rotation,
// origin at zero, lower -1, upper 2 and length 10, they are (0,-1,0), (10,-1,0), (10,2,0) and
// (0,2,0). Negative lengths are allowed and put p[1] and p[2] on the other side of the origin.
ClipFrame frameOf(const OdDgSectionClip::Values& v)
{
  ClipFrame f;
  f.x = v.rotation * OdGeVector3d::kXAxis;
  f.y = v.rotation * OdGeVector3d::kYAxis;
  f.z = v.rotation * OdGeVector3d::kZAxis;
  f.p[0] = v.origin + f.y * v.lower;
  f.p[1] = f.p[0] + f.x * v.length;
  f.p[2] = f.p[1] + f.y * (v.upper - v.lower);
  f.p[3] = f.p[2] - f.x * v.length;
  return f;
}

// A vector too short to have a direction is returned unchanged rather than divided by nearly zero.
// Callers can therefore still recognize it by its length.
OdGeVector3d unitOrAsIs(const OdGeVector3d& v)
{
  const double l = v.length();
  return l > kTol ? v / l : v;
}

void drawSegment(OdGiWorldDraw* wd, const OdGePoint3d& a, const OdGePoint3d& b, const OdGeVector3d& normal)
{
  const OdGePoint3d pts[2] = {a, b};
  wd->geometry().polyline(2, pts, &normal, nullptr, -1);
}
} // namespace

// Replaces the contents of the array with eight points: the four corners at the front depth, then
// the same four at the back depth. Depths are measured against Z, so with no rotation and the
// origin at zero a front depth of 3 lies at z = -3.
void OdDgSectionClip::getClipVolumePoints(OdGePoint3dArray& points) const
{
  const Values v = values();
  const ClipFrame f = frameOf(v);
  points.clear();
  for (double depth : {v.front, v.back})
    for (const OdGePoint3d& corner : f.p)
      points.push_back(corner - f.z * depth);
}

// Draws the rectangle in the plane of the origin, without the depths: heavy marks at the corners,
// then thin edges in the line style between them. Without a draw object it returns true and does
// nothing.
bool OdDgSectionClip::subWorldDraw(OdGiWorldDraw* wd) const
{
  if (!wd)
    return true;
  OdGiSubEntityTraits& traits = wd->subEntityTraits();
  const int savedWeight = traits.lineWeight();
  OdDbStub* const savedType = traits.lineType();
  // The traits come back as they were however the drawing ends.
  struct TraitsBack
  {
    OdGiSubEntityTraits& t;
    int weight;
    OdDbStub* type;
    ~TraitsBack()
    {
      t.setLineWeight(weight);
      t.setLineType(type);
    }
  } back{traits, savedWeight, savedType};

  // Stays a default id when there is no database or no line style table; the edges are then drawn
  // with that id's stub.
  OdDgElementId edgeStyle;
  if (OdDgDatabase* db = database())
    if (OdSmartPtr<OdDgLineStyleTable> table = db->getLineStyleTable(kDgOpenForRead))
      edgeStyle = table->getAtEntryId(4, false);

  const Values v = values();
  const ClipFrame f = frameOf(v);
  const double across = v.upper - v.lower;
  // A tenth of the shorter side, so the two marks on one edge cannot meet. For a length of 10 and
  // a height of 3 the marks are 0.3 long. A side of zero gives marks of zero length.
  const double tick = (std::fabs(v.length) > std::fabs(across) ? std::fabs(across) : std::fabs(v.length)) / 10.0;

  const bool plotting = OdGiContextForDgDatabaseToPlotStyleSupport::fromDrawContext(&traits) != nullptr;
  traits.setLineWeight(plotting ? odDgWeightToLineWeight(3) : 3);
  traits.setLineType(nullptr);
  const OdGeVector3d e1 = unitOrAsIs(f.p[1] - f.p[0]);
  const OdGeVector3d e2 = unitOrAsIs(f.p[3] - f.p[0]);
  // The direction of the two marks at each corner, chosen to point into the neighboring edges.
  // Corner 2, opposite corner 0, uses -e1 and -e2. As e1 and e2 are taken from the corners
  // themselves, this also holds when the length is negative.
  const double signs[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
  for (int i = 0; i < 4; ++i)
  {
    drawSegment(wd, f.p[i], f.p[i] + e1 * (signs[i][0] * tick), f.z);
    drawSegment(wd, f.p[i], f.p[i] + e2 * (signs[i][1] * tick), f.z);
  }

  traits.setLineWeight(0);
  traits.setLineType(reinterpret_cast<OdDbStub*>(edgeStyle.stub()));
  // Each edge leaves out the parts already covered by the corner marks: in the example with sides
  // 10 and 3, the long edge runs from 0.3 to 9.7.
  drawSegment(wd, f.p[0] + e1 * tick, f.p[1] - e1 * tick, f.z);
  drawSegment(wd, f.p[1] + e2 * tick, f.p[2] - e2 * tick, f.z);
  drawSegment(wd, f.p[2] - e1 * tick, f.p[3] + e1 * tick, f.z);
  drawSegment(wd, f.p[3] - e2 * tick, f.p[0] + e2 * tick, f.z);
  return true;
}

// Moves the clip by transforming points at the ends of its distances and measuring them again,
// because the stored rotation has unit axes and cannot carry a scale. The new axes and origin are
// worked out separately.
OdResult OdDgSectionClip::transformRecord(const OdGeMatrix3d& xform)
{
  Values v = values();
  OdGeVector3d x = unitOrAsIs(v.rotation * OdGeVector3d::kXAxis);
  OdGeVector3d y = unitOrAsIs(v.rotation * OdGeVector3d::kYAxis);
  OdGeVector3d z = unitOrAsIs(v.rotation * OdGeVector3d::kZAxis);
  // Built from the old axes and origin, so this must come before x, y and z are overwritten.
  // Depths are taken along plus Z although the box lies along minus Z; only the distance from the
  // origin is used, and that is the same on both sides.
  OdGePoint3d ends[5] = {v.origin + y * v.upper, v.origin + y * v.lower, v.origin + x * v.length,
                         v.origin + z * v.front, v.origin + z * v.back};
  const OdGePoint3d origin = xform * v.origin;
  for (OdGePoint3d& p : ends)
    p = xform * p;

  // The images of the world axes, used to find out whether the transform flattens one of them.
  const OdGeVector3d cols[3] = {xform * OdGeVector3d::kXAxis, xform * OdGeVector3d::kYAxis,
                                xform * OdGeVector3d::kZAxis};
  const bool full = cols[0].length() > kTol && cols[1].length() > kTol && cols[2].length() > kTol;
  if (full)
  {
    x = unitOrAsIs(xform * x);
    y = unitOrAsIs(xform * y);
    z = unitOrAsIs(xform * z);
  }
  else
  {
    // A transform that flattens an axis: the frame is rebuilt from the
    // axes it keeps.
    x = unitOrAsIs(cols[0]);
    y = unitOrAsIs(cols[1]);
    z = unitOrAsIs(cols[2]);
    // At least one axis is short in this branch, so k is 1, 2 or 3. Flattening Z alone gives k = 1
    // and z = x cross y; for an unrotated clip with a front depth of 5, the depth then becomes 0
    // while the frame still has three axes.
    const bool shortX = x.length() <= kTol, shortY = y.length() <= kTol, shortZ = z.length() <= kTol;
    const int k = int(shortX) + int(shortY) + int(shortZ);
    if (k == 1)
    {
      if (shortX)
        x = y.crossProduct(z);
      else if (shortY)
        y = x.crossProduct(z);
      else
        z = x.crossProduct(y);
    }
    else if (k == 2)
    {
      // Only one direction is left, so a perpendicular is picked for the second axis and a cross
      // product gives the third. The turn of the clip about the remaining axis is not preserved.
      if (!shortX)
      {
        y = x.perpVector();
        z = x.crossProduct(y);
      }
      else if (!shortY)
      {
        x = y.perpVector();
        z = x.crossProduct(y);
      }
      else
      {
        x = z.perpVector();
        y = x.crossProduct(z);
      }
    }
    else
    {
      // Nothing has a direction any more, so the frame falls back to the world axes; the distances
      // are still measured from the collapsed points.
      x = OdGeVector3d::kXAxis;
      y = OdGeVector3d::kYAxis;
      z = OdGeVector3d::kZAxis;
    }
  }
  OdGeMatrix3d rotation;
  rotation.setCoordSystem(OdGePoint3d::kOrigin, x, y, z);
  // A distance has no sign, so the old sign is carried over: a lower offset of -2 under a uniform
  // scale of 3 becomes -6. A mirroring shows up in the axes instead, not in these signs.
  const auto signedDistance = [&](double old, const OdGePoint3d& end) {
    const double d = origin.distanceTo(end);
    return old < 0.0 ? -d : d;
  };
  v.upper = signedDistance(v.upper, ends[0]);
  v.lower = signedDistance(v.lower, ends[1]);
  v.length = signedDistance(v.length, ends[2]);
  v.front = signedDistance(v.front, ends[3]);
  v.back = signedDistance(v.back, ends[4]);
  v.rotation = rotation;
  v.origin = origin;
  // The origin, rotation and distances are all replaced before this single store, so the section
  // line's end point is computed from the new set only.
  store(v);
  setModified(true);
  return eOk;
}

// Scales about the world origin: with a factor of 2, an origin of (1,2,3) moves to (2,4,6) and a
// length of -5 becomes -10. The rotation is left alone.
void OdDgSectionClip::scaleProperties(double factor)
{
  Values v = values();
  v.front *= factor;
  v.back *= factor;
  v.upper *= factor;
  v.lower *= factor;
  v.length *= factor;
  v.origin.set(v.origin.x * factor, v.origin.y * factor, v.origin.z * factor);
  store(v);
  // The common scaling of patterns, thickness and units; the line-style
  // scale of the clip's outline is not one of its lengths and stays.
  const double lineStyleScale = m_lineStyleScale;
  const bool lineStyleChanged = m_lineStyleChanged;
  OdDgGraphicsElement::scaleProperties(factor);
  m_lineStyleScale = lineStyleScale;
  m_lineStyleChanged = lineStyleChanged;
}
