// The conversions of V7 lines, ellipses, cells, store components, reference
// orders, line style names, cell library headers, design extents, text
// nodes and shared cells into V8 elements and database settings.
//
// Each record conversion creates one new element through its class's
// descriptor (OdError(eNotInitializedYet) when the class is not registered)
// and fills it from the record's typed interface; the element comes back
// outside any database, and its owner, level, symbology and linkages are
// the caller's. A record without the interface of its kind raises
// OdError(eInvalidInput) unless said otherwise.
#pragma once

#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "elements/DgHatchPatterns.h"
#include "v7io/IsffRecord.h"
#include "v7io/IsffRecordsList.h"

class OdDgDgnV7ToV8Converter;

// Lines (type 3): start and end point.
OdDgElementPtr odDgV7ConvertLine2d(I_dgRecHeader* record);
OdDgElementPtr odDgV7ConvertLine3d(I_dgRecHeader* record);
// Ellipses (type 15): origin, axes and rotation.
OdDgElementPtr odDgV7ConvertEllipse2d(I_dgRecHeader* record);
OdDgElementPtr odDgV7ConvertEllipse3d(I_dgRecHeader* record);
// Cells (type 2): origin, transformation (stored as it is, the components
// not moved) and name. The components are the caller's to convert.
OdDgElementPtr odDgV7ConvertCell2d(I_dgRecHeader* record);
OdDgElementPtr odDgV7ConvertCell3d(I_dgRecHeader* record);
// DGN store components (type 38): the seven words and the data bytes.
OdDgElementPtr odDgV7ConvertStoreComponent(I_dgRecHeader* record);
// Reference orders (type 66 level 25): one entry per file number, each with
// the placeholder 0xFFFFFFFF until the attachments are resolved.
OdDgElementPtr odDgV7ConvertReferenceOrder(I_dgRecHeader* record);
// Custom line style names (every type 66 level 23 record of `records`): a
// line style record per new name in the database's line style table, and
// the converter's map from V7 style numbers (low 28 bits) to entry ids.
// OdError(eInvalidInput) for a null converter, list or database.
void odDgV7ConvertLineStyleNames(OdDgDgnV7ToV8Converter* converter, I_dgRecordsList* records, OdDgDatabase* database);
// A pattern converted from a linkage: a multiline takes one more (one per
// profile line), any other graphic element that takes patterns replaces
// those it has by it; other elements stay as they are.
void odDgV7SetHatchPattern(OdDgElement* element, const OdDgHatchPatternEntry& pattern);

// Cell library headers (type 1): a new model of the cell's name and
// description, added to the model table and made active, so that the cell's
// components land in it. Null for a null database.
OdDgModelPtr odDgV7ConvertCellLibraryHeader(I_dgRecHeader* record, OdDgDatabase* database, bool threeD);
// The design file header (type 9 level 8): the design range, in units of
// resolution, becomes the database extents. OdError(eInvalidInput) for a
// null record; records on other levels change nothing.
void odDgV7ConvertDesignFileExtents(I_dgRecHeader* record, OdDgDatabase* database);

// Text nodes (type 7); null for a null record or one that is no text node.
// The node's texts are the caller's to convert.
OdDgElementPtr odDgV7ConvertTextNode2d(OdDgDgnV7ToV8Converter* converter, I_dgRecHeader* record);
OdDgElementPtr odDgV7ConvertTextNode3d(OdDgDgnV7ToV8Converter* converter, I_dgRecHeader* record);
// Shared cell definitions (type 34): named by the record's name and
// description joined, added to the database's shared cell definition table.
OdDgElementPtr odDgV7ConvertSharedCellDefinition(OdDgDatabase* database, I_dgRecHeader* record, bool threeD);
// Shared cell instances (type 35): a reference to the definition of the same
// joined name, placed by the instance's origin and transformation.
OdDgElementPtr odDgV7ConvertSharedCellReference(I_dgRecHeader* record);
