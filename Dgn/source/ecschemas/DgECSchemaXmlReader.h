// The model of an EC schema document: the schema's own fields, the schemas
// it refers to, its custom attributes and its classes and relationship
// classes. Read from the document's processed-XML tree and written back to
// one. What the root holds that the model does not read (unknown
// attributes and elements, a second "ECCustomAttributes" block, text,
// references and classes it does not take) is kept and written back after
// what the model writes itself.
#pragma once

#include "ec/DgECClass.h"
#include "ec/DgECReferences.h"
#include "xml/DgProcessedXml.h"

class OdDgDatabase;

// The default of "xmlns" when an EC schema's root does not name its
// namespace, and the namespace of a schema element made here: the EC XML
// 2.0 namespace, whose path is fixed and whose host is our setting (the
// same text as kOdDgECXmlNamespace).
extern const OdChar* const kOdDgECXml2Namespace;
// The namespace of an item type library or custom schema container made
// here (one read keeps its own): the namespace's path is fixed, its host is
// our setting.
extern const OdChar* const kOdDgECXmlNamespace;

// The schema's own attributes on an "ECSchema" root. Names, label and
// prefix as the document gives them (not encoded again).
struct OdDgECSchemaHeader
{
  OdString schemaName;
  OdString displayLabel;
  OdString description;
  OdString version;
  OdString namespacePrefix;
  OdString xmlNamespace;
  OdString ecNamespace;
  bool hasEcNamespace = false;
};

// How a reader wants the header. The schema model writes the attributes
// itself and takes them out of the root; the item type libraries keep the
// root as read.
// Either reads attributes only: an element child of one of these names is
// content and stays.
struct OdDgECSchemaHeaderForm
{
  bool take = false;
  // "xmlns" of a root without one.
  const OdChar* xmlNamespace = L"";
  // "nameSpacePrefix" of a root without one: the display label, else empty.
  bool prefixFromLabel = false;
};
// A root without "version" is "01.00"; without "xmlns:ec" its
// `hasEcNamespace` is false and `ecNamespace` empty.
OdDgECSchemaHeader odDgReadECSchemaHeader(OdDgProcessedXmlItemList& root, const OdDgECSchemaHeaderForm& form);

// The text of the attribute `name` of an element: `fallback` when the
// element has none (an element child of that name is content, not the
// attribute).
OdString odDgECAttributeText(const OdDgProcessedXmlItemList& element, const OdChar* name, const OdString& fallback);

class OdDgECSchemaXmlModel : public OdDgECDefinitionOwner, public OdDgECCustomAttributeHolder, public OdDgECSchemaHeader
{
public:
  OdDgECSchemaXmlModel() = default;
  OdDgECSchemaXmlModel(const OdDgECSchemaXmlModel&) = delete;
  OdDgECSchemaXmlModel& operator=(const OdDgECSchemaXmlModel&) = delete;

  OdDgECSchemaReferenceArray references;
  OdDgECClassList classes;

  // Parses the text and reads its root. False, with nothing changed, when
  // the text does not parse or its root has no name. Classes already held
  // stay: a class of a name already present is not taken, nor one without
  // a name, nor a reference without a name or of a name or prefix already
  // listed; the document keeps them and they are written back. The
  // references are replaced.
  bool readXmlText(const OdString& text, OdDgDatabase* database);
  // As readXmlText, from a root already parsed (its items are taken).
  bool readRoot(OdDgProcessedXmlItemList& root, OdDgDatabase* database);
  // Takes the "ECClass" and "ECRelationshipClass" elements of the root, in
  // order, as classes of the schema read against its references (for the
  // database given); the other items and the classes not taken (without a
  // name, or of a name held already) join what the document keeps.
  void readECSchemaClasses(OdDgProcessedXmlItemList& root, OdDgDatabase* database);
  // The root the model writes: attributes, references, custom
  // attributes, classes, then what was kept.
  OdDgProcessedXmlItemList writeRoot() const;
  // The references written: the model's own, then every schema that a
  // custom attribute or class names and that is not listed yet (the
  // schema itself excepted).
  OdDgECSchemaReferenceArray writtenReferences() const;
  // The document: the XML declaration, a line feed, the root.
  OdString writeXmlText() const;

  // The schema as classes of it name it.
  OdDgECSchemaReference getSchemaReference() const;
  const OdDgProcessedXmlItemList& keptItems() const { return m_keptItems; }
  // The custom-attribute elements that gave no instance (a second one of a
  // class, texts).
  const OdDgProcessedXmlItemList& unreadCustomAttributes() const { return customAttributeExtras(); }

  // The model has no element to open for write; changes of its classes
  // and attributes are seen when it is written.
  void prepareForChange() override {}
  void renamePropertyValues(const OdDgECClassReference&, const OdString&, const OdString&) override {}
  void convertPropertyValues(const OdDgECClassReference&, const OdString&) override {}

protected:
  void announceChange() override {}
  OdDgECSchemaReference containerSchema() const override { return getSchemaReference(); }
};

// A class or relationship class taken in by a schema: the schema's
// reference (its name, version and prefix) and the schema as its owner.
// Null, and any other object, is left alone.
void odDgAttachECClassToSchema(OdRxObject* item, OdDgECSchemaXmlModel* schema);

// One "ECSchemaReference" element: "name" (encoded), "version"
// (`versionDefault` when absent) and "prefix" (encoded).
OdDgECSchemaReference readECSchemaReference(const OdDgProcessedXmlItemList& element,
                                            const OdChar* versionDefault = L"01.00");
// Appends the "ECSchemaReference" element of `reference` to `parent`:
// name, version as held, prefix.
void writeECSchemaReference(OdDgProcessedXmlItemList& parent, const OdDgECSchemaReference& reference);
// The property type of a "typeName" text: a primitive type's code, or 0
// with `structClass` set to the class the text names (odDgResolveECClassName).
OdDgECPropertyType odDgParseECTypeName(const OdString& text, const OdDgECSchemaReferenceArray& references,
                                       const OdDgECSchemaReference& documentSchema, OdDgECClassReference& structClass);
// The standard schema (name, version, prefix) of a namespace prefix,
// compared exactly; the lookup the schema elements install.
bool odDgStandardECSchemaOfPrefix(const OdString& prefix, OdDgECSchemaReference& found);
