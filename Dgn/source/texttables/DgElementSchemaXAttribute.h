// The element schema X-attribute (0xECDA0000): one schema record as its
// element stores it. It understands only the record's first two words, the
// prototype id and the schema id; a schema object is built from the record
// on request, by the prototype the ids name, and a schema's record is
// stored back in its place.
#pragma once

#include "extensions/DgExtensionClasses.h"
#include "texttables/DgElementSchema.h"

class OdDgDatabase;

class OdDgElementSchemaXAttribute : public OdDgXAttribute
{
  RX_DECLARE_MEMBERS(OdDgElementSchemaXAttribute);

public:
  static constexpr OdUInt32 kHandlerId = 0xECDA0000;
  OdDgElementSchemaXAttribute() { setClassValue(kHandlerId); }

  // Keeps the record as it is (shared with the caller, and with every
  // schema read from it); a record of more than 4 bytes also gives the two
  // words. The X-attribute base's raw bytes (getData) hold a copy, as
  // every X-attribute's do for the element's store.
  void readRawData(const OdBinaryData& data, OdDgDatabase* db) override;
  // The kept record with the two words written over its first four bytes.
  void writeRawData(OdBinaryData& data) const override;

  OdUInt16 getPrototypeId() const { return m_prototypeId; }
  void setPrototypeId(OdUInt16 id) { m_prototypeId = id; }
  OdUInt16 getSchemaId() const { return m_schemaId; }
  void setSchemaId(OdUInt16 id) { m_schemaId = id; }
  OdBinaryData getRecord() const { return m_record; }

  // A new schema object read from the record through the prototype
  // element of `db` that the prototype id names (no database: only the
  // prototype's own records are understood). Never null: what cannot be
  // understood comes back as a proxy keeping the bytes.
  OdDgElementSchemaPtr getSchema(OdDgDatabase* db) const;
  // Keeps the schema's record; a null schema changes nothing.
  void setSchema(const OdDgElementSchemaPtr& schema);

protected:
  void dataChanged() override;

private:
  void takeWords();

  OdUInt16 m_prototypeId = 1;
  OdUInt16 m_schemaId = 0;
  OdBinaryData m_record;
};
typedef OdSmartPtr<OdDgElementSchemaXAttribute> OdDgElementSchemaXAttributePtr;

// The prototype the schema records of prototype id `prototypeId` follow in
// `db`, in the plain form the schemas read by (the layouts as the element
// loaded them from its own records); false without a database or when its
// prototype table holds no prototype element of that index. The table's
// look-up passes over members of other classes, so such an element never
// answers for an index: its records come back as proxies, not as an
// error.
bool odDgTablePrototypeDataAt(OdDgDatabase* db, OdUInt16 prototypeId, OdDgTablePrototypeData& out);
// The prototype element itself, under the same rules; null where the form
// above answers false.
OdDgPrototypeElementPtr odDgTablePrototypeElementAt(OdDgDatabase* db, OdUInt16 prototypeId);

// A schema object for `record` (schema id `schemaId`) read by `prototype`
// (none: the record cannot be understood): the class the prototype's name
// and the schema's class name pick, else the generic schema; a proxy when
// the record does not read by the prototype's layout. Never null.
OdDgElementSchemaPtr odDgElementSchemaFor(const OdBinaryData& record, OdUInt16 schemaId,
                                          const OdDgPrototypeElementPtr& prototype);
// A proxy keeping `record`, answering its schema id word as its kind and
// its header words (0 for words beyond its end).
OdDgElementSchemaPtr odDgProxyElementSchemaFor(const OdBinaryData& record);
