// The database sink turns import primitives into entities of the drawing,
// and a drawing filled that way is a valid DXF file for another reader.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "ImportTestKit.h"
#include "OdDbDictionary.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
#include "OdDwfImport.h"
#include "OdImportDatabaseSink.h"
#include "OdPdfImport.h"
#include "OdRxObjectImpl.h"
#include "OdImportRecordingSink.h"
#include "OdRxDictionary.h"
#include "OdVariant.h"

namespace
{
// Sends import primitives by hand to a sink that writes into a drawing database, then opens the
// resulting records and compares them with what was sent. One script, drawEveryKind, feeds the two
// broad tests: the first inspects the database in memory, the second saves it as DXF and has ezdxf
// read it back. Entities are looked up by their position in model space, so the order of calls in
// that script is part of the expected result. Narrower tests cover names, line weights, text
// styles, image files, bad geometry and repeated imports. The last test runs the DWF and PDF
// importers into a sink that throws.
constexpr double kPi = 3.14159265358979323846;

// The default weight of -1.0 stands for "none given" and ends as kLnWtByLwDefault, while 0.0 is a
// real weight, kLnWt000; the weights table further down checks both.
OdImportStyle styled(const char* layer, OdImportColor color, double weightMm = -1.0, const char* pattern = "")
{
  OdImportStyle st;
  st.layer = layer;
  st.color = color;
  st.lineWeightMm = weightMm;
  st.linePattern = pattern;
  return st;
}

// Corners run counter-clockwise from (x, y): square(20, 0, 5) gives (20,0), (25,0), (25,5),
// (20,5). Closing is a flag only, the first corner is not repeated, and so a hatch loop made from
// it is expected to hold 4 vertices and not 5.
OdImportPolyline square(double x, double y, double side, bool closed = true)
{
  OdImportPolyline pl;
  pl.closed = closed;
  for (const OdGePoint2d& p : {OdGePoint2d(x, y), OdGePoint2d(x + side, y), OdGePoint2d(x + side, y + side),
                               OdGePoint2d(x, y + side)})
  {
    OdImportVertex v;
    v.point = p;
    pl.vertices.push_back(v);
  }
  return pl;
}

// One primitive of each kind, as an import would send them.
void drawEveryKind(OdImportSink& sink)
{
  // The width comes back as the x of $LIMMAX, 297.
  sink.setLayoutSize(297, 210);
  sink.addLayer("Walls", true, OdImportColor::fromIndex(1));
  sink.addLayer("Hidden", false, OdImportColor::fromRgb(10, 20, 30));
  // From here the calls fix the indexes used by the entity test: the line is 0, polyline 1, arc 2,
  // circle 3, ellipse 4, solid 5, hatch 6, text 7, image 8 and insert 9. A primitive added in
  // between shifts every index after it.
  sink.addLine(styled("Walls", OdImportColor::byLayer(), 0.35), OdGePoint2d(0, 0), OdGePoint2d(10, 0));
  OdImportPolyline arcy = square(20, 0, 5, false);
  // A bulge is the tangent of a quarter of the arc's angle, so 1.0 is a half circle. It replaces
  // the edge from (25,0) to (25,5) and reaches out to x = 27.5.
  arcy.vertices[1].bulge = 1.0;
  sink.addPolyline(styled("", OdImportColor::fromRgb(255, 0, 0), 0.0, "DASHED"), arcy);
  sink.addArc(styled("Walls", OdImportColor::fromIndex(3)), OdGePoint2d(5, 5), 2, 0, kPi / 2);
  sink.addCircle(styled("", OdImportColor::byLayer()), OdGePoint2d(40, 40), 3);
  sink.addEllipse(styled("", OdImportColor::byLayer()), OdGePoint2d(50, 50), OdGeVector2d(4, 0), 0.5, 0, 2 * kPi);
  sink.addSolid(styled("", OdImportColor::fromIndex(5)),
                {OdGePoint2d(0, 20), OdGePoint2d(4, 20), OdGePoint2d(4, 24), OdGePoint2d(0, 24)});
  // The second square spans 63 to 65 by 3 to 5 and lies wholly inside the first, so the two loops
  // describe an outline with a hole.
  sink.addHatch(styled("Hidden", OdImportColor::fromRgb(0, 128, 0)), {square(60, 0, 10), square(63, 3, 2)});
  OdImportText text;
  text.position = OdGePoint2d(1, 30);
  text.height = 2.5;
  text.rotation = kPi / 6;
  text.text = "Façade ø 12";
  text.fontName = "DejaVu Sans";
  text.bold = true;
  sink.addText(styled("Walls", OdImportColor::byLayer()), text);
  OdImportImage image;
  // u and v are the full edges of the picture, not the size of a pixel: 20 units over 4 pixels and
  // 10 over 2 make 5 units per pixel each way, which is what the entity's uVector is checked for.
  image.origin = OdGePoint2d(80, 0);
  image.u = OdGeVector2d(20, 0);
  image.v = OdGeVector2d(0, 10);
  image.width = 4;
  image.height = 2;
  image.format = "rgba";
  // Four bytes a pixel, 4 * 2 * 4 = 32 in all. The count has to match width and height, or the
  // image gets a definition without a file.
  image.rgba.assign(4 * 2 * 4, 200);
  sink.addImage(styled("", OdImportColor::byLayer()), image);
  sink.addView("Detail: A", OdGePoint2d(0, 0), OdGePoint2d(10, 10));
  // What is sent up to endBlock goes into the block's own record, not into model space. The insert
  // afterwards refers to the block by the same name, and a name that was never defined inserts
  // nothing.
  sink.beginBlock("Page 1");
  sink.addLine(styled("", OdImportColor::byLayer()), OdGePoint2d(0, 0), OdGePoint2d(1, 1));
  sink.endBlock();
  sink.insertBlock("Page 1", OdGePoint2d(100, 100), 2.0, 0.0);
  // Several tests below never call finish and still find their entities, so these are in the
  // database as soon as they are sent.
  sink.finish();
}

TEST(ImportDatabaseSink, EveryPrimitiveBecomesItsEntityWithItsStyle)
{
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  OdImportDatabaseSinkPtr pSink = OdImportDatabaseSink::createObject(pDb.get());
  drawEveryKind(*pSink);

  // The comparison is exact, so an extra class fails as well as a missing one. LINE is 1 although
  // the script sends two lines, because the second one belongs to the block.
  const std::map<std::string, int> expected = {{"LINE", 1}, {"LWPOLYLINE", 1}, {"ARC", 1}, {"CIRCLE", 1},
                                               {"ELLIPSE", 1}, {"SOLID", 1}, {"HATCH", 1}, {"TEXT", 1},
                                               {"IMAGE", 1}, {"INSERT", 1}};
  EXPECT_EQ(countsByClass(pDb->getModelSpaceId()), expected);
  // Ten entities in model space plus the line inside the block; the view and the layers are not
  // counted.
  EXPECT_EQ(pSink->entityCount(), 11u);

  const std::vector<OdDbEntityPtr> ents = entitiesOf(pDb->getModelSpaceId());
  ASSERT_EQ(ents.size(), 10u);
  // Line: its layer and a line weight rounded to the standard 0.35 mm.
  EXPECT_EQ(ents[0]->layer(), OdString(L"Walls"));
  EXPECT_EQ(ents[0]->lineWeight(), OdDb::kLnWt035);
  // The colour stays "by layer" and is not resolved to the index 1 of its layer Walls.
  EXPECT_TRUE(ents[0]->entityColor().isByLayer());
  // Polyline: no layer name is layer 0; true colour; the pattern is a line type.
  OdDbPolylinePtr pPoly = OdDbPolyline::cast(ents[1].get());
  // The cast gives null for another class, and the lines below dereference the pointer, so this
  // has to be an ASSERT that ends the test and not an EXPECT.
  ASSERT_FALSE(pPoly.isNull());
  EXPECT_EQ(pPoly->layer(), OdString(L"0"));
  EXPECT_EQ(pPoly->numVerts(), 4u);
  EXPECT_FALSE(pPoly->isClosed());
  EXPECT_DOUBLE_EQ(pPoly->getBulgeAt(1), 1.0);
  EXPECT_EQ(pPoly->entityColor().red(), 255);
  EXPECT_EQ(pPoly->linetype(), OdString(L"DASHED"));
  EXPECT_EQ(pPoly->lineWeight(), OdDb::kLnWt000);
  OdDbArcPtr pArc = OdDbArc::cast(ents[2].get());
  ASSERT_FALSE(pArc.isNull());
  EXPECT_NEAR(pArc->endAngle(), kPi / 2, 1e-12);
  EXPECT_EQ(pArc->colorIndex(), 3);
  // Solid corners go zigzag: the outline's third corner is the fourth.
  OdDbSolidPtr pSolid = OdDbSolid::cast(ents[5].get());
  ASSERT_FALSE(pSolid.isNull());
  // A SOLID is filled in the order 0, 1, 3, 2. The outline was sent as (4,24) then (0,24); without
  // the swap the square would be drawn as a bow tie.
  OdGePoint3d c2, c3;
  pSolid->getPointAt(2, c2);
  pSolid->getPointAt(3, c3);
  EXPECT_EQ(c2, OdGePoint3d(0, 24, 0));
  EXPECT_EQ(c3, OdGePoint3d(4, 24, 0));
  // Hatch: solid, both loops, on its layer.
  OdDbHatchPtr pHatch = OdDbHatch::cast(ents[6].get());
  ASSERT_FALSE(pHatch.isNull());
  EXPECT_TRUE(pHatch->isSolidFill());
  ASSERT_EQ(pHatch->numLoops(), 2);
  EXPECT_EQ(pHatch->loops()[1].vertices.size(), 4u);
  EXPECT_EQ(pHatch->layer(), OdString(L"Hidden"));
  // Text keeps its string and gets a style named for its font.
  OdDbTextPtr pText = OdDbText::cast(ents[7].get());
  ASSERT_FALSE(pText.isNull());
  EXPECT_EQ(pText->textString(), OdString("Façade ø 12", CP_UTF_8));
  EXPECT_NEAR(pText->rotation(), kPi / 6, 1e-9);
  OdDbTextStyleTableRecordPtr pStyle = OdDbTextStyleTableRecord::cast(pText->textStyle().safeOpenObject().get());
  // The weight is part of the style's name, while the file name and typeface stay the bare family;
  // otherwise a bold and a plain text of one font would compete for the same record.
  EXPECT_EQ(pStyle->getName(), OdString(L"DejaVu Sans Bold"));
  EXPECT_EQ(pStyle->fileName(), OdString(L"DejaVu Sans"));
  // A family name is the style's TrueType typeface.
  EXPECT_EQ(pStyle->typeface(), OdString(L"DejaVu Sans"));
  // Image: its pixel vectors and a definition in the image dictionary.
  OdDbRasterImagePtr pImage = OdDbRasterImage::cast(ents[8].get());
  ASSERT_FALSE(pImage.isNull());
  EXPECT_EQ(pImage->imageSize(), OdGePoint2d(4, 2));
  EXPECT_TRUE(pImage->uVector().isEqualTo(OdGeVector3d(5, 0, 0)));
  EXPECT_FALSE(pImage->imageDefId().isNull());
  // The block holds its line, the insert places it scaled.
  OdDbBlockReferencePtr pRef = OdDbBlockReference::cast(ents[9].get());
  ASSERT_FALSE(pRef.isNull());
  EXPECT_EQ(pRef->scaleFactors().sx, 2.0);
  // The reference holds the id of the block's record, which can be counted in the same way as
  // model space.
  EXPECT_EQ(countsByClass(pRef->blockTableRecord()), (std::map<std::string, int>{{"LINE", 1}}));

  // Layers with their visibility and colour; the extents cover it all.
  OdDbSymbolTablePtr pLayers = OdDbSymbolTable::cast(pDb->getLayerTableId().safeOpenObject().get());
  OdDbLayerTableRecordPtr pHidden = OdDbLayerTableRecord::cast(pLayers->getAt(L"Hidden").safeOpenObject().get());
  EXPECT_TRUE(pHidden->isOff());
  EXPECT_EQ(pHidden->color().green(), 20);
  OdDbLayerTableRecordPtr pWalls = OdDbLayerTableRecord::cast(pLayers->getAt(L"Walls").safeOpenObject().get());
  EXPECT_FALSE(pWalls->isOff());
  EXPECT_EQ(pWalls->color().colorIndex(), 1);
  EXPECT_NEAR(pDb->getEXTMIN().x, 0.0, 1e-9);
  EXPECT_NEAR(pDb->getEXTMAX().x, 100.0, 1e-9);
  EXPECT_NEAR(pDb->headerPoint("$LIMMAX").x, 297.0, 1e-9);
}

TEST(ImportDatabaseSink, SavedDrawingIsReadByAnotherReader)
{
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  // The sink is a temporary and is gone at the end of this statement; the drawing lives on through
  // pDb, so saving does not depend on the sink.
  drawEveryKind(*OdImportDatabaseSink::createObject(pDb.get()));
  const std::vector<std::string> lines = ezdxfSummary(pDb.get(), "every_kind.dxf");
  for (const char* line : {"ENTITY LINE 1", "ENTITY LWPOLYLINE 1", "ENTITY ARC 1", "ENTITY CIRCLE 1",
                           "ENTITY ELLIPSE 1", "ENTITY SOLID 1", "ENTITY HATCH 1", "ENTITY TEXT 1", "ENTITY IMAGE 1",
                           "ENTITY INSERT 1", "LAYER Walls", "LAYER Hidden", "TEXT Façade ø 12", "HATCHLOOPS 2",
                           "LWEIGHT 35", "BLOCK Page 1 1", "AUDIT 0"})
    EXPECT_TRUE(hasLine(lines, line)) << line;
}

// symbolName and lineWeightOf are static, so both tables run without a database or a sink.
TEST(ImportDatabaseSink, NamesFromFilesBecomeValidSymbolNames)
{
  const struct
  {
    // The input is raw bytes, the result wide characters. In the last case \xE9 is followed by a
    // space, which cannot continue a UTF-8 sequence, so the whole string is read as Windows-1252,
    // giving é and €. That space also ends the hex escape in the source.
    const char* from;
    const wchar_t* to;
  } cases[] = {{"Plan<1>", L"Plan_1_"},   {"a/b\\c:d", L"a_b_c_d"}, {"  padded  ", L"padded"},
               {"tab\there", L"tab_here"}, {"", L""},               {"Ébauche", L"Ébauche"},
               // Bytes that are no UTF-8 are Windows-1252.
               {"Caf\xE9 \x80", L"Café €"}};
  for (const auto& c : cases)
    EXPECT_EQ(OdImportDatabaseSink::symbolName(c.from), OdString(c.to)) << c.from;
  // Longer names are cut to 255 characters, so 400 become 255.
  EXPECT_EQ(OdImportDatabaseSink::symbolName(std::string(400, 'x')).getLength(), 255);

  const struct
  {
    // Weights snap to the nearest standard one: 0.26 lies between 0.25 and 0.30 and gives 0.25.
    // Anything above the largest, such as 5.0, ends at 2.11. NaN is treated like a missing weight.
    double mm;
    OdDb::LineWeight weight;
  } weights[] = {{-1.0, OdDb::kLnWtByLwDefault}, {0.0, OdDb::kLnWt000}, {0.26, OdDb::kLnWt025},
                 {0.36, OdDb::kLnWt035},        {5.0, OdDb::kLnWt211}, {NAN, OdDb::kLnWtByLwDefault}};
  for (const auto& w : weights)
    EXPECT_EQ(OdImportDatabaseSink::lineWeightOf(w.mm), w.weight) << w.mm;
}

TEST(ImportDatabaseSink, TextStylesShareByFontAndDropSubsetTags)
{
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  // One sink serves all the cases, because sharing a style between texts is what the final count
  // of records measures.
  OdImportDatabaseSinkPtr pSink = OdImportDatabaseSink::createObject(pDb.get());
  const struct
  {
    // A subset tag is six capital letters and a plus sign, as PDF puts before embedded font names.
    // "ABCDEF+ArialMT" loses it and "Abcdef+Sans" keeps its prefix. An .shx name is a shape font
    // file, so its typeface stays empty.
    const char* font;
    bool italic;
    const wchar_t* style;
    const wchar_t* typeface;
    const wchar_t* file;
  } cases[] = {{"ABCDEF+ArialMT", false, L"ArialMT", L"ArialMT", L"ArialMT"},
               {"ArialMT", false, L"ArialMT", L"ArialMT", L"ArialMT"},
               {"ArialMT", true, L"ArialMT Italic", L"ArialMT", L"ArialMT"},
               {"Abcdef+Sans", false, L"Abcdef+Sans", L"Abcdef+Sans", L"Abcdef+Sans"},
               {"romans.shx", false, L"romans.shx", L"", L"romans.shx"},
               {"", false, L"Standard", L"", L""}};
  for (const auto& c : cases)
  {
    OdImportText text;
    text.height = 1.0;
    text.text = "x";
    text.fontName = c.font;
    text.italic = c.italic;
    pSink->addText(OdImportStyle(), text);
    const std::vector<OdDbEntityPtr> ents = entitiesOf(pDb->getModelSpaceId());
    // Each pass adds exactly one text to model space, so the last entity is the one just sent.
    OdDbTextStyleTableRecordPtr pStyle =
      OdDbTextStyleTableRecord::cast(OdDbText::cast(ents.back().get())->textStyle().safeOpenObject().get());
    EXPECT_EQ(pStyle->getName(), OdString(c.style)) << c.font;
    EXPECT_EQ(pStyle->typeface(), OdString(c.typeface)) << c.font;
    // With no font name the text falls back to Standard, whose file name is left unchecked here.
    if (*c.font)
    {
      EXPECT_EQ(pStyle->fileName(), OdString(c.file)) << c.font;
    }
  }
  // "Standard", then one style for the subset and the plain name, one for
  // the italic, one for the name whose tag is no subset tag, one for the SHX file.
  OdDbSymbolTablePtr pStyles = OdDbSymbolTable::cast(pDb->getTextStyleTableId().safeOpenObject().get());
  EXPECT_EQ(pStyles->recordIds().size(), 5u);
}

// The definition of the image an entity places.
OdDbRasterImageDefPtr definitionOf(const OdDbEntityPtr& p)
{
  OdDbRasterImagePtr pImage = OdDbRasterImage::cast(p.get());
  // An entity that is no image gives a null pointer, so callers check the result before using it.
  return pImage.isNull() ? OdDbRasterImageDefPtr()
                         : OdDbRasterImageDef::cast(pImage->imageDefId().safeOpenObject().get());
}

TEST(ImportDatabaseSink, ImagesKeepTheirPixelsInAFileTheirDefinitionNames)
{
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  OdImportImage rgba;
  rgba.u = OdGeVector2d(2, 0);
  rgba.v = OdGeVector2d(0, 1);
  rgba.width = 2;
  rgba.height = 1;
  rgba.format = "rgba";
  // Two pixels of four bytes: opaque red, then blue with alpha 128. The half-transparent one shows
  // whether alpha survives the way through the PNG.
  rgba.rgba = {255, 0, 0, 255, 0, 0, 255, 128};
  OdImportImage jpeg = rgba;
  jpeg.rgba.clear();
  jpeg.format = "jpeg";
  // Only the number of bytes matters: the file on disk must be 4 bytes long, the same as here.
  jpeg.encoded = {0xFF, 0xD8, 0xFF, 0xD9};
  OdImportImage broken = rgba;
  broken.rgba.resize(3); // fewer bytes than the size says
  // Two imports into one drawing, the second with the JPEG and the broken one.
  OdImportDatabaseSink::createObject(pDb.get())->addImage(OdImportStyle(), rgba);
  // A new sink on the same drawing starts without the first one's state, so its image names must
  // be kept apart from those already in the dictionary. A reused key would leave fewer than 3
  // entries.
  OdImportDatabaseSinkPtr second = OdImportDatabaseSink::createObject(pDb.get());
  second->addImage(OdImportStyle(), jpeg);
  second->addImage(OdImportStyle(), broken);

  const std::vector<OdDbEntityPtr> ents = entitiesOf(pDb->getModelSpaceId());
  ASSERT_EQ(ents.size(), 3u);
  std::vector<std::string> files;
  for (const OdDbEntityPtr& p : ents)
  {
    OdDbRasterImageDefPtr pDef = definitionOf(p);
    ASSERT_FALSE(pDef.isNull());
    files.push_back(pDef->sourceFileName().toUtf8());
  }
  // Each image its own definition, whichever import made it.
  OdDbDictionaryPtr pRoot = OdDbDictionary::cast(pDb->getNamedObjectsDictionaryId().safeOpenObject().get());
  OdDbDictionaryPtr pImages = OdDbDictionary::cast(pRoot->getAt(L"ACAD_IMAGE_DICT").safeOpenObject().get());
  EXPECT_EQ(pImages->numEntries(), 3u);

  // The RGBA pixels as a PNG another reader decodes to the same pixels.
  ASSERT_TRUE(std::filesystem::exists(files[0])) << files[0];
  EXPECT_EQ(std::filesystem::path(files[0]).extension(), ".png");
  EXPECT_TRUE(definitionOf(ents[0])->isLoaded());
  // Needs a Python with Pillow. Mode, size and pixel values are printed on one line, so a lost
  // alpha channel or swapped colour channels show up in the comparison.
  const std::string pixels = runPython("import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\n"
                                       "print(im.mode, im.size, list(im.getdata()))\n",
                                       files[0]);
  EXPECT_EQ(pixels, "RGBA (2, 1) [(255, 0, 0, 255), (0, 0, 255, 128)]\n");
  // The folder is the process's own.
  const auto perms = std::filesystem::status(std::filesystem::path(files[0]).parent_path()).permissions();
  // The mask drops special bits such as set-group-id, which a parent folder may pass on; what
  // remains must be read, write and search for the owner alone.
  EXPECT_EQ(perms & std::filesystem::perms::all, std::filesystem::perms::owner_all);
  // Encoded bytes are written as they came.
  ASSERT_TRUE(std::filesystem::exists(files[1])) << files[1];
  EXPECT_EQ(std::filesystem::path(files[1]).extension(), ".jpg");
  EXPECT_EQ(std::filesystem::file_size(files[1]), 4u);
  // Pixels that do not match the size give a definition of no file.
  EXPECT_FALSE(definitionOf(ents[2])->isLoaded());
  EXPECT_FALSE(std::filesystem::exists(files[2]));
  // A host that imports again and again gives the files back.
  odImportDiscardImageFiles();
  // The files are gone but their folder stays, as the last check shows. This has to come at the
  // end, since the checks above read the files.
  EXPECT_FALSE(std::filesystem::exists(files[0]));
  EXPECT_FALSE(std::filesystem::exists(files[1]));
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(files[0]).parent_path()));
}

TEST(ImportDatabaseSink, DegenerateAndNonFinitePrimitivesAreLeftOut)
{
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  OdImportDatabaseSinkPtr pSink = OdImportDatabaseSink::createObject(pDb.get());
  const OdImportStyle st;
  // Each call here breaks one condition: a NaN coordinate, a zero or negative radius, a zero axis,
  // too few corners, no loops, no string, no pixels, a single vertex, an unknown block. The calls
  // must neither throw nor leave an entity behind.
  pSink->addLine(st, OdGePoint2d(NAN, 0), OdGePoint2d(1, 1));
  pSink->addCircle(st, OdGePoint2d(0, 0), 0.0);
  pSink->addArc(st, OdGePoint2d(0, 0), -1.0, 0, 1);
  pSink->addEllipse(st, OdGePoint2d(0, 0), OdGeVector2d(0, 0), 0.5, 0, 1);
  pSink->addSolid(st, {OdGePoint2d(0, 0), OdGePoint2d(1, 0)});
  // A valid hatch among the bad input, so that a sink which drops everything would fail the test
  // too.
  pSink->addHatch(st, {square(0, 0, 1)});
  pSink->addHatch(st, {});
  OdImportText empty;
  empty.height = 1.0;
  pSink->addText(st, empty);
  OdImportImage noPixels;
  noPixels.u = OdGeVector2d(1, 0);
  noPixels.v = OdGeVector2d(0, 1);
  pSink->addImage(st, noPixels);
  OdImportPolyline onePoint;
  onePoint.vertices.resize(1);
  pSink->addPolyline(st, onePoint);
  pSink->insertBlock("never defined", OdGePoint2d(0, 0), 1.0, 0.0);
  // Only the one good hatch is kept.
  EXPECT_EQ(countsByClass(pDb->getModelSpaceId()), (std::map<std::string, int>{{"HATCH", 1}}));
  // A missing database is refused on creation, before any primitive can be sent.
  EXPECT_THROW(OdImportDatabaseSink::createObject(nullptr), OdError);
}

TEST(ImportDatabaseSink, EllipseWithTheLongerSecondAxisIsTurned)
{
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  OdImportDatabaseSinkPtr pSink = OdImportDatabaseSink::createObject(pDb.get());
  // Axis (2, 0) with ratio 2: really a major axis of 4 along y.
  pSink->addEllipse(OdImportStyle(), OdGePoint2d(0, 0), OdGeVector2d(2, 0), 2.0, 0.0, kPi / 2);
  const std::vector<OdDbEntityPtr> ents = entitiesOf(pDb->getModelSpaceId());
  ASSERT_EQ(ents.size(), 1u);
  OdDbEllipsePtr pEllipse = OdDbEllipse::cast(ents[0].get());
  // The second axis is the first turned a quarter to the left and scaled by the ratio: (2,0)
  // becomes (0,2), times 2 is (0,4). The new ratio is 2 / 4 = 0.5.
  EXPECT_TRUE(pEllipse->majorAxis().isEqualTo(OdGeVector3d(0, 4, 0)));
  EXPECT_DOUBLE_EQ(pEllipse->radiusRatio(), 0.5);
  // The arc still runs from (2, 0) to (0, 4): parameters a quarter back.
  EXPECT_NEAR(pEllipse->startAngle(), -kPi / 2, 1e-12);
  // Both parameters drop by pi/2, so 0 to pi/2 becomes -pi/2 to 0. At 0 the point is the tip of
  // the new major axis, (0,4).
  EXPECT_NEAR(pEllipse->endAngle(), 0.0, 1e-12);
}

TEST(ImportDatabaseSink, SecondImportIntoOneDrawingAddsItsOwnBlock)
{
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  for (int i = 0; i < 2; ++i)
  {
    // A sink per pass stands for a separate import. Both use the name "Sheet", but their lines are
    // 1 and 2 units long, so the second block must not be merged into the first and gets the name
    // "Sheet2".
    OdImportDatabaseSinkPtr pSink = OdImportDatabaseSink::createObject(pDb.get());
    pSink->beginBlock("Sheet");
    pSink->addLine(OdImportStyle(), OdGePoint2d(0, 0), OdGePoint2d(i + 1, 0));
    pSink->endBlock();
    pSink->insertBlock("Sheet", OdGePoint2d(0, 0), 1.0, 0.0);
  }
  OdDbSymbolTablePtr pBlocks = OdDbSymbolTable::cast(pDb->getBlockTableId().safeOpenObject().get());
  EXPECT_TRUE(pBlocks->has(L"Sheet"));
  EXPECT_TRUE(pBlocks->has(L"Sheet2"));
  EXPECT_EQ(countsByClass(pDb->getModelSpaceId()), (std::map<std::string, int>{{"INSERT", 2}}));
}

TEST(ImportDatabaseSink, PropertyObjectGivesItsSink)
{
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  // A database is wrapped in a new database sink, whereas an object that already is a sink comes
  // back as itself, the same pointer. Null and objects of any other kind give a null sink.
  OdImportSinkPtr fromDb = odImportSinkFor(pDb.get());
  ASSERT_FALSE(fromDb.isNull());
  EXPECT_EQ(OdImportDatabaseSink::cast(fromDb.get())->database(), pDb.get());
  OdSmartPtr<OdImportRecordingSink> recording = OdImportRecordingSink::createObject();
  EXPECT_EQ(odImportSinkFor(recording.get()).get(), static_cast<OdImportSink*>(recording.get()));
  EXPECT_TRUE(odImportSinkFor(nullptr).isNull());
  EXPECT_TRUE(odImportSinkFor(OdRxVariant::createObject(OdVariant(true)).get()).isNull());
}
} // namespace

namespace
{
// A sink that fails on lines, as a full disk or a refused entity would.
class FailingSink : public OdImportRecordingSink
{
public:
  // Chooses what addLine throws: a standard exception with a text, or the library's own OdError,
  // which does not derive from the same handling path in an importer.
  bool useStd = false;
  void addLine(const OdImportStyle&, const OdGePoint2d&, const OdGePoint2d&) override
  {
    if (useStd)
      throw std::length_error("sink refused a line");
    throw OdError(eInvalidInput);
  }
};

TEST(ImportDatabaseSink, SinkFailureFailsTheRunWithItsReason)
{
  const std::string dwf = "(DWF V06.00)L 0,0 10,10";
  const std::string content = "0 0 m 10 10 l S";
  // The length is taken from the content string, so the two cannot drift apart when the content is
  // edited. The file carries no cross-reference table, so the importer has to find the objects by
  // itself before it reaches the line.
  const std::string pdf = "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                          "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
                          "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R >> endobj\n"
                          "4 0 obj << /Length " + std::to_string(content.size()) + " >> stream\n" + content +
                          "\nendstream endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n";
  for (bool useStd : {false, true})
  {
    // kOdRxAttach takes over the reference the new object is created with; counting another one
    // would leave the sink alive after the loop.
    OdSmartPtr<FailingSink> sink(static_cast<FailingSink*>(new OdRxObjectImpl<FailingSink>), kOdRxAttach);
    sink->useStd = useStd;
    std::vector<std::string> messages;
    EXPECT_NE(odDwfImportFromMemory(reinterpret_cast<const OdUInt8*>(dwf.data()), dwf.size(),
                                    *odDwfImportDefaultProperties(), *sink, messages),
              kImportSuccess);
    EXPECT_FALSE(messages.empty());
    // Emptied so that messages from the DWF run cannot satisfy the checks on the PDF run.
    messages.clear();
    EXPECT_EQ(odPdfImportFromMemory(reinterpret_cast<const OdUInt8*>(pdf.data()), pdf.size(),
                                    *odPdfImportDefaultProperties(), *sink, messages),
              kImportFail);
    // back() on an empty vector is undefined, so the test must stop here if nothing was reported.
    // The text is compared for the standard exception only, since the OdError is thrown with just
    // a code.
    ASSERT_FALSE(messages.empty());
    if (useStd)
    {
      EXPECT_NE(messages.back().find("sink refused a line"), std::string::npos) << messages.back();
    }
  }
}
} // namespace
