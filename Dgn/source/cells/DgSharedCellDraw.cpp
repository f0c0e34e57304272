// Drawing of shared cell references: the definition under the reference's
// placement, inside its boundary clip, with its symbology overrides handed
// to the definition's elements through the draw flags.
#include "elements/DgElement.h"

#include <cmath>

#include "database/DgDatabase.h"
#include "levels/DgElementDrawSymbology.h"
#include "extensions/DgExtensionClasses.h"
#include "registry/DgExtensionRegistries.h"
#include "linkages/DgLinkageKinds.h"
#include "cells/DgSharedCellBoundaryClip.h"
#include "cells/DgSharedCellRecord.h"
#include "linkages/DgValueLinkages.h"
#include "OdError.h"
#include "OdGeMatrix2d.h"
#include "OdGiDrawable.h"
#include "cells/DgSharedCellElements.h"

typedef OdDgSharedCellReferenceRecord Rec;

namespace
{
// Read by firstClip and replaced as a whole by setClipBoundary.
constexpr OdUInt16 kBoundaryClipLinkage = 0x56DC;
// Draw flags the definition's elements read while a reference draws them.
constexpr OdUInt32 kTakeColor = 0x01;
// The values are separate bits and are combined: a reference overriding colour and weight gives
// 0x01 | 0x02 = 0x03.
constexpr OdUInt32 kTakeWeight = 0x02;
constexpr OdUInt32 kTakeStyle = 0x04;
constexpr OdUInt32 kTakeStyleModifiers = 0x08;
constexpr OdUInt32 kTakeLevel = 0x10;

// Returns the first boundary clip linkage, or null if there is none. One that carries the id but
// reads as another class throws instead of being passed over.
OdSmartPtr<OdDgBoundaryClipLinkageImpl> firstClip(const OdDgElement& e)
{
  if (!e.hasLinkage(kBoundaryClipLinkage))
    return OdSmartPtr<OdDgBoundaryClipLinkageImpl>();
  for (const OdDgLinkageBytes* raw : e.linkages().linkages(kBoundaryClipLinkage))
  {
    OdDgAttributeLinkagePtr l = odDgCreateLinkage(raw->data(), raw->size());
    OdSmartPtr<OdDgBoundaryClipLinkageImpl> clip = OdDgBoundaryClipLinkageImpl::cast(l.get());
    if (clip.isNull())
      throw OdError(eNotThatKindOfClass);
    return clip;
  }
  return OdSmartPtr<OdDgBoundaryClipLinkageImpl>();
}

// The draw flags of the reference's overrides for a drawing through
// `context`.
OdUInt32 overrideDrawFlags(const OdDgSharedCellReference& e, const Rec& r, const OdGiContext* context)
{
  const Rec::DrawOverrides o = r.getDrawOverrides(OdGiContextForDgDatabase::fromContext(const_cast<OdGiContext*>(context)),
                                                  e.getSymbologyCache(), e.database());
  OdUInt32 flags = 0;
  if (o.level)
    flags |= kTakeLevel;
  if (o.color)
    flags |= kTakeColor;
  if (o.weight)
    flags |= kTakeWeight;
  if (o.style)
    flags |= kTakeStyle;
  if (o.styleModifiers)
    flags |= kTakeStyleModifiers;
  return flags;
}

// Sets the draw flags for the definition's elements and puts the old ones
// back on every way out.
class DrawFlagsScope
{
public:
  // Dropping the style clears only the bits inherited from outside; the reference's own overrides
  // are added afterwards and stay. Saved flags of 0x07 with the style dropped become 0x03, and a
  // level override of 0x10 makes that 0x13.
  DrawFlagsScope(OdGiSubEntityTraits& traits, OdUInt32 overrides, bool dropStyle)
      : m_traits(traits), m_saved(traits.drawFlags())
  {
    OdUInt32 flags = m_saved;
    if (dropStyle)
      flags &= ~(kTakeStyle | kTakeStyleModifiers);
    traits.setDrawFlags(flags | overrides);
  }
  ~DrawFlagsScope() { m_traits.setDrawFlags(m_saved); }

private:
  OdGiSubEntityTraits& m_traits;
  OdUInt32 m_saved;
};

// Gives the number of UORs in one working unit of the reference's model. Without a model, or with
// a factor that is not finite and positive, it gives 1.0, so callers can multiply without
// checking.
double unitsFactor(const OdDgSharedCellReference& e)
{
  OdDgElementId modelId = e.getRootModelId();
  // A reference not yet placed in a model borrows the units of the active
  // model of its database, unless told not to.
  if (modelId.isNull() && e.database() && e.elementId().getHandle() == 0 && !e.getNoActiveModelScale())
    modelId = e.database()->getActiveModelId();
  OdDgElementPtr m = modelId.openObject();
  const OdDgModel* model = dynamic_cast<const OdDgModel*>(m.get());
  if (!model)
    return 1.0;
  const double f = model->convertWorkingUnitsToUORs(1.0);
  return std::isfinite(f) && f > 0.0 ? f : 1.0;
}
} // namespace

// Returns the placement, adjusted when the drawing's annotation scale differs from the reference's
// own.
OdGeMatrix3d odDgSharedCellDrawPlacement(const OdDgSharedCellReference& reference, const Rec& fields,
                                         const OdGiCommonDraw* context)
{
  const OdGeMatrix3d p = fields.placement();
  if (!OdDgGraphicsElement::usesAnnotationScale(&reference, context))
    return p;
  const double s = OdDgGraphicsElement::getDrawAnnotationScale(&reference, context);
  double a = reference.getAnnotationScale();
  // A scale of zero or one that is not finite counts as 1, which keeps the division below
  // meaningful.
  if (!(std::fabs(a) > 1e-10) || !std::isfinite(a))
    a = 1.0;
  if (!std::isfinite(s) || std::fabs(s - a) <= 1e-10)
    return p;
  // Only the ratio is applied, since the placement stands unchanged when both scales agree: an own
  // scale of 2 drawn at 10 enlarges by 5. Scaling about the origin of the reference keeps its
  // insertion point in place.
  return OdGeMatrix3d::scaling(s / a, fields.origin) * p;
}

OdUInt32 OdDgSharedCellReference::subSetAttributes(OdGiSubEntityTraits* traits) const
{
  const OdUInt32 result = OdDgGraphicsElement::subSetAttributes(traits);
  const Rec& r = referenceRecord();
  // A class map of 0 leaves the traits as the base class set them; subWorldDraw draws nothing for
  // such a reference either.
  if (r.classMap == 0)
    return result;
  if (traits)
  {
    const double f = unitsFactor(*this);
    const bool styleOverride = r.getOverride(Rec::kStyleOverride);
    // True widths are given in working units: the definition draws in
    // UORs, so they grow by the model's factor (a constant width its start
    // width, a tapered one both).
    const OdGiDgLinetypeModifiers* given = styleOverride ? traits->lineStyleModifiers() : nullptr;
    // Traits still holding the ones scaled here are not scaled twice.
    if (given && given != m_drawModifiers.get() && given->getTrueWidthFlag() &&
        given->getWidthMode() != OdGiDgLinetypeModifiers::kLsNoWidth)
    {
      // Kept in place: other traits may still point at it.
      if (!m_drawModifiers)
        m_drawModifiers = std::make_shared<OdGiDgLinetypeModifiers>();
      *m_drawModifiers = *given;
      // With 1000 UORs to the working unit, a start width of 0.5 becomes 500.
      m_drawModifiers->setStartWidth(given->getStartWidth() * f);
      if (given->getWidthMode() == OdGiDgLinetypeModifiers::kLsWidthTapered)
        m_drawModifiers->setEndWidth(given->getEndWidth() * f);
      // The traits receive a bare pointer, so the modifiers live in a member and not on the stack.
      traits->setLineStyleModifiers(m_drawModifiers.get());
    }
    // The model's factor applies with or without a style override; the reference's own scale joins
    // in only with one.
    traits->setLineTypeScale(styleOverride ? getLineStyleScale() * f : f);
  }
  return result | 0x4;
}

// Returns true only if a boundary was pushed, and the caller must then pop exactly one.
bool OdDgSharedCellReference::pushClipBoundary(OdGiWorldDraw* wd) const
{
  OdGiClipBoundary boundary;
  OdGiExtendedClipBoundary loops;
  if (!getClipBoundary(boundary, &loops, true))
    return false;
  wd->geometry().pushClipBoundary(&boundary, &loops);
  return true;
}

bool OdDgSharedCellReference::subWorldDraw(OdGiWorldDraw* wd) const
{
  if (!wd)
    return true;
  // Copied, so the values stay fixed while the clip, the definition and its elements are handled
  // below.
  const Rec r = referenceRecord();
  if (r.classMap == 0 || r.instanceWord != 0)
    return true;
  // View-independent references face the view: drawn by viewportDraw.
  if (displayHeader().getPropertyBit(12) && wd->regenType() != kOdGiForExtents)
    return false;
  OdGeMatrix3d p = odDgSharedCellDrawPlacement(*this, r, wd);
  // A flat reference draws with a Z axis as long as its shorter plane
  // axis, so that what its definition holds in depth keeps its proportion.
  const bool threeD = !displayHeader().hasDisplayBlock() || displayHeader().getPropertyBit(11);
  OdDgElementPtr m = getRootModelId().openObject();
  const OdDgModel* model = dynamic_cast<const OdDgModel*>(m.get());
  if (!(threeD && (!model || model->getFlagBit0())))
  {
    // The columns of the matrix are the images of the three axes, so their lengths are the scales
    // along them.
    const OdGeVector3d x(p(0, 0), p(1, 0), p(2, 0));
    const OdGeVector3d y(p(0, 1), p(1, 1), p(2, 1));
    OdGeVector3d z(p(0, 2), p(1, 2), p(2, 2));
    const double len = std::min(x.length(), y.length());
    if (z.length() > 1e-10 && std::isfinite(len))
    {
      // With X of length 2, Y of 3 and Z of 1, Z is stretched to 2. Its direction is kept, and a Z
      // of no length is left alone because it has none.
      z *= len / z.length();
      p(0, 2) = z.x;
      p(1, 2) = z.y;
      p(2, 2) = z.z;
    }
  }
  // Pushed before the placement because getClipBoundary has already applied the reference's
  // transformation and origin to the points; under the placement they would be moved twice. The
  // pops below run in the opposite order.
  const bool clipped = pushClipBoundary(wd);
  wd->geometry().pushModelTransform(p);
  OdDgSharedCellDefinitionPtr def;
  try
  {
    // An error here leaves the definition null: nothing is drawn, but the transform and clip are
    // still popped.
    def = findDefinition();
  }
  catch (const OdError&)
  {
  }
  if (!def.isNull())
  {
    // Both helpers live in this block, so the draw flags are back to their old value before the
    // stacks are popped.
    DrawFlagsScope flags(wd->subEntityTraits(), overrideDrawFlags(*this, r, wd->context()), m_dropStyleOverrides);
    const OdDgContextSymbologyFix printing(&wd->subEntityTraits(), false, wd->context());
    wd->geometry().draw(def.get());
  }
  wd->geometry().popModelTransform();
  if (clipped)
    wd->geometry().popClipBoundary();
  return true;
}

void OdDgSharedCellReference::subViewportDraw(OdGiViewportDraw* vd) const
{
  if (!vd)
    return;
  const Rec r = referenceRecord();
  const OdGeMatrix3d eye = vd->viewport().getEyeToWorldTransform();
  OdGeVector3d axes[3];
  const OdGeVector3d unit[3] = {OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, OdGeVector3d::kZAxis};
  for (int i = 0; i < 3; ++i)
  {
    // The columns are the view's axes in world space. They are brought to unit length so the
    // view's scale does not resize the cell; a column without a usable length falls back to the
    // world axis.
    axes[i] = OdGeVector3d(eye(0, i), eye(1, i), eye(2, i));
    const double len = axes[i].length();
    axes[i] = len > 0.0 && std::isfinite(len) ? axes[i] / len : unit[i];
  }
  OdGeMatrix3d rot;
  rot.setCoordSystem(OdGePoint3d::kOrigin, axes[0], axes[1], axes[2]);
  // Read from right to left: the reference's own transformation, then the turn to face the view,
  // then the move to its origin.
  const OdGeMatrix3d p = OdGeMatrix3d::translation(r.origin.asVector()) * rot * r.transformation;
  vd->geometry().pushModelTransform(p);
  OdDgSharedCellDefinitionPtr def;
  try
  {
    def = findDefinition();
  }
  catch (const OdError&)
  {
  }
  if (!def.isNull())
  {
    DrawFlagsScope flags(vd->subEntityTraits(), overrideDrawFlags(*this, r, vd->context()), false);
    const OdDgContextSymbologyFix printing(&vd->subEntityTraits(), false, vd->context());
    vd->geometry().draw(def.get());
  }
  vd->geometry().popModelTransform();
}

// Turns the stored clip points into the coordinates the reference is placed in: the clip's matrix
// and offset first, then the reference's transformation and origin. Returns false, with the
// boundary untouched, when there is no clip linkage.
bool OdDgSharedCellReference::getClipBoundary(OdGiClipBoundary& boundary, OdGiExtendedClipBoundary* loops,
                                              bool extended) const
{
  OdSmartPtr<OdDgBoundaryClipLinkageImpl> clip = firstClip(*this);
  if (clip.isNull())
    return false;
  const Rec& r = referenceRecord();
  const OdGePoint3d d = clip->getOffsetPoint();
  const OdGeMatrix2d r2 = clip->getTransformation();
  OdArray<OdGePoint2d> points;
  OdArray<OdInt32> counts;
  OdInt32 inLoop = 0;
  auto closeLoop = [&]() {
    // The first loop gets a positive count and later ones negative counts: loops of 4 and 3 points
    // give 4 and -3.
    counts.push_back(counts.empty() ? inLoop : -inLoop);
    inLoop = 0;
  };
  const OdUInt32 n = clip->getPointsCount();
  for (OdUInt32 i = 0; i < n; ++i)
  {
    OdGePoint2d q = clip->getPointAt(i);
    q.transformBy(r2);
    q.x += d.x;
    q.y += d.y;
    // A point with a coordinate beyond 1e100 is no corner but a separator that ends the current
    // loop, so it is not added to the points.
    if (q.x > 1e100 || q.y > 1e100)
    {
      closeLoop();
      continue;
    }
    OdGePoint3d w(q.x, q.y, 0.0);
    w.transformBy(r.transformation);
    w += r.origin.asVector();
    points.push_back(OdGePoint2d(w.x, w.y));
    ++inLoop;
  }
  if (inLoop > 2)
    closeLoop();
  boundary.m_vNormal = OdGeVector3d::kZAxis;
  boundary.m_ptPoint = OdGePoint3d::kOrigin;
  if (extended && loops && !counts.empty())
  {
    loops->m_loopCounts = counts;
    loops->m_loopPoints = points;
  }
  // The plain boundary holds every point too: it clips where the loops
  // are not used.
  boundary.m_Points = points;
  // Identity matrices, as the points have already been through the placement.
  boundary.m_xToClipSpace = OdGeMatrix3d();
  boundary.m_xInverseBlockRefXForm = OdGeMatrix3d();
  boundary.m_bClippingFront = false;
  boundary.m_bClippingBack = false;
  boundary.m_bDrawBoundary = false;
  return true;
}

// Takes the points back through the steps of getClipBoundary in reverse and stores them in a new
// linkage. A transformation or clip matrix that cannot be inverted returns eInvalidInput before
// any linkage is touched.
OdResult OdDgSharedCellReference::setClipBoundary(const OdGiClipBoundary& boundary)
{
  assertWriteEnabled();
  const Rec& r = referenceRecord();
  OdGeMatrix3d mi;
  if (!r.transformation.inverse(mi, 1e-12))
    return eInvalidInput;
  const OdGeMatrix3d& x = boundary.m_xInverseBlockRefXForm;
  // The translation of the given matrix, taken into the reference's own coordinates, becomes the
  // stored offset.
  OdGePoint3d t0(x(0, 3), x(1, 3), x(2, 3));
  t0.transformBy(mi);
  OdGeMatrix2d rot;
  rot(0, 0) = x(0, 0);
  rot(0, 1) = x(0, 1);
  rot(1, 0) = x(1, 0);
  rot(1, 1) = x(1, 1);
  OdGeMatrix2d ri;
  if (!rot.inverse(ri, 1e-12))
    return eInvalidInput;
  OdSmartPtr<OdDgBoundaryClipLinkageImpl> clip = OdDgBoundaryClipLinkageImpl::createObject();
  if (clip.isNull())
    throw OdError(eNotInitializedYet);
  clip->setOffsetPoint(t0);
  clip->setTransformation(rot);
  const OdGePoint3d& o = r.origin;
  const OdGePoint3d& b = boundary.m_ptPoint;
  for (const OdGePoint2d& p : boundary.m_Points)
  {
    // With identity matrices, m_ptPoint at zero, an origin at x = 10 and an offset of 2, a point
    // at x = 15 becomes 5 here and is stored as 3. Reading it back gives 3 + 2 + 10 = 15.
    OdGePoint3d u(p.x - o.x - b.x, p.y - o.y - b.y, -o.z - b.z);
    u.transformBy(mi);
    OdGePoint2d s(u.x - t0.x, u.y - t0.y);
    s.transformBy(ri);
    clip->addPoint(s);
  }
  OdDgLinkageBytes data;
  clip->getData(data);
  // The new bytes are ready before the old linkages go, and all with this id are removed, since
  // firstClip would otherwise still find an old one first.
  removeLinkages(kBoundaryClipLinkage);
  return addRawLinkage(kBoundaryClipLinkage, data.data(), data.size());
}

bool odDgSharedCellReferenceClipBoundary(const OdDgElement* element, OdGiClipBoundary& boundary)
{
  const OdDgSharedCellReference* ref = dynamic_cast<const OdDgSharedCellReference*>(element);
  if (!ref)
    return false;
  // Works on a copy, so the caller's boundary changes only on success. Without loops to fill, the
  // points of all loops arrive in the one plain list.
  OdGiClipBoundary filled = boundary;
  if (!ref->getClipBoundary(filled, nullptr, false))
    return false;
  boundary = filled;
  return true;
}
