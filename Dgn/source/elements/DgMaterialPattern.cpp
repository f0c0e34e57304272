/*
 * Creates, copies and edits material maps and the layers they hold. Objects are made through their
 * registered classes, and the overloads that take a type or a source fill in such a new object.
 * Edits of a map's user data and layers go through shared bounds-checked helpers and call stale()
 * once something has changed. A layer's kind is worked out from its type name, and hasImage() uses
 * that kind to judge palette files.
 */
#include "elements/DgMaterialPattern.h"

#include "OdError.h"
#include "OdRxClass.h"
#include "OdRxObjectImpl.h"

RX_DEFINE_CLASS_MEMBERS(OdDgMaterialPattern, OdRxObject, "OdDgMaterialPattern", true)
RX_DEFINE_CLASS_MEMBERS(OdDgMaterialLayerPattern, OdRxObject, "OdDgMaterialLayerPattern", true)

// Maps and layers are made through their registered classes, so a map made
// before the module runs (or after it stopped) is refused, not half set up.
namespace
{
template <class T>
OdSmartPtr<T> createThroughClass()
{
  OdRxClass* cls = T::desc();
  if (!cls)
    throw OdError(eNotInitializedYet);
  OdRxObjectPtr made = cls->create();
  OdSmartPtr<T> object = T::cast(made.get());
  // Covers both a class that made nothing and one that made an object of another type; the error
  // names the class that came back, or null for none.
  if (object.isNull())
    throw OdError_NotThatKindOfClass(made.isNull() ? nullptr : made->isA(), cls);
  return object;
}
} // namespace

OdRxObjectPtr OdDgMaterialPattern::pseudoConstructor()
{
  return OdRxObjectPtr(OdRxObjectImpl<OdDgMaterialPattern>::createObject());
}
OdDgMaterialPatternPtr OdDgMaterialPattern::createObject() { return createThroughClass<OdDgMaterialPattern>(); }

OdRxObjectPtr OdDgMaterialLayerPattern::pseudoConstructor()
{
  return OdRxObjectPtr(OdRxObjectImpl<OdDgMaterialLayerPattern>::createObject());
}
OdDgMaterialLayerPatternPtr OdDgMaterialLayerPattern::createObject()
{
  return createThroughClass<OdDgMaterialLayerPattern>();
}

namespace
{
// Replaces an existing entry and never appends: an index equal to the size is refused.
template <class T>
bool setAt(OdArray<T>& list, OdUInt32 index, const T& value)
{
  if (index >= list.size())
    return false;
  list[index] = value;
  return true;
}

// Entries after the removed one move down by one, so a caller removing several should go from the
// highest index to the lowest.
template <class T>
bool removeFrom(OdArray<T>& list, OdUInt32 index)
{
  if (index >= list.size())
    return false;
  list.removeAt(index);
  return true;
}

OdString upper(const OdString& text)
{
  OdString copy = text;
  copy.makeUpper();
  return copy;
}
} // namespace

// ---------------------------------------------------------------------------
// Layers

OdDgMaterialLayerPatternPtr OdDgMaterialLayerPattern::createObject(const OdDgMaterialLayerPattern* source)
{
  // A null source leaves the new layer with its default values, since copyFrom ignores it.
  OdDgMaterialLayerPatternPtr layer = createObject();
  layer->copyFrom(source);
  return layer;
}

void OdDgMaterialLayerPattern::copyFrom(const OdRxObject* source)
{
  // The cast gives null for a null source as well as for one of another class; either way, and for
  // a copy onto itself, nothing changes.
  const OdDgMaterialLayerPattern* from = dynamic_cast<const OdDgMaterialLayerPattern*>(source);
  if (!from || from == this)
    return;
  m_typeName = from->m_typeName;
  // Copied along with the name, so the two agree without the name being read again.
  m_kind = from->m_kind;
  m_mapping = from->m_mapping;
  m_scaleMode = from->m_scaleMode;
  m_angle = from->m_angle;
  m_scale = from->m_scale;
  m_offset = from->m_offset;
  m_blend = from->m_blend;
  m_layerFlags = from->m_layerFlags;
  m_dataFlags = from->m_dataFlags;
  m_layerColor = from->m_layerColor;
  m_brightness = from->m_brightness;
  m_userData = from->m_userData;
  m_xmlItems.appendXmlItems(from->m_xmlItems);
}

// Looks for each word anywhere in the name, whatever its case, and the first word of the table
// that is found wins. A name holding both "image" and "normal" is therefore kImage, and
// "AlphaBackground_End" meets its own word before "ALPHA". A new word that contains another, or is
// contained in one, must be placed with this in mind.
OdInt32 OdDgMaterialLayerPattern::kindOfTypeName(const OdString& name)
{
  // The type words come before the blend words, and the alpha background
  // brackets before the plain alpha blend they contain.
  static const struct
  {
    const char* word;
    OdInt32 kind;
  } words[] = {{"GRADIENT", kGradient},
               {"IMAGE", kImage},
               {"PROCEDURE", kProcedure},
               {"GAMMA", kGamma},
               {"TINT", kTint},
               {"GROUP_START", kGroupStart},
               {"GROUP_END", kGroupEnd},
               {"ALPHABACKGROUND_START", kAlphaBackgroundStart},
               {"ALPHABACKGROUND_END", kAlphaBackgroundEnd},
               {"NORMAL", kNormal},
               {"ADD", kAdd},
               {"SUBTRACT", kSubtract},
               {"ALPHA", kAlpha}};
  // The table's words are in capitals, so the name has to be as well for find() to match.
  const OdString text = upper(name);
  for (const auto& w : words)
    if (text.find(OdString(w.word).c_str()) >= 0)
      return w.kind;
  return kNone;
}

void OdDgMaterialLayerPattern::setLayerTypeName(const OdString& name)
{
  // The name is kept as given, case included; the kind is set with it so that both describe the
  // same layer.
  m_typeName = name;
  m_kind = kindOfTypeName(name);
}

// Past the end the answer is an empty string, which looks the same as an entry that is empty.
OdString OdDgMaterialLayerPattern::getUserData(OdUInt32 index) const
{
  return index < m_userData.size() ? m_userData[index] : OdString();
}

bool OdDgMaterialLayerPattern::setUserData(OdUInt32 index, const OdString& text) { return setAt(m_userData, index, text); }
bool OdDgMaterialLayerPattern::removeUserData(OdUInt32 index) { return removeFrom(m_userData, index); }

// ---------------------------------------------------------------------------
// Maps

OdDgMaterialPatternPtr OdDgMaterialPattern::createObject(OdInt32 type)
{
  OdDgMaterialPatternPtr map = createObject();
  map->setType(type);
  return map;
}

// With a null source the result is a map with default values, not a null pointer.
OdDgMaterialPatternPtr OdDgMaterialPattern::createObject(const OdDgMaterialPattern* source)
{
  OdDgMaterialPatternPtr map = createObject();
  map->copyFrom(source);
  return map;
}

void OdDgMaterialPattern::copyFrom(const OdRxObject* source)
{
  const OdDgMaterialPattern* from = dynamic_cast<const OdDgMaterialPattern*>(source);
  // A source of another class leaves this map wholly untouched, its XML text included.
  if (!from || from == this)
    return;
  m_type = from->m_type;
  m_flags = from->m_flags;
  m_mapping = from->m_mapping;
  m_scaleMode = from->m_scaleMode;
  m_on = from->m_on;
  m_angle = from->m_angle;
  m_scale = from->m_scale;
  m_offset = from->m_offset;
  m_mapLink = from->m_mapLink;
  m_patternFlags = from->m_patternFlags;
  m_weight = from->m_weight;
  m_projAngles = from->m_projAngles;
  m_projScale = from->m_projScale;
  m_projOffset = from->m_projOffset;
  m_fileName = from->m_fileName;
  m_bumpFlags = from->m_bumpFlags;
  m_bumpScale = from->m_bumpScale;
  m_userData = from->m_userData;
  // The same layer objects: both maps then share them.
  m_layers = from->m_layers;
  m_xmlItems.appendXmlItems(from->m_xmlItems);
  // The source's text is not taken over. This map's own text is emptied and the flag set, because
  // that text was for the values just replaced.
  m_xmlModified = true;
  m_xmlText = OdString();
}

OdString OdDgMaterialPattern::getUserData(OdUInt32 index) const
{
  return index < m_userData.size() ? m_userData[index] : OdString();
}

void OdDgMaterialPattern::addUserData(const OdString& text)
{
  m_userData.push_back(text);
  stale();
}

bool OdDgMaterialPattern::setUserData(OdUInt32 index, const OdString& text)
{
  // A refused index returns before stale(), so a call that changed nothing does not mark the map;
  // the other editing methods keep the same order.
  if (!setAt(m_userData, index, text))
    return false;
  stale();
  return true;
}

bool OdDgMaterialPattern::removeUserData(OdUInt32 index)
{
  if (!removeFrom(m_userData, index))
    return false;
  stale();
  return true;
}

// Null past the end, but a null answer can also be an entry that was added as null. The layer is
// shared, not copied: a change made through the result shows in each map that holds it.
OdDgMaterialLayerPatternPtr OdDgMaterialPattern::getLayer(OdUInt32 index) const
{
  return index < m_layers.size() ? m_layers[index] : OdDgMaterialLayerPatternPtr();
}

// Null is accepted and takes up an index, so code that walks the layers must test each one.
void OdDgMaterialPattern::addLayer(const OdDgMaterialLayerPatternPtr& layer)
{
  m_layers.push_back(layer);
  stale();
}

// Drops this map's reference; another map that shares the layer through copyFrom keeps it.
bool OdDgMaterialPattern::removeLayer(OdUInt32 index)
{
  if (!removeFrom(m_layers, index))
    return false;
  stale();
  return true;
}

// The name is put in capitals first, so "brick.pma" counts too. The mark is looked for anywhere in
// the name, not just at its end.
bool OdDgMaterialPattern::isPaletteFile() const { return upper(m_fileName).find(OdString(".PMA").c_str()) >= 0; }

// A map whose file is no palette is taken to have an image without a look at its layers.
bool OdDgMaterialPattern::hasImage() const
{
  if (!isPaletteFile())
    return true;
  // A palette file needs exactly two layers with the image first: {image, gamma} passes, while
  // {gamma, image} or three layers do not. The size is tested first, which makes reading layer 0
  // valid.
  return m_layers.size() == 2 && !m_layers[0].isNull() &&
         m_layers[0]->getLayerKind() == OdDgMaterialLayerPattern::kImage;
}
