// What a view may ask of a database entity for one drawing (other text at
// another place, no widths), and the plot style names the drawing context
// reads for named plot style tables.
#include "DbDrawTestKit.h"
#include "OdGiPlotStyle.h"

using namespace dbdrawtest;

namespace
{
std::vector<std::string> textsOf(const Scene& s)
{
  std::vector<std::string> out;
  for (const auto& p : s.rec.of("text"))
    out.push_back(p.text.toUtf8());
  return out;
}
} // namespace

TEST(DbDrawOverrides, TextsShowTheTextAndPlaceTheViewGives)
{
  const std::string path = makeFixture("override_texts.dxf", R"(
doc = ezdxf.new('R2018')
msp = doc.modelspace()
msp.add_text('FIELD', dxfattribs={'height': 1}).set_placement((1, 2))
msp.add_text('RIGHT', dxfattribs={'height': 1}).set_placement((20, 2), align=ezdxf.enums.TextEntityAlignment.BOTTOM_RIGHT)
msp.add_mtext('MFIELD', dxfattribs={'char_height': 1, 'insert': (1, 10)})
doc.saveas(path)
)");
  OdDbDatabasePtr db = readDrawing(path);
  ASSERT_FALSE(db.isNull());
  const auto ents = modelEntities(db);
  ASSERT_EQ(ents.size(), 3u);
  for (const auto& e : ents)
  {
    SCOPED_TRACE(e->dxfName().toUtf8());
    Scene plain(db);
    plain.draw(e.get());
    ASSERT_EQ(plain.rec.of("text").size(), 1u);
    const OdGePoint3d at = plain.rec.of("text")[0].points[0];

    Scene changed(db);
    OdGiDrawOverrides& ov = changed.vec.drawOverridesFor(e.get());
    ov.hasText = true;
    ov.text = OdString(L"VALUE");
    // Moved by (5, 3) from where the entity stands.
    const OdGePoint3d own =
      e->isKindOf(OdDbMText::desc()) ? OdDbMText::cast(e.get())->location() : OdDbText::cast(e.get())->position();
    ov.textPosition = own + OdGeVector3d(5, 3, 0);
    changed.draw(e.get());
    EXPECT_EQ(textsOf(changed), std::vector<std::string>{"VALUE"});
    const auto drawn = changed.rec.of("text");
    ASSERT_EQ(drawn.size(), 1u);
    if (e->dxfName() != OdString(L"TEXT") || OdDbText::cast(e.get())->horizontalMode() == OdDb::kTextLeft)
    {
      // Left-aligned texts start where the view places them.
      EXPECT_NEAR(drawn[0].points[0].x, at.x + 5, 1e-9);
    }
    else
    {
      // A right-aligned text keeps its alignment: its alignment point moves
      // with the place, so a text of about the same width starts about 5
      // further right (not where the entity's own alignment point puts it).
      EXPECT_NEAR(drawn[0].points[0].x, at.x + 5, 1.0);
    }
    EXPECT_NEAR(drawn[0].points[0].y, at.y + 3, 1e-9);
    // The entity's own text is untouched.
    if (const OdDbText* t = OdDbText::cast(e.get()).get())
      EXPECT_NE(t->textString(), OdString(L"VALUE"));
  }
}

// An empty replacement is a value: the text and the multi-line text draw
// nothing rather than their own contents.
TEST(DbDrawOverrides, AnEmptyTextShowsNothing)
{
  const std::string path = makeFixture("override_empty_texts.dxf", R"(
doc = ezdxf.new('R2018')
msp = doc.modelspace()
msp.add_text('PLACEHOLDER', dxfattribs={'height': 1}).set_placement((1, 2))
msp.add_mtext('MPLACEHOLDER', dxfattribs={'char_height': 1, 'insert': (1, 10)})
doc.saveas(path)
)");
  OdDbDatabasePtr db = readDrawing(path);
  ASSERT_FALSE(db.isNull());
  const auto ents = modelEntities(db);
  ASSERT_EQ(ents.size(), 2u);
  for (const auto& e : ents)
  {
    SCOPED_TRACE(e->dxfName().toUtf8());
    Scene plain(db);
    plain.draw(e.get());
    ASSERT_EQ(plain.rec.of("text").size(), 1u);
    Scene changed(db);
    OdGiDrawOverrides& ov = changed.vec.drawOverridesFor(e.get());
    ov.hasText = true;
    ov.text = OdString();
    changed.draw(e.get());
    EXPECT_TRUE(textsOf(changed).empty());
  }
}

TEST(DbDrawOverrides, WithoutWidthsPolylinesDrawTheirCentreLine)
{
  const std::string path = makeFixture("override_widths.dxf", R"(
doc = ezdxf.new('R2018')
msp = doc.modelspace()
msp.add_lwpolyline([(0, 0), (10, 0), (10, 10)], dxfattribs={'const_width': 1})
msp.add_polyline2d([(0, 20), (10, 20)], dxfattribs={'default_start_width': 2, 'default_end_width': 2})
doc.saveas(path)
)");
  OdDbDatabasePtr db = readDrawing(path);
  ASSERT_FALSE(db.isNull());
  for (const auto& e : modelEntities(db))
  {
    SCOPED_TRACE(e->dxfName().toUtf8());
    Scene wide(db);
    wide.draw(e.get());
    EXPECT_FALSE(wide.rec.of("polygon").empty()) << "a filled band";
    Scene thin(db);
    thin.vec.drawOverridesFor(e.get()).noWidths = true;
    thin.draw(e.get());
    EXPECT_TRUE(thin.rec.of("polygon").empty());
    EXPECT_EQ(thin.rec.of("polyline").size(), 1u);
  }
}

TEST(DbGiContext, PlotStyleNamesOfEntitiesAndLayers)
{
  const std::string path = makeFixture("plot_style_names.dxf", R"(
doc = ezdxf.new('R2018')
doc.header['$PSTYLEMODE'] = 0
names = doc.rootdict.get('ACAD_PLOTSTYLENAME')
pen = doc.objects.add_placeholder(owner=names.dxf.handle)
names['Pen 7'] = pen
msp = doc.modelspace()
own = msp.add_line((0, 0), (1, 0))
own.dxf.plotstyle_handle = pen.dxf.handle
layer = doc.layers.add('Styled')
layer.dxf.plotstyle_handle = pen.dxf.handle
msp.add_line((0, 1), (1, 1), dxfattribs={'layer': 'Styled'})
msp.add_line((0, 2), (1, 2))
doc.saveas(path)
)");
  OdDbDatabasePtr db = readDrawing(path);
  ASSERT_FALSE(db.isNull());
  const auto ents = modelEntities(db);
  ASSERT_EQ(ents.size(), 3u);
  OdGiContextForDbDatabasePtr ctx = OdGiContextForDbDatabase::createObject();
  ctx->setDatabase(db);
  EXPECT_EQ(ctx->plotStyleNameOf(ents[0]->plotStyleNameId().stub()), OdString(L"Pen 7"));
  EXPECT_EQ(ctx->plotStyleNameOf(nullptr), OdString(L"Normal"));
  EXPECT_EQ(ctx->plotStyleNameOf(ctx->layerTraits(ents[1]->layerId().stub()).plotStyleName), OdString(L"Pen 7"));
  EXPECT_EQ(ctx->plotStyleNameOf(ctx->layerTraits(ents[2]->layerId().stub()).plotStyleName), OdString(L"Normal"));
  // An id of something that is no plot style name falls back to Normal.
  EXPECT_EQ(ctx->plotStyleNameOf(ents[2]->objectId().stub()), OdString(L"Normal"));
}
