// Options for layer lists, blocks, attributes, handles and hatches.

#include "MessageLog.h"
#include "OptionTable.h"
#include "ParseCommandLine.h"
#include "TextConversion.h"

namespace {

// The whole-list options and the partial options exclude each other; what an
// earlier option stored decides which one stays.
void layersOff(OptionContext& c)
{
  CParseCommandLine& p = c.p;
  // The list stored first wins: after LON=A, the option LOFF=B is reported and dropped. A repeated
  // LOFF replaces its own earlier list.
  if (!p.LayersOn.isEmpty())
    logMessage("Layers Off and Layers On are mutually exclusive, ignoring second defined: Layers Off");
  else
    p.LayersOff = c.text;
  // Whole lists win over partial ones in either order: here the stored partial lists are cleared,
  // and partOn and partOff refuse to store once a whole list exists.
  if (!p.PartOn.isEmpty() || !p.PartOff.isEmpty()) {
    logMessage("Layers Off and Part On/Off are mutually exclusive, ignoring Part On/Off");
    // On OdString, empty() clears the string and isEmpty() is the test, unlike the standard string
    // class.
    p.PartOn.empty();
    p.PartOff.empty();
  }
}

// Mirror of layersOff with the roles exchanged; a change to the exclusion rule has to be made in
// both.
void layersOn(OptionContext& c)
{
  CParseCommandLine& p = c.p;
  if (!p.LayersOff.isEmpty())
    logMessage("Layers Off and Layers On are mutually exclusive, ignoring second defined: Layers On");
  else
    p.LayersOn = c.text;
  if (!p.PartOn.isEmpty() || !p.PartOff.isEmpty()) {
    logMessage("Layers On and Part On/Off are mutually exclusive, ignoring Part On/Off");
    p.PartOn.empty();
    p.PartOff.empty();
  }
}

// Looks only at the whole lists, so PartOn and PartOff can be set side by side.
void partOn(OptionContext& c)
{
  if (!c.p.LayersOff.isEmpty() || !c.p.LayersOn.isEmpty())
    logMessage("Layers Off/On and Part On are mutually exclusive, ignoring Part On");
  else
    c.p.PartOn = c.text;
}

// Refused under the same condition as partOn, and a refused option leaves an earlier PartOff as it
// was.
void partOff(OptionContext& c)
{
  if (!c.p.LayersOff.isEmpty() || !c.p.LayersOn.isEmpty())
    logMessage("Layers Off/On and Part Off are mutually exclusive, ignoring Part Off");
  else
    c.p.PartOff = c.text;
}

// Without text the number decides, and 0 switches blocks off. With text only the listed words
// count, in either case; other text keeps the setting.
void blocks(OptionContext& c)
{
  if (c.value.empty()) {
    c.p.Blocks = c.number != 0;
    return;
  }
  if (equalsIgnoreCase(c.value, "IGNORE") || equalsIgnoreCase(c.value, "OFF") || equalsIgnoreCase(c.value, "NO"))
    c.p.Blocks = false;
  else if (equalsIgnoreCase(c.value, "ON") || equalsIgnoreCase(c.value, "YES"))
    c.p.Blocks = true;
}

// Keeps the flag and the list from contradicting each other: "*ALL*" empties the list, and a list
// clears the flag. An empty text therefore resets both.
void handleLayers(OptionContext& c)
{
  if (equalsIgnoreCase(c.value, "*ALL*")) {
    c.p.HandleLayersAll = true;
    c.p.HandleLayers.empty();
  } else {
    c.p.HandleLayersAll = false;
    c.p.HandleLayers = c.text;
  }
}

// Shared by HATCHSCALE and HS. Without text and with number 0 the scale stays as it is.
void hatchScale(OptionContext& c)
{
  c.takeDecimal(c.p.HatchScale, true);
}

} // namespace

// Builds the table for layers, blocks, attributes and hatches. Long and short spellings mostly
// write the same field, but some treat a missing text differently, so they cannot simply be
// merged.
OptionFamily layerAndBlockOptions()
{
  OptionFamily family;
  family.mainNames = {
    {{"LOFF", "LAYER_OFF", "LAYERS_OFF"}, layersOff},
    {{"LON", "LAYER_ON", "LAYERS_ON"}, layersOn},
    {{"PON", "PART_ON", "PARTON"}, partOn},
    {{"POFF", "PART_OFF", "PARTOFF"}, partOff},
    {{"ALLLAYERS"}, [](OptionContext& c) { c.p.AllLayers = true; }},
    {{"IGNORE_BLOCK", "IGNORE_BLOCKS"}, [](OptionContext& c) { c.p.IgnoreBlocks = c.text; }},
    {{"NOBLOCKS"}, [](OptionContext& c) { c.p.Blocks = false; }},
    {{"BLOCKS"}, blocks},
    {{"BLOCKNAME"}, [](OptionContext& c) {
       // Without text the earlier block name is kept, whereas the short form BN stores the empty
       // text and so clears it. TAG and TG differ in the same way.
       if (!c.text.isEmpty())
         c.p.BlockName = c.text;
     }},
    {{"TAG"}, [](OptionContext& c) {
       if (!c.text.isEmpty())
         c.p.AttributeName = c.text;
     }},
    {{"BATTR", "BLANKATTRIBUTES"}, [](OptionContext& c) {
       // A missing text is replaced by a marker, so the field is never left empty by this option.
       // The short form BA stores the text as given, even when it is empty.
       c.p.BlankAttributes = c.text.isEmpty() ? OdString("**EMPTY**") : c.text;
     }},
    {{"INVISIBLE_ATTRIBUTES", "ALL_ATTRIBUTES"}, [](OptionContext& c) { c.p.AllAttributes = true; }},
    {{"HLALL"}, [](OptionContext& c) {
       // Has the same effect as HANDLELAYERS=*ALL*, so both fields must change together here too.
       c.p.HandleLayersAll = true;
       c.p.HandleLayers.empty();
     }},
    {{"HANDLELAYER", "HANDLELAYERS", "HLAYERS"}, handleLayers},
    {{"HANDLEBASED"}, [](OptionContext& c) { c.p.HandleBased = true; }},
    {{"LISTAREA"}, [](OptionContext& c) { c.p.ListArea = true; }},
    {{"NOHATCH"}, [](OptionContext& c) { c.p.NoHatch = true; }},
    {{"HATCH"}, [](OptionContext& c) { c.p.DefaultHatch = c.narrow(); }},
    {{"HATCHSCALE"}, hatchScale},
    {{"SOLIDHATCH"}, [](OptionContext& c) {
       // Keeps the earlier pattern when no text is given; SH overwrites it in that case.
       if (!c.text.isEmpty())
         c.p.SolidHatch = c.text;
     }},
    {{"RED", "REDLINE"}, [](OptionContext& c) {
       // The flag is set even without a file name, and the name is then empty.
       c.p.Redline = true;
       c.p.RedlineFile = c.text;
     }},
  };
  family.twoLetterNames = {
    {{"AL"}, [](OptionContext& c) { c.p.AllLayers = true; }},
    {{"IB", "BO"}, [](OptionContext& c) { c.p.IgnoreBlocks = c.text; }},
    {{"BN"}, [](OptionContext& c) { c.p.BlockName = c.text; }},
    {{"TG"}, [](OptionContext& c) { c.p.AttributeName = c.text; }},
    {{"BA"}, [](OptionContext& c) { c.p.BlankAttributes = c.text; }},
    {{"IA", "AA"}, [](OptionContext& c) { c.p.AllAttributes = true; }},
    {{"BK", "ON"}, [](OptionContext& c) {
       // The flag records that the option was given, which an empty list alone could not show.
       c.p.bList = c.text;
       c.p.bListSet = true;
     }},
    {{"HL"}, handleLayers},
    {{"HB"}, [](OptionContext& c) { c.p.HandleBased = true; }},
    {{"LA"}, [](OptionContext& c) { c.p.ListArea = true; }},
    {{"HS"}, hatchScale},
    {{"SH"}, [](OptionContext& c) { c.p.SolidHatch = c.text; }},
    {{"BL"}, [](OptionContext& c) { c.p.BreakByLayer = true; }},
    {{"DG"}, [](OptionContext& c) { c.p.ProcessGroups = true; }},
    {{"IP"}, [](OptionContext& c) { c.p.IgnorePoints = true; }},
    {{"OL"}, [](OptionContext& c) { c.p.OL = true; }},
  };
  return family;
}
