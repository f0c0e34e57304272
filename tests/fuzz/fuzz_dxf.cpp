// Any bytes as a DXF file (ASCII or binary): reading either gives a database
// or an OdError, never a crash, hang or unbounded allocation. What is read is
// written again in both forms and read back, and the entities' accessors are
// walked, so that repaired databases are sound for everything after reading.
#include <cstddef>
#include <cstdint>
#include <string>

#include "OdDbEntities.h"
#include "OdDbHostAppServices.h"
#include "OdDbSymbolTable.h"
#include "OdError.h"

namespace
{
void walk(OdDbDatabase* pDb)
{
  OdDbSymbolTablePtr pBlocks = pDb->getBlockTableId().safeOpenObject();
  for (OdDbSymbolTableIteratorPtr it = pBlocks->newIterator(); !it->done(); it->step())
  {
    OdDbBlockTableRecordPtr pBlock = it->getRecord();
    for (OdDbObjectIteratorPtr e = pBlock->newIterator(); !e->done(); e->step())
    {
      OdDbEntityPtr pEntity = e->entity();
      OdGeExtents3d extents;
      pEntity->getGeomExtents(extents);
      pEntity->layer();
      if (OdDbHatch* p = OdDbHatch::cast(pEntity.get()).get())
        p->loops();
      else if (OdDbMText* p = OdDbMText::cast(pEntity.get()).get())
        p->contents();
      else if (OdDbText* p = OdDbText::cast(pEntity.get()).get())
        p->textString();
      else if (OdDbMLeader* p = OdDbMLeader::cast(pEntity.get()).get())
        p->leaderLines();
      OdRxObjectPtrArray parts;
      pEntity->explode(parts);
    }
  }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  try
  {
    OdDbAuditInfo audit;
    OdDbDatabasePtr pDb = odDbReadDxf(data, size, &audit);
    walk(pDb.get());
    for (bool binary : {false, true})
    {
      const std::string bytes = odDbWriteDxf(pDb.get(), binary, pDb->originalFileVersion());
      OdDbDatabasePtr pAgain = odDbReadDxf(bytes.data(), bytes.size());
      walk(pAgain.get());
    }
  }
  catch (const OdError&)
  {
  }
  return 0;
}
