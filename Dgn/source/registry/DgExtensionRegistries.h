// The two id registries of the running DGN module: X-attribute classes by
// 32-bit handler id and linkage creators by 16-bit primary id. Both are
// filled while the module starts and emptied while it stops; in between
// they are only read (also by restore workers). Ids without an entry still
// become objects: proxies that keep the id and the bytes, so that what a
// file holds survives a load.
#pragma once

#include <cstddef>
#include <map>

#include "elements/DgAttributeLinkage.h"
#include "OdRxClass.h"
#include "OdSmartPtr.h"

// The X-attribute objects made by handler id are the extension family's
// (odDgCreateXAttribute, extensions/DgXAttributeCreation.h).

class OdDgXAttributeHandlerRegistry
{
public:
  // The registry of the running module, or null while none runs.
  static OdDgXAttributeHandlerRegistry* getInstance();
  // The registry of the running module; OdError(eNotInitializedYet) when
  // no module runs.
  static OdDgXAttributeHandlerRegistry& instance();
  // setClass on the running module's registry (the same refusal).
  static OdRxClassPtr registerClass(OdUInt32 handlerId, OdRxClass* cls);

  // Enters a class for a handler id, replacing any earlier entry; a null
  // class removes the entry. A class that is no X-attribute class (one not
  // derived from the base the module names at start) is refused with
  // OdError(eNotThatKindOfClass) and nothing changes.
  void add(OdUInt32 handlerId, OdRxClass* cls) { setClass(handlerId, cls); }
  // The same, answering the class the id had before (null for none).
  OdRxClassPtr setClass(OdUInt32 handlerId, OdRxClass* cls);
  void remove(OdUInt32 handlerId) { m_classes.erase(handlerId); }
  OdRxClass* lookup(OdUInt32 handlerId) const;
  std::size_t size() const { return m_classes.size(); }

private:
  std::map<OdUInt32, OdRxClassPtr> m_classes;
};

// Builds the linkage object for one whole raw linkage (4-byte header
// included); null when the data do not suit the creator.
typedef OdDgAttributeLinkagePtr (*OdDgLinkageCreatorFn)(OdUInt16 primaryId, const OdUInt8* bytes, std::size_t size);

class OdDgLinkageCreatorRegistry
{
public:
  typedef std::map<OdUInt16, OdDgLinkageCreatorFn> Map;

  // Null while no module runs.
  static OdDgLinkageCreatorRegistry* getInstance();
  // The registry of the running module; OdError(eNotInitializedYet) when
  // no module runs.
  static OdDgLinkageCreatorRegistry& instance();
  // setCreator on the running module's registry (the same refusal).
  static OdDgLinkageCreatorFn registerCreator(OdUInt16 primaryId, OdDgLinkageCreatorFn creator);

  // Installs the creator of the id (a null creator removes the entry) and
  // answers the one it had before, null for none.
  OdDgLinkageCreatorFn setCreator(OdUInt16 primaryId, OdDgLinkageCreatorFn creator);
  void add(OdUInt16 primaryId, OdDgLinkageCreatorFn creator) { setCreator(primaryId, creator); }
  void remove(OdUInt16 primaryId) { m_creators.erase(primaryId); }
  // The id's entry, or end().
  Map::const_iterator find(OdUInt16 primaryId) const { return m_creators.find(primaryId); }
  Map::const_iterator end() const { return m_creators.end(); }
  OdDgLinkageCreatorFn lookup(OdUInt16 primaryId) const;
  std::size_t size() const { return m_creators.size(); }

private:
  Map m_creators;
};

// The object for one whole raw linkage: the registered creator's, else a
// proxy keeping the bytes. Null for fewer than the 4 header bytes.
OdDgAttributeLinkagePtr odDgCreateLinkage(const OdUInt8* bytes, std::size_t size);
// The same for the linkage a store keeps under `primaryId`: that id picks
// the creator and names the proxy, whatever the bytes' own header says.
// Where no creator takes it, a proxy of that id keeps the bytes; a linkage
// of just its header keeps that header (so that it still says its own
// length when written again), and one shorter than a header (or none) gives
// a proxy without data under the default header. Null only before any
// module start.
OdDgAttributeLinkagePtr odDgCreateLinkage(OdUInt16 primaryId, const OdUInt8* bytes, std::size_t size);

// What the extension kinds make where the registries hold no entry; the
// registries name no kind. The module gives them when it starts; they stay
// after a stop, so that what a later start gives replaces them.
struct OdDgExtensionMakers
{
  // The class every X-attribute handler class derives from.
  OdRxClass* (*xAttributeBase)() = nullptr;
  // The proxy keeping a linkage's id and bytes.
  OdDgLinkageCreatorFn proxyLinkage = nullptr;
};

// Used by the module: start both registries (empty) with the makers, and
// stop them again. Start and stop bracket the instances' lifetime; the
// module fills the tables of ids in between.
void odDgStartExtensionRegistries(const OdDgExtensionMakers& makers);
void odDgStopExtensionRegistries();
