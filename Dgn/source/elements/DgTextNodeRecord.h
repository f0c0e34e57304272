// The own fields of a text node (element type 7), read from and written
// into the element's record. They follow the element header, the display
// block and the 32-bit component count that every complex element keeps
// there: node number, font entry id, maximum length, justification, line
// spacing, length and height multipliers (the text size is 0.006 times
// them), then the rotation (2D: an angle; 3D: a quaternion w, x, y, z) and
// the origin. The 2D part is 60 bytes long, the 3D part 92.
//
// The indentation, tab stops, white-space codes and annotation values live
// beside the record: they are the in-memory form of the linkages 0x5810,
// 0x56D3 and 0x56F3, written into those whenever the record is written.
#pragma once

#include <vector>

#include "elements/DgElement.h"
#include "elements/DgRecordFields.h"
#include "elements/DgTextJustification.h"
#include "elements/DgTextLinkageValues.h"
#include "elements/DgTextPropertyBlock.h"
#include "OdGePoint3d.h"
#include "OdGeQuaternion.h"
#include "OdResult.h"

class OdDgFiler;

class OdDgTextNodeRecord
{
public:
  static constexpr std::size_t kFieldsAt = OdDgRecord::kHeaderSize + OdDgRecord::kDisplayBlockSize + 4;
  static constexpr std::size_t k2dSize = 60;
  static constexpr std::size_t k3dSize = 92;
  // The byte count of the node's own fields in its dimension.
  OdUInt32 getFieldsByteSize() const { return static_cast<OdUInt32>(m_threeD ? k3dSize : k2dSize); }

  // A new node: 2D or 3D, everything zero, no rotation.
  explicit OdDgTextNodeRecord(bool threeD = false) : m_threeD(threeD) {}

  // Reads the fields of a text node element. False (and nothing changed)
  // for another element type or a record whose own fields are cut short.
  bool read(const OdDgElement& element);
  // Writes the fields into the element's record, which must be open for
  // write (OdError(eNotOpenForWrite) otherwise). eInvalidInput, and the
  // record unchanged, when the element is no text node of the same
  // dimension or its record has no room for the fields. The annotation
  // scale, indentation and white-space codes then go into their linkages
  // and the text property block into the text attribute linkage.
  OdResult write(OdDgElement& element);

  bool is3d() const { return m_threeD; }
  // A copy of every field in the other dimension's form (a 2D copy drops
  // z); the conversions then give it the rotation of its form.
  OdDgTextNodeRecord convertedCopy(bool threeD) const
  {
    OdDgTextNodeRecord copy(*this);
    copy.m_threeD = threeD;
    if (!threeD)
      copy.m_placement.origin.z = 0.0;
    return copy;
  }
  OdUInt32 getNodeNumber() const { return m_nodeNumber; }
  OdResult setNodeNumber(OdUInt32 number);
  OdUInt32 getFontEntryId() const { return m_fontId; }
  void setFontEntryId(OdUInt32 id) { m_fontId = id; }
  OdUInt16 getMaxLength() const { return m_maxLength; }
  OdResult setMaxLength(OdUInt16 length);
  OdUInt16 getJustification() const { return m_justification; }
  OdResult setJustification(OdUInt16 justification);
  double getLineSpacing() const { return m_lineSpacing; }
  // A negative spacing is refused (eInvalidInput) and changes nothing.
  OdResult setLineSpacing(double spacing);
  // The multipliers as they are stored (negative: mirrored), for the
  // transforms, the mirror flips, the layout and the conversions; the size
  // setters below refuse what a user may not set.
  double getStoredLengthMultiplier() const { return m_lengthMult; }
  void setStoredLengthMultiplier(double value) { m_lengthMult = value; }
  double getStoredHeightMultiplier() const { return m_heightMult; }
  void setStoredHeightMultiplier(double value) { m_heightMult = value; }
  // The character size: 0.006 times the multipliers. Sizes not above 0
  // are refused (eInvalidInput) and change nothing.
  double getCharacterWidth() const { return 0.006 * m_lengthMult; }
  double getCharacterHeight() const { return 0.006 * m_heightMult; }
  OdResult setCharacterWidth(double width);
  OdResult setCharacterHeight(double height);
  // The same character width under the record's other name (same refusal).
  double getTextWidth() const { return getCharacterWidth(); }
  OdResult setTextWidth(double width) { return setCharacterWidth(width); }
  // The same character height under the record's other name (same refusal).
  double getTextHeight() const { return getCharacterHeight(); }
  OdResult setTextHeight(double height) { return setCharacterHeight(height); }
  // The same character width under the name the public node hands out for
  // its length multiplier (0.006 times the stored value, same refusal).
  double getLengthMultiplier() const { return getCharacterWidth(); }
  OdResult setLengthMultiplier(double width) { return setCharacterWidth(width); }
  // The same character height under the name the public node hands out for
  // its height multiplier (0.006 times the stored value, same refusal).
  double getHeightMultiplier() const { return getCharacterHeight(); }
  OdResult setHeightMultiplier(double height) { return setCharacterHeight(height); }
  // Four character heights (signed, as the height is; not four
  // multipliers): the tab interval of a node without tab stops.
  double getDefaultTabInterval() const { return 4.0 * getCharacterHeight(); }
  // The same tab interval under the record's other name.
  double getFourfoldHeight() const { return getDefaultTabInterval(); }
  // 2D: the angle; 3D: the quaternion.
  double getRotationAngle() const { return m_placement.angle; }
  OdResult setRotationAngle(double angle)
  {
    m_placement.angle = angle;
    return eOk;
  }
  OdGeQuaternion getOrientation() const { return m_placement.rotation; }
  void setOrientation(const OdGeQuaternion& q) { m_placement.rotation = q; }
  // The 2D form's rotation is the angle, under the name the 2D element
  // answers it by; the 3D form's is its orientation.
  double getRotation() const { return getRotationAngle(); }
  OdResult setRotation(double angle) { return setRotationAngle(angle); }
  // 2D nodes keep z at 0.
  OdGePoint3d getOrigin() const { return m_placement.origin; }
  void setOrigin(const OdGePoint3d& origin);

  double getIndentFirst() const { return m_firstIndent; }
  void setIndentFirst(double value) { m_firstIndent = value; }
  double getIndentSecond() const { return m_secondIndent; }
  void setIndentSecond(double value) { m_secondIndent = value; }
  const std::vector<double>& getTabStops() const { return m_tabs; }
  void setTabStops(const std::vector<double>& tabs) { m_tabs = tabs; }
  // The white-space codes: 0 tab, 1 paragraph break, 2 line break.
  const std::vector<OdUInt32>& getWhiteSpaceValues() const { return m_whiteSpace; }
  void setWhiteSpaceValues(const std::vector<OdUInt32>& codes) { m_whiteSpace = codes; }
  // Whether the node carries an annotation scale linkage.
  bool hasAnnotationScale() const { return m_annotation; }
  void setHasAnnotationScale(bool on) { m_annotation = on; }
  // The same values under the names the table cell parser and the
  // transforms were written against.
  double getFirstIndent() const { return getIndentFirst(); }
  void setFirstIndent(double value) { setIndentFirst(value); }
  double getSecondIndent() const { return getIndentSecond(); }
  void setSecondIndent(double value) { setIndentSecond(value); }
  const std::vector<OdUInt32>& getWhiteSpaceCodes() const { return getWhiteSpaceValues(); }
  void setWhiteSpaceCodes(const std::vector<OdUInt32>& codes) { setWhiteSpaceValues(codes); }
  bool getAnnotationFlag() const { return hasAnnotationScale(); }
  void setAnnotationFlag(bool on) { setHasAnnotationScale(on); }
  double getAnnotationScale() const { return m_annotationScale; }
  // A scale that differs by more than 1e-10 is taken and makes the node an
  // annotation; a nearer one changes nothing.
  void setAnnotationScale(double scale);
  bool getNodeDrawFlag() const { return m_nodeDrawFlag; }
  void setNodeDrawFlag(bool on) { m_nodeDrawFlag = on; }
  // The same draw flag under the record's other name.
  bool getSecondFlag() const { return getNodeDrawFlag(); }
  void setSecondFlag(bool on) { setNodeDrawFlag(on); }

  // The text attribute part (linkage 0x80D4) and its unpacked block. Reading
  // the record loads the part from the element's linkages and unpacks it;
  // writing packs the block and stores the part back when it changed.
  const CDGAttribText& textAttributes() const { return m_attributes; }
  // eKeyNotFound (the part unchanged) when the store has no 0x80D4 linkage.
  OdResult loadTextAttributes(const OdDgLinkageMultimap& store) { return m_attributes.loadFromLinkages(store); }
  // Both flag words 0: the linkage goes; otherwise it is replaced or added.
  void saveTextAttributes(OdDgLinkageMultimap& store) { m_attributes.saveToLinkages(store); }
  void getTextParameters(CDGTextParams& block) const { block = m_block; }
  const CDGTextParams& textPropertyBlock() const { return m_block; }
  OdResult setTextParameters(const CDGTextParams& block)
  {
    m_block = block;
    return eOk;
  }
  void getTextPropertyBlock(CDGTextParams& block) const { getTextParameters(block); }
  OdResult setTextPropertyBlock(const CDGTextParams& block) { return setTextParameters(block); }
  // The block holds every value of the attribute part, the lengths that
  // scaling changes included (odDgScaleTextParameterLengths): what changes
  // the block packs it into the part at once, so the part never shows a
  // length the next store would overwrite.
  void unpackTextParameters() { odDgUnpackTextProperties(m_attributes, m_block); }
  void packTextParameters() { odDgPackTextProperties(m_block, m_attributes); }
  void unpackTextProperties() { unpackTextParameters(); }
  void packTextProperties() { packTextParameters(); }
  // The linkage hooks: load and unpack after reading, pack and store into
  // the element (open for write) before writing. Storing changes the
  // element only when the stored linkage differs.
  //
  // Reading takes the annotation scale, indentation and white-space codes
  // from the linkages the first time, and again for an id whose linkages
  // changed since the record last took or wrote them; otherwise its own
  // values stand. An indentation put there by the element's linkage
  // operations is taken times the element's scale factor, and none left
  // clears indents and tab stops; a changed white-space linkage gives the
  // codes afresh. Without an annotation linkage a load answers no
  // annotation; a removal by another route leaves the node's own.
  void readLinkages(const OdDgElement& element);
  // The element's record was read again from bytes: linkages that changed
  // are taken as a load takes them, without the scale factor.
  void takeLinkagesAsRead();
  // The annotation linkage while the flag is set, the indentation linkage
  // while an indent beyond 1e-10 or a tab stop is there, the white-space
  // linkage while there are codes (bit masks under its id stay).
  OdResult writeLinkages(OdDgElement& element);
  // What the node keeps in those linkages of its own.
  OdDgTextLinkageValues linkageValues() const;
  // The font and what the block names (alternate font, line styles, text
  // style), for cloning; and their mapping to the clone's entries.
  void collectReferences(const std::function<void(OdDgTextReferenceKind, OdUInt32)>& report) const;
  void translateReferences(const std::function<OdUInt32(OdDgTextReferenceKind, OdUInt32)>& map);

  // The persistent fields through a filer. Reading uses the record's own
  // dimension and passes on what the filer throws. Writing writes the
  // rotation a conversion filer asks for: the conversion angle for the
  // 3D-to-2D filer, the conversion quaternion for the 2D-to-3D filer, the
  // record's own rotation otherwise; the origin goes with the record's own
  // point width (the conversion filers change what they pass on).
  void readFields(OdDgFiler& filer);
  void writeFields(OdDgFiler& filer) const;
  // Prepared by the 2D/3D conversions before they write through a
  // conversion filer; never stored by the record itself.
  double getConversionAngle() const { return m_conversionAngle; }
  void setConversionAngle(double angle) { m_conversionAngle = angle; }
  OdGeQuaternion getConversionRotation() const { return m_conversionRotation; }
  void setConversionRotation(const OdGeQuaternion& q) { m_conversionRotation = q; }
  // Text nodes touch their children after loading, so the pass that runs
  // on several threads must leave them for the loading thread.
  static bool canInitializeConcurrently() { return false; }

  // The fields in their stored form.
  std::vector<OdUInt8> toBytes() const;

private:
  bool m_threeD = false;
  OdUInt32 m_nodeNumber = 0;
  OdUInt32 m_fontId = 0;
  OdUInt16 m_maxLength = 0;
  OdUInt16 m_justification = 0;
  double m_lineSpacing = 0.0;
  double m_lengthMult = 0.0;
  double m_heightMult = 0.0;
  OdDgRecordPlacement m_placement;
  double m_firstIndent = 0.0;
  double m_secondIndent = 0.0;
  std::vector<double> m_tabs;
  std::vector<OdUInt32> m_whiteSpace;
  double m_annotationScale = 1.0;
  bool m_annotation = false;
  bool m_nodeDrawFlag = false;
  double m_conversionAngle = 0.0;
  OdGeQuaternion m_conversionRotation;
  CDGAttribText m_attributes;
  CDGTextParams m_block;
  OdDgTextLinkageStamp m_stamp;
};
