#include "v7io/IsffRecordsList.h"

#include <algorithm>
#include <memory>

#include "OdError.h"
#include "v7io/IsffInStream.h"
#include "v7io/IsffLibrary.h"
#include "v7io/IsffRecordKinds.h"
#include "v7io/cells/IsffCells.h"
#include "v7io/settings/IsffSettings.h"
#include "v7io/writer/IsffOutStream.h"

namespace
{
// How the factory words a new record: `word` replaces the class's initial
// header word, except that with `keep` bits 6, 7 and 15 of the initial word
// stay; `addLevel` adds the level's low 6 bits to `word`; with `ownWord`
// the record keeps the word its class builds it with.
struct FactoryRow
{
  int type;
  int level;     // ISFF_ANY_LEVEL for every level
  OdUInt16 word;
  bool keep;
  bool addLevel;
  bool ownWord = false;
};

// Unlisted types and levels are unknown records.
const FactoryRow kFactory[] = {
  {1, ISFF_ANY_LEVEL, 0x0100, false, true},
  {2, ISFF_ANY_LEVEL, 0x8201, true, false},
  {3, ISFF_ANY_LEVEL, 0x0301, false, false},
  {4, ISFF_ANY_LEVEL, 0x0401, false, false},
  {5, 1, 0x8501, true, false},
  {5, 9, 0x0509, true, false},
  {6, ISFF_ANY_LEVEL, 0x0601, false, false},
  {7, ISFF_ANY_LEVEL, 0x8701, true, false},
  {9, 8, 0x0908, false, false},
  {10, ISFF_ANY_LEVEL, 0x0A00, false, true},
  {11, ISFF_ANY_LEVEL, 0x0B01, false, false},
  {12, ISFF_ANY_LEVEL, 0x8C01, true, false},
  {14, ISFF_ANY_LEVEL, 0x8E01, true, false},
  {15, ISFF_ANY_LEVEL, 0x8F01, true, false},
  {16, ISFF_ANY_LEVEL, 0x9001, true, false},
  {17, ISFF_ANY_LEVEL, 0x9101, true, false},
  {18, ISFF_ANY_LEVEL, 0x9201, true, false},
  {19, ISFF_ANY_LEVEL, 0x9301, true, false},
  {23, ISFF_ANY_LEVEL, 0x9701, true, false},
  {24, ISFF_ANY_LEVEL, 0x1800, false, true},
  {27, ISFF_ANY_LEVEL, 0x9B01, true, false},
  {33, ISFF_ANY_LEVEL, 0, false, false, true},
  {34, ISFF_ANY_LEVEL, 0xA201, true, false},
  {35, ISFF_ANY_LEVEL, 0xA301, true, false},
  {36, ISFF_ANY_LEVEL, 0xA401, true, false},
  {37, ISFF_ANY_LEVEL, 0x2500, false, true},
  {38, ISFF_ANY_LEVEL, 0x2601, false, false},
  {66, 5, 0x4205, true, false},
  {66, 6, 0x4206, false, false},
  {66, 7, 0x4207, false, false},
  {66, 9, 0x4209, false, false},
  {66, 23, 0x4217, false, false},
  {66, 24, 0x4218, false, false},
  {87, ISFF_ANY_LEVEL, 0xD701, true, false},
  {88, ISFF_ANY_LEVEL, 0xD801, true, false},
  {90, ISFF_ANY_LEVEL, 0x5A00, false, true},
};

const FactoryRow* factoryRow(OdUInt16 type, OdUInt16 level)
{
  for (const FactoryRow& row : kFactory)
    if (row.type == type && (row.level == ISFF_ANY_LEVEL || row.level == level))
      return &row;
  return nullptr;
}

// The display records the factory gives one empty database linkage (and
// the linkage flag of their properties).
bool factoryAddsDatabaseLinkage(OdUInt16 type)
{
  return type == 12 || type == 14 || type == 18 || type == 19;
}
} // namespace

CIsffRecordsList::~CIsffRecordsList()
{
  clearRecords();
}

void CIsffRecordsList::clearRecords()
{
  for (CRecHeader* record : *this)
    delete record;
  clear();
  m_tagSets.clear();
  m_colorMap = nullptr;
  m_levelSymbology = nullptr;
  m_tcb = nullptr;
}

void CIsffRecordsList::appendRecord(CRecHeader* record)
{
  if (!record)
    throw OdError(eInvalidInput);
  push_back(record);
}

void CIsffRecordsList::forgetMember(const CRecHeader* record)
{
  if (m_colorMap == record)
    m_colorMap = nullptr;
  if (m_levelSymbology == record)
    m_levelSymbology = nullptr;
  if (m_tcb == record)
    m_tcb = nullptr;
  for (size_type t = 0; t < m_tagSets.size(); ++t)
    if (m_tagSets[t] == record)
    {
      m_tagSets.removeAt(t);
      break;
    }
}

bool CIsffRecordsList::deleteRecordAt(OdUInt32 index, CRecHeader* record)
{
  if (!record || index >= size() || (*this)[index] != record)
    return false;
  forgetMember(record);
  (*this)[index] = nullptr;
  delete record;
  return true;
}

bool CIsffRecordsList::detachRecord(CRecHeader* record)
{
  for (size_type i = 0; i < size(); ++i)
    if ((*this)[i] == record)
    {
      removeAt(i);
      forgetMember(record);
      return true;
    }
  return false;
}

CRecHeader* CIsffRecordsList::getDesignHeader()
{
  if (isEmpty())
    return nullptr;
  CRecHeader* first = (*this)[0];
  return first && first->getType() == 9 ? first : nullptr;
}

CRecHeader* CIsffRecordsList::getLevelSymbology()
{
  if (m_levelSymbology)
    return m_levelSymbology;
  CRecHeader* made = Create(10, 0);
  // Only a record of the kind is the member; without the kind the list
  // keeps the raw record it made and has no member.
  if (made && made->isKnownType() && made->getType() == 10)
    m_levelSymbology = made;
  return made;
}

CRecHeader* CIsffRecordsList::Create(OdUInt16 type, OdUInt16 level)
{
  type &= 0x7F;
  level &= 0x3F;
  const FactoryRow* row = factoryRow(type, level);
  const IsffRecordKind& kind = odIsffRecordKind(type, level);
  std::unique_ptr<CRecHeader> record;
  if (row && kind.make)
  {
    record.reset(kind.make());
    OdUInt16 word = row->addLevel ? static_cast<OdUInt16>(row->word + level) : row->word;
    if (row->keep)
      word = static_cast<OdUInt16>((record->headerWord() & 0x80C0) | word);
    if (!row->ownWord)
      record->setHeaderWord(word);
    if (factoryAddsDatabaseLinkage(type))
    {
      if (CDispHeader* display = dynamic_cast<CDispHeader*>(record.get()))
        display->setProperties(static_cast<OdUInt16>(display->getProperties() | 0x0800));
      odIsffEnsureDatabaseLinkage(record.get());
    }
  }
  else
    record.reset(new CIsffUnknown(static_cast<OdUInt16>((type << 8) | level)));
  CRecHeader* made = record.release();
  appendRecord(made);
  if (type == 5 && level == 1 && made->isKnownType())
    m_colorMap = made;
  return made;
}

namespace
{
// What a shared cell definition says of its components: the levels they
// lie on, their classes and the range they cover.
struct ComponentSummary
{
  OdUInt64 levels = 0;
  OdUInt16 classes = 0;
  OdGePoint3d low{1e15, 1e15, 1e15};
  OdGePoint3d high{-1e15, -1e15, -1e15};

  void add(CRecHeader* record, int depth)
  {
    if (!record)
      return;
    // Level 0 wraps round to bit 63.
    levels |= OdUInt64(1) << ((record->getLevel() + 63u) % 64u);
    if (I_dgElemHeader* elem = record->getElemHeader())
    {
      OdGePoint3d l, h;
      elem->getRange(l, h);
      low.set(std::min(low.x, l.x), std::min(low.y, l.y), std::min(low.z, l.z));
      high.set(std::max(high.x, h.x), std::max(high.y, h.y), std::max(high.z, h.z));
      if (I_dgDispElemHeader* display = elem->getDispElemHeader())
        classes = static_cast<OdUInt16>(classes | (1u << (display->getProperties() & 0xF)));
    }
    if (depth >= CIsffInStream::kMaxNesting)
      throw OdError(eInvalidInput, OdString(L"complex elements nested too deep"));
    if (I_dgRecordsList* components = record->getRecordsList())
      for (OdUInt32 i = 0; i < components->getCount(); ++i)
        add(components->getAt(i), depth + 1);
  }
};

OdString sourceName(CRecHeader* source)
{
  if (I_dgCellHeader* header = odIsffInterface<I_dgCellHeader>(source))
    return header->getName();
  if (I_dgCellInst* cell = odIsffInterface<I_dgCellInst>(source))
    return cell->getName();
  if (I_dgSharedCellDef* definition = odIsffInterface<I_dgSharedCellDef>(source))
    return definition->getName();
  return OdString();
}
} // namespace

I_dgSharedCellDef* CIsffRecordsList::makeSharedCellDefinition(CRecHeader* source)
{
  if (!source)
    return nullptr;
  const OdUInt16 type = source->getType();
  if (type != 1 && type != 2 && type != 34)
    return nullptr;

  // A live definition of type 34 on level 1: it is meant to be written.
  std::unique_ptr<CIsffSharedCellDef> definition(new CIsffSharedCellDef(0x2201));
  OdString name = sourceName(source);
  name.trimRight(L' ');
  definition->setName(name);
  definition->m_radixName.encode(name.left(6));

  ComponentSummary summary;
  summary.add(source, 0);
  definition->setLevels(summary.levels);
  definition->m_classWord = summary.classes;
  definition->setCellRange(summary.low, summary.high);
  definition->setRange(summary.low, summary.high);

  // The components are copied by writing them (as components, one level
  // down) and reading them back. Coordinates stay in units of resolution
  // both ways: the writer multiplies by 1 as the reader divides by 1, so
  // the copies lie where the source's components lie.
  bool threeD = false;
  if (CIsffSettings* settings = dynamic_cast<CIsffSettings*>(getDesignHeader()))
    threeD = settings->is3d();
  I_dgRecordsList* components = source->getRecordsList();
  CIsffOutStream out(65535);
  out.set3d(threeD);
  out.setScale(1.0);
  out.setNesting(1);
  if (components)
    writeRecordsList(out, components);
  // The end of the design ends the read; no padding is needed in memory.
  out.finishElement();
  out.writeWord(0xFFFF);

  CIsffInStream in(out.bytes().data(), out.bytes().size());
  in.set3d(threeD);
  in.setDivisor(1.0);
  // Read to the end of the design: a count of the source's components
  // would stop inside a nested one, whose components are counted too.
  I_dgLibraryImpl::readRecords(in, -1, definition.get(), -1, nullptr, false);
  if (in.droppedElements() != 0)
    throw OdError(eInvalidInput, OdString(L"a component of the cell did not read back: ") +
                                   (in.warnings().isEmpty() ? OdString() : in.warnings().last()));

  CIsffSharedCellDef* made = definition.release();
  appendRecord(made);
  return made;
}

CRecHeader* CIsffRecordsList::getAt(OdUInt32 index)
{
  return index < size() ? (*this)[index] : nullptr;
}

CRecHeader* CIsffRecordsList::recordAt(OdUInt32 index) const
{
  if (index >= size())
    throw OdError(eInvalidIndex);
  return (*this)[index];
}

CRecHeader* CIsffRecordsList::findByAssocId(OdUInt32 id)
{
  // No element is associated through id 0: it is what records without an
  // association linkage would answer.
  if (id == 0)
    return nullptr;
  for (CRecHeader* record : *this)
  {
    if (!record)
      continue;
    if (I_dgElemHeader* elem = record->getElemHeader())
      if (I_dgDispElemHeader* display = elem->getDispElemHeader())
      {
        OdUInt32 found = 0;
        if (display->getAssocId(found) && found == id)
          return record;
      }
    if (I_dgRecordsList* components = record->getRecordsList())
      if (CRecHeader* inner = components->findByAssocId(id))
        return inner;
  }
  return nullptr;
}

CRecHeader* CIsffRecordsList::findRecord(OdUInt16 type, OdUInt16 level, bool recurse, OdUInt32 start)
{
  for (OdUInt32 i = start; i < size(); ++i)
  {
    CRecHeader* record = (*this)[i];
    if (!record)
      continue;
    if (record->getType() == type && (level == 0 || record->getLevel() == level))
      return record;
    if (recurse)
      if (CIsffRecordsList* components = odIsffComponents(record))
        if (CRecHeader* inner = components->findRecord(type, level, true, 0))
          return inner;
  }
  return nullptr;
}
