/*
 * Builds shape fonts from point symbols and gives simple dashes the shape, offset, scale and style
 * that draw them. A ShapeFontBuilder is restarted, fed with cells through addSymbol and closed by
 * finish, which joins its index and data streams and loads them as a font. One driver feeds it the
 * point symbols defined in a drawing, the other those of an RSC map. addSymbol leaves a shape
 * record on each symbol it accepts, and odDgLsMakeSymbolDash later combines that record with a
 * placement.
 */
#include "linestyles/DgLineStyleShapeFont.h"

#include <atomic>
#include <cmath>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "rsc/DgLineStyleRscMap.h"
#include "linestyles/DgLineStyleSymbolCells.h"
#include "tables/DgTables.h"
#include "elements/DgUnitDefinition.h"
#include "OdError.h"
#include "OdMemoryStream.h"
#include "OdRxClass.h"
#include "OdRxDictionary.h"
#include "OdRxDynamicLinker.h"
#include "cells/DgCellHeaderElements.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"

namespace
{
constexpr OdUInt32 kStreamRoom = 2048;
// Text symbols are drawn by a text style of size 10000 (the text symbol
// style), which their shape scale undoes.
constexpr double kTextStyleSize = 10000.0;

// Low byte first, independent of the machine's byte order; putU32 does the same.
void putU16(OdStreamBuf& out, OdUInt16 v)
{
  out.putByte(OdUInt8(v));
  out.putByte(OdUInt8(v >> 8));
}

void putU32(OdStreamBuf& out, OdUInt32 v)
{
  for (int i = 0; i < 4; ++i)
    out.putByte(OdUInt8(v >> (8 * i)));
}

// Atomic, so the writer can be set while another thread is building a font.
std::atomic<OdDgLsShapeWriter> g_shapeWriter{nullptr};

} // namespace

void odDgLsSetShapeWriter(OdDgLsShapeWriter writer)
{
  g_shapeWriter = writer;
}

double odDgLsUnitsPerStorage(OdDgDatabase* db)
{
  if (!db)
    return 1.0;
  OdDgModelPtr model = OdDgModel::cast(db->getDefaultModelId().openObject().get());
  if (model.isNull())
    return 1.0;
  const double uors = model->getStorageUnit().uorPerStorage;
  // The result is used as a divisor, so zero, negative, huge and NaN values (for which the
  // comparison fails) become 1.
  return uors > 0.0 && uors < 1e300 ? uors : 1.0;
}

// Needed before the first addSymbol and again after finish, which leaves the data appended to the
// index. Shape numbers start again at 1, so a number has a meaning only together with its font.
void ShapeFontBuilder::restart()
{
  m_index = OdMemoryStream::create(kStreamRoom);
  m_data = OdMemoryStream::create(kStreamRoom);
  m_nextShape = 1;
}

OdSmartPtr<OdDgText2d> odDgLsGetSymbolText(const OdDgElement* cell)
{
  const OdDgCellHeaderElement* header = dynamic_cast<const OdDgCellHeaderElement*>(cell);
  if (!header)
    return OdSmartPtr<OdDgText2d>();
  // A cell counts as a text symbol only when the text is its single member; a text beside other
  // elements is drawn as a shape.
  const std::vector<OdDgElementPtr> members = header->members();
  if (members.size() != 1)
    return OdSmartPtr<OdDgText2d>();
  return OdSmartPtr<OdDgText2d>(dynamic_cast<OdDgText2d*>(members.front().get()));
}

void ShapeFontBuilder::addSymbol(const OdDgElement* cell, OdDgPointSymbolResource& symbol, bool fromRsc)
{
  if (!cell)
    throw OdError(eNullObjectPointer);
  std::shared_ptr<OdDgLineStyleSimpleDash> record = std::make_shared<OdDgLineStyleSimpleDash>();
  // The symbol gets the record while it is still empty; both share it, so the values filled in
  // below reach the symbol.
  if (!symbol.setShapeRecord(record))
    return;
  double scale = symbol.getScale();
  // A scale of practically zero is taken as 1, since the sizes and origins below are divided by
  // it.
  if (scale >= -1e-10 && scale <= 1e-10)
    scale = 1.0;
  if (!fromRsc)
    scale *= m_unitFactor;
  double width, height;
  // Starts inside out, so that an empty cell which adds nothing is still seen as invalid and the
  // symbol's stored range is used instead.
  OdGeExtents3d extents(OdGePoint3d(1e20, 1e20, 1e20), OdGePoint3d(-1e20, -1e20, -1e20));
  if (cell->getGeomExtents(extents) == eOk && extents.isValidExtents())
  {
    width = extents.maxPoint().x - extents.minPoint().x;
    height = extents.maxPoint().y - extents.minPoint().y;
  }
  else
  {
    width = symbol.getRangeHigh().x - symbol.getRangeLow().x;
    height = symbol.getRangeHigh().y - symbol.getRangeLow().y;
  }
  // The larger side sets the size. An RSC cell of 200 by 50 with scale 2 gives 200 / 2 = 100; for
  // a text the division by 10000 below makes that 0.01. From a file with unit factor 10 the scale
  // is 20 and the result 10.
  record->shapeScale = (height > width ? height : width) / scale;
  const OdSmartPtr<OdDgText2d> text = odDgLsGetSymbolText(cell);
  if (!text.isNull())
  {
    record->shapeFlags |= OdDgLineStyleShapeFlags::kText;
    record->shapeText = text->getText();
    const OdGePoint3d origin = text->getOrigin();
    record->shapeOffsetX += origin.x / scale;
    record->shapeOffsetY += origin.y / scale;
    record->shapeScale /= kTextStyleSize;
    // A text symbol needs no glyph, so it uses up neither a shape number nor an index entry.
    return;
  }
  record->shapeFlags = OdUInt16((record->shapeFlags & ~OdDgLineStyleShapeFlags::kText) |
                                OdDgLineStyleShapeFlags::kShape);
  record->shapeNumber = m_nextShape++;
  // One index entry is 6 bytes: the 16-bit number and the 32-bit offset of the shape within the
  // data stream. The offset has to be taken before the writer moves the stream on.
  putU16(*m_index, record->shapeNumber);
  putU32(*m_index, OdUInt32(m_data->tell()));
  // Loaded once into a local, so the pointer tested is the pointer called even if the writer is
  // replaced meanwhile.
  if (const OdDgLsShapeWriter writer = g_shapeWriter)
    writer(*cell, m_data.get());
}

OdFontPtr ShapeFontBuilder::finish()
{
  // Must be counted before the data is appended, while the stream holds nothing but entries: 18
  // bytes are 3 shapes.
  const OdUInt64 count = m_index->length() / 6;
  const OdUInt64 dataSize = m_data->length();
  m_data->rewind();
  m_index->seek(0, OdDb::kSeekFromEnd);
  m_data->copyDataTo(m_index.get());
  m_index->rewind();
  OdRxDictionaryPtr classes = odrxClassDictionary();
  // The font class is found by name at run time; when it is not registered the caller gets a null
  // font, not an error.
  OdRxClass* shx = classes.isNull() ? nullptr : dynamic_cast<OdRxClass*>(classes->getAt(OdString("OdShxFont")).get());
  if (!shx)
    return OdFontPtr();
  OdRxObjectPtr made = shx->create();
  OdFont* font = dynamic_cast<OdFont*>(made.get());
  if (!font)
    throw OdError(eNotThatKindOfClass);
  if (font->loadPrepared(m_index.get(), OdUInt32(count), OdUInt32(dataSize), kAbove, kBelow, kModes,
                         kShapeFontKind) != OdFont::kOk)
    return OdFontPtr();
  return OdFontPtr(font);
}

OdFontPtr odDgLsCreateFileShapeFont(ShapeFontBuilder& builder, OdDgDatabase* db)
{
  // Reset first, so that without a database no factor from an earlier use of the builder remains.
  builder.setUnitFactor(1.0);
  builder.restart();
  if (db)
    builder.setUnitFactor(odDgLsUnitsPerStorage(db));
  OdDgLineStyleDefTablePtr table = db ? db->getLineStyleDefTable(kDgOpenForRead) : OdDgLineStyleDefTablePtr();
  if (!table.isNull())
  {
    for (const OdDgElementId& id : table->childIds())
    {
      if (id.isNull() || id.isErased())
        continue;
      OdDgLineStyleDefTableRecordPtr def = OdDgLineStyleDefTableRecord::cast(id.openObject().get());
      // Definitions whose shape record the table already keeps are passed over, so a repeated run
      // gives them no second number.
      if (def.isNull() || def->getResourceKind() != OdDgLineStyleResource::kPointSymbol ||
          table->findShapeRecord(id))
        continue;
      OdDgLineStyleResourcePtr resource = def->getResource();
      OdDgPointSymbolResource& symbol = static_cast<OdDgPointSymbolResource&>(*resource.get());
      if (symbol.getSymbolHandle() == 0 || symbol.getShapeRecord())
        continue;
      const OdDgElementId cellId = db->getElementId(symbol.getSymbolHandle());
      if (cellId.isNull())
        continue;
      OdDgElementPtr cell = cellId.openObject();
      if (cell.isNull())
        continue;
      builder.addSymbol(cell.get(), symbol, false);
      // Kept under the definition's id, which is what the findShapeRecord test above looks for.
      table->keepShapeRecord(id, symbol.getShapeRecord());
    }
  }
  return builder.finish();
}

OdFontPtr odDgLsCreateRscShapeFont(ShapeFontBuilder& builder, const OdDgHostAppServices* host,
                                   const OdDgLineStyleDefRscMap* map)
{
  OdDgn7IOModule* v7 = odDgLoadV7Module();
  // Without the V7 module no font is made at all, not even from the V8 symbols.
  if (!v7 || !host || !map)
    return OdFontPtr();
  builder.restart();
  // The symbols exist only as stored bytes, so a scratch database provides a model in which their
  // cells can be rebuilt and measured.
  OdDgDatabasePtr temporary = const_cast<OdDgHostAppServices*>(host)->createDatabase();
  temporary->initialize();
  OdDgModelPtr model = OdDgModel::cast(temporary->getActiveModelId().openObject().get());
  if (model.isNull())
    return OdFontPtr();
  model->setMasterUnitCode(3);                       // metre
  model->setSubUnitCode(6);                          // millimetre
  model->setWorkingUnitKind(3);
  const struct
  {
    int typeIndex;
    bool v7;
  } kinds[] = {{kLsTypePointSymbolV7, true}, {kLsTypePointSymbolV8, false}};
  for (const auto& kind : kinds)
    for (const auto& entry : map->getIdMap(kind.typeIndex))
    {
      if (entry.second >= map->getDefinitionCount())
        continue;
      const OdDgRscLineStyleDefPtr def = map->getDefinitionAt(entry.second, kind.typeIndex);
      OdDgPointSymbolResource* symbol =
          def.isNull() ? nullptr : dynamic_cast<OdDgPointSymbolResource*>(def->getResource());
      // A symbol that already has its record is left alone, and one without bytes has nothing to
      // rebuild.
      if (!symbol || symbol->getShapeRecord() || symbol->getSymbolBytes().isEmpty())
        continue;
      OdSmartPtr<OdDgCellHeader3d> cell = OdDgCellHeader3d::createObject();
      // The cell joins the model before its contents are decoded, so it already belongs to a
      // database when its members are added.
      model->addElement(cell.get());
      if (kind.v7)
      {
        OdBinaryData bytes = symbol->getSymbolBytes();
        v7->readElementData(OdRxObjectPtr(cell.get()), bytes);
      }
      else
      {
        OdBinaryData bytes = symbol->getSymbolBytes();
        odDgAddElementsFromRecords(cell.get(), bytes);
      }
      // Passed as coming from the RSC map, so the builder's unit factor is not applied.
      builder.addSymbol(cell.get(), *symbol, true);
    }
  return builder.finish();
}

void odDgLsMakeSymbolDash(const OdDgPointSymbolResource& symbol, OdDgLineStyleSimpleDash& dash, OdDgDatabase* db,
                          bool fromRsc, const OdDgLinePointSymbolInfo& placement, bool masterUnits)
{
  if (!db)
    throw OdError(eNoDatabase);
  OdDgLineStyleTablePtr table = db->getLineStyleTable(kDgOpenForRead);
  if (table.isNull())
    throw OdError(eNullObjectPointer);
  // The style ids read at the end come from this table, so the styles have to be set up first.
  if (table->textSymbolStyleId().isNull())
    table->initSymbolStyles();
  const std::shared_ptr<OdDgLineStyleSimpleDash>& record = symbol.getShapeRecord();
  // A symbol without a shape record leaves the dash unchanged.
  if (!record)
    return;
  const double k = fromRsc ? 1.0 : odDgLsUnitsPerStorage(db);
  dash.shapeFlags = record->shapeFlags;
  dash.shapeNumber = record->shapeNumber;
  dash.shapeText = record->shapeText;
  if (fromRsc || masterUnits)
  {
    // The dash's own offset is added in, so it must hold the shift from addLinePointShapes, and a
    // second call on the same dash would add everything again. With k = 1000, a placement offset
    // of 500, a record offset of 0.25 and a shift of -3 the result is 0.5 + 0.25 - 3 = -2.25.
    dash.shapeOffsetX = placement.getOffsetX() / k + record->shapeOffsetX + dash.shapeOffsetX;
    dash.shapeOffsetY = placement.getOffsetY() / k + record->shapeOffsetY + dash.shapeOffsetY;
    dash.shapeScale = record->shapeScale;
  }
  else
  {
    dash.shapeOffsetX = placement.getOffsetX() + record->shapeOffsetX + dash.shapeOffsetX;
    dash.shapeOffsetY = placement.getOffsetY() + record->shapeOffsetY + dash.shapeOffsetY;
    // Here the placement offset stays undivided and the scale is multiplied instead: a record
    // scale of 0.1 with k = 1000 gives 100.
    dash.shapeScale = k * record->shapeScale;
  }
  dash.shapeRotation = placement.getRotation() + record->shapeRotation;
  // Set after shapeFlags was copied from the record, which would otherwise overwrite it.
  if (placement.getFlagBit(6))
    dash.shapeFlags |= OdDgLineStyleShapeFlags::kUpright;
  if (dash.shapeFlags & OdDgLineStyleShapeFlags::kText)
    dash.shapeStyle = table->textSymbolStyleId();
  else
    dash.shapeStyle = fromRsc ? table->rscShapeStyleId() : table->fileShapeStyleId();
}

void OdDgLineStyleTableRecordImpl::setDashShape(const OdDgPointSymbolResource& symbol, OdDgLineStyleSimpleDash& dash,
                                                const OdDgLinePointSymbolInfo& placement, OdDgDatabase* db) const
{
  // Returns quietly, where odDgLsMakeSymbolDash would throw eNoDatabase.
  if (!db)
    return;
  odDgLsMakeSymbolDash(symbol, dash, db, symbol.getSymbolHandle() == 0, placement, getUnitsType() == 1);
}
