// DGN line styles as linetypes: the internal codes with their screen
// patterns in drawing units, a style named Continuous, the conversion by
// name, and on the real drawings the dashes of every line code read from
// the file's own definitions.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "DgnImport.h"
#include "OdAnsiString.h"
#include "OdDbDatabase.h"
#include "OdDbHostAppServices.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
#include "../dgn_testkit/DgnV8TestFiles.h"
#include "ImportTestKit.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgUnitDefinition.h"
#include "linestyles/DgLineStyleDefRecord.h"
#include "linestyles/DgTableRecordClasses.h"
#include "tables/DgTableRecord.h"
#include "tables/DgTables.h"
#include "linetypes/OdDgnImportLineStyle.h"
#include "models/DgViewClasses.h"
#include "module/DgModule.h"
#include "rsc/DgLineStyleResources.h"

using namespace TD_DGN_IMPORT;

namespace
{
// Writes line styles straight into the tables of the DGN database and looks up the linetypes they
// turn into. The databases, host services and importer used here come from the base fixture.
class LinetypesImport : public importtest::DgnAndDrawing
{
protected:
  // A name the table does not hold ends as a null record, which the tests rely on to show that no
  // linetype was made.
  OdDbLinetypeTableRecordPtr linetype(OdDbDatabase* db, const OdString& name)
  {
    OdDbSymbolTablePtr table = OdDbSymbolTable::cast(db->getLinetypeTableId().openObject().get());
    return OdDbLinetypeTableRecord::cast(table->getAt(name).openObject().get());
  }
  // A definition record holding a line code of these strokes (length,
  // dash), and a style of the file that refers to it.
  OdDgElementId addLineCodeStyle(const char* name, const std::vector<std::pair<double, bool>>& strokes)
  {
    OdSmartPtr<OdDgLineStyleDefTable> definitions = dgn->getLineStyleDefTable(kDgOpenForWrite);
    OdDgLineStyleDefTableRecordPtr made = OdDgLineStyleDefTableRecord::createWithResourceKind(3);
    // The definition is put together from two objects: impl takes the name and the strokes, and
    // its written fields are joined to the record in made, from which the element is then created.
    OdDgLineStyleDefTableRecordImpl impl;
    impl.setName(OdString(name));
    impl.setResourceKind(3);
    // The strokes go through the line code class, so the kind is set first. With any other
    // resource the cast gives null and the definition is written without strokes.
    if (auto* code = dynamic_cast<OdDgLineCodeResource*>(impl.resource()))
      for (const auto& s : strokes)
      {
        OdDgLineCodeStrokeInfo info;
        info.setLength(s.first);
        info.setDash(s.second);
        code->addStroke(info);
      }
    OdDgByteArray own;
    impl.writeFields(own);
    OdDgElementPtr e = odDgCreateElementFromRecord(odDgRecordWithOwnData(*made, own));
    // The definition has to be in the database before the style can refer to it, because
    // setDefinitionId below takes its element id.
    dgn->addElement(e.get(), 0, definitions->elementId());
    odDgAppendTableRecord(definitions.get(), e.get());
    OdSmartPtr<OdDgLineStyleTable> styles = dgn->getLineStyleTable(kDgOpenForWrite);
    OdDgLineStyleTableRecordPtr style = OdDgLineStyleTableRecord::createObject();
    style->setName(OdString(name));
    dgn->addElement(style.get(), 0);
    // EXPECT is used because a failing ASSERT returns without a value, which does not compile in a
    // function that returns an id.
    EXPECT_EQ(styles->add(style.get()), eOk);
    style->setDefinitionId(e->elementId());
    style->setFlagBit0(true);
    return style->elementId();
  }
  // A compound definition under a chosen handle whose components are the
  // compounds of the given handles.
  OdDgElementId addCompound(OdUInt64 handle, const std::vector<OdUInt64>& parts)
  {
    // The caller picks the handle, so a compound can name another one that does not exist yet.
    // That is how two compounds come to refer to each other.
    OdSmartPtr<OdDgLineStyleDefTable> definitions = dgn->getLineStyleDefTable(kDgOpenForWrite);
    OdDgLineStyleDefTableRecordPtr made = OdDgLineStyleDefTableRecord::createWithResourceKind(2);
    OdDgLineStyleDefTableRecordImpl impl;
    // Each compound made here has the same name; the tests tell them apart by element id.
    impl.setName(L"Ring");
    impl.setResourceKind(2);
    if (auto* compound = dynamic_cast<OdDgCompoundLineStyleResource*>(impl.resource()))
      for (OdUInt64 part : parts)
      {
        OdDgCompoundComponentInfo info;
        info.setType(kLsTypeCompound);
        // A component refers to its part by handle, and nothing here checks that the handle
        // already leads to a definition.
        info.handle = part;
        compound->addComponent(info);
      }
    OdDgByteArray own;
    impl.writeFields(own);
    OdDgElementPtr e = odDgCreateElementFromRecord(odDgRecordWithOwnData(*made, own));
    dgn->addElement(e.get(), handle, definitions->elementId());
    odDgAppendTableRecord(definitions.get(), e.get());
    return e->elementId();
  }
};

struct InternalCase
{
  // The code is also the number in the linetype's name: code 3 is looked up as DGN3.
  OdUInt32 code;
  // Positive values are dashes, negative ones gaps and zero a dot.
  std::vector<double> dashes;
  // The sum of the magnitudes, dots adding nothing: {8, -4, 0, -4} gives 8 + 4 + 0 + 4 = 16.
  double length;
};
// The internal codes as DGN shows them, in pixels.
const InternalCase kInternalCodes[] = {
  {1, {0, -6}, 6},          {2, {4, -4}, 8},  {3, {8, -4}, 12},          {4, {8, -4, 0, -4}, 16},
  {5, {2, -4}, 6},          {6, {0, -3, 6, -3, 0, -3}, 15},             {7, {8, -3, 2, -3}, 16},
};
} // namespace

TEST_F(LinetypesImport, InternalCodesGetTheirScreenPatternInUnitsOfTheFirstView)
{
  // The first view of the active view group: 200 drawing units over 400
  // pixels make half a unit per pixel. Without such a view the unit is 1.
  double unit = 1.0;
  OdDgViewGroupPtr group = OdDgViewGroup::cast(dgn->getActiveViewGroupId().openObject().get());
  // The view group may be missing or hold no view. The unit then stays 1 and the patterns are
  // expected in plain pixel counts.
  if (!group.isNull() && !group->getViewIds().empty())
  {
    OdDgViewPtr view = OdDgView::cast(group->getViewIds().front().openObject().get());
    ASSERT_FALSE(view.isNull());
    view->setViewFlag22(false);
    // The box is 200 wide and 100 high, the window below 400 by 300 pixels. The width gives 200 /
    // 400 = 0.5, whereas the height would give a third, so a unit taken from the wrong direction
    // fails the test.
    view->setOrthographyVisibleBox({{10, 0, 0}}, {{210, 100, 0}});
    view->setWindowRectangle({{500, 0, 100, 300}});  // right of left: the magnitude counts
    unit = 0.5;
  }
  EXPECT_DOUBLE_EQ(internalLineCodeUnit(dgn.get()), unit);
  DgnImportContextScope run(&importer, false);
  importLineStyles(importer, dgn.get(), drawing.get());
  std::vector<OdDbObjectId> first;
  for (const InternalCase& c : kInternalCodes)
  {
    SCOPED_TRACE(c.code);
    OdString name;
    name.format(L"DGN%u", c.code);
    OdDbLinetypeTableRecordPtr made = linetype(drawing.get(), name);
    ASSERT_FALSE(made.isNull());
    EXPECT_EQ(made->comments(), OdString(L"internal stroke component"));
    ASSERT_EQ(made->numDashes(), int(c.dashes.size()));
    // At half a unit per pixel the {8, -4} of DGN3 becomes {4, -2}, with a pattern length of 6 in
    // place of 12.
    for (int i = 0; i < made->numDashes(); ++i)
      EXPECT_DOUBLE_EQ(made->dashLengthAt(i), c.dashes[i] * unit);
    EXPECT_DOUBLE_EQ(made->patternLength(), c.length * unit);
    first.push_back(made->objectId());
  }
  // Codes 0 and 8 lie just outside the range that gets linetypes of its own.
  EXPECT_TRUE(linetype(drawing.get(), L"DGN0").isNull());
  EXPECT_TRUE(linetype(drawing.get(), L"DGN8").isNull());
  // A second run finds the same records.
  importLineStyles(importer, dgn.get(), drawing.get());
  for (std::size_t i = 0; i < first.size(); ++i)
  {
    OdString name;
    name.format(L"DGN%u", kInternalCodes[i].code);
    // Comparing object ids shows that the record was reused; a new record under the same name
    // would have another id.
    EXPECT_EQ(linetype(drawing.get(), name)->objectId(), first[i]);
  }
}

TEST_F(LinetypesImport, AStyleNamedContinuousGetsItsOwnLinetypeAndBecomesTheDgnContinuous)
{
  // The style has a definition without strokes, so it is converted, unlike the style below that
  // has no definition at all.
  const OdDgElementId continuous = addLineCodeStyle("Continuous", {});
  // A style without a definition converts to nothing.
  OdSmartPtr<OdDgLineStyleTable> styles = dgn->getLineStyleTable(kDgOpenForWrite);
  OdDgLineStyleTableRecordPtr empty = OdDgLineStyleTableRecord::createObject();
  empty->setName(L"Nothing");
  dgn->addElement(empty.get(), 0);
  ASSERT_EQ(styles->add(empty.get()), eOk);
  // The bit is set as it is on the other styles, which leaves the missing definition as the
  // difference under test.
  empty->setFlagBit0(true);
  // Strokes in UORs: the dashes are in storage units.
  const OdDgElementId dashed = addLineCodeStyle("Dashed:Line", {{3000.0, true}, {1000.0, false}, {0.0, true}});
  const OdDgElementId single = addLineCodeStyle("Single", {{5000.0, true}});
  OdDgModelPtr model = OdDgModel::cast(dgn->getDefaultModelId().openObject().get());
  // Stroke lengths are divided by this factor to reach storage units, so the expectations hold
  // whatever units the new database starts with.
  const double uors = model->getStorageUnit().uorPerStorage;

  DgnImportContextScope run(&importer, false);
  importLineStyles(importer, dgn.get(), drawing.get());
  OdDbLinetypeTableRecordPtr made = linetype(drawing.get(), L"Continuous_DGN");
  ASSERT_FALSE(made.isNull());
  EXPECT_EQ(made->numDashes(), 0);  // a line code without strokes draws solid
  // The importer keeps this linetype apart from the drawing's own Continuous, which already has
  // the plain name; hence the added _DGN.
  EXPECT_EQ(importer.getDgnContinuousLinetypeId(), made->objectId());
  EXPECT_EQ(importer.getImportedObjectId(continuous), made->objectId());
  // No linetype is made for this style, yet its id is still recorded and leads to the drawing's
  // Continuous, so a lookup does not come back null.
  EXPECT_EQ(importer.getImportedObjectId(empty->elementId()), drawing->getLinetypeContinuousId());
  // Invalid characters of a linetype name become blanks.
  OdDbLinetypeTableRecordPtr dashes = linetype(drawing.get(), L"Dashed Line");
  ASSERT_FALSE(dashes.isNull());
  EXPECT_EQ(importer.getImportedObjectId(dashed), dashes->objectId());
  // The comment keeps the name as the DGN file spells it, with the colon that the linetype's name
  // had to give up.
  EXPECT_EQ(dashes->comments(), OdString(L"Dashed:Line"));
  ASSERT_EQ(dashes->numDashes(), 3);
  EXPECT_DOUBLE_EQ(dashes->dashLengthAt(0), 3000.0 / uors);
  EXPECT_DOUBLE_EQ(dashes->dashLengthAt(1), -1000.0 / uors);
  // A dash of length zero stays in the pattern as a dot and adds nothing to its length: 3000 +
  // 1000 + 0 = 4000 UORs.
  EXPECT_DOUBLE_EQ(dashes->dashLengthAt(2), 0.0);
  EXPECT_DOUBLE_EQ(dashes->patternLength(), 4000.0 / uors);
  OdDbLinetypeTableRecordPtr solid = linetype(drawing.get(), L"Single");
  ASSERT_FALSE(solid.isNull());
  // A single stroke has no gap to alternate with, so the line is solid and the linetype gets no
  // dashes.
  EXPECT_EQ(solid->numDashes(), 0);
  EXPECT_EQ(importer.getImportedObjectId(single), solid->objectId());
}

TEST_F(LinetypesImport, AStyleByNameGoesIntoAnyDrawing)
{
  // No import scope is opened in this test: the conversion by name has to work outside a run, with
  // just the two databases it is given.
  OdDgnImportLineStylePtr byName = OdDgnImportLineStyleImpl::createObject();
  // Past "DGN7" the name is a style of the file: a filler takes the first
  // free entry id, so that entry id 8 is not the style named "DGN8".
  addLineCodeStyle("Filler", {{1.0, true}, {1.0, false}});
  const OdDgElementId dgn8 = addLineCodeStyle("DGN8", {{3.0, true}, {1.0, false}});
  // If the style had entry id 8, a search by number and a search by name would find the same
  // record, and the DGN8 case could not tell which one was used.
  ASSERT_NE(OdDgTableRecord::cast(dgn8.openObject().get())->getEntryId(), 8u);
  struct Case
  {
    const char* name;
    const char* linetype;  // null: no linetype
  };
  // DGN3 and DGN7 are internal codes that need no style in the file. DGN8 is found because a style
  // has that name, DGN9 fails because none has, and DGNA has no number after the prefix.
  const Case cases[] = {{"DGN3", "DGN3"}, {"DGN7", "DGN7"}, {"DGN8", "DGN8"},
                        {"DGN9", nullptr}, {"DGNA", nullptr}, {"No such style", nullptr}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const OdDbObjectId id = byName->importLineStyle(dgn.get(), drawing.get(), OdString(c.name));
    if (!c.linetype)
    {
      EXPECT_TRUE(id.isNull());
      continue;
    }
    OdDbLinetypeTableRecordPtr made = linetype(drawing.get(), OdString(c.linetype));
    ASSERT_FALSE(made.isNull());
    EXPECT_EQ(id, made->objectId());
    // More than one dash rules out a solid linetype, so falling back to Continuous would fail
    // here.
    EXPECT_GT(made->numDashes(), 1);
    EXPECT_EQ(byName->importLineStyle(dgn.get(), drawing.get(), OdString(c.name)), id);  // found again
  }
  // Code 0 is answered with the drawing's own Continuous, not with a linetype named DGN0.
  EXPECT_EQ(byName->importLineStyle(dgn.get(), drawing.get(), L"DGN0"), drawing->getLinetypeContinuousId());
  // A missing database on either side gives a null id, even for an internal code that needs no
  // style from the file.
  EXPECT_TRUE(byName->importLineStyle(nullptr, drawing.get(), L"DGN3").isNull());
  EXPECT_TRUE(byName->importLineStyle(dgn.get(), nullptr, L"DGN3").isNull());
}

TEST_F(LinetypesImport, CompoundsNamingEachOtherAreWalkedOnceAndDefinitionsFoundByPosition)
{
  // Both handles are fixed before either compound exists, beyond the seed, so that the first can
  // already name the second.
  const OdUInt64 a = dgn->getHandleSeed() + 100, b = a + 1;
  const OdDgElementId first = addCompound(a, {b});
  // The second compound names the first and also itself, which gives a loop of two and a loop of
  // one.
  const OdDgElementId second = addCompound(b, {a, b});
  const OdDgElementId code = addLineCodeStyle("Code", {{1.0, true}, {1.0, false}});
  OdSmartPtr<OdDgLineStyleTable> styles = dgn->getLineStyleTable(kDgOpenForWrite);
  OdDgLineStyleTableRecordPtr ring = OdDgLineStyleTableRecord::createObject();
  ring->setName(L"Ring");
  dgn->addElement(ring.get(), 0);
  ASSERT_EQ(styles->add(ring.get()), eOk);
  // The style leads into the ring at its first compound; from there the walk reaches the second
  // and comes back.
  ring->setDefinitionId(first);
  ring->setFlagBit0(true);
  // A walk that did not remember the definitions it had visited would go round this ring without
  // end.
  EXPECT_NO_THROW(prepareLineStyleSymbols(dgn.get()));
  // The ring still converts: a compound draws solid.
  DgnImportContextScope run(&importer, false);
  importLineStyles(importer, dgn.get(), drawing.get());
  OdDbLinetypeTableRecordPtr made = linetype(drawing.get(), L"Ring");
  ASSERT_FALSE(made.isNull());
  EXPECT_EQ(made->numDashes(), 0);

  OdDgLineStyleTableRecordPtr codeStyle = OdDgLineStyleTableRecord::cast(code.openObject().get());
  struct Case
  {
    // Positions are counted from zero within one kind. The line code was added third, after both
    // compounds, and is still number 0 of its own kind.
    OdUInt32 ordinal;
    int kind;
    // A null id is expected when the position is past the last definition of the kind, or when the
    // kind has no definitions.
    OdDgElementId expected;
  };
  const Case cases[] = {
    {0, kLsTypeCompound, first},
    {1, kLsTypeCompound, second},
    {2, kLsTypeCompound, OdDgElementId()},
    {0, kLsTypeLineCode, codeStyle->getDefinitionId()},
    {0, kLsTypeLinePoint, OdDgElementId()},
    {0, 9, OdDgElementId()},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.ordinal << " of kind " << c.kind);
    EXPECT_EQ(findLineStyleDefinitionByOrdinal(dgn.get(), c.ordinal, c.kind), c.expected);
  }
}

TEST_F(LinetypesImport, LineCodesOfTheDrawingsBecomeTheirDashes)
{
  if (dgntest::v8TestFiles().empty())
    GTEST_SKIP() << "no test data";
  int lineCodes = 0;
  // A failing ASSERT leaves this lambda and not the test function, so it ends the checks for the
  // database at hand.
  dgntest::forEachV8Database(services, [&](OdDgDatabasePtr& db, const std::string& path) {
    SCOPED_TRACE(path);
    OdDbDatabasePtr target = drawingServices.createDatabase();
    // Each database gets its own importer and target drawing, so neither recorded ids nor linetype
    // names carry over from one file to the next.
    DgnImporter host;
    DgnImportContextScope run(&host, false);
    prepareLineStyleSymbols(db.get());
    importLineStyles(host, db.get(), target.get());
    OdDgModelPtr model = OdDgModel::cast(db->getDefaultModelId().openObject().get());
    // Without a default model there is no storage unit to read, and the lengths are compared
    // undivided.
    const double uors = model.isNull() ? 1.0 : model->getStorageUnit().uorPerStorage;
    for (const OdDgElementId& id : db->getLineStyleTable()->childIds())
    {
      OdDgLineStyleTableRecordPtr style = OdDgLineStyleTableRecord::cast(id.openObject().get());
      // Erased entries and styles without the bit are left out, since no linetype is demanded for
      // them here.
      if (style.isNull() || id.isErased() || !style->getFlagBit0())
        continue;
      OdDgLineStyleDefTableRecordPtr definition =
          OdDgLineStyleDefTableRecord::cast(style->getDefinitionId().openObject().get());
      // Styles whose definition is of another kind have no list of strokes to compare with.
      if (definition.isNull() || definition->getResourceKind() != OdDgLineStyleResource::kLineCode)
        continue;
      SCOPED_TRACE(std::string(OdAnsiString(style->getName()).c_str()));
      // The smart pointer must stay alive as long as code is used, because code is a plain pointer
      // into the same object. The kind check above is what permits the static_cast.
      const OdSmartPtr<OdDgLineStyleResource> resource = definition->getResource();
      const OdDgLineCodeResource* code = static_cast<const OdDgLineCodeResource*>(resource.get());
      OdDbLinetypeTableRecordPtr made =
          OdDbLinetypeTableRecord::cast(host.getImportedObjectId(id).openObject().get());
      ASSERT_FALSE(made.isNull());
      if (made->objectId() == target->getLinetypeContinuousId())
        continue;  // a name the drawing had: reused unchanged
      ++lineCodes;
      const int strokes = int(code->getStrokeCount());
      // Two or more strokes are kept one for one. None or one means a solid line, the same rule as
      // for the style named Single above.
      ASSERT_EQ(made->numDashes(), strokes > 1 ? strokes : 0);
      double length = 0.0;
      for (int i = 0; i < made->numDashes(); ++i)
      {
        OdDgLineCodeStrokeInfo stroke;
        code->getStroke(OdUInt32(i), stroke);
        // A dash is positive and a gap negative: with 1000 UORs to the storage unit, a gap of 500
        // becomes -0.5.
        EXPECT_DOUBLE_EQ(made->dashLengthAt(i), (stroke.isDash() ? 1 : -1) * stroke.length / uors);
        length += std::fabs(made->dashLengthAt(i));
      }
      // For a solid linetype the loop above does not run, so the pattern length must be 0.
      EXPECT_DOUBLE_EQ(made->patternLength(), length);
    }
  });
  // The test reports itself as skipped when nothing was compared, so that a pass means at least
  // one line code was checked.
  if (lineCodes == 0)
    GTEST_SKIP() << "no drawing defines a line code of its own";
}
