/*
 * Converts template items between a tree of binary XML nodes and a flat list, where each item
 * holds a path of names and the values found there. Parsing walks the tree depth first and turns
 * each value's variant into a typed value; building does the reverse and gives each item its own
 * chain of nodes under the root. Colours take one more step, as their variant holds a byte blob
 * that the two blob functions read and write. Those two functions and setFromVariant must agree on
 * the blob's layout and on how its first two bytes select the colour kind.
 */
#include "levels/DgTemplateItems.h"

#include "OdByteReader.h"
#include "OdError.h"
#include "OdByteWriter.h"
#include "record/DgRecordBytes.h"

const wchar_t* const kDgElementParamsXAttributeName = L"Ustn_ElementParams";

namespace
{
typedef OdDgBinXMLVariantAccess Access;
typedef OdDgBECXMLVariant V;

// Lead at byte 0, form at 1, index at 2, RGB at 3 to 5, and two 32-bit values at 6 and 10. The
// name therefore starts at byte 14.
constexpr std::size_t kBlobFixedSize = 14;

void putU32(std::vector<OdUInt8>& out, std::size_t at, OdUInt32 v)
{
  OdByteWriter(out.data(), out.size()).u32At(at, v);
}

bool samePath(const OdDgTemplateItem& item, const std::vector<OdString>& path)
{
  // Equal counts first: the loop then indexes both paths within range.
  if (item.getPathCount() != path.size())
    return false;
  for (OdUInt32 i = 0; i < path.size(); ++i)
    if (item.getPathName(i) != path[i])
      return false;
  return true;
}

void parseNode(const OdDgBinXMLNode& node, std::vector<OdString>& path, std::vector<OdDgTemplateItem>& items)
{
  // The recursion shares one path, so each push needs its pop before the next sibling. Null
  // children are skipped ahead of the push to keep that balance. The name of the starting node
  // never enters the path.
  for (OdUInt32 i = 0; i < node.getChildCount(); ++i)
  {
    const OdDgBinXMLItemPtr child = node.getChild(i);
    if (!child)
      continue;
    path.push_back(child->getName());
    if (child->isNode())
      parseNode(static_cast<const OdDgBinXMLNode&>(*child), path, items);
    else
    {
      OdDgTemplateValue value;
      value.setFromVariant(static_cast<const OdDgBinXMLValue&>(*child).value());
      // The last item of that path takes the value.
      OdDgTemplateItem* target = nullptr;
      for (auto it = items.rbegin(); it != items.rend() && !target; ++it)
        if (samePath(*it, path))
          target = &*it;
      if (!target)
      {
        OdDgTemplateItem fresh;
        for (const OdString& name : path)
          fresh.addPathName(name);
        items.push_back(fresh);
        // Taken after the push_back, which may move the items. The pointer is used before the list
        // can grow again.
        target = &items.back();
      }
      target->addValue(value);
    }
    path.pop_back();
  }
}

OdDgBinXMLNode valueNode(const OdString& parentName, const OdString& valueName, const OdDgTemplateValue& value)
{
  // One parent per value: an item with three values yields three parents of the same name, each
  // with a single child.
  OdDgBinXMLNode node(parentName);
  node.addChildCloneWithArg(OdDgBinXMLValue(valueName, value.toVariant()));
  return node;
}
} // namespace

// ---------------------------------------------------------------------------

const std::vector<OdUInt8>& OdDgTemplateColor::getExtraBytes() const
{
  // Gives the returned reference something to refer to when no bytes are attached.
  static const std::vector<OdUInt8> kNone;
  const Data data = getAttachedData();
  // The colour itself holds the same buffer, which lives as long as it.
  return data ? *data : kNone;
}

void OdDgTemplateColor::setExtraBytes(const std::vector<OdUInt8>& bytes)
{
  // No bytes are stored as a null pointer. A change attaches a new buffer and never writes into
  // the old one, so a reference from getExtraBytes should not be kept across this call.
  setAttachedData(bytes.empty() ? Data() : std::make_shared<const std::vector<OdUInt8>>(bytes));
}

bool OdDgTemplateColor::operator==(const OdDgTemplateColor& o) const
{
  // Every field counts whatever the kind: two colours of kind 2 with different RGB values are
  // unequal, although their blobs match.
  return getPresenceFlags() == o.getPresenceFlags() && getKind() == o.getKind() &&
         getColorIndex() == o.getColorIndex() && getRgb() == o.getRgb() && getBookValue1() == o.getBookValue1() &&
         getBookValue2() == o.getBookValue2() && getBookName() == o.getBookName() &&
         getExtraBytes() == o.getExtraBytes();
}

// ---------------------------------------------------------------------------

OdDgTemplateColorBlob odDgReadTemplateColorBlob(const OdUInt8* data, std::size_t n)
{
  OdDgTemplateColorBlob blob;
  if (!data)
    n = 0;
  // A short blob is no error: each field is read only when all its bytes are present, and
  // otherwise keeps its default.
  const OdByteReader r(data, n);
  if (n >= 1)
    blob.lead = r.u8At(0);
  if (n >= 2)
    blob.form = r.u8At(1);
  if (n >= 3)
    blob.index = r.u8At(2);
  // A 24-bit value: three bytes, least significant first.
  if (n >= 6)
    blob.rgb = OdUInt32(r.u16At(3)) | (OdUInt32(r.u8At(5)) << 16);
  if (n >= 10)
    blob.bookValue1 = r.u32At(6);
  if (n >= 14)
    blob.bookValue2 = r.u32At(10);
  // With 14 or 15 bytes there is no room for one 16-bit unit, so name and extra bytes stay empty.
  if (n < kBlobFixedSize + 2)
    return blob;
  std::wstring name;
  std::size_t at = kBlobFixedSize;
  bool ended = false;
  for (; at + 1 < n; at += 2)
  {
    const OdUInt16 unit = r.u16At(at);
    if (unit == 0)
    {
      ended = true;
      at += 2;
      break;
    }
    name.push_back(static_cast<wchar_t>(unit));
  }
  // Reached with a byte left over only when the length is odd and no zero unit was met: in a
  // 17-byte blob, byte 16 being zero throws. A name that runs exactly to the end is accepted
  // without its terminator.
  if (!ended && at < n && r.u8At(at) == 0)
    throw OdError(eInvalidIndex, OdString("A template colour name ends in half a character"));
  blob.name = OdString(name);
  // Whatever follows the terminator is kept as it is, so that writing the colour again can put it
  // back.
  if (ended)
    blob.extra.assign(data + at, data + n);
  return blob;
}

std::vector<OdUInt8> odDgWriteTemplateColorBlob(const OdDgTemplateColor& color)
{
  // Fields that the kind does not use stay zero, and every blob has at least the 14 fixed bytes.
  std::vector<OdUInt8> out(kBlobFixedSize, 0);
  const OdUInt32 kind = color.getKind();
  if (kind > 4)
    throw OdError(eInvalidInput, OdString("A template colour of an unknown kind cannot be written"));
  // Kinds 0 and 1 are told by the lead byte alone (1 and 2). Kinds 2, 3 and 4 need lead 0, which
  // makes the reader go on to the form byte (1, 2 and 3).
  out[0] = kind == 0 ? 1 : kind == 1 ? 2 : 0;
  out[1] = kind == 3 ? 2 : kind == 4 ? 3 : 1;
  if (kind >= 2)
    out[2] = static_cast<OdUInt8>(color.getColorIndex());
  if (kind >= 3)
  {
    const OdUInt32 rgb = color.getRgb();
    OdByteWriter w(out.data(), out.size());
    w.u16At(3, static_cast<OdUInt16>(rgb));
    w.u8At(5, static_cast<OdUInt8>(rgb >> 16));
  }
  if (kind == 4)
  {
    putU32(out, 6, color.getBookValue1());
    putU32(out, 10, color.getBookValue2());
    const OdString name = color.getBookName();
    for (int i = 0; i < name.getLength(); ++i)
    {
      OdDgRecordFields::putU16(out, static_cast<OdUInt16>(name.c_str()[i]));
    }
    // This zero unit is what separates the name from the extra bytes on reading, so it is written
    // even for an empty name.
    out.push_back(0);
    out.push_back(0);
    const std::vector<OdUInt8>& extra = color.getExtraBytes();
    out.insert(out.end(), extra.begin(), extra.end());
  }
  return out;
}

// ---------------------------------------------------------------------------

void OdDgTemplateValue::setFromVariant(const OdDgBECXMLVariant& v)
{
  // The first matching flag decides, so the order of the tests matters when a variant carries
  // several.
  const OdUInt32 f = v.flags();
  if (f & V::kBool)
  {
    setType(kBoolean);
    setBoolValue(v.smallValue());
  }
  else if (f & V::kByte)
  {
    setType(kByte);
    setByteValue(v.smallValue());
  }
  else if (f & kDgBinXmlBooleanKind)
  {
    // This kind becomes a byte of 1 or 0, so toVariant later sends it out through setByte.
    setType(kByte);
    setByteValue(Access::boolean(v) ? 1 : 0);
  }
  else if (f & V::kShort)
  {
    setType(kShort);
    // Only the bits are kept: -1 is held as 65535, and toVariant casts it back to -1.
    setShortValue(static_cast<OdUInt16>(v.shortValue()));
  }
  else if (f & V::kDouble)
  {
    setType(kDouble);
    setDoubleValue(v.doubleValue());
  }
  else if (f & V::kPoint)
  {
    setType(kPoint);
    setPointValue(v.pointValue());
  }
  else if (f & V::kString)
  {
    setType(kString);
    setStringValue(v.stringValue());
  }
  else if (f & V::kBinary)
  {
    const OdBinaryData& b = v.binaryValue();
    const OdDgTemplateColorBlob blob = odDgReadTemplateColorBlob(b.isEmpty() ? nullptr : b.asArrayPtr(), b.size());
    OdDgTemplateColor color;
    setType(kColor);
    // A non-zero lead outranks the form. The size tests keep a default from passing for a stored
    // byte: bytes 0, 2 give kind 3, while a lone 0 or an unlisted form ends as kNone.
    if (b.size() >= 1 && blob.lead != 0)
      color.setKind(blob.lead == 1 ? 0 : 1);
    else if (b.size() >= 2 && blob.form == 3)
    {
      color.setKind(4);
      color.setColorIndex(blob.index);
      color.setRgb(blob.rgb);
      color.setBookValue1(blob.bookValue1);
      color.setBookValue2(blob.bookValue2);
      color.setBookName(blob.name);
      color.setExtraBytes(blob.extra);
    }
    else if (b.size() >= 2 && blob.form == 2)
    {
      // The RGB form keeps no index of its own.
      color.setKind(3);
      color.setRgb(blob.rgb);
      color.setColorIndex(0);
    }
    else if (b.size() >= 2 && blob.form == 1)
    {
      color.setKind(2);
      color.setColorIndex(blob.index);
    }
    else
      setType(kNone);
    if (getType() == kColor)
      setColorValue(color);
  }
  else
    setType(kNone);
}

OdDgBECXMLVariant OdDgTemplateValue::toVariant() const
{
  V v;
  switch (getType())
  {
  case kBoolean:
    Access::setSmall(v, getBoolValue());
    break;
  case kByte:
    Access::setByte(v, getByteValue());
    break;
  case kShort:
    Access::setShort(v, static_cast<OdInt16>(getShortValue()));
    break;
  case kDouble:
    Access::setDouble(v, getDoubleValue());
    break;
  case kPoint:
    Access::setPoint(v, getPointValue());
    break;
  case kString:
    Access::setString(v, getStringValue());
    break;
  case kColor:
  {
    // Throws for a kind above 4, so converting a colour can fail where the other types just copy.
    const std::vector<OdUInt8> blob = odDgWriteTemplateColorBlob(getColorValue());
    OdBinaryData data;
    data.resize(static_cast<OdUInt32>(blob.size()));
    for (std::size_t i = 0; i < blob.size(); ++i)
      data[static_cast<OdUInt32>(i)] = blob[i];
    Access::setBinary(v, data);
    break;
  }
  default:
    break;
  }
  return v;
}

bool OdDgTemplateValue::operator==(const OdDgTemplateValue& o) const
{
  if (getType() != o.getType())
    return false;
  switch (getType())
  {
  case kBoolean:
    return getBoolValue() == o.getBoolValue();
  case kByte:
    return getByteValue() == o.getByteValue();
  case kShort:
    return getShortValue() == o.getShortValue();
  case kDouble:
    return getDoubleValue() == o.getDoubleValue();
  case kPoint:
  {
    const OdGePoint3d a = getPointValue(), b = o.getPointValue();
    // Exact comparison without tolerance, as for doubles above; a NaN coordinate makes a point
    // unequal even to itself.
    return a.x == b.x && a.y == b.y && a.z == b.z;
  }
  case kColor:
    return getColorValue() == o.getColorValue();
  case kString:
    return getStringValue() == o.getStringValue();
  default:
    return true;
  }
}

// ---------------------------------------------------------------------------

bool OdDgTemplateItem::operator==(const OdDgTemplateItem& o) const
{
  // Besides ruling out a difference early, this keeps the indexes below valid for both items.
  // Values must match in order too.
  if (getPathCount() != o.getPathCount() || getValueCount() != o.getValueCount())
    return false;
  for (OdUInt32 i = 0; i < getPathCount(); ++i)
    if (!(getPathName(i) == o.getPathName(i)))
      return false;
  for (OdUInt32 i = 0; i < getValueCount(); ++i)
    if (getValue(i) != o.getValue(i))
      return false;
  return true;
}

// ---------------------------------------------------------------------------

void odDgParseTemplateItems(const OdDgBinXMLNode& root, std::vector<OdDgTemplateItem>& items)
{
  // The list is not cleared: new items are appended, and a value whose path is already listed
  // joins that item.
  std::vector<OdString> path;
  parseNode(root, path, items);
}

OdDgBinXMLNode odDgBuildTemplateItemsNode(const std::vector<OdDgTemplateItem>& items)
{
  OdDgBinXMLNode root;
  for (const OdDgTemplateItem& item : items)
  {
    const OdUInt32 n = item.getPathCount();
    // The last name goes to the value and the one before it to its parent node. One shorter path
    // abandons the whole build.
    if (n < 2)
      throw OdError(eInvalidIndex, OdString("A template item needs a path of two names at least"));
    const OdString valueName = item.getPathName(n - 1);
    const OdString parentName = item.getPathName(n - 2);
    if (n == 2)
    {
      for (OdUInt32 i = 0; i < item.getValueCount(); ++i)
        root.addChildClone(valueNode(parentName, valueName, item.getValue(i)));
      continue;
    }
    // For A/B/C/D with two values, this node is B and takes two C nodes holding one D each; the
    // loop below then wraps B in A. With three names the loop does not run.
    OdDgBinXMLNode built(item.getPathName(n - 3));
    for (OdUInt32 i = 0; i < item.getValueCount(); ++i)
      built.addChildClone(valueNode(parentName, valueName, item.getValue(i)));
    // The chain is put together innermost first: every node takes a copy of
    // what it holds.
    for (OdUInt32 k = n - 3; k > 0; --k)
    {
      OdDgBinXMLNode outer(item.getPathName(k - 1));
      outer.addChildClone(built);
      built = outer;
    }
    // Items that share leading names are not merged; each adds its own chain. Parsing still brings
    // equal paths together, since it compares names and not nodes.
    root.addChildClone(built);
  }
  return root;
}
