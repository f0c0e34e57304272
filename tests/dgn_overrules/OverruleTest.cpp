#include <gtest/gtest.h>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"

#include <functional>
#include <string>
#include <vector>

#include "module/DgModule.h"
#include "texttables/DgTablePrototype.h"
#include "terrain/DgTerrainElements.h"
#include "elements/DgOverrules.h"
#include "OdError.h"
#include "OdGeScale3d.h"
#include "OdRxObjectImpl.h"
#include "geometry/DgLinearElements.h"
#include "elements/DgRecordOnlyElements.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "levels/DgLevelClasses.h"
#include "tables/DgTables.h"

namespace
{
// An element whose record moves a point: enough to see whether and how
// often the element's own transformation ran. It stands on the terrain
// kind, whose transformation and extents it replaces by its own.
class MovableLine : public OdDgTerrain
{
public:
  OdGePoint3d point;
  int transforms = 0;
  OdResult refuseWith = eOk;
  std::vector<OdRxObjectPtr> explodeInto;

protected:
  OdResult transformRecord(const OdGeMatrix3d& xform) override
  {
    ++transforms;
    if (refuseWith != eOk)
      return refuseWith;
    point.transformBy(xform);
    return eOk;
  }
  void subExplodeGeometry(OdDgObjectArray& pieces) const override
  {
    pieces.insert(pieces.end(), explodeInto.begin(), explodeInto.end());
  }
  // Its extents are its stored range, as a plain graphic element's (a
  // terrain's own come from its control element).
  OdResult subGetGeomExtents(OdGeExtents3d& extents) const override
  {
    return OdDgGraphicsElement::subGetGeomExtents(extents);
  }
};

// A record that moves a point, on a kind whose own records cannot move:
// its copies, made by that kind's creator, refuse the move.
class MovableRecord : public OdDgPrototypeElement
{
public:
  OdGePoint3d point;
  int transforms = 0;

protected:
  OdResult transformRecord(const OdGeMatrix3d& xform) override
  {
    ++transforms;
    point.transformBy(xform);
    return eOk;
  }
};

// Records the order of the overrules asked; applies only when switched on;
// optionally hands the call on to the default.
class TestTransformOverrule : public OdDgTransformOverrule
{
public:
  std::vector<std::string>* log = nullptr;
  std::string name;
  bool applies = true;
  bool callDefault = false;
  bool isApplicable(const OdRxObject*) const override { return applies; }
  OdResult transformBy(OdDgElement* e, const OdGeMatrix3d& m) override
  {
    log->push_back(name);
    return callDefault ? OdDgTransformOverrule::transformBy(e, m) : eNotImplementedYet;
  }
};

class TestGeometryOverrule : public OdDgGeometryOverrule
{
public:
  bool isApplicable(const OdRxObject*) const override { return true; }
  OdResult getGeomExtents(const OdDgElement*, OdGeExtents3d& ext) override
  {
    ext.set(OdGePoint3d(1, 2, 3), OdGePoint3d(4, 5, 6));
    return eOk;
  }
};

class TestGripExtension : public OdDgGripPointsPE
{
public:
  OdResult getGripPoints(const OdDgElement*, OdGePoint3dArray& points) const override
  {
    points.append(OdGePoint3d(7, 8, 9));
    return eOk;
  }
  // The snap point of the origin, carried by the insertion transform.
  OdResult getOsnapPointsWithInsertion(const OdDgElement*, const OdDgSnapQuery&, const OdGeMatrix3d& insertion,
                                       OdGePoint3dArray& points) const override
  {
    points.append(OdGePoint3d(0, 0, 0).transformBy(insertion));
    return eOk;
  }
};

class Overrules : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  std::vector<std::string> log;
  std::vector<OdSmartPtr<TestTransformOverrule>> added;

  void TearDown() override
  {
    for (auto& o : added)
      OdRxOverrule::removeOverrule(OdDgTerrain::desc(), o.get());
    OdRxOverrule::setIsOverruling(false);
  }
  TestTransformOverrule* add(const std::string& name, bool callDefault)
  {
    OdSmartPtr<TestTransformOverrule> o = OdRxObjectImpl<TestTransformOverrule>::createObject();
    o->log = &log;
    o->name = name;
    o->callDefault = callDefault;
    OdRxOverrule::addOverrule(OdDgTerrain::desc(), o.get(), true);
    added.push_back(o);
    return o.get();
  }
  static OdSmartPtr<MovableLine> line() { return OdRxObjectImpl<MovableLine>::createObject(); }
};
} // namespace

TEST_F(Overrules, SwitchedOffTheOverruleIsNeverAsked)
{
  add("first", false);
  OdSmartPtr<MovableLine> e = line();
  EXPECT_EQ(e->transformBy(OdGeMatrix3d::translation(OdGeVector3d(1, 0, 0))), eOk);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(e->transforms, 1);
  EXPECT_EQ(e->point, OdGePoint3d(1, 0, 0));
}

TEST_F(Overrules, DefaultsWalkTheChainAndEndInOneRunOfTheElementsOwnCode)
{
  OdRxOverrule::setIsOverruling(true);
  TestTransformOverrule* first = add("first", false);
  TestTransformOverrule* second = add("second", false);
  OdSmartPtr<MovableLine> e = line();
  const OdGeMatrix3d move = OdGeMatrix3d::translation(OdGeVector3d(0, 2, 0));

  // The first applicable one takes the call and its answer is the answer.
  EXPECT_EQ(e->transformBy(move), eNotImplementedYet);
  EXPECT_EQ(log, (std::vector<std::string>{"first"}));
  EXPECT_EQ(e->transforms, 0);

  // It hands on: the second answers.
  log.clear();
  first->callDefault = true;
  EXPECT_EQ(e->transformBy(move), eNotImplementedYet);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(e->transforms, 0);

  // Both hand on: the element transforms itself once.
  log.clear();
  second->callDefault = true;
  EXPECT_EQ(e->transformBy(move), eOk);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(e->transforms, 1);
  EXPECT_EQ(e->point, OdGePoint3d(0, 2, 0));

  // One that does not apply is passed over, at the head and behind.
  log.clear();
  first->applies = false;
  EXPECT_EQ(e->transformBy(move), eOk);
  EXPECT_EQ(log, (std::vector<std::string>{"second"}));
  EXPECT_EQ(e->transforms, 2);
}

TEST_F(Overrules, GeometryOverruleAnswersExtentsOnlyWhileOverruling)
{
  OdSmartPtr<TestGeometryOverrule> o = OdRxObjectImpl<TestGeometryOverrule>::createObject();
  OdRxOverrule::addOverrule(OdDgTerrain::desc(), o.get());
  OdSmartPtr<MovableLine> e = line();
  OdGeExtents3d ext;
  // A new line has no computed range of its own.
  EXPECT_EQ(e->getGeomExtents(ext), eInvalidExtents);
  OdRxOverrule::setIsOverruling(true);
  ASSERT_EQ(e->getGeomExtents(ext), eOk);
  EXPECT_EQ(ext.minPoint(), OdGePoint3d(1, 2, 3));
  EXPECT_EQ(ext.maxPoint(), OdGePoint3d(4, 5, 6));
  OdRxOverrule::removeOverrule(OdDgTerrain::desc(), o.get());
}

TEST_F(Overrules, GripAndSnapWithoutExtensionAndWithOne)
{
  OdSmartPtr<MovableLine> e = line();
  OdGePoint3dArray points;
  OdDgSnapQuery query;
  EXPECT_EQ(e->getGripPoints(points), eNotImplementedYet);
  EXPECT_EQ(e->getStretchPoints(points), eNotImplementedYet);
  EXPECT_EQ(e->getOsnapPoints(query, points), eNotImplementedYet);
  EXPECT_EQ(e->getOsnapPointsWithTransform(query, OdGeMatrix3d::kIdentity, points), eNotImplementedYet);
  EXPECT_TRUE(points.isEmpty());

  // Moves by index move the whole element; no indices is bad input.
  EXPECT_EQ(e->moveGripPointsAt({0}, OdGeVector3d(1, 1, 1)), eOk);
  EXPECT_EQ(e->moveStretchPointsAt({3, 4}, OdGeVector3d(1, 0, 0)), eOk);
  EXPECT_EQ(e->point, OdGePoint3d(2, 1, 1));
  EXPECT_EQ(e->moveGripPointsAt({}, OdGeVector3d(1, 1, 1)), eInvalidInput);
  EXPECT_EQ(e->moveStretchPointsAt({}, OdGeVector3d(1, 1, 1)), eInvalidInput);
  EXPECT_EQ(e->transforms, 2);

  // A class with the extension answers through it.
  OdSmartPtr<TestGripExtension> pe = OdRxObjectImpl<TestGripExtension>::createObject();
  OdDgTerrain::desc()->addX(OdDgGripPointsPE::desc(), pe.get());
  EXPECT_EQ(e->getGripPoints(points), eOk);
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0], OdGePoint3d(7, 8, 9));
  // The element's snap with an insertion transform reaches the extension's
  // insertion variant with that transform.
  OdGePoint3dArray snapped;
  const OdGeMatrix3d insertion = OdGeMatrix3d::translation(OdGeVector3d(4, 5, 6));
  EXPECT_EQ(e->getOsnapPointsWithTransform(query, insertion, snapped), eOk);
  ASSERT_EQ(snapped.size(), 1u);
  EXPECT_EQ(snapped[0], OdGePoint3d(4, 5, 6));
  // Operations the extension leaves to its base answer eNotImplementedYet,
  // the moves included: the extension, not the element, answers.
  EXPECT_EQ(e->moveGripPointsAt({0}, OdGeVector3d(1, 1, 1)), eNotImplementedYet);
  EXPECT_EQ(e->transforms, 2);
  OdDgTerrain::desc()->delX(OdDgGripPointsPE::desc());
}

TEST_F(Overrules, ElementThatCannotTransformItsRecordSaysSo)
{
  // Kinds of the library that keep their fields in the record bytes cannot
  // move them: no silent success for a move that was not made.
  OdDgElementPtr plain = OdDgElement::cast(OdDgPrototypeElement::desc()->create().get());
  ASSERT_TRUE(plain.get());
  EXPECT_EQ(plain->transformBy(OdGeMatrix3d::translation(OdGeVector3d(1, 0, 0))), eNotApplicable);

  // A refusal of the record skips nothing but the finishing step and is
  // the answer.
  OdSmartPtr<MovableLine> e = line();
  e->refuseWith = eCannotScaleNonUniformly;
  EXPECT_EQ(e->transformBy(OdGeMatrix3d::scaling(OdGeScale3d(1, 2, 3))), eCannotScaleNonUniformly);
  EXPECT_EQ(e->point, OdGePoint3d::kOrigin);
}

TEST_F(Overrules, TransformedCopyLeavesTheSourceAlone)
{
  OdSmartPtr<MovableRecord> e = OdRxObjectImpl<MovableRecord>::createObject();
  OdDgElementPtr copy;
  // The copy is made by the class's creator, which is OdDgPrototypeElement's:
  // its record cannot move, and the failure is reported with no copy handed
  // out.
  EXPECT_EQ(e->getTransformedCopy(OdGeMatrix3d::translation(OdGeVector3d(1, 0, 0)), copy), eNotApplicable);
  EXPECT_FALSE(copy.get());
  EXPECT_EQ(e->transforms, 0);
  EXPECT_EQ(e->point, OdGePoint3d::kOrigin);
  // The source itself still moves.
  EXPECT_EQ(e->transformBy(OdGeMatrix3d::translation(OdGeVector3d(1, 0, 0))), eOk);
  EXPECT_EQ(e->transforms, 1);
  EXPECT_EQ(e->point, OdGePoint3d(1, 0, 0));
}

TEST_F(Overrules, ExplodeChecksEveryPieceBeforeAnyJoinsTheSet)
{
  OdSmartPtr<MovableLine> e = line();
  OdDgObjectArray pieces;
  EXPECT_EQ(e->explode(pieces), eCannotExplodeEntity);
  EXPECT_TRUE(pieces.empty());

  OdDgElementPtr a = OdDgElement::cast(OdDgLine2d::desc()->create().get());
  e->explodeInto = {a};
  ASSERT_EQ(e->explode(pieces), eOk);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].get(), a.get());

  // A piece that lives in a database, or one that is no element, stops
  // the explosion and the set keeps what it had.
  OdDgElementStub stub;
  stub.handle = 0x42;
  OdDgElementPtr resident = OdDgElement::cast(OdDgLine2d::desc()->create().get());
  resident->setElementId(OdDgElementId(&stub));
  e->explodeInto = {a, resident};
  try
  {
    e->explode(pieces);
    ADD_FAILURE() << "a database-resident piece was accepted";
  }
  catch (const OdError& err)
  {
    EXPECT_EQ(err.code(), eAlreadyInDb);
  }
  EXPECT_EQ(pieces.size(), 1u);
  e->explodeInto = {OdRxObjectImpl<TestGripExtension>::createObject()};
  try
  {
    e->explode(pieces);
    ADD_FAILURE() << "a piece that is no element was accepted";
  }
  catch (const OdError& err)
  {
    EXPECT_EQ(err.code(), eNotThatKindOfClass);
  }
  EXPECT_EQ(pieces.size(), 1u);
  resident->setElementId(OdDgElementId());
}

TEST_F(Overrules, WriteCheckRefusesElementsOpenForRead)
{
  OdSmartPtr<MovableLine> e = line();
  e->setOpenMode(kDgForRead);
  const OdInt64 range[6] = {0, 0, 0, 1, 1, 1};
  const std::vector<std::function<void()>> changes = {
      [&] { e->setColorIndex(3); },
      [&] { e->setLineWeight(2); },
      [&] { e->setLineStyleEntryId(1); },
      [&] { e->setElementClass(2); },
      [&] { e->setGroupValue(9); },
      [&] { e->setRange(range, true); },
      [&] { e->setLevelEntryId(70); },
      [&] { e->setThickness(1.0, false); },
      [&] { e->setTransparency(0x02000010); },
      [&] { e->setLineStyleScale(2.0); },
      [&] { e->setInvisibleFlag(true, false); },
      [&] { e->setFillType(1); },
      [&] { e->addXAttribute(0x1234, 0, OdDgByteArray{1, 2}); },
      [&] { e->transformBy(OdGeMatrix3d::kIdentity); },
  };
  const OdDgByteArray before = e->recordBytes();
  for (std::size_t i = 0; i < changes.size(); ++i)
  {
    SCOPED_TRACE(i);
    try
    {
      changes[i]();
      ADD_FAILURE() << "changed an element open for read";
    }
    catch (const OdError& err)
    {
      EXPECT_EQ(err.code(), eNotOpenForWrite);
    }
  }
  EXPECT_EQ(e->recordBytes(), before);
  EXPECT_EQ(e->transforms, 0);
  EXPECT_FALSE(e->hasXAttribute(0x1234));

  // Ending write access is what turns a write open into a read open: a
  // resident element's close (one outside any database has nothing to
  // close and keeps its mode).
  e->setOpenMode(kDgForWrite);
  EXPECT_EQ(e->downgradeOpen(), eOk);
  EXPECT_EQ(e->openMode(), kDgForWrite);
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  ASSERT_FALSE(db->addElement(e.get(), 0).isNull());
  e->setOpenMode(kDgForWrite);
  EXPECT_EQ(e->setColorIndex(3), eOk);
  EXPECT_EQ(e->downgradeOpen(), eOk);
  EXPECT_EQ(e->openMode(), kDgForRead);
  EXPECT_THROW(e->setColorIndex(4), OdError);
  EXPECT_EQ(e->getColorIndex(), 3u);

  // Highlighting an element that has no graphics node ends write access.
  e->setOpenMode(kDgForWrite);
  e->highlight(true);
  EXPECT_EQ(e->openMode(), kDgForRead);
}

TEST_F(Overrules, ClassesAreRegisteredOnceAndOnlyWhileTheModuleRuns)
{
  for (OdRxClass* cls : {OdDgElementOverrule::desc(), OdDgGeometryOverrule::desc(), OdDgHighlightOverrule::desc(),
                         OdDgGripOverrule::desc(), OdDgTransformOverrule::desc(), OdDgOsnapOverrule::desc()})
  {
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->myParent(), OdRxOverrule::desc());
    EXPECT_EQ(OdRxOverrule::familyOf(cls), cls);
    // Abstract: registered without a creator.
    EXPECT_THROW(cls->create(), OdError);
  }
  EXPECT_FALSE(OdDgElementOverrule::pseudoConstructor().get());
  EXPECT_EQ(OdDgGripPointsPE::desc()->myParent(), OdRxObject::desc());
  try
  {
    OdDgTransformOverrule::rxInit();
    ADD_FAILURE() << "registered twice";
  }
  catch (const OdError& err)
  {
    EXPECT_EQ(err.code(), eExtendedError);
  }
}

TEST_F(Overrules, ReactorsAreCopiedOutInOrderReplacingWhatTheArrayHeld)
{
  OdSmartPtr<MovableLine> e = line();
  std::vector<OdDgElementReactorPtr> out = {OdRxObjectImpl<OdDgElementReactor>::createObject()};
  e->getReactors(out);
  EXPECT_TRUE(out.empty());
  OdDgElementReactorPtr r1 = OdRxObjectImpl<OdDgElementReactor>::createObject();
  OdDgElementReactorPtr r2 = OdRxObjectImpl<OdDgElementReactor>::createObject();
  e->addReactor(r2.get());
  e->addReactor(r1.get());
  e->getReactors(out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].get(), r2.get());
  EXPECT_EQ(out[1].get(), r1.get());
}

// Records that only hold or list others keep no time of their own and say
// so; graphic elements and table records answer the time their header
// keeps.
TEST(LastModifiedTime, RecordsThatOnlyHoldOthersRefuseToAnswerIt)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdSmartPtr<OdDgLevelTable> levels = db->getLevelTable();
  ASSERT_FALSE(levels.isNull());
  OdDgSharedCellDefinitionTablePtr definitions = db->getSharedCellDefinitionTable();
  ASSERT_FALSE(definitions.isNull());
  ASSERT_NE(db->modelAt(0), nullptr);
  struct Case
  {
    const char* label;
    OdDgElementPtr element;
    bool kept;
  } cases[] = {
      {"model", OdDgElementPtr(db->modelAt(0)), false},
      {"level table", OdDgElementPtr(levels.get()), false},
      {"shared cell definition list", OdDgElementPtr(definitions.get()), false},
      {"reference layout", OdDgElementPtr(OdDgReferenceLayout::createObject().get()), false},
      {"line", OdDgElementPtr(OdDgLine2d::createObject().get()), true},
      {"level", OdDgElementPtr(OdDgLevelTableRecord::createObject().get()), true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.label);
    ASSERT_FALSE(c.element.isNull());
    if (c.kept)
    {
      EXPECT_EQ(c.element->getLastModifiedTime(), c.element->displayHeader().lastModified);
      EXPECT_GT(c.element->getLastModifiedTime(), 0.0);
      continue;
    }
    try
    {
      c.element->getLastModifiedTime();
      ADD_FAILURE() << "answered a time";
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(e.code(), eNotImplementedYet);
    }
  }
}
