// Maps, map layers and the kept XML items of materials.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <tinyxml2.h>

#include "elements/DgMaterialPattern.h"
#include "elements/DgMaterialXmlElements.h"
#include "module/DgModule.h"
#include "OdRxClass.h"

namespace
{
// Children are attached in the order given, which matters to the tests that fetch them by index.
// The value stays empty and the last constructor argument is true, which makes the item an element
// and not an attribute.
OdDgMaterialXmlItem element(const char* name, std::initializer_list<OdDgMaterialXmlItem> children)
{
  OdDgMaterialXmlItem item(OdString(name), OdString(), true);
  for (const OdDgMaterialXmlItem& c : children)
    item.addChild(c);
  return item;
}

// The false at the end makes the item an attribute: it carries a value and starts without
// children.
OdDgMaterialXmlItem attribute(const char* name, const char* value)
{
  return OdDgMaterialXmlItem(OdString(name), OdString(value), false);
}

// The items a document's root keeps when nothing of it is known.
OdDgMaterialXmlItemList keptFrom(const char* xml)
{
  tinyxml2::XMLDocument doc;
  EXPECT_EQ(doc.Parse(xml), tinyxml2::XML_SUCCESS) << xml;
  OdDgMaterialXmlItemList items;
  // The predicate answers false for whatever name it is asked about, so no item counts as known
  // and the whole content of the root is a candidate for keeping.
  readKeptXmlItems(doc.RootElement(), items, [](const OdString&, bool) { return false; });
  return items;
}

// Writes the items under a root named Map and returns the text, so that a list can be compared
// with a plain string. Items that are attributes end up on the root itself, elements below it.
std::string written(const OdDgMaterialXmlItemList& items)
{
  tinyxml2::XMLDocument doc;
  tinyxml2::XMLElement* root = doc.NewElement("Map");
  // The printer walks the document tree, so the root has to be linked into it before Print; a new
  // element on its own would not be printed.
  doc.InsertEndChild(root);
  writeKeptXmlItems(root, items);
  // A null file makes the printer collect the text in memory, and true selects the compact form,
  // without line breaks or indents that the expected strings would have to repeat.
  tinyxml2::XMLPrinter printer(nullptr, true);
  doc.Print(&printer);
  return printer.CStr();
}
} // namespace

TEST(MaterialMap, ANewMapHoldsItsDefaults)
{
  // The scope must be alive before createObject is called: without the module the classes are not
  // registered and creation throws eNotInitializedYet.
  OdDgModuleScope module;
  OdDgMaterialPatternPtr map = OdDgMaterialPattern::createObject();
  EXPECT_EQ(map->getType(), 0);
  EXPECT_FALSE(map->isPatternOn());
  EXPECT_EQ(map->getScaleMode(), OdDgMaterialMapping::kMasterUnits);
  EXPECT_EQ(map->getScale(), OdGePoint3d(1, 1, 1));
  EXPECT_EQ(map->getOffset(), OdGePoint2d(0, 0));
  EXPECT_EQ(map->getBumpScale(), 1.0);
  EXPECT_EQ(map->getProjectionAngles(), OdGePoint3d(0, 0, 0));
  EXPECT_EQ(map->getProjectionScale(), OdGePoint3d(1, 1, 1));
  // The projection offset starts at one on each axis, unlike the plain offset above, which starts
  // at zero.
  EXPECT_EQ(map->getProjectionOffset(), OdGePoint3d(1, 1, 1));
  EXPECT_TRUE(map->isXmlModified());
  EXPECT_EQ(OdDgMaterialPattern::createObject(2)->getType(), 2);
}

// The dependency runs one way. setMapping writes both values, while setDrawMapping changes the
// drawing value alone and leaves the modified mark as it was.
TEST(MaterialMap, TheDrawingMappingFollowsOnlyTheMapping)
{
  OdDgModuleScope module;
  OdDgMaterialPatternPtr map = OdDgMaterialPattern::createObject();
  map->setMapping(5);
  EXPECT_EQ(map->getMapping(), 5);
  EXPECT_EQ(map->getDrawMapping(), 5);
  // A new map starts out modified, so the mark is cleared first; otherwise the last check could
  // not tell whether setDrawMapping had set it.
  map->setXmlModified(false);
  map->setDrawMapping(2);
  EXPECT_EQ(map->getMapping(), 5);
  EXPECT_EQ(map->getDrawMapping(), 2);
  EXPECT_FALSE(map->isXmlModified());
}

TEST(MaterialMap, ValueSettersMarkTheTextStaleAndSwitchesDoNot)
{
  OdDgModuleScope module;
  OdDgMaterialPatternPtr map = OdDgMaterialPattern::createObject();
  map->setXmlModified(false);
  map->setFlip(true);
  map->setUFlip(true);
  map->setLockSize(true);
  map->setCylindricalCapped(true);
  map->setBackgroundTransparent(true);
  map->setBumpInvert(true);
  EXPECT_FALSE(map->isXmlModified());
  // 0x17 is 0x10 + 0x4 + 0x2 + 0x1, so four of the six switches share this word. The other two set
  // one bit each in the pattern and bump words.
  EXPECT_EQ(map->getFlags(), 0x17);
  EXPECT_EQ(map->getPatternFlags(), 1);
  EXPECT_EQ(map->getBumpFlags(), 1);
  map->setWeight(2.0);
  EXPECT_TRUE(map->isXmlModified());
  map->setXmlModified(false);
  map->addUserData(OdString("wood_grain 3"));
  EXPECT_TRUE(map->isXmlModified());
  map->setXmlModified(false);
  // Only index 0 exists, so both calls are refused with false. A refused call changes nothing and
  // therefore must not mark the text stale.
  EXPECT_FALSE(map->setUserData(1, OdString("x")));
  EXPECT_FALSE(map->removeUserData(1));
  EXPECT_FALSE(map->isXmlModified());
  // Reading past the end gives an empty string, and a missing layer gives a null pointer, so
  // callers can probe an index without an exception.
  EXPECT_EQ(map->getUserData(3), OdString());
  EXPECT_TRUE(map->removeUserData(0));
  EXPECT_EQ(map->getUserDataCount(), 0u);
  EXPECT_TRUE(map->getLayer(0).isNull());
  EXPECT_FALSE(map->removeLayer(0));
}

TEST(MaterialMap, LayerKindsComeFromTheTypeText)
{
  OdDgModuleScope module;
  // The match ignores case and accepts further words: "NORMAL IMAGE" is found by its second word,
  // "procedure x" by its first. Longer names have to win over shorter ones they contain, or
  // "alphabackground_start" would come out as 4, the kind of "alpha", instead of 12. An empty text
  // gives 0, the same kind as "blend".
  const struct
  {
    const char* text;
    OdInt32 kind;
  } cases[] = {{"image", 6},        {"AlphaBackground_End", 13}, {"alpha", 4},      {"blend", 0},
               {"NORMAL IMAGE", 6}, {"Gradient grad1d.pma", 5},   {"procedure x", 7}, {"GROUP_START", 10},
               {"group_end", 11},   {"alphabackground_start", 12}, {"gamma", 8},     {"tint", 9},
               {"add", 2},          {"subtract", 3},             {"", 0}};
  for (const auto& c : cases)
  {
    OdDgMaterialLayerPatternPtr layer = OdDgMaterialLayerPattern::createObject();
    layer->setLayerTypeName(OdString(c.text));
    EXPECT_EQ(layer->getLayerKind(), c.kind) << c.text;
    // The text is kept as it was set, with its own case and trailing words; only the kind is
    // derived from it.
    EXPECT_EQ(layer->getLayerTypeName(), OdString(c.text));
  }
}

TEST(MaterialMap, PaletteFilesAndImages)
{
  OdDgModuleScope module;
  // The extension decides about the palette, whatever its case. For a palette file the first layer
  // decides about the image: "IMAGE wood.jpg" in front gives true, but the same layer behind
  // "NORMAL" gives false. A file that is no palette counts as an image even without layers.
  const struct
  {
    const char* file;
    std::vector<const char*> layers;
    bool palette, image;
  } cases[] = {{"wood.pma", {}, true, false},
               {"wood.pma", {"IMAGE wood.jpg", "NORMAL"}, true, true},
               {"WOOD.PMA", {"NORMAL", "IMAGE wood.jpg"}, true, false},
               {"brick.jpg", {}, false, true}};
  for (const auto& c : cases)
  {
    OdDgMaterialPatternPtr map = OdDgMaterialPattern::createObject();
    map->setFileName(OdString(c.file));
    for (const char* type : c.layers)
    {
      OdDgMaterialLayerPatternPtr layer = OdDgMaterialLayerPattern::createObject();
      layer->setLayerTypeName(OdString(type));
      map->addLayer(layer);
    }
    EXPECT_EQ(map->isPaletteFile(), c.palette) << c.file;
    // The layer count goes into the message because two of the cases use the same file name.
    EXPECT_EQ(map->hasImage(), c.image) << c.file << " " << c.layers.size();
  }
}

TEST(MaterialMap, ACopySharesTheLayersOfItsSource)
{
  OdDgModuleScope module;
  OdDgMaterialPatternPtr source = OdDgMaterialPattern::createObject(1);
  source->setFileName(OdString("oak.jpg"));
  source->setDrawMapping(4);
  source->addUserData(OdString("a"));
  source->addXmlItem(attribute("foreign", "1"));
  OdDgMaterialLayerPatternPtr layer = OdDgMaterialLayerPattern::createObject();
  source->addLayer(layer);

  // Copying a map onto itself must neither double its lists nor empty them, as clearing the target
  // before reading the source would do.
  source->copyFrom(source.get());
  EXPECT_EQ(source->getXmlItemCount(), 1u);
  EXPECT_EQ(source->getLayerCount(), 1u);

  OdDgMaterialPatternPtr copy = OdDgMaterialPattern::createObject(source.get());
  EXPECT_EQ(copy->getType(), 1);
  EXPECT_EQ(copy->getFileName(), OdString("oak.jpg"));
  // The drawing mapping is left out of the copy: the source holds 4, the copy starts again at 0.
  EXPECT_EQ(copy->getDrawMapping(), 0);
  EXPECT_EQ(copy->getUserData(0), OdString("a"));
  EXPECT_EQ(copy->getXmlItem(0).getName(), OdString("foreign"));
  EXPECT_TRUE(copy->isXmlModified());
  // The change is made through the source's layer and read through the copy, which shows that the
  // two maps hold the same layer object.
  layer->setAngle(30.0);
  EXPECT_EQ(copy->getLayer(0)->getAngle(), 30.0);

  // Copying a layer itself takes its values at that moment, so the copy keeps 30 when the original
  // moves on to 45.
  OdDgMaterialLayerPatternPtr layerCopy = OdDgMaterialLayerPattern::createObject(layer.get());
  layer->setAngle(45.0);
  EXPECT_EQ(layerCopy->getAngle(), 30.0);
}

TEST(MaterialMap, TheClassesAreRegisteredWithTheModule)
{
  OdDgModuleScope module;
  ASSERT_NE(OdDgMaterialPattern::desc(), nullptr);
  ASSERT_NE(OdDgMaterialLayerPattern::desc(), nullptr);
  // Creation by way of the class descriptor must yield the same class as createObject; the cast
  // would give null for an object of another class.
  OdRxObjectPtr made = OdDgMaterialPattern::desc()->create();
  EXPECT_FALSE(OdDgMaterialPattern::cast(made.get()).isNull());
  EXPECT_FALSE(OdDgMaterialLayerPattern::cast(OdDgMaterialLayerPattern::desc()->create().get()).isNull());
}

TEST(MaterialMap, MapsAndLayersAreMadeOnlyThroughTheirRegisteredClasses)
{
  // Before the module runs neither class is registered.
  ASSERT_EQ(OdDgMaterialPattern::desc(), nullptr);
  // The three ways of creating are wrapped in functions so that one loop can check them. Each must
  // throw the error and not hand back a null pointer, which these callers would not notice.
  for (const std::function<void()>& make : std::vector<std::function<void()>>{
           [] { OdDgMaterialPattern::createObject(); },
           [] { OdDgMaterialPattern::createObject(3); },
           [] { OdDgMaterialLayerPattern::createObject(); }})
  {
    try
    {
      make();
      // Reached only if creation did not throw, so a silent success counts as a failure too.
      ADD_FAILURE() << "made without its class";
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(e.code(), eNotInitializedYet);
    }
  }
  // The scope starts here and not at the top, since the checks above need the classes
  // unregistered. Afterwards the same calls have to succeed.
  OdDgModuleScope module;
  EXPECT_EQ(OdDgMaterialPattern::createObject(3)->getType(), 3);
  EXPECT_FALSE(OdDgMaterialLayerPattern::createObject().isNull());
}

TEST(KeptXmlItems, TheListRefusesNameClashes)
{
  OdDgMaterialXmlItemList list;
  for (const char* name : {"a", "b", "c"})
    list.addXmlItem(attribute(name, name));
  // Names are unique in the list. A second "b" is ignored without an error, and the first one
  // keeps its value.
  list.addXmlItem(attribute("b", "second"));
  EXPECT_EQ(list.getXmlItemCount(), 3u);
  EXPECT_EQ(list.getXmlItem("b").getValue(), OdString("b"));

  // An index past the end or an unknown name gives an empty item, so a caller has to test the name
  // to learn whether something was found.
  const OdDgMaterialXmlItem none = list.getXmlItem(5);
  EXPECT_TRUE(none.getName().isEmpty());
  EXPECT_TRUE(none.getValue().isEmpty());
  EXPECT_EQ(none.getChildCount(), 0u);
  EXPECT_TRUE(list.getXmlItem("zz").getName().isEmpty());

  // Slot 0 may not take the name that slot 1 already has, so it keeps "a". Using its own name
  // again is no clash, and the next call replaces the value.
  list.setXmlItem(0, attribute("b", "clash"));
  EXPECT_EQ(list.getXmlItem(0).getValue(), OdString("a"));
  list.setXmlItem(0, attribute("a", "replaced"));
  EXPECT_EQ(list.getXmlItem(0).getValue(), OdString("replaced"));
  list.setXmlItem(7, attribute("q", "past"));
  EXPECT_EQ(list.getXmlItemCount(), 3u);

  // Setting by name keeps the name of the slot: the item arrives as "other", but only its value is
  // taken over and the slot is still "c".
  list.setXmlItem(OdString("c"), attribute("other", "renamed"));
  EXPECT_EQ(list.getXmlItem(2).getName(), OdString("c"));
  EXPECT_EQ(list.getXmlItem(2).getValue(), OdString("renamed"));
  list.setXmlItem(OdString("missing"), attribute("x", "y"));
  EXPECT_TRUE(list.getXmlItem("x").getName().isEmpty());

  list.removeXmlItem(9);
  list.removeXmlItem(OdString("missing"));
  EXPECT_EQ(list.getXmlItemCount(), 3u);
  // Removal closes the gap. Without "b" the list is a, c, and removing index 0 then leaves "c" at
  // index 0.
  list.removeXmlItem(OdString("b"));
  list.removeXmlItem(0);
  ASSERT_EQ(list.getXmlItemCount(), 1u);
  EXPECT_EQ(list.getXmlItem(0).getName(), OdString("c"));
}

TEST(KeptXmlItems, ItemChildrenAreBounded)
{
  OdDgMaterialXmlItem item = element("e", {attribute("a", "1"), attribute("b", "2")});
  // Setting or removing a child beyond the end does nothing; in particular setChild does not grow
  // the list.
  item.setChild(5, attribute("x", "x"));
  item.removeChild(5);
  EXPECT_EQ(item.getChildCount(), 2u);
  EXPECT_TRUE(item.getChild(2).getName().isEmpty());
  item.setChild(1, attribute("c", "3"));
  EXPECT_EQ(item.getChild(1).getName(), OdString("c"));
  item.removeChild(0);
  EXPECT_EQ(item.getChild(0).getName(), OdString("c"));
  // set replaces name, value and kind but leaves the children alone, even when the item becomes an
  // attribute. Dropping them takes clearChildren.
  item.set(OdString("n"), OdString("v"), false);
  EXPECT_EQ(item.getChildCount(), 1u);
  item.clearChildren();
  EXPECT_EQ(item.getChildCount(), 0u);
}

TEST(KeptXmlItems, ForeignContentSurvivesAReadAndAWrite)
{
  // An element is kept only if it, or something inside it, has an attribute. Inner has none and is
  // dropped, which leaves Outer with nothing, so it goes as well and the root is written empty.
  // Text content is not kept.
  const struct
  {
    const char* xml;
    const char* expected;
  } cases[] = {
      {"<Map><Shader kind=\"x\"/></Map>", "<Map><Shader kind=\"x\"/></Map>"},
      {"<Map><Note>only text</Note><Empty/></Map>", "<Map/>"},
      {"<Map><Outer><Inner/></Outer></Map>", "<Map/>"},
      {"<Map extra=\"1\"><A p=\"1\"><B q=\"2\"><C r=\"3\"/></B><D s=\"4\"/></A></Map>",
       "<Map extra=\"1\"><A p=\"1\"><B q=\"2\"><C r=\"3\"/></B><D s=\"4\"/></A></Map>"},
      // A child element named like a kept attribute, and a second element
      // of a kept name, are dropped.
      {"<Map k=\"1\"><k a=\"1\"/><E a=\"1\"/><E a=\"2\"/></Map>", "<Map k=\"1\"><E a=\"1\"/></Map>"},
      // UTF-8 both ways, markup escaped.
      {"<Map><E name=\"caf\xC3\xA9 &amp; \xE2\x82\xAC\"/></Map>", "<Map><E name=\"caf\xC3\xA9 &amp; \xE2\x82\xAC\"/></Map>"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(written(keptFrom(c.xml)), c.expected) << c.xml;

  // The round trip alone would also pass if the bytes were carried through undecoded. Here the two
  // bytes C3 A9 must have become the single character U+00E9.
  const OdDgMaterialXmlItemList utf = keptFrom("<Map><E name=\"caf\xC3\xA9\"/></Map>");
  EXPECT_EQ(utf.getXmlItem(0).getChild(0).getValue(), OdString(L"caf\u00e9"));
}

// The writer skips an element without children and anything without a name. A nameless child is
// lost by itself: its parent and its named sibling are still written.
TEST(KeptXmlItems, WhatIsNotWorthKeepingWritesNothing)
{
  OdDgMaterialXmlItemList list;
  list.appendXmlItem(OdDgMaterialXmlItem(OdString("Bare"), OdString(), true));
  list.appendXmlItem(element("", {attribute("a", "1")}));
  list.appendXmlItem(element("Named", {attribute("", "lost"), attribute("kept", "1")}));
  list.appendXmlItem(attribute("", "lost too"));
  EXPECT_EQ(written(list), "<Map><Named kept=\"1\"/></Map>");
}

TEST(KeptXmlItems, NestingIsCapped)
{
  // Deeper than the cap (and within what the XML parser itself accepts):
  // the reader keeps the levels up to the cap and stops there.
  std::string xml = "<Map>";
  const int depth = kOdDgMaxKeptXmlDepth + 20;
  // Each level carries its number in an attribute. That lets the levels be checked in order below,
  // and an element without any attribute would be dropped in any case.
  for (int i = 0; i < depth; ++i)
    xml += "<L a=\"" + std::to_string(i) + "\">";
  for (int i = 0; i < depth; ++i)
    xml += "</L>";
  xml += "</Map>";
  const OdDgMaterialXmlItemList items = keptFrom(xml.c_str());
  ASSERT_EQ(items.getXmlItemCount(), 1u);
  int levels = 0;
  // Child 0 is the attribute and child 1 the nested element. At the last kept level there is no
  // child 1, so getChild returns an empty item that is not complex and the loop ends.
  for (OdDgMaterialXmlItem item = items.getXmlItem(0); item.isComplex(); item = item.getChild(1))
  {
    EXPECT_EQ(item.getChild(0).getValue(), OdString(std::to_string(levels).c_str()));
    ++levels;
  }
  // The outermost element counts as depth 0, so a cap of n leaves n + 1 levels.
  EXPECT_EQ(levels, kOdDgMaxKeptXmlDepth + 1);

  // A built item deeper than the cap is written down to the cap.
  OdDgMaterialXmlItem deep = element("L", {attribute("a", "x")});
  // Built from the inside out: each round wraps the previous item in a new one, giving depth + 1
  // levels, well beyond the cap. The attribute goes in first, so the nested element is again child
  // 1.
  for (int i = 0; i < depth; ++i)
  {
    OdDgMaterialXmlItem outer = element("L", {attribute("a", "x")});
    outer.addChild(deep);
    deep = outer;
  }
  OdDgMaterialXmlItemList list;
  list.addXmlItem(deep);
  const std::string text = written(list);
  std::size_t opened = 0;
  // The blank after the L matches opening tags only, because each of them has an attribute and
  // closing tags start with a slash.
  for (std::size_t at = text.find("<L "); at != std::string::npos; at = text.find("<L ", at + 1))
    ++opened;
  EXPECT_EQ(opened, static_cast<std::size_t>(kOdDgMaxKeptXmlDepth + 1));
}

TEST(KeptXmlItems, ElementTexts)
{
  tinyxml2::XMLDocument doc;
  ASSERT_EQ(doc.Parse("<R><T>caf\xC3\xA9</T><E/><C><!--x-->t</C></R>"), tinyxml2::XML_SUCCESS);
  OdString text(OdString("kept"));
  EXPECT_TRUE(readXmlElementText(doc.RootElement()->FirstChildElement("T"), text));
  EXPECT_EQ(text, OdString(L"caf\u00e9"));
  // The text is set to a known value again before the failing reads. An element without text, one
  // that starts with a comment and a null element must all return false and leave the value
  // untouched.
  text = OdString("kept");
  EXPECT_FALSE(readXmlElementText(doc.RootElement()->FirstChildElement("E"), text));
  EXPECT_FALSE(readXmlElementText(doc.RootElement()->FirstChildElement("C"), text));
  EXPECT_FALSE(readXmlElementText(nullptr, text));
  EXPECT_EQ(text, OdString("kept"));

  tinyxml2::XMLElement* e = doc.RootElement()->FirstChildElement("E");
  writeXmlElementText(e, OdString(L"a<b \u20ac"));
  tinyxml2::XMLPrinter printer(nullptr, true);
  doc.Print(&printer);
  // The less-than sign has to be escaped and the euro sign written as its three UTF-8 bytes.
  EXPECT_NE(std::string(printer.CStr()).find("<E>a&lt;b \xE2\x82\xAC</E>"), std::string::npos) << printer.CStr();
  // A null element is accepted and ignored, so callers need no check of their own.
  writeXmlElementText(nullptr, OdString("x"));
}
