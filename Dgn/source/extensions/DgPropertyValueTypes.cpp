// The element id, gradient key, gradient fill and DWG hatch line as value
// types, with the member properties through which generic code reads and
// changes gradients and hatch lines field by field.
#include "extensions/DgPropertyTypes.h"

#include <cstdio>
#include <new>
#include <vector>

#include "elements/DgElement.h"
#include "geometry/DgColorTableElement.h"
#include "database/DgDatabase.h"
#include "OdError.h"
#include "levels/DgLevelClasses.h"

namespace
{
// Filled on first request and emptied by the release functions. The element id slot is also read
// directly by dereference, to recognise its own values.
OdRxValueType* g_elementId = nullptr;
OdRxValueType* g_gradientKey = nullptr;
OdRxValueType* g_gradientFill = nullptr;
OdRxValueType* g_hatchLine = nullptr;

// Raised when text is asked of a value without an instance. The element id type does not use it
// and answers "NULL"; equality accepts null instances as well.
[[noreturn]] void throwEmptyInstance()
{
  throw OdError("Empty value instance");
}

// Text for types with no short written form. It identifies the instance and not its content, so
// two equal fills at different addresses give different texts.
OdString addressText(const void* instance)
{
  char buf[32];
  std::snprintf(buf, sizeof(buf), "%p", instance);
  return OdString(buf);
}

// The red, green and blue of a key colour word (red in the low byte).
OdUInt8 keyRed(OdUInt32 c) { return static_cast<OdUInt8>(c & 0xFF); }
// For the word 0x332211 red is 0x11, green 0x22 and blue 0x33. The top byte is ignored by all
// three.
OdUInt8 keyGreen(OdUInt32 c) { return static_cast<OdUInt8>((c >> 8) & 0xFF); }
OdUInt8 keyBlue(OdUInt32 c) { return static_cast<OdUInt8>((c >> 16) & 0xFF); }

// The instance inside a boxed value of `owner`'s type: eNotApplicable when
// the object is no box; `wrongKind` when the box holds another type or no
// instance (scalar members say eNotThatKindOfClass, collections
// eNotApplicable).
template <class T>
OdResult boxedInstance(const OdRxObject* object, const OdRxObject* owner, OdResult wrongKind, T*& out)
{
  // Cleared first, so a caller that gets an error is left with null and not with an earlier
  // pointer.
  out = nullptr;
  OdRxBoxedValuePtr box = OdRxBoxedValue::cast(object);
  if (box.isNull())
    return eNotApplicable;
  // The owner of a member is the value type it was built for, so this asks whether the box holds
  // that very type. A box with a gradient fill, handed to the key's Position member, ends here
  // with wrongKind.
  if (static_cast<const OdRxObject*>(&box->value()->type()) != owner)
    return wrongKind;
  // This is the instance itself, not a copy. Writes through it change whatever the box holds or
  // refers to.
  out = static_cast<T*>(box->value()->instance());
  return out ? eOk : wrongKind;
}

// ---------------------------------------------------------------------------
// Scalar members: read and write one field of the boxed host. Writes take a
// value of exactly the member's type.

template <class Host> class ScalarProperty : public OdRxProperty
{
protected:
  // The two hooks run after the checks of subGetValue and subSetValue, so an implementation can
  // count on a valid host and a value of the member's type. The object is passed along because the
  // key colour needs the element behind the box.
  virtual OdRxValue read(const Host& host) const = 0;
  virtual OdResult write(Host& host, const OdRxValue& value, OdRxObject* object) const = 0;

  OdResult subGetValue(const OdRxObject* object, OdRxValue& value) const override
  {
    Host* host = nullptr;
    const OdResult res = boxedInstance(object, owner(), eNotThatKindOfClass, host);
    if (res != eOk)
      return res;
    value = read(*host);
    return eOk;
  }
  OdResult subSetValue(OdRxObject* object, const OdRxValue& value) const override
  {
    Host* host = nullptr;
    const OdResult res = boxedInstance(object, owner(), eNotThatKindOfClass, host);
    if (res != eOk)
      return res;
    // No conversion is attempted: an integer value offered to a double member is refused. This
    // test is also what makes the unchecked cast in valueOf correct.
    if (&value.type() != &type())
      return eNotThatKindOfClass;
    return write(*host, value, object);
  }
};

// Reads the instance as a V without checking, so the value's type must have been matched before. V
// is the stored form: the gradient type member reads an OdInt32 although its value type is the
// enumeration.
template <class V> const V& valueOf(const OdRxValue& value)
{
  return *static_cast<const V*>(value.instance());
}

// Defines a property class for one field. ReadExpr sees the host as h; WriteStmt sees h and the
// new value as v. A comma in either has to stand inside parentheses, or the preprocessor takes it
// for the next argument. The write reports success whatever the setter does with the value.
#define DG_SCALAR_PROPERTY(Name, Host, V, ReadExpr, WriteStmt)                                                         \
  class Name : public ScalarProperty<Host>                                                                          \
  {                                                                                                                 \
  protected:                                                                                                        \
    OdRxValue read(const Host& h) const override { return ReadExpr; }                                               \
    OdResult write(Host& h, const OdRxValue& value, OdRxObject*) const override                                     \
    {                                                                                                               \
      const V& v = valueOf<V>(value);                                                                               \
      WriteStmt;                                                                                                    \
      return eOk;                                                                                                   \
    }                                                                                                               \
  };
} // namespace

// Values pass between field and property without change of unit. Member names do not all match the
// fields: the hatch line's through point is its base field.
DG_SCALAR_PROPERTY(OdDgGradientKeyPositionProperty, OdDgGradientKey, double, OdRxValue(h.position), h.position = v)
DG_SCALAR_PROPERTY(OdDgGradientFillTypeProperty, OdDgGradientFill, OdInt32,
                   odDgGradientTypeValue(static_cast<OdInt32>(h.getType())), h.setType(v))
DG_SCALAR_PROPERTY(OdDgGradientFillAngleProperty, OdDgGradientFill, double, OdRxValue(h.getAngle()), h.setAngle(v))
DG_SCALAR_PROPERTY(OdDgGradientFillWhiteIntensityProperty, OdDgGradientFill, double, OdRxValue(h.getWhiteIntensity()),
                   h.setWhiteIntensity(v))
DG_SCALAR_PROPERTY(OdDgGradientFillShiftProperty, OdDgGradientFill, double, OdRxValue(h.getShift()), h.setShift(v))
DG_SCALAR_PROPERTY(OdDgGradientFillInvertProperty, OdDgGradientFill, bool, OdRxValue(h.getInvertFlag()),
                   h.setInvertFlag(v))
DG_SCALAR_PROPERTY(OdDgGradientFillOutlineProperty, OdDgGradientFill, bool, OdRxValue(h.getOutlineFlag()),
                   h.setOutlineFlag(v))
DG_SCALAR_PROPERTY(DWGHatchLineAngleProperty, DWGHatchLine, double, OdRxValue(h.angle), h.angle = v)
DG_SCALAR_PROPERTY(DWGHatchLineThroughPointProperty, DWGHatchLine, OdGePoint2d, OdRxValue(h.base), h.base = v)
// The offset is kept as a vector; property code sees it as a point.
DG_SCALAR_PROPERTY(DWGHatchLineOffsetProperty, DWGHatchLine, OdGePoint2d,
                   OdRxValue(OdGePoint2d(h.offset.x, h.offset.y)), h.offset = OdGeVector2d(v.x, v.y))
#undef DG_SCALAR_PROPERTY

// The key colour: read as a true colour; written by resolving the colour
// against the element the key belongs to (the object's context).
class OdDgGradientKeyColorProperty : public ScalarProperty<OdDgGradientKey>
{
protected:
  // Gives red, green and blue even if the colour was written by index or by level, since the key
  // stores nothing but the resolved colour word.
  OdRxValue read(const OdDgGradientKey& key) const override
  {
    return OdRxValue(OdCmEntityColor(keyRed(key.color), keyGreen(key.color), keyBlue(key.color)));
  }

  OdResult write(OdDgGradientKey& key, const OdRxValue& value, OdRxObject* object) const override
  {
    const OdCmEntityColor& color = valueOf<OdCmEntityColor>(value);
    // The cast reaches the element through the context of the box. A box without one is refused
    // here, before the switch, so even a plain true colour cannot be written to it.
    OdSmartPtr<OdDgGraphicsElement> element = OdDgGraphicsElement::cast(object);
    if (element.isNull())
      return eNotApplicable;
    switch (color.colorMethod())
    {
    case OdCmEntityColor::kByColor:
    {
      // Entity colours keep red in bits 16 to 23; keys in the low byte.
      const OdUInt32 c = color.color();
      // Swaps the outer bytes and keeps the middle one: 0x112233, with red 0x11, becomes 0x332211.
      // Bits 24 to 31 of the entity colour are dropped.
      key.color = ((c >> 16) & 0xFF) | (c & 0xFF00) | ((c & 0xFF) << 16);
      return eOk;
    }
    case OdCmEntityColor::kByACI:
    case OdCmEntityColor::kByDgnIndex:
      // The index is resolved now and only the resulting colour is kept, so a later change of the
      // colour table does not reach the key.
      key.color = OdDgColorTable::lookupRGB(element->database(),
                                            static_cast<OdUInt16>(color.colorIndex()));
      return eOk;
    case OdCmEntityColor::kByLayer:
    {
      // By-level means the colour of the element's own level at this moment. If that level does
      // not open, the key keeps its colour and the caller gets eBadColor; an object that is no
      // level record is an error.
      OdDgElementPtr level = element->getLevelId().openObject();
      if (level.isNull())
        return eBadColor;
      OdSmartPtr<OdDgLevelTableRecord> record = OdDgLevelTableRecord::cast(level.get());
      if (record.isNull())
        throw OdError_NotThatKindOfClass(level->isA(), OdDgLevelTableRecord::desc());
      key.color = OdDgColorTable::lookupRGB(element->database(), record->getElementColorIndex());
      return eOk;
    }
    // The remaining colour methods have no rule for turning them into a fixed colour here, so the
    // key is left as it was.
    default:
      return eBadColor;
    }
  }
};

namespace
{
// Copies a key list for a change; running out of memory is the SDK's error,
// not the standard one.
template <class F> std::vector<OdDgGradientKey> copiedKeys(const OdDgGradientFill& fill, F keep)
{
  try
  {
    std::vector<OdDgGradientKey> keys;
    // The full count is reserved, so the loop does not reallocate; when one key is left out, one
    // place stays spare.
    keys.reserve(fill.getKeyCount());
    for (OdUInt16 i = 0; i < fill.getKeyCount(); ++i)
      if (keep(i))
        keys.push_back(fill.keys()[i]);
    return keys;
  }
  catch (const std::bad_alloc&)
  {
    throw OdError(eOutOfMemory);
  }
}
} // namespace

class OdDgGradientFillKeysProperty : public OdRxIndexedProperty
{
protected:
  // Offers the key's own Position and Color members as children of the list, so that generic code
  // can address a field of one key. A name missing from the key type is skipped, and the cast
  // relies on both being registered as properties by buildGradientKeyMembers.
  void subChildren(OdRxMemberPtrArray& children) const override
  {
    const OdRxMemberCollection* keyMembers = odDgGradientKeyValueType()->members();
    if (!keyMembers)
      return;
    for (const char* name : {"Position", "Color"})
    {
      const OdRxProperty* member = static_cast<const OdRxProperty*>(keyMembers->find(OdString(name)));
      if (member)
        children.push_back(OdRxMemberPtr(OdRxSubPropertyOfIndexedProperty::createObject(this, member).get()));
    }
  }

  OdResult subTryGetCount(const OdRxObject* object, int& count) const override
  {
    OdDgGradientFill* fill = nullptr;
    const OdResult res = boxedInstance(object, owner(), eNotApplicable, fill);
    if (res != eOk)
      return res;
    count = fill->getKeyCount();
    return eOk;
  }

  OdResult subGetValue(const OdRxObject* object, int index, OdRxValue& value) const override
  {
    OdDgGradientFill* fill = nullptr;
    const OdResult res = boxedInstance(object, owner(), eNotApplicable, fill);
    if (res != eOk)
      return res;
    // Valid indexes run from 0 to count - 1. With three keys, 3 and -1 are both refused.
    if (index < 0 || index >= fill->getKeyCount())
      return eInvalidIndex;
    value = OdRxValue(fill->keys()[static_cast<std::size_t>(index)]);
    return eOk;
  }

  OdResult subSetValue(OdRxObject* object, int index, const OdRxValue& value) const override
  {
    OdDgGradientFill* fill = nullptr;
    const OdResult res = boxedInstance(object, owner(), eNotApplicable, fill);
    if (res != eOk)
      return res;
    if (index < 0 || index >= fill->getKeyCount())
      return eInvalidIndex;
    const OdDgGradientKey* key = rxvalue_cast<OdDgGradientKey>(&value);
    if (!key)
      return eNotThatKindOfClass;
    // Works on a copy of the whole list, since the fill takes its keys as a list and judges them
    // together.
    std::vector<OdDgGradientKey> keys = copiedKeys(*fill, [](OdUInt16) { return true; });
    keys[static_cast<std::size_t>(index)] = *key;
    // The fill refuses lists it cannot draw (a position outside 0 to 1):
    // the write then changes nothing and still succeeds.
    fill->setKeys(keys);
    return eOk;
  }

  // The index argument is unnamed because it has no effect: any number, even a negative one, gives
  // the same result and is not refused.
  OdResult subInsertValue(OdRxObject* object, int, const OdRxValue& value) const override
  {
    OdDgGradientFill* fill = nullptr;
    const OdResult res = boxedInstance(object, owner(), eNotApplicable, fill);
    if (res != eOk)
      return res;
    const OdDgGradientKey* key = rxvalue_cast<OdDgGradientKey>(&value);
    if (!key)
      return eNotThatKindOfClass;
    // Keys stay ordered by position: the fill picks the place.
    fill->addKey(*key);
    return eOk;
  }

  OdResult subRemoveValue(OdRxObject* object, int index) const override
  {
    OdDgGradientFill* fill = nullptr;
    const OdResult res = boxedInstance(object, owner(), eNotApplicable, fill);
    if (res != eOk)
      return res;
    if (index < 0 || index >= fill->getKeyCount())
      return eInvalidIndex;
    // A fill keeps at least two keys: removing from two changes nothing.
    fill->setKeys(copiedKeys(*fill, [index](OdUInt16 i) { return static_cast<int>(i) != index; }));
    return eOk;
  }
};

// Unlike the gradient keys, dashes are changed directly in the vector of the hatch line. Their
// order is the one the caller gives, and no values are refused.
class DWGHatchLineDashesProperty : public OdRxIndexedProperty
{
protected:
  OdResult line(const OdRxObject* object, DWGHatchLine*& out) const
  {
    return boxedInstance(object, owner(), eNotApplicable, out);
  }
  // An index equal to the size is out of range, so an empty list refuses every index for reading,
  // writing and removing. Insertion has its own rule.
  static bool inRange(const DWGHatchLine& l, int index)
  {
    return index >= 0 && static_cast<std::size_t>(index) < l.dashes.size();
  }

  OdResult subTryGetCount(const OdRxObject* object, int& count) const override
  {
    DWGHatchLine* l = nullptr;
    const OdResult res = line(object, l);
    if (res != eOk)
      return res;
    count = static_cast<int>(l->dashes.size());
    return eOk;
  }

  OdResult subGetValue(const OdRxObject* object, int index, OdRxValue& value) const override
  {
    DWGHatchLine* l = nullptr;
    const OdResult res = line(object, l);
    if (res != eOk)
      return res;
    if (!inRange(*l, index))
      return eInvalidIndex;
    value = OdRxValue(l->dashes[static_cast<std::size_t>(index)]);
    return eOk;
  }

  OdResult subSetValue(OdRxObject* object, int index, const OdRxValue& value) const override
  {
    DWGHatchLine* l = nullptr;
    const OdResult res = line(object, l);
    if (res != eOk)
      return res;
    if (!inRange(*l, index))
      return eInvalidIndex;
    // The cast gives null for any other type, so an integer value is refused and not converted.
    const double* dash = rxvalue_cast<double>(&value);
    if (!dash)
      return eNotThatKindOfClass;
    l->dashes[static_cast<std::size_t>(index)] = *dash;
    return eOk;
  }

  OdResult subInsertValue(OdRxObject* object, int index, const OdRxValue& value) const override
  {
    DWGHatchLine* l = nullptr;
    const OdResult res = line(object, l);
    if (res != eOk)
      return res;
    const double* dash = rxvalue_cast<double>(&value);
    if (!dash)
      return eNotThatKindOfClass;
    const int count = static_cast<int>(l->dashes.size());
    // Inserting clamps the index where the other operations refuse it, which keeps the iterator
    // below within the vector. With three dashes, -5 inserts at the front, 1 before the second
    // dash, and 9 appends.
    const int at = index < 0 ? 0 : (index > count ? count : index);
    try
    {
      // If the allocation fails, the dashes stay as they were and the caller gets the SDK's error.
      l->dashes.insert(l->dashes.begin() + at, *dash);
    }
    catch (const std::bad_alloc&)
    {
      throw OdError(eOutOfMemory);
    }
    return eOk;
  }

  OdResult subRemoveValue(OdRxObject* object, int index) const override
  {
    DWGHatchLine* l = nullptr;
    const OdResult res = line(object, l);
    if (res != eOk)
      return res;
    if (!inRange(*l, index))
      return eInvalidIndex;
    // Later dashes move down by one, so a caller removing several should start with the highest
    // index.
    l->dashes.erase(l->dashes.begin() + index);
    return eOk;
  }
};

// ---------------------------------------------------------------------------
// The four descriptions

namespace
{
class GradientKeyType : public OdRxValueTypePOD<OdDgGradientKey>
{
public:
  GradientKeyType() : OdRxValueTypePOD<OdDgGradientKey>(OdString("OdDgGradientKey"), &buildGradientKeyMembers) {}
  OdString subToString(const void* instance, StringFormat) const override
  {
    if (!instance)
      throwEmptyInstance();
    const OdDgGradientKey& k = *static_cast<const OdDgGradientKey*>(instance);
    OdString s;
    // Half way along in pure red reads "0.500000, (255,0,0)". The top byte of the colour word does
    // not appear.
    s.format(L"%f, (%d,%d,%d)", k.position, int(keyRed(k.color)), int(keyGreen(k.color)), int(keyBlue(k.color)));
    return s;
  }
  bool subEqualTo(const void* a, const void* b) const override
  {
    if (!a || !b)
      return a == b;
    const OdDgGradientKey& x = *static_cast<const OdDgGradientKey*>(a);
    const OdDgGradientKey& y = *static_cast<const OdDgGradientKey*>(b);
    const double d = x.position - y.position;
    // Positions may differ by up to 1e-10, while the colour words must match in all bits,
    // including the top byte that the text leaves out. Two keys with the same text can therefore
    // be unequal. A position that is not a number equals nothing, as both comparisons fail.
    return d <= 1e-10 && d >= -1e-10 && x.color == y.color;
  }
};

class GradientFillType : public OdRxNonBlittableType<OdDgGradientFill>
{
public:
  GradientFillType() : OdRxNonBlittableType<OdDgGradientFill>(OdString("OdDgGradientFill"), &buildGradientFillMembers) {}
  OdString subToString(const void* instance, StringFormat) const override
  {
    if (!instance)
      throwEmptyInstance();
    return addressText(instance);
  }
  bool subEqualTo(const void* a, const void* b) const override
  {
    if (!a || !b)
      return a == b;
    const OdDgGradientFill x = *static_cast<const OdDgGradientFill*>(a);
    const OdDgGradientFill y = *static_cast<const OdDgGradientFill*>(b);
    // Fills are compared by content, although their text is an address.
    return x == y;
  }
};

class HatchLineType : public OdRxNonBlittableType<DWGHatchLine>
{
public:
  HatchLineType() : OdRxNonBlittableType<DWGHatchLine>(OdString("DWGHatchLine"), &buildHatchLineMembers) {}
  OdString subToString(const void* instance, StringFormat) const override
  {
    if (!instance)
      throwEmptyInstance();
    return addressText(instance);
  }
  bool subEqualTo(const void* a, const void* b) const override
  {
    if (!a || !b)
      return a == b;
    const DWGHatchLine& x = *static_cast<const DWGHatchLine*>(a);
    const DWGHatchLine& y = *static_cast<const DWGHatchLine*>(b);
    // The angle must match exactly, while the two points go through their own isEqualTo. The
    // dashes must then agree in number, order and exact value.
    if (!(x.angle == y.angle) || !x.base.isEqualTo(y.base) || !x.offset.isEqualTo(y.offset))
      return false;
    return x.dashes == y.dashes;
  }
};

// Makes a value type on its first request and keeps it in the slot. T brings its own name and
// member constructor; promotion lists member names separated by semicolons, or is null for a type
// that has none to offer.
template <class T> OdRxValueType* describe(OdRxValueType*& slot, const char* promotion)
{
  if (slot)
    return slot;
  T* type = new T();
  slot = type;
  if (promotion)
    type->attributes().add(OdRxTypePromotionAttribute::createObject(OdString(promotion)).get());
  return type;
}

void releaseSlot(OdRxValueType*& slot)
{
  OdRxValueType* type = slot;
  // Cleared before the release, so a request made meanwhile does not get the type being removed.
  slot = nullptr;
  odrxReleaseValueType(type);
}

// Creates a property of class P and hands it to the builder. The owner set here is what
// boxedInstance later compares with the type of the box, so a property built under another type
// would refuse the values it is meant for. An attribute is attached before the property is added,
// so the type receives it complete.
template <class P>
void addMember(OdRxMembersBuilder& builder, const char* name, const OdRxValueType& type,
               const OdRxAttributePtr& attribute = OdRxAttributePtr())
{
  OdSmartPtr<P> property = OdRxObjectImpl<P>::createObject();
  property->init(OdString(name), &type, builder.owner());
  if (!attribute.isNull())
    property->attributes().add(attribute.get());
  builder.add(property.get());
}
} // namespace

OdDgElementIdType::OdDgElementIdType()
  : OdRxValueTypePOD<OdDgElementId>(OdString("OdDgElementId"))
{
}

OdString OdDgElementIdType::subToString(const void* instance, StringFormat) const
{
  const OdDgElementId* id = static_cast<const OdDgElementId*>(instance);
  if (!id || id->isNull())
    return OdString("NULL");
  char buf[24];
  // Handle 0x1A2B gives "1A2B", with no prefix or leading zeros. A 64-bit handle needs at most 16
  // digits and the terminator, which fits the buffer.
  std::snprintf(buf, sizeof(buf), "%llX", static_cast<unsigned long long>(id->getHandle()));
  return OdString(buf);
}

bool OdDgElementIdType::subEqualTo(const void* a, const void* b) const
{
  if (!a || !b)
    return a == b;
  return *static_cast<const OdDgElementId*>(a) == *static_cast<const OdDgElementId*>(b);
}

OdRxObjectPtr OdDgElementIdType::IOdRxReferenceTypeImpl::dereference(const OdRxValue& value, OpenMode mode) const
{
  // Compares with the slot instead of calling the getter, so testing a value does not create the
  // type. After the release the slot is null and no value matches.
  if (&value.type() != g_elementId)
    return OdRxObjectPtr();
  const OdDgElementId* id = static_cast<const OdDgElementId*>(value.instance());
  if (!id || id->isNull() || id->isErased())
    return OdRxObjectPtr();
  // Opening for writing goes through the database of the id, and an id without one gives null.
  // Other modes are all treated as opening for reading.
  if (mode == kForWrite)
  {
    OdDgDatabase* db = id->database();
    return db ? OdRxObjectPtr(db->openForWrite(*id).get()) : OdRxObjectPtr();
  }
  return OdRxObjectPtr(id->openObject().get());
}

OdRxValueType* odDgElementIdValueType()
{
  return describe<OdDgElementIdType>(g_elementId, nullptr);
}

OdRxValueType* odDgGradientKeyValueType()
{
  // The names here must be those given to addMember in buildGradientKeyMembers. Renaming a member
  // means changing both places, and the same holds for the fill and the hatch line below.
  return describe<GradientKeyType>(g_gradientKey, "Position;Color");
}

OdRxValueType* odDgGradientFillValueType()
{
  return describe<GradientFillType>(g_gradientFill, "Type;Angle;WhiteIntensity;Shift;Invert;Outline;Keys");
}

OdRxValueType* odDgHatchLineValueType()
{
  return describe<HatchLineType>(g_hatchLine, "Angle;ThroughPoint;Offset;Dashes");
}

void odDgReleaseElementIdValueType()
{
  releaseSlot(g_elementId);
}

void odDgReleaseGradientKeyValueType()
{
  releaseSlot(g_gradientKey);
}

void odDgReleaseGradientFillValueType()
{
  releaseSlot(g_gradientFill);
}

void odDgReleaseHatchLineValueType()
{
  releaseSlot(g_hatchLine);
}

void buildGradientKeyMembers(OdRxMembersBuilder& builder, void*)
{
  addMember<OdDgGradientKeyPositionProperty>(builder, "Position", OdRxValueType::Desc<double>::value());
  addMember<OdDgGradientKeyColorProperty>(builder, "Color", OdRxValueType::Desc<OdCmEntityColor>::value(),
                                          OdRxRefersToAttribute::createObject(OdString("/ColorPalette")));
}

void buildGradientFillMembers(OdRxMembersBuilder& builder, void*)
{
  const OdRxValueType& dbl = OdRxValueType::Desc<double>::value();
  const OdRxValueType& flag = OdRxValueType::Desc<bool>::value();
  // Asking for the gradient type here, and for the key type below, makes them if they do not exist
  // yet. The fill's members depend on both from then on.
  addMember<OdDgGradientFillTypeProperty>(builder, "Type", *odDgGradientTypeValueType());
  addMember<OdDgGradientFillAngleProperty>(builder, "Angle", dbl);
  addMember<OdDgGradientFillWhiteIntensityProperty>(builder, "WhiteIntensity", dbl);
  addMember<OdDgGradientFillShiftProperty>(builder, "Shift", dbl);
  addMember<OdDgGradientFillInvertProperty>(builder, "Invert", flag);
  addMember<OdDgGradientFillOutlineProperty>(builder, "Outline", flag);
  // The type given for an indexed property is that of one entry, here a key, and not that of the
  // list. Dashes below are declared as double for the same reason.
  addMember<OdDgGradientFillKeysProperty>(builder, "Keys", *odDgGradientKeyValueType());
}

void buildHatchLineMembers(OdRxMembersBuilder& builder, void*)
{
  const OdRxValueType& dbl = OdRxValueType::Desc<double>::value();
  const OdRxValueType& point = OdRxValueType::Desc<OdGePoint2d>::value();
  addMember<DWGHatchLineAngleProperty>(builder, "Angle", dbl);
  addMember<DWGHatchLineThroughPointProperty>(builder, "ThroughPoint", point);
  addMember<DWGHatchLineOffsetProperty>(builder, "Offset", point);
  addMember<DWGHatchLineDashesProperty>(builder, "Dashes", dbl);
}

// ---------------------------------------------------------------------------
// Point and colour values

namespace
{
class Point2dType : public OdRxValueTypePOD<OdGePoint2d>
{
public:
  Point2dType() : OdRxValueTypePOD<OdGePoint2d>(OdString("OdGePoint2d")) {}
  OdString subToString(const void* instance, StringFormat) const override
  {
    if (!instance)
      throwEmptyInstance();
    const OdGePoint2d& p = *static_cast<const OdGePoint2d*>(instance);
    OdString s;
    // The point (1, 2.5) reads "1.000000,2.500000".
    s.format(L"%f,%f", p.x, p.y);
    return s;
  }
  bool subEqualTo(const void* a, const void* b) const override
  {
    if (!a || !b)
      return a == b;
    return static_cast<const OdGePoint2d*>(a)->isEqualTo(*static_cast<const OdGePoint2d*>(b));
  }
};

class EntityColorType : public OdRxValueTypePOD<OdCmEntityColor>
{
public:
  EntityColorType() : OdRxValueTypePOD<OdCmEntityColor>(OdString("OdCmEntityColor")) {}
  OdString subToString(const void* instance, StringFormat) const override
  {
    if (!instance)
      throwEmptyInstance();
    OdString s;
    // Prints the colour word as one decimal number, not as three components: a word of 0x0000FF
    // reads "255".
    s.format(L"%u", static_cast<unsigned>(static_cast<const OdCmEntityColor*>(instance)->color()));
    return s;
  }
  bool subEqualTo(const void* a, const void* b) const override
  {
    if (!a || !b)
      return a == b;
    return *static_cast<const OdCmEntityColor*>(a) == *static_cast<const OdCmEntityColor*>(b);
  }
};
} // namespace

const OdRxValueType& OdRxValueType::Desc<OdGePoint2d>::value()
{
  // Kept for the process: values of it sit in properties of every module.
  static const OdRxValueType& s_type = *new Point2dType();
  return s_type;
}

const OdRxValueType& OdRxValueType::Desc<OdCmEntityColor>::value()
{
  // Allocated once and not deleted, so values that outlive this module's stop can still use their
  // type. odDgReleasePropertyValueTypes leaves it and the point type alone.
  static const OdRxValueType& s_type = *new EntityColorType();
  return s_type;
}
