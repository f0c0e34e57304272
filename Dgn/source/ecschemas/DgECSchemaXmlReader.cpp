#include "ecschemas/DgECSchemaXmlReader.h"

#include "ec/DgECForms.h"
#include "ecschemas/DgECSchemaElement.h"
#include "elements/DgECInstanceForms.h"
#include "xml/DgECNames.h"

const OdChar* const kOdDgECXml2Namespace = L"urn:schemas:ecxml:2.0";

namespace
{
const OdChar* const kSchemaReference = L"ECSchemaReference";

// Takes the first complex item of that name out of `items`.
bool takeElement(OdDgProcessedXmlItemList& items, const OdChar* name, OdDgProcessedXmlItem& out)
{
  // One pass to find it: indexed access walks the list from its front.
  const OdString wanted(name);
  int found = -1, index = 0;
  items.forEachItem([&](const OdDgProcessedXmlItem& item) {
    if (found < 0 && item.isComplex() && item.getName() == wanted)
      found = index;
    ++index;
  });
  if (found < 0)
    return false;
  out = items.at(static_cast<unsigned>(found));
  items.removeAt(static_cast<unsigned>(found));
  return true;
}

OdString lookUp(const OdDgProcessedXmlItemList& element, const OdChar* name, const OdChar* fallback)
{
  OdDgProcessedXmlItem item;
  return element.getItem(OdString(name), item) && !item.isComplex() ? item.getText() : OdString(fallback);
}
} // namespace

OdDgECSchemaReference readECSchemaReference(const OdDgProcessedXmlItemList& element)
{
  return OdDgECSchemaReference(odDgEncodeECName(lookUp(element, L"name", L"")), lookUp(element, L"version", L"01.00"),
                               odDgEncodeECName(lookUp(element, L"prefix", L"")));
}

OdDgECClassReference odDgClassReferenceFromNamespace(const OdString& className, const OdString& namespaceText,
                                                     const OdDgECSchemaReferenceArray& references)
{
  const int dot = namespaceText.find(L'.');
  OdDgECSchemaReference schema;
  if (dot < 0 || !references.findByName(namespaceText.left(dot), schema))
    return OdDgECClassReference();
  return OdDgECClassReference(odDgEncodeECName(className), schema);
}

OdDgECSchemaReference OdDgECSchemaXmlModel::getSchemaReference() const
{
  // Encoding leaves an encoded name as it is, so the stored texts give
  // the reference the classes name.
  return OdDgECSchemaReference(schemaName, version, namespacePrefix);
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
  schemaName = OdDgECForms::takeText(root, L"schemaName", L"");
  displayLabel = OdDgECForms::takeText(root, L"displayLabel", L"");
  description = OdDgECForms::takeText(root, L"description", L"");
  version = OdDgECForms::takeText(root, L"version", L"01.00");
  namespacePrefix = OdDgECForms::takeText(root, L"nameSpacePrefix", displayLabel.c_str());
  xmlNamespace = OdDgECForms::takeText(root, L"xmlns", kOdDgECXml2Namespace);
  hasEcNamespace = root.hasItem(OdString(L"xmlns:ec"));
  if (hasEcNamespace)
    ecNamespace = OdDgECForms::takeText(root, L"xmlns:ec", L"");

  OdDgProcessedXmlItem reference;
  // A reference without a schema name names nothing: it is not listed.
  while (takeElement(root, kSchemaReference, reference))
  {
    const OdDgECSchemaReference r = readECSchemaReference(reference.childList());
    if (!r.isEmpty())
      references.append(r, false);
  }

  const OdDgECSchemaReference own = getSchemaReference();
  readCustomAttributesXml(root, references, own, database);

  m_keptItems = OdDgProcessedXmlItemList();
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
    OdDgECClassPtr cls = odDgCreateECClass(isRelationship);
    cls->readXml(std::move(item.childList()), references, own, database);
    if (cls->getName().isEmpty() || classes.get(OdDgECItemKey(cls->getName(), OdString())))
      return;
    cls->setOwnerSchema(this);
    cls->setModified(false);
    // The class is new and ours: held as it is, not copied as one another
    // schema owns would be.
    classes.appendRead(cls);
  });
  return true;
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
  {
    const OdDgECSchemaReference r = listed.getAt(i);
    OdDgProcessedXmlItemList element = OdDgProcessedXmlItemList::constructNamed(kSchemaReference);
    OdDgECForms::appendAttribute(element, L"name", r.getSchemaName());
    OdDgECForms::appendAttribute(element, L"version", r.getVersion());
    OdDgECForms::appendAttribute(element, L"prefix", r.getPrefix());
    root.insertAt(OdDgProcessedXmlItem::constructComplex(element), -1);
  }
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
  OdDgECSchemaReferenceArray listed;
  for (unsigned i = 0; i < references.count(); ++i)
    listed.append(references.getAt(i), false);
  const OdDgECSchemaReference own = getSchemaReference();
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
