// Damaged and hostile input: a clear error or a repaired database with an
// audit report, never a crash, hang or runaway allocation; the input file
// is only read.

#include "DxfTestSupport.h"

#include <sys/stat.h>

#include <vector>

#include "OdAnsiString.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTable.h"
#include "OdDbHostAppServices.h"
#include "OdError.h"

using namespace dxftest;

namespace
{
// Collects what the audit reports.
class RecordingAudit : public OdDbAuditInfo
{
public:
  void printError(const OdString& name, const OdString& value, const OdString&, const OdString& fix) override
  {
    messages += OdAnsiString(name, CP_UTF_8).str() + ": " + OdAnsiString(value, CP_UTF_8).str() + " -> " +
                OdAnsiString(fix, CP_UTF_8).str() + "\n";
  }
  using OdDbAuditInfo::printError;
  std::string messages;
};

const char* kHeader = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$HANDSEED\n5\n100\n0\nENDSEC\n";

std::string entities(const std::string& body)
{
  return std::string(kHeader) + "0\nSECTION\n2\nENTITIES\n" + body + "0\nENDSEC\n0\nEOF\n";
}

int modelSpaceCount(OdDbDatabase* pDb)
{
  OdDbBlockTableRecordPtr pModel = pDb->getModelSpaceId().safeOpenObject();
  int n = 0;
  for (OdDbObjectIteratorPtr it = pModel->newIterator(); !it->done(); it->step())
    ++n;
  return n;
}
} // namespace

TEST(DxfDamage, UnreadableInputGivesAClearError)
{
  struct Case
  {
    const char* what;
    std::string bytes;
    OdResult code;
  } cases[] = {
      {"empty", "", eUnknownFileType},
      {"no sections", "0\nLINE\n8\n0\n", eUnknownFileType},
      {"not a number as group code", "0\nSECTION\n2\nENTITIES\nxyz\nLINE\n", eDwgObjectImproperlyRead},
      {"group without value", "0\nSECTION\n2\nENTITIES\n0", eDwgObjectImproperlyRead},
      {"binary cut in a value", std::string("AutoCAD Binary DXF\r\n\x1a\0\0\0SECTION\0\x02\0ENTIT", 38),
       eDwgObjectImproperlyRead},
      {"binary cut in a double", std::string("AutoCAD Binary DXF\r\n\x1a\0\0\0SECTION\0\x02\0ENTITIES\0\x0a\0\x01\x02", 44),
       eDwgObjectImproperlyRead},
      // A chunk of 5 bytes with 4 left after its length byte: one byte
      // short, which once was read past the end of the file.
      {"binary cut in a chunk",
       std::string("AutoCAD Binary DXF\r\n\x1a\0\0\0SECTION\0\x02\0ENTITIES\0\x36\x01\x05\x01\x02\x03\x04", 50),
       eDwgObjectImproperlyRead},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    try
    {
      RecordingAudit audit;
      // Exactly the file's bytes, so that a read past them is one past
      // what was allocated.
      const std::vector<char> exact(c.bytes.begin(), c.bytes.end());
      odDbReadDxf(exact.empty() ? c.bytes.data() : exact.data(), exact.size(), &audit);
      ADD_FAILURE() << "read without error";
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(e.code(), c.code);
      EXPECT_FALSE(e.description().isEmpty());
    }
  }
}

TEST(DxfDamage, RepairsAreMadeAndReported)
{
  struct Case
  {
    const char* what;
    std::string text;
    int entities;       // in model space after the repair
    const char* report; // a piece of the audit report
  } cases[] = {
      {"no tables: layer made", entities("0\nLINE\n5\n20\n8\nWALLS\n10\n0\n20\n0\n11\n1\n21\n1\n"), 1, "layer: WALLS"},
      {"unknown line type: by layer", entities("0\nLINE\n5\n20\n8\n0\n6\nNOSUCH\n"), 1, "line type: NOSUCH"},
      {"vertex without polyline dropped", entities("0\nVERTEX\n5\n20\n8\n0\n10\n1\n20\n1\n0\nLINE\n5\n21\n8\n0\n"), 1,
       "VERTEX"},
      {"polyline without sequence end closed", entities("0\nPOLYLINE\n5\n20\n8\n0\n66\n1\n0\nVERTEX\n5\n21\n8\n0\n0\nLINE\n5\n22\n8\n0\n"),
       2, "missing SEQEND"},
      {"duplicate handles renumbered", entities("0\nLINE\n5\n20\n8\n0\n0\nLINE\n5\n20\n8\n0\n"), 2, "duplicate handle"},
      {"no EOF", std::string(kHeader) + "0\nSECTION\n2\nENTITIES\n0\nLINE\n5\n20\n8\n0\n", 1, "no EOF"},
      {"reference to a missing block", entities("0\nINSERT\n5\n20\n8\n0\n2\nGHOST\n"), 1, "GHOST"},
      {"owner that does not exist", std::string(kHeader) + "0\nSECTION\n2\nOBJECTS\n0\nDICTIONARY\n5\n30\n330\n0\n"
                                                            "0\nXRECORD\n5\n31\n330\nABCD\n100\nAcDbXrecord\n1\nx\n0\nENDSEC\n0\nEOF\n",
       0, "owner"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    RecordingAudit audit;
    OdDbDatabasePtr pDb;
    try
    {
      pDb = odDbReadDxf(c.text.data(), c.text.size(), &audit);
    }
    catch (const OdError& e)
    {
      ADD_FAILURE() << OdAnsiString(e.description(), CP_UTF_8).str();
      continue;
    }
    EXPECT_EQ(modelSpaceCount(pDb.get()), c.entities);
    EXPECT_GT(audit.numErrors(), 0);
    EXPECT_NE(audit.messages.find(c.report), std::string::npos) << audit.messages;
    // Every repaired database is whole: the standard records and tables
    // exist and it can be written and read again.
    EXPECT_FALSE(pDb->getLayerZeroId().isNull());
    EXPECT_FALSE(pDb->getPaperSpaceId().isNull());
    const std::string again = odDbWriteDxf(pDb.get(), false, OdDb::vAC15);
    EXPECT_NO_THROW(odDbReadDxf(again.data(), again.size()));
  }
}

TEST(DxfDamage, CountsFromTheFileAreCheckedBeforeUse)
{
  // A hatch claiming a billion loops of a billion vertices, a spline with a
  // huge knot count, a line type with a huge dash count: each reads what
  // is there and no more.
  const std::string text = entities(
      "0\nHATCH\n5\n20\n8\n0\n100\nAcDbHatch\n2\nSOLID\n70\n1\n91\n1000000000\n92\n2\n72\n0\n73\n1\n93\n1000000000\n"
      "10\n0\n20\n0\n10\n1\n20\n0\n"
      "0\nSPLINE\n5\n21\n8\n0\n100\nAcDbSpline\n70\n8\n71\n3\n72\n2000000000\n73\n1\n40\n0\n10\n1\n20\n2\n30\n3\n");
  RecordingAudit audit;
  OdDbDatabasePtr pDb = odDbReadDxf(text.data(), text.size(), &audit);
  OdDbBlockTableRecordPtr pModel = pDb->getModelSpaceId().safeOpenObject();
  OdDbObjectIteratorPtr it = pModel->newIterator();
  OdDbHatchPtr pHatch = OdDbHatch::cast(it->entity().get());
  ASSERT_FALSE(pHatch.isNull());
  EXPECT_LE(pHatch->loops().size(), 1u);
  it->step();
  OdDbSplinePtr pSpline = OdDbSpline::cast(it->entity().get());
  ASSERT_FALSE(pSpline.isNull());
  EXPECT_EQ(pSpline->numControlPoints(), 1);
  OdGeExtents3d ext;
  EXPECT_EQ(pSpline->getGeomExtents(ext), eOk);
}

// Group codes at the ends of the integer range sit among the coordinates of
// an old writer's record (all x before the y): the points are still put
// back together, and the odd codes are passed over without arithmetic on
// them going wrong.
TEST(DxfDamage, GroupCodesAtTheIntegerRangesEndsDoNotUpsetMisorderedPoints)
{
  for (const char* code : {"-2147483648", "2147483647"})
  {
    SCOPED_TRACE(code);
    const std::string text = entities(std::string("0\nLINE\n5\n30\n8\n0\n100\nAcDbLine\n") + code +
                                      "\nx\n10\n1\n11\n2\n20\n3\n21\n4\n");
    OdDbDatabasePtr pDb = odDbReadDxf(text.data(), text.size());
    OdDbBlockTableRecordPtr pModel = pDb->getModelSpaceId().safeOpenObject();
    OdDbObjectIteratorPtr it = pModel->newIterator();
    ASSERT_FALSE(it->done());
    OdDbLinePtr pLine = OdDbLine::cast(it->entity().get());
    ASSERT_FALSE(pLine.isNull());
    EXPECT_EQ(pLine->startPoint(), OdGePoint3d(1, 3, 0));
    EXPECT_EQ(pLine->endPoint(), OdGePoint3d(2, 4, 0));
  }
}

// An extrusion direction whose length cannot be taken (components too large
// to square, or no numbers) gives no plane: the entity lies in the world's
// plane, as with no direction at all, and measures instead of failing.
TEST(DxfDamage, NormalsWithoutADirectionReadAsTheZAxis)
{
  for (const char* n : {"1e308", "nan", "-1e300"})
  {
    SCOPED_TRACE(n);
    const std::string normal = std::string("210\n") + n + "\n220\n" + n + "\n230\n" + n + "\n";
    const std::string text = entities(
        "0\nHATCH\n5\n20\n8\n0\n100\nAcDbHatch\n10\n0\n20\n0\n30\n0\n" + normal +
        "2\nSOLID\n70\n1\n71\n0\n91\n1\n92\n2\n72\n1\n73\n1\n93\n3\n"
        "10\n0\n20\n0\n10\n4\n20\n0\n10\n4\n20\n3\n"
        "0\nCIRCLE\n5\n21\n8\n0\n100\nAcDbCircle\n10\n1\n20\n2\n30\n0\n40\n1\n" + normal);
    RecordingAudit audit;
    OdDbDatabasePtr pDb = odDbReadDxf(text.data(), text.size(), &audit);
    OdDbBlockTableRecordPtr pModel = pDb->getModelSpaceId().safeOpenObject();
    int measured = 0;
    for (OdDbObjectIteratorPtr it = pModel->newIterator(); !it->done(); it->step())
    {
      OdGeExtents3d ext;
      ASSERT_NO_THROW(EXPECT_EQ(it->entity()->getGeomExtents(ext), eOk));
      EXPECT_DOUBLE_EQ(ext.minPoint().z, 0.0);
      EXPECT_DOUBLE_EQ(ext.maxPoint().z, 0.0);
      EXPECT_GE(ext.maxPoint().x, 2.0);
      ++measured;
    }
    EXPECT_EQ(measured, 2);
  }
}

// Alignment modes no text can have read as the defaults (left, base line),
// never as numbers outside their enumerations.
TEST(DxfDamage, TextModesOutOfRangeReadAsTheDefaults)
{
  struct Case
  {
    const char* horizontal;
    const char* vertical;
    OdDb::TextHorzMode wantH;
    OdDb::TextVertMode wantV;
  } cases[] = {
      {"1000", "77", OdDb::kTextLeft, OdDb::kTextBase},
      {"-1", "-5", OdDb::kTextLeft, OdDb::kTextBase},
      {"6", "4", OdDb::kTextLeft, OdDb::kTextBase},
      {"5", "3", OdDb::kTextFit, OdDb::kTextTop},
      {"2", "1", OdDb::kTextRight, OdDb::kTextBottom},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string(c.horizontal) + "/" + c.vertical);
    const std::string text = entities(std::string("0\nTEXT\n5\n20\n8\n0\n100\nAcDbText\n10\n0\n20\n0\n30\n0\n40\n1\n"
                                                  "1\nA\n72\n") + c.horizontal + "\n11\n1\n21\n0\n31\n0\n100\nAcDbText\n73\n" +
                                      c.vertical + "\n");
    RecordingAudit audit;
    OdDbDatabasePtr pDb = odDbReadDxf(text.data(), text.size(), &audit);
    OdDbBlockTableRecordPtr pModel = pDb->getModelSpaceId().safeOpenObject();
    OdDbObjectIteratorPtr it = pModel->newIterator();
    ASSERT_FALSE(it->done());
    OdDbTextPtr pText = OdDbText::cast(it->entity().get());
    ASSERT_FALSE(pText.isNull());
    EXPECT_EQ(int(pText->horizontalMode()), int(c.wantH));
    EXPECT_EQ(int(pText->verticalMode()), int(c.wantV));
  }
}

// Line weights that are none of the enumeration's values read as the
// defaults (by layer for entities, the default weight for layers).
TEST(DxfDamage, LineWeightsOutsideTheirValuesReadAsTheDefaults)
{
  struct Case
  {
    const char* weight;
    OdDb::LineWeight entity, layer;
  } cases[] = {
      {"429727718", OdDb::kLnWtByLayer, OdDb::kLnWtByLwDefault},
      {"-4", OdDb::kLnWtByLayer, OdDb::kLnWtByLwDefault},
      {"51", OdDb::kLnWtByLayer, OdDb::kLnWtByLwDefault},
      {"50", OdDb::kLnWt050, OdDb::kLnWt050},
      {"-2", OdDb::kLnWtByBlock, OdDb::kLnWtByBlock},
      {"211", OdDb::kLnWt211, OdDb::kLnWt211},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.weight);
    const std::string text = std::string(kHeader) + "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n5\n2\n70\n1\n"
                             "0\nLAYER\n5\n10\n100\nAcDbSymbolTableRecord\n100\nAcDbLayerTableRecord\n2\nHEAVY\n70\n0\n62\n7\n"
                             "6\nCONTINUOUS\n370\n" + c.weight + "\n0\nENDTAB\n0\nENDSEC\n"
                             "0\nSECTION\n2\nENTITIES\n0\nLINE\n5\n20\n100\nAcDbEntity\n8\nHEAVY\n370\n" + c.weight +
                             "\n100\nAcDbLine\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n";
    RecordingAudit audit;
    OdDbDatabasePtr pDb = odDbReadDxf(text.data(), text.size(), &audit);
    OdDbBlockTableRecordPtr pModel = pDb->getModelSpaceId().safeOpenObject();
    OdDbObjectIteratorPtr it = pModel->newIterator();
    ASSERT_FALSE(it->done());
    OdDbEntityPtr pLine = it->entity();
    EXPECT_EQ(int(pLine->lineWeight()), int(c.entity));
    OdDbLayerTableRecordPtr pLayer = pLine->layerId().safeOpenObject();
    EXPECT_EQ(OdString(pLayer->getName()), OdString(L"HEAVY"));
    EXPECT_EQ(int(pLayer->lineWeight()), int(c.layer));
  }
}

TEST(DxfDamage, AHandleSeedThatLiesNeitherLosesObjectsNorSizesMemory)
{
  // The handle seed sizes the handle table: a seed far below the handles
  // the file uses must still give every object, and a seed at the top of
  // the range must not size the table after it.
  std::string lines;
  const int count = 3000;
  for (int i = 0; i < count; ++i)
  {
    char handle[32];
    std::snprintf(handle, sizeof(handle), "%X", 0x100 + i);
    lines += std::string("0\nLINE\n5\n") + handle + "\n8\n0\n10\n" + std::to_string(i) + "\n20\n0\n11\n1\n21\n1\n";
  }
  for (const char* seed : {"2", "FFFFFFFFFFFFFFFF", "0"})
  {
    SCOPED_TRACE(seed);
    const std::string text = std::string("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$HANDSEED\n5\n") + seed +
                             "\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + lines + "0\nENDSEC\n0\nEOF\n";
    OdDbDatabasePtr pDb = odDbReadDxf(text.data(), text.size());
    EXPECT_EQ(modelSpaceCount(pDb.get()), count);
    for (int i : {0, count / 2, count - 1})
    {
      OdDbLinePtr pLine = OdDbLine::cast(pDb->getOdDbObjectId(OdDbHandle(OdUInt64(0x100 + i))).openObject().get());
      ASSERT_FALSE(pLine.isNull()) << i;
      EXPECT_EQ(pLine->startPoint().x, double(i));
    }
    // New objects still take handles no object of the file has.
    EXPECT_GE(OdUInt64(pDb->handseed()), OdUInt64(0x100 + count));
  }
}

TEST(DxfDamage, TestdataBrokenOnPurposeIsRecoveredWithAReport)
{
  const std::string dir = std::string(VT_TESTDATA) + "/dxf/ezdxf/";
  if (readBytes(dir + "recover01.dxf").empty())
    GTEST_SKIP() << "no test data at " << VT_TESTDATA;
  for (const char* name : {"recover01.dxf", "empty_handles.dxf", "layout_broken_links.dxf", "r12_blocks_with_no_names.dxf",
                           "r2000_blocks_with_no_names.dxf"})
  {
    SCOPED_TRACE(name);
    RecordingAudit audit;
    OdDbHostAppServices services;
    OdDbDatabasePtr pDb = services.recoverFile(OdString(dir + name, CP_UTF_8), &audit);
    EXPECT_GT(audit.numErrors(), 0) << "nothing reported";
    EXPECT_FALSE(pDb->getModelSpaceId().isNull());
  }
}

TEST(DxfDamage, TheInputFileIsOnlyRead)
{
  const std::string path = tempDir() + "/readonly_input.dxf";
  const std::string text = entities("0\nLINE\n5\n20\n8\n0\n");
  writeBytes(path, text);
  struct stat before;
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  OdDbHostAppServices services;
  RecordingAudit audit;
  services.readFile(OdString(path, CP_UTF_8));
  services.recoverFile(OdString(path, CP_UTF_8), &audit);
  struct stat after;
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_EQ(readBytes(path), text);
  EXPECT_EQ(before.st_mtime, after.st_mtime);
  EXPECT_EQ(before.st_ino, after.st_ino);
  // A missing file and a folder are errors, not crashes.
  EXPECT_THROW(services.readFile(OdString(path + ".missing", CP_UTF_8)), OdError);
  EXPECT_THROW(services.readFile(OdString(tempDir(), CP_UTF_8)), OdError);
}

namespace
{
// Services whose progress meter counts what it is told.
struct CountingMeter : OdDbHostAppProgressMeter
{
  int* pStarts;
  int* pSteps;
  int* pStops;
  int* pLimit;
  void start(const OdString&) override { ++*pStarts; }
  void stop() override { ++*pStops; }
  void meterProgress() override { ++*pSteps; }
  void setLimit(int max) override { *pLimit = max; }
};
struct MeteredServices : OdDbHostAppServices
{
  int starts = 0, steps = 0, stops = 0, limit = 0;
  OdDbHostAppProgressMeter* newProgressMeter() override
  {
    CountingMeter* p = new CountingMeter();
    p->pStarts = &starts;
    p->pSteps = &steps;
    p->pStops = &stops;
    p->pLimit = &limit;
    return p;
  }
};
} // namespace

TEST(DxfDamage, TheProgressMeterHearsOfTheWholeFileEvenWhenReadingFails)
{
  std::string body;
  for (int i = 0; i < 2000; ++i)
    body += "0\nLINE\n5\n" + std::to_string(100 + i) + "\n8\n0\n10\n" + std::to_string(i) + "\n20\n0\n11\n1\n21\n1\n";
  const std::string path = tempDir() + "/progress.dxf";
  writeBytes(path, entities(body));
  MeteredServices services;
  services.readFile(OdString(path, CP_UTF_8));
  EXPECT_EQ(services.starts, 1);
  EXPECT_EQ(services.stops, 1);
  EXPECT_EQ(services.limit, 100);
  EXPECT_GE(services.steps, 95);
  EXPECT_LE(services.steps, 100);
  // A file that fails still stops its meter.
  writeBytes(path, "0\nSECTION\n2\nENTITIES\nbad\n");
  EXPECT_THROW(services.readFile(OdString(path, CP_UTF_8)), OdError);
  EXPECT_EQ(services.starts, 2);
  EXPECT_EQ(services.stops, 2);
}

// A database made empty for a reader to fill has no tables: writing it is
// refused with an error, not a crash, in every form and version.
TEST(DxfWriteRefusals, AnUnfilledDatabaseIsNotWritten)
{
  const OdDbDatabasePtr empty = OdDbDatabase::createEmpty();
  for (const bool binary : {false, true})
    for (const OdDb::DwgVersion version : {OdDb::vAC12, OdDb::kDHL_CURRENT})
    {
      try
      {
        odDbWriteDxf(empty.get(), binary, version);
        ADD_FAILURE() << "written, binary " << binary;
      }
      catch (const OdError& e)
      {
        EXPECT_EQ(e.code(), eNotInitializedYet);
      }
    }
}
