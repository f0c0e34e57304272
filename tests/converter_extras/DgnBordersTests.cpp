// Pen widths of DGN weights and the choice of a Pendrake sheet's border.
#include "DgnBorders.h"
#include "DrawingConverter.h"
#include "ExtrasSupport.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
#include "OdGeScale3d.h"
#include "ProcessState.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

namespace
{
// One diagonal line from (x0, y0) to (x1, y1) on a layer. Its extents are the whole rectangle, so
// a single line is enough to stand for a border or for the content.
struct Box
{
  const char* layer;
  double x0, y0, x1, y1;
};

// The line is appended before its layer is set by name, since the name is looked up in the drawing
// the line belongs to. The block must therefore be in a drawing already.
void lineOn(OdDbBlockTableRecord* pBlock, const char* layer, double x0, double y0, double x1, double y1)
{
  OdDbLinePtr line = OdDbLine::createObject();
  line->setStartPoint(OdGePoint3d(x0, y0, 0));
  line->setEndPoint(OdGePoint3d(x1, y1, 0));
  pBlock->appendOdDbEntity(line);
  line->setLayer(OdString(layer));
}

// A sheet as the DGN import leaves it: the border block "Default" with one
// diagonal per border, placed `references` times at (10, 20) with scale 2,
// and a content line on its own layer.
OdDbDatabasePtr sheet(std::initializer_list<Box> borders, Box content, int references = 1,
                      std::initializer_list<const char*> extraLayers = {"oldref|0"})
{
  OdDbDatabasePtr db = newDrawing();
  for (const char* name : extraLayers)
    addLayer(db, name);
  for (const char* name : {"oldref|A size Border", "oldref|Plot shape A", "oldref|B size Border",
                           "oldref|Plot shape B", "oldref|C size Border", "oldref|Plot shape C",
                           "oldref|D size Border", "oldref|Plot shape", "Content"})
    addLayer(db, name);
  for (const Box& b : borders)
  {
    OdDbLayerTablePtr layers = db->getLayerTableId().safeOpenObject();
    if (!layers->has(OdString(b.layer)))
      addLayer(db, b.layer);
  }
  OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
  block->setName(OdString("Default"));
  // The block goes into the table before it gets its lines, as lineOn needs it to belong to the
  // drawing.
  OdDbBlockTablePtr blocks = db->getBlockTableId().safeOpenObject(OdDb::kForWrite);
  const OdDbObjectId blockId = blocks->add(block);
  for (const Box& b : borders)
    lineOn(block, b.layer, b.x0, b.y0, b.x1, b.y1);
  for (int i = 0; i < references; ++i)
  {
    OdDbBlockReferencePtr ref = OdDbBlockReference::createObject();
    addToModel(db, ref);
    ref->setBlockTableRecord(blockId);
    // Scale comes first, then the offset: block point (50, 40) lands at (10 + 2 * 50, 20 + 2 * 40)
    // = (110, 100).
    ref->setPosition(OdGePoint3d(10, 20, 0));
    ref->setScaleFactors(OdGeScale3d(2, 2, 2));
    ref->setLayer(OdString("oldref|0"));
  }
  OdDbBlockTableRecordPtr model = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
  lineOn(model, content.layer, content.x0, content.y0, content.x1, content.y1);
  return db;
}

// A null record reads as off, so a false result alone does not show that the layer exists.
bool layerOn(OdDbDatabase* db, const char* name)
{
  OdDbLayerTablePtr layers = db->getLayerTableId().safeOpenObject();
  OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::cast(layers->getAt(OdString(name), OdDb::kForRead).get());
  return !layer.isNull() && !layer->isOff();
}

struct BorderRun
{
  int result;
  OdInt64 width, height;
  std::string log;
};

// Runs the detection with captured output. The size starts at 1000 by 800, so a run that still has
// it afterwards has set no size. debugMode and the buffer of cout are process-wide and are put
// back before returning.
BorderRun detect(OdDbDatabase* db, int type = 3)
{
  CDrawingConverter c;
  c.SetPdkMode(type);
  c.SetWidth(1000);
  c.SetHeight(800);
  const bool debugBefore = debugMode;
  debugMode = true;
  std::ostringstream log;
  std::streambuf* saved = std::cout.rdbuf(log.rdbuf());
  const int result = ProcessDgnPenTableAndBorders(c, db);
  std::cout.rdbuf(saved);
  debugMode = debugBefore;
  return BorderRun{result, c.GetWidth(), c.GetHeight(), log.str()};
}

TEST(DgnBorders, PenTablesByPendrakeType)
{
  OdDbDatabasePtr db = newDrawing();
  struct Case
  {
    int type;
    double w0, w15, w16, w18, w31;
    bool monochrome;
  };
  // Types 0 and 7 give a tenth of the weight: 15 becomes 1.5 and 31 becomes 3.1. Types 1 and 2
  // share their widths here and differ in monochrome; 3 and 4 share theirs too. penWidthTable is
  // global, so each call must fill it again, and ending with 7 shows that nothing of type 4 is
  // left at the weights checked.
  const Case cases[] = {{0, 0.0, 1.5, 1.6, 1.8, 3.1, false},      {1, 0.025, 0.775, 2.25, 2.5, 4.125, true},
                        {2, 0.025, 0.775, 2.25, 2.5, 4.125, false}, {3, 0.2, 2.3, 2.4, 2.5, 4.125, false},
                        {4, 0.2, 2.3, 2.4, 2.5, 4.125, false},      {7, 0.0, 1.5, 1.6, 1.8, 3.1, false}};
  for (const Case& k : cases)
  {
    SCOPED_TRACE(k.type);
    CDrawingConverter c;
    c.SetPdkMode(k.type);
    std::ostringstream log;
    std::streambuf* saved = std::cout.rdbuf(log.rdbuf());
    EXPECT_EQ(ProcessDgnPenTableAndBorders(c, db), 0);
    std::cout.rdbuf(saved);
    EXPECT_NEAR(penWidthTable[0], k.w0, 1e-12);
    EXPECT_NEAR(penWidthTable[15], k.w15, 1e-12);
    EXPECT_NEAR(penWidthTable[16], k.w16, 1e-12);
    EXPECT_NEAR(penWidthTable[18], k.w18, 1e-12);
    EXPECT_NEAR(penWidthTable[31], k.w31, 1e-12);
    EXPECT_EQ(c.IsMonochrome(), k.monochrome);
  }
}

TEST(DgnBorders, TheBorderAroundTheContentGivesTheOutputSize)
{
  // Border boxes are in block units: placed at (10, 20) with scale 2.
  const Box a{"oldref|A size Border", 0, 0, 50, 40};           // sheet 10..110 x 20..100
  const Box c{"oldref|C size Border", 100, 0, 300, 150};       // sheet 210..610 x 20..320
  struct Case
  {
    const char* what;
    OdDbDatabasePtr db;
    int result;
    OdInt64 width, height;
    const char* message;
  };
  // The border is chosen by the centre of the content. (20, 30) to (60, 60) has its centre at (40,
  // 45), inside the A sheet; (300, 100) to (400, 200) at (350, 150), inside C; and (2050, 2050) is
  // in neither, which leaves the size alone and still returns 0. A lone A border is 650 wide but A
  // picked among several is 649, so the width also shows which path ran.
  const Case cases[] = {
    {"a single A border", sheet({a}, {"Content", 20, 30, 60, 60}), 0, 650, 865, "A Size Border"},
    {"A among several", sheet({a, c}, {"Content", 20, 30, 60, 60}), 0, 649, 865, "oldref|A Size Border"},
    {"C among several", sheet({a, c}, {"Content", 300, 100, 400, 200}), 0, 1728, 1295, "C Size Border"},
    {"layer names ignore case", sheet({{"OLDREF|a SIZE border", 0, 0, 50, 40}, c}, {"Content", 20, 30, 60, 60}), 0,
     649, 865, "oldref|A Size Border"},
    {"content outside every border", sheet({a, c}, {"Content", 2000, 2000, 2100, 2100}), 0, 1000, 800,
     "Unknown Border Size"},
    {"no block Default", [] {
       OdDbDatabasePtr db = newDrawing();
       addLayer(db, "oldref|0");
       return db;
     }(), kDgnBorderNoDefaultBlock, 1000, 800, "Unable to Find Block: 'Default'"},
    {"the border placed twice", sheet({a, c}, {"Content", 20, 30, 60, 60}, 2), kDgnBorderReferences, 1000, 800,
     "Improper Border Reference"},
  };
  for (const Case& k : cases)
  {
    SCOPED_TRACE(k.what);
    const BorderRun r = detect(k.db);
    EXPECT_EQ(r.result, k.result) << r.log;
    EXPECT_EQ(r.width, k.width) << r.log;
    EXPECT_EQ(r.height, k.height) << r.log;
    EXPECT_NE(r.log.find(k.message), std::string::npos) << r.log;
  }
  // Nothing around the content: every box is printed for whoever sorts it out.
  const BorderRun lost = detect(sheet({a, c}, {"Content", 2000, 2000, 2100, 2100}));
  EXPECT_NE(lost.log.find("Border A - 10/20   110/100\n"), std::string::npos) << lost.log;
  EXPECT_NE(lost.log.find("Border C - 210/20   610/320\n"), std::string::npos) << lost.log;
  EXPECT_NE(lost.log.find("NonBorder - 2000/2000   2100/2100\n"), std::string::npos) << lost.log;

  // The content is what the view would show, measured as the view measures
  // it: an invisible line, a line on a hidden layer and a point-sized line
  // beyond the C border do not pull the centre out of the A border.
  for (const char* what : {"invisible", "hidden layer", "point sized"})
  {
    SCOPED_TRACE(what);
    OdDbDatabasePtr db = sheet({a, c}, {"Content", 20, 30, 60, 60});
    OdDbBlockTableRecordPtr model = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
    OdDbLinePtr line = OdDbLine::createObject();
    line->setStartPoint(OdGePoint3d(350, 100, 0));
    // If the point-sized line at (350, 100) counted, the content would span x 20 to 350 and y 30
    // to 100. The centre (185, 65) lies in the gap between the borders, so the size would stay
    // 1000 by 800.
    line->setEndPoint(OdGePoint3d(std::string(what) == "point sized" ? 350 : 450, std::string(what) == "point sized" ? 100 : 200, 0));
    model->appendOdDbEntity(line);
    if (std::string(what) == "invisible")
      line->setVisibility(OdDb::kInvisible);
    if (std::string(what) == "hidden layer")
    {
      // The test sets no off or frozen flag here; the layer is told apart by its name.
      addLayer(db, "*Hidden");
      line->setLayer(OdString("*Hidden"));
    }
    // Both objects are open for write and are let go before detect opens the drawing's contents
    // itself.
    line.release();
    model.release();
    const BorderRun r = detect(db);
    EXPECT_EQ(r.width, 649) << r.log;
    EXPECT_NE(r.log.find("oldref|A Size Border"), std::string::npos) << r.log;
  }
  // Counted when it is shown: the same line, visible, makes it the C border.
  {
    OdDbDatabasePtr db = sheet({a, c}, {"Content", 20, 30, 60, 60});
    OdDbBlockTableRecordPtr model = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
    OdDbLinePtr line = OdDbLine::createObject();
    line->setStartPoint(OdGePoint3d(350, 100, 0));
    line->setEndPoint(OdGePoint3d(450, 200, 0));
    model->appendOdDbEntity(line);
    line->setLayer(OdString("Content"));
    line.release();
    model.release();
    // With this line the content spans (20, 30) to (450, 200). Its centre (235, 115) has left A,
    // which ends at x 110, and lies in C, which begins at 210.
    EXPECT_EQ(detect(db).width, 1728);
  }

  // The chosen border's layer alone stays on.
  OdDbDatabasePtr db = sheet({a, c}, {"Content", 300, 100, 400, 200});
  ASSERT_EQ(detect(db).result, 0);
  EXPECT_TRUE(layerOn(db, "oldref|C size Border"));
  // Even "oldref|0", the layer the border's own reference is on, goes off, while "Content" has no
  // reference prefix and is left on.
  for (const char* off : {"oldref|A size Border", "oldref|Plot shape C", "oldref|D size Border", "oldref|0"})
    EXPECT_FALSE(layerOn(db, off)) << off;
  EXPECT_TRUE(layerOn(db, "Content"));
}

TEST(DgnBorders, SheetsWithoutReferenceLayers)
{
  struct Case
  {
    std::initializer_list<const char*> layers;
    OdInt64 width, height;
    const char* message;
  };
  // The layer "tdbdiag" outweighs "border_0": together they leave the size alone, while "border_0"
  // by itself gives 2592 by 1728. An empty message is found in every log, so the first three rows
  // test the size and the result only.
  const Case cases[] = {
    {{"tdbdiag", "border_0"}, 1000, 800, ""},
    {{"border_0"}, 2592, 1728, ""},
    {{"border2|0"}, 2592, 1728, ""},
    {{"Walls"}, 1000, 800, "No Border Layer Found"},
  };
  for (const Case& k : cases)
  {
    OdDbDatabasePtr db = newDrawing();
    for (const char* name : k.layers)
      addLayer(db, name);
    const BorderRun r = detect(db);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.width, k.width) << *k.layers.begin();
    EXPECT_EQ(r.height, k.height) << *k.layers.begin();
    EXPECT_NE(r.log.find(k.message), std::string::npos) << r.log;
  }
}
} // namespace
