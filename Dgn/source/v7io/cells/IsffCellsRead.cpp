// Reading cell library headers, cells, shared cell definitions and
// instances and DGN store components, and the kinds' rows of the
// dispatcher.
#include <memory>

#include "OdError.h"
#include "v7io/IsffLibrary.h"
#include "v7io/IsffRecordKinds.h"
#include "v7io/cells/IsffCells.h"
#include "v7io/linkages/IsffLinkages.h"

namespace
{
// An integer matrix value of 1.0.
constexpr double kIntMatrixUnit = 214748.36475;
// A 2D D-float matrix keeps four of the nine values the field has room for.
constexpr OdUInt64 k2dDoubleMatrixSkip = 40;
constexpr OdUInt32 kNameBytes = 6;

// The 64-bit level mask: four words, the first the least significant.
OdUInt64 readLevelMask(CIsffInStream& in)
{
  OdUInt64 mask = 0;
  for (int i = 0; i < 4; ++i)
    mask |= OdUInt64(in.readWord()) << (16 * i);
  return mask;
}

OdUInt32 readRadix50Value(CIsffInStream& in)
{
  OdInt32 v = 0;
  in.readInt32(v);
  return static_cast<OdUInt32>(v);
}

// Three native int32 values divided by the coordinate divisor, whatever the
// file's dimension.
OdGePoint3d readNativePoint(CIsffInStream& in)
{
  OdGePoint3d p;
  for (double* c : {&p.x, &p.y, &p.z})
  {
    OdInt32 v = 0;
    in.readNativeInt32(v);
    *c = v / in.divisor();
  }
  return p;
}

// Three int32 coordinates, whatever the file's dimension.
OdGePoint3d readThreeCoordinates(CIsffInStream& in)
{
  OdGePoint3d p;
  p.x = in.readCoordinate();
  p.y = in.readCoordinate();
  p.z = in.readCoordinate();
  return p;
}

// The words-in-description count (word 18) and where its count starts;
// the components end that many words after it.
OdInt64 readComponentsEnd(CIsffInStream& in)
{
  const OdUInt16 words = in.readWord();
  return static_cast<OdInt64>(in.position()) + 2 * static_cast<OdInt64>(words);
}

void readComponents(CIsffInStream& in, CIsffRecordsList* list, OdInt64 end)
{
  I_dgLibraryImpl::readRecords(in, end, list, -1, nullptr, false);
}

// Six bytes: every byte before the first zero one, as a character code;
// all six consumed.
OdString readNameBytes(CIsffInStream& in, OdUInt32 size)
{
  OdString name;
  bool ended = false;
  for (OdUInt32 i = 0; i < size; ++i)
  {
    const OdUInt8 b = in.readByte();
    if (b == 0)
      ended = true;
    else if (!ended)
      name += static_cast<OdChar>(b);
  }
  return name;
}
} // namespace

OdGePoint3d readIntPoint(CIsffInStream& in) { return in.readPoint(); }

CIsffInStream& readIntMatrix(CIsffInStream& in, OdGeMatrix3d& m)
{
  const int n = in.is3d() ? 3 : 2;
  for (int row = 0; row < n; ++row)
    for (int col = 0; col < n; ++col)
    {
      OdInt32 v = 0;
      in.readInt32(v);
      m(row, col) = v / kIntMatrixUnit;
    }
  return in;
}

CIsffInStream& readDoubleMatrix(CIsffInStream& in, OdGeMatrix3d& m)
{
  const int n = in.is3d() ? 3 : 2;
  for (int row = 0; row < n; ++row)
    for (int col = 0; col < n; ++col)
      in.readDFloat(m(row, col));
  if (!in.is3d())
    in.skip(k2dDoubleMatrixSkip);
  return in;
}

CIsffInStream& readCString(CIsffInStream& in, OdString& text)
{
  text.empty();
  // Each byte is bounded by the element: a text without its zero byte
  // ends in an over-read, not in the next element's words.
  for (OdUInt8 b = in.readByte(); b != 0; b = in.readByte())
    text += static_cast<OdChar>(b);
  return in;
}

CIsffInStream& readCellLibraryHeader(CIsffInStream& in, CIsffCellHeader* record)
{
  in.readRange(record);
  record->m_word14 = in.readWord();
  record->m_word15 = in.readWord();
  record->m_name.value = readRadix50Value(in);
  record->m_name.text = record->m_name.decoded();
  const OdInt64 end = readComponentsEnd(in);
  for (OdUInt16& w : record->m_words19to21)
    w = in.readWord();
  for (unsigned i = 0; i < record->m_levelWords.size(); ++i)
    record->m_levelWords[i] = in.readWord();
  for (unsigned i = 0; i < record->m_descriptionWords.size(); ++i)
    record->m_descriptionWords[i] = in.readWord();
  readComponents(in, record, end);
  return in;
}

CIsffInStream& readCell(CIsffInStream& in, CIsffCellInst* record)
{
  in.readDisplayHeader(record);
  const OdInt64 end = readComponentsEnd(in);
  record->m_name.value = readRadix50Value(in);
  record->m_name.text = record->m_name.decoded();
  record->m_classWord = in.readWord();
  record->m_levels = readLevelMask(in);
  record->m_low = readIntPoint(in);
  record->m_high = readIntPoint(in);
  readIntMatrix(in, record->m_transformation);
  record->m_origin = readIntPoint(in);
  readComponents(in, record, end);
  return in;
}

CIsffInStream& readSharedCellDefinition(CIsffInStream& in, CIsffSharedCellDef* record)
{
  in.readDisplayHeader(record);
  const OdInt64 end = readComponentsEnd(in);
  record->m_radixName.value = readRadix50Value(in);
  record->m_radixName.text = record->m_radixName.decoded();
  record->m_classWord = in.readWord();
  record->m_levels = readLevelMask(in);
  record->m_low = readNativePoint(in);
  record->m_high = readNativePoint(in);
  readDoubleMatrix(in, record->m_transformation);
  record->m_origin = readNativePoint(in);
  OdInt32 value80 = 0;
  in.readNativeInt32(value80);
  record->m_value80 = static_cast<OdUInt32>(value80);
  record->m_name = readNameBytes(in, record->m_nameSize);
  readCString(in, record->m_description);
  readComponents(in, record, end);
  return in;
}

CIsffInStream& readSharedCellInstance(CIsffInStream& in, CIsffSharedCellInst* record)
{
  in.readDisplayHeader(record);
  record->m_flags = in.readWord();
  record->m_radixName.value = readRadix50Value(in);
  record->m_radixName.text = record->m_radixName.decoded();
  record->m_scaleWord = in.readWord();
  record->m_levels = readLevelMask(in);
  record->m_low = readThreeCoordinates(in);
  record->m_high = readThreeCoordinates(in);
  readDoubleMatrix(in, record->m_transformation);
  IsffStoredAssocPoint stored;
  in.readAssocPoint(stored);
  OdInt32 assocId = 0;
  in.readNativeInt32(assocId);
  record->m_assocId = static_cast<OdUInt32>(assocId);
  CIsffInStream::resolveAssocPoint(stored, record->m_origin, record->isOriginAssociated() != 0, in.divisor());
  record->m_name = readNameBytes(in, record->m_nameSize);
  readCString(in, record->m_description);
  // A vertex linkage of one point moves the origin by its delta.
  addVertexDeltas(record->getAttributes(), &record->m_origin, 1);
  return in;
}

CIsffInStream& readDgnStoreComponent(CIsffInStream& in, CIsffDgnStoreComponent* record)
{
  {
    // The display header is read whole (its linkages included) and then
    // dropped: the component keeps its first header word only.
    CDispHeader display(record->headerWord());
    in.readDisplayHeader(&display);
  }
  OdInt32 v = 0;
  in.readNativeInt32(v);
  auto next = [&in]() {
    OdInt32 value = 0;
    in.readNativeInt32(value);
    return static_cast<OdUInt32>(value);
  };
  record->m_sizeWord = next();
  record->m_extWord1 = next();
  record->m_extWord2 = next();
  record->m_formWord = next();
  if (record->m_formWord == 0)
  {
    record->m_extWord4 = next();
    record->m_extDataSize = next();
    record->m_extWord3 = next();
  }
  if (record->m_sizeWord == 0)
    return in;
  // The fixed words were read within the element, so what is left of it
  // is never negative; a size word that promises more keeps what is there.
  const OdUInt64 left = in.remainingInElement();
  const OdUInt64 size = record->m_sizeWord;
  if (size <= left)
  {
    record->m_data = in.readBytes(size);
    if (size < left)
      record->m_trailing = in.readBytes(left - size);
  }
  else
    record->m_data = in.readBytes(left);
  return in;
}

// ---------------------------------------------------------------------------
// The kinds' rows: makers give the records that a writer starts from,
// readers the records of a file.

CRecHeader* odIsffNewCellLibraryHeader() { return new CIsffCellHeader(); }

CRecHeader* odIsffNewCell()
{
  std::unique_ptr<CIsffCellInst> r(new CIsffCellInst());
  r->m_classWord = 1;
  r->m_levels = 1;
  r->setProperties(static_cast<OdUInt16>(r->getProperties() | 0xC200));
  return r.release();
}

CRecHeader* odIsffNewSharedCellDefinition()
{
  std::unique_ptr<CIsffSharedCellDef> r(new CIsffSharedCellDef());
  r->setProperties(0x0200);
  r->m_classWord = 1;
  r->m_levels = 1;
  return r.release();
}

CRecHeader* odIsffNewSharedCellInstance()
{
  std::unique_ptr<CIsffSharedCellInst> r(new CIsffSharedCellInst());
  r->m_scaleWord = 1;
  r->m_levels = 1;
  return r.release();
}

CRecHeader* odIsffNewDgnStoreComponent() { return new CIsffDgnStoreComponent(); }

#define ISFF_CELL_READER(Tag, Class, Parse)                                                        \
  CRecHeader* odIsffRead##Tag(IsffReadStep& step)                                                 \
  {                                                                                               \
    std::unique_ptr<Class> record(new Class());                                                   \
    record->setHeaderWord(step.headerWord);                                                       \
    Parse(step.in, record.get());                                                                 \
    return record.release();                                                                      \
  }
ISFF_CELL_READER(CellLibraryHeader, CIsffCellHeader, readCellLibraryHeader)
ISFF_CELL_READER(Cell, CIsffCellInst, readCell)
ISFF_CELL_READER(SharedCellDefinition, CIsffSharedCellDef, readSharedCellDefinition)
ISFF_CELL_READER(SharedCellInstance, CIsffSharedCellInst, readSharedCellInstance)
ISFF_CELL_READER(DgnStoreComponent, CIsffDgnStoreComponent, readDgnStoreComponent)
#undef ISFF_CELL_READER
