#include <algorithm>
#include <cstring>
#include <set>

#include "OdCheckedMath.h"
#include "OdError.h"
#include "dwg/DwgCompression.h"
#include "dwg/DwgDrawing.h"
#include "dwg/DwgStreams.h"

namespace {

const OdUInt8 kHeaderSentinel[16] = {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9,
                                     0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F};
const OdUInt8 kClassesSentinel[16] = {0x8D, 0xA1, 0xC4, 0xB8, 0xC4, 0xA9, 0xF8, 0xC5,
                                      0xC0, 0xDC, 0xF4, 0x5F, 0xE7, 0xCF, 0xB6, 0x8A};

// The common frame of the header and class sections: a sentinel, the size
// of the data (and from 2010 on, for files of maintenance release 4 and
// later, a second word of it), the data, a CRC and the closing sentinel.
// Returns the reader over the data and notes a wrong sentinel.
DwgBitReader framedData(const std::vector<OdUInt8>& section, const OdUInt8* sentinel, DwgVersion version,
                        int maintenance, const char* what, std::vector<std::string>& problems)
{
  if (section.size() < 20)
    throw OdError(eEndOfFile, OdString(std::string("DWG ") + what + " section is missing or too short"));
  if (std::memcmp(section.data(), sentinel, 16) != 0)
    problems.push_back(std::string(what) + " section does not start with its sentinel");
  OdByteReader in(section.data(), section.size());
  in.skip(16);
  const OdUInt32 size = in.readU32();
  if (version >= DwgVersion::kR2013 || (version >= DwgVersion::kR2010 && maintenance > 3))
    in.readU32();
  if (size > in.remaining())
    throw OdError(eEndOfFile, OdString(std::string("DWG ") + what + " section is shorter than it says"));
  const std::size_t start = in.position();
  const OdUInt16 crc = dwgCrc16(0xC0C1, section.data() + 16, start - 16 + size);
  if (in.remaining() >= size + 2)
  {
    OdByteReader crcIn(section.data() + start + size, 2);
    if (crcIn.readU16() != crc)
      problems.push_back(std::string(what) + " section CRC mismatch");
  }
  return DwgBitReader(section.data() + start, size, version);
}

} // namespace

std::vector<DwgClass> DwgDrawing::readClasses(const std::vector<OdUInt8>& section, DwgVersion version,
                                              int maintenance, OdCodePageId codePage,
                                              std::vector<std::string>& problems)
{
  std::vector<DwgClass> classes;
  DwgBitReader data = framedData(section, kClassesSentinel, version, maintenance, "classes", problems);
  DwgBitReader strings = data;
  OdUInt64 end = data.bitLimit();
  if (version >= DwgVersion::kR2007)
  {
    // The data's size in bits comes first; texts sit in a string stream at
    // its end, where the class records end.
    const OdUInt64 bits = static_cast<OdUInt32>(data.readRL());
    strings = dwgStringStream(data, std::min<OdUInt64>(data.bitLimit(), bits));
    end = strings.bitPosition();
  }
  if (version >= DwgVersion::kR2004)
  {
    data.readBS();                                  // highest class number
    data.readRC();
    data.readRC();
    data.readB();
  }
  while (data.bitPosition() + 8 < end)
  {
    const OdUInt64 start = data.bitPosition();
    try
    {
      DwgClass cls;
      cls.number = static_cast<OdUInt16>(data.readBS());
      cls.proxyFlags = static_cast<OdUInt16>(data.readBS());
      DwgBitReader& text = version >= DwgVersion::kR2007 ? strings : data;
      cls.appName = text.readT(codePage);
      cls.cppName = text.readT(codePage);
      cls.dxfName = text.readT(codePage);
      cls.wasZombie = data.readB();
      const int itemClass = static_cast<OdUInt16>(data.readBS());
      cls.isEntity = itemClass == 0x1F2;
      if (version >= DwgVersion::kR2004)
      {
        data.readBL();                              // instance count
        data.readBL();                              // release the class came with
        data.readBL();
        data.readBL();
        data.readBL();
      }
      if (cls.number < 500 || (itemClass != 0x1F2 && itemClass != 0x1F3))
      {
        problems.push_back("class record at bit " + std::to_string(start) + " is damaged; classes after it are lost");
        break;
      }
      classes.push_back(cls);
    }
    catch (const OdError&)
    {
      problems.push_back("classes section ends inside a class record");
      break;
    }
  }
  return classes;
}

std::map<OdUInt64, OdUInt64> DwgDrawing::readObjectMap(const std::vector<OdUInt8>& section,
                                                       std::vector<std::string>& problems)
{
  std::map<OdUInt64, OdUInt64> map;
  OdByteReader in(section.data(), section.size());
  // Blocks of at most 2032 bytes, each with a big-endian size (counting
  // itself) and a big-endian CRC; handles and offsets are deltas from the
  // previous entry of the same block. A block of size 2 ends the map.
  while (in.remaining() >= 2)
  {
    const std::size_t blockStart = in.position();
    const OdUInt16 size = static_cast<OdUInt16>((in.readU8() << 8) | in.readU8());
    if (size <= 2)
      break;
    if (size - 2u > in.remaining())
    {
      problems.push_back("object map block at " + std::to_string(blockStart) + " runs past its section");
      break;
    }
    DwgBitReader block(section.data() + in.position(), size - 2u, DwgVersion::kR2000);
    in.skip(size - 2u);
    OdUInt64 handle = 0;
    OdInt64 offset = 0;
    try
    {
      while (block.bitsRemaining() >= 8)
      {
        const OdUInt64 handleStep = block.readUMC();
        const OdInt64 offsetStep = block.readMC();
        // Every later entry of the block counts from this one: past a sum
        // that leaves 64 bits the block names nothing.
        if (!odCheckedAdd(handle, handleStep, handle) || !odCheckedAdd(offset, offsetStep, offset))
        {
          problems.push_back("object map block at " + std::to_string(blockStart) +
                             " steps beyond the handles and offsets a file can have");
          break;
        }
        if (offset < 0)
        {
          problems.push_back("object map gives handle " + std::to_string(handle) + " a negative offset");
          continue;
        }
        if (!map.emplace(handle, static_cast<OdUInt64>(offset)).second)
          problems.push_back("object map lists handle " + std::to_string(handle) + " twice");
      }
    }
    catch (const OdError&)
    {
      problems.push_back("object map block at " + std::to_string(blockStart) + " ends inside an entry");
    }
    if (in.remaining() < 2)
      break;
    const OdUInt16 stored = static_cast<OdUInt16>((in.readU8() << 8) | in.readU8());
    const OdUInt16 crc = dwgCrc16(0xC0C1, section.data() + blockStart, size);
    if (stored != crc)
      problems.push_back("object map block at " + std::to_string(blockStart) + " CRC mismatch");
  }
  return map;
}

void DwgDrawing::readHeader(const std::vector<OdUInt8>& section, int maintenance)
{
  DwgBitReader data = framedData(section, kHeaderSentinel, m_version, maintenance, "header", m_problems);
  DwgBitReader strings = data;
  DwgBitReader handles = data;
  const bool split = m_version >= DwgVersion::kR2007;
  if (split)
  {
    const OdUInt64 bits = static_cast<OdUInt32>(data.readRL());
    const OdUInt64 end = std::min<OdUInt64>(data.bitLimit(), bits);
    strings = dwgStringStream(data, end);
    handles.seekBit(end);
  }
  DwgBitReader& text = split ? strings : data;
  const bool r13 = m_version < DwgVersion::kR2000;
  const bool r2004 = m_version >= DwgVersion::kR2004;
  if (m_version >= DwgVersion::kR2013)
    data.readBLL();                                 // the releases needed to open the file
  for (int i = 0; i < 4; ++i)
    data.readBD();
  for (int i = 0; i < 4; ++i)
    text.readT();
  data.readBL();
  data.readBL();
  if (r13)
    data.readBS();
  if (m_version < DwgVersion::kR2004)
    (split ? handles : data).readH();
  // The switches: DIMASO, DIMSHO, [DIMSAV], PLINEGEN, ORTHOMODE, REGENMODE,
  // FILLMODE, QTEXTMODE, PSLTSCALE, LIMCHECK, [BLIPMODE], [one of 2004],
  // USRTIMER, SKPOLY, ANGDIR, SPLFRAME, [ATTREQ, ATTDIA], MIRRTEXT,
  // WORLDVIEW, [WIREFRAME], TILEMODE, PLIMCHECK, VISRETAIN, [DELOBJ],
  // DISPSILH, PELLIPSE. Names in brackets are stored by some versions only.
  struct Switch { const char* name; int only; };  // only: 0 all, 1 R13/R14, 2 2004+
  static const Switch kSwitches[] = {
    {"DIMASO", 0},   {"DIMSHO", 0},   {"DIMSAV", 1},    {"PLINEGEN", 0},  {"ORTHOMODE", 0},
    {"REGENMODE", 0}, {"FILLMODE", 0}, {"QTEXTMODE", 0}, {"PSLTSCALE", 0}, {"LIMCHECK", 0},
    {"BLIPMODE", 1}, {"", 2},         {"USRTIMER", 0},  {"SKPOLY", 0},    {"ANGDIR", 0},
    {"SPLFRAME", 0}, {"ATTREQ", 1},   {"ATTDIA", 1},    {"MIRRTEXT", 0},  {"WORLDVIEW", 0},
    {"WIREFRAME", 1}, {"TILEMODE", 0}, {"PLIMCHECK", 0}, {"VISRETAIN", 0}, {"DELOBJ", 1},
    {"DISPSILH", 0}, {"PELLIPSE", 0}};
  auto applies = [&](int only) { return only == 0 || (only == 1 && r13) || (only == 2 && r2004); };
  auto keep = [&](const char* name, int code, const std::string& value) {
    m_headerVariables.push_back({std::string("$") + name, {{code, value}}});
  };
  auto keepPoint = [&](const char* name, const OdGePoint3d& p, bool twoD) {
    std::vector<DwgGroup> groups = {{10, dwgNumber(p.x)}, {20, dwgNumber(p.y)}};
    if (!twoD)
      groups.push_back({30, dwgNumber(p.z)});
    m_headerVariables.push_back({std::string("$") + name, groups});
  };
  static const std::set<std::string> kKeptSwitches = {"FILLMODE", "QTEXTMODE", "PSLTSCALE", "ANGDIR",
                                                      "MIRRTEXT", "TILEMODE", "PLINEGEN", "LIMCHECK"};
  for (const Switch& sw : kSwitches)
  {
    if (!applies(sw.only))
      continue;
    const bool on = data.readB();
    if (kKeptSwitches.count(sw.name))
      keep(sw.name, 70, on ? "1" : "0");
  }
  struct Short { const char* name; int only; };
  static const Short kShorts[] = {{"PROXYGRAPHICS", 0}, {"DRAGMODE", 1}, {"TREEDEPTH", 0}, {"LUNITS", 0},
                                  {"LUPREC", 0},        {"AUNITS", 0},   {"AUPREC", 0},    {"OSMODE", 1},
                                  {"ATTMODE", 0},       {"COORDS", 1},   {"PDMODE", 0},    {"PICKSTYLE", 1}};
  static const std::set<std::string> kKeptShorts = {"LUNITS", "LUPREC", "AUNITS", "AUPREC", "ATTMODE", "PDMODE"};
  for (const Short& sh : kShorts)
  {
    if (!applies(sh.only))
      continue;
    const int value = data.readBS();
    if (kKeptShorts.count(sh.name))
      keep(sh.name, 70, std::to_string(value));
  }
  if (r2004)
    for (int i = 0; i < 3; ++i)
      data.readBL();
  // USERI1-5, SPLINESEGS, SURFU, SURFV, SURFTYPE, SURFTAB1, SURFTAB2,
  // SPLINETYPE, SHADEDGE, SHADEDIF, UNITMODE, MAXACTVP, ISOLINES, CMLJUST,
  // TEXTQLTY.
  for (int i = 0; i < 19; ++i)
    data.readBS();
  // LTSCALE, TEXTSIZE, TRACEWID, SKETCHINC, FILLETRAD, THICKNESS, ANGBASE,
  // PDSIZE, PLINEWID, USERR1-5, CHAMFERA-D, FACETRES, CMLSCALE, CELTSCALE.
  double doubles[21];
  for (double& d : doubles)
    d = data.readBD();
  keep("LTSCALE", 40, dwgNumber(doubles[0]));
  keep("TEXTSIZE", 40, dwgNumber(doubles[1]));
  keep("PDSIZE", 40, dwgNumber(doubles[7]));
  keep("PLINEWID", 40, dwgNumber(doubles[8]));
  keep("CELTSCALE", 40, dwgNumber(doubles[20]));
  if (m_version < DwgVersion::kR2007)
    text.readT();                                   // MENUNAME
  for (int i = 0; i < 4 + (r2004 ? 3 : 0) + 4; ++i)
    data.readBL();
  const DwgColor cecolor = data.readCMC(CP_ANSI_1252, &text);
  keep("CECOLOR", 62, std::to_string(cecolor.index));
  const DwgHandleRef seed = data.readH();
  m_handseed = seed.value;
  DwgBitReader& refs = split ? handles : data;
  m_headerHandles["$CLAYER"] = refs.readH().value;
  m_headerHandles["$TEXTSTYLE"] = refs.readH().value;
  m_headerHandles["$CELTYPE"] = refs.readH().value;
  if (m_version >= DwgVersion::kR2007)
    refs.readH();                                   // CMATERIAL
  m_headerHandles["$DIMSTYLE"] = refs.readH().value;
  m_headerHandles["$CMLSTYLE"] = refs.readH().value;
  if (!r13)
    data.readBD();                                  // PSVPSCALE
  // Paper space, then model space: insertion base, extents, limits,
  // elevation and the user coordinate system.
  for (int space = 0; space < 2; ++space)
  {
    const bool paper = space == 0;
    const OdGePoint3d insBase = data.read3BD();
    const OdGePoint3d extMin = data.read3BD();
    const OdGePoint3d extMax = data.read3BD();
    const OdGePoint2d limMin = data.read2RD();
    const OdGePoint2d limMax = data.read2RD();
    keepPoint(paper ? "PINSBASE" : "INSBASE", insBase, false);
    keepPoint(paper ? "PEXTMIN" : "EXTMIN", extMin, false);
    keepPoint(paper ? "PEXTMAX" : "EXTMAX", extMax, false);
    keepPoint(paper ? "PLIMMIN" : "LIMMIN", OdGePoint3d(limMin.x, limMin.y, 0), true);
    keepPoint(paper ? "PLIMMAX" : "LIMMAX", OdGePoint3d(limMax.x, limMax.y, 0), true);
    if (!paper)
      break;                                        // what follows model space is not used
    data.readBD();                                  // elevation
    for (int i = 0; i < 3; ++i)
      data.read3BD();                               // UCS origin and axes
    refs.readH();                                   // UCS name
    if (!r13)
    {
      refs.readH();
      data.readBS();
      refs.readH();
      for (int i = 0; i < 6; ++i)
        data.read3BD();                             // orthographic UCS origins
    }
  }
}
