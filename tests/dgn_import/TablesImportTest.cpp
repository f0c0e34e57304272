// Levels as layers (names, the default level, clashes of referenced
// files, colours, weights, states, a broken record passed over),
// registered applications with their generated names and kept handles,
// text styles, and the active settings; on the real drawings, expectations
// read from their level and text style tables.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "DgnImport.h"
#include "OdCmEntityColor.h"
#include "OdDbDatabase.h"
#include "OdDbHostAppServices.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
#include "OdGiTextStyle.h"
#include "../dgn_testkit/DgnV8TestFiles.h"
#include "ImportTestKit.h"
#include "database/DgDatabase.h"
#include "database/DgHeaderSettings.h"
#include "database/DgHostAppServices.h"
#include "geometry/DgColorTableElement.h"
#include "geometry/DgLinearElements.h"
#include "levels/DgLevelClasses.h"
#include "levels/DgLevelRecord.h"
#include "linetypes/OdDgnImportLineStyle.h"
#include "module/DgModule.h"
#include "tables/DgTableRecord.h"
#include "tables/DgTables.h"
#include "tables/DgnTableImport.h"
#include "text/DgTextTableClasses.h"

using namespace TD_DGN_IMPORT;

namespace
{
// Each helper opens its table afresh, so a lookup after an import sees the layers that import has
// just added. The tests get from one side to the other through the importer's map from DGN element
// ids to drawing object ids.
class TablesImport : public importtest::DgnAndDrawing
{
protected:
  // The returned element id is the key under which the tests later ask the importer for the layer
  // made from this level.
  OdDgElementId addLevel(const char* name)
  {
    OdDgLevelTablePtr table = dgn->getLevelTable(kDgOpenForWrite);
    OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(odDgCreateLevelRecord(OdString(name), 0).get());
    return table->add(level.get(), true);
  }
  // The id comes from a lookup by name, so comparing it with the importer's mapped id proves both
  // that the layer bears the expected name and that the level was mapped to that very record.
  OdDbObjectId layer(const char* name)
  {
    OdDbSymbolTablePtr layers = OdDbSymbolTable::cast(drawing->getLayerTableId().openObject().get());
    return layers->getAt(OdString(name));
  }
  OdDbLayerTableRecordPtr openLayer(const char* name)
  {
    return OdDbLayerTableRecord::cast(layer(name).openObject().get());
  }
  OdDbObjectId addLayer(const char* name)
  {
    OdDbSymbolTablePtr layers = OdDbSymbolTable::cast(drawing->getLayerTableId().openObject(OdDb::kForWrite).get());
    OdDbLayerTableRecordPtr l = OdDbLayerTableRecord::createObject();
    l->setName(OdString(name));
    return layers->add(l.get());
  }
};

// The layer a level must give, read from the level itself.
void expectLayerOfLevel(const OdDgLevelTableRecord* level, const OdDbLayerTableRecord* layer)
{
  // This helper runs for level after level, so the level's name goes into the trace to tell which
  // one a failed comparison belongs to.
  SCOPED_TRACE(std::string(OdAnsiString(level->getName()).c_str()));
  // The two sides store opposite senses: a level says it is displayed, a layer says it is off.
  EXPECT_EQ(layer->isOff(), !level->getIsDisplayed());
  EXPECT_EQ(layer->isFrozen(), level->getFlagBit14());
  EXPECT_EQ(layer->isPlottable(), level->getIsPlotted());
  // Only access value 1 locks the layer. The level "Plain" below has access 2 and must come out
  // unlocked.
  EXPECT_EQ(layer->isLocked(), level->getElementAccess() == 1);
  // The expected weight comes from the same conversion function the import offers, so this checks
  // that the level's weight reaches the layer, not that the conversion table is right.
  EXPECT_EQ(int(layer->lineWeight()), convertLineWeight(OdInt32(level->getElementLineWeight())));
  EXPECT_EQ(layer->description(), level->getDescription());
  // The level's transparency is a packed value. 0x02000080 reads as by-alpha with alpha 128 and
  // must arrive unchanged. A value that is not by-alpha must give the default transparency.
  // By-alpha with alpha 0 is not compared here, because the layer then keeps what it had.
  OdCmTransparency transparency;
  transparency.serializeIn(level->getTransparency());
  if (!(transparency.isByAlpha() && transparency.alpha() == 0))
    EXPECT_EQ(layer->transparency().serializeOut(),
              transparency.isByAlpha() ? transparency.serializeOut() : OdCmTransparency().serializeOut());
  // There are two possible results. An index up to 255 with an exact entry in the colour map gives
  // that ACI index; an index above 255, one without an entry, or one whose entry is inexact gives
  // a true colour from the file's colour table. Index 300 therefore never reaches the map lookup.
  const OdUInt32 index = level->getElementColorIndex();
  const OdCmEntityColor color = layer->color();
  DgnColorMapEntry entry;
  // lookupColorIndex takes no database, so the map must already have been set from the file under
  // test. The tests that call this helper run setColorIndexMapFromDatabase before they import.
  if (index <= 255 && lookupColorIndex(index, entry) && !entry.inexact)
    EXPECT_EQ(color.colorIndex(), entry.aci);
  else
  {
    // Red sits in the lowest byte, then green, then blue: 0x00102030 would mean red 0x30, green
    // 0x20, blue 0x10.
    const OdUInt32 rgb = OdDgColorTable::lookupRGB(level->database(), index);
    EXPECT_EQ(color.colorMethod(), OdCmEntityColor::kByColor);
    EXPECT_EQ(color.red(), rgb & 0xFF);
    EXPECT_EQ(color.green(), (rgb >> 8) & 0xFF);
    EXPECT_EQ(color.blue(), (rgb >> 16) & 0xFF);
  }
}
} // namespace

// With the fourth argument of importLevels false, a level whose name the drawing already has
// shares that layer instead of getting a new name. The test with a referenced file passes true and
// expects renaming.
TEST_F(TablesImport, LevelsBecomeLayersAndTheDefaultLevelIsLayerZero)
{
  const OdDgElementId walls = addLevel("Walls"), doors = addLevel("Doors");
  // Added before the import so that "Walls" is already taken when its level arrives.
  const OdDbObjectId existing = addLayer("Walls");
  DgnImportContextScope run(&importer, false);
  setColorIndexMapFromDatabase(dgn.get());
  importLevels(importer, dgn->getLevelTable().get(), drawing.get(), false, OdString());
  EXPECT_EQ(importer.getImportedObjectId(walls), existing);  // reused
  EXPECT_EQ(importer.getImportedObjectId(doors), layer("Doors"));
  OdDgLevelTablePtr table = dgn->getLevelTable();
  // The level is asked for by its entry id, 64, and not by name. The same id makes layer 0 current
  // in the test of the active settings.
  const OdDgElementId defaultLevel = table->getAt(OdUInt32(64));
  ASSERT_FALSE(defaultLevel.isNull());
  EXPECT_EQ(importer.getImportedObjectId(defaultLevel), drawing->getLayerZeroId());
  // The reused layer and layer 0 go through the same comparison as the new one, so an existing
  // layer must also take over the level's settings and not merely be mapped.
  for (const OdDgElementId& id : {walls, doors, defaultLevel})
  {
    OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(id.openObject().get());
    OdDbLayerTableRecordPtr made = OdDbLayerTableRecord::cast(importer.getImportedObjectId(id).openObject().get());
    ASSERT_FALSE(made.isNull());
    expectLayerOfLevel(level.get(), made.get());
  }
}

TEST_F(TablesImport, LevelStatesColoursAndLinetypesReachTheLayer)
{
  // The fields hold raw DGN values as the level setters take them. The expected layer values are
  // worked out from the level afterwards, apart from the linetype, which depends on what the
  // drawing holds.
  struct Case
  {
    const char* name;
    bool displayed, frozen, plotted;
    OdUInt32 access, color, weight, style, transparency;
    const char* description;
  };
  // Each row mixes several edge cases. "Hidden" is off and half transparent with line code 0.
  // "Frozen" is locked by access 1, has colour 300 beyond the map, and alpha 0. "Plain" has access
  // 2, which does not lock, and line code 2, whose linetype is erased before the levels come.
  const Case cases[] = {
    {"Hidden", false, false, true, 0, 5, 3, 0, 0x02000080, "half seen"},
    {"Frozen", true, true, false, 1, 300, 11, 3, 0x02000000, ""},
    {"Plain", true, false, true, 2, 1, 31, 2, 0x020000FF, "plain"},
  };
  std::map<std::string, OdDgElementId> ids;
  for (const Case& c : cases)
  {
    const OdDgElementId id = addLevel(c.name);
    OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(id.openObject().get());
    level->setIsDisplayed(c.displayed);
    level->setFlagBit14(c.frozen);
    level->setIsPlotted(c.plotted);
    level->setElementAccess(c.access);
    level->setElementColorIndex(c.color);
    level->setElementLineWeight(c.weight);
    level->setElementLineStyleEntryId(c.style);
    level->setTransparency(c.transparency);
    level->setDescription(OdString(c.description));
    // The ids are kept by name because the levels are opened again after the import to compare
    // them with their layers.
    ids[c.name] = id;
  }
  DgnImportContextScope run(&importer, false);
  setColorIndexMapFromDatabase(dgn.get());
  // The linetypes DGN1 to DGN7 exist once the line-style step ran; DGN2 is
  // taken away again to see a missing one give no linetype.
  importLineStyles(importer, dgn.get(), drawing.get());
  OdDbSymbolTablePtr linetypes = OdDbSymbolTable::cast(drawing->getLinetypeTableId().openObject().get());
  const OdDbObjectId dgn3 = linetypes->getAt(L"DGN3");
  // A null id here would make the expectation for line code 3 the same as the one for a missing
  // linetype, and the test could pass without any linetype being found.
  ASSERT_FALSE(dgn3.isNull());
  // The erasing has to stand between the two import steps: the line-style step creates DGN2, and
  // the level step must then fail to find it.
  linetypes->getAt(L"DGN2").openObject(OdDb::kForWrite)->erase();
  importLevels(importer, dgn->getLevelTable().get(), drawing.get(), false, OdString());
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(ids[c.name].openObject().get());
    OdDbLayerTableRecordPtr made = openLayer(c.name);
    ASSERT_FALSE(made.isNull());
    expectLayerOfLevel(level.get(), made.get());
    // Code 0 gives the drawing's Continuous linetype, code 3 gives DGN3, and code 2 gives a null
    // id because DGN2 was erased.
    const OdDbObjectId expected = c.style == 0 ? drawing->getLinetypeContinuousId()
                                  : c.style == 3 ? dgn3
                                                 : OdDbObjectId();
    EXPECT_EQ(made->linetypeObjectId(), expected);
  }
  // These layers can be opened without a null check because the loop above has already asserted
  // that each one exists.
  EXPECT_EQ(openLayer("Frozen")->color().colorMethod(), OdCmEntityColor::kByColor);  // index above 255
  // Alpha 0 would hide the layer: it keeps its own transparency.
  EXPECT_TRUE(openLayer("Frozen")->transparency().isByLayer());
  // The alpha of "Hidden" is 128, so unlike "Frozen" it replaces the layer's own transparency.
  EXPECT_TRUE(openLayer("Hidden")->transparency().isByAlpha());
}

// Names are tried in steps: the plain level name, then the file's short name and an underscore in
// front of it, then a counter behind that. Both "Walls" and "site_Walls" are taken, so the first
// run must reach "site_Walls_1", while "Roof" is free and stays plain.
TEST_F(TablesImport, ClashingLevelsOfAReferencedFileGetTheFileNameAndACounter)
{
  // The folder is dropped at either kind of slash and the rest is cut at its first dot, so
  // "site.plan.dgn" gives "site" and not "site.plan".
  EXPECT_EQ(referenceFileShortName(L"C:\\work\\site.plan.dgn"), OdString(L"site"));
  EXPECT_EQ(referenceFileShortName(L"/data/ref"), OdString(L"ref"));
  EXPECT_EQ(referenceFileShortName(L"plain.dgn"), OdString(L"plain"));
  const OdDgElementId walls = addLevel("Walls"), roof = addLevel("Roof");
  addLayer("Walls");
  addLayer("site_Walls");
  DgnImportContextScope run(&importer, false);
  importLevels(importer, dgn->getLevelTable().get(), drawing.get(), true, L"C:\\work\\site.plan.dgn");
  EXPECT_EQ(importer.getImportedObjectId(walls), layer("site_Walls_1"));
  EXPECT_EQ(importer.getImportedObjectId(roof), layer("Roof"));
  // A second referenced file of the same name: the counter goes on.
  importLevels(importer, dgn->getLevelTable().get(), drawing.get(), true, L"C:\\work\\site.plan.dgn");
  // "Walls", "site_Walls" and "site_Walls_1" are now all taken, which leads to 2. "Roof" was made
  // by the first run, so it clashes for the first time and gets just the prefix. The importer's
  // map now answers with the layers of the latest run.
  EXPECT_EQ(importer.getImportedObjectId(walls), layer("site_Walls_2"));
  EXPECT_EQ(importer.getImportedObjectId(roof), layer("site_Roof"));
}

TEST_F(TablesImport, ABrokenLevelRecordIsPassedOverAndTheOthersCome)
{
  addLevel("Before");
  OdDgLevelTablePtr table = dgn->getLevelTable(kDgOpenForWrite);
  // Something that is no level among the levels.
  OdDgTextStyleTablePtr styles = dgn->getTextStyleTable(kDgOpenForWrite);
  // The id of the text style table becomes a child of the level table, so walking the children
  // meets an element that is not a level record.
  table->appendChildId(styles->elementId());
  addLevel("After");
  DgnImportContextScope run(&importer, false);
  EXPECT_NO_THROW(importLevels(importer, dgn->getLevelTable().get(), drawing.get(), false, OdString()));
  EXPECT_FALSE(layer("Before").isNull());
  // "After" stands behind the foreign element, so its layer shows that the loop carried on instead
  // of stopping there.
  EXPECT_FALSE(layer("After").isNull());
  // A skipped element must leave no entry in the importer's map, or later steps would take it for
  // an imported level.
  EXPECT_TRUE(importer.getImportedObjectId(styles->elementId()).isNull());
}

// An application record should keep its DGN handle in the drawing when that handle is free, and
// get another when it is taken. The test prepares both situations and then compares handles in
// both directions.
TEST_F(TablesImport, RegisteredApplicationsGetGeneratedNamesAndKeepFreeHandles)
{
  OdDgElementPtr table = dgn->getRegAppTable(kDgOpenForWrite);
  ASSERT_FALSE(table.isNull());
  // The run reserves the DGN handles before the drawing gets its own
  // objects; here the DGN side is moved past them instead.
  OdDgModelPtr model = OdDgModel::cast(dgn->getDefaultModelId().openObject().get());
  // Every line added uses up DGN handles until the DGN seed has passed the drawing's, so records
  // added later get handles the drawing is unlikely to hold. The bound of 5000 keeps the loop
  // finite should the seed not move.
  for (int i = 0; i < 5000 && dgn->getHandleSeed() <= OdUInt64(drawing->handseed()); ++i)
  {
    OdSmartPtr<OdDgLine3d> filler = OdDgLine3d::createObject();
    model->addElement(filler.get());
  }
  OdDbSymbolTablePtr apps = OdDbSymbolTable::cast(drawing->getRegAppTableId().openObject(OdDb::kForWrite).get());
  // With RegApp0 and RegApp1 taken, the generated name for the unnamed record must count on to
  // RegApp2.
  for (const char* name : {"RegApp0", "RegApp1"})
  {
    OdDbRegAppTableRecordPtr app = OdDbRegAppTableRecord::createObject();
    app->setName(OdString(name));
    apps->add(app.get());
  }
  struct Case
  {
    const char* dgnName;
    const char* drawingName;
    bool handleTaken;
  };
  // The three rows cover a generated name, a plain name, and a name with a colon, which a symbol
  // name may not contain and which becomes an underscore. Only the last asks for its handle to be
  // occupied.
  const Case cases[] = {
    {"", "RegApp2", false},
    {"MyApp", "MyApp", false},
    {"Other:App", "Other_App", true},
  };
  std::vector<OdDgElementId> ids;
  for (const Case& c : cases)
  {
    OdDgTableRecordPtr record = OdDgTableRecord::cast(table->addNewChild(OdDgRegAppTableRecord::desc()).get());
    ASSERT_FALSE(record.isNull());
    if (*c.dgnName)
      record->setName(OdString(c.dgnName));
    ids.push_back(record->elementId());
    // The blocker is needed only if no drawing object has that handle yet; adding a second object
    // under the same handle would not work.
    if (c.handleTaken && drawing->getOdDbObjectId(OdDbHandle(record->elementId().getHandle())).isNull())
    {
      // A drawing object already holds the handle.
      OdDbRegAppTableRecordPtr blocker = OdDbRegAppTableRecord::createObject();
      blocker->setName(L"Blocker");
      drawing->addOdDbObject(blocker.get(), OdDbObjectId::kNull, OdDbHandle(record->elementId().getHandle()));
      apps->add(blocker.get());
    }
  }
  // Which handles are free is read from the drawing: its own objects may
  // hold some of the small DGN handles already.
  std::vector<bool> free;
  // Read before the import, because afterwards the imported records hold these handles themselves
  // and none would look free.
  for (const OdDgElementId& id : ids)
    free.push_back(drawing->getOdDbObjectId(OdDbHandle(id.getHandle())).isNull());
  EXPECT_FALSE(free[2]);
  // Without at least one free handle, the comparison after the import would never test that a
  // handle is kept.
  EXPECT_TRUE(free[0] || free[1]) << "no free handle to keep";
  DgnImportContextScope run(&importer, false);
  importRegApps(importer, dgn.get(), drawing.get());
  for (std::size_t i = 0; i < ids.size(); ++i)
  {
    SCOPED_TRACE(cases[i].drawingName);
    const OdDbObjectId id = apps->getAt(OdString(cases[i].drawingName));
    ASSERT_FALSE(id.isNull());
    // The equality works both ways: a free handle must be kept, and a taken one must not be
    // claimed.
    EXPECT_EQ(id.handle() == OdDbHandle(ids[i].getHandle()), bool(free[i]));
  }
  // Names the drawing has already create nothing.
  const std::size_t count = apps->recordIds().size();
  // MyApp and Other_App are found by name and add nothing. The unnamed record has no name to be
  // found by, so it takes the next free number.
  importRegApps(importer, dgn.get(), drawing.get());
  EXPECT_EQ(apps->recordIds().size(), count + 1);  // only the unnamed one again, as RegApp3
}

// The cases run one after another on the same drawing, so a row can expect a value left by the row
// before it. Reordering the rows would change what they expect.
TEST_F(TablesImport, TheActiveSettingsBecomeTheDrawingsCurrentValues)
{
  const OdDgElementId walls = addLevel("Walls");
  // The header refers to the active level by entry id, not by element id, so the number is read
  // from the level record.
  const OdUInt32 wallsEntry = OdDgLevelTableRecord::cast(walls.openObject().get())->getEntryId();
  OdDgElementPtr header = dgn->getDesignFileHeaderId().openObject();
  ASSERT_FALSE(header.isNull());
  struct Case
  {
    const char* name;
    OdInt32 level, lineStyle, weight;
    const char* layer;     // the current layer afterwards
    const char* linetype;  // CELTYPE afterwards; empty: left as it was
  };
  // Level 9999 does not exist, so the current layer must stay "Walls" from the first row. In the
  // third row code 6 has no linetype because DGN6 is erased before the header is imported.
  const Case cases[] = {
    {"level and line code", OdInt32(wallsEntry), 2, 5, "Walls", "DGN2"},
    {"a level the table lacks", 9999, 0, 0, "Walls", "Continuous"},
    {"a line code without linetype", OdInt32(wallsEntry), 6, 31, "Walls", "Continuous"},
  };
  DgnImportContextScope run(&importer, false);
  setColorIndexMapFromDatabase(dgn.get());
  importLineStyles(importer, dgn.get(), drawing.get());
  OdDbSymbolTablePtr linetypes = OdDbSymbolTable::cast(drawing->getLinetypeTableId().openObject().get());
  linetypes->getAt(L"DGN6").openObject(OdDb::kForWrite)->erase();
  // The layers have to exist before importHeader runs, since the active level is expected to make
  // one of them current.
  importLevels(importer, dgn->getLevelTable().get(), drawing.get(), false, OdString());
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgHeaderSettings settings(header.get());
    // The setters report failure, and stopping here keeps a value that was never written from
    // being judged as a wrong import.
    ASSERT_TRUE(settings.setActiveLevelEntryId(c.level));
    ASSERT_TRUE(settings.setActiveLineStyleEntryId(c.lineStyle));
    ASSERT_TRUE(settings.setActiveLineWeight(c.weight));
    importHeader(importer, dgn.get(), drawing.get());
    EXPECT_EQ(drawing->getCLAYER(), layer(c.layer));
    EXPECT_EQ(drawing->headerText("$CELTYPE"), OdString(c.linetype));
    EXPECT_EQ(drawing->headerInt("$CELWEIGHT", -99), convertLineWeight(c.weight));
  }
  // The default level's layer is 0: an active default level makes 0 current.
  OdDgHeaderSettings(header.get()).setActiveLevelEntryId(64);
  importHeader(importer, dgn.get(), drawing.get());
  EXPECT_EQ(drawing->getCLAYER(), drawing->getLayerZeroId());
}

TEST_F(TablesImport, TextStylesAreNamedSizedUpdatedAndKeepFreeHandles)
{
  OdDgFontTablePtr fonts = dgn->getFontTable(kDgOpenForWrite);
  // Styles refer to a font by number, so the font is added first and the number is read back from
  // the stored record.
  auto addFont = [&](const wchar_t* name, OdUInt32 type) {
    OdDgFontTableRecordPtr font = OdDgFontTableRecord::createObject();
    font->setName(OdString(name));
    font->setType(type);
    return OdDgFontTableRecord::cast(fonts->add(font.get()).openObject().get())->getNumber();
  };
  const OdUInt32 trueType = addFont(L"DejaVu Sans", 2), shx = addFont(L"simplex", 1);
  OdSmartPtr<OdDgTextStyleTable> table = dgn->getTextStyleTable(kDgOpenForWrite);
  // Unnamed styles cannot go through the table's add: appended as a file
  // may hold them, under a chosen handle.
  auto addStyle = [&](const wchar_t* name, OdUInt32 font, bool bold, bool italic, OdUInt64 handle) {
    OdDgTextStyleTableRecordPtr style = OdDgTextStyleTableRecord::createObject();
    if (name)
      style->setName(OdString(name));
    // Passing the handle in fixes which one the style gets, which the test needs to set up free
    // and occupied handles on purpose. The record is then linked into the table in a separate
    // step.
    dgn->addElement(style.get(), handle, table->elementId());
    odDgAppendTableRecord(table.get(), style.get());
    style->setFontEntryId(font);
    style->setHeight(2.0);
    style->setWidth(3.0);
    style->setBoldFlag(bold);
    style->setItalicFlag(italic);
    return style->elementId();
  };
  // The drawing holds a style of the first name and an object under the
  // second style's handle.
  OdDbTextStyleTableRecordPtr existing = OdDbTextStyleTableRecord::createObject();
  existing->setName(L"Notes");
  // With 0 there is no particular handle to keep; the id is remembered to prove later that this
  // record was updated and not replaced.
  const OdDbObjectId notes = addRecordKeepingHandle(drawing.get(), drawing->getTextStyleTableId(), existing.get(), 0);
  // The blocking object is a layer on purpose: handles are unique across the whole drawing, so an
  // object of another kind occupies one just as well as a text style would.
  OdDbLayerTableRecordPtr squatter = OdDbLayerTableRecord::createObject();
  squatter->setName(L"Squatter");
  addRecordKeepingHandle(drawing.get(), drawing->getLayerTableId(), squatter.get(), 0x6002);
  ASSERT_EQ(squatter->objectId().handle(), OdDbHandle(0x6002));

  struct Case
  {
    const wchar_t* name;  // null: unnamed
    OdUInt32 font;
    bool bold, italic;
    OdUInt64 handle;
    const wchar_t* drawingName;
    bool keepsHandle;
  };
  // Unnamed styles are named from their font and marks: "Style-", the font name, then "-B", "-I"
  // or "-BI" as set. Bold and italic with DejaVu Sans give "Style-DejaVu Sans-BI", while the same
  // flags with simplex add nothing. Font number 9999 is in no font table.
  const Case cases[] = {
    {L"Notes", shx, false, false, 0x6001, L"Notes", false},  // updates the drawing's own
    {L"Plain", trueType, false, false, 0x6003, L"Plain", true},
    {nullptr, trueType, true, true, 0x6004, L"Style-DejaVu Sans-BI", true},
    {nullptr, trueType, false, true, 0x6005, L"Style-DejaVu Sans-I", true},
    {nullptr, shx, true, true, 0x6006, L"Style-simplex", true},  // SHX fonts have no style marks
    {nullptr, 9999, false, false, 0x6007, nullptr, false},         // no font: no style
    // Handle taken: a new one, drawn from past the DGN handles as the run's
    // reservation would, so last here.
    {L"Titles", trueType, true, false, 0x6002, L"Titles", false},
  };
  std::vector<OdDgElementId> ids;
  for (const Case& c : cases)
  {
    ids.push_back(addStyle(c.name, c.font, c.bold, c.italic, c.handle));
    ASSERT_EQ(ids.back().getHandle(), c.handle);
  }
  OdDgModelPtr model = OdDgModel::cast(dgn->getDefaultModelId().openObject().get());
  ASSERT_FALSE(model.isNull());
  // Heights in the DGN are in UORs, so a stored height of 2.0 must appear in the drawing as 2.0
  // times this factor.
  const double factor = model->convertUORsToWorkingUnits(1.0);

  DgnImportContextScope run(&importer, false);
  importTextStyles(importer, dgn.get(), drawing.get());
  OdDbSymbolTablePtr styles = OdDbSymbolTable::cast(drawing->getTextStyleTableId().openObject().get());
  for (std::size_t i = 0; i < ids.size(); ++i)
  {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    const OdDbObjectId mapped = importer.getImportedObjectId(ids[i]);
    if (!c.drawingName)
    {
      EXPECT_TRUE(mapped.isNull());
      continue;
    }
    ASSERT_EQ(mapped, styles->getAt(OdString(c.drawingName)));
    // "Notes" does not keep 0x6001 because the drawing's own record stays, and "Titles" does not
    // keep 0x6002 because the layer holds it.
    EXPECT_EQ(mapped.handle() == OdDbHandle(c.handle), c.keepsHandle);
    OdDbTextStyleTableRecordPtr style = OdDbTextStyleTableRecord::cast(mapped.openObject().get());
    OdGiTextStyle gi;
    // The width factor and font file to expect are taken from the DGN style's own conversion, so
    // the test does not repeat how they are derived.
    OdDgTextStyleTableRecord::cast(ids[i].openObject().get())->getGiTextStyle(gi);
    EXPECT_NEAR(style->textSize(), 2.0 * factor, 1e-12);
    EXPECT_NEAR(style->xScale(), gi.xScale(), 1e-12);
    // An SHX style is identified by its font file, a TrueType style by its typeface with the bold
    // and italic flags, so each kind is compared by what defines it.
    if (c.font == shx)
      EXPECT_EQ(style->fileName(), gi.fileName());
    else
    {
      OdString typeface;
      bool bold = false, italic = false;
      int charset = 0, pitch = 0;
      style->font(typeface, bold, italic, charset, pitch);
      EXPECT_EQ(typeface, OdString(L"DejaVu Sans"));
      EXPECT_EQ(bold, c.bold);
      EXPECT_EQ(italic, c.italic);
    }
  }
  EXPECT_EQ(importer.getImportedObjectId(ids[0]), notes);  // no second "Notes"

  // The active style: its height in drawing units, its name as TEXTSTYLE;
  // a height of 0 leaves TEXTSIZE alone.
  struct ActiveCase
  {
    double height;
    double textSize;
  };
  // The order matters: height 0 must leave the size set by the row before, and 5.0 then shows that
  // the size still follows a real height.
  const ActiveCase actives[] = {{2.0, 2.0 * factor}, {0.0, 2.0 * factor}, {5.0, 5.0 * factor}};
  for (const ActiveCase& a : actives)
  {
    SCOPED_TRACE(a.height);
    OdDgTextStyleTableRecordPtr active = OdDgTextStyleTableRecord::cast(ids[1].openObject().get());
    active->setHeight(a.height);
    table->setDefaultStyle(active.get());
    // TEXTSIZE is checked before importHeader, as the text style step sets it, while the current
    // style's name is checked after the header step.
    importTextStyles(importer, dgn.get(), drawing.get());
    EXPECT_NEAR(drawing->getTEXTSIZE(), a.textSize, 1e-12);
    importHeader(importer, dgn.get(), drawing.get());
    EXPECT_EQ(drawing->headerText("$TEXTSTYLE"), OdString(L"Plain"));
  }
}

TEST_F(TablesImport, TheDrawingsLevelsAndTextStylesComeWithTheirSettings)
{
  if (dgntest::v8TestFiles().empty())
    GTEST_SKIP() << "no test data";
  // Named levels as measured on the drawings.
  const std::map<std::string, std::size_t> measured = {{"leader.dgn", 7}, {"problem_dims.dgn", 120}};
  int checked = 0, figures = 0;
  // Each file gets its own drawing and importer, so names and mappings from one file cannot
  // satisfy the checks of the next.
  dgntest::forEachV8Database(services, [&](OdDgDatabasePtr& db, const std::string& path) {
    SCOPED_TRACE(path);
    OdDbDatabasePtr target = drawingServices.createDatabase();
    DgnImporter host;
    DgnImportContextScope run(&host, false);
    setColorIndexMapFromDatabase(db.get());
    // The order is part of the setup: the levels look up linetypes made by the line-style step,
    // and the header makes current a layer made by the level step.
    importTextStyles(host, db.get(), target.get());
    importLineStyles(host, db.get(), target.get());
    importLevels(host, db->getLevelTable().get(), target.get(), false, OdString());
    importHeader(host, db.get(), target.get());
    OdDbSymbolTablePtr layers = OdDbSymbolTable::cast(target->getLayerTableId().openObject().get());
    std::size_t named = 0;
    for (const OdDgElementId& id : db->getLevelTable()->childIds())
    {
      OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(id.openObject().get());
      if (level.isNull() || id.isErased() || level->getName().isEmpty())
        continue;
      ++named;
      // A level called "default" in any letter case stands for layer 0. Other names are looked up
      // as repaired for the drawing, since a level name may hold characters a layer name may not.
      const OdString name = level->getName().iCompare(L"default") == 0 ? OdString(L"0")
                                                                        : repairedSymbolName(level->getName(), target.get());
      const OdDbObjectId made = host.getImportedObjectId(id);
      EXPECT_EQ(made, layers->getAt(name));
      OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::cast(made.openObject().get());
      ASSERT_FALSE(layer.isNull());
      expectLayerOfLevel(level.get(), layer.get());
    }
    // When the path has no slash, rfind gives npos, and adding 1 wraps to 0, so the whole path is
    // taken as the file name.
    const std::string file = path.substr(path.rfind('/') + 1);
    if (measured.count(file))
    {
      EXPECT_EQ(named, measured.at(file));
      ++figures;
    }
    if (file == "REFERENCE.dgn")
    {
      EXPECT_FALSE(layers->getAt(L"ELLIPSE").isNull());
      ++figures;
    }
    // The active level's layer is current when the level has one.
    const OdDgElementId active = db->getLevelTable()->getAt(OdUInt32(db->getActiveLevelEntryId()));
    if (!host.getImportedObjectId(active).isNull())
      EXPECT_EQ(target->getCLAYER(), host.getImportedObjectId(active));
    // Every text style of the file stands in the drawing with its size.
    OdDgModelPtr unitModel = OdDgModel::cast(db->getDefaultModelId().openObject().get());
    const double factor = unitModel.isNull() ? 1.0 : unitModel->convertUORsToWorkingUnits(1.0);
    OdDgTextStyleTablePtr texts = db->getTextStyleTable();
    // The active style's height sets the drawing's text size.
    OdDgTextStyleTableRecordPtr activeStyle = texts->getDefaultStyle();
    // A height of practically zero sets no text size, so there would be nothing to compare.
    if (!activeStyle.isNull() && std::fabs(activeStyle->getHeight()) > 1e-10 && !unitModel.isNull())
      EXPECT_NEAR(target->getTEXTSIZE(), activeStyle->getHeight() * factor,
                  1e-9 * std::max(1.0, target->getTEXTSIZE()));
    // Styles whose names repair alike share one drawing style, which the
    // last of them sets.
    std::map<OdDbObjectId, OdGiTextStyle> last;
    for (const OdDgElementId& id : texts->childIds())
    {
      OdDgTextStyleTableRecordPtr style = OdDgTextStyleTableRecord::cast(id.openObject().get());
      if (style.isNull() || id.isErased() || style->getName().isEmpty())
        continue;
      const OdDbObjectId made = host.getImportedObjectId(id);
      ASSERT_FALSE(made.isNull()) << OdAnsiString(style->getName()).c_str();
      // Each later style overwrites the entry of an earlier one that shares its drawing style, so
      // after the loop the map holds the settings that must have won. That is why the comparison
      // waits for a second loop.
      style->getGiTextStyle(last[made]);
    }
    for (const auto& entry : last)
    {
      const OdGiTextStyle& gi = entry.second;
      OdDbTextStyleTableRecordPtr record = OdDbTextStyleTableRecord::cast(entry.first.openObject().get());
      ASSERT_FALSE(record.isNull());
      const double size = gi.textSize() * factor;
      // The tolerance grows with the size: for a size of 5000 it is 5e-6, and below 1 it stays at
      // 1e-9.
      EXPECT_NEAR(record->textSize(), size, 1e-9 * std::max(1.0, std::fabs(size)));
      EXPECT_EQ(record->isVertical(), gi.isVertical());
      EXPECT_EQ(record->isBackwards(), gi.isBackward());
      EXPECT_EQ(record->isUpsideDown(), gi.isUpsideDown());
      OdString typeface;
      bool bold = false, italic = false;
      int charset = 0, pitch = 0;
      record->font(typeface, bold, italic, charset, pitch);
      EXPECT_EQ(typeface, gi.typeface());
      // An empty typeface means the style is defined by its font file, so the file name is
      // compared instead.
      if (gi.typeface().isEmpty())
        EXPECT_EQ(record->fileName(), gi.fileName());
    }
    // A failed ASSERT leaves only this callback, so a file counts here only if its checks ran to
    // the end.
    ++checked;
  });
  EXPECT_GT(checked, 10);
  // Two files with measured level counts and REFERENCE.dgn make three; fewer means one of them was
  // absent or broke off early.
  EXPECT_EQ(figures, 3) << "a drawing with measured figures was not read";
}
