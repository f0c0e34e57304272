#include "v7io/linkages/IsffLinkages.h"

#include <cmath>
#include <memory>

#include "OdError.h"
#include "v7io/IsffRadix50.h"

// ---------------------------------------------------------------------------
// Custom line style flags.

const std::vector<IsffStyleFlagRow>& isffStyleFlagRows()
{
  // File order of the values: the four D-floats, then the four integers;
  // the bits without a value close the table. Each row's style bits are its
  // file bits moved to their place (so the shift rows keep which of their
  // two bits was set).
  static const std::vector<IsffStyleFlagRow> rows = {
    {0x00000001u, 0x00010000u, 1}, // scale
    {0x00000008u, 0x00080000u, 1}, // start width
    {0x00000010u, 0x00100000u, 1}, // end width
    {0x00000060u, 0x00600000u, 1}, // shift distance
    {0x00010000u, 0x00000001u, 2}, {0x00020000u, 0x00000008u, 2}, {0x00040000u, 0x00000010u, 2},
    {0x00180000u, 0x00000060u, 2}, {0x00000080u, 0x00800000u, 0}, {0x40000000u, 0x00004000u, 0},
    {0x80000000u, 0x00008000u, 0},
  };
  return rows;
}

namespace
{
OdUInt32 moveBits(OdUInt32 bits, OdUInt32 fromMask, OdUInt32 toMask)
{
  // Both masks hold the same run of bits at different places.
  int from = 0, to = 0;
  while (!((fromMask >> from) & 1u))
    ++from;
  while (!((toMask >> to) & 1u))
    ++to;
  const OdUInt32 run = (bits & fromMask) >> from;
  return (run << to) & toMask;
}
} // namespace

OdUInt32 isffStyleFlagsFromFile(OdUInt32 fileFlags)
{
  OdUInt32 style = 0;
  for (const IsffStyleFlagRow& row : isffStyleFlagRows())
    style |= moveBits(fileFlags, row.fileBits, row.styleBits);
  return style;
}

OdUInt32 isffFileFlagsFromStyle(OdUInt32 styleFlags)
{
  OdUInt32 file = 0;
  for (const IsffStyleFlagRow& row : isffStyleFlagRows())
    file |= moveBits(styleFlags, row.styleBits, row.fileBits);
  return file;
}

OdUInt32 CCustStyleAttrib::getLength() const
{
  if (m_styleFlags == 0)
    return 4;
  OdUInt32 words = 6;
  for (const IsffStyleFlagRow& row : isffStyleFlagRows())
    if (m_styleFlags & row.styleBits)
      words += row.valueKind == 1 ? 4 : row.valueKind == 2 ? 2 : 0;
  return words;
}

void CCustStyleAttrib::resetValues()
{
  m_real[0] = 1.0;
  m_real[1] = m_real[2] = m_real[3] = 0.0;
  m_integer[0] = 1.0;
  m_integer[1] = m_integer[2] = m_integer[3] = 0.0;
}

// ---------------------------------------------------------------------------
// Patterns.

OdUInt32 CPatternAttrib::getLength() const
{
  const OdUInt16 m = m_modifiers;
  const OdUInt16 n = m_modifiers2;
  OdUInt32 words = 4;
  for (OdUInt16 bit : {kSpacing1, kAngle1, kSpacing2, kAngle2, kScale})
    if (m & bit)
      words += 4;
  if (m & kCell)
    words += 2;
  if (m & kTolerance)
    words += 2;
  if (m & kSymbology)
    words += 1;
  if (m & kRotation)
    words += 8;
  if (m & kOffset)
    words += 6;
  if (m & kHoleStyle)
    words += 1;
  if (n & kThirdDouble)
    words += 4;
  if (n & kThirdShort)
    words += 1;
  return words;
}

void CPatternAttrib::setCellName(const OdString& name)
{
  OdUInt32 value = m_cellValue;
  if (encodeRadix50(name, value) != 0)
    return; // more than six characters: no Radix-50 value holds it
  setCellNameValue(value);
}

void CPatternAttrib::setCellNameValue(OdUInt32 value)
{
  m_cellValue = value;
  m_cellName = decodeRadix50(value);
}

void CPatternAttrib::setRotation(double r00, double r01, double r02, double r10, double r11, double r12, double r20,
                                 double r21, double r22)
{
  const double r[3][3] = {{r00, r01, r02}, {r10, r11, r12}, {r20, r21, r22}};
  m_rotation = OdGeMatrix3d();
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      m_rotation[i][j] = r[i][j];
}

// ---------------------------------------------------------------------------
// Vertex deltas.

void CVertexAttrib::makePoints(int n)
{
  const int v = static_cast<int>(m_values.size());
  bool triplets;
  if (n == v / 3)
    triplets = true;
  else if (n == v / 2)
    triplets = false;
  else
    triplets = m_triplets != 0;
  m_triplets = triplets ? 1 : 0;
  const int step = triplets ? 3 : 2;
  m_points.clear();
  m_points.reserve(static_cast<unsigned>(v / step));
  for (int i = 0; i + step <= v; i += step)
  {
    IsffDeltaPoint p;
    p.x = m_values[static_cast<unsigned>(i)];
    p.y = m_values[static_cast<unsigned>(i + 1)];
    p.z = triplets ? m_values[static_cast<unsigned>(i + 2)] : OdInt16(0);
    m_points.push_back(p);
  }
  m_numPoints = static_cast<OdUInt16>(m_points.size());
}

IsffVertexShift isffVertexShift(const IsffDeltaPoint& d, const IsffDeltaPoint* base)
{
  // Taken apart as doubles: the difference of two 16-bit deltas may not fit
  // 16 bits.
  const double bx = base ? base->x : 0.0, by = base ? base->y : 0.0, bz = base ? base->z : 0.0;
  return {(d.x - bx) / kIsffVertexDeltaUnit, (d.y - by) / kIsffVertexDeltaUnit, (d.z - bz) / kIsffVertexDeltaUnit};
}

CVertexAttrib* fittingVertexDeltas(const CBaseAttribArray& list, int count)
{
  if (count <= 0)
    return nullptr;
  CVertexAttrib* deltas = dynamic_cast<CVertexAttrib*>(findLinkage(list, kIsffVertexLinkage));
  if (!deltas)
    return nullptr;
  deltas->makePoints(count);
  if (deltas->getNumPoints() != count || deltas->points().size() < static_cast<unsigned>(count))
    return nullptr;
  return deltas;
}

// ---------------------------------------------------------------------------
// The list.

CBaseAttrib* findLinkage(const CBaseAttribArray& list, OdUInt16 id)
{
  // A database linkage's id field holds its entity number, which is no
  // linkage id: an entity number 0x41 must not pass for a fill.
  for (CBaseAttrib* linkage : list)
    if (linkage && !linkage->isDatabaseLinkage() && linkage->getId() == id)
      return linkage;
  return nullptr;
}

void addLinkage(CBaseAttribArray& list, CBaseAttrib* linkage)
{
  std::unique_ptr<CBaseAttrib> owned(linkage);
  // A record has one linkage or a few, and a large file's records are all
  // held at once: the list grows by one place, not by its step of eight.
  if (list.size() == list.physicalLength())
    list.reserve(list.size() + 1);
  list.push_back(linkage);
  owned.release();
}

CDMRSAttrib* addEmptyDatabaseLinkage(CBaseAttribArray& list)
{
  CDMRSAttrib* linkage = new CDMRSAttrib();
  addLinkage(list, linkage);
  return linkage;
}

void setAssociationLinkage(CBaseAttribArray& list, OdUInt32 id)
{
  if (CAssocAttrib* found = dynamic_cast<CAssocAttrib*>(findLinkage(list, kIsffAssociationLinkage)))
  {
    found->setAssocId(id);
    return;
  }
  CAssocAttrib* linkage = new CAssocAttrib();
  linkage->setAssocId(id);
  addLinkage(list, linkage);
}

void setFillLinkage(CBaseAttribArray& list, OdUInt8 color)
{
  if (CFillAttrib* found = dynamic_cast<CFillAttrib*>(findLinkage(list, kIsffFillLinkage)))
  {
    found->setFillColor(color);
    return;
  }
  CFillAttrib* linkage = new CFillAttrib();
  linkage->setFillColor(color);
  addLinkage(list, linkage);
}

void freeLinkages(CBaseAttribArray& list)
{
  for (CBaseAttrib* linkage : list)
    delete linkage;
  list.clear();
}
