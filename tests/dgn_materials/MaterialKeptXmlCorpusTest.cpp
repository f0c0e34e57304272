// The material XML of the test drawings: what of it lies outside the
// material vocabulary is kept, and kept content survives a write and a
// read as it was.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tinyxml2.h>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgElement.h"
#include "elements/DgOwnRecordElements.h"
#include "extensions/DgExtensionClasses.h"
#include "elements/DgMaterialXmlElements.h"
#include "module/DgModule.h"
#include "../dgn_testkit/DgnV8TestFiles.h"

namespace
{
// The attributes of a material element that name record fields.
bool materialWord(const OdString& name, bool element)
{
  // Names are compared whole and case-sensitively, so color.r is one word and not a path.
  static const std::set<std::string> words = {
      "Flags",    "color.r", "color.g",  "color.b",  "specular_color.r", "specular_color.g", "specular_color.b",
      "ambient",  "diffuse", "specular", "glow",     "reflect",          "finish",           "transmit",
      "refract",  "translucency", "thickness", "material_version"};
  // The two kinds have separate vocabularies: Map is known only as an element, the words above
  // only as attributes. A child element called Flags would count as foreign.
  return element ? name == OdString("Map") : words.count(name.toUtf8()) != 0;
}

// Passing nullptr for known gives an empty function, which the caller below uses to keep
// everything.
OdDgMaterialXmlItemList keptItems(const tinyxml2::XMLElement* element,
                                  const std::function<bool(const OdString&, bool)>& known)
{
  OdDgMaterialXmlItemList items;
  readKeptXmlItems(element, items, known);
  return items;
}
} // namespace

TEST(MaterialKeptXmlCorpus, ForeignContentIsKeptAndSurvives)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  // The lambdas capture these by reference, so the totals run over all drawings and are checked
  // once after the walk.
  int documents = 0, maps = 0, documentsWithMaps = 0, projected = 0;
  bool sawShader = false;
  const int read = dgntest::forEachV8Database(services, [&](OdDgDatabasePtr& db, const std::string& path) {
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      // The cast also gives null for a null pointer, so a stub that opens to nothing is skipped
      // along with other element types.
      if (!dynamic_cast<OdDgMaterialTableRecord*>(e.get()))
        return;
      for (const auto& x : e->getXAttributeObjects(0x57080000))
      {
        const OdDgXmlXAttribute* xml = dynamic_cast<const OdDgXmlXAttribute*>(x.get());
        // Inside a lambda, ASSERT leaves only the lambda: the rest of this element is dropped and
        // the walk goes on to the next stub.
        ASSERT_NE(xml, nullptr) << path;
        // The document owns its nodes, so root and the Map pointers are valid only within this
        // pass of the loop.
        tinyxml2::XMLDocument doc;
        ASSERT_EQ(doc.Parse(xml->getXmlString().toUtf8().c_str()), tinyxml2::XML_SUCCESS) << path;
        const tinyxml2::XMLElement* root = doc.RootElement();
        ASSERT_NE(root, nullptr);
        ++documents;
        int own = 0;
        for (const tinyxml2::XMLElement* m = root->FirstChildElement("Map"); m; m = m->NextSiblingElement("Map"))
        {
          ++own;
          if (m->Attribute("pattern_proj_offset.x") && m->Attribute("pattern_proj_angles.x") &&
              m->Attribute("pattern_proj_scale.x"))
            ++projected;
        }
        maps += own;
        // The comparison adds 0 or 1: a root with three Map children raises maps by 3 and this
        // count by 1.
        documentsWithMaps += own > 0;

        // Everything kept, written out and read again: the same items.
        const OdDgMaterialXmlItemList all = keptItems(root, nullptr);
        // The copy belongs to this second document and takes the root's name. The comparison is
        // between item lists, not XML text, so layout plays no part.
        tinyxml2::XMLDocument out;
        tinyxml2::XMLElement* copy = out.NewElement(root->Name());
        out.InsertEndChild(copy);
        writeKeptXmlItems(copy, all);
        EXPECT_TRUE(keptItems(copy, nullptr) == all) << path;

        // The material's own words are not kept; what is foreign is.
        const OdDgMaterialXmlItemList foreign = keptItems(root, materialWord);
        // Only the top-level items are checked, because a foreign element may use a material word
        // inside itself, as Shader does with Flags.
        for (OdUInt32 i = 0; i < foreign.getXmlItemCount(); ++i)
          EXPECT_FALSE(materialWord(foreign.getXmlItem(i).getName(), foreign.getXmlItem(i).isComplex()));
        if (path.find("DgnMaterials_081107.dgn") != std::string::npos && e->elementId().getHandle() == 0x26A)
        {
          const OdDgMaterialXmlItem shader = foreign.getXmlItem(OdString("Shader"));
          EXPECT_TRUE(shader.isComplex());
          EXPECT_EQ(shader.getChildCount(), 10u);
          EXPECT_EQ(shader.getChild(0).getName(), OdString("Flags"));
          EXPECT_EQ(shader.getChild(0).getValue(), OdString("49"));
          EXPECT_EQ(foreign.getXmlItem(OdString("reflection_rays")).getValue(), OdString("64"));
          EXPECT_EQ(foreign.getXmlItem(OdString("transparent_color.r")).getValue(), OdString("1.000000"));
          // The root's own Flags is a material word and is left out, while the Flags inside Shader
          // is kept. Looking up a missing name gives an item with an empty name.
          EXPECT_TRUE(foreign.getXmlItem(OdString("Flags")).getName().isEmpty());
          sawShader = true;
        }
      }
    });
  });
  // Has to come before the totals, which would fail with no drawings to count.
  if (read == 0)
    GTEST_SKIP() << "no test drawings";
  // These totals belong to the present set of drawings and change when one with materials is added
  // or removed. Of the 36 documents, 14 hold the 46 maps and 22 hold none.
  EXPECT_EQ(documents, 36);
  EXPECT_EQ(maps, 46);
  EXPECT_EQ(documentsWithMaps, 14);
  // Equality means that each Map carries the offset, angles and scale attributes tested in the
  // loop.
  EXPECT_EQ(projected, maps);
  // Without this, the Shader expectations would pass unnoticed if their element were never
  // reached.
  EXPECT_TRUE(sawShader);
}
