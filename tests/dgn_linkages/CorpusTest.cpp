// The linkages of the V8 test drawings: the typed kinds read, answer the
// class the factory names, and the kinds this system writes as files do
// re-serialise to their stored bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "linkages/DgAreaLinkages.h"
#include "database/DgDatabase.h"
#include "linkages/DgDependencyKinds.h"
#include "dimensions/DgDimensionInfoLinkage.h"
#include "dimensions/DgDimensionKinds.h"
#include "dimensions/DgDimensionTextItem.h"
#include "dimensions/DgDimensionStyleLinkages.h"
#include "elements/DgElement.h"
#include "registry/DgExtensionRegistries.h"
#include "extensions/DgXAttributeCreation.h"
#include "database/DgHostAppServices.h"
#include "symbology/DgElementPatternDraw.h"
#include "symbology/DgPatternDraw.h"
#include "module/DgModule.h"
#include "OdAnsiString.h"

namespace
{
class DgLinkageCorpus : public ::testing::Test
{
protected:
  void SetUp() override
  {
    if (dgntest::v8TestFiles().empty())
      GTEST_SKIP() << "no DGN V8 test data below " << VT_TESTDATA;
  }
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
};

struct Tally
{
  int read = 0;      // typed objects made
  int generic = 0;   // malformed for the typed reading: the class's own reading
  int exact = 0;     // canonical form equal to the stored bytes
  int fillOnly = 0;  // equal but for stored fill that is not zero
};

const char* expectedClass(const std::string& kind)
{
  static const std::map<std::string, const char*> names = {
    {"dmrs", "OdDgDMRSLinkage"},
    {"dep element id", "OdDgDepLinkageElementId"},
    {"dep element id v", "OdDgDepLinkageElementIdV"},
    {"dep far element id", "OdDgDepLinkageFarElementId"},
    {"dep far element id v", "OdDgDepLinkageFarElementIdV"},
    {"dep path", "OdDgDepLinkagePath"},
    {"pattern", "OdDgPatternLinkage"},
    {"assoc region", "OdDgAssocRegionLinkage"},
    {"seed points", "OdDgSeedPointsLinkage"},
    {"dim overall", "OdDgDimensionOverallLinkage"},
    {"dim segment", "OdDgDimensionSegmentLinkage"},
    {"dim point", "OdDgDimensionPointLinkage"},
    {"dim segment flags", "OdDgDimensionSegmentFlagsLinkage"},
    {"dim ref value", "OdDgDimensionRefValueLinkage"},
    {"text style data", "OdDgDimensionTextStyleDataLinkage"},
    {"note", "OdDgNoteLinkage"},
    {"dim info", "OdDgDimensionInfoLinkage"},
    {"dim text item", "OdDgDimensionTextItemLinkage"}};
  return names.at(kind);
}

// The canonical data of a typed object; false when the object is none.
bool canonicalOf(const OdDgAttributeLinkage* l, OdDgLinkageBytes& out, std::string& kind)
{
#define TRY_KIND(Impl, Name)                                                                       \
  if (const Impl* k = dynamic_cast<const Impl*>(l))                                                \
  {                                                                                                \
    k->getCanonicalData(out);                                                                      \
    kind = Name;                                                                                   \
    return true;                                                                                   \
  }
  TRY_KIND(OdDgDMRSLinkageImpl, "dmrs")
  TRY_KIND(OdDgDepLinkageElementIdImpl, "dep element id")
  TRY_KIND(OdDgDepLinkageElementIdVImpl, "dep element id v")
  TRY_KIND(OdDgDepLinkageFarElementIdImpl, "dep far element id")
  TRY_KIND(OdDgDepLinkageFarElementIdVImpl, "dep far element id v")
  TRY_KIND(OdDgDepLinkagePathImpl, "dep path")
  TRY_KIND(OdDgPatternLinkageImpl, "pattern")
  TRY_KIND(OdDgAssocRegionLinkageImpl, "assoc region")
  TRY_KIND(OdDgSeedPointsLinkageImpl, "seed points")
  TRY_KIND(OdDgDimensionOverallLinkageImpl, "dim overall")
  TRY_KIND(OdDgDimensionSegmentLinkageImpl, "dim segment")
  TRY_KIND(OdDgDimensionPointLinkageImpl, "dim point")
  TRY_KIND(OdDgDimensionSegmentFlagsLinkageImpl, "dim segment flags")
  TRY_KIND(OdDgDimensionRefValueLinkageImpl, "dim ref value")
  TRY_KIND(OdDgDimensionTextStyleDataLinkageImpl, "text style data")
  TRY_KIND(OdDgNoteLinkageImpl, "note")
  TRY_KIND(OdDgDimensionInfoLinkageImpl, "dim info")
  TRY_KIND(OdDgDimensionTextItemLinkageImpl, "dim text item")
#undef TRY_KIND
  return false;
}

// Whether the canonical data say what the stored bytes say: equal, the
// stored form's zero fill past them aside.
bool sameAsStored(const OdDgLinkageBytes& canonical, const OdDgLinkageBytes& raw, bool dmrs)
{
  const std::size_t skip = 4;
  if (dmrs)
    return raw.size() == 8 && canonical == OdDgLinkageBytes(raw.begin() + 4, raw.end());
  if (raw.size() < skip + canonical.size())
    return false;
  if (!std::equal(canonical.begin(), canonical.end(), raw.begin() + skip))
    return false;
  for (std::size_t i = skip + canonical.size(); i < raw.size(); ++i)
    if (raw[i])
      return false;
  return true;
}
// Some writers leave what was in memory in a linkage's last bytes: equal
// but for a tail (at most the 7 bytes of rounding) where this system
// writes zeros.
bool fillOnly(const OdDgLinkageBytes& canonical, const OdDgLinkageBytes& raw)
{
  if (canonical.size() + 4 != raw.size())
    return false;
  std::size_t firstDiff = 0;
  while (firstDiff < canonical.size() && canonical[firstDiff] == raw[firstDiff + 4])
    ++firstDiff;
  if (canonical.size() - firstDiff > 7)
    return false;
  for (std::size_t i = firstDiff; i < canonical.size(); ++i)
    if (canonical[i])
      return false;
  return true;
}
// Text style data whose writer left other bytes than zeros in the two
// words a reader skips (and after the values): equal where it counts.
bool skippedOnly(const OdDgLinkageBytes& canonical, const OdDgLinkageBytes& raw)
{
  if (raw.size() < canonical.size() + 4 || canonical.size() < 12)
    return false;
  OdDgLinkageBytes data(raw.begin() + 4, raw.begin() + 4 + static_cast<std::ptrdiff_t>(canonical.size()));
  std::fill(data.begin(), data.begin() + 4, 0);
  std::fill(data.begin() + 8, data.begin() + 12, 0);
  return data == canonical;
}
// Info linkages whose count word (never read) was counted another way.
bool countWordOnly(OdDgLinkageBytes canonical, const OdDgLinkageBytes& raw)
{
  if (canonical.size() < 4 || raw.size() < 8)
    return false;
  canonical[2] = raw[6];
  canonical[3] = raw[7];
  return sameAsStored(canonical, raw, false) || fillOnly(canonical, raw);
}
} // namespace

TEST_F(DgLinkageCorpus, TypedKindsReadAndTheirStoredFormsComeBack)
{
  std::map<std::string, Tally> tally;
  const std::vector<OdUInt16> typedIds = odDgTypedLinkageIds();
  for (const std::string& path : dgntest::v8TestFiles())
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path));
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      if (e.isNull())
        return;
      for (const auto& entry : e->linkages().store())
      {
        if (std::find(typedIds.begin(), typedIds.end(), entry.first) == typedIds.end())
          continue;
        const OdDgLinkageBytes& raw = entry.second;
        OdDgAttributeLinkagePtr l = odDgCreateLinkage(raw.data(), raw.size());
        ASSERT_FALSE(l.isNull());
        // Unchanged, every object gives back the stored bytes.
        EXPECT_EQ(l->toRawData(), raw);
        OdDgLinkageBytes canonical;
        std::string kind;
        if (!canonicalOf(l.get(), canonical, kind))
        {
          const std::string cls = OdAnsiString(l->isA()->name()).c_str();
          ++tally["(" + cls + ")"].generic;
          continue;
        }
        Tally& t = tally[kind];
        ++t.read;
        if (sameAsStored(canonical, raw, kind == "dmrs"))
          ++t.exact;
        else if (fillOnly(canonical, raw) || (kind == "text style data" && skippedOnly(canonical, raw)) ||
                 (kind == "dim info" && countWordOnly(canonical, raw)))
          ++t.fillOnly;
        // The typed object answers the class the factory table names.
        EXPECT_EQ(OdAnsiString(l->isA()->name()), OdAnsiString(expectedClass(kind)));
      }
    });
  }
  for (const auto& t : tally)
    std::printf("  %-40s read %5d  generic %4d  exact %5d  fill %d\n", t.first.c_str(), t.second.read,
                t.second.generic, t.second.exact, t.second.fillOnly);
  // The kinds written as files write them come back byte for byte: the
  // dependencies (with their zero fill), DMRS, overall dimension values
  // and patterns. Segment dimension linkages (both values always written)
  // and region linkages (their fixed bits) are rewritten by design.
  for (const char* kind : {"dmrs", "dep element id", "dep element id v", "dep far element id", "dep far element id v",
                           "dep path", "pattern", "dim overall", "dim point", "dim segment flags", "dim ref value", "text style data", "note", "dim info"})
  {
    auto it = tally.find(kind);
    if (it == tally.end())
      continue;
    SCOPED_TRACE(kind);
    EXPECT_EQ(it->second.exact + it->second.fillOnly, it->second.read);
  }
  EXPECT_GT(tally["dep element id"].read, 1000);
  EXPECT_GT(tally["pattern"].read, 100);
  EXPECT_GT(tally["dmrs"].read, 0);
  EXPECT_GT(tally["assoc region"].read, 0);
  EXPECT_GT(tally["dim overall"].read, 0);
  EXPECT_GT(tally["dim segment"].read, 0);
}

namespace
{
struct CountingDrawer : OdGiGeometry
{
  std::size_t lines = 0;
  int depth = 0;
  int shells = 0;
  void polyline(OdInt32, const OdGePoint3d*, const OdGeVector3d*, const OdGeVector3d*, OdGiSelectionMarker) override
  {
    ++lines;
  }
  void circularArc(const OdGePoint3d&, const OdGePoint3d&, const OdGePoint3d&, OdGiArcType,
                   const OdGeVector3d*) override
  {
  }
  void circle(const OdGePoint3d&, double, const OdGeVector3d&, const OdGeVector3d*) override {}
  void shell(OdInt32, const OdGePoint3d*, OdInt32, const OdInt32*, const OdGiEdgeData*, const OdGiFaceData*,
             const OdGiVertexData*) override
  {
    ++shells;
  }
  void pushClipBoundary(OdGiClipBoundary*) override { ++depth; }
  void popClipBoundary() override { --depth; }
};

// The element's own drawing, counted: two-point lines, clip depth.
struct CountingWorld : OdGiWorldDraw, OdGiWorldGeometry
{
  std::size_t lines = 0;
  int depth = 0, pushes = 0;
  OdGiWorldGeometry& geometry() const override { return const_cast<CountingWorld&>(*this); }
  OdGiGeometry& rawGeometry() const override { return const_cast<CountingWorld&>(*this); }
  OdGiRegenType regenType() const override { return kOdGiStandardDisplay; }
  void polyline(OdInt32 n, const OdGePoint3d*, const OdGeVector3d*, const OdGeVector3d*, OdGiSelectionMarker) override
  {
    lines += n == 2;
  }
  void circularArc(const OdGePoint3d&, const OdGePoint3d&, const OdGePoint3d&, OdGiArcType,
                   const OdGeVector3d*) override
  {
  }
  void circle(const OdGePoint3d&, double, const OdGeVector3d&, const OdGeVector3d*) override {}
  void pushClipBoundary(OdGiClipBoundary*) override
  {
    ++depth;
    ++pushes;
  }
  void pushClipBoundary(OdGiClipBoundary* b, OdGiAbstractClipBoundary*) override { pushClipBoundary(b); }
  void popClipBoundary() override { --depth; }
  void draw(const OdGiDrawable* d) override
  {
    if (d)
      d->worldDraw(this);
  }
};
} // namespace

TEST_F(DgLinkageCorpus, ElementsCollectTheirPatternsAndThePatternsDrawBounded)
{
  int own = 0, fromCell = 0, drawn = 0, overflow = 0, complexWithLevel = 0, clipped = 0;
  for (const std::string& path : dgntest::v8TestFiles())
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path));
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      if (e.isNull())
        return;
      const OdDgElementPatterns found = odDgCollectHatchPatterns(*e);
      // The level of a pattern: the element's own without components.
      const OdDgElementId level = findFirstLevelId(*e);
      if (e->childIds().empty())
        EXPECT_EQ(level, e->getLevelId());
      else if (!level.isNull())
        ++complexWithLevel;
      const std::size_t ownCount = e->linkages().count(0x7D28);
      if (ownCount)
      {
        EXPECT_EQ(found.patterns.size(), ownCount);
        EXPECT_EQ(found.host.get(), e.get());
        ++own;
      }
      else if (!found.patterns.empty())
      {
        EXPECT_EQ(found.host->getElementType(), 2);
        ++fromCell;
      }
      // Every pattern draws over a square of its element's size class
      // within the limits, its clip popped.
      for (const OdSmartPtr<OdDgHatchPattern>& p : found.patterns)
      {
        OdDgPatternLoops loops;
        const double side = 1000.0;
        loops.loops.push_back({{OdGePoint3d(0, 0, 0), OdGePoint3d(side, 0, 0), OdGePoint3d(side, side, 0),
                                OdGePoint3d(0, side, 0)},
                               false});
        loops.updateBox();
        CountingDrawer d;
        try
        {
          odDgDrawHatchPattern(d, nullptr, *odDgPatternValues(p.get()), OdDgPatternFrame(), loops, 0);
          ++drawn;
        }
        catch (const OdError& err)
        {
          EXPECT_EQ(err.code(), eArithmeticOverflow);
          ++overflow;
        }
        EXPECT_EQ(d.depth, 0);
        EXPECT_LE(d.lines, 2 * kMaxLinesPerFamily + kMaxDashesPerFamily);
      }
      // The patterns drawn as the element's drawing draws them (the
      // element's own geometry left out): inside its boundary, every clip
      // pushed popped.
      if (!found.patterns.empty())
      {
        CountingWorld w;
        try
        {
          drawElementHatchPatterns(*e, &w, nullptr);
        }
        catch (const OdError& err)
        {
          // Only the limits of line families stop a pattern.
          EXPECT_EQ(err.code(), eArithmeticOverflow);
          ++overflow;
        }
        EXPECT_EQ(w.depth, 0);
        clipped += w.pushes > 0;
      }
    });
  }
  std::printf("  own patterns %d, from the owner cell %d, drawn %d, refused %d, elements hatched by their drawing %d\n",
              own, fromCell, drawn, overflow, clipped);
  EXPECT_GT(clipped, 0);
  EXPECT_GT(own, 0);
  EXPECT_GT(drawn, 0);
  EXPECT_GT(complexWithLevel, 0);
}
