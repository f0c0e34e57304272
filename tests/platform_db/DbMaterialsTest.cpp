// Materials and visual styles: what is set reads back, in the object itself
// and through DXF and DWG copies (where they travel as their DXF records),
// and the dictionaries that hold them are made once and found again.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include "OdDbCore.h"
#include "OdDbDictionary.h"
#include "OdDbHostAppServices.h"
#include "OdDbMaterial.h"
#include "OdDbVisualStyle.h"
#include "dwg/OdDbDwgReader.h"
#include "dwg/OdDbDwgWriter.h"

namespace
{
// Builds a map read from an image file. The tiling value is used for both directions, and the
// matrix starts as the identity with two entries changed: shift moves along X and 2.5 scales Y. A
// matrix stored with rows and columns swapped would therefore not compare equal.
OdGiMaterialMap fileMap(const wchar_t* file, double blend, OdInt32 projection, OdInt32 tiling, double shift)
{
  OdGiMaterialMap map;
  map.setSource(OdGiMaterialMap::kFile);
  map.setSourceFileName(file);
  map.setBlendFactor(blend);
  OdGiMapper mapper;
  mapper.setProjection(projection);
  mapper.setUTiling(tiling);
  mapper.setVTiling(tiling);
  mapper.setAutoTransform(2);
  OdGeMatrix3d m;
  m.entry[0][3] = shift;
  m.entry[1][1] = 2.5;
  mapper.setTransform(m);
  map.setMapper(mapper);
  return map;
}

// The file name and mapper are left at their defaults, and expectMap compares those as well, so a
// scene map must not pick up the file or mapper of another channel.
OdGiMaterialMap sceneMap(double blend)
{
  OdGiMaterialMap map;
  map.setSource(OdGiMaterialMap::kScene);
  map.setBlendFactor(blend);
  return map;
}

// An inherited colour still carries its own factor and colour, and the checks expect them back,
// not just the method.
OdGiMaterialColor color(bool own, double factor, OdUInt8 r, OdUInt8 g, OdUInt8 b)
{
  return OdGiMaterialColor(own ? OdGiMaterialColor::kOverride : OdGiMaterialColor::kInherit, factor,
                           OdCmEntityColor(r, g, b));
}

// Each channel gets values unlike the defaults and unlike the others, so a
// value read from the wrong group shows.
void fillMaterial(OdDbMaterial* m)
{
  m->setName(L"Brick red");
  m->setDescription(L"Material Palette:Walls");
  m->setAmbient(color(true, 0.25, 10, 20, 30));
  m->setDiffuse(color(true, 0.75, 200, 40, 20), fileMap(L"bricks.jpg", 0.8, 3, 2, 1.5));
  // This channel pairs an inherited colour with a scene map, the opposite choice to the diffuse
  // channel in both respects.
  m->setSpecular(color(false, 0.4, 255, 255, 255), sceneMap(0.6), 0.35);
  m->setReflection(sceneMap(0.15));
  m->setOpacity(0.7, fileMap(L"alpha.png", 0.5, 4, 1, -2.0));
  m->setBump(fileMap(L"bump.tif", 0.9, 3, 4, 3.25));
  m->setRefraction(1.33, fileMap(L"glass.png", 0.45, 1, 2, 0.5));
  m->setTranslucence(0.2);
  m->setReflectanceScale(0.85);
  // Here and for the two-sided flag the value is the opposite of, or other than, what a new
  // material answers, so a setting lost on the way shows up as the default.
  m->setGlobalIllumination(OdDbMaterial::kGlobalIlluminationReceive);
  m->setTwoSided(false);
}

void expectMap(const OdGiMaterialMap& got, const OdGiMaterialMap& want)
{
  EXPECT_EQ(got.source(), want.source());
  EXPECT_EQ(got.sourceFileName(), want.sourceFileName());
  EXPECT_DOUBLE_EQ(got.blendFactor(), want.blendFactor());
  EXPECT_EQ(got.mapper().projection(), want.mapper().projection());
  EXPECT_EQ(got.mapper().uTiling(), want.mapper().uTiling());
  EXPECT_EQ(got.mapper().vTiling(), want.mapper().vTiling());
  EXPECT_EQ(got.mapper().autoTransform(), want.mapper().autoTransform());
  // The index runs over the 4 by 4 matrix row by row: i = 7 is entry[1][3], in the second row and
  // fourth column.
  for (int i = 0; i < 16; ++i)
    EXPECT_DOUBLE_EQ(got.mapper().transform().entry[i / 4][i % 4], want.mapper().transform().entry[i / 4][i % 4]);
}

void expectColor(const OdGiMaterialColor& got, const OdGiMaterialColor& want)
{
  EXPECT_EQ(got.method(), want.method());
  EXPECT_DOUBLE_EQ(got.factor(), want.factor());
  EXPECT_EQ(got.color().color(), want.color().color());
}

// Checks a material against the values fillMaterial sets, rebuilt with the same helpers. The two
// functions must be changed together, value for value.
void expectFilledMaterial(const OdDbMaterial* m)
{
  EXPECT_EQ(m->name(), OdString(L"Brick red"));
  EXPECT_EQ(m->description(), OdString(L"Material Palette:Walls"));
  // These two are reused as output arguments for one channel after another. A getter that left its
  // argument untouched would be caught, because the previous channel's values differ: the bump
  // check, for example, would still see alpha.png.
  OdGiMaterialColor c;
  OdGiMaterialMap map;
  m->ambient(c);
  expectColor(c, color(true, 0.25, 10, 20, 30));
  m->diffuse(c, map);
  expectColor(c, color(true, 0.75, 200, 40, 20));
  expectMap(map, fileMap(L"bricks.jpg", 0.8, 3, 2, 1.5));
  double gloss = 0;
  m->specular(c, map, gloss);
  expectColor(c, color(false, 0.4, 255, 255, 255));
  expectMap(map, sceneMap(0.6));
  EXPECT_DOUBLE_EQ(gloss, 0.35);
  m->reflection(map);
  expectMap(map, sceneMap(0.15));
  double value = 0;
  m->opacity(value, map);
  EXPECT_DOUBLE_EQ(value, 0.7);
  expectMap(map, fileMap(L"alpha.png", 0.5, 4, 1, -2.0));
  // The bump map's projection, tiling and transform share their codes with
  // values after the maps: each must come back to its own place.
  m->bump(map);
  expectMap(map, fileMap(L"bump.tif", 0.9, 3, 4, 3.25));
  m->refraction(value, map);
  EXPECT_DOUBLE_EQ(value, 1.33);
  expectMap(map, fileMap(L"glass.png", 0.45, 1, 2, 0.5));
  EXPECT_DOUBLE_EQ(m->translucence(), 0.2);
  EXPECT_DOUBLE_EQ(m->reflectanceScale(), 0.85);
  EXPECT_EQ(m->globalIllumination(), OdDbMaterial::kGlobalIlluminationReceive);
  EXPECT_FALSE(m->twoSided());
}

// Fills each part as a separate value and then hands it to the style. Several settings are made
// indirectly through the flag argument of another setter; expectFilledVisualStyle checks those
// side effects too.
void fillVisualStyle(OdDbVisualStyle* v)
{
  v->setDescription(L"shaded");
  v->setType(OdGiVisualStyle::kCustom);
  OdGiFaceStyle face;
  face.setLightingModel(OdGiFaceStyle::kConstant);
  face.setLightingQuality(OdGiFaceStyle::kNoLighting);
  // The second argument switches the setting on as well as storing it. This call is what makes the
  // face colour mode kMono; no other line sets it.
  face.setMonoColor(OdCmEntityColor(12, 34, 56), true);
  face.setOpacityLevel(0.75, true);
  v->setFaceStyle(face);
  OdGiEdgeStyle edge;
  edge.setEdgeModel(OdGiEdgeStyle::kNoEdges);
  // This adds a bit to the edge styles that a new edge style already has, so the reading side
  // expects kVisible together with kObscured.
  edge.setEdgeStyleFlag(OdGiEdgeStyle::kObscured, true);
  edge.setEdgeColor(OdCmEntityColor(200, 100, 0), true);
  edge.setEdgeWidth(5, true);
  // No modifier flag goes with the line pattern, which is why the expected edge modifiers hold
  // just colour and width.
  edge.setObscuredLinePattern(OdGiEdgeStyle::kShortDash);
  v->setEdgeStyle(edge);
  OdGiDisplayStyle display;
  // Clearing lights and textures leaves backgrounds and materials switched on, and the reading
  // side expects exactly those two.
  display.setDisplaySettingsFlag(OdGiDisplayStyle::kLights, false);
  display.setDisplaySettingsFlag(OdGiDisplayStyle::kTextures, false);
  display.setShadowType(OdGiDisplayStyle::kShadowsFull);
  display.setBrightness(0.5);
  v->setDisplayStyle(display);
  v->setInternalUseOnly(true);
}

// Checks a style against the values of fillVisualStyle, so the two must be kept in step. The flag
// words are compared whole, which also shows bits that were set by mistake.
void expectFilledVisualStyle(const OdDbVisualStyle* v)
{
  EXPECT_EQ(v->description(), OdString(L"shaded"));
  EXPECT_EQ(v->type(), OdGiVisualStyle::kCustom);
  const OdGiFaceStyle face = v->faceStyle();
  EXPECT_EQ(face.lightingModel(), OdGiFaceStyle::kConstant);
  EXPECT_EQ(face.lightingQuality(), OdGiFaceStyle::kNoLighting);
  EXPECT_EQ(face.faceColorMode(), OdGiFaceStyle::kMono);
  EXPECT_EQ(face.monoColor().color(), OdCmEntityColor(12, 34, 56).color());
  EXPECT_TRUE(face.isFaceModifierFlagSet(OdGiFaceStyle::kOpacity));
  EXPECT_DOUBLE_EQ(face.opacityLevel(), 0.75);
  const OdGiEdgeStyle edge = v->edgeStyle();
  EXPECT_EQ(edge.edgeModel(), OdGiEdgeStyle::kNoEdges);
  EXPECT_EQ(edge.edgeStyles(), OdUInt32(OdGiEdgeStyle::kVisible | OdGiEdgeStyle::kObscured));
  EXPECT_EQ(edge.edgeModifiers(), OdUInt32(OdGiEdgeStyle::kColor | OdGiEdgeStyle::kWidth));
  EXPECT_EQ(edge.edgeColor().color(), OdCmEntityColor(200, 100, 0).color());
  EXPECT_EQ(edge.edgeWidth(), 5);
  EXPECT_EQ(edge.obscuredLinePattern(), OdGiEdgeStyle::kShortDash);
  const OdGiDisplayStyle display = v->displayStyle();
  EXPECT_EQ(display.displaySettings(), OdUInt32(OdGiDisplayStyle::kBackgrounds | OdGiDisplayStyle::kMaterials));
  EXPECT_EQ(display.shadowType(), OdGiDisplayStyle::kShadowsFull);
  EXPECT_DOUBLE_EQ(display.brightness(), 0.5);
  EXPECT_TRUE(v->isInternalUseOnly());
}

// Builds the drawing that the DXF and DWG tests write out: one filled material and one filled
// visual style, each in its own dictionary. The entries are found again by the keys used here, so
// expectBoth must use the same ones.
OdDbDatabasePtr drawingWithBoth()
{
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  // Passing true creates the dictionary when the drawing has none yet. It is opened for writing
  // because setAt changes it.
  OdDbDictionaryPtr materials = pDb->getMaterialDictionaryId(true).safeOpenObject(OdDb::kForWrite);
  OdDbMaterialPtr material = OdDbMaterial::createObject();
  fillMaterial(material.get());
  materials->setAt(L"Brick red", material.get());
  OdDbDictionaryPtr styles = pDb->getVisualStyleDictionaryId(true).safeOpenObject(OdDb::kForWrite);
  OdDbVisualStylePtr style = OdDbVisualStyle::createObject();
  fillVisualStyle(style.get());
  // The key stands apart from the style's description, "shaded", so a copy that mixed up the two
  // would not be found by expectBoth.
  styles->setAt(L"Shaded_1", style.get());
  return pDb;
}

// Looks up both objects by key and checks their contents. A failing ASSERT leaves this helper
// only; the calling test carries on after it.
void expectBoth(OdDbDatabase* pDb)
{
  // Asking with false matters here: with true, a dictionary lost in the copy would be created anew
  // and its loss would only show later, as a missing entry.
  OdDbDictionaryPtr materials = OdDbDictionary::cast(pDb->getMaterialDictionaryId(false).openObject().get());
  ASSERT_FALSE(materials.isNull());
  OdDbMaterialPtr material = OdDbMaterial::cast(materials->getAt(L"Brick red", OdDb::kForRead).get());
  ASSERT_FALSE(material.isNull());
  expectFilledMaterial(material.get());
  OdDbDictionaryPtr styles = OdDbDictionary::cast(pDb->getVisualStyleDictionaryId(false).openObject().get());
  ASSERT_FALSE(styles.isNull());
  OdDbVisualStylePtr style = OdDbVisualStyle::cast(styles->getAt(L"Shaded_1", OdDb::kForRead).get());
  ASSERT_FALSE(style.isNull());
  expectFilledVisualStyle(style.get());
}
} // namespace

TEST(DbMaterial, ANewMaterialAnswersTheDefaults)
{
  OdDbMaterialPtr m = OdDbMaterial::createObject();
  OdGiMaterialColor c;
  OdGiMaterialMap map;
  m->diffuse(c, map);
  EXPECT_EQ(c.method(), OdGiMaterialColor::kInherit);
  EXPECT_EQ(map.source(), OdGiMaterialMap::kFile);
  // The default projection is 1; BadlyWrittenRecordsReadWithoutHarm relies on the same number to
  // show that a bump map was left alone.
  EXPECT_EQ(map.mapper().projection(), 1);
  double opacity = 0;
  m->opacity(opacity, map);
  EXPECT_DOUBLE_EQ(opacity, 1.0);
  EXPECT_TRUE(m->twoSided());
  EXPECT_EQ(m->globalIllumination(), OdDbMaterial::kGlobalIlluminationNone);
  // An empty name is refused by throwing, not by a result code.
  EXPECT_THROW(m->setName(OdString()), OdError);
}

TEST(DbMaterial, EveryChannelReadsBackWhatWasSet)
{
  OdDbMaterialPtr m = OdDbMaterial::createObject();
  fillMaterial(m.get());
  expectFilledMaterial(m.get());
  // Setting one channel again leaves the others as they were.
  m->setSpecularGloss(0.9);
  double gloss = 0;
  OdGiMaterialColor c;
  OdGiMaterialMap map;
  m->specular(c, map, gloss);
  EXPECT_DOUBLE_EQ(gloss, 0.9);
  // Putting the old gloss back allows the full check to be used again; anything else the two gloss
  // calls had disturbed would show in it.
  m->setSpecularGloss(0.35);
  expectFilledMaterial(m.get());
}

TEST(DbVisualStyle, EveryPartReadsBackWhatWasSet)
{
  OdDbVisualStylePtr v = OdDbVisualStyle::createObject();
  fillVisualStyle(v.get());
  expectFilledVisualStyle(v.get());
}

TEST(DbMaterial, DictionariesAreMadeOnceAndFoundAgain)
{
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  // This has to come before the first call with true: a new drawing has no material dictionary,
  // and asking with false must answer a null id without making one.
  EXPECT_TRUE(pDb->getMaterialDictionaryId(false).isNull());
  const OdDbObjectId materials = pDb->getMaterialDictionaryId(true);
  ASSERT_FALSE(materials.isNull());
  // A second request to create must answer the existing dictionary. A new one would leave the
  // materials stored in the first out of reach.
  EXPECT_EQ(pDb->getMaterialDictionaryId(true), materials);
  // The same open dictionary serves for both lookups, so the second also shows that an entry added
  // after opening is seen.
  OdDbDictionaryPtr nod = pDb->getNamedObjectsDictionaryId().safeOpenObject();
  EXPECT_EQ(nod->getAt(L"ACAD_MATERIAL"), materials);
  const OdDbObjectId styles = pDb->getVisualStyleDictionaryId(true);
  EXPECT_EQ(nod->getAt(L"ACAD_VISUALSTYLE"), styles);
  EXPECT_NE(styles, materials);
}

TEST(DbMaterial, DxfCopiesReadBackBothKinds)
{
  OdDbDatabasePtr pDb = drawingWithBoth();
  // One source drawing is written for each version in turn, so a save that altered the drawing
  // would spoil the checks of a later round.
  for (OdDb::DwgVersion version : {OdDb::vAC18, OdDb::vAC24, OdDb::vAC32})
  {
    SCOPED_TRACE(int(version));
    const std::string dxf = odDbWriteDxf(pDb.get(), false, version);
    EXPECT_NE(dxf.find("MATERIAL"), std::string::npos);
    OdDbAuditInfo audit;
    OdDbDatabasePtr pCopy = odDbReadDxf(dxf.data(), dxf.size(), &audit);
    ASSERT_FALSE(pCopy.isNull());
    expectBoth(pCopy.get());
  }
}

TEST(DbMaterial, DwgCopiesReadBackBothKinds)
{
  OdDbDatabasePtr pDb = drawingWithBoth();
  // The list starts one version earlier than the DXF test, at vAC15, and the contents expected
  // back are the same for each version.
  for (OdDb::DwgVersion version : {OdDb::vAC15, OdDb::vAC18, OdDb::vAC24, OdDb::vAC32})
  {
    SCOPED_TRACE(int(version));
    const DwgWriteResult written = odDbWriteDwg(pDb.get(), version);
    OdDbAuditInfo audit;
    OdDbDatabasePtr pCopy = odDbReadDwg(written.bytes.data(), written.bytes.size(), &audit);
    ASSERT_FALSE(pCopy.isNull());
    expectBoth(pCopy.get());
  }
}

TEST(DbMaterial, ANormalMapAfterTheOthersLeavesTheDiffuseMapAlone)
{
  // Newer files write a normal map after the refraction map with the codes
  // of the diffuse map.
  OdDbDatabasePtr pDb = drawingWithBoth();
  std::string dxf = odDbWriteDxf(pDb.get(), false, OdDb::vAC24);
  const std::size_t material = dxf.find("AcDbMaterial");
  ASSERT_NE(material, std::string::npos);
  // The search starts at the material so that a 462 group from earlier in the text is not taken.
  // The newlines on both sides make it match a whole line, not digits inside a longer number.
  const std::size_t at = dxf.find("\n462\n", material);
  ASSERT_NE(at, std::string::npos);
  // Position at is the newline ending the line before 462, so at + 1 puts the new groups on lines
  // of their own ahead of it. They alternate code and value: were they taken for the diffuse map,
  // its blend factor would become 0.125 and its file normal.png instead of 0.8 and bricks.jpg.
  dxf.insert(at + 1, "271\n1\n465\n1.0\n42\n0.125\n72\n1\n3\nnormal.png\n73\n4\n");
  OdDbAuditInfo audit;
  OdDbDatabasePtr pCopy = odDbReadDxf(dxf.data(), dxf.size(), &audit);
  ASSERT_FALSE(pCopy.isNull());
  expectBoth(pCopy.get());
}

// A drawing another program wrote: every material ezdxf finds in it is a
// material here, with the same name and diffuse map file.
TEST(DbMaterial, TheMaterialsOfARealDrawingReadAsMaterials)
{
  const std::string path = std::string(VT_TESTDATA) + "/dxf/libredwg/2004/material.dxf";
  if (!std::ifstream(path))
    GTEST_SKIP() << "no test drawing " << path;
  // The script is passed to the shell inside double quotes, so it uses single quotes for its own
  // strings; a double quote in it would end the argument early. It prints one line per material,
  // name and file joined by a bar, with nothing after the bar when there is no file.
  const std::string script =
      "import ezdxf,sys\n"
      "d=ezdxf.readfile(sys.argv[1])\n"
      "for m in d.objects:\n"
      "  if m.dxftype()=='MATERIAL': print(m.dxf.name+'|'+m.dxf.get('diffuse_map_file_name',''))\n";
  std::string listed;
  {
    // Error output is joined to normal output, so when Python or ezdxf fails, the assertion below
    // can print the reason.
    FILE* p = ::popen(("/usr/bin/python3 -c \"" + script + "\" '" + path + "' 2>&1").c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[4096];
    // A line longer than the buffer arrives in pieces, and appending them puts it together again.
    while (std::fgets(buf, sizeof buf, p))
      listed += buf;
    // Closing waits for the script and returns its wait status. The exit code has meaning only
    // after a normal exit, hence the WIFEXITED test first.
    const int status = ::pclose(p);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << listed;
  }
  // Sets make the comparison independent of the order in which the two sides list the materials.
  std::set<std::string> expected, got;
  std::istringstream lines(listed);
  for (std::string line; std::getline(lines, line);)
    expected.insert(line);
  // Without this, a listing with no materials would match an equally empty reading and the test
  // would pass without comparing anything.
  ASSERT_FALSE(expected.empty());

  OdDbHostAppServices services;
  OdDbDatabasePtr pDb = services.readFile(OdString(path.c_str()));
  OdDbDictionaryPtr materials = OdDbDictionary::cast(pDb->getMaterialDictionaryId(false).openObject().get());
  ASSERT_FALSE(materials.isNull());
  for (OdDbDictionaryIteratorPtr it = materials->newIterator(); !it->done(); it->next())
  {
    // Each entry of the dictionary has to open as a material. An entry that does not stops the
    // test and is reported by its key.
    OdDbMaterialPtr m = OdDbMaterial::cast(it->getObject().get());
    ASSERT_FALSE(m.isNull()) << it->name().toUtf8();
    OdGiMaterialColor c;
    OdGiMaterialMap map;
    m->diffuse(c, map);
    // This has to keep the form the script prints. A material without a diffuse file gives "name|"
    // on both sides.
    got.insert(m->name().toUtf8() + "|" + map.sourceFileName().toUtf8());
  }
  EXPECT_EQ(got, expected);
}

// The class list names the two kinds once when the drawing holds them,
// also after a copy is read and written again, and not when it holds none.
TEST(DbMaterial, TheClassListNamesBothKindsOnceWhenTheDrawingHoldsThem)
{
  // Counts the class entries with the given name. The text is cut at the first "ENTITIES", so
  // records further on are not searched.
  auto classEntries = [](const std::string& dxf, const char* name) {
    const std::string classes = dxf.substr(0, dxf.find("ENTITIES"));
    std::size_t n = 0;
    // The matched text is seven characters long, so at + 7 is the start of the next line, which
    // holds a group code; the value begins after that line's newline. In "\nCLASS\n1\nMATERIAL\n"
    // the code is at at + 7 and the name at at + 9. The newline is compared too, so a longer name
    // that merely begins the same does not count.
    for (std::size_t at = classes.find(std::string("\nCLASS\n")); at != std::string::npos;
         at = classes.find("\nCLASS\n", at + 1))
      n += classes.compare(classes.find('\n', at + 7) + 1, std::strlen(name) + 1, std::string(name) + "\n") == 0;
    return n;
  };
  OdDbDatabasePtr pDb = drawingWithBoth();
  const std::string dxf = odDbWriteDxf(pDb.get(), false, OdDb::vAC24);
  EXPECT_EQ(classEntries(dxf, "MATERIAL"), 1u);
  EXPECT_EQ(classEntries(dxf, "VISUALSTYLE"), 1u);
  OdDbAuditInfo audit;
  OdDbDatabasePtr pCopy = odDbReadDxf(dxf.data(), dxf.size(), &audit);
  // The copy already read a class list from the file. Writing it must not add a second entry for
  // the kinds found among its objects.
  const std::string again = odDbWriteDxf(pCopy.get(), false, OdDb::vAC24);
  EXPECT_EQ(classEntries(again, "MATERIAL"), 1u);
  EXPECT_EQ(classEntries(again, "VISUALSTYLE"), 1u);

  OdDbDatabasePtr pEmpty = OdDbDatabase::createObject();
  // The material dictionary exists but is empty: it is the objects that call for a class entry,
  // not the dictionary meant to hold them.
  pEmpty->getMaterialDictionaryId(true);
  const std::string none = odDbWriteDxf(pEmpty.get(), false, OdDb::vAC24);
  EXPECT_EQ(classEntries(none, "MATERIAL"), 0u);
  EXPECT_EQ(classEntries(none, "VISUALSTYLE"), 0u);
}

// An entity drawn with a material names it in DWG copies of 2007 and later
// (older versions keep no materials of entities).
TEST(DbMaterial, AnEntitysMaterialComesBackFromDwgCopies)
{
  OdDbDatabasePtr pDb = drawingWithBoth();
  OdDbDictionaryPtr materials = pDb->getMaterialDictionaryId(false).safeOpenObject();
  OdDbBlockTableRecordPtr space = pDb->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
  OdDbLinePtr line = OdDbLine::createObject();
  line->setStartPoint(OdGePoint3d(0, 0, 0));
  line->setEndPoint(OdGePoint3d(10, 5, 0));
  // The line joins the drawing before it gets its material, so that the line and the material id
  // belong to the same database.
  space->appendOdDbEntity(line);
  line->setMaterial(materials->getAt(L"Brick red"));
  // The second line is given no material. It shows that the reader does not hand the first line's
  // material on to other entities.
  OdDbLinePtr plain = OdDbLine::createObject();
  plain->setEndPoint(OdGePoint3d(1, 1, 0));
  space->appendOdDbEntity(plain);
  for (OdDb::DwgVersion version : {OdDb::vAC24, OdDb::vAC27, OdDb::vAC32})
  {
    SCOPED_TRACE(int(version));
    const DwgWriteResult written = odDbWriteDwg(pDb.get(), version);
    OdDbAuditInfo audit;
    OdDbDatabasePtr pCopy = odDbReadDwg(written.bytes.data(), written.bytes.size(), &audit);
    ASSERT_FALSE(pCopy.isNull());
    expectBoth(pCopy.get());
    OdDbBlockTableRecordPtr copySpace = pCopy->getModelSpaceId().safeOpenObject();
    int withMaterial = 0, without = 0;
    for (OdDbObjectIteratorPtr it = copySpace->newIterator(); !it->done(); it->step())
    {
      OdDbEntityPtr e = it->entity();
      OdDbMaterialPtr m = OdDbMaterial::cast(e->materialId().openObject().get());
      // A material with another name is counted in neither group, so a wrong reference makes the
      // first count fall short of 1.
      if (m.isNull())
        ++without;
      else if (m->name() == OdString(L"Brick red"))
        ++withMaterial;
    }
    EXPECT_EQ(withMaterial, 1);
    EXPECT_EQ(without, 1);
  }
}

// Records other programs wrote badly: numbers that are no numbers, more
// transform numbers than a matrix holds, codes out of their order. Reading
// them gives values, never a crash or a matrix grown past its size.
TEST(DbMaterial, BadlyWrittenRecordsReadWithoutHarm)
{
  // Text is alternating lines of group code and value. The record has handle A1, and its group 40
  // holds a word where a number belongs; the ambient factor is then expected to be 1.0.
  std::string body = "0\nMATERIAL\n5\nA1\n330\nC\n100\nAcDbMaterial\n1\nOdd\n40\nfast\n72\n7\n";
  // Forty numbers, 0 to 39, are given for a matrix of sixteen, so 24 of them have no place and
  // must be dropped.
  for (int i = 0; i < 40; ++i)
    body += "43\n" + std::to_string(i) + "\n";
  body += "270\n9\n272\n2\n290\nx\n";
  // The smallest drawing that reaches the material: a header naming the file version, then the
  // root dictionary C, whose ACAD_MATERIAL entry points to dictionary D, which in turn holds A1
  // under the name Odd. The handles here must agree with those in body.
  const std::string dxf = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1021\n0\nENDSEC\n0\nSECTION\n2\nOBJECTS\n"
                          "0\nDICTIONARY\n5\nC\n330\n0\n100\nAcDbDictionary\n3\nACAD_MATERIAL\n350\nD\n"
                          "0\nDICTIONARY\n5\nD\n330\nC\n100\nAcDbDictionary\n3\nOdd\n350\nA1\n" +
                          body + "0\nENDSEC\n0\nEOF\n";
  OdDbAuditInfo audit;
  OdDbDatabasePtr pDb = odDbReadDxf(dxf.data(), dxf.size(), &audit);
  ASSERT_FALSE(pDb.isNull());
  // The object is fetched by its handle from group 5, which is hexadecimal, so the text A1 is
  // 0xA1.
  OdDbMaterialPtr m = OdDbMaterial::cast(pDb->getOdDbObjectId(OdDbHandle(0xA1)).openObject().get());
  ASSERT_FALSE(m.isNull());
  EXPECT_EQ(m->name(), OdString(L"Odd"));
  OdGiMaterialColor c;
  OdGiMaterialMap map;
  m->ambient(c);
  EXPECT_DOUBLE_EQ(c.factor(), 1.0);
  m->diffuse(c, map);
  // Source numbers other than the scene's are files; the first sixteen
  // numbers make the transform.
  EXPECT_EQ(map.source(), OdGiMaterialMap::kFile);
  // The values fill the matrix row by row, so entry[1][1] has to hold 5. A reader that kept the
  // last sixteen numbers would have 24 in the first place.
  for (int i = 0; i < 16; ++i)
    EXPECT_DOUBLE_EQ(map.mapper().transform().entry[i / 4][i % 4], double(i));
  // Outside a bump map 270 is no bump projection, and 272 is the global
  // illumination.
  m->bump(map);
  // The record's 270 group holds 9; reading 1 here, the default, shows that it was not taken for
  // the bump map.
  EXPECT_EQ(map.mapper().projection(), 1);
  EXPECT_EQ(m->globalIllumination(), OdDbMaterial::kGlobalIlluminationReceive);
  // Writing it again keeps what it read.
  m->upgradeOpen();
  // The material was opened for reading, so it is upgraded before this setter. The name must
  // outlast the change.
  m->setTranslucence(0.5);
  EXPECT_EQ(m->name(), OdString(L"Odd"));
  EXPECT_DOUBLE_EQ(m->translucence(), 0.5);
}

// Visual styles of files carry numbers and flag words beyond the values the
// program names: they are read and kept as they are, every bit of a flag
// word included (the sanitizer builds stop on a value an enumeration
// cannot hold).
TEST(DbVisualStyle, NumbersAndFlagWordsBeyondTheNamedOnesAreKept)
{
  // The value 4294967295 is 0xFFFFFFFF, a word with its 32 bits all set. It does not fit a signed
  // 32-bit number, so a reader going through one could lose it or turn it negative. The 9s and the
  // 99 stand where enumerated values are read.
  const std::string body = "0\nVISUALSTYLE\n5\nB1\n330\nD\n100\nAcDbVisualStyle\n2\nOdd\n70\n2\n71\n9\n72\n9\n"
                           "73\n9\n90\n4294967295\n74\n9\n91\n4294967295\n75\n99\n92\n4294967295\n"
                           "93\n4294967295\n173\n9\n";
  // Built like the material drawing above: root dictionary C leads to D, and D holds the style B1
  // under the name Odd.
  const std::string dxf = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1021\n0\nENDSEC\n0\nSECTION\n2\nOBJECTS\n"
                          "0\nDICTIONARY\n5\nC\n330\n0\n100\nAcDbDictionary\n3\nACAD_VISUALSTYLE\n350\nD\n"
                          "0\nDICTIONARY\n5\nD\n330\nC\n100\nAcDbDictionary\n3\nOdd\n350\nB1\n" +
                          body + "0\nENDSEC\n0\nEOF\n";
  OdDbAuditInfo audit;
  OdDbDatabasePtr pDb = odDbReadDxf(dxf.data(), dxf.size(), &audit);
  ASSERT_FALSE(pDb.isNull());
  OdDbVisualStylePtr v = OdDbVisualStyle::cast(pDb->getOdDbObjectId(OdDbHandle(0xB1)).openObject().get());
  ASSERT_FALSE(v.isNull());
  const OdGiFaceStyle face = v->faceStyle();
  // The number is compared as an unsigned integer because 9 has no named value to compare with.
  EXPECT_EQ(OdUInt32(face.lightingModel()), 9u);
  EXPECT_EQ(OdUInt32(face.faceColorMode()), 9u);
  EXPECT_EQ(face.faceModifiers(), 0xFFFFFFFFu);
  // With the whole word set, a test for one named flag must still answer true.
  EXPECT_TRUE(face.isFaceModifierFlagSet(OdGiFaceStyle::kSpecular));
  const OdGiEdgeStyle edge = v->edgeStyle();
  EXPECT_EQ(OdUInt32(edge.edgeModel()), 9u);
  EXPECT_EQ(OdUInt32(edge.obscuredLinePattern()), 99u);
  EXPECT_EQ(edge.edgeModifiers(), 0xFFFFFFFFu);
  EXPECT_EQ(OdUInt32(v->displayStyle().shadowType()), 9u);
  // Setting a part writes the record again with what it read.
  v->upgradeOpen();
  // Only the type is changed. The face modifiers and line pattern checked next have to come
  // through as the numbers read, not be reduced to named values when the record is written again.
  v->setType(OdGiVisualStyle::kCustom);
  EXPECT_EQ(v->faceStyle().faceModifiers(), 0xFFFFFFFFu);
  EXPECT_EQ(OdUInt32(v->edgeStyle().obscuredLinePattern()), 99u);
}
