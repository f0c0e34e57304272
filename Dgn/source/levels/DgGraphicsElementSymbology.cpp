// A graphic element's symbology handed to the drawing traits. By-level and
// by-cell values the context leaves as they are reach the traits as
// by-layer and by-block values; since the layer is the element's level,
// the drawing takes them from the level and from the enclosing cell.
#include "levels/DgElementDrawSymbology.h"

#include "cells/DgCellLeafSymbology.h"
#include "geometry/DgCurveElement.h"
#include "database/DgDatabase.h"
#include "symbology/DgDrawUtilities.h"
#include "levels/DgElementVisibility.h"
#include "elements/DgElementHooks.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "elements/DgCmColor.h"
#include "elements/DgGraphicsElementPE.h"
#include "elements/DgRecordOnlyElements.h"
#include "solids/DgSurfaceSolid.h"
#include "cells/DgCellHeaderElements.h"
#include "symbology/DgGiAuxDataForDgDatabase.h"
#include "database/DgHostAppServices.h"
#include "levels/DgLevelClasses.h"
#include "linestyles/DgTableRecordClasses.h"
#include "models/DgViewClasses.h"
#include "OdError.h"
#include "OdGiDgLinetypeModifiers.h"

namespace
{
// Both codes are large positive numbers, so range tests for the standard styles, such as the one
// against 7 further down, don't take them for a standard style.
constexpr OdInt32 kStyleByLevel = 0x7FFFFFFF;
constexpr OdInt32 kStyleByCell = 0x7FFFFFFE;
constexpr OdInt32 kWeightByLevel = -1;
// Bit of the traits' second flag word: line-style scale and modifiers are
// the enclosing drawing's.
constexpr OdUInt32 kKeepLineStyleScale = 0x08;
// Result flags.
constexpr OdUInt32 kIsEntity = 0x01;
constexpr OdUInt32 kInvisible = 0x10;
constexpr OdUInt32 kRegenDraw = 0x100;
constexpr OdUInt32 kContourFill = 0x8000;

// The traits interface speaks of OdDbStub while DGN ids carry their own stub type, so the pointer
// is reinterpreted, not converted. Code here that reads plotStyleName() back makes the opposite
// cast; the two must stay a matching pair.
OdDbStub* stubOf(const OdDgElementId& id)
{
  return reinterpret_cast<OdDbStub*>(id.stub());
}

// A null pointer gives null, as does an element of another class, so callers can pass the get() of
// an empty smart pointer and test the result once.
const OdDgLevelTableRecord* asLevel(const OdDgElement* e)
{
  return dynamic_cast<const OdDgLevelTableRecord*>(e);
}

// The display switches of the drawing: the drawing data's, else the
// context's view's; false with neither.
bool viewSwitches(const OdGiContextForDgDatabase* context, const OdGiAuxDataForDgDatabase* auxData,
                  OdDgDisplaySwitches& switches)
{
  // The view is opened only when there is no drawing data, so drawing data decides even if the
  // context has a view of its own. On false, `switches` keeps what the caller put in it.
  OdDgViewPtr view = context && !auxData ? context->openView() : OdDgViewPtr();
  if (!auxData && view.isNull())
    return false;
  switches = OdDgDisplaySwitches::fromDrawing(auxData, view.get());
  return true;
}

// True only for indexed colours whose low 16 bits are 0. A true-colour black is a colour in its
// own right and gives false, so it still takes part in the material lookup.
bool isColorZero(const OdCmEntityColor& c)
{
  return (c.colorMethod() == OdCmEntityColor::kByACI || c.colorMethod() == OdCmEntityColor::kByDgnIndex) &&
         (c.color() & 0xFFFFu) == 0;
}

// A colour value as the material lookup takes it: method byte on top.
OdUInt32 materialColorOf(const OdCmEntityColor& c)
{
  // Red 255, green 128, blue 0 gives 0xC2FF8000, and index 5 gives 0xC3000005. By-layer and
  // by-block values carry no index. Methods not listed here are treated as indexed.
  switch (c.colorMethod())
  {
  case OdCmEntityColor::kByLayer:
    return OdUInt32(0xC0) << 24;
  case OdCmEntityColor::kByBlock:
    return OdUInt32(0xC1) << 24;
  case OdCmEntityColor::kByColor:
    return (OdUInt32(0xC2) << 24) | (OdUInt32(c.red()) << 16) | (OdUInt32(c.green()) << 8) | c.blue();
  default:
    return (OdUInt32(0xC3) << 24) | (c.color() & 0xFFFFu);
  }
}

// The line type of an entry id: the table's record of that number, or
// with `displayed` the record drawn for it.
OdDgElementId lineTypeOf(OdDgDatabase* database, OdInt32 style, bool displayed)
{
  // The entry id goes to the table as unsigned, so the by-level and by-cell codes are looked up as
  // record numbers like any other. Without a table the result is a null id, which the caller
  // passes on to the traits as the line type.
  OdSmartPtr<OdDgLineStyleTable> table = database->getLineStyleTable();
  if (table.isNull())
    return OdDgElementId();
  const OdUInt32 entry = static_cast<OdUInt32>(style);
  return displayed ? table->getDisplayLineStyle(entry) : table->getAt(entry, false);
}

bool isCurve(const OdDgElement& element)
{
  return element.isKindOf(OdDgCurveElement2d::desc()) || element.isKindOf(OdDgCurveElement3d::desc());
}
} // namespace

bool odDgDrawingSwitches(const OdGiContextForDgDatabase* context, const OdGiAuxDataForDgDatabase* auxData,
                         OdDgDisplaySwitches& switches)
{
  return viewSwitches(context, auxData, switches);
}

bool odDgIsElementDisplayed(const OdGiContextForDgDatabase* context, const OdGiAuxDataForDgDatabase* auxData,
                            const OdDgElement& element)
{
  // Here no context means not displayed. graphicsDrawAttributes therefore tests for a missing
  // context itself and calls the two-argument overload, which judges the element by its own rule.
  if (!context)
    return false;
  OdDgDisplaySwitches switches;
  // A null pointer, not default switches, tells the overload that there is no view to ask.
  const bool hasView = viewSwitches(context, auxData, switches);
  return odDgIsElementDisplayed(element, hasView ? &switches : nullptr);
}

bool odDgIsElementDisplayedUnlessSkipped(const OdGiContextForDgDatabase* context,
                                         const OdGiAuxDataForDgDatabase* auxData, const OdDgElement& element,
                                         const OdDgPlotStyleData* plotStyle)
{
  // The no-plot mark is tested before the display switches, so an element that the view shows is
  // still left out of a print whose style skips it.
  if (plotStyle && plotStyle->isNoPlot())
    return false;
  return odDgIsElementDisplayed(context, auxData, element);
}

namespace
{
// Joins the drawing's switches with the fill flag of the print style named in the traits. That
// name is written at the end of graphicsDrawAttributes, so for an element the flag counts from the
// moment its attributes have been set. An object of another class under that id throws.
bool fillVisible(OdGiContextForDgDatabase* context, const OdGiSubEntityTraits* traits, int mode)
{
  if (!context || !traits)
    return false;
  OdGiAuxDataForDgDatabasePtr aux = OdGiAuxDataForDgDatabase::fromSubEntityTraits(traits);
  OdDgDisplaySwitches switches;
  viewSwitches(context, aux.get(), switches);
  bool plotStyleFill = false;
  // The print style is opened for mode 2 alone and only while plotting; in other cases the flag
  // stays false and the switches and mode decide.
  if (mode == 2 && context->supportsPlotStyles() && context->isPlotGeneration())
  {
    const OdDgElementId id(reinterpret_cast<OdDgElementStub*>(traits->plotStyleName()));
    OdDgElementPtr e = id.openObject();
    if (!e.isNull())
    {
      const OdDgInternalPlotStyle* style = dynamic_cast<const OdDgInternalPlotStyle*>(e.get());
      if (!style)
        throw OdError(eNotThatKindOfClass);
      plotStyleFill = style->getFillFlag();
    }
  }
  return odDgIsFillVisible(&switches, mode, plotStyleFill);
}
} // namespace

bool odDgIsFillVisible(const OdGiSubEntityTraits* traits, int mode)
{
  return fillVisible(OdGiContextForDgDatabase::fromDrawContext(traits), traits, mode);
}

// Takes the context from the draw object, where the overload above finds it through the traits. A
// null draw gives false.
bool odDgIsFillVisible(const OdGiCommonDraw* draw, int mode)
{
  return draw ? fillVisible(OdGiContextForDgDatabase::fromContext(draw->context()), &draw->subEntityTraits(), mode)
              : false;
}

namespace
{
constexpr OdUInt32 kColorByCellValue = 0xFFFFFFFEu;
constexpr OdInt32 kWeightByCell = -2;

// With by-cell resolution on, what is by cell comes from the nearest
// enclosing cell that has a value of its own; null when no cell does (a
// component of a shared cell definition: the placing reference decides).
OdDgElementPtr byCellSource(const OdGiContextForDgDatabase* context, const OdGiAuxDataForDgDatabase* auxData,
                            const OdDgElement& element, bool (*isByCell)(const OdDgElement&))
{
  // Walks up the owners. For an element by cell in a cell that is itself by cell, inside a cell
  // with colour 3, the first cell is passed over and the outer one returned. An owner that can't
  // be opened or isn't a cell header ends the walk with null, and callers then resolve the
  // element's own by-cell value.
  OdDgDisplaySwitches switches;
  if (!viewSwitches(context, auxData, switches) || !switches.byCellResolution)
    return OdDgElementPtr();
  OdDgElementId ownerId = element.storedOwnerId();
  // Owners form a tree; the bound only guards against a damaged one.
  for (int depth = 0; depth < 256 && !ownerId.isNull(); ++depth)
  {
    OdDgElementPtr owner = ownerId.openObject();
    if (owner.isNull() || !owner->isKindOf(OdDgCellHeaderElement::desc()))
      return OdDgElementPtr();
    if (!isByCell(*owner))
      return owner;
    ownerId = owner->storedOwnerId();
  }
  return OdDgElementPtr();
}

// These three tests share one signature so that byCellSource can be given the one for the property
// being resolved. Colour, weight and style are searched separately, so an element may take its
// colour from one cell and its weight from another.
bool colorIsByCell(const OdDgElement& e) { return e.getColorIndex() == kColorByCellValue; }
bool weightIsByCell(const OdDgElement& e) { return e.getLineWeight() == kWeightByCell; }
bool styleIsByCell(const OdDgElement& e) { return e.getLineStyleEntryId() == kStyleByCell; }

// The level a cell that lends its symbology draws with.
OdDgElementPtr drawLevelOf(const OdDgElement& element, const OdGiAuxDataForDgDatabase* auxData)
{
  // The level id is translated first because a reference being drawn can map levels to other ids.
  const OdDgElementId id = translateIdForDrawing(element.getLevelId(), auxData);
  OdDgElementPtr level = id.isNull() ? OdDgElementPtr() : id.openObject();
  // The condition groups as (null or a level) ? level : null. An object of another class gives
  // null here, whereas graphicsDrawAttributes throws for the element's own level.
  return level.isNull() || asLevel(level.get()) ? level : OdDgElementPtr();
}
} // namespace

// `color` is both the start value and the result. It is written only on success, so on false the
// caller still has what it passed in.
bool odDgResolveDrawColor(const OdGiContextForDgDatabase* context, const OdGiAuxDataForDgDatabase* auxData,
                          const OdDgElement& element, const OdDgElement* level, OdCmEntityColor& color)
{
  if (!context)
    return false;
  OdCmEntityColor c = color;
  // A lending cell's colour is resolved with the cell's own level and database, not the element's,
  // so that a by-level colour on the cell means the cell's level. If no cell lends one, the code
  // below resolves the by-cell value as it stands.
  if (colorIsByCell(element))
    if (OdDgElementPtr cell = byCellSource(context, auxData, element, &colorIsByCell))
    {
      OdDgElementPtr cellLevel = drawLevelOf(*cell, auxData);
      if (!context->resolveColor(cell->getColorIndex(), c, cellLevel.get(), auxData, true, cell->database()))
        return false;
      color = c;
      return true;
    }
  if (!context->resolveColor(element.getColorIndex(), c, level, auxData, true, element.database()))
    return false;
  odDgReplaceByCellColor(element, c);
  color = c;
  return true;
}

bool odDgResolveDrawColorWithPlotStyle(const OdGiContextForDgDatabase* context, const OdGiAuxDataForDgDatabase* auxData,
                                       const OdDgElement& element, const OdDgElement* level,
                                       const OdDgPlotStyleData* plotStyle, bool apply, OdDgInternalPlotStyle* traits,
                                       OdCmEntityColor& color)
{
  if (!context)
    return false;
  // The print colour is resolved into a fresh value, so a failed lookup leaves `color` alone and
  // the element's normal colour is tried next.
  OdCmEntityColor c;
  if (apply && plotStyle && plotStyle->hasColorOverride() && plotStyle->resolveColor(element.database(), c))
  {
    // The print style's own colour comes out as it is: the overrides
    // carry no colour policy of their own.
    odDgReplaceByCellColor(element, c);
    color = c;
    if (traits)
      traits->setColorPolicy(0);
    return true;
  }
  if (!odDgResolveDrawColor(context, auxData, element, level, color))
    return false;
  const auto* print = dynamic_cast<const OdGiContextForDgDatabaseToPlotStyleSupport*>(context);
  // The policy is written to the context's print style object, which graphicsDrawAttributes later
  // copies into the style it stores. Colours must therefore be resolved before that copy is made.
  if (traits && print && print->getColorMode() == 2)
    traits->setColorPolicy(2);
  return true;
}

bool odDgResolveDrawFillColor(const OdGiContextForDgDatabase* context, const OdGiAuxDataForDgDatabase* auxData,
                              const OdDgElement& element, const OdDgElement* level, OdCmEntityColor& color,
                              bool& colorIsZero)
{
  // Only fill type 1 yields a fill colour. On false neither output is touched, so callers must
  // initialise `colorIsZero` themselves.
  if (!context || element.getFillType() != 1)
    return false;
  OdCmEntityColor c = color;
  if (!context->resolveColor(element.getFillColor(), c, level, auxData, true, element.database()))
    return false;
  odDgReplaceByCellColor(element, c);
  color = c;
  colorIsZero = isColorZero(c);
  return true;
}

bool odDgResolveDrawFillColorWithPlotStyle(const OdGiContextForDgDatabase* context,
                                           const OdGiAuxDataForDgDatabase* auxData, const OdDgElement& element,
                                           const OdDgElement* level, const OdDgPlotStyleData* plotStyle, bool apply,
                                           OdDgInternalPlotStyle*, OdCmEntityColor& color, bool& colorIsZero)
{
  // The element must have a fill of its own before the print style is asked: a print style can
  // recolour a fill but can't add one here.
  if (!odDgResolveDrawFillColor(context, auxData, element, level, color, colorIsZero))
    return false;
  const OdDgPlotStyleData* data = apply ? plotStyle : nullptr;
  if (!data)
    return true;
  OdCmEntityColor c = color;
  // The fill's own override first (its colour, or the grey of the fill);
  // else a print style colour prints the fill in that colour too.
  if ((data->hasFillColorOverride() && data->resolveFillColor(c, element.database())) ||
      (data->hasColorOverride() && data->resolveColor(element.database(), c)))
  {
    odDgReplaceByCellColor(element, c);
    color = c;
    colorIsZero = isColorZero(c);
  }
  return true;
}

OdUInt32 odDgResolveDrawTransparency(const OdGiContextForDgDatabase* context, const OdGiAuxDataForDgDatabase* auxData,
                                     const OdDgElement& element)
{
  // Packed as the caller unpacks it: top byte 2 says that the low byte is an alpha, and 0xFF is
  // fully opaque.
  constexpr OdUInt32 kOpaque = 0x020000FF;
  if (!context)
    return kOpaque;
  OdDgDisplaySwitches switches;
  const bool hasView = viewSwitches(context, auxData, switches);
  // With drawing data viewSwitches succeeds every time, so the switches are filled in whatever
  // `hasView` says. The transparency held by the drawing data is passed along and takes part in
  // the result.
  if (auxData)
    return odDgResolveDrawTransparency(element, &switches, auxData->getTransparency());
  return odDgResolveDrawTransparency(element, hasView ? &switches : nullptr);
}

OdUInt32 odDgResolveDrawTransparencyWithPlotStyle(const OdGiContextForDgDatabase* context,
                                                  const OdGiAuxDataForDgDatabase* auxData, const OdDgElement& element,
                                                  const OdDgPlotStyleData* plotStyle)
{
  // The print style's value replaces the element's outright; neither the display switches nor the
  // drawing data's transparency is consulted.
  if (context && plotStyle && plotStyle->hasTransparencyOverride())
    return odDgPlotStyleTransparency(plotStyle->getTransparencyOverride());
  return odDgResolveDrawTransparency(context, auxData, element);
}

bool resolveMaterialForDraw(const OdGiContextForDgDatabase*, const OdGiAuxDataForDgDatabase*,
                            const OdDgElement& element, OdDgDatabase* database, const OdDgElementId& drawLevelId,
                            const OdDgElementId& levelId, const OdCmEntityColor& color, bool useColor,
                            OdDgElementId& material)
{
  (void)levelId;
  // Elements that aren't graphic, or whose kind takes no material, leave `material` as it was and
  // return false.
  const OdDgGraphicsElement* graphic = dynamic_cast<const OdDgGraphicsElement*>(&element);
  if (!graphic || !graphic->isMaterialSupported())
    return false;
  // Stays 0 when the drawing level is null, erased or not a level record; the lookup still runs
  // with that value.
  OdUInt32 levelColor = 0;
  if (!drawLevelId.isNull() && !drawLevelId.isErased())
  {
    OdDgElementPtr l = drawLevelId.openObject();
    if (const OdDgLevelTableRecord* level = asLevel(l.get()))
      levelColor = level->getElementColorIndex();
  }
  const OdDgDatabaseMaterialSources sources(database);
  // A fill of colour 0 says nothing of the material: the level decides.
  const OdUInt32 value = useColor ? materialColorOf(color) : (OdUInt32(0xC0) << 24);
  OdDgElementId found;
  if (!odDgMaterialForDrawing(element, sources, drawLevelId, levelColor, value, found))
    return false;
  material = found;
  return true;
}

bool odDgResolveDrawLineWeight(const OdGiContextForDgDatabase* context, const OdGiAuxDataForDgDatabase* auxData,
                               const OdDgElement& element, const OdDgElement* level, OdInt32& weight)
{
  if (!context)
    return false;
  OdDgDisplaySwitches switches;
  // With weights switched off in the view the answer is 0 and counts as resolved, ahead of by-cell
  // and by-level handling. That 0 also makes graphicsDrawAttributes choose the line style table's
  // own record. Without a view the weights are resolved as usual.
  if (viewSwitches(context, auxData, switches) && !switches.lineWeightsShown)
  {
    weight = 0;
    return true;
  }
  if (weightIsByCell(element))
    if (OdDgElementPtr cell = byCellSource(context, auxData, element, &weightIsByCell))
    {
      OdDgElementPtr cellLevel = drawLevelOf(*cell, auxData);
      return context->resolveLineWeight(cell->getLineWeight(), weight, cellLevel.get(), auxData, true, true);
    }
  // The level's override weight decides; by level and by cell pass as
  // they are.
  return context->resolveLineWeight(element.getLineWeight(), weight, level, auxData, true, true);
}

bool odDgResolveDrawLineWeightWithPlotStyle(const OdGiContextForDgDatabase* context,
                                            const OdGiAuxDataForDgDatabase* auxData, const OdDgElement& element,
                                            const OdDgElement* level, const OdDgPlotStyleData* plotStyle, bool apply,
                                            OdDgInternalPlotStyle*, OdInt32& weight)
{
  if (!context)
    return false;
  // This comes before the view's weight switch is looked at, so a numbered weight from the print
  // style applies even where the view hides weights.
  if (apply && plotStyle && plotStyle->hasOverride8())
  {
    OdUInt32 kind = 0;
    OdInt32 w = 0;
    plotStyle->getOverride8Value(kind, w);
    // A kind other than 0 is a printed width, left to the print style;
    // a number reaches the traits in the context's own weights.
    if (kind == 0 && w >= 0 && w <= 31)
    {
      weight = context->weightTableLineWeight(w);
      return true;
    }
  }
  return odDgResolveDrawLineWeight(context, auxData, element, level, weight);
}

bool odDgResolveDrawLineStyle(const OdGiContextForDgDatabase* context, const OdGiAuxDataForDgDatabase* auxData,
                              const OdDgElement& element, const OdDgElement* level, OdInt32& style, double&,
                              bool& fromPlotStyle)
{
  // Cleared before the first return so that the caller never reads a stale flag. This path leaves
  // the scale as given, whatever the style.
  fromPlotStyle = false;
  if (!context)
    return false;
  if (styleIsByCell(element))
    if (OdDgElementPtr cell = byCellSource(context, auxData, element, &styleIsByCell))
    {
      OdDgElementPtr cellLevel = drawLevelOf(*cell, auxData);
      return context->resolveLineStyle(cell->getLineStyleEntryId(), style, cellLevel.get(), auxData, true);
    }
  // The level's override style and the view's custom-style switch decide;
  // by level and by cell pass as they are.
  return context->resolveLineStyle(element.getLineStyleEntryId(), style, level, auxData, true);
}

bool odDgResolveDrawLineStyleWithPlotStyle(const OdGiContextForDgDatabase* context,
                                           const OdGiAuxDataForDgDatabase* auxData, const OdDgElement& element,
                                           const OdDgElement* level, const OdDgPlotStyleData* plotStyle, bool apply,
                                           OdDgInternalPlotStyle*, OdInt32& style, double& scale,
                                           bool& fromPlotStyle)
{
  fromPlotStyle = false;
  if (!context)
    return false;
  OdInt32 entry = 0;
  double styleScale = 1.0;
  // The override counts only if its style can be resolved in the element's database; otherwise the
  // element's own style is used and the caller's scale stays as it was.
  if (apply && plotStyle && plotStyle->hasOverride9() &&
      plotStyle->resolveLineStyle(entry, styleScale, element.database()))
  {
    style = entry;
    scale = styleScale;
    const auto* print = dynamic_cast<const OdGiContextForDgDatabaseToPlotStyleSupport*>(context);
    double contextScale = 1.0;
    // A scale set on the context wins over the one in the print style: with 0.5 in the style and
    // 2.0 on the context the result is 2.0.
    if (print && print->getLineTypeScale(contextScale))
      scale = contextScale;
    // Tells graphicsDrawAttributes that `scale` was given on purpose, so that it asks
    // odDgResolveLineStyleScale to use the given scale.
    fromPlotStyle = true;
    return true;
  }
  return odDgResolveDrawLineStyle(context, auxData, element, level, style, scale, fromPlotStyle);
}

double odDgReferenceScaleProduct(const OdGiAuxDataForDgDatabase* auxData, const OdGiContextForDgDatabase* context)
{
  if (!context)
    return 0.0;
  // The references are handed over in the order the drawing data lists them. Without drawing data
  // the list is empty and the context's scale factor is passed with no parents.
  std::vector<OdDgElementId> parents;
  if (auxData)
    for (std::size_t i = 0; i < auxData->getReferenceCount(); ++i)
      parents.push_back(auxData->getReferenceEntry(i).id);
  return odDgReferenceScaleProduct(parents, context->getScaleFactor());
}

bool odDgResolveLineStyleScale(const OdGiContextForDgDatabase* context, const OdGiAuxDataForDgDatabase* auxData,
                               const OdDgElement& element, double& scale, bool useGivenScale,
                               OdGiDgLinetypeModifiers& modifiers)
{
  OdDgLineStyleModifierValues values;
  // Styles that scale with their reference are divided by the scales of
  // the references drawn through; without a context nothing divides.
  const double product = odDgReferenceScaleProduct(auxData, context);
  // On false `modifiers` is not written; graphicsDrawAttributes then decides between default
  // modifiers and none.
  if (!odDgResolveLineStyleScale(element, product, scale, useGivenScale, values))
    return false;
  modifiers = odDgLinetypeModifiersOf(values);
  return true;
}

namespace
{
// The width the pen table's weight map gave the element: the pass turns a
// weight it maps into a width of millimetres (kind 1) or inches (kind 2).
bool printedWidthOf(const OdDgPlotStyleData* data, OdDgPsWeightWidth& width)
{
  // Covers the weights that odDgResolveDrawLineWeightWithPlotStyle leaves alone. Kind 2 with width
  // 0.02 gives 0.02 in unit 1, kind 1 gives unit 0, and kind 0 is a weight number that has already
  // gone to the traits.
  if (!data || !data->hasOverride8())
    return false;
  const OdDgPlotStyleWeight& w = data->getOverride8Value();
  if (w.kind != 1 && w.kind != 2)
    return false;
  width.width = w.width;
  width.unit = w.kind == 2 ? 1 : 0;
  return true;
}
} // namespace

// Copies the settings that have no place among the ordinary traits into the context's print style
// object. It only sets values: where there is neither an override nor a default, the target keeps
// what it holds.
void odDgApplyPlotStyleExtras(const OdGiContextForDgDatabase* context, const OdDgPlotStyleData* plotStyle, bool apply,
                              OdDgInternalPlotStyle* traits)
{
  if (!apply || !traits)
    return;
  OdDgPlotStyleData& target = traits->plotStyleData();
  const auto* print = dynamic_cast<const OdGiContextForDgDatabaseToPlotStyleSupport*>(context);
  // Stands in for a missing print style, so the tests below need no null check and the context's
  // defaults can still apply.
  const OdDgPlotStyleData empty;
  const OdDgPlotStyleData& data = plotStyle ? *plotStyle : empty;
  // The element's override comes first and the context's default second. Slot 0 of the defaults
  // belongs to screening and slot 1 to the fill style; the settings further down have no default
  // to fall back on.
  if (data.hasScreeningOverride())
    target.setScreening(data.getScreening());
  else if (print && print->getExtraDefaultSwitch(0) == 1)
    target.setScreening(static_cast<OdUInt8>(print->getExtraDefaultValue(0)));
  if (data.hasFillStyleOverride())
    target.setFillStyle(data.getFillStyle());
  else if (print && print->getExtraDefaultSwitch(1) == 1)
    target.setFillStyle(print->getExtraDefaultValue(1));
  if (data.hasEndStyleOverride())
    target.setEndStyle(data.getEndStyle());
  if (data.hasJoinStyleOverride())
    target.setJoinStyle(data.getJoinStyle());
  if (data.hasNamePairOverride())
  {
    OdString first, second;
    data.getNamePair(first, second);
    target.setNamePair(first, second);
  }
  if (data.hasTransparencyOverride())
    target.setTransparencyOverride(data.getTransparencyOverride());
  // The flag is only ever switched on here. graphicsDrawAttributes reads it from the same object
  // straight afterwards to set the fill type.
  if (data.getFillFlag())
    target.setFillFlag(true);
  if (data.hasTextOverride())
    target.setTextOverride(data.getTextOverride());
}

OdUInt32 odDgFirstComponentColorIndex(const OdDgElement& element, OdUInt32 fallback,
                                      const OdGiContextForDgDatabase* context, const OdGiAuxDataForDgDatabase* auxData)
{
  if (!context || (!element.isKindOf(OdDgSolid::desc()) && !element.isKindOf(OdDgSurface::desc())))
    return fallback;
  // The first child that opens as a graphic element decides and ends the loop, whatever its colour
  // turns out to be. Null, erased and non-graphic children are passed over, so for a null id
  // followed by a face of DGN index 5 the result is 5.
  for (const OdDgElementId& id : element.childIds())
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr child = id.openObject();
    if (child.isNull() || !child->isKindOf(OdDgGraphicsElement::desc()))
      continue;
    OdDgElementPtr levelHeld = drawLevelOf(*child, auxData);
    const OdDgLevelTableRecord* level = asLevel(levelHeld.get());
    OdCmEntityColor c(OdCmEntityColor::kByColor);
    if (!context->resolveColor(child->getColorIndex(), c, levelHeld.get(), auxData, true, child->database()))
      return fallback;
    if (c.colorMethod() == OdCmEntityColor::kByDgnIndex)
      return c.color() & 0xFFFFu;
    // A by-level colour can come back in two forms, as the by-layer method or as ACI index 256.
    // Both give the level's colour index if the level is known. True colours and other ACI indices
    // give the fallback, since there is no DGN index to return.
    const bool byLevel = c.colorMethod() == OdCmEntityColor::kByLayer ||
                         (c.colorMethod() == OdCmEntityColor::kByACI && (c.color() & 0xFFFFu) == 256);
    if (byLevel && level)
      return level->getElementColorIndex();
    return fallback;
  }
  return fallback;
}

// Reads the print style through the name that graphicsDrawAttributes stored in the traits, so the
// element's attributes must be set first. `text` is written only when true is returned; a named
// object of another class throws.
bool odDgPrintStyleTextOverride(const OdGiContext* context, const OdGiSubEntityTraits& traits, OdString& text)
{
  if (!context || !context->isPlotGeneration())
    return false;
  const OdDgElementId id(reinterpret_cast<OdDgElementStub*>(traits.plotStyleName()));
  if (id.isNull())
    return false;
  OdDgElementPtr e = id.openObject();
  if (e.isNull())
    return false;
  const OdDgInternalPlotStyle* style = dynamic_cast<const OdDgInternalPlotStyle*>(e.get());
  if (!style)
    throw OdError(eNotThatKindOfClass);
  if (!style->hasTextOverride())
    return false;
  text = style->getTextOverride();
  return true;
}

namespace
{
// The attributes of a graphic element for drawing, over `base` (what the
// element base gives: OdDgElement::subSetAttributes).
OdUInt32 graphicsDrawAttributes(const OdDgGraphicsElement& self, OdGiSubEntityTraits* traits, OdUInt32 base,
                                std::shared_ptr<OdGiDgLinetypeModifiers>& traitsModifiers)
{
  OdUInt32 result = base | kIsEntity;
  OdGiAuxDataForDgDatabasePtr aux = OdGiAuxDataForDgDatabase::fromSubEntityTraits(traits);
  OdGiContextForDgDatabase* context = OdGiContextForDgDatabase::fromDrawContext(traits);

  const OdDgElementId levelId = self.getLevelId();
  OdDgElementId drawLevelId = translateIdForDrawing(levelId, aux.get());
  // While a reference is drawn its levels may stand in for the master's:
  // the layer and the by-level values are those of the level standing in.
  odDgResolveRedirectedId(drawLevelId);
  // Keeps the level open until the function returns, since `level` below is a plain pointer into
  // it.
  OdDgElementPtr levelHeld;
  if (!drawLevelId.isNull() && !drawLevelId.isErased())
  {
    levelHeld = drawLevelId.openObject();
    if (!levelHeld.isNull() && !asLevel(levelHeld.get()))
      throw OdError(eNotThatKindOfClass);
  }
  const OdDgLevelTableRecord* level = asLevel(levelHeld.get());

  // The print-style path: a plot generated with a print style object.
  OdSmartPtr<OdDgInternalPlotStyle> plotStyle;
  if (context && context->isPlotGeneration())
  {
    OdRxObjectPtr object = context->plotStyleObject();
    if (!object.isNull())
    {
      plotStyle = OdDgInternalPlotStyle::cast(object.get());
      if (plotStyle.isNull())
        throw OdError(eNotThatKindOfClass);
    }
  }
  // Plotting without a print style object follows the same path as display; the later choices test
  // `print`, not the context's plot state.
  const bool print = !plotStyle.isNull();
  const OdDgPlotStyleData* override = nullptr;
  bool useOverride = false;
  // `useOverride` is true only together with a non-null `override`, and the calls below rely on
  // that pairing. The pointer refers into the element's cache and is not owned here.
  if (print && self.isSymbologyCacheInvalid())
  {
    const OdDgSymbologyCacheEntry* entry = self.getSymbologyCache();
    override = entry ? &entry->plotStyle : nullptr;
    useOverride = override != nullptr;
  }

  // Without a DGN drawing context the element shows by its own rule alone.
  const bool visible =
      !context ? odDgIsElementDisplayed(self, nullptr)
      : useOverride ? odDgIsElementDisplayedUnlessSkipped(context, aux.get(), self, override)
                    : odDgIsElementDisplayed(context, aux.get(), self);
  // Invisibility is only reported. The traits are still filled in below, so the caller has to look
  // at the flag.
  if (!visible)
    result = base | kIsEntity | kInvisible;
  // Without traits the caller gets the visibility result alone. kRegenDraw is worked out further
  // down and is therefore absent from this result.
  if (!traits)
    return result;

  traits->setLayer(stubOf(drawLevelId));

  // Starts as true-colour black. If no colour can be resolved the traits keep theirs, while the
  // fill and the material lookup start from this value.
  OdCmEntityColor color(OdCmEntityColor::kByColor);
  color.setColor(OdUInt32(OdCmEntityColor::kByColor) << 24);
  if (print ? odDgResolveDrawColorWithPlotStyle(context, aux.get(), self, level, override, useOverride,
                                                plotStyle.get(), color)
            : odDgResolveDrawColor(context, aux.get(), self, level, color))
  {
    // Solids and surfaces set the colour of their first component over
    // this one themselves (solids/DgSurfaceSolidDraw.h).
    traits->setTrueColor(color);
  }

  // The fill starts from the line colour, so its resolution begins with a defined value, and the
  // line colour itself stays unchanged for the material lookup.
  OdCmEntityColor fill = color;
  bool colorIsZero = false;
  if (useOverride ? odDgResolveDrawFillColorWithPlotStyle(context, aux.get(), self, level, override, true,
                                                          plotStyle.get(), fill, colorIsZero)
                  : odDgResolveDrawFillColor(context, aux.get(), self, level, fill, colorIsZero))
  {
    // The bit is added to the flags already in the traits, so drawing flags set earlier by others
    // survive.
    traits->setDrawFlags(traits->drawFlags() | kContourFill);
    traits->setSecondaryTrueColor(fill);
  }

  OdUInt32 transparency = useOverride ? odDgResolveDrawTransparencyWithPlotStyle(context, aux.get(), self, override)
                                      : odDgResolveDrawTransparency(context, aux.get(), self);
  // A display style's transparency and material win over the element's.
  const auto* styled = dynamic_cast<const OdGiContextForDgDatabaseToDisplayStyleSupport*>(context);
  // Called after the element's value is known, so that a display style can overwrite it.
  if (styled)
    styled->getDisplayStyleTransparency(transparency);
  // 0x02000080 becomes alpha 128. A value whose top byte isn't 2 carries no alpha and is drawn
  // opaque.
  traits->setTransparency((transparency >> 24) == 2 ? OdGiTransparency::alpha(OdUInt8(transparency & 0xFF))
                                                    : OdGiTransparency::alpha(0xFF));

  OdDgElementId material;
  // The display style is asked first, and the element's lookup runs only if it has no material. If
  // both fail the traits' material is left alone.
  if ((styled && styled->getDisplayStyleMaterial(material)) ||
      resolveMaterialForDraw(context, aux.get(), self, self.database(), drawLevelId, levelId, color, !colorIsZero,
                             material))
    traits->setMaterial(stubOf(material));

  OdInt32 weight = 0;
  if (print ? odDgResolveDrawLineWeightWithPlotStyle(context, aux.get(), self, level, override, useOverride,
                                                     plotStyle.get(), weight)
            : odDgResolveDrawLineWeight(context, aux.get(), self, level, weight))
  {
    traits->setLineWeight(weight);
    // The decisions below take the level's weight; the traits keep by
    // level. A print style decides by the element's own.
    if (!print && weight == kWeightByLevel && level)
      weight = static_cast<OdInt32>(level->getElementLineWeight());
  }

  OdInt32 style = 0;
  double scale = 1.0;
  bool scaleFromStyle = false;
  const bool styleResolved =
      print ? odDgResolveDrawLineStyleWithPlotStyle(context, aux.get(), self, level, override, useOverride,
                                                    plotStyle.get(), style, scale, scaleFromStyle)
            : odDgResolveDrawLineStyle(context, aux.get(), self, level, style, scale, scaleFromStyle);
  OdDgDatabase* db = self.database();
  if (styleResolved && db)
  {
    // Line weight 0 and the by-level and by-cell codes take the table's own
    // record; other weights the record drawn for the number.
    const bool plain = weight == 0 || (!print && (style == kStyleByLevel || style == kStyleByCell));
    traits->setLineType(stubOf(lineTypeOf(db, style, !plain)));
    // Done after the line type is set, because the traits must keep by level while the tests below
    // need the real style. A level with style 3 thus counts as standard and draws at scale 1.
    if (!print && style == kStyleByLevel && level)
      style = static_cast<OdInt32>(level->getElementLineStyleEntryId());
  }

  // This mark is for curves in one of the styles 1 to 7, outside the print path and with the
  // host's switch on. A by-level style has been replaced by the level's number by now; a by-cell
  // one is still a large code and doesn't match.
  if (!print && db && db->appServices() && db->appServices()->getStandardLineStyleSwitch() && style >= 1 &&
      style <= 7 && isCurve(self))
    result |= kRegenDraw;

  // Standard styles, and drawings that keep the line-style scale of what
  // encloses them, draw at scale 1 without modifiers.
  const bool keepScale = (traits->lockFlags() & kKeepLineStyleScale) != 0;
  // The unsigned comparison keeps negative style ids out of the standard range: -1 turns into
  // 4294967295 and goes through the scale resolution below.
  if (static_cast<OdUInt32>(style) <= 7 || keepScale)
    scale = 1.0;
  else
  {
    OdGiDgLinetypeModifiers modifiers;
    if (odDgResolveLineStyleScale(context, aux.get(), self, scale, print && scaleFromStyle, modifiers))
    {
      // The traits receive a plain pointer, so the object lives in the caller's shared pointer,
      // which outlasts this call, and not in the local variable. An existing object is overwritten
      // in place, so a pointer handed out earlier now shows the new values.
      if (!traitsModifiers)
        traitsModifiers = std::make_shared<OdGiDgLinetypeModifiers>();
      *traitsModifiers = modifiers;
      traits->setLineStyleModifiers(traitsModifiers.get());
    }
    else if (print)
    {
      // A print keeps the start value rather than none.
      if (!traitsModifiers)
        traitsModifiers = std::make_shared<OdGiDgLinetypeModifiers>();
      *traitsModifiers = OdGiDgLinetypeModifiers();
      traits->setLineStyleModifiers(traitsModifiers.get());
    }
    else
      traits->setLineStyleModifiers(nullptr);
  }
  traits->setLineTypeScale(scale);
  traits->setThickness(self.getThickness());

  if (print)
  {
    // Must run before the fill flag is read and before the style is copied below, since both take
    // their values from the object it fills.
    odDgApplyPlotStyleExtras(context, override, useOverride, plotStyle.get());
    if (plotStyle->getFillFlag())
      traits->setFillType(kOdGiFillAlways);
    // Equal print styles share one id of the database: a copy of what the
    // context's object holds now, since the object keeps changing.
    OdDgDatabase* database = self.database();
    // The context's own id serves when the element has no database. With a database, the id found
    // for the copy replaces it.
    OdDgElementId styleId = plotStyle->elementId();
    if (database)
    {
      OdSmartPtr<OdDgInternalPlotStyle> held = OdDgInternalPlotStyle::cast(OdDgInternalPlotStyle::desc()->create().get());
      held->setPlotStyleData(plotStyle->getPlotStyleData());
      held->setColorPolicy(plotStyle->getColorPolicy());
      // The printed width: what the context's style inherited, unless the
      // element's own weight became a width of the pen table's map.
      if (plotStyle->getUseLineWidth())
        held->setLineWidth(plotStyle->getLineWidth());
      OdDgPsWeightWidth width;
      // Set after the inherited width so that the element's mapped width wins when there are both.
      if (printedWidthOf(useOverride ? override : nullptr, width))
        held->setLineWidth(width);
      styleId = database->findPlotStyle(held.get());
    }
    if (!styleId.isNull())
      traits->setPlotStyleName(stubOf(styleId));
  }
  return result;
}
} // namespace

// Stores the function in the hook table, through which element code can call it without depending
// on this module. It has to run before the hook is used; a second call stores the same pointer
// again.
void odDgRegisterGraphicsDrawAttributes()
{
  odDgElementHooks().graphicsDrawAttributes = &graphicsDrawAttributes;
}

// Puts the overrides of the print style named in the traits into the plot context for the lifetime
// of this object; the destructor puts the old ones back. The context is held by plain pointer and
// must outlive it. With `keepWeightAndStyle` the weight and line style overrides aren't applied.
OdDgContextSymbologyFix::OdDgContextSymbologyFix(const OdGiSubEntityTraits* traits, bool keepWeightAndStyle,
                                                 const OdGiContext* context)
{
  if (!traits)
    return;
  OdGiContextForDgDatabaseToPlotStyleSupport* print = OdGiContextForDgDatabaseToPlotStyleSupport::fromDrawContext(traits);
  if (!print)
    print = dynamic_cast<OdGiContextForDgDatabaseToPlotStyleSupport*>(
        OdGiContextForDgDatabase::fromContext(const_cast<OdGiContext*>(context)));
  if (!print || !print->isPlotGeneration())
    return;
  const OdDgElementId id(reinterpret_cast<OdDgElementStub*>(traits->plotStyleName()));
  if (id.isNull() || id.isErased())
    return;
  OdDgElementPtr e = id.openObject();
  if (e.isNull())
    return;
  const OdDgInternalPlotStyle* style = dynamic_cast<const OdDgInternalPlotStyle*>(e.get());
  // Thrown before the context has been changed. That matters because the destructor of an object
  // whose constructor throws doesn't run, so nothing would be put back.
  if (!style)
    throw OdError(eNotThatKindOfClass);

  // What the context holds now comes back when the parts are drawn.
  m_saved.colorSet = print->getColorOverrideFlag();
  m_saved.weightSet = print->getLineWeightOverrideFlag();
  m_saved.lineStyleSet = print->getLineStyleOverrideFlag();
  m_saved.fillStyleSet = print->getFillStyleOverrideFlag();
  m_saved.screeningSet = print->getScreeningOverrideFlag();
  m_saved.color = print->getColorOverride();
  m_saved.weight = print->getLineWeightOverride();
  m_saved.lineStyle = print->getLineStyleOverride();
  // The index is saved beside the style because restoreLineStyleOverride needs both to bring the
  // old state back.
  m_saved.lineStyleIndex = print->getLineStyleOverrideIndex();
  m_saved.screening = print->getScreeningOverride();
  m_saved.fillStyle = print->getFillStyleOverride();

  const OdDgPlotStyleData& data = style->getPlotStyleData();
  // Each override that is applied sets its own mark, so the destructor restores just those and
  // leaves the rest of the context as the drawing in between has made it.
  if (data.hasColorOverride())
  {
    OdDgPsColorOverride c;
    c.kind = data.getColor().kind;
    c.index = data.getColor().index;
    c.rgb = data.getColor().rgb;
    print->setColorOverride(c);
    m_appliedColor = true;
  }
  if (data.hasOverride8() && !keepWeightAndStyle)
  {
    OdDgPsLineWeightOverride w;
    w.kind = data.getOverride8Value().kind;
    w.index = data.getOverride8Value().weight;
    w.value = data.getOverride8Value().width;
    print->setLineWeightOverride(w);
    m_appliedWeight = true;
  }
  if (data.hasOverride9() && !keepWeightAndStyle)
  {
    OdDgPsLineStyleOverride s;
    s.name = data.getOverride9Value().name;
    s.scale = data.getOverride9Value().scale;
    s.value = data.getOverride9Value().flag ? 1 : 0;
    print->setLineStyleOverride(s);
    m_appliedLineStyle = true;
  }
  if (data.hasFillStyleOverride())
  {
    print->setFillStyleOverride(data.getFillStyle());
    m_appliedFillStyle = true;
  }
  if (data.hasScreeningOverride())
  {
    print->setScreeningOverride(data.getScreening());
    m_appliedScreening = true;
  }
  // Set last, so every early return above leaves the destructor with nothing to do.
  m_context = print;
}

OdDgContextSymbologyFix::~OdDgContextSymbologyFix()
{
  if (!m_context)
    return;
  // Each value goes back (which switches it on), then its switch.
  if (m_appliedColor)
  {
    m_context->setColorOverride(m_saved.color);
    // If the override was off before, the line above has just switched it on and this switches it
    // off again. In the opposite order it would stay on.
    m_context->setColorOverrideFlag(m_saved.colorSet);
  }
  if (m_appliedLineStyle)
  {
    m_context->restoreLineStyleOverride(m_saved.lineStyle, m_saved.lineStyleIndex);
    m_context->setLineStyleOverrideFlag(m_saved.lineStyleSet);
  }
  if (m_appliedWeight)
  {
    m_context->setLineWeightOverride(m_saved.weight);
    m_context->setLineWeightOverrideFlag(m_saved.weightSet);
  }
  if (m_appliedFillStyle)
  {
    m_context->setFillStyleOverride(m_saved.fillStyle);
    m_context->setFillStyleOverrideFlag(m_saved.fillStyleSet);
  }
  if (m_appliedScreening)
  {
    m_context->setScreeningOverride(m_saved.screening);
    m_context->setScreeningOverrideFlag(m_saved.screeningSet);
  }
}

void odDgGetLineStyleParams(const OdDgElement& element, double& scale, OdDgLineStyleModifierValues& modifiers)
{
  // Works from the element's stored level, with no translation for references, since no drawing
  // context is given.
  if (element.getLineStyleEntryId() == 0x7FFFFFFF)
  {
    const OdDgElementId levelId = element.getLevelId();
    OdDgElementPtr held = levelId.isNull() || levelId.isErased() ? OdDgElementPtr() : levelId.openObject();
    const OdDgLevelTableRecord* level = dynamic_cast<const OdDgLevelTableRecord*>(held.get());
    // For an element by level on a level of style 3 the result is scale 1 with empty modifiers. If
    // the level has a style above 7, or can't be opened, the element's own values are read below.
    if (level && level->getElementLineStyleEntryId() <= 7)
    {
      // The level draws a standard line code: no scale, no modifiers.
      scale = 1.0;
      modifiers = OdDgLineStyleModifierValues();
      return;
    }
  }
  OdRxClass* pe = OdDgLineStyleDataElementPE::desc();
  // The extension is looked up on the element's runtime class, so element kinds can supply scale
  // and modifiers without a common base class. A missing extension leads to the plain fallback at
  // the end.
  OdRxObjectPtr x = pe && element.isA() ? element.isA()->getX(pe) : OdRxObjectPtr();
  if (const OdDgLineStyleDataElementPE* data = dynamic_cast<const OdDgLineStyleDataElementPE*>(x.get()))
  {
    scale = data->getLineStyleScale(&element);
    modifiers = data->getLineStyleModifiers(&element);
    return;
  }
  // Kinds without the extension keep their scale in the element and no
  // modifiers.
  scale = element.getLineStyleScale();
  modifiers = OdDgLineStyleModifierValues();
}
