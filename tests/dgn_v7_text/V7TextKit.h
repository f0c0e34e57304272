// V7 texts, text nodes, tags and tag sets built in code, and the record
// tree a file of them reads into.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../dgn_testkit/V7FixtureBuilder.h"
#include "OdError.h"
#include "v7io/IsffInStream.h"
#include "v7io/IsffLibrary.h"
#include "v7io/IsffRecordsList.h"

namespace v7text
{
using v7test::V7FileBuilder;

// A native int32 as the two words of the file: least significant first.
inline std::vector<std::uint16_t> nativeWords(std::int32_t v)
{
  const std::uint32_t u = static_cast<std::uint32_t>(v);
  return {static_cast<std::uint16_t>(u & 0xFFFF), static_cast<std::uint16_t>(u >> 16)};
}

// Words of a text options linkage: header (length byte, user flag), id,
// flags, then the values the flags announce, each a native int32.
inline std::vector<std::uint16_t> textOptionsLinkage(std::uint8_t length, std::uint16_t flags,
                                                     const std::vector<std::int32_t>& values)
{
  std::vector<std::uint16_t> w = {static_cast<std::uint16_t>(length | 0x1000), 0x80D4, flags};
  for (std::int32_t v : values)
    for (std::uint16_t x : nativeWords(v))
      w.push_back(x);
  // Padded to the length the header announces.
  while (w.size() < static_cast<std::size_t>(length) + 1)
    w.push_back(0);
  return w;
}

struct TextFields
{
  std::uint8_t font = 3;
  std::uint8_t justification = 7;
  std::int32_t lengthMult = 1000;
  std::int32_t heightMult = 2000;
  std::int32_t angle = 0;                 // 2D, 1/360000 degree
  std::vector<std::int32_t> quaternion;   // 3D, four values
  std::vector<std::int32_t> origin = {100, 200};
  std::vector<std::uint8_t> text = {'A', 'B'};
  std::vector<std::uint8_t> enterData;    // 3 bytes a field
  std::vector<std::uint16_t> linkages;    // words of the linkage area
  int storedLength = -1;                  // the character count byte, when it lies
};

// A text element (type 17) of `fields`, appended to `file`.
inline void addText(V7FileBuilder& file, const TextFields& fields, std::uint16_t type = 17, bool complex = false)
{
  auto e = file.element(type, 1, complex ? 0x80 : 0);
  e.range(0, 0, 0, 10, 10, 0);
  const bool threeD = !fields.quaternion.empty();
  const std::size_t own = 18 + 1 + 4 + (threeD ? 8 : 2) + fields.origin.size() * 2 +
                          (2 + fields.text.size() + fields.enterData.size() + 1) / 2;
  const bool linked = !fields.linkages.empty();
  e.display(0, linked ? static_cast<std::uint16_t>(own - 16) : 0, linked ? 0x0800 : 0, 0);
  e.word(static_cast<std::uint16_t>(fields.font | (fields.justification << 8)));
  e.int32(fields.lengthMult).int32(fields.heightMult);
  if (threeD)
    for (std::int32_t q : fields.quaternion)
      e.int32(q);
  else
    e.int32(fields.angle);
  for (std::int32_t c : fields.origin)
    e.int32(c);
  std::vector<std::uint8_t> bytes = {
    static_cast<std::uint8_t>(fields.storedLength >= 0 ? fields.storedLength : int(fields.text.size())),
    static_cast<std::uint8_t>(fields.enterData.size() / 3)};
  bytes.insert(bytes.end(), fields.text.begin(), fields.text.end());
  bytes.insert(bytes.end(), fields.enterData.begin(), fields.enterData.end());
  e.bytes(bytes);
  if (e.size() != own)
    ADD_FAILURE() << "text layout " << e.size() << " words, expected " << own;
  e.words(fields.linkages);
  e.done();
}

struct NodeFields
{
  std::uint16_t count = 0;                // the components that follow
  std::int16_t number = 0;
  std::uint16_t lengths = 0x0A20;         // most characters (low byte), most used
  std::uint8_t font = 5;
  std::uint8_t justification = 2;
  std::int32_t lineSpacing = 300;
  std::int32_t lengthMult = 400;
  std::int32_t heightMult = 500;
  std::int32_t angle = 0;                 // 2D, 1/360000 degree
  std::vector<std::int32_t> quaternion;   // 3D, four values
  std::vector<std::int32_t> origin = {7, 8};
};

// A text node (type 7) of `fields`, appended to `file`; its components are
// the elements appended after it, marked complex.
inline void addNode(V7FileBuilder& file, const NodeFields& fields)
{
  auto e = file.element(7, 1);
  e.range(0, 0, 0, 10, 10, 0).display(0, 0, 0, 0);
  e.word(0).word(fields.count).word(static_cast<std::uint16_t>(fields.number)).word(fields.lengths);
  e.word(static_cast<std::uint16_t>(fields.font | (fields.justification << 8)));
  e.int32(fields.lineSpacing).int32(fields.lengthMult).int32(fields.heightMult);
  if (fields.quaternion.empty())
    e.int32(fields.angle);
  for (std::int32_t q : fields.quaternion)
    e.int32(q);
  for (std::int32_t c : fields.origin)
    e.int32(c);
  e.done();
}

// The tree of a file, read as the module reads one; `dropped` gets the
// elements a parse error dropped.
inline std::unique_ptr<CIsffRecordsList> readTree(const V7FileBuilder& file, OdUInt32* dropped = nullptr)
{
  const std::vector<std::uint8_t> bytes = file.bytes();
  CIsffInStream in(bytes.data(), bytes.size());
  std::unique_ptr<CIsffRecordsList> list(new CIsffRecordsList());
  I_dgLibraryImpl::readRecords(in, -1, list.get(), -1, nullptr, true);
  if (dropped)
    *dropped = in.droppedElements();
  return list;
}

// The records of one type at every depth, in file order.
inline void collect(I_dgRecordsList* list, OdUInt16 type, std::vector<CRecHeader*>& out)
{
  if (!list)
    return;
  for (OdUInt32 i = 0; i < list->getCount(); ++i)
  {
    CRecHeader* r = list->getAt(i);
    if (!r)
      continue;
    if (r->getType() == type)
      out.push_back(r);
    collect(r->getRecordsList(), type, out);
  }
}

inline OdResult codeOf(const std::function<void()>& f)
{
  try
  {
    f();
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  return eOk;
}
} // namespace v7text
