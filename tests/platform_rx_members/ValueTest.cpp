// Typed values and value types: copies, references, text, equality, the
// class dictionary entry of a type, enumerations and boxes.
#include <gtest/gtest.h>

#include <functional>

#include "../platform_rx_values/ErrorCodeOf.h"
#include "OdRxDictionary.h"
#include "OdRxValueType.h"

namespace
{
struct Pair
{
  OdInt32 a;
  OdInt32 b;
};

class PairType : public OdRxValueTypePOD<Pair>
{
public:
  explicit PairType(const char* name) : OdRxValueTypePOD<Pair>(OdString(name)) {}
  OdString subToString(const void* instance, StringFormat) const override
  {
    if (!instance)
      throw OdError("Empty value instance");
    const Pair* p = static_cast<const Pair*>(instance);
    OdString s;
    s.format(L"%d/%d", p->a, p->b);
    return s;
  }
};

// A made-on-request type as a module would keep one.
PairType* makePairType(const char* name)
{
  return new PairType(name);
}
} // namespace

TEST(RxValue, PlainValuesCopyCompareAndPrint)
{
  OdRxValue d(2.5);
  OdRxValue i(OdInt32(-7));
  OdRxValue b(true);
  EXPECT_EQ(&d.type(), &OdRxValueType::Desc<double>::value());
  ASSERT_NE(rxvalue_cast<double>(&d), nullptr);
  EXPECT_EQ(*rxvalue_cast<double>(&d), 2.5);
  // Another type's cast answers null rather than reinterpreting bytes.
  EXPECT_EQ(rxvalue_cast<OdInt32>(&d), nullptr);
  EXPECT_EQ(rxvalue_cast<double>(static_cast<OdRxValue*>(nullptr)), nullptr);
  EXPECT_EQ(i.toString(), OdString("-7"));
  EXPECT_EQ(b.toString(), OdString("true"));
  EXPECT_EQ(OdRxValue(0.1).toString(), OdString("0.10000000000000001"));

  OdRxValue copy(d);
  *rxvalue_cast<double>(&copy) = 4.0;
  EXPECT_EQ(*rxvalue_cast<double>(&d), 2.5);
  EXPECT_TRUE(OdRxValue(2.5) == d);
  EXPECT_FALSE(copy == d);
  // The same bits under two types are two different values.
  EXPECT_FALSE(OdRxValue(OdInt32(1)) == OdRxValue(OdUInt32(1)));
}

TEST(RxValue, EmptyValue)
{
  OdRxValue v;
  EXPECT_TRUE(v.isEmpty());
  EXPECT_TRUE(v == OdRxValue::empty());
  EXPECT_FALSE(OdRxValue(0.0) == OdRxValue::empty());
  v = OdRxValue(1.0);
  EXPECT_FALSE(v.isEmpty());
  v = OdRxValue::empty();
  EXPECT_TRUE(v.isEmpty());
}

TEST(RxValue, NonBlittableValuesOwnOrReferToTheirInstance)
{
  OdString text("Walls");
  OdRxValue owned(text);
  OdString* inValue = rxvalue_cast<OdString>(&owned);
  ASSERT_NE(inValue, nullptr);
  EXPECT_NE(inValue, &text);
  *inValue = OdString("Doors");
  EXPECT_EQ(text, OdString("Walls"));

  OdRxValue copied = owned;
  *rxvalue_cast<OdString>(&copied) = OdString("Roof");
  EXPECT_EQ(*rxvalue_cast<OdString>(&owned), OdString("Doors"));

  // A reference reaches the caller's instance, and so do its copies.
  OdRxValue ref = OdRxValue::referTo(OdRxValueType::Desc<OdString>::value(), &text);
  OdRxValue refCopy = ref;
  *rxvalue_cast<OdString>(&refCopy) = OdString("Floor");
  EXPECT_EQ(text, OdString("Floor"));

  // Without an instance: no cast, and its text is an error, not a crash.
  OdRxValue none = OdRxValue::referTo(OdRxValueType::Desc<OdString>::value(), nullptr);
  EXPECT_EQ(rxvalue_cast<OdString>(&none), nullptr);
  try
  {
    none.toString();
    FAIL() << "text of a value without instance";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.description(), OdString("Empty value instance"));
  }

  // Assigning over an owned instance frees it (ASan watches this).
  owned = OdRxValue(3.0);
  EXPECT_EQ(*rxvalue_cast<double>(&owned), 3.0);
  OdRxValue def = OdRxValueType::Desc<OdString>::value().createValue();
  ASSERT_NE(rxvalue_cast<OdString>(&def), nullptr);
  EXPECT_TRUE(rxvalue_cast<OdString>(&def)->isEmpty());
}

TEST(RxValueType, LivesInTheClassDictionaryUntilReleased)
{
  PairType* type = makePairType("RxTestPair");
  OdRxDictionaryPtr dict = odrxClassDictionary();
  EXPECT_EQ(dict->getAt(OdString("RxTestPair")).get(), type);
  EXPECT_EQ(type->size(), sizeof(Pair));
  EXPECT_EQ(type->name(), OdString("RxTestPair"));
  EXPECT_EQ(type->myParent(), OdRxObject::desc());

  // A second type under the name is refused and the first stays.
  EXPECT_EQ(codeOf([] { makePairType("RxTestPair"); }), eExtendedError);
  EXPECT_EQ(dict->getAt(OdString("RxTestPair")).get(), type);

  Pair p{3, 4};
  OdRxValue v(*type, &p);
  EXPECT_EQ(v.toString(), OdString("3/4"));
  Pair q{3, 4};
  EXPECT_TRUE(v == OdRxValue(*type, &q));
  q.b = 5;
  EXPECT_FALSE(v == OdRxValue(*type, &q));
  OdRxValue zero = type->createValue();
  EXPECT_EQ(zero.toString(), OdString("0/0"));

  odrxReleaseValueType(type);
  EXPECT_FALSE(dict->has(OdString("RxTestPair")));
  odrxReleaseValueType(nullptr);
}

TEST(RxValueType, ReleaseLeavesAnotherObjectUnderTheNameAlone)
{
  PairType* type = makePairType("RxTestPair2");
  OdRxDictionaryPtr dict = odrxClassDictionary();
  OdRxObjectPtr other = OdRxBoxedValue::newBoxedValue(OdRxValue(1.0));
  dict->putAt(OdString("RxTestPair2"), other.get());
  odrxReleaseValueType(type);
  EXPECT_EQ(dict->getAt(OdString("RxTestPair2")).get(), other.get());
  dict->remove(OdString("RxTestPair2"));
}

namespace
{
enum Shade
{
  kLight = 1,
  kDark = 2
};
} // namespace

TEST(RxEnumType, TagsTextAndRange)
{
  auto* type = new OdRxEnumType<Shade>(OdString("RxTestShade"));
  type->append(OdString("kLight"), 1);
  type->append(OdString("kDark"), 2);
  type->append(OdString("kNone"), -1);
  const IOdRxEnumeration* e = type->enumeration();
  ASSERT_EQ(e, static_cast<const IOdRxEnumeration*>(type));
  ASSERT_EQ(e->count(), 3);
  EXPECT_EQ(e->getAt(1).name(), OdString("kDark"));
  EXPECT_EQ(&e->getAt(1).type(), type);
  EXPECT_EQ(e->getAt(1).owner(), type);
  EXPECT_EQ(e->getAt(2).value().toString(), OdString("-1"));
  // Text is the number whatever the format, also between tags.
  OdInt32 seven = 7;
  EXPECT_EQ(OdRxValue(*type, &seven).toString(OdRxValueType::kStringFormatLocal), OdString("7"));
  OdInt32 one = 1;
  EXPECT_TRUE(e->getAt(0).value() == OdRxValue(*type, &one));
  EXPECT_FALSE(e->getAt(1).value() == OdRxValue(*type, &one));
  for (int bad : {3, -1, 100})
    EXPECT_EQ(codeOf([&] { e->getAt(bad); }), eInvalidIndex) << bad;
  odrxReleaseValueType(type);
}

TEST(RxBoxedValue, AnswersForItselfThenForItsContext)
{
  OdRxBoxedValuePtr inner = OdRxBoxedValue::newBoxedValue(OdRxValue(1.0));
  OdRxBoxedValuePtr outer = OdRxBoxedValue::newBoxedValue(OdRxValue(2.0), inner.get());
  EXPECT_EQ(OdRxBoxedValue::cast(outer.get()).get(), outer.get());
  EXPECT_EQ(outer->context(), inner.get());
  EXPECT_TRUE(outer->isKindOf(OdRxObject::desc()));
  // A class neither knows: null, not a throw.
  EXPECT_EQ(outer->queryX(OdRxClass::desc()), nullptr);
  EXPECT_EQ(*rxvalue_cast<double>(outer->value()), 2.0);
}

namespace
{
class TextType : public OdRxNonBlittableType<OdString>
{
public:
  TextType() : OdRxNonBlittableType<OdString>(OdString("RxTestText")) {}
  OdString subToString(const void* instance, StringFormat) const override
  {
    return *static_cast<const OdString*>(instance);
  }
  bool subEqualTo(const void* a, const void* b) const override
  {
    return *static_cast<const OdString*>(a) == *static_cast<const OdString*>(b);
  }
};
} // namespace

TEST(RxValueType, OwnedInstancesKeepTheirTypeAfterItsRelease)
{
  TextType* type = new TextType();
  OdString text("kept");
  OdRxValue owned(*type, &text);
  OdRxValue copy = owned;
  EXPECT_EQ(type->numRefs(), 4); // maker, dictionary, two values
  odrxReleaseValueType(type);
  EXPECT_FALSE(odrxClassDictionary()->has(OdString("RxTestText")));
  // The values still read and are destroyed through their type (ASan
  // watches the destruction).
  EXPECT_EQ(copy.toString(), OdString("kept"));
  owned = OdRxValue(1.0);
  EXPECT_EQ(copy.toString(), OdString("kept"));
}
