// What the schema element and item type library tests share: texts for
// messages and counts, item types, state blocks through a copy filer and
// the drawings that carry schemas and libraries.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "../dgn_testkit/ElementFixtures.h"
#include "../dgn_testkit/UndoKeepingHost.h"
#include "OdAnsiString.h"
#include "OdMemoryStream.h"
#include "database/DgDatabase.h"
#include "elements/DgElementUndo.h"
#include "itemtypes/DgItemType.h"
#include "storage/DgFiler.h"

namespace schematest
{
inline std::string narrow(const OdString& s) { return std::string(OdAnsiString(s).c_str()); }

// How often `what` stands in the text, overlaps counted.
inline int count(const OdString& text, const wchar_t* what)
{
  int n = 0;
  for (int at = text.find(what); at >= 0; at = text.find(what, at + 1))
    ++n;
  return n;
}

inline OdDgItemTypePtr itemType(const wchar_t* name, OdDgItemType::Category category = OdDgItemType::kItemType)
{
  OdDgItemTypePtr t = OdDgItemType::createObject();
  t->setName(name);
  t->setCategory(category);
  return t;
}

// The element's state block through a copy filer, as bytes.
inline std::vector<OdUInt8> stateBlock(const OdDgElement& e, OdDgDatabase* db)
{
  OdMemoryStreamPtr stream = OdMemoryStream::create();
  OdSmartPtr<OdDgCopyFiler> f = OdDgCopyFiler::createObject(stream.get(), db);
  odDgWriteAllFields(e, f.get());
  f->rewind();
  std::vector<OdUInt8> bytes(static_cast<std::size_t>(f->length()));
  f->readBytes(bytes.data(), static_cast<OdUInt32>(bytes.size()));
  return bytes;
}

inline void readStateBlock(OdDgElement& e, const std::vector<OdUInt8>& bytes, OdDgDatabase* db)
{
  OdMemoryStreamPtr stream = OdMemoryStream::create();
  stream->putBytes(bytes.data(), bytes.size());
  OdSmartPtr<OdDgCopyFiler> f = OdDgCopyFiler::createObject(stream.get(), db);
  f->rewind();
  odDgReadAllFields(e, f.get());
}

// The size of the record a state block starts with (its first 64 bits).
inline std::size_t recordSizeOf(const std::vector<OdUInt8>& block)
{
  std::size_t size = 0;
  for (int i = 0; i < 8; ++i)
    size |= std::size_t(block.at(i)) << (8 * i);
  return size;
}

// The word behind the element's bytes: 0 for the in-memory form, else the
// stored record.
inline OdUInt16 formWord(const std::vector<OdUInt8>& block)
{
  const std::size_t size = recordSizeOf(block);
  return static_cast<OdUInt16>(block.at(8 + size) | block.at(9 + size) << 8);
}

// The drawings of the test data that carry schemas and item type
// libraries; empty when the test data is absent.
inline std::vector<std::string> schemaDrawings()
{
  std::vector<std::string> files;
  for (const std::string& f : dgel::v8Files())
    if (f.find("/mspython/") != std::string::npos)
      files.push_back(f);
  return files;
}

// The ids of the database's elements of the kind (or one derived from it),
// in the database's order.
template <class Kind>
std::vector<OdDgElementId> elementsOfKind(OdDgDatabase& file)
{
  std::vector<OdDgElementId> ids;
  file.forEachStub([&](OdDgElementStub& stub) {
    OdDgElementPtr e = OdDgElementId(&stub).openObject();
    if (Kind::cast(e.get()).get())
      ids.push_back(e->elementId());
  });
  return ids;
}

// A fresh database whose host keeps undo, with the elements of a test
// opened and edited one transaction at a time.
class StateBlockFixture : public dbtest::FreshDatabase
{
protected:
  StateBlockFixture() { services = dgntest::undoKeepingHost(); }

  template <class Element>
  OdSmartPtr<Element> open(const OdDgElementId& id, OdDgOpenMode mode = kDgForRead)
  {
    return Element::cast(id.openObject(mode).get());
  }
  template <class Element, class Edit>
  void inTransaction(const OdDgElementId& id, Edit edit)
  {
    db->startTransaction();
    edit(*open<Element>(id, kDgForWrite));
    db->endTransaction();
  }
};
} // namespace schematest
