// Names of EC schemas and classes carried by value: a custom attribute names
// the class it is an instance of, a struct property its struct class, a
// schema the schemas it refers to. Names are held encoded (see
// xml/DgECNames.h), so two references compare as the stored texts do.
#pragma once

#include <map>
#include <utility>

#include "OdArray.h"
#include "OdSmartPtr.h"
#include "OdString.h"

class OdDgDatabase;
class OdDgECClass;
class OdDgECProperty;
class OdDgElementId;
class OdDgFiler;

// Schema name and prefix are encoded on the way in; the version text
// ("1.3", "01.00") is kept as given.
class OdDgECSchemaReference
{
public:
  OdDgECSchemaReference() = default;
  OdDgECSchemaReference(const OdString& schemaName, const OdString& version, const OdString& prefix)
  {
    set(schemaName, version, prefix);
  }

  void set(const OdString& schemaName, const OdString& version, const OdString& prefix);

  const OdString& getSchemaName() const { return m_schemaName; }
  const OdString& schemaName() const { return getSchemaName(); }
  const OdString& getVersion() const { return m_version; }
  const OdString& version() const { return getVersion(); }
  const OdString& getPrefix() const { return m_prefix; }
  const OdString& prefix() const { return getPrefix(); }
  void setSchemaName(const OdString& name);
  void setVersion(const OdString& version) { m_version = version; }
  void setPrefix(const OdString& prefix);

  // A reference without a schema name names nothing, whatever else it holds.
  bool isEmpty() const { return m_schemaName.isEmpty(); }
  // The schema element of this schema's name in `db` (null id for none).
  OdDgElementId findSchema(OdDgDatabase* db) const;

  // Exact, case-sensitive; the order is (name, version, prefix) in code-unit
  // order, versions as text (1.10 before 1.9).
  bool operator==(const OdDgECSchemaReference& other) const;
  bool operator!=(const OdDgECSchemaReference& other) const { return !(*this == other); }
  bool operator<(const OdDgECSchemaReference& other) const;

private:
  OdString m_schemaName;
  OdString m_prefix;
  OdString m_version;
};

// A class name on top of its schema's reference; usable wherever a schema
// reference is expected.
class OdDgECClassReference : public OdDgECSchemaReference
{
public:
  OdDgECClassReference() = default;
  OdDgECClassReference(const OdString& className, const OdString& schemaName, const OdString& version,
                       const OdString& prefix)
  {
    set(className, schemaName, version, prefix);
  }
  OdDgECClassReference(const OdString& className, const OdDgECSchemaReference& schema)
  {
    setFromSchema(className, schema);
  }

  // The schema fields are taken as it is stored in `schema` (already encoded).
  void setFromSchema(const OdString& className, const OdDgECSchemaReference& schema);
  void set(const OdString& className, const OdString& schemaName, const OdString& version, const OdString& prefix);

  const OdString& getClassName() const { return m_className; }
  void setClassName(const OdString& name);
  OdDgECSchemaReference schemaReference() const { return *this; }
  // The class this names in `db`, converted to an EC class when its schema
  // element holds item types; null when there is none.
  OdSmartPtr<OdDgECClass> findClass(OdDgDatabase* db) const;
  // That class's own property of the name (encoded for the look-up); null
  // when the class or the property is not there.
  OdSmartPtr<OdDgECProperty> findProperty(const OdString& name, OdDgDatabase* db) const;

  // class + "_" + schema. Not unique: class A_B of schema C and class A of
  // schema B_C give the same text, so collections key by the pair instead.
  OdString getQualifiedName() const;
  // class + " " + schema. Unique, since encoded names hold no blank.
  OdString getRegistryKey() const;

  bool operator==(const OdDgECClassReference& other) const;
  bool operator!=(const OdDgECClassReference& other) const { return !(*this == other); }
  bool operator<(const OdDgECClassReference& other) const;

private:
  OdString m_className;
};

// Schema references in insertion order, each with a flag (its meaning lies
// with the owner: how the reference entered), found by name and by prefix.
// No two entries added through `append` share a name or a non-empty prefix.
class OdDgECSchemaReferenceArray
{
public:
  OdDgECSchemaReferenceArray() = default;
  virtual ~OdDgECSchemaReferenceArray() = default;

  virtual unsigned count() const { return m_references.size(); }
  // By schema name alone; version and prefix are not looked at.
  virtual bool contains(const OdDgECSchemaReference& reference) const;
  // The names are the stored (encoded) texts; they are not encoded again.
  virtual bool findByName(const OdString& schemaName, OdDgECSchemaReference& found) const;
  // The empty prefix finds the first entry without one.
  virtual bool findByPrefix(const OdString& prefix, OdDgECSchemaReference& found) const;
  // An empty reference past the end.
  virtual OdDgECSchemaReference getAt(unsigned index) const;
  // Refuses a name held at another index; an index past the end throws
  // OdError_InvalidIndex.
  virtual bool setAt(unsigned index, const OdDgECSchemaReference& reference, bool flag);
  // Replaces the entry of the same name (a cleared flag stays cleared), or
  // appends a new one.
  virtual bool addOrReplace(const OdDgECSchemaReference& reference, bool flag);
  // False when the name or the (non-empty) prefix is taken.
  virtual bool append(const OdDgECSchemaReference& reference, bool flag);
  virtual bool removeByName(const OdString& schemaName);
  virtual bool removeAt(unsigned index);
  virtual void clear();
  // Set for a name or index the array does not hold.
  virtual bool getFlagByName(const OdString& schemaName) const;
  virtual bool getFlagAt(unsigned index) const;
  // Count, then per entry name, version and prefix (each 16-bit units and
  // a 16-bit zero) and the flag as 16 bits. Reading replaces the content;
  // a count that the remaining bytes cannot hold, or a stream that ends
  // early, leaves the array empty and answers false.
  virtual bool readFields(OdDgFiler* filer);
  virtual void writeFields(OdDgFiler* filer) const;

private:
  void rebuildIndexes();
  void indexPrefix(const OdString& prefix, unsigned at);
  unsigned indexed(const std::map<OdString, unsigned>& index, const OdString& key) const;

  OdArray<bool> m_flags;
  OdArray<OdDgECSchemaReference> m_references;
  std::map<OdString, unsigned> m_byName;
  std::map<OdString, unsigned> m_byPrefix;
};

// Class references in insertion order, keyed by the (class, schema) pair:
// version and prefix have no say in an entry's identity.
class OdDgECClassReferenceArray
{
public:
  OdDgECClassReferenceArray() = default;
  virtual ~OdDgECClassReferenceArray() = default;

  virtual unsigned count() const { return m_references.size(); }
  // By qualified name ("class_schema", looked up unchanged): the first
  // entry whose qualified name is that text.
  virtual bool find(const OdString& qualifiedName, OdDgECClassReference& found) const;
  // By the entry's (class, schema) pair.
  virtual bool find(const OdDgECClassReference& key, OdDgECClassReference& found) const;
  virtual OdDgECClassReference getAt(unsigned index) const;
  // Refuses a pair held at another index; an index past the end throws
  // OdError_InvalidIndex.
  virtual bool setAt(unsigned index, const OdDgECClassReference& reference);
  // Replaces the entry of the same pair, or appends.
  virtual bool addOrReplace(const OdDgECClassReference& reference);
  // False when the pair is taken.
  virtual bool add(const OdDgECClassReference& reference);
  virtual bool remove(const OdString& qualifiedName);
  virtual bool remove(const OdDgECClassReference& key);
  virtual bool removeAt(unsigned index);
  virtual void clear();
  // Count, then per entry class, schema, version and prefix, each 16-bit
  // units and a 16-bit zero. Bad input as for schema reference arrays.
  virtual bool readFields(OdDgFiler* filer);
  virtual void writeFields(OdDgFiler* filer) const;

private:
  typedef std::pair<OdString, OdString> Key;
  static Key keyOf(const OdDgECClassReference& reference)
  {
    return Key(reference.getClassName(), reference.getSchemaName());
  }
  void rebuildIndex();
  int findQualified(const OdString& qualifiedName) const;

  OdArray<OdDgECClassReference> m_references;
  std::map<Key, unsigned> m_index;
};

// The schemas every database knows without a schema element, by their
// namespace prefix: class names in a document may use one that the
// document does not list. The table lives with the schema elements, which
// install its look-up (ec/DgECClassLookupHook.h) at module start and remove
// it at stop; without it no prefix is known.
bool odDgFindStandardECSchemaByPrefix(const OdString& prefix, OdDgECSchemaReference& found);
