#include "storage/DgFiler.h"

#include "OdRxClass.h"

RX_NO_CONS_DEFINE_MEMBERS(OdDgFiler, OdRxObject)
RX_NO_CONS_DEFINE_MEMBERS(OdDgFilerController, OdRxObject)

#include <cstring>

#include "database/DgDatabase.h"
#include "storage/Dgn8FileController.h"
#include "OdByteReader.h"
#include "OdByteWriter.h"
#include "OdError.h"
#include "OdRxObjectImpl.h"

namespace
{
// Zero, subnormal, infinite and not-a-number values never reach a record.
double sanitised(double value)
{
  OdUInt64 bits = 0;
  std::memcpy(&bits, &value, 8);
  const unsigned exponent = unsigned((bits >> 52) & 0x7FF);
  return exponent == 0 || exponent == 0x7FF ? 0.0 : value;
}
} // namespace

template <class F>
OdSmartPtr<F> odDgCreateFiler(OdStreamBuf* stream, OdDgDatabase* database)
{
  if (!stream)
    throw OdError(eNullObjectPointer);
  OdSmartPtr<F> filer(new OdRxObjectImpl<F>(), kOdRxAttach);
  filer->init(stream, database);
  return filer;
}

void OdDgFileFiler::init(OdStreamBuf* stream, OdDgDatabase* database)
{
  m_stream = stream;
  m_database = database;
  m_controller = database ? database->fileController() : nullptr;
}

OdSmartPtr<OdDgFileFiler> OdDgFileFiler::createObject(OdStreamBuf* stream, OdDgDatabase* database)
{
  return odDgCreateFiler<OdDgFileFiler>(stream, database);
}

OdSmartPtr<OdDgCopyFiler> OdDgCopyFiler::createObject(OdStreamBuf* stream, OdDgDatabase* database)
{
  return odDgCreateFiler<OdDgCopyFiler>(stream, database);
}

OdSmartPtr<OdDgUndoStateFiler> OdDgUndoStateFiler::createObject(OdStreamBuf* stream, OdDgDatabase* database)
{
  return odDgCreateFiler<OdDgUndoStateFiler>(stream, database);
}

void OdDgUndoStateFiler::setController(OdDgFilerController*)
{
  throw OdError(eNotApplicable);
}

OdSmartPtr<OdDg2dTo3dFiler> OdDg2dTo3dFiler::createObject(OdStreamBuf* stream, OdDgDatabase* database)
{
  return odDgCreateFiler<OdDg2dTo3dFiler>(stream, database);
}

OdSmartPtr<OdDg3dTo2dFiler> OdDg3dTo2dFiler::createObject(OdStreamBuf* stream, OdDgDatabase* database)
{
  return odDgCreateFiler<OdDg3dTo2dFiler>(stream, database);
}

void OdDgFileFiler::seek(OdInt64 offset, int origin)
{
  m_stream->seek(offset, static_cast<OdDb::FilerSeekType>(origin));
}

OdUInt64 OdDgFileFiler::tell() const
{
  return m_stream->tell();
}

OdUInt64 OdDgFileFiler::length() const
{
  return m_stream->length();
}

void OdDgFileFiler::readBytes(void* buffer, OdUInt32 count)
{
  if (count)
    m_stream->getBytes(buffer, count);
}

bool OdDgFileFiler::readBool()
{
  return m_stream->getByte() != 0;
}

OdInt8 OdDgFileFiler::readInt8()
{
  return static_cast<OdInt8>(m_stream->getByte());
}

OdInt16 OdDgFileFiler::readInt16()
{
  OdUInt8 b[2];
  m_stream->getBytes(b, 2);
  return OdByteReader(b, 2).readI16();
}

OdInt32 OdDgFileFiler::readInt32()
{
  OdUInt8 b[4];
  m_stream->getBytes(b, 4);
  return OdByteReader(b, 4).readI32();
}

OdInt64 OdDgFileFiler::readInt64()
{
  OdUInt8 b[8];
  m_stream->getBytes(b, 8);
  return OdByteReader(b, 8).readI64();
}

double OdDgFileFiler::readDouble()
{
  const OdUInt64 bits = static_cast<OdUInt64>(readInt64());
  double value;
  std::memcpy(&value, &bits, 8);
  return doublesAsStored() ? value : sanitised(value);
}

OdDgElementId OdDgFileFiler::readId()
{
  const OdUInt64 handle = static_cast<OdUInt64>(readInt64());
  if (!handle || !m_database)
    return OdDgElementId();
  return m_database->getElementId(handle);
}

OdDgElementId OdDgFileFiler::readIdA()
{
  throw OdError(eNotApplicable);
}
OdDgElementId OdDgFileFiler::readIdB()
{
  throw OdError(eNotApplicable);
}
OdDgElementId OdDgFileFiler::readIdC()
{
  throw OdError(eNotApplicable);
}
OdDgElementId OdDgFileFiler::readIdD()
{
  throw OdError(eNotApplicable);
}

OdGePoint2d OdDgFileFiler::readPoint2d()
{
  const double x = readDouble();
  return OdGePoint2d(x, readDouble());
}

OdGePoint3d OdDgFileFiler::readPoint3d()
{
  const double x = readDouble();
  const double y = readDouble();
  return OdGePoint3d(x, y, readDouble());
}

OdGeVector2d OdDgFileFiler::readVector2d()
{
  const double x = readDouble();
  return OdGeVector2d(x, readDouble());
}

OdGeVector3d OdDgFileFiler::readVector3d()
{
  const double x = readDouble();
  const double y = readDouble();
  return OdGeVector3d(x, y, readDouble());
}

OdGeQuaternion OdDgFileFiler::readQuaternion()
{
  OdGeQuaternion q;
  q.w = readDouble();
  q.x = readDouble();
  q.y = readDouble();
  q.z = readDouble();
  // Four zero components stand for the identity, unless kept as stored.
  if (!doublesAsStored() && q.w == 0.0 && q.x == 0.0 && q.y == 0.0 && q.z == 0.0)
    q.w = 1.0;
  return q;
}

void OdDgFileFiler::requireRemaining(OdUInt64 count) const
{
  // Lengths come from the data: checked before anything is allocated.
  const OdUInt64 position = m_stream->tell();
  const OdUInt64 size = m_stream->length();
  if (position > size || count > size - position)
    throw OdError(eEndOfFile);
}

OdString OdDgFileFiler::readWideString(OdInt32 byteLength)
{
  std::wstring text;
  if (byteLength > 0)
  {
    requireRemaining(OdUInt64(byteLength));
    m_scratch.resize(std::size_t(byteLength));
    readBytes(m_scratch.data(), OdUInt32(byteLength));
    OdByteReader units(m_scratch.data(), m_scratch.size());
    while (units.canRead(2))
    {
      const OdUInt16 unit = units.readU16();
      if (!unit)
        break;
      text.push_back(wchar_t(unit));
    }
  }
  else if (byteLength < 0)
  {
    text.reserve(512);
    for (OdUInt16 unit = OdUInt16(readInt16()); unit; unit = OdUInt16(readInt16()))
      text.push_back(wchar_t(unit));
  }
  return OdString(text);
}

std::string OdDgFileFiler::readNarrowString(OdInt32 byteLength)
{
  if (byteLength > 0)
  {
    requireRemaining(OdUInt64(byteLength));
    std::string text(std::size_t(byteLength), '\0');
    readBytes(&text[0], OdUInt32(byteLength));
    const std::size_t zero = text.find('\0');
    if (zero != std::string::npos)
      text.resize(zero);
    return text;
  }
  if (byteLength == 0)
    return std::string();
  m_scratch.clear();
  m_scratch.reserve(512);
  for (OdInt8 b = readInt8(); b; b = readInt8())
    m_scratch.push_back(OdUInt8(b));
  return std::string(m_scratch.begin(), m_scratch.end());
}

void OdDgFileFiler::writeBytes(const void* buffer, OdUInt32 count)
{
  if (count)
    m_stream->putBytes(buffer, count);
}

void OdDgFileFiler::writeBool(bool value)
{
  m_stream->putByte(value ? 1 : 0);
}

void OdDgFileFiler::writeInt8(OdInt8 value)
{
  m_stream->putByte(static_cast<OdUInt8>(value));
}

void OdDgFileFiler::writeInt16(OdInt16 value)
{
  OdUInt8 b[2];
  OdByteWriter(b, 2).u16At(0, OdUInt16(value));
  m_stream->putBytes(b, 2);
}

void OdDgFileFiler::writeInt32(OdInt32 value)
{
  OdUInt8 b[4];
  OdByteWriter(b, 4).u32At(0, OdUInt32(value));
  m_stream->putBytes(b, 4);
}

void OdDgFileFiler::writeInt64(OdInt64 value)
{
  OdUInt8 b[8];
  OdByteWriter(b, 8).u64At(0, OdUInt64(value));
  m_stream->putBytes(b, 8);
}

void OdDgFileFiler::writeDouble(double value)
{
  OdUInt64 bits = 0;
  std::memcpy(&bits, &value, 8);
  writeInt64(static_cast<OdInt64>(bits));
}

void OdDgFileFiler::writeId(const OdDgElementId& id)
{
  writeInt64(static_cast<OdInt64>(id.getHandle()));
}

void OdDgFileFiler::writeIdA(const OdDgElementId&)
{
  throw OdError(eNotApplicable);
}
void OdDgFileFiler::writeIdB(const OdDgElementId&)
{
  throw OdError(eNotApplicable);
}
void OdDgFileFiler::writeIdC(const OdDgElementId&)
{
  throw OdError(eNotApplicable);
}
void OdDgFileFiler::writeIdD(const OdDgElementId&)
{
  throw OdError(eNotApplicable);
}

void OdDgFileFiler::writePoint2d(const OdGePoint2d& p)
{
  writeDouble(p.x);
  writeDouble(p.y);
}

void OdDgFileFiler::writePoint3d(const OdGePoint3d& p)
{
  writeDouble(p.x);
  writeDouble(p.y);
  writeDouble(p.z);
}

void OdDgFileFiler::writeVector2d(const OdGeVector2d& v)
{
  writeDouble(v.x);
  writeDouble(v.y);
}

void OdDgFileFiler::writeVector3d(const OdGeVector3d& v)
{
  writeDouble(v.x);
  writeDouble(v.y);
  writeDouble(v.z);
}

void OdDgFileFiler::writeQuaternion(const OdGeQuaternion& q)
{
  writeDouble(q.w);
  writeDouble(q.x);
  writeDouble(q.y);
  writeDouble(q.z);
}

void OdDgFileFiler::writeWideString(const OdString& text)
{
  const int n = text.getLength();
  if (!n)
    return;
  m_scratch.resize(std::size_t(n) * 2);
  OdByteWriter w(m_scratch.data(), m_scratch.size());
  for (int i = 0; i < n; ++i)
    w.u16At(2 * std::size_t(i), OdUInt16(static_cast<OdUInt32>(text.getAt(i))));
  writeBytes(m_scratch.data(), OdUInt32(m_scratch.size()));
}

void OdDgFileFiler::writeByteArray(const std::vector<OdUInt8>& bytes)
{
  if (!bytes.empty())
    writeBytes(bytes.data(), OdUInt32(bytes.size()));
}

OdUInt64 OdDgFileFiler::readRaw64()
{
  OdUInt8 b[8];
  readBytes(b, 8);
  return OdByteReader(b, 8).readU64();
}

void OdDgFileFiler::writeRaw64(OdUInt64 value)
{
  OdUInt8 b[8];
  OdByteWriter(b, 8).u64At(0, value);
  writeBytes(b, 8);
}

float OdDgFileFiler::readFloat()
{
  const OdUInt32 bits = static_cast<OdUInt32>(readInt32());
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}

void OdDgFileFiler::writeFloat(float value)
{
  OdUInt32 bits = 0;
  std::memcpy(&bits, &value, 4);
  writeInt32(static_cast<OdInt32>(bits));
}

// ---------------------------------------------------------------------------

OdGePoint2d OdDg2dTo3dFiler::readPoint2d()
{
  const OdGePoint3d p = OdDgFileFiler::readPoint3d();
  return OdGePoint2d(p.x, p.y);
}

OdGeVector2d OdDg2dTo3dFiler::readVector2d()
{
  const OdGeVector3d v = OdDgFileFiler::readVector3d();
  return OdGeVector2d(v.x, v.y);
}

void OdDg2dTo3dFiler::writePoint2d(const OdGePoint2d& p)
{
  OdDgFileFiler::writePoint3d(OdGePoint3d(p.x, p.y, 0.0));
}

void OdDg2dTo3dFiler::writeVector2d(const OdGeVector2d& v)
{
  OdDgFileFiler::writeVector3d(OdGeVector3d(v.x, v.y, 0.0));
}

OdGePoint3d OdDg3dTo2dFiler::readPoint3d()
{
  const OdGePoint2d p = OdDgFileFiler::readPoint2d();
  return OdGePoint3d(p.x, p.y, 0.0);
}

OdGeVector3d OdDg3dTo2dFiler::readVector3d()
{
  const OdGeVector2d v = OdDgFileFiler::readVector2d();
  return OdGeVector3d(v.x, v.y, 0.0);
}

void OdDg3dTo2dFiler::writePoint3d(const OdGePoint3d& p)
{
  OdDgFileFiler::writePoint2d(OdGePoint2d(p.x, p.y));
}

void OdDg3dTo2dFiler::writeVector3d(const OdGeVector3d& v)
{
  OdDgFileFiler::writeVector2d(OdGeVector2d(v.x, v.y));
}
