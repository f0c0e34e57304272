// Linkage objects handed to a graphic element are stored as whole
// linkages: sized and padded as their header says, and kept when the
// element's record is written and read again.
#include <gtest/gtest.h>

#include "elements/DgElement.h"
#include "extensions/DgExtensionClasses.h"
#include "geometry/DgLinearElements.h"
#include "record/DgElementRecord.h"
#include "module/DgModule.h"
#include "OdError.h"

namespace
{
class DgLinkageObjectAdd : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

OdDgElementPtr readBack(const OdDgElement& e)
{
  OdDgByteArray bytes;
  e.writeRecord(bytes);
  OdDgRecordKey key;
  key.read(bytes.data(), bytes.size(), 0);
  OdDgElementPtr back = OdDgElement::cast(OdDgLine2d::desc()->create().get());
  back->readRecord(key, bytes.data(), static_cast<OdUInt32>(bytes.size()));
  return back;
}
} // namespace

TEST_F(DgLinkageObjectAdd, ANewLinkageObjectIsStoredWholeAndSurvivesTheRecord)
{
  OdSmartPtr<OdDgLine2d> line = OdDgLine2d::createObject();
  line->setStartPoint(OdGePoint2d(0, 0));
  line->setEndPoint(OdGePoint2d(1, 1));
  // A record as a file gives it, so that only a change rewrites it.
  OdDgElementPtr read = readBack(*line);
  OdDgLine2d* e = dynamic_cast<OdDgLine2d*>(read.get());
  ASSERT_NE(e, nullptr);
  for (bool notify : {false, true})
  {
    SCOPED_TRACE(notify);
    const OdUInt32 key = notify ? 8 : 7;
    OdDgStringLinkagePtr s = OdDgStringLinkage::createObject(static_cast<OdUInt16>(key));
    ASSERT_FALSE(s.isNull());
    s->setString(OdString("abc"));
    ASSERT_EQ(e->addLinkage(0x56D2, s.get(), notify), eOk);
    EXPECT_EQ(e->getStringLinkageText(key), OdString("abc"));
  }
  OdDgElementPtr back = readBack(*e);
  EXPECT_EQ(back->getStringLinkageText(7), OdString("abc"));
  EXPECT_EQ(back->getStringLinkageText(8), OdString("abc"));
  EXPECT_EQ(back->linkages().linkages(0x56D2).size(), 2u);
}

TEST_F(DgLinkageObjectAdd, TheFormFollowsTheIdAndTheDataFillTheirHeader)
{
  OdSmartPtr<OdDgLine2d> line = OdDgLine2d::createObject();
  // A linkage without user data: its header word, then six bytes.
  const OdDgLinkageBytes plain = {0x00, 0x00, 0x0D, 0x00, 0x30, 0x01, 0x03, 0x01};
  OdDgAttributeLinkagePtr headerOnly = OdDgAttributeLinkage::createFromRawData(plain.data(), plain.size());
  ASSERT_FALSE(headerOnly.isNull());
  OdDgStringLinkagePtr text = OdDgStringLinkage::createObject(3);
  ASSERT_FALSE(text.isNull());
  text->setString(OdString("abcde"));
  struct Case
  {
    const OdDgAttributeLinkage* linkage;
    OdUInt16 id;
    OdResult result;
  } cases[] = {
    {headerOnly.get(), 0, eOk},
    {text.get(), 0, eInvalidInput}, // user data has no header-only form
    {text.get(), 0x56D2, eOk},
    {nullptr, 0x56D2, eInvalidInput},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(line->addLinkage(c.id, c.linkage, false), c.result);
  }
  ASSERT_EQ(line->linkages().linkages(0).size(), 1u);
  EXPECT_EQ(*line->linkages().linkages(0).front(), plain);
  ASSERT_EQ(line->linkages().linkages(0x56D2).size(), 1u);
  const OdDgLinkageBytes& stored = *line->linkages().linkages(0x56D2).front();
  // Sized in whole 8-byte units, zero-filled behind the data.
  EXPECT_EQ(stored.size() % 8, 0u);
  EXPECT_EQ(stored.size(), OdDgLinkageHeader::encodedSize(static_cast<OdUInt16>(stored[0] | stored[1] << 8)));
  EXPECT_EQ(line->getStringLinkageText(3), OdString("abcde"));
  OdDgElementPtr back = readBack(*line);
  EXPECT_EQ(back->getStringLinkageText(3), OdString("abcde"));
  EXPECT_EQ(*back->linkages().linkages(0x56D2).front(), stored);
}
