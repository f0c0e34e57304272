#include "geometry/DgBSplineSurfaceRecordBytes.h"

#include "elements/DgElement.h"
#include "elements/DgRecordFields.h"

namespace OdDgSurfaceRecordBytes
{
std::size_t fieldsBegin(const OdDgElement& element)
{
  return element.displayHeader().size() +
         (element.isComplex() ? 4 : 0);
}

std::size_t fieldsEnd(const OdDgElement& element) { return OdDgRecordFields::fieldsEnd(element); }

} // namespace OdDgSurfaceRecordBytes

OdResult OdDgElement::replaceOwnFields(const std::vector<OdUInt8>& fields)
{
  // Rebuilt around the record as it would be written, not the bytes held
  // (odDgRebuildOwnFields): a thickness not yet stored goes into the
  // linkage area with the rest, and a record never written gets its head.
  const std::size_t begin = OdDgSurfaceRecordBytes::fieldsBegin(*this);
  OdDgByteArray current;
  OdDgElement::writeRecord(current);
  OdDgByteArray record;
  OdUInt32 attributeOffset = 0, words = 0;
  if (!OdDgSurfaceRecordBytes::rebuild(current, begin, static_cast<std::size_t>(m_disp.attributeStart()),
                                       fields, record, attributeOffset, words))
    return eInvalidInput;
  m_disp.attributeOffset = m_header.attributeOffset = attributeOffset;
  m_disp.wordsToFollow = m_header.wordsToFollow = words;
  m_record.swap(record);
  ownFieldsRebuilt();
  return eOk;
}
