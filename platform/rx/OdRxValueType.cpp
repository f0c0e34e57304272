#include "OdRxValueType.h"

#include <cstdio>
#include <new>

#include "OdRxDictionary.h"

namespace
{
[[noreturn]] void throwEmptyInstance()
{
  throw OdError("Empty value instance");
}

// Storage for an owned non-blittable instance, or for a plain instance too
// large to sit inside the value (none of the platform's are).
void* allocateInstance(const OdRxValueType& type)
{
  return ::operator new(type.size() ? type.size() : 1);
}
} // namespace

// ---------------------------------------------------------------------------
// OdRxValueType

OdRxValueType::OdRxValueType(const OdString& name, unsigned size, OdRxMembersConstructorFn memberConstructor,
                             void* userData)
  : m_size(size)
{
  initDerivedClass(name, OdRxObject::desc(), memberConstructor, userData);
}

OdRxValueType::~OdRxValueType() = default;

void OdRxValueType::addRef()
{
  m_refs.fetch_add(1);
}

void OdRxValueType::release()
{
  if (m_refs.fetch_sub(1) == 1)
    delete this;
}

long OdRxValueType::numRefs() const
{
  return static_cast<long>(m_refs.load());
}

void OdRxValueType::constructDefault(void* dest) const
{
  std::memset(dest, 0, m_size);
}

OdRxValue OdRxValueType::createValue() const
{
  if (const IOdRxNonBlittableType* nb = nonBlittable())
  {
    // Made in scratch storage, copied into the value, then undone.
    void* p = allocateInstance(*this);
    try
    {
      constructDefault(p);
    }
    catch (...)
    {
      ::operator delete(p);
      throw;
    }
    struct Scratch
    {
      const IOdRxNonBlittableType* nb;
      void* p;
      ~Scratch()
      {
        nb->destruct(p);
        ::operator delete(p);
      }
    } scratch{nb, p};
    return OdRxValue(*this, p);
  }
  unsigned char buf[OdRxValue::kInlineSize] = {};
  constructDefault(buf);
  return OdRxValue(*this, buf);
}

void odrxReleaseValueType(OdRxValueType* type)
{
  if (!type)
    return;
  // The dictionary's reference goes with the entry; the maker's with the
  // release. A client still holding the type keeps it alive, unnamed.
  OdRxDictionaryPtr dict = odrxClassDictionary();
  const OdString name = type->name();
  if (dict->getAt(name).get() == type)
    dict->remove(name);
  type->release();
}

// ---------------------------------------------------------------------------
// OdRxValue

OdRxValue::OdRxValue()
  : m_type(&OdRxValueType::Desc<void>::value())
{
  m_ptr = nullptr;
}

OdRxValue::OdRxValue(const OdRxValueType& type, const void* instance)
  : m_type(&type)
{
  m_ptr = nullptr;
  m_pointer = type.nonBlittable() || type.size() > kInlineSize;
  if (const IOdRxNonBlittableType* nb = type.nonBlittable())
  {
    if (!instance)
      return;
    void* p = allocateInstance(type);
    try
    {
      nb->construct(p, instance);
    }
    catch (...)
    {
      ::operator delete(p);
      throw;
    }
    m_ptr = p;
    m_owned = true;
    const_cast<OdRxValueType&>(type).addRef();
    return;
  }
  if (type.size() > kInlineSize)
  {
    void* p = allocateInstance(type);
    if (instance)
      std::memcpy(p, instance, type.size());
    else
      std::memset(p, 0, type.size());
    m_ptr = p;
    m_owned = true;
    const_cast<OdRxValueType&>(type).addRef();
    return;
  }
  std::memset(m_inline, 0, kInlineSize);
  if (instance)
    std::memcpy(m_inline, instance, type.size());
}

OdRxValue::OdRxValue(const OdRxValue& other)
  : m_type(other.m_type)
{
  m_ptr = nullptr;
  copyFrom(other);
}

OdRxValue& OdRxValue::operator=(const OdRxValue& other)
{
  if (this != &other)
  {
    // Copied before the old instance goes, so that a failed copy leaves this
    // value as it was.
    OdRxValue copy(other);
    clear();
    m_type = copy.m_type;
    m_owned = copy.m_owned;
    m_pointer = copy.m_pointer;
    std::memcpy(m_inline, copy.m_inline, kInlineSize);
    copy.m_owned = false;
  }
  return *this;
}

OdRxValue::~OdRxValue()
{
  clear();
}

bool OdRxValue::holdsPointer() const
{
  return m_pointer;
}

void OdRxValue::copyFrom(const OdRxValue& other)
{
  m_type = other.m_type;
  m_owned = false;
  m_pointer = other.m_pointer;
  if (!other.holdsPointer())
  {
    std::memcpy(m_inline, other.m_inline, kInlineSize);
    return;
  }
  m_ptr = nullptr;
  if (!other.m_owned)
  {
    // A reference stays a reference: copies reach the same instance.
    m_ptr = other.m_ptr;
    return;
  }
  OdRxValue made(*other.m_type, other.m_ptr);
  m_ptr = made.m_ptr;
  m_owned = made.m_owned;
  made.m_owned = false;
  made.m_ptr = nullptr;
}

void OdRxValue::clear()
{
  if (holdsPointer() && m_owned && m_ptr)
  {
    if (const IOdRxNonBlittableType* nb = m_type->nonBlittable())
      nb->destruct(m_ptr);
    ::operator delete(m_ptr);
    // The type was kept alive for the destruction above.
    const_cast<OdRxValueType*>(m_type)->release();
  }
  m_ptr = nullptr;
  m_owned = false;
  m_pointer = false;
}

OdRxValue OdRxValue::referTo(const OdRxValueType& type, void* instance)
{
  if (!type.nonBlittable() && type.size() <= kInlineSize)
    return OdRxValue(type, instance);
  OdRxValue v;
  v.m_type = &type;
  v.m_ptr = instance;
  v.m_owned = false;
  v.m_pointer = true;
  return v;
}

const OdRxValue& OdRxValue::empty()
{
  static const OdRxValue* const s_empty = new OdRxValue();
  return *s_empty;
}

bool OdRxValue::isEmpty() const
{
  return m_type == &OdRxValueType::Desc<void>::value();
}

const void* OdRxValue::instance() const
{
  return holdsPointer() ? m_ptr : static_cast<const void*>(m_inline);
}

void* OdRxValue::instance()
{
  return holdsPointer() ? m_ptr : static_cast<void*>(m_inline);
}

OdString OdRxValue::toString(int format) const
{
  return m_type->subToString(instance(), static_cast<OdRxValueType::StringFormat>(format));
}

bool OdRxValue::operator==(const OdRxValue& other) const
{
  if (m_type != other.m_type)
    return false;
  return m_type->subEqualTo(instance(), other.instance());
}

// ---------------------------------------------------------------------------
// The platform's own types. Made on first use and kept for the life of the
// process, as the platform's classes are.

namespace
{
class VoidType : public OdRxValueType
{
public:
  VoidType() : OdRxValueType(OdString("void"), 0) {}
  OdString subToString(const void*, StringFormat) const override { return OdString(); }
  bool subEqualTo(const void*, const void*) const override { return true; }
};

template <class T> class NumberType : public OdRxValueTypePOD<T>
{
public:
  NumberType(const char* name, const char* format) : OdRxValueTypePOD<T>(OdString(name)), m_format(format) {}
  OdString subToString(const void* instance, OdRxValueType::StringFormat) const override
  {
    if (!instance)
      throwEmptyInstance();
    char buf[64];
    std::snprintf(buf, sizeof(buf), m_format, *static_cast<const T*>(instance));
    return OdString(buf);
  }
  bool subEqualTo(const void* a, const void* b) const override
  {
    if (!a || !b)
      return a == b;
    return *static_cast<const T*>(a) == *static_cast<const T*>(b);
  }

private:
  const char* m_format;
};

class BoolType : public OdRxValueTypePOD<bool>
{
public:
  BoolType() : OdRxValueTypePOD<bool>(OdString("bool")) {}
  OdString subToString(const void* instance, StringFormat) const override
  {
    if (!instance)
      throwEmptyInstance();
    return OdString(*static_cast<const bool*>(instance) ? "true" : "false");
  }
  bool subEqualTo(const void* a, const void* b) const override
  {
    if (!a || !b)
      return a == b;
    return *static_cast<const bool*>(a) == *static_cast<const bool*>(b);
  }
};

class StringType : public OdRxNonBlittableType<OdString>
{
public:
  StringType() : OdRxNonBlittableType<OdString>(OdString("OdString")) {}
  OdString subToString(const void* instance, StringFormat) const override
  {
    if (!instance)
      throwEmptyInstance();
    return *static_cast<const OdString*>(instance);
  }
  bool subEqualTo(const void* a, const void* b) const override
  {
    if (!a || !b)
      return a == b;
    return *static_cast<const OdString*>(a) == *static_cast<const OdString*>(b);
  }
};

template <class T, class... Args> const OdRxValueType& builtin(Args... args)
{
  return *new T(args...);
}
} // namespace

const OdRxValueType& OdRxValueType::Desc<void>::value()
{
  static const OdRxValueType& s_type = builtin<VoidType>();
  return s_type;
}

const OdRxValueType& OdRxValueType::Desc<bool>::value()
{
  static const OdRxValueType& s_type = builtin<BoolType>();
  return s_type;
}

const OdRxValueType& OdRxValueType::Desc<double>::value()
{
  // Printed as C's %g would drop digits; 17 significant digits read back.
  static const OdRxValueType& s_type = builtin<NumberType<double>>("double", "%.17g");
  return s_type;
}

const OdRxValueType& OdRxValueType::Desc<OdInt32>::value()
{
  static const OdRxValueType& s_type = builtin<NumberType<OdInt32>>("int", "%d");
  return s_type;
}

const OdRxValueType& OdRxValueType::Desc<OdUInt32>::value()
{
  static const OdRxValueType& s_type = builtin<NumberType<OdUInt32>>("unsigned int", "%u");
  return s_type;
}

const OdRxValueType& OdRxValueType::Desc<OdString>::value()
{
  static const OdRxValueType& s_type = builtin<StringType>();
  return s_type;
}

// ---------------------------------------------------------------------------
// Enumerations

RX_DEFINE_BUILTIN_MEMBERS(OdRxEnumTag, OdRxMember, nullptr)

OdRxEnumTagPtr OdRxEnumTag::createObject(const OdString& name, const OdRxValue& value, const OdRxValueType* owner)
{
  OdRxEnumTagPtr tag = OdRxObjectImpl<OdRxEnumTag>::createObject();
  tag->init(name, owner, owner);
  tag->m_value = value;
  return tag;
}

OdString OdRxEnumTypeBase::subToString(const void* instance, StringFormat) const
{
  if (!instance)
    throwEmptyInstance();
  char buf[16];
  std::snprintf(buf, sizeof(buf), "%d", static_cast<int>(*static_cast<const OdInt32*>(instance)));
  return OdString(buf);
}

bool OdRxEnumTypeBase::subEqualTo(const void* a, const void* b) const
{
  if (!a || !b)
    return a == b;
  return *static_cast<const OdInt32*>(a) == *static_cast<const OdInt32*>(b);
}

const OdRxEnumTag& OdRxEnumTypeBase::getAt(int index) const
{
  if (index < 0 || index >= count())
    throw OdError(eInvalidIndex);
  return *m_tags[static_cast<std::size_t>(index)];
}

void OdRxEnumTypeBase::append(const OdString& name, OdInt32 value)
{
  m_tags.push_back(OdRxEnumTag::createObject(name, OdRxValue(*this, &value), this));
}

// ---------------------------------------------------------------------------
// Boxed values

OdRxClass* OdRxBoxedValue::desc()
{
  static OdRxClass* const s_pDesc = ::odrxBuiltinClass("OdRxBoxedValue", OdRxObject::desc(), nullptr);
  return s_pDesc;
}

OdRxClass* OdRxBoxedValue::isA() const
{
  return desc();
}

OdRxObject* OdRxBoxedValue::queryX(const OdRxClass* pClass) const
{
  OdRxObject* pRes = ::odrxQueryXOwn(this, desc(), pClass);
  if (!pRes)
    pRes = OdRxObject::queryX(pClass);
  if (!pRes && m_context)
    pRes = m_context->queryX(pClass);
  return pRes;
}

OdRxBoxedValuePtr OdRxBoxedValue::cast(const OdRxObject* pObj)
{
  if (!pObj)
    return OdRxBoxedValuePtr();
  return OdRxBoxedValuePtr(static_cast<OdRxBoxedValue*>(pObj->queryX(desc())), kOdRxAttach);
}

OdRxBoxedValuePtr OdRxBoxedValue::newBoxedValue(const OdRxValue& value, OdRxObject* context)
{
  OdRxBoxedValuePtr box = OdRxObjectImpl<OdRxBoxedValue>::createObject();
  box->m_value = value;
  box->m_context = context;
  return box;
}
