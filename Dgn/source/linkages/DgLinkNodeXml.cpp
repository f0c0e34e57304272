/*
 * Turns a link node with its parent and child ids into "DgnLinkNode" XML and back. Reading goes
 * from the parsed text through readNodeData, which settles the type from the handler name, to
 * createLinkNode, which makes the node and fills its fields from "HandlerData". Writing builds the
 * same two sections in a fresh tinyxml2 document and prints it. Markup that neither direction
 * interprets travels beside the node as text, so that it can be put back. The codec at the end
 * wraps both directions in the X-attribute's byte form.
 */
#include "linkages/DgLinkNodeXml.h"

#include <cstdlib>
#include <initializer_list>
#include <string>

#include <tinyxml2.h>

#include "extensions/DgExtensionClasses.h"

namespace
{
using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;
using tinyxml2::XMLNode;
using tinyxml2::XMLPrinter;

// XML nesting is bounded where foreign handler data are copied.
constexpr int kMaxDepth = 64;

std::string narrow(const OdString& s)
{
  return s.toUtf8();
}

// Null gives an empty string, so what GetText and Attribute return for a missing text or attribute
// can be passed straight in.
OdString widen(const char* s)
{
  return s ? OdString(std::string(s), CP_UTF_8) : OdString();
}

// The text of a named child element; empty when there is none or it has
// no text.
OdString childText(const XMLElement* parent, const char* name)
{
  const XMLElement* e = parent ? parent->FirstChildElement(name) : nullptr;
  return e ? widen(e->GetText()) : OdString();
}

// A missing element, an empty one or text that does not start with a number gives 0; "12abc" gives
// 12.
long childLong(const XMLElement* parent, const char* name)
{
  const std::string text = narrow(childText(parent, name));
  return std::strtol(text.c_str(), nullptr, 10);
}

void addText(XMLElement* parent, const char* name, const OdString& text)
{
  // A tinyxml2 node belongs to the document that made it and can be inserted only there, so the
  // parent's own document makes the element. The text is set as plain characters; the printer does
  // the escaping.
  XMLElement* e = parent->GetDocument()->NewElement(name);
  e->SetText(narrow(text).c_str());
  parent->InsertEndChild(e);
}

void addNumber(XMLElement* parent, const char* name, long value)
{
  addText(parent, name, OdString(std::to_string(value), CP_UTF_8));
}

// The three kinds of type text: code 1 and code 2 by name, 0 for others.
struct TypeNames
{
  const char* one;
  const char* two;
};
const TypeNames kModelType = {"Design", "Sheet"};
// The texts are matched and written letter for letter, so a region type must have exactly this
// spelling to read as code 1. Other texts read as code 0 and are kept as text.
const TypeNames kRegionType = {"Refernce", "View"};
const TypeNames kDocumentType = {"Bookmark", "Heading"};

// Works with typeCode so that a type text without a code survives a round trip: "Design" reads as
// 1 and is written from the table, while "Drawing" reads as 0 and is written from `stored`. Once
// the code is 1 or 2 the stored text no longer counts.
OdString typeText(const TypeNames& names, OdUInt32 code, const OdString& stored)
{
  if (code == 1)
    return widen(names.one);
  if (code == 2)
    return widen(names.two);
  return stored;
}

// The comparison is exact, case included: "Sheet" gives 2, "sheet" gives 0.
OdUInt32 typeCode(const TypeNames& names, const OdString& text)
{
  const std::string t = narrow(text);
  if (t == names.one)
    return 1;
  if (t == names.two)
    return 2;
  return 0;
}

// Prints an element or document as the link-node XML is printed: four
// spaces per level, a line feed after each line.
std::string print(const XMLNode& node)
{
  XMLPrinter printer;
  node.Accept(&printer);
  // CStrSize counts the terminating zero, which must not become part of the string, hence one
  // less.
  return std::string(printer.CStr(), static_cast<std::size_t>(printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0));
}

// Counts levels below the node given, which itself stands at `depth`: an element with only a text
// child gives 1 when started at 0. The descent stops one past the limit, so a result of 65 means
// "too deep" and not the real depth, and the recursion stays bounded as well.
int depthOf(const XMLNode* node, int depth)
{
  if (depth > kMaxDepth)
    return depth;
  int deepest = depth;
  for (const XMLNode* c = node->FirstChild(); c; c = c->NextSibling())
    deepest = std::max(deepest, depthOf(c, depth + 1));
  return deepest;
}

// The handler data of a kind this system does not know: what "HandlerData"
// holds, as markup. Kept as the children's markup (text unescaped) so that
// writing it back gives the same content however often it goes round.
OdString keepUnrecognisedHandlerData(const XMLElement* handlerData)
{
  // The depth is checked before any copying, because printing recurses through the whole subtree.
  // Missing or too deeply nested data are kept as an empty string.
  if (!handlerData || depthOf(handlerData, 0) > kMaxDepth)
    return OdString();
  std::string inner;
  for (const XMLNode* c = handlerData->FirstChild(); c; c = c->NextSibling())
  {
    // Value gives the text with its entities resolved. Kept in escaped form, an ampersand would be
    // escaped a second time when putUnknownHandlerData hands the text to SetText.
    if (const tinyxml2::XMLText* t = c->ToText())
      inner += t->Value();
    else
    {
      // Compact, so that indentation never joins the content.
      XMLPrinter printer(nullptr, true);
      c->Accept(&printer);
      inner.append(printer.CStr(), static_cast<std::size_t>(printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0));
    }
  }
  return widen(inner.c_str());
}

// Puts handler data back: markup that parses goes back as its nodes, any
// other text as text.
void putUnknownHandlerData(XMLElement* handlerData, const OdString& data)
{
  // "HandlerData" then stays an element without content.
  if (data.isEmpty())
    return;
  const std::string text = narrow(data);
  XMLDocument fragment;
  // Text without a "<" cannot hold elements and goes to SetText without a parse. Markup that fails
  // to parse or nests too deeply ends there too, so its characters are still written, escaped.
  if (text.find('<') != std::string::npos && fragment.Parse(text.c_str(), text.size()) == tinyxml2::XML_SUCCESS &&
      depthOf(&fragment, 0) <= kMaxDepth)
  {
    // The nodes are cloned into the target document because `fragment` owns its own and destroys
    // them when this function returns.
    for (const XMLNode* c = fragment.FirstChild(); c; c = c->NextSibling())
      handlerData->InsertEndChild(c->DeepClone(handlerData->GetDocument()));
    return;
  }
  handlerData->SetText(text.c_str());
}

// The markup of the children of `parent` whose names are not in `known`.
OdString extraChildren(const XMLElement* parent, std::initializer_list<const char*> known)
{
  // Works on direct children that are elements; loose text and comments between them are not
  // collected. With "Name" and "Handler" known, a parent holding Name, Colour and Handler gives
  // the markup of Colour alone. Names are compared exactly.
  if (!parent || depthOf(parent, 0) > kMaxDepth)
    return OdString();
  std::string out;
  for (const XMLElement* c = parent->FirstChildElement(); c; c = c->NextSiblingElement())
  {
    bool isKnown = false;
    for (const char* k : known)
      isKnown = isKnown || std::string(c->Name()) == k;
    if (!isKnown)
    {
      // Compact printing adds no line breaks or indentation, so the kept markup does not grow each
      // time it is read and written.
      XMLPrinter printer(nullptr, true);
      c->Accept(&printer);
      out.append(printer.CStr(), static_cast<std::size_t>(printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0));
    }
  }
  return widen(out.c_str());
}

// Appends kept markup to `parent`; markup that does not parse is dropped.
void putExtraChildren(XMLElement* parent, const OdString& markup)
{
  if (markup.isEmpty())
    return;
  const std::string text = narrow(markup);
  XMLDocument fragment;
  if (fragment.Parse(text.c_str(), text.size()) != tinyxml2::XML_SUCCESS || depthOf(&fragment, 0) > kMaxDepth)
    return;
  // Kept markup may be several elements side by side; they parse as top-level nodes of the
  // fragment and are cloned one by one in their order.
  for (const XMLNode* c = fragment.FirstChild(); c; c = c->NextSibling())
    parent->InsertEndChild(c->DeepClone(parent->GetDocument()));
}

// The result is never null. The class has to fit the type, since createLinkNode casts the node of
// the unknown type to OdDgUnknownLinkNode without checking.
OdDgLinkNodePtr newNode(int type)
{
  switch (type)
  {
  case kDgLinkFolder:
    return std::make_shared<OdDgFolderLinkNode>();
  case kDgLinkFile:
    return std::make_shared<OdDgFileLinkNode>();
  case kDgLinkModel:
    return std::make_shared<OdDgModelLinkNode>();
  case kDgLinkRegion:
    return std::make_shared<OdDgRegionLinkNode>();
  case kDgLinkPdfRegion:
    return std::make_shared<OdDgPdfRegionLinkNode>();
  case kDgLinkExcelSheet:
    return std::make_shared<OdDgExcelSheetLinkNode>();
  case kDgLinkWordHeading:
    return std::make_shared<OdDgWordHeadingLinkNode>();
  case kDgLinkWordRegion:
    return std::make_shared<OdDgWordRegionLinkNode>();
  case kDgLinkUrl:
    return std::make_shared<OdDgURLLinkNode>();
  default:
    return std::make_shared<OdDgUnknownLinkNode>();
  }
}

// The kind's fields from its element inside "HandlerData".
void readKindData(OdDgLinkNode& node, const XMLElement* data)
{
  // `data` may be null when the element for the kind is missing: childText then gives empty
  // strings and the list loops do not run, so the node is still filled, with empty fields.
  if (OdDgURLLinkNode* url = dynamic_cast<OdDgURLLinkNode*>(&node))
  {
    url->setUrl(childText(data, "URL"));
    return;
  }
  OdDgFileLinkNode* file = dynamic_cast<OdDgFileLinkNode*>(&node);
  if (!file)
    return;
  OdString fileName, fullPath;
  bool relative = false;
  parseMoniker(childText(data, "Moniker"), fileName, fullPath, relative);
  file->setFileName(fileName);
  file->setFullPath(fullPath);
  file->setRelative(relative);
  // The moniker above is shared by every node that is a file link; the casts from here on add what
  // the narrower class has. A plain file link matches none of them and is complete already.
  if (OdDgModelLinkNode* m = dynamic_cast<OdDgModelLinkNode*>(file))
  {
    m->setModelName(childText(data, "ModelName"));
    m->setModelTypeName(childText(data, "ModelType"));
    // The code is derived from the text just stored, and both are kept: typeText needs the text
    // again when the code is 0.
    m->setModelType(typeCode(kModelType, m->getModelTypeName()));
  }
  else if (OdDgRegionLinkNode* r = dynamic_cast<OdDgRegionLinkNode*>(file))
  {
    r->setModelName(childText(data, "ModelName"));
    r->setRegionName(childText(data, "RegionName"));
    r->setRegionTypeName(childText(data, "RegionType"));
    r->setRegionType(typeCode(kRegionType, r->getRegionTypeName()));
  }
  else if (OdDgPdfRegionLinkNode* p = dynamic_cast<OdDgPdfRegionLinkNode*>(file))
  {
    const XMLElement* list = data ? data->FirstChildElement("PDFRegionInfoArray") : nullptr;
    for (const XMLElement* e = list ? list->FirstChildElement("PDFRegionInfo") : nullptr; e;
         e = e->NextSiblingElement("PDFRegionInfo"))
    {
      OdDgDocumentRegionInfo info;
      info.regionName = childText(e, "RegionName");
      info.regionTypeName = childText(e, "RegionType");
      info.type = typeCode(kDocumentType, info.regionTypeName);
      // The number is stored as signed text, so "-1" becomes 4294967295 here.
      info.sequenceNumber = static_cast<OdUInt32>(childLong(e, "PDFRegionSequenceNumber"));
      p->addRegionInfo(info);
    }
  }
  else if (OdDgExcelSheetLinkNode* x = dynamic_cast<OdDgExcelSheetLinkNode*>(file))
    x->setSheetName(childText(data, "ModelName"));
  else if (OdDgWordHeadingLinkNode* w = dynamic_cast<OdDgWordHeadingLinkNode*>(file))
  {
    const XMLElement* list = data ? data->FirstChildElement("WordHeadingInfoArray") : nullptr;
    for (const XMLElement* e = list ? list->FirstChildElement("WordHeadingInfo") : nullptr; e;
         e = e->NextSiblingElement("WordHeadingInfo"))
    {
      OdDgDocumentRegionInfo info;
      info.headingStyle = static_cast<OdUInt32>(childLong(e, "WordHeadingStyle"));
      info.regionName = childText(e, "RegionName");
      info.regionTypeName = childText(e, "RegionType");
      info.type = typeCode(kDocumentType, info.regionTypeName);
      info.sequenceNumber = static_cast<OdUInt32>(childLong(e, "WordHeadingSequenceNumber"));
      w->addHeadingInfo(info);
    }
  }
  else if (OdDgWordRegionLinkNode* wr = dynamic_cast<OdDgWordRegionLinkNode*>(file))
  {
    wr->setRegionName(childText(data, "RegionName"));
    wr->setRegionTypeName(childText(data, "RegionType"));
    wr->setRegionType(typeCode(kDocumentType, wr->getRegionTypeName()));
  }
}

// Mirror of readKindData: element names and the choice by class must stay the same in both, or a
// field written here is not found on reading. `data` must not be null, as its document makes the
// new elements.
void writeKindData(const OdDgLinkNode& node, XMLElement* data)
{
  if (const OdDgURLLinkNode* url = dynamic_cast<const OdDgURLLinkNode*>(&node))
  {
    addText(data, "URL", url->getUrl());
    return;
  }
  const OdDgFileLinkNode* file = dynamic_cast<const OdDgFileLinkNode*>(&node);
  if (!file)
    return;
  addText(data, "Moniker", buildMoniker(file->getFileName(), file->getFullPath(), file->isRelative()));
  XMLDocument* doc = data->GetDocument();
  if (const OdDgModelLinkNode* m = dynamic_cast<const OdDgModelLinkNode*>(file))
  {
    addText(data, "ModelName", m->getModelName());
    addText(data, "ModelType", typeText(kModelType, m->getModelType(), m->getModelTypeName()));
  }
  else if (const OdDgRegionLinkNode* r = dynamic_cast<const OdDgRegionLinkNode*>(file))
  {
    addText(data, "ModelName", r->getModelName());
    addText(data, "RegionName", r->getRegionName());
    addText(data, "RegionType", typeText(kRegionType, r->getRegionType(), r->getRegionTypeName()));
  }
  else if (const OdDgPdfRegionLinkNode* p = dynamic_cast<const OdDgPdfRegionLinkNode*>(file))
  {
    XMLElement* list = doc->NewElement("PDFRegionInfoArray");
    // The list element is written even when the node has no entries; reading an empty list gives
    // none back.
    data->InsertEndChild(list);
    for (OdUInt32 i = 0; i < p->getRegionInfoCount(); ++i)
    {
      const OdDgDocumentRegionInfo info = p->getRegionInfo(i);
      XMLElement* e = doc->NewElement("PDFRegionInfo");
      list->InsertEndChild(e);
      addText(e, "RegionName", info.regionName);
      addText(e, "RegionType", typeText(kDocumentType, info.type, info.regionTypeName));
      // Written as signed 32 bits, so 4294967295 goes out as -1. That fits a 32-bit long in
      // strtol, and the cast on reading restores the value.
      addNumber(e, "PDFRegionSequenceNumber", static_cast<OdInt32>(info.sequenceNumber));
    }
  }
  else if (const OdDgExcelSheetLinkNode* x = dynamic_cast<const OdDgExcelSheetLinkNode*>(file))
    addText(data, "ModelName", x->getSheetName());
  else if (const OdDgWordHeadingLinkNode* w = dynamic_cast<const OdDgWordHeadingLinkNode*>(file))
  {
    XMLElement* list = doc->NewElement("WordHeadingInfoArray");
    data->InsertEndChild(list);
    for (OdUInt32 i = 0; i < w->getHeadingInfoCount(); ++i)
    {
      const OdDgDocumentRegionInfo info = w->getHeadingInfo(i);
      XMLElement* e = doc->NewElement("WordHeadingInfo");
      list->InsertEndChild(e);
      // Same signed form as the sequence number, undone by the cast in readKindData.
      addNumber(e, "WordHeadingStyle", static_cast<OdInt32>(info.headingStyle));
      addText(e, "RegionName", info.regionName);
      addText(e, "RegionType", typeText(kDocumentType, info.type, info.regionTypeName));
      addNumber(e, "WordHeadingSequenceNumber", static_cast<OdInt32>(info.sequenceNumber));
    }
  }
  else if (const OdDgWordRegionLinkNode* wr = dynamic_cast<const OdDgWordRegionLinkNode*>(file))
  {
    addText(data, "RegionName", wr->getRegionName());
    addText(data, "RegionType", typeText(kDocumentType, wr->getRegionType(), wr->getRegionTypeName()));
  }
}

// A node of none of these three classes is left as it is; odDgLinkNodeIsValid answers true for
// such a node.
void setValid(OdDgLinkNode& node, bool valid)
{
  if (OdDgFileLinkNode* f = dynamic_cast<OdDgFileLinkNode*>(&node))
    f->setValid(valid);
  else if (OdDgURLLinkNode* u = dynamic_cast<OdDgURLLinkNode*>(&node))
    u->setValid(valid);
  else if (OdDgUnknownLinkNode* x = dynamic_cast<OdDgUnknownLinkNode*>(&node))
    x->setValid(valid);
}
} // namespace

bool odDgLinkNodeIsValid(const OdDgLinkNode& node)
{
  if (const OdDgFileLinkNode* f = dynamic_cast<const OdDgFileLinkNode*>(&node))
    return f->isValid();
  if (const OdDgURLLinkNode* u = dynamic_cast<const OdDgURLLinkNode*>(&node))
    return u->isValid();
  if (const OdDgUnknownLinkNode* x = dynamic_cast<const OdDgUnknownLinkNode*>(&node))
    return x->isValid();
  return true;
}

namespace
{
// Both tables are indexed by the node's type number, so their order has to follow the type values
// and they must keep equal length. Entry 0 stands for the unrecognised type, which has no fixed
// name.
const char* const kHandlers[] = {"",          "LinkFolder", "FileLink",    "ModelLink",  "RegionLink",
                                 "PDFRegion", "ExcelSheet", "WordHeading", "WordRegion", "URLLink"};
// Types 4, 6 and 8 share "RegionLink", so the element name cannot tell the type; that has to come
// from the handler name. A folder, type 1, has no element.
const char* const kElements[] = {"",          "",           "FileLink",        "ModelLink",  "RegionLink",
                                 "PDFRegionLink", "RegionLink", "WordHeadingLink", "RegionLink", "URLLink"};
} // namespace

// The match is exact: "ModelLink" gives 3, any unlisted text gives 0. The search starts at 1
// because entry 0 is no handler's name.
int linkTypeFromHandler(const OdString& handler)
{
  const std::string h = narrow(handler);
  for (int t = 1; t <= 9; ++t)
    if (h == kHandlers[t])
      return t;
  return 0;
}

OdString handlerFromLinkType(int type)
{
  return type >= 1 && type <= 9 ? widen(kHandlers[type]) : OdString();
}

OdString handlerElementFromLinkType(int type)
{
  // The range check guards the table access; a type outside 1 to 9 gives an empty name.
  return type >= 1 && type <= 9 ? widen(kElements[type]) : OdString();
}

// The names go in as they are, because parseMoniker cuts the text by position instead of parsing
// it as XML, and the printer escapes the whole moniker when it is written as element text. The
// fixed parts must keep their exact lengths, including the space in the relative opening, since
// parseMoniker counts on them.
OdString buildMoniker(const OdString& fileName, const OdString& fullPath, bool relative)
{
  std::string m = relative ? "<MSDocMoniker ><FileName isRelative=\"true\">" : "<MSDocMoniker><FileName>";
  m += narrow(fileName);
  m += "</FileName>";
  if (!fullPath.isEmpty())
    m += "<FullPath>" + narrow(fullPath) + "</FullPath>";
  m += "</MSDocMoniker>";
  return widen(m.c_str());
}

void parseMoniker(const OdString& moniker, OdString& fileName, OdString& fullPath, bool& relative)
{
  // The results are emptied before `moniker` is read, so it must not be the same object as one of
  // the output strings.
  relative = false;
  fileName = OdString();
  fullPath = OdString();
  std::string rest = narrow(moniker);
  // Files may end the text with a line break; the fixed lengths below
  // count from the closing tag.
  while (!rest.empty() && (rest.back() == '\n' || rest.back() == '\r' || rest.back() == ' ' || rest.back() == '\t'))
    rest.pop_back();
  if (rest.size() >= 25)
  {
    // The fixed opening ("<MSDocMoniker><FileName" and its relative form)
    // and the closing tags, then whatever attributes the file name has.
    rest = rest.substr(23);
    // 26 is the length of "</FileName></MSDocMoniker>" and equally of
    // "</FullPath></MSDocMoniker>", so one cut serves both forms. For a plain "a.dgn" without a
    // path, the 55 characters become 32 after the first cut and ">a.dgn" after this one.
    rest = rest.size() > 26 ? rest.substr(0, rest.size() - 26) : std::string();
    const std::size_t close = rest.find('>');
    if (!rest.empty() && rest[0] == '>')
      rest.erase(0, 1);
    else if (close == std::string::npos)
      rest = rest.empty() ? rest : rest.substr(1);
    else
    {
      // In the relative form the opening is one character longer, so the cut at 23 leaves the last
      // letter of the tag name in front of the attributes. That is why the first character is not
      // ">" here.
      const std::string attributes = rest.substr(0, close);
      const std::size_t at = attributes.find("isRelative");
      if (at != std::string::npos)
      {
        // "true" must begin within the six characters after the name.
        const std::size_t word = attributes.find("true", at + 10);
        // The remainder starts with the letter e and a space, so the name is found at 2 and
        // "true", after the equals sign and quote, at 14, which is below 18: relative. A "true"
        // further along belongs to something else and does not count.
        relative = word != std::string::npos && word < at + 16;
      }
      rest = rest.substr(close + 1);
    }
  }
  // The closing tag is still there only when a full path follows; without one it went with the 26
  // characters, and the remainder is the file name alone.
  const std::size_t end = rest.find("</FileName>");
  if (end != std::string::npos)
  {
    fileName = widen(rest.substr(0, end).c_str());
    // After "</FileName><FullPath>".
    fullPath = end + 21 <= rest.size() ? widen(rest.substr(end + 21).c_str()) : OdString();
  }
  else if (rest.find('>') == std::string::npos)
    fileName = widen(rest.c_str());
}

namespace
{
// What "NodeData" says of a node.
struct NodeData
{
  OdString name;
  OdString handlerName;
  // Defaults for what the text leaves out: without "ValidFlag" a node counts as valid.
  int type = kDgLinkUnknown;
  bool valid = true;
};

// Reads "NodeData": the name, the parent id, the valid flag, the child ids
// (appended to those held) and the handler with its type. True only when
// "Name", "ParentAttrID" and "Handler" are all there; the parent and
// children are taken as read either way. "NodeType" is not read: the type
// comes from the handler name alone.
bool readNodeData(const XMLElement* nodeData, NodeData& read, OdDgLinkNodeDocument& out)
{
  const XMLElement* name = nodeData->FirstChildElement("Name");
  const XMLElement* parent = nodeData->FirstChildElement("ParentAttrID");
  const XMLElement* handler = nodeData->FirstChildElement("Handler");
  // Taken before the completeness check below, so the parent id reaches the caller even when no
  // node can be built.
  if (parent)
    out.parentId = static_cast<OdInt32>(childLong(nodeData, "ParentAttrID"));
  // Only the exact text "true" means valid; an empty element or "True" gives false.
  if (const XMLElement* v = nodeData->FirstChildElement("ValidFlag"))
    read.valid = narrow(widen(v->GetText())) == "true";
  // Ids keep their order and duplicates. An "AttrID" without a number still adds an entry, 0, so
  // positions in the list match the elements.
  if (const XMLElement* list = nodeData->FirstChildElement("ChildList"))
    for (const XMLElement* id = list->FirstChildElement("AttrID"); id; id = id->NextSiblingElement("AttrID"))
      out.childIds.push_back(
        static_cast<OdInt32>(std::strtol(narrow(widen(id->GetText())).c_str(), nullptr, 10)));
  if (!name || !parent || !handler)
    return false;
  read.name = childText(nodeData, "Name");
  read.handlerName = childText(nodeData, "Handler");
  read.type = linkTypeFromHandler(read.handlerName);
  return true;
}

// The node of the type's class with its name, valid flag and the fields
// "HandlerData" holds for it; an unrecognised one keeps its handler name
// and data as text. Folders are always valid.
OdDgLinkNodePtr createLinkNode(const NodeData& read, const XMLElement* handlerData, OdDgLinkNodeDocument& out)
{
  OdDgLinkNodePtr node = newNode(read.type);
  node->setName(read.name);
  // A folder's flag is not applied, just as writeNodeData writes none for it.
  if (read.type != kDgLinkFolder)
    setValid(*node, read.valid);
  if (read.type == kDgLinkUnknown)
  {
    // The cast holds because newNode makes this class for the unknown type. The handler name is
    // kept here since it cannot be derived from the type when writing.
    OdDgUnknownLinkNode& unknown = static_cast<OdDgUnknownLinkNode&>(*node);
    unknown.setHandlerName(read.handlerName);
    unknown.setHandlerData(keepUnrecognisedHandlerData(handlerData));
  }
  else if (read.type != kDgLinkFolder)
  {
    const std::string element = narrow(handlerElementFromLinkType(read.type));
    const XMLElement* data = handlerData ? handlerData->FirstChildElement(element.c_str()) : nullptr;
    readKindData(*node, data);
    // tinyxml2 does not interpret namespaces: the element is found by its plain name and "xmlns"
    // is an ordinary attribute. It is remembered so that writeHandlerData can put it back.
    out.dataNamespace = data ? widen(data->Attribute("xmlns")) : OdString();
  }
  return node;
}
} // namespace

// False means only that the text did not parse. A missing root or "NodeData", or one lacking a
// required element, still gives true with `out.node` as the caller set it, so a caller must look
// at the node to know whether one was built.
bool readLinkNodeXml(const OdString& text, OdDgLinkNodeDocument& out)
{
  const std::string narrowText = narrow(text);
  XMLDocument doc;
  if (doc.Parse(narrowText.c_str(), narrowText.size()) != tinyxml2::XML_SUCCESS)
    return false;
  const XMLElement* root = doc.FirstChildElement("DgnLinkNode");
  if (!root)
    return true;
  const XMLElement* nodeData = root->FirstChildElement("NodeData");
  const XMLElement* handlerData = root->FirstChildElement("HandlerData");
  if (!nodeData)
    return true;
  NodeData read;
  if (!readNodeData(nodeData, read, out))
    return true;
  // The names listed are those writeNodeData produces itself; one missing from the list would be
  // kept as extra markup and written twice. "NodeType" is listed although it is not read, because
  // it is written afresh from the type.
  out.extraNodeData = extraChildren(nodeData, {"Name", "NodeType", "Handler", "ParentAttrID", "ChildList", "ValidFlag"});
  out.extraRoot = extraChildren(root, {"NodeData", "HandlerData"});
  out.node = createLinkNode(read, handlerData, out);
  return true;
}

namespace
{
// "NodeData": name, node type, handler, parent id, then the child list of
// a folder or the valid flag of any other node.
void writeNodeData(const OdDgLinkNodeDocument& in, XMLDocument& doc, XMLElement* nodeData)
{
  // The node must not be null; writeLinkNodeXml checks that before calling.
  const OdDgLinkNode& node = *in.node;
  const int type = node.getType();
  addText(nodeData, "Name", node.getName());
  addText(nodeData, "NodeType", widen(type == kDgLinkFolder ? "Branch" : "Leaf"));
  const OdDgUnknownLinkNode* unknown = dynamic_cast<const OdDgUnknownLinkNode*>(&node);
  // An unrecognised node supplies its own handler name, as the table has none for type 0.
  addText(nodeData, "Handler", unknown ? unknown->getHandlerName() : handlerFromLinkType(type));
  addNumber(nodeData, "ParentAttrID", in.parentId);
  if (type == kDgLinkFolder)
  {
    XMLElement* list = doc.NewElement("ChildList");
    nodeData->InsertEndChild(list);
    for (OdInt32 id : in.childIds)
      addNumber(list, "AttrID", id);
  }
  else
    addText(nodeData, "ValidFlag", widen(odDgLinkNodeIsValid(node) ? "true" : "false"));
  // Extra elements go after the known ones, whatever their place was in the text read.
  putExtraChildren(nodeData, in.extraNodeData);
}

// "HandlerData": empty for a folder, the kept text of an unrecognised node,
// else the element named after the type with the node's fields.
void writeHandlerData(const OdDgLinkNodeDocument& in, XMLDocument& doc, XMLElement* handlerData)
{
  const OdDgLinkNode& node = *in.node;
  const int type = node.getType();
  if (const OdDgUnknownLinkNode* unknown = dynamic_cast<const OdDgUnknownLinkNode*>(&node))
    putUnknownHandlerData(handlerData, unknown->getHandlerData());
  else if (type != kDgLinkFolder)
  {
    // The type is neither unknown nor folder here, so the table gives a usable element name.
    XMLElement* data = doc.NewElement(narrow(handlerElementFromLinkType(type)).c_str());
    // A node read from a file writes back the namespace it was stored with;
    // a node made here names none (readers find its data by element name).
    if (!in.dataNamespace.isEmpty())
      data->SetAttribute("xmlns", narrow(in.dataNamespace).c_str());
    handlerData->InsertEndChild(data);
    writeKindData(node, data);
  }
}
} // namespace

OdString writeLinkNodeXml(const OdDgLinkNodeDocument& in)
{
  // No node gives an empty text and not an empty document.
  if (!in.node)
    return OdString();
  XMLDocument doc;
  XMLElement* root = doc.NewElement("DgnLinkNode");
  doc.InsertEndChild(root);
  XMLElement* nodeData = doc.NewElement("NodeData");
  root->InsertEndChild(nodeData);
  writeNodeData(in, doc, nodeData);
  XMLElement* handlerData = doc.NewElement("HandlerData");
  root->InsertEndChild(handlerData);
  writeHandlerData(in, doc, handlerData);
  putExtraChildren(root, in.extraRoot);
  std::string text = print(doc);
  // The printer ends its lines with a single line feed; this pair is added once, after the last of
  // them.
  text += "\r\n";
  return widen(text.c_str());
}

bool OdDgLinkNodeXmlCodec::decode(const OdDgByteArray& data, OdDgLinkNodePtr& node,
                                  std::vector<OdInt32>& childIds) const
{
  // The parent id is read but dropped; callers that need it use decodeWithParent.
  OdInt32 parentId = 0;
  return decodeWithParent(data, node, parentId, childIds);
}

OdDgByteArray OdDgLinkNodeXmlCodec::encode(const OdDgLinkNode& node, const std::vector<OdInt32>& childIds) const
{
  // The document names 0 as the parent.
  return encodeWithParent(node, 0, childIds);
}

bool OdDgLinkNodeXmlCodec::decodeWithParent(const OdDgByteArray& data, OdDgLinkNodePtr& node, OdInt32& parentId,
                                            std::vector<OdInt32>& childIds) const
{
  OdDgLinkNodeDocument doc;
  doc.node.reset();
  // The node was reset first, so a null pointer after a successful parse means the document built
  // none. On either failure the caller's node, parent id and children stay untouched.
  if (!readLinkNodeXml(odDgReadXmlXAttributeText(data), doc) || !doc.node)
    return false;
  node = doc.node;
  parentId = doc.parentId;
  childIds = doc.childIds;
  return true;
}

OdDgByteArray OdDgLinkNodeXmlCodec::encodeWithParent(const OdDgLinkNode& node, OdInt32 parentId,
                                                     const std::vector<OdInt32>& childIds) const
{
  OdDgLinkNodeDocument doc;
  // The document holds a shared pointer while the argument is a plain reference owned elsewhere,
  // so a copy is wrapped instead.
  doc.node = node.copy();
  doc.parentId = parentId;
  doc.childIds = childIds;
  std::vector<OdUInt8> data;
  // When the text cannot be turned into data the result is an empty array, without whatever was
  // put in `data` before the failure.
  if (!odDgWriteXmlXAttributeText(writeLinkNodeXml(doc), data))
    data.clear();
  return OdDgByteArray(data.begin(), data.end());
}

const OdDgLinkNodeXAttributeCodec& odDgLinkNodeXmlCodec()
{
  // One instance, made on the first call, serves all callers; the codec keeps no state between
  // calls.
  static const OdDgLinkNodeXmlCodec codec;
  return codec;
}
