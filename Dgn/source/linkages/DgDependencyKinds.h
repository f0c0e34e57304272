// The DMRS linkage (id 0) and the typed dependency linkages (id 0x56D0).
#pragma once

#include <vector>

#include "linkages/DgAssociations.h"
#include "linkages/DgLinkageKinds.h"

class OdDgLinkageMultimap;

// The database record linkage: a header word without user data, then a
// 16-bit, a 24-bit and an 8-bit value. By the library's convention the
// second header word (bytes 2-3) is the header's id slot, here the 16-bit
// value, and `getData` is the 4 bytes after it.
class OdDgDMRSLinkageImpl : public OdDgTypedLinkage<OdDgDMRSLinkage>
{
public:
  OdDgDMRSLinkageImpl() { m_header = OdDgAttributeLinkageHeader(0x2000, 0); }
  static OdSmartPtr<OdDgDMRSLinkageImpl> createObject();
  static OdSmartPtr<OdDgDMRSLinkageImpl> cast(const OdRxObject* o);

  OdDgAttributeLinkageHeader getHeader(bool withSize) const override;
  // Takes flags 15 and 13; the other bits stay.
  void setHeader(const OdDgAttributeLinkageHeader& header) override { copyHeaderFlags(header); }

  OdUInt16 getValue16() const { return m_value16; }
  void setValue16(OdUInt16 v) { m_value16 = v; }
  OdUInt32 getValue24() const { return m_value24; }
  // OdError(eInvalidInput) above 0xFFFFFF; the old value stays.
  void setValue24(OdUInt32 v);
  OdUInt8 getValue8() const { return m_value8; }
  void setValue8(OdUInt8 v) { m_value8 = v; }
  // The six bytes after the header word.
  void getValueBytes(OdDgLinkageBytes& out) const;
  // The three values by their meaning: the table (entity number), the row
  // link (24 bits; OdError(eInvalidInput) above 0xFFFFFF) and the type.
  OdUInt16 getTableId() const { return m_value16; }
  void setTableId(OdUInt16 table) { m_value16 = table; }
  OdUInt32 getMSLink() const { return m_value24; }
  void setMSLink(OdUInt32 link) { setValue24(link); }
  OdUInt8 getType() const { return m_value8; }
  void setType(OdUInt8 type) { m_value8 = type; }

  // Library-wide: whether the last two bytes hold the 8-bit value first.
  static void setSwapLastBytes(bool on);
  static bool getSwapLastBytes();

protected:
  bool readFields(const OdUInt8* data, std::size_t size, std::size_t& used) override;
  void readTyped(OdByteReader& r) override;
  void writeTyped(OdDgLinkageBytes& out) const override;

private:
  OdUInt16 m_value16 = 0;
  OdUInt32 m_value24 = 0;
  OdUInt8 m_value8 = 0;
};

// The entries of the typed dependency kinds.
struct OdDgDepElementIdV
{
  OdUInt64 elementHandle = 0;
  double value = 0.0;
  bool operator==(const OdDgDepElementIdV& o) const { return elementHandle == o.elementHandle && value == o.value; }
};
struct OdDgDepFarElementId
{
  OdUInt64 elementHandle = 0;
  OdUInt64 referenceAttachmentHandle = 0;
  bool operator==(const OdDgDepFarElementId& o) const
  {
    return elementHandle == o.elementHandle && referenceAttachmentHandle == o.referenceAttachmentHandle;
  }
};
struct OdDgDepFarElementIdV
{
  OdUInt64 elementHandle = 0;
  double value = 0.0;
  OdUInt64 referenceAttachmentHandle = 0;
  bool operator==(const OdDgDepFarElementIdV& o) const
  {
    return elementHandle == o.elementHandle && value == o.value &&
           referenceAttachmentHandle == o.referenceAttachmentHandle;
  }
};
// An association point that drives one point of its element (a dimension
// point, a multiline vertex); the second value is carried as stored.
struct OdDgDepAssocPointI
{
  OdDgAssocPointRootPtr association;
  OdUInt32 pointIndex = 0;
  OdUInt32 auxValue = 0;
};
struct OdDgDepPath
{
  double value = 0.0;
  std::vector<OdUInt64> idPath;
  bool operator==(const OdDgDepPath& o) const { return value == o.value && idPath == o.idPath; }
};

// One dependency kind with entries of type Entry. The application id and
// value and the flag word are the registered class's; the entries are
// held here. The stored form ends with zero fill up to the size its header
// encodes, so `getData` gives the whole linkage after the header.
template <class Kind, class Entry, int RootType>
class OdDgDependencyKindImpl : public OdDgTypedLinkage<Kind>
{
public:
  static OdSmartPtr<OdDgDependencyKindImpl> createObject();
  static OdSmartPtr<OdDgDependencyKindImpl> cast(const OdRxObject* o)
  {
    return OdSmartPtr<OdDgDependencyKindImpl>(dynamic_cast<OdDgDependencyKindImpl*>(const_cast<OdRxObject*>(o)));
  }

  OdUInt32 getRootType() const { return RootType; }
  // The kind's fixed type, whatever a later setClassValue wrote into the
  // flag word.
  OdUInt32 getDataType() const override { return RootType; }
  OdUInt32 getCount() const { return static_cast<OdUInt32>(m_entries.size()); }
  OdUInt32 getItemCount() const override { return getCount(); }
  // A copy of entry i (an association it holds with one more reference);
  // OdError(eInvalidIndex) at or past the count.
  Entry getItemAt(OdUInt32 index) const;
  // OdError(eNotApplicable) for the kinds whose entries name no element.
  OdUInt64 getElementHandleAt(OdUInt32 index) const override;
  void setAt(OdUInt32 index, const Entry& e);
  void removeAt(OdUInt32 index);
  // OdError(eInvalidInput) past the 65535 entries a stored count can say.
  void append(const Entry& e);

  // A record's own dependency, kept among others in its raw linkage store
  // (linkages/DgDependencyStore.cpp). findByAppId: the dependency of this
  // kind with the application id, read from the store; null when there is
  // none, when the first one of that id has another root type, or when its
  // bytes do not read.
  static OdSmartPtr<OdDgDependencyKindImpl> findByAppId(const OdDgLinkageMultimap& store, OdUInt16 appId);
  // Reads the first dependency of this one's application id: eKeyNotFound
  // for none, eInvalidInput (nothing changed) for another root type or
  // bytes that do not read.
  OdResult readFromStore(const OdDgLinkageMultimap& store);
  // Stores this in place of the first dependency of its application id,
  // which keeps its place, or behind the others when there is none.
  // OdError(eInvalidInput) for a linkage too large to store.
  void saveToStore(OdDgLinkageMultimap& store) const;
  // The same on an element's own store, through the element's linkage
  // edits so that its change marks and caches follow: eInvalidInput,
  // nothing changed, for a linkage too large to store.
  OdResult saveToStore(OdDgElement& element) const;

  // The stored form after the header. The header the object answers then
  // says the size of that form, as the header written with it does.
  void getData(OdDgLinkageBytes& data) const override;
  // Without `withSize`: the size of the last stored form made, else the
  // size the header was read or made with.
  OdDgAttributeLinkageHeader getHeader(bool withSize) const override;

protected:
  bool readFields(const OdUInt8* data, std::size_t size, std::size_t& used) override;
  void readTyped(OdByteReader& r) override;
  void writeTyped(OdDgLinkageBytes& out) const override;
  // The stored form of entry i as it is now.
  OdDgLinkageBytes itemBytesAt(OdUInt32 index) const override;

private:
  std::vector<Entry> m_entries;
  mutable OdUInt32 m_lastStoredSize = 0;
};

typedef OdDgDependencyKindImpl<OdDgDepLinkageElementId, OdUInt64, 0> OdDgDepLinkageElementIdImpl;
typedef OdDgDependencyKindImpl<OdDgDepLinkageElementIdV, OdDgDepElementIdV, 1> OdDgDepLinkageElementIdVImpl;
typedef OdDgDependencyKindImpl<OdDgDepLinkageAssocPoint, OdDgAssocPointRootPtr, 2> OdDgDepLinkageAssocPointImpl;
typedef OdDgDependencyKindImpl<OdDgDepLinkageAssocPointI, OdDgDepAssocPointI, 3> OdDgDepLinkageAssocPointIImpl;
typedef OdDgDependencyKindImpl<OdDgDepLinkageFarElementId, OdDgDepFarElementId, 4> OdDgDepLinkageFarElementIdImpl;
typedef OdDgDependencyKindImpl<OdDgDepLinkageFarElementIdV, OdDgDepFarElementIdV, 5> OdDgDepLinkageFarElementIdVImpl;
typedef OdDgDependencyKindImpl<OdDgDepLinkagePath, OdDgDepPath, 6> OdDgDepLinkagePathImpl;

// The creators of the two ids: null (a proxy then) for a malformed linkage
// or, for dependencies, a root type above 6. A dependency whose entries do
// not read (an association record cut short) keeps the registered class's
// reading with its bytes.
OdDgAttributeLinkagePtr createDMRSLinkage(OdUInt16 id, const OdUInt8* bytes, std::size_t size);
OdDgAttributeLinkagePtr odDgCreateDependencyLinkage(OdUInt16 id, const OdUInt8* bytes, std::size_t size);

// Gives the database (database/DgDatabaseHooks.h) the element ids that
// dependency linkages name; called while the DGN module starts.
void odDgRegisterDependencyDatabaseHooks();
