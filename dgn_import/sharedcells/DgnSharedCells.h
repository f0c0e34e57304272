// Shared cells: a DGN shared cell definition is stored once per file and
// placed by any number of references. Each definition becomes one drawing
// block before the models are walked; each reference becomes one block
// reference to that block, or, when it overrides the symbology of its
// content, to a variant block built for exactly those overrides and shared
// by every reference that asks for the same ones.
//
// A definition whose content places the definition itself (directly or
// through others) would make a block that contains itself, and building
// variant blocks for it would never end: such a use is refused, as is
// nesting deeper than kMaxSharedCellNesting, and the run warns about them
// once under the class name "OdDgSharedCellReference".
#pragma once

#include "OdDbObjectId.h"
#include "OdString.h"
#include "database/DgElementId.h"
#include "protocol/OdDgnImportPE.h"

class OdDbBlockTableRecord;
class OdDbDatabase;
class OdDbSymbolTable;
class OdDgDatabase;
class OdGeMatrix3d;

namespace TD_DGN_IMPORT
{
class DgnImporter;

// The definitions of the DGN database as blocks of the drawing, each made
// and filled once per importer. With `firstPass` only the "_" definitions
// are taken (and brought to unit size), with `secondPass` only the others,
// with neither all of them in one call. A definition the importer already
// holds a block for is left as it is.
void importSharedCellDefinitions(DgnImporter& importer, OdDgDatabase* dgnDb, OdDbDatabase* db, bool firstPass,
                                 bool secondPass);

// Variant blocks built inside variant blocks: deeper than this is refused.
constexpr unsigned kMaxSharedCellNesting = 32;

// The block name a definition's name asks for: "*U" for an empty name or
// "*"; the first two characters of a longer name beginning with "*" (a
// two-character one unchanged); any other name repaired as a drawing
// symbol name.
OdString sharedCellBlockName(const OdString& definitionName, const OdDbDatabase* database);
// Definitions whose block name is "_" followed by at least one character
// are brought to unit size (they serve as dimension terminators).
bool isUnitSizeSharedCell(const OdString& blockName);

// A free anonymous block name "*U<n>" of the table: the drawing holds each
// anonymous block under a name of its own. The search resumes past the last
// number handed out in this import.
OdString anonymousBlockName(const OdDbSymbolTable* blocks);

// Every entity of the block, opened for write, scaled about the origin by
// the factor; nothing when the factor is within 1e-10 of 1.
void scaleBlockContents(OdDbBlockTableRecord* block, double factor);

// The key of the variant block of a definition under the override state in
// force: the name, then "_<colour>", "_<line style>", "_<weight>" and "_0"
// for the level, each "_X" when not overridden.
OdString makeSharedCellBlockKey(const OdString& name);
// A new block holding the definition's children imported under the
// override state in force; the null id for a null definition or database,
// or when the definition is already being built (its own content uses it)
// or the nesting is too deep.
OdDbObjectId createSharedCellBlock(const OdString& name, const OdDgElementId& definition, OdDbDatabase* database);

// Whether `block` places `target` (itself or through blocks it places).
// Walks each block once.
bool blockPlacesBlock(const OdDbObjectId& block, const OdDbObjectId& target);

// The reference as a block reference in the owner block.
class OdDgSharedCellReferenceImportPE : public OdDgnImportPE
{
public:
  void convertElement(OdDgElement* element, OdDbBlockTableRecord* owner) override;
};

// The static importer the registration attaches to OdDgSharedCellReference.
OdDgnImportPE* sharedCellReferenceImporter();
} // namespace TD_DGN_IMPORT
