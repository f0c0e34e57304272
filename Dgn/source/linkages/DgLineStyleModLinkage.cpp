/*
 * Reads and writes line style modifications, a word of modifier bits followed by the values those
 * bits announce, and exchanges them with OdGiDgLinetypeModifiers. One linkage id serves two uses:
 * a modification of the record itself, and one aimed at a cap or at some profile lines of a
 * multiline, told apart by the multiline flag. readTyped and writeTyped must stay in step on field
 * order and selector layout. The two functions at the end spread the multiline modifications over
 * the parts' symbologies and rebuild them from there, leaving the record's own in place.
 */
#include "linkages/DgLineStyleModLinkage.h"

#include <algorithm>
#include <cmath>

#include "elements/DgAttributeLinkage.h"
#include "elements/DgElement.h"
#include "linestyles/DgMultilineStyle.h"
#include "OdRxObjectImpl.h"

using namespace OdDgLinkageIo;

namespace
{
// Scales and widths closer than this count as equal, and a width below it as zero.
const double kTol = 1e-10;
// Selector kinds: a bit set of profile lines, or one cap.
const OdUInt32 kSelectLines = 1;
const OdUInt32 kSelectCap = 2;
const OdUInt16 kModificationId = 0x79F9;

// Null when the bytes give a linkage of another class, so callers test the result before use.
OdSmartPtr<OdDgLineStyleModificationLinkageImpl> asModification(const OdDgLinkageBytes& raw)
{
  OdDgAttributeLinkagePtr l = OdDgAttributeLinkage::createFromRawData(raw.data(), raw.size());
  return OdDgLineStyleModificationLinkageImpl::cast(l.get());
}
} // namespace

OdSmartPtr<OdDgLineStyleModificationLinkageImpl> OdDgLineStyleModificationLinkageImpl::createObject()
{
  if (!OdDgLineStyleModificationLinkage::desc())
    throw OdError(eNotInitializedYet);
  return OdRxObjectImpl<OdDgLineStyleModificationLinkageImpl>::createObject();
}

// Tests for this implementation and not for a registered class; a null object gives null. The
// const is dropped because the smart pointer hands out a changeable object.
OdSmartPtr<OdDgLineStyleModificationLinkageImpl> OdDgLineStyleModificationLinkageImpl::cast(const OdRxObject* o)
{
  return OdSmartPtr<OdDgLineStyleModificationLinkageImpl>(
      dynamic_cast<OdDgLineStyleModificationLinkageImpl*>(const_cast<OdRxObject*>(o)));
}

// A scale of 1 has no effect, so it does not set the bit, but it does not clear one either: 2.0 is
// stored and sets the mask, 1.0 is only stored. A value near zero is not stored and the field
// keeps its earlier one.
void OdDgLineStyleModificationLinkageImpl::setScaleValue(double& field, OdUInt32 mask, double v)
{
  if (std::fabs(v) > kTol)
    field = v;
  if (std::fabs(v - 1.0) > kTol)
    m_modifiers |= mask;
}

void OdDgLineStyleModificationLinkageImpl::setStartWidth(double v)
{
  m_startWidth = v;
  // A start width of zero still counts when the line widens to a non-zero end. With both at zero
  // the bit is left as it is.
  if (std::fabs(v) > kTol || std::fabs(m_endWidth) > kTol)
    m_modifiers |= kStartWidth;
}

void OdDgLineStyleModificationLinkageImpl::setEndWidth(double v)
{
  m_endWidth = v;
  // Sets both bits because getWidthMode looks at the start bit first: an end width alone would
  // read as no width. Start 0 and end 5 thus give a tapered line.
  if (std::fabs(v) > kTol)
    m_modifiers |= kStartWidth | kEndWidth;
}

OdGiDgLinetypeModifiers::WidthMode OdDgLineStyleModificationLinkageImpl::getWidthMode() const
{
  if (!bit(kStartWidth))
    return OdGiDgLinetypeModifiers::kLsNoWidth;
  return bit(kEndWidth) ? OdGiDgLinetypeModifiers::kLsWidthTapered : OdGiDgLinetypeModifiers::kLsWidthConstant;
}

void OdDgLineStyleModificationLinkageImpl::setWidthMode(OdGiDgLinetypeModifiers::WidthMode mode)
{
  // Cleared first so that going from tapered to constant drops the end bit. The width values
  // themselves stay.
  m_modifiers &= ~(kStartWidth | kEndWidth);
  if (mode == OdGiDgLinetypeModifiers::kLsWidthConstant)
    m_modifiers |= kStartWidth;
  else if (mode == OdGiDgLinetypeModifiers::kLsWidthTapered)
    m_modifiers |= kStartWidth | kEndWidth;
}

// When a file has several shift bits set, distance wins over fraction and fraction over centered.
OdGiDgLinetypeModifiers::ShiftMode OdDgLineStyleModificationLinkageImpl::getShiftMode() const
{
  if (bit(kShiftDistance))
    return OdGiDgLinetypeModifiers::kLsShiftDistance;
  if (bit(kShiftFraction))
    return OdGiDgLinetypeModifiers::kLsShiftFraction;
  if (bit(kShiftCentered))
    return OdGiDgLinetypeModifiers::kLsShiftCentered;
  return OdGiDgLinetypeModifiers::kLsNoShift;
}

void OdDgLineStyleModificationLinkageImpl::setShiftMode(OdGiDgLinetypeModifiers::ShiftMode mode)
{
  // Clearing all three first leaves at most one shift bit set; the distance and fraction values
  // stay.
  m_modifiers &= ~(kShiftDistance | kShiftFraction | kShiftCentered);
  if (mode == OdGiDgLinetypeModifiers::kLsShiftDistance)
    m_modifiers |= kShiftDistance;
  else if (mode == OdGiDgLinetypeModifiers::kLsShiftFraction)
    m_modifiers |= kShiftFraction;
  else if (mode == OdGiDgLinetypeModifiers::kLsShiftCentered)
    m_modifiers |= kShiftCentered;
}

// Break wins if both bits are set; with neither, the line style decides.
OdGiDgLinetypeModifiers::CornersMode OdDgLineStyleModificationLinkageImpl::getCornersMode() const
{
  if (bit(kBreakAtCorners))
    return OdGiDgLinetypeModifiers::kLsBreakAtCorners;
  if (bit(kRunThroughCorners))
    return OdGiDgLinetypeModifiers::kLsRunThroughCorners;
  return OdGiDgLinetypeModifiers::kLsCornersFromLS;
}

void OdDgLineStyleModificationLinkageImpl::setCornersMode(OdGiDgLinetypeModifiers::CornersMode mode)
{
  m_modifiers &= ~(kBreakAtCorners | kRunThroughCorners);
  if (mode == OdGiDgLinetypeModifiers::kLsBreakAtCorners)
    m_modifiers |= kBreakAtCorners;
  else if (mode == OdGiDgLinetypeModifiers::kLsRunThroughCorners)
    m_modifiers |= kRunThroughCorners;
}

// On false the caller's vector is left untouched, not emptied.
bool OdDgLineStyleModificationLinkageImpl::getMultilineLines(std::vector<OdUInt32>& lines) const
{
  if (m_lines.empty())
    return false;
  lines = m_lines;
  return true;
}

// Copies a value only when its bit is set, so the result keeps its own defaults for the rest. The
// overall scale m_scale is not passed on here, nor taken in by setLinetypeModifiers.
OdGiDgLinetypeModifiers OdDgLineStyleModificationLinkageImpl::getLinetypeModifiers() const
{
  OdGiDgLinetypeModifiers m;
  if (bit(kDashScale))
  {
    m.setDashScaleFlag(true);
    m.setDashScale(m_dashScale);
  }
  if (bit(kGapScale))
  {
    m.setGapScaleFlag(true);
    m.setGapScale(m_gapScale);
  }
  const OdGiDgLinetypeModifiers::WidthMode width = getWidthMode();
  if (width != OdGiDgLinetypeModifiers::kLsNoWidth)
  {
    m.setWidthFlag(true);
    m.setWidthMode(width);
    m.setStartWidth(m_startWidth);
    if (width == OdGiDgLinetypeModifiers::kLsWidthTapered)
      m.setEndWidth(m_endWidth);
    m.setTrueWidthFlag(bit(kTrueWidth));
  }
  const OdGiDgLinetypeModifiers::ShiftMode shift = getShiftMode();
  m.setShiftMode(shift);
  if (shift == OdGiDgLinetypeModifiers::kLsShiftDistance)
    m.setShiftDistance(m_shiftDistance);
  else if (shift == OdGiDgLinetypeModifiers::kLsShiftFraction)
    m.setShiftFraction(m_shiftFraction);
  m.setCornersMode(getCornersMode());
  return m;
}

// Dash scale, gap scale and width are changed only when their flag is set in m; without it the
// present ones stay. Shift and corners have no such flag and are replaced on every call.
void OdDgLineStyleModificationLinkageImpl::setLinetypeModifiers(const OdGiDgLinetypeModifiers& m)
{
  if (m.getDashScaleFlag())
    setDashScale(m.getDashScale());
  if (m.getGapScaleFlag())
    setGapScale(m.getGapScale());
  if (m.getWidthFlag())
  {
    if (m.getWidthMode() == OdGiDgLinetypeModifiers::kLsWidthConstant)
    {
      // The mode goes first because setStartWidth sets no bit for a zero width: this way a
      // constant width of 0 is still recorded as a width. The end width is not passed on, since a
      // non-zero one would make the line tapered.
      setWidthMode(OdGiDgLinetypeModifiers::kLsWidthConstant);
      setStartWidth(m.getStartWidth());
      setTrueWidthFlag(m.getTrueWidthFlag());
    }
    else if (m.getWidthMode() == OdGiDgLinetypeModifiers::kLsWidthTapered)
    {
      setWidthMode(OdGiDgLinetypeModifiers::kLsWidthTapered);
      setStartWidth(m.getStartWidth());
      setEndWidth(m.getEndWidth());
      setTrueWidthFlag(m.getTrueWidthFlag());
    }
  }
  switch (m.getShiftMode())
  {
  case OdGiDgLinetypeModifiers::kLsShiftDistance:
    setShiftMode(OdGiDgLinetypeModifiers::kLsShiftDistance);
    setShiftDistance(m.getShiftDistance());
    break;
  case OdGiDgLinetypeModifiers::kLsShiftFraction:
    setShiftMode(OdGiDgLinetypeModifiers::kLsShiftFraction);
    setShiftFraction(m.getShiftFraction());
    break;
  case OdGiDgLinetypeModifiers::kLsShiftCentered:
    setShiftMode(OdGiDgLinetypeModifiers::kLsShiftCentered);
    break;
  default:
    setShiftMode(OdGiDgLinetypeModifiers::kLsNoShift);
    break;
  }
  setCornersMode(m.getCornersMode());
}

void OdDgLineStyleModificationLinkageImpl::readTyped(OdByteReader& r)
{
  // Read into locals so that a linkage ending early leaves this one as it was.
  const OdUInt32 modifiers = r.readU32();
  // Bit i announces values[i], and the doubles are stored in that order without gaps. Modifiers
  // 0x9 read the scale (bit 0) and then the start width (bit 3); the other five keep their present
  // values.
  double values[7] = {m_scale, m_dashScale, m_gapScale, m_startWidth, m_endWidth, m_shiftDistance, m_shiftFraction};
  for (int i = 0; i < 7; ++i)
    if (modifiers & (1u << i))
      values[i] = readSaneDouble(r);
  OdInt32 target = m_target;
  std::vector<OdUInt32> lines = m_lines;
  if (modifiers & kMultiline)
  {
    if (modifiers & kMultilineTwoWords)
    {
      const OdUInt32 value = r.readU32();
      const OdUInt32 kind = r.readU32();
      if (kind == kSelectLines)
      {
        target = 0;
        for (OdUInt32 i = 0; i < 32; ++i)
          if (value & (1u << i))
            lines.push_back(i);
      }
      else
        target = (value & 1) ? 1 : (value & 2) ? 2 : 3;
    }
    else
    {
      // The older one-word selector names a cap only.
      const OdUInt32 value = r.readU32();
      // A word of 0 names nothing and leaves the target as it was.
      if (value & 1)
        target = 1;
      else if (value)
        target = 2;
    }
  }
  // The typed fields have all been read by now, so the members change together from here on.
  m_modifiers = modifiers;
  m_scale = values[0];
  m_dashScale = values[1];
  m_gapScale = values[2];
  m_startWidth = values[3];
  m_endWidth = values[4];
  m_shiftDistance = values[5];
  m_shiftFraction = values[6];
  m_target = target;
  m_lines.swap(lines);
  // Files hold data this reading does not know after the fields (bit 9
  // comes with 40 such bytes): kept, so that an edit does not drop them.
  m_tail.resize(r.remaining());
  if (!m_tail.empty())
    r.readBytes(m_tail.data(), m_tail.size());
}

void OdDgLineStyleModificationLinkageImpl::writeTyped(OdDgLinkageBytes& out) const
{
  // The word goes out as it is, unknown bits included, so that it still describes the kept bytes
  // at the end.
  putU32(out, m_modifiers);
  // Same order as in readTyped; a change to one needs the same change in the other.
  const double values[] = {m_scale, m_dashScale, m_gapScale, m_startWidth, m_endWidth, m_shiftDistance, m_shiftFraction};
  for (int i = 0; i < 7; ++i)
    if (m_modifiers & (1u << i))
      putDouble(out, values[i]);
  // The selector follows the layout the bits announce to a reader: the
  // setters always set both bits (two words); a stored one-word form keeps
  // its one word and bit 12 alone keeps none, so that the kept bytes after
  // it stay where they were.
  if (m_modifiers & kMultiline)
    writeSelector(out, (m_modifiers & kMultilineTwoWords) != 0);
  out.insert(out.end(), m_tail.begin(), m_tail.end());
}

void OdDgLineStyleModificationLinkageImpl::writeSelector(OdDgLinkageBytes& out, bool twoWords) const
{
  if (!twoWords)
  {
    // One word names a cap: 1 the origin cap, any other non-zero value the
    // middle cap, 0 nothing.
    putU32(out, m_target == 1 ? 1u : m_target == 0 ? 0u : 2u);
    return;
  }
  // The reverse of the two-word branch in readTyped.
  OdUInt32 value = 0;
  OdUInt32 kind = kSelectCap;
  switch (m_target)
  {
  case 0:
    kind = kSelectLines;
    for (OdUInt32 line : m_lines)
      if (line < 32)
        value |= 1u << line;
    break;
  case 1:
    value = 1;
    break;
  case 2:
    value = 2;
    break;
  default:
    // Neither bit 0 nor bit 1 is set in 4, so readTyped takes it as target 3 again.
    value = 4;
    break;
  }
  putU32(out, value);
  putU32(out, kind);
}

// Parts no linkage names keep what they held, and where two linkages name the same part the later
// one overwrites the earlier. A null part is passed over.
void odDgReadMultilineModifiers(const OdDgElement& record, OdDgMultilineModifierParts<OdDgMultilineSymbology>& parts,
                                bool namedLineScaled)
{
  for (const OdDgLinkageBytes* raw : record.linkages().linkages(kModificationId))
  {
    OdSmartPtr<OdDgLineStyleModificationLinkageImpl> l = raw ? asModification(*raw) : nullptr;
    if (l.isNull() || !l->getMultilineFlag())
      continue; // the record's own modification
    const bool hasScale = l->getScaleFlag();
    const bool hasWidth = l->getWidthMode() != OdGiDgLinetypeModifiers::kLsNoWidth;
    // The scale is always written, 1.0 if the linkage has none, while the width is touched only if
    // present. With namedLineScaled a profile line named by a width-only linkage still ends with
    // scale 1.0 marked present; caps pass false and do not. Only the start width is taken, even
    // from a tapered linkage.
    const auto give = [&](OdDgMultilineSymbology& s, bool scaled) {
      if (hasScale)
        s.lineStyleScale = l->getScale();
      else
        s.lineStyleScale = 1.0;
      if (hasScale || scaled)
        s.scalePresent = 1;
      if (hasWidth)
      {
        s.lineStyleWidth = l->getStartWidth();
        s.widthPresent = 1;
      }
    };
    OdDgMultilineSymbology* cap = nullptr;
    switch (l->getMultilineTarget())
    {
    case kOdDgMultilineOriginCapPart: cap = parts.originCap; break;
    case kOdDgMultilineEndCapPart: cap = parts.endCap; break;
    case kOdDgMultilineMiddleCapPart: cap = parts.middleCap; break;
    default:
    {
      // An empty list means no line is named, and the loop then does nothing.
      std::vector<OdUInt32> lines;
      l->getMultilineLines(lines);
      for (OdUInt32 index : lines)
        // A line the multiline does not have (a damaged linkage) is passed
        // over: the rest stays readable.
        if (index < parts.profiles.size() && parts.profiles[index])
          give(*parts.profiles[index], namedLineScaled);
      // Goes on to the next linkage; the code after the switch is for caps.
      continue;
    }
    }
    if (cap)
      give(*cap, false);
  }
}

// Replaces all multiline modifications of the record at once: what parts does not give is gone
// afterwards. Profile lines from lineLimit on are not written.
void odDgWriteMultilineModifiers(OdDgElement& record, const OdDgMultilineModifierParts<const OdDgMultilineSymbology>& parts,
                                 std::size_t lineLimit)
{
  // Holds copies, because removeLinkages below takes away the stored bytes that raw points into.
  std::vector<OdDgLinkageBytes> kept;
  bool had = false;
  for (const OdDgLinkageBytes* raw : record.linkages().linkages(kModificationId))
  {
    if (!raw)
      continue;
    OdSmartPtr<OdDgLineStyleModificationLinkageImpl> l = asModification(*raw);
    if (l.isNull() || !l->getMultilineFlag())
      kept.push_back(*raw);
    else
      had = true;
  }
  // The two arrays run in parallel: a cap and its target share an index.
  const OdDgMultilineSymbology* caps[3] = {parts.originCap, parts.endCap, parts.middleCap};
  const OdInt32 capParts[3] = {kOdDgMultilineOriginCapPart, kOdDgMultilineEndCapPart, kOdDgMultilineMiddleCapPart};
  const auto given = [](const OdDgMultilineSymbology* s) { return s && (s->scalePresent || s->widthPresent); };
  const std::size_t lines = std::min(parts.profiles.size(), lineLimit);
  const bool any = std::any_of(caps, caps + 3, given) || std::any_of(parts.profiles.begin(), parts.profiles.end(), given);
  // Nothing to say and nothing said before: the linkages stay as stored.
  if (!had && !any)
    return;
  // Removal goes by id and so takes the record's own modifications too; these come back from kept
  // at the end. If no part has anything left to give, this is how the old multiline linkages
  // disappear.
  record.removeLinkages(kModificationId);
  const auto add = [&record](const OdDgMultilineSymbology& from, OdInt32 target, const std::vector<OdUInt32>& list) {
    OdSmartPtr<OdDgLineStyleModificationLinkageImpl> l = OdDgLineStyleModificationLinkageImpl::createObject();
    if (from.scalePresent)
    {
      l->setScale(from.lineStyleScale);
      // Set explicitly, since a scale of 1.0 would not set its bit through setScaleValue and the
      // presence of that scale would be lost.
      l->setScaleFlag(true);
    }
    if (from.widthPresent)
    {
      // Mode before width, so that a width of 0 marked present is still written.
      l->setWidthMode(OdGiDgLinetypeModifiers::kLsWidthConstant);
      l->setStartWidth(from.lineStyleWidth);
    }
    l->setMultilineFlag(true);
    l->setMultilineTarget(target);
    if (!list.empty())
      l->setMultilineLines(list);
    OdDgLinkageBytes bytes;
    l->getData(bytes);
    record.addRawLinkage(kModificationId, bytes.data(), bytes.size());
  };
  // Caps pass an empty list, as writeSelector uses the lines for target 0 only.
  for (int k = 0; k < 3; ++k)
    if (given(caps[k]))
      add(*caps[k], capParts[k], {});
  // Profile lines that agree on their scale and width share one linkage.
  struct Group
  {
    // The line that opened the group; its scale and width are written for all of the group's
    // lines. It points into parts, which the caller keeps alive during the call.
    const OdDgMultilineSymbology* first;
    std::vector<OdUInt32> lines;
  };
  std::vector<Group> groups;
  const auto near = [](double a, double b) { return std::fabs(a - b) <= kTol; };
  for (std::size_t i = 0; i < lines; ++i)
  {
    const OdDgMultilineSymbology* p = parts.profiles[i];
    if (!given(p))
      continue;
    auto it = std::find_if(groups.begin(), groups.end(), [&](const Group& g) {
      const OdDgMultilineSymbology& f = *g.first;
      return (f.scalePresent != 0) == (p->scalePresent != 0) &&
             (!p->scalePresent || near(f.lineStyleScale, p->lineStyleScale)) &&
             (f.widthPresent != 0) == (p->widthPresent != 0) &&
             (!p->widthPresent || near(f.lineStyleWidth, p->lineStyleWidth));
    });
    if (it == groups.end())
      groups.push_back(Group{p, {static_cast<OdUInt32>(i)}});
    else
      it->lines.push_back(static_cast<OdUInt32>(i));
  }
  // Target 0 selects profile lines, so the list goes into the bit set.
  for (const Group& g : groups)
    add(*g.first, 0, g.lines);
  // The stored bytes go back without their first four, and the size test keeps the subtraction
  // from wrapping. The kept linkages end up behind the new multiline ones.
  for (const OdDgLinkageBytes& raw : kept)
    if (raw.size() >= 4)
      record.addRawLinkage(kModificationId, raw.data() + 4, raw.size() - 4);
}
