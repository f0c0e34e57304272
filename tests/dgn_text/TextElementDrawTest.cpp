// Texts drawn as drawables: what the vectorizer gets from a text element is
// what laying out its record with its database's tables draws, and the
// tables are loaded once per database and go with it.
#include <gtest/gtest.h>

#include "../dgn_testkit/DgnV8FilesFixture.h"
#include "../dgn_testkit/DgRecordingDraw.h"
#include "rsc/DgRscFontMap.h"
#include "text/DgTextDraw.h"
#include "text/DgTextEnvironmentCache.h"
#include "text/DgTextElements.h"
#include "elements/DgTextRecord.h"
#include "rsc/RscFont.h"
#include "extensions/DgXAttributesTextStyle.h"

namespace
{
class DgTextElementDraw : public DgnV8FilesFixture
{
};
} // namespace

TEST_F(DgTextElementDraw, ATextDrawsWhatItsLayoutDrawsWithItsDatabasesTables)
{
  odDgInitRscFontClass();
  int compared = 0, fields = 0;
  std::size_t primitives = 0;
  std::size_t before = odDgTextTablesCached();
  for (const std::string& path : dgntest::v8TestFiles())
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path));
    const CDGFontTable fonts = odDgLoadFontTable(db.get());
    const CDGTextStyleTable styles = odDgLoadTextStyles(db.get());
    OdDgRscFontHost host(db->appServices());
    const OdDgTextEnvironment env{&fonts, &styles, &host, nullptr};
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      if (e.isNull() || e->getElementType() != 17 || e->displayHeader().getPropertyBit(12))
        return;
      dgntest::RecordingDraw viaElement;
      EXPECT_TRUE(e->worldDraw(&viaElement));
      dgntest::RecordingDraw direct;
      OdDgTextRecord text(e->is3d());
      ASSERT_TRUE(text.read(*e));
      OdDgTextDrawParts parts;
      parts.textField = e->hasXAttribute(OdDgTextFieldXAttribute::kHandlerId);
      odDgDrawText(text, env, direct.geometry(), &parts);
      // A text field puts its grey box behind everything else.
      if (parts.textField)
      {
        ASSERT_FALSE(viaElement.drawn().empty());
        EXPECT_EQ(viaElement.drawn()[0].kind, "polygon");
        ++fields;
      }
      ASSERT_EQ(viaElement.drawn().size(), direct.drawn().size());
      for (std::size_t i = 0; i < direct.drawn().size(); ++i)
      {
        EXPECT_EQ(viaElement.drawn()[i].kind, direct.drawn()[i].kind);
        EXPECT_EQ(viaElement.drawn()[i].points, direct.drawn()[i].points);
      }
      ++compared;
      primitives += direct.drawn().size();
    });
    // One set of tables for the whole drawing, however many texts it has.
    EXPECT_LE(odDgTextTablesCached(), before + 1);
  }
  EXPECT_GT(compared, 0);
  EXPECT_GT(primitives, std::size_t(compared));
  EXPECT_GT(fields, 0);
  // Each database took its tables with it.
  EXPECT_EQ(odDgTextTablesCached(), before);
}

TEST_F(DgTextElementDraw, AViewIndependentTextOutsideATextNodeIsDrawnPerViewport)
{
  bool seen = false;
  for (const std::string& path : dgntest::v8TestFiles())
  {
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path));
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      if (seen || e.isNull() || e->getElementType() != 17)
        return;
      OdDgElementPtr owner = e->ownerId().openObject();
      if (!owner.isNull() && owner->getElementType() == 7)
        return;
      // The same text, made view-independent in a copy outside the file.
      OdDgElementPtr copy = OdDgElement::cast(e->isA()->create().get());
      ASSERT_FALSE(copy.isNull());
      copy->copyRecordFrom(*e);
      if (!copy->displayHeader().hasDisplayBlock())
        return;
      seen = true;
      OdDgGraphicsElement* g = OdDgGraphicsElement::cast(copy.get()).get();
      ASSERT_NE(g, nullptr);
      g->setThickness(0.0, false);
      g->setPropertyBit12(true);
      dgntest::RecordingDraw draw;
      EXPECT_FALSE(copy->worldDraw(&draw));
      EXPECT_TRUE(draw.drawn().empty());
      g->setPropertyBit12(false);
      EXPECT_TRUE(copy->worldDraw(&draw));
    });
    if (seen)
      break;
  }
  EXPECT_TRUE(seen);
}

TEST_F(DgTextElementDraw, ANodeDrawsEachOfItsTextsOnce)
{
  odDgInitRscFontClass();
  int nodes = 0;
  forEachOfType(7, [&](OdDgElement& node) {
    if (node.displayHeader().getPropertyBit(12))
      return;
    dgntest::RecordingDraw viaNode;
    EXPECT_TRUE(node.worldDraw(&viaNode));
    // A drawing that says nothing of node marks shows the node's mark.
    dgntest::RecordingDraw mark;
    const OdDgTextNodeElement* asNode = dynamic_cast<const OdDgTextNodeElement*>(&node);
    ASSERT_NE(asNode, nullptr);
    std::shared_ptr<const OdDgTextTables> tables = odDgTextTablesOf(node.database());
    ASSERT_TRUE(tables);
    odDgDrawTextNodeMark(*asNode, tables->environment(nullptr), mark.geometry());
    std::size_t expected = mark.drawn().size();
    for (const OdDgElementId& id : node.childIds())
    {
      OdDgElementPtr child = id.openObject();
      if (id.isErased() || child.isNull())
        continue;
      dgntest::RecordingDraw alone;
      child->worldDraw(&alone);
      expected += alone.drawn().size();
    }
    EXPECT_EQ(viaNode.drawn().size(), expected);
    ++nodes;
  });
  EXPECT_GT(nodes, 0);
}
