// Entities made in code: their properties, the database's standard
// contents around them, copies into another database.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "DbFixtures.h"
#include "OdDbDictionary.h"
#include "OdDbEntities.h"
#include "OdDbFiler.h"
#include "OdDbHostAppServices.h"

// Sets the text's properties partly before and partly after it joins model space, then checks
// three things: the values given, the values the database supplies, and the values refused. A DXF
// round trip at the end shows that the same text survives outside memory.
TEST(DbEntities, MadeInCodeTheyKeepWhatIsSetAndJoinTheirBlock)
{
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  OdDbBlockTableRecordPtr pModel = pDb->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
  OdDbTextPtr pText = OdDbText::createObject();
  pText->setPosition(OdGePoint3d(1, 2, 0));
  pText->setHeight(2.5);
  pText->setTextString(L"Wand \u00e4");
  pText->setRotation(0.5);
  pText->setHorizontalMode(OdDb::kTextLeft);
  pText->setVerticalMode(OdDb::kTextBottom);
  // From here on the text belongs to pDb, which is why the text style, an id of that same
  // database, is set after this line. The returned id also keeps the handle needed to find the
  // text again once it has been written and read.
  const OdDbObjectId id = pModel->appendOdDbEntity(pText);
  pText->setTextStyle(pDb->getTextStyleStandardId());
  pText->setColorIndex(3);
  EXPECT_EQ(pText->textString(), OdString(L"Wand \u00e4"));
  EXPECT_NEAR(pText->rotation(), 0.5, 1e-12);
  EXPECT_EQ(pText->verticalMode(), OdDb::kTextBottom);
  EXPECT_EQ(pText->textStyle(), pDb->getTextStyleStandardId());
  // Neither the layer nor the owner was set by hand. Joining the block must supply both: layer
  // zero as the default and model space as the owning block.
  EXPECT_EQ(pText->layerId(), pDb->getLayerZeroId());
  EXPECT_EQ(pText->blockId(), pDb->getModelSpaceId());
  EXPECT_EQ(pText->colorIndex(), 3);
  // Values that make no sense are refused with OdError instead of being stored. A negative height
  // and a linetype scale of exactly zero both count as such.
  EXPECT_THROW(pText->setHeight(-1), OdError);
  EXPECT_THROW(pText->setLinetypeScale(0), OdError);

  // The standard contents the readers and writers rely on are there.
  EXPECT_FALSE(pDb->getNamedObjectsDictionaryId().isNull());
  EXPECT_FALSE(pDb->findLayoutNamed(L"Model").isNull());
  EXPECT_EQ(pDb->getActiveLayoutBTRId(), pDb->getModelSpaceId());
  EXPECT_FALSE(pDb->getDimStyleStandardId().isNull());
  EXPECT_FALSE(pDb->getRegAppAcadId().isNull());
  EXPECT_EQ(pDb->getDWGCODEPAGE(), CP_ANSI_1252);

  // Written and read back, the text is the same.
  pText.release();
  // Text and block were both held for writing, so both pointers are let go before the database is
  // written out.
  pModel.release();
  const std::string bytes = odDbWriteDxf(pDb.get(), false, OdDb::vAC15);
  OdDbDatabasePtr pAgain = odDbReadDxf(bytes.data(), bytes.size());
  // An OdDbObjectId belongs to one database, so id cannot be opened in pAgain directly. The handle
  // is what the file carries, and looking it up in the new database gives the matching id there.
  OdDbTextPtr pRead = pAgain->getOdDbObjectId(id.handle()).safeOpenObject();
  EXPECT_EQ(pRead->textString(), OdString(L"Wand \u00e4"));
  EXPECT_NEAR(pRead->position().y, 2.0, 1e-12);
}

// Clones a line and a block reference into a second database. Only those two ids are passed, so
// the layer WALLS and the block CHAIR with its circle must come along because the entities refer
// to them.
TEST(DbEntities, CopiesIntoAnotherDatabaseBringTheirBlocksAndLayers)
{
  OdDbDatabasePtr pSource = OdDbDatabase::createObject();
  const OdDbObjectId layer = dbfixtures::addLayer(pSource.get(), L"WALLS");
  const OdDbObjectId block = dbfixtures::addBlock(pSource.get(), L"CHAIR");
  {
    // The inner scopes close the objects opened for write before the next stage uses them. The
    // block must be finished and released before a reference to it is made and cloned.
    OdDbBlockTableRecordPtr pBlock = block.safeOpenObject(OdDb::kForWrite);
    OdDbCirclePtr pCircle = OdDbCircle::createObject();
    // The centre is left at its default, the origin, so the circle spans -2 to 2 in the block's
    // own coordinates. The extents checked at the end rest on this.
    pCircle->setRadius(2.0);
    pBlock->appendOdDbEntity(pCircle);
  }
  OdDbObjectIdArray ids;
  {
    OdDbBlockTableRecordPtr pModel = pSource->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
    OdDbLinePtr pLine = OdDbLine::createObject();
    pLine->setEndPoint(OdGePoint3d(5, 0, 0));
    ids.append(pModel->appendOdDbEntity(pLine));
    // The layer is given by id, and that id belongs to pSource, so the line is put on it after it
    // has been appended there.
    pLine->setLayer(layer);
    OdDbBlockReferencePtr pRef = OdDbBlockReference::createObject();
    pRef->setBlockTableRecord(block);
    ids.append(pModel->appendOdDbEntity(pRef));
    pRef->setPosition(OdGePoint3d(10, 0, 0));
  }
  OdDbDatabasePtr pDest = OdDbDatabase::createObject();
  OdDbIdMapping map;
  pSource->wblockCloneObjects(ids, pDest->getModelSpaceId(), map);
  // The map must hold the line, the reference and at least one object they brought along. The
  // bound is a lower one because the exact number of extra objects is not what this test is about.
  EXPECT_GE(map.size(), 3u);
  // compute looks up the pair's key, a source id, and fills in its value, the id of the copy. It
  // returns false when the key was not cloned, so the assertion has to hold before value is
  // opened.
  OdDbIdMapping::IdPair pair{ids[0], OdDbObjectId()};
  ASSERT_TRUE(map.compute(pair));
  EXPECT_EQ(pair.value.database(), pDest.get());
  OdDbLinePtr pLine = pair.value.safeOpenObject();
  EXPECT_EQ(pLine->layer(), OdString(L"WALLS"));
  EXPECT_NEAR(pLine->endPoint().x, 5.0, 1e-12);
  pair.key = ids[1];
  ASSERT_TRUE(map.compute(pair));
  OdDbBlockReferencePtr pRef = pair.value.safeOpenObject();
  // The block is reached through the copied reference and not by searching for its name, which
  // shows that the reference was pointed at a block that can be opened and has the right contents.
  OdDbBlockTableRecordPtr pCopied = pRef->blockTableRecord().safeOpenObject();
  EXPECT_EQ(pCopied->getName(), OdString(L"CHAIR"));
  EXPECT_EQ(pCopied->entityIds().size(), 1u);
  OdGeExtents3d ext;
  ASSERT_EQ(pRef->getGeomExtents(ext), eOk);
  // The reference stands at x = 10 and the block's circle has radius 2, so the right edge is 10 +
  // 2 = 12. A lost circle or a lost insertion point would give another number.
  EXPECT_NEAR(ext.maxPoint().x, 12.0, 1e-9);
  // Ids of another database are refused.
  OdDbObjectIdArray foreign;
  // pair.value is the reference's copy, so it lives in pDest. Handing it to pSource as something
  // to clone must throw, even though the id itself is valid.
  foreign.append(pair.value);
  EXPECT_THROW(pSource->wblockCloneObjects(foreign, pDest->getModelSpaceId(), map), OdError);
}

// Checks how a support file is found from the drawing's own directory: by bare name, by a path
// from another machine, by its full path, and what comes back when there is no such file.
TEST(DbEntities, FindFileLooksBesideTheDrawing)
{
  OdDbHostAppServices services;
  const std::string dir = std::string(VT_BINARY_DIR) + "/findfile_test";
  // One shell command makes the directory, an empty font file and a minimal drawing with an empty
  // ENTITIES section. The doubled backslashes leave \n for printf to turn into line ends. The exit
  // status is asserted because everything below needs these files.
  ASSERT_EQ(std::system(("mkdir -p '" + dir + "' && touch '" + dir + "/romans.shx' && printf '0\\nSECTION\\n2\\nENTITIES\\n0\\nENDSEC\\n0\\nEOF\\n' > '" +
                         dir + "/plan.dxf'").c_str()),
            0);
  OdDbDatabasePtr pDb = services.readFile(OdString((dir + "/plan.dxf").c_str()));
  const OdString expected((dir + "/romans.shx").c_str());
  // The name has no extension. With the kFontFile hint the search must still arrive at romans.shx
  // in the directory of the drawing that pDb was read from.
  EXPECT_EQ(services.findFile(L"romans", pDb.get(), OdDbBaseHostAppServices::kFontFile), expected);
  // The Windows directory in this path does not lead to the file, so the search must fall back to
  // the last part of the path, romans.shx, and look for that beside the drawing.
  EXPECT_EQ(services.findFile(L"C:\\fonts\\romans.shx", pDb.get()), expected);
  // A full path that exists is returned unchanged, and no database is needed for it.
  EXPECT_EQ(services.findFile(expected), expected);
  // A file that cannot be found is reported by an empty string, not by an exception, so callers
  // have to test the result.
  EXPECT_TRUE(services.findFile(L"missing.shx", pDb.get()).isEmpty());
  EXPECT_TRUE(services.findFile(L"", pDb.get()).isEmpty());
}

// Walks one database through the life of its layouts. The steps build on each other: the counts
// and names expected later depend on each creation, rename and deletion before them.
TEST(DbLayouts, TheLayoutManagerCreatesRenamesSwitchesAndDeletes)
{
  OdDbHostAppServices services;
  OdDbDatabasePtr pDb = services.createDatabase();
  OdDbLayoutManager* pManager = services.layoutManager();
  ASSERT_NE(pManager, nullptr);
  // Model counts as a layout. A new database has two, Model and Layout1, so adding A and B below
  // gives 4.
  EXPECT_EQ(pManager->countLayouts(pDb.get()), 2);
  EXPECT_EQ(pManager->getActiveLayoutName(pDb.get()), OdString(L"Model"));
  OdDbObjectId blockA;
  pManager->createLayout(pDb.get(), L"A", &blockA);
  pManager->createLayout(pDb.get(), L"B");
  EXPECT_EQ(pManager->countLayouts(pDb.get()), 4);
  // Layout names are compared without regard to case, so "a" clashes with the existing "A" and
  // must throw.
  EXPECT_THROW(pManager->createLayout(pDb.get(), L"a"), OdError);
  pManager->renameLayout(pDb.get(), L"A", L"C");
  EXPECT_TRUE(pManager->findLayoutNamed(pDb.get(), L"A").isNull());
  // A rename fails both when the new name is already taken (B) and when the old name does not
  // exist. Neither attempt may disturb the layouts that the following steps use.
  EXPECT_THROW(pManager->renameLayout(pDb.get(), L"C", L"B"), OdError);
  EXPECT_THROW(pManager->renameLayout(pDb.get(), L"missing", L"D"), OdError);

  // Making C current makes its block the paper space.
  pManager->setCurrentLayout(pDb.get(), L"C");
  EXPECT_FALSE(pDb->getTILEMODE());
  // blockA was filled in when the layout was still called A. The rename to C changed the name
  // only, so the same block must now be the paper space.
  EXPECT_EQ(pDb->getPaperSpaceId(), blockA);
  EXPECT_EQ(pManager->getActiveLayoutName(pDb.get()), OdString(L"C"));

  pManager->deleteLayout(pDb.get(), L"Layout1");
  // Of Model, Layout1, C and B, one is gone, which leaves 3. Model itself cannot be deleted, and
  // deleting Layout1 a second time throws because the name is no longer there.
  EXPECT_EQ(pManager->countLayouts(pDb.get()), 3);
  EXPECT_THROW(pManager->deleteLayout(pDb.get(), L"Model"), OdError);
  EXPECT_THROW(pManager->deleteLayout(pDb.get(), L"Layout1"), OdError);

  // Written and read back, the layouts and the current one stay.
  const std::string bytes = odDbWriteDxf(pDb.get(), false, OdDb::vAC18);
  OdDbDatabasePtr pAgain = odDbReadDxf(bytes.data(), bytes.size());
  // The manager is given the database on each call, so the one obtained for pDb can answer for
  // pAgain as well.
  EXPECT_EQ(pManager->countLayouts(pAgain.get()), 3);
  EXPECT_EQ(pManager->getActiveLayoutName(pAgain.get()), OdString(L"C"));
  EXPECT_FALSE(pManager->findLayoutNamed(pAgain.get(), L"B").isNull());
}

// A lightweight polyline built vertex by vertex at its end (the cheap road)
// holds the same groups as one built by inserts at its front, with the
// normal set before or after the vertices, and stays editable afterwards.
TEST(DbEntities, PolylineBuiltAtItsEndEqualsOneBuiltByInserts)
{
  // The sizes lie on both sides of the points where the vertex count gains a digit, 9 to 10, 99 to
  // 100 and 1000, besides the smallest polylines of one and two vertices.
  const int counts[] = {1, 2, 9, 10, 11, 99, 100, 101, 1000};
  for (const int n : counts)
    for (const bool normalFirst : {true, false})
    {
      SCOPED_TRACE(std::to_string(n) + (normalFirst ? " normal first" : " normal last"));
      OdDbPolylinePtr appended = OdDbPolyline::createObject();
      OdDbPolylinePtr inserted = OdDbPolyline::createObject();
      const OdGeVector3d normal(0.0, 0.6, 0.8);
      if (normalFirst)
      {
        appended->setNormal(normal);
        inserted->setNormal(normal);
      }
      for (int i = 0; i < n; ++i)
      {
        // Every third vertex has a bulge and every fourth a width of its own, where -1 stands for
        // none. The mix covers all combinations: vertex 0 has both, 3 only a bulge, 4 only a width
        // and 1 neither.
        const double bulge = i % 3 == 0 ? 0.25 : 0.0;
        const double width = i % 4 == 0 ? 0.5 : -1.0;
        appended->addVertexAt(unsigned(i), OdGePoint2d(i, i * 0.5), bulge, width, width);
        // The second polyline gets the vertices in reverse, each at the front. For n = 3 it
        // inserts 2, then 1, then 0, which ends as 0, 1, 2, the same order as the appended one.
        const int j = n - 1 - i;
        inserted->addVertexAt(0, OdGePoint2d(j, j * 0.5), j % 3 == 0 ? 0.25 : 0.0, j % 4 == 0 ? 0.5 : -1.0,
                              j % 4 == 0 ? 0.5 : -1.0);
      }
      if (!normalFirst)
      {
        appended->setNormal(normal);
        inserted->setNormal(normal);
      }
      ASSERT_EQ(appended->numVerts(), unsigned(n));
      EXPECT_TRUE(appended->dxfGroups() == inserted->dxfGroups());
      for (int i = 0; i < n; ++i)
      {
        OdGePoint2d p;
        appended->getPointAt(unsigned(i), p);
        EXPECT_EQ(p, OdGePoint2d(i, i * 0.5)) << i;
        EXPECT_EQ(appended->getBulgeAt(unsigned(i)), i % 3 == 0 ? 0.25 : 0.0) << i;
      }
      // An edit in the middle and a further append after it.
      appended->addVertexAt(0, OdGePoint2d(-1, -1));
      // The insert at the front moves the old vertices up by one, so the append index must be
      // asked for afresh. The last vertex then sits at n + 1 and the total is n + 2.
      appended->addVertexAt(appended->numVerts(), OdGePoint2d(-2, -2));
      ASSERT_EQ(appended->numVerts(), unsigned(n + 2));
      OdGePoint2d first, last;
      appended->getPointAt(0, first);
      appended->getPointAt(unsigned(n + 1), last);
      EXPECT_EQ(first, OdGePoint2d(-1, -1));
      EXPECT_EQ(last, OdGePoint2d(-2, -2));
      // The default of -1 makes a missing count group fail the comparison instead of passing
      // unnoticed.
      EXPECT_EQ(appended->dxfGroups().getInt(90, -1, "AcDbPolyline"), n + 2);
      // Vertices without widths of their own take the constant width, also
      // after it changed.
      for (const double constant : {1.5, 3.0})
      {
        appended->setConstantWidth(constant);
        for (int i = 0; i < n; ++i)
        {
          double start = 0.0, end = 0.0;
          // Index i + 1 is the vertex that was i before the insert at the front. Vertex 0 keeps
          // its own 0.5 in both rounds, while vertex 1 answers 1.5 and then 3.0 as the constant
          // width changes.
          appended->getWidthsAt(unsigned(i + 1), start, end);
          const double expected = i % 4 == 0 ? 0.5 : constant;
          EXPECT_EQ(start, expected) << i;
          EXPECT_EQ(end, expected) << i;
        }
      }
    }
}

// A polyline keeps the bulges and the widths of its vertices only once one
// of them has some: every edit that brings the first in, adds vertices
// beside them or takes one away must leave each vertex as it was set, both
// as the accessors answer and in the groups, which must equal those of the
// same vertices added anew in one go.
TEST(DbEntities, APolylinesVerticesKeepTheirBulgesAndWidthsThroughEveryEdit)
{
  // What one vertex should hold, kept in a plain vector that goes through the same edits as the
  // polyline. A negative start or end means the vertex has no width of its own, while zero is a
  // width like any other.
  struct Model
  {
    double x, y, bulge, start, end;
  };
  enum Op
  {
    kAppend,
    kInsertFront,
    kAppendPoints,
    kSetBulge,
    kSetWidths,
    kSetPoint,
    kRemove
  };
  // Which fields count depends on op. Appends and front inserts ignore index; kAppendPoints reads
  // only index, as a switch for one bulge; kSetPoint and kRemove read only index. The order is op,
  // index, bulge, start, end, so {kSetWidths, 1, 0.25, 0.75, 0} sets start 0.75 and end 0 and
  // leaves the bulge alone.
  struct Step
  {
    Op op;
    unsigned index;
    double bulge, start, end;
  };
  struct Case
  {
    const char* name;
    std::vector<Step> steps;
  };
  const Case cases[] = {
    {"a bulge set on a plain polyline", {{kAppendPoints, 0, 0, -1, -1}, {kSetBulge, 2, -0.5, -1, -1}}},
    {"a width set, then more points after it",
     {{kAppendPoints, 0, 0, -1, -1}, {kSetWidths, 1, 0.25, 0.75, 0}, {kAppendPoints, 0, 0, -1, -1}}},
    {"only an end width", {{kAppendPoints, 0, 0, -1, -1}, {kSetWidths, 3, -1, 2.0, 0}}},
    {"a zero width is one of its own", {{kAppendPoints, 0, 0, -1, -1}, {kSetWidths, 0, 0.0, 0.0, 0}}},
    {"an arc appended to lines, then lines after it",
     {{kAppend, 0, 0, -1, -1}, {kAppend, 0, 0, -1, -1}, {kAppend, 0, 1.0, -1, -1}, {kAppend, 0, 0, -1, -1}}},
    {"a wide vertex inserted in front of plain ones",
     {{kAppendPoints, 0, 0, -1, -1}, {kInsertFront, 0, 0.3, 1.5, 0.5}, {kAppend, 0, 0, -1, -1}}},
    {"points with bulges appended to wide vertices",
     {{kAppend, 0, 0, 1, 2}, {kAppendPoints, 1, 0, -1, -1}, {kSetBulge, 0, 0.2, -1, -1}}},
    {"the only arc removed, a point moved",
     {{kAppendPoints, 1, 0, -1, -1}, {kRemove, 1, 0, -1, -1}, {kSetPoint, 2, 0, -1, -1}}},
    {"the first vertex with everything", {{kAppend, 0, 0.4, 0.1, 0.2}, {kAppendPoints, 0, 0, -1, -1}}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDbPolylinePtr pl = OdDbPolyline::createObject();
    // A constant width other than zero lets the checks tell a vertex that falls back to it (0.125)
    // from one whose own width is zero.
    pl->setConstantWidth(0.125);
    std::vector<Model> model;
    // Grows by one with each vertex added, so vertices get different coordinates and one that
    // lands in the wrong place shows up in the point comparison.
    double next = 0.0;
    for (const Step& step : c.steps)
    {
      switch (step.op)
      {
      case kAppend:
        pl->addVertexAt(pl->numVerts(), OdGePoint2d(next, -next), step.bulge, step.start, step.end);
        model.push_back({next, -next, step.bulge, step.start, step.end});
        next += 1.0;
        break;
      case kInsertFront:
        pl->addVertexAt(0, OdGePoint2d(next, -next), step.bulge, step.start, step.end);
        model.insert(model.begin(), {next, -next, step.bulge, step.start, step.end});
        next += 1.0;
        break;
      case kAppendPoints:
      {
        // Four points; with index 1 the second has a bulge.
        OdGePoint2dArray points;
        OdGeDoubleArray bulges;
        // next advances in the loop header together with i, so a later step carries on from where
        // these four points stopped.
        for (int i = 0; i < 4; ++i, next += 1.0)
        {
          points.push_back(OdGePoint2d(next, 2 * next));
          const double bulge = step.index == 1 && i == 1 ? 0.75 : 0.0;
          bulges.push_back(bulge);
          model.push_back({next, 2 * next, bulge, -1, -1});
        }
        pl->addVertices(points, bulges);
        break;
      }
      case kSetBulge:
        pl->setBulgeAt(step.index, step.bulge);
        model[step.index].bulge = step.bulge;
        break;
      case kSetWidths:
        pl->setWidthsAt(step.index, step.start, step.end);
        model[step.index].start = step.start;
        model[step.index].end = step.end;
        break;
      case kSetPoint:
        pl->setPointAt(step.index, OdGePoint2d(-7.5, 8.5));
        model[step.index].x = -7.5;
        model[step.index].y = 8.5;
        break;
      case kRemove:
        pl->removeVertexAt(step.index);
        // Erasing from the vector shifts later indices down just as the polyline must. In the case
        // with the only arc removed, old vertices 0, 2 and 3 remain, and the following kSetPoint
        // at 2 therefore moves the one that was 3.
        model.erase(model.begin() + step.index);
        break;
      }
    }
    ASSERT_EQ(pl->numVerts(), model.size());
    // A fresh polyline gets the final vertices in one go. It is the yardstick for the groups:
    // however the edits arrived at this state, no trace of them may remain in the body.
    OdDbPolylinePtr anew = OdDbPolyline::createObject();
    anew->setConstantWidth(0.125);
    bool anyBulge = false, anyWidth = false;
    for (unsigned i = 0; i < model.size(); ++i)
    {
      const Model& m = model[i];
      OdGePoint2d p;
      pl->getPointAt(i, p);
      EXPECT_EQ(p, OdGePoint2d(m.x, m.y)) << i;
      EXPECT_EQ(pl->getBulgeAt(i), m.bulge) << i;
      double start = 0.0, end = 0.0;
      pl->getWidthsAt(i, start, end);
      // The test is >= and not >, because a stored zero is the vertex's own width and must not be
      // replaced by the constant 0.125.
      EXPECT_EQ(start, m.start >= 0.0 ? m.start : 0.125) << i;
      EXPECT_EQ(end, m.end >= 0.0 ? m.end : 0.125) << i;
      anyBulge = anyBulge || m.bulge != 0.0;
      // Here the test is > 0, since a vertex whose own width is zero does not make the polyline
      // wide. The result is used only after the constant width has been set to zero.
      anyWidth = anyWidth || m.start > 0.0 || m.end > 0.0;
      anew->addVertexAt(i, p, m.bulge, m.start, m.end);
    }
    // hasBulges must follow the present vertices, not the past: once the only arc has been removed
    // it has to answer false again.
    EXPECT_EQ(pl->hasBulges(), anyBulge);
    EXPECT_TRUE(pl->hasWidth());
    EXPECT_TRUE(pl->dxfGroups() == anew->dxfGroups());
    // Without the constant width only the vertices' own widths count.
    pl->setConstantWidth(0.0);
    EXPECT_EQ(pl->hasWidth(), anyWidth);
    // Read back from its groups, the polyline answers the same.
    OdDbPolylinePtr read = OdDbPolyline::createObject();
    // The groups are taken after the constant width became zero, so vertices without their own
    // width must now read back as 0 and no longer as 0.125.
    OdDbDxfFiler filer(pl->dxfGroups());
    ASSERT_EQ(read->readDxfFields(&filer), eOk);
    ASSERT_EQ(read->numVerts(), model.size());
    for (unsigned i = 0; i < model.size(); ++i)
    {
      double start = 0.0, end = 0.0;
      read->getWidthsAt(i, start, end);
      EXPECT_EQ(read->getBulgeAt(i), model[i].bulge) << i;
      EXPECT_EQ(start, model[i].start >= 0.0 ? model[i].start : 0.0) << i;
      EXPECT_EQ(end, model[i].end >= 0.0 ? model[i].end : 0.0) << i;
    }
  }
}

// Vertices set in code are kept typed and their groups made only when the
// body is asked for as groups: every road that reads or replaces whole
// bodies must see them as if they had been written at once.
TEST(DbEntities, PolylineVerticesSetInCodeReachEveryReaderOfTheBody)
{
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  OdDbObjectId id;
  {
    OdDbBlockTableRecordPtr pModel = pDb->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
    OdDbPolylinePtr pl = OdDbPolyline::createObject();
    pl->setClosed(true);
    pl->setElevation(2.0);
    OdGePoint2dArray points;
    OdGeDoubleArray bulges;
    for (int i = 0; i < 5; ++i)
    {
      // Vertex 4 is (5, -0.4). The move by (10, 20) takes it to (15, 19.6), which is the point
      // expected here and again after the DXF round trip.
      points.push_back(OdGePoint2d(i * 1.25, -i * 0.1));
      bulges.push_back(i == 2 ? 0.5 : 0.0);
    }
    pl->addVertices(points, bulges);
    id = pModel->appendOdDbEntity(pl);
    // Moved in code: still typed, still the moved points.
    pl->transformBy(OdGeMatrix3d::translation(OdGeVector3d(10.0, 20.0, 0.0)));
    OdGePoint2d p;
    pl->getPointAt(4, p);
    EXPECT_EQ(p, OdGePoint2d(15.0, 20.0 - 0.4));
  }

  // A DXF copy and a read of it give the same polyline.
  const std::string bytes = odDbWriteDxf(pDb.get(), false, OdDb::vAC15);
  OdDbDatabasePtr pAgain = odDbReadDxf(bytes.data(), bytes.size());
  {
    OdDbPolylinePtr read = pAgain->getOdDbObjectId(id.handle()).safeOpenObject();
    ASSERT_EQ(read->numVerts(), 5u);
    OdGePoint2d p;
    read->getPointAt(4, p);
    EXPECT_EQ(p, OdGePoint2d(15.0, 20.0 - 0.4));
    EXPECT_EQ(read->getBulgeAt(2), 0.5);
    EXPECT_TRUE(read->isClosed());
    EXPECT_EQ(read->elevation(), 2.0);
  }

  // The groups hold the count before the vertices, then each vertex.
  {
    OdDbPolylinePtr pl = id.safeOpenObject();
    const OdDbDxfGroups& g = pl->dxfGroups();
    const OdDbDxfGroups::Section s = g.section("AcDbPolyline");
    ASSERT_TRUE(s.found());
    // find searches only between the section's begin and end and gives npos when there is no such
    // code. Both positions are asserted against npos first, since comparing them would otherwise
    // mean nothing.
    const std::size_t count = g.find(90, s.begin, s.end);
    const std::size_t firstX = g.find(10, s.begin, s.end);
    ASSERT_NE(count, OdDbDxfGroups::npos);
    ASSERT_NE(firstX, OdDbDxfGroups::npos);
    EXPECT_LT(count, firstX);
    EXPECT_EQ(g.getInt(90, -1, "AcDbPolyline"), 5);
    EXPECT_EQ(g.getDouble(10, 0.0, "AcDbPolyline"), 10.0);
    // The first bulge group found must already be the 0.5 of vertex 2. Vertices 0 and 1 are
    // straight, so this also shows that a zero bulge is not written in front of it.
    EXPECT_EQ(g.getDouble(42, 0.0, "AcDbPolyline"), 0.5);
  }

  // Undone, a move made in a transaction leaves the vertices as before,
  // also where the move's vertices were never made into groups.
  {
    OdDbPolylinePtr pl = id.safeOpenObject(OdDb::kForWrite);
    // Done before the transaction starts, this move is the state an abort has to return to: vertex
    // 0 goes from x = 10 back to 0, with y staying at 20.
    pl->transformBy(OdGeMatrix3d::translation(OdGeVector3d(-10.0, 0.0, 0.0)));
  }
  pDb->startTransaction();
  {
    OdDbPolylinePtr pl = id.safeOpenObject(OdDb::kForWrite);
    pl->transformBy(OdGeMatrix3d::translation(OdGeVector3d(100.0, 0.0, 0.0)));
    OdGePoint2d p;
    pl->getPointAt(0, p);
    EXPECT_EQ(p, OdGePoint2d(100.0, 20.0));
  }
  pDb->abortTransaction();
  {
    OdDbPolylinePtr pl = id.safeOpenObject();
    OdGePoint2d p;
    pl->getPointAt(0, p);
    EXPECT_EQ(p, OdGePoint2d(0.0, 20.0));
    // The expected value is 0, so the default is -1 to tell a group that really holds 0 from one
    // that is absent.
    EXPECT_EQ(pl->dxfGroups().getDouble(10, -1.0, "AcDbPolyline"), 0.0);
  }

  // A body read in whole replaces vertices kept typed.
  {
    OdDbPolylinePtr pl = id.safeOpenObject(OdDb::kForWrite);
    // This change leaves the five old vertices freshly moved in their typed form just before the
    // body is replaced. If they won over the new groups, the count would stay 5 and not become 2.
    pl->transformBy(OdGeMatrix3d::translation(OdGeVector3d(0.0, 5.0, 0.0)));
    OdDbPolylinePtr other = OdDbPolyline::createObject();
    OdGePoint2dArray two;
    two.push_back(OdGePoint2d(7.0, 7.0));
    two.push_back(OdGePoint2d(8.0, 8.0));
    other->addVertices(two);
    OdDbDxfFiler filer(other->dxfGroups());
    ASSERT_EQ(pl->readDxfFields(&filer), eOk);
    ASSERT_EQ(pl->numVerts(), 2u);
    OdGePoint2d p;
    pl->getPointAt(1, p);
    EXPECT_EQ(p, OdGePoint2d(8.0, 8.0));
    EXPECT_EQ(pl->dxfGroups().getInt(90, -1, "AcDbPolyline"), 2);
  }
}

// The plane and the constant width are answered from what was read with the
// vertices: every way the body changes (a setter, an undone transaction, a
// body read in whole) must show at once, also in the widths of the vertices.
TEST(DbEntities, APolylinesPlaneAndWidthFollowEveryChangeOfItsBody)
{
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  OdDbObjectId id;
  // Opens the polyline anew on each call and compares its whole state. id is captured by reference
  // because it is filled in only later. A failing ASSERT leaves just this lambda, so the test goes
  // on to its next step, and SCOPED_TRACE names the step that failed.
  auto expectState = [&](const char* step, double elevation, double width, const OdGeVector3d& normal,
                         double thickness, bool closed) {
    SCOPED_TRACE(step);
    OdDbPolylinePtr pl = id.safeOpenObject();
    ASSERT_EQ(pl->numVerts(), 2u);
    EXPECT_EQ(pl->isClosed(), closed);
    EXPECT_EQ(pl->elevation(), elevation);
    EXPECT_EQ(pl->thickness(), thickness);
    EXPECT_EQ(pl->getConstantWidth(), width);
    EXPECT_TRUE(pl->normal().isEqualTo(normal));
    double start = -1.0, end = -1.0;
    pl->getWidthsAt(0, start, end);
    // No vertex here has a width of its own, so the width of vertex 0 must equal the constant
    // width and change along with it.
    EXPECT_EQ(start, width);
    EXPECT_EQ(pl->hasWidth(), width != 0.0);
    OdGePoint3d w;
    pl->getPointAt(1, w);
    // The 3D form of getPointAt answers in world coordinates, so it depends on normal and
    // elevation together. With the Z axis as normal and elevation -1, the second vertex is simply
    // (4, 0, -1).
    EXPECT_TRUE(w.isEqualTo(OdGeMatrix3d::planeToWorld(normal) * OdGePoint3d(4.0, 0.0, elevation)));
  };
  {
    OdDbBlockTableRecordPtr pModel = pDb->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
    OdDbPolylinePtr pl = OdDbPolyline::createObject();
    OdGePoint2dArray points;
    points.push_back(OdGePoint2d(0.0, 0.0));
    points.push_back(OdGePoint2d(4.0, 0.0));
    pl->addVertices(points);
    id = pModel->appendOdDbEntity(pl);
  }
  expectState("as made", 0.0, 0.0, OdGeVector3d::kZAxis, 0.0, false);

  const OdGeVector3d tilted = OdGeVector3d(0.0, 0.6, 0.8);
  {
    OdDbPolylinePtr pl = id.safeOpenObject(OdDb::kForWrite);
    // The result is not needed. The call makes the polyline read its body first, so the setters
    // below have to update values that were already taken from it.
    pl->numVerts();
    pl->setElevation(3.0);
    pl->setConstantWidth(0.5);
    pl->setNormal(tilted);
    pl->setThickness(1.5);
    pl->setClosed(true);
  }
  expectState("set after a read", 3.0, 0.5, tilted, 1.5, true);

  pDb->startTransaction();
  {
    OdDbPolylinePtr pl = id.safeOpenObject(OdDb::kForWrite);
    pl->setElevation(9.0);
    pl->setConstantWidth(0.0);
    pl->setNormal(OdGeVector3d::kZAxis);
    pl->setThickness(-2.0);
    pl->setClosed(false);
    // Checked inside the transaction as well, so that the abort below is known to undo changes
    // that had really taken effect.
    EXPECT_FALSE(pl->isClosed());
    EXPECT_EQ(pl->elevation(), 9.0);
    EXPECT_EQ(pl->thickness(), -2.0);
    EXPECT_EQ(pl->getConstantWidth(), 0.0);
  }
  pDb->abortTransaction();
  expectState("undone", 3.0, 0.5, tilted, 1.5, true);

  {
    OdDbPolylinePtr other = OdDbPolyline::createObject();
    OdGePoint2dArray points;
    points.push_back(OdGePoint2d(0.0, 0.0));
    points.push_back(OdGePoint2d(4.0, 0.0));
    other->addVertices(points);
    other->setElevation(-1.0);
    other->setConstantWidth(0.25);
    OdDbPolylinePtr pl = id.safeOpenObject(OdDb::kForWrite);
    pl->numVerts();
    OdDbDxfFiler filer(other->dxfGroups());
    ASSERT_EQ(pl->readDxfFields(&filer), eOk);
  }
  // The replacing body was made without a normal, thickness or closed flag, so these go back to Z
  // axis, 0 and open. Keeping the earlier tilted normal, 1.5 or closed would mean old values
  // outlived their body.
  expectState("body read in whole", -1.0, 0.25, OdGeVector3d::kZAxis, 0.0, false);
}

// The plane, the thickness and the constant width are taken in the walk
// that reads the vertices: whatever the order of a body read from a file,
// they must be what the groups themselves answer (the first group of each
// code, a normal's coordinates only where they follow each other).
TEST(DbEntities, APolylinesPlaneAndWidthReadWithItsVerticesAreWhatItsGroupsSay)
{
  struct Case
  {
    const char* name;
    std::vector<std::pair<int, const char*>> groups;
  };
  // Values are text, as in a file, and each case has exactly two vertices, ending in (5, 6). In
  // "repeated" the first of each code counts: elevation 1 and not 7, width 2 and not 9, thickness
  // 3 and not 8, and the normal (3, 0, 4), which becomes (0.6, 0, 0.8).
  const Case cases[] = {
      {"after the vertices", {{10, "1"}, {20, "2"}, {10, "5"}, {20, "6"}, {38, "4.5"}, {39, "-2"}, {43, "0.75"},
                              {210, "0"}, {220, "0.6"}, {230, "0.8"}}},
      {"before the vertices", {{43, "0.5"}, {38, "-3"}, {39, "1.25"}, {210, "0"}, {220, "-1"}, {230, "0"},
                               {10, "1"}, {20, "2"}, {10, "5"}, {20, "6"}}},
      {"repeated", {{38, "1"}, {10, "1"}, {20, "2"}, {38, "7"}, {43, "2"}, {10, "5"}, {20, "6"}, {43, "9"},
                    {39, "3"}, {39, "8"}, {210, "3"}, {220, "0"}, {230, "4"}, {210, "0"}, {220, "1"}}},
      {"normal without its z", {{10, "1"}, {20, "2"}, {210, "0"}, {220, "2"}, {10, "5"}, {20, "6"}}},
      {"normal alone", {{10, "1"}, {20, "2"}, {10, "5"}, {20, "6"}, {210, "2"}}},
      {"unreadable", {{38, "x"}, {39, "-"}, {43, ""}, {10, "1"}, {20, "2"}, {10, "5"}, {20, "6"}}},
      {"none", {{10, "1"}, {20, "2"}, {10, "5"}, {20, "6"}}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDbDxfGroups body;
    body.append(100, "AcDbPolyline");
    body.append(90, 2);
    body.append(70, 0);
    for (const auto& [code, value] : c.groups)
      body.append(code, std::string_view(value));
    OdDbPolylinePtr pl = OdDbPolyline::createObject();
    OdDbDxfFiler filer(body);
    ASSERT_EQ(pl->readDxfFields(&filer), eOk);
    // Asking for the count first makes the walk over the vertices happen before plane, thickness
    // and width are queried.
    ASSERT_EQ(pl->numVerts(), 2u);
    const OdDbDxfGroups& g = pl->dxfGroups();
    // The expected values come from looking up the groups, not from the table, so the test holds
    // the two ways of reading against each other, including for text that is no number.
    EXPECT_EQ(pl->elevation(), g.getDouble(38, 0.0, "AcDbPolyline"));
    EXPECT_EQ(pl->thickness(), g.getDouble(39, 0.0, "AcDbPolyline"));
    EXPECT_EQ(pl->getConstantWidth(), g.getDouble(43, 0.0, "AcDbPolyline"));
    OdGeVector3d n = OdGeVector3d::kZAxis;
    const OdGePoint3d p = g.getPoint(210, OdGePoint3d(0, 0, 1), "AcDbPolyline");
    // A normal of length zero has no direction and cannot be normalised, so the Z axis stays in
    // that case.
    if (!OdGeVector3d(p.x, p.y, p.z).isZeroLength())
      n = OdGeVector3d(p.x, p.y, p.z).normal();
    EXPECT_EQ(pl->normal(), n);
    OdGePoint2d second;
    pl->getPointAt(1, second);
    EXPECT_EQ(second, OdGePoint2d(5, 6));
  }
}

// The closed flag is taken in the walk that reads the vertices, and the
// stored count only makes room for them: the flag must be what the groups
// answer (the first flags group), read before or after the vertices, and
// the vertices those the groups hold, whatever the count says.
TEST(DbEntities, APolylinesClosedFlagAndVerticesReadFromItsGroupsAreWhatTheGroupsSay)
{
  struct Case
  {
    const char* name;
    std::vector<std::pair<int, const char*>> groups;
    bool closed;
    unsigned vertices;
  };
  // Only bit 1 of the flags means closed; bit 128 concerns the line type. So 129 = 128 + 1 and 3 =
  // 2 + 1 are closed, while 128 alone is open. The count 4000000000 does not fit a signed 32-bit
  // int, and it must neither fail the read nor add vertices.
  const Case cases[] = {
      {"closed", {{90, "2"}, {70, "1"}, {10, "1"}, {20, "2"}, {10, "5"}, {20, "6"}}, true, 2},
      {"closed, with its line type drawn through", {{90, "2"}, {70, "129"}, {10, "1"}, {20, "2"}, {10, "5"}, {20, "6"}},
       true, 2},
      {"open, line type drawn through", {{90, "2"}, {70, "128"}, {10, "1"}, {20, "2"}, {10, "5"}, {20, "6"}}, false, 2},
      {"flags after the vertices", {{90, "2"}, {10, "1"}, {20, "2"}, {10, "5"}, {20, "6"}, {70, "1"}}, true, 2},
      {"first flags count", {{70, "0"}, {90, "2"}, {10, "1"}, {20, "2"}, {70, "1"}, {10, "5"}, {20, "6"}}, false, 2},
      {"first flags count, closed", {{70, "3"}, {10, "1"}, {20, "2"}, {70, "0"}, {10, "5"}, {20, "6"}}, true, 2},
      {"unreadable flags", {{90, "2"}, {70, "x"}, {10, "1"}, {20, "2"}, {10, "5"}, {20, "6"}}, false, 2},
      {"no flags", {{90, "2"}, {10, "1"}, {20, "2"}, {10, "5"}, {20, "6"}}, false, 2},
      {"a count beyond the groups", {{90, "4000000000"}, {70, "1"}, {10, "1"}, {20, "2"}, {10, "5"}, {20, "6"}},
       true, 2},
      {"a count below the vertices", {{90, "1"}, {10, "1"}, {20, "2"}, {10, "3"}, {20, "4"}, {10, "5"}, {20, "6"}},
       false, 3},
      {"a negative count", {{90, "-7"}, {10, "1"}, {20, "2"}, {10, "5"}, {20, "6"}}, false, 2},
      {"a count after the vertices", {{10, "1"}, {20, "2"}, {10, "5"}, {20, "6"}, {90, "2"}, {70, "1"}}, true, 2},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDbDxfGroups body;
    body.append(100, "AcDbPolyline");
    for (const auto& [code, value] : c.groups)
      body.append(code, std::string_view(value));
    // Each order starts from a new polyline, because once the vertices have been read the flag may
    // be answered from that walk and the other road would go untested.
    for (const bool verticesFirst : {false, true})
    {
      SCOPED_TRACE(verticesFirst ? "vertices read first" : "flag read first");
      OdDbPolylinePtr pl = OdDbPolyline::createObject();
      OdDbDxfFiler filer(body);
      ASSERT_EQ(pl->readDxfFields(&filer), eOk);
      if (verticesFirst)
        ASSERT_EQ(pl->numVerts(), c.vertices);
      EXPECT_EQ(pl->isClosed(), c.closed);
      // The flag is checked against the table and against the first flags group, so a mistake
      // common to both readers would still be caught by the table.
      EXPECT_EQ(pl->isClosed(), (pl->dxfGroups().getInt(70, 0, "AcDbPolyline") & 1) != 0);
      ASSERT_EQ(pl->numVerts(), c.vertices);
      EXPECT_EQ(pl->isClosed(), c.closed);
      OdGePoint2d last;
      pl->getPointAt(c.vertices - 1, last);
      // The last vertex is (5, 6) in every case, also in the one with three vertices whose count
      // says 1. Stopping at the stored count would end at (1, 2) there.
      EXPECT_EQ(last, OdGePoint2d(5, 6));
    }
  }
}

// A polyline's box reaches the top of each arc and no further than the
// vertices of straight segments, the closing segment counting only for a
// closed one; an arc made straight again leaves a box like that of a
// polyline that never had one.
TEST(DbEntities, APolylinesBoxReachesItsArcsAndOnlyThose)
{
  struct Case
  {
    const char* name;
    bool closed;
    std::vector<std::pair<unsigned, double>> bulges; // set in turn
    OdGePoint3d low, high;
  };
  // Vertices (0,0), (4,0), (4,4): a bulge of 1 is a half circle.
  const Case cases[] = {
      {"straight", false, {}, {0, 0, 0}, {4, 4, 0}},
      {"straight, closed", true, {}, {0, 0, 0}, {4, 4, 0}},
      {"a half circle below the first segment", false, {{0, 1.0}}, {0, -2, 0}, {4, 4, 0}},
      {"a half circle right of the second", false, {{1, 1.0}}, {0, 0, 0}, {6, 4, 0}},
      {"an arc made straight again", false, {{0, 1.0}, {0, 0.0}}, {0, 0, 0}, {4, 4, 0}},
      {"an arc on the closing segment of an open one", false, {{2, 1.0}}, {0, 0, 0}, {4, 4, 0}},
      {"an arc on the closing segment of a closed one", true, {{2, 1.0}}, {2.0 - std::sqrt(8.0), 0, 0},
       {4, 2.0 + std::sqrt(8.0), 0}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDbPolylinePtr pl = OdDbPolyline::createObject();
    OdGePoint2dArray points;
    points.push_back(OdGePoint2d(0.0, 0.0));
    points.push_back(OdGePoint2d(4.0, 0.0));
    points.push_back(OdGePoint2d(4.0, 4.0));
    pl->addVertices(points);
    pl->setClosed(c.closed);
    // Applied in the order listed, so a pair with bulge 0.0 can undo an arc set just before it on
    // the same segment.
    for (const auto& [index, bulge] : c.bulges)
      pl->setBulgeAt(index, bulge);
    OdGeExtents3d box;
    ASSERT_EQ(pl->getGeomExtents(box), eOk);
    EXPECT_TRUE(box.minPoint().isEqualTo(c.low, OdGeTol(1e-9))) << box.minPoint().x << " " << box.minPoint().y;
    EXPECT_TRUE(box.maxPoint().isEqualTo(c.high, OdGeTol(1e-9))) << box.maxPoint().x << " " << box.maxPoint().y;
  }
}

// Reserving room must be invisible except for speed and memory: the object count, lookup by handle
// and undo of a large transaction all have to behave as if it had not been called.
TEST(DbEntities, RoomMadeForManyObjectsKeepsTransactionsWhole)
{
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  OdDbBlockTableRecordPtr pModel = pDb->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
  OdDbLinePtr pBefore = OdDbLine::createObject();
  pBefore->setEndPoint(OdGePoint3d(1, 0, 0));
  const OdDbObjectId before = pModel->appendOdDbEntity(pBefore);
  pBefore.release();
  // The starting count includes the database's standard objects and the first line, so later
  // checks use the difference and not a fixed total.
  const std::size_t objects = pDb->numObjects();

  // Made before and inside the transaction, the room changes nothing that
  // is found or taken back.
  pDb->reserveObjects(100);
  pDb->startTransaction();
  // More room is asked for than the 3000 lines need, so part of it is still unused when the
  // transaction is aborted.
  pDb->reserveObjects(5000);
  std::vector<OdDbObjectId> added;
  for (int i = 0; i < 3000; ++i)
  {
    OdDbLinePtr pLine = OdDbLine::createObject();
    pLine->setEndPoint(OdGePoint3d(i, 1, 0));
    added.push_back(pModel->appendOdDbEntity(pLine));
  }
  {
    // An object older than the transaction is changed too, since the abort has to do two different
    // things: drop what was added and restore what was modified.
    OdDbLinePtr pOld = before.safeOpenObject(OdDb::kForWrite);
    pOld->setEndPoint(OdGePoint3d(7, 7, 0));
  }
  EXPECT_EQ(pDb->numObjects(), objects + 3000);
  OdDbLinePtr pFound = pDb->getOdDbObjectId(added[2999].handle()).safeOpenObject();
  EXPECT_EQ(pFound->endPoint(), OdGePoint3d(2999, 1, 0));
  pFound.release();
  pDb->abortTransaction();

  // First, middle and last of the added lines are tried. The ids remain as values, but they must
  // no longer lead to an object, and openObject reports that with a null pointer.
  for (const OdDbObjectId& id : {added.front(), added[1500], added.back()})
    EXPECT_TRUE(id.openObject().isNull());
  OdDbLinePtr pOld = before.safeOpenObject();
  EXPECT_EQ(pOld->endPoint(), OdGePoint3d(1, 0, 0));
  // pModel was opened before the transaction and stayed open throughout, so it must itself be
  // taken back to the single line it held at the start.
  EXPECT_EQ(pModel->entityIds().size(), 1u);
}

namespace
{
// The same move twice over: as a plain translation, and with negative zeros
// among the axes, which the entities take the general way. Both must give
// the very same doubles.
OdGeMatrix3d moveTheGeneralWay(const OdGeVector3d& v)
{
  OdGeMatrix3d m = OdGeMatrix3d::translation(v);
  // Only the entries off the diagonal of the 3 by 3 part are changed; the column with the shift
  // stays as it is. As -0.0 equals 0.0 in comparisons, the matrix still describes the same move.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      if (r != c)
        m(r, c) = -0.0;
  return m;
}

// Compares the bytes because == is too lenient here: it takes 0.0 and -0.0 for equal, and that
// difference in sign is one the two ways of moving could produce.
void expectSameBits(double a, double b, const char* what)
{
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << what << ": " << a << " vs " << b;
}

void expectSameBits(const OdGeVector3d& a, const OdGeVector3d& b, const char* what)
{
  expectSameBits(a.x, b.x, what);
  expectSameBits(a.y, b.y, what);
  expectSameBits(a.z, b.z, what);
}
} // namespace

TEST(DbEntities, AMovedPolylineOrTextHasTheDoublesOfTheGeneralTransform)
{
  // Large, uneven shifts make rounding visible, so a different order of additions or
  // multiplications would show in the last bits.
  const OdGeVector3d shift(-123456.789, 98765.4321, 17.25);
  const OdGeVector3d tilted = OdGeVector3d(0.3, -0.4, 0.86).normal();

  // Tilted, and in the world's plane (with zeros of both signs) with its
  // normal in no group, set in code, and as a file may write it.
  OdDbPolylinePtr pl[2], flat[2], flatSet[2], flatRead[2];
  OdDbTextPtr text[2];
  for (int k = 0; k < 2; ++k)
  {
    pl[k] = OdDbPolyline::createObject();
    pl[k]->setNormal(tilted);
    pl[k]->setElevation(3.7);
    for (unsigned i = 0; i < 6; ++i)
      pl[k]->addVertexAt(i, OdGePoint2d(1.1 + i * 2.35, 0.7 - i * 1.9), i % 2 ? -0.41 : 0.27, 0.1 + i, 0.3 + 2 * i);
    pl[k]->setConstantWidth(0.0);

    // The points are picked for their zeros. Vertex 0 starts at zeros of both signs and lands on
    // the shift itself, while vertex 3 is the shift negated and lands on zero, where the sign of
    // the result depends on how it was computed.
    auto makeFlat = [&shift]() {
      OdDbPolylinePtr p = OdDbPolyline::createObject();
      p->setElevation(-2.5);
      p->addVertexAt(0, OdGePoint2d(-0.0, 0.0), 0.5, 0.2, 0.4);
      p->addVertexAt(1, OdGePoint2d(123456.789, -0.0), -1.0);
      p->addVertexAt(2, OdGePoint2d(-7.25e-9, 3.0e7), 0.0, 1.5, 0.0);
      p->addVertexAt(3, OdGePoint2d(-shift.x, -shift.y), 0.1);
      return p;
    };
    flat[k] = makeFlat();
    flatSet[k] = makeFlat();
    flatSet[k]->setNormal(OdGeVector3d::kZAxis);
    flatRead[k] = makeFlat();
    // Writes the normal straight into the groups as the short texts "0", "0" and "1", instead of
    // letting setNormal put it there.
    for (const auto& [code, value] : {std::pair<int, const char*>(210, "0"), {220, "0"}, {230, "1"}})
      flatRead[k]->dxfGroupsForWrite().set(code, value, "AcDbPolyline");

    text[k] = OdDbText::createObject();
    text[k]->setNormal(tilted);
    text[k]->setPosition(OdGePoint3d(4.1, -2.3, 0.9));
    // A text aligned right has an alignment point besides its position, so the move has two points
    // to carry.
    text[k]->setHorizontalMode(OdDb::kTextRight);
    text[k]->setAlignmentPoint(OdGePoint3d(9.7, -1.3, 0.9));
    text[k]->setTextString(L"Weg");
    text[k]->setHeight(2.5);
    text[k]->setWidthFactor(0.8);
    text[k]->setRotation(0.7);
    text[k]->setOblique(0.25);
    text[k]->setMirroredInX(true);
    text[k]->setMirroredInY(true);
  }
  ASSERT_EQ(pl[0]->transformBy(OdGeMatrix3d::translation(shift)), eOk);
  ASSERT_EQ(pl[1]->transformBy(moveTheGeneralWay(shift)), eOk);
  for (OdDbPolylinePtr* p : {flat, flatSet, flatRead})
  {
    ASSERT_EQ(p[0]->transformBy(OdGeMatrix3d::translation(shift)), eOk);
    ASSERT_EQ(p[1]->transformBy(moveTheGeneralWay(shift)), eOk);
  }
  ASSERT_EQ(text[0]->transformBy(OdGeMatrix3d::translation(shift)), eOk);
  ASSERT_EQ(text[1]->transformBy(moveTheGeneralWay(shift)), eOk);

  for (OdDbPolylinePtr* p : {pl, flat, flatSet, flatRead})
  {
    // The groups a file gets too.
    EXPECT_TRUE(p[0]->dxfGroups() == p[1]->dxfGroups());
    expectSameBits(p[0]->normal(), p[1]->normal(), "normal");
    expectSameBits(p[0]->elevation(), p[1]->elevation(), "elevation");
    ASSERT_GE(p[0]->numVerts(), 4u);
    ASSERT_EQ(p[0]->numVerts(), p[1]->numVerts());
    for (unsigned i = 0; i < p[0]->numVerts(); ++i)
    {
      OdGePoint2d a, b;
      p[0]->getPointAt(i, a);
      p[1]->getPointAt(i, b);
      expectSameBits(a.x, b.x, "x");
      expectSameBits(a.y, b.y, "y");
      expectSameBits(p[0]->getBulgeAt(i), p[1]->getBulgeAt(i), "bulge");
      double s0, e0, s1, e1;
      p[0]->getWidthsAt(i, s0, e0);
      p[1]->getWidthsAt(i, s1, e1);
      expectSameBits(s0, s1, "start width");
      expectSameBits(e0, e1, "end width");
    }
  }
  // They did move.
  OdGePoint2d first;
  pl[0]->getPointAt(0, first);
  // Guards against a hollow success: if neither transform did anything, all the comparisons above
  // would still pass.
  EXPECT_GT(std::fabs(first.x - 1.1) + std::fabs(first.y - 0.7), 1.0);
  flat[0]->getPointAt(0, first);
  EXPECT_EQ(first.x, shift.x);
  // With the Z axis as normal, the shift's z goes wholly into the elevation: -2.5 + 17.25 = 14.75.
  EXPECT_EQ(flat[0]->elevation(), -2.5 + shift.z);

  expectSameBits(text[0]->normal(), text[1]->normal(), "text normal");
  expectSameBits(text[0]->position().asVector(), text[1]->position().asVector(), "position");
  expectSameBits(text[0]->alignmentPoint().asVector(), text[1]->alignmentPoint().asVector(), "alignment point");
  expectSameBits(text[0]->rotation(), text[1]->rotation(), "rotation");
  expectSameBits(text[0]->height(), text[1]->height(), "height");
  expectSameBits(text[0]->widthFactor(), text[1]->widthFactor(), "width factor");
  expectSameBits(text[0]->oblique(), text[1]->oblique(), "oblique");
  EXPECT_TRUE(text[0]->isMirroredInX());
  EXPECT_TRUE(text[0]->isMirroredInY());
  EXPECT_NEAR(text[0]->position().distanceTo(OdGePoint3d(4.1, -2.3, 0.9) + shift), 0.0, 1e-6);
}
