// The pattern list of a drawing-database line style: the component tree
// walked depth first, each stroke pattern one pattern entry.

#include "OdDbDgnLSDraw.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbHostAppServices.h"
#include "OdDbSymbolTableRecord.h"
#include "OdGiDrawable.h"
#include "OdRxClass.h"
#include "OdRxObjectImpl.h"

// Expands a DGN line style definition into a flat list of pattern entries and gives that list to
// the drawing traits. DrawContext walks the component tree from its top component, appending to
// the caller's list and summing offsets on the way down; a budget on visits and entries ends
// runaway trees. setAttributes builds the list anew on each call, while createCache builds it once
// and setAttributesFromCache hands over the stored one. A style that cannot be expanded leaves an
// empty list, and setAttributes then flags it continuous.
RX_DEFINE_NAMED_BUILTIN_MEMBERS(OdDbDgnLSDrawCache, OdRxObject, "OdDbDgnLSDrawCache", nullptr)

OdDbDgnLSDrawCachePtr OdDbDgnLSDrawCache::createObject(const OdGiDgLinetypePatternList& list)
{
  OdDbDgnLSDrawCachePtr cache = OdRxObjectImpl<OdDbDgnLSDrawCache>::createObject();
  cache->m_list = list;
  return cache;
}

namespace
{
// Compared with the absolute value, so a negative scale such as -2 is kept.
constexpr double kZeroScale = 1e-10;

// Component types as the definition's components keep them.
enum ComponentType : OdInt32
{
  kCompound = 2,
  kStrokePattern = 3,
  kPoint = 4,
  kInternal = 6
};

// How a stroke pattern is taken: on its own (dashes drawn, scaled), as the
// base pattern of a point component (dashes carry symbols, scaled) or as an
// internal line code (dashes drawn, already in drawing units).
enum class StrokeMode
{
  kNormal,
  kPointBase,
  kInternal
};

// Pattern entry flags.
constexpr OdUInt32 kFractionPhase = 0x1;
constexpr OdUInt32 kLineCodeOption3 = 0x2;
constexpr OdUInt32 kLineCodeOption4 = 0x4;
constexpr OdUInt32 kCentredPhase = 0x8;
// Two bits, set together on the entry of an internal component with a line code.
constexpr OdUInt32 kHardwareLineCode = 0x30;

// Symbol flags of a placement.
constexpr OdUInt32 kSymbolAtOrigin = 0x1;
constexpr OdUInt32 kSymbolAtEnd = 0x2;
constexpr OdUInt32 kSymbolAtVertex = 0x4;

// Keeps each factor's size above 1e-10, so the product of two is never zero for ordinary scales
// and 1.0 / m_styleScale can be taken.
double unitScale(double s) { return std::fabs(s) <= kZeroScale ? 1.0 : s; }

// The offset goes in as given: callers must have applied the style scale already.
OdGiDgLinetypeComponent continuousEntry(double offset)
{
  OdGiDgLinetypeComponent entry;
  entry.optionValue = 1;
  entry.offset = offset;
  entry.strokes.resize(1);
  return entry;
}

// Clears the bit as well as setting it, so a second symbol placed on the same stroke does not
// inherit the first one's bits.
void setBit(OdUInt32& flags, OdUInt32 bit, bool on) { flags = on ? (flags | bit) : (flags & ~bit); }

// Holds references to the definition and the list, so both must outlive it. It serves a single
// build: the visit count and the exhausted mark are never reset.
class DrawContext
{
public:
  DrawContext(const OdDbLSDefinition& definition, std::vector<OdGiDgLinetypeComponent>& list)
    : m_definition(definition), m_list(list),
      // A scale (or units scale) of nothing would shrink every pattern to
      // a point: it counts as 1.
      m_styleScale(unitScale(definition.unitsScale()) * unitScale(definition.scale()))
  {
  }

  bool build()
  {
    // The compounds open on the path from the top to the current component, not all those met so
    // far.
    std::vector<OdDbObjectId> chain;
    const bool built = addComponent(m_definition.topComponent(), chain, 0.0);
    // Tested before the result, because a compound returns true even when the budget ran out
    // inside it.
    if (m_exhausted)
    {
      warn();
      return false;
    }
    return built;
  }

private:
  // Charges one component visit and stays false once the budget is gone. Cycle checks alone do not
  // bound the work: 20 nested compounds that each name the next one twice hold no cycle, yet ask
  // for about a million visits. Visits are counted apart from entries because empty compounds cost
  // time but add nothing to the list.
  bool spend()
  {
    if (m_exhausted)
      return false;
    if (++m_visits > OdDbDgnLSDraw::kMaxComponentVisits || m_list.size() >= OdDbDgnLSDraw::kMaxPatternEntries)
      m_exhausted = true;
    return !m_exhausted;
  }

  void warn() const
  {
    OdDbDatabase* pDb = m_definition.database();
    if (pDb && pDb->appServices())
      pDb->appServices()->warning(OdString(L"The DGN line style \"") + m_definition.name() +
                                  L"\" expands to too many patterns; its lines are drawn continuous");
  }

  // Appends what the component draws. False means nothing was appended, so a compound can put a
  // continuous line in its place; true does not promise an entry, as an empty or repeated compound
  // adds none. The offset is the unscaled sum of the offsets above.
  bool addComponent(const OdDbObjectId& id, std::vector<OdDbObjectId>& chain, double offset)
  {
    if (!spend())
      return false;
    OdDbLSComponentPtr component = OdDbLSComponent::cast(id.openObject().get());
    if (component.isNull())
      return false;
    switch (component->componentType())
    {
    case kCompound:
    {
      // A compound met again inside itself adds nothing: a cycle of
      // compounds would otherwise never end.
      if (std::find(chain.begin(), chain.end(), id) != chain.end())
        return true;
      OdDbLSCompoundComponentPtr compound = OdDbLSCompoundComponent::cast(component.get());
      if (compound.isNull())
        return false;
      chain.push_back(id);
      const bool added = addCompound(*compound, chain, offset);
      // Taken off again so that the same compound can be used by a sibling; only nesting inside
      // itself is stopped.
      chain.pop_back();
      return added;
    }
    case kStrokePattern:
    {
      OdDbLSStrokePatternComponentPtr pattern = OdDbLSStrokePatternComponent::cast(component.get());
      return !pattern.isNull() && addStrokePattern(*pattern, StrokeMode::kNormal, offset);
    }
    case kPoint:
    {
      OdDbLSPointComponentPtr point = OdDbLSPointComponent::cast(component.get());
      return !point.isNull() && addPointComponent(*point, offset);
    }
    case kInternal:
    {
      OdDbLSInternalComponentPtr internal = OdDbLSInternalComponent::cast(component.get());
      if (internal.isNull())
        return false;
      if (internal->hardwareLineCode() != 0)
      {
        // Appends exactly one entry, even for a pattern without strokes, so the back of the list
        // on the next line is the entry just made.
        addStrokePattern(*internal, StrokeMode::kInternal, offset);
        m_list.back().flags |= kHardwareLineCode;
      }
      else
        addContinuous(offset);
      return true;
    }
    // An unknown type becomes a continuous line inside a compound, but fails the whole build when
    // it is the top component.
    default:
      return false;
    }
  }

  // Offsets add up through nested compounds before scaling: with a base of 2, a part at 0.5 and a
  // style scale of 10, the part lands at 25, while the line replacing a failed part lands at 20.
  // Running out of budget is not a failed part and adds no line.
  bool addCompound(const OdDbLSCompoundComponent& compound, std::vector<OdDbObjectId>& chain, double baseOffset)
  {
    const OdUInt32 n = compound.numComponents();
    for (OdUInt32 i = 0; i < n && !m_exhausted; ++i)
    {
      // A part that gives nothing is kept as a continuous line at the
      // compound's own offset.
      if (!addComponent(compound.componentAt(i), chain, compound.offsetAt(i) + baseOffset) && !m_exhausted)
        m_list.push_back(continuousEntry(baseOffset * m_styleScale));
    }
    return true;
  }

  // Always appends one entry and returns true; addPointComponent and the internal case rely on
  // this when they read the back of the list. The mode decides the dash flag and whether lengths
  // and widths are scaled, but the offset is scaled in every mode.
  bool addStrokePattern(const OdDbLSStrokePatternComponent& pattern, StrokeMode mode, double offset)
  {
    const OdUInt32 n = pattern.numStrokes();
    if (n == 0)
    {
      addContinuous(offset);
      return true;
    }
    const double factor = mode == StrokeMode::kInternal ? 1.0 : m_styleScale;
    OdGiDgLinetypeComponent entry;
    entry.strokes.reserve(n);
    for (OdUInt32 i = 0; i < n; ++i)
    {
      const OdDbLSStroke& s = *pattern.strokeAt(i);
      OdGiDgLinetypeStroke stroke;
      if (s.dash)
        stroke.flags |= mode == StrokeMode::kPointBase ? OdGiDgLinetypeStroke::kPointDash : OdGiDgLinetypeStroke::kDash;
      if (s.strokeOption1)
        stroke.flags |= OdGiDgLinetypeStroke::kStrokeBit1;
      if (s.strokeOption2)
        stroke.flags |= OdGiDgLinetypeStroke::kStrokeBit2;
      // Options 3 and 4 are stored in the negative, so their bits are set when the field is false.
      if (!s.noStrokeOption3)
        stroke.flags |= OdGiDgLinetypeStroke::kStrokeBit3;
      if (!s.noStrokeOption4)
        stroke.flags |= OdGiDgLinetypeStroke::kStrokeBit4;
      // The widths are compared as stored, before scaling.
      if (s.endWidth > s.startWidth)
        stroke.flags |= OdGiDgLinetypeStroke::kWidensToEnd;
      // Equal widths leave both flags clear.
      if (s.startWidth > s.endWidth)
        stroke.flags |= OdGiDgLinetypeStroke::kNarrowsToEnd;
      stroke.length = s.length * factor;
      stroke.startWidth = s.startWidth * factor;
      stroke.endWidth = s.endWidth * factor;
      stroke.widthMode = OdUInt32(s.widthMode);
      stroke.capCode = OdUInt32(s.capMode);
      // Sums the scaled lengths: strokes of 1 and 0.5 at a factor of 10 give 15.
      entry.length += stroke.length;
      entry.strokes.push_back(stroke);
    }
    // The phase is a distance in mode 0 and a fraction in mode 1, told apart by the flag. Mode 2
    // sets only its flag, and other modes leave the entry's defaults.
    switch (pattern.phaseMode())
    {
    case 0:
      entry.phase = pattern.phase();
      break;
    case 1:
      entry.phase = pattern.phaseFraction();
      entry.flags |= kFractionPhase;
      break;
    case 2:
      entry.flags |= kCentredPhase;
      break;
    default:
      break;
    }
    if (pattern.lineCodeOption3())
      entry.flags |= kLineCodeOption3;
    if (pattern.lineCodeOption4())
      entry.flags |= kLineCodeOption4;
    entry.optionValue = OdUInt32(pattern.maxIterations());
    entry.offset = offset * m_styleScale;
    m_list.push_back(std::move(entry));
    return true;
  }

  void addContinuous(double offset) { m_list.push_back(continuousEntry(offset * m_styleScale)); }

  // Turns the base pattern into one entry, then hangs each symbol on one of its strokes. Without a
  // base pattern nothing is appended; a symbol that cannot be opened is skipped and the rest kept.
  bool addPointComponent(const OdDbLSPointComponent& point, double offset)
  {
    OdDbLSStrokePatternComponentPtr base =
      OdDbLSStrokePatternComponent::cast(point.baseStrokeComponent().openObject().get());
    if (base.isNull())
      return false;
    addStrokePattern(*base, StrokeMode::kPointBase, offset);
    // Three more strokes carry the symbols placed at the line's origin, its
    // vertices and its end.
    std::vector<OdGiDgLinetypeStroke>& strokes = m_list.back().strokes;
    // Counted from the entry, not the base pattern: an empty base has become a continuous entry
    // with one stroke, so n is 1 there. The strokes added next are not part of the entry's length,
    // which is already summed.
    const std::size_t n = strokes.size();
    strokes.resize(n + 3);
    const OdUInt32 count = point.numSymbols();
    for (OdUInt32 i = 0; i < count; ++i)
    {
      const OdDbLSSymbolPlacement& p = *point.symbolAt(i);
      OdDbLSSymbolComponentPtr symbol = OdDbLSSymbolComponent::cast(p.symbolComponent.openObject().get());
      if (symbol.isNull())
        continue;
      // Vertex bits win over the stroke number, and the first match decides. With n = 4, mask 4
      // goes to stroke 4, mask 16 to 5 and mask 8 to 6; with none of these bits, stroke number 2
      // goes to 2, while 4 or -1 is skipped.
      std::size_t target;
      if (p.vertexMask & 4)
        target = n;
      else if (p.vertexMask & 16)
        target = n + 1;
      else if (p.vertexMask & 8)
        target = n + 2;
      else if (p.strokeNumber >= 0 && std::size_t(p.strokeNumber) < n)
        target = std::size_t(p.strokeNumber);
      else
        continue;
      // A stroke holds one symbol, so a later placement on the same stroke replaces the symbol,
      // its offsets and its rotation.
      OdGiDgLinetypeStroke& s = strokes[target];
      if (p.strokeMode == 1)
        s.symbolFlags |= 0x10;
      else if (p.strokeMode == 2)
        s.symbolFlags |= 0x8;
      // The three "no" fields are stored in the negative and turned round here; the flags after
      // them are taken as they are.
      setBit(s.symbolFlags, 0x80, !p.noFlag10);
      setBit(s.symbolFlags, 0x40, !p.noFlag9);
      setBit(s.symbolFlags, 0x20, !p.noFlag8);
      setBit(s.symbolFlags, 0x100, p.flag11);
      setBit(s.symbolFlags, 0x200, p.flag14);
      setBit(s.symbolFlags, 0x400, p.flag15);
      setBit(s.symbolFlags, kSymbolAtOrigin, (p.vertexMask & 4) != 0);
      setBit(s.symbolFlags, kSymbolAtEnd, (p.vertexMask & 8) != 0);
      setBit(s.symbolFlags, kSymbolAtVertex, (p.vertexMask & 16) != 0);
      s.symbolPlacement = OdUInt32(p.symbolMode);
      // The renderer opens symbols by the stub it is handed, through the
      // drawing context of the database it draws: here a block's.
      s.symbol = OdDgElementId(reinterpret_cast<OdDgElementStub*>(symbol->symbolBlock().stub()));
      s.symbolOffsetX = p.xOffset * m_styleScale;
      s.symbolOffsetY = p.yOffset * m_styleScale;
      s.symbolRotation = p.angle;
      s.symbolScale = 1.0 / m_styleScale;
      // A symbol at the end moves one further unscaled unit along x: an offset of 0.5 at a style
      // scale of 10 gives 5 + 10 = 15.
      if (s.symbolFlags & kSymbolAtEnd)
        s.symbolOffsetX += m_styleScale;
    }
    return true;
  }

  const OdDbLSDefinition& m_definition;
  std::vector<OdGiDgLinetypeComponent>& m_list;
  const double m_styleScale;
  std::size_t m_visits = 0;
  bool m_exhausted = false;
};

OdGiDgLinetypeTraits* dgTraitsOf(OdGiDrawableTraits* pTraits)
{
  return OdGiDgLinetypeTraits::cast(pTraits);
}

// Adds to the caller's flags without clearing any. Both the direct and the cached path end here,
// so they set the same state.
void handOver(OdGiDgLinetypeTraits& traits, const OdGiDgLinetypePatternList& list, OdUInt32& flags)
{
  flags |= OdDbDgnLSPE::kLSDgnLineStyle | OdDbDgnLSPE::kLSScaleFollowsModel;
  traits.setPatternList(list);
  traits.setPatternLength(0.0);
}

// A null result means the build failed. A style whose top compound has no parts succeeds with an
// empty list, which is not null.
OdGiDgLinetypePatternList buildShared(const OdDbLSDefinition* pDefinition)
{
  auto list = std::make_shared<std::vector<OdGiDgLinetypeComponent>>();
  if (!OdDbDgnLSDraw::buildPatternList(pDefinition, *list))
    return OdGiDgLinetypePatternList();
  return list;
}
} // namespace

OdDbDgnLSDraw& OdDbDgnLSDraw::instance()
{
  static OdDbDgnLSDraw s_instance;
  return s_instance;
}

// Finds the definition through the linetype's extension dictionary; a null result is how the other
// methods recognise a linetype that is not a DGN style.
OdDbLSDefinitionPtr OdDbDgnLSDraw::getDefinition(const OdDbLinetypeTableRecord* pLinetype)
{
  if (!pLinetype)
    return OdDbLSDefinitionPtr();
  OdDbDictionaryPtr extension = OdDbDictionary::cast(pLinetype->extensionDictionary().openObject().get());
  if (extension.isNull())
    return OdDbLSDefinitionPtr();
  return OdDbLSDefinition::cast(extension->getAt(lineStyleDefinitionKey(), OdDb::kForRead).get());
}

// Drops whatever the list held, and on failure also the entries made before the build gave up, so
// callers never see a partial pattern.
bool OdDbDgnLSDraw::buildPatternList(const OdDbLSDefinition* pDefinition,
                                     std::vector<OdGiDgLinetypeComponent>& list)
{
  list.clear();
  if (!pDefinition)
    return false;
  DrawContext context(*pDefinition, list);
  if (context.build())
    return true;
  list.clear();
  return false;
}

bool OdDbDgnLSDraw::isDgnLineStyle(const OdDbLinetypeTableRecord* pLinetype) const
{
  return !getDefinition(pLinetype).isNull();
}

// False only when the linetype has no definition. Traits that take no DGN patterns get the style
// flag alone, without the cost of a build; a failed build still returns true, with the continuous
// flag.
bool OdDbDgnLSDraw::setAttributes(const OdDbLinetypeTableRecord* pLinetype, OdUInt32& flags,
                                  OdGiDrawableTraits* pTraits) const
{
  OdDbLSDefinitionPtr definition = getDefinition(pLinetype);
  if (definition.isNull())
    return false;
  OdGiDgLinetypeTraits* traits = dgTraitsOf(pTraits);
  if (!traits)
  {
    flags |= kLSDgnLineStyle;
    return true;
  }
  OdGiDgLinetypePatternList list = buildShared(definition.get());
  if (list)
    handOver(*traits, list, flags);
  else
    flags |= kLSContinuous;
  return true;
}

// Leaves the cache argument untouched when it returns false, which covers a failed build as well
// as a linetype without a definition.
bool OdDbDgnLSDraw::createCache(const OdDbLinetypeTableRecord* pLinetype, OdRxObjectPtr& cache) const
{
  OdDbLSDefinitionPtr definition = getDefinition(pLinetype);
  if (definition.isNull())
    return false;
  OdGiDgLinetypePatternList list = buildShared(definition.get());
  if (!list)
    return false;
  cache = OdDbDgnLSDrawCache::createObject(list);
  return true;
}

// Works from the stored list without opening the definition, so a later change to the definition
// shows only once a new cache is made.
bool OdDbDgnLSDraw::setAttributesFromCache(const OdRxObject* pCache, OdUInt32& flags,
                                           OdGiDrawableTraits* pTraits) const
{
  OdDbDgnLSDrawCachePtr cache = OdDbDgnLSDrawCache::cast(pCache);
  if (cache.isNull())
    return false;
  OdGiDgLinetypeTraits* traits = dgTraitsOf(pTraits);
  if (!traits)
  {
    flags |= kLSDgnLineStyle;
    return true;
  }
  handOver(*traits, cache->patternList(), flags);
  return true;
}
