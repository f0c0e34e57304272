#include "elements/DgECInstanceForms.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "database/DgDatabase.h"
#include "ec/DgECClass.h"
#include "ec/DgECClassLookupHook.h"
#include "ec/DgECCustomAttribute.h"
#include "ec/DgECForms.h"
#include "ec/DgECProperty.h"
#include "ec/DgECValueTexts.h"
#include "elements/DgECInstance.h"
#include "elements/DgElementHooks.h"
#include "OdError.h"
#include "OdRxObjectImpl.h"
#include "registry/DgModuleNames.h"
#include "storage/DgFiler.h"
#include "xml/DgECNames.h"

namespace
{
typedef OdDgECPropertyInstance V;

// The text in ASCII, trimmed: a character beyond ASCII is no part of a
// number and stands as one that ends it.
void narrow(const OdString& text, std::string& out)
{
  out.clear();
  for (int i = 0; i < text.getLength(); ++i)
  {
    const OdChar c = text.getAt(i);
    out.push_back(c > 0x7F ? '\x01' : static_cast<char>(c));
  }
  const std::size_t first = out.find_first_not_of(" \t\r\n");
  const std::size_t last = out.find_last_not_of(" \t\r\n");
  out = first == std::string::npos ? std::string() : out.substr(first, last - first + 1);
}

bool isDigit(char c)
{
  return c >= '0' && c <= '9';
}

// The length of the decimal number (sign, digits, fraction, exponent) that
// starts at `at`; 0 when none does. Only decimal forms count: "0x10" is the
// number 0 followed by text, "inf" no number at all.
std::size_t decimalLength(const std::string& s, std::size_t at, bool fraction)
{
  std::size_t i = at;
  if (i < s.size() && (s[i] == '+' || s[i] == '-'))
    ++i;
  std::size_t digits = 0;
  for (; i < s.size() && isDigit(s[i]); ++i)
    ++digits;
  if (fraction && i < s.size() && s[i] == '.')
  {
    std::size_t j = i + 1, more = 0;
    for (; j < s.size() && isDigit(s[j]); ++j)
      ++more;
    if (digits + more > 0)
    {
      digits += more;
      i = j;
    }
  }
  if (digits == 0)
    return 0;
  if (fraction && i < s.size() && (s[i] == 'e' || s[i] == 'E'))
  {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-'))
      ++j;
    if (j < s.size() && isDigit(s[j]))
    {
      while (j < s.size() && isDigit(s[j]))
        ++j;
      i = j;
    }
  }
  return i - at;
}

// The leading number of a value text, 0 when it has none: what a file's
// value reads as, the rest of the text ignored. Too large a number reads
// as the nearest one the type holds.
double leadingDouble(const std::string& s, std::size_t& at)
{
  const std::size_t n = decimalLength(s, at, true);
  const double v = n ? std::strtod(s.substr(at, n).c_str(), nullptr) : 0.0;
  at += n;
  return v;
}

long long leadingInteger(const std::string& s, long long low, long long high)
{
  const std::size_t n = decimalLength(s, 0, false);
  if (!n)
    return 0;
  const long long v = std::strtoll(s.substr(0, n).c_str(), nullptr, 10);
  return v < low ? low : v > high ? high : v;
}

bool readInteger(const std::string& s, long long low, long long high, long long& out)
{
  if (s.empty())
    return false;
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(s.c_str(), &end, 10);
  if (errno || *end || v < low || v > high)
    return false;
  out = v;
  return true;
}

bool readDouble(const std::string& s, double& out)
{
  if (s.empty())
    return false;
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  if (*end)
    return false;
  out = v;
  return true;
}

OdString fromNarrow(const std::string& s)
{
  return OdString(s.c_str());
}

std::string fieldAt(const std::string& s, std::size_t& at, char separator)
{
  const std::size_t next = s.find(separator, at);
  std::string field = s.substr(at, next == std::string::npos ? std::string::npos : next - at);
  at = next == std::string::npos ? s.size() + 1 : next + 1;
  const std::size_t first = field.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : field.substr(first);
}

bool readBinary(const std::string& s, OdBinaryData& out)
{
  out.clear();
  if (s.empty())
    return true;
  std::size_t at = 0;
  while (at <= s.size())
  {
    const std::string byte = fieldAt(s, at, ',');
    long long v = 0;
    if (byte.empty() || byte.size() > 2 || byte.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
      return false;
    v = std::strtoll(byte.c_str(), nullptr, 16);
    out.push_back(static_cast<OdUInt8>(v));
  }
  return true;
}

// Reads a text as a T and sets it; `value` stays as it was when it does
// not read.
template <class T, class Read, class Set>
bool readInto(const std::string& s, V& value, Read read, Set set)
{
  T x;
  if (!read(s, x))
    return false;
  (value.*set)(x);
  return true;
}

// The XML name of an array's elements, and the scalar type an element name
// gives when the definition does not say.
struct ElementKind
{
  const char* name;
  V::ValueType scalar;
};
const ElementKind kElementKinds[] = {
#define DG_EC_TYPE_NAME(Name, PropertyType, ValueType) {Name, V::ValueType},
#include "ec/DgECTypeNames.def"
#undef DG_EC_TYPE_NAME
};

const char* elementName(V::ValueType scalar)
{
  // Bytes and 16-bit numbers have no name of their own: their entries are
  // "int".
  if (scalar == V::kByte || scalar == V::kShort)
    scalar = V::kInt32;
  for (const ElementKind& k : kElementKinds)
    if (k.scalar == scalar)
      return k.name;
  return nullptr;
}

bool isScalar(V::ValueType t)
{
  return t >= V::kBool && t <= V::kBinary && (t % 2) == 1;
}

// Collects the elements of one array value.
template <class T>
OdArray<T> gather(const std::vector<V>& items, T (V::*get)() const)
{
  OdArray<T> out;
  out.reserve(static_cast<unsigned>(items.size()));
  for (const V& v : items)
    out.push_back((v.*get)());
  return out;
}

void storeArray(V::ValueType scalar, const std::vector<V>& items, V& value)
{
  switch (scalar)
  {
  case V::kBool:
  {
    OdArray<OdUInt8> a;
    for (const V& v : items)
      a.push_back(v.getBool() ? 1 : 0);
    value.setBoolArray(a);
    break;
  }
  case V::kByte: value.setByteArray(gather(items, &V::getUnsignedByte)); break;
  case V::kShort: value.setShortArray(gather(items, &V::getShort)); break;
  case V::kInt32: value.setInt32Array(gather(items, &V::getInt32)); break;
  case V::kInt64: value.setInt64Array(gather(items, &V::getInt64)); break;
  case V::kDouble: value.setDoubleArray(gather(items, &V::getDouble)); break;
  case V::kString: value.setStringArray(gather(items, &V::getString)); break;
  case V::kPoint3d: value.setPointArray(gather(items, &V::getPoint)); break;
  case V::kDateTime: value.setDateTimeArray(gather(items, &V::getDateTimeTicks)); break;
  case V::kBinary: value.setBinaryArray(gather(items, &V::getBinary)); break;
  default: break;
  }
}

// The elements of an array value, each as a scalar value, so one loop
// writes them all.
std::vector<V> elementsOf(const V& value)
{
  std::vector<V> out;
  auto each = [&out](const auto& array, auto set) {
    for (unsigned i = 0; i < array.size(); ++i)
    {
      V v;
      set(v, array[i]);
      out.push_back(v);
    }
  };
  switch (value.getType())
  {
  case V::kBoolArray: each(value.getBoolArray(), [](V& v, OdUInt8 x) { v.setBool(x != 0); }); break;
  case V::kByteArray: each(value.getUnsignedByteArray(), [](V& v, OdUInt8 x) { v.setByte(x); }); break;
  case V::kShortArray: each(value.getShortArray(), [](V& v, OdInt16 x) { v.setShort(x); }); break;
  case V::kInt32Array: each(value.getInt32Array(), [](V& v, OdInt32 x) { v.setInt32(x); }); break;
  case V::kInt64Array: each(value.getInt64Array(), [](V& v, OdInt64 x) { v.setInt64(x); }); break;
  case V::kDoubleArray: each(value.getDoubleArray(), [](V& v, double x) { v.setDouble(x); }); break;
  case V::kStringArray: each(value.getStringArray(), [](V& v, const OdString& x) { v.setString(x); }); break;
  case V::kPoint3dArray: each(value.getPointArray(), [](V& v, const OdGePoint3d& x) { v.setPoint(x); }); break;
  case V::kDateTimeArray: each(value.getDateTimeTicksArray(), [](V& v, OdUInt64 x) { v.setDateTime(x); }); break;
  case V::kBinaryArray: each(value.getBinaryArray(), [](V& v, const OdBinaryData& x) { v.setBinary(x); }); break;
  default: break;
  }
  return out;
}
} // namespace

// ---------------------------------------------------------------------------
// Lookups and the binding rule

const OdDgECPropertyShape* OdDgECClassShape::find(const OdString& name) const
{
  for (const OdDgECPropertyShape& p : properties)
    if (p.name == name)
      return &p;
  return nullptr;
}

bool odDgFindECClassShape(OdDgDatabase* db, const OdDgECClassInstance& instance, OdDgECClassShape& out)
{
  const auto find = odDgECClassLookupHooks().findClass;
  if (!db || !find)
    return false;
  OdDgECClassReference cls;
  cls.set(instance.getClassName(), instance.getSchemaName(), instance.getSchemaVersion(), instance.getSchemaPrefix());
  const OdSmartPtr<OdDgECClass> found = find(cls, db);
  if (found.isNull())
    return false;
  out = odDgECClassShapeOf(*found);
  return true;
}

bool odDgFindECSchemaOfElement(OdDgDatabase* db, OdUInt64 handle, OdDgECSchemaReference& out)
{
  const auto find = odDgECClassLookupHooks().findSchemaOfElement;
  return db && handle && find && find(db, handle, out);
}

namespace
{
thread_local OdDgECSchemaElementLookupScope* t_lookupScope = nullptr;

OdUInt64 findECSchemaElementUncached(OdDgDatabase* db, const OdString& schemaName);
} // namespace

OdDgECSchemaElementLookupScope::OdDgECSchemaElementLookupScope(OdDgDatabase* db)
    : m_database(db), m_outer(t_lookupScope)
{
  t_lookupScope = this;
}

OdDgECSchemaElementLookupScope::~OdDgECSchemaElementLookupScope() { t_lookupScope = m_outer; }

OdUInt64 odDgFindECSchemaElement(OdDgDatabase* db, const OdString& schemaName)
{
  if (!db || schemaName.isEmpty())
    return 0;
  OdDgECSchemaElementLookupScope* scope = t_lookupScope;
  if (!scope || scope->m_database != db)
    return findECSchemaElementUncached(db, schemaName);
  // A document names a handful of schemas: a short list beats a hash.
  for (const auto& [name, handle] : scope->m_found)
    if (name == schemaName)
      return handle;
  const OdUInt64 found = findECSchemaElementUncached(db, schemaName);
  scope->m_found.emplace_back(schemaName, found);
  return found;
}

namespace
{
OdUInt64 findECSchemaElementUncached(OdDgDatabase* db, const OdString& schemaName)
{
  auto find = [db](const OdString& name) -> OdUInt64 {
    if (const auto byStoredName = odDgECClassLookupHooks().findSchema)
      return byStoredName(name, db).getHandle();
    const auto byName = odDgElementHooks().itemTypeLibraryByName;
    if (!byName)
      return 0;
    const OdDgElementId id = byName(db, name);
    return id.isNull() ? 0 : id.getHandle();
  };
  if (const OdUInt64 found = find(schemaName))
    return found;
  const OdString& prefix = OdDgNames::kItemTypeSchemaPrefix;
  const int n = prefix.getLength();
  if (schemaName.getLength() > n && schemaName.left(n) == prefix)
    return find(schemaName.mid(n));
  return 0;
}
} // namespace

OdDgECClassInstancePtr odDgCreateGenericECClassInstance()
{
  OdDgECClassInstance* made = new OdRxObjectImpl<OdDgECCustomClassInstance, OdDgECCustomClassInstance>();
  return OdDgECClassInstancePtr(made, [](OdDgECClassInstance* x) { x->release(); });
}

OdDgECClassInstancePtr odDgCreateECClassInstance(const OdString& schemaName, const OdString& prefix,
                                                 const OdString& schemaVersion, const OdString& className,
                                                 OdDgDatabase* db, bool bind)
{
  // The registry decides, so that while the module is not started (the
  // registry empty) every instance made here is generic.
  const int index = bind && !odDgFindECSchemaElement(db, schemaName) ? odDgFindStandardECClassIndex(className, schemaName)
                                                                      : -1;
  if (OdDgECClassInstancePtr standard = odDgCreateStandardECClassInstance(index, schemaName, schemaVersion))
  {
    // The standard classes know their definitions without a schema in the
    // file, and belong to no database.
    if (!prefix.isEmpty())
      standard->setSchemaPrefix(prefix);
    return standard;
  }
  OdDgECClassInstancePtr generic = odDgCreateGenericECClassInstance();
  if (!db)
  {
    generic->assignClassReference(schemaName, prefix, schemaVersion, className);
    return generic;
  }
  static_cast<OdDgECCustomClassInstance&>(*generic).bindNew(schemaName, prefix, schemaVersion, className, db);
  return generic;
}

void OdDgECCustomClassInstance::bindNew(const OdString& schemaName, const OdString& prefix,
                                        const OdString& schemaVersion, const OdString& className, OdDgDatabase* db)
{
  // Named while no database holds it, then bound and filed under that
  // name: the registry sees the instance once, and the schema's element
  // gives its handle.
  if (database() || !db)
  {
    setDatabase(db);
    setClassReference(schemaName, prefix, schemaVersion, className);
    return;
  }
  assignClassReference(schemaName, prefix, schemaVersion, className);
  setDatabase(db);
  db->registerECInstance(this);
  if (const OdUInt64 found = odDgFindECSchemaElement(db, schemaName))
    bindSchemaHandle(found);
}

void OdDgECCustomClassInstance::conformToClass(const OdRxObject* definition, OdDgDatabase* db, bool addMissing)
{
  OdDgECClassReference cls;
  std::vector<OdRxObjectPtr> properties;
  if (const OdDgECClass* ec = OdDgECClass::cast(definition).get())
  {
    cls = ec->getClassReference();
    for (OdUInt32 i = 0; i < ec->getPropertyCount(); ++i)
      properties.push_back(OdRxObjectPtr(ec->getPropertyAt(i).get()));
  }
  else
  {
    const auto itemType = odDgECClassLookupHooks().itemTypeDefinition;
    if (!definition || !itemType || !itemType(definition, cls, properties))
      return;
  }
  assignClassReference(cls.getSchemaName(), cls.getPrefix(), cls.getVersion(), cls.getClassName());
  for (const OdRxObjectPtr& property : properties)
  {
    if (property.isNull())
      continue;
    V value;
    value.initFromDefinition(property.get(), db);
    const OdString name = value.getName();
    if (name.isEmpty())
      continue;
    // initFromDefinition gives a fresh value: the one held is set up anew.
    if (getPropertyValue(name).getName() == name || addMissing)
      setPropertyValue(value);
  }
}

void OdDgECClassInstance::setClassReference(const OdString& schemaName, const OdString& prefix,
                                            const OdString& schemaVersion, const OdString& className)
{
  assignClassReference(schemaName, prefix, schemaVersion, className);
  if (const OdUInt64 found = odDgFindECSchemaElement(m_database, schemaName))
    m_schemaHandle = found;
}

// ---------------------------------------------------------------------------
// Value texts

OdString odDgECValueText(const OdDgECPropertyInstance& value)
{
  char buf[64];
  switch (value.getType())
  {
  case V::kBool: return OdString(value.getBool() ? "True" : "False");
  case V::kByte: std::snprintf(buf, sizeof buf, "%d", int(value.getByte())); break;
  case V::kShort: std::snprintf(buf, sizeof buf, "%d", int(value.getShort())); break;
  case V::kInt32: std::snprintf(buf, sizeof buf, "%d", int(value.getInt32())); break;
  case V::kInt64: std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(value.getInt64())); break;
  case V::kDateTime:
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(value.getDateTimeTicks()));
    break;
  case V::kDouble: return odDgECFormatDouble(value.getDouble());
  case V::kPoint3d: return odDgECPointText(value.getPoint());
  case V::kString: return value.getString();
  case V::kBinary:
  {
    const OdBinaryData bytes = value.getBinary();
    std::string text;
    for (unsigned i = 0; i < bytes.size(); ++i)
    {
      std::snprintf(buf, sizeof buf, i + 1 < bytes.size() ? "%02X," : "%02X", unsigned(bytes[i]));
      text += buf;
    }
    return fromNarrow(text);
  }
  default: return OdString();
  }
  return fromNarrow(buf);
}

bool odDgReadECValueText(const OdString& text, OdDgECPropertyInstance::ValueType type,
                         OdDgECPropertyInstance& value)
{
  if (type == V::kString)
  {
    value.setString(text);
    return true;
  }
  std::string s;
  narrow(text, s);
  long long n = 0;
  switch (type)
  {
  case V::kBool:
    // The files write "True"; any letter case reads, and "1", the other
    // true form of an XML boolean; every other word is false.
    value.setBool(fromNarrow(s).iCompare(OdString("true")) == 0 || s == "1");
    return true;
  case V::kByte:
    if (!readInteger(s, -128, 255, n))
      return false;
    value.setByte(static_cast<OdUInt8>(n & 0xFF));
    return true;
  case V::kShort:
    if (!readInteger(s, -32768, 32767, n))
      return false;
    value.setShort(static_cast<OdInt16>(n));
    return true;
  case V::kInt32:
    value.setInt32(static_cast<OdInt32>(leadingInteger(s, -2147483647LL - 1, 2147483647LL)));
    return true;
  case V::kInt64: value.setInt64(leadingInteger(s, LLONG_MIN, LLONG_MAX)); return true;
  case V::kDateTime:
  {
    // A tick count, as written; a date in its text form, as standard
    // classes read it, is that date and not the count of its year.
    OdUInt64 ticks = 0;
    if (!odDgECParseIsoDateTime(fromNarrow(s), ticks))
      ticks = static_cast<OdUInt64>(leadingInteger(s, LLONG_MIN, LLONG_MAX));
    value.setDateTime(ticks);
    return true;
  }
  case V::kDouble:
  {
    std::size_t at = 0;
    value.setDouble(leadingDouble(s, at));
    return true;
  }
  case V::kPoint3d: value.setPoint(odDgECParsePoint(text)); return true;
  case V::kBinary: return readInto<OdBinaryData>(s, value, readBinary, &V::setBinary);
  default: return false;
  }
}

// ---------------------------------------------------------------------------
// XML items

namespace
{
OdString nestedElementName(const OdDgECClassInstance& nested, const OdString& contextSchema)
{
  if (nested.getSchemaName() == contextSchema || nested.getSchemaPrefix().isEmpty())
    return nested.getClassName();
  OdString name = nested.getSchemaPrefix();
  name += OdString(":");
  name += nested.getClassName();
  return name;
}

void writeNestedValues(const OdDgECClassInstance& nested, OdDgProcessedXmlItemList& list)
{
  for (OdUInt32 i = 0; i < nested.getPropertyCount(); ++i)
    odDgWriteECValueXml(nested.getPropertyValueAt(i), list, nested.getSchemaName());
}

// One nested instance from its item's children, as a struct value holds
// it: made for the database under the bind rule; a standard class that
// does not take the items falls back to a generic instance.
// Whether one text reads whole as a value of `scalar`, as the generic
// reading takes it; a date-time may also be in the ISO form that the
// standard classes read.
bool textReadsWhole(const OdString& text, V::ValueType scalar)
{
  // The generic reading is lenient (a leading number, any word false): a
  // standard class takes only what reads whole, nothing left over, so that
  // a text it would turn into another value stays with a generic instance.
  std::string s;
  narrow(text, s);
  long long n = 0;
  double d = 0.0;
  OdUInt64 ticks = 0;
  OdGePoint3d point;
  switch (scalar)
  {
  case V::kBool:
  {
    const OdString word = fromNarrow(s);
    return word.iCompare(OdString("true")) == 0 || word.iCompare(OdString("false")) == 0 || s == "1" || s == "0";
  }
  case V::kInt32: return readInteger(s, -2147483647LL - 1, 2147483647LL, n);
  case V::kInt64: return readInteger(s, LLONG_MIN, LLONG_MAX, n);
  case V::kDouble: return readDouble(s, d);
  case V::kDateTime: return odDgECParseIsoDateTime(text, ticks) || readInteger(s, LLONG_MIN, LLONG_MAX, n);
  case V::kPoint3d: return odDgECReadWholePoint(text, point);
  default: return true;
  }
}

// The scalar type whose texts are judged: the typed values other than
// strings, binaries and structs, single or (the next code) as arrays.
bool judgedType(V::ValueType type, V::ValueType& scalar, bool& array)
{
  static const V::ValueType kJudged[] = {V::kBool, V::kInt32, V::kInt64, V::kDouble, V::kDateTime, V::kPoint3d};
  for (const V::ValueType t : kJudged)
    if (type == t || type == static_cast<V::ValueType>(t + 1))
    {
      scalar = t;
      array = type != t;
      return true;
    }
  return false;
}

// Whether every typed value the instance took reads whole from its item's
// text, each entry of a list too: the typed setters turn a text that is no
// number into 0, a date-time text of another form into its leading number
// and a word other than the boolean ones into false, which would lose what
// the file holds.
bool typedValuesReadWhole(const OdDgECDefaultClassInstanceImpl& made, const OdDgProcessedXmlItemList& items)
{
  // In one pass each, and the values looked at where they are held: the
  // walk runs for every custom attribute of a schema document.
  const bool broken = items.findItem([&](const OdDgProcessedXmlItem& item) {
    if (!item.isComplex())
      return false;
    const OdDgECPropertyInstance* taken = made.findPropertyValue(item.getName());
    V::ValueType scalar = V::kEmpty;
    bool array = false;
    if (!judgedType(taken ? taken->getType() : V::kEmpty, scalar, array))
      return false;
    if (!array)
      return item.childList().size() == 0 && !textReadsWhole(item.getText(), scalar);
    return item.childList().findItem([&](const OdDgProcessedXmlItem& entry) {
      return entry.isComplex() && !textReadsWhole(entry.getText(), scalar);
    });
  });
  return !broken;
}

// An instance of `cls` under the bind rule holding `items`: a standard
// class that does not take them all is replaced by a generic instance, so
// nothing read is dropped.
// `mine`, when given, is `items` itself, made for the instance alone: a
// generic instance takes them over instead of copying them.
OdDgECClassInstancePtr adoptItems(const OdDgProcessedXmlItemList& items, const OdDgECClassReference& cls,
                                  OdDgDatabase* db, OdDgProcessedXmlItemList* mine = nullptr)
{
  auto holdAll = [&](const OdDgECClassInstancePtr& made) {
    OdDgECCustomClassInstance* generic = mine ? dynamic_cast<OdDgECCustomClassInstance*>(made.get()) : nullptr;
    if (generic)
      generic->takeXmlData(std::move(*mine));
    else
      made->setXmlData(mine ? *mine : items);
  };
  // The factory makes a standard class or a generic instance, nothing else.
  OdDgECClassInstancePtr made = odDgCreateECClassInstance(cls.getSchemaName(), cls.getPrefix(), cls.getVersion(),
                                                          cls.getClassName(), db, true);
  if (!made->isStandardClass())
  {
    holdAll(made);
    return made;
  }
  // A standard class reads what it holds: items of its own are taken
  // over, not copied once more.
  auto* standard = static_cast<OdDgECDefaultClassInstanceImpl*>(made.get());
  const bool read = mine ? standard->takeXmlData(std::move(*mine), db) : standard->setXmlData(items, db);
  if (read && typedValuesReadWhole(*standard, standard->storedXmlData()))
    return made;
  // Rare: the items go back to the generic instance that holds them all.
  OdDgProcessedXmlItemList kept;
  if (mine)
  {
    kept = standard->getXmlData();
    mine = &kept;
  }
  made = odDgCreateECClassInstance(cls.getSchemaName(), cls.getPrefix(), cls.getVersion(), cls.getClassName(), db,
                                   false);
  holdAll(made);
  return made;
}

OdDgECClassInstancePtr readNested(const OdDgProcessedXmlItemList& children, const OdDgECClassReference& cls,
                                  OdDgDatabase* db, const OdDgECSchemaReferenceArray* schemas)
{
  OdDgECClassInstancePtr nested = adoptItems(children, cls, db);
  nested->loadProperties(schemas);
  return nested;
}

const OdDgECSchemaReferenceArray& orNone(const OdDgECSchemaReferenceArray* schemas)
{
  static const OdDgECSchemaReferenceArray kNone;
  return schemas ? *schemas : kNone;
}

// "Class" or "prefix:Class".
bool namesClass(const OdString& element, const OdString& className)
{
  if (element == className)
    return true;
  const int colon = element.find(OdChar(':'));
  return colon >= 0 && element.mid(colon + 1) == className;
}

// The class of a struct entry: the definition's, with the schema its
// "prefix:" names (a standard schema's, else `context`) where the
// definition gives the class name alone.
OdDgECClassReference entryClass(const OdString& entryName, const OdDgECClassReference& defined,
                                const OdDgECSchemaReference& context, const OdDgECSchemaReferenceArray* schemas)
{
  if (!defined.getSchemaName().isEmpty())
    return defined;
  const OdDgECClassReference named = odDgResolveECClassName(entryName, orNone(schemas), context);
  return OdDgECClassReference(defined.getClassName(), named.getSchemaName(), named.getVersion(), named.getPrefix());
}

bool readStruct(const OdDgProcessedXmlItemList& children, const OdDgECPropertyShape& definition, OdDgDatabase* db,
                const OdDgECSchemaReference& context, const OdDgECSchemaReferenceArray* schemas, V& value)
{
  if (definition.structClass.getClassName().isEmpty())
    return false;
  if (definition.type == V::kClassInstance)
  {
    // The values are written inside one item named after the struct class
    // (with its prefix when foreign); a list without that wrapper holds
    // the values itself.
    const OdDgProcessedXmlItemList* values = &children;
    const OdDgProcessedXmlItem* only = nullptr;
    unsigned complexCount = 0;
    children.forEachItem([&](const OdDgProcessedXmlItem& c) {
      if (c.isComplex() && ++complexCount == 1)
        only = &c;
    });
    OdString entry = definition.structClass.getClassName();
    if (complexCount == 1 && namesClass(only->getName(), definition.structClass.getClassName()))
    {
      values = &only->childList();
      entry = only->getName();
    }
    value.setClassInstance(
      readNested(*values, entryClass(entry, definition.structClass, context, schemas), db, schemas));
    return true;
  }
  return odDgReadECStructArray(children, definition.structClass, context, db, value, schemas);
}
} // namespace

bool odDgReadECStructArray(const OdDgProcessedXmlItemList& children, const OdDgECClassReference& structClass,
                           const OdDgECSchemaReference& context, OdDgDatabase* db, V& value,
                           const OdDgECSchemaReferenceArray* schemas)
{
  // Each entry is an element named after the struct class, alone or after
  // a prefix, as the writer names them: a name that merely holds the class
  // name ("LegRest" for "Leg") is another class. The first item that is
  // not such an element (an attribute too) stops the reading and nothing
  // is kept.
  const OdString& className = structClass.getClassName();
  if (className.isEmpty())
    return false;
  std::vector<const OdDgProcessedXmlItem*> entries;
  bool fits = true;
  children.forEachItem([&](const OdDgProcessedXmlItem& c) {
    fits = fits && c.isComplex() && namesClass(c.getName(), className);
    if (fits)
      entries.push_back(&c);
  });
  if (!fits)
    return false;
  std::vector<OdDgECClassInstancePtr> members;
  members.reserve(entries.size());
  for (const OdDgProcessedXmlItem* e : entries)
    members.push_back(readNested(e->childList(), entryClass(e->getName(), structClass, context, schemas), db, schemas));
  return value.setClassInstanceArray(members);
}

namespace
{
V emptyValueOf(const OdDgECPropertyShape& property, const OdDgECStructSetUp& structs,
               std::vector<OdDgECClassReference>& path);

void initFromShape(OdDgECClassInstance& instance, const OdDgECClassReference& self, const OdDgECClassShape& definition,
                   bool addMissing, const OdDgECStructSetUp& structs, std::vector<OdDgECClassReference>& path)
{
  instance.assignClassReference(self.getSchemaName(), self.getPrefix(), self.getVersion(), self.getClassName());
  for (const OdDgECPropertyShape& property : definition.properties)
  {
    const bool has = instance.getPropertyValue(property.name).getName() == property.name;
    if (has || addMissing)
      instance.setPropertyValue(emptyValueOf(property, structs, path));
  }
  instance.setModified(true);
}

// A struct value holds a new instance of its struct class, its values set
// up only while that class is not being set up further out and the nesting
// stays bounded: a struct holding itself, directly or through others, ends.
V emptyValueOf(const OdDgECPropertyShape& property, const OdDgECStructSetUp& structs,
               std::vector<OdDgECClassReference>& path)
{
  V value{property.name};
  if (property.type == V::kClassInstance)
  {
    const OdDgECClassReference& sc = property.structClass;
    OdDgECClassInstancePtr nested;
    if (!sc.getClassName().isEmpty() && structs.make)
      nested = structs.make(sc);
    bool onPath = false;
    for (const OdDgECClassReference& outer : path)
      onPath = onPath || OdDgECForms::sameClass(outer, sc);
    OdDgECClassReference self;
    OdDgECClassShape inner;
    if (nested && !onPath && path.size() < static_cast<size_t>(kECMaxStructNesting) && structs.find &&
        structs.find(sc, *nested, self, inner))
    {
      path.push_back(sc);
      initFromShape(*nested, self, inner, true, structs, path);
      path.pop_back();
    }
    value.setClassInstance(nested);
  }
  else if (property.type == V::kClassInstanceArray)
    value.setClassInstanceArray({});
  else
    value.convertTo(property.type);
  return value;
}
} // namespace

void odDgInitECInstanceFromShape(OdDgECClassInstance& instance, const OdDgECClassReference& self,
                                 const OdDgECClassShape& definition, bool addMissing, const OdDgECStructSetUp& structs,
                                 std::vector<OdDgECClassReference> path)
{
  initFromShape(instance, self, definition, addMissing, structs, path);
}

void odDgInitECInstanceFromClassDefinition(OdDgECClassInstance& instance, const OdDgECClassReference& cls,
                                           const OdDgECClassShape& definition, OdDgDatabase* db, bool addMissing)
{
  OdDgECStructSetUp structs;
  // Made without the bind rule: the value is set up from the definition
  // read, so it is a generic instance of the struct class even where a
  // standard class has that name.
  structs.make = [db](const OdDgECClassReference& sc) {
    return odDgCreateECClassInstance(sc.getSchemaName(), sc.getPrefix(), sc.getVersion(), sc.getClassName(), db,
                                     false);
  };
  structs.find = [db](const OdDgECClassReference& sc, const OdDgECClassInstance& nested, OdDgECClassReference& self,
                      OdDgECClassShape& shape) {
    self = OdDgECClassReference(odDgEncodeECName(sc.getClassName()), sc.getSchemaName(), sc.getVersion(),
                                sc.getPrefix());
    return odDgFindECClassShape(db, nested, shape);
  };
  const OdDgECClassReference self(odDgEncodeECName(cls.getClassName()), cls.getSchemaName(), cls.getVersion(),
                                  cls.getPrefix());
  odDgInitECInstanceFromShape(instance, self, definition, addMissing, structs, {});
}

OdDgECClassInstancePtr odDgReadECCustomAttribute(const OdDgProcessedXmlItem& child,
                                                 const OdDgECSchemaReferenceArray& schemas, OdDgDatabase* db,
                                                 const OdDgECSchemaReference* documentSchema)
{
  if (!child.isComplex())
    return OdDgECClassInstancePtr();
  OdString className = child.getName();
  // "prefix:Class" names the schema by its prefix: one the document
  // refers to, else a standard one.
  OdDgECSchemaReference byPrefix;
  const int colon = className.find(OdChar(':'));
  if (colon >= 0)
  {
    const OdString prefix = className.left(colon);
    className = className.mid(colon + 1);
    if (!schemas.findByPrefix(prefix, byPrefix) && !odDgFindStandardECSchemaByPrefix(prefix, byPrefix))
      byPrefix = OdDgECSchemaReference();
  }
  if (className.isEmpty())
    return OdDgECClassInstancePtr();
  // The namespace names the class; the instance writes it again, and a
  // standard class would take it for a value it does not have: the
  // instance holds the child's items without it.
  const OdChar* const kNamespace = L"xmlns";
  const OdDgProcessedXmlItemList& children = child.childList();
  OdString text;
  children.findText(kNamespace, text);
  OdDgECSchemaReference schema;
  if (text.isEmpty())
  {
    // A prefix that names no schema leaves the class unknown rather than
    // taking the document's schema under a name it does not have.
    if (!byPrefix.getSchemaName().isEmpty())
      schema = byPrefix;
    else if (documentSchema && colon < 0)
      schema = *documentSchema;
    else
      return OdDgECClassInstancePtr();
  }
  else
  {
    OdString name, version;
    // Split once: the listed schema is judged by the same parts. Listed
    // as odDgClassReferenceFromSchemaName judges it (the class name is not
    // empty), without a class reference made for it.
    const bool split = OdDgECForms::splitNamespace(text, name, version);
    OdDgECSchemaReference listed;
    const bool isListed = split && schemas.findByName(name, listed);
    // A document names the schemas it lists, and its own, by the reference
    // it holds; an element read on its own keeps the namespace's version.
    if (documentSchema && isListed)
      schema = listed;
    else if (documentSchema && name == documentSchema->getSchemaName())
      schema = *documentSchema;
    else
      schema = OdDgECSchemaReference(name, version,
                                     isListed                             ? listed.getPrefix()
                                     : name == byPrefix.getSchemaName() ? byPrefix.getPrefix()
                                                                        : OdString());
  }
  // One copy of the child's items, the namespace left out, which the
  // instance takes over: the block keeps the child as it was read.
  OdDgProcessedXmlItemList values = OdDgProcessedXmlItemList::constructNamed(children.getName());
  values.setSecondText(children.getSecondText());
  bool namespaceLeft = false;
  children.forEachItem([&](const OdDgProcessedXmlItem& item) {
    if (!namespaceLeft && item.hasName(kNamespace))
      namespaceLeft = true;
    else
      values.insertAt(item, -1);
  });
  OdDgECClassReference cls;
  cls.setFromSchema(className, schema);
  return adoptItems(values, cls, db, &values);
}

std::vector<OdDgECClassInstancePtr> odDgReadECCustomAttributes(OdDgProcessedXmlItemList& items,
                                                               const OdDgECSchemaReferenceArray& schemas,
                                                               OdDgDatabase* db, OdDgProcessedXmlItemList* unread,
                                                               const OdDgECCustomAttributeReading& reading)
{
  OdDgProcessedXmlItemList taken;
  OdDgProcessedXmlItemList& block = reading.block ? *reading.block : taken;
  if (!OdDgECForms::takeElement(items, L"ECCustomAttributes", block))
    return std::vector<OdDgECClassInstancePtr>();
  return odDgReadECCustomAttributeBlock(block, schemas, db, unread, reading);
}

std::vector<OdDgECClassInstancePtr> odDgReadECCustomAttributeBlock(const OdDgProcessedXmlItemList& block,
                                                                   const OdDgECSchemaReferenceArray& schemas,
                                                                   OdDgDatabase* db, OdDgProcessedXmlItemList* unread,
                                                                   const OdDgECCustomAttributeReading& reading)
{
  std::vector<OdDgECClassInstancePtr> out;
  block.forEachItem([&](const OdDgProcessedXmlItem& child) {
    OdDgECClassInstancePtr instance = odDgReadECCustomAttribute(child, schemas, db, reading.documentSchema);
    if (instance && (!reading.keep || reading.keep(instance)))
      out.push_back(instance);
    else if (unread)
      unread->insertAt(child, -1);
  });
  return out;
}

OdDgECClassInstancePtr odDgCreateECInstanceHolding(const OdDgProcessedXmlItemList& items,
                                                   const OdDgECClassReference& cls, OdDgDatabase* db)
{
  return adoptItems(items, cls, db);
}

OdDgECSchemaReference odDgReplaceECSchemaReference(OdDgECClassInstance* instance,
                                                   const OdDgECSchemaReference& schema)
{
  if (!dynamic_cast<OdDgECCustomClassInstance*>(instance))
    return OdDgECSchemaReference();
  const OdDgECSchemaReference former = instance->getSchemaReference();
  instance->setSchemaReference(schema);
  return former;
}

void odDgWriteECValueXml(const OdDgECPropertyInstance& value, OdDgProcessedXmlItemList& parent,
                         const OdString& contextSchema)
{
  const V::ValueType type = value.getType();
  if (type == V::kClassInstance || type == V::kClassInstanceArray)
  {
    std::vector<OdDgECClassInstancePtr> members = value.getClassInstanceArray();
    if (type == V::kClassInstance)
      members.assign(1, value.getClassInstance());
    const OdDgECClassInstance* first = nullptr;
    for (const OdDgECClassInstancePtr& m : members)
      if (m && !first)
        first = m.get();
    if (!first)
      return;
    // The first member's class names every member, as the reader expects.
    const OdString element = nestedElementName(*first, contextSchema);
    OdDgProcessedXmlItemList list = OdDgProcessedXmlItemList::constructNamed(value.getName());
    for (const OdDgECClassInstancePtr& m : members)
      if (m)
      {
        OdDgProcessedXmlItemList nested = OdDgProcessedXmlItemList::constructNamed(element);
        writeNestedValues(*m, nested);
        list.insertAt(OdDgProcessedXmlItem::constructComplex(nested), -1);
      }
    parent.insertAt(OdDgProcessedXmlItem::constructComplex(list), -1);
    return;
  }
  if (isScalar(type))
  {
    parent.appendComplexItem(value.getName(), odDgECValueText(value));
    return;
  }
  if (type < V::kBoolArray || type > V::kBinaryArray)
    return;
  const char* entry = elementName(static_cast<V::ValueType>(type - 1));
  OdDgProcessedXmlItemList list = OdDgProcessedXmlItemList::constructNamed(value.getName());
  for (const V& element : elementsOf(value))
    list.appendComplexItem(OdString(entry), odDgECValueText(element));
  parent.insertAt(OdDgProcessedXmlItem::constructComplex(list), -1);
}

namespace
{
// Entries named after a class ("Class" or "prefix:Class"), each holding
// its values: without a definition the entries' name is the class, its
// prefix that of a standard schema, else the class is of `context`. All
// entries name one class and hold items, not a text; otherwise nothing is
// read.
bool readUndefinedStructArray(const std::vector<const OdDgProcessedXmlItem*>& entries,
                              const OdDgECSchemaReference& context, const OdDgECSchemaReferenceArray* schemas,
                              OdDgDatabase* db, V& value)
{
  const OdString& entryName = entries.front()->getName();
  for (const OdDgProcessedXmlItem* e : entries)
    if (e->getName() != entryName || e->childList().hasSecondText())
      return false;
  const OdDgECClassReference cls = odDgResolveECClassName(entryName, orNone(schemas), context);
  std::vector<OdDgECClassInstancePtr> members;
  members.reserve(entries.size());
  for (const OdDgProcessedXmlItem* e : entries)
    members.push_back(readNested(e->childList(), cls, db, schemas));
  return value.setClassInstanceArray(members);
}
} // namespace

namespace
{
// The members of an array element read as `scalar` values, each named
// after that type's members.
bool readMemberArray(const OdDgProcessedXmlItemList& items, V::ValueType scalar, V& value)
{
  const char* name = elementName(scalar);
  if (!name)
    return false;
  const OdString member(name);
  std::vector<V> read;
  read.reserve(items.size());
  // Every item must be a member element: an attribute on the array
  // element, or a member of another type, rejects the whole array.
  bool ok = true;
  items.forEachItem([&](const OdDgProcessedXmlItem& c) {
    if (!ok)
      return;
    V element;
    if (!c.isComplex() || c.getName() != member ||
        !odDgReadECValueText(c.childList().getSecondText(), scalar, element))
      ok = false;
    else
      read.push_back(element);
  });
  if (!ok)
    return false;
  storeArray(scalar, read, value);
  return true;
}
} // namespace

bool odDgReadECPrimitiveValue(const OdString& text, const OdDgECPropertyShape* definition, V& value)
{
  if (!definition)
    return odDgReadECValueText(text, V::kString, value);
  if (!isScalar(definition->type))
    return false;
  return odDgReadECValueText(text, definition->type, value);
}

bool odDgReadECStringArray(const OdDgProcessedXmlItemList& items, V& value)
{
  return readMemberArray(items, V::kString, value);
}

bool odDgReadECDoubleArray(const OdDgProcessedXmlItemList& items, V& value)
{
  return readMemberArray(items, V::kDouble, value);
}

bool odDgReadECIntArray(const OdDgProcessedXmlItemList& items, V& value)
{
  return readMemberArray(items, V::kInt32, value);
}

bool odDgReadECLongArray(const OdDgProcessedXmlItemList& items, V& value)
{
  return readMemberArray(items, V::kInt64, value);
}

bool odDgReadECBooleanArray(const OdDgProcessedXmlItemList& items, V& value)
{
  return readMemberArray(items, V::kBool, value);
}

bool odDgReadECDateTimeArray(const OdDgProcessedXmlItemList& items, V& value)
{
  return readMemberArray(items, V::kDateTime, value);
}

bool odDgReadECPoint3dArray(const OdDgProcessedXmlItemList& items, V& value)
{
  return readMemberArray(items, V::kPoint3d, value);
}

bool odDgReadECPropertyItem(const OdDgProcessedXmlItem& item, const OdDgECPropertyShape* definition,
                            OdDgDatabase* db, OdDgECPropertyInstance& value, const OdDgECSchemaReference& context,
                            const OdDgECSchemaReferenceArray* schemas)
{
  // The value is named first: one that does not read still carries the
  // name of the item it came from.
  value.setName(item.getName());
  if (!item.isComplex())
    return false;
  const OdDgProcessedXmlItemList& children = item.childList();
  const V::ValueType defined = definition ? definition->type : V::kEmpty;
  if (defined == V::kClassInstance || defined == V::kClassInstanceArray)
    return readStruct(children, *definition, db, context, schemas, value);
  std::vector<const OdDgProcessedXmlItem*> entries;
  children.forEachItem([&entries](const OdDgProcessedXmlItem& c) {
    if (c.isComplex())
      entries.push_back(&c);
  });
  // Without a definition an element with neither text nor child elements
  // says nothing of its type: the value is named and holds nothing. One
  // holding only attributes is no value at all.
  if (defined == V::kEmpty && !children.hasSecondText() && entries.empty())
    return children.size() == 0;
  if (children.hasSecondText() || entries.empty())
  {
    // A text: the definition's scalar type, a string without one. An
    // array property with no entries is the empty array.
    if (defined != V::kEmpty && !isScalar(defined) && !children.hasSecondText())
    {
      storeArray(static_cast<V::ValueType>(defined - 1), {}, value);
      return true;
    }
    return odDgReadECPrimitiveValue(children.getSecondText(), defined == V::kEmpty ? nullptr : definition, value);
  }
  if (defined != V::kEmpty && isScalar(defined))
    return false;
  // An array: the entries' name gives their type unless the definition
  // narrows it (an array of bytes or 16-bit numbers has "int" entries).
  const OdString entryName = entries.front()->getName();
  V::ValueType scalar = V::kEmpty;
  for (const ElementKind& k : kElementKinds)
    if (entryName == OdString(k.name))
      scalar = k.scalar;
  if (scalar == V::kEmpty)
    return definition ? false : readUndefinedStructArray(entries, context, schemas, db, value);
  if (defined != V::kEmpty)
  {
    const V::ValueType narrowed = static_cast<V::ValueType>(defined - 1);
    if (elementName(narrowed) && entryName == OdString(elementName(narrowed)))
      scalar = narrowed;
  }
  switch (scalar)
  {
  case V::kString: return odDgReadECStringArray(children, value);
  case V::kDouble: return odDgReadECDoubleArray(children, value);
  case V::kInt32: return odDgReadECIntArray(children, value);
  case V::kInt64: return odDgReadECLongArray(children, value);
  case V::kBool: return odDgReadECBooleanArray(children, value);
  case V::kDateTime: return odDgReadECDateTimeArray(children, value);
  case V::kPoint3d: return odDgReadECPoint3dArray(children, value);
  // Bytes and 16-bit numbers (in "int" members) and binary texts.
  default: return readMemberArray(children, scalar, value);
  }
}

bool OdDgECClassInstance::setXmlData(const OdDgProcessedXmlItemList& items)
{
  m_xml = items;
  m_xmlLoaded = false;
  return false;
}

OdUInt32 OdDgECClassInstance::parseXmlData(const OdDgECClassShape* definition)
{
  return loadPropertiesFromXml(definition, m_readSchemas);
}

OdUInt32 OdDgECClassInstance::loadPropertiesFromXml(const OdDgECClassShape* definition,
                                                    const OdDgECSchemaReferenceArray* schemas)
{
  // Taken aside: setting values may reach code that stores new XML.
  const OdDgProcessedXmlItemList items = m_xml;
  items.forEachItem([&](const OdDgProcessedXmlItem& item) {
    V value;
    if (readPropertyItem(item.getName(), definition, item, schemas, value))
      setPropertyValue(value);
  });
  return items.size();
}

bool OdDgECClassInstance::readPropertyItem(const OdString& name, const OdDgECClassShape* definition,
                                           const OdDgProcessedXmlItem& item,
                                           const OdDgECSchemaReferenceArray* schemas,
                                           OdDgECPropertyInstance& value) const
{
  const OdDgECPropertyShape* shape = definition ? definition->find(odDgEncodeECName(name)) : nullptr;
  const bool read = odDgReadECPropertyItem(item, shape, m_database, value, getSchemaReference(), schemas);
  value.setName(name);
  return read;
}

void OdDgECClassInstance::loadProperties(const OdDgECSchemaReferenceArray* schemas)
{
  if (m_xmlLoaded)
    return;
  // A relationship class describes the link between two instances, not
  // the values of one: an instance of that name reads without a class.
  OdDgECClassShape shape;
  bool defined = false;
  const auto find = odDgECClassLookupHooks().findClass;
  if (m_database && find)
  {
    OdDgECClassReference cls;
    cls.set(m_class, m_schema, m_version, m_prefix);
    const OdSmartPtr<OdDgECClass> found = find(cls, m_database);
    if (!found.isNull() && !OdDgECRelationshipClass::cast(found.get()))
    {
      shape = odDgECClassShapeOf(*found);
      defined = true;
    }
  }
  // The schemas reach the reading through whichever class reads: a
  // standard class reads by its own definitions.
  const OdDgECSchemaReferenceArray* outer = m_readSchemas;
  m_readSchemas = schemas;
  try
  {
    parseXmlData(defined ? &shape : nullptr);
  }
  catch (...)
  {
    m_readSchemas = outer;
    throw;
  }
  m_readSchemas = outer;
  m_xmlLoaded = true;
}

void OdDgECClassInstance::writeXml(OdDgProcessedXmlItemList& parent) const
{
  OdDgProcessedXmlItemList list = OdDgProcessedXmlItemList::constructNamed(m_class);
  OdString ns = m_schema;
  ns += OdString(".");
  ns += m_version;
  list.insertAt(OdDgProcessedXmlItem::constructText(OdString("xmlns"), ns), -1);
  for (const V& v : m_properties)
    odDgWriteECValueXml(v, list, m_schema);
  parent.insertAt(OdDgProcessedXmlItem::constructComplex(list), -1);
}

// ---------------------------------------------------------------------------
// Binary form

namespace
{
// Nested instances deeper than this are refused: the form comes from
// copies and undo, where a real instance nests a few levels at most.
constexpr int kMaxNesting = 32;

void writeText(OdDgFiler& filer, const OdString& text)
{
  filer.writeWideString(text);
  filer.writeInt16(0);
}

OdString readText(OdDgFiler& filer)
{
  // Bounded by the bytes left: the filer refuses a read past its end.
  std::basic_string<OdChar> text;
  for (;;)
  {
    const OdUInt16 unit = static_cast<OdUInt16>(filer.readInt16());
    if (!unit)
      return OdString(text.c_str());
    text.push_back(static_cast<OdChar>(unit));
  }
}

// A count read from the form must fit in the bytes left, `each` bytes per
// element at least, before anything is reserved for it.
OdUInt32 readCount(OdDgFiler& filer, OdUInt64 each)
{
  const OdUInt32 count = static_cast<OdUInt32>(filer.readInt32());
  const OdUInt64 left = filer.length() > filer.tell() ? filer.length() - filer.tell() : 0;
  if (OdUInt64(count) * each > left)
    throw OdError(eInvalidInput);
  return count;
}

void writeBytes(OdDgFiler& filer, const OdBinaryData& bytes)
{
  filer.writeInt32(static_cast<OdInt32>(bytes.size()));
  if (!bytes.isEmpty())
    filer.writeBytes(bytes.getPtr(), bytes.size());
  if (bytes.size() % 2)
    filer.writeInt8(0);
}

OdBinaryData readBytes(OdDgFiler& filer)
{
  const OdUInt32 n = readCount(filer, 1);
  OdBinaryData bytes;
  bytes.resize(n);
  if (n)
    filer.readBytes(bytes.asArrayPtr(), n);
  if (n % 2)
    filer.readInt8();
  return bytes;
}

void writeScalar(const V& v, OdDgFiler& filer)
{
  switch (v.getType())
  {
  case V::kBool: filer.writeInt16(v.getBool() ? 1 : 0); break;
  case V::kByte: filer.writeInt16(v.getByte()); break;
  case V::kShort: filer.writeInt16(v.getShort()); break;
  case V::kInt32: filer.writeInt32(v.getInt32()); break;
  case V::kInt64: filer.writeInt64(v.getInt64()); break;
  case V::kDouble: filer.writeDouble(v.getDouble()); break;
  case V::kString: writeText(filer, v.getString()); break;
  case V::kPoint3d: filer.writePoint3d(v.getPoint()); break;
  case V::kDateTime: filer.writeInt64(static_cast<OdInt64>(v.getDateTimeTicks())); break;
  case V::kBinary: writeBytes(filer, v.getBinary()); break;
  default: break;
  }
}

// The least bytes one element of a scalar type takes in the form.
OdUInt64 scalarSize(V::ValueType t)
{
  switch (t)
  {
  case V::kBool:
  case V::kByte:
  case V::kShort:
  case V::kString: return 2;
  case V::kInt32:
  case V::kBinary: return 4;
  case V::kPoint3d: return 24;
  default: return 8;
  }
}

V readScalar(V::ValueType t, OdDgFiler& filer)
{
  V v;
  switch (t)
  {
  case V::kBool: v.setBool(filer.readInt16() != 0); break;
  case V::kByte: v.setByte(static_cast<OdUInt8>(filer.readInt16() & 0xFF)); break;
  case V::kShort: v.setShort(filer.readInt16()); break;
  case V::kInt32: v.setInt32(filer.readInt32()); break;
  case V::kInt64: v.setInt64(filer.readInt64()); break;
  case V::kDouble: v.setDouble(filer.readDouble()); break;
  case V::kString: v.setString(readText(filer)); break;
  case V::kPoint3d: v.setPoint(filer.readPoint3d()); break;
  case V::kDateTime: v.setDateTime(static_cast<OdUInt64>(filer.readInt64())); break;
  case V::kBinary: v.setBinary(readBytes(filer)); break;
  default: break;
  }
  return v;
}

OdDgECClassInstancePtr readInstance(OdDgFiler& filer, OdDgDatabase* db, int depth);

V readValue(OdDgFiler& filer, OdDgDatabase* db, int depth)
{
  const OdString name = odDgEncodeECName(readText(filer));
  const V::ValueType type = static_cast<V::ValueType>(static_cast<OdUInt16>(filer.readInt16()));
  V value;
  if (isScalar(type))
    value = readScalar(type, filer);
  else if (type >= V::kBoolArray && type <= V::kBinaryArray)
  {
    const V::ValueType scalar = static_cast<V::ValueType>(type - 1);
    const OdUInt32 n = readCount(filer, scalarSize(scalar));
    std::vector<V> elements;
    elements.reserve(n);
    for (OdUInt32 i = 0; i < n; ++i)
      elements.push_back(readScalar(scalar, filer));
    storeArray(scalar, elements, value);
  }
  else if (type == V::kClassInstance || type == V::kClassInstanceArray)
  {
    const OdUInt32 n = type == V::kClassInstance ? 1 : readCount(filer, 2);
    std::vector<OdDgECClassInstancePtr> members;
    members.reserve(n);
    for (OdUInt32 i = 0; i < n; ++i)
      members.push_back(filer.readInt16() > 0 ? readInstance(filer, db, depth + 1) : OdDgECClassInstancePtr());
    if (type == V::kClassInstance)
      value.setClassInstance(members.front());
    else
    {
      // A member written as absent comes back absent, in its place.
      value.setClassInstanceArray(members);
    }
  }
  value.setStoredName(name);
  return value;
}

OdDgECClassInstancePtr readInstance(OdDgFiler& filer, OdDgDatabase* db, int depth)
{
  if (depth > kMaxNesting)
    throw OdError(eInvalidInput);
  const bool generic = filer.readInt16() != 0;
  const OdString className = odDgEncodeECName(readText(filer));
  const OdString schemaName = odDgEncodeECName(readText(filer));
  const OdString version = readText(filer);
  const OdString prefix = odDgEncodeECName(readText(filer));
  std::vector<V> values;
  const OdUInt32 n = readCount(filer, 4);
  for (OdUInt32 i = 0; i < n; ++i)
    values.push_back(readValue(filer, db, depth));
  // Made once the whole form has read, so a form cut short leaves no
  // instance in the database's registry.
  OdDgECClassInstancePtr instance = odDgCreateECClassInstance(schemaName, prefix, version, className, db, !generic);
  for (const V& v : values)
    if (v.getType() != V::kEmpty)
      instance->setPropertyValue(v);
  return instance;
}
} // namespace

void odDgWriteECValueToFiler(const OdDgECPropertyInstance& value, OdDgFiler& filer)
{
  writeText(filer, value.getName());
  const V::ValueType type = value.getType();
  filer.writeInt16(static_cast<OdInt16>(type));
  if (isScalar(type))
    writeScalar(value, filer);
  else if (type >= V::kBoolArray && type <= V::kBinaryArray)
  {
    const std::vector<V> elements = elementsOf(value);
    filer.writeInt32(static_cast<OdInt32>(elements.size()));
    for (const V& e : elements)
      writeScalar(e, filer);
  }
  else if (type == V::kClassInstance || type == V::kClassInstanceArray)
  {
    std::vector<OdDgECClassInstancePtr> members = value.getClassInstanceArray();
    if (type == V::kClassInstance)
      members.assign(1, value.getClassInstance());
    else
      filer.writeInt32(static_cast<OdInt32>(members.size()));
    for (const OdDgECClassInstancePtr& m : members)
    {
      filer.writeInt16(m ? 1 : 0);
      if (m)
        odDgWriteECInstanceToFiler(*m, filer);
    }
  }
}

OdDgECPropertyInstance odDgReadECValueFromFiler(OdDgFiler& filer, OdDgDatabase* db)
{
  return readValue(filer, db, 0);
}

void odDgWriteECInstanceToFiler(const OdDgECClassInstance& instance, OdDgFiler& filer)
{
  filer.writeInt16(dynamic_cast<const OdDgECCustomClassInstance*>(&instance) ? 1 : 0);
  writeText(filer, instance.getClassName());
  writeText(filer, instance.getSchemaName());
  writeText(filer, instance.getSchemaVersion());
  writeText(filer, instance.getSchemaPrefix());
  filer.writeInt32(static_cast<OdInt32>(instance.getPropertyCount()));
  for (OdUInt32 i = 0; i < instance.getPropertyCount(); ++i)
    odDgWriteECValueToFiler(instance.getPropertyValueAt(i), filer);
}

OdDgECClassInstancePtr odDgReadECInstanceFromFiler(OdDgFiler& filer, OdDgDatabase* db)
{
  return readInstance(filer, db, 0);
}
