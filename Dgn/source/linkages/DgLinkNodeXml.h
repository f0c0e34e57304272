// Design links as link-node X-attributes store them (handler 0x56F50000): a
// "DgnLinkNode" document with the node's "NodeData" (name, kind, handler,
// parent and children) and its "HandlerData" (the fields of its kind), kept
// as compressed UTF-16 text. The node kinds are files, models, regions, PDF
// regions, Excel sheets, Word headings and regions and web addresses;
// handlers this system does not know keep their data as text.
#pragma once

#include <vector>

#include "elements/DgLinkNodes.h"
#include "OdString.h"

// Kinds beyond the folder, by the code their nodes answer.
enum OdDgLinkNodeKind
{
  kDgLinkUnknown = 0,
  kDgLinkFolder = 1,
  kDgLinkFile = 2,
  kDgLinkModel = 3,
  kDgLinkRegion = 4,
  kDgLinkPdfRegion = 5,
  kDgLinkExcelSheet = 6,
  kDgLinkWordHeading = 7,
  kDgLinkWordRegion = 8,
  kDgLinkUrl = 9
};

// A node whose handler this system does not know: its handler name and the
// text of its handler data go back as they came.
class OdDgUnknownLinkNode : public OdDgLinkNode
{
public:
  int getType() const override { return kDgLinkUnknown; }
  OdDgLinkNodePtr copy() const override { return std::make_shared<OdDgUnknownLinkNode>(*this); }
  bool isValid() const { return m_valid; }
  void setValid(bool valid) { m_valid = valid; }
  bool getValidFlag() const override { return m_valid; }
  void setValidFlag(bool valid) { m_valid = valid; }
  OdString getHandlerName() const { return m_handlerName; }
  void setHandlerName(const OdString& name) { m_handlerName = name; }
  OdString getHandler() const { return m_handlerName; }
  void setHandler(const OdString& name) { m_handlerName = name; }
  OdString getHandlerData() const { return m_handlerData; }
  void setHandlerData(const OdString& data) { m_handlerData = data; }

private:
  bool m_valid = true;
  OdString m_handlerName;
  OdString m_handlerData;
};

// A link to a file; the base of every kind that targets one.
class OdDgFileLinkNode : public OdDgLinkNode
{
public:
  int getType() const override { return kDgLinkFile; }
  OdDgLinkNodePtr copy() const override { return std::make_shared<OdDgFileLinkNode>(*this); }
  bool isValid() const { return m_valid; }
  void setValid(bool valid) { m_valid = valid; }
  bool getValidFlag() const override { return m_valid; }
  void setValidFlag(bool valid) { m_valid = valid; }
  OdString getFileName() const { return m_fileName; }
  void setFileName(const OdString& name) { m_fileName = name; }
  OdString getFullPath() const { return m_fullPath; }
  void setFullPath(const OdString& path) { m_fullPath = path; }
  bool isRelative() const { return m_relative; }
  void setRelative(bool relative) { m_relative = relative; }
  bool isRelativePath() const { return m_relative; }
  void setRelativePath(bool relative) { m_relative = relative; }

private:
  bool m_valid = true;
  bool m_relative = false;
  OdString m_fileName;
  OdString m_fullPath;
};

class OdDgModelLinkNode : public OdDgFileLinkNode
{
public:
  int getType() const override { return kDgLinkModel; }
  OdDgLinkNodePtr copy() const override { return std::make_shared<OdDgModelLinkNode>(*this); }
  OdString getModelName() const { return m_modelName; }
  void setModelName(const OdString& name) { m_modelName = name; }
  // The type as text and as code (1 "Design", 2 "Sheet", 0 another text).
  OdString getModelTypeName() const { return m_typeName; }
  void setModelTypeName(const OdString& name) { m_typeName = name; }
  OdString getModelTypeText() const { return m_typeName; }
  void setModelTypeText(const OdString& text) { m_typeName = text; }
  OdUInt32 getModelType() const { return m_type; }
  void setModelType(OdUInt32 type) { m_type = type; }

private:
  OdString m_modelName;
  OdString m_typeName;
  OdUInt32 m_type = 0;
};

class OdDgRegionLinkNode : public OdDgFileLinkNode
{
public:
  int getType() const override { return kDgLinkRegion; }
  OdDgLinkNodePtr copy() const override { return std::make_shared<OdDgRegionLinkNode>(*this); }
  OdString getModelName() const { return m_modelName; }
  void setModelName(const OdString& name) { m_modelName = name; }
  OdString getRegionName() const { return m_regionName; }
  void setRegionName(const OdString& name) { m_regionName = name; }
  // 1 "Refernce" (as files spell it), 2 "View", 0 another text.
  OdString getRegionTypeName() const { return m_typeName; }
  void setRegionTypeName(const OdString& name) { m_typeName = name; }
  OdString getRegionTypeText() const { return m_typeName; }
  void setRegionTypeText(const OdString& text) { m_typeName = text; }
  OdUInt32 getRegionType() const { return m_type; }
  void setRegionType(OdUInt32 type) { m_type = type; }

private:
  OdString m_modelName;
  OdString m_regionName;
  OdString m_typeName;
  OdUInt32 m_type = 0;
};

// A region of a PDF or Word document: its name, its type (1 "Bookmark",
// 2 "Heading", 0 another text) and its sequence number.
struct OdDgDocumentRegionInfo
{
  OdUInt32 type = 0;
  OdString regionName;
  OdString regionTypeName;
  OdUInt32 sequenceNumber = 0;
  OdUInt32 headingStyle = 0; // Word headings only

  OdUInt32 getRegionType() const { return type; }
  void setRegionType(OdUInt32 value) { type = value; }
  OdString getRegionName() const { return regionName; }
  void setRegionName(const OdString& name) { regionName = name; }
  OdString getRegionTypeText() const { return regionTypeName; }
  void setRegionTypeText(const OdString& text) { regionTypeName = text; }
  OdUInt32 getSequenceNumber() const { return sequenceNumber; }
  void setSequenceNumber(OdUInt32 value) { sequenceNumber = value; }
  OdUInt32 getHeadingStyle() const { return headingStyle; }
  void setHeadingStyle(OdUInt32 value) { headingStyle = value; }
};
typedef OdDgDocumentRegionInfo OdDgPdfRegionInfo;
typedef OdDgDocumentRegionInfo OdDgWordHeadingInfo;

// The region records of a PDF region or Word heading link, in stored order:
// a record past the end reads empty, and setting or removing one past the
// end does nothing.
class OdDgDocumentRegionList
{
public:
  OdUInt32 count() const { return static_cast<OdUInt32>(m_infos.size()); }
  OdDgDocumentRegionInfo at(OdUInt32 index) const
  {
    return index < m_infos.size() ? m_infos[index] : OdDgDocumentRegionInfo();
  }
  void add(const OdDgDocumentRegionInfo& info) { m_infos.push_back(info); }
  void set(OdUInt32 index, const OdDgDocumentRegionInfo& info)
  {
    if (index < m_infos.size())
      m_infos[index] = info;
  }
  void remove(OdUInt32 index)
  {
    if (index < m_infos.size())
      m_infos.erase(m_infos.begin() + index);
  }

private:
  std::vector<OdDgDocumentRegionInfo> m_infos;
};

class OdDgPdfRegionLinkNode : public OdDgFileLinkNode
{
public:
  int getType() const override { return kDgLinkPdfRegion; }
  OdDgLinkNodePtr copy() const override { return std::make_shared<OdDgPdfRegionLinkNode>(*this); }
  OdUInt32 getRegionInfoCount() const { return m_infos.count(); }
  OdDgDocumentRegionInfo getRegionInfo(OdUInt32 index) const { return m_infos.at(index); }
  void addRegionInfo(const OdDgDocumentRegionInfo& info) { m_infos.add(info); }
  OdUInt32 getRegionCount() const { return m_infos.count(); }
  OdDgPdfRegionInfo getRegion(OdUInt32 index) const { return m_infos.at(index); }
  void addRegion(const OdDgPdfRegionInfo& info) { m_infos.add(info); }
  void setRegion(OdUInt32 index, const OdDgPdfRegionInfo& info) { m_infos.set(index, info); }
  void removeRegion(OdUInt32 index) { m_infos.remove(index); }

private:
  OdDgDocumentRegionList m_infos;
};

class OdDgExcelSheetLinkNode : public OdDgFileLinkNode
{
public:
  int getType() const override { return kDgLinkExcelSheet; }
  OdDgLinkNodePtr copy() const override { return std::make_shared<OdDgExcelSheetLinkNode>(*this); }
  OdString getSheetName() const { return m_sheet; }
  void setSheetName(const OdString& name) { m_sheet = name; }

private:
  OdString m_sheet;
};

class OdDgWordHeadingLinkNode : public OdDgFileLinkNode
{
public:
  int getType() const override { return kDgLinkWordHeading; }
  OdDgLinkNodePtr copy() const override { return std::make_shared<OdDgWordHeadingLinkNode>(*this); }
  OdUInt32 getHeadingInfoCount() const { return m_infos.count(); }
  OdDgDocumentRegionInfo getHeadingInfo(OdUInt32 index) const { return m_infos.at(index); }
  void addHeadingInfo(const OdDgDocumentRegionInfo& info) { m_infos.add(info); }
  OdUInt32 getHeadingCount() const { return m_infos.count(); }
  OdDgWordHeadingInfo getHeading(OdUInt32 index) const { return m_infos.at(index); }
  void addHeading(const OdDgWordHeadingInfo& info) { m_infos.add(info); }
  void setHeading(OdUInt32 index, const OdDgWordHeadingInfo& info) { m_infos.set(index, info); }
  void removeHeading(OdUInt32 index) { m_infos.remove(index); }

private:
  OdDgDocumentRegionList m_infos;
};

class OdDgWordRegionLinkNode : public OdDgFileLinkNode
{
public:
  int getType() const override { return kDgLinkWordRegion; }
  OdDgLinkNodePtr copy() const override { return std::make_shared<OdDgWordRegionLinkNode>(*this); }
  OdString getRegionName() const { return m_regionName; }
  void setRegionName(const OdString& name) { m_regionName = name; }
  OdString getRegionTypeName() const { return m_typeName; }
  void setRegionTypeName(const OdString& name) { m_typeName = name; }
  OdString getRegionTypeText() const { return m_typeName; }
  void setRegionTypeText(const OdString& text) { m_typeName = text; }
  OdUInt32 getRegionType() const { return m_type; }
  void setRegionType(OdUInt32 type) { m_type = type; }

private:
  OdString m_regionName;
  OdString m_typeName;
  OdUInt32 m_type = 0;
};

// Folders are always valid; other kinds answer their flag.
bool odDgLinkNodeIsValid(const OdDgLinkNode& node);

// The handler names of the kinds ("LinkFolder", "FileLink", ...); 0 for a
// name this system does not know (compared exactly).
int linkTypeFromHandler(const OdString& handler);
OdString handlerFromLinkType(int type);
// The element inside "HandlerData" that holds a kind's fields ("RegionLink"
// serves regions, Excel sheets and Word regions); empty for folders and
// unknown kinds.
OdString handlerElementFromLinkType(int type);

// The "Moniker" text of a file target and back.
OdString buildMoniker(const OdString& fileName, const OdString& fullPath, bool relative);
void parseMoniker(const OdString& moniker, OdString& fileName, OdString& fullPath, bool& relative);

// One link-node document: the node, its parent's X-attribute id and its
// children's.
struct OdDgLinkNodeDocument
{
  OdDgLinkNodePtr node = std::make_shared<OdDgUnknownLinkNode>();
  OdInt32 parentId = 0;
  std::vector<OdInt32> childIds;
  // What newer writers add and this system does not interpret (sheet
  // numbering settings in "NodeData", user data after "HandlerData", the
  // version in the data element's namespace): kept as read and written
  // back, so a read and written node loses nothing. Empty for new nodes.
  OdString extraNodeData;
  OdString extraRoot;
  OdString dataNamespace;
};

// Fills `doc` from the XML text; false only when the text does not parse
// (then nothing changes). A "NodeData" without "Name", "ParentAttrID" or
// "Handler" builds no node: the node held stays.
bool readLinkNodeXml(const OdString& text, OdDgLinkNodeDocument& doc);
// The document of the node as text (four-space indents, "\r\n" at the
// end); empty without a node.
OdString writeLinkNodeXml(const OdDgLinkNodeDocument& doc);

// The codec of link-node X-attribute data: compressed UTF-16 XML text in
// the XML X-attribute form. Without a parent id a node is written with
// parent 0.
class OdDgLinkNodeXmlCodec : public OdDgLinkNodeXAttributeCodec
{
public:
  bool decode(const OdDgByteArray& data, OdDgLinkNodePtr& node, std::vector<OdInt32>& childIds) const override;
  OdDgByteArray encode(const OdDgLinkNode& node, const std::vector<OdInt32>& childIds) const override;
  bool decodeWithParent(const OdDgByteArray& data, OdDgLinkNodePtr& node, OdInt32& parentId,
                        std::vector<OdInt32>& childIds) const override;
  OdDgByteArray encodeWithParent(const OdDgLinkNode& node, OdInt32 parentId,
                                 const std::vector<OdInt32>& childIds) const override;
};
// The one codec instance; the module installs it
// (odDgSetLinkNodeXAttributeCodec).
const OdDgLinkNodeXAttributeCodec& odDgLinkNodeXmlCodec();
