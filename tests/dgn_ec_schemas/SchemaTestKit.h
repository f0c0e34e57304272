// What the schema element and item type library tests share: texts for
// messages and counts, item types, state blocks through a copy filer and
// the drawings that carry schemas and libraries.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "../dgn_testkit/ElementFixtures.h"
#include "../dgn_testkit/UndoKeepingHost.h"
#include "OdAnsiString.h"
#include "OdMemoryStream.h"
#include "database/DgDatabase.h"
#include "ec/DgECClass.h"
#include "ecschemas/DgECSchemaElement.h"
#include "elements/DgECInstance.h"
#include "elements/DgElementUndo.h"
#include "geometry/DgLinearElements.h"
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

inline OdDgECPropertyPtr stringProperty(const wchar_t* name)
{
  OdDgECPropertyPtr p = odDgCreateECProperty(false, false);
  p->setName(name);
  p->setType(kECTypeString, OdDgECClassReference());
  return p;
}

inline OdDgECClassPtr namedClass(const wchar_t* name)
{
  OdDgECClassPtr c = odDgCreateECClass(false);
  c->setName(name);
  return c;
}

// A schema of the database, outside its models, of the name.
inline OdDgECSchemaPtr looseSchema(OdDgDatabase& db, const wchar_t* name)
{
  OdDgECSchemaPtr s = OdDgECSchema::createObject();
  db.addElement(s.get(), 0);
  db.addNonModelElement(s->elementId());
  s->setName(name);
  return s;
}

// A line of the database's default model, from the origin to `end`: an
// element to hold item type instances.
inline OdSmartPtr<OdDgLine3d> lineInDefaultModel(OdDgDatabase& db, const OdGePoint3d& end = OdGePoint3d(10, 0, 0))
{
  OdDgModelPtr model = OdDgModel::cast(db.getDefaultModelId().openObject().get());
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  line->setEndPoint(end);
  model->addElement(line.get());
  return line;
}

// A live instance: one the database keeps following the schema's edits,
// until it is given up again.
inline void registerLive(OdDgDatabase& db, OdDgECClassInstance& live)
{
  live.setDatabase(&db);
  db.registerECInstance(&live);
}

inline void unregisterLive(OdDgDatabase& db, OdDgECClassInstance& live)
{
  db.unregisterECInstance(&live);
  live.setDatabase(nullptr);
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

// Each cut of the block (its first `cut` bytes) read into `other` is
// refused and leaves it as it was: its record, and a model without items.
inline void expectCutsRefused(const std::vector<OdUInt8>& block, std::initializer_list<std::size_t> cuts,
                              OdDgElement& other, OdDgDatabase* db, const std::function<OdUInt32()>& itemCount)
{
  const OdDgByteArray before = other.recordBytes();
  for (std::size_t cut : cuts)
  {
    SCOPED_TRACE(cut);
    const std::vector<OdUInt8> part(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_THROW(readStateBlock(other, part, db), OdError);
    EXPECT_EQ(other.recordBytes(), before);
    EXPECT_EQ(itemCount(), 0u);
  }
}

// Every four bytes of the block's model form (past its record) made all
// ones, each damaged block read into a new element of `make`: answers how
// many were refused. A refused block leaves the element's record as it
// was, and whatever more `leftAsItWas` checks of it.
inline int refusedDamagedForms(const std::vector<OdUInt8>& block, OdDgDatabase* db,
                               const std::function<OdDgElementPtr()>& make,
                               const std::function<void(OdDgElement&, std::size_t)>& leftAsItWas = {})
{
  int refused = 0;
  for (std::size_t at = recordSizeOf(block) + 10; at + 4 <= block.size(); ++at)
  {
    std::vector<OdUInt8> bad(block);
    std::fill(bad.begin() + static_cast<std::ptrdiff_t>(at), bad.begin() + static_cast<std::ptrdiff_t>(at + 4), 0xFF);
    OdDgElementPtr target = make();
    const OdDgByteArray before = target->recordBytes();
    try
    {
      readStateBlock(*target, bad, db);
    }
    catch (const OdError&)
    {
      ++refused;
      EXPECT_EQ(target->recordBytes(), before) << at;
      if (leftAsItWas)
        leftAsItWas(*target, at);
    }
  }
  return refused;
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

// The drawing at the path, read into a new database.
inline OdDgDatabasePtr readDrawing(OdDgHostAppServices& services, const std::string& path)
{
  OdDgDatabasePtr file = services.createDatabase();
  file->readFile(OdString(path.c_str()));
  return file;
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
  // A read leaves the record's open mode alone, as the library's own reads
  // do: the edits below change records they only read before.
  OdSmartPtr<Element> open(const OdDgElementId& id, OdDgOpenMode mode = kDgForRead)
  {
    return Element::cast((mode == kDgForRead ? id.openObject() : id.openObject(mode)).get());
  }
  // One command of the host: a top-level undo record and a transaction.
  template <class Element, class Edit>
  void inTransaction(const OdDgElementId& id, Edit edit)
  {
    db->startUndoRecord();
    db->startTransaction();
    edit(*open<Element>(id, kDgForWrite));
    db->endTransaction();
  }

  // The edits in a transaction each, none written into the record: the
  // states `shape` tells of are the expected ones, each undo brings back
  // the one before, each redo the one after. Undone back to the state
  // after the first edit, the element writes its document into `text`.
  template <class Element, class Shape>
  void undoAndRedo(const OdDgElementId& id, const std::vector<std::function<void(Element&)>>& edits,
                   const std::vector<std::string>& expected, Shape shape, OdString& text)
  {
    const OdDgByteArray record = open<Element>(id)->recordBytes();
    std::vector<std::string> states = {shape(*open<Element>(id))};
    for (const auto& edit : edits)
    {
      inTransaction<Element>(id, edit);
      states.push_back(shape(*open<Element>(id)));
    }
    EXPECT_EQ(states, expected);
    // Nothing of it went into the record yet.
    EXPECT_EQ(open<Element>(id)->recordBytes(), record);
    for (std::size_t k = states.size() - 1; k > 0; --k)
    {
      db->undo();
      EXPECT_EQ(shape(*open<Element>(id)), states[k - 1]) << k;
    }
    for (std::size_t k = 1; k < states.size(); ++k)
    {
      db->redo();
      EXPECT_EQ(shape(*open<Element>(id)), states[k]) << k;
    }
    for (std::size_t k = states.size() - 1; k > 1; --k)
      db->undo();
    EXPECT_EQ(shape(*open<Element>(id)), states[1]);
    OdSmartPtr<Element> w = open<Element>(id, kDgForWrite);
    EXPECT_TRUE(w->isModelModified());
    ASSERT_EQ(w->updateDocument(), eOk);
    text = w->getXmlText();
  }
};
} // namespace schematest
