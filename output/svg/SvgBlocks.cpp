// Block references as block groups with the viewer's attributes: handle,
// block number, attribute id and count, the attribute values at the end of the
// group, and the node path with which the special block becomes a clickable
// room. Also the device's hyperlink hooks.
#include <iostream>

#include "CommonRoutines.h"
#include "DRAWSVG.h"
#include "OutputText.h"
#include "SvgSafeText.h"

namespace
{
bool BeginsWith(const OdString& text, const char* start)
{
  return odStringToUtf8(text).rfind(start, 0) == 0;
}

bool HasTextNode(const OdString& name)
{
  return name.find(L"TEXTNODE") >= 0;
}

// An attribute tag or value: every markup character as an entity and "+" as
// its reference (the viewer reads "+" in these values as a separator).
std::string AttributeText(const OdString& text)
{
  std::string escaped = EscapeXml(odStringToUtf8(text));
  replaceAll(escaped, "+", "&#43;");
  return escaped;
}

bool WritesBlockAttributes()
{
  return !svgCurrentBlockName.empty() && !svgCurrentAttributeId.empty() && svgAttributeCount >= 1;
}
} // namespace

bool DRAWSVG::IsSpecialBlock(const OdString& groupName) const
{
  if (specialBlockName.isEmpty())
    return false;
  OdString name = groupName;
  name.replace(L"_2D_", L"-");
  name.replace(L"_2d_", L"-");
  return name.iCompare(specialBlockName) == 0;
}

int DRAWSVG::BeginBlockGroup(const OdString& name, const OdString&, const OdString&, const std::string& handle)
{
  try
  {
    inBlock = true;
    svgCurrentBlockName.clear();
    svgCurrentAttributeId.clear();
    svgAttributeCount = 0;
    if (!HasTextNode(name))
    {
      std::string classText = escapeNonAscii(name, OdString("\\u"), OdString(), false);
      replaceAll(classText, "'", "_");
      replaceAll(classText, "\"", "_");
      classText = SvgXmlText(classText);

      ++blockCounter;
      svgCurrentBlockName = classText + "_" + std::to_string(blockCounter);
      SetBlockGroup(name, blockCounter);
      blockNameStored = true;

      if (!handle.empty())
      {
        svgOpenGroupNames.push_back(handle);
        int count = 0;
        blockAttributeList.CountFor(handle, count);
        svgAttributeCount = count;
        if (count > 0)
        {
          ++attributeCounter;
          svgCurrentAttributeId = "lm_Attrib_" + IdPrefixText() + std::to_string(attributeCounter);
        }
      }

      if (IsSpecialBlock(name))
      {
        handlesOn = true;
        blockBoxOn = true;
        blockBox.Clear();
        specialHandle = handle;
        roomName.clear();
        // The room of the special block is named by the node label tag of the
        // run, not by the device's label tag of the room-label linking.
        std::string value;
        if (!textLayerTag.empty() && blockAttributeList.FindValue(handle, utf8ToOdString(textLayerTag), value))
          roomName = value;
      }
      else
      {
        handlesOn = false;
        blockBoxOn = false;
        specialHandle.clear();
      }

      WriterScope out(writer);
      const std::string id = "lm_Block_" + IdPrefixText() + svgCurrentBlockName;
      if ((!handle.empty() && handlesOn) || !specialHandle.empty())
        out << "<g class=\"" << classText << " lmjs_block AcDbBlockReference\" lmjs:handle='" << SvgXmlText(handle)
            << "' id=\"" << id << "\"";
      else
        out << "<g class=\"" << classText << "\" id=\"" << id << "\"";
      if (WritesBlockAttributes())
        out << " lmjs:block='" << svgCurrentBlockName << "' lmjs:attribId='" << svgCurrentAttributeId
            << "' lmjs:attribCount=\"" << svgAttributeCount << "\" ";
      out << ">" << '\n';

      // Hyperlinks of the entities inside a node group belong to the node.
      if (BeginsWith(name, "NODE_"))
        hyperlinkOff = true;
    }
  }
  catch (...)
  {
    logMessageOdString("Error in BeginGroup", name);
  }
  return 0;
}

void DRAWSVG::OutputNodePath(const std::string& nodeName, const DrawBox& box)
{
  // A box that collected no point has no corners: no outline to click.
  DrawPoint minimum;
  DrawPoint maximum;
  if (!box.GetCorners(minimum, maximum))
    return;
  WriterScope out(writer);
  const std::string node = SvgXmlText(nodeName);
  out << "<path id=\"" << NextElementId() << "\" class = \"ZW lmjs_nodes\" ";
  out << "lmjs:node='NODE_" << IdPrefixText() << ++svgNodeCounter << "' lmjs:roomName='" << node
      << "' lmjs:roomId='" << node << "' ";
  if (WritesBlockAttributes())
    out << "lmjs:block='" << svgCurrentBlockName << "' lmjs:attribId='" << svgCurrentAttributeId
        << "' lmjs:attribCount=\"" << svgAttributeCount << "\" ";
  const std::string x = p2x(minimum.x - OriginX());
  const std::string y = p2y(OriginY() - maximum.y);
  out << "fill=\"transparent\" d=\"M" << x << "," << y << "h" << box.Width() << "v" << box.Height() << "h"
      << -box.Width() << "v" << -box.Height() << "\" />" << '\n';
}

int DRAWSVG::EndBlockGroup(const OdString& name, bool)
{
  try
  {
    inBlock = false;
    if (BeginsWith(name, "NODE_"))
      hyperlinkOff = false;
    WriterScope out(writer);
    if (!svgOpenGroupNames.empty())
    {
      const std::string entryName = svgOpenGroupNames.back();
      svgOpenGroupNames.pop_back();
      BlockAttributeEntry entry;
      if (!entryName.empty() && exportBlockAttributes && blockAttributeList.FindEntry(entryName, entry))
      {
        const std::string id = "lm_Attrib_" + IdPrefixText() + std::to_string(attributeCounter);
        out << "<lmjs:attributes " << " id=\"" << id << "\" >" << '\n';
        int k = 0;
        for (const auto& pair : entry.pairs)
          out << "<lmjs:attribute " << " id=\"" << id << "_" << ++k << "\" lmjs:tag=\"" << AttributeText(pair.first)
              << "\" lmjs:value=\"" << AttributeText(pair.second) << "\" />" << '\n';
        out << "</lmjs:attributes>" << '\n';
      }
    }
    if (blockNameStored)
    {
      SetBlockGroup(OdString(), 0);
      blockNameStored = false;
    }
    if (!HasTextNode(name))
      out << "</g>" << '\n';
  }
  catch (...)
  {
    logMessageOdString("Error in EndGroup", name);
  }
  return 0;
}

int DRAWSVG::SetHyperlink(const OdString& url, const OdString& name, int)
{
  if (hyperlinkOff)
    return 0;
  try
  {
    hyperlinkUrl = url;
    hyperlinkName = name;
  }
  catch (...)
  {
    logMessage("Error in SetHyperlink");
  }
  return 0;
}

int DRAWSVG::ClearHyperlink()
{
  hyperlinkUrl.empty();
  hyperlinkName.empty();
  return 0;
}
