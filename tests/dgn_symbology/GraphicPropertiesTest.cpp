// Property bits, the 3D flag and the line style by id of graphic elements.
#include <gtest/gtest.h>

#include <string>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "levels/DgLevelTable.h"
#include "module/DgModule.h"
#include "../dgn_testkit/ElementFixtures.h"
#include "OdError.h"
#include "levels/DgLevelClasses.h"
#include "geometry/DgLinearElements.h"
#include "linestyles/DgTableRecordClasses.h"

using namespace dgel;

namespace
{
// The module scope is a fixture member, so it is constructed before a test body runs and destroyed
// after the body's local smart pointers have let go of their elements.
class GraphicProperties : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

// Hands the line out as its graphics base class, so the tests go through the base interface. The
// line belongs to no database until a test adds it to one.
OdSmartPtr<OdDgGraphicsElement> newLine3d()
{
  return OdDgGraphicsElement::cast(OdDgLine3d::desc()->create().get());
}
} // namespace

TEST_F(GraphicProperties, PropertyBitsTwelveToFifteenAreStoredAlone)
{
  OdSmartPtr<OdDgGraphicsElement> line = newLine3d();
  EXPECT_TRUE(line->get3dFlag());
  const OdUInt16 before = line->displayHeader().getProperties();
  // Member pointers pair each bit number with its own setter and getter, so a setter wired to a
  // neighbouring bit fails under that bit's trace.
  const struct
  {
    int bit;
    OdResult (OdDgGraphicsElement::*set)(bool);
    bool (OdDgGraphicsElement::*get)() const;
  } bits[] = {{12, &OdDgGraphicsElement::setPropertyBit12, &OdDgGraphicsElement::getPropertyBit12},
              {13, &OdDgGraphicsElement::setPropertyBit13, &OdDgGraphicsElement::getPropertyBit13},
              {14, &OdDgGraphicsElement::setPropertyBit14, &OdDgGraphicsElement::getPropertyBit14},
              {15, &OdDgGraphicsElement::setPropertyBit15, &OdDgGraphicsElement::getPropertyBit15}};
  for (const auto& b : bits)
  {
    SCOPED_TRACE(b.bit);
    // Writing the opposite of the current value keeps the check independent of defaults; a setter
    // that did nothing would fail.
    const bool was = (line.get()->*b.get)();
    EXPECT_EQ((line.get()->*b.set)(!was), eOk);
    EXPECT_EQ((line.get()->*b.get)(), !was);
    // The exclusive or flips exactly one bit of the starting word: for bit 12 the mask is 0x1000,
    // so 0x0000 must become 0x1000. Any other bit disturbed breaks the equality.
    EXPECT_EQ(line->displayHeader().getProperties(), before ^ (1u << b.bit));
    // The record's head carries the change.
    OdDgByteArray written;
    line->writeRecord(written);
    // The properties word is read back as 16 bits at byte 44 of the written record, and the mask
    // leaves just the bit under test, 0x2000 for bit 13.
    EXPECT_EQ(getU16(std::vector<OdUInt8>(written.begin(), written.end()), 36 + 8) & (1u << b.bit),
              (!was) ? (1u << b.bit) : 0u);
    // Each round puts its bit back, because the next one compares against the same starting word.
    EXPECT_EQ((line.get()->*b.set)(was), eOk);
    EXPECT_EQ(line->displayHeader().getProperties(), before);
  }
  // Open for read: refused, nothing changes.
  line->setOpenMode(kDgForRead);
  EXPECT_THROW(line->setPropertyBit12(true), OdError);
  EXPECT_EQ(line->displayHeader().getProperties(), before);
}

TEST_F(GraphicProperties, WithoutADisplayBlockTheDefaultsAnswerAndSettersChangeNothing)
{
  // A graphic class over a record that holds only the element header.
  const std::vector<OdUInt8> r = graphicRecord(3, 36, 36, 0x10);
  std::vector<OdUInt8> head = r;
  putU16(head, 6, 0);   // no graphic flag: no display block
  OdDgRecordKey key;
  // The key is read from the edited bytes, so this has to come after the flag is cleared; key and
  // bytes then agree in readRecord.
  key.read(head.data(), head.size(), 0);
  OdSmartPtr<OdDgGraphicsElement> line = newLine3d();
  line->readRecord(key, head.data(), static_cast<OdUInt32>(head.size()));
  // Had a display block been found, the answers below would be stored bits and prove nothing about
  // defaults.
  ASSERT_FALSE(line->displayHeader().hasDisplayBlock());
  EXPECT_TRUE(line->get3dFlag());
  EXPECT_FALSE(line->getPropertyBit12());
  EXPECT_FALSE(line->getPropertyBit13());
  // Bit 14 is the one of the four whose default is true.
  EXPECT_TRUE(line->getPropertyBit14());
  EXPECT_FALSE(line->getPropertyBit15());
  // The refusal comes back as a result code here, unlike the OdError thrown for an element open
  // for read. True is the opposite of the default, so a change would show in the getter.
  EXPECT_EQ(line->setPropertyBit13(true), eNotApplicable);
  EXPECT_FALSE(line->getPropertyBit13());
  OdDgByteArray written;
  line->writeRecord(written);
  EXPECT_EQ(std::vector<OdUInt8>(written.begin(), written.end()), head);
}

TEST_F(GraphicProperties, LineStyleById)
{
  OdSmartPtr<OdDgGraphicsElement> loose = newLine3d();
  // Outside a database the id is null.
  EXPECT_TRUE(loose->getLineStyleId().isNull());

  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgLineStyleTablePtr table = db->getLineStyleTable(kDgOpenForWrite);
  ASSERT_FALSE(table.isNull());
  OdDgLineStyleTableRecordPtr style = OdDgLineStyleTableRecord::createObject();
  style->setName(OdString("Rail"));
  db->addElement(style.get(), 0);
  ASSERT_EQ(table->add(style.get()), eOk);
  // The entry number is taken after the table has accepted the record; it is what the line must
  // store.
  const OdUInt32 entry = style->getEntryId();

  OdSmartPtr<OdDgGraphicsElement> line = newLine3d();
  db->addElement(line.get(), 0);
  // The setter is given an element id, yet the line keeps an entry number; the getter has to lead
  // from that number back to the same id.
  EXPECT_EQ(line->setLineStyleId(style->elementId(), false), eOk);
  EXPECT_EQ(static_cast<OdUInt32>(line->getLineStyleEntryId()), entry);
  EXPECT_EQ(line->getLineStyleId(), style->elementId());
  // A null id stores entry 0.
  EXPECT_EQ(line->setLineStyleId(OdDgElementId(), false), eOk);
  EXPECT_EQ(line->getLineStyleEntryId(), 0);
  // An id of something else is refused and changes nothing.
  OdDgLevelTablePtr levels = db->getLevelTable();
  ASSERT_FALSE(levels.isNull());
  try
  {
    // The level table's id is a valid one, so the refusal is about the kind of object and not
    // about a null id.
    line->setLineStyleId(levels->elementId(), false);
    ADD_FAILURE() << "no error";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eNotThatKindOfClass);
  }
  // Still the 0 left by the null id.
  EXPECT_EQ(line->getLineStyleEntryId(), 0);
}

TEST_F(GraphicProperties, ScaleFactorsOfElementsOutsideADatabase)
{
  EXPECT_DOUBLE_EQ(odDgGetElementScaleFactor(nullptr), 1.0);
  OdSmartPtr<OdDgGraphicsElement> line = newLine3d();
  EXPECT_DOUBLE_EQ(odDgGetElementScaleFactor(line.get()), 1.0);
  odDgSetElementScaleFactor(line.get(), 1000.0);
  EXPECT_DOUBLE_EQ(odDgGetElementScaleFactor(line.get()), 1000.0);
  // A copy outside a database takes it over.
  OdSmartPtr<OdDgGraphicsElement> piece = newLine3d();
  odDgCopyElementScaleFactor(line.get(), piece.get());
  EXPECT_DOUBLE_EQ(odDgGetElementScaleFactor(piece.get()), 1000.0);
  // Non-graphic elements answer 1 and take nothing.
  OdDgElementPtr data = OdDgElement::cast(OdDgApplicationData::desc()->create().get());
  odDgSetElementScaleFactor(data.get(), 5.0);
  EXPECT_DOUBLE_EQ(data->getScaleFactor(), 1.0);
  EXPECT_DOUBLE_EQ(odDgGetElementScaleFactor(data.get()), 1.0);

  // In a database the element takes no factor.
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdSmartPtr<OdDgGraphicsElement> resident = newLine3d();
  db->addElement(resident.get(), 0);
  odDgSetElementScaleFactor(resident.get(), 7.0);
  EXPECT_DOUBLE_EQ(resident->getScaleFactor(), 1.0);
  // The source still carries 1000, so a copy that ignored the database would show up as 1000 here.
  odDgCopyElementScaleFactor(line.get(), resident.get());
  EXPECT_DOUBLE_EQ(resident->getScaleFactor(), 1.0);
}

// A factor of 1 replaces another one, and a copy of the factor brings the
// source's whichever of the two is 1.
TEST_F(GraphicProperties, AScaleFactorOfOneReplacesAnotherAndACopyBringsItsOwn)
{
  struct Case
  {
    double target;
    double source;
  };
  // In the first case 250 must become 1; a copy that took 1 for "nothing to bring" would leave
  // 250. The last case has no 1 on either side.
  for (const Case c : {Case{250.0, 1.0}, Case{1.0, 250.0}, Case{4.0, 0.5}})
  {
    SCOPED_TRACE(c.target);
    OdSmartPtr<OdDgGraphicsElement> target = newLine3d();
    OdSmartPtr<OdDgGraphicsElement> source = newLine3d();
    odDgSetElementScaleFactor(target.get(), c.target);
    odDgSetElementScaleFactor(source.get(), c.source);
    EXPECT_DOUBLE_EQ(target->getScaleFactor(), c.target);
    odDgCopyElementScaleFactor(source.get(), target.get());
    EXPECT_DOUBLE_EQ(target->getScaleFactor(), c.source);
    EXPECT_DOUBLE_EQ(source->getScaleFactor(), c.source);
    // By now the target holds the source's factor, so this resets 250 and 0.5 to 1 and, in the
    // first case, sets 1 over 1.
    odDgSetElementScaleFactor(target.get(), 1.0);
    EXPECT_DOUBLE_EQ(odDgGetElementScaleFactor(target.get()), 1.0);
  }
}

// With a root model the model's UORs per working unit answer.
TEST_F(GraphicProperties, ElementsOfAModelAnswerTheModelsUnits)
{
  const std::string path = v8Folder() + "/mspython/2dMetricGeneral.dgn";
  if (!fileExists(path))
    GTEST_SKIP() << "no " << path;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->readFile(OdString(path.c_str()));
  std::size_t checked = 0;
  for (const OdDgModelPtr& model : db->models())
  {
    // The expected factor is the number of UORs in one working unit, worked out once for each
    // model.
    const double uors = model->convertWorkingUnitsToUORs(1.0);
    for (const OdDgElementId& id : model->graphicElementIds())
    {
      OdDgElementPtr e = id.openObject();
      // Ids that open to nothing, non-graphic elements and elements without a root model are
      // passed over, as the model's units are not expected of them.
      if (e.isNull() || !dynamic_cast<OdDgGraphicsElement*>(e.get()) || e->getRootModelId().isNull())
        continue;
      EXPECT_DOUBLE_EQ(odDgGetElementScaleFactor(e.get()), uors);
      ++checked;
    }
  }
  // Without this count the test would pass even if the loops had compared no element at all.
  EXPECT_GT(checked, 0u);
}
