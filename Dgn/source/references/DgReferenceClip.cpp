/*
 * Turns the clip data stored on a reference attachment into clip boundaries for drawing and
 * import, and writes that data back. Both builders work in the same order: choose a clip rotation,
 * take loops from a linked clip element if there is one, add loops from the attachment's own clip
 * points, then undo the attachment's placement. They differ in the result: one gives every loop
 * with masks marked by negative counts, the other joins everything into a single polygon. Rotation
 * and clip element live in linkages on the attachment, and a reactor on the clip element tells the
 * attachment's drawing model when that element changes.
 */
#include "references/DgReferenceClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "OdByteReader.h"
#include "OdError.h"
#include "OdGiDrawable.h"
#include "OdGsDevice.h"
#include "OdRxObjectImpl.h"
#include "cells/DgPolygonLoops.h"
#include "database/DgDatabase.h"
#include "elements/DgGraphicsElementPE.h"
#include "extensions/DgExtensionClasses.h"
#include "linkages/DgDependencyKinds.h"
#include "linkages/DgLinkageKinds.h"
#include "references/DgReferenceAttachment.h"
#include "references/DgReferenceRecord.h"
#include "references/DgReferencedFiles.h"

namespace
{
// Linkage ids the attachment's clip data is stored under: the first holds the rotation as an array
// of doubles, the second the links to the clip element and to a far element. Several linkages can
// share one id, so readers and writers here walk all of them or rely on their order.
constexpr OdUInt16 kDoubleArrayLinkage = 0x56D5;
constexpr OdUInt16 kDependencyLinkage = 0x56D0;
constexpr OdInt32 kClipRotationArray = 4;
// The clip rotation's data: array id, count, nine doubles, the zero word.
constexpr std::size_t kClipRotationBytes = 84;
// Both kinds of link written here carry this application id; the value beside it tells them apart,
// 2 for the clip element and 16 for the far element.
constexpr OdUInt16 kClipApplicationId = 10000;
constexpr OdUInt16 kClipElementValue = 2;
constexpr OdUInt16 kFarElementValue = 16;
// A clip point whose x lies beyond this separates one loop from the next.
constexpr double kSeparatorX = 1e200;
// Half the side of the square that masks without a boundary are cut from.
constexpr double kEnclosingHalfSide = 1e10;

// Keeps the order the element lists its linkages in, which matters to callers that take the first
// match. Null entries are dropped, so callers may dereference each result.
std::vector<OdDgAttributeLinkagePtr> linkagesOf(const OdDgElement& element, OdUInt16 id)
{
  std::vector<OdDgAttributeLinkagePtr> out;
  for (const OdDgAttributeLinkagePtr& l : element.getLinkageObjects())
    if (!l.isNull() && l->getPrimaryId() == id)
      out.push_back(l);
  return out;
}

// The stored double whose exponent bits are all clear or all set reads 0.
double storedDouble(OdByteReader& r)
{
  // The test is on the raw bits, before they become a double. 1.0 has exponent bits 0x3FF and
  // passes; a denormal such as 1e-310 has none set, and infinity or NaN has all set, so those
  // become 0 and cannot spread through later matrix products.
  const OdUInt64 bits = r.readU64();
  const OdUInt64 exponent = (bits >> 52) & 0x7FF;
  if (exponent == 0 || exponent == 0x7FF)
    return 0.0;
  double v;
  std::memcpy(&v, &bits, 8);
  return v;
}

// Takes the first linkage that decodes completely and leaves `rotation` untouched when it returns
// false. With `askArrayId` the linkage object must also report the rotation's array kind; the id
// inside the data is checked in both cases.
bool readClipRotation(const OdDgElement& attachment, OdGeMatrix3d& rotation, bool askArrayId)
{
  for (const OdDgAttributeLinkagePtr& l : linkagesOf(attachment, kDoubleArrayLinkage))
  {
    const OdDgDoubleArrayLinkage* doubles = dynamic_cast<const OdDgDoubleArrayLinkage*>(l.get());
    if (!doubles)
      continue;
    if (askArrayId && doubles->getArrayKind() != kClipRotationArray)
      continue;
    OdDgLinkageBytes data;
    doubles->getData(data);
    // The size must match exactly: 4 bytes of id, 4 of count, 9 x 8 of values and 4 of closing
    // word make 84. Anything else is some other array and is passed over.
    if (data.size() != kClipRotationBytes)
      continue;
    try
    {
      OdByteReader r(data.data(), data.size());
      // The two reads depend on left-to-right evaluation: the id comes first, then the count. The
      // closing word is covered by the size check and is not read.
      if (r.readI32() != kClipRotationArray || r.readI32() != 9)
        continue;
      OdGeMatrix3d m;
      for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
          m(row, column) = storedDouble(r);
      // Assigned only after all nine values are read, row by row, so a read that throws halfway
      // leaves the caller's matrix as it was.
      rotation = m;
      return true;
    }
    catch (const OdError&)
    {
      // A linkage that cannot be read does not end the search; a later one may still hold a
      // rotation.
      continue;
    }
  }
  return false;
}

// An axis of no length or two parallel axes fold the clip plane.
bool foldsThePlane(const OdGeMatrix3d& m)
{
  // Vectors ignore the matrix's translation, so only its rotation and scale part is judged. A
  // matrix that sends both x and y to (1, 0, 0), for example, is reported as folding.
  const OdGeVector3d x = OdGeVector3d(1, 0, 0).transformBy(m);
  const OdGeVector3d y = OdGeVector3d(0, 1, 0).transformBy(m);
  const OdGeVector3d z = OdGeVector3d(0, 0, 1).transformBy(m);
  return x.isZeroLength() || y.isZeroLength() || z.isZeroLength() || x.isParallelTo(y) || y.isParallelTo(z) ||
         x.isParallelTo(z);
}

// Goes to the database's warning channel, with the attachment named by its handle in hexadecimal.
// An attachment outside a database gives no message, yet the caller still returns false.
void warn(const OdDgElement& attachment, const char* text)
{
  if (OdDgDatabase* db = attachment.database())
  {
    OdString message;
    message.format(L"Reference attachment %llX: %hs", static_cast<unsigned long long>(attachment.elementId().getHandle()),
                   text);
    db->warning(message);
  }
}

// The clip rotation C: stored, else from the viewport when asked, else the
// attachment's transformation. False when a stored or viewed one is
// singular: no clip at all.
bool chooseClipRotation(const OdDgElement& attachment, const OdDgReferenceAttachment& ref, bool useView,
                        const OdGiCommonDraw* draw, OdGeMatrix3d& c)
{
  // `c` gets a value on every path; a rotation read from the linkage replaces this identity and
  // takes precedence over the view.
  c = OdGeMatrix3d::kIdentity;
  bool given = odDgGetReferenceClipRotation(attachment, c);
  if (!given && draw && useView)
  {
    try
    {
      if (const OdGiViewportDraw* vd = dynamic_cast<const OdGiViewportDraw*>(draw))
      {
        const OdGeMatrix3d eyeToModel = vd->viewport().getEyeToModelTransform();
        OdGeVector3d axes[3] = {OdGeVector3d(1, 0, 0), OdGeVector3d(0, 1, 0), OdGeVector3d(0, 0, 1)};
        for (OdGeVector3d& a : axes)
        {
          // Each eye axis is turned into model space and brought to unit length, so the zoom of
          // the view does not scale the clip. An axis that collapses to nearly nothing is left
          // undivided, which avoids a division by zero; the folding test below then judges it.
          a.transformBy(eyeToModel);
          const double length = a.length();
          if (length > 1e-10)
            a /= length;
        }
        OdGeMatrix3d m;
        m.setCoordSystem(OdGePoint3d::kOrigin, axes[0], axes[1], axes[2]);
        c = m;
        given = true;
      }
    }
    catch (const OdError&)
    {
      // A viewport that raises an error counts as no viewport: the half-made result is dropped and
      // the attachment's transformation is used below.
      c = OdGeMatrix3d::kIdentity;
      given = false;
    }
  }
  if (!given)
  {
    // Only the rotation and scale part is wanted, because the builders add the master origin
    // themselves; keeping the translation column would shift the clip twice. This fallback returns
    // before the folding test, so that test applies to stored and viewed rotations only.
    c = ref.getTransformation();
    for (int i = 0; i < 3; ++i)
      c(i, 3) = 0.0;
    return true;
  }
  if (foldsThePlane(c))
  {
    warn(attachment, "the clip rotation is singular; drawn unclipped");
    return false;
  }
  return true;
}

// The frame of the loops' plane: x = n cross u, y = u, z = -n, origin o.
OdGeMatrix3d loopFrame(const OdDgPolygonLoops& loops)
{
  // For a normal of (0, 0, 1) and an x axis of (1, 0, 0) the frame's axes are (0, 1, 0), (1, 0, 0)
  // and (0, 0, -1). Swapping the first two and turning the normal round together keep the frame
  // right-handed.
  OdGeMatrix3d frame;
  frame.setCoordSystem(loops.origin(), loops.normal().crossProduct(loops.xAxis()), loops.xAxis(), -loops.normal());
  return frame;
}

// Fills the loops from the clip element: stroked at the tolerance (a
// thousandth of the attachment's extents when asked and measurable),
// through a moved copy when the element is placed by a path. Throws what
// the loop builder raises.
void loopsFromClipElement(OdDgElementPtr element, const OdGeMatrix3d& along, double tolerance, OdDgPolygonLoops& l)
{
  if (!element.isNull() && !along.isEqualTo(OdGeMatrix3d::kIdentity))
  {
    // The transformation goes to a copy because the element opened from the database must stay
    // where it is. An identity path skips the copy.
    element = odDgCopyOfElement(*element);
    if (element.isNull() || element->transformBy(along) != eOk)
      throw OdError(eInvalidInput);
  }
  const OdDgGraphicsElement* graphic = dynamic_cast<const OdDgGraphicsElement*>(element.get());
  if (!graphic)
    throw OdError(eNotThatKindOfClass);
  l.setFromElement(*graphic, tolerance);
}

double strokeTolerance(const OdDgElement& attachment, bool extentsTolerance, const OdGiCommonDraw* draw,
                       double tolerance)
{
  // While drawing, the caller's tolerance is used as given and the extents are not measured.
  // Otherwise a flat box of 300 by 400 has a diagonal of 500 and gives 0.5.
  if (draw || !extentsTolerance)
    return tolerance;
  // An error here passes to the caller: the attachment cannot be measured.
  OdGeExtents3d box;
  if (attachment.getGeomExtents(box) == eOk && box.isValidExtents())
    return box.minPoint().distanceTo(box.maxPoint()) / 1000.0;
  return tolerance;
}

// A loop of three points whose first two coincide bounds nothing.
bool boundsNothing(const OdDgPolygonLoop& loop)
{
  // The count includes the closing point, so such a loop has the form A, A, B.
  return loop.points.size() == 3 && loop.points[0].isEqualTo(loop.points[1]);
}

// The clip points walked into loops of L: the run before the first
// separator keeps the boundary mark, every later one the mask mark (a
// loop's `hole`); runs of two points or fewer are dropped. Points go
// through `m` when `transform` is set.
void walkClipPoints(const OdDgReferenceAttachment& ref, bool transform, const OdGeMatrix3d& m, OdDgPolygonLoops& l)
{
  // Traced with points A B C D, separator, E F G: the first run closes to A B C D A as boundary,
  // the second to E F G E as mask. A separator at the very start closes an empty run, adds no
  // loop, and makes every loop that follows a mask.
  OdGePoint3dArray run;
  bool mask = false;
  auto close = [&]() {
    if (run.size() > 2)
    {
      // Loops are stored closed: the first point is repeated unless the run already ends on it.
      // The point counts tested in the builders rely on this, since a triangle counts four.
      if (run.first().distanceTo(run.last()) > 1e-10)
        run.append(run.first());
      l.addLoop(run);
      // The mark is set on the stored loop, so this must follow `addLoop` directly, while the new
      // loop is still the last one.
      l.getLoops().last().hole = mask;
    }
    run = OdGePoint3dArray();
  };
  for (std::size_t i = 0; i < ref.getClipPointCount(); ++i)
  {
    const OdGePoint2d p = ref.getClipPoint(i);
    if (p.x > kSeparatorX)
    {
      close();
      // Never set back to false during the walk: after one separator there is no further boundary
      // run, only masks.
      mask = true;
      continue;
    }
    OdGePoint3d q(p.x, p.y, 0.0);
    if (transform)
      q.transformBy(m);
    run.append(q);
  }
  close();
}

// Depths, switches, and the placement undone: every builder's last step.
// False when the placement cannot be undone.
bool finishBoundary(const OdDgElement& attachment, const OdDgReferenceAttachment& ref, const OdGeMatrix3d& placement,
                    OdGiClipBoundary& clip)
{
  clip.m_dFrontClipZ = ref.getFrontClipDepth();
  clip.m_dBackClipZ = ref.getBackClipDepth();
  clip.m_bClippingFront = ref.getFlag2Bit(11);
  clip.m_bClippingBack = false;
  clip.m_bDrawBoundary = ref.getFlag2Bit(10);
  if (placement.isSingular())
  {
    warn(attachment, "the placement is singular; drawn unclipped");
    return false;
  }
  // The clip frame was built in the space the attachment is placed in; the inverse placement takes
  // it back to the referenced model's own space. With a placement that moves by (100, 0, 0), a
  // frame at (105, 0, 0) ends up at (5, 0, 0). The caller must have set the frame before this
  // step, as it is multiplied in place.
  OdGeMatrix3d unplace = placement;
  unplace.invert();
  clip.m_xInverseBlockRefXForm = unplace * clip.m_xInverseBlockRefXForm;
  return true;
}

// Used when the clip comes from clip points alone. The points stay in their own plane and the
// frame carries them out: with identity `c` and origin (10, 20, 0), point (1, 2) stands for (11,
// 22, 0).
void setPlainFrame(const OdGeMatrix3d& c, const OdGePoint3d& origin, OdGiClipBoundary& clip)
{
  clip.m_vNormal = OdGeVector3d(0, 0, -1).transformBy(c);
  clip.m_ptPoint = origin;
  clip.m_xToClipSpace = OdGeMatrix3d::kIdentity;
  clip.m_xInverseBlockRefXForm = OdGeMatrix3d::translation(origin.asVector()) * c;
}

// Used when the clip comes from an element: the loop points are two-dimensional in the loops' own
// plane, and this frame is what places them in space.
void setLoopFrame(const OdDgPolygonLoops& l, OdGiClipBoundary& clip)
{
  clip.m_vNormal = l.normal();
  clip.m_ptPoint = l.origin();
  clip.m_xToClipSpace = OdGeMatrix3d::kIdentity;
  clip.m_xInverseBlockRefXForm = loopFrame(l);
}

// The loops of the attachment's clip element into `l`, with their frame in
// `clip`; `found` tells whether the attachment names a clip element. False
// when that element bounds no area.
bool clipElementLoops(const OdDgElement& attachment, bool extentsTolerance, const OdGiCommonDraw* draw,
                      double tolerance, OdDgPolygonLoops& l, OdGiClipBoundary& clip, bool& found)
{
  OdDgElementPtr element;
  OdGeMatrix3d along = OdGeMatrix3d::kIdentity;
  found = odDgGetReferenceClipElement(attachment, element, along);
  if (!found)
    return true;
  // Measured outside the `try` on purpose of its result: an attachment that cannot be measured
  // raises an error to the caller, while an element that cannot be turned into loops only yields
  // false.
  const double deviation = strokeTolerance(attachment, extentsTolerance, draw, tolerance);
  try
  {
    loopsFromClipElement(element, along, deviation, l);
    setLoopFrame(l, clip);
  }
  catch (...)
  {
    // `l` may be partly filled at this point, so a caller that goes on after false must start with
    // fresh loops.
    return false;
  }
  return true;
}

// Clip points into the clip element's loop frame: M = frame^-1 x T(O) x C.
// False when the frame is singular.
bool clipPointsIntoFrame(const OdDgElement& attachment, const OdGiClipBoundary& clip, const OdGeMatrix3d& c,
                         const OdGePoint3d& origin, OdGeMatrix3d& m)
{
  if (clip.m_xInverseBlockRefXForm.isSingular())
  {
    warn(attachment, "the clip element's frame is singular; drawn unclipped");
    return false;
  }
  // Reading the product from the right, a clip point is rotated, moved to the master origin, and
  // then expressed in the element's loop plane. Without it the masks and the element's outline
  // would have coordinates in two different planes.
  OdGeMatrix3d toFrame = clip.m_xInverseBlockRefXForm;
  toFrame.invert();
  m = toFrame * OdGeMatrix3d::translation(origin.asVector()) * c;
  return true;
}

// A spatial filter holds one polygon: the loops joined into one, whose
// points become the boundary's. False, the points untouched, unless
// exactly one loop is left.
bool joinIntoPolygon(OdDgPolygonLoops& l, OdGiClipBoundary& clip)
{
  // Merging is tried only with several loops; if more than one remains afterwards, the shape
  // cannot be held by one polygon and the answer is false.
  if (l.getLoops().size() > 1)
    l.mergeHolesIntoOuterLoop();
  if (l.getLoops().size() != 1)
    return false;
  // Cleared on each success because the polygon builder may call this twice, first for the
  // element's outline and again once masks are added; the second result replaces the first.
  clip.m_Points.clear();
  for (const OdGePoint3d& p : l.getLoops().first().points)
    clip.m_Points.append(OdGePoint2d(p.x, p.y));
  return true;
}

bool firstClipPointSeparates(const OdDgReferenceAttachment& ref)
{
  // True means the clip points hold masks and no boundary. The count is tested first so that point
  // 0 is read only when it exists.
  return ref.getClipPointCount() != 0 && ref.getClipPoint(0).x > kSeparatorX;
}

// The kept bytes begin with the linkage header, while `addRawLinkage` is given the id and only the
// bytes after that header. An entry shorter than a header is not added back.
void readdRaw(OdDgElement& element, OdUInt16 id, const std::vector<OdDgLinkageBytes>& keep)
{
  for (const OdDgLinkageBytes& whole : keep)
    if (whole.size() >= OdDgAttributeLinkage::headerSize())
      element.addRawLinkage(id, whole.data() + OdDgAttributeLinkage::headerSize(),
                            whole.size() - OdDgAttributeLinkage::headerSize());
}

std::vector<OdDgLinkageBytes> rawLinkages(const OdDgElement& element, OdUInt16 id)
{
  // Copies the bytes instead of keeping the pointers, because the callers go on to remove the
  // linkages of this id from the element.
  std::vector<OdDgLinkageBytes> out;
  for (const OdDgLinkageBytes* bytes : element.linkages().linkages(id))
    out.push_back(*bytes);
  return out;
}

// Matches on reactor type and attachment id, since one element can clip several attachments and
// then carries one reactor for each. The returned pointer is not owning; the element's own hold on
// the reactor keeps it valid after the local list is gone.
template <class Reactor>
Reactor* clippingReactorFor(const OdDgElement& element, const OdDgElementId& attachmentId)
{
  std::vector<OdDgElementReactorPtr> reactors;
  element.getReactors(reactors);
  for (const OdDgElementReactorPtr& r : reactors)
    if (Reactor* c = dynamic_cast<Reactor*>(r.get()))
      if (c->attachmentId() == attachmentId)
        return c;
  return nullptr;
}
} // namespace

// ---------------------------------------------------------------------------
// Clip data

bool odDgGetReferenceClipRotation(const OdDgElement& attachment, OdGeMatrix3d& rotation)
{
  return readClipRotation(attachment, rotation, false);
}

// The stricter reader: a linkage whose own array kind differs is passed over even if its data
// starts with the rotation's id.
bool odDgGetReferenceClipRotationChecked(const OdDgElement& attachment, OdGeMatrix3d& rotation)
{
  return readClipRotation(attachment, rotation, true);
}

// Linkages can only be removed by id, so all double arrays are taken off and those to be kept are
// put back in their old order. With `removeOnly` the work ends there and `rotation` is not read.
void odDgSetReferenceClipRotation(OdDgElement& attachment, const OdGeMatrix3d& rotation, bool removeOnly)
{
  const std::vector<OdDgLinkageBytes> before = rawLinkages(attachment, kDoubleArrayLinkage);
  attachment.removeLinkages(kDoubleArrayLinkage);
  // Only the first rotation array goes; any later one stays where it was.
  std::vector<OdDgLinkageBytes> keep;
  bool dropped = false;
  for (const OdDgLinkageBytes& whole : before)
  {
    OdDgAttributeLinkagePtr l =
        OdDgAttributeLinkage::createFromRawData(kDoubleArrayLinkage, whole.data(), whole.size());
    const OdDgDoubleArrayLinkage* doubles = dynamic_cast<const OdDgDoubleArrayLinkage*>(l.get());
    if (!dropped && doubles && doubles->getArrayKind() == kClipRotationArray)
      dropped = true;
    else
      keep.push_back(whole);
  }
  readdRaw(attachment, kDoubleArrayLinkage, keep);
  if (removeOnly)
    return;
  // The descriptor is null until the linkage class has been registered, and nothing can be created
  // from it before that.
  if (!OdDgDoubleArrayLinkage::desc())
    throw OdError(eNotInitializedYet);
  OdSmartPtr<OdDgDoubleArrayLinkage> made = OdDgDoubleArrayLinkage::cast(OdDgDoubleArrayLinkage::desc()->create());
  if (made.isNull())
    throw OdError(eNotThatKindOfClass);
  made->setArrayKind(kClipRotationArray);
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column)
      made->addValue(rotation(row, column));
  const OdResult r = odDgAppendLinkage(attachment, *made);
  if (r != eOk)
    throw OdError(r);
}

bool odDgGetReferenceClipElement(const OdDgElement& attachment, OdDgElementPtr& clipElement,
                                 OdGeMatrix3d& pathTransform)
{
  // Only the first dependency linkage is looked at, and in it only the first handle. Both output
  // arguments keep their values on every false return.
  const std::vector<OdDgAttributeLinkagePtr> deps = linkagesOf(attachment, kDependencyLinkage);
  OdDgDatabase* db = attachment.database();
  if (deps.empty() || !db)
    return false;
  OdSmartPtr<OdDgDepLinkageElementIdImpl> first = OdDgDepLinkageElementIdImpl::cast(deps.front().get());
  if (first.isNull() || first->getCount() == 0)
    return false;
  const OdDgElementId id = db->getElementId(first->getItemAt(0));
  OdDgElementPtr element = id.isNull() ? OdDgElementPtr() : id.openObject();
  if (element.isNull())
    return false;
  if (const OdDgElementIdPath* path = dynamic_cast<const OdDgElementIdPath*>(element.get()))
  {
    OdDgElementPtr target;
    // The path is resolved into a local matrix that starts from the caller's transformation; it is
    // handed back only once the target proves to be a graphics element.
    OdGeMatrix3d along = pathTransform;
    if (!odDgResolveElementPath(*path, target, along) || target.isNull())
      return false;
    if (!dynamic_cast<const OdDgGraphicsElement*>(target.get()))
      return false;
    pathTransform = along;
    clipElement = target;
    return true;
  }
  if (!dynamic_cast<const OdDgGraphicsElement*>(element.get()))
    return false;
  clipElement = element;
  return true;
}

void odDgSetReferenceClipElement(OdDgElement& attachment, const OdDgElementId& clipElementId)
{
  // The old links are collected before removal because the old clip element's handle is still
  // needed to take its reactor off. A null `clipElementId` ends after that clearing.
  const std::vector<OdDgAttributeLinkagePtr> before = linkagesOf(attachment, kDependencyLinkage);
  attachment.removeLinkages(kDependencyLinkage);
  OdDgDatabase* db = attachment.database();
  for (const OdDgAttributeLinkagePtr& l : before)
  {
    OdSmartPtr<OdDgDepLinkageElementIdImpl> old = OdDgDepLinkageElementIdImpl::cast(l.get());
    if (old.isNull() || old->getCount() == 0)
      continue;
    if (db)
    {
      // Without this the former clip element would go on reporting its changes to an attachment it
      // no longer clips.
      const OdDgElementId oldId = db->getElementId(old->getItemAt(0));
      if (!oldId.isNull())
        odDgDetachClippingElementReactor(oldId, attachment.elementId());
    }
    break;
  }
  if (clipElementId.isNull())
    return;
  OdSmartPtr<OdDgDepLinkageElementIdImpl> made = OdDgLinkageIo::makeImpl<OdDgDepLinkageElementIdImpl,
                                                                           OdDgDepLinkageElementId>();
  made->setAppId(kClipApplicationId);
  made->setAppValue(kClipElementValue);
  made->append(clipElementId.getHandle());
  const OdResult r = odDgAppendLinkage(attachment, *made);
  if (r != eOk)
    throw OdError(r);
  // Comes after the link is stored, so a failed append leaves no reactor on an element the
  // attachment does not name.
  odDgAttachClippingElementReactor(clipElementId, attachment.elementId());
}

// Replaces the first far-element link, or just removes it when `elementId` is 0. Other dependency
// linkages, the clip element's among them, are written back unchanged.
void OdDgReferenceAttachmentHeader::setFarElementDependency(OdUInt64 elementId)
{
  assertWriteEnabled();
  const std::vector<OdDgLinkageBytes> before = rawLinkages(*this, kDependencyLinkage);
  // `far` equal to the number of linkages means none was found; the loop condition uses the same
  // test to stop at the first match.
  std::size_t far = before.size();
  for (std::size_t i = 0; i < before.size() && far == before.size(); ++i)
  {
    OdDgAttributeLinkagePtr l =
        OdDgAttributeLinkage::createFromRawData(kDependencyLinkage, before[i].data(), before[i].size());
    if (!OdDgDepLinkageFarElementIdImpl::cast(l.get()).isNull())
      far = i;
  }
  // The linkages are rewritten only when there is one to take out.
  if (far != before.size())
  {
    std::vector<OdDgLinkageBytes> keep(before);
    keep.erase(keep.begin() + static_cast<std::ptrdiff_t>(far));
    removeLinkages(kDependencyLinkage);
    readdRaw(*this, kDependencyLinkage, keep);
  }
  if (elementId == 0)
    return;
  OdSmartPtr<OdDgDepLinkageFarElementIdImpl> made =
      OdDgLinkageIo::makeImpl<OdDgDepLinkageFarElementIdImpl, OdDgDepLinkageFarElementId>();
  OdDgDepFarElementId root;
  root.elementHandle = elementId;
  root.referenceAttachmentHandle = this->elementId().getHandle();
  made->append(root);
  made->setAppId(kClipApplicationId);
  made->setAppValue(kFarElementValue);
  const OdResult r = odDgAppendLinkage(*this, *made);
  if (r != eOk)
    throw OdError(r);
}

// ---------------------------------------------------------------------------
// Clip builders

bool odDgGetReferenceClipBoundary(const OdDgElement& attachment, OdGiClipBoundary& clip,
                                  OdGiComplexClipBoundary& loops, bool useView, const OdGiCommonDraw* draw,
                                  bool extentsTolerance, double tolerance, const OdGeMatrix3d& placement)
{
  const OdDgReferenceAttachment ref(attachment);
  OdGeMatrix3d c;
  if (!chooseClipRotation(attachment, ref, useView, draw, c))
    return false;
  const OdGePoint3d origin = ref.getMasterOrigin();

  OdDgPolygonLoops l;
  bool clipElement = false;
  std::size_t total = 0;
  if (!clipElementLoops(attachment, extentsTolerance, draw, tolerance, l, clip, clipElement))
  {
    // An element that bounds no area leaves the clip points alone.
    l = OdDgPolygonLoops();
    // From here on the attachment is handled as if it had no clip element, so its clip points, if
    // any, form the boundary with the plain frame.
    clipElement = false;
  }
  else if (clipElement)
  {
    // The element's own holes are outlines of the clip like its solids;
    // only clip points after a separator mask it.
    for (OdDgPolygonLoop& loop : l.getLoops())
      loop.hole = false;
  }

  // A clip element takes the place of a boundary made of clip points. Beside an element the points
  // count only when they begin with a separator, that is, when they are all masks.
  if (ref.getClipPointCount() != 0 && (!clipElement || firstClipPointSeparates(ref)))
  {
    for (OdDgPolygonLoop& loop : l.getLoops())
      loop.hole = false;
    OdGeMatrix3d m;
    if (clipElement && !clipPointsIntoFrame(attachment, clip, c, origin, m))
      return false;
    walkClipPoints(ref, clipElement, m, l);
    if (!clipElement)
      setPlainFrame(c, origin, clip);
  }

  // Every loop, masks with negative counts, into one shared pair of arrays.
  loops.m_loopCounts.clear();
  // The two arrays are read together: each count's absolute value tells how many points belong to
  // that loop. A closed square boundary with a triangular mask gives counts 5 and -4 and nine
  // points.
  loops.m_loopPoints.clear();
  for (const OdDgPolygonLoop& loop : l.getLoops())
  {
    if (boundsNothing(loop))
      continue;
    for (const OdGePoint3d& p : loop.points)
      loops.m_loopPoints.push_back(OdGePoint2d(p.x, p.y));
    const OdInt32 n = static_cast<OdInt32>(loop.points.size());
    loops.m_loopCounts.push_back(loop.hole ? -n : n);
    total += loop.points.size();
  }

  if (!finishBoundary(attachment, ref, placement, clip))
    return false;
  if (total > 3 && clip.m_xInverseBlockRefXForm.isSingular())
  {
    warn(attachment, "the clip frame is singular; drawn unclipped");
    return false;
  }
  // Loops are closed, so the smallest area, a triangle, has four points. Three or fewer in total
  // mean there is nothing to clip by.
  return total > 3;
}

bool odDgGetReferenceClipPolygon(const OdDgElement& attachment, OdGiClipBoundary& clip, bool useView,
                                 const OdGiCommonDraw* draw, bool& maskOnly, bool extentsTolerance, double tolerance,
                                 const OdGeMatrix3d& placement, bool reportMaskOnly)
{
  maskOnly = false;
  const OdDgReferenceAttachment ref(attachment);
  OdGeMatrix3d c;
  if (!chooseClipRotation(attachment, ref, useView, draw, c))
    return false;
  const OdGePoint3d origin = ref.getMasterOrigin();

  OdDgPolygonLoops l;
  bool clipElement = false;
  // The import has no clip points to fall back on when the clip element
  // bounds no area: no spatial filter.
  if (!clipElementLoops(attachment, extentsTolerance, draw, tolerance, l, clip, clipElement))
    return false;
  bool polygon = false;
  if (clipElement)
  {
    // The element's outline first becomes one polygon of its own; masks
    // are joined to that polygon afterwards.
    polygon = joinIntoPolygon(l, clip);
    if (!polygon && l.getLoops().size() > 1)
      return false;
  }

  if (ref.getClipPointCount() != 0 && (!clipElement || firstClipPointSeparates(ref)))
  {
    if (firstClipPointSeparates(ref) && !clipElement)
    {
      // The caller is told that there are only masks, and the polygon is then made from the masks
      // themselves, without an enclosing square.
      if (reportMaskOnly)
        maskOnly = true;
      else
      {
        // Masks without a boundary cut holes into a square far beyond them.
        OdGePoint2d lo(1e300, 1e300), hi(-1e300, -1e300);
        // Finds the middle of the mask points, leaving separators out because their huge x would
        // pull it away. Points between (0, 0) and (10, 4) put the centre at (5, 2). If there are
        // separators only, the starting limits cancel and the centre is (0, 0).
        for (std::size_t i = 0; i < ref.getClipPointCount(); ++i)
        {
          const OdGePoint2d p = ref.getClipPoint(i);
          if (p.x > kSeparatorX)
            continue;
          lo = OdGePoint2d(std::min(lo.x, p.x), std::min(lo.y, p.y));
          hi = OdGePoint2d(std::max(hi.x, p.x), std::max(hi.y, p.y));
        }
        const double cx = (lo.x + hi.x) / 2, cy = (lo.y + hi.y) / 2, h = kEnclosingHalfSide;
        OdGePoint3dArray square;
        for (const OdGePoint3d& p : {OdGePoint3d(cx - h, cy - h, 0), OdGePoint3d(cx - h, cy + h, 0),
                                     OdGePoint3d(cx + h, cy + h, 0), OdGePoint3d(cx + h, cy - h, 0),
                                     OdGePoint3d(cx - h, cy - h, 0)})
          square.append(p);
        // Added before the masks are walked so that the square is the first loop and they are cut
        // from it.
        l.addLoop(square);
      }
    }
    OdGeMatrix3d m;
    if (clipElement && !clipPointsIntoFrame(attachment, clip, c, origin, m))
      return false;
    walkClipPoints(ref, clipElement, m, l);
    if (!clipElement)
      setPlainFrame(c, origin, clip);
    // Joins again with the masks included, replacing any outline points taken from the element
    // earlier.
    polygon = joinIntoPolygon(l, clip);
    if (!polygon)
      return false;
  }
  // Nothing to clip by: no spatial filter.
  if (!polygon)
    return false;

  if (!finishBoundary(attachment, ref, placement, clip))
    return false;
  if (clip.m_Points.size() > 3 && clip.m_xInverseBlockRefXForm.isSingular())
  {
    warn(attachment, "the clip frame is singular; imported unclipped");
    return false;
  }
  return clip.m_Points.size() > 3;
}

// ---------------------------------------------------------------------------
// The clipping reactor

void OdDgReferenceAttachmentClippingElementReactor::modified(const OdDgElement*)
{
  if (m_attachmentId.isNull())
    return;
  OdDgElementPtr attachment = m_attachmentId.openObject(true);
  if (attachment.isNull())
    return;
  // The attachment has a node only once it has been drawn. Without one, or without a model behind
  // it, there is no cached drawing to renew.
  OdGsCache* node = attachment->gsNode();
  OdGsModel* model = node ? node->model() : nullptr;
  if (!model)
    return;
  OdDgElementPtr owner = attachment->storedOwnerId().isNull() ? OdDgElementPtr() : attachment->storedOwnerId().openObject(true);
  // The owner may be null here, when the attachment has no stored owner or the owner does not
  // open.
  model->onModified(attachment.get(), owner.get());
}

OdDgReferenceAttachmentClippingElementReactorPtr odDgAttachClippingElementReactor(const OdDgElementId& clipElementId,
                                                                                  const OdDgElementId& attachmentId)
{
  if (clipElementId.isNull() || attachmentId.isNull())
    return OdDgReferenceAttachmentClippingElementReactorPtr();
  // Reactors join an element loaded for it; an id whose element does not
  // open gets none (the callers ignore the answer).
  OdDgElementPtr element = clipElementId.openObject(true);
  OdDgGraphicsElement* graphic = dynamic_cast<OdDgGraphicsElement*>(element.get());
  if (!graphic)
    return OdDgReferenceAttachmentClippingElementReactorPtr();
  // Calling this again for the same pair returns the reactor already there, so one change is not
  // reported twice.
  if (auto* held = clippingReactorFor<OdDgReferenceAttachmentClippingElementReactor>(*graphic, attachmentId))
    return OdDgReferenceAttachmentClippingElementReactorPtr(held);
  OdDgReferenceAttachmentClippingElementReactorPtr made =
      OdRxObjectImpl<OdDgReferenceAttachmentClippingElementReactor>::createObject();
  made->setAttachmentId(attachmentId);
  graphic->addReactor(made.get());
  return made;
}

void odDgDetachClippingElementReactor(const OdDgElementId& clipElementId, const OdDgElementId& attachmentId)
{
  if (clipElementId.isNull() || attachmentId.isNull())
    return;
  OdDgElementPtr element = clipElementId.openObject(true);
  if (element.isNull())
    return;
  // Removes only the reactor of this attachment; reactors serving other attachments clipped by the
  // same element stay.
  if (auto* held = clippingReactorFor<OdDgReferenceAttachmentClippingElementReactor>(*element, attachmentId))
    element->removeReactor(held);
}

// ---------------------------------------------------------------------------
// Protocol extensions

RX_NO_CONS_DEFINE_MEMBERS(OdDgReferenceAttachClipBoundaryPE, OdRxObject)
RX_NO_CONS_DEFINE_MEMBERS(OdDgReferenceAttachCDAPE, OdRxObject)
RX_NO_CONS_DEFINE_MEMBERS(OdDgDwgReferenceAttachmentPE, OdRxObject)

OdDgElementId OdDgReferenceAttachCDAPE::getNestedModelId(const OdRxObject* object) const
{
  // A null object or one of another class yields a null id, not an error.
  const OdDgReferenceAttachmentHeader* attachment = dynamic_cast<const OdDgReferenceAttachmentHeader*>(object);
  return attachment ? attachment->findNestedReferencedModel() : OdDgElementId();
}

OdDgReferenceAttachClipBoundaryPE* odDgReferenceClipBoundaryPE(const OdDgElement& attachment)
{
  // Throws when the attachment's class has no such extension, which is also the case before
  // registration, so a caller never receives null.
  OdRxClass* cls = OdDgReferenceAttachClipBoundaryPE::desc();
  OdRxObjectPtr x = cls ? attachment.isA()->getX(cls) : OdRxObjectPtr();
  OdDgReferenceAttachClipBoundaryPE* pe = dynamic_cast<OdDgReferenceAttachClipBoundaryPE*>(x.get());
  if (!pe)
    throw OdError_NotThatKindOfClass(attachment.isA(), cls);
  return pe;
}

void odDgRegisterReferenceClipExtensions(std::vector<std::function<void()>>& undo)
{
  // Each step pushes its reversal right after it succeeds. The removal of the extensions is pushed
  // last: running the list from the back takes them off the attachment class while their
  // descriptors still exist.
  OdDgReferenceAttachClipBoundaryPE::rxInit();
  undo.push_back([] { OdDgReferenceAttachClipBoundaryPE::rxUninit(); });
  OdDgReferenceAttachCDAPE::rxInit();
  undo.push_back([] { OdDgReferenceAttachCDAPE::rxUninit(); });
  OdDgDwgReferenceAttachmentPE::rxInit();
  undo.push_back([] { OdDgDwgReferenceAttachmentPE::rxUninit(); });
  // One instance each for the process: they outlive every attachment.
  static OdStaticRxObject<OdDgReferenceAttachClipBoundaryPE> s_clipBoundary;
  static OdStaticRxObject<OdDgReferenceAttachCDAPE> s_nestedModel;
  OdDgReferenceAttachmentHeader::desc()->addX(OdDgReferenceAttachClipBoundaryPE::desc(), &s_clipBoundary);
  OdDgReferenceAttachmentHeader::desc()->addX(OdDgReferenceAttachCDAPE::desc(), &s_nestedModel);
  undo.push_back([] {
    // The descriptors are checked because any of these classes may already have been taken down
    // when this runs.
    OdRxClass* attachment = OdDgReferenceAttachmentHeader::desc();
    if (attachment && OdDgReferenceAttachClipBoundaryPE::desc())
      attachment->delX(OdDgReferenceAttachClipBoundaryPE::desc());
    if (attachment && OdDgReferenceAttachCDAPE::desc())
      attachment->delX(OdDgReferenceAttachCDAPE::desc());
  });
}
