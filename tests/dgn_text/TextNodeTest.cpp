// Text node layout (lines from white space, line feeds, wrapping, tabs,
// fractions, spacing and justification) and node drawing, which never
// changes the children it draws, not when drawing fails half-way and not
// when two threads draw one node.
#include <gtest/gtest.h>

#include "OdError.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "rsc/DgRscFontMap.h"
#include "text/DgTextDraw.h"
#include "text/DgTextNodeLayout.h"
#include "elements/DgTextNodeRecord.h"
#include "elements/DgTextRecord.h"
#include "OdGiGeometry.h"
#include "rsc/RscFont.h"

namespace
{
struct Box : OdGiGeometry
{
  OdGeExtents3d ext;
  int lines = 0;
  int throwAfter = -1;
  void polyline(OdInt32 n, const OdGePoint3d* p, const OdGeVector3d*, const OdGeVector3d*,
                OdGiSelectionMarker) override
  {
    if (throwAfter >= 0 && lines >= throwAfter)
      throw std::runtime_error("device lost");
    ++lines;
    for (OdInt32 i = 0; i < n; ++i)
      ext.addPoint(p[i]);
  }
  void circularArc(const OdGePoint3d&, const OdGePoint3d&, const OdGePoint3d&, OdGiArcType,
                   const OdGeVector3d*) override
  {
  }
  void circle(const OdGePoint3d&, double, const OdGeVector3d&, const OdGeVector3d*) override {}
};

class TextNode : public ::testing::Test
{
protected:
  void SetUp() override { odDgInitRscFontClass(); }
  void TearDown() override
  {
    odDgClearRscFonts();
    OdDgRscFontMap::releaseInstance();
    odDgUninitRscFontClass();
  }

  OdDgTextNodeRecord node(double height = 1.0)
  {
    OdDgTextNodeRecord n;
    n.setFontEntryId(127);
    EXPECT_EQ(eOk, n.setCharacterHeight(height));
    EXPECT_EQ(eOk, n.setCharacterWidth(height));
    n.setOrigin(OdGePoint3d(100, 200, 0));
    return n;
  }
  std::unique_ptr<OdDgTextRecord> text(const wchar_t* s, std::vector<OdUInt32> white = {}, OdUInt8 feeds = 0)
  {
    std::unique_ptr<OdDgTextRecord> t(new OdDgTextRecord());
    t->setFontEntryId(127);
    t->setCharacterHeight(1.0);
    t->setCharacterWidth(1.0);
    EXPECT_EQ(eOk, t->setText(s));
    t->setWhiteSpaceCodes(white);
    OdDgTextPropertyBlock b = t->textPropertyBlock();
    b.attributeExtByte7 = feeds;
    t->setTextPropertyBlock(b);
    return t;
  }
  double advance(const OdDgTextRecord& t) { return measureText(t, env).advance; }

  OdDgRscFontHost host;
  OdDgTextEnvironment env{nullptr, nullptr, &host, nullptr};
};
} // namespace

TEST(TextNodeTabs, StopsThenMultiplesOfTheInterval)
{
  EXPECT_EQ(4.0, nextTabStop({1, 4}, 2.5, 4));
  EXPECT_EQ(1.0, nextTabStop({1, 4}, 0.0, 4));
  EXPECT_EQ(8.0, nextTabStop({1, 4}, 4.0, 4));
  EXPECT_EQ(4.0, nextTabStop({}, 0.0, 4));
  EXPECT_EQ(12.0, nextTabStop({}, 11.9, 4));
  // No interval, no endless stepping: the position stays.
  EXPECT_EQ(3.0, nextTabStop({}, 3.0, 0.0));
}

// Where a layout takes its indentation from: the node's own values (tab
// stops sorted, the node's stored order kept), else the first child text
// that carries indentation data; the paragraph-break flag looks at the
// node and every child whichever answers.
TEST(TextNodeIndentation, OwnValuesElseTheFirstIndentedChild)
{
  struct Case
  {
    const char* name;
    double nodeFirst, nodeSecond;
    std::vector<double> nodeTabs;
    std::vector<OdUInt32> nodeCodes;
    bool secondChildIndented;
    std::vector<OdUInt32> childCodes;
    double first, second;
    std::vector<double> tabs;
    bool paragraph;
  };
  const Case cases[] = {
      {"own tab stops sorted", 0, 0, {5, 1, 3}, {}, true, {}, 0, 0, {1, 3, 5}, false},
      {"own indents win over a child's", 5, 0, {}, {}, true, {}, 5, 0, {}, false},
      {"second child's indents", 0, 0, {}, {}, true, {}, 2, 4, {8, 6}, false},
      {"break on the node", 5, 0, {}, {0, 1}, false, {}, 5, 0, {}, true},
      {"break on a child", 0, 0, {}, {}, true, {2, 1}, 2, 4, {8, 6}, true},
      {"tab and line break only", 0, 0, {}, {0, 2}, true, {0, 2}, 2, 4, {8, 6}, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgTextNodeRecord node;
    ASSERT_EQ(eOk, node.setCharacterHeight(0.5));
    node.setFirstIndent(c.nodeFirst);
    node.setSecondIndent(c.nodeSecond);
    node.setTabStops(c.nodeTabs);
    node.setWhiteSpaceCodes(c.nodeCodes);
    OdDgTextRecord plain;
    plain.setWhiteSpaceCodes(c.childCodes);
    OdDgTextRecord indented;
    if (c.secondChildIndented)
    {
      indented.setFirstIndent(2);
      indented.setSecondIndent(4);
      indented.setTabStops({6, 8});
    }
    double interval = 0.0, first = -1.0, second = -1.0;
    std::vector<double> tabs;
    bool paragraph = !c.paragraph;
    getIndentation(node, {&plain, &indented}, interval, first, second, tabs, paragraph);
    EXPECT_DOUBLE_EQ(2.0, interval);
    EXPECT_DOUBLE_EQ(c.first, first);
    EXPECT_DOUBLE_EQ(c.second, second);
    std::vector<double> sorted = c.tabs;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, tabs);
    EXPECT_EQ(c.paragraph, paragraph);
    EXPECT_EQ(c.nodeTabs, node.getTabStops());
  }
}

TEST(TextNodeIndentation, NothingIndentedLeavesTheCallersValues)
{
  OdDgTextNodeRecord node;
  ASSERT_EQ(eOk, node.setCharacterHeight(1.5));
  node.setWhiteSpaceCodes({1});
  OdDgTextRecord child;
  double interval = 0.0, first = 7.0, second = 9.0;
  std::vector<double> tabs{3.0};
  bool paragraph = false;
  getIndentation(node, {&child}, interval, first, second, tabs, paragraph);
  EXPECT_DOUBLE_EQ(6.0, interval);
  EXPECT_DOUBLE_EQ(6.0, node.getDefaultTabInterval());
  EXPECT_DOUBLE_EQ(7.0, first);
  EXPECT_DOUBLE_EQ(9.0, second);
  EXPECT_EQ(std::vector<double>{3.0}, tabs);
  EXPECT_FALSE(paragraph);
}

TEST_F(TextNode, LinesComeFromWhiteSpaceAndLineFeeds)
{
  OdDgTextNodeRecord n = node();
  OdDgTextNodeLayoutResult r;
  ASSERT_EQ(eOk, layoutTexts(n, {}, 2, 0.0, env, r));
  EXPECT_EQ(0.0, r.width);
  EXPECT_EQ(0.0, r.height);
  EXPECT_EQ(0u, r.lines);

  // Two texts without white space: one line, the second after the first.
  auto a = text(L"ABC"), b = text(L"DE");
  ASSERT_EQ(eOk, layoutTexts(n, {a.get(), b.get()}, 0, 0.0, env, r));
  EXPECT_EQ(1u, r.lines);
  EXPECT_NEAR(100.0, a->getOrigin().x, 1e-9);
  EXPECT_NEAR(100.0 + advance(*a), b->getOrigin().x, 1e-9);
  EXPECT_NEAR(a->getOrigin().y, b->getOrigin().y, 1e-9);
  EXPECT_NEAR(199.0, a->getOrigin().y, 1e-9); // the baseline one line height below the top

  // A line break after the first: the second starts the next line.
  auto c = text(L"ABC", {2}), d = text(L"DE");
  ASSERT_EQ(eOk, layoutTexts(n, {c.get(), d.get()}, 0, 0.0, env, r));
  EXPECT_EQ(2u, r.lines);
  EXPECT_NEAR(100.0, d->getOrigin().x, 1e-9);
  EXPECT_LT(d->getOrigin().y, c->getOrigin().y - 1.0 + 1e-9);
  const double oneBreak = c->getOrigin().y - d->getOrigin().y;

  // Two breaks: an empty line between them.
  auto e = text(L"ABC", {2, 2}), f = text(L"DE");
  ASSERT_EQ(eOk, layoutTexts(n, {e.get(), f.get()}, 0, 0.0, env, r));
  EXPECT_EQ(3u, r.lines);
  EXPECT_NEAR(2 * oneBreak, e->getOrigin().y - f->getOrigin().y, 1e-9);

  // A line-feed count of 3 without codes: two empty lines after the one
  // the feed ends.
  auto g = text(L"ABC", {}, 3), h = text(L"DE");
  ASSERT_EQ(eOk, layoutTexts(n, {g.get(), h.get()}, 0, 0.0, env, r));
  EXPECT_EQ(4u, r.lines);
  EXPECT_NEAR(3 * oneBreak, g->getOrigin().y - h->getOrigin().y, 1e-9);
}

TEST_F(TextNode, LinesBreakByWidthAndByCount)
{
  OdDgTextNodeRecord n = node();
  OdDgTextNodeLayoutResult r;
  auto a = text(L"abc"), b = text(L"def");
  ASSERT_EQ(eOk, layoutTexts(n, {a.get(), b.get()}, 0, 0.0, env, r));
  EXPECT_EQ(1u, r.lines);
  ASSERT_EQ(eOk, n.setMaxLength(5));
  ASSERT_EQ(eOk, layoutTexts(n, {a.get(), b.get()}, 0, 0.0, env, r));
  EXPECT_EQ(2u, r.lines);
  ASSERT_EQ(eOk, n.setMaxLength(0));
  // A wrap width shorter than both texts.
  ASSERT_EQ(eOk, layoutTexts(n, {a.get(), b.get()}, 0, advance(*a) * 1.5, env, r));
  EXPECT_EQ(2u, r.lines);
  EXPECT_NEAR(100.0, b->getOrigin().x, 1e-9);
}

TEST_F(TextNode, IndentsComeFromTheNodeElseFromItsFirstIndentedText)
{
  OdDgTextNodeLayoutResult r;
  // Without a paragraph break every line starts at the first indent.
  OdDgTextNodeRecord n = node();
  n.setFirstIndent(2.0);
  n.setSecondIndent(5.0);
  auto a = text(L"AB", {2}), b = text(L"CD");
  ASSERT_EQ(eOk, layoutTexts(n, {a.get(), b.get()}, 0, 0.0, env, r));
  ASSERT_EQ(2u, r.lines);
  EXPECT_NEAR(102.0, a->getOrigin().x, 1e-9);
  EXPECT_NEAR(102.0, b->getOrigin().x, 1e-9);

  // With one the lines start at the smaller indent: the first line and a
  // line after the break take no more, a wrapped line the hanging rest.
  OdDgTextNodeRecord p = node();
  p.setFirstIndent(1.0);
  p.setSecondIndent(3.0);
  auto c = text(L"AB", {1}), d = text(L"CD"), e = text(L"EF");
  const double wrap = 1.0 + advance(*d) + advance(*e) * 0.5;
  ASSERT_EQ(eOk, layoutTexts(p, {c.get(), d.get(), e.get()}, 0, wrap, env, r));
  ASSERT_EQ(3u, r.lines);
  EXPECT_NEAR(101.0, c->getOrigin().x, 1e-9);
  EXPECT_NEAR(101.0, d->getOrigin().x, 1e-9);
  EXPECT_NEAR(103.0, e->getOrigin().x, 1e-9);

  // A node without indentation of its own takes that of its first text
  // that has some, for the texts before it as well: the node's own tab
  // goes to that text's stop, not to the default interval (4).
  OdDgTextNodeRecord plain = node();
  plain.setWhiteSpaceCodes({0});
  auto f = text(L"AB"), g = text(L"CD");
  g->setTabStops({7.0});
  ASSERT_EQ(eOk, layoutTexts(plain, {f.get(), g.get()}, 0, 0.0, env, r));
  ASSERT_EQ(1u, r.lines);
  EXPECT_NEAR(107.0, f->getOrigin().x, 1e-9);
  // With its own tab stop the node keeps it.
  plain.setTabStops({5.0});
  ASSERT_EQ(eOk, layoutTexts(plain, {f.get(), g.get()}, 0, 0.0, env, r));
  EXPECT_NEAR(105.0, f->getOrigin().x, 1e-9);
}

TEST_F(TextNode, SpacingAndJustificationPlaceTheBlock)
{
  OdDgTextNodeRecord n = node();
  OdDgTextNodeLayoutResult r;
  auto a = text(L"ABC", {2}), b = text(L"D");
  // Spacing type 2 with the line height as spacing: no gap.
  OdDgTextPropertyBlock nb = n.textPropertyBlock();
  nb.lineSpacingType = 2;
  n.setTextPropertyBlock(nb);
  ASSERT_EQ(eOk, n.setLineSpacing(1.0));
  ASSERT_EQ(eOk, layoutTexts(n, {a.get(), b.get()}, 0, 0.0, env, r));
  EXPECT_NEAR(2.0, r.height, 1e-9);
  EXPECT_NEAR(1.0, a->getOrigin().y - b->getOrigin().y, 1e-9);
  // Type 3 with spacing 0: a third of the line height.
  nb.lineSpacingType = 3;
  n.setTextPropertyBlock(nb);
  ASSERT_EQ(eOk, n.setLineSpacing(0.0));
  ASSERT_EQ(eOk, layoutTexts(n, {a.get(), b.get()}, 0, 0.0, env, r));
  EXPECT_NEAR(2.0 + 1.0 / 3.0, r.height, 1e-9);

  // Centre-centre: the block is centred on the node origin; the second,
  // shorter line is centred in it.
  ASSERT_EQ(eOk, layoutTexts(n, {a.get(), b.get()}, 7, 0.0, env, r));
  const double top = 200.0 + r.height / 2;
  EXPECT_NEAR(top - 1.0, a->getOrigin().y, 1e-9);
  EXPECT_NEAR(100.0 - r.width / 2, a->getOrigin().x, 1e-9);
  EXPECT_NEAR(100.0 - advance(*b) / 2, b->getOrigin().x, 0.5 * advance(*b));
  // A rotated node turns its lines.
  n.setRotationAngle(3.14159265358979323846 / 2);
  ASSERT_EQ(eOk, layoutTexts(n, {a.get(), b.get()}, 0, 0.0, env, r));
  EXPECT_NEAR(101.0, a->getOrigin().x, 1e-9);
  EXPECT_NEAR(200.0, a->getOrigin().y, 1e-9);
  EXPECT_NEAR(3.14159265358979323846 / 2, b->getRotationAngle(), 1e-12);
  // A child of the other dimension is refused before anything moves.
  OdDgTextRecord threeD(true);
  const OdGePoint3d before = a->getOrigin();
  EXPECT_EQ(eInvalidInput, layoutTexts(n, {a.get(), &threeD}, 0, 0.0, env, r));
  EXPECT_EQ(before, a->getOrigin());
}

TEST_F(TextNode, FractionsStackTheirParts)
{
  OdDgTextNodeRecord n = node();
  OdDgTextNodeLayoutResult r;
  auto num = text(L"1"), den = text(L"16");
  OdDgTextPropertyBlock b = num->textPropertyBlock();
  b.attributeExtBits1 = 1; // numerator
  b.attributeExtBits5 = 1; // horizontal bar
  b.attributeExtBits3 = 2;
  num->setTextPropertyBlock(b);
  ASSERT_EQ(eOk, layoutTexts(n, {num.get(), den.get()}, 2, 0.0, env, r));
  EXPECT_EQ(1u, r.lines);
  // Stacked: as wide as the wider part, the numerator raised 4/3 of the
  // denominator's height and both centred.
  EXPECT_NEAR(std::max(advance(*num), advance(*den)), r.width, 0.5);
  EXPECT_NEAR(4.0 / 3.0, num->getOrigin().y - den->getOrigin().y, 1e-9);
  EXPECT_GT(num->getOrigin().x, den->getOrigin().x);
  // Diagonal: side by side.
  b.attributeExtBits5 = 2;
  num->setTextPropertyBlock(b);
  ASSERT_EQ(eOk, layoutTexts(n, {num.get(), den.get()}, 2, 0.0, env, r));
  EXPECT_NEAR(num->getOrigin().x + measureText(*num, env).boxWidth, den->getOrigin().x, 1e-9);
  // A numerator with nothing after it is a plain run.
  ASSERT_EQ(eOk, layoutTexts(n, {num.get()}, 2, 0.0, env, r));
  EXPECT_NEAR(100.0, num->getOrigin().x, 1e-9);
  EXPECT_NEAR(200.0, num->getOrigin().y, 1e-9);
}

TEST_F(TextNode, DrawingNeverChangesTheChildren)
{
  OdDgTextNodeRecord n = node();
  n.setAnnotationScale(2.0);
  auto a = text(L"ABC", {2}), b = text(L"DEF");
  OdDgTextNodeLayoutResult r;
  ASSERT_EQ(eOk, layoutTexts(n, {a.get(), b.get()}, 0, 0.0, env, r));
  const std::vector<OdUInt8> aBefore = a->toBytes(), bBefore = b->toBytes();
  const std::vector<const OdDgTextRecord*> kids{a.get(), b.get()};

  Box plain;
  ASSERT_TRUE(odDgDrawTextNode(n, kids, env, plain));
  EXPECT_GT(plain.lines, 4); // the cross, the number and the glyphs
  // At twice the node's annotation scale the children are drawn larger.
  OdDgTextNodeDrawOptions big;
  big.annotationScale = 4.0;
  big.drawMark = false;
  Box scaled;
  ASSERT_TRUE(odDgDrawTextNode(n, kids, env, scaled, big));
  EXPECT_GT(scaled.ext.maxPoint().x - scaled.ext.minPoint().x, 1.5 * (plain.ext.maxPoint().x - 100.5));
  EXPECT_EQ(aBefore, a->toBytes());
  EXPECT_EQ(bBefore, b->toBytes());

  // A drawing that fails half-way leaves the children as they were.
  Box failing;
  failing.throwAfter = 3;
  EXPECT_THROW(odDgDrawTextNode(n, kids, env, failing, big), std::runtime_error);
  EXPECT_EQ(aBefore, a->toBytes());
  EXPECT_EQ(bBefore, b->toBytes());

  // Two threads drawing the node at once see the same picture.
  Box one, two;
  std::thread t1([&] { odDgDrawTextNode(n, kids, env, one, big); });
  std::thread t2([&] { odDgDrawTextNode(n, kids, env, two, big); });
  t1.join();
  t2.join();
  EXPECT_EQ(one.lines, two.lines);
  EXPECT_EQ(one.ext.maxPoint(), two.ext.maxPoint());
  EXPECT_EQ(aBefore, a->toBytes());

  // The extents hold the mark and every child's box.
  const OdGeExtents3d ext = odDgTextNodeExtents(n, kids, env);
  EXPECT_LE(ext.minPoint().x, 99.5);
  EXPECT_GE(ext.maxPoint().x, 100.0 + advance(*a) - 1e-9);
  EXPECT_LE(ext.minPoint().y, b->getOrigin().y);
}

TEST_F(TextNode, SizeAndJustificationPointComeFromTheChildren)
{
  OdDgTextNodeRecord n = node();
  n.setOrigin(OdGePoint3d(0, 0, 0));
  auto a = text(L"AB"), b = text(L"ABCD");
  a->setOrigin(OdGePoint3d(0, 10, 0));
  b->setOrigin(OdGePoint3d(0, 5, 0));
  const std::vector<const OdDgTextRecord*> kids{a.get(), b.get()};
  double w = 0, h = 0, tallest = 0;
  computeNodeSize(n, kids, env, w, h, tallest);
  EXPECT_NEAR(advance(*b), w, 1e-9);
  EXPECT_NEAR(6.0, h, 1e-9); // from 5 up to 10 + 1
  EXPECT_EQ(1.0, tallest);
  struct Case
  {
    OdUInt16 code;
    double x, y;
  };
  for (const Case& c : {Case{0, 0, 10}, Case{3, 0, 10}, Case{2, 0, 4}, Case{7, w / 2, 7}, Case{16, 0, 10 - 1.8},
                        Case{14, w, 4}})
  {
    SCOPED_TRACE(c.code);
    ASSERT_EQ(eOk, n.setJustification(c.code));
    const OdGePoint3d p = getJustificationPoint(n, kids, env);
    EXPECT_NEAR(c.x, p.x, 1e-9);
    EXPECT_NEAR(c.y, p.y, 1e-9);
  }
  // A backwards child reaches to the left of its origin.
  OdDgTextPropertyBlock bb = a->textPropertyBlock();
  bb.backwards = 1;
  a->setTextPropertyBlock(bb);
  double wb = 0, hb = 0;
  computeNodeSize(n, kids, env, wb, hb, tallest);
  EXPECT_NEAR(advance(*a) + advance(*b), wb, 1e-9);
  // Without texts: nothing, and the node's origin.
  computeNodeSize(n, {}, env, w, h, tallest);
  EXPECT_EQ(0.0, w);
  EXPECT_EQ(n.getOrigin(), getJustificationPoint(n, {}, env));
  // A text of the other dimension, or none, is no child the size can take:
  // refused, the outputs 0; the justification point passes over it.
  OdDgTextRecord other(!n.is3d());
  other.setText(L"AB");
  for (const OdDgTextRecord* odd : {static_cast<const OdDgTextRecord*>(&other), static_cast<const OdDgTextRecord*>(nullptr)})
  {
    w = h = tallest = 1.0;
    try
    {
      computeNodeSize(n, {a.get(), odd}, env, w, h, tallest);
      ADD_FAILURE() << "no error";
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(eNotThatKindOfClass, e.code());
    }
    EXPECT_EQ(0.0, w);
    EXPECT_EQ(0.0, h);
    EXPECT_EQ(0.0, tallest);
  }
  ASSERT_EQ(eOk, n.setJustification(7));
  EXPECT_TRUE(getJustificationPoint(n, {a.get(), &other}, env).isEqualTo(getJustificationPoint(n, {a.get()}, env)));
  ASSERT_EQ(eOk, n.setJustification(14));
  // A node turned a quarter: its upper-left point is found in its frame.
  n.setRotationAngle(3.14159265358979323846 / 2);
  ASSERT_EQ(eOk, n.setJustification(0));
  auto c = text(L"X");
  c->setOrigin(OdGePoint3d(0, 5, 0));
  const OdGePoint3d q = getJustificationPoint(n, {c.get()}, env);
  EXPECT_NEAR(0.0, q.x, 1e-9);
  EXPECT_NEAR(5.0, q.y, 1e-9);
  // Scaling child positions about the origin.
  auto d = text(L"Y");
  d->setOrigin(OdGePoint3d(1, 1, 0));
  d->setJustification(7);
  scaleChildPositions(n, {d.get()}, OdGePoint3d(0, 0, 0), 2.0);
  EXPECT_EQ(OdGePoint3d(2, 2, 0), d->getOrigin());
  EXPECT_EQ(0u, d->getJustification());
}

TEST_F(TextNode, VerticalTextStandsInColumns)
{
  // Three characters of height 2 at a fixed pitch of 2.5: gaps of 0.5.
  auto t = text(L"ABC");
  t->setCharacterHeight(2.0);
  OdDgTextPropertyBlock b = t->textPropertyBlock();
  b.fixedWidthSpacing = 1;
  b.characterSpacing = 2.5;
  t->setTextPropertyBlock(b);
  EXPECT_NEAR(7.0, measureVerticalText(*t, env).length, 1e-12);
  b.fixedWidthSpacing = 0;
  b.characterSpacing = 0.0;
  t->setTextPropertyBlock(b);
  EXPECT_NEAR(6.0, measureVerticalText(*t, env).length, 1e-12);
  EXPECT_GT(measureVerticalText(*t, env).width, 0.0);
  EXPECT_EQ(0.0, measureVerticalText(*text(L""), env).length);

  // Two runs in one column, then a break starts the next column.
  OdDgTextNodeRecord n = node();
  n.setOrigin(OdGePoint3d(0, 0, 0));
  auto a = text(L"AB"), c = text(L"CD", {2}), d = text(L"E");
  OdDgTextNodeLayoutResult r;
  ASSERT_EQ(eOk, layoutTextsVertical(n, {a.get(), c.get(), d.get()}, 0, 0.0, env, r));
  EXPECT_EQ(2u, r.lines);
  EXPECT_NEAR(a->getOrigin().x, c->getOrigin().x, 0.5);
  EXPECT_NEAR(-2.0, c->getOrigin().y, 1e-9); // below the first run
  EXPECT_GT(d->getOrigin().x, c->getOrigin().x);
  EXPECT_NEAR(0.0, d->getOrigin().y, 1e-9);
  EXPECT_NEAR(4.0, r.height, 1e-9);
  // A wrap width shorter than the column breaks it.
  ASSERT_EQ(eOk, layoutTextsVertical(n, {a.get(), c.get()}, 0, 3.0, env, r));
  EXPECT_EQ(2u, r.lines);
  // Centre-centre: the block around the origin.
  ASSERT_EQ(eOk, layoutTextsVertical(n, {a.get(), c.get()}, 7, 0.0, env, r));
  EXPECT_NEAR(r.height / 2, a->getOrigin().y, 1e-9);
  EXPECT_LT(a->getOrigin().x, 0.0);
}

// Columns take white space, tabs and indents as lines do, along the
// column: a tab goes on to the next stop down the column, and a column
// that a character count starts takes the hanging indent of a node with
// paragraphs.
TEST_F(TextNode, VerticalColumnsTakeTabsAndIndents)
{
  OdDgTextNodeRecord n = node();
  n.setOrigin(OdGePoint3d(0, 0, 0));
  n.setTabStops({5.0});
  auto a = text(L"AB", {0}), c = text(L"CD");
  OdDgTextNodeLayoutResult r;
  ASSERT_EQ(eOk, layoutTextsVertical(n, {a.get(), c.get()}, 0, 0.0, env, r));
  EXPECT_EQ(1u, r.lines);
  EXPECT_NEAR(0.0, a->getOrigin().y, 1e-9);
  EXPECT_NEAR(-5.0, c->getOrigin().y, 1e-9); // at the stop, not after "AB"
  EXPECT_NEAR(a->getOrigin().x, c->getOrigin().x, 1e-9);
  EXPECT_NEAR(7.0, r.height, 1e-9);
  // Past the last stop the tab goes on by the interval (4 heights).
  auto e = text(L"ABCDEF", {0});
  ASSERT_EQ(eOk, layoutTextsVertical(n, {e.get(), c.get()}, 0, 0.0, env, r));
  EXPECT_NEAR(-8.0, c->getOrigin().y, 1e-9);

  OdDgTextNodeRecord hanging = node();
  hanging.setOrigin(OdGePoint3d(0, 0, 0));
  ASSERT_EQ(eOk, hanging.setMaxLength(3));
  hanging.setFirstIndent(0.0);
  hanging.setSecondIndent(2.0);
  auto p = text(L"AB"), q = text(L"CD"), s = text(L"E", {1});
  ASSERT_EQ(eOk, layoutTextsVertical(hanging, {p.get(), q.get(), s.get()}, 0, 0.0, env, r));
  EXPECT_EQ(2u, r.lines);
  EXPECT_NEAR(0.0, p->getOrigin().y, 1e-9);
  EXPECT_NEAR(-2.0, q->getOrigin().y, 1e-9); // the hanging indent
  EXPECT_GT(q->getOrigin().x, p->getOrigin().x);
  EXPECT_NEAR(-4.0, s->getOrigin().y, 1e-9);
  EXPECT_NEAR(5.0, r.height, 1e-9);
  // Without a paragraph anywhere the hanging indent is no extra.
  s->setWhiteSpaceCodes({});
  ASSERT_EQ(eOk, layoutTextsVertical(hanging, {p.get(), q.get(), s.get()}, 0, 0.0, env, r));
  EXPECT_NEAR(0.0, q->getOrigin().y, 1e-9);
}
