// The value and the measure of one text item of a multi-line dimension text.
#include "dimensions/DgDimTextBlock.h"

#include "database/DgDatabase.h"
#include "dimensions/DgDimTextMeasurer.h"
#include "dimensions/DgDimension.h"
#include "OdError.h"

namespace
{
// The text style of an entry id: the table's entry, else (no id, no such
// entry) null, which the measurer takes as the default style.
OdDgTextStyleTableRecordPtr itemTextStyle(OdDgDatabase* db, OdInt32 entryId)
{
  if (!db || entryId <= 0)
    return OdDgTextStyleTableRecordPtr();
  OdSmartPtr<OdDgTextStyleTable> table = db->getTextStyleTable(kDgOpenForRead);
  if (table.isNull())
    return OdDgTextStyleTableRecordPtr();
  return odDgDimTextStyleAt(*table, static_cast<OdUInt32>(entryId));
}
} // namespace

OdDgTextStyleTableRecordPtr odDgDimTextStyleAt(const OdDgTextStyleTable& table, OdUInt32 entryId)
{
  const OdDgElementId id = table.getAtEntryId(entryId);
  if (id.isNull())
    return OdDgTextStyleTableRecordPtr();
  const OdDgElementPtr entry = id.openObject();
  if (entry.isNull())
    return OdDgTextStyleTableRecordPtr();
  if (!entry->isKindOf(OdDgTextStyleTableRecord::desc()))
    throw OdError(eNotThatKindOfClass);
  return OdDgTextStyleTableRecordPtr(static_cast<OdDgTextStyleTableRecord*>(entry.get()));
}

void odDgSubstituteAndMeasureTextItem(const OdDgDimension* dimension, const OdGiCommonDraw* drawContext,
                                      const OdString& valueText, OdDgDimTextItemMetrics& item)
{
  const int star = item.text.find(L'*');
  if (star >= 0)
    item.text = item.text.left(star) + valueText + item.text.mid(star + 1);

  OdDgDatabase* db = dimension ? dimension->database() : nullptr;
  const OdDgTextStyleTableRecordPtr style = itemTextStyle(db, item.textStyleEntryId);
  OdDgDimTextMeasurer measurer;
  measurer.setUp(drawContext, db, style.get(), item.fontEntryId, item.height != 0.0 ? item.width / item.height : 1.0);

  item.box.addPoint(OdGePoint3d(0.0, 0.0, 0.0));
  // Sub- and superscripts are drawn at 0.3 of the item's size.
  const double scale = item.subscript || item.superscript ? 0.3 : 1.0;
  const double height = item.height * scale;
  const double charWidth = item.width * scale;
  OdGeExtents3d measured;
  double x = item.text.getLength() * charWidth;
  if (measurer.measure(item.text, item.underline, measured, false, height, item.slant))
  {
    item.box = measured;
    x = measured.maxPoint().x;
  }
  item.box.addPoint(OdGePoint3d(x, item.box.maxPoint().y, item.box.maxPoint().z));
}
