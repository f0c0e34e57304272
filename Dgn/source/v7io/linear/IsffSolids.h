// The records of cones (type 23) and of surface and solid headers (types 18
// and 19).
//
// Cone, after the display header: the cone word (bits 0-2 the cone type,
// bit 15 set for a cone without caps, the rest kept), the rotation (as
// ellipses read it), the first centre (D-floats), the first radius
// (D-float), the second centre and the second radius; radii and centres are
// divided by the coordinate divisor.
//
// Surface or solid: words in description (dropped), the number N of
// component elements, then a word whose low byte is the surface type and
// whose high byte the boundary element count (less one). The components
// are the next N counted elements of the file, at any depth (the knot,
// pole and weight elements a B-spline component reads itself count too).
#pragma once

#include "OdGeMatrix3d.h"
#include "OdGePoint3d.h"
#include "v7io/IsffInStream.h"
#include "v7io/IsffRecord.h"
#include "v7io/IsffRecordsList.h"

class I_dgCone3D
{
public:
  virtual OdGePoint3d getFirstCenter() const = 0;
  virtual OdGePoint3d getSecondCenter() const = 0;
  virtual double getFirstRadius() const = 0;
  virtual double getSecondRadius() const = 0;
  virtual const OdGeMatrix3d& getRotation() const = 0;
  virtual void setFirstCenter(const OdGePoint3d& center) = 0;
  virtual void setSecondCenter(const OdGePoint3d& center) = 0;
  virtual void setFirstRadius(double radius) = 0;
  virtual void setSecondRadius(double radius) = 0;
  // Takes the upper left 3x3 of `rotation`.
  virtual void setRotation(const OdGeMatrix3d& rotation) = 0;
  // Bit 15 of the cone word, 0 or 1.
  virtual int getFlagBit15() const = 0;
  virtual void setFlagBit15(bool on) = 0;
  // Bits 0-2 of the cone word; the setter keeps the other bits.
  virtual int getConeType() const = 0;
  virtual void setConeType(int type) = 0;

protected:
  ~I_dgCone3D() = default;
};

class I_dgSurface3D
{
public:
  virtual OdUInt8 getBoundaryElementCount() const = 0;
  virtual OdUInt8 getSurfaceType() const = 0;
  virtual void setBoundaryElementCount(OdUInt8 count) = 0;
  virtual void setSurfaceType(OdUInt8 type) = 0;

protected:
  ~I_dgSurface3D() = default;
};

class CIsffCone3D : public CDispHeader, public I_dgCone3D
{
public:
  CIsffCone3D() = default;

  void* getTypedInterface() override { return static_cast<I_dgCone3D*>(this); }

  OdGePoint3d getFirstCenter() const override { return m_center1; }
  OdGePoint3d getSecondCenter() const override { return m_center2; }
  double getFirstRadius() const override { return m_radius1; }
  double getSecondRadius() const override { return m_radius2; }
  const OdGeMatrix3d& getRotation() const override { return m_rotation; }
  void setFirstCenter(const OdGePoint3d& center) override { m_center1 = center; }
  void setSecondCenter(const OdGePoint3d& center) override { m_center2 = center; }
  void setFirstRadius(double radius) override { m_radius1 = radius; }
  void setSecondRadius(double radius) override { m_radius2 = radius; }
  void setRotation(const OdGeMatrix3d& rotation) override;
  int getFlagBit15() const override { return (m_coneWord >> 15) & 1; }
  void setFlagBit15(bool on) override;
  int getConeType() const override { return m_coneWord & 7; }
  void setConeType(int type) override;

  OdUInt16 coneWord() const { return m_coneWord; }
  void setConeWord(OdUInt16 word) { m_coneWord = word; }

private:
  OdGeMatrix3d m_rotation;
  OdGePoint3d m_center1;
  double m_radius1 = 0.0;
  OdGePoint3d m_center2;
  double m_radius2 = 0.0;
  OdUInt16 m_coneWord = 0;
};

class CIsffSurface3D : public CDispHeader, public I_dgSurface3D, public CIsffRecordsList
{
public:
  CIsffSurface3D() = default;

  void* getTypedInterface() override { return static_cast<I_dgSurface3D*>(this); }
  I_dgRecordsList* getRecordsList() override { return static_cast<CIsffRecordsList*>(this); }

  OdUInt8 getBoundaryElementCount() const override { return m_boundaryCount; }
  OdUInt8 getSurfaceType() const override { return m_surfaceType; }
  void setBoundaryElementCount(OdUInt8 count) override { m_boundaryCount = count; }
  void setSurfaceType(OdUInt8 type) override { m_surfaceType = type; }

private:
  OdUInt8 m_surfaceType = 0;
  OdUInt8 m_boundaryCount = 0;
};

CIsffInStream& readCone(CIsffInStream& in, CIsffCone3D* record);
CIsffInStream& readSurface(CIsffInStream& in, CIsffSurface3D* record);
