// One small drawing per feature, made by ezdxf or by hand: what the reader
// makes of it and what the writer keeps.

#include "DxfTestSupport.h"

#include <cmath>

#include "OdAnsiString.h"
#include "OdDbDictionary.h"
#include "OdDbEntities.h"
#include "OdDbHyperlink.h"
#include "OdDbSymbolTable.h"
#include "OdError.h"

using namespace dxftest;

namespace
{
// Turns the library's string into UTF-8 bytes, so that it compares with std::string values and
// prints in messages.
std::string utf8(const OdString& s)
{
  return OdAnsiString(s, CP_UTF_8).str();
}

// Reads by file name through the host services, whereas loadText parses bytes already in memory,
// which lets a test alter a fixture before it is read.
OdDbDatabasePtr load(const std::string& path)
{
  OdDbHostAppServices services;
  return services.readFile(OdString(path, CP_UTF_8));
}

OdDbDatabasePtr loadText(const std::string& text, OdDbAuditInfo* pAudit = nullptr)
{
  return odDbReadDxf(text.data(), text.size(), pAudit);
}

// The entities of model space, opened.
std::vector<OdDbEntityPtr> modelSpace(OdDbDatabase* pDb)
{
  // Entities come in the order the block's iterator gives them, and tests that index the result or
  // count along with it rely on that being the file's order. The returned pointers keep the
  // entities open.
  std::vector<OdDbEntityPtr> out;
  OdDbBlockTableRecordPtr pModel = pDb->getModelSpaceId().safeOpenObject();
  for (OdDbObjectIteratorPtr it = pModel->newIterator(); !it->done(); it->step())
    out.push_back(it->entity());
  return out;
}

// Goes through model space and returns the first entity that casts to T, or a null pointer if
// there is none, so callers check before using the result.
template <class T> OdSmartPtr<T> first(OdDbDatabase* pDb)
{
  for (const OdDbEntityPtr& p : modelSpace(pDb))
    if (OdSmartPtr<T> t = T::cast(p.get()))
      return t;
  return OdSmartPtr<T>();
}

// Writes in the version the drawing was read from and parses the result straight from memory. The
// version matters because it decides how texts are encoded in the file.
OdDbDatabasePtr roundTrip(OdDbDatabase* pDb, bool binary = false)
{
  const std::string bytes = odDbWriteDxf(pDb, binary, pDb->originalFileVersion());
  return odDbReadDxf(bytes.data(), bytes.size());
}

class DxfFeatures : public ::testing::Test
{
protected:
  // A fatal failure in SetUp keeps the test body from running, so a missing ezdxf is reported once
  // per test. Tests that need no fixture from Python use plain TEST instead.
  void SetUp() override { ASSERT_TRUE(haveEzdxf()) << "python3-ezdxf is missing (scripts/setup.sh installs it)"; }
};
} // namespace

TEST_F(DxfFeatures, CodePagesAndEscapesBecomeUnicode)
{
  // R2000 keeps texts in the drawing's code page; ezdxf writes them so.
  const std::string path = makeFixture("cp1251.dxf", R"(
doc = ezdxf.new('R2000')
doc.header['$DWGCODEPAGE'] = 'ANSI_1251'
doc.layers.add('Слой')
doc.modelspace().add_text('Привет', dxfattribs={'layer': 'Слой'})
doc.saveas(path, encoding='cp1251')
)");
  // ezdxf names its own page in the header; the bytes are cp1251.
  std::string bytes = readBytes(path);
  // These are the six cp1251 bytes of the text. Finding them first makes sure that the reader has
  // real code page bytes to decode.
  ASSERT_NE(bytes.find("\xCF\xF0\xE8\xE2\xE5\xF2"), std::string::npos) << "fixture not in cp1251";
  const std::size_t page = bytes.find("ANSI_1252");
  ASSERT_NE(page, std::string::npos);
  // Both names are nine characters long, so the replacement fits exactly. The reader then learns
  // the right page from the header, and the texts below decode only if it uses it.
  bytes.replace(page, 9, "ANSI_1251");
  OdDbDatabasePtr pDb = loadText(bytes);
  EXPECT_EQ(pDb->getDWGCODEPAGE(), CP_ANSI_1251);
  OdDbTextPtr pText = first<OdDbText>(pDb.get());
  ASSERT_FALSE(pText.isNull());
  EXPECT_EQ(pText->textString(), OdString(L"Привет"));
  EXPECT_EQ(pText->layer(), OdString(L"Слой"));
  // Written back (as escapes in an R2000 file) and read again: the same.
  OdDbDatabasePtr pAgain = roundTrip(pDb.get());
  EXPECT_EQ(first<OdDbText>(pAgain.get())->textString(), OdString(L"Привет"));

  // \U+ and \M+ escapes in the file itself.
  struct Case
  {
    const char* raw;
    // The first case decodes four hex digits. In the second the 1 after M+ selects the Japanese
    // code page, where 8140 is the wide blank U+3000. D83D and DE00 are a surrogate pair: 0x10000
    // + 0xF400 + 0x200 gives U+1F600. Two digits are too few for an escape, so that text stays as
    // it is.
    const wchar_t* expected;
  } cases[] = {{"A\\U+0416B", L"A\u0416B"},
               {"\\M+18140x", L"\u3000x"},
               {"\\U+D83D\\U+DE00", L"\U0001F600"},
               {"\\U+12", L"\\U+12"},
               {"plain", L"plain"}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.raw);
    // A minimal drawing: a header naming the version and one TEXT entity, whose group 1 value is
    // the raw string.
    const std::string text = std::string("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n0\nSECTION\n2\n"
                                         "ENTITIES\n0\nTEXT\n5\n20\n8\n0\n10\n0\n20\n0\n40\n1\n1\n") +
                             c.raw + "\n0\nENDSEC\n0\nEOF\n";
    OdDbDatabasePtr p = loadText(text);
    EXPECT_EQ(first<OdDbText>(p.get())->textString(), OdString(c.expected));
  }
}

TEST_F(DxfFeatures, HatchLoopsPatternsAndGradients)
{
  // Three hatches in a fixed order that the indices below rely on: a pattern with a polyline loop
  // and an edge loop, a solid fill and a gradient. The edge loop holds one edge of each type.
  const std::string path = makeFixture("hatch.dxf", R"(
doc = ezdxf.new('R2018')
msp = doc.modelspace()
h = msp.add_hatch(color=1)
h.set_pattern_fill('ANSI31', scale=2.0, angle=45.0)
h.paths.add_polyline_path([(0, 0, 0), (10, 0, 0.5), (10, 10, 0), (0, 10, 0)], is_closed=True)
e = h.paths.add_edge_path()
e.add_line((20, 0), (30, 0))
e.add_arc((30, 5), radius=5, start_angle=-90, end_angle=90)
e.add_ellipse((25, 10), major_axis=(5, 0), ratio=0.5, start_angle=0, end_angle=180)
e.add_spline(control_points=[(20, 10), (18, 5), (20, 0)], knot_values=[0, 0, 0, 1, 1, 1], degree=2)
s = msp.add_hatch(color=2)
s.paths.add_polyline_path([(0, 0), (1, 0), (1, 1)], is_closed=True)
g = msp.add_hatch()
g.set_gradient((255, 0, 0), (0, 0, 255), rotation=30.0, name='LINEAR')
g.paths.add_polyline_path([(0, 0), (1, 0), (1, 1)], is_closed=True)
doc.saveas(path)
)");
  OdDbDatabasePtr pDb = load(path);
  std::vector<OdDbHatchPtr> hatches;
  for (const OdDbEntityPtr& p : modelSpace(pDb.get()))
    if (OdDbHatchPtr h = OdDbHatch::cast(p.get()))
      hatches.push_back(h);
  ASSERT_EQ(hatches.size(), 3u);

  const OdDbHatchPtr& pattern = hatches[0];
  EXPECT_EQ(pattern->patternName(), OdString(L"ANSI31"));
  EXPECT_FALSE(pattern->isSolidFill());
  EXPECT_NEAR(pattern->patternScale(), 2.0, 1e-12);
  // The fixture gives 45 degrees; the hatch answers in radians.
  EXPECT_NEAR(pattern->patternAngle(), 3.14159265358979 / 4, 1e-12);
  const std::vector<OdDbHatch::Loop> loops = pattern->loops();
  ASSERT_EQ(loops.size(), 2u);
  EXPECT_TRUE(loops[0].type & OdDbHatch::kPolyline);
  ASSERT_EQ(loops[0].vertices.size(), 4u);
  // A bulge belongs to the vertex its segment starts from, so index 1 is the side from (10, 0) to
  // (10, 10).
  EXPECT_NEAR(loops[0].bulges[1], 0.5, 1e-12);
  ASSERT_EQ(loops[1].edges.size(), 4u);
  EXPECT_EQ(loops[1].edges[0].type, OdDbHatch::kLine);
  EXPECT_EQ(loops[1].edges[1].type, OdDbHatch::kCirArc);
  EXPECT_NEAR(loops[1].edges[1].radius, 5.0, 1e-12);
  EXPECT_EQ(loops[1].edges[2].type, OdDbHatch::kEllArc);
  EXPECT_NEAR(loops[1].edges[2].minorRatio, 0.5, 1e-12);
  EXPECT_EQ(loops[1].edges[3].type, OdDbHatch::kSpline);
  EXPECT_EQ(loops[1].edges[3].controlPoints.size(), 3u);
  // A spline has as many knots as control points plus degree plus one: 3 + 2 + 1 = 6.
  EXPECT_EQ(loops[1].edges[3].knots.size(), 6u);
  OdGeExtents3d ext;
  ASSERT_EQ(pattern->getGeomExtents(ext), eOk);
  EXPECT_NEAR(ext.minPoint().x, 0.0, 1e-9);
  // The right edge comes from the arc in the second loop: centre x 30 plus radius 5. Its end
  // points lie at x = 30, so extents taken from end points alone would stop short.
  EXPECT_NEAR(ext.maxPoint().x, 35.0, 1e-9);

  EXPECT_TRUE(hatches[1]->isSolidFill());
  EXPECT_EQ(hatches[1]->patternName(), OdString(L"SOLID"));

  EXPECT_TRUE(hatches[2]->isGradient());
  EXPECT_EQ(hatches[2]->gradientName(), OdString(L"LINEAR"));
  // Each entry is a pair whose second part is the colour.
  const auto colors = hatches[2]->gradientColors();
  ASSERT_EQ(colors.size(), 2u);
  EXPECT_EQ(colors[0].second.red(), 255);
  EXPECT_EQ(colors[1].second.blue(), 255);

  // A solid fill chosen by name, as the drawing preprocessing does.
  OdDbHatchPtr pWrite = OdDbHatch::cast(hatches[0]->objectId().openObject(OdDb::kForWrite).get());
  // Changes the fill alone. After the round trip the hatch must be solid and still have both of
  // its loops.
  pWrite->setPattern(OdDbHatch::kPreDefined, L"SOLID");
  EXPECT_TRUE(pWrite->isSolidFill());
  OdDbDatabasePtr pAgain = roundTrip(pDb.get());
  std::vector<OdDbHatchPtr> again;
  for (const OdDbEntityPtr& p : modelSpace(pAgain.get()))
    if (OdDbHatchPtr h = OdDbHatch::cast(p.get()))
      again.push_back(h);
  ASSERT_EQ(again.size(), 3u);
  EXPECT_TRUE(again[0]->isSolidFill());
  EXPECT_EQ(again[0]->loops().size(), 2u);
}

TEST_F(DxfFeatures, CurvesPolylinesAndTheirGeometry)
{
  // The format string lists x, y, start width, end width and bulge, so the first vertex carries a
  // bulge of 1. The arc is extruded along negative z, which mirrors its own x axis against the
  // world's.
  const std::string path = makeFixture("curves.dxf", R"(
doc = ezdxf.new('R2010')
msp = doc.modelspace()
msp.add_lwpolyline([(0, 0, 0, 0, 1.0), (10, 0, 0, 0, 0), (10, 10)], format='xyseb', close=True)
msp.add_arc((0, 0), radius=2, start_angle=0, end_angle=90, dxfattribs={'extrusion': (0, 0, -1)})
msp.add_ellipse((5, 5), major_axis=(4, 0), ratio=0.5, start_param=0, end_param=3.141592653589793)
msp.add_open_spline([(0, 0), (2, 3), (5, 1), (7, 4)], degree=3)
p = msp.add_polyline3d([(0, 0, 0), (1, 1, 1), (2, 0, 3)])
msp.add_circle((3, 4), radius=1.5)
doc.saveas(path)
)");
  OdDbDatabasePtr pDb = load(path);
  OdDbPolylinePtr pPoly = first<OdDbPolyline>(pDb.get());
  ASSERT_FALSE(pPoly.isNull());
  EXPECT_EQ(pPoly->numVerts(), 3u);
  EXPECT_TRUE(pPoly->isClosed());
  EXPECT_NEAR(pPoly->getBulgeAt(0), 1.0, 1e-12);
  EXPECT_EQ(pPoly->segType(0), OdDbPolyline::kArc);
  // Three vertices have the indices 0 to 2; the first index past them must throw, not return a
  // default.
  EXPECT_THROW(pPoly->getBulgeAt(3), OdError);
  // A half circle below the first segment: the extents reach y = -5.
  OdGeExtents3d ext;
  ASSERT_EQ(pPoly->getGeomExtents(ext), eOk);
  // A bulge is the tangent of a quarter of the arc's angle, so 1 means 180 degrees. Over a chord
  // of 10 that is a radius of 5, and a positive bulge turns counter-clockwise, which puts the arc
  // below the chord.
  EXPECT_NEAR(ext.minPoint().y, -5.0, 1e-9);
  OdRxObjectPtrArray parts;
  ASSERT_EQ(pPoly->explode(parts), eOk);
  // The closing segment from (10, 10) back to (0, 0) counts as well, so three vertices give three
  // parts.
  ASSERT_EQ(parts.length(), 3u);
  EXPECT_FALSE(OdDbArc::cast(parts[0].get()).isNull());
  EXPECT_FALSE(OdDbLine::cast(parts[1].get()).isNull());

  // An arc seen from below: its world centre and end points.
  OdDbArcPtr pArc = first<OdDbArc>(pDb.get());
  EXPECT_NEAR(pArc->normal().z, -1.0, 1e-12);
  // With the normal along negative z the arc's x axis is the world's negative x, while y stays.
  // Angle 0 at radius 2 is therefore (-2, 0) and angle 90 is (0, 2).
  EXPECT_NEAR(pArc->startPoint().x, -2.0, 1e-9);
  EXPECT_NEAR(pArc->endPoint().y, 2.0, 1e-9);

  OdDbEllipsePtr pEllipse = first<OdDbEllipse>(pDb.get());
  // The minor axis is the major length times the ratio: 4 * 0.5 = 2.
  EXPECT_NEAR(pEllipse->minorAxis().y, 2.0, 1e-12);
  EXPECT_FALSE(pEllipse->isClosed());
  ASSERT_EQ(pEllipse->getGeomExtents(ext), eOk);
  // Only the upper half is drawn, so y runs from the centre's 5 to 7. The extents of the full
  // ellipse would begin at 3.
  EXPECT_NEAR(ext.minPoint().y, 5.0, 1e-9);
  EXPECT_NEAR(ext.maxPoint().y, 7.0, 1e-9);

  OdDbSplinePtr pSpline = first<OdDbSpline>(pDb.get());
  int degree;
  bool rational, closed, periodic;
  OdGePoint3dArray cps;
  OdGeDoubleArray knots, weights;
  double tol1, tol2;
  // Fills all of its arguments. Four control points of degree 3 need 4 + 3 + 1 = 8 knots.
  pSpline->getNurbsData(degree, rational, closed, periodic, cps, knots, weights, tol1, tol2);
  EXPECT_EQ(degree, 3);
  EXPECT_EQ(cps.length(), 4u);
  EXPECT_EQ(knots.length(), 8u);
  EXPECT_NEAR(cps[1].y, 3.0, 1e-12);

  OdDb3dPolylinePtr p3d = first<OdDb3dPolyline>(pDb.get());
  ASSERT_FALSE(p3d.isNull());
  EXPECT_EQ(p3d->vertexIds().length(), 3u);
  // The vertices are database objects of their own, so each is opened through its id.
  OdDb3dPolylineVertexPtr pV = p3d->vertexIds()[2].safeOpenObject();
  EXPECT_NEAR(pV->position().z, 3.0, 1e-12);

  // Moving a circle moves its centre.
  OdDbCirclePtr pCircle = OdDbCircle::cast(first<OdDbCircle>(pDb.get())->objectId().openObject(OdDb::kForWrite).get());
  ASSERT_EQ(pCircle->transformBy(OdGeMatrix3d::translation(OdGeVector3d(1, 1, 0))), eOk);
  EXPECT_NEAR(pCircle->center().x, 4.0, 1e-12);
  // Doubling y alone would turn the circle into an ellipse, which this class cannot hold, so the
  // call returns an error code instead of distorting the circle.
  EXPECT_EQ(pCircle->transformBy(OdGeMatrix3d::scaling(OdGeScale3d(1, 2, 1))), eCannotScaleNonUniformly);
}

TEST_F(DxfFeatures, TextsBlocksAttributesAndHyperlinks)
{
  // MTEXT contents are stored in pieces of up to 250 characters, so 600 characters need three
  // pieces that the reader has to join without gaps.
  const std::string longText(600, 'x');
  const std::string path = makeFixture("blocks.dxf", std::string(R"(
doc = ezdxf.new('R2013')
msp = doc.modelspace()
b = doc.blocks.new('DOOR', base_point=(1, 1))
b.add_line((1, 1), (2, 2))
b.add_attdef('TAG1', (0, 0), text='default')
ref = msp.add_blockref('DOOR', (10, 20), dxfattribs={'rotation': 90})
ref.add_attrib('TAG1', 'value one', (10, 20))
m = msp.add_mtext(')") + longText + R"(')
m.dxf.char_height = 2.5
line = msp.add_line((0, 0), (1, 0))
line.set_hyperlink('https://example.org/a', description='Example')
doc.saveas(path)
)");
  OdDbDatabasePtr pDb = load(path);
  OdDbBlockReferencePtr pRef = first<OdDbBlockReference>(pDb.get());
  ASSERT_FALSE(pRef.isNull());
  EXPECT_NEAR(pRef->position().y, 20.0, 1e-12);
  EXPECT_NEAR(pRef->rotation(), 3.14159265358979 / 2, 1e-12);
  OdDbBlockTableRecordPtr pBlock = pRef->blockTableRecord().safeOpenObject();
  EXPECT_EQ(pBlock->getName(), OdString(L"DOOR"));
  EXPECT_NEAR(pBlock->origin().x, 1.0, 1e-12);
  EXPECT_TRUE(pBlock->hasAttributeDefinitions());
  // The attribute belongs to this reference; the definition it was made from stays in the block.
  ASSERT_EQ(pRef->attributeIds().length(), 1u);
  OdDbAttributePtr pAttr = pRef->attributeIds()[0].safeOpenObject();
  EXPECT_EQ(pAttr->tag(), OdString(L"TAG1"));
  EXPECT_EQ(pAttr->textString(), OdString(L"value one"));
  // The block's line, placed: base point (1,1) at (10,20), turned 90 degrees.
  OdRxObjectPtrArray parts;
  ASSERT_EQ(pRef->explode(parts), eOk);
  ASSERT_EQ(parts.length(), 2u); // the line and the attribute as a text
  OdDbLinePtr pLine = OdDbLine::cast(parts[0].get());
  ASSERT_FALSE(pLine.isNull());
  EXPECT_NEAR(pLine->startPoint().x, 10.0, 1e-9);
  // The line's end lies (1, 1) from the base point. Turned by 90 degrees that offset is (-1, 1),
  // and added to (10, 20) it gives (9, 21).
  EXPECT_NEAR(pLine->endPoint().x, 9.0, 1e-9);
  EXPECT_NEAR(pLine->endPoint().y, 21.0, 1e-9);
  EXPECT_FALSE(OdDbText::cast(parts[1].get()).isNull());

  OdDbMTextPtr pText = first<OdDbMText>(pDb.get());
  EXPECT_EQ(utf8(pText->contents()), longText);
  EXPECT_NEAR(pText->textHeight(), 2.5, 1e-12);

  OdDbLinePtr pLinked = first<OdDbLine>(pDb.get());
  const auto links = pLinked->hyperlinks();
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].name, OdString(L"https://example.org/a"));
  EXPECT_EQ(links[0].description, OdString(L"Example"));
  // The same through the entity protocol extension the drawing code asks.
  OdRxObject* pX = pLinked->queryX(OdDbEntityHyperlinkPE::desc());
  ASSERT_NE(pX, nullptr);
  // kOdRxAttach takes over the reference that queryX returned without adding another, so the smart
  // pointer gives it back exactly once.
  OdDbEntityHyperlinkPEPtr pPE(static_cast<OdDbEntityHyperlinkPE*>(pX), kOdRxAttach);
  unsigned count = 0;
  pPE->getHyperlinkCount(pLinked.get(), count, false);
  EXPECT_EQ(count, 1u);
  OdDbHyperlinkCollectionPtr pLinks;
  pPE->getHyperlinkCollection(pLinked.get(), pLinks, false, true);
  ASSERT_EQ(pLinks->count(), 1);
  EXPECT_EQ(pLinks->item(0)->name(), OdString(L"https://example.org/a"));
  EXPECT_EQ(pLinks->item(0)->getDisplayString(), OdString(L"Example"));
  // An index past the end gives a null pointer and does not throw.
  EXPECT_EQ(pLinks->item(1), nullptr);
  EXPECT_FALSE(pPE->hasHyperlink(pRef.get(), false));

  // Contents changed in code are split again for the file.
  OdDbMTextPtr pWrite = OdDbMText::cast(pText->objectId().openObject(OdDb::kForWrite).get());
  // A different length and letter, so leftovers of the old pieces would show in the comparison.
  const std::string longer(1000, 'y');
  pWrite->setContents(OdString(longer, CP_UTF_8));
  // Closes the text before the drawing is written.
  pWrite.release();
  OdDbDatabasePtr pAgain = roundTrip(pDb.get());
  EXPECT_EQ(utf8(first<OdDbMText>(pAgain.get())->contents()), longer);
  EXPECT_EQ(first<OdDbBlockReference>(pAgain.get())->attributeIds().length(), 1u);
}

TEST_F(DxfFeatures, HeaderLayoutsDictionariesAndUnknownRecordsAreKept)
{
  // The settings differ from one another, so a value read into the wrong variable is noticed. The
  // xrecord hangs in the root dictionary under a name that the test looks up after the round trip.
  const std::string path = makeFixture("header.dxf", R"(
doc = ezdxf.new('R2018')
doc.header['$INSUNITS'] = 4
doc.header['$MEASUREMENT'] = 1
doc.header['$LUNITS'] = 3
doc.header['$LUPREC'] = 6
doc.header['$USERI1'] = 4711
doc.layouts.new('Second')
x = doc.objects.add_xrecord(doc.rootdict.dxf.handle)
x.reset([(1, 'kept text'), (40, 3.25)])
doc.rootdict['MY_RECORD'] = x
doc.saveas(path)
)");
  // An entity and an object of classes nobody here knows, added by hand.
  std::string text = readBytes(path);
  const std::size_t entities = text.find("ENTITIES");
  ASSERT_NE(entities, std::string::npos);
  // Inserted right behind the line with the section name, so the record becomes the first entity
  // of the section. Its group 90 under the MyShape marker holds the 7 that is looked for after
  // writing and reading again.
  text.insert(text.find('\n', entities) + 1, "  0\nMY_SHAPE\n  5\nFFF0\n100\nAcDbEntity\n  8\n0\n100\nMyShape\n 10\n1.5\n 90\n7\n");
  OdDbAuditInfo audit;
  OdDbDatabasePtr pDb = loadText(text, &audit);
  EXPECT_EQ(pDb->getINSUNITS(), 4);
  EXPECT_EQ(pDb->getMEASUREMENT(), OdDb::kMetric);
  EXPECT_EQ(pDb->getLUNITS(), 3);
  EXPECT_EQ(pDb->getLUPREC(), 6);
  EXPECT_EQ(pDb->originalFileVersion(), OdDb::vAC32);
  EXPECT_FALSE(pDb->findLayoutNamed(L"Second").isNull());
  EXPECT_FALSE(pDb->findLayoutNamed(L"Layout1").isNull());
  OdDbLayoutPtr pModelLayout = pDb->findLayoutNamed(L"Model").safeOpenObject();
  // Layout and block must refer to the right partner: the layout called Model belongs to model
  // space, not to a paper space block.
  EXPECT_EQ(pModelLayout->getBlockTableRecordId(), pDb->getModelSpaceId());
  OdDbProxyEntityPtr pProxy = first<OdDbProxyEntity>(pDb.get());
  ASSERT_FALSE(pProxy.isNull());
  // An entity of an unknown class becomes a proxy that remembers the name it had in the file.
  EXPECT_EQ(pProxy->originalDxfName(), OdString(L"MY_SHAPE"));

  // Two variables change before writing while $USERI1 is left alone, so the checks below cover
  // both an updated header value and one merely carried along.
  pDb->setLUPREC(2);
  pDb->setEXTMIN(OdGePoint3d(-1, -2, 0));
  OdDbDatabasePtr pAgain = roundTrip(pDb.get());
  EXPECT_EQ(pAgain->headerInt("$USERI1", 0), 4711);
  EXPECT_EQ(pAgain->getLUPREC(), 2);
  EXPECT_NEAR(pAgain->getEXTMIN().y, -2.0, 1e-12);
  OdDbProxyEntityPtr pProxyAgain = first<OdDbProxyEntity>(pAgain.get());
  ASSERT_FALSE(pProxyAgain.isNull());
  // Asks for group 90 within the MyShape part. The default of 0 differs from the expected 7, so a
  // lost value cannot pass.
  EXPECT_EQ(pProxyAgain->dxfGroups().getInt(90, 0, "MyShape"), 7);
  OdDbDictionaryPtr pNod = pAgain->getNamedObjectsDictionaryId().safeOpenObject();
  OdDbXrecordPtr pRecord = OdDbXrecord::cast(pNod->getAt(L"MY_RECORD", OdDb::kForRead).get());
  ASSERT_FALSE(pRecord.isNull());
  EXPECT_EQ(std::string(pRecord->rbChain().getText(1)), "kept text");

  // A new layout brings its own paper space block.
  OdDbObjectId blockId;
  // Returns the layout's id and hands the id of its new block back through the second argument;
  // the layout must name that same block.
  const OdDbObjectId layoutId = pAgain->createLayout(L"Third", &blockId);
  EXPECT_FALSE(blockId.isNull());
  EXPECT_EQ(OdDbLayoutPtr(layoutId.safeOpenObject())->getBlockTableRecordId(), blockId);
  // Layout names are compared without regard to case, so this one is already taken.
  EXPECT_THROW(pAgain->createLayout(L"third"), OdError);
}

TEST_F(DxfFeatures, BinaryFilesOfEzdxfAreRead)
{
  const std::string path = makeFixture("binary.dxf", R"(
doc = ezdxf.new('R2010')
msp = doc.modelspace()
for i in range(50):
    msp.add_line((i, 0), (i, 1), dxfattribs={'color': i % 7 + 1})
msp.add_text('binary')
doc.saveas(path, fmt='bin')
)");
  // The 18 characters are the mark that opens a binary DXF file. Without this check a fixture
  // written as text would pass the rest of the test.
  ASSERT_EQ(readBytes(path).compare(0, 18, "AutoCAD Binary DXF"), 0);
  OdDbDatabasePtr pDb = load(path);
  int lines = 0;
  for (const OdDbEntityPtr& p : modelSpace(pDb.get()))
    if (OdDbLinePtr l = OdDbLine::cast(p.get()))
    {
      // The counter doubles as the index from the fixture's loop, so colour and x show that the
      // lines arrive in order as well as complete.
      EXPECT_EQ(l->colorIndex(), lines % 7 + 1);
      EXPECT_NEAR(l->endPoint().x, double(lines), 1e-12);
      ++lines;
    }
  EXPECT_EQ(lines, 50);
  EXPECT_EQ(first<OdDbText>(pDb.get())->textString(), OdString(L"binary"));
}

TEST_F(DxfFeatures, OldStylePolylinesExplodeIntoTheirParts)
{
  // Three kinds of the old POLYLINE entity: a closed 2D polyline with one bulged side, a face mesh
  // that lists its faces, and a 3 by 2 grid.
  const std::string path = makeFixture("polylines.dxf", R"(
doc = ezdxf.new('R2000')
msp = doc.modelspace()
p = msp.add_polyline2d([(0, 0), (10, 0), (10, 10)], format='xy', close=True)
p.vertices[0].dxf.bulge = 1.0
f = msp.add_polyface()
f.append_face([(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)])
f.append_face([(0, 0, 0), (1, 0, 0), (0, 0, 1)])
m = msp.add_polymesh(size=(3, 2))
for i in range(3):
    for j in range(2):
        m.set_mesh_vertex((i, j), (i, j, i * j))
doc.saveas(path)
)");
  OdDbDatabasePtr pDb = load(path);
  OdDb2dPolylinePtr p2d = first<OdDb2dPolyline>(pDb.get());
  ASSERT_FALSE(p2d.isNull());
  OdRxObjectPtrArray parts;
  ASSERT_EQ(p2d->explode(parts), eOk);
  // Closed, with three vertices, so three parts. The first side has a bulge of 1 over a chord of
  // 10: a half circle of radius 5 around (5, 0).
  ASSERT_EQ(parts.length(), 3u);
  OdDbArcPtr pArc = OdDbArc::cast(parts[0].get());
  ASSERT_FALSE(pArc.isNull());
  EXPECT_NEAR(pArc->radius(), 5.0, 1e-9);
  EXPECT_NEAR(pArc->center().x, 5.0, 1e-9);

  OdDbPolyFaceMeshPtr pFaces = first<OdDbPolyFaceMesh>(pDb.get());
  ASSERT_FALSE(pFaces.isNull());
  // Empties the array, so the length checked next counts this mesh's faces alone.
  parts.clear();
  ASSERT_EQ(pFaces->explode(parts), eOk);
  ASSERT_EQ(parts.length(), 2u);
  OdDbFacePtr pFace = OdDbFace::cast(parts[1].get());
  OdGePoint3d corner;
  // Corner indices start at 0, so 2 is the third corner of the triangle, (0, 0, 1). It is the one
  // corner in the fixture's faces that lies off the ground plane.
  pFace->getPointAt(2, corner);
  EXPECT_NEAR(corner.z, 1.0, 1e-12);

  OdDbPolygonMeshPtr pGrid = first<OdDbPolygonMesh>(pDb.get());
  ASSERT_FALSE(pGrid.isNull());
  EXPECT_EQ(pGrid->mSize(), 3);
  parts.clear();
  ASSERT_EQ(pGrid->explode(parts), eOk);
  // A grid of 3 by 2 vertices encloses (3 - 1) * (2 - 1) = 2 faces.
  EXPECT_EQ(parts.length(), 2u);
}

TEST_F(DxfFeatures, MultipleInsertsPlaceTheirBlockOncePerCell)
{
  // Row and column counts differ, as do the spacings, so swapping the two directions changes the
  // positions checked below.
  const std::string path = makeFixture("minsert.dxf", R"(
doc = ezdxf.new('R2000')
b = doc.blocks.new('DOT')
b.add_circle((0, 0), radius=1)
msp = doc.modelspace()
msp.add_blockref('DOT', (0, 0), dxfattribs={'row_count': 2, 'column_count': 3, 'row_spacing': 10, 'column_spacing': 5})
doc.saveas(path)
)");
  OdDbDatabasePtr pDb = load(path);
  OdDbMInsertBlockPtr pGrid = first<OdDbMInsertBlock>(pDb.get());
  ASSERT_FALSE(pGrid.isNull());
  EXPECT_EQ(pGrid->rows(), 2);
  EXPECT_EQ(pGrid->columns(), 3);
  OdRxObjectPtrArray parts;
  ASSERT_EQ(pGrid->explode(parts), eOk);
  // Two rows of three columns give six circles, one per cell.
  ASSERT_EQ(parts.length(), 6u);
  OdDbCirclePtr pLast = OdDbCircle::cast(parts[5].get());
  ASSERT_FALSE(pLast.isNull());
  // The last cell is column 2 and row 1, counted from 0: x = 2 * 5 and y = 1 * 10. The extents add
  // the circle's radius of 1 and reach 11 both ways.
  EXPECT_NEAR(pLast->center().x, 10.0, 1e-9);
  EXPECT_NEAR(pLast->center().y, 10.0, 1e-9);
  OdGeExtents3d ext;
  ASSERT_EQ(pGrid->getGeomExtents(ext), eOk);
  EXPECT_NEAR(ext.maxPoint().x, 11.0, 1e-9);
  EXPECT_NEAR(ext.maxPoint().y, 11.0, 1e-9);

  // A grid no drawing could hold is refused, not made.
  std::string text = readBytes(path);
  // Matches the row count together with its group code, seven characters in all, which is the
  // length replaced below.
  const std::size_t rows = text.find("\n 71\n2\n");
  ASSERT_NE(rows, std::string::npos) << "fixture layout changed";
  // The reference's column count stands just before its row count.
  const std::size_t columns = text.rfind("\n 70\n3\n", rows);
  // The rows are replaced first because they stand later in the text. The longer number shifts
  // what follows, while the position found for the columns stays valid.
  text.replace(rows, 7, "\n 71\n32767\n");
  ASSERT_NE(columns, std::string::npos);
  text.replace(columns, 7, "\n 70\n32767\n");
  OdDbDatabasePtr pHuge = loadText(text);
  OdDbMInsertBlockPtr pHugeGrid = first<OdDbMInsertBlock>(pHuge.get());
  ASSERT_FALSE(pHugeGrid.isNull());
  OdRxObjectPtrArray none;
  // The counts ask for 32767 * 32767 cells, more than a thousand million. The drawing still loads;
  // explode refuses with an error code and leaves the array empty.
  EXPECT_EQ(pHugeGrid->explode(none), eOutOfRange);
  EXPECT_EQ(none.length(), 0u);
}

TEST(DxfCodeLines, WrittenWithBlanksAndLineEndsOfEveryKind)
{
  // One line entity whose code lines vary in layout; all read alike.
  struct Case
  {
    const char* name;
    std::string codeOf10; // the code line of the start point's x
    // Decides which outcome the loop accepts: a line with the right start point, or an error of
    // the expected code.
    bool readable;
  };
  // The letters case is a digit one followed by a capital O. The long number does not fit a 32-bit
  // int and has to be refused, not cut down to some other code.
  const Case cases[] = {
      {"plain", "10", true},
      {"leading blanks", "   10", true},
      {"leading tab", "\t10", true},
      {"trailing blanks", "10  ", true},
      {"carriage return", "10\r", true},
      {"blank and carriage return", " 10 \r", true},
      {"letters", "1O", false},
      {"empty", "", false},
      {"beyond an int", "99999999999", false},
      {"sign only", "-", false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // The varied code line stands where the code of the start point's x belongs, and the other
    // lines stay fixed. A misread code would lose the 12.5 or put every later pair out of step.
    const std::string text = "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\n0\n" + c.codeOf10 +
                             "\n12.5\n 20\n3\n 11\n4\n 21\n5\n  0\nENDSEC\n  0\nEOF\n";
    OdDbDatabasePtr pDb;
    try
    {
      pDb = odDbReadDxf(text.data(), text.size());
    }
    catch (const OdError& e)
    {
      // A layout that should be readable fails here with the reader's own message. For the others
      // the error code is checked and the loop goes on.
      EXPECT_FALSE(c.readable) << OdAnsiString(e.description(), CP_UTF_8).str();
      EXPECT_EQ(e.code(), eDwgObjectImproperlyRead);
      continue;
    }
    // Reached when the reader did not throw, so an unreadable case that gets this far was wrongly
    // accepted. The assertion ends the whole test, not just this case.
    ASSERT_TRUE(c.readable);
    OdDbLinePtr pLine = first<OdDbLine>(pDb);
    ASSERT_FALSE(pLine.isNull());
    // The entity gives no z for its start point, so it is 0.
    EXPECT_EQ(pLine->startPoint(), OdGePoint3d(12.5, 3, 0));
  }
}
