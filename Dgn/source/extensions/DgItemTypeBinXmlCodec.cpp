/*
 * Converts item-type data between its in-memory property list and the stored binary-XML form, in
 * both directions. Decoding parses the bytes into header fields and a document, then turns each
 * child of the document's root into a property. Encoding builds the root from the properties and
 * hands the filled fields to the writer. The two variant helpers at the top map single values and
 * have to stay in step: a kind added to one needs its counterpart in the other. The codec object
 * holds no state, so one shared instance serves both the accessor and the installer at the end.
 */
#include "extensions/DgItemTypeBinXmlCodec.h"

#include "elements/DgECInstance.h"
#include "elements/DgElement.h"
#include "extensions/DgXAttributesBinXml.h"
#include "OdByteWriter.h"
#include "OdError.h"

namespace
{
typedef OdDgECPropertyInstance P;
typedef OdDgBECXMLVariant V;
typedef OdDgBinXMLVariantAccess A;

// EC booleans travel as the small values 0 and 1; empty strings and arrays
// keep their kind, so that they read back as what they were.
V toVariant(const P& p)
{
  V v;
  switch (p.getType())
  {
  case P::kBool: A::setSmall(v, p.getBool() ? 1 : 0); break;
  case P::kByte: A::setByte(v, p.getUnsignedByte()); break;
  case P::kShort: A::setShort(v, p.getShort()); break;
  case P::kInt32: A::setInt32(v, p.getInt32()); break;
  case P::kInt64: A::setInt64(v, p.getInt64()); break;
  case P::kDouble: A::setDouble(v, p.getDouble()); break;
  case P::kDateTime: A::setDateTime(v, p.getDateTimeTicks()); break;
  case P::kString: A::setString(v, p.getString()); break;
  case P::kPoint3d: A::setPoint(v, p.getPoint()); break;
  case P::kBinary: A::setBinary(v, p.getBinary()); break;
  case P::kBoolArray: A::setBoolArray(v, p.getBoolArray()); break;
  case P::kByteArray: A::setByteArray(v, p.getUnsignedByteArray()); break;
  case P::kShortArray: A::setShortArray(v, p.getShortArray()); break;
  case P::kInt32Array: A::setInt32Array(v, p.getInt32Array()); break;
  case P::kInt64Array: A::setInt64Array(v, p.getInt64Array()); break;
  case P::kDoubleArray: A::setDoubleArray(v, p.getDoubleArray()); break;
  case P::kDateTimeArray: A::setDateTimeArray(v, p.getDateTimeTicksArray()); break;
  case P::kStringArray: A::setStringArray(v, p.getStringArray()); break;
  case P::kPoint3dArray: A::setPointArray(v, p.getPointArray()); break;
  case P::kBinaryArray: A::setBinaryArray(v, p.getBinaryArray()); break;
  // A kind without a case leaves the variant as constructed; encode still writes a value under the
  // property's name. Class instances never get here, because encode turns them into nodes first.
  default: break;
  }
  return v;
}

// Without the schema a small value cannot tell a boolean from a small
// integer; it reads as the integer, which loses nothing.
P fromVariant(const OdString& name, const V& v)
{
  P p(name);
  const OdUInt32 f = v.flags();
  // The first flag that matches decides the kind, so the order of the tests counts. A property
  // holding true is stored as the small value 1 and comes back as the 32-bit integer 1; just the
  // separate boolean kind tested next yields a boolean.
  if (f & V::kBool) p.setInt32(v.smallValue());
  else if (f & kDgBinXmlBooleanKind) p.setBool(A::boolean(v));
  else if (f & V::kByte) p.setByte(v.smallValue());
  else if (f & V::kShort) p.setShort(v.shortValue());
  else if (f & V::kInt32) p.setInt32(v.int32Value());
  else if (f & V::kInt64) p.setInt64(v.int64Value());
  else if (f & V::kDouble) p.setDouble(v.doubleValue());
  else if (f & V::kString) p.setString(v.stringValue());
  else if (f & V::kBinary) p.setBinary(v.binaryValue());
  else if (f & V::kPoint) p.setPoint(v.pointValue());
  else if (f & V::kDateTime) p.setDateTime(v.dateTimeValue());
  else if (f & V::kStringArray) p.setStringArray(v.stringArray());
  else if (f & V::kBoolArray) p.setBoolArray(v.boolArray());
  else if (f & V::kByteArray) p.setByteArray(v.byteArray());
  else if (f & V::kShortArray) p.setShortArray(v.shortArray());
  else if (f & V::kInt32Array) p.setInt32Array(v.int32Array());
  else if (f & V::kInt64Array) p.setInt64Array(v.int64Array());
  else if (f & V::kDoubleArray) p.setDoubleArray(v.doubleArray());
  else if (f & V::kDateTimeArray) p.setDateTimeArray(v.dateTimeArray());
  else if (f & V::kPointArray) p.setPointArray(v.pointArray());
  else if (f & V::kBinaryArray) p.setBinaryArray(v.binaryArray());
  // When no flag matched, the property carries its name and no value set here.
  return p;
}

// Item types as the files store them: one binary-XML document each, whose
// root's children are the property values. A nested node (a structure
// value) reads as a value of the class-instance kind without its members.
class BinXmlItemTypeCodec : public OdDgItemTypeXAttributeCodec
{
public:
  bool decode(const std::vector<OdUInt8>& data, OdDgItemTypeXAttributeData& out) const override
  {
    OdDgItemTypeXAttributeFields fields;
    if (!odDgReadItemTypeXAttribute(data, fields))
      return false;
    // Filled apart from the caller's object, which is assigned once everything has been read: a
    // failed parse leaves it untouched, and a success replaces all of its former contents.
    OdDgItemTypeXAttributeData read;
    read.schemaName = fields.schema;
    read.schemaVersion = fields.version;
    read.className = fields.document.getName();
    read.libraryHandle = fields.library;
    // A document without a root is valid and gives an empty property list, the counterpart of what
    // encode stores for no properties.
    if (const OdDgBinXMLNodePtr root = fields.document.getRootNode())
      for (OdUInt32 i = 0; i < root->getChildCount(); ++i)
      {
        const OdDgBinXMLItemPtr child = root->getChild(i);
        if (child->isNode())
        {
          P p(child->getName());
          // Nodes all take this one kind, so a class-instance array written by encode reads back
          // the same way as a single instance.
          p.setClassInstanceKind(false);
          read.properties.push_back(p);
        }
        else
          read.properties.push_back(fromVariant(child->getName(), static_cast<const OdDgBinXMLValue&>(*child).value()));
      }
    out = read;
    return true;
  }

  std::vector<OdUInt8> encode(const OdDgItemTypeXAttributeData& in) const override
  {
    OdDgItemTypeXAttributeFields fields;
    fields.library = in.libraryHandle;
    fields.schema = in.schemaName;
    fields.version = in.schemaVersion;
    fields.document.setName(in.className);
    OdDgBinXMLNode root;
    for (const P& p : in.properties)
    {
      // Both instance kinds become a node that carries the name alone. This test must come before
      // toVariant, which has no case for them.
      if (p.getType() == P::kClassInstance || p.getType() == P::kClassInstanceArray)
        root.addChildClone(OdDgBinXMLNode(p.getName()));
      else
        root.addChildCloneWithArg(OdDgBinXMLValue(p.getName(), toVariant(p)));
    }
    // With no properties the document gets no root at all, rather than an empty one.
    if (root.getChildCount())
      fields.document.setRootNode(root);
    return odDgWriteItemTypeXAttribute(fields);
  }
};

const OdDgItemTypeXAttributeCodec& binXmlCodec()
{
  // Built on the first call and kept until the program ends, so the pointer given to the installer
  // stays valid.
  static const BinXmlItemTypeCodec codec;
  return codec;
}
} // namespace

const OdDgItemTypeXAttributeCodec& odDgBinXmlItemTypeXAttributeCodec()
{
  return binXmlCodec();
}

void odDgInstallBinXmlItemTypeXAttributeCodec()
{
  odDgInstallItemTypeXAttributeCodecIfNone(&binXmlCodec());
}
