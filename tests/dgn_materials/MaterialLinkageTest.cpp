// The material linkage: its 30-byte name field read word by word, the
// value and markers read only from linkages long enough to hold them, and
// stored bytes kept until an edit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "registry/DgExtensionRegistries.h"
#include "extensions/DgXAttributeCreation.h"
#include "linkages/DgMaterialLinkage.h"
#include "module/DgModule.h"

namespace
{
typedef std::vector<OdUInt8> Bytes;

class MaterialLinkage : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

// A whole linkage of `data` under a user-data header for id 0x4F5A.
Bytes linkage(const Bytes& data)
{
  Bytes b = {static_cast<OdUInt8>(data.size() / 2), 0x10, 0x5A, 0x4F};
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// Length word, name field, then `tail`.
Bytes data(OdUInt16 length, const std::string& nameBytes, const Bytes& tail)
{
  Bytes d = {static_cast<OdUInt8>(length), static_cast<OdUInt8>(length >> 8)};
  for (int i = 0; i < 30; ++i)
    d.push_back(i < static_cast<int>(nameBytes.size()) ? static_cast<OdUInt8>(nameBytes[i]) : 0);
  d.insert(d.end(), tail.begin(), tail.end());
  return d;
}

OdDgMaterialLinkageImpl* asMaterial(const OdDgAttributeLinkagePtr& l)
{
  return dynamic_cast<OdDgMaterialLinkageImpl*>(l.get());
}
} // namespace

TEST_F(MaterialLinkage, WritesTheNameFieldValueAndMarkers)
{
  OdSmartPtr<OdDgMaterialLinkageImpl> m = OdDgMaterialLinkageImpl::createObject();
  m->setName(OdString("Steel"));
  OdDgLinkageBytes got;
  m->getData(got);
  const Bytes expected = data(5, "Steel", {0, 0, 0, 0, 0x17, 0x10, 0x5A, 0x4F, 0xA0, 0xEB, 0x20, 0x00});
  EXPECT_EQ(Bytes(got.begin(), got.end()), expected);
  EXPECT_EQ(m->getHeader(true).getSizeInBytes(), 48u);

  // Read back: a 48-byte linkage has its markers unread (the defaults).
  const Bytes raw = linkage(expected);
  OdDgAttributeLinkagePtr l = odDgCreateLinkage(raw.data(), raw.size());
  ASSERT_NE(asMaterial(l), nullptr);
  EXPECT_EQ(std::string(asMaterial(l)->getName().toUtf8()), "Steel");
  EXPECT_EQ(asMaterial(l)->getMaterialValue(), 0);

  // Names keep 29 characters; the 30th byte is 0.
  m->setName(OdString("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"));
  EXPECT_EQ(m->getName().getLength(), 29);
  m->getData(got);
  EXPECT_EQ(got[0], 29);
  EXPECT_EQ(got[2 + 28], '2');
  EXPECT_EQ(got[2 + 29], 0);
}

TEST_F(MaterialLinkage, ReadsWhatTheLinkageLengthHolds)
{
  struct Case
  {
    const char* what;
    Bytes raw;
    const char* name;
    OdUInt16 value;
  } cases[] = {
    // The word holding bytes 2 and 3 is taken whole because 2 <= 3.
    {"length 3 takes two words", linkage(data(3, "ABCX", {0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0})), "ABCX", 7},
    {"length 0 still takes the first word", linkage(data(0, "AB", {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0})), "AB", 1},
    {"zero bytes are skipped", linkage(data(6, std::string("A\0B\0C", 5), {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0})),
     "ABC", 2},
    {"a negative length admits every word",
     linkage(data(0xFFFF, std::string(28, '\0') + "Z", {0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0})), "Z", 3},
    {"40 bytes: value not stored", linkage(data(5, "Brass", {9, 9})), "Brass", 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgAttributeLinkagePtr l = odDgCreateLinkage(c.raw.data(), c.raw.size());
    ASSERT_NE(asMaterial(l), nullptr);
    EXPECT_EQ(std::string(asMaterial(l)->getName().toUtf8()), c.name);
    EXPECT_EQ(asMaterial(l)->getMaterialValue(), c.value);
    // Unedited, the bytes go back as they came.
    OdDgLinkageBytes back;
    l->getData(back);
    EXPECT_EQ(Bytes(back.begin(), back.end()), Bytes(c.raw.begin() + 4, c.raw.end()));
  }

  // A 56-byte linkage restores its markers, and an edit writes them.
  const Bytes raw = linkage(data(4, "Wood", {1, 0, 5, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0, 0, 0, 0}));
  OdDgAttributeLinkagePtr l = odDgCreateLinkage(raw.data(), raw.size());
  ASSERT_NE(asMaterial(l), nullptr);
  asMaterial(l)->setMaterialValue(6);
  OdDgLinkageBytes back;
  l->getData(back);
  EXPECT_EQ(Bytes(back.begin(), back.end()), data(4, "Wood", {1, 0, 6, 0, 1, 2, 3, 4, 5, 6, 7, 8}));

  // Too short for its name field: a material linkage that keeps its bytes.
  const Bytes shortRaw = {0x02, 0x10, 0x5A, 0x4F, 0x03, 0x00, 0x41, 0x42};
  OdDgAttributeLinkagePtr s = odDgCreateLinkage(shortRaw.data(), shortRaw.size());
  ASSERT_FALSE(s.isNull());
  EXPECT_EQ(s->getPrimaryId(), 0x4F5A);
  s->getData(back);
  EXPECT_EQ(Bytes(back.begin(), back.end()), Bytes(shortRaw.begin() + 4, shortRaw.end()));
}
