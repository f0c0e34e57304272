// The steps after the walk that resolve what the walk recorded by name or
// number: pattern cells by their names, reference orders by file numbers,
// tags by their hosts; and which children a solid may keep.
#include <gtest/gtest.h>

#include <vector>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "OdError.h"
#include "cells/DgCellHeaderElements.h"
#include "cells/DgSharedCellElements.h"
#include "elements/DgHatchPatterns.h"
#include "elements/DgRecordOnlyElements.h"
#include "solids/DgSurfaceSolid.h"
#include "tags/DgTagElements.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgLinearElements.h"
#include "geometry/DgMultilineElements.h"
#include "linkages/DgHatchPatternKinds.h"
#include "tables/DgTables.h"
#include "text/DgTextElements.h"
#include "v7tov8/V7ToV8Converter.h"
#include "references/DgReferenceAttachment.h"

namespace
{
// Gives each test a fresh database with its active model open for writing, and a converter without
// a record tree. Tests fill the converter's registries by hand, as the walk would, and then run
// one of the later steps.
class AfterWalk : public dbtest::FreshDatabase
{
protected:
  void SetUp() override
  {
    dbtest::FreshDatabase::SetUp();
    model = OdDgModel::cast(db->openForWrite(db->getActiveModelId()));
    ASSERT_FALSE(model.isNull());
  }
  // Makes a named shared cell definition that the steps can find through the table. The returned
  // id's handle is what a resolved pattern must hold as its symbol.
  OdDgElementId definition(const char* name)
  {
    OdDgSharedCellDefinitionPtr def = OdDgSharedCellDefinition::createObject();
    db->addElement(def.get(), 0);
    def->setName(OdString(name));
    db->getSharedCellDefinitionTable(kDgOpenForWrite)->add(def.get());
    return def->elementId();
  }
  // The one type number sets both the entry's type and the kind of pattern object created, so the
  // two can't disagree.
  static OdDgHatchPatternEntry pattern(int type)
  {
    OdDgHatchPatternEntry e;
    e.type = static_cast<OdDgHatchPatternEntry::Type>(type);
    e.pattern = OdRxObjectPtr(createHatchPattern(type).get());
    return e;
  }
  // Adding to the model comes first wherever a test records an element, because the registries
  // hold element ids, not pointers.
  template <class T> OdSmartPtr<T> add(const OdSmartPtr<T>& element)
  {
    model->addElement(element.get());
    return element;
  }
  OdDgModelPtr model;
  OdDgDgnV7ToV8Converter converter;
};

TEST_F(AfterWalk, PatternCellNamesFindTheirDefinitionsWithoutTrailingBlanks)
{
  const OdDgElementId door = definition("DOOR");
  struct Case
  {
    const char* name;
    bool found;
  } cases[] = {{"DOOR  ", true}, {"DOOR", true}, {"  ", false}, {"WINDOW", false}, {" DOOR", false}};
  // Kept parallel to cases, so that shapes[i] is checked against cases[i] after one resolving step
  // has run over all of them.
  std::vector<OdSmartPtr<OdDgShape2d>> shapes;
  for (const Case& c : cases)
  {
    OdSmartPtr<OdDgShape2d> s = add(OdDgShape2d::createObject());
    s->addHatchPattern(pattern(OdDgHatchPattern::kSymbolPattern));
    // Index 0 is the first symbol pattern of the element, here its only pattern.
    converter.addSharedCellReference(OdString(c.name), s->elementId(), 0);
    shapes.push_back(s);
  }
  OdDgDgnV7ToV8Converter::resolveSymbolPatternCells(nullptr, &converter, db.get());
  for (std::size_t i = 0; i < shapes.size(); ++i)
  {
    ASSERT_EQ(shapes[i]->getHatchPatternCount(), 1u) << cases[i].name;
    // Only trailing blanks are cut: "DOOR  " finds the definition, " DOOR" does not. A name of
    // blanks alone or an unknown name leaves the symbol at 0 and raises no error.
    EXPECT_EQ(shapes[i]->getHatchPatternAt(0)->symbol, cases[i].found ? door.getHandle() : 0u) << cases[i].name;
  }
}

TEST_F(AfterWalk, AMultilineNamesItsSymbolPatternsByPlace)
{
  const OdDgElementId dot = definition("DOT");
  OdSmartPtr<OdDgMultiline> ml = add(OdDgMultiline::createObject());
  // The linear pattern in front makes the place among symbol patterns differ from the place among
  // all patterns.
  ml->addHatchPattern(pattern(OdDgHatchPattern::kLinearPattern));
  ml->addHatchPattern(pattern(OdDgHatchPattern::kSymbolPattern));
  ml->addHatchPattern(pattern(OdDgHatchPattern::kSymbolPattern));
  // Index 1 is the second symbol pattern: the element's third pattern.
  converter.addSharedCellReference(OdString(L"DOT"), ml->elementId(), 1);
  OdDgDgnV7ToV8Converter::resolveSymbolPatternCells(nullptr, &converter, db.get());
  ASSERT_EQ(ml->getHatchPatternCount(), 3u);
  // No name was recorded for symbol pattern 0, so it stays unresolved; a lookup that counted all
  // patterns would have written DOT here.
  EXPECT_EQ(ml->getHatchPatternAt(1)->symbol, 0u);
  EXPECT_EQ(ml->getHatchPatternAt(2)->symbol, dot.getHandle());
}

TEST_F(AfterWalk, ReferenceOrdersNameTheAttachmentsOfTheirOwnModelByFileNumber)
{
  // Adds an attachment to the given model and records its file number, its id and its owner's id.
  // The owner is what lets the step tell apart attachments of different models.
  auto attachment = [&](OdDgModel* owner, int fileNumber) {
    OdDgElementPtr a = OdDgElement::cast(OdDgReferenceAttachmentHeader::desc()->create());
    owner->addElement(a.get());
    converter.addReferenceAttachment(fileNumber, a->elementId(), owner->elementId());
    return a->elementId();
  };
  OdDgModelPtr other = OdDgModel::createObject();
  db->getModelTable(kDgOpenForWrite)->add(other.get());
  // File 1 is attached but never ordered, so a step that took the first attachment regardless of
  // number would give the wrong handle for entry 3.
  const OdDgElementId one = attachment(model.get(), 1);
  const OdDgElementId three = attachment(model.get(), 3);
  attachment(other.get(), 5);
  (void)one;

  OdSmartPtr<OdDgReferenceOrder> order = add(OdDgReferenceOrder::createObject());
  // Entries hold their file number until resolved; 0 separates.
  for (OdUInt8 n : {3, 0, 5, 7})
    ASSERT_EQ(order->addEntry(n, n), eOk);
  converter.addReferenceOrder(order->elementId());
  OdDgDgnV7ToV8Converter::resolveReferenceOrders(nullptr, &converter, db.get());
  ASSERT_EQ(order->getCount(), 4u);
  // The number 3 has been replaced by the attachment's handle. Unresolved numbers become 0, the
  // same value as a separator, and the count of entries stays 4.
  EXPECT_EQ(order->getAt(0), three.getHandle());
  EXPECT_EQ(order->getAt(1), 0u);
  // File 5 is attached in another model only; 7 nowhere.
  EXPECT_EQ(order->getAt(2), 0u);
  EXPECT_EQ(order->getAt(3), 0u);
}

TEST_F(AfterWalk, TagsBecomePersistentReactorsOfTheirHostsOnce)
{
  OdSmartPtr<OdDgLine2d> host = add(OdDgLine2d::createObject());
  OdSmartPtr<OdDgTagElement> tag = add(OdDgTagElement::createObject());
  tag->setAssociationId(host->elementId());
  // This tag has no association, so it has no host to react to; the step must pass over it without
  // an error.
  OdSmartPtr<OdDgTagElement> loose = add(OdDgTagElement::createObject());
  OdArray<OdUInt64> tags;
  tags.push_back(tag->elementId().getHandle());
  tags.push_back(loose->elementId().getHandle());
  // The first tag is listed a second time to show that its host still gets a single reactor.
  tags.push_back(tag->elementId().getHandle());
  OdDgDgnV7ToV8Converter::attachTagAssociationReactors(tags, db.get());
  ASSERT_EQ(host->getPersistentReactors().size(), 1u);
  EXPECT_EQ(host->getPersistentReactors()[0], tag->elementId());
  EXPECT_TRUE(loose->getPersistentReactors().empty());

  // A handle that names no tag is an error of the list, not a tag.
  OdArray<OdUInt64> wrong;
  // The handle is valid but opens a line, so the failure comes from the element's class and not
  // from a missing element.
  wrong.push_back(host->elementId().getHandle());
  EXPECT_EQ(dbtest::codeOf([&] { OdDgDgnV7ToV8Converter::attachTagAssociationReactors(wrong, db.get()); }), eNotThatKindOfClass);
}

TEST_F(AfterWalk, SharedCellsInBRepCellsAreReplacedByTheirExplosion)
{
  // A definition of one line, referenced from a B-rep cell that also holds
  // a line of its own.
  OdDgSharedCellDefinitionPtr def =
      OdDgSharedCellDefinition::cast(db->openForWrite(definition("BOLT")));
  ASSERT_FALSE(def.isNull());
  OdSmartPtr<OdDgLine3d> shown = OdDgLine3d::createObject();
  shown->setStartPoint(OdGePoint3d(0, 0, 0));
  shown->setEndPoint(OdGePoint3d(2, 0, 0));
  def->add(shown.get());
  ASSERT_EQ(def->set3dFormat(true), eOk);

  OdSmartPtr<OdDgCellHeader3d> cell = add(OdDgCellHeader3d::createObject());
  OdSmartPtr<OdDgLine3d> own = OdDgLine3d::createObject();
  own->setStartPoint(OdGePoint3d(5, 5, 0));
  own->setEndPoint(OdGePoint3d(6, 5, 0));
  cell->add(own.get());
  OdDgSharedCellReferencePtr reference = OdDgSharedCellReference::createObject();
  cell->add(reference.get());
  reference->setDefinitionName(OdString(L"BOLT"));
  // As a 3D file's reader makes it: the explosion is a 3D cell.
  reference->set3dFlag(true);
  // The id is taken while the pointer is still held, as it is the only way to ask about the
  // reference afterwards.
  const OdDgElementId referenceId = reference->elementId();
  ASSERT_FALSE(referenceId.isNull());
  // Gives up the test's own hold on the reference before the step replaces and erases it.
  reference.release();
  converter.addBRepCell(cell->elementId());

  OdDgDgnV7ToV8Converter::expandSharedCellsInCells(nullptr, &converter);

  // The step uses up the list of cells as well as changing the cells in it.
  EXPECT_TRUE(converter.bRepCells().empty());
  // The reference is gone: its explosion alone shows the shared cell.
  EXPECT_TRUE(referenceId.isErased());
  int lines = 0, references = 0;
  bool explodedLine = false;
  for (const OdDgElementId& id : cell->childIds())
  {
    // The cell may still list the ids of erased children, so these are skipped before anything is
    // opened.
    if (id.isErased())
      continue;
    OdDgElementPtr child = id.openObject();
    ASSERT_FALSE(child.isNull());
    if (OdDgSharedCellReference::cast(child).get())
      ++references;
    if (OdDgLine3d* line = OdDgLine3d::cast(child).get())
    {
      ++lines;
      // Between the lengths 1 and 2, so only the line that came from the definition passes.
      if (line->getEndPoint().distanceTo(line->getStartPoint()) > 1.5)
        explodedLine = true;
    }
  }
  EXPECT_EQ(references, 0);
  // The cell's own line and the exploded one. Only direct children are counted, so the exploded
  // line has to land in the cell itself and not in a cell nested inside it.
  EXPECT_EQ(lines, 2);
  EXPECT_TRUE(explodedLine);
}

// Covers single elements and cells. A cell is judged by what it holds, to any depth tried here:
// one text among its members is enough to refuse it, while an empty cell may stay.
TEST_F(AfterWalk, SolidsKeepWhatIsNeitherSolidNorTextNorCone)
{
  // Puts a cell with the given members into the model and returns it as a plain element. Calls can
  // be nested, which is how the cell in a cell is built.
  auto cellWith = [&](std::vector<OdDgElementPtr> members) {
    OdSmartPtr<OdDgCellHeader2d> cell = add(OdDgCellHeader2d::createObject());
    for (const OdDgElementPtr& m : members)
      cell->add(m.get());
    return OdDgElementPtr(cell.get());
  };
  auto text = [] { return OdDgElementPtr(OdDgText2d::createObject().get()); };
  auto arc = [] { return OdDgElementPtr(OdDgArc2d::createObject().get()); };
  const struct
  {
    const char* what;
    OdDgElementPtr element;
    bool stays;
  } cases[] = {
    {"line", OdDgElementPtr(OdDgLine2d::createObject().get()), true},
    {"arc", arc(), true},
    {"text", text(), false},
    {"text node", OdDgElementPtr(OdDgTextNode2d::createObject().get()), false},
    {"cone", OdDgElementPtr(OdDgCone::createObject().get()), false},
    {"solid", OdDgElementPtr(OdDgSolid::createObject().get()), false},
    {"surface", OdDgElementPtr(OdDgSurface::createObject().get()), false},
    {"empty cell", cellWith({}), true},
    {"cell with an arc", cellWith({arc()}), true},
    {"cell with a text", cellWith({arc(), text()}), false},
    {"cell in a cell with a text", cellWith({cellWith({text()})}), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(OdDgDgnV7ToV8Converter::canStayInSolid(c.element.get()), c.stays) << c.what;
  // Null is answered with false and not with an error.
  EXPECT_FALSE(OdDgDgnV7ToV8Converter::canStayInSolid(nullptr));
}
} // namespace
