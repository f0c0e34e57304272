// Associations: the record of each type, unknown records kept whole, and
// the elements an association depends on.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "linkages/DgAssociations.h"
#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "../dgn_testkit/LinkageBytes.h"
#include "OdByteReader.h"

using namespace lk;

namespace
{
// Association records are written, read back, cloned and resolved to database elements. A record
// starts with its type byte; readAssociation makes the matching class from it, or an unknown
// association that keeps the bytes, and writeAssociation appends the record to a buffer. Equality
// is mostly checked by comparing written records, while copies are also compared field by field,
// because a record can hold less than the object does. Reading and cloning both need the module
// scope that the fixture opens.
class DgAssociations : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

// Checks that the record is used up to its last byte, so a reader that stops early fails here even
// if its fields are right.
OdDgAssocPointRootPtr readOne(const Bytes& record)
{
  OdByteReader r(record.data(), record.size());
  OdDgAssocPointRootPtr a = readAssociation(r);
  EXPECT_TRUE(r.atEnd());
  return a;
}

Bytes recordOf(const OdDgAssocPointRoot& a)
{
  Bytes out;
  writeAssociation(out, a);
  return out;
}
} // namespace

TEST_F(DgAssociations, EveryTypeWritesItsRecordAndReadsItBack)
{
  OdSmartPtr<OdDgLinearAssociation> lin = OdDgLinearAssociation::createObject();
  lin->setVertexIndex(3);
  lin->setNumerator(1);
  // A divisor of 0 is replaced by 1 as it is set, and the same rule holds when a record is read.
  lin->setDivisor(0);
  EXPECT_EQ(lin->getDivisor(), 1);
  lin->setElementId(0x1234);
  lin->setVertexCount(9);
  OdSmartPtr<OdDgArcAssociation> arc = OdDgArcAssociation::createObject();
  // Wider than the 16 bits the record keeps: the object holds 0x10002, but the value read back
  // below is 2.
  arc->setKeyPoint(0x10002);
  arc->setAngle(0.5);
  OdSmartPtr<OdDgMultilineAssociation> ml = OdDgMultilineAssociation::createObject();
  ml->setLineIndex(5);
  ml->setFirstFlag(true);
  ml->setSecondFlag(true);
  ml->setOffset(-2.0);
  OdSmartPtr<OdDgIntersect2Association> i2 = OdDgIntersect2Association::createObject();
  i2->setFirstSegment(0x23);
  i2->setSecondElementId(77);
  i2->setRefAttachId(5);
  OdSmartPtr<OdDgBSplineSurfaceAssociation> surf = OdDgBSplineSurfaceAssociation::createObject();
  surf->setUParameter(0.25);
  surf->setVParameter(0.75);
  OdSmartPtr<OdDgMeshEdgeAssociation> edge = OdDgMeshEdgeAssociation::createObject();
  edge->setEdgeCount(12);
  edge->setFraction(0.5);
  const OdDgAssocPointRootPtr all[] = {lin,
                                       OdDgIntersectAssociation::createObject(),
                                       arc,
                                       ml,
                                       OdDgBSplineCurveAssociation::createObject(),
                                       OdDgProjectionAssociation::createObject(),
                                       OdDgOriginAssociation::createObject(),
                                       i2,
                                       OdDgMeshVertexAssociation::createObject(),
                                       edge,
                                       surf};
  // One stream of records, one after the other.
  Bytes stream;
  // The records are laid end to end without separators, so reading stays in step when each type
  // consumes exactly its own length.
  for (const OdDgAssocPointRootPtr& a : all)
  {
    const Bytes rec = recordOf(*a);
    // Type 13 takes 44 bytes and the other types here take 40.
    EXPECT_EQ(rec.size(), a->getType() == 13 ? 44u : 40u) << a->getType();
    EXPECT_EQ(rec[0], a->getType());
    stream.insert(stream.end(), rec.begin(), rec.end());
  }
  OdByteReader r(stream.data(), stream.size());
  for (const OdDgAssocPointRootPtr& a : all)
  {
    OdDgAssocPointRootPtr back = readAssociation(r);
    ASSERT_EQ(back->getType(), a->getType());
    EXPECT_EQ(recordOf(*back), recordOf(*a)) << a->getType();
    // The clone is checked through its record; fields that a record holds in part are checked in
    // CopiesTakeEveryFieldAsHeld.
    EXPECT_EQ(recordOf(*a->clone()), recordOf(*a));
  }
  EXPECT_TRUE(r.atEnd());

  OdSmartPtr<OdDgArcAssociation> arcBack = OdDgArcAssociation::cast(readOne(recordOf(*arc)).get());
  EXPECT_EQ(arcBack->getKeyPoint(), 2u);
  // The key point starts at byte 2, low byte first.
  EXPECT_EQ(recordOf(*arc)[2], 2);
  OdSmartPtr<OdDgLinearAssociation> linBack = OdDgLinearAssociation::cast(readOne(recordOf(*lin)).get());
  EXPECT_EQ(linBack->getElementId(), 0x1234u);
  EXPECT_EQ(linBack->getVertexCount(), 9);
}

TEST_F(DgAssociations, StoredRecordsFollowTheirRules)
{
  // Divisor 0 reads as 1; a NaN fraction as 0; line word 0xF405 is line 5
  // without flags and goes back as 0x0005; segment bytes 23 01 give 0x23.
  Bytes linear(40, 0);
  linear[0] = 1;
  OdSmartPtr<OdDgLinearAssociation> l = OdDgLinearAssociation::cast(readOne(linear).get());
  EXPECT_EQ(l->getDivisor(), 1);
  // The corrected divisor is also written: byte 6 was 0 in the input and comes back as 1.
  EXPECT_EQ(recordOf(*l)[6], 1);

  Bytes projection(40, 0);
  projection[0] = 6;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The fraction is the double at byte 24.
  std::memcpy(&projection[24], &nan, 8);
  EXPECT_EQ(OdDgProjectionAssociation::cast(readOne(projection).get())->getFraction(), 0.0);

  Bytes multiline(40, 0);
  multiline[0] = 4;
  // Bytes 4 and 5 form the line word, low byte first, so 05 F4 is 0xF405.
  multiline[4] = 0x05;
  multiline[5] = 0xF4;
  OdSmartPtr<OdDgMultilineAssociation> m = OdDgMultilineAssociation::cast(readOne(multiline).get());
  EXPECT_EQ(m->getLineIndex(), 5);
  EXPECT_FALSE(m->getFirstFlag());
  EXPECT_FALSE(m->getSecondFlag());
  EXPECT_EQ(recordOf(*m)[5], 0);
  // Now the word is 0x0305: the same line with the two lowest bits of the high byte set, which are
  // the flags.
  multiline[5] = 0x03;
  EXPECT_TRUE(OdDgMultilineAssociation::cast(readOne(multiline).get())->getSecondFlag());

  Bytes i2(40, 0);
  i2[0] = 8;
  i2[4] = 0x23;
  i2[5] = 0x01;
  EXPECT_EQ(OdDgIntersect2Association::cast(readOne(i2).get())->getFirstSegment(), 0x23);

  // Type 9: an unknown association keeping the 39 bytes, its ids read from
  // bytes 8 to 23; it goes back under its own type.
  Bytes unknown(40, 0);
  unknown[0] = 9;
  // Each byte holds its own position, so a misplaced read shows at once: the id from bytes 8 to
  // 15, low byte first, is 0x0F0E0D0C0B0A0908.
  for (std::size_t i = 1; i < 40; ++i)
    unknown[i] = static_cast<OdUInt8>(i);
  OdDgAssocPointRootPtr u = readOne(unknown);
  // An unknown association reports type 0, so the 9 it came with has to be kept apart for the
  // record to go back unchanged.
  EXPECT_EQ(u->getType(), 0u);
  EXPECT_EQ(u->getElementId(), 0x0F0E0D0C0B0A0908ull);
  EXPECT_EQ(static_cast<OdDgUnknownAssociation&>(*u).getData().size(), 39u);
  EXPECT_EQ(recordOf(*u), unknown);
  EXPECT_EQ(recordOf(*u->clone()), unknown);

  // Cut short: the end-of-data error.
  Bytes cut(30, 0);
  cut[0] = 3;
  OdByteReader r(cut.data(), cut.size());
  EXPECT_THROW(readAssociation(r), OdError);
}

TEST_F(DgAssociations, DependenciesNameTheReachedElements)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  // Two elements of the new database, by handle.
  std::vector<OdUInt64> handles;
  db->forEachStub([&](OdDgElementStub& stub) {
    // A stub may not open to an object, so the first two that do are taken.
    if (handles.size() < 2 && !OdDgElementId(&stub).openObject().isNull())
      handles.push_back(OdDgElementId(&stub).getHandle());
  });
  ASSERT_EQ(handles.size(), 2u);

  OdSmartPtr<OdDgLinearAssociation> lin = OdDgLinearAssociation::createObject();
  lin->setElementId(handles[0]);
  std::vector<OdDgElementPtr> got = collectAssociatedElements(*lin, db.get());
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0]->elementId().getHandle(), handles[0]);
  lin->setRefAttachId(handles[1]);
  got = collectAssociatedElements(*lin, db.get());
  // With both ids set, the result is the reference attachment alone, in place of the element.
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0]->elementId().getHandle(), handles[1]);
  // Ids that lead to no element are left out, so the list is empty and holds no null entries.
  lin->setRefAttachId(0xFFFFFFF0u);
  lin->setElementId(0xFFFFFFF1u);
  EXPECT_TRUE(collectAssociatedElements(*lin, db.get()).empty());

  OdSmartPtr<OdDgIntersectAssociation> both = OdDgIntersectAssociation::createObject();
  both->setElementId(handles[0]);
  both->setSecondElementId(handles[0]);
  // Both ends name the same element, which is listed once.
  EXPECT_EQ(collectAssociatedElements(*both, db.get()).size(), 1u);
  both->setSecondElementId(handles[1]);
  EXPECT_EQ(collectAssociatedElements(*both, db.get()).size(), 2u);
}

// A copy holds every field of its original, also those the record keeps
// only in part, and is a separate object.
TEST_F(DgAssociations, CopiesTakeEveryFieldAsHeld)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  OdSmartPtr<OdDgArcAssociation> arc = OdDgArcAssociation::createObject();
  arc->setKeyPoint(0x10002);
  arc->setAngle(std::numeric_limits<double>::infinity());
  arc->setElementId(0x1122334455ull);
  arc->setRefAttachId(7);
  OdSmartPtr<OdDgArcAssociation> arcCopy = OdDgArcAssociation::cast(arc->clone().get());
  ASSERT_FALSE(arcCopy.isNull());
  EXPECT_NE(arcCopy.get(), arc.get());
  // Going through the record would have cut this to 2, so a clone has to copy the fields
  // themselves.
  EXPECT_EQ(arcCopy->getKeyPoint(), 0x10002u);
  EXPECT_EQ(arcCopy->getAngle(), std::numeric_limits<double>::infinity());
  EXPECT_EQ(arcCopy->getElementId(), 0x1122334455ull);
  EXPECT_EQ(arcCopy->getRefAttachId(), 7u);
  arcCopy->setKeyPoint(3);
  EXPECT_EQ(arc->getKeyPoint(), 0x10002u);

  OdSmartPtr<OdDgOriginAssociation> origin = OdDgOriginAssociation::createObject();
  // This needs more than 16 bits, so a copy that shortened it would show.
  origin->setOption(0x12345);
  EXPECT_EQ(OdDgOriginAssociation::cast(origin->clone().get())->getOption(), 0x12345u);

  OdSmartPtr<OdDgMeshEdgeAssociation> edge = OdDgMeshEdgeAssociation::createObject();
  edge->setEdgeIndex(4);
  edge->setEdgeCount(12);
  edge->setFraction(nan);
  OdSmartPtr<OdDgMeshEdgeAssociation> edgeCopy = OdDgMeshEdgeAssociation::cast(edge->clone().get());
  ASSERT_FALSE(edgeCopy.isNull());
  EXPECT_EQ(edgeCopy->getEdgeIndex(), 4u);
  EXPECT_EQ(edgeCopy->getEdgeCount(), 12u);
  // NaN is unequal to itself, so this holds just when the copy kept the NaN; reading a record
  // would have turned it into 0.
  EXPECT_TRUE(edgeCopy->getFraction() != edgeCopy->getFraction());

  // An unknown record's copy keeps its bytes and the type it came with.
  Bytes unknown(40, 0);
  unknown[0] = 12;
  unknown[8] = 0x42;
  OdDgAssocPointRootPtr u = readOne(unknown);
  OdDgAssocPointRootPtr uCopy = u->clone();
  EXPECT_EQ(uCopy->getElementId(), 0x42u);
  // The written type must be 12 again, although the object itself reports 0.
  EXPECT_EQ(recordOf(*uCopy), unknown);
}

// Without the module's classes neither a record nor a copy makes an
// association.
TEST(DgAssociationsWithoutModule, ReadingAndCopyingNeedTheRegisteredClasses)
{
  OdSmartPtr<OdDgLinearAssociation> lin;
  {
    // The association is made while the module runs and outlives the scope, so that clone() can be
    // tried below after the classes are gone.
    OdDgModuleScope module;
    lin = OdDgLinearAssociation::createObject();
  }
  Bytes record(40, 0);
  record[0] = 1;
  // Type 1 has a class of its own and 9 falls to the unknown association; both need a registered
  // class.
  for (OdUInt8 type : {OdUInt8(1), OdUInt8(9)})
  {
    record[0] = type;
    OdByteReader r(record.data(), record.size());
    try
    {
      readAssociation(r);
      ADD_FAILURE() << "type " << int(type) << " read without its class";
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(e.code(), eNotInitializedYet);
    }
  }
  try
  {
    // An existing object is no help: the copy is a new object and needs the class just as reading
    // does.
    lin->clone();
    ADD_FAILURE() << "copied without its class";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eNotInitializedYet);
  }
}
