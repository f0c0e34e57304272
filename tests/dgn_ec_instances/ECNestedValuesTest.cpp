/*
 * Tests how property values take, copy and let go of the class instances they hold, how values
 * compare, and how accessors and typed constructors map to a stored kind. The ownership tests
 * build a small instance, put it into one or more values, and ask after each step whether it is
 * still free. Pointer equality shows that an instance was taken as it is, pointer inequality that
 * it was copied. Two tests build instances that hold themselves, to check that copying and
 * comparing them come to an end, and they undo the loops before they finish. Equality, hex text
 * and constructors are checked from tables of cases.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "OdError.h"
#include "elements/DgECInstance.h"
#include "elements/DgECVariant.h"
#include "elements/DgItemTypes.h"

namespace
{
typedef OdDgECPropertyInstance P;

// Each call makes a separate instance that no value holds yet, so the first value given it can
// take it without a copy. Two results differ just in the stored Red number, which makes colour(1)
// and colour(1) equal in content but distinct as pointers.
OdDgECClassInstancePtr colour(OdInt32 red)
{
  OdDgECClassInstancePtr i = odDgCreateECClassInstance(OdString("Shop"), OdString("01.00"), OdString("Colour"));
  P v(OdString("Red"));
  v.setInt32(red);
  i->setPropertyValue(v);
  return i;
}
} // namespace

TEST(ECNestedValues, AFreeInstanceIsHeldItselfAHeldOneIsCopied)
{
  OdDgECClassInstancePtr c = colour(5);
  // Ownership is asked for before the first setter, since that setter ends the free state. The
  // local pointer c does not count as an owner: the instance is free while c refers to it.
  ASSERT_TRUE(odDgIsECClassInstanceFree(c.get()));
  P first(OdString("Fill"));
  first.setClassInstance(c);
  EXPECT_EQ(first.getType(), P::kClassInstance);
  EXPECT_EQ(first.getClassInstance(), c) << "free: taken as it is";
  EXPECT_FALSE(odDgIsECClassInstanceFree(c.get()));

  P second(OdString("Line"));
  second.setClassInstance(c);
  ASSERT_TRUE(second.getClassInstance());
  EXPECT_NE(second.getClassInstance(), c) << "held by another owner: copied";
  EXPECT_EQ(first.getClassInstance(), c);
  EXPECT_FALSE(odDgIsECClassInstanceFree(c.get())) << "the first owner still holds it";
  // The names differ, "Fill" against "Line", so the false argument is needed here to leave names
  // out. What remains is the instance and its copy, both with Red 5.
  EXPECT_TRUE(first.isEqual(second, false));

  // Setting the held instance again keeps it; another kind lets it go.
  first.setClassInstance(first.getClassInstance());
  EXPECT_EQ(first.getClassInstance(), c);
  // Storing a number changes the kind, and the hold on the instance ends with it. The instance
  // lives on through c, so its state can still be asked, and the getter of the old kind now
  // answers null.
  first.setInt32(3);
  EXPECT_TRUE(odDgIsECClassInstanceFree(c.get()));
  EXPECT_FALSE(first.getClassInstance());

  // A value going away lets its instance go too.
  OdDgECClassInstancePtr kept = second.getClassInstance();
  {
    // Moving hands the held instance over instead of copying it, so the pointer stays the same.
    // The inner block ends the life of the new owner, while kept keeps the instance alive for the
    // check after it.
    P scoped = std::move(second);
    EXPECT_EQ(scoped.getClassInstance(), kept);
    EXPECT_FALSE(odDgIsECClassInstanceFree(kept.get()));
  }
  EXPECT_TRUE(odDgIsECClassInstanceFree(kept.get()));

  P none(OdString("None"));
  // A null instance still sets the kind. A reader must therefore test the pointer as well as the
  // type before using the instance.
  none.setClassInstance(OdDgECClassInstancePtr());
  EXPECT_EQ(none.getType(), P::kClassInstance);
  EXPECT_FALSE(none.getClassInstance());
  EXPECT_TRUE(odDgIsECClassInstanceFree(nullptr));
}

TEST(ECNestedValues, ArraysTakeEachEntryOnceAndKeepNulls)
{
  OdDgECClassInstancePtr a = colour(1), b = colour(2);
  P v(OdString("Colours"));
  // Entries are taken in order. The first a is free and is taken, which makes the second a an
  // already held instance that has to be copied; b is free and is taken. The list ends up with
  // three distinct instances.
  ASSERT_TRUE(v.setClassInstanceArray({a, a, b}));
  const std::vector<OdDgECClassInstancePtr> held = v.getClassInstanceArray();
  ASSERT_EQ(held.size(), 3u);
  EXPECT_EQ(held[0], a);
  EXPECT_NE(held[1], a) << "the second time it is already held";
  EXPECT_EQ(held[2], b);
  for (const OdDgECClassInstancePtr& i : held)
    EXPECT_FALSE(odDgIsECClassInstanceFree(i.get()));

  // A null entry is kept in its place; the entries held before are let go.
  OdDgECClassInstancePtr nine = colour(9);
  // The value already holds b when this call is made, yet the same pointer comes back below. An
  // entry held by the very value being set is thus kept and not copied, unlike one held by another
  // value. Since a is not in the new list, it becomes free.
  ASSERT_TRUE(v.setClassInstanceArray({nine, OdDgECClassInstancePtr(), b}));
  const std::vector<OdDgECClassInstancePtr> withNull = v.getClassInstanceArray();
  ASSERT_EQ(withNull.size(), 3u);
  EXPECT_EQ(withNull[0], nine);
  EXPECT_FALSE(withNull[1]);
  EXPECT_EQ(withNull[2], b);
  EXPECT_TRUE(odDgIsECClassInstanceFree(a.get()));
  // The list {nine, null, b} has three entries but its copy has two, so an index into the original
  // need not match the same index in the copy.
  P copy(v);
  ASSERT_EQ(copy.getClassInstanceArray().size(), 2u) << "a copy skips the null entry";

  ASSERT_TRUE(v.setClassInstanceArray({b}));
  EXPECT_TRUE(odDgIsECClassInstanceFree(nine.get())) << "entries not given again are let go";
  EXPECT_EQ(v.getClassInstanceArray().front(), b);
  EXPECT_FALSE(odDgIsECClassInstanceFree(b.get()));
  // The single-instance getter answers null for an array value, even when the array has exactly
  // one entry.
  EXPECT_TRUE(v.getClassInstance() == nullptr);
}

TEST(ECNestedValues, CopiesHoldTheirOwnEqualInstances)
{
  OdDgECClassInstancePtr c = colour(7);
  P v(OdString("Fill"));
  v.setClassInstance(c);
  // The original goes on holding its instance, so the copy needs one of its own. The name is
  // copied too, which is why the comparison below can include names.
  P copy(v);
  ASSERT_TRUE(copy.getClassInstance());
  EXPECT_NE(copy.getClassInstance(), c);
  EXPECT_FALSE(odDgIsECClassInstanceFree(copy.getClassInstance().get())) << "the copy owns its instance";
  EXPECT_TRUE(copy.isEqual(v, true));

  P arrays(OdString("Many"));
  arrays.setClassInstanceArray({colour(1), colour(2)});
  P assigned(OdString("Other"));
  assigned.setClassInstance(colour(3));
  // This extra pointer keeps the old instance alive past the assignment, so that its ownership can
  // be asked about afterwards.
  OdDgECClassInstancePtr before = assigned.getClassInstance();
  // Assignment replaces the name along with the content: "Other" becomes "Many". The kind changes
  // from a single instance to an array, and the entries are copies of those in the source.
  assigned = arrays;
  EXPECT_TRUE(odDgIsECClassInstanceFree(before.get())) << "assignment lets the old instance go";
  EXPECT_EQ(assigned.getName(), OdString("Many"));
  EXPECT_TRUE(assigned.isEqual(arrays, true));
  EXPECT_NE(assigned.getClassInstanceArray()[0], arrays.getClassInstanceArray()[0]);

  // A change to the copy's instance does not reach the original's.
  P red(OdString("Red"));
  red.setInt32(99);
  // The getter answers the held instance itself, so this edit changes the value in place. The copy
  // then has Red 99 while the original keeps 7.
  copy.getClassInstance()->setPropertyValue(red);
  EXPECT_FALSE(copy.isEqual(v, true));
  EXPECT_EQ(c->getPropertyValue(OdString("Red")).getInt32(), 7);
}

TEST(ECNestedValues, EqualityByKindAndContent)
{
  struct Case
  {
    const char* what;
    // These two functions fill a pair of fresh values, one each. Building the instances inside
    // them gives every value a free instance of its own.
    std::function<void(P&)> a, b;
    bool equal;
  };
  // Both blobs are two bytes long and differ in the second byte, 2 against 3, so comparing lengths
  // alone would wrongly call them equal. The table captures the blobs and arrays by reference, so
  // they have to be declared before it and outlive it.
  OdBinaryData x, y;
  x.append(1);
  x.append(2);
  y.append(1);
  y.append(3);
  OdArray<OdBinaryData> xs, ys;
  xs.append(x);
  ys.append(y);
  const std::vector<Case> cases = {
    {"empty", [](P&) {}, [](P&) {}, true},
    {"16 and 32 bits", [](P& p) { p.setShort(4); }, [](P& p) { p.setInt32(4); }, false},
    {"doubles", [](P& p) { p.setDouble(0.5); }, [](P& p) { p.setDouble(0.5); }, true},
    {"not a number", [](P& p) { p.setDouble(std::nan("")); }, [](P& p) { p.setDouble(std::nan("")); }, false},
    {"points in tolerance", [](P& p) { p.setPoint(OdGePoint3d(1, 2, 3)); },
     [](P& p) { p.setPoint(OdGePoint3d(1, 2, 3 + 1e-12)); }, true},
    {"points apart", [](P& p) { p.setPoint(OdGePoint3d(1, 2, 3)); }, [](P& p) { p.setPoint(OdGePoint3d(1, 2, 4)); },
     false},
    {"binary by bytes", [&](P& p) { p.setBinary(x); }, [&](P& p) { p.setBinary(y); }, false},
    {"same binary", [&](P& p) { p.setBinary(x); }, [&](P& p) { p.setBinary(x); }, true},
    {"binary arrays by bytes", [&](P& p) { p.setBinaryArray(xs); }, [&](P& p) { p.setBinaryArray(ys); }, false},
    {"strings exactly", [](P& p) { p.setString(OdString("a")); }, [](P& p) { p.setString(OdString("A")); }, false},
    {"int arrays", [](P& p) { p.setInt32Array(OdArray<OdInt32>{1, 2}); },
     [](P& p) { p.setInt32Array(OdArray<OdInt32>{1, 2}); }, true},
    {"array lengths", [](P& p) { p.setInt32Array(OdArray<OdInt32>{1, 2}); },
     [](P& p) { p.setInt32Array(OdArray<OdInt32>{1}); }, false},
    {"struct values", [](P& p) { p.setClassInstance(colour(1)); }, [](P& p) { p.setClassInstance(colour(1)); }, true},
    {"struct values differ", [](P& p) { p.setClassInstance(colour(1)); }, [](P& p) { p.setClassInstance(colour(2)); },
     false},
    {"two missing structs", [](P& p) { p.setClassInstanceKind(false); }, [](P& p) { p.setClassInstanceKind(false); },
     true},
    {"one missing struct", [](P& p) { p.setClassInstanceKind(false); }, [](P& p) { p.setClassInstance(colour(1)); },
     false},
    {"struct arrays", [](P& p) { p.setClassInstanceArray({colour(1), colour(2)}); },
     [](P& p) { p.setClassInstanceArray({colour(1), colour(2)}); }, true},
    {"struct array order", [](P& p) { p.setClassInstanceArray({colour(1), colour(2)}); },
     [](P& p) { p.setClassInstanceArray({colour(2), colour(1)}); }, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // Both values get the same name, so the strict comparison with names is decided by kind and
    // content alone.
    P a(OdString("v")), b(OdString("v"));
    c.a(a);
    c.b(b);
    EXPECT_EQ(a.isEqual(b, true), c.equal);
    // Asking in the other direction checks that the answer does not depend on which value is the
    // left side.
    EXPECT_EQ(b.isEqual(a, true), c.equal);
  }
  P named(OdString("one")), other(OdString("two"));
  named.setInt32(1);
  other.setInt32(1);
  EXPECT_FALSE(named.isEqual(other, true));
  EXPECT_TRUE(named.isEqual(other, false));
}

TEST(ECNestedValues, SecondViewsShareTheStoredValue)
{
  P v;
  EXPECT_TRUE(v.isNull());
  // Signed and unsigned views of a width share one kind and one bit pattern. 65535 has all 16 bits
  // set, which reads as -1 when signed, and the type stays the plain short kind.
  v.setUInt16(65535);
  EXPECT_EQ(v.getInt16(), -1);
  EXPECT_EQ(v.getType(), P::kShort);
  v.setUnsignedByte(255);
  EXPECT_EQ(v.getSignedByte(), -1);
  v.setUInt32(0xFFFFFFFFu);
  EXPECT_EQ(v.getInt32(), -1);
  v.setUInt64(~0ull);
  EXPECT_EQ(v.getInt64(), -1);
  // The value holds 64 bits at this point. A getter of another width does not cut the number down
  // to its low 32 bits but answers 0, so a 0 alone does not tell which kind is stored.
  EXPECT_EQ(v.getUInt32(), 0u) << "another kind answers 0";

  v.setUInt16Array(OdArray<OdUInt16>{1, 65535});
  EXPECT_EQ(v.getType(), P::kShortArray);
  EXPECT_EQ(v.getShortArray()[1], -1);
  OdArray<OdUInt16> fresh = v.getUInt16Array();
  fresh[0] = 7;
  EXPECT_EQ(v.getUInt16Array()[0], 1) << "the unsigned view is a new array";
  v.setUInt64Array(OdArray<OdUInt64>{~0ull});
  EXPECT_EQ(v.getInt64Array()[0], -1);
  // This number is one above the largest signed 32-bit value, so it comes back unchanged only if
  // the bits survive the signed store.
  v.setUInt32Array(OdArray<OdUInt32>{0x80000000u});
  EXPECT_EQ(v.getUInt32Array()[0], 0x80000000u);

  const OdTimeStamp when(7, 4, 2021, 13, 14, 15, 160);
  v.setTimeStamp(when);
  EXPECT_EQ(v.getType(), P::kDateTime);
  EXPECT_TRUE(v.getTimeStamp() == when);
  // The kind is no longer a date, and the time-stamp getter answers a zero stamp instead of
  // failing.
  v.setInt32(1);
  EXPECT_TRUE(v.getTimeStamp().isZero());
}

TEST(ECNestedValues, BinaryHexText)
{
  struct Case
  {
    std::vector<OdUInt8> bytes;
    const char* text;
  };
  // A byte gives two upper-case digits, with the leading zero kept, as in 0A. Commas stand between
  // bytes and not after the last one, and no bytes give an empty text.
  const std::vector<Case> cases = {{{}, ""}, {{0x0A}, "0A"}, {{0x0A, 0xFF, 0x10}, "0A,FF,10"}};
  for (const Case& c : cases)
  {
    OdBinaryData data;
    for (OdUInt8 b : c.bytes)
      data.append(b);
    EXPECT_EQ(odDgBinaryToHexText(data), OdString(c.text));
  }
}

TEST(ECNestedValues, AnInstanceHoldingItselfStopsCopiesWithAnError)
{
  // A value edited in place can make a free instance hold itself.
  OdDgECClassInstancePtr loop = colour(1);
  P self(OdString("Self"));
  // The property is stored as a struct value without an instance first. That gives the instance a
  // slot which can be filled later, in place.
  self.setClassInstanceKind(false);
  loop->setPropertyValue(self);
  // Points at the stored value inside the instance and not at the local one, so the edits below
  // reach the instance's own property.
  P* inside = nullptr;
  for (P& v : loop->properties())
    if (v.getName() == OdString("Self"))
      inside = &v;
  ASSERT_TRUE(inside);
  // The instance is still free here, so it is taken as it is, and this closes the loop. Had
  // another value held it, a copy would have been stored and no loop would exist.
  inside->setClassInstance(loop);
  ASSERT_EQ(inside->getClassInstance(), loop);
  // Copying the value means copying its instance, which holds the same value again, and so on
  // without end. The copy gives up with an error instead.
  EXPECT_THROW({ P copy(*inside); }, OdError);
  EXPECT_THROW(loop->createCopy(), OdError);
  P holder(OdString("Holder"));
  EXPECT_THROW(holder.setClassInstance(loop), OdError) << "held, so it must be copied";
  // The failed setter leaves no instance behind in the target value.
  EXPECT_FALSE(holder.getClassInstance());
  // Breaking the loop lets the instance go.
  inside->setInt32(0);
  EXPECT_TRUE(odDgIsECClassInstanceFree(loop.get()));
  holder.setClassInstance(loop);
  EXPECT_EQ(holder.getClassInstance(), loop);
}

TEST(ECNestedValues, TypedConstructorsEncodeTheNameAndTakeTheKind)
{
  struct Case
  {
    const char* what;
    P value;
    P::ValueType type;
  };
  OdBinaryData bytes;
  bytes.append(7);
  // The argument type picks the kind, and unsigned types land in the kind of their signed twin.
  // The plain text literal matters because C++ would rather turn a character pointer into a bool
  // than into a string object, yet the result has to be a string value.
  const std::vector<Case> cases = {
    {"bool", P(OdString("a b"), true), P::kBool},
    {"byte", P(OdString("a b"), OdUInt8(200)), P::kByte},
    {"signed byte", P(OdString("a b"), OdInt8(-1)), P::kByte},
    {"int16", P(OdString("a b"), OdInt16(-2)), P::kShort},
    {"uint16", P(OdString("a b"), OdUInt16(65535)), P::kShort},
    {"int32", P(OdString("a b"), OdInt32(-3)), P::kInt32},
    {"uint32", P(OdString("a b"), OdUInt32(3)), P::kInt32},
    {"int64", P(OdString("a b"), OdInt64(-4)), P::kInt64},
    {"uint64", P(OdString("a b"), OdUInt64(4)), P::kInt64},
    {"double", P(OdString("a b"), 0.25), P::kDouble},
    {"string", P(OdString("a b"), OdString("x")), P::kString},
    {"text literal", P(OdString("a b"), "x"), P::kString},
    {"point", P(OdString("a b"), OdGePoint3d(1, 2, 3)), P::kPoint3d},
    {"time stamp", P(OdString("a b"), OdTimeStamp(1, 2, 2003, 4, 5, 6, 7)), P::kDateTime},
    {"binary", P(OdString("a b"), bytes), P::kBinary},
    {"struct", P(OdString("a b"), colour(1)), P::kClassInstance},
    {"int16 array", P(OdString("a b"), OdArray<OdInt16>{1}), P::kShortArray},
    {"uint16 array", P(OdString("a b"), OdArray<OdUInt16>{1}), P::kShortArray},
    {"int32 array", P(OdString("a b"), OdArray<OdInt32>{1}), P::kInt32Array},
    {"uint32 array", P(OdString("a b"), OdArray<OdUInt32>{1}), P::kInt32Array},
    {"int64 array", P(OdString("a b"), OdArray<OdInt64>{1}), P::kInt64Array},
    {"uint64 array", P(OdString("a b"), OdArray<OdUInt64>{1}), P::kInt64Array},
    {"double array", P(OdString("a b"), OdArray<double>{1.0}), P::kDoubleArray},
    {"string array", P(OdString("a b"), OdArray<OdString>{OdString("s")}), P::kStringArray},
    {"point array", P(OdString("a b"), OdArray<OdGePoint3d>{OdGePoint3d()}), P::kPoint3dArray},
    {"binary array", P(OdString("a b"), OdArray<OdBinaryData>{bytes}), P::kBinaryArray},
    {"struct array", P(OdString("a b"), std::vector<OdDgECClassInstancePtr>{colour(1)}), P::kClassInstanceArray},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // The space in "a b" is character 0020 in hex, which gives the encoded form expected here.
    EXPECT_EQ(c.value.getName(), OdString("a__x0020__b"));
    EXPECT_EQ(c.value.getType(), c.type);
  }
  EXPECT_EQ(P(OdString("n"), OdUInt16(65535)).getInt16(), -1);
  EXPECT_EQ(P(OdString("n"), OdInt8(-1)).getUnsignedByte(), 255);
  EXPECT_EQ(P(OdString("n"), "x").getString(), OdString("x"));
  const P nulls(OdString("n"), std::vector<OdDgECClassInstancePtr>{nullptr});
  EXPECT_EQ(nulls.getType(), P::kClassInstanceArray);
  ASSERT_EQ(nulls.getClassInstanceArray().size(), 1u);
  EXPECT_FALSE(nulls.getClassInstanceArray()[0]);
  EXPECT_EQ(P(OdString("raw name")).getName(), OdString("raw name")) << "readers' names stay as stored";
  P renamed(OdString("raw name"));
  renamed.setName(OdString("a b"));
  EXPECT_EQ(renamed.getName(), OdString("a__x0020__b")) << "a name given later is encoded too";
  renamed.setName(OdString("a__x0020__b"));
  EXPECT_EQ(renamed.getName(), OdString("a__x0020__b")) << "an encoded name stays as it is";
  // Unlike setName, this setter stores the text unchanged, so the space stays. Names already in
  // stored form belong here or in the one-argument constructor.
  renamed.setStoredName(OdString("c d"));
  EXPECT_EQ(renamed.getName(), OdString("c d"));
}

// Instances that hold themselves compare without end only in principle:
// the comparison stops at the nesting bound and answers unequal, and an
// instance is always equal to itself.
TEST(ECNestedValues, ComparingInstancesThatHoldThemselvesEnds)
{
  // The two lists run in parallel: the pointer at an index refers to the Self value stored inside
  // the loop at the same index.
  std::vector<OdDgECClassInstancePtr> loops;
  std::vector<P*> insides;
  for (int i = 0; i < 2; ++i)
  {
    OdDgECClassInstancePtr loop = colour(1);
    P self(OdString("Self"));
    self.setClassInstanceKind(false);
    loop->setPropertyValue(self);
    for (P& v : loop->properties())
      if (v.getName() == OdString("Self"))
        insides.push_back(&v);
    // Shows that this round found its Self value. Without the check, back() could refer to the
    // previous loop's value, or to nothing in the first round.
    ASSERT_EQ(insides.size(), loops.size() + 1);
    insides.back()->setClassInstance(loop);
    loops.push_back(loop);
  }
  // Both loops have Red 1 and a Self that leads back to the start, so no level ever shows a
  // difference. The unequal answer comes from the nesting bound, not from content.
  EXPECT_FALSE(loops[0]->isEqualInstance(*loops[1]));
  EXPECT_FALSE(insides[0]->isEqual(*insides[1], true));
  EXPECT_TRUE(loops[0]->isEqualInstance(*loops[0]));
  // The loops let their instances go.
  for (P* inside : insides)
    inside->setInt32(0);
}
