#include "extensions/DgXAttributesRelationship.h"
#include "extensions/DgXAttributeBytes.h"

#include <string>

#include "OdByteReader.h"
#include "OdError.h"

RX_NO_CONS_DEFINE_MEMBERS(OdDgRelationshipNode, OdRxObject)
RX_CONS_DEFINE_MEMBERS(OdDgRelationshipProxyNode, OdDgRelationshipNode, OdDgRelationshipProxyNode)
RX_CONS_DEFINE_MEMBERS(OdDgRelationshipElementIdNode, OdDgRelationshipNode, OdDgRelationshipElementIdNode)
RX_CONS_DEFINE_MEMBERS(OdDgRelationshipElementIdExtNode, OdDgRelationshipNode, OdDgRelationshipElementIdExtNode)
RX_CONS_DEFINE_MEMBERS(OdDgRelationshipFarElementIdNode, OdDgRelationshipNode, OdDgRelationshipFarElementIdNode)
RX_CONS_DEFINE_MEMBERS(OdDgRelationshipFarElementIdExtNode, OdDgRelationshipNode,
                       OdDgRelationshipFarElementIdExtNode)
RX_CONS_DEFINE_MEMBERS(OdDgECRelationshipXAttribute, OdDgXAttribute, OdDgECRelationshipXAttribute)

namespace
{
typedef std::vector<OdUInt8> Bytes;

void put8(Bytes& out, OdUInt8 v)
{
  out.push_back(v);
}

void writeText(Bytes& out, const OdString& text)
{
  for (int i = 0; i < text.getLength(); ++i)
    dgxattr::putU16(out, static_cast<OdUInt16>(static_cast<OdUInt32>(text.getAt(i)) & 0xFFFFu));
  dgxattr::putU16(out, 0);
}

// Units up to a zero unit or the end of the data; true when a zero unit
// ended the text.
bool readText(OdByteReader& r, OdString& text)
{
  std::wstring units;
  bool closed = false;
  while (!r.atEnd())
  {
    const OdUInt16 unit = r.readU16();
    if (!unit)
    {
      closed = true;
      break;
    }
    units.push_back(static_cast<wchar_t>(unit));
  }
  text = OdString(units);
  return closed;
}

constexpr OdUInt64 kMarkerMinus2 = 0xFFFFFFFFFFFFFFFEull;
constexpr OdUInt64 kMarkerMinus3 = 0xFFFFFFFFFFFFFFFDull;

struct KindBytes
{
  OdUInt8 wide;
  OdUInt8 compactBit;
};
// By node type 1 to 4.
const KindBytes kKinds[5] = {{0, 0}, {0x05, 0x10}, {0x27, 0x40}, {0x94, 0x40}, {0x20, 0x40}};

int nodeTypeOf(OdUInt8 kind)
{
  for (int t = 1; t <= 4; ++t)
    if (kind == kKinds[t].wide || kind == (kKinds[t].wide | kKinds[t].compactBit))
      return t;
  return 0;
}
} // namespace

void OdDgRelationshipNode::setFormFlags(OdUInt16 flags)
{
  m_textForm = (flags & 0x80) == 0;
  m_secondTextPresent = (flags & 0x08) != 0;
  m_valuePresent = (flags & 0x02) != 0;
}

OdDgRelationshipNodePtr OdDgRelationshipNode::createNode(OdUInt32 nodeType, OdUInt16 flags)
{
  OdDgRelationshipNodePtr node;
  switch (nodeType)
  {
  case 0: node = OdDgRelationshipProxyNode::createObject(); break;
  case 1: node = OdDgRelationshipElementIdNode::createObject(); break;
  case 2: node = OdDgRelationshipElementIdExtNode::createObject(); break;
  case 3: node = OdDgRelationshipFarElementIdNode::createObject(); break;
  case 4: node = OdDgRelationshipFarElementIdExtNode::createObject(); break;
  default: return OdDgRelationshipNodePtr();
  }
  if (nodeType != 0)
    node->setFormFlags(flags);
  return node;
}

OdDgRelationshipNodePtr OdDgRelationshipNode::createNodeFromData(OdUInt16 flags, const Bytes& bytes,
                                                                 bool trailingAllowed)
{
  if (bytes.empty())
    return OdDgRelationshipNodePtr();
  const int type = nodeTypeOf(bytes[0]);
  if (type)
  {
    OdDgRelationshipNodePtr node = createNode(static_cast<OdUInt32>(type), flags);
    if (node->setBinaryData(bytes, flags, trailingAllowed))
      return node;
  }
  OdSmartPtr<OdDgRelationshipProxyNode> proxy = OdDgRelationshipProxyNode::createObject();
  proxy->setBinaryData(bytes, flags, trailingAllowed);
  proxy->setNodeCount(1);
  return proxy;
}

bool OdDgRelationshipIdNodeBase::setBinaryData(const Bytes& bytes, OdUInt16 flags, bool trailingAllowed)
{
  setFormFlags(flags);
  if ((flags & 0x80) && !(flags & 0x08))
    return false;
  try
  {
    OdByteReader r(bytes.data(), bytes.size());
    const int type = static_cast<int>(getNodeType());
    const OdUInt8 kind = r.readU8();
    const bool compact = (kind & kKinds[type].compactBit) != 0;
    // A 4-byte id widens without its sign: every id the writer puts in the
    // short form comes back unchanged.
    auto id = [&]() -> OdUInt64 { return compact ? OdUInt64(r.readU32()) : r.readU64(); };
    auto marker = [&](OdUInt64 expected) { return r.readU64() == expected; };
    OdUInt64 ids[2] = {0, 0};
    OdUInt32 extra[2] = {0, 0};
    switch (type)
    {
    case 1:
      ids[0] = id();
      break;
    case 2:
      if (!marker(kMarkerMinus2))
        return false;
      extra[0] = r.readU32();
      ids[0] = id();
      break;
    case 3:
      ids[0] = id();
      if (!marker(kMarkerMinus2))
        return false;
      extra[0] = r.readU32();
      ids[1] = id();
      break;
    default:
      if (!marker(kMarkerMinus3))
        return false;
      extra[0] = r.readU32();
      ids[0] = id();
      if (!marker(kMarkerMinus2) || r.readU8() != 0x36)
        return false;
      extra[1] = r.readU32();
      ids[1] = id();
      break;
    }
    OdString first, second, numberText;
    OdUInt32 number = 0;
    OdUInt64 value = 0;
    bool closed = false;
    if (flags & 0x80)
    {
      if (r.readU8() != 0xFF || r.readU8() != 0x56)
        return false;
      number = r.readU32();
      if (flags & 0x02)
        value = r.readU64();
      closed = readText(r, numberText);
    }
    else
    {
      closed = readText(r, first);
      if (flags & 0x02)
        value = r.readU64();
      if (flags & 0x08)
        closed = readText(r, second);
    }
    if (!closed || (!trailingAllowed && !r.atEnd()))
      return false;
    m_compact = compact;
    m_ids[0] = ids[0];
    m_ids[1] = ids[1];
    m_extra[0] = extra[0];
    m_extra[1] = extra[1];
    m_firstText = first;
    m_secondText = second;
    m_number = number;
    m_value = value;
    m_numberText = numberText;
    return true;
  }
  catch (const OdError&)
  {
    return false;
  }
}

Bytes OdDgRelationshipIdNodeBase::getBinaryData(OdUInt16 flags) const
{
  const int type = static_cast<int>(getNodeType());
  const bool fits = m_ids[0] <= 0xFFFFFFFFu && (type < 3 || m_ids[1] <= 0xFFFFFFFFu);
  const bool compact = m_compact && fits;
  Bytes out;
  put8(out, static_cast<OdUInt8>(kKinds[type].wide | (compact ? kKinds[type].compactBit : 0)));
  auto id = [&](OdUInt64 v) {
    if (compact)
      dgxattr::putU32(out, static_cast<OdUInt32>(v));
    else
      dgxattr::putU64(out, v);
  };
  switch (type)
  {
  case 1:
    id(m_ids[0]);
    break;
  case 2:
    dgxattr::putU64(out, kMarkerMinus2);
    dgxattr::putU32(out, m_extra[0]);
    id(m_ids[0]);
    break;
  case 3:
    id(m_ids[0]);
    dgxattr::putU64(out, kMarkerMinus2);
    dgxattr::putU32(out, m_extra[0]);
    id(m_ids[1]);
    break;
  default:
    dgxattr::putU64(out, kMarkerMinus3);
    dgxattr::putU32(out, m_extra[0]);
    id(m_ids[0]);
    dgxattr::putU64(out, kMarkerMinus2);
    put8(out, 0x36);
    dgxattr::putU32(out, m_extra[1]);
    id(m_ids[1]);
    break;
  }
  if (flags & 0x80)
  {
    put8(out, 0xFF);
    put8(out, 0x56);
    dgxattr::putU32(out, m_number);
    if (flags & 0x02)
      dgxattr::putU64(out, m_value);
    writeText(out, m_numberText);
  }
  else
  {
    writeText(out, m_firstText);
    if (flags & 0x02)
      dgxattr::putU64(out, m_value);
    if (flags & 0x08)
      writeText(out, m_secondText);
  }
  return out;
}

// ---------------------------------------------------------------------------

OdDgECRelationshipXAttribute::OdDgECRelationshipXAttribute()
{
  setClassValue(kHandlerId);
  writeData();
}

void OdDgECRelationshipXAttribute::setBit(OdUInt16 mask, bool on)
{
  setFlags(static_cast<OdUInt16>(on ? (m_flags | mask) : (m_flags & ~mask)));
}

void OdDgECRelationshipXAttribute::setFlags(OdUInt16 flags)
{
  m_flags = flags;
  writeData();
}
void OdDgECRelationshipXAttribute::setHeaderCode(OdUInt32 code)
{
  m_headerCode = code;
  writeData();
}
void OdDgECRelationshipXAttribute::setFirstText(const OdString& text)
{
  m_texts[0] = text;
  writeData();
}
void OdDgECRelationshipXAttribute::setSecondText(const OdString& text)
{
  m_texts[1] = text;
  writeData();
}
void OdDgECRelationshipXAttribute::setThirdText(const OdString& text)
{
  m_texts[2] = text;
  writeData();
}
void OdDgECRelationshipXAttribute::setFirstNumber(OdUInt32 n)
{
  m_numbers[0] = n;
  writeData();
}
void OdDgECRelationshipXAttribute::setSecondNumber(OdUInt32 n)
{
  m_numbers[1] = n;
  writeData();
}
void OdDgECRelationshipXAttribute::setHeaderValue(OdUInt64 value)
{
  m_headerValue = value;
  writeData();
}
void OdDgECRelationshipXAttribute::setHeaderFlag(bool on)
{
  m_headerFlag = on;
  writeData();
}

OdDgRelationshipNodePtr OdDgECRelationshipXAttribute::getNode(OdUInt32 index) const
{
  return index < m_nodes.size() ? m_nodes[index] : OdDgRelationshipNodePtr();
}

void OdDgECRelationshipXAttribute::setNode(OdUInt32 index, const OdDgRelationshipNodePtr& node)
{
  if (index >= m_nodes.size() || node.isNull())
    return;
  m_nodes[index] = node;
  writeData();
}

void OdDgECRelationshipXAttribute::addNode(const OdDgRelationshipNodePtr& node)
{
  if (node.isNull())
    return;
  m_nodes.push_back(node);
  writeData();
}

void OdDgECRelationshipXAttribute::deleteNode(OdUInt32 index)
{
  if (index >= m_nodes.size())
    return;
  m_nodes.erase(m_nodes.begin() + index);
  writeData();
}

Bytes OdDgECRelationshipXAttribute::compose() const
{
  OdUInt32 count = static_cast<OdUInt32>(m_nodes.size());
  if (count == 1 && m_nodes[0]->getNodeType() == 0)
    count = static_cast<const OdDgRelationshipProxyNode&>(*m_nodes[0]).getNodeCount();
  Bytes out;
  dgxattr::putU32(out, count);
  dgxattr::putU16(out, m_flags);
  dgxattr::putU32(out, m_headerCode);
  if (m_headerCode == 0)
  {
    dgxattr::putU32(out, 0x01010000);
    writeText(out, m_texts[0]);
    dgxattr::putU32(out, m_numbers[0]);
    dgxattr::putU32(out, m_numbers[1]);
    if (m_flags & 0x04)
    {
      if (m_headerValue <= 0xFFFFFFFFu)
      {
        put8(out, 0x15);
        dgxattr::putU32(out, static_cast<OdUInt32>(m_headerValue));
      }
      else
      {
        put8(out, 0x05);
        dgxattr::putU64(out, m_headerValue);
      }
    }
    writeText(out, m_texts[1]);
    put8(out, m_headerFlag ? 0xFF : 0x01);
    writeText(out, m_texts[2]);
  }
  for (const OdDgRelationshipNodePtr& node : m_nodes)
  {
    const Bytes b = node->getBinaryData(m_flags);
    if (m_flags & 0x10)
      dgxattr::putU32(out, static_cast<OdUInt32>(b.size() + 4));
    out.insert(out.end(), b.begin(), b.end());
  }
  return out;
}

void OdDgECRelationshipXAttribute::writeData()
{
  m_data = compose();
  m_readForm.clear();
}

void OdDgECRelationshipXAttribute::writeRawData(OdBinaryData& data) const
{
  if (!m_readable)
  {
    OdDgXAttribute::writeRawData(data);
    return;
  }
  const Bytes now = compose();
  copyOut(!m_readForm.empty() && now == m_readForm ? m_data : now, data);
}

void OdDgECRelationshipXAttribute::dataChanged()
{
  // Read into new values: data that end early leave the object as it was.
  m_readable = false;
  try
  {
    OdByteReader r(m_data.data(), m_data.size());
    const OdUInt32 count = r.readU32();
    const OdUInt16 flags = r.readU16();
    const OdUInt32 headerCode = r.readU32();
    OdString texts[3] = {m_texts[0], m_texts[1], m_texts[2]};
    OdUInt32 numbers[2] = {m_numbers[0], m_numbers[1]};
    OdUInt64 headerValue = m_headerValue;
    bool headerFlag = m_headerFlag;
    if (headerCode == 0)
    {
      r.skip(4);
      readText(r, texts[0]);
      numbers[0] = r.readU32();
      numbers[1] = r.readU32();
      if (flags & 0x04)
      {
        // The 4-byte form widens without its sign, as the writer means it.
        const OdUInt8 tag = r.readU8();
        headerValue = (tag & 0x10) ? OdUInt64(r.readU32()) : r.readU64();
      }
      readText(r, texts[1]);
      headerFlag = r.readU8() != 0x01;
      readText(r, texts[2]);
    }
    std::vector<OdDgRelationshipNodePtr> nodes;
    if (count == 1 || (count > 1 && (flags & 0x10)))
    {
      if (flags & 0x10)
        r.requireCount(count, 4);
      for (OdUInt32 i = 0; i < count; ++i)
      {
        std::size_t n = r.remaining();
        if (flags & 0x10)
        {
          const OdUInt32 size = r.readU32();
          // A size below its own 4 bytes announces nothing readable.
          if (size < 4)
            throw OdError(eInvalidInput);
          n = size - 4;
        }
        r.requireCount(n, 1);
        const Bytes block(r.current(), r.current() + n);
        r.skip(n);
        if (OdDgRelationshipNodePtr node = OdDgRelationshipNode::createNodeFromData(flags, block, false))
          nodes.push_back(node);
      }
    }
    else if (count > 1)
    {
      // Without sizes a node's length is known only by reading it. Any node
      // that does not read, or a block that runs out before the count, keeps
      // the whole block as one proxy.
      const Bytes block(r.current(), r.current() + r.remaining());
      std::size_t at = 0;
      bool whole = true;
      for (OdUInt32 i = 0; i < count && whole; ++i)
      {
        const Bytes rest(block.begin() + static_cast<std::ptrdiff_t>(at), block.end());
        OdDgRelationshipNodePtr node = OdDgRelationshipNode::createNodeFromData(flags, rest, true);
        if (node.isNull() || node->getNodeType() == 0)
        {
          whole = false;
          break;
        }
        nodes.push_back(node);
        at += node->getBinaryData(flags).size();
        if (at > block.size() || (at == block.size() && i + 1 < count))
          whole = false;
      }
      // Bytes after the last node would be lost on writing: they too keep
      // the block whole.
      if (whole && at != block.size())
        whole = false;
      if (!whole)
      {
        OdSmartPtr<OdDgRelationshipProxyNode> proxy = OdDgRelationshipProxyNode::createObject();
        proxy->setBinaryData(block, flags, true);
        proxy->setNodeCount(count);
        nodes.assign(1, proxy);
      }
    }
    m_flags = flags;
    m_headerCode = headerCode;
    for (int i = 0; i < 3; ++i)
      m_texts[i] = texts[i];
    m_numbers[0] = numbers[0];
    m_numbers[1] = numbers[1];
    m_headerValue = headerValue;
    m_headerFlag = headerFlag;
    m_nodes.swap(nodes);
    m_readable = true;
    m_readForm = compose();
  }
  catch (const OdError&)
  {
  }
}
