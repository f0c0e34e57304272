// The stored form of expressions: the worked example byte for byte, each
// payload, round trips, and blobs crafted to break the reader.

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "ExpressionTestSupport.h"
#include "OdError.h"

using namespace exprtest;

namespace
{
class ExpressionBytes : public ::testing::Test
{
protected:
  // gtest builds a new fixture object for each test, so this scope opens before the test body and
  // closes after it, when the body's local expressions and items are already gone.
  OdDgModuleScope module;
};

typedef std::vector<OdUInt8> Bytes;

// Wraps raw bytes in the container that setData takes; with bytesOf for the way back, the tests
// can compare blobs as plain vectors, which gtest prints byte by byte on a mismatch.
OdBinaryData binary(const Bytes& b)
{
  OdBinaryData d;
  for (OdUInt8 x : b)
    d.push_back(x);
  return d;
}

Bytes bytesOf(const OdBinaryData& d) { return Bytes(d.begin(), d.end()); }

// Least significant byte first, as the blob stores its sizes and offsets: 18 becomes 12 00 00 00.
// The shifts give this order whatever the byte order of the machine.
void putU32(Bytes& b, OdUInt32 v)
{
  for (int i = 0; i < 4; ++i)
    b.push_back(static_cast<OdUInt8>(v >> (8 * i)));
}

// w: a + 2, as stored.
const Bytes kExample = {
  0x77, 0x00, 0x00, 0x00, 0x01, 0x05, 0x00, 0x00, 0x00,
  0x12, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x02, 0x12, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00,
  0x0E, 0x00, 0x00, 0x00, 0x02, 0x04, 0x00, 0x00, 0x00, 0x61, 0x00, 0x00, 0x00, 0x00,
  0x10, 0x00, 0x00, 0x00, 0x01, 0x06, 0x00, 0x00, 0x00, 0x08, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00,
};

// The blob header of an unnamed expression.
Bytes header() { return {0x00, 0x00, 0x01, 0x05, 0x00, 0x00, 0x00}; }

// One record without payload holding the given offsets.
void putRecord(Bytes& b, OdUInt8 code, const std::vector<OdUInt32>& offsets)
{
  // The size is computed from the offsets given, so it is right even where a test passes offsets
  // that lead nowhere.
  putU32(b, static_cast<OdUInt32>(10 + 4 * offsets.size()));
  b.push_back(code);
  putU32(b, 0);
  b.push_back(static_cast<OdUInt8>(offsets.size()));
  for (OdUInt32 o : offsets)
    putU32(b, o);
}

// The name record of a one-letter reference: 14 bytes, being the fixed 10 and a payload of 4, the
// letter and a closing 0 as two 16-bit units. Operand offsets in these tests rely on this length:
// a second name after one at 18 starts at 32.
void putNameRecord(Bytes& b, char c)
{
  putU32(b, 14);
  b.push_back(2);
  putU32(b, 4);
  b.push_back(static_cast<OdUInt8>(c));
  // The high byte of the letter, the two bytes of the closing 0 unit, then an operand count of 0.
  b.insert(b.end(), {0x00, 0x00, 0x00, 0x00});
}
} // namespace

// Checks writing and reading against the same fixed bytes, so a mistake made alike in both
// directions, which a round trip would not show, still fails.
TEST_F(ExpressionBytes, TheWorkedExampleWritesAndReadsByteForByte)
{
  OdDgExpressionVariablePtr expr = OdDgExpressionVariable::createObject();
  expr->setName(OdString("w"));
  expr->setRootItem(op(3, {name("a"), integer(2)}).get());
  const Bytes written = bytesOf(expr->getData());
  // 9 bytes of name and markers, 18 for the operator with its two offsets, 14 for the name and 16
  // for the integer. The operator's offsets are 18, just past itself, and 32, which is 18 + 14.
  EXPECT_EQ(written.size(), 57u);
  EXPECT_EQ(written, kExample);

  OdDgExpressionVariablePtr read = OdDgExpressionVariable::createObject();
  read->setData(binary(kExample));
  EXPECT_EQ(narrow(read->getName()), "w");
  EXPECT_EQ(narrow(read->toString()), "a + 2");
  EXPECT_EQ(read->getRootItem()->isA(), OdDgArithmeticOperator::desc());
}

// An item's own getData gives the payload alone, without the code, the sizes or the operands
// around it in a blob. That is why an operator with nothing of its own to store gives no bytes at
// all.
TEST_F(ExpressionBytes, PayloadsOfEachItem)
{
  OdDgExpressionItemPtr str = createExpressionItem(1);
  OdDgExpressionConstValueVariant v;
  v.setStringValue(OdString("abc"));
  static_cast<OdDgConstantValue*>(str.get())->setValue(v);
  OdDgExpressionItemPtr compare = createExpressionItem(17);
  static_cast<OdDgCompareOperator*>(compare.get())->setOperator(24);
  OdDgExpressionItemPtr byId = createExpressionItem(255);
  OdDgExpressionItemPtr unknownType = createExpressionItem(1);
  OdDgExpressionConstValueVariant odd;
  // Type 12 is one the constant has no stored form for, so its payload comes out empty, without
  // even the type number.
  odd.setDoubleValue(12, 1.0);
  static_cast<OdDgConstantValue*>(unknownType.get())->setValue(odd);
  struct Case
  {
    const char* what;
    OdDgExpressionItemPtr item;
    Bytes payload;
  } cases[] = {
    {"string", str, {0x21, 0x00, 0x61, 0x00, 0x62, 0x00, 0x63, 0x00, 0x00, 0x00}},
    {"integer", integer(-2), {0x08, 0x00, 0xFE, 0xFF, 0xFF, 0xFF}},
    {"distance", real(6, 1.0), {0x06, 0x00, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
    {"other constant type", unknownType, {}},
    {"name", name("ab"), {0x61, 0x00, 0x62, 0x00, 0x00, 0x00}},
    {"unnamed id", byId, {0x00, 0x00}},
    {"compare", compare, {0x18, 0x00}},
    {"function", function(20, {}), {0x14, 0x00}},
    {"special", special(3), {0x03}},
    {"condition", op(12, {}), {}},
    {"arithmetic", op(3, {}), {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(bytesOf(c.item->getData()), c.payload) << c.what;
}

// Calls setData on single items, so each payload rule is tried without the checks on records and
// offsets.
TEST_F(ExpressionBytes, PayloadsReadAsStored)
{
  OdDgExpressionItemPtr constant = createExpressionItem(1);
  auto* k = static_cast<OdDgConstantValue*>(constant.get());
  // Doubles with an exponent of all zeros or all ones read as 0.
  struct RealCase
  {
    double stored;
    double read;
  } reals[] = {{std::numeric_limits<double>::infinity(), 0.0},
               {std::numeric_limits<double>::quiet_NaN(), 0.0},
               {std::numeric_limits<double>::denorm_min(), 0.0},
               {-3.5, -3.5}};
  for (const RealCase& c : reals)
  {
    // The 16-bit type number 6, after which the eight bytes of the double follow, lowest first.
    Bytes p = {0x06, 0x00};
    OdUInt64 bits = 0;
    // The bit pattern is copied rather than the value converted, so the infinity, the NaN and the
    // denormal reach the reader exactly as they would be stored.
    std::memcpy(&bits, &c.stored, sizeof bits);
    for (int i = 0; i < 8; ++i)
      p.push_back(static_cast<OdUInt8>(bits >> (8 * i)));
    k->setData(binary(p));
    EXPECT_EQ(k->getValue().getType(), 6u);
    EXPECT_EQ(k->getValue().getDoubleValue(), c.read) << c.stored;
  }
  // The string ends at its first 0 unit or with the payload.
  k->setData(binary({0x21, 0x00, 0x78, 0x00, 0x79, 0x00}));
  // This payload has no closing 0 unit; the end of the data closes the string instead.
  EXPECT_EQ(narrow(k->getValue().getStringValue()), "xy");
  k->setData(binary({0x21, 0x00, 0x78, 0x00, 0x00, 0x00, 0x79, 0x00}));
  EXPECT_EQ(narrow(k->getValue().getStringValue()), "x");
  // Another type leaves the value as it was.
  k->setData(binary({0x63, 0x00, 0x01}));
  EXPECT_EQ(narrow(k->getValue().getStringValue()), "x");
  // An integer needs four bytes after its type. A payload cut short there is an error, unlike an
  // unknown type, which is passed over.
  EXPECT_EQ(codeOf([&] { k->setData(binary({0x08, 0x00, 0x01})); }), eEndOfFile);

  OdDgExpressionItemPtr variable = name("old");
  variable->setData(binary({0x61, 0x00, 0x00, 0x00, 0x62, 0x00}));
  // In a name, unlike in a string constant, a 0 unit does not end the text: it is skipped and the
  // "b" after it is still read.
  EXPECT_EQ(narrow(static_cast<OdDgVariableValue*>(variable.get())->getVariableName()), "ab");
  variable->setData(binary({0x61}));
  // One byte is no whole unit, so the name becomes empty; the earlier "ab" does not stay.
  EXPECT_TRUE(static_cast<OdDgVariableValue*>(variable.get())->getVariableName().isEmpty());

  OdDgExpressionItemPtr compare = createExpressionItem(17);
  compare->setData(binary({0x17}));
  // A lone byte is too short for the 16-bit operator code, so 0x17 is not taken and the operator
  // reads 21. With both bytes present, below, it reads 23 and the extra third byte is ignored.
  EXPECT_EQ(static_cast<OdDgCompareOperator*>(compare.get())->getOperator(), 21u);
  compare->setData(binary({0x17, 0x00, 0x55}));
  EXPECT_EQ(static_cast<OdDgCompareOperator*>(compare.get())->getOperator(), 23u);

  // A special item needs its one byte, so an empty payload is refused rather than read as some
  // default.
  EXPECT_EQ(codeOf([] { special(1)->setData(OdBinaryData()); }), eInvalidIndex);
  EXPECT_EQ(codeOf([] { createExpressionItem(255)->setData(binary({0x61, 0x00})); }), eNotImplementedYet);
}

// Each tree is written, read into a new expression and written again. Comparing the bytes as well
// as the text catches differences that the text would not show, such as the type number of a
// constant.
TEST_F(ExpressionBytes, TreesComeBackWithTheirText)
{
  OdDgExpressionItemPtr fn = function(20, {name("w"), integer(2)});
  OdDgExpressionItemPtr cond =
    op(12, {op(17, {name("x"), real(5, 0.0)}), real(7, 90.0), op(9, {special(0)})});
  OdDgExpressionItemPtr byId = createExpressionItem(255);
  OdDgExpressionItemPtr roots[] = {
    op(5, {op(8, {op(3, {name("a"), real(6, 2.5)})}), integer(3)}),
    cond,
    fn,
    op(14, {op(15, {name("p")}), op(16, {real(30, 1.5), name("q")})}),
    function(3, {name("a"), name("b"), name("c"), integer(-1)}),
    op(3, {byId, name("z")}),
  };
  for (const OdDgExpressionItemPtr& root : roots)
  {
    OdDgExpressionVariablePtr expr = OdDgExpressionVariable::createObject();
    expr->setName(OdString("e"));
    expr->setRootItem(root.get());
    OdDgExpressionVariablePtr copy = OdDgExpressionVariable::createObject();
    copy->setData(expr->getData());
    EXPECT_EQ(narrow(copy->toString()), narrow(expr->toString()));
    EXPECT_EQ(bytesOf(copy->getData()), bytesOf(expr->getData()));
  }
  // A reference by id comes back by name.
  OdDgExpressionVariablePtr expr = OdDgExpressionVariable::createObject();
  expr->setRootItem(byId.get());
  OdDgExpressionVariablePtr copy = OdDgExpressionVariable::createObject();
  copy->setData(expr->getData());
  EXPECT_EQ(copy->getRootItem()->isA(), OdDgVariableValue::desc());
  // Without a root the blob ends after its markers and reads back rootless.
  OdDgExpressionVariablePtr rootless = OdDgExpressionVariable::createObject();
  rootless->setName(OdString("n"));
  EXPECT_EQ(bytesOf(rootless->getData()), Bytes({0x6E, 0x00, 0x00, 0x00, 0x01, 0x05, 0x00, 0x00, 0x00}));
  // The copy still holds the root read just before, so this also shows that a rootless blob clears
  // an existing tree.
  copy->setData(rootless->getData());
  EXPECT_TRUE(copy->getRootItem().isNull());
}

TEST_F(ExpressionBytes, ProxiesAndStoredIdCodesKeepWhatTheyHold)
{
  Bytes b = header();
  // The fixed 10 bytes, 3 of payload and one 4-byte offset make 17. The operand record follows
  // directly, so its offset is 17 too.
  putU32(b, 10 + 3 + 4);
  b.push_back(40);
  putU32(b, 3);
  b.insert(b.end(), {0xAA, 0xBB, 0xCC});
  b.push_back(1);
  putU32(b, 17);
  putNameRecord(b, 'q');
  OdDgExpressionVariablePtr expr = OdDgExpressionVariable::createObject();
  expr->setData(binary(b));
  OdDgExpressionItemPtr root = expr->getRootItem();
  ASSERT_EQ(root->isA(), OdDgProxyExpressionItem::desc());
  EXPECT_EQ(root->getType(), 40u);
  EXPECT_EQ(bytesOf(root->getData()), Bytes({0xAA, 0xBB, 0xCC}));
  ASSERT_EQ(root->getOperandCount(), 1u);
  EXPECT_EQ(narrow(root->getOperand(0)->toString()), "q");
  // A code without a class of its own is written back unchanged, payload and operand included, so
  // a read and a write lose nothing.
  EXPECT_EQ(bytesOf(expr->getData()), b);

  // A record claiming the id code is a reference by the name it holds.
  Bytes id = header();
  putNameRecord(id, 'r');
  // The code byte follows the 7-byte blob header and the record's 4-byte size. Only this byte
  // changes; the payload still holds the name "r".
  id[7 + 4] = 0xFF;
  expr->setData(binary(id));
  EXPECT_EQ(expr->getRootItem()->isA(), OdDgVariableValue::desc());
  EXPECT_EQ(narrow(expr->toString()), "r");
}

// A fixed item takes as many stored operands as it has places for: a
// "not" keeps its operand and no right-hand one, which no write would
// carry, so its text survives a write and a read.
TEST_F(ExpressionBytes, FixedItemsTakeTheOperandsTheyReport)
{
  struct Case
  {
    OdUInt8 code;
    const char* text;
    OdUInt32 count;
  } cases[] = {
    {15, "!a", 1},
    {8, "( a )", 1},
    {9, "- a", 1},
    {13, "a && b", 2},
  };
  for (const Case& c : cases)
  {
    Bytes b = header();
    // Every case stores two operands, also for the items that have one place. The record is 10 + 2
    // * 4 = 18 bytes, so "a" starts at 18 and "b" at 18 + 14 = 32.
    putRecord(b, c.code, {18, 32});
    putNameRecord(b, 'a');
    putNameRecord(b, 'b');
    OdDgExpressionVariablePtr expr = OdDgExpressionVariable::createObject();
    expr->setData(binary(b));
    OdDgExpressionItemPtr root = expr->getRootItem();
    ASSERT_FALSE(root.isNull()) << int(c.code);
    EXPECT_EQ(root->getOperandCount(), c.count) << int(c.code);
    // Asking for the operand just past the last gives null, not an error. For the one-operand
    // items this is also the proof that "b" was dropped.
    EXPECT_EQ(root->getOperand(c.count).isNull(), true) << int(c.code);
    EXPECT_EQ(narrow(expr->toString()), c.text) << int(c.code);
    OdDgExpressionVariablePtr again = OdDgExpressionVariable::createObject();
    again->setData(expr->getData());
    EXPECT_EQ(narrow(again->toString()), c.text) << int(c.code);
  }
}

TEST_F(ExpressionBytes, NamesKeepEveryCharacter)
{
  const OdChar chars[] = {0x00E9, 0x8000, 0xFFFD, 0x1F600, 0x10FFFF, 0};
  OdDgExpressionVariablePtr expr = OdDgExpressionVariable::createObject();
  expr->setName(OdString(chars));
  OdDgExpressionItemPtr ref = name("");
  static_cast<OdDgVariableValue*>(ref.get())->setVariableName(OdString(chars));
  expr->setRootItem(ref.get());
  const Bytes data = bytesOf(expr->getData());
  // U+00E9 is one unit; U+1F600 two, a surrogate pair.
  EXPECT_EQ(Bytes(data.begin(), data.begin() + 2), Bytes({0xE9, 0x00}));
  // The three characters before it take one unit each, so U+1F600 starts at byte 6. Less 0x10000
  // it is 0xF600, which splits into D83D and DE00, each stored low byte first.
  EXPECT_EQ(Bytes(data.begin() + 6, data.begin() + 10), Bytes({0x3D, 0xD8, 0x00, 0xDE}));
  OdDgExpressionVariablePtr copy = OdDgExpressionVariable::createObject();
  copy->setData(binary(data));
  EXPECT_TRUE(copy->getName() == OdString(chars));
  EXPECT_TRUE(copy->toString() == OdString(chars));
}

TEST_F(ExpressionBytes, CraftedBlobsFailCleanly)
{
  struct Case
  {
    const char* what;
    Bytes blob;
    // eEndOfFile where a size or count asks for more bytes than there are, eInvalidInput where an
    // offset or the nesting is refused.
    OdResult code;
  };
  std::vector<Case> cases;
  // Puts a valid blob header in front, so that a case fails on its records and not on the name or
  // markers.
  auto withRoot = [](const std::function<void(Bytes&)>& root) {
    Bytes b = header();
    root(b);
    return b;
  };
  cases.push_back({"no markers", {0x61, 0x00, 0x00, 0x00, 0x01}, eEndOfFile});
  cases.push_back({"short record", withRoot([](Bytes& b) { putU32(b, 10); b.push_back(3); }), eEndOfFile});
  cases.push_back({"payload past the end", withRoot([](Bytes& b) {
                     putU32(b, 10);
                     b.push_back(2);
                     putU32(b, 0x7FFFFFFF);
                     b.insert(b.end(), {0x61, 0x00});
                   }),
                   eEndOfFile});
  cases.push_back({"header size past the end", withRoot([](Bytes& b) {
                     putU32(b, 1000);
                     b.push_back(1);
                     putU32(b, 0);
                     b.push_back(0);
                   }),
                   eEndOfFile});
  // The first offset is good and leads to the name record; only the second is at fault.
  cases.push_back({"offsets past the end", withRoot([](Bytes& b) { putRecord(b, 3, {18, 0x7FFFFFF0}); putNameRecord(b, 'a'); }),
                   eInvalidInput});
  // 200 operands would need 800 bytes of offsets, and the blob ends right after the count.
  cases.push_back({"operand count past the end", withRoot([](Bytes& b) {
                     putU32(b, 10);
                     b.push_back(10);
                     putU32(b, 0);
                     b.push_back(200);
                   }),
                   eEndOfFile});
  // An offset of 0 names the record itself: read, it would recurse forever.
  cases.push_back({"offset 0", withRoot([](Bytes& b) { putRecord(b, 8, {0}); }), eInvalidInput});
  // With one offset the record is 14 bytes long, so 10 points at its own offset table; 14 is the
  // first place an operand can start.
  cases.push_back({"offset into the table", withRoot([](Bytes& b) { putRecord(b, 8, {10}); putNameRecord(b, 'a'); }),
                   eInvalidInput});
  // Two operands on one record would let a small blob make exponentially
  // many items.
  cases.push_back({"operands sharing a record", withRoot([](Bytes& b) { putRecord(b, 3, {18, 18}); putNameRecord(b, 'a'); }),
                   eInvalidInput});
  // Both offsets lead to whole records that nothing else uses; only their falling order is wrong.
  cases.push_back({"operands out of order", withRoot([](Bytes& b) {
                     putRecord(b, 3, {32, 18});
                     putNameRecord(b, 'a');
                     putNameRecord(b, 'b');
                   }),
                   eInvalidInput});
  // Each record is 14 bytes and its offset of 14 leads to the next, so all offsets are good and
  // only the depth is refused. Without a limit the reader would go one call deeper per record.
  cases.push_back({"nested 10000 deep", withRoot([](Bytes& b) {
                     for (int i = 0; i < 10000; ++i)
                       putRecord(b, 8, {14});
                     putNameRecord(b, 'a');
                   }),
                   eInvalidInput});
  // The record claims 10 bytes but its count of 1 needs 14. The missing offset does lie in the
  // blob, so the check has to be against the stated size and not just the end of the data.
  cases.push_back({"header size short of the table", withRoot([](Bytes& b) {
                     putU32(b, 10);
                     b.push_back(8);
                     putU32(b, 0);
                     b.push_back(1);
                     putU32(b, 14);
                     putNameRecord(b, 'a');
                   }),
                   eEndOfFile});
  for (const Case& c : cases)
  {
    OdDgExpressionVariablePtr expr = OdDgExpressionVariable::createObject();
    // A root set beforehand, so that the check below can tell a tree left alone from one cleared
    // or replaced by a failed read.
    OdDgExpressionItemPtr before = name("kept");
    expr->setRootItem(before.get());
    EXPECT_EQ(codeOf([&] { expr->setData(binary(c.blob)); }), c.code) << c.what;
    // A tree read in part is not kept.
    EXPECT_EQ(expr->getRootItem().get(), before.get()) << c.what;
  }
}

TEST_F(ExpressionBytes, TreesTheFormCannotHoldAreRefused)
{
  OdDgExpressionVariablePtr expr = OdDgExpressionVariable::createObject();
  // An arithmetic operator with its right-hand operand missing.
  expr->setRootItem(op(3, {name("a")}).get());
  EXPECT_EQ(codeOf([&] { expr->getData(); }), eInvalidInput);
  OdDgExpressionItemPtr wide = function(3, {});
  OdDgExpressionItemPtr a = name("a");
  // The operand count is stored in one byte, so 255 is the most a record can hold and 256 would
  // wrap to 0. One item may fill all the places, since each use is written as a record of its own.
  for (int i = 0; i < 256; ++i)
    static_cast<OdDgFunctionOperator*>(wide.get())->addOperand(a.get());
  expr->setRootItem(wide.get());
  EXPECT_EQ(codeOf([&] { expr->getData(); }), eInvalidInput);
  static_cast<OdDgFunctionOperator*>(wide.get())->removeOperand(0);
  OdDgExpressionVariablePtr copy = OdDgExpressionVariable::createObject();
  copy->setData(expr->getData());
  EXPECT_EQ(copy->getRootItem()->getOperandCount(), 255u);
}

// The writer keeps the reader's depth limit, so it never produces a blob that could not be read
// back: 1000 groups around a name pass both ways, 1001 fail on writing.
TEST_F(ExpressionBytes, WritingStopsWhereReadingWould)
{
  // As deep as the reader takes, and one level deeper.
  auto chain = [](int groups) {
    OdDgExpressionItemPtr item = name("a");
    for (int i = 0; i < groups; ++i)
      item = op(8, {item});
    return item;
  };
  OdDgExpressionVariablePtr expr = OdDgExpressionVariable::createObject();
  expr->setRootItem(chain(1000).get());
  OdDgExpressionVariablePtr copy = OdDgExpressionVariable::createObject();
  copy->setData(expr->getData());
  EXPECT_EQ(copy->toString().getLength(), expr->toString().getLength());
  expr->setRootItem(chain(1001).get());
  EXPECT_EQ(codeOf([&] { expr->getData(); }), eInvalidInput);

  // Forty shared levels stand for 2^40 records: refused, not written.
  OdDgExpressionItemPtr item = name("x");
  // Each step uses the item before it twice, so 41 items in memory unfold to 2^40 leaves. The
  // depth of 40 is far below the limit tested above, so it is the number of records that has to be
  // bounded.
  for (int i = 0; i < 40; ++i)
    item = op(3, {item, item});
  expr->setRootItem(item.get());
  EXPECT_EQ(codeOf([&] { expr->getData(); }), eInvalidInput);
}
