// The symbology of DGN elements carried onto drawing entities: colours by
// the colour map, layers by the created-object registry, transparency,
// visibility by flag, level mask and view switches, linetypes and their
// scales, line-style extended data and application names; then the real
// drawings, whose elements are checked against what their records say.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "DgnImport.h"
#include "../dgn_testkit/DgSharedCellBuild.h"
#include "../dgn_testkit/DgnV8TestFiles.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymUtil.h"
#include "OdDbSymbolTableRecord.h"
#include "cells/DgCellHeaderElements.h"
#include "storage/DgElementIterator.h"
#include "OdError.h"
#include "OdRxObjectImpl.h"
#include "database/DgDatabase.h"
#include "elements/DgElementXData.h"
#include "database/DgHostAppServices.h"
#include "geometry/DgColorTableElement.h"
#include "geometry/DgLinearElements.h"
#include "levels/DgLevelClasses.h"
#include "levels/DgLevelTable.h"
#include "linestyles/DgTableRecordClasses.h"
#include "module/DgModule.h"
#include "tables/DgTables.h"
#include "text/DgTextElements.h"

using namespace TD_DGN_IMPORT;

namespace
{
// Turns the outcome of a call into one number that test tables can hold: the code of the OdError
// that f throws, or -1 when it returns normally. An exception of another type is not caught here
// and reaches the test framework.
int errorOf(const std::function<void()>& f)
{
  try
  {
    f();
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  return -1;
}

// Gives each test its own DGN database, its own drawing and one pushed import context, so colour
// maps, masks and registrations made on the context start afresh. The conversion calls take few
// arguments and read the rest from that current context and from the scopes a test opens.
class Symbology : public ::testing::Test
{
protected:
  void SetUp() override
  {
    dgn = services->createDatabase();
    dgn->initialize();
    // A fatal failure in SetUp makes the framework skip the test body but still run TearDown, so
    // the bodies can use the model without testing it for null.
    model = OdDgModel::cast(dgn->getDefaultModelId().openObject().get());
    ASSERT_FALSE(model.isNull());
    drawing = OdDbDatabase::createObject();
    pushImportContext(&importer, false);
  }
  void TearDown() override
  {
    // Pops by depth instead of once, because a test may already have popped the context pushed in
    // SetUp. This has to happen before the fixture's members are destroyed, since the context was
    // given the address of the importer member.
    while (importContextDepth() > 0)
      popImportContext();
  }

  // The target line is appended to model space before it is returned, so it belongs to the drawing
  // whose layers and linetypes the conversion has to look up. Table-driven tests ask for a new one
  // per row, so nothing set by one row is left on the entity of the next.
  OdDbEntityPtr entity()
  {
    OdDbLinePtr line = OdDbLine::createObject();
    OdDbBlockTableRecordPtr space = drawing->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
    space->appendOdDbEntity(line.get());
    return line;
  }
  // The element is put into the model first and gets its properties from the caller afterwards.
  // Being owned by a model matters to the scale tests, where the owning model's annotation scale
  // is what is looked up.
  OdSmartPtr<OdDgLine3d> line()
  {
    OdSmartPtr<OdDgLine3d> l = OdDgLine3d::createObject();
    model->addElement(l.get());
    return l;
  }
  // The record handed back is opened again through the id that the table returned, so callers
  // change the level stored in the database and can use its element id and entry id straight away.
  OdDgLevelTableRecordPtr addLevel(const char* name)
  {
    OdDgLevelTablePtr table = dgn->getLevelTable(kDgOpenForWrite);
    OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(odDgCreateLevelRecord(OdString(name), 0).get());
    const OdDgElementId id = table->add(level.get());
    return OdDgLevelTableRecord::cast(id.openObject().get());
  }
  OdDbObjectId addLayer(const char* name)
  {
    OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
    layer->setName(OdString(name));
    OdDbSymbolTablePtr table = drawing->getLayerTableId().safeOpenObject(OdDb::kForWrite);
    return table->add(layer.get());
  }
  OdDbObjectId addLinetype(const OdString& name)
  {
    OdDbLinetypeTableRecordPtr lt = OdDbLinetypeTableRecord::createObject();
    lt->setName(name);
    OdDbSymbolTablePtr table = drawing->getLinetypeTableId().safeOpenObject(OdDb::kForWrite);
    return table->add(lt.get());
  }
  // Stands for the import step that makes a drawing object from a DGN record: it records created
  // as the one object made for dgnId. Layers, custom linetypes and materials are all found through
  // this registry, so a record left out here counts as not converted.
  void registerAs(const OdDgElementId& dgnId, const OdDbObjectId& created)
  {
    OdDgnImportPathData record;
    record.objectIds.push_back(created);
    registerCreatedObjects(dgnId, record);
  }
  // Makes a line style and enters it in both the database and the line-style table, which gives it
  // the entry id that elements refer to. ownScale goes into flag B7, the flag that decides in the
  // scale test whether the model scale applies to the style.
  OdDgLineStyleTableRecordPtr addLineStyle(const char* name, bool ownScale)
  {
    OdDgLineStyleTableRecordPtr style = OdDgLineStyleTableRecord::createObject();
    style->setName(OdString(name));
    dgn->addElement(style.get(), 0);
    OdDgLineStyleTablePtr table = dgn->getLineStyleTable(kDgOpenForWrite);
    // An EXPECT is needed here, because the ASSERT macros return without a value and do not
    // compile in a function that returns a pointer.
    EXPECT_EQ(table->add(style.get()), eOk);
    style->setFlagB7(ownScale);
    return style;
  }
  OdCmEntityColor paletteColor(OdUInt32 index) { return OdDgColorTable::lookupTrueColor(dgn, index); }

  // Members are built in this order and destroyed in reverse. The module scope therefore exists
  // before the initialiser of services calls the library, and it outlives the databases declared
  // below it.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr dgn;
  OdDgModelPtr model;
  OdDbDatabasePtr drawing;
  DgnImporter importer;
};

TEST_F(Symbology, ColourIndexesBecomeColourNumbersOnlyWhenTheMapIsExact)
{
  DgnImportContext* c = currentImportContext();
  // The first field of an entry is the drawing colour number and the last marks the entry as
  // inexact. The numbers 11, 12 and 13 differ from their indexes, so an index copied without the
  // map would not pass for a mapped one.
  c->colorIndexMap[5] = DgnColorMapEntry{11, 0, false};
  c->colorIndexMap[6] = DgnColorMapEntry{12, 0, true};
  c->colorIndexMap[300] = DgnColorMapEntry{13, 0, false};
  struct Case
  {
    OdUInt32 index;
    bool trueColours;
    OdCmEntityColor::ColorMethod method;
    OdInt16 aci; // for kByACI
  } cases[] = {
      {0xFFFFFFFF, false, OdCmEntityColor::kByLayer, 0},
      {0xFFFFFFFE, false, OdCmEntityColor::kByBlock, 0},
      {0xFFFFFFFF, true, OdCmEntityColor::kByLayer, 0},
      {5, false, OdCmEntityColor::kByACI, 11},
      {6, false, OdCmEntityColor::kByColor, 0}, // inexact entry
      {7, false, OdCmEntityColor::kByColor, 0}, // no entry
      {5, true, OdCmEntityColor::kByColor, 0},  // true colours asked for
      {300, false, OdCmEntityColor::kByColor, 0}, // extended colours stay true colours, even with an entry
  };
  // Compares a result with the palette colour of the same database channel by channel, after
  // checking that it is a true colour at all.
  auto expectRgb = [&](const OdCmEntityColor& color, OdUInt32 index) {
    const OdCmEntityColor expected = paletteColor(index);
    EXPECT_TRUE(color.isByColor());
    EXPECT_EQ(color.red(), expected.red());
    EXPECT_EQ(color.green(), expected.green());
    EXPECT_EQ(color.blue(), expected.blue());
  };
  for (const Case& k : cases)
  {
    SCOPED_TRACE(testing::Message() << k.index << " true " << k.trueColours);
    // The switch is set in every row because it keeps its value between calls. Index 5 appears
    // with both settings: off it becomes colour number 11, on it becomes its palette colour in
    // spite of the exact entry.
    setConvertColorIndicesToTrueColors(k.trueColours);
    OdCmColor color;
    convertDgnColor(dgn, color, k.index);
    // Fatal on purpose of the checks below: the colour number or the channels mean something only
    // once the method is the expected one.
    ASSERT_EQ(color.colorMethod(), OdUInt8(k.method));
    if (k.method == OdCmEntityColor::kByACI)
      EXPECT_EQ(color.colorIndex(), OdUInt16(k.aci));
    if (k.method == OdCmEntityColor::kByColor)
      expectRgb(color.entityColor(), k.index);
  }
  // Without an import every palette colour is its true colour.
  popImportContext();
  // Index 5 gave number 11 while the context was there and the true-colour switch was off, as the
  // last row left it. A true colour now shows that the map went away with its context.
  OdCmColor outside;
  convertDgnColor(dgn, outside, 5);
  expectRgb(outside.entityColor(), 5);
}

TEST_F(Symbology, SharedCellColourOverrideWinsOverTheLevelOverride)
{
  // Three colours compete: the element's own 1, the level's override 2 and the shared cell's 4.
  // Only 4 has an exact map entry, so either of the others would come out as a true colour and
  // already miss the test for a colour number.
  currentImportContext()->colorIndexMap[4] = DgnColorMapEntry{4, 0, false};
  OdDgLevelTableRecordPtr level = addLevel("Walls");
  level->setUseOverrideColor(true);
  level->setOverrideColorIndex(2);
  OdSmartPtr<OdDgLine3d> l = line();
  l->setLevelId(level->elementId(), false);
  l->setColorIndex(1, false);
  OdDgnImportViewFlags flags;
  flags.setLevelSymbology(true);
  // Both scopes act through the state that the conversion reads, so they have to be named
  // variables that live until after the call. A temporary would end at its semicolon and the
  // override would be gone.
  DgnViewFlagsScope view(flags);
  DgnSharedCellOverridesScope overrides;
  overrides.overrideColor(4);
  OdDbEntityPtr e = entity();
  applyElementSymbology(l.get(), e.get());
  ASSERT_TRUE(e->entityColor().isByACI());
  EXPECT_EQ(e->entityColor().colorIndex(), 4);
}

TEST_F(Symbology, LevelOverridesApplyOnlyWithLevelSymbologyOn)
{
  // Both candidate colours get exact entries, so the result can be compared by number whichever of
  // the two wins.
  currentImportContext()->colorIndexMap[2] = DgnColorMapEntry{2, 0, false};
  currentImportContext()->colorIndexMap[3] = DgnColorMapEntry{3, 0, false};
  OdDgLevelTableRecordPtr level = addLevel("Doors");
  level->setUseOverrideColor(true);
  level->setOverrideColorIndex(2);
  level->setUseOverrideLineWeight(true);
  level->setOverrideLineWeight(12);
  OdSmartPtr<OdDgLine3d> l = line();
  l->setLevelId(level->elementId(), false);
  l->setColorIndex(3, false);
  l->setLineWeight(1, false);
  // The same element is converted with the switch off and on. Off, it keeps its own colour 3 and
  // weight 1; on, the level imposes 2 and 12.
  for (bool on : {false, true})
  {
    SCOPED_TRACE(on);
    OdDgnImportViewFlags flags;
    flags.setLevelSymbology(on);
    DgnViewFlagsScope view(flags);
    OdDbEntityPtr e = entity();
    applyElementSymbology(l.get(), e.get());
    EXPECT_EQ(e->entityColor().colorIndex(), on ? 2 : 3);
    EXPECT_EQ(e->lineWeight(), convertLineWeight(on ? 12 : 1));
    EXPECT_EQ(getElementColor(l.get()).colorIndex(), on ? 2 : 3);
    // The first argument is the colour to fall back on: 9 comes back unchanged while level
    // symbology is off, and the level's 2 replaces it when it is on.
    EXPECT_EQ(getLevelOverrideColor(9, level->elementId()), on ? 2u : 9u);
  }
}

TEST_F(Symbology, LayersComeFromTheRegistryOrLayerZero)
{
  OdDgLevelTableRecordPtr mapped = addLevel("Mapped");
  OdDgLevelTableRecordPtr unmapped = addLevel("Unmapped");
  const OdDbObjectId layer = addLayer("Mapped");
  // Having a layer of the same name is not what links level and layer; this registration is. The
  // level without one falls to layer zero.
  registerAs(mapped->elementId(), layer);
  struct Case
  {
    OdDgLevelTableRecord* level;
    bool overrideLevel;
    OdDbObjectId expected;
  } cases[] = {
      {mapped.get(), false, layer},
      {mapped.get(), true, drawing->getLayerZeroId()},
      {unmapped.get(), false, drawing->getLayerZeroId()},
  };
  for (const Case& k : cases)
  {
    SCOPED_TRACE(testing::Message() << k.level->getName() << " " << k.overrideLevel);
    OdSmartPtr<OdDgLine3d> l = line();
    l->setLevelId(k.level->elementId(), false);
    // The scope is opened anew in each row, so the level override of the second row has ended
    // before the third row runs. With the override on, even a level that has a registered layer
    // gives layer zero.
    DgnSharedCellOverridesScope overrides;
    if (k.overrideLevel)
      overrides.overrideLevel();
    OdDbEntityPtr e = entity();
    applyElementSymbology(l.get(), e.get());
    EXPECT_EQ(e->layerId(), k.expected);
  }
}

// The vertices and the sequence end of an old-style polyline are entities
// of their own in the file: they take every property the polyline takes,
// also when a later step of the transfer fails.
TEST_F(Symbology, ThePartsOfAnOldStylePolylineTakeItsProperties)
{
  OdDgLevelTableRecordPtr level = addLevel("Walls");
  const OdDbObjectId layer = addLayer("Walls");
  registerAs(level->elementId(), layer);
  // Only the linetype of line code 3 exists in the drawing. Line code 5 in the second row finds no
  // DGN5, which makes the transfer throw.
  const OdDbObjectId dgn3 = addLinetype(L"DGN3");
  struct Case
  {
    const char* what;
    OdInt32 style;
    int error; // -1: none
  } cases[] = {
      {"complete", 3, -1},
      {"line code without its linetype", 5, eInvalidSymbolTableName},
  };
  for (const Case& k : cases)
  {
    SCOPED_TRACE(k.what);
    OdSmartPtr<OdDgLine3d> l = line();
    l->setLevelId(level->elementId(), false);
    l->setColorIndex(3);
    l->setLineWeight(5);
    l->setLineStyleEntryId(k.style, false);
    OdDb3dPolylinePtr polyline = OdDb3dPolyline::createObject();
    OdDbBlockTableRecordPtr space = drawing->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
    // The polyline joins the drawing before its vertices are appended, since the checks below
    // reach the vertices and the sequence end through their object ids.
    space->appendOdDbEntity(polyline.get());
    for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 1), OdGePoint3d(1, 1, 3)})
    {
      OdDb3dPolylineVertexPtr vertex = OdDb3dPolylineVertex::createObject();
      vertex->setPosition(p);
      polyline->appendVertex(vertex.get());
    }
    // In the failing row the error is caught here and the test goes on, because the layer and
    // colour set before the throw must have reached the parts as well.
    EXPECT_EQ(errorOf([&] { applyElementSymbology(l.get(), polyline.get()); }), k.error);
    ASSERT_EQ(polyline->layerId(), layer);
    // If the polyline had kept a by-layer colour, parts that were never touched could agree with
    // it by default and the comparison below would prove little.
    ASSERT_FALSE(polyline->entityColor().isByLayer());
    OdDbObjectIdArray parts = polyline->vertexIds();
    ASSERT_EQ(parts.size(), 3u);
    // The sequence end is not among the vertex ids, so it is added by hand: three vertices and one
    // end make four parts to compare.
    parts.append(polyline->sequenceEnd());
    for (const OdDbObjectId& id : parts)
    {
      OdDbEntityPtr part = OdDbEntity::cast(id.openObject().get());
      ASSERT_FALSE(part.isNull());
      EXPECT_EQ(part->layerId(), layer);
      EXPECT_EQ(part->entityColor(), polyline->entityColor());
      EXPECT_EQ(part->lineWeight(), polyline->lineWeight());
      EXPECT_EQ(part->linetypeId(), polyline->linetypeId());
      EXPECT_EQ(part->linetypeScale(), polyline->linetypeScale());
      EXPECT_EQ(part->visibility(), polyline->visibility());
    }
    // After the failing row the linetype is compared only between the parts and the polyline, as
    // no particular linetype can be expected there.
    if (k.error < 0)
      EXPECT_EQ(polyline->linetypeId(), dgn3);
  }
}

TEST_F(Symbology, TransparencyByAlphaOnlyWhenNotOpaque)
{
  struct Case
  {
    // In the serialised form the top byte is the method, 2 meaning by alpha, and the low byte is
    // the alpha. So 0x02000080 is alpha 128, while 0x020000FF is alpha 255, which is opaque and
    // leaves the entity by layer.
    OdUInt32 element;
    OdUInt32 expected; // serialised drawing transparency, 0 by layer
  } cases[] = {
      {0x020000FF, 0},          // opaque by alpha: by layer
      {0x01000080, 0},          // another method: by layer
      {0x02000080, 0x02000080}, // layer without alpha: the element's
      {0x02000000, 0x02000000}, // fully clear stays clear
  };
  for (const Case& k : cases)
  {
    SCOPED_TRACE(testing::Message() << std::hex << k.element);
    OdSmartPtr<OdDgLine3d> l = line();
    l->setTransparency(k.element);
    OdDbEntityPtr e = entity();
    applyElementSymbology(l.get(), e.get());
    EXPECT_EQ(e->transparency().serializeOut(), k.expected);
  }
  // On a layer with an alpha of its own the two alphas multiply.
  const struct
  {
    // The product is divided by 255 and cut off, not rounded: 128 * 100 / 255 is 50.2 and gives
    // 50, 200 * 200 / 255 is 156.9 and gives 156, and an opaque layer, 255, leaves the element's
    // 128 as it is.
    OdUInt8 layerAlpha, elementAlpha, expected;
  } layered[] = {{128, 100, 50}, {200, 200, 156}, {255, 128, 128}};
  for (const auto& k : layered)
  {
    SCOPED_TRACE(testing::Message() << int(k.layerAlpha) << " " << int(k.elementAlpha));
    // The layer's alpha goes into the name because all rows share one level table and one layer
    // table. The rows need different layer alphas for their names to stay unique.
    OdDgLevelTableRecordPtr level = addLevel(("Glass" + std::to_string(k.layerAlpha)).c_str());
    const OdDbObjectId layerId = addLayer(("Glass" + std::to_string(k.layerAlpha)).c_str());
    OdCmTransparency alpha;
    // The layer's alpha has to be in place before the element is converted, since the
    // multiplication reads it from the layer the level was registered to.
    alpha.serializeIn((2u << 24) | k.layerAlpha);
    OdDbLayerTableRecordPtr layer = layerId.safeOpenObject(OdDb::kForWrite);
    layer->setTransparency(alpha);
    registerAs(level->elementId(), layerId);
    OdSmartPtr<OdDgLine3d> l = line();
    l->setLevelId(level->elementId(), false);
    l->setTransparency((2u << 24) | k.elementAlpha);
    OdDbEntityPtr e = entity();
    applyElementSymbology(l.get(), e.get());
    EXPECT_EQ(e->transparency().serializeOut(), (2u << 24) | k.expected);
  }
}

TEST_F(Symbology, LinetypesByLineStyle)
{
  const OdDbObjectId dgn3 = addLinetype(L"DGN3");
  OdDgLineStyleTableRecordPtr custom = addLineStyle("Custom", false);
  OdDgLineStyleTableRecordPtr plain = addLineStyle("Plain", false);
  const OdDbObjectId customLinetype = addLinetype(L"Custom");
  const OdDbObjectId dgnContinuous = addLinetype(L"Continuous_DGN");
  registerAs(custom->elementId(), customLinetype);
  registerAs(plain->elementId(), dgnContinuous);
  // Tells the importer which linetype stands for the DGN continuous style. The width rule hangs on
  // this id: a style that leads to it gives the drawing's ordinary continuous linetype unless the
  // element carries a width.
  importer.setDgnContinuousLinetypeId(dgnContinuous);

  struct Case
  {
    OdUInt32 style;
    // Only three values are used: 0 leaves the element without modifiers, 0xC makes a tapered
    // width from 0.5 to 1.0, and 0x4 makes a constant width of 0.5.
    OdUInt32 widthFlags; // modifiers of the curve
    OdDbObjectId expected;
  } cases[] = {
      {0, 0, drawing->getLinetypeContinuousId()},
      {3, 0, dgn3},
      {0x7FFFFFFF, 0, drawing->getLinetypeByLayerId()},
      {0x7FFFFFFE, 0, drawing->getLinetypeByBlockId()},
      {custom->getEntryId(), 0, customLinetype},
      {custom->getEntryId() + 1000, 0, drawing->getLinetypeContinuousId()}, // not in the table
      {plain->getEntryId(), 0, drawing->getLinetypeContinuousId()},         // DGN continuous without width
      {plain->getEntryId(), 0x4, dgnContinuous},                            // one width
      {plain->getEntryId(), 0xC, dgnContinuous},                            // tapered width
  };
  // A curve and a shared cell reference both carry modifiers of their own.
  for (const Case& k : cases)
    for (const bool reference : {false, true})
    {
      // Each row runs twice because the modifiers are read from two different kinds of element,
      // and the style and width rules must give the same linetype for both.
      SCOPED_TRACE(testing::Message() << std::hex << k.style << " " << k.widthFlags
                                      << (reference ? " shared cell reference" : " line"));
      OdGiDgLinetypeModifiers m;
      if (k.widthFlags)
      {
        m.setWidthFlag(true);
        m.setWidthMode(k.widthFlags == 0xC ? OdGiDgLinetypeModifiers::kLsWidthTapered
                                           : OdGiDgLinetypeModifiers::kLsWidthConstant);
        m.setStartWidth(0.5);
        m.setEndWidth(k.widthFlags == 0xC ? 1.0 : 0.5);
      }
      OdSmartPtr<OdDgGraphicsElement> element;
      if (reference)
      {
        OdDgSharedCellReferencePtr r = dgntest::addSharedCellReference(*dgn, *model, L"Cell");
        r->setLineStyleEntryId(static_cast<OdInt32>(k.style));
        // Without width flags the modifiers are not set at all, so those rows test an element that
        // has none, not one with a width of zero.
        if (k.widthFlags)
          r->setLineStyleModifiers(m);
        element = r;
      }
      else
      {
        OdSmartPtr<OdDgLine3d> l = line();
        l->setLineStyleEntryId(static_cast<OdInt32>(k.style), false);
        if (k.widthFlags)
          l->setLineStyleModifiers(m);
        element = l;
      }
      OdDbEntityPtr e = entity();
      applyElementSymbology(element.get(), e.get());
      EXPECT_EQ(e->linetypeId(), k.expected);
      // The lookup of the other importers never applies the width rule.
      OdDbObjectId looked;
      // This lookup receives only the style and no element, so it cannot know of a width. The
      // three rows of the plain style therefore all expect the DGN continuous linetype here,
      // including the one where the entity got the ordinary one.
      getLinetypeForLineStyle(drawing, dgn, k.style, looked);
      EXPECT_EQ(looked, k.style == plain->getEntryId() ? dgnContinuous : k.expected);
    }
  // A line code whose linetype the drawing lacks is refused by name.
  OdSmartPtr<OdDgLine3d> l = line();
  l->setLineStyleEntryId(5, false);
  OdDbEntityPtr e = entity();
  EXPECT_EQ(errorOf([&] { applyElementSymbology(l.get(), e.get()); }), eInvalidSymbolTableName);
  // The same missing line code is no error for this lookup: it answers with the continuous
  // linetype, where the transfer onto an entity throws.
  OdDbObjectId looked;
  getLinetypeForLineStyle(drawing, dgn, 5, looked);
  EXPECT_EQ(looked, drawing->getLinetypeContinuousId());
}

TEST_F(Symbology, LineStylesOfTheLevel)
{
  // Neither style is registered as converted, so a linetype can be found by name only. The drawing
  // has one called LevelDashes and none for the other style.
  OdDgLineStyleTableRecordPtr dashed = addLineStyle("LevelDashes", false);
  OdDgLineStyleTableRecordPtr unnamed = addLineStyle("NotInTheDrawing", false);
  const OdDbObjectId byName = addLinetype(L"LevelDashes");
  OdDgLevelTableRecordPtr overriding = addLevel("Overriding");
  overriding->setUseOverrideLineStyle(true);
  // The level carries the same style in two roles: as the override that level symbology imposes,
  // and as the element style that a by-level element resolves to. The two tables below test one
  // role each.
  overriding->setOverrideLineStyleEntryId(dashed->getEntryId());
  overriding->setElementLineStyleEntryId(dashed->getEntryId());
  OdDgLevelTableRecordPtr missing = addLevel("Missing");
  missing->setUseOverrideLineStyle(true);
  missing->setOverrideLineStyleEntryId(unnamed->getEntryId());
  OdDgLevelTableRecordPtr plain = addLevel("Plain");
  plain->setElementLineStyleEntryId(4);

  // A style the level imposes is found by its name when nothing was
  // recorded for it; the element's own style never is.
  struct Case
  {
    OdDgLevelTableRecord* level;
    OdUInt32 elementStyle;
    bool levelSymbology;
    OdDbObjectId expected;
  } cases[] = {
      {overriding.get(), 0, true, byName},
      {overriding.get(), 0, false, drawing->getLinetypeContinuousId()},
      {overriding.get(), dashed->getEntryId(), false, drawing->getLinetypeContinuousId()},
      {missing.get(), 0, true, drawing->getLinetypeContinuousId()},
  };
  for (const Case& k : cases)
  {
    SCOPED_TRACE(testing::Message() << k.level->getName() << " " << k.elementStyle << " " << k.levelSymbology);
    OdSmartPtr<OdDgLine3d> l = line();
    l->setLevelId(k.level->elementId(), false);
    l->setLineStyleEntryId(static_cast<OdInt32>(k.elementStyle), false);
    OdDgnImportViewFlags flags;
    // With the switch off the level's override is ignored, and the element's own style counts. The
    // third row's element names the very style that has a linetype of that name, and still gets
    // continuous because only the level's style is searched by name.
    flags.setLevelSymbology(k.levelSymbology);
    DgnViewFlagsScope view(flags);
    OdDbEntityPtr e = entity();
    applyElementSymbology(l.get(), e.get());
    EXPECT_EQ(e->linetypeId(), k.expected);
  }

  // "By level" takes the level's own element style (not its override).
  const struct
  {
    OdDgLevelTableRecord* level;
    OdUInt32 elementStyle;
    // An element with a style of its own keeps it, so 3 stays 3 on a level whose element style is
    // 4. The last level was never given an element style, so by level resolves to 0 there although
    // the level has an override.
    OdUInt32 expected;
  } byLevel[] = {
      {plain.get(), 3, 3},
      {plain.get(), kDgnLineStyleByLevel, 4},
      {overriding.get(), kDgnLineStyleByLevel, dashed->getEntryId()},
      {missing.get(), kDgnLineStyleByLevel, 0},
  };
  for (const auto& k : byLevel)
  {
    SCOPED_TRACE(testing::Message() << k.level->getName() << " " << std::hex << k.elementStyle);
    OdSmartPtr<OdDgLine3d> l = line();
    l->setLevelId(k.level->elementId(), false);
    l->setLineStyleEntryId(static_cast<OdInt32>(k.elementStyle), false);
    EXPECT_EQ(resolveLineStyleByLevel(l.get()), k.expected);
  }
  // Without an element there is no level to ask, so the by-level code comes back unresolved.
  EXPECT_EQ(resolveLineStyleByLevel(nullptr), kDgnLineStyleByLevel);
}

TEST_F(Symbology, MaterialsAreThoseRecordedForTheirDgnMaterial)
{
  // Any DGN record serves as the key: the lookup goes by the registry.
  OdDgLevelTableRecordPtr recorded = addLevel("RecordedMaterial");
  OdDgLevelTableRecordPtr unrecorded = addLevel("UnrecordedMaterial");
  OdDgLevelTableRecordPtr foreign = addLevel("ForeignMaterial");
  // A layer serves as the created object, since what is tested is which recorded id comes back and
  // for which drawing, not the type of the object.
  const OdDbObjectId made = addLayer("StandsForAMaterial");
  registerAs(recorded->elementId(), made);
  // The second drawing is held by this pointer for the whole test, so the id registered for the
  // foreign record refers to an object that exists and differs only in its database.
  OdDbDatabasePtr other = OdDbDatabase::createObject();
  OdDbLayerTableRecordPtr otherLayer = OdDbLayerTableRecord::createObject();
  otherLayer->setName(L"Elsewhere");
  OdDbSymbolTablePtr otherLayers = other->getLayerTableId().safeOpenObject(OdDb::kForWrite);
  registerAs(foreign->elementId(), otherLayers->add(otherLayer.get()));
  const struct
  {
    OdDgElementId material;
    // Hides the fixture's member of the same name inside the struct. A null drawing gives a null
    // id even for a material that was recorded, just as a null material does.
    OdDbDatabase* drawing;
    OdDbObjectId expected;
  } cases[] = {
      {recorded->elementId(), drawing.get(), made},
      {unrecorded->elementId(), drawing.get(), OdDbObjectId()},
      {foreign->elementId(), drawing.get(), OdDbObjectId()}, // made for another drawing
      {OdDgElementId(), drawing.get(), OdDbObjectId()},
      {recorded->elementId(), nullptr, OdDbObjectId()},
  };
  int row = 0;
  for (const auto& k : cases)
  {
    SCOPED_TRACE(row++);
    EXPECT_EQ(getMaterialForDgnMaterial(k.material, k.drawing), k.expected);
  }
}

TEST_F(Symbology, ModelScaleFromTheOwnerChainWithoutAPushedScale)
{
  // Outside a model import the model the element lies in gives the scale
  // (its annotation scale), not the file's line-style scale.
  const struct
  {
    double annotation, global, expected;
  } cases[] = {{4.0, 1.0, 4.0}, {0.5, 7.0, 0.5}, {1.0, 3.0, 1.0}};
  for (const auto& k : cases)
  {
    SCOPED_TRACE(testing::Message() << k.annotation << " " << k.global);
    // Both scales change in each row so that they cannot be mistaken for each other: with
    // annotation 0.5 and a file scale of 7, the result must be 2.0 * 0.5 = 1.0 and not 14.
    model->setAnnotationScale(k.annotation);
    dgn->setLineStyleScale(k.global);
    OdSmartPtr<OdDgLine3d> l = line();
    l->setLineStyleScale(2.0);
    OdDbEntityPtr e = entity();
    // Gives the entity a known scale to start from, so that the expected value depends only on the
    // element and the model.
    e->setLinetypeScale(1.0);
    applyElementSymbology(l.get(), e.get());
    EXPECT_NEAR(e->linetypeScale(), 2.0 * k.expected, 1e-9);
  }
}

TEST_F(Symbology, LineStyleOverrideOfASharedCellReplacesTheStyle)
{
  const OdDbObjectId dgn3 = addLinetype(L"DGN3");
  OdSmartPtr<OdDgLine3d> l = line();
  // The element's own style 0 would give the continuous linetype, so getting DGN3 below can only
  // come from the override.
  l->setLineStyleEntryId(0, false);
  DgnSharedCellOverridesScope overrides;
  overrides.overrideLineStyle(3);
  overrides.overrideWeight(20);
  OdDbEntityPtr e = entity();
  applyElementSymbology(l.get(), e.get());
  EXPECT_EQ(e->linetypeId(), dgn3);
  EXPECT_EQ(e->lineWeight(), convertLineWeight(20));
}

TEST_F(Symbology, ModelLineStyleScaleAndItsCompensation)
{
  model->setAnnotationScale(4.0);
  OdDgLineStyleTableRecordPtr own = addLineStyle("Own", true);
  OdDgLineStyleTableRecordPtr scaled = addLineStyle("Scaled", false);
  struct Case
  {
    OdDgLineStyleTableRecord* style;
    // The scale handed to the scope for the row. A zero stands for no scale of its own and makes
    // the file's line-style scale count, even though the model's annotation scale is 4.
    double pushed;
    double global;   // the file's line-style scale
    // With the element's scale of 2.0 the four rows end at 2, 8, 6 and 2. The first stays at 2
    // because a style with flag B7 set does not take the model scale.
    double expected; // times the element's own scale
  } cases[] = {
      {own.get(), 4.0, 1.0, 1.0},
      {scaled.get(), 4.0, 1.0, 4.0},
      {scaled.get(), 0.0, 3.0, 3.0}, // a pushed zero takes the file's scale
      {scaled.get(), 0.0, 0.0, 1.0}, // and with none of either the scale stays
  };
  for (const Case& k : cases)
  {
    SCOPED_TRACE(testing::Message() << k.style->getName() << " " << k.pushed);
    OdSmartPtr<OdDgLine3d> l = line();
    l->setLineStyleEntryId(static_cast<OdInt32>(k.style->getEntryId()), false);
    l->setLineStyleScale(2.0);
    dgn->setLineStyleScale(k.global);
    DgnLineStyleScaleScope scale(k.pushed);
    OdDbEntityPtr e = entity();
    e->setLinetypeScale(1.0);
    applyElementSymbology(l.get(), e.get());
    EXPECT_NEAR(e->linetypeScale(), k.expected * 2.0, 1e-9);
    // The compensation undoes the model's annotation scale for styles with flag B7: 1 / 4.0 =
    // 0.25. Other styles take the scale as it is and need none, whatever was pushed.
    EXPECT_NEAR(getLineStyleScaleCompensation(k.style->getEntryId(), l.get(), OdDgElementId()),
                k.style->getFlagB7() ? 0.25 : 1.0, 1e-12);
  }
}

TEST_F(Symbology, VisibilityByFlagLevelMaskAndViewSwitches)
{
  OdDgLevelTableRecordPtr hiddenLevel = addLevel("Hidden");
  OdDgLevelTableRecordPtr shownLevel = addLevel("Shown");
  DgnLevelVisibilityMap mask;
  // Masks are keyed by the level's entry id and not by its element id; false means hidden.
  mask[hiddenLevel->getEntryId()] = false;
  mask[shownLevel->getEntryId()] = true;
  struct Case
  {
    const char* what;
    bool invisible;
    OdUInt32 elementClass;
    OdDgLevelTableRecord* level;
    bool withMask;
    bool noSheets;
    // Left null by the rows that use the default view flags. It changes the flags before the scope
    // takes them.
    std::function<void(OdDgnImportViewFlags&)> view;
    bool visible;
  } cases[] = {
      {"plain", false, 0, shownLevel.get(), false, false, nullptr, true},
      {"invisible", true, 0, shownLevel.get(), false, false, nullptr, false},
      {"hidden level", false, 0, hiddenLevel.get(), true, false, nullptr, false},
      {"hidden level without masks", false, 0, hiddenLevel.get(), false, false, nullptr, true},
      {"hidden level, sheets off, not the default level", false, 0, hiddenLevel.get(), true, true, nullptr, true},
      {"class 5", false, 5, shownLevel.get(), false, false, nullptr, false},
      {"class 6", false, 6, shownLevel.get(), false, false, nullptr, false},
      {"construction shown", false, 2, shownLevel.get(), false, false, nullptr, true},
      {"construction hidden", false, 2, shownLevel.get(), false, false,
       [](OdDgnImportViewFlags& f) { f.setShowConstructions(false); }, false},
      {"pattern hidden", false, 1, shownLevel.get(), false, false,
       [](OdDgnImportViewFlags& f) { f.setShowPatterns(false); }, false},
  };
  for (const Case& k : cases)
  {
    SCOPED_TRACE(k.what);
    OdSmartPtr<OdDgLine3d> l = line();
    l->setLevelId(k.level->elementId(), false);
    l->setInvisibleFlag(k.invisible, false);
    l->setElementClass(k.elementClass, false);
    DgnImportContext* c = currentImportContext();
    // The context is shared by all rows, so the mask of an earlier row has to go first. Without a
    // mask the level called Hidden hides nothing.
    c->levelMasks.clear();
    if (k.withMask)
      c->levelMasks.push_back(mask);
    // Set in each row, false included, because the setting outlasts the row that turned it on.
    setNoSheetModelsImported(k.noSheets);
    OdDgnImportViewFlags flags;
    // Calling an empty std::function throws std::bad_function_call, so the rows without a view
    // change must be told apart here.
    if (k.view)
      k.view(flags);
    DgnViewFlagsScope view(flags);
    OdDbEntityPtr e = entity();
    setEntityVisibility(l.get(), e.get());
    EXPECT_EQ(e->visibility(), k.visible ? OdDb::kVisible : OdDb::kInvisible);
  }
}

TEST_F(Symbology, CellsUnderLevelMasksAnswerByTheirContent)
{
  OdDgLevelTableRecordPtr hidden = addLevel("HiddenCells");
  DgnLevelVisibilityMap mask;
  mask[hidden->getEntryId()] = false;
  // A cell of lines bounds no area: the level test is dropped, and the
  // class of its first graphic member stands for it.
  OdSmartPtr<OdDgCellHeader3d> lines = OdDgCellHeader3d::createObject();
  model->addElement(lines.get());
  lines->setLevelId(hidden->elementId(), false);
  OdSmartPtr<OdDgLine3d> member = OdDgLine3d::createObject();
  lines->add(member.get());
  member->setLevelId(hidden->elementId(), false);
  // The member is of class 2, construction, while the cell keeps its own class. That difference
  // shows whose class was asked: hiding constructions hides the cell under a mask and leaves it
  // visible without one.
  member->setElementClass(2, false);
  // A cell of one shape bounds an area: its first leaf's level is tested.
  OdSmartPtr<OdDgCellHeader3d> area = OdDgCellHeader3d::createObject();
  model->addElement(area.get());
  OdSmartPtr<OdDgShape3d> shape = OdDgShape3d::createObject();
  // The last point repeats the first, which closes the outline; three corners are enough to bound
  // an area.
  for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0), OdGePoint3d(4, 3, 0), OdGePoint3d(0, 0, 0)})
    shape->addVertex(p);
  area->add(shape.get());
  // Only the shape is put on the hidden level, not the cell around it, so a hidden result comes
  // from the level of the leaf.
  shape->setLevelId(hidden->elementId(), false);
  // The rows for this cell rest on its being taken as an area, so the test stops here if that does
  // not hold.
  ASSERT_TRUE(isClosedAreaCell(area.get()));

  struct Case
  {
    const char* what;
    OdDgCellHeader3d* cell;
    bool withMask;
    bool showConstructions;
    bool visible;
  } cases[] = {
      {"lines, mask, constructions shown", lines.get(), true, true, true},
      {"lines, mask, constructions hidden", lines.get(), true, false, false},
      {"lines, no mask, constructions hidden: the cell's own class", lines.get(), false, false, true},
      {"area on a hidden level", area.get(), true, true, false},
      {"area without a mask", area.get(), false, true, true},
  };
  for (const Case& k : cases)
  {
    SCOPED_TRACE(k.what);
    DgnImportContext* c = currentImportContext();
    c->levelMasks.clear();
    if (k.withMask)
      c->levelMasks.push_back(mask);
    OdDgnImportViewFlags flags;
    flags.setShowConstructions(k.showConstructions);
    DgnViewFlagsScope view(flags);
    OdDbEntityPtr e = entity();
    setEntityVisibility(k.cell, e.get());
    EXPECT_EQ(e->visibility(), k.visible ? OdDb::kVisible : OdDb::kInvisible);
  }
}

TEST_F(Symbology, TextsHideWithTheTextSwitch)
{
  OdSmartPtr<OdDgText3d> text = OdDgText3d::createObject();
  model->addElement(text.get());
  // Nothing but the switch changes between the two passes; the text element is the same one.
  for (bool show : {true, false})
  {
    OdDgnImportViewFlags flags;
    flags.setShowText(show);
    DgnViewFlagsScope view(flags);
    OdDbEntityPtr e = entity();
    setEntityVisibility(text.get(), e.get());
    EXPECT_EQ(e->visibility(), show ? OdDb::kVisible : OdDb::kInvisible) << show;
  }
}

TEST_F(Symbology, ApplicationNamesOfExtendedData)
{
  struct Case
  {
    const char* what;
    // Pairs of DXF group code and value as text. Code 1001 is an application name and opens the
    // data that belongs to that application.
    std::vector<std::pair<int, std::string>> groups;
    // False when the chain does not begin with a name. A 1001 group further on does not help, as
    // the groups before it would belong to no application.
    bool attachable;
    // The name expected in the table, which can differ from the one in the chain: an empty name
    // becomes RegApp0, and A<B becomes A_B because a symbol name may not contain the character <.
    const wchar_t* registered; // must exist afterwards
  } cases[] = {
      {"registered name", {{1001, "ACAD"}, {1000, "x"}}, true, L"ACAD"},
      {"new name", {{1001, "MYAPP"}, {1040, "1.5"}}, true, L"MYAPP"},
      {"empty name", {{1001, ""}, {1000, "y"}}, true, L"RegApp0"},
      {"no name first", {{1040, "2.0"}, {1001, "LATE"}}, false, nullptr},
      {"name to repair", {{1001, "A<B"}}, true, L"A_B"},
  };
  for (const Case& k : cases)
  {
    SCOPED_TRACE(k.what);
    OdDbDxfGroups chain;
    for (const auto& g : k.groups)
      chain.append(g.first, std::string_view(g.second));
    OdDbEntityPtr e = entity();
    EXPECT_EQ(registerXDataApplications(chain, e.get()), k.attachable);
    OdDbSymbolTablePtr table = drawing->getRegAppTableId().safeOpenObject();
    if (k.registered)
      EXPECT_TRUE(table->has(OdString(k.registered)));
  }
  // A chain without groups names no application that could be missing, so it counts as attachable.
  OdDbDxfGroups empty;
  EXPECT_TRUE(registerXDataApplications(empty, entity().get()));
  // A second empty name takes the next free generated one.
  OdDbDxfGroups again;
  // All rows worked on the same drawing, so RegApp0 is already taken by the empty name in the
  // table above and the generated name moves on to RegApp1.
  again.append(1001, std::string_view(""));
  EXPECT_TRUE(registerXDataApplications(again, entity().get()));
  OdDbSymbolTablePtr table = drawing->getRegAppTableId().safeOpenObject();
  EXPECT_TRUE(table->has(OdString(L"RegApp1")));
}

// Hands out a fixed chain of groups for every marked element.
class ChainXDataPE : public OdDgElementXDataPE
{
public:
  // Ignores both arguments and answers alike for every element. Whether it is asked at all is
  // decided by the marker linkage on the element.
  OdRxObjectPtr getXData(const OdDgElement*, const OdString&) const override
  {
    // Attach makes the smart pointer take over the reference that the new object is created with.
    // Adding another one would leave the list alive after its last user.
    OdSmartPtr<DgnXDataList> list(new OdRxObjectImpl<DgnXDataList>(), kOdRxAttach);
    list->groups = chain;
    return list;
  }
  void setXData(OdDgElement*, const OdRxObject*) const override {}
  OdDbDxfGroups chain;
};

TEST_F(Symbology, ExtendedDataOfTheElementGoesOntoTheEntity)
{
  OdSmartPtr<ChainXDataPE> pe(new OdRxObjectImpl<ChainXDataPE>(), kOdRxAttach);
  // The extension is attached to the class and not to one element, so from here on it answers for
  // every OdDgLine3d in the program.
  OdDgLine3d::desc()->addX(OdDgElementXDataPE::desc(), pe.get());
  struct Removal
  {
    // Takes the extension off again on every way out, including the early return of a failed
    // ASSERT. Otherwise tests that run later in the same process would still meet it on their
    // lines.
    ~Removal() { OdDgLine3d::desc()->delX(OdDgElementXDataPE::desc()); }
  } removal;
  struct Case
  {
    const char* what;
    std::vector<std::pair<int, std::string>> groups;
    bool attached;
  } cases[] = {
      {"named chain", {{1001, "SURVEY"}, {1000, "north"}}, true},
      {"chain without a name first", {{1000, "north"}, {1001, "SURVEY"}}, false},
  };
  for (const Case& k : cases)
  {
    SCOPED_TRACE(k.what);
    // One extension object serves both rows, so the groups of the first row must not remain in
    // front of those of the second.
    pe->chain.clear();
    for (const auto& g : k.groups)
      pe->chain.append(g.first, std::string_view(g.second));
    OdSmartPtr<OdDgLine3d> l = line();
    const OdUInt8 none[2] = {0, 0};
    // The presence of this linkage is what makes the transfer ask for extended data; its two bytes
    // are only filler.
    ASSERT_EQ(l->addRawLinkage(OdDgElementXDataPE::kMarkerLinkageId, none, sizeof none), eOk);
    OdDbEntityPtr e = entity();
    applyElementSymbology(l.get(), e.get());
    const OdDbDxfGroups x = e->xData(OdString(L"SURVEY"));
    // A refused chain leaves nothing under the application's name, although the second row does
    // contain that name as its last group.
    EXPECT_EQ(!x.empty(), k.attached);
    if (k.attached)
    {
      std::vector<std::string> values;
      // The application name is itself the first group of the data read back, so it heads the list
      // of expected values.
      for (const OdDbDxfGroups::Group g : x)
        values.push_back(std::string(g.value));
      EXPECT_EQ(values, (std::vector<std::string>{"SURVEY", "north"}));
    }
  }
  // An unmarked element brings nothing.
  OdSmartPtr<OdDgLine3d> plain = line();
  OdDbEntityPtr e = entity();
  applyElementSymbology(plain.get(), e.get());
  EXPECT_TRUE(e->xData(OdString(L"SURVEY")).empty());
}

TEST_F(Symbology, LineStyleModifiersAsExtendedData)
{
  typedef OdDgLineStyleModifierValues V;
  struct Case
  {
    const char* what;
    V values;
    // Multiplies the width of the first row, 0.5 * 3 = 1.5, but not its dash scale, which stays 2.
    // A true width is a fixed size and stays 0.5.
    double scale;
    // Bits tell which values follow: 0x1 the scale, 0x2 the dash scale, 0x8 the width, so 0xB
    // announces three. The scale bit is missing when the scale is 1, as in the tapered row with
    // 0x18.
    OdUInt32 flags;                 // 0: nothing written
    // The reals in the order they are written: scale, dash scale, width, end width. A centred
    // shift sets its bit and has no number, while a fraction shift writes its 0.25.
    std::vector<double> written;
  } cases[] = {
      {"dash scale, width, scale 3", {V::kDashScale | V::kWidth, 2.0, 1.0, 0.5, 0.0, 0.0}, 3.0, 0xB, {3.0, 2.0, 1.5}},
      {"true width keeps the width", {V::kDashScale | V::kWidth | V::kTrueWidth, 2.0, 1.0, 0.5, 0.0, 0.0}, 3.0, 0x200B,
       {3.0, 2.0, 0.5}},
      {"scale alone", {}, 2.0, 0x1, {2.0}},
      {"nothing", {}, 1.0, 0, {}},
      {"end width without a width", {V::kTaperedWidth, 1.0, 1.0, 0.0, 1.0, 0.0}, 1.0, 0, {}},
      {"tapered", {V::kWidth | V::kTaperedWidth, 1.0, 1.0, 0.5, 1.0, 0.0}, 1.0, 0x18, {0.5, 1.0}},
      {"centred shift", {V::kShiftDistance | V::kShiftCentered, 1.0, 1.0, 0.0, 0.0, 0.0}, 1.0, 0x80, {}},
      {"fraction shift", {V::kShiftDistance | V::kShiftFraction, 1.0, 1.0, 0.0, 0.0, 0.25}, 1.0, 0x40, {0.25}},
  };
  for (const Case& k : cases)
  {
    SCOPED_TRACE(k.what);
    OdDbEntityPtr e = entity();
    setLineStyleModifiers(e.get(), k.values, k.scale);
    const OdDbDxfGroups x = e->xData(OdString(L"ACAD_DGNLS"));
    // When there is nothing to say, no record is written at all, not one with zero flags. A taper
    // without a start width falls under this too.
    if (k.flags == 0)
    {
      EXPECT_TRUE(x.empty());
      continue;
    }
    std::vector<OdDbDxfGroups::Group> groups;
    for (const OdDbDxfGroups::Group g : x)
      groups.push_back(g);
    // Two groups always come first, the application name and the flags; the reals follow. The
    // exact count also catches a value written without being expected, and protects the indexing
    // below.
    ASSERT_EQ(groups.size(), 2 + k.written.size());
    EXPECT_EQ(groups[0].code, 1001);
    EXPECT_EQ(groups[1].code, 1071);
    // The flags are stored as text of a whole number, so they are parsed into a wide type and
    // narrowed afterwards: 0xB is read back as 11.
    EXPECT_EQ(static_cast<OdUInt32>(std::stoll(std::string(groups[1].value))), k.flags);
    for (std::size_t i = 0; i < k.written.size(); ++i)
    {
      EXPECT_EQ(groups[2 + i].code, 1040);
      EXPECT_NEAR(std::stod(std::string(groups[2 + i].value)), k.written[i], 1e-12);
    }
  }
  EXPECT_EQ(errorOf([] { setLineStyleModifiers(nullptr, V(), 1.0); }), eNullPtr);

  // The same record as drawing traits carry it.
  OdGiDgLinetypeModifiers traits;
  // Traits on which nothing was set give no flags, which corresponds to the row that writes
  // nothing.
  EXPECT_EQ(lineStyleModifierFlags(traits), 0u);
  traits.setDashScaleFlag(true);
  traits.setDashScale(2.0);
  traits.setWidthFlag(true);
  traits.setWidthMode(OdGiDgLinetypeModifiers::kLsWidthConstant);
  traits.setStartWidth(0.5);
  traits.setEndWidth(0.5);
  EXPECT_NE(lineStyleModifierFlags(traits), 0u);
  OdDbEntityPtr e = entity();
  // The same dash scale 2, width 0.5 and scale 3 as in the first row of the table, given as
  // traits. The record must match: name, flags 0xB, then 3, 2 and 1.5, five groups in all.
  setLineStyleModifiers(e.get(), traits, 3.0);
  const OdDbDxfGroups x = e->xData(OdString(L"ACAD_DGNLS"));
  std::vector<std::string> values;
  for (const OdDbDxfGroups::Group g : x)
    values.push_back(std::string(g.value));
  ASSERT_EQ(values.size(), 5u);
  EXPECT_EQ(std::stoll(values[1]), 0xB);
  EXPECT_DOUBLE_EQ(std::stod(values[4]), 1.5);
}

TEST_F(Symbology, ElementSearchesOverACell)
{
  OdSmartPtr<OdDgCellHeader3d> outer = OdDgCellHeader3d::createObject();
  model->addElement(outer.get());
  OdSmartPtr<OdDgCellHeader3d> inner = OdDgCellHeader3d::createObject();
  // The tree is outer with inner and second below it, and leaf below inner. The first child is
  // itself a cell, which is what separates the two searches.
  outer->add(inner.get());
  OdSmartPtr<OdDgLine3d> leaf = OdDgLine3d::createObject();
  inner->add(leaf.get());
  OdSmartPtr<OdDgLine3d> second = OdDgLine3d::createObject();
  outer->add(second.get());

  OdDgElementPtr found;
  OdSmartPtr<OdDgElementIterator> it = outer->createIterator();
  // Goes down into nested cells until it meets an element that is not one, so it finds leaf inside
  // inner and not second, the first line directly below outer.
  findFirstLeafElement(it.get(), found);
  ASSERT_FALSE(found.isNull());
  EXPECT_EQ(found->elementId(), leaf->elementId());
  // A search moves the iterator it is given, so the next one needs a new iterator to begin at the
  // first child again.
  it = outer->createIterator();
  // Stays on the level of the iterator: the first child counts although it is a cell.
  OdDgElementPtr first = findFirstGraphicsElement(it.get());
  ASSERT_FALSE(first.isNull());
  EXPECT_EQ(first->elementId(), inner->elementId());

  OdSmartPtr<OdDgCellHeader3d> empty = OdDgCellHeader3d::createObject();
  model->addElement(empty.get());
  OdDgElementPtr none;
  it = empty->createIterator();
  // With nothing to find, the output pointer stays null and no error is raised.
  findFirstLeafElement(it.get(), none);
  EXPECT_TRUE(none.isNull());
  it = empty->createIterator();
  EXPECT_TRUE(findFirstGraphicsElement(it.get()).isNull());
}

// The real drawings: every graphic element of the active model onto a line
// of a drawing whose layers were made from the levels and whose linetypes
// hold the seven line codes; the expectations come from the records.
TEST(SymbologyFiles, RealElementsTakeTheirLevelColourWeightAndStyle)
{
  if (dgntest::v8TestFiles().empty())
    GTEST_SKIP() << "no test data";
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int checked = 0;
  dgntest::forEachV8Database(services, [&](OdDgDatabasePtr& db, const std::string& path) {
    SCOPED_TRACE(path);
    // A drawing without an active model is left out by returning from the callback, which goes on
    // with the next drawing.
    OdDgModelPtr active = OdDgModel::cast(db->getActiveModelId().openObject().get());
    if (active.isNull())
      return;
    OdDbDatabasePtr drawing = OdDbDatabase::createObject();
    DgnImporter importer;
    // Declared after the importer, so the context is popped before the importer it points to is
    // destroyed, and each drawing starts with a context of its own.
    DgnImportContextScope context(&importer, false);
    setColorIndexMapFromDatabase(db);
    // Keeps by the level's handle which layer was made for it. The checks below take the expected
    // layer from here and not from the registry that the conversion itself uses.
    std::map<OdUInt64, OdDbObjectId> layers;
    OdDgLevelTablePtr levels = db->getLevelTable();
    OdDbSymbolTablePtr layerTable = drawing->getLayerTableId().safeOpenObject(OdDb::kForWrite);
    for (const OdDgElementId& id : levels->childIds())
    {
      OdDgElementPtr level = id.openObject();
      if (level.isNull() || id.isErased())
        continue;
      OdString name;
      // Level names may hold characters that a layer name may not, so the name is repaired before
      // it is looked up and set.
      OdDbSymUtil::repairSymbolName(name, OdDgLevelTableRecord::cast(level.get())->getName(), drawing);
      // A level whose repaired name is already taken, by the layer of another level or by one the
      // drawing started with, gets no layer and no registration. Its elements are then expected on
      // layer zero.
      if (name.isEmpty() || layerTable->has(name))
        continue;
      OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
      layer->setName(name);
      layers[id.getHandle()] = layerTable->add(layer.get());
      OdDgnImportPathData record;
      record.objectIds.push_back(layers[id.getHandle()]);
      registerCreatedObjects(id, record);
    }
    // Prepared here but not put on the context yet, since the mask must not affect the symbology
    // checks. It is keyed by entry id, unlike the layers, which are keyed by handle.
    DgnLevelVisibilityMap hideAll;
    for (const OdDgElementId& id : levels->childIds())
      if (OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(id.openObject().get()))
        hideAll[level->getEntryId()] = false;
    std::map<OdUInt32, OdDbObjectId> codes;
    OdDbSymbolTablePtr linetypes = drawing->getLinetypeTableId().safeOpenObject(OdDb::kForWrite);
    // The transfer throws when a line code has no linetype in the drawing, so all seven must exist
    // before the first element is converted.
    for (OdUInt32 code = 1; code <= 7; ++code)
    {
      OdDbLinetypeTableRecordPtr lt = OdDbLinetypeTableRecord::createObject();
      OdString name;
      name.format(L"DGN%u", code);
      lt->setName(name);
      codes[code] = linetypes->add(lt.get());
    }
    OdDbBlockTableRecordPtr space = drawing->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
    int done = 0;
    // At most 400 graphic elements per drawing keep the run short on large files. Items that turn
    // out not to be graphic elements do not count towards the limit.
    for (OdSmartPtr<OdDgElementIterator> it = active->createGraphicElementsIterator(); !it->done() && done < 400;
         it->step())
    {
      OdDgElementPtr object = it->item().openObject();
      // A bare pointer is enough because object above holds the element for the rest of the pass.
      const OdDgGraphicsElement* element = OdDgGraphicsElement::cast(object.get()).get();
      if (!element)
        continue;
      ++done;
      OdDbLinePtr line = OdDbLine::createObject();
      space->appendOdDbEntity(line.get());
      applyElementSymbology(element, line.get());

      const OdDgElementId level = element->getLevelId();
      const auto layer = layers.find(level.getHandle());
      // An element on a level that is not in the table, or on one that got no layer, must land on
      // layer zero.
      EXPECT_EQ(line->layerId(), layer == layers.end() ? drawing->getLayerZeroId() : layer->second);

      const OdUInt32 index = element->getColorIndex();
      DgnColorMapEntry entry;
      // The by-layer and by-block codes come first, as they are no palette indexes. A colour
      // number is expected only for an index up to 255 with an exact entry; any other index must
      // give the palette's true colour.
      if (index == 0xFFFFFFFF)
        EXPECT_TRUE(line->entityColor().isByLayer());
      else if (index == 0xFFFFFFFE)
        EXPECT_TRUE(line->entityColor().isByBlock());
      else if (index <= 255 && lookupColorIndex(index, entry) && !entry.inexact)
        EXPECT_EQ(line->entityColor().colorIndex(), entry.aci);
      else
      {
        const OdCmEntityColor rgb = OdDgColorTable::lookupTrueColor(db, index);
        EXPECT_TRUE(line->entityColor().isByColor());
        EXPECT_EQ(line->entityColor().red(), rgb.red());
        EXPECT_EQ(line->entityColor().blue(), rgb.blue());
      }
      EXPECT_EQ(line->lineWeight(), static_cast<OdDb::LineWeight>(getDefaultLineWeight(element->getLineWeight())));

      // Read as unsigned so that the id can be compared with the by-layer and by-block codes,
      // which are the two highest values of the signed range.
      const OdUInt32 style = static_cast<OdUInt32>(element->getLineStyleEntryId());
      if (style == 0)
        EXPECT_EQ(line->linetypeId(), drawing->getLinetypeContinuousId());
      else if (style >= 1 && style <= 7)
        EXPECT_EQ(line->linetypeId(), codes[style]);
      else if (style == 0x7FFFFFFF)
        EXPECT_EQ(line->linetypeId(), drawing->getLinetypeByLayerId());
      else if (style == 0x7FFFFFFE)
        EXPECT_EQ(line->linetypeId(), drawing->getLinetypeByBlockId());
      else // no line-style table step made linetypes of the file's styles
        EXPECT_EQ(line->linetypeId(), drawing->getLinetypeContinuousId());
      const OdUInt32 cls = element->getElementClass();
      // Tests one direction only: these elements must be hidden, while nothing is claimed about
      // the others, for which further rules can apply.
      if (element->getInvisibleFlag() || cls == 5 || cls == 6)
        EXPECT_EQ(line->visibility(), OdDb::kInvisible);

      // Under a mask that hides every level, an element of a plain kind is
      // hidden; cells, surfaces and solids answer by their content, which
      // must not fail on real data.
      DgnImportContext* c = currentImportContext();
      // Pushed only after the checks above and popped at the end of the pass, so that the next
      // element is converted without the mask again.
      c->levelMasks.push_back(hideAll);
      setEntityVisibility(element, line.get());
      const int type = element->getElementType();
      // The count guards against elements whose level has no record in the table: the mask has no
      // entry for them, so no result is expected.
      if (type != 2 && type != 18 && type != 19 && hideAll.count(element->getLevelEntryId()))
        EXPECT_EQ(line->visibility(), OdDb::kInvisible) << type;
      c->levelMasks.pop_back();
      ++checked;
    }
  });
  // Fails when files were found but not one element was checked, for example because no drawing
  // had an active model. Otherwise such a run would pass without having tested anything.
  EXPECT_GT(checked, 0);
}
} // namespace
