/*
 * Holds a gradient's list of colour keys, converts the gradient to and from its binary linkage,
 * exposes its members by name and converts colours between forms. The edits here keep at least two
 * keys: removal spares both ends, and a replacement list shorter than two is ignored. Reading
 * builds a local gradient, completes its key list, passes it through the same setters as other
 * callers and copies it to the output only at the end. Writing emits the same fields in the same
 * order, so the two functions must change together. Packed colours have red in the low byte, then
 * green, then blue.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "elements/DgGradientFill.h"
#include "elements/DgCmColor.h"
#include "record/DgRecordBytes.h"
#include "OdByteReader.h"
#include "OdError.h"

// A new gradient runs from black at 0 to white at 1, so there are two end keys before any edit.
OdDgGradientFill::OdDgGradientFill() : m_keys{{0.0, 0x000000}, {1.0, 0xFFFFFF}} {}

// Returns the value kept, so a caller sees the clamp: 1.5 is stored and returned as 1.0.
double OdDgGradientFill::setWhiteIntensity(double value)
{
  m_white = value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value);
  return m_white;
}

OdDgGradientFill::OdDgGradientType OdDgGradientFill::getType() const
{
  // A held number outside the known range reads as linear instead of being cast to an enumerator
  // that does not exist.
  return m_type >= kLinear && m_type <= kHemispherical ? static_cast<OdDgGradientType>(m_type) : kLinear;
}

OdDgGradientKey OdDgGradientFill::getKey(OdUInt32 index) const
{
  const OdUInt16 i = static_cast<OdUInt16>(index);
  if (i >= m_keys.size())
    throw OdError(eInvalidIndex);
  return m_keys[i];
}

bool OdDgGradientFill::setKeyColor(OdUInt32 index, OdUInt32 color)
{
  const OdUInt16 i = static_cast<OdUInt16>(index);
  if (i >= m_keys.size())
    return false;
  m_keys[i].color = color;
  return true;
}

bool OdDgGradientFill::addKey(const OdDgGradientKey& key)
{
  // Written as a negated range test so that NaN, which fails every comparison, is refused too.
  if (!(key.position >= 0.0 && key.position <= 1.0))
    return false;
  auto at = m_keys.begin();
  // The list stays in ascending order, and a key goes after those of equal position: adding 0.5 to
  // 0, 0.5, 1 puts it at index 2. odDgGradientColorAt walks the keys in this order.
  while (at != m_keys.end() && at->position <= key.position)
    ++at;
  try
  {
    m_keys.insert(at, key);
  }
  catch (const std::bad_alloc&)
  {
    // The insertion failed before it changed the list.
    throw OdError(eOutOfMemory);
  }
  return true;
}

bool OdDgGradientFill::removeKey(OdUInt32 index)
{
  const OdUInt16 i = static_cast<OdUInt16>(index);
  // The first and last keys cannot be removed, so a list of two refuses every index, and of three
  // keys only index 1 can go.
  if (i == 0 || i + 1u >= m_keys.size())
    return false;
  m_keys.erase(m_keys.begin() + i);
  return true;
}

void OdDgGradientFill::setKeys(const std::vector<OdDgGradientKey>& keys)
{
  if (keys.size() < 2)
    return;
  // One position out of range, or NaN, refuses the whole list and leaves the old keys without
  // telling the caller. The slack of 1e-10 admits rounding error that addKey would refuse. Order
  // is not checked, so the caller must pass the keys sorted.
  for (const OdDgGradientKey& k : keys)
    if (!(k.position >= -1e-10 && k.position <= 1.0 + 1e-10))
      return;
  try
  {
    m_keys = keys;
  }
  catch (const std::bad_alloc&)
  {
    throw OdError(eOutOfMemory);
  }
}

bool OdDgGradientFill::operator==(const OdDgGradientFill& other) const
{
  // Angles, intensities and positions match within 1e-10; key colours must match exactly.
  auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-10; };
  if (!near(m_angle, other.m_angle) || !near(m_white, other.m_white))
    return false;
  if (m_type != other.getType() || m_invert != other.m_invert || m_outline != other.m_outline)
    return false;
  // Equal sizes are settled first because the loop below indexes both lists with one counter.
  if (m_keys.size() != other.m_keys.size())
    return false;
  for (std::size_t i = 0; i < m_keys.size(); ++i)
    if (!near(m_keys[i].position, other.m_keys[i].position) || m_keys[i].color != other.m_keys[i].color)
      return false;
  return true;
}

namespace
{
// Zero, subnormal, infinite and NaN doubles of a fill linkage read as 0.
double checkedDouble(OdByteReader& in)
{
  const OdUInt64 bits = in.readU64();
  // The 11 exponent bits are all clear for zero and subnormals, all set for infinity and NaN. The
  // eight bytes are consumed either way, so the fields after a rejected value are still read from
  // their proper offsets.
  const OdUInt64 exponent = (bits >> 52) & 0x7FF;
  if (exponent == 0 || exponent == 0x7FF)
    return 0.0;
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// The stored key colour exchanges green and blue; the exchange is its own
// inverse.
OdUInt32 swapGreenBlue(OdUInt32 c)
{
  // For example 0x112233 becomes 0x221133. The masks also drop the top byte.
  return (c & 0xFF) | ((c >> 8) & 0xFF00) | ((c << 8) & 0xFF0000);
}

using OdDgRecordFields::putU16;
using OdDgRecordFields::putU32;
using OdDgRecordFields::putDouble;
} // namespace

namespace
{
// Writers may leave out the ends of the gradient: the first key's colour
// runs back to 0 and the last one's on to 1 (a lone key runs to the grey of
// the white intensity). Positions are neither sorted nor clamped here; the
// gradient's setKeys refuses a list it cannot take.
void completeKeys(std::vector<OdDgGradientKey>& keys, double whiteIntensity)
{
  if (keys.empty())
  {
    keys = {{0.0, 0x000000}, {1.0, 0xFFFFFF}};
    return;
  }
  // This step comes before the test for a lone key below, so a lone key at 0.5 already has a
  // partner by then and its own colour runs on to 1. Only a lone key at 0 runs to grey.
  if (std::fabs(keys.front().position) > 1e-10)
    keys.insert(keys.begin(), OdDgGradientKey{0.0, keys.front().color});
  if (std::fabs(keys.back().position - 1.0) > 1e-10)
  {
    OdUInt32 c = keys.back().color;
    if (keys.size() == 1)
    {
      // Truncated: an intensity of 0.5 gives 127, hence 0x7F7F7F. The reader passes the value
      // already clamped to 0..1, so it fits a byte.
      const OdUInt32 grey = static_cast<OdUInt32>(static_cast<int>(whiteIntensity * 255.0)) & 0xFF;
      c = grey | grey << 8 | grey << 16;
    }
    keys.push_back(OdDgGradientKey{1.0, c});
  }
}
} // namespace

bool odDgReadGradientLinkage(const OdUInt8* linkage, std::size_t size, OdDgGradientFill& out)
{
  if (!linkage)
    return false;
  try
  {
    OdByteReader in(linkage, size);
    // The first four bytes are passed over unchecked. odDgGradientLinkageData starts at the two
    // numbers tested next, so its result needs four bytes put ahead of it before it can be read
    // here.
    in.skip(4);
    if (in.readU16() != 8 || in.readU16() != 1)
      return false;
    OdDgGradientFill g;
    g.setAngle(checkedDouble(in));
    g.setWhiteIntensity(checkedDouble(in));
    g.setShift(checkedDouble(in));
    const OdUInt16 count = in.readU16();
    g.setType(in.readU16());
    const OdUInt32 flags = in.readU32();
    g.setInvertFlag((flags & 1u) != 0);
    g.setOutlineFlag((flags & 2u) != 0);
    // The count is checked against what the linkage holds before anything
    // is reserved for it.
    in.requireCount(count, 16);
    std::vector<OdDgGradientKey> keys;
    // Room for the two end keys completeKeys may add.
    keys.reserve(count + 2u);
    for (OdUInt16 i = 0; i < count; ++i)
    {
      OdDgGradientKey k;
      k.position = checkedDouble(in);
      k.color = swapGreenBlue(in.readU32()) & 0xFFFFFF;
      // Each key takes 16 bytes: position 8, colour 4 and these 4, which the writer fills with
      // zero.
      in.skip(4);
      keys.push_back(k);
    }
    completeKeys(keys, g.getWhiteIntensity());
    // If the list is refused, the gradient keeps its default black to white keys and the read
    // still succeeds.
    g.setKeys(keys);
    // Assigned last, so a linkage that fails part way leaves the caller's gradient untouched.
    out = g;
    return true;
  }
  catch (const OdError&)
  {
    return false;
  }
}

std::vector<OdUInt8> odDgGradientLinkageData(const OdDgGradientFill& g)
{
  std::vector<OdUInt8> out;
  // 36 bytes come before the keys: two 16-bit numbers, three doubles, two more 16-bit numbers and
  // the 32-bit flags.
  out.reserve(36 + 16 * g.keys().size());
  putU16(out, 8);
  putU16(out, 1);
  putDouble(out, g.getAngle());
  putDouble(out, g.getWhiteIntensity());
  putDouble(out, g.getShift());
  putU16(out, g.getKeyCount());
  putU16(out, static_cast<OdUInt16>(g.getType()));
  putU32(out, (g.getInvertFlag() ? 1u : 0u) + (g.getOutlineFlag() ? 2u : 0u));
  for (const OdDgGradientKey& k : g.keys())
  {
    putDouble(out, k.position);
    putU32(out, swapGreenBlue(k.color) & 0xFFFFFF);
    putU32(out, 0);
  }
  return out;
}

// ---------------------------------------------------------------------------
// Members by name.

const std::vector<OdString>& odDgGradientFillMemberNames()
{
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::vector<OdString> names = {OdString("Type"),  OdString("Angle"),   OdString("WhiteIntensity"),
                                              OdString("Shift"), OdString("Invert"),  OdString("Outline"),
                                              OdString("Keys")};
  return names;
}

const std::vector<OdString>& odDgGradientKeyMemberNames()
{
  static const std::vector<OdString> names = {OdString("Position"), OdString("Color")};
  return names;
}

OdVariant odDgGetGradientMember(const OdDgGradientFill& g, const OdString& name)
{
  if (name == OdString("Type"))
    return OdVariant(static_cast<OdInt32>(g.getType()));
  if (name == OdString("Angle"))
    return OdVariant(g.getAngle());
  if (name == OdString("WhiteIntensity"))
    return OdVariant(g.getWhiteIntensity());
  if (name == OdString("Shift"))
    return OdVariant(g.getShift());
  if (name == OdString("Invert"))
    return OdVariant(g.getInvertFlag());
  if (name == OdString("Outline"))
    return OdVariant(g.getOutlineFlag());
  // Gives only the number of keys; odDgSetGradientMember has no branch for this name and returns
  // false for it.
  if (name == OdString("Keys"))
    return OdVariant(static_cast<OdInt32>(g.getKeyCount()));
  return OdVariant();
}

// The variant's type must match exactly: an integer for Angle is refused, not converted. True
// means the setter was called, though it may still adjust the value, as the white intensity is
// clamped.
bool odDgSetGradientMember(OdDgGradientFill& g, const OdString& name, const OdVariant& v)
{
  const bool isDouble = v.varType() == OdVariant::kDouble;
  const bool isBool = v.varType() == OdVariant::kBool;
  if (name == OdString("Type") && v.varType() == OdVariant::kInt32)
    g.setType(v.getInt32());
  else if (name == OdString("Angle") && isDouble)
    g.setAngle(v.getDouble());
  else if (name == OdString("WhiteIntensity") && isDouble)
    g.setWhiteIntensity(v.getDouble());
  else if (name == OdString("Shift") && isDouble)
    g.setShift(v.getDouble());
  else if (name == OdString("Invert") && isBool)
    g.setInvertFlag(v.getBool());
  else if (name == OdString("Outline") && isBool)
    g.setOutlineFlag(v.getBool());
  else
    return false;
  return true;
}

OdVariant odDgGetGradientKeyMember(const OdDgGradientKey& k, const OdString& name)
{
  if (name == OdString("Position"))
    return OdVariant(k.position);
  if (name == OdString("Color"))
    return OdVariant(static_cast<OdInt32>(k.color));
  return OdVariant();
}

bool odDgSetGradientKeyMember(OdDgGradientKey& k, const OdString& name, const OdVariant& v)
{
  // Neither range nor order is checked here, as a lone key does not know its list; setKeys tests
  // the range when the key is put back.
  if (name == OdString("Position") && v.varType() == OdVariant::kDouble)
    k.position = v.getDouble();
  else if (name == OdString("Color") && v.varType() == OdVariant::kInt32)
    k.color = static_cast<OdUInt32>(v.getInt32()) & 0xFFFFFF;
  else
    return false;
  return true;
}

// ---------------------------------------------------------------------------
// Colour conversions.

OdCmEntityColor odDgCmColorToEntityColor(const OdDgCmColor& color)
{
  OdCmEntityColor out(OdCmEntityColor::kByColor);
  try
  {
    out.setColor(color.color());
  }
  catch (const OdError&)
  {
    // A DGN method the kit has no method for: the setter changed nothing.
  }
  return out;
}

// Hue comes out in degrees from 0 up to 360, saturation and value in 0..1.
void odDgRgbToHsv(double hsv[3], OdUInt32 rgb)
{
  const double r = (rgb & 0xFF) / 255.0;
  const double g = ((rgb >> 8) & 0xFF) / 255.0;
  const double b = ((rgb >> 16) & 0xFF) / 255.0;
  const double max = std::max(r, std::max(g, b));
  const double min = std::min(r, std::min(g, b));
  const double delta = max - min;
  double hue = 0.0;
  double saturation = 0.0;
  // Greys and black skip the divisions by delta and max, and report hue and saturation 0.
  if (delta > 1e-5 && max > 1e-10)
  {
    saturation = delta / max;
    if (r >= max)
      hue = (g - b) / delta;
    else if (g >= max)
      hue = (b - r) / delta + 2.0;
    else
      hue = (r - g) / delta + 4.0;
    hue *= 60.0;
    // Red largest with more blue than green gives a negative hue: 0x8000FF yields about -30.1,
    // which becomes 329.9.
    if (hue < 0.0)
      hue += 360.0;
  }
  hsv[0] = hue;
  hsv[1] = saturation;
  hsv[2] = max;
}

namespace
{
// Truncated, not rounded: a value of 0.999 is 254. NaN and values outside
// what a component holds keep their low byte after a saturating cut.
OdUInt32 component(double v)
{
  const double scaled = v * 255.0;
  // NaN and anything outside a 32-bit integer give 0, since casting them would be undefined.
  // Smaller overshoots wrap: 1.5 scales to 382 and keeps 126.
  if (!(scaled > -2147483648.0 && scaled < 2147483648.0))
    return 0;
  return static_cast<OdUInt32>(static_cast<OdInt32>(scaled)) & 0xFF;
}
} // namespace

OdUInt32 odDgHsvToRgb(const double hsv[3])
{
  const double h = hsv[0];
  const double s = hsv[1];
  const double v = hsv[2];
  double red;
  double green;
  double blue;
  // Without saturation the hue has no effect, so even a NaN hue gives a grey.
  if (s <= 0.0)
    red = green = blue = v;
  else if (h >= 360.0)
  {
    // Hues of 360 and above are not wrapped round but all count as 360, the same red as hue 0.
    red = v;
    green = blue = v * (1.0 - s);
  }
  else
  {
    const double sector = h / 60.0;
    // The sector picks which channel holds the full value, and f is the way through it. Hue 90
    // with s and v at 1 gives sector 1.5, so i is 1, f and q are 0.5 and p is 0: red 127, green
    // 255, blue 0. A NaN or huge sector becomes -1, as the cast would be undefined, and shares the
    // default branch with sector 5.
    const long i = (sector > -1e9 && sector < 1e9) ? static_cast<long>(sector) : -1;
    const double f = sector - static_cast<double>(i);
    const double p = v * (1.0 - s);
    const double q = v * (1.0 - s * f);
    const double t = v * (1.0 - s * (1.0 - f));
    switch (i)
    {
    case 0: red = v; green = t; blue = p; break;
    case 1: red = q; green = v; blue = p; break;
    case 2: red = p; green = v; blue = t; break;
    case 3: red = p; green = q; blue = v; break;
    case 4: red = t; green = p; blue = v; break;
    default: red = v; green = p; blue = q; break;
    }
  }
  return component(red) | component(green) << 8 | component(blue) << 16;
}
