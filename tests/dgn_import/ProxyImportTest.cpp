// Proxies and extended graphics elements import the elements of their
// geometry cache: one graphic element straight into the owner, several
// grouped into a block of the proxy's own, none as nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "CellsFixtures.h"
#include "OdRxObjectImpl.h"
#include "cells/DgProxyGraphicsCache.h"
#include "context/DgnImportContext.h"
#include "elements/DgElementHooks.h"
#include "extensions/DgExtendedGraphicsElement.h"
#include "extensions/DgExtensionClasses.h"
#include "extensions/DgGeometryCacheActions.h"
#include "geometry/DgArcElements.h"
#include "proxies/DgnProxyImport.h"
#include "registry/DgnCreatedObjects.h"
#include "tables/DgTables.h"

namespace
{
// Counts the elements it is asked to import (a stand-in for the importer
// of an element kind that makes nothing of its own).
class CountingImporter : public TD_DGN_IMPORT::OdDgnImportPE
{
public:
  int converted = 0;
  void convertElement(OdDgElement*, OdDbBlockTableRecord*) override { ++converted; }
};

// An element record of a kind no class models (type 200): with the graphic
// flag and a display block whose properties word is `properties`, or
// without both.
OdDgElementPtr unknownRecord(bool graphic, OdUInt16 properties = 0)
{
  if (!graphic)
  {
    std::vector<OdUInt8> rec(36, 0);
    rec[4] = 200;
    rec[8] = rec[12] = 16;
    return odDgCreateElementFromRecord(rec);
  }
  std::vector<OdUInt8> rec(112, 0);
  rec[4] = 200;
  rec[7] = 0x10;
  rec[8] = rec[12] = 54;
  rec[44] = static_cast<OdUInt8>(properties);
  rec[45] = static_cast<OdUInt8>(properties >> 8);
  rec[108] = 7;
  rec[109] = 9;
  return odDgCreateElementFromRecord(rec);
}

class ProxyImport : public cellstest::CellFixture
{
protected:
  void SetUp() override
  {
    cellstest::CellFixture::SetUp();
    OdDgProxyElement::desc()->addX(TD_DGN_IMPORT::OdDgnImportPE::desc(), &counting);
  }
  void TearDown() override
  {
    OdDgProxyElement::desc()->delX(TD_DGN_IMPORT::OdDgnImportPE::desc());
    cellstest::CellFixture::TearDown();
  }
  OdSmartPtr<OdDgLine3d> line3d(double y)
  {
    OdSmartPtr<OdDgLine3d> l = OdDgLine3d::createObject();
    l->setStartPoint(OdGePoint3d(0, y, 0));
    l->setEndPoint(OdGePoint3d(10, y, 0));
    return l;
  }
  // An extended graphics element in the model under `handle` whose cache
  // is a cell of `graphics` lines and `others` non-graphic records.
  OdDgElementPtr proxyWith(OdUInt64 handle, int graphics, int others)
  {
    OdSmartPtr<OdDgExtendedGraphicsElement> e = OdDgExtendedGraphicsElement::createObject();
    dgn->addElement(e.get(), handle, model->elementId());
    giveCache(e.get(), graphics, others);
    return e;
  }
  void giveCache(OdDgElement* e, int graphics, int others)
  {
    // An empty cache record (its header word alone) marks the element as
    // carrying one; the cell stands for what the record would build.
    e->addXAttribute(kOdDgGeometryCacheHandlerId, 0, OdDgByteArray{0x00, 0x01});
    OdSmartPtr<OdDgCellHeader3d> cell = OdDgCellHeader3d::createObject();
    cell->setName(OdString("GraphicsCache"));
    for (int i = 0; i < graphics; ++i)
      cell->add(line3d(i).get());
    for (int i = 0; i < others; ++i)
      cell->add(unknownRecord(false).get());
    e->setGeometryCacheCell(OdDgElementPtr(cell.get()));
  }
  std::vector<OdDbBlockReference*> references(std::vector<OdDbEntityPtr>& entities)
  {
    std::vector<OdDbBlockReference*> out;
    for (const OdDbEntityPtr& e : entities)
      if (OdDbBlockReference* r = dynamic_cast<OdDbBlockReference*>(e.get()))
        out.push_back(r);
    return out;
  }
  int linesIn(const std::vector<OdDbEntityPtr>& entities)
  {
    int n = 0;
    for (const OdDbEntityPtr& e : entities)
      n += dynamic_cast<const OdDbLine*>(e.get()) != nullptr;
    return n;
  }
  CountingImporter counting;
};
} // namespace

TEST(ProxyBlockNames, TheHandleNamesTheBlockWithAtLeastFourHexDigits)
{
  const struct
  {
    OdUInt64 handle;
    const char* name;
  } cases[] = {
    {0x1A2B, "ProxyEement_0x1a2b"},
    {0x5, "ProxyEement_0x0005"},
    {0xABCDE, "ProxyEement_0xabcde"},
    // Only the low 32 bits of the handle count.
    {0x1200000042ull, "ProxyEement_0x0042"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TD_DGN_IMPORT::proxyBlockBaseName(c.handle), OdString(c.name));
}

TEST_F(ProxyImport, ACachedElementWithSeveralGraphicsBecomesABlockOfItsOwn)
{
  OdDgElementPtr proxy = proxyWith(0x1A2B, 2, 1);
  import(proxy.get());
  std::vector<OdDbEntityPtr> inSpace = entitiesOf(space.get());
  std::vector<OdDbBlockReference*> refs = references(inSpace);
  ASSERT_EQ(inSpace.size(), 1u);
  ASSERT_EQ(refs.size(), 1u);
  EXPECT_TRUE(refs[0]->blockTransform().isEqualTo(OdGeMatrix3d::kIdentity));
  OdDbBlockTableRecordPtr block = blockOf(refs[0]);
  ASSERT_FALSE(block.isNull());
  EXPECT_EQ(block->getName(), OdString("ProxyEement_0x1a2b"));
  // Both lines, in world coordinates, and the non-graphic record through
  // its own importer.
  std::vector<OdDbEntityPtr> content = entitiesOf(block.get());
  EXPECT_EQ(linesIn(content), 2);
  EXPECT_EQ(counting.converted, 1);
  std::vector<double> heights;
  for (const OdDbEntityPtr& e : content)
    if (const OdDbLine* l = dynamic_cast<const OdDbLine*>(e.get()))
    {
      EXPECT_EQ(l->endPoint().x, 10.0);
      heights.push_back(l->startPoint().y);
    }
  EXPECT_EQ(heights, (std::vector<double>{0.0, 1.0}));
  // The proxy is recorded as that reference.
  TD_DGN_IMPORT::OdDgnImportPathData record;
  ASSERT_TRUE(TD_DGN_IMPORT::findCreatedObjects(proxy->elementId(), record));
  ASSERT_EQ(record.objectIds.size(), 1u);
  EXPECT_EQ(record.objectIds[0], refs[0]->objectId());

  // A second import of the same drawing finds the name taken: "_1", and
  // the next counter after it is kept for the base name.
  OdDgElementPtr again = proxyWith(0x1A2B + 0x100000000ull, 2, 0);
  import(again.get());
  inSpace = entitiesOf(space.get());
  refs = references(inSpace);
  ASSERT_EQ(refs.size(), 2u);
  EXPECT_EQ(blockOf(refs[1])->getName(), OdString("ProxyEement_0x1a2b_1"));
  OdUInt32 counter = 0;
  ASSERT_TRUE(TD_DGN_IMPORT::getNameCounter(OdString("ProxyEement_0x1a2b"), counter));
  EXPECT_EQ(counter, 3u);
}

TEST_F(ProxyImport, OneGraphicElementGoesStraightIntoTheOwnerAndNoneGivesNothing)
{
  const struct
  {
    int graphics, others;
    int lines;
  } cases[] = {{1, 2, 1}, {0, 2, 0}, {0, 0, 0}};
  int before = 0;
  for (const auto& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.graphics << " graphics, " << c.others << " others");
    counting.converted = 0;
    OdDgElementPtr proxy = proxyWith(0, c.graphics, c.others);
    import(proxy.get());
    const std::vector<OdDbEntityPtr> inSpace = entitiesOf(space.get());
    EXPECT_EQ(int(inSpace.size()) - before, c.lines);
    EXPECT_EQ(linesIn(inSpace), c.lines + (before ? 1 : 0));
    // Without a group the records that are not graphics are not imported.
    EXPECT_EQ(counting.converted, 0);
    before = int(inSpace.size());
  }
  EXPECT_FALSE(hasBlock(OdString("ProxyEement_0x0000")));
}

TEST_F(ProxyImport, InvisibleProxiesPassOnlyWhenInvisibleElementsAreImported)
{
  OdDgElementPtr hidden = unknownRecord(true, 0x0080);
  OdDgElementPtr shown = unknownRecord(true, 0);
  ASSERT_EQ(hidden->isA(), OdDgProxyGraphicsElement::desc());
  TD_DGN_IMPORT::OdDgnImportPE* importer = TD_DGN_IMPORT::proxyGraphicsImporter();
  for (bool importInvisible : {false, true})
  {
    SCOPED_TRACE(importInvisible);
    TD_DGN_IMPORT::setImportInvisibleElements(importInvisible);
    EXPECT_EQ(importer->canImportElement(hidden.get()), importInvisible);
    EXPECT_TRUE(importer->canImportElement(shown.get()));
  }
  TD_DGN_IMPORT::setImportInvisibleElements(false);

  // A proxy of a graphic record converts its cache like any other.
  giveCache(shown.get(), 1, 0);
  importer->runImport(shown.get(), space.get());
  EXPECT_EQ(linesIn(entitiesOf(space.get())), 1);
}

TEST_F(ProxyImport, ElementsWithoutACacheAndOtherKindsFallBackToTheGenericConversion)
{
  // Neither a cache nor a record kind that could carry one: no block, no
  // failure, nothing made.
  OdSmartPtr<OdDgExtendedGraphicsElement> bare = OdDgExtendedGraphicsElement::createObject();
  dgn->addElement(bare.get(), 0, model->elementId());
  TD_DGN_IMPORT::OdDgnImportPE* importer = TD_DGN_IMPORT::proxyGraphicsImporter();
  EXPECT_NO_THROW(importer->convertElement(bare.get(), space.get()));
  OdDgElementPtr plain = unknownRecord(false);
  EXPECT_NO_THROW(importer->convertElement(plain.get(), space.get()));
  EXPECT_TRUE(entitiesOf(space.get()).empty());

  // A record that is no graphic one but answers for a cache is refused.
  OdRxObjectPtr extension = OdDgProxyGraphicsElement::desc()->getX(OdDgProxyElementGraphicsCachePE::desc());
  ASSERT_FALSE(extension.isNull());
  OdDgProxyElement::desc()->addX(OdDgProxyElementGraphicsCachePE::desc(), extension.get());
  int code = -1;
  try
  {
    importer->convertElement(plain.get(), space.get());
  }
  catch (const OdError& error)
  {
    code = error.code();
  }
  OdDgProxyElement::desc()->delX(OdDgProxyElementGraphicsCachePE::desc());
  EXPECT_EQ(code, eNotThatKindOfClass);
}

TEST_F(ProxyImport, AGroupThatFailsLeavesNoBlockAndNoReferenceBehind)
{
  // Line code 3 needs the drawing's "DGN3" linetype, which this drawing
  // lacks: the reference cannot take the proxy's symbology.
  OdSmartPtr<OdDgExtendedGraphicsElement> e = OdDgExtendedGraphicsElement::createObject();
  dgn->addElement(e.get(), 0x77, model->elementId());
  ASSERT_EQ(e->setLineStyleEntryId(3), eOk);
  giveCache(e.get(), 2, 0);
  import(e.get());
  for (const OdDbEntityPtr& entity : entitiesOf(space.get()))
    EXPECT_EQ(dynamic_cast<const OdDbBlockReference*>(entity.get()), nullptr);
  EXPECT_FALSE(hasBlock(OdString("ProxyEement_0x0077")));
  TD_DGN_IMPORT::OdDgnImportPathData record;
  EXPECT_FALSE(TD_DGN_IMPORT::findCreatedObjects(e->elementId(), record));
}


TEST_F(ProxyImport, ACacheWithABodyImportsTheCurvesItsCellDraws)
{
  // A cache of two lines and an arc, converted by the element itself, and
  // then a body in its cell: a cache that holds a body goes the generic
  // way, so the element explodes through its cell, and what the cell draws
  // beside the body (which draws nothing without a modeler) comes into the
  // drawing.
  OdSmartPtr<OdDgExtendedGraphicsElement> e = OdDgExtendedGraphicsElement::createObject();
  for (double y : {0.0, 1.0})
  {
    OdSmartPtr<OdDgPolyline3dGeometryCacheAction> l =
        OdDgPolyline3dGeometryCacheAction::cast(createGeometryCacheAction(1).get());
    l->addVertex(OdGePoint3d(0, y, 0));
    l->addVertex(OdGePoint3d(10, y, 0));
    e->addAction(l);
  }
  OdSmartPtr<OdDgArc3dGeometryCacheAction> arc =
      OdDgArc3dGeometryCacheAction::cast(createGeometryCacheAction(5).get());
  arc->setCenter(OdGePoint3d(20, 0, 0));
  arc->setPrimaryRadius(3.0);
  arc->setSecondaryRadius(3.0);
  arc->setStartAngle(0.0);
  arc->setSweepAngle(1.0);
  e->addAction(arc);
  dgn->addElement(e.get(), 0x91, model->elementId());
  // Written into the record, as a read element carries them.
  ASSERT_TRUE(e->saveGeometryCacheActions());
  OdGeExtents3d extents;
  ASSERT_EQ(e->getGeomExtents(extents), eOk);
  OdSmartPtr<OdDgCellHeader3d> cell = OdDgCellHeader3d::cast(e->getGeometryCacheCell().get());
  ASSERT_FALSE(cell.isNull());
  OdSmartPtr<OdDgCellHeader3d> body = OdDgCellHeader3d::createObject();
  OdDgBrepLinkagePtr link = OdDgBrepLinkage::createObject(4, 2, 1.0);
  ASSERT_FALSE(link.isNull());
  OdDgLinkageBytes data;
  link->getData(data);
  ASSERT_EQ(body->addRawLinkage(OdDgBrepLinkage::kPrimaryId, data.data(), data.size()), eOk);
  cell->add(body.get());
  OdSmartPtr<OdDgProxyElementGraphicsCachePE> cache = OdDgProxyElementGraphicsCachePE::cast(e.get());
  ASSERT_FALSE(cache.isNull());
  ASSERT_TRUE(cache->isSmartSolidCache(e.get()));

  // The element's own range was never computed either (it is made here):
  // the explosion takes the element it is given as shown.
  import(e.get());
  std::vector<double> heights;
  int arcs = 0;
  for (const OdDbEntityPtr& entity : entitiesOf(space.get()))
  {
    if (const OdDbLine* l = dynamic_cast<const OdDbLine*>(entity.get()))
    {
      EXPECT_NEAR(l->startPoint().x, 0.0, 1e-9);
      EXPECT_NEAR(l->endPoint().x, 10.0, 1e-9);
      heights.push_back(l->startPoint().y);
    }
    // The explosion hands an arc to the simplifier: it comes as a polyline
    // whose every vertex lies on the circle, from its start to its end.
    if (const OdDbPolyline* p = dynamic_cast<const OdDbPolyline*>(entity.get()))
    {
      ++arcs;
      ASSERT_GE(p->numVerts(), 2u);
      for (unsigned i = 0; i < p->numVerts(); ++i)
      {
        OdGePoint3d v;
        p->getPointAt(i, v);
        EXPECT_NEAR(v.distanceTo(OdGePoint3d(20, 0, 0)), 3.0, 1e-9);
      }
      OdGePoint3d from, to;
      p->getPointAt(0, from);
      p->getPointAt(p->numVerts() - 1, to);
      EXPECT_TRUE(from.isEqualTo(OdGePoint3d(23, 0, 0), OdGeTol(1e-9)));
      EXPECT_TRUE(to.isEqualTo(OdGePoint3d(20 + 3 * std::cos(1.0), 3 * std::sin(1.0), 0), OdGeTol(1e-9)));
    }
  }
  std::sort(heights.begin(), heights.end());
  ASSERT_EQ(heights.size(), 2u);
  EXPECT_NEAR(heights[0], 0.0, 1e-9);
  EXPECT_NEAR(heights[1], 1.0, 1e-9);
  EXPECT_EQ(arcs, 1);
}
