// What a transform does to the values an element keeps beside its geometry
// (hatch patterns, thickness, line-style widths and scale), and the head of
// the record as it is prepared for storing.
#include "elements/DgElement.h"

#include <algorithm>
#include <cmath>

#include "elements/DgAttributeLinkage.h"
#include "elements/DgComplexTree.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgElementHooks.h"
#include "OdDoubleToInt.h"
#include "OdGeMatrix3d.h"
#include "OdGeVector3d.h"
#include "OdGiBaseVectorizer.h"

namespace
{
const OdUInt16 kLineStyleModLinkage = 0x79F9;
const OdUInt16 kThicknessLinkage = 0x56D4;
const OdUInt16 kComplexComponent = 0x4000;
const double kUnitTol = 1e-10;

bool differsFromOne(double v) { return std::fabs(v - 1.0) > kUnitTol; }

// Whether the transform keeps the length of each unit axis, in which case
// nothing measured in model units changes (rotations, translations,
// mirrors).
bool keepsAxisLengths(const OdGeMatrix3d& m)
{
  const OdGeVector3d axes[3] = {OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, OdGeVector3d::kZAxis};
  for (const OdGeVector3d& a : axes)
  {
    OdGeVector3d v = a;
    v.transformBy(m);
    if (differsFromOne(v.length()))
      return false;
  }
  return true;
}

// The largest stretch of the transform within the plane of `normal`.
double inPlaneScale(const OdGeMatrix3d& m, const OdGeVector3d& normal)
{
  OdGeVector3d p = normal.perpVector();
  OdGeVector3d q = normal.crossProduct(p);
  p.transformBy(m);
  q.transformBy(m);
  return std::max(p.length(), q.length());
}

// The element's scale under the transform. 2D elements (properties bit
// 0x0800 clear) lie in the XY plane; a 3D element without a plane takes
// its larger X or Y stretch when the Z axis stays on an axis, else the
// transform's overall scale.
double elementScale(const CDGDispHeader& disp, const OdGeMatrix3d& m, const OdGeVector3d* normal)
{
  if ((disp.getProperties() & OdDgRecord::k3dProperty) == 0)
    return inPlaneScale(m, OdGeVector3d::kZAxis);
  if (normal && !normal->isZeroLength())
    return inPlaneScale(m, normal->normal());
  OdGeVector3d x = OdGeVector3d::kXAxis, y = OdGeVector3d::kYAxis, z = OdGeVector3d::kZAxis;
  x.transformBy(m);
  y.transformBy(m);
  z.transformBy(m);
  if (z.isParallelTo(OdGeVector3d::kXAxis) || z.isParallelTo(OdGeVector3d::kYAxis) ||
      z.isParallelTo(OdGeVector3d::kZAxis))
    return std::max(x.length(), y.length());
  return m.scale();
}
} // namespace

void OdDgElement::adaptToTransform(const OdGeMatrix3d& xform)
{
  OdGeVector3d normal;
  const bool planar = getTransformPlaneNormal(normal);
  adaptToTransform(xform, planar ? &normal : nullptr);
}

void OdDgElement::adaptToTransform(const OdGeMatrix3d& xform, const OdGeVector3d* normal)
{
  if (!m_disp.hasDisplayBlock() || keepsAxisLengths(xform))
    return;
  assertWriteEnabled(false, false);
  const double s = elementScale(m_disp, xform, normal);
  if (!std::isfinite(s))
    return;

  if (differsFromOne(s) && getHatchPatternCount() > 0)
    if (const OdDgPatternLinkageCodec* codec = odDgPatternLinkageCodec())
    {
      for (OdDgHatchPatternEntry& p : m_caches->patterns)
        if (!p.pattern.isNull())
          codec->scale(p, s);
      m_caches->patternsChanged = true;
    }

  const OdDgDatabase* db = database();
  const bool withElement = !db || !db->appServices() || db->appServices()->getScaleLineStylesWithElement();
  const double widthFactor = withElement ? s : m_scaleValue;
  const double styleFactor = s * m_scaleValue;

  // The line-style widths and scale live in the line-style modification
  // linkage, a linkage kind's; without it only the element's own scale.
  if (auto scaleModification = odDgElementHooks().scaleLineStyleModification)
    scaleModification(*this, widthFactor, styleFactor, withElement, m_lineStyleScale, m_lineStyleChanged);
  else if (withElement && differsFromOne(styleFactor))
  {
    m_lineStyleScale *= styleFactor;
    m_lineStyleChanged = true;
  }

  scaleThickness(s);
}

OdResult OdDgElement::afterTransformScale(const OdGeMatrix3d& xform)
{
  OdGeVector3d normal;
  const bool planar = getTransformPlaneNormal(normal);
  return afterTransformScale(xform, planar ? &normal : nullptr);
}

OdResult OdDgElement::afterTransformScale(const OdGeMatrix3d& xform, const OdGeVector3d* normal)
{
  if (!m_disp.hasDisplayBlock() || keepsAxisLengths(xform))
    return eOk;
  if ((m_disp.getProperties() & OdDgRecord::k3dProperty) == 0 || !normal || normal->isZeroLength())
    return eOk;
  const std::vector<const OdDgLinkageBytes*> found = linkages().linkages(kThicknessLinkage);
  if (found.empty())
    return eOk;
  OdGeVector3d n = normal->normal();
  const double inPlane = inPlaneScale(xform, n);
  n.transformBy(xform);
  const double along = n.length();
  if (!std::isfinite(along))
    return eOk;
  assertWriteEnabled(false, false);
  // The extrusion runs along the normal: its depth follows how far the
  // transform stretches the normal, not the in-plane scale the cached value
  // was just given.
  if (inPlane > 0.0 && std::isfinite(inPlane))
    scaleThickness(along / inPlane);
  std::vector<OdDgLinkageBytes> rewritten;
  bool changed = false;
  for (const OdDgLinkageBytes* b : found)
  {
    OdDgLinkageBytes data;
    const auto scaleThicknessLinkage = odDgElementHooks().scaleThicknessLinkage;
    if (!scaleThicknessLinkage || !scaleThicknessLinkage(*b, along, data))
    {
      if (b->size() < 4)
        return eOk;
      rewritten.emplace_back(b->begin() + 4, b->end());
      continue;
    }
    rewritten.push_back(data);
    changed = true;
  }
  if (!changed)
    return eOk;
  removeLinkages(kThicknessLinkage);
  for (const OdDgLinkageBytes& d : rewritten)
    addRawLinkage(kThicknessLinkage, d.data(), d.size());
  return eOk;
}

bool OdDgElement::drawnStoredRange(OdInt64 lowAndSizes[6]) const
{
  if (!m_disp.hasDisplayBlock())
    return false;
  // An element whose range was never computed shows nothing, so it could
  // never be given one: it is measured with a placeholder range, and its
  // head is put back as it was however the drawing ends.
  struct KeepHead
  {
    CDGDispHeader& disp;
    const CDGDispHeader saved;
    ~KeepHead() { disp = saved; }
  } keep{const_cast<CDGDispHeader&>(m_disp), m_disp};
  if (!m_disp.hasDefinedRange())
  {
    const OdInt64 placeholder[6] = {0, 0, 0, 0, 0, 0};
    keep.disp.setRange(placeholder, false);
  }
  OdGiExtCalc calc;
  calc.setRegenType(kOdGiForExtents);
  calc.draw(this);
  OdGeExtents3d drawn;
  if (!calc.getExtents(drawn) || !drawn.isValidExtents())
    return false;
  // A range the stored integers cannot hold (its low corner or its sizes
  // past 2^63) is not stored: the element keeps the range it had.
  const OdGePoint3d lo = drawn.minPoint(), hi = drawn.maxPoint();
  const double corners[6] = {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z};
  OdInt64 made[6];
  for (int i = 0; i < 3; ++i)
  {
    const double low = std::floor(corners[i]);
    if (!odDoubleToInt(low, made[i]) || !odDoubleToInt(std::ceil(corners[3 + i] - low), made[3 + i]))
      return false;
  }
  std::copy(made, made + 6, lowAndSizes);
  return true;
}

void OdDgElement::updateRangeFromExtents()
{
  // A child's range is part of what its owner draws: children first, the
  // erased ones too (they come back with the range they had).
  for (const OdDgElementId& child : childIds())
  {
    OdDgElementPtr c = child.openObject(kDgForRead, true);
    if (!c.isNull() && c.get() != this)
      c->updateRangeFromExtents();
  }
  if (!m_disp.hasDisplayBlock())
    return;
  if (m_disp.hasDefinedRange())
    return;
  OdInt64 range[6];
  if (!drawnStoredRange(range))
    return;
  // The low corner and the sizes fit the stored integers; the high corner
  // they add up to must too, or a reader of the range overflows.
  const double limit = std::ldexp(1.0, 63);
  for (int i = 0; i < 3; ++i)
    if (static_cast<double>(range[i]) + static_cast<double>(range[3 + i]) >= limit)
      return;
  // Derived from what the element already holds, as the write preparation
  // does: no write access asked (children are opened for read), the
  // record bytes follow.
  if (m_disp.setRange(range, false) == eOk)
    syncHeaderBytes();
}

bool OdDgElement::complexComponentBit(bool& known) const
{
  known = false;
  if (m_ownerId.isNull())
    return false;
  const OdDgElementStub* stub = m_ownerId.stub();
  if (!stub || stub->hasFlag(OdDgStubFlags::kRestorePending) || !stub->object.get())
    return false;
  const OdDgElement* owner = dynamic_cast<const OdDgElement*>(stub->object.get());
  if (!owner || owner == this)
    return false;
  known = true;
  return owner->keepsComponents();
}

void OdDgElement::updateHeaderForWrite(OdUInt32 attributeOffset, OdUInt32 elementSize)
{
  OdInt64 range[6];
  if (dynamic_cast<const OdDgGraphicsElement*>(this) && drawnStoredRange(range))
    m_disp.setRange(range, true);
  bool known = false;
  const bool component = complexComponentBit(known);
  if (known)
    m_disp.flags = static_cast<OdUInt16>(component ? (m_disp.flags | kComplexComponent)
                                                   : (m_disp.flags & ~kComplexComponent));
  // Sizes below the 4 bytes the counts leave out count as none rather than
  // wrapping round to a record of gigabytes.
  m_disp.attributeOffset = attributeOffset < 4u ? 0u : (attributeOffset - 4u) / 2u;
  m_disp.wordsToFollow = elementSize < 4u ? 0u : (elementSize - 4u) / 2u;
  m_header.flags = m_disp.flags;
  m_header.attributeOffset = m_disp.attributeOffset;
  m_header.wordsToFollow = m_disp.wordsToFollow;
  syncHeaderBytes();
}

OdResult odDgTransformComponent(const OdDgElement& parent, OdDgElement& component, const OdGeMatrix3d& xform)
{
  struct Lend
  {
    OdDgElement& to;
    const double own;
    Lend(OdDgElement& e, double lent) : to(e), own(e.getScaleValue()) { e.setScaleValue(lent); }
    ~Lend() { to.setScaleValue(own); }
    Lend(const Lend&) = delete;
    Lend& operator=(const Lend&) = delete;
  } lend(component, parent.getScaleValue());
  return component.transformBy(xform);
}

namespace
{
// Write access to an element held in memory only for one edit.
struct OpenedForWrite
{
  OdDgElement& element;
  const OdDgOpenMode mode;
  explicit OpenedForWrite(OdDgElement& e) : element(e), mode(e.openMode()) { e.setOpenMode(kDgForWrite); }
  ~OpenedForWrite() { element.setOpenMode(mode); }
  OpenedForWrite(const OpenedForWrite&) = delete;
  OpenedForWrite& operator=(const OpenedForWrite&) = delete;
};
} // namespace

void OdDgElement::transformGeometryCacheCell(const OdGeMatrix3d& xform)
{
  OdDgElementPtr cell = getGeometryCacheCell();
  if (cell.isNull() || cell.get() == this)
    return;
  OpenedForWrite open(*cell);
  odDgTransformComponent(*this, *cell, xform);
}

OdResult OdDgElement::applyModelUnitScale(double factor)
{
  if (factor == 0.0 || !std::isfinite(factor))
    return eInvalidInput;
  return transformBy(OdGeMatrix3d::scaling(factor));
}

OdResult OdDgElement::scaleOwnFields(double factor, const std::function<OdResult()>& scaleFields)
{
  if (factor == 0.0 || !std::isfinite(factor))
    return eInvalidInput;
  const OdGeMatrix3d scaling = OdGeMatrix3d::scaling(factor);
  const OdResult scaled = scaleFields();
  if (scaled != eOk)
    return scaled;
  // The same values in other units: the sizes beside the fields take the
  // factor as they are (scaleProperties), not a transform's reading of
  // them, and a geometry cache cell and the stored range follow.
  scaleProperties(factor);
  transformGeometryCacheCell(scaling);
  followStoredRange(scaling);
  return eOk;
}

bool OdDgElement::getSamplePoints(OdGePoint3dArray&, bool, double) const { return false; }

OdResult OdDgElement::applyUnitScale(double factor, bool components)
{
  if (factor == 0.0 || !std::isfinite(factor))
    return eInvalidInput;
  OdDgElementPtr cell = getGeometryCacheCell();
  if (!cell.isNull() && cell.get() != this)
  {
    OpenedForWrite open(*cell);
    cell->applyUnitScale(factor);
  }
  if (components)
  {
    // One walk from the top, each component scaling only its own sizes: a
    // call per level of nesting would let a deep cell exhaust the stack.
    // Components still waiting for their record read their sizes in the
    // element's units when they load.
    odDgVisitDescendants(
        *this, true,
        [factor](OdDgElement& component) {
          OdDgDatabase* db = component.database();
          if (db && component.isDBRO())
          {
            OdDgElementPtr writable = db->openForWrite(component.elementId());
            if (!writable.isNull())
            {
              writable->applyUnitScale(factor);
              return;
            }
          }
          OpenedForWrite open(component);
          component.applyUnitScale(factor);
        },
        true);
  }
  scaleProperties(factor);
  return eOk;
}
