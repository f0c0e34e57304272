// The walk that feeds every writing device: the order it hands buckets over
// decides the order of elements in every file.
#include <gtest/gtest.h>

#include <string>

#include "DrawRecordWalk.h"

namespace {

DrawLayer MakeLayer(const char* name)
{
  DrawLayer layer;
  layer.name = OdString(name);
  layer.nameText = name;
  return layer;
}

} // namespace

TEST(OutputRecordWalk, PassesBucketsAndStops)
{
  DrawLayerList layers;
  layers.push_back(MakeLayer("A"));
  DrawLayer& a = layers.back();
  a.paths.emplace_back();
  a.paths.back().color = 1;
  a.paths.back().lines.emplace_back(DrawPoint(0, 0), DrawPoint(1, 1));
  a.paths.back().fonts.emplace_back();
  a.paths.emplace_back();
  a.paths.back().color = 2;
  a.paths.back().fills.emplace_back();
  a.paths.emplace_back();
  a.paths.back().color = 3; // empty: never handed over
  a.paths.emplace_back();
  a.paths.back().color = 4;
  a.paths.back().points.emplace_back(1, 1);
  layers.push_back(MakeLayer("Skipped"));
  layers.back().paths.emplace_back();
  layers.back().paths.back().lines.emplace_back(DrawPoint(0, 0), DrawPoint(1, 1));
  layers.push_back(MakeLayer("B"));
  layers.back().paths.emplace_back();
  layers.back().paths.back().color = 5;
  layers.back().paths.back().images.emplace_back();

  std::string seen;
  DrawRecordFunctions sink;
  sink.takes = [](DrawLayer& layer) { return layer.nameText != "Skipped"; };
  sink.begin = [&](DrawLayer& layer) {
    seen += "<" + layer.nameText;
    return true;
  };
  sink.end = [&](DrawLayer&) {
    seen += ">";
    return true;
  };
  sink.bucket = [&](DrawPath& path, unsigned parts) { seen += " " + std::to_string(parts) + ":" + std::to_string(path.color); };
  EXPECT_TRUE(WalkLayers(layers, sink, {kPartFills, kPartStrokes, kPartPoints | kPartTexts, kPartImages}));
  EXPECT_EQ("<A 2:2 4:1 24:1 24:4><B 1:5>", seen);

  // A sink that stops (a file that could not be opened) ends the walk there.
  seen.clear();
  sink.begin = [&](DrawLayer& layer) {
    seen += "<" + layer.nameText;
    return layer.nameText != "A";
  };
  EXPECT_FALSE(WalkLayers(layers, sink, {kPartStrokes}));
  EXPECT_EQ("<A", seen);
}
