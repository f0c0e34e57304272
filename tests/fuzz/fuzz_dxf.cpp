// Any bytes as a DXF file (ASCII or binary): reading either gives a database
// or an OdError, never a crash, hang or unbounded allocation. What is read is
// written again in both forms and as R12 and read back, and the entities',
// styles' and layouts' accessors are walked, so that repaired databases are
// sound for everything after reading.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "OdDbDictionary.h"
#include "OdDbEntities.h"
#include "OdDbHostAppServices.h"
#include "OdDbMLeaderStyle.h"
#include "OdDbMlineStyle.h"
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
      {
        p->leaderLines();
        p->MLeaderStyle();
      }
      else if (OdDbMline* p = OdDbMline::cast(pEntity.get()).get())
      {
        p->style();
        OdMLSegmentArray params;
        for (int i = 0; i < p->numVertices(); ++i)
          p->getParametersAt(i, params);
      }
      OdRxObjectPtrArray parts;
      pEntity->explode(parts);
    }
  }
  // Styles and layouts as the importers read them.
  auto eachEntry = [&](const OdDbObjectId& dictId, const std::function<void(OdDbObject*)>& fn) {
    OdDbDictionaryPtr pDict = OdDbDictionary::cast(dictId.openObject().get());
    if (pDict.isNull())
      return;
    for (OdDbDictionaryIteratorPtr it = pDict->newIterator(); !it->done(); it->next())
      if (OdDbObjectPtr p = it->objectId().openObject())
        fn(p.get());
  };
  eachEntry(pDb->getMLStyleDictionaryId(false), [](OdDbObject* p) {
    if (OdDbMlineStyle* s = OdDbMlineStyle::cast(p).get())
      for (int i = 0; i < s->numElements(); ++i)
      {
        double offset;
        OdCmEntityColor color;
        OdDbObjectId linetype;
        s->getElementAt(i, offset, color, linetype);
      }
  });
  eachEntry(pDb->getMLeaderStyleDictionaryId(false), [](OdDbObject* p) {
    if (OdDbMLeaderStyle* s = OdDbMLeaderStyle::cast(p).get())
    {
      s->contentType();
      s->textAttachmentType(OdDbMLeaderStyle::kLeftLeader);
      s->textStyleId();
    }
  });
  eachEntry(pDb->getLayoutDictionaryId(), [](OdDbObject* p) {
    if (OdDbLayout* l = OdDbLayout::cast(p).get())
    {
      double w, h;
      l->getPlotPaperSize(w, h);
      l->plotType();
      l->getViewportArray();
    }
  });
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
    // R12 holds newer entities as what they draw.
    const std::string r12 = odDbWriteDxf(pDb.get(), false, OdDb::vAC12);
    walk(odDbReadDxf(r12.data(), r12.size()).get());
  }
  catch (const OdError&)
  {
  }
  return 0;
}
