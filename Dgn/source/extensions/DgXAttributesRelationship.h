// EC relationship X-attributes (0x5716/1): a short header of texts and
// numbers and a list of nodes, each naming one element by its id or, for an
// element reached through another file, by a pair of ids. Nodes that no
// kind reads are kept as proxies holding their bytes, so such data goes back
// unchanged.
//
// The owner's flags decide every node's form: bit 1 every node carries an
// 8-byte value, bit 2 the header carries a value, bit 3 text-form nodes
// carry a second text (and number-form nodes read only with it), bit 4
// every node is preceded by its size, bit 7 nodes use the number form.
#pragma once

#include <vector>

#include "extensions/DgExtensionClasses.h"
#include "extensions/DgExtensionBase.h"

class OdDgRelationshipNode;
typedef OdSmartPtr<OdDgRelationshipNode> OdDgRelationshipNodePtr;

class OdDgRelationshipNode : public OdDgExtensionObject
{
  RX_DECLARE_MEMBERS(OdDgRelationshipNode);

public:
  // 0 proxy, 1 element id, 2 element id with a number, 3 far element id,
  // 4 far element id with numbers.
  virtual OdUInt32 getNodeType() const = 0;
  virtual std::vector<OdUInt8> getBinaryData(OdUInt16 flags) const = 0;
  // False when the bytes are not a node of this kind under the flags.
  virtual bool setBinaryData(const std::vector<OdUInt8>& bytes, OdUInt16 flags, bool trailingAllowed) = 0;

  virtual bool isTextForm() const { return m_textForm; }
  virtual bool hasSecondText() const { return m_secondTextPresent; }
  virtual bool isNumberForm() const { return !m_textForm; }
  virtual bool hasValue() const { return m_valuePresent; }
  virtual bool getCompactIds() const { return m_compact; }
  virtual void setCompactIds(bool on) { m_compact = on; }
  virtual OdString getFirstText() const { return m_firstText; }
  virtual void setFirstText(const OdString& text) { m_firstText = text; }
  virtual OdString getSecondText() const { return m_secondText; }
  virtual void setSecondText(const OdString& text) { m_secondText = text; }
  virtual OdUInt32 getNumber() const { return m_number; }
  virtual void setNumber(OdUInt32 number) { m_number = number; }
  virtual OdUInt64 getValue() const { return m_value; }
  virtual void setValue(OdUInt64 value) { m_value = value; }
  virtual OdString getNumberText() const { return m_numberText; }
  virtual void setNumberText(const OdString& text) { m_numberText = text; }
  void setFormFlags(OdUInt16 flags);

  // A node read from the bytes: the kind their first byte names, or a
  // proxy holding them (node count 1) when they are no such node. Null for
  // no bytes.
  static OdDgRelationshipNodePtr createNodeFromData(OdUInt16 flags, const std::vector<OdUInt8>& bytes,
                                                    bool trailingAllowed);
  // An empty node of the type (null past 4), its form from the flags.
  static OdDgRelationshipNodePtr createNode(OdUInt32 nodeType, OdUInt16 flags);

protected:
  bool m_textForm = true;
  bool m_secondTextPresent = false;
  bool m_valuePresent = false;
  bool m_compact = true;
  OdString m_firstText;
  OdString m_secondText;
  OdUInt32 m_number = 0;
  OdUInt64 m_value = 0;
  OdString m_numberText;
};

class OdDgRelationshipProxyNode : public OdDgRelationshipNode
{
  RX_DECLARE_MEMBERS(OdDgRelationshipProxyNode);

public:
  OdUInt32 getNodeType() const override { return 0; }
  std::vector<OdUInt8> getBinaryData(OdUInt16) const override { return m_bytes; }
  bool setBinaryData(const std::vector<OdUInt8>& bytes, OdUInt16, bool) override
  {
    m_bytes = bytes;
    return true;
  }
  bool isTextForm() const override { return false; }
  bool hasSecondText() const override { return false; }
  bool isNumberForm() const override { return false; }
  bool hasValue() const override { return false; }
  bool getCompactIds() const override { return true; }
  void setCompactIds(bool) override {}
  OdString getFirstText() const override { return OdString(); }
  void setFirstText(const OdString&) override {}
  OdString getSecondText() const override { return OdString(); }
  void setSecondText(const OdString&) override {}
  OdUInt32 getNumber() const override { return 0; }
  void setNumber(OdUInt32) override {}
  OdUInt64 getValue() const override { return 0; }
  void setValue(OdUInt64) override {}
  OdString getNumberText() const override { return OdString(); }
  void setNumberText(const OdString&) override {}
  // How many nodes the held bytes stand for.
  OdUInt32 getNodeCount() const { return m_count; }
  void setNodeCount(OdUInt32 count) { m_count = count; }

private:
  OdUInt32 m_count = 0;
  std::vector<OdUInt8> m_bytes;
};

// The shared reading and writing of the four id kinds: a kind byte whose
// compact bit selects 4-byte ids, the kind's ids, numbers and markers, then
// the tail the flags choose.
class OdDgRelationshipIdNodeBase : public OdDgRelationshipNode
{
public:
  std::vector<OdUInt8> getBinaryData(OdUInt16 flags) const override;
  bool setBinaryData(const std::vector<OdUInt8>& bytes, OdUInt16 flags, bool trailingAllowed) override;

protected:
  OdUInt64 m_ids[2] = {0, 0};
  OdUInt32 m_extra[2] = {0, 0};
};

class OdDgRelationshipElementIdNode : public OdDgRelationshipIdNodeBase
{
  RX_DECLARE_MEMBERS(OdDgRelationshipElementIdNode);

public:
  OdUInt32 getNodeType() const override { return 1; }
  OdUInt64 getElementId() const { return m_ids[0]; }
  void setElementId(OdUInt64 id) { m_ids[0] = id; }
};

class OdDgRelationshipElementIdExtNode : public OdDgRelationshipIdNodeBase
{
  RX_DECLARE_MEMBERS(OdDgRelationshipElementIdExtNode);

public:
  OdUInt32 getNodeType() const override { return 2; }
  OdUInt32 getExtraNumber() const { return m_extra[0]; }
  void setExtraNumber(OdUInt32 n) { m_extra[0] = n; }
  OdUInt64 getElementId() const { return m_ids[0]; }
  void setElementId(OdUInt64 id) { m_ids[0] = id; }
};

class OdDgRelationshipFarElementIdNode : public OdDgRelationshipIdNodeBase
{
  RX_DECLARE_MEMBERS(OdDgRelationshipFarElementIdNode);

public:
  OdUInt32 getNodeType() const override { return 3; }
  OdUInt64 getFirstId() const { return m_ids[0]; }
  void setFirstId(OdUInt64 id) { m_ids[0] = id; }
  OdUInt32 getExtraNumber() const { return m_extra[0]; }
  void setExtraNumber(OdUInt32 n) { m_extra[0] = n; }
  OdUInt64 getSecondId() const { return m_ids[1]; }
  void setSecondId(OdUInt64 id) { m_ids[1] = id; }
};

class OdDgRelationshipFarElementIdExtNode : public OdDgRelationshipIdNodeBase
{
  RX_DECLARE_MEMBERS(OdDgRelationshipFarElementIdExtNode);

public:
  OdUInt32 getNodeType() const override { return 4; }
  OdUInt32 getFirstExtraNumber() const { return m_extra[0]; }
  void setFirstExtraNumber(OdUInt32 n) { m_extra[0] = n; }
  OdUInt64 getFirstId() const { return m_ids[0]; }
  void setFirstId(OdUInt64 id) { m_ids[0] = id; }
  OdUInt32 getSecondExtraNumber() const { return m_extra[1]; }
  void setSecondExtraNumber(OdUInt32 n) { m_extra[1] = n; }
  OdUInt64 getSecondId() const { return m_ids[1]; }
  void setSecondId(OdUInt64 id) { m_ids[1] = id; }
};

class OdDgECRelationshipXAttribute : public OdDgXAttribute
{
  RX_DECLARE_MEMBERS(OdDgECRelationshipXAttribute);

public:
  static constexpr OdUInt32 kHandlerId = 0x57160001;
  OdDgECRelationshipXAttribute();

  OdUInt16 getFlags() const { return m_flags; }
  void setFlags(OdUInt16 flags);
  bool getNumberForm() const { return (m_flags & 0x80) != 0; }
  void setNumberForm(bool on) { setBit(0x80, on); }
  bool getNodeSizes() const { return (m_flags & 0x10) != 0; }
  void setNodeSizes(bool on) { setBit(0x10, on); }
  bool getHasHeaderValue() const { return (m_flags & 0x04) != 0; }
  void setHasHeaderValue(bool on) { setBit(0x04, on); }
  bool getNodesHaveValue() const { return (m_flags & 0x02) != 0; }
  void setNodesHaveValue(bool on) { setBit(0x02, on); }
  bool getNodesHaveSecondText() const { return (m_flags & 0x08) != 0; }
  void setNodesHaveSecondText(bool on) { setBit(0x08, on); }

  // 0: the stored form carries the whole header; any other value: none.
  OdUInt32 getHeaderCode() const { return m_headerCode; }
  void setHeaderCode(OdUInt32 code);
  OdString getFirstText() const { return m_texts[0]; }
  void setFirstText(const OdString& text);
  OdUInt32 getFirstNumber() const { return m_numbers[0]; }
  void setFirstNumber(OdUInt32 n);
  OdUInt32 getSecondNumber() const { return m_numbers[1]; }
  void setSecondNumber(OdUInt32 n);
  OdUInt64 getHeaderValue() const { return m_headerValue; }
  void setHeaderValue(OdUInt64 value);
  OdString getSecondText() const { return m_texts[1]; }
  void setSecondText(const OdString& text);
  bool getHeaderFlag() const { return m_headerFlag; }
  void setHeaderFlag(bool on);
  OdString getThirdText() const { return m_texts[2]; }
  void setThirdText(const OdString& text);

  OdUInt32 getNodeCount() const { return static_cast<OdUInt32>(m_nodes.size()); }
  // The node itself (shared); null past the end.
  OdDgRelationshipNodePtr getNode(OdUInt32 index) const;
  void setNode(OdUInt32 index, const OdDgRelationshipNodePtr& node);
  void addNode(const OdDgRelationshipNodePtr& node);
  void deleteNode(OdUInt32 index);
  // Writes the stored form again, after nodes were changed through getNode.
  void writeData();
  // The form of the header and nodes as they are now, so that a node
  // changed through getNode reaches the element; data that did not read go
  // back as they came, and an object unchanged since reading gives the bytes
  // it was read from.
  void writeRawData(OdBinaryData& data) const override;

  // Whether the stored data were read whole (a new object counts as read).
  bool isReadable() const { return m_readable; }

protected:
  void dataChanged() override;

private:
  void setBit(OdUInt16 mask, bool on);
  std::vector<OdUInt8> compose() const;
  OdUInt16 m_flags = 0;
  OdUInt32 m_headerCode = 0;
  OdString m_texts[3];
  OdUInt32 m_numbers[2] = {0, 0};
  OdUInt64 m_headerValue = 0;
  bool m_headerFlag = false;
  std::vector<OdDgRelationshipNodePtr> m_nodes;
  bool m_readable = true;
  // The form composed right after reading; empty once a setter has written
  // the stored bytes again.
  std::vector<OdUInt8> m_readForm;
};
typedef OdSmartPtr<OdDgECRelationshipXAttribute> OdDgECRelationshipXAttributePtr;
