// Traits tracking of the recording vectorizer: the symbology last written
// into the cache, and the actions that write only what changes.
#include <cmath>

#include "cacherecording/DgCacheRecording.h"

#include "elements/DgGraphicsElementPE.h"
#include "cells/DgSharedCellElements.h"
#include "levels/DgElementDrawSymbology.h"
#include "levels/DgLevelClasses.h"
#include "models/DgModelRecord.h"
#include "OdGiDrawable.h"

namespace
{
// These two entry ids stand outside the real line styles and are tested before an entry is taken
// as one. Both lie outside 0 to 7, so elements that carry them still have their scale and
// modifiers read.
constexpr OdInt32 kLineStyleByLevel = 0x7FFFFFFF;
constexpr OdInt32 kLineStyleByCell = 0x7FFFFFFE;

// The packed colour holds the method in its top byte and the index in its low 16 bits: 0xAB000007
// splits into method 0xAB and index 7.
OdUInt32 methodOf(const OdCmEntityColor& color) { return color.color() >> 24; }
// Sixteen bits rather than eight, because index 256 has to survive the mask for colorIsByLevel to
// see it.
OdUInt32 indexOf(const OdCmEntityColor& color) { return color.color() & 0xFFFFu; }
bool isIndexColor(const OdCmEntityColor& color)
{
  return methodOf(color) == OdCmEntityColor::kByACI || methodOf(color) == OdCmEntityColor::kByDgnIndex;
}
// The cache keeps true colours with red in the low byte.
OdUInt32 cacheTrueColor(const OdCmEntityColor& color)
{
  // Swaps the first and third bytes and leaves the middle one: 0x112233 becomes 0x11 | 0x2200 |
  // 0x330000 = 0x332211. The method byte is dropped.
  const OdUInt32 v = color.color();
  return ((v >> 16) & 0xFFu) | (v & 0xFF00u) | ((v & 0xFFu) << 16);
}
double cacheTransparency(OdUInt32 transparency)
{
  // The low byte counts as alpha under method 2 alone; any other method is taken as opaque.
  // 0x02000080 gives (255 - 128) / 255, about 0.498, and 0x020000FF gives 0.
  const OdUInt32 alpha = (transparency >> 24) == 2 ? (transparency & 0xFFu) : 255u;
  return (255.0 - alpha) / 255.0;
}
bool sameModifiers(const OdDgLineStyleModifierValues& a, const OdDgLineStyleModifierValues& b)
{
  // Compared exactly, unlike the line style scale, which has a tolerance: the smallest difference
  // makes the modifiers count as changed.
  return a.flags == b.flags && a.dashScale == b.dashScale && a.gapScale == b.gapScale &&
         a.startWidth == b.startWidth && a.endWidth == b.endWidth && a.shift == b.shift;
}
bool isStandardLineCode(OdInt32 number) { return number >= 0 && number <= 7; }
OdDgElementId idOfStub(OdDbStub* stub) { return OdDgElementId(reinterpret_cast<OdDgElementStub*>(stub)); }
// Packs the kit's value into the form getTransparency() gives for elements, so that m_transparency
// can be compared whichever update path set it last.
OdUInt32 transparencyOf(const OdGiTransparency& t) { return (OdUInt32(t.method()) << 24) | t.alpha(); }
// The values an element's symbology gives, as the recorded traits hold them.
struct ElementTraits
{
  // A null lineStyle stands for both by level and by cell; lineStyleByLevel tells the two apart.
  OdDgElementId level, lineStyle, material;
  OdInt32 lineWeight = 0;
  bool lineStyleByLevel = false;
  OdCmEntityColor color;
  bool hasFill = false;
  OdCmEntityColor fillColor;
  OdUInt32 transparency = 0x020000FF;
  // The scale and modifiers keep these defaults for standard line codes, so moving from a styled
  // element to a standard one counts as a change and resets the cache.
  double scale = 1.0;
  OdDgLineStyleModifierValues modifiers;
  OdInt32 lineStyleNumber = 0;
};
} // namespace

// By level comes in two forms, the by-layer method and ACI index 256, and both must be accepted or
// the by-level flags would miss the second.
bool OdGiDrawDgnElementToCreateCache::colorIsByLevel(const OdCmEntityColor& color) const
{
  return methodOf(color) == OdCmEntityColor::kByLayer ||
         (methodOf(color) == OdCmEntityColor::kByACI && indexOf(color) == 256);
}

// Loads the recorded traits from the element and writes them without comparing. The update methods
// later measure their changes against these fields, so each field must match what the cache was
// told.
void OdGiDrawDgnElementToCreateCache::initTraitsFromElement(const OdDgGraphicsElementPtr& element)
{
  if (element.isNull())
    return;
  OdDgGraphicsElementPtr source = element;
  if (!OdDgSharedCellReference::cast(element.get()).isNull())
  {
    const OdDgElementId modelId = element->getRootModelId();
    if (!modelId.isNull())
    {
      OdDgElementPtr opened = modelId.openObject();
      if (!opened.isNull())
      {
        OdDgModelPtr model = OdDgModel::cast(opened.get());
        if (model.isNull())
          throw OdError(eNotThatKindOfClass);
        // The number of UORs in one working unit, applied to line style scales from here on. With
        // 1000 UORs to the unit, a style scale of 2 is recorded as 2000.
        m_modelUnitFactor = model->convertWorkingUnitsToUORs(1.0);
      }
    }
  }
  // An element of type 2 takes level, weight, line style and colour from its first graphic child,
  // while material and transparency stay its own. Without such a child it supplies everything
  // itself.
  if (element->getElementType() == 2)
  {
    OdDgGraphicsElementPtr child = firstGraphicChild(*element);
    if (!child.isNull())
      source = child;
  }
  m_materialId = element->getMaterial();
  m_levelId = source->getLevelId();
  m_lineWeight = source->getLineWeight();
  const OdInt32 entry = source->getLineStyleEntryId();
  if (entry == kLineStyleByLevel)
  {
    // The id is null here and in the by-cell branch alike, so the flag has to be set in each
    // branch or a value from an earlier element would remain.
    m_lineStyleId = OdDgElementId();
    m_lineStyleByLevel = true;
  }
  else if (entry == kLineStyleByCell)
  {
    m_lineStyleId = OdDgElementId();
    m_lineStyleByLevel = false;
  }
  else
  {
    m_lineStyleId = source->getLineStyleId();
    m_lineStyleByLevel = false;
  }
  m_color = dgnColorToEntityColor(source->getColorIndex(), source->database());
  m_transparency = element->getTransparency();
  if (!isStandardLineCode(entry))
  {
    // Starts again from 1 so that the multiplication by the unit factor below never builds on an
    // already multiplied scale.
    m_lineStyleScale = 1.0;
    odDgGetLineStyleParams(*source, m_lineStyleScale, m_lineStyleModifiers);
    m_lineStyleScale *= m_modelUnitFactor;
  }
  recordInitialTraits();
}

// Writes one traits action holding the values that need stating, then a by-level action if a trait
// follows the level. Values such as weight 0, scale 1, no material and full opacity are left out.
void OdGiDrawDgnElementToCreateCache::recordInitialTraits()
{
  OdSmartPtr<OdDgSetTraitsDataGeometryCacheAction> traits =
    appendAction<OdDgSetTraitsDataGeometryCacheAction>(28);
  const OdUInt32 method = methodOf(m_color);
  // Neither method has a colour of its own to write; by level is told through the flags at the
  // end.
  if (method == OdCmEntityColor::kByLayer || method == OdCmEntityColor::kByBlock)
    ;
  else if (method == OdCmEntityColor::kByACI)
  {
    // Index 256 is by level and goes into the flags instead; index 0 is left unwritten as well.
    if (indexOf(m_color) != 256 && indexOf(m_color) != 0)
      traits->setColorIndex(OdUInt32(OdInt16(indexOf(m_color))));
  }
  else if (method == OdCmEntityColor::kByDgnIndex)
    traits->setColorIndex(OdUInt32(OdInt16(indexOf(m_color))));
  else
    traits->setTrueColor(cacheTrueColor(m_color));
  // A weight of -1 is by level and becomes a flag below; 0 and -2 write nothing.
  if (m_lineWeight != 0 && m_lineWeight != -1 && m_lineWeight != -2)
    traits->setLineWeight(OdUInt32(m_lineWeight));
  if (!m_lineStyleByLevel && !m_lineStyleId.isNull())
    traits->setLineStyle(lineStyleNumberOf(m_lineStyleId));
  if (!m_materialId.isNull())
    traits->setMaterial(m_materialId.getHandle());
  if (std::fabs(m_lineStyleScale - 1.0) > 1e-10)
    traits->setLineStyleScale(m_lineStyleScale);
  if ((m_transparency >> 24) == 2 && (m_transparency & 0xFFu) != 255)
    traits->setTransparency(cacheTransparency(m_transparency));
  if (!isPlainLineStyleModifiers(m_lineStyleModifiers.flags))
    traits->setLineStyleModifiers(odDgLinetypeModifiersOf(m_lineStyleModifiers));
  // Written unconditionally, unlike the other traits of this action.
  traits->setFillType(0);

  const bool colorByLevel = colorIsByLevel(m_color);
  const bool weightByLevel = m_lineWeight == -1;
  // The fill colour has no flag here because the initial traits do not read one from the element.
  if (colorByLevel || weightByLevel || m_lineStyleByLevel)
  {
    OdSmartPtr<OdDgByLevelOrGradientDataGeometryCacheAction> byLevel =
      appendAction<OdDgByLevelOrGradientDataGeometryCacheAction>(40);
    byLevel->setHasByLevelFlags(true);
    byLevel->setColorByLevel(colorByLevel);
    byLevel->setLineWeightByLevel(weightByLevel);
    byLevel->setLineStyleByLevel(m_lineStyleByLevel);
  }
}

// Must run before a recorded field is overwritten: appendByLevelChange needs the old state beside
// the new one, and the fields hold just one of them.
void OdGiDrawDgnElementToCreateCache::noteByLevelState(TraitChanges& changes) const
{
  changes.colorWasByLevel = colorIsByLevel(m_color);
  changes.fillColorWasByLevel = colorIsByLevel(m_fillColor);
  changes.lineWeightWasByLevel = lineWeightIsByLevel();
  changes.lineStyleWasByLevel = m_lineStyleByLevel;
}

// Compares the traits the vectorizer has in force with the recorded ones, takes over those that
// differ and appends actions for them. During a nested recording neither the fields nor the cache
// change.
void OdGiDrawDgnElementToCreateCache::updateTraitsFromDrawing()
{
  if (m_nestedRecording)
    return;
  const OdGiSubEntityTraits& traits = OdGiBaseVectorizer::subEntityTraits();
  TraitChanges changes;
  noteByLevelState(changes);

  const OdDgElementId level = idOfStub(traits.layer());
  if (!(level == m_levelId))
  {
    m_levelId = level;
    changes.level = true;
  }
  if (traits.trueColor() != m_color)
  {
    m_color = traits.trueColor();
    changes.color = true;
  }
  // The fill colour is looked at only while a fill is in force. An unfilled primitive between two
  // filled ones of the same colour therefore causes no new fill action.
  const bool fillFlag = (traits.drawFlags() & OdGiSubEntityTraits::kDrawContourFill) != 0;
  if (traits.fillType() == kOdGiFillAlways || fillFlag)
  {
    // The contour fill flag takes precedence: with it set, the secondary colour is the fill even
    // when the fill type is also kOdGiFillAlways.
    const OdCmEntityColor fill = fillFlag ? traits.secondaryTrueColor() : traits.trueColor();
    if (fill != m_fillColor)
    {
      m_fillColor = fill;
      changes.fillColor = true;
    }
  }
  if (traits.lineWeight() != m_lineWeight)
  {
    m_lineWeight = traits.lineWeight();
    changes.lineWeight = true;
  }
  const OdDgElementId lineType = idOfStub(traits.lineType());
  // A by-level style is recorded with a null id, so comparing ids alone would miss a change from
  // by level to a null line type. The kit supplies an id and no by-level flag, hence the flag is
  // cleared.
  if (!(lineType == m_lineStyleId) || m_lineStyleByLevel)
  {
    m_lineStyleId = lineType;
    m_lineStyleByLevel = false;
    changes.lineStyle = true;
  }
  const OdDgElementId material = idOfStub(traits.material());
  if (!(material == m_materialId))
  {
    m_materialId = material;
    changes.material = true;
  }
  // Method and alpha are compared together, so a new method with the same alpha counts as a
  // change.
  const OdUInt32 transparency = transparencyOf(traits.transparency());
  if (transparency != m_transparency)
  {
    m_transparency = transparency;
    changes.transparency = true;
  }
  // Brought to the same units as the recorded scale before comparing; without the factor, an
  // unchanged style would look changed whenever the factor is not 1.
  const double scale = traits.lineTypeScale() * m_modelUnitFactor;
  if (std::fabs(scale - m_lineStyleScale) > 1e-10)
  {
    m_lineStyleScale = scale;
    changes.scaleOrModifiers = true;
  }
  const OdGiDgLinetypeModifiers* kitModifiers = traits.lineStyleModifiers();
  const OdDgLineStyleModifierValues candidate =
    kitModifiers ? odDgLineStyleModifierValuesOf(*kitModifiers) : OdDgLineStyleModifierValues();
  if (kitModifiers && !sameModifiers(candidate, m_lineStyleModifiers))
  {
    m_lineStyleModifiers = candidate;
    changes.scaleOrModifiers = true;
  }
  else
  {
    // Styles with modifiers are written again before every primitive: the
    // modifiers belong to the primitive, not to the traits in force.
    const bool wasPlain = isPlainLineStyleModifiers(m_lineStyleModifiers.flags);
    // The old flags are read before this assignment because it may replace them. When the kit
    // passes no modifiers after a styled primitive, the default set is stored and written over the
    // old one.
    m_lineStyleModifiers = candidate;
    if (!wasPlain)
      changes.scaleOrModifiers = true;
  }
  appendTraitChangeActions(changes, true);
}

// Gathers the element's values into one local set first, then compares them field by field with
// the recorded traits. Elements that are not graphics, and nested recordings, leave everything as
// it was.
void OdGiDrawDgnElementToCreateCache::updateTraitsFromElement(const OdDgElement& element)
{
  if (m_nestedRecording)
    return;
  OdDgGraphicsElementPtr self = OdDgGraphicsElement::cast(&element);
  if (self.isNull())
    return;
  OdDgGraphicsElementPtr source = self;
  if (element.getElementType() == 2)
  {
    OdDgGraphicsElementPtr child = firstGraphicChild(element);
    if (!child.isNull())
      source = child;
  }
  TraitChanges changes;
  noteByLevelState(changes);

  ElementTraits c;
  c.material = self->getMaterial();
  c.level = source->getLevelId();
  c.lineWeight = source->getLineWeight();
  const OdInt32 entry = source->getLineStyleEntryId();
  // By cell matches neither branch and keeps the defaults: a null style id with the by-level flag
  // clear.
  if (entry == kLineStyleByLevel)
    c.lineStyleByLevel = true;
  else if (entry != kLineStyleByCell)
    c.lineStyle = source->getLineStyleId();
  c.color = dgnColorToEntityColor(source->getColorIndex(), source->database());
  // The element's own fill wins over that of its first child, and fill type 1 is the one accepted.
  // With neither, the recorded fill colour stays in force and no change is noted.
  const OdDgGraphicsElement* fillElement =
    self->getFillType() == 1 ? self.get() : (source->getFillType() == 1 ? source.get() : nullptr);
  if (fillElement)
  {
    c.hasFill = true;
    c.fillColor = dgnColorToEntityColor(fillElement->getFillColor(), fillElement->database());
  }
  c.transparency = self->getTransparency();
  if (!isStandardLineCode(entry))
  {
    odDgGetLineStyleParams(*source, c.scale, c.modifiers);
    c.scale *= m_modelUnitFactor;
  }

  if (!(c.level == m_levelId))
  {
    m_levelId = c.level;
    changes.level = true;
  }
  if (c.color != m_color)
  {
    m_color = c.color;
    changes.color = true;
  }
  if (c.hasFill && c.fillColor != m_fillColor)
  {
    m_fillColor = c.fillColor;
    changes.fillColor = true;
  }
  if (c.lineWeight != m_lineWeight)
  {
    m_lineWeight = c.lineWeight;
    changes.lineWeight = true;
  }
  // Id and flag are both compared, since by level and by cell share the null id and differ in the
  // flag alone.
  if (!(c.lineStyle == m_lineStyleId) || c.lineStyleByLevel != m_lineStyleByLevel)
  {
    m_lineStyleId = c.lineStyle;
    m_lineStyleByLevel = c.lineStyleByLevel;
    changes.lineStyle = true;
  }
  if (!(c.material == m_materialId))
  {
    m_materialId = c.material;
    changes.material = true;
  }
  if (c.transparency != m_transparency)
  {
    m_transparency = c.transparency;
    changes.transparency = true;
  }
  // The tolerance keeps rounding from the unit multiplication from producing a new action for an
  // equal scale.
  if (std::fabs(c.scale - m_lineStyleScale) > 1e-10)
  {
    m_lineStyleScale = c.scale;
    changes.scaleOrModifiers = true;
  }
  if (!sameModifiers(c.modifiers, m_lineStyleModifiers))
  {
    m_lineStyleModifiers = c.modifiers;
    changes.scaleOrModifiers = true;
  }
  appendTraitChangeActions(changes, false);
}

// A new level section is opened first, so that the by-level and traits actions that follow belong
// to it. fromDrawing tells how by-level and by-cell values are to be written.
void OdGiDrawDgnElementToCreateCache::appendTraitChangeActions(const TraitChanges& changes, bool fromDrawing)
{
  if (changes.level)
    appendLevelSection();
  appendByLevelChange(changes);
  appendTraitsChange(changes, fromDrawing);
}

void OdGiDrawDgnElementToCreateCache::appendLevelSection()
{
  // The open section is ended before the next begins, so level sections follow one another instead
  // of nesting. The last one is left open, with the flag still set.
  if (m_extraDataSectionOpen)
    appendAction<OdDgGeometryCacheAction>(44);
  OdSmartPtr<OdDgExtraDataSectionBeginGeometryCacheAction> begin =
    appendAction<OdDgExtraDataSectionBeginGeometryCacheAction>(41);
  begin->setIntegerValue(levelNumberOf(m_levelId));
  m_extraDataSectionOpen = true;
}

// Appends flags when a changed trait enters or leaves the by-level state. Colour index 3 to 5
// writes nothing; 3 to by level sets the colour bit; by level to 3 writes the action with that bit
// clear.
void OdGiDrawDgnElementToCreateCache::appendByLevelChange(const TraitChanges& changes)
{
  const bool colorNow = colorIsByLevel(m_color);
  const bool fillNow = colorIsByLevel(m_fillColor);
  const bool weightNow = lineWeightIsByLevel();
  const bool styleNow = m_lineStyleByLevel;
  auto touches = [](bool changed, bool was, bool now) { return changed && (was || now); };
  if (!touches(changes.color, changes.colorWasByLevel, colorNow) &&
      !touches(changes.fillColor, changes.fillColorWasByLevel, fillNow) &&
      !touches(changes.lineWeight, changes.lineWeightWasByLevel, weightNow) &&
      !touches(changes.lineStyle, changes.lineStyleWasByLevel, styleNow))
    return;
  OdSmartPtr<OdDgByLevelOrGradientDataGeometryCacheAction> byLevel =
    appendAction<OdDgByLevelOrGradientDataGeometryCacheAction>(40);
  byLevel->setHasByLevelFlags(true);
  // A trait that stops being by level is told by its bit staying clear.
  byLevel->setColorByLevel(changes.color && colorNow && !changes.colorWasByLevel);
  byLevel->setFillColorByLevel(changes.fillColor && fillNow && !changes.fillColorWasByLevel);
  byLevel->setLineStyleByLevel(changes.lineStyle && styleNow && !changes.lineStyleWasByLevel);
  byLevel->setLineWeightByLevel(changes.lineWeight && weightNow && !changes.lineWeightWasByLevel);
}

void OdGiDrawDgnElementToCreateCache::appendTraitsChange(const TraitChanges& changes, bool fromDrawing)
{
  // A change of level alone ends here, as its section has already been written.
  if (!changes.color && !changes.fillColor && !changes.lineWeight && !changes.lineStyle && !changes.material &&
      !changes.transparency && !changes.scaleOrModifiers)
    return;
  OdSmartPtr<OdDgSetTraitsDataGeometryCacheAction> traits =
    appendAction<OdDgSetTraitsDataGeometryCacheAction>(28);
  if (changes.color)
  {
    const OdUInt32 method = methodOf(m_color);
    if (isIndexColor(m_color))
      traits->setColorIndex(OdUInt32(OdInt16(indexOf(m_color))));
    else if (fromDrawing)
    {
      // The kit's traits may still say by level, and then the level's colour is looked up. If the
      // level does not open or has another class, the action carries no colour.
      if (method == OdCmEntityColor::kByColor)
        traits->setTrueColor(cacheTrueColor(m_color));
      else if (method == OdCmEntityColor::kByLayer && !m_levelId.isNull())
      {
        // By level in the kit's traits: the cache is told the level's own
        // colour.
        OdDgElementPtr opened = m_levelId.openObject();
        OdSmartPtr<OdDgLevelTableRecord> level = OdDgLevelTableRecord::cast(opened.get());
        if (!level.isNull())
          traits->setColorIndex(level->getElementColorIndex());
      }
    }
    else if (method != OdCmEntityColor::kByLayer && method != OdCmEntityColor::kByBlock)
      traits->setTrueColor(cacheTrueColor(m_color));
  }
  if (changes.fillColor && isIndexColor(m_fillColor))
    traits->setFillColorIndex(OdUInt32(OdInt16(indexOf(m_fillColor))));
  // A weight of -1 is told by its flag and not as a number; -2 is written when it comes from the
  // drawing and left out when it comes from an element.
  if (changes.lineWeight && m_lineWeight != -1 && (fromDrawing || m_lineWeight != -2))
    traits->setLineWeight(OdUInt32(m_lineWeight));
  if (changes.lineStyle && (fromDrawing || !m_lineStyleByLevel))
    traits->setLineStyle(lineStyleNumberOf(m_lineStyleId));
  if (changes.material)
    traits->setMaterial(m_materialId.getHandle());
  // Full opacity is written here as 0, though the initial action omits it: a return to opaque has
  // to replace the transparency recorded earlier.
  if (changes.transparency)
    traits->setTransparency(cacheTransparency(m_transparency));
  // One change flag covers both, so a new scale also repeats the modifiers and new modifiers
  // repeat the scale.
  if (changes.scaleOrModifiers)
  {
    traits->setLineStyleScale(m_lineStyleScale);
    traits->setLineStyleModifiers(odDgLinetypeModifiersOf(m_lineStyleModifiers));
  }
}
