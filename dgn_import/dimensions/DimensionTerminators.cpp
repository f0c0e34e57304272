// DGN terminators as arrowhead blocks of the drawing: the standard shapes
// by name, glyphs of DGN fonts and imported cells.

#include "DgnDimensionImport.h"

#include <cmath>

#include "OdDbArrowBlocks.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTable.h"
#include "OdError.h"
#include "OdGeExtents3d.h"
#include "OdGiTextStyle.h"
#include "cells/DgSharedCellElements.h"
#include "context/DgnImportContext.h"
#include "database/DgDatabase.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimOptions.h"
#include "dimensions/DgDimensionExportPE.h"
#include "importer/DgnImporter.h"
#include "text/DgTextTableClasses.h"
#include "textstyles/DgnTextStyles.h"

namespace TD_DGN_IMPORT
{
namespace
{
// The drawing's standard arrowhead of that name (made when missing); the
// empty name is the drawing's default arrowhead, the null id.
OdDbObjectId namedArrow(OdDbDatabase* database, const wchar_t* name)
{
  return odDbArrowBlock(database, OdString(name));
}

// What a terminator slot without a usable cell or glyph draws: the slot's
// own standard shape, with the size the shape is drawn at.
OdDbObjectId slotFallback(OdUInt32 selector, OdUInt32 arrowHeadKind, OdDbDatabase* database, double& arrowSize,
                          bool fromDefault, const OdDbObjectId& opened)
{
  switch (selector)
  {
  case 0:
    return namedArrow(database, L"_NONE");
  case 1:
    // The default of the arrow slot follows the arrow-head kind; a slot
    // whose cell or glyph is missing always falls back to the open arrow.
    if (!fromDefault)
      return namedArrow(database, L"_OPEN");
    switch (arrowHeadKind)
    {
    case 0:
      return namedArrow(database, L"_OPEN");
    case 1:
      return namedArrow(database, L"_CLOSEDBLANK");
    case 2:
      return OdDbObjectId();
    default:
      return opened;
    }
  case 2:
    return namedArrow(database, L"_OBLIQUE");
  case 3:
    // The origin circle is drawn at seven tenths of the terminator size.
    arrowSize *= 0.7;
    return namedArrow(database, L"_ORIGIN");
  case 4:
    // The dot is a fifth of the terminator size.
    arrowSize *= 0.2;
    return namedArrow(database, arrowHeadKind == 2 ? L"_DOT" : L"_ORIGIN");
  default:
    return opened;
  }
}
} // namespace

OdDbObjectId getTerminatorArrowBlock(OdUInt32 selector, OdUInt32 arrowHeadKind, const OdDgDimension* dimension,
                                     OdDbDatabase* database, double& arrowSize, double unitFactor)
{
  const OdDbObjectId opened = namedArrow(database, L"_OPEN");
  if (!dimension)
    return slotFallback(selector, arrowHeadKind, database, arrowSize, true, opened);
  const OdSmartPtr<OdDgDimOption> option = dimension->getOption(OdDgDimOption::kTerminators);
  const OdDgDimOptionTerminators* terminators = dynamic_cast<const OdDgDimOptionTerminators*>(option.get());
  if (!option.isNull() && !terminators)
    throw OdError(eNotThatKindOfClass);
  if (!terminators || selector < 1 || selector > 4)
    return slotFallback(selector, arrowHeadKind, database, arrowSize, true, opened);
  const int slot = int(selector) - 1;
  const OdUInt32 kind = terminators->getTerminatorStyle(slot);
  if (kind == 0)
    return slotFallback(selector, arrowHeadKind, database, arrowSize, true, opened);

  OdDgDatabase* dgn = dimension->database();
  if (kind == 2 || kind == 3)
  {
    const OdUInt64 handle = terminators->getCellHandle(slot);
    const OdDbObjectId block = getImportedCellBlock(handle, dgn);
    if (block.isNull())
      return slotFallback(selector, arrowHeadKind, database, arrowSize, false, opened);
    if (kind == 3)
      arrowSize = terminators->getScale() * unitFactor;
    else
      arrowSize = getCellTerminatorScale(dgn ? dgn->getElementId(handle) : OdDgElementId(), arrowSize);
    return block;
  }
  // A symbol: font and character code in the slot.
  const OdUInt64 value = terminators->getCellHandle(slot);
  const OdUInt32 font = OdUInt32(value & 0xFFFFFFFFull), code = OdUInt32(value >> 32);
  const OdDbObjectId glyph = getSymbolTerminatorBlock(font, code, dgn, database);
  if (glyph.isNull())
    return slotFallback(selector, arrowHeadKind, database, arrowSize, false, opened);
  return glyph;
}

OdString getFontNameAndKind(OdDgDatabase* dgnDatabase, OdUInt32 fontEntryId, bool& trueType)
{
  trueType = false;
  if (!dgnDatabase)
    return OdString();
  const OdDgFontTableRecordPtr font = OdDgFontTable::getFontOrDefault(dgnDatabase, fontEntryId);
  if (font.isNull())
    return OdString();
  trueType = font->getType() == 2;
  return font->getName();
}

OdDbObjectId getSymbolTerminatorBlock(OdUInt32 fontEntryId, OdUInt32 charCode, OdDgDatabase* dgnDatabase,
                                      OdDbDatabase* database)
{
  if (!database)
    return OdDbObjectId();
  bool trueType = false;
  const OdString fontName = getFontNameAndKind(dgnDatabase, fontEntryId, trueType);
  OdString name;
  name.format(L"%ls%d", fontName.c_str(), int(charCode));
  OdDbBlockTablePtr blocks = OdDbBlockTable::cast(database->getBlockTableId().openObject(OdDb::kForWrite).get());
  if (blocks.isNull())
    return OdDbObjectId();
  const OdDbObjectId present = blocks->getAt(name);
  if (!present.isNull())
    return present;
  // A glyph that is no character (a code beyond what a text can hold)
  // makes no block: the slot's standard shape stands in.
  if (charCode == 0 || charCode > 0xFFFF)
    return OdDbObjectId();

  OdGiTextStyle description;
  description.setTextSize(0.0);
  // A TrueType font is found by its typeface; any other by its file too.
  description.setFont(fontName, false, false);
  if (!trueType)
  {
    description.setFileName(fontName);
    if (DgnImporter* importer = currentImporter())
      importer->resolveShxFont(fontName);
  }
  const OdDgFontTableRecordPtr font =
      dgnDatabase ? OdDgFontTable::getFontOrDefault(dgnDatabase, fontEntryId) : OdDgFontTableRecordPtr();
  loadDgnTextStyleFonts(description, dgnDatabase, font.get());
  const OdDbObjectId style = findOrCreateTextStyle(database, description, false, true);

  OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
  block->setName(name);
  block->setOrigin(OdGePoint3d::kOrigin);
  const OdDbObjectId id = blocks->add(block.get());
  OdDbTextPtr text = OdDbText::createObject();
  const wchar_t glyph[2] = {wchar_t(charCode), 0};
  text->setTextString(OdString(glyph));
  text->setPosition(OdGePoint3d::kOrigin);
  text->setAlignmentPoint(OdGePoint3d::kOrigin);
  text->setHorizontalMode(OdDb::kTextRight);
  text->setVerticalMode(OdDb::kTextVertMid);
  text->setHeight(1.0);
  if (!style.isNull())
    text->setTextStyle(style);
  block->appendOdDbEntity(text.get());
  return id;
}

OdDbObjectId getImportedCellBlock(OdUInt64 handle, OdDgDatabase* dgnDatabase)
{
  if (!dgnDatabase || handle == 0)
    return OdDbObjectId();
  const OdDgElementId element = dgnDatabase->getElementId(handle);
  DgnImporter* importer = currentImporter();
  if (element.isNull() || !importer)
    return OdDbObjectId();
  const OdDbObjectId object = importer->getImportedObjectId(element);
  if (object.isNull())
    return OdDbObjectId();
  const OdDbObjectPtr opened = object.openObject();
  return !opened.isNull() && opened->isKindOf(OdDbBlockTableRecord::desc()) ? object : OdDbObjectId();
}

double getCellTerminatorScale(const OdDgElementId& definitionId, double arrowSize)
{
  if (definitionId.isNull())
    return 1.0;
  const OdDgElementPtr opened = definitionId.openObject();
  const OdDgSharedCellDefinition* definition = dynamic_cast<const OdDgSharedCellDefinition*>(opened.get());
  if (!definition)
    return 1.0;
  OdGeExtents3d extents(OdGePoint3d(1e20, 1e20, 1e20), OdGePoint3d(-1e20, -1e20, -1e20));
  if (definition->getGeomExtents(extents) != eOk)
    return 1.0;
  const double e = std::max(extents.maxPoint().x - extents.minPoint().x, extents.maxPoint().y - extents.minPoint().y);
  // An empty definition (its extents never grew) or one of no size keeps
  // the arrow size.
  if (!(std::fabs(e) > 1e-10) || !std::isfinite(e) || e < 0.0)
    return 1.0;
  return arrowSize / e;
}

void getDimTerminators(const OdDgDimension* dimension, bool useFirst, bool clearSecond, OdUInt32& first,
                       OdUInt32& second)
{
  first = second = 0;
  if (!dimension)
    return;
  OdSmartPtr<OdDgDimensionExportPE> pe(dimension->isA()->getX(OdDgDimensionExportPE::desc()));
  if (pe.isNull())
    throw OdError(eNotThatKindOfClass);
  const OdUInt32 field1 = pe->getFirstTerminator(dimension), field4 = pe->getJointTerminator(dimension);
  first = pe->getLeftTerminator(dimension);
  second = pe->getRightTerminator(dimension);
  // The first segment of a chain starts with its own terminator; later
  // segments start at a joint.
  if (useFirst)
  {
    if (field1 != 0)
      first = field1;
  }
  else if (field4 != 0)
    first = field4;
  if (clearSecond && field4 != 0)
    second = 0;
}
} // namespace TD_DGN_IMPORT
