// What the cell's text node building, its style application and its
// drawing share: the text style a cell's style state names, and the
// re-anchoring of a text node for its justification.
#pragma once

#include "text/DgTextStyle.h"
#include "OdGeVector3d.h"

class OdDgDatabase;
class OdDgTextNode3d;
struct OdDgTextTables;

// The style of `entryId` in the database's text style table, else the
// table's default style; false when the database has neither. `data` gets
// its values with its parents taken in (`tables` resolves them; may be
// null).
bool odDgTableCellTextStyle(OdDgDatabase* db, const OdDgTextTables* tables, OdUInt32 entryId, CDGTextStyle& style,
                            OdDgTextStyleData& data);

// The axis a node's text runs along, unit length: its y axis for vertical
// text, else its x axis.
OdGeVector3d odDgTableCellTextAxis(const OdDgTextNode3d& node, bool vertical);

// Lays the node's texts out for the reference justification of
// `justification` and moves them along the text axis so that the node's
// origin is their left bottom (vertical text: their bottom). False, and
// nothing measured or moved, for a justification that is not measured.
// The measured width, height and descent of the last line otherwise.
bool odDgTableCellAnchorTextNode(OdDgTextNode3d& node, OdUInt32 justification, bool vertical, double& width,
                                 double& height, double& lastLineDescent);
