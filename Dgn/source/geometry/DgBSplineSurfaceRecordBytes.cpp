#include "DgBSplineSurfaceRecordBytes.h"

#include <algorithm>

#include "DgElement.h"
#include "DgRecordFields.h"

namespace OdDgSurfaceRecordBytes
{
std::size_t fieldsBegin(const OdDgElement& element)
{
  return element.displayHeader().size() +
         (element.isComplex() ? 4 : 0);
}

std::size_t fieldsEnd(const OdDgElement& element) { return OdDgRecordFields::fieldsEnd(element); }

bool rebuild(const std::vector<OdUInt8>& current, std::size_t begin, std::size_t attributeStart,
             const std::vector<OdUInt8>& fields, std::vector<OdUInt8>& record, OdUInt32& attributeOffset,
             OdUInt32& wordsToFollow)
{
  std::vector<OdUInt8> linkages;
  if (attributeStart >= begin && attributeStart < current.size())
    linkages.assign(current.begin() + static_cast<std::ptrdiff_t>(attributeStart), current.end());
  std::size_t fixed = begin + fields.size();
  fixed += fixed & 1;
  const std::size_t total = fixed + linkages.size() + (linkages.size() & 1);
  if (fields.size() > kMaxRecord || total > kMaxRecord)
    return false;
  std::vector<OdUInt8> out(total, 0);
  std::copy(current.begin(), current.begin() + static_cast<std::ptrdiff_t>(std::min(begin, current.size())),
            out.begin());
  std::copy(fields.begin(), fields.end(), out.begin() + static_cast<std::ptrdiff_t>(begin));
  std::copy(linkages.begin(), linkages.end(), out.begin() + static_cast<std::ptrdiff_t>(fixed));
  attributeOffset = static_cast<OdUInt32>((fixed - 4) / 2);
  wordsToFollow = static_cast<OdUInt32>((total - 4) / 2);
  record.swap(out);
  return true;
}
} // namespace OdDgSurfaceRecordBytes

OdResult OdDgElement::replaceOwnFields(const std::vector<OdUInt8>& fields)
{
  const std::size_t begin = OdDgSurfaceRecordBytes::fieldsBegin(*this);
  OdDgByteArray current;
  OdDgElement::writeRecord(current);
  OdDgByteArray record;
  OdUInt32 attributeOffset = 0, words = 0;
  if (!OdDgSurfaceRecordBytes::rebuild(current, begin, static_cast<std::size_t>(2ull * m_disp.attributeOffset + 4ull),
                                       fields, record, attributeOffset, words))
    return eInvalidInput;
  m_disp.attributeOffset = m_header.attributeOffset = attributeOffset;
  m_disp.wordsToFollow = m_header.wordsToFollow = words;
  m_record.swap(record);
  syncHeaderBytes();
  readLinkages();
  m_linkagesChanged = false;
  return eOk;
}
