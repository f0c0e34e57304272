// The importer of reference attachments: which attachments are imported,
// the hand-over to the builder of the referenced content, and what the
// resulting block reference takes from its attachment (layer, placement,
// visibility, transparency, clip).
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "DbGiContext.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdDbSpatialFilter.h"
#include "OdDbSymbolTable.h"
#include "OdError.h"
#include "OdGiBaseVectorizer.h"
#include "OdRxDictionary.h"
#include "OdVariant.h"
#include "context/DgnImportContext.h"
#include "importer/DgnImporter.h"
#include "importer/DgnProperties.h"
#include "levels/DgLevelClasses.h"
#include "levels/DgnLevelMasks.h"
#include "elements/DgRecordOnlyElements.h"
#include "levels/DgLevelMaskGroupElement.h"
#include "linkages/DgLinkageKinds.h"
#include "linkages/DgValueLinkages.h"
#include "references/DgReferenceAttachment.h"
#include "references/DgReferenceClip.h"
#include "references/DgnReferenceImport.h"

namespace TD_DGN_IMPORT
{
namespace
{
// The regeneration types the extents calculator reports: for extents, and
// the standard display under which the platform draws a text's over- and
// underlines, which the extents are to cover.
constexpr OdGiRegenType kExtentsRegen = kOdGiForExtents;
constexpr OdGiRegenType kDisplayRegen = kOdGiStandardDisplay;

// The search is case-sensitive, which is why callers list both cases of a code. A match at the
// very start counts too, since the position 0 passes the test.
bool containsAny(const OdString& text, std::initializer_list<const wchar_t*> codes)
{
  for (const wchar_t* code : codes)
    if (text.find(code) >= 0)
      return true;
  return false;
}

class OdDgnImportXRefBlockExtentsCalculator : public OdGiExtCalc
{
public:
  OdDgnImportXRefBlockExtentsCalculator() { setRegenType(kExtentsRegen); }
  void draw(const OdGiDrawable* drawable) override
  {
    const OdRxObject* object = dynamic_cast<const OdRxObject*>(drawable);
    if (const OdDbText* text = dynamic_cast<const OdDbText*>(object))
    {
      if (containsAny(text->textString(), {L"%%o", L"%%u", L"%%O", L"%%U"}))
        setRegenType(kDisplayRegen);
    }
    else if (const OdDbMText* mtext = dynamic_cast<const OdDbMText*>(object))
    {
      if (containsAny(mtext->contents(), {L"\\O", L"||L", L"\\o", L"||l"}))
        setRegenType(kDisplayRegen);
    }
    // The base class does the drawing under the regeneration type in force, so the switch has to
    // come before this call. Putting the extents type back afterwards keeps one text with line
    // codes from changing how the next drawable is measured.
    OdGiExtCalc::draw(drawable);
    setRegenType(kExtentsRegen);
  }
};

// The result can be null when the level has no counterpart in the map; both callers test for that
// before they use it.
OdDgElementId levelOfAttachment(const OdDgReferenceAttachmentHeader* attachment)
{
  return mapLevelId(attachment->getLevelId());
}

// The layer of the level the attachment is on, else layer "0".
OdDbObjectId attachmentLayer(const OdDgReferenceAttachmentHeader* attachment, OdDbDatabase* db)
{
  if (attachment->getLevelEntryId() != 0)
  {
    DgnImporter* importer = currentImporter();
    const OdDgElementId level = levelOfAttachment(attachment);
    if (importer && !level.isNull())
    {
      // The id found for the level may be null or may belong to something other than a layer, so
      // it is returned only after the object has been opened and its class checked. Every other
      // outcome falls through to layer "0".
      const OdDbObjectId id = importer->getImportedObjectId(level);
      OdDbObjectPtr object = id.openObject();
      if (!object.isNull() && object->isKindOf(OdDbLayerTableRecord::desc()))
        return id;
    }
  }
  return db->getLayerZeroId();
}

// Equal corners pass, so flat content with z from 0 to 0 is a valid box. What fails is a box whose
// minimum exceeds its maximum, the form computeXRefBlockExtents returns when it has nothing to
// measure.
bool validBox(const OdGeExtents3d& e)
{
  const OdGePoint3d& lo = e.minPoint();
  const OdGePoint3d& hi = e.maxPoint();
  return hi.x >= lo.x && hi.y >= lo.y && hi.z >= lo.z;
}

// Needs at least one point, because the first one seeds both corners. isRectangleInsideBoundary
// refuses shorter lists before it calls this.
void boxOf(const OdArray<OdGePoint2d>& points, OdGePoint2d& lo, OdGePoint2d& hi)
{
  lo = hi = points[0];
  for (unsigned i = 1; i < points.size(); ++i)
  {
    lo.x = std::min(lo.x, points[i].x);
    lo.y = std::min(lo.y, points[i].y);
    hi.x = std::max(hi.x, points[i].x);
    hi.y = std::max(hi.y, points[i].y);
  }
}

// Twice the signed area of the triangle o, a, b: positive when b lies left of the direction from o
// to a, zero when the three are in line. For o (0,0), a (2,0), b (1,3) it is 2*3 - 0*1 = 6, which
// is also the length of o-a times the distance of b from that line.
double cross(const OdGePoint2d& o, const OdGePoint2d& a, const OdGePoint2d& b)
{
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Tests only the box around the segment, so the answer means "on the segment" just for a point
// already known to be in line with it. segmentsIntersect checks that first.
bool onSegment(const OdGePoint2d& p, const OdGePoint2d& a, const OdGePoint2d& b, double tol)
{
  return p.x >= std::min(a.x, b.x) - tol && p.x <= std::max(a.x, b.x) + tol && p.y >= std::min(a.y, b.y) - tol &&
         p.y <= std::max(a.y, b.y) + tol;
}

// Closed segments meet (touching counts), within the tolerance.
bool segmentsIntersect(const OdGePoint2d& a, const OdGePoint2d& b, const OdGePoint2d& c, const OdGePoint2d& d,
                       double tol)
{
  // d1 and d2 tell on which side of the line c-d the points a and b lie; d3 and d4 do the same for
  // c and d against a-b.
  const double d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
  const double lenCd = c.distanceTo(d), lenAb = a.distanceTo(b);
  // A cross product grows with the length of its base segment, so the tolerance is scaled by that
  // length to act as a distance. Below length 1 it is no longer scaled down, which keeps the
  // threshold from vanishing for very short or zero-length segments.
  const double t1 = tol * std::max(lenCd, 1.0), t2 = tol * std::max(lenAb, 1.0);
  const int s1 = d1 > t1 ? 1 : (d1 < -t1 ? -1 : 0);
  const int s2 = d2 > t1 ? 1 : (d2 < -t1 ? -1 : 0);
  const int s3 = d3 > t2 ? 1 : (d3 < -t2 ? -1 : 0);
  const int s4 = d4 > t2 ? 1 : (d4 < -t2 ? -1 : 0);
  // Each segment has its ends strictly on opposite sides of the other: a true crossing. The four
  // tests that follow find an end lying on the other segment, which also covers overlapping
  // segments on one line, where all four signs are 0.
  if (s1 * s2 < 0 && s3 * s4 < 0)
    return true;
  if (s1 == 0 && onSegment(a, c, d, tol))
    return true;
  if (s2 == 0 && onSegment(b, c, d, tol))
    return true;
  if (s3 == 0 && onSegment(c, a, b, tol))
    return true;
  if (s4 == 0 && onSegment(d, a, b, tol))
    return true;
  return false;
}

// The polyline is not closed here: a closed outline must repeat its first point at the end, or its
// last edge goes untested. Writing i + 1 < size keeps an empty list from wrapping the unsigned
// count.
bool anyEdgeIntersects(const OdArray<OdGePoint2d>& polyline, const OdGePoint2d& a, const OdGePoint2d& b, double tol)
{
  for (unsigned i = 0; i + 1 < polyline.size(); ++i)
    if (segmentsIntersect(polyline[i], polyline[i + 1], a, b, tol))
      return true;
  return false;
}

// A clip rectangle (five points, closed) that holds all of the referenced
// content is replaced by the content's own box, so that the filter does not
// reach far past what it clips.
void cropToExtents(OdGiClipBoundary& clip, const OdGeMatrix3d& blockTransform, const OdDbBlockReference* reference)
{
  if (clip.m_Points.size() != 5)
    return;
  // Read from right to left, the product leaves clip space, applies the inverse reference
  // transform and then the block transform. The inverse taken below therefore carries drawn
  // extents into clip space. With both clip matrices the identity and a block moved by 10 in x,
  // extents from 10 to 14 become 0 to 4.
  OdGeMatrix3d toClip = blockTransform * clip.m_xInverseBlockRefXForm * clip.m_xToClipSpace.inverse();
  if (toClip.isSingular())
    return;
  toClip = toClip.inverse();
  OdGeExtents3d e = computeXRefBlockExtents(reference);
  if (!validBox(e))
    return;
  e.transformBy(toClip);
  const OdGePoint3d lo = e.minPoint(), hi = e.maxPoint();
  OdArray<OdGePoint2d> rectangle;
  rectangle.append(OdGePoint2d(lo.x, lo.y));
  rectangle.append(OdGePoint2d(hi.x, lo.y));
  rectangle.append(OdGePoint2d(hi.x, hi.y));
  rectangle.append(OdGePoint2d(lo.x, hi.y));
  rectangle.append(OdGePoint2d(lo.x, lo.y));
  // Content that reaches past the clip keeps the clip as it was, since the larger box would show
  // what the attachment hides.
  if (getCropXRefExtraClipByExtents() && isRectangleInsideBoundary(rectangle, clip.m_Points))
    clip.m_Points = rectangle;
}

void applyClip(OdDgReferenceAttachmentHeader* attachment, OdDbBlockReference* reference,
               const OdGeMatrix3d& blockTransform)
{
  OdGiClipBoundary clip;
  clip.m_vNormal = OdGeVector3d();
  clip.m_xToClipSpace = OdGeMatrix3d::kIdentity;
  clip.m_xInverseBlockRefXForm = OdGeMatrix3d::kIdentity;
  clip.m_bDrawBoundary = false;
  bool inverted = false;
  bool clipped = false;
  try
  {
    odDgReferenceClipBoundaryPE(*attachment);
    clipped = odDgGetReferenceClipPolygon(*attachment, clip, !attachment->getAttachmentClipRotationFlag(), nullptr,
                                          inverted, true, 1e-6, blockTransform, true);
  }
  catch (const OdError&)
  {
    // A clip that cannot be computed leaves the reference unclipped.
    clipped = false;
  }
  if (!clipped)
    return;
  // Cropping measures the reference as it is drawn, so it has to run before the filter is
  // attached; afterwards the extents would be those of the clipped content.
  cropToExtents(clip, blockTransform, reference);
  setSpatialFilter(reference, clip, inverted);
}
} // namespace

OdUInt8 referenceImportMode()
{
  const DgnImporter* importer = currentImporter();
  return importer ? importer->propertyRecord().xrefImportMode : 2;
}

bool OdDgReferenceAttachmentImportPE::canImportElement(OdDgElement* element)
{
  if (getImportInvisibleElements() || !hasLevelMask())
    return true;
  const OdDgReferenceAttachmentHeader* attachment = dynamic_cast<const OdDgReferenceAttachmentHeader*>(element);
  // An element of another class is let through here, and convertElement then does nothing with it.
  if (!attachment || attachment->getLevelEntryId() == 0 || attachment->getAttachFlag2Bit22())
    return true;
  const OdDgElementId levelId = levelOfAttachment(attachment);
  OdDgElementPtr object = levelId.isNull() ? OdDgElementPtr() : levelId.openObject();
  const OdDgLevelTableRecord* level = dynamic_cast<const OdDgLevelTableRecord*>(object.get());
  // A level that is not mapped, cannot be opened or is not a level record does not hold the
  // attachment back.
  if (!level)
    return true;
  // The level's own display state rules first; the level mask is asked only about a level that is
  // displayed.
  if (!level->getIsDisplayed() || level->getFlagBit14())
    return false;
  return isLevelVisible(level->getEntryId(), true);
}

void OdDgReferenceAttachmentImportPE::convertElement(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  const OdUInt8 mode = referenceImportMode();
  OdDgReferenceAttachmentHeader* attachment = dynamic_cast<OdDgReferenceAttachmentHeader*>(element);
  if (!attachment || !owner || !owner->database())
    return;
  // Depth 0 is the top level of the import. The flag tested next drops an attachment only when it
  // is met inside another reference, so the same attachment is still imported at the top.
  const OdUInt32 depth = getXRefImportDepth();
  if (depth > 0 && attachment->getAttachFlag2Bit19())
    return;
  // While a self-referencing attachment is being shown, its model contains that attachment again.
  // Comparing with the last entry of the chain stops this at once. The depth test must come first,
  // because depth - 1 would wrap at 0.
  if (depth > 0 && attachment->isSelfReference() &&
      attachment->elementId() == getXRefImportAttachment(depth - 1))
    return;

  OdSmartPtr<OdDgModel> model = attachment->getReferencedModel();
  OdGeMatrix3d transform;
  OdDbBlockReferencePtr reference;
  if (!model.isNull())
  {
    // An exhausted nesting allowance gives nothing and says nothing.
    if (!isXRefNestingAllowed())
      return;
    importReferencedModel(owner, attachment, transform, mode, reference);
    // The import is handed the attachment rather than the model, so the referenced file is reset
    // only after it has returned.
    attachment->resetReferencedFile();
  }
  else
    importMissingReference(owner, attachment, transform, reference);
  if (reference.isNull())
    return;

  reference->setLayer(attachmentLayer(attachment, owner->database()));
  try
  {
    reference->setBlockTransform(transform);
  }
  catch (const OdError&)
  {
    // A skewed or non-uniform placement cannot be a block transform: the
    // reference keeps the identity.
  }
  // A hidden attachment is imported in full and only its block reference is made invisible.
  reference->setVisibility(attachment->getDisplayFlag() ? OdDb::kVisible : OdDb::kInvisible);
  OdCmTransparency transparency;
  const OdUInt32 value = attachment->getTransparency();
  // The top byte of the value names the transparency method. Anything but an explicit alpha leaves
  // the default-constructed transparency to be set.
  if ((value >> 24) == OdCmTransparency::kByAlpha)
    transparency.serializeIn(value);
  reference->setTransparency(transparency);
  // The transform is read back from the reference instead of using the local one: when the
  // placement was refused, the clip must fit the transform the reference really has.
  applyClip(attachment, reference.get(), reference->blockTransform());
}

// One instance, made on the first call, serves all callers; they must not delete the pointer.
OdDgnImportPE* referenceAttachmentImporter()
{
  static OdDgReferenceAttachmentImportPE s_importer;
  return &s_importer;
}

void setSpatialFilter(OdDbBlockReference* reference, const OdGiClipBoundary& boundary, bool inverted)
{
  OdDbSpatialFilterPtr filter = OdDbSpatialFilter::createFilterOf(reference);
  filter->setDefinition(boundary, true);
  if (inverted)
    filter->setInverted(true);
}

OdGeExtents3d computeXRefBlockExtents(const OdDbBlockReference* reference)
{
  // The box starts inside out, so validBox rejects it. It is returned for a null reference and
  // when nothing was drawn, and callers have to test for it.
  OdGeExtents3d extents(OdGePoint3d(1e20, 1e20, 1e20), OdGePoint3d(-1e20, -1e20, -1e20));
  if (!reference)
    return extents;
  OdSmartPtr<OdGiContextForDbDatabase> context = OdGiContextForDbDatabase::createObject();
  context->setDatabase(reference->database());
  OdDgnImportXRefBlockExtentsCalculator calculator;
  calculator.setDrawContext(context.get());
  calculator.draw(reference);
  OdGeExtents3d drawn;
  if (!calculator.getExtents(drawn) || !validBox(drawn))
    return extents;
  // The margin is fixed before the box grows, so both sides get the same amount: x from 0 to 1000
  // becomes -1 to 1001. An axis without thickness gets no margin.
  const OdGeVector3d d = (drawn.maxPoint() - drawn.minPoint()) / 1000.0;
  drawn.addPoint(drawn.minPoint() - d);
  drawn.addPoint(drawn.maxPoint() + d);
  return drawn;
}

bool isRectangleInsideBoundary(const OdArray<OdGePoint2d>& rectangle, const OdArray<OdGePoint2d>& boundary)
{
  if (boundary.isEmpty() || rectangle.size() < 2)
    throw OdError(eInvalidIndex);
  const double t = OdGeGlobals::tolerance.equalPoint();
  OdGePoint2d rLo, rHi, bLo, bHi;
  boxOf(rectangle, rLo, rHi);
  boxOf(boundary, bLo, bHi);
  // Comparing the boxes is the cheap rejection and spares the edge tests for a rectangle that
  // reaches outside the boundary's box by more than the tolerance.
  if (!(bLo.x <= rLo.x + t && bLo.y <= rLo.y + t && bHi.x >= rHi.x - t && bHi.y >= rHi.y - t))
    return false;
  // Touching counts as meeting, so a rectangle that shares part of an edge with the boundary is
  // not inside, and cropToExtents then leaves the clip unchanged.
  for (unsigned i = 0; i + 1 < rectangle.size(); ++i)
    if (anyEdgeIntersects(boundary, rectangle[i], rectangle[i + 1], t))
      return false;
  // The segment from the rectangle's centre to a boundary point leaves the
  // rectangle: it crosses one of its edges exactly when that point lies
  // outside, which is what a rectangle inside the boundary needs.
  const OdGePoint2d centre((rLo.x + rHi.x) / 2.0, (rLo.y + rHi.y) / 2.0);
  // One boundary point is enough: since no edges meet, the whole boundary lies on one side of the
  // rectangle's outline. For a rectangle from (2,2) to (4,4) and the point (0,0), the segment from
  // the centre (3,3) meets the corner (2,2), so the result is true.
  return anyEdgeIntersects(rectangle, centre, boundary[0], t);
}
} // namespace TD_DGN_IMPORT

namespace TD_DGN_IMPORT
{
namespace
{
// Null, erased and unopenable ids are dropped, so callers can use each entry without a check. The
// order is kept, and firstMask depends on it when several masks match.
std::vector<OdDgElementPtr> openChildren(const std::vector<OdDgElementId>& ids)
{
  std::vector<OdDgElementPtr> out;
  for (const OdDgElementId& id : ids)
    if (!id.isNull() && !id.isErased())
      if (OdDgElementPtr e = id.openObject())
        out.push_back(e);
  return out;
}

std::vector<OdDgElementPtr> childrenOf(const OdDgElement* element)
{
  return element ? openChildren(element->childIds()) : std::vector<OdDgElementPtr>();
}

// The first level mask of `candidates` that `matches`.
bool firstMask(const std::vector<OdDgElementPtr>& candidates, const std::function<bool(const OdDgLevelMask&)>& matches,
               OdSmartPtr<OdDgLevelMask>& mask)
{
  // The output is written only on a match; after a failed search the caller's mask is what it was
  // before.
  for (const OdDgElementPtr& e : candidates)
  {
    OdSmartPtr<OdDgLevelMask> candidate = OdDgLevelMask::cast(e.get());
    if (!candidate.isNull() && matches(*candidate))
    {
      mask = candidate;
      return true;
    }
  }
  return false;
}

// Whether a child of a view holds the masks kept for the attachment of
// `handle`: a mask group naming it, or a complex element of a kind the
// library does not read (files written by later versions keep the group so)
// whose attach path ends with it.
bool leadsToAttachment(const OdDgElement& e, OdUInt64 handle)
{
  if (const auto* group = dynamic_cast<const OdDgReferenceAttachmentLevelMaskGroup*>(&e))
    return group->getReferenceAttachHandle() == handle;
  if (!dynamic_cast<const OdDgComplexProxyElement*>(&e))
    return false;
  OdSmartPtr<OdDgReferenceAttachPathLinkageImpl> path = OdDgReferenceAttachPathLinkageImpl::cast(
      odDgLinkageAt(e, OdDgReferenceAttachmentLevelMaskGroup::kAttachPathLinkageId, 0).get());
  // The count is tested before 1 is taken from it, so an empty path gives false instead of reading
  // past its start.
  return !path.isNull() && path->getCount() != 0 && path->getId(path->getCount() - 1) == handle;
}

// The handles of the chain's attachments from the second on, then `last`:
// the path by which the outermost attachment names a nested one.
std::vector<OdUInt64> nestedPath(OdUInt64 last)
{
  std::vector<OdUInt64> path;
  // Entry 0 is left out because it is the outermost attachment, whose children are searched for
  // this path. With A, B and C on the chain and D as the last handle, the path is B, C, D.
  for (OdUInt32 i = 1; i < getXRefImportDepth(); ++i)
    path.push_back(getXRefImportAttachment(i).getHandle());
  path.push_back(last);
  return path;
}
} // namespace

bool getReferenceLevelMask(const OdDgReferenceAttachmentHeader* attachment, OdInt8 viewIndex,
                           OdSmartPtr<OdDgLevelMask>& mask)
{
  if (!attachment)
    return false;
  const OdUInt64 handle = attachment->elementId().getHandle();
  const OdUInt32 depth = getXRefImportDepth();
  OdDgViewPtr view = getCurrentView();
  if (!view.isNull() && depth > 0)
  {
    // The view keeps a group of masks per attachment of the chain, each
    // inside the group of the attachment above it.
    std::vector<OdDgElementPtr> candidates = childrenOf(view.get());
    // Each round narrows the candidates to the children of the group found for that entry. When no
    // group leads to an entry, the candidates stay and the next entry is looked for among them.
    for (OdUInt32 i = 0; i < depth; ++i)
    {
      const OdUInt64 entry = getXRefImportAttachment(i).getHandle();
      for (const OdDgElementPtr& e : candidates)
      {
        if (leadsToAttachment(*e, entry))
        {
          candidates = childrenOf(e.get());
          // Leaving the loop here is required: the assignment has just replaced the vector being
          // iterated, so neither its iterators nor e may be used again.
          break;
        }
      }
    }
    // In this branch the attachment's handle selects the mask and viewIndex plays no part, because
    // the candidates already come from the current view.
    return firstMask(candidates, [handle](const OdDgLevelMask& m) { return m.getLevelTableHandle() == handle; },
                     mask);
  }
  // Without a current view, or at the top level, the index is the only way to choose a mask. A
  // negative one must stop here, since -1 would turn into 65535 in the cast below.
  if (viewIndex < 0)
    return false;
  std::vector<OdDgElementPtr> candidates;
  if (depth == 0)
    candidates = childrenOf(attachment);
  else
  {
    OdDgElementPtr outermost = getXRefImportAttachment(0).isNull()
                                   ? OdDgElementPtr()
                                   : getXRefImportAttachment(0).openObject();
    const std::vector<OdUInt64> wanted = nestedPath(handle);
    for (const OdDgElementPtr& e : childrenOf(outermost.get()))
    {
      const OdDgReferenceOverride* override = dynamic_cast<const OdDgReferenceOverride*>(e.get());
      if (!override)
        continue;
      std::vector<OdUInt64> path;
      override->getPath(path);
      // The whole path must agree in length and order; an override for a shorter or longer chain
      // belongs to another attachment.
      if (path == wanted)
      {
        candidates = childrenOf(override);
        break;
      }
    }
  }
  const OdUInt16 wantedView = static_cast<OdUInt16>(viewIndex);
  return firstMask(candidates, [wantedView](const OdDgLevelMask& m) { return m.getViewIndex() == wantedView; },
                   mask);
}

bool getCurrentReferenceLevelMask(const OdDgReferenceAttachmentHeader* attachment, OdInt8 viewIndex,
                                  OdSmartPtr<OdDgLevelMask>& mask)
{
  // The lookup reads the chain's depth and entries, so the attachment's own entry must be off the
  // list while it runs. With A and B on the chain and B being walked, the depth drops from 2 to 1
  // and the path sought under A is just B. The destructor puts the entry back after the result is
  // computed.
  XRefImportSetAsideScope aside;
  return getReferenceLevelMask(attachment, viewIndex, mask);
}
} // namespace TD_DGN_IMPORT
