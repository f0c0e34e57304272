/*
 * Holds the behaviour of typed EC property values: ownership of nested class instances, copying,
 * comparing, converting between types, and handing a value over to the XML variant. A property
 * keeps its type code beside the storage for that type, and its nested instances live in a holder
 * that marks each one as held or free. A free instance is adopted as it is, while one that already
 * has an owner is copied, so two holders do not share it. Copies and comparisons of nested
 * instances share one depth counter per thread. Unsigned, signed-byte and time stamp accessors are
 * thin conversions over the stored signed, byte and tick forms.
 */
#include "elements/DgECVariant.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "OdAnsiString.h"
#include "OdError.h"
#include "ec/DgECClassLookupHook.h"
#include "ec/DgECValueTexts.h"
#include "elements/DgItemTypes.h"
#include "xml/DgBinXml.h"
#include "xml/DgECNames.h"

namespace
{
// Struct values nest; an instance that (through its values) holds itself
// would nest without end. Copies and comparisons stop at this depth.
const int kMaxNesting = 64;
// One counter per thread, raised by heldCopy and sameInstances alike, so a comparison made inside
// a copy counts towards the same limit.
thread_local int t_nesting = 0;

// Counts one level for as long as it lives; the destructor lowers the counter on an exception too,
// so a refused copy leaves the count balanced. The level is added before tooDeep is asked: the
// 64th guard still passes and the 65th is refused.
class NestingGuard
{
public:
  NestingGuard() { ++t_nesting; }
  ~NestingGuard() { --t_nesting; }
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;
  bool tooDeep() const { return t_nesting > kMaxNesting; }
};

// A copy for a new owner, marked held by it.
OdDgECClassInstancePtr heldCopy(const OdDgECClassInstancePtr& instance)
{
  if (!instance)
    return instance;
  NestingGuard guard;
  if (guard.tooDeep())
    throw OdError(eInvalidInput, OdString("EC struct values nest too deeply"));
  OdDgECClassInstancePtr copy = instance->createCopy();
  // The mark is set here whatever state createCopy left it in. Without it a later take could adopt
  // this copy for a second owner.
  odDgSetECClassInstanceFree(copy.get(), false);
  return copy;
}

// The instance itself when free, else a copy; marked held either way.
OdDgECClassInstancePtr take(const OdDgECClassInstancePtr& instance)
{
  // Null counts as free, so it passes through unchanged and setting null simply empties a holder.
  // An instance held elsewhere stays with its owner and only its copy is taken.
  if (!odDgIsECClassInstanceFree(instance.get()))
    return heldCopy(instance);
  odDgSetECClassInstanceFree(instance.get(), false);
  return instance;
}
} // namespace

// The instance switch is the ownership mark: on means no holder has it. Null answers true so that
// callers need no test of their own.
bool odDgIsECClassInstanceFree(const OdDgECClassInstance* instance)
{
  return !instance || instance->getInstanceSwitch();
}

void odDgSetECClassInstanceFree(OdDgECClassInstance* instance, bool free)
{
  if (instance)
    instance->setInstanceSwitch(free);
}

// Writes two digits per byte, high half first, with a comma between bytes: the bytes 10 and 255
// give "0A,FF". No bytes give an empty text.
OdString odDgBinaryToHexText(const OdBinaryData& bytes)
{
  static const char kDigits[] = "0123456789ABCDEF";
  std::wstring text;
  text.reserve(bytes.size() * 3);
  for (unsigned i = 0; i < bytes.size(); ++i)
  {
    if (i)
      text.push_back(L',');
    text.push_back(static_cast<wchar_t>(kDigits[bytes[i] >> 4]));
    text.push_back(static_cast<wchar_t>(kDigits[bytes[i] & 0xF]));
  }
  return OdString(text);
}

OdDgECNestedInstances::OdDgECNestedInstances(const OdDgECNestedInstances& other)
{
  *this = other;
}

// The instances change holder without being copied, so their held marks stay as they are. The
// source is emptied explicitly, since a pointer left behind would let its release mark them free
// while this holder has them.
OdDgECNestedInstances::OdDgECNestedInstances(OdDgECNestedInstances&& other) noexcept
  : m_one(std::move(other.m_one)), m_many(std::move(other.m_many))
{
  other.m_one.reset();
  other.m_many.clear();
}

OdDgECNestedInstances& OdDgECNestedInstances::operator=(const OdDgECNestedInstances& other)
{
  if (this == &other)
    return *this;
  // Copies made before anything is let go: a copy that fails leaves this
  // holder as it was.
  OdDgECClassInstancePtr one = heldCopy(other.m_one);
  std::vector<OdDgECClassInstancePtr> many;
  many.reserve(other.m_many.size());
  for (const OdDgECClassInstancePtr& i : other.m_many)
    if (i)
      many.push_back(heldCopy(i));
  release();
  m_one = std::move(one);
  m_many = std::move(many);
  return *this;
}

OdDgECNestedInstances& OdDgECNestedInstances::operator=(OdDgECNestedInstances&& other) noexcept
{
  if (this == &other)
    return *this;
  // The instances held so far are marked free before they are replaced; those moved in are already
  // marked held. The self test above matters because release would otherwise empty the source as
  // well.
  release();
  m_one = std::move(other.m_one);
  m_many = std::move(other.m_many);
  other.m_one.reset();
  other.m_many.clear();
  return *this;
}

// Marks each instance free before dropping the pointer. Code that still has a pointer to one can
// then give it to a new holder without a copy being made.
void OdDgECNestedInstances::release()
{
  odDgSetECClassInstanceFree(m_one.get(), true);
  m_one.reset();
  for (const OdDgECClassInstancePtr& i : m_many)
    odDgSetECClassInstanceFree(i.get(), true);
  m_many.clear();
}

void OdDgECNestedInstances::setOne(const OdDgECClassInstancePtr& instance)
{
  // The old one is let go first, so that setting the held instance again
  // keeps it rather than copying it.
  odDgSetECClassInstanceFree(m_one.get(), true);
  // Serves the failure path: when take throws, m_one has not been assigned and still points at the
  // old instance, so marking that held again restores the holder completely.
  OdDgECClassInstancePtr kept = m_one;
  try
  {
    m_one = take(instance);
  }
  catch (...)
  {
    odDgSetECClassInstanceFree(kept.get(), false);
    throw;
  }
}

bool OdDgECNestedInstances::setMany(const std::vector<OdDgECClassInstancePtr>& instances)
{
  // A null entry stays in its place: a member without values.
  for (const OdDgECClassInstancePtr& i : m_many)
    odDgSetECClassInstanceFree(i.get(), true);
  // The old list stays alive until the end of the call, so instances owned only by this holder
  // survive while the new list is built. Those given again were just marked free and are kept, not
  // copied.
  std::vector<OdDgECClassInstancePtr> old;
  old.swap(m_many);
  m_many.reserve(instances.size());
  // Taking an instance marks it held at once, so a duplicate is copied: for A, A the first entry
  // is A itself and the second a copy of it.
  for (const OdDgECClassInstancePtr& i : instances)
    m_many.push_back(take(i));
  return true;
}

// Assigning a fresh property clears the storage of the former type, so nothing of the old value
// shows through under the new one. Only the name is carried over.
void OdDgECPropertyInstance::reset(ValueType type)
{
  *this = OdDgECPropertyInstance(m_name);
  m_type = type;
}

OdString OdDgECPropertyInstance::encoded(const OdString& name)
{
  return odDgEncodeECName(name);
}

void OdDgECPropertyInstance::setClassInstance(const OdDgECClassInstancePtr& instance)
{
  // Taken aside first: the value may be the one that holds `instance`.
  const OdDgECClassInstancePtr given = instance;
  // A value already of this type is not reset: setOne replaces the instance itself and can put the
  // old one back if copying the new one fails.
  if (m_type != kClassInstance)
    reset(kClassInstance);
  m_nested.setOne(given);
}

bool OdDgECPropertyInstance::setClassInstanceArray(const std::vector<OdDgECClassInstancePtr>& instances)
{
  // The list may be the very one this value holds; the reset or the swap in setMany would then
  // empty it before it was read.
  const std::vector<OdDgECClassInstancePtr> given = instances;
  if (m_type != kClassInstanceArray)
    reset(kClassInstanceArray);
  return m_nested.setMany(given);
}

namespace
{
template <class To, class From>
OdArray<To> converted(const OdArray<From>& from)
{
  OdArray<To> to;
  to.reserve(from.size());
  for (const From& v : from)
    to.append(static_cast<To>(v));
  return to;
}

// Compares by position with the element's own ==. For doubles this is exact, without a tolerance,
// and an array containing a NaN does not equal even itself.
template <class T>
bool sameArrays(const OdArray<T>& a, const OdArray<T>& b)
{
  if (a.size() != b.size())
    return false;
  for (unsigned i = 0; i < a.size(); ++i)
    if (!(a[i] == b[i]))
      return false;
  return true;
}

bool sameBytes(const OdBinaryData& a, const OdBinaryData& b)
{
  return a.size() == b.size() && (a.isEmpty() || std::equal(a.begin(), a.end(), b.begin()));
}

bool samePoints(const OdGePoint3d& a, const OdGePoint3d& b)
{
  // Equality here is within the geometry library's default tolerance, unlike plain doubles, which
  // must match exactly.
  return a.isEqualTo(b);
}

bool sameInstances(const OdDgECClassInstancePtr& a, const OdDgECClassInstancePtr& b)
{
  if (!a || !b)
    return !a && !b;
  // The same object on both sides is equal without looking inside, which also spares the descent
  // into an instance that holds itself.
  if (a == b)
    return true;
  NestingGuard guard;
  // Beyond the depth limit the answer is false; unlike heldCopy, a comparison does not throw for
  // it.
  return !guard.tooDeep() && a->isEqualInstance(*b);
}
} // namespace

// Unsigned arrays are stored in the signed array of the same width, and the getter casts back:
// 65535 is held as -1 and read as 65535. The 32-bit and 64-bit pairs work alike.
void OdDgECPropertyInstance::setUInt16Array(const OdArray<OdUInt16>& v)
{
  setShortArray(converted<OdInt16>(v));
}

OdArray<OdUInt16> OdDgECPropertyInstance::getUInt16Array() const
{
  return converted<OdUInt16>(getShortArray());
}

void OdDgECPropertyInstance::setUInt32Array(const OdArray<OdUInt32>& v)
{
  setInt32Array(converted<OdInt32>(v));
}

OdArray<OdUInt32> OdDgECPropertyInstance::getUInt32Array() const
{
  return converted<OdUInt32>(getInt32Array());
}

void OdDgECPropertyInstance::setUInt64Array(const OdArray<OdUInt64>& v)
{
  setInt64Array(converted<OdInt64>(v));
}

OdArray<OdUInt64> OdDgECPropertyInstance::getUInt64Array() const
{
  return converted<OdUInt64>(getInt64Array());
}

void OdDgECPropertyInstance::setTimeStamp(const OdTimeStamp& v)
{
  setDateTime(odDgTimeStampToBinXmlTicks(v));
}

OdTimeStamp OdDgECPropertyInstance::getTimeStamp() const
{
  // A value of another type gives a default time stamp, so its number is not misread as ticks.
  return m_type == kDateTime ? odDgBinXmlTicksToTimeStamp(getDateTimeTicks()) : OdTimeStamp();
}

void OdDgECPropertyInstance::setByteArray(const OdArray<OdInt8>& v)
{
  // The converted array is of unsigned bytes, which selects the other overload and not this one
  // again; -1 is stored as 255.
  setByteArray(converted<OdUInt8>(v));
}

OdArray<OdInt8> OdDgECPropertyInstance::getByteArray() const
{
  return converted<OdInt8>(getUnsignedByteArray());
}

void OdDgECPropertyInstance::setBoolArray(const OdArray<bool>& v)
{
  OdArray<OdUInt8> bytes;
  bytes.reserve(v.size());
  // Each flag becomes exactly 1 or 0, so arrays set this way compare correctly byte by byte in
  // isEqual.
  for (const bool b : v)
    bytes.push_back(b ? 1 : 0);
  setBoolArray(bytes);
}

void OdDgECPropertyInstance::setDateTimeArray(const OdArray<OdTimeStamp>& v)
{
  OdArray<OdUInt64> ticks;
  ticks.reserve(v.size());
  for (const OdTimeStamp& t : v)
    ticks.push_back(odDgTimeStampToBinXmlTicks(t));
  setDateTimeArray(ticks);
}

OdArray<OdTimeStamp> OdDgECPropertyInstance::getTimeStampArray() const
{
  OdArray<OdTimeStamp> stamps;
  const OdArray<OdUInt64> ticks = getDateTimeTicksArray();
  stamps.reserve(ticks.size());
  for (const OdUInt64 t : ticks)
    stamps.push_back(odDgBinXmlTicksToTimeStamp(t));
  return stamps;
}

// Types must match before values are looked at: a 32-bit 5 and a 64-bit 5 are not equal. Names
// count only when asked for.
bool OdDgECPropertyInstance::isEqual(const OdDgECPropertyInstance& other, bool compareNames) const
{
  if (compareNames && m_name != other.m_name)
    return false;
  if (m_type != other.m_type)
    return false;
  switch (m_type)
  {
  case kEmpty: return true;
  case kBool:
  case kByte:
  case kShort:
  case kInt32:
  case kInt64:
  // These types share the one integer member, so a single comparison serves them once the types
  // are known to agree.
  case kDateTime: return m_int == other.m_int;
  case kDouble: return m_double == other.m_double;
  case kString: return m_string == other.m_string;
  case kPoint3d: return samePoints(m_point, other.m_point);
  case kBinary: return sameBytes(m_binary, other.m_binary);
  case kBoolArray: return sameArrays(m_bools, other.m_bools);
  case kByteArray: return sameArrays(m_bytes, other.m_bytes);
  case kShortArray: return sameArrays(m_shorts, other.m_shorts);
  case kInt32Array: return sameArrays(m_ints, other.m_ints);
  case kInt64Array: return sameArrays(m_int64s, other.m_int64s);
  case kDoubleArray: return sameArrays(m_doubles, other.m_doubles);
  case kDateTimeArray: return sameArrays(m_times, other.m_times);
  case kStringArray: return sameArrays(m_strings, other.m_strings);
  case kPoint3dArray:
    if (m_points.size() != other.m_points.size())
      return false;
    for (unsigned i = 0; i < m_points.size(); ++i)
      if (!samePoints(m_points[i], other.m_points[i]))
        return false;
    return true;
  case kBinaryArray:
    if (m_binaries.size() != other.m_binaries.size())
      return false;
    for (unsigned i = 0; i < m_binaries.size(); ++i)
      if (!sameBytes(m_binaries[i], other.m_binaries[i]))
        return false;
    return true;
  case kClassInstance: return sameInstances(m_nested.one(), other.m_nested.one());
  case kClassInstanceArray:
  {
    const std::vector<OdDgECClassInstancePtr>& a = m_nested.many();
    const std::vector<OdDgECClassInstancePtr>& b = other.m_nested.many();
    if (a.size() != b.size())
      return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!sameInstances(a[i], b[i]))
        return false;
    return true;
  }
  }
  return false;
}

namespace
{
bool isNumber(OdDgECPropertyInstance::ValueType t)
{
  typedef OdDgECPropertyInstance P;
  return t == P::kBool || t == P::kByte || t == P::kShort || t == P::kInt32 || t == P::kInt64 || t == P::kDouble ||
         t == P::kDateTime;
}
} // namespace

// Converts through a whole number and a double, both read before reset clears the storage. Only
// single numbers and strings carry a value over; from other types the result is the empty value of
// the new type. Converting to the present type leaves the value untouched.
void OdDgECPropertyInstance::convertTo(ValueType type)
{
  if (type == m_type)
    return;
  const bool fromNumber = isNumber(m_type);
  const bool fromText = m_type == kString;
  bool integral = m_type != kDouble;
  OdInt64 whole = m_int;
  double real = m_type == kDouble ? m_double : static_cast<double>(m_int);
  if (fromText)
  {
    const std::string text = OdAnsiString(m_string).c_str();
    char* end = nullptr;
    errno = 0;
    const double parsed = std::strtod(text.c_str(), &end);
    // The text must be read to its end and be in range: "12.5" gives 12.5, while "12abc", "12 "
    // and "1e400" give 0.
    const bool read = !text.empty() && end && *end == '\0' && errno == 0 && std::isfinite(parsed);
    real = read ? parsed : 0.0;
    // The bound lies just below the 64-bit limit of about 9.22e18, so the cast that follows cannot
    // overflow.
    integral = read && std::floor(parsed) == parsed && std::fabs(parsed) < 9.2e18;
    whole = integral ? static_cast<OdInt64>(parsed) : 0;
  }
  // Fractions are cut towards zero, so 2.7 gives 2 and -2.7 gives -2. Values too large are
  // clamped: 1e19 becomes the largest 64-bit integer.
  if (!integral)
    whole = std::fabs(real) < 9.2e18 ? static_cast<OdInt64>(real) : (real < 0 ? INT64_MIN : INT64_MAX);
  const bool convertible = fromNumber || fromText;
  reset(type);
  if (!convertible)
    return;
  switch (type)
  {
  // A fractional number is tested before truncation, so 0.5 becomes true although its whole part
  // is 0.
  case kBool: m_int = (integral ? whole != 0 : real != 0.0) ? 1 : 0; break;
  // Narrowing keeps the low bits and does not clamp: 300 becomes the byte 44, and 70000 becomes
  // the short 4464.
  case kByte: m_int = static_cast<OdUInt8>(whole); break;
  case kShort: m_int = static_cast<OdInt16>(whole); break;
  case kInt32: m_int = static_cast<OdInt32>(whole); break;
  case kInt64:
  case kDateTime: m_int = whole; break;
  case kDouble: m_double = integral && !fromText ? static_cast<double>(whole) : real; break;
  case kString:
  {
    char text[40];
    // Booleans and date-times are integral too, so true gives "1" and a date-time its tick count.
    // A double takes the other branch even when it has no fraction.
    if (integral)
    {
      std::snprintf(text, sizeof text, "%lld", static_cast<long long>(whole));
      m_string = OdString(text);
    }
    else
      m_string = odDgECFormatDouble(real);
    break;
  }
  default:
    // Arrays, points, binaries and structs take nothing of a single value.
    if (type < kEmpty || type > kClassInstanceArray)
      m_type = kEmpty;
    break;
  }
}

namespace
{
// An empty array leaves the variant without a value: the flag of an array
// kind means "has elements".
template <class T>
void takeArray(OdUInt32& flags, OdUInt32 flag, OdArray<T>& member, const OdArray<T>& from)
{
  if (from.isEmpty())
    return;
  flags = flag;
  member = from;
}
} // namespace

OdDgBECXMLVariant::OdDgBECXMLVariant(const OdDgECPropertyInstance& value)
{
  // Unqualified names such as kBool below are the variant's own flags; the property's type codes
  // are reached through P.
  typedef OdDgECPropertyInstance P;
  switch (value.getType())
  {
  case P::kBool:
    m_flags = kBool;
    m_small = value.getBool() ? 1 : 0;
    break;
  case P::kByte:
    m_flags = kByte;
    m_small = value.getUnsignedByte();
    break;
  case P::kShort:
    m_flags = kShort;
    m_short = value.getShort();
    break;
  case P::kInt32:
    m_flags = kInt32;
    m_int32 = value.getInt32();
    break;
  case P::kInt64:
    m_flags = kInt64;
    m_int64 = value.getInt64();
    break;
  case P::kDouble:
    m_flags = kDouble;
    m_double = value.getDouble();
    break;
  case P::kDateTime:
    m_flags = kDateTime;
    m_time = value.getDateTimeTicks();
    break;
  case P::kPoint3d:
    m_flags = kPoint;
    m_point = value.getPoint();
    break;
  case P::kString:
    // An empty string leaves the variant without a value, just as an empty array does.
    if (!value.getString().isEmpty())
    {
      m_flags = kString;
      m_string = value.getString();
    }
    break;
  case P::kBinary:
    // Binary data is present even when it holds no bytes.
    m_flags = kBinary;
    m_binary = value.getBinary();
    break;
  case P::kBoolArray:
    takeArray(m_flags, kBoolArray, m_bools, value.getBoolArray());
    break;
  case P::kByteArray:
    takeArray(m_flags, kByteArray, m_bytes, value.getUnsignedByteArray());
    break;
  case P::kShortArray:
    takeArray(m_flags, kShortArray, m_shorts, value.getShortArray());
    break;
  case P::kInt32Array:
    takeArray(m_flags, kInt32Array, m_ints, value.getInt32Array());
    break;
  case P::kInt64Array:
    takeArray(m_flags, kInt64Array, m_int64s, value.getInt64Array());
    break;
  case P::kDoubleArray:
    takeArray(m_flags, kDoubleArray, m_doubles, value.getDoubleArray());
    break;
  case P::kDateTimeArray:
    takeArray(m_flags, kDateTimeArray, m_times, value.getDateTimeTicksArray());
    break;
  case P::kStringArray:
    takeArray(m_flags, kStringArray, m_strings, value.getStringArray());
    break;
  case P::kPoint3dArray:
    takeArray(m_flags, kPointArray, m_points, value.getPointArray());
    break;
  case P::kBinaryArray:
    takeArray(m_flags, kBinaryArray, m_binaries, value.getBinaryArray());
    break;
  default:
    // Empty values and nested instances: no value here.
    m_flags = 0;
    break;
  }
}

// The work is done by an installed hook, which receives this value to fill in. Without a hook or a
// definition the value stays as it was.
void OdDgECPropertyInstance::initFromDefinition(const OdRxObject* definition, OdDgDatabase* db)
{
  const auto init = odDgECClassLookupHooks().initValueFromDefinition;
  if (definition && init)
    init(*this, definition, db);
}
