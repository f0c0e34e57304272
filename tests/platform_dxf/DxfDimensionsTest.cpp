// Dimensions made in a database: the data of each kind, the block they
// draw and their per-dimension variable overrides reach a DXF copy that
// our reader and an outside reader (ezdxf) give back.
#include "DxfTestSupport.h"

#include "OdDbBlockTableRecord.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
#include "OdError.h"

using namespace dxftest;

namespace
{
// Keeps a database with its model space open for write for as long as the struct lives. Member
// order matters: db is built from services and space from db, and destruction runs the other way,
// so space closes first, then the database goes, then the services. Tests that write a file
// release space beforehand.
struct Drawing
{
  OdDbHostAppServices services;
  OdDbDatabasePtr db = services.createDatabase();
  OdDbBlockTableRecordPtr space =
      OdDbBlockTableRecord::cast(db->getModelSpaceId().openObject(OdDb::kForWrite).get());

  // The record is named before it joins the table, and the line is appended once the block has its
  // id. The line ends at (10, 0, 0), a point the move test traces to see whether the block's
  // contents moved. Table and record close on return, so callers hold just the id.
  OdDbObjectId addBlock(const OdString& name)
  {
    OdDbBlockTablePtr table = OdDbBlockTable::cast(db->getBlockTableId().openObject(OdDb::kForWrite).get());
    OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
    block->setName(name);
    const OdDbObjectId id = table->add(block.get());
    OdDbLinePtr line = OdDbLine::createObject();
    line->setEndPoint(OdGePoint3d(10, 0, 0));
    block->appendOdDbEntity(line.get());
    return id;
  }

  // The dimension joins model space before its points are set, so the setters work on an object
  // that already has an id and a handle. It measures the 10 units between the two points along x,
  // with the dimension line at y = 5, and comes back still open for further setters.
  OdDbRotatedDimensionPtr rotated()
  {
    OdDbRotatedDimensionPtr dim = OdDbRotatedDimension::createObject();
    space->appendOdDbEntity(dim.get());
    dim->setXLine1Point(OdGePoint3d(0, 0, 0));
    dim->setXLine2Point(OdGePoint3d(10, 0, 0));
    dim->setDimLinePoint(OdGePoint3d(10, 5, 0));
    dim->setRotation(0.0);
    return dim;
  }

  // Goes through a real file and parses the bytes read from disk, so the result shares no objects
  // with db. The false asks for the text form of DXF. Object ids of the first database mean
  // nothing in the returned one; look entities up by handle.
  OdDbDatabasePtr readBack(const std::string& name)
  {
    const std::string path = tempDir() + "/" + name;
    writeBytes(path, odDbWriteDxf(db.get(), false, OdDb::vAC27));
    const std::string bytes = readBytes(path);
    return odDbReadDxf(bytes.data(), bytes.size());
  }
};

// Finds an entity again after a round trip, since its handle is stored in the file while its
// object id is not. An object of another kind gives a null pointer, which is how the callers' null
// checks notice a dimension that came back as the wrong class.
template <class T> OdSmartPtr<T> openAs(OdDbDatabase* pDb, const OdDbHandle& h)
{
  return OdSmartPtr<T>(T::cast(pDb->getOdDbObjectId(h).openObject().get()));
}
} // namespace

TEST(DxfDimensions, NewDimensionsAreOfTheirKindBeforeAnyChange)
{
  // These objects belong to no database and have had no setter called, so the number must come
  // from the class itself. The arc dimension is told by its DXF name instead, because DXF stores
  // it as an entity type of its own.
  EXPECT_EQ(OdDbRotatedDimension::createObject()->dimType(), 0);
  EXPECT_EQ(OdDbAlignedDimension::createObject()->dimType(), 1);
  EXPECT_EQ(OdDbDiametricDimension::createObject()->dimType(), 3);
  EXPECT_EQ(OdDbRadialDimension::createObject()->dimType(), 4);
  EXPECT_EQ(OdDb3PointAngularDimension::createObject()->dimType(), 5);
  EXPECT_EQ(OdDbOrdinateDimension::createObject()->dimType(), 6);
  EXPECT_EQ(OdDbArcDimension::createObject()->dxfName(), OdString(L"ARC_DIMENSION"));
}

TEST(DxfDimensions, SharedDataAndFlagsAreKeptApart)
{
  Drawing d;
  OdDbRotatedDimensionPtr dim = d.rotated();
  const OdDbObjectId block = d.addBlock(L"*D");
  // Called without the second argument, this marks the block as drawn from by this dimension
  // alone, as the single-reference check below shows.
  dim->setDimBlockId(block);
  EXPECT_EQ(dim->dimBlockId(), block);
  EXPECT_TRUE(dim->isSingleDimBlockReference());
  EXPECT_TRUE(dim->isUsingDefaultTextPosition());
  dim->setTextPosition(OdGePoint3d(5, 6, 0));
  dim->useSetTextPosition();
  EXPECT_FALSE(dim->isUsingDefaultTextPosition());
  // DXF packs the kind, the single-reference flag and the text-position flag into one integer.
  // Kind and block flag are therefore checked again after the text flag changes, to catch a setter
  // that overwrites its neighbours.
  EXPECT_EQ(dim->dimType(), 0);
  dim->useDefaultTextPosition();
  EXPECT_TRUE(dim->isUsingDefaultTextPosition());
  EXPECT_TRUE(dim->isSingleDimBlockReference());
  dim->setArrowSecondIsFlipped(true);
  EXPECT_FALSE(dim->getArrowFirstIsFlipped());
  EXPECT_TRUE(dim->getArrowSecondIsFlipped());
  // Made in the drawing, it names the drawing's current style.
  EXPECT_EQ(dim->dimensionStyle(), d.db->getDIMSTYLE());
  // A default vector has zero length and so gives no direction for a normal. The next call passes
  // the id of a block record where a dimension style record is required; both must throw.
  EXPECT_THROW(dim->setNormal(OdGeVector3d()), OdError);
  EXPECT_THROW(dim->setDimensionStyle(block), OdError);
}

TEST(DxfDimensions, OverridesFallBackToTheStyleAndTheDefaults)
{
  Drawing d;
  OdDbRotatedDimensionPtr dim = d.rotated();
  // Without an override the drawing's current style answers.
  OdDbDimStyleTableRecordPtr style =
      OdDbDimStyleTableRecord::cast(d.db->getDIMSTYLE().openObject(OdDb::kForWrite).get());
  // The style changes after the dimension was made, and the dimension still answers 6, so it looks
  // the value up at each call and holds no copy from its creation.
  style->setDimdec(6);
  EXPECT_EQ(dim->dimdec(), 6);
  // Overrides are asked for by the DXF group code of the variable: 271 is dimdec, and 140, used
  // further down, is dimtxt.
  EXPECT_FALSE(dim->hasDimVarOverride(271));
  dim->setDimdec(3);
  EXPECT_EQ(dim->dimdec(), 3);
  // The setter on the dimension must leave the shared style alone, or other dimensions of that
  // style would change too.
  EXPECT_EQ(style->dimdec(), 6);
  EXPECT_TRUE(dim->hasDimVarOverride(271));
  // A null reference overrides with none, whatever the style names.
  const OdDbObjectId arrow = d.addBlock(L"_DOT");
  style->setDimblk1(arrow);
  EXPECT_EQ(dim->dimblk1(), arrow);
  dim->setDimblk1(OdDbObjectId());
  EXPECT_TRUE(dim->dimblk1().isNull());
  dim->setDimmzf(1000.0);
  EXPECT_DOUBLE_EQ(dim->dimmzf(), 1000.0);
  // Drops the three overrides together. The style answers again: 6 for dimdec, the arrow block for
  // dimblk1 in place of the null override, and whatever the style holds for dimmzf.
  dim->removeDimVarOverrides();
  EXPECT_EQ(dim->dimdec(), 6);
  EXPECT_EQ(dim->dimblk1(), arrow);
  EXPECT_DOUBLE_EQ(dim->dimmzf(), style->dimmzf());
}

TEST(DxfDimensions, KindsAndOverridesComeBackFromTheDxfCopy)
{
  Drawing d;
  OdDbRotatedDimensionPtr dim = d.rotated();
  const OdDbObjectId block = d.addBlock(L"*D");
  dim->setDimBlockId(block);
  dim->setRotation(0.5);
  // The <> stands for the measured value and has to come back as typed, not replaced by the number
  // 10.
  dim->setDimensionText(L"<> mm");
  // From here the overrides cover different value types: integers, a string containing a quote
  // mark, a real, a colour, a block reference and a boolean. Each type takes its own path through
  // the extended data.
  dim->setDimdec(3);
  dim->setDimlunit(5);
  dim->setDimpost(L"<>\"");
  dim->setDimtxt(2.5);
  dim->setDimclrt(OdCmEntityColor(OdCmEntityColor::kByLayer));
  // The picture block serves as the second arrow as well, so after reading the two references can
  // be compared with each other, without knowing the id the block has in the new database.
  dim->setDimblk2(block);
  dim->setDimtol(true);
  // Handles are noted while the dimensions are still open, because the pointers are released
  // before the file is written.
  const OdDbHandle rotatedHandle = dim->objectId().handle();

  OdDbOrdinateDimensionPtr ord = OdDbOrdinateDimension::createObject();
  d.space->appendOdDbEntity(ord.get());
  ord->setOrigin(OdGePoint3d(1, 2, 0));
  ord->setDefiningPoint(OdGePoint3d(4, 2, 0));
  ord->setLeaderEndPoint(OdGePoint3d(4, 8, 0));
  ord->useXAxis();
  const OdDbHandle ordHandle = ord->objectId().handle();

  OdDbDiametricDimensionPtr dia = OdDbDiametricDimension::createObject();
  d.space->appendOdDbEntity(dia.get());
  dia->setChordPoint(OdGePoint3d(1, 0, 0));
  dia->setFarChordPoint(OdGePoint3d(-1, 0, 0));
  dia->setLeaderLength(2.0);
  const OdDbHandle diaHandle = dia->objectId().handle();
  // Closes the three dimensions and model space before the writer goes through the database. From
  // here on the noted handles are the way to find them.
  dim.release();
  ord.release();
  dia.release();
  d.space.release();

  OdDbDatabasePtr again = d.readBack("dimensions.dxf");
  OdDbRotatedDimensionPtr r = openAs<OdDbRotatedDimension>(again.get(), rotatedHandle);
  ASSERT_FALSE(r.isNull());
  // DXF stores this angle in degrees, so 0.5 radians is converted on the way out and again on the
  // way in. The tolerance allows for the rounding.
  EXPECT_NEAR(r->rotation(), 0.5, 1e-12);
  EXPECT_EQ(r->xLine2Point(), OdGePoint3d(10, 0, 0));
  EXPECT_EQ(r->dimLinePoint(), OdGePoint3d(10, 5, 0));
  EXPECT_EQ(r->dimensionText(), OdString(L"<> mm"));
  EXPECT_EQ(r->dimdec(), 3);
  EXPECT_EQ(r->dimlunit(), 5);
  EXPECT_EQ(r->dimpost(), OdString(L"<>\""));
  EXPECT_DOUBLE_EQ(r->dimtxt(), 2.5);
  EXPECT_TRUE(r->dimclrt().isByLayer());
  EXPECT_TRUE(r->dimtol());
  EXPECT_EQ(r->dimblk2(), r->dimBlockId());
  // Two null references would also satisfy the comparison above, so this check is what proves that
  // the block reference survived.
  EXPECT_FALSE(r->dimBlockId().isNull());
  OdDbOrdinateDimensionPtr o = openAs<OdDbOrdinateDimension>(again.get(), ordHandle);
  ASSERT_FALSE(o.isNull());
  EXPECT_TRUE(o->isUsingXAxis());
  EXPECT_EQ(o->origin(), OdGePoint3d(1, 2, 0));
  EXPECT_EQ(o->leaderEndPoint(), OdGePoint3d(4, 8, 0));
  OdDbDiametricDimensionPtr m = openAs<OdDbDiametricDimension>(again.get(), diaHandle);
  ASSERT_FALSE(m.isNull());
  EXPECT_EQ(m->farChordPoint(), OdGePoint3d(-1, 0, 0));
  EXPECT_DOUBLE_EQ(m->leaderLength(), 2.0);
}

TEST(DxfDimensions, AnOutsideReaderSeesTheKindsAndTheOverrides)
{
  // A missing ezdxf fails this test; it does not skip it. The check stands here because the other
  // tests of this suite run without Python.
  ASSERT_TRUE(haveEzdxf()) << "python3-ezdxf is missing (scripts/setup.sh installs it)";
  Drawing d;
  OdDbRotatedDimensionPtr dim = d.rotated();
  dim->setDimBlockId(d.addBlock(L"*D"));
  dim->setDimdec(3);
  dim->setDimtxt(2.5);
  dim->setDimpost(L"<> m");
  OdDb3PointAngularDimensionPtr ang = OdDb3PointAngularDimension::createObject();
  d.space->appendOdDbEntity(ang.get());
  ang->setCenterPoint(OdGePoint3d(0, 0, 0));
  ang->setXLine1Point(OdGePoint3d(1, 0, 0));
  ang->setXLine2Point(OdGePoint3d(0, 1, 0));
  ang->setArcPoint(OdGePoint3d(2, 2, 0));
  ang->setDimadec(2);
  dim.release();
  ang.release();
  d.space.release();
  const std::string path = tempDir() + "/dimensions_ezdxf.dxf";
  writeBytes(path, odDbWriteDxf(d.db.get(), false, OdDb::vAC27));
  // The script prints one line per dimension: its kind, its block name or an empty string, then
  // four variables. Standard error is merged into the output, so a Python traceback ends up in the
  // failure message.
  const std::string out =
      run(std::string(kPython) + " -c \"\nimport ezdxf\ndoc = ezdxf.readfile('" + path +
          "')\nfor e in doc.modelspace().query('DIMENSION'):\n"
          "    o = e.override()\n"
          "    print(e.dimtype, e.dxf.get('geometry', ''), o.get('dimdec'), o.get('dimtxt'), o.get('dimpost'),"
          " o.get('dimadec'))\n\" 2>&1");
  // Matches just the start of the block name, so a number after *D would not matter. The next
  // check takes up the same line at the overrides.
  EXPECT_NE(out.find("0 *D"), std::string::npos) << out;
  EXPECT_NE(out.find("3 2.5 <> m"), std::string::npos) << out;
  // This dimension has no block, so the empty name leaves two blanks after the 5. It sets dimadec
  // alone, which is why the three values before the 2 print as None.
  EXPECT_NE(out.find("5  None None None 2"), std::string::npos) << out;
}

// Moving a dimension carries its points, its angles and the picture block it
// alone draws from; a block other dimensions draw from too stays put.
TEST(DxfDimensions, AMoveCarriesThePointsTheAnglesAndTheOwnBlock)
{
  Drawing d;
  const OdDbObjectId own = d.addBlock(L"*D1");
  const OdDbObjectId shared = d.addBlock(L"*D2");
  const OdGeMatrix3d quarterTurn = OdGeMatrix3d::rotation((OdPI / 2), OdGeVector3d::kZAxis);
  // The right-hand factor acts first: a quarter turn about the origin, then the shift. The point
  // (10, 0, 0) turns to (0, 10, 0) and lands on (100, 60, 0); the dimension line point (10, 5, 0)
  // turns to (-5, 10, 0) and lands on (95, 60, 0).
  const OdGeMatrix3d move = OdGeMatrix3d::translation(OdGeVector3d(100, 50, 0)) * quarterTurn;
  struct Case
  {
    const char* what;
    OdDbObjectId block;
    // Passed to setDimBlockId, this decides whether the move reaches into the block.
    bool single;
    OdGePoint3d lineEnd;  // where the block's line ends afterwards
  };
  // The own block's line end follows the matrix to (100, 60, 0), which also shows that it moved
  // once and not twice. The shared block's line end stays at (10, 0, 0).
  const Case cases[] = {{"own block", own, true, OdGePoint3d(100, 60, 0)},
                        {"shared block", shared, false, OdGePoint3d(10, 0, 0)}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDbRotatedDimensionPtr dim = d.rotated();
    dim->setDimBlockId(c.block, c.single);
    dim->setTextPosition(OdGePoint3d(5, 5, 0));
    dim->setTextRotation(0.25);
    ASSERT_EQ(dim->transformBy(move), eOk);
    EXPECT_TRUE(dim->xLine1Point().isEqualTo(OdGePoint3d(100, 50, 0)));
    EXPECT_TRUE(dim->xLine2Point().isEqualTo(OdGePoint3d(100, 60, 0)));
    EXPECT_TRUE(dim->dimLinePoint().isEqualTo(OdGePoint3d(95, 60, 0)));
    EXPECT_TRUE(dim->textPosition().isEqualTo(OdGePoint3d(95, 55, 0)));
    EXPECT_NEAR(dim->rotation(), (OdPI / 2), 1e-9);
    // Both angles grow by the quarter turn. The normal stays on the z axis, since the turn is
    // about that axis.
    EXPECT_NEAR(dim->textRotation(), 0.25 + (OdPI / 2), 1e-9);
    EXPECT_TRUE(dim->normal().isEqualTo(OdGeVector3d::kZAxis));
    OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(c.block.openObject().get());
    OdDbObjectIteratorPtr it = block->newIterator();
    ASSERT_FALSE(it->done());
    OdDbLinePtr line = OdDbLine::cast(it->entity().get());
    ASSERT_FALSE(line.isNull());
    EXPECT_TRUE(line->endPoint().isEqualTo(c.lineEnd)) << line->endPoint().x << " " << line->endPoint().y;
  }
}

// A damaged drawing whose dimension block holds the dimension itself does
// not send the move round in a circle.
TEST(DxfDimensions, ADimensionInsideItsOwnBlockIsMovedOnce)
{
  Drawing d;
  OdDbBlockTablePtr table = OdDbBlockTable::cast(d.db->getBlockTableId().openObject(OdDb::kForWrite).get());
  OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
  block->setName(L"*D7");
  const OdDbObjectId blockId = table->add(block.get());
  OdDbRotatedDimensionPtr dim = OdDbRotatedDimension::createObject();
  // The dimension is an entity of the very block it is about to draw from, so moving the block's
  // contents leads back to the dimension.
  block->appendOdDbEntity(dim.get());
  dim->setXLine1Point(OdGePoint3d(1, 0, 0));
  dim->setDimBlockId(blockId, true);
  ASSERT_EQ(dim->transformBy(OdGeMatrix3d::translation(OdGeVector3d(0, 2, 0))), eOk);
  // One move takes y from 0 to 2. A second pass through the block would give 4, and unguarded
  // recursion would never return.
  EXPECT_TRUE(dim->xLine1Point().isEqualTo(OdGePoint3d(1, 2, 0)));
}

namespace
{
// Overrides of every value kind, one set twice and one dropped by the end.
void setOverrides(OdDbDimension* dim, const OdDbObjectId& arrow)
{
  dim->setDimdec(3);
  dim->setDimtxt(2.5);
  // The superscript two lies outside ASCII, so the string's trip through the extended data depends
  // on its encoding.
  dim->setDimpost(L"<> m\u00b2");
  OdCmEntityColor red;
  red.setColorIndex(1);
  dim->setDimclrt(red);
  dim->setDimblk1(arrow);
  // A null reference is stored as an override meaning no arrow, which differs from having no
  // override at all.
  dim->setDimblk2(OdDbObjectId());
  dim->setDimtix(true);
  // The second value for dimdec: the 4 has to replace the 3 set at the top, both when written at
  // once and when held back in a batch.
  dim->setDimdec(4);
}

OdDbDxfGroups acadWithAList()
{
  // Other "ACAD" data on both sides of the list, and a pair the list
  // cannot read (a code with no value before the next code).
  OdDbDxfGroups g;
  // Group 1001 opens the section of the application ACAD. Within it the string DSTYLE and the
  // braces of group 1002 enclose the override list, in which a 1070 holding a variable's group
  // code is followed by its value.
  g.append(1001, std::string_view("ACAD"));
  g.append(1000, std::string_view("KEEP"));
  g.append(1000, std::string_view("DSTYLE"));
  g.append(1002, std::string_view("{"));
  // A complete pair: code 42 with the value 1.5, which the getter dimexo answers in the read-only
  // test below.
  g.append(1070, OdInt64(42));
  g.append(1040, std::string_view("1.5"));
  // Code 140 is followed directly by the closing brace, so dimtxt counts as not overridden.
  g.append(1070, OdInt64(140));
  g.append(1002, std::string_view("}"));
  g.append(1000, std::string_view("AFTER"));
  return g;
}
} // namespace

TEST(DxfDimensions, ABatchOfOverridesLeavesWhatTheSettersOneByOneLeave)
{
  for (const bool withData : {false, true})
  {
    SCOPED_TRACE(withData ? "with other ACAD data" : "without extended data");
    Drawing d;
    const OdDbObjectId arrow = d.addBlock(L"_DOT");
    // Two equal dimensions in one drawing: one takes the setters directly and serves as the
    // yardstick, the other takes them through a batch.
    OdDbRotatedDimensionPtr single = d.rotated();
    OdDbRotatedDimensionPtr batched = d.rotated();
    if (withData)
    {
      single->setXData(acadWithAList());
      batched->setXData(acadWithAList());
    }
    setOverrides(single.get(), arrow);

    // A copy of the extended data from before the batch, compared while the batch is open to show
    // that nothing has been written yet.
    const OdDbDxfGroups before = batched->xData();
    {
      OdDbDimension::OverrideBatch batch(batched.get());
      {
        // Batches may nest. Ending the inner one must not write, which the comparison with the
        // earlier copy confirms while the outer one is still open.
        OdDbDimension::OverrideBatch inner(batched.get());
        setOverrides(batched.get(), arrow);
        inner.end();
      }
      // The getters answer the batch; the extended data waits for its end.
      EXPECT_EQ(batched->dimdec(), 4);
      EXPECT_DOUBLE_EQ(batched->dimtxt(), 2.5);
      EXPECT_EQ(batched->dimpost(), OdString(L"<> m\u00b2"));
      EXPECT_EQ(batched->dimblk1(), arrow);
      EXPECT_TRUE(batched->hasDimVarOverride(140));
      EXPECT_TRUE(batched->xData() == before);
      batch.end();
      // A second end must do nothing, and so must the destructor that follows at the closing
      // brace.
      batch.end();
    }
    EXPECT_TRUE(batched->xData() == single->xData());
    EXPECT_EQ(batched->dimclrt().colorIndex(), 1);
    EXPECT_TRUE(batched->dimblk2().isNull());
    EXPECT_TRUE(batched->dimtix());

    // Dropping every override in a batch leaves what dropping them leaves.
    single->removeDimVarOverrides();
    {
      // No explicit end here: leaving the scope closes the batch. The dimdec set inside is removed
      // again before then, so it must not appear in the extended data.
      OdDbDimension::OverrideBatch batch(batched.get());
      batched->setDimdec(7);
      batched->removeDimVarOverrides();
      EXPECT_FALSE(batched->hasDimVarOverride(271));
    }
    EXPECT_TRUE(batched->xData() == single->xData());
  }
}

TEST(DxfDimensions, ABatchThatOnlyReadsLeavesTheListAsItWas)
{
  Drawing d;
  OdDbRotatedDimensionPtr dim = d.rotated();
  dim->setXData(acadWithAList());
  const OdDbDxfGroups before = dim->xData();
  {
    // Nothing is set before the scope ends. Rewriting the list from its readable pairs could lose
    // the lone 140, so the equality below shows that an unchanged batch writes nothing.
    OdDbDimension::OverrideBatch batch(dim.get());
    EXPECT_DOUBLE_EQ(dim->dimexo(), 1.5);
    EXPECT_FALSE(dim->hasDimVarOverride(140));
  }
  EXPECT_TRUE(dim->xData() == before);
  // Opening one needs a dimension open for write.
  EXPECT_THROW(OdDbDimension::OverrideBatch(nullptr), OdError);
}
