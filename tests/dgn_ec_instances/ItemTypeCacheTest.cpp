/*
 * Checks how an element's item type cache reads instances from X-attributes, holds changes in
 * memory and writes them back. The fixture installs a plain-text codec, so stored bytes can be
 * planted and compared as short strings such as "Pipe|d=10". Planted data goes straight onto the
 * element, past the cache; the cache reads it when it is first used, and saving the element turns
 * the cache back into X-attributes. Data meant to be loaded therefore has to be planted before the
 * first use of the cache.
 */
#include <gtest/gtest.h>

#include "elements/DgElement.h"
#include "elements/DgItemTypes.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "geometry/DgLinearElements.h"

namespace
{
// Keeps one char per character, which is exact for the ASCII names used here and would lose the
// upper part of others.
std::string narrow(const OdString& s)
{
  std::string out;
  for (int i = 0; i < s.getLength(); ++i)
    out.push_back(static_cast<char>(s.getAt(i)));
  return out;
}

// The test's own stored form: class name (with "@version" for a schema
// version other than 1.0), then "name=int" pairs, separated by '|'. "!"
// marks data that is no item type.
class TextCodec : public OdDgItemTypeXAttributeCodec
{
public:
  bool decode(const std::vector<OdUInt8>& data, OdDgItemTypeXAttributeData& out) const override
  {
    const std::string s(data.begin(), data.end());
    // Refused before out is touched. The cache turns this false into an OdError, which the foreign
    // data test relies on.
    if (s.empty() || s[0] == '!')
      return false;
    std::size_t at = s.find('|');
    out.schemaName = OdString("S");
    // Without a '|' the position is npos, so substr takes the whole text and the loop below does
    // not run.
    const std::string cls = s.substr(0, at);
    const std::size_t v = cls.find('@');
    out.schemaVersion = OdString(v == std::string::npos ? "1.0" : cls.substr(v + 1).c_str());
    out.className = OdString(cls.substr(0, v).c_str());
    while (at != std::string::npos)
    {
      const std::size_t next = s.find('|', at + 1);
      // In "Pipe|d=10|len=5" the bars sit at 4 and 9, so the first pair starts at 5 and has 9 - 4
      // - 1 = 4 characters: "d=10". The last pair has no bar after it and takes the rest, which
      // also ends the loop.
      const std::string pair = s.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
      const std::size_t eq = pair.find('=');
      OdDgECPropertyInstance p(OdString(pair.substr(0, eq).c_str()));
      p.setInt32(std::stoi(pair.substr(eq + 1)));
      out.properties.push_back(p);
      at = next;
    }
    return true;
  }
  // The reverse of decode. The schema name is dropped, which loses nothing as long as the
  // instances under test belong to schema S. Values keep their order, so tests can compare whole
  // strings.
  std::vector<OdUInt8> encode(const OdDgItemTypeXAttributeData& in) const override
  {
    std::string s = narrow(in.className);
    if (in.schemaVersion != OdString("1.0"))
      s += "@" + narrow(in.schemaVersion);
    for (const OdDgECPropertyInstance& p : in.properties)
      s += "|" + narrow(p.getName()) + "=" + std::to_string(p.getInt32());
    return std::vector<OdUInt8>(s.begin(), s.end());
  }
};

// The codec is a global setting that points into the fixture, so it is cleared in TearDown, before
// the codec member is destroyed.
class ItemTypeCache : public ::testing::Test
{
protected:
  void SetUp() override { odDgSetItemTypeXAttributeCodec(&codec); }
  void TearDown() override { odDgSetItemTypeXAttributeCodec(nullptr); }

  void put(OdUInt32 id, const std::string& text)
  {
    element->addXAttribute(OdDgItemTypeCache::kHandlerId, id, std::vector<OdUInt8>(text.begin(), text.end()));
  }
  // What the element stores once it is written: the cache goes back first.
  std::vector<std::pair<OdUInt32, std::string>> written() const
  {
    // Allowed in a const method because only the smart pointer is const here, not the element it
    // points to.
    element->saveItemTypeInstances();
    return stored();
  }
  // Reads without saving first, so a test can show that a change is still in the cache alone.
  std::vector<std::pair<OdUInt32, std::string>> stored() const
  {
    std::vector<std::pair<OdUInt32, std::string>> out;
    for (const auto& e : element->getXAttributes(OdDgItemTypeCache::kHandlerId))
      out.emplace_back(e.xAttributeId, std::string(e.data.begin(), e.data.end()));
    return out;
  }
  // A null prop gives an instance without values, and value is then ignored.
  static OdDgECClassInstancePtr instance(const char* cls, const char* prop, int value)
  {
    auto i = std::make_shared<OdDgECClassInstance>(OdString("S"), OdString("1.0"), OdString(cls));
    if (prop)
    {
      // Braces are needed: with parentheses this line would declare a function p taking an
      // OdString.
      OdDgECPropertyInstance p{OdString(prop)};
      p.setInt32(value);
      i->setProperty(p);
    }
    return i;
  }

  // Declared before the element, so the module is set up before the line is created and is
  // released after it.
  OdDgModuleScope module;
  TextCodec codec;
  OdDgElementPtr element = OdDgElement::cast(OdDgLine2d::desc()->create().get());
};
typedef std::vector<std::pair<OdUInt32, std::string>> Stored;
} // namespace

TEST_F(ItemTypeCache, NothingStoredMeansNothingWritten)
{
  EXPECT_EQ(element->itemTypes().getItemTypeInstanceCount(), 0u);
  EXPECT_FALSE(element->itemTypes().getItemTypeInstanceAt(0));
  // Removing a class that is not held is no error and leaves nothing behind on the element.
  element->itemTypes().removeItemTypeInstance(OdString("S.1.0:None"));
  EXPECT_TRUE(element->getAllXAttributes().empty());
}

TEST_F(ItemTypeCache, StoredInstancesLoadAndWriteBackInCacheOrder)
{
  // The ids have gaps, so the renumbering to 1, 2, 3 on writing shows up in the comparison below.
  put(7, "Pipe|d=10");
  put(9, "Valve|n=2");
  put(11, "Pipe|len=5");   // a second X-attribute of a class joins its instance
  OdDgItemTypeCache& c = element->itemTypes();
  ASSERT_EQ(c.getItemTypeInstanceCount(), 2u);
  ASSERT_TRUE(c.findItemTypeInstance(OdString("S.1.0:Pipe")));
  EXPECT_EQ(c.findItemTypeInstance(OdString("S.1.0:Pipe"))->properties().size(), 2u);
  // Loading does not count as a change, even though this instance was joined from ids 7 and 11.
  EXPECT_FALSE(c.findItemTypeInstance(OdString("S.1.0:Pipe"))->isChanged());
  EXPECT_FALSE(c.getItemTypeInstanceAt(2));

  // A change stays in the cache until the element is written; then the
  // cache writes ids 1, 2, ... in cache order.
  c.addNewItemTypeInstance(instance("Gauge", "g", 3));
  EXPECT_EQ(stored(), (Stored{{7, "Pipe|d=10"}, {9, "Valve|n=2"}, {11, "Pipe|len=5"}}));
  EXPECT_TRUE(element->isModified());
  // The joined Pipe takes the place of its first X-attribute and lists its values in load order, d
  // before len.
  EXPECT_EQ(written(), (Stored{{1, "Pipe|d=10|len=5"}, {2, "Valve|n=2"}, {3, "Gauge|g=3"}}));
  // An instance without values writes no X-attribute.
  c.addNewItemTypeInstance(instance("Empty", nullptr, 0));
  EXPECT_EQ(c.getItemTypeInstanceCount(), 4u);
  EXPECT_EQ(written().size(), 3u);
  // The mark stays after writing: X-attributes stored since by other means
  // give way to the cache at the next write.
  put(20, "Stray|s=1");
  // Id 20 would have made four X-attributes; the save drops it and the three from the cache
  // remain.
  EXPECT_EQ(written().size(), 3u);
}

TEST_F(ItemTypeCache, AddReplacesInPlaceAddNewAndSetAtKeepOneInstancePerClass)
{
  OdDgItemTypeCache& c = element->itemTypes();
  c.addNewItemTypeInstance(instance("A", "x", 1));
  c.addNewItemTypeInstance(instance("B", "y", 2));
  // A is already held, so the new instance is ignored and x stays 1.
  c.addNewItemTypeInstance(instance("A", "x", 99));
  EXPECT_EQ(c.getItemTypeInstanceAt(0)->properties()[0].getInt32(), 1);
  // Here the held A is replaced at its own index 0, so x becomes 5 and the count stays 2.
  c.addItemTypeInstance(instance("A", "x", 5));
  EXPECT_EQ(c.getItemTypeInstanceCount(), 2u);
  EXPECT_EQ(c.getItemTypeInstanceAt(0)->properties()[0].getInt32(), 5);
  // B's class already sits at 1: setting it at 0 changes nothing.
  c.setItemTypeInstanceAt(0, instance("B", "y", 7));
  EXPECT_EQ(c.getItemTypeInstanceAt(0)->getClassName(), OdString("A"));
  // C is not held anywhere yet, so it takes the place of B at index 1.
  c.setItemTypeInstanceAt(1, instance("C", "z", 8));
  EXPECT_EQ(c.getItemTypeInstanceAt(1)->getClassName(), OdString("C"));
  // Setting past the end throws, unlike reading past the end, which gives null, and removing past
  // it, which does nothing.
  EXPECT_THROW(c.setItemTypeInstanceAt(5, instance("D", "w", 1)), OdError);
  EXPECT_EQ(written(), (Stored{{1, "A|x=5"}, {2, "C|z=8"}}));

  c.removeItemTypeInstanceAt(7);
  EXPECT_EQ(c.getItemTypeInstanceCount(), 2u);
  c.removeItemTypeInstanceAt(0);
  c.removeItemTypeInstance(OdString("S.1.0:C"));
  EXPECT_EQ(c.getItemTypeInstanceCount(), 0u);
  // Saving an emptied cache also takes away ids 1 and 2 from the previous save.
  EXPECT_TRUE(written().empty());
}

TEST_F(ItemTypeCache, HeldInstancesAreCopiedAndLeavingOnesDetached)
{
  OdDgItemTypeCache& c = element->itemTypes();
  OdDgECClassInstancePtr mine = instance("A", "x", 1);
  c.addItemTypeInstance(mine);
  // An instance that no cache holds is taken as it is, so the pointer stays the same.
  EXPECT_EQ(c.getItemTypeInstanceAt(0), mine);
  EXPECT_FALSE(mine->isFreeToTake());
  // Another element takes a copy of an instance a cache holds.
  OdDgElementPtr other = OdDgElement::cast(OdDgLine2d::desc()->create().get());
  other->itemTypes().addItemTypeInstance(mine);
  EXPECT_NE(other->itemTypes().getItemTypeInstanceAt(0), mine);
  c.addItemTypeInstance(instance("A", "x", 2));
  // The replacement with x = 2 pushed this one out, which makes it free for another cache to take
  // without a copy.
  EXPECT_TRUE(mine->isDetached());
  EXPECT_TRUE(mine->isFreeToTake());
}

TEST_F(ItemTypeCache, ForeignDataAndAMissingCodecAreRefused)
{
  put(1, "!");
  // The error comes from the first use of the cache, which is when stored data is decoded.
  EXPECT_THROW(element->itemTypes().getItemTypeInstanceCount(), OdError);
  odDgSetItemTypeXAttributeCodec(nullptr);
  OdDgElementPtr other = OdDgElement::cast(OdDgLine2d::desc()->create().get());
  // Adding works without a codec because this element has nothing stored to decode.
  other->itemTypes().addNewItemTypeInstance(instance("A", "x", 1));
  // Writing cannot encode the instance: nothing half written.
  EXPECT_THROW(other->saveItemTypeInstances(), OdError);
  EXPECT_TRUE(other->getAllXAttributes().empty());
  // A copied record takes the source's cache as written, and reads its
  // item types again from what it took over.
  odDgSetItemTypeXAttributeCodec(&codec);
  OdDgElementPtr source = OdDgElement::cast(OdDgLine2d::desc()->create().get());
  source->itemTypes().addNewItemTypeInstance(instance("Q", "q", 4));
  EXPECT_TRUE(source->getAllXAttributes().empty());
  OdDgElementPtr copy = OdDgElement::cast(OdDgLine2d::desc()->create().get());
  // Makes the copy's cache load as empty first, so the check after the copy shows that the old
  // cache is given up.
  EXPECT_EQ(copy->itemTypes().getItemTypeInstanceCount(), 0u);
  copy->copyRecordFrom(*source);
  ASSERT_EQ(copy->itemTypes().getItemTypeInstanceCount(), 1u);
  EXPECT_EQ(copy->itemTypes().getItemTypeInstanceAt(0)->getClassName(), OdString("Q"));
  EXPECT_NE(copy->itemTypes().getItemTypeInstanceAt(0), source->itemTypes().getItemTypeInstanceAt(0));
}

TEST_F(ItemTypeCache, TheWholeClassReferenceTellsInstancesApart)
{
  put(1, "Pipe|d=10");
  put(2, "Valve|n=2");
  OdDgItemTypeCache& c = element->itemTypes();
  struct Case
  {
    const char* cls;
    const char* schema;
    const char* version;
    const char* prefix;
    bool found;
  } cases[] = {
    {"Pipe", "S", "1.0", "", true},
    {"Pipe", "S", "9.9", "", false}, // another version of the schema
    {"Pipe", "S", "1.0", "p", false}, // another prefix
    {"Pipe", "T", "1.0", "", false},
    {"pipe", "S", "1.0", "", false},
  };
  for (const Case& k : cases)
  {
    const OdDgECClassReference r(OdString(k.cls), OdString(k.schema), OdString(k.version), OdString(k.prefix));
    const OdDgECClassInstancePtr i = c.findItemTypeInstance(r);
    EXPECT_EQ(bool(i), k.found) << k.cls << k.schema << k.version << k.prefix;
    if (i)
      EXPECT_EQ(i->getClassName(), OdString(k.cls));
  }
  // Another version of the class is another class: it is added beside the
  // first, and removing one version leaves the other.
  c.addNewItemTypeInstance(
    std::make_shared<OdDgECClassInstance>(OdString("S"), OdString("2.0"), OdString("Pipe")));
  ASSERT_EQ(c.getItemTypeInstanceCount(), 3u);
  EXPECT_EQ(c.getItemTypeInstanceAt(2)->getSchemaVersion(), OdString("2.0"));
  // The version has to match as well, so "7" removes neither of the two Pipe versions.
  c.removeItemTypeInstance(OdDgECClassReference(OdString("Pipe"), OdString("S"), OdString("7"), OdString()));
  EXPECT_EQ(c.getItemTypeInstanceCount(), 3u);
  c.removeItemTypeInstance(OdDgECClassReference(OdString("Pipe"), OdString("S"), OdString("2.0"), OdString()));
  ASSERT_EQ(c.getItemTypeInstanceCount(), 2u);
  c.removeItemTypeInstance(OdDgECClassReference(OdString("Pipe"), OdString("S"), OdString("1.0"), OdString()));
  ASSERT_EQ(c.getItemTypeInstanceCount(), 1u);
  EXPECT_EQ(c.getItemTypeInstanceAt(0)->getClassName(), OdString("Valve"));
  // Valve was loaded from id 2 and moves up to id 1 once both Pipes are gone.
  EXPECT_EQ(written(), (Stored{{1, "Valve|n=2"}}));
}

TEST_F(ItemTypeCache, StoredInstancesOfOneClassKeyJoinAndOtherVersionsStayApart)
{
  put(1, "Pipe|d=1");
  put(2, "Pipe@2.0|d=2");
  put(3, "Pipe|e=3");
  OdDgItemTypeCache& c = element->itemTypes();
  // Ids 1 and 3 share version 1.0 and join; id 2 has version 2.0 and stays on its own.
  ASSERT_EQ(c.getItemTypeInstanceCount(), 2u);
  EXPECT_EQ(c.getItemTypeInstanceAt(0)->getSchemaVersion(), OdString("1.0"));
  EXPECT_EQ(c.getItemTypeInstanceAt(1)->getSchemaVersion(), OdString("2.0"));
  const OdDgECClassInstancePtr second =
    c.findItemTypeInstance(OdDgECClassReference(OdString("Pipe"), OdString("S"), OdString("2.0"), OdString()));
  EXPECT_EQ(second, c.getItemTypeInstanceAt(1));
  // Replacing the 2.0 instance leaves the 1.0 one where it is.
  OdDgECClassInstancePtr replacement =
    std::make_shared<OdDgECClassInstance>(OdString("S"), OdString("2.0"), OdString("Pipe"));
  OdDgECPropertyInstance p{OdString("d")};
  p.setInt32(9);
  replacement->setProperty(p);
  c.addItemTypeInstance(replacement);
  ASSERT_EQ(c.getItemTypeInstanceCount(), 2u);
  // The replacement is not merged with the old values: d = 9 stands where d = 2 was.
  EXPECT_EQ(written(), (Stored{{1, "Pipe|d=1|e=3"}, {2, "Pipe@2.0|d=9"}}));
}
