// A model draws each of its elements once, in display order: priorities
// (with their levels') reorder two-dimensional models, texts go after the
// other elements of their priority, three-dimensional models keep list
// order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "../dgn_testkit/DgnV8FilesFixture.h"
#include "../dgn_testkit/DgRecordingDraw.h"
#include "../dgn_testkit/DgModelDrawFixture.h"
#include "models/DgDisplayArray.h"
#include "models/DgDisplayOrder.h"
#include "references/DgReferenceRecord.h"
#include "storage/Dgn8FileController.h"
#include "geometry/DgLinearElements.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "elements/DgRecordOnlyElements.h"
#include "references/DgReferenceAttachment.h"

namespace
{
using dgntest::OrderDraw;

OdDgDisplayArrayItem item(OdInt32 value, bool marked, OdUInt64 tag)
{
  OdDgDisplayArrayItem i;
  i.displayValue = value;
  i.displayFlag = marked;
  // A fake id carries the item's name through the sort.
  i.elementId = OdDgElementId(reinterpret_cast<OdDgElementStub*>(tag * 16));
  return i;
}

std::vector<OdUInt64> tags(const OdDgDisplayArray& items)
{
  std::vector<OdUInt64> out;
  for (const OdDgDisplayArrayItem& i : items)
    out.push_back(reinterpret_cast<std::uintptr_t>(i.elementId.stub()) / 16);
  return out;
}

class ModelDraw : public dgntest::EmptyModelTest
{
};
} // namespace

TEST(DgDisplayArray, SortKeepsEqualItemsInOrderAndMarkedOnesLast)
{
  struct Case
  {
    const char* label;
    OdDgDisplayArray items;
    std::vector<OdUInt64> expected;
    bool inOrder;
  } cases[] = {
      {"no priorities", {item(0, false, 1), item(0, false, 2)}, {1, 2}, true},
      {"5, 3, 5", {item(5, false, 1), item(3, false, 2), item(5, false, 3)}, {2, 1, 3}, false},
      {"text before line", {item(0, true, 1), item(0, false, 2)}, {2, 1}, false},
      {"line before text", {item(0, false, 1), item(0, true, 2)}, {1, 2}, false},
      {"ascending", {item(-3, false, 1), item(0, true, 2), item(7, false, 3)}, {1, 2, 3}, true},
      {"empty", {}, {}, true},
  };
  for (Case& c : cases)
  {
    SCOPED_TRACE(c.label);
    bool inOrder = !c.inOrder;
    sortDisplayArray(c.items, inOrder);
    EXPECT_EQ(tags(c.items), c.expected);
    EXPECT_EQ(inOrder, c.inOrder);
  }
}

TEST_F(ModelDraw, PrioritiesAndLevelsOrderTwoDimensionalModels)
{
  model->setFlagBit0(false);
  OdDgElementPtr high = add<OdDgLine2d>(5);
  OdDgElementPtr text = add<OdDgText2d>(0);
  OdDgElementPtr low = add<OdDgLine2d>(-2);
  OdDgElementPtr plain = add<OdDgLine2d>(0);
  OdDgElementPtr huge = add<OdDgLine2d>(20000000);   // out of range: priority 0

  OdDgLevelPriorityMap levels;
  EXPECT_EQ(odDgEffectivePriority(*huge, levels), 0);
  levels[high->getLevelEntryId()] = 2;
  EXPECT_EQ(odDgEffectivePriority(*high, levels), 2005);

  OrderDraw draw;
  EXPECT_TRUE(model->worldDraw(&draw));
  const std::vector<const OdGiDrawable*> expected = {low.get(), plain.get(), huge.get(), text.get(), high.get()};
  EXPECT_EQ(draw.order, expected);

  // A three-dimensional model keeps the order of its list.
  model->setFlagBit0(true);
  OrderDraw listOrder;
  model->worldDraw(&listOrder);
  const std::vector<const OdGiDrawable*> asListed = {high.get(), text.get(), low.get(), plain.get(), huge.get()};
  EXPECT_EQ(listOrder.order, asListed);

  // A changed priority is seen after the model is told, a new element
  // without being told.
  model->setFlagBit0(false);
  OdDgGraphicsElement::cast(high.get())->setDisplayHeaderValue(-20);
  OrderDraw cached;
  model->worldDraw(&cached);
  EXPECT_EQ(cached.order.front(), low.get());
  model->setDisplayArrayDirty();
  OrderDraw told;
  model->worldDraw(&told);
  EXPECT_EQ(told.order.front(), high.get());
  OdDgElementPtr later = add<OdDgLine2d>(-30);
  OrderDraw added;
  model->worldDraw(&added);
  EXPECT_EQ(added.order.front(), later.get());
  EXPECT_EQ(added.order.size(), 6u);
}

namespace
{
class ModelDrawFiles : public DgnV8FilesFixture
{
};
} // namespace

TEST_F(ModelDrawFiles, EveryModelDrawsEachLiveGraphicElementOnce)
{
  std::size_t models = 0;
  for (const std::string& path : dgntest::v8TestFiles())
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path));
    for (const OdDgModelPtr& model : db->models())
    {
      std::vector<const OdGiDrawable*> expected;
      for (const OdDgElementId& id : model->graphicElementIds())
        if (!id.isNull() && !id.isErased())
          if (OdDgElementPtr e = id.openObject(); !e.isNull())
            expected.push_back(e.get());
      OrderDraw draw;
      EXPECT_TRUE(model->worldDraw(&draw));
      std::vector<const OdGiDrawable*> drawn;
      for (const OdGiDrawable* d : draw.order)
        if (std::find(expected.begin(), expected.end(), d) != expected.end())
          drawn.push_back(d);
      std::sort(expected.begin(), expected.end());
      std::sort(drawn.begin(), drawn.end());
      EXPECT_EQ(drawn, expected);
      ++models;
    }
  }
  EXPECT_GT(models, 0u);
}

namespace
{
OdInt32 priorityOf(const OdDgElementPtr& e)
{
  return OdDgGraphicsElement::cast(e.get())->getDisplayHeaderValue();
}
} // namespace

// The four list moves of an order change, over a list of five lines: only
// the list's own items move (a cell's child, marked, stays where it is),
// and every item's priority shifts by the same amount.
TEST_F(ModelDraw, TheListMovesPlaceTheMovedIdsAndShiftEveryItem)
{
  std::vector<OdDgElementPtr> lines;
  for (OdInt32 p : {10, 20, 30, 40, 50})
    lines.push_back(add<OdDgLine2d>(p));
  OdDgElementPtr child = OdDgLine2d::createObject();
  OdDgGraphicsElement::cast(child.get())->setDisplayHeaderValue(7);
  db->addElement(child.get(), 0, model->elementId());
  auto id = [&](int i) { return lines[static_cast<std::size_t>(i)]->elementId(); };
  enum Move { kEnd, kStart, kAfter, kBefore };
  struct Case
  {
    const char* label;
    Move move;
    std::vector<int> moved, reference, expected;
  };
  const Case cases[] = {
    {"to the end", kEnd, {1, 3}, {}, {0, 2, 4, 1, 3}},
    {"to the start, in their order", kStart, {1, 3}, {}, {1, 3, 0, 2, 4}},
    {"after the last reference", kAfter, {0, 1}, {3, 2}, {2, 3, 0, 1, 4}},
    {"before the first reference", kBefore, {3, 4}, {2, 1}, {0, 3, 4, 1, 2}},
    {"after references not in the list: at the end", kAfter, {0}, {}, {1, 2, 3, 4, 0}},
    {"before references not in the list: at the start", kBefore, {4}, {}, {4, 0, 1, 2, 3}},
  };
  const OdDgLevelPriorityMap levels;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.label);
    std::vector<OdDgElementId> list;
    for (int i = 0; i < 5; ++i)
      list.push_back(id(i));
    std::vector<OdDgElementId> moved, reference;
    for (int i : c.moved)
      moved.push_back(id(i));
    for (int i : c.reference)
      reference.push_back(id(i));
    std::vector<OdDgDisplayArrayItem> items;
    OdDgPriorityRange range;
    collectOrderItems(moved, items, range, {}, levels, false);
    OdDgDisplayArrayItem childItem;
    childItem.elementId = child->elementId();
    childItem.displayValue = priorityOf(child);
    childItem.displayFlag = true;
    items.insert(items.begin(), childItem);
    const std::vector<OdInt32> before = {priorityOf(lines[static_cast<std::size_t>(c.moved.front())]),
                                         priorityOf(child)};
    switch (c.move)
    {
    case kEnd: moveToEndAndShift(list, items, 5, levels); break;
    case kStart: moveToStartAndShift(list, items, 5, levels); break;
    case kAfter: moveAfterAndShift(list, items, reference, 5, levels); break;
    case kBefore: moveBeforeAndShift(list, items, reference, 5, levels); break;
    }
    std::vector<OdDgElementId> expected;
    for (int i : c.expected)
      expected.push_back(id(i));
    EXPECT_EQ(expected, list);
    EXPECT_EQ(before[0] + 5, priorityOf(lines[static_cast<std::size_t>(c.moved.front())]));
    EXPECT_EQ(before[1] + 5, priorityOf(child));
  }
}

// The priorities an order change shifts are recorded like any other change:
// aborting the transaction puts them back with the model's list.
TEST_F(ModelDraw, AnAbortedOrderChangePutsThePrioritiesBack)
{
  OdDgElementPtr a = add<OdDgLine2d>(10);
  OdDgElementPtr b = add<OdDgLine2d>(0);
  OdDgElementPtr c = add<OdDgLine2d>(50);
  const std::vector<OdDgElementId> list = model->graphicElementIds();
  db->startTransaction();
  EXPECT_TRUE(model->changeDisplayOrder({b->elementId()}, {}, 3));
  EXPECT_EQ(priorityOf(b), 50);
  db->abortTransaction();
  EXPECT_EQ(priorityOf(b->elementId().openObject()), 0);
  EXPECT_EQ(priorityOf(a->elementId().openObject()), 10);
  EXPECT_EQ(priorityOf(c->elementId().openObject()), 50);
}

// An erased element among those moved goes with them in the list and in
// priority: it is measured and shifted from its own priority (recorded for
// undo like the others), so that it stands where the list puts it when it
// comes back.
TEST_F(ModelDraw, AnErasedElementMovesWithTheOthersInListAndPriority)
{
  OdDgElementPtr a = add<OdDgLine2d>(10);
  OdDgElementPtr b = add<OdDgLine2d>(20);
  OdDgElementPtr c = add<OdDgLine2d>(50);
  db->startTransaction();
  ASSERT_EQ(eOk, b->erase(true));
  // The lowest moved is 10, the rest reach 50: both go up by 40.
  EXPECT_TRUE(model->changeDisplayOrder({a->elementId(), b->elementId()}, {}, 3));
  EXPECT_EQ(model->graphicElementIds(),
            (std::vector<OdDgElementId>{c->elementId(), a->elementId(), b->elementId()}));
  EXPECT_EQ(priorityOf(a), 50);
  EXPECT_EQ(priorityOf(b), 60);
  EXPECT_TRUE(b->elementId().isErased());
  db->abortTransaction();
  EXPECT_EQ(priorityOf(b->elementId().openObject(true)), 20);
  EXPECT_EQ(priorityOf(a->elementId().openObject(true)), 10);
}

TEST_F(ModelDraw, BringToFrontAndSendToBackMoveIdsAndShiftPriorities)
{
  OdDgElementPtr a = add<OdDgLine2d>(10);
  OdDgElementPtr b = add<OdDgLine2d>(0);
  OdDgElementPtr c = add<OdDgLine2d>(50);
  OdDgElementPtr d = add<OdDgLine2d>(30);

  // b (0) to the front of 10..50: last in the list, priority 50.
  EXPECT_TRUE(model->changeDisplayOrder({b->elementId()}, {}, 3));
  EXPECT_EQ(model->graphicElementIds().back(), b->elementId());
  EXPECT_EQ(priorityOf(b), 50);
  // d (30) to the back of 10..50: first in the list, priority 10.
  EXPECT_TRUE(model->changeDisplayOrder({d->elementId()}, {}, 0));
  EXPECT_EQ(model->graphicElementIds().front(), d->elementId());
  EXPECT_EQ(priorityOf(d), 10);
  // a (10) in front of c (50): right after c, priority 50.
  EXPECT_TRUE(model->changeDisplayOrder({a->elementId()}, {c->elementId()}, 1));
  const std::vector<OdDgElementId> order = model->graphicElementIds();
  const auto at = [&](const OdDgElementPtr& e) { return std::find(order.begin(), order.end(), e->elementId()) - order.begin(); };
  EXPECT_EQ(at(a), at(c) + 1);
  EXPECT_EQ(priorityOf(a), 50);
  // c (50) behind d (10): right before d, priority 10.
  EXPECT_TRUE(model->changeDisplayOrder({c->elementId()}, {d->elementId()}, 2));
  const std::vector<OdDgElementId> order2 = model->graphicElementIds();
  EXPECT_EQ(std::find(order2.begin(), order2.end(), c->elementId()) + 1,
            std::find(order2.begin(), order2.end(), d->elementId()));
  EXPECT_EQ(priorityOf(c), 10);

  // Everything to the front compares with nothing: list order kept, the
  // smallest priority becomes 0.
  const std::vector<OdDgElementId> before = model->graphicElementIds();
  EXPECT_TRUE(model->changeDisplayOrder(before, {}, 3));
  EXPECT_EQ(model->graphicElementIds(), before);
  OdInt32 smallest = 1 << 30;
  for (const OdDgElementPtr& e : {a, b, c, d})
    smallest = std::min(smallest, priorityOf(e));
  EXPECT_EQ(smallest, 0);

  // Nothing to do: no ids, ids of no element of the model, no references,
  // another kind.
  EXPECT_FALSE(model->changeDisplayOrder({}, {}, 3));
  EXPECT_FALSE(model->changeDisplayOrder({OdDgElementId()}, {}, 3));
  EXPECT_FALSE(model->changeDisplayOrder({a->elementId()}, {}, 1));
  EXPECT_FALSE(model->changeDisplayOrder({a->elementId()}, {}, 4));
  EXPECT_EQ(model->graphicElementIds(), before);

  // The drawing follows the new order.
  model->setFlagBit0(false);
  EXPECT_TRUE(model->changeDisplayOrder({a->elementId()}, {}, 0));
  OrderDraw draw;
  model->worldDraw(&draw);
  EXPECT_EQ(draw.order.front(), a.get());
}

namespace
{
using dgntest::loadRecord;

OdDgElementPtr newReference(OdInt32 priority)
{
  OdDgReferenceFields fields;
  fields.displayPriority = priority;
  std::vector<OdUInt8> bytes(4, 0);  // the component count
  fields.write(bytes);
  OdDgElementPtr e = OdDgElement::cast(OdDgReferenceAttachmentHeader::desc()->create().get());
  loadRecord(*e, 100, 0x2000, 0, bytes);
  return e;
}

std::vector<OdDgElementId> displayOrder(OdDgDatabase* db, const OdDgModel& model, bool plotStyle = false)
{
  OdDgDisplayArray items;
  std::vector<OdDgElementId> unresolved;
  bool dirty = true;
  bool inFileOrder = true;
  OdDgElementIteratorPtr graphic = model.createGraphicElementsIterator();
  OdDgElementIteratorPtr control = model.createControlElementsIterator();
  buildDisplayArray(db, graphic.get(), control.get(), items, unresolved, dirty, inFileOrder, plotStyle);
  std::vector<OdDgElementId> out;
  for (const OdDgDisplayArrayItem& i : items)
    out.push_back(i.elementId);
  return out;
}
} // namespace

TEST_F(ModelDraw, TheReferenceOrderPutsReferencesBelowOrAboveTheModel)
{
  model->setFlagBit0(false);
  OdDgElementPtr line = add<OdDgLine2d>(0);
  OdDgElementPtr a = newReference(0);
  OdDgElementPtr b = newReference(0);
  model->addElement(a.get());
  model->addElement(b.get());
  EXPECT_EQ((std::vector<OdDgElementId>{line->elementId(), a->elementId(), b->elementId()}),
            displayOrder(db.get(), *model));

  // B, then the model's place, then A.
  struct Case
  {
    const char* label;
    std::vector<OdUInt64> handles;
    std::vector<OdDgElementId> expected;
  } cases[] = {
      {"b below, a above", {b->elementId().getHandle(), 0, a->elementId().getHandle()},
       {b->elementId(), line->elementId(), a->elementId()}},
      {"both above, b first", {b->elementId().getHandle(), a->elementId().getHandle()},
       {line->elementId(), b->elementId(), a->elementId()}},
      {"an unknown handle does not count", {0x7FFFFF, b->elementId().getHandle(), 0, a->elementId().getHandle()},
       {b->elementId(), line->elementId(), a->elementId()}},
      {"too short an order is not applied", {b->elementId().getHandle()},
       {line->elementId(), a->elementId(), b->elementId()}},
  };
  OdDgElementId orderId;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.label);
    std::vector<OdUInt8> fields(8, 0);
    const OdUInt32 count = static_cast<OdUInt32>(c.handles.size());
    std::memcpy(fields.data() + 4, &count, 4);
    for (OdUInt64 h : c.handles)
    {
      const std::size_t at = fields.size();
      fields.resize(at + 8);
      std::memcpy(fields.data() + at, &h, 8);
    }
    OdDgElementPtr order = OdDgElement::cast(OdDgReferenceOrder::desc()->create().get());
    loadRecord(*order, 66, 0, 33, fields);
    if (!orderId.isNull())
      model->controlElementIds().erase(
          std::find(model->controlElementIds().begin(), model->controlElementIds().end(), orderId));
    model->addElement(order.get());
    orderId = order->elementId();
    EXPECT_EQ(c.expected, displayOrder(db.get(), *model));
  }

  // An order whose count claims more handles than its record holds is
  // not read.
  std::vector<OdUInt8> hostile(8, 0);
  const OdUInt32 huge = 0x40000000;
  std::memcpy(hostile.data() + 4, &huge, 4);
  OdDgElementPtr order = OdDgElement::cast(OdDgReferenceOrder::desc()->create().get());
  loadRecord(*order, 66, 0, 33, hostile);
  model->controlElementIds().erase(
      std::find(model->controlElementIds().begin(), model->controlElementIds().end(), orderId));
  model->addElement(order.get());
  EXPECT_EQ((std::vector<OdDgElementId>{line->elementId(), a->elementId(), b->elementId()}),
            displayOrder(db.get(), *model));
}

TEST_F(ModelDraw, ThreeDimensionalModelsDrawReferencesByTheReferenceOrderToo)
{
  model->setFlagBit0(true);
  OdDgElementPtr line = add<OdDgLine3d>(0);
  OdDgElementPtr a = newReference(0);
  OdDgElementPtr b = newReference(0);
  OdDgElementPtr c = newReference(0);
  model->addElement(a.get());
  model->addElement(b.get());
  model->addElement(c.get());
  {
    OrderDraw draw;
    model->worldDraw(&draw);
    EXPECT_EQ((std::vector<const OdGiDrawable*>{line.get(), a.get(), b.get(), c.get()}), draw.order);
  }
  // B below; C then A above; nothing said of the rest.
  std::vector<OdUInt8> fields(8, 0);
  const OdUInt32 count = 4;
  std::memcpy(fields.data() + 4, &count, 4);
  for (OdUInt64 h : {b->elementId().getHandle(), OdUInt64(0), c->elementId().getHandle(), OdUInt64(0x7FFFFF)})
  {
    const std::size_t at = fields.size();
    fields.resize(at + 8);
    std::memcpy(fields.data() + at, &h, 8);
  }
  OdDgElementPtr order = OdDgElement::cast(OdDgReferenceOrder::desc()->create().get());
  loadRecord(*order, 66, 0, 33, fields);
  model->addElement(order.get());
  OrderDraw draw;
  model->worldDraw(&draw);
  EXPECT_EQ((std::vector<const OdGiDrawable*>{b.get(), line.get(), c.get(), a.get()}), draw.order);
}

TEST_F(ModelDraw, ReferencesSortByTheDisplayPriorityOfTheirRecord)
{
  model->setFlagBit0(false);
  OdDgElementPtr below = add<OdDgLine2d>(-1);
  OdDgElementPtr above = add<OdDgLine2d>(3);
  // A type-100 record: complex header, component count, fixed part with
  // display priority 5, above the lines.
  OdDgReferenceFields fields;
  fields.displayPriority = 5;
  std::vector<OdUInt8> bytes(OdDgReferenceFields::kFieldsAt, 0);
  fields.write(bytes);
  const OdInt16 type = 100;
  const OdUInt16 flags = 0x2000;
  const OdUInt32 words = static_cast<OdUInt32>((bytes.size() - 4) / 2);
  std::memcpy(bytes.data() + 4, &type, 2);
  std::memcpy(bytes.data() + 6, &flags, 2);
  std::memcpy(bytes.data() + 8, &words, 4);
  std::memcpy(bytes.data() + 12, &words, 4);
  OdDgElementPtr reference = OdDgElement::cast(OdDgReferenceAttachmentHeader::desc()->create().get());
  OdDgRecordKey key;
  key.read(bytes.data(), bytes.size(), 0);
  reference->readRecord(key, bytes.data(), static_cast<OdUInt32>(bytes.size()));
  model->addElement(reference.get());
  ASSERT_EQ(1u, model->controlElementIds().size());

  OdDgDisplayArray items;
  std::vector<OdDgElementId> unresolved;
  bool dirty = true;
  bool inFileOrder = true;
  OdDgElementIteratorPtr graphic = model->createGraphicElementsIterator();
  OdDgElementIteratorPtr control = model->createControlElementsIterator();
  buildDisplayArray(db.get(), graphic.get(), control.get(), items, unresolved, dirty, inFileOrder, false);
  ASSERT_EQ(3u, items.size());
  EXPECT_EQ(below->elementId(), items[0].elementId);
  EXPECT_EQ(above->elementId(), items[1].elementId);
  EXPECT_EQ(reference->elementId(), items[2].elementId);
  EXPECT_EQ(5, items[2].displayValue);
}

namespace
{
// A print style entry on top of the element's symbology stack whose only
// override is the display priority.
void printWithPriority(const OdDgElementPtr& e, OdInt32 priority)
{
  OdDgSymbologyCacheEntry entry;
  entry.plotStyle.setPriority(priority);
  e->pushSymbologyCache(entry);
}
} // namespace

TEST_F(ModelDraw, APlotOrdersByThePrintStylesPriorityOverride)
{
  model->setFlagBit0(false);
  OdDgElementPtr a = add<OdDgLine2d>(10);
  OdDgElementPtr b = add<OdDgLine2d>(20);
  OdDgElementPtr c = add<OdDgLine2d>(30);
  OdDgElementPtr ref = newReference(25);
  model->addElement(ref.get());
  const OdDgElementId A = a->elementId(), B = b->elementId(), C = c->elementId(), R = ref->elementId();
  const std::vector<OdDgElementId> own = {A, B, R, C};
  ASSERT_EQ(displayOrder(db.get(), *model), own);

  // c printed at 5 goes first; the reference printed at 15 goes between a
  // and b; a's switched-off override changes nothing.
  printWithPriority(c, 5);
  printWithPriority(ref, 15);
  OdDgSymbologyCacheEntry off;
  off.plotStyle.setPriority(-100);
  off.plotStyle.setHasPriorityOverride(false);
  a->pushSymbologyCache(off);
  EXPECT_EQ(displayOrder(db.get(), *model, true), (std::vector<OdDgElementId>{C, A, R, B}));
  // The screen's order does not look at print styles.
  EXPECT_EQ(displayOrder(db.get(), *model), own);

  // The override stands for the element's own priority; its level still
  // adds its part.
  OdDgLevelPriorityMap levels;
  levels[c->getLevelEntryId()] = 1;
  EXPECT_EQ(odDgEffectivePriority(*c, levels, true), 1005);
  EXPECT_EQ(odDgEffectivePriority(*c, levels, false), 1030);
  // An override beyond the range of element priorities is taken as it is;
  // a sum beyond 32 bits stops at the limit instead of wrapping round.
  printWithPriority(c, 2147483000);
  EXPECT_EQ(odDgEffectivePriority(*c, levels, true), 2147483647);
  printWithPriority(c, -2147483000);
  levels[c->getLevelEntryId()] = -2147483;
  EXPECT_EQ(odDgEffectivePriority(*c, levels, true), -2147483647 - 1);
}

// Drawing from the lists loads, of the control entries a partial read left
// unloaded, only those that take part: reference order elements, raster
// attachments and reference attachments.
TEST_F(ModelDrawFiles, DrawingFromTheListsLeavesOtherUnloadedControlEntriesUnloaded)
{
  std::size_t waiting = 0, kept = 0;
  for (const std::string& path : dgntest::v8TestFiles())
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path), true);
    for (const OdDgModelPtr& model : db->models())
    {
      std::vector<std::pair<OdDgElementId, OdInt32>> unloaded;
      for (const OdDgElementId& id : model->controlElementIds())
        if (!id.isNull() && !id.isLoaded())
          if (const auto* r = dynamic_cast<const OdDgElementResolver*>(id.stub()->object.get()))
            unloaded.emplace_back(id, r->elementType);
      // Three-dimensional: drawn from the lists, never from an array.
      model->setFlagBit0(true);
      // Without graphic elements: what those need (a raster frame its
      // attachment) is theirs to load.
      model->graphicElementIds().clear();
      OrderDraw draw;
      EXPECT_TRUE(model->worldDraw(&draw));
      for (const auto& [id, type] : unloaded)
      {
        if (type == 66 || type == 90 || type == 100)
          continue;
        ++waiting;
        EXPECT_FALSE(id.isLoaded()) << "type " << type;
        kept += id.isLoaded() ? 0 : 1;
      }
    }
  }
  if (waiting == 0)
    GTEST_SKIP() << "no drawing leaves such control entries unloaded";
  EXPECT_EQ(kept, waiting);
}
