// The terrain element: its values beside the record, its options, and the
// X-attributes that carry them through a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgElementCopy.h"
#include "extensions/DgExtensionClasses.h"
#include "extensions/DgXAttributesTerrainSettings.h"
#include "elements/DgCmColor.h"
#include "geometry/DgColorTableElement.h"
#include "levels/DgLevelClasses.h"
#include "linestyles/DgTableRecordClasses.h"
#include "module/DgModule.h"
#include "record/DgElementRecord.h"
#include "record/DgXAttributes.h"
#include "storage/DgIdMapping.h"
#include "tables/DgTables.h"
#include "terrain/DgTerrainControlElementImpl.h"
#include "terrain/DgTerrainElements.h"
#include "text/DgTextTableClasses.h"

namespace
{
// The handler id shared by the settings of all fourteen options. The part index, 1 to 14, tells
// one option's settings from another's, so a lookup needs both numbers.
constexpr OdUInt32 kSettings = OdDgTerrainGraphicsSettingsXAttribute::kHandlerId;

class Terrain : public ::testing::Test
{
protected:
  // Members are built in the order they are declared and destroyed in reverse. The module scope
  // therefore exists before the services are created and outlives them, so keep it first.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();

  static OdDgTerrainPtr newTerrain()
  {
    // This terrain belongs to no model or database. It is opened for write at once because the
    // tests go on to set values and save X-attributes on it.
    OdDgTerrainPtr t = OdDgTerrain::createObject();
    t->setOpenMode(kDgForWrite);
    return t;
  }
  // A new database whose first model is open for write.
  OdDgDatabasePtr newDatabase(OdDgModelPtr& model) const
  {
    OdDgDatabasePtr db = services->createDatabase();
    db->initialize();
    // The first model is taken without a check, so this relies on initialize() having given the
    // database at least one. The model goes back through the reference parameter, the database as
    // the result.
    model = db->models().front();
    model->setOpenMode(kDgForWrite);
    return db;
  }
  // New elements of the model, with their ids.
  static OdDgTerrainPtr addTerrain(const OdDgModelPtr& model, OdDgElementId* id = nullptr)
  {
    OdDgTerrainPtr t = newTerrain();
    // The id is known only once the model has taken the element. Callers that need it pass a
    // pointer, the others leave it null.
    const OdDgElementId added = model->addElement(t.get());
    if (id)
      *id = added;
    return t;
  }
  static OdDgTerrainControlElementPtr addControl(const OdDgModelPtr& model, OdDgElementId& id)
  {
    OdDgTerrainControlElementPtr c = OdDgTerrainControlElement::createObject();
    id = model->addElement(c.get());
    return c;
  }
  // A new database with a control element and a terrain element, not
  // linked yet, in its first model.
  struct TerrainPair
  {
    // Tests unpack this struct with structured bindings, which go by position: database, model,
    // control element, its id, terrain, its id. Reordering or inserting a member changes what
    // those names stand for. The database comes first, so the pair's own pointer to it is released
    // after the element pointers.
    OdDgDatabasePtr db;
    OdDgModelPtr model;
    OdDgTerrainControlElementPtr control;
    OdDgElementId controlId;
    OdDgTerrainPtr terrain;
    OdDgElementId terrainId;
  };
  // Linking is left to the test, because some tests set values on the terrain first and check what
  // the link then hands over.
  TerrainPair newPair() const
  {
    TerrainPair p;
    p.db = newDatabase(p.model);
    p.control = addControl(p.model, p.controlId);
    p.terrain = addTerrain(p.model, &p.terrainId);
    return p;
  }
  // Finds an option by the code its class carries and returns a reference to the terrain's own
  // object, so a setter called on the result changes the terrain directly, even through a const
  // terrain. The temporary smart pointer is gone after the call. The reference stays good because
  // the terrain holds the option, so the terrain must outlive it.
  template <class Kind>
  static Kind& option(const OdDgTerrain& t)
  {
    Kind* k = dynamic_cast<Kind*>(t.getOptions(Kind::kCode).get());
    EXPECT_NE(nullptr, k);
    return *k;
  }
  // A terrain read from the X-attributes `from` carries.
  static OdDgTerrainPtr readBack(const OdDgTerrain& from)
  {
    // Only the X-attribute bytes travel to the new terrain. Whatever it reports afterwards comes
    // from those bytes or from its defaults, and it has no database in which to look anything up.
    OdDgTerrainPtr t = newTerrain();
    t->setXAttributeSet(from.xAttributeSet());
    return t;
  }
  // Every option value set away from its default.
  static void changeAll(OdDgTerrain& t)
  {
    // The values depend on the code, so settings that land on the wrong option show up. Code 7,
    // for example, gets level 107, colour 7, line style 8, weight 7 % 5 = 2 and transparency 0.35,
    // and is off because 7 is odd. Code 1, the one option that starts switched on, is switched off
    // here.
    for (OdUInt32 code = 1; code <= 14; ++code)
    {
      OdDgTerrainOptionsPtr o = t.getOptions(code);
      o->setLevelEntryId(100 + code);
      o->setColorIndex(code);
      o->setLineStyleEntryId(static_cast<OdInt32>(code) + 1);
      o->setLineWeight(code % 5);
      o->setTransparency(code / 20.0);
      o->setDisplayOn(code % 2 == 0);
    }
    // The handle needs more than 32 bits. If it were cut to its low half anywhere on the way, 1
    // would come back.
    option<OdDgTerrainOptionsTriangles>(t).setMaterialHandle((OdUInt64(1) << 32) + 1);
    option<OdDgTerrainOptionsTriangles>(t).setDisplayStyleEntryId(6);
    OdDgTerrainOptionsLowPoints& low = option<OdDgTerrainOptionsLowPoints>(t);
    low.setMinimumDepth(0.25);
    low.setDisplayText(true);
    low.setScale(OdGeScale3d(2, 3, 4));
    low.setDisplayKind(2);
    // The stored form keeps one symbol: the character for display kind 1,
    // the cell name for kind 2.
    low.setTextStyleEntryId(3);
    low.setCellName(OdString("LOW"));
    low.setTextPrefix(OdString("("));
    low.setTextSuffix(OdString(")"));
    option<OdDgTerrainOptionsHighPoints>(t).setDisplayKind(2);
    option<OdDgTerrainOptionsHighPoints>(t).setCellName(OdString("HIGH"));
    // Source vertices are the option saved with display kind 1, so their character is stored. Low
    // points, high points and flow arrows use kind 2 with a cell name. Between them both forms of
    // the symbol go through a save.
    option<OdDgTerrainOptionsSourceVertices>(t).setCharacter(67);
    option<OdDgTerrainOptionsTriangleVertices>(t).setTextPrefix(OdString("z="));
    option<OdDgTerrainOptionsSourceVertices>(t).setDisplayKind(1);
    OdDgTerrainOptionsFlowArrows& flow = option<OdDgTerrainOptionsFlowArrows>(t);
    flow.setScale(OdGeScale3d(5, 5, 5));
    flow.setDisplayKind(2);
    flow.setCellName(OdString("ARROW"));
    OdDgTerrainOptionsMajorContour& major = option<OdDgTerrainOptionsMajorContour>(t);
    // Several tests build on this 10.0. The one with threads expects exactly this interval after
    // reading the values back.
    major.setInterval(10.0);
    major.setSmoothing(2);
    major.setSmoothingFactor(7);
    major.setDisplayText(true);
    major.setTextInterval(250.0);
    major.setContourReal1(0.5);
    major.setTextStyleEntryId(2);
    major.setContourFlag(true);
    major.setContourReal2(0.75);
    major.setTextPrecision(3);
    major.setDepressionColorIndex(4);
    major.setDepressionLineStyleEntryId(5);
    major.setDepressionLineWeight(6);
    option<OdDgTerrainOptionsMinorContour>(t).setInterval(2.0);
  }
  static void expectSame(const OdDgTerrain& a, const OdDgTerrain& b)
  {
    // Numbers are compared exactly, not within a tolerance, because storing a value and reading it
    // again must not change it. The code is printed with a failure to show which option differs.
    for (OdUInt32 code = 1; code <= 14; ++code)
    {
      OdDgTerrainOptionsPtr x = a.getOptions(code), y = b.getOptions(code);
      EXPECT_EQ(x->getLevelEntryId(), y->getLevelEntryId()) << code;
      EXPECT_EQ(x->getColorIndex(), y->getColorIndex()) << code;
      EXPECT_EQ(x->getLineStyleEntryId(), y->getLineStyleEntryId()) << code;
      EXPECT_EQ(x->getLineWeight(), y->getLineWeight()) << code;
      EXPECT_EQ(x->getTransparency(), y->getTransparency()) << code;
      EXPECT_EQ(x->getDisplayOn(), y->getDisplayOn()) << code;
    }
    EXPECT_EQ(option<OdDgTerrainOptionsTriangles>(a).getMaterialHandle(),
              option<OdDgTerrainOptionsTriangles>(b).getMaterialHandle());
    EXPECT_EQ(option<OdDgTerrainOptionsTriangles>(a).getDisplayStyleEntryId(),
              option<OdDgTerrainOptionsTriangles>(b).getDisplayStyleEntryId());
    const OdDgTerrainOptionsLowPoints &l1 = option<OdDgTerrainOptionsLowPoints>(a),
                                      &l2 = option<OdDgTerrainOptionsLowPoints>(b);
    EXPECT_EQ(l1.getMinimumDepth(), l2.getMinimumDepth());
    EXPECT_EQ(l1.getDisplayText(), l2.getDisplayText());
    EXPECT_EQ(l1.getScale().sz, l2.getScale().sz);
    EXPECT_EQ(l1.getDisplayKind(), l2.getDisplayKind());
    EXPECT_EQ(l1.getCharacter(), l2.getCharacter());
    EXPECT_EQ(l1.getTextStyleEntryId(), l2.getTextStyleEntryId());
    EXPECT_EQ(l1.getCellName(), l2.getCellName());
    EXPECT_EQ(l1.getTextPrefix(), l2.getTextPrefix());
    EXPECT_EQ(l1.getTextSuffix(), l2.getTextSuffix());
    EXPECT_EQ(option<OdDgTerrainOptionsHighPoints>(a).getCellName(), option<OdDgTerrainOptionsHighPoints>(b).getCellName());
    EXPECT_EQ(option<OdDgTerrainOptionsTriangleVertices>(a).getTextPrefix(),
              option<OdDgTerrainOptionsTriangleVertices>(b).getTextPrefix());
    EXPECT_EQ(option<OdDgTerrainOptionsSourceVertices>(a).getDisplayKind(),
              option<OdDgTerrainOptionsSourceVertices>(b).getDisplayKind());
    EXPECT_EQ(option<OdDgTerrainOptionsSourceVertices>(a).getCharacter(),
              option<OdDgTerrainOptionsSourceVertices>(b).getCharacter());
    const OdDgTerrainOptionsFlowArrows &f1 = option<OdDgTerrainOptionsFlowArrows>(a),
                                       &f2 = option<OdDgTerrainOptionsFlowArrows>(b);
    EXPECT_EQ(f1.getScale().sx, f2.getScale().sx);
    EXPECT_EQ(f1.getDisplayKind(), f2.getDisplayKind());
    EXPECT_EQ(f1.getCharacter(), f2.getCharacter());
    EXPECT_EQ(f1.getCellName(), f2.getCellName());
    const OdDgTerrainOptionsMajorContour &m1 = option<OdDgTerrainOptionsMajorContour>(a),
                                         &m2 = option<OdDgTerrainOptionsMajorContour>(b);
    EXPECT_EQ(m1.getInterval(), m2.getInterval());
    EXPECT_EQ(m1.getSmoothing(), m2.getSmoothing());
    EXPECT_EQ(m1.getSmoothingFactor(), m2.getSmoothingFactor());
    EXPECT_EQ(m1.getDisplayText(), m2.getDisplayText());
    EXPECT_EQ(m1.getTextInterval(), m2.getTextInterval());
    EXPECT_EQ(m1.getContourReal1(), m2.getContourReal1());
    EXPECT_EQ(m1.getTextStyleEntryId(), m2.getTextStyleEntryId());
    EXPECT_EQ(m1.getContourFlag(), m2.getContourFlag());
    EXPECT_EQ(m1.getContourReal2(), m2.getContourReal2());
    EXPECT_EQ(m1.getTextPrecision(), m2.getTextPrecision());
    EXPECT_EQ(m1.getDepressionColorIndex(), m2.getDepressionColorIndex());
    EXPECT_EQ(m1.getDepressionLineStyleEntryId(), m2.getDepressionLineStyleEntryId());
    EXPECT_EQ(m1.getDepressionLineWeight(), m2.getDepressionLineWeight());
    EXPECT_EQ(option<OdDgTerrainOptionsMinorContour>(a).getInterval(),
              option<OdDgTerrainOptionsMinorContour>(b).getInterval());
    // The matrix is compared with isEqualTo, which allows the library's small tolerance. The
    // control element is compared by handle and not by id, since a terrain made by readBack has no
    // database to find an element in.
    EXPECT_TRUE(a.getTransformation().isEqualTo(b.getTransformation()));
    EXPECT_EQ(a.getTerrainControlElementHandle(), b.getTerrainControlElementHandle());
  }
  // The graphics settings of the X-attribute with part index `index`.
  static OdDgTerrainGraphicsSettingsXAttributePtr settingsAt(const OdDgElement& e, OdUInt32 index)
  {
    // The handler id gives the settings of all options, so the part index has to pick one. The
    // result is null when no part has that index or when the object is of another class. Callers
    // check for null before they use it.
    for (const OdDgXAttributePtr& x : e.getXAttributeObjects(kSettings))
      if (x->getXAttributeId() == index)
        return OdDgTerrainGraphicsSettingsXAttributePtr(dynamic_cast<OdDgTerrainGraphicsSettingsXAttribute*>(x.get()));
    return OdDgTerrainGraphicsSettingsXAttributePtr();
  }
};
} // namespace

TEST_F(Terrain, ANewTerrainHasItsDefaults)
{
  OdDgTerrainPtr t = newTerrain();
  EXPECT_EQ(106, t->getElementType());
  EXPECT_TRUE(t->displayHeader().getPropertyBit(11));
  EXPECT_EQ(0u, t->displayHeader().getElementClass());
  // Valid codes run from 1 to 14, and 0 and 15 just outside give null below. Each option knows its
  // own code, and of the fourteen only code 1 starts switched on.
  for (OdUInt32 code = 1; code <= 14; ++code)
  {
    ASSERT_FALSE(t->getOptions(code).isNull()) << code;
    EXPECT_EQ(code, t->getOptions(code)->getType());
    EXPECT_EQ(code == 1, t->getOptions(code)->getDisplayOn()) << code;
    // The terrain's own object each time.
    EXPECT_EQ(t->getOptions(code).get(), t->getOptions(code).get());
  }
  EXPECT_TRUE(t->getOptions(0).isNull());
  EXPECT_TRUE(t->getOptions(15).isNull());
  EXPECT_TRUE(t->getTransformation().isEqualTo(OdGeMatrix3d::kIdentity));
  EXPECT_TRUE(t->getTerrainControlElementId().isNull());
  // The stamp counts milliseconds, so the current time in seconds is multiplied by 1000. The
  // remainder of 0 shows that it is held to whole seconds, and the 5000 allows five seconds
  // between creation and this check.
  const double now = double(std::time(nullptr)) * 1000.0;
  EXPECT_EQ(0.0, std::fmod(t->getTimeStamp(), 1000.0));
  EXPECT_NEAR(now, t->getTimeStamp(), 5000.0);
}

TEST_F(Terrain, SetOptionsCopiesValuesIntoTheOptionOfTheirCode)
{
  OdDgTerrainPtr t = newTerrain();
  // This option stands alone and belongs to no terrain. That lets the test tell copying from
  // sharing: 9 goes in with setOptions, and the later change to 11 must not reach the terrain.
  OdDgTerrainOptionsPtr given = createTerrainOptions(6);
  given->setLevelEntryId(9);
  t->setOptions(given);
  EXPECT_EQ(9u, t->getOptions(6)->getLevelEntryId());
  // 64 is the level entry every option starts with. Finding it on code 7 shows that only the
  // option with the matching code was written.
  EXPECT_EQ(64u, t->getOptions(7)->getLevelEntryId());
  EXPECT_NE(given.get(), t->getOptions(6).get());
  given->setLevelEntryId(11);
  EXPECT_EQ(9u, t->getOptions(6)->getLevelEntryId());
  // Changes through a handed-out option are the terrain's.
  t->getOptions(2)->setDisplayOn(true);
  EXPECT_TRUE(t->getOptions(2)->getDisplayOn());
  // A null option is ignored. The test would fail here if the call threw.
  t->setOptions(OdDgTerrainOptionsPtr());
}

TEST_F(Terrain, ASaveWithoutDatabaseWritesTheSettingsTable)
{
  OdDgTerrainPtr t = newTerrain();
  // The second round saves the same terrain again. A save must replace what the one before wrote:
  // if it appended, there would be 28 settings and two type marks.
  for (int round = 0; round < 2; ++round)
  {
    t->writeXAttributes();
    const std::vector<OdDgXAttributeEntry> marks = t->getXAttributes(0x56EC0000);
    ASSERT_EQ(1u, marks.size());
    EXPECT_EQ(1u, marks[0].xAttributeId);
    OdSmartPtr<OdDgExtendedElementTypeXAttribute> mark(
        dynamic_cast<OdDgExtendedElementTypeXAttribute*>(t->getXAttributeObjects(0x56EC0000).front().get()));
    ASSERT_FALSE(mark.isNull());
    EXPECT_EQ(0x58EC000Bu, mark->getExtendedTypeId());
    EXPECT_EQ(-1, mark->getExtendedTypeValue());
    EXPECT_EQ(14u, t->getXAttributes(kSettings).size());
    // The placement is stored even though it is the identity. The three handlers after it stay
    // empty: the terrain is linked to no control element, it has no database to take label text
    // styles from, and none of its values was changed.
    EXPECT_EQ(1u, t->getXAttributes(0x58EC014E).size());
    EXPECT_EQ(0u, t->getXAttributes(0x58EC0064).size());
    EXPECT_EQ(0u, t->getXAttributes(0x58EC0001).size());
    EXPECT_EQ(0u, t->getXAttributes(0x58010001).size());
  }
  // Each row gives a part index, the settings type expected there and the kind within that type.
  // Type 2 is compared by vertex kind, type 3 by the major flag and type 4 by source kind. Type 1
  // has no kind, hence -1. Row {7, 2, 2} says that part 7 holds vertex settings of kind 2. The
  // part index is not the option code: the minor contour, option 6, is stored as part 2.
  const struct
  {
    OdUInt32 index, type;
    OdInt32 kind;
  } rows[] = {{1, 1, -1}, {2, 3, 0},  {3, 3, 1},  {4, 2, 1},  {5, 2, 0},  {6, 2, 4},  {7, 2, 2},
              {8, 2, 3},  {9, 4, 0},  {10, 4, 1}, {11, 4, 2}, {12, 4, 3}, {13, 4, 4}, {14, 4, 5}};
  for (const auto& r : rows)
  {
    OdDgTerrainGraphicsSettingsXAttributePtr x = settingsAt(*t, r.index);
    ASSERT_FALSE(x.isNull()) << r.index;
    EXPECT_EQ(r.type, x->getSettingsType()) << r.index;
    // The raw pointer is good for this pass of the loop, because x holds the settings. At most one
    // of the casts below succeeds, and it decides which meaning of the row's kind is compared.
    const OdDgTerrainGraphicsSettings* s = x->getSettings().get();
    if (auto* v = dynamic_cast<const OdDgTerrainVertexFeatureSettings*>(s))
    {
      EXPECT_EQ(r.kind, v->getVertexKind()) << r.index;
    }
    if (auto* c = dynamic_cast<const OdDgTerrainContourFeatureSettings*>(s))
    {
      EXPECT_EQ(r.kind, c->getIsMajor()) << r.index;
    }
    if (auto* f = dynamic_cast<const OdDgTerrainSourceFeatureSettings*>(s))
    {
      EXPECT_EQ(r.kind, f->getSourceKind()) << r.index;
    }
    EXPECT_EQ(r.index == 1, s->getIsDisplayed()) << r.index;
  }
  OdSmartPtr<OdDgTerrainTransformationXAttribute> placement(
      dynamic_cast<OdDgTerrainTransformationXAttribute*>(t->getXAttributeObjects(0x58EC014E).front().get()));
  EXPECT_TRUE(placement->getTransformation().isEqualTo(OdGeMatrix3d::kIdentity));
}

TEST_F(Terrain, EveryValueComesBackThroughTheXAttributes)
{
  OdDgTerrainPtr t = newTerrain();
  changeAll(*t);
  // The right-hand factor acts first: a point is doubled and then moved, so (1, 0, 0) lands on (3,
  // 2, 3). Mixing both parts shows whether the whole matrix is stored, not just its offset.
  t->setTransformation(OdGeMatrix3d::translation(OdGeVector3d(1, 2, 3)) * OdGeMatrix3d::scaling(2.0));
  t->writeXAttributes();
  OdDgTerrainPtr back = readBack(*t);
  expectSame(*t, *back);
  // Checked against the number itself as well. Comparing the two terrains would not notice if the
  // save had shortened the handle on the source too.
  EXPECT_EQ((OdUInt64(1) << 32) + 1, option<OdDgTerrainOptionsTriangles>(*back).getMaterialHandle());
  ASSERT_EQ(1u, t->getXAttributes(0x58EC0001).size());
  EXPECT_EQ(0u, t->getXAttributes(0x58EC0001)[0].xAttributeId);
  // Only the low points store a minimum depth; the flow arrows store none
  // of the label values.
  const auto vertexAt = [&](OdUInt32 index) {
    // The returned pointer shares ownership of the settings, so they stay alive after the
    // X-attribute object x goes out of scope at the end of the lambda.
    OdDgTerrainGraphicsSettingsXAttributePtr x = settingsAt(*t, index);
    EXPECT_FALSE(x.isNull()) << index;
    return std::dynamic_pointer_cast<OdDgTerrainVertexFeatureSettings>(x->getSettings());
  };
  for (OdUInt32 index : {4u, 5u, 8u})
    EXPECT_EQ(0.0, vertexAt(index)->getExtraValue()) << index;
  // Part 7 is the low points, and 0.25 is the minimum depth changeAll gave them. The other vertex
  // parts hold 0 in the same field.
  EXPECT_EQ(0.25, vertexAt(7)->getExtraValue());
  const auto flow = vertexAt(6);
  EXPECT_FALSE(flow->getOptionFlag());
  EXPECT_TRUE(flow->getSecondText().isEmpty());
  EXPECT_TRUE(flow->getThirdText().isEmpty());
  EXPECT_EQ(0, flow->getExtraNumber());
  EXPECT_EQ(OdString("ARROW"), flow->getSymbolText());
}

TEST_F(Terrain, TheOrderOfTheSettingsDoesNotMatterButTheLastOfAKindWins)
{
  OdDgTerrainPtr t = newTerrain();
  changeAll(*t);
  t->writeXAttributes();
  // The same X-attributes stored from 14 down to 1.
  OdDgRawXAttributeSet set, reversed;
  // The saved bytes are taken apart, put in reverse order and joined again. Each entry keeps its
  // part index and data, so only the position changes. An equal result means that settings find
  // their option by type and kind, not by where they stand.
  ASSERT_TRUE(set.parse(t->xAttributeSet().data(), t->xAttributeSet().size()));
  std::vector<OdDgXAttributeEntry> entries = set.entries();
  std::reverse(entries.begin(), entries.end());
  for (const OdDgXAttributeEntry& e : entries)
    reversed.append(e);
  OdDgTerrainPtr back = newTerrain();
  back->setXAttributeSet(reversed.toBytes());
  expectSame(*t, *back);

  // A vertex kind past the table picks no option; a second major contour
  // setting overrides the first.
  OdDgTerrainPtr u = newTerrain();
  // The vertex settings of a saved terrain use kinds 0 to 4, so 7 belongs to no option. Level 99
  // serves as a marker: if some option took these settings, the loop further down would find 99 in
  // place of 64.
  OdDgTerrainGraphicsSettingsXAttributePtr odd = OdDgTerrainGraphicsSettingsXAttribute::createObject();
  // The type has to be set first, since it decides which class getSettings returns. The values
  // follow, and writeData puts them into the bytes before the X-attribute is added.
  odd->setSettingsType(2);
  dynamic_cast<OdDgTerrainVertexFeatureSettings*>(odd->getSettings().get())->setVertexKind(7);
  odd->getSettings()->setLevelEntryId(99);
  odd->writeData();
  u->addXAttribute(*odd);
  // Both settings leave the major flag untouched and count as major. They are stored with 3.0
  // first and 4.0 second, so the major contour reads 4.0 while the minor contour keeps its default
  // of 1.0.
  for (double interval : {3.0, 4.0})
  {
    OdDgTerrainGraphicsSettingsXAttributePtr c = OdDgTerrainGraphicsSettingsXAttribute::createObject();
    c->setSettingsType(3);
    dynamic_cast<OdDgTerrainContourFeatureSettings*>(c->getSettings().get())->setInterval(interval);
    c->writeData();
    u->addXAttribute(*c);
  }
  OdDgTerrainPtr read = readBack(*u);
  for (OdUInt32 code = 1; code <= 14; ++code)
    EXPECT_EQ(64u, read->getOptions(code)->getLevelEntryId()) << code;
  EXPECT_EQ(4.0, option<OdDgTerrainOptionsMajorContour>(*read).getInterval());
  EXPECT_EQ(1.0, option<OdDgTerrainOptionsMinorContour>(*read).getInterval());
}

// Contour sizes come in as the file stores them: what a drawing cannot
// use (no length, not a number) it leaves out when it draws, and a
// negative interval slices at its size; only the label precision is held
// to what a label can show.
TEST_F(Terrain, StoredContourSizesAreTakenAsStored)
{
  const double nan = std::nan("");
  // The first three numbers are stored and the last three are expected after reading. Interval and
  // gap come back as they were, zero and negative included, except that NaN and infinity turn into
  // 0. The precision is held to 0 to 15: 99 becomes 15, -3 becomes 0, and 15 itself stays.
  const struct
  {
    const char* what;
    double interval, gap;
    OdInt32 precision;
    double wantInterval, wantGap;
    OdUInt32 wantPrecision;
  } cases[] = {{"usable", 2.0, 50.0, 4, 2.0, 50.0, 4},
               {"tiny but positive", 1e-9, 1e-9, 0, 1e-9, 1e-9, 0},
               {"zero", 0.0, 0.0, 15, 0.0, 0.0, 15},
               {"negative", -5.0, -1.0, 99, -5.0, -1.0, 15},
               // The settings' own read gives values that are not finite as 0.
               {"not a number", nan, HUGE_VAL, -3, 0.0, 0.0, 0}};
  for (const auto& c : cases)
  {
    OdDgTerrainPtr t = newTerrain();
    OdDgTerrainGraphicsSettingsXAttributePtr x = OdDgTerrainGraphicsSettingsXAttribute::createObject();
    x->setSettingsType(3);
    auto* s = dynamic_cast<OdDgTerrainContourFeatureSettings*>(x->getSettings().get());
    // Zero makes these the settings of the minor contour, which is the option read below. Without
    // this call they would go to the major contour.
    s->setIsMajor(0);
    s->setInterval(c.interval);
    // The names differ between the stored form and the option. The limit value comes back as the
    // text interval, and the label precision as the text precision.
    s->setLimitValue(c.gap);
    s->setLabelPrecision(c.precision);
    x->writeData();
    t->addXAttribute(*x);
    OdDgTerrainPtr read = readBack(*t);
    const OdDgTerrainOptionsMinorContour& minor = option<OdDgTerrainOptionsMinorContour>(*read);
    EXPECT_EQ(c.wantInterval, minor.getInterval()) << c.what;
    EXPECT_EQ(c.wantGap, minor.getTextInterval()) << c.what;
    EXPECT_EQ(c.wantPrecision, minor.getTextPrecision()) << c.what;
  }
}

TEST_F(Terrain, ASmoothingFactorOutOfRangeStopsTheSaveBeforeAnythingChanges)
{
  OdDgTerrainPtr t = newTerrain();
  t->writeXAttributes();
  // Taken after a successful save, so there is a full set of X-attributes for the failed save to
  // leave alone.
  const OdDgByteArray before = t->xAttributeSet();
  // Only a copy can bring such a factor in.
  struct Source : OdDgTerrainOptionsMinorContourImpl
  {
    // The copy asks its source through this virtual getter, so the 12 arrives without passing the
    // terrain option's own setter. Factors from 1 to 10 are the ones in range.
    OdUInt32 getSmoothingFactor() const override { return 12; }
  };
  OdDgTerrainOptionsPtr source(OdRxObjectImpl<Source, OdDgTerrainOptions>::createObject());
  t->getOptions(6)->copyOptionsFrom(source);
  ASSERT_EQ(12u, option<OdDgTerrainOptionsMinorContour>(*t).getSmoothingFactor());
  // A valid change waits next to the bad one. The save has to check its values before it writes,
  // or this new level would already be in the X-attributes when the error is thrown.
  t->getOptions(1)->setLevelEntryId(5);
  try
  {
    t->writeXAttributes();
    FAIL() << "saved";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(eOutOfRange, e.code());
  }
  EXPECT_EQ(before, t->xAttributeSet());
}

TEST_F(Terrain, AControlHandleBeyond32BitsIsNotCutDown)
{
  // The seed is the handle asked for, and the last number is how many control references a save
  // should store. The stored reference has room for 32 bits. The third handle, 2 to the power 32
  // plus 5, would shrink to 5 and name some other element, so no reference is written for it.
  const struct
  {
    const char* what;
    OdUInt64 seed;
    std::size_t references;
  } cases[] = {{"small", 0x5000, 1}, {"largest 32-bit", 0xFFFFFF00ull, 1}, {"beyond 32 bits", (OdUInt64(1) << 32) + 5, 0}};
  for (const auto& c : cases)
  {
    OdDgModelPtr model;
    OdDgDatabasePtr db = newDatabase(model);
    OdDgTerrainPtr t = addTerrain(model);
    OdDgTerrainControlElementPtr control = OdDgTerrainControlElement::createObject();
    const OdDgElementId id(db->createStub(c.seed, control.get()));
    ASSERT_FALSE(id.isNull()) << c.what;
    // The handle is read back from the id, and the checks use this value rather than assuming that
    // the seed was taken as given.
    const OdUInt64 handle = id.getHandle();
    t->setTerrainControlElementId(id);
    EXPECT_EQ(handle, t->getTerrainControlElementHandle()) << c.what;
    EXPECT_EQ(id, t->getTerrainControlElementId()) << c.what;
    t->writeXAttributes();
    std::vector<OdDgXAttributePtr> refs = t->getXAttributeObjects(0x58EC0064);
    ASSERT_EQ(c.references, refs.size()) << c.what;
    if (c.references)
    {
      EXPECT_EQ(handle, dynamic_cast<OdDgTerrainControlReferenceXAttribute*>(refs[0].get())->getControlElementHandle());
    }
    // The terrain keeps the whole handle; a stored reference never names
    // another element.
    EXPECT_EQ(handle, t->getTerrainControlElementHandle()) << c.what;
    // Reading from the X-attributes alone shows what a file would keep: the whole handle while it
    // fits, otherwise 0 for no link. The terrain in memory still knows the long handle.
    EXPECT_EQ(c.references ? handle : 0u, readBack(*t)->getTerrainControlElementHandle()) << c.what;
  }
}

TEST_F(Terrain, UnitScaleAndTransformScaleTheContours)
{
  OdDgTerrainPtr t = newTerrain();
  option<OdDgTerrainOptionsMajorContour>(*t).setInterval(5.0);
  option<OdDgTerrainOptionsMinorContour>(*t).setTextInterval(100.0);
  // A unit scale of 2 doubles the sizes set above and those left at their defaults. The major
  // interval goes from 5 to 10 and its text interval from the default 500 to 1000. The minor
  // interval goes from 1 to 2 and its text interval from 100 to 200. The placement is scaled too,
  // with no control element needed.
  ASSERT_EQ(eOk, t->applyUnitScale(2.0));
  EXPECT_EQ(10.0, option<OdDgTerrainOptionsMajorContour>(*t).getInterval());
  EXPECT_EQ(1000.0, option<OdDgTerrainOptionsMajorContour>(*t).getTextInterval());
  EXPECT_EQ(2.0, option<OdDgTerrainOptionsMinorContour>(*t).getInterval());
  EXPECT_EQ(200.0, option<OdDgTerrainOptionsMinorContour>(*t).getTextInterval());
  EXPECT_TRUE(t->getTransformation().isEqualTo(OdGeMatrix3d::scaling(2.0)));
  // Without a control element a transform leaves placement and intervals.
  t->transformBy(OdGeMatrix3d::scaling(3.0));
  EXPECT_EQ(10.0, option<OdDgTerrainOptionsMajorContour>(*t).getInterval());
  EXPECT_TRUE(t->getTransformation().isEqualTo(OdGeMatrix3d::scaling(2.0)));
}

TEST_F(Terrain, ValuesSurviveAFileAndACopy)
{
  OdDgModelPtr model;
  OdDgDatabasePtr db = newDatabase(model);
  OdDgTerrainPtr t = addTerrain(model);
  changeAll(*t);
  t->setTransformation(OdGeMatrix3d::translation(OdGeVector3d(7, 8, 9)));
  // The process id keeps test runs that go on at the same time from writing to the same file.
  const std::string path = "/tmp/vt_dgn_terrain_" + std::to_string(getpid()) + ".dgn";
  db->writeFile(OdString(path));
  // Saved with a database: the six label text styles go along.
  EXPECT_EQ(6u, t->getXAttributes(0x58010001).size());
  OdDgDatabasePtr back = services->readFile(OdString(path));
  // Removed before the first check on the result, so a failing assertion leaves no file behind.
  // The checks below work on the database already read.
  std::remove(path.c_str());
  OdDgTerrainPtr read;
  // Nothing stops the loops early. The isNull test keeps the first terrain found and passes over
  // the elements after it.
  for (const OdDgModelPtr& m : back->models())
    for (const OdDgElementId& id : m->graphicElementIds())
      if (read.isNull())
        read = OdDgTerrain::cast(id.openObject().get());
  ASSERT_FALSE(read.isNull());
  expectSame(*t, *read);
  EXPECT_EQ(t->getTimeStamp(), read->getTimeStamp());
  // A copy takes the values as they stand, changes not yet saved included.
  option<OdDgTerrainOptionsMajorContour>(*t).setInterval(42.0);
  OdDgTerrainPtr copy = newTerrain();
  copy->copyRecordFrom(*t);
  EXPECT_EQ(42.0, option<OdDgTerrainOptionsMajorContour>(*copy).getInterval());
  // The copy holds option objects of its own, so later changes to one terrain do not show in the
  // other.
  EXPECT_NE(t->getOptions(7).get(), copy->getOptions(7).get());
}

TEST_F(Terrain, AClonedTerrainNamesTheCloneOfItsControlElementAndDropsAMissingMaterial)
{
  // Both elements sit in the source's first model, unlinked until the call below. The names bind
  // by position to the members of TerrainPair.
  auto [source, model, control, controlId, t, terrainId] = newPair();
  ASSERT_FALSE(controlId.isNull());
  t->setTerrainControlElementId(controlId);
  // A material handle that names nothing in the source.
  option<OdDgTerrainOptionsTriangles>(*t).setMaterialHandle(0x7FFFFF);
  option<OdDgTerrainOptionsMajorContour>(*t).setInterval(6.0);

  OdDgDatabasePtr target = services->createDatabase();
  target->initialize();
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject();
  // Both ids are cloned in one call with one mapping. That is how the cloned terrain's reference
  // can be turned from the source control element to its clone.
  target->wblockCloneObjects(source.get(), {controlId, terrainId}, target->modelAt(0)->elementId(), mapping.get());
  OdDgTerrainPtr clone;
  OdDgTerrainControlElementPtr clonedControl;
  // The clones are found through the mapping, whose pairs lead from a source id to the id in the
  // target. Other elements may be listed as well, so each is sorted by class and a cast that does
  // not fit gives null.
  for (OdDgIdMappingIterPtr it = mapping->newIterator(); !it->done(); it->next())
  {
    OdDgIdPair pair;
    it->getPair(pair);
    OdDgElementPtr to = pair.value.openObject();
    if (OdDgTerrainPtr c = OdDgTerrain::cast(to.get()))
      clone = c;
    if (OdDgTerrainControlElementPtr c = OdDgTerrainControlElement::cast(to.get()))
      clonedControl = c;
  }
  ASSERT_FALSE(clone.isNull());
  ASSERT_FALSE(clonedControl.isNull());
  EXPECT_EQ(clonedControl->elementId(), clone->getTerrainControlElementId());
  EXPECT_EQ(0u, option<OdDgTerrainOptionsTriangles>(*clone).getMaterialHandle());
  EXPECT_EQ(6.0, option<OdDgTerrainOptionsMajorContour>(*clone).getInterval());
}

TEST_F(Terrain, AClonedControlElementTakesAlongTheTerrainItServes)
{
  OdDgDatabasePtr source = services->createDatabase();
  source->initialize();
  OdDgModelPtr model = source->models().front();
  model->setOpenMode(kDgForWrite);
  OdDgTerrainControlElementPtr control = OdDgTerrainControlElement::createObject();
  const OdDgElementId controlId = model->addElement(control.get());
  OdDgTerrainPtr t = newTerrain();
  const OdDgElementId terrainId = model->addElement(t.get());
  ASSERT_FALSE(controlId.isNull());
  t->setTerrainControlElementId(controlId);
  // The link works both ways: setting the control id on the terrain also tells the control element
  // which terrain it serves. The clone below starts from that back reference.
  ASSERT_EQ(terrainId, control->getTerrainId());

  OdDgDatabasePtr target = services->createDatabase();
  target->initialize();
  OdDgCloneIdMap map(target.get());
  // Only the control element is handed over. The map records what was cloned, so looking up the
  // terrain's source id afterwards shows whether the terrain came along.
  OdDgTerrainControlElementPtr clonedControl = OdDgTerrainControlElement::cast(odDgWblockClone(*control, map).get());
  ASSERT_FALSE(clonedControl.isNull());
  const OdDgElementId clonedTerrainId = map.lookup(terrainId);
  ASSERT_FALSE(clonedTerrainId.isNull()) << "the terrain element was not taken along";
  OdDgTerrainPtr clonedTerrain = OdDgTerrain::cast(clonedTerrainId.openObject().get());
  ASSERT_FALSE(clonedTerrain.isNull());
  EXPECT_EQ(target.get(), clonedTerrain->database());
  // The terrain names the control element's clone; the source pair is
  // left as it was.
  EXPECT_EQ(clonedControl->elementId(), clonedTerrain->getTerrainControlElementId());
  EXPECT_EQ(terrainId, control->getTerrainId());
  EXPECT_EQ(controlId, t->getTerrainControlElementId());
}

TEST_F(Terrain, TheBodyHoldsOnlyTheTimeStamp)
{
  OdDgTerrainPtr t = newTerrain();
  OdDgByteArray record;
  t->writeRecord(record);
  // The body starts right after the display header and is two words of eight bytes: the reserved
  // word at this offset and the time stamp eight bytes further on.
  const std::size_t at = t->displayHeader().size();
  ASSERT_GE(record.size(), at + 16);
  const struct
  {
    const char* what;
    double stored, read;
  } cases[] = {{"plain", 5.0, 5.0},
               {"infinite", HUGE_VAL, 0.0},
               {"not a number", std::nan(""), 0.0},
               {"subnormal", 4.9e-324, 0.0}};
  for (const auto& c : cases)
  {
    OdDgByteArray r = record;
    // A value other than 0 is planted here on purpose, so the check further down can tell that
    // writing the record clears the word.
    const OdUInt64 reserved = 123;
    std::memcpy(r.data() + at, &reserved, 8);
    std::memcpy(r.data() + at + 8, &c.stored, 8);
    OdDgRecordKey key;
    key.read(r.data(), r.size(), 0);
    key.subtype = 2;
    key.threeD = true;
    OdDgTerrainPtr read = OdDgTerrain::createObject();
    read->readRecord(key, r.data(), OdUInt32(r.size()));
    EXPECT_EQ(c.read, read->getTimeStamp()) << c.what;
    // Written again: the reserved word is 0, the stamp as it was.
    OdDgByteArray again;
    read->writeRecord(again);
    ASSERT_GE(again.size(), at + 16) << c.what;
    // Starts at 1, so the comparison with 0 can pass only if the bytes of the record were really
    // copied over it.
    OdUInt64 word = 1;
    std::memcpy(&word, again.data() + at, 8);
    EXPECT_EQ(0u, word) << c.what;
    // The bytes are compared, not the numbers, because NaN is not equal to itself. The getter may
    // have answered 0, but the stored stamp has to go out again bit for bit.
    EXPECT_EQ(0, std::memcmp(again.data() + at + 8, &c.stored, 8)) << c.what;
  }
}

TEST_F(Terrain, AControlIdOfAnotherClassIsRefusedWithTheHandleKept)
{
  OdDgModelPtr model;
  OdDgDatabasePtr db = newDatabase(model);
  OdDgTerrainPtr t = addTerrain(model);
  OdDgElementId otherId;
  OdDgTerrainPtr other = addTerrain(model, &otherId);
  try
  {
    t->setTerrainControlElementId(otherId);
    FAIL() << "taken";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(eNotThatKindOfClass, e.code());
  }
  // The refusal does not undo the assignment. After the exception the terrain still carries the
  // handle of the wrong element, and code that catches the error has to reckon with that.
  EXPECT_EQ(otherId.getHandle(), t->getTerrainControlElementHandle());
  // A handle that names no element gives no id.
  OdDgTerrainPtr lost = addTerrain(model);
  OdSmartPtr<OdDgTerrainControlReferenceXAttribute> ref = OdDgTerrainControlReferenceXAttribute::createObject();
  ref->setControlElementHandle(0x7FFFFF0);
  // The reference is put in as raw bytes, because the terrain's own setter takes an id and this
  // handle has no element behind it.
  lost->addXAttribute(0x58EC0064, 1, OdDgByteArray(ref->getData().begin(), ref->getData().end()));
  // Added to the model so that it has a database to search. The empty id then means that the
  // handle was looked up and not found, not that there was nowhere to look.
  OdDgTerrainPtr read = addTerrain(model);
  read->setXAttributeSet(lost->xAttributeSet());
  EXPECT_EQ(0x7FFFFF0u, read->getTerrainControlElementHandle());
  EXPECT_TRUE(read->getTerrainControlElementId().isNull());
}

TEST_F(Terrain, TerrainAndControlElementShareThePlacement)
{
  auto [db, model, control, controlId, t, terrainId] = newPair();
  const OdGeMatrix3d placed = OdGeMatrix3d::translation(OdGeVector3d(10, 20, 0));
  t->setTransformation(placed);
  // The record's own setter leaves the control element alone ...
  EXPECT_TRUE(control->getTransformation().isEqualTo(OdGeMatrix3d::kIdentity));
  // ... linking hands it the placement and the terrain's id.
  t->setTerrainControlElementId(controlId);
  EXPECT_EQ(controlId, t->getTerrainControlElementId());
  EXPECT_TRUE(control->getTransformation().isEqualTo(placed));
  EXPECT_EQ(terrainId, control->getTerrainId());

  option<OdDgTerrainOptionsMajorContour>(*t).setInterval(5.0);
  option<OdDgTerrainOptionsMajorContour>(*t).setTextInterval(50.0);
  option<OdDgTerrainOptionsMinorContour>(*t).setInterval(1.0);
  // With a control element linked, a transform changes the placement on both sides and scales the
  // contours: 5 becomes 10, 50 becomes 100 and 1 becomes 2. Without a link the same call leaves
  // them alone, as the unit scale test shows.
  ASSERT_EQ(eOk, t->transformBy(OdGeMatrix3d::scaling(2.0)));
  // The new transform stands on the left and acts after the old placement. The origin first moves
  // to (10, 20, 0) and is then scaled to (20, 40, 0). The other order would leave it at (10, 20,
  // 0).
  const OdGeMatrix3d both = OdGeMatrix3d::scaling(2.0) * placed;
  EXPECT_TRUE(t->getTransformation().isEqualTo(both));
  EXPECT_TRUE(control->getTransformation().isEqualTo(both));
  EXPECT_EQ(10.0, option<OdDgTerrainOptionsMajorContour>(*t).getInterval());
  EXPECT_EQ(100.0, option<OdDgTerrainOptionsMajorContour>(*t).getTextInterval());
  EXPECT_EQ(2.0, option<OdDgTerrainOptionsMinorContour>(*t).getInterval());

  // The control element's own setter reaches the terrain.
  control->setTransformation(OdGeMatrix3d::kIdentity);
  EXPECT_TRUE(t->getTransformation().isEqualTo(OdGeMatrix3d::kIdentity));
  EXPECT_TRUE(control->getTransformation().isEqualTo(OdGeMatrix3d::kIdentity));

  // Once linked, the terrain's setter reaches the control element, and the
  // hand-back ends there: both end with the same matrix, each set once.
  const OdGeMatrix3d moved = OdGeMatrix3d::translation(OdGeVector3d(-4, 3, 1)) * OdGeMatrix3d::scaling(0.5);
  t->setTransformation(moved);
  EXPECT_TRUE(t->getTransformation().isEqualTo(moved));
  EXPECT_TRUE(control->getTransformation().isEqualTo(moved));
  const OdGeMatrix3d back = OdGeMatrix3d::translation(OdGeVector3d(0, 0, 12));
  control->setTransformation(back);
  EXPECT_TRUE(t->getTransformation().isEqualTo(back));
  EXPECT_TRUE(control->getTransformation().isEqualTo(back));

  // A control id naming an element of another kind fails on the terrain's
  // setter; the terrain keeps its new matrix all the same.
  OdDgTerrainPtr loose = addTerrain(model);
  OdDgTerrainPtr notControl = addTerrain(model);
  // The first call throws but leaves the handle of the wrong element in place. The setter in the
  // next line therefore tries to pass its matrix on to that element and throws as well.
  EXPECT_THROW(loose->setTerrainControlElementId(notControl->elementId()), OdError);
  EXPECT_THROW(loose->setTransformation(moved), OdError);
  EXPECT_TRUE(loose->getTransformation().isEqualTo(moved));
}

TEST_F(Terrain, ValuesAreTakenOnceWhenSeveralThreadsAskAtOnce)
{
  OdDgTerrainPtr source = newTerrain();
  changeAll(*source);
  source->writeXAttributes();
  // Values are taken from the X-attributes when they are first asked for, so a terrain can show a
  // race only once. Each round reads a fresh one, and twenty rounds give the threads more chances
  // to collide.
  for (int round = 0; round < 20; ++round)
  {
    OdDgTerrainPtr t = readBack(*source);
    // Sized before the threads start, so each thread writes to its own slot and the vector never
    // moves its storage while they run.
    std::vector<const OdDgTerrainOptions*> seen(8, nullptr);
    std::vector<std::thread> threads;
    // The index is captured by value, because the loop goes on counting while the thread runs. The
    // rest is captured by reference, which holds because the threads are joined before t and seen
    // go out of scope.
    for (std::size_t i = 0; i < seen.size(); ++i)
      threads.emplace_back([&, i] { seen[i] = t->getOptions(7).get(); });
    for (std::thread& th : threads)
      th.join();
    for (const OdDgTerrainOptions* o : seen)
      EXPECT_EQ(seen[0], o);
    EXPECT_EQ(10.0, option<OdDgTerrainOptionsMajorContour>(*t).getInterval());
  }
}

TEST_F(Terrain, CutAndScrambledSettingsLeaveTheOptionsUsable)
{
  OdDgTerrainPtr source = newTerrain();
  changeAll(*source);
  source->writeXAttributes();
  // Counts the variants tried. If the source had no settings, the loops would check nothing and
  // still pass; the last line of the test rules that out.
  std::size_t tried = 0;
  // Each stored setting is cut at every third length, starting with no bytes at all, and each cut
  // is tried plain and scrambled.
  for (const OdDgXAttributeEntry& entry : source->getXAttributes(kSettings))
    for (std::size_t cut = 0; cut <= entry.data.size(); cut += 3)
    {
      for (int scramble = 0; scramble < 2; ++scramble)
      {
        OdDgByteArray bytes(entry.data.begin(), entry.data.begin() + static_cast<std::ptrdiff_t>(cut));
        // Every fifth byte b becomes b * 31 + 7, cut to eight bits: 10 gives 317, which is kept as
        // 61. The pattern is fixed, so a failure comes back the same on each run.
        if (scramble)
          for (std::size_t i = 0; i < bytes.size(); i += 5)
            bytes[i] = static_cast<OdUInt8>(bytes[i] * 31u + 7u);
        // Carries this one setting and no other, so the options it does not reach must fall back
        // on their defaults.
        OdDgTerrainPtr t = newTerrain();
        t->addXAttribute(kSettings, entry.xAttributeId, bytes);
        OdDgTerrainPtr read = readBack(*t);
        for (OdUInt32 code = 1; code <= 14; ++code)
          ASSERT_FALSE(read->getOptions(code).isNull());
        // Whatever was taken is within what a drawing can use.
        const OdDgTerrainOptionsMinorContour& minor = option<OdDgTerrainOptionsMinorContour>(*read);
        const OdDgTerrainOptionsMajorContour& major = option<OdDgTerrainOptionsMajorContour>(*read);
        EXPECT_GT(minor.getInterval(), 0.0);
        EXPECT_GT(major.getInterval(), 0.0);
        EXPECT_GT(major.getTextInterval(), 0.0);
        EXPECT_LE(major.getTextPrecision(), 15u);
        // A smoothing factor outside 1 to 10 would also make the save below throw, so reading has
        // to hold the factor to this range.
        EXPECT_GE(major.getSmoothingFactor(), 1u);
        EXPECT_LE(major.getSmoothingFactor(), 10u);
        read->writeXAttributes();
        EXPECT_EQ(14u, read->getXAttributes(kSettings).size());
        ++tried;
      }
    }
  EXPECT_GT(tried, 100u);
}

namespace
{
// The first terrain of a database read back.
OdDgTerrainPtr firstTerrain(const OdDgDatabasePtr& db)
{
  // Goes through the models in order and stops at the first match. It gives null when there is no
  // terrain, so callers check before use.
  for (const OdDgModelPtr& m : db->models())
    for (const OdDgElementId& id : m->graphicElementIds())
      if (OdDgTerrainPtr t = OdDgTerrain::cast(id.openObject().get()))
        return t;
  return OdDgTerrainPtr();
}
OdDgLevelTableRecordPtr levelIn(OdDgDatabase* db, const char* name, OdUInt32 entryId)
{
  OdDgLevelTablePtr table = db->getLevelTable(kDgOpenForWrite);
  OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(odDgCreateLevelRecord(OdString(name), entryId).get());
  const OdDgElementId id = table->add(level.get());
  EXPECT_FALSE(id.isNull());
  // Opened again through the id the table gave out, so callers get the record as the database
  // knows it rather than the one passed to add.
  return OdDgLevelTableRecord::cast(id.openObject().get());
}
OdDgLineStyleTableRecordPtr styleIn(OdDgDatabase* db, const char* name)
{
  OdDgLineStyleTablePtr table = db->getLineStyleTable(kDgOpenForWrite);
  OdDgLineStyleTableRecordPtr style = OdDgLineStyleTableRecord::createObject();
  style->setName(OdString(name));
  // The style goes into the database first and into the table after that. No entry id is chosen
  // here, unlike for levels, so tests read the number from the returned record.
  db->addElement(style.get(), 0);
  EXPECT_EQ(table->add(style.get()), eOk);
  return style;
}
} // namespace

TEST_F(Terrain, ANewTerrainSavedUntouchedCarriesItsWholeSettingsAndAReadOneKeepsWhatItHas)
{
  OdDgModelPtr model;
  OdDgDatabasePtr db = newDatabase(model);
  // Nothing of its values is asked before the save.
  model->addElement(newTerrain().get());
  const std::string path = "/tmp/vt_dgn_terrain_new_" + std::to_string(getpid()) + ".dgn";
  db->writeFile(OdString(path));
  OdDgDatabasePtr back = services->readFile(OdString(path));
  // The file is read twice because asking a terrain for a value changes how it is written next.
  // The first database is examined through the getters; the terrain of the second stays unasked
  // until its turn below.
  OdDgDatabasePtr again = services->readFile(OdString(path));
  std::remove(path.c_str());
  OdDgTerrainPtr read = firstTerrain(back);
  ASSERT_FALSE(read.isNull()) << "read back as a terrain through its type mark";
  EXPECT_EQ(1u, read->getXAttributes(0x56EC0000).size());
  EXPECT_EQ(14u, read->getXAttributes(kSettings).size());
  EXPECT_EQ(1u, read->getXAttributes(0x58EC014E).size());
  EXPECT_EQ(6u, read->getXAttributes(0x58010001).size());
  EXPECT_EQ(0u, read->getXAttributes(0x58EC0064).size());
  for (OdUInt32 code = 1; code <= 14; ++code)
    EXPECT_EQ(code == 1, read->getOptions(code)->getDisplayOn()) << code;

  // A terrain read from a file and written untouched keeps its
  // X-attributes as read: the type mark taken away is not made again.
  OdDgTerrainPtr kept = firstTerrain(again);
  ASSERT_FALSE(kept.isNull());
  kept->setOpenMode(kDgForWrite);
  // The missing mark serves as a probe: it comes back only if a write builds the X-attributes
  // anew.
  kept->removeXAttributes(0x56EC0000);
  const OdDgByteArray before = kept->xAttributeSet();
  OdDgByteArray record;
  kept->writeRecord(record);
  EXPECT_EQ(before, kept->xAttributeSet());
  // Once a value is asked for, the next write rebuilds the whole set.
  kept->getOptions(1);
  kept->writeRecord(record);
  EXPECT_EQ(1u, kept->getXAttributes(0x56EC0000).size());
}

TEST_F(Terrain, UnitScaleLeavesTheLineStyleScale)
{
  const double scales[] = {1.0, 2.5};
  for (double scale : scales)
  {
    OdDgTerrainPtr t = newTerrain();
    t->setLineStyleScale(scale);
    option<OdDgTerrainOptionsMajorContour>(*t).setInterval(5.0);
    // The contour interval, 5 times 4, shows that the scaling took place, so an unchanged line
    // style scale is not just the sign of a call that did nothing.
    ASSERT_EQ(eOk, t->applyUnitScale(4.0));
    EXPECT_EQ(scale, t->getLineStyleScale()) << scale;
    EXPECT_EQ(20.0, option<OdDgTerrainOptionsMajorContour>(*t).getInterval()) << scale;
  }
}

TEST_F(Terrain, JoiningAModelPreparesWhatTheOptionsThatAreOnDraw)
{
  // Each case lists the options switched on and what should be ready afterwards. Low and high
  // points each prepare just their own points. Source vertices also need the features built, break
  // lines need only the features, and the source boundary needs neither.
  const struct
  {
    const char* what;
    std::vector<OdUInt32> on;
    bool lowDone, highDone, sourceDone, featuresBuilt;
  } cases[] = {
      {"low points only", {kOdDgTerrainOptionLowPoints}, true, false, false, false},
      {"high points only", {kOdDgTerrainOptionHighPoints}, false, true, false, false},
      {"source vertices", {kOdDgTerrainOptionSourceVertices}, false, false, true, true},
      {"break lines", {kOdDgTerrainOptionSourceBreakLine}, false, false, false, true},
      {"source boundary only", {kOdDgTerrainOptionSourceBoundary}, false, false, false, false},
      {"nothing", {}, false, false, false, false},
  };
  for (const auto& c : cases)
  {
    OdDgModelPtr model;
    OdDgDatabasePtr db = newDatabase(model);
    OdDgElementId controlId;
    OdDgTerrainControlElementPtr control = addControl(model, controlId);
    // A centre vertex 0.5 below four corners.
    OdGePoint3dArray v;
    for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0), OdGePoint3d(2, 2, 0),
                                 OdGePoint3d(0, 2, 0), OdGePoint3d(1, 1, -0.5)})
      v.push_back(p);
    control->setVertices(v);
    // Four triangles around the centre, vertex 4, one for each side of the square. The remainder
    // closes the ring: for i = 3 the corners are 3, 0 and 4.
    for (OdUInt32 i = 0; i < 4; ++i)
      control->addTriangle(OdDgTerrainTriangle{i, (i + 1) % 4, 4, true});
    OdDgTerrainPtr t = addTerrain(model);
    t->setTerrainControlElementId(controlId);
    // Triangles are on in a new terrain. They are switched off so that only the options named by
    // the case can cause any work.
    t->getOptions(kOdDgTerrainOptionTriangles)->setDisplayOn(false);
    for (OdUInt32 code : c.on)
      t->getOptions(code)->setDisplayOn(true);
    // The centre lies 0.5 below the corners, so a minimum depth of 0.6 rules it out as a low
    // point. The empty result checked at the end depends on this.
    option<OdDgTerrainOptionsLowPoints>(*t).setMinimumDepth(0.6);
    OdDgTerrainControlElementImpl& m = control->terrainModel();
    // The flags are put back by hand after the setup, whatever the setup may have computed. A flag
    // cleared after this point was cleared by the call to setLevelFromModel.
    m.m_lowPointsDirty = m.m_highPointsDirty = m.m_sourceVerticesDirty = true;
    m.m_featuresLoaded = false;
    const OdDgElementId modelId = model->elementId();
    t->setLevelFromModel(true, false, &modelId);
    EXPECT_EQ(c.lowDone, !m.m_lowPointsDirty) << c.what;
    EXPECT_EQ(c.highDone, !m.m_highPointsDirty) << c.what;
    EXPECT_EQ(c.sourceDone, !m.m_sourceVerticesDirty) << c.what;
    EXPECT_EQ(c.featuresBuilt, m.featuresLoaded()) << c.what;
    if (c.lowDone)
    {
      // Computed with the option's depth: the cache for 0.6 answers, and
      // the centre is no low point that deep.
      EXPECT_TRUE(m.getLowPoints(0.6).isEmpty()) << c.what;
      EXPECT_FALSE(m.m_lowPointsDirty) << c.what;
    }
  }
}

TEST_F(Terrain, CollectingTakesTheMaterialAndTheOptionEntriesOnlyForTrianglesWithAMaterial)
{
  OdDgModelPtr model;
  OdDgDatabasePtr db = newDatabase(model);
  const OdDgLevelTableRecordPtr walls = levelIn(db.get(), "TerrainWalls", 300);
  const OdDgLevelTableRecordPtr rims = levelIn(db.get(), "TerrainRims", 301);
  const OdDgLineStyleTableRecordPtr rail = styleIn(db.get(), "TerrainRail");
  OdDgElementId materialId;
  // A control element stands in for the material. The test only follows its handle to an id, so
  // the class of the element does not matter here.
  OdDgTerrainControlElementPtr material = addControl(model, materialId);
  OdDgTerrainPtr t = addTerrain(model);
  t->getOptions(kOdDgTerrainOptionTriangles)->setLevelEntryId(300);
  option<OdDgTerrainOptionsMajorContour>(*t).setLevelEntryId(301);
  option<OdDgTerrainOptionsMajorContour>(*t).setDepressionLineStyleEntryId(static_cast<OdInt32>(rail->getEntryId()));
  // Collects afresh on each call, so the result shows the terrain's options as they are at that
  // moment.
  const auto collected = [&]() {
    std::vector<OdDgElementId> ids;
    t->collectReferences([&](const OdDgElementId& id) { ids.push_back(id); });
    return ids;
  };
  const auto holds = [](const std::vector<OdDgElementId>& ids, const OdDgElementId& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  };
  std::vector<OdDgElementId> ids = collected();
  // The triangles name level 300, but without a material that level is left out, while the level
  // of the major contour and its depression line style are reported. Once the material handle is
  // set, the material and level 300 both appear.
  EXPECT_FALSE(holds(ids, walls->elementId())) << "triangles without a material take nothing";
  EXPECT_TRUE(holds(ids, rims->elementId()));
  EXPECT_TRUE(holds(ids, rail->elementId()));
  option<OdDgTerrainOptionsTriangles>(*t).setMaterialHandle(materialId.getHandle());
  ids = collected();
  EXPECT_TRUE(holds(ids, materialId));
  EXPECT_TRUE(holds(ids, walls->elementId()));
}

TEST_F(Terrain, ACloneToAnotherDatabaseTakesTheOptionEntriesOfTheDestination)
{
  OdDgModelPtr model;
  OdDgDatabasePtr source = newDatabase(model);
  levelIn(source.get(), "Contours", 300);
  levelIn(source.get(), "Spots", 301);
  const OdDgLineStyleTableRecordPtr rail = styleIn(source.get(), "Rail");
  OdDgElementId terrainId;
  OdDgTerrainPtr t = addTerrain(model, &terrainId);
  OdDgTerrainOptionsMajorContour& major = option<OdDgTerrainOptionsMajorContour>(*t);
  major.setLevelEntryId(300);
  major.setLineStyleEntryId(static_cast<OdInt32>(rail->getEntryId()));
  major.setDepressionLineStyleEntryId(static_cast<OdInt32>(rail->getEntryId()));
  option<OdDgTerrainOptionsHighPoints>(*t).setLevelEntryId(301);
  // A standard line code is the same everywhere.
  option<OdDgTerrainOptionsMinorContour>(*t).setLineStyleEntryId(3);
  OdDgCmColor brown;
  brown.setRGB(120, 60, 10);
  const OdUInt32 brownIndex = OdDgColorTable::addExtendedColor(source.get(), brown);
  // Makes sure the index names an entry of the source's extended colours. Such a number has no
  // fixed meaning in another database, so the clone needs the colour itself.
  ASSERT_GT(brownIndex, 255u);
  major.setDepressionColorIndex(brownIndex);

  OdDgDatabasePtr target = services->createDatabase();
  target->initialize();
  // The destination has "Contours" under another entry id, and no "Spots"
  // or "Rail" yet.
  const OdDgLevelTableRecordPtr there = levelIn(target.get(), "Contours", 777);
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject();
  target->wblockCloneObjects(source.get(), {terrainId}, target->modelAt(0)->elementId(), mapping.get());
  OdDgTerrainPtr clone;
  for (OdDgIdMappingIterPtr it = mapping->newIterator(); !it->done(); it->next())
  {
    OdDgIdPair pair;
    it->getPair(pair);
    if (OdDgTerrainPtr c = OdDgTerrain::cast(pair.value.openObject().get()))
      clone = c;
  }
  ASSERT_FALSE(clone.isNull());
  EXPECT_EQ(target.get(), clone->database());
  EXPECT_EQ(there->getEntryId(), option<OdDgTerrainOptionsMajorContour>(*clone).getLevelEntryId());
  OdDgLevelTablePtr levels = target->getLevelTable();
  OdDgLevelTableRecordPtr spots = OdDgLevelTableRecord::cast(levels->getAt(OdString("Spots")).openObject().get());
  ASSERT_FALSE(spots.isNull());
  // "Spots" was missing in the destination and has to be brought along. Its number is read from
  // the new record, since nothing promises that 301 is kept.
  EXPECT_EQ(spots->getEntryId(), option<OdDgTerrainOptionsHighPoints>(*clone).getLevelEntryId());
  OdDgLineStyleTablePtr styles = target->getLineStyleTable();
  OdDgLineStyleTableRecordPtr brought =
      OdDgLineStyleTableRecord::cast(styles->getAt(OdString("Rail")).openObject().get());
  ASSERT_FALSE(brought.isNull());
  EXPECT_EQ(target.get(), brought->database());
  EXPECT_EQ(static_cast<OdInt32>(brought->getEntryId()), option<OdDgTerrainOptionsMajorContour>(*clone).getLineStyleEntryId());
  EXPECT_EQ(static_cast<OdInt32>(brought->getEntryId()),
            option<OdDgTerrainOptionsMajorContour>(*clone).getDepressionLineStyleEntryId());
  EXPECT_EQ(3, option<OdDgTerrainOptionsMinorContour>(*clone).getLineStyleEntryId());
  OdDgCmColor depression;
  // The colour is looked up in the target and compared by its parts. The index there may differ
  // from the one in the source.
  ASSERT_TRUE(OdDgColorTable::getExtendedColor(
      target.get(), option<OdDgTerrainOptionsMajorContour>(*clone).getDepressionColorIndex(), depression));
  EXPECT_EQ(120, depression.red());
  EXPECT_EQ(60, depression.green());
  EXPECT_EQ(10, depression.blue());
}

TEST_F(Terrain, TextStylesFollowTheMappingOnlyWhereTheOptionUsesThem)
{
  OdDgDatabasePtr source = services->createDatabase();
  source->initialize();
  OdDgDatabasePtr target = services->createDatabase();
  target->initialize();
  const auto style = [](OdDgDatabase* db, const char* name) {
    OdDgTextStyleTableRecordPtr s = OdDgTextStyleTableRecord::createObject();
    s->setName(OdString(name));
    db->getTextStyleTable(kDgOpenForWrite)->add(s.get());
    return s;
  };
  const OdDgTextStyleTableRecordPtr notes = style(source.get(), "Notes");
  // Takes the first place in the target, so that "Notes" gets another number there than in the
  // source. The assertion below makes sure of it: with equal numbers, a style that was never
  // translated would look right.
  style(target.get(), "First");
  const OdDgTextStyleTableRecordPtr notesThere = style(target.get(), "Notes");
  ASSERT_NE(notes->getEntryId(), notesThere->getEntryId());
  OdDgModelPtr model = source->models().front();
  model->setOpenMode(kDgForWrite);
  OdDgTerrainPtr t = addTerrain(model);
  option<OdDgTerrainOptionsMajorContour>(*t).setTextStyleEntryId(notes->getEntryId());
  // Low points label with their style only as characters (kind 1); high
  // points drawn as cells keep the number they hold.
  option<OdDgTerrainOptionsLowPoints>(*t).setDisplayKind(1);
  option<OdDgTerrainOptionsLowPoints>(*t).setTextStyleEntryId(notes->getEntryId());
  option<OdDgTerrainOptionsHighPoints>(*t).setDisplayKind(2);
  option<OdDgTerrainOptionsHighPoints>(*t).setTextStyleEntryId(notes->getEntryId());
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject();
  mapping->setOriginDatabase(source.get());
  mapping->setDestinationDatabase(target.get());
  // The mapping is filled by hand with a single pair, and nothing is cloned. The test calls
  // translateReferences alone, on a terrain that stays in the source.
  mapping->assign(OdDgIdPair(notes->elementId(), notesThere->elementId(), true));
  t->translateReferences(*mapping);
  EXPECT_EQ(notesThere->getEntryId(), option<OdDgTerrainOptionsMajorContour>(*t).getTextStyleEntryId());
  EXPECT_EQ(notesThere->getEntryId(), option<OdDgTerrainOptionsLowPoints>(*t).getTextStyleEntryId());
  EXPECT_EQ(notes->getEntryId(), option<OdDgTerrainOptionsHighPoints>(*t).getTextStyleEntryId());
}
