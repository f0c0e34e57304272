#include "DgElement.h"

#include <algorithm>

#include "DgDatabase.h"
#include "Dgn8FileController.h"
#include "OdError.h"

RX_NO_CONS_DEFINE_MEMBERS(OdDgElement, OdRxObject)
RX_CONS_DEFINE_MEMBERS(OdDgProxyElement, OdDgElement, OdDgProxyElement)
RX_CONS_DEFINE_MEMBERS(OdDgComplexProxyElement, OdDgElement, OdDgComplexProxyElement)
RX_CONS_DEFINE_MEMBERS(OdDgProxyGraphicsElement, OdDgElement, OdDgProxyGraphicsElement)
RX_CONS_DEFINE_MEMBERS(OdDgComplexProxyGraphicsElement, OdDgElement, OdDgComplexProxyGraphicsElement)
RX_CONS_DEFINE_MEMBERS(OdDgModel, OdDgElement, OdDgModel)
#define DG_ELEMENT_CLASS(Name, Type, Column) RX_CONS_DEFINE_MEMBERS(Name, OdDgElement, Name)
#include "DgElementClasses.def"
#undef DG_ELEMENT_CLASS

void OdDgElement::readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size)
{
  if (!record || size < OdDgRecord::kHeaderSize)
    throw OdError(eInvalidInput);
  m_header = key.header;
  m_subtype = key.subtype;
  m_threeD = key.threeD;
  m_record.assign(record, record + size);
}

void OdDgElement::writeRecord(OdDgByteArray& record) const
{
  record = m_record;
}

void OdDgElement::removeChildId(const OdDgElementId& id)
{
  m_children.erase(std::remove(m_children.begin(), m_children.end(), id), m_children.end());
}

void OdDgModel::removeElementId(const OdDgElementId& id)
{
  m_graphic.erase(std::remove(m_graphic.begin(), m_graphic.end(), id), m_graphic.end());
  m_control.erase(std::remove(m_control.begin(), m_control.end(), id), m_control.end());
}

// ---------------------------------------------------------------------------

bool OdDgElementId::operator<(const OdDgElementId& o) const
{
  if (database() != o.database())
    return std::less<const OdDgDatabase*>()(database(), o.database());
  return getHandle() < o.getHandle();
}

OdDgElementPtr OdDgElementId::openObject() const
{
  if (!m_stub || m_stub->hasFlag(OdDgStubFlags::kErased))
    return OdDgElementPtr();
  if (m_stub->hasFlag(OdDgStubFlags::kRestorePending))
  {
    // Left unloaded by a partial read: restored from the kept file now.
    OdDgDatabase* db = m_stub->database;
    OdDgn8FileController* controller = db ? db->fileController() : nullptr;
    if (!controller)
      return OdDgElementPtr();
    std::lock_guard<std::mutex> lock(db->onDemandMutex());
    controller->restoreElement(m_stub, true);
    controller->removeFailedStubs();
  }
  return OdDgElementPtr(dynamic_cast<OdDgElement*>(m_stub->object.get()));
}
