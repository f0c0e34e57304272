// Line styles defined in the file become the kit's dash patterns when they
// are plain line codes: by definition record or by name, in working units,
// and not at all when a stroke has a width.
#include <cmath>
#include <string>

#include "../dgn_testkit/DgnDatabaseTestKit.h"

#include "drawing/DgDatabasePE.h"
#include "linestyles/DgLineStyleDefRecord.h"
#include "rsc/DgLineStyleResources.h"
#include "models/DgModelRecord.h"
#include "linestyles/DgTableRecordClasses.h"
#include "tables/DgTables.h"

namespace
{
// A stroke of a line code; `dash` false makes it a gap, and a dash of length zero is a dot. The
// defaults describe a stroke without width, so most rows need only the first two values.
struct Stroke
{
  double length;
  bool dash;
  // A width counts only together with a mode other than zero: mode 0 with widths of 2.0 still
  // converts, and so does mode 1 with both widths zero.
  int widthMode = 0;
  double startWidth = 0.0;
  double endWidth = 0.0;
};

class DefinedLinetype : public dbtest::FreshDatabase
{
protected:
  void SetUp() override
  {
    // Must come first, because the lines below already use `db`.
    FreshDatabase::SetUp();
    styles = db->getLineStyleTable(kDgOpenForWrite);
    definitions = db->getLineStyleDefTable(kDgOpenForWrite);
    ASSERT_FALSE(styles.isNull());
    ASSERT_FALSE(definitions.isNull());
  }

  // A definition record holding a line code of these strokes (or a
  // compound, for another kind).
  OdDgElementId addDefinition(const char* name, const std::vector<Stroke>& strokes, int kind = 3)
  {
    // `made` supplies a record of the wanted kind, while `impl` is filled in and written out as
    // bytes; the two are joined below into the element that is stored.
    OdDgLineStyleDefTableRecordPtr made = OdDgLineStyleDefTableRecord::createWithResourceKind(kind);
    OdDgLineStyleDefTableRecordImpl impl;
    impl.setName(OdString(name));
    impl.setResourceKind(kind);
    // The cast gives null when the resource is no line code, and the strokes are then ignored.
    if (auto* code = dynamic_cast<OdDgLineCodeResource*>(impl.resource()))
      for (const Stroke& s : strokes)
      {
        OdDgLineCodeStrokeInfo info;
        info.setLength(s.length);
        info.setDash(s.dash);
        info.setWidthMode(s.widthMode);
        info.setStartWidth(s.startWidth);
        info.setEndWidth(s.endWidth);
        code->addStroke(info);
      }
    OdDgByteArray own;
    // Has to follow the last addStroke, since the bytes hold only what `impl` contains at this
    // moment.
    impl.writeFields(own);
    OdDgElementPtr e = odDgCreateElementFromRecord(odDgRecordWithOwnData(*made, own));
    // The element is added to the database under the definition table's id and then also appended
    // to the table itself.
    db->addElement(e.get(), 0, definitions->elementId());
    odDgAppendTableRecord(definitions.get(), e.get());
    return e->elementId();
  }

  // A style of the table; `byRecord` has it refer to the definition record
  // rather than find its definition by name.
  OdDgLineStyleTableRecordPtr addStyle(const char* name, const OdDgElementId& definition, bool byRecord)
  {
    OdDgLineStyleTableRecordPtr style = OdDgLineStyleTableRecord::createObject();
    style->setName(OdString(name));
    db->addElement(style.get(), 0);
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be used
    // in a function that returns one.
    EXPECT_EQ(styles->add(style.get()), eOk);
    style->setDefinitionId(definition);
    // The id above is stored in both cases; this bit decides whether it is followed.
    style->setFlagBit0(byRecord);
    return style;
  }

  double workingUnitsPerUor()
  {
    OdDgElementPtr e = db->getDefaultModelId().openObject();
    // If the default model does not open as a model, the factor falls back to 1.0, meaning no
    // scaling.
    const OdDgModel* model = dynamic_cast<const OdDgModel*>(e.get());
    return model ? model->convertUORsToWorkingUnits(1.0) : 1.0;
  }

  OdDbBaseDatabasePE* pe = odDgDatabasePE();
  OdDgLineStyleTablePtr styles;
  OdDgElementPtr definitions;
};

TEST_F(DefinedLinetype, ALineCodeBecomesDashesAndGaps)
{
  // A dash, a gap, a dot and a gap. Gaps become negative and the dot becomes zero, giving 300,
  // -100, 0, -100 before scaling, with a pattern length of 300 + 100 + 0 + 100 = 500.
  const std::vector<Stroke> strokes = {{300.0, true}, {100.0, false}, {0.0, true}, {100.0, false}};
  struct Case
  {
    bool byRecord;
    bool byEntryId;
  } cases[] = {{true, false}, {true, true}, {false, false}, {false, true}};
  // Numbers the names, so a lookup by name in one round cannot find the definition of an earlier
  // round.
  int n = 0;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "by record " << c.byRecord << ", by entry id " << c.byEntryId);
    // By name the style must carry the definition's name.
    const std::string name = "Dashdot" + std::to_string(++n);
    const OdDgElementId def = addDefinition(name.c_str(), strokes);
    // By record, the style is called OtherDashdot1 while its definition is Dashdot1, so a lookup
    // by name would fail and success proves that the id was followed.
    OdDgLineStyleTableRecordPtr style = addStyle(c.byRecord ? ("Other" + name).c_str() : name.c_str(), def, c.byRecord);
    // Numbers up to 7 are treated as built-in styles, so the new style must lie above them for its
    // definition to matter.
    ASSERT_GT(style->getEntryId(), 7u);
    // Definitions found by record are in internal units; by name they are
    // taken as they are.
    const double m = c.byRecord ? workingUnitsPerUor() : 1.0;
    OdDgBaseLinetype lt;
    // Starts with extra bits set, to show that a conversion clears kByLayer but leaves kByBlock
    // and the unrelated 0x10 as they were.
    lt.flags = OdDgBaseLinetype::kByLayer | OdDgBaseLinetype::kByBlock | 0x10;
    const bool made = c.byEntryId ? pe->getLinetype(db.get(), style->getEntryId(), lt)
                                  : pe->getLinetype(db.get(), style->elementId(), lt);
    ASSERT_TRUE(made);
    ASSERT_EQ(lt.dashes.size(), 4u);
    EXPECT_DOUBLE_EQ(lt.dashes[0], 300.0 * m);
    EXPECT_DOUBLE_EQ(lt.dashes[1], -100.0 * m);
    EXPECT_EQ(lt.dashes[2], 0.0);
    EXPECT_DOUBLE_EQ(lt.dashes[3], -100.0 * m);
    EXPECT_DOUBLE_EQ(lt.patternLength, 500.0 * m);
    EXPECT_EQ(lt.flags, OdUInt32(OdDgBaseLinetype::kByBlock | 0x10));
  }
  EXPECT_EQ(n, 4);
}

TEST_F(DefinedLinetype, StrokesThatCannotBeDashesGiveNoPattern)
{
  struct Case
  {
    const char* what;
    std::vector<Stroke> strokes;
    // What getLinetype returns. The remaining columns are checked for refused styles too, because
    // a refused line code still changes the linetype. In the first row reading stops at the wide
    // second stroke: the dashes are emptied, but the length of 10.0 from the first stroke remains.
    // A single dash is kept in the list yet refused, as a pattern needs at least two entries.
    bool made;
    std::size_t dashes;
    double length;
    // False in the two rows whose total length is zero; there kByBlock is cleared along with
    // kByLayer.
    bool byBlockKept;
  } cases[] = {
      {"a width on the second stroke", {{10.0, true}, {5.0, false, 1, 2.0, 0.0}, {3.0, true}}, false, 0, 10.0, true},
      {"an end width only", {{10.0, true}, {5.0, false, 3, 0.0, 1.0}}, false, 0, 10.0, true},
      {"a width mode without a width", {{10.0, true}, {5.0, false, 1, 0.0, 0.0}}, true, 2, 15.0, true},
      {"a width without a width mode", {{10.0, true}, {5.0, false, 0, 2.0, 2.0}}, true, 2, 15.0, true},
      {"a single dash", {{10.0, true}}, false, 1, 10.0, true},
      {"only dots", {{0.0, true}, {0.0, true}}, true, 2, 0.0, false},
      {"no strokes", {}, false, 0, 0.0, false},
  };
  int n = 0;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const std::string name = "Code" + std::to_string(++n);
    const OdDgElementId def = addDefinition(name.c_str(), c.strokes);
    // Found by name, so the lengths are not scaled and can be compared with the rows directly.
    OdDgLineStyleTableRecordPtr style = addStyle(name.c_str(), def, false);
    OdDgBaseLinetype lt;
    lt.flags = OdDgBaseLinetype::kByLayer | OdDgBaseLinetype::kByBlock;
    // Old entries that must be replaced, not appended to: the row without strokes has to end with
    // none.
    lt.dashes = {1.0, 2.0, 3.0};
    EXPECT_EQ(pe->getLinetype(db.get(), style->elementId(), lt), c.made);
    EXPECT_EQ(lt.dashes.size(), c.dashes);
    EXPECT_DOUBLE_EQ(lt.patternLength, c.length);
    EXPECT_EQ(lt.flags, c.byBlockKept ? OdUInt32(OdDgBaseLinetype::kByBlock) : 0u);
  }
}

TEST_F(DefinedLinetype, OtherDefinitionsAndMissingOnesLeaveTheLinetypeAsItWas)
{
  // Kind 2 is found through its record but holds no line code, so there is nothing to convert.
  const OdDgElementId compound = addDefinition("Compound", {}, 2);
  OdDgLineStyleTableRecordPtr byCompound = addStyle("Compound", compound, true);
  // Set to follow a record, but the id is null; the next style searches by name, and no definition
  // is called Elsewhere.
  OdDgLineStyleTableRecordPtr noDefinition = addStyle("Nowhere", OdDgElementId(), true);
  OdDgLineStyleTableRecordPtr unknownName = addStyle("Elsewhere", OdDgElementId(), false);
  for (const OdDgLineStyleTableRecordPtr& style : {byCompound, noDefinition, unknownName})
  {
    OdDgBaseLinetype lt;
    lt.patternLength = 7.0;
    lt.dashes = {1.0};
    // These are the kByLayer and kByBlock bits. Both must survive, unlike in the case of a refused
    // line code, where at least kByLayer is cleared.
    lt.flags = 0x6;
    EXPECT_FALSE(pe->getLinetype(db.get(), style->elementId(), lt));
    EXPECT_FALSE(pe->getLinetype(db.get(), style->getEntryId(), lt));
    EXPECT_EQ(lt.patternLength, 7.0);
    EXPECT_EQ(lt.dashes.size(), 1u);
    EXPECT_EQ(lt.flags, 0x6u);
  }
}

TEST_F(DefinedLinetype, ANullIdClearsAndAnIdOfAnotherKindIsRefused)
{
  OdDgBaseLinetype lt;
  lt.patternLength = 7.0;
  lt.dashes = {1.0};
  lt.flags = 0xFF;
  // Returns false like a failed lookup, yet it resets the pattern. Of the flags only kByLayer and
  // kByBlock go: 0xFF without 0x6 is 0xF9.
  EXPECT_FALSE(pe->getLinetype(db.get(), OdDgElementId(), lt));
  EXPECT_EQ(lt.patternLength, 0.0);
  EXPECT_TRUE(lt.dashes.empty());
  EXPECT_EQ(lt.flags, 0xF9u);
  // The model's id is valid but names no line style, which is answered with an exception and not
  // with false.
  EXPECT_EQ(dbtest::codeOf([&] { pe->getLinetype(db.get(), db->getDefaultModelId(), lt); }), eNotThatKindOfClass);
  // The built-in records answer by their number.
  const OdDgElementId four = styles->getAt(OdUInt32(4), false);
  ASSERT_FALSE(four.isNull());
  ASSERT_TRUE(pe->getLinetype(db.get(), four, lt));
  EXPECT_DOUBLE_EQ(lt.patternLength, 0.09887241879751929);
  EXPECT_EQ(lt.dashes.size(), 4u);
}

// Real drawings: every line style their table holds converts without
// failing, and what converts is a consistent pattern.
TEST(DefinedLinetypeFiles, StylesOfRealDrawingsConvertConsistently)
{
  if (dbtest::v8TestFiles().empty())
    GTEST_SKIP() << "no DGN test drawings";
  // Declared before the services, so it is destroyed after them and the module outlives what
  // depends on it.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDbBaseDatabasePE* pe = odDgDatabasePE();
  int defined = 0;
  const int read = dgntest::forEachV8Database(services, [&](OdDgDatabasePtr& db, const std::string& path) {
    SCOPED_TRACE(path);
    OdDgLineStyleTablePtr table = db->getLineStyleTable();
    if (table.isNull())
      return;
    for (const OdDgElementId& id : table->childIds())
    {
      if (id.isNull() || id.isErased())
        continue;
      OdDgElementPtr e = id.openObject();
      const OdDgLineStyleTableRecord* style = dynamic_cast<const OdDgLineStyleTableRecord*>(e.get());
      if (!style)
        continue;
      OdDgBaseLinetype lt;
      // A refusal is no failure here, since a drawing may hold styles that cannot become dashes;
      // only converted ones are checked.
      if (!pe->getLinetype(db.get(), id, lt))
        continue;
      // A fatal assertion leaves only this callback, so the rest of the drawing is passed over.
      ASSERT_GT(lt.dashes.size(), 1u);
      double sum = 0.0;
      for (double d : lt.dashes)
        sum += std::fabs(d);
      // Gaps are negative, hence the absolute values in the sum. The tolerance grows with the
      // pattern: for a length of 500 it is about 5e-7, and for very short patterns it stays near
      // 1e-9.
      EXPECT_NEAR(sum, lt.patternLength, 1e-9 * (1.0 + lt.patternLength)) << style->getEntryId();
      // Adds one for a style beyond the built-in numbers and nothing otherwise.
      defined += style->getEntryId() > 7;
    }
  });
  // Without this, a run that could read no drawing would fail on the count below.
  if (read == 0)
    GTEST_SKIP() << "no readable DGN test drawing";
  RecordProperty("definedStylesConverted", defined);
  // The test drawings use line codes of their own.
  EXPECT_GT(defined, 0);
}
} // namespace
