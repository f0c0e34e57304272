// Multiline edits that reach beyond the fixed fields: the line-style
// scales and widths of caps and profile lines, which files keep in
// line-style modification linkages flagged for multilines; adding and
// removing vertices and profile lines, which change the record's size;
// justification, scaling and transformation.
#include <algorithm>
#include <cmath>

#include "elements/DgAttributeLinkage.h"
#include "geometry/DgBSplineSurfaceRecordBytes.h"
#include "remapping/DgCloneRemap.h"
#include "storage/DgReportingFiler.h"
#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "database/DgHostAppServices.h"
#include "linkages/DgLineStyleModLinkage.h"
#include "OdError.h"
#include "geometry/DgMultilineElements.h"
#include "linestyles/DgMultilineStyle.h"
#include "linestyles/DgTableRecordClasses.h"

namespace
{
constexpr OdUInt16 kLineStyleModLinkage = 0x79F9;
constexpr double kSmall = 1e-10;
// The linkage's part index: which cap block it speaks for; any other value
// names profile lines through its line list.
constexpr OdInt32 kOriginCapPart = kOdDgMultilineOriginCapPart;
constexpr OdInt32 kEndCapPart = kOdDgMultilineEndCapPart;
constexpr OdInt32 kMiddlePart = kOdDgMultilineMiddleCapPart;
constexpr std::size_t kMaxListedLines = 32;
constexpr std::size_t kMaxPoints = 255;
// addProfile refuses a line past this count with an error, while applyMultilineStyle just stops
// copying once it is reached.
constexpr std::size_t kMaxProfiles = 15;

// Parses the raw bytes into a linkage and narrows it to the line-style modification class. The
// result can be null, so a caller tests it before use, as ownModification does.
OdSmartPtr<OdDgLineStyleModificationLinkageImpl> asModification(const OdDgLinkageBytes& raw)
{
  OdDgAttributeLinkagePtr l = OdDgAttributeLinkage::createFromRawData(raw.data(), raw.size());
  return OdDgLineStyleModificationLinkageImpl::cast(l.get());
}

// A custom line style (not one of the standard codes 0-7) scales with the
// element; the block's scale starts at 1 when it held none.
void scaleLineStyle(OdDgMultilineSymbology& s, double f)
{
  // Written as a negated comparison so that a factor that is not a number also returns here; a
  // plain "<=" would let it through into the stored scale.
  if (!(std::fabs(f - 1.0) > kSmall) || s.lineStyle < 8)
    return;
  if (std::fabs(s.lineStyleScale) <= kSmall)
    s.lineStyleScale = 1.0;
  s.scalePresent = 1;
  s.lineStyleScale *= f;
}

// Offset and length are distances along the segment and follow the factor. The line mask, the
// flags and the third value stay as stored.
void scaleBreaks(OdDgMultilinePoint& p, double f)
{
  for (OdDgMultilineBreak& b : p.breaks)
  {
    b.offset *= f;
    b.length *= f;
  }
}
} // namespace

// Scale and width are compared exactly, so even a difference in the last bit counts as a change.
// The two present marks are compared as yes or no: 1 and 2 agree, 0 and 1 do not.
bool odDgSameMultilineLineStyle(const OdDgMultilineSymbology& a, const OdDgMultilineSymbology& b)
{
  return a.lineStyleScale == b.lineStyleScale && a.lineStyleWidth == b.lineStyleWidth &&
         (a.scalePresent != 0) == (b.scalePresent != 0) && (a.widthPresent != 0) == (b.widthPresent != 0);
}

// The parts hold pointers into `d`, so the linkage values land directly in the caller's data. The
// profile lines must have been read before this call, and the vector must not grow or shrink while
// the parts are in use, or the pointers dangle.
void OdDgMultiline::applyLineStyleModifications(OdDgMultilineData& d) const
{
  OdDgMultilineModifierParts<OdDgMultilineSymbology> parts;
  parts.originCap = &d.originCap;
  parts.endCap = &d.endCap;
  parts.middleCap = &d.middleCap;
  for (OdDgMultilineProfile& p : d.profiles)
    parts.profiles.push_back(&p.symbology());
  // A profile line's scale counts as set once a linkage names it.
  odDgReadMultilineModifiers(*this, parts, true);
}

void OdDgMultiline::writeLineStyleLinkages(const OdDgMultilineData& d)
{
  OdDgMultilineModifierParts<const OdDgMultilineSymbology> parts;
  parts.originCap = &d.originCap;
  parts.endCap = &d.endCap;
  parts.middleCap = &d.middleCap;
  for (const OdDgMultilineProfile& p : d.profiles)
    parts.profiles.push_back(&p.symbology());
  // Rewriting the multiline's own modifications is no linkage the user
  // added: the record keeps the linkages-added mark it had before.
  const bool added = (recordFlags() & OdDgRecordFlags::kLinkagesAdded) != 0;
  // A line list holds 32 lines at most.
  odDgWriteMultilineModifiers(*this, parts, kMaxListedLines);
  setRecordFlags(OdDgRecordFlags::kLinkagesAdded, added);
}

namespace
{
// The element's own modification among the multiline's (the first one
// not flagged for a multiline part) and its place among the linkages of
// its id; -1 without one.
int ownModification(const OdDgElement& e, OdSmartPtr<OdDgLineStyleModificationLinkageImpl>& own)
{
  // Positions count within this id's list, which is what writeOwnModification compares against
  // when it rewrites the linkages.
  const std::vector<const OdDgLinkageBytes*> all = e.linkages().linkages(kLineStyleModLinkage);
  for (std::size_t i = 0; i < all.size(); ++i)
  {
    if (!all[i])
      continue;
    OdSmartPtr<OdDgLineStyleModificationLinkageImpl> l = asModification(*all[i]);
    if (!l.isNull() && !l->getMultilineFlag())
    {
      own = l;
      return static_cast<int>(i);
    }
  }
  return -1;
}
} // namespace

double OdDgMultiline::getLineStyleScale() const
{
  OdSmartPtr<OdDgLineStyleModificationLinkageImpl> own;
  // A linkage may carry modifiers without a scale. Its scale counts only with the scale flag set;
  // otherwise the element core's value answers.
  if (ownModification(*this, own) >= 0 && own->getScaleFlag())
    return own->getScale();
  return OdDgElement::getLineStyleScale();
}

OdGiDgLinetypeModifiers OdDgMultiline::getLineStyleModifiers() const
{
  OdSmartPtr<OdDgLineStyleModificationLinkageImpl> own;
  return ownModification(*this, own) >= 0 ? own->getLinetypeModifiers() : OdGiDgLinetypeModifiers();
}

void OdDgMultiline::setLineStyleScale(double scale)
{
  assertWriteEnabled();
  // A scale that is not finite is dropped silently. Comparing with the effective scale, whichever
  // place it came from, spares rewriting the linkages for an unchanged value.
  if (!std::isfinite(scale) || std::fabs(scale - getLineStyleScale()) <= kSmall)
    return;
  // Scale and modifiers share one linkage that is written whole, so the current modifiers are
  // passed along; leaving them out would erase them.
  writeOwnModification(scale, getLineStyleModifiers());
  // The core's copy has to follow too. A scale of 1 is not written into the linkage, so after
  // setting 1 getLineStyleScale falls back to this value, which would otherwise still be the old
  // one.
  OdDgElement::setLineStyleScale(scale);
}

void OdDgMultiline::setLineStyleModifiers(const OdGiDgLinetypeModifiers& modifiers)
{
  assertWriteEnabled();
  // The current scale goes along because the linkage is built anew, and a scale left out would be
  // lost.
  writeOwnModification(getLineStyleScale(), modifiers);
}

void OdDgMultiline::writeOwnModification(double scale, const OdGiDgLinetypeModifiers& modifiers)
{
  OdSmartPtr<OdDgLineStyleModificationLinkageImpl> own;
  const int at = ownModification(*this, own);
  // Starts from an empty linkage instead of editing the old one, so that flags of a scale or
  // modifiers no longer wanted cannot linger.
  OdSmartPtr<OdDgLineStyleModificationLinkageImpl> l = OdDgLineStyleModificationLinkageImpl::createObject();
  // A scale of 1 (or none) is what the element draws with anyway.
  if (std::fabs(scale - 1.0) > kSmall && std::fabs(scale) > kSmall)
  {
    l->setScale(scale);
    l->setScaleFlag(true);
  }
  l->setLinetypeModifiers(modifiers);
  const bool saysNothing = l->getModifiers() == 0;
  // There is no old linkage to drop and nothing to write, so the record stays untouched.
  if (at < 0 && saysNothing)
    return;
  // The linkages of the id again, in their order, with the element's own
  // one replaced, appended or left out.
  std::vector<OdDgLinkageBytes> kept;
  // Copies are taken because the listed pointers refer to the element's own linkages, which are
  // removed before the bytes are added back.
  for (const OdDgLinkageBytes* raw : linkages().linkages(kLineStyleModLinkage))
    if (raw)
      kept.push_back(*raw);
  OdDgLinkageBytes bytes;
  l->getData(bytes);
  removeLinkages(kLineStyleModLinkage);
  for (std::size_t i = 0; i < kept.size(); ++i)
  {
    // The element's own linkage gives way to the new bytes at its old place, or vanishes when they
    // say nothing. The others go back without the first 4 bytes of their raw form: an entry of 20
    // bytes is added as 16.
    if (static_cast<int>(i) == at)
    {
      if (!saysNothing)
        addRawLinkage(kLineStyleModLinkage, bytes.data(), bytes.size());
    }
    else if (kept[i].size() >= 4)
      addRawLinkage(kLineStyleModLinkage, kept[i].data() + 4, kept[i].size() - 4);
  }
  // Reaching this with no old linkage means there is something to write, since the early return
  // took the other case. The new linkage goes behind the existing ones.
  if (at < 0)
    addRawLinkage(kLineStyleModLinkage, bytes.data(), bytes.size());
}

OdResult OdDgMultiline::replaceFields(const std::vector<OdUInt8>& fields)
{
  return replaceOwnFields(fields);
}

// Shared by the three cap setters. Any `which` other than the origin or end part selects the
// middle cap.
OdResult OdDgMultiline::setCap(int which, const OdDgMultilineSymbology& s)
{
  const OdUInt32 level = getLevelEntryId();
  return change([&](OdDgMultilineData& d) {
    OdDgMultilineSymbology& block = which == kOriginCapPart ? d.originCap : which == kEndCapPart ? d.endCap : d.middleCap;
    block.takeIn(s, OdDgMultilineSymbology::kCapFlagBits);
    // Level -1, held here as 0xFFFFFFFF, stands for the element's level and is replaced by the
    // real number before it is stored.
    if (block.levelEntryId == 0xFFFFFFFFu)
      block.levelEntryId = level;
    return true;
  });
}

OdResult OdDgMultiline::setOriginCapSymbology(const OdDgMultilineSymbology& s) { return setCap(kOriginCapPart, s); }
OdResult OdDgMultiline::setEndCapSymbology(const OdDgMultilineSymbology& s) { return setCap(kEndCapPart, s); }
OdResult OdDgMultiline::setMiddleCapSymbology(const OdDgMultilineSymbology& s) { return setCap(kMiddlePart, s); }

void OdDgMultiline::addPoint(const OdDgMultilinePoint& point)
{
  assertWriteEnabled();
  // The edit can only report that it refused. This flag carries the reason out, so that a full
  // multiline throws eInvalidIndex and other failures throw eInvalidInput.
  bool full = false;
  const OdResult r = change([&](OdDgMultilineData& d) {
    if (d.points.size() >= kMaxPoints || point.breaks.size() > 255)
    {
      full = true;
      return false;
    }
    // Works on a copy because the caller's point must not change when a 2D multiline flattens it.
    OdDgMultilinePoint p = point;
    if (!is3d())
      p.point.z = 0.0;
    d.points.push_back(p);
    // The one-byte total of breaks must still count them all.
    std::size_t breaks = 0;
    // The new vertex is already in the list, so the sum includes its breaks: 250 stored ones and 6
    // new ones make 256 and are refused, although neither number alone is too large.
    for (const OdDgMultilinePoint& q : d.points)
      breaks += q.breaks.size();
    if (breaks > 255)
    {
      full = true;
      return false;
    }
    return true;
  });
  if (full)
    throw OdError(eInvalidIndex);
  if (r != eOk)
    throw OdError(eInvalidInput);
}

void OdDgMultiline::addProfile(const OdDgMultilineProfile& profile)
{
  assertWriteEnabled();
  const OdUInt32 level = getLevelEntryId();
  const OdResult r = change([&](OdDgMultilineData& d) {
    if (d.profiles.size() >= kMaxProfiles)
      return false;
    OdDgMultilineProfile p = profile;
    // Flags are cleared first so that only what takeIn admits under the profile mask ends up set;
    // the plain copy above would have brought every bit of the caller's.
    p.symbology().flags = 0;
    p.symbology().takeIn(profile.symbology(), OdDgMultilineSymbology::kProfileFlagBits);
    if (p.symbology().levelEntryId == 0xFFFFFFFFu)
      p.symbology().levelEntryId = level;
    d.profiles.push_back(p);
    // Brings the words in step with the earlier profiles before adding the new one's. With 3
    // earlier profiles and only 2 words, the list is padded to 3 and then ends at 4, so the new 0
    // belongs to the new line.
    d.profileWords.resize(d.profiles.size() - 1);
    d.profileWords.push_back(0);
    return true;
  });
  if (r != eOk)
    throw OdError(eInvalidInput);
}

void OdDgMultiline::removeAllPoints()
{
  assertWriteEnabled();
  if (change([](OdDgMultilineData& d) {
        // The breaks go as well, since each vertex holds those of the segment it starts.
        d.points.clear();
        return true;
      }) != eOk)
    throw OdError(eInvalidInput);
}

void OdDgMultiline::removeAllProfiles()
{
  assertWriteEnabled();
  if (change([](OdDgMultilineData& d) {
        d.profiles.clear();
        // The words run parallel to the profiles and must be emptied with them, or they would be
        // paired with lines added later.
        d.profileWords.clear();
        return true;
      }) != eOk)
    throw OdError(eInvalidInput);
}

OdResult OdDgMultiline::setJustificationOffset(double offset)
{
  return change([&](OdDgMultilineData& d) {
    d.justificationOffset = offset;
    return true;
  });
}

OdResult OdDgMultiline::setJustification(OdUInt8 t)
{
  return change([&](OdDgMultilineData& d) {
    // Stored before the range test, so values above 3 are kept in the record without moving a
    // line.
    d.justification = static_cast<OdInt8>(t);
    if (t > 3)
      return true;
    // Without lines there is no lowest or highest offset to measure, and a shift left over from
    // earlier lines must not be taken back from later ones.
    if (d.profiles.empty())
    {
      d.justificationOffset = 0.0;
      return true;
    }
    double low = d.profiles[0].distance, high = low;
    for (const OdDgMultilineProfile& p : d.profiles)
    {
      low = std::min(low, p.distance);
      high = std::max(high, p.distance);
    }
    // Each justification records only its own shift: 0 undoes the last.
    double shift = 0.0;
    switch (t)
    {
    case 0:
      // Negative because the loop below subtracts the shift: a recorded 10 gives -10, and
      // subtracting it adds 10 to every offset.
      shift = -d.justificationOffset;
      d.justificationOffset = 0.0;
      break;
    case 1:
      shift = (high - low) * 0.5;
      d.justificationOffset = shift;
      break;
    case 2:
      // Puts the highest line on the path. Lines at 0 and 10 give a shift of 10 and move to -10
      // and 0; a following justification 0 brings them back to 0 and 10.
      shift = high;
      d.justificationOffset = high;
      break;
    default:
      shift = low;
      d.justificationOffset = low;
      break;
    }
    for (OdDgMultilineProfile& p : d.profiles)
      p.distance -= shift;
    return true;
  });
}

// The edit handed to scaleOwnFields covers the multiline's own distances and vertices. Line-style
// scales stay as they are here, unlike in transformRecord.
OdResult OdDgMultiline::scaleBy(double f)
{
  return scaleOwnFields(f, [&] {
    return change([&](OdDgMultilineData& d) {
      for (OdDgMultilineProfile& p : d.profiles)
        p.distance *= f;
      for (OdDgMultilinePoint& p : d.points)
      {
        p.point.set(p.point.x * f, p.point.y * f, p.point.z * f);
        scaleBreaks(p, f);
      }
      return true;
    });
  });
}

OdResult OdDgMultiline::transformRecord(const OdGeMatrix3d& xform)
{
  // Profile offsets and breaks are plain numbers that a matrix cannot be applied to, so they take
  // its single scale factor, while the vertices take the whole matrix.
  const double f = xform.scale();
  if (!std::isfinite(f))
    return eInvalidInput;
  // Line styles scale with the element unless the host of its database
  // says otherwise.
  const OdDgDatabase* db = database();
  // An element without a database, or a database without host services, counts as a yes.
  const bool withStyles = !db || !db->appServices() || db->appServices()->getScaleLineStylesWithElement();
  const double rs = getScaleValue();
  const OdResult r = change([&](OdDgMultilineData& d) {
    for (OdDgMultilineProfile& p : d.profiles)
    {
      p.distance *= f;
      OdDgMultilineSymbology& s = p.symbology();
      // Standard styles below 8 keep their scale. For a custom one, a combined factor of 2 turns a
      // stored scale of 3 into 6, and a stored 0 into 2 because it starts from 1.
      if (withStyles && s.lineStyle >= 8 && std::fabs(f * rs - 1.0) > kSmall)
      {
        if (std::fabs(s.lineStyleScale) <= kSmall)
          s.lineStyleScale = 1.0;
        s.lineStyleScale *= f * rs;
        s.scalePresent = 1;
      }
    }
    if (withStyles)
    {
      scaleLineStyle(d.originCap, f * rs);
      scaleLineStyle(d.endCap, f * rs);
      scaleLineStyle(d.middleCap, f * rs);
    }
    for (OdDgMultilinePoint& p : d.points)
    {
      // Flattening comes after the transformation, since a tilted matrix can give a flat vertex a
      // z value that a 2D record must not hold.
      p.point.transformBy(xform);
      if (!is3d())
        p.point.z = 0.0;
      scaleBreaks(p, f);
    }
    return true;
  });
  // Marked only after the edit went through; a refused one left the graphics as they were.
  if (r == eOk)
    setRecordFlags(OdDgRecordFlags::kGraphicsChanged, true);
  return r;
}

namespace
{
// The style behind an id: null for no object or an element of another
// kind; OdError(eNotThatKindOfClass) for an object that is no element.
OdSmartPtr<OdDgMultilineStyleTableRecord> styleBehind(const OdDgElementId& id)
{
  if (id.isNull())
    return OdSmartPtr<OdDgMultilineStyleTableRecord>();
  OdDgElementPtr opened = id.openObject();
  if (opened.isNull())
    return OdSmartPtr<OdDgMultilineStyleTableRecord>();
  return OdSmartPtr<OdDgMultilineStyleTableRecord>(dynamic_cast<OdDgMultilineStyleTableRecord*>(opened.get()));
}
} // namespace

OdResult OdDgMultiline::setMultilineStyleId(OdUInt64 handle)
{
  assertWriteEnabled();
  OdDgDatabase* db = database();
  // Handle 0 means no style and needs no check. Outside a database there is nothing to look the
  // handle up in, so it is stored as given.
  if (db && handle != 0)
  {
    const OdDgElementId id = db->getElementId(handle);
    // The result is eOk although nothing was stored, so a caller that must know reads the handle
    // back.
    if (id.isNull() || styleBehind(id).isNull())
      return eOk;   // not a multiline style: the element keeps its own
  }
  return change([&](OdDgMultilineData& d) {
    d.styleHandle = handle;
    return true;
  });
}

OdResult OdDgMultiline::applyMultilineStyle(const OdDgElementId& styleId)
{
  assertWriteEnabled();
  OdSmartPtr<OdDgMultilineStyleTableRecord> style = styleBehind(styleId);
  if (style.isNull())
    return eOk;
  // Profile offsets are kept in working units: the model's unit factor.
  double unit = 1.0;
  const OdDgElementId modelId = getRootModelId();
  if (!modelId.isNull())
  {
    OdDgElementPtr opened = modelId.openObject();
    const OdDgModel* model = dynamic_cast<const OdDgModel*>(opened.get());
    // An id that opens nothing leaves the factor at 1; only an object of the wrong kind is an
    // error.
    if (!opened.isNull() && !model)
      throw OdError(eNotThatKindOfClass);
    // Converting one unit gives the factor itself. With a factor of 0.001, a style line at 500 is
    // stored at 0.5.
    if (model)
      unit = model->convertUORsToWorkingUnits(1.0);
  }
  const OdUInt32 level = getLevelEntryId();
  // Takes the symbology by value and hands back the corrected copy, so it serves caps and profile
  // lines alike.
  const auto ownLevel = [level](OdDgMultilineSymbology s) {
    if (s.levelEntryId == 0xFFFFFFFFu)
      s.levelEntryId = level;
    return s;
  };
  const OdResult r = change([&](OdDgMultilineData& d) {
    d.styleHandle = styleId.getHandle();
    style->getOriginCap(d.originCap);
    style->getEndCap(d.endCap);
    style->getMiddleCap(d.middleCap);
    d.originCap = ownLevel(d.originCap);
    d.endCap = ownLevel(d.endCap);
    d.middleCap = ownLevel(d.middleCap);
    // The style gives degrees and the record holds radians: 90 becomes about 1.5708.
    d.originCapAngle = style->getOriginCapAngle() * 3.141592653589793 / 180.0;
    d.endCapAngle = style->getEndCapAngle() * 3.141592653589793 / 180.0;
    d.profiles.clear();
    d.profileWords.clear();
    // Lines of the style past the fifteenth are left out without an error.
    for (OdUInt32 i = 0; i < style->getProfilesCount() && d.profiles.size() < kMaxProfiles; ++i)
    {
      OdDgMultilineProfile p;
      style->getProfile(i, p);
      p.distance *= unit;
      p.symbology() = ownLevel(p.symbology());
      d.profiles.push_back(p);
      d.profileWords.push_back(0);
    }
    // The lines are fresh from the style and unshifted. An old shift left here would be added to
    // them by the next justification 0.
    d.justificationOffset = 0.0;
    return true;
  });
  // The fill is touched only once the fields are in place, so a failed edit does not leave the old
  // lines with the new fill.
  if (r != eOk)
    return r;
  // The style's fill replaces the element's.
  removeLinkages(0x41);
  // Without the flag the element ends up unfilled, because the old fill is already gone.
  if (style->getFillFlag())
    setFillColor(style->getFillColorIndex(), true);
  return eOk;
}

// ---------------------------------------------------------------------------
// Cloning.

void OdDgMultiline::collectReferences(const std::function<void(const OdDgElementId&)>& report) const
{
  OdDgDatabase* db = database();
  if (!db)
    return;
  // The collecting helpers write ids to a filer; this one passes each id on to `report` and holds
  // back those of erased elements.
  OdDgReportingFilerPtr filer = OdDgReportingFiler::createObject(db, [&](const OdDgElementId& id) {
    if (!id.isErased())
      report(id);
  });
  const OdDgMultilineData& d = data();
  OdDgDatabase::collectElementByHandle(d.styleHandle, db, filer.get());
  // A block's style number names a record only while the block uses its
  // own style; its level always does.
  const auto block = [&](const OdDgMultilineSymbology& s) {
    if (odDgMultilineFlag(s, 16))
      OdDgDatabase::collectLineStyleForClone(s.lineStyle, db, filer.get());
    OdDgDatabase::collectLevelForClone(s.levelEntryId, db, filer.get());
  };
  block(d.originCap);
  block(d.endCap);
  block(d.middleCap);
  for (const OdDgMultilineProfile& p : d.profiles)
    block(p.symbology());
}

bool OdDgMultiline::translateReferences(OdDgIdMapping& mapping)
{
  OdDgDatabase* origin = mapping.originDatabase();
  if (!origin)
    return false;
  bool changed = false;
  const auto one = [&](OdDgMultilineSymbology& s) {
    // The values before mapping, kept so that a block whose numbers all map to themselves does not
    // count as a change.
    const OdDgMultilineSymbology was = s;
    if (odDgMultilineFlag(s, 16))
      s.lineStyle = static_cast<OdUInt32>(odDgRemapLineStyleEntryId(mapping, static_cast<OdInt32>(s.lineStyle)));
    if (odDgMultilineFlag(s, 18))
      s.colorIndex = OdDgDatabase::remapColorIndex(s.colorIndex, &mapping);
    s.levelEntryId = odDgRemapLevelEntryId(mapping, s.levelEntryId);
    changed = changed || s.lineStyle != was.lineStyle || s.colorIndex != was.colorIndex ||
              s.levelEntryId != was.levelEntryId;
  };
  // Mapping runs on a copy first, so the record is not rewritten when every number stays the same.
  OdDgMultilineData probe = data();
  const OdUInt64 style = origin->remapElementHandle(probe.styleHandle, &mapping, false);
  // A plain assignment, so it has to stand before the calls of `one`, which only add to the
  // result.
  changed = style != probe.styleHandle;
  one(probe.originCap);
  one(probe.endCap);
  one(probe.middleCap);
  for (OdDgMultilineProfile& p : probe.profiles)
    one(p.symbology());
  if (!changed)
    return false;
  // The same values again inside the edit, so that the record keeps what
  // it read and only the numbers move.
  return change([&](OdDgMultilineData& d) {
           d.styleHandle = style;
           d.originCap = probe.originCap;
           d.endCap = probe.endCap;
           d.middleCap = probe.middleCap;
           // Blocks are matched by position, so a different number of lines refuses the edit
           // instead of giving a line another's symbology.
           if (d.profiles.size() != probe.profiles.size())
             return false;
           // Only the symbology is copied; the offsets stay as the edit read them.
           for (std::size_t k = 0; k < d.profiles.size(); ++k)
             d.profiles[k].symbology() = probe.profiles[k].symbology();
           return true;
         }) == eOk;
}
