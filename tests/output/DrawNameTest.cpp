// Shared record names: copies share one text, records of one entity share
// its block handle and class, and a name never sees a later change of the
// device's texts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "DeviceShared.h"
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
  EXPECT_EQ(&path.lines[0].BlockHandle().str(), &path.lines[1].BlockHandle().str());
  EXPECT_EQ("2F", path.lines[0].handle);
  EXPECT_EQ("2F", path.lines[1].handle);
  EXPECT_EQ("1A", path.lines[1].BlockHandle());
  EXPECT_EQ("30", path.lines[2].handle);
  EXPECT_TRUE(path.lines[2].BlockHandle().empty());
  EXPECT_EQ("AcDbPolyline", path.lines[2].ClassName());
  EXPECT_EQ(&path.lines[0].ClassName().str(), &path.lines[2].ClassName().str());
  ASSERT_FALSE(path.fonts.empty());
  ASSERT_FALSE(path.fonts.front().texts.empty());
  const DrawText& text = path.fonts.front().texts.front();
  EXPECT_EQ("30", text.handle);
  EXPECT_EQ(&text.className.str(), &path.lines[2].ClassName().str());
  EXPECT_TRUE(text.blockHandle.empty());
}

// A device keeps the texts its records share in its own store: long handles
// and tags read back from every record, the records of an entity share one
// tag, and nothing of the device's collecting lands in the store of records
// made outside a device. Records made outside a device read back too, made
// from many threads at once.
TEST(DrawNameStore, DeviceRecordsKeepTheirTextsInTheDeviceStore)
{
  auto d = MakeDevice();
  const OdString& lt = Continuous();
  const size_t looseTags = DrawNameStore::Loose().TagCount();
  const size_t looseTexts = DrawNameStore::Loose().TextCount();
  const std::string handles[] = {std::string(DrawHandle::kInlineLength, 'A'),
                                 std::string(DrawHandle::kInlineLength + 1, 'B'), std::string(200, 'C'), "2F"};
  const char* blocks[] = {"1A", "1A", "", "7C"};
  for (int i = 0; i < 4; ++i) {
    d->SetEntityHandle(handles[i]);
    d->SetBlockHandle(blocks[i]);
    d->SetEntityClass("AcDbLine");
    for (int k = 0; k < 3; ++k)
      d->DrawLine(DrawPoint(0, i * 10 + k), DrawPoint(10, i * 10 + k), lt, 1, true, 0, 0);
  }
  EXPECT_EQ(looseTags, DrawNameStore::Loose().TagCount());
  EXPECT_EQ(looseTexts, DrawNameStore::Loose().TextCount());
  EXPECT_EQ(2u, d->recordNames.TextCount()); // the two handles too long for a record
  EXPECT_EQ(3u, d->recordNames.TagCount());  // 1A (twice in a row), none, 7C, each with the class

  const DrawPath& path = d->views.front().layers.front().paths.front();
  ASSERT_EQ(12u, path.lines.size());
  for (size_t i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    const DrawLineShape& line = path.lines[i];
    EXPECT_EQ(handles[i / 3], line.Handle().str());
    EXPECT_EQ(blocks[i / 3], line.BlockHandle().str());
    EXPECT_EQ("AcDbLine", line.ClassName().str());
    EXPECT_EQ(&path.lines[i / 3 * 3].ClassName().str(), &line.ClassName().str());
  }
  EXPECT_EQ(&path.lines[0].BlockHandle().str(), &path.lines[5].BlockHandle().str());

  // A cleared drawing drops the store's texts at once; the next drawing
  // makes its own, the same block and class again included.
  d->ClearDrawing();
  EXPECT_EQ(0u, d->recordNames.TagCount());
  EXPECT_EQ(0u, d->recordNames.TextCount());
  d->DefineView(OdString(L"ModelSpace"), 1);
  d->SetEntityHandle(handles[1]);
  d->SetBlockHandle(blocks[1]);
  d->SetEntityClass("AcDbLine");
  d->DrawLine(DrawPoint(0, 0), DrawPoint(10, 0), lt, 1, true, 0, 0);
  EXPECT_EQ(1u, d->recordNames.TagCount());
  EXPECT_EQ(1u, d->recordNames.TextCount());
  ASSERT_FALSE(d->views.empty());
  ASSERT_FALSE(d->views.front().layers.empty());
  const DrawLineShape& again = d->views.front().layers.front().paths.front().lines.front();
  EXPECT_EQ(handles[1], again.Handle().str());
  EXPECT_EQ("1A", again.BlockHandle().str());
  EXPECT_EQ("AcDbLine", again.ClassName().str());

  std::vector<std::thread> threads;
  std::vector<std::vector<DrawLineShape>> made(4);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t, &made] {
      for (int i = 0; i < 500; ++i) {
        DrawLineShape line;
        line.handle = std::string(20, char('a' + t)) + std::to_string(i);
        line.SetHyperlink(DrawName("https://example.org/" + std::to_string(t * 1000 + i)));
        made[size_t(t)].push_back(line);
      }
    });
  for (std::thread& thread : threads)
    thread.join();
  for (int t = 0; t < 4; ++t)
    for (int i = 0; i < 500; ++i) {
      const DrawLineShape& line = made[size_t(t)][size_t(i)];
      ASSERT_EQ(std::string(20, char('a' + t)) + std::to_string(i), line.Handle().str());
      ASSERT_EQ("https://example.org/" + std::to_string(t * 1000 + i), line.Hyperlink().str());
    }
}

// The records' size decides the time and memory of collecting a large
// drawing: a line record is a head of an inline handle, one shared tag, the
// number of its stroke and two points.
TEST(DrawName, LineRecordsStaySmall)
{
  EXPECT_LE(sizeof(DrawName), sizeof(void*));
  EXPECT_LE(sizeof(DrawEntityTag), sizeof(void*));
  EXPECT_LE(sizeof(DrawHandle), 16u);
  EXPECT_LE(sizeof(DrawLineTypeName), 4u);
  EXPECT_LE(sizeof(DrawLineShape), 64u);
}

// Handles of every length read back as they were stored, through copies and
// overwrites; the longest inline length and one beyond it are the edges.
TEST(DrawHandle, EveryLengthReadsBackThroughCopiesAndOverwrites)
{
  const std::string texts[] = {"", "2F", std::string(DrawHandle::kInlineLength, 'A'),
                               std::string(DrawHandle::kInlineLength + 1, 'B'), std::string(300, 'C')};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.size());
    DrawHandle handle(text);
    EXPECT_EQ(text, handle.str());
    EXPECT_EQ(text.size(), handle.size());
    EXPECT_EQ(text.empty(), handle.empty());
    EXPECT_TRUE(handle == text);
    EXPECT_TRUE(handle == text.c_str());
    EXPECT_EQ(text + "/", handle + "/");
    DrawHandle copy = handle;
    handle = "7"; // the copy keeps its own text
    EXPECT_EQ(text, copy.str());
    EXPECT_EQ("7", handle.str());
    for (const std::string& other : texts) {
      DrawHandle over(other);
      over = copy; // from long to short and back
      EXPECT_EQ(text, over.str());
      over = other;
      EXPECT_EQ(other, over.str());
    }
    std::ostringstream printed;
    printed << copy;
    EXPECT_EQ(text, printed.str());
  }
  EXPECT_TRUE(DrawHandle(static_cast<const char*>(nullptr)).empty());
  // A handle given a text that lies in its own storage keeps that text.
  // (The last ten characters of a long handle's text, ended by its null.)
  DrawHandle self(std::string(30, 'E') + "0123456789");
  self = self.view().data() + 30;
  EXPECT_EQ("0123456789", self.str());
  DrawHandle longSelf(std::string(40, 'F'));
  longSelf = longSelf.view().data() + 10;
  EXPECT_EQ(std::string(30, 'F'), longSelf.str());
}

// Records share one tag: giving one record another text must leave every
// other record of the entity as it was, and records moved by a growing bucket
// keep their tags and their long handles.
TEST(DrawEntityTag, ChangingOneRecordLeavesTheOthersAndMovesKeepEverything)
{
  DrawEntityTagCache cache;
  const DrawName block("1A");
  const DrawName kind("AcDbPolyline");
  std::vector<DrawLineShape> lines(2);
  lines[0].tag = cache.Of(block, kind);
  lines[1].tag = cache.Of(block, kind);
  EXPECT_EQ(&lines[0].BlockHandle().str(), &lines[1].BlockHandle().str());
  lines[1].SetHyperlink("https://example.org/b");
  lines[0].SetClassName("AcDbLine");
  EXPECT_TRUE(lines[0].Hyperlink().empty());
  EXPECT_EQ("AcDbLine", lines[0].ClassName());
  EXPECT_EQ("1A", lines[0].BlockHandle());
  EXPECT_EQ("AcDbPolyline", lines[1].ClassName());
  EXPECT_EQ("https://example.org/b", lines[1].Hyperlink());
  // The cache hands out a clean tag again after a record changed its copy.
  EXPECT_TRUE(cache.Of(block, kind).Hyperlink().empty());
  EXPECT_TRUE(cache.Of(DrawName(), DrawName()).empty());

  const std::string longHandle(40, 'D');
  lines[0].handle = longHandle;
  lines[1].handle = "2F";
  for (int i = 0; i < 300; ++i) // the bucket moves its records several times
    lines.emplace_back(lines[size_t(i % 2)]);
  EXPECT_EQ(longHandle, lines[0].handle.str());
  EXPECT_EQ(longHandle, lines[300].handle.str());
  EXPECT_EQ("2F", lines[301].handle.str());
  EXPECT_EQ("https://example.org/b", lines[301].Hyperlink());
  EXPECT_EQ("AcDbLine", lines[300].ClassName());
}

// A line type name read back from its number is the name stored; equal names
// share a number, different ones (also by case) do not, from any thread.
TEST(DrawLineTypeName, NamesReadBackAndEqualNamesShareANumber)
{
  DrawLineTypeName none;
  EXPECT_TRUE(none.isEmpty());
  EXPECT_TRUE(none.get().isEmpty());
  EXPECT_TRUE(DrawLineTypeName(OdString()).isEmpty());

  const DrawLineTypeName dashed(OdString(L"DASHED"));
  const DrawLineTypeName lower(OdString(L"dashed"));
  EXPECT_TRUE(dashed.get() == OdString(L"DASHED"));
  EXPECT_TRUE(lower.get() == OdString(L"dashed"));
  EXPECT_NE(dashed.number(), lower.number());
  EXPECT_EQ(dashed.number(), DrawLineTypeName(OdString(L"DASHED")).number());
  EXPECT_TRUE(dashed == OdString(L"DASHED"));
  EXPECT_TRUE(dashed != OdString(L"dashed"));
  EXPECT_EQ(0, dashed.compare(OdString(L"DASHED")));

  // Many threads naming many line types at once: every number gives its name.
  std::vector<std::thread> threads;
  std::vector<std::vector<std::uint32_t>> numbers(4);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t, &numbers] {
      for (int i = 0; i < 3000; ++i)
        numbers[size_t(t)].push_back(DrawLineTypeName::Intern(OdString(("LT" + std::to_string(i)).c_str())));
    });
  for (std::thread& thread : threads)
    thread.join();
  for (int t = 0; t < 4; ++t)
    for (int i = 0; i < 3000; ++i) {
      ASSERT_EQ(numbers[0][size_t(i)], numbers[size_t(t)][size_t(i)]);
      ASSERT_TRUE(DrawLineTypeName::Name(numbers[size_t(t)][size_t(i)]) == OdString(("LT" + std::to_string(i)).c_str()));
    }
}

// A record's stroke read back through its number is the stroke stored; equal
// strokes share a number and strokes differing in any part (a weight of -0
// against 0, a scale in its last bit, the viewport, the flags) do not, from
// any thread; setting one part keeps the others.
TEST(DrawStroke, StrokesReadBackAndEqualStrokesShareANumber)
{
  const OdString dashed(L"DASHED");
  const double nextToOne = 1.0000000000000002;
  struct Case
  {
    const wchar_t* lineType;
    bool continuous;
    double scale;
    bool weighted;
    int viewport;
    double weight;
  } cases[] = {{L"", false, 1.0, false, 0, 0.0},          {L"DASHED", false, 1.0, false, 0, 0.0},
               {L"DASHED", true, 1.0, false, 0, 0.0},     {L"DASHED", true, nextToOne, false, 0, 0.0},
               {L"DASHED", true, 1.0, true, 0, 0.0},      {L"DASHED", true, 1.0, false, 3, 0.0},
               {L"DASHED", true, 1.0, false, 0, -0.0},    {L"DASHED", true, 1.0, false, 0, 25.0},
               {L"dashed", true, 1.0, false, 0, 25.0},    {L"CONTINUOUS", true, 2.0, true, -1, 1e6}};
  std::vector<std::uint32_t> numbers;
  for (const Case& c : cases) {
    DrawLineShape line;
    line.SetStroke(OdString(c.lineType), c.continuous, c.scale, c.weighted, c.viewport, c.weight);
    const DrawStroke& read = line.Stroke();
    EXPECT_TRUE(read.lineType == OdString(c.lineType));
    EXPECT_EQ(c.continuous, line.Continuous());
    EXPECT_TRUE(SameBits(c.scale, line.LineTypeScale()));
    EXPECT_EQ(c.weighted, line.Weighted());
    EXPECT_EQ(c.viewport, line.Viewport());
    EXPECT_TRUE(SameBits(c.weight, line.Lineweight()));
    numbers.push_back(line.StrokeNumber());
  }
  EXPECT_EQ(0u, numbers[0]) << "the default stroke is number 0";
  for (size_t i = 0; i < numbers.size(); ++i)
    for (size_t j = i + 1; j < numbers.size(); ++j)
      EXPECT_NE(numbers[i], numbers[j]) << i << " " << j;

  DrawLineShape line;
  line.SetStroke(dashed, false, 2.0, true, 4, 50.0);
  line.SetLineweight(70.0);
  line.SetContinuous(true);
  EXPECT_TRUE(line.LineType() == dashed);
  EXPECT_EQ(2.0, line.LineTypeScale());
  EXPECT_TRUE(line.Weighted());
  EXPECT_EQ(4, line.Viewport());
  EXPECT_EQ(70.0, line.Lineweight());
  EXPECT_TRUE(line.Continuous());

  // Many threads, more strokes than the recent ones a thread keeps, and more
  // than a chunk of the table: every number gives its stroke, the same one on
  // every thread.
  const int kStrokes = int(DrawStroke::kChunkSize) + 500;
  std::vector<std::thread> threads;
  std::vector<std::vector<std::uint32_t>> made(4);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t, &made, &dashed, kStrokes] {
      for (int i = 0; i < kStrokes; ++i) {
        const int k = (i * 7 + t * 131) % kStrokes;
        // The setters that register nothing: the table of line classes
        // belongs to the one thread of a conversion.
        DrawShape shape;
        shape.SetLineType(dashed, k % 2 == 0, 1.0);
        shape.SetViewport(9);
        shape.SetLineweight(1000.0 + k);
        made[size_t(t)].push_back(shape.StrokeNumber());
      }
    });
  for (std::thread& thread : threads)
    thread.join();
  std::vector<std::uint32_t> byStroke(size_t(kStrokes), 0);
  for (int i = 0; i < kStrokes; ++i)
    byStroke[size_t((i * 7) % kStrokes)] = made[0][size_t(i)];
  for (int t = 0; t < 4; ++t)
    for (int i = 0; i < kStrokes; ++i) {
      const int k = (i * 7 + t * 131) % kStrokes;
      const std::uint32_t number = made[size_t(t)][size_t(i)];
      ASSERT_EQ(byStroke[size_t(k)], number) << t << " " << k;
      const DrawStroke& read = DrawStroke::Of(number);
      ASSERT_EQ(1000.0 + k, read.lineweight);
      ASSERT_EQ(k % 2 == 0, read.continuous);
      ASSERT_EQ(9, read.viewport);
    }
}

// The device's recent strokes give the number the table gives for the same
// stroke, for strokes taken in turn (more of them than it keeps), for two
// texts of one line type name and for a name whose text is gone: a new name
// made where the old one's characters lay is another name.
TEST(DrawStrokeCache, GivesTheTablesNumberForEveryStroke)
{
  const OdString dashed(L"DASHED");
  const OdString dashedAgain(std::wstring(L"DASH") + L"ED"); // same name, a text of its own
  const OdString empty;
  struct Case
  {
    const OdString* lineType;
    bool continuous;
    double scale;
    bool weighted;
    int viewport;
    double weight;
  } cases[] = {{&empty, false, 1.0, false, 0, 0.0},     {&dashed, false, 1.0, false, 0, 0.0},
               {&dashed, false, 1.0, false, 0, -0.0},   {&dashed, false, 1.0, false, 0, 25.0},
               {&dashed, false, 1.0, false, 0, 50.0},   {&dashedAgain, false, 1.0, false, 0, 25.0},
               {&dashed, true, 1.0, false, 0, 25.0},    {&dashed, false, 2.0, false, 0, 25.0},
               {&dashed, false, 1.0, true, 0, 25.0},    {&dashed, false, 1.0, false, 7, 25.0}};
  auto tableNumber = [](const OdString& lineType, bool continuous, double scale, bool weighted, int viewport,
                        double weight) {
    DrawStroke made;
    made.lineType = lineType;
    made.continuous = continuous;
    made.lineTypeScale = scale;
    made.weighted = weighted;
    made.viewport = viewport;
    made.lineweight = weight;
    return DrawStroke::Intern(made);
  };
  DrawStrokeCache cache;
  // Every case after every other, twice over, so that each is met both as a
  // miss and as a hit.
  for (int round = 0; round < 2; ++round)
    for (const Case& a : cases)
      for (const Case& b : cases)
        for (const Case* c : {&a, &b}) {
          const std::uint32_t number =
            cache.Number(*c->lineType, c->continuous, c->scale, c->weighted, c->viewport, c->weight);
          ASSERT_EQ(tableNumber(*c->lineType, c->continuous, c->scale, c->weighted, c->viewport, c->weight), number)
            << (c - cases);
        }
  EXPECT_EQ(cache.Number(dashed, false, 1.0, false, 0, 25.0), cache.Number(dashedAgain, false, 1.0, false, 0, 25.0));

  // A name's text freed and another name made in its place (as the heap
  // likes to): the entry still holds the first text, so the second is a miss.
  for (int i = 0; i < 20; ++i) {
    std::uint32_t first;
    {
      const OdString gone(std::wstring(L"GONE") + std::to_wstring(i));
      first = cache.Number(gone, false, 1.0, false, 0, 0.0);
      ASSERT_EQ(tableNumber(gone, false, 1.0, false, 0, 0.0), first);
    }
    const OdString next(std::wstring(L"NEXT") + std::to_wstring(i));
    const std::uint32_t second = cache.Number(next, false, 1.0, false, 0, 0.0);
    ASSERT_NE(first, second);
    ASSERT_TRUE(DrawStroke::Of(second).lineType == next);
  }
}

// Short texts (handles) are copied by overlapping loads: every size a handle
// holds, into and out of the same bytes, gives what memmove gives.
TEST(CopyShortText, EverySizeAndOverlapCopiesAsMemmove)
{
  for (size_t size = 0; size <= 16; ++size)
    for (int shift = -5; shift <= 5; ++shift) {
      char expected[48];
      char got[48];
      for (size_t i = 0; i < sizeof expected; ++i)
        expected[i] = got[i] = static_cast<char>('a' + i % 26);
      const size_t from = 16;
      const size_t to = static_cast<size_t>(16 + shift);
      std::memmove(expected + to, expected + from, size);
      CopyShortText(got + to, got + from, size);
      ASSERT_EQ(std::string(expected, sizeof expected), std::string(got, sizeof got)) << size << " " << shift;
    }
  // Inline handles given a part of their own text.
  for (size_t size = 2; size <= DrawHandle::kInlineLength; ++size) {
    const std::string text = std::string("0123456789ABCDEF").substr(0, size);
    DrawHandle self(text);
    self.Assign(DrawNameStore::Loose(), self.view().substr(1)); // the handle's own bytes
    EXPECT_EQ(text.substr(1), self.str());
  }
}

// An entity's handle number as the hex digits its handle text holds, written
// over a text of the same length or one of another length alike.
TEST(AssignHexHandle, EveryLengthOfHandleGivesItsDigits)
{
  const std::uint64_t handles[] = {0,     1,          0xF,        0x10,       0xFF,           0x100,
                                   0xABC, 0x1234567,  0x89ABCDEF, 0x100000000, 0x123456789ABCDEF,
                                   0x8000000000000000ULL, 0xFFFFFFFFFFFFFFFFULL};
  std::string previous = "stale text";
  for (const std::uint64_t handle : handles) {
    char expected[24];
    std::snprintf(expected, sizeof expected, "%llX", static_cast<unsigned long long>(handle));
    std::string text;
    AssignHexHandle(text, handle);
    EXPECT_EQ(expected, text);
    std::string sameLength(text.size(), '#');
    AssignHexHandle(sameLength, handle);
    EXPECT_EQ(expected, sameLength);
    AssignHexHandle(previous, handle); // from the length of the handle before
    EXPECT_EQ(expected, previous);
  }
}

// The flat index behind colours and colour buckets: every key added reads
// back through growth, the first value of a key stays, keys never added are
// not found, and a cleared index is empty and usable again.
TEST(DrawFlatIndex, KeysReadBackThroughGrowthAndTheFirstValueStays)
{
  DrawFlatIndex<std::uint64_t, int> index;
  EXPECT_EQ(nullptr, index.Find(0));
  const int count = 20000;
  auto keyOf = [](int i) { return (std::uint64_t(i) * 0x9E3779u) & 0xFFFFFFu; }; // distinct 24-bit keys
  for (int i = 0; i < count; ++i)
    EXPECT_EQ(i, index.Emplace(keyOf(i), i));
  EXPECT_EQ(size_t(count), index.Size());
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(i, index.Emplace(keyOf(i), -1)) << "the first value of a key counts";
    const int* found = index.Find(keyOf(i));
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(i, *found);
  }
  EXPECT_EQ(nullptr, index.Find(0x1000000u)); // beyond every key added
  index.Emplace(0, 5) = 3;                  // 0 is a key like any other
  EXPECT_EQ(3, *index.Find(0));
  index.Clear();
  EXPECT_EQ(0u, index.Size());
  EXPECT_EQ(nullptr, index.Find(keyOf(7)));
  EXPECT_EQ(9, index.Emplace(keyOf(7), 9));
}
