// The component kinds: their defaults, list operations, placements, symbol
// extents and filing.

#include <gtest/gtest.h>

#include "DgnLsFixtures.h"

using namespace dgnls;

namespace
{
template <class T>
OdSmartPtr<T> roundTrip(const OdSmartPtr<T>& p, OdDbDatabase* pDb = nullptr)
{
  OdDbDwgBitFiler filer(pDb);
  p->writeDwgFields(&filer);
  filer.startReading();
  OdSmartPtr<T> q = T::createObject();
  EXPECT_EQ(q->readDwgFields(&filer), eOk);
  EXPECT_EQ(filer.bitsRemaining(), 0u);
  return q;
}

struct Ids
{
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  OdDbObjectId a, b, c;
  Ids()
  {
    a = pDb->addOdDbObject(OdDbLSSymbolComponent::createObject().get());
    b = pDb->addOdDbObject(OdDbLSSymbolComponent::createObject().get());
    c = pDb->addOdDbObject(OdDbLSStrokePatternComponent::createObject().get());
  }
};
} // namespace

TEST(LsComponent, TheCommonFieldsSurviveFiling)
{
  OdDbLSSymbolComponentPtr p = OdDbLSSymbolComponent::createObject();
  EXPECT_EQ(p->componentType(), 0);
  EXPECT_TRUE(p->description().isEmpty());
  p->setComponentType(1);
  p->setDescription(L"arrow head");
  setIdBytes(p.get(), 200);
  OdDbLSSymbolComponentPtr q = roundTrip(p);
  EXPECT_EQ(q->componentType(), 1);
  EXPECT_EQ(q->description(), OdString(L"arrow head"));
  EXPECT_EQ(idOf(q.get()), idOf(p.get()));
}

TEST(LsComponent, IndexedOperationsRefuseIndicesPastTheEnd)
{
  OdDbLSCompoundComponentPtr pCompound = OdDbLSCompoundComponent::createObject();
  pCompound->addComponent(OdDbObjectId(), 1.0);
  OdDbLSStrokePatternComponentPtr pStrokes = OdDbLSStrokePatternComponent::createObject();
  pStrokes->addStroke(0, 0, 2.0, 0, 0);
  OdDbLSPointComponentPtr pPoint = OdDbLSPointComponent::createObject();
  pPoint->setSymbolAtStroke(OdDbObjectId(), 0);
  const std::vector<std::function<void()>> ops = {
      [&] { pCompound->componentAt(1); },     [&] { pCompound->offsetAt(1); },
      [&] { pCompound->setOffsetAt(1, 3); },  [&] { pCompound->removeComponent(1); },
      [&] { pCompound->removeComponent(0xFFFFFFFFu); },
      [&] { pStrokes->strokeAt(1); },         [&] { pStrokes->removeStroke(1); },
      [&] { pPoint->symbolAt(1); },
  };
  for (std::size_t i = 0; i < ops.size(); ++i)
    EXPECT_EQ(errorOf(ops[i]), eOutOfRange) << "operation " << i;
  EXPECT_EQ(pCompound->numComponents(), 1u);
  EXPECT_EQ(pCompound->offsetAt(0), 1.0);
  EXPECT_EQ(pStrokes->numStrokes(), 1u);
  EXPECT_EQ(pPoint->numSymbols(), 1u);
}

TEST(LsCompound, EntriesKeepTheirOrderThroughRemovalAndFiling)
{
  Ids ids;
  OdDbLSCompoundComponentPtr p = OdDbLSCompoundComponent::createObject();
  p->addComponent(ids.a, 0.5);
  p->addComponent(ids.b, -1.25);
  p->addComponent(ids.c, 2.0);
  p->removeComponent(0);
  p->setOffsetAt(1, 3.5);
  OdDbLSCompoundComponentPtr q = roundTrip(p, ids.pDb.get());
  ASSERT_EQ(q->numComponents(), 2u);
  EXPECT_EQ(q->componentAt(0), ids.b);
  EXPECT_EQ(q->offsetAt(0), -1.25);
  EXPECT_EQ(q->componentAt(1), ids.c);
  EXPECT_EQ(q->offsetAt(1), 3.5);
}

TEST(LsCompound, AnEmptyCompoundFilesAsVersionAndCountZero)
{
  OdDbLSCompoundComponentPtr p = OdDbLSCompoundComponent::createObject();
  RecordingFiler filer;
  p->writeDwgFields(&filer);
  ASSERT_EQ(filer.kinds(), "SlO" "sstx" "sl");
  EXPECT_EQ(filer.values[7].integer, 1);
  EXPECT_EQ(filer.values[8].integer, 0);
}

TEST(LsStrokePattern, StrokesTakeTheirValuesAndKeepEveryField)
{
  OdDbLSStrokePatternComponentPtr p = OdDbLSStrokePatternComponent::createObject();
  EXPECT_EQ(OdDbLSStroke().length, 1.0);
  OdDbLSStroke* pDash = p->addStroke(2, 1, 5.0, 0.25, 0.5);
  EXPECT_FALSE(pDash->dash || pDash->noStrokeOption3 || pDash->noStrokeOption4 || pDash->strokeOption1 ||
               pDash->strokeOption2);
  pDash->dash = true;
  pDash->noStrokeOption4 = true;
  pDash->strokeOption1 = true;
  OdDbLSStroke gap;
  gap.length = 2.0;
  gap.capMode = -3;
  gap.strokeOption2 = true;
  p->appendStroke(&gap);
  EXPECT_EQ(errorOf([&] { p->appendStroke(nullptr); }), eNullPtr);
  EXPECT_EQ(p->numStrokes(), 2u);
  p->setPhaseMode(1);
  p->setPhase(0.75);
  p->setPhaseFraction(0.3);
  p->setMaxIterations(12);
  p->setLineCodeOption3(true);

  OdDbLSStrokePatternComponentPtr q = roundTrip(p);
  EXPECT_EQ(q->phaseMode(), 1);
  // The phase of the other mode stays.
  EXPECT_EQ(q->phase(), 0.75);
  EXPECT_EQ(q->phaseFraction(), 0.3);
  EXPECT_EQ(q->maxIterations(), 12);
  EXPECT_TRUE(q->lineCodeOption3());
  EXPECT_FALSE(q->lineCodeOption4());
  ASSERT_EQ(q->numStrokes(), 2u);
  const OdDbLSStroke* s0 = q->strokeAt(0);
  EXPECT_TRUE(s0->dash && s0->noStrokeOption4 && s0->strokeOption1);
  EXPECT_FALSE(s0->noStrokeOption3 || s0->strokeOption2);
  EXPECT_EQ(s0->widthMode, 2);
  EXPECT_EQ(s0->capMode, 1);
  EXPECT_EQ(s0->length, 5.0);
  EXPECT_EQ(s0->startWidth, 0.25);
  EXPECT_EQ(s0->endWidth, 0.5);
  const OdDbLSStroke* s1 = q->strokeAt(1);
  EXPECT_FALSE(s1->dash);
  EXPECT_TRUE(s1->strokeOption2);
  EXPECT_EQ(s1->length, 2.0);
  EXPECT_EQ(s1->capMode, -3);
  q->removeStroke(0);
  EXPECT_EQ(q->strokeAt(0)->length, 2.0);
}

TEST(LsStrokePattern, ReadingSetsTheListToTheCountRead)
{
  // An object with three strokes reads a stream of one: the surplus goes.
  OdDbLSStrokePatternComponentPtr one = OdDbLSStrokePatternComponent::createObject();
  one->addStroke(0, 0, 9.0, 0, 0);
  OdDbDwgBitFiler filer;
  one->writeDwgFields(&filer);
  filer.startReading();
  OdDbLSStrokePatternComponentPtr q = OdDbLSStrokePatternComponent::createObject();
  for (int i = 0; i < 3; ++i)
    q->addStroke(0, 0, 1.0, 0, 0);
  ASSERT_EQ(q->readDwgFields(&filer), eOk);
  ASSERT_EQ(q->numStrokes(), 1u);
  EXPECT_EQ(q->strokeAt(0)->length, 9.0);
}

TEST(LsStrokePattern, CountsTheDataCannotHoldAreRefusedBeforeTheListGrows)
{
  const struct
  {
    OdInt32 count;
    OdResult outside;
  } cases[] = {{0x7FFFFFFF, eEndOfFile}, {-1, eDwgObjectImproperlyRead}, {40, eEndOfFile}};
  for (const auto& c : cases)
  {
    OdDbLSStrokePatternComponentPtr p = OdDbLSStrokePatternComponent::createObject();
    RecordingFiler filer;
    p->writeDwgFields(&filer);
    // The stroke count is the last value of an object without strokes.
    filer.values.back().integer = c.count;
    filer.rewind();
    OdDbLSStrokePatternComponentPtr q = OdDbLSStrokePatternComponent::createObject();
    EXPECT_EQ(errorOf([&] { q->readDwgFields(&filer); }), c.outside) << c.count;
    EXPECT_EQ(q->numStrokes(), 0u);
  }
}

TEST(LsInternal, FilesTheWholeStrokePatternThenItsOwnFields)
{
  OdDbLSInternalComponentPtr p = OdDbLSInternalComponent::createObject();
  p->setComponentType(6);
  p->setLineCode(3);
  p->setHardwareStyle(true);
  p->setHardwareLineCode(OdInt32(0x80000003u));
  p->addStroke(0, 0, 0.5, 0, 0)->dash = true;
  p->setMaxIterations(4);
  RecordingFiler filer;
  p->writeDwgFields(&filer);
  EXPECT_EQ(filer.kinds(), std::string("SlO") + "sstx" + "sbbsldd" + "l" + "bbbbbdddss" + "slbl");
  // Two version words: one opening the stroke-pattern fields, one its own.
  EXPECT_EQ(filer.values[7].integer, 1);
  EXPECT_EQ(filer.values[filer.values.size() - 4].integer, 1);

  OdDbLSInternalComponentPtr q = roundTrip(p);
  EXPECT_EQ(q->lineCode(), 3);
  EXPECT_TRUE(q->hardwareStyle());
  EXPECT_EQ(q->hardwareLineCode(), OdInt32(0x80000003u));
  EXPECT_EQ(q->maxIterations(), 4);
  ASSERT_EQ(q->numStrokes(), 1u);
  EXPECT_TRUE(q->strokeAt(0)->dash);
  EXPECT_TRUE(q->isKindOf(OdDbLSStrokePatternComponent::desc()));
}

TEST(LsPoint, ANewPlacementHasItsDefaults)
{
  const OdDbLSSymbolPlacement p;
  EXPECT_TRUE(p.noFlag10);
  EXPECT_FALSE(p.noFlag9 || p.noFlag8 || p.flag11 || p.flag14 || p.flag15);
  EXPECT_EQ(p.strokeNumber, -1);
  EXPECT_EQ(p.vertexMask, 0);
  EXPECT_TRUE(p.symbolComponent.isNull());
}

TEST(LsPoint, PlacementsOnStrokesAndAtVerticesFileInOrder)
{
  Ids ids;
  OdDbLSPointComponentPtr p = OdDbLSPointComponent::createObject();
  p->setBaseStrokeComponent(ids.c);
  OdDbLSSymbolPlacement* first = p->setSymbolAtStroke(ids.a, 0, 0.5, -0.5, 1.0);
  first->flag11 = true;
  first->symbolMode = 3;
  first->strokeMode = 2;
  p->setSymbolAtStroke(ids.b, 2);
  p->setSymbolAtVertex(ids.a, 16, 0, 1.0);
  OdDbLSPointComponentPtr q = roundTrip(p, ids.pDb.get());
  EXPECT_EQ(q->baseStrokeComponent(), ids.c);
  ASSERT_EQ(q->numSymbols(), 3u);
  const OdDbLSSymbolPlacement* s0 = q->symbolAt(0);
  EXPECT_EQ(s0->strokeNumber, 0);
  EXPECT_EQ(s0->symbolComponent, ids.a);
  EXPECT_EQ(s0->xOffset, 0.5);
  EXPECT_EQ(s0->yOffset, -0.5);
  EXPECT_EQ(s0->angle, 1.0);
  EXPECT_TRUE(s0->flag11 && s0->noFlag10);
  EXPECT_EQ(s0->symbolMode, 3);
  EXPECT_EQ(s0->strokeMode, 2);
  EXPECT_EQ(q->symbolAt(1)->strokeNumber, 2);
  EXPECT_EQ(q->symbolAt(1)->symbolComponent, ids.b);
  EXPECT_EQ(q->symbolAt(2)->strokeNumber, -1);
  EXPECT_EQ(q->symbolAt(2)->vertexMask, 16);
  EXPECT_EQ(q->symbolAt(2)->yOffset, 1.0);
}

TEST(LsPoint, SettingAStrokeTwiceKeepsOnePlacementAndItsFlags)
{
  Ids ids;
  OdDbLSPointComponentPtr p = OdDbLSPointComponent::createObject();
  p->setSymbolAtStroke(ids.a, 1, 1, 2, 3)->flag15 = true;
  OdDbLSSymbolPlacement* again = p->setSymbolAtStroke(ids.b, 1, 4, 5, 6);
  ASSERT_EQ(p->numSymbols(), 1u);
  EXPECT_EQ(again, p->symbolAt(0));
  EXPECT_EQ(again->symbolComponent, ids.b);
  EXPECT_EQ(again->xOffset, 4);
  EXPECT_EQ(again->yOffset, 5);
  EXPECT_EQ(again->angle, 6);
  EXPECT_TRUE(again->flag15);
}

TEST(LsPoint, VertexLookUpsTakeTheFirstPlacementSharingABit)
{
  Ids ids;
  const struct
  {
    OdUInt16 firstMask;
    OdUInt16 secondMask;
    OdUInt16 asked;
    int found;   // index, or -1
  } cases[] = {{8, 16, 24, 0}, {16, 8, 24, 0}, {4, 16, 24, 1}, {4, 8, 16, -1}, {4, 8, 0, -1}};
  for (const auto& c : cases)
  {
    OdDbLSPointComponentPtr p = OdDbLSPointComponent::createObject();
    p->setSymbolAtStroke(ids.b, 0);
    p->setSymbolAtVertex(ids.a, c.firstMask);
    p->setSymbolAtVertex(ids.b, c.secondMask);
    const OdDbLSSymbolPlacement* found = p->findSymbolAtVertex(c.asked);
    const OdDbLSSymbolPlacement* expected = c.found < 0 ? nullptr : p->symbolAt(OdUInt32(c.found) + 1);
    EXPECT_EQ(found, expected) << c.firstMask << "/" << c.secondMask << " asked " << c.asked;
  }
}

TEST(LsPoint, RemovalTakesTheFirstMatchAndNothingWithoutOne)
{
  Ids ids;
  OdDbLSPointComponentPtr p = OdDbLSPointComponent::createObject();
  p->setSymbolAtStroke(ids.a, 0);
  p->setSymbolAtStroke(ids.b, 3);
  p->setSymbolAtVertex(ids.a, 8);
  p->removeSymbolAtStroke(7);
  p->removeSymbolAtVertex(16);
  EXPECT_EQ(p->numSymbols(), 3u);
  p->removeSymbolAtStroke(0);
  ASSERT_EQ(p->numSymbols(), 2u);
  EXPECT_EQ(p->symbolAt(0)->strokeNumber, 3);
  p->removeSymbolAtVertex(12);
  ASSERT_EQ(p->numSymbols(), 1u);
  EXPECT_EQ(p->findSymbolAtVertex(8), nullptr);
}

TEST(LsPoint, CopiesTakeEveryFieldThenTheirNewPosition)
{
  Ids ids;
  OdDbLSPointComponentPtr p = OdDbLSPointComponent::createObject();
  OdDbLSSymbolPlacement source;
  source.symbolComponent = ids.a;
  source.noFlag10 = false;
  source.flag14 = true;
  source.symbolMode = 2;
  source.xOffset = 1.5;
  source.angle = 0.25;
  source.strokeNumber = 9;
  source.vertexMask = 4;

  const OdDbLSSymbolPlacement* onStroke = p->copySymbolToStroke(&source, 2);
  EXPECT_EQ(onStroke->strokeNumber, 2);
  EXPECT_EQ(onStroke->vertexMask, 0);
  const OdDbLSSymbolPlacement* atVertex = p->copySymbolToVertex(&source, 8);
  EXPECT_EQ(atVertex->strokeNumber, -1);
  EXPECT_EQ(atVertex->vertexMask, 8);
  for (const OdDbLSSymbolPlacement* c : {onStroke, atVertex})
  {
    EXPECT_EQ(c->symbolComponent, ids.a);
    EXPECT_FALSE(c->noFlag10);
    EXPECT_TRUE(c->flag14);
    EXPECT_EQ(c->symbolMode, 2);
    EXPECT_EQ(c->xOffset, 1.5);
    EXPECT_EQ(c->angle, 0.25);
  }
  // A copy of a placement of the same list onto its own stroke.
  const OdDbLSSymbolPlacement* self = p->copySymbolToStroke(p->symbolAt(0), 2);
  EXPECT_EQ(self->xOffset, 1.5);
  EXPECT_EQ(p->numSymbols(), 2u);

  EXPECT_EQ(errorOf([&] { p->copySymbolToStroke(nullptr, 0); }), eNullPtr);
  EXPECT_EQ(errorOf([&] { p->copySymbolToVertex(nullptr, 4); }), eNullPtr);
  EXPECT_EQ(p->numSymbols(), 2u);
}

TEST(LsSymbol, StartsWithBothScalesAtAThousandAndFilesEveryField)
{
  Ids ids;
  OdDbLSSymbolComponentPtr p = OdDbLSSymbolComponent::createObject();
  EXPECT_EQ(p->symbolScale(), 1000.0);
  EXPECT_EQ(p->symbolScale2(), 1000.0);
  EXPECT_TRUE(p->symbolBlock().isNull());
  const OdDbObjectId block = ids.pDb->getModelSpaceId();
  p->setSymbolBlock(block);
  p->setSymbolScale(2.0);
  p->setSymbolScale2(0.5);
  p->setReservedFlag(true);
  p->setSymbolFlag0(true);
  OdDbLSSymbolComponentPtr q = roundTrip(p, ids.pDb.get());
  EXPECT_EQ(q->symbolBlock(), block);
  EXPECT_EQ(q->symbolScale(), 2.0);
  EXPECT_EQ(q->symbolScale2(), 0.5);
  EXPECT_TRUE(q->reservedFlag());
  EXPECT_TRUE(q->symbolFlag0());
}

TEST(LsSymbol, ExtentsComeFromTheSymbolBlock)
{
  Ids ids;
  OdDbLSSymbolComponentPtr p = OdDbLSSymbolComponent::createObject();
  OdGeExtents3d ext;
  EXPECT_EQ(p->getGeomExtents(ext), eNullObjectId);
  // Something that is no block.
  p->setSymbolBlock(ids.a);
  EXPECT_EQ(p->getGeomExtents(ext), eNullObjectId);
  // An erased block cannot be opened.
  const OdDbObjectId erased = ids.pDb->addOdDbObject(OdDbBlockTableRecord::createObject().get());
  erased.safeOpenObject(OdDb::kForWrite)->erase();
  p->setSymbolBlock(erased);
  EXPECT_EQ(p->getGeomExtents(ext), eNullObjectId);
  // A block answers for itself.
  const OdDbObjectId block = ids.pDb->getModelSpaceId();
  p->setSymbolBlock(block);
  OdGeExtents3d own;
  const OdResult blockAnswer = OdDbBlockTableRecord::cast(block.safeOpenObject().get())->getGeomExtents(own);
  EXPECT_EQ(p->getGeomExtents(ext), blockAnswer);
}

TEST(LsComponent, AFilerErrorInTheComponentFieldsIsAResultOnlyInARecover)
{
  WarningServices services;
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  pDb->setAppServices(&services);
  OdDbLSSymbolComponentPtr p = OdDbLSSymbolComponent::createObject();
  const OdDbObjectId id = pDb->addOdDbObject(p.get());
  RecordingFiler filer(pDb.get());
  p->writeDwgFields(&filer);
  // Data that ends inside the component fields (after its type).
  filer.values.resize(5);

  filer.rewind();
  EXPECT_EQ(errorOf([&] { p->readDwgFields(&filer); }), eEndOfFile);
  EXPECT_TRUE(services.warnings.empty());
  EXPECT_FALSE(id.isErased());

  OdDbAuditInfo audit;
  filer.rewind(&audit);
  EXPECT_EQ(p->readDwgFields(&filer), eEndOfFile);
  ASSERT_EQ(services.warnings.size(), 1u);
  EXPECT_EQ(services.warnings[0].find(L"AcDbLSObject: AcDbLSSymbolComponent("), 0);
  EXPECT_TRUE(id.isErased());
}
