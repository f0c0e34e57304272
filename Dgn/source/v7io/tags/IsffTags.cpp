/*
 * Parses tag and tag set elements into records and implements the value, definition and tag
 * accessors too long for the header. Both parses start with the display header and then read
 * forward in file order, so a read added or dropped shifts everything behind it. A tag set's parse
 * builds its list of definitions, each with a typed default, while a tag's parse fills one typed
 * value plus its placement and text settings. Both kinds of value live in the same tagged holder,
 * whose type decides which getter may be used.
 */
#include "v7io/tags/IsffTags.h"

#include <cmath>
#include <memory>
#include <string>

#include "OdError.h"
#include "v7io/IsffRecordKinds.h"
#include "v7io/linkages/IsffLinkages.h"

namespace
{
constexpr double kSizeUnit = 0.006;
// The largest int32, so a stored 2147483647 becomes exactly 1.0.
constexpr double kQuaternionScale = 2147483647.0;
const double kPi = std::acos(-1.0);

// A zero-terminated string of the element, one character per byte (so
// bytes 0x80 to 0xFF keep their codes); bounded by the element's end.
OdString readCString(CIsffInStream& in)
{
  std::wstring s;
  for (OdUInt8 b = in.readByte(); b != 0; b = in.readByte())
    s.push_back(static_cast<wchar_t>(b));
  return OdString(s.c_str());
}

// The nine values run row by row: index 5 goes to row 1, column 2.
void setRows(OdGeMatrix3d& m, const double (&v)[9])
{
  for (int i = 0; i < 9; ++i)
    m[i / 3][i % 3] = v[i];
}

} // namespace

// ---------------------------------------------------------------------------
// Tag values

void IsffTagValue::require(OdUInt16 type) const
{
  // The match is exact, with no conversion: a 16-bit value cannot be fetched through getInt().
  if (m_type != type)
    throw OdError(eIllegalEntityType);
}

OdString IsffTagValue::getString() const
{
  require(kIsffTagString);
  return m_string;
}
OdUInt16 IsffTagValue::getShort() const
{
  require(kIsffTagShort);
  return m_short;
}
OdInt32 IsffTagValue::getInt() const
{
  require(kIsffTagInt);
  return m_int;
}
double IsffTagValue::getDouble() const
{
  require(kIsffTagDouble);
  return m_double;
}
const OdBinaryData& IsffTagValue::getBinary() const
{
  require(kIsffTagBinary);
  return m_binary;
}
void IsffTagValue::setString(const OdString& value)
{
  // Values held earlier under another type stay in their own fields, but the getters refuse them
  // while the type differs.
  m_type = kIsffTagString;
  m_string = value;
}
void IsffTagValue::setShort(OdUInt16 value)
{
  m_type = kIsffTagShort;
  m_short = value;
}
void IsffTagValue::setInt(OdInt32 value)
{
  m_type = kIsffTagInt;
  m_int = value;
}
void IsffTagValue::setDouble(double value)
{
  m_type = kIsffTagDouble;
  m_double = value;
}
void IsffTagValue::setBinary(const OdBinaryData& value)
{
  m_type = kIsffTagBinary;
  m_binary = value;
}

// ---------------------------------------------------------------------------
// Tag sets

CIsffTagSet::CIsffTagSet() = default;

I_dgTagDefinition* CIsffTagSet::getDefinition(OdUInt32 index)
{
  if (index >= m_definitions.size())
    throw OdError(eInvalidIndex);
  // The pointer leads into the array's own storage, so a later change of the definition count can
  // leave it dangling.
  return &m_definitions[index];
}

CIsffInStream& readTagSet(CIsffInStream& in, CIsffTagSet* record)
{
  if (!record)
    throw OdError(eInvalidInput);
  in.readDisplayHeader(record);
  // The definition count sits between the fourth and fifth kept words, which is why the last one
  // is read apart from this loop.
  for (int i = 0; i < 4; ++i)
    record->m_words[i] = in.readWord();
  const OdUInt16 count = in.readWord();
  record->m_words[4] = in.readWord();
  record->m_name = readCString(in);
  record->m_secondName = readCString(in);
  // A definition takes at least 11 bytes (two empty names, two words and
  // the option bytes): a count the element cannot hold is refused before
  // anything is made for it.
  in.requireCount(count, 11);
  // Reading into a record that already holds definitions replaces them instead of appending.
  record->m_definitions.clear();
  for (OdUInt16 i = 0; i < count; ++i)
  {
    TagDefinition d;
    d.setName(readCString(in));
    d.setTagId(in.readWord());
    d.setPrompt(readCString(in));
    // Held in a local because the option bytes come between the type and the default; the setter
    // chosen below then stores type and value together.
    const OdUInt16 type = in.readWord();
    for (int k = 0; k < 5; ++k)
      d.optionBytes()[k] = in.readByte();
    switch (type)
    {
    case kIsffTagString: d.setDefaultString(readCString(in)); break;
    case kIsffTagShort: d.setDefaultShort(in.readWord()); break;
    case kIsffTagInt:
    {
      OdInt32 v = 0;
      // Defaults use readInt32, whereas a tag's own 32-bit value is read with readNativeInt32; the
      // two are not interchangeable.
      in.readInt32(v);
      d.setDefaultInt(v);
      break;
    }
    case kIsffTagDouble:
    {
      double v = 0.0;
      in.readDFloat(v);
      d.setDefaultDouble(v);
      break;
    }
    // No bytes are read here; setting empty data still records the type, so getDefaultBinary()
    // returns instead of throwing.
    case kIsffTagBinary: d.setDefaultBinary(OdBinaryData()); break;
    default:
      // The size of a default of an unknown type is not known, so nothing
      // after it can be found; the definitions read so far stay.
      i = count;
      continue;
    }
    record->m_definitions.push_back(d);
  }
  // Whatever follows the last definition read is passed over, which also covers the early stop at
  // an unknown type.
  in.seek(in.elementEnd());
  if (in.position() % 2)
    in.skip(1);
  return in;
}

CRecHeader* odIsffNewTagSet() { return new CIsffTagSet(); }

// Tag sets also go into the list's tag set list, which the conversion
// reads before any tag.
CRecHeader* odIsffReadTagSet(IsffReadStep& step)
{
  // Owned here while parsing, so an exception from the parse frees the half-read record.
  std::unique_ptr<CIsffTagSet> record(new CIsffTagSet());
  record->setHeaderWord(step.headerWord);
  readTagSet(step.in, record.get());
  CIsffTagSet* set = record.release();
  step.list.appendRecord(set);
  step.list.addTagSet(set);
  // The record has already been appended to the list, so none is handed back.
  return nullptr;
}

// ---------------------------------------------------------------------------
// Tags

CIsffTag::CIsffTag() = default;

// When the result is false, `id` is left untouched.
bool CIsffTag::getAssocId(OdUInt32& id) const
{
  // Id 0 is no association.
  if (m_assocId == 0)
    return false;
  id = m_assocId;
  return true;
}

void CIsffTag::getTagAssociation(IsffAssocPoint& point, OdGePoint3d& offset) const
{
  point = m_point;
  offset = m_offset;
}

void CIsffTag::setTagAssociation(const IsffAssocPoint& point, const OdGePoint3d& offset)
{
  m_point = point;
  m_offset = offset;
}

void CIsffTag::setTagRotation(double m00, double m01, double m02, double m10, double m11, double m12, double m20,
                              double m21, double m22)
{
  setRows(m_rotation, {m00, m01, m02, m10, m11, m12, m20, m21, m22});
}

void CIsffTag::setTagDisplayed(bool displayed)
{
  // The bit means hidden, so showing clears it: the default flags 0x0B are shown, and hiding makes
  // them 0x0F.
  m_flags = static_cast<OdUInt8>(displayed ? (m_flags & ~0x04) : (m_flags | 0x04));
}

CIsffInStream& readTag(CIsffInStream& in, CIsffTag* record)
{
  if (!record)
    throw OdError(eInvalidInput);
  in.readDisplayHeader(record);
  OdInt32 v = 0;
  in.readNativeInt32(v);
  // Read as signed and cast back, so ids above 0x7FFFFFFF survive: -1 becomes 4294967295.
  record->m_assocId = static_cast<OdUInt32>(v);
  record->m_word40 = in.readWord();
  record->m_flags = in.readByte();
  record->m_byte43 = in.readByte();
  IsffStoredAssocPoint stored;
  in.readAssocPoint(stored);
  // The offset is three native values whatever the file's dimension.
  double offset[3] = {0.0, 0.0, 0.0};
  for (double& o : offset)
  {
    in.readNativeInt32(v);
    o = v / in.divisor();
  }
  record->m_offset = OdGePoint3d(offset[0], offset[1], offset[2]);

  in.readNativeInt32(v);
  record->m_setId = static_cast<OdUInt32>(v);
  record->m_definitionId = in.readWord();
  // The type comes well before the value, so it is parked in the value holder until the switch
  // below picks the matching read.
  record->m_value.setType(in.readWord());
  in.skip(6);
  // Only the flags, the angle and two distances come from the element; resetting first keeps the
  // other options at their defaults.
  record->m_options = DG_TEXT_OPTIONS();
  record->m_options.flags = in.readWord();
  double angle = 0.0;
  in.readDFloat(angle).readDFloat(record->m_options.distance1).readDFloat(record->m_options.distance3);
  // Stored in radians, kept in degrees: pi/2 becomes 90.
  record->m_options.angle = angle * 180.0 / kPi;
  in.readNativeInt32(v);
  // With a divisor of 1000, a stored 1000000 gives 1000 * 0.006 = 6.
  record->m_width = v / in.divisor() * kSizeUnit;
  in.readNativeInt32(v);
  record->m_height = v / in.divisor() * kSizeUnit;
  CIsffInStream::resolveAssocPoint(stored, record->m_point, true, in.divisor());

  if (in.is3d())
  {
    double q[4] = {0.0, 0.0, 0.0, 0.0};
    for (double& value : q)
    {
      in.readNativeInt32(v);
      value = v / kQuaternionScale;
    }
    CIsffInStream::quaternionToMatrix(record->m_rotation, q[0], q[1], q[2], q[3]);
  }
  else
  {
    in.readNativeInt32(v);
    // The angle counts 1/360000 of a degree: 32400000 is 90 degrees, giving the rows (0, -1, 0),
    // (1, 0, 0), (0, 0, 1).
    const double t = v / 360000.0 * kPi / 180.0;
    const double c = std::cos(t), s = std::sin(t);
    setRows(record->m_rotation, {c, -s, 0.0, s, c, 0.0, 0.0, 0.0, 1.0});
    // One angle and these 12 bytes take the same 16 bytes as the four quaternion values, so the
    // fields below line up in 2D and 3D.
    in.skip(12);
  }

  in.skip(12);
  record->m_font = in.readByte();
  record->m_justification = in.readByte();
  in.skip(4);
  const OdUInt8 l1 = in.readByte();
  record->m_byte151 = in.readByte();
  const OdUInt16 l2 = in.readWord();

  switch (record->m_value.type())
  {
  case kIsffTagString: record->m_value.setString(readCString(in)); break;
  case kIsffTagShort: record->m_value.setShort(in.readWord()); break;
  case kIsffTagInt:
    in.readNativeInt32(v);
    record->m_value.setInt(v);
    break;
  case kIsffTagDouble:
  {
    double real = 0.0;
    in.readDFloat(real);
    record->m_value.setDouble(real);
    break;
  }
  // The one-byte length wins unless it is zero: 0 and 300 read 300 bytes, 20 and 300 read 20.
  case kIsffTagBinary: record->m_value.setBinary(in.readBytes(l1 != 0 ? l1 : l2)); break;
  // An unknown type reads nothing and stays recorded, so getValueType() reports it while the value
  // getters throw.
  default: break;
  }
  if (in.position() % 2)
    in.skip(1);

  // A vertex linkage moves the attachment point by its one delta.
  addVertexDeltas(record->getAttributes(), &record->m_point, 1);
  return in;
}

ISFF_DEFINE_RECORD_KIND(Tag, CIsffTag, readTag)
