// The section clip keeps its switches, distances and placement in its clip
// data X-attributes, where the views that clip by it read them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "elements/DgElement.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "extensions/DgXAttributesClip.h"
#include "OdError.h"
#include "detailing/DgDetailingSymbolSectionClip.h"

namespace
{
class SectionClip : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();

  static OdDgSectionClipPtr newClip()
  {
    OdDgSectionClipPtr c = OdDgSectionClip::createObject();
    c->setOpenMode(kDgForWrite);
    return c;
  }
  // `db` written to a file and read into a new database.
  OdDgDatabasePtr saveAndRead(OdDgDatabase& db, const std::string& tag)
  {
    const std::string path = "/tmp/vt_dgn_sectionclip_" + tag + "_" + std::to_string(getpid()) + ".dgn";
    db.writeFile(OdString(path));
    OdDgDatabasePtr back = services->createDatabase();
    back->readFile(OdString(path));
    std::remove(path.c_str());
    return back;
  }
  // The first section clip of the database's models, among their graphic
  // elements (and, with `controlsToo`, their control elements).
  static OdDgSectionClipPtr firstClip(OdDgDatabase& db, bool controlsToo)
  {
    OdDgSectionClipPtr read;
    for (const OdDgModelPtr& m : db.models())
    {
      for (const OdDgElementId& id : m->graphicElementIds())
        if (read.isNull())
          read = OdDgSectionClip::cast(id.openObject().get());
      if (controlsToo)
        for (const OdDgElementId& id : m->controlElementIds())
          if (read.isNull())
            read = OdDgSectionClip::cast(id.openObject().get());
    }
    return read;
  }
  static OdDgSectionClipDataXAttributePtr data(const OdDgElement& e)
  {
    std::vector<OdDgXAttributePtr> all = e.getXAttributeObjects(OdDgSectionClipDataXAttribute::kHandlerId);
    EXPECT_EQ(1u, all.size());
    return all.empty() ? OdDgSectionClipDataXAttributePtr()
                       : OdDgSectionClipDataXAttributePtr(dynamic_cast<OdDgSectionClipDataXAttribute*>(all[0].get()));
  }
  static OdDgSectionClipDataExtXAttributePtr ext(const OdDgElement& e)
  {
    std::vector<OdDgXAttributePtr> all = e.getXAttributeObjects(OdDgSectionClipDataExtXAttribute::kHandlerId);
    EXPECT_EQ(1u, all.size());
    return all.empty()
               ? OdDgSectionClipDataExtXAttributePtr()
               : OdDgSectionClipDataExtXAttributePtr(dynamic_cast<OdDgSectionClipDataExtXAttribute*>(all[0].get()));
  }
};
} // namespace

TEST_F(SectionClip, ANewClipClipsNothingAndStandsAtTheOrigin)
{
  OdDgSectionClipPtr c = newClip();
  EXPECT_EQ(106, c->getElementType());
  EXPECT_FALSE(c->getAuxiliaryFlag() || c->getClipStart() || c->getClipEnd() || c->getClipUpper() ||
               c->getClipLower() || c->getClipFront() || c->getClipBack());
  EXPECT_EQ(0.0, c->getFrontDepth());
  EXPECT_EQ(0.0, c->getBackDepth());
  EXPECT_EQ(0.0, c->getUpperOffset());
  EXPECT_EQ(0.0, c->getLowerOffset());
  EXPECT_EQ(0.0, c->getLength());
  EXPECT_EQ(OdGePoint3d::kOrigin, c->getOrigin());
  EXPECT_TRUE(c->getRotation().isEqualTo(OdGeMatrix3d::kIdentity));
}

TEST_F(SectionClip, EachSwitchHasItsOwnBitOfTheFlagWord)
{
  const struct
  {
    const char* what;
    OdResult (OdDgSectionClip::*set)(bool);
    bool (OdDgSectionClip::*get)() const;
    OdUInt32 bit;
  } cases[] = {{"auxiliary", &OdDgSectionClip::setAuxiliaryFlag, &OdDgSectionClip::getAuxiliaryFlag, 0x40},
               {"start", &OdDgSectionClip::setClipStart, &OdDgSectionClip::getClipStart, 0x01},
               {"end", &OdDgSectionClip::setClipEnd, &OdDgSectionClip::getClipEnd, 0x02},
               {"front", &OdDgSectionClip::setClipFront, &OdDgSectionClip::getClipFront, 0x04},
               {"back", &OdDgSectionClip::setClipBack, &OdDgSectionClip::getClipBack, 0x08},
               {"upper", &OdDgSectionClip::setClipUpper, &OdDgSectionClip::getClipUpper, 0x10},
               {"lower", &OdDgSectionClip::setClipLower, &OdDgSectionClip::getClipLower, 0x20}};
  for (const auto& c : cases)
  {
    OdDgSectionClipPtr clip = newClip();
    ASSERT_EQ(eOk, ((*clip).*c.set)(true)) << c.what;
    EXPECT_TRUE(((*clip).*c.get)()) << c.what;
    EXPECT_EQ(c.bit, data(*clip)->getFlagWord()) << c.what;
    // The others stay off.
    int on = 0;
    for (const auto& other : cases)
      on += ((*clip).*other.get)() ? 1 : 0;
    EXPECT_EQ(1, on) << c.what;
    ASSERT_EQ(eOk, ((*clip).*c.set)(false)) << c.what;
    EXPECT_EQ(0u, data(*clip)->getFlagWord()) << c.what;
  }
}

TEST_F(SectionClip, DistancesGoToTheirPlacesAndTheTypeMarkComesOnce)
{
  OdDgSectionClipPtr c = newClip();
  ASSERT_EQ(eOk, c->setUpperOffset(1.5));
  ASSERT_EQ(eOk, c->setLowerOffset(-2.5));
  ASSERT_EQ(eOk, c->setFrontDepth(3.5));
  ASSERT_EQ(eOk, c->setBackDepth(-4.5));
  OdDgSectionClipDataXAttributePtr d = data(*c);
  EXPECT_EQ(1.5, d->getClipDistance1());
  EXPECT_EQ(-2.5, d->getClipDistance2());
  EXPECT_EQ(3.5, d->getClipDistance3());
  EXPECT_EQ(-4.5, d->getClipDistance4());
  EXPECT_EQ(1.5, c->getUpperOffset());
  EXPECT_EQ(-2.5, c->getLowerOffset());
  EXPECT_EQ(3.5, c->getFrontDepth());
  EXPECT_EQ(-4.5, c->getBackDepth());
  std::vector<OdDgXAttributeEntry> marks = c->getXAttributes(0x56EC0000);
  ASSERT_EQ(1u, marks.size());
  EXPECT_EQ(1u, marks[0].xAttributeId);
  EXPECT_EQ((OdDgXAttributeBytes{0x00, 0x00, 0x6D, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}), marks[0].data);
  EXPECT_EQ(eInvalidInput, c->setFrontDepth(std::nan("")));
  EXPECT_EQ(3.5, c->getFrontDepth());
}

TEST_F(SectionClip, TheSectionLineKeepsItsSignAlongTheClipAxis)
{
  const struct
  {
    const char* what;
    double angle, length;
  } cases[] = {{"forward", 0.0, 12.0}, {"backward", 0.0, -12.0}, {"turned and backward", 1.0, -7.0},
               {"empty", 0.5, 0.0}};
  for (const auto& t : cases)
  {
    OdDgSectionClipPtr c = newClip();
    const OdGePoint3d origin(10, 20, 30);
    const OdGeMatrix3d rotation = OdGeMatrix3d::rotation(t.angle, OdGeVector3d::kZAxis);
    ASSERT_EQ(eOk, c->setRotation(rotation)) << t.what;
    ASSERT_EQ(eOk, c->setOrigin(origin)) << t.what;
    ASSERT_EQ(eOk, c->setLength(t.length)) << t.what;
    OdDgSectionClipDataExtXAttributePtr e = ext(*c);
    const OdGeVector3d X(std::cos(t.angle), std::sin(t.angle), 0.0);
    EXPECT_TRUE(e->getExtVector1().isEqualTo(origin.asVector())) << t.what;
    EXPECT_TRUE(e->getExtVector2().isEqualTo((origin + X * t.length).asVector())) << t.what;
    EXPECT_NEAR(t.length, c->getLength(), 1e-9) << t.what;
    EXPECT_TRUE(c->getRotation().isEqualTo(rotation, OdGeTol(1e-9))) << t.what;
    // Moving the origin carries the line along.
    ASSERT_EQ(eOk, c->setOrigin(OdGePoint3d(0, 0, 0))) << t.what;
    EXPECT_NEAR(t.length, c->getLength(), 1e-9) << t.what;
  }
}

TEST_F(SectionClip, TheFirstOfTwoDataXAttributesSpeaksAndAChangeLeavesOne)
{
  OdDgSectionClipPtr c = newClip();
  OdDgSectionClipDataXAttributePtr a = OdDgSectionClipDataXAttribute::createObject();
  a->setFlagWord(0x01);
  a->setClipDistance1(5.0);
  OdDgSectionClipDataXAttributePtr b = OdDgSectionClipDataXAttribute::createObject();
  b->setFlagWord(0x02);
  // In place of the data a new clip stores of its own.
  c->removeXAttributes(OdDgSectionClipDataXAttribute::kHandlerId);
  c->addXAttribute(OdDgSectionClipDataXAttribute::kHandlerId, 0, OdDgByteArray(a->getData().begin(), a->getData().end()));
  c->addXAttribute(OdDgSectionClipDataXAttribute::kHandlerId, 0, OdDgByteArray(b->getData().begin(), b->getData().end()));
  EXPECT_TRUE(c->getClipStart());
  EXPECT_FALSE(c->getClipEnd());
  EXPECT_EQ(5.0, c->getUpperOffset());
  ASSERT_EQ(eOk, c->setClipBack(true));
  OdDgSectionClipDataXAttributePtr left = data(*c);
  ASSERT_FALSE(left.isNull());
  EXPECT_EQ(0x09u, left->getFlagWord());
  EXPECT_EQ(5.0, left->getClipDistance1());
}

TEST_F(SectionClip, ValuesSurviveAFile)
{
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgModelPtr model = db->models().front();
  model->setOpenMode(kDgForWrite);
  OdDgSectionClipPtr c = newClip();
  model->addElement(c.get());
  ASSERT_EQ(eOk, c->setClipUpper(true));
  ASSERT_EQ(eOk, c->setClipFront(true));
  ASSERT_EQ(eOk, c->setBackDepth(8.0));
  ASSERT_EQ(eOk, c->setOrigin(OdGePoint3d(1, 2, 3)));
  ASSERT_EQ(eOk, c->setLength(-6.0));
  ASSERT_EQ(eOk, c->setName(OdString("A-A")));
  OdDgDatabasePtr back = saveAndRead(*db, "values");
  OdDgSectionClipPtr read = firstClip(*back, true);
  ASSERT_FALSE(read.isNull());
  EXPECT_TRUE(read->getClipUpper());
  EXPECT_TRUE(read->getClipFront());
  EXPECT_FALSE(read->getClipLower());
  EXPECT_EQ(8.0, read->getBackDepth());
  EXPECT_TRUE(read->getOrigin().isEqualTo(OdGePoint3d(1, 2, 3)));
  EXPECT_NEAR(-6.0, read->getLength(), 1e-9);
  EXPECT_EQ(OdString("A-A"), read->getName());
}

TEST_F(SectionClip, ANewClipSavedUntouchedReadsBackAsAClipWithItsDefaults)
{
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgModelPtr model = db->models().front();
  model->setOpenMode(kDgForWrite);
  model->addElement(newClip().get());
  OdDgDatabasePtr back = saveAndRead(*db, "new");
  OdDgSectionClipPtr read = firstClip(*back, false);
  ASSERT_FALSE(read.isNull()) << "read back as a clip through its data X-attributes";
  ASSERT_FALSE(data(*read).isNull());
  EXPECT_EQ(0u, data(*read)->getFlagWord());
  ASSERT_FALSE(ext(*read).isNull());
  EXPECT_EQ(1u, read->getXAttributes(0x56EC0000).size());
  EXPECT_EQ(0.0, read->getLength());
  EXPECT_EQ(0.0, read->getFrontDepth());
  EXPECT_TRUE(read->getOrigin().isEqualTo(OdGePoint3d::kOrigin));
  EXPECT_TRUE(read->getRotation().isEqualTo(OdGeMatrix3d::kIdentity));
}

TEST_F(SectionClip, AnEmptyNameTakesTheNameLinkageAway)
{
  OdDgSectionClipPtr c = newClip();
  ASSERT_EQ(eOk, c->setName(OdString("B-B")));
  EXPECT_NE(nullptr, c->findStringLinkage(50));
  ASSERT_EQ(eOk, c->setName(OdString()));
  EXPECT_EQ(nullptr, c->findStringLinkage(50));
  EXPECT_TRUE(c->getName().isEmpty());
}

TEST_F(SectionClip, UnitScaleLeavesTheLineStyleScale)
{
  const double scales[] = {1.0, 3.0};
  for (double scale : scales)
  {
    OdDgSectionClipPtr c = newClip();
    c->setLineStyleScale(scale);
    ASSERT_EQ(eOk, c->setLength(5.0));
    ASSERT_EQ(eOk, c->applyUnitScale(2.0));
    EXPECT_EQ(scale, c->getLineStyleScale()) << scale;
    EXPECT_NEAR(10.0, c->getLength(), 1e-9) << scale;
  }
}

TEST_F(SectionClip, AStoredSecondDataValueOtherThanTwoIsReadAndKeptUntilAValueChanges)
{
  OdDgSectionClipPtr c = newClip();
  ASSERT_EQ(eOk, c->setUpperOffset(4.0));
  ASSERT_EQ(eOk, c->setClipEnd(true));
  const auto secondValue = [&]() {
    const std::vector<OdDgXAttributeEntry> all = c->getXAttributes(OdDgSectionClipDataXAttribute::kHandlerId);
    EXPECT_EQ(1u, all.size());
    return all.empty() || all[0].data.size() < 8 ? 0u
                                                 : OdUInt32(all[0].data[4]) | OdUInt32(all[0].data[5]) << 8 |
                                                       OdUInt32(all[0].data[6]) << 16 | OdUInt32(all[0].data[7]) << 24;
  };
  EXPECT_EQ(2u, secondValue());
  OdDgByteArray stored = c->getXAttributes(OdDgSectionClipDataXAttribute::kHandlerId).front().data;
  stored[4] = 7;
  c->removeXAttributes(OdDgSectionClipDataXAttribute::kHandlerId);
  c->addXAttribute(OdDgSectionClipDataXAttribute::kHandlerId, 0, stored);
  EXPECT_EQ(4.0, c->getUpperOffset());
  EXPECT_TRUE(c->getClipEnd());
  // Written as it stands: the stored value stays, so that a clip read from
  // a file is written back byte for byte.
  OdDgByteArray record;
  c->writeRecord(record);
  EXPECT_EQ(7u, secondValue());
  // A change writes the data anew, with 2.
  ASSERT_EQ(eOk, c->setLowerOffset(-1.0));
  EXPECT_EQ(2u, secondValue());
  EXPECT_EQ(4.0, c->getUpperOffset());
}
