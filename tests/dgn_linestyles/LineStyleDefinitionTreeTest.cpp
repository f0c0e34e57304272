// The references between line-style definitions followed as a tree: the ids
// the stored handles name, every definition a definition reaches, scaling
// a whole tree once per definition, and the cycle check that keeps a
// compound from containing itself.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "linestyles/DgLineStyleDefRecord.h"
#include "rsc/DgLineStyleResources.h"
#include "module/DgModule.h"
#include "tables/DgTables.h"
#include "LineStyleDefinitionFixture.h"
#include "OdError.h"
#include "linestyles/DgTableRecordClasses.h"
#include "models/DgModelLists.h"

namespace
{
// Builds small graphs of line-style definitions in a database and checks how they are followed,
// scaled and tested for cycles. The add helpers each fill a record implementation, store it
// through the shared fixture and return its id, whose handle a later definition can name. Graphs
// are therefore built from the leaves up, and a loop by handle needs a stored compound to be
// patched afterwards. The tests then open records by id and compare what their resources hold with
// the values the helpers put in.
class LineStyleDefinitionTree : public lstest::DefinitionTableTest
{
protected:
  OdDgElementId addLineCode(double length)
  {
    OdDgLineStyleDefTableRecordImpl impl;
    // The kind has to be set before resource() is used: the static_cast below is unchecked and
    // relies on the resource being of exactly this kind.
    impl.setResourceKind(OdDgLineStyleResource::kLineCode);
    auto* code = static_cast<OdDgLineCodeResource*>(impl.resource());
    OdDgLineCodeStrokeInfo stroke;
    stroke.setLength(length);
    stroke.setDash(true);
    code->addStroke(stroke);
    return lstest::addDefinition(*db, *definitions, impl);
  }

  // The line code is named by handle only. The symbol gets a type and an offset but no handle,
  // which is why a line point made here reports a null id for its symbol.
  OdDgElementId addLinePoint(OdUInt64 lineCode, double symbolOffset)
  {
    OdDgLineStyleDefTableRecordImpl impl;
    impl.setResourceKind(OdDgLineStyleResource::kLinePoint);
    auto* point = static_cast<OdDgLinePointResource*>(impl.resource());
    point->setLineCodeType(kLsTypeLineCode);
    point->setLineCodeHandle(lineCode);
    OdDgLinePointSymbolInfo symbol;
    symbol.setType(kLsTypePointSymbolV8);
    symbol.offsetX = symbolOffset;
    point->addSymbol(symbol);
    return lstest::addDefinition(*db, *definitions, impl);
  }

  // One reference of a compound. A nonzero handle names the definition directly; with handle 0 the
  // cycle check goes by id, the ordinal among the definitions of that type.
  struct Component
  {
    int type;
    OdInt32 id;
    OdUInt64 handle;
    double offset;
  };
  // Components are stored in the order given, so the index passed to getComponent later is the
  // position in the braces of the call.
  OdDgElementId addCompound(const std::vector<Component>& components)
  {
    OdDgLineStyleDefTableRecordImpl impl;
    impl.setResourceKind(OdDgLineStyleResource::kCompound);
    auto* compound = static_cast<OdDgCompoundLineStyleResource*>(impl.resource());
    for (const Component& c : components)
    {
      OdDgCompoundComponentInfo info;
      info.setType(c.type);
      info.setId(c.id);
      info.handle = c.handle;
      info.setOffset(c.offset);
      compound->addComponent(info);
    }
    return lstest::addDefinition(*db, *definitions, impl);
  }

  // Points a stored compound's component at another handle.
  void setComponentHandle(const OdDgElementId& compoundId, OdUInt32 index, OdUInt64 handle)
  {
    OdDgElementPtr e = db->openForWrite(compoundId);
    // The body is decoded into a separate implementation object, so changes to it reach the stored
    // record only when they are written out and put back by replaceBody.
    OdDgLineStyleDefTableRecordImpl impl;
    const OdDgByteArray data = OdDgLineStyleDefTableRecord::cast(e.get())->ownData();
    OdByteReader reader(data.data(), data.size());
    impl.readFields(reader);
    auto* compound = static_cast<OdDgCompoundLineStyleResource*>(impl.resource());
    OdDgCompoundComponentInfo info;
    // The whole component is read first and only its handle changed, so its type, id and offset
    // survive. A component that started as a line code keeps that type even when its new handle
    // names a compound.
    ASSERT_TRUE(compound->getComponent(index, info));
    info.handle = handle;
    compound->setComponent(index, info);
    OdDgByteArray own;
    impl.writeFields(own);
    replaceBody(*OdDgLineStyleDefTableRecord::cast(e.get()), own);
  }

  static void replaceBody(OdDgLineStyleDefTableRecord& def, const OdDgByteArray& own)
  {
    // A derived class may form a pointer to an inherited protected member. That pointer has the
    // type of the class declaring the member, so it can be applied to a plain record that is not
    // an Access.
    struct Access : OdDgLineStyleDefTableRecord
    {
      static void replace(OdDgLineStyleDefTableRecord& d, const OdDgByteArray& data)
      {
        (d.*(&Access::replaceOwnData))(data);
      }
    };
    Access::replace(def, own);
  }

  OdDgLineStyleDefTableRecordPtr open(const OdDgElementId& id)
  {
    return OdDgLineStyleDefTableRecord::cast(id.openObject().get());
  }
};
} // namespace

TEST_F(LineStyleDefinitionTree, ReferencedIdsFollowTheStoredHandles)
{
  const OdDgElementId code = addLineCode(1.0);
  const OdDgElementId point = addLinePoint(code.getHandle(), 0.0);
  // Four components cover the outcomes in turn: two handles that resolve, one of 0, and one that
  // belongs to no element.
  const OdDgElementId compound =
      addCompound({{kLsTypeLineCode, 0, code.getHandle(), 0.0}, {kLsTypeLinePoint, 0, point.getHandle(), 0.0},
                   {kLsTypeLineCode, 3, 0, 0.0}, {kLsTypeLineCode, 0, 0x7FFFFF00, 0.0}});
  const std::vector<OdDgElementId> ids = open(compound)->getReferencedIds();
  // References that do not resolve keep their place as null ids, so entry i of the result always
  // belongs to component i.
  ASSERT_EQ(ids.size(), 4u);
  EXPECT_EQ(ids[0], code);
  EXPECT_EQ(ids[1], point);
  EXPECT_TRUE(ids[2].isNull());    // no handle stored
  EXPECT_TRUE(ids[3].isNull());    // a handle the database does not know
  // A line point names its line code first, then one entry per symbol.
  const std::vector<OdDgElementId> pointIds = open(point)->getReferencedIds();
  ASSERT_EQ(pointIds.size(), 2u);
  EXPECT_EQ(pointIds[0], code);
  EXPECT_TRUE(pointIds[1].isNull());
}

TEST_F(LineStyleDefinitionTree, CollectingReachesEveryDefinitionOnceAndNothingElse)
{
  const OdDgElementId code = addLineCode(1.0);
  const OdDgElementId point = addLinePoint(code.getHandle(), 0.0);
  const OdDgElementId inner = addCompound({{kLsTypeLinePoint, 0, point.getHandle(), 0.0}});
  // The line code can be reached twice, directly and through inner and point, yet the result may
  // hold it once only.
  const OdDgElementId outer =
      addCompound({{kLsTypeCompound, 0, inner.getHandle(), 0.0}, {kLsTypeLineCode, 0, code.getHandle(), 0.0}});
  const OdDgElementId unrelated = addLineCode(5.0);

  // The set is both input and output: it starts with the roots, which stay in it, and grows by
  // what they reach.
  OdDgElementIdSet ids{outer};
  OdDgLineStyleDefTableRecord::collectReferencedDefinitions(ids);
  EXPECT_EQ(ids, (OdDgElementIdSet{outer, inner, point, code}));
  EXPECT_EQ(ids.count(unrelated), 0u);

  // A leaf alone stays alone; a null id adds nothing.
  OdDgElementIdSet leaf{code, OdDgElementId()};
  OdDgLineStyleDefTableRecord::collectReferencedDefinitions(leaf);
  // The two entries are the line code and the null id put in at the start, which is neither
  // removed nor followed.
  EXPECT_EQ(leaf.size(), 2u);
}

TEST_F(LineStyleDefinitionTree, ScalingATreeScalesEachDefinitionOnce)
{
  const OdDgElementId code = addLineCode(1.5);
  const OdDgElementId point = addLinePoint(code.getHandle(), 0.25);
  // The line code is reached three times: directly, through the line
  // point, and through the line point again by a second component.
  const OdDgElementId compound =
      addCompound({{kLsTypeLineCode, 0, code.getHandle(), 1.0}, {kLsTypeLinePoint, 0, point.getHandle(), -2.0},
                   {kLsTypeLinePoint, 0, point.getHandle(), 0.0}});
  const OdDgElementId unrelated = addLineCode(7.0);

  open(compound)->scaleWithReferencedDefinitions(2.0);

  OdDgLineStyleResourcePtr r = open(code)->getResource();
  OdDgLineCodeStrokeInfo stroke;
  ASSERT_TRUE(static_cast<OdDgLineCodeResource&>(*r.get()).getStroke(0, stroke));
  // 1.5 * 2 = 3.0. Scaling once for each of the three paths would give 1.5 * 2 * 2 * 2 = 12.
  EXPECT_DOUBLE_EQ(stroke.getLength(), 3.0);

  r = open(point)->getResource();
  OdDgLinePointSymbolInfo symbol;
  ASSERT_TRUE(static_cast<OdDgLinePointResource&>(*r.get()).getSymbol(0, symbol));
  // 0.25 * 2 = 0.5; a second visit through the other component would make it 1.0.
  EXPECT_DOUBLE_EQ(symbol.getOffsetX(), 0.5);
  // The handles survive the rewrite.
  EXPECT_EQ(static_cast<OdDgLinePointResource&>(*r.get()).getLineCodeHandle(), code.getHandle());

  r = open(compound)->getResource();
  OdDgCompoundComponentInfo info;
  ASSERT_TRUE(static_cast<OdDgCompoundLineStyleResource&>(*r.get()).getComponent(0, info));
  // Component offsets scale along with the definitions they name: 1.0 becomes 2.0 here, and -2.0
  // becomes -4.0 below with its sign kept.
  EXPECT_DOUBLE_EQ(info.getOffset(), 2.0);
  EXPECT_EQ(info.handle, code.getHandle());
  ASSERT_TRUE(static_cast<OdDgCompoundLineStyleResource&>(*r.get()).getComponent(1, info));
  EXPECT_DOUBLE_EQ(info.getOffset(), -4.0);

  r = open(unrelated)->getResource();
  ASSERT_TRUE(static_cast<OdDgLineCodeResource&>(*r.get()).getStroke(0, stroke));
  EXPECT_DOUBLE_EQ(stroke.getLength(), 7.0);
}

TEST_F(LineStyleDefinitionTree, ScalingACycleEnds)
{
  // Two compounds naming each other by handle: each is scaled once.
  const OdDgElementId code = addLineCode(1.0);
  // A handle exists only once a definition is stored, so a first names the line code as a
  // placeholder and is turned towards b after b has been added.
  const OdDgElementId a = addCompound({{kLsTypeLineCode, 0, code.getHandle(), 1.0}});
  const OdDgElementId b =
      addCompound({{kLsTypeCompound, 0, a.getHandle(), 1.0}, {kLsTypeLineCode, 0, code.getHandle(), 1.0}});
  setComponentHandle(a, 0, b.getHandle());
  open(a)->scaleWithReferencedDefinitions(3.0);
  // Both offsets start at 1.0, so 3.0 means one visit each; going round the loop again would give
  // 9.0. That b is scaled at all shows that a's patched handle was followed.
  for (const OdDgElementId& id : {a, b})
  {
    OdDgLineStyleResourcePtr r = open(id)->getResource();
    OdDgCompoundComponentInfo info;
    ASSERT_TRUE(static_cast<OdDgCompoundLineStyleResource&>(*r.get()).getComponent(0, info));
    EXPECT_DOUBLE_EQ(info.getOffset(), 3.0);
  }
  OdDgLineStyleResourcePtr r = open(code)->getResource();
  OdDgLineCodeStrokeInfo stroke;
  ASSERT_TRUE(static_cast<OdDgLineCodeResource&>(*r.get()).getStroke(0, stroke));
  // After the patch the line code is reached through b alone, and it is still scaled: 1.0 * 3 =
  // 3.0.
  EXPECT_DOUBLE_EQ(stroke.getLength(), 3.0);
}

TEST_F(LineStyleDefinitionTree, CycleCheckFindsPathsBackByHandleAndByOrdinal)
{
  const OdDgElementId code = addLineCode(1.0);
  // The first compound of the table names compound ordinal 0: itself.
  const OdDgElementId self = addCompound({{kLsTypeCompound, 0, 0, 0.0}});
  const OdDgElementId plain = addCompound({{kLsTypeLineCode, 0, code.getHandle(), 0.0}});
  // outer -> middle -> (by ordinal 0) self, which is on no path of outer.
  const OdDgElementId middle = addCompound({{kLsTypeCompound, 1, plain.getHandle(), 0.0}});
  const OdDgElementId outer = addCompound({{kLsTypeCompound, 0, middle.getHandle(), 0.0}});

  struct Case
  {
    const char* what;
    // The definitions already passed on the way down; meeting any of them again means a cycle.
    std::vector<OdDgElementId> path;
    OdDgElementId definition;
    bool back;
  };
  // From outer the walk goes to middle, then plain, then the line code. With plain on the path it
  // is met at the second step, so the answer is true. Starting at middle with only outer on the
  // path, it runs out at the line code and the answer is false.
  const Case cases[] = {
      {"compound naming itself by ordinal", {self}, self, true},
      {"the definition is on the path", {code, plain}, plain, true},
      {"a compound of line codes", {outer}, plain, false},
      {"a chain that ends in a line code", {outer}, middle, false},
      {"a chain reaching the path by handle", {plain}, outer, true},
      {"not a compound", {code}, code, true},       // on the path counts first
      {"not a compound, not on the path", {outer}, code, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // The check is given a copy to work on, so that the path it leaves behind can be compared with
    // the untouched one in the case.
    std::vector<OdDgElementId> path = c.path;
    EXPECT_EQ(OdDgLineStyleDefTableRecord::leadsBackToPath(path, open(c.definition).get(), db.get()), c.back);
    EXPECT_EQ(path, c.path);      // the path is as it was given
  }
  std::vector<OdDgElementId> path{outer};
  // Without a definition there is nothing to follow, so the answer is false even though the path
  // is not empty.
  EXPECT_FALSE(OdDgLineStyleDefTableRecord::leadsBackToPath(path, nullptr, db.get()));
}

TEST_F(LineStyleDefinitionTree, CycleCheckRefusesAComponentThatIsNoDefinition)
{
  // The definition table itself: an element, but no definition.
  const OdDgElementId notADefinition = definitions->elementId();
  ASSERT_NE(notADefinition.getHandle(), 0u);
  const OdDgElementId wrong = addCompound({{kLsTypeCompound, 0, notADefinition.getHandle(), 0.0}});
  // The path is empty, so the walk cannot end early on a match and has to open the component.
  std::vector<OdDgElementId> path;
  // The code of the error matters as well as its being thrown, hence the explicit catch. The
  // ADD_FAILURE line is reached only when nothing was thrown.
  try
  {
    OdDgLineStyleDefTableRecord::leadsBackToPath(path, open(wrong).get(), db.get());
    ADD_FAILURE() << "no error for a component naming a line style";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eNotThatKindOfClass);
  }
}

TEST_F(LineStyleDefinitionTree, CycleCheckCountsAnOverlyDeepTreeAsLeadingBack)
{
  // A chain of compounds far deeper than any real style: treated as a
  // cycle so that it is never resolved into one.
  OdDgElementId next = addCompound({{kLsTypeLineCode, 0, addLineCode(1.0).getHandle(), 0.0}});
  // Each round wraps the previous compound in a new one, giving 41 nested compounds with a line
  // code at the bottom and no real loop.
  for (int i = 0; i < 40; ++i)
    next = addCompound({{kLsTypeCompound, 0, next.getHandle(), 0.0}});
  // With an empty path and no repeated definition, only the depth can make the answer true.
  std::vector<OdDgElementId> path;
  EXPECT_TRUE(OdDgLineStyleDefTableRecord::leadsBackToPath(path, open(next).get(), db.get()));
  // A short chain is followed to its end.
  OdDgElementId shallow = addCompound({{kLsTypeLineCode, 0, addLineCode(1.0).getHandle(), 0.0}});
  // Five nested compounds must still be followed to the end, so the depth limit has to lie above
  // this chain and below the one of 41.
  for (int i = 0; i < 4; ++i)
    shallow = addCompound({{kLsTypeCompound, 0, shallow.getHandle(), 0.0}});
  EXPECT_FALSE(OdDgLineStyleDefTableRecord::leadsBackToPath(path, open(shallow).get(), db.get()));
}

// By id: a definition is rescaled with what it refers to; no id, or an
// element that is no definition, changes nothing.
TEST_F(LineStyleDefinitionTree, RescalingByIdTakesOnlyADefinition)
{
  const OdDgElementId code = addLineCode(1.5);
  rescaleLineStyleDefinition(OdDgElementId(), 2.0);
  // The table's id is valid and names a real element, so this call tests the kind of element,
  // unlike the null id before it.
  rescaleLineStyleDefinition(definitions->elementId(), 2.0);
  OdDgLineCodeStrokeInfo stroke;
  OdDgLineStyleResourcePtr r = open(code)->getResource();
  ASSERT_TRUE(static_cast<OdDgLineCodeResource&>(*r.get()).getStroke(0, stroke));
  EXPECT_DOUBLE_EQ(stroke.getLength(), 1.5);
  rescaleLineStyleDefinition(code, 2.0);
  r = open(code)->getResource();
  ASSERT_TRUE(static_cast<OdDgLineCodeResource&>(*r.get()).getStroke(0, stroke));
  // 1.5 * 2 = 3.0, so the by-id call does scale a definition and the unchanged length above was
  // not just a call without effect.
  EXPECT_DOUBLE_EQ(stroke.getLength(), 3.0);
}
