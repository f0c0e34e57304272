// The clip volume settings and section clip data extension X-attributes,
// by fixtures and over the drawings' ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../dgn_common/DgnV8TestFiles.h"
#include "DgDatabase.h"
#include "DgElement.h"
#include "DgExtensionRegistries.h"
#include "DgHostAppServices.h"
#include "DgModule.h"
#include "DgXAttributesClip.h"

namespace
{
typedef std::vector<OdUInt8> Bytes;

class DgClipXAttributes : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

Bytes words(std::initializer_list<OdUInt32> ws)
{
  Bytes out;
  for (OdUInt32 w : ws)
    for (int i = 0; i < 4; ++i)
      out.push_back(static_cast<OdUInt8>(w >> (8 * i)));
  return out;
}

template <class T>
OdSmartPtr<T> made(const Bytes& data)
{
  OdDgXAttributePtr x = odDgCreateXAttribute(T::kHandlerId, 0, data.data(), data.size());
  OdSmartPtr<T> t = T::cast(x.get());
  EXPECT_FALSE(t.isNull());
  return t;
}
} // namespace

TEST_F(DgClipXAttributes, ClipVolumeGroupsStoreTheirFlagsInverted)
{
  OdDgClipVolumeSettingsXAttributePtr c = OdDgClipVolumeSettingsXAttribute::createObject();
  const OdUInt32 none = 0xFFFFFFFFu;
  EXPECT_EQ(c->getData(), words({0, 1, none, 1, none, 0, none, 6, none}));

  OdDgClipVolumeSettingsXAttributePtr r = made<OdDgClipVolumeSettingsXAttribute>(words({9, 7, 12, 0, 3, 1, 4, 6, 5}));
  EXPECT_TRUE(r->getFirstFlag(1));
  EXPECT_FALSE(r->getSecondFlag(1));
  EXPECT_FALSE(r->getThirdFlag(1));
  EXPECT_EQ(r->getStyleId(1), 12);
  EXPECT_FALSE(r->getFirstFlag(2));
  EXPECT_TRUE(r->getThirdFlag(2));
  EXPECT_EQ(r->getStyleId(4), 5);
  EXPECT_FALSE(r->getFirstFlag(5));
  EXPECT_EQ(r->getStyleId(0), -1);
  r->setStyleId(5, 1);
  EXPECT_EQ(r->getData(), words({9, 7, 12, 0, 3, 1, 4, 6, 5}));
  r->setSecondFlag(2, false);
  EXPECT_EQ(r->getData(), words({0, 7, 12, 2, 3, 1, 4, 6, 5}));

  // Cut short: the groups before the cut are read.
  OdDgClipVolumeSettingsXAttributePtr cut = made<OdDgClipVolumeSettingsXAttribute>(words({0, 7, 3, 0}));
  EXPECT_EQ(cut->getStyleId(1), 3);
  EXPECT_TRUE(cut->getFirstFlag(2));
}

TEST_F(DgClipXAttributes, SectionClipExtensionsHoldTwoVectors)
{
  OdDgSectionClipDataExtXAttributePtr s = OdDgSectionClipDataExtXAttribute::createObject();
  ASSERT_EQ(s->getData().size(), 48u);
  OdDgSectionClipDataExtXAttributePtr back = made<OdDgSectionClipDataExtXAttribute>(s->getData());
  EXPECT_TRUE(back->getExtVector1().isZeroLength());
  EXPECT_EQ(back->getExtVector2(), OdGeVector3d(1, 0, 0));
  s->setExtVector1(OdGeVector3d(2, 3, 4));
  EXPECT_EQ(made<OdDgSectionClipDataExtXAttribute>(s->getData())->getExtVector1(), OdGeVector3d(2, 3, 4));
}

TEST_F(DgClipXAttributes, ClipXAttributesOfTheDrawingsWriteBackFromTheirFields)
{
  if (dgntest::v8TestFiles().empty())
    GTEST_SKIP() << "no DGN V8 test data below " << VT_TESTDATA;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int seen = 0;
  for (const std::string& path : dgntest::v8TestFiles())
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path));
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      if (e.isNull())
        return;
      for (const OdDgXAttributeEntry& x : e->getAllXAttributes())
      {
        OdDgXAttributePtr made = odDgCreateXAttribute(x.handlerId, x.xAttributeId, x.data.data(), x.data.size());
        if (OdDgClipVolumeSettingsXAttributePtr c = OdDgClipVolumeSettingsXAttribute::cast(made.get()))
        {
          c->setStyleId(1, c->getStyleId(1));
          EXPECT_EQ(c->getData(), x.data);
          ++seen;
        }
        if (OdDgSectionClipDataExtXAttributePtr s = OdDgSectionClipDataExtXAttribute::cast(made.get()))
        {
          s->setExtVector1(s->getExtVector1());
          EXPECT_EQ(s->getData(), x.data);
          ++seen;
        }
      }
    });
  }
  EXPECT_GT(seen, 2);
}
