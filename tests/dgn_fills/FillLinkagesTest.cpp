// The fill family: the kind chosen by its words, each kind's values, the
// gradient's key completion and colour order, bytes kept until an edit, and
// short or unknown linkages left as proxies.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "registry/DgExtensionRegistries.h"
#include "extensions/DgXAttributeCreation.h"
#include "linkages/DgFillLinkages.h"
#include "module/DgModule.h"
#include "OdError.h"

namespace
{
// Builds raw linkages of id 0x41, reads them through the factory and checks the fields by a
// dynamic_cast to the Impl class of the kind. A linkage that was read answers its own bytes until
// a setter runs; after that its data is written from the fields. Data that has a kind word but
// cannot be read into fields still reports a class of the family, but is no Impl object and keeps
// its bytes.
typedef std::vector<OdUInt8> Bytes;

class FillLinkages : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

void put16(Bytes& b, OdUInt16 v)
{
  b.push_back(static_cast<OdUInt8>(v));
  b.push_back(static_cast<OdUInt8>(v >> 8));
}
void put32(Bytes& b, OdUInt32 v)
{
  for (int i = 0; i < 4; ++i)
    b.push_back(static_cast<OdUInt8>(v >> (8 * i)));
}
void put64(Bytes& b, OdUInt64 v)
{
  for (int i = 0; i < 8; ++i)
    b.push_back(static_cast<OdUInt8>(v >> (8 * i)));
}
// The bit pattern is copied with memcpy and then written low byte first, so the bytes are the same
// whatever the byte order of the host.
void putD(Bytes& b, double d)
{
  OdUInt64 v;
  std::memcpy(&v, &d, 8);
  put64(b, v);
}

// A whole linkage of `data` (padded to whole words) under id 0x41.
Bytes linkage(Bytes data)
{
  if (data.size() % 2)
    data.push_back(0);
  Bytes b = {static_cast<OdUInt8>(data.size() / 2), 0x10, 0x41, 0x00};
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

OdDgAttributeLinkagePtr read(const Bytes& raw)
{
  return odDgCreateLinkage(raw.data(), raw.size());
}

Bytes dataOf(const OdDgAttributeLinkage& l)
{
  OdDgLinkageBytes d;
  l.getData(d);
  return Bytes(d.begin(), d.end());
}

// The fixed part is 36 bytes: white at 12, the key count at 28, the flags at 32. Each key then
// takes 16 bytes, with its position at 0 and its colour at 8, so the first colour lies at 44.
Bytes gradientData(double white, const std::vector<std::pair<double, OdUInt32>>& keys, OdUInt32 flags = 0)
{
  Bytes d;
  put16(d, 8);
  put16(d, 1);
  putD(d, 0.5);
  putD(d, white);
  putD(d, 0.0);
  put16(d, static_cast<OdUInt16>(keys.size()));
  put16(d, 2);
  put32(d, flags);
  for (const auto& k : keys)
  {
    putD(d, k.first);
    put32(d, k.second);
    put32(d, 0);
  }
  return d;
}
} // namespace

TEST_F(FillLinkages, FixedKindsReadWriteAndKeepTheirBytes)
{
  OdSmartPtr<OdDgFillColorLinkageImpl> fill = OdDgFillColorLinkageImpl::createObject();
  fill->setFillColor(5);
  EXPECT_EQ(dataOf(*fill), (Bytes{8, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0}));
  // 4 header bytes and 12 data bytes.
  EXPECT_EQ(fill->getHeader(true).getSizeInBytes(), 16u);

  // Second word 2 is a fill colour too; an edit writes second word 0.
  Bytes d = {8, 0, 2, 0, 7, 0, 0, 0, 9, 9, 9, 9};
  OdDgAttributeLinkagePtr l = read(linkage(d));
  OdDgFillColorLinkageImpl* f = dynamic_cast<OdDgFillColorLinkageImpl*>(l.get());
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->getFillColor(), 7u);
  EXPECT_EQ(dataOf(*f), d); // unedited: as read
  // The edit writes the whole data anew, so the trailing 9s become 0 along with the second word.
  f->setFillColor(6);
  EXPECT_EQ(dataOf(*f), (Bytes{8, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0}));

  // Internal material: the mode is the kind word minus 12.
  d.clear();
  put16(d, 13);
  put16(d, 1);
  put64(d, 0x1234);
  l = read(linkage(d));
  OdDgInternalMaterialLinkageImpl* m = dynamic_cast<OdDgInternalMaterialLinkageImpl*>(l.get());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->getMaterialMode(), 1u);
  EXPECT_EQ(m->getMaterialId(), 0x1234u);
  // A mode above 2 is held at 2, so the kind word becomes 12 + 2 = 14.
  m->setMaterialMode(7);
  EXPECT_EQ(m->getMaterialMode(), 2u);
  EXPECT_EQ(dataOf(*m)[0], 14);

  // Transparency: a value that is no number reads as 0.
  d.clear();
  put16(d, 9);
  put16(d, 1);
  putD(d, std::numeric_limits<double>::quiet_NaN());
  l = read(linkage(d));
  OdDgTransparencyLinkageImpl* t = dynamic_cast<OdDgTransparencyLinkageImpl*>(l.get());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->getTransparency(), 0.0);

  // Display style: second word and extra value go back as read.
  d.clear();
  put16(d, 16);
  put16(d, 5);
  put32(d, 3);
  put32(d, 0xABCDEF01);
  l = read(linkage(d));
  OdDgDisplayStyleLinkageImpl* s = dynamic_cast<OdDgDisplayStyleLinkageImpl*>(l.get());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->getDisplayStyleId(), 3);
  // This kind keeps its other values through an edit: only byte 4, the low byte of the id, goes
  // from 3 to 4.
  s->setDisplayStyleId(4);
  Bytes expected = d;
  expected[4] = 4;
  EXPECT_EQ(dataOf(*s), expected);
}

TEST_F(FillLinkages, UnknownKindsAndShortLinkagesKeepTheirBytes)
{
  struct Case
  {
    Bytes data;
    // The descriptors are asked for inside the test, while the module runs.
    OdRxClass* cls;
  } cases[] = {
    {{10, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, OdDgInternalMaterialLinkage::desc()},
    {{17, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, OdDgInternalMaterialLinkage::desc()},
    {{8, 0, 0, 0, 5, 0}, OdDgFillColorLinkage::desc()},
    {{13, 0, 1, 0}, OdDgInternalMaterialLinkage::desc()},
    {{16, 0, 1, 0}, OdDgDisplayStyleLinkage::desc()},
    {{9, 0, 1, 0, 0, 0}, OdDgTransparencyLinkage::desc()},
    {{8, 0}, OdDgFillColorLinkage::desc()},
  };
  // Kinds 10 and 17 have full-length data but no fields to read; the other rows name a known kind
  // and break off before its value is whole.
  for (const Case& c : cases)
  {
    const Bytes raw = linkage(c.data);
    OdDgAttributeLinkagePtr l = read(raw);
    ASSERT_FALSE(l.isNull());
    EXPECT_EQ(l->isA(), c.cls) << int(c.data[0]);
    // Not read into fields: no typed object, every byte kept.
    EXPECT_EQ(dynamic_cast<OdDgFillColorLinkageImpl*>(l.get()), nullptr);
    EXPECT_EQ(dynamic_cast<OdDgInternalMaterialLinkageImpl*>(l.get()), nullptr);
    EXPECT_EQ(dataOf(*l), Bytes(raw.begin() + 4, raw.end()));
  }
  // Below the kind word: a proxy.
  const Bytes tiny = {0x00, 0x10, 0x41, 0x00};
  OdDgAttributeLinkagePtr p = read(tiny);
  ASSERT_FALSE(p.isNull());
  EXPECT_EQ(p->isA(), OdDgProxyLinkage::desc());
}

TEST_F(FillLinkages, GradientKeysAreCompletedAndColoursReordered)
{
  struct Case
  {
    const char* what;
    // The intensity gives the grey of an added end key: 0.5 * 255 = 127.5, cut to 127, is 0x7F in
    // each channel. A single key inside the range lends its own colour to both ends instead.
    double white;
    std::vector<std::pair<double, OdUInt32>> keys;
    std::vector<std::pair<double, OdUInt32>> expected;
  } cases[] = {
    {"no keys: black to white", 1.0, {}, {{0.0, 0x000000}, {1.0, 0xFFFFFF}}},
    {"one key at 0: grey of the white intensity", 0.5, {{0.0, 0x000000FF}}, {{0.0, 0xFF}, {1.0, 0x7F7F7F}}},
    {"one key inside", 1.0, {{0.4, 0x00030201}}, {{0.0, 0x020301}, {0.4, 0x020301}, {1.0, 0x020301}}},
    // Stored 11 22 33 00 is red 0x11, blue 0x22, green 0x33.
    {"colour bytes", 1.0, {{0.0, 0x00332211}, {1.0, 0x00332211}}, {{0.0, 0x223311}, {1.0, 0x223311}}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgAttributeLinkagePtr l = read(linkage(gradientData(c.white, c.keys)));
    OdDgGradientFillLinkageImpl* g = dynamic_cast<OdDgGradientFillLinkageImpl*>(l.get());
    ASSERT_NE(g, nullptr);
    // The count is asserted first because getKey raises for an index past the last key.
    ASSERT_EQ(g->getKeyCount(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i)
    {
      EXPECT_DOUBLE_EQ(g->getKey(static_cast<OdUInt32>(i)).position, c.expected[i].first);
      EXPECT_EQ(g->getKey(static_cast<OdUInt32>(i)).color, c.expected[i].second) << i;
    }
  }
  // Flags: bits 0 and 1 only, written back as 3; colours go back as stored.
  OdDgAttributeLinkagePtr l = read(linkage(gradientData(1.0, {{0.0, 0x00332211}, {1.0, 0x00332211}}, 0xFFFFFFFF)));
  OdDgGradientFillLinkageImpl* g = dynamic_cast<OdDgGradientFillLinkageImpl*>(l.get());
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(g->getInvertFlag());
  EXPECT_TRUE(g->getOutlineFlag());
  // Without an edit dataOf would answer the bytes as read, flags 0xFFFFFFFF included. Setting the
  // angle forces them to be written from the fields.
  g->setAngle(1.0);
  const Bytes written = dataOf(*g);
  // 52 bytes are the fixed part and one key, enough for the indexes used below.
  ASSERT_GE(written.size(), 36u + 16u);
  EXPECT_EQ(written[32], 3);
  EXPECT_EQ(written[33], 0);
  EXPECT_EQ(Bytes(written.begin() + 44, written.begin() + 48), (Bytes{0x11, 0x22, 0x33, 0x00}));
  // With two keys, index 2 is past the end: getKey raises, while setKeyColor answers false.
  // Removing one of the last two keys is refused as well.
  EXPECT_THROW(g->getKey(2), OdError);
  EXPECT_FALSE(g->setKeyColor(2, 1));
  EXPECT_FALSE(g->removeKey(0));

  // Keys cut off: the bytes stay a proxy.
  Bytes cut = gradientData(1.0, {{0.0, 1}, {1.0, 2}});
  // Two keys make 68 bytes; cutting 20 leaves 48, which ends inside the first key while the count
  // still says 2.
  cut.resize(cut.size() - 20);
  const Bytes raw = linkage(cut);
  OdDgAttributeLinkagePtr p = read(raw);
  ASSERT_FALSE(p.isNull());
  EXPECT_EQ(dynamic_cast<OdDgGradientFillLinkageImpl*>(p.get()), nullptr);
  EXPECT_EQ(p->isA(), OdDgGradientFillLinkage::desc());
  EXPECT_EQ(dataOf(*p), Bytes(raw.begin() + 4, raw.end()));
}
