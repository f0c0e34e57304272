// Surfaces (element type 18) and solids (type 19): complex elements whose
// children describe a body swept between profiles. The boundary elements
// of all profiles come first (element class 0 or 2, the same number of
// elements per profile), then the rule elements that join them (class 4
// or 6). A surface or solid among the children is a body of its own.
//
// After the child count the record keeps twelve bytes of its own: the
// number of elements of one boundary less one (32 bits), the body type
// (16 bits) and three spare words written back as read.
#pragma once

#include <vector>

#include "elements/DgElement.h"

// The own fields as stored.
struct OdDgSurfaceSolidFields
{
  static constexpr std::size_t kSize = 12;

  OdInt32 boundaryElementCountMinusOne = 0;
  OdUInt16 bodyType = 0;
  OdUInt16 spareWord1 = 0;
  OdUInt16 spareWord2 = 0;
  OdUInt16 spareWord3 = 0;

  // From the twelve bytes at `at` of `record`; false (fields untouched)
  // when the record does not hold them before its linkages.
  bool read(const OdDgByteArray& record, std::size_t at, std::size_t fieldsEnd);
  // The twelve bytes, with `boundaryField` in place of the stored count.
  void write(std::vector<OdUInt8>& out, OdInt32 boundaryField) const;
};

// How many bodies deep surfaces and solids nest inside one another before
// drawing, conversion, copies and the B-rep input stop descending: files
// nest a few levels; a deeper body is left out with a warning.
constexpr int kOdDgBodyMaxNestingDepth = 64;

// What surfaces and solids share: their own fields, how they are written,
// cloned, exploded and converted to 2D.
class OdDg3dObject : public OdDgGraphicsElement
{
public:
  // The number of elements of one boundary (the stored value plus one).
  // Counted in 32 unsigned bits: a stored 0x7FFFFFFF gives 0x80000000, read
  // back as unsigned by those who group the children.
  OdInt32 getBoundaryElementCount() const
  {
    return static_cast<OdInt32>(static_cast<OdUInt32>(m_fields.boundaryElementCountMinusOne) + 1u);
  }
  // Stores n - 1; always eOk. The caller checks write access.
  OdResult setBoundaryElementCount(OdInt32 n);
  OdUInt16 getBodyType() const { return m_fields.bodyType; }
  // Stores the type; always eOk. The caller checks write access.
  OdResult setBodyType(OdUInt16 type);
  const OdDgSurfaceSolidFields& ownFields() const { return m_fields; }

  // The value the record's 32-bit boundary field takes when written: the
  // stored one, unless the children changed since the record was read (or
  // the element was made here), when it is counted from them: boundary
  // elements (class 0 or 2, a complex one with all its descendants unless
  // it is a B-spline curve) up to the first child of another class, halved,
  // less one. Children that are not graphic elements, or do not open, are
  // passed over; surfaces and solids among them are bodies of their own and
  // not counted. Children that are all boundary elements leave the stored
  // value.
  OdInt32 boundaryFieldToWrite() const;
  // Whether the children changed since the record was read.
  bool childrenChanged() const;
  // Tells the record that its children changed: the accessor's add
  // operations and a modified child call it.
  void markChildrenChanged() { m_childrenChanged = true; }

  // A new 2D cell outside any database with the 2D forms of the graphic
  // children (each given the body's element class), and the body's class,
  // colour, line weight, line style and level. Nested bodies become nested
  // cells, down to kOdDgBodyMaxNestingDepth levels; deeper ones are left out and
  // the database is warned.
  // OdError(eNotInitializedYet) while the 2D cell class is not registered.
  // The body and its children are not changed.
  OdDgElementPtr convertTo2d() const;

  // A copy of the body outside any database with copies of its children
  // (nested bodies copied with theirs), held until the copy joins a
  // database. Changing the copy's children leaves the source alone. The
  // copy keeps the source's record state: an unchanged copy of a body read
  // from a file writes its boundary field as stored.
  OdDgElementPtr clone() const;
  // Moves the held children into the body's database once it has one.
  void adoptPendingChildren() const override;

  void readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size) override;
  // Takes the other's record; a body outside any database takes copies of
  // the other body's children (as clone does), never its children.
  void copyRecordFrom(const OdDgElement& other) override;
  void writeRecord(OdDgByteArray& record) const override;
  void childModified(const OdDgElement* child) override;
  // A copy that joined a database hands its held children over when it
  // is closed.
  OdResult subClose() override;

protected:
  OdDg3dObject() = default;
  void initBody(int type);
  // Appends a clone of every graphic child, each given the body's element
  // class (their own children untouched).
  OdResult subExplode(OdDgObjectArray& pieces) const override;

private:
  // The 2D conversion and the copy, `depth` bodies down from the outermost one; `dropped`
  // is set when a body nested past the cap was left out.
  OdDgElementPtr convertTo2dAt(int depth, bool& dropped) const;
  OdDgElementPtr cloneAt(int depth, bool& dropped) const;
  void copyRecordAt(const OdDgElement& other, int depth, bool& dropped);
  // Where the own fields begin: after the head and the child count.
  std::size_t fieldsAt() const;
  void storeFields();

  OdDgSurfaceSolidFields m_fields;
  bool m_childrenChanged = false;
  // Whether the held children are copies of a source's children, taken
  // with its record: adopting them changes nothing the source had.
  bool m_pendingAreCopies = false;
};

class OdDgSurface : public OdDg3dObject
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgSurface);

public:
  OdDgSurface();
  // The body type cut to 16 bits: 0 a surface of projection, 8 one of
  // revolution (1 to 9 kept as converted files hold them).
  OdUInt16 getSurfaceType() const { return getBodyType(); }
  // Write check, then stores the value cut to 16 bits; eOk.
  OdResult setSurfaceType(OdUInt32 type);
  // The base attributes with the colour of the first component, marked as
  // depending on the regeneration type (0x40); the world drawing maps the
  // material's texture and draws the body (solids/DgSurfaceSolidDraw.h).
  OdUInt32 subSetAttributes(OdGiSubEntityTraits* traits) const override;
  bool subWorldDraw(OdGiWorldDraw* wd) const override;
};
typedef OdSmartPtr<OdDgSurface> OdDgSurfacePtr;

class OdDgSolid : public OdDg3dObject
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgSolid);

public:
  OdDgSolid();
  // 0 a solid of projection, 1 one of revolution.
  OdUInt16 getSolidType() const { return getBodyType(); }
  OdResult setSolidType(OdUInt32 type);
  // The base attributes with the colour of the first component, marked as
  // depending on the regeneration type (0x40); the world drawing maps the
  // material's texture and draws the body (solids/DgSurfaceSolidDraw.h).
  OdUInt32 subSetAttributes(OdGiSubEntityTraits* traits) const override;
  bool subWorldDraw(OdGiWorldDraw* wd) const override;
};
typedef OdSmartPtr<OdDgSolid> OdDgSolidPtr;
