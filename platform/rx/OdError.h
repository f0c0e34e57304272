// OdError: the exception the platform and the DGN library throw. An error
// holds a code, a description and optionally the error that caused it.
// Copies share one immutable context, so an error can be copied, rethrown
// and caught by base class without losing what its subclass recorded.
#pragma once

#include <memory>

#include "OdPlatformTypes.h"
#include "OdResult.h"
#include "OdString.h"

class OdRxClass;

// What an error knows. Subclasses of OdError add contexts of their own; the
// description is computed when asked for.
class OdErrorRecord
{
public:
  virtual ~OdErrorRecord();
  virtual OdResult code() const = 0;
  virtual OdString description() const = 0;
};

class OdError
{
public:
  explicit OdError(OdResult code);
  OdError(OdResult code, const OdString& description);      // code with a text of its own
  explicit OdError(const OdString& description);            // eExtendedError with that text
  explicit OdError(const char* description);                // eExtendedError (UTF-8 text)
  OdError(const OdString& description, const OdError& previous); // eExtendedError caused by `previous`
  OdError(OdResult code, const OdError& previous);
  explicit OdError(std::shared_ptr<const OdErrorRecord> context,
                   std::shared_ptr<const OdError> previous = nullptr);
  OdError(const OdError&) = default;
  OdError& operator=(const OdError&) = default;
  virtual ~OdError();

  OdResult code() const;
  OdString description() const;
  // The error that caused this one, or null; the chain ends in null.
  const OdError* previousError() const { return m_previous.get(); }
  const OdErrorRecord* context() const { return m_context.get(); }

protected:
  std::shared_ptr<const OdErrorRecord> m_context;
  std::shared_ptr<const OdError> m_previous;
};

// A cast of an object to a class it does not belong to. The error (and
// every copy of it) keeps both descriptors alive, so they can be read and
// named after the classes were unregistered.
class OdError_NotThatKindOfClass : public OdError
{
public:
  OdError_NotThatKindOfClass(const OdRxClass* objectClass, const OdRxClass* askedClass);
  const OdRxClass* fromClass() const;                // the object's class (may be null)
  const OdRxClass* toClass() const;                  // the class that was asked for (may be null)
};

// How an OdError_NotThatKindOfClass names its classes. The class layer,
// which sits in this library but above this header, installs the resolver
// once at start-up; until then descriptions leave the names out.
typedef OdString (*OdRxClassNameResolver)(const OdRxClass* cls);
void odrxSetClassNameResolver(OdRxClassNameResolver resolver);

// An index outside the valid range of a container or a text (eInvalidIndex).
class OdError_InvalidIndex : public OdError
{
public:
  OdError_InvalidIndex();
};

// A file (or a named resource) that could not be found or opened (eFileNotFound).
class OdError_FileNotFound : public OdError
{
public:
  explicit OdError_FileNotFound(const OdString& fileName);
  OdString fileName() const;
};

// Any other failure on a named file, with its own code (e.g. eFileAccessErr).
class OdError_FileException : public OdError
{
public:
  OdError_FileException(OdResult code, const OdString& fileName);
  OdString fileName() const;
};

// A failure tied to one object of a database: the code, the object's id
// (its handle value) and the name of its class.
class OdError_WithId : public OdError
{
public:
  OdError_WithId(OdResult code, OdUInt64 id, const OdString& className = OdString());
  OdUInt64 id() const;
  OdString className() const;
};

// A value of the wrong type put into a typed property (eInvalidInput).
class OdError_InvalidVariantType : public OdError
{
public:
  OdError_InvalidVariantType();
};

// A long operation stopped at the user's request. Not a failure, so no
// OdError: code that skips what fails to draw lets it pass.
class OdEdCancel
{
public:
  virtual ~OdEdCancel() = default;
};

// Throws OdError(code) unless code is eOk; for callers that hold a result
// and must pass it on as an exception.
void odThrowIfFailed(OdResult code);
