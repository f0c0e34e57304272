#include "DbDxfText.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbStub.h"
#include "OdError.h"

void OdDbBlockTableRecord::setComments(const OdString& comments)
{
  assertWriteEnabled();
  OdDbDatabase* pDb = database();
  if (!pDb)
    throw OdError(eNoDatabase);
  OdDbObject* pBegin = m_blockBegin.stub() ? m_blockBegin.stub()->object : nullptr;
  if (!pBegin)
  {
    // The begin record is the one place the description is kept; the file
    // writer adds one later only when none exists, so it takes this one.
    OdDbBlockBeginPtr pNew = OdDbBlockBegin::createObject();
    pNew->setLayer(pDb->getLayerZeroId());
    pNew->setLinetype(pDb->getLinetypeByLayerId());
    pNew->m_groups.setPoint(10, m_origin, "AcDbBlockBegin");
    m_blockBegin = pDb->addOdDbObject(pNew.get(), objectId());
    pBegin = pNew.get();
  }
  pBegin->m_groups.set(4, odDbDxfUtf8(comments), "AcDbBlockBegin");
}
