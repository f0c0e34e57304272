#include <gtest/gtest.h>

#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "module/DgModule.h"
#include "../dgn_testkit/ElementFixtures.h"

using namespace dgel;

namespace
{
class DgApplicationData : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

OdSmartPtr<OdDgApplicationData> newData()
{
  return OdSmartPtr<OdDgApplicationData>(OdDgApplicationData::desc()->create().get());
}
} // namespace

TEST_F(DgApplicationData, SignatureAndDataAreWrittenAndReadBack)
{
  OdSmartPtr<OdDgApplicationData> a = newData();
  EXPECT_EQ(a->getElementType(), 66);
  EXPECT_EQ(a->getLevelEntryId(), 20u);
  EXPECT_EQ(a->getSignature(), 0);
  a->setSignature(0x1234);
  ASSERT_EQ(a->setData(OdDgByteArray{1, 2, 3}), eOk);
  OdDgByteArray bytes;
  a->writeRecord(bytes);
  // Header, signature, the three bytes and one byte to an even size.
  ASSERT_EQ(bytes.size(), 36u + 2u + 4u);
  EXPECT_EQ(getU16(bytes, 36), 0x1234);
  EXPECT_EQ(getU32(bytes, 8), (bytes.size() - 4) / 2);

  OdDgRecordKey key;
  key.read(bytes.data(), bytes.size(), 0);
  OdSmartPtr<OdDgApplicationData> back = newData();
  back->readRecord(key, bytes.data(), static_cast<OdUInt32>(bytes.size()));
  EXPECT_EQ(back->getSignature(), 0x1234);
  EXPECT_EQ(back->getData(), (OdDgByteArray{1, 2, 3, 0}));

  // Data that the word counts cannot hold is refused.
  EXPECT_EQ(a->setData(OdDgByteArray(0x20000, 1)), eInvalidInput);
  EXPECT_EQ(a->getData().size(), 4u);
}

TEST_F(DgApplicationData, NewDataKeepsTheLinkagesBehindIt)
{
  OdSmartPtr<OdDgApplicationData> a = newData();
  a->setSignature(7);
  const OdUInt8 six[6] = {1, 2, 3, 4, 5, 6};
  ASSERT_EQ(a->addRawLinkage(0x56D2, six, 6), eOk);
  // Linkages added but not yet written survive new data too.
  ASSERT_EQ(a->setData(OdDgByteArray{5}), eOk);
  EXPECT_TRUE(a->hasLinkage(0x56D2));
  OdDgByteArray before;
  a->writeRecord(before);
  OdDgRecordKey key;
  key.read(before.data(), before.size(), 0);
  OdSmartPtr<OdDgApplicationData> b = newData();
  b->readRecord(key, before.data(), static_cast<OdUInt32>(before.size()));
  ASSERT_TRUE(b->hasLinkage(0x56D2));
  ASSERT_EQ(b->setData(OdDgByteArray(10, 9)), eOk);
  EXPECT_TRUE(b->hasLinkage(0x56D2));
  EXPECT_EQ(b->getSignature(), 7);
  EXPECT_EQ(b->getData(), OdDgByteArray(10, 9));
}

TEST_F(DgApplicationData, IdPathsAnswerTheirSignatureAndKeepTheStoredOne)
{
  OdSmartPtr<OdDgApplicationData> p(OdDgElementIdPath::desc()->create().get());
  EXPECT_EQ(p->getSignature(), 0x56E6);
  std::vector<OdUInt8> r = [] {
    std::vector<OdUInt8> b(40, 0);
    putU16(b, 4, 66);
    putU32(b, 8, 18);
    putU32(b, 12, 18);
    putU32(b, 16, 237);
    putU16(b, 36, 0x1111);                  // not the id path's signature
    return b;
  }();
  OdDgRecordKey key;
  key.read(r.data(), r.size(), 0);
  p->readRecord(key, r.data(), static_cast<OdUInt32>(r.size()));
  EXPECT_EQ(p->getSignature(), 0x56E6);
  p->setSignature(0x2222);
  OdDgByteArray out;
  p->writeRecord(out);
  EXPECT_EQ(out, r);
}

TEST_F(DgApplicationData, ApplicationDataOfTheTestFiles)
{
  if (v8Files().empty())
    GTEST_SKIP() << "no DGN V8 test data in " << v8Folder();
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int seen = 0;
  for (const std::string& path : v8Files())
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path));
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgApplicationData* a = dynamic_cast<OdDgApplicationData*>(stub.object.get());
      if (!a || dynamic_cast<OdDgElementIdPath*>(a))
        return;
      ++seen;
      const OdDgByteArray& r = a->recordBytes();
      ASSERT_GE(r.size(), 38u);
      // The signature follows the header, a complex record's count, a
      // display block and the extra word of header flag 0x4000.
      const OdUInt16 flags = getU16(r, 6);
      std::size_t at = 36 + ((flags & 0x2000) ? 4 : 0) + ((flags & 0x1000) ? 72 : 0) + ((flags & 0x4000) ? 4 : 0);
      ASSERT_GE(r.size(), at + 2);
      if (a->isA() == OdDgApplicationData::desc())
      {
        EXPECT_EQ(a->getSignature(), getU16(r, at));
      }
      const std::size_t fixedEnd = std::min<std::size_t>(r.size(), 2u * getU32(r, 12) + 4u);
      EXPECT_EQ(a->getData().size(), fixedEnd > at + 2 ? fixedEnd - at - 2 : 0u);
      // New data keeps the head and the linkages.
      OdSmartPtr<OdDgApplicationData> copy(a->isA()->create().get());
      copy->copyRecordFrom(*a);
      const std::size_t linkages = copy->linkages().size();
      ASSERT_EQ(copy->setData(OdDgByteArray{1, 2}), eOk);
      EXPECT_EQ(copy->getData(), (OdDgByteArray{1, 2}));
      EXPECT_EQ(copy->linkages().size(), linkages);
      EXPECT_TRUE(std::equal(r.begin() + 20, r.begin() + static_cast<std::ptrdiff_t>(at), copy->recordBytes().begin() + 20));
    });
  }
  EXPECT_GT(seen, 0);
}

// The path of an id path element lives in the first entry of its path
// dependency linkage: appending makes the linkage, edits keep one linkage,
// and the ids survive a write and a read.
TEST_F(DgApplicationData, IdPathsKeepTheirIdsInTheirPathLinkage)
{
  OdSmartPtr<OdDgElementIdPath> p(OdDgElementIdPath::desc()->create().get());
  EXPECT_EQ(p->getCount(), 0u);
  EXPECT_EQ(p->getAt(0), 0u);
  // Nothing to replace or remove in an empty path.
  p->setAt(9, 0);
  p->removeAt(0);
  EXPECT_FALSE(p->hasLinkage(0x56D0));

  p->append(0x21);
  EXPECT_EQ(p->getCount(), 1u);
  EXPECT_EQ(p->getAt(0), 0x21u);
  ASSERT_EQ(p->linkages().count(0x56D0), 1u);
  p->append(0x22);
  p->append(0x100000005ull);
  EXPECT_EQ(p->linkages().count(0x56D0), 1u);
  ASSERT_EQ(p->getCount(), 3u);
  // Values are handed out by their low 32 bits; past the end reads 0.
  EXPECT_EQ(p->getAt(2), 5u);
  EXPECT_EQ(p->getAt(5), 0u);

  OdDgByteArray bytes;
  p->writeRecord(bytes);
  OdDgRecordKey key;
  key.read(bytes.data(), bytes.size(), 0);
  OdSmartPtr<OdDgElementIdPath> back(OdDgElementIdPath::desc()->create().get());
  back->readRecord(key, bytes.data(), static_cast<OdUInt32>(bytes.size()));
  ASSERT_EQ(back->getCount(), 3u);
  EXPECT_EQ(back->getAt(0), 0x21u);
  EXPECT_EQ(back->getAt(1), 0x22u);
  EXPECT_EQ(back->getAt(2), 5u);

  back->removeAt(0);
  ASSERT_EQ(back->getCount(), 2u);
  EXPECT_EQ(back->getAt(0), 0x22u);
  back->setAt(0x40, 1);
  EXPECT_EQ(back->getAt(1), 0x40u);
  // An index outside the list changes nothing.
  back->setAt(0x41, 2);
  back->removeAt(7);
  ASSERT_EQ(back->getCount(), 2u);
  EXPECT_EQ(back->getAt(0), 0x22u);
  EXPECT_EQ(back->getAt(1), 0x40u);
  EXPECT_EQ(back->linkages().count(0x56D0), 1u);
}
