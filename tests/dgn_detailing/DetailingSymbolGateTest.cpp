// The gate on a detailing symbol's child list as callers that hold the
// symbol as a plain cell meet it, and the copies of a symbol that must
// still take its children along.
#include "DetailingFixture.h"

#include <functional>

#include "elements/DgElementCopy.h"
#include "storage/DgElementIterator.h"
#include "geometry/DgLinearElements.h"
#include "storage/DgIdMapping.h"

using namespace dettest;

namespace
{
class DetailingGate : public Fixture
{
protected:
  // A line of the symbol's dimension, outside any database.
  static OdDgElementPtr line(const KindRow& row)
  {
    OdDgElementPtr l = row.threeD ? OdDgElementPtr(OdDgLine3d::createObject()) : OdDgElementPtr(OdDgLine2d::createObject());
    l->setOpenMode(kDgForWrite);
    return l;
  }
  // A symbol of the model whose parts were made (drawing regenerates a
  // symbol marked for update).
  OdDgElementPtr placedWithParts(const KindRow& row)
  {
    OdDgElementPtr e = place(row.make());
    odDgDetailingSymbolOf(e.get())->setNeedsUpdate(true);
    OdGeExtents3d ext;
    e->getGeomExtents(ext);
    return e;
  }
  static OdUInt32 copyChildrenOf(const OdDgElement& symbol, OdDgCellHeaderElement* target)
  {
    if (auto* s3 = dynamic_cast<const OdDgDetailingSymbolCellHeader3d*>(&symbol))
      return s3->copySymbolChildrenTo(target);
    return dynamic_cast<const OdDgDetailingSymbolCellHeader2d&>(symbol).copySymbolChildrenTo(target);
  }
};

// The children of `copy` are copies of those of `source`: as many, each
// of the same class, none the same object or element.
void expectOwnCopiesOfChildren(const OdDgCellHeaderElement& source, const OdDgCellHeaderElement& copy,
                               const std::string& what)
{
  const std::vector<OdDgElementPtr> mine = source.members(), theirs = copy.members();
  ASSERT_FALSE(mine.empty()) << what;
  ASSERT_EQ(mine.size(), theirs.size()) << what;
  for (std::size_t i = 0; i < mine.size(); ++i)
  {
    EXPECT_NE(mine[i].get(), theirs[i].get()) << what << " child " << i;
    EXPECT_EQ(mine[i]->isA(), theirs[i]->isA()) << what << " child " << i;
    if (!mine[i]->elementId().isNull())
    {
      EXPECT_NE(mine[i]->elementId(), theirs[i]->elementId()) << what << " child " << i;
    }
  }
}
} // namespace

TEST_F(DetailingGate, ANewSymbolHeldAsAPlainCellTakesNoChildAndShowsNone)
{
  for (const KindRow& row : kindRows())
  {
    OdDgElementPtr e = row.make();
    e->setOpenMode(kDgForWrite);
    auto& asCell = dynamic_cast<OdDgCellHeaderElement&>(*e);
    asCell.OdDgCellHeaderElement::setName(OdString("inner"));
    // The base of its dimension, as the import and the generic walkers
    // hold cells.
    OdDgCellHeaderElement& asDimensionCell = row.threeD ? static_cast<OdDgCellHeaderElement&>(dynamic_cast<OdDgCellHeader3d&>(*e))
                                                        : static_cast<OdDgCellHeaderElement&>(dynamic_cast<OdDgCellHeader2d&>(*e));
    OdDgElementPtr first = line(row), second = line(row);
    asCell.add(first.get());
    asDimensionCell.add(second.get());
    EXPECT_TRUE(asCell.members().empty()) << row.name;
    EXPECT_TRUE(asCell.createIterator().isNull()) << row.name;
    EXPECT_TRUE(asCell.getName().isEmpty()) << row.name;
    OdSmartPtr<OdDgCellHeaderElement> target = row.threeD ? OdSmartPtr<OdDgCellHeaderElement>(OdDgCellHeader3d::createObject())
                                                          : OdSmartPtr<OdDgCellHeaderElement>(OdDgCellHeader2d::createObject());
    target->setOpenMode(kDgForWrite);
    EXPECT_EQ(0u, copyChildrenOf(*e, target.get())) << row.name;
    EXPECT_TRUE(target->members().empty()) << row.name;

    // Opened, the same call through the same reference reaches the list.
    {
      OdDgDetailingSymbolChildrenAccess open(e.get());
      asDimensionCell.add(first.get());
    }
    ASSERT_EQ(1u, asCell.members().size()) << row.name;
    EXPECT_EQ(first.get(), asCell.members().front().get()) << row.name;
    EXPECT_TRUE(asCell.createIterator().isNull()) << row.name << ": hidden again";
  }
}

TEST_F(DetailingGate, InAMultiThreadedDatabaseAddReachesTheChildList)
{
  for (const KindRow& row : kindRows())
  {
    OdDgElementPtr e = place(row.make());
    auto& asCell = dynamic_cast<OdDgCellHeaderElement&>(*e);
    OdDgElementPtr shown = line(row), hidden = line(row);
    db->setMultithreadingMode(2);
    asCell.add(shown.get());
    ASSERT_EQ(1u, asCell.members().size()) << row.name;
    EXPECT_EQ(asCell.elementId(), shown->ownerId()) << row.name;
    OdSmartPtr<OdDgElementIterator> it = asCell.createIterator();
    ASSERT_FALSE(it.isNull()) << row.name;
    ASSERT_FALSE(it->done()) << row.name;
    EXPECT_EQ(shown->elementId(), it->item()) << row.name;
    db->setMultithreadingMode(0);
    asCell.add(hidden.get());
    EXPECT_EQ(1u, asCell.members().size()) << row.name;
    EXPECT_TRUE(hidden->elementId().isNull()) << row.name;
  }
}

// The symbol's own part creation does not go through the gate it keeps
// for callers: drawing, measuring and a stored value make the parts of a
// marked symbol while its children are hidden.
TEST_F(DetailingGate, TheSymbolsOwnRegenerationMakesItsPartsBehindTheGate)
{
  const struct
  {
    const char* what;
    std::function<void(OdDgElement&)> run;
  } ways[] = {
      {"extents", [](OdDgElement& e) { OdGeExtents3d ext; e.getGeomExtents(ext); }},
      {"explode", [](OdDgElement& e) { OdDgObjectArray pieces; e.explode(pieces); }},
      {"stored value", [](OdDgElement& e) { odDgDetailingSymbolOf(&e)->setStoredValue(3.0); }},
  };
  for (const KindRow& row : kindRows())
    for (const auto& way : ways)
    {
      const std::string what = std::string(row.name) + " " + way.what;
      OdDgElementPtr e = place(row.make());
      odDgDetailingSymbolOf(e.get())->setNeedsUpdate(true);
      way.run(*e);
      auto& asCell = dynamic_cast<OdDgCellHeaderElement&>(*e);
      EXPECT_FALSE(asCell.members().empty()) << what;
      EXPECT_TRUE(asCell.createIterator().isNull()) << what;
      for (const OdDgElementPtr& part : asCell.members())
        EXPECT_EQ(asCell.elementId(), part->ownerId()) << what;
    }
}

// Every copy the library makes of a symbol takes its children along, also
// where the copy is a symbol whose own children are hidden.
TEST_F(DetailingGate, EveryCopyOfASymbolHasItsOwnCopiesOfTheChildren)
{
  OdDgHostAppServicesPtr otherServices = odDgCreateHostAppServices();
  OdDgDatabasePtr other = otherServices->createDatabase();
  other->initialize();
  OdDgModelPtr otherModel = other->models().front();
  otherModel->setOpenMode(kDgForWrite);
  const struct
  {
    const char* what;
    std::function<OdDgElementPtr(const OdDgElementPtr&)> copy;
  } ways[] = {
      {"symbol clone",
       [](const OdDgElementPtr& e) {
         if (auto* s3 = dynamic_cast<OdDgDetailingSymbolCellHeader3d*>(e.get()))
           return s3->clone();
         return dynamic_cast<OdDgDetailingSymbolCellHeader2d&>(*e).clone();
       }},
      {"cell clone", [](const OdDgElementPtr& e) { return dynamic_cast<OdDgCellHeaderElement&>(*e).clone(); }},
      {"nested in a cell's clone",
       [](const OdDgElementPtr& e) {
         OdSmartPtr<OdDgCellHeaderElement> holder =
             e->is3d() ? OdSmartPtr<OdDgCellHeaderElement>(OdDgCellHeader3d::createObject())
                       : OdSmartPtr<OdDgCellHeaderElement>(OdDgCellHeader2d::createObject());
         holder->setOpenMode(kDgForWrite);
         OdDgElementPtr inner = dynamic_cast<OdDgCellHeaderElement&>(*e).clone();
         holder->add(inner.get());
         OdDgElementPtr copy = holder->clone();
         const std::vector<OdDgElementPtr> m = dynamic_cast<OdDgCellHeaderElement&>(*copy).members();
         return m.size() == 1 ? m.front() : OdDgElementPtr();
       }},
      {"children copied into a symbol",
       [](const OdDgElementPtr& e) {
         OdDgElementPtr target = OdDgElement::cast(e->isA()->create().get());
         target->setOpenMode(kDgForWrite);
         OdDgDetailingSymbolChildrenAccess open(e.get());
         const OdUInt32 n = copyChildrenOf(*e, dynamic_cast<OdDgCellHeaderElement*>(target.get()));
         EXPECT_EQ(dynamic_cast<OdDgCellHeaderElement&>(*e).members().size(), n);
         return target;
       }},
      {"deep clone",
       [this](const OdDgElementPtr& e) {
         OdDgIdMappingPtr mapping = OdDgIdMapping::createObject();
         db->deepCloneObjects({e->elementId()}, model->elementId(), mapping.get());
         OdDgIdPair pair(e->elementId());
         return mapping->lookup(pair) ? pair.value.openObject() : OdDgElementPtr();
       }},
      {"wblock clone",
       [&](const OdDgElementPtr& e) {
         OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
         other->wblockCloneObjects(db.get(), {e->elementId()}, otherModel->elementId(), mapping.get());
         OdDgIdPair pair(e->elementId());
         return mapping->lookup(pair) ? pair.value.openObject() : OdDgElementPtr();
       }},
      {"element wblock clone",
       [&](const OdDgElementPtr& e) {
         OdDgCloneIdMap map(other.get());
         return odDgWblockClone(*e, map);
       }},
  };
  for (const KindRow& row : kindRows())
    for (const auto& way : ways)
    {
      const std::string what = std::string(row.name) + " " + way.what;
      OdDgElementPtr e = placedWithParts(row);
      auto& source = dynamic_cast<OdDgCellHeaderElement&>(*e);
      const std::size_t parts = source.members().size();
      OdDgElementPtr copy = way.copy(e);
      ASSERT_FALSE(copy.isNull()) << what;
      EXPECT_NE(e.get(), copy.get()) << what;
      EXPECT_EQ(e->isA(), copy->isA()) << what;
      expectOwnCopiesOfChildren(source, dynamic_cast<OdDgCellHeaderElement&>(*copy), what);
      EXPECT_EQ(parts, source.members().size()) << what << ": the source keeps its parts";
      EXPECT_TRUE(source.createIterator().isNull()) << what << ": the source's gate is closed";
    }
}

// The extents in a view, asked of the symbol as any element, measure the
// regenerated symbol as the plain extents do: a symbol marked for update
// whose parts were never made is measured with them.
TEST_F(DetailingGate, ViewExtentsRegenerateASymbolMarkedForUpdate)
{
  for (const KindRow& row : kindRows())
  {
    OdDgElementPtr e = place(row.make());
    odDgDetailingSymbolOf(e.get())->setNeedsUpdate(true);
    ASSERT_TRUE(dynamic_cast<OdDgCellHeaderElement&>(*e).members().empty()) << row.name;
    OdGeExtents3d inView;
    ASSERT_EQ(eOk, e->getGeomExtentsForView(OdDgElementId(), inView)) << row.name;
    EXPECT_FALSE(dynamic_cast<OdDgCellHeaderElement&>(*e).members().empty()) << row.name;
    EXPECT_FALSE(odDgDetailingSymbolOf(e.get())->needsUpdate()) << row.name;
    OdGeExtents3d plain;
    ASSERT_EQ(eOk, e->getGeomExtents(plain)) << row.name;
    EXPECT_TRUE(inView.minPoint().isEqualTo(plain.minPoint())) << row.name;
    EXPECT_TRUE(inView.maxPoint().isEqualTo(plain.maxPoint())) << row.name;
    EXPECT_TRUE(dynamic_cast<OdDgCellHeaderElement&>(*e).createIterator().isNull()) << row.name;
  }
}

// A symbol copied as the member of another cell is copied as the symbol
// copies itself: regenerated first, so a symbol marked for update comes
// with its parts, and with its settings stored for the copy to read.
// Each symbol sits in a cell of the model's dimension.
TEST_F(DetailingGate, AMemberSymbolIsCopiedRegenerated)
{
  std::size_t tried = 0;
  for (const KindRow& row : kindRows())
  {
    if (row.threeD != model->is3d())
      continue;
    ++tried;
    OdSmartPtr<OdDgCellHeaderElement> holder =
        row.threeD ? OdSmartPtr<OdDgCellHeaderElement>(OdDgCellHeader3d::createObject())
                   : OdSmartPtr<OdDgCellHeaderElement>(OdDgCellHeader2d::createObject());
    place(OdDgElementPtr(holder.get()));
    OdDgElementPtr symbol = row.make();
    symbol->setOpenMode(kDgForWrite);
    holder->add(symbol.get());
    OdDgDetailingSymbolImpl* part = odDgDetailingSymbolOf(symbol.get());
    ASSERT_NE(nullptr, part) << row.name;
    part->setNeedsUpdate(true);
    ASSERT_TRUE(dynamic_cast<OdDgCellHeaderElement&>(*symbol).members().empty()) << row.name;
    OdDgElementPtr copy = holder->clone();
    const std::vector<OdDgElementPtr> held = dynamic_cast<OdDgCellHeaderElement&>(*copy).members();
    ASSERT_EQ(1u, held.size()) << row.name;
    ASSERT_EQ(symbol->isA(), held.front()->isA()) << row.name;
    EXPECT_FALSE(part->needsUpdate()) << row.name;
    const std::size_t parts = dynamic_cast<OdDgCellHeaderElement&>(*symbol).members().size();
    EXPECT_GT(parts, 0u) << row.name;
    EXPECT_EQ(parts, dynamic_cast<OdDgCellHeaderElement&>(*held.front()).members().size()) << row.name;
  }
  EXPECT_EQ(4u, tried);
}
