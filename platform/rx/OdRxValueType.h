// Typed values for generic property code: OdRxValue holds one value of any
// described type; OdRxValueType describes a type (name, size, text form,
// equality, default value, members, attributes) and is a run-time class, so
// it sits in the class dictionary under its name from construction until it
// is removed.
//
// Kinds of type:
//   OdRxValueTypePOD<T>        plain bytes, copied as such, held inside the value
//   OdRxNonBlittableType<T>    objects with constructors; a value holds a pointer
//                              to an instance, its own or one it refers to
//   OdRxEnumType<T>            32-bit enumerations with their named tags
// A type that names objects (an id) offers IOdRxReferenceType to open them.
//
// Two values have the same type when their OdRxValueType objects are the
// same object; OdRxValueType::Desc<T>::value() gives the one of a C++ type.
// A value that owns an instance on the heap keeps its type alive, so that
// the instance can still be destroyed after the type's maker let it go;
// plain values held inline do not (a type's enumeration tags hold values of
// it, and a reference would never let the type go).
#ifndef OD_RX_VALUE_TYPE_H
#define OD_RX_VALUE_TYPE_H

#include <atomic>
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

#include "OdError.h"
#include "OdPlatformTypes.h"
#include "OdRxAttribute.h"
#include "OdRxClass.h"
#include "OdRxMember.h"
#include "OdRxObject.h"
#include "OdRxObjectImpl.h"
#include "OdSmartPtr.h"
#include "OdString.h"

class OdRxValueType;
class IOdRxNonBlittableType;
class IOdRxEnumeration;
class IOdRxReferenceType;

class OdRxValue
{
public:
  // Values up to this size are held inside the value.
  static constexpr std::size_t kInlineSize = 24;

  // The empty value (its type is Desc<void>).
  OdRxValue();
  // A copy of the instance of `type` at `instance` (null: a non-blittable
  // value without an instance; for a plain type, zero bytes).
  OdRxValue(const OdRxValueType& type, const void* instance);
  OdRxValue(const OdRxValue& other);
  OdRxValue& operator=(const OdRxValue& other);
  ~OdRxValue();

  template <class T> explicit OdRxValue(const T& v);

  // A value of a non-blittable type that refers to an instance owned
  // elsewhere: writes through it reach that instance. For a plain type the
  // bytes are copied.
  static OdRxValue referTo(const OdRxValueType& type, void* instance);
  static const OdRxValue& empty();

  const OdRxValueType& type() const { return *m_type; }
  bool isEmpty() const;
  // The held instance; null for a non-blittable value without one.
  const void* instance() const;
  void* instance();

  // The type's text of the value; `format` is the type's to interpret.
  OdString toString(int format = 0) const;
  // Same type object and the type's equality. Two empty values are equal.
  bool operator==(const OdRxValue& other) const;
  bool operator!=(const OdRxValue& other) const { return !(*this == other); }

private:
  void clear();
  void copyFrom(const OdRxValue& other);
  bool holdsPointer() const;

  const OdRxValueType* m_type;
  union
  {
    alignas(std::max_align_t) unsigned char m_inline[kInlineSize];
    void* m_ptr;
  };
  bool m_owned = false;
  // Whether the instance is held through m_ptr; kept here so that dropping
  // a plain value never asks its type (which may be gone by then).
  bool m_pointer = false;
};

// The instance of a value of type T, or null when the value is of another
// type or holds no instance.
template <class T> T* rxvalue_cast(OdRxValue* value);
template <class T> const T* rxvalue_cast(const OdRxValue* value);

// Copying of non-blittable instances in raw storage.
class IOdRxNonBlittableType
{
public:
  virtual void construct(void* dest, const void* source) const = 0;
  virtual void assign(void* dest, const void* source) const = 0;
  virtual void destruct(const void* instance) const = 0;

protected:
  ~IOdRxNonBlittableType() = default;
};

class IOdRxEnumeration
{
public:
  virtual int count() const = 0;
  // OdError(eInvalidIndex) at or beyond count.
  virtual const class OdRxEnumTag& getAt(int index) const = 0;

protected:
  ~IOdRxEnumeration() = default;
};

class IOdRxReferenceType
{
public:
  enum OpenMode
  {
    kForRead = 0,
    kForWrite = 1
  };
  // The object a value names, opened; null when it does not open.
  virtual OdRxObjectPtr dereference(const OdRxValue& value, OpenMode mode) const = 0;

protected:
  ~IOdRxReferenceType() = default;
};

class OdRxValueType : public OdRxClass
{
public:
  // Desc<T>::value(): the type object of T. Specialised per type; the
  // platform gives void, bool, double, OdInt32, OdUInt32 and OdString.
  template <class T> struct Desc
  {
    static const OdRxValueType& value();
  };

  // Text forms a type may offer; types are free to ignore the choice.
  enum StringFormat
  {
    kStringFormatGlobal = 0,
    kStringFormatLocal = 1
  };

  ~OdRxValueType() override;

  // A type counts its own references (it is made with plain new, holding
  // the maker's one), because its constructor already hands one to the
  // class dictionary, before any wrapper around it would exist.
  void addRef() final;
  void release() final;
  long numRefs() const final;

  // Bytes of one instance.
  unsigned size() const { return m_size; }

  virtual const IOdRxNonBlittableType* nonBlittable() const { return nullptr; }
  virtual const IOdRxEnumeration* enumeration() const { return nullptr; }
  virtual const IOdRxReferenceType* reference() const { return nullptr; }

  // A value of the type holding its default instance.
  virtual OdRxValue createValue() const;
  // Text of an instance. The platform's types raise OdError("Empty value
  // instance") for a null instance.
  virtual OdString subToString(const void* instance, StringFormat format) const = 0;
  virtual bool subEqualTo(const void* a, const void* b) const = 0;

  // The members that generic code reads on values of the type (null when
  // it has none).
  OdRxMemberCollection* members() const { return OdRxClass::members(); }
  const OdRxAttributeCollection& attributes() const { return m_attributes; }
  OdRxAttributeCollection& attributes() { return m_attributes; }

protected:
  // Enters the type in the class dictionary under `name` (parent
  // OdRxObject); OdError(eExtendedError) when the name is taken.
  OdRxValueType(const OdString& name, unsigned size, OdRxMembersConstructorFn memberConstructor = nullptr,
                void* userData = nullptr);

  // Fills raw storage of size() bytes with the default instance.
  virtual void constructDefault(void* dest) const;

private:
  friend class OdRxValue;
  std::atomic<OdInt32> m_refs{1};
  unsigned m_size;
  OdRxAttributeCollection m_attributes;
};

// Removes a value type from the class dictionary and gives up
// the reference its maker holds: the removal step of a type made on first
// use. Null is ignored.
void odrxReleaseValueType(OdRxValueType* type);

// Plain types: bytes copied, equality by the bytes unless overridden.
template <class T> class OdRxValueTypePOD : public OdRxValueType
{
  static_assert(std::is_trivially_copyable<T>::value, "a plain value type holds trivially copyable values");
  static_assert(sizeof(T) <= OdRxValue::kInlineSize, "a plain value type fits inside a value");

public:
  OdRxValueTypePOD(const OdString& name, OdRxMembersConstructorFn memberConstructor = nullptr, void* userData = nullptr)
    : OdRxValueType(name, sizeof(T), memberConstructor, userData)
  {
  }
  bool subEqualTo(const void* a, const void* b) const override
  {
    if (!a || !b)
      return a == b;
    return std::memcmp(a, b, sizeof(T)) == 0;
  }
};

// Types whose instances need their constructors.
template <class T> class OdRxNonBlittableType : public OdRxValueType
{
public:
  class NonBlittable : public IOdRxNonBlittableType
  {
  public:
    void construct(void* dest, const void* source) const override { ::new (dest) T(*static_cast<const T*>(source)); }
    void assign(void* dest, const void* source) const override { *static_cast<T*>(dest) = *static_cast<const T*>(source); }
    void destruct(const void* instance) const override { static_cast<const T*>(instance)->~T(); }
  };

  OdRxNonBlittableType(const OdString& name, OdRxMembersConstructorFn memberConstructor = nullptr,
                       void* userData = nullptr)
    : OdRxValueType(name, sizeof(T), memberConstructor, userData)
  {
  }
  const IOdRxNonBlittableType* nonBlittable() const override { return &m_nonBlittable; }

protected:
  void constructDefault(void* dest) const override { ::new (dest) T(); }

private:
  NonBlittable m_nonBlittable;
};

// One named value of an enumeration.
class OdRxEnumTag : public OdRxMember
{
  RX_DECLARE_BUILTIN_MEMBERS(OdRxEnumTag)

public:
  // A tag named `name` carrying `value`, listed by `owner`.
  static OdSmartPtr<OdRxEnumTag> createObject(const OdString& name, const OdRxValue& value,
                                              const OdRxValueType* owner);
  const OdRxValue& value() const { return m_value; }

protected:
  OdRxEnumTag() = default;

private:
  OdRxValue m_value;
};
typedef OdSmartPtr<OdRxEnumTag> OdRxEnumTagPtr;

// 32-bit enumerations. Text is the decimal integer whatever the format (a
// tag name would not read back for values between tags); equality compares
// the integers.
class OdRxEnumTypeBase : public OdRxValueType, public IOdRxEnumeration
{
public:
  const IOdRxEnumeration* enumeration() const override { return this; }
  OdString subToString(const void* instance, StringFormat format) const override;
  bool subEqualTo(const void* a, const void* b) const override;

  int count() const override { return static_cast<int>(m_tags.size()); }
  const OdRxEnumTag& getAt(int index) const override;
  // Appends a tag named `name` carrying `value`; the type holds it.
  void append(const OdString& name, OdInt32 value);

protected:
  explicit OdRxEnumTypeBase(const OdString& name) : OdRxValueType(name, sizeof(OdInt32)) {}

private:
  std::vector<OdRxEnumTagPtr> m_tags;
};

template <class T> class OdRxEnumType : public OdRxEnumTypeBase
{
  static_assert(sizeof(T) == sizeof(OdInt32), "enumerations are held as 32-bit integers");

public:
  explicit OdRxEnumType(const OdString& name) : OdRxEnumTypeBase(name) {}
};

// A value as an object, so that properties can act on values as on any
// other object. Asked for a class it is not, it answers what its context
// (the object the value was read from, if any) answers: a member of a value
// can so reach the element that holds it.
class OdRxBoxedValue : public OdRxObject
{
public:
  static OdRxClass* desc();
  OdRxClass* isA() const override;
  OdRxObject* queryX(const OdRxClass* pClass) const override;
  static OdSmartPtr<OdRxBoxedValue> cast(const OdRxObject* pObj);

  static OdSmartPtr<OdRxBoxedValue> newBoxedValue(const OdRxValue& value, OdRxObject* context = nullptr);

  const OdRxValue* value() const { return &m_value; }
  OdRxValue* value() { return &m_value; }
  OdRxObject* context() const { return m_context.get(); }

protected:
  OdRxBoxedValue() = default;

private:
  OdRxValue m_value;
  OdRxObjectPtr m_context;
};
typedef OdSmartPtr<OdRxBoxedValue> OdRxBoxedValuePtr;

// ---------------------------------------------------------------------------

template <class T> OdRxValue::OdRxValue(const T& v) : OdRxValue(OdRxValueType::Desc<T>::value(), &v) {}

template <class T> T* rxvalue_cast(OdRxValue* value)
{
  if (!value || &value->type() != &OdRxValueType::Desc<T>::value())
    return nullptr;
  return static_cast<T*>(value->instance());
}

template <class T> const T* rxvalue_cast(const OdRxValue* value)
{
  if (!value || &value->type() != &OdRxValueType::Desc<T>::value())
    return nullptr;
  return static_cast<const T*>(value->instance());
}

template <> struct OdRxValueType::Desc<void>
{
  static const OdRxValueType& value();
};
template <> struct OdRxValueType::Desc<bool>
{
  static const OdRxValueType& value();
};
template <> struct OdRxValueType::Desc<double>
{
  static const OdRxValueType& value();
};
template <> struct OdRxValueType::Desc<OdInt32>
{
  static const OdRxValueType& value();
};
template <> struct OdRxValueType::Desc<OdUInt32>
{
  static const OdRxValueType& value();
};
template <> struct OdRxValueType::Desc<OdString>
{
  static const OdRxValueType& value();
};

#endif // OD_RX_VALUE_TYPE_H
