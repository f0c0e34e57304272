// Table prototype elements (type 107): non-graphic control elements that
// define the layouts of stored records. A prototype has a 16-bit index
// (records name it by), a name, two 32-bit settings, a block of header
// data and schemas, each an id, a name and an ordered list of items. All
// of it lives in X-attributes of the element (the element body stays as it
// was read): the description and header records, one item record per
// schema and one schema description per item. The record below holds the
// values in memory, loads them when the element is attached and writes
// them back before a save while they differ from what is stored.
#pragma once

#include "database/DgRecordHooks.h"
#include "elements/DgElement.h"
#include "texttables/DgPrototypeSchema.h"

class OdDgIdMapping;

// The values of a prototype element; the element forwards to it.
class OdDgTablePrototypeImpl
{
public:
  OdDgTablePrototypeImpl() = default;

  OdUInt16 getIndex() const { return m_data.getPrototypeId(); }
  OdString getName() const { return m_data.getName(); }
  OdInt32 getFirstSetting() const { return static_cast<OdInt32>(m_data.getHeaderWord1()); }
  // The settings do not mark the prototype changed; a setting set is still
  // held against a later reload of the stored values, which would put the
  // stored one back without a word.
  void setFirstSetting(OdInt32 value)
  {
    m_data.setHeaderWord1(static_cast<OdUInt32>(value));
    m_touched = true;
  }
  OdInt32 getSecondSetting() const { return static_cast<OdInt32>(m_data.getHeaderWord2()); }
  void setSecondSetting(OdInt32 value)
  {
    m_data.setHeaderWord2(static_cast<OdUInt32>(value));
    m_touched = true;
  }
  void setIndex(OdUInt16 index);
  void setName(const OdString& name);
  OdBinaryData getHeaderData() const { return m_data.getHeaderData(); }
  static OdBinaryData getDefaultHeaderData() { return OdDgTablePrototypeData::getDefaultHeaderData(); }
  void setHeaderData(const OdBinaryData& data);
  OdUInt32 getSchemaCount() const { return m_data.getSchemaCount(); }
  OdDgPrototypeSchema getSchemaAt(OdUInt32 position) const { return m_data.getSchemaAt(position); }
  bool getSchema(OdUInt16 id, OdDgPrototypeSchema& out) const { return m_data.getSchema(id, out); }
  bool getSchemaByName(const OdString& name, OdDgPrototypeSchema& out) const
  {
    return m_data.getSchemaByName(name, out);
  }
  OdInt32 getSchemaIdByName(const OdString& name) const { return m_data.getSchemaIdByName(name); }
  bool hasSchema(OdUInt16 id) const { return m_data.hasSchema(id); }
  // Normalises the caller's schema in place, then stores a copy.
  void setSchema(OdDgPrototypeSchema& schema);
  // Marks the prototype changed even when there was no such schema.
  void removeSchema(OdUInt16 id);

  bool isChanged() const { return m_changed; }
  // Whether a setter ran since the values were last loaded.
  bool isTouched() const { return m_touched; }
  void setChanged(bool changed) { m_changed = changed; }
  // The whole prototype in the plain form the schema records read.
  const OdDgTablePrototypeData& data() const { return m_data; }
  // Takes index, name, settings, header data and schemas as given, each
  // schema's items in their order, as loading them from stored records
  // does (no item is moved); the prototype is changed and set since then.
  void setData(const OdDgTablePrototypeData& data)
  {
    m_data = data;
    m_changed = true;
    m_touched = true;
  }

  // The stored form (X-attributes of `element`). Loading rebuilds the
  // schema map and takes index, name, settings and header data from the
  // records; a record that does not read is skipped. Saving adds the
  // extended type X-attribute when it is missing and, while the prototype
  // is changed, rewrites every description, schema and item record in one
  // step; it leaves the changed flag as it is (what was set is stored
  // then, so a later reload may read it back).
  void loadSchemas(const OdDgElement& element);
  void saveSchemas(OdDgElement& element);
  // Loads again when the element's X-attributes are no longer those last
  // loaded or written (or only the index and name were taken from them)
  // and nothing was set since: X-attributes that reach the element after
  // its record (a clone, a copy, an undo) or are written straight into it
  // are what the prototype holds then. True when it loaded.
  bool follow(const OdDgElement& element);
  // The same for the index and name alone, as the prototype table's
  // look-ups by name and index need them: read from the description
  // record only, the schemas are left for when they are asked for.
  void followIndexAndName(const OdDgElement& element);
  // Only the index and name (the first description record of prototype
  // index 0): what reading the element's record takes, so that finding a
  // prototype loads no schemas; the rest follows on attaching it or when
  // asked for.
  void takeIndexAndName(const OdDgElement& element);
  // Attaching the element: the stored values are loaded and the changed
  // flag cleared, unless values were set since they were last loaded or
  // stored; those stay, still changed.
  void attach(const OdDgElement& element);

private:
  OdDgTablePrototypeData m_data;
  bool m_changed = true;
  // Whether a setter ran since the values were last loaded or stored, the
  // X-attribute set they were loaded from or written into (`m_loaded`:
  // fully, not only the index and name), and the set the index and name
  // were last taken from.
  bool m_touched = false;
  bool m_loaded = true;
  OdDgByteArray m_seen;
  OdDgByteArray m_headSeen;
};

class OdDgPrototypeElement : public OdDgElement, public OdDgSavePreparation
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgPrototypeElement);

public:
  OdDgPrototypeElement();

  // The record itself, for the prototype's own code and its tests; it
  // follows X-attributes written straight into the element first.
  OdDgTablePrototypeImpl& record();
  const OdDgTablePrototypeImpl& record() const;

  virtual OdUInt16 getIndex() const;
  virtual OdString getName() const;
  virtual OdInt32 getFirstSetting() const;
  // The settings do not mark the prototype changed.
  virtual void setFirstSetting(OdInt32 value);
  virtual OdInt32 getSecondSetting() const;
  virtual void setSecondSetting(OdInt32 value);

  // Setters run the write check first (eNotOpenForWrite, nothing changed).
  void setIndex(OdUInt16 index);
  void setName(const OdString& name);
  OdBinaryData getHeaderData() const;
  OdBinaryData getDefaultHeaderData() const;
  void setHeaderData(const OdBinaryData& data);
  OdUInt32 getSchemaCount() const;
  // In ascending id order; a default schema past the end.
  OdDgPrototypeSchema getSchemaAt(OdUInt32 position) const;
  // False, `out` untouched, when absent.
  bool getSchema(OdUInt16 id, OdDgPrototypeSchema& out) const;
  // The first schema, in id order, of exactly that name.
  bool getSchemaByName(const OdString& name, OdDgPrototypeSchema& out) const;
  // -1 when absent.
  OdInt32 getSchemaIdByName(const OdString& name) const;
  bool hasSchema(OdUInt16 id) const;
  // Puts the fixed-size items first (the caller's schema changes with it)
  // and stores a copy under its id.
  void setSchema(OdDgPrototypeSchema& schema);
  void removeSchema(OdUInt16 id);
  // The prototype as the schema records read it.
  OdDgTablePrototypeData getPrototypeData() const;
  void getPrototypeData(OdDgTablePrototypeData& out) const;
  // The element body kept as read (8 zero bytes for a new prototype).
  OdBinaryData getElementBody() const;

  // The prototype's values follow its record: read with it (and counted
  // as stored), and read again when it is attached unless they were
  // changed since.
  void readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size) override;
  void copyRecordFrom(const OdDgElement& other) override;
  void setLevelFromModel(bool attach, bool children, const OdDgElementId* modelId) override;
  bool finishWhenRestored() const override { return true; }
  // Writes changed values into the X-attributes before a save.
  void prepareForSave() override;

private:
  mutable OdDgTablePrototypeImpl m_prototype;
};
typedef OdSmartPtr<OdDgPrototypeElement> OdDgPrototypeElementPtr;

// Makes the prototype element class known to the database's core (which
// collection its elements join, what the prototype table holds and how it
// looks them up); the DGN module calls it as it starts.
void odDgRegisterPrototypeElementHooks();
