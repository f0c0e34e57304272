// The record of a reference attachment (element type 100): the fixed part
// behind its complex header, its names in string linkages, its colour
// adjustment and transparency in double-array linkages. The attachment
// keeps its record as read; these accessors read it through the checked
// reader and change single fields in place, so that everything else
// written back is what the file held.
#pragma once

#include <array>
#include <vector>

#include "elements/DgElement.h"
#include "OdGeMatrix3d.h"
#include "OdGePoint2d.h"
#include "OdGePoint3d.h"

struct OdDgReferenceFields
{
  // Where the fixed part starts: the 36-byte header and the 32-bit
  // component count of a complex record.
  static constexpr std::size_t kFieldsAt = 40;
  // The fixed part up to and including the clip point count.
  static constexpr std::size_t kFixedSize = 332;
  // Offsets within the fixed part of the fields that are changed in place.
  static constexpr std::size_t kFlags1At = 20;
  static constexpr std::size_t kFlags2At = 24;
  static constexpr std::size_t kNestLevelAt = 128;
  static constexpr std::size_t kScaleAt = 252;
  static constexpr std::size_t kNestDepthAt = 324;

  struct ViewEntry
  {
    OdUInt32 flags1 = 0;
    OdUInt32 flags2 = 0;
    OdInt32 value = 0;
  };

  OdInt32 opaqueWord1 = 0;
  OdInt32 opaqueWord2 = 0;
  OdInt32 attachmentNumber = 0;
  OdUInt64 linkedElementHandle = 0;
  OdUInt32 flags1 = 0;
  OdUInt32 flags2 = 0;
  OdInt32 displayPriority = 0;
  std::array<ViewEntry, 8> views{};
  OdUInt16 nestLevel = 0;
  OdInt16 opaqueShort1 = 0;
  OdGePoint3d referenceOrigin;
  OdGePoint3d masterOrigin;
  OdGeMatrix3d transformation;
  double scale = 0.0;
  OdGePoint2d opaquePoint2d;
  double frontClipDepth = 0.0;
  double backClipDepth = 0.0;
  OdGePoint3d auxPoint;
  double auxValue = 0.0;
  OdUInt16 nestDepth = 0;
  OdInt16 opaqueShort2 = 0;
  OdUInt16 unitsCode = 0;
  std::vector<OdGePoint2d> clipPoints;

  // False (the fields untouched) for an element of another type or a
  // record too short for its fixed part and its clip points.
  bool read(const OdDgElement& attachment);
  // The fixed part in file order.
  void write(std::vector<OdUInt8>& out) const;
};

// String linkage keys of an attachment's names.
enum OdDgReferenceNameKey : OdUInt32
{
  kDgRefFileName = 3,
  kDgRefFullFileName = 31,
  kDgRefModelName = 21,
  kDgRefHostModelName = 36,
  kDgRefNamedGroupName = 46,
  kDgRefLogicalName = 4,
  // A text of the attachment's own that nothing interprets; a V7
  // attachment's description goes here.
  kDgRefDescription = 2,
  // Another text of its own that nothing interprets.
  kDgRefAuxText48 = 48
};

// Read access to one attachment. Fields of a record that cannot be read
// answer their defaults (flags 0, scale 0, identity transformation).
class OdDgReferenceAttachment
{
public:
  explicit OdDgReferenceAttachment(const OdDgElement& attachment);

  bool isValid() const { return m_valid; }
  const OdDgReferenceFields& fields() const { return m_fields; }

  OdString getName(OdDgReferenceNameKey key) const { return m_element.getStringLinkageText(key); }
  OdString getFileName() const { return getName(kDgRefFileName); }
  OdString getFullFileName() const { return getName(kDgRefFullFileName); }
  OdString getLogicalName() const { return getName(kDgRefLogicalName); }
  OdString getModelName() const { return getName(kDgRefModelName); }
  // A model of the host file shown by the attachment, when the host has one
  // of this name.
  OdString getHostModelName() const { return getName(kDgRefHostModelName); }
  OdString getNamedGroupName() const { return getName(kDgRefNamedGroupName); }

  // Second flag word: bit 1 displayed, bit 3 line-style scale divided by
  // the scale, bit 7 clip rotation, bit 13 true scale, bit 19 not followed
  // when nested, bits 20-21 colour table usage, bit 22, bit 23 storage
  // units scale, bits 25-26 level display mode, bits 30-31 model scale
  // mode.
  bool getFlag2Bit(int bit) const { return ((m_fields.flags2 >> bit) & 1u) != 0; }
  bool getFlag1Bit(int bit) const { return ((m_fields.flags1 >> bit) & 1u) != 0; }
  int getAttachFlag1Field10() const { return static_cast<int>((m_fields.flags1 >> 10) & 7u); }
  bool getDisplayFlag() const { return getFlag2Bit(1); }
  int getColorTableUsage() const { return static_cast<int>((m_fields.flags2 >> 20) & 3u); }
  int getLevelDisplayMode() const { return static_cast<int>((m_fields.flags2 >> 25) & 3u); }
  int getModelScaleMode() const { return static_cast<int>((m_fields.flags2 >> 30) & 3u); }
  // The unit kind in which the attachment's scale is meant: 2 metres with
  // the true scale bit, 1 storage units with bit 23, else 0.
  int getScaleUnitKind() const { return getFlag2Bit(13) ? 2 : (getFlag2Bit(23) ? 1 : 0); }

  // The counter of nested copies (a copy at 0 goes, the others count
  // down) and, apart from it, how many levels of nested attachments are
  // followed.
  OdUInt16 getNestingDepth() const { return m_fields.nestLevel; }
  OdUInt16 getNestDepth() const { return m_fields.nestDepth; }
  OdInt32 getAttachmentNumber() const { return m_fields.attachmentNumber; }
  OdInt32 getDisplayPriority() const { return m_fields.displayPriority; }
  double getFrontClipDepth() const { return m_fields.frontClipDepth; }
  double getBackClipDepth() const { return m_fields.backClipDepth; }
  // Throws OdError(eInvalidIndex) past the count.
  OdGePoint2d getClipPoint(std::size_t i) const;
  // The two display flag words of the attachment's entry for a host view;
  // an index above 7 answers those of a new view (0x0005B278, 0).
  static constexpr OdUInt32 kDefaultViewFlags1 = 0x0005B278;
  OdDgReferenceFields::ViewEntry getViewEntry(OdUInt32 index) const;
  double getScale() const { return m_fields.scale; }
  OdGePoint3d getMasterOrigin() const { return m_fields.masterOrigin; }
  OdGePoint3d getReferenceOrigin() const { return m_fields.referenceOrigin; }
  const OdGeMatrix3d& getTransformation() const { return m_fields.transformation; }
  std::size_t getClipPointCount() const { return m_fields.clipPoints.size(); }

  // The colour adjustment and transparency of the double-array linkages
  // (0x56D5): array 14 the transparency fraction, array 9 the two
  // percentages' complements, array 11 those, the hue and the switches.
  // Percentages are clamped to 0..100, the hue to 0..360.
  struct ColorAdjustment
  {
    double brightness = 100.0;
    double saturation = 100.0;
    double hue = 0.0;
    bool absolute = false;
    bool hueOn = false;
    OdUInt32 transparency = 0x020000FF;
    // Written as bit 2 of array 11's flags; reading never sets it.
    bool flag3 = false;
  };
  ColorAdjustment getColorAdjustment() const;

private:
  const OdDgElement& m_element;
  OdDgReferenceFields m_fields;
  bool m_valid = false;
};

// A new attachment (no database yet) whose record holds `fields` and no
// linkages.
OdDgElementPtr odDgNewReferenceAttachment(const OdDgReferenceFields& fields);

// In-place changes of a writable attachment's record (the caller checks
// write access). False, nothing changed, for a record without its fixed
// part.
// The whole fixed part as `fields` holds it; the clip points keep their
// place in the record, so their count must stay (eInvalidInput otherwise,
// and for a record without its fixed part).
OdResult odDgReferenceSetFields(OdDgElement& attachment, const OdDgReferenceFields& fields);
// The attachment's own scale: 0 or less is refused (eInvalidInput).
OdResult odDgReferenceSetScale(OdDgElement& attachment, double scale);
// Bit 1 of the second flag word.
bool odDgReferenceSetDisplayFlag(OdDgElement& attachment, bool displayed);
bool odDgReferenceSetNestingDepth(OdDgElement& attachment, OdUInt16 depth);
bool odDgReferenceSetFlags2(OdDgElement& attachment, OdUInt32 flags);
// Writes the colour adjustment back as the linkages read it: array 14 when
// not opaque, array 11 with a switch on, else array 9 when a percentage is
// not 100. Other double arrays stay in their order.
void odDgReferenceSetColorAdjustment(OdDgElement& attachment, const OdDgReferenceAttachment::ColorAdjustment& adjust);

// The layout set-up flag of an attachment (memory only; the record does
// not change): set while the attachment is drawn in a graphics view of its
// own, so that the drawing of its model leaves it out. False for what is
// no attachment; setting it on one does nothing.
bool odDgReferenceGetLayoutSetupFlag(const OdDgElement& attachment);
void odDgReferenceSetLayoutSetupFlag(OdDgElement& attachment, bool on);
// The parent under which the drawing hears of a change of an attachment
// drawn in a view of its own: its reference layout object (made when
// missing). Null for anything else; OdError(eNotThatKindOfClass) when the
// database hands out a layout of another class.
OdDgElementPtr odDgReferenceLayoutParent(const OdDgElement& attachment);

// Whether an attachment's stored file name names the host file itself,
// decided from the names alone (nothing is searched or read): an empty
// name does; else the stored name's leaf (backslashes as "/", a drive and
// the folders taken off) must be the host file's leaf, or be it once
// ".dgn" is added, as the reference file lookup tries it. Leaves compare
// as the file system does: with case on this system, without on Windows.
// A host without a file name is named only by an empty name.
bool odDgReferenceNamesHostFile(const OdString& storedName, const OdString& hostFileName);

// The model of the host file that the attachment shows: the host model
// named by key 36 when the host has it; else, when the file name names
// the host file itself (odDgReferenceNamesHostFile), the model named by
// key 21 or the default model. Null for an attachment
// of another file (those are not loaded here) or outside a database.
OdDgElementId odDgReferenceSelfReferencedModel(const OdDgElement& attachment);

// The attachment's file name reduced to a base name: backslashes become
// "/", the text before the last "." and then after the last "/" is kept.
OdString odDgReferenceBaseName(const OdString& fileName);

// Whether the attachment shows the very model that holds it (a circular
// attachment), from its names alone: the host model of key 36 when the
// host has one of that name; else the model named by key 21 (the default
// model when that is empty), when the file name is empty or names the host
// file, or failing that the full file name does (odDgReferenceNamesHostFile).
// False outside a database or a model.
bool odDgReferenceIsCircular(const OdDgElement& attachment);
