// Saving as R12: entities of newer kinds are written in the kinds R12
// readers know, so that ezdxf reads the file as R12 without findings.

#include "DxfTestSupport.h"

#include <map>
#include <set>
#include <sstream>

#include "OdDbEntities.h"
#include "OdError.h"
#include "OdMemoryStream.h"

using namespace dxftest;

namespace
{
class DxfR12 : public ::testing::Test
{
protected:
  void SetUp() override { ASSERT_TRUE(haveEzdxf()) << "python3-ezdxf is missing (scripts/setup.sh installs it)"; }
};

// ezdxf's view of an R12 file: version, audit findings, then per entity of
// model space and of block "B" a line with its type and what matters.
std::string describe(const std::string& path)
{
  const std::string script = tempDir() + "/describe_r12.py";
  writeBytes(script, R"(import ezdxf, sys
doc = ezdxf.readfile(sys.argv[1])
print('version', doc.dxfversion)
print('errors', len(doc.audit().errors))
def show(space, tag):
    for e in space:
        t = e.dxftype()
        if t == 'POLYLINE':
            v = list(e.vertices)
            print(tag, t, len(v), 'closed' if e.is_closed else 'open',
                  'bulges', sum(1 for x in v if x.dxf.bulge), 'widths', sum(1 for x in v if x.dxf.start_width))
        elif t == 'TEXT':
            print(tag, t, e.dxf.text, round(float(e.dxf.height), 6), round(float(e.dxf.rotation), 6),
                  'flags', e.dxf.get('text_generation_flag', 0))
        else:
            print(tag, t)
show(doc.modelspace(), 'model')
if doc.blocks.get('B') is not None:
    show(doc.blocks.get('B'), 'block')
)");
  return run(std::string(kPython) + " '" + script + "' '" + path + "' 2>&1");
}
} // namespace

TEST_F(DxfR12, NewerEntitiesBecomeKindsR12Knows)
{
  const std::string path = makeFixture("newer_kinds.dxf", R"(
doc = ezdxf.new('R2018')
msp = doc.modelspace()
msp.add_lwpolyline([(0, 0, 0.5, 0.5, 0), (10, 0, 0, 0, 1), (10, 10, 0, 0, 0)], format='xyseb', close=True)
msp.add_mtext('first\\Psecond', dxfattribs={'insert': (0, 20), 'char_height': 2.5})
msp.add_ellipse((30, 0), major_axis=(10, 0), ratio=0.5)
msp.add_spline([(0, 40), (10, 50), (20, 40), (30, 50)])
msp.add_xline((0, 0), (1, 1))
msp.add_mline([(50, 0), (60, 0), (60, 10)])
msp.add_line((0, 0), (5, 5))
b = doc.blocks.new('B')
b.add_lwpolyline([(0, 0), (1, 0), (1, 1)])
msp.add_blockref('B', (100, 100))
doc.saveas(path)
)");
  OdDbHostAppServices services;
  OdDbDatabasePtr pDb = services.readFile(OdString(path.c_str()));
  const std::string out = tempDir() + "/newer_kinds_r12.dxf";
  for (bool binary : {false, true})
  {
    SCOPED_TRACE(binary ? "binary" : "ASCII");
    writeBytes(out, odDbWriteDxf(pDb, binary, OdDb::vAC12));
    const std::string d = describe(out);
    EXPECT_NE(d.find("version AC1009"), std::string::npos) << d;
    EXPECT_NE(d.find("errors 0"), std::string::npos) << d;
    for (const char* newer : {"LWPOLYLINE", "MTEXT", "ELLIPSE", "SPLINE", "XLINE", "MLINE"})
      EXPECT_EQ(d.find(newer), std::string::npos) << newer << " left in an R12 file\n" << d;
    // The lightweight polyline keeps its vertices, bulge, widths and closure.
    EXPECT_NE(d.find("model POLYLINE 3 closed bulges 1 widths 1"), std::string::npos) << d;
    // The multi-line text is a text per line, at its height.
    EXPECT_NE(d.find("model TEXT first 2.5 0.0 flags 0"), std::string::npos) << d;
    EXPECT_NE(d.find("model TEXT second 2.5 0.0 flags 0"), std::string::npos) << d;
    EXPECT_NE(d.find("model LINE"), std::string::npos) << d;
    EXPECT_NE(d.find("model INSERT"), std::string::npos) << d;
    EXPECT_NE(d.find("block POLYLINE 3 open"), std::string::npos) << d;
    // The multiline as its drawing gives it: polylines through its three
    // vertices.
    std::size_t threes = 0;
    for (std::size_t at = d.find("model POLYLINE 3 open"); at != std::string::npos;
         at = d.find("model POLYLINE 3 open", at + 1))
      ++threes;
    EXPECT_GE(threes, 1u) << d;
    // Ellipse and spline are polylines of many points.
    std::size_t curves = 0;
    for (std::size_t at = d.find("model POLYLINE "); at != std::string::npos; at = d.find("model POLYLINE ", at + 1))
      curves += std::stoi(d.substr(at + 15)) > 16 ? 1 : 0;
    EXPECT_EQ(curves, 2u) << d;

    // Our reader takes it back with every handle unique.
    const std::string bytes = readBytes(out);
    OdDbDatabasePtr pBack = odDbReadDxf(bytes.data(), bytes.size());
    EXPECT_GE(countEntities(pBack)["*MODEL_SPACE"]["POLYLINE"], 3);
  }
}

TEST_F(DxfR12, TextOfAMirroringStyleStaysMirrored)
{
  // A multi-line text becomes R12 texts; a style that writes backward or
  // upside down must carry over into each text's generation flags, or the
  // words read the other way round.
  struct Case
  {
    int styleFlags;
    const char* expected;
  };
  for (const Case& c : {Case{2, "flags 2"}, Case{4, "flags 4"}, Case{6, "flags 6"}, Case{0, "flags 0"}})
  {
    SCOPED_TRACE(c.styleFlags);
    const std::string name = "mirrored_style_" + std::to_string(c.styleFlags) + ".dxf";
    const std::string path = makeFixture(name, "doc = ezdxf.new('R2018')\n"
                                               "doc.styles.new('MIR', dxfattribs={'font': 'txt', 'generation_flags': " +
                                                   std::to_string(c.styleFlags) +
                                                   "})\n"
                                                   "msp = doc.modelspace()\n"
                                                   "msp.add_mtext('one\\\\Ptwo', dxfattribs={'insert': (0, 20), "
                                                   "'char_height': 2.5, 'style': 'MIR'})\n"
                                                   "doc.saveas(path)\n");
    OdDbHostAppServices services;
    OdDbDatabasePtr pDb = services.readFile(OdString(path.c_str()));
    const std::string out = tempDir() + "/r12_" + name;
    writeBytes(out, odDbWriteDxf(pDb, false, OdDb::vAC12));
    const std::string d = describe(out);
    EXPECT_NE(d.find("errors 0"), std::string::npos) << d;
    EXPECT_NE(d.find(std::string("model TEXT one 2.5 0.0 ") + c.expected), std::string::npos) << d;
    EXPECT_NE(d.find(std::string("model TEXT two 2.5 0.0 ") + c.expected), std::string::npos) << d;
  }
}

TEST_F(DxfR12, EllipseDeviationFollowsItsSize)
{
  // A tiny and a huge ellipse both come out as smooth polylines that stay
  // on the curve.
  for (double scale : {1e-3, 1e5})
  {
    SCOPED_TRACE(scale);
    OdDbHostAppServices services;
    OdDbDatabasePtr pDb = services.createDatabase();
    OdDbBlockTableRecordPtr pModel = pDb->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
    OdDbEllipsePtr pEllipse = OdDbEllipse::createObject();
    pEllipse->set(OdGePoint3d(0, 0, 0), OdGeVector3d::kZAxis, OdGeVector3d(2 * scale, 0, 0), 0.5);
    pModel->appendOdDbEntity(pEllipse);
    const std::string bytes = odDbWriteDxf(pDb, false, OdDb::vAC12);
    OdDbDatabasePtr pBack = odDbReadDxf(bytes.data(), bytes.size());
    OdDbBlockTableRecordPtr pBackModel = pBack->getModelSpaceId().safeOpenObject();
    int polylines = 0;
    for (OdDbObjectIteratorPtr it = pBackModel->newIterator(); !it->done(); it->step())
    {
      OdDb2dPolylinePtr pPoly = OdDb2dPolyline::cast(it->entity().get());
      ASSERT_FALSE(pPoly.isNull()) << "only polylines expected";
      ++polylines;
      int vertices = 0;
      for (OdDbObjectIteratorPtr v = pPoly->vertexIterator(); !v->done(); v->step())
      {
        OdDb2dVertexPtr pVertex = OdDb2dVertex::cast(v->entity().get());
        ASSERT_FALSE(pVertex.isNull());
        const OdGePoint3d p = pVertex->position();
        const double onCurve = (p.x / (2 * scale)) * (p.x / (2 * scale)) + (p.y / scale) * (p.y / scale);
        EXPECT_NEAR(onCurve, 1.0, 1e-6);
        ++vertices;
      }
      EXPECT_GT(vertices, 16);
      EXPECT_LT(vertices, 20000);
    }
    EXPECT_EQ(polylines, 1);
  }
}

// Angles far beyond a turn are taken within one turn: such an ellipse is
// written (as a polyline on the curve) instead of stepping its end angle
// up by turns for ever. Ordinary angles keep their arc.
TEST_F(DxfR12, EllipsesWithAnglesFarBeyondATurnAreWritten)
{
  const double turn = 6.28318530717958647692;
  const struct
  {
    double start, end;
  } cases[] = {{1e300, 0.0}, {-1e300, 1e18}, {0.0, turn}, {0.5, 0.5 + 2 * turn}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.start);
    OdDbHostAppServices services;
    OdDbDatabasePtr pDb = services.createDatabase();
    OdDbBlockTableRecordPtr pModel = pDb->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
    OdDbEllipsePtr pEllipse = OdDbEllipse::createObject();
    pEllipse->set(OdGePoint3d(0, 0, 0), OdGeVector3d::kZAxis, OdGeVector3d(2, 0, 0), 0.5, c.start, c.end);
    pModel->appendOdDbEntity(pEllipse);
    const std::string bytes = odDbWriteDxf(pDb, false, OdDb::vAC12);
    OdDbDatabasePtr pBack = odDbReadDxf(bytes.data(), bytes.size());
    OdDbBlockTableRecordPtr pBackModel = pBack->getModelSpaceId().safeOpenObject();
    int polylines = 0;
    for (OdDbObjectIteratorPtr it = pBackModel->newIterator(); !it->done(); it->step())
    {
      OdDb2dPolylinePtr pPoly = OdDb2dPolyline::cast(it->entity().get());
      ASSERT_FALSE(pPoly.isNull());
      ++polylines;
      for (OdDbObjectIteratorPtr v = pPoly->vertexIterator(); !v->done(); v->step())
      {
        const OdGePoint3d p = OdDb2dVertex::cast(v->entity().get())->position();
        EXPECT_NEAR((p.x / 2) * (p.x / 2) + p.y * p.y, 1.0, 1e-6);
      }
    }
    EXPECT_EQ(polylines, 1);
  }
}

TEST_F(DxfR12, TestdataDrawingsSavedAsR12PassEzdxfAudit)
{
  const std::vector<std::string> files = testdataDxfFiles();
  if (files.empty())
    GTEST_SKIP() << "no test data at " << VT_TESTDATA;
  OdDbHostAppServices services;
  std::string command = std::string(kPython) + " '" + sourceDir() + "/audit_dxf.py'";
  std::map<std::string, std::string> sourceOf;
  int n = 0, audited = 0;
  for (const std::string& file : files)
  {
    OdDbDatabasePtr pDb;
    try
    {
      OdDbAuditInfo audit;
      pDb = services.recoverFile(OdString(file, CP_UTF_8), &audit);
    }
    catch (const OdError&)
    {
      continue;
    }
    if (pDb->originalFileVersion() <= OdDb::vAC12)
      continue;
    const std::string out = tempDir() + "/as_r12_" + std::to_string(n++) + ".dxf";
    writeBytes(out, odDbWriteDxf(pDb, n % 2 == 0, OdDb::vAC12));
    // Only the kinds R12 knows reach the file.
    const std::string bytes = readBytes(out);
    OdDbDatabasePtr pBack = odDbReadDxf(bytes.data(), bytes.size());
    static const std::set<std::string> r12Kinds = {"LINE",   "POINT",  "CIRCLE",   "ARC",    "TRACE",  "SOLID",
                                                   "TEXT",   "SHAPE",  "INSERT",   "ATTDEF", "ATTRIB", "POLYLINE",
                                                   "VERTEX", "SEQEND", "3DFACE",   "VIEWPORT", "DIMENSION"};
    for (const auto& block : countEntities(pBack))
      for (const auto& kind : block.second)
        EXPECT_TRUE(kind.first[0] == '+' || r12Kinds.count(kind.first)) << kind.first << " in R12 from " << file;
    // ezdxf refuses names written as \U+ escapes (characters the code page
    // lacks); such files are checked by the count above only.
    if (bytes.find("\\U+") != std::string::npos)
      continue;
    command += " '" + out + "'";
    sourceOf[out] = file;
    ++audited;
  }
  ASSERT_GT(audited, 50);
  std::istringstream lines(run(command + " 2>&1"));
  std::string line;
  int ok = 0;
  while (std::getline(lines, line))
  {
    if (line.compare(0, 3, "OK ") == 0)
    {
      ++ok;
      continue;
    }
    const std::size_t colon = line.find(':');
    const std::string out = line.substr(5, colon == std::string::npos ? std::string::npos : colon - 5);
    ADD_FAILURE() << line << " (written from " << sourceOf[out] << ")";
  }
  EXPECT_EQ(ok, audited);
}

// An R12 save says what it could not hold as the drawing does: kinds
// written as what they draw, kinds that draw nothing R12 holds. A save in
// a version that holds every kind says nothing.
TEST(DxfR12Notes, ASaveSaysWhatR12CouldNotHold)
{
  const std::string dxf =
    "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
    "0\nLWPOLYLINE\n5\n2A\n100\nAcDbEntity\n8\n0\n100\nAcDbPolyline\n90\n2\n70\n0\n10\n0\n20\n0\n10\n5\n20\n5\n"
    "0\nLWPOLYLINE\n5\n2B\n100\nAcDbEntity\n8\n0\n100\nAcDbPolyline\n90\n2\n70\n0\n10\n1\n20\n0\n10\n6\n20\n5\n"
    "0\nMESH\n5\n2C\n100\nAcDbEntity\n8\n0\n100\nAcDbSubDMesh\n71\n2\n72\n0\n91\n0\n92\n0\n93\n0\n94\n0\n95\n0\n90\n0\n"
    "0\nLINE\n5\n2D\n100\nAcDbEntity\n8\n0\n100\nAcDbLine\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n"
    "0\nENDSEC\n0\nEOF\n";
  OdDbAuditInfo audit;
  OdDbDatabasePtr pDb = odDbReadDxf(dxf.data(), dxf.size(), &audit);
  auto notesOf = [&](OdDb::DwgVersion version) {
    OdMemoryStreamPtr pStream = OdMemoryStream::create();
    pDb->writeFile(pStream.get(), OdDb::kDxf, version);
    std::string all;
    for (const std::string& note : pDb->saveNotes())
      all += note + "\n";
    return all;
  };
  const std::string r12 = notesOf(OdDb::vAC12);
  EXPECT_NE(r12.find("2 records of LWPOLYLINE written as what they draw in R12 kinds"), std::string::npos) << r12;
  EXPECT_NE(r12.find("1 record of MESH left out"), std::string::npos) << r12;
  EXPECT_EQ(r12.find(" of LINE "), std::string::npos) << r12;
  EXPECT_EQ(notesOf(OdDb::vAC24), "");
}
