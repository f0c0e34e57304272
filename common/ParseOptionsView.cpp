// Options that choose views, layouts, orientation, rotation and output size.

#include "MessageLog.h"
#include "OptionTable.h"
#include "ParseCommandLine.h"
#include "ProcessState.h"
#include "TextConversion.h"

namespace {

void selection(CParseCommandLine& p, const char* word, int spaceMode)
{
  p.ViewName = word;
  p.SpaceMode = spaceMode;
}

// Layout names are taken from the raw option text: the usual split would turn
// a layout called "On" or "False" into a number.
void layout(OptionContext& c)
{
  OdString raw = currentOptionText;
  splitNameValue(raw, c.name, c.text);
  c.p.LayoutName = c.text;
  c.p.SpaceMode = 12;
}

void orientation(OptionContext& c)
{
  int number = 0;
  if (!c.takeNumber(number))
    return;
  if (number >= -1 && number <= 1)
    c.p.Orientation = number;
  else
    logMessageInt("Invalid parameter for Originatation", number);
}

void rotation(OptionContext& c)
{
  int number = 0;
  if (c.takeNumber(number) && (number == 0 || number == 90 || number == 180 || number == 270))
    c.p.Rotation = number;
}

// SP is the space mode, as the help and the JSON key "SP" describe it; the
// Spanish language keeps its other names (ES, SPANISH, LANG=ES).
void spaceMode(OptionContext& c)
{
  if (c.value.empty()) {
    c.takeNumber(c.p.SpaceMode);
    return;
  }
  const char first = c.value[0];
  if (first == 'M' || first == 'm')
    c.p.SpaceMode = 1;
  else if (first == 'P' || first == 'p')
    c.p.SpaceMode = 2;
  else if (c.value == "0" || c.value == "1" || c.value == "2")
    c.p.SpaceMode = c.value[0] - '0';
  else
    c.p.SpaceMode = 0;
}

void outputWidth(OptionContext& c)
{
  c.p.DefaultSize = false;
  c.takeNumber(c.p.Width);
}

void outputHeight(OptionContext& c)
{
  c.p.DefaultSize = false;
  c.takeNumber(c.p.Height);
}

void outputSize(OptionContext& c)
{
  c.p.DefaultSize = false;
  if (c.takeNumber(c.p.Height))
    c.p.Width = c.p.Height;
}

} // namespace

OptionFamily viewAndSizeOptions()
{
  OptionFamily family;
  family.mainNames = {
    {{"ALL"}, [](OptionContext& c) { selection(c.p, "*ALL*", 3); }},
    {{"ALLPAPER"}, [](OptionContext& c) { selection(c.p, "*ALLPAPER*", 4); }},
    {{"ALLMODEL"}, [](OptionContext& c) { selection(c.p, "*ALLMODEL*", 5); }},
    {{"LAYOUTSONLY", "ONLYLAYOUTS"}, [](OptionContext& c) { selection(c.p, "*LAYOUTSONLY*", 6); }},
    {{"VIEWSONLY", "ONLYVIEWS"}, [](OptionContext& c) { selection(c.p, "*VIEWSONLY*", 7); }},
    {{"NOLAST"}, [](OptionContext& c) { selection(c.p, "*NOLAST*", 8); }},
    {{"BASIC"}, [](OptionContext& c) { selection(c.p, "*BASIC*", 9); }},
    {{"UNIFIED"}, [](OptionContext& c) {
       c.p.Unified = true;
       selection(c.p, "*BASIC*", 9);
     }},
    {{"FIRSTLAYOUT", "FIRSTSHEET", "FIRST"}, [](OptionContext& c) { selection(c.p, "*FIRSTLAYOUT*", 10); }},
    {{"MODELONLY"}, [](OptionContext& c) { selection(c.p, "*MODELONLY*", 11); }},
    {{"LAST"}, [](OptionContext& c) { c.p.SpaceMode = 0; }},
    {{"MODEL"}, [](OptionContext& c) { c.p.SpaceMode = 1; }},
    {{"PAPER"}, [](OptionContext& c) { c.p.SpaceMode = 2; }},
    {{"VIEW"}, [](OptionContext& c) {
       c.p.ViewName = c.value.empty() ? OdString(intToString(c.number), CP_UTF_8) : c.text;
       c.p.SpaceMode = 13;
     }},
    {{"LAY", "LAYOUT"}, layout},
    {{"EXT", "EXTENTS"}, [](OptionContext& c) { c.p.Extents = true; }},
    {{"NOEXTENTS"}, [](OptionContext& c) { c.p.Extents = false; }},
    {{"ORNT", "R"}, orientation},
    {{"LANDSCAPE"}, [](OptionContext& c) { c.p.Orientation = 1; }},
    {{"PORTRAIT"}, [](OptionContext& c) { c.p.Orientation = 0; }},
    {{"ROT"}, rotation},
    {{"RWD", "WIDTH"}, outputWidth},
    {{"RHT", "HEIGHT"}, outputHeight},
    {{"RSZ", "SIZE"}, outputSize},
    {{"LIST"}, [](OptionContext& c) { c.p.ListViews = true; }},
  };
  family.twoLetterNames = {
    {{"VN"}, [](OptionContext& c) { c.p.ViewName = c.text; }},
    {{"RO"}, rotation},
    {{"SP"}, spaceMode},
  };
  return family;
}
