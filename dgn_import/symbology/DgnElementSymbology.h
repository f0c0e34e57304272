// The symbology of a DGN graphics element carried onto the drawing entities
// made from it: colour, layer, transparency, visibility, material, linetype
// scale and line-style modifiers, line weight, linetype and the element's
// extended data. The element importers call applyElementSymbology once per
// entity they create; the smaller conversions serve importers that need
// only one of them (fill colours, dimension and text styles, cells).
//
// Everything consults the current import context (shared-cell overrides,
// view switches, level masks, created objects); without an import every
// reader is neutral, so the conversions work on their own as well.
#pragma once

#include "OdCmColor.h"
#include "OdCmEntityColor.h"
#include "OdDbDxfGroups.h"
#include "OdDbObjectId.h"
#include "OdRxObject.h"
#include "OdSmartPtr.h"
#include "database/DgElementId.h"
#include "elements/DgElement.h"
#include "elements/DgGraphicsElementPE.h"

class OdDbDatabase;
class OdDbEntity;

namespace TD_DGN_IMPORT
{
// Special symbology values of DGN elements.
constexpr OdUInt32 kDgnColorByLevel = 0xFFFFFFFF;
constexpr OdUInt32 kDgnColorByCell = 0xFFFFFFFE;
constexpr OdUInt32 kDgnLineStyleByLevel = 0x7FFFFFFF;
constexpr OdUInt32 kDgnLineStyleByCell = 0x7FFFFFFE;
constexpr OdUInt32 kDgnHighestLineCode = 7;
constexpr OdUInt32 kDgnDefaultLevelEntryId = 64;
constexpr OdUInt32 kDgnOpaqueTransparency = 0x020000FF;

// The whole transfer onto an entity that already has its geometry and
// belongs to its drawing database. Errors of the database (a missing
// "DGN%d" linetype, an unregistered class) reach the caller; the entity
// keeps what was set before. The vertices and sequence end of an old-style
// polyline or mesh take the same properties: append them first.
void applyElementSymbology(const OdDgGraphicsElement* element, OdDbEntity* entity);

// A DGN colour index as a drawing colour: by layer, by block, the colour
// number of an exact colour-map entry, else the true colour.
void convertDgnColor(const OdDgDatabase* database, OdCmColor& color, OdUInt32 colorIndex);
// The colour through convertDgnColor, replaced by the colour a shared cell
// reference imposes while its definition is imported.
void setEntityColor(const OdDgDatabase* database, OdDbEntity* entity, OdUInt32 colorIndex);

// The level's overrides of colour, weight and line style; `styleFromLevel`
// tells whether the line style now is the level's. Nothing for a null or
// unopenable level; OdError(eNotThatKindOfClass) for a record that is no
// level.
void applyLevelOverrideSymbology(const OdDgElementId& level, OdUInt32& colorIndex, OdInt32& weight,
                                 OdUInt32& lineStyle, bool& styleFromLevel);
// A fill colour with the level's override colour while the view shows
// level symbology.
OdUInt32 getLevelOverrideColor(OdUInt32 colorIndex, const OdDgElementId& level);
// The element's line style with "by level" replaced by its level's style.
OdUInt32 resolveLineStyleByLevel(const OdDgGraphicsElement* element);

// The linetype for a DGN line style in the drawing, never null
// ("Continuous" for what is not found).
void getLinetypeForLineStyle(OdDbDatabase* drawing, const OdDgDatabase* dgn, OdUInt32 lineStyle,
                             OdDbObjectId& linetype);
// The factor that takes back the model's line-style scale for line styles
// that must not be scaled by it; 1.0 for all others.
double getLineStyleScaleCompensation(OdUInt32 lineStyle, const OdDgElement* element, const OdDgElementId& level);
// The modifiers and the scale as the entity's DGN line-style extended data;
// OdError(eNullPtr) for a null entity.
void setLineStyleModifiers(OdDbEntity* entity, const OdDgLineStyleModifierValues& modifiers, double scale);
// The same from the modifiers as drawing traits carry them.
void setLineStyleModifiers(OdDbEntity* entity, const OdGiDgLinetypeModifiers& modifiers, double scale);
// The flag word of the traits' modifiers (0: none of them is set).
OdUInt32 lineStyleModifierFlags(const OdGiDgLinetypeModifiers& modifiers);
// Writes the modifiers (and the scale when it is not 1) under the
// application "ACAD_DGNLS": the flag word (1071), then one real (1040) per
// value present; nothing when neither is present.
void writeDgnLineStyleXData(OdDbEntity* entity, const OdDgLineStyleModifierValues& modifiers, double scale);

// The drawing material made for a DGN material; null when none was made.
OdDbObjectId getMaterialForDgnMaterial(const OdDgElementId& material, OdDbDatabase* drawing);

// Registers every application name of the chain in the entity's database;
// false when the chain must not be attached.
bool registerXDataApplications(const OdDbDxfGroups& chain, OdDbEntity* entity);

// Shows or hides the entity as the element's flag, the level masks and the
// view switches say.
void setEntityVisibility(const OdDgGraphicsElement* element, OdDbEntity* entity);
// The first graphics element below the iterator that is no cell, depth
// first; `result` untouched when there is none.
void findFirstLeafElement(OdDgElementIterator* iterator, OdDgElementPtr& result);
// The first graphics element among the iterator's own items, cells included.
OdDgElementPtr findFirstGraphicsElement(OdDgElementIterator* iterator);
// The extended data of a DGN element in the drawing's form, as an XData
// extension of the DGN side hands it out (OdDgElementXDataPE): groups of
// application name (1001) and values.
class DgnXDataList : public OdRxObject
{
public:
  OdDbDxfGroups groups;
};
} // namespace TD_DGN_IMPORT
