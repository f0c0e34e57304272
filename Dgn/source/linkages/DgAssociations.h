// Associations: where a point of an element (a dimension point, a multiline
// point, a point in a dependency linkage) sits on another element. Each is
// stored as a 40-byte record (44 for a B-spline surface) whose first byte
// is its type; records of types without a class stay unknown associations
// that keep their bytes.
#pragma once

#include <vector>

#include "extensions/DgExtensionClasses.h"
#include "extensions/DgExtensionBase.h"

class OdByteReader;
class OdDgDatabase;
class OdDgElement;

class OdDgAssocPointRoot : public OdDgExtensionObject
{
  RX_DECLARE_MEMBERS(OdDgAssocPointRoot);

public:
  virtual OdUInt32 getType() const = 0;
  OdUInt64 getElementId() const { return m_elementId; }
  void setElementId(OdUInt64 id) { m_elementId = id; }
  // Not 0: the reference attachment through which the element is reached.
  OdUInt64 getRefAttachId() const { return m_refAttachId; }
  void setRefAttachId(OdUInt64 id) { m_refAttachId = id; }
  // A new association of the same class with every field copied.
  // OdError(eNotInitializedYet) while the class is not registered.
  virtual OdSmartPtr<OdDgAssocPointRoot> clone() const = 0;

  // The fields after the type byte, as the record form has them.
  virtual void readFields(OdByteReader& r) = 0;
  virtual void writeFields(std::vector<OdUInt8>& out) const = 0;

protected:
  OdDgAssocPointRoot() = default;
  // For clone: the classes copy field by field; the object's own reference
  // count is never copied.
  OdDgAssocPointRoot(const OdDgAssocPointRoot& other)
    : OdDgExtensionObject(), m_elementId(other.m_elementId), m_refAttachId(other.m_refAttachId)
  {
    setClassValue(other.classValue());
  }
  OdDgAssocPointRoot& operator=(const OdDgAssocPointRoot&) = delete;

  OdUInt64 m_elementId = 0;
  OdUInt64 m_refAttachId = 0;
};
typedef OdSmartPtr<OdDgAssocPointRoot> OdDgAssocPointRootPtr;

#define DG_ASSOC_CLASS(Name, Type)                                                                                     \
  RX_DECLARE_MEMBERS(Name);                                                                                            \
                                                                                                                       \
public:                                                                                                                \
  OdUInt32 getType() const override { return Type; }                                                                   \
  OdDgAssocPointRootPtr clone() const override;                                                             \
  void readFields(OdByteReader& r) override;                                                                           \
  void writeFields(std::vector<OdUInt8>& out) const override;

#define DG_ASSOC_FIELD(Type, Name, member, initial)                                                                    \
public:                                                                                                                \
  Type get##Name() const { return member; }                                                                            \
  void set##Name(Type v) { member = v; }                                                                               \
                                                                                                                       \
private:                                                                                                               \
  Type member = initial;

class OdDgUnknownAssociation : public OdDgAssocPointRoot
{
  DG_ASSOC_CLASS(OdDgUnknownAssociation, 0)
  // The 39 bytes after the type byte, as read (the type code itself is
  // kept too, so the record goes back as it came).
  const std::vector<OdUInt8>& getData() const { return m_bytes; }
  void setData(const std::vector<OdUInt8>& bytes) { m_bytes = bytes; }
  OdUInt8 getStoredType() const { return m_storedType; }
  void setStoredType(OdUInt8 type) { m_storedType = type; }

private:
  std::vector<OdUInt8> m_bytes;
  OdUInt8 m_storedType = 0;
};

class OdDgLinearAssociation : public OdDgAssocPointRoot
{
  DG_ASSOC_CLASS(OdDgLinearAssociation, 1)
  DG_ASSOC_FIELD(OdUInt16, VertexIndex, m_vertex, 0)
  DG_ASSOC_FIELD(OdUInt16, Numerator, m_numerator, 0)
  DG_ASSOC_FIELD(OdUInt16, VertexCount, m_count, 0)

public:
  // The vertex the segment starts at and the vertex count of the element.
  void setVertexNumber(OdUInt16 vertex);
  void setNVertices(OdUInt16 count);
  OdUInt16 getDivisor() const { return m_divisor; }
  // A divisor of 0 is ignored.
  void setDivisor(OdUInt16 d)
  {
    if (d)
      m_divisor = d;
  }

private:
  OdUInt16 m_divisor = 1;
};

class OdDgIntersectAssociation : public OdDgAssocPointRoot
{
  DG_ASSOC_CLASS(OdDgIntersectAssociation, 2)
  DG_ASSOC_FIELD(OdUInt8, Index, m_index, 0)
  DG_ASSOC_FIELD(OdUInt64, SecondElementId, m_second, 0)
  DG_ASSOC_FIELD(OdUInt64, SecondRefAttachId, m_secondRef, 0)
};

// Key points: 1 centre, 2 start, 3 end, any other the point at the angle.
class OdDgArcAssociation : public OdDgAssocPointRoot
{
  DG_ASSOC_CLASS(OdDgArcAssociation, 3)
  DG_ASSOC_FIELD(OdUInt32, KeyPoint, m_key, 1)
  DG_ASSOC_FIELD(double, Angle, m_angle, 0.0)
};

class OdDgMultilineAssociation : public OdDgAssocPointRoot
{
  DG_ASSOC_CLASS(OdDgMultilineAssociation, 4)
  DG_ASSOC_FIELD(OdUInt16, VertexIndex, m_vertex, 0)
  DG_ASSOC_FIELD(double, Offset, m_offset, 0.0)
  DG_ASSOC_FIELD(OdUInt16, ExtraValue, m_extra, 0)

public:
  void setVertexNumber(OdUInt16 vertex);
  // The line word's low byte, and its bits 8 and 9.
  void setLineNumber(OdUInt16 line);
  void setFlagBit8(bool on);
  void setFlagBit9(bool on);
  // The line word: the line index in bits 0-7, the flags in bits 8 and 9.
  OdUInt8 getLineIndex() const { return static_cast<OdUInt8>(m_line); }
  void setLineIndex(OdUInt8 i) { m_line = static_cast<OdUInt16>((m_line & 0x300) | i); }
  bool getFirstFlag() const { return (m_line & 0x100) != 0; }
  void setFirstFlag(bool on) { m_line = static_cast<OdUInt16>(on ? (m_line | 0x100) : (m_line & ~0x100)); }
  bool getSecondFlag() const { return (m_line & 0x200) != 0; }
  void setSecondFlag(bool on) { m_line = static_cast<OdUInt16>(on ? (m_line | 0x200) : (m_line & ~0x200)); }

private:
  OdUInt16 m_line = 0;
};

class OdDgBSplineCurveAssociation : public OdDgAssocPointRoot
{
  DG_ASSOC_CLASS(OdDgBSplineCurveAssociation, 5)
  DG_ASSOC_FIELD(double, Parameter, m_parameter, 0.0)
};

class OdDgProjectionAssociation : public OdDgAssocPointRoot
{
  DG_ASSOC_CLASS(OdDgProjectionAssociation, 6)
  DG_ASSOC_FIELD(OdUInt16, VertexIndex, m_vertex, 0)
  DG_ASSOC_FIELD(OdUInt16, SecondIndex, m_second, 0)
  DG_ASSOC_FIELD(double, Fraction, m_fraction, 0.0)

public:
  void setVertexNumber(OdUInt16 vertex);
};

class OdDgOriginAssociation : public OdDgAssocPointRoot
{
  DG_ASSOC_CLASS(OdDgOriginAssociation, 7)
  DG_ASSOC_FIELD(OdUInt32, Option, m_option, 0)
};

// Segments are the vertex indexes of the two elements' segments, 0 to 255.
class OdDgIntersect2Association : public OdDgAssocPointRoot
{
  DG_ASSOC_CLASS(OdDgIntersect2Association, 8)
  DG_ASSOC_FIELD(OdUInt8, Index, m_index, 0)
  DG_ASSOC_FIELD(OdUInt8, FirstVertexCount, m_firstCount, 0)
  DG_ASSOC_FIELD(OdUInt8, SecondVertexCount, m_secondCount, 0)
  DG_ASSOC_FIELD(OdUInt8, FirstSegment, m_firstSegment, 0)
  DG_ASSOC_FIELD(OdUInt8, SecondSegment, m_secondSegment, 0)
  DG_ASSOC_FIELD(OdUInt64, SecondElementId, m_second, 0)
  DG_ASSOC_FIELD(OdUInt64, SecondRefAttachId, m_secondRef, 0)

public:
  // Segments are given as 16-bit values and keep their low byte.
  void setSegment1(OdUInt16 segment);
  void setSegment2(OdUInt16 segment);
  void setNVertices1(OdUInt8 count);
  void setNVertices2(OdUInt8 count);
};

class OdDgMeshVertexAssociation : public OdDgAssocPointRoot
{
  DG_ASSOC_CLASS(OdDgMeshVertexAssociation, 10)
  DG_ASSOC_FIELD(OdUInt32, VertexIndex, m_vertex, 0)
  DG_ASSOC_FIELD(OdUInt32, VertexCount, m_count, 0)
};

class OdDgMeshEdgeAssociation : public OdDgAssocPointRoot
{
  DG_ASSOC_CLASS(OdDgMeshEdgeAssociation, 11)
  DG_ASSOC_FIELD(OdUInt32, EdgeIndex, m_edge, 0)
  DG_ASSOC_FIELD(OdUInt32, EdgeCount, m_count, 0)
  DG_ASSOC_FIELD(double, Fraction, m_fraction, 0.0)
};

class OdDgBSplineSurfaceAssociation : public OdDgAssocPointRoot
{
  DG_ASSOC_CLASS(OdDgBSplineSurfaceAssociation, 13)
  DG_ASSOC_FIELD(double, UParameter, m_u, 0.0)
  DG_ASSOC_FIELD(double, VParameter, m_v, 0.0)
};
#undef DG_ASSOC_CLASS
#undef DG_ASSOC_FIELD

// The association of the next record; OdError(eEndOfFile) for a record cut
// short, OdError(eNotInitializedYet) while the classes are not registered.
OdDgAssocPointRootPtr readAssociation(OdByteReader& r);
void writeAssociation(std::vector<OdUInt8>& out, const OdDgAssocPointRoot& association);
// The elements the association depends on, opened for write: an
// intersection's two ends (one when they are the same element), else the
// one element; a reference attachment stands for the element it reaches.
// OdError(eNotThatKindOfClass) for a handle of something that is no element.
std::vector<OdSmartPtr<OdDgElement>> collectAssociatedElements(const OdDgAssocPointRoot& association,
                                                                   OdDgDatabase* db);
