/*
 * Holds one property of an EC class and moves it between the object model, the XML element and the
 * in-memory binary form. A setter that changes an owned property first calls notifyChange, which
 * tells the owner class and marks the property; a new name or type is then passed on so the class
 * can adjust its stored values. readXml fills the fields directly, takes what it knows out of the
 * element and keeps the rest for writeXml to put back. clone and copyFrom share copySettings,
 * which works through the setters.
 */
#include "ec/DgECProperty.h"

#include <utility>

#include <climits>
#include <cwctype>

#include "ec/DgECForms.h"
#include "OdRxObjectImpl.h"
#include "storage/DgFiler.h"
#include "xml/DgECNames.h"

using namespace OdDgECForms;

// A property made through the descriptor of the base interface is a
// primitive one.
RX_CONS_DEFINE_MEMBERS(OdDgECProperty, OdRxObject, OdDgECPrimitiveProperty)
RX_CONS_DEFINE_MEMBERS(OdDgECArrayProperty, OdDgECProperty, OdDgECArrayProperty)
RX_CONS_DEFINE_MEMBERS(OdDgECStructProperty, OdDgECProperty, OdDgECStructProperty)

namespace
{
// The type names in the order the reader compares them.
const struct
{
  const OdChar* name;
  OdDgECPropertyType type;
} kTypeNames[] = {
#define DG_EC_TYPE_NAME(Name, PropertyType, ValueType) {L"" Name, PropertyType},
#include "ec/DgECTypeNames.def"
#undef DG_EC_TYPE_NAME
};

// Null for a code without a row in the table; writeXml takes that as the sign to write a class
// name instead.
const OdChar* typeName(OdUInt32 type)
{
  return odDgECTypeName(static_cast<OdDgECPropertyType>(type));
}

const OdChar* const kUnbounded = L"unbounded";

// The word is matched exactly here: "Unbounded" falls through to the number parser, finds no digit
// and becomes 0. Each bound has its own value for unbounded, so the caller passes the one that
// fits.
OdInt32 boundFromXml(const OdString& text, OdInt32 unbounded)
{
  return text == kUnbounded ? unbounded : odDgParseECBound(text);
}

// The bound of attribute `name`, taken out of `items`; an absent one is
// the bound of the text `fallback`, without the text made.
OdInt32 takeBound(OdDgProcessedXmlItemList& items, const OdChar* name, OdInt32 fallback, OdInt32 unbounded)
{
  OdString text;
  return items.takeText(name, text) ? boundFromXml(text, unbounded) : fallback;
}

// Unlike the XML reader this ignores case, so "UNBOUNDED" is accepted.
OdInt32 boundFromApi(const OdString& text, OdInt32 unbounded)
{
  OdString lower(text);
  lower.makeLower();
  return lower == OdDgECProperty::unboundedText() ? unbounded : odDgParseECBound(text);
}

// The inverse of the two readers above. A plain number that equals the unbounded value also comes
// out as the word.
OdString boundText(OdInt32 bound, OdInt32 unbounded)
{
  if (bound == unbounded)
    return OdDgECProperty::unboundedText();
  return OdString(std::to_wstring(bound));
}

// Only names are compared, so a reference to another version of the schema matches too.
bool sameSchema(const OdDgECClassReference& c, const OdDgECSchemaReference& s)
{
  return c.getSchemaName() == s.getSchemaName();
}

// Attaching takes over the reference the new object starts with; adding a second one would leave
// the object alive for good.
template <class Kind>
OdDgECPropertyPtr makeKind()
{
  return OdDgECPropertyPtr(static_cast<OdDgECProperty*>(new OdRxObjectImpl<Kind>()), kOdRxAttach);
}
} // namespace

// Skips leading white space, takes one optional sign and stops at the first character that is no
// digit: " -12abc" gives -12, and a text without digits gives 0. The 64-bit result is then cut to
// its low 32 bits, so "4294967297" gives 1.
OdInt32 odDgParseECBound(const OdString& text)
{
  int i = 0;
  const int n = text.getLength();
  while (i < n && iswspace(text[i]))
    ++i;
  bool negative = false;
  if (i < n && (text[i] == L'+' || text[i] == L'-'))
    negative = text[i++] == L'-';
  // Saturates as the C library's conversion of a long does.
  OdUInt64 value = 0;
  // A negative number may reach one further than a positive one, as in two's complement.
  const OdUInt64 limit = negative ? OdUInt64(LLONG_MAX) + 1 : OdUInt64(LLONG_MAX);
  for (; i < n && text[i] >= L'0' && text[i] <= L'9'; ++i)
  {
    const OdUInt64 digit = OdUInt64(text[i] - L'0');
    // The test comes before the multiplication, so the product cannot overflow. Once the limit is
    // reached, further digits leave it there.
    value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
  }
  // Negating as unsigned keeps the largest negative magnitude defined, which a signed negation
  // would not.
  return static_cast<OdInt32>(static_cast<OdUInt32>(negative ? OdUInt64(0) - value : value));
}

const OdChar* odDgECTypeName(OdDgECPropertyType type)
{
  for (const auto& row : kTypeNames)
    if (row.type == type)
      return row.name;
  return nullptr;
}

// An unknown text is no error: it counts as a struct, and readXml then resolves the same text as a
// class name.
OdDgECPropertyType odDgParseECTypeName(const OdString& text)
{
  for (const auto& row : kTypeNames)
    if (text == row.name)
      return row.type;
  return kECTypeStruct;
}

// "p:Part" becomes class Part of the schema with prefix p; "Part" alone belongs to the document's
// own schema. The document's references are asked before the standard schemas, so a listed prefix
// wins. A prefix found in neither is dropped, and the class falls to the document's schema.
OdDgECClassReference odDgResolveECClassName(const OdString& text, const OdDgECSchemaReferenceArray& references,
                                       const OdDgECSchemaReference& documentSchema)
{
  OdDgECSchemaReference schema = documentSchema;
  OdString name = text;
  const int colon = text.find(L':');
  if (colon >= 0)
  {
    const OdString prefix = text.left(colon);
    name = text.mid(colon + 1);
    OdDgECSchemaReference found;
    if (references.findByPrefix(prefix, found) || odDgFindStandardECSchemaByPrefix(prefix, found))
      schema = found;
  }
  return OdDgECClassReference(odDgEncodeECName(name), schema);
}

// An array of structs is an array object with both flags set, so isArray decides the kind first.
// Setting the flags also leaves the new property marked as modified.
OdDgECPropertyPtr odDgCreateECProperty(bool isStruct, bool isArray)
{
  OdDgECPropertyPtr made = isArray ? makeKind<OdDgECArrayProperty>()
                           : isStruct ? makeKind<OdDgECStructProperty>()
                                      : makeKind<OdDgECPrimitiveProperty>();
  made->setArrayFlag(isArray);
  made->setStructFlag(isStruct);
  return made;
}

// Call this before storing the new value, so that the owner still sees the old state. During
// loading the owner is not told, but the mark is still set.
void OdDgECProperty::notifyChange()
{
  if (!m_data.loading && m_data.ownerClass)
    m_data.ownerClass->prepareForChange();
  setModified(true);
}

// The text is encoded before it is compared. A first name, an unchanged one, or one for a property
// without an owner is stored directly, with no notice and no mark.
void OdDgECProperty::setName(const OdString& text)
{
  const OdString newName = odDgEncodeECName(text);
  const OdString oldName = m_data.name;
  if (oldName.isEmpty() || oldName == newName || !m_data.ownerClass)
  {
    m_data.name = newName;
    return;
  }
  // A refused name leaves the old one in place without an error, so a caller has to read the name
  // back to know.
  if (!m_data.ownerClass->acceptsPropertyName(newName))
    return;
  notifyChange();
  m_data.name = newName;
  if (!m_data.loading)
    m_data.ownerClass->renamePropertyValues(m_data.ownerClassReference, oldName, newName);
}

// The struct class is handed out whatever the type is; it has a meaning only for kECTypeStruct.
OdDgECPropertyType OdDgECProperty::getType(OdDgECClassReference& structClass) const
{
  structClass = m_data.structClass;
  return getTypeCode();
}

void OdDgECProperty::setType(OdDgECPropertyType type, const OdDgECClassReference& structClass)
{
  // Between equal primitive types the struct class is not looked at. An unchanged type returns
  // early, so values are not converted and no mark is set.
  const bool changes = type != m_data.typeCode ||
                       (type == kECTypeStruct && structClass.getClassName() != m_data.structClass.getClassName());
  if (!changes)
    return;
  notifyChange();
  m_data.typeCode = type;
  m_data.structClass = structClass;
  // The call passes the property's name but not its type, so the new type is stored before it.
  if (m_data.ownerClass && !m_data.loading)
    m_data.ownerClass->convertPropertyValues(m_data.ownerClassReference, m_data.name);
}

OdString OdDgECProperty::getDisplayLabel() const
{
  return odDgDecodeECName(m_data.displayLabel);
}

// The label is held encoded and decoded by the getter; pass plain text here, or it is encoded
// twice.
void OdDgECProperty::setDisplayLabel(const OdString& label)
{
  notifyChange();
  m_data.displayLabel = odDgEncodeECName(label, true);
}

void OdDgECProperty::setDescription(const OdString& description)
{
  notifyChange();
  m_data.description = description;
}

void OdDgECProperty::setReadOnly(bool readOnly)
{
  notifyChange();
  m_data.readOnly = readOnly;
}

void OdDgECProperty::setArrayFlag(bool flag)
{
  notifyChange();
  m_data.arrayFlag = flag;
}

void OdDgECProperty::setStructFlag(bool flag)
{
  notifyChange();
  m_data.structFlag = flag;
}

// Moves the struct type and the owner reference to the new schema, keeping their class names. The
// owner class is not notified; only this property is marked.
void OdDgECProperty::renameSchemaReferences(const OdDgECSchemaReference& oldSchema,
                                            const OdDgECSchemaReference& newSchema)
{
  for (OdDgECClassReference* c : {&m_data.structClass, &m_data.ownerClassReference})
    if (sameSchema(*c, oldSchema))
    {
      c->setFromSchema(c->getClassName(), newSchema);
      setModified(true);
    }
}

void OdDgECProperty::renameClassReferences(const OdDgECClassReference& oldClass,
                                           const OdDgECClassReference& newClass)
{
  for (OdDgECClassReference* c : {&m_data.structClass, &m_data.ownerClassReference})
    if (sameClass(*c, oldClass))
    {
      *c = newClass;
      setModified(true);
    }
}

// Only custom attributes are removed here; the struct type and the owner reference keep naming the
// class.
void OdDgECProperty::removeClassReferences(const OdDgECClassReference& cls)
{
  if (removeCustomAttributesOf(cls))
    m_data.modified = true;
}

void OdDgECProperty::removeSchemaReferences(const OdString& schemaName)
{
  if (removeCustomAttributesOfSchema(schemaName))
    m_data.modified = true;
}

// isModified also asks the custom attributes, so clearing the mark has to clear theirs, or the
// property would still report a change.
void OdDgECProperty::setModified(bool modified)
{
  m_data.modified = modified;
  if (!modified)
    clearCustomAttributeMarks();
}

bool OdDgECProperty::isModified() const
{
  return m_data.modified || anyCustomAttributeChanged();
}

// The array flag is tested first: an array of structs is still an array element.
OdString OdDgECProperty::xmlElementName() const
{
  if (m_data.arrayFlag)
    return OdString(L"ECArrayProperty");
  return OdString(m_data.structFlag ? L"ECStructProperty" : L"ECProperty");
}

// The list comes by value because each step takes its own entries out of it.
void OdDgECProperty::readXml(OdDgProcessedXmlItemList items, const OdDgECSchemaReferenceArray& references,
                             const OdDgECSchemaReference& documentSchema, OdDgDatabase* database)
{
  m_data.loading = true;
  PropertyAttributes a;
  // The current flag is the default when the element has no "isStruct", so a property created as a
  // struct stays one.
  a.isStruct = m_data.structFlag;
  takePropertyAttributes(items, a);
  // The XML text is already encoded, so name and label bypass the setters, which would encode it
  // again.
  m_data.name = a.name;
  m_data.typeCode = odDgParseECTypeName(a.typeName);
  m_data.structClass = OdDgECClassReference();
  if (m_data.typeCode == kECTypeStruct)
    m_data.structClass = odDgResolveECClassName(a.typeName, references, documentSchema);
  m_data.description = a.description;
  m_data.displayLabel = a.displayLabel;
  m_data.readOnly = a.readOnly;
  m_data.structFlag = a.isStruct;
  // Absent: "0" and "unbounded".
  m_data.minOccurs = takeBound(items, L"minOccurs", 0, kECUnboundedMinOccurs);
  m_data.maxOccurs = takeBound(items, L"maxOccurs", kECUnboundedMaxOccurs, kECUnboundedMaxOccurs);
  readCustomAttributesXml(items, references, documentSchema, database);
  // This has to follow every take: an attribute still in the list would be kept and then written
  // twice.
  m_keptItems = std::move(items);
  m_data.database = database;
  m_data.loading = false;
}

void OdDgECProperty::writeXml(OdDgProcessedXmlItemList& classElement) const
{
  OdDgProcessedXmlItemList element = OdDgProcessedXmlItemList::constructNamed(xmlElementName());
  auto attribute = [&element](const OdChar* name, const OdString& text) { appendAttribute(element, name, text); };
  OdString type;
  if (const OdChar* primitive = typeName(m_data.typeCode))
    type = primitive;
  else
    type = classNameInDocument(m_data.structClass, m_data.ownerClassReference.getSchemaName());
  writePropertyAttributes(element,
                          {m_data.name, type, m_data.description, m_data.displayLabel, m_data.readOnly,
                           m_data.structFlag},
                          m_data.arrayFlag, PropertyAttributeOrder::kSchema);
  if (m_data.arrayFlag && !m_data.structFlag)
  {
    attribute(L"minOccurs", boundText(m_data.minOccurs, kECUnboundedMinOccurs));
    attribute(L"maxOccurs", boundText(m_data.maxOccurs, kECUnboundedMaxOccurs));
  }
  writeCustomAttributesXml(element);
  writeKeptItems(element);
  classElement.insertAt(OdDgProcessedXmlItem::constructComplex(element), -1);
}

// The fields carry no tags or lengths, so readInMemoryForm must read them in exactly this order
// and width; change both together.
void OdDgECProperty::writeInMemoryForm(OdDgFiler& filer) const
{
  writeText(filer, m_data.name);
  filer.writeInt8(static_cast<OdInt8>(m_data.typeCode & 0xFF));
  writeClassName(filer, m_data.structClass);
  writeText(filer, m_data.displayLabel);
  writeText(filer, m_data.description);
  filer.writeInt8(m_data.readOnly ? 1 : 0);
  filer.writeInt32(m_data.minOccurs);
  filer.writeInt32(m_data.maxOccurs);
  filer.writeInt8(m_data.arrayFlag ? 1 : 0);
  filer.writeInt8(m_data.structFlag ? 1 : 0);
  filer.writeInt32(static_cast<OdInt32>(m_data.id));
  writeClassName(filer, m_data.ownerClassReference);
  writeKeptForm(filer);
  writeCustomAttributes(filer, customAttributes());
}

void OdDgECProperty::readInMemoryForm(OdDgFiler& filer, OdDgDatabase* database)
{
  m_data.name = readText(filer);
  // The cast through an unsigned byte prevents sign extension: a stored 0x81 comes back as 129,
  // not -127.
  m_data.typeCode = static_cast<OdUInt8>(filer.readInt8());
  m_data.structClass = readClassName(filer);
  m_data.displayLabel = readText(filer);
  m_data.description = readText(filer);
  m_data.readOnly = filer.readInt8() != 0;
  m_data.minOccurs = filer.readInt32();
  m_data.maxOccurs = filer.readInt32();
  m_data.arrayFlag = filer.readInt8() != 0;
  m_data.structFlag = filer.readInt8() != 0;
  // The id travels with this form, while clone and copyFrom do not copy it.
  m_data.id = static_cast<OdUInt32>(filer.readInt32());
  m_data.ownerClassReference = readClassName(filer);
  m_data.database = database;
  readKeptForm(filer);
  readCustomAttributes(filer, database, customAttributesToReplace());
  stampContainerSchema();
  // A property that came through a copy is one its new holder has not
  // written yet.
  m_data.modified = true;
}

// Because it uses the setters, copying into an owned property notifies the owner and may rename or
// convert its values. The owner can also refuse the name, while the other settings are still
// copied.
void OdDgECProperty::copySettings(const OdDgECProperty& source)
{
  setName(source.m_data.name);
  setType(source.getTypeCode(), source.m_data.structClass);
  // The getter decodes and the setter encodes again, so the stored text arrives unchanged.
  setDisplayLabel(source.getDisplayLabel());
  setDescription(source.getDescription());
  setReadOnly(source.isReadOnly());
  const OdDgECArrayProperty* from = dynamic_cast<const OdDgECArrayProperty*>(&source);
  OdDgECArrayProperty* to = dynamic_cast<OdDgECArrayProperty*>(this);
  // Bounds and the struct flag pass only between two arrays. They go as text, so an unbounded
  // maximum travels as the word and is turned back into its value.
  if (from && to)
  {
    to->setMinOccurs(from->getMinOccursText());
    to->setMaxOccurs(from->getMaxOccursText());
    to->setIsStruct(source.m_data.structFlag);
  }
  addCustomAttributesOf(source);
  copyKept(source);
}

OdDgECPropertyPtr OdDgECProperty::clone() const
{
  // An array of structs is made as an array of primitives; copySettings
  // then takes the struct flag over.
  OdDgECPropertyPtr copy = odDgCreateECProperty(!isArray() && m_data.structFlag, isArray());
  if (!copy)
    return copy;
  copy->copySettings(*this);
  // The copy knows the class it came from by reference only; it has no owner class, so later edits
  // notify nobody until it is added to one.
  copy->setOwnerClassReference(m_data.ownerClassReference);
  return copy;
}

// A null source, an object of another type, the property itself or an unaccepted kind leaves this
// property untouched, without an error.
void OdDgECProperty::copyFrom(const OdRxObject* source)
{
  const OdDgECProperty* other = dynamic_cast<const OdDgECProperty*>(source);
  if (!other || other == this || !acceptsCopyFrom(*other))
    return;
  copySettings(*other);
  setOwnerClassReference(other->m_data.ownerClassReference);
}

OdString OdDgECArrayProperty::getMaxOccursText() const
{
  return boundText(m_data.maxOccurs, kECUnboundedMaxOccurs);
}

// Text without a number is stored as 0, and the value is not compared with the minimum.
void OdDgECArrayProperty::setMaxOccurs(const OdString& text)
{
  notifyChange();
  m_data.maxOccurs = boundFromApi(text, kECUnboundedMaxOccurs);
}

OdString OdDgECArrayProperty::getMinOccursText() const
{
  return boundText(m_data.minOccurs, kECUnboundedMinOccurs);
}

void OdDgECArrayProperty::setMinOccurs(const OdString& text)
{
  notifyChange();
  m_data.minOccurs = boundFromApi(text, kECUnboundedMinOccurs);
}

bool OdDgECArrayProperty::acceptsCopyFrom(const OdDgECProperty& source) const
{
  return dynamic_cast<const OdDgECArrayProperty*>(&source) != nullptr;
}

bool OdDgECStructProperty::acceptsCopyFrom(const OdDgECProperty& source) const
{
  return dynamic_cast<const OdDgECStructProperty*>(&source) != nullptr;
}

// A property of any kind may be copied into a primitive one, but array bounds and flags stay
// behind.
bool OdDgECPrimitiveProperty::acceptsCopyFrom(const OdDgECProperty&) const
{
  return true;
}
