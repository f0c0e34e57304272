// Edits of linkage objects reach the element: stored back, written with the
// record and read again, they hold; the element's other linkages keep their
// bytes.
#include <gtest/gtest.h>

#include "linkages/DgAreaLinkages.h"
#include "linkages/DgDependencyKinds.h"
#include "elements/DgElement.h"
#include "geometry/DgLinearElements.h"
#include "record/DgElementRecord.h"
#include "registry/DgExtensionRegistries.h"
#include "extensions/DgXAttributeCreation.h"
#include "module/DgModule.h"
#include "../dgn_testkit/LinkageBytes.h"

using namespace lk;

namespace
{
class DgLinkageStoreBack : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

OdDgElementPtr newElement()
{
  // Application data: a plain element whose record is the header and a
  // signature, with room for linkages.
  return OdDgElementPtr(OdDgApplicationData::desc()->create().get());
}

OdDgElementPtr writeAndReadBack(OdDgElement& e)
{
  OdDgByteArray bytes;
  e.writeRecord(bytes);
  OdDgRecordKey key;
  key.read(bytes.data(), bytes.size(), 0);
  OdDgElementPtr back = newElement();
  back->readRecord(key, bytes.data(), static_cast<OdUInt32>(bytes.size()));
  return back;
}
} // namespace

TEST_F(DgLinkageStoreBack, AnEditedPatternPersistsThroughAWriteAndARead)
{
  OdDgElementPtr e = newElement();
  ASSERT_FALSE(e.isNull());
  Bytes pattern;
  put32(pattern, 0x3);
  putD(pattern, 1.0);
  putD(pattern, 0.0);
  Bytes dep;
  put16(dep, 1);
  put16(dep, 2);
  put16(dep, 0x0100);
  put16(dep, 1);
  put64(dep, 77);
  ASSERT_EQ(e->addRawLinkage(0x56D0, dep.data(), dep.size()), eOk);
  ASSERT_EQ(e->addRawLinkage(0x7D28, pattern.data(), pattern.size()), eOk);
  ASSERT_EQ(e->addRawLinkage(0x7D28, pattern.data(), pattern.size()), eOk);
  // As a file holds them: writing clears the changed flag of new linkages.
  e = writeAndReadBack(*e);
  const Bytes depBefore = *e->linkages().linkages(0x56D0)[0];
  const Bytes firstBefore = *e->linkages().linkages(0x7D28)[0];

  OdSmartPtr<OdDgPatternLinkageImpl> l = OdDgPatternLinkageImpl::cast(odDgLinkageAt(*e, 0x7D28, 1).get());
  ASSERT_FALSE(l.isNull());
  OdDgHatchPatternValues& p = *odDgPatternValues(l->getHatchPattern().get());
  p.setSpacing(2.5);
  p.setColor(4);
  ASSERT_EQ(odDgStoreLinkage(*e, 1, *l), eOk);

  OdDgElementPtr back = writeAndReadBack(*e);
  ASSERT_EQ(back->linkages().count(0x7D28), 2u);
  OdSmartPtr<OdDgPatternLinkageImpl> r = OdDgPatternLinkageImpl::cast(odDgLinkageAt(*back, 0x7D28, 1).get());
  ASSERT_FALSE(r.isNull());
  OdDgHatchPatternValues& q = *odDgPatternValues(r->getHatchPattern().get());
  EXPECT_EQ(q.getSpacing(), 2.5);
  EXPECT_EQ(q.getColor(), 4);
  // The neighbours are as they were.
  EXPECT_EQ(*back->linkages().linkages(0x7D28)[0], firstBefore);
  EXPECT_EQ(*back->linkages().linkages(0x56D0)[0], depBefore);

  // So are edits of a dependency and a DMRS linkage.
  OdSmartPtr<OdDgDepLinkageElementIdImpl> d = OdDgDepLinkageElementIdImpl::cast(odDgLinkageAt(*back, 0x56D0, 0).get());
  ASSERT_FALSE(d.isNull());
  d->setAt(0, 88);
  d->append(99);
  d->setAppValue(5);
  ASSERT_EQ(odDgStoreLinkage(*back, 0, *d), eOk);
  OdSmartPtr<OdDgDMRSLinkageImpl> m = OdDgDMRSLinkageImpl::createObject();
  m->setValue16(3);
  m->setValue24(0x123456);
  m->setValue8(9);
  ASSERT_EQ(odDgAppendLinkage(*back, *m), eOk);
  OdDgElementPtr again = writeAndReadBack(*back);
  OdSmartPtr<OdDgDepLinkageElementIdImpl> d2 = OdDgDepLinkageElementIdImpl::cast(odDgLinkageAt(*again, 0x56D0, 0).get());
  ASSERT_FALSE(d2.isNull());
  ASSERT_EQ(d2->getCount(), 2u);
  EXPECT_EQ(d2->getItemAt(0), 88u);
  EXPECT_EQ(d2->getItemAt(1), 99u);
  EXPECT_EQ(d2->getAppValue(), 5);
  OdSmartPtr<OdDgDMRSLinkageImpl> m2 = OdDgDMRSLinkageImpl::cast(odDgLinkageAt(*again, 0, 0).get());
  ASSERT_FALSE(m2.isNull());
  EXPECT_EQ(m2->getValue16(), 3);
  EXPECT_EQ(m2->getValue24(), 0x123456u);
  EXPECT_EQ(m2->getValue8(), 9);
}

TEST_F(DgLinkageStoreBack, StoringWhereThereIsNoLinkageChangesNothing)
{
  OdDgElementPtr e = newElement();
  OdSmartPtr<OdDgSeedPointsLinkageImpl> s = OdDgSeedPointsLinkageImpl::createObject();
  s->addPoint(OdGePoint3d(1, 2, 3));
  EXPECT_EQ(odDgStoreLinkage(*e, 0, *s), eInvalidInput);
  EXPECT_TRUE(e->linkages().empty());
  ASSERT_EQ(odDgAppendLinkage(*e, *s), eOk);
  OdSmartPtr<OdDgSeedPointsLinkageImpl> back =
      OdDgSeedPointsLinkageImpl::cast(odDgLinkageAt(*writeAndReadBack(*e), 0x56DA, 0).get());
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(back->getPoint(0), OdGePoint3d(1, 2, 3));
}

// The thickness an element reports follows its thickness linkages as they
// are added, replaced and removed (in the units the element draws in), and
// the linkage given is what the record keeps.
TEST_F(DgLinkageStoreBack, TheThicknessFollowsItsLinkages)
{
  auto thicknessData = [](double value) {
    Bytes b;
    put32(b, 0);
    putD(b, value);
    return b;
  };
  auto lineReadBack = [](const OdDgElement& e) {
    OdDgByteArray bytes;
    e.writeRecord(bytes);
    OdDgRecordKey key;
    key.read(bytes.data(), bytes.size(), 0);
    OdDgElementPtr back = OdDgLine3d::createObject();
    back->readRecord(key, bytes.data(), static_cast<OdUInt32>(bytes.size()));
    return back;
  };
  struct Case
  {
    double unitsFactor, stored, reported;
  } const cases[] = {{1.0, 2.5, 2.5}, {2.0, 2.5, 5.0}, {1.0, 0.0, 0.0}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.unitsFactor << " " << c.stored);
    OdSmartPtr<OdDgLine3d> e = OdDgLine3d::createObject();
    e->setUnitsFactor(c.unitsFactor);
    ASSERT_EQ(e->getThickness(), 0.0);
    const Bytes data = thicknessData(c.stored);
    ASSERT_EQ(e->addRawLinkage(0x56D4, data.data(), data.size()), eOk);
    EXPECT_EQ(e->getThickness(), c.reported);
    // Read back as stored, before any units apply.
    EXPECT_EQ(lineReadBack(*e)->getThickness(), c.stored);

    // Replaced in place: the new value.
    const Bytes replaced = linkage(0x56D4, thicknessData(4.0));
    const OdDgLinkageBytes whole(replaced.begin(), replaced.end());
    ASSERT_EQ(e->replaceRawLinkage(0x56D4, 0, whole), eOk);
    EXPECT_EQ(e->getThickness(), 4.0 * c.unitsFactor);

    // Gone with its last linkage, and written as none.
    EXPECT_EQ(e->removeLinkages(0x56D4), 1u);
    EXPECT_EQ(e->getThickness(), 0.0);
    EXPECT_EQ(lineReadBack(*e)->getThickness(), 0.0);
    EXPECT_FALSE(lineReadBack(*e)->hasLinkage(0x56D4));

    // Taken again by name: the linkage's value in drawn units, or none
    // when told the linkages are gone.
    ASSERT_EQ(e->addRawLinkage(0x56D4, data.data(), data.size()), eOk);
    e->reloadThickness(true);
    EXPECT_EQ(e->getThickness(), 0.0);
    e->reloadThickness(false);
    EXPECT_EQ(e->getThickness(), c.reported);
  }
}

// Added with notice, a linkage is what the element keeps of its id from
// then on; added without, the element keeps what it had until it reads
// its linkages again, and the stored record carries the new one.
TEST_F(DgLinkageStoreBack, ARawLinkageAddedWithoutNoticeLeavesWhatTheElementKeeps)
{
  Bytes data;
  put32(data, 0);
  putD(data, 2.5);
  struct Case
  {
    bool notify;
    double kept;
  } const cases[] = {{true, 2.5}, {false, 0.0}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.notify);
    OdSmartPtr<OdDgLine3d> e = OdDgLine3d::createObject();
    ASSERT_EQ(e->getThickness(), 0.0);
    ASSERT_EQ(e->addRawLinkage(0x56D4, data.data(), data.size(), c.notify), eOk);
    EXPECT_TRUE(e->hasLinkage(0x56D4));
    EXPECT_EQ(e->getThickness(), c.kept);
    OdDgByteArray bytes;
    e->writeRecord(bytes);
    OdDgRecordKey key;
    key.read(bytes.data(), bytes.size(), 0);
    OdSmartPtr<OdDgLine3d> back = OdDgLine3d::createObject();
    back->readRecord(key, bytes.data(), static_cast<OdUInt32>(bytes.size()));
    EXPECT_EQ(back->getThickness(), 2.5);
  }
}
