// Text nodes of V7 files built here, read into a database on both roads of
// the conversion: a V7 node keeps its lines only in where its texts stand,
// and each converted text ends with the line feeds that place gives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "V7TextKit.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "database/DgV7Module.h"
#include "module/DgModule.h"
#include "storage/DgElementIterator.h"
#include "text/DgTextElements.h"

using namespace v7text;

namespace
{
// Texts 12 units high (height multiplier 2000) in a node spacing its lines
// 3 apart: one line is 15 below the one before.
constexpr std::int32_t kLineSpacing = 3;

struct NodeCase
{
  const char* what;
  bool threeD;
  std::int32_t angle;                             // 2D, 1/360000 degree
  std::vector<std::vector<std::int32_t>> origins; // the texts', in order
  std::vector<int> feeds;                         // after each text
};

// The texts of the first text node of the file, read on the sequential
// road or on the workers'.
std::vector<OdSmartPtr<OdDgTextElement>> nodeTexts(const V7FileBuilder& file, const std::string& name, bool workers)
{
  OdDgModuleScope module;
  OdDgn7IOModule* v7 = odDgLoadV7Module();
  if (!v7)
  {
    ADD_FAILURE() << "no V7 module";
    return {};
  }
  const bool was = v7->getMtConversion();
  v7->setMtConversion(workers);
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  const std::string path = file.write(v7test::tempPath(name));
  db->readFile(OdString(path.c_str()));
  std::remove(path.c_str());
  v7->setMtConversion(was);
  OdDgModelPtr model = OdDgModel::cast(db->getActiveModelId().openObject().get());
  if (model.isNull())
    return {};
  for (OdSmartPtr<OdDgElementIterator> it = model->createGraphicElementsIterator(); !it->done(); it->step())
  {
    OdDgElementPtr e = it->item().openObject();
    if (const OdDgTextNodeElement* node = dynamic_cast<const OdDgTextNodeElement*>(e.get()))
      return node->getTexts();
  }
  return {};
}

TEST(V7TextNodeLines, EachTextEndsWithTheLineFeedsItsPlaceGives)
{
  const NodeCase cases[] = {
    {"three lines", false, 0, {{100, 200}, {100, 185}, {100, 170}}, {1, 1, 0}},
    // Centred lines start where their widths put them.
    {"lines of their own widths", false, 0, {{130, 200}, {100, 185}, {121, 170}}, {1, 1, 0}},
    {"an empty line between", false, 0, {{100, 200}, {100, 170}}, {2, 0}},
    {"two empty lines, a little off", false, 0, {{100, 200}, {100, 154}}, {3, 0}},
    {"one baseline", false, 0, {{100, 200}, {160, 200}}, {0, 0}},
    {"a text above the one before", false, 0, {{100, 200}, {100, 245}}, {1, 0}},
    // Turned a quarter to the left, the lines follow each other along x.
    {"a turned node", false, 90 * 360000, {{100, 200}, {115, 200}, {130, 200}}, {1, 1, 0}},
    {"a turned node's baseline", false, 90 * 360000, {{100, 200}, {100, 260}}, {0, 0}},
    {"a 3D node", true, 0, {{100, 200, 5}, {100, 185, 5}, {100, 170, 5}}, {1, 1, 0}},
  };
  for (const NodeCase& c : cases)
    for (bool workers : {false, true})
    {
      SCOPED_TRACE(std::string(c.what) + (workers ? ", on the workers" : ", in sequence"));
      V7FileBuilder file(c.threeD);
      NodeFields node;
      node.count = static_cast<std::uint16_t>(c.origins.size());
      node.lineSpacing = kLineSpacing;
      node.angle = c.angle;
      node.origin = c.origins.front();
      // The 3D form stores a unit quaternion: 2^31 - 1 is 1.
      if (c.threeD)
        node.quaternion = {2147483647, 0, 0, 0};
      addNode(file, node);
      for (const std::vector<std::int32_t>& origin : c.origins)
      {
        TextFields text;
        text.origin = origin;
        text.angle = c.angle;
        if (c.threeD)
          text.quaternion = {2147483647, 0, 0, 0};
        addText(file, text, 17, true);
      }
      const std::vector<OdSmartPtr<OdDgTextElement>> texts = nodeTexts(file, "node_lines.dgn", workers);
      ASSERT_EQ(texts.size(), c.feeds.size());
      for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(texts[i]->getAttributeExtByte7(), c.feeds[i]) << "text " << i;
    }
}
} // namespace
