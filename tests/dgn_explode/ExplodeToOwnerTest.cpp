// Exploding into an owner: the pieces join a model, a cell or a shared cell
// definition in order and their ids come back; an owner of another kind,
// or none, is refused before anything is exploded, and a failed explosion
// adds nothing. An explosion that hands back a database's element is a
// fault of whoever made the pieces.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "cells/DgCellHeaderElements.h"
#include "cells/DgSharedCellElements.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgElement.h"
#include "geometry/DgLinearElements.h"
#include "module/DgModule.h"
#include "storage/DgElementIterator.h"
#include "../dgn_testkit/DgSharedCellBuild.h"
#include "OdError.h"
#include "OdRxObjectImpl.h"

namespace
{
int errorOf(const std::function<void()>& f)
{
  try
  {
    f();
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  return -1;
}

// A line that draws nothing: it cannot be exploded.
class DrawsNothing : public OdDgLine3d
{
public:
  bool subWorldDraw(OdGiWorldDraw*) const override { return true; }
};

// A line whose explosion hands back the element it is given.
class HandsBack : public OdDgLine3d
{
public:
  OdDgElementPtr given;
  OdResult subExplode(OdDgObjectArray& pieces) const override
  {
    pieces.push_back(OdRxObjectPtr(given.get()));
    return eOk;
  }
};

// A line whose explosion notes whether its database said it was exploding,
// and fails on request.
class NotesTheMark : public OdDgLine3d
{
public:
  mutable int seen = -1;
  bool fail = false;
  OdResult subExplode(OdDgObjectArray& pieces) const override
  {
    seen = database() && database()->isExploding() ? 1 : 0;
    if (fail)
      throw OdError(eInvalidInput);
    return OdDgLine3d::subExplode(pieces);
  }
};

std::vector<OdDgElementId> graphics(const OdDgModel& model)
{
  std::vector<OdDgElementId> out;
  for (OdSmartPtr<OdDgElementIterator> it = model.createGraphicElementsIterator(); !it->done(); it->step())
    out.push_back(it->item());
  return out;
}

class ExplodeToOwner : public ::testing::Test
{
protected:
  void SetUp() override
  {
    services = odDgCreateHostAppServices();
    db = services->createDatabase();
    db->initialize();
    model = db->getDefaultModelId().openObject();
    ASSERT_TRUE(model.get());
  }
  static OdSmartPtr<OdDgShape3d> square(double size)
  {
    OdSmartPtr<OdDgShape3d> shape = OdDgShape3d::createObject();
    for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 0), OdGePoint3d(size, 0, 0), OdGePoint3d(size, size, 0),
                                 OdGePoint3d(0, size, 0), OdGePoint3d(0, 0, 0)})
      shape->addVertex(p);
    return shape;
  }
  static OdSmartPtr<OdDgLine3d> line(const OdGePoint3d& a, const OdGePoint3d& b)
  {
    OdSmartPtr<OdDgLine3d> l = OdDgLine3d::createObject();
    l->setStartPoint(a);
    l->setEndPoint(b);
    return l;
  }

  OdDgModuleScope module;
  OdDgHostAppServicesPtr services;
  OdDgDatabasePtr db;
  OdSmartPtr<OdDgModel> model;
};
} // namespace

TEST_F(ExplodeToOwner, PiecesJoinTheModelInOrderAndTheirIdsComeBack)
{
  OdSmartPtr<OdDgShape3d> shape = square(4.0);
  OdDgObjectArray expected;
  ASSERT_EQ(shape->explode(expected), eOk);
  ASSERT_FALSE(expected.empty());

  const std::vector<OdDgElementId> before = graphics(*model);
  std::vector<OdDgElementId> ids;
  ASSERT_EQ(shape->explodeToOwner(model.get(), &ids), eOk);
  ASSERT_EQ(ids.size(), expected.size());
  const std::vector<OdDgElementId> after = graphics(*model);
  ASSERT_EQ(after.size(), before.size() + ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i)
  {
    EXPECT_EQ(after[before.size() + i], ids[i]);
    EXPECT_EQ(ids[i].database(), db.get());
    OdDgElementPtr piece = ids[i].openObject();
    ASSERT_TRUE(piece.get());
    EXPECT_EQ(piece->isA(), expected[i]->isA());
  }
  // The shape itself stays where it was: outside any database.
  EXPECT_TRUE(shape->elementId().isNull());

  // Without an id list the pieces join all the same.
  ASSERT_EQ(shape->explodeToOwner(model.get()), eOk);
  EXPECT_EQ(graphics(*model).size(), after.size() + expected.size());
}

TEST_F(ExplodeToOwner, PiecesJoinCellsAndSharedCellDefinitions)
{
  OdSmartPtr<OdDgCellHeader3d> cell = OdDgCellHeader3d::createObject();
  model->addElement(cell.get());
  cell->add(line(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)).get());
  ASSERT_EQ(cell->members(true).size(), 1u);

  std::vector<OdDgElementId> ids;
  ASSERT_EQ(square(2.0)->explodeToOwner(cell.get(), &ids), eOk);
  ASSERT_FALSE(ids.empty());
  const std::vector<OdDgElementPtr> members = cell->members(true);
  ASSERT_EQ(members.size(), 1u + ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i)
  {
    EXPECT_FALSE(ids[i].isNull());
    EXPECT_EQ(members[1 + i]->elementId(), ids[i]);
  }

  // A cell's geometry explodes into a shared cell definition.
  OdDgSharedCellDefinitionPtr definition = dgntest::addSharedCellDefinition(*db, OdString(L"Exploded"));
  OdDgObjectArray geometry;
  ASSERT_EQ(cell->explodeGeometry(geometry), eOk);
  ASSERT_EQ(cell->explodeGeometryToOwner(definition.get()), eOk);
  std::size_t held = 0;
  for (OdSmartPtr<OdDgElementIterator> it = definition->createIterator(); !it->done(); it->step())
    ++held;
  EXPECT_EQ(held, geometry.size());
}

TEST_F(ExplodeToOwner, OwnersOfOtherKindsAndFailedExplosionsAddNothing)
{
  OdSmartPtr<OdDgLine3d> notAnOwner = line(OdGePoint3d(0, 0, 0), OdGePoint3d(0, 3, 0));
  model->addElement(notAnOwner.get());
  const std::vector<OdDgElementId> before = graphics(*model);

  std::vector<OdDgElementId> ids;
  EXPECT_EQ(square(1.0)->explodeToOwner(notAnOwner.get(), &ids), eWrongObjectType);
  EXPECT_EQ(square(1.0)->explodeGeometryToOwner(notAnOwner.get(), &ids), eWrongObjectType);
  EXPECT_EQ(square(1.0)->explodeToOwner(nullptr, &ids), eInvalidInput);

  OdSmartPtr<DrawsNothing> empty = OdRxObjectImpl<DrawsNothing>::createObject();
  EXPECT_EQ(empty->explodeToOwner(model.get(), &ids), eCannotExplodeEntity);
  EXPECT_EQ(empty->explodeGeometryToOwner(model.get(), &ids), eCannotExplodeEntity);

  EXPECT_TRUE(ids.empty());
  EXPECT_EQ(graphics(*model), before);
}

TEST_F(ExplodeToOwner, AnExplosionThatHandsBackADatabasesElementIsRefused)
{
  OdSmartPtr<OdDgLine3d> resident = line(OdGePoint3d(0, 0, 0), OdGePoint3d(5, 0, 0));
  model->addElement(resident.get());
  ASSERT_NE(resident->elementId().getHandle(), 0u);

  OdSmartPtr<HandsBack> maker = OdRxObjectImpl<HandsBack>::createObject();
  maker->given = OdDgElementPtr(resident.get());
  OdDgObjectArray pieces;
  EXPECT_EQ(errorOf([&] { maker->explode(pieces); }), static_cast<int>(eAlreadyInDb));

  // A new element handed back is a piece like any other.
  maker->given = OdDgElementPtr(line(OdGePoint3d(1, 1, 0), OdGePoint3d(2, 2, 0)).get());
  pieces.clear();
  EXPECT_EQ(maker->explode(pieces), eOk);
  ASSERT_EQ(pieces.size(), 1u);
}

// The database says it is exploding for the whole explosion, the element's
// own included, and stops on every way out; an explosion run inside
// another leaves the outer mark alone.
TEST_F(ExplodeToOwner, TheDatabaseIsExplodingForTheWholeExplosion)
{
  OdSmartPtr<NotesTheMark> e = OdRxObjectImpl<NotesTheMark>::createObject();
  e->setStartPoint(OdGePoint3d(0, 0, 0));
  e->setEndPoint(OdGePoint3d(5, 0, 0));
  model->addElement(e.get());
  ASSERT_EQ(e->database(), db.get());
  OdDgObjectArray pieces;
  e->explode(pieces);
  EXPECT_EQ(e->seen, 1);
  EXPECT_FALSE(db->isExploding());

  e->fail = true;
  e->seen = -1;
  EXPECT_EQ(errorOf([&] { e->explode(pieces); }), static_cast<int>(eInvalidInput));
  EXPECT_EQ(e->seen, 1);
  EXPECT_FALSE(db->isExploding());

  e->fail = false;
  db->setExploding(true);
  e->explode(pieces);
  EXPECT_TRUE(db->isExploding());
  db->setExploding(false);
}
