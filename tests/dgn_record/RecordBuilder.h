// Records built in the tests, field by field, with the floor's writers.
#pragma once

#include <cstddef>
#include <vector>

#include "record/DgRecordBytes.h"
#include "record/DgRecordView.h"

namespace rectest
{
// The defaults describe a 2D graphic record with a display block. The flags and displayBlock are
// independent members, so a record that is not graphic has to change both, as tableRecord does.
struct Head
{
  OdInt16 type = 16;
  OdUInt16 flags = OdDgRecord::kGraphicFlag;
  bool threeD = false;
  OdUInt32 level = 7;
  OdUInt64 elementId = 0x1234;
  double lastModified = 0.0;
  OdUInt32 group = 0;
  OdInt32 priority = 0;
  OdUInt16 reserved = 0;
  OdInt32 lineStyle = 0;
  OdUInt32 lineWeight = 0;
  OdUInt32 color = 0;
  OdInt64 range[6] = {0, 0, 0, 0, 0, 0};
  bool displayBlock = true;
};

// The head, the own fields, then the linkages; the word counts say so.
inline std::vector<OdUInt8> makeRecord(const Head& h, const std::vector<OdUInt8>& fields,
                                       const std::vector<OdUInt8>& linkages = {})
{
  using namespace OdDgRecordFields;
  std::vector<OdUInt8> r;
  putU32(r, 0);
  putU16(r, static_cast<OdUInt16>(h.type));
  putU16(r, h.flags);
  putU32(r, 0);
  putU32(r, 0);
  putU32(r, h.level);
  putU64(r, h.elementId);
  putDouble(r, h.lastModified);
  // The head up to here is 36 bytes; the block adds 72, so own fields start at 108 with it and at
  // 36 without. The 3D property is part of the block, so threeD has no effect when the block is
  // left out.
  if (h.displayBlock)
  {
    putU32(r, h.group);
    putU32(r, static_cast<OdUInt32>(h.priority));
    putU16(r, h.threeD ? OdDgRecord::k3dProperty : 0);
    putU16(r, h.reserved);
    putU32(r, static_cast<OdUInt32>(h.lineStyle));
    putU32(r, h.lineWeight);
    putU32(r, h.color);
    for (OdInt64 v : h.range)
      putU64(r, static_cast<OdUInt64>(v));
  }
  r.insert(r.end(), fields.begin(), fields.end());
  // Taken before the linkages go in, as this offset is what separates them from the fields.
  const std::size_t attributeStart = r.size();
  r.insert(r.end(), linkages.begin(), linkages.end());
  OdDgRecordEditor(r).setSizes(attributeStart);
  return r;
}

inline Head graphicHead(OdInt16 type, bool threeD)
{
  Head h;
  h.type = type;
  h.threeD = threeD;
  return h;
}

// One linkage of user data: header word, primary id, then `words` words.
inline std::vector<OdUInt8> userLinkage(OdUInt16 primaryId, OdUInt16 words)
{
  using namespace OdDgRecordFields;
  std::vector<OdUInt8> l;
  // The low bits count the words after this one, the id included: 3 data words give 0x1004 and 10
  // bytes in total. The sum has to stay below 0x1000 to keep clear of the marker bit.
  putU16(l, static_cast<OdUInt16>(0x1000 | (words + 1)));
  putU16(l, primaryId);
  for (OdUInt16 i = 0; i < words; ++i)
    putU16(l, static_cast<OdUInt16>(0xA000 + i));
  return l;
}
} // namespace rectest
