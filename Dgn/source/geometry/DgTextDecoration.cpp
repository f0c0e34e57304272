#include "geometry/DgTextDecoration.h"

#include "database/DgDatabase.h"
#include "linestyles/DgTableRecordClasses.h"
#include "OdError.h"
#include "OdGiDrawable.h"
#include "geometry/DgColorTableElement.h"
#include "levels/DgLevelClasses.h"
#include "symbology/DgDrawUtilities.h"
#include "symbology/DgGiAuxDataForDgDatabase.h"

namespace
{
// The traits name records by their stubs, as every DGN drawing hands them.
OdDbStub* stubOf(const OdDgElementId& id) { return reinterpret_cast<OdDbStub*>(id.stub()); }

// The text's own level for resolving, as the drawing shows it (a reference
// drawing maps its levels through the traits' layer overrides): null when
// the id is null or does not open; anything but a level is refused.
OdDgElementPtr textLevel(const OdDgElement& text, const OdGiSubEntityTraits& traits)
{
  const OdGiAuxDataForDgDatabasePtr aux = OdGiAuxDataForDgDatabase::fromSubEntityTraits(&traits);
  const OdDgElementId id = translateIdForDrawing(text.getLevelId(), aux.get());
  if (id.isNull())
    return OdDgElementPtr();
  OdDgElementPtr level = id.openObject();
  if (level.get() && !level->isKindOf(OdDgLevelTableRecord::desc()))
    throw OdError(eNotThatKindOfClass);
  return level;
}

// With lock bit 0x10 the traits' current layer resolves instead.
void useLayerLevel(const OdGiSubEntityTraits& traits, OdDgElementPtr& level)
{
  if (!isTraitsValueLocked(&traits, OdDgTraitsLocks::kLayer) || !traits.layer())
    return;
  OdDgElementPtr layer =
      OdDgElementId(reinterpret_cast<OdDgElementStub*>(traits.layer())).openObject();
  if (layer.get() && !layer->isKindOf(OdDgLevelTableRecord::desc()))
    throw OdError(eNotThatKindOfClass);
  level = layer;
}

void saveColor(OdGiSubEntityTraits& traits, OdDgTextTraitsState& state)
{
  if (state.colorSaved)
    return;
  state.savedTrueColor = traits.trueColor();
  state.savedDrawFlags = traits.drawFlags();
  state.colorSaved = true;
  state.colorChanged = false;
}

void putColor(OdGiSubEntityTraits& traits, const OdCmEntityColor& c, OdDgTextTraitsState& state, bool fill)
{
  if (fill)
  {
    traits.setDrawFlags(traits.drawFlags() | 0x8000);
    traits.setSecondaryTrueColor(c);
  }
  else
    setTraitsTrueColorUnlessLocked(c, &traits);
  state.colorChanged = true;
}
} // namespace

bool OdDgTextDecorationResolver::resolveColor(OdUInt32 dgnColor, const OdDgElement*, bool, int,
                                              OdCmEntityColor& out) const
{
  // By-level and by-cell values are the drawing context's to resolve.
  if (dgnColor == 0xFFFFFFFFu || dgnColor == 0xFFFFFFFEu)
    return false;
  out = OdDgColorTable::lookupTrueColor(database(), dgnColor);
  return true;
}

bool OdDgTextDecorationResolver::resolveLineWeight(OdUInt32& weight, const OdDgElement*) const
{
  return weight != 0xFFFFFFFFu;
}

void odDgApplyTextTrueColor(const OdDgElement&, OdGiSubEntityTraits& traits, OdUInt32 color,
                            OdDgTextTraitsState& state, bool fill)
{
  if (isTraitsValueLocked(&traits, OdDgTraitsLocks::kColor))
    return;
  saveColor(traits, state);
  OdCmEntityColor c;
  c.setColor((OdUInt32(OdCmEntityColor::kByColor) << 24) | ((color & 0xFF) << 16) | (color & 0xFF00) |
             ((color >> 16) & 0xFF));
  putColor(traits, c, state, fill);
}

void odDgApplyTextColor(const OdDgElement&, OdGiSubEntityTraits& traits, const OdDgTextDecorationResolver* context,
                        OdDgElementPtr& level, OdUInt32 dgnColor, OdDgTextTraitsState& state, bool fill,
                        int resolverFlag)
{
  if (isTraitsValueLocked(&traits, OdDgTraitsLocks::kColor))
    return;
  saveColor(traits, state);
  if (!context)
    return;
  useLayerLevel(traits, level);
  OdCmEntityColor c;
  if (context->resolveColor(dgnColor, level.get(), fill, resolverFlag, c))
    putColor(traits, c, state, fill);
}

void odDgApplyTextLineWeight(const OdDgElement&, OdGiSubEntityTraits& traits,
                             const OdDgTextDecorationResolver* context, OdDgElementPtr& level, OdUInt32 weight,
                             OdDgTextTraitsState& state)
{
  if (isTraitsValueLocked(&traits, OdDgTraitsLocks::kLineWeight))
    return;
  if (!state.weightSaved)
  {
    state.savedLineWeight = traits.lineWeight();
    state.weightSaved = true;
    state.weightChanged = false;
  }
  if (!context)
    return;
  useLayerLevel(traits, level);
  if (!context->resolveLineWeight(weight, level.get()))
    return;
  setTraitsLineWeightUnlessLocked(static_cast<int>(weight), &traits);
  state.weightChanged = true;
}

void odDgApplyTextLineStyle(const OdDgElement& text, OdGiSubEntityTraits& traits,
                            const OdDgTextDecorationResolver* context, OdDgElementPtr& level, OdInt32 entryId,
                            OdDgTextTraitsState& state)
{
  if (isTraitsValueLocked(&traits, OdDgTraitsLocks::kLineType))
    return;
  if (!state.lineTypeSaved)
  {
    state.savedLineType = traits.lineType();
    state.lineTypeSaved = true;
    state.lineTypeChanged = false;
  }
  if (!context)
    return;
  useLayerLevel(traits, level);
  OdInt32 resolved = entryId;
  if (!context->resolveLineStyle(resolved, level.get()))
    return;
  OdDgDatabase* db = text.database();
  OdDgElementId record;
  if (db)
    if (OdSmartPtr<OdDgLineStyleTable> table = db->getLineStyleTable(kDgOpenForRead))
      record = table->getAt(static_cast<OdUInt32>(resolved), false);
  setTraitsLineTypeUnlessLocked(stubOf(record), &traits);
  state.lineTypeChanged = true;
}

void odDgApplyTextDecorationSymbology(const OdDgElement& text, OdGiSubEntityTraits& traits,
                                      const OdDgTextDecorationResolver* context,
                                      const OdDgTextDecorationProperties& props, OdDgTextTraitsState& state, int kind,
                                      int colorFlag, OdUInt32 greyColor)
{
  const OdDgElementPtr own = textLevel(text, traits);
  // Each step resolves with its own copy of the text's level: a layer level
  // taken in one step does not reach the next.
  auto fresh = [&own]() { return own; };
  switch (kind)
  {
  case kDgTextBackground:
  {
    OdDgElementPtr l1 = fresh(), l2 = fresh(), l3 = fresh(), l4 = fresh();
    odDgApplyTextColor(text, traits, context, l1, props.backgroundFillColor, state, true, colorFlag & 0xFF);
    odDgApplyTextColor(text, traits, context, l2, props.backgroundLineColor, state, false, 1);
    // The border draws with the underline's weight and style, as the text
    // properties give no others for it.
    odDgApplyTextLineWeight(text, traits, context, l3, props.underlineLineWeight, state);
    odDgApplyTextLineStyle(text, traits, context, l4, props.underlineLineStyle, state);
    break;
  }
  case kDgTextUnderline:
    if (props.underlineOwnSymbology)
    {
      OdDgElementPtr l1 = fresh(), l2 = fresh(), l3 = fresh();
      odDgApplyTextColor(text, traits, context, l1, props.underlineColor, state, false, 1);
      odDgApplyTextLineWeight(text, traits, context, l2, props.underlineLineWeight, state);
      odDgApplyTextLineStyle(text, traits, context, l3, props.underlineLineStyle, state);
    }
    break;
  case kDgTextGreyBox:
  {
    OdDgElementPtr l1 = fresh(), l2 = fresh();
    odDgApplyTextTrueColor(text, traits, greyColor, state, true);
    odDgApplyTextTrueColor(text, traits, greyColor, state, false);
    odDgApplyTextLineWeight(text, traits, context, l1, 0, state);
    odDgApplyTextLineStyle(text, traits, context, l2, 0, state);
    break;
  }
  default:
    if (props.overlineOwnSymbology)
    {
      OdDgElementPtr l1 = fresh(), l2 = fresh(), l3 = fresh();
      odDgApplyTextColor(text, traits, context, l1, props.overlineColor, state, false, 1);
      odDgApplyTextLineWeight(text, traits, context, l2, props.overlineLineWeight, state);
      odDgApplyTextLineStyle(text, traits, context, l3, props.overlineLineStyle, state);
    }
    break;
  }
}

void odDgSetTextFillType(OdGiSubEntityTraits& traits, OdUInt32 fillType, OdDgTextTraitsState& state)
{
  if (!state.fillTypeSaved)
  {
    state.savedFillType = static_cast<OdUInt32>(traits.fillType());
    state.fillTypeSaved = true;
  }
  traits.setFillType(static_cast<OdGiFillType>(fillType));
  state.fillTypeChanged = true;
}

void odDgRestoreTextColor(OdGiSubEntityTraits& traits, OdDgTextTraitsState& state)
{
  if (!state.colorChanged)
    return;
  traits.setTrueColor(state.savedTrueColor);
  traits.setDrawFlags(state.savedDrawFlags);
  state.colorChanged = false;
}

void odDgRestoreTextLineType(OdGiSubEntityTraits& traits, OdDgTextTraitsState& state)
{
  if (!state.lineTypeChanged)
    return;
  traits.setLineType(state.savedLineType);
  state.lineTypeChanged = false;
}

void odDgRestoreTextLineWeight(OdGiSubEntityTraits& traits, OdDgTextTraitsState& state)
{
  if (!state.weightChanged)
    return;
  traits.setLineWeight(state.savedLineWeight);
  state.weightChanged = false;
}

void odDgRestoreTextFillType(OdGiSubEntityTraits& traits, OdDgTextTraitsState& state)
{
  if (!state.fillTypeChanged)
    return;
  traits.setFillType(static_cast<OdGiFillType>(state.savedFillType));
  state.fillTypeChanged = false;
}
