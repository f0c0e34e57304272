#include "DgElement.h"
#include "DgCellRecord.h"

#include "DgDatabase.h"
#include "DgOwnFields.h"
#include "OdError.h"

using odDgOwnFields::changeFields;
using odDgOwnFields::freshFields;

OdDgCellHeader2d::OdDgCellHeader2d() { initNewRecord(2, 0, true); }
OdDgCellHeader3d::OdDgCellHeader3d() { initNewRecord(2, 1, true); }


const OdDgCellRecord& OdDgCellHeaderElement::cellRecord() const { return freshFields(*this, m_cell, m_cellRead); }

OdResult OdDgCellHeaderElement::changeCell(const std::function<OdResult(OdDgCellRecord&)>& change)
{
  return changeFields(*this, m_cell, m_cellRead, change);
}

OdGePoint3d OdDgCellHeaderElement::getOrigin() const { return cellRecord().getOrigin(); }
OdResult OdDgCellHeaderElement::setOrigin(const OdGePoint3d& origin)
{
  return changeCell([&origin](OdDgCellRecord& r) { r.setOrigin(origin); return eOk; });
}
OdGePoint3d OdDgCellHeaderElement::getRangeLow() const { return cellRecord().getRangeLow(); }
OdResult OdDgCellHeaderElement::setRangeLow(const OdGePoint3d& p)
{
  return changeCell([&p](OdDgCellRecord& r) { return r.setRangeLow(p); });
}
OdGePoint3d OdDgCellHeaderElement::getRangeHigh() const { return cellRecord().getRangeHigh(); }
OdResult OdDgCellHeaderElement::setRangeHigh(const OdGePoint3d& p)
{
  return changeCell([&p](OdDgCellRecord& r) { return r.setRangeHigh(p); });
}
OdGeMatrix3d OdDgCellHeaderElement::getTransformation() const { return cellRecord().getTransformation(); }
OdResult OdDgCellHeaderElement::setTransformation(const OdGeMatrix3d& m)
{
  return changeCell([&m](OdDgCellRecord& r) { r.setTransformation(m); return eOk; });
}
OdString OdDgCellHeaderElement::getName() const { return OdDgCellRecord::getName(*this); }
OdResult OdDgCellHeaderElement::setName(const OdString& name) { return OdDgCellRecord::setName(*this, name); }
bool OdDgCellHeaderElement::isPlainCell() const { return OdDgCellRecord::isPlainCell(*this); }


void OdDgCellHeaderElement::add(OdDgElement* element)
{
  assertWriteEnabled(false, true);
  if (!element)
    throw OdError(eNullObjectPointer);
  OdDgDatabase* db = database();
  if (!db)
    throw OdError(eNoDatabase);
  OdDgDatabase* other = element->elementId().database();
  if (other && other != db)
    throw OdError(eWrongDatabase);
  if (other)
  {
    // Already resident: it becomes one of ours, listed once.
    if (!hasChild(element->elementId()))
      appendChildId(element->elementId());
  }
  else
    appendChildId(db->addElement(element, 0, elementId()));
  setRecordFlags(OdDgRecordFlags::kGraphicsChanged, true);
}
