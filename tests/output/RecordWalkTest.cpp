// The walk that feeds every writing device: the order it hands buckets over
// decides the order of elements in every file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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

// The walk asks for the records of layers ahead of the one it hands over: it
// must still hand over every layer once, in order, whatever the distance and
// however short the list, stop where the visitor says so, and let the visitor
// drop the layer it was given (as clearing a view does).
TEST(OutputRecordWalk, LayersAheadAreVisitedOnceInOrderAndMayBeDropped)
{
  for (const size_t count : {0u, 1u, 2u, 3u, 9u, 40u})
  {
    for (const size_t ahead : {0u, 1u, 2u, 8u, 100u})
    {
      DrawLayerList layers;
      for (size_t i = 0; i < count; ++i)
      {
        layers.push_back(MakeLayer(("L" + std::to_string(i)).c_str()));
        if (i % 3 != 0)
        {
          DrawPath& path = layers.back().paths.emplace_back();
          for (size_t k = 0; k < i; ++k)
            path.lines.emplace_back(DrawPoint(double(k), 0), DrawPoint(double(k), 1));
          if (i % 2 == 0)
            path.fonts.emplace_back();
        }
      }
      std::vector<std::string> seen;
      EXPECT_TRUE(VisitLayersAhead(layers.begin(), layers.end(), ahead, [&](DrawLayer& layer) {
        seen.push_back(layer.nameText);
        return true;
      }));
      ASSERT_EQ(count, seen.size()) << ahead;
      for (size_t i = 0; i < count; ++i)
        EXPECT_EQ("L" + std::to_string(i), seen[i]) << count << " " << ahead;

      seen.clear();
      const bool whole = VisitLayersAhead(layers.begin(), layers.end(), ahead, [&](DrawLayer& layer) {
        seen.push_back(layer.nameText);
        return seen.size() < 3;
      });
      EXPECT_EQ(count < 3, whole) << count << " " << ahead;
      EXPECT_EQ(std::min<size_t>(count, 3), seen.size()) << count << " " << ahead;

      // Dropping each layer as it is handed over empties the list.
      seen.clear();
      EXPECT_TRUE(VisitLayersAhead(layers.begin(), layers.end(), ahead, [&](DrawLayer& layer) {
        seen.push_back(layer.nameText);
        EXPECT_EQ(&layer, &layers.front());
        layers.pop_front();
        return true;
      }));
      EXPECT_TRUE(layers.empty()) << count << " " << ahead;
      EXPECT_EQ(count, seen.size()) << ahead;
    }
  }
}

// A walk that names what it reads ahead reads each layer once, before the
// layer is handed over and never after it was dropped, and hands over every
// layer in order as the plain walk does.
TEST(OutputRecordWalk, LayersAheadReadWhatTheWalkNames)
{
  for (const size_t count : {0u, 1u, 7u, 8u, 9u, 17u, 40u})
  {
    for (const size_t ahead : {0u, 2u, 8u, 100u})
    {
      DrawLayerList layers;
      for (size_t i = 0; i < count; ++i)
        layers.push_back(MakeLayer(("N" + std::to_string(i)).c_str()));
      std::vector<std::string> order; // "r" + name for a read, the name for a visit
      const bool whole = VisitLayersAhead(
        layers.begin(), layers.end(), ahead,
        [&](DrawLayer& layer) {
          order.push_back(layer.nameText);
          EXPECT_EQ(&layer, &layers.front());
          layers.pop_front();
          return true;
        },
        [&](const DrawLayer& layer) {
          order.push_back("r" + layer.nameText);
          return ReadLayerName(layer);
        });
      EXPECT_TRUE(whole);
      EXPECT_TRUE(layers.empty());
      ASSERT_EQ(2 * count, order.size()) << count << " " << ahead;
      for (size_t i = 0; i < count; ++i)
      {
        const std::string name = "N" + std::to_string(i);
        const auto read = std::find(order.begin(), order.end(), "r" + name);
        const auto visit = std::find(order.begin(), order.end(), name);
        ASSERT_NE(order.end(), read) << name;
        EXPECT_LT(read - order.begin(), visit - order.begin()) << name << " " << ahead;
        EXPECT_EQ(1, std::count(order.begin(), order.end(), "r" + name)) << name;
      }
    }
  }
}
