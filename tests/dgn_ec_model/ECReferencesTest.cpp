#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "OdError.h"
#include "OdFlatMemStream.h"
#include "OdMemoryStream.h"
#include "ec/DgECReferences.h"
#include "storage/DgFiler.h"

namespace
{
typedef OdDgECSchemaReference SR;
typedef OdDgECClassReference CR;

std::vector<OdUInt8> written(const std::function<void(OdDgFiler*)>& write)
{
  OdMemoryStreamPtr stream = OdMemoryStream::create();
  OdDgFileFilerPtr out = OdDgFileFiler::createObject(stream.get(), nullptr);
  write(out.get());
  std::vector<OdUInt8> bytes(static_cast<std::size_t>(stream->tell()));
  stream->seek(0, OdDb::kSeekFromStart);
  if (!bytes.empty())
    stream->getBytes(bytes.data(), bytes.size());
  return bytes;
}

template <class Array>
bool readBack(Array& array, const std::vector<OdUInt8>& bytes)
{
  OdStreamBufPtr in = OdFlatMemStream::create(const_cast<OdUInt8*>(bytes.data()), bytes.size());
  OdDgFileFilerPtr reader = OdDgFileFiler::createObject(in.get(), nullptr);
  return array.readFields(reader.get());
}

// 16-bit units of an ASCII text and its zero.
void putText(std::vector<OdUInt8>& bytes, const char* text)
{
  for (const char* c = text; *c; ++c)
  {
    bytes.push_back(static_cast<OdUInt8>(*c));
    bytes.push_back(0);
  }
  bytes.push_back(0);
  bytes.push_back(0);
}
} // namespace

TEST(ECReferences, NamesAndPrefixesAreEncodedVersionsKept)
{
  const SR r(OdString("My Schema"), OdString("1 3"), OdString("my pfx"));
  EXPECT_EQ(r.getSchemaName(), OdString("My__x0020__Schema"));
  EXPECT_EQ(r.getPrefix(), OdString("my__x0020__pfx"));
  EXPECT_EQ(r.getVersion(), OdString("1 3"));
  EXPECT_EQ(r.schemaName(), r.getSchemaName());

  SR s;
  EXPECT_TRUE(s.isEmpty());
  s.setVersion(OdString("1.0"));
  s.setPrefix(OdString("p"));
  EXPECT_TRUE(s.isEmpty()) << "no schema name names nothing";
  s.setSchemaName(OdString("1st"));
  EXPECT_EQ(s.getSchemaName(), OdString("__x0031__st"));
  EXPECT_FALSE(s.isEmpty());

  const CR c(OdString("Wall Type"), r);
  EXPECT_EQ(c.getClassName(), OdString("Wall__x0020__Type"));
  EXPECT_EQ(c.getSchemaName(), r.getSchemaName()) << "the schema fields are copied, not encoded again";
  EXPECT_EQ(c.schemaReference(), r);
}

TEST(ECReferences, EqualityAndOrderAreExactAndByField)
{
  struct Case
  {
    const char* what;
    SR a, b;
    bool equal, less;
  };
  const std::vector<Case> cases = {
    {"same", SR(OdString("S"), OdString("1.0"), OdString("p")), SR(OdString("S"), OdString("1.0"), OdString("p")), true,
     false},
    {"upper case sorts first", SR(OdString("Abc"), OdString(""), OdString("")),
     SR(OdString("abc"), OdString(""), OdString("")), false, true},
    {"prefix decides last", SR(OdString("S"), OdString("1.0"), OdString("a")),
     SR(OdString("S"), OdString("1.0"), OdString("b")), false, true},
    {"versions as text", SR(OdString("S"), OdString("1.10"), OdString("z")),
     SR(OdString("S"), OdString("1.9"), OdString("a")), false, true},
    {"name before version", SR(OdString("B"), OdString("0"), OdString("")),
     SR(OdString("A"), OdString("9"), OdString("")), false, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.a == c.b, c.equal);
    EXPECT_EQ(c.a != c.b, !c.equal);
    EXPECT_EQ(c.a < c.b, c.less);
    if (!c.equal)
    {
      EXPECT_NE(c.a < c.b, c.b < c.a) << "strict order";
    }
  }

  const CR x(OdString("A"), OdString("S"), OdString("1.0"), OdString("p"));
  const CR y(OdString("B"), OdString("S"), OdString("1.0"), OdString("p"));
  const CR z(OdString("A"), OdString("S"), OdString("1.1"), OdString("p"));
  EXPECT_FALSE(x == y);
  EXPECT_TRUE(x < y) << "class name first";
  EXPECT_FALSE(x == z);
  EXPECT_TRUE(x < z) << "then the schema fields";
  EXPECT_TRUE(x == CR(OdString("A"), OdString("S"), OdString("1.0"), OdString("p")));
}

TEST(ECReferences, KeyTextsHoldClassAndSchemaOnly)
{
  const CR r(OdString("AlwaysExpand"), OdString("EditorCustomAttributes"), OdString("1.3"), OdString("beca"));
  EXPECT_EQ(r.getQualifiedName(), OdString("AlwaysExpand_EditorCustomAttributes"));
  EXPECT_EQ(r.getRegistryKey(), OdString("AlwaysExpand EditorCustomAttributes"));
  EXPECT_EQ(CR().getQualifiedName(), OdString("_"));
  EXPECT_EQ(CR().getRegistryKey(), OdString(" "));
}

TEST(ECReferences, SchemaArrayRefusesTakenNamesAndPrefixes)
{
  OdDgECSchemaReferenceArray a;
  const SR units(OdString("Unit_Attributes"), OdString("1.0"), OdString("units_attribs"));
  EXPECT_TRUE(a.append(units, true));
  EXPECT_FALSE(a.append(units, true));
  EXPECT_FALSE(a.append(SR(OdString("Other"), OdString("1.0"), OdString("units_attribs")), true));
  EXPECT_TRUE(a.append(SR(OdString("Other"), OdString("1.0"), OdString("o")), true));
  EXPECT_TRUE(a.append(SR(OdString("NoPrefixA"), OdString("1.0"), OdString()), true));
  EXPECT_TRUE(a.append(SR(OdString("NoPrefixB"), OdString("1.0"), OdString()), true)) << "no prefix claims none";
  EXPECT_EQ(a.count(), 4u);

  // setAt compares names only, so another entry may take the prefix; the
  // prefix index then answers the later entry.
  EXPECT_TRUE(a.setAt(1, SR(OdString("Other"), OdString("2.0"), OdString("units_attribs")), true));
  SR found;
  ASSERT_TRUE(a.findByPrefix(OdString("units_attribs"), found));
  EXPECT_EQ(found.getSchemaName(), OdString("Other"));
  EXPECT_FALSE(a.setAt(1, units, true)) << "name held at index 0";
  EXPECT_THROW(a.setAt(9, SR(OdString("New"), OdString(""), OdString("")), true), OdError_InvalidIndex);

  EXPECT_TRUE(a.contains(SR(OdString("Unit_Attributes"), OdString("9.9"), OdString("x"))));
  ASSERT_TRUE(a.findByName(OdString("Unit_Attributes"), found));
  EXPECT_EQ(found, units);
  EXPECT_FALSE(a.findByName(OdString("unit_attributes"), found));
  EXPECT_FALSE(a.findByName(OdString("No Prefix A"), found)) << "look-ups take stored names as they are";
  EXPECT_FALSE(a.removeByName(OdString("unit_attributes")));
  EXPECT_TRUE(a.getAt(a.count()).isEmpty());

  EXPECT_TRUE(a.removeByName(OdString("Unit_Attributes")));
  EXPECT_EQ(a.count(), 3u);
  ASSERT_TRUE(a.findByName(OdString("NoPrefixB"), found));
  EXPECT_EQ(a.getAt(2), found) << "later entries moved down, the index follows";
  EXPECT_FALSE(a.removeAt(3));
  EXPECT_TRUE(a.removeAt(0));
  EXPECT_FALSE(a.findByPrefix(OdString("units_attribs"), found));
  a.clear();
  EXPECT_EQ(a.count(), 0u);
  EXPECT_FALSE(a.findByName(OdString("NoPrefixA"), found));
}

// The empty prefix is a prefix like any other to look up: it finds the
// first entry without one, through every change of the array, and none
// while no entry goes without.
TEST(ECReferences, EmptyPrefixFindsTheFirstEntryWithoutOne)
{
  OdDgECSchemaReferenceArray a;
  SR found;
  EXPECT_FALSE(a.findByPrefix(OdString(), found));
  ASSERT_TRUE(a.append(SR(OdString("P"), OdString("1.0"), OdString("p")), true));
  EXPECT_FALSE(a.findByPrefix(OdString(), found)) << "every entry has a prefix";
  const struct
  {
    const char* what;
    std::function<void()> change;
    const char* expected; // schema name found for "", null for none
  } steps[] = {
    {"first without", [&] { a.append(SR(OdString("A"), OdString("1.0"), OdString()), true); }, "A"},
    {"second without", [&] { a.append(SR(OdString("B"), OdString("1.0"), OdString()), true); }, "A"},
    {"entry before them removed", [&] { a.removeByName(OdString("P")); }, "A"},
    {"first one takes a prefix", [&] { a.setAt(0, SR(OdString("A"), OdString("1.0"), OdString("a")), true); }, "B"},
    {"replaced without one again", [&] { a.addOrReplace(SR(OdString("A"), OdString("2.0"), OdString()), true); },
     "A"},
    {"first one removed", [&] { a.removeAt(0); }, "B"},
    {"last one removed", [&] { a.removeByName(OdString("B")); }, nullptr},
  };
  for (const auto& s : steps)
  {
    SCOPED_TRACE(s.what);
    s.change();
    found = SR(OdString("Untouched"), OdString(""), OdString(""));
    EXPECT_EQ(a.findByPrefix(OdString(), found), s.expected != nullptr);
    EXPECT_EQ(found.getSchemaName(), OdString(s.expected ? s.expected : "Untouched"));
    if (s.expected)
      EXPECT_TRUE(found.getPrefix().isEmpty());
  }
  // Read from a filer, the entries without a prefix are found the same way.
  OdDgECSchemaReferenceArray written;
  written.append(SR(OdString("X"), OdString("1.0"), OdString()), true);
  written.append(SR(OdString("Y"), OdString("1.0"), OdString("y")), true);
  written.append(SR(OdString("Z"), OdString("1.0"), OdString()), true);
  OdDgECSchemaReferenceArray back;
  ASSERT_TRUE(readBack(back, ::written([&](OdDgFiler* f) { written.writeFields(f); })));
  ASSERT_TRUE(back.findByPrefix(OdString(), found));
  EXPECT_EQ(found.getSchemaName(), OdString("X"));
}

TEST(ECReferences, SchemaArrayFlagsStayClearedOnceCleared)
{
  OdDgECSchemaReferenceArray a;
  const SR r(OdString("S"), OdString("1.0"), OdString("s"));
  EXPECT_TRUE(a.addOrReplace(r, true));
  EXPECT_TRUE(a.getFlagByName(OdString("S")));
  EXPECT_TRUE(a.addOrReplace(SR(OdString("S"), OdString("1.1"), OdString("s")), false));
  EXPECT_FALSE(a.getFlagByName(OdString("S")));
  EXPECT_TRUE(a.addOrReplace(r, true));
  EXPECT_FALSE(a.getFlagAt(0)) << "a cleared flag stays cleared";
  EXPECT_EQ(a.getAt(0), r) << "the reference itself is replaced";
  EXPECT_EQ(a.count(), 1u);
  EXPECT_TRUE(a.getFlagByName(OdString("Absent")));
  EXPECT_TRUE(a.getFlagAt(5));
}

TEST(ECReferences, ClassArrayKeysByClassAndSchemaPair)
{
  OdDgECClassReferenceArray a;
  const CR rgb(OdString("RgbColor"), OdString("Bentley_Common_Classes"), OdString("1.0"), OdString("bcc"));
  EXPECT_TRUE(a.add(rgb));
  EXPECT_FALSE(a.add(CR(OdString("RgbColor"), OdString("Bentley_Common_Classes"), OdString("2.0"), OdString("x"))))
    << "version and prefix have no say in the identity";
  CR found;
  ASSERT_TRUE(a.find(OdString("RgbColor_Bentley_Common_Classes"), found));
  EXPECT_EQ(found, rgb);

  // Same qualified text, different pair: both kept, each found by its pair.
  const CR ab_c(OdString("A_B"), OdString("C"), OdString("1"), OdString("c"));
  const CR a_bc(OdString("A"), OdString("B_C"), OdString("1"), OdString("bc"));
  EXPECT_EQ(ab_c.getQualifiedName(), a_bc.getQualifiedName());
  EXPECT_TRUE(a.add(ab_c));
  EXPECT_TRUE(a.add(a_bc));
  EXPECT_EQ(a.count(), 3u);
  ASSERT_TRUE(a.find(a_bc, found));
  EXPECT_EQ(found, a_bc);
  ASSERT_TRUE(a.find(ab_c, found));
  EXPECT_EQ(found, ab_c);

  // Replacing by pair overwrites in place.
  const CR newer(OdString("A"), OdString("B_C"), OdString("2"), OdString("bc2"));
  EXPECT_TRUE(a.addOrReplace(newer));
  EXPECT_EQ(a.count(), 3u);
  EXPECT_EQ(a.getAt(2), newer);

  EXPECT_FALSE(a.setAt(0, newer)) << "pair held at index 2";
  EXPECT_TRUE(a.setAt(2, a_bc));
  EXPECT_THROW(a.setAt(3, CR(OdString("Z"), OdString("Z"), OdString(""), OdString(""))), OdError_InvalidIndex);

  EXPECT_TRUE(a.remove(ab_c));
  EXPECT_FALSE(a.find(ab_c, found));
  ASSERT_TRUE(a.find(a_bc, found)) << "index rebuilt after the removal";
  EXPECT_EQ(a.getAt(1), a_bc);
  EXPECT_FALSE(a.remove(OdString("rgbcolor_Bentley_Common_Classes")));
  EXPECT_TRUE(a.remove(OdString("RgbColor_Bentley_Common_Classes")));
  EXPECT_EQ(a.count(), 1u);
  EXPECT_TRUE(a.getAt(1).getClassName().isEmpty());
  EXPECT_FALSE(a.removeAt(1));
  a.clear();
  EXPECT_FALSE(a.removeAt(0));
  EXPECT_THROW(a.setAt(0, rgb), OdError_InvalidIndex);
}

TEST(ECReferences, PersistedFormsAreUnitsWithSeparateZeros)
{
  struct Case
  {
    const char* what;
    std::function<void(OdDgFiler*)> write;
    std::vector<OdUInt8> expected;
  };
  OdDgECSchemaReferenceArray schemas;
  schemas.append(SR(OdString("Ab"), OdString("1.0"), OdString("p")), false);
  schemas.append(SR(), true);
  OdDgECClassReferenceArray classes;
  classes.add(CR(OdString("C"), OdString("S"), OdString("1"), OdString("q")));
  classes.add(CR());

  std::vector<OdUInt8> schemaBytes = {2, 0, 0, 0};
  putText(schemaBytes, "Ab");
  putText(schemaBytes, "1.0");
  putText(schemaBytes, "p");
  schemaBytes.insert(schemaBytes.end(), {0, 0});
  schemaBytes.insert(schemaBytes.end(), {0, 0, 0, 0, 0, 0, 1, 0});
  std::vector<OdUInt8> classBytes = {2, 0, 0, 0};
  for (const char* t : {"C", "S", "1", "q", "", "", "", ""})
    putText(classBytes, t);

  const std::vector<Case> cases = {
    {"empty schema array", [](OdDgFiler* f) { OdDgECSchemaReferenceArray().writeFields(f); }, {0, 0, 0, 0}},
    {"empty class array", [](OdDgFiler* f) { OdDgECClassReferenceArray().writeFields(f); }, {0, 0, 0, 0}},
    {"schema array", [&](OdDgFiler* f) { schemas.writeFields(f); }, schemaBytes},
    {"class array", [&](OdDgFiler* f) { classes.writeFields(f); }, classBytes},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(written(c.write), c.expected);
  }

  OdDgECSchemaReferenceArray schemasBack;
  ASSERT_TRUE(readBack(schemasBack, schemaBytes));
  ASSERT_EQ(schemasBack.count(), 2u);
  EXPECT_EQ(schemasBack.getAt(0), schemas.getAt(0));
  EXPECT_FALSE(schemasBack.getFlagAt(0));
  EXPECT_TRUE(schemasBack.getFlagAt(1));
  OdDgECClassReferenceArray classesBack;
  ASSERT_TRUE(readBack(classesBack, classBytes));
  ASSERT_EQ(classesBack.count(), 2u);
  EXPECT_EQ(classesBack.getAt(0), classes.getAt(0));
  EXPECT_EQ(written([&](OdDgFiler* f) { classesBack.writeFields(f); }), classBytes);
}

TEST(ECReferences, ReadingAppendsRepeatsAndTheLaterOneIsFound)
{
  std::vector<OdUInt8> bytes = {2, 0, 0, 0};
  for (const char* version : {"1.0", "2.0"})
  {
    putText(bytes, "S");
    putText(bytes, version);
    putText(bytes, "p");
    bytes.insert(bytes.end(), {1, 0});
  }
  OdDgECSchemaReferenceArray a;
  a.append(SR(OdString("Old"), OdString(""), OdString("")), true);
  ASSERT_TRUE(readBack(a, bytes));
  EXPECT_EQ(a.count(), 2u) << "content replaced, repeats kept";
  SR found;
  ASSERT_TRUE(a.findByName(OdString("S"), found));
  EXPECT_EQ(found.getVersion(), OdString("2.0"));
  EXPECT_FALSE(a.findByName(OdString("Old"), found));
}

TEST(ECReferences, HostileStreamsLeaveTheArraysEmpty)
{
  std::vector<OdUInt8> good = {1, 0, 0, 0};
  for (const char* t : {"C", "S", "1", "q"})
    putText(good, t);
  std::vector<OdUInt8> huge = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
  std::vector<OdUInt8> cut(good.begin(), good.end() - 3);
  std::vector<OdUInt8> tiny = {1, 0};
  for (const std::vector<OdUInt8>* bad : {&huge, &cut, &tiny})
  {
    OdDgECClassReferenceArray classes;
    classes.add(CR(OdString("Keep"), OdString("S"), OdString(""), OdString("")));
    EXPECT_FALSE(readBack(classes, *bad));
    EXPECT_EQ(classes.count(), 0u);
    OdDgECSchemaReferenceArray schemas;
    EXPECT_FALSE(readBack(schemas, *bad));
    EXPECT_EQ(schemas.count(), 0u);
  }
  OdDgECClassReferenceArray classes;
  EXPECT_TRUE(readBack(classes, good));
  EXPECT_EQ(classes.count(), 1u);
}
