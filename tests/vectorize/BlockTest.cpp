// Block references: one group per top-level reference, attributes collected
// under the reference's handle, room labels, and the special block names.
#include "BlockAttributeList.h"
#include "VectorizeRig.h"

using namespace vtest;

namespace
{
// The draw callback keeps a copy of the vector but only raw pointers to the children, so the
// caller must hold each child's FakeEntityPtr for as long as the block may be drawn. Children are
// drawn in vector order through the same world draw, which is how a nested reference is reached
// while its parent is still open.
FakeEntityPtr Block(const std::string& handle, const wchar_t* name, std::vector<OdGiDrawable*> children)
{
  auto b = Entity(EntityFacts::kBlockReference, "INSERT", [children](OdGiWorldDraw* wd, const FakeEntity&) {
    for (OdGiDrawable* child : children)
      wd->rawGeometry().draw(child);
  });
  b->cls = "AcDbBlockReference";
  b->entityHandle = handle;
  b->block = OdString(name);
  return b;
}

// It gets no draw callback, so a test sees it only through its tag and text.
FakeEntityPtr Attribute(const wchar_t* tag, const wchar_t* text)
{
  auto a = Entity(EntityFacts::kAttribute, "ATTRIB");
  a->attributeValue.tag = OdString(tag);
  a->attributeValue.text = OdString(text);
  return a;
}
} // namespace

TEST(Blocks, OneGroupPerTopLevelReferenceWithItsAttributes)
{
  // The list lives outside the rig, so it is emptied before and after the test to keep entries
  // from leaking between tests.
  blockAttributeList.Clear();
  Rig rig;
  rig.simpleView().groupBlocks = true;
  auto inner = Line(1, 1, 2, 2);
  inner->entityHandle = "I1";
  auto nested = Block("N1", L"WINDOW", {inner.get()});
  // The two trailing spaces are deliberate: the value is expected back as "101".
  auto tag = Attribute(L"ROOM", L"101  ");
  auto outer = Block("B1", L"DOOR", {nested.get(), tag.get()});
  rig.Draw({outer.get()});
  ASSERT_EQ(1u, rig.out->views.back().groups.size()) << "the nested reference opens no group of its own";
  EXPECT_TRUE(rig.out->views.back().groups.front().name == OdString(L"DOOR"));
  EXPECT_EQ("B1", rig.out->views.back().groups.front().GetHandle()) << "the group carries the reference's handle";
  std::string value;
  // The handle was set as "B1" and is looked up as "b1", so this also covers case-insensitive
  // handles.
  ASSERT_TRUE(blockAttributeList.FindValue("b1", OdString(L"ROOM"), value));
  EXPECT_EQ("101", value);
  EXPECT_FALSE(rig.out->inGroup);
  blockAttributeList.Clear();
}

TEST(Blocks, SpecialNamesAndInvisibleReferences)
{
  {
    Rig rig;
    auto child = Line(1, 1, 2, 2);
    auto dim = Block("D1", L"*D12", {child.get()});
    rig.Draw({dim.get()});
    EXPECT_EQ(0, child->draws) << "anonymous dimension blocks are not drawn";
  }
  {
    Rig rig;
    auto child = Line(1, 1, 2, 2);
    auto hidden = Block("V1", L"DOOR", {child.get()});
    hidden->isVisible = false;
    rig.Draw({hidden.get()});
    EXPECT_EQ(0, child->draws) << "an invisible reference draws nothing";
  }
  {
    Rig rig;
    auto child = Line(1, 1, 2, 2);
    rig.simpleView().groupBlocks = true;
    // An anonymous cell opens no group, but its handle is its contents' parent.
    auto cell = Block("AC", L"AnonymusCell7", {child.get()});
    rig.Draw({cell.get()});
    EXPECT_TRUE(rig.out->views.back().groups.empty());
    const auto lines = Lines(*rig.out);
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ("AC", lines[0].BlockHandle());
  }
}

TEST(Blocks, RoomLabels)
{
  struct Case
  {
    std::vector<std::pair<const wchar_t*, const wchar_t*>> attributes;
    const char* label;
  };
  // The label joins the values in the order 1FL, 2SR, 3NO, not in the order given: 12, 2, B
  // becomes "2_B_12". Without 2SR its place stays empty but both underscores remain, giving
  // "2__12"; that case also has a lower-case tag.
  const Case cases[] = {
    {{{L"3NO", L"12"}, {L"1FL", L"2"}, {L"2SR", L"B"}}, "2_B_12"},
    {{{L"3NO", L"12"}, {L"1fl", L"2"}}, "2__12"},
  };
  for (const Case& c : cases)
  {
    Rig rig;
    rig.out->roomLayers = {"ROOMS"};
    std::string seen;
    // The label text exists only while the block is being drawn, so it is copied from inside a
    // child's callback; after Draw it is already empty.
    auto text = Entity(EntityFacts::kText, "TEXT", [&](OdGiWorldDraw*, const FakeEntity&) {
      seen = viewDrawState().roomLabelText.toUtf8();
    });
    auto label = Block("R1", L"korv_mark_roomlabel", {text.get()});
    // The layer differs in case from the "ROOMS" given to the device and must still match.
    label->layer = OdString(L"rooms");
    for (const auto& a : c.attributes)
      label->attributeList.push_back({OdString(a.first), OdString(a.second), false});
    rig.Draw({label.get()});
    EXPECT_EQ(c.label, seen);
    EXPECT_TRUE(viewDrawState().roomLabelText.isEmpty()) << "the label ends with its block";
  }
}

TEST(Blocks, ViewportBlocksSwallowTheirFrame)
{
  Rig rig;
  auto frame = Entity(EntityFacts::kLine, "LWPOLYLINE", [](OdGiWorldDraw* wd, const FakeEntity&) {
    // Five points with the first repeated at the end: a closed rectangle.
    const OdGePoint3d p[5] = {OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0), OdGePoint3d(10, 10, 0),
                              OdGePoint3d(0, 10, 0), OdGePoint3d(0, 0, 0)};
    wd->rawGeometry().polyline(5, p);
  });
  auto viewport = Block("VP", L"MyViewportFrame", {frame.get()});
  // A line drawn after the viewport shows that only the frame is dropped, not what follows it.
  auto after = Line(20, 20, 30, 30);
  rig.Draw({viewport.get(), after.get()});
  EXPECT_TRUE(Polylines(*rig.out).empty());
  EXPECT_EQ(1u, Lines(*rig.out).size());
  EXPECT_FALSE(viewDrawState().skipNextFrame);

  // A viewport block without a frame leaves the next five-point polyline be.
  Rig again;
  // The same frame is now drawn at top level, after a viewport block with no children, and must
  // come out as one polyline.
  auto empty = Block("VQ", L"Viewport2", {});
  again.Draw({empty.get(), frame.get()});
  EXPECT_EQ(1u, Polylines(*again.out).size());
}

TEST(Blocks, ExcludedBlocksAreLeftOutAndReferencesSetTheLayerWithTheirHandle)
{
  Rig rig;
  // "door" is listed in lower case while the block is named "DOOR". The list belongs to the shared
  // draw state, not to the rig, so it is cleared right after drawing, before the checks.
  viewDrawState().excludedBlockNames = {"Title", "door"};
  auto inside = Line(1, 1, 2, 2);
  auto excluded = Block("E1", L"DOOR", {inside.get()});
  auto keptChild = Line(3, 3, 4, 4);
  auto kept = Block("5C", L"WINDOW", {keptChild.get()});
  kept->layer = OdString(L"Openings");
  rig.Draw({excluded.get(), kept.get()});
  viewDrawState().excludedBlockNames.clear();
  EXPECT_EQ(0, excluded->draws) << "a block the run leaves out is not drawn, whatever its case";
  EXPECT_EQ(0, inside->draws);
  EXPECT_EQ(1, keptChild->draws);
  // The handle string "5C" is read as hexadecimal.
  EXPECT_EQ(0x5Cu, rig.out->GetCurrentLayerObject());
}

TEST(Blocks, RoomLayersAreKnownIgnoringCase)
{
  RecordingDevice device;
  // Names are separated by semicolons and compared whole, so "Room" does not match "Rooms", and an
  // empty name matches nothing.
  device.SetRoomLayers(OdString(L"Rooms;A-AREA"));
  EXPECT_TRUE(device.IsRoomLayer(OdString(L"rooms")));
  EXPECT_TRUE(device.IsRoomLayer(OdString(L"a-area")));
  EXPECT_FALSE(device.IsRoomLayer(OdString(L"Room")));
  EXPECT_FALSE(device.IsRoomLayer(OdString()));
}
