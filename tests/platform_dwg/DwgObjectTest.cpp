// Object map and object decoding on fixtures built in test code.
#include <gtest/gtest.h>

#include <cstdint>

#include "DwgTestBits.h"
#include "OdError.h"
#include "dwg/DwgCompression.h"
#include "dwg/DwgDrawing.h"

namespace {

// One object map block: big-endian size (counting itself), the pairs, a
// big-endian CRC of size and pairs.
void appendMapBlock(std::vector<OdUInt8>& section, const std::vector<std::pair<OdUInt64, OdInt64>>& deltas,
                    bool breakCrc = false)
{
  TestBitWriter pairs;
  for (const auto& d : deltas)
  {
    pairs.umc(d.first);
    pairs.mc(d.second);
  }
  const std::size_t start = section.size();
  const std::size_t size = pairs.bytes().size() + 2;
  section.push_back(static_cast<OdUInt8>(size >> 8));
  section.push_back(static_cast<OdUInt8>(size & 0xFF));
  section.insert(section.end(), pairs.bytes().begin(), pairs.bytes().end());
  OdUInt16 crc = dwgCrc16(0xC0C1, section.data() + start, size);
  if (breakCrc)
    crc ^= 1;
  section.push_back(static_cast<OdUInt8>(crc >> 8));
  section.push_back(static_cast<OdUInt8>(crc & 0xFF));
}

void appendMapEnd(std::vector<OdUInt8>& section)
{
  section.insert(section.end(), {0x00, 0x02, 0x00, 0x00});
}

TEST(DwgObjectMap, DeltasRestartInEveryBlock)
{
  std::vector<OdUInt8> section;
  appendMapBlock(section, {{1, 100}, {2, 50}, {0x7F, -20}});
  appendMapBlock(section, {{0x200, 5000}, {1, 300}});
  appendMapEnd(section);
  std::vector<std::string> problems;
  const std::map<OdUInt64, OdUInt64> map = DwgDrawing::readObjectMap(section, problems);
  const std::map<OdUInt64, OdUInt64> expected = {{1, 100}, {3, 150}, {0x82, 130}, {0x200, 5000}, {0x201, 5300}};
  EXPECT_EQ(map, expected);
  EXPECT_TRUE(problems.empty());
}

TEST(DwgObjectMap, DamageIsNotedAndTheRestKept)
{
  struct Case
  {
    const char* name;
    std::vector<OdUInt8> section;
    std::size_t entries;
  };
  std::vector<Case> cases;
  {
    Case c{"bad CRC", {}, 2};
    appendMapBlock(c.section, {{1, 10}, {1, 10}}, true);
    appendMapEnd(c.section);
    cases.push_back(c);
  }
  {
    Case c{"negative offset", {}, 1};
    appendMapBlock(c.section, {{1, 10}, {1, -50}});
    appendMapEnd(c.section);
    cases.push_back(c);
  }
  {
    Case c{"handle listed twice", {}, 1};
    appendMapBlock(c.section, {{5, 10}});
    appendMapBlock(c.section, {{5, 20}});
    appendMapEnd(c.section);
    cases.push_back(c);
  }
  {
    Case c{"block longer than the section", {}, 1};
    appendMapBlock(c.section, {{1, 10}});
    c.section.insert(c.section.end(), {0x07, 0xF0, 0x01, 0x02});
    cases.push_back(c);
  }
  {
    Case c{"entry cut short", {}, 1};
    appendMapBlock(c.section, {{1, 10}});
    // A block whose last entry's offset has its continuation bit set.
    const std::size_t start = c.section.size();
    c.section.insert(c.section.end(), {0x00, 0x05, 0x01, 0x02, 0x83});
    const OdUInt16 crc = dwgCrc16(0xC0C1, c.section.data() + start, 5);
    c.section.push_back(static_cast<OdUInt8>(crc >> 8));
    c.section.push_back(static_cast<OdUInt8>(crc & 0xFF));
    appendMapEnd(c.section);
    cases.push_back(c);
  }
  {
    // Past the sum that leaves 64 bits nothing of the block is taken: the
    // steps after it would wrap back into offsets and handles that look
    // sound.
    Case c{"offset sum beyond 64 bits", {}, 1};
    appendMapBlock(c.section, {{1, 10}, {1, INT64_MAX}, {1, -20}, {1, -20}});
    appendMapEnd(c.section);
    cases.push_back(c);
  }
  {
    Case c{"handle sum beyond 64 bits", {}, 1};
    appendMapBlock(c.section, {{~OdUInt64(0), 10}, {2, 10}});
    appendMapEnd(c.section);
    cases.push_back(c);
  }
  for (const Case& c : cases)
  {
    std::vector<std::string> problems;
    const auto map = DwgDrawing::readObjectMap(c.section, problems);
    EXPECT_EQ(map.size(), c.entries) << c.name;
    EXPECT_FALSE(problems.empty()) << c.name;
  }
}

// A LINE of a 2000 file: size, then type, data size in bits, handle, no
// extended data, common entity data, the line, and the handle stream with
// its layer.
std::vector<OdUInt8> lineObject(OdUInt64 handle, bool truncate = false)
{
  TestBitWriter data;
  data.bs(0x13);
  const std::size_t sizeAt = data.bitCount();
  data.rl(0);                                       // patched below
  data.handle(0, handle);
  data.bs(0);                                       // no extended data
  data.bit(false);                                  // no graphics
  data.bits(2, 2);                                  // model space: no owner handle
  data.bl(0);                                       // reactors
  data.bit(true);                                   // no links
  data.bs(256);                                     // colour by layer
  data.bd(1.0);                                     // line type scale
  data.bits(0, 2);                                  // line type by layer
  data.bits(0, 2);                                  // plot style by layer
  data.bs(0);                                       // visible
  data.rc(29);                                      // line weight by layer
  data.bit(false);                                  // not flat: z values follow
  data.rd(1.0);
  data.bits(3, 2);
  data.rd(4.0);                                     // end x as a full double
  data.rd(2.0);
  data.bits(0, 2);                                  // end y = start y
  data.rd(3.0);
  data.bits(3, 2);
  data.rd(-3.0);
  data.bit(true);                                   // no thickness
  data.bit(true);                                   // default extrusion
  const std::size_t handlesAt = data.bitCount();
  data.handle(3, 0);                                // no extension dictionary
  data.handle(5, 0x10);                             // layer
  std::vector<OdUInt8> bytes = data.bytes();
  for (int i = 0; i < 4; ++i)
  {
    // The data size is stored bit-aligned after the 10-bit type.
    const OdUInt32 v = static_cast<OdUInt32>(handlesAt);
    for (int b = 0; b < 8; ++b)
    {
      const std::size_t bit = sizeAt + i * 8 + b;
      const bool on = (v >> (i * 8 + 7 - b)) & 1;
      if (on)
        bytes[bit / 8] |= static_cast<OdUInt8>(0x80 >> (bit % 8));
    }
  }
  if (truncate)
    bytes.resize(bytes.size() / 2);
  std::vector<OdUInt8> object;
  object.push_back(static_cast<OdUInt8>(bytes.size()));  // MS size: one 16-bit word
  object.push_back(0);
  object.insert(object.end(), bytes.begin(), bytes.end());
  object.push_back(0);                              // CRC, not checked
  object.push_back(0);
  return object;
}

TEST(DwgObjectReader, DecodesALineWithItsCommonData)
{
  std::vector<OdUInt8> section(7, 0);               // the object sits at offset 7
  const std::vector<OdUInt8> line = lineObject(0x2A);
  section.insert(section.end(), line.begin(), line.end());
  const DwgObject o = DwgDrawing::readObject(section, 7, DwgVersion::kR2000, CP_ANSI_1252, {});
  EXPECT_EQ(o.problem, "");
  EXPECT_EQ(o.handle, 0x2Au);
  EXPECT_EQ(o.dxfName, "LINE");
  EXPECT_TRUE(o.isEntity);
  EXPECT_TRUE(o.decoded);
  EXPECT_EQ(o.entityMode, 2);
  EXPECT_EQ(o.layer, 0x10u);
  EXPECT_EQ(o.color.index, 256);
  EXPECT_EQ(o.lineWeight, -1);
  std::map<int, std::string> groups;
  for (const DwgGroup& g : o.groups)
    groups[g.code] = g.value;
  EXPECT_EQ(groups[10], "1");
  EXPECT_EQ(groups[20], "2");
  EXPECT_EQ(groups[30], "3");
  EXPECT_EQ(groups[11], "4");
  EXPECT_EQ(groups[21], "2");
  EXPECT_EQ(groups[31], "-3");
  EXPECT_EQ(groups[230], "1");
}

TEST(DwgObjectReader, DamagedObjectsFailOrStayAsStored)
{
  const std::vector<OdUInt8> line = lineObject(0x2A, true);
  // Cut in half, the object's size no longer fits the section.
  EXPECT_THROW(DwgDrawing::readObject(line, 0, DwgVersion::kR2000, CP_ANSI_1252, {}), OdError);
  // An offset outside the section.
  const std::vector<OdUInt8> whole = lineObject(0x2A);
  EXPECT_THROW(DwgDrawing::readObject(whole, whole.size(), DwgVersion::kR2000, CP_ANSI_1252, {}), OdError);
  // A size beyond the section's end.
  std::vector<OdUInt8> oversized = whole;
  oversized[0] = 0xFF;
  oversized[1] = 0x7F;
  EXPECT_THROW(DwgDrawing::readObject(oversized, 0, DwgVersion::kR2000, CP_ANSI_1252, {}), OdError);
  // A body that claims more than it holds is kept as stored, with the reason.
  std::vector<OdUInt8> badBody = whole;
  badBody.resize(badBody.size() - 12);              // drop the line's last values and the handles
  badBody[0] = static_cast<OdUInt8>(badBody.size() - 2);
  try
  {
    const DwgObject o = DwgDrawing::readObject(badBody, 0, DwgVersion::kR2000, CP_ANSI_1252, {});
    EXPECT_FALSE(o.decoded);
    EXPECT_TRUE(o.bodyError);
    EXPECT_FALSE(o.problem.empty());
    EXPECT_EQ(o.data.size(), badBody.size() - 2);
  }
  catch (const OdError&)
  {
    // Failing in the common data is as good: nothing is read past the end.
  }
}

TEST(DwgObjectReader, UnknownClassesBecomeProxiesWithTheirBytes)
{
  TestBitWriter data;
  data.bs(501);                                     // the second class of the list
  data.rl(0);                                       // no handle stream: the class is not decoded
  data.handle(0, 0x99);
  data.bs(0);
  data.rc(0xAB);
  std::vector<OdUInt8> section;
  section.push_back(static_cast<OdUInt8>(data.bytes().size()));
  section.push_back(0);
  section.insert(section.end(), data.bytes().begin(), data.bytes().end());
  DwgClass first;
  first.number = 500;
  first.dxfName = "FIRSTCLASS";
  DwgClass second;
  second.number = 501;
  second.dxfName = "ACME_WIDGET";
  second.isEntity = false;
  const DwgObject o = DwgDrawing::readObject(section, 0, DwgVersion::kR2000, CP_ANSI_1252, {first, second});
  EXPECT_EQ(o.handle, 0x99u);
  EXPECT_EQ(o.dxfName, "ACME_WIDGET");
  EXPECT_FALSE(o.decoded);
  EXPECT_EQ(o.data.size(), data.bytes().size());
}

} // namespace
