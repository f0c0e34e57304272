/*
 * Builds hatch patterns whose values live in two places: the registered class, reached through
 * host(), and the members and bits kept beside it. getOptionFlags joins the two flag words, and
 * writeLinkageData follows the joined word to decide which fields go out. New objects come from
 * make, where the implementation's constructor sets the defaults of its kind. Code that holds a
 * plain pattern pointer gets at the values through odDgPatternValues, and the last functions turn
 * flags into a kind and the four rotation numbers into matrices.
 */
#include "linkages/DgHatchPatternKinds.h"

#include <cmath>

#include "linkages/DgLinkageKinds.h"
#include "record/DgIntRange.h"
#include "OdError.h"
#include "OdGeTol.h"
#include "OdRxClass.h"
#include "OdRxObjectImpl.h"

using namespace OdDgLinkageIo;

OdUInt32 OdDgHatchPatternValues::getOptionFlags() const
{
  // For the bits in kExtraMask the word kept here decides alone, whatever the host says: host
  // flags 0x4003 with m_extra 0 give 0x3.
  return (host().getFlags() & ~kExtraMask) | m_extra;
}

// Tests the presence bit and not the value. After setHasColor(false) getColor throws though
// m_color keeps its number, and setHasColor(true) brings that number back (0 if none was set).
void OdDgHatchPatternValues::requireExtra(OdUInt32 bit) const
{
  if (!(m_extra & bit))
    throw OdError(eNotApplicable);
}

OdInt32 OdDgHatchPatternValues::getLineStyle() const
{
  requireExtra(kLineStyle);
  return m_lineStyle;
}

void OdDgHatchPatternValues::setLineStyle(OdInt32 v)
{
  m_lineStyle = v;
  setExtra(kLineStyle, true);
}

OdInt32 OdDgHatchPatternValues::getLineWeight() const
{
  requireExtra(kLineWeight);
  return m_lineWeight;
}

void OdDgHatchPatternValues::setLineWeight(OdInt32 v)
{
  m_lineWeight = v;
  setExtra(kLineWeight, true);
}

OdInt32 OdDgHatchPatternValues::getColor() const
{
  requireExtra(kColor);
  return m_color;
}

void OdDgHatchPatternValues::setColor(OdInt32 v)
{
  m_color = v;
  setExtra(kColor, true);
}

double OdDgHatchPatternValues::getProxyDouble() const
{
  requireExtra(kProxyDouble);
  return m_proxyDouble;
}

void OdDgHatchPatternValues::setProxyDouble(double v)
{
  m_proxyDouble = v;
  setExtra(kProxyDouble, true);
}

OdUInt16 OdDgHatchPatternValues::getProxyShort() const
{
  requireExtra(kProxyShort);
  return m_proxyShort;
}

void OdDgHatchPatternValues::setProxyShort(OdUInt16 v)
{
  m_proxyShort = v;
  setExtra(kProxyShort, true);
}

// The lines go to the host but their bit goes to m_extra, because getOptionFlags ignores the
// host's bit 14. An empty list sets the bit too and is then written as a count of 0.
void OdDgHatchPatternValues::setHatchLines(const std::vector<DWGHatchLine>& lines)
{
  host().setDwgHatchLines(lines);
  setExtra(kHatchLines, true);
}

// The base copy is called by its qualified name: a virtual call would come back here through
// OdDgHatchPatternImpl::clone and never end.
OdSmartPtr<OdDgHatchPattern> OdDgHatchPatternValues::clone() const
{
  // The interface's copy makes the same kind (through its run-time class)
  // with the common values; the values kept here follow.
  OdSmartPtr<OdDgHatchPattern> copy = host().OdDgHatchPattern::clone();
  OdDgHatchPatternValues* to = odDgPatternValues(copy.get());
  if (!to)
    throw OdError(eNotThatKindOfClass);
  // Replaces the bits the copy's constructor set, so a bit that was switched off in the source is
  // off in the copy as well.
  to->m_extra = m_extra;
  to->m_lineStyle = m_lineStyle;
  to->m_lineWeight = m_lineWeight;
  to->m_color = m_color;
  to->m_proxyDouble = m_proxyDouble;
  to->m_proxyShort = m_proxyShort;
  to->m_cellHandle = m_cellHandle;
  to->m_text = m_text;
  return copy;
}

void OdDgHatchPatternValues::writeLinkageData(OdDgLinkageBytes& result) const
{
  // Built aside and swapped in, so that the caller's bytes are replaced
  // whole and stay as they were when a value cannot be written.
  OdDgLinkageBytes out;
  // The flags word is taken once, so the stored word and the fields after it agree. Flags 0x3 give
  // the word, the spacing and the angle; the kind bit, flags 10 and 19 and the unused bits add no
  // field.
  const OdUInt32 f = getOptionFlags();
  putU32(out, f);
  if (f & kSpacing)
    putDouble(out, getSpacing());
  if (f & kAngle)
    putDouble(out, getAngle());
  if (f & kSpacing2)
    putDouble(out, getSpacing2());
  if (f & kAngle2)
    putDouble(out, getAngle2());
  if (f & kSymbolScale)
    putDouble(out, getSymbolScale());
  if (f & kLengthValue)
    putDouble(out, getLengthValue());
  // Signed values go out as their 32-bit pattern: -1 becomes 0xFFFFFFFF.
  if (f & kLineStyle)
    putU32(out, static_cast<OdUInt32>(m_lineStyle));
  if (f & kLineWeight)
    putU32(out, static_cast<OdUInt32>(m_lineWeight));
  if (f & kColor)
    putU32(out, static_cast<OdUInt32>(m_color));
  if (f & kRotation)
  {
    double r[4];
    getRotation(r);
    for (double v : r)
      putDouble(out, v);
  }
  if (f & kOffset)
  {
    const OdGePoint3d p = getOffset();
    putDouble(out, p.x);
    putDouble(out, p.y);
    putDouble(out, p.z);
  }
  // From here the fields do not follow bit order: the indices (bit 15) come before the DWG style
  // (bit 13) and the hatch lines (bit 14). One bit covers both indices.
  if (f & kMultilineIndices)
  {
    putU32(out, static_cast<OdUInt32>(getMultilineLowIndex()));
    putU32(out, static_cast<OdUInt32>(getMultilineHighIndex()));
  }
  if (f & kDwgStyle)
    putU16(out, getDwgStyleValue());
  if (f & kHatchLines)
  {
    const std::vector<DWGHatchLine>& lines = getHatchLines();
    // The stored counts are 16-bit: a longer list cannot be written.
    if (lines.size() > 0xFFFF)
      throw OdError(eInvalidInput);
    // Without the check above, 65536 lines would be stored as a count of 0 with the line data
    // still behind it.
    putU16(out, static_cast<OdUInt16>(lines.size()));
    for (const DWGHatchLine& l : lines)
    {
      if (l.dashes.size() > 0xFFFF)
        throw OdError(eInvalidInput);
      putDouble(out, l.angle);
      putDouble(out, l.base.x);
      putDouble(out, l.base.y);
      putDouble(out, l.offset.x);
      putDouble(out, l.offset.y);
      putU16(out, static_cast<OdUInt16>(l.dashes.size()));
      for (double d : l.dashes)
        putDouble(out, d);
    }
  }
  if (f & kProxyDouble)
    putDouble(out, m_proxyDouble);
  if (f & kProxyShort)
    putU16(out, m_proxyShort);
  result.swap(out);
}

// Overrides the interface's clone, so that a copy made through a plain OdDgHatchPattern pointer
// also carries the values kept here.
template <class Kind>
OdSmartPtr<OdDgHatchPattern> OdDgHatchPatternImpl<Kind>::clone() const
{
  return OdDgHatchPatternValues::clone();
}

template <class Kind>
OdDgHatchPatternImpl<Kind>::OdDgHatchPatternImpl()
{
  // The qualified calls reach the registered class's setters that take an index, which the
  // one-value setters of this template hide.
  switch (OdDgHatchPattern::getType())
  {
  // Falls through both cases below, so a symbol pattern starts with scale 1, spacings 1 and 1, and
  // angles 0 and 1.57; a cross pattern gets the same without the scale, a linear one the first
  // spacing and angle.
  case OdDgHatchPattern::kSymbolPattern:
    OdDgHatchPattern::setSymbolScale(1.0);
    m_extra |= kSymbolKind;
    // A symbol pattern has the two line families too.
    [[fallthrough]];
  case OdDgHatchPattern::kCrossPattern:
    // The second angle is the literal 1.57 that files were written with.
    OdDgHatchPattern::setSpacing(1, 1.0);
    OdDgHatchPattern::setAngle(1, 1.57);
    // fall through
  case OdDgHatchPattern::kLinearPattern:
    OdDgHatchPattern::setSpacing(0, 1.0);
    OdDgHatchPattern::setAngle(0, 0.0);
    break;
  case OdDgHatchPattern::kDWGPattern:
    // Set with no lines yet, so that a new DWG pattern is already recognised as one by
    // odDgPatternTypeOfFlags.
    m_extra |= kHatchLines;
    break;
  default:
    break;
  }
}

// The constructor and clone are defined in this source file, so the five kinds are instantiated
// here for other files to link against.
template class OdDgHatchPatternImpl<OdDgLinearHatchPattern>;
template class OdDgHatchPatternImpl<OdDgCrossHatchPattern>;
template class OdDgHatchPatternImpl<OdDgSymbolHatchPattern>;
template class OdDgHatchPatternImpl<OdDgDWGHatchPattern>;
template class OdDgHatchPatternImpl<OdDgProxyHatchPattern>;

namespace
{
template <class Kind>
OdSmartPtr<Kind> make()
{
  if (!Kind::desc())
    throw OdError(eNotInitializedYet);
  // p holds the object until the returned pointer has been built from it.
  OdSmartPtr<OdDgHatchPatternImpl<Kind>> p = OdRxObjectImpl<OdDgHatchPatternImpl<Kind>>::createObject();
  return OdSmartPtr<Kind>(p.get());
}
} // namespace

// The kinds' run-time classes: each creates the kind's implementation.
#define DG_HATCH_PATTERN_KIND_MEMBERS(Name)                                                        \
  RX_USER_CONS_DEFINE_MEMBERS(Name, OdDgHatchPattern)                                              \
  OdRxObjectPtr Name::pseudoConstructor() { return OdRxObjectPtr(make<Name>().get()); }
// Because make builds the implementation and not the bare kind, an object created through its
// run-time class also has the values odDgPatternValues looks for.
DG_HATCH_PATTERN_KIND_MEMBERS(OdDgLinearHatchPattern)
DG_HATCH_PATTERN_KIND_MEMBERS(OdDgCrossHatchPattern)
DG_HATCH_PATTERN_KIND_MEMBERS(OdDgSymbolHatchPattern)
DG_HATCH_PATTERN_KIND_MEMBERS(OdDgProxyHatchPattern)
DG_HATCH_PATTERN_KIND_MEMBERS(OdDgDWGHatchPattern)
#undef DG_HATCH_PATTERN_KIND_MEMBERS

OdSmartPtr<OdDgHatchPattern> createHatchPattern(int type)
{
  switch (type)
  {
  case OdDgHatchPattern::kLinearPattern:
    return OdSmartPtr<OdDgHatchPattern>(OdDgLinearHatchPattern::createObject().get());
  case OdDgHatchPattern::kCrossPattern:
    return OdSmartPtr<OdDgHatchPattern>(OdDgCrossHatchPattern::createObject().get());
  case OdDgHatchPattern::kSymbolPattern:
    return OdSmartPtr<OdDgHatchPattern>(OdDgSymbolHatchPattern::createObject().get());
  case OdDgHatchPattern::kDWGPattern:
    return OdSmartPtr<OdDgHatchPattern>(OdDgDWGHatchPattern::createObject().get());
  case OdDgHatchPattern::kProxyPattern:
    return OdSmartPtr<OdDgHatchPattern>(OdDgProxyHatchPattern::createObject().get());
  default:
    return OdSmartPtr<OdDgHatchPattern>();
  }
}

OdDgHatchPatternValues* odDgPatternValues(OdDgHatchPattern* pattern)
{
  // A cast across the two bases of OdDgHatchPatternImpl, which are unrelated to each other, so it
  // has to be dynamic. A null pattern gives null.
  return dynamic_cast<OdDgHatchPatternValues*>(pattern);
}

const OdDgHatchPatternValues* odDgPatternValues(const OdDgHatchPattern* pattern)
{
  return dynamic_cast<const OdDgHatchPatternValues*>(pattern);
}

OdDgHatchPattern::PatternType odDgPatternTypeOfFlags(OdUInt32 f)
{
  // The order of the tests matters, as a symbol pattern also has the spacing bits: 0x3F is symbol,
  // 0xF cross, 0x3 linear. With bits 5 and 14 both set it stays a symbol pattern.
  if (f & OdDgHatchPatternValues::kSymbolKind)
    return OdDgHatchPattern::kSymbolPattern;
  if (f & OdDgHatchPatternValues::kHatchLines)
    return OdDgHatchPattern::kDWGPattern;
  if (f & OdDgHatchPatternValues::kSpacing)
    return (f & OdDgHatchPatternValues::kSpacing2) ? OdDgHatchPattern::kCrossPattern
                                                   : OdDgHatchPattern::kLinearPattern;
  return OdDgHatchPattern::kProxyPattern;
}

void getRotationMatrix2d(const OdDgHatchPatternValues& pattern, OdGeMatrix2d& m)
{
  // The four numbers are a matrix in row order: {0, -1, 1, 0} is a quarter turn counter-clockwise.
  // On a 3D host the same four hold a quaternion, for which this reading has no meaning.
  double r[4];
  pattern.getRotation(r);
  m(0, 0) = r[0];
  m(0, 1) = r[1];
  m(1, 0) = r[2];
  m(1, 1) = r[3];
}

void setRotationMatrix2d(OdDgHatchPatternValues& pattern, const OdGeMatrix2d& m)
{
  const double r[4] = {m(0, 0), m(0, 1), m(1, 0), m(1, 1)};
  pattern.setRotation(r);
}

OdGeMatrix3d getRotationMatrix3d(bool host3d, const OdDgHatchPatternValues& pattern)
{
  // Starts as the identity, which the early returns below hand back.
  OdGeMatrix3d m;
  if (!pattern.hasRotation())
    return m;
  if (host3d)
  {
    double q[4];
    pattern.getRotation(q);
    m = odDgQuaternionMatrix(OdGeQuaternion(q[0], q[1], q[2], q[3]));
    // For a rotation the transpose is the inverse, so the result turns the opposite way to the
    // stored quaternion.
    return m.transpose();
  }
  OdGeMatrix2d m2;
  getRotationMatrix2d(pattern, m2);
  // Rows (1, 2) and (2, 4) give 4 - 4 = 0 and four zeros give 0 as well: both fall back to the
  // identity.
  const double det = m2(0, 0) * m2(1, 1) - m2(0, 1) * m2(1, 0);
  if (std::fabs(det) <= OdGeGlobals::tolerance.equalVector())
    return m;
  // The third row and column stay those of the identity, so z is left alone.
  m(0, 0) = m2(0, 0);
  m(0, 1) = m2(0, 1);
  m(1, 0) = m2(1, 0);
  m(1, 1) = m2(1, 1);
  return m;
}
