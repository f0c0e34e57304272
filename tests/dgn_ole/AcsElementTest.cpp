// Auxiliary coordinate systems: the 104-byte record read and written,
// name and description, the type bits, unit scaling, and the test
// drawings' ACS elements.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "../dgn_testkit/DgnV8FilesFixture.h"
#include "OleFrameKit.h"
#include "elements/DgRecordFields.h"
#include "elements/DgRecordOnlyElements.h"

using namespace oletest;

namespace
{
// Adds coordinate systems to the base fixture's model and fetches them again after a save and a
// read.
class AcsElement : public OleModel
{
protected:
  OdDgACSPtr addAcs()
  {
    OdDgACSPtr acs = OdDgACS::createObject();
    model->addElement(acs.get());
    return acs;
  }
  // Returns the first ACS met while walking all the stubs of the reread database, or null if there
  // is none, so callers must check the result before using it.
  OdDgACSPtr readBack(const std::string& tag)
  {
    OdDgDatabasePtr back = saveAndRead(tag);
    // The local pointer ends with this function, so the member keeps the database alive for as
    // long as the test uses the returned element.
    kept = back;
    OdDgACSPtr found;
    back->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      if (found.isNull() && !e.isNull() && e->isKindOf(OdDgACS::desc()))
        found = OdDgACS::cast(e.get());
    });
    return found;
  }
  OdDgDatabasePtr kept;
};

class AcsFiles : public DgnV8FilesFixture
{
};
} // namespace

TEST_F(AcsElement, ANewOneIsTheIdentityAtTheOrigin)
{
  OdDgACSPtr acs = OdDgACS::createObject();
  EXPECT_EQ(acs->getOrigin(), OdGePoint3d(0, 0, 0));
  EXPECT_EQ(acs->getRotation(), OdGeMatrix3d());
  EXPECT_EQ(acs->getType(), 0);
  EXPECT_TRUE(acs->getName().isEmpty());
  EXPECT_TRUE(acs->getDescription().isEmpty());
  EXPECT_EQ(acs->getElementType(), 5);
  EXPECT_EQ(acs->getElementSubType(), 3);
}

TEST_F(AcsElement, FieldsComeBackFromTheFile)
{
  OdDgACSPtr acs = addAcs();
  acs->setName(OdString(L"Front"));
  acs->setDescription(OdString(L"looking north"));
  acs->setOrigin(OdGePoint3d(1, -2, 4));
  OdGeMatrix3d rotation = OdGeMatrix3d::rotation(0.5, OdGeVector3d(1, 1, 0).normal());
  // This translation is a probe: the setter keeps the matrix whole in memory, but the file carries
  // only the turn, so the expected matrix below has its translation cleared. The origin is stored
  // separately and is not affected.
  rotation.setTranslation(OdGeVector3d(7, 8, 9));
  acs->setRotation(rotation);
  // Only the low three bits are the type: 9 is binary 1001, which leaves 1.
  acs->setType(9);
  // Kept whole until read again.
  EXPECT_EQ(acs->getRotation(), rotation);
  EXPECT_EQ(acs->getType(), 1);

  OdDgACSPtr back = readBack("acs");
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(back->getName(), OdString(L"Front"));
  EXPECT_EQ(back->getDescription(), OdString(L"looking north"));
  EXPECT_EQ(back->getOrigin(), OdGePoint3d(1, -2, 4));
  EXPECT_EQ(back->getType(), 1);
  OdGeMatrix3d expected = rotation;
  expected.setTranslation(OdGeVector3d());
  EXPECT_EQ(back->getRotation(), expected);
}

TEST_F(AcsElement, TypeBitsLeaveTheOtherBitsOfTheWord)
{
  OdDgACSPtr acs = addAcs();
  // A type word with bits above bit 2, as a file may hold it (and reserved
  // word 1 after it).
  ASSERT_TRUE(OdDgRecordFields::patchU32(*acs, 36 + 96, 0x0003F8FAu));
  // The patched value is little-endian, so its low half 0xF8FA is the type word and its high half
  // 3 is the first reserved word. The low three bits of 0xF8FA are 010, hence type 2.
  EXPECT_EQ(acs->getType(), 2);
  acs->setType(5);
  // Setting the type replaces just those three bits: 0xF8FA without them is 0xF8F8, and adding 5
  // gives 0xF8FD.
  EXPECT_EQ(acs->fields().typeWord, 0xF8FD);
  OdDgACSPtr back = readBack("acstype");
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(back->fields().typeWord, 0xF8FD);
  EXPECT_EQ(back->fields().reserved[0], 3);
  EXPECT_EQ(back->getType(), 5);
}

TEST_F(AcsElement, UnitsScaleTheOriginAndTransformsChangeNothing)
{
  OdDgACSPtr acs = addAcs();
  acs->setOrigin(OdGePoint3d(1, -2, 4));
  const OdGeMatrix3d turn = OdGeMatrix3d::rotation(1.0, OdGeVector3d::kZAxis);
  acs->setRotation(turn);
  // A unit change touches lengths only, so the origin goes from (1, -2, 4) to (2.5, -5, 10) while
  // the rotation keeps its values.
  ASSERT_EQ(acs->applyUnitScale(2.5), eOk);
  EXPECT_EQ(acs->getOrigin(), OdGePoint3d(2.5, -5, 10));
  EXPECT_EQ(acs->getRotation(), turn);
  // A transform reports success but leaves the element as it was, so the status does not tell a
  // caller whether anything moved.
  EXPECT_EQ(acs->transformBy(OdGeMatrix3d::scaling(3.0)), eOk);
  EXPECT_EQ(acs->getOrigin(), OdGePoint3d(2.5, -5, 10));
  EXPECT_EQ(acs->getRotation(), turn);
}

TEST_F(AcsFiles, TheDrawingsAcsElements)
{
  std::map<std::wstring, int> names;
  std::set<std::string> files;
  int count = 0;
  forEachOfType(5, [&](OdDgElement& e, const std::string& path) {
    // Type 5 alone does not identify an ACS; the subtype must be 3 as well, the same pair a new
    // element reports. The return leaves only the lambda, so the walk goes on with the next
    // element.
    if (e.getElementSubType() != 3)
      return;
    const OdDgACS* acs = dynamic_cast<const OdDgACS*>(&e);
    ASSERT_NE(acs, nullptr);
    ++count;
    files.insert(path);
    const std::wstring name = acs->getName().c_str();
    ++names[name];
    SCOPED_TRACE(std::string(name.begin(), name.end()));
    EXPECT_EQ(OdDgRecordFields::fieldsEnd(e) - 36, 104u);
    EXPECT_EQ(acs->getType(), 1);
    EXPECT_EQ(acs->getOrigin(), OdGePoint3d(0, 0, 0));
    // Names other than "Front" and "Side" keep this identity matrix as their expected rotation.
    OdGeMatrix3d expected;
    if (name == L"Front")
      expected.setCoordSystem(OdGePoint3d::kOrigin, OdGeVector3d(1, 0, 0), OdGeVector3d(0, 0, -1),
                              OdGeVector3d(0, 1, 0));
    else if (name == L"Side")
      expected.setCoordSystem(OdGePoint3d::kOrigin, OdGeVector3d(0, 0, 1), OdGeVector3d(1, 0, 0),
                              OdGeVector3d(0, 1, 0));
    EXPECT_TRUE(acs->getRotation().isEqualTo(expected, OdGeTol(1e-12)));
  });
  // The name counts below add up to this total, 9 + 9 + 9 + 7 + 4 + 1 + 1 = 40, so no other name
  // occurs. Names differing only in case are counted apart.
  EXPECT_EQ(count, 40);
  EXPECT_EQ(files.size(), 19u);
  EXPECT_EQ(names[L"Top"], 9);
  EXPECT_EQ(names[L"Front"], 9);
  EXPECT_EQ(names[L"Side"], 9);
  EXPECT_EQ(names[L"origin"], 7);
  EXPECT_EQ(names[L"Origin"], 4);
  EXPECT_EQ(names[L"ACS1"], 1);
  EXPECT_EQ(names[L"ORIGIN"], 1);
}
