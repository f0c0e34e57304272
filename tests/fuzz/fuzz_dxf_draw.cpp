// Fuzzes drawing: a DXF file (ASCII or binary) read with repairs, then every
// layout drawn through the layout helper into a device that only counts, and
// every entity's extents. Whatever the groups say, drawing must end without a
// fault, a hang or an unbounded allocation.
#include <cstddef>
#include <cstdint>

#include "DbDrawExtents.h"
#include "DbGiContext.h"
#include "OdDbAuditInfo.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbDictionary.h"
#include "OdDbHostAppServices.h"
#include "OdError.h"
#include "OdGsLayoutHelper.h"
#include "OdRxObjectImpl.h"

namespace
{
class Counter : public OdGiGeometrySimplifier
{
public:
  size_t points = 0;
  void polylineOut(OdInt32 n, const OdGePoint3d*) override { points += size_t(n); }
  void polygonOut(OdInt32 n, const OdGePoint3d*, const OdGeVector3d*) override { points += size_t(n); }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  OdDbDatabasePtr db;
  try
  {
    OdDbAuditInfo audit;
    db = odDbReadDxf(data, size, &audit);
  }
  catch (const OdError&)
  {
    return 0;
  }
  if (db.isNull())
    return 0;
  OdGiContextForDbDatabasePtr ctx = OdGiContextForDbDatabase::createObject();
  ctx->setDatabase(db);
  std::vector<OdDbObjectId> layouts(1);
  OdDbDictionaryPtr dict = OdDbDictionary::cast(db->getLayoutDictionaryId().openObject().get());
  if (!dict.isNull())
    for (OdDbDictionaryIteratorPtr it = dict->newIterator(); !it->done() && layouts.size() < 4; it->next())
      layouts.push_back(it->objectId());
  for (const OdDbObjectId& layout : layouts)
  {
    ctx->setActiveLayout(layout);
    OdSmartPtr<OdGsBaseVectorizeDevice> device(new OdRxObjectImpl<OdGsBaseVectorizeDevice>(), kOdRxAttach);
    Counter counter;
    device->setDestGeometry(&counter);
    device->onSize(OdGsDCRect(OdGsDCPoint(0, 300), OdGsDCPoint(400, 0)));
    OdGsLayoutHelperPtr helper = OdGsLayoutHelper::setupActiveLayoutViews(device.get(), ctx.get());
    helper->update();
  }
  OdDbBlockTableRecordPtr ms = OdDbBlockTableRecord::cast(db->getModelSpaceId().openObject().get());
  if (!ms.isNull())
    for (OdDbObjectIteratorPtr it = ms->newIterator(); !it->done(); it->step())
    {
      OdGeExtents3d ext;
      odDbEntityExtents(it->entity().get(), ext, ctx.get());
    }
  return 0;
}
