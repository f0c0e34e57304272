/*
 * Takes an ECSchema document apart into header fields, references, classes and a root that keeps
 * everything else, and puts such parts together again as XML. The root works as the template for
 * writing: whatever the parts do not hold is copied from it in its order, with markers showing
 * where references and classes go. The same parts also pass through a binary form for undo images
 * and copies, where counts and entries must be read in the order they were written. The holder
 * methods forward changes to item types to the database, and do nothing while the holder is not
 * resident in one.
 */
#include "itemtypes/DgItemTypeLibraryModel.h"

#include <algorithm>
#include <utility>

#include "OdMemoryStream.h"
#include "database/DgDatabase.h"
#include "ec/DgECForms.h"
#include "elements/DgECInstance.h"
#include "ecschemas/DgSchemaStorage.h"

namespace
{
const OdChar* const kReference = L"ECSchemaReference";
const OdChar* const kClass = L"ECClass";

// An attribute of the same name does not match, because the item must be complex, that is, a child
// element.
bool isElement(const OdDgProcessedXmlItem& item, const OdChar* name)
{
  return item.isComplex() && item.getName() == OdString(name);
}
} // namespace

bool OdDgSchemaDocumentParts::read(const OdString& text)
{
  OdDgProcessedXmlItemList parsed;
  parseXmlToItemList(text, parsed, true);
  if (parsed.getName() != OdString(L"ECSchema"))
    return false;
  // The parts are built aside and moved into place at the end, so a text refused above leaves the
  // held ones unchanged.
  OdDgSchemaDocumentParts p;
  // The root stays as read: what the parts do not hold is written back
  // from it. A root without a prefix is known by its display label, one
  // without a namespace is of the namespace of one made here.
  OdDgECSchemaHeaderForm form;
  form.prefixFromLabel = true;
  form.xmlNamespace = kOdDgECXmlNamespace;
  // Assigns the header base alone, replacing the defaults its constructor set; references, root
  // and classes are filled below.
  static_cast<OdDgECSchemaHeader&>(p) = odDgReadECSchemaHeader(parsed, form);
  if (!p.hasEcNamespace)
    p.ecNamespace = OdString(kOdDgECXmlNamespace);
  // The classes leave the root; the references stay in it as markers of
  // their place and are read from there.
  p.root = OdDgProcessedXmlItemList::constructNamed(parsed.getName());
  p.root.setSecondText(parsed.getSecondText());
  for (unsigned i = 0; i < parsed.size(); ++i)
  {
    // For children reference A, class X, reference B, class Y, the root keeps A, an empty ECClass
    // and B, while the classes become X, Y and the references A, B.
    const OdDgProcessedXmlItem& item = parsed.at(i);
    if (isElement(item, kClass))
    {
      p.classes.push_back(item.childList());
      // A marker keeps the first class's place.
      if (p.classes.size() == 1)
        p.root.insertAt(OdDgProcessedXmlItem::constructComplex(OdDgProcessedXmlItemList::constructNamed(OdString(kClass))), -1);
      continue;
    }
    // A reference is both collected and left in the root. Writing takes the content from the
    // collected list and uses the root's entry for its position alone.
    if (isElement(item, kReference))
      p.references.push_back(readECSchemaReference(item.childList()));
    p.root.insertAt(item, -1);
  }
  *this = std::move(p);
  return true;
}

OdString OdDgSchemaDocumentParts::write(const std::vector<OdDgProcessedXmlItemList>& classElements,
                                        bool emptyLabels) const
{
  OdDgProcessedXmlItemList out = OdDgProcessedXmlItemList::constructNamed(root.getName());
  out.setSecondText(root.getSecondText());
  // An optional value that is empty is skipped unless the root already has the attribute, so an
  // attribute that was read as empty does not vanish.
  auto put = [&](const OdChar* name, const OdString& value, bool optional) {
    if (optional && value.isEmpty() && !root.hasItem(OdString(name)))
      return;
    out.setItem(OdDgProcessedXmlItem::constructText(OdString(name), value));
  };
  auto references = [&] {
    for (const OdDgECSchemaReference& r : this->references)
      writeECSchemaReference(out, r);
  };
  auto classes = [&] {
    for (const OdDgProcessedXmlItemList& c : classElements)
      out.insertAt(OdDgProcessedXmlItem::constructComplex(c), -1);
  };
  // A document read keeps its attributes where they stood (each is
  // replaced in place); a new one gets them in this order.
  auto attributes = [&] {
    put(L"schemaName", schemaName, false);
    put(L"displayLabel", displayLabel, !emptyLabels);
    put(L"description", description, !emptyLabels);
    put(L"version", version, false);
    put(L"nameSpacePrefix", namespacePrefix, false);
    put(L"xmlns", xmlNamespace, true);
    put(L"xmlns:ec", ecNamespace, true);
  };
  // This has to be known before the loop: the first child decides whether the references go ahead
  // of it or wait for a marker further on.
  bool hadReferences = false;
  for (unsigned i = 0; i < root.size(); ++i)
    hadReferences = hadReferences || isElement(root.at(i), kReference);
  bool referencesDone = false;
  bool classesDone = false;
  bool childrenStarted = false;
  for (unsigned i = 0; i < root.size(); ++i)
  {
    const OdDgProcessedXmlItem& item = root.at(i);
    if (!item.isComplex())
    {
      // Copied with the value as read; the attributes step below then overwrites the ones the
      // header fields hold.
      out.insertAt(item, -1);
      continue;
    }
    if (!childrenStarted)
    {
      // The schema's attributes come before the children.
      childrenStarted = true;
      attributes();
    }
    // The references go where the first one stood, or before the first
    // child when the document read had none.
    if (item.getName() == OdString(kReference) || (!hadReferences && !referencesDone))
    {
      if (!referencesDone)
        references();
      referencesDone = true;
      if (item.getName() == OdString(kReference))
        continue;
    }
    // The marker is recognised by having no children. An ECClass with content in the root would be
    // copied through like any other child.
    if (isElement(item, kClass) && item.childList().size() == 0)
    {
      if (!classesDone)
        classes();
      classesDone = true;
      continue;
    }
    out.insertAt(item, -1);
  }
  // A root without children, as in newly made parts, never enters the steps above, so these three
  // fallbacks write attributes, references and classes in that order.
  if (!childrenStarted)
    attributes();
  if (!referencesDone)
    references();
  if (!classesDone)
    classes();
  OdString xml;
  writeItemListToXml(xml, out);
  return xml;
}

OdDgECPropertyInstance::ValueType odDgItemTypeValueType(OdDgItemTypeProperty::ItemTypeValueType type)
{
  switch (type)
  {
  case OdDgItemTypeProperty::kString: return OdDgECPropertyInstance::kString;
  case OdDgItemTypeProperty::kDouble: return OdDgECPropertyInstance::kDouble;
  case OdDgItemTypeProperty::kInteger: return OdDgECPropertyInstance::kInt32;
  case OdDgItemTypeProperty::kLong: return OdDgECPropertyInstance::kInt64;
  case OdDgItemTypeProperty::kBoolean: return OdDgECPropertyInstance::kBool;
  case OdDgItemTypeProperty::kDateTime: return OdDgECPropertyInstance::kDateTime;
  case OdDgItemTypeProperty::kPoint3d: return OdDgECPropertyInstance::kPoint3d;
  default: return OdDgECPropertyInstance::kClassInstance;
  }
}

// Rows at position 0 or below are left out and the rest sorted by position: rows at 3, 0 and 1
// give the row at 1, then the one at 3. Rows sharing a position would have no fixed order, as the
// sort is not stable.
std::vector<OdDgECSchemaReference> odDgLibraryStandardECSchemas()
{
  std::vector<std::pair<int, OdDgECSchemaReference>> chosen;
  for (const OdDgECStandardSchema& row : odDgStandardECSchemaRows())
    if (row.libraryPosition > 0)
      chosen.emplace_back(row.libraryPosition,
                          OdDgECSchemaReference(odDgStandardECSchemaListedName(row), OdString(row.listedVersion),
                                                OdString(row.libraryPrefix)));
  std::sort(chosen.begin(), chosen.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<OdDgECSchemaReference> references;
  for (auto& c : chosen)
    references.push_back(c.second);
  return references;
}

// The key is made of the schema and class names alone, so references differing just in version or
// prefix reach the same class.
OdDgECClassKey odDgItemTypeRegistryKey(const OdDgECClassReference& ref)
{
  return OdDgECClassKey{ref.getSchemaName(), ref.getClassName()};
}

bool odDgIsKeptAsStored(const OdDgSchemaBearing& element)
{
  const OdDgSchemaRecordState state = element.getStorageState();
  if (state == OdDgSchemaRecordState::kRead)
    return false;
  // A new element's empty payload reads as no document; so does an empty
  // record from a file, and nothing is lost in replacing either.
  return !(state == OdDgSchemaRecordState::kDocumentUnreadable && element.getXmlData().empty());
}

void odDgPrepareSchemaModelSave(OdResult written)
{
  // eNotApplicable is the model's answer for a record kept as stored, which is saved as it came
  // and so is no failure.
  if (written != eOk && written != eNotApplicable)
    throw OdError(written);
}

bool OdDgItemTypeHolder::isDatabaseResident() const
{
  // A holder not yet added has a null id or no database, so edits made while it is being set up
  // send no notices.
  const OdDgElementId id = m_holder.elementId();
  return !id.isNull() && id.getHandle() != 0 && m_holder.database() != nullptr;
}

void OdDgItemTypeHolder::renameItemTypeClass(const ClassReference& from, const ClassReference& to)
{
  // The instances follow, and so do the other schema elements using the
  // class (their own item types were told by the holder already).
  if (isDatabaseResident())
    m_holder.database()->renameECClass(from, to);
}

// The array flag is ignored: the database is told the value type, which is the same for a single
// value and an array.
void OdDgItemTypeHolder::convertItemTypePropertyValues(const ClassReference& item, const OdString& name,
                                                       OdDgItemTypeProperty::ItemTypeValueType type, bool)
{
  if (isDatabaseResident())
    m_holder.database()->changeECPropertyType(odDgItemTypeRegistryKey(item), name, odDgItemTypeValueType(type));
}

void OdDgItemTypeHolder::removeItemTypePropertyValues(const ClassReference& item, const OdString& name)
{
  if (isDatabaseResident())
    m_holder.database()->removeECProperty(odDgItemTypeRegistryKey(item), name);
}

void OdDgItemTypeHolder::renameItemTypePropertyValues(const ClassReference& item, const OdString& oldName,
                                                      const OdString& newName)
{
  if (isDatabaseResident())
    m_holder.database()->renameECProperty(odDgItemTypeRegistryKey(item), oldName, newName);
}

void OdDgItemTypeHolder::removeItemTypeClass(const OdDgECClassReference& removed)
{
  if (isDatabaseResident())
    m_holder.database()->removeECClass(removed);
}

void OdDgItemTypeHolder::renameSchemaInstances(const OdDgECSchemaReference& from, const OdDgECSchemaReference& to)
{
  // Equal references are filtered out, so an unchanged schema causes no pass over the database.
  if (isDatabaseResident() && !(from == to))
    m_holder.database()->renameECSchema(from, to);
}

void OdDgItemTypeHolder::schemaErased(const OdDgECSchemaReference& erased)
{
  if (isDatabaseResident())
    m_holder.database()->removeECSchema(erased);
}

// The header fields and the classes are not part of this form; the caller has to carry them
// separately.
void odDgWriteSchemaPartsForm(OdDgFiler& filer, const OdDgSchemaDocumentParts& parts)
{
  filer.writeInt32(static_cast<OdInt32>(parts.references.size()));
  for (const OdDgECSchemaReference& r : parts.references)
    OdDgECForms::writeSchemaName(filer, r);
  OdDgECForms::writeXmlList(filer, parts.root);
}

void odDgReadSchemaPartsForm(OdDgFiler& filer, OdDgSchemaDocumentParts& parts)
{
  // A negative count turns into a huge unsigned one, -1 into 4294967295, and is refused by the
  // check below before any memory is reserved for it.
  const OdUInt32 count = static_cast<OdUInt32>(filer.readInt32());
  // Three texts of at least their zero each.
  OdDgECForms::requireEntries(filer, count, 6);
  // Read into locals first, so a stream that ends early throws with the given parts unchanged.
  std::vector<OdDgECSchemaReference> references;
  references.reserve(count);
  for (OdUInt32 i = 0; i < count; ++i)
    references.push_back(OdDgECForms::readSchemaName(filer));
  OdDgProcessedXmlItemList root = OdDgECForms::readXmlList(filer);
  parts.references = std::move(references);
  parts.root = std::move(root);
  // Classes held from an earlier document do not belong to the root just read.
  parts.classes.clear();
}

void odDgWriteItemTypeCount(OdDgFiler& filer, std::size_t count) { filer.writeInt32(static_cast<OdInt32>(count)); }

OdUInt32 odDgReadItemTypeCount(OdDgFiler& filer)
{
  const OdUInt32 count = static_cast<OdUInt32>(filer.readInt32());
  // Each entry takes at least its 16-bit presence flag, hence two bytes; a count of 10 needs 20
  // bytes left in the stream.
  OdDgECForms::requireEntries(filer, count, 2);
  return count;
}

void odDgCopyThroughForm(OdDgDatabase* database, const std::function<void(OdDgFiler&)>& write,
                         const std::function<void(OdDgFiler&)>& read)
{
  OdMemoryStreamPtr stream = OdMemoryStream::create();
  OdSmartPtr<OdDgCopyFiler> f = OdDgCopyFiler::createObject(stream.get(), database);
  write(*f);
  // Writing leaves the position at the end, so the reader would find nothing without going back to
  // the start.
  f->rewind();
  read(*f);
}
