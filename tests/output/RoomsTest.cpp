#include <gtest/gtest.h>

#include "TestDevice.h"
#include "TestFolder.h"

namespace {

const std::vector<DrawPoint> Square(double x, double y, double size)
{
  return {DrawPoint(x, y), DrawPoint(x + size, y), DrawPoint(x + size, y + size), DrawPoint(x, y + size),
          DrawPoint(x, y)};
}

void MarkedText(TestDevice& d, const wchar_t* text, double x, double y, const char* layer = "RoomText")
{
  d.SetLayerName(OdString(layer));
  TextDescription t;
  t.text = OdString(text);
  t.height = 1;
  t.position = DrawPoint(x, y);
  t.fontName = "Arial";
  t.marker = true;
  d.AddText(t);
}

void Outline(TestDevice& d, double x, double y, const char* handle, double area = 0)
{
  d.SetLayerName(OdString(L"rooms"));
  d.SetEntityHandle(std::string(handle));
  d.SetExportAreas(true);
  d.SetHatchArea(handle, area);
  d.DrawPolyline(Square(x, y, 10), false, 0, Continuous(), true, 1, 0, 0);
}

// The layer names as the standardising step leaves them.
void NameLayers(TestDevice& d)
{
  for (DrawLayer& layer : d.views.front().layers)
    layer.nameText = layer.name.toUtf8();
  for (DrawGroup& group : d.views.front().groups)
    for (DrawLayer& layer : group.layers)
      layer.nameText = layer.name.toUtf8();
}

std::vector<std::string> Lines(const std::string& text)
{
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos)
      break;
    start = end + 1;
  }
  return lines;
}

} // namespace

TEST(OutputRooms, LinkFileWithDuplicatesAndUnlinkedTexts)
{
  TestFolder folder("rooms");
  auto d = MakeDevice();
  d->SetOutputFileName(OdString(folder.Path("plan.svg").c_str()));
  d->SetRoomLayers(OdString(L"ROOMS"));
  d->SetTextLayers(OdString(L"ROOMTEXT"));
  Outline(*d, 0, 0, "2A4F", 1250.3);
  Outline(*d, 20, 0, "2A50", 12.5);
  Outline(*d, 40, 0, "2A51", 100);
  Outline(*d, 60, 0, "2A52");
  MarkedText(*d, L"101", 5, 5);
  MarkedText(*d, L"101", 25, 5);
  MarkedText(*d, L"101", 45, 5);
  MarkedText(*d, L"Lost, \"quoted\"", 500, 500);
  NameLayers(*d);
  d->WriteRoomLinks();

  const std::vector<std::string> lines = Lines(folder.Read("plan.rl"));
  const std::vector<std::string> expected = {
    folder.Path("plan.svg") + "  Version:2",
    "[LINKED]",
    "101,2A4F,1250,\"101\"",
    "101_Dupe_1,2A50,12.50,\"101_Dupe_1\"",
    "101_Dupe_2,2A51,100.00,\"101_Dupe_2\"",
    "[UNLINKED]",
    "\"Lost, \"\"quoted\"\"\"",
  };
  EXPECT_EQ(expected, lines);
  const auto& outlines = d->views.front().layers.front().paths.front().polylines;
  EXPECT_EQ("101", outlines[0].label);
  EXPECT_EQ("101_Dupe_2", outlines[2].label);
  EXPECT_EQ("", outlines[3].label);

  // Read back with Python's csv module: every row has the four fields.
  bool ran = false;
  const std::string rows = RunPython(
    "import csv,sys\n"
    "lines=open(sys.argv[1],encoding='utf-8').read().split('\\n')\n"
    "i=lines.index('[LINKED]')+1; j=lines.index('[UNLINKED]')\n"
    "for r in csv.reader(lines[i:j]): print(len(r), r[3])\n"
    "for r in csv.reader(lines[j+1:-1]): print(r[0])\n",
    folder.Path("plan.rl"), ran);
  if (ran) {
    EXPECT_EQ("4 101\n4 101_Dupe_1\n4 101_Dupe_2\nLost, \"quoted\"\n", rows);
  }
}

TEST(OutputRooms, LabelsGroupsAndEmptySections)
{
  TestFolder folder("rooms_labels");
  auto d = MakeDevice();
  d->SetOutputFileName(OdString(folder.Path("plan.svg").c_str()));
  d->SetRoomLayers(OdString(L"rooms"));
  d->SetTextLayers(OdString(L"RoomText;Other"));
  d->SetLabelTag(OdString(L"ROOMNO"));
  Outline(*d, 0, 0, "A1");
  Outline(*d, 20, 0, "A2");
  // A room label inside the first outline: found once per text layer.
  DrawRoomLabel label;
  label.text = OdString(L"Office 1");
  label.point = DrawPoint(5, 5);
  d->AddRoomLabel(label);
  // A block attribute with the label tag inside the second outline, in a group on layer 0.
  d->BeginGroup(OdString(L"Tag"));
  d->SetLayerName(OdString(L"0"));
  d->SetAttributeTag(OdString(L"roomno"), false);
  TextDescription t;
  t.text = OdString(L"B\u00FCro 1");
  t.height = 1;
  t.position = DrawPoint(25, 5);
  t.fontName = "Arial";
  d->AddText(t);
  d->EndGroup(OdString(L"Tag"));
  NameLayers(*d);
  d->WriteRoomLinks();
  const std::vector<std::string> lines = Lines(folder.Read("plan.rl"));
  ASSERT_EQ(8u, lines.size());
  EXPECT_EQ("Office_1,A1,0.00,\"Office 1\"", lines[2]);
  EXPECT_EQ("Office_1_Dupe_1,A1,0.00,\"Office 1_Dupe_1\"", lines[3]);
  EXPECT_EQ("B__ro_1,A2,0.00,\"B\xC3\xBCro 1\"", lines[4]);
  EXPECT_EQ("B__ro_1_Dupe_2,A2,0.00,\"B\xC3\xBCro 1_Dupe_2\"", lines[5]);
  EXPECT_EQ("[UNLINKED]", lines[6]);
  EXPECT_EQ("** empty **", lines[7]);

  auto none = MakeDevice();
  none->SetOutputFileName(OdString(folder.Path("none.svg").c_str()));
  none->SetRoomLayers(OdString(L"rooms"));
  none->SetTextLayers(OdString(L"RoomText"));
  Outline(*none, 0, 0, "B1");
  NameLayers(*none);
  none->WriteRoomLinks();
  EXPECT_EQ((std::vector<std::string>{folder.Path("none.svg") + "  Version:2", "[LINKED]", "** empty **",
                                      "[UNLINKED]", "** empty **"}),
            Lines(folder.Read("none.rl")));
}

TEST(OutputRooms, IdAndNameTable)
{
  struct Case
  {
    std::string text, id, name;
  };
  const std::vector<Case> cases = {
    {"Office 101", "Office_101", "Office 101"},
    {"B\xC3\xBCro 1", "B__ro_1", "B\xC3\xBCro 1"},
    {"A*B", "A_B", "A*B"},
    {"Caf&#x00E9;", "Caf_", "Caf&#x00E9;"},
    {"a\tb", "a_b", "a_b"},
    {"%^$#@!", "______", "%^$#@!"},
  };
  for (const Case& c : cases) {
    std::string id, name;
    TRANS_BASE2::RoomIdAndName(c.text, id, name);
    EXPECT_EQ(c.id, id) << c.text;
    EXPECT_EQ(c.name, name) << c.text;
  }
}

TEST(OutputRooms, MarkRoomsWithoutTextLayers)
{
  TestFolder folder("rooms_mark");
  auto d = MakeDevice();
  d->SetOutputFileName(OdString(folder.Path("plan.svg").c_str()));
  d->SetRoomLayers(OdString(L"ROOMS"));
  Outline(*d, 0, 0, "C1");
  d->DrawPolyline({DrawPoint(0, 0), DrawPoint(5, 5), DrawPoint(9, 0)}, false, 0, Continuous(), true, 1, 0, 0);
  NameLayers(*d);
  d->MarkRooms();
  EXPECT_FALSE(d->views.front().layers.front().paths.front().polylines[0].room); // detectRooms off
  d->SetDetectRooms(true);
  d->MarkRooms();
  d->WriteRoomLinks(); // no text layers: no link file
  const auto& outlines = d->views.front().layers.front().paths.front().polylines;
  EXPECT_TRUE(outlines[0].room);
  EXPECT_FALSE(outlines[1].room);
  EXPECT_FALSE(folder.Exists("plan.rl"));
}
