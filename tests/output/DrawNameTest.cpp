// Shared record names: copies share one text, records of one entity share
// its block handle and class, and a name never sees a later change of the
// device's texts.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "TestDevice.h"

TEST(DrawName, CopiesShareOneTextThatOutlivesTheFirst)
{
  DrawName empty;
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ("", empty.str());
  EXPECT_TRUE(DrawName("").empty());
  EXPECT_TRUE(DrawName(static_cast<const char*>(nullptr)).empty());

  DrawName copy;
  {
    DrawName first(std::string("2F"));
    copy = first;
    EXPECT_EQ(&first.str(), &copy.str()); // one text, not two
    DrawName moved(std::move(first));
    EXPECT_EQ(&moved.str(), &copy.str());
    EXPECT_TRUE(first.empty()); // NOLINT: a moved-from name is empty
  }
  EXPECT_EQ("2F", copy);
  EXPECT_EQ(std::string("2F"), copy);
  EXPECT_NE("2E", copy);
  EXPECT_EQ(2u, copy.size());
  EXPECT_STREQ("2F", copy.c_str());
  const DrawName& same = copy;
  copy = same; // assignment to itself keeps the text
  EXPECT_EQ("2F", copy);
  std::ostringstream out;
  out << copy;
  EXPECT_EQ("2F", out.str());
  const std::string& asText = copy;
  EXPECT_EQ("2F", asText);
}

TEST(DrawName, CacheGivesTheSameNameWhileTheTextStaysTheSame)
{
  DrawNameCache cache;
  const DrawName a = cache.Of("AcDbLine");
  const DrawName b = cache.Of("AcDbLine");
  EXPECT_EQ(&a.str(), &b.str());
  const DrawName c = cache.Of("AcDbArc");
  EXPECT_EQ("AcDbArc", c);
  EXPECT_EQ("AcDbLine", a); // names made earlier keep their text
  EXPECT_TRUE(cache.Of("").empty());
}

// Empty texts are settled without a look at the name: every change between
// empty and not must still give the text asked for.
TEST(DrawName, CacheFollowsEveryChangeBetweenEmptyAndNot)
{
  DrawNameCache cache;
  for (const char* text : {"", "", "1A", "1A", "", "2B", "", "", "1A"})
    EXPECT_EQ(std::string(text), cache.Of(text).str()) << text;
}

TEST(DrawName, RecordsOfOneEntityShareItsNamesAndLaterEntitiesGetTheirOwn)
{
  auto d = MakeDevice();
  const OdString& lt = Continuous();
  d->SetEntityHandle(std::string("2F"));
  d->SetBlockHandle("1A");
  d->SetEntityClass("AcDbPolyline");
  d->DrawLine(DrawPoint(0, 0), DrawPoint(10, 0), lt, 1, true, 0, 0);
  d->DrawLine(DrawPoint(10, 0), DrawPoint(10, 10), lt, 1, true, 0, 0);
  d->SetEntityHandle(std::string("30"));
  d->SetBlockHandle("");
  d->DrawLine(DrawPoint(0, 5), DrawPoint(10, 5), lt, 1, true, 0, 0);
  TextDescription t;
  t.text = OdString(L"A");
  t.height = 2.5;
  t.fontName = "DejaVu Sans";
  d->AddText(t);

  const DrawPath& path = d->views.front().layers.front().paths.front();
  ASSERT_EQ(3u, path.lines.size());
  EXPECT_EQ(&path.lines[0].blockHandle.str(), &path.lines[1].blockHandle.str());
  EXPECT_EQ("2F", path.lines[0].handle);
  EXPECT_EQ("2F", path.lines[1].handle);
  EXPECT_EQ("1A", path.lines[1].blockHandle);
  EXPECT_EQ("30", path.lines[2].handle);
  EXPECT_TRUE(path.lines[2].blockHandle.empty());
  EXPECT_EQ("AcDbPolyline", path.lines[2].className);
  EXPECT_EQ(&path.lines[0].className.str(), &path.lines[2].className.str());
  ASSERT_FALSE(path.fonts.empty());
  ASSERT_FALSE(path.fonts.front().texts.empty());
  const DrawText& text = path.fonts.front().texts.front();
  EXPECT_EQ("30", text.handle);
  EXPECT_EQ(&text.className.str(), &path.lines[2].className.str());
  EXPECT_TRUE(text.blockHandle.empty());
}

// The records' size decides the time and memory of collecting a large
// drawing: a line record is a head of shared names and two points.
TEST(DrawName, LineRecordsStaySmall)
{
  EXPECT_LE(sizeof(DrawName), sizeof(void*));
  EXPECT_LE(sizeof(DrawLineShape), 136u);
}
