/*
 * Parses cones and surface or solid headers from the stream, and makes blank records of those
 * kinds for writing. The read entry points build a record, give it the header word already taken
 * by the step, then let the parse consume the rest in file order. Surfaces and solids share one
 * record class and one parse, so only the type bits of the header word tell them apart.
 */
#include "v7io/linear/IsffSolids.h"

#include <memory>

#include "v7io/IsffLibrary.h"
#include "v7io/IsffRecordKinds.h"
#include "v7io/linear/IsffLinear.h"

namespace
{
void copy3x3(OdGeMatrix3d& to, const OdGeMatrix3d& from)
{
  // The reset comes first so that a translation in the source never reaches the stored rotation.
  to = OdGeMatrix3d();
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      to[r][c] = from[r][c];
}

} // namespace

void CIsffCone3D::setRotation(const OdGeMatrix3d& rotation) { copy3x3(m_rotation, rotation); }

void CIsffCone3D::setFlagBit15(bool on)
{
  m_coneWord = static_cast<OdUInt16>(on ? (m_coneWord | 0x8000) : (m_coneWord & 0x7FFF));
}

void CIsffCone3D::setConeType(int type)
{
  // Only the low three bits of the argument count: word 0x8003 with type 5 becomes 0x8005, and
  // type 9 is stored as 1.
  m_coneWord = static_cast<OdUInt16>((m_coneWord & ~7) | (type & 7));
}

CIsffInStream& readCone(CIsffInStream& in, CIsffCone3D* record)
{
  in.readDisplayHeader(record);
  record->setConeWord(in.readWord());
  OdGeMatrix3d rotation;
  readRotation(in, rotation);
  record->setRotation(rotation);
  OdGePoint3d center;
  double radius = 0.0;
  readDoublePoint(in, center);
  in.readDFloat(radius);
  record->setFirstCenter(center);
  // readDoublePoint has already divided the centre by the divisor; the radius is read raw, so it
  // is scaled here.
  record->setFirstRadius(radius / in.divisor());
  readDoublePoint(in, center);
  in.readDFloat(radius);
  record->setSecondCenter(center);
  record->setSecondRadius(radius / in.divisor());
  return in;
}

CIsffInStream& readSurface(CIsffInStream& in, CIsffSurface3D* record)
{
  in.readDisplayHeader(record);
  // The words in description are not needed: each component is found from
  // its own header.
  in.readWord();
  const OdUInt16 components = in.readWord();
  const OdUInt16 kinds = in.readWord();
  // For example, 0x0201 gives surface type 1 and boundary count 2.
  record->setSurfaceType(static_cast<OdUInt8>(kinds & 0xFF));
  record->setBoundaryElementCount(static_cast<OdUInt8>(kinds >> 8));
  I_dgLibraryImpl::readRecords(in, -1, record, components, nullptr, false);
  return in;
}

// ---------------------------------------------------------------------------
// The kinds' rows (IsffRecordKinds.def).

// A cone to be written: type 23, level 1, deleted until placed.
CRecHeader* odIsffNewCone()
{
  CIsffCone3D* cone = new CIsffCone3D();
  // 0x9701 is the deleted bit 0x8000, type 23 shifted to 0x1700, and level 1; bits 6 and 7 keep
  // what the constructor set.
  cone->setHeaderWord(static_cast<OdUInt16>(0x9701 | (cone->headerWord() & 0x00C0)));
  return cone;
}
CRecHeader* odIsffReadCone(IsffReadStep& step)
{
  // Owned here until release, so a throw during the parse frees the record; afterwards the caller
  // owns it.
  std::unique_ptr<CIsffCone3D> record(new CIsffCone3D());
  record->setHeaderWord(step.headerWord);
  readCone(step.in, record.get());
  return record.release();
}

// A surface or solid to be written: level 1, deleted until placed; its
// list gives it the empty database linkage.
static CIsffSurface3D* newSurface(OdUInt16 type)
{
  CIsffSurface3D* record = new CIsffSurface3D();
  // Type 18 gives 0x9201 and 19 gives 0x9301; the mask keeps the type out of the deleted bit.
  record->setHeaderWord(static_cast<OdUInt16>(((type & 0x7F) << 8) | 0x8001));
  return record;
}
CRecHeader* odIsffNewSurface() { return newSurface(18); }
CRecHeader* odIsffNewSolid() { return newSurface(19); }

static CRecHeader* readSurfaceKind(IsffReadStep& step)
{
  std::unique_ptr<CIsffSurface3D> record(new CIsffSurface3D());
  record->setHeaderWord(step.headerWord);
  readSurface(step.in, record.get());
  return record.release();
}
CRecHeader* odIsffReadSurface(IsffReadStep& step) { return readSurfaceKind(step); }
CRecHeader* odIsffReadSolid(IsffReadStep& step) { return readSurfaceKind(step); }
