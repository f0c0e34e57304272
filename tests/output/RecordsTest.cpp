#include <gtest/gtest.h>

#include <limits>
#include <list>

#include "DrawRecords.h"
#include "TestDevice.h"

TEST(OutputDrawRecords, BoxCornersAndPolylineBoxCentre)
{
  DrawBox box;
  EXPECT_TRUE(box.IsEmpty());
  box.SetCorners(5, 1, 2, 7);
  EXPECT_EQ(2, box.count);
  EXPECT_DOUBLE_EQ(2, box.minX);
  EXPECT_DOUBLE_EQ(1, box.minY);
  EXPECT_DOUBLE_EQ(5, box.maxX);
  EXPECT_DOUBLE_EQ(7, box.maxY);

  DrawPolyShape square;
  for (auto p : {DrawPoint(0, 0), DrawPoint(10, 0), DrawPoint(10, 10), DrawPoint(0, 10), DrawPoint(0, 0)})
    square.AddPoint(p);
  ASSERT_TRUE(square.UpdateBox());
  EXPECT_TRUE(square.centreValid);
  EXPECT_DOUBLE_EQ(5, square.centre.x);
  EXPECT_DOUBLE_EQ(5, square.centre.y);
  EXPECT_DOUBLE_EQ(10, square.box.maxX);
  EXPECT_DOUBLE_EQ(5.0, square.DistanceToCentre(5, 10));

  DrawPolyShape single;
  single.AddPoint(DrawPoint(3, 4));
  EXPECT_FALSE(single.UpdateBox());
  EXPECT_FALSE(single.centreValid);
  EXPECT_DOUBLE_EQ(5.0, single.DistanceToCentre(3, 4)); // measured from (0, 0)
}

TEST(OutputDrawRecords, CopyOfPolylineKeepsPointsAndComputesBox)
{
  DrawPolyShape a;
  a.AddPoint(DrawPoint(0, 0));
  a.AddPoint(DrawPoint(4, 2));
  a.label = "Room";
  a.hatchLoop = 2;
  DrawPolyShape b(a);
  EXPECT_EQ(2, b.count);
  EXPECT_EQ("Room", b.label);
  EXPECT_EQ(2, b.hatchLoop);
  EXPECT_TRUE(b.centreValid);
  EXPECT_DOUBLE_EQ(2, b.centre.x);
  EXPECT_DOUBLE_EQ(1, b.centre.y);
}

TEST(OutputDrawRecords, LineClassesHoldEachTripleOnce)
{
  ResetDriverState();
  DrawLineShape a, b, c;
  a.SetWeight(true, 0, 30);
  b.SetWeight(true, 1, 30);
  c.SetWeight(true, 0, 30);
  ASSERT_EQ(2u, lineClasses.size());
  EXPECT_EQ(0, lineClasses[0].viewport);
  EXPECT_EQ(1, lineClasses[1].viewport);
  EXPECT_DOUBLE_EQ(30, a.Lineweight());
  EXPECT_TRUE(a.Weighted());
}

// The writers' caches of stroke heads are keyed on a width's bits: 0 and -0
// write different heads, and a NaN width must find its head again.
TEST(OutputDrawRecords, SameBitsTellsZeroFromMinusZeroAndFindsNaN)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case
  {
    double a;
    double b;
    bool same;
  } cases[] = {{0.0, 0.0, true}, {0.0, -0.0, false}, {nan, nan, true}, {1.5, 1.5, true},
               {1.5, 1.5000000000000002, false}, {-2.0, 2.0, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.same, SameBits(c.a, c.b)) << c.a << " " << c.b;
    EXPECT_EQ(c.same, SameBits(c.b, c.a)) << c.b << " " << c.a;
  }
}

TEST(OutputDrawRecords, ImageClipPointsAreNumberedFromOne)
{
  DrawImage image;
  image.SetFile("a.png", 100, 50, 0.5);
  image.SetClip({DrawPoint(1, 1), DrawPoint(2, 2)});
  DrawPoint p;
  EXPECT_FALSE(image.GetClipPoint(0, p));
  EXPECT_FALSE(image.GetClipPoint(3, p));
  EXPECT_FALSE(image.SetClipPoint(3, p));
  ASSERT_TRUE(image.GetClipPoint(2, p));
  EXPECT_DOUBLE_EQ(2, p.x);
  EXPECT_TRUE(image.SetClipPoint(1, DrawPoint(9, 9)));
  EXPECT_DOUBLE_EQ(9, image.clip[0].x);
  image.SetFile("b.png", 1, 1, 0);
  EXPECT_EQ(0, image.ClipCount());
  EXPECT_DOUBLE_EQ(1.0, image.scale);
}

// The colour index gives the first path of a colour, as a walk from the front
// does, whether the list is short (walked) or long (indexed), and does not
// follow pointers into a list that shrank.
TEST(DrawPathIndexTest, FirstPathOfEachColourAtEverySize)
{
  DrawPathList paths;
  DrawPathIndex index;
  auto walk = [&paths](int color) -> DrawPath* {
    for (DrawPath& path : paths)
      if (path.color == color)
        return &path;
    return nullptr;
  };
  for (int n = 0; n < 30; ++n)
  {
    paths.emplace_back();
    paths.back().color = (n * 7) % 12; // colours come back after twelve paths
    for (int color = -1; color < 13; ++color)
      ASSERT_EQ(walk(color), index.Find(paths, color)) << n << " paths, colour " << color;
  }
  // Shrunk below what was indexed, then below the walking limit.
  for (size_t keep : {size_t(20), size_t(3)})
  {
    while (paths.size() > keep)
      paths.pop_back();
    for (int color = -1; color < 13; ++color)
      ASSERT_EQ(walk(color), index.Find(paths, color)) << keep << " paths, colour " << color;
  }
  // A copied list has an index of its own.
  while (paths.size() < 25)
  {
    paths.emplace_back();
    paths.back().color = int(paths.size());
  }
  DrawPathList copy = paths;
  DrawPathIndex copyIndex;
  DrawPath* found = copyIndex.Find(copy, copy.back().color);
  ASSERT_NE(nullptr, found);
  EXPECT_EQ(&copy.back(), found);
}

// The font index gives the first font of a name and size, as a walk from the
// front does, while its list grows past the walking limit, shrinks below it
// and grows past it again (its table made, dropped and made again), and after
// a found font is renamed behind it.
TEST(DrawFontIndexTest, FirstFontOfEachNameAndSizeAtEverySize)
{
  std::list<DrawFont> fonts;
  DrawFontIndex index;
  auto walk = [&fonts](const std::string& name, double size) -> DrawFont* {
    for (DrawFont& font : fonts)
      if (font.name == name && font.size == size)
        return &font;
    return nullptr;
  };
  auto check = [&](const char* where) {
    for (int k = -1; k < 8; ++k)
      for (const double size : {1.0, 2.0, 3.0})
        ASSERT_EQ(walk("f" + std::to_string(k), size), index.Find(fonts, "f" + std::to_string(k), size))
          << where << ", " << fonts.size() << " fonts, f" << k << " " << size;
  };
  auto grow = [&](size_t to) {
    while (fonts.size() < to) {
      const size_t n = fonts.size();
      fonts.push_back(DrawFont{"f" + std::to_string(n % 7), "", double(1 + n % 3), false, {}});
      check("growing");
    }
  };
  grow(30);
  while (fonts.size() > 20)
    fonts.pop_back();
  check("shrunk below what was indexed");
  while (fonts.size() > 4)
    fonts.pop_back();
  check("shrunk below the walking limit");
  grow(25);
  fonts.front().name = "f6"; // renamed behind the index
  check("renamed");
}

// A layer's buckets: the first kept in the layer, the rest one allocation
// each. Appending never moves a bucket (the device keeps pointers to the
// current one and to its lists), and copies, moves and removals at either end
// keep every bucket's contents in order.
TEST(DrawPathListTest, BucketsStayWhereTheyAreAndKeepTheirOrder)
{
  auto colours = [](const DrawPathList& list) {
    std::vector<int> got;
    for (const DrawPath& path : list)
      got.push_back(path.color);
    return got;
  };
  DrawPathList list;
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.begin(), list.end());
  std::vector<DrawPath*> places;
  for (int color = 1; color <= 40; ++color)
  {
    DrawPath& path = list.emplace_back();
    path.color = color;
    path.lines.emplace_back(DrawPoint(color, 0), DrawPoint(color, 1));
    places.push_back(&path);
  }
  ASSERT_EQ(40u, list.size());
  for (size_t i = 0; i < places.size(); ++i)
  {
    ASSERT_EQ(places[i], &list[i]) << i;
    ASSERT_EQ(int(i) + 1, places[i]->color) << i;
    ASSERT_EQ(double(i) + 1, places[i]->lines.front().start.x) << i;
  }
  EXPECT_EQ(places.front(), &list.front());
  EXPECT_EQ(places.back(), &list.back());
  EXPECT_EQ(40, std::prev(list.end())->color);

  DrawPathList copy = list;
  EXPECT_EQ(colours(list), colours(copy));
  EXPECT_NE(&copy.front(), &list.front());
  EXPECT_EQ(1u, copy.front().lines.size());

  DrawPathList moved = std::move(copy);
  EXPECT_TRUE(copy.empty());
  EXPECT_EQ(colours(list), colours(moved));
  EXPECT_EQ(1.0, moved.front().lines.front().start.x);

  // The second takes the first one's place; the rest stay where they were.
  list.pop_front();
  list.pop_back();
  ASSERT_EQ(38u, list.size());
  EXPECT_EQ(2, list.front().color);
  EXPECT_EQ(2.0, list.front().lines.front().start.x);
  EXPECT_EQ(places[2], &list[1]);
  EXPECT_EQ(39, list.back().color);

  moved = list; // over a list of its own
  EXPECT_EQ(colours(list), colours(moved));
  moved = DrawPathList();
  EXPECT_TRUE(moved.empty());

  while (!list.empty())
    list.pop_front();
  list.pop_front(); // nothing to remove
  list.pop_back();
  EXPECT_EQ(0u, list.size());
  list.emplace_back().color = 5;
  EXPECT_EQ((std::vector<int>{5}), colours(list));
}

// A layer of a drawing of true colours holds a bucket per entity: the room for
// buckets grows by a factor, never by one, or adding n buckets costs n * n / 2
// pointer copies (a million true colours on 16 layers took most of a minute).
TEST(DrawPathListTest, RoomForBucketsGrowsByAFactor)
{
  DrawPathList list;
  size_t growths = 0;
  size_t room = list.capacity();
  for (int color = 1; color <= 20000; ++color)
  {
    list.emplace_back().color = color;
    ASSERT_GE(list.capacity(), list.size());
    if (list.capacity() != room)
    {
      ++growths;
      room = list.capacity();
    }
  }
  EXPECT_LE(growths, 20u);
  EXPECT_LE(list.capacity(), 2 * list.size() + 4);
  EXPECT_EQ(20000, list.back().color);
  EXPECT_EQ(1, list.front().color);
  EXPECT_EQ(12345, list[12344].color);
}
