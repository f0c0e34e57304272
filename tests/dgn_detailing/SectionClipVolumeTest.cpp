// The clip box of a section clip: its corner points, its drawing (the
// rectangle in the clip's plane with ticks at the corners), how it follows
// a transform and a change of units; and the clips a drawing stores.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
#include <unistd.h>

#include "elements/DgElement.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "extensions/DgXAttributesClip.h"
#include "OdGiBaseVectorizer.h"
#include "OdGiConveyorNodes.h"
#include "detailing/DgDetailingSymbolSectionClip.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "linestyles/DgTableRecordClasses.h"
#include "../dgn_testkit/DgRecordingDraw.h"
#include "../dgn_testkit/DgnLoadedElements.h"

namespace
{
class SectionClipVolume : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();

  static OdDgSectionClipPtr clipOf(const OdGePoint3d& origin, const OdGeMatrix3d& rotation, double length,
                                   double lower, double upper, double front, double back)
  {
    OdDgSectionClipPtr c = OdDgSectionClip::createObject();
    c->setOpenMode(kDgForWrite);
    EXPECT_EQ(eOk, c->setOrigin(origin));
    EXPECT_EQ(eOk, c->setRotation(rotation));
    EXPECT_EQ(eOk, c->setLength(length));
    EXPECT_EQ(eOk, c->setLowerOffset(lower));
    EXPECT_EQ(eOk, c->setUpperOffset(upper));
    EXPECT_EQ(eOk, c->setFrontDepth(front));
    EXPECT_EQ(eOk, c->setBackDepth(back));
    return c;
  }
};

// A drawing that notes the line weight and line type each polyline is
// drawn with.
class TraitsNotingDraw : public dgntest::KeepingDraw
{
public:
  struct Geometry : dgntest::RecordingGeometry
  {
    const dgntest::KeepingTraits* traits = nullptr;
    std::vector<std::pair<int, OdDbStub*>> noted;
    void polyline(OdInt32 n, const OdGePoint3d* v, const OdGeVector3d* normal, const OdGeVector3d* e,
                  OdGiSelectionMarker marker) override
    {
      noted.emplace_back(traits->lineWeight(), traits->lineType());
      RecordingGeometry::polyline(n, v, normal, e, marker);
    }
  };
  TraitsNotingDraw()
  {
    m_noting.traits = &traits;
    m_noting.owner = this;
  }
  OdGiWorldGeometry& geometry() const override { return m_noting; }
  const std::vector<std::pair<int, OdDbStub*>>& noted() const { return m_noting.noted; }

private:
  mutable Geometry m_noting;
};

struct PrintContext : OdGiContextForDgDatabaseToPlotStyleSupport
{
};
// What a vectorizer sends on: the weight in force at each polyline.
struct WeightNotingGeometry : OdGiEmptyGeometry
{
  const OdGiBaseVectorizer* vectorizer = nullptr;
  std::vector<int> weights;
  void polylineProc(OdInt32, const OdGePoint3d*, const OdGeVector3d*, const OdGeVector3d*,
                    OdGiSelectionMarker) override
  {
    weights.push_back(vectorizer->lineWeight());
  }
};

bool near(const OdGePoint3d& a, const OdGePoint3d& b, double tol = 1e-9) { return a.distanceTo(b) <= tol; }

const std::string kClipFile = std::string(VT_TESTDATA) + "/dgn/v8/mspython/AnnotationAttachment_Section_Plan_Elevantion.dgn";

std::map<OdUInt64, OdDgSectionClipPtr> clipsOf(OdDgDatabase* db)
{
  std::map<OdUInt64, OdDgSectionClipPtr> out;
  dgntest::forEachLoadedElement(db, [&](const OdDgElementPtr& e) {
    if (OdDgSectionClipPtr c = OdDgSectionClip::cast(e.get()))
      out[c->elementId().getHandle()] = c;
  });
  return out;
}

// The identity with the named diagonal entries zeroed: the degenerate
// placements a box must survive.
OdGeMatrix3d zeroedDiagonal(std::initializer_list<int> entries)
{
  OdGeMatrix3d m;
  for (int i : entries)
    m(i, i) = 0.0;
  return m;
}
} // namespace

TEST_F(SectionClipVolume, ANewClipIsA3dElementOfClassTwoWithAnEmptyBody)
{
  OdDgSectionClipPtr c = OdDgSectionClip::createObject();
  EXPECT_TRUE(c->displayHeader().getPropertyBit(11));
  EXPECT_EQ(2u, c->displayHeader().getElementClass());
  const OdDgByteArray& record = c->recordBytes();
  const std::size_t head = c->displayHeader().size();
  ASSERT_GE(record.size(), head + 8);
  for (std::size_t i = head; i < head + 8; ++i)
    EXPECT_EQ(0, record[i]);
}

TEST_F(SectionClipVolume, CornersComeAsTheFrontRectangleThenTheBackOne)
{
  const OdGeMatrix3d turn = OdGeMatrix3d::rotation(M_PI / 2, OdGeVector3d::kZAxis);
  OdDgSectionClipPtr c = clipOf(OdGePoint3d(1, 2, 3), turn, 10.0, -1.0, 4.0, 2.0, -3.0);
  OdGePoint3dArray pts;
  pts.push_back(OdGePoint3d(9, 9, 9));
  c->getClipVolumePoints(pts);
  ASSERT_EQ(8u, pts.size());
  // X is world Y, Y is world -X, Z is world Z.
  const OdGePoint3d P0(1 + 1.0, 2, 3), P1(2, 12, 3), P2(2 - 5.0, 12, 3), P3(-3, 2, 3);
  const OdGePoint3d rect[4] = {P0, P1, P2, P3};
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_TRUE(near(pts[i], rect[i] - OdGeVector3d(0, 0, 2.0))) << i;
    EXPECT_TRUE(near(pts[i + 4], rect[i] + OdGeVector3d(0, 0, 3.0))) << i;
  }
  // A default clip: every corner at the origin.
  OdDgSectionClipPtr d = OdDgSectionClip::createObject();
  d->getClipVolumePoints(pts);
  ASSERT_EQ(8u, pts.size());
  for (const OdGePoint3d& p : pts)
    EXPECT_TRUE(near(p, OdGePoint3d::kOrigin));
}

TEST_F(SectionClipVolume, TheDrawingIsTheRectangleWithCornerTicks)
{
  const struct
  {
    const char* what;
    double length, lower, upper, tick;
  } cases[] = {{"long", 10.0, 0.0, 2.0, 0.2}, {"tall", 1.0, -5.0, 5.0, 0.1}, {"backward", -10.0, 0.0, 2.0, 0.2},
               {"empty", 0.0, 0.0, 0.0, 0.0}};
  for (const auto& t : cases)
  {
    OdDgSectionClipPtr c = clipOf(OdGePoint3d(0, 0, 0), OdGeMatrix3d::kIdentity, t.length, t.lower, t.upper, 7, 9);
    dgntest::KeepingDraw draw;
    draw.traits.setLineWeight(17);
    EXPECT_TRUE(c->worldDraw(&draw)) << t.what;
    const auto& drawn = draw.drawn();
    ASSERT_EQ(12u, drawn.size()) << t.what;
    const OdGePoint3d P0(0, t.lower, 0), P1(t.length, t.lower, 0), P2(t.length, t.upper, 0), P3(0, t.upper, 0);
    const OdGePoint3d corners[4] = {P0, P1, P2, P3};
    for (int i = 0; i < 4; ++i)
    {
      // Each tick leaves its corner towards its neighbours.
      for (int k = 0; k < 2; ++k)
      {
        const auto& tick = drawn[2 * i + k];
        ASSERT_EQ(2u, tick.points.size());
        EXPECT_TRUE(near(tick.points[0], corners[i])) << t.what << i;
        EXPECT_NEAR(t.tick, tick.points[0].distanceTo(tick.points[1]), 1e-12) << t.what << i;
        const int towardX[4] = {1, 0, 3, 2}, towardY[4] = {3, 2, 1, 0};
        const OdGePoint3d toward = corners[k == 0 ? towardX[i] : towardY[i]];
        if (t.tick > 0)
          EXPECT_LT(tick.points[1].distanceTo(toward), corners[i].distanceTo(toward)) << t.what << i;
        EXPECT_TRUE(tick.normal.isEqualTo(OdGeVector3d::kZAxis)) << t.what;
        EXPECT_EQ(-1, tick.marker);
      }
    }
    // The edges join the ticks' ends.
    EXPECT_TRUE(near(drawn[8].points[0], drawn[0].points[1])) << t.what;
    EXPECT_TRUE(near(drawn[8].points[1], drawn[2].points[1])) << t.what;
    // The traits come back as they were.
    EXPECT_EQ(17, draw.traits.lineWeight()) << t.what;
  }
}

TEST_F(SectionClipVolume, TicksAreHeavyAndEdgesTakeLineStyleFour)
{
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgModelPtr model = db->models().front();
  model->setOpenMode(kDgForWrite);
  OdDgSectionClipPtr c = clipOf(OdGePoint3d(0, 0, 0), OdGeMatrix3d::kIdentity, 10, 0, 2, 0, 0);
  model->addElement(c.get());
  OdSmartPtr<OdDgLineStyleTable> styles = db->getLineStyleTable(kDgOpenForRead);
  const OdDgElementId four = styles.isNull() ? OdDgElementId() : styles->getAtEntryId(4, false);
  // Line style 4 of a drawing without styles of its own is the standard
  // "Dash Dot", which every table answers.
  OdDgLineStyleTableRecordPtr dashDot = OdDgLineStyleTableRecord::cast(four.openObject().get());
  ASSERT_FALSE(dashDot.isNull());
  EXPECT_EQ(OdString("Dash Dot"), dashDot->getName());
  TraitsNotingDraw draw;
  OdDbStub* const before = reinterpret_cast<OdDbStub*>(0x10);
  draw.traits.setLineType(before);
  c->worldDraw(&draw);
  ASSERT_EQ(12u, draw.noted().size());
  for (std::size_t i = 0; i < 8; ++i)
  {
    EXPECT_EQ(3, draw.noted()[i].first) << i;
    EXPECT_EQ(nullptr, draw.noted()[i].second) << i;
  }
  for (std::size_t i = 8; i < 12; ++i)
  {
    EXPECT_EQ(0, draw.noted()[i].first) << i;
    EXPECT_EQ(reinterpret_cast<OdDbStub*>(four.stub()), draw.noted()[i].second) << i;
  }
  EXPECT_EQ(before, draw.traits.lineType());
  // The weight a plot-style drawing gives DGN weight 3.
  const int weights[][2] = {{0, 0}, {1, 35}, {2, 48}, {3, 56}, {4, 70}, {31, 448}, {32, 32}, {-1, -1}};
  for (const auto& w : weights)
    EXPECT_EQ(w[1], odDgWeightToLineWeight(w[0])) << w[0];
  // Drawn for a plot-style drawing the ticks take that weight; on screen
  // the DGN weight itself.
  const struct
  {
    const char* what;
    OdSmartPtr<OdGiContextForDgDatabase> ctx;
    int tickWeight;
  } contexts[] = {
      {"plot style", OdSmartPtr<OdGiContextForDgDatabase>(new OdRxObjectImpl<PrintContext>(), kOdRxAttach), 56},
      {"screen", OdSmartPtr<OdGiContextForDgDatabase>(new OdRxObjectImpl<OdGiContextForDgDatabase>(), kOdRxAttach), 3}};
  for (const auto& k : contexts)
  {
    WeightNotingGeometry noted;
    OdGiBaseVectorizer v;
    noted.vectorizer = &v;
    v.setDestGeometry(&noted);
    v.setDrawContext(k.ctx.get());
    c->worldDraw(&v);
    // The eight ticks, then the four edges laid out in dashes of "Dash
    // Dot": more pieces than edges.
    ASSERT_GT(noted.weights.size(), 12u) << k.what;
    for (std::size_t i = 0; i < 8; ++i)
      EXPECT_EQ(k.tickWeight, noted.weights[i]) << k.what << i;
    for (std::size_t i = 8; i < noted.weights.size(); ++i)
      EXPECT_EQ(0, noted.weights[i]) << k.what << i;
  }
}

TEST_F(SectionClipVolume, TransformsAndUnitScalesMoveTheBox)
{
  const OdGeMatrix3d flatten = zeroedDiagonal({2});
  // Only X kept: Y is the perpendicular the geometry library gives for X.
  const OdGeMatrix3d onlyX = zeroedDiagonal({1, 2});
  const OdGeVector3d perp = OdGeVector3d::kXAxis.perpVector();
  // One column zero (X, then Y): the frame keeps the other two and makes
  // the third their cross product.
  const OdGeMatrix3d noX = zeroedDiagonal({0});
  const OdGeMatrix3d noY = zeroedDiagonal({1});
  // Only Y or only Z kept: the perpendicular the geometry library gives
  // for the one kept, and their cross product.
  const OdGeMatrix3d onlyY = zeroedDiagonal({0, 2});
  const OdGeMatrix3d onlyZ = zeroedDiagonal({0, 1});
  const OdGeVector3d perpY = OdGeVector3d::kYAxis.perpVector();
  const OdGeVector3d perpZ = OdGeVector3d::kZAxis.perpVector();
  const OdGeMatrix3d nothing = zeroedDiagonal({0, 1, 2});
  const struct
  {
    const char* what;
    OdGeMatrix3d xform;
    double unitScale; // 0: use the transform
    OdGePoint3d origin;
    double length, lower, upper, front, back;
    OdGeVector3d x, y, z;
  } cases[] = {
      {"translation", OdGeMatrix3d::translation(OdGeVector3d(5, -6, 7)), 0, OdGePoint3d(6, -4, 10), -4, -1, 2, 3, 5,
       OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, OdGeVector3d::kZAxis},
      {"uniform scale 2", OdGeMatrix3d::scaling(2.0), 0, OdGePoint3d(2, 4, 6), -8, -2, 4, 6, 10, OdGeVector3d::kXAxis,
       OdGeVector3d::kYAxis, OdGeVector3d::kZAxis},
      {"quarter turn", OdGeMatrix3d::rotation(M_PI / 2, OdGeVector3d::kZAxis), 0, OdGePoint3d(-2, 1, 3), -4, -1, 2, 3,
       5, OdGeVector3d::kYAxis, -OdGeVector3d::kXAxis, OdGeVector3d::kZAxis},
      {"flattened", flatten, 0, OdGePoint3d(1, 2, 0), -4, -1, 2, 0, 0, OdGeVector3d::kXAxis, OdGeVector3d::kYAxis,
       OdGeVector3d::kZAxis},
      {"only X kept", onlyX, 0, OdGePoint3d(1, 0, 0), -4, 0, 0, 0, 0, OdGeVector3d::kXAxis, perp,
       OdGeVector3d::kXAxis.crossProduct(perp)},
      {"X column zero", noX, 0, OdGePoint3d(0, 2, 3), 0, -1, 2, 3, 5, OdGeVector3d::kXAxis, OdGeVector3d::kYAxis,
       OdGeVector3d::kZAxis},
      {"Y column zero", noY, 0, OdGePoint3d(1, 0, 3), -4, 0, 0, 3, 5, OdGeVector3d::kXAxis, -OdGeVector3d::kYAxis,
       OdGeVector3d::kZAxis},
      {"only Y kept", onlyY, 0, OdGePoint3d(0, 2, 0), 0, -1, 2, 0, 0, perpY, OdGeVector3d::kYAxis,
       perpY.crossProduct(OdGeVector3d::kYAxis)},
      {"only Z kept", onlyZ, 0, OdGePoint3d(0, 0, 3), 0, 0, 0, 3, 5, perpZ, perpZ.crossProduct(OdGeVector3d::kZAxis),
       OdGeVector3d::kZAxis},
      {"everything flattened", nothing, 0, OdGePoint3d(0, 0, 0), 0, 0, 0, 0, 0, OdGeVector3d::kXAxis,
       OdGeVector3d::kYAxis, OdGeVector3d::kZAxis},
      {"unit scale 0.5", OdGeMatrix3d::kIdentity, 0.5, OdGePoint3d(0.5, 1, 1.5), -2, -0.5, 1, 1.5, 2.5,
       OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, OdGeVector3d::kZAxis},
  };
  for (const auto& t : cases)
  {
    OdDgSectionClipPtr c = clipOf(OdGePoint3d(1, 2, 3), OdGeMatrix3d::kIdentity, -4, -1, 2, 3, 5);
    if (t.unitScale != 0)
      ASSERT_EQ(eOk, c->applyUnitScale(t.unitScale)) << t.what;
    else
      ASSERT_EQ(eOk, c->transformBy(t.xform)) << t.what;
    EXPECT_TRUE(near(c->getOrigin(), t.origin)) << t.what;
    EXPECT_NEAR(t.length, c->getLength(), 1e-9) << t.what;
    EXPECT_NEAR(t.lower, c->getLowerOffset(), 1e-9) << t.what;
    EXPECT_NEAR(t.upper, c->getUpperOffset(), 1e-9) << t.what;
    EXPECT_NEAR(t.front, c->getFrontDepth(), 1e-9) << t.what;
    EXPECT_NEAR(t.back, c->getBackDepth(), 1e-9) << t.what;
    const OdGeMatrix3d r = c->getRotation();
    EXPECT_TRUE((r * OdGeVector3d::kXAxis).isEqualTo(t.x, OdGeTol(1e-9))) << t.what;
    EXPECT_TRUE((r * OdGeVector3d::kYAxis).isEqualTo(t.y, OdGeTol(1e-9))) << t.what;
    EXPECT_TRUE((r * OdGeVector3d::kZAxis).isEqualTo(t.z, OdGeTol(1e-9))) << t.what;
  }
}

TEST_F(SectionClipVolume, TheDrawingsClipsAgreeWithWhatTheyStore)
{
  FILE* f = std::fopen(kClipFile.c_str(), "rb");
  if (!f)
    GTEST_SKIP() << "no test drawing " << kClipFile;
  std::fclose(f);
  OdDgDatabasePtr db = services->readFile(OdString(kClipFile));
  std::map<OdUInt64, OdDgSectionClipPtr> clips = clipsOf(db.get());
  ASSERT_EQ(7u, clips.size());
  int flags7F = 0, flags3F = 0, named = 0, flat = 0;
  for (const auto& [handle, c] : clips)
  {
    const std::string what = "clip " + std::to_string(handle);
    // The body after the header: eight zero bytes.
    const OdDgByteArray& record = c->recordBytes();
    const std::size_t head = c->displayHeader().size();
    ASSERT_GE(record.size(), head + 8) << what;
    for (std::size_t i = head; i < head + 8; ++i)
      EXPECT_EQ(0, record[i]) << what;
    std::vector<OdDgXAttributeEntry> data = c->getXAttributes(OdDgSectionClipDataXAttribute::kHandlerId);
    std::vector<OdDgXAttributeEntry> ext = c->getXAttributes(OdDgSectionClipDataExtXAttribute::kHandlerId);
    ASSERT_EQ(1u, data.size()) << what;
    ASSERT_EQ(1u, ext.size()) << what;
    EXPECT_EQ(112u, data[0].data.size()) << what;
    EXPECT_EQ(48u, ext[0].data.size()) << what;
    const OdUInt32 word = (c->getAuxiliaryFlag() ? 0x40 : 0) | (c->getClipStart() ? 1 : 0) |
                          (c->getClipEnd() ? 2 : 0) | (c->getClipFront() ? 4 : 0) | (c->getClipBack() ? 8 : 0) |
                          (c->getClipUpper() ? 0x10 : 0) | (c->getClipLower() ? 0x20 : 0);
    flags7F += word == 0x7F;
    flags3F += word == 0x3F;
    named += c->getName() == OdString("Unnamed");
    flat += std::fabs(c->getFrontDepth() - c->getBackDepth()) <= 1e-10;
    // The drawing covers what the clip's stored range says.
    // Clips are stored invisible, so the view's extents pass them by: the
    // drawing itself is measured.
    dgntest::KeepingDraw draw(kOdGiForExtents);
    c->worldDraw(&draw);
    OdGeExtents3d drawn;
    for (const auto& p : draw.drawn())
      for (const OdGePoint3d& q : p.points)
        drawn.addPoint(q);
    ASSERT_FALSE(draw.drawn().empty()) << what;
    double range[6];
    c->displayHeader().getRange(range);
    for (int i = 0; i < 3; ++i)
    {
      EXPECT_NEAR(range[i], drawn.minPoint()[i], 1.0) << what << " axis " << i;
      EXPECT_NEAR(range[3 + i], drawn.maxPoint()[i], 1.0) << what << " axis " << i;
    }
  }
  EXPECT_EQ(5, flags7F);
  EXPECT_EQ(2, flags3F);
  EXPECT_EQ(4, named);
  EXPECT_EQ(5, flat);

  ASSERT_TRUE(clips.count(0xA872));
  const OdDgSectionClipPtr& c = clips[0xA872];
  EXPECT_TRUE(near(c->getOrigin(), OdGePoint3d(-54776.0527, 75000, 140000), 1e-3));
  EXPECT_NEAR(340772.264, c->getLength(), 1e-3);
  EXPECT_NEAR(144776.0527, c->getUpperOffset(), 1e-3);
  EXPECT_NEAR(-144776.0527, c->getLowerOffset(), 1e-3);
  EXPECT_NEAR(104776.0527, c->getFrontDepth(), 1e-3);
  EXPECT_NEAR(104776.0527, c->getBackDepth(), 1e-3);

  // Rebuilt from its values, each clip's X-attributes are the stored ones
  // (under the stored ids, 0); the end of the section line, computed anew
  // from origin, length and direction, may differ in its last bit, which
  // is why a clip is rewritten only when a value changes.
  int lastBit = 0;
  for (const auto& [handle, c0] : clips)
  {
    OdDgSectionClipPtr rebuilt = OdDgSectionClip::createObject();
    rebuilt->setOpenMode(kDgForWrite);
    rebuilt->setXAttributeSet(c0->xAttributeSet());
    ASSERT_EQ(eOk, rebuilt->setClipStart(c0->getClipStart()));
    for (OdUInt32 handler : {OdDgSectionClipDataXAttribute::kHandlerId, OdDgSectionClipDataExtXAttribute::kHandlerId})
    {
      const std::vector<OdDgXAttributeEntry> was = c0->getXAttributes(handler), now = rebuilt->getXAttributes(handler);
      ASSERT_EQ(1u, now.size()) << handle;
      EXPECT_EQ(was[0].xAttributeId, now[0].xAttributeId) << handle << " handler " << handler;
      if (handler == OdDgSectionClipDataXAttribute::kHandlerId)
        EXPECT_EQ(was[0].data, now[0].data) << handle;
      else
        lastBit += was[0].data != now[0].data;
    }
    const OdGePoint3d end0 = OdGePoint3d::kOrigin + OdDgSectionClipDataExtXAttributePtr(
        dynamic_cast<OdDgSectionClipDataExtXAttribute*>(c0->getXAttributeObjects(OdDgSectionClipDataExtXAttribute::kHandlerId)[0].get()))->getExtVector2();
    const OdGePoint3d end1 = OdGePoint3d::kOrigin + OdDgSectionClipDataExtXAttributePtr(
        dynamic_cast<OdDgSectionClipDataExtXAttribute*>(rebuilt->getXAttributeObjects(OdDgSectionClipDataExtXAttribute::kHandlerId)[0].get()))->getExtVector2();
    EXPECT_LE(end0.distanceTo(end1), 1e-9) << handle;
  }
  EXPECT_EQ(1, lastBit);

  // Written again, every clip comes back byte for byte.
  const std::string path = "/tmp/vt_dgn_clipfile_" + std::to_string(getpid()) + ".dgn";
  db->writeFile(OdString(path));
  OdDgDatabasePtr back = services->readFile(OdString(path));
  std::remove(path.c_str());
  std::map<OdUInt64, OdDgSectionClipPtr> again = clipsOf(back.get());
  ASSERT_EQ(clips.size(), again.size());
  for (const auto& [handle, c0] : clips)
  {
    ASSERT_TRUE(again.count(handle)) << handle;
    EXPECT_EQ(c0->recordBytes(), again[handle]->recordBytes()) << handle;
    EXPECT_EQ(c0->xAttributeSet(), again[handle]->xAttributeSet()) << handle;
  }
}
