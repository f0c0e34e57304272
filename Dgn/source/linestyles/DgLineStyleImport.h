// Importing the line styles of an RSC file into a drawing: each style
// becomes a line style record whose definition, and the definitions it
// refers to, are copied into the line-style definition table; references
// by RSC position become element handles.
#pragma once

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "elements/DgElement.h"
#include "rsc/DgLineStyleRscMap.h"

class OdDgDatabase;

// Which top definitions (those a line style record names) use each
// definition of the table, directly or through their references.
class DefinitionUserMap
{
public:
  // An entry per live definition of `definitions`; every live record of
  // `styles` with a definition in the file is a user of its definition.
  // OdError(eNotThatKindOfClass) for a table child that is no line style.
  void build(const OdDgElement& styles, const OdDgElement& definitions);
  // Records `user` for `definition` and for every definition it reaches by
  // handle; only definitions with an entry are recorded.
  void addUser(const OdDgElementId& user, const OdDgElementId& definition);
  // Takes `definition` out of every user list and erases the definitions
  // no one uses any more.
  void purge(const OdDgElementId& definition);

  const std::vector<OdDgElementId>* usersOf(const OdDgElementId& definition) const;

private:
  void addUser(const OdDgElementId& user, const OdDgElementId& definition, std::vector<OdDgElementId>& path);

  OdDgElementIdMap<std::vector<OdDgElementId>> m_users;
};

// What one import has copied so far.
struct OdDgLsImportState
{
  OdDgLsImportState() = default;
  OdDgLsImportState(const OdDgLsImportState&) = delete;
  OdDgLsImportState& operator=(const OdDgLsImportState&) = delete;
  ~OdDgLsImportState();

  std::vector<std::pair<OdString, OdDgElementId>> styles;
  // Symbol cells copied into the definition table: the cell a symbol's
  // handle or bytes gave, and its copy. A symbol that several definitions
  // place is copied once.
  std::vector<std::pair<OdDgElementId, OdDgElementId>> cells;
  // The cells built from the bytes of the file's symbols, by form (V7)
  // and RSC position, under ids that live as long as the import. The map
  // is the import's own: its positions are not those of the shared map
  // whose symbols the database keeps cells for, so these stay apart.
  std::map<std::pair<bool, OdUInt32>, OdDgElementId> builtCells;
  std::vector<std::unique_ptr<OdDgElementStub>> builtStubs;
  // A hostile file can nest references without end or share them many
  // times over; past this many copies nothing more is copied.
  static constexpr std::size_t kMaxCopies = 4096;
  static constexpr int kMaxDepth = 32;
  std::size_t copies = 0;
};

// Reads the RSC file at `path` into a map of its own and copies each of its
// styles into `db`. False for an empty path; a file that cannot be read or
// holds no names changes nothing.
bool odDgLsImportRscFile(OdDgDatabase* db, const OdString& path);
// Copies the definition of the style named `name` and what it refers to;
// the null id when its kind is not copied (a point symbol alone).
OdDgElementId odDgLsCopyRscLineStyleDefinition(const OdDgRscLineStyleDef& definition, OdDgElement& table,
                                              const OdDgLineStyleDefRscMap& map, const OdString& name,
                                              OdDgLsImportState& state);
// Copies the map's definition at (`position`, `typeIndex`) and what it
// refers to; the null id when there is none.
OdDgElementId odDgLsCopyRscDefinition(OdDgElement& table, const OdDgLineStyleDefRscMap& map, OdUInt32 position,
                                      int typeIndex, OdDgLsImportState& state, int depth = 0);
