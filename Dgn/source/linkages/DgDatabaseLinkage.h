// The database linkage: an element's row in an external database. Ten
// primary ids stand for ten database types; the data are the marker 3969,
// a word, a non-negative long and a trailing word kept as read. Data with
// another marker or a negative long do not read as fields: the linkage
// keeps its bytes as a plain database linkage.
#pragma once

#include "linkages/DgLinkageKinds.h"

class OdDgDBLinkageImpl : public OdDgTypedLinkage<OdDgDBLinkage>
{
public:
  // A new linkage of database type 0-9 with all values 0;
  // OdError(eIllegalEntityType) for another type.
  static OdSmartPtr<OdDgDBLinkageImpl> createObject(int dbType);
  // Type 0, as the factory makes it before reading.
  static OdSmartPtr<OdDgDBLinkageImpl> createObject() { return createObject(0); }
  static OdSmartPtr<OdDgDBLinkageImpl> cast(const OdRxObject* o);
  // The primary id of a database type; OdError(eIllegalEntityType) for a
  // type outside 0-9.
  static OdUInt16 primaryIdOfType(int dbType);

  int getDBType() const { return getDatabaseKind(); }
  OdUInt16 getWordValue() const { return m_word; }
  void setWordValue(OdUInt16 value) { m_word = value; }
  OdInt32 getLongValue() const { return m_long; }
  // OdError(eInvalidInput), nothing stored, for a negative value.
  void setLongValue(OdInt32 value);

protected:
  void readTyped(OdByteReader& r) override;
  void writeTyped(OdDgLinkageBytes& out) const override;

private:
  OdUInt16 m_word = 0;
  OdInt32 m_long = 0;
  OdUInt32 m_trailing = 0;
};

// The creator of the ten database ids.
OdDgAttributeLinkagePtr odDgCreateDatabaseLinkage(OdUInt16 id, const OdUInt8* bytes, std::size_t size);
