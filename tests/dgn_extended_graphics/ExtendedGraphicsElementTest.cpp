// Extended graphics elements: their action list, description and version,
// and how edits of them reach the file a database is saved to.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "extensions/DgGeometryCacheXAttribute.h"
#include "elements/DgGraphicsElementPE.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "record/DgXAttributes.h"
#include "OdError.h"
#include "OdGeMatrix3d.h"
#include "cells/DgCellHeaderElements.h"
#include "extensions/DgExtendedGraphicsElement.h"

namespace
{
typedef OdSmartPtr<OdDgPolyline3dGeometryCacheAction> LinePtr;

LinePtr line(std::initializer_list<double> xs)
{
  LinePtr a = OdDgPolyline3dGeometryCacheAction::cast(createGeometryCacheAction(1).get());
  for (double x : xs)
    a->addVertex(OdGePoint3d(x, 2 * x, 0));
  return a;
}

std::vector<double> xsOf(const OdDgGeometryCacheActionPtr& action)
{
  std::vector<double> xs;
  LinePtr a = OdDgPolyline3dGeometryCacheAction::cast(action.get());
  if (a.isNull())
    return xs;
  for (OdUInt32 i = 0; i < a->getVertexCount(); ++i)
    xs.push_back(a->getVertexAt(i).x);
  return xs;
}

class ExtendedGraphics : public ::testing::Test
{
protected:
  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
    model = OdDgModel::cast(db->getDefaultModelId().openObject().get());
    ASSERT_FALSE(model.isNull());
  }

  OdDgExtendedGraphicsElementPtr added(std::initializer_list<std::vector<double>> lines)
  {
    OdDgExtendedGraphicsElementPtr e = OdDgExtendedGraphicsElement::createObject();
    for (const std::vector<double>& xs : lines)
    {
      LinePtr a = OdDgPolyline3dGeometryCacheAction::cast(createGeometryCacheAction(1).get());
      for (double x : xs)
        a->addVertex(OdGePoint3d(x, 2 * x, 0));
      e->addAction(a);
    }
    model->addElement(e.get());
    return e;
  }

  // Saves `from` and reads the file into a new database; the one extended
  // graphics element of its default model.
  OdDgExtendedGraphicsElementPtr saveAndRead(OdDgDatabase* from, OdDgDatabasePtr& back)
  {
    const std::string path = "/tmp/vt_dgn_extgfx_" + std::to_string(::getpid()) + "_" + std::to_string(++saves) + ".dgn";
    from->writeFile(OdString(path.c_str()));
    back = services->createDatabase();
    back->readFile(OdString(path.c_str()));
    std::remove(path.c_str());
    OdDgModelPtr m = OdDgModel::cast(back->getDefaultModelId().openObject().get());
    if (m.isNull())
      return OdDgExtendedGraphicsElementPtr();
    OdDgExtendedGraphicsElementPtr found;
    int count = 0;
    for (const OdDgElementId& id : m->graphicElementIds())
    {
      OdDgExtendedGraphicsElementPtr e = OdDgExtendedGraphicsElement::cast(id.openObject().get());
      if (!e.isNull())
      {
        found = e;
        ++count;
      }
    }
    EXPECT_EQ(count, 1);
    return found;
  }

  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  OdDgModelPtr model;
  int saves = 0;
};
} // namespace

TEST_F(ExtendedGraphics, ANewElementIsSavedWithItsActionsDescriptionAndType)
{
  OdDgExtendedGraphicsElementPtr e = added({{0, 1, 2}, {5, 6}});
  e->setDescription("survey points");
  EXPECT_EQ(e->getCacheVersion(), 0x0100);

  OdDgDatabasePtr back;
  OdDgExtendedGraphicsElementPtr read = saveAndRead(db.get(), back);
  ASSERT_FALSE(read.isNull());
  OdUInt32 ext = 0;
  ASSERT_TRUE(odDgExtendedElementType(read->xAttributeSet(), ext));
  EXPECT_EQ(ext, 0x587E0000u);
  EXPECT_EQ(read->getDescription(), OdString("survey points"));
  EXPECT_EQ(read->getCacheVersion(), 0x0100);
  ASSERT_EQ(read->getActionCount(), 2u);
  EXPECT_EQ(xsOf(read->getAction(0)), (std::vector<double>{0, 1, 2}));
  EXPECT_EQ(xsOf(read->getAction(1)), (std::vector<double>{5, 6}));
  EXPECT_FALSE(read->getAction(0)->isModified());
  // The loaded actions belong to the loaded element.
  EXPECT_EQ(read->getAction(0)->getElementId(), read->elementId());
}

TEST_F(ExtendedGraphics, EditsOfLoadedActionsReachTheNextFile)
{
  added({{0, 1, 2}, {5, 6}});
  OdDgDatabasePtr first;
  OdDgExtendedGraphicsElementPtr read = saveAndRead(db.get(), first);
  ASSERT_FALSE(read.isNull());

  // Each edit of the loaded element, saved, and what the file then holds.
  const struct
  {
    const char* what;
    void (*edit)(OdDgExtendedGraphicsElement&);
    std::vector<std::vector<double>> expect;
  } cases[] = {
    {"a setter of an action",
     [](OdDgExtendedGraphicsElement& e) {
       OdDgPolyline3dGeometryCacheAction::cast(e.getAction(0).get())->setPoint(1, OdGePoint3d(9, 18, 0));
     },
     {{0, 9, 2}, {5, 6}}},
    {"an action marked modified",
     [](OdDgExtendedGraphicsElement& e) {
       OdDgGeometryCacheActionPtr a = e.getAction(1);
       OdDgPolyline3dGeometryCacheAction::cast(a.get())->addVertex(OdGePoint3d(7, 14, 0));
       a->setModified(true);
     },
     {{0, 9, 2}, {5, 6, 7}}},
    {"an action inserted", [](OdDgExtendedGraphicsElement& e) { e.insertAction(0, line({-1})); },
     {{-1}, {0, 9, 2}, {5, 6, 7}}},
    {"an action replaced", [](OdDgExtendedGraphicsElement& e) { e.setAction(2, line({3, 4})); },
     {{-1}, {0, 9, 2}, {3, 4}}},
    {"an action removed", [](OdDgExtendedGraphicsElement& e) { e.removeAction(0); }, {{0, 9, 2}, {3, 4}}},
    {"the element moved",
     [](OdDgExtendedGraphicsElement& e) {
       ASSERT_EQ(e.transformBy(OdGeMatrix3d::translation(OdGeVector3d(10, 0, 0))), eOk);
     },
     {{10, 19, 12}, {13, 14}}},
  };
  OdDgDatabasePtr current = first;
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    c.edit(*read);
    OdDgDatabasePtr next;
    OdDgExtendedGraphicsElementPtr again = saveAndRead(current.get(), next);
    ASSERT_FALSE(again.isNull());
    ASSERT_EQ(again->getActionCount(), c.expect.size());
    for (std::size_t i = 0; i < c.expect.size(); ++i)
      EXPECT_EQ(xsOf(again->getAction(static_cast<OdUInt32>(i))), c.expect[i]) << "action " << i;
    // The save left the edited database with what it wrote: the same
    // element, its edits no longer pending.
    for (OdUInt32 i = 0; i < read->getActionCount(); ++i)
      EXPECT_FALSE(read->getAction(i)->isModified());
    current = next;
    read = again;
  }
}

TEST_F(ExtendedGraphics, OnlyWhatChangedIsWrittenAgain)
{
  OdDgExtendedGraphicsElementPtr bare = OdDgExtendedGraphicsElement::createObject();
  model->addElement(bare.get());
  bare->prepareForSave();
  // A new element without actions or description: only its type.
  EXPECT_TRUE(bare->hasXAttribute(OdDgExtendedGraphicsElement::kExtendedTypeHandlerId));
  EXPECT_EQ(bare->getAllXAttributes().size(), 1u);

  OdDgExtendedGraphicsElementPtr e = added({{0, 1}});
  e->setDescription("d");
  e->prepareForSave();
  EXPECT_FALSE(e->isStoredCacheUntouched());
  const OdDgByteArray written = e->xAttributeSet();
  e->prepareForSave();
  EXPECT_TRUE(e->isStoredCacheUntouched());
  EXPECT_EQ(e->xAttributeSet(), written);

  // The version alone rewrites the cache.
  e->setCacheVersion(0x0D02);
  e->prepareForSave();
  EXPECT_FALSE(e->isStoredCacheUntouched());
  std::vector<OdSmartPtr<OdDgXAttribute>> caches = e->getXAttributeObjects(OdDgGeometryCacheXAttribute::kHandlerId);
  ASSERT_EQ(caches.size(), 1u);
  EXPECT_EQ(OdDgGeometryCacheXAttribute::cast(caches[0].get())->getHeaderWord(), 0x0D02);

  // An empty description and the last action gone: their X-attributes go.
  e->setDescription(OdString());
  e->removeAction(0);
  e->prepareForSave();
  EXPECT_FALSE(e->hasXAttribute(OdDgGeometryCacheXAttribute::kHandlerId));
  EXPECT_FALSE(e->hasXAttribute(OdDgExtendedGraphicsElement::kDescriptionHandlerId));
  EXPECT_TRUE(e->hasXAttribute(OdDgExtendedGraphicsElement::kExtendedTypeHandlerId));
}

TEST_F(ExtendedGraphics, ListEditsOwnTheirActionsAndIgnoreIndicesPastTheEnd)
{
  OdDgExtendedGraphicsElementPtr e = added({{0}, {1}});
  const OdDgGeometryCacheActionPtr first = e->getAction(0);
  EXPECT_EQ(first->getElementId(), e->elementId());
  EXPECT_TRUE(e->getAction(2).isNull());

  LinePtr outside = line({7});
  e->setAction(2, outside);
  e->removeAction(5);
  EXPECT_EQ(e->getActionCount(), 2u);
  EXPECT_TRUE(outside->getElementId().isNull());

  // Past the end, an insertion appends.
  e->insertAction(9, outside);
  ASSERT_EQ(e->getActionCount(), 3u);
  EXPECT_EQ(e->getAction(2).get(), outside.get());
  EXPECT_EQ(outside->getElementId(), e->elementId());

  // The replaced and the removed action leave their owner.
  e->setAction(0, line({4}));
  EXPECT_TRUE(first->getElementId().isNull());
  e->removeAction(2);
  EXPECT_TRUE(outside->getElementId().isNull());
  EXPECT_EQ(xsOf(e->getAction(0)), std::vector<double>{4});
  EXPECT_EQ(xsOf(e->getAction(1)), std::vector<double>{1});

  EXPECT_THROW(e->addAction(OdDgGeometryCacheActionPtr()), OdError);
  EXPECT_THROW(e->setAction(0, OdDgGeometryCacheActionPtr()), OdError);
  EXPECT_EQ(e->getActionCount(), 2u);

  // An element outside a database gives its actions an owner when it
  // joins a model.
  OdDgExtendedGraphicsElementPtr loose = OdDgExtendedGraphicsElement::createObject();
  LinePtr a = line({1});
  loose->addAction(a);
  EXPECT_TRUE(a->getElementId().isNull());
  model->addElement(loose.get());
  EXPECT_EQ(a->getElementId(), loose->elementId());
}

// Other X-attributes coming and going leave edits of the held actions in
// place: they reach the save.
TEST_F(ExtendedGraphics, UnrelatedXAttributesKeepUnsavedActionEdits)
{
  OdDgExtendedGraphicsElementPtr e = added({{0, 1}});
  e->prepareForSave();
  LinePtr held = OdDgPolyline3dGeometryCacheAction::cast(e->getAction(0).get());
  held->addVertex(OdGePoint3d(2, 4, 0));
  e->addXAttribute(0x12340000, 0, OdDgByteArray{1, 2, 3, 4});
  e->removeXAttributes(0x12340000);
  EXPECT_EQ(e->getAction(0).get(), held.get());
  e->prepareForSave();
  std::vector<OdSmartPtr<OdDgXAttribute>> caches = e->getXAttributeObjects(OdDgGeometryCacheXAttribute::kHandlerId);
  ASSERT_EQ(caches.size(), 1u);
  EXPECT_EQ(xsOf(OdDgGeometryCacheXAttribute::cast(caches[0].get())->getAction(0)), (std::vector<double>{0, 1, 2}));

  // Replacing the cache's own X-attributes does drop what was held.
  e->removeXAttributes(OdDgGeometryCacheXAttribute::kHandlerId);
  EXPECT_EQ(e->getActionCount(), 0u);
}

// Actions not yet written are drawn all the same.
TEST_F(ExtendedGraphics, HeldActionsAreConvertedBeforeTheFirstSave)
{
  OdDgExtendedGraphicsElementPtr e = added({{0, 1, 2}});
  EXPECT_FALSE(e->hasXAttribute(OdDgGeometryCacheXAttribute::kHandlerId));
  ASSERT_TRUE(e->isGeometryCachePending());
  e->buildGeometryCacheElements(e.get());
  const OdDgCellHeaderElement* cell = dynamic_cast<const OdDgCellHeaderElement*>(e->getGeometryCacheCell().get());
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->members(false).size(), 1u);
  e->addAction(line({3, 4}));
  EXPECT_TRUE(e->getGeometryCacheCell().isNull());
  e->buildGeometryCacheElements(e.get());
  cell = dynamic_cast<const OdDgCellHeaderElement*>(e->getGeometryCacheCell().get());
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->members(false).size(), 2u);
}

// A copy takes the actions as the source holds them, edits included.
TEST_F(ExtendedGraphics, ACopyCarriesUnsavedEdits)
{
  OdDgExtendedGraphicsElementPtr e = added({{0, 1}});
  e->prepareForSave();
  OdDgPolyline3dGeometryCacheAction::cast(e->getAction(0).get())->addVertex(OdGePoint3d(5, 10, 0));
  e->addAction(line({8}));
  e->setDescription("copied");
  OdDgExtendedGraphicsElementPtr copy = OdDgExtendedGraphicsElement::cast(odDgCopyOfElement(*e).get());
  ASSERT_FALSE(copy.isNull());
  ASSERT_EQ(copy->getActionCount(), 2u);
  EXPECT_EQ(xsOf(copy->getAction(0)), (std::vector<double>{0, 1, 5}));
  EXPECT_EQ(xsOf(copy->getAction(1)), std::vector<double>{8});
  EXPECT_EQ(copy->getDescription(), OdString("copied"));
  // Its own objects, not the source's.
  EXPECT_NE(copy->getAction(0).get(), e->getAction(0).get());
  // And it writes them when it is saved.
  copy->prepareForSave();
  std::vector<OdSmartPtr<OdDgXAttribute>> caches = copy->getXAttributeObjects(OdDgGeometryCacheXAttribute::kHandlerId);
  ASSERT_EQ(caches.size(), 1u);
  EXPECT_EQ(OdDgGeometryCacheXAttribute::cast(caches[0].get())->getActionCount(), 2u);

  // A moved copy moves its own actions only.
  OdDgElementPtr moved;
  ASSERT_EQ(e->getTransformedCopy(OdGeMatrix3d::translation(OdGeVector3d(1, 0, 0)), moved), eOk);
  OdDgExtendedGraphicsElementPtr m = OdDgExtendedGraphicsElement::cast(moved.get());
  ASSERT_FALSE(m.isNull());
  EXPECT_EQ(xsOf(m->getAction(0)), (std::vector<double>{1, 2, 6}));
  EXPECT_EQ(xsOf(e->getAction(0)), (std::vector<double>{0, 1, 5}));
}

// A clone holds its own copy of the cell the source converted its cache
// to, and converts again only once its actions change.
TEST_F(ExtendedGraphics, ACloneKeepsACopyOfTheConvertedCell)
{
  OdDgExtendedGraphicsElementPtr e = added({{0, 1, 2}});
  // Without a converted cell the clone has none either and converts on use.
  OdDgExtendedGraphicsElementPtr bare = OdDgExtendedGraphicsElement::cast(e->clone().get());
  ASSERT_FALSE(bare.isNull());
  EXPECT_TRUE(bare->getGeometryCacheCell().isNull());

  e->buildGeometryCacheElements(e.get());
  OdDgCellHeader3d* cell = dynamic_cast<OdDgCellHeader3d*>(e->getGeometryCacheCell().get());
  ASSERT_TRUE(cell);
  // A mark no conversion of the actions gives: a rebuilt cell loses it.
  cell->setName(OdString("marked"));

  OdDgExtendedGraphicsElementPtr copy = OdDgExtendedGraphicsElement::cast(e->clone().get());
  ASSERT_FALSE(copy.isNull());
  EXPECT_FALSE(copy->isGeometryCachePending());
  const OdDgCellHeader3d* held = dynamic_cast<const OdDgCellHeader3d*>(copy->getGeometryCacheCell().get());
  ASSERT_TRUE(held);
  EXPECT_NE(held, cell);
  EXPECT_EQ(held->getName(), OdString("marked"));
  EXPECT_EQ(held->members(false).size(), 1u);
  // Drawing it does not convert it again.
  copy->buildGeometryCacheElements(copy.get());
  EXPECT_EQ(copy->getGeometryCacheCell().get(), held);
  // The source's cell changing leaves the copy's.
  cell->setName(OdString("again"));
  EXPECT_EQ(held->getName(), OdString("marked"));

  // An action edit makes the copy convert afresh.
  copy->addAction(line({3, 4}));
  EXPECT_TRUE(copy->getGeometryCacheCell().isNull());
  copy->buildGeometryCacheElements(copy.get());
  const OdDgCellHeader3d* rebuilt = dynamic_cast<const OdDgCellHeader3d*>(copy->getGeometryCacheCell().get());
  ASSERT_TRUE(rebuilt);
  EXPECT_EQ(rebuilt->getName(), OdString("GraphicsCache"));
  EXPECT_EQ(rebuilt->members(false).size(), 2u);
  EXPECT_EQ(cell->members(false).size(), 1u);
}
