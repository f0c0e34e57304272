#include "text/DgTextPartSymbology.h"

#include "symbology/DgDrawUtilities.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "models/DgViewClasses.h"
#include "OdGiDrawable.h"
#include "database/DgDatabase.h"

namespace
{
const OdGiContextForDgDatabase* dgnContext(const OdGiContext* context)
{
  return dynamic_cast<const OdGiContextForDgDatabase*>(context);
}

// Index 0 of the DGN colour table, as the traits take it.
OdCmEntityColor colorZero()
{
  OdCmEntityColor c;
  c.setColor(OdUInt32(OdCmEntityColor::kByDgnIndex) << 24);
  return c;
}
} // namespace

OdDgTextContextResolver::OdDgTextContextResolver(const OdDgElement& text, const OdGiContextForDgDatabase& context,
                                                 const OdGiSubEntityTraits* traits)
    : m_text(text), m_context(context), m_aux(OdGiAuxDataForDgDatabase::fromSubEntityTraits(traits))
{
  const OdDgViewPtr view = m_context.openView();
  m_levelSymbology = OdGiAuxDataForDgDatabase::getDisplayFlag10(m_aux.get(), view.get());
}

OdDgTextContextResolver::~OdDgTextContextResolver() = default;

OdDgDatabase* OdDgTextContextResolver::database() const
{
  return m_text.database();
}

const OdDgPlotStyleData* OdDgTextContextResolver::printStyle() const
{
  // The element's cached print style counts only while a print-style
  // context draws and the cache overrides something.
  if (!m_text.isSymbologyCacheInvalid() ||
      !dynamic_cast<const OdGiContextForDgDatabaseToPlotStyleSupport*>(&m_context))
    return nullptr;
  const OdDgSymbologyCacheEntry* entry = m_text.getSymbologyCache();
  return entry ? &entry->plotStyle : nullptr;
}

bool OdDgTextContextResolver::resolveLineStyle(OdInt32& entryId, const OdDgElement* level) const
{
  OdInt32 out = entryId;
  if (!m_context.resolveLineStyle(entryId, out, level, m_aux.get(), m_levelSymbology))
    return false;
  entryId = out;
  return true;
}

bool OdDgTextContextResolver::resolveColor(OdUInt32 dgnColor, const OdDgElement* level, bool fill, int byCell,
                                           OdCmEntityColor& out) const
{
  OdCmEntityColor c(OdCmEntityColor::kByColor);
  c.setColor(OdUInt32(OdCmEntityColor::kByColor) << 24);
  // A print style's colour for the element, when its cache holds one.
  if (!fill && OdGiContextForDgDatabaseToPlotStyleSupport::cachedPlotStyleColor(m_text, &m_context, c))
  {
    out = c;
    return true;
  }
  // A print style's fill colour: one of its own replaces the fill's, a grey
  // one turns the fill's own colour grey once it is known.
  const OdDgPlotStyleData* print = fill ? printStyle() : nullptr;
  if (print && !print->hasGrayOverride())
    print = nullptr;
  if (print && print->getFillColorKind() != OdDgPlotStyleData::kFillGray && print->resolveFillColor(c, database()))
  {
    out = c;
    return true;
  }
  // A text of no database has no colour table the context could use: its
  // colour is taken as it is.
  if (!m_context.resolveColor(dgnColor, c, level, m_aux.get(), m_levelSymbology, m_text.database()) &&
      !OdDgTextDecorationResolver::resolveColor(dgnColor, level, fill, byCell, c))
    return false;
  if (print && print->getFillColorKind() == OdDgPlotStyleData::kFillGray)
    print->resolveFillColor(c, database());
  if (c.colorMethod() == OdCmEntityColor::kByBlock)
  {
    // By block means something only to a stored element that a cell
    // places; inside a model there is no block to take it from.
    const OdDgElementId id = m_text.elementId();
    const bool stored = id.database() && id.getHandle() != 0;
    if (!stored || !m_text.getRootModelId().isNull())
      c = colorZero();
  }
  out = c;
  return true;
}

bool OdDgTextContextResolver::resolveLineWeight(OdUInt32& weight, const OdDgElement* level) const
{
  if (!m_context.isLineWeightDisplayOn())
    return false;
  OdInt32 out = 0;
  // Without a database the weight is taken as it is.
  if (!m_context.resolveLineWeight(static_cast<OdInt32>(weight), out, level, m_aux.get(), false, m_levelSymbology))
    return OdDgTextDecorationResolver::resolveLineWeight(weight, level);
  weight = static_cast<OdUInt32>(out);
  return true;
}

namespace OdDgTextPart
{
void applyPartColor(const OdDgElement& text, OdGiSubEntityTraits& traits, const OdGiContext* context,
                    OdDgElementPtr& level, OdUInt32 colorIndex, TextSymbologySave& save, bool fill, bool byCell)
{
  const OdGiContextForDgDatabase* dg = dgnContext(context);
  if (!dg)
  {
    odDgApplyTextColor(text, traits, nullptr, level, colorIndex, save, fill, byCell);
    return;
  }
  const OdDgTextContextResolver resolver(text, *dg, &traits);
  odDgApplyTextColor(text, traits, &resolver, level, colorIndex, save, fill, byCell);
}

void applyPartWeight(const OdDgElement& text, OdGiSubEntityTraits& traits, const OdGiContext* context,
                     OdDgElementPtr& level, OdUInt32 weight, TextSymbologySave& save)
{
  const OdGiContextForDgDatabase* dg = dgnContext(context);
  if (!dg)
  {
    odDgApplyTextLineWeight(text, traits, nullptr, level, weight, save);
    return;
  }
  const OdDgTextContextResolver resolver(text, *dg, &traits);
  odDgApplyTextLineWeight(text, traits, &resolver, level, weight, save);
}
} // namespace OdDgTextPart
