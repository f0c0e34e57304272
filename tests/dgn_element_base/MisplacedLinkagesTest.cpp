// Records whose attribute offset points past their end: some writers store
// registered applications so, counting a display block the record does not
// hold. Their linkages are read from where they fill the record's tail.
#include <gtest/gtest.h>

#include "elements/DgElement.h"
#include "module/DgModule.h"
#include "record/DgRecordView.h"
#include "tables/DgTableRecord.h"
#include "../dgn_testkit/ElementFixtures.h"

using namespace dgel;

namespace
{
OdDgTableRecordPtr newRegApp()
{
  return OdDgTableRecord::cast(OdDgRegAppTableRecord::desc()->create().get());
}

OdDgTableRecordPtr readBack(const OdDgByteArray& bytes)
{
  OdDgRecordKey key;
  key.read(bytes.data(), bytes.size(), 0);
  OdDgTableRecordPtr record = newRegApp();
  record->readRecord(key, bytes.data(), static_cast<OdUInt32>(bytes.size()));
  return record;
}
} // namespace

TEST(MisplacedLinkages, ARegisteredApplicationReadsItsNameAndWritesItBackOnce)
{
  OdDgModuleScope module;
  OdDgTableRecordPtr made = newRegApp();
  made->setName(OdString("SURVEY"));
  OdDgByteArray bytes;
  made->writeRecord(bytes);
  const std::size_t linkagesAt = OdDgRecordView(bytes).fieldsEnd();
  ASSERT_LT(linkagesAt, bytes.size());
  // The writer's quirk: an attribute offset 18 words past the words to
  // follow.
  const OdUInt32 words = getU32(bytes, 8);
  OdDgByteArray quirk = bytes;
  ASSERT_TRUE(OdDgRecordEditor(quirk).setAttributeOffset(words + 18));

  OdDgTableRecordPtr read = readBack(quirk);
  EXPECT_EQ(read->getName(), OdString("SURVEY"));
  // The header is mended to name the linkages' place.
  EXPECT_EQ(OdDgRecordView(read->recordBytes()).fieldsEnd(), linkagesAt);
  EXPECT_EQ(read->recordBytes().size(), quirk.size());

  // A renamed record keeps one name linkage, not the old bytes as well.
  read->setName(OdString("NORTH"));
  OdDgByteArray renamed;
  read->writeRecord(renamed);
  OdDgTableRecordPtr again = readBack(renamed);
  EXPECT_EQ(again->getName(), OdString("NORTH"));
  EXPECT_EQ(again->linkages().count(0x56D2), 1u);
  EXPECT_EQ(OdDgRecordView(renamed).fieldsEnd(), linkagesAt);
}

TEST(MisplacedLinkages, ATailNoLinkageFillsIsLeftAsItWas)
{
  OdDgModuleScope module;
  // Own fields only: the tail holds no linkage, so none is read and the
  // header stays as stored.
  OdDgTableRecordPtr made = newRegApp();
  OdDgByteArray bytes;
  made->writeRecord(bytes);
  bytes.resize(bytes.size() + 8, 0);
  ASSERT_TRUE(OdDgRecordEditor(bytes).setWordsToFollow(static_cast<OdUInt32>((bytes.size() - 4) / 2)));
  ASSERT_TRUE(OdDgRecordEditor(bytes).setAttributeOffset(getU32(bytes, 8) + 18));
  OdDgTableRecordPtr read = readBack(bytes);
  EXPECT_TRUE(read->getName().isEmpty());
  EXPECT_TRUE(read->linkages().empty());
  EXPECT_EQ(read->recordBytes(), bytes);
}
