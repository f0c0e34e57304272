// Layers are found by name through an index kept beside each layer list (of a
// view and of every group). It must give exactly the layer a walk of the list
// from the front gives (the first of that name), leave the order of the layers
// as they arrived, follow changes made to the list from outside and never
// follow a pointer into a list it does not belong to.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TestDevice.h"

namespace {

// The expected records, kept as a plain search from the front would keep them.
struct ModelPath
{
  int color;
  std::vector<double> xs;
};

struct ModelLayer
{
  OdString name;
  std::vector<ModelPath> paths;
};

using ModelList = std::vector<ModelLayer>;

void ModelDraw(ModelList& list, const OdString& name, int color, double x)
{
  const OdString effective = name.isEmpty() ? OdString(L"0") : name; // the device's default layer
  auto layer = std::find_if(list.begin(), list.end(), [&](const ModelLayer& l) { return l.name == effective; });
  if (layer == list.end()) {
    list.push_back(ModelLayer{effective, {}});
    layer = std::prev(list.end());
  }
  auto path = std::find_if(layer->paths.begin(), layer->paths.end(),
                           [&](const ModelPath& p) { return p.color == color; });
  if (path == layer->paths.end()) {
    layer->paths.push_back(ModelPath{color, {}});
    path = std::prev(layer->paths.end());
  }
  path->xs.push_back(x);
}

void ExpectSameRecords(const ModelList& want, const DrawLayerList& got, const std::string& where)
{
  ASSERT_EQ(want.size(), got.size()) << where;
  auto layer = got.begin();
  for (size_t i = 0; i < want.size(); ++i, ++layer) {
    ASSERT_EQ(want[i].name.toStdWString(), layer->name.toStdWString()) << where << " layer " << i;
    ASSERT_EQ(want[i].paths.size(), layer->paths.size()) << where << " layer " << i;
    auto path = layer->paths.begin();
    for (size_t k = 0; k < want[i].paths.size(); ++k, ++path) {
      ASSERT_EQ(want[i].paths[k].color, path->color) << where << " layer " << i << " path " << k;
      ASSERT_EQ(want[i].paths[k].xs.size(), path->lines.size()) << where << " layer " << i << " path " << k;
      for (size_t j = 0; j < path->lines.size(); ++j)
        ASSERT_EQ(want[i].paths[k].xs[j], path->lines[j].start.x) << where << " layer " << i << " path " << k;
    }
  }
}

// Layer names with the traps of a name index: differences of case or of a
// trailing space (distinct layers), the empty name (drawn on layer "0", which
// is also met by name) and long names sharing a prefix.
std::vector<OdString> LayerNames(int count)
{
  std::vector<OdString> names = {OdString(L"Walls"),
                                 OdString(L"WALLS"),
                                 OdString(L"Walls "),
                                 OdString(L"Hidden"),
                                 OdString(L""),
                                 OdString(L"0"),
                                 OdString(std::wstring(300, L'x') + L"1"),
                                 OdString(std::wstring(300, L'x') + L"2")};
  for (int k = 0; static_cast<int>(names.size()) < count; ++k)
    names.push_back(OdString(("L" + std::to_string(k * 7919 % 100003)).c_str()));
  return names;
}

class Random
{
public:
  explicit Random(std::uint64_t seed) : state(seed) {}
  int Below(int n)
  {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<int>((state >> 33) % static_cast<std::uint64_t>(n));
  }

private:
  std::uint64_t state;
};

DrawLayer* LinearFind(DrawLayerList& layers, const OdString& name)
{
  for (DrawLayer& layer : layers)
    if (layer.name == name)
      return &layer;
  return nullptr;
}

void ExpectAgrees(DrawLayerIndex& index, DrawLayerList& layers, const std::vector<OdString>& probes,
                  const std::string& step)
{
  for (const OdString& name : probes)
    ASSERT_EQ(LinearFind(layers, name), index.Find(layers, name)) << step << " " << name.toUtf8();
}

DrawLayerList NamedLayers(const std::vector<std::string>& names)
{
  DrawLayerList layers;
  for (const std::string& name : names)
    layers.emplace_back().name = OdString(name.c_str());
  return layers;
}

} // namespace

TEST(OutputLayerIndex, ManyLayersInMixedOrderMatchASearchFromTheFront)
{
  auto d = MakeDevice();
  const std::vector<OdString> names = LayerNames(300);
  Random random(12345);
  ModelList view;
  std::vector<ModelList> groups;
  double x = 0.0;
  auto draw = [&](ModelList& model, int nameCount) {
    const OdString& name = names[static_cast<size_t>(random.Below(nameCount))];
    const int color = 1 + random.Below(4);
    d->SetLayerName(name);
    d->SetColor(color);
    x += 1.0;
    d->DrawLine(DrawPoint(x, 0), DrawPoint(x, 5), Continuous(), 1, true, 0, 0);
    ModelDraw(model, name, color, x);
  };

  for (int round = 0; round < 12; ++round) {
    for (int i = 0; i < 600; ++i)
      draw(view, static_cast<int>(names.size()));
    // A block of many layers and one of few (searched without an index), each
    // in a group of its own; the view's layers go on afterwards where they were.
    groups.emplace_back();
    d->BeginGroup(OdString(("Block" + std::to_string(round)).c_str()));
    for (int i = 0; i < 150; ++i)
      draw(groups.back(), 40);
    d->EndGroup(OdString());
    groups.emplace_back();
    d->BeginGroup(OdString(L"Small"));
    for (int i = 0; i < 20; ++i)
      draw(groups.back(), 3);
    d->EndGroup(OdString());
  }

  const DrawView& got = d->views.front();
  ExpectSameRecords(view, got.layers, "view");
  ASSERT_EQ(groups.size(), got.groups.size());
  size_t g = 0;
  for (const DrawGroup& group : got.groups) {
    ExpectSameRecords(groups[g], group.layers, "group " + std::to_string(g));
    ++g;
  }
  // The empty name was drawn on "0".
  EXPECT_EQ(names.size() - 1, got.layers.size());
}

TEST(OutputLayerIndex, FollowsLayersAddedAndRemovedOutsideTheDevice)
{
  auto d = MakeDevice();
  ModelList model;
  auto draw = [&](const std::string& name, double x) {
    d->SetLayerName(OdString(name.c_str()));
    d->SetColor(3);
    d->DrawLine(DrawPoint(x, 0), DrawPoint(x, 5), Continuous(), 1, true, 0, 0);
    ModelDraw(model, OdString(name.c_str()), 3, x);
  };
  for (int i = 0; i < 40; ++i)
    draw("M" + std::to_string(i % 20), i);
  DrawLayerList& layers = d->currentView->layers;
  ASSERT_EQ(20u, layers.size());

  // A layer appended by someone else is drawn into, not doubled.
  layers.emplace_back().name = OdString(L"Outside");
  model.push_back(ModelLayer{OdString(L"Outside"), {}});
  draw("Outside", 100);
  draw("M4", 101);
  ExpectSameRecords(model, layers, "appended");

  // A layer removed by someone else (not the current one) is made anew at the end.
  layers.erase(std::next(layers.begin(), 5));
  model.erase(model.begin() + 5);
  draw("M5", 102);
  draw("M6", 103);
  draw("M5", 104);
  ExpectSameRecords(model, layers, "removed");
  EXPECT_EQ(OdString(L"M5"), layers.back().name);

  // Removed and another appended in its place, the list as long as before.
  layers.erase(std::next(layers.begin(), 2));
  model.erase(model.begin() + 2);
  layers.emplace_back().name = OdString(L"M2");
  model.push_back(ModelLayer{OdString(L"M2"), {}});
  draw("M2", 105);
  draw("M9", 106);
  ExpectSameRecords(model, layers, "replaced");
}

TEST(OutputLayerIndex, IndexAgreesWithASearchAfterEveryChangeOfTheList)
{
  std::vector<std::string> initial;
  for (int i = 0; i < 20; ++i)
    initial.push_back("L" + std::to_string(i));
  for (int i = 5; i < 15; ++i)
    initial.push_back("L" + std::to_string(i)); // later layers of the same names
  DrawLayerList layers = NamedLayers(initial);
  std::vector<OdString> probes;
  for (int i = 0; i < 24; ++i)
    probes.push_back(OdString(("L" + std::to_string(i)).c_str()));
  for (const char* name : {"Outside", "New", "Over", "Inserted", "Fresh", "Missing"})
    probes.push_back(OdString(name));

  DrawLayerIndex index;
  ExpectAgrees(index, layers, probes, "initial");
  EXPECT_EQ(&*std::next(layers.begin(), 7), index.Find(layers, OdString(L"L7"))); // the first of two

  layers.emplace_back().name = OdString(L"Outside");
  layers.emplace_back().name = OdString(L"L3");
  ExpectAgrees(index, layers, probes, "appended");

  layers.erase(std::next(layers.begin(), 8)); // the first "L8": the later one counts now
  ExpectAgrees(index, layers, probes, "erased");

  layers.erase(std::next(layers.begin(), 8)); // the first "L9", and one appended: same length
  layers.emplace_back().name = OdString(L"New");
  ExpectAgrees(index, layers, probes, "erased and appended");

  layers.pop_back(); // the last one replaced, likely at the same address
  layers.emplace_back().name = OdString(L"L20");
  ExpectAgrees(index, layers, probes, "last replaced");

  layers.insert(std::next(layers.begin(), 2), DrawLayer())->name = OdString(L"L12");
  layers.insert(std::next(layers.begin(), 3), DrawLayer())->name = OdString(L"Inserted");
  ExpectAgrees(index, layers, probes, "inserted in the middle");

  *std::next(layers.begin(), 4) = DrawLayer(); // overwritten in place
  std::next(layers.begin(), 4)->name = OdString(L"Over");
  ExpectAgrees(index, layers, probes, "overwritten");

  // A renamed layer is never returned under its old name; a caller that renames
  // and says so gets the new name found too.
  DrawLayer* renamed = index.Find(layers, OdString(L"L6"));
  ASSERT_NE(nullptr, renamed);
  renamed->name = OdString(L"Fresh");
  EXPECT_EQ(LinearFind(layers, OdString(L"L6")), index.Find(layers, OdString(L"L6")));
  EXPECT_NE(renamed, index.Find(layers, OdString(L"L6")));
  index.Reset();
  ExpectAgrees(index, layers, probes, "renamed");

  const size_t length = layers.size();
  layers.assign(length, DrawLayer()); // every layer replaced, the length kept
  int k = 0;
  for (DrawLayer& layer : layers)
    layer.name = OdString(("L" + std::to_string(23 - k++ % 24)).c_str());
  ExpectAgrees(index, layers, probes, "assigned");

  DrawLayerList other = NamedLayers(std::vector<std::string>(length, "Outside"));
  std::swap(layers, other); // the nodes of another list, the length kept
  ExpectAgrees(index, layers, probes, "swapped");
  std::swap(layers, other);
  DrawLayerList shorter = NamedLayers({"L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8", "L9", "L10"});
  ExpectAgrees(index, other, probes, "other list");
  std::swap(other, shorter); // a shorter list, no indexed layer destroyed
  ExpectAgrees(index, other, probes, "swapped for a shorter list");

  while (layers.size() > 3)
    layers.pop_front();
  ExpectAgrees(index, layers, probes, "short");
  for (int i = 0; i < 30; ++i)
    layers.emplace_back().name = OdString(("L" + std::to_string(i % 12)).c_str());
  ExpectAgrees(index, layers, probes, "long again");
  layers.clear();
  ExpectAgrees(index, layers, probes, "cleared");
  EXPECT_EQ(nullptr, index.Find(layers, OdString(L"L1")));
}

TEST(OutputLayerIndex, CopiesOfViewsAndGroupsFindTheirOwnLayers)
{
  std::vector<OdString> probes;
  std::vector<std::string> names;
  for (int i = 0; i < 60; ++i) {
    names.push_back("C" + std::to_string(i * 13 % 37)); // repeats: the first of each counts
    probes.push_back(OdString(("C" + std::to_string(i)).c_str()));
  }
  auto view = std::make_unique<DrawView>();
  view->layers = NamedLayers(names);
  view->groups.emplace_back();
  view->groups.back().layers = NamedLayers(names);
  ExpectAgrees(view->layerIndex, view->layers, probes, "original view");
  ExpectAgrees(view->groups.back().layerIndex, view->groups.back().layers, probes, "original group");

  // A copy (as an output hook takes) answers from its own list, and still does
  // once the original and its layers are gone.
  DrawView copy = *view;
  DrawGroup groupCopy = view->groups.back();
  view.reset();
  ExpectAgrees(copy.layerIndex, copy.layers, probes, "copied view");
  ExpectAgrees(groupCopy.layerIndex, groupCopy.layers, probes, "copied group");
  ExpectAgrees(copy.groups.back().layerIndex, copy.groups.back().layers, probes, "group of copied view");

  // Assigned over a view whose index was in use; moved views keep their layers.
  DrawView target;
  target.layers = NamedLayers({"C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8", "C9", "C10"});
  ExpectAgrees(target.layerIndex, target.layers, probes, "target");
  target = copy;
  ExpectAgrees(target.layerIndex, target.layers, probes, "assigned view");
  EXPECT_NE(copy.layerIndex.Find(copy.layers, probes[1]), target.layerIndex.Find(target.layers, probes[1]));
  DrawLayer* before = copy.layerIndex.Find(copy.layers, probes[2]);
  DrawView moved = std::move(copy);
  EXPECT_EQ(before, moved.layerIndex.Find(moved.layers, probes[2]));
  ExpectAgrees(moved.layerIndex, moved.layers, probes, "moved view");
  std::list<DrawGroup> groups;
  groups.push_back(std::move(groupCopy));
  ExpectAgrees(groups.back().layerIndex, groups.back().layers, probes, "moved group");

  // A copied layer is a layer of its own: destroying the copy leaves the
  // original's index answering right.
  {
    DrawLayerList layerCopies = moved.layers;
    ExpectAgrees(moved.layerIndex, moved.layers, probes, "layers copied");
  }
  ExpectAgrees(moved.layerIndex, moved.layers, probes, "layer copies gone");
}

// The index keeps a copy of short names of narrow characters and compares
// them there; names past that length, names of wider characters and
// names that differ only where a narrowed copy would lose bits must still be
// told apart exactly, and a name changed in place is never found under the
// text it had.
TEST(OutputLayerIndex, NamesKeptInTheIndexAreComparedExactly)
{
  const std::vector<std::wstring> texts = {
    L"A",
    std::wstring(1, wchar_t(0x141)),               // low byte 'A'
    std::wstring(1, wchar_t(0x10041)),             // low byte 'A' again, past 16 bits
    std::wstring(22, L'n'),                        // as long as the index's copy holds
    std::wstring(22, L'n') + L"x",                 // one longer, same first 22
    std::wstring(22, L'n') + L"y",
    std::wstring(21, L'n') + wchar_t(0xE9),        // a Latin-1 character at the end
    std::wstring(21, L'n') + wchar_t(0x1E9),       // the same low byte, wider
    L"\u00C4rger",
    L"Wand",
    L"Wand ",
  };
  DrawLayerList layers;
  for (const std::wstring& text : texts)
    layers.emplace_back().name = OdString(text);
  std::vector<OdString> probes;
  for (const std::wstring& text : texts)
    probes.push_back(OdString(text));
  probes.push_back(OdString(std::wstring(21, L'n')));
  probes.push_back(OdString(std::wstring(23, L'n')));
  probes.push_back(OdString(L"wand"));
  probes.push_back(OdString(L"B"));

  DrawLayerIndex index;
  ExpectAgrees(index, layers, probes, "initial");
  for (size_t i = 0; i < texts.size(); ++i)
    EXPECT_EQ(&*std::next(layers.begin(), static_cast<std::ptrdiff_t>(i)), index.Find(layers, probes[i])) << i;

  // Given the same text again in another string: still the same name.
  DrawLayer& wand = *std::next(layers.begin(), 9);
  wand.name = OdString(L"Wand");
  EXPECT_EQ(&wand, index.Find(layers, OdString(L"Wand")));

  // Changed in place, through the layer's own string, short and long.
  wand.name.setAt(0, L'H');
  EXPECT_EQ(nullptr, index.Find(layers, OdString(L"Wand")));
  DrawLayer& longName = *std::next(layers.begin(), 4);
  longName.name.setAt(0, L'm');
  EXPECT_EQ(nullptr, index.Find(layers, OdString(std::wstring(22, L'n') + L"x")));
  index.Reset();
  EXPECT_EQ(&wand, index.Find(layers, OdString(L"Hand")));
  EXPECT_EQ(&longName, index.Find(layers, OdString(L"m" + std::wstring(21, L'n') + L"x")));
  ExpectAgrees(index, layers, probes, "changed in place");
}

// The layers of a device's views and groups take their nodes from the
// device's node pool: a view of many layers fills a few chunks, a view made
// after the first was cleared takes the same nodes again, and lists copied,
// moved or swapped between the pool and the heap keep their layers and give
// each node back where it came from (the leak checker sees a node given to
// the wrong owner).
TEST(OutputLayerIndex, LayerNodesComeFromTheDevicesPoolAndServeTheNextView)
{
  auto d = MakeDevice();
  auto drawView = [&](int layers) {
    d->DefineView(OdString(L"Model"), 1);
    for (int i = 0; i < layers; ++i) {
      d->SetLayerName(OdString(("L" + std::to_string(i * 7919 % layers)).c_str()));
      d->SetColor(1 + i % 5);
      d->DrawLine(DrawPoint(i, 0), DrawPoint(i, 5), Continuous(), 1, true, 0, 0);
    }
  };
  DrawNodePool* pool = d->layerNodes.get();
  drawView(20000);
  ASSERT_EQ(20000u, d->currentView->layers.size());
  EXPECT_EQ(pool, d->currentView->layers.get_allocator().Pool());
  const size_t chunks = pool->ChunkCount();
  // Chunks double from 16 nodes up to two megabytes: a few dozen at most.
  EXPECT_GE(chunks, 1u);
  EXPECT_LE(chunks, 40u);
  // Every layer is found again after the list grew past many chunks.
  const DrawLayer* found = d->currentView->layerIndex.Find(d->currentView->layers, OdString(L"L12345"));
  ASSERT_NE(nullptr, found);
  EXPECT_EQ(1u, found->paths.front().lines.size());

  d->ClearDrawing();
  drawView(20000);
  EXPECT_EQ(chunks, pool->ChunkCount()); // the cleared view's nodes, taken again
  d->BeginGroup(OdString(L"BLOCK"));
  d->SetLayerName(OdString(L"InBlock"));
  d->DrawLine(DrawPoint(0, 0), DrawPoint(0, 5), Continuous(), 1, true, 0, 0);
  d->EndGroup(OdString(L"BLOCK"));
  ASSERT_EQ(1u, d->currentView->groups.size());
  EXPECT_EQ(pool, d->currentView->groups.front().layers.get_allocator().Pool());

  // Between the pool and the heap, both ways.
  DrawLayerList onHeap = NamedLayers({"H1", "H2", "H3"});
  EXPECT_EQ(nullptr, onHeap.get_allocator().Pool());
  DrawLayerList copy = d->currentView->layers; // a copy shares the pool
  EXPECT_EQ(pool, copy.get_allocator().Pool());
  onHeap.swap(copy);
  EXPECT_EQ(pool, onHeap.get_allocator().Pool());
  EXPECT_EQ(20000u, onHeap.size());
  ASSERT_EQ(3u, copy.size());
  EXPECT_TRUE(copy.back().name == OdString(L"H3"));
  copy = onHeap; // copy assignment takes the pool with the layers
  EXPECT_EQ(pool, copy.get_allocator().Pool());
  onHeap = NamedLayers({"H4"}); // move assignment gives the pool's nodes back
  EXPECT_EQ(nullptr, onHeap.get_allocator().Pool());
  ASSERT_EQ(1u, onHeap.size());
  EXPECT_EQ(20000u, copy.size());
  copy.erase(std::next(copy.begin(), 100));
  copy.emplace_back().name = OdString(L"Last");
  EXPECT_EQ(20000u, copy.size());

  // A list copied out of the device outlives it: the pool stays until its
  // last list is gone.
  d.reset();
  EXPECT_TRUE(copy.back().name == OdString(L"Last"));
  copy.emplace_back().name = OdString(L"After");
  EXPECT_EQ(20001u, copy.size());
}

// The pool serves one node size, the first asked for; other sizes and
// arrays come from the heap.
TEST(OutputLayerIndex, NodePoolServesOneSizeAndReusesFreedNodes)
{
  DrawNodePoolHandle handle;
  DrawNodePool* pool = handle.get();
  DrawNodeAllocator<std::uint64_t[8]> eights(pool);
  DrawNodeAllocator<std::uint64_t[4]> fours(pool);
  auto* a = eights.allocate(1);
  EXPECT_EQ(64u, pool->NodeBytes());
  EXPECT_EQ(1u, pool->ChunkCount());
  auto* b = eights.allocate(1);
  eights.deallocate(a, 1);
  EXPECT_EQ(a, eights.allocate(1)); // the node freed last is taken first
  auto* small = fours.allocate(1);  // another size: the heap's
  auto* array = eights.allocate(3); // several: the heap's
  fours.deallocate(small, 1);
  eights.deallocate(array, 3);
  std::vector<std::uint64_t(*)[8]> many;
  for (int i = 0; i < 100000; ++i)
    many.push_back(eights.allocate(1));
  EXPECT_LE(pool->ChunkCount(), 20u); // 6.4 MB in chunks of up to two megabytes
  const size_t chunks = pool->ChunkCount();
  for (auto* node : many)
    eights.deallocate(node, 1);
  for (auto*& node : many)
    node = eights.allocate(1);
  EXPECT_EQ(chunks, pool->ChunkCount());
  for (auto* node : many)
    eights.deallocate(node, 1);
  eights.deallocate(a, 1);
  eights.deallocate(b, 1);
  EXPECT_TRUE(DrawNodeAllocator<int>(pool) == DrawNodeAllocator<double>(pool));
  EXPECT_FALSE(DrawNodeAllocator<int>(pool) == DrawNodeAllocator<int>());
}

namespace {

// A device whose view holds as many layers as make lines of a new layer wait
// in the queue, one line each (x = 0, 1, ...), recorded in the model too.
std::unique_ptr<TestDevice> DeviceWithQueueingView(ModelList& model)
{
  auto d = MakeDevice();
  for (size_t i = 0; i < TRANS_BASE2::kQueueFromLayers; ++i) {
    const OdString name(("Q" + std::to_string(i)).c_str());
    d->SetLayerName(name);
    d->SetColor(2);
    d->DrawLine(DrawPoint(double(i), 0), DrawPoint(double(i), 5), Continuous(), 1, true, 0, 0);
    ModelDraw(model, name, 2, double(i));
  }
  d->PlaceQueuedLines();
  return d;
}

void DrawAt(TestDevice& d, const OdString& layer, int color, double x)
{
  d.SetLayerName(layer);
  d.SetColor(color);
  d.DrawLine(DrawPoint(x, 0), DrawPoint(x, 5), Continuous(), 1, true, 0, 0);
}

} // namespace

// Lines of a view of many layers in random order wait in a queue and are put
// into their buckets a few at a time; every bucket must end as placing each
// line at once would have left it, among groups, colour changes, node layers
// and an unset colour (the last three placed at once).
TEST(OutputLayerIndex, QueuedLinesEndInTheBucketsASearchFromTheFrontGives)
{
  ModelList view;
  auto d = DeviceWithQueueingView(view);
  const std::vector<OdString> names = LayerNames(int(TRANS_BASE2::kQueueFromLayers) + 900);
  Random random(777);
  ModelList group;
  double x = 100000.0;
  int queuedSeen = 0;
  for (int i = 0; i < 4000; ++i) {
    const OdString& name = names[size_t(random.Below(int(names.size())))];
    const int color = 1 + random.Below(3);
    DrawAt(*d, name, color, ++x);
    ModelDraw(view, name, color, x);
    queuedSeen = std::max(queuedSeen, d->QueuedLineCount());
    if (i % 1000 == 999) {
      // A line of a node layer stays in the bucket of the line before it.
      DrawAt(*d, OdString(L"NODE_Room"), color, ++x);
      ModelDraw(view, name, color, x);
      // An unset colour is colour 7 in the bucket.
      d->SetLayerName(name);
      d->SetColor(-1);
      x += 1.0;
      d->DrawLine(DrawPoint(x, 0), DrawPoint(x, 5), Continuous(), 1, true, 0, 0);
      ModelDraw(view, name, 7, x);
    }
    if (i == 2000) {
      // A block of as many layers queues into its group's layers.
      d->BeginGroup(OdString(L"Big"));
      for (int k = 0; k < int(TRANS_BASE2::kQueueFromLayers) + 300; ++k) {
        const OdString inner(("G" + std::to_string(k % (int(TRANS_BASE2::kQueueFromLayers) + 100))).c_str());
        DrawAt(*d, inner, 1 + k % 2, ++x);
        ModelDraw(group, inner, 1 + k % 2, x);
      }
      d->EndGroup(OdString(L"Big"));
    }
  }
  EXPECT_GT(queuedSeen, 1); // the queue was in use, several lines at a time
  d->PlaceQueuedLines();
  EXPECT_EQ(0, d->QueuedLineCount());
  ExpectSameRecords(view, d->views.front().layers, "view");
  ASSERT_EQ(1u, d->views.front().groups.size());
  ExpectSameRecords(group, d->views.front().groups.front().layers, "group");
}

// Only lines that change to another bucket of a view of many layers wait;
// the rest are placed at once, and a full queue is placed by its last line.
TEST(OutputLayerIndex, LinesQueueOnlyWhereTheQueueHelps)
{
  ModelList model;
  auto d = DeviceWithQueueingView(model);
  struct Case
  {
    const char* what;
    const wchar_t* layer;
    int color;
    int queued; // QueuedLineCount() after the line
  };
  const std::vector<Case> cases = {
    {"layer and colour of the line before", L"Q4095", 2, 0},
    {"another layer", L"Q7", 2, 1},
    {"behind a queued line, the same bucket", L"Q7", 2, 2},
    {"a node layer", L"NODE_Kitchen", 2, 0},
    {"another colour", L"Q7", 3, 1},
    {"an unset colour", L"Q8", -1, 0},
  };
  double x = 10000.0; // apart from every line before: no line is a repeat
  for (const Case& c : cases) {
    DrawAt(*d, OdString(c.layer), c.color, ++x);
    EXPECT_EQ(c.queued, d->QueuedLineCount()) << c.what;
  }
  d->PlaceQueuedLines();
  for (int i = 1; i <= TRANS_BASE2::kQueuedLines; ++i) {
    DrawAt(*d, OdString(("Q" + std::to_string(i * 31)).c_str()), 2, ++x);
    EXPECT_EQ(i % TRANS_BASE2::kQueuedLines, d->QueuedLineCount()) << i;
  }

  // A view of fewer layers places every line at once.
  auto small = MakeDevice();
  for (int i = 0; i < 3000; ++i) {
    DrawAt(*small, OdString(("S" + std::to_string(i * 7 % 1000)).c_str()), 1 + i % 3, double(i));
    ASSERT_EQ(0, small->QueuedLineCount()) << i;
  }
}

// Every operation that reads or changes the buckets places the queued lines
// first: the line is in its bucket, in front of what the operation adds, and
// the current bucket is the line's, as if it had been placed at once.
TEST(OutputLayerIndex, EveryOperationOnTheBucketsPlacesTheQueuedLinesFirst)
{
  TextDescription text;
  text.text = OdString(L"Label");
  text.height = 2.0;
  text.fontName = "DejaVu Sans";
  const std::vector<DrawPoint> outline = {DrawPoint(0, 0), DrawPoint(10, 0), DrawPoint(10, 10)};
  struct Case
  {
    const char* what;
    std::function<void(TestDevice&)> run;
    bool keepsView; // the view and its records stay
  };
  const std::vector<Case> cases = {
    {"DrawText", [&](TestDevice& d) { d.AddText(text); }, true},
    {"DrawDot", [](TestDevice& d) { d.AddPoint(3, 4); }, true},
    {"DrawArc", [](TestDevice& d) { d.DrawArc(DrawPoint(0, 0), 5, 0, 90, Continuous(), 1, true, 0, 0); }, true},
    {"DrawCircle", [](TestDevice& d) { d.DrawCircle(false, Continuous(), true, 0, DrawPoint(0, 0), 5, 1, 0); }, true},
    {"DrawPolyline", [&](TestDevice& d) { d.DrawPolyline(outline, false, 0, Continuous(), true, 1, 0, 0); }, true},
    {"SetAttributes", [](TestDevice& d) { d.SetAttributes(); }, true},
    {"BeginGroup", [](TestDevice& d) { d.BeginGroup(OdString(L"B")); }, true},
    {"SaveViewSettings", [](TestDevice& d) { d.SaveViewSettings(OdString()); }, true},
    {"DefineView", [](TestDevice& d) { d.DefineView(OdString(L"Layout1"), 3); }, true},
    {"CheckExistingPoints", [](TestDevice& d) { d.CheckExistingPoints(OdString(), 1, 0, true, false); }, true},
    {"CollectGarbage", [](TestDevice& d) { d.CollectGarbage(); }, true},
    {"OutputFrame", [](TestDevice& d) { d.FitAndOutputDrawing(true); }, true},
    {"ClearDrawing", [](TestDevice& d) { d.ClearDrawing(); }, false},
  };
  ModelList model;
  auto d = DeviceWithQueueingView(model);
  double x = 10000.0;
  for (const Case& c : cases) {
    const OdString layer((std::string("Waiting") + c.what).c_str());
    DrawAt(*d, layer, 5, ++x);
    ASSERT_EQ(1, d->QueuedLineCount()) << c.what;
    const DrawView* view = &d->views.front();
    c.run(*d);
    EXPECT_EQ(0, d->QueuedLineCount()) << c.what;
    if (!c.keepsView) {
      EXPECT_TRUE(d->views.empty()) << c.what;
      continue;
    }
    const DrawLayer* found = LinearFind(const_cast<DrawView*>(view)->layers, layer);
    ASSERT_NE(nullptr, found) << c.what;
    ASSERT_EQ(1u, found->paths.size()) << c.what;
    EXPECT_EQ(5, found->paths.front().color) << c.what;
    ASSERT_EQ(1u, found->paths.front().lines.size()) << c.what;
    EXPECT_EQ(kShapeLine, found->paths.front().lines.front().kind) << c.what;
    if (!view->fitted) { // else the line is in canvas units now
      EXPECT_EQ(x, found->paths.front().lines.front().start.x) << c.what;
    }
    // Back in the view of many layers for the next case.
    if (d->inGroup)
      d->EndGroup(OdString(L"B"));
    if (d->currentView != view)
      d->DefineView(OdString(L"ModelSpace"), 1);
  }

  // What was drawn after the queued line goes where the line went.
  model.clear();
  d = DeviceWithQueueingView(model);
  DrawAt(*d, OdString(L"Waiting"), 5, 4242.0);
  d->SetColor(5);
  d->AddText(text);
  d->AddPoint(1, 2);
  ASSERT_NE(nullptr, d->currentLayer);
  EXPECT_TRUE(d->currentLayer->name == OdString(L"Waiting"));
  ASSERT_NE(nullptr, d->currentPath);
  EXPECT_EQ(5, d->currentPath->color);
  EXPECT_EQ(1u, d->currentPath->lines.size());
  EXPECT_EQ(1u, d->currentPath->fonts.size());
  EXPECT_EQ(1u, d->currentPath->points.size());
  // The state drawn with after the line is the one set, not the line's.
  DrawAt(*d, OdString(L"Waiting2"), 6, 1.0);
  d->SetLayerName(OdString(L"Next"));
  d->SetColor(9);
  d->PlaceQueuedLines();
  EXPECT_TRUE(d->GetLayerName() == OdString(L"Next"));
  EXPECT_EQ(9, d->selectedColor);
  EXPECT_EQ(9, d->currentColor);
}

// The layer the index names for a hash before any lookup is the first of the
// name, as a Find gives it, and nothing once a layer it indexed is gone.
TEST(OutputLayerIndex, CandidateIsTheLayerAFindGivesWhileTheIndexIsSound)
{
  std::vector<std::string> names;
  for (int i = 0; i < 3000; ++i)
    names.push_back("C" + std::to_string(i * 7919 % 2000)); // later layers of the same names
  DrawLayerList layers = NamedLayers(names);
  DrawLayerIndex index;
  EXPECT_EQ(nullptr, index.Candidate(DrawLayerIndex::HashOf(OdString(L"C1")))); // nothing indexed yet
  ASSERT_NE(nullptr, index.Find(layers, OdString(L"C1")));
  for (int i = 0; i < 2000; ++i) {
    const OdString name(("C" + std::to_string(i)).c_str());
    ASSERT_EQ(LinearFind(layers, name), index.Candidate(DrawLayerIndex::HashOf(name))) << i;
  }
  EXPECT_EQ(nullptr, index.Candidate(DrawLayerIndex::HashOf(OdString(L"Absent"))));
  layers.pop_front(); // a layer the index points at is gone
  EXPECT_EQ(nullptr, index.Candidate(DrawLayerIndex::HashOf(OdString(L"C1"))));
  ASSERT_EQ(LinearFind(layers, OdString(L"C1")), index.Find(layers, OdString(L"C1"))); // indexed afresh
  EXPECT_EQ(LinearFind(layers, OdString(L"C2")), index.Candidate(DrawLayerIndex::HashOf(OdString(L"C2"))));
}

TEST(OutputLayerIndex, ANameAskedAgainInTheSameTextFollowsEveryChange)
{
  std::vector<std::string> initial;
  for (int i = 0; i < 20; ++i)
    initial.push_back("L" + std::to_string(i));
  DrawLayerList layers = NamedLayers(initial);
  DrawLayerIndex index;
  // Asked in one text each time, as a caller hands on its layer table's names.
  const OdString l5(L"L5"), l7(L"L7"), missing(L"Missing");
  DrawLayer* five = index.Find(layers, l5);
  ASSERT_EQ(LinearFind(layers, l5), five);
  ASSERT_NE(nullptr, five);
  EXPECT_EQ(five, index.Find(layers, l5));
  EXPECT_EQ(nullptr, index.Find(layers, missing));
  EXPECT_EQ(nullptr, index.Find(layers, missing));

  five->name = OdString(L"Other"); // renamed behind the index: not found under the old name
  EXPECT_EQ(nullptr, index.Find(layers, l5));
  index.Reset(); // renamed back in the very text it was asked by, and said so
  five->name = l5;
  EXPECT_EQ(five, index.Find(layers, l5));
  EXPECT_EQ(five, index.Find(layers, l5));

  DrawLayer* seven = index.Find(layers, l7);
  ASSERT_EQ(LinearFind(layers, l7), seven);
  layers.emplace_front().name = OdString(L"L7"); // an earlier layer of the name
  EXPECT_EQ(&layers.front(), index.Find(layers, l7));
  EXPECT_EQ(five, index.Find(layers, l5));

  layers.erase(std::find_if(layers.begin(), layers.end(), [&](const DrawLayer& l) { return &l == five; }));
  EXPECT_EQ(nullptr, index.Find(layers, l5)); // the layer it found is gone
  layers.emplace_back().name = l5;
  EXPECT_EQ(&layers.back(), index.Find(layers, l5));

  // Another list of the same texts: its own layers.
  DrawLayerList other = NamedLayers(initial);
  other.emplace_back().name = l5;
  EXPECT_EQ(LinearFind(other, l5), index.Find(other, l5));
  EXPECT_EQ(LinearFind(other, l7), index.Find(other, l7));
  EXPECT_EQ(LinearFind(layers, l7), index.Find(layers, l7));
}
