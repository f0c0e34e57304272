// The body entities and the modeler services without a modeler: SAT text
// kept as data and refused when it is none, bodies that cannot move, the
// filler's checks of builder input, the creator that builds nothing, and
// geometric curves as drawing curves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>
#include <functional>
#include <string>

#include "OdDbDatabase.h"
#include "OdDbHostAppServices.h"
#include "OdDbModelerEntities.h"
#include "OdGeCircArc3d.h"
#include "OdGeEllipArc3d.h"
#include "OdGeKnotVector.h"
#include "OdGeLine3d.h"
#include "OdGeLineSeg3d.h"
#include "OdGeNurbCurve3d.h"
#include "OdGePlane.h"
#include "OdMemoryStream.h"
#include "OdAnsiString.h"
#include "OdRxClass.h"
#include "OdRxDictionary.h"

namespace
{
// Drives the modeler-facing classes through their public calls and checks the result codes, along
// with what is left behind after a refusal. SAT text enters through a stream that streamOf fills
// and rewinds, is kept by a solid, and is followed out to a DXF file. Builder input goes through
// the filler to a backend that only counts calls, so a refusal can be told from a call that
// arrived. The tests share no objects, but one of them changes the program-wide service dictionary
// and has to put the old entry back before it ends.
OdSmartPtr<OdMemoryStream> streamOf(const std::string& bytes)
{
  OdSmartPtr<OdMemoryStream> s = OdMemoryStream::create(2048);
  if (!bytes.empty())
    s->putBytes(bytes.data(), bytes.size());
  s->seek(0, OdDb::kSeekFromStart);
  return s;
}

TEST(ModelerEntities, SatTextIsKeptAndAnythingElseRefused)
{
  struct Case
  {
    const char* name;
    bool stream;
    std::string bytes;
    OdResult result;
  };
  // The binary row gives its length because it ends in a zero byte: 15 characters of text and
  // three bytes make 18, where a plain literal would stop before the zero. "No stream" passes a
  // null pointer, while "no byte" passes a stream that exists and is empty; both are refused
  // alike.
  const std::vector<Case> cases = {
      {"SAT text", true, "700 0 1 0\n@6 vt2020 @3 7.0 @2 no\n1 1e-06 1e-10\nEnd-of-ACIS-data\n", eOk},
      {"SAT text with CR LF", true, "400 0 1 0\r\n@3 abc 2 0\r\n", eOk},
      {"no stream", false, "", eInvalidInput},
      {"no byte", true, "", eInvalidInput},
      {"binary data", true, std::string("ACIS BinaryFile\x01\x02\x00", 18), eInvalidInput},
      {"text that is no SAT", true, "solid body\n", eInvalidInput},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDb3dSolidPtr solid = OdDb3dSolid::createObject();
    // The stream is a temporary that lives until the end of this full expression, so the raw
    // pointer is good for the call and no longer.
    EXPECT_EQ(solid->acisIn(c.stream ? streamOf(c.bytes).get() : nullptr), c.result);
    // Refused input leaves the solid without data. The move that follows is refused in every row,
    // whether or not data was kept.
    EXPECT_EQ(solid->hasModelerData(), c.result == eOk);
    // Kept data has no modeler to move it.
    EXPECT_EQ(solid->transformBy(OdGeMatrix3d::translation(OdGeVector3d(1, 0, 0))), eNotApplicable);
  }
}

// Kept SAT text goes out with a DXF copy as the solid's modeler data, read
// back by this reader and by ezdxf line for line.
TEST(ModelerEntities, KeptSatTextGoesIntoDxfCopies)
{
  const std::vector<std::string> lines = {"700 0 1 0", "@6 vt2020 @3 7.0 @2 no", "1 1e-06 1e-10",
                                          "body $-1 -1 $-1 $-1 $-1 $-1 #", "End-of-ACIS-data"};
  std::string text;
  for (const std::string& l : lines)
    text += l + "\n";
  OdDbHostAppServices services;
  OdDbDatabasePtr db = services.createDatabase();
  OdDbBlockTableRecordPtr space = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
  OdDb3dSolidPtr solid = OdDb3dSolid::createObject();
  ASSERT_EQ(solid->acisIn(streamOf(text).get()), eOk);
  space->appendOdDbEntity(solid.get());
  // The process id in the name keeps test programs that run at the same time from writing over
  // each other's files.
  const std::string path = "/tmp/vt_dbmodeler_" + std::to_string(::getpid()) + ".dxf";
  // Up to 2010 files carry the text in the entity's own groups.
  db->writeFile(OdString(path.c_str()), OdDb::kDxf, OdDb::vAC24);

  OdDbDatabasePtr back = services.readFile(OdString(path.c_str()));
  ASSERT_FALSE(back.isNull());
  // Counts the entities that came back with data, whether they read as a solid or as a body. One
  // that lost its text adds 0, so the sum of 1 covers both the entity and its data.
  int solids = 0;
  OdDbBlockTableRecordPtr backSpace = back->getModelSpaceId().safeOpenObject();
  for (OdDbObjectIteratorPtr it = backSpace->newIterator(); !it->done(); it->step())
  {
    OdDbObjectPtr o = it->objectId().openObject();
    // The smart pointer that cast returns is gone after the condition; the raw pointer stays good
    // because o still holds the object.
    if (OdDb3dSolid* s3 = OdDb3dSolid::cast(o.get()).get())
      solids += s3->hasModelerData() ? 1 : 0;
    else if (OdDbBody* b = OdDbBody::cast(o.get()).get())
      solids += b->hasModelerData() ? 1 : 0;
  }
  EXPECT_EQ(solids, 1);

  const std::string script = "/tmp/vt_dbmodeler_" + std::to_string(::getpid()) + ".py";
  {
    // The inner block closes the stream, which flushes the script to disk before python runs it.
    // Exit code 3 is kept for a missing ezdxf, so that this case can be told from a file that
    // ezdxf refuses.
    std::ofstream py(script);
    py << "import sys\ntry:\n import ezdxf\nexcept ImportError:\n sys.exit(3)\n"
          "d=ezdxf.readfile(sys.argv[1])\n"
          "for e in d.modelspace().query('3DSOLID'):\n"
          " print('|'.join(str(l).rstrip() for l in e.acis_data))\n";
  }
  const std::string out = path + ".txt";
  const int rc = std::system(("/usr/bin/python3 " + script + " " + path + " > " + out + " 2>/dev/null").c_str());
  std::ifstream in(out);
  std::string got;
  // One getline is enough, since the script joins all SAT lines with '|' into a single line.
  std::getline(in, got);
  // The files go before the checks below, because a skip or a failed ASSERT leaves the test at
  // once.
  std::remove(script.c_str());
  std::remove(out.c_str());
  std::remove(path.c_str());
  // On POSIX, std::system returns a wait status and not the exit code itself, so the 3 has to be
  // taken out with the macros.
  if (WIFEXITED(rc) && WEXITSTATUS(rc) == 3)
    GTEST_SKIP() << "ezdxf is not installed";
  ASSERT_EQ(rc, 0);
  // Builds the same joined form: the separator goes before every line but the first, as in "700 0
  // 1 0|@6 vt2020 @3 7.0 @2 no|...".
  std::string want;
  for (const std::string& l : lines)
    want += (want.empty() ? "" : "|") + l;
  EXPECT_EQ(got, want);
}

TEST(ModelerEntities, TheFillerRefusesInputNoBuilderCouldRead)
{
  // The builder takes ownership of its backend, so the count lives outside, in the test, and is
  // reached by reference. Both ways in add to it, which means a count of 0 rules out addData as
  // well as addBrep.
  class CountingBackend : public OdBrepBuilderBackend
  {
  public:
    explicit CountingBackend(int& calls) : m_calls(calls) {}
    OdResult addData(const BrepBuilderInitialData&) override { return ++m_calls, eOk; }
    OdResult addBrep(const OdBrBrep&, int, int) override { return ++m_calls, eOk; }
    OdRxObjectPtr finish() override { return OdRxObjectPtr(); }

  private:
    int& m_calls;
  };
  // Makes a face with one loop of one coedge. The edge is an index into the data's edge list, not
  // an edge object, and can therefore point past the end of it.
  auto face = [](OdUInt32 edge, bool withSurface) {
    OdBrepBuilderFace f;
    if (withSurface)
      f.surface = std::make_shared<OdGePlane>(OdGePoint3d(), OdGeVector3d::kZAxis);
    f.loops.push_back(OdBrepBuilderLoop{{OdBrepBuilderCoedge{edge, false, nullptr}}});
    return f;
  };
  // Starts from input that is accepted, one edge and one face over it, and lets the row alter it
  // last. Each refused row differs from the good one in a single point, so its result can be laid
  // to that point.
  auto dataWith = [&](std::function<void(BrepBuilderInitialData&)> change) {
    BrepBuilderInitialData d;
    d.edges.push_back(std::make_shared<OdGeLineSeg3d>(OdGePoint3d(), OdGePoint3d(1, 0, 0)));
    d.complexes.push_back({OdBrepBuilderShell{{face(0, true)}}});
    change(d);
    return d;
  };
  struct Case
  {
    const char* name;
    BrepBuilderInitialData data;
    OdResult result;
  };
  // With one edge in the list, index 0 is the only good one, and the second row uses 1. The null
  // edge is appended after the good edge and no coedge refers to it, yet it is refused all the
  // same.
  const std::vector<Case> cases = {
      {"one face over its edge", dataWith([](BrepBuilderInitialData&) {}), eOk},
      {"a coedge past the edges",
       dataWith([&](BrepBuilderInitialData& d) { d.complexes[0][0].faces.push_back(face(1, true)); }), eInvalidInput},
      {"a face without surface",
       dataWith([&](BrepBuilderInitialData& d) { d.complexes[0][0].faces[0] = face(0, false); }), eInvalidInput},
      {"a null edge", dataWith([](BrepBuilderInitialData& d) { d.edges.push_back(nullptr); }), eInvalidInput},
      {"no face", dataWith([](BrepBuilderInitialData& d) { d.complexes.clear(); }), eInvalidInput},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    int calls = 0;
    OdBrepBuilder builder;
    // Without a backend the answer is eNotInitializedYet even for the broken rows, so the builder
    // is checked ahead of the data.
    EXPECT_EQ(OdBrepBuilderFiller().initFrom(builder, c.data), eNotInitializedYet);
    builder.set(std::make_unique<CountingBackend>(calls), OdBrepBuilder::kSolid);
    EXPECT_EQ(OdBrepBuilderFiller().initFrom(builder, c.data), c.result);
    // Accepted input makes exactly one backend call. Refused input makes none: the checks are
    // finished before anything is handed on.
    EXPECT_EQ(calls, c.result == eOk ? 1 : 0);
  }
  int calls = 0;
  OdBrepBuilder builder;
  builder.set(std::make_unique<CountingBackend>(calls), OdBrepBuilder::kSolid);
  EXPECT_EQ(OdBrepBuilderFiller().initFrom(builder, OdBrBrep()), eInvalidInput);
  EXPECT_EQ(calls, 0);
}

TEST(ModelerEntities, WithoutAModelerNothingIsBuiltOrRevolved)
{
  OdSmartPtr<OdNoModelerGeometryCreator> creator = OdNoModelerGeometryCreator::createObject();
  OdBrepBuilder builder;
  EXPECT_EQ(creator->initBrepBuilder(builder, OdBrepBuilder::kSolid), eNotImplementedYet);
  EXPECT_FALSE(builder.isValid());
  OdModelerGeometryPtr body;
  OdDbLinePtr line = OdDbLine::createObject();
  EXPECT_EQ(creator->revolve(line.get(), OdGePoint3d(), OdGeVector3d::kYAxis, 1.0, 0.0, OdDbRevolveOptions(), true, body),
            eNotImplementedYet);
  EXPECT_TRUE(body.isNull());

  // No creator published: the entities say the modeler is not there.
  const OdString service(kOdModelerGeometryCreatorService);
  // The dictionary belongs to the whole program. What was published is remembered here and put
  // back at the end; the checks in between are EXPECTs, which do not leave the test early.
  const OdRxObjectPtr before = odrxServiceDictionary()->getAt(service);
  odrxServiceDictionary()->remove(service);
  OdDb3dSolidPtr solid = OdDb3dSolid::createObject();
  EXPECT_EQ(solid->createRevolvedSolid(line.get(), OdGePoint3d(), OdGeVector3d::kYAxis, 1.0, 0.0, OdDbRevolveOptions()),
            eNotInitializedYet);
  OdDbRevolvedSurfacePtr surface = OdDbRevolvedSurface::createObject();
  EXPECT_EQ(surface->createRevolvedSurface(line.get(), OdGePoint3d(), OdGeVector3d::kYAxis, 1.0, 0.0,
                                           OdDbRevolveOptions()),
            eNotInitializedYet);
  // Published, it answers for them.
  odrxServiceDictionary()->putAt(service, OdNoModelerGeometryCreator::desc());
  EXPECT_EQ(solid->createRevolvedSolid(line.get(), OdGePoint3d(), OdGeVector3d::kYAxis, 1.0, 0.0, OdDbRevolveOptions()),
            eNotImplementedYet);
  // A zero axis gives eInvalidInput although the published creator answers eNotImplementedYet, so
  // the arguments are checked before the creator is asked.
  EXPECT_EQ(solid->createRevolvedSolid(line.get(), OdGePoint3d(), OdGeVector3d(), 1.0, 0.0, OdDbRevolveOptions()),
            eInvalidInput);
  EXPECT_TRUE(solid->body().isNull());
  // A null entry means that nothing was published before, and then the entry is removed instead of
  // being set to null.
  if (before.isNull())
    odrxServiceDictionary()->remove(service);
  else
    odrxServiceDictionary()->putAt(service, before.get());
}

// A point of the drawing ellipse at parameter t.
OdGePoint3d ellipsePoint(const OdDbEllipse& e, double t)
{
  // The minor axis is not stored but derived. With normal (0,0,1), major axis (3,0,0) and ratio
  // 1/3 it is (0,1,0), so t = pi/2 lies one unit from the centre along y.
  const OdGeVector3d minor = e.normal().crossProduct(e.majorAxis()) * e.radiusRatio();
  return e.center() + e.majorAxis() * std::cos(t) + minor * std::sin(t);
}

TEST(ModelerEntities, GeometricCurvesBecomeDrawingCurvesOfTheSameShape)
{
  const OdGeTol tol(1e-9);
  struct Case
  {
    const char* name;
    std::shared_ptr<OdGeCurve3d> curve;
    const char* kind; // null: refused
  };
  OdGePoint3dArray points;
  for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 2, 0), OdGePoint3d(3, 2, 1), OdGePoint3d(4, 0, 0)})
    points.append(p);
  // Four control points of degree 3 need 4 + 3 + 1 = 8 knots. The fourfold end knots make the
  // curve start at the first point and end at the last.
  const double knots[] = {0, 0, 0, 0, 1, 1, 1, 1};
  const std::vector<Case> cases = {
      {"line segment", std::make_shared<OdGeLineSeg3d>(OdGePoint3d(1, 2, 3), OdGePoint3d(4, 6, 3)), "OdDbLine"},
      {"circular arc",
       std::make_shared<OdGeCircArc3d>(OdGePoint3d(1, 1, 0), OdGeVector3d(0, 1, 1).normal(), OdGeVector3d::kXAxis, 2.0,
                                       0.3, 2.0),
       "OdDbEllipse"},
      {"elliptic arc, longer minor axis",
       std::make_shared<OdGeEllipArc3d>(OdGePoint3d(0, 0, 5), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, 1.0, 3.0, 0.5,
                                        4.0),
       "OdDbEllipse"},
      {"NURBS curve", std::make_shared<OdGeNurbCurve3d>(3, OdGeKnotVector(8, knots), points), "OdDbSpline"},
      {"degenerate segment", std::make_shared<OdGeLineSeg3d>(OdGePoint3d(1, 1, 1), OdGePoint3d(1, 1, 1)), nullptr},
      {"unbounded line", std::make_shared<OdGeLine3d>(OdGePoint3d(), OdGeVector3d::kXAxis), nullptr},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDbCurvePtr made;
    const OdResult r = odDbCreateCurveFromGeCurve(*c.curve, made, nullptr, tol);
    if (!c.kind)
    {
      EXPECT_EQ(r, eNotApplicable);
      EXPECT_TRUE(made.isNull());
      continue;
    }
    ASSERT_EQ(r, eOk);
    ASSERT_FALSE(made.isNull());
    EXPECT_STREQ(OdAnsiString(made->isA()->name()).c_str(), c.kind);
    OdGePoint3d start, end;
    ASSERT_TRUE(c.curve->hasStartPoint(start) && c.curve->hasEndPoint(end));
    if (OdDbLine* line = OdDbLine::cast(made.get()).get())
    {
      EXPECT_TRUE(line->startPoint().isEqualTo(start, tol));
      EXPECT_TRUE(line->endPoint().isEqualTo(end, tol));
    }
    else if (OdDbEllipse* ellipse = OdDbEllipse::cast(made.get()).get())
    {
      // In the row with radii 1 and 3 the ratio would be 3 if the axes were taken over as they
      // are. The longer one has to become the major axis, which gives 1/3.
      EXPECT_LE(ellipse->radiusRatio(), 1.0);
      // The ends are compared as points and not as angles, because exchanging the axes shifts the
      // parameter while the shape stays the same.
      EXPECT_TRUE(ellipsePoint(*ellipse, ellipse->startAngle()).isEqualTo(start, OdGeTol(1e-7)));
      EXPECT_TRUE(ellipsePoint(*ellipse, ellipse->endAngle()).isEqualTo(end, OdGeTol(1e-7)));
    }
    else if (OdDbSpline* spline = OdDbSpline::cast(made.get()).get())
    {
      // An ASSERT, since the loop indexes points with the spline's own count.
      ASSERT_EQ(spline->numControlPoints(), int(points.length()));
      for (int i = 0; i < spline->numControlPoints(); ++i)
      {
        OdGePoint3d p;
        ASSERT_EQ(spline->getControlPointAt(i, p), eOk);
        EXPECT_TRUE(p.isEqualTo(points[i], tol));
      }
    }
  }
}
} // namespace
