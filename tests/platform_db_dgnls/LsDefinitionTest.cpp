// The definition: defaults, access checks, filing through the bit filer and
// what a failed read does in and outside a recover.

#include <gtest/gtest.h>

#include "DgnLsFixtures.h"

using namespace dgnls;

namespace
{
struct Drawing
{
  WarningServices services;
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  Drawing() { pDb->setAppServices(&services); }

  template <class T>
  OdDbObjectId add(const OdSmartPtr<T>& pObj)
  {
    return pDb->addOdDbObject(pObj.get(), pDb->getNamedObjectsDictionaryId());
  }
};

// A definition of a drawing, filed with a version word its reader does not
// know, so that reading it back fails.
struct UnknownVersionDefinition
{
  Drawing d;
  OdDbLSDefinitionPtr p = OdDbLSDefinition::createObject();
  OdDbObjectId id = d.add(p);
  RecordingFiler filer{d.pDb.get()};

  UnknownVersionDefinition()
  {
    p->writeDwgFields(&filer);
    filer.values[3].integer = 2;
  }
};
} // namespace

TEST(LsDefinition, StartsWithItsDefaults)
{
  OdDbLSDefinitionPtr p = OdDbLSDefinition::createObject();
  EXPECT_EQ(p->scale(), 0.0);
  EXPECT_EQ(p->unitsScale(), 1.0);
  EXPECT_EQ(p->unitsType(), 0);
  EXPECT_EQ(p->reserved(), 0);
  EXPECT_FALSE(p->styleOption7() || p->styleFlag1() || p->styleOption3() || p->fileStyle() || p->styleOption5());
  EXPECT_TRUE(p->topComponent().isNull());
  EXPECT_TRUE(p->name().isEmpty());
  EXPECT_EQ(idOf(p.get()), std::vector<OdUInt8>(16, 0));
}

TEST(LsDefinition, GettersNeedReadAndSettersWriteAccess)
{
  Drawing d;
  const OdDbObjectId id = d.add(OdDbLSDefinition::createObject());
  OdDbLSDefinition* pClosed = nullptr;
  {
    OdDbLSDefinitionPtr p = id.safeOpenObject(OdDb::kForRead);
    pClosed = p.get();
    const std::vector<std::function<void()>> setters = {
        [&] { p->setScale(2); },          [&] { p->setUnitsScale(2); },     [&] { p->setUnitsType(1); },
        [&] { p->setStyleOption7(true); }, [&] { p->setReserved(1); },       [&] { p->setStyleFlag1(true); },
        [&] { p->setStyleOption3(true); }, [&] { p->setFileStyle(true); },  [&] { p->setStyleOption5(true); },
        [&] { p->setTopComponent(id); },   [&] { p->setName(L"x"); }};
    for (std::size_t i = 0; i < setters.size(); ++i)
      EXPECT_EQ(errorOf(setters[i]), eNotOpenForWrite) << "setter " << i;
    EXPECT_EQ(p->scale(), 0.0);
  }
  // Closed again: the database still holds the object, but reads are
  // refused.
  ASSERT_EQ(pClosed->openMode(), OdDb::kNotOpen);
  EXPECT_EQ(errorOf([&] { pClosed->scale(); }), eNotOpenForRead);
  EXPECT_EQ(errorOf([&] { pClosed->name(); }), eNotOpenForRead);
  EXPECT_EQ(errorOf([&] { pClosed->componentId(); }), eNotOpenForRead);
}

TEST(LsDefinition, EveryFieldSurvivesTheBitFiler)
{
  Drawing d;
  OdDbLSStrokePatternComponentPtr pTop = OdDbLSStrokePatternComponent::createObject();
  const OdDbObjectId topId = d.add(pTop);
  pTop.release();

  OdDbLSDefinitionPtr p = OdDbLSDefinition::createObject();
  d.add(p);
  p->setScale(2.5);
  p->setUnitsScale(0.001);
  p->setUnitsType(1);
  p->setStyleOption7(true);
  p->setReserved(-123456);
  p->setStyleFlag1(false);
  p->setStyleOption3(true);
  p->setFileStyle(true);
  p->setStyleOption5(false);
  p->setTopComponent(topId);
  p->setName(L"Dash dot \x00e9\x4e2d");
  setIdBytes(p.get(), 3);

  OdDbDwgBitFiler filer(d.pDb.get());
  p->writeDwgFields(&filer);
  filer.startReading();
  OdDbLSDefinitionPtr q = OdDbLSDefinition::createObject();
  d.add(q);
  EXPECT_EQ(q->readDwgFields(&filer), eOk);
  EXPECT_EQ(filer.bitsRemaining(), 0u);

  EXPECT_EQ(q->scale(), 2.5);
  EXPECT_EQ(q->unitsScale(), 0.001);
  EXPECT_EQ(q->unitsType(), 1);
  EXPECT_EQ(q->reserved(), -123456);
  EXPECT_EQ(std::vector<bool>({q->styleOption7(), q->styleFlag1(), q->styleOption3(), q->fileStyle(),
                               q->styleOption5()}),
            std::vector<bool>({true, false, true, true, false}));
  EXPECT_EQ(q->topComponent(), topId);
  EXPECT_EQ(q->name(), p->name());
  EXPECT_EQ(idOf(q.get()), idOf(p.get()));
  EXPECT_EQ(q->ownerId(), p->ownerId());
}

TEST(LsDefinition, UnitsTypeIsFiledAsSixteenBits)
{
  const struct
  {
    OdInt32 set;
    OdInt32 readBack;
  } cases[] = {{65535, -1}, {-2, -2}, {32767, 32767}, {32768, -32768}, {0x10005, 5}};
  for (const auto& c : cases)
  {
    OdDbLSDefinitionPtr p = OdDbLSDefinition::createObject();
    p->setUnitsType(c.set);
    EXPECT_EQ(p->unitsType(), c.set);
    OdDbDwgBitFiler filer;
    p->writeDwgFields(&filer);
    filer.startReading();
    OdDbLSDefinitionPtr q = OdDbLSDefinition::createObject();
    ASSERT_EQ(q->readDwgFields(&filer), eOk);
    EXPECT_EQ(q->unitsType(), c.readBack) << c.set;
  }
}

TEST(LsDefinition, AStoredVersionTwoKeepsTheFieldsItDidNotRead)
{
  OdDbLSDefinitionPtr p = OdDbLSDefinition::createObject();
  p->setScale(7.0);
  RecordingFiler filer;
  p->writeDwgFields(&filer);
  filer.values[3].integer = 2;                       // the definition's version word
  OdDbLSDefinitionPtr q = OdDbLSDefinition::createObject();
  q->setScale(3.0);
  q->setName(L"before");
  filer.rewind();
  EXPECT_EQ(q->readDwgFields(&filer), eMakeMeProxy);
  EXPECT_EQ(q->scale(), 3.0);
  EXPECT_EQ(q->name(), OdString(L"before"));
}

TEST(LsDefinition, AFailedReadInARecoverIsReportedOnceAndErasesTheObject)
{
  UnknownVersionDefinition s;
  OdDbAuditInfo audit;
  s.filer.rewind(&audit);
  EXPECT_EQ(s.p->readDwgFields(&s.filer), eMakeMeProxy);
  ASSERT_EQ(s.d.services.warnings.size(), 1u);
  OdString expected;
  expected.format(L"AcDbLSObject: %ls(%ls): %ls", L"AcDbLSDefinition", s.id.handle().ascii().c_str(),
                  s.d.services.getErrorDescription(eMakeMeProxy).c_str());
  EXPECT_EQ(s.d.services.warnings[0], expected);
  EXPECT_TRUE(s.id.isErased());
}

TEST(LsDefinition, AFailedReadOutsideARecoverIsOnlyAnswered)
{
  UnknownVersionDefinition s;
  s.filer.rewind();
  EXPECT_EQ(s.p->readDwgFields(&s.filer), eMakeMeProxy);
  EXPECT_TRUE(s.d.services.warnings.empty());
  EXPECT_FALSE(s.id.isErased());
}

TEST(LsDefinition, DataThatEndsInsideTheDefinitionFieldsIsThrownEvenInARecover)
{
  Drawing d;
  OdDbLSDefinitionPtr p = OdDbLSDefinition::createObject();
  const OdDbObjectId id = d.add(p);
  // The object's data cut after its scale.
  OdDbDwgBitFiler cut(d.pDb.get());
  cut.wrSoftPointerId(p->ownerId());
  cut.wrInt32(0);
  cut.wrHardOwnershipId(OdDbObjectId());
  cut.wrInt16(1);
  cut.wrDouble(1.5);
  OdDbAuditInfo audit;
  cut.startReading(&audit);
  EXPECT_EQ(errorOf([&] { p->readDwgFields(&cut); }), eEndOfFile);
  EXPECT_TRUE(d.services.warnings.empty());
  EXPECT_FALSE(id.isErased());
}

TEST(LsDefinition, TheBitFilerRefusesWritesWhileReading)
{
  OdDbDwgBitFiler filer;
  filer.wrInt16(1);
  filer.startReading();
  EXPECT_EQ(errorOf([&] { filer.wrBool(true); }), eNotApplicable);
  EXPECT_EQ(errorOf([&] { filer.wrHardPointerId(OdDbObjectId()); }), eNotApplicable);
  EXPECT_EQ(filer.rdInt16(), 1);
  EXPECT_EQ(errorOf([&] { filer.rdInt16(); }), eEndOfFile);
}

TEST(LsDefinition, AnAbortedTransactionGivesBackTheFields)
{
  Drawing d;
  OdDbLSDefinitionPtr pNew = OdDbLSDefinition::createObject();
  pNew->setName(L"kept");
  pNew->setScale(2.0);
  const OdDbObjectId id = d.add(pNew);
  pNew.release();
  OdDbLSPointComponentPtr pPointNew = OdDbLSPointComponent::createObject();
  pPointNew->setSymbolAtStroke(id, 1, 0.5);
  const OdDbObjectId pointId = d.add(pPointNew);
  pPointNew.release();

  d.pDb->startTransaction();
  {
    OdDbLSDefinitionPtr p = id.safeOpenObject(OdDb::kForWrite);
    p->setName(L"changed");
    p->setScale(9.0);
    setIdBytes(p.get(), 1);
    OdDbLSPointComponentPtr pPoint = pointId.safeOpenObject(OdDb::kForWrite);
    pPoint->removeSymbolAtStroke(1);
    pPoint->setSymbolAtVertex(id, 4);
  }
  d.pDb->abortTransaction();

  OdDbLSDefinitionPtr p = id.safeOpenObject();
  EXPECT_EQ(p->name(), OdString(L"kept"));
  EXPECT_EQ(p->scale(), 2.0);
  EXPECT_EQ(idOf(p.get()), std::vector<OdUInt8>(16, 0));
  OdDbLSPointComponentPtr pPoint = pointId.safeOpenObject();
  ASSERT_EQ(pPoint->numSymbols(), 1u);
  EXPECT_EQ(pPoint->symbolAt(0)->strokeNumber, 1);
  EXPECT_EQ(pPoint->symbolAt(0)->xOffset, 0.5);
}
