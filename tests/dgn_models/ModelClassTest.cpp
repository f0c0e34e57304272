// The public model class over its header record.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "tables/DgColorTable.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "models/DgModelReactor.h"
#include "models/DgModelRecord.h"
#include "tables/DgTables.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "OdGeMatrix3d.h"
#include "OdGePoint2d.h"
#include "OdGeVector2d.h"
#include "OdGeVector3d.h"
#include "OdRxObjectImpl.h"
#include "models/DgViewClasses.h"

namespace
{
// Runs f and turns a thrown OdError into its code, so a refusal can be compared like a return
// value. Without a throw the answer is eOk; an exception of another type is not caught here and
// fails the test that called it.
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

// Reads a T out of the raw header bytes at pos. The copy through memcpy keeps this valid for
// offsets that are not aligned for T, such as a double at 4124. There is no bounds check: the
// caller makes sure that pos + sizeof(T) lies inside the array, and T must be trivially copyable.
template <typename T> T at(const OdDgByteArray& b, std::size_t pos)
{
  T v;
  std::memcpy(&v, b.data() + pos, sizeof v);
  return v;
}

// A model outside any database over a header as a new model writes it.
// Every conversion factor the model answers is the one its header record
// works out, kinds out of range included.
void expectFactorsOf(const CDGModel& record, const OdDgModel& model)
{
  // Kinds 0 to 4 are the ones the tests treat as valid, so -1 and 5 step just outside on both
  // sides. The comparison is exact, without a tolerance: model and record have to reach the same
  // double, not merely a close one.
  for (int from = -1; from <= 5; ++from)
    for (int to = -1; to <= 5; ++to)
      EXPECT_EQ(record.getUnitConversionFactor(from, to), model.getUnitConversionFactor(from, to))
          << from << " to " << to;
}

// Builds the header with a CDGModel record, names it "Model" and hands the bytes to a model that
// belongs to no database. The time ends up as the double at offset 4124, where the tests read it
// back to see that no setter has touched it.
OdDgModelPtr modelWithHeader(double time = 1234.0)
{
  CDGModel record;
  record.setName(OdString("Model"));
  OdDgModelPtr model = OdDgModel::createObject();
  model->setHeaderData(record.toStream(7, time));
  return model;
}
} // namespace

// Each setter reaches its field of the stored header, and its getter reads
// it back; the header keeps its size form and its times.
TEST(ModelClass, SettersStoreTheirFieldInTheHeader)
{
  // Declared first and therefore destroyed last: the models created below are released while the
  // module scope still exists.
  OdDgModuleScope module;
  // One setter with two independent checks: check asks the model's getter, stored looks at the raw
  // bytes. A setter and getter that agreed on a wrong place would pass the first and fail the
  // second. The offset also marks where the bytes that may change begin.
  struct Case
  {
    const char* what;
    std::size_t offset;
    std::function<void(OdDgModel&)> set;
    std::function<bool(const OdDgModel&)> check;
    std::function<bool(const OdDgByteArray&)> stored;
  };
  // The flag cases compare the whole 32-bit word at 4168, not one bit. They rely on a new header
  // having just bit 0 set there: turning on bit 7 gives 0x81, bit 12 gives 0x1001, and clearing
  // bit 0 leaves 0.
  const Case cases[] = {
    {"table value", 4308, [](OdDgModel& m) { m.setTableValue(0x1234); },
     [](const OdDgModel& m) { return m.getTableValue() == 0x1234; },
     [](const OdDgByteArray& b) { return at<OdUInt16>(b, 4308) == 0x1234; }},
    {"time stamp", 4236, [](OdDgModel& m) { m.setTimeStamp(99.5); },
     [](const OdDgModel& m) { return m.getTimeStamp() == 99.5; },
     [](const OdDgByteArray& b) { return at<double>(b, 4236) == 99.5; }},
    {"global origin", 4212, [](OdDgModel& m) { m.setGlobalOrigin(OdGePoint3d(1, 2, 3)); },
     [](const OdDgModel& m) { return m.getGlobalOrigin() == OdGePoint3d(1, 2, 3); },
     [](const OdDgByteArray& b) { return at<double>(b, 4212) == 1 && at<double>(b, 4228) == 3; }},
    {"second point", 4500, [](OdDgModel& m) { m.setSecondPoint(OdGePoint3d(-4, 5, 6)); },
     [](const OdDgModel& m) { return m.getSecondPoint() == OdGePoint3d(-4, 5, 6); },
     [](const OdDgByteArray& b) { return at<double>(b, 4500) == -4 && at<double>(b, 4516) == 6; }},
    {"acs type", 4136, [](OdDgModel& m) { m.setAcsType(3); }, [](const OdDgModel& m) { return m.getAcsType() == 3; },
     [](const OdDgByteArray& b) { return at<OdUInt16>(b, 4136) == 3; }},
    {"acs origin", 4364, [](OdDgModel& m) { m.setAcsOrigin(OdGePoint3d(7, 8, 9)); },
     [](const OdDgModel& m) { return m.getAcsOrigin() == OdGePoint3d(7, 8, 9); },
     [](const OdDgByteArray& b) { return at<double>(b, 4364) == 7 && at<double>(b, 4380) == 9; }},
    {"info word 2", 4292, [](OdDgModel& m) { m.setInfoWord2(0xBEEF); },
     [](const OdDgModel& m) { return m.getInfoWord2() == 0xBEEF; },
     [](const OdDgByteArray& b) { return at<OdUInt16>(b, 4292) == 0xBEEF; }},
    {"default line style", 4296, [](OdDgModel& m) { m.setDefaultLineStyle(0x80000001u); },
     [](const OdDgModel& m) { return m.getDefaultLineStyle() == 0x80000001u; },
     [](const OdDgByteArray& b) { return at<OdUInt32>(b, 4296) == 0x80000001u; }},
    {"default weight", 4300, [](OdDgModel& m) { m.setDefaultWeight(5); },
     [](const OdDgModel& m) { return m.getDefaultWeight() == 5; },
     [](const OdDgByteArray& b) { return at<OdUInt32>(b, 4300) == 5; }},
    {"default colour", 4304, [](OdDgModel& m) { m.setDefaultColor(0xC0FFEE); },
     [](const OdDgModel& m) { return m.getDefaultColor() == 0xC0FFEE; },
     [](const OdDgByteArray& b) { return at<OdUInt32>(b, 4304) == 0xC0FFEE; }},
    {"info long 3", 4160, [](OdDgModel& m) { m.setInfoLong3(-2); },
     [](const OdDgModel& m) { return m.getInfoLong3() == -2; },
     [](const OdDgByteArray& b) { return at<OdInt32>(b, 4160) == -2; }},
    {"info double 1", 4348, [](OdDgModel& m) { m.setInfoDouble1(0.25); },
     [](const OdDgModel& m) { return m.getInfoDouble1() == 0.25; },
     [](const OdDgByteArray& b) { return at<double>(b, 4348) == 0.25; }},
    {"info double 3", 4476, [](OdDgModel& m) { m.setInfoDouble3(3.5); },
     [](const OdDgModel& m) { return m.getInfoDouble3() == 3.5; },
     [](const OdDgByteArray& b) { return at<double>(b, 4476) == 3.5; }},
    {"info double 5", 4540, [](OdDgModel& m) { m.setInfoDouble5(-1.5); },
     [](const OdDgModel& m) { return m.getInfoDouble5() == -1.5; },
     [](const OdDgByteArray& b) { return at<double>(b, 4540) == -1.5; }},
    {"info point", 4484, [](OdDgModel& m) { m.setInfoPoint2d(OdGePoint2d(11, 12)); },
     [](const OdDgModel& m) { return m.getInfoPoint2d().x == 11 && m.getInfoPoint2d().y == 12; },
     [](const OdDgByteArray& b) { return at<double>(b, 4484) == 11 && at<double>(b, 4492) == 12; }},
    {"uor distance", 4468, [](OdDgModel& m) { m.setUorDistance(250.0); },
     [](const OdDgModel& m) { return m.getUorDistance() == 250.0; },
     [](const OdDgByteArray& b) { return at<double>(b, 4468) == 250.0; }},
    {"flag bit 7", 4168, [](OdDgModel& m) { m.setFlagBit7(true); }, [](const OdDgModel& m) { return m.getFlagBit7(); },
     [](const OdDgByteArray& b) { return at<OdUInt32>(b, 4168) == (1u | 0x80u); }},
    {"flag bit 12", 4168, [](OdDgModel& m) { m.setFlagBit12(true); },
     [](const OdDgModel& m) { return m.getFlagBit12() && !m.getFlagBit13(); },
     [](const OdDgByteArray& b) { return at<OdUInt32>(b, 4168) == (1u | 0x1000u); }},
    {"two-dimensional", 4168, [](OdDgModel& m) { m.setFlagBit0(false); },
     [](const OdDgModel& m) { return !m.getFlagBit0(); },
     [](const OdDgByteArray& b) { return at<OdUInt32>(b, 4168) == 0u; }},
    {"second flags", 4156,
     [](OdDgModel& m) {
       // Bit 2 gives 0x4. The value 7 is cut to 3 and stored from bit 4 on, which gives 0x30, so
       // the word becomes 0x34. Setting the value after the bit also shows that the second call
       // leaves the first one's bit alone.
       m.setFlags2Bit(2, true);
       m.setFlags2Value(7);  // only the low two bits are kept
     },
     [](const OdDgModel& m) { return m.getFlags2Bit(2) && !m.getFlags2Bit(1) && m.getFlags2Value() == 3; },
     [](const OdDgByteArray& b) { return at<OdUInt32>(b, 4156) == (0x4u | 0x30u); }},
    {"nibble", 4310,
     [](OdDgModel& m) {
       // All four bits are set first, so that the second call has to replace them: 0x15 is cut to
       // 5, while a setter that merely added bits would still answer 0xF. The whole 16-bit word is
       // 5, so nothing spills into the bits above.
       m.setInfoNibble(0xF);
       m.setInfoNibble(0x15);  // four bits only
     },
     [](const OdDgModel& m) { return m.getInfoNibble() == 5; },
     [](const OdDgByteArray& b) { return at<OdUInt16>(b, 4310) == 5; }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // A new model for each case: the expected flag words and the byte comparison both count from
    // an untouched header.
    OdDgModelPtr model = modelWithHeader();
    // Taken by value, before the setter runs. A reference could show the changed bytes and the
    // comparison would then hold the header against itself.
    const OdDgByteArray before = model->headerData();
    c.set(*model);
    const OdDgByteArray& after = model->headerData();
    EXPECT_TRUE(c.check(*model));
    EXPECT_TRUE(c.stored(after));
    // The loop below indexes both arrays with one counter, so a difference in size has to end the
    // test here. The 24 bytes it leaves out are three doubles, the widest field in the table; for
    // narrower fields the next few bytes fall into the same window.
    ASSERT_EQ(before.size(), after.size());
    // Only the field's own bytes changed (the times stay as they were).
    for (std::size_t i = 0; i < before.size(); ++i)
      if (i < c.offset || i >= c.offset + 24)
        EXPECT_EQ(before[i], after[i]) << "byte " << i;
    // Offset 4124 lies below the lowest offset of the table, 4136, so this holds for each case:
    // storing a field does not stamp the header with a new time.
    EXPECT_EQ(1234.0, at<double>(after, 4124));
    EXPECT_EQ(OdString("Model"), model->getName());
  }
}

// Covers the texts, the read-only state and the type, which share one model: the texts set at the
// start are what the refused changes must leave in place, and the type steps depend on the
// dimension flag left by the step before.
TEST(ModelClass, NamesTypeAndReadOnly)
{
  OdDgModuleScope module;
  OdDgModelPtr model = modelWithHeader();
  model->setDescription(OdString("Ground floor"));
  model->setName(OdString("Plan"));
  EXPECT_EQ(OdString("Plan"), model->getName());
  EXPECT_EQ(OdString("Ground floor"), model->getDescription());
  // The name is in the header: a fresh record reads it.
  CDGModel record;
  // readFromStream answers 0 on success. Parsing the bytes with a separate record shows that the
  // name is really stored, and not just remembered by the model object.
  ASSERT_EQ(0, record.readFromStream(&model->headerData()));
  EXPECT_EQ(OdString("Plan"), record.getName());

  // The read-only state refuses changes of the texts with eNotApplicable. That is a different
  // refusal from the eNotOpenForWrite that a model opened for reading gives.
  model->setReadOnly(true);
  EXPECT_TRUE(model->isReadOnly());
  EXPECT_EQ(eNotApplicable, codeOf([&] { model->setName(OdString("Other")); }));
  EXPECT_EQ(eNotApplicable, codeOf([&] { model->setDescription(OdString("Other")); }));
  EXPECT_EQ(OdString("Plan"), model->getName());
  // Lifted again so that the read-only state plays no part in the type changes below.
  model->setReadOnly(false);

  // Type 3 makes the model two-dimensional; type 1 afterwards keeps it so.
  EXPECT_TRUE(model->getFlagBit0());
  // Setting the type has a side effect on bit 0 of the flags, which is why the flag is checked
  // just before as well: it must go from true to false through this call.
  model->setType(3);
  EXPECT_EQ(3, model->getType());
  // The type word holds 0 although getType answers 3. Type 3 is carried by flag 0x400 instead, the
  // same rule by which the sample test works out the type it expects.
  EXPECT_EQ(0u, at<OdUInt16>(model->headerData(), 4134));
  EXPECT_FALSE(model->getFlagBit0());
  // Going back to another type does not restore the flag that type 3 cleared. Code that wants a
  // three-dimensional model again has to set flag bit 0 itself.
  model->setType(1);
  EXPECT_EQ(1, model->getType());
  EXPECT_FALSE(model->getFlagBit0());
}

// A model without a full header keeps a name apart; its first other change
// makes a header that carries it.
TEST(ModelClass, ModelWithoutHeaderKeepsItsNameApart)
{
  OdDgModuleScope module;
  OdDgModelPtr model = OdDgModel::createObject();
  model->setName(OdString("Loose"));
  // Setting a name does not create a header by itself; getName has to answer from the copy kept
  // beside it.
  EXPECT_TRUE(model->headerData().empty());
  EXPECT_EQ(OdString("Loose"), model->getName());
  EXPECT_EQ(3, model->getMasterUnitCode());  // the defaults of a new record
  // The first setter for another field builds the full header. The kept name must be written into
  // it at that moment, or it would be lost once getName reads from the header.
  model->setDefaultWeight(2);
  // The size is checked before the bytes are parsed, since a header below kFixedSize lacks part of
  // its fixed fields.
  ASSERT_GE(model->headerData().size(), CDGModel::kFixedSize);
  CDGModel record;
  ASSERT_EQ(0, record.readFromStream(&model->headerData()));
  EXPECT_EQ(OdString("Loose"), record.getName());
  EXPECT_EQ(2u, record.getInfo().defaultWeight);
}

// Goes from the unit definition alone, through codes and their ratios, to a model that stores
// units and converts with them, and ends with the refusals, which must leave the header as it was.
TEST(ModelClass, UnitsAndTheirStandardCodes)
{
  OdDgModuleScope module;
  struct CodeCase
  {
    OdUInt32 base, system;
    double numerator, denominator;
    int code;
  };
  // The code follows from the ratio together with base and system. 10000/3048 is code 12 in system
  // 1 but 0, no standard unit, in system 2; a base of 0 gives 0 as well. 1000.00000000001 still
  // counts as 1000, yet the tolerance must stay small enough to part 10000/3048 (3.2808399) from
  // 39370/12000 (3.2808333), codes 12 and 15.
  const CodeCase codes[] = {
    {1, 2, 1000, 1, 6},          {1, 2, 1000.00000000001, 1, 6}, {1, 0, 1, 1, 0},  {1, 2, 1, 1000000, 1},
    {1, 2, 1e12, 1, 9},          {1, 1, 10000, 3048, 12},        {1, 1, 39370, 12000, 15},
    {1, 1, 1e10, 254, 16},       {0, 2, 1000, 1, 0},             {1, 2, 10000, 3048, 0},
  };
  for (const CodeCase& c : codes)
  {
    UnitDefinition d;
    d.base = c.base;
    d.system = c.system;
    d.numerator = c.numerator;
    d.denominator = c.denominator;
    EXPECT_EQ(c.code, d.getStandardUnitCode()) << c.numerator << "/" << c.denominator;
  }
  // Round trip over the codes 1 to 16: the definition made for a code must be recognised as that
  // same code. With 0 meaning no standard unit, this is also the range setMasterUnitCode and
  // setSubUnitCode are held to below.
  for (int code = 1; code <= 16; ++code)
  {
    UnitDefinition d;
    ASSERT_TRUE(odDgGetStandardUnitDefinition(code, d));
    EXPECT_EQ(code, d.getStandardUnitCode());
    EXPECT_FALSE(d.label.isEmpty());
  }

  OdDgModelPtr model = modelWithHeader();
  model->setMasterUnitCode(12);  // feet
  EXPECT_EQ(12, model->getMasterUnitCode());
  EXPECT_EQ(OdString("ft"), model->getMasterUnit().label);
  // The master unit's ratio is stored as two doubles, numerator at 4180 and denominator at 4188,
  // so feet keep the exact pair 10000 and 3048 and not a rounded quotient.
  EXPECT_EQ(3048.0, at<double>(model->headerData(), 4188));
  // Base and system share one word: a 1 at bit 0 and a 1 at bit 3 make 9. The mask 0x3F leaves the
  // higher bits of the word out of the comparison.
  EXPECT_EQ(1u | (1u << 3), at<OdUInt32>(model->headerData(), 4172) & 0x3F);
  // 30480 UORs at 10000 per metre are 10 feet.
  EXPECT_NEAR(10.0, 30480.0 * model->getUnitConversionFactor(0, 3), 1e-12);
  // Kind 0 is UORs and kind 3 the master unit. One UOR is 1/10000 metre and a metre is 10000/3048
  // feet, so the factor comes down to 1/3048, about 0.000328. The tolerance allows for another
  // order of multiplying and dividing.
  EXPECT_NEAR(1.0 / 10000 * 10000 / 3048, model->getUnitConversionFactor(0, 3), 1e-15);
  // A kind out of range does not throw; it gives the neutral factor 1.
  EXPECT_EQ(1.0, model->getUnitConversionFactor(7, 0));
  for (int k = 0; k < 5; ++k)
    EXPECT_EQ(1.0, model->getUnitConversionFactor(k, k));
  // A loaded model works in UORs.
  EXPECT_EQ(0, model->getWorkingUnitKind());
  // With working kind 0 the conversion has factor 1, so the value comes back exactly.
  EXPECT_EQ(42.0, model->convertUORsToWorkingUnits(42.0));

  // Snapshot for the whole run of refused calls below; one comparison at the end covers all of
  // them.
  const OdDgByteArray before = model->headerData();
  EXPECT_EQ(eInvalidInput, codeOf([&] { model->setMasterUnitCode(0); }));
  EXPECT_EQ(eInvalidInput, codeOf([&] { model->setSubUnitCode(17); }));
  // Starts from a valid unit so that the denominator is the one thing wrong with it. Zero and
  // negative denominators are both refused, since the ratio is divided by it.
  UnitDefinition bad = model->getSubUnit();
  bad.denominator = 0.0;
  EXPECT_EQ(eInvalidInput, codeOf([&] { model->setSubUnit(bad); }));
  bad.denominator = -1.0;
  EXPECT_EQ(eInvalidInput, codeOf([&] { model->setSubUnit(bad); }));
  // The same approach for the storage unit: a copy of the valid one, with just the UORs per
  // storage unit made unusable. The 10000 read here is also the number behind the factor of 1/3048
  // above.
  OdDgStorageUnitDefinition storage = model->getStorageUnit();
  EXPECT_EQ(10000.0, storage.uorPerStorage);
  storage.uorPerStorage = 0.0;
  EXPECT_EQ(eInvalidInput, codeOf([&] { model->setStorageUnit(storage); }));
  EXPECT_EQ(eInvalidInput, codeOf([&] { model->setUorDistance(-1.0); }));
  EXPECT_EQ(before, model->headerData());  // refused changes change nothing

  // A positive value goes through the same setter that refused 0, and lands as a double at 4324.
  storage.uorPerStorage = 1000.0;
  model->setStorageUnit(storage);
  EXPECT_EQ(1000.0, model->getStorageUnit().uorPerStorage);
  EXPECT_EQ(1000.0, at<double>(model->headerData(), 4324));
  model->setSubUnitCode(13);
  EXPECT_EQ(OdString("in"), model->getSubUnit().label);
}

// The units are kept as last read from the header: every way the header
// changes makes them read again, as the record itself answers.
TEST(ModelClass, UnitsFollowEveryChangeOfTheHeader)
{
  OdDgModuleScope module;
  OdDgModelPtr model = modelWithHeader();
  OdDgModelPtr other = modelWithHeader();
  // The other model gets units and a storage value that differ from those of a new header. Copying
  // its fields then gives visibly different answers, and a model that kept its old units would be
  // caught.
  other->setMasterUnitCode(15);
  OdDgStorageUnitDefinition otherStorage = other->getStorageUnit();
  otherStorage.uorPerStorage = 250.0;
  other->setStorageUnit(otherStorage);
  struct Change
  {
    const char* what;
    std::function<void()> change;
  };
  // The changes run in this order on one model, each from the state the one before left. The first
  // header data change thus has to undo feet and a storage value of 500, and the last one has to
  // undo the copied units and the working kind. The lambdas hold the models by reference, so they
  // must not outlive this test.
  const Change changes[] = {
    {"master unit", [&] { model->setMasterUnitCode(12); }},
    {"storage unit",
     [&] {
       OdDgStorageUnitDefinition s = model->getStorageUnit();
       s.uorPerStorage = 500.0;
       model->setStorageUnit(s);
     }},
    {"header data", [&] { model->setHeaderData(modelWithHeader()->headerData()); }},
    {"fields of another model", [&] { model->copyModelFieldsFrom(*other); }},
    {"sub unit", [&] { model->setSubUnitCode(13); }},
    {"working unit kind", [&] { model->setWorkingUnitKind(3); }},
    {"header data again", [&] { model->setHeaderData(modelWithHeader()->headerData()); }},
  };
  for (const Change& c : changes)
  {
    SCOPED_TRACE(c.what);
    // Read before the change, so that a kept copy would answer stale.
    (void)model->getMasterUnit();
    (void)model->getStorageUnit();
    c.change();
    // The record is taken after the change and serves as the expected answer; no numbers are
    // written out here, so a new entry in the table needs no values of its own.
    const CDGModel record = model->fields();
    EXPECT_EQ(record.masterUnit().label, model->getMasterUnit().label);
    EXPECT_EQ(record.masterUnit().numerator, model->getMasterUnit().numerator);
    EXPECT_EQ(record.masterUnit().denominator, model->getMasterUnit().denominator);
    EXPECT_EQ(record.storageUnit().numerator, model->getStorageUnit().numerator);
    EXPECT_EQ(record.uorPerStorage(), model->getStorageUnit().uorPerStorage);
    EXPECT_EQ(record.subUnit(), model->getSubUnit());
    expectFactorsOf(record, *model);
  }
  // The source of the copy keeps its own units: the later changes to the model do not reach back
  // into it.
  EXPECT_EQ(250.0, other->getStorageUnit().uorPerStorage);
  EXPECT_EQ(15, other->getMasterUnitCode());
}

TEST(ModelClass, AcsRotationElementAndBackground)
{
  OdDgModuleScope module;
  OdDgModelPtr model = modelWithHeader();
  // A quarter turn about the z axis. It is not symmetric, so a rotation stored or read with rows
  // and columns swapped would give the signs the wrong way round.
  OdGeMatrix3d r;
  r(0, 0) = 0;
  r(0, 1) = -1;
  r(1, 0) = 1;
  r(1, 1) = 0;
  r(0, 3) = 55;  // not stored: the file keeps the upper-left 3x3
  model->setAcsRotation(r);
  const OdGeMatrix3d back = model->getAcsRotation();
  EXPECT_EQ(-1.0, back(0, 1));
  EXPECT_EQ(1.0, back(1, 0));
  // The fourth row and column are not read from the file. They come back as in an identity matrix:
  // 0 where 55 was set, and 1 in the corner.
  EXPECT_EQ(0.0, back(0, 3));
  EXPECT_EQ(1.0, back(3, 3));
  // The nine doubles start at 4388 and run row by row: element (0, 1) is the second one, 8 bytes
  // on, and (2, 2) is the ninth, at 4388 + 64 = 4452.
  EXPECT_EQ(-1.0, at<double>(model->headerData(), 4388 + 8));
  // Outside a database the ACS element cannot be found by its handle.
  EXPECT_TRUE(model->getAcsElementId().isNull());

  // Without flag bit 4 the database's background (palette entry 255).
  model->setBackgroundColor(0x11223344u);
  // Setting a colour does not switch it on. The getter goes on answering the palette until flag
  // bit 4 is set as well.
  EXPECT_FALSE(model->getFlagBit4());
  EXPECT_EQ(odDgCurrentPalette(nullptr)[255], model->getBackgroundColor());
  // The colour stored earlier now shows. Just its low three bytes count, so 0x11223344 comes back
  // as 0x223344, and they are stored lowest first: 0x44 at 4548, 0x33 at 4549, 0x22 at 4550.
  model->setFlagBit4(true);
  EXPECT_EQ(0x223344u, model->getBackgroundColor());
  EXPECT_EQ(0x44, model->headerData()[4548]);
  EXPECT_EQ(0x22, model->headerData()[4550]);
}

// Every model of the sample files: the accessors answer the header's
// fields, and setting each value it already holds keeps every byte.
TEST(ModelClass, SampleModelsAnswerTheirHeaderAndKeepItsBytes)
{
  const std::vector<std::string> files = dgntest::v8TestFiles();
  if (files.empty())
    GTEST_SKIP() << "no DGN V8 test files under " << VT_TESTDATA;
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  // Models and view groups really compared. Files that are refused and models without a full
  // header are skipped, so without these counts the test could pass having looked at nothing.
  int models = 0;
  int groups = 0;
  for (const std::string& file : files)
  {
    SCOPED_TRACE(file);
    OdDgDatabasePtr db = services->createDatabase();
    try
    {
      db->readFile(OdString(file.c_str()));
    }
    catch (const OdError&)
    {
      continue;  // the loader's tests judge the files it refuses
    }
    for (const OdDgModelPtr& model : db->models())
    {
      // A copy, because it is the reference for two later steps: the fields are compared with it,
      // and after the run of setters the header must still equal it.
      const OdDgByteArray s = model->headerData();
      // The offsets used below lie in the fixed part of the header and at() does not check them,
      // so a shorter header has to be passed over.
      if (s.size() < CDGModel::kFixedSize)
        continue;
      ++models;
      // A second reading of the same bytes that does not go through the model. Names, units and
      // factors are compared with this record, the other fields with the raw bytes.
      CDGModel r;
      ASSERT_EQ(0, r.readFromStream(&s));
      EXPECT_EQ(r.getName(), model->getName());
      EXPECT_EQ(r.getDescription(), model->getDescription());
      const OdUInt32 flags = at<OdUInt32>(s, 4168);
      // Type 3 is told by flag 0x400, whatever the type word says; without that flag the word is
      // the type.
      EXPECT_EQ((flags & 0x400u) ? 3 : at<OdUInt16>(s, 4134), model->getType());
      EXPECT_EQ((flags & 1u) != 0, model->getFlagBit0());
      EXPECT_EQ((flags & 4u) != 0, model->isReadOnly());
      EXPECT_EQ(r.masterUnit(), model->getMasterUnit());
      EXPECT_EQ(r.subUnit(), model->getSubUnit());
      expectFactorsOf(r, *model);
      EXPECT_EQ(at<double>(s, 4180), model->getMasterUnit().numerator);
      EXPECT_EQ(at<double>(s, 4324), model->getStorageUnit().uorPerStorage);
      EXPECT_EQ(at<double>(s, 4332), model->getStorageUnit().numerator);
      EXPECT_EQ(at<double>(s, 4212), model->getGlobalOrigin().x);
      EXPECT_EQ(at<double>(s, 4228), model->getGlobalOrigin().z);
      EXPECT_EQ(at<double>(s, 4236), model->getTimeStamp());
      EXPECT_EQ(at<double>(s, 4500), model->getSecondPoint().x);
      EXPECT_EQ(at<OdUInt16>(s, 4136), model->getAcsType());
      EXPECT_EQ(at<double>(s, 4364), model->getAcsOrigin().x);
      EXPECT_EQ(at<double>(s, 4388), model->getAcsRotation()(0, 0));
      EXPECT_EQ(at<double>(s, 4452), model->getAcsRotation()(2, 2));
      EXPECT_EQ(at<OdUInt32>(s, 4296), model->getDefaultLineStyle());
      EXPECT_EQ(at<OdUInt32>(s, 4300), model->getDefaultWeight());
      EXPECT_EQ(at<OdUInt32>(s, 4304), model->getDefaultColor());
      EXPECT_EQ(at<OdUInt16>(s, 4308), model->getTableValue());
      EXPECT_EQ(at<double>(s, 4532), model->getLineStyleScale());
      EXPECT_EQ(at<double>(s, 4468), model->getUorDistance());
      // Puts the four lowest bits together again from the single-bit getters, 1 + 2 + 4 + 8, so
      // that two getters with swapped bits would show.
      EXPECT_EQ(at<OdUInt32>(s, 4156) & 0xFu, (model->getFlags2Bit(0) ? 1u : 0u) | (model->getFlags2Bit(3) ? 8u : 0u) |
                                                  (model->getFlags2Bit(1) ? 2u : 0u) | (model->getFlags2Bit(2) ? 4u : 0u));
      // Compared just where flag bit 4 is set, because without it the getter answers a palette
      // entry and not these bytes. The three bytes are joined lowest first.
      if (flags & 0x10u)
        EXPECT_EQ(static_cast<OdUInt32>(s[4548] | (s[4549] << 8) | (s[4550] << 16)), model->getBackgroundColor());

      // Every value set to what it holds: the header keeps its bytes.
      OdDgModel& m = *model;
      // From here each setter gets what its getter has just answered. A pair that loses something
      // on the way, such as unknown bits next to a masked value, would alter the header. The text
      // streamed after each check names the call that threw; the bytes are compared once, after
      // the whole run.
      EXPECT_EQ(eOk, codeOf([&] { m.setName(m.getName()); })) << "m.setName(m.getName());";
      EXPECT_EQ(eOk, codeOf([&] { m.setDescription(m.getDescription()); })) << "m.setDescription(m.getDescription());";
      EXPECT_EQ(eOk, codeOf([&] { m.setType(m.getType()); })) << "m.setType(m.getType());";
      EXPECT_EQ(eOk, codeOf([&] { m.setTableValue(m.getTableValue()); })) << "m.setTableValue(m.getTableValue());";
      EXPECT_EQ(eOk, codeOf([&] { m.setTimeStamp(m.getTimeStamp()); })) << "m.setTimeStamp(m.getTimeStamp());";
      EXPECT_EQ(eOk, codeOf([&] { m.setMasterUnit(m.getMasterUnit()); })) << "m.setMasterUnit(m.getMasterUnit());";
      EXPECT_EQ(eOk, codeOf([&] { m.setSubUnit(m.getSubUnit()); })) << "m.setSubUnit(m.getSubUnit());";
      EXPECT_EQ(eOk, codeOf([&] { m.setStorageUnit(m.getStorageUnit()); })) << "m.setStorageUnit(m.getStorageUnit());";
      EXPECT_EQ(eOk, codeOf([&] { m.setGlobalOrigin(m.getGlobalOrigin()); })) << "m.setGlobalOrigin(m.getGlobalOrigin());";
      EXPECT_EQ(eOk, codeOf([&] { m.setSecondPoint(m.getSecondPoint()); })) << "m.setSecondPoint(m.getSecondPoint());";
      EXPECT_EQ(eOk, codeOf([&] { m.setAcsType(m.getAcsType()); })) << "m.setAcsType(m.getAcsType());";
      EXPECT_EQ(eOk, codeOf([&] { m.setAcsOrigin(m.getAcsOrigin()); })) << "m.setAcsOrigin(m.getAcsOrigin());";
      EXPECT_EQ(eOk, codeOf([&] { m.setAcsRotation(m.getAcsRotation()); })) << "m.setAcsRotation(m.getAcsRotation());";
      EXPECT_EQ(eOk, codeOf([&] { m.setInfoWord2(m.getInfoWord2()); })) << "m.setInfoWord2(m.getInfoWord2());";
      EXPECT_EQ(eOk, codeOf([&] { m.setDefaultLineStyle(m.getDefaultLineStyle()); })) << "m.setDefaultLineStyle(m.getDefaultLineStyle());";
      EXPECT_EQ(eOk, codeOf([&] { m.setDefaultWeight(m.getDefaultWeight()); })) << "m.setDefaultWeight(m.getDefaultWeight());";
      EXPECT_EQ(eOk, codeOf([&] { m.setDefaultColor(m.getDefaultColor()); })) << "m.setDefaultColor(m.getDefaultColor());";
      EXPECT_EQ(eOk, codeOf([&] { m.setInfoLong3(m.getInfoLong3()); })) << "m.setInfoLong3(m.getInfoLong3());";
      EXPECT_EQ(eOk, codeOf([&] { m.setInfoNibble(m.getInfoNibble()); })) << "m.setInfoNibble(m.getInfoNibble());";
      EXPECT_EQ(eOk, codeOf([&] { m.setInfoDouble1(m.getInfoDouble1()); })) << "m.setInfoDouble1(m.getInfoDouble1());";
      EXPECT_EQ(eOk, codeOf([&] { m.setInfoDouble3(m.getInfoDouble3()); })) << "m.setInfoDouble3(m.getInfoDouble3());";
      EXPECT_EQ(eOk, codeOf([&] { m.setInfoDouble5(m.getInfoDouble5()); })) << "m.setInfoDouble5(m.getInfoDouble5());";
      EXPECT_EQ(eOk, codeOf([&] { m.setInfoPoint2d(m.getInfoPoint2d()); })) << "m.setInfoPoint2d(m.getInfoPoint2d());";
      // Some cell libraries hold a negative distance, which the setter
      // refuses as it refuses any negative one.
      EXPECT_EQ(m.getUorDistance() < 0.0 ? eInvalidInput : eOk, codeOf([&] { m.setUorDistance(m.getUorDistance()); }));
      EXPECT_EQ(eOk, codeOf([&] { m.setFlagBit1(m.getFlagBit1()); })) << "m.setFlagBit1(m.getFlagBit1());";
      EXPECT_EQ(eOk, codeOf([&] { m.setFlagBit3(m.getFlagBit3()); })) << "m.setFlagBit3(m.getFlagBit3());";
      EXPECT_EQ(eOk, codeOf([&] { m.setFlagBit4(m.getFlagBit4()); })) << "m.setFlagBit4(m.getFlagBit4());";
      EXPECT_EQ(eOk, codeOf([&] { m.setFlagBit12(m.getFlagBit12()); })) << "m.setFlagBit12(m.getFlagBit12());";
      EXPECT_EQ(eOk, codeOf([&] { m.setFlags2Value(m.getFlags2Value()); })) << "m.setFlags2Value(m.getFlags2Value());";
      EXPECT_EQ(r.sheetDefinition().getAnnotationScale(), m.getAnnotationScale());
      // The annotation scale sits in a linkage and not at a fixed offset, so writing back the held
      // value must also leave the length of the header alone.
      EXPECT_EQ(eOk, codeOf([&] { m.setAnnotationScale(m.getAnnotationScale()); }));
      // The result of the whole run above. It has to come before the change of the weight below,
      // which alters the header on purpose.
      EXPECT_EQ(s, m.headerData());

      // The model's view group shows the model.
      const OdDgElementId group = m.getViewGroup();
      // Asked without the request to make one, the model may have no view group, and that is no
      // error here.
      if (!group.isNull())
      {
        ++groups;
        OdDgViewGroupPtr g = OdDgViewGroup::cast(group.openObject().get());
        ASSERT_FALSE(g.isNull());
        EXPECT_EQ(m.elementId(), g->getModelId());
      }

      // A real change touches only its field.
      const OdUInt32 weight = m.getDefaultWeight();
      // One more than the stored weight is sure to differ from it, even at the largest OdUInt32,
      // where the sum wraps round to 0 on both sides of the comparison.
      m.setDefaultWeight(weight + 1);
      EXPECT_EQ(weight + 1, m.getDefaultWeight());
      EXPECT_EQ(weight + 1, at<OdUInt32>(m.headerData(), 4300));
      EXPECT_EQ(r.getName(), m.getName());
      // A real change does not renew the time in the header either.
      EXPECT_EQ(at<double>(s, 4124), at<double>(m.headerData(), 4124));
    }
  }
  EXPECT_GT(models, 0);
  EXPECT_GT(groups, 0);
}

// The annotation scale lives in its linkage of the header: stored while it
// differs from 1, removed again at 1, refused at 0 or below.
TEST(ModelClass, AnnotationScaleInItsLinkage)
{
  OdDgModuleScope module;
  OdDgModelPtr model = modelWithHeader();
  const OdDgByteArray plain = model->headerData();
  EXPECT_EQ(1.0, model->getAnnotationScale());
  model->setAnnotationScale(2.5);
  EXPECT_EQ(2.5, model->getAnnotationScale());
  CDGModel r;
  ASSERT_EQ(0, r.readFromStream(&model->headerData()));
  // The scale has one linkage, under the key 0x56EE. The record is parsed from the bytes, so this
  // shows the linkage is part of the stored header.
  EXPECT_EQ(1u, r.linkages().count(0x56EE));
  const OdDgByteArray scaled = model->headerData();
  // Unlike the unit setters, this one does not throw on a bad value: it ignores the call, and the
  // scale of 2.5 stays in the header byte for byte.
  for (double refused : {0.0, -3.0})
  {
    model->setAnnotationScale(refused);
    EXPECT_EQ(scaled, model->headerData()) << refused;
  }
  // At 1 the header must equal the one that never had a scale. A linkage left behind with the
  // value 1 would answer the same scale but fail this comparison.
  model->setAnnotationScale(1.0);
  EXPECT_EQ(plain, model->headerData());

  // Points and vectors of a model working in design units stay as they are
  // and take the same factor in both directions.
  const OdGePoint2d p(3, 4);
  EXPECT_EQ(p, model->convertWorkingUnitsToUORs(model->convertUORsToWorkingUnits(p)));
  const OdGeVector3d v(1, -2, 5);
  EXPECT_EQ(v, model->convertUORsToWorkingUnits(v));
  EXPECT_EQ(OdGeVector2d(7, 8), model->convertWorkingUnitsToUORs(OdGeVector2d(7, 8)));
  // Outside a database there is no view group.
  EXPECT_TRUE(model->getViewGroup().isNull());
}

namespace
{
// Counts the scale notices and remembers which model sent the last one. The pointer to the model
// owns nothing and is used just to compare addresses.
struct CountingReactor : public OdDgModelReactor
{
  int changes = 0;
  const OdDgModel* last = nullptr;
  void scaleChanged(const OdDgModel* model) override
  {
    ++changes;
    last = model;
  }
};
} // namespace

// The scale settings store their field and tell the model's reactors only
// when the value really changes.
TEST(ModelClass, ScaleSettingsTellTheModelsReactors)
{
  OdDgModuleScope module;
  OdDgModelPtr model = modelWithHeader();
  // OdRxObjectImpl adds the reference counting that makes the reactor a complete object. With
  // kOdRxAttach the smart pointer takes over the reference the new object starts with; adding
  // another would leave the object alive for good.
  OdSmartPtr<CountingReactor> reactor(new OdRxObjectImpl<CountingReactor>(), kOdRxAttach);
  // A reactor of the base class, which has no scaleChanged of the model reactors. It is added
  // first, so the model has to pass over it and still reach the counting one behind it.
  OdDgElementReactorPtr plain(new OdRxObjectImpl<OdDgElementReactor>(), kOdRxAttach);
  model->addReactor(plain.get());
  model->addReactor(reactor.get());

  const double scale = model->getLineStyleScale();
  model->setLineStyleScale(scale);
  EXPECT_EQ(0, reactor->changes);
  // A difference of 1e-11 counts as the same value and is not told, while 1e-9 counts as a change.
  // The limit for a real change lies between the two.
  model->setLineStyleScale(scale + 1e-11);
  EXPECT_EQ(0, reactor->changes);
  model->setLineStyleScale(scale + 1e-9);
  EXPECT_EQ(1, reactor->changes);
  EXPECT_EQ(model.get(), reactor->last);
  // The limit decides whether the value changes, not how it is stored: the header holds the full
  // double.
  EXPECT_EQ(scale + 1e-9, at<double>(model->headerData(), 4532));

  // A setter, the flag getter it must reach and the bit of the word at 4168 where that flag is
  // stored: 0x20 is bit 5 and 0x2000 is bit 13.
  struct Flag
  {
    std::function<void(OdDgModel&, bool)> set;
    std::function<bool(const OdDgModel&)> get;
    OdUInt32 mask;
  };
  const Flag flags[] = {
    {[](OdDgModel& m, bool on) { m.setLineStyleScaleIsAnnotationScale(on); },
     [](const OdDgModel& m) { return m.getFlagBit5(); }, 0x20u},
    {[](OdDgModel& m, bool on) { m.setLineStyleScaleTimesAnnotationScale(on); },
     [](const OdDgModel& m) { return m.getFlagBit13(); }, 0x2000u},
  };
  for (const Flag& f : flags)
  {
    // The notices are counted from here, so the result does not depend on the steps or flags
    // before. Switching on, on again and off must give two notices, as the repeated call changes
    // nothing. This needs the flag to be off at the start, as it is in a new header.
    const int before = reactor->changes;
    f.set(*model, true);
    EXPECT_TRUE(f.get(*model));
    EXPECT_NE(0u, at<OdUInt32>(model->headerData(), 4168) & f.mask);
    f.set(*model, true);
    EXPECT_EQ(before + 1, reactor->changes);
    f.set(*model, false);
    EXPECT_EQ(before + 2, reactor->changes);
    EXPECT_EQ(0u, at<OdUInt32>(model->headerData(), 4168) & f.mask);
  }

  // Three calls, one notice: going from 1 to 3 is a change, setting 3 again is none, and -1 is
  // refused without a word to the reactors.
  const int before = reactor->changes;
  model->setAnnotationScale(3.0);
  model->setAnnotationScale(3.0);
  model->setAnnotationScale(-1.0);
  EXPECT_EQ(before + 1, reactor->changes);

  // Refused for write: nothing stored, nobody told.
  model->setOpenMode(kDgForRead);
  EXPECT_EQ(eNotOpenForWrite, codeOf([&] { model->setLineStyleScale(9.0); }));
  EXPECT_EQ(before + 1, reactor->changes);
  // The test's pointers to both reactors are declared after the model and go out of scope before
  // it, so the reactors are taken off while they are sure to exist.
  model->removeReactor(reactor.get());
  model->removeReactor(plain.get());
}

// Covers what a model can answer just through its database: the palette, elements found by handle
// and the view groups. It ends with the refusals of a model opened for reading.
TEST(ModelClass, InADatabase)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  // front() on an empty list is undefined, so the test stops here if the new database has no
  // model.
  ASSERT_FALSE(db->models().empty());
  OdDgModelPtr model = db->models().front();
  // The default model of a new database keeps its name until it has a
  // full header, and keeps it in the header made by its first change.
  const OdString name = model->getName();
  EXPECT_FALSE(name.isEmpty());
  model->setDefaultColor(3);
  EXPECT_EQ(name, model->getName());
  EXPECT_EQ(3u, model->getDefaultColor());
  // The background of a model without its own is the database's entry 255.
  EXPECT_EQ(odDgCurrentPalette(db.get())[255], model->getBackgroundColor());

  // The ACS element is kept as a handle and found again through the
  // database.
  OdDgModelPtr other = OdDgModel::createObject();
  // Adding the element to the database gives it its handle. Any element will do as the target; a
  // second model is simply at hand.
  db->addElement(other.get(), 0);
  // With a handle of 0 the comparison with the stored bytes below would also hold if nothing had
  // been stored.
  ASSERT_NE(0u, other->elementId().getHandle());
  model->setAcsElementId(other->elementId());
  // Just the 64-bit handle is in the header. The getter has to look the element up by it, which is
  // why the same call on a model outside a database gives a null id.
  EXPECT_EQ(other->elementId().getHandle(), at<OdUInt64>(model->headerData(), 4356));
  EXPECT_EQ(other->elementId(), model->getAcsElementId());

  // The model's view group: the one that shows it, else one made on
  // request (and found from then on).
  for (const OdDgElementId& g : db->getViewGroupTable()->members())
    ASSERT_EQ(eOk, g.openObject()->erase(true));
  // Erased view groups no longer count, and asking without an argument does not make a new one.
  EXPECT_TRUE(model->getViewGroup().isNull());
  // With true the model makes the group it lacks. The two calls that follow show that this happens
  // once: the plain call finds the new group, and a second request returns it again instead of
  // making another.
  const OdDgElementId made = model->getViewGroup(true);
  ASSERT_FALSE(made.isNull());
  EXPECT_EQ(made, model->getViewGroup());
  EXPECT_EQ(made, model->getViewGroup(true));

  const OdDgByteArray before = model->headerData();
  // In this mode the setters refuse by throwing, before anything reaches the header; the bytes are
  // compared after both calls.
  model->setOpenMode(kDgForRead);
  EXPECT_EQ(eNotOpenForWrite, codeOf([&] { model->setDefaultColor(4); }));
  EXPECT_EQ(eNotOpenForWrite, codeOf([&] { model->setName(OdString("X")); }));
  EXPECT_EQ(before, model->headerData());
}

// A units factor reaches the model's own points and sheet and every view
// that shows the model, and nothing else.
TEST(ModelClass, UnitScaleOfTheModelAndItsViews)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgModelPtr model = db->models().front();
  model->setType(1);
  model->setGlobalOrigin(OdGePoint3d(1, 2, 3));
  model->setSecondPoint(OdGePoint3d(4, 5, 6));
  // Asked with true, so that there is a group whatever the new database came with. Its first view
  // is one of the two ways a view can belong to the model here; the other is a named view.
  OdDgViewGroupPtr group = OdDgViewGroup::cast(model->getViewGroup(true).openObject().get());
  ASSERT_FALSE(group.isNull());
  OdDgViewPtr first = OdDgView::cast(group->getViewIds().front().openObject().get());
  const std::array<double, 3> delta = first->getDelta();
  OdDgNamedViewTablePtr named = db->getNamedViewTable();
  OdDgViewPtr shows = OdDgView::createObject(), other = OdDgView::createObject();
  named->add(shows.get());
  named->add(other.get());
  // A named view shows the model whose entry id equals its model index. The second view gets an
  // index that is not this model's, so that it must stay as it is.
  shows->setModelIndex(static_cast<OdInt32>(model->getEntryId()));
  other->setModelIndex(4711);
  const std::array<double, 3> otherDelta = other->getDelta();

  const OdDgByteArray before = model->headerData();
  // A factor of 1 is accepted and changes nothing. Zero and infinity are refused by the returned
  // code, not by a throw, and neither the header nor the view may be scaled in part before that
  // happens.
  EXPECT_EQ(eOk, model->applyUnitScale(false, 1.0));
  EXPECT_EQ(eInvalidInput, model->applyUnitScale(false, 0.0));
  EXPECT_EQ(eInvalidInput, model->applyUnitScale(true, std::numeric_limits<double>::infinity()));
  EXPECT_EQ(before, model->headerData());
  EXPECT_EQ(delta, first->getDelta());

  // Doubling is exact in binary floating point, so the results can be compared without a
  // tolerance. Another factor might need one.
  ASSERT_EQ(eOk, model->applyUnitScale(false, 2.0));
  EXPECT_EQ(OdGePoint3d(2, 4, 6), model->getGlobalOrigin());
  EXPECT_EQ(OdGePoint3d(8, 10, 12), model->getSecondPoint());
  EXPECT_EQ(2 * delta[0], first->getDelta()[0]);
  EXPECT_EQ(2 * delta[1], first->getDelta()[1]);
  // Compared with the doubled delta of the group's first view, and not with its own old value:
  // this relies on a new view starting with the same x delta as that one.
  EXPECT_EQ(2 * delta[0], shows->getDelta()[0]);
  EXPECT_EQ(otherDelta, other->getDelta());
  // The sheet distances are stored in the sheet's linkage.
  CDGModel r;
  ASSERT_EQ(0, r.readFromStream(&model->headerData()));
  // The sheet's width was 297 before the scale and is 594 after it. It is read from the parsed
  // bytes, so the scaled sheet must have been written back into the header.
  EXPECT_EQ(2 * 297.0, r.sheetDefinition().getWidth());
  EXPECT_EQ(1u, r.linkages().count(0x56ED));
}
