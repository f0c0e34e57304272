// The own fields of a text element (element type 17), read from and written
// into the element's record. After the element header and the display
// block: font entry id, justification, the stored text length in bytes,
// the length and height multipliers (the text size is 0.006 times them),
// two further size values, the rotation (2D: an angle; 3D: a quaternion
// w, x, y, z) and the origin; then the count of enter-data fields, the
// fields (3 bytes each: a 16-bit value and a byte), the text bytes
// and, to end on a word, one padding byte kept as read.
//
// The text is kept in one of four stored forms (DgTextStoredText.h), chosen
// by the font and the characters. Counts and lengths are checked against the
// record's bytes.
#pragma once

#include <vector>

#include "elements/DgElement.h"
#include "elements/DgRecordFields.h"
#include "elements/DgTextJustification.h"
#include "elements/DgTextLinkageValues.h"
#include "elements/DgTextPropertyBlock.h"
#include "elements/DgTextStoredText.h"
#include "elements/DgTextTraitsState.h"
#include "OdGePoint3d.h"
#include "OdGeQuaternion.h"
#include "OdResult.h"
#include "OdString.h"

class OdDgFiler;

// An enter-data field as stored, three bytes: the 1-based index of its
// first character in the text, its number of characters and its own
// justification code.
struct OdDgTextEditField
{
  OdUInt8 startPosition = 0;
  OdUInt8 length = 0;
  OdUInt8 justification = 0;
};

class OdDgTextRecord
{
public:
  static constexpr std::size_t kFieldsAt = OdDgRecord::kHeaderSize + OdDgRecord::kDisplayBlockSize;

  explicit OdDgTextRecord(bool threeD = false) : m_threeD(threeD) {}

  // Starts a drawing pass's saved traits: the saved colour by colour with
  // the value 0, every changed and saved flag clear; the other saved
  // values are left for the flags to disown.
  static void initDrawParameters(OdDgTextTraitsState& parameters);
  // The fields a text made in memory starts from: font 127 and both
  // multipliers 25400000 (characters 152400 wide and high), no text.
  static OdDgTextRecord newRecord(bool threeD)
  {
    OdDgTextRecord r(threeD);
    r.m_fontId = 127;
    r.m_lengthMult = r.m_heightMult = 25400000.0;
    return r;
  }

  // False (and nothing changed) for another element type or a record too
  // short for its fixed fields or its text. Enter-data fields the bytes
  // after the text cannot hold are dropped (none kept).
  bool read(const OdDgElement& element);
  // Writes the fields into the record of an element open for write. The
  // record is rewritten in place: fields of another length (a text of
  // another byte length, other enter-data fields) are refused with
  // eInvalidInput, as are another type or dimension. The text property
  // block then goes back into the element's text attribute linkage.
  OdResult write(OdDgElement& element) const;
  // The same with the fields already in their stored form (toBytes), for
  // a caller that needed their length first.
  OdResult write(OdDgElement& element, const std::vector<OdUInt8>& bytes) const;

  // The same fields through a filer, in the order the record stores them
  // (font, justification, text byte count, the four sizes, rotation,
  // origin, enter-data field count, text bytes, fields, a padding byte to
  // end on a word). Enter-data fields the stream has no room for are
  // dropped and the filer goes to its end; the padding byte is skipped
  // when the stream holds it. A stream that ends inside the fixed fields
  // fails in the filer. The text is decoded as read(element) decodes it,
  // with the code page the record's block names.
  void readFields(OdDgFiler& filer);
  // The rotation is the one the filer asks for: the conversion angle for
  // the 3D-to-2D filer, the conversion quaternion for the 2D-to-3D filer,
  // the record's own otherwise; the origin goes at the record's point
  // width (the conversion filers change what they pass on). Throws
  // eInvalidInput for a text whose stored form the 16-bit count cannot
  // hold.
  void writeFields(OdDgFiler& filer);
  // Prepared by the 2D/3D conversions before they write through a
  // conversion filer; never stored by the record itself.
  double getConversionAngle() const { return m_conversionAngle; }
  void setConversionAngle(double angle) { m_conversionAngle = angle; }
  OdGeQuaternion getConversionOrientation() const { return m_conversionOrientation; }
  void setConversionOrientation(const OdGeQuaternion& q) { m_conversionOrientation = q; }

  bool is3d() const { return m_threeD; }
  // A copy of every field in the other dimension's form (a 2D copy drops
  // z); the conversions then give it the rotation of its form.
  OdDgTextRecord convertedCopy(bool threeD) const
  {
    OdDgTextRecord copy(*this);
    copy.m_threeD = threeD;
    if (!threeD)
      copy.m_placement.origin.z = 0.0;
    return copy;
  }
  OdUInt32 getFontEntryId() const { return m_fontId; }
  // Another font number forgets the code page of the old font's name.
  void setFontEntryId(OdUInt32 id)
  {
    if (id != m_fontId)
      m_fontCodePage = CP_UNDEFINED;
    m_fontId = id;
  }
  OdUInt16 getJustification() const { return m_justification; }
  OdResult setJustification(OdUInt16 justification);
  OdUInt16 getStoredTextLength() const { return m_storedLength; }
  OdString getText() const { return m_text; }
  // eInvalidInput, and nothing changed, for a text whose stored form would
  // not fit the record's 16-bit byte count.
  OdResult setText(const OdString& text);
  // The stored bytes as read (empty for a new record).
  const std::vector<OdUInt8>& getStoredTextBytes() const { return m_textBytes; }
  // The code page of the 8-bit forms: the attribute block's when it names
  // one the platform knows; else none for font 0, and otherwise the page
  // the platform gives the font's name (setFontCodePage), none by default.
  OdCodePageId getTextCodePage() const;
  // The page of the font's name, which only the drawing knows (none until
  // given; a read gives none). A text still as read is decoded again.
  void setFontCodePage(OdCodePageId codePage);
  OdCodePageId fontCodePage() const { return m_fontCodePage; }
  // The form the stored bytes were read in (plain for a new record). A new
  // or changed text, or one given another font, is stored in the form its
  // font and characters call for (odDgEncodeStoredText); the text as read
  // under its font keeps its bytes.
  OdDgStoredTextForm readForm() const { return odDgStoredTextForm(m_textBytes.data(), m_textBytes.size()); }
  // The big-font mapping of the text's font, which only the drawing knows
  // (none until given; a read gives none): the mapped wide form is read
  // and written through it. A text still as read is decoded again.
  void setBigFontMapping(const OdDgBigFontMapping& mapping);
  const OdDgBigFontMapping& bigFontMapping() const { return m_bigFont; }
  double getLengthMultiplier() const { return m_lengthMult; }
  OdResult setLengthMultiplier(double value)
  {
    m_lengthMult = value;
    return eOk;
  }
  double getHeightMultiplier() const { return m_heightMult; }
  OdResult setHeightMultiplier(double value)
  {
    m_heightMult = value;
    return eOk;
  }
  // The character size: 0.006 times the multipliers.
  double getCharacterWidth() const { return 0.006 * m_lengthMult; }
  OdResult setCharacterWidth(double width)
  {
    m_lengthMult = width / 0.006;
    return eOk;
  }
  double getCharacterHeight() const { return 0.006 * m_heightMult; }
  OdResult setCharacterHeight(double height)
  {
    m_heightMult = height / 0.006;
    return eOk;
  }
  // The stored extents of the whole text: its width along the baseline (0:
  // none stored) and the second extent, carried, scaled and transformed
  // with the text.
  double getTextWidth() const { return m_third; }
  OdResult setTextWidth(double value)
  {
    m_third = value;
    return eOk;
  }
  double getTextHeight() const { return m_fourth; }
  OdResult setTextHeight(double value)
  {
    m_fourth = value;
    return eOk;
  }
  // 2D: the angle in radians, counter-clockwise from the X axis.
  double getRotationAngle() const { return m_placement.angle; }
  OdResult setRotationAngle(double angle)
  {
    m_placement.angle = angle;
    return eOk;
  }
  // 3D: the unit quaternion (w, x, y, z) of the text's axes.
  OdGeQuaternion getOrientation() const { return m_placement.rotation; }
  void setOrientation(const OdGeQuaternion& q) { m_placement.rotation = q; }
  // The 2D form's rotation is the angle, under the name the 2D element
  // answers it by; the 3D form's is its orientation.
  double getRotation() const { return getRotationAngle(); }
  OdResult setRotation(double angle) { return setRotationAngle(angle); }
  OdGePoint3d getOrigin() const { return m_placement.origin; }
  void setOrigin(const OdGePoint3d& origin);

  OdUInt32 getEnterDataFieldCount() const { return static_cast<OdUInt32>(m_fields.size()); }
  // eInvalidInput for an index at or past the count or without `out`.
  OdResult getEnterDataField(OdUInt32 index, OdDgTextEditField* out) const;
  // eInvalidInput for an index at or past the count (nothing changed).
  OdResult setEnterDataField(OdUInt32 index, const OdDgTextEditField& field);
  OdResult removeEnterDataField(OdUInt32 index);
  // eInvalidInput when the 16-bit count is full.
  OdResult addEnterDataField(const OdDgTextEditField& field);

  // Sizes both above 1e-10, a text, and a character other than a blank;
  // or, for blanks too, the block's flag 2, line-style group 1 or extended
  // flag 0 (they draw something of their own).
  bool hasVisibleText() const;

  double getAnnotationScale() const { return m_annotationScale; }
  // A scale that differs by more than 1e-10 is taken and makes the text
  // an annotation; its sizes follow the ratio of the scales
  // (rescaleForAnnotation). The origin stays: the element moves it about
  // its justification point.
  void setAnnotationScale(double scale);
  // What a change of annotation scale does to the sizes: `ratio` is the new
  // scale over the old one.
  void rescaleForAnnotation(double ratio) { scaleSizes(ratio); }
  // Both stored extents, both multipliers and the attribute lengths by a
  // factor (the attribute lengths only for a factor above 0); origin,
  // indentation and tab stops stay.
  void scaleSizes(double factor);
  // Whether the text carries an annotation scale linkage.
  bool hasAnnotationScale() const { return m_annotation; }
  void setHasAnnotationScale(bool on) { m_annotation = on; }
  bool getAnnotationFlag() const { return hasAnnotationScale(); }
  void setAnnotationFlag(bool on) { setHasAnnotationScale(on); }
  double getIndentFirst() const { return m_firstIndent; }
  void setIndentFirst(double value);
  double getIndentSecond() const { return m_secondIndent; }
  void setIndentSecond(double value);
  const std::vector<double>& getTabStops() const { return m_tabs; }
  void setTabStops(const std::vector<double>& tabs);
  // Set by the indentation setters and by a text read with an indentation
  // linkage: the indentation is then stored when the text is written.
  bool hasIndentation() const { return m_indentChanged; }
  void setHasIndentation(bool on) { m_indentChanged = on; }
  // The same indentation under the names the table cell parser and the
  // transforms were written against.
  double getFirstIndent() const { return getIndentFirst(); }
  void setFirstIndent(double value) { setIndentFirst(value); }
  double getSecondIndent() const { return getIndentSecond(); }
  void setSecondIndent(double value) { setIndentSecond(value); }
  bool getIndentationChanged() const { return hasIndentation(); }
  void setIndentationChanged(bool on) { setHasIndentation(on); }

  // The text attribute part (linkage 0x80D4) and its unpacked block. Reading
  // the record loads the part from the element's linkages and unpacks it;
  // writing packs the block and stores the part back when it changed.
  const CDGAttribText& textAttributes() const { return m_attributes; }
  // eKeyNotFound (the part unchanged) when the store has no 0x80D4 linkage.
  OdResult loadTextAttributes(const OdDgLinkageMultimap& store) { return m_attributes.loadFromLinkages(store); }
  // Both flag words 0: the linkage goes; otherwise it is replaced or added.
  void storeTextAttributes(OdDgLinkageMultimap& store) { m_attributes.saveToLinkages(store); }
  void getTextParameters(CDGTextParams& block) const { block = m_block; }
  // Mirrored along the baseline (backwards) and across it (upside down) as
  // the block says; the drawing mirrors by the sizes' signs as well.
  bool isMirroredX() const { return m_block.backwards != 0; }
  bool isMirroredY() const { return m_block.upsideDown != 0; }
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
  // the element (open for write) before writing, with the annotation
  // scale, indentation and white-space linkages. Storing changes the
  // element only when the stored linkage differs.
  //
  // The indentation and white-space linkages are compared with what the
  // record last read or wrote: values the linkages still hold as then stand
  // as the record has them. Linkages added or removed by another route (the
  // element's linkage operations) are taken at once: an indentation in the
  // units of the element's scale, none left clearing the indentation or the
  // white-space codes, so that the next write does not bring them back.
  void readLinkages(const OdDgElement& element);
  OdResult writeLinkages(OdDgElement& element);
  // The element's own record is read again (an undo, a renumbering): its
  // linkages are taken as a file read takes them, without the scale.
  void takeLinkagesAsRead() { m_stamp.reread = true; }
  // The font and what the block names (alternate font, line styles, text
  // style), for cloning; and their mapping to the clone's entries.
  void collectReferences(const std::function<void(OdDgTextReferenceKind, OdUInt32)>& report) const;
  void translateReferences(const std::function<OdUInt32(OdDgTextReferenceKind, OdUInt32)>& map);
  // The white-space codes (0 tab, 1 paragraph break, 2 line break) of the
  // text white-space linkage.
  const std::vector<OdUInt32>& getWhiteSpaceValues() const { return m_whiteSpace; }
  void setWhiteSpaceValues(const std::vector<OdUInt32>& codes) { m_whiteSpace = codes; }
  const std::vector<OdUInt32>& getWhiteSpaceCodes() const { return getWhiteSpaceValues(); }
  void setWhiteSpaceCodes(const std::vector<OdUInt32>& codes) { setWhiteSpaceValues(codes); }

  // The fields in their stored form; empty when the text cannot be stored
  // with the record's font (write then refuses it).
  std::vector<OdUInt8> toBytes() const;
  // Whether toBytes would give the fields: the one thing that can refuse
  // them is a text its font cannot store. Cheaper than the bytes, for the
  // checks of a change that is not written yet.
  bool canStoreFields() const;

private:
  bool storedBytesHold() const { return !m_textSet && m_bytesRead && m_fontId == m_bytesFont; }
  // The stored fields without decoding the text: read() decodes it once,
  // after the linkages that may name its code page.
  void readStoredFields(OdDgFiler& filer);
  // The fields through the filer, the record left as it is; the stored
  // byte count of the text they hold.
  OdUInt16 putFields(OdDgFiler& filer) const;

  // The text as last set was found storable under this font and page:
  // the setters of a gathered change each check the fields, and encoding
  // the same text again for every one of them gave the same answer. A big
  // font mapping taken or a text read again forgets it.
  struct Storable
  {
    bool known = false;
    OdUInt32 font = 0;
    OdCodePageId codePage = CP_UNDEFINED;
    bool holds(const OdDgTextRecord& r) const
    {
      return known && font == r.m_fontId && codePage == r.getTextCodePage();
    }
  };

  // What the record keeps in linkages of their own, as they are written.
  OdDgTextLinkageValues linkageValues() const;

  bool m_threeD = false;
  OdUInt32 m_fontId = 0;
  OdUInt16 m_justification = 0;
  OdUInt16 m_storedLength = 0;
  double m_lengthMult = 0.0;
  double m_heightMult = 0.0;
  double m_third = 0.0;
  double m_fourth = 0.0;
  OdDgRecordPlacement m_placement;
  double m_conversionAngle = 0.0;
  OdGeQuaternion m_conversionOrientation;
  std::vector<OdDgTextEditField> m_fields;
  OdString m_text;
  std::vector<OdUInt8> m_textBytes;
  // The font the stored bytes were read under; none for a new record.
  bool m_bytesRead = false;
  OdUInt32 m_bytesFont = 0;
  bool m_textSet = false;
  OdDgBigFontMapping m_bigFont;
  OdCodePageId m_fontCodePage = CP_UNDEFINED;
  Storable m_storable;
  std::vector<OdUInt8> m_pad;
  std::size_t m_storedFieldCount = 0;
  double m_annotationScale = 1.0;
  bool m_annotation = false;
  double m_firstIndent = 0.0;
  double m_secondIndent = 0.0;
  std::vector<double> m_tabs;
  bool m_indentChanged = false;
  std::vector<OdUInt32> m_whiteSpace;
  // What the linkages held when last read or written; a write through a
  // const record still records what it left.
  mutable OdDgTextLinkageStamp m_stamp;
  CDGAttribText m_attributes;
  CDGTextParams m_block;
};
