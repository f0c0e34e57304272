// The line-style modifiers an element keeps beside its first line-style
// modification linkage (0x79F9). Drawing asks for them for every stroke, so
// they are decoded once, when the record is read and whenever linkages of
// that id change, instead of on each look. The linkage class lives with the
// other linkage kinds: it is read and made through the element hooks.
#include <cmath>
#include <cstring>

#include "elements/DgElement.h"
#include "elements/DgElementHooks.h"
#include "OdError.h"

namespace
{
constexpr OdUInt16 kLineStyleModLinkage = 0x79F9;
constexpr OdInt32 kMultilineType = 36;
constexpr double kScaleTol = 1e-10;

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The defaults in every field, bit for bit: what an element without a
// cache answers.
bool isDefault(const OdGiDgLinetypeModifiers& m)
{
  const OdGiDgLinetypeModifiers d;
  return m.getDashScaleFlag() == d.getDashScaleFlag() && sameBits(m.getDashScale(), d.getDashScale()) &&
         m.getGapScaleFlag() == d.getGapScaleFlag() && sameBits(m.getGapScale(), d.getGapScale()) &&
         m.getWidthFlag() == d.getWidthFlag() && m.getWidthMode() == d.getWidthMode() &&
         sameBits(m.getStartWidth(), d.getStartWidth()) && sameBits(m.getEndWidth(), d.getEndWidth()) &&
         m.getTrueWidthFlag() == d.getTrueWidthFlag() && m.getShiftMode() == d.getShiftMode() &&
         sameBits(m.getShiftDistance(), d.getShiftDistance()) &&
         sameBits(m.getShiftFraction(), d.getShiftFraction()) && m.getCornersMode() == d.getCornersMode();
}
} // namespace

OdGiDgLinetypeModifiers OdDgElement::getLineStyleModifiers() const
{
  return m_caches ? m_caches->lineStyleModifiers : OdGiDgLinetypeModifiers();
}

void OdDgElement::readLineStyleModification(OdGiDgLinetypeModifiers& modifiers, double& scale, OdInt32& option,
                                            std::vector<OdUInt32>& data)
{
  option = 0;
  data.clear();
  const std::vector<const OdDgLinkageBytes*> found = m_linkages.linkages(kLineStyleModLinkage);
  const auto read = odDgElementHooks().readLineStyleModification;
  if (!found.empty() && read)
  {
    OdGiDgLinetypeModifiers m;
    bool hasScale = false;
    double s = scale;
    OdInt32 o = 0;
    std::vector<OdUInt32> d;
    // A linkage of this id that is no modification leaves everything as
    // it was: what it holds is not ours to read.
    if (read(*found.front(), m, hasScale, s, o, d))
    {
      modifiers = m;
      if (hasScale)
        scale = s;
      option = o;
      data.swap(d);
    }
  }
  // What was just read is what the linkages hold.
  m_lineStyleChanged = false;
}

void OdDgElement::reloadLineStyleModifiers()
{
  if (recordType() == kMultilineType)
    return;
  OdGiDgLinetypeModifiers modifiers;
  double scale = 1.0;
  OdInt32 option = 0;
  std::vector<OdUInt32> data;
  readLineStyleModification(modifiers, scale, option, data);
  m_lineStyleScale = scale;
  // The defaults are what an element without a cache answers: only other
  // modifiers (or a cache made for something else) are kept.
  if (m_caches || !isDefault(modifiers))
    caches().lineStyleModifiers = modifiers;
}

void OdDgElement::setLineStyleModification(const OdGiDgLinetypeModifiers& modifiers, OdInt32 entryId,
                                           const std::vector<OdUInt32>& lines, double scale)
{
  const auto make = odDgElementHooks().makeLineStyleModification;
  if (!make)
    throw OdError(eNotInitializedYet);
  const bool scaleOfOne = std::fabs(scale - 1.0) <= kScaleTol;
  const bool withScale = !scaleOfOne && std::fabs(scale) > kScaleTol;
  bool plain = false;
  const OdDgLinkageBytes data = make(modifiers, entryId, lines, withScale, scale, plain);
  if (plain && scaleOfOne)
    return;
  // Added beside any there is; the kept modifiers follow the first one.
  const OdResult r = addRawLinkage(kLineStyleModLinkage, data.data(), data.size());
  if (r != eOk)
    throw OdError(r);
}
