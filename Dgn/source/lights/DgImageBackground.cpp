// The image background: its members, the environment entries behind it and
// the background traits it fills.
#include "lights/DgImageBackground.h"

#include "database/DgDatabase.h"
#include "environment/DgEnvironmentMapEntry.h"
#include "environment/DgEnvironmentMapTable.h"
#include "OdCmEntityColor.h"
#include "OdGiBackgroundTraits.h"

namespace
{
// A stored colour (red in the low byte) as the drawing interface takes it.
OdCmEntityColor entityColor(OdUInt32 rgb)
{
  return OdCmEntityColor(OdUInt8(rgb & 0xFF), OdUInt8((rgb >> 8) & 0xFF), OdUInt8((rgb >> 16) & 0xFF));
}

// The named entry, when the database has the table and an entry of that
// (non-empty) name.
bool findEntry(OdDgDatabase* db, const OdString& name, OdDgEnvironmentMapEntry& entry)
{
  if (!db || name.isEmpty())
    return false;
  OdSmartPtr<OdDgEnvironmentMapTable> table = db->getEnvironmentMapTable();
  if (table.isNull())
    return false;
  entry = table->getEnvironmentMap(name);
  return !entry.getName().isEmpty();
}
} // namespace

OdInt32 getEnvironmentBackgroundType(OdDgDatabase* db, const OdString& name, bool groundPlane)
{
  OdDgEnvironmentMapEntry entry;
  if (!findEntry(db, name, entry))
    return OdGiDrawable::kImageBackground;
  if (entry.getEnvironmentLayer().getIndex() == OdDgEnvironmentLayer::kGradient)
    return groundPlane ? OdGiDrawable::kGroundPlaneBackground : OdGiDrawable::kGradientBackground;
  return OdGiDrawable::kImageBackground;
}

OdString getEnvironmentImageFile(OdDgDatabase* db, const OdString& name)
{
  OdDgEnvironmentMapEntry entry;
  if (!findEntry(db, name, entry) || entry.getEnvironmentLayer().getIndex() != OdDgEnvironmentLayer::kImage)
    return OdString();
  return entry.getEnvironmentLayer().getImage().getFile();
}

void getEnvironmentGradientColors(OdDgDatabase* db, const OdString& name, OdCmEntityColor colors[4])
{
  colors[0] = OdCmEntityColor(200, 200, 200);
  colors[1] = OdCmEntityColor(255, 255, 255);
  colors[2] = OdCmEntityColor(0, 0, 0);
  colors[3] = OdCmEntityColor(100, 100, 100);
  OdDgEnvironmentMapEntry entry;
  if (!findEntry(db, name, entry) || entry.getEnvironmentLayer().getIndex() != OdDgEnvironmentLayer::kGradient)
    return;
  const OdDgEnvironmentGradient g = entry.getEnvironmentLayer().getGradient();
  const OdUInt32 zenith = g.getZenithColor(), nadir = g.getNadirColor();
  colors[0] = entityColor(zenith);
  colors[2] = entityColor(nadir);
  if (g.getGrad2() == 1)
  {
    // The mean of the two, channel by channel.
    OdUInt32 mean = 0;
    for (int shift = 0; shift < 24; shift += 8)
      mean |= OdUInt32(((((zenith >> shift) & 0xFF) + ((nadir >> shift) & 0xFF)) * 0.5)) << shift;
    colors[1] = colors[3] = entityColor(mean);
    return;
  }
  colors[1] = entityColor(g.getSkyColor());
  colors[3] = entityColor(g.getGroundColor());
}

OdDgImageBackground::OdDgImageBackground()
{
  initNewRecord(2, 7, false);
}

void OdDgImageBackground::setImageName(const OdString& name)
{
  assertWriteEnabled();
  m_imageName = name;
}

void OdDgImageBackground::setUseEnvironmentFlag(bool on)
{
  m_useEnvironment = on;
  if (on)
    return;
  m_environmentName = OdString();
  m_solidColor = 0;
  m_groundColor = 0;
  m_groundPlane = false;
}

OdGiDrawable::DrawableType OdDgImageBackground::drawableType() const
{
  if (!m_useEnvironment)
    return kImageBackground;
  if (m_environmentName.isEmpty())
    return kSolidBackground;
  return static_cast<DrawableType>(getEnvironmentBackgroundType(database(), m_environmentName, m_groundPlane));
}

OdUInt32 OdDgImageBackground::subSetAttributes(OdGiSubEntityTraits* traits) const
{
  const OdUInt32 flags = OdDgElement::subSetAttributes(traits);
  if (!traits)
    return flags;
  if (OdGiImageBackgroundTraits* image = dynamic_cast<OdGiImageBackgroundTraits*>(traits))
  {
    OdString file = m_imageName;
    if (m_useEnvironment && !m_environmentName.isEmpty())
    {
      const OdString fromEnvironment = getEnvironmentImageFile(database(), m_environmentName);
      if (!fromEnvironment.isEmpty())
        file = fromEnvironment;
    }
    image->setImageFilename(file);
    image->setFitToScreen(true);
    image->setMaintainAspectRatio(false);
    image->setUseTiling(true);
    image->setXOffset(0.0);
    image->setYOffset(0.0);
    image->setXScale(1.0);
    image->setYScale(1.0);
  }
  if (OdGiSolidBackgroundTraits* solid = dynamic_cast<OdGiSolidBackgroundTraits*>(traits))
    solid->setColorSolid(entityColor(m_solidColor));
  if (OdGiGroundPlaneBackgroundTraits* ground = dynamic_cast<OdGiGroundPlaneBackgroundTraits*>(traits))
  {
    OdCmEntityColor c[4];
    getEnvironmentGradientColors(database(), m_environmentName, c);
    ground->setColorSkyZenith(c[0]);
    ground->setColorSkyHorizon(c[1]);
    ground->setColorUndergroundHorizon(c[3]);
    ground->setColorUndergroundAzimuth(c[2]);
    ground->setColorGroundPlaneNear(entityColor(m_groundColor));
    ground->setColorGroundPlaneFar(entityColor(m_groundColor));
  }
  if (OdGiGradientBackgroundTraits* gradient = dynamic_cast<OdGiGradientBackgroundTraits*>(traits))
  {
    OdCmEntityColor c[4];
    getEnvironmentGradientColors(database(), m_environmentName, c);
    gradient->setColorTop(c[0]);
    gradient->setColorMiddle(c[3]);
    gradient->setColorBottom(c[2]);
    gradient->setHorizon(0.5);
    gradient->setHeight(0.5);
    gradient->setRotation(0.0);
  }
  return flags;
}
