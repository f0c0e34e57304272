// Tables and collections of a DGN database. A table (element type 96) is a
// complex record whose components are its table records (type 95); a
// collection only lists the ids of its members and is never stored itself.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "elements/DgElement.h"
#include "storage/DgElementIterator.h"

// The members of a collection, in the order they were added, and the
// elements it holds while it is in no database (its non-resident members).
// Those have no ids of the database: the collection makes an id of its own
// for each, valid while it holds the element, and hands them over to its
// database when it is bound to one.
//
// The shared base is no run-time class of its own: each collection's class
// stands directly under OdDgElement. A pointer is tested for a collection
// by its C++ class (cast), never by a descriptor.
class OdDgNonDBROCollection : public OdDgElement
{
public:
  // The object as a collection; null for none (and for null).
  static OdSmartPtr<OdDgNonDBROCollection> cast(const OdRxObject* object);
  // No descriptor: the element's would answer for every element.
  static OdRxClass* desc() = delete;
  // Collections are never stored and have no pair of their own.
  OdInt32 getElementType() const override { return -1; }
  double getLastModifiedTime() const override { return lastModifiedTimeNotKept(); }
  OdInt32 getElementSubType() const override { return -1; }

  OdDgNonDBROCollection() = default;
  OdDgNonDBROCollection(const OdDgNonDBROCollection&) = delete;
  OdDgNonDBROCollection& operator=(const OdDgNonDBROCollection&) = delete;

  // False (and nothing changed) for a null id or one already a member.
  bool add(const OdDgElementId& id);
  // Adds an element as a member, after the write check: null adds nothing;
  // OdError(eNotThatKindOfClass) for an element of a class the collection
  // does not hold, OdError(eWrongDatabase) for one of another database;
  // one without an id first joins the collection's database, without an
  // owner (OdError(eNoDatabase) when the collection has none). The
  // collection is unchanged when it throws.
  void add(OdDgElement* element);
  // Whether elements of the class may be members: the class the collection
  // holds and the classes derived from it.
  bool acceptsChildClass(const OdRxClass* cls) const override;
  // Takes one id out without erasing its element: the first member equal
  // to it, else the held element of that id, whose own id goes with it
  // (the element is let go). An id the collection does not hold changes
  // nothing.
  void removeElementId(const OdDgElementId& id);
  // Whether the id is a member, erased members included.
  bool has(const OdDgElementId& id) const;
  bool contains(const OdDgElementId& id) const { return has(id); }
  // Whether the id is among the members as a walk over them finds it
  // (erased members after the first passed over).
  bool hasChild(const OdDgElementId& id) const override { return listHasChild(m_members, id); }
  OdUInt32 getFirstListCount() const override { return static_cast<OdUInt32>(m_members.size()); }
  OdUInt32 count() const { return getFirstListCount(); }
  // OdError(eInvalidIndex) at or past the end.
  OdDgElementId getFirstListItem(OdUInt32 index) const override;
  OdDgElementId getAt(OdUInt32 index) const { return getFirstListItem(index); }
  // The member with that name: the null id here, as members in general have
  // none; the collections whose members are named answer by name.
  virtual OdDgElementId getAt(const OdString& name) const;
  const std::vector<OdDgElementId>& members() const { return m_members; }
  void clear()
  {
    m_members.clear();
    m_index.clear();
    ++m_generation;
    ++m_rewrites;
  }
  // Counts the changes of the member list: indexes over the members know
  // by it when to rebuild.
  OdUInt32 memberGeneration() const { return m_generation; }
  // Counts the changes that were not appends (removals, clearing): while
  // it stands, an index need only take in the members added at the end.
  OdUInt32 memberRewrites() const { return m_rewrites; }
  // An iterator over the members; the collection must not change while it
  // is used.
  OdDgElementIteratorPtr newFirstListIterator(bool atBeginning = true, bool skipErased = true) const override
  {
    return odDgCreateElementIterator(&m_members, atBeginning, skipErased);
  }
  OdDgElementIteratorPtr createIterator(bool atBeginning = true, bool skipErased = true) const
  {
    return newFirstListIterator(atBeginning, skipErased);
  }
  // A collection's children are its members: the child iterator is the
  // members' iterator.
  OdDgElementIteratorPtr newChildIterator(bool atBeginning = true, bool skipErased = true) const override
  {
    return newFirstListIterator(atBeginning, skipErased);
  }
  // Reports every member that is not erased, in order, to a wblock clone
  // filer (a clone takes the members along); any other filer hears
  // nothing, as from every element.
  void collectReferences(OdDgFiler* filer) const override;

  // ---- non-resident members
  // Holds an element while the collection is in no database, after the
  // write check: null holds nothing, an element held already is not held
  // twice. OdError(eNotThatKindOfClass) for a class the collection does
  // not hold, OdError(eWrongDatabase) for an element that is in a
  // database. A collection that has a database adds the element as add()
  // does instead. The held elements are the element's pending members,
  // over stubs it owns (holdPendingChild): getSecondListCount, getSecondListItem,
  // hasSecondListChild and newSecondListIterator read them.
  void addNonResident(OdDgElement* element);

  // The database the collection belongs to, also while it has no id of its
  // own (collections are bound to their database when it makes them).
  OdDgDatabase* owningDatabase() const { return database() ? database() : m_owner; }
  // Binds the collection to `db`; the elements it holds join `db` as
  // members, in the order they were given, and their own ids replace the
  // collection's. When one cannot join, it and those after it stay held
  // and the error passes on.
  void bindToDatabase(OdDgDatabase* db);
  // A collection that joins a database binds to it: its held elements
  // become members, not children.
  void adoptPendingChildren() const override;

  // Collections have no record: nothing is read or written.
  void readRecord(const OdDgRecordKey&, const OdUInt8*, OdUInt32) override {}
  void writeRecord(OdDgByteArray& record) const override { record.clear(); }

private:
  std::vector<OdDgElementId> m_members;
  std::unordered_set<const OdDgElementStub*> m_index;   // the members' stubs, for has()
  OdUInt32 m_generation = 0;
  OdUInt32 m_rewrites = 0;
  OdDgDatabase* m_owner = nullptr;
};
typedef OdSmartPtr<OdDgNonDBROCollection> OdDgNonDBROCollectionPtr;

// The run-time members of a collection class: registered directly under
// OdDgElement, in the one form of an element class, without custom flags;
// the class is its own implementation.
#define DG_DEFINE_COLLECTION_MEMBERS(Name)                                                        \
  RX_DEFINE_CLASS_MEMBERS_FIRST_FORM(Name, OdDgElement, #Name, true, 0)                           \
  RX_DEFINE_PSEUDOCONSTRUCTOR(Name, Name)

#define DG_COLLECTION_CLASS(Name, Member)                                                         \
  class Name : public OdDgNonDBROCollection                                                       \
  {                                                                                               \
    DG_DECLARE_ELEMENT_MEMBERS(Name);                                                                     \
                                                                                                  \
  public:                                                                                         \
    bool acceptsChildClass(const OdRxClass* cls) const override;                                  \
  };                                                                                              \
  typedef OdSmartPtr<Name> Name##Ptr;
#define DG_OWN_COLLECTION_CLASS(Name, Member)
#include "tables/DgCollectionClasses.def"
#undef DG_OWN_COLLECTION_CLASS
#undef DG_COLLECTION_CLASS

struct OdDgModelIndexEntry;

// The models of a database, in table order. Searches by name and by entry
// id are the models' own (models/DgModelOperations.h); has() counts erased
// models, the iterator and getCount skip them. The stream "Dgn~Mix" is
// the table's own form: read first when a file is loaded, written from
// the live models when it is saved.
class OdDgModelTable : public OdDgNonDBROCollection
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgModelTable);

public:
  using OdDgNonDBROCollection::getAt;
  using OdDgNonDBROCollection::add;
  bool acceptsChildClass(const OdRxClass* cls) const override;
  // The first live model whose name equals `name` ignoring case; the null
  // id for none or an empty name.
  OdDgElementId getAt(const OdString& name) const override;
  // The first live model with that entry id; the null id for none.
  OdDgElementId getAtEntryId(OdUInt32 entryId) const;
  // Adds a model as a model of the database: besides the list it gets the
  // next entry id, the table as owner, its element's handle as its own and
  // the settings values the database gives new models; with
  // `createViewGroup` also its default view group. A model taken into the
  // list alone would keep whatever number it had (0, the default model's,
  // for a new one), and a save would give two models one storage. Nothing
  // for null; eNotThatKindOfClass for an element that is not a model.
  void add(OdDgElement* model, bool createViewGroup = false);
  // A new database's default model, "Model" described "Default Model",
  // added with its view group; eNotInitializedYet without the model class.
  OdDgModelPtr createDefaultModel(bool is3d);
  // The largest entry id of the models, erased ones included; 0 for none.
  OdUInt32 getMaxEntryId() const;
  // The entry id to give a new model, kept by the database as its last
  // assigned one; eNotInDatabase without a database.
  OdUInt32 getNextEntryId();
  // The models that are not erased.
  OdUInt32 getCount() const;
  // Passes `operation` to every model, erased ones included, and through
  // each to its graphic elements that are loaded; the table's own models
  // are not handed to it.
  void notifyChildren(const std::function<void(OdDgElement*)>& operation) const;
  // The entries of the stream's bytes. eInvalidInput for no data or none;
  // eEndOfFile for bytes that stop inside an entry (what was read is left
  // in `entries`); eOk otherwise.
  static OdResult readFromStream(const OdDgByteArray* data, std::vector<OdDgModelIndexEntry>& entries);
  // The stream of the models a save writes (savedModels), each entry from
  // the model's fields, stamped now. eInvalidInput, nothing written, for
  // no data object.
  OdResult writeToStream(OdDgByteArray* data) const;
  // The live models in table order, then the database's models the table
  // does not list (none in practice), so that nothing loaded is dropped.
  std::vector<OdDgModelPtr> savedModels() const;
};
typedef OdSmartPtr<OdDgModelTable> OdDgModelTablePtr;

// The tag definition sets of a database, in file order, with the item type
// libraries, XML schema containers and EC schemas that share the table and
// its names. Adding (the collection's add) checks write access; the
// iterator skips erased members, has() counts them.
class OdDgTagDefinitionSetTable : public OdDgNonDBROCollection
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgTagDefinitionSetTable);

public:
  using OdDgNonDBROCollection::getAt;
  using OdDgNonDBROCollection::add;
  bool acceptsChildClass(const OdRxClass* cls) const override;
  // The collection's add; the member is listed among the database's
  // non-model elements too, which is what a save writes: a set added here
  // alone would otherwise be lost by the next save.
  void add(OdDgElement* element);
  // The member of that exact name, as the installed name reader reads it;
  // the null id for none or an empty name. Answered from a name index: the
  // first live member of each name, built again when the members changed
  // or when the member found no longer has that name (names live in the
  // members' own linkages and X-attributes, which change without the
  // table knowing).
  OdDgElementId getAt(const OdString& name) const override;
  // A member renamed through its set: the index moves the entry of the old
  // name (when it has one) to the new name, replacing the member that
  // name had.
  void rename(const OdString& oldName, const OdString& newName, const OdDgElementId& id);
  // The index is built again at the next look-up.
  void setIndexStale() { m_stale = true; }

private:
  void rebuildIndex() const;
  OdString nameOf(const OdDgElementId& id) const;

  mutable std::map<std::wstring, OdDgElementId> m_names;
  mutable bool m_stale = true;
  mutable OdUInt32 m_indexedGeneration = 0;
};
typedef OdSmartPtr<OdDgTagDefinitionSetTable> OdDgTagDefinitionSetTablePtr;

// How the table reads a member's name. Tag sets are named by their string
// linkage of key 1, which is what the table reads by itself; the named
// controls install the reader that also knows the names item type
// libraries keep in an X-attribute. Null puts the table's own back.
typedef OdString (*OdDgTagSetTableNameReader)(const OdDgElement& entry);
void odDgSetTagSetTableNameReader(OdDgTagSetTableNameReader reader);

// The shared cell definitions of a database, found by name, and the scale
// their geometry has relative to its stored size.
class OdDgSharedCellDefinitionTable : public OdDgNonDBROCollection
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgSharedCellDefinitionTable);

public:
  // Write check, then adds a definition: one outside any database is
  // first added to the table's database; it is listed among the non-model
  // elements too, so a save keeps it. eNotThatKindOfClass for an element
  // that is no shared cell definition, eWrongDatabase for one of another
  // database; the table is unchanged then.
  using OdDgNonDBROCollection::add;
  void add(OdDgElement* definition);
  bool acceptsChildClass(const OdRxClass* cls) const override;
  // The first definition with that name (case-sensitive); erased ones only
  // when asked for. The null id when there is none.
  // Answered from a name index, built from the members when they changed
  // since it was built.
  OdDgElementId getAt(const OdString& name, bool includeErased) const;
  OdDgElementId getAt(const OdString& name) const override { return getAt(name, false); }
  // A definition of the table was renamed: it is found under the new name.
  void renameEntry(const OdString& oldName, const OdString& newName, const OdDgElementId& id);

  // The factor by which the definitions' geometry stands scaled against
  // the size the file stores (cells/DgDefinitionScale.cpp).
  double scale() const { return m_scale; }
  // Multiplies the scale by `factor`; with `scaleChildren` every
  // definition that opens is scaled by it too, about the coordinate
  // origin (its children and its origin). A
  // factor of 1 touches nothing; one that is not a positive finite number
  // is eInvalidInput, nothing changed. A definition that cannot be scaled
  // does not stop the others; the first such failure is the result.
  OdResult scaleBy(bool scaleChildren, double factor);
  // Scales the definitions to the model's working units: the scale becomes
  // 1 / (UORs per working unit). eInvalidInput, nothing changed, without a
  // model or for a factor that is not a positive finite number.
  OdResult adjustScaleToModel(const OdDgModel* model);
  // Scales the definitions back to their stored size; the scale becomes 1.
  // eInvalidInput for a scale that is not above 0.
  OdResult resetScale();
  // Only the scale changes; eInvalidInput, nothing changed, for a value
  // that is not a positive finite number.
  OdResult setScale(double value);

private:
  void buildNameIndex() const;
  // The index brought up to date with the members: those appended since
  // it was built are taken in, any other change builds it again.
  void refreshNameIndex() const;
  void indexNamesFrom(std::size_t first) const;
  double m_scale = 1.0;
  // The definitions of each name, in member order.
  mutable std::map<std::wstring, std::vector<OdDgElementId>> m_names;
  mutable bool m_namesStale = true;
  mutable OdUInt32 m_namesGeneration = 0;
  mutable OdUInt32 m_namesRewrites = 0;
  mutable std::size_t m_namesCount = 0;
};
typedef OdSmartPtr<OdDgSharedCellDefinitionTable> OdDgSharedCellDefinitionTablePtr;

// The view groups of a database (element type 97 outside the models), in
// the order they were added; erased ones stay listed.
class OdDgViewGroupTable : public OdDgNonDBROCollection
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgViewGroupTable);

public:
  using OdDgNonDBROCollection::add;
  using OdDgNonDBROCollection::getAt;
  // Write check; null adds nothing. eNotThatKindOfClass for anything but a
  // view group, eWrongDatabase for one of another database; one without an
  // id joins the table's database first, without an owner.
  void add(OdDgElement* group);
  // The first live view group whose name equals `name` ignoring case
  // (the empty name finds the first group without one); null when none.
  OdDgElementId getAt(const OdString& name) const override;
  // Write check, then a new group "Default for " and the model's name with
  // eight views, each with a level mask: views 0 to 3 on and laid out as
  // the standard views for a 3D model, view 0 only for a 2D one; every
  // view shows the model.
  // eNullObjectPointer without a model.
  OdDgElementId createModelViewGroup(const OdDgModel* model);
  // A new group "Default" with view 0 on.
  void createDefaultViewGroup();

private:
  OdDgElementId createViewGroup(const OdString& name, int viewsOn);
};
typedef OdSmartPtr<OdDgViewGroupTable> OdDgViewGroupTablePtr;

// The named views of a database (views, element type 98, outside any view
// group), found and added as view groups are.
class OdDgNamedViewTable : public OdDgNonDBROCollection
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgNamedViewTable);

public:
  using OdDgNonDBROCollection::add;
  using OdDgNonDBROCollection::getAt;
  void add(OdDgElement* view);
  OdDgElementId getAt(const OdString& name) const override;
};
typedef OdSmartPtr<OdDgNamedViewTable> OdDgNamedViewTablePtr;

// The prototype elements of a database (element type 107, subtype 6 in the
// element type table). Its members are prototype elements (the class the
// table prototype kind registers), found by exact name and by index.
class OdDgPrototypeElementTable : public OdDgNonDBROCollection
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgPrototypeElementTable);

public:
  using OdDgNonDBROCollection::add;
  using OdDgNonDBROCollection::getAt;
  OdDgPrototypeElementTable();
  bool acceptsChildClass(const OdRxClass* cls) const override;
  // The write check (without an undo record), then the collection's add.
  // Elements name a prototype by its index and find it by name, so a new
  // prototype of a name the table holds is not added: the id of the one
  // held is answered instead; one whose index is taken first takes the
  // free index. A prototype the table takes is filed among the database's
  // non-model elements (once), so that a save writes it. Answers the id of
  // the prototype the table now uses. Files are loaded as they are stored,
  // past this rule.
  OdDgElementId add(OdDgElement* prototype);
  // The first live prototype of exactly that name (letter case counts),
  // or of that index; the null id when there is none.
  OdDgElementId getAt(const OdString& name) const override;
  OdDgElementId getAtIndex(OdUInt16 index) const;
  // The lowest index, counting from 1, that no prototype has.
  OdUInt16 getFreeIndex() const;
};
typedef OdSmartPtr<OdDgPrototypeElementTable> OdDgPrototypeElementTablePtr;

// The look-ups of the table over any list of members (the database's
// prototype collection included): erased members and elements that are no
// prototype are passed over. `name` null: by index.
OdDgElementId odDgFindPrototype(const std::vector<OdDgElementId>& members, const OdString* name, OdUInt16 index);
OdUInt16 odDgFreePrototypeIndex(const std::vector<OdDgElementId>& members);

// Registers the collection classes (and their base) with the run-time class
// system and takes them back; both are called while the DGN module starts
// and stops.
void odDgRegisterCollectionClasses();
void odDgUnregisterCollectionClasses();

namespace OdDgTableRecords
{
// The level every new database has, with the entry id files give it.
constexpr OdUInt32 kDefaultLevelEntryId = 64;
} // namespace OdDgTableRecords

// The record of a new, empty table of the given subtype (1 level, 2 font,
// 3 text style, 4 level filter, 5 dimension style, 6 multiline style,
// 7 line style, 8 line style definition, 9 dictionary, 10 registered
// applications, 18 material, 19 level mask index): the element header,
// a component count of 0 and the table's own initial bytes.
OdDgByteArray odDgNewTableRecordBytes(OdUInt32 subtype, OdUInt64 handle);

// A new table element of that subtype, of the class the element type table
// names for it, holding the record above. eNotInitializedYet while the DGN
// module is not running.
OdDgElementPtr odDgCreateTable(OdUInt32 subtype);

// A new element of the class the element type table names for one whole
// record, holding it. eNotInitializedYet while the DGN module is not
// running; the reader's errors for a record too short for its header.
OdDgElementPtr odDgCreateElementFromRecord(const OdDgByteArray& record);

// A new level record named `name` with the entry id given.
OdDgElementPtr odDgCreateLevelRecord(const OdString& name, OdUInt32 entryId);

// The name of a table record: the text of its name string linkage (id
// 0x56D2, string 1); empty when it has none.
OdString odDgTableRecordName(const OdDgElement* record);
// Gives a table record a new name: its name string linkage is replaced by
// one with the new text (added when it had none); the rest of the record
// stays as it was. The element's record is re-read from the new bytes.
void odDgSetTableRecordName(OdDgElement* record, const OdString& name);

// The entry id of a table record: its first 32-bit field.
OdUInt32 odDgTableRecordEntryId(const OdDgElement* record);

// Appends a component to a table and makes the table's stored component
// count say so. The component must be database-resident already.
// eNotThatKindOfClass for a component that is no table record (type 95).
void odDgAppendTableRecord(OdDgElement* table, OdDgElement* record);

// The component of a table with that name (case-sensitive) or entry id,
// as the table's own look-up finds it; the null id when there is none.
// Erased components only with `getErased`.
OdDgElementId odDgTableGetAt(const OdDgElement* table, const OdString& name, bool getErased = false);
OdDgElementId odDgTableGetAtEntryId(const OdDgElement* table, OdUInt32 entryId, bool getErased = false);
