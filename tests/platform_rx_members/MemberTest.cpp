// Members built on first use, lookup by name through classes and boxes,
// scalar and indexed properties, sub-properties of elements, attributes.
#include <gtest/gtest.h>

#include <vector>

#include "../platform_rx_values/ErrorCodeOf.h"
#include "OdRxAttribute.h"
#include "OdRxClass.h"
#include "OdRxDictionary.h"
#include "OdRxProperty.h"
#include "OdRxValueType.h"

namespace
{
// A list of numbers as a value type with one member, "Items", whose
// elements are points with "X" and "Y".
struct Pt
{
  double x;
  double y;
};

class PtType : public OdRxValueTypePOD<Pt>
{
public:
  PtType(OdRxMembersConstructorFn cons) : OdRxValueTypePOD<Pt>(OdString("RxTestPt"), cons) {}
  OdString subToString(const void*, StringFormat) const override { return OdString("pt"); }
};

// Counts the runs of buildPtMembers, so a test can see that the members are not built again.
int g_ptBuilds = 0;
// Set in SetUpTestSuite. Desc<Pt>::value() dereferences it, so nothing may ask for the type of a
// Pt before that.
PtType* g_ptType = nullptr;

// One class serves both coordinates. It works on a boxed point: an object that is no box gives
// eNotApplicable, a box holding something else gives eNotThatKindOfClass.
class PtCoordProperty : public OdRxProperty
{
public:
  bool isX = true;

protected:
  OdResult subGetValue(const OdRxObject* o, OdRxValue& value) const override
  {
    OdRxBoxedValuePtr box = OdRxBoxedValue::cast(o);
    if (!box)
      return eNotApplicable;
    const Pt* p = rxvalue_cast<Pt>(box->value());
    if (!p)
      return eNotThatKindOfClass;
    value = OdRxValue(isX ? p->x : p->y);
    return eOk;
  }
  OdResult subSetValue(OdRxObject* o, const OdRxValue& value) const override
  {
    OdRxBoxedValuePtr box = OdRxBoxedValue::cast(o);
    if (!box)
      return eNotApplicable;
    // Points into the box's own value, so the assignment below changes the boxed point in place.
    Pt* p = rxvalue_cast<Pt>(box->value());
    // Succeeds for a double only; an OdInt32 of 5 is not converted but refused, and the point
    // stays as it was.
    const double* d = rxvalue_cast<double>(&value);
    if (!p || !d)
      return eNotThatKindOfClass;
    (isX ? p->x : p->y) = *d;
    return eOk;
  }
};

void buildPtMembers(OdRxMembersBuilder& builder, void*)
{
  ++g_ptBuilds;
  // The order of adding is the order of the collection: X gets index 0 and Y index 1, which
  // BuiltOnceOnFirstUse relies on.
  for (bool x : {true, false})
  {
    OdSmartPtr<PtCoordProperty> p = OdRxObjectImpl<PtCoordProperty>::createObject();
    p->isX = x;
    p->init(OdString(x ? "X" : "Y"), &OdRxValueType::Desc<double>::value(), builder.owner());
    builder.add(p.get());
  }
}
} // namespace

// Has to stand outside the unnamed namespace, because a member template is specialized in a
// namespace enclosing its class, and ahead of the code that wraps a Pt in an OdRxValue.
template <> struct OdRxValueType::Desc<Pt>
{
  static const OdRxValueType& value() { return *g_ptType; }
};

namespace
{
// An object holding points, with the indexed property "Items".
class Holder : public OdRxObject
{
public:
  static OdRxClass* s_class;
  OdRxClass* isA() const override { return s_class; }
  // Tries this class first and falls back to the base, so a cast to either one works.
  OdRxObject* queryX(const OdRxClass* c) const override
  {
    OdRxObject* r = odrxQueryXOwn(this, s_class, c);
    return r ? r : OdRxObject::queryX(c);
  }
  std::vector<Pt> items;
};
OdRxClass* Holder::s_class = nullptr;

class ItemsProperty : public OdRxIndexedProperty
{
protected:
  // Compares the class exactly, so an object of a class derived from Holder is not accepted. Null
  // is allowed and gives null, which the callers turn into eNotApplicable.
  const Holder* holder(const OdRxObject* o) const { return o && o->isA() == Holder::s_class ? static_cast<const Holder*>(o) : nullptr; }
  OdResult subTryGetCount(const OdRxObject* o, int& count) const override
  {
    if (!holder(o))
      return eNotApplicable;
    count = static_cast<int>(holder(o)->items.size());
    return eOk;
  }
  OdResult subGetValue(const OdRxObject* o, int i, OdRxValue& v) const override
  {
    const Holder* h = holder(o);
    if (!h)
      return eNotApplicable;
    // Must come before the cast to size_t, which would turn a negative index into a huge one.
    if (i < 0 || i >= static_cast<int>(h->items.size()))
      return eInvalidIndex;
    v = OdRxValue(h->items[static_cast<std::size_t>(i)]);
    return eOk;
  }
  OdResult subSetValue(OdRxObject* o, int i, const OdRxValue& v) const override
  {
    Holder* h = const_cast<Holder*>(holder(o));
    if (!h)
      return eNotApplicable;
    if (i < 0 || i >= static_cast<int>(h->items.size()))
      return eInvalidIndex;
    // Takes whole points only; changing one coordinate is left to the sub-property, which combines
    // this property with X or Y.
    const Pt* p = rxvalue_cast<Pt>(&v);
    if (!p)
      return eNotThatKindOfClass;
    h->items[static_cast<std::size_t>(i)] = *p;
    return eOk;
  }
};

void buildHolderMembers(OdRxMembersBuilder& builder, void*)
{
  OdSmartPtr<ItemsProperty> items = OdRxObjectImpl<ItemsProperty>::createObject();
  items->init(OdString("Items"), g_ptType, builder.owner());
  builder.add(items.get());
}

class Members : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    // The value type comes first because buildHolderMembers hands it to "Items" as the element
    // type. TearDownTestSuite goes the other way round, removing the class before the type its
    // property refers to.
    g_ptType = new PtType(&buildPtMembers);
    Holder::s_class = odrxCreateClass(OdString("RxTestHolder"), OdRxObject::desc(), nullptr, 0, 0, 0, OdString(),
                                      OdString(), nullptr, 0, &buildHolderMembers, nullptr);
  }
  static void TearDownTestSuite()
  {
    odrxDeleteClass(Holder::s_class);
    odrxReleaseValueType(g_ptType);
  }
};
} // namespace

TEST_F(Members, BuiltOnceOnFirstUse)
{
  // Another test of the suite may already have built the members, so the count is compared with
  // its value here: it may grow by one or not at all.
  const int before = g_ptBuilds;
  const OdRxMemberCollection* m = g_ptType->members();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(g_ptType->members(), m);
  EXPECT_LE(g_ptBuilds, before + 1);
  ASSERT_EQ(m->count(), 2);
  EXPECT_EQ(m->getAt(0)->name(), OdString("X"));
  EXPECT_EQ(m->getAt(1)->owner(), g_ptType);
  EXPECT_EQ(m->find(OdString("Z")), nullptr);
  // A wrong index throws, and codeOf turns the exception into its code, while an unknown name just
  // gives null.
  EXPECT_EQ(codeOf([&] { m->getAt(2); }), eInvalidIndex);
  // Types without a member constructor have no members.
  EXPECT_EQ(OdRxValueType::Desc<double>::value().members(), nullptr);
}

TEST_F(Members, LookupThroughBoxesAndClassChains)
{
  OdRxMemberQueryEngine* engine = OdRxMemberQueryEngine::theEngine();
  Pt p{1.0, 2.0};
  OdRxBoxedValuePtr box = OdRxBoxedValue::newBoxedValue(OdRxValue(p));
  OdRxMemberPtr y = engine->find(box.get(), OdString("Y"));
  ASSERT_FALSE(y.isNull());
  OdRxPropertyPtr yp = OdRxProperty::cast(y.get());
  ASSERT_FALSE(yp.isNull());
  OdRxValue v;
  ASSERT_EQ(yp->getValue(box.get(), v), eOk);
  EXPECT_EQ(*rxvalue_cast<double>(&v), 2.0);
  ASSERT_EQ(yp->setValue(box.get(), OdRxValue(5.0)), eOk);
  EXPECT_EQ(rxvalue_cast<Pt>(box->value())->y, 5.0);
  // The value type must match exactly, so an integer is refused although it would fit into a
  // double.
  EXPECT_EQ(yp->setValue(box.get(), OdRxValue(OdInt32(5))), eNotThatKindOfClass);

  OdRxObjectImpl<Holder> holder;
  // The holder lives on the stack, so smart pointers to it must not drop the last reference and
  // delete it. This extra one is given back at the end of the test.
  holder.addRef();
  EXPECT_FALSE(engine->find(&holder, OdString("Items")).isNull());
  // X belongs to the elements of "Items", not to the holder, and the lookup does not descend into
  // them.
  EXPECT_TRUE(engine->find(&holder, OdString("X")).isNull());
  EXPECT_TRUE(engine->find(nullptr, OdString("Items")).isNull());
  // A box whose context is the holder still shows its own type's members.
  OdRxBoxedValuePtr inContext = OdRxBoxedValue::newBoxedValue(OdRxValue(p), &holder);
  EXPECT_TRUE(engine->find(inContext.get(), OdString("Items")).isNull());
  EXPECT_FALSE(engine->find(inContext.get(), OdString("X")).isNull());
  // The box was made with the holder as its context, so it is let go before the holder's extra
  // reference.
  inContext.release();
  holder.release();
}

TEST_F(Members, SubPropertyReadsAndWritesElementsByPosition)
{
  // kOdRxAttach takes over the reference the new object starts with instead of adding one, so the
  // holder is freed together with this pointer.
  OdSmartPtr<OdRxObjectImpl<Holder>> holder(new OdRxObjectImpl<Holder>, kOdRxAttach);
  holder->items = {{1, 2}, {3, 4}};
  const OdRxIndexedProperty* items =
    static_cast<const OdRxIndexedProperty*>(Holder::s_class->members()->find(OdString("Items")));
  const OdRxProperty* x = static_cast<const OdRxProperty*>(g_ptType->members()->find(OdString("X")));
  // Joins the list property and the member of its elements. Name and type come from X, the owner
  // is "Items", and the count is that of the list.
  OdSmartPtr<OdRxSubPropertyOfIndexedProperty> sub = OdRxSubPropertyOfIndexedProperty::createObject(items, x);
  EXPECT_EQ(sub->name(), OdString("X"));
  EXPECT_EQ(sub->owner(), items);
  EXPECT_EQ(&sub->type(), &OdRxValueType::Desc<double>::value());

  int count = 0;
  ASSERT_EQ(sub->tryGetCount(holder.get(), count), eOk);
  EXPECT_EQ(count, 2);
  OdRxValue v;
  // Element 1 is {3, 4}, so its X is 3.
  ASSERT_EQ(sub->getValue(holder.get(), 1, v), eOk);
  EXPECT_EQ(*rxvalue_cast<double>(&v), 3.0);
  // "Items" stores whole points and X works on a boxed one, so the write has to take {1, 2} out,
  // change it and put {9, 2} back. The unchanged y shows that the rest of the element survives.
  ASSERT_EQ(sub->setValue(holder.get(), 0, OdRxValue(9.0)), eOk);
  EXPECT_EQ(holder->items[0].x, 9.0);
  EXPECT_EQ(holder->items[0].y, 2.0);
  // Refusals of the collection or of the member come back unchanged.
  EXPECT_EQ(sub->getValue(holder.get(), 2, v), eInvalidIndex);
  // A bool is no double, so X refuses it and the element keeps its 9.
  EXPECT_EQ(sub->setValue(holder.get(), 0, OdRxValue(true)), eNotThatKindOfClass);
  EXPECT_EQ(holder->items[0].x, 9.0);
  EXPECT_EQ(sub->insertValue(holder.get(), 0, OdRxValue(1.0)), eNotApplicable);
  // Without an object, holder() gives null and "Items" answers eNotApplicable.
  EXPECT_EQ(sub->getValue(nullptr, 0, v), eNotApplicable);
  EXPECT_EQ(codeOf([&] { OdRxSubPropertyOfIndexedProperty::createObject(nullptr, x); }), eInvalidInput);
}

TEST(RxAttributes, OnePerClassReplacedOnAdd)
{
  OdRxAttributeCollection c;
  EXPECT_EQ(c.add(nullptr), eInvalidInput);
  OdRxAttributePtr a = OdRxTypePromotionAttribute::createObject(OdString("A;B"));
  OdRxAttributePtr r = OdRxRefersToAttribute::createObject(OdString("/ColorPalette"));
  ASSERT_EQ(c.add(a.get()), eOk);
  ASSERT_EQ(c.add(r.get()), eOk);
  EXPECT_EQ(c.count(), 2);
  OdRxAttributePtr a2 = OdRxTypePromotionAttribute::createObject(OdString("C"));
  // Has the same class as the first attribute, so "C" takes the place of "A;B" and the count stays
  // at 2.
  ASSERT_EQ(c.add(a2.get()), eOk);
  EXPECT_EQ(c.count(), 2);
  const OdRxAttribute* got = c.get(OdRxTypePromotionAttribute::desc());
  ASSERT_NE(got, nullptr);
  // The lookup was by this very class, which is what makes the static_cast valid.
  EXPECT_EQ(static_cast<const OdRxTypePromotionAttribute*>(got)->getProperties(), OdString("C"));
  EXPECT_EQ(static_cast<const OdRxRefersToAttribute*>(c.get(OdRxRefersToAttribute::desc()))->getPath(),
            OdString("/ColorPalette"));
  EXPECT_EQ(c.get(OdRxDisplayAsAttribute::desc()), nullptr);
  EXPECT_EQ(codeOf([&] { c.getAt(2); }), eInvalidIndex);

  EXPECT_TRUE(OdRxHierarchyLevelAttribute::desc()->isDerivedFrom(OdRxAttribute::desc()));
  OdRxAttributePtr h = OdRxHierarchyLevelAttribute::createObject(OdString("Entity"));
  EXPECT_EQ(static_cast<const OdRxHierarchyLevelAttribute*>(h.get())->levelOfValue(OdRxValue(1.0)),
            OdString("Entity"));
}
