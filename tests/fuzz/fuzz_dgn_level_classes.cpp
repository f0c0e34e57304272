// Whole table, level mask, view and view group records from untrusted bytes,
// through the element classes that own them: every getter must answer or
// refuse cleanly, and storing a value the record already holds must keep
// the record readable.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "elements/DgCmColor.h"
#include "elements/DgElement.h"
#include "module/DgModule.h"
#include "tables/DgTables.h"
#include "models/DgViewRecord.h"
#include "OdError.h"
#include "levels/DgLevelClasses.h"
#include "linestyles/DgTableRecordClasses.h"
#include "models/DgViewClasses.h"

namespace
{
// Record kinds the classes own: (element type, table kind).
const OdUInt32 kKinds[][2] = {{95, 1}, {95, 4}, {95, 6}, {95, 7}, {95, 8}, {95, 19}, {96, 1}, {96, 4},
                              {96, 6}, {96, 7}, {96, 8}, {96, 19}, {97, 0}, {98, 0}, {99, 0}};

// Runs one call and swallows only OdError, so a refused value counts as a normal outcome. Anything
// else thrown leaves the function and ends the run as a finding.
template <class F> void guarded(F f)
{
  try
  {
    f();
  }
  catch (const OdError&)
  {
  }
}

// The casts are separate tests, not an else chain, so an object that answers to several of these
// classes goes through each matching block. Every call has its own guard, so a refusal in one does
// not skip those after it.
void exercise(OdDgElement* e)
{
  // The raw pointer outlives the cast's temporary because the caller's smart pointer keeps the
  // element alive throughout.
  if (OdDgLevelTableRecord* level = OdDgLevelTableRecord::cast(e).get())
  {
    // The getter runs inside the guard too: if it throws, the store is skipped.
    guarded([&] { level->setNumber(level->getNumber()); });
    guarded([&] { level->setPriority(level->getPriority()); });
    guarded([&] { level->setElementMaterialName(level->getElementMaterialName()); });
    guarded([&] { level->getElementColor(); });
    guarded([&] { level->getTimeStamp(); });
    guarded([&] { level->layerFlags(0); });
  }
  if (OdDgLineStyleTableRecord* style = OdDgLineStyleTableRecord::cast(e).get())
  {
    guarded([&] { style->setUnitsType(style->getUnitsType()); });
    guarded([&] { style->setName(style->getName()); });
  }
  if (OdDgMultilineStyleTableRecord* style = OdDgMultilineStyleTableRecord::cast(e).get())
  {
    guarded([&] { style->setFillColorIndex(style->getFillColorIndex()); });
    guarded([&] { style->getProfilesCount(); });
  }
  if (OdDgLevelMaskIndexTableRecord* record = OdDgLevelMaskIndexTableRecord::cast(e).get())
    guarded([&] { record->setIndex(record->getIndex()); });
  if (OdDgLevelTable* table = OdDgLevelTable::cast(e).get())
    guarded([&] { table->setFlagBit0(table->getFlagBit0()); });
  if (OdDgLevelMaskIndexTable* table = OdDgLevelMaskIndexTable::cast(e).get())
    guarded([&] { table->setMaxIndex(table->getMaxIndex()); });
  if (OdDgLevelMask* mask = OdDgLevelMask::cast(e).get())
  {
    guarded([&] { mask->setLevelIsVisible(5, mask->getLevelIsVisibleByEntryId(5)); });
    guarded([&] { mask->setViewIndex(mask->getViewIndex()); });
  }
  if (OdDgView* view = OdDgView::cast(e).get())
  {
    guarded([&] { view->setModelIndex(view->getModelIndex()); });
    guarded([&] { view->getCamera(); });
    // Unlike the store-backs, this sets new extents, so it comes after the calls that need the
    // view as it was read.
    guarded([&] { view->fitToExtents({{0, 0, 0}}, {{10, 10, 10}}); });
  }
  if (OdDgViewGroup* group = OdDgViewGroup::cast(e).get())
    guarded([&] { group->getViewOrder(); });
  if (OdDgLevelFilterTableRecord* filter = OdDgLevelFilterTableRecord::cast(e).get())
  {
    guarded([&] { filter->setFilterWord(filter->getFilterWord()); });
    guarded([&] { filter->getFilterExpressionAt(0); });
    guarded([&] { filter->setFilterExpressionAt(0, filter->getFilterExpressionAt(0)); });
  }
  if (OdDgLevelFilterTable* table = OdDgLevelFilterTable::cast(e).get())
  {
    guarded([&] { table->setTableValue(table->getTableValue()); });
    // This adds a member the input did not supply, so it follows the store-back of the table's own
    // value.
    guarded([&] { table->addMember(OdString("fuzz"), 5); });
  }
  if (OdDgLineStyleDefTable* table = OdDgLineStyleDefTable::cast(e).get())
    guarded([&] { table->getAt(OdString("fuzz")); });
  if (OdDgTableRecord* record = OdDgTableRecord::cast(e).get())
    guarded([&] { record->getEntryId(); });
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static OdDgModuleScope* module = new OdDgModuleScope();   // lives for the whole run
  (void)module;
  if (size < 1)
    return 0;
  // The modulo maps any first byte to a row of the table: with 15 rows, byte 17 picks row 2, type
  // 95 with kind 6.
  const OdUInt32* kind = kKinds[data[0] % (sizeof(kKinds) / sizeof(kKinds[0]))];
  // The rest is the record; its type and kind are forced so that every
  // input reaches one of the classes.
  OdDgByteArray record(data + 1, data + size);
  // The writes below reach byte 19, so short input is padded with zeros first; a one-byte input
  // becomes 36 zero bytes.
  if (record.size() < 36)
    record.resize(36, 0);
  record[4] = static_cast<OdUInt8>(kind[0]);
  // Clears bit 0x10 alone and leaves the other bits to the input: 0x3C becomes 0x2C.
  record[5] &= 0xEF;                                      // not graphic: no display block
  // The kind is stored low byte first: 19 gives 13 00 00 00 in hex at bytes 16 to 19.
  for (int i = 0; i < 4; ++i)
    record[16 + i] = static_cast<OdUInt8>(kind[1] >> (8 * i));
  OdDgElementPtr e;
  try
  {
    e = odDgCreateElementFromRecord(record);
  }
  catch (const OdError&)
  {
    return 0;
  }
  if (!e.isNull())
    exercise(e.get());
  return 0;
}
