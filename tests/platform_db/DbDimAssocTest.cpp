// Dimension associations: point references stored and read back, the
// association posted under its dimension, and DXF and DWG copies that
// carry it.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "DbFixtures.h"
#include "OdDbDictionary.h"
#include "OdDbDimAssoc.h"
#include "OdDbEntities.h"
#include "OdDbHostAppServices.h"
#include "dwg/OdDbDwgReader.h"
#include "dwg/OdDbDwgWriter.h"

namespace
{
// The geometry the associations point at: a line directly in model space, and a circle inside a
// block that model space places through a reference. An id path to the line therefore has one
// entry and one to the circle has two. The ids stay valid as long as the database held here.
struct Drawing
{
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  OdDbObjectId line, circle, reference, dimension;

  Drawing()
  {
    OdDbBlockTableRecordPtr model = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
    OdDbLinePtr l = OdDbLine::createObject();
    l->setStartPoint(OdGePoint3d(0, 0, 0));
    l->setEndPoint(OdGePoint3d(10, 0, 0));
    line = model->appendOdDbEntity(l);
    const OdDbObjectId block = dbfixtures::addBlock(db.get(), L"HOLE");
    {
      // The block is filled and released before a reference to it is inserted.
      OdDbBlockTableRecordPtr b = block.safeOpenObject(OdDb::kForWrite);
      OdDbCirclePtr c = OdDbCircle::createObject();
      c->setRadius(2.0);
      circle = b->appendOdDbEntity(c);
    }
    reference = dbfixtures::insert(db->getModelSpaceId(), block);
    OdDbRotatedDimensionPtr d = OdDbRotatedDimension::createObject();
    // The dimension's two measured points are written as raw DXF groups 13 and 14 of their
    // subclass. They match the ends of the line, 0 and 10 along x.
    d->dxfGroupsForWrite().setPoint(13, OdGePoint3d(0, 0, 0), "AcDbAlignedDimension");
    d->dxfGroupsForWrite().setPoint(14, OdGePoint3d(10, 0, 0), "AcDbAlignedDimension");
    dimension = model->appendOdDbEntity(d);
  }
};

// Builds a point reference outside any database. The path runs from the outermost object inwards,
// so a block reference comes before the entity in its block, and the subentity type and index
// apply to the last entry.
OdDbOsnapPointRefPtr reference(OdDbPointRef::OsnapType mode, const OdDbObjectIdArray& path, OdDb::SubentType type,
                               int index, double param, const OdGePoint3d& point)
{
  OdDbOsnapPointRefPtr r = OdDbOsnapPointRef::createObject();
  r->setOsnapType(mode);
  r->setIdPath(OdDbFullSubentPath(path, OdDbSubentId(type, index)));
  r->setNearPointParam(param);
  r->setPoint(point);
  return r;
}

OdDbObjectIdArray ids(std::initializer_list<OdDbObjectId> list)
{
  OdDbObjectIdArray out;
  for (const OdDbObjectId& id : list)
    out.append(id);
  return out;
}

// The association posted on the drawing's dimension: an end point of the
// line under 0, the circle in the block reference (intersecting the line)
// under 1.
OdDbObjectId postTwoReferences(Drawing& d)
{
  // Number 0 sets bit 1 and number 1 sets bit 2 of the association flag, which gives the 3 that
  // expectTwoReferences looks for. The association is filled completely before post puts it under
  // the dimension.
  OdDbDimAssocPtr assoc = OdDbDimAssoc::createObject();
  assoc->setRotatedDimType(0);
  assoc->setPointRef(0, reference(OdDbPointRef::kOsModeEnd, ids({d.line}), OdDb::kVertexSubentType, 0, 1.0,
                                  OdGePoint3d(10, 0, 0)));
  OdDbOsnapPointRefPtr cross = reference(OdDbPointRef::kOsModeIntersec, ids({d.reference, d.circle}),
                                         OdDb::kEdgeSubentType, 3, 0.25, OdGePoint3d(2, 0, 0));
  // An intersection needs a second path for the other object. The end point reference above has
  // none, and its intersect path must read back empty.
  cross->setIntIdPath(OdDbFullSubentPath(ids({d.line}), OdDbSubentId(OdDb::kVertexSubentType, 0)));
  assoc->setPointRef(1, cross);
  return assoc->post(d.dimension);
}

// Compares the association in a given database with what postTwoReferences made. Objects are found
// by handle, because object ids belong to one database, so the same checks serve the drawing
// itself and the copies read from files. This works only if writing and reading keep the handles.
// An ASSERT here ends just this function, not the calling test.
void expectTwoReferences(OdDbDatabase* db, const Drawing& d)
{
  auto idIn = [db](const OdDbObjectId& id) { return db->getOdDbObjectId(id.handle()); };
  OdDbObjectPtr dim = idIn(d.dimension).safeOpenObject();
  const OdDbObjectId assocId = OdDbDimAssoc::dimAssocOf(dim.get());
  ASSERT_FALSE(assocId.isNull());
  OdDbDimAssocPtr assoc = OdDbDimAssoc::cast(assocId.openObject().get());
  ASSERT_FALSE(assoc.isNull());
  EXPECT_EQ(assoc->dimObjId(), idIn(d.dimension));
  EXPECT_EQ(assoc->assocFlag(), 3);
  EXPECT_EQ(assoc->rotatedDimType(), 0);
  // The link must run both ways: the association names its dimension, and the dimension holds the
  // association as its sole persistent reactor.
  OdDbObjectIdArray reactors = dim->getPersistentReactors();
  ASSERT_EQ(reactors.size(), 1u);
  EXPECT_EQ(reactors[0], assocId);

  OdDbOsnapPointRefPtr end = OdDbOsnapPointRef::cast(assoc->pointRef(0).get());
  ASSERT_FALSE(end.isNull());
  EXPECT_EQ(end->osnapType(), OdDbPointRef::kOsModeEnd);
  ASSERT_EQ(end->mainEntity().objectIds().size(), 1u);
  EXPECT_EQ(end->mainEntity().objectIds()[0], idIn(d.line));
  EXPECT_EQ(end->mainEntity().subentId().type(), OdDb::kVertexSubentType);
  EXPECT_DOUBLE_EQ(end->nearPointParam(), 1.0);
  EXPECT_DOUBLE_EQ(end->point().x, 10.0);
  EXPECT_TRUE(end->intersectEntity().objectIds().empty());

  OdDbOsnapPointRefPtr cross = OdDbOsnapPointRef::cast(assoc->pointRef(1).get());
  ASSERT_FALSE(cross.isNull());
  EXPECT_EQ(cross->osnapType(), OdDbPointRef::kOsModeIntersec);
  ASSERT_EQ(cross->mainEntity().objectIds().size(), 2u);
  // The order matters: first the reference in model space, then the circle inside the block it
  // places.
  EXPECT_EQ(cross->mainEntity().objectIds()[0], idIn(d.reference));
  EXPECT_EQ(cross->mainEntity().objectIds()[1], idIn(d.circle));
  EXPECT_EQ(cross->mainEntity().subentId(), OdDbSubentId(OdDb::kEdgeSubentType, 3));
  ASSERT_EQ(cross->intersectEntity().objectIds().size(), 1u);
  EXPECT_EQ(cross->intersectEntity().objectIds()[0], idIn(d.line));
  EXPECT_DOUBLE_EQ(cross->nearPointParam(), 0.25);
  EXPECT_DOUBLE_EQ(cross->point().x, 2.0);
  // Numbers that are valid but were never set give null and no error.
  EXPECT_TRUE(assoc->pointRef(2).isNull());
  EXPECT_TRUE(assoc->pointRef(3).isNull());
}

// Runs a shell command and returns its standard output. The status is the raw value of pclose, to
// be read with WIFEXITED and WEXITSTATUS, or -1 if the command could not be started.
std::string run(const std::string& command, int& status)
{
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p)
  {
    status = -1;
    return out;
  }
  char buf[4096];
  // A line longer than the buffer arrives in several pieces, which join up again here.
  while (std::fgets(buf, sizeof buf, p))
    out += buf;
  // The pipe is read to its end first, so the command can finish writing before it is waited for.
  status = ::pclose(p);
  return out;
}
} // namespace

TEST(DbDimAssoc, PostedUnderItsDimensionItKeepsItsReferences)
{
  Drawing d;
  postTwoReferences(d);
  expectTwoReferences(d.db.get(), d);
  // The dictionary entry is the association.
  OdDbObjectPtr dim = d.dimension.safeOpenObject();
  // Looks the entry up by its key in the dimension's extension dictionary, without the help of
  // dimAssocOf, and expects both ways to lead to the same object.
  OdDbDictionaryPtr ext = OdDbDictionary::cast(dim->extensionDictionary().openObject().get());
  ASSERT_FALSE(ext.isNull());
  EXPECT_EQ(ext->getAt(L"ACAD_DIMASSOC"), OdDbDimAssoc::dimAssocOf(dim.get()));
}

TEST(DbDimAssoc, ReferencesAreReplacedByNumberAndRefusedOutsideTheFour)
{
  Drawing d;
  OdDbDimAssocPtr assoc = OdDbDimAssoc::createObject();
  assoc->setPointRef(2, reference(OdDbPointRef::kOsModeMid, ids({d.line}), OdDb::kVertexSubentType, 0, 0.5,
                                  OdGePoint3d(5, 0, 0)));
  assoc->setPointRef(2, reference(OdDbPointRef::kOsModeStart, ids({d.line}), OdDb::kVertexSubentType, 0, 0.0,
                                  OdGePoint3d(0, 0, 0)));
  // Number 2 alone sets the flag to 1 << 2 = 4. Setting it twice replaces the first reference, so
  // the mode read back is the second one's.
  EXPECT_EQ(assoc->assocFlag(), 4);
  OdDbOsnapPointRefPtr r = OdDbOsnapPointRef::cast(assoc->pointRef(2).get());
  ASSERT_FALSE(r.isNull());
  EXPECT_EQ(r->osnapType(), OdDbPointRef::kOsModeStart);
  // The ids of an association outside any database are kept as given.
  EXPECT_EQ(r->mainEntity().objectIds()[0], d.line);
  // Changing another property must not lose the stored references or their ids.
  assoc->setRotatedDimType(1);
  EXPECT_EQ(OdDbOsnapPointRef::cast(assoc->pointRef(2).get())->mainEntity().objectIds()[0], d.line);
  // Null removes the reference and clears its bit, so the flag returns to 0.
  assoc->setPointRef(2, nullptr);
  EXPECT_EQ(assoc->assocFlag(), 0);
  // The valid numbers are 0 to 3. 4 and -1 are the nearest values outside, tried for reading and
  // for writing.
  EXPECT_EQ(dbfixtures::errorOf([&] { assoc->pointRef(4); }), eInvalidIndex);
  EXPECT_EQ(dbfixtures::errorOf([&] { assoc->setPointRef(-1, nullptr); }), eInvalidIndex);
}

// A record another program wrote, damaged or of kinds this system does not
// make: what reads is kept, the rest is passed over.
TEST(DbDimAssoc, ADamagedRecordGivesWhatItHoldsAndNoMore)
{
  Drawing d;
  OdDbDimAssocPtr assoc = OdDbDimAssoc::createObject();
  // The record is put together from raw groups, as a file would supply it, and their order carries
  // meaning: each group 1 opens a new reference, and the groups after it belong to that one until
  // the next group 1.
  OdDbDxfGroups& g = assoc->dxfGroupsForWrite();
  g.append(100, std::string_view("AcDbDimAssoc"));
  g.append(330, std::string_view("not a handle"));
  // Flags beyond the four references.
  g.append(90, OdInt64(0x7FF));
  g.append(1, std::string_view("AcDbOsnapPointRef"));
  g.append(72, std::string_view("end"));
  g.append(331, std::string_view("FFFFFFFFFF"));
  // The values from here to the point cannot be used: no subentity type has the number 99, "nan"
  // is no parameter, and 1e999 overflows a double. The checks below expect the null type, 0.0 and
  // the origin instead.
  g.append(73, OdInt64(99));
  g.append(40, std::string_view("nan"));
  g.append(10, std::string_view("1e999"));
  g.append(1, std::string_view("AcDbParamPointRef"));
  g.append(72, OdInt64(5));
  g.append(1, std::string_view("AcDbOsnapPointRef"));
  // A sound reference after the damaged one and the foreign one. It shows that reading goes on and
  // that the numbering is still right.
  g.append(72, OdInt64(3));
  g.append(40, 0.75);
  // References 0, 1 and 2 are taken, so these three would be 3, 4 and 5. Only the first of them
  // fits, and asking for number 4 is still an error.
  for (int i = 0; i < 3; ++i)
    g.append(1, std::string_view("AcDbOsnapPointRef"));
  d.db->addOdDbObject(assoc);
  // The text in group 330 is no handle, so the association belongs to no dimension instead of
  // failing to load.
  EXPECT_TRUE(assoc->dimObjId().isNull());
  OdDbOsnapPointRefPtr first = OdDbOsnapPointRef::cast(assoc->pointRef(0).get());
  ASSERT_FALSE(first.isNull());
  EXPECT_EQ(first->osnapType(), OdDbPointRef::kOsModeEnd);
  EXPECT_EQ(first->nearPointParam(), 0.0);
  EXPECT_EQ(first->point(), OdGePoint3d());
  EXPECT_EQ(first->mainEntity().subentId().type(), OdDb::kNullSubentType);
  // A reference of another class takes its number and is passed over.
  EXPECT_TRUE(assoc->pointRef(1).isNull());
  OdDbOsnapPointRefPtr third = OdDbOsnapPointRef::cast(assoc->pointRef(2).get());
  ASSERT_FALSE(third.isNull());
  EXPECT_EQ(third->osnapType(), OdDbPointRef::kOsModeCen);
  EXPECT_DOUBLE_EQ(third->nearPointParam(), 0.75);
  EXPECT_FALSE(assoc->pointRef(3).isNull());
  EXPECT_EQ(dbfixtures::errorOf([&] { assoc->pointRef(4); }), eInvalidIndex);
}

TEST(DbDimAssoc, AnErasedExtensionDictionaryComesBackWithWhatItHeld)
{
  Drawing d;
  OdDbObjectId dictionary;
  OdDbObjectId kept;
  {
    // The scope releases the dimension and the dictionary before the association is posted, which
    // has to change both.
    OdDbObjectPtr dim = d.dimension.safeOpenObject(OdDb::kForWrite);
    dictionary = dim->createExtensionDictionary();
    OdDbDictionaryPtr ext = dictionary.safeOpenObject(OdDb::kForWrite);
    kept = ext->setAt(L"OTHER", OdDbDictionary::createObject());
    // Erasing the dictionary leaves the dimension still pointing at it, which is the state that
    // post has to deal with.
    ext->erase();
  }
  postTwoReferences(d);
  OdDbObjectPtr dim = d.dimension.safeOpenObject();
  // Post revives the erased dictionary and does not create another one. The id is the same, and
  // the older entry is there beside the new one.
  EXPECT_EQ(dim->extensionDictionary(), dictionary);
  EXPECT_FALSE(dictionary.isErased());
  OdDbDictionaryPtr ext = dictionary.safeOpenObject();
  EXPECT_EQ(ext->getAt(L"OTHER"), kept);
  EXPECT_FALSE(ext->getAt(L"ACAD_DIMASSOC").isNull());
}

TEST(DbDimAssoc, DxfAndDwgCopiesReadBackTheAssociation)
{
  Drawing d;
  postTwoReferences(d);
  const std::string dxf = odDbWriteDxf(d.db.get(), false, OdDb::vAC24);
  // The line breaks on both sides ask for a whole line. Without them the dictionary key
  // ACAD_DIMASSOC would satisfy the search even if no such object had been written.
  EXPECT_NE(dxf.find("\nDIMASSOC\n"), std::string::npos);
  EXPECT_NE(dxf.find("\nAcDbDimAssoc\n"), std::string::npos);
  OdDbDatabasePtr fromDxf = odDbReadDxf(dxf.data(), dxf.size());
  ASSERT_FALSE(fromDxf.isNull());
  expectTwoReferences(fromDxf.get(), d);
  for (OdDb::DwgVersion version : {OdDb::vAC15, OdDb::vAC18, OdDb::vAC24})
  {
    // The shared checks report their own lines on failure, so the trace is what tells which file
    // version went wrong.
    SCOPED_TRACE(int(version));
    const DwgWriteResult written = odDbWriteDwg(d.db.get(), version);
    OdDbAuditInfo audit;
    OdDbDatabasePtr fromDwg = odDbReadDwg(written.bytes.data(), written.bytes.size(), &audit);
    ASSERT_FALSE(fromDwg.isNull());
    expectTwoReferences(fromDwg.get(), d);
  }
}

// Another reader finds the association where the file format puts it: in
// the dimension's extension dictionary, naming the dimension and the
// geometry.
TEST(DbDimAssoc, EzdxfFindsTheAssociationOfTheDimension)
{
  int status = 0;
  // Importing the module is tried first with the same interpreter as below, so a machine without
  // it skips the test.
  run("/usr/bin/python3 -c 'import ezdxf' 2>/dev/null", status);
  if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0))
    GTEST_SKIP() << "ezdxf is not installed";
  Drawing d;
  postTwoReferences(d);
  char path[] = "/tmp/dimassocXXXXXX";
  // Creates an empty file with a unique name. Only the name is needed, so the descriptor is closed
  // and the file is opened again as a stream.
  const int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  ::close(fd);
  {
    // The stream must be flushed and closed before the other program reads the file, which the end
    // of this scope ensures.
    std::ofstream out(path, std::ios::binary);
    out << odDbWriteDxf(d.db.get(), false, OdDb::vAC24);
  }
  // The script uses single quotes only, because it is passed to the shell within double quotes. It
  // prints the object type, the dimension handle and flag the association holds, the dimension's
  // own handle, and then the handles in its 331 groups.
  const std::string script =
      "import ezdxf,sys\n"
      "d=ezdxf.readfile(sys.argv[1])\n"
      "for e in d.modelspace().query('DIMENSION'):\n"
      "  a=e.get_extension_dict()['ACAD_DIMASSOC']\n"
      "  t=a.xtags.get_subclass('AcDbDimAssoc')\n"
      "  print(a.dxftype(), t.get_first_value(330), t.get_first_value(90), e.dxf.handle,\n"
      "        ' '.join(v for c, v in t if c == 331))\n";
  // Errors from Python are merged into the output, so a failing script shows its message in the
  // assertion below.
  const std::string out = run("/usr/bin/python3 -c \"" + script + "\" '" + path + "' 2>&1", status);
  // Removed before the assertions, which could otherwise leave the test early with the file still
  // in place.
  std::remove(path);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
  const std::string dim = d.dimension.handle().ascii().toUtf8();
  // The dimension's handle appears twice, once as stored in the association and once from the
  // dimension itself. The 331 groups list the line of the first reference, then the block
  // reference and circle of the second. The line that the circle intersects is not repeated among
  // them.
  const std::string expected = "DIMASSOC " + dim + " 3 " + dim + " " + d.line.handle().ascii().toUtf8() +
                               " " + d.reference.handle().ascii().toUtf8() + " " +
                               d.circle.handle().ascii().toUtf8() + "\n";
  EXPECT_EQ(out, expected);
}
