// DGN multilines as drawing multilines: justification, degenerate paths,
// common line weights, the line starts and lengths of one segment, the
// pairing of DGN lines with style elements, breaks in the parameter lists,
// the style definitions with their equality, lookup and creation, and the
// whole conversion of an element, also on the real drawing that has
// multilines.
#include "CurvesFixtures.h"

#include <string>
#include <vector>

#include "OdDbDictionary.h"
#include "OdDbMlineStyle.h"
#include "OdGeVector3d.h"
#include "geometry/DgMultilineElements.h"
#include "importer/DgnImportRegistry.h"
#include "lineweights/OdDgnImportLineWeightsMap.h"
#include "mlinestyles/OdDgnImportMlineStyle.h"
#include "multilines/DgnMultilineImport.h"
#include "storage/DgElementIterator.h"
#include "viewflags/OdDgnImportViewFlags.h"

using namespace curvestest;
using namespace TD_DGN_IMPORT;

namespace
{
const OdUInt32 kLine = 1u << 21, kOuter = 1u << 20, kInner = 1u << 19;

OdDgMultilineProfile profileAt(double distance, OdUInt32 weight = 0, bool ownWeight = false)
{
  OdDgMultilineProfile p;
  p.distance = distance;
  p.symbology().setLineWeight(weight);
  p.symbology().setUseWeightFlag(ownWeight);
  return p;
}

OdDgMultilinePoint vertex(double x, double y, double z = 0.0)
{
  OdDgMultilinePoint p;
  p.point = OdGePoint3d(x, y, z);
  return p;
}

OdDgMultilineSymbology capWith(OdUInt32 flags, OdUInt32 weight = 0)
{
  OdDgMultilineSymbology s;
  s.flags = flags;
  s.setLineWeight(weight);
  return s;
}

class Multilines : public ImportFixture
{
protected:
  OdSmartPtr<OdDgMultiline> multiline(const std::vector<OdGePoint3d>& points, const std::vector<double>& offsets)
  {
    OdSmartPtr<OdDgMultiline> ml = add(OdDgMultiline::createObject());
    for (const OdGePoint3d& p : points)
      ml->addPoint(vertex(p.x, p.y, p.z));
    for (double o : offsets)
      ml->addProfile(profileAt(o));
    return ml;
  }

  std::vector<OdSmartPtr<OdDbMline>> mlines() const { return entitiesOf<OdDbMline>(); }

  OdDbDictionaryPtr styles() const
  {
    return OdDbDictionary::cast(drawing->getMLStyleDictionaryId(true).openObject().get());
  }
};

MultilineStyleSignature lines(std::vector<double> offsets, std::vector<OdUInt32> colors = {})
{
  MultilineStyleSignature s;
  for (std::size_t i = 0; i < offsets.size(); ++i)
  {
    s.offsets.push_back(offsets[i]);
    s.lineColorIndexes.push_back(i < colors.size() ? colors[i] : 1);
    s.lineStyleIds.push_back(0);
  }
  return s;
}

std::vector<double> segParams(const OdDbMline* mline, int vertexIndex, int element)
{
  OdMLSegmentArray params;
  mline->getParametersAt(vertexIndex, params);
  const OdGeDoubleArray& p = params[unsigned(element)].m_SegParams;
  return std::vector<double>(p.begin(), p.end());
}
} // namespace

TEST(MultilineGeometry, JustificationCodesBecomeTopZeroOrBottom)
{
  const struct
  {
    int dgn;
    int drawing;
  } cases[] = {{0, OdDbMline::kZero}, {1, OdDbMline::kZero}, {2, OdDbMline::kTop}, {3, OdDbMline::kBottom},
               {4, OdDbMline::kZero}};
  for (const auto& c : cases)
    EXPECT_EQ(int(convertMlineJustification(c.dgn)), c.drawing) << c.dgn;
}

TEST(MultilineGeometry, ABreakValueGoesAfterTheLastSmallerElementOrElseAtTheEnd)
{
  const struct
  {
    std::vector<double> list;
    double value;
    std::vector<double> expected;
  } cases[] = {
      {{0}, 5, {0, 5}},       {{0, 5}, 3, {0, 3, 5}},        {{0}, 0, {0, 0}},
      {{0, 2, 4}, -1, {0, 2, 4, -1}}, {{}, 7, {7}},            {{0, 2, 2}, 2, {0, 2, 2, 2}},
      {{0, 2, 4}, 0, {0, 2, 4, 0}},   {{0, 2, 4}, 3, {0, 2, 3, 4}},
  };
  for (const auto& c : cases)
  {
    std::vector<double> list = c.list;
    insertMlineParameter(list, c.value);
    EXPECT_EQ(list, c.expected) << c.value;
  }
}

TEST(MultilineGeometry, ABreakPutsItsTwoBoundariesIntoOneElementsList)
{
  std::vector<std::vector<double>> lists{{0.0}, {0.0}};
  addMlineBreak(1, lists, 2.0, 3.0);
  EXPECT_EQ(lists[0], std::vector<double>({0.0}));
  EXPECT_EQ(lists[1], std::vector<double>({0.0, 2.0, 5.0}));
  addMlineBreak(0, lists, 0.0, 4.0);
  EXPECT_EQ(lists[0], std::vector<double>({0.0, 0.0, 4.0}));
  EXPECT_EQ(errorOf([&] { addMlineBreak(2, lists, 1.0, 1.0); }), eInvalidIndex);
  EXPECT_EQ(lists.size(), 2u);
}

TEST_F(Multilines, DegenerateMeansNoPointsOrAllInThePlaceOfTheFirst)
{
  const double tiny = 1e-12;
  const struct
  {
    std::vector<OdGePoint3d> points;
    bool degenerate;
  } cases[] = {
      {{}, true},
      {{OdGePoint3d(1, 2, 3)}, true},
      {{OdGePoint3d(1, 2, 3), OdGePoint3d(1 + tiny, 2, 3), OdGePoint3d(1, 2 - tiny, 3)}, true},
      {{OdGePoint3d(1, 2, 3), OdGePoint3d(1, 2, 3), OdGePoint3d(1, 2.001, 3)}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(isDegenerateMultiline(multiline(c.points, {1.0}).get()), c.degenerate) << c.points.size();
}

TEST_F(Multilines, OneWeightServesWhenLinesAndDrawnCapsAndJointsShareIt)
{
  struct Case
  {
    const char* what;
    std::vector<OdDgMultilineProfile> profiles;
    OdDgMultilineSymbology origin, end, joint;
    bool closed;
    bool common;
    OdInt32 dgnWeight;
  };
  const OdDgMultilineProfile own3 = profileAt(0.5, 3, true), other3 = profileAt(-0.5, 3, true);
  const Case cases[] = {
      {"one line: caps not examined", {own3}, capWith(kLine, 9), capWith(kLine, 9), capWith(kLine, 9), false, true, 3},
      {"lines differ", {own3, profileAt(-0.5, 4, true)}, {}, {}, {}, false, false, 0},
      {"closed: caps not examined", {own3, other3}, capWith(kLine, 9), capWith(kOuter, 9), {}, true,
       true, 3},
      {"closed: drawn joint differs", {own3, other3}, {}, {}, capWith(kLine, 9), true, false, 0},
      {"open: outer arc cap differs", {own3, other3}, capWith(kOuter, 9), {}, {}, false, false, 0},
      {"inner arcs of three lines do not count",
       {own3, other3, profileAt(0, 3, true)}, capWith(kInner, 9), {}, {}, false, true, 3},
      {"inner arcs of four lines count",
       {own3, other3, profileAt(0, 3, true), profileAt(1, 3, true)}, capWith(kInner, 9), {}, {}, false, false, 0},
      {"no own weight: the element's", {profileAt(0.5, 9, false), profileAt(-0.5, 5, true)}, {}, {}, {}, false, true,
       5},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdSmartPtr<OdDgMultiline> ml = multiline({OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0), OdGePoint3d(10, 10, 0)}, {});
    for (const OdDgMultilineProfile& p : c.profiles)
      ml->addProfile(p);
    // Caps carry their own weight: the flag is what makes them differ.
    OdDgMultilineSymbology origin = c.origin, end = c.end, joint = c.joint;
    for (OdDgMultilineSymbology* s : {&origin, &end, &joint})
      s->setUseWeightFlag(true);
    ml->setOriginCapSymbology(origin);
    ml->setEndCapSymbology(end);
    ml->setMiddleCapSymbology(joint);
    ml->setClosedFlag(c.closed);
    ml->setLineWeight(5);
    OdInt32 weight = -77;
    EXPECT_EQ(getMultilineCommonLineWeight(ml.get(), weight), c.common);
    EXPECT_EQ(weight, c.common ? convertLineWeight(c.dgnWeight) : -77);
  }
  OdInt32 untouched = -77;
  EXPECT_FALSE(getMultilineCommonLineWeight(multiline({OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)}, {}).get(),
                                            untouched));
  EXPECT_EQ(untouched, -77);
}

TEST_F(Multilines, SegmentStartsAndLengthsFollowMitresAndCaps)
{
  const double eighth = kPi / 4, quarter = kPi / 2;
  struct Case
  {
    const char* what;
    std::vector<OdGePoint3d> points;
    double offset;
    double originAngle;
    bool closed;
    OdUInt32 vertex;
    double start;
    double length;
  };
  const Case cases[] = {
      {"straight, square caps", {OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0)}, 1, quarter, false, 0, 0, 10},
      {"origin cap at an eighth turn", {OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0)}, 1, eighth, false, 0, -1, 9},
      {"mitre inside the corner",
       {OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0), OdGePoint3d(10, 10, 0)}, 1, quarter, false, 0, 0, 9},
      {"mitre outside the corner",
       {OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0), OdGePoint3d(10, 10, 0)}, -1, quarter, false, 0, 0, 11},
      {"second segment starts at the mitre",
       {OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0), OdGePoint3d(10, 10, 0)}, 1, quarter, false, 1, -1, 9},
      {"zero offset: the segment", {OdGePoint3d(0, 0, 0), OdGePoint3d(3, 4, 0)}, 0, eighth, false, 0, 0, 5},
      {"collinear segments: unmitred ends",
       {OdGePoint3d(0, 0, 0), OdGePoint3d(5, 0, 0), OdGePoint3d(10, 0, 0)}, 1, quarter, false, 0, 0, 5},
      // A closed square that repeats its first point: vertex 0 turns from
      // the point before the repeat.
      {"closed, last point repeats the first",
       {OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0), OdGePoint3d(10, 10, 0), OdGePoint3d(0, 10, 0),
        OdGePoint3d(0, 0, 0)},
       1, quarter, true, 0, -1, 8},
      // The last vertex of a closed square runs back to vertex 0.
      {"closed, closing segment",
       {OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0), OdGePoint3d(10, 10, 0), OdGePoint3d(0, 10, 0)}, 1, quarter, true,
       3, -1, 8},
      {"closed triangle, closing segment",
       {OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0), OdGePoint3d(0, 10, 0)}, 0, quarter, true, 2, 0, 10},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdSmartPtr<OdDgMultiline> ml = multiline(c.points, {c.offset});
    ml->setOriginCapAngle(c.originAngle);
    ml->setEndCapAngle(quarter);
    ml->setClosedFlag(c.closed);
    std::vector<double> starts{42}, lengths;
    computeMlineSegmentParams(ml.get(), c.vertex, c.closed, starts, lengths);
    ASSERT_EQ(starts.size(), 2u);
    ASSERT_EQ(lengths.size(), 1u);
    EXPECT_EQ(starts[0], 42);
    EXPECT_NEAR(starts[1], c.start, 1e-9);
    EXPECT_NEAR(lengths[0], c.length, 1e-9);
  }
}

TEST_F(Multilines, ASegmentOfNoLengthGivesZerosAndAMissingSegmentFails)
{
  OdSmartPtr<OdDgMultiline> ml =
      multiline({OdGePoint3d(2, 2, 0), OdGePoint3d(2, 2, 0), OdGePoint3d(5, 2, 0)}, {1.0, 0.0, -2.0});
  std::vector<double> starts, lengths;
  computeMlineSegmentParams(ml.get(), 0, false, starts, lengths);
  EXPECT_EQ(starts, std::vector<double>(3, 0.0));
  EXPECT_EQ(lengths, std::vector<double>(3, 0.0));
  EXPECT_EQ(errorOf([&] { computeMlineSegmentParams(ml.get(), 2, false, starts, lengths); }), eInvalidIndex);
  EXPECT_EQ(errorOf([&] { computeMlineSegmentParams(ml.get(), 3, true, starts, lengths); }), eInvalidIndex);
  EXPECT_EQ(starts.size(), 3u);
}

TEST_F(Multilines, DgnLinesPairWithStyleElementsByRankOfOffset)
{
  const struct
  {
    std::vector<double> offsets;
    std::vector<double> firstParams;
    std::vector<OdUInt32> map;
  } cases[] = {
      {{0.5, -0.5, 0}, {0.5, 0, -0.5}, {0, 2, 1}},
      // Equal values: the exchange sort turns the two equal lines round
      // but not the two equal elements.
      {{1, 1, 0}, {1, 0, 1}, {2, 0, 1}},
  };
  for (const auto& c : cases)
  {
    OdSmartPtr<OdDgMultiline> ml = multiline({OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0)}, c.offsets);
    OdDbMlinePtr mline = OdDbMline::createObject();
    drawing->addOdDbObject(mline.get(), owner->objectId());
    mline->setStyle(createMultilineStyle(lines({3, 2, 1}), drawing.get(), dgn.get()));
    mline->appendSeg(OdGePoint3d(0, 0, 0));
    mline->appendSeg(OdGePoint3d(10, 0, 0));
    OdMLSegmentArray params;
    mline->getParametersAt(0, params);
    for (unsigned j = 0; j < params.size(); ++j)
      params[j].m_SegParams[0] = c.firstParams[j];
    mline->setParametersAt(0, params);
    std::vector<OdUInt32> map{9, 9, 9, 9};
    mapProfilesToMlineElements(mline.get(), ml.get(), map);
    EXPECT_EQ(map, c.map);
  }
  // More DGN lines than style elements.
  OdSmartPtr<OdDgMultiline> ml = multiline({OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0)}, {1, 2, 3});
  OdDbMlinePtr mline = OdDbMline::createObject();
  drawing->addOdDbObject(mline.get(), owner->objectId());
  mline->setStyle(createMultilineStyle(lines({1, 2}), drawing.get(), dgn.get()));
  mline->appendSeg(OdGePoint3d(0, 0, 0));
  mline->appendSeg(OdGePoint3d(10, 0, 0));
  std::vector<OdUInt32> map;
  EXPECT_EQ(errorOf([&] { mapProfilesToMlineElements(mline.get(), ml.get(), map); }), eInvalidIndex);
  ASSERT_EQ(map.size(), 3u);
  EXPECT_EQ(map[0], 1u);
  EXPECT_EQ(map[1], 0u);
}

TEST(MultilineStyleSignatures, EqualityFollowsTolerancesAndOffsetModes)
{
  struct Case
  {
    const char* what;
    std::function<void(MultilineStyleSignature& stored, MultilineStyleSignature& searched)> change;
    bool equal;
  };
  const Case cases[] = {
      {"name and DGN key are not compared",
       [](MultilineStyleSignature& s, MultilineStyleSignature& q) {
         s.name = L"A";
         q.name = L"B";
         q.dgnStyleKey = 7;
       },
       true},
      {"angles within 1e-10", [](MultilineStyleSignature&, MultilineStyleSignature& q) { q.startAngle += 1e-10; },
       true},
      {"angles 2e-10 apart", [](MultilineStyleSignature&, MultilineStyleSignature& q) { q.startAngle += 2e-10; },
       false},
      {"unfilled: fill colours ignored",
       [](MultilineStyleSignature& s, MultilineStyleSignature&) { s.fillColorIndex = 5; }, true},
      {"filled: fill colours compared",
       [](MultilineStyleSignature& s, MultilineStyleSignature& q) {
         s.filled = q.filled = true;
         s.fillColorIndex = 5;
       },
       false},
      {"mode 2: only the spacing",
       [](MultilineStyleSignature& s, MultilineStyleSignature& q) {
         s = lines({3, 2, 1});
         q = lines({1, 0, -1});
         q.offsetMode = 2;
       },
       true},
      {"mode 0: the offsets",
       [](MultilineStyleSignature& s, MultilineStyleSignature& q) {
         s = lines({3, 2, 1});
         q = lines({1, 0, -1});
       },
       false},
      {"mode 1 wants a centred style",
       [](MultilineStyleSignature& s, MultilineStyleSignature& q) {
         s = lines({2, 1});
         q = lines({2, 1});
         q.offsetMode = 1;
       },
       false},
      {"mode 1 takes a style built with mode 1",
       [](MultilineStyleSignature& s, MultilineStyleSignature& q) {
         s = lines({2, 1});
         q = lines({2, 1});
         q.offsetMode = s.offsetMode = 1;
       },
       true},
      {"swapped colours",
       [](MultilineStyleSignature& s, MultilineStyleSignature& q) {
         s = lines({1, -1}, {3, 4});
         q = lines({1, -1}, {4, 3});
       },
       false},
      {"joints differ", [](MultilineStyleSignature&, MultilineStyleSignature& q) { q.showJoints = true; }, false},
  };
  for (const Case& c : cases)
  {
    MultilineStyleSignature stored = lines({0.5, -0.5}), searched = lines({0.5, -0.5});
    c.change(stored, searched);
    EXPECT_EQ(stored.isEqualTo(searched), c.equal) << c.what;
  }
}

TEST_F(Multilines, NewStylesAreNamedCentredAndCached)
{
  MultilineStyleSignature road = lines({0.5, -0.5});
  road.isTableStyle = true;
  road.name = L"Road Edge";
  road.dgnStyleKey = 0x55;
  road.startAngle = -kPi / 4;
  const OdDbObjectId roadId = createMultilineStyle(road, drawing.get(), dgn.get());
  OdDbMlineStylePtr style = OdDbMlineStyle::cast(roadId.openObject().get());
  ASSERT_FALSE(style.isNull());
  EXPECT_EQ(style->name(), OdString(L"RoadEdge"));
  EXPECT_NEAR(style->startAngle(), 3 * kPi / 4, 1e-12);
  DgnImportContext* context = currentImportContext();
  ASSERT_TRUE(context);
  EXPECT_TRUE(context->multilineStyles.at(roadId).centred);
  EXPECT_EQ(context->multilineStylesByDgnStyle.at(0x55), roadId);
  EXPECT_EQ(OdDbMlineStyle::cast(createMultilineStyle(road, drawing.get(), dgn.get()).openObject().get())->name(),
            OdString(L"MLStyle_1"));

  // Element styles are numbered in order of creation after the names
  // taken.
  std::vector<OdString> names;
  for (int i = 0; i < 2; ++i)
    names.push_back(
        OdDbMlineStyle::cast(createMultilineStyle(lines({1.0 + i}), drawing.get(), dgn.get()).openObject().get())
            ->name());
  EXPECT_EQ(names, std::vector<OdString>({OdString(L"MLStyle_0"), OdString(L"MLStyle_2")}));

  // Mode 1 re-centres the elements; the cache keeps the definition.
  MultilineStyleSignature shifted = lines({2, 1});
  shifted.offsetMode = 1;
  const OdDbObjectId shiftedId = createMultilineStyle(shifted, drawing.get(), dgn.get());
  style = OdDbMlineStyle::cast(shiftedId.openObject().get());
  ASSERT_EQ(style->numElements(), 2);
  std::vector<double> offsets;
  for (int i = 0; i < 2; ++i)
  {
    double o;
    OdCmEntityColor color;
    OdDbObjectId linetype;
    style->getElementAt(i, o, color, linetype);
    offsets.push_back(o);
    EXPECT_FALSE(linetype.isNull());
  }
  EXPECT_EQ(offsets, std::vector<double>({0.5, -0.5}));
  const MultilineStyleSignature& kept = context->multilineStyles.at(shiftedId);
  EXPECT_FALSE(kept.centred);
  EXPECT_EQ(kept.offsets[0], 2.0);
  EXPECT_EQ(kept.offsets[1], 1.0);

  const OdDbObjectId empty = createMultilineStyle(lines({}), drawing.get(), dgn.get());
  EXPECT_EQ(OdDbMlineStyle::cast(empty.openObject().get())->numElements(), 0);
  EXPECT_TRUE(context->multilineStyles.at(empty).centred);
}

TEST_F(Multilines, LookupTakesTheOwnTableStyleOrAnEarlierElementStyle)
{
  MultilineStyleSignature table = lines({1, -1});
  table.isTableStyle = true;
  table.dgnStyleKey = 0x44;
  table.name = L"Wall";
  const OdDbObjectId wall = createMultilineStyle(table, drawing.get(), dgn.get());
  MultilineStyleSignature other = lines({2, -2});
  other.isTableStyle = true;
  other.dgnStyleKey = 0x45;
  other.name = L"Kerb";
  createMultilineStyle(other, drawing.get(), dgn.get());

  MultilineStyleSignature element = lines({1, -1});
  element.dgnStyleKey = 0x44;
  EXPECT_EQ(findMultilineStyle(element), wall);
  // A table search never takes a table style.
  EXPECT_TRUE(findMultilineStyle(table).isNull());
  // Equal to another DGN style's table style: not taken.
  MultilineStyleSignature likeKerb = lines({2, -2});
  likeKerb.dgnStyleKey = 0x44;
  EXPECT_TRUE(findMultilineStyle(likeKerb).isNull());
  const OdDbObjectId made = createMultilineStyle(likeKerb, drawing.get(), dgn.get());
  EXPECT_EQ(findMultilineStyle(likeKerb), made);
  clearMultilineStyles();
  EXPECT_TRUE(findMultilineStyle(likeKerb).isNull());
  EXPECT_TRUE(findMultilineStyle(element).isNull());
}

TEST_F(Multilines, TheStyleOfAnElementComesFromItsOwnSymbologyAndTheViewsFill)
{
  OdSmartPtr<OdDgMultiline> ml = multiline({OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0)}, {});
  OdDgMultilineProfile own = profileAt(1.5);
  own.symbology().setColorIndex(4);
  own.symbology().setUseColorFlag(true);
  own.symbology().setLineStyleEntryId(2);
  own.symbology().setUseStyleFlag(true);
  OdDgMultilineProfile plain = profileAt(-1.5);
  plain.symbology().setColorIndex(9);
  plain.symbology().setLineStyleEntryId(6);
  ml->addProfile(own);
  ml->addProfile(plain);
  ml->setColorIndex(3);
  ml->setLineStyleEntryId(1);
  ml->setFillType(1);
  ml->setFillColor(12);
  ml->setOriginCapSymbology(capWith(kLine | kInner));
  ml->setMiddleCapSymbology(capWith(kLine));

  MultilineStyleSignature s = describeMultiline(ml.get());
  EXPECT_TRUE(s.filled);
  EXPECT_EQ(s.fillColorIndex, 12u);
  EXPECT_TRUE(s.startLineCap && s.startInnerArcs && !s.startOuterArcs && !s.endLineCap);
  EXPECT_TRUE(s.showJoints);
  EXPECT_FALSE(s.isTableStyle);
  EXPECT_EQ(std::vector<OdUInt32>(s.lineColorIndexes.begin(), s.lineColorIndexes.end()),
            std::vector<OdUInt32>({4, 3}));
  EXPECT_EQ(std::vector<OdUInt32>(s.lineStyleIds.begin(), s.lineStyleIds.end()), std::vector<OdUInt32>({2, 1}));

  OdDgnImportViewFlags noFill;
  noFill.setShowFill(false);
  noFill.pushCurrent();
  s = describeMultiline(ml.get());
  OdDgnImportViewFlags::popCurrent();
  EXPECT_FALSE(s.filled);
  EXPECT_EQ(s.fillColorIndex, 0u);

  // Two equal elements share one style; the second makes none.
  OdSmartPtr<OdDgMultiline> twin = multiline({OdGePoint3d(5, 5, 0), OdGePoint3d(9, 9, 0)}, {});
  twin->addProfile(own);
  twin->addProfile(plain);
  twin->setColorIndex(3);
  twin->setLineStyleEntryId(1);
  twin->setFillType(1);
  twin->setFillColor(12);
  twin->setOriginCapSymbology(capWith(kLine | kInner));
  twin->setMiddleCapSymbology(capWith(kLine));
  const OdDbObjectId first = getMlineStyleForMultiline(ml.get(), drawing.get());
  const OdUInt32 entries = styles()->numEntries();
  EXPECT_EQ(getMlineStyleForMultiline(twin.get(), drawing.get()), first);
  EXPECT_EQ(styles()->numEntries(), entries);
  twin->setColorIndex(5);
  EXPECT_NE(getMlineStyleForMultiline(twin.get(), drawing.get()), first);
}

TEST_F(Multilines, AnElementBecomesOneWholeDrawingMultiline)
{
  OdSmartPtr<OdDgMultiline> ml =
      multiline({OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0), OdGePoint3d(10, 10, 0)}, {1.0, -1.0});
  ml->setJustification(2);
  ml->setOriginCapSymbology(capWith(kOuter));
  ml->setEndCapSymbology(capWith(0));
  ml->setLineWeight(3);
  multilineImporter()->convertElement(ml.get(), owner.get());
  const auto made = mlines();
  ASSERT_EQ(made.size(), 1u);
  const OdDbMline* mline = made[0].get();
  EXPECT_EQ(mline->numVertices(), 3);
  EXPECT_EQ(mline->vertexAt(2), OdGePoint3d(10, 10, 0));
  EXPECT_EQ(mline->justification(), OdDbMline::kTop);
  EXPECT_FALSE(mline->supressStartCaps());
  EXPECT_TRUE(mline->supressEndCaps());
  EXPECT_FALSE(mline->closedMline());
  EXPECT_EQ(mline->lineWeight(), OdDb::LineWeight(convertLineWeight(3)));
  OdDbMlineStylePtr style = OdDbMlineStyle::cast(mline->style().openObject().get());
  ASSERT_FALSE(style.isNull());
  EXPECT_EQ(style->numElements(), 2);
  EXPECT_TRUE(style->startRoundCap());
  EXPECT_EQ(recordedFor(ml.get()), mline->objectId());

  // Different weights: the symbology transfer's stays.
  OdSmartPtr<OdDgMultiline> mixed = multiline({OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0)}, {});
  mixed->addProfile(profileAt(1, 3, true));
  mixed->addProfile(profileAt(-1, 4, true));
  mixed->setLineWeight(7);
  multilineImporter()->convertElement(mixed.get(), owner.get());
  ASSERT_EQ(mlines().size(), 2u);
  EXPECT_EQ(mlines()[1]->lineWeight(), OdDb::LineWeight(convertLineWeight(7)));
}

TEST_F(Multilines, DuringARunMultilinesCarryTheMultilineImporter)
{
  // The protocol class lives while an import module is loaded; here the
  // test holds it.
  const bool held = OdDgnImportPE::desc() != nullptr;
  if (!held)
    OdDgnImportPE::rxInit();
  OdRxClass* protocol = OdDgnImportPE::desc();
  registerElementImportPEs(false);
  EXPECT_EQ(OdDgMultiline::desc()->getX(protocol).get(), multilineImporter());
  // Through the run's entry point the element becomes its multiline.
  OdSmartPtr<OdDgMultiline> ml = multiline({OdGePoint3d(0, 0, 0), OdGePoint3d(6, 8, 0)}, {0.5, -0.5});
  OdDgnImportPEPtr importer = OdDgnImportPE::cast(OdDgMultiline::desc()->getX(protocol).get());
  ASSERT_FALSE(importer.isNull());
  importer->runImport(ml.get(), owner.get());
  unregisterElementImportPEs();
  EXPECT_TRUE(OdDgMultiline::desc()->getX(protocol).isNull());
  if (!held)
    OdDgnImportPE::rxUninit();
  ASSERT_EQ(mlines().size(), 1u);
  EXPECT_EQ(mlines()[0]->numVertices(), 2);
}

TEST_F(Multilines, DegenerateOrSuppressedMultilinesBecomeNothing)
{
  const OdUInt32 stylesBefore = styles()->numEntries();
  multilineImporter()->convertElement(
      multiline({OdGePoint3d(4, 4, 0), OdGePoint3d(4, 4, 0), OdGePoint3d(4, 4, 0)}, {1.0}).get(), owner.get());
  OdSmartPtr<OdDgMultiline> suppressed = multiline({OdGePoint3d(0, 0, 0), OdGePoint3d(4, 4, 0)}, {1.0});
  suppressed->setDrawSuppression(1);
  multilineImporter()->convertElement(suppressed.get(), owner.get());
  EXPECT_TRUE(entities().empty());
  EXPECT_EQ(styles()->numEntries(), stylesBefore);
}

TEST_F(Multilines, AMultilineThatFailsHalfWayLeavesNothingBehind)
{
  OdSmartPtr<OdDgMultiline> ml =
      multiline({OdGePoint3d(0, 0, 0), OdGePoint3d(std::nan(""), 0, 0), OdGePoint3d(5, 5, 0)}, {1.0});
  EXPECT_NE(errorOf([&] { multilineImporter()->convertElement(ml.get(), owner.get()); }), eOk);
  EXPECT_TRUE(entities().empty());
  EXPECT_TRUE(recordedFor(ml.get()).isNull());
  // The run swallows the failure and still leaves nothing.
  multilineImporter()->runImport(ml.get(), owner.get());
  EXPECT_TRUE(entities().empty());
}

TEST_F(Multilines, AClosedMultilineDropsARepeatedLastPoint)
{
  std::vector<OdGePoint3d> square{OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0), OdGePoint3d(10, 10, 0),
                                        OdGePoint3d(0, 10, 0)};
  std::vector<OdGePoint3d> repeated = square;
  repeated.push_back(square[0]);
  for (const std::vector<OdGePoint3d>* points : {&repeated, &square})
  {
    OdSmartPtr<OdDgMultiline> ml = multiline(*points, {0.5, -0.5});
    ml->setClosedFlag(true);
    multilineImporter()->convertElement(ml.get(), owner.get());
  }
  const auto made = mlines();
  ASSERT_EQ(made.size(), 2u);
  for (const auto& m : made)
  {
    EXPECT_TRUE(m->closedMline());
    EXPECT_EQ(m->numVertices(), 4);
  }
}

TEST_F(Multilines, BreaksBecomeGapsAfterEachLinesStart)
{
  OdSmartPtr<OdDgMultiline> ml = multiline({OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0), OdGePoint3d(10, 10, 0)},
                                           {1.0, -1.0});
  OdDgMultilinePoint first = vertex(0, 0);
  OdDgMultilineBreak fromStart;
  fromStart.setFlags(0x8000);
  fromStart.setLinesMask(1);
  fromStart.setLength(2);
  first.addBreak(fromStart);
  OdDgMultilineBreak ignored;
  ignored.setFlags(0x1000);
  ignored.setLinesMask(3);
  ignored.setLength(4);
  first.addBreak(ignored);
  OdDgMultilineBreak toEnd;
  toEnd.setFlags(0x4000);
  toEnd.setLinesMask(2);
  toEnd.setLength(3);
  first.addBreak(toEnd);
  ml->setPoint(0, first);
  OdDgMultilinePoint second = vertex(10, 0);
  OdDgMultilineBreak inside;
  inside.setFlags(0);
  inside.setLinesMask(1);
  inside.setOffset(2);
  inside.setLength(1);
  second.addBreak(inside);
  ml->setPoint(1, second);
  multilineImporter()->convertElement(ml.get(), owner.get());
  const auto made = mlines();
  ASSERT_EQ(made.size(), 1u);
  // The style holds its elements by falling offset: element 0 is DGN line
  // 0 (offset 1), element 1 line 1 (offset -1).
  OdMLSegmentArray before;
  made[0]->getParametersAt(0, before);
  ASSERT_EQ(before.size(), 2u);
  const double start0 = before[0].m_SegParams[0], start1 = before[1].m_SegParams[0];
  EXPECT_EQ(segParams(made[0].get(), 0, 0), std::vector<double>({start0, 0, 0.0, 2}));
  // Line 1 at -1 runs 11 to its mitre: the gap takes its last 3.
  const std::vector<double> line1 = segParams(made[0].get(), 0, 1);
  ASSERT_EQ(line1.size(), 4u);
  EXPECT_EQ(line1[0], start1);
  EXPECT_EQ(line1[1], 0.0);
  EXPECT_NEAR(line1[2], 8, 1e-9);
  EXPECT_NEAR(line1[3], 11, 1e-9);
  // Line 0 at +1 starts the second segment 1 ahead of the vertex's foot,
  // at the mitre: a gap 2 from the vertex lies 1 along the line.
  const std::vector<double> second0 = segParams(made[0].get(), 1, 0);
  ASSERT_EQ(second0.size(), 4u);
  EXPECT_NEAR(second0[2], 1, 1e-9);
  EXPECT_NEAR(second0[3], 2, 1e-9);
  EXPECT_EQ(segParams(made[0].get(), 1, 1).size(), 2u);
}

TEST_F(Multilines, TheRunImportsTheRealDrawingsMultilinesWithTheirStyles)
{
  const std::string path = std::string(VT_TESTDATA) + "/dgn/v8/mspython/FindMultiLinesByScanCriteria.dgn";
  if (FILE* f = std::fopen(path.c_str(), "rb"))
    std::fclose(f);
  else
    GTEST_SKIP() << "no test drawing " << path;
  OdDgDatabasePtr real = services->createDatabase();
  real->readFile(OdString(path.c_str()));
  OdDgElementPtr model = real->getActiveModelId().openObject();
  ASSERT_FALSE(model.isNull());
  int expected = 0;
  for (OdDgElementIteratorPtr it = static_cast<OdDgModel*>(model.get())->createGraphicElementsIterator(); !it->done();
       it->step())
  {
    OdDgElementPtr e = it->item().openObject();
    OdDgMultiline* ml = OdDgMultiline::cast(e.get());
    if (!ml || isDegenerateMultiline(ml))
      continue;
    ++expected;
    multilineImporter()->convertElement(ml, owner.get());
    const auto made = mlines();
    ASSERT_EQ(int(made.size()), expected);
    const OdDbMline* mline = made.back().get();
    EXPECT_EQ(OdUInt32(mline->numVertices()) + (ml->getClosedFlag() ? 1 : 0) >= ml->getPointsCount(), true);
    OdDbMlineStylePtr style = OdDbMlineStyle::cast(mline->style().openObject().get());
    ASSERT_FALSE(style.isNull());
    EXPECT_EQ(OdUInt32(style->numElements()), ml->getProfilesCount());
    EXPECT_EQ(styles()->getAt(style->name()), style->objectId());
  }
  EXPECT_EQ(expected, 2);
}
