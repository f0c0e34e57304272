#include "ecschemas/DgECSchemaXmlReader.h"

#include "ec/DgECForms.h"
#include "ec/DgECItemIds.h"
#include "ecschemas/DgECSchemaElement.h"
#include "elements/DgECInstanceForms.h"
#include "xml/DgECNames.h"

const OdChar* const kOdDgECXml2Namespace = L"http://ecxml.vt2020.invalid/schemas/Bentley.ECXML.2.0";
const OdChar* const kOdDgECXmlNamespace = L"http://ecxml.vt2020.invalid/schemas/Bentley.ECXML.2.0";

namespace
{
const OdChar* const kSchemaReference = L"ECSchemaReference";
} // namespace

OdString odDgECAttributeText(const OdDgProcessedXmlItemList& element, const OdChar* name, const OdString& fallback)
{
  OdDgProcessedXmlItem item;
  const OdDgProcessedXmlItem& found = OdDgProcessedXmlItemList::getItemOrDefault(item, element, name, fallback);
  return found.isComplex() ? fallback : found.getText();
}

OdDgECSchemaHeader odDgReadECSchemaHeader(OdDgProcessedXmlItemList& root, const OdDgECSchemaHeaderForm& form)
{
  // The index of the first attribute of that name, -1 for none: an element
  // child of the same name is content the model keeps and writes back, not
  // the attribute.
  // The walk stops there: the root holds every class after its attributes.
  auto find = [&root](const OdChar* name, OdString& text) {
    int index = 0;
    const bool found = root.findItem([&](const OdDgProcessedXmlItem& item) {
      if (!item.isComplex() && item.hasName(name))
      {
        text = item.getText();
        return true;
      }
      ++index;
      return false;
    });
    return found ? index : -1;
  };
  auto read = [&](const OdChar* name, const OdChar* fallback) {
    OdString text(fallback);
    const int at = find(name, text);
    if (form.take && at >= 0)
      root.removeAt(static_cast<unsigned>(at));
    return text;
  };
  OdDgECSchemaHeader h;
  h.schemaName = read(L"schemaName", L"");
  h.displayLabel = read(L"displayLabel", L"");
  h.description = read(L"description", L"");
  h.version = read(L"version", L"01.00");
  h.namespacePrefix = read(L"nameSpacePrefix", form.prefixFromLabel ? h.displayLabel.c_str() : L"");
  h.xmlNamespace = read(L"xmlns", form.xmlNamespace);
  OdString ec;
  h.hasEcNamespace = find(L"xmlns:ec", ec) >= 0;
  if (h.hasEcNamespace)
    h.ecNamespace = read(L"xmlns:ec", L"");
  return h;
}

OdDgECSchemaReference readECSchemaReference(const OdDgProcessedXmlItemList& element, const OdChar* versionDefault)
{
  // The reference encodes its name and prefix.
  return OdDgECSchemaReference(odDgECAttributeText(element, L"name", OdString()),
                               odDgECAttributeText(element, L"version", versionDefault),
                               odDgECAttributeText(element, L"prefix", OdString()));
}

void writeECSchemaReference(OdDgProcessedXmlItemList& parent, const OdDgECSchemaReference& reference)
{
  OdDgProcessedXmlItemList element = OdDgProcessedXmlItemList::constructNamed(kSchemaReference);
  OdDgECForms::appendAttribute(element, L"name", reference.getSchemaName());
  OdDgECForms::appendAttribute(element, L"version", reference.getVersion());
  OdDgECForms::appendAttribute(element, L"prefix", reference.getPrefix());
  parent.insertAt(OdDgProcessedXmlItem::constructComplex(std::move(element)), -1);
}

OdDgECSchemaReference OdDgECSchemaXmlModel::getSchemaReference() const
{
  // Encoding leaves an encoded name as it is, so the stored texts give
  // the reference the classes name.
  return OdDgECSchemaReference(schemaName, version, namespacePrefix);
}

namespace
{
// `reference` is the schema's own (getSchemaReference); `read`: the class
// was just read with it as its own schema.
void attachClass(OdDgECClass& cls, OdDgECSchemaXmlModel& schema, const OdDgECSchemaReference& reference,
                 bool read = false)
{
  if (read)
    cls.setSchemaReferenceRead(reference);
  else
    cls.setSchemaReference(reference);
  cls.setOwnerSchema(&schema);
  // The id tells a renamed class from a removed and an added one when two
  // states of the schema are compared (an undo, a copy).
  if (cls.getId() == 0)
    cls.setId(odDgNextECItemId());
}
} // namespace

void odDgAttachECClassToSchema(OdRxObject* item, OdDgECSchemaXmlModel* schema)
{
  // A relationship class is a class: one test serves both.
  OdDgECClass* cls = dynamic_cast<OdDgECClass*>(item);
  if (!cls || !schema)
    return;
  attachClass(*cls, *schema, schema->getSchemaReference());
}

bool OdDgECSchemaXmlModel::readXmlText(const OdString& text, OdDgDatabase* database)
{
  OdDgProcessedXmlItemList root;
  parseXmlToItemList(text, root, false);
  return readRoot(root, database);
}

bool OdDgECSchemaXmlModel::readRoot(OdDgProcessedXmlItemList& root, OdDgDatabase* database)
{
  if (root.getName().isEmpty())
    return false;
  const OdDgECSchemaElementLookupScope lookups(database);
  references.clear();
  OdDgECSchemaHeaderForm form;
  form.take = true;
  form.xmlNamespace = kOdDgECXml2Namespace;
  form.prefixFromLabel = true;
  // A root without "xmlns:ec" leaves the namespace held as it was.
  const OdString ecNamespaceHeld = ecNamespace;
  static_cast<OdDgECSchemaHeader&>(*this) = odDgReadECSchemaHeader(root, form);
  if (!hasEcNamespace)
    ecNamespace = ecNamespaceHeld;

  // What the model does not take stays with the document: a reference
  // without a schema name, or one of a name or prefix already listed, is
  // kept as it was written and goes back with it.
  m_keptItems = OdDgProcessedXmlItemList();
  OdDgProcessedXmlItemList reference;
  while (OdDgECForms::takeElement(root, kSchemaReference, reference))
  {
    const OdDgECSchemaReference r = readECSchemaReference(reference);
    if (r.getSchemaName().isEmpty() || !references.append(r, false))
      m_keptItems.insertAt(OdDgProcessedXmlItem::constructComplex(std::move(reference)), -1);
    reference = OdDgProcessedXmlItemList();
  }

  const OdDgECSchemaReference own = getSchemaReference();
  // Most readers of a document ask for its classes, few for the custom
  // attributes of each: those are made when asked for.
  const DeferredReadingScope deferred(references);
  readCustomAttributesXml(root, references, own, database);

  readECSchemaClasses(root, database);
  return true;
}

void OdDgECSchemaXmlModel::readECSchemaClasses(OdDgProcessedXmlItemList& root, OdDgDatabase* database)
{
  const OdDgECSchemaReference own = getSchemaReference();
  const OdString classTag(L"ECClass"), relationshipTag(L"ECRelationshipClass");
  // The root is ours: its elements move into the model, not copied.
  root.forEachItem([&](OdDgProcessedXmlItem& item) {
    const bool isClass = item.isComplex() && item.getName() == classTag;
    const bool isRelationship = item.isComplex() && item.getName() == relationshipTag;
    if (!isClass && !isRelationship)
    {
      m_keptItems.insertAt(std::move(item), -1);
      return;
    }
    // A class without a name, or a second one of a name, is no class of
    // the schema; the document keeps it as read. Judged by the name alone,
    // so that only a class the schema takes is moved into one.
    const OdString name = OdDgECClass::nameInXml(item.childList());
    if (name.isEmpty() || classes.get(OdDgECItemKey(name, OdString())))
    {
      m_keptItems.insertAt(std::move(item), -1);
      return;
    }
    OdDgECClassPtr cls = odDgCreateECClass(isRelationship);
    cls->readXml(std::move(item.childList()), references, own, database);
    // A class made here: attached without a test of its kind, to the
    // reference made once for all of them.
    attachClass(*cls, *this, own, true);
    cls->setModified(false);
    // The class is new and ours: held as it is, not copied as one another
    // schema owns would be.
    classes.appendRead(cls);
  });
}

OdDgProcessedXmlItemList OdDgECSchemaXmlModel::writeRoot() const
{
  OdDgProcessedXmlItemList root = OdDgProcessedXmlItemList::constructNamed(L"ECSchema");
  OdDgECForms::appendAttribute(root, L"schemaName", schemaName);
  if (!displayLabel.isEmpty())
    OdDgECForms::appendAttribute(root, L"displayLabel", displayLabel);
  if (!description.isEmpty())
    OdDgECForms::appendAttribute(root, L"description", description);
  OdDgECForms::appendAttribute(root, L"version", version.isEmpty() ? OdString(L"01.00") : version);
  OdDgECForms::appendAttribute(root, L"nameSpacePrefix",
                               !namespacePrefix.isEmpty() ? namespacePrefix
                               : !displayLabel.isEmpty()  ? displayLabel
                                                          : schemaName);
  OdDgECForms::appendAttribute(root, L"xmlns", xmlNamespace);
  if (hasEcNamespace)
    OdDgECForms::appendAttribute(root, L"xmlns:ec", ecNamespace);
  const OdDgECSchemaReferenceArray listed = writtenReferences();
  for (unsigned i = 0; i < listed.count(); ++i)
    writeECSchemaReference(root, listed.getAt(i));
  writeCustomAttributesXml(root);
  for (const OdDgECClassPtr& cls : classes.items())
    if (!cls.isNull())
      cls->writeXml(root);
  writeKeptItems(root);
  return root;
}

OdDgECSchemaReferenceArray OdDgECSchemaXmlModel::writtenReferences() const
{
  // Every schema a custom attribute or class names must be listed for the
  // document to read back with the same classes; the schema itself never.
  OdDgECSchemaReferenceArray used;
  for (OdUInt32 i = 0; i < getCustomAttributeCount(); ++i)
    odDgCollectSchemaReferences(getCustomAttributeAt(i), used);
  for (const OdDgECClassPtr& cls : classes.items())
    if (!cls.isNull())
      odDgCollectSchemaReferences(*cls, used);
  const OdDgECSchemaReference own = getSchemaReference();
  OdDgECSchemaReferenceArray listed;
  for (unsigned i = 0; i < references.count(); ++i)
    if (references.getAt(i).getSchemaName() != own.getSchemaName())
      listed.append(references.getAt(i), false);
  OdDgECSchemaReference found;
  for (unsigned i = 0; i < used.count(); ++i)
  {
    const OdDgECSchemaReference r = used.getAt(i);
    if (r.getSchemaName() != own.getSchemaName() && !listed.findByName(r.getSchemaName(), found))
      listed.append(r, false);
  }
  return listed;
}

OdString OdDgECSchemaXmlModel::writeXmlText() const
{
  OdString body;
  writeItemListToXml(body, writeRoot());
  OdString text(L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n");
  text += body;
  return text;
}

OdDgECPropertyType odDgParseECTypeName(const OdString& text, const OdDgECSchemaReferenceArray& references,
                                       const OdDgECSchemaReference& documentSchema, OdDgECClassReference& structClass)
{
  const OdDgECPropertyType type = odDgParseECTypeName(text);
  if (type == kECTypeStruct)
    structClass = odDgResolveECClassName(text, references, documentSchema);
  return type;
}

bool odDgStandardECSchemaOfPrefix(const OdString& prefix, OdDgECSchemaReference& found)
{
  for (const OdDgECSchemaReference& s : odDgStandardECSchemas())
    if (s.getPrefix() == prefix)
    {
      found = s;
      return true;
    }
  return false;
}
