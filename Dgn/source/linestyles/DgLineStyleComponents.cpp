// DGN linetype components of a line style: its definition (line code, line
// point or compound) turned into runs of strokes with their symbols, scaled
// for the units the style measures in.
#include <algorithm>
#include <cmath>
#include <string>

#include "linestyles/DgLineStyleRecord.h"
#include "OdGiLinetype.h"

namespace
{
// A units factor from a damaged model header (zero, negative, not finite)
// must not turn every length into an infinity.
double usableFactor(double f)
{
  // NaN fails the comparison and positive infinity fails the finite test, so both give 1.0 just as
  // zero and negative factors do. The callers below divide by the result without a further check.
  return f > 0.0 && std::isfinite(f) ? f : 1.0;
}

// The component flags a line code gives: bit 0 from its option bit 0, bit 1
// from 3, bit 2 from 4 (only with strokes), bit 3 from 5.
OdUInt32 lineCodeComponentFlags(OdUInt32 flags, const OdDgLineCodeResource& lineCode)
{
  // Clears a bit as well as setting it, so a component that is filled again keeps no stale option.
  // Bits other than these four pass through unchanged.
  const auto set = [&flags](OdUInt32 bit, bool on) { flags = on ? flags | bit : flags & ~bit; };
  set(OdGiDgLinetypeComponent::kOption0, lineCode.getOptionBit(0));
  set(OdGiDgLinetypeComponent::kOption3, lineCode.getOptionBit(3));
  set(OdGiDgLinetypeComponent::kOption4, lineCode.getStrokeCount() > 0 && lineCode.getOptionBit(4));
  set(OdGiDgLinetypeComponent::kOption5, lineCode.getOptionBit(5));
  return flags;
}

// Strokes of a line code, each length and width times `factor`; the sum of
// the scaled lengths is returned.
double lineCodeStrokes(const OdDgLineCodeResource& lineCode, OdUInt32 dashMarker, double factor,
                       std::vector<OdGiDgLinetypeStroke>& strokes)
{
  double total = 0.0;
  for (OdUInt32 i = 0; i < lineCode.getStrokeCount(); ++i)
  {
    // The caller picks the marker a dash carries: kDash for a plain line code, kPointDash under a
    // line point. A gap gets neither and is told apart by that alone.
    OdDgLineCodeStrokeInfo info;
    lineCode.getStroke(i, info);
    OdGiDgLinetypeStroke s;
    if (info.isDash())
      s.flags |= dashMarker;
    static const OdUInt32 kStrokeBits[] = {OdGiDgLinetypeStroke::kStrokeBit1, OdGiDgLinetypeStroke::kStrokeBit2,
                                           OdGiDgLinetypeStroke::kStrokeBit3, OdGiDgLinetypeStroke::kStrokeBit4};
    // Stroke bits are numbered from 1 while the array starts at 0, hence the minus one.
    for (int bit = 1; bit <= 4; ++bit)
      if (info.getStrokeBit(bit))
        s.flags |= kStrokeBits[bit - 1];
    if (info.getWidensToEnd())
      s.flags |= OdGiDgLinetypeStroke::kWidensToEnd;
    if (info.getNarrowsToEnd())
      s.flags |= OdGiDgLinetypeStroke::kNarrowsToEnd;
    s.widthMode = OdUInt32(info.getWidthMode());
    s.capCode = info.getCapCode();
    // Only lengths and widths are scaled; the width mode and cap code are copied as stored. The
    // total uses the scaled length, so it is in the same units as the strokes.
    s.length = info.getLength() * factor;
    s.startWidth = info.getStartWidth() * factor;
    s.endWidth = info.getEndWidth() * factor;
    total += s.length;
    strokes.push_back(s);
  }
  return total;
}

// Symbol flags of a stroke from the placement's flag bits.
OdUInt32 symbolFlagsOf(const OdDgLinePointSymbolInfo& placement)
{
  // The position in this array is the bit that is set in the result, so the order matters:
  // placement bit 2 becomes bit 0, bit 8 becomes bit 5 and bit 15 becomes bit 10.
  // componentsWithoutLength tests the mask 0x3, which therefore means placement bits 2 and 3.
  static const int kBits[] = {2, 3, 4, 5, 6, 8, 9, 10, 11, 14, 15};
  OdUInt32 out = 0;
  for (std::size_t i = 0; i < sizeof(kBits) / sizeof(kBits[0]); ++i)
    if (placement.getFlagBit(kBits[i]))
      out |= 1u << i;
  return out;
}

// The kind is checked before the static cast, and a null or other resource gives null. The pointer
// is borrowed, so the reference passed in has to outlive its use.
const OdDgLineCodeResource* asLineCode(const OdDgLineStyleResourcePtr& r)
{
  return !r.isNull() && r->getKind() == OdDgLineStyleResource::kLineCode
             ? static_cast<const OdDgLineCodeResource*>(r.get())
             : nullptr;
}
} // namespace

// Turns signed lengths into strokes: zero or more is a dash, less than zero a gap of the absolute
// length. For 4, -2, 0, -2 that gives a dash of 4, a gap of 2, a dot and a gap of 2, with a
// component length of 8. Lengths and offset are taken as given, so any scaling is up to the
// caller.
void OdDgLineStyleTableRecordImpl::addDashListComponent(const std::vector<double>& lengths,
                                                        OdGiDgLinetypeComponent& component, double offset)
{
  component.strokes.clear();
  double total = 0.0;
  for (double length : lengths)
  {
    OdGiDgLinetypeStroke s;
    s.flags = length >= 0.0 ? OdUInt32(OdGiDgLinetypeStroke::kDash) : 0u;   // a zero length is a dot
    s.length = std::fabs(length);
    total += s.length;
    component.strokes.push_back(s);
  }
  // An empty list still gives one dash of zero length, so the component has a stroke.
  // componentsWithoutLength then sees it as a line without a pattern.
  if (lengths.empty())
  {
    OdGiDgLinetypeStroke dot;
    dot.flags = OdGiDgLinetypeStroke::kDash;
    component.strokes.push_back(dot);
  }
  // The mask drops bits 1 to 3 left from earlier use before the two flags of a dash list are set.
  component.flags = (component.flags & ~OdUInt32(0xE)) | OdGiDgLinetypeComponent::kOption0 |
                    OdGiDgLinetypeComponent::kDashList;
  component.length = total;
  component.offset = offset;
  component.phase = 0.0;
  component.optionValue = 0;
}

// Converts a line code to one component, or returns false for a null one and leaves the component
// alone. Under units type 0 the factor s / g is 1, otherwise it is 1 / g: with g = 1000 a stroke
// of 500 stays 500 in the first case and becomes 0.5 in the second.
bool OdDgLineStyleTableRecordImpl::addLineCodeComponent(const OdDgLineCodeResource* lineCode,
                                                        OdGiDgLinetypeComponent& component, double offset,
                                                        double g) const
{
  if (!lineCode)
    return false;
  g = usableFactor(g);
  const double s = getUnitsType() == 0 ? g : 1.0;
  component.strokes.clear();
  component.length = lineCodeStrokes(*lineCode, OdGiDgLinetypeStroke::kDash, s / g, component.strokes);
  if (component.strokes.empty())
  {
    OdGiDgLinetypeStroke none;
    none.flags = OdGiDgLinetypeStroke::kWidensToEnd;
    none.widthMode = 3;
    component.strokes.push_back(none);
  }
  component.flags = lineCodeComponentFlags(component.flags, *lineCode);
  component.phase = lineCode->getPhase();
  component.optionValue = lineCode->getOptionValue();
  // The offset takes the same factor as the strokes, so the two stay in step; the phase and option
  // value above are not scaled.
  component.offset = s * offset / g;
  return true;
}

// Lays the symbols of a line point onto the strokes of its base line code. Lengths, widths and
// offsets are multiplied by k / g: with g = 1000 and m = 1, a length of 500 becomes 0.5 whichever
// the units type, while m = 1000 under units type 0 keeps it at 500. Returns false, with the
// component untouched, when no symbol could be placed.
bool OdDgLineStyleTableRecordImpl::addLinePointComponent(const OdDgLinePointResource& linePoint,
                                                         const OdDgLinetypeSources& sources,
                                                         OdGiDgLinetypeComponent& component, double offset) const
{
  const double g = usableFactor(sources.g);
  const double k = getUnitsType() == 0 ? usableFactor(sources.m) : 1.0;
  const OdDgLineCodeResource* lineCode = nullptr;
  // Declared outside the block below because lineCode points into the resource this reference
  // holds, and it is read until the end of the method.
  OdDgLinetypeReference codeRef;
  if (sources.resolve)
  {
    codeRef = sources.resolve(linePoint.getLineCodeType(), linePoint.getLineCodeId(), linePoint.getLineCodeHandle());
    lineCode = asLineCode(codeRef.resource);
  }
  std::vector<OdGiDgLinetypeStroke> strokes;
  double codeLength = 0.0;
  if (lineCode)
    codeLength = lineCodeStrokes(*lineCode, OdGiDgLinetypeStroke::kPointDash, k / g, strokes);
  else
  {
    // Without a line code the symbols sit on one placeholder stroke.
    OdGiDgLinetypeStroke placeholder;
    placeholder.flags = OdGiDgLinetypeStroke::kPointDash;
    strokes.push_back(placeholder);
  }
  // Three extra strokes follow the built ones and carry symbols that belong to no numbered stroke.
  // With 4 built strokes, index 4 serves flag bit 2, index 5 flag bit 4 and index 6 flag bit 3.
  const std::size_t built = strokes.size();
  strokes.resize(built + 3);                    // the end strokes

  bool placed = false;
  for (OdUInt32 i = 0; i < linePoint.getSymbolsCount(); ++i)
  {
    OdDgLinePointSymbolInfo p;
    linePoint.getSymbol(i, p);
    // A placement with neither a position on a stroke nor one of the three end flags has nowhere
    // to go.
    if (p.getStrokePlacement() == 0 && !p.getFlagBit(2) && !p.getFlagBit(3) && !p.getFlagBit(4))
      continue;
    std::size_t target;
    // The end flags win over the stroke number, and among them bit 2 comes first, then 4, then 3.
    // A stroke number past the built strokes drops the placement, which keeps the index below in
    // range.
    if (p.getFlagBit(2))
      target = built;
    else if (p.getFlagBit(4))
      target = built + 1;
    else if (p.getFlagBit(3))
      target = built + 2;
    else if (p.getStrokeNumber() < built)
      target = p.getStrokeNumber();
    else
      continue;
    if (!sources.resolve)
      continue;
    const OdDgLinetypeReference symbolRef = sources.resolve(p.getType(), p.getId(), p.getHandle());
    // The kind test guards the static cast that follows. A symbol that cannot be resolved is
    // passed over and the remaining placements still count.
    if (symbolRef.resource.isNull() || symbolRef.resource->getKind() != OdDgLineStyleResource::kPointSymbol)
      continue;
    const auto* symbol = static_cast<const OdDgPointSymbolResource*>(symbolRef.resource.get());
    // One stroke holds one symbol, so a later placement on the same stroke replaces the earlier
    // one.
    OdGiDgLinetypeStroke& s = strokes[target];
    s.symbolFlags = symbolFlagsOf(p);
    s.symbolPlacement = OdUInt32(p.getStrokePlacement());
    s.symbol = sources.symbolCell ? sources.symbolCell(*symbol, p.getType(), p.getId(), symbolRef.fromRsc)
                                 : OdDgElementId();
    s.symbolOffsetX = p.getOffsetX() * k / g;
    s.symbolOffsetY = p.getOffsetY() * k / g;
    s.symbolRotation = p.getRotation();
    // Outside units type 0, k is 1 and the symbol's own scale is multiplied by g: a scale of 2
    // with g = 1000 gives 2000. Under units type 0 it follows the same k / g as the offsets.
    s.symbolScale = getUnitsType() == 0 ? symbol->getScale() * k / g : symbol->getScale() * k * g;
    placed = true;
  }
  if (!placed)
    return false;
  // The component is written from here on, after the last way to fail.
  component.strokes = strokes;
  if (lineCode)
  {
    component.flags = lineCodeComponentFlags(component.flags, *lineCode);
    component.phase = lineCode->getPhase();
    component.optionValue = lineCode->getOptionValue();
    // The length covers the line code's strokes; the three end strokes add nothing to it.
    component.length = codeLength;
  }
  else
  {
    // Bits 1 and 2 are cleared and bits 0 and 3 set in place of the line code's options. The
    // length is 0 because the placeholder stroke has none.
    component.flags = (component.flags & ~OdUInt32(0x6)) | OdGiDgLinetypeComponent::kOption0 |
                      OdGiDgLinetypeComponent::kOption5;
    component.phase = 0.0;
    component.optionValue = 0;
    component.length = 0.0;
  }
  component.offset = k * offset / g;
  return true;
}

// Flattens a compound into the shared component list, calling itself for nested compounds. The
// visited list holds the identities on the path from the root to this compound, not of all
// compounds met, so one that is used twice side by side is expanded twice.
void OdDgLineStyleTableRecordImpl::addCompoundComponents(const OdDgCompoundLineStyleResource& compound,
                                                         const OdDgLinetypeSources& sources,
                                                         std::vector<OdGiDgLinetypeComponent>& components,
                                                         std::vector<OdUInt64>& visited, double offset) const
{
  // The depth limit bounds one path, while the budget bounds the total number of calls. Both are
  // needed, because compounds that each refer twice to the next one double the visits at every
  // level without forming a cycle.
  if (visited.size() > std::size_t(kMaxCompoundDepth) || !m_compoundBudget.spend())
    return;
  const double g = usableFactor(sources.g);
  // The component limit counts what all levels have added so far, since they share one list.
  for (OdUInt32 i = 0; i < compound.getComponentsCount() && components.size() < kMaxComponents; ++i)
  {
    OdDgCompoundComponentInfo info;
    compound.getComponent(i, info);
    // Offsets add up on the way down and stay unscaled until a component is made: an outer 10 and
    // an inner 5 reach the leaf as 15, which is then scaled once.
    const double at = offset + info.getOffset();
    const int type = info.getType();
    if (type == kLsTypeNone)
    {
      // A built-in line code by its raw id 0x80000001 to 0x80000007.
      const OdUInt32 code = OdUInt32(info.getId()) - 0x80000000u;
      // The subtraction is unsigned, so raw id 0x80000003 gives code 3, while an id such as 5
      // wraps to a huge number and fails the range test. Without dashes the list stays empty and
      // the component becomes a single dot.
      const std::vector<OdDgLineStyleSimpleDash>* dashes =
          code >= 1 && code <= 7 && sources.builtInDashes ? sources.builtInDashes(code) : nullptr;
      std::vector<double> lengths;
      if (dashes)
        for (const OdDgLineStyleSimpleDash& d : *dashes)
          lengths.push_back(d.length);
      OdGiDgLinetypeComponent c;
      addDashListComponent(lengths, c, at / g);
      components.push_back(c);
      continue;
    }
    if (type == kLsTypePointSymbolV8 || type == kLsTypePointSymbolV7 || !sources.resolve)
      continue;
    const OdDgLinetypeReference ref = sources.resolve(type, info.getId(), info.handle);
    if (ref.resource.isNull())
      continue;
    // The type stored in the component and the kind of the resource found must agree before any
    // cast; a mismatch adds nothing.
    const OdUInt16 kind = ref.resource->getKind();
    if (type == kLsTypeCompound && kind == OdDgLineStyleResource::kCompound)
    {
      if (std::find(visited.begin(), visited.end(), ref.identity) != visited.end())
        continue;                               // a cycle: cut at the repeated compound
      visited.push_back(ref.identity);
      addCompoundComponents(*static_cast<const OdDgCompoundLineStyleResource*>(ref.resource.get()), sources,
                            components, visited, at);
      // Taken off again so that a sibling may use the same compound.
      visited.pop_back();
    }
    else if (type == kLsTypeLinePoint && kind == OdDgLineStyleResource::kLinePoint)
    {
      OdGiDgLinetypeComponent c;
      if (addLinePointComponent(*static_cast<const OdDgLinePointResource*>(ref.resource.get()), sources, c, at))
        components.push_back(c);
    }
    else if (type == kLsTypeLineCode && kind == OdDgLineStyleResource::kLineCode)
    {
      OdGiDgLinetypeComponent c;
      if (addLineCodeComponent(static_cast<const OdDgLineCodeResource*>(ref.resource.get()), c, at, g))
        components.push_back(c);
    }
  }
}

// Tells whether the components should go without a pattern length. A lone component qualifies with
// no strokes, or with a single dash that has no placed symbol: one dash of 5 does, a dash and a
// gap do not.
bool OdDgLineStyleTableRecordImpl::componentsWithoutLength(const std::vector<OdGiDgLinetypeComponent>& components)
{
  if (components.empty())
    return true;
  if (components.size() == 1)
  {
    const std::vector<OdGiDgLinetypeStroke>& strokes = components[0].strokes;
    if (strokes.size() != 1)
      return strokes.empty();
    const OdGiDgLinetypeStroke& s = strokes[0];
    return (s.flags & OdGiDgLinetypeStroke::kDash) != 0 && (s.symbolPlacement == 0 || !s.hasSymbol());
  }
  // With several components, one symbol from placement flag bit 2 or 3 is enough.
  for (const OdGiDgLinetypeComponent& c : components)
    for (const OdGiDgLinetypeStroke& s : c.strokes)
      if (s.hasSymbol() && (s.symbolFlags & 0x3) != 0)
        return true;
  return false;
}

// Rebuilds the components from the definition and hands them to the traits. A null definition, an
// unhandled kind or an empty outcome returns false with the traits untouched.
bool OdDgLineStyleTableRecordImpl::buildComponents(const OdDgLineStyleResource* definition, OdUInt64 identity,
                                                   const OdDgLinetypeSources& sources, OdGiDgLinetypeTraits& traits)
{
  m_components.clear();
  m_compoundBudget.reset();
  if (definition)
  {
    OdGiDgLinetypeComponent c;
    switch (definition->getKind())
    {
    case OdDgLineStyleResource::kLineCode:
      if (addLineCodeComponent(static_cast<const OdDgLineCodeResource*>(definition), c, 0.0, sources.g))
        m_components.push_back(c);
      break;
    case OdDgLineStyleResource::kLinePoint:
      if (addLinePointComponent(*static_cast<const OdDgLinePointResource*>(definition), sources, c, 0.0))
        m_components.push_back(c);
      break;
    case OdDgLineStyleResource::kCompound:
    {
      // The root's own identity starts the path, so a compound that refers back to it is cut at
      // once.
      std::vector<OdUInt64> visited(1, identity);
      addCompoundComponents(*static_cast<const OdDgCompoundLineStyleResource*>(definition), sources, m_components,
                            visited, 0.0);
      break;
    }
    default:
      break;
    }
  }
  if (m_compoundBudget.takeReport() && sources.warning)
    sources.warning(OdString(("line style compounds expand past their budget of " +
                              std::to_string(kMaxCompoundVisits) + " visits, the rest left out")
                                 .c_str()));
  // Set even when nothing was built: m_noComponents records that outcome, and
  // applyCachedComponents can then answer false without another build.
  m_componentsValid = true;
  m_patternLength = 0.0;
  m_noComponents = m_components.empty();
  if (m_noComponents)
    return false;
  traits.setComponents(m_components);
  if (!componentsWithoutLength(m_components))
  {
    // Components run side by side from their own offsets, so the longest one gives the pattern
    // length: 6 and 10 give 10.
    for (const OdGiDgLinetypeComponent& c : m_components)
      m_patternLength = std::max(m_patternLength, c.length);
    traits.setPatternLength(m_patternLength);
  }
  return true;
}

// Replaces the components by one dash list made from the dash lengths alone. The pattern length is
// the caller's and is not checked against their sum.
void OdDgLineStyleTableRecordImpl::fillFromDashes(const std::vector<OdDgLineStyleSimpleDash>& dashes,
                                                  double patternLength, OdGiDgLinetypeTraits& traits)
{
  std::vector<double> lengths;
  for (const OdDgLineStyleSimpleDash& d : dashes)
    lengths.push_back(d.length);
  m_components.assign(1, OdGiDgLinetypeComponent());
  addDashListComponent(lengths, m_components[0], 0.0);
  traits.setComponents(m_components);
  traits.setPatternLength(patternLength);
  m_noComponents = false;
  m_componentsValid = true;
}

// Serves the traits from what the record already holds. A built-in style with simple dashes is
// refilled from them first; the others reuse the last build. m_componentsValid is not tested here,
// so the caller has to know that the cache is current.
bool OdDgLineStyleTableRecordImpl::applyCachedComponents(OdGiDgLinetypeTraits& traits)
{
  if (m_entryId >= 1 && m_entryId <= OdDgLineStyleEntryId::kLastBuiltIn && !m_simpleDashes.empty())
  {
    fillFromDashes(m_simpleDashes, m_simplePatternLength, traits);
    return true;
  }
  if (m_noComponents)
    return false;
  traits.setComponents(m_components);
  traits.setPatternLength(m_patternLength);
  return true;
}

// Copies the drawing data together with the components built from it, since the flags and the
// lists describe each other. The entry id and the compound budget are not copied. A new cached
// member has to be added here too.
void OdDgLineStyleTableRecordImpl::keepDrawingState(const OdDgLineStyleTableRecordImpl& from)
{
  m_drawingDataValid = from.m_drawingDataValid;
  m_rscNumber = from.m_rscNumber;
  m_simpleDashes = from.m_simpleDashes;
  m_simplePatternLength = from.m_simplePatternLength;
  m_drawingFlag = from.m_drawingFlag;
  m_componentsValid = from.m_componentsValid;
  m_componentsRscNumber = from.m_componentsRscNumber;
  m_noComponents = from.m_noComponents;
  m_components = from.m_components;
  m_patternLength = from.m_patternLength;
}
