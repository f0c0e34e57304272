// The design file header and the application header written back in the
// order their readers read them.
#include "v7io/settings/IsffSettings.h"

#include <algorithm>

#include "OdError.h"
#include "v7io/writer/IsffOutStream.h"

namespace
{
void writeCoordinates(CIsffOutStream& out, const OdGePoint3d& p)
{
  out.writePoint3d(p);
}

// The shift sends the lowest byte first whatever the machine's byte order: 0x0102030405060708 goes
// out as 08 07 06 05 04 03 02 01.
void writeRaw64(CIsffOutStream& out, OdUInt64 v)
{
  for (int i = 0; i < 8; ++i)
    out.writeByte(OdUInt8(v >> (8 * i)));
}

// Writes one 118-byte view block: flags 2, level mask 8, origin and delta 12 each, rotation 72,
// conversion factor 8, active Z 4.
void writeView(CIsffOutStream& out, CIsffSettings& settings, OdUInt16 index)
{
  I_dgViewInfo* view = settings.getViewInfo(index);
  out.writeWord(view->getFlags());
  writeRaw64(out, view->getLevelMask());
  writeCoordinates(out, view->getOrigin());
  writeCoordinates(out, view->getDelta());
  const double* r = view->getRotation();
  // Both branches fill 72 bytes, nine D-floats or four and 40 zeros, so the fields after the
  // rotation keep their offsets. The stream's flag must already be set from the header, as
  // writeSettings does.
  if (out.is3d())
  {
    for (int i = 0; i < 9; ++i)
      out.writeDFloat(r[i]);
  }
  else
  {
    // A 2D view keeps the upper-left two-by-two block, then 40 unused
    // bytes.
    out.writeDFloat(r[0]).writeDFloat(r[1]).writeDFloat(r[3]).writeDFloat(r[4]);
    for (int i = 0; i < 40; ++i)
      out.writeByte(0);
  }
  // The factor is not part of I_dgViewInfo, so it is fetched through the settings object.
  out.writeDFloat(settings.viewConversionFactor(index));
  out.writeInt32(view->getActiveZ());
}
} // namespace

void writeSettings(CIsffOutStream& out, CRecHeader* record)
{
  CIsffSettings* settings = odIsffWritten<CIsffSettings>(record);
  // The header decides the dimension of every later element. Its records
  // keep coordinates in units of resolution, as the reader left them, so
  // they are written without scaling.
  out.set3d(settings->is3d());
  out.setScale(1.0);
  out.beginElement(settings);
  out.writeRange(settings);
  IsffSettingsData data;
  settings->getSettingsData(data);
  IsffWorkingUnits units;
  settings->getWorkingUnits(units);
  IsffHeaderValue value;
  settings->getHeaderValue(value);
  // word0 stands here, ahead of the units, and not with word2 to word4 further down.
  out.writeWord(data.word0);
  out.writeDFloat(units.unitsReal);
  out.writeInt32(value.value);
  out.writeWord(value.flags);
  out.writeByte(settings->headerByte1()).writeByte(settings->headerByte2());
  for (OdUInt16 i = 0; i < 9; ++i)
    writeView(out, *settings, i);
  out.writeInt32(settings->headerIntegerL0());
  // The record has 32 bits for each count and the cast keeps the low ones: 4294967297 would be
  // stored as 1.
  out.writeInt32(static_cast<OdInt32>(units.subUnitsPerMaster));
  out.writeInt32(static_cast<OdInt32>(units.uorsPerSubUnit));
  out.writeCharField(units.masterUnitName, 2);
  out.writeCharField(units.subUnitName, 2);
  for (double r : data.reals)
    out.writeDFloat(r);
  for (OdInt32 n : data.integers)
    out.writeInt32(n);
  for (OdUInt8 b : data.bytesB)
    out.writeByte(b);
  out.writeWord(data.word1);
  for (OdUInt8 c : data.bytesC)
    out.writeByte(c);
  out.writeDFloat(data.real6);
  // t0 gets no write of its own, because it is the first byte of this block.
  writeRaw64(out, data.rawBlock);
  out.writeWord(data.word2).writeWord(data.word3).writeWord(data.word4);
  writeCoordinates(out, data.vectorA);
  writeCoordinates(out, data.vectorB);
  // Unlike the two vectors, the origin is stored as three D-floats. They end the fixed part at
  // byte 1264, so a record of 1538 bytes has a tail of 273 before its last byte.
  out.writeDFloat(data.globalOrigin.x).writeDFloat(data.globalOrigin.y).writeDFloat(data.globalOrigin.z);
  out.writeByteArray(settings->tail());
  out.writeByte(static_cast<OdUInt8>(data.t1));
}

void writeAppHeader(CIsffOutStream& out, CRecHeader* record)
{
  CIsffAppHeader* header = odIsffWritten<CIsffAppHeader>(record);
  out.beginElement(header);
  out.writeDisplayHeader(header);
  IsffAppHeaderData d;
  header->getData(d);
  out.writeDFloat(d.m0).writeDFloat(d.m1);
  // Each entry takes 120 bytes: 4 + 2 + 2 + 8 + 40 + 64.
  for (int i = 0; i < 8; ++i)
  {
    const IsffAppHeaderEntry& e = d.entries[i];
    out.writeOffsetInt32(e.e0);
    out.writeWord(e.e1).writeWord(e.e2);
    out.writeDFloat(header->unusedEntryReal(i));
    for (double v : e.e3to7)
      out.writeDFloat(v);
    // The 64 bytes the reader passes over.
    for (int k = 0; k < 64; ++k)
      out.writeByte(0);
  }
  out.writeOffsetInt32(d.m2);
  // The four names go out as their stored Radix-50 values, not encoded again from the texts in d.
  out.writeInt32(static_cast<OdInt32>(header->nameValue(0)));
  out.writeDFloat(d.m3);
  out.writeInt32(static_cast<OdInt32>(header->nameValue(1)));
  out.writeInt32(static_cast<OdInt32>(d.m4));
  out.writeDFloat(d.m5).writeDFloat(d.m6);
  out.writeInt32(static_cast<OdInt32>(d.m7));
  out.writeInt32(static_cast<OdInt32>(header->nameValue(2)));
  out.writeDFloat(d.m8);
  out.writeInt32(static_cast<OdInt32>(header->nameValue(3)));
  out.writeWord(d.m9).writeWord(d.m10).writeWord(d.m11).writeWord(d.m12);
  out.writeCharField(d.m13, 50);
  out.writeWord(d.m14).writeWord(d.m15);
  // The tail runs to the element's end, over its linkage area; the
  // linkages are written from the record's list after it.
  const OdBinaryData& tail = header->tail();
  const OdBinaryData& linkages = header->rawLinkageBytes();
  std::size_t keep = tail.size();
  // Drops the linkages from the end of the tail, which would otherwise put them in the element
  // twice. With a tail of 100 bytes and 20 of linkages, bytes 80 to 99 are compared and, if equal,
  // 80 are kept. The size test must precede the comparison, or the start offset would wrap below
  // zero.
  if ((header->getProperties() & 0x0800) && !linkages.isEmpty() && linkages.size() <= tail.size() &&
      std::equal(linkages.begin(), linkages.end(), tail.begin() + (tail.size() - linkages.size())))
    keep = tail.size() - linkages.size();
  out.writeByteArray(tail.isEmpty() ? nullptr : tail.getPtr(), keep);
  out.finishDisplayPart(header);
}
