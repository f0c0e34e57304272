// What the PDF and DWF import modules share: their result codes and the
// typed property dictionary through which a caller drives an importer.
//
// Each importer declares its properties once, in a table of names and
// default values; the default's kind is the property's kind. A put must
// bring a value of that kind, except that integer properties take any
// integer kind whose value fits and double properties also take integers.
// Object properties (the database or sink) keep the object itself.
#ifndef OD_IMPORT_PROPERTIES_H
#define OD_IMPORT_PROPERTIES_H

#include <string>
#include <vector>

#include "OdRxDictionary.h"
#include "OdString.h"
#include "OdVariant.h"

// Results of an import run and of loading a document.
enum OdImportResult
{
  kImportSuccess = 0,
  kImportFail = 1,            // nothing usable came out of the file
  kImportBadPassword = 2,     // encrypted, and the password is missing or wrong
  kImportCantOpenFile = 3,    // no such file, or it cannot be read
  kImportBadFile = 4,         // the file is not of the format or is damaged
  kImportDecryptionError = 5, // encrypted by a method the reader does not know
  kImportPageNotFound = 6     // the page or sheet asked for is not in the file
};

// "Success", "Invalid password", ...
const char* odImportResultText(int result);

struct OdImportPropertyDef
{
  const char* name;
  OdVariant defaultValue;
};

class OdImportProperties : public OdRxNamedValueDictionary
{
public:
  // Declares the properties; called once, before any get or put.
  void define(const std::vector<OdImportPropertyDef>& definitions);

  OdRxDictionaryPtr propertyMap() const override;

  // Current values; an unknown name is a programming error (eKeyNotFound).
  const OdVariant& value(const char* name) const;
  bool getBool(const char* name) const { return value(name).getBool(); }
  double getDouble(const char* name) const;
  OdInt64 getInteger(const char* name) const;
  OdString getString(const char* name) const { return value(name).getString(); }
  OdRxObjectPtr getObject(const char* name) const { return value(name).getRxObjectPtr(); }

  // Used by the descriptors.
  OdRxObjectPtr getValue(size_t index) const;
  void putValue(size_t index, OdRxObject* pValue);

private:
  std::vector<std::string> m_names;
  std::vector<OdVariant> m_values;
  OdRxDictionaryPtr m_map;
};

#endif // OD_IMPORT_PROPERTIES_H
