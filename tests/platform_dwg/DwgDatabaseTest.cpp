// DWG drawings read into the database: the same layers, entities per
// block and texts as the database the DXF reader makes of the DXF twin.
#include <gtest/gtest.h>

#include <cmath>

#include "DwgTestFiles.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdDbHostAppServices.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
#include "OdError.h"
#include "OdRxClass.h"
#include "dwg/DwgDrawing.h"
#include "dwg/OdDbDwgReader.h"

namespace fs = std::filesystem;

namespace {

std::string utf8(const OdString& s) { return s.toUtf8(); }

// A summary of a drawing that holds no handles or ids, so that two databases can be compared
// member by member with ==.
struct Contents
{
  // Besides layers this takes the lines of named views and viewport configurations, told apart by
  // their "view" and "vport" prefixes.
  std::set<std::string> layers;
  // Blocks other than *MODEL_SPACE and *PAPER_SPACE, such as *PAPER_SPACE0, are counted in all but
  // not here.
  std::map<std::string, int> spaces;               // "MODEL LINE" -> count, also "PAPER ..."
  std::map<std::string, int> all;                  // per kind, every block
  // A multiset, so a text that occurs twice in one drawing and once in the other is a difference.
  std::multiset<std::string> texts;
};

// Walks the layer, view and viewport tables and then the entities of every block, turning each
// item into a line of text or a count. A difference then shows readable values in the test output.
Contents contentsOf(OdDbDatabase* pDb)
{
  // Entities of other kinds are passed over in both databases. An entity kept as a proxy has
  // another DXF name, so it is missing from its kind's count.
  static const std::set<std::string> kKinds = {"LINE",     "CIRCLE",   "ARC",     "TEXT",      "MTEXT",
                                               "INSERT",   "POINT",    "SOLID",   "LWPOLYLINE", "ELLIPSE",
                                               "POLYLINE", "ATTDEF",   "SPLINE",  "DIMENSION", "VIEWPORT",
                                               "3DFACE",   "XLINE",    "RAY",     "HATCH",
                                               "LEADER",   "TOLERANCE", "IMAGE",  "WIPEOUT",
                                               "HELIX",    "MLINE",    "ACAD_TABLE"};
  Contents c;
  OdDbSymbolTablePtr pLayers = pDb->getLayerTableId().safeOpenObject();
  for (OdDbSymbolTableIteratorPtr it = pLayers->newIterator(); !it->done(); it->step())
  {
    OdDbLayerTableRecordPtr pLayer = OdDbLayerTableRecord::cast(it->getRecord().get());
    // Name, state, weight and line type of each layer.
    std::string line = utf8(pLayer->getName()) + (pLayer->isOff() ? " off" : "") +
                       (pLayer->isFrozen() ? " frozen" : "") + " lw " + std::to_string(int(pLayer->lineWeight()));
    // A line type that cannot be opened gives "?", which then differs from the name in the twin
    // instead of stopping the walk.
    OdDbSymbolTableRecordPtr pLinetype = OdDbSymbolTableRecord::cast(pLayer->linetypeObjectId().openObject().get());
    line += " lt " + (pLinetype ? utf8(pLinetype->getName()) : std::string("?"));
    c.layers.insert(line);
  }
  // Named views: name, centre and size.
  OdDbSymbolTablePtr pViews = OdDbSymbolTable::cast(pDb->getViewTableId().openObject().get());
  // Unlike the layer and block tables, this table may be absent: the iterator is then null and the
  // loop does not run.
  for (OdDbSymbolTableIteratorPtr it = pViews ? pViews->newIterator() : OdDbSymbolTableIteratorPtr();
       !it.isNull() && !it->done(); it->step())
  {
    OdDbViewTableRecordPtr pView = OdDbViewTableRecord::cast(it->getRecord().get());
    char line[200];
    // Six decimals hide differences from rounding: 12 and 12.00000001 both print as 12.000000.
    // snprintf cuts a line that is too long for the buffer.
    std::snprintf(line, sizeof line, "view %s %.6f %.6f %.6f %.6f", utf8(pView->getName()).c_str(),
                  pView->centerPoint().x, pView->centerPoint().y, pView->height(), pView->width());
    c.layers.insert(line);
  }
  // Viewport configurations: name and screen corners (the view itself is
  // where the drawing was left at each save, which the twins need not
  // share).
  OdDbSymbolTablePtr pVports = OdDbSymbolTable::cast(pDb->getViewportTableId().openObject().get());
  for (OdDbSymbolTableIteratorPtr it = pVports ? pVports->newIterator() : OdDbSymbolTableIteratorPtr();
       !it.isNull() && !it->done(); it->step())
  {
    OdDbViewportTableRecordPtr pVport = OdDbViewportTableRecord::cast(it->getRecord().get());
    char line[240];
    std::snprintf(line, sizeof line, "vport %s %.6f %.6f %.6f %.6f", utf8(pVport->getName()).c_str(),
                  pVport->lowerLeftCorner().x, pVport->lowerLeftCorner().y, pVport->upperRightCorner().x,
                  pVport->upperRightCorner().y);
    // The set keeps one line for records with the same name and corners, so how many such records
    // there are is not compared.
    c.layers.insert(line);
  }
  OdDbSymbolTablePtr pBlocks = pDb->getBlockTableId().safeOpenObject();
  for (OdDbSymbolTableIteratorPtr it = pBlocks->newIterator(); !it->done(); it->step())
  {
    OdDbBlockTableRecordPtr pBlock = it->getRecord();
    std::string name = utf8(pBlock->getName());
    // Upper case lets *Model_Space and *MODEL_SPACE both match the names below; the changed name
    // is used for nothing else.
    std::transform(name.begin(), name.end(), name.begin(), ::toupper);
    const std::string space = name == "*MODEL_SPACE" ? "MODEL " : name == "*PAPER_SPACE" ? "PAPER " : "";
    for (OdDbObjectIteratorPtr e = pBlock->newIterator(); !e->done(); e->step())
    {
      // An entity that does not open is skipped, and so shows as a lower count.
      OdDbEntityPtr pEntity = e->entity();
      if (!pEntity)
        continue;
      const std::string kind = utf8(pEntity->dxfName());
      if (!kKinds.count(kind))
        continue;
      // A line in model space adds one to all["LINE"] and one to spaces["MODEL LINE"]; a line in
      // an ordinary block adds to the first alone.
      ++c.all[kind];
      if (!space.empty())
        ++c.spaces[space + kind];
      // Each text adds two entries, its string and its style. Both go into one collection for the
      // drawing, so which block holds the text, or which style goes with which string, is not
      // checked.
      if (OdDbTextPtr pText = OdDbText::cast(pEntity.get()))
      {
        c.texts.insert(utf8(pText->textString()));
        // The style each text uses, by name.
        OdDbSymbolTableRecordPtr pStyle = OdDbSymbolTableRecord::cast(pText->textStyle().openObject().get());
        c.texts.insert("style " + (pStyle ? utf8(pStyle->getName()) : std::string("?")));
      }
    }
  }
  return c;
}

// Compares whole drawings by their summaries, then checks the layouts and the next free handle
// against the objects DwgDrawing reads straight from the file.
TEST(DwgDatabase, DrawingsMatchTheDatabaseOfTheirDxfTwin)
{
  const char* const kPairs[][2] = {
    {"libredwg/example_2000.dwg", "libredwg/example_2000.dxf"},
    {"libredwg/example_2004.dwg", "libredwg/example_2004.dxf"},
    {"libredwg/example_2007.dwg", "libredwg/example_2007.dxf"},
    {"libredwg/example_2010.dwg", "libredwg/example_2010.dxf"},
    {"libredwg/example_2013.dwg", "libredwg/example_2013.dxf"},
    {"libredwg/example_2018.dwg", "libredwg/example_2018.dxf"},
    {"libredwg/sample_2000.dwg", "libredwg/sample_2000.dxf"},
    {"libredwg/2000/TS1.dwg", "libredwg/2000/TS1.dxf"},
    {"libredwg/2000/entities-2d.dwg", "libredwg/2000/entities-2d.dxf"},
    {"libredwg/2000/PolyLine2D.dwg", "libredwg/2000/PolyLine2D.dxf"},
    {"libredwg/2007/Text.dwg", "libredwg/2007/Text.dxf"},
    {"libredwg/2000/Leader.dwg", "libredwg/2000/Leader.dxf"},
    {"libredwg/2007/Leader.dwg", "libredwg/2007/Leader.dxf"},
    {"libredwg/2007/Helix.dwg", "libredwg/2007/Helix.dxf"},
    {"acadsharp/sample_AC1015.dwg", "acadsharp/sample_AC1015_ascii.dxf"},
    {"acadsharp/sample_AC1021.dwg", "acadsharp/sample_AC1021_ascii.dxf"},
    // (sample_AC1032 holds a multi-line attribute definition, which stays a
    // proxy.)
  };
  if (!fs::is_directory(testdataDir() / "dwg"))
    GTEST_SKIP() << "no test data under " << testdataDir();
  for (const auto& pair : kPairs)
  {
    const std::vector<OdUInt8> dwg = readAll(testdataDir() / "dwg" / pair[0]);
    const std::vector<OdUInt8> dxf = readAll(testdataDir() / "dxf" / pair[1]);
    OdDbDatabasePtr pFromDwg, pFromDxf;
    // Without an audit the DWG reader throws on damage. Catching that here reports the drawing by
    // name and lets the remaining pairs run; the DXF read below is not caught and would end the
    // test.
    try
    {
      pFromDwg = odDbReadDwg(dwg.data(), dwg.size());
    }
    catch (const OdError& error)
    {
      ADD_FAILURE() << pair[0] << ": " << error.description().toUtf8();
      continue;
    }
    pFromDxf = odDbReadDxf(dxf.data(), dxf.size());
    const Contents a = contentsOf(pFromDwg.get());
    const Contents b = contentsOf(pFromDxf.get());
    EXPECT_EQ(a.layers, b.layers) << pair[0];
    EXPECT_EQ(a.spaces, b.spaces) << pair[0];
    EXPECT_EQ(a.all, b.all) << pair[0];
    EXPECT_EQ(a.texts, b.texts) << pair[0];
    // Every layout of the file is a layout of both databases.
    const DwgDrawing drawing = DwgDrawing::read(DwgFile::open(dwg.data(), dwg.size()));
    int layouts = 0;
    for (const auto& entry : drawing.objects())
      if (entry.second.dxfName == "LAYOUT")
      {
        ++layouts;
        EXPECT_FALSE(pFromDwg->findLayoutNamed(entry.second.name).isNull()) << pair[0] << " " << utf8(entry.second.name);
        EXPECT_FALSE(pFromDxf->findLayoutNamed(entry.second.name).isNull()) << pair[0] << " " << utf8(entry.second.name);
      }
    // A drawing has the model layout and at least one paper layout; fewer would mean the loop
    // above checked too little.
    EXPECT_GE(layouts, 2) << pair[0];
    // The database may add standard objects of its own, after the file's.
    EXPECT_GE(OdUInt64(pFromDwg->handseed()),
              DwgDrawing::read(DwgFile::open(dwg.data(), dwg.size())).handseed())
      << pair[0];
  }
}

// Geometry of each entity, for comparing two databases entity by entity.
std::vector<double> geometryOf(OdDbEntity* pEntity)
{
  // The values of an entity form one flat list in a fixed order, so both databases must go through
  // this same code. A different number of vertices shows as a list of another length.
  std::vector<double> v;
  auto add = [&](const OdGePoint3d& p) {
    v.push_back(p.x);
    v.push_back(p.y);
    v.push_back(p.z);
  };
  // The first class that matches decides what is collected.
  if (OdDbLinePtr p = OdDbLine::cast(pEntity))
  {
    add(p->startPoint());
    add(p->endPoint());
  }
  else if (OdDbArcPtr p = OdDbArc::cast(pEntity))
  {
    add(p->center());
    v.push_back(p->radius());
    // End points stand in for the angles, so angles that differ by a full turn compare equal.
    add(p->startPoint());
    add(p->endPoint());
  }
  else if (OdDbCirclePtr p = OdDbCircle::cast(pEntity))
  {
    add(p->center());
    v.push_back(p->radius());
  }
  else if (OdDbTextPtr p = OdDbText::cast(pEntity))
  {
    add(p->position());
    v.push_back(p->height());
    v.push_back(p->rotation());
    v.push_back(p->widthFactor());
  }
  else if (OdDbPolylinePtr p = OdDbPolyline::cast(pEntity))
  {
    // Takes the points alone; bulges and widths of the polyline are not compared.
    for (unsigned i = 0; i < p->numVerts(); ++i)
    {
      OdGePoint3d point;
      p->getPointAt(i, point);
      add(point);
    }
  }
  else if (OdDbHatchPtr p = OdDbHatch::cast(pEntity))
  {
    v.push_back(p->isSolidFill() ? 1 : 0);
    // Just the length of the pattern name goes into the list of numbers: ANSI31 adds 6, as would
    // any other name of six characters.
    v.push_back(p->patternName().getLength());
    // Loops follow one another without a separator, vertices first and then bulges, so the order
    // of the loops matters too.
    for (int i = 0; i < p->numLoops(); ++i)
    {
      OdGePoint2dArray vertices;
      OdGeDoubleArray bulges;
      p->getLoopAt(i, vertices, bulges);
      for (unsigned j = 0; j < vertices.length(); ++j)
      {
        v.push_back(vertices[j].x);
        v.push_back(vertices[j].y);
      }
      for (unsigned j = 0; j < bulges.length(); ++j)
        v.push_back(bulges[j]);
    }
  }
  else if (OdDbBlockReferencePtr p = OdDbBlockReference::cast(pEntity))
  {
    add(p->position());
    // The z scale and the rotation of the insert are not part of the comparison.
    v.push_back(p->scaleFactors().sx);
    v.push_back(p->scaleFactors().sy);
  }
  // Still empty for a kind not handled above, which the caller takes as nothing to compare.
  return v;
}

// Goes through the handles found in the DWG file and opens the entity with the same handle in both
// databases, comparing properties, then extended data, then geometry.
TEST(DwgDatabase, EntitiesHaveTheGeometryOfTheirDxfTwin)
{
  const char* const kPairs[][2] = {
    {"libredwg/example_2000.dwg", "libredwg/example_2000.dxf"},
    {"libredwg/example_2004.dwg", "libredwg/example_2004.dxf"},
    {"libredwg/example_2007.dwg", "libredwg/example_2007.dxf"},
    {"libredwg/example_2010.dwg", "libredwg/example_2010.dxf"},
    {"libredwg/example_2013.dwg", "libredwg/example_2013.dxf"},
    {"libredwg/example_2018.dwg", "libredwg/example_2018.dxf"},
    {"libredwg/2000/TS1.dwg", "libredwg/2000/TS1.dxf"},
    {"libredwg/2004/HatchG.dwg", "libredwg/2004/HatchG.dxf"},
    {"acadsharp/sample_AC1015.dwg", "acadsharp/sample_AC1015_ascii.dxf"},
    {"acadsharp/sample_AC1021.dwg", "acadsharp/sample_AC1021_ascii.dxf"},
  };
  if (!fs::is_directory(testdataDir() / "dwg"))
    GTEST_SKIP() << "no test data under " << testdataDir();
  for (const auto& pair : kPairs)
  {
    // A pair without its DXF file is left out, together with its minimum counts below.
    if (!fs::exists(testdataDir() / "dxf" / pair[1]))
      continue;
    const std::vector<OdUInt8> dwg = readAll(testdataDir() / "dwg" / pair[0]);
    const std::vector<OdUInt8> dxf = readAll(testdataDir() / "dxf" / pair[1]);
    OdDbDatabasePtr a = odDbReadDwg(dwg.data(), dwg.size());
    OdDbDatabasePtr b = odDbReadDxf(dxf.data(), dxf.size());
    const DwgDrawing drawing = DwgDrawing::read(DwgFile::open(dwg.data(), dwg.size()));
    int compared = 0;
    std::size_t xdataGroups = 0;
    for (const auto& entry : drawing.objects())
    {
      static const std::set<std::string> kKinds = {"LINE", "ARC", "CIRCLE", "TEXT", "LWPOLYLINE", "INSERT", "HATCH"};
      // Objects that DwgDrawing did not decode are skipped, as are kinds geometryOf has no values
      // for.
      if (!entry.second.decoded || !kKinds.count(entry.second.dxfName))
        continue;
      OdDbEntityPtr e1 = OdDbEntity::cast(a->getOdDbObjectId(OdDbHandle(entry.first)).openObject().get());
      OdDbEntityPtr e2 = OdDbEntity::cast(b->getOdDbObjectId(OdDbHandle(entry.first)).openObject().get());
      // An entity missing from either database is passed over without a failure; the minimum count
      // after the loop keeps this from hiding a large loss.
      if (!e1 || !e2)
        continue;
      // Drawing properties first.
      const std::string what = std::string(pair[0]) + " " + entry.second.dxfName;
      // Layers and line types are compared by name, since their ids belong to different databases.
      EXPECT_EQ(utf8(e1->layer()), utf8(e2->layer())) << what;
      EXPECT_EQ(utf8(e1->linetype()), utf8(e2->linetype())) << what;
      EXPECT_EQ(e1->colorIndex(), e2->colorIndex()) << what;
      EXPECT_EQ(e1->lineWeight(), e2->lineWeight()) << what;
      EXPECT_DOUBLE_EQ(e1->linetypeScale(), e2->linetypeScale()) << what;
      EXPECT_EQ(e1->visibility(), e2->visibility()) << what;
      // Extended data of each application the DXF twin also has, group by
      // group (numbers compared as numbers, handles left out: they may be
      // renumbered).
      auto byApplication = [](const OdDbDxfGroups& groups) {
        // Group 1001 names an application and the groups after it belong to that application until
        // the next 1001. So 1001 ACAD, 1070 5, 1000 abc gives ACAD the two pairs (1070, 5) and
        // (1000, abc). An application with no groups gets no entry.
        std::map<std::string, std::vector<std::pair<int, std::string>>> out;
        std::string current;
        for (const auto g : groups)
        {
          if (g.code == 1001)
            current = std::string(g.value);
          else
            out[current].emplace_back(g.code, std::string(g.value));
        }
        return out;
      };
      const auto x1 = byApplication(e1->xData());
      const auto x2 = byApplication(e2->xData());
      std::vector<std::pair<int, std::string>> l1;
      // The DXF twin leads: applications that occur in the DWG alone are not reported.
      for (const auto& [application, groups] : x2)
      {
        const auto found = x1.find(application);
        if (found == x1.end())
        {
          ADD_FAILURE() << what << ": no extended data of " << application;
          continue;
        }
        // Has to stop the test on a mismatch, because the loop below uses one index for both
        // lists.
        ASSERT_EQ(found->second.size(), groups.size()) << what << " " << application;
        for (std::size_t i = 0; i < groups.size(); ++i)
        {
          const auto& [code, value] = found->second[i];
          EXPECT_EQ(code, groups[i].first) << what;
          // Codes 1010 to 1071 hold numbers, so "1" and "1.0" agree. Of the codes below them, 1005
          // is a handle and has just its code compared; the others must match as text.
          if (code >= 1010 && code <= 1071)
            EXPECT_NEAR(std::stod(value), std::stod(groups[i].second), 1e-9) << what;
          else if (code != 1005)
            EXPECT_EQ(value, groups[i].second) << what;
          // Collected for the count alone, which later shows that extended data was really
          // compared.
          l1.push_back(found->second[i]);
        }
      }
      xdataGroups += l1.size();
      const std::vector<double> g1 = geometryOf(e1.get());
      const std::vector<double> g2 = geometryOf(e2.get());
      // An entity with no values in the twin, such as a polyline without vertices, does not count
      // as compared.
      if (g2.empty())
        continue;
      ++compared;
      // Equal lengths are needed before g2 is read with the index of g1.
      ASSERT_EQ(g1.size(), g2.size()) << pair[0] << " " << entry.second.dxfName << " " << std::hex << entry.first;
      // The tolerance grows with the value: 1e-9 up to 1, and 5e-6 for a coordinate of 5000.
      for (std::size_t i = 0; i < g1.size(); ++i)
        EXPECT_NEAR(g1[i], g2[i], 1e-9 * std::max(1.0, std::fabs(g2[i])))
          << pair[0] << " " << entry.second.dxfName << " " << std::hex << entry.first << " value " << std::dec << i;
    }
    // The skips above fail nothing by themselves, so a minimum is needed to notice that too few
    // entities were compared.
    EXPECT_GT(compared, 30) << pair[0];
    if (std::string(pair[0]).find("sample_AC") != std::string::npos)
      EXPECT_GT(xdataGroups, 20u) << pair[0];
  }
}

// The same spoiled bytes are read twice: without an audit the reader must throw, and with one it
// must return a database that lacks just the spoiled line.
TEST(DwgDatabase, DamagedFilesAreRefusedByAReadAndRepairedByARecover)
{
  const fs::path path = testdataDir() / "dwg/libredwg/example_2000.dwg";
  if (!fs::exists(path))
    GTEST_SKIP() << "no test data under " << testdataDir();
  std::vector<OdUInt8> bytes = readAll(path);
  // Read before the damage is done, as the position of the line is taken from the sound file.
  const DwgDrawing clean = DwgDrawing::read(DwgFile::open(bytes.data(), bytes.size()));
  // Spoil one line's data: its layer handle and coordinates no longer read.
  OdUInt64 lineOffset = 0;
  for (const auto& [h, o] : clean.objects())
    if (o.dxfName == "LINE")
    {
      // The object map gives the position in the file for a handle; 0 is left to mean that no line
      // was found.
      lineOffset = clean.objectMap().at(h);
      break;
    }
  ASSERT_NE(lineOffset, 0u);
  // Overwrites ten bytes, 2 to 11 past the start of the object. The two bytes before them, which
  // hold the object's length, stay as they were.
  std::fill(bytes.begin() + lineOffset + 2, bytes.begin() + lineOffset + 12, 0xFF);

  try
  {
    odDbReadDwg(bytes.data(), bytes.size());
    // Reached only if the read did not throw.
    ADD_FAILURE() << "a damaged file was read without complaint";
  }
  catch (const OdError& error)
  {
    EXPECT_EQ(error.code(), eDwgObjectImproperlyRead);
    // The message must point the user to a recover, the way to open such a file.
    EXPECT_NE(error.description().toUtf8().find("recover"), std::string::npos);
  }

  OdDbAuditInfo audit;
  OdDbDatabasePtr pDb = odDbReadDwg(bytes.data(), bytes.size(), &audit);
  ASSERT_FALSE(pDb.isNull());
  EXPECT_GT(audit.numErrors(), 0);
  const Contents recovered = contentsOf(pDb.get());
  // The file is loaded afresh because bytes is spoiled. Both temporary buffers live to the end of
  // the statement, so the pointer holds for the whole read.
  const Contents original = contentsOf(odDbReadDwg(readAll(path).data(), readAll(path).size()).get());
  EXPECT_EQ(recovered.layers, original.layers);
  // at() throws on a missing key, so the drawing needs at least two lines for this check.
  EXPECT_EQ(recovered.all.at("LINE"), original.all.at("LINE") - 1);
}

TEST(DwgDatabase, ThumbnailsOfEveryKind)
{
  struct Case
  {
    const char* file;
    DwgThumbnail::Kind kind;
  };
  const Case cases[] = {{"libredwg/example_r14.dwg", DwgThumbnail::kBitmap},
                        {"libredwg/example_2000.dwg", DwgThumbnail::kBitmap},
                        {"libredwg/example_2007.dwg", DwgThumbnail::kBitmap},
                        {"libredwg/example_2018.dwg", DwgThumbnail::kPng}};
  for (const Case& c : cases)
  {
    const fs::path path = testdataDir() / "dwg" / c.file;
    // The skip leaves the whole test, not just this case, so one absent drawing also drops those
    // after it.
    if (!fs::exists(path))
      GTEST_SKIP() << "no test data under " << testdataDir();
    const std::vector<OdUInt8> bytes = readAll(path);
    const DwgThumbnail t = DwgFile::open(bytes.data(), bytes.size()).thumbnail();
    ASSERT_EQ(t.kind, c.kind) << c.file;
    // Must come before the bytes are indexed below: a bitmap header alone takes 40 bytes.
    ASSERT_GT(t.bytes.size(), 40u) << c.file;
    if (c.kind == DwgThumbnail::kBitmap)
    {
      // A bitmap info header (40 bytes) whose image fits the bytes.
      EXPECT_EQ(t.bytes[0], 40);
      // The width is stored low byte first from byte 4 on: 0, 1, 0 gives 256. The highest byte is
      // left out.
      const OdUInt32 width = t.bytes[4] | t.bytes[5] << 8 | t.bytes[6] << 16;
      EXPECT_GT(width, 0u);
      EXPECT_LT(width, 4096u);
      OdDbDatabasePtr pDb = odDbReadDwg(bytes.data(), bytes.size());
      // The database must hand out the same bytes as the file; this is checked for bitmaps and not
      // for PNG images.
      EXPECT_EQ(pDb->thumbnailBitmap(), t.bytes) << c.file;
    }
    else
    {
      EXPECT_EQ(std::string(t.bytes.begin(), t.bytes.begin() + 4), "\x89PNG");
    }
  }
}

// The view mode of viewport and view records as their DXF twin has it:
// DWG stores front clipping at the eye where the view mode keeps the
// opposite (16), and UCS following (8) only in viewport records. From 2007
// on the records name their visual style too.
TEST(DwgDatabase, ViewModesAndVisualStylesOfViewsAndViewportsMatchTheDxfTwin)
{
  const char* const kVersions[] = {"AC1015", "AC1018", "AC1021", "AC1024", "AC1027", "AC1032"};
  if (!fs::is_directory(testdataDir() / "dwg"))
    GTEST_SKIP() << "no test data under " << testdataDir();
  // Has to come before services.readFile is given a DWG file.
  odDbInstallDwgReader();
  OdDbHostAppServices services;
  auto modes = [](OdDbDatabase* pDb) {
    std::map<std::string, std::string> out;
    // Records of both tables go into one map. The class name in the key keeps a view and a
    // viewport of the same name apart, while records that share class and name overwrite each
    // other and the last one stays.
    for (const OdDbObjectId& tableId : {pDb->getViewportTableId(), pDb->getViewTableId()})
    {
      OdDbSymbolTablePtr table = OdDbSymbolTable::cast(tableId.openObject().get());
      if (table.isNull())
        continue;
      for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step())
      {
        OdDbSymbolTableRecordPtr record = it->getRecord();
        // The raw pointer remains valid after the temporary smart pointer is gone because record
        // still holds the object.
        if (OdDbAbstractViewTableRecord* view = OdDbAbstractViewTableRecord::cast(record.get()).get())
          out[utf8(record->isA()->name()) + " " + utf8(record->getName())] =
              "mode " + std::to_string(view->dxfGroups().getInt(71, -1)) + " style " +
              std::to_string(view->dxfGroups().getHandle(348));
      }
    }
    return out;
  };
  std::size_t compared = 0, styled = 0;
  for (const char* version : kVersions)
  {
    SCOPED_TRACE(version);
    const fs::path dwg = testdataDir() / "dwg/acadsharp" / (std::string("sample_") + version + ".dwg");
    const fs::path dxf = testdataDir() / "dxf/acadsharp" / (std::string("sample_") + version + "_ascii.dxf");
    OdDbDatabasePtr fromDwg = services.readFile(OdString(dwg.string()));
    OdDbDatabasePtr fromDxf = services.readFile(OdString(dxf.string()));
    ASSERT_FALSE(fromDwg.isNull());
    ASSERT_FALSE(fromDxf.isNull());
    const std::map<std::string, std::string> expected = modes(fromDxf.get());
    // Two empty maps would be equal, so the twin must supply something to compare.
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(modes(fromDwg.get()), expected);
    compared += expected.size();
    // The handle is printed without leading zeros, so " style 0" is found just when it is 0. Each
    // record that names a style adds 1.
    for (const auto& entry : expected)
      styled += entry.second.find(" style 0") == std::string::npos;
  }
  EXPECT_GT(compared, 0u);
  // Summed over all versions, since the older drawings need not name a style at all.
  EXPECT_GT(styled, 0u);
}

// Here the drawing is opened by path through the host services instead of calling the DWG reader
// directly.
TEST(DwgDatabase, HostServicesReadDwgOnceInstalled)
{
  const fs::path path = testdataDir() / "dwg/libredwg/sample_2018.dwg";
  if (!fs::exists(path))
    GTEST_SKIP() << "no test data under " << testdataDir();
  odDbInstallDwgReader();
  OdDbHostAppServices services;
  OdDbDatabasePtr pDb = services.readFile(OdString(path.string()));
  ASSERT_FALSE(pDb.isNull());
  const Contents c = contentsOf(pDb.get());
  // at() throws if model space has no such entity, which fails the test as a wrong count would.
  EXPECT_EQ(c.spaces.at("MODEL LINE"), 3);
  EXPECT_EQ(c.spaces.at("MODEL CIRCLE"), 1);
  EXPECT_EQ(c.texts.count("Jen teksto simpla, cxu ne?"), 1u);
}

} // namespace
