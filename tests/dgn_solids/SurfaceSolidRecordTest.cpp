// The stored fields of surfaces and solids, the boundary field written
// from the children, the body types, the copy with children, explode and
// the 2D form.
#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <functional>
#include <unistd.h>
#include <string>
#include <vector>

#include "SolidFixtures.h"
#include "cells/DgCellHeaderElements.h"
#include "elements/DgGraphicsElementPE.h"
#include "elements/DgRecordOnlyElements.h"
#include "geometry/DgBSplineCurveElements.h"
#include "OdByteReader.h"
#include "record/DgElementRecord.h"
#include "record/DgRecordView.h"

using namespace soltest;

namespace
{
// The twelve own bytes of a written record (after the head and the child
// count): boundary field, body type, spare words.
struct Written
{
  OdInt32 boundary = 0;
  OdUInt16 words[4] = {0, 0, 0, 0};
};

Written writtenFields(const OdDgElement& e)
{
  OdDgByteArray bytes;
  e.writeRecord(bytes);
  OdByteReader r(bytes.data(), bytes.size());
  r.seek(e.displayHeader().size() + 4);
  Written w;
  w.boundary = r.readI32();
  for (OdUInt16& word : w.words)
    word = r.readU16();
  return w;
}

// A stored record of the type: head with display block, child count,
// the own fields given, and flags saying it is graphic and complex.
std::vector<OdUInt8> storedRecord(OdInt16 type, OdInt32 boundaryLessOne, const std::vector<OdUInt16>& words)
{
  std::vector<OdUInt8> bytes(OdDgRecord::kHeadWithBlockSize + 4, 0);
  auto put = [&bytes](std::size_t at, const void* v, std::size_t n) { std::memcpy(bytes.data() + at, v, n); };
  const std::size_t fieldsAt = bytes.size();
  bytes.resize(fieldsAt + 12, 0);
  put(fieldsAt, &boundaryLessOne, 4);
  for (std::size_t i = 0; i < words.size() && i < 4; ++i)
    put(fieldsAt + 4 + 2 * i, &words[i], 2);
  const OdUInt32 wordsToFollow = static_cast<OdUInt32>((bytes.size() - 4) / 2);
  const OdUInt16 flags = OdDgRecord::kGraphicFlag | OdDgRecord::kComplexFlag;
  const OdUInt32 level = 64;
  const OdUInt16 properties = OdDgRecord::k3dProperty;
  put(OdDgRecord::kTypeAt, &type, 2);
  put(OdDgRecord::kFlagsAt, &flags, 2);
  put(OdDgRecord::kWordsToFollowAt, &wordsToFollow, 4);
  put(OdDgRecord::kAttributeOffsetAt, &wordsToFollow, 4);
  put(OdDgRecord::kLevelAt, &level, 4);
  put(OdDgRecord::kPropertiesAt, &properties, 2);
  return bytes;
}

void readInto(OdDgElement& e, const std::vector<OdUInt8>& bytes)
{
  OdDgRecordKey key;
  key.read(bytes.data(), bytes.size(), 0);
  e.readRecord(key, bytes.data(), static_cast<OdUInt32>(bytes.size()));
}

// What a copy of the test body holds: a copy of each child of the source,
// in order, of the same class and element class, and as the fourth the
// nested body with a copy of its one child.
void expectCopiesOfChildren(const std::vector<OdDgElementPtr>& held, const std::vector<OdDgElementId>& sources)
{
  ASSERT_EQ(held.size(), sources.size());
  for (std::size_t i = 0; i < held.size(); ++i)
  {
    OdDgElementPtr source = sources[i].openObject();
    EXPECT_NE(held[i].get(), source.get());
    EXPECT_EQ(held[i]->isA(), source->isA());
    EXPECT_EQ(held[i]->getElementClass(), source->getElementClass());
  }
  ASSERT_EQ(held.size(), 4u);
  const OdDg3dObject* nested = dynamic_cast<const OdDg3dObject*>(held[3].get());
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(nested->heldChildren().size(), 1u);
  // The nested body holds its copy as its one pending member, over an id
  // it made, which its child walk reaches.
  ASSERT_EQ(nested->getSecondListCount(), 1u);
  OdDgElementIteratorPtr it = nested->newChildIterator(true, true);
  ASSERT_FALSE(it.isNull());
  ASSERT_FALSE(it->done());
  EXPECT_EQ(it->item(), nested->getSecondListItem(0));
  EXPECT_EQ(it->item().openObject().get(), nested->heldChildren()[0].get());
}

class SurfaceSolidRecord : public SolidFixture
{
};
} // namespace

TEST_F(SurfaceSolidRecord, NewBodiesStartWithBoundarySizeOneAndWriteZero)
{
  for (int type : {18, 19})
  {
    SCOPED_TRACE(type);
    OdSmartPtr<OdDg3dObject> b = body(type);
    EXPECT_EQ(b->getElementType(), type);
    EXPECT_EQ(b->getBoundaryElementCount(), 1);
    EXPECT_EQ(b->getBodyType(), 0);
    EXPECT_EQ(b->getElementClass(), 0u);
    EXPECT_TRUE(b->getPropertyBit11());
    const Written w = writtenFields(*b);
    EXPECT_EQ(w.boundary, 0);
    for (OdUInt16 word : w.words)
      EXPECT_EQ(word, 0);
    // The written record is complex and holds the twelve bytes.
    OdDgByteArray bytes;
    b->writeRecord(bytes);
    const OdDgRecordView view(bytes);
    EXPECT_TRUE(view.isComplex());
    EXPECT_EQ(view.fieldsEnd(), b->displayHeader().size() + 16);
    EXPECT_EQ(view.recordSize(), bytes.size());
  }
}

// The field written from the children of a body made here.
TEST_F(SurfaceSolidRecord, BoundaryFieldIsCountedFromTheChildren)
{
  struct Case
  {
    const char* name;
    std::function<void(SurfaceSolidRecord&, const OdDgElementPtr&)> build;
    OdInt32 storedLessOne;
    OdInt32 written;
  };
  const std::vector<Case> cases = {
    {"two single boundaries then rules", [](SurfaceSolidRecord& t, const OdDgElementPtr& b) {
       t.ofType(b, 6, 0);
       t.ofType(b, 6, 0);
       t.ofType(b, 3, 4);
       t.ofType(b, 3, 4);
     }, 7, 0},
    {"two complex strings of three", [](SurfaceSolidRecord& t, const OdDgElementPtr& b) {
       for (int k = 0; k < 2; ++k)
       {
         OdSmartPtr<OdDgComplexString> chain = OdDgComplexString::cast(t.ofType(b, 12, 0).get());
         for (int i = 0; i < 3; ++i)
         {
           OdSmartPtr<OdDgLine3d> l = make<OdDgLine3d>();
           l->setStartPoint(OdGePoint3d(i, 0, k));
           l->setEndPoint(OdGePoint3d(i + 1, 0, k));
           chain->add(l.get());
         }
       }
       t.ofType(b, 3, 4);
     }, 0, 3},
    {"construction boundaries count", [](SurfaceSolidRecord& t, const OdDgElementPtr& b) {
       t.ofType(b, 16, 2);
       t.ofType(b, 3, 0);
       t.ofType(b, 16, 2);
       t.ofType(b, 3, 0);
       t.ofType(b, 3, 6);
     }, 0, 1},
    {"only boundaries keep the stored value", [](SurfaceSolidRecord& t, const OdDgElementPtr& b) {
       t.ofType(b, 6, 0);
       t.ofType(b, 6, 0);
     }, 5, 5},
    {"a rule first writes all bits set", [](SurfaceSolidRecord& t, const OdDgElementPtr& b) {
       t.ofType(b, 3, 4);
       t.ofType(b, 6, 0);
     }, 2, -1},
    {"one boundary before the rule writes -1", [](SurfaceSolidRecord& t, const OdDgElementPtr& b) {
       t.ofType(b, 6, 0);
       t.ofType(b, 3, 4);
     }, 2, -1},
    {"a nested body counts with its components", [](SurfaceSolidRecord& t, const OdDgElementPtr& b) {
       t.ofType(b, 6, 0);
       OdSmartPtr<OdDgSolid> nested = t.child<OdDgSolid>(b, 0);
       t.ofType(OdDgElementPtr(nested.get()), 3, 0);
       t.ofType(OdDgElementPtr(nested.get()), 3, 0);
       t.ofType(b, 6, 0);
       t.ofType(b, 3, 4);
     }, 4, 1},
    {"a child that is no graphic element is passed over", [](SurfaceSolidRecord& t, const OdDgElementPtr& b) {
       t.ofType(b, 6, 0);
       OdDgElementPtr acs = OdDgElement::cast(OdDgACS::desc()->create().get());
       b->appendChild(acs.get());
       t.ofType(b, 6, 0);
       t.ofType(b, 3, 4);
     }, 4, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDg3dObject> b = body(19);
    b->setBoundaryElementCount(c.storedLessOne + 1);
    c.build(*this, OdDgElementPtr(b.get()));
    EXPECT_EQ(b->boundaryFieldToWrite(), c.written);
    EXPECT_EQ(writtenFields(*b).boundary, c.written);
    // The recount is what is written; the field kept in memory stays.
    EXPECT_EQ(b->getBoundaryElementCount(), c.storedLessOne + 1);
  }
}

// A B-spline curve counts as one boundary element, whatever it holds.
TEST_F(SurfaceSolidRecord, ABSplineCurveBoundaryCountsOne)
{
  OdSmartPtr<OdDg3dObject> b = body(18);
  for (int k = 0; k < 2; ++k)
  {
    OdSmartPtr<OdDgBSplineCurve3d> curve = child<OdDgBSplineCurve3d>(OdDgElementPtr(b.get()), 0);
    ASSERT_TRUE(curve->keepsComponents());
    ASSERT_FALSE(curve->addNewChild(OdDgLine3d::desc()).isNull());
    ASSERT_FALSE(curve->addNewChild(OdDgLine3d::desc()).isNull());
  }
  ofType(OdDgElementPtr(b.get()), 3, 4);
  EXPECT_EQ(b->boundaryFieldToWrite(), 0);
}

// A record read from a file writes its fields back as they were read,
// whatever its children say, until its children change.
TEST_F(SurfaceSolidRecord, ARecordReadBackIsWrittenAsRead)
{
  struct Case
  {
    OdInt16 type;
    OdInt32 boundaryLessOne;
    std::vector<OdUInt16> words;
  };
  for (const Case& c : {Case{19, 1, {0, 5, 6, 7}}, Case{18, 3, {8, 0, 0, 0}}, Case{19, -1, {1, 0xFFFF, 0, 2}}})
  {
    SCOPED_TRACE(c.type);
    const std::vector<OdUInt8> stored = storedRecord(c.type, c.boundaryLessOne, c.words);
    OdSmartPtr<OdDg3dObject> b = body(c.type);
    readInto(*b, stored);
    EXPECT_EQ(b->getBoundaryElementCount(), c.boundaryLessOne + 1);
    EXPECT_EQ(b->getBodyType(), c.words[0]);
    EXPECT_EQ(b->ownFields().spareWord1, c.words[1]);
    EXPECT_EQ(b->ownFields().spareWord2, c.words[2]);
    EXPECT_EQ(b->ownFields().spareWord3, c.words[3]);
    // Children as a load lists them: two single boundaries and a rule,
    // which would count 0.
    OdDgElementPtr owner(b.get());
    std::vector<OdDgElementId> ids;
    for (int type : {6, 6, 3})
    {
      OdDgElementPtr e = type == 6 ? OdDgElementPtr(make<OdDgShape3d>().get()) : OdDgElementPtr(make<OdDgLine3d>().get());
      if (type == 3)
        OdDgGraphicsElement::cast(e.get())->setElementClass(4, false);
      ids.push_back(db->addElement(e.get(), 0, b->elementId()));
      // As a load gives them: closed records, not new members whose close
      // tells their owner that its components changed.
      e->closeRecord();
    }
    for (const OdDgElementId& id : ids)
      b->appendChildId(id);
    EXPECT_FALSE(b->childrenChanged());
    OdDgByteArray written;
    b->writeRecord(written);
    EXPECT_EQ(written, OdDgByteArray(stored.begin(), stored.end()));
    // A child added through the accessor changes the children: counted.
    OdDgSurfaceSolidAccessor accessor(owner);
    OdSmartPtr<OdDgLine3d> rule = make<OdDgLine3d>();
    accessor.addRuleElement(OdDgElementPtr(rule.get()));
    EXPECT_TRUE(b->childrenChanged());
    const Written w = writtenFields(*b);
    EXPECT_EQ(w.boundary, 0);
    for (std::size_t i = 0; i < 4; ++i)
      EXPECT_EQ(w.words[i], c.words[i]);
  }
}

// The boundary size is the stored value plus one in 32 unsigned bits: the
// largest stored value wraps instead of overflowing, and the grouping reads
// it as unsigned.
TEST_F(SurfaceSolidRecord, TheBoundarySizeWrapsInThirtyTwoUnsignedBits)
{
  struct Case
  {
    OdInt32 stored;
    OdUInt32 size;
  };
  for (const Case& c : {Case{0, 1u}, Case{-1, 0u}, Case{0x7FFFFFFF, 0x80000000u}, Case{-2, 0xFFFFFFFFu}})
  {
    SCOPED_TRACE(c.stored);
    OdSmartPtr<OdDg3dObject> b = body(19);
    readInto(*b, storedRecord(19, c.stored, {0, 0, 0, 0}));
    EXPECT_EQ(static_cast<OdUInt32>(b->getBoundaryElementCount()), c.size);
    // Written back as stored.
    EXPECT_EQ(writtenFields(*b).boundary, c.stored);
    // Grouped with children whose classes say the layout, the size is not
    // needed and any stored value groups the same.
    OdDgElementPtr owner(b.get());
    ofType(owner, 6, 0);
    ofType(owner, 6, 0);
    ofType(owner, 3, 4);
    const OdDgSurfaceSolidAccessor accessor(owner);
    std::vector<OdUInt32> codes;
    accessor.classifyChildren(codes);
    EXPECT_EQ(codes, (std::vector<OdUInt32>{0, 0, 4}));
  }
}

// A record cut short of its fields reads the defaults and is written back
// as it was read.
TEST_F(SurfaceSolidRecord, ARecordWithoutItsFieldsIsWrittenAsRead)
{
  for (std::size_t keep : {std::size_t(0), std::size_t(4), std::size_t(10)})
  {
    SCOPED_TRACE(keep);
    std::vector<OdUInt8> stored = storedRecord(19, 6, {1, 2, 3, 4});
    stored.resize(OdDgRecord::kHeadWithBlockSize + 4 + keep);
    const OdUInt32 words = static_cast<OdUInt32>((stored.size() - 4) / 2);
    std::memcpy(stored.data() + OdDgRecord::kWordsToFollowAt, &words, 4);
    std::memcpy(stored.data() + OdDgRecord::kAttributeOffsetAt, &words, 4);
    OdSmartPtr<OdDg3dObject> b = body(19);
    readInto(*b, stored);
    EXPECT_EQ(b->getBoundaryElementCount(), 1);
    EXPECT_EQ(b->getBodyType(), 0);
    OdDgByteArray written;
    b->writeRecord(written);
    EXPECT_EQ(written, OdDgByteArray(stored.begin(), stored.end()));
  }
}

// The body types are 16 bits wide; the setters check write access.
TEST_F(SurfaceSolidRecord, BodyTypesAreCutToSixteenBits)
{
  struct Case
  {
    OdUInt32 given;
    OdUInt16 read;
  };
  for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{8, 8}, Case{0x12345, 0x2345}, Case{0xFFFF, 0xFFFF}, Case{0x10000, 0}})
  {
    SCOPED_TRACE(c.given);
    OdSmartPtr<OdDgSurface> surface = make<OdDgSurface>();
    EXPECT_EQ(surface->setSurfaceType(c.given), eOk);
    EXPECT_EQ(surface->getSurfaceType(), c.read);
    EXPECT_EQ(writtenFields(*surface).words[0], c.read);
    OdSmartPtr<OdDgSolid> solid = make<OdDgSolid>();
    EXPECT_EQ(solid->setSolidType(c.given), eOk);
    EXPECT_EQ(solid->getSolidType(), c.read);
    EXPECT_EQ(solid->getBodyType(), c.read);
  }
  OdSmartPtr<OdDgSolid> readOnly = OdDgSolid::cast(body(19).get());
  OdSmartPtr<OdDgSurface> readOnlySurface = OdDgSurface::cast(body(18).get());
  readOnly->setOpenMode(kDgForRead);
  readOnlySurface->setOpenMode(kDgForRead);
  EXPECT_EQ(codeOf([&] { readOnly->setSolidType(1); }), eNotOpenForWrite);
  EXPECT_EQ(codeOf([&] { readOnlySurface->setSurfaceType(8); }), eNotOpenForWrite);
  EXPECT_EQ(readOnly->getSolidType(), 0);
  EXPECT_EQ(readOnlySurface->getSurfaceType(), 0);
}

// The complex shape answers closed where the complex string does not.
TEST_F(SurfaceSolidRecord, TheComplexShapeIsAClosedChain)
{
  struct Case
  {
    OdRxClass* cls;
    bool closed;
  };
  for (const Case& c : {Case{OdDgComplexShape::desc(), true}, Case{OdDgComplexString::desc(), false}})
  {
    SCOPED_TRACE(c.cls->name().c_str());
    OdSmartPtr<OdDgComplexCurve> chain = OdDgComplexCurve::cast(c.cls->create().get());
    ASSERT_FALSE(chain.isNull());
    EXPECT_EQ(chain->isClosedChain(), c.closed);
    EXPECT_EQ(chain->isClosed(), c.closed);
    EXPECT_EQ(chain->getElementType(), c.closed ? 14 : 12);
    EXPECT_EQ(chain->getElementClass(), 0u);
  }
}

// The 2D form: a cell of the 2D children in the body's class.
TEST_F(SurfaceSolidRecord, ConvertingTo2dMakesACellOfTheChildren)
{
  OdSmartPtr<OdDg3dObject> b = body(18);
  OdDgElementPtr owner(b.get());
  line(owner, 0, OdGePoint3d(0, 0, 1), OdGePoint3d(4, 0, 1));
  ofType(owner, 16, 4);
  b->setElementClass(2, false);
  b->setColorIndex(5, false);
  b->setLineWeight(3, false);
  b->setLineStyleEntryId(2, false);
  b->setLevelEntryId(77);
  OdDgElementPtr made = b->convertTo2d();
  OdSmartPtr<OdDgCellHeader2d> cell = OdDgCellHeader2d::cast(made.get());
  ASSERT_FALSE(cell.isNull());
  EXPECT_TRUE(cell->elementId().isNull());
  EXPECT_EQ(cell->getElementClass(), 2u);
  EXPECT_EQ(cell->getColorIndex(), 5u);
  EXPECT_EQ(cell->getLineWeight(), 3);
  EXPECT_EQ(cell->getLineStyleEntryId(), 2);
  EXPECT_EQ(cell->getLevelEntryId(), 77u);
  const std::vector<OdDgElementPtr> members = cell->members();
  ASSERT_EQ(members.size(), 2u);
  EXPECT_EQ(members[0]->isA(), OdDgLine2d::desc());
  EXPECT_EQ(members[1]->isA(), OdDgArc2d::desc());
  for (const OdDgElementPtr& m : members)
    EXPECT_EQ(m->getElementClass(), 2u);
  // The body is left as it was.
  EXPECT_EQ(b->childIds().size(), 2u);
  OdDgElementPtr first = b->childIds()[0].openObject();
  EXPECT_EQ(first->getElementClass(), 0u);
  EXPECT_EQ(first->isA(), OdDgLine3d::desc());
}

// The graphic element's 2D conversion takes the same way, also for a body
// inside a 3D cell; the 3D conversion copies the body.
TEST_F(SurfaceSolidRecord, TheConversionExtensionMakesTheCell)
{
  OdSmartPtr<OdDgCellHeader3d> cell3 = make<OdDgCellHeader3d>();
  db->addElement(cell3.get(), 0);
  OdSmartPtr<OdDgSolid> solid = make<OdDgSolid>();
  cell3->add(solid.get());
  line(OdDgElementPtr(solid.get()), 0, OdGePoint3d(0, 0, 1), OdGePoint3d(4, 0, 1));
  OdDg2d3dConversionGraphicsElementPEPtr pe = OdDg2d3dConversionGraphicsElementPE::cast(solid.get());
  ASSERT_FALSE(pe.isNull());
  OdSmartPtr<OdDgCellHeader2d> flat = OdDgCellHeader2d::cast(pe->convertTo2d(solid.get()).get());
  ASSERT_FALSE(flat.isNull());
  ASSERT_EQ(flat->members().size(), 1u);
  EXPECT_EQ(flat->members()[0]->isA(), OdDgLine2d::desc());
  OdDgElementPtr same = pe->convertTo3d(solid.get());
  ASSERT_FALSE(same.isNull());
  EXPECT_NE(same.get(), solid.get());
  EXPECT_EQ(same->isA(), OdDgSolid::desc());
  // The 3D copy holds a copy of the line, not the source's child.
  const OdDg3dObject* same3d = dynamic_cast<const OdDg3dObject*>(same.get());
  ASSERT_NE(same3d, nullptr);
  EXPECT_TRUE(same3d->childIds().empty());
  ASSERT_EQ(same3d->heldChildren().size(), 1u);
  EXPECT_NE(same3d->heldChildren()[0].get(), solid->childIds()[0].openObject().get());

  OdSmartPtr<OdDgCellHeader2d> cell2 = OdDgCellHeader2d::cast(cell3->convertTo2d().get());
  ASSERT_FALSE(cell2.isNull());
  ASSERT_EQ(cell2->members().size(), 1u);
  OdSmartPtr<OdDgCellHeader2d> inner = OdDgCellHeader2d::cast(cell2->members()[0].get());
  ASSERT_FALSE(inner.isNull());
  EXPECT_EQ(inner->members().size(), 1u);
}

// A nested body becomes a nested cell; nesting beyond the cap is left out
// rather than followed without end.
TEST_F(SurfaceSolidRecord, NestedBodiesConvertTo2dDownToTheCap)
{
  struct Case
  {
    int depth;
    int cells;
  };
  for (const Case& c : {Case{1, 1}, Case{3, 3}, Case{kOdDgBodyMaxNestingDepth + 5, kOdDgBodyMaxNestingDepth}})
  {
    SCOPED_TRACE(c.depth);
    OdSmartPtr<OdDg3dObject> top = body(19);
    OdDgElementPtr at(top.get());
    for (int i = 1; i < c.depth; ++i)
    {
      ofType(at, 6, 0);
      at = OdDgElementPtr(child<OdDgSolid>(at, 0).get());
    }
    ofType(at, 6, 0);
    OdDgElementPtr cell = top->convertTo2d();
    int cells = 0;
    while (OdSmartPtr<OdDgCellHeader2d> c2 = OdDgCellHeader2d::cast(cell.get()))
    {
      ++cells;
      cell.release();
      for (const OdDgElementPtr& m : c2->members())
        if (OdDgCellHeader2d::cast(m.get()).get())
          cell = m;
    }
    EXPECT_EQ(cells, c.cells);
  }
}

// A copy holds copies of the children; changing them leaves the source.
TEST_F(SurfaceSolidRecord, CloningCopiesTheChildren)
{
  OdSmartPtr<OdDg3dObject> b = body(18);
  OdDgElementPtr owner(b.get());
  b->setBoundaryElementCount(1);
  line(owner, 0, OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0));
  line(owner, 0, OdGePoint3d(0, 0, 5), OdGePoint3d(1, 0, 5));
  line(owner, 4, OdGePoint3d(0, 0, 0), OdGePoint3d(0, 0, 5));
  OdSmartPtr<OdDgSolid> inner = child<OdDgSolid>(owner, 0);
  ofType(OdDgElementPtr(inner.get()), 6, 0);

  OdDgElementPtr made = b->clone();
  OdSmartPtr<OdDgSurface> copy = OdDgSurface::cast(made.get());
  ASSERT_FALSE(copy.isNull());
  EXPECT_TRUE(copy->elementId().isNull());
  EXPECT_EQ(copy->getBoundaryElementCount(), 1);
  const std::vector<OdDgElementPtr>& held = copy->heldChildren();
  ASSERT_EQ(held.size(), 4u);
  ASSERT_NO_FATAL_FAILURE(expectCopiesOfChildren(held, b->childIds()));

  OdSmartPtr<OdDgLine3d> changed = OdDgLine3d::cast(held[0].get());
  changed->setEndPoint(OdGePoint3d(9, 9, 9));
  OdSmartPtr<OdDgLine3d> original = OdDgLine3d::cast(b->childIds()[0].openObject().get());
  EXPECT_EQ(original->getEndPoint(), OdGePoint3d(1, 0, 0));

  // Added to the database, the copy takes its children along.
  db->addElement(copy.get(), 0);
  OdDgSurfaceSolidAccessor accessor{OdDgElementPtr(copy.get())};
  OdDgProfileElementPairArray profiles;
  accessor.collectProfiles(profiles);
  ASSERT_EQ(copy->childIds().size(), 4u);
  EXPECT_TRUE(copy->heldChildren().empty());
  ASSERT_EQ(profiles.size(), 2u);
  EXPECT_EQ(profiles[1].ruleElements.size(), 1u);
  std::vector<OdDgElementPtr> nested;
  accessor.collectNestedBodies(nested);
  ASSERT_EQ(nested.size(), 1u);
  EXPECT_EQ(nested[0]->childIds().size(), 1u);
}

// A body copied with its cell, or exploded out of it, holds copies of its
// children; once the copy joins the database they are children of its own
// and editing them leaves the source's alone.
TEST_F(SurfaceSolidRecord, ABodyCopiedWithItsCellHoldsCopiesOfItsChildren)
{
  for (const bool explode : {false, true})
  {
    SCOPED_TRACE(explode);
    OdSmartPtr<OdDgCellHeader3d> cell = make<OdDgCellHeader3d>();
    db->addElement(cell.get(), 0);
    OdSmartPtr<OdDgSolid> solid = make<OdDgSolid>();
    cell->add(solid.get());
    OdDgElementPtr owner(solid.get());
    line(owner, 0, OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0));
    line(owner, 0, OdGePoint3d(0, 0, 5), OdGePoint3d(1, 0, 5));
    line(owner, 4, OdGePoint3d(0, 0, 0), OdGePoint3d(0, 0, 5));
    ofType(OdDgElementPtr(child<OdDgSolid>(owner, 0).get()), 6, 0);

    OdDgElementPtr copied;
    OdSmartPtr<OdDgCellHeader3d> cellCopy;
    if (explode)
    {
      OdDgObjectArray exploded;
      ASSERT_EQ(cell->explode(exploded), eOk);
      ASSERT_EQ(exploded.size(), 1u);
      copied = OdDgElement::cast(exploded[0].get());
    }
    else
    {
      cellCopy = OdDgCellHeader3d::cast(cell->clone().get());
      ASSERT_FALSE(cellCopy.isNull());
      ASSERT_EQ(cellCopy->members().size(), 1u);
      copied = cellCopy->members()[0];
    }
    OdDg3dObject* copy = dynamic_cast<OdDg3dObject*>(copied.get());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, solid.get());
    EXPECT_TRUE(copy->childIds().empty());
    const std::vector<OdDgElementPtr> held = copy->heldChildren();
    ASSERT_EQ(held.size(), 4u);
    ASSERT_NO_FATAL_FAILURE(expectCopiesOfChildren(held, solid->childIds()));

    if (explode)
      db->addElement(copy, 0);
    else
    {
      db->addElement(cellCopy.get(), 0);
      ASSERT_EQ(cellCopy->members().size(), 1u);
    }
    copy->adoptPendingChildren();
    ASSERT_EQ(copy->childIds().size(), 4u);
    EXPECT_TRUE(copy->heldChildren().empty());
    for (std::size_t i = 0; i < 4; ++i)
      EXPECT_NE(copy->childIds()[i], solid->childIds()[i]);
    OdSmartPtr<OdDgLine3d> mine = OdDgLine3d::cast(copy->childIds()[0].openObject(kDgForWrite).get());
    ASSERT_FALSE(mine.isNull());
    mine->setEndPoint(OdGePoint3d(7, 7, 7));
    OdSmartPtr<OdDgLine3d> theirs = OdDgLine3d::cast(solid->childIds()[0].openObject().get());
    EXPECT_EQ(theirs->getEndPoint(), OdGePoint3d(1, 0, 0));
  }
}

// Copies and conversions of bodies nested past the cap stop there and tell
// the database once, as the drawing does.
TEST_F(SurfaceSolidRecord, CopyingAndConvertingPastTheNestingCapWarnsOnce)
{
  struct Case
  {
    int depth;
    std::size_t warnings;
  };
  for (const Case& c : {Case{3, 0}, Case{kOdDgBodyMaxNestingDepth, 0}, Case{kOdDgBodyMaxNestingDepth + 5, 1}})
  {
    SCOPED_TRACE(c.depth);
    OdSmartPtr<OdDg3dObject> top = body(19);
    OdDgElementPtr at(top.get());
    for (int i = 1; i < c.depth; ++i)
    {
      ofType(at, 6, 0);
      at = OdDgElementPtr(child<OdDgSolid>(at, 0).get());
    }
    ofType(at, 6, 0);
    using Step = std::function<OdDgElementPtr()>;
    const Step steps[] = {
      [&] { return top->clone(); },
      [&] { return odDgCopyOfElement(*top); },
      [&] { return top->convertTo2d(); },
    };
    for (const Step& step : steps)
    {
      const std::size_t before = services->warnings().size();
      OdDgElementPtr made = step();
      ASSERT_FALSE(made.isNull());
      EXPECT_EQ(services->warnings().size(), before + c.warnings);
      // Levels kept: the copy (or cell) and each nested one down the chain.
      int levels = 0;
      for (OdDgElementPtr e = made; !e.isNull(); ++levels)
      {
        std::vector<OdDgElementPtr> inner;
        if (const OdDg3dObject* b = dynamic_cast<const OdDg3dObject*>(e.get()))
          inner = b->heldChildren();
        else if (const OdDgCellHeader2d* cell = dynamic_cast<const OdDgCellHeader2d*>(e.get()))
          inner = cell->members();
        e.release();
        for (const OdDgElementPtr& m : inner)
          if (m->getElementType() != 6)
            e = m;
      }
      EXPECT_EQ(levels, std::min(c.depth, kOdDgBodyMaxNestingDepth));
    }
  }
}

// Exploding appends a copy of each graphic child in the body's class.
TEST_F(SurfaceSolidRecord, ExplodingAppendsTheChildrenInTheBodysClass)
{
  OdSmartPtr<OdDg3dObject> b = body(19);
  OdDgElementPtr owner(b.get());
  line(owner, 0, OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0));
  line(owner, 0, OdGePoint3d(0, 0, 5), OdGePoint3d(1, 0, 5));
  line(owner, 4, OdGePoint3d(0, 0, 0), OdGePoint3d(0, 0, 5));
  line(owner, 6, OdGePoint3d(1, 0, 0), OdGePoint3d(1, 0, 5));
  b->setElementClass(2, false);
  OdDgObjectArray pieces;
  OdSmartPtr<OdDgLine3d> before = make<OdDgLine3d>();
  pieces.push_back(OdRxObjectPtr(before.get()));
  ASSERT_EQ(b->explode(pieces), eOk);
  ASSERT_EQ(pieces.size(), 5u);
  EXPECT_EQ(pieces[0].get(), before.get());
  for (std::size_t i = 1; i < pieces.size(); ++i)
  {
    const OdDgLine3d* piece = dynamic_cast<const OdDgLine3d*>(pieces[i].get());
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->getElementClass(), 2u);
    EXPECT_TRUE(piece->elementId().isNull());
  }
  // The children keep their own classes.
  OdDgElementPtr rule = b->childIds()[2].openObject();
  EXPECT_EQ(rule->getElementClass(), 4u);
}

// A body made here goes into a file with its child count and fields, and
// comes back with its children, its body type and the boundary size its
// children give.
TEST_F(SurfaceSolidRecord, ANewBodySurvivesAFile)
{
  db->initialize();
  OdDgModel* model = db->modelAt(0);
  ASSERT_NE(model, nullptr);
  OdSmartPtr<OdDgSolid> solid = make<OdDgSolid>();
  db->addElement(solid.get(), 0, model->elementId());
  model->graphicElementIds().push_back(solid->elementId());
  ASSERT_EQ(solid->setSolidType(1), eOk);
  solid->setBoundaryElementCount(7);
  OdDgSurfaceSolidAccessor accessor{OdDgElementPtr(solid.get())};
  for (double z : {0.0, 3.0})
  {
    OdSmartPtr<OdDgShape3d> s = make<OdDgShape3d>();
    for (const OdGePoint3d& p : {OdGePoint3d(0, 0, z), OdGePoint3d(2, 0, z), OdGePoint3d(2, 2, z), OdGePoint3d(0, 0, z)})
      s->addVertex(p);
    accessor.addBoundaryElement(OdDgElementPtr(s.get()));
  }
  for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0), OdGePoint3d(2, 2, 0)})
  {
    OdSmartPtr<OdDgLine3d> l = make<OdDgLine3d>();
    l->setStartPoint(p);
    l->setEndPoint(p + OdGeVector3d(0, 0, 3));
    accessor.addRuleElement(OdDgElementPtr(l.get()));
  }
  const OdDgElementId kept = solid->elementId();
  solid.release();

  const std::string path = "/tmp/vt_solids_roundtrip_" + std::to_string(::getpid()) + ".dgn";
  db->writeFile(OdString(path.c_str()));
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(path.c_str()));
  std::remove(path.c_str());
  int found = 0;
  back->forEachStub([&](OdDgElementStub& stub) {
    OdDgElementPtr e = OdDgElementId(&stub).openObject();
    const OdDgSolid* b = dynamic_cast<const OdDgSolid*>(e.get());
    if (!b)
      return;
    ++found;
    EXPECT_EQ(b->getSolidType(), 1);
    EXPECT_EQ(b->getBoundaryElementCount(), 1);
    EXPECT_EQ(b->childIds().size(), 5u);
    const OdDgSurfaceSolidAccessor read{e};
    OdDgProfileElementPairArray profiles;
    read.collectProfiles(profiles);
    ASSERT_EQ(profiles.size(), 2u);
    EXPECT_EQ(profiles[1].ruleElements.size(), 3u);
    // Read back, the record is written as it came.
    OdDgByteArray written;
    b->writeRecord(written);
    EXPECT_EQ(written, b->recordBytes());
  });
  EXPECT_EQ(found, 1);
  EXPECT_FALSE(kept.isNull());
}

// A component belongs to one owner: a body does not take another body's
// component (nor one of another database), and one it owns already stays
// listed once.
TEST_F(SurfaceSolidRecord, AComponentOfAnotherOwnerIsRefused)
{
  OdSmartPtr<OdDg3dObject> first = body(19);
  OdSmartPtr<OdDg3dObject> second = body(18);
  OdSmartPtr<OdDgLine3d> line = make<OdDgLine3d>();
  first->appendChild(line.get());
  ASSERT_EQ(line->ownerId(), first->elementId());
  ASSERT_EQ(first->childIds().size(), 1u);

  EXPECT_EQ(codeOf([&] { second->appendChild(line.get()); }), eInvalidOwnerObject);
  EXPECT_TRUE(second->childIds().empty());
  EXPECT_EQ(line->ownerId(), first->elementId());

  // Again to its own owner: nothing changes.
  EXPECT_EQ(codeOf([&] { first->appendChild(line.get()); }), eOk);
  EXPECT_EQ(first->childIds().size(), 1u);

  OdDgDatabasePtr other = services->createDatabase();
  OdSmartPtr<OdDgLine3d> foreign = make<OdDgLine3d>();
  other->addElement(foreign.get(), 0);
  EXPECT_EQ(codeOf([&] { second->appendChild(foreign.get()); }), eWrongDatabase);
  EXPECT_TRUE(second->childIds().empty());

  // A resident element no element owns joins.
  OdSmartPtr<OdDgLine3d> loose = make<OdDgLine3d>();
  db->addElement(loose.get(), 0);
  ASSERT_TRUE(loose->ownerId().isNull());
  second->appendChild(loose.get());
  EXPECT_EQ(loose->ownerId(), second->elementId());
  EXPECT_EQ(second->childIds().size(), 1u);

  // Without the id it is made ours but not listed; a new element joins the
  // database all the same.
  const struct
  {
    const char* what;
    bool resident;
  } unlisted[] = {{"resident", true}, {"new", false}};
  for (const auto& c : unlisted)
  {
    SCOPED_TRACE(c.what);
    OdSmartPtr<OdDgLine3d> quiet = make<OdDgLine3d>();
    if (c.resident)
      db->addElement(quiet.get(), 0);
    first->appendChild(quiet.get(), false);
    EXPECT_EQ(quiet->elementId().database(), db.get());
    EXPECT_EQ(quiet->ownerId(), first->elementId());
    EXPECT_FALSE(first->hasChild(quiet->elementId()));
    EXPECT_EQ(first->childIds().size(), 1u);
  }
  // No element is no change.
  EXPECT_EQ(codeOf([&] { first->appendChild(nullptr); }), eOk);
  EXPECT_EQ(first->childIds().size(), 1u);
}

// A free body that belongs with a database gives that database to the new
// elements it holds; one that belongs with none gives none.
TEST_F(SurfaceSolidRecord, AHeldElementBelongsWithItsHoldersDatabase)
{
  const struct
  {
    const char* what;
    bool given;
  } cases[] = {{"given", true}, {"none", false}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdSmartPtr<OdDgSolid> free = make<OdDgSolid>();
    if (c.given)
      free->setDatabase(db.get());
    OdSmartPtr<OdDgLine3d> line = make<OdDgLine3d>();
    free->appendChild(line.get());
    EXPECT_EQ(line->database(), c.given ? db.get() : nullptr);
    EXPECT_TRUE(line->elementId().isNull());
    EXPECT_EQ(free->getSecondListCount(), 1u);
  }
}

// A body outside any database holds the components given to it and takes
// them in under itself when it joins one; it never holds itself, however
// deep, and takes no resident element it could not bring along.
TEST_F(SurfaceSolidRecord, AFreeBodyHoldsItsComponentsUntilItJoins)
{
  for (int type : {18, 19})
  {
    SCOPED_TRACE(type);
    OdSmartPtr<OdDg3dObject> free = type == 18 ? OdSmartPtr<OdDg3dObject>(make<OdDgSurface>().get())
                                               : OdSmartPtr<OdDg3dObject>(make<OdDgSolid>().get());
    OdSmartPtr<OdDg3dObject> inner = OdSmartPtr<OdDg3dObject>(make<OdDgSolid>().get());
    OdSmartPtr<OdDgLine3d> line = make<OdDgLine3d>();
    free->appendChild(line.get());
    free->appendChild(inner.get());
    ASSERT_EQ(free->getSecondListCount(), 2u);
    EXPECT_TRUE(free->childIds().empty());
    // The walk and the membership answer from the held list.
    OdDgElementIteratorPtr it = free->newChildIterator();
    ASSERT_FALSE(it.isNull());
    std::vector<OdDgElementId> walked;
    for (; !it->done(); it->step())
      walked.push_back(it->item());
    ASSERT_EQ(walked.size(), 2u);
    for (const OdDgElementId& id : walked)
      EXPECT_TRUE(free->hasChild(id));

    // A holder held below, however deep, is refused.
    EXPECT_EQ(codeOf([&] { inner->appendChild(free.get()); }), eInvalidInput);
    OdSmartPtr<OdDg3dObject> innermost = OdSmartPtr<OdDg3dObject>(make<OdDgSolid>().get());
    inner->appendChild(innermost.get());
    EXPECT_EQ(codeOf([&] { innermost->appendChild(free.get()); }), eInvalidInput);
    EXPECT_EQ(innermost->getSecondListCount(), 0u);
    // A resident element waits by its id: the join takes one of the
    // database the body joins and passes over one of another database.
    OdSmartPtr<OdDgLine3d> resident = make<OdDgLine3d>();
    db->addElement(resident.get(), 0);
    OdDgDatabasePtr other = services->createDatabase();
    OdSmartPtr<OdDgLine3d> foreign = make<OdDgLine3d>();
    other->addElement(foreign.get(), 0);
    EXPECT_EQ(codeOf([&] { free->appendChild(resident.get()); }), eOk);
    EXPECT_EQ(codeOf([&] { free->appendChild(foreign.get()); }), eOk);
    EXPECT_TRUE(resident->ownerId().isNull());
    EXPECT_EQ(free->getSecondListCount(), 4u);
    EXPECT_TRUE(free->hasChild(resident->elementId()));

    db->addElement(free.get(), 0);
    const std::vector<OdDgElementId> children = free->childIds();
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0], line->elementId());
    EXPECT_EQ(children[1], inner->elementId());
    EXPECT_EQ(children[2], resident->elementId());
    EXPECT_EQ(resident->ownerId(), free->elementId());
    EXPECT_TRUE(foreign->ownerId().isNull());
    EXPECT_EQ(foreign->elementId().database(), other.get());
    EXPECT_EQ(free->getSecondListCount(), 0u);
    for (const OdDgElementPtr& e : {OdDgElementPtr(line.get()), OdDgElementPtr(inner.get())})
    {
      EXPECT_EQ(e->elementId().database(), db.get());
      EXPECT_EQ(e->ownerId(), free->elementId());
    }
    ASSERT_EQ(inner->childIds().size(), 1u);
    EXPECT_EQ(innermost->ownerId(), inner->elementId());
  }
}
