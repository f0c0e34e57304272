// What a 3D cell drawn as one object (a solid, an OLE frame, a 3D region)
// takes from its first leaf beyond the leaf's own traits: the leaf's level
// as the layer, and a material found from the leaf's colour when nothing
// gave one yet.
#pragma once

#include "elements/DgElement.h"
#include "elements/DgMaterialLookup.h"

class OdDgCellHeaderElement;
class OdDgDatabase;
class OdDgElement;
class OdGiContext;
class OdGiSubEntityTraits;

// Material assignments of a database: a level's own assignments by colour
// index, then the material table's assignments by level name and colour
// (index or true colour). Materials are found by name in the material
// table.
class OdDgMaterialAssignmentElementPE;

class OdDgDatabaseMaterialSources : public OdDgMaterialSources
{
public:
  explicit OdDgDatabaseMaterialSources(OdDgDatabase* database) : m_db(database) {}
  OdDgElementId assignedByIndex(const OdDgElementId& level, OdUInt32 index) const override;
  OdDgElementId assignedByTrueColor(const OdDgElementId& level, OdUInt32 rgb) const override;
  bool trueColorOf(OdUInt32 index, OdUInt32& rgb) const override;
  // The material record of that name; null for none.
  OdDgElementId materialNamed(const OdString& name) const;

private:
  // The assignment service the database's material table answers, with the
  // opened table in `table`; null when there is no store, no table, or the
  // table's class answers none.
  OdDgMaterialAssignmentElementPE* assignmentService(OdDgElementPtr& table) const;
  OdDgElementId fromTable(const OdDgElementId& level, bool byIndex, OdUInt32 value) const;
  OdDgDatabase* m_db;
};

// The DGN colour value of the leaf for drawing (method byte on top: 0xC3
// an index, 0xC0 by level, 0xC2 a true colour 0xRRGGBB). A by-cell colour
// reads as index 0 when the cell is in a model or outside a database.
OdUInt32 odDgLeafDrawColor(const OdDgCellHeaderElement& cell, const OdDgElement& leaf);

// Sets the traits' layer to the leaf's level (OdError(eNotThatKindOfClass)
// when its level id opens as something else) and, when the traits have no
// material yet, the material the database assigns to the leaf's colour, or
// the default white material for a palette colour that is pure white.
// While the cell is printed with a print-style colour (`context` of the
// drawing), that colour takes the leaf's place.
void odDgApplyLeafLayerAndMaterial(const OdDgCellHeaderElement& cell, const OdDgElement& leaf,
                                   OdGiSubEntityTraits& traits, const OdGiContext* context = nullptr);
