// DGN texts and text nodes imported as drawing texts: justification,
// mirroring, slant, width, decorations, resource-font characters, the
// styles named after fonts, the multi-line forms and the line spacing of
// nodes; the texts of real drawings.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "TextTestKit.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTable.h"
#include "OdVariant.h"
#include "elements/DgTextRecord.h"
#include "geometry/DgLinearElements.h"
#include "context/DgnImportContext.h"
#include "importer/DgnImportRegistry.h"
#include "registry/DgnCreatedObjects.h"
#include "text/DgnImportedEntity.h"
#include "text/DgnTextFormat.h"
#include "text/DgnTextImport.h"

using namespace TD_DGN_IMPORT;

namespace
{
// The tests run an importer straight into model space and judge it by what the drawing holds
// afterwards. The helpers filter one entity list by class, so a count taken before and after an
// import shows how many single-line or multi-line texts it made.
class TextImport : public texttest::TextDrawings
{
protected:
  // Entities of another class cast to null and are skipped; the rest keep the order of entities().
  // The raw pointer taken from the cast stays valid because o still holds the object, and the
  // pushed smart pointer then takes its own reference.
  std::vector<OdDbTextPtr> texts()
  {
    std::vector<OdDbTextPtr> out;
    for (const OdDbObjectPtr& o : entities())
      if (OdDbText* t = OdDbText::cast(o.get()).get())
        out.push_back(t);
    return out;
  }
  // OdDbMText does not derive from OdDbText, so an entity can appear in this list or in that of
  // texts(), but not in both.
  std::vector<OdDbMTextPtr> mtexts()
  {
    std::vector<OdDbMTextPtr> out;
    for (const OdDbObjectPtr& o : entities())
      if (OdDbMText* t = OdDbMText::cast(o.get()).get())
        out.push_back(t);
    return out;
  }
  // Runs the 2D importer on a text that must give exactly one single-line text. The new one is
  // taken from the end of the list, which relies on entities() listing in order of adding. A wrong
  // count is only an EXPECT, so the test goes on, and with no texts at all the caller gets null.
  OdDbTextPtr importOne(OdDgText2d* t)
  {
    const std::size_t before = texts().size();
    text2dImporter()->convertElement(t, modelSpace().get());
    std::vector<OdDbTextPtr> all = texts();
    EXPECT_EQ(before + 1, all.size());
    return all.empty() ? OdDbTextPtr() : all.back();
  }
  // The text must refer to a style record that can be opened, since the cast result is used
  // without a test for null.
  OdString styleName(const OdDbText* t)
  {
    return OdDbTextStyleTableRecord::cast(t->textStyle().openObject().get())->getName();
  }
};

// Covers codes 0 to 26 one by one. A code either sets the horizontal and the vertical mode
// together or touches neither; no code may set just one of them.
TEST_F(TextImport, JustificationCodesSetBothModesOrNeither)
{
  using V = OdDb::TextVertMode;
  // The horizontal mode as a number: -1 for codes that set no mode.
  const int none = -1;
  // The row number is the justification code. Up to 14 the rows run top, middle, base in threes:
  // left for 0 to 5, centre for 6 to 8, right for 9 to 14. After that only 16, 20 and 24 set
  // modes, all on the base line.
  const struct
  {
    // An int rather than the enum, so that it can also hold the -1 of none.
    int h;
    // Not looked at when h is none; the base value in those rows is only a filler.
    V v;
  } table[27] = {{OdDb::kTextLeft, OdDb::kTextTop},    {OdDb::kTextLeft, OdDb::kTextVertMid},
                 {OdDb::kTextLeft, OdDb::kTextBase},   {OdDb::kTextLeft, OdDb::kTextTop},
                 {OdDb::kTextLeft, OdDb::kTextVertMid}, {OdDb::kTextLeft, OdDb::kTextBase},
                 {OdDb::kTextCenter, OdDb::kTextTop},  {OdDb::kTextCenter, OdDb::kTextVertMid},
                 {OdDb::kTextCenter, OdDb::kTextBase}, {OdDb::kTextRight, OdDb::kTextTop},
                 {OdDb::kTextRight, OdDb::kTextVertMid}, {OdDb::kTextRight, OdDb::kTextBase},
                 {OdDb::kTextRight, OdDb::kTextTop},   {OdDb::kTextRight, OdDb::kTextVertMid},
                 {OdDb::kTextRight, OdDb::kTextBase},  {none, OdDb::kTextBase},
                 {OdDb::kTextLeft, OdDb::kTextBase},   {none, OdDb::kTextBase},
                 {none, OdDb::kTextBase},              {none, OdDb::kTextBase},
                 {OdDb::kTextCenter, OdDb::kTextBase}, {none, OdDb::kTextBase},
                 {none, OdDb::kTextBase},              {none, OdDb::kTextBase},
                 {OdDb::kTextRight, OdDb::kTextBase},  {none, OdDb::kTextBase},
                 {none, OdDb::kTextBase}};
  for (OdUInt32 j = 0; j < 27; ++j)
  {
    OdDbTextPtr t = OdDbText::createObject();
    // A mode the code does not set stays as it was.
    t->setHorizontalMode(OdDb::kTextFit);
    // Fit and bottom occur in no row of the table, so a mode that was left alone cannot be
    // mistaken for one that was set.
    t->setVerticalMode(OdDb::kTextBottom);
    setTextJustification(t.get(), j);
    EXPECT_EQ(table[j].h == none ? int(OdDb::kTextFit) : table[j].h, int(t->horizontalMode())) << j;
    EXPECT_EQ(table[j].h == none ? OdDb::kTextBottom : table[j].v, t->verticalMode()) << j;
  }
}

// The signs of height and length become mirror flags, and the drawing text gets their magnitudes.
// The width factor is the length over the height for the single character: -6 over 2 gives 3 and a
// text mirrored in X.
TEST_F(TextImport, MirroringSlantWidthAndPlacement)
{
  struct Case
  {
    const char* name;
    // The slant is in degrees here and is turned into radians when it is set and when the result
    // is compared.
    double height, length, slantDegrees;
    OdUInt16 justification;
    bool mirroredX, mirroredY;
    double oblique, widthFactor;
    // Tells which point must land on the DGN origin. Code 7 sets centre and middle, so the
    // alignment point counts; code 2 is left and base, and code 15 sets no mode, so for both the
    // position counts.
    bool byAlignment;
  } cases[] = {
      {"upside down", -2.0, 4.0, 0.0, 2, false, true, 0.0, 2.0, false},
      {"backwards", 2.0, -6.0, 0.0, 2, true, false, 0.0, 3.0, false},
      {"centred", 2.0, 2.0, 0.0, 7, false, false, 0.0, 1.0, true},
      {"no modes: by position", 2.0, 2.0, 0.0, 15, false, false, 0.0, 1.0, false},
      {"slant beyond 85 degrees dropped", 2.0, 2.0, 100.0, 2, false, false, 0.0, 1.0, false},
      {"negative slant kept", 2.0, 2.0, -30.0, 2, false, false, -30.0, 1.0, false},
      {"slant of 350 degrees is -10", 2.0, 2.0, 350.0, 2, false, false, -10.0, 1.0, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgText2d> t = text(L"T", c.height, c.length, shxFont);
    t->setJustification(c.justification);
    t->setOrigin(OdGePoint3d(5.0, 6.0, 0.0));
    // A zero in the table leaves the slant just as text() made it.
    if (c.slantDegrees != 0.0)
      t->setSlantAngle(c.slantDegrees * M_PI / 180.0);
    OdDbTextPtr d = importOne(t.get());
    ASSERT_FALSE(d.isNull());
    EXPECT_DOUBLE_EQ(std::fabs(c.height), d->height());
    EXPECT_EQ(c.mirroredX, d->isMirroredInX());
    EXPECT_EQ(c.mirroredY, d->isMirroredInY());
    // The slant is first brought into the range around zero and then tested against the limit: 350
    // degrees becomes -10 and is kept, while 100 stays beyond 85 and ends as 0.
    EXPECT_NEAR(c.oblique * M_PI / 180.0, d->oblique(), 1e-9);
    EXPECT_NEAR(c.widthFactor, d->widthFactor(), 1e-12);
    const OdGePoint3d at = c.byAlignment ? d->alignmentPoint() : d->position();
    EXPECT_TRUE(at.isEqualTo(OdGePoint3d(5.0, 6.0, 0.0))) << at.x << " " << at.y;
  }
  // A zero height gives nothing, in both forms.
  OdSmartPtr<OdDgText2d> flat = text(L"0", 0.0, 2.0, shxFont);
  // Counts entities of every class, so one check after both calls covers the single-line and the
  // multi-line form.
  const std::size_t before = entities().size();
  text2dImporter()->convertElement(flat.get(), modelSpace().get());
  convertTextToMText(flat.get(), modelSpace().get());
  EXPECT_EQ(before, entities().size());
}

TEST_F(TextImport, StringsCarryDecorationsFieldsAndResourceCharacters)
{
  OdSmartPtr<OdDgText2d> both = text(L"a", 1.0, 1.0, shxFont);
  both->setUnderlineFlag(true);
  both->setOverlineFlag(true);
  // The overline code comes before the underline code when a text has both.
  EXPECT_EQ(OdString(L"%%o%%ua"), importOne(both.get())->textString());

  // The caret stands for the degree sign only in a resource font; the same string in a TrueType
  // font, just below, must come through unchanged.
  OdSmartPtr<OdDgText2d> rsc = text(L"45^", 1.0, 1.0, resourceFont);
  EXPECT_EQ(OdString(L"45\x00B0"), importOne(rsc.get())->textString());
  OdSmartPtr<OdDgText2d> tt = text(L"45^", 1.0, 1.0, trueTypeFont);
  EXPECT_EQ(OdString(L"45^"), importOne(tt.get())->textString());
  // The replacement works in place on the string. A hex escape in a literal takes in every hex
  // digit that follows it, so a digit or a letter from a to f put right after one of these would
  // change the character.
  OdString all(L"^\x00C8\x00C9");
  replaceResourceFontCharacters(all);
  EXPECT_EQ(OdString(L"\x00B0\x00B4\x2205"), all);

  // Each pass opens an import scope of its own and makes the setting inside it, so the two values
  // are tried in separate imports.
  for (bool spaces : {true, false})
  {
    texttest::ImportScope import;
    setConvertEmptyDataFieldsToSpaces(spaces);
    OdSmartPtr<OdDgText2d> f = text(L"Name:    ", 1.0, 1.0, shxFont);
    f->changeTextRecord([](OdDgTextRecord& r) {
      OdDgTextEditField field;
      // Positions count from 1. The string is nine characters long, five of "Name:" and four
      // spaces, so a start of 6 and a length of 4 cover exactly the four spaces.
      field.startPosition = 6;
      field.length = 4;
      return r.addEnterDataField(field);
    });
    EXPECT_EQ(OdString(spaces ? L"Name:    " : L"Name:____"), importOne(f.get())->textString());
    // The multi-line form marks the field the same way.
    TextFormatState state;
    // The state is a fresh one, so format codes may stand before the characters. Only the last
    // nine characters, the length of the string itself, are compared.
    EXPECT_EQ(OdString(spaces ? L"Name:    " : L"Name:____"), formatTextFragment(f.get(), state).right(9));
  }
}

// The name is built from "Style-", a "V-" for vertical text, the font name and a suffix for bold
// and italic. Texts that lead to the same name share one record.
TEST_F(TextImport, StylesAreNamedAfterTheFontAndReused)
{
  OdSmartPtr<OdDgText2d> bold = text(L"b", 1.0, 1.0, trueTypeFont);
  bold->setBoldFlag(true);
  OdSmartPtr<OdDgText2d> plain = text(L"p", 1.0, 1.0, trueTypeFont);
  // Three times as high as the first bold text, to show that the height plays no part in choosing
  // the style.
  OdSmartPtr<OdDgText2d> bold2 = text(L"c", 3.0, 1.0, trueTypeFont);
  bold2->setBoldFlag(true);
  OdSmartPtr<OdDgText2d> vertical = text(L"v", 1.0, 1.0, shxFont);
  vertical->setVerticalFlag(true);
  OdDbTextPtr a = importOne(bold.get()), b = importOne(plain.get()), c = importOne(bold2.get()),
              d = importOne(vertical.get());
  EXPECT_EQ(OdString(L"Style-DejaVu Sans-B"), styleName(a));
  EXPECT_EQ(OdString(L"Style-DejaVu Sans"), styleName(b));
  // Compares the ids and not just the names: the second bold text must use the very record the
  // first one made.
  EXPECT_EQ(a->textStyle(), c->textStyle());
  EXPECT_EQ(OdString(L"Style-V-simplex"), styleName(d));
  EXPECT_EQ(OdString(L"simplex"), OdDbTextStyleTableRecord::cast(d->textStyle().openObject().get())->fileName());
  EXPECT_EQ(OdString(L"Style-V-Arial-BI"), singleLineStyleName(L"Arial", true, true, true, true));
  // The last two flags are true here as well, yet no "-BI" is added for this font.
  EXPECT_EQ(OdString(L"Style-simplex"), singleLineStyleName(L"simplex", false, false, true, true));
}

// The offset is given in the text's own axes and has to be turned with the text before it is added
// to the origin: (2, 0) at a quarter turn becomes (0, 2).
TEST_F(TextImport, TheOffsetMovesTheTextAlongItsRotation)
{
  OdSmartPtr<OdDgText2d> t = text(L"o", 1.0, 1.0, shxFont);
  t->setRotationAngle(M_PI / 2);
  t->changeTextProperties([](OdDgTextPropertyBlock& b) {
    // The offset values go together with this flag, so both are set in the same change of the
    // block.
    b.textOffsetFlag = 1;
    b.textOffsetX = 2.0;
    b.textOffsetY = 0.0;
  });
  // Code 2 is left and base, so position() is the point that shows the offset.
  t->setJustification(2);
  OdDbTextPtr d = importOne(t.get());
  EXPECT_TRUE(d->position().isEqualTo(OdGePoint3d(0.0, 2.0, 0.0), OdGeTol(1e-9)));
  EXPECT_NEAR(M_PI / 2, d->rotation(), 1e-12);
}

TEST_F(TextImport, MultiLineTextsCarryTheirFormatAndAreRegistered)
{
  texttest::ImportScope import;
  // With this setting the same importer makes a multi-line text where it would otherwise make a
  // single-line one. It is set after the import scope is opened.
  setImportDgTextsAsDbMTexts(true);
  OdSmartPtr<OdDgText2d> t = text(L"abc", 2.0, 0.0, shxFont);
  t->setJustification(7);
  text2dImporter()->convertElement(t.get(), modelSpace().get());
  std::vector<OdDbMTextPtr> all = mtexts();
  ASSERT_EQ(1u, all.size());
  EXPECT_DOUBLE_EQ(2.0, all[0]->textHeight());
  // Justification code 7, centre and middle, has this attachment as its multi-line counterpart.
  EXPECT_EQ(OdDbMText::kMiddleCenter, all[0]->attachment());
  EXPECT_EQ(OdDbMText::kAtLeast, all[0]->lineSpacingStyle());
  // Three characters of no length at height 2: at most 6 wide.
  EXPECT_LE(all[0]->width(), 6.0 + 1e-9);
  EXPECT_TRUE(all[0]->contents().find(L"abc") >= 0);
  // The new entity must be found under the element id of its source, which is how other parts of
  // an import can refer to it.
  EXPECT_EQ(all[0]->objectId(), import.importer.getImportedObjectId(t->elementId()));
}

// The factor is 0.6 x (height + spacing) / height, held between 0.25 and 4. Spacing 4 at height 2
// gives 0.6 x 6 / 2 = 1.8; spacing 10 at height 1 would give 6.6 and is cut to 4; spacing -5 would
// be negative and is raised to 0.25. Types 0 and 1 are exact, 2 and 3 are minimum spacings.
TEST_F(TextImport, NodeLineSpacingIsAFactorOfTheHeight)
{
  struct Case
  {
    OdUInt32 type;
    // The ratio is used by the type 1 case, which has no spacing: 0.6 x (1 + 0.5) = 0.9.
    double spacing, height, ratio;
    bool exactly;
    double factor;
  } cases[] = {
      // At least one line plus the spacing: a spacing of the height steps
      // two lines, 6/5 of the text's own step.
      {3, 10.0, 1.0, 0.0, false, 4.0}, {3, 0.01, 10.0, 0.0, false, 0.6006}, {3, 4.0, 2.0, 0.0, false, 1.8},
      {2, 500.0, 1000.0, 0.0, false, 0.9}, {3, -5.0, 1.0, 0.0, false, 0.25},
      {0, 1.0, 2.0, 0.0, true, 0.9},   {1, 0.0, 2.0, 0.5, true, 0.9},    {0, 0.0, 1.0, 0.0, true, 0.6},
      // A negative spacing draws the lines closer, down to the limit.
      {0, -1.0, 2.0, 0.0, true, 0.3}, {0, -3.0, 2.0, 0.0, true, 0.25},
  };
  for (const Case& c : cases)
  {
    const TextNodeLineSpacing s = textNodeLineSpacing(c.type, c.spacing, c.height, c.ratio);
    EXPECT_EQ(c.exactly, s.exactly) << c.type << " " << c.spacing;
    EXPECT_NEAR(c.factor, s.factor, 1e-12) << c.type << " " << c.spacing;
  }
}

TEST_F(TextImport, ATextNodeBecomesOneMultiLineTextOfItsFirstTextsHeight)
{
  texttest::ImportScope import;
  // The node itself has a height and width of zero, so the size has to come from its first text,
  // 2.5 high and 3 wide.
  OdSmartPtr<OdDgTextNode2d> n = node({OdDgElementPtr(childText(L"one", 2.5, 3.0, shxFont).get()),
                                       OdDgElementPtr(childText(L"two", 2.5, 3.0, shxFont).get())},
                                      0.0, 0.0);
  n->setMaxLength(0);
  textNode2dImporter()->convertElement(n.get(), modelSpace().get());
  std::vector<OdDbMTextPtr> all = mtexts();
  ASSERT_EQ(1u, all.size());
  EXPECT_DOUBLE_EQ(2.5, all[0]->textHeight());
  // With a maximum length of 0 the width is still bounded, at 255 characters of width 3, that is
  // 765.
  EXPECT_LE(all[0]->width(), 255 * 3.0 + 1e-9);
  EXPECT_EQ(all[0]->objectId(), import.importer.getImportedObjectId(n->elementId()));
  EXPECT_TRUE(texts().empty());

  // A node whose texts have no height either is imported text by text.
  OdDgText2d::desc()->addX(OdDgnImportPE::desc(), text2dImporter());
  // The child has no height either, so its own import adds nothing, and the count of multi-line
  // texts stays at the one made above.
  OdSmartPtr<OdDgTextNode2d> flat =
      node({OdDgElementPtr(childText(L"z", 0.0, 0.0, shxFont).get())}, 0.0, 0.0);
  textNode2dImporter()->convertElement(flat.get(), modelSpace().get());
  EXPECT_EQ(1u, mtexts().size());
  // The class descriptor outlives the test. An importer left on it would still be found by the
  // tests that run later.
  OdDgText2d::desc()->delX(OdDgnImportPE::desc());
}

// The scope swaps the importers on the two node classes when it is made and puts the earlier ones
// back when it is destroyed. active() tells whether there was anything to swap.
TEST_F(TextImport, TheWholeNodeScopeRestoresTheImportersBeforeIt)
{
  texttest::ImportScope import;
  // A run that keeps text nodes whole has nothing to switch.
  attachTextNodeImportPEs(false);
  {
    TextNodeWholeImportScope scope;
    EXPECT_FALSE(scope.active());
    // Both sides are compared as OdRxObject pointers, because getX() hands back the base class.
    EXPECT_EQ(static_cast<OdRxObject*>(textNode2dImporter()), OdDgTextNode2d::desc()->getX(OdDgnImportPE::desc()).get());
  }
  EXPECT_EQ(static_cast<OdRxObject*>(textNode3dImporter()), OdDgTextNode3d::desc()->getX(OdDgnImportPE::desc()).get());

  // A run that explodes them: whole-node importers while the scope lasts,
  // the exploding ones again after it, also when the work throws.
  import.importer.properties()->putAt(OdString("ExplodeTextNodes"), OdRxVariant::createObject(OdVariant(true)).get());
  // Puts the exploding importers on the node classes, in line with the property just set, so the
  // scope below has something to replace.
  attachTextNodeImportPEs(true);
  try
  {
    TextNodeWholeImportScope scope;
    EXPECT_TRUE(scope.active());
    EXPECT_EQ(static_cast<OdRxObject*>(textNode2dImporter()), OdDgTextNode2d::desc()->getX(OdDgnImportPE::desc()).get());
    EXPECT_EQ(static_cast<OdRxObject*>(textNode3dImporter()), OdDgTextNode3d::desc()->getX(OdDgnImportPE::desc()).get());
    // Leaves the block while the scope is alive; stack unwinding runs its destructor, so the
    // checks after the catch see the state it restored.
    throw OdError(eInvalidInput);
  }
  catch (const OdError&)
  {
  }
  EXPECT_EQ(static_cast<OdRxObject*>(textNode2dExplodeImporter()),
            OdDgTextNode2d::desc()->getX(OdDgnImportPE::desc()).get());
  EXPECT_EQ(static_cast<OdRxObject*>(textNode3dExplodeImporter()),
            OdDgTextNode3d::desc()->getX(OdDgnImportPE::desc()).get());
  OdDgTextNode2d::desc()->delX(OdDgnImportPE::desc());
  OdDgTextNode3d::desc()->delX(OdDgnImportPE::desc());
}
} // namespace

namespace
{
// An imported DGN style is used only if the text agrees with it in font and, for TrueType, in
// boldness. Otherwise the text falls back to a style named after its font.
TEST_F(TextImport, TheImportedDgnStyleServesTextsThatAgreeWithIt)
{
  texttest::ImportScope import;
  OdDgTextStyleTablePtr styles = dgn->getTextStyleTable(kDgOpenForWrite);
  // Adds a DGN style and returns its entry id, the number by which a text refers to it. Unless
  // told otherwise it also makes a drawing style and records it as the import result of the DGN
  // style, as an import of the style tables would have done.
  auto dgnStyle = [&](const wchar_t* name, OdUInt32 font, bool imported = true) {
    OdDgTextStyleTableRecordPtr s = OdDgTextStyleTableRecord::createObject();
    s->setName(name);
    s->setFontEntryId(font);
    const OdDgElementId id = styles->add(s.get());
    if (!imported)
      return OdDgTextStyleTableRecord::cast(id.openObject().get())->getEntryId();
    // The style tables are imported first: the style's drawing style.
    OdDbTextStyleTableRecordPtr made = OdDbTextStyleTableRecord::createObject();
    made->setName(OdString(L"Imported ") + name);
    OdDbTextStyleTable::cast(db->getTextStyleTableId().openObject(OdDb::kForWrite).get())->add(made.get());
    // The link between the two styles: the importer looks up the DGN style's element id and finds
    // the drawing style's object id here.
    OdDgnImportPathData record;
    record.objectIds.push_back(made->objectId());
    import.importer.setImportedPath(id, record);
    return OdDgTextStyleTableRecord::cast(id.openObject().get())->getEntryId();
  };
  const OdUInt32 tt = dgnStyle(L"tt", trueTypeFont), shx = dgnStyle(L"shx", shxFont);
  // Has no recorded drawing style, so a text that refers to it must get the style named after its
  // font, although the fonts agree.
  const OdUInt32 lost = dgnStyle(L"lost", shxFont, false);
  struct Case
  {
    OdUInt32 style, font;
    bool bold;
    const wchar_t* expected;
  } cases[] = {
      {tt, trueTypeFont, false, L"Imported tt"},
      // TrueType: a bold text is not the style's plain one.
      {tt, trueTypeFont, true, L"Style-DejaVu Sans-B"},
      // SHX fonts have no bold of their own: the style serves.
      {shx, shxFont, true, L"Imported shx"},
      // Another font than the style's.
      {shx, trueTypeFont, false, L"Style-DejaVu Sans"},
      // A style the drawing did not take has no record to refer to.
      {lost, shxFont, false, L"Style-simplex"},
  };
  for (const Case& c : cases)
  {
    OdSmartPtr<OdDgText2d> t = text(L"s", 1.0, 1.0, c.font);
    ASSERT_EQ(eOk, t->setTextStyleEntryId(c.style));
    // Bold and font are set after the style, so the values of the case are the last ones written
    // to the text.
    t->setBoldFlag(c.bold);
    t->setFontEntryId(c.font);
    EXPECT_EQ(OdString(c.expected), styleName(importOne(t.get()))) << OdString(c.expected).toUtf8();
  }
}

// The 3D importer has to split an orientation into a normal and a rotation about it. A turn about
// Z leaves the normal on Z, so the whole quarter turn must show up in the rotation.
TEST_F(TextImport, ThreeDimensionalTextsTurnWithTheirOrientation)
{
  // A quarter turn about Z.
  const OdGeQuaternion q(std::cos(M_PI / 4), 0.0, 0.0, std::sin(M_PI / 4));
  OdSmartPtr<OdDgText3d> t = text3d(L"3", 2.0, 2.0, shxFont);
  t->setRotation(q);
  t->setOrigin(OdGePoint3d(1.0, 2.0, 3.0));
  t->setJustification(2);
  text3dImporter()->convertElement(t.get(), modelSpace().get());
  std::vector<OdDbTextPtr> all = texts();
  ASSERT_EQ(1u, all.size());
  EXPECT_TRUE(all[0]->position().isEqualTo(OdGePoint3d(1.0, 2.0, 3.0), OdGeTol(1e-9)));
  EXPECT_TRUE(all[0]->normal().isEqualTo(OdGeVector3d::kZAxis, OdGeTol(1e-9)));
  // The transpose turns the other way: the text's X axis goes to -Y.
  const double r = all[0]->rotation();
  // The remainder brings the angle into the range from -pi to pi, so an angle written as 3/2 pi
  // and one written as -pi/2 are treated alike.
  EXPECT_NEAR(std::fabs(std::remainder(r, 2 * M_PI)), M_PI / 2, 1e-9);

  convertTextToMText(t.get(), modelSpace().get());
  std::vector<OdDbMTextPtr> m = mtexts();
  ASSERT_EQ(1u, m.size());
  EXPECT_TRUE(m[0]->normal().isEqualTo(OdGeVector3d::kZAxis, OdGeTol(1e-9)));
  // The multi-line text holds its rotation as a direction vector. It is normalised first, as only
  // its heading has to agree with the angle r of the single-line form.
  EXPECT_NEAR(std::cos(r), m[0]->direction().normal().x, 1e-9);
  EXPECT_NEAR(std::sin(r), m[0]->direction().normal().y, 1e-9);
  EXPECT_TRUE(m[0]->location().isEqualTo(OdGePoint3d(1.0, 2.0, 3.0), OdGeTol(1e-9)));
}

// ImportedEntity adds the new entity to the drawing and takes it back if it is destroyed by an
// exception before the work is finished.
TEST_F(TextImport, AnEntityThatFailsHalfWayLeavesNothing)
{
  OdSmartPtr<OdDgText2d> source = text(L"f", 1.0, 1.0, shxFont);
  const std::size_t before = entities().size();
  OdDbObjectId id;
  try
  {
    OdDbTextPtr t = OdDbText::createObject();
    ImportedEntity added(t.get(), modelSpace().get(), source.get());
    // Copied to a variable outside the block, since both t and the guard are gone once the
    // exception is caught.
    id = t->objectId();
    throw OdError(eInvalidInput);
  }
  catch (const OdError&)
  {
  }
  // A valid id proves that the entity had really entered the database, so the erased state checked
  // next is the guard's work and not an entity that was never added.
  EXPECT_FALSE(id.isNull());
  EXPECT_TRUE(id.isErased());
  EXPECT_EQ(before, entities().size());
  // The element must not stay registered either, or a later lookup would lead to an erased entity.
  EXPECT_TRUE(OdDbObjectId(findCreatedObject(source->elementId())).isNull());
  // Non-finite placements make nothing.
  OdSmartPtr<OdDgText2d> nowhere = text(L"n", 1.0, 1.0, shxFont);
  nowhere->setOrigin(OdGePoint3d(std::nan(""), 0.0, 0.0));
  text2dImporter()->convertElement(nowhere.get(), modelSpace().get());
  convertTextToMText(nowhere.get(), modelSpace().get());
  EXPECT_EQ(before, entities().size());
}
} // namespace

namespace
{
// A single child that is not a text is enough to give up the multi-line form. The children are
// then imported by the importers registered on their classes, so the one for texts has to be
// attached first.
TEST_F(TextImport, ANodeWithAnotherChildIsImportedChildByChild)
{
  texttest::ImportScope import;
  OdDgText2d::desc()->addX(OdDgnImportPE::desc(), text2dImporter());
  OdDgElementPtr line = OdDgLine2d::desc()->create();
  OdSmartPtr<OdDgTextNode2d> mixed =
      node({OdDgElementPtr(childText(L"kept", 1.0, 4.0, shxFont).get()), line}, 1.0, 4.0);
  textNode2dImporter()->convertElement(mixed.get(), modelSpace().get());
  EXPECT_TRUE(mtexts().empty());
  std::vector<OdDbTextPtr> all = texts();
  ASSERT_EQ(1u, all.size());
  EXPECT_EQ(OdString(L"kept"), all[0]->textString());

  // The exploding importer does the same for a node of texts only.
  OdSmartPtr<OdDgTextNode2d> plain = node({OdDgElementPtr(childText(L"one", 1.0, 3.0, shxFont).get()),
                                           OdDgElementPtr(childText(L"two", 1.0, 3.0, shxFont).get())},
                                          1.0, 3.0);
  textNode2dExplodeImporter()->convertElement(plain.get(), modelSpace().get());
  EXPECT_TRUE(mtexts().empty());
  // One text from the mixed node and two from this one, since model space keeps what the first
  // import made.
  EXPECT_EQ(3u, texts().size());
  OdDgText2d::desc()->delX(OdDgnImportPE::desc());
}
} // namespace

namespace
{
// The second text makes the first line higher than the node's own height of 1, so an exactly
// spaced text has to be shifted to keep its place. With middle attachment the origin's y of 2
// drops to 1.5 and x stays at 1.
TEST_F(TextImport, AnExactlySpacedNodeMovesByTheExtraHeightOfItsFirstLine)
{
  texttest::ImportScope import;
  // The second text of the first line is twice as high as the first.
  OdSmartPtr<OdDgTextNode2d> n = node({OdDgElementPtr(childText(L"a", 1.0, 1.0, shxFont).get()),
                                       OdDgElementPtr(childText(L"b", 2.0, 2.0, shxFont).get())},
                                      1.0, 1.0);
  n->setJustification(7);
  n->setLineSpacing(1.0);
  n->setOrigin(OdGePoint3d(1.0, 2.0, 0.0));
  textNode2dImporter()->convertElement(n.get(), modelSpace().get());
  std::vector<OdDbMTextPtr> all = mtexts();
  ASSERT_EQ(1u, all.size());
  EXPECT_EQ(OdDbMText::kExactly, all[0]->lineSpacingStyle());
  EXPECT_EQ(OdDbMText::kMiddleCenter, all[0]->attachment());
  // The second text is written with a height relative to the first, 2 / 1, and not with its
  // absolute height.
  EXPECT_TRUE(all[0]->contents().find(L"\\H2.000000x;b") >= 0);
  // Middle attachment: half the extra height of 1 x (2 - 1).
  EXPECT_TRUE(all[0]->location().isEqualTo(OdGePoint3d(1.0, 1.5, 0.0), OdGeTol(1e-9)));
}
} // namespace

namespace
{
// With no spacing, the node's type makes no difference: even type 3, otherwise a minimum spacing,
// comes out exact and with the same factor as types 0 and 1.
TEST_F(TextImport, ANodeWithoutSpacingIsSpacedByItsFontWhateverItsSpacingKind)
{
  texttest::ImportScope import;
  struct Case
  {
    OdUInt8 type;
    double spacing;
  } cases[] = {{0, 0.0}, {1, 0.0}, {3, 0.0}};
  std::vector<double> factors;
  for (const Case& c : cases)
  {
    OdSmartPtr<OdDgTextNode2d> n = node({OdDgElementPtr(childText(L"a", 2.0, 2.0, shxFont).get()),
                                         OdDgElementPtr(childText(L"b", 2.0, 2.0, shxFont).get())},
                                        2.0, 2.0);
    ASSERT_EQ(eOk, n->setLineSpacingType(c.type));
    ASSERT_EQ(eOk, n->setLineSpacing(c.spacing));
    // Model space keeps the texts of earlier passes, so each pass checks for one more and reads
    // the last.
    const size_t before = mtexts().size();
    textNode2dImporter()->convertElement(n.get(), modelSpace().get());
    std::vector<OdDbMTextPtr> all = mtexts();
    ASSERT_EQ(before + 1, all.size());
    EXPECT_EQ(OdDbMText::kExactly, all.back()->lineSpacingStyle()) << int(c.type);
    factors.push_back(all.back()->lineSpacingFactor());
  }
  // The font reaches below its baseline, so the lines are wider apart than
  // the text height alone would place them.
  EXPECT_GT(factors[0], 0.6 + 1e-6);
  for (double f : factors)
    EXPECT_DOUBLE_EQ(factors[0], f);
}
} // namespace

// A text that keeps its colour in its attributes is drawn in that colour;
// the imported text takes it too, not the colour of its display block, in
// both the single-line and the multi-line form.
TEST_F(TextImport, ATextTakesTheColourItsAttributesKeep)
{
  texttest::ImportScope import;
  // Gives the two DGN colour indexes used below their entries in the import's colour map.
  currentImportContext()->colorIndexMap[5] = DgnColorMapEntry{5, 0, false};
  currentImportContext()->colorIndexMap[9] = DgnColorMapEntry{9, 0, false};
  // Makes a text whose display colour and attribute colour can be chosen apart from each other, so
  // that a test can see which one wins.
  const auto coloured = [this](OdUInt32 display, int attributes) {
    OdSmartPtr<OdDgText2d> t = text(L"C", 2.0, 2.0, shxFont);
    // Named with its class so that the element's own setter runs, even where the text class has
    // one of the same name.
    EXPECT_EQ(eOk, t->OdDgElement::setColorIndex(display));
    // -1: the attributes keep no colour of their own.
    EXPECT_EQ(eOk, t->changeTextProperties([attributes](OdDgTextPropertyBlock& b) {
      b.colorFlag = attributes >= 0 ? 1 : 0;
      b.colorIndex = attributes >= 0 ? OdUInt32(attributes) : 0;
    }));
    return t;
  };
  OdDbTextPtr plain5 = importOne(coloured(5, -1).get());
  OdDbTextPtr plain9 = importOne(coloured(9, -1).get());
  OdDbTextPtr kept5 = importOne(coloured(9, 5).get());
  ASSERT_FALSE(plain5.isNull() || plain9.isNull() || kept5.isNull());
  // If both indexes led to the same drawing colour, the next check would pass whichever of the two
  // the import had taken.
  ASSERT_NE(plain5->entityColor().color(), plain9->entityColor().color());
  EXPECT_EQ(plain5->entityColor().color(), kept5->entityColor().color());

  // Display colour 9 with 5 kept in the attributes, as for kept5, now through the multi-line form.
  OdSmartPtr<OdDgText2d> multi = coloured(9, 5);
  const std::size_t before = mtexts().size();
  convertTextToMText(multi.get(), modelSpace().get());
  std::vector<OdDbMTextPtr> all = mtexts();
  ASSERT_EQ(before + 1, all.size());
  // The fragment's colour is written into the contents when it differs from
  // the entity's; either way it is the kept colour.
  EXPECT_EQ(plain5->entityColor().color(), all.back()->entityColor().color());
}
