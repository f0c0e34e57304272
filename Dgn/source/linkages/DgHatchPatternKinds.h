// Hatch pattern objects of the five kinds. The registered pattern classes
// keep the spacings, angles, symbol scale, length value, rotation, offset,
// multiline indices, DWG style value and hatch lines; the kinds here add
// the pattern line symbology, the proxy values, flag 19, the symbol cell
// and the text, and answer the whole option flags word, which is also the
// first data word of the pattern linkage (so its bits are the file's).
#pragma once

#include "extensions/DgExtensionClasses.h"
#include "OdGeMatrix2d.h"
#include "OdGeMatrix3d.h"

class OdDgElement;

// The values every kind has, reached from a pattern object through
// `odDgPatternValues`. Optional values follow the option flags: a getter
// of an absent value throws OdError(eNotApplicable) (the multiline indices
// excepted), a setter stores and sets the bit, a has-setter flips the bit
// alone.
class OdDgHatchPatternValues
{
public:
  enum Bits : OdUInt32
  {
    kSpacing = 0x1,
    kAngle = 0x2,
    kSpacing2 = 0x4,
    kAngle2 = 0x8,
    kSymbolScale = 0x10,
    kSymbolKind = 0x20,
    kLengthValue = 0x40,
    kLineStyle = 0x80,
    kLineWeight = 0x100,
    kColor = 0x200,
    kFlag10 = 0x400,
    kRotation = 0x800,
    kOffset = 0x1000,
    kDwgStyle = 0x2000,
    kHatchLines = 0x4000,
    kMultilineIndices = 0x8000,
    kProxyDouble = 0x20000,
    kProxyShort = 0x40000,
    kFlag19 = 0x80000
  };

  virtual ~OdDgHatchPatternValues() = default;

  OdDgHatchPattern::PatternType getType() const { return host().getType(); }
  OdUInt32 getOptionFlags() const;

  double getSpacing() const { return host().getSpacing(0); }
  void setSpacing(double v) { host().setSpacing(0, v); }
  double getAngle() const { return host().getAngle(0); }
  void setAngle(double v) { host().setAngle(0, v); }
  double getSpacing2() const { return host().getSpacing(1); }
  void setSpacing2(double v) { host().setSpacing(1, v); }
  double getAngle2() const { return host().getAngle(1); }
  void setAngle2(double v) { host().setAngle(1, v); }
  double getSymbolScale() const { return host().getSymbolScale(); }
  void setSymbolScale(double v) { host().setSymbolScale(v); }

  double getLengthValue() const { return host().getLengthValue(); }
  void setLengthValue(double v) { host().setLengthValue(v); }
  bool hasLengthValue() const { return host().hasLengthValue(); }
  void setHasLengthValue(bool on) { host().setHasLengthValue(on); }

  void getRotation(double r[4]) const { host().getRotation(r); }
  void setRotation(const double r[4]) { host().setRotation(r); }
  bool hasRotation() const { return host().hasRotation(); }
  void setHasRotation(bool on) { host().setHasRotation(on); }

  OdInt32 getMultilineLowIndex() const { return host().getMultilineLowIndex(); }
  void setMultilineLowIndex(OdInt32 i) { host().setMultilineLowIndex(i); }
  OdInt32 getMultilineHighIndex() const { return host().getMultilineHighIndex(); }
  void setMultilineHighIndex(OdInt32 i) { host().setMultilineHighIndex(i); }
  bool hasMultilineIndices() const { return host().hasMultilineIndices(); }
  void setHasMultilineIndices(bool on) { host().setHasMultilineIndices(on); }

  OdGePoint3d getOffset() const { return host().getOffset(); }
  void setOffset(const OdGePoint3d& p) { host().setOffset(p); }
  bool hasOffset() const { return host().hasOffset(); }
  void setHasOffset(bool on) { host().setHasOffset(on); }

  OdUInt16 getDwgStyleValue() const { return host().getDwgStyleValue(); }
  void setDwgStyleValue(OdUInt16 v) { host().setDwgStyleValue(v); }
  bool hasDwgStyleValue() const { return host().hasDwgStyleValue(); }
  void setHasDwgStyleValue(bool on) { host().setHasDwgStyleValue(on); }

  bool getFlag10() const { return host().getFlag10(); }
  void setFlag10(bool on) { host().setFlag10(on); }
  bool getFlag19() const { return (m_extra & kFlag19) != 0; }
  void setFlag19(bool on) { setExtra(kFlag19, on); }

  OdInt32 getLineStyle() const;
  void setLineStyle(OdInt32 v);
  bool hasLineStyle() const { return (m_extra & kLineStyle) != 0; }
  void setHasLineStyle(bool on) { setExtra(kLineStyle, on); }
  OdInt32 getLineWeight() const;
  void setLineWeight(OdInt32 v);
  bool hasLineWeight() const { return (m_extra & kLineWeight) != 0; }
  void setHasLineWeight(bool on) { setExtra(kLineWeight, on); }
  OdInt32 getColor() const;
  void setColor(OdInt32 v);
  bool hasColor() const { return (m_extra & kColor) != 0; }
  void setHasColor(bool on) { setExtra(kColor, on); }

  double getProxyDouble() const;
  void setProxyDouble(double v);
  OdUInt16 getProxyShort() const;
  void setProxyShort(OdUInt16 v);

  // Not stored in the pattern linkage: the element fills the cell handle
  // from its dependency linkage, the text belongs to DWG patterns.
  OdUInt64 getSymbolCellHandle() const { return m_cellHandle; }
  void setSymbolCellHandle(OdUInt64 h) { m_cellHandle = h; }
  OdString getText() const { return m_text; }
  void setText(const OdString& t) { m_text = t; }

  // Bits 16 and 20-31 name no value; a stored pattern keeps them so that
  // what a file holds is written back.
  static constexpr OdUInt32 kUnusedBits = 0xFFF10000u;
  OdUInt32 getUnusedBits() const { return m_extra & kUnusedBits; }
  void setUnusedBits(OdUInt32 bits) { m_extra = (m_extra & ~kUnusedBits) | (bits & kUnusedBits); }

  const std::vector<DWGHatchLine>& getHatchLines() const { return host().getDwgHatchLines(); }
  // Replaces the lines and sets bit 14 (so a symbol pattern read with the
  // bit keeps its lines).
  void setHatchLines(const std::vector<DWGHatchLine>& lines);

  // Multiplies every length (spacings, symbol scale, length value, offset,
  // the hatch lines' points, offsets and dashes); presence bits stay.
  void scale(double factor) { host().scale(factor); }
  // A new pattern of the same kind with every value and bit.
  OdSmartPtr<OdDgHatchPattern> clone() const;

  // The stored form: the option flags, then every field whose bit is set;
  // it replaces what `out` held.
  void writeLinkageData(OdDgLinkageBytes& out) const;

protected:
  virtual OdDgHatchPattern& host() = 0;
  virtual const OdDgHatchPattern& host() const = 0;
  void setExtra(OdUInt32 bit, bool on) { m_extra = on ? (m_extra | bit) : (m_extra & ~bit); }
  void requireExtra(OdUInt32 bit) const;

  // The bits the registered class does not keep: 5, 7-9, 14, 17-19.
  static constexpr OdUInt32 kExtraMask = kSymbolKind | kLineStyle | kLineWeight | kColor | kHatchLines |
                                         kProxyDouble | kProxyShort | kFlag19 | 0xFFF10000u;
  OdUInt32 m_extra = 0;
  OdInt32 m_lineStyle = 0;
  OdInt32 m_lineWeight = 0;
  OdInt32 m_color = 0;
  double m_proxyDouble = 0.0;
  OdUInt16 m_proxyShort = 0;
  OdUInt64 m_cellHandle = 0;
  OdString m_text;
};

template <class Kind>
class OdDgHatchPatternImpl : public Kind, public OdDgHatchPatternValues
{
public:
  OdDgHatchPatternImpl();
  // Every value and bit, the kind's own included.
  OdSmartPtr<OdDgHatchPattern> clone() const override;

  // The kind's own operations answer the values kept here. One set serves
  // every kind: what a kind declares these override, the rest are plain
  // members answering the same.
  double getSpacing() const { return OdDgHatchPatternValues::getSpacing(); }
  void setSpacing(double v) { OdDgHatchPatternValues::setSpacing(v); }
  double getAngle() const { return OdDgHatchPatternValues::getAngle(); }
  void setAngle(double v) { OdDgHatchPatternValues::setAngle(v); }
  double getSpacing2() const { return OdDgHatchPatternValues::getSpacing2(); }
  void setSpacing2(double v) { OdDgHatchPatternValues::setSpacing2(v); }
  double getAngle2() const { return OdDgHatchPatternValues::getAngle2(); }
  void setAngle2(double v) { OdDgHatchPatternValues::setAngle2(v); }
  double getSymbolScale() const { return OdDgHatchPatternValues::getSymbolScale(); }
  void setSymbolScale(double v) { OdDgHatchPatternValues::setSymbolScale(v); }
  OdInt32 getLineStyle() const { return OdDgHatchPatternValues::getLineStyle(); }
  void setLineStyle(OdInt32 v) { OdDgHatchPatternValues::setLineStyle(v); }
  bool hasLineStyle() const { return OdDgHatchPatternValues::hasLineStyle(); }
  void setHasLineStyle(bool on) { OdDgHatchPatternValues::setHasLineStyle(on); }
  OdInt32 getLineWeight() const { return OdDgHatchPatternValues::getLineWeight(); }
  void setLineWeight(OdInt32 v) { OdDgHatchPatternValues::setLineWeight(v); }
  bool hasLineWeight() const { return OdDgHatchPatternValues::hasLineWeight(); }
  void setHasLineWeight(bool on) { OdDgHatchPatternValues::setHasLineWeight(on); }
  OdInt32 getColor() const { return OdDgHatchPatternValues::getColor(); }
  void setColor(OdInt32 v) { OdDgHatchPatternValues::setColor(v); }
  bool hasColor() const { return OdDgHatchPatternValues::hasColor(); }
  void setHasColor(bool on) { OdDgHatchPatternValues::setHasColor(on); }
  bool getFlag19() const { return OdDgHatchPatternValues::getFlag19(); }
  void setFlag19(bool on) { OdDgHatchPatternValues::setFlag19(on); }
  double getProxyDouble() const { return OdDgHatchPatternValues::getProxyDouble(); }
  void setProxyDouble(double v) { OdDgHatchPatternValues::setProxyDouble(v); }
  OdUInt16 getProxyShort() const { return OdDgHatchPatternValues::getProxyShort(); }
  void setProxyShort(OdUInt16 v) { OdDgHatchPatternValues::setProxyShort(v); }
  OdUInt64 getSymbolCellHandle() const { return OdDgHatchPatternValues::getSymbolCellHandle(); }
  void setSymbolCellHandle(OdUInt64 h) { OdDgHatchPatternValues::setSymbolCellHandle(h); }
  const std::vector<DWGHatchLine>& getHatchLines() const { return OdDgHatchPatternValues::getHatchLines(); }
  void setHatchLines(const std::vector<DWGHatchLine>& lines) { OdDgHatchPatternValues::setHatchLines(lines); }
  OdString getText() const { return OdDgHatchPatternValues::getText(); }
  void setText(const OdString& t) { OdDgHatchPatternValues::setText(t); }
  void writeLinkageData(OdDgLinkageBytes& out) const { OdDgHatchPatternValues::writeLinkageData(out); }

protected:
  OdDgHatchPattern& host() override { return *this; }
  const OdDgHatchPattern& host() const override { return *this; }
};

typedef OdDgHatchPatternImpl<OdDgLinearHatchPattern> OdDgLinearHatchPatternImpl;
typedef OdDgHatchPatternImpl<OdDgCrossHatchPattern> OdDgCrossHatchPatternImpl;
typedef OdDgHatchPatternImpl<OdDgSymbolHatchPattern> OdDgSymbolHatchPatternImpl;
typedef OdDgHatchPatternImpl<OdDgDWGHatchPattern> OdDgDWGHatchPatternImpl;
typedef OdDgHatchPatternImpl<OdDgProxyHatchPattern> OdDgProxyHatchPatternImpl;

// A new pattern of the type (0 linear .. 4 proxy) with its kind's defaults;
// null for any other type. OdError(eNotInitializedYet) while the kind's
// class is not registered.
OdSmartPtr<OdDgHatchPattern> createHatchPattern(int type);
// The values of a pattern made here; null for a pattern of another origin.
OdDgHatchPatternValues* odDgPatternValues(OdDgHatchPattern* pattern);
const OdDgHatchPatternValues* odDgPatternValues(const OdDgHatchPattern* pattern);

// The kind the option flags of a stored pattern select: bit 5 symbol, else
// bit 14 DWG, else bit 0 with bit 2 cross, bit 0 alone linear, else proxy.
OdDgHatchPattern::PatternType odDgPatternTypeOfFlags(OdUInt32 flags);

// The rotation as matrices. The 2D form throws OdError(eNotApplicable)
// without a rotation. The 3D form is the identity without one; on a 3D
// host the transpose of the quaternion's rotation; on a 2D host the 2x2
// matrix, the identity when it is singular.
void getRotationMatrix2d(const OdDgHatchPatternValues& pattern, OdGeMatrix2d& m);
void setRotationMatrix2d(OdDgHatchPatternValues& pattern, const OdGeMatrix2d& m);
OdGeMatrix3d getRotationMatrix3d(bool host3d, const OdDgHatchPatternValues& pattern);
