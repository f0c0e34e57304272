/*
 * Gives the drawing a visual style for display styles of the DGN table that have a name the
 * drawing does not use yet. The table step walks the records, has a new visual style filled from
 * each accepted one, stores it in the visual style dictionary and only then records its id against
 * the DGN element. Filling works in two layers: the display mode picks the basic face and edge
 * look, then the override switches refine the same face and edge objects. Errors are not absorbed
 * per style, so one failure ends the walk.
 */
#include "displaystyles/DgnDisplayStyles.h"

#include <algorithm>
#include <new>

#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbVisualStyle.h"
#include "OdError.h"
#include "database/DgDatabase.h"
#include "displaystyles/DgDisplayStyleRecord.h"
#include "displaystyles/DgDisplayStyleTable.h"
#include "geometry/DgColorTableElement.h"
#include "importer/DgnImporter.h"
#include "importer/DgnImportSteps.h"
#include "storage/DgElementIterator.h"
#include "tables/DgnTableImport.h"

namespace TD_DGN_IMPORT
{
namespace
{
// The display modes a visual style can show.
enum DisplayMode : OdInt32
{
  // Modes without a constant here, such as 1, 2 or 5, reach the default case of
  // fillFaceAndEdgeModel and keep the face and edge as constructed.
  kWireframe = 0,
  kHiddenLine = 3,
  kFilledHiddenLine = 4,
  kSmooth = 6
};

// Colour table entries hold red in the low byte, then green and blue.
OdCmEntityColor trueColorOf(const OdDgDatabase* dgnDb, OdInt32 index)
{
  // For example, 0x804020 gives red 32, green 64 and blue 128.
  const OdUInt32 rgb = OdDgColorTable::lookupRGB(dgnDb, OdUInt32(index));
  return OdCmEntityColor(OdUInt8(rgb & 0xFF), OdUInt8((rgb >> 8) & 0xFF), OdUInt8((rgb >> 16) & 0xFF));
}

// The obscured-edge pattern of a DGN line code: the standard codes 0 to 7
// by their look, codes past them (custom styles) as dotted.
OdGiEdgeStyle::LinePattern obscuredPatternOf(OdInt32 lineCode)
{
  switch (lineCode)
  {
  case 2: return OdGiEdgeStyle::kDashedLine;
  case 3: return OdGiEdgeStyle::kLongDash;
  case 5: return OdGiEdgeStyle::kShortDash;
  case 4:
  case 6:
  case 7: return OdGiEdgeStyle::kMediumLongDash;
  // Codes 0 and 1 and negative codes end here too, not only custom styles.
  default: return OdGiEdgeStyle::kDotted;
  }
}

void fillFaceAndEdgeModel(const OdDgDisplayStyleTableRecord* style, const OdDgDatabase* dgnDb, OdGiFaceStyle& face,
                          OdGiEdgeStyle& edge)
{
  const bool fill = style->isFillColorOverridden();
  const bool ignoreLights = style->getSmoothIgnoreLightsFlag();
  switch (style->getDisplayMode())
  {
  case kWireframe:
    face.setLightingModel(OdGiFaceStyle::kInvisible);
    face.setFaceColorMode(OdGiFaceStyle::kNoColorMode);
    face.setLightingQuality(OdGiFaceStyle::kNoLighting);
    edge.setEdgeModel(OdGiEdgeStyle::kIsolines);
    break;
  case kHiddenLine:
    face.setLightingModel(OdGiFaceStyle::kConstant);
    face.setFaceColorMode(OdGiFaceStyle::kBackgroundColor);
    face.setLightingQuality(OdGiFaceStyle::kNoLighting);
    edge.setEdgeModel(OdGiEdgeStyle::kIsolines);
    break;
  case kFilledHiddenLine:
    face.setLightingModel(OdGiFaceStyle::kConstant);
    if (fill)
      face.setMonoColor(trueColorOf(dgnDb, style->getFillColor()), true);
    else
      face.setFaceColorMode(OdGiFaceStyle::kObjectColor);
    face.setLightingQuality(OdGiFaceStyle::kNoLighting);
    edge.setEdgeModel(OdGiEdgeStyle::kIsolines);
    break;
  case kSmooth:
    // The ignore-lights flag drives this model, the lighting quality below and the kLights switch
    // in fillVisualStyle; keep the three in step.
    face.setLightingModel(ignoreLights ? OdGiFaceStyle::kConstant : OdGiFaceStyle::kPhong);
    if (fill)
      face.setMonoColor(trueColorOf(dgnDb, style->getFillColor()), true);
    else
      face.setFaceColorMode(OdGiFaceStyle::kNoColorMode);
    face.setLightingQuality(ignoreLights ? OdGiFaceStyle::kNoLighting : OdGiFaceStyle::kPerVertexLighting);
    // Only this mode consults the visible-edges flag; the three others handled above draw isolines
    // whatever it says.
    edge.setEdgeModel(style->getDisplayVisibleEdgesFlag() ? OdGiEdgeStyle::kIsolines : OdGiEdgeStyle::kNoEdges);
    break;
  default:
    break;
  }
}
} // namespace

// A null style or visual throws, while dgnDb is passed unchecked to the colour lookup. An error
// midway leaves the visual partly filled, which is why the caller stores it only after this
// returns.
void fillVisualStyle(const OdDgDisplayStyleTableRecord* style, const OdDgDatabase* dgnDb, OdDbVisualStyle* visual)
{
  if (!style || !visual)
    throw OdError(eNullObjectPointer);
  visual->setDescription(OdString());
  visual->setType(OdGiVisualStyle::kCustom);

  OdGiDisplayStyle display;
  display.setBrightness(0.0);
  display.setShadowType(style->getDisplayShadowsFlag() ? OdGiDisplayStyle::kShadowsFull
                                                       : OdGiDisplayStyle::kShadowsNone);
  display.setDisplaySettingsFlag(OdGiDisplayStyle::kBackgrounds, style->isBackgroundColorOverridden());
  // Materials depend on the mode alone, whereas lights and textures follow their own flags in
  // every mode.
  display.setDisplaySettingsFlag(OdGiDisplayStyle::kMaterials, style->getDisplayMode() == kSmooth);
  display.setDisplaySettingsFlag(OdGiDisplayStyle::kLights, !style->getSmoothIgnoreLightsFlag());
  display.setDisplaySettingsFlag(OdGiDisplayStyle::kTextures, !style->getIgnoreImageMapsFlag());

  OdGiFaceStyle face;
  OdGiEdgeStyle edge;
  fillFaceAndEdgeModel(style, dgnDb, face, edge);

  // Opacity is the complement of the clamped transparency: 0.25 gives 0.75, 1.3 gives 0 and -0.2
  // gives 1. With 0.0 as the first argument of std::max, a NaN also becomes 0 and the face stays
  // opaque.
  if (style->isTransparencyOverridden())
    face.setOpacityLevel(1.0 - std::min(1.0, std::max(0.0, style->getTransparency())), true);

  // The order is the priority: the edge's own colour, then the fill colour, else no colour
  // override.
  if (style->isVisibleEdgeColorOverridden())
    edge.setEdgeColor(trueColorOf(dgnDb, style->getVisibleEdgeColor()), true);
  else if (style->isFillColorOverridden())
    edge.setEdgeColor(trueColorOf(dgnDb, style->getFillColor()), true);
  else
    edge.setEdgeModifierFlag(OdGiEdgeStyle::kColor, false);

  // Width falls back the same way, from the visible-edge weight to the general line weight.
  if (style->isVisibleEdgeWeightOverridden())
    edge.setEdgeWidth(style->getVisibleEdgeWeight(), true);
  else if (style->isLineWeightOverridden())
    edge.setEdgeWidth(style->getLineWeight(), true);
  else
    edge.setEdgeModifierFlag(OdGiEdgeStyle::kWidth, false);

  if (style->isHiddenEdgeLineStyleOverridden())
    edge.setObscuredLinePattern(obscuredPatternOf(style->getHiddenEdgeLineStyle()));
  // Set apart from the pattern: hidden edges can be shown without a pattern override, and a
  // pattern can be stored while they are off.
  edge.setEdgeStyleFlag(OdGiEdgeStyle::kObscured, style->getDisplayHiddenEdgesFlag());

  visual->setDisplayStyle(display);
  visual->setEdgeStyle(edge);
  visual->setFaceStyle(face);
  visual->setInternalUseOnly(style->getHideInPickerFlag());
}

// A null database or a missing table means nothing to do, not an error. Nothing is rolled back
// when a later record throws.
void importDisplayStyles(DgnImporter& importer, OdDgDatabase* dgnDb, OdDbDatabase* db)
{
  if (!dgnDb || !db)
    return;
  OdSmartPtr<OdDgDisplayStyleTable> table = dgnDb->getDisplayStyleTable(kDgOpenForRead);
  if (table.isNull())
    return;
  OdDbObjectPtr object = db->getVisualStyleDictionaryId(true).openObject(OdDb::kForWrite);
  OdDbDictionaryPtr dictionary = OdDbDictionary::cast(object.get());
  if (dictionary.isNull())
    throw OdError(eNotThatKindOfClass);
  OdDgElementIteratorPtr it = table->createIterator(true, true);
  for (; !it.isNull() && !it->done(); it->step(true, true))
  {
    const OdDgElementId id = it->item();
    OdDgElementPtr element = id.openObject();
    OdSmartPtr<OdDgDisplayStyleTableRecord> style = OdDgDisplayStyleTableRecord::cast(element.get());
    // Stricter than importDimensionStyles, which passes over records of another kind.
    if (style.isNull())
      throw OdError(eNotThatKindOfClass);
    // The visual style goes under the display style's own name (views find
    // it through the element map, not by name). A style without a name has
    // no key to go under: the dictionary refuses an empty one.
    const OdString name = style->getName();
    // The first holder of a name wins; a later style of that name, or one the drawing already had,
    // gets no entry in the element map.
    if (name.isEmpty() || dictionary->has(name))
      continue;
    // Checked inside the loop, so a table with nothing to add does not need the class.
    if (!OdDbVisualStyle::desc())
      throw OdError(eNotInitializedYet, L"OdDbOdDbVisualStyleis not loaded");
    try
    {
      OdDbVisualStylePtr visual = OdDbVisualStyle::createObject();
      fillVisualStyle(style.get(), dgnDb, visual.get());
      const OdDbObjectId visualId = dictionary->setAt(name, visual.get());
      OdDgnImportPathData path;
      path.objectIds.push_back(visualId);
      importer.setImportedPath(id, path);
    }
    catch (const std::bad_alloc&)
    {
      // Only memory exhaustion is translated; an OdError from filling or storing leaves the loop
      // unchanged.
      throw OdError(eOutOfMemory);
    }
  }
}
} // namespace TD_DGN_IMPORT
