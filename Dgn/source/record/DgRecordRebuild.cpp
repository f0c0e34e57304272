/*
 * Lays a record out again when its own fields change length. rebuild cuts the linkages out of the
 * current record, and layOut joins head, fields and linkages and works out the two header values.
 * Those values are only returned: the caller still has to store them in the header.
 */
#include "record/DgRecordRebuild.h"

#include <algorithm>

namespace OdDgSurfaceRecordBytes
{
bool layOut(const std::vector<OdUInt8>& head, std::size_t begin, const std::vector<OdUInt8>& fields,
            const std::vector<OdUInt8>& area, std::vector<OdUInt8>& record, OdUInt32& attributeOffset,
            OdUInt32& wordsToFollow)
{
  std::size_t fixed = begin + fields.size();
  fixed += fixed & 1;
  const std::size_t total = fixed + area.size() + (area.size() & 1);
  if (fields.size() > kMaxRecord || total > kMaxRecord)
    return false;
  std::vector<OdUInt8> out(total, 0);
  std::copy(head.begin(), head.begin() + static_cast<std::ptrdiff_t>(std::min(begin, head.size())), out.begin());
  std::copy(fields.begin(), fields.end(), out.begin() + static_cast<std::ptrdiff_t>(begin));
  std::copy(area.begin(), area.end(), out.begin() + static_cast<std::ptrdiff_t>(fixed));
  // Both count 16-bit words after the first 4 bytes: begin 108, 33 field bytes and 10 linkage
  // bytes give fixed 142, total 152, offset 69 and 74 words.
  attributeOffset = static_cast<OdUInt32>((fixed - 4) / 2);
  wordsToFollow = static_cast<OdUInt32>((total - 4) / 2);
  record.swap(out);
  return true;
}

bool rebuild(const std::vector<OdUInt8>& current, std::size_t begin, std::size_t attributeStart,
             const std::vector<OdUInt8>& fields, std::vector<OdUInt8>& record, OdUInt32& attributeOffset,
             OdUInt32& wordsToFollow)
{
  std::vector<OdUInt8> linkages;
  // Otherwise the area stays empty and both header values come out equal, which linkageArea reads
  // as no linkages.
  if (attributeStart >= begin && attributeStart < current.size())
    linkages.assign(current.begin() + static_cast<std::ptrdiff_t>(attributeStart), current.end());
  return layOut(current, begin, fields, linkages, record, attributeOffset, wordsToFollow);
}
} // namespace OdDgSurfaceRecordBytes
