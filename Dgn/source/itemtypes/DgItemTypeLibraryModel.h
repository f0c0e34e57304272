// The schema document of an item type library or XML custom schema
// container taken apart: the schema's own attributes, its references and
// its classes. What the model does not hold (custom attributes of the
// schema, unknown attributes and children) stays in the root as it was
// read, in its place, and a regenerated document writes it back there.
#pragma once

#include <vector>

#include "ec/DgECReferences.h"
#include "elements/DgItemTypes.h"
#include "itemtypes/DgItemTypeProperty.h"
#include "xml/DgProcessedXml.h"

// The namespace of a schema made here (one read keeps its own): the
// namespace's path is fixed, its host is our setting.
extern const OdChar* const kOdDgECXmlNamespace;

struct OdDgSchemaDocumentParts
{
  OdString schemaName;
  OdString displayLabel;
  OdString description;
  OdString version = OdString(L"01.00");
  OdString namespacePrefix;
  OdString xmlNamespace = OdString(kOdDgECXmlNamespace);
  OdString ecNamespace = OdString(kOdDgECXmlNamespace);
  std::vector<OdDgECSchemaReference> references;
  // The root as read, without the classes (taken out into `classes`).
  OdDgProcessedXmlItemList root = OdDgProcessedXmlItemList::constructNamed(OdString(L"ECSchema"));
  std::vector<OdDgProcessedXmlItemList> classes;

  // False, the parts unchanged, for a text that does not parse or whose
  // root is not ECSchema.
  bool read(const OdString& text);
  // The document of the parts with the given classes: the root's other
  // content in its order, the references where the first one stood (else
  // at the front of the children), the classes where the first one stood
  // (else at the end). Empty optional attributes are left out unless the
  // document read had them.
  OdString write(const std::vector<OdDgProcessedXmlItemList>& classElements) const;
};

class OdDgSchemaBearing;
// Whether an element holds a record that did not assemble or read (not an
// empty new one): it is written back as it came, never regenerated.
bool odDgIsKeptAsStored(const OdDgSchemaBearing& element);

// The database's key of an item type's class, and the instance value type
// of a property type (a struct class's name: nested instances).
OdDgECClassKey odDgItemTypeRegistryKey(const OdDgECClassReference& reference);
OdDgECPropertyInstance::ValueType odDgItemTypeValueType(OdDgItemTypeProperty::ItemTypeValueType type);
