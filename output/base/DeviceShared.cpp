#include "DeviceShared.h"

#include <cmath>

#include "TRANS_BASE2.h"
#include "TextConversion.h"
#include "TextLists.h"

OdChar FoldLatin1Letter(OdChar c)
{
  if (c >= 192 && c <= 197) return 'A';
  if (c == 199) return 'C';
  if (c >= 200 && c <= 203) return 'E';
  if (c >= 204 && c <= 207) return 'I';
  if (c == 208) return 'D';
  if (c == 209) return 'N';
  if (c >= 210 && c <= 214) return 'O';
  if (c == 215) return 'x';
  if (c >= 217 && c <= 220) return 'U';
  if (c == 221) return 'Y';
  if (c == 222) return 'P';
  if (c >= 224 && c <= 229) return 'a';
  if (c == 231) return 'c';
  if (c >= 232 && c <= 235) return 'e';
  if (c >= 236 && c <= 239) return 'i';
  if (c == 240) return 'o';
  if (c == 241) return 'n';
  if (c >= 242 && c <= 246) return 'o';
  if (c == 247) return '_';
  if (c >= 249 && c <= 252) return 'u';
  if (c == 253 || c == 255) return 'y';
  if (c == 254) return 'p';
  return 0;
}

const wchar_t* Latin1SpelledLetter(OdChar c)
{
  switch (c)
  {
    case 198: return L"AE";
    case 216: return L"OE";
    case 223: return L"SS";
    case 230: return L"ae";
    case 248: return L"oe";
    default: return nullptr;
  }
}

bool IsLayerSelected(TRANS_BASE2& device, const std::string& nameText, const OdString& drawingName)
{
  // The converter adds this layer to the drawing for its own bookkeeping; it
  // holds nothing of the user's drawing, whatever the lists say.
  if (equalsIgnoreCase(nameText, "brwExtraLayerDoNotConvert"))
    return false;
  if (!device.onlyLayers.empty())
    return containsIgnoreCase(device.onlyLayers, nameText);
  if (!device.skipLayers.empty())
    return !containsIgnoreCase(device.skipLayers, nameText);
  bool visible = device.IsLayerVisible(drawingName);
  if (containsIgnoreCase(device.visibleLayers, nameText))
    visible = true;
  // Hidden wins over visible when a layer stands in both lists.
  if (containsIgnoreCase(device.hiddenLayers, nameText))
    visible = false;
  return visible;
}

void UseFixedCanvas(TRANS_BASE2& device)
{
  device.SetGroupBlocks(false);
  device.outputBaseName.empty();
  device.outputWidth = 2500;
  device.outputHeight = 2500;
  device.outputSizeSet = true;
  device.coordinateFactor = 1.0;
  device.minLineWidth = 0.0;
}

void AddStrokeFontNames(TRANS_BASE2& device)
{
  static const char* const kStrokeFontNames[] = {"SIVAN", "SIVAN_M", "HEBREW", "HEBTXT", "HEBTXTN", "MIRYM",
                                                 "MIRY",  "MICHAL_M", "MICHAL", "HTXT",   "SP90",    "RM90"};
  for (const char* name : kStrokeFontNames)
    device.strokeFonts.push_back(OdString(name));
}

void AssignHexHandle(std::string& text, std::uint64_t handle)
{
  static const char kDigits[] = "0123456789ABCDEF";
  char digits[16];
  char* p = digits + sizeof digits;
  do {
    *--p = kDigits[handle & 0xF];
    handle >>= 4;
  } while (handle != 0);
  const size_t length = static_cast<size_t>(digits + sizeof digits - p);
  // Handles in a row have the same length: the digits are written over the
  // old ones instead of through the general replacement of a string.
  if (text.size() == length)
    CopyShortText(&text[0], p, length);
  else
    text.assign(p, length);
}
