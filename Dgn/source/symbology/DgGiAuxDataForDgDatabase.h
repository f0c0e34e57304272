// The drawing data that travels with a DGN drawing: a view's display
// switches and the state of the reference chain being drawn. The kit
// carries it in the drawing's traits, or the top (master) database of a
// chain of referenced files keeps it when no traits carry one. Element code
// reads every display switch by one rule: the data's bit when there is
// data, else the open view's, else a fixed default.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "elements/DgElement.h"
#include "elements/DgLayerOverrides.h"
#include "OdGiDrawable.h"
#include "OdGiGeometry.h"

class OdDgDatabase;
class OdDgView;

class OdGiAuxDataForDgDatabase : public OdGiAuxiliaryData
{
  RX_DECLARE_MEMBERS(OdGiAuxDataForDgDatabase);

public:
  // Bits 3, 4, 5, 6, 9, 12, 13, 15, 16 and 18: what a view that says
  // nothing shows.
  static constexpr OdUInt32 kDefaultFlags = 0x0005B278;

  OdGiAuxDataForDgDatabase() = default;
  ~OdGiAuxDataForDgDatabase() override;
  OdGiAuxDataForDgDatabase(const OdGiAuxDataForDgDatabase&) = delete;
  OdGiAuxDataForDgDatabase& operator=(const OdGiAuxDataForDgDatabase&) = delete;

  // A new instance of the registered class with this one's switches,
  // fields, colour adjustment and reference stack (not its level
  // overrides). OdError(eNotInitializedYet) while the class is not
  // registered.
  OdSmartPtr<OdGiAuxDataForDgDatabase> clone() const;
  // The same copy into this instance; another kind of source changes
  // nothing.
  void copyFrom(const OdRxObject* source) override;

  // ---- where the data is found and kept
  // What a drawing's traits carry; null without one.
  static OdSmartPtr<OdGiAuxDataForDgDatabase> fromSubEntityTraits(const OdGiSubEntityTraits* traits);
  // What the top database of the chain `database` belongs to keeps; null
  // without one (or for a null database).
  static OdSmartPtr<OdGiAuxDataForDgDatabase> fromMasterDatabase(OdDgDatabase* database);
  // The traits' data when the drawing has traits (even when they carry
  // none), else the master database's.
  static OdSmartPtr<OdGiAuxDataForDgDatabase> fromContextOrMasterDatabase(const OdGiCommonDraw* draw,
                                                                          OdDgDatabase* database);
  // The master database of `database` keeps `data` (null: none).
  static void setForMasterDatabase(OdDgDatabase* database, OdGiAuxDataForDgDatabase* data);
  // The drawing's traits carry `data`; without a drawing the master
  // database keeps it.
  static void setOnSubEntityTraits(const OdGiCommonDraw* draw, OdDgDatabase* database,
                                   OdGiAuxDataForDgDatabase* data);
  // A new instance of the registered class for `database`.
  // OdError(eNotInitializedYet) while the class is not registered,
  // OdError(eNotThatKindOfClass) when it makes something else.
  static OdSmartPtr<OdGiAuxDataForDgDatabase> createForDatabase(OdDgDatabase* database);

  // ---- fields
  OdDgDatabase* getDatabase() const { return m_database; }
  void setDatabase(OdDgDatabase* database) { m_database = database; }
  // The first attachment pushed, when it is not in a database.
  const OdDgElement* getTopAttachment() const { return m_topAttachment; }
  void setTopAttachment(const OdDgElement* attachment) { m_topAttachment = attachment; }
  // The scale of the reference being drawn.
  double getScale() const { return m_scale; }
  void setScale(double scale) { m_scale = scale; }
  // The reference's transparency as a kit value: method 2 (by alpha) with
  // the alpha in the low byte. A value of another method stores opaque.
  OdUInt32 getTransparency() const { return 0x02000000u | m_alpha; }
  void setTransparency(OdUInt32 transparency)
  {
    m_alpha = (transparency >> 24) == 2 ? static_cast<OdUInt8>(transparency & 0xFF) : 255;
  }
  // An 8-bit setting of the reference being drawn; -1 while unset.
  OdInt32 getReferenceValue() const { return static_cast<OdInt32>(m_referenceValue) - 1; }
  void setReferenceValue(OdUInt8 value) { m_referenceValue = static_cast<OdUInt8>(value + 1); }
  // The reference's colour adjustment (three values); null while never set.
  const double* getColorAdjustment() const { return m_colorAdjustment ? m_colorAdjustment->data() : nullptr; }
  void setColorAdjustment(double first, double second, double third);
  // The level substitutions of the reference: the kit's view of them (null
  // when none); the setter takes a DGN level-override map or null, anything
  // else raising OdError(eNotThatKindOfClass).
  OdGiLayerOverridesPtr getLayerOverrides() const;
  OdGiLayerOverridesForDgDatabase* layerOverrides() const { return m_overrides.get(); }
  void setLayerOverrides(OdRxObject* overrides);

  // ---- the switches as a view's two flag words and the extra byte hold them
  OdUInt32 getFlags() const { return m_flags; }
  void setFlags(OdUInt32 flags) { m_flags = flags; }
  OdUInt32 getFlags2() const { return m_flags2; }
  void setFlags2(OdUInt32 flags) { m_flags2 = flags; }
  OdUInt8 getExtraSwitches() const { return m_extra; }
  void setExtraSwitches(OdUInt8 switches) { m_extra = switches; }
  // Every switch of the view (the flag words' mirrored bits, the 6-bit
  // value and the separate switch byte); bits not mirrored keep theirs.
  void setFromView(const OdDgView& view);
  // Both words as given; the view's separate switch counts as off.
  void setFromViewFlags(OdUInt32 flags, OdUInt32 flags2);

  // One accessor pair per switch, on this data alone.
#define DG_DISPLAY_SWITCH(X, word, bit, def, inverted)                                              \
  bool getFlag##X() const { return readBit(word, bit, inverted); }                                \
  void setFlag##X(bool on) { writeBit(word, bit, inverted, on); }
#include "symbology/DgDisplaySwitches.def"
#undef DG_DISPLAY_SWITCH
  // Mirrored from the view, read by no fallback.
  bool getFlag17() const { return readBit(1, 17, false); }
  void setFlag17(bool on) { writeBit(1, 17, false, on); }
  bool getFlagB0() const { return readBit(2, 0, false); }
  void setFlagB0(bool on) { writeBit(2, 0, false, on); }
  // The extra switches 1 to 5 of the reference drawing; 2 and 3 answer
  // true while their bit is clear. Other bits answer false and stay.
  bool getExtraSwitch(int bit) const;
  void setExtraSwitch(int bit, bool on);
  // Extra switch 2: a model drawn with this data leaves out the reference
  // attachments that have views of their own.
  bool excludeLayoutReferences() const { return getExtraSwitch(2); }
  void setExcludeLayoutReferences(bool on) { setExtraSwitch(2, on); }
  // Extra switch 3: annotative elements draw with the data's scale.
  bool annotationScaling() const { return getExtraSwitch(3); }
  void setAnnotationScaling(bool on) { setExtraSwitch(3, on); }

  // ---- the switches by the one rule: the data's, else the view's, else
  // the default. A setter answers the value the getter gave before; with
  // data it sets the data's bit, else it writes the view's own bit when the
  // view is open for write, else it changes nothing.
#define DG_DISPLAY_SWITCH(X, word, bit, def, inverted)                                              \
  static bool getDisplayFlag##X(const OdGiAuxDataForDgDatabase* auxData, const OdDgView* view)     \
  {                                                                                                \
    return displaySwitch(auxData, view, word, bit, def, inverted);                                 \
  }                                                                                                \
  static bool setDisplayFlag##X(bool on, OdGiAuxDataForDgDatabase* auxData, OdDgView* view)        \
  {                                                                                                \
    return setDisplaySwitch(on, auxData, view, word, bit, def, inverted);                          \
  }
#include "symbology/DgDisplaySwitches.def"
#undef DG_DISPLAY_SWITCH
  // The 6-bit value in bits 23 to 28 of the first word (the render mode);
  // 0 by default. The setter keeps 6 bits.
  static OdUInt32 getDisplayValue(const OdGiAuxDataForDgDatabase* auxData, const OdDgView* view);
  static OdUInt32 setDisplayValue(OdUInt32 value, OdGiAuxDataForDgDatabase* auxData, OdDgView* view);

  // ---- the attachments from the master file down to the one being drawn
  struct ReferenceEntry
  {
    OdDgElementId id;
    OdUInt16 number = 0;
    OdUInt8 flags = 0;
    // The attachment's nest depth as it was pushed.
    OdUInt16 nestDepth = 0;
  };
  // Appends a reference attachment: its id, else the id of the handle its
  // record keeps; its number and nest depth; `flag` as bit 0. A null element or another
  // kind changes nothing. The first attachment pushed that is in no
  // database becomes the top attachment.
  void pushReferenceAttachment(const OdDgElement* attachment, bool flag);
  std::size_t getReferenceCount() const { return m_references.size(); }
  // Empty while a model is drawn for itself, not as part of another
  // element such as a reference.
  bool isElementStackEmpty() const { return m_references.empty(); }
  // The entry at `index`; past the end, an entry with a null id and zero
  // fields.
  ReferenceEntry getReferenceEntry(std::size_t index) const
  {
    return index < m_references.size() ? m_references[index] : ReferenceEntry();
  }

private:
  bool readBit(int word, int bit, bool inverted) const;
  void writeBit(int word, int bit, bool inverted, bool on);
  static bool displaySwitch(const OdGiAuxDataForDgDatabase* auxData, const OdDgView* view, int word, int bit,
                            bool def, bool inverted);
  static bool setDisplaySwitch(bool on, OdGiAuxDataForDgDatabase* auxData, OdDgView* view, int word, int bit,
                               bool def, bool inverted);
  void copyInto(OdGiAuxDataForDgDatabase& target) const;

  OdUInt32 m_flags = kDefaultFlags;
  OdUInt32 m_flags2 = 0;
  OdUInt8 m_extra = 0;
  OdUInt8 m_alpha = 255;
  OdUInt8 m_referenceValue = 0;
  std::unique_ptr<std::array<double, 3>> m_colorAdjustment;
  OdDgDatabase* m_database = nullptr;
  const OdDgElement* m_topAttachment = nullptr;
  double m_scale = 1.0;
  OdGiLayerOverridesForDgDatabasePtr m_overrides;
  std::vector<ReferenceEntry> m_references;
};
typedef OdSmartPtr<OdGiAuxDataForDgDatabase> OdGiAuxDataForDgDatabasePtr;
