// Rules the element classes share while they draw or copy themselves: which
// elements draw with an annotation scale and which scale, a model's scale
// factor, the drawing deviation under the model transform, level
// translation through a drawing's layer overrides, the owner that holds a
// graphics node, guarded traits setters, and handing a model id down a
// complex element. They keep no state of their own.
#pragma once

#include <vector>

#include "elements/DgElement.h"
#include "elements/DgLayerOverrides.h"
#include "OdGiDrawable.h"
#include "OdGiGeometry.h"

class OdDgDatabase;

// Drawing data of a DGN database, carried along a chain of referenced files
// (on the master database) or handed to one drawing through its traits:
// flags (bit 3 switches annotation scaling off), an annotation scale, and
// the level replacements of referenced files.
class OdGiAuxDataForDgDatabase : public OdGiAuxiliaryData
{
public:
  static constexpr OdUInt32 kNoAnnotationScaling = 0x8;

  // The display switches as a view's two flag words hold them.
  OdUInt32 getFlags() const { return m_flags; }
  void setFlags(OdUInt32 flags) { m_flags = flags; }
  OdUInt32 getFlags2() const { return m_flags2; }
  void setFlags2(OdUInt32 flags) { m_flags2 = flags; }
  double getScale() const { return m_scale; }
  void setScale(double scale) { m_scale = scale; }
  OdGiLayerOverridesForDgDatabase* layerOverrides() const { return m_overrides.get(); }
  void setLayerOverrides(OdGiLayerOverridesForDgDatabase* overrides) { m_overrides = overrides; }


  // The attachments from the master file down to the one being drawn.
  struct ReferenceEntry
  {
    OdDgElementId id;
    OdUInt16 number = 0;
    OdUInt8 flags = 0;
  };
  // Appends a reference attachment (type 100): its id, else the id of the
  // handle its record keeps; its number; `flag` as bit 0. A null element
  // or another kind changes nothing.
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

  // What the top database of the chain `database` belongs to carries; null
  // without one (or for a null database).
  static OdSmartPtr<OdGiAuxDataForDgDatabase> fromMasterDatabase(OdDgDatabase* database);
  // What a drawing's traits carry; null without one.
  static OdSmartPtr<OdGiAuxDataForDgDatabase> fromSubEntityTraits(const OdGiSubEntityTraits* traits);
  // Whether hatch patterns are shown: bit 4 of the data's flags when there
  // is data, else the view's pattern switch (first flags word, bit 4),
  // else true.
  static bool getDisplayFlag4(const OdGiAuxDataForDgDatabase* auxData, const OdDgElement* view);
  // Whether text node marks are shown: bit 5 of the data's flags when
  // there is data, else the view's text-node switch (first flags word, bit
  // 5), else true.
  static bool getDisplayFlag5(const OdGiAuxDataForDgDatabase* auxData, const OdDgElement* view);
  // Whether the underscores of enter-data fields are shown: bit 6 of the
  // data's flags when there is data, else the view's first-word bit 6,
  // else true.
  static bool getDisplayFlag6(const OdGiAuxDataForDgDatabase* auxData, const OdDgElement* view);
  // Level symbology (a level's overrides draw): bit 10 of the first word
  // with data, else the view's first-word bit 10, else false.
  static bool getDisplayFlag10(const OdGiAuxDataForDgDatabase* auxData, const OdDgElement* view);
  // Custom line styles off (styles above 7 draw as style 0): bit 8 of the
  // second word with data, else the view's second-word bit 8, else false.
  static bool getDisplayFlag8(const OdGiAuxDataForDgDatabase* auxData, const OdDgElement* view);
  // Whether a model drawn with this data leaves out the reference
  // attachments that have views of their own: while bit 2 of the flags is
  // clear.
  bool excludeLayoutReferences() const { return (m_flags & 0x4) == 0; }
  void setExcludeLayoutReferences(bool on) { m_flags = on ? (m_flags & ~0x4u) : (m_flags | 0x4u); }

private:
  OdUInt32 m_flags = 0;
  OdUInt32 m_flags2 = 0;
  double m_scale = 1.0;
  OdGiLayerOverridesForDgDatabasePtr m_overrides;
  std::vector<ReferenceEntry> m_references;
};
typedef OdSmartPtr<OdGiAuxDataForDgDatabase> OdGiAuxDataForDgDatabasePtr;

// The annotation scale to draw `element` with: the scale of the drawing
// data (the context's when it differs from the chain's, even when the
// context has none); 1 for an element outside a model, without drawing
// data, with annotation scaling off, or for a scale that counts as zero.
// OdError(eNotThatKindOfClass) when the root model id opens to no model.
double getDrawAnnotationScale(const OdDgElement* element, const OdGiCommonDraw* context);
// An annotative text or text node of a model that does not switch
// annotation off (model flag bit 12).
bool hasAnnotationFlag(const OdDgElement* element);
// Whether the element's own annotation scale differs (by more than 1e-10,
// zero scales counting as 1) from the drawing's: annotative texts, text
// nodes, annotation cells and shared cell references only.
bool usesAnnotationScale(const OdDgElement* element, const OdGiCommonDraw* context);
// The scale factor of a model: by its flags the line style scale, the
// annotation scale, or their product; falling back to the database's line
// style scale and then 1. 1 for a null element or one that is no model.
double getModelScaleFactor(const OdDgElement* element);
// The context's deviation, shrunk by the smallest axis scale of a world
// drawing's model transform (1 without a context).
double computeScaledDeviation(const OdGiCommonDraw* context, OdGiDeviationType type, const OdGePoint3d& point);
// The level to draw with: the replacement the layer overrides hold, else
// `id` itself.
OdDgElementId translateIdForDrawing(const OdDgElementId& id, const OdGiAuxDataForDgDatabase* auxData);
// The first owner up the chain that holds a graphics node (never the
// element itself); the null id when there is none. OdError
// (eNotThatKindOfClass) for an owner that opens to no element.
OdDgElementId getTopOwnerId(const OdDgElement* element);
// Sets the traits' colour unless their lock flags (bit 0) keep it.
void setTraitsColorUnlessLocked(OdUInt16 color, OdGiSubEntityTraits* traits);
// Stores `modelId` in the element and, depth first, in every component of
// a complex element. Nothing for a null id or element.
void setModelIdRecursive(OdDgElement* element, const OdDgElementId& modelId);
// When elements move between models of other units: a 3D cell carrying a
// B-rep body has its transformation scaled by its cached units factor (in
// a model), takes `unitsFactor` as its new one and, for a factor other
// than 1, keeps one B-rep linkage (0x522E) scaled by `factor` (a stored
// scale of 0 becomes `factor`); other 3D cells pass the call to their
// components. Nothing for other elements; OdError(eNotThatKindOfClass)
// for a 3D cell without the B-rep protocol extension.
void applyBRepCellScale(OdDgElement* element, double factor, double unitsFactor);
