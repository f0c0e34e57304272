/*
 * Builds the records behind thrown errors and reads them back. A constructor picks the record kind
 * and fills it once; code() and description() then forward to it, and the accessors of the
 * subclasses cast it back to the kind their constructor made. The subclasses add no data members,
 * so all they know sits in the record. Texts are composed on each call, which lets a class name
 * depend on the resolver installed at that moment. That resolver pointer is the one piece of
 * mutable state shared between errors.
 */
#include "OdError.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>

#include "OdRxClass.h"

OdErrorRecord::~OdErrorRecord() = default;

namespace
{
// A code with the table's description, or with a text of its own.
class CodeContext : public OdErrorRecord
{
public:
  CodeContext(OdResult code, const OdString& text, bool hasText) : m_code(code), m_text(text), m_hasText(hasText) {}
  OdResult code() const override { return m_code; }
  OdString description() const override { return m_hasText ? m_text : OdString(odResultDescription(m_code)); }

private:
  OdResult m_code;
  OdString m_text;
  // Kept apart from the text, so that an empty text given by the caller stays empty instead of
  // falling back to the table's description.
  bool m_hasText;
};

std::atomic<OdRxClassNameResolver> g_classNameResolver{nullptr};

// Names a class for a description. Null is handled before the resolver is called, so a resolver
// never receives a null class.
OdString className(const OdRxClass* cls)
{
  // The acquire pairs with the release store in odrxSetClassNameResolver: a thread that sees the
  // pointer also sees whatever the installing thread wrote before it.
  OdRxClassNameResolver resolve = g_classNameResolver.load(std::memory_order_acquire);
  if (!cls)
    return OdString(L"(null)");
  if (!resolve)
    return OdString(L"(unknown)");
  return resolve(cls);
}

// Holds a reference on both descriptors: an error is often described after
// the stack that threw it has unwound, and by then a module stop may have
// deleted the classes; the error must not read a freed descriptor.
class NotThatKindOfClassContext : public OdErrorRecord
{
public:
  NotThatKindOfClassContext(const OdRxClass* from, const OdRxClass* to) : m_from(from), m_to(to)
  {
    hold(m_from);
    hold(m_to);
  }
  ~NotThatKindOfClassContext() override
  {
    drop(m_from);
    drop(m_to);
  }
  // A memberwise copy would add no references, yet its destructor would drop two, so copying is
  // ruled out; errors share the record through shared_ptr instead.
  NotThatKindOfClassContext(const NotThatKindOfClassContext&) = delete;
  NotThatKindOfClassContext& operator=(const NotThatKindOfClassContext&) = delete;

  OdResult code() const override { return eNotThatKindOfClass; }
  OdString description() const override
  {
    return OdString(L"Object of class ") + className(m_from) + L" can't be cast to " + className(m_to) + L".";
  }
  const OdRxClass* m_from;
  const OdRxClass* m_to;

private:
  // Null classes are legal here and in drop, which must skip exactly what hold skipped to keep the
  // counts balanced. The const_cast is there because counting references changes the descriptor.
  static void hold(const OdRxClass* cls)
  {
    if (cls)
      const_cast<OdRxClass*>(cls)->addRef();
  }
  static void drop(const OdRxClass* cls)
  {
    if (cls)
      const_cast<OdRxClass*>(cls)->release();
  }
};

class FileContext : public OdErrorRecord
{
public:
  FileContext(OdResult code, const OdString& fileName) : m_code(code), m_fileName(fileName) {}
  OdResult code() const override { return m_code; }
  OdString description() const override
  {
    return OdString(odResultDescription(m_code)) + L": \"" + m_fileName + L"\"";
  }
  OdResult m_code;
  OdString m_fileName;
};

class WithIdContext : public OdErrorRecord
{
public:
  WithIdContext(OdResult code, OdUInt64 id, const OdString& cls) : m_code(code), m_id(id), m_className(cls) {}
  OdResult code() const override { return m_code; }
  OdString description() const override
  {
    OdString text(odResultDescription(m_code));
    OdString idText;
    // Upper-case hexadecimal without a prefix: id 42 with class name "Foo" appends " (object 2A,
    // class Foo)", and with an empty class name " (object 2A)". The cast makes the argument match
    // %llX whatever type OdUInt64 is.
    idText.format(L" (object %llX", (unsigned long long)m_id);
    text += idText;
    if (!m_className.isEmpty())
      text += OdString(L", class ") + m_className;
    text += L')';
    return text;
  }
  OdResult m_code;
  OdUInt64 m_id;
  OdString m_className;
};

std::shared_ptr<const OdErrorRecord> codeContext(OdResult code)
{
  return std::make_shared<CodeContext>(code, OdString(), false);
}

// The cast is unchecked, so C must be the record type that the subclass's constructor passes to
// OdError; change the two together.
template <class C> const C* contextAs(const OdError& e)
{
  // Each subclass constructs its own context kind, so the cast cannot fail
  // for an object of that subclass; copies sliced to OdError keep it too.
  return static_cast<const C*>(e.context());
}
} // namespace

void odrxSetClassNameResolver(OdRxClassNameResolver resolver)
{
  g_classNameResolver.store(resolver, std::memory_order_release);
}

OdError::OdError(OdResult code) : m_context(codeContext(code)) {}

OdError::OdError(OdResult code, const OdString& description)
  : m_context(std::make_shared<CodeContext>(code, description, true))
{
}

OdError::OdError(const OdString& description) : OdError(eExtendedError, description) {}

OdError::OdError(const char* description) : OdError(eExtendedError, OdString(description)) {}

// The cause is copied to the heap because the caught original may die with its handler. The copy
// is a plain OdError: its code, text and own chain survive, but a dynamic_cast of previousError()
// to a subclass gives null.
OdError::OdError(const OdString& description, const OdError& previous)
  : m_context(std::make_shared<CodeContext>(eExtendedError, description, true)),
    m_previous(std::make_shared<OdError>(previous))
{
}

OdError::OdError(OdResult code, const OdError& previous)
  : m_context(codeContext(code)), m_previous(std::make_shared<OdError>(previous))
{
}

// A null context becomes a plain eExtendedError record, so m_context is never null and code() and
// description() can dereference it without a test.
OdError::OdError(std::shared_ptr<const OdErrorRecord> context, std::shared_ptr<const OdError> previous)
  : m_context(context ? std::move(context) : codeContext(eExtendedError)), m_previous(std::move(previous))
{
}

OdError::~OdError() = default;

OdResult OdError::code() const { return m_context->code(); }

OdString OdError::description() const { return m_context->description(); }

OdError_NotThatKindOfClass::OdError_NotThatKindOfClass(const OdRxClass* objectClass, const OdRxClass* askedClass)
  : OdError(std::make_shared<NotThatKindOfClassContext>(objectClass, askedClass))
{
}

// The pointer is borrowed: the record holds the reference, so it is good only while this error or
// a copy of it lives, unless the caller adds a reference.
const OdRxClass* OdError_NotThatKindOfClass::fromClass() const
{
  return contextAs<NotThatKindOfClassContext>(*this)->m_from;
}

const OdRxClass* OdError_NotThatKindOfClass::toClass() const
{
  return contextAs<NotThatKindOfClassContext>(*this)->m_to;
}

OdError_InvalidIndex::OdError_InvalidIndex() : OdError(eInvalidIndex) {}

OdError_FileNotFound::OdError_FileNotFound(const OdString& fileName)
  : OdError(std::make_shared<FileContext>(eFileNotFound, fileName))
{
}

OdString OdError_FileNotFound::fileName() const { return contextAs<FileContext>(*this)->m_fileName; }

OdError_FileException::OdError_FileException(OdResult code, const OdString& fileName)
  : OdError(std::make_shared<FileContext>(code, fileName))
{
}

OdString OdError_FileException::fileName() const { return contextAs<FileContext>(*this)->m_fileName; }

OdError_WithId::OdError_WithId(OdResult code, OdUInt64 id, const OdString& className)
  : OdError(std::make_shared<WithIdContext>(code, id, className))
{
}

OdUInt64 OdError_WithId::id() const { return contextAs<WithIdContext>(*this)->m_id; }

OdString OdError_WithId::className() const { return contextAs<WithIdContext>(*this)->m_className; }

OdError_InvalidVariantType::OdError_InvalidVariantType()
  : OdError(eInvalidInput, OdString(L"Invalid variant type"))
{
}

void odThrowIfFailed(OdResult code)
{
  if (code != eOk)
    throw OdError(code);
}
