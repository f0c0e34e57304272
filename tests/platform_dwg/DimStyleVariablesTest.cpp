// Dimension style records made in code: every variable set by name reads
// back, leaves nothing else changed, and reaches a DXF copy and DWG copies
// of each written version with its value; the standard arrowhead blocks
// are made once with their strokes; a style copies another's variables;
// the current style is set by id.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "DwgTestFiles.h"
#include "OdAnsiString.h"
#include "OdDbArrowBlocks.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdDbHostAppServices.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
#include "OdError.h"
#include "dwg/OdDbDwgReader.h"
#include "dwg/OdDbDwgWriter.h"

namespace
{
// One variable: how to set it on a style and how to compare a style's
// value with the one set (ids compared by handle, so that copies count).
struct Variable
{
  // Serves as the label in failure messages and as the key by which the DWG test leaves out
  // dimarcsym for the older versions.
  const char* name;
  std::function<void(OdDbDimStyleTableRecord*)> set;
  // Judges a style by its getter alone, so the same check serves the style made here, a style
  // copied from it and one read back from a file.
  std::function<bool(const OdDbDimStyleTableRecord*)> holds;
};

// The index is cut to 16 bits, so callers pass small colour numbers such as the 3, 5 and 6 below.
OdCmEntityColor aci(int index)
{
  OdCmEntityColor c(OdCmEntityColor::kByACI);
  c.setColorIndex(OdInt16(index));
  return c;
}

// A null id becomes handle 0, so a reference lost on the way shows as a plain mismatch in
// EXPECT_EQ and handle() is not called on a null id.
OdDbHandle handleOf(const OdDbObjectId& id) { return id.isNull() ? OdDbHandle(0) : id.handle(); }

// The name is given twice because the preprocessor cannot capitalise a letter: REAL(dimscale,
// Dimscale, 2.5) calls setDimscale(2.5), checks dimscale() and labels itself "dimscale". The value
// is pasted into both lambdas, so neither captures anything. The tolerance of 1e-12 still parts
// dimtp 0.02 from dimtm 0.019999999, which lie 1e-9 apart.
#define REAL(var, Var, v)                                                                                       \
  Variable{#var, [](OdDbDimStyleTableRecord* s) { s->set##Var(v); },                                           \
           [](const OdDbDimStyleTableRecord* s) { return std::fabs(s->var() - (v)) < 1e-12; }}
// Compares exactly, and serves the on/off variables as well as the whole numbers.
#define INT(var, Var, v)                                                                                        \
  Variable{#var, [](OdDbDimStyleTableRecord* s) { s->set##Var(v); },                                           \
           [](const OdDbDimStyleTableRecord* s) { return s->var() == (v); }}
#define TEXT(var, Var, v)                                                                                       \
  Variable{#var, [](OdDbDimStyleTableRecord* s) { s->set##Var(OdString(v)); },                                 \
           [](const OdDbDimStyleTableRecord* s) { return s->var() == OdString(v); }}
// Only the colour index is compared, so a copy may hold the colour in another form as long as it
// answers the same number.
#define COLOR(var, Var, v)                                                                                      \
  Variable{#var, [](OdDbDimStyleTableRecord* s) { s->set##Var(aci(v)); },                                      \
           [](const OdDbDimStyleTableRecord* s) { return s->var().colorIndex() == (v); }}

// Values unlike the defaults, so that a variable lost on the way shows.
std::vector<Variable> plainVariables()
{
  // The list is built anew at each call, in the same order, so an index into one copy fits
  // another. A new entry needs a value that differs from the variable's default: with an equal
  // one, holds() would be true on an untouched style and the loss of the variable would pass
  // unseen.
  return {
      TEXT(dimpost, Dimpost, L"<>mm\\X"), TEXT(dimapost, Dimapost, L"[]in"), REAL(dimscale, Dimscale, 2.5),
      REAL(dimasz, Dimasz, 3.25), REAL(dimexo, Dimexo, 0.75), REAL(dimexe, Dimexe, 1.5), REAL(dimrnd, Dimrnd, 0.5),
      REAL(dimtp, Dimtp, 0.02), REAL(dimtm, Dimtm, 0.019999999), INT(dimtol, Dimtol, true), INT(dimlim, Dimlim, true),
      INT(dimtih, Dimtih, false), INT(dimtoh, Dimtoh, false), INT(dimse1, Dimse1, true), INT(dimse2, Dimse2, true),
      INT(dimtad, Dimtad, 1), INT(dimzin, Dimzin, 12), INT(dimazin, Dimazin, 3), INT(dimarcsym, Dimarcsym, 2),
      REAL(dimtxt, Dimtxt, 4.5), REAL(dimcen, Dimcen, 7.0), REAL(dimaltf, Dimaltf, 0.0393700787),
      REAL(dimlfac, Dimlfac, 1000.0), REAL(dimtvp, Dimtvp, 0.25), REAL(dimtfac, Dimtfac, 0.6), REAL(dimgap, Dimgap, -0.3),
      INT(dimalt, Dimalt, true), INT(dimaltd, Dimaltd, 5), INT(dimtofl, Dimtofl, true), INT(dimsah, Dimsah, true),
      INT(dimtix, Dimtix, true), INT(dimsoxd, Dimsoxd, true), COLOR(dimclrd, Dimclrd, 3), COLOR(dimclre, Dimclre, 5),
      COLOR(dimclrt, Dimclrt, 6), INT(dimadec, Dimadec, 3), INT(dimdec, Dimdec, 1), INT(dimtdec, Dimtdec, 6),
      INT(dimaltu, Dimaltu, 7), INT(dimalttd, Dimalttd, 5), INT(dimaunit, Dimaunit, 1), INT(dimfrac, Dimfrac, 1),
      INT(dimlunit, Dimlunit, 5), INT(dimdsep, Dimdsep, 44), INT(dimtmove, Dimtmove, 2), INT(dimjust, Dimjust, 2),
      INT(dimsd1, Dimsd1, true), INT(dimsd2, Dimsd2, true), INT(dimtolj, Dimtolj, 2), INT(dimtzin, Dimtzin, 8),
      INT(dimaltz, Dimaltz, 4), INT(dimatfit, Dimatfit, 0), INT(dimlwd, Dimlwd, 35), INT(dimlwe, Dimlwe, 50),
  };
}

// The references: a text style, an arrow block and a linetype of the
// drawing the style is in.
struct Refs
{
  // Ids are valid for the fixture's drawing only; checks on a copy go through their handles.
  OdDbObjectId textStyle, arrow, linetype;
};

// Spreads three ids over six variables: both arrow sides share one block, and the dimension line
// and both extension lines share one linetype.
void setRefs(OdDbDimStyleTableRecord* s, const Refs& r)
{
  s->setDimtxsty(r.textStyle);
  s->setDimblk1(r.arrow);
  s->setDimblk2(r.arrow);
  s->setDimltype(r.linetype);
  s->setDimltex1(r.linetype);
  s->setDimltex2(r.linetype);
}

// Takes handles and not ids because the style may belong to a drawing read back from a file, where
// the objects are other ones but are expected to keep their handles.
void expectRefs(const OdDbDimStyleTableRecord* s, const OdDbHandle& textStyle, const OdDbHandle& arrow,
                const OdDbHandle& linetype)
{
  EXPECT_EQ(handleOf(s->dimtxsty()), textStyle);
  EXPECT_EQ(handleOf(s->dimblk1()), arrow);
  EXPECT_EQ(handleOf(s->dimblk2()), arrow);
  EXPECT_EQ(handleOf(s->dimltype()), linetype);
  EXPECT_EQ(handleOf(s->dimltex1()), linetype);
  EXPECT_EQ(handleOf(s->dimltex2()), linetype);
}

class DimStyleVariables : public ::testing::Test
{
protected:
  void SetUp() override
  {
    db = services.createDatabase();
    // Opened for write because the new style is added to the table below.
    OdDbSymbolTablePtr table = OdDbSymbolTable::cast(db->getDimStyleTableId().openObject(OdDb::kForWrite).get());
    OdDbDimStyleTableRecordPtr style = OdDbDimStyleTableRecord::createObject();
    // styleIn() finds the style by this name, in the fixture's drawing and in each copy, so the
    // two must stay the same.
    style->setName(L"Made");
    for (const Variable& v : plainVariables())
      v.set(style.get());
    styleId = table->add(style.get());
    refs.textStyle = db->getTextStyleStandardId();
    // Makes the arrow block in the drawing if it is not there yet, so that the style has a real
    // block to refer to.
    refs.arrow = odDbArrowBlock(db.get(), L"_OPEN");
    refs.linetype = db->getLinetypeContinuousId();
    setRefs(style.get(), refs);
  }
  // Opens the style for read only. A test that changes it has to call upgradeOpen() first.
  OdDbDimStyleTableRecordPtr styleIn(OdDbDatabase* d)
  {
    OdDbSymbolTablePtr table = OdDbSymbolTable::cast(d->getDimStyleTableId().openObject().get());
    return OdDbDimStyleTableRecord::cast(table->getAt(L"Made").openObject().get());
  }
  void expectAll(const OdDbDimStyleTableRecord* s)
  {
    // A failed ASSERT leaves this helper only, not the test that called it: a missing style is
    // reported once and is not dereferenced below.
    ASSERT_NE(s, nullptr);
    for (const Variable& v : plainVariables())
      EXPECT_TRUE(v.holds(s)) << v.name;
    expectRefs(s, refs.textStyle.handle(), refs.arrow.handle(), refs.linetype.handle());
  }

  // Declared before db, so it is destroyed after it: members go in reverse order of declaration.
  OdDbHostAppServices services;
  OdDbDatabasePtr db;
  OdDbObjectId styleId;
  Refs refs;
};
} // namespace

TEST(DimStyleVariablesNew, ANewStyleAnswersTheDrawingDefaultsAndSetsOnlyWhatItIsGiven)
{
  // This style is in no drawing, so what it answers comes from the record's own defaults. It also
  // stays untouched as the yardstick for the loop below.
  OdDbDimStyleTableRecordPtr style = OdDbDimStyleTableRecord::createObject();
  EXPECT_DOUBLE_EQ(style->dimasz(), 0.18);
  EXPECT_DOUBLE_EQ(style->dimtxt(), 0.18);
  EXPECT_EQ(style->dimdsep(), 46);
  EXPECT_EQ(style->dimatfit(), 3);
  EXPECT_TRUE(style->dimtih());
  EXPECT_TRUE(style->dimclrd().isByBlock());
  EXPECT_TRUE(style->dimtxsty().isNull());
  EXPECT_DOUBLE_EQ(style->dimmzf(), 100.0);
  // Each variable changes itself and nothing else.
  const std::vector<Variable> all = plainVariables();
  // Setting variable i must make holds() true for i, while every other variable k answers as the
  // untouched style does. With dimasz set to 3.25, dimtxt must still fail its check, since it
  // stays at 0.18 and not 4.5. Two variables sharing one storage place would show up here as a
  // pair of names.
  for (std::size_t i = 0; i < all.size(); ++i)
  {
    // A fresh style for each variable, so that earlier settings cannot hide a side effect.
    OdDbDimStyleTableRecordPtr one = OdDbDimStyleTableRecord::createObject();
    all[i].set(one.get());
    for (std::size_t k = 0; k < all.size(); ++k)
      EXPECT_EQ(all[k].holds(one.get()), k == i || all[k].holds(style.get())) << all[i].name << " / " << all[k].name;
  }
  // The sub-unit settings live with the object.
  style->setDimmzf(10.0);
  style->setDimmzs(L"cm");
  style->setDimaltmzf(12.0);
  style->setDimaltmzs(L"\"");
  EXPECT_DOUBLE_EQ(style->dimmzf(), 10.0);
  EXPECT_EQ(style->dimmzs(), OdString(L"cm"));
  EXPECT_DOUBLE_EQ(style->dimaltmzf(), 12.0);
  EXPECT_EQ(style->dimaltmzs(), OdString(L"\""));
}

TEST(DimStyleVariablesNew, ColoursKeepTheirNumberAndTrueColoursTheirNearest)
{
  OdDbDimStyleTableRecordPtr style = OdDbDimStyleTableRecord::createObject();
  style->setDimclrd(OdCmEntityColor(OdCmEntityColor::kByLayer));
  EXPECT_TRUE(style->dimclrd().isByLayer());
  style->setDimclrd(OdCmEntityColor(OdCmEntityColor::kByBlock));
  EXPECT_TRUE(style->dimclrd().isByBlock());
  // A true colour is kept as an index, so the expected number comes from the same lookup and is
  // not written out here.
  style->setDimclrt(OdCmEntityColor(255, 0, 0));
  EXPECT_EQ(style->dimclrt().colorIndex(), OdCmEntityColor::lookUpACI(255, 0, 0));
}

TEST_F(DimStyleVariables, EveryVariableReadsBackAndAnOtherStyleTakesThemAll)
{
  OdDbDimStyleTableRecordPtr made = styleIn(db.get());
  expectAll(made.get());
  made->upgradeOpen();
  // The sub-unit settings are not in plainVariables(), so they are set and checked separately to
  // show that the copy takes them too.
  made->setDimmzf(10.0);
  made->setDimmzs(L"cm");

  OdDbDimStyleTableRecordPtr standard =
      OdDbDimStyleTableRecord::cast(db->getDimStyleStandardId().openObject(OdDb::kForWrite).get());
  standard->copyDimVarsFrom(*made);
  // The name is not a dimension variable, so the copy must leave it alone.
  EXPECT_EQ(standard->getName(), OdString(L"Standard"));
  expectAll(standard.get());
  EXPECT_DOUBLE_EQ(standard->dimmzf(), 10.0);
  EXPECT_EQ(standard->dimmzs(), OdString(L"cm"));

  // A variable the copied style leaves out goes back to its default.
  OdDbDimStyleTableRecordPtr plain = OdDbDimStyleTableRecord::createObject();
  // An empty source has to clear what the first copy brought: a copy that only overwrote the
  // variables present would leave dimasz at 3.25.
  standard->copyDimVarsFrom(*plain);
  EXPECT_DOUBLE_EQ(standard->dimasz(), 0.18);
  EXPECT_TRUE(standard->dimtxsty().isNull());
}

// The copy as it was first made, variable by variable through the
// group setters: what the one-pass copy must leave, to the byte.
static OdDbDxfGroups copiedGroupByGroup(OdDbDxfGroups groups, const OdDbDxfGroups& other)
{
  // Removing first matters when the source lacks the variable: the target must then lose its own
  // value and not keep it. When the source has it, set() puts the source's value in.
  const auto copy = [&](int code) {
    groups.remove(code);
    const std::size_t at = other.find(code);
    if (at != OdDbDxfGroups::npos)
      groups.set(code, other.at(at).value);
  };
// Each kind of entry in the definitions file expands to one copy(code) call; names and defaults
// are ignored. Including the file below therefore runs the lambda once for each variable listed,
// and a variable added there is covered without a change here.
#define DIMVAR_REAL(name, Name, code, def) copy(code);
#define DIMVAR_INT(name, Name, code, def) copy(code);
#define DIMVAR_FLAG(name, Name, code, def) copy(code);
#define DIMVAR_TEXT(name, Name, code) copy(code);
#define DIMVAR_COLOR(name, Name, code) copy(code);
#define DIMVAR_REF(name, Name, code) copy(code);
#include "OdDbDimVars.def"
  return groups;
}

// The table is only read, but its styles are opened for write, since the caller copies into each
// of them.
static std::vector<OdDbDimStyleTableRecordPtr> dimStylesOf(OdDbDatabase* d)
{
  std::vector<OdDbDimStyleTableRecordPtr> styles;
  OdDbSymbolTablePtr table = OdDbSymbolTable::cast(d->getDimStyleTableId().openObject().get());
  for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step())
    styles.push_back(OdDbDimStyleTableRecord::cast(it->getRecordId().openObject(OdDb::kForWrite).get()));
  return styles;
}

// The styles of real drawings (markers, extended data, variables in file
// order and left out) and of this system's making copy into each other
// exactly as the group-by-group copy did.
TEST_F(DimStyleVariables, CopyingMakesTheGroupsTheGroupByGroupCopyMade)
{
  // A style of our making with extended data after its variables.
  OdDbDimStyleTableRecordPtr made = styleIn(db.get());
  made->upgradeOpen();
  OdDbSymbolTablePtr apps = OdDbSymbolTable::cast(db->getRegAppTableId().openObject(OdDb::kForWrite).get());
  OdDbRegAppTableRecordPtr app = OdDbRegAppTableRecord::createObject();
  app->setName(L"VT_TEST");
  // The application name is registered before the style carries extended data under it.
  apps->add(app.get());
  OdDbDxfGroups data;
  // Extended data opens with the application name in group 1001; the values that follow, here one
  // integer, belong to that application.
  data.append(1001, std::string_view("VT_TEST"));
  data.append(1070, 7);
  made->setXData(data);
  std::vector<std::vector<OdDbDimStyleTableRecordPtr>> sets{dimStylesOf(db.get())};
  std::vector<OdDbDatabasePtr> read;
  for (const char* name : {"dxf/ezdxf/text.dxf", "dxf/libredwg/2013/gh109_1.dxf", "dxf/acadsharp/sample_AC1032_ascii.dxf"})
  {
    const std::filesystem::path path = testdataDir() / name;
    // A drawing that is not there is passed over; the test is skipped only when none of them was
    // found.
    if (!std::filesystem::exists(path))
      continue;
    // Keeps the drawing alive while its styles are copied into each other below.
    read.push_back(services.readFile(OdString(path.string().c_str())));
    ASSERT_FALSE(read.back().isNull()) << name;
    sets.push_back(dimStylesOf(read.back().get()));
    // Three styles give at least six ordered pairs, so each drawing exercises copies in both
    // directions.
    ASSERT_GE(sets.back().size(), 3u) << name;
  }
  if (read.empty())
    GTEST_SKIP() << "no test data under " << testdataDir();
  // A style with nothing in it takes and gives the variables as well.
  sets.front().push_back(OdDbDimStyleTableRecord::createObject());
  std::size_t withXData = 0;
  for (const auto& styles : sets)
    for (const auto& target : styles)
    {
      // Adds one when the extended data starts before the end of the groups, that is, when the
      // target has some.
      withXData += target->dxfGroups().xdataOffset() < target->dxfGroups().byteSize();
      for (const auto& source : styles)
      {
        if (source == target)
          continue;
        // Must be worked out before the real copy, which changes the target. The helper works on
        // its own copy of the groups. Targets are not reset between sources, so each round also
        // starts from what the previous one left.
        const OdDbDxfGroups expected = copiedGroupByGroup(target->dxfGroups(), source->dxfGroups());
        target->copyDimVarsFrom(*source.get());
        EXPECT_TRUE(target->dxfGroups() == expected) << OdAnsiString(target->getName()).c_str() << " from "
                                                     << OdAnsiString(source->getName()).c_str();
      }
    }
  // The style made above accounts for one, so at least one more has to carry extended data for the
  // comparison to mean something.
  EXPECT_GE(withXData, 2u);
}

TEST_F(DimStyleVariables, TheVariablesReachADxfCopy)
{
  // The process id keeps test runs going on at the same time from writing over each other's file.
  const std::string path = "/tmp/vt_dimstylevars_" + std::to_string(::getpid()) + ".dxf";
  db->writeFile(OdString(path.c_str()), OdDb::kDxf, OdDb::vAC24);
  OdDbDatabasePtr copy = services.readFile(OdString(path.c_str()));
  // Removed before the check, so a drawing that comes back null leaves no file behind.
  std::filesystem::remove(path);
  ASSERT_FALSE(copy.isNull());
  expectAll(styleIn(copy.get()).get());
}

TEST_F(DimStyleVariables, TheVariablesReachDwgCopiesOfEachVersion)
{
  for (OdDb::DwgVersion version : {OdDb::vAC15, OdDb::vAC18, OdDb::vAC24, OdDb::vAC27, OdDb::vAC32})
  {
    SCOPED_TRACE(version);
    // Written to and read from memory, with no file in between.
    const DwgWriteResult written = odDbWriteDwg(db.get(), version);
    OdDbDatabasePtr copy = odDbReadDwg(written.bytes.data(), written.bytes.size());
    ASSERT_FALSE(copy.isNull());
    OdDbDimStyleTableRecordPtr style = styleIn(copy.get());
    ASSERT_FALSE(style.isNull());
    // What 2007 brought (the arc length symbol, the line types by id) has
    // no place in the 2000 and 2004 forms.
    const bool since2007 = version >= OdDb::vAC21;
    // expectAll() does not fit here, as it would demand dimarcsym and the linetypes of every
    // version. For vAC15 and vAC18 since2007 is false and dimarcsym is passed over; the other
    // three versions are held to the full list.
    for (const Variable& v : plainVariables())
      if (since2007 || std::string(v.name) != "dimarcsym")
        EXPECT_TRUE(v.holds(style.get())) << v.name;
    EXPECT_EQ(handleOf(style->dimtxsty()), refs.textStyle.handle());
    EXPECT_EQ(handleOf(style->dimblk1()), refs.arrow.handle());
    EXPECT_EQ(handleOf(style->dimblk2()), refs.arrow.handle());
    if (since2007)
      EXPECT_EQ(handleOf(style->dimltex1()), refs.linetype.handle());
  }
}

TEST_F(DimStyleVariables, TheCurrentStyleIsSetByIdAndOnlyToAStyleOfTheDrawing)
{
  db->setDIMSTYLE(styleId);
  EXPECT_EQ(db->getDIMSTYLE(), styleId);
  // A null id, an object from another table and a style of another drawing are each refused by an
  // exception.
  EXPECT_THROW(db->setDIMSTYLE(OdDbObjectId()), OdError);
  EXPECT_THROW(db->setDIMSTYLE(db->getTextStyleStandardId()), OdError);
  OdDbDatabasePtr other = services.createDatabase();
  EXPECT_THROW(db->setDIMSTYLE(other->getDimStyleStandardId()), OdError);
  // The refused calls must not have disturbed the current style.
  EXPECT_EQ(db->getDIMSTYLE(), styleId);
}

TEST(DimStyleArrows, StandardArrowsAreMadeOnceWithTheirStrokes)
{
  OdDbHostAppServices services;
  OdDbDatabasePtr db = services.createDatabase();
  // No block to give is answered with a null id, not with an exception, so callers have to test
  // the result.
  EXPECT_TRUE(odDbArrowBlock(db.get(), OdString()).isNull());
  EXPECT_TRUE(odDbArrowBlock(nullptr, L"_OPEN").isNull());
  EXPECT_TRUE(odDbArrowBlock(db.get(), L"_NOSUCHARROW").isNull());

  struct Case
  {
    const wchar_t* name;
    int lines;
    int outlines;
  };
  // The lower-case name checks that names are matched without regard to case: the block made for
  // it must still be called _CLOSEDBLANK.
  for (const Case& c : {Case{L"_OPEN", 2, 0}, Case{L"_closedblank", 0, 1}, Case{L"_CLOSED", 1, 1}})
  {
    SCOPED_TRACE(OdAnsiString(OdString(c.name)).c_str());
    const OdDbObjectId id = odDbArrowBlock(db.get(), c.name);
    ASSERT_FALSE(id.isNull());
    // Asking again must find the block made by the first call and not add a second one.
    EXPECT_EQ(odDbArrowBlock(db.get(), c.name), id);
    OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(id.openObject().get());
    ASSERT_FALSE(block.isNull());
    OdString upper = c.name;
    // makeUpper() changes the string in place and returns it.
    EXPECT_EQ(block->getName(), upper.makeUpper());
    int lines = 0, outlines = 0;
    for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
    {
      OdDbEntityPtr e = it->entity();
      // cast() gives null for an entity of another class, so each entity is counted under the kind
      // it is, and one of neither kind is not counted.
      if (OdDbLine::cast(e.get()).get())
      {
        ++lines;
        // Every stroke ends at the tip, the origin.
        EXPECT_TRUE(OdDbLine::cast(e.get())->endPoint().isEqualTo(OdGePoint3d::kOrigin) ||
                    OdDbLine::cast(e.get())->startPoint().isEqualTo(OdGePoint3d::kOrigin));
      }
      if (OdDbPolyline::cast(e.get()).get())
      {
        ++outlines;
        EXPECT_TRUE(OdDbPolyline::cast(e.get())->isClosed());
        // A closed polyline of three vertices is a triangle; the closing side is implied and needs
        // no fourth vertex.
        EXPECT_EQ(OdDbPolyline::cast(e.get())->numVerts(), 3u);
      }
    }
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(outlines, c.outlines);
  }
}
