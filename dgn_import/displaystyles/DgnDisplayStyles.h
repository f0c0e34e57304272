// DGN display styles into the drawing: one drawing visual style
// (OdDbVisualStyle) per display style, in the drawing's visual style
// dictionary; the table step is importDisplayStyles (DgnImportSteps.h).
// Views find the visual style of their display style in the importer's
// element map.
#pragma once

class OdDbVisualStyle;
class OdDgDatabase;
class OdDgDisplayStyleTableRecord;

namespace TD_DGN_IMPORT
{
// Fills a new visual style from the display style: an empty description,
// the custom type, and its face, edge and display parts from the display
// mode and the override switches; colours are looked up in `dgnDb`'s
// colour table. The internal-use switch follows the style's hide-in-picker
// switch.
void fillVisualStyle(const OdDgDisplayStyleTableRecord* displayStyle, const OdDgDatabase* dgnDb,
                     OdDbVisualStyle* visualStyle);
} // namespace TD_DGN_IMPORT
