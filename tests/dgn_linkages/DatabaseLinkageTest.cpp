// Database linkages: one class for ten primary ids, a fixed 16-byte form,
// a non-negative long value, and bytes kept as read until an edit.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "linkages/DgDatabaseLinkage.h"
#include "registry/DgExtensionRegistries.h"
#include "extensions/DgXAttributeCreation.h"
#include "module/DgModule.h"
#include "OdError.h"

namespace
{
typedef std::vector<OdUInt8> Bytes;

class DatabaseLinkage : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

OdResult codeOf(const std::function<void()>& f)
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

// A stored linkage: user-data header of 16 bytes for `id`, marker, word,
// long, trailing word.
Bytes stored(OdUInt16 id, OdUInt16 marker, OdUInt16 word, OdUInt32 value, OdUInt32 trailing)
{
  Bytes b = {0x06, 0x10, static_cast<OdUInt8>(id), static_cast<OdUInt8>(id >> 8)};
  for (OdUInt16 w : {marker, word})
  {
    b.push_back(static_cast<OdUInt8>(w));
    b.push_back(static_cast<OdUInt8>(w >> 8));
  }
  for (OdUInt32 d : {value, trailing})
    for (int i = 0; i < 4; ++i)
      b.push_back(static_cast<OdUInt8>(d >> (8 * i)));
  return b;
}
} // namespace

TEST_F(DatabaseLinkage, TypesAndPrimaryIds)
{
  const OdUInt16 ids[10] = {0x0F81, 0x0020, 0x3948, 0x3A77, 0x5E62, 0x5800, 0x6091, 0x71FB, 0x4F58, 0x1971};
  for (int type = 0; type < 10; ++type)
  {
    SCOPED_TRACE(type);
    OdSmartPtr<OdDgDBLinkageImpl> l = OdDgDBLinkageImpl::createObject(type);
    ASSERT_FALSE(l.isNull());
    EXPECT_EQ(l->getPrimaryId(), ids[type]);
    EXPECT_EQ(l->getDBType(), type);
    EXPECT_EQ(l->getWordValue(), 0);
    EXPECT_EQ(l->getLongValue(), 0);
    OdDgLinkageBytes data;
    l->getData(data);
    EXPECT_EQ(data, (OdDgLinkageBytes{0x81, 0x0F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    // The factory builds the typed object for every id.
    const Bytes raw = stored(ids[type], 0x0F81, 7, 9, 0xAABBCCDD);
    OdDgAttributeLinkagePtr read = odDgCreateLinkage(raw.data(), raw.size());
    OdDgDBLinkageImpl* db = dynamic_cast<OdDgDBLinkageImpl*>(read.get());
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->getDBType(), type);
    EXPECT_EQ(db->getWordValue(), 7);
    EXPECT_EQ(db->getLongValue(), 9);
  }
  EXPECT_EQ(codeOf([] { OdDgDBLinkageImpl::createObject(10); }), eIllegalEntityType);
  EXPECT_EQ(codeOf([] { OdDgDBLinkageImpl::createObject(-1); }), eIllegalEntityType);
}

TEST_F(DatabaseLinkage, ValuesEditsAndKeptBytes)
{
  // Read as fields only with the marker 3969 and a long of 0 or more; other
  // data stay a plain database linkage of their id with every byte kept.
  OdDgLinkageBytes data;
  struct Refused
  {
    const char* what;
    Bytes raw;
  } refused[] = {
    {"marker 0x1234", stored(0x3948, 0x1234, 1, 2, 0x01020304)},
    {"marker 0x0F80", stored(0x0020, 0x0F80, 5, 42, 0)},
    {"negative long", stored(0x5800, 0x0F81, 5, 0x80000000u, 0)},
  };
  for (const Refused& c : refused)
  {
    SCOPED_TRACE(c.what);
    OdDgAttributeLinkagePtr l = odDgCreateLinkage(c.raw.data(), c.raw.size());
    ASSERT_FALSE(l.isNull());
    EXPECT_EQ(dynamic_cast<OdDgDBLinkageImpl*>(l.get()), nullptr);
    EXPECT_EQ(l->isA(), OdDgDBLinkage::desc());
    EXPECT_EQ(l->getPrimaryId(), static_cast<OdUInt16>(c.raw[2] | (c.raw[3] << 8)));
    l->getData(data);
    EXPECT_EQ(data, OdDgLinkageBytes(c.raw.begin() + 4, c.raw.end()));
  }

  // A row read with the marker keeps its bytes until it is edited.
  const Bytes raw = stored(0x3948, 0x0F81, 1, 2, 0x01020304);
  OdDgAttributeLinkagePtr read = odDgCreateLinkage(raw.data(), raw.size());
  OdDgDBLinkageImpl* db = dynamic_cast<OdDgDBLinkageImpl*>(read.get());
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(db->getWordValue(), 1);
  EXPECT_EQ(db->getLongValue(), 2);
  db->getData(data);
  EXPECT_EQ(data, OdDgLinkageBytes(raw.begin() + 4, raw.end()));

  EXPECT_EQ(codeOf([&] { db->setLongValue(-1); }), eInvalidInput);
  EXPECT_EQ(db->getLongValue(), 2);
  db->setLongValue(0x7FFFFFFF);
  db->setWordValue(0xFFFF);
  db->getData(data);
  // The trailing word goes back as read.
  EXPECT_EQ(data, (OdDgLinkageBytes{0x81, 0x0F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x04, 0x03, 0x02, 0x01}));

  // Too short for its fields: still a database linkage, bytes kept.
  const Bytes shortRaw = {0x02, 0x10, 0x48, 0x39, 0x81, 0x0F, 0x01, 0x00};
  OdDgAttributeLinkagePtr s = odDgCreateLinkage(shortRaw.data(), shortRaw.size());
  ASSERT_FALSE(s.isNull());
  EXPECT_EQ(s->getPrimaryId(), 0x3948);
  s->getData(data);
  EXPECT_EQ(data, OdDgLinkageBytes(shortRaw.begin() + 4, shortRaw.end()));
}
