// Drawing reference attachments: the model shown is drawn once under the
// attachment's placement, nested attachments stop at their nest depth and
// at cycles, and every change to the drawing is given back, also when the
// drawing fails.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../dgn_testkit/DgRecordingDraw.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "displaystyles/DgDisplayStyleTable.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "elements/DgGradientFill.h"
#include "elements/DgRecordOnlyElements.h"
#include "groups/DgNamedGroup.h"
#include "geometry/DgLinearElements.h"
#include "models/DgModelOperations.h"
#include "models/DgModelRecord.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "OdGiBaseVectorizer.h"
#include "OdGiConveyorGeometry.h"
#include "OdGsDevice.h"
#include "OdRxObjectImpl.h"
#include "geometry/DgColorTableElement.h"
#include "models/DgReferenceMerge.h"
#include "references/DgReferenceAttachment.h"
#include "references/DgReferenceClip.h"
#include "references/DgReferenceDraw.h"
#include "references/DgReferenceRecord.h"
#include "references/DgReferencedFiles.h"
#include "symbology/DgGiAuxDataForDgDatabase.h"

#include "ReferenceTestKit.h"
#include <unistd.h>
#include <algorithm>
#include <map>

namespace fs = std::filesystem;

namespace
{
// Traits that keep the drawing data, the draw flags and the palettes.
class Traits : public dgntest::KeepingTraits
{
public:
  OdGiAuxiliaryDataPtr data;
  int palettes = 0;
  OdUInt32 lock = 0;
  double typeScale = 1.0;
  OdDbStub* plotStyle = nullptr;
  OdDbStub* style = nullptr;
  OdDbStub* plotStyleName() const override { return plotStyle; }
  void setVisualStyleId(OdDbStub* id) override { style = id; }
  OdDbStub* visualStyleId() const override { return style; }
  void setAuxData(OdGiAuxiliaryData* d) override { data = d; }
  OdGiAuxiliaryData* auxData() const override { return data.get(); }
  void pushPalette(const OdGiPalette*) override { ++palettes; }
  void popPalette() override { --palettes; }
  void setLockFlags(OdUInt32 f) override { lock = f; }
  OdUInt32 lockFlags() const override { return lock; }
  void setLineTypeScale(double s) override { typeScale = s; }
};

class Draw;

// Keeps what is drawn and, for each line, the drawing data and draw flags
// in force; counts the clips; fails on a chosen drawable.
class Geometry : public dgntest::RecordingGeometry
{
public:
  Draw* drawing = nullptr;
  int clips = 0;
  int maxClips = 0;
  const OdGiDrawable* failOn = nullptr;
  struct Seen
  {
    double length;
    OdGiAuxDataForDgDatabasePtr data;
    OdUInt32 flags;
    std::size_t transforms;
  };
  std::vector<Seen> lines;
  std::function<void()> onLine;
  void pushClipBoundary(OdGiClipBoundary*, OdGiAbstractClipBoundary*) override { maxClips = std::max(maxClips, ++clips); }
  void pushClipBoundary(OdGiClipBoundary*) override { maxClips = std::max(maxClips, ++clips); }
  void popClipBoundary() override { --clips; }
  void polyline(OdInt32 n, const OdGePoint3d* v, const OdGeVector3d* normal, const OdGeVector3d* e,
                OdGiSelectionMarker marker) override;
  void draw(const OdGiDrawable* d) override
  {
    if (d && d == failOn)
      throw OdError(eInvalidInput);
    RecordingGeometry::draw(d);
  }
};

class Draw : public OdGiWorldDraw
{
public:
  Draw() { geometryImpl.owner = this, geometryImpl.drawing = this; }
  OdGiWorldGeometry& geometry() const override { return geometryImpl; }
  OdGiGeometry& rawGeometry() const override { return geometryImpl; }
  OdGiSubEntityTraits& subEntityTraits() const override { return traits; }
  OdGiRegenType regenType() const override { return regen; }
  double deviation(OdGiDeviationType, const OdGePoint3d&) const override { return 1e-3; }
  OdGiContext* context() const override { return ctx; }
  OdGiContext* ctx = nullptr;
  mutable Geometry geometryImpl;
  mutable Traits traits;
  OdGiRegenType regen = kOdGiStandardDisplay;
  const std::vector<dgntest::DrawnPrimitive>& drawn() const { return geometryImpl.drawn; }
};

void Geometry::polyline(OdInt32 n, const OdGePoint3d* v, const OdGeVector3d* normal, const OdGeVector3d* e,
                        OdGiSelectionMarker marker)
{
  RecordingGeometry::polyline(n, v, normal, e, marker);
  if (n >= 2)
    lines.push_back({v[n - 1].x - v[0].x, OdGiAuxDataForDgDatabase::fromSubEntityTraits(&drawing->traits),
                     drawing->traits.flags, transforms.size()});
  if (onLine)
    onLine();
}

// A host file in memory: model "Model" and model "Other", each with one
// line of its own length, and attachments between them.
class ReferenceDraw : public reftest::HostTest
{
protected:
  OdDgModelPtr other;

  void SetUp() override
  {
    HostTest::SetUp();
    other = addModel("Other");
    addLine(host.get(), 10);
    addLine(other.get(), 20);
  }

  static void addLine(OdDgModel* m, double length)
  {
    OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
    line->setStartPoint(OdGePoint3d(0, 0, 0));
    line->setEndPoint(OdGePoint3d(length, 0, 0));
    m->addElement(line.get());
  }

  // An attachment in `in` of the model named `model` of this file (empty:
  // the default model).
  static OdDgElementPtr attach(OdDgModel* in, const char* model, OdUInt16 nestDepth, OdUInt32 flags2 = 1u << 1,
                               double scale = 1.0)
  {
    OdDgReferenceFields f;
    f.flags2 = flags2;
    f.nestDepth = nestDepth;
    f.scale = scale;
    OdDgElementPtr a = odDgNewReferenceAttachment(f);
    if (model)
      a->setStringLinkageText(kDgRefModelName, OdString(model));
    in->addElement(a.get());
    return a;
  }

  static std::vector<double> lengths(const Draw& d)
  {
    std::vector<double> out;
    for (const Geometry::Seen& s : d.geometryImpl.lines)
      out.push_back(std::round(s.length));
    return out;
  }
};
} // namespace

TEST(ReferenceUnits, StoredCodesDecodeByTheirBitsAndEncodeByTheTable)
{
  const struct
  {
    OdUInt16 code;
    int units;
  } decoded[] = {{0xFFFF, 0}, {1001, 1}, {1002, 2}, {1000, 3}, {2150, 4}, {2125, 5}, {2109, 6}, {2075, 7},
                 {2050, 8},   {1175, 9}, {1255, 10}, {1125, 11}, {1100, 12}, {1075, 13}, {1040, 14},
                 // Codes read by their family bits: other codes of a family
                 // name the same unit, unknown ones none.
                 {0x0300 | 1, 1}, {0x0800 | 0x20, 0}, {0x0400 | 0x70, 0}, {0x0303, 0}, {0, 0}, {5, 0}};
  for (const auto& c : decoded)
    EXPECT_EQ(odDgReferenceUnitsFromCode(c.code), c.units) << c.code;
  for (int units = 1; units <= 14; ++units)
    EXPECT_EQ(odDgReferenceUnitsFromCode(odDgReferenceUnitsToCode(units)), units);
  for (int outside : {0, -1, 15, 100})
    EXPECT_EQ(odDgReferenceUnitsToCode(outside), 0xFFFF);
  const struct
  {
    int units;
    double metres;
  } lengths[] = {{0, 1}, {1, 1}, {2, 0.1}, {3, 1}, {4, 1e-6}, {5, 0.001}, {6, 0.01}, {7, 1}, {8, 1000},
                 {9, 2.54e-8}, {10, 2.54e-5}, {11, 0.0254}, {12, 0.3048}, {13, 0.9144}, {14, 1609.344}, {15, 1}, {-3, 1}};
  for (const auto& c : lengths)
    EXPECT_DOUBLE_EQ(odDgReferenceUnitsToMetres(c.units), c.metres) << c.units;
}

TEST_F(ReferenceDraw, UnitsAndLineStyleScaleModeAreStoredInTheRecord)
{
  OdDgElementPtr e = attach(host.get(), "Other", 1, (1u << 1) | (1u << 5));
  OdDgReferenceAttachmentHeader* a = static_cast<OdDgReferenceAttachmentHeader*>(e.get());
  a->setReferenceUnits(12);
  EXPECT_EQ(OdDgReferenceAttachment(*a).fields().unitsCode, 1100);
  EXPECT_EQ(a->getReferenceUnits(), 12);
  a->setReferenceUnits(40);
  EXPECT_EQ(OdDgReferenceAttachment(*a).fields().unitsCode, 0xFFFF);
  EXPECT_EQ(a->getReferenceUnits(), 0);
  for (int mode : {0, 1, 2, 3, 6})
  {
    a->setLineStyleScaleMode(mode);
    EXPECT_EQ(a->getLineStyleScaleMode(), mode & 3);
    EXPECT_EQ(OdDgReferenceAttachment(*a).fields().flags2 & 0x3FFFFFFFu, (1u << 1) | (1u << 5));
  }
}

TEST_F(ReferenceDraw, NestedAttachmentsGoAsDeepAsTheOuterOnesLetThemAndStopAtTheRepeatedModel)
{
  // Default shows Other through A; Other shows Default through B.
  const struct
  {
    OdUInt16 depthA, depthB;
    std::vector<double> drawn;
  } cases[] = {
    {0, 5, {20}},             // only the referenced model itself
    {1, 5, {20, 10}},         // one level further
    {5, 0, {20, 10}},         // B's own depth stops what B's model holds
    {5, 5, {20, 10, 20}},     // Other again, then the model of the outermost host repeats
    {99, 99, {20, 10, 20}},
  };
  for (const auto& c : cases)
  {
    SetUp();
    OdDgElementPtr a = attach(host.get(), "Other", c.depthA);
    attach(other.get(), "Model", c.depthB);
    Draw d;
    EXPECT_TRUE(a->worldDraw(&d));
    EXPECT_EQ(lengths(d), c.drawn) << c.depthA << " " << c.depthB;
    // Each level pushed and popped its placement.
    EXPECT_TRUE(d.geometryImpl.transforms.empty());
    for (std::size_t i = 0; i < d.geometryImpl.lines.size(); ++i)
    {
      ASSERT_FALSE(d.geometryImpl.lines[i].data.isNull());
      EXPECT_EQ(d.geometryImpl.lines[i].data->getReferenceCount(), i + 1);
      EXPECT_EQ(d.geometryImpl.lines[i].transforms, i + 1);
    }
    EXPECT_TRUE(d.traits.data.isNull());
    EXPECT_EQ(d.traits.flags, 0u);
  }
}

TEST_F(ReferenceDraw, AnAttachmentOfItsOwnHostModelDrawsItOnceAndMarksItsDrawing)
{
  OdDgElementPtr self = attach(host.get(), nullptr, 5);
  OdDgElementPtr shown = attach(host.get(), "Other", 5);
  Draw d;
  EXPECT_TRUE(self->worldDraw(&d));
  // The host model once (its own line, then Other through its second
  // attachment), the self attachment inside it refused.
  EXPECT_EQ(lengths(d), (std::vector<double>{10, 20}));
  ASSERT_EQ(d.geometryImpl.lines.size(), 2u);
  EXPECT_EQ(d.geometryImpl.lines[0].flags, 0x40u);
  EXPECT_EQ(d.geometryImpl.lines[1].flags, 0x40u | 0x20u);
  EXPECT_EQ(d.traits.flags, 0u);
  Traits t;
  EXPECT_EQ(self->setAttributes(&t), 1u);
  EXPECT_EQ(shown->setAttributes(&t), 5u);
}

TEST_F(ReferenceDraw, DisplayAndNestedFollowSwitchesDecideWhatIsDrawn)
{
  // Hidden at top level: nothing at all.
  OdDgElementPtr hidden = attach(host.get(), "Other", 5, 0);
  Draw d1;
  EXPECT_TRUE(hidden->worldDraw(&d1));
  EXPECT_TRUE(d1.drawn().empty());
  // Not followed when nested (second word bit 19): drawn at top level, not
  // inside another attachment. The first attachment goes before its
  // database does.
  hidden.release();
  SetUp();
  OdDgElementPtr a = attach(host.get(), "Other", 5);
  OdDgElementPtr b = attach(other.get(), "Model", 5, (1u << 1) | (1u << 19));
  Draw d2;
  a->worldDraw(&d2);
  EXPECT_EQ(lengths(d2), (std::vector<double>{20}));
  Draw d3;
  b->worldDraw(&d3);
  EXPECT_EQ(lengths(d3), (std::vector<double>{10, 20}));
}

TEST_F(ReferenceDraw, AnOverrideOfTheOuterAttachmentHidesTheNestedOne)
{
  OdDgElementPtr a = attach(host.get(), "Other", 5);
  OdDgElementPtr b = attach(other.get(), "Model", 5);
  OdDgReferenceOverridePtr over = OdDgReferenceOverride::createObject();
  ASSERT_EQ(over->setPath({b->elementId().getHandle()}), eOk);
  over->setDisplay(false, true);
  static_cast<OdDgReferenceAttachmentHeader*>(a.get())->add(over.get());
  Draw d;
  a->worldDraw(&d);
  EXPECT_EQ(lengths(d), (std::vector<double>{20}));
  // Shown again once the override no longer overrides the display.
  over->setDisplayOverridden(false);
  Draw again;
  a->worldDraw(&again);
  EXPECT_EQ(lengths(again), (std::vector<double>{20, 10, 20}));
}

TEST_F(ReferenceDraw, AFailingDrawingGivesBackTransformsClipsDataAndFlags)
{
  OdDgElementPtr a = attach(host.get(), "Other", 5);
  OdDgReferenceAttachmentHeader* header = static_cast<OdDgReferenceAttachmentHeader*>(a.get());
  // A clipped attachment: a square around the referenced line.
  ASSERT_EQ(header->setClipPointsCount(5), eOk);
  const OdGePoint2d square[] = {{-1, -1}, {30, -1}, {30, 1}, {-1, 1}, {-1, -1}};
  for (OdUInt32 i = 0; i < 5; ++i)
    header->setClipPoint(i, square[i]);
  OdGiAuxDataForDgDatabasePtr outer = OdGiAuxDataForDgDatabase::createForDatabase(db.get());
  for (bool fail : {false, true})
  {
    Draw d;
    d.traits.data = outer;
    d.traits.flags = 0x3;
    d.geometryImpl.failOn = fail ? other.get() : nullptr;
    if (fail)
      EXPECT_THROW(a->worldDraw(&d), OdError);
    else
      EXPECT_TRUE(a->worldDraw(&d));
    EXPECT_EQ(d.geometryImpl.maxClips, 1);
    EXPECT_EQ(d.geometryImpl.clips, 0);
    EXPECT_TRUE(d.geometryImpl.transforms.empty());
    EXPECT_EQ(d.traits.data.get(), outer.get());
    EXPECT_EQ(d.traits.flags, 0x3u);
    EXPECT_EQ(d.traits.palettes, 0);
    // The outer data never sees the nested chain.
    EXPECT_TRUE(outer->isElementStackEmpty());
  }
}

TEST_F(ReferenceDraw, TheNestedDataCarriesScaleNumberAndSwitches)
{
  // A scale of 0 (as a damaged record may hold) counts as 1 where the
  // drawing divides by it.
  OdDgElementPtr a = attach(host.get(), "Other", 5, 1u << 1, 0.0);
  host->setLineStyleScale(4.0);
  Draw d;
  a->worldDraw(&d);
  ASSERT_EQ(d.geometryImpl.lines.size(), 1u);
  const OdGiAuxDataForDgDatabasePtr seen = d.geometryImpl.lines[0].data;
  EXPECT_DOUBLE_EQ(seen->getScale(), 4.0);
  EXPECT_FALSE(seen->excludeLayoutReferences());
  EXPECT_EQ(seen->getReferenceValue(), 0);
  EXPECT_EQ(seen->getTransparency() & 0xFF, 255u);
  bool usedContext = true;
  OdDgElementPtr byScale = attach(host.get(), "Other", 5, (1u << 1) | (1u << 3), 0.0);
  const double s = odDgReferenceLineStyleScale(*byScale, nullptr, usedContext);
  EXPECT_DOUBLE_EQ(s, 1.0);
  EXPECT_FALSE(usedContext);
}

TEST(ReferencePlacement, ACollapsedAxisIsRebuiltFromTheOthers)
{
  const struct
  {
    OdGeVector3d x, y, z;
    OdGeVector3d wantX, wantY, wantZ;
  } cases[] = {
    {{2, 0, 0}, {0, 3, 0}, {0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {0, 0, 6}},
    {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    {{1, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    // Parallel axes alone are kept as they are.
    {{1, 0, 0}, {2, 0, 0}, {0, 0, 1}, {1, 0, 0}, {2, 0, 0}, {0, 0, 1}},
  };
  for (const auto& c : cases)
  {
    OdGeMatrix3d m;
    m.setCoordSystem(OdGePoint3d(), c.x, c.y, c.z);
    OdGePoint3d o;
    OdGeVector3d x, y, z;
    odDgRepairReferenceTransformation(m).getCoordSystem(o, x, y, z);
    EXPECT_TRUE(x.isEqualTo(c.wantX)) << x.x << " " << x.y << " " << x.z;
    EXPECT_TRUE(y.isEqualTo(c.wantY)) << y.x << " " << y.y << " " << y.z;
    EXPECT_TRUE(z.isEqualTo(c.wantZ)) << z.x << " " << z.y << " " << z.z;
  }
}

TEST(ReferencePalette, AdjustmentsChangeEveryEntryAsTheSwitchesSay)
{
  const OdUInt32 grey = 0x00C8C8C8, red = 0x000000C8;
  const struct
  {
    double value, saturation, hue;
    bool absolute, replace;
    OdUInt32 in;
    double wantH, wantS, wantV;
  } cases[] = {
    {50, 100, 0, false, false, grey, 0, 0, 100 / 255.0},
    {50, 100, 0, true, false, grey, 0, 0, 0.5},
    {100, 30, 120, false, true, red, 120, 0.5, 200 / 255.0}, // a replaced hue keeps half its saturation
    {100, 30, 0, false, false, red, 0, 0.3, 200 / 255.0},
    {100, 100, 240, false, true, red, 240, 1, 200 / 255.0},
  };
  for (const auto& c : cases)
  {
    std::vector<OdUInt32> palette(256, c.in);
    const double adjustment[3] = {c.value, c.saturation, c.hue};
    odDgAdjustReferencePalette(palette, adjustment, c.absolute, c.replace);
    double hsv[3];
    odDgRgbToHsv(hsv, palette[7]);
    EXPECT_NEAR(hsv[0], c.wantH, 1.0);
    EXPECT_NEAR(hsv[1], c.wantS, 0.01);
    EXPECT_NEAR(hsv[2], c.wantV, 0.01);
  }
}

TEST_F(ReferenceDraw, APaletteIsPushedOnlyWhenTheFileSwitchAndModeAllowIt)
{
  OdDgElementPtr plain = attach(host.get(), "Other", 5);
  OdDgElementPtr adjusted = attach(host.get(), "Other", 5, (1u << 1) | (2u << 20));
  Draw d;
  std::vector<OdUInt32> palette;
  EXPECT_TRUE(odDgReferencePalette(*plain, nullptr, &d, palette));
  EXPECT_EQ(palette.size(), 256u);
  // Mode 2 without a colour adjustment: no palette of its own.
  EXPECT_FALSE(odDgReferencePalette(*adjusted, nullptr, &d, palette));
  // Not for extents, not with the host's switch off.
  d.regen = kOdGiForExtents;
  EXPECT_FALSE(odDgReferencePalette(*plain, nullptr, &d, palette));
  d.regen = kOdGiStandardDisplay;
  services->setUseReferencePalette(false);
  EXPECT_FALSE(odDgReferencePalette(*plain, nullptr, &d, palette));
  services->setUseReferencePalette(true);
}

TEST_F(ReferenceDraw, AChainWithoutHandlesHasNothingGoverningIt)
{
  // Attachments outside any database: the chain keeps no handles.
  OdDgElementPtr first = odDgNewReferenceAttachment(OdDgReferenceFields());
  OdDgElementPtr second = odDgNewReferenceAttachment(OdDgReferenceFields());
  OdGiAuxDataForDgDatabasePtr data = OdGiAuxDataForDgDatabase::createForDatabase(db.get());
  data->pushReferenceAttachment(first.get(), false);
  data->pushReferenceAttachment(second.get(), false);
  OdDgNestedReferenceContext context(data.get(), 0, nullptr);
  EXPECT_TRUE(context.isDisplayed());
  EXPECT_TRUE(context.overrideId().isNull());
  EXPECT_TRUE(context.handlePath().empty());
}

// ---------------------------------------------------------------------------
// The test data

namespace
{
fs::path corpus(const char* name) { return fs::path(VT_TESTDATA) / "dgn" / "v8" / "mspython" / name; }

std::vector<OdDgElementPtr> attachmentsOf(OdDgDatabase* db)
{
  std::vector<OdDgElementPtr> out;
  for (const OdDgModelPtr& m : db->models())
    for (const OdDgElementId& id : m->controlElementIds())
    {
      OdDgElementPtr e = id.openObject();
      if (!e.isNull() && e->getElementType() == 100)
        out.push_back(e);
    }
  return out;
}

std::vector<std::string> textsOf(const Draw& d, std::size_t minTransforms)
{
  std::vector<std::string> out;
  for (const dgntest::DrawnPrimitive& p : d.drawn())
    if (p.kind == "text" && static_cast<std::size_t>(p.transforms) >= minTransforms)
      out.push_back(p.text);
  std::sort(out.begin(), out.end());
  return out;
}

class ReferenceCorpus : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  fs::path dir;
  void SetUp() override
  {
    if (!fs::is_directory(corpus("")))
      GTEST_SKIP() << "no DGN V8 test data below " << VT_TESTDATA;
    dir = fs::temp_directory_path() / ("vt_refdraw_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override
  {
    if (!dir.empty())
      fs::remove_all(dir);
  }
  OdDgDatabasePtr read(const fs::path& path)
  {
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path.string().c_str()));
    return db;
  }
};
} // namespace

TEST_F(ReferenceCorpus, LeadersAttachmentsOfItsOwnModelsDrawTheModelOnceAtTheirScale)
{
  OdDgDatabasePtr db = read(corpus("leader.dgn"));
  // The sheet shows the file's own models through twenty attachments; the
  // file holds model "D", which one of them names, and none of the names
  // of the others, which therefore show nothing.
  OdDgModelPtr d;
  for (const OdDgModelPtr& m : db->models())
    if (m->getName() == OdString(L"D"))
      d = m;
  ASSERT_FALSE(d.isNull());
  Draw direct;
  d->worldDraw(&direct);
  ASSERT_FALSE(direct.drawn().empty());
  std::map<std::string, int> want;
  for (const dgntest::DrawnPrimitive& p : direct.drawn())
    ++want[p.kind + std::to_string(p.transforms + 1)];
  std::size_t own = 0, shown = 0;
  for (const OdDgElementPtr& a : attachmentsOf(db.get()))
  {
    if (!OdDgReferenceAttachment(*a).getFileName().isEmpty())
      continue;
    ++own;
    Draw drawn;
    EXPECT_TRUE(a->worldDraw(&drawn));
    EXPECT_TRUE(drawn.geometryImpl.transforms.empty());
    OdDgModelPtr referenced = odDgReferenceGetReferencedModel(*a);
    if (referenced.isNull())
    {
      EXPECT_TRUE(drawn.drawn().empty());
      continue;
    }
    ++shown;
    EXPECT_EQ(referenced->elementId(), d->elementId());
    // Once: every primitive of the model, each under one more placement.
    std::map<std::string, int> got;
    for (const dgntest::DrawnPrimitive& p : drawn.drawn())
      ++got[p.kind + std::to_string(p.transforms)];
    EXPECT_EQ(got, want);
    // At its scale: where the model draws a point, the attachment draws it
    // through its placement, which scales by its effective scale.
    const OdGeMatrix3d m = odDgReferenceDrawPlacement(*a, *d, true);
    EXPECT_NEAR(m.getCsXAxis().length(), odDgReferenceGetEffectiveScale(*a), 1e-9);
    ASSERT_EQ(drawn.drawn().size(), direct.drawn().size());
    for (std::size_t i = 0; i < direct.drawn().size(); ++i)
      if (!direct.drawn()[i].points.empty() && direct.drawn()[i].kind == "polyline")
      {
        const OdGePoint3d at = OdGePoint3d(direct.drawn()[i].points[0]).transformBy(m);
        EXPECT_TRUE(at.isEqualTo(drawn.drawn()[i].points[0], OdGeTol(1e-6 * (1 + at.asVector().length()))));
        break;
      }
  }
  EXPECT_EQ(own, 20u);
  EXPECT_EQ(shown, 1u);
}

TEST_F(ReferenceCorpus, TheSelfReferenceOfRasterOverridesStopsAtTheCycleAndTheChainGoesOneLevel)
{
  OdDgDatabasePtr db = read(corpus("RasterOverrides.dgn"));
  std::size_t seen = 0;
  for (const OdDgElementPtr& a : attachmentsOf(db.get()))
  {
    const OdString name = OdDgReferenceAttachment(*a).getModelName();
    Draw d;
    EXPECT_TRUE(a->worldDraw(&d));
    EXPECT_TRUE(d.geometryImpl.transforms.empty());
    int deepest = 0;
    for (const dgntest::DrawnPrimitive& p : d.drawn())
      deepest = std::max(deepest, p.transforms);
    if (name == OdString(L"self_ref"))
    {
      ++seen;
      // The model of its own host once; the same attachment met inside
      // it is refused.
      EXPECT_LE(deepest, 1);
      OdGiAuxDataForDgDatabasePtr data = OdGiAuxDataForDgDatabase::createForDatabase(db.get());
      data->pushReferenceAttachment(a.get(), true);
      OdDgModelPtr host = odDgReferenceHostModel(*a);
      EXPECT_TRUE(odDgCheckReferenceNesting(*a, data.get(), host.get(), host.get()));
      data->pushReferenceAttachment(a.get(), true);
      EXPECT_FALSE(odDgCheckReferenceNesting(*a, data.get(), host.get(), host.get()));
    }
    else if (name == OdString(L"ref_1"))
    {
      ++seen;
      // ref_1 shows ref_2 in turn: one level further, as its depth says.
      EXPECT_EQ(deepest, d.drawn().empty() ? 0 : 2);
    }
  }
  EXPECT_EQ(seen, 2u);
}

TEST_F(ReferenceCorpus, ReferenceShowsTagsBesideItAndNothingWithoutIt)
{
  fs::copy_file(corpus("Reference.dgn"), dir / "Reference.dgn");
  for (bool beside : {true, false})
  {
    SCOPED_TRACE(beside);
    if (beside)
      fs::copy_file(corpus("tags.dgn"), dir / "tags.dgn", fs::copy_options::overwrite_existing);
    else
      fs::remove(dir / "tags.dgn");
    OdDgDatabasePtr db = read(dir / "Reference.dgn");
    std::size_t carole = 0;
    for (const OdDgElementPtr& a : attachmentsOf(db.get()))
    {
      if (OdDgReferenceAttachment(*a).getLogicalName() != OdString(L"Tag"))
        continue;
      Draw d;
      EXPECT_NO_THROW(EXPECT_TRUE(a->worldDraw(&d)));
      if (!beside)
      {
        EXPECT_TRUE(d.drawn().empty());
        continue;
      }
      OdDgModelPtr referenced = odDgReferenceGetReferencedModel(*a);
      ASSERT_FALSE(referenced.isNull());
      const OdGeMatrix3d m = odDgReferenceDrawPlacement(*a, *referenced, true);
      const OdGePoint3d origin = OdGePoint3d(14646.85, 30433.55, 0).transformBy(m);
      EXPECT_NEAR(origin.x, 64646.85, 0.01);
      EXPECT_NEAR(origin.y, 180433.55, 0.01);
      // The tag draws its value where tags.dgn drawn for itself puts it,
      // moved by the master origin.
      for (const dgntest::DrawnPrimitive& p : d.drawn())
        if (p.kind == "text" && p.text == "Carole")
        {
          ++carole;
          EXPECT_GT(p.points[0].x, 60000.0);
          EXPECT_GT(p.points[0].y, 175000.0);
        }
    }
    EXPECT_EQ(carole, beside ? 1u : 0u);
  }
}


namespace
{
// Every point a vectorizer hands over, in world coordinates.
class PointSink : public OdGiGeometrySimplifier
{
public:
  std::vector<OdGePoint3d> all;
  void polylineOut(OdInt32 n, const OdGePoint3d* v) override { add(n, v); }
  void polygonOut(OdInt32 n, const OdGePoint3d* v, const OdGeVector3d*) override { add(n, v); }
  void add(OdInt32 n, const OdGePoint3d* v)
  {
    all.insert(all.end(), v, v + n);
  }
};

} // namespace

TEST_F(ReferenceCorpus, ClippedAnnotationAttachmentsDrawInsideTheirLoops)
{
  OdDgDatabasePtr db = read(corpus("AnnotationAttachment_Section_Plan_Elevantion.dgn"));
  std::size_t clipped = 0, drawnInside = 0;
  for (const OdDgElementPtr& a : attachmentsOf(db.get()))
  {
    const OdDgReferenceAttachment ref(*a);
    if (ref.getClipPointCount() != 5)
      continue;
    ++clipped;
    // The clip pushed around the model, and popped after it.
    Draw unclipped;
    EXPECT_TRUE(a->worldDraw(&unclipped));
    EXPECT_EQ(unclipped.geometryImpl.maxClips, 1);
    EXPECT_EQ(unclipped.geometryImpl.clips, 0);

    // The loops in their plane, and world points taken into that plane.
    OdDgModelPtr referenced = odDgReferenceGetReferencedModel(*a);
    ASSERT_FALSE(referenced.isNull());
    const OdGeMatrix3d placement = odDgReferenceDrawPlacement(*a, *referenced, true);
    OdGiClipBoundary clip;
    OdGiComplexClipBoundary loops;
    ASSERT_TRUE(odDgGetReferenceClipBoundary(*a, clip, loops, !ref.getFlag2Bit(7), nullptr, false, 1e-6, placement));
    // A plane the top view sees edge-on clips everything away there.
    const OdGeVector3d normal = (placement * clip.m_xInverseBlockRefXForm).getCsZAxis().normal();
    const bool facing = std::fabs(normal.z) > 1e-6;
    OdGeExtents2d area;
    for (const OdGePoint2d& q : loops.m_loopPoints)
      area.addPoint(q);
    const OdGeMatrix3d toPlane = (placement * clip.m_xInverseBlockRefXForm).inverse();
    const double tol = 1e-6 * (area.maxPoint() - area.minPoint()).length();
    auto inside = [&](const OdGePoint3d& world) {
      const OdGePoint3d c = OdGePoint3d(world).transformBy(toPlane);
      return c.x >= area.minPoint().x - tol && c.x <= area.maxPoint().x + tol && c.y >= area.minPoint().y - tol &&
             c.y <= area.maxPoint().y + tol;
    };
    std::size_t wouldShow = 0;
    for (const dgntest::DrawnPrimitive& p : unclipped.drawn())
      for (const OdGePoint3d& q : p.points)
        wouldShow += inside(q);

    // Through a vectorizer, which applies the clip: every point it hands
    // over lies inside the loops.
    PointSink sink;
    OdGiBaseVectorizer v;
    OdGiContextForDgDatabasePtr context = OdRxObjectImpl<OdGiContextForDgDatabase>::createObject();
    context->setDatabase(db.get());
    v.setDrawContext(context.get());
    v.setDestGeometry(&sink);
    v.draw(a.get());
    std::size_t outside = 0;
    for (const OdGePoint3d& q : sink.all)
      outside += !inside(q);
    EXPECT_EQ(outside, 0u);
    if (!sink.all.empty())
      ++drawnInside;
    else if (facing)
      EXPECT_EQ(wouldShow, 0u);
  }
  EXPECT_EQ(clipped, 5u);
  EXPECT_GE(drawnInside, 2u);
}

TEST_F(ReferenceDraw, AVectorizerDrawsAModelInsideItselfOnceThroughItsSelfAttachment)
{
  attach(host.get(), nullptr, 5);
  // The line made here has no range yet: give it one, so that it shows.
  for (const OdDgElementId& id : host->graphicElementIds())
  {
    const OdInt64 range[6] = {0, 0, 0, 10, 1, 1};
    OdDgElementPtr e = id.openObject(kDgForWrite);
    ASSERT_EQ(e->setRange(range, false), eOk);
  }
  PointSink sink;
  OdGiBaseVectorizer v;
  OdGiContextForDgDatabasePtr context = OdRxObjectImpl<OdGiContextForDgDatabase>::createObject();
  context->setDatabase(db.get());
  v.setDrawContext(context.get());
  v.setDestGeometry(&sink);
  v.draw(host.get());
  // The line of the model, then again through the attachment; the
  // attachment met inside that drawing is refused by the nesting rules.
  EXPECT_EQ(sink.all.size(), 4u);
}

TEST_F(ReferenceDraw, TraitsThatKeepNoDrawingDataStillStopTheChain)
{
  // Default shows itself and Other; Other shows Default.
  OdDgElementPtr self = attach(host.get(), nullptr, 99);
  attach(host.get(), "Other", 99);
  attach(other.get(), "Model", 99);
  dgntest::RecordingDraw d;
  EXPECT_TRUE(self->worldDraw(&d));
  // Default once (10), its own attachment inside refused; Other through
  // it (20), and Default inside that refused: the outermost host's model.
  std::vector<double> lines;
  for (const dgntest::DrawnPrimitive& p : d.drawn())
    if (p.kind == "polyline" && p.points.size() >= 2)
      lines.push_back(std::round(p.points.back().x - p.points.front().x));
  EXPECT_EQ(lines, (std::vector<double>{10, 20}));
}

TEST_F(ReferenceDraw, TheAttributesStartFromTheElementsOwnAndFollowTheRecordsSelfReference)
{
  struct Case
  {
    const char* what;
    const char* model;
    OdUInt32 flags;
  };
  const Case cases[] = {
    {"its own host model", nullptr, 1u},
    {"its own host model by name", "Model", 1u},
    {"another model", "Other", 5u},
    {"a model the file lacks", "Nowhere", 5u},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgElementPtr a = attach(host.get(), c.model, 5);
    const OdDgReferenceAttachmentHeader* header = dynamic_cast<const OdDgReferenceAttachmentHeader*>(a.get());
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->isSelfReference(), c.flags == 1u);
    // The element's own weight reaches the traits before the attachment's
    // settings; the line-type scale is the record's.
    Traits t;
    t.weight = -7;
    t.typeScale = -7.0;
    EXPECT_EQ(a->setAttributes(&t), c.flags);
    EXPECT_EQ(t.weight, a->displayHeader().getLineWeight());
    bool usedContext = true;
    EXPECT_DOUBLE_EQ(t.typeScale, header->getLineStyleScale(nullptr, usedContext));
    EXPECT_FALSE(usedContext);
  }
}

namespace
{
class PlainDevice : public OdGsBaseVectorizeDevice
{
public:
  void update(OdGsDCRect*) override {}
};
} // namespace

TEST_F(ReferenceDraw, ADrawingThatIsADevicesViewTakesTheDevicesBackground)
{
  OdDgElementPtr plain = attach(host.get(), "Other", 5);
  OdSmartPtr<PlainDevice> device(new OdRxObjectImpl<PlainDevice>(), kOdRxAttach);
  const std::vector<OdUInt32> backgrounds = {0x00102030u, 0x00FFFFFFu, 0x00000000u};
  for (const OdUInt32 background : backgrounds)
  {
    SCOPED_TRACE(background);
    ASSERT_TRUE(device->setBackgroundColor(background));
    OdGsViewPtr view = device->createView();
    const OdGiWorldDraw* draw = dynamic_cast<const OdGiWorldDraw*>(view.get());
    ASSERT_NE(draw, nullptr);
    std::vector<OdUInt32> palette;
    ASSERT_TRUE(odDgReferencePalette(*plain, nullptr, draw, palette));
    ASSERT_EQ(palette.size(), 256u);
    EXPECT_EQ(palette[255] & 0x00FFFFFFu, background);
  }
  // A drawing of no device keeps the file's own entry 255.
  Draw d;
  std::vector<OdUInt32> own;
  ASSERT_TRUE(odDgReferencePalette(*plain, nullptr, &d, own));
  std::vector<OdUInt32> file = OdDgColorTable::currentPalette(db.get());
  ASSERT_GE(file.size(), 256u);
  EXPECT_EQ(own[255], file[255]);
}

TEST_F(ReferenceDraw, TheTraitsDisplayStyleWithItsOwnBackgroundGivesEntry255)
{
  OdDgElementPtr plain = attach(host.get(), "Other", 5);
  OdDgDisplayStyleTableRecordPtr style =
      OdDgDisplayStyleTableRecord::cast(OdDgDisplayStyleTableRecord::desc()->create().get());
  style->setName(OdString("Dark"));
  style->setIndex(2);
  style->setBackgroundColor(1);
  style->setBackgroundColorOverridden(false);
  db->getDisplayStyleTable(kDgOpenForWrite)->add(style.get());
  const OdUInt32 colour1 = OdDgColorTable::lookupRGB(db.get(), 1);
  const OdUInt32 file255 = OdDgColorTable::currentPalette(db.get())[255];
  ASSERT_NE(colour1 & 0x00FFFFFFu, file255 & 0x00FFFFFFu);
  Draw d;
  d.traits.setVisualStyleId(reinterpret_cast<OdDbStub*>(style->elementId().stub()));
  std::vector<OdUInt32> palette;
  // Not overridden: the style gives no background.
  ASSERT_TRUE(odDgReferencePalette(*plain, nullptr, &d, palette));
  EXPECT_EQ(palette[255], file255);
  style->setBackgroundColorOverridden(true);
  ASSERT_TRUE(odDgReferencePalette(*plain, nullptr, &d, palette));
  EXPECT_EQ(palette[255] & 0x00FFFFFFu, colour1 & 0x00FFFFFFu);
  // Pushed on the traits when it applies, and said so.
  EXPECT_TRUE(odDgPushReferencePalette(*plain, nullptr, &d));
  EXPECT_EQ(d.traits.palettes, 1);
  d.regen = kOdGiForExtents;
  EXPECT_FALSE(odDgPushReferencePalette(*plain, nullptr, &d));
  EXPECT_EQ(d.traits.palettes, 1);
}

namespace
{
class PrintContext : public OdGiContextForDgDatabaseToPlotStyleSupport
{
};
} // namespace

TEST_F(ReferenceDraw, ThePrintStyleTheTraitsNameGovernsTheWholeAttachment)
{
  OdDgElementPtr a = attach(host.get(), "Other", 5);
  OdSmartPtr<OdDgInternalPlotStyle> style = OdDgInternalPlotStyle::cast(OdDgInternalPlotStyle::desc()->create().get());
  ASSERT_FALSE(style.isNull());
  style->plotStyleData().setColorOverride(OdDgPlotStyleData::kColorIndex, 3);
  const OdDgElementId styleId = db->findPlotStyle(style.get());
  ASSERT_FALSE(styleId.isNull());
  OdSmartPtr<PrintContext> print(new OdRxObjectImpl<PrintContext>(), kOdRxAttach);
  print->setDatabase(db.get());
  struct Case
  {
    const char* what;
    bool plotting;
    bool named;
    bool during;
  };
  const Case cases[] = {
    {"a plot through a print style", true, true, true},
    {"a plot without a print style", true, false, false},
    {"a screen drawing", false, true, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    print->setPlotGeneration(c.plotting);
    Draw d;
    d.ctx = print.get();
    d.traits.plotStyle = c.named ? reinterpret_cast<OdDbStub*>(styleId.stub()) : nullptr;
    std::vector<bool> seen;
    d.geometryImpl.onLine = [&] { seen.push_back(print->getColorOverrideFlag()); };
    EXPECT_TRUE(a->worldDraw(&d));
    EXPECT_EQ(seen, std::vector<bool>{c.during});
    // The context's own overrides come back after the drawing.
    EXPECT_FALSE(print->getColorOverrideFlag());
  }
}

TEST_F(ReferenceDraw, ANamedGroupOfTheReferencedModelIsDrawnAloneAndAnUnknownNameDrawsTheModel)
{
  OdSmartPtr<OdDgNamedGroupHeader> group = OdDgNamedGroupHeader::createObject();
  group->setStringLinkageText(43, L"Doors");
  other->addElement(group.get());
  struct Case
  {
    const char* group;
    std::vector<double> lengths;
  };
  // The group holds no line of its own: drawn alone it shows nothing. The
  // names are compared exactly.
  const Case cases[] = {{"Doors", {}}, {"doors", {20}}, {"No such group", {20}}, {"", {20}}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.group);
    OdDgElementPtr a = attach(host.get(), "Other", 5);
    if (*c.group)
      a->setStringLinkageText(kDgRefNamedGroupName, OdString(c.group));
    const OdDgElementPtr drawn = odDgReferenceDrawnElement(*a, *other);
    EXPECT_EQ(drawn->elementId(), std::string(c.group) == "Doors" ? group->elementId() : other->elementId());
    Draw d;
    EXPECT_TRUE(a->worldDraw(&d));
    EXPECT_EQ(lengths(d), c.lengths);
    a->erase(true);
  }
}

TEST_F(ReferenceDraw, AnAttachmentOwnedByNoModelDrawsNoReferencedModel)
{
  OdDgReferenceFields f;
  f.flags2 = 1u << 1;
  f.nestDepth = 5;
  f.scale = 1.0;
  OdDgElementPtr loose = odDgNewReferenceAttachment(f);
  loose->setStringLinkageText(kDgRefModelName, OdString("Other"));
  db->addElement(loose.get(), 0);
  ASSERT_FALSE(loose->elementId().isNull());
  ASSERT_TRUE(loose->getRootModelId().isNull());
  Draw d;
  EXPECT_TRUE(loose->worldDraw(&d));
  EXPECT_TRUE(lengths(d).empty());
  EXPECT_EQ(d.geometryImpl.clips, 0);
  EXPECT_EQ(d.traits.flags, 0u);
}

TEST(ReferenceDrawFiles, TwoFilesThatAttachEachOtherDrawTheOtherOnceAndStop)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  const fs::path dir = fs::temp_directory_path() / ("vt_refcycle_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const auto make = [&](const char* name, const char* other, double length) {
    OdDgDatabasePtr db = services->createDatabase();
    db->initialize();
    OdDgModelPtr model = db->models().front();
    OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
    line->setStartPoint(OdGePoint3d(0, 0, 0));
    line->setEndPoint(OdGePoint3d(length, 0, 0));
    model->addElement(line.get());
    OdDgReferenceFields f;
    f.flags2 = 1u << 1;
    f.nestDepth = 10;
    f.scale = 1.0;
    OdDgElementPtr a = odDgNewReferenceAttachment(f);
    a->setStringLinkageText(kDgRefFileName, OdString(other));
    model->addElement(a.get());
    db->writeFile(OdString((dir / name).string().c_str()));
  };
  make("a.dgn", "b.dgn", 10);
  make("b.dgn", "a.dgn", 20);
  {
    OdDgDatabasePtr a = services->createDatabase();
    a->readFile(OdString((dir / "a.dgn").string().c_str()));
    OdDgElementPtr attachment;
    for (const OdDgElementId& id : a->models().front()->controlElementIds())
    {
      OdDgElementPtr e = id.openObject();
      if (!e.isNull() && e->getElementType() == 100)
        attachment = e;
    }
    ASSERT_FALSE(attachment.isNull());
    {
      // B is read for A with A as its parent; B's attachment back to a.dgn
      // names a file up that chain and is not read again.
      OdDgModelPtr mb = odDgReferenceGetReferencedModel(*attachment);
      ASSERT_FALSE(mb.isNull());
      std::size_t back = 0;
      for (const OdDgElementId& id : mb->controlElementIds())
      {
        OdDgElementPtr e = id.openObject();
        if (!e.isNull() && e->getElementType() == 100)
        {
          ++back;
          EXPECT_TRUE(odDgReferenceGetReferencedModel(*e).isNull());
        }
      }
      EXPECT_EQ(back, 1u);
    }
    Draw d;
    EXPECT_TRUE(attachment->worldDraw(&d));
    // B inside A once; the way back to A ends at the file already open
    // above it, and nothing repeats.
    std::vector<double> lengths;
    for (const Geometry::Seen& s : d.geometryImpl.lines)
      lengths.push_back(std::round(s.length));
    EXPECT_EQ(lengths, (std::vector<double>{20}));
    EXPECT_EQ(d.traits.flags, 0u);
    attachment.release();
  }
  fs::remove_all(dir);
}

TEST_F(ReferenceDraw, TheChainKeepsEachAttachmentsNestDepthAsItWasPushed)
{
  struct Case
  {
    const char* what;
    bool inDatabase;
    OdUInt16 depth;
  };
  const Case cases[] = {
    {"an attachment of the file", true, 3},
    {"a copy outside the file", false, 7},
    {"depth 0", true, 0},
  };
  OdGiAuxDataForDgDatabasePtr chain = OdGiAuxDataForDgDatabase::createForDatabase(db.get());
  std::vector<OdDgElementPtr> kept;
  for (const Case& c : cases)
  {
    OdDgReferenceFields f;
    f.flags2 = 1u << 1;
    f.nestDepth = c.depth;
    f.scale = 1.0;
    OdDgElementPtr a = odDgNewReferenceAttachment(f);
    if (c.inDatabase)
      host->addElement(a.get());
    chain->pushReferenceAttachment(a.get(), false);
    kept.push_back(a);
  }
  // The attachment of the file is erased after it was pushed: its entry
  // still gives its depth.
  kept[0]->erase(true);
  ASSERT_EQ(chain->getReferenceCount(), 3u);
  for (std::size_t i = 0; i < 3; ++i)
  {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(odDgReferenceEntryNestDepth(*chain, i), cases[i].depth);
  }
  EXPECT_EQ(odDgReferenceEntryNestDepth(*chain, 3), 0u);
}

namespace
{
// Traits that are a drawing in the print context and keep the print style
// named on them.
class PrintTraits : public OdGiDummySubEntityTraits, public OdGiCommonDraw
{
public:
  OdGiGeometry& rawGeometry() const override { throw OdError(eNotImplementedYet); }
  OdGiRegenType regenType() const override { return kOdGiStandardDisplay; }
  OdGiContext* context() const override { return ctx; }
  void setPlotStyleName(OdDbStub* id) override { named = id; }
  OdDbStub* plotStyleName() const override { return named; }
  OdGiContext* ctx = nullptr;
  OdDbStub* named = nullptr;
};
} // namespace

// While a plot is made, an attachment whose symbology cache holds a print
// style names the database's style equal to it; a screen drawing through
// the print context, or an attachment with no cached style, names none.
TEST_F(ReferenceDraw, APlotNamesThePrintStyleTheAttachmentsSymbologyCacheHolds)
{
  OdDgElementPtr a = attach(host.get(), "Other", 5);
  OdDgSymbologyCacheEntry entry;
  entry.plotStyle.setColorOverride(OdDgPlotStyleData::kColorIndex, 6);
  entry.plotStyle.setOverride8(0, 4);
  OdSmartPtr<OdDgInternalPlotStyle> equal = OdDgInternalPlotStyle::cast(OdDgInternalPlotStyle::desc()->create().get());
  ASSERT_FALSE(equal.isNull());
  equal->setPlotStyleData(entry.plotStyle);
  OdSmartPtr<PrintContext> print(new OdRxObjectImpl<PrintContext>(), kOdRxAttach);
  print->setDatabase(db.get());
  struct Case
  {
    const char* what;
    bool plotting;
    bool cached;
    bool named;
  };
  const Case cases[] = {
    {"a plot with a cached style", true, true, true},
    {"a screen drawing with a cached style", false, true, false},
    {"a plot without a cached style", true, false, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    if (c.cached)
      a->pushSymbologyCache(entry);
    ASSERT_EQ(a->isSymbologyCacheInvalid(), c.cached);
    print->setPlotGeneration(c.plotting);
    PrintTraits t;
    t.ctx = print.get();
    EXPECT_EQ(a->setAttributes(static_cast<OdGiSubEntityTraits*>(static_cast<OdGiDummySubEntityTraits*>(&t))), 5u);
    if (c.named)
    {
      const OdDgElementId shared = db->findPlotStyle(equal.get());
      ASSERT_FALSE(shared.isNull());
      EXPECT_EQ(t.named, reinterpret_cast<OdDbStub*>(shared.stub()));
      OdSmartPtr<OdDgInternalPlotStyle> held =
          OdDgInternalPlotStyle::cast(shared.openObject().get());
      ASSERT_FALSE(held.isNull());
      EXPECT_TRUE(held->getPlotStyleData().hasColorOverride());
      EXPECT_EQ(held->getPlotStyleData().getColorValue(), 6u);
    }
    else
      EXPECT_EQ(t.named, nullptr);
    if (c.cached)
      a->popSymbologyCache();
  }
}
