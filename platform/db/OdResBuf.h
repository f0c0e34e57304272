// XData as callers hand it around: a chain of typed items, each a group
// code with one value, the first of an application's items a 1001 item
// naming the application. Objects keep their XData as DXF groups
// (OdDbDxfGroups); the chain is the typed form in which other code builds
// and reads it, and odDbResBufToDxfGroups turns one into the other.
#pragma once

#include <vector>

#include "OdDbDxfGroups.h"
#include "OdGePoint3d.h"
#include "OdRxObject.h"
#include "OdString.h"

// The value type of a group code, as DXF files and XData use them.
namespace OdDxfCode
{
enum Type
{
  Unknown = 0,
  Name,         // 1001: an application's name
  String,       // 999, 1000, 1002, 0-9, 100-102, 300-309, ...
  Bool,         // 290-299
  Integer8,     // 280-289
  Integer16,    // 60-79, 170-179, 1070
  Integer32,    // 90-99, 1071
  Double,       // 40-59, 140-149, 1040-1042
  Angle,        // 50-58
  Point,        // 10-18, 110-112, 1010-1013
  BinaryChunk,  // 310-319, 1004
  LayerName,    // 8, 1003
  Handle        // 5, 105, 320-329, 1005
};
// Codes of no type listed above answer Unknown.
Type _getType(int code);
} // namespace OdDxfCode

class OdResBuf;
typedef OdSmartPtr<OdResBuf> OdResBufPtr;

class OdResBuf : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdResBuf)

public:
  static OdResBufPtr newRb(int restype = -1);
  template <typename T>
  static OdResBufPtr newRb(int restype, const T& value)
  {
    OdResBufPtr rb = newRb(restype);
    rb->setValue(value);
    return rb;
  }

  int restype() const { return m_restype; }
  void setRestype(int restype) { m_restype = restype; }
  // The following item (null at the end of the chain).
  OdResBuf* next() const { return m_next.get(); }
  // Makes `next` follow this item; the item that followed before is let go.
  // Answers `next`, so that chains are built link by link.
  OdResBuf* setNext(OdResBuf* next);
  // The chain's last item (this one when nothing follows).
  OdResBuf* last();

  // Values. Each item keeps one; the getters answer what was set last by the
  // setter of the same kind (numbers read through each other's setters).
  void setValue(const OdString& text) { m_string = text; }
  void setValue(const wchar_t* text) { m_string = OdString(text); }
  void setValue(bool value) { m_int = value ? 1 : 0; }
  void setValue(int value) { m_int = value; }
  void setValue(OdInt16 value) { m_int = value; }
  void setValue(OdInt64 value) { m_int = value; }
  void setValue(double value) { m_double = value; }
  void setValue(const OdGePoint3d& point) { m_point = point; }
  void setValue(const std::vector<OdUInt8>& bytes) { m_bytes = bytes; }
  void setHandle(OdUInt64 handle) { m_int = OdInt64(handle); }

  const OdString& getString() const { return m_string; }
  bool getBool() const { return m_int != 0; }
  OdInt8 getInt8() const { return OdInt8(m_int); }
  OdInt16 getInt16() const { return OdInt16(m_int); }
  OdInt32 getInt32() const { return OdInt32(m_int); }
  double getDouble() const { return m_double; }
  const OdGePoint3d& getPoint3d() const { return m_point; }
  const std::vector<OdUInt8>& getBinaryChunk() const { return m_bytes; }
  OdUInt64 getHandle() const { return OdUInt64(m_int); }

private:
  int m_restype = -1;
  OdResBufPtr m_next;
  OdString m_string;
  OdInt64 m_int = 0;
  double m_double = 0.0;
  OdGePoint3d m_point;
  std::vector<OdUInt8> m_bytes;
};

// The chain as DXF groups, in order: a point item becomes its three
// groups (x under its code, y and z 10 and 20 above it); items of an
// unknown type are left out.
OdDbDxfGroups odDbResBufToDxfGroups(const OdResBuf* chain);
