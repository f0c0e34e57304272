// The database's drawing context: table values by id, and support files
// found only inside the drawing's folder and the folders the caller names.
#include <filesystem>

#include "DbDrawTestKit.h"
#include "OdDbSymbolTable.h"

using namespace dbdrawtest;

namespace
{
OdDbObjectId recordNamed(const OdDbObjectId& tableId, const char* name)
{
  OdDbSymbolTablePtr table = OdDbSymbolTable::cast(tableId.openObject().get());
  return table.isNull() ? OdDbObjectId() : table->getAt(OdString(name));
}
} // namespace

TEST(DbGiContext, SupportFilesAreFoundOnlyInsideKnownFolders)
{
  namespace fs = std::filesystem;
  const fs::path root = fs::path(tempDir()) / "lookup";
  fs::remove_all(root);
  fs::create_directories(root / "drawing");
  fs::create_directories(root / "fonts");
  const std::string drawing = makeFixture("lookup/drawing/plan.dxf", "ezdxf.new('R2018').saveas(path)");
  std::ofstream(root / "drawing" / "Local.shx") << "x";
  std::ofstream(root / "fonts" / "extra.shx") << "x";
  std::ofstream(root / "secret.shx") << "x";
  OdDbDatabasePtr db = readDrawing(drawing);
  ASSERT_FALSE(db.isNull());
  OdGiContextForDbDatabasePtr ctx = OdGiContextForDbDatabase::createObject();
  ctx->setDatabase(db);
  ctx->addSupportFolder(OdString((root / "fonts").string()));

  const std::string local = (root / "drawing" / "Local.shx").string();
  const std::string extra = (root / "fonts" / "extra.shx").string();
  struct Case
  {
    const char* name;
    std::string found;   // empty: not found
  };
  const Case cases[] = {
      {"Local.shx", local},
      {"LOCAL.SHX", local},                        // case ignored, as drawing files expect
      {"extra.shx", extra},                        // the caller's folder
      {"C:\\fonts\\local.shx", local},             // a path in the drawing counts by its name only
      {"../secret.shx", ""},                       // never outside the folders
      {"../../lookup/secret.shx", ""},
      {"/etc/passwd", ""},
      {"..", ""},
      {"", ""},
      {"missing.shx", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ctx->findFile(OdString(c.name)).toUtf8(), c.found) << c.name;
}

TEST(DbGiContext, LayersLineTypesAndStylesComeFromTheTables)
{
  const std::string path = makeFixture("tables.dxf", R"(
doc = ezdxf.new('R2018', setup=True)
doc.layers.add('WALLS', color=3, linetype='DASHED', lineweight=70)
doc.styles.add('ROMAN', font='DejaVuSerif.ttf')
doc.saveas(path)
)");
  OdDbDatabasePtr db = readDrawing(path);
  ASSERT_FALSE(db.isNull());
  OdGiContextForDbDatabasePtr ctx = OdGiContextForDbDatabase::createObject();
  ctx->setDatabase(db);

  const OdDbObjectId walls = recordNamed(db->getLayerTableId(), "WALLS");
  ASSERT_FALSE(walls.isNull());
  const OdGiLayerTraits t = ctx->layerTraits(walls.stub());
  EXPECT_EQ(t.color.colorIndex(), 3);
  EXPECT_EQ(t.lineWeight, 70);
  EXPECT_EQ(t.lineType, recordNamed(db->getLinetypeTableId(), "DASHED").stub());
  EXPECT_FALSE(t.isOff);

  // Dashed has a pattern; continuous, by layer and by block draw solid.
  const OdGiLinetype* dashed = ctx->lineType(t.lineType);
  ASSERT_NE(dashed, nullptr);
  EXPECT_FALSE(dashed->isContinuous());
  EXPECT_EQ(ctx->lineType(db->getLinetypeContinuousId().stub()), nullptr);
  EXPECT_EQ(ctx->lineType(db->getLinetypeByLayerId().stub()), nullptr);
  EXPECT_EQ(ctx->lineType(db->getLinetypeByBlockId().stub()), nullptr);
  EXPECT_EQ(ctx->lineType(nullptr), nullptr);

  const OdDbObjectId roman = recordNamed(db->getTextStyleTableId(), "ROMAN");
  const OdGiTextStyle* style = ctx->textStyle(roman.stub());
  ASSERT_NE(style, nullptr);
  EXPECT_EQ(style->fileName(), OdString("DejaVuSerif.ttf"));
  EXPECT_EQ(style->styleName(), OdString("ROMAN"));
  // Unknown ids fall back to the standard style.
  EXPECT_EQ(ctx->textStyle(nullptr)->styleName().iCompare(OdString("Standard")), 0);
}
