/*
 * Expands one class list, DgECInstanceClasses.def, again and again into an enumeration, parallel
 * tables, typed accessors, constructors and factories, so that a class's position in the list is
 * its index throughout. The generated accessors pass the property name to shared helpers, which
 * read and write the named values held by the instance. Creation by name goes through the registry
 * to an index and on to the factory table, and falls back to a generic instance when the index is
 * -1. The registry must first be filled by odDgRegisterECInstanceClasses; the property definitions
 * and the hashed name lookup are static tables that work without it.
 */
#include "elements/DgECInstance.h"

#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "database/DgDatabase.h"
#include "elements/DgECInstanceForms.h"
#include "xml/DgBinXml.h"
#include "OdAnsiString.h"
#include "OdError.h"
#include "OdRxClass.h"
#include "OdRxObjectImpl.h"

RX_NO_CONS_DEFINE_MEMBERS(OdDgECClassInstance, OdRxObject)
RX_CONS_DEFINE_MEMBERS(OdDgECCustomClassInstance, OdDgECClassInstance, OdDgECCustomClassInstance)

namespace
{
// Rows are found by position: the SchemaId of a class row is an index into this array, so moving a
// schema row means renumbering the classes that name it. The class rows expand to nothing here.
const OdDgECStandardSchema kSchemas[] = {
#define DG_EC_FIRST_WORD_AnyWord true
#define DG_EC_FIRST_WORD_Exact false
#define DG_EC_SCHEMA(Id, Name, FirstWord, Version, Prefix, ListedVersion, ListedPrefix, LibraryPrefix,             \
                     LibraryPosition)                                                                          \
  {Name, DG_EC_FIRST_WORD_##FirstWord, Version, Prefix, ListedVersion, ListedPrefix, LibraryPrefix, LibraryPosition},
#define DG_EC_CA_CLASS(Name, SchemaId)
#include "elements/DgECInstanceClasses.def"
#undef DG_EC_CA_CLASS
#undef DG_EC_SCHEMA
#undef DG_EC_FIRST_WORD_AnyWord
#undef DG_EC_FIRST_WORD_Exact
};

// The counted object handed to a shared owner, which gives its one
// reference back instead of deleting.
template <class T>
std::shared_ptr<OdDgECClassInstance> makeCounted()
{
  OdDgECClassInstance* made = new OdRxObjectImpl<T, T>();
  // If allocating the shared owner's control block throws, shared_ptr runs the deleter on the
  // object, so the reference is given back in that case too.
  return std::shared_ptr<OdDgECClassInstance>(made, [](OdDgECClassInstance* x) { x->release(); });
}

struct Maker
{
  const char* className;
  std::shared_ptr<OdDgECClassInstance> (*make)();
};
// Same order as StandardIndex, so a class index selects its factory directly, without comparing
// names.
const Maker kMakers[] = {
#define DG_EC_CA_CLASS(Name, SchemaId) {#Name, &makeCounted<OdDg##Name##ClassInstance>},
#include "elements/DgECInstanceClasses.def"
#undef DG_EC_CA_CLASS
};

// Initialises the class at once and queues its opposite, so the undo list grows in initialisation
// order. The lambda captures nothing because the class is fixed by the template argument.
template <class T>
void registerOne(std::vector<std::function<void()>>& undo)
{
  T::rxInit();
  undo.push_back([] { T::rxUninit(); });
}
} // namespace

namespace
{
// The position of each class in the .def list. kSchemaOf, kClassNames, kMakers and the per-class
// vectors are all indexed by it; since they are expanded from the same list, a reordering moves
// them together.
enum StandardIndex
{
  // Stands for "no struct class" in the property rows, where the column word is pasted onto kStd_.
  // Being -1 it also makes the first real class 0, and the test structClass >= 0 tells the two
  // cases apart.
  kStd_None = -1,
#define DG_EC_CA_CLASS(Name, SchemaId) kStd_##Name,
#include "elements/DgECInstanceClasses.def"
#undef DG_EC_CA_CLASS
  // Equals the number of classes because numbering starts at 0; it is the upper bound in the range
  // checks below.
  kStdCount
};
// Leads from a class index to its row in kSchemas; the lookup of a class's schema takes both
// steps, kSchemas[kSchemaOf[cls]].
const int kSchemaOf[] = {
#define DG_EC_CA_CLASS(Name, SchemaId) SchemaId,
#include "elements/DgECInstanceClasses.def"
#undef DG_EC_CA_CLASS
};
const char* const kClassNames[] = {
#define DG_EC_CA_CLASS(Name, SchemaId) #Name,
#include "elements/DgECInstanceClasses.def"
#undef DG_EC_CA_CLASS
};

struct PropertyRow
{
  int cls;
  const char* name;
  int type;
  bool array;
  // A class index for struct properties, kStd_None otherwise.
  int structClass;
};
// The words in the Type and Array columns of the .def are pasted onto these prefixes. A new word
// needs a macro here and a matching DG_EC_CA_DEFINE_ macro below; without them the expansion does
// not compile.
#define DG_EC_TYPE_String OdDgECPropertyDefinition::kString
#define DG_EC_TYPE_Double OdDgECPropertyDefinition::kDouble
#define DG_EC_TYPE_Int OdDgECPropertyDefinition::kInt
#define DG_EC_TYPE_Long OdDgECPropertyDefinition::kLong
#define DG_EC_TYPE_Boolean OdDgECPropertyDefinition::kBoolean
#define DG_EC_TYPE_DateTime OdDgECPropertyDefinition::kDateTime
#define DG_EC_TYPE_Struct OdDgECPropertyDefinition::kStruct
#define DG_EC_ARRAY_Single false
#define DG_EC_ARRAY_Array true
// Each row names its class through the enumeration, so the rows of different classes may be mixed.
// Within one class, row order becomes the order of its definitions.
const PropertyRow kPropertyRows[] = {
#define DG_EC_CA_CLASS(Name, SchemaId)
#define DG_EC_CA_PROPERTY(Class, Name, Type, Array, StructClass)                                    \
  {kStd_##Class, #Name, DG_EC_TYPE_##Type, DG_EC_ARRAY_##Array, kStd_##StructClass},
#include "elements/DgECInstanceClasses.def"
#undef DG_EC_CA_PROPERTY
#undef DG_EC_CA_CLASS
};

OdString schemaNameOf(int cls)
{
  return OdString(kSchemas[kSchemaOf[cls]].name);
}

// The definitions of every class, built once from the property rows.
const std::vector<std::vector<OdDgECPropertyDefinition>>& allDefinitions()
{
  // A function-local static is built on the first call, and the language makes concurrent first
  // calls wait for it. Callers can therefore hold references into the table for the rest of the
  // run.
  static const std::vector<std::vector<OdDgECPropertyDefinition>> table = [] {
    // Sized for every class up front, so that a class without property rows still has an entry, an
    // empty list, and any valid index can be used unchecked.
    std::vector<std::vector<OdDgECPropertyDefinition>> t(kStdCount);
    for (const PropertyRow& row : kPropertyRows)
    {
      OdDgECPropertyDefinition d;
      d.name = OdString(row.name);
      d.type = row.type;
      d.isArray = row.array;
      // Properties of other types keep the struct fields as the definition's constructor leaves
      // them.
      if (row.structClass >= 0)
      {
        const OdDgECStandardSchema& s = kSchemas[kSchemaOf[row.structClass]];
        d.structClass = OdString(kClassNames[row.structClass]);
        // The full name; a struct read under another first word still
        // matches it (odDgECSchemaNameMatches).
        d.structSchema = OdString(s.name);
        d.structVersion = OdString(s.version);
        d.structPrefix = OdString(s.prefix);
      }
      t[static_cast<std::size_t>(row.cls)].push_back(d);
    }
    return t;
  }();
  return table;
}

// The texts of every class's reference, made once: a schema's custom
// attributes make hundreds of instances of a few standard classes.
struct ReferenceTexts
{
  OdString schemaName, prefix, version, className;
};
const std::vector<ReferenceTexts>& allReferenceTexts()
{
  static const std::vector<ReferenceTexts> table = [] {
    std::vector<ReferenceTexts> t(kStdCount);
    for (int cls = 0; cls < kStdCount; ++cls)
    {
      const OdDgECStandardSchema& s = kSchemas[kSchemaOf[cls]];
      t[static_cast<std::size_t>(cls)] = {schemaNameOf(cls), OdString(s.prefix), OdString(s.version),
                                          OdString(kClassNames[cls])};
    }
    return t;
  }();
  return table;
}

// Runs inside each generated constructor, so a standard instance has its class reference and
// definitions before anyone can set a value. entryCopy and odDgCreateStandardECClassInstance rely
// on this.
void bindStandard(int cls, OdDgECDefaultClassInstanceImpl& self)
{
  const ReferenceTexts& r = allReferenceTexts()[static_cast<std::size_t>(cls)];
  self.setClassReference(r.schemaName, r.prefix, r.version, r.className);
  for (const OdDgECPropertyDefinition& d : allDefinitions()[static_cast<std::size_t>(cls)])
    self.addPropertyDefinition(d);
}

typedef OdDgECPropertyInstance Value;

// The typed accessors, shared by every class through these helpers.
const Value* typed(const OdDgECDefaultClassInstanceImpl& self, const char* name, Value::ValueType type)
{
  const Value* v = self.findPropertyValue(OdString(name));
  // A value stored under the right name but with another type counts as absent: a getter for a
  // double answers 0.0 when the store holds a string. The pointer leads to the instance's own
  // value, not to a copy.
  return v && v->getType() == type ? v : nullptr;
}

// New values go into the instance through here; storeInPlace is the exception, as it changes a
// value already held.
void put(OdDgECDefaultClassInstanceImpl& self, const Value& v)
{
  self.addPropertyValue(v);
}

// Left undefined in general, so using the array helpers with an element type that has no
// specialisation fails at compile time.
template <class T>
struct ArrayOf;
template <>
struct ArrayOf<OdString>
{
  static constexpr Value::ValueType kType = Value::kStringArray;
  static OdArray<OdString> get(const Value& v) { return v.getStringArray(); }
  static void set(Value& v, const OdArray<OdString>& a) { v.setStringArray(a); }
};
template <>
struct ArrayOf<OdInt32>
{
  static constexpr Value::ValueType kType = Value::kInt32Array;
  static OdArray<OdInt32> get(const Value& v) { return v.getInt32Array(); }
  static void set(Value& v, const OdArray<OdInt32>& a) { v.setInt32Array(a); }
};

// An absent value and one of another type both give an empty array, which lets the callers below
// work without a null case.
template <class T>
OdArray<T> arrayValue(const OdDgECDefaultClassInstanceImpl& self, const char* name)
{
  const Value* v = typed(self, name, ArrayOf<T>::kType);
  return v ? ArrayOf<T>::get(*v) : OdArray<T>();
}

template <class T>
OdUInt32 arrayCount(const OdDgECDefaultClassInstanceImpl& self, const char* name)
{
  return arrayValue<T>(self, name).size();
}

template <class T>
T arrayGet(const OdDgECDefaultClassInstanceImpl& self, const char* name, OdUInt32 index)
{
  const OdArray<T> a = arrayValue<T>(self, name);
  // Past the end the answer is 0 or an empty string, which looks the same as a stored 0 or empty
  // string; the count tells them apart.
  return index < a.size() ? a[index] : T();
}

template <class T>
void arrayStore(OdDgECDefaultClassInstanceImpl& self, const char* name, const OdArray<T>& a)
{
  Value v{OdString(name)};
  ArrayOf<T>::set(v, a);
  put(self, v);
}

// Replaces an existing element and never extends the list: with three elements, index 2 is written
// and index 3 changes nothing.
template <class T>
void arraySet(OdDgECDefaultClassInstanceImpl& self, const char* name, OdUInt32 index, const T& value)
{
  if (!typed(self, name, ArrayOf<T>::kType))
    return;
  OdArray<T> a = arrayValue<T>(self, name);
  if (index >= a.size())
    return;
  a.setAt(index, value);
  arrayStore(self, name, a);
}

// Creates the list when none of this type is stored, since arrayValue then starts it empty; the
// setter by index does not.
template <class T>
void arrayAdd(OdDgECDefaultClassInstanceImpl& self, const char* name, const T& value)
{
  OdArray<T> a = arrayValue<T>(self, name);
  a.push_back(value);
  arrayStore(self, name, a);
}

template <class T>
void arrayRemove(OdDgECDefaultClassInstanceImpl& self, const char* name, OdUInt32 index)
{
  if (!typed(self, name, ArrayOf<T>::kType))
    return;
  const OdArray<T> a = arrayValue<T>(self, name);
  if (index >= a.size())
    return;
  // The remaining elements are copied in order, so those after the removed one move down: removing
  // index 1 of a, b, c stores a, c. Removing the last remaining element stores an empty list
  // instead of dropping the value.
  OdArray<T> rest;
  for (OdUInt32 i = 0; i < a.size(); ++i)
    if (i != index)
      rest.push_back(a[i]);
  arrayStore(self, name, rest);
}

// Struct values: the instances the stored value holds.
OdDgECClassInstanceArray entries(const OdDgECDefaultClassInstanceImpl& self, const char* name, bool array)
{
  const Value* v = typed(self, name, array ? Value::kClassInstanceArray : Value::kClassInstance);
  if (!v)
    return OdDgECClassInstanceArray();
  return array ? v->getClassInstanceArray() : OdDgECClassInstanceArray{v->getClassInstance()};
}

// One held entry of a struct list, found without copying the list.
OdDgECClassInstancePtr heldEntry(const OdDgECDefaultClassInstanceImpl& self, const char* name, OdUInt32 index)
{
  const Value* v = typed(self, name, Value::kClassInstanceArray);
  // The index is handed on as given; no range check is made here.
  return v ? v->getClassInstanceAt(index) : OdDgECClassInstancePtr();
}

OdUInt32 entryCount(const OdDgECDefaultClassInstanceImpl& self, const char* name)
{
  const Value* v = typed(self, name, Value::kClassInstanceArray);
  return v ? v->getClassInstanceCount() : 0;
}

// A copy of the entry, as the struct class's type; null when there is
// none. The store takes entries by their class and schema names, so a
// generic instance of the struct class may be held: it is answered as a
// typed copy of its values (an error there would fail on data the store
// took). An entry of another class raises OdError_NotThatKindOfClass.
template <class S>
std::shared_ptr<S> entryCopy(const OdDgECClassInstancePtr& held)
{
  if (!held)
    return nullptr;
  // Succeeds when the held entry already is of the struct class's C++ type; a generic entry fails
  // the cast and goes on to the conversion below.
  if (std::shared_ptr<S> copy = std::dynamic_pointer_cast<S>(held->createCopy()))
    return copy;
  // The static cast holds because makeCounted has just built an S. Its constructor has also bound
  // the class name, which the next test compares; the schema name takes no part in that test.
  std::shared_ptr<S> typed = std::static_pointer_cast<S>(makeCounted<S>());
  if (held->getClassName() != typed->getClassName())
    throw OdError_NotThatKindOfClass(held->isA(), S::desc());
  typed->copyFrom(*held);
  return typed;
}

// A list already stored takes its new entries in place: the setter lets go
// of the entries it holds and takes them back as they are, so that adding,
// replacing or removing one entry of n copies at most the entry given, not
// the n held. The entry at `given` (none when past the end) is the
// caller's object: the list holds a copy of it, so that later changes to
// that object leave the stored value as it is. False when there is no such
// list yet or an entry is not of the definition's struct class (the
// checked store then answers, copying every entry).
bool storeInPlace(OdDgECDefaultClassInstanceImpl& self, const char* name, OdDgECClassInstanceArray e,
                  std::size_t given = std::size_t(-1))
{
  const Value* held = typed(self, name, Value::kClassInstanceArray);
  const OdDgECPropertyDefinition* d = self.findPropertyDefinition(OdString(name));
  if (!held || !d)
    return false;
  // All entries are tested before anything is changed, so a refusal here leaves the stored list as
  // it was.
  for (const OdDgECClassInstancePtr& entry : e)
    if (!entry || !odDgECIsOfStructClass(*entry, *d))
      return false;
  // The default is the largest size_t and so never below the size, which is how a removal asks for
  // no copy. Adding to a list of three passes four entries with given = 3, and that one alone is
  // copied.
  if (given < e.size())
  {
    e[given] = e[given]->createCopy();
    if (!e[given])
      return false;
  }
  // `held` is one of the instance's own values, found through its const view.
  if (!const_cast<Value*>(held)->setClassInstanceArray(e))
    return false;
  // Writing through the held value goes round addPropertyValue, so the instance has to be marked
  // as changed by hand.
  self.setChanged(true);
  return true;
}

// The entries stay with their owners: the store takes copies.
void structStore(OdDgECDefaultClassInstanceImpl& self, const char* name, bool array, const OdDgECClassInstanceArray& e)
{
  // A single struct is taken from the front of the list, so the list must not be empty then;
  // structSet passes exactly one entry. A list that the new value refuses is dropped before put,
  // and what was stored stays.
  Value v{OdString(name)};
  if (!array)
    v.setClassInstance(e.front());
  else if (!v.setClassInstanceArray(e))
    return;
  put(self, v);
}

// A null value is ignored; it does not clear the property.
void structSet(OdDgECDefaultClassInstanceImpl& self, const char* name, const OdDgECClassInstancePtr& value)
{
  if (value)
    structStore(self, name, false, OdDgECClassInstanceArray{value});
}

void structArraySet(OdDgECDefaultClassInstanceImpl& self, const char* name, OdUInt32 index,
                    const OdDgECClassInstancePtr& value)
{
  // This list is a local one, so replacing an entry in it leaves the stored value alone until one
  // of the two stores below runs.
  OdDgECClassInstanceArray e = entries(self, name, true);
  if (!value || index >= e.size())
    return;
  e[index] = value;
  // storeInPlace takes its list by value. When it refuses, e still names the caller's object, and
  // structStore makes the copies from it.
  if (!storeInPlace(self, name, e, index))
    structStore(self, name, true, e);
}

void structArrayAdd(OdDgECDefaultClassInstanceImpl& self, const char* name, const OdDgECClassInstancePtr& value)
{
  if (!value)
    return;
  OdDgECClassInstanceArray e = entries(self, name, true);
  e.push_back(value);
  // For the first entry there is no stored list, so storeInPlace answers false and structStore
  // creates the value. Later entries normally take the path in place.
  if (!storeInPlace(self, name, e, e.size() - 1))
    structStore(self, name, true, e);
}

void structArrayRemove(OdDgECDefaultClassInstanceImpl& self, const char* name, OdUInt32 index)
{
  if (!typed(self, name, Value::kClassInstanceArray))
    return;
  OdDgECClassInstanceArray e = entries(self, name, true);
  if (index >= e.size())
    return;
  e.erase(e.begin() + index);
  // No index is given because nothing new comes in; the entries that stay are handed back as they
  // are.
  if (!storeInPlace(self, name, e))
    structStore(self, name, true, e);
}

// The caller supplies the typed setter as a lambda, so one body serves the scalar types; a fresh
// value is filled and then stored.
template <class T, class Set>
void scalarSet(OdDgECDefaultClassInstanceImpl& self, const char* name, const T& value, Set set)
{
  Value v{OdString(name)};
  set(v, value);
  put(self, v);
}
} // namespace

// Get and Set are expressions, pasted in where particular names are in scope: Get sees v as a
// pointer to the stored value, Set sees v as a reference to the new value and x as the argument.
// Changing those names breaks the rows below. An absent value reads as Type(), that is 0 or an
// empty string for the plain types. The property's stored name is the method's name without get or
// set.
#define DG_EC_CA_SCALAR(Class, Name, Type, Arg, ValueType, Get, Set)                                \
  Type OdDg##Class##ClassInstance::get##Name() const                                               \
  {                                                                                                \
    const Value* v = typed(*this, #Name, Value::ValueType);                                        \
    return v ? Get : Type();                                                                       \
  }                                                                                                \
  void OdDg##Class##ClassInstance::set##Name(Arg value)                                            \
  {                                                                                                \
    scalarSet(*this, #Name, value, [](Value& v, Arg x) { Set; });                                  \
  }
// S is not used for scalars; it is there because the dispatching macro passes the same three
// arguments to every kind of row.
#define DG_EC_CA_DEFINE_String_Single(Class, Name, S)                                               \
  DG_EC_CA_SCALAR(Class, Name, OdString, const OdString&, kString, v->getString(), v.setString(x))
#define DG_EC_CA_DEFINE_Double_Single(Class, Name, S)                                               \
  DG_EC_CA_SCALAR(Class, Name, double, double, kDouble, v->getDouble(), v.setDouble(x))
#define DG_EC_CA_DEFINE_Int_Single(Class, Name, S)                                                  \
  DG_EC_CA_SCALAR(Class, Name, OdInt32, OdInt32, kInt32, v->getInt32(), v.setInt32(x))
#define DG_EC_CA_DEFINE_Long_Single(Class, Name, S)                                                 \
  DG_EC_CA_SCALAR(Class, Name, OdInt64, OdInt64, kInt64, v->getInt64(), v.setInt64(x))
// The store keeps ticks while callers see an OdTimeStamp, so both directions convert. With no
// stored value the getter answers a default-constructed OdTimeStamp and converts nothing.
#define DG_EC_CA_DEFINE_DateTime_Single(Class, Name, S)                                             \
  DG_EC_CA_SCALAR(Class, Name, OdTimeStamp, const OdTimeStamp&, kDateTime,                          \
                  odDgBinXmlTicksToTimeStamp(v->getDateTimeTicks()), v.setDateTime(odDgTimeStampToBinXmlTicks(x)))
// False is the absence of the flag.
#define DG_EC_CA_DEFINE_Boolean_Single(Class, Name, S)                                              \
  bool OdDg##Class##ClassInstance::get##Name() const                                               \
  {                                                                                                \
    const Value* v = typed(*this, #Name, Value::kBool);                                            \
    return v && v->getBool();                                                                      \
  }                                                                                                \
  void OdDg##Class##ClassInstance::set##Name(bool value)                                           \
  {                                                                                                \
    if (!value)                                                                                    \
    {                                                                                              \
      removePropertyValue(OdString(#Name));                                                        \
      return;                                                                                      \
    }                                                                                              \
    scalarSet(*this, #Name, value, [](Value& v, bool x) { v.setBool(x); });                        \
  }
// The getter answers a copy, so a change to the returned struct reaches the instance only after it
// is passed to the setter.
#define DG_EC_CA_DEFINE_Struct_Single(Class, Name, S)                                               \
  std::shared_ptr<OdDg##S##ClassInstance> OdDg##Class##ClassInstance::get##Name() const            \
  {                                                                                                \
    const Value* v = typed(*this, #Name, Value::kClassInstance);                                   \
    return entryCopy<OdDg##S##ClassInstance>(v ? v->getClassInstance() : OdDgECClassInstancePtr()); \
  }                                                                                                \
  void OdDg##Class##ClassInstance::set##Name(const OdDgECClassInstancePtr& value)                  \
  {                                                                                                \
    structSet(*this, #Name, value);                                                                \
  }
// T is the element type and Arg the way it is passed, so that strings travel by reference and
// integers by value.
#define DG_EC_CA_DEFINE_PLAIN_ARRAY(Class, Name, T, Arg)                                            \
  OdUInt32 OdDg##Class##ClassInstance::get##Name##Count() const { return arrayCount<T>(*this, #Name); } \
  T OdDg##Class##ClassInstance::get##Name(OdUInt32 index) const { return arrayGet<T>(*this, #Name, index); } \
  void OdDg##Class##ClassInstance::set##Name(OdUInt32 index, Arg value)                            \
  {                                                                                                \
    arraySet<T>(*this, #Name, index, value);                                                       \
  }                                                                                                \
  void OdDg##Class##ClassInstance::add##Name(Arg value) { arrayAdd<T>(*this, #Name, value); }     \
  void OdDg##Class##ClassInstance::remove##Name(OdUInt32 index) { arrayRemove<T>(*this, #Name, index); }
#define DG_EC_CA_DEFINE_String_Array(Class, Name, S) DG_EC_CA_DEFINE_PLAIN_ARRAY(Class, Name, OdString, const OdString&)
// String, Int and Struct are the types with a list form; a row pairing another type with Array
// finds no macro and does not compile.
#define DG_EC_CA_DEFINE_Int_Array(Class, Name, S) DG_EC_CA_DEFINE_PLAIN_ARRAY(Class, Name, OdInt32, OdInt32)
// Counting does not copy the entries, while reading copies just the one asked for. As with single
// structs, an entry changed after reading must be set again at its index.
#define DG_EC_CA_DEFINE_Struct_Array(Class, Name, S)                                                \
  OdUInt32 OdDg##Class##ClassInstance::get##Name##Count() const                                    \
  {                                                                                                \
    return entryCount(*this, #Name);                                                               \
  }                                                                                                \
  std::shared_ptr<OdDg##S##ClassInstance> OdDg##Class##ClassInstance::get##Name(OdUInt32 index) const \
  {                                                                                                \
    return entryCopy<OdDg##S##ClassInstance>(heldEntry(*this, #Name, index));                      \
  }                                                                                                \
  void OdDg##Class##ClassInstance::set##Name(OdUInt32 index, const OdDgECClassInstancePtr& value)  \
  {                                                                                                \
    structArraySet(*this, #Name, index, value);                                                    \
  }                                                                                                \
  void OdDg##Class##ClassInstance::add##Name(const OdDgECClassInstancePtr& value)                  \
  {                                                                                                \
    structArrayAdd(*this, #Name, value);                                                           \
  }                                                                                                \
  void OdDg##Class##ClassInstance::remove##Name(OdUInt32 index) { structArrayRemove(*this, #Name, index); }

// The constructor binds the class reference and definitions, so an instance is complete however it
// was made, by a factory or by entryCopy.
#define DG_EC_CA_CLASS(Name, SchemaId)                                                              \
  RX_CONS_DEFINE_MEMBERS(OdDg##Name##ClassInstance, OdDgECClassInstance, OdDg##Name##ClassInstance) \
  OdDg##Name##ClassInstance::OdDg##Name##ClassInstance() { bindStandard(kStd_##Name, *this); }
// Type and Array together select the accessor macro: Int with Array becomes
// DG_EC_CA_DEFINE_Int_Array, Int with Single becomes DG_EC_CA_DEFINE_Int_Single.
#define DG_EC_CA_PROPERTY(Class, Name, Type, Array, StructClass)                                    \
  DG_EC_CA_DEFINE_##Type##_##Array(Class, Name, StructClass)
#include "elements/DgECInstanceClasses.def"
#undef DG_EC_CA_PROPERTY
#undef DG_EC_CA_CLASS

// ---------------------------------------------------------------------------
// The registry of the standard classes.

namespace
{
struct KeyLess
{
  bool operator()(const OdString& a, const OdString& b) const { return a.compare(b) < 0; }
};
// Written only at module start and stop.
std::map<OdString, int, KeyLess>& registry()
{
  // Kept inside a function so that the map exists on first use, whatever order static objects are
  // initialised in.
  static std::map<OdString, int, KeyLess> map;
  return map;
}
} // namespace

// The listed class names are C++ identifiers and hold no space, so the first space in their keys
// ends the class name and two different pairs cannot share a key.
OdString odDgStandardECClassKey(const OdString& className, const OdString& schemaName)
{
  OdString key = className;
  key += OdString(" ");
  key += schemaName;
  return key;
}

void odDgRegisterStandardECClass(const OdString& className, const OdString& schemaName)
{
  auto& map = registry();
  const OdString key = odDgStandardECClassKey(className, schemaName);
  if (map.find(key) == map.end())
  {
    // The index is the number of pairs filed so far: the fourth new pair gets 3. A pair filed
    // again keeps its first index and uses up none.
    const int index = static_cast<int>(map.size());
    map.emplace(key, index);
  }
}

void odDgRegisterStandardECClasses()
{
  // Indexes agree with StandardIndex only when the registry is empty at this point and the pairs
  // in the list are distinct. odDgCreateStandardECClassInstance uses the found index on kMakers,
  // so any other class must be registered afterwards.
  for (int i = 0; i < kStdCount; ++i)
    odDgRegisterStandardECClass(OdString(kClassNames[i]), OdString(kSchemas[kSchemaOf[i]].name));
}

void odDgClearStandardECClassRegistry()
{
  // From here on, name lookups in the registry answer -1 and odDgCreateECClassInstance makes
  // generic instances.
  registry().clear();
}

OdUInt32 odDgStandardECClassRegistrySize()
{
  return static_cast<OdUInt32>(registry().size());
}

int odDgFindStandardECClassIndex(const OdString& className, const OdString& schemaName)
{
  const auto& map = registry();
  // The exact spelling is tried first, so the scan over the schemas runs only for names that are
  // not filed as written.
  auto it = map.find(odDgStandardECClassKey(className, schemaName));
  if (it != map.end())
    return it->second;
  // Another first word names the schema filed under its full name.
  for (const OdDgECStandardSchema& s : kSchemas)
    if (s.anyFirstWord && odDgECSchemaNameMatches(schemaName, s))
    {
      // The first schema that matches decides: if the class is not filed under it the answer is
      // -1, and later rows are not tried. For a schema listed as Word_Rest, a request for
      // Other_Rest looks up the key with Word_Rest.
      it = map.find(odDgStandardECClassKey(className, OdString(s.name)));
      return it == map.end() ? -1 : it->second;
    }
  return -1;
}

void odDgRegisterStandardECClass(const OdDgECClassReference& reference)
{
  odDgRegisterStandardECClass(reference.getClassName(), reference.schemaName());
}

// The reference's version is not part of the key, so references to different versions of a schema
// find the same class.
int odDgFindStandardECClass(const OdDgECClassReference& reference)
{
  return odDgFindStandardECClassIndex(reference.getClassName(), reference.schemaName());
}

// The constructor takes class, schema, version, prefix, while setClassReference in bindStandard
// takes schema, prefix, version, class. All are strings, so the compiler does not notice a swap.
#define DG_EC_CA_CLASS(Name, SchemaId)                                                              \
  OdDgECClassReference odDgMake##Name##ClassReference()                                            \
  {                                                                                                \
    const OdDgECStandardSchema& s = kSchemas[SchemaId];                                            \
    return OdDgECClassReference(OdString(#Name), schemaNameOf(kStd_##Name), OdString(s.version),   \
                                OdString(s.prefix));                                               \
  }
#include "elements/DgECInstanceClasses.def"
#undef DG_EC_CA_CLASS

const std::vector<OdDgECPropertyDefinition>& odDgStandardECClassDefinitions(int index)
{
  // One lasting empty list lets the function return a reference for an index out of range as well.
  static const std::vector<OdDgECPropertyDefinition> kNone;
  if (index < 0 || index >= kStdCount)
    return kNone;
  return allDefinitions()[static_cast<std::size_t>(index)];
}

const std::vector<OdDgECStandardSchema>& odDgStandardECSchemaRows()
{
  // These are copies of the rows. The schema pointers in odDgStandardECClasses lead into kSchemas
  // instead, so rows from the two must be compared by name, not by address.
  static const std::vector<OdDgECStandardSchema> rows(std::begin(kSchemas), std::end(kSchemas));
  return rows;
}

OdString odDgStandardECSchemaListedName(const OdDgECStandardSchema& schema)
{
  return OdString(schema.name);
}

const std::vector<OdDgECStandardClass>& odDgStandardECClasses()
{
  // The address of desc is stored and not called, so this table can be built before the classes
  // are initialised.
  static const std::vector<OdDgECStandardClass> classes = {
#define DG_EC_CA_CLASS(Name, SchemaId) {#Name, &kSchemas[SchemaId], &OdDg##Name##ClassInstance::desc},
#include "elements/DgECInstanceClasses.def"
#undef DG_EC_CA_CLASS
  };
  return classes;
}

namespace
{
// Compares without building texts: lookups run once per attribute read.
bool sameText(const OdChar* text, int length, const char* listed)
{
  for (int i = 0; i < length; ++i, ++listed)
    if (*listed == '\0' || text[i] != static_cast<OdChar>(static_cast<unsigned char>(*listed)))
      return false;
  // Both texts must end together: Ab against a listed Abc passes the loop but stops before the c,
  // so it is no match. The cast to unsigned char keeps listed characters above 127 from turning
  // negative.
  return *listed == '\0';
}

// This overload hashes the text asked for, the next one the listed name. Both must keep the same
// start value, multiplier and character widening, or equal names would land in different buckets
// and never be found.
std::size_t nameHash(const OdChar* text, int length)
{
  std::size_t h = 1469598103934665603ull;
  for (int i = 0; i < length; ++i)
    h = (h ^ static_cast<std::size_t>(text[i])) * 1099511628211ull;
  return h;
}

std::size_t nameHash(const char* text)
{
  std::size_t h = 1469598103934665603ull;
  for (; *text; ++text)
    h = (h ^ static_cast<std::size_t>(static_cast<OdChar>(static_cast<unsigned char>(*text)))) * 1099511628211ull;
  return h;
}

// The standard classes by the hash of their class name, each bucket in
// table order so that the first match is the one a scan of the table finds.
const std::unordered_map<std::size_t, std::vector<int>>& standardClassesByName()
{
  // Classes of the same name in different schemas share a bucket, and so can different names with
  // equal hashes; odDgFindStandardECClass therefore compares the texts again.
  static const std::unordered_map<std::size_t, std::vector<int>> byName = [] {
    std::unordered_map<std::size_t, std::vector<int>> made;
    const std::vector<OdDgECStandardClass>& all = odDgStandardECClasses();
    for (std::size_t i = 0; i < all.size(); ++i)
      made[nameHash(all[i].className)].push_back(static_cast<int>(i));
    return made;
  }();
  return byName;
}
} // namespace

bool odDgECSchemaNameMatches(const OdString& schemaName, const OdDgECStandardSchema& schema)
{
  const OdChar* text = schemaName.c_str();
  const int length = schemaName.getLength();
  if (sameText(text, length, schema.name))
    return true;
  // Points at the first underscore of the listed name. It is null when the schema demands its
  // exact name or has no underscore, and then only the full match above counts.
  const char* rest = schema.anyFirstWord ? std::strchr(schema.name, '_') : nullptr;
  if (!rest)
    return false;
  // "Word_Rest": one word without an underscore, then "_Rest"; or "Rest"
  // alone.
  if (sameText(text, length, rest + 1))
    return true;
  // The length of the leading word. With Aa_Bcd listed, rest is _Bcd, 4 long; Xyz_Bcd is 7 long,
  // so word is 3 and the tail matches. For _Bcd the word is empty and the name is refused.
  const int word = length - static_cast<int>(std::strlen(rest));
  if (word <= 0)
    return false;
  if (!sameText(text + word, length - word, rest))
    return false;
  // Keeps the freedom to a single word: X_Y_Bcd also ends in _Bcd, but its leading part X_Y holds
  // an underscore, so it does not match.
  for (int i = 0; i < word; ++i)
    if (text[i] == OdChar('_'))
      return false;
  return text[word] == OdChar('_');
}

bool odDgECSchemaNameMatches(const OdString& schemaName, const char* standardName)
{
  // A listed standard name brings its own row's rule about the first word; a name that is not in
  // the table must match exactly.
  for (const OdDgECStandardSchema& s : kSchemas)
    if (std::strcmp(s.name, standardName) == 0)
      return odDgECSchemaNameMatches(schemaName, s);
  return sameText(schemaName.c_str(), schemaName.getLength(), standardName);
}

// Works on the static tables and not on the registry, so it also answers before registration and
// after clearing. The result points into a table that lasts for the whole run; null means no such
// class.
const OdDgECStandardClass* odDgFindStandardECClass(const OdString& schemaName, const OdString& className)
{
  const auto& byName = standardClassesByName();
  const auto bucket = byName.find(nameHash(className.c_str(), className.getLength()));
  if (bucket == byName.end())
    return nullptr;
  const std::vector<OdDgECStandardClass>& all = odDgStandardECClasses();
  for (const int i : bucket->second)
  {
    const OdDgECStandardClass& c = all[static_cast<std::size_t>(i)];
    if (sameText(className.c_str(), className.getLength(), c.className) &&
        odDgECSchemaNameMatches(schemaName, *c.schema))
      return &c;
  }
  return nullptr;
}

std::shared_ptr<OdDgECClassInstance> odDgCreateStandardECClassInstance(int index, const OdString& schemaName,
                                                                       const OdString& schemaVersion)
{
  // An index past the built-in classes has no factory and gives a null pointer, as does the -1 of
  // a failed lookup.
  if (index < 0 || index >= kStdCount)
    return std::shared_ptr<OdDgECClassInstance>();
  std::shared_ptr<OdDgECClassInstance> made = kMakers[index].make();
  // The constructor has already set the standard version, which stays when the caller has none to
  // give.
  if (!schemaVersion.isEmpty())
    made->m_version = schemaVersion;
  // The name as the file spells it, prefix word included.
  made->m_schema = schemaName;
  // A standard class knows its definitions without any schema of a file:
  // it belongs to no database, and no database's renames or removals
  // reach it.
  return made;
}

// The database is asked only when one is given. A schema it holds takes precedence over a standard
// class of the same name.
std::shared_ptr<OdDgECClassInstance> odDgCreateECClassInstance(const OdString& schemaName,
                                                               const OdString& schemaVersion,
                                                               const OdString& className, OdDgDatabase* db)
{
  // A schema the database holds defines the class itself, so its instance
  // is generic; otherwise the registry decides, as for every other
  // instance made: before the module starts (and after it stops) the
  // instance is generic.
  const int index =
    db && odDgFindECSchemaElement(db, schemaName) ? -1 : odDgFindStandardECClassIndex(className, schemaName);
  if (index >= 0)
    return odDgCreateStandardECClassInstance(index, schemaName, schemaVersion);
  std::shared_ptr<OdDgECClassInstance> made = makeCounted<OdDgECCustomClassInstance>();
  made->bindClass(schemaName, schemaVersion, OdString(), className);
  // Ties the generic instance to its database, so that renames and removals there can reach it.
  // Without a database it stands alone.
  if (db)
  {
    made->m_database = db;
    db->registerECInstance(made.get());
  }
  return made;
}

void odDgRegisterECInstanceClasses(std::vector<std::function<void()>>& undo)
{
  // The base class comes first because the others name it as their parent. The undo steps are
  // appended in the same order, so they have to run from the back, taking the derived classes down
  // before the base.
  registerOne<OdDgECClassInstance>(undo);
  registerOne<OdDgECCustomClassInstance>(undo);
#define DG_EC_CA_CLASS(Name, SchemaId) registerOne<OdDg##Name##ClassInstance>(undo);
#include "elements/DgECInstanceClasses.def"
#undef DG_EC_CA_CLASS
  // Filled last, emptied first.
  odDgRegisterStandardECClasses();
  // Builds the hash table now instead of during the first lookup; the result is not needed here.
  // The undo step below empties the registry and leaves this table in place.
  standardClassesByName();
  undo.push_back([] { odDgClearStandardECClassRegistry(); });
}
