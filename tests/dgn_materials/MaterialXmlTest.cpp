// The material XML document: what the record, its maps and layers write
// and read, the definition following the material X-attribute, saving,
// copies and undo, and the material records of the test drawings.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <unistd.h>
#include <string>
#include <vector>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgElement.h"
#include "elements/DgElementCopy.h"
#include "elements/DgElementHooks.h"
#include "elements/DgMaterialXml.h"
#include "elements/DgOwnRecordElements.h"
#include "extensions/DgExtensionClasses.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "OdGiMaterialTraits.h"
#include "../dgn_testkit/DgnV8TestFiles.h"

namespace
{
typedef OdSmartPtr<OdDgMaterialTableRecord> MaterialPtr;

std::string narrow(const OdString& text) { return text.toUtf8(); }

// The attribute names of the first element named `element` in `text`, in
// order (the root when `element` is empty).
std::vector<std::string> attributeNames(const OdString& text, const char* element = "Material")
{
  const std::string utf8 = narrow(text);
  // The trailing space keeps a short name from matching a longer one. It also means that an
  // element without attributes, such as "<Material/>", is not found and gives an empty list.
  const std::string open = std::string("<") + element + " ";
  const std::size_t at = utf8.find(open);
  std::vector<std::string> names;
  if (at == std::string::npos)
    return names;
  // The scan ends at the first '>' after the element name, so the values passed through here must
  // not hold a bare '>'.
  const std::size_t end = utf8.find('>', at);
  std::size_t i = at + open.size();
  while (i < end)
  {
    // For <Map Type="1" Flags="0"/> the scan starts at T, takes "Type" up to the '=', jumps behind
    // the closing quote of "1" and over the blank to "Flags". After the last value it steps over
    // the '/' and meets the end.
    const std::size_t eq = utf8.find('=', i);
    if (eq == std::string::npos || eq > end)
      break;
    names.push_back(utf8.substr(i, eq - i));
    // Both quotes are searched from the '=' on, so an '=' or a blank inside a value is jumped over
    // and not taken for part of a name.
    const std::size_t q1 = utf8.find('"', eq);
    const std::size_t q2 = utf8.find('"', q1 + 1);
    i = q2 + 1;
    while (i < end && (utf8[i] == ' ' || utf8[i] == '/'))
      ++i;
  }
  return names;
}

bool contains(const OdString& text, const std::string& part) { return narrow(text).find(part) != std::string::npos; }

// Gives each test a loaded module, host services and an empty database, and two ways to a record:
// fromText reads a document straight into it, withXAttribute goes through the stored form. Members
// are built in the order declared and destroyed in reverse, so the module must stay first and the
// services before the database made from them.
class MaterialXml : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();

  MaterialPtr fromText(const char* text)
  {
    MaterialPtr m = OdDgMaterialTableRecord::createObject();
    // readXml reports nothing back here: a document that does not parse leaves the new record with
    // its starting values, so a test sees a typing error in its text only through the values it
    // checks.
    m->readXml(OdString(std::string(text), CP_UTF_8));
    return m;
  }

  // A record whose material X-attribute holds `text`, as a read gives it.
  MaterialPtr withXAttribute(const OdString& text)
  {
    MaterialPtr m = OdDgMaterialTableRecord::createObject();
    OdSmartPtr<OdDgMaterialXAttribute> x = OdDgMaterialXAttribute::createObject();
    x->setXmlString(text);
    // No readXml call is needed: adding the X-attribute is itself what fills the definition from
    // its text.
    m->addXAttribute(*x);
    return m;
  }

  // Gives the raw bytes of the first X-attribute under the XML handler, or an empty array when
  // there is none. The bytes are copied, so a value taken before a save can be compared with one
  // taken after it.
  static OdDgByteArray materialData(const OdDgElement& e)
  {
    const std::vector<OdDgXAttributeEntry> found = e.getXAttributes(OdDgMaterialTableRecord::kXmlHandlerId);
    return found.empty() ? OdDgByteArray() : OdDgByteArray(found.front().data.begin(), found.front().data.end());
  }
};
} // namespace

TEST(MaterialXmlWords, NameTablesGoBothWays)
{
  struct Table
  {
    // The two directions of one table. Codes run from 1 to count, and 0 is the answer for a name
    // that is not in the table.
    int (*fromName)(const OdString&);
    std::string (*name)(int);
    int count;
  } tables[] = {{materialXmlAttributeFromName, materialXmlAttributeName, 18},
                {mapXmlAttributeFromName, mapXmlAttributeName, 25},
                {layerXmlAttributeFromName, layerXmlAttributeName, 15}};
  for (const Table& t : tables)
  {
    std::set<std::string> seen;
    for (int code = 1; code <= t.count; ++code)
    {
      const std::string name = t.name(code);
      ASSERT_FALSE(name.empty()) << code;
      // insert reports false for a name seen before. Two codes sharing a name could not both
      // survive the way back through fromName.
      EXPECT_TRUE(seen.insert(name).second) << name;
      EXPECT_EQ(t.fromName(OdString(name.c_str())), code) << name;
    }
    EXPECT_TRUE(t.name(0).empty());
    // Pins the end of the table: a name added behind the last code fails here until the count
    // above is raised too.
    EXPECT_TRUE(t.name(t.count + 1).empty());
    EXPECT_EQ(t.fromName(OdString("nothing")), 0);
  }
  // Case counts; one name has its own code in each element.
  EXPECT_EQ(materialXmlAttributeFromName(OdString("flags")), 0);
  EXPECT_EQ(mapXmlAttributeFromName(OdString("pattern_mapping")), kMapXmlMapping);
  EXPECT_EQ(layerXmlAttributeFromName(OdString("pattern_mapping")), kLayerXmlMapping);
  // Each projection triple under the name of what it holds.
  EXPECT_EQ(mapXmlAttributeName(kMapXmlProjOffsetX), "pattern_proj_offset.x");
  EXPECT_EQ(mapXmlAttributeName(kMapXmlProjAnglesZ), "pattern_proj_angles.z");
  EXPECT_EQ(mapXmlAttributeName(kMapXmlProjScaleY), "pattern_proj_scale.y");
  // This name has no code, so a map keeps it as a foreign attribute. MapValuesByTypeAndSwitchWords
  // depends on that.
  EXPECT_EQ(mapXmlAttributeFromName(OdString("pattern_u_flip.x")), 0);

  const struct
  {
    double value;
    // Six decimals, rounded, without an exponent. 1e-7 is therefore written as zero and 1.7486389
    // comes back as 1.748639: writing a document can cost precision.
    const char* text;
  } numbers[] = {{0.3, "0.300000"}, {1e-7, "0.000000"}, {-2.5, "-2.500000"}, {1.7486389, "1.748639"}, {200, "200.000000"}};
  for (const auto& n : numbers)
    EXPECT_EQ(formatXmlDouble(n.value), n.text);
}

TEST_F(MaterialXml, AFlagsOnlyDocumentWritesEveryValueInOrder)
{
  MaterialPtr m = fromText("<Material Flags=\"5\"/>");
  EXPECT_EQ(m->getFlags(), 5u);
  // The document names nothing but Flags, so these are the values a new record starts with. They
  // are not all zero, which matters when an attribute is missing.
  EXPECT_EQ(m->getDiffuseFactor(), 1.0);
  EXPECT_EQ(m->getSpecularFactor(), 0.3);
  EXPECT_EQ(m->getGlow(), 0.5);
  EXPECT_FALSE(m->hasMaterialVersion());
  const OdString text = m->writeXml();
  // Seventeen of the eighteen names in the material table. The missing one is material_version,
  // which is written only when the record has a version.
  const std::vector<std::string> order = {"Flags",    "color.r", "color.g",    "color.b",  "specular_color.r",
                                          "specular_color.g", "specular_color.b", "ambient",  "finish",
                                          "reflect",  "transmit", "diffuse",   "specular", "refract",
                                          "thickness", "glow",    "translucency"};
  EXPECT_EQ(attributeNames(text), order);
  EXPECT_TRUE(contains(text, "specular=\"0.300000\""));
  // One line, no declaration, CR LF at the end; the same text every time.
  EXPECT_EQ(narrow(text).rfind("<Material ", 0), 0u);
  // find gives the first line feed, so finding it at the last byte rules out any other in the
  // text.
  EXPECT_EQ(narrow(text).find('\n'), narrow(text).size() - 1);
  EXPECT_EQ(narrow(text).substr(narrow(text).size() - 2), "\r\n");
  EXPECT_EQ(m->writeXml(), text);

  // The version stands first in this input but is written behind translucency: the order comes
  // from the writer and not from the document read. Foreign attributes follow the known ones.
  MaterialPtr v = fromText("<Material material_version=\"7\" Flags=\"5\" extra=\"x\"/>");
  EXPECT_TRUE(v->hasMaterialVersion());
  EXPECT_EQ(v->getMaterialVersion(), 7u);
  std::vector<std::string> withVersion = order;
  withVersion.push_back("material_version");
  withVersion.push_back("extra");
  EXPECT_EQ(attributeNames(v->writeXml()), withVersion);
}

TEST_F(MaterialXml, NumbersFollowTheCRules)
{
  // Leading blanks are skipped and reading stops at the first character that does not fit, so "
  // 12abc" gives 12. Text without a number, such as "x", "--2" or an empty value, gives 0 and not
  // the starting value: glow ends at 0.0 although a new record has 0.5.
  MaterialPtr m = fromText("<Material Flags=\" 12abc\" glow=\"x\" finish=\"2.5e1\" ambient=\" -0.5 \" "
                           "thickness=\"\" material_version=\"4294967297\" diffuse=\"--2\" specular=\"+.25\" "
                           "translucency=\"1e999\" color.r=\"-4294967295\"/>");
  EXPECT_EQ(m->getDiffuseFactor(), 0.0);
  EXPECT_EQ(m->getSpecularFactor(), 0.25);
  // A number too large for a double gives 0 here, not infinity.
  EXPECT_EQ(m->getTranslucency(), 0.0);
  // Colour parts are read as doubles, neither wrapped to 32 bits nor held between 0 and 1.
  EXPECT_EQ(m->getColor().x, -4294967295.0);
  EXPECT_EQ(fromText("<Material Flags=\"-1\"/>")->getFlags(), 0xFFFFFFFFu);
  // 4294967298 is 2^32 + 2, so the low 32 bits leave 2. By the same rule -1 becomes all ones.
  EXPECT_EQ(fromText("<Material Flags=\"4294967298\"/>")->getFlags(), 2u);
  EXPECT_EQ(m->getFlags(), 12u);
  EXPECT_EQ(m->getGlow(), 0.0);
  EXPECT_EQ(m->getFinish(), 25.0);
  EXPECT_EQ(m->getAmbientFactor(), -0.5);
  EXPECT_EQ(m->getThickness(), 0.0);
  // Past 32 bits only the low word stays.
  EXPECT_EQ(m->getMaterialVersion(), 1u);
}

TEST_F(MaterialXml, MapValuesByTypeAndSwitchWords)
{
  const struct
  {
    const char* off;
    bool on;
  } offs[] = {{"0", true}, {"1", false}, {"2", false}, {"x", true}};
  // The attribute says "off" while the getter says "on", so the sense turns round: zero, and text
  // that reads as zero such as "x", means on, and other numbers mean off. map_link is not turned
  // round, and its "2" counts as true.
  for (const auto& c : offs)
  {
    const std::string text = std::string("<Material><Map Type=\"1\" pattern_off=\"") + c.off + "\" map_link=\"2\"/></Material>";
    MaterialPtr m = fromText(text.c_str());
    ASSERT_FALSE(m->getPatternMap().isNull()) << c.off;
    EXPECT_EQ(m->getPatternMap()->isPatternOn(), c.on) << c.off;
    EXPECT_TRUE(m->getPatternMap()->getMapLink());
  }
  MaterialPtr m = fromText("<Material><Map Type=\"2\" pattern_scale.x=\"3\" PatternFlags=\"5\" pattern_weight=\"0.5\" "
                           "BumpFlags=\"1\" bump_map_scale=\"2.05\" pattern_proj_offset.y=\"4\" "
                           "pattern_proj_angles.z=\"30\" pattern_proj_scale.x=\"0\" pattern_u_flip.x=\"1\"/>"
                           "<Map Type=\"5\" BumpFlags=\"1\" PatternFlags=\"3\"/></Material>");
  OdDgMaterialPatternPtr bump = m->getBumpMap();
  ASSERT_FALSE(bump.isNull());
  // Only x was given. The parts of a triple are read one by one, and those not named keep their
  // starting value, here 1.
  EXPECT_EQ(bump->getScale(), OdGePoint3d(3, 1, 1));
  EXPECT_EQ(bump->getPatternFlags(), 5);
  EXPECT_EQ(bump->getBumpScale(), 2.05);
  // Projection offsets start at 1 on each axis, as the scales do, while the angles start at 0. The
  // "0" given for pattern_proj_scale.x is a real value and is not replaced by the start.
  EXPECT_EQ(bump->getProjectionOffset(), OdGePoint3d(1, 4, 1));
  EXPECT_EQ(bump->getProjectionAngles(), OdGePoint3d(0, 0, 30));
  EXPECT_EQ(bump->getProjectionScale(), OdGePoint3d(0, 1, 1));
  // A name outside the map table is kept as an item with its text untouched, which is why it
  // closes the expected list below without six decimals being added to it.
  EXPECT_EQ(bump->getXmlItem(OdString("pattern_u_flip.x")).getValue(), OdString("1"));
  const OdString text = m->writeXml();
  // A bump map writes its bump pair, other maps their pattern pair.
  const std::vector<std::string> bumpNames = attributeNames(bump->getXmlText(), "Map");
  // PatternFlags was read into its field above, yet it is not in this list: reading takes both
  // pairs whatever the type, and writing picks one. A bump map's pattern_weight is therefore lost
  // when its document is written anew.
  const std::vector<std::string> expected = {
      "Type", "Flags", "Filename", "pattern_mapping", "pattern_scalemode", "pattern_off", "pattern_angle",
      "pattern_scale.x", "pattern_scale.y", "pattern_offset.x", "pattern_offset.y", "map_link", "BumpFlags",
      "bump_map_scale", "pattern_proj_offset.x", "pattern_proj_offset.y", "pattern_proj_offset.z",
      "pattern_proj_angles.x", "pattern_proj_angles.y", "pattern_proj_angles.z", "pattern_proj_scale.x",
      "pattern_proj_scale.y", "pattern_proj_scale.z", "pattern_u_flip.x"};
  EXPECT_EQ(bumpNames, expected);
  OdDgMaterialPatternPtr other = m->getMapByType(5);
  ASSERT_FALSE(other.isNull());
  const std::vector<std::string> otherNames = attributeNames(other->getXmlText(), "Map");
  // Positions 12 and 13, right behind map_link, are where the bump map has BumpFlags and
  // bump_map_scale.
  EXPECT_EQ(otherNames[12], "PatternFlags");
  EXPECT_EQ(otherNames[13], "pattern_weight");
  EXPECT_TRUE(contains(text, "bump_map_scale=\"2.050000\""));
  // Written and read again: the same document.
  MaterialPtr again = fromText(narrow(text).c_str());
  // Comparing whole texts covers the order, the number format and the kept attribute along with
  // the fields.
  EXPECT_EQ(again->writeXml(), text);
}

TEST_F(MaterialXml, LayersWriteWhatTheirKindUses)
{
  // The word inside LayerType decides which attributes are written, and it is found with other
  // text around it, as in "layer IMAGE a.jpg". Foreign attributes such as "kept" come last for
  // each of these kinds.
  const struct
  {
    const char* type;
    std::vector<std::string> names;
    bool userData;
  } kinds[] = {
      {"layer IMAGE a.jpg",
       {"LayerType", "LayerFlags", "pattern_mapping", "pattern_scalemode", "pattern_angle", "pattern_scale.x",
        "pattern_scale.y", "pattern_offset.x", "pattern_offset.y", "layer_blend", "LayerDataFlags", "kept"},
       true},
      {"layer NORMAL", {"LayerType", "LayerFlags", "kept"}, false},
      {"layer GAMMA", {"LayerType", "LayerFlags", "layer_color", "kept"}, false},
      {"layer TINT", {"LayerType", "LayerFlags", "layer_brightness.r", "layer_brightness.g", "layer_brightness.b", "kept"},
       false}};
  for (const auto& k : kinds)
  {
    // Each kind gets the same attributes and the same user data, so the differences in what is
    // written come from the kind alone.
    const std::string text = std::string("<Material><Map Type=\"1\"><Layer LayerType=\"") + k.type +
                             "\" LayerFlags=\"1\" kept=\"k\" pattern_angle=\"30\" layer_color=\"0.5\">"
                             "<UserData>u</UserData></Layer><Layer/><Layer LayerFlags=\"1\"/></Map></Material>";
    MaterialPtr m = fromText(text.c_str());
    OdDgMaterialPatternPtr map = m->getPatternMap();
    ASSERT_FALSE(map.isNull());
    // Layers that do not name their type are dropped.
    ASSERT_EQ(map->getLayerCount(), 1u) << k.type;
    OdDgMaterialLayerPatternPtr layer = map->getLayer(0);
    // The fields are filled whatever the kind. A GAMMA layer thus holds an angle of 30 that its
    // written form leaves out, and reading that form again would not bring it back.
    EXPECT_EQ(layer->getAngle(), 30.0);
    EXPECT_EQ(layer->getLayerColor(), 0.5);
    EXPECT_EQ(layer->getUserDataCount(), 1u);
    const OdString written = m->writeXml();
    EXPECT_EQ(attributeNames(written, "Layer"), k.names) << k.type;
    EXPECT_EQ(contains(written, "<UserData>u</UserData>"), k.userData) << k.type;
  }
}

TEST_F(MaterialXml, KeptAndRepeatedContent)
{
  MaterialPtr m = fromText("<Material Flags=\"1\"><UserData/><Shader a=\"1\"/><Shader a=\"2\"/>"
                           "<Map Type=\"1\" Filename=\"first.jpg\"/><Map Type=\"1\" Filename=\"second.jpg\"/>"
                           "<Deep><Deeper b=\"2\"/></Deep>text</Material>");
  // Two maps of one type: the first, in the list and as the pattern map.
  EXPECT_EQ(m->getMapCount(), 1u);
  ASSERT_FALSE(m->getPatternMap().isNull());
  EXPECT_EQ(m->getPatternMap()->getFileName(), OdString("first.jpg"));
  // The list entry and the pattern map are one object, so a change made through either shows in
  // both.
  EXPECT_EQ(m->getMap(0), m->getPatternMap());
  // An empty foreign element goes, the second of a name too.
  EXPECT_EQ(m->getXmlItemCount(), 2u);
  EXPECT_EQ(m->getXmlItem(OdString("Shader")).getChild(0).getValue(), OdString("1"));
  const std::string text = narrow(m->writeXml());
  // find gives npos, larger than any size, when the text is missing, so this is a check that it
  // was found. It also fixes the place: kept elements are written before the maps, although Deep
  // was read after them.
  EXPECT_LT(text.find("<Shader a=\"1\"/><Deep><Deeper b=\"2\"/></Deep><Map "), text.size());
  EXPECT_EQ(text.find("UserData"), std::string::npos);
  // A kept simple item under a known name gives the written value, and a
  // read puts it into the field.
  MaterialPtr w = fromText("<Material/>");
  w->addXmlItem(OdDgMaterialXmlItem(OdString("glow"), OdString("9"), false));
  const OdString overwritten = w->writeXml();
  // The item's own text is written as it stands, "9" and not "9.000000", in place of the field's
  // value.
  EXPECT_TRUE(contains(overwritten, "glow=\"9\""));
  EXPECT_EQ(fromText(narrow(overwritten).c_str())->getGlow(), 9.0);
}

// Each owner reads its own words and keeps the rest: attributes of other
// names as they come, child elements of other names that hold something,
// the first of a name only (an attribute's name counts).
TEST_F(MaterialXml, EachOwnerKeepsWhatItsOwnWordsLeave)
{
  // Each level holds the same traps: a child whose name an attribute has already taken (odd, foo),
  // a repeated element (Extra, Shader) and an empty one. The Layer inside the layer is no word of
  // a layer's own, so it is kept as an item, while the Layer with "nope" belongs to the map and is
  // dropped for want of a type.
  MaterialPtr m = fromText("<Material glow=\"2\" odd=\"a\">"
                           "<Map Type=\"1\" foo=\"x\" Flags=\"5\">"
                           "<Layer LayerType=\"IMAGE\" bar=\"y\" LayerFlags=\"3\"><Layer q=\"1\"/>"
                           "<UserData>u</UserData><UserData/><Extra z=\"1\"/><Extra z=\"2\"/></Layer>"
                           "<Layer nope=\"1\"/><UserData>d</UserData><Shader a=\"1\"/><Shader a=\"2\"/>"
                           "<foo k=\"1\"/><Empty/></Map>"
                           "<odd x=\"1\"/><Other y=\"1\"/></Material>");
  ASSERT_FALSE(m->getPatternMap().isNull());
  const OdDgMaterialPatternPtr map = m->getPatternMap();
  ASSERT_EQ(map->getLayerCount(), 1u);
  const OdDgMaterialLayerPatternPtr layer = map->getLayer(0);
  ASSERT_FALSE(layer.isNull());
  struct Expected
  {
    const char* name;
    bool complex;
    const char* firstValue;   // the value, or a complex item's first child's
  };
  // Generic because material, map and layer are different types with the same item methods. An
  // ASSERT inside ends only this lambda, not the test, and the trace names the owner in the
  // failure message.
  const auto check = [](const char* owner, const auto& items, std::initializer_list<Expected> expected) {
    SCOPED_TRACE(owner);
    ASSERT_EQ(items.getXmlItemCount(), expected.size());
    OdUInt32 i = 0;
    for (const Expected& e : expected)
    {
      const OdDgMaterialXmlItem item = items.getXmlItem(i++);
      EXPECT_EQ(item.getName(), OdString(e.name));
      EXPECT_EQ(item.isComplex(), e.complex) << e.name;
      // A complex item is told by its first child, so for Shader the value "1" shows that the
      // first of the two was kept, not the one with "2".
      EXPECT_EQ(e.complex ? item.getChild(0).getValue() : item.getValue(), OdString(e.firstValue)) << e.name;
    }
  };
  check("material", *m, {{"odd", false, "a"}, {"Other", true, "1"}});
  check("map", *map, {{"foo", false, "x"}, {"Shader", true, "1"}});
  check("layer", *layer, {{"bar", false, "y"}, {"Layer", true, "1"}, {"Extra", true, "1"}});
  // The own words went to their fields, not to the kept items.
  EXPECT_EQ(m->getGlow(), 2.0);
  EXPECT_EQ(map->getFlags(), 5);
  EXPECT_EQ(layer->getLayerFlags(), 3);
  ASSERT_EQ(map->getUserDataCount(), 1u);
  EXPECT_EQ(map->getUserData(0), OdString("d"));
  // The layer had two UserData children. The empty one is not counted.
  ASSERT_EQ(layer->getUserDataCount(), 1u);
  EXPECT_EQ(layer->getUserData(0), OdString("u"));
  // What was kept is written back where it was read.
  MaterialPtr again = fromText(narrow(m->writeXml()).c_str());
  check("material again", *again, {{"odd", false, "a"}, {"Other", true, "1"}});
  ASSERT_FALSE(again->getPatternMap().isNull());
  check("map again", *again->getPatternMap(), {{"foo", false, "x"}, {"Shader", true, "1"}});
  ASSERT_EQ(again->getPatternMap()->getLayerCount(), 1u);
  check("layer again", *again->getPatternMap()->getLayer(0),
        {{"bar", false, "y"}, {"Layer", true, "1"}, {"Extra", true, "1"}});
}

TEST_F(MaterialXml, TextIsUtf8BothWays)
{
  // The name needs two and three byte sequences in UTF-8, so reading the text in a single byte
  // code page would not give it back.
  const OdString name(L"Stra\u00dfe \u6728.jpg");
  MaterialPtr m = fromText("<Material/>");
  OdDgMaterialPatternPtr map = OdDgMaterialPattern::createObject(1);
  map->setFileName(name);
  map->addUserData(OdString(L"a<b&\u00e9"));
  m->addMap(map);
  m->addXmlItem(OdDgMaterialXmlItem(OdString(L"n\u00e4me"), OdString(L"v\"\u00e4"), false));
  const OdString text = m->writeXml();
  // The text shows the escapes for '<' and '&'. The quote inside the attribute value is checked by
  // reading it back below.
  EXPECT_TRUE(contains(text, "a&lt;b&amp;"));
  MaterialPtr back = fromText(narrow(text).c_str());
  ASSERT_FALSE(back->getPatternMap().isNull());
  EXPECT_EQ(back->getPatternMap()->getFileName(), name);
  EXPECT_EQ(back->getPatternMap()->getUserData(0), OdString(L"a<b&\u00e9"));
  EXPECT_EQ(back->getXmlItem(OdString(L"n\u00e4me")).getValue(), OdString(L"v\"\u00e4"));
}

TEST_F(MaterialXml, BadDocumentsChangeNothing)
{
  MaterialPtr m = fromText("<Material glow=\"3\"/>");
  const OdString before = m->getXmlText();
  // The first text is cut off after a complete glow="4". Its value must not reach the record, so
  // fields may be set only once the whole document has parsed. One record goes through all four
  // texts, so each must leave it fit for the next.
  for (const char* bad : {"<Material glow=\"4\"", "", "<<>>", "<Material><Map></Material>"})
  {
    m->readXml(OdString(bad));
    EXPECT_EQ(m->getGlow(), 3.0) << bad;
    EXPECT_EQ(m->getXmlText(), before) << bad;
  }
  // Well formed but no material: only the text is kept.
  m->readXml(OdString("<Other glow=\"5\"/>"));
  EXPECT_EQ(m->getGlow(), 3.0);
  // The record's getXmlText returns the last well formed text it read, which can differ from the
  // fields. writeXml is the call that builds a document from them.
  EXPECT_EQ(m->getXmlText(), OdString("<Other glow=\"5\"/>"));
}

TEST_F(MaterialXml, TheStandaloneMapText)
{
  OdDgMaterialPatternPtr map = OdDgMaterialPattern::createObject(1);
  map->setFileName(OdString("a.jpg"));
  EXPECT_TRUE(map->isXmlModified());
  // On a map this call is more than a getter: with changes pending it builds the text from the
  // fields and clears the modified mark. The order of the checks around it therefore matters.
  const OdString text = map->getXmlText();
  EXPECT_FALSE(map->isXmlModified());
  EXPECT_EQ(narrow(text).rfind("<Map Type=\"1\" ", 0), 0u);
  map->setAngle(45);
  EXPECT_TRUE(map->isXmlModified());
  EXPECT_TRUE(contains(map->getXmlText(), "pattern_angle=\"45.000000\""));

  OdDgMaterialPatternPtr back = OdDgMaterialPattern::createObject();
  EXPECT_FALSE(back->readXmlText(OdString("<Map")));
  EXPECT_FALSE(back->readXmlText(OdString("<Other/>")));
  // Neither failed read left a type behind: 0 is what a map made without one has.
  EXPECT_EQ(back->getType(), 0);
  ASSERT_TRUE(back->readXmlText(text));
  // A map that has just been read counts as modified, so the next getXmlText writes it anew from
  // its fields. The texts agree below because the input came from the same writer.
  EXPECT_TRUE(back->isXmlModified());
  EXPECT_EQ(back->getFileName(), OdString("a.jpg"));
  EXPECT_EQ(back->getXmlText(), text);
}

TEST_F(MaterialXml, TheDefinitionFollowsTheXAttribute)
{
  // Deliberately not in the writer's form, since most attributes are missing. A save that rewrote
  // the document would change the bytes and show up in the comparison below.
  const OdString text("<Material Flags=\"7\" glow=\"2.000000\"><Map Type=\"1\" Filename=\"w.jpg\"/></Material>\r\n");
  MaterialPtr m = withXAttribute(text);
  EXPECT_EQ(m->getFlags(), 7u);
  EXPECT_EQ(m->getGlow(), 2.0);
  ASSERT_FALSE(m->getPatternMap().isNull());
  EXPECT_EQ(m->getXmlText(), text);
  // Another X-attribute leaves the definition as it is.
  m->setGlow(4.0);
  m->addXAttribute(0x12340000, 0, OdDgByteArray{1, 2, 3});
  // Had the added entry caused a new read of the stored XML, glow would be back at 2.0 and the
  // unsaved edit lost.
  EXPECT_EQ(m->getGlow(), 4.0);

  // Unchanged: a save keeps the stored data, byte for byte.
  MaterialPtr same = withXAttribute(text);
  const OdDgByteArray stored = materialData(*same);
  same->prepareForSave();
  EXPECT_EQ(materialData(*same), stored);
  // Changed: one new X-attribute holds the new document, even where there
  // were two.
  OdSmartPtr<OdDgMaterialXAttribute> second = OdDgMaterialXAttribute::createObject();
  second->setXmlString(OdString("<Material glow=\"8\"/>"));
  same->addXAttribute(*second);
  // The first XML entry stays in charge: the 8 of the second is not taken.
  EXPECT_EQ(same->getGlow(), 2.0);
  same->setGlow(6.0);
  same->prepareForSave();
  const std::vector<OdDgXAttributePtr> after = same->getXAttributeObjects(OdDgMaterialTableRecord::kXmlHandlerId);
  ASSERT_EQ(after.size(), 1u);
  // The cast is unchecked and relies on entries under this handler being created as the XML class.
  const OdString written = static_cast<const OdDgXmlXAttribute*>(after[0].get())->getXmlString();
  EXPECT_EQ(written, same->writeXml());
  EXPECT_TRUE(contains(written, "glow=\"6.000000\""));
  EXPECT_EQ(same->getGlow(), 6.0);
  // The text read stays what it was.
  EXPECT_EQ(same->getXmlText(), text);

  // Without the X-attribute class a changed material cannot be saved: it
  // says so and keeps its X-attributes.
  {
    // prepareForSave looks this hook up when it runs, so clearing it acts at once. The old value
    // is kept to be put back for the steps that follow.
    const auto make = odDgElementHooks().materialXmlData;
    odDgElementHooks().materialXmlData = nullptr;
    const OdDgByteArray set = same->xAttributeSet();
    same->setGlow(7.0);
    try
    {
      same->prepareForSave();
      // Reached only when no exception was thrown.
      ADD_FAILURE() << "saved without the class";
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(e.code(), eNotInitializedYet);
    }
    odDgElementHooks().materialXmlData = make;
    // The error must come before the old X-attributes are removed, otherwise a failed save would
    // lose the stored definition.
    EXPECT_EQ(same->xAttributeSet(), set);
    EXPECT_EQ(same->getGlow(), 7.0);
  }

  // A new material gets its first X-attribute from its first save; a
  // damaged document is kept as it is while the material is not changed.
  MaterialPtr fresh = OdDgMaterialTableRecord::createObject();
  fresh->prepareForSave();
  // Saving without a single setter call is enough, so a new record does not count as unchanged in
  // the way one that was read does.
  EXPECT_EQ(fresh->getXAttributes(OdDgMaterialTableRecord::kXmlHandlerId).size(), 1u);
  MaterialPtr damaged = withXAttribute(OdString("<Material glow="));
  const OdDgByteArray damagedData = materialData(*damaged);
  // The document could not be read, so the record shows its starting value. Writing that out on
  // save would replace the damaged text with a document of defaults.
  EXPECT_EQ(damaged->getGlow(), 0.5);
  damaged->prepareForSave();
  EXPECT_EQ(materialData(*damaged), damagedData);
}

TEST_F(MaterialXml, CopiesAndUndoCarryTheDefinition)
{
  MaterialPtr m = OdDgMaterialTableRecord::createObject();
  m->setName(OdString("Copper"));
  db->getMaterialTable(kDgOpenForWrite)->add(m.get());
  m->setGlow(3.0);
  OdDgMaterialPatternPtr map = OdDgMaterialPattern::createObject(1);
  map->setFileName(OdString("copper.jpg"));
  m->addMap(map);

  const OdDgElementId id = m->elementId();
  // The test lets go of the record and its map, so that what follows reaches them through the id
  // alone.
  m.release();
  map.release();
  db->startTransaction();
  {
    OdDgElementPtr e = id.openObject(kDgOpenForWrite);
    OdDgMaterialTableRecord* open = dynamic_cast<OdDgMaterialTableRecord*>(e.get());
    ASSERT_NE(open, nullptr);
    // Three kinds of state are changed for the undo to restore: an optional value that was not
    // there, a plain number and the list of maps.
    open->setMaterialVersion(9);
    open->setGlow(5.0);
    open->deleteMap(0);
  }
  db->endTransaction();
  {
    OdDgElementPtr e = id.openObject();
    // Shows that the transaction took effect. Without this, the checks after the undo would also
    // pass if nothing had been changed.
    EXPECT_EQ(dynamic_cast<OdDgMaterialTableRecord*>(e.get())->getGlow(), 5.0);
  }
  db->undo();
  OdDgElementPtr e = id.openObject();
  OdDgMaterialTableRecord* back = dynamic_cast<OdDgMaterialTableRecord*>(e.get());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->getGlow(), 3.0);
  // Undo brings back the absence of a version, not a version of 0.
  EXPECT_FALSE(back->hasMaterialVersion());
  ASSERT_FALSE(back->getPatternMap().isNull());
  EXPECT_EQ(back->getPatternMap()->getFileName(), OdString("copper.jpg"));

  // A copy and a clone into another drawing take the definition along,
  // edits not yet saved included.
  back->setGlow(4.0);
  MaterialPtr copy = OdDgMaterialTableRecord::createObject();
  copy->copyFrom(back);
  OdDgDatabasePtr other = services->createDatabase();
  OdDgCloneIdMap ids(other.get());
  OdDgElementPtr cloned = odDgWblockClone(*back, ids);
  // The list holds plain pointers, and copy and cloned keep the objects alive. The cast gives null
  // if the clone is of another class, hence the check before use.
  for (OdDgMaterialTableRecord* c : {copy.get(), dynamic_cast<OdDgMaterialTableRecord*>(cloned.get())})
  {
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getGlow(), 4.0);
    ASSERT_FALSE(c->getPatternMap().isNull());
    EXPECT_EQ(c->getPatternMap()->getFileName(), OdString("copper.jpg"));
    // The maps must be separate objects, or an edit in the copy would change the original.
    EXPECT_NE(c->getPatternMap(), back->getPatternMap());
  }
}

TEST_F(MaterialXml, DrawingTraitsTakeEveryChannel)
{
  // 1052 is 1024 + 16 + 8 + 4, so bit 10 is set, which the reflection check below needs.
  MaterialPtr m = fromText("<Material Flags=\"1052\" color.r=\"1\" color.g=\"0\" color.b=\"0\" specular=\"0.4\" "
                           "reflect=\"0.2\" transmit=\"0.25\" refract=\"1.5\" translucency=\"0.3\" glow=\"7\" "
                           "finish=\"1\"/>");
  OdGiMaterialTraitsKeeperOf<OdGiDummyTraitsOf<OdGiMaterialTraits>> t;
  m->setAttributes(static_cast<OdGiDrawableTraits*>(&t));
  EXPECT_EQ(t.channelFlags(), OdGiMaterialTraits::kAllChannels);
  OdGiMaterialColor colour;
  OdGiMaterialMap map;
  // The same colour and map objects are filled by one getter after another, so each check has to
  // stand right behind its own call.
  t.diffuse(colour, map);
  EXPECT_EQ(colour.method(), OdGiMaterialColor::kOverride);
  // The colour part 1 of the document becomes 255 in the traits.
  EXPECT_EQ(colour.color().red(), 255);
  double gloss = 0, opacity = 0, index = 0;
  t.specular(colour, map, gloss);
  EXPECT_EQ(colour.factor(), 0.4);
  EXPECT_DOUBLE_EQ(gloss, 0.875);
  t.opacity(opacity, map);
  // Opacity is the complement of transmit: 1 - 0.25 = 0.75.
  EXPECT_DOUBLE_EQ(opacity, 0.75);
  // Reflection locked to the specular factor (bit 10).
  t.reflection(map);
  // The document's own reflect of 0.2 is passed over, and the 0.4 comes from specular.
  EXPECT_EQ(map.blendFactor(), 0.4);
  EXPECT_EQ(map.source(), OdGiMaterialMap::kScene);
  t.refraction(index, map);
  EXPECT_EQ(index, 1.5);
  EXPECT_EQ(map.source(), OdGiMaterialMap::kFile);
  EXPECT_EQ(t.translucence(), 0.3);
  EXPECT_EQ(t.luminance(), 7.0);
}

TEST(MaterialXmlFiles, TheDrawingsDefinitionsAreReadAndKept)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  // Totals over all the drawings, compared with fixed numbers at the end.
  int records = 0, maps = 0, withMaps = 0, unprojected = 0, unitScale = 0, compressed = 0, plain = 0;
  bool saw = false;
  const int read = dgntest::forEachV8Database(services, [&](OdDgDatabasePtr& db, const std::string& path) {
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      OdDgMaterialTableRecord* m = dynamic_cast<OdDgMaterialTableRecord*>(e.get());
      // The cast picks out the material records. The return leaves the lambda, so only this
      // element is skipped.
      if (!m)
        return;
      ++records;
      const std::vector<OdDgXAttributeEntry> xml = m->getXAttributes(OdDgMaterialTableRecord::kXmlHandlerId);
      ASSERT_FALSE(xml.empty()) << path;
      (xml[0].data.size() && xml[0].data[0] == 3 ? compressed : plain) += 1;
      EXPECT_FALSE(m->getXmlText().isEmpty()) << path;
      maps += static_cast<int>(m->getMapCount());
      withMaps += m->getMapCount() > 0;
      for (OdUInt32 i = 0; i < m->getMapCount(); ++i)
      {
        // Each projection triple read under its own name.
        const OdGePoint3d scale = m->getMap(i)->getProjectionScale();
        // Each comparison adds 0 or 1. A map counts in one of the two totals or in neither.
        unprojected += scale == OdGePoint3d(0, 0, 0);
        unitScale += scale == OdGePoint3d(1, 1, 1);
      }
      // Unchanged: a save leaves the X-attributes as read.
      const OdDgByteArray before = m->xAttributeSet();
      m->prepareForSave();
      EXPECT_EQ(m->xAttributeSet(), before) << path;
      if (path.find("DgnMaterials_081107.dgn") != std::string::npos && m->elementId().getHandle() == 0x26A)
      {
        // Proves that the checks on this one record ran. If the file or the handle were missing,
        // they would be passed over without a word.
        saw = true;
        EXPECT_EQ(m->getFlags(), 5972991u);
        EXPECT_NEAR(m->getFinish(), 1.748639, 1e-9);
        EXPECT_EQ(m->getTransmit(), 0.41);
        EXPECT_EQ(m->getSpecularFactor(), 0.41);
        EXPECT_EQ(m->getRefract(), 1.67);
        EXPECT_EQ(m->getGlow(), 200.0);
        EXPECT_EQ(m->getMaterialVersion(), 7u);
        ASSERT_FALSE(m->getBumpMap().isNull());
        EXPECT_EQ(m->getBumpMap()->getScale().y, 0.745342);
        EXPECT_EQ(m->getBumpMap()->getBumpScale(), 2.05);
        EXPECT_TRUE(m->getXmlItem(OdString("Shader")).isComplex());
        EXPECT_EQ(m->getXmlItem(OdString("reflection_rays")).getValue(), OdString("64"));
        // Written and read again, the definition is the same.
        MaterialPtr again = OdDgMaterialTableRecord::createObject();
        // The text comes from writeXml and not from getXmlText, so this tests the writer's output
        // and not the document as stored.
        again->readXml(m->writeXml());
        EXPECT_EQ(again->writeXml(), m->writeXml());
        // A change is saved.
        m->setGlow(100.0);
        m->prepareForSave();
        EXPECT_NE(m->xAttributeSet(), before);
        MaterialPtr reread = OdDgMaterialTableRecord::createObject();
        // Only the saved bytes are handed to a new record, so the values below can come from
        // nowhere else.
        reread->setXAttributeSet(m->xAttributeSet());
        EXPECT_EQ(reread->getGlow(), 100.0);
        EXPECT_EQ(reread->getFlags(), 5972991u);
      }
    });
  });
  if (read == 0)
    GTEST_SKIP() << "no test drawings";
  // These numbers belong to the present set of drawings, and adding one with materials changes
  // them. They also cross-check: 32 + 4 records make 36, and 42 + 4 maps make 46, so each map has
  // a projection scale of either all zeros or all ones.
  EXPECT_EQ(records, 36);
  EXPECT_EQ(compressed, 32);
  EXPECT_EQ(plain, 4);
  EXPECT_EQ(maps, 46);
  EXPECT_EQ(withMaps, 14);
  EXPECT_EQ(unprojected, 42);
  EXPECT_EQ(unitScale, 4);
  EXPECT_TRUE(saw);
}

namespace
{
// The material X-attributes of every material record, by handle.
std::map<OdUInt64, std::vector<OdDgXAttributeBytes>> materialXAttributes(OdDgDatabase& db)
{
  // A handle gets an entry only once an X-attribute is found, so an empty result means that the
  // drawing has no stored material document. The entries of one record keep their order.
  std::map<OdUInt64, std::vector<OdDgXAttributeBytes>> out;
  db.forEachStub([&](OdDgElementStub& stub) {
    OdDgElementPtr e = OdDgElementId(&stub).openObject();
    if (!dynamic_cast<OdDgMaterialTableRecord*>(e.get()))
      return;
    for (const OdDgXAttributeEntry& x : e->getXAttributes(OdDgMaterialTableRecord::kXmlHandlerId))
      out[e->elementId().getHandle()].push_back(x.data);
  });
  return out;
}

// The result is a plain pointer into the element that hold owns, good only as long as hold is
// neither released nor given another element. It is null when the element is of another class.
OdDgMaterialTableRecord* materialAt(OdDgDatabase& db, OdUInt64 handle, OdDgElementPtr& hold)
{
  hold = db.getElementId(handle).openObject();
  return dynamic_cast<OdDgMaterialTableRecord*>(hold.get());
}
} // namespace

TEST(MaterialXmlFiles, ASaveKeepsUnchangedMaterialsAndStoresChangedOnes)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  // The process id keeps test runs at the same time from writing over each other's file.
  const std::string path = "/tmp/vt_dgn_material_xml_" + std::to_string(getpid()) + ".dgn";
  int files = 0;
  const int read = dgntest::forEachV8Database(services, [&](OdDgDatabasePtr& db, const std::string& source) {
    const auto before = materialXAttributes(*db);
    // Drawings without material data are neither written nor counted, so the 14 at the end is a
    // number of drawings, not of records.
    if (before.empty())
      return;
    ++files;
    db->writeFile(OdString(path.c_str()));
    // Reading into a new database makes sure that the compared bytes come from the file and not
    // from memory.
    OdDgDatabasePtr back = services->createDatabase();
    back->readFile(OdString(path.c_str()));
    EXPECT_EQ(materialXAttributes(*back), before) << source;
    if (source.find("DgnMaterials_081107.dgn") == std::string::npos)
      return;
    OdDgElementPtr hold;
    OdDgMaterialTableRecord* m = materialAt(*back, 0x26A, hold);
    ASSERT_NE(m, nullptr);
    m->setGlow(100.0);
    // From here until materialAt sets it again, m must not be used: the test no longer holds its
    // element.
    hold.release();
    back->writeFile(OdString(path.c_str()));
    OdDgDatabasePtr again = services->createDatabase();
    again->readFile(OdString(path.c_str()));
    m = materialAt(*again, 0x26A, hold);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->getGlow(), 100.0);
    // Values that were not touched must come through as well, since one change makes the save
    // write the whole document anew.
    EXPECT_EQ(m->getFlags(), 5972991u);
    ASSERT_FALSE(m->getBumpMap().isNull());
    EXPECT_EQ(m->getBumpMap()->getBumpScale(), 2.05);
    EXPECT_TRUE(m->getXmlItem(OdString("Shader")).isComplex());
    // The other materials of the file are as they were.
    auto stored = materialXAttributes(*again);
    // at is used because before is const, where operator[] is not available. It throws if the
    // handle is missing, while stored[...] would add an empty entry.
    EXPECT_NE(stored[0x26A], before.at(0x26A));
    stored.erase(0x26A);
    auto others = before;
    others.erase(0x26A);
    // With the changed record taken out of both, comparing the whole maps catches a material that
    // was lost, added or altered.
    EXPECT_EQ(stored, others);
  });
  std::remove(path.c_str());
  if (read == 0)
    GTEST_SKIP() << "no test drawings";
  EXPECT_EQ(files, 14);
}
