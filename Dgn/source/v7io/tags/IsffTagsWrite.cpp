// Tag sets and tags written back in the layouts their readers read.
#include "v7io/tags/IsffTags.h"

#include <cmath>

#include "OdError.h"
#include "v7io/linkages/IsffLinkages.h"
#include "v7io/writer/IsffOutStream.h"

namespace
{
// The stored width and height count steps of this size, in scaled units: a width of 0.6 at a scale
// of 1000 is written as 100000.
constexpr double kSizeUnit = 0.006;
constexpr double kQuaternionUnit = 2147483647.0;

void writeCString(CIsffOutStream& out, const OdString& text)
{
  out.writeText(text);
}

void zeros(CIsffOutStream& out, int bytes)
{
  for (int i = 0; i < bytes; ++i)
    out.writeByte(0);
}

// Halves follow the current rounding mode, by default to the even neighbour, so 2.5 gives 2. NaN
// gives 0 and values past int32 stop at its ends, as converting them directly would be undefined.
OdInt32 nearest(double v)
{
  const double r = std::nearbyint(v);
  if (!(r == r))
    return 0;
  return r >= 2147483647.0 ? 2147483647 : r <= -2147483648.0 ? OdInt32(-2147483647 - 1) : OdInt32(r);
}
} // namespace

void writeTagSet(CIsffOutStream& out, CRecHeader* record)
{
  CIsffTagSet* set = dynamic_cast<CIsffTagSet*>(record);
  if (!set)
    throw OdError(eInvalidInput);
  // Checked before beginElement, so a refused set leaves no half-written element in the stream.
  if (set->m_definitions.size() > 0xFFFF)
    throw OdError(eInvalidInput, OdString(L"a V7 tag set holds more definitions than its count can say"));
  out.beginElement(set);
  out.writeDisplayHeader(set);
  // Four of the five kept words go before the definition count and the fifth after it.
  for (int i = 0; i < 4; ++i)
    out.writeWord(set->m_words[i]);
  out.writeWord(static_cast<OdUInt16>(set->m_definitions.size()));
  out.writeWord(set->m_words[4]);
  writeCString(out, set->m_name);
  writeCString(out, set->m_secondName);
  for (const TagDefinition& d : set->m_definitions)
  {
    writeCString(out, d.getName());
    out.writeWord(d.getTagId());
    writeCString(out, d.getPrompt());
    out.writeWord(d.getType());
    for (int k = 0; k < 5; ++k)
      out.writeByte(d.optionBytes()[k]);
    // The type word just written tells a reader which form the default takes, so both must come
    // from the same getType().
    switch (d.getType())
    {
    case kIsffTagString: writeCString(out, d.getDefaultString()); break;
    case kIsffTagShort: out.writeWord(d.getDefaultShort()); break;
    // The more significant word goes first here, whereas writeTag stores its int value in native
    // byte order.
    case kIsffTagInt: out.writeInt32(d.getDefaultInt()); break;
    case kIsffTagDouble: out.writeDFloat(d.getDefaultDouble()); break;
    default: break;
    }
  }
  if (out.tell() % 2)
    out.writeByte(0);
  out.finishDisplayPart(set);
}

// The element stays open on return: the next beginElement, or finishElement, closes it and sets
// the attribute index that is still pending.
void writeTag(CIsffOutStream& out, CRecHeader* record)
{
  CIsffTag* tag = dynamic_cast<CIsffTag*>(record);
  if (!tag)
    throw OdError(eInvalidInput);
  out.beginElement(tag);
  out.writeDisplayHeader(tag);
  out.writeNativeInt32(static_cast<OdInt32>(tag->m_assocId));
  out.writeWord(tag->m_word40).writeByte(tag->m_flags).writeByte(tag->m_byte43);
  // The attachment point as the reader resolved it, less the fraction of
  // its vertex linkage, which the linkage keeps.
  IsffAssocPoint point = tag->m_point;
  // The deltas are taken from a local copy, so writing does not alter the tag's own point.
  takeVertexDeltas(tag->getAttributes(), &point, 1);
  out.writeAssocPoint(CIsffOutStream::encodeAssocPoint(point, true, out.scale()));
  const double s = out.scale();
  for (double o : {tag->m_offset.x, tag->m_offset.y, tag->m_offset.z})
    out.writeNativeInt32(nearest(o * s));
  out.writeNativeInt32(static_cast<OdInt32>(tag->m_setId));
  out.writeWord(tag->m_definitionId).writeWord(tag->m_value.type());
  zeros(out, 6);
  out.writeWord(tag->m_options.flags);
  // The options hold the angle in degrees and the file takes radians: 90 is written as about
  // 1.5708.
  out.writeDFloat(tag->m_options.angle * M_PI / 180.0).writeDFloat(tag->m_options.distance1);
  out.writeDFloat(tag->m_options.distance3);
  out.writeNativeInt32(nearest(tag->m_width / kSizeUnit * s));
  out.writeNativeInt32(nearest(tag->m_height / kSizeUnit * s));
  // Both branches fill 16 bytes, four quaternion values or one angle and 12 zeros, so the fields
  // after them keep their offsets.
  if (out.is3d())
  {
    double p, q, r, w;
    CIsffOutStream::matrixToQuaternion(tag->m_rotation, p, q, r, w);
    for (double v : {p, q, r, w})
      out.writeNativeInt32(nearest(v * kQuaternionUnit));
  }
  else
  {
    // For a plane rotation these entries are sine and cosine; 30 degrees is stored as 10800000.
    const double degrees = std::atan2(tag->m_rotation(1, 0), tag->m_rotation(1, 1)) * 180.0 / M_PI;
    out.writeNativeInt32(nearest(degrees * 360000.0));
    zeros(out, 12);
  }
  zeros(out, 12);
  out.writeByte(tag->m_font).writeByte(tag->m_justification);
  zeros(out, 4);
  // The value's lengths: the binary value's size, in the byte when it
  // fits and in the word always.
  const OdUInt32 binary = tag->m_value.type() == kIsffTagBinary ? tag->m_value.getBinary().size() : 0;
  if (binary > 0xFFFF)
    throw OdError(eInvalidInput, OdString(L"a V7 tag value holds more bytes than its length can say"));
  // A value of 300 bytes puts 0 in the byte and 300 in the word.
  out.writeByte(static_cast<OdUInt8>(binary < 256 ? binary : 0)).writeByte(tag->m_byte151);
  out.writeWord(static_cast<OdUInt16>(binary));
  switch (tag->m_value.type())
  {
  case kIsffTagString: writeCString(out, tag->m_value.getString()); break;
  case kIsffTagShort: out.writeWord(tag->m_value.getShort()); break;
  case kIsffTagInt: out.writeNativeInt32(tag->m_value.getInt()); break;
  case kIsffTagDouble: out.writeDFloat(tag->m_value.getDouble()); break;
  case kIsffTagBinary: out.writeByteArray(tag->m_value.getBinary()); break;
  default: break;
  }
  if (out.tell() % 2)
    out.writeByte(0);
  // Tags carry no linkages of their own in the file: the attribute index
  // points at the element's end.
}
