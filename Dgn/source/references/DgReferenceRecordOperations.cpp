// What the attachment's record does beyond reading its fields: the names
// that decide which model it shows, the colour settings with their
// compare-before-change rule, the view entries, the clip element, the
// index of attachments that show their own file, the line-style factor of
// the referenced graphics, the walk of nested attachments, extents in its
// database, and how units, transforms and copies change the record.
#include "references/DgReferenceAttachment.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "OdError.h"
#include "OdGeExtents3d.h"
#include "OdGiBaseVectorizer.h"
#include "database/DgDatabase.h"
#include "database/DgReferenceLinks.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "elements/DgRecordOnlyElements.h"
#include "elements/DgModelMove.h"
#include "linkages/DgDependencyKinds.h"
#include "models/DgReferenceMerge.h"
#include "models/DgViewClasses.h"
#include "references/DgReferenceClip.h"
#include "references/DgReferenceDraw.h"
#include "references/DgReferenceRecord.h"
#include "references/DgReferencedFiles.h"
#include "storage/DgIdMapping.h"
#include "symbology/DgDrawUtilities.h"

namespace
{
// An absolute tolerance with two uses: a scale within it of 0 is not divided by, and a percentage
// or hue within it of the current value is no change.
constexpr double kTolerance = 1e-10;
// A clip point whose x lies above this is a separator in the point list and not a coordinate;
// scaleRecord and transformRecord pass it over unchanged.
constexpr double kSeparatorX = 1e200;
// Primary id of the dependency linkages, among which getClipElementHandle looks for the clip
// element.
constexpr OdUInt16 kDependencyLinkage = 0x56D0;

bool nearZero(double v) { return std::fabs(v) <= kTolerance; }

// A divisor that keeps the quotient finite: 0 (or what is no number)
// stands for 1.
double divisor(double v) { return std::isfinite(v) && !nearZero(v) ? v : 1.0; }

// The frame the clip points and depths are given in: the master origin
// and the stored clip rotation, else the attachment's transformation.
OdGeMatrix3d clipFrame(const OdDgElement& attachment, const OdDgReferenceFields& f)
{
  OdGeMatrix3d rotation;
  if (!odDgGetReferenceClipRotation(attachment, rotation))
  {
    // The translation column is cleared because the frame's position comes from the master origin
    // alone; kept, it would be added a second time.
    rotation = f.transformation;
    for (int i = 0; i < 3; ++i)
      rotation(i, 3) = 0.0;
  }
  // The rotation applies first and the master origin is added after it: with a quarter turn about
  // z and a master origin of (10, 0, 0), the clip point (1, 0) lies at (10, 1, 0).
  return OdGeMatrix3d::translation(f.masterOrigin.asVector()) * rotation;
}
} // namespace

// Names ------------------------------------------------------------------

void OdDgReferenceAttachmentHeader::setModelName(const OdString& name)
{
  assertWriteEnabled();
  // The link to a model of the own file is found from the names, so it is withdrawn while the old
  // name still stands. From "A" to "B", the link under A goes and one under B is added; with the
  // name changed first, the withdrawal would look under B and leave A's link behind.
  unregisterSelfReference();
  setStringLinkageText(kDgRefModelName, name);
  registerSelfReference();
}

OdString OdDgReferenceAttachmentHeader::getHostModelName() const { return getStringLinkageText(kDgRefHostModelName); }

void OdDgReferenceAttachmentHeader::setHostModelName(const OdString& name)
{
  assertWriteEnabled();
  // Key 36 is asked before key 21, so setting or emptying it can move the link to another model;
  // the order is that of setModelName.
  unregisterSelfReference();
  setStringLinkageText(kDgRefHostModelName, name);
  registerSelfReference();
}

OdString OdDgReferenceAttachmentHeader::getNamedGroupName() const
{
  return getStringLinkageText(kDgRefNamedGroupName);
}

void OdDgReferenceAttachmentHeader::setNamedGroupName(const OdString& name)
{
  // The named group has no part in finding the shown model, so the link needs no renewal here.
  assertWriteEnabled();
  setStringLinkageText(kDgRefNamedGroupName, name);
}

OdString OdDgReferenceAttachmentHeader::getAuxText48() const { return getStringLinkageText(kDgRefAuxText48); }

void OdDgReferenceAttachmentHeader::setAuxText48(const OdString& text)
{
  assertWriteEnabled();
  setStringLinkageText(kDgRefAuxText48, text);
}

// Colour adjustment and transparency -------------------------------------

namespace
{
typedef OdDgReferenceAttachment::ColorAdjustment Adjustment;

// The comparison is exact because both sides are readings of the linkages: untouched linkages read
// the same each time. flag3 is left out since a reading never sets it.
bool sameAdjustment(const Adjustment& a, const Adjustment& b)
{
  return a.brightness == b.brightness && a.saturation == b.saturation && a.hue == b.hue &&
         a.absolute == b.absolute && a.hueOn == b.hueOn && a.transparency == b.transparency;
}
} // namespace

// Answers the values as they were set, not as the linkages hold them, for as long as the linkages
// still read as they did right after the set. A brightness set to 150 reads back clamped to 100,
// yet 150 is answered; once something else changes the linkages, the reading differs and wins.
Adjustment OdDgReferenceAttachmentHeader::colorAdjustment() const
{
  Adjustment read = OdDgReferenceAttachment(*this).getColorAdjustment();
  if (m_colorAdjustmentSet && sameAdjustment(read, m_writtenColorAdjustment))
    read = m_setColorAdjustment;
  // The member is the one source of flag3, whether the rest came from the linkages or from the
  // remembered set.
  read.flag3 = m_colorAdjustmentFlag3;
  return read;
}

// To be called after the linkages are written: it reads them back as the mark by which
// colorAdjustment later tells whether they have changed since.
void OdDgReferenceAttachmentHeader::rememberColorAdjustment(const Adjustment& set)
{
  m_setColorAdjustment = set;
  m_writtenColorAdjustment = OdDgReferenceAttachment(*this).getColorAdjustment();
  m_colorAdjustmentSet = true;
}

namespace
{
// Writes `wanted` when `differs`; the linkages stay untouched otherwise.
bool changeAdjustment(OdDgElement& e, const Adjustment& wanted, bool differs)
{
  // Write access is demanded before the comparison, so setting an equal value on an element not
  // open for writing fails too.
  e.assertWriteEnabled();
  if (!differs)
    return false;
  odDgReferenceSetColorAdjustment(e, wanted);
  e.setModified(true);
  return true;
}
} // namespace

OdUInt32 OdDgReferenceAttachmentHeader::getTransparency() const
{
  return colorAdjustment().transparency;
}

bool OdDgReferenceAttachmentHeader::setTransparency(OdUInt32 transparency)
{
  // Each setter starts from the whole adjustment and changes its own part, because the linkages
  // are rewritten as a whole and the other settings must go back with it.
  Adjustment a = colorAdjustment();
  const bool differs = a.transparency != transparency;
  a.transparency = transparency;
  if (!changeAdjustment(*this, a, differs))
    return false;
  rememberColorAdjustment(a);
  return true;
}

bool OdDgReferenceAttachmentHeader::getAbsoluteColorAdjustment() const
{
  return colorAdjustment().absolute;
}

bool OdDgReferenceAttachmentHeader::setAbsoluteColorAdjustment(OdUInt32 on)
{
  Adjustment a = colorAdjustment();
  // Every value but 0 means on, so 2 after 1 is no change.
  const bool differs = a.absolute != (on != 0);
  a.absolute = on != 0;
  if (!changeAdjustment(*this, a, differs))
    return false;
  rememberColorAdjustment(a);
  return true;
}

double OdDgReferenceAttachmentHeader::getValueAdjustment() const
{
  return colorAdjustment().brightness;
}

bool OdDgReferenceAttachmentHeader::setValueAdjustment(double percent)
{
  Adjustment a = colorAdjustment();
  // Written as a negated "within tolerance" so that a NaN on either side counts as a change; a
  // plain "greater than" would call it equal.
  const bool differs = !(std::fabs(a.brightness - percent) <= kTolerance);
  a.brightness = percent;
  if (!changeAdjustment(*this, a, differs))
    return false;
  rememberColorAdjustment(a);
  return true;
}

double OdDgReferenceAttachmentHeader::getSaturationAdjustment() const
{
  return colorAdjustment().saturation;
}

bool OdDgReferenceAttachmentHeader::setSaturationAdjustment(double percent)
{
  Adjustment a = colorAdjustment();
  const bool differs = !(std::fabs(a.saturation - percent) <= kTolerance);
  a.saturation = percent;
  if (!changeAdjustment(*this, a, differs))
    return false;
  rememberColorAdjustment(a);
  return true;
}

double OdDgReferenceAttachmentHeader::getHue() const
{
  return colorAdjustment().hue;
}

bool OdDgReferenceAttachmentHeader::setHue(double degrees)
{
  Adjustment a = colorAdjustment();
  // A hue that does not replace yet is a change even at the same value.
  const bool differs = !a.hueOn || !(std::fabs(a.hue - degrees) <= kTolerance);
  a.hue = degrees;
  a.hueOn = true;
  if (!changeAdjustment(*this, a, differs))
    return false;
  rememberColorAdjustment(a);
  return true;
}

bool OdDgReferenceAttachmentHeader::getHueReplacement() const
{
  return colorAdjustment().hueOn;
}

bool OdDgReferenceAttachmentHeader::setHueReplacement(bool on)
{
  Adjustment a = colorAdjustment();
  const bool differs = a.hueOn != on;
  // The hue value is kept when its switch goes off. With no switch on, array 11 is not written, so
  // the hue is then answered from the remembered set alone.
  a.hueOn = on;
  if (!changeAdjustment(*this, a, differs))
    return false;
  rememberColorAdjustment(a);
  return true;
}

bool OdDgReferenceAttachmentHeader::setColorAdjustmentFlag3(bool on)
{
  // Checked here already, since the member below changes before changeAdjustment makes its own
  // check.
  assertWriteEnabled();
  Adjustment a = colorAdjustment();
  a.flag3 = on;
  // Compared with the member, as the linkages cannot tell the old state, and before the next line
  // overwrites it.
  const bool differs = m_colorAdjustmentFlag3 != on;
  m_colorAdjustmentFlag3 = on;
  if (!changeAdjustment(*this, a, differs))
    return false;
  rememberColorAdjustment(a);
  return true;
}

// View entries and the clip element --------------------------------------

void OdDgReferenceAttachmentHeader::getViewEntry(OdUInt32 index, OdUInt32& flags1, OdUInt32& flags2,
                                                 OdInt32& value) const
{
  const OdDgReferenceFields f = fields();
  // An index above 7 reads entry 0, whereas setViewEntry ignores such an index.
  const OdDgReferenceFields::ViewEntry& v = f.views[index < f.views.size() ? index : 0];
  flags1 = v.flags1;
  flags2 = v.flags2;
  value = v.value;
}

void OdDgReferenceAttachmentHeader::setViewEntry(OdUInt32 index, OdUInt32 flags1, OdUInt32 flags2, OdInt32 value)
{
  OdDgReferenceFields f = fields();
  if (index >= f.views.size())
    return;
  // storeFields takes the whole fixed part; the other entries go back as they were just read.
  f.views[index] = {flags1, flags2, value};
  storeFields(f);
}

OdUInt64 OdDgReferenceAttachmentHeader::getClipElementHandle() const
{
  for (const OdSmartPtr<OdDgAttributeLinkage>& linkage : getLinkageObjects())
  {
    if (linkage.isNull() || linkage->getPrimaryId() != kDependencyLinkage)
      continue;
    // Only the first dependency linkage can name the clip element.
    const OdDgDepLinkageElementIdImpl* dependency = dynamic_cast<const OdDgDepLinkageElementIdImpl*>(linkage.get());
    // A first dependency linkage of another class, or one without items, ends the search with 0,
    // which stands for no clip element.
    return dependency && dependency->getCount() > 0 ? dependency->getItemAt(0) : 0;
  }
  return 0;
}

void OdDgReferenceAttachmentHeader::attachClipElementReactor() const
{
  const OdUInt64 handle = getClipElementHandle();
  OdDgDatabase* db = elementId().database();
  // Without a clip element or a database there is nothing to watch, and a handle that finds no
  // element below is passed over silently.
  if (handle == 0 || !db)
    return;
  const OdDgElementId clipElementId = db->getElementId(handle);
  if (!clipElementId.isNull())
    odDgAttachClippingElementReactor(clipElementId, elementId());
}

void OdDgReferenceAttachmentHeader::afterLoad() { attachClipElementReactor(); }

void OdDgReferenceAttachmentHeader::setLevelFromModel(bool attach, bool children, const OdDgElementId* modelId)
{
  OdDgElement::setLevelFromModel(attach, children, modelId);
  // The read's own pass leaves the reactor to afterLoad, on the reading
  // thread.
  if (!attach)
    attachClipElementReactor();
}

bool OdDgReferenceAttachmentHeader::canInitInThread() const
{
  // Loading an attachment with a clip element reaches into a second element, through afterLoad and
  // its reactor, so it is kept out of the threaded initialisation.
  return OdDgElement::canInitInThread() && !hasClipElement();
}

void OdDgReferenceAttachmentHeader::dependencyReferencesTranslated()
{
  OdDgElement::dependencyReferencesTranslated();
  // The translated linkage may name another clip element than before, so the reactor is attached
  // anew to the one it names now.
  attachClipElementReactor();
}

OdDgReferenceAttachmentHeader::~OdDgReferenceAttachmentHeader()
{
  // A destructor throws nothing: a registration that cannot be withdrawn
  // stays until its database goes.
  try
  {
    if (!elementId().isNull())
      odDgReferenceReleaseReferencedDatabase(*this);
  }
  catch (...)
  {
  }
}

// Attachments of their own file -------------------------------------------

OdDgElementId OdDgReferenceAttachmentHeader::getSelfReferencedModel() const
{
  return odDgReferenceSelfReferencedModel(*this);
}

// Narrower than getSelfReferencedModel: an attachment in model A that shows model B of the same
// file has a self-referenced model, but only one in A that shows A is circular.
bool OdDgReferenceAttachmentHeader::isSelfReference() const { return odDgReferenceIsCircular(*this); }

void OdDgReferenceAttachmentHeader::unregisterSelfReference()
{
  OdDgDatabase* db = database();
  if (!db || elementId().isNull())
    return;
  const OdDgElementId model = getSelfReferencedModel();
  if (!model.isNull())
    db->referenceLinks().removeReferenceLink(model, elementId());
}

void OdDgReferenceAttachmentHeader::registerSelfReference()
{
  OdDgDatabase* db = database();
  // Without a database or an element id there is no link to make; moveToModel therefore registers
  // once the element has its place.
  if (!db || elementId().isNull())
    return;
  const OdDgElementId model = getSelfReferencedModel();
  if (!model.isNull())
    db->referenceLinks().addReferenceLink(model, elementId());
}

// Line styles, nested attachments, extents --------------------------------

double OdDgReferenceAttachmentHeader::getLineStyleScale(const OdGiContextForDgDatabase* context,
                                                        bool& contextScaleApplied) const
{
  // Set before the early returns so that the caller always gets an answer: true tells that the
  // returned factor is already divided by the context's line-style scale.
  contextScaleApplied = false;
  if (!context)
    return 1.0;
  const OdDgReferenceAttachment ref(*this);
  // A scale of 0, as an unreadable record answers, counts as 1.
  const double own = divisor(ref.getScale());
  const bool byScale = ref.getFlag2Bit(3);
  OdDgElementId hostId = getRootModelId();
  if (hostId.isNull() && database())
    hostId = database()->getActiveModelId();
  // The referenced model's own factor: its line-style and annotation
  // scales as its flags combine them, else its database's line-style scale,
  // else 1; as earlier drawings found it, while that holds.
  const std::shared_ptr<const OdDgReferenceDrawValues> values =
    hostId.isNull() ? nullptr : odDgReferenceDrawValues(*this);
  double factor = 1.0;
  // The kept factor holds for one host model only; for another host it is worked out again from
  // the referenced model.
  if (values && values->host == hostId)
    factor = values->modelFactor;
  else
  {
    OdDgModelPtr referenced = hostId.isNull() ? OdDgModelPtr() : odDgReferenceGetReferencedModel(*this);
    // Without a referenced model the scale mode is not applied; only the attachment's own scale
    // can still count.
    if (referenced.isNull())
      return byScale ? 1.0 / own : 1.0;
    factor = getModelScaleFactor(referenced.get());
  }
  const double contextScale = divisor(context->getCommonLineStyleScale());
  // With a model factor of 6, a context scale of 2, an own scale of 3 and bit 3 set, mode 0 gives
  // 1/3, mode 1 gives 1/6, mode 2 gives 2 and mode 3 gives 1. The mode is two bits wide, so the
  // default branch is mode 3.
  switch (ref.getModelScaleMode())
  {
  case 0:
    factor = 1.0;
    break;
  case 1:
    factor = 1.0 / contextScale;
    contextScaleApplied = true;
    break;
  case 2:
    break;
  default:
    factor /= contextScale;
    contextScaleApplied = true;
    break;
  }
  return byScale ? factor / own : factor;
}

OdDgElementId OdDgReferenceAttachmentHeader::findNestedReferencedModel() const
{
  bool allowed = false;
  try
  {
    allowed = odDgReferenceNestingAllows(*this);
  }
  catch (const OdError&)
  {
    // An object among the models' elements that is no element: the
    // nesting cannot be checked, so nothing is shown through it.
    allowed = false;
  }
  // The referenced model is asked for only after the nesting check has passed; a refusal and a
  // model not found both end in a null id.
  OdDgModelPtr referenced = allowed ? odDgReferenceGetReferencedModel(*this) : OdDgModelPtr();
  return referenced.isNull() ? OdDgElementId() : referenced->elementId();
}

OdResult OdDgReferenceAttachmentHeader::computeExtents(const OdGiDrawable* drawable, const OdDgElementId& viewId,
                                                       OdGeExtents3d& extents) const
{
  OdDgDatabase* db = database();
  if (!db)
    return eNoDatabase;
  if (!drawable)
    return eNullObjectPointer;
  OdGiContextForDgDatabasePtr context = OdRxObjectImpl<OdGiContextForDgDatabase>::createObject();
  context->setDatabase(db, false);
  if (!viewId.isNull())
  {
    OdDgElementPtr view = viewId.openObject();
    // A view that did not open gives a null pointer, which the cast keeps null, so it is refused
    // in the same way as an element that is no view.
    if (!dynamic_cast<const OdDgView*>(view.get()))
      return eNotThatKindOfClass;
    context->setView(viewId);
  }
  OdGiExtCalc calc;
  calc.setDrawContext(context.get());
  calc.setRegenType(kOdGiForExtents);
  calc.draw(drawable);
  OdGeExtents3d drawn;
  if (!calc.getExtents(drawn) || !drawn.isValidExtents())
    return eInvalidExtents;
  // The caller's extents are written only here; every failure above leaves them as they were.
  extents = drawn;
  return eOk;
}

// Copies, units and transforms -------------------------------------------

void OdDgReferenceAttachmentHeader::translateReferences(const OdDgIdMapping& mapping)
{
  OdDgDatabase* origin = mapping.originDatabase();
  OdDgReferenceFields f;
  if (!origin || !f.read(*this) || f.linkedElementHandle == 0)
    return;
  // The handle in the record belongs to the origin database, so that database does the mapping;
  // the record is stored only when the handle really changes.
  const OdUInt64 mapped = origin->remapElementHandle(f.linkedElementHandle, &mapping, false);
  if (mapped == f.linkedElementHandle)
    return;
  f.linkedElementHandle = mapped;
  storeFields(f);
}

OdResult OdDgReferenceAttachmentHeader::scaleRecord(double factor)
{
  // A factor of 0 would collapse the coordinates beyond recovery. It is refused before anything is
  // changed; negative factors pass.
  if (factor == 0.0 || !std::isfinite(factor))
    return eInvalidInput;
  OdDgReferenceFields f;
  // A new attachment without its fixed part has no lengths yet.
  if (f.read(*this))
  {
    // Separators must keep their size: one of 1e201 scaled by 0.001 would drop to 1e198 and be
    // taken for a point from then on.
    for (OdGePoint2d& p : f.clipPoints)
      if (!(p.x > kSeparatorX))
        p.set(p.x * factor, p.y * factor);
    f.masterOrigin = f.masterOrigin * factor;
    f.frontClipDepth *= factor;
    f.backClipDepth *= factor;
    storeFields(f);
  }
  scaleProperties(factor);
  return eOk;
}

void OdDgReferenceAttachmentHeader::moveToModel(const OdDgElementId& modelId)
{
  adoptPendingComponents();
  // The move hands the lambda a factor, by which the record's lengths follow into the other model.
  odDgMoveToModelAdapting(*this, modelId, [this](double factor) { return scaleRecord(factor); });
  registerSelfReference();
}

// Works on a local copy of the fields, so the record stays as it was until storeFields near the
// end, also when the new frame turns out singular.
OdResult OdDgReferenceAttachmentHeader::transformRecord(const OdGeMatrix3d& xform)
{
  OdDgReferenceFields f = fields();
  // Must be taken before the master origin and the transformation change, since clipFrame builds
  // on both.
  const OdGeMatrix3d before = clipFrame(*this, f);
  // The transformation takes only the linear part; the translation of xform reaches the record
  // through the master origin.
  OdGeMatrix3d linear = xform;
  for (int i = 0; i < 3; ++i)
    linear(i, 3) = 0.0;
  f.masterOrigin.transformBy(xform);
  f.transformation = linear * f.transformation;
  // Clip points and depths are coordinates in the clip frame: they take
  // what the frame itself does not, so that they land where the transform
  // puts what they covered.
  OdGeMatrix3d after = clipFrame(*this, f);
  if (after.isSingular())
    return eNotApplicable;
  after.invert();
  // Read from the right: old clip frame to host coordinates, then the transform, then back into
  // the new frame. Without a stored clip rotation the frame follows the transform entirely, this
  // is the identity and the points stay. A stored rotation is not turned here: if it is the
  // identity and xform a quarter turn about z, the clip point (1, 0) becomes (0, 1).
  const OdGeMatrix3d change = after * xform * before;
  for (OdGePoint2d& p : f.clipPoints)
  {
    if (p.x > kSeparatorX)
      continue;
    const OdGePoint3d q = OdGePoint3d(p.x, p.y, 0.0).transformBy(change);
    p.set(q.x, q.y);
  }
  // Depths are measured along the z axis of the clip frame, so each goes through the change as a
  // point on that axis and only its z is kept.
  f.frontClipDepth = OdGePoint3d(0.0, 0.0, f.frontClipDepth).transformBy(change).z;
  f.backClipDepth = OdGePoint3d(0.0, 0.0, f.backClipDepth).transformBy(change).z;
  storeFields(f);
  setRecordFlags(OdDgRecordFlags::kGraphicsChanged, true);
  return eOk;
}
