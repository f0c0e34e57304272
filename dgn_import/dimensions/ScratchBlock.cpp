#include "dimensions/DgnScratchBlock.h"

#include "OdDbDatabase.h"
#include "OdDbSymbolTable.h"
#include "OdError.h"
#include "context/DgnImportContext.h"

namespace TD_DGN_IMPORT
{
namespace
{
// Dimension blocks are anonymous: "*D" and a number no block of the
// drawing has, counted on through the import.
OdString dimensionBlockName(const OdDbSymbolTable* blocks)
{
  OdUInt32 number = 0;
  getNameCounter(L"*D", number);
  OdString name;
  do
  {
    name.format(L"*D%u", ++number);
  } while (blocks->has(name));
  setNameCounter(L"*D", number);
  return name;
}
} // namespace

DgnScratchBlock::DgnScratchBlock(OdDbDatabase* database)
{
  if (!database)
    return;
  OdDbBlockTablePtr table = OdDbBlockTable::cast(database->getBlockTableId().openObject(OdDb::kForWrite).get());
  if (table.isNull())
    return;
  OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
  block->setName(dimensionBlockName(table.get()));
  table->add(block);
  m_block = block;
}

DgnScratchBlock::~DgnScratchBlock()
{
  if (m_keep || m_block.isNull())
    return;
  try
  {
    m_block->erase();
  }
  catch (const OdError&)
  {
    // A block that cannot go stays empty of references; nothing draws it.
  }
}
} // namespace TD_DGN_IMPORT
