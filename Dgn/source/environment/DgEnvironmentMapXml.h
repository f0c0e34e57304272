// The XML document of one environment map entry, as the environment map
// table keeps it in its X-attributes: one "Environment" element whose
// attributes hold the entry's flags, name, fog, background and the scalars
// of both layers; its children "SkyLight", "LightProbe", "Image",
// "ImageCube" and "Gradient" hold the environment layer's sources, and an
// "IndirectLayers" child holds the indirect layer's in the same form.
//
// Values that are no numbers read as 0; an attribute or element of another
// name is passed over. Reals that are not finite are refused: the reader
// leaves the field as it was (a colour or 3D component counts as absent),
// the writer stores the field's default instead. Colour components are
// taken as fractions in [0, 1]: one outside is clamped to it.
#pragma once

#include "environment/DgEnvironmentMapEntry.h"
#include "OdString.h"

namespace tinyxml2
{
class XMLElement;
}

// The document as one line followed by a carriage return and a line feed.
OdString writeEnvironmentMapXml(const OdDgEnvironmentMapEntry& entry);
// Fills `entry` (made with its defaults) from the document. False, with
// `entry` not to be used, for text that is no well-formed XML or holds no
// "Environment" element.
bool parseEnvironmentMapXml(const OdString& xml, OdDgEnvironmentMapEntry& entry);

// The five source elements of one layer below `parent`, in their order.
void writeEnvironmentLayerXml(tinyxml2::XMLElement* parent, const OdDgEnvironmentLayer& layer);
// Each source from the first child element of its name; a source whose
// element is missing keeps its values.
void readEnvironmentLayerXml(const tinyxml2::XMLElement* parent, OdDgEnvironmentLayer& layer);
