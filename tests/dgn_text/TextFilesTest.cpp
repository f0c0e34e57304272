// The texts and text styles of the V8 test drawings: every text's fields
// and string equal what this test reads from the record bytes itself, a
// text re-encoded from its decoded string is stored byte for byte as
// before, records rewritten unchanged keep every byte (their linkages too),
// and every text style record writes back its stored fields.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "../dgn_testkit/DgnV8FilesFixture.h"
#include "elements/DgRecordFields.h"
#include "elements/DgTextRecord.h"
#include "text/DgTextStyleTable.h"
#include "text/DgTextFonts.h"
#include "text/DgTextDraw.h"
#include "text/DgTextLayout.h"
#include "OdGiGeometry.h"
#include "rsc/RscFont.h"
#include <cmath>
#include <memory>
#include "rsc/DgRscFontMap.h"
#include "OdAnsiString.h"
#include "text/DgTextTableClasses.h"

namespace
{
struct RawText
{
  OdUInt32 font = 0;
  OdUInt16 justification = 0;
  double lengthMult = 0, heightMult = 0;
  double angle = 0;
  double q[4] = {0, 0, 0, 0};
  double origin[3] = {0, 0, 0};
  std::vector<OdUInt8> bytes;
};

// The fixed fields as laid out in the record, read without the record
// class.
RawText readRaw(const OdDgElement& e)
{
  const OdDgByteArray& r = e.recordBytes();
  std::size_t at = OdDgTextRecord::kFieldsAt;
  auto u16 = [&]() { OdUInt16 v = r[at] | (r[at + 1] << 8); at += 2; return v; };
  auto u32 = [&]() { OdUInt32 v = r[at] | (r[at + 1] << 8) | (r[at + 2] << 16) | (OdUInt32(r[at + 3]) << 24); at += 4; return v; };
  auto dbl = [&]() { double d; std::memcpy(&d, &r[at], 8); at += 8; return d; };
  RawText t;
  t.font = u32();
  t.justification = u16();
  const OdUInt16 length = u16();
  t.lengthMult = dbl();
  t.heightMult = dbl();
  dbl();
  dbl();
  if (e.is3d())
    for (double& v : t.q)
      v = dbl();
  else
    t.angle = dbl();
  for (int i = 0; i < (e.is3d() ? 3 : 2); ++i)
    t.origin[i] = dbl();
  u16();
  t.bytes.assign(r.begin() + at, r.begin() + at + length);
  return t;
}

// The string as this test understands the stored bytes: ASCII behind the
// marks, or 16-bit units; nullptr-like "?" for what it does not judge.
bool expectedString(const RawText& t, std::wstring& out)
{
  const std::vector<OdUInt8>& b = t.bytes;
  out.clear();
  std::size_t from = 0;
  bool units = false;
  if (b.size() >= 2 && b[0] == 0xFF && (b[1] == 0xFE || b[1] == 0xFD))
  {
    from = (b.size() >= 4 && b[1] == 0xFE && b[2] == 1 && b[3] == 0) ? 4 : 2;
    units = from == 2;
  }
  if (units)
  {
    for (std::size_t i = 2; i + 1 < b.size(); i += 2)
      out.push_back(static_cast<wchar_t>(b[i] | (b[i + 1] << 8)));
    return true;
  }
  for (std::size_t i = from; i < b.size() && b[i]; ++i)
  {
    if (b[i] >= 0x80)
      return false;
    out.push_back(static_cast<wchar_t>(b[i]));
  }
  return true;
}

std::string fileName(const std::string& path)
{
  return path.substr(path.find_last_of('/') + 1);
}
} // namespace

class DgTextFiles : public DgnV8FilesFixture
{
};

TEST_F(DgTextFiles, EveryTextReadsAsItsRecordSays)
{
  std::map<std::string, int> texts, empty;
  int judged = 0, wide = 0;
  for (const std::string& path : dgntest::v8TestFiles())
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path));
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      if (e.isNull() || e->getElementType() != 17)
        return;
      OdDgTextRecord text(e->is3d());
      ASSERT_TRUE(text.read(*e));
      const RawText raw = readRaw(*e);
      EXPECT_EQ(raw.font, text.getFontEntryId());
      EXPECT_EQ(raw.justification, text.getJustification());
      EXPECT_EQ(raw.lengthMult, text.getLengthMultiplier());
      EXPECT_EQ(raw.heightMult, text.getHeightMultiplier());
      EXPECT_EQ(raw.origin[0], text.getOrigin().x);
      EXPECT_EQ(raw.origin[1], text.getOrigin().y);
      EXPECT_EQ(raw.origin[2], text.getOrigin().z);
      if (e->is3d())
      {
        EXPECT_EQ(raw.q[0], text.getOrientation().w);
        EXPECT_EQ(raw.q[3], text.getOrientation().z);
      }
      else
        EXPECT_EQ(raw.angle, text.getRotationAngle());
      EXPECT_EQ(raw.bytes, text.getStoredTextBytes());
      std::wstring expected;
      if (expectedString(raw, expected))
      {
        ++judged;
        EXPECT_EQ(OdString(expected.c_str()), text.getText());
      }
      wide += text.readForm() == OdDgStoredTextForm::kWide;
      const std::string name = fileName(path);
      ++texts[name];
      empty[name] += text.getText().isEmpty();

      // Re-encoding the decoded string gives the stored bytes back.
      const std::vector<OdUInt8> before = text.toBytes();
      ASSERT_EQ(eOk, text.setText(text.getText()));
      EXPECT_EQ(before, text.toBytes());
    });
  }
  EXPECT_GT(judged, 1000);
  EXPECT_GT(wide, 0);
  // The drawings rich in text: every one of them carries a string.
  for (const char* rich : {"problem_dims.dgn", "leader.dgn"})
  {
    EXPECT_GT(texts[rich], 0) << rich;
    EXPECT_EQ(0, empty[rich]) << rich;
  }
}

TEST_F(DgTextFiles, UnchangedTextsAndTheirLinkagesRewriteByteForByte)
{
  int rewritten = 0;
  forEachOfType(17, [&](OdDgElement& e) {
    const OdDgByteArray before = e.recordBytes();
    OdDgTextRecord text(e.is3d());
    ASSERT_TRUE(text.read(e));
    e.setOpenMode(kDgForWrite);
    // The string set again (re-encoded) and every linkage packed anew.
    ASSERT_EQ(eOk, text.setText(text.getText()));
    text.packTextProperties();
    ASSERT_EQ(eOk, text.write(e));
    EXPECT_EQ(before, e.recordBytes());
    ++rewritten;
  });
  EXPECT_GT(rewritten, 1000);
}

TEST_F(DgTextFiles, TextStyleRecordsWriteBackTheirStoredFields)
{
  int styles = 0, withParent = 0;
  for (const std::string& path : dgntest::v8TestFiles())
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path));
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      if (e.isNull() || !e->isKindOf(OdDgTextStyleTableRecord::desc()))
        return;
      CDGTextStyle style;
      ASSERT_TRUE(odDgReadTextStyleRecord(*e, style));
      EXPECT_FALSE(style.getName().isEmpty());
      const std::size_t start = OdDgRecord::kHeaderSize;
      const std::size_t end = OdDgRecordFields::fieldsEnd(*e);
      std::vector<OdUInt8> written;
      ASSERT_EQ(eOk, style.writeFields(written, start));
      const std::vector<OdUInt8> stored(e->recordBytes().begin() + start, e->recordBytes().begin() + end);
      EXPECT_EQ(stored, written) << OdAnsiString(style.getName()).c_str();
      ++styles;
    });
    // The loaded table resolves every style it holds.
    const CDGTextStyleTable table = odDgLoadTextStyles(db.get());
    for (OdUInt32 id = 1; id < 100; ++id)
      if (const CDGTextStyle* s = table.getAtEntryId(id))
      {
        OdDgTextStyleData resolved;
        EXPECT_EQ(eOk, s->getResolvedData(table.lookup(), resolved));
        withParent += s->data().parentEntryId != 0;
      }
  }
  EXPECT_GT(styles, 30);
}

TEST_F(DgTextFiles, EveryTextHasAFontToDrawWith)
{
  OdDgRscFontHost host;
  int texts = 0;
  for (const std::string& path : dgntest::v8TestFiles())
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path));
    const CDGFontTable fonts = odDgLoadFontTable(db.get());
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      if (e.isNull() || e->getElementType() != 17)
        return;
      OdDgTextRecord text(e->is3d());
      ASSERT_TRUE(text.read(*e));
      const CDGFontPtr font = CDGFontTable::getFontOrDefault(&fonts, &host, text.getFontEntryId());
      ASSERT_FALSE(font.isNull()) << text.getFontEntryId();
      EXPECT_FALSE(font->getName().isEmpty());
      ++texts;
    });
  }
  EXPECT_GT(texts, 1000);
}

namespace
{
// Collects the drawn points and the text primitives' styles.
struct DrawnBox : OdGiGeometry
{
  OdGeExtents3d ext;
  int primitives = 0, fontless = 0;
  void add(OdInt32 n, const OdGePoint3d* p)
  {
    for (OdInt32 i = 0; i < n; ++i)
      ext.addPoint(p[i]);
    ++primitives;
  }
  void polyline(OdInt32 n, const OdGePoint3d* p, const OdGeVector3d*, const OdGeVector3d*,
                OdGiSelectionMarker) override
  {
    add(n, p);
  }
  void shell(OdInt32 n, const OdGePoint3d* p, OdInt32, const OdInt32*, const OdGiEdgeData*, const OdGiFaceData*,
             const OdGiVertexData*) override
  {
    add(n, p);
  }
  void circularArc(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c, OdGiArcType,
                   const OdGeVector3d*) override
  {
    const OdGePoint3d p[3] = {a, b, c};
    add(3, p);
  }
  void circle(const OdGePoint3d& c, double, const OdGeVector3d&, const OdGeVector3d*) override { add(1, &c); }
  void text(const OdGePoint3d& p, const OdGeVector3d&, const OdGeVector3d&, const OdChar*, OdInt32, bool,
            const OdGiTextStyle* style) override
  {
    add(1, &p);
    fontless += style->getFont().isNull() ? 1 : 0;
  }
};
} // namespace

TEST_F(DgTextFiles, EveryTextDrawsWithAFontInsideItsStoredRange)
{
  odDgInitRscFontClass();
  OdDgRscFontHost host;
  int drawn = 0, checked = 0;
  for (const std::string& path : dgntest::v8TestFiles())
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path));
    const CDGFontTable fonts = odDgLoadFontTable(db.get());
    const CDGTextStyleTable styles = odDgLoadTextStyles(db.get());
    const OdDgTextEnvironment env{&fonts, &styles, &host, nullptr};
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      if (e.isNull() || e->getElementType() != 17)
        return;
      OdDgTextRecord text(e->is3d());
      ASSERT_TRUE(text.read(*e));
      DrawnBox box;
      ASSERT_TRUE(odDgDrawText(text, env, box)) << text.getFontEntryId();
      EXPECT_EQ(0, box.fontless);
      const double H = std::fabs(text.getCharacterHeight());
      if (H <= 1e-10 || std::fabs(text.getCharacterWidth()) <= 1e-10 || text.getText().isEmpty())
        return;
      ++drawn;
      OdGeExtents3d stored;
      if (e->getGeomExtents(stored) != eOk || !box.ext.isValidExtents())
        return;
      // The built-in font stands in for fonts this run does not have, so
      // the strokes may reach a little past the stored box: one character
      // cell of slack, and the stored range's own rounding. A stand-in
      // that measures the string wider than the width the file stored
      // draws it that much wider (its characters keep the text's width
      // factor), and no more.
      const double stand = std::fabs(text.getTextWidth());
      const double overrun = stand > 1e-10 ? std::max(0.0, measureText(text, env).boxWidth - stand) : 0.0;
      const double slack = 1.5 * std::max(H, std::fabs(text.getCharacterWidth())) + 2.0 + overrun;
      const OdGePoint3d lo = stored.minPoint(), hi = stored.maxPoint();
      const OdGePoint3d dlo = box.ext.minPoint(), dhi = box.ext.maxPoint();
      EXPECT_GE(dlo.x, lo.x - slack);
      EXPECT_GE(dlo.y, lo.y - slack);
      EXPECT_LE(dhi.x, hi.x + slack);
      EXPECT_LE(dhi.y, hi.y + slack);
      ++checked;
    });
  }
  odDgUninitRscFontClass();
  EXPECT_GT(drawn, 1000);
  EXPECT_GT(checked, 1000);
}

#include "text/DgTextNodeLayout.h"
#include "elements/DgTextNodeRecord.h"

TEST_F(DgTextFiles, EveryNodeHoldsTextsAndLaysThemOut)
{
  odDgInitRscFontClass();
  OdDgRscFontHost host;
  int nodes = 0, withChildren = 0, drawnInside = 0, withWhiteSpace = 0, multiLine = 0;
  int lineChecks = 0, lineMismatches = 0;
  for (const std::string& path : dgntest::v8TestFiles())
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path));
    const CDGFontTable fonts = odDgLoadFontTable(db.get());
    const OdDgTextEnvironment env{&fonts, nullptr, &host, nullptr};
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      if (e.isNull() || e->getElementType() != 7)
        return;
      OdDgTextNodeRecord node(e->is3d());
      ASSERT_TRUE(node.read(*e));
      ++nodes;
      std::vector<std::unique_ptr<OdDgTextRecord>> kids;
      // Nodes whose texts carry no attribute linkage keep their lines only
      // in the stored origins (one text a line); the others say where
      // lines break.
      bool attributed = true;
      for (const OdDgElementId& id : e->childIds())
      {
        if (id.isErased())
          continue;
        OdDgElementPtr child = id.openObject();
        ASSERT_FALSE(child.isNull());
        // A node's children are texts of its own dimension.
        EXPECT_EQ(17, child->getElementType());
        EXPECT_EQ(e->is3d(), child->is3d());
        std::unique_ptr<OdDgTextRecord> t(new OdDgTextRecord(child->is3d()));
        ASSERT_TRUE(t->read(*child));
        bool hasAttributes = false;
        for (const auto& l : child->getLinkageObjects())
          hasAttributes = hasAttributes || (!l.isNull() && l->getPrimaryId() == 0x80D4);
        attributed = attributed && hasAttributes;
        withWhiteSpace += t->getWhiteSpaceCodes().empty() ? 0 : 1;
        kids.push_back(std::move(t));
      }
      if (kids.empty())
        return;
      ++withChildren;
      // Drawn as stored, the node stays within its stored range.
      std::vector<const OdDgTextRecord*> view;
      for (const auto& k : kids)
        view.push_back(k.get());
      DrawnBox box;
      OdDgTextNodeDrawOptions options;
      options.drawMark = false;
      EXPECT_TRUE(odDgDrawTextNode(node, view, env, box, options));
      OdGeExtents3d stored;
      if (box.ext.isValidExtents() && e->getGeomExtents(stored) == eOk)
      {
        const double slack = 2.0 * std::fabs(node.getCharacterHeight()) + 2.0;
        EXPECT_GE(box.ext.minPoint().x, stored.minPoint().x - slack);
        EXPECT_LE(box.ext.maxPoint().y, stored.maxPoint().y + slack);
        ++drawnInside;
      }
      // Laid out again, every child takes the node's rotation and the
      // block holds at least one line; children that the drawing placed on
      // one line stay on one line, and later lines stay below.
      std::vector<double> storedAcross;
      const double r0 = node.is3d() ? 0.0 : node.getRotationAngle();
      for (const auto& k : kids)
        storedAcross.push_back(-std::sin(r0) * k->getOrigin().x + std::cos(r0) * k->getOrigin().y);
      std::vector<OdDgTextRecord*> edit;
      for (const auto& k : kids)
        edit.push_back(k.get());
      OdDgTextNodeLayoutResult r;
      ASSERT_EQ(eOk, relayout(node, edit, env, r));
      EXPECT_GE(r.lines, 1u);
      multiLine += r.lines > 1 ? 1 : 0;
      if (!node.is3d() && attributed)
        for (std::size_t i = 1; i < kids.size(); ++i)
        {
          const double tol = 0.05 * std::fabs(node.getCharacterHeight()) + 1e-6;
          const double before = storedAcross[i] - storedAcross[i - 1];
          const OdGePoint3d a = kids[i - 1]->getOrigin(), b = kids[i]->getOrigin();
          const double after = (-std::sin(r0) * b.x + std::cos(r0) * b.y) - (-std::sin(r0) * a.x + std::cos(r0) * a.y);
          ++lineChecks;
          if ((std::fabs(before) <= tol) != (std::fabs(after) <= tol) ||
              (std::fabs(before) > tol && (before < 0) != (after < 0)))
            ++lineMismatches;
        }
      EXPECT_GT(r.width, 0.0);
      for (const auto& k : kids)
        if (!node.is3d())
        {
          EXPECT_EQ(node.getRotationAngle(), k->getRotationAngle());
        }
    });
  }
  odDgUninitRscFontClass();
  EXPECT_GT(nodes, 50);
  EXPECT_GT(withChildren, 50);
  EXPECT_GT(drawnInside, 50);
  // Line structure comes from the children's white-space linkages.
  EXPECT_GT(withWhiteSpace, 0);
  EXPECT_GT(multiLine, 0);
  EXPECT_GT(lineChecks, 100);
  EXPECT_EQ(0, lineMismatches);
}

#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "text/DgTextEnvironmentCache.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"

TEST_F(DgTextFiles, ANodeRelaysItsTextsInTheDrawing)
{
  odDgInitRscFontClass();
  OdDgRscFontHost host;
  int relaid = 0;
  for (const std::string& path : dgntest::v8TestFiles())
  {
    if (relaid >= 30)
      break;
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path));
    const CDGFontTable fonts = odDgLoadFontTable(db.get());
    const OdDgTextEnvironment env{&fonts, nullptr, &host, nullptr};
    db->forEachStub([&](OdDgElementStub& stub) {
      if (relaid >= 30)
        return;
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      OdDgTextNodeElement* node = e.isNull() ? nullptr : dynamic_cast<OdDgTextNodeElement*>(e.get());
      if (!node)
        return;
      const std::vector<OdSmartPtr<OdDgTextElement>> texts = node->getTexts();
      if (texts.size() < 2)
        return;
      // Where the layout puts them, worked out on copies.
      std::vector<OdDgTextRecord> expected;
      for (const auto& t : texts)
        expected.push_back(t->textRecord());
      std::vector<OdDgTextRecord*> edit;
      for (OdDgTextRecord& r : expected)
        edit.push_back(&r);
      OdDgTextNodeLayoutResult r;
      ASSERT_EQ(eOk, relayout(node->textNodeRecord(), edit, env, r));
      std::vector<OdDgOpenMode> modes;
      for (const auto& t : texts)
        modes.push_back(t->openMode());
      ASSERT_EQ(eOk, node->relayout(env));
      for (std::size_t i = 0; i < texts.size(); ++i)
      {
        EXPECT_EQ(expected[i].getOrigin(), texts[i]->getOrigin());
        EXPECT_EQ(modes[i], texts[i]->openMode());
        // The texts' records hold the new place.
        OdDgTextRecord back(texts[i]->is3d());
        ASSERT_TRUE(back.read(*texts[i]));
        EXPECT_EQ(expected[i].getOrigin(), back.getOrigin());
      }
      ++relaid;
    });
  }
  odDgUninitRscFontClass();
  EXPECT_GE(relaid, 30);
}

// The node's own relayout takes its drawing's fonts and styles, and is
// refused before anything moves while the node is only open for reading.
TEST_F(DgTextFiles, ANodeRelaysItsTextsWithItsDrawingsTablesOpenForWriteOnly)
{
  odDgInitRscFontClass();
  int relaid = 0;
  for (const std::string& path : dgntest::v8TestFiles())
  {
    if (relaid >= 10)
      break;
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path));
    const std::shared_ptr<const OdDgTextTables> tables = odDgTextTablesOf(db.get());
    ASSERT_TRUE(tables);
    const OdDgTextEnvironment env = tables->environment(nullptr);
    db->forEachStub([&](OdDgElementStub& stub) {
      if (relaid >= 10)
        return;
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      OdDgTextNodeElement* node = e.isNull() ? nullptr : dynamic_cast<OdDgTextNodeElement*>(e.get());
      if (!node)
        return;
      const std::vector<OdSmartPtr<OdDgTextElement>> texts = node->getTexts();
      if (texts.size() < 2)
        return;
      std::vector<OdDgTextRecord> expected;
      for (const auto& t : texts)
        expected.push_back(t->textRecord());
      std::vector<OdDgTextRecord*> edit;
      for (OdDgTextRecord& r : expected)
        edit.push_back(&r);
      OdDgTextNodeLayoutResult r;
      ASSERT_EQ(eOk, relayout(node->textNodeRecord(), edit, env, r));
      // Moved somewhere first, so that the relayout has to bring them back.
      for (const auto& t : texts)
      {
        t->setOpenMode(kDgForWrite);
        ASSERT_EQ(eOk, t->setOrigin(t->getOrigin() + OdGeVector3d(1000, 0, 0)));
      }
      node->setOpenMode(kDgForRead);
      EXPECT_THROW(node->relayout(), OdError);
      for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_NE(expected[i].getOrigin(), texts[i]->getOrigin());
      node->setOpenMode(kDgForWrite);
      ASSERT_EQ(eOk, node->relayout());
      for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_TRUE(texts[i]->getOrigin().isEqualTo(expected[i].getOrigin(), OdGeTol(1e-9)));
      ++relaid;
    });
  }
  odDgUninitRscFontClass();
  EXPECT_GE(relaid, 10);
}

// Every node of the drawings explodes into copies of its live children, in
// child order and byte for byte as they are stored, none of them in the
// database.
TEST_F(DgTextFiles, EveryNodeExplodesIntoCopiesOfItsTexts)
{
  int nodes = 0, pieces = 0;
  forEachOfType(7, [&](OdDgElement& e) {
    std::vector<OdDgElementPtr> live;
    for (const OdDgElementId& id : e.childIds())
      if (!id.isErased())
        if (OdDgElementPtr child = id.openObject())
          if (child->isKindOf(OdDgGraphicsElement::desc()))
            live.push_back(child);
    OdDgObjectArray out;
    ASSERT_EQ(eOk, e.explode(out));
    ASSERT_EQ(live.size(), out.size());
    for (std::size_t i = 0; i < out.size(); ++i)
    {
      const OdDgElement* piece = dynamic_cast<const OdDgElement*>(out[i].get());
      ASSERT_NE(nullptr, piece);
      EXPECT_EQ(live[i]->isA(), piece->isA());
      EXPECT_TRUE(piece->elementId().isNull());
      OdDgByteArray stored, copied;
      live[i]->writeRecord(stored);
      piece->writeRecord(copied);
      EXPECT_EQ(stored, copied);
      ++pieces;
    }
    ++nodes;
  });
  EXPECT_GT(nodes, 50);
  EXPECT_GT(pieces, 50);
}

#include "elements/DgGraphicsElementPE.h"

// Every node of the drawings carries its item reactor on each live child
// once loaded, converts into the other dimension and back with its fields
// and its texts' strings, and clones into a node with new children.
TEST_F(DgTextFiles, EveryNodeConvertsAndClonesWithItsChildren)
{
  int nodes = 0;
  forEachOfType(7, [&](OdDgElement& e) {
    OdDgTextNodeElement* node = dynamic_cast<OdDgTextNodeElement*>(&e);
    ASSERT_NE(nullptr, node);
    const std::vector<OdDgElementPtr> live = node->getChildren();
    for (const OdDgElementPtr& child : live)
      EXPECT_EQ(1u, OdDgTextNodeItemReactor::countOn(child.get()));
    std::vector<OdString> strings;
    for (const auto& t : node->getTexts())
      strings.push_back(t->getText());

    OdDg2d3dConversionGraphicsElementPEPtr pe = OdDg2d3dConversionGraphicsElementPE::cast(node);
    ASSERT_FALSE(pe.isNull());
    OdDgElementPtr other = node->is3d() ? pe->convertTo2d(node) : pe->convertTo3d(node);
    OdDgElementPtr back = node->is3d() ? pe->convertTo3d(other.get()) : pe->convertTo2d(other.get());
    OdDgTextNodeElement* again = dynamic_cast<OdDgTextNodeElement*>(back.get());
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(node->isA(), again->isA());
    EXPECT_EQ(node->getTextNodeNumber(), again->getTextNodeNumber());
    EXPECT_EQ(node->getJustification(), again->getJustification());
    EXPECT_NEAR(node->getLineSpacing(), again->getLineSpacing(), 1e-9 * (1 + std::fabs(node->getLineSpacing())));
    if (!node->is3d())
    {
      // A flat node keeps its sizes and origin exactly; a tilted 3D node
      // flattens, so only its number and texts come back.
      EXPECT_NEAR(node->getTextWidth(), again->getTextWidth(), 1e-9 * (1 + std::fabs(node->getTextWidth())));
      EXPECT_NEAR(node->getTextHeight(), again->getTextHeight(), 1e-9 * (1 + std::fabs(node->getTextHeight())));
      EXPECT_TRUE(node->getOrigin().isEqualTo(again->getOrigin(), OdGeTol(1e-6)));
    }
    ASSERT_EQ(live.size(), again->getChildren().size());
    std::vector<OdString> back2;
    for (const auto& t : again->getTexts())
      back2.push_back(t->getText());
    EXPECT_EQ(strings, back2);

    OdDgElementPtr copy = static_cast<OdDgTextNodeElement*>(node)->clone();
    OdDgTextNodeElement* twin = dynamic_cast<OdDgTextNodeElement*>(copy.get());
    ASSERT_NE(nullptr, twin);
    const std::vector<OdDgElementPtr> copies = twin->getChildren();
    ASSERT_EQ(live.size(), copies.size());
    for (std::size_t i = 0; i < copies.size(); ++i)
    {
      EXPECT_NE(live[i].get(), copies[i].get());
      EXPECT_TRUE(copies[i]->elementId().isNull());
      EXPECT_EQ(live[i]->isA(), copies[i]->isA());
    }
    ++nodes;
  });
  EXPECT_GT(nodes, 50);
}

// A node of the drawings made detached (converted into the other
// dimension) and then copied record for record brings its own copies of
// the texts, with their strings.
TEST_F(DgTextFiles, ARecordCopyOfEveryDetachedNodeCarriesItsTexts)
{
  int nodes = 0;
  forEachOfType(7, [&](OdDgElement& e) {
    OdDgTextNodeElement* node = dynamic_cast<OdDgTextNodeElement*>(&e);
    ASSERT_NE(nullptr, node);
    OdDg2d3dConversionGraphicsElementPEPtr pe = OdDg2d3dConversionGraphicsElementPE::cast(node);
    ASSERT_FALSE(pe.isNull());
    OdDgElementPtr other = node->is3d() ? pe->convertTo2d(node) : pe->convertTo3d(node);
    OdDgTextNodeElement* detached = dynamic_cast<OdDgTextNodeElement*>(other.get());
    ASSERT_NE(nullptr, detached);
    ASSERT_TRUE(detached->elementId().isNull());
    const std::vector<OdDgElementPtr> held = detached->getChildren();
    std::vector<OdString> strings;
    for (const auto& t : detached->getTexts())
      strings.push_back(t->getText());

    OdDgElementPtr made = odDgCopyOfElement(*detached);
    OdDgTextNodeElement* copy = dynamic_cast<OdDgTextNodeElement*>(made.get());
    ASSERT_NE(nullptr, copy);
    const std::vector<OdDgElementPtr> kids = copy->getChildren();
    ASSERT_EQ(held.size(), kids.size());
    for (std::size_t i = 0; i < kids.size(); ++i)
    {
      EXPECT_NE(held[i].get(), kids[i].get());
      EXPECT_EQ(held[i]->isA(), kids[i]->isA());
    }
    std::vector<OdString> copied;
    for (const auto& t : copy->getTexts())
      copied.push_back(t->getText());
    EXPECT_EQ(strings, copied);
    ++nodes;
  });
  EXPECT_GT(nodes, 50);
}

#include "OdGiTextStyle.h"

namespace
{
class TextStyleKeeper : public OdGiDummySubEntityTraits, public OdGiTextStyleTraits
{
};
} // namespace

// Every text style of the drawings fills a Gi text style that names a font
// and carries the style's name and height, and hands it over loaded when
// the style is drawn.
TEST_F(DgTextFiles, EveryTextStyleGivesAGiTextStyleWithAFont)
{
  int styles = 0;
  for (const std::string& path : dgntest::v8TestFiles())
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path));
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgTextStyleTableRecordPtr s = OdDgTextStyleTableRecord::cast(OdDgElementId(&stub).openObject().get());
      if (s.isNull())
        return;
      SCOPED_TRACE(static_cast<const char*>(OdAnsiString(s->getName(), CP_UTF_8)));
      OdGiTextStyle gi;
      s->getGiTextStyle(gi);
      EXPECT_FALSE(gi.typeface().isEmpty() && gi.fileName().isEmpty());
      EXPECT_EQ(s->getName(), gi.styleName());
      EXPECT_EQ(s->getHeight(), gi.textSize());
      TextStyleKeeper keeper;
      s->setAttributes(&keeper);
      EXPECT_TRUE(keeper.textStyle().isLoaded());
      EXPECT_EQ(gi.fileName(), keeper.textStyle().fileName());
      EXPECT_EQ(gi.typeface(), keeper.textStyle().typeface());
      ++styles;
    });
  }
  EXPECT_GT(styles, 30);
}
