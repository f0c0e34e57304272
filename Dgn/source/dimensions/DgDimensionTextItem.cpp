/*
 * Holds one text of a dimension and converts it between its stored bytes and editable fields.
 * readTyped takes the parts from the stream in a fixed order and writeTyped emits them in that
 * order, with the mask deciding which optional parts are present. The look of the text stays as
 * raw bytes: textProperties unpacks them once into a cached block, and setters reach that block
 * through editBlock, which also marks it as edited. Writing copies the raw bytes, or packs an
 * edited block over them. Code that replaces the raw bytes must therefore reset both cache marks
 * with them.
 */
#include "dimensions/DgDimensionTextItem.h"

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <vector>

#include "OdByteReader.h"
#include "linkages/DgConversions.h"
#include "OdRxObjectImpl.h"

using namespace OdDgLinkageIo;

OdDgDimensionTextItemLinkageImpl::OdDgDimensionTextItemLinkageImpl()
{
  // A new item carries a text attribute block of default values in the form
  // that block writes itself: its header, its flag words, zero padding.
  CDGAttribText defaults;
  m_attributes = defaults.writeLinkage();
}

OdSmartPtr<OdDgDimensionTextItemLinkageImpl> OdDgDimensionTextItemLinkageImpl::createObject()
{
  // A null class description means the class is not registered yet, so creation stops here with an
  // error.
  if (!OdDgDimensionTextItemLinkage::desc())
    throw OdError(eNotInitializedYet);
  return OdRxObjectImpl<OdDgDimensionTextItemLinkageImpl>::createObject();
}

OdSmartPtr<OdDgDimensionTextItemLinkageImpl> OdDgDimensionTextItemLinkageImpl::cast(const OdRxObject* o)
{
  // A null pointer or an object of another class gives an empty pointer, not an error. The
  // const_cast means that the caller can change an object it passed as const.
  return OdSmartPtr<OdDgDimensionTextItemLinkageImpl>(
      dynamic_cast<OdDgDimensionTextItemLinkageImpl*>(const_cast<OdRxObject*>(o)));
}

// Only the length is checked: the size encoded in the first 16-bit word must equal the byte count.
// Nothing is unpacked here, so a block that readTextAttributes would refuse can still be stored.
void OdDgDimensionTextItemLinkageImpl::setTextAttributes(const OdDgLinkageBytes& whole)
{
  if (whole.size() < 4 || OdDgLinkageHeader::encodedSize(OdByteReader(whole.data(), whole.size()).u16At(0)) !=
                              whole.size())
    throw OdError(eInvalidInput);
  m_attributes = whole;
  // Field edits made so far are dropped. If the edit mark stayed on, the next write would pack the
  // old fields over the new bytes.
  m_blockRead = false;
  m_blockEdited = false;
}

OdDgLinkageBytes OdDgDimensionTextItemLinkageImpl::encodeText(const OdString& text)
{
  OdDgLinkageBytes out;
  // An empty text gives no bytes at all, not even the four-byte prefix, so its length is stored as
  // 0 and readTyped then skips decoding. The text "A" gives five bytes: FF FE 01 00 41.
  if (text.isEmpty())
    return out;
  out = {0xFF, 0xFE, 0x01, 0x00};
  const std::string utf8 = text.toUtf8();
  out.insert(out.end(), utf8.begin(), utf8.end());
  return out;
}

namespace
{
// Where each numbered field of the text property block lives.
struct FieldSlot
{
  std::size_t offset;
  // For integer fields this must be 1 or 4, because readInt and writeInt treat every size other
  // than 1 as four bytes.
  std::size_t size;
  bool isDouble;
};
// Size and kind come from the member itself, so a changed member type carries through to the
// accessors without an edit here.
#define VT_SLOT(m)                                                                                                     \
  FieldSlot{offsetof(CDGTextParams, m), sizeof(CDGTextParams::m),                                      \
            std::is_floating_point<decltype(CDGTextParams::m)>::value}
// Field n sits at index n - 1, so the order of the entries is the numbering that the switches
// below rely on. For example underline is the third entry and so field 3; moving an entry would
// redirect its number.
const FieldSlot kSlots[58] = {
    VT_SLOT(interCharSpacing), VT_SLOT(fixedWidthSpacing), VT_SLOT(underline), VT_SLOT(slant), VT_SLOT(vertical),
    VT_SLOT(attributeFlag5), VT_SLOT(transientFlag1), VT_SLOT(transientFlag2), VT_SLOT(textOffsetFlag),
    VT_SLOT(codePageFlag), VT_SLOT(bigFontFlag), VT_SLOT(backgroundFlag), VT_SLOT(subscript), VT_SLOT(superscript),
    VT_SLOT(transientFlag3), VT_SLOT(textStyleFlag), VT_SLOT(overline), VT_SLOT(bold), VT_SLOT(underlineStyleFlag),
    VT_SLOT(overlineStyleFlag), VT_SLOT(overridesFlag), VT_SLOT(auxiliaryLengthFlag), VT_SLOT(fullJustification),
    VT_SLOT(colorFlag), VT_SLOT(factorSpacing), VT_SLOT(backwards), VT_SLOT(upsideDown), VT_SLOT(transientFlag4),
    VT_SLOT(attributeExtBits3), VT_SLOT(attributeExtBits1), VT_SLOT(attributeExtBits5), VT_SLOT(lineSpacingType),
    VT_SLOT(characterSpacing), VT_SLOT(slantAngle), VT_SLOT(underlineOffset), VT_SLOT(textOffsetX),
    VT_SLOT(textOffsetY), VT_SLOT(codePage), VT_SLOT(bigFontEntryId), VT_SLOT(backgroundBorderColor),
    VT_SLOT(backgroundBorderLineStyle), VT_SLOT(backgroundBorderWeight), VT_SLOT(backgroundBorderPaddingX),
    VT_SLOT(backgroundBorderPaddingY), VT_SLOT(backgroundFillColor), VT_SLOT(overlineOffset), VT_SLOT(textStyleEntryId),
    VT_SLOT(underlineColor), VT_SLOT(underlineLineStyle), VT_SLOT(underlineWeight), VT_SLOT(overlineColor),
    VT_SLOT(overlineLineStyle), VT_SLOT(overlineWeight),
    // Field 54 is the double that the attribute block keeps with its flag
    // (field 22, which the field's setter sets): the block's 64-bit word of
    // that number is never filled from the attributes nor handed back to
    // them, so a value kept there would not reach the stored bytes.
    VT_SLOT(auxiliaryLength), VT_SLOT(overrideFlags0), VT_SLOT(overrideFlags1), VT_SLOT(colorIndex),
    VT_SLOT(attributeExtByte7)};
#undef VT_SLOT

const FieldSlot& slotOf(int field, bool wantDouble)
{
  // The range test comes first, so the table is never indexed outside its 58 entries. The kind
  // test keeps the integer accessors from touching only four bytes of an eight-byte double.
  if (field < 1 || field > 58 || kSlots[field - 1].isDouble != wantDouble)
    throw OdError(eInvalidIndex);
  return kSlots[field - 1];
}

OdUInt32 readInt(const CDGTextParams& b, const FieldSlot& slot)
{
  const char* at = reinterpret_cast<const char*>(&b) + slot.offset;
  // Going through the unsigned type keeps a byte of 0xFF at 255 instead of letting its sign spread
  // over the upper bits.
  if (slot.size == 1)
    return static_cast<OdUInt8>(*at);
  OdUInt32 v = 0;
  std::memcpy(&v, at, 4);
  return v;
}

void writeInt(CDGTextParams& b, const FieldSlot& slot, OdUInt32 v)
{
  char* at = reinterpret_cast<char*>(&b) + slot.offset;
  // A byte field keeps only the low 8 bits, so 0x101 is stored as 1.
  if (slot.size == 1)
    *at = static_cast<char>(static_cast<OdUInt8>(v));
  else
    std::memcpy(at, &v, 4);
}

// Fields that only the group setters set.
bool isGroupField(int field)
{
  // Fields 46 and 47 lie between the two ranges and stay open to the single setters. Fields 43 and
  // 44 are doubles, which is why setBlockDouble asks here too.
  return (field >= 40 && field <= 45) || (field >= 48 && field <= 53);
}

// The flag word bit that a field's setter also sets (A bits below 32, B
// bits as 32 + bit), or -1.
int impliedFlag(int field)
{
  switch (field)
  {
  case 3: return 13;
  case 4: return 4;
  case 11: return 1;
  case 13: return 18;
  case 14: return 17;
  case 17: return 14;
  case 18: return 16;
  case 19: return 26;
  case 20: return 29;
  // The result 39 is turned back into B bit 7 by setFieldRaw.
  case 23: return 32 + 7;
  case 24: return 32 + 4;
  case 25: return 32 + 11;
  case 26: return 32 + 9;
  case 27: return 32 + 10;
  default: return -1;
  }
}
} // namespace

// The first call fills mutable members although the method is const. The reference returned is to
// the cache itself, so later edits show through it.
const CDGTextParams& OdDgDimensionTextItemLinkageImpl::textProperties() const
{
  if (!m_blockRead)
  {
    CDGAttribText part;
    // A short block gives what it holds; the rest stays at its defaults.
    part.readLinkage(m_attributes.data(), m_attributes.size());
    // Starting from a fresh block keeps values of an earlier cached block from lingering.
    m_block = CDGTextParams();
    odDgUnpackTextProperties(part, m_block);
    // Field 32 is not the dimension text's to carry.
    m_block.lineSpacingType = 0;
    m_blockRead = true;
  }
  return m_block;
}

CDGTextParams& OdDgDimensionTextItemLinkageImpl::editBlock()
{
  // Unpacking has to come before the edit. Otherwise the first later read would unpack the stored
  // bytes over the value just set.
  textProperties();
  m_blockEdited = true;
  return m_block;
}

// All checks run on locals, so a failure leaves the members unchanged. Bytes beyond the encoded
// length are ignored.
OdResult OdDgDimensionTextItemLinkageImpl::readTextAttributes(const OdUInt8* bytes, std::size_t size)
{
  if (!bytes || size < 4)
    return eInvalidInput;
  const std::size_t whole = OdDgLinkageHeader::encodedSize(OdByteReader(bytes, size).u16At(0));
  if (whole < 4)
    return eInvalidInput;
  // A header that announces 40 bytes when only 30 are given ends here.
  if (whole > size)
    return eEndOfFile;
  CDGAttribText part;
  const OdResult r = part.readLinkage(bytes, whole);
  if (r != eOk)
    return r;
  m_attributes.assign(bytes, bytes + whole);
  m_blockRead = false;
  m_blockEdited = false;
  textProperties();
  return eOk;
}

void OdDgDimensionTextItemLinkageImpl::writeTextAttributes(OdDgLinkageBytes& out) const
{
  if (!m_blockEdited)
  {
    out.insert(out.end(), m_attributes.begin(), m_attributes.end());
    return;
  }
  // Packed over the stored block, so that bits without a field stay.
  CDGAttribText part;
  part.readLinkage(m_attributes.data(), m_attributes.size());
  CDGTextParams stored;
  odDgUnpackTextProperties(part, stored);
  CDGTextParams block = m_block;
  // textProperties has zeroed this field in the cache, so its value is taken again from the stored
  // bytes. Without this, any edit would write 0 over it.
  block.lineSpacingType = stored.lineSpacingType;
  odDgPackTextProperties(block, part);
  const OdDgLinkageBytes packed = part.writeLinkage();
  out.insert(out.end(), packed.begin(), packed.end());
}

OdUInt32 OdDgDimensionTextItemLinkageImpl::getBlockField(int field) const
{
  const FieldSlot& slot = slotOf(field, false);
  const CDGTextParams& b = textProperties();
  // The colour number counts only while field 24 is on; otherwise 0 is returned, whatever number
  // the block holds.
  if (field == 57 && !b.colorFlag)
    return 0;
  return readInt(b, slot);
}

void OdDgDimensionTextItemLinkageImpl::setFieldRaw(int field, OdUInt32 value)
{
  writeInt(editBlock(), slotOf(field, false), value);
  // The flag bit goes up for any value, 0 included. Setting field 18 to 0 turns bold off, yet
  // raises A bit 16 and with it field 21, so the "off" is itself recorded as an override.
  const int flag = impliedFlag(field);
  if (flag >= 32)
    setBlockFlagB(flag - 32, true);
  else if (flag >= 0)
    setBlockFlagA(flag, true);
}

void OdDgDimensionTextItemLinkageImpl::setBlockField(int field, OdUInt32 value)
{
  // The group check comes before any change, so a refused number leaves the block unedited.
  if (isGroupField(field))
    throw OdError(eInvalidIndex);
  setFieldRaw(field, value);
  switch (field)
  {
  case 38:
    setFieldRaw(10, 1);
    break;
  case 39:
    // Field 11 and its flag bit follow the font: no font clears both and,
    // like any cleared bit, leaves field 21 as it was.
    writeInt(editBlock(), slotOf(11, false), value != 0 ? 1 : 0);
    // Field 11 bypasses setFieldRaw above because that would raise A bit 1 and field 21 even for a
    // font of 0.
    setBlockFlagA(1, value != 0);
    break;
  case 47:
    // An id of 0 switches field 16 off again, whereas field 38 turns its own flag on whatever the
    // value.
    setFieldRaw(16, value != 0 ? 1 : 0);
    break;
  case 57:
    setFieldRaw(24, 1);
    setBlockFlagB(4, true);
    break;
  default:
    break;
  }
}

double OdDgDimensionTextItemLinkageImpl::getBlockDouble(int field) const
{
  const FieldSlot& slot = slotOf(field, true);
  double v = 0.0;
  std::memcpy(&v, reinterpret_cast<const char*>(&textProperties()) + slot.offset, sizeof v);
  return v;
}

void OdDgDimensionTextItemLinkageImpl::setBlockDouble(int field, double value)
{
  // The lookup precedes editBlock, so a wrong number throws without marking the block as edited.
  const FieldSlot& slot = slotOf(field, true);
  if (isGroupField(field))
    throw OdError(eInvalidIndex);
  // The two offsets share one flag, so setting one rewrites both with the other's present value.
  // With an X of 1.0, setting field 37 to 2.5 calls setBlockPair(1.0, 2.5).
  if (field == 36 || field == 37)
  {
    const CDGTextParams& b = textProperties();
    setBlockPair(field == 36 ? value : b.textOffsetX, field == 37 ? value : b.textOffsetY);
    return;
  }
  std::memcpy(reinterpret_cast<char*>(&editBlock()) + slot.offset, &value, sizeof value);
  switch (field)
  {
  case 34:
    setBlockFlagA(4, true);
    break;
  case 35:
    // An offset also switches the underline on. Field 3 raises A bit 13 on the way, and bit 7 then
    // marks the offset itself; field 46 does the same for the overline with bits 14 and 8.
    setFieldRaw(3, 1);
    setBlockFlagA(7, true);
    break;
  case 46:
    setFieldRaw(17, 1);
    setBlockFlagA(8, true);
    break;
  case 54:
    setFieldRaw(22, 1);
    break;
  default:
    break;
  }
}

void OdDgDimensionTextItemLinkageImpl::setBlockPair(double x, double y)
{
  CDGTextParams& b = editBlock();
  b.textOffsetX = x;
  b.textOffsetY = y;
  setFieldRaw(9, 1);
  setBlockFlagB(0, true);
}

bool OdDgDimensionTextItemLinkageImpl::getBlockFlagA(int bit) const
{
  // Shifting a 32-bit word by a negative count or by 32 and more is undefined, so the range is
  // checked before the shift.
  if (bit < 0 || bit > 31)
    throw OdError(eInvalidIndex);
  return (textProperties().overrideFlags0 >> bit) & 1u;
}

void OdDgDimensionTextItemLinkageImpl::setBlockFlagA(int bit, bool on)
{
  if (bit < 0 || bit > 31)
    throw OdError(eInvalidIndex);
  CDGTextParams& b = editBlock();
  if (on)
  {
    b.overrideFlags0 |= 1u << bit;
    // Clearing a bit does not clear this field, since other bits of either word may still be set.
    b.overridesFlag = 1;
  }
  else
    b.overrideFlags0 &= ~(1u << bit);
}

bool OdDgDimensionTextItemLinkageImpl::getBlockFlagB(int bit) const
{
  if (bit < 0 || bit > 11)
    throw OdError(eInvalidIndex);
  return (textProperties().overrideFlags1 >> bit) & 1u;
}

void OdDgDimensionTextItemLinkageImpl::setBlockFlagB(int bit, bool on)
{
  if (bit < 0 || bit > 11)
    throw OdError(eInvalidIndex);
  CDGTextParams& b = editBlock();
  if (on)
  {
    b.overrideFlags1 |= 1u << bit;
    b.overridesFlag = 1;
  }
  else
    b.overrideFlags1 &= ~(1u << bit);
}

void OdDgDimensionTextItemLinkageImpl::getBlockFlagWords(OdUInt32& a, OdUInt32& b) const
{
  a = textProperties().overrideFlags0;
  b = textProperties().overrideFlags1;
}

void OdDgDimensionTextItemLinkageImpl::setLineGroup1(OdUInt32 f41, OdUInt32 f42, OdUInt32 f40, OdUInt32 f45,
                                                     double f43, double f44)
{
  // The parameters do not follow the field numbers: line style and weight come before colour, and
  // the fill colour before the two paddings. The first four share a type, so a swapped call
  // compiles silently.
  CDGTextParams& b = editBlock();
  b.backgroundBorderLineStyle = f41;
  b.backgroundBorderWeight = f42;
  b.backgroundBorderColor = f40;
  b.backgroundFillColor = f45;
  b.backgroundBorderPaddingX = f43;
  b.backgroundBorderPaddingY = f44;
  setFieldRaw(12, 1);
  // Six values are set, and the six bits 20 to 25 go up together, even for values that did not
  // change.
  for (int bit = 20; bit <= 25; ++bit)
    setBlockFlagA(bit, true);
}

void OdDgDimensionTextItemLinkageImpl::setLineGroup2(OdUInt32 f48, OdUInt32 f49, OdUInt32 f50)
{
  // Colour comes first here, then line style and weight, unlike in setLineGroup1.
  CDGTextParams& b = editBlock();
  b.underlineColor = f48;
  b.underlineLineStyle = f49;
  b.underlineWeight = f50;
  setFieldRaw(19, 1);
  for (int bit : {28, 26, 27})
    setBlockFlagA(bit, true);
}

void OdDgDimensionTextItemLinkageImpl::setLineGroup3(OdUInt32 f51, OdUInt32 f52, OdUInt32 f53)
{
  CDGTextParams& b = editBlock();
  b.overlineColor = f51;
  b.overlineLineStyle = f52;
  b.overlineWeight = f53;
  setFieldRaw(20, 1);
  for (int bit : {31, 29, 30})
    setBlockFlagA(bit, true);
}

void OdDgDimensionTextItemLinkageImpl::getValue33AndSelector(double& value, int& selector) const
{
  const CDGTextParams& b = textProperties();
  value = b.characterSpacing;
  // If several flags are on, the first one wins: fields 1 and 25 together give 1.
  selector = b.interCharSpacing ? 1 : b.fixedWidthSpacing ? 2 : b.factorSpacing ? 3 : 0;
}

void OdDgDimensionTextItemLinkageImpl::setValue33AndSelector(double value, int selector)
{
  CDGTextParams& b = editBlock();
  b.characterSpacing = value;
  // The value is already stored at this point, so a selector out of range changes the value alone
  // and leaves the three flags as they were.
  if (selector < 0 || selector > 3)
    return;
  // At most one flag stays on; selector 0 clears all three and leaves field 21 alone.
  b.interCharSpacing = selector == 1;
  b.fixedWidthSpacing = selector == 2;
  b.factorSpacing = selector == 3;
  if (selector != 0)
    b.overridesFlag = 1;
}

void OdDgDimensionTextItemLinkageImpl::copyFrom(const OdDgDimensionTextItemLinkageImpl* other)
{
  if (!other || other == this)
    return;
  // Members are assigned directly because the setters would raise mask bits that the source may
  // not have.
  m_value1 = other->m_value1;
  m_values[1] = other->m_values[1];
  m_values[0] = other->m_values[0];
  m_values[2] = other->m_values[2];
  m_values[3] = other->m_values[3];
  m_trailingWord = other->m_trailingWord;
  m_value2[0] = other->m_value2[0];
  m_value2[1] = other->m_value2[1];
  m_text = other->m_text;
  m_mask = other->m_mask;
  m_itemWord = other->m_itemWord;
  OdDgLinkageBytes attributes;
  // Going through written bytes packs the source's pending edits, so the copy starts with them
  // stored and its own edit mark off.
  other->writeTextAttributes(attributes);
  if (readTextAttributes(attributes.data(), attributes.size()) != eOk)
  {
    // A block that does not unpack (the header-only block of a new item)
    // is taken as it stands: a copy must not fail where the original
    // writes.
    m_attributes = attributes;
    m_blockRead = false;
    m_blockEdited = false;
  }
  m_trailing = other->m_trailing;
}

void OdDgDimensionTextItemLinkageImpl::readTyped(OdByteReader& r)
{
  // After the head, everything is read into locals and stored only at the end, so a throw midway
  // leaves this class's own members as they were.
  readHead(r);
  const OdUInt32 itemWord = r.readU32();
  const OdUInt32 mask = r.readU32();
  OdUInt8 code = 0;
  std::size_t n = 0;
  if (mask & 1u)
  {
    const OdUInt16 w = r.readU16();
    // The low three bits are the code and the rest is the byte count: 0x002B (43) gives code 3 and
    // 5 bytes of text.
    code = static_cast<OdUInt8>(w & 7u);
    n = w >> 3;
  }
  // A missing value reads as -1, while a new item starts at 0.
  const OdInt32 v1 = (mask & 2u) ? r.readI32() : -1;
  double v2[2] = {0.0, 0.0};
  if (mask & 4u)
    v2[0] = readSaneDouble(r);
  if (mask & 8u)
    v2[1] = readSaneDouble(r);
  // Missing values read as 0.0, although values 5 to 7 of a new item start at 1.0.
  double v[4] = {};
  for (int i = 0; i < 4; ++i)
    if (mask & (0x10u << i))
      v[i] = readSaneDouble(r);
  OdString text;
  if (n)
  {
    // The count comes from the data, so it is checked against the bytes left before the decoder
    // gets a raw pointer.
    r.requireCount(n, 1);
    text = decodeDgnTextString(r.current(), n);
    r.skip(n);
  }
  // Skips the block length that writeTyped puts ahead of the attribute block.
  r.skip(2);
  // The attribute block is a whole linkage; its own header says how long.
  const std::size_t at = r.position();
  const OdUInt16 word = r.peekU16();
  const std::size_t blockSize = OdDgLinkageHeader::encodedSize(word);
  if (blockSize < 4)
    throw OdError(eInvalidInput);
  r.requireCount(blockSize, 1);
  OdDgLinkageBytes attributes(r.current(), r.current() + blockSize);
  // Peeking and copying through current() did not move the reader, so it is placed behind the
  // block explicitly.
  r.seek(at + blockSize);
  const OdUInt16 trailingWord = r.readU16();
  OdDgLinkageBytes trailing(r.current(), r.current() + r.remaining());

  m_itemWord = itemWord;
  // The mask must be stored before the setters below, which add their bits to it; in the other
  // order those bits would be lost. A stored mask of 0x1 ends as 0xFF.
  m_mask = mask;
  m_textCode = code;
  setValue1(v1);
  setValue2(v2[0], v2[1]);
  for (int i = 0; i < 4; ++i)
    storeValue(4 + i, v[i]);
  m_text = text;
  m_attributes.swap(attributes);
  m_blockRead = false;
  m_blockEdited = false;
  m_trailingWord = trailingWord;
  m_trailing.swap(trailing);
}

void OdDgDimensionTextItemLinkageImpl::writeTyped(OdDgLinkageBytes& out) const
{
  writeHead(out);
  putU32(out, m_itemWord);
  putU32(out, m_mask);
  // The text is encoded early because its length word goes out before the values while its bytes
  // follow them. The limit of 8191 bytes includes the prefix, leaving 8187 for UTF-8. With mask
  // bit 0 clear, the text is left out.
  const OdDgLinkageBytes text = (m_mask & 1u) ? encodeText(m_text) : OdDgLinkageBytes();
  // The length word holds 13 bits of byte count.
  if (text.size() > 0x1FFF)
    throw OdError(eInvalidInput);
  if (m_mask & 1u)
    putU16(out, static_cast<OdUInt16>((text.size() << 3) | m_textCode));
  if (m_mask & 2u)
    putU32(out, static_cast<OdUInt32>(m_value1));
  if (m_mask & 4u)
    putDouble(out, m_value2[0]);
  if (m_mask & 8u)
    putDouble(out, m_value2[1]);
  for (int i = 0; i < 4; ++i)
    if (m_mask & (0x10u << i))
      putDouble(out, m_values[i]);
  out.insert(out.end(), text.begin(), text.end());
  OdDgLinkageBytes attributes;
  // The block is built apart from the output because its final size must be written ahead of it.
  writeTextAttributes(attributes);
  putU16(out, static_cast<OdUInt16>(attributes.size()));
  out.insert(out.end(), attributes.begin(), attributes.end());
  putU16(out, m_trailingWord);
  out.insert(out.end(), m_trailing.begin(), m_trailing.end());
}

OdDgAttributeLinkagePtr odDgCreateDimensionTextItemKind(const OdUInt8* bytes, std::size_t size)
{
  return odDgReadTypedLinkage<OdDgDimensionTextItemLinkageImpl, OdDgDimensionTextItemLinkage>(bytes, size);
}
