// The print style element over its settings: write checks in front of the
// setters, and the document X-attribute between the element and the tree
// the settings are read from and written to.
#include "printstyles/DgPrintStyleTableRecord.h"

#include "database/DgDatabase.h"
#include "extensions/DgExtensionClasses.h"
#include "printstyles/DgPrintStyleTableRecordImpl.h"
#include "OdError.h"

// A new record starts with m_pending false, so its settings are the defaults of the settings
// object, and no getter looks for a document until the element has been read or copied into.
OdDgPrintStyleTableRecord::OdDgPrintStyleTableRecord()
  : m_impl(new OdDgPrintStyleTableRecordImpl())
{
  initNewRecord(66, 236, false);
  // The settings live in the document: the data bytes stay empty.
  rebuild(kSignature, OdDgByteArray());
  m_recordFlags = OdDgRecordFlags::kNewRecord;
}

// Defined here and not in the header, because the unique_ptr can destroy the settings object only
// where its class is complete.
OdDgPrintStyleTableRecord::~OdDgPrintStyleTableRecord() = default;

// Getters and setters both reach the settings through here. A setter on a record whose document is
// still pending thus parses it first and then changes the field; otherwise the later parse would
// overwrite the new value. Although const, the method hands out an object that can be changed, so
// the write check is left to the caller.
OdDgPrintStyleTableRecordImpl& OdDgPrintStyleTableRecord::impl() const
{
  parsePending();
  return *m_impl;
}

void OdDgPrintStyleTableRecord::parsePending() const
{
  // Without the document class (the module stopped) the settings stay as
  // they are until it can be read.
  if (!m_pending || !OdDgPrintStyleXAttribute::desc())
    return;
  // The cast lets a const getter start the read. readXmlData clears the pending flag, so further
  // calls return at once until the element is read again.
  const_cast<OdDgPrintStyleTableRecord*>(this)->readXmlData();
}

bool OdDgPrintStyleTableRecord::isSettingsModified() const
{
  // Going through impl() settles a pending document first, so the answer concerns the settings as
  // read and not those held before.
  return impl().modified;
}

void OdDgPrintStyleTableRecord::readXmlData()
{
  // Cleared before the search, so that an element without a document, or with one that cannot be
  // taken, is not searched again at each access. The settings are reached through m_impl here,
  // since this is the very read that impl() waits for.
  m_pending = false;
  const std::vector<OdDgXAttributePtr> documents = getXAttributeObjects(kDocumentHandlerId);
  if (documents.empty())
    return;
  const OdDgXAttributePtr& first = documents.front();
  if (first.isNull())
  {
    // With the flag off, writeXmlData returns early, and whatever is stored under the handler
    // stays until a setter changes something.
    m_impl->modified = false;
    return;
  }
  // The raw pointer outlives the temporary smart pointer of the cast because the documents vector
  // still holds the object.
  const OdDgPrintStyleXAttribute* document = OdDgPrintStyleXAttribute::cast(first.get()).get();
  if (!document)
  {
    // Not ours to read: it stays in the element byte for byte, and the
    // settings are not built over it while nothing changes them.
    m_impl->modified = false;
    if (OdDgDatabase* db = database())
      db->warning(OdString("The print style document of element <") + OdString(first->isA()->name()) +
                  OdString("> is of another class and was kept as it is"));
    return;
  }
  m_impl->readDocument(document->itemList());
}

void OdDgPrintStyleTableRecord::writeXmlData()
{
  // A save can come before anyone has asked for the settings. Without this a flag left from before
  // the read could put old settings over the document just read.
  parsePending();
  if (!m_impl->modified)
    return;
  // The checks that throw stand ahead of the removal below, so a failed build leaves the old
  // document in the element and the modified flag set, and the next save tries again.
  OdRxClass* cls = OdDgPrintStyleXAttribute::desc();
  if (!cls)
    throw OdError(eNotInitializedYet);
  OdSmartPtr<OdDgPrintStyleXAttribute> document = OdDgPrintStyleXAttribute::cast(cls->create().get());
  if (document.isNull())
    throw OdError(eNotThatKindOfClass);
  document->setXAttributeId(0);
  document->setItemList(m_impl->writeDocument());
  // A document past the X-attribute's cap has no data: the stored one stays.
  const std::vector<OdUInt8>& data = document->getData();
  if (data.empty())
    throw OdError(eInvalidInput);
  const OdDgByteArray bytes(data.begin(), data.end());
  // Removal goes by handler, so several documents, or one of another class that a read had kept,
  // give way to a single one with id 0.
  removeXAttributes(kDocumentHandlerId);
  addXAttribute(kDocumentHandlerId, 0, bytes);
  m_impl->modified = false;
}

void OdDgPrintStyleTableRecord::readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size)
{
  OdDgApplicationData::readRecord(key, record, size);
  // The X-attributes follow the record: the document is read once they are
  // in place.
  m_pending = true;
}

void OdDgPrintStyleTableRecord::copyRecordFrom(const OdDgElement& other)
{
  OdDgApplicationData::copyRecordFrom(other);
  // From another print style (an undo image, a copy) the settings come as
  // that one holds them, changes not yet written included; a record taken
  // over from a plain application-data element (a class refined on load)
  // reads the document it now carries.
  if (const OdDgPrintStyleTableRecord* source = dynamic_cast<const OdDgPrintStyleTableRecord*>(&other))
  {
    // Copying a record onto itself leaves both the settings and the pending flag alone.
    if (source != this)
    {
      *m_impl = source->impl();
      // source->impl() has parsed the source if needed. A flag still set here from an earlier read
      // would make the next access parse this element's document over the settings just copied.
      m_pending = false;
    }
    return;
  }
  m_pending = true;
}

void OdDgPrintStyleTableRecord::afterLoad()
{
  OdDgApplicationData::afterLoad();
  // If the document class is not registered yet, the flag stays set and a later access tries
  // again.
  parsePending();
}

void OdDgPrintStyleTableRecord::prepareForSave()
{
  writeXmlData();
}

// ---- accessors

#define DG_PS_TEXT(Name, field)                                                                   \
  OdString OdDgPrintStyleTableRecord::get##Name() const { return impl().field; }                  \
  void OdDgPrintStyleTableRecord::set##Name(const OdString& value)                                \
  {                                                                                               \
    assertWriteEnabled(true, true);                                                               \
    impl().setText(impl().field, value);                                                          \
  }
// The trailing return type lets Type name an enumeration nested in the record class, which is in
// scope only after the qualified method name.
#define DG_PS_VALUE(Name, Type, field)                                                            \
  auto OdDgPrintStyleTableRecord::get##Name() const->Type { return impl().field; }                \
  void OdDgPrintStyleTableRecord::set##Name(Type value)                                           \
  {                                                                                               \
    assertWriteEnabled(true, true);                                                               \
    impl().setValue(impl().field, value);                                                         \
  }
#define DG_PS_DOUBLE(Name, field)                                                                 \
  double OdDgPrintStyleTableRecord::get##Name() const { return impl().field; }                    \
  void OdDgPrintStyleTableRecord::set##Name(double value)                                         \
  {                                                                                               \
    assertWriteEnabled(true, true);                                                               \
    impl().setDouble(impl().field, value);                                                        \
  }
// This form and the pair form below define getters only; their setters carry rules of their own
// and are written out after the list.
#define DG_PS_OWN(Name, Type, field)                                                              \
  auto OdDgPrintStyleTableRecord::get##Name() const->Type { return impl().field; }
#define DG_PS_PAIR(Name, first, second)                                                           \
  void OdDgPrintStyleTableRecord::get##Name(double& a, double& b) const                           \
  {                                                                                               \
    a = impl().first;                                                                             \
    b = impl().second;                                                                            \
  }
#include "printstyles/DgPrintStyleAccessors.def"
#undef DG_PS_PAIR
#undef DG_PS_OWN
#undef DG_PS_DOUBLE
#undef DG_PS_VALUE
#undef DG_PS_TEXT

void OdDgPrintStyleTableRecord::setViewNumber(const OdInt32& value)
{
  assertWriteEnabled(true, true);
  impl().setViewNumber(value);
}

// Setting a size also selects its mode: after setCadSizeX(10.0) the mode is kSizeX, and SizeX is
// the one size item written.
void OdDgPrintStyleTableRecord::setCadSizeX(const double& value)
{
  assertWriteEnabled(true, true);
  impl().setCadSize(impl().cadSizeX, value, kSizeX);
}

void OdDgPrintStyleTableRecord::setCadSizeY(const double& value)
{
  assertWriteEnabled(true, true);
  impl().setCadSize(impl().cadSizeY, value, kSizeY);
}

void OdDgPrintStyleTableRecord::setCadScale(const double& value)
{
  assertWriteEnabled(true, true);
  impl().setCadSize(impl().cadScale, value, kScale);
}

void OdDgPrintStyleTableRecord::setRescale(double first, double second)
{
  assertWriteEnabled(true, true);
  impl().setRescale(first, second);
}

void OdDgPrintStyleTableRecord::setRescaleXY(const OdGePoint2d& value)
{
  assertWriteEnabled(true, true);
  OdDgPrintStyleTableRecordImpl& r = impl();
  r.setPointWithMode(r.rescaleXY, value, r.cadSizeMode, kRescaleXY);
}

void OdDgPrintStyleTableRecord::setCadRotation(const double& value)
{
  assertWriteEnabled(true, true);
  impl().setCadRotation(value);
}

void OdDgPrintStyleTableRecord::setCadOrigin(const OdGePoint2d& value)
{
  assertWriteEnabled(true, true);
  OdDgPrintStyleTableRecordImpl& r = impl();
  r.setPointWithMode(r.cadOrigin, value, r.cadOriginMode, kOrigin);
}

// The names count only for listed models, so this setter also switches the creation mode to
// kListedModels.
void OdDgPrintStyleTableRecord::setModelNames(const OdArray<OdString>& value)
{
  assertWriteEnabled(true, true);
  impl().setModelNames(value);
}

void OdDgPrintStyleTableRecord::setAreaSettings(const OdDgPrintAreaSettings& value)
{
  assertWriteEnabled(true, true);
  impl().setAreaSettings(value);
}

void OdDgPrintStyleTableRecord::setLevelOverrides(const OdArray<OdDgPrintStyleLevelOverride>& value)
{
  assertWriteEnabled(true, true);
  impl().setLevelOverrides(value);
}

void OdDgPrintStyleTableRecord::setReferenceOverrides(const OdArray<OdDgPrintStyleReferenceOverride>& value)
{
  assertWriteEnabled(true, true);
  impl().setReferenceOverrides(value);
}

void OdDgPrintStyleTableRecord::setRasterSizeMode(const SizeMode& value)
{
  assertWriteEnabled(true, true);
  impl().setRasterSizeMode(value);
}

// Unlike setCadOrigin, this leaves the origin mode as it is.
void OdDgPrintStyleTableRecord::setRasterOrigin(const OdGePoint2d& value)
{
  assertWriteEnabled(true, true);
  impl().setRasterOrigin(value);
}
