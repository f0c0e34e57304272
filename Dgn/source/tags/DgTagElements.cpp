#include "tags/DgTagElements.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "database/DgDatabase.h"
#include "database/DgDatabaseHooks.h"
#include "elements/DgRecordFields.h"
#include "record/DgRecordBytes.h"
#include "OdByteReader.h"
#include "OdError.h"

using namespace OdDgRecordFields;

namespace
{
constexpr std::size_t kTagSetNameLimit = 32;
constexpr OdUInt16 kDependencyLinkage = 0x56D0;
constexpr OdUInt16 kTagSetApplication = 10007;
constexpr OdUInt16 kAssociationApplication = 10000;
constexpr double kSizeUnit = 0.006;

bool validType(OdUInt16 type) { return type >= kDgTagString && type <= kDgTagBinary; }

// Characters up to 255 are their byte (the V7 texts keep bytes 0x80 to 0xFF
// as U+0080 to U+00FF, so the way back must not fold them).
bool fitsBytes(const OdString& text)
{
  for (int i = 0; i < text.getLength(); ++i)
    if (static_cast<OdUInt32>(text[i]) > 255)
      return false;
  return true;
}

// The stored text of a tag value: 16-bit units after 0xFF 0xFD or 0xFE,
// else bytes up to the first zero.
OdString decodeValueText(const std::vector<OdUInt8>& bytes)
{
  std::wstring s;
  if (bytes.size() >= 2 && bytes[0] == 0xFF && (bytes[1] == 0xFD || bytes[1] == 0xFE))
  {
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
    {
      const OdUInt16 u = static_cast<OdUInt16>(bytes[i] | (bytes[i + 1] << 8));
      if (u == 0)
        break;
      s.push_back(static_cast<wchar_t>(u));
    }
  }
  else
    for (OdUInt8 b : bytes)
    {
      if (b == 0)
        break;
      s.push_back(static_cast<wchar_t>(b));
    }
  return OdString(s.c_str());
}

std::vector<OdUInt8> encodeValueText(const OdString& text)
{
  std::vector<OdUInt8> out;
  if (fitsBytes(text))
  {
    for (int i = 0; i < text.getLength(); ++i)
      out.push_back(static_cast<OdUInt8>(text[i]));
    return out;
  }
  // A character the 8-bit form cannot hold would be lost: the 16-bit form
  // keeps it and reads back alike.
  out.push_back(0xFF);
  out.push_back(0xFD);
  for (int i = 0; i < text.getLength(); ++i)
    putU16(out, static_cast<OdUInt16>(text[i]));
  return out;
}

template <class T> std::vector<OdUInt8> valueBytes(T v)
{
  std::vector<OdUInt8> out(sizeof(T));
  std::memcpy(out.data(), &v, sizeof(T));
  return out;
}

template <class T> T valueFrom(const std::vector<OdUInt8>& bytes)
{
  T v{};
  std::memcpy(&v, bytes.data(), std::min(sizeof(T), bytes.size()));
  return v;
}

// Where an element's own fields begin: after its head and, for a complex
// record, its child count.
std::size_t ownFieldsAt(const OdDgElement& e) { return e.displayHeader().size() + (e.isComplex() ? 4 : 0); }

OdByteReader ownFields(const OdDgElement& e)
{
  const OdDgByteArray& r = e.recordBytes();
  const std::size_t at = ownFieldsAt(e);
  const std::size_t end = std::min(fieldsEnd(e), r.size());
  if (r.empty() || end < at)
    return OdByteReader();
  return OdByteReader(r.data() + at, end - at);
}

// The data of the dependency linkages of one application (the bytes after
// each linkage's 4-byte header), in store order.
std::vector<OdDgLinkageBytes> dependencyData(const OdDgElement& e, OdUInt16 application)
{
  std::vector<OdDgLinkageBytes> out;
  for (const OdDgLinkageBytes* l : e.linkages().linkages(kDependencyLinkage))
    if (l->size() >= 6 && static_cast<OdUInt16>((*l)[4] | ((*l)[5] << 8)) == application)
      out.emplace_back(l->begin() + 4, l->end());
  return out;
}

// The first element handle of the first such linkage that holds one.
bool dependencyHandle(const OdDgElement& e, OdUInt16 application, OdUInt64& handle)
{
  for (const OdDgLinkageBytes& data : dependencyData(e, application))
  {
    if (data.size() < 8)
      continue;
    OdByteReader r(data.data(), data.size());
    r.skip(4);
    const OdUInt16 kind = r.readU16();
    const OdUInt16 count = r.readU16();
    // Association roots carry four further words before their handle.
    const std::size_t at = ((kind >> 10) & 0xF) == 2 ? 16 : 8;
    if (count == 0 || data.size() < at + 8)
      continue;
    handle = r.u64At(at);
    return true;
  }
  return false;
}

// Replaces every dependency linkage of `application` by one holding `data`
// (none for empty data); the linkages of other applications stay.
void replaceDependency(OdDgElement& e, OdUInt16 application, const std::vector<OdUInt8>& data)
{
  std::vector<OdDgLinkageBytes> keep;
  for (const OdDgLinkageBytes* l : e.linkages().linkages(kDependencyLinkage))
    if (!(l->size() >= 6 && static_cast<OdUInt16>((*l)[4] | ((*l)[5] << 8)) == application))
      keep.emplace_back(l->begin() + 4, l->end());
  e.removeLinkages(kDependencyLinkage);
  for (const OdDgLinkageBytes& k : keep)
    e.addRawLinkage(kDependencyLinkage, k.data(), k.size());
  if (!data.empty())
    e.addRawLinkage(kDependencyLinkage, data.data(), data.size());
}
} // namespace

// ---------------------------------------------------------------------------
// Tag definition sets

OdDgTagDefinitionSet::OdDgTagDefinitionSet() : m_self(std::make_shared<OdDgTagDefinitionOwner>())
{
  initNewRecord(39, 0, false);
  m_self->set = this;
  writeFields(Fields());
  m_recordFlags = OdDgRecordFlags::kNewRecord;
}

OdDgTagDefinitionSet::~OdDgTagDefinitionSet()
{
  // Definitions handed out keep their values but write to no set.
  m_self->set = nullptr;
}

OdString OdDgTagDefinitionSet::getName() const { return getStringLinkageText(1); }

void OdDgTagDefinitionSet::setName(const OdString& name)
{
  if (static_cast<std::size_t>(name.getLength()) > kTagSetNameLimit)
    throw OdError(eStringTooLong);
  assertWriteEnabled();
  setStringLinkageText(1, name);
}

bool OdDgTagDefinitionSet::readFields(Fields& f) const
{
  OdByteReader r = ownFields(*this);
  if (!r.canRead(24))
    return false;
  Fields out;
  out.word0 = r.readU32();
  out.kind = r.readU32();
  out.word2 = r.readU32();
  r.skip(4);
  const OdUInt32 total = r.readU32();
  r.skip(4);
  if (out.kind == kStandardKind)
  {
    // Entries up to the total size or the end of the fields, whichever
    // comes first; an entry that does not read ends the list.
    OdByteReader entries = r.subReader(std::min<std::size_t>(total, r.remaining()));
    try
    {
      while (!entries.atEnd())
        out.definitions.push_back(OdDgTagDefinition::readEntry(entries));
    }
    catch (const OdError&)
    {
    }
  }
  f = std::move(out);
  return true;
}

OdResult OdDgTagDefinitionSet::writeFields(const Fields& f)
{
  std::vector<OdUInt8> data;
  for (const OdDgTagDefinitionPtr& d : f.definitions)
    d->writeEntry(data);
  const OdUInt32 size = static_cast<OdUInt32>(data.size());
  std::vector<OdUInt8> padded = data;
  if (padded.size() % 2)
    padded.push_back(0);
  OdUInt32 checksum = 0;
  for (std::size_t i = 0; i < padded.size(); i += 4)
  {
    OdUInt32 w = 0;
    for (std::size_t k = 0; k < 4 && i + k < padded.size(); ++k)
      w |= static_cast<OdUInt32>(padded[i + k]) << (8 * k);
    checksum ^= w;
  }
  std::vector<OdUInt8> fields;
  putU32(fields, f.word0);
  putU32(fields, f.kind);
  putU32(fields, f.word2);
  putU32(fields, checksum);
  putU32(fields, size);
  putU32(fields, size);
  fields.insert(fields.end(), padded.begin(), padded.end());
  return rebuildOwnFields(ownFieldsAt(*this), fields);
}

bool OdDgTagDefinitionSet::isStandardSet() const
{
  Fields f;
  return readFields(f) && f.kind == kStandardKind;
}

OdDgTagDefinitionPtr OdDgTagDefinitionSet::handOut(const OdDgTagDefinitionPtr& definition, std::size_t position) const
{
  definition->m_owner = m_self;
  definition->m_position = position;
  return definition;
}

OdUInt32 OdDgTagDefinitionSet::getCount() const
{
  Fields f;
  return readFields(f) ? static_cast<OdUInt32>(f.definitions.size()) : 0;
}

OdDgTagDefinitionPtr OdDgTagDefinitionSet::getByIndex(OdUInt32 index) const
{
  Fields f;
  if (!readFields(f) || index >= f.definitions.size())
    throw OdError(eInvalidIndex);
  return handOut(f.definitions[index], index);
}

OdDgTagDefinitionPtr OdDgTagDefinitionSet::getByEntryId(OdUInt16 entryId) const
{
  Fields f;
  if (readFields(f))
    for (std::size_t i = 0; i < f.definitions.size(); ++i)
      if (f.definitions[i]->getEntryId() == entryId)
        return handOut(f.definitions[i], i);
  return OdDgTagDefinitionPtr();
}

OdDgTagDefinitionPtr OdDgTagDefinitionSet::getByName(const OdString& name) const
{
  Fields f;
  if (readFields(f))
    for (std::size_t i = 0; i < f.definitions.size(); ++i)
      if (f.definitions[i]->getName() == name)
        return handOut(f.definitions[i], i);
  return OdDgTagDefinitionPtr();
}

OdDgTagDefinitionPtr OdDgTagDefinitionSet::addDefinition(OdUInt16 type, const OdString& name)
{
  assertWriteEnabled();
  if (!validType(type))
    throw OdError(eInvalidInput);
  Fields f;
  if (!readFields(f) || f.kind != kStandardKind)
    throw OdError(eNotThatKindOfClass);
  OdUInt16 next = 0;
  for (const OdDgTagDefinitionPtr& d : f.definitions)
  {
    if (d->getName() == name)
      throw OdError(eDuplicateKey);
    next = std::max<OdUInt16>(next, static_cast<OdUInt16>(d->getEntryId() + 1));
  }
  OdDgTagDefinitionPtr d = OdDgTagDefinition::createObject(type, next, name);
  f.definitions.push_back(d);
  const OdResult res = writeFields(f);
  if (res != eOk)
    throw OdError(res);
  return handOut(d, f.definitions.size() - 1);
}

void OdDgTagDefinitionSet::storeDefinition(std::size_t position, const OdRxObject& object)
{
  assertWriteEnabled();
  const OdDgTagDefinition* definition = dynamic_cast<const OdDgTagDefinition*>(&object);
  if (!definition)
    throw OdError(eNotThatKindOfClass);
  Fields f;
  if (!readFields(f) || position >= f.definitions.size())
    throw OdError(eInvalidIndex);
  f.definitions[position] = definition->detachedCopy();
  const OdResult res = writeFields(f);
  if (res != eOk)
    throw OdError(res);
}

// ---------------------------------------------------------------------------
// Tag elements

std::vector<OdUInt8> odDgTagFieldBytes(const OdDgTagElement::Fields& f)
{
  std::vector<OdUInt8> out;
  for (const OdGePoint3d& p : {f.rangeLow, f.rangeHigh})
    putPoint(out, p, true);
  putU16(out, f.word1);
  putU16(out, f.tagFlags);
  putU32(out, f.word2);
  putPoint(out, f.origin, true);
  putPoint(out, OdGePoint3d(f.offset.x, f.offset.y, f.offset.z), true);
  putU16(out, f.definitionId);
  putU16(out, f.valueType);
  putU16(out, f.word3);
  putU16(out, f.textFlags);
  for (double d : {f.slant, f.characterSpacing, f.underlineSpacing, f.lengthMultiplier, f.heightMultiplier})
    putDouble(out, d);
  for (double d : f.rotation)
    putDouble(out, d);
  putU32(out, f.styleFlags);
  putU32(out, f.textStyleEntryId);
  putU32(out, f.bigFontEntryId);
  putU32(out, f.fontEntryId);
  putU16(out, f.justification);
  out.push_back(f.byte1);
  out.push_back(f.byte2);
  putU32(out, f.hidden);
  // A string is stored with its terminating zero.
  std::vector<OdUInt8> value = f.value;
  if (f.valueType == kDgTagString)
    value.push_back(0);
  putU16(out, static_cast<OdUInt16>(value.size()));
  putU16(out, f.word4);
  putU32(out, f.rawWord);
  out.insert(out.end(), value.begin(), value.end());
  if (value.size() % 2)
    out.push_back(0);
  return out;
}

void odDgReadTagFields(OdByteReader& in, OdDgTagElement::Fields& f)
{
  OdDgTagElement::Fields out;
  out.rangeLow = readPoint(in, true);
  out.rangeHigh = readPoint(in, true);
  out.word1 = in.readU16();
  out.tagFlags = in.readU16();
  out.word2 = in.readU32();
  out.origin = readPoint(in, true);
  const OdGePoint3d o = readPoint(in, true);
  out.offset = OdGeVector3d(o.x, o.y, o.z);
  out.definitionId = in.readU16();
  out.valueType = in.readU16();
  if (!validType(out.valueType))
    throw OdError(eInvalidInput);
  out.word3 = in.readU16();
  out.textFlags = in.readU16();
  out.slant = in.readDouble();
  out.characterSpacing = in.readDouble();
  out.underlineSpacing = in.readDouble();
  out.lengthMultiplier = in.readDouble();
  out.heightMultiplier = in.readDouble();
  for (double& d : out.rotation)
    d = in.readDouble();
  out.styleFlags = in.readU32();
  out.textStyleEntryId = in.readU32();
  out.bigFontEntryId = in.readU32();
  out.fontEntryId = in.readU32();
  out.justification = in.readU16();
  out.byte1 = in.readU8();
  out.byte2 = in.readU8();
  out.hidden = in.readU32();
  const OdUInt16 valueLength = in.readU16();
  out.word4 = in.readU16();
  out.rawWord = in.readU32();
  if (!in.canRead(valueLength))
    throw OdError(eEndOfFile);
  out.value.resize(valueLength);
  if (valueLength)
    in.readBytes(out.value.data(), valueLength);
  // The string's terminator is the stored form's, not the value's.
  if (out.valueType == kDgTagString)
  {
    const OdString text = decodeValueText(out.value);
    out.value = encodeValueText(text);
  }
  f = std::move(out);
}

OdDgTagElement::OdDgTagElement()
{
  initNewRecord(37, 0, true);
  rebuildOwnFields(ownFieldsAt(*this), odDgTagFieldBytes(Fields()));
  m_recordFlags = OdDgRecordFlags::kNewRecord;
}

bool OdDgTagElement::readFields(Fields& f) const
{
  OdByteReader r = ownFields(*this);
  try
  {
    odDgReadTagFields(r, f);
    return true;
  }
  catch (const OdError&)
  {
    f = Fields();
    return false;
  }
}

void OdDgTagElement::change(const std::function<void(Fields&)>& edit)
{
  assertWriteEnabled();
  Fields f;
  readFields(f);
  edit(f);
  const OdResult res = rebuildOwnFields(ownFieldsAt(*this), odDgTagFieldBytes(f));
  if (res != eOk)
    throw OdError(res);
}

void OdDgTagElement::getTagDefinitionId(OdDgElementId& setId, OdUInt16& entryId) const
{
  Fields f;
  readFields(f);
  entryId = f.definitionId;
  OdUInt64 handle = 0;
  OdDgDatabase* db = database();
  setId = db && dependencyHandle(*this, kTagSetApplication, handle) ? db->getElementId(handle) : OdDgElementId();
}

void OdDgTagElement::setTagDefinitionId(const OdDgElementId& setId, OdUInt16 entryId)
{
  change([entryId](Fields& f) { f.definitionId = entryId; });
  std::vector<OdUInt8> link;
  putU16(link, kTagSetApplication);
  putU16(link, 0);
  putU16(link, 0x0200);
  putU16(link, 1);
  putU64(link, setId.getHandle());
  putU32(link, 0);
  replaceDependency(*this, kTagSetApplication, link);
}

OdUInt16 OdDgTagElement::getValueType() const
{
  Fields f;
  readFields(f);
  return f.valueType;
}

void OdDgTagElement::setValue(OdUInt16 type, std::vector<OdUInt8> bytes)
{
  change([&](Fields& f) {
    f.valueType = type;
    f.value = std::move(bytes);
  });
}

#define DG_TAG_VALUE_GET(Type)                                                                    \
  Fields f;                                                                                       \
  readFields(f);                                                                                  \
  if (f.valueType != Type)                                                                        \
    throw OdError(eInvalidInput);

OdString OdDgTagElement::getString() const
{
  DG_TAG_VALUE_GET(kDgTagString)
  return decodeValueText(f.value);
}
void OdDgTagElement::setString(const OdString& value) { setValue(kDgTagString, encodeValueText(value)); }
OdInt16 OdDgTagElement::getInt16() const
{
  DG_TAG_VALUE_GET(kDgTagShort)
  return valueFrom<OdInt16>(f.value);
}
void OdDgTagElement::setInt16(OdInt16 value) { setValue(kDgTagShort, valueBytes(value)); }
OdInt32 OdDgTagElement::getInt32() const
{
  DG_TAG_VALUE_GET(kDgTagInt32)
  return valueFrom<OdInt32>(f.value);
}
void OdDgTagElement::setInt32(OdInt32 value) { setValue(kDgTagInt32, valueBytes(value)); }
double OdDgTagElement::getDouble() const
{
  DG_TAG_VALUE_GET(kDgTagDouble)
  return valueFrom<double>(f.value);
}
void OdDgTagElement::setDouble(double value) { setValue(kDgTagDouble, valueBytes(value)); }
std::vector<OdUInt8> OdDgTagElement::getBinaryData() const
{
  DG_TAG_VALUE_GET(kDgTagBinary)
  return f.value;
}
void OdDgTagElement::setBinaryData(const std::vector<OdUInt8>& value)
{
  if (value.size() > 0xFFFF)
    throw OdError(eInvalidInput);
  setValue(kDgTagBinary, value);
}
#undef DG_TAG_VALUE_GET

#define DG_TAG_FIELD(Getter, Type, Field)                                                         \
  Type OdDgTagElement::Getter() const                                                             \
  {                                                                                               \
    Fields f;                                                                                     \
    readFields(f);                                                                                \
    return f.Field;                                                                               \
  }
DG_TAG_FIELD(getOrigin, OdGePoint3d, origin)
DG_TAG_FIELD(getOffset, OdGeVector3d, offset)
DG_TAG_FIELD(getRotation2d, double, rotation[0])
DG_TAG_FIELD(getFontEntryId, OdUInt32, fontEntryId)
DG_TAG_FIELD(getSlant, double, slant)
DG_TAG_FIELD(getCharacterSpacing, double, characterSpacing)
DG_TAG_FIELD(getUnderlineSpacing, double, underlineSpacing)
#undef DG_TAG_FIELD

OdGeQuaternion OdDgTagElement::getRotation3d() const
{
  Fields f;
  readFields(f);
  return OdGeQuaternion(f.rotation[0], f.rotation[1], f.rotation[2], f.rotation[3]);
}

OdUInt16 OdDgTagElement::getJustification() const
{
  Fields f;
  readFields(f);
  return static_cast<OdUInt16>(f.justification & 0x1F);
}

double OdDgTagElement::getWidth() const
{
  Fields f;
  readFields(f);
  return kSizeUnit * f.lengthMultiplier;
}

double OdDgTagElement::getHeight() const
{
  Fields f;
  readFields(f);
  return kSizeUnit * f.heightMultiplier;
}

void OdDgTagElement::setOrigin(const OdGePoint3d& origin)
{
  change([&](Fields& f) { f.origin = origin; });
}

void OdDgTagElement::setOffset(const OdGeVector3d& offset)
{
  change([&](Fields& f) { f.offset = offset; });
}

void OdDgTagElement::setRotation2d(double angle)
{
  change([angle](Fields& f) {
    f.rotation[0] = angle;
    f.rotation[1] = f.rotation[2] = f.rotation[3] = 0.0;
  });
}

void OdDgTagElement::setRotation3d(const OdGeQuaternion& q)
{
  change([&](Fields& f) {
    f.rotation[0] = q.w;
    f.rotation[1] = q.x;
    f.rotation[2] = q.y;
    f.rotation[3] = q.z;
  });
}

void OdDgTagElement::setFontEntryId(OdUInt32 font)
{
  change([font](Fields& f) { f.fontEntryId = font; });
}

void OdDgTagElement::setJustification(OdUInt16 justification)
{
  if (justification > 14)
    return;
  change([justification](Fields& f) {
    f.justification = justification;
    f.tagFlags |= 8;
  });
}

void OdDgTagElement::setWidth(double width)
{
  if (width == 0.0)
    return;
  change([width](Fields& f) { f.lengthMultiplier = width / kSizeUnit; });
}

void OdDgTagElement::setHeight(double height)
{
  if (height == 0.0)
    return;
  change([height](Fields& f) { f.heightMultiplier = height / kSizeUnit; });
}

void OdDgTagElement::setSlant(double radians)
{
  change([radians](Fields& f) { f.slant = radians; });
}

void OdDgTagElement::setCharacterSpacing(double spacing)
{
  change([spacing](Fields& f) { f.characterSpacing = spacing; });
}

void OdDgTagElement::setUnderlineSpacing(double spacing)
{
  change([spacing](Fields& f) { f.underlineSpacing = spacing; });
}

bool OdDgTagElement::textFlag(int bit) const
{
  Fields f;
  readFields(f);
  return (f.textFlags >> bit) & 1;
}

void OdDgTagElement::setTextFlag(int bit, bool on)
{
  change([bit, on](Fields& f) {
    f.textFlags = static_cast<OdUInt16>(on ? (f.textFlags | (1u << bit)) : (f.textFlags & ~(1u << bit)));
  });
}

bool OdDgTagElement::tagFlag(int bit) const
{
  Fields f;
  readFields(f);
  return (f.tagFlags >> bit) & 1;
}

void OdDgTagElement::setTagFlag(int bit, bool on)
{
  change([bit, on](Fields& f) {
    f.tagFlags = static_cast<OdUInt16>(on ? (f.tagFlags | (1u << bit)) : (f.tagFlags & ~(1u << bit)));
  });
}

OdDgElementId OdDgTagElement::getAssociationId() const
{
  OdUInt64 handle = 0;
  OdDgDatabase* db = database();
  return db && dependencyHandle(*this, kAssociationApplication, handle) ? db->getElementId(handle) : OdDgElementId();
}

void OdDgTagElement::setAssociationId(const OdDgElementId& host)
{
  assertWriteEnabled();
  std::vector<OdUInt8> link;
  if (!host.isNull())
  {
    putU16(link, kAssociationApplication);
    putU16(link, 1);
    putU16(link, 0x0902);
    putU16(link, 1);
    putU16(link, 7);
    putU16(link, 0);
    putU16(link, 0);
    putU16(link, 0);
    putU64(link, host.getHandle());
    link.resize(52, 0);
  }
  replaceDependency(*this, kAssociationApplication, link);
}

void odDgRegisterTagDatabaseHooks(std::vector<std::function<void()>>& undo)
{
  odDgRegisterTagDefinitionClasses(undo);
  odDgDatabaseHooks().kindClass[kDgTagDefinitionSetClass] = &OdDgTagDefinitionSet::desc;
}
