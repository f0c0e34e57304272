// XRefImportMode 1: a referenced DGN file becomes a drawing of its own,
// written by a nested import run, and the host drawing attaches it as an
// external reference.
//
// The drawing is written beside the output drawing (the file of the
// drawing the outermost run fills), never beside the referenced file or
// the DGN file being read: the referenced path comes from the input, and a
// name taken from the input must not decide where the run writes, nor may
// the run write into the folders it reads. Without an output file there is
// no place for the drawing, and the caller imports the model as a block. The run also never writes over the referenced file itself, and a
// file of one name is written by one nested run at a time, so that two
// files that show each other end instead of writing each other in turn.
#include <filesystem>
#include <set>

#include "OdAnsiString.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbHostAppServices.h"
#include "OdDbHostAppServicesObject.h"
#include "OdDbSymbolTable.h"
#include "OdError.h"
#include "OdFileStream.h"
#include "OdRxDictionary.h"
#include "OdRxDynamicLinker.h"
#include "OdRxSystemServices.h"
#include "OdVariant.h"
#include "context/DgnImportContext.h"
#include "context/DgnImportScopes.h"
#include "database/DgDatabase.h"
#include "dwg/OdDbDwgWriter.h"
#include "importer/DgnImporter.h"
#include "importer/DgnProperties.h"
#include "lineweights/OdDgnImportLineWeightsMap.h"
#include "module/OdDgnImport.h"
#include "references/DgReferenceAttachment.h"
#include "references/DgnReferenceImport.h"
#include "tables/DgnTableImport.h"
#include "viewflags/OdDgnImportViewFlags.h"

namespace TD_DGN_IMPORT
{
namespace
{
// The drawing version the separate drawings are written in.
constexpr OdDb::DwgVersion kSeparateDrawingVersion = OdDb::DwgVersion(33);

std::filesystem::path asPath(const OdString& s)
{
  return std::filesystem::u8path(OdAnsiString(s, CP_UTF_8).c_str());
}

OdString fromPath(const std::filesystem::path& p)
{
  return OdString(p.u8string().c_str(), CP_UTF_8);
}

// The file of the outermost run's drawing while nested runs write theirs.
OdString& outermostOutput()
{
  static OdString path;
  return path;
}

// The target files of the nested runs in progress.
std::set<OdString>& drawingsBeingWritten()
{
  static std::set<OdString> paths;
  return paths;
}

class DrawingWriteMark
{
public:
  explicit DrawingWriteMark(const OdString& path) : m_path(path)
  {
    m_entered = drawingsBeingWritten().insert(path).second;
  }
  ~DrawingWriteMark()
  {
    if (m_entered)
      drawingsBeingWritten().erase(m_path);
  }
  DrawingWriteMark(const DrawingWriteMark&) = delete;
  DrawingWriteMark& operator=(const DrawingWriteMark&) = delete;
  bool entered() const { return m_entered; }

private:
  OdString m_path;
  bool m_entered = false;
};

OdString leafOf(const OdString& path)
{
  OdString name = path;
  if (name.find(L':') >= 0)
  {
    const int cut = name.reverseFind(L'\\');
    if (cut >= 0)
      name = name.mid(cut + 1);
  }
  int cut = name.reverseFind(L'\\');
  if (cut < 0)
    cut = name.reverseFind(L'/');
  if (cut >= 0)
    name = name.mid(cut + 1);
  return name;
}

// The block name of the drawing: its file name without a four-character
// extension.
OdString drawingBlockBase(const OdString& fileName)
{
  OdString name = leafOf(fileName);
  if (name.getLength() > 4 && name.c_str()[name.getLength() - 4] == L'.')
    name = name.left(name.getLength() - 4);
  return name;
}

OdDbObjectId findDrawingBlock(OdDbDatabase* db, const OdString& fileName)
{
  OdDbSymbolTablePtr blocks = OdDbSymbolTable::cast(db->getBlockTableId().openObject().get());
  if (blocks.isNull())
    return OdDbObjectId();
  for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step())
  {
    OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(it->getRecord().get());
    if (!block.isNull() && block->isFromExternalReference() && block->pathName() == fileName)
      return block->objectId();
  }
  return OdDbObjectId();
}

OdDbObjectId attachDrawing(OdDbDatabase* db, const OdString& fileName)
{
  const OdDbObjectId found = findDrawingBlock(db, fileName);
  if (!found.isNull())
    return found;
  OdDbSymbolTablePtr blocks = OdDbSymbolTable::cast(db->getBlockTableId().openObject(OdDb::kForWrite).get());
  if (blocks.isNull())
    throw OdError(eNotThatKindOfClass);
  const OdString base = drawingBlockBase(fileName);
  OdString name = base;
  for (OdUInt32 k = 1; name.isEmpty() || blocks->has(name); ++k)
    name.format(L"%ls_%u", base.c_str(), k);
  const OdString repaired = repairedSymbolName(name, db);
  OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
  block->setName(repaired.isEmpty() ? name : repaired);
  block->setPathName(fileName);
  return blocks->add(block.get());
}

void put(OdRxDictionary* props, const char* name, const OdVariant& value)
{
  props->putAt(OdString(name), OdRxObjectPtr(OdRxVariant::createObject(value)).get());
}

// The nested importer configured as the current one is, for `path`.
void configureNestedImporter(OdRxDictionary* props, const DgnImporter& current, const OdString& path,
                             OdUInt8 viewIndex)
{
  const DgnProperties& p = current.propertyRecord();
  props->putAt(OdString("Services"), p.services.get());
  put(props, "DgnPath", OdVariant(path));
  props->putAt(OdString("XRefImportMode"), makeUInt8Variant(1).get());
  put(props, "ExplodeTextNodes", OdVariant(p.explodeTextNodes));
  props->putAt(OdString("ImportViewIndex"), makeUInt8Variant(viewIndex).get());
  put(props, "DontImportInvisibleElements", OdVariant(p.dontImportInvisibleElements));
  const struct
  {
    const char* name;
    OdUInt8 value;
  } modes[] = {
    {"3dEllipseImportMode", get3dEllipseImportMode()},
    {"2dEllipseImportMode", get2dEllipseImportMode()},
    {"3dShapeImportMode", get3dShapeImportMode()},
    {"2dShapeImportMode", get2dShapeImportMode()},
    {"3dObjectImportMode", get3dObjectImportMode()},
    {"3dClosedBSplineCurveImportMode", get3dClosedBSplineCurveImportMode()},
    {"2dClosedBSplineCurveImportMode", get2dClosedBSplineCurveImportMode()},
  };
  for (const auto& mode : modes)
    props->putAt(OdString(mode.name), makeUInt8Variant(mode.value).get());
  put(props, "ConvertDgnColorIndicesToTrueColors", OdVariant(getConvertColorIndicesToTrueColors()));
  put(props, "ConvertEmptyDataFieldsToSpaces", OdVariant(getConvertEmptyDataFieldsToSpaces()));
  put(props, "ImportDgTextsAsDbMTexts", OdVariant(getImportDgTextsAsDbMTexts()));
  put(props, "CropXRefExtraClipByExtents", OdVariant(getCropXRefExtraClipByExtents()));
  put(props, "ShowNewXRefLevels", OdVariant(getShowNewXRefLevels()));
  const OdDgnImportLineWeightsMap* weights = dynamic_cast<const OdDgnImportLineWeightsMap*>(p.lineWeightsMap.get());
  OdRxObjectPtr nestedWeights = props->getAt(OdString("LineWeightsMap"));
  if (OdDgnImportLineWeightsMap* target = dynamic_cast<OdDgnImportLineWeightsMap*>(nestedWeights.get()))
    if (weights)
      target->copyFrom(weights);
}

// The current reference attachment and the nested-run mark for the life
// of the nested run, both back afterwards also when it throws.
class NestedRunScope
{
public:
  explicit NestedRunScope(const OdDgElementId& attachment)
    : m_savedAttachment(getCurrentXRefAttachment()), m_savedNested(isNestedDrawingImport())
  {
    setCurrentXRefAttachment(attachment);
    setNestedDrawingImport(true);
  }
  ~NestedRunScope()
  {
    setNestedDrawingImport(m_savedNested);
    setCurrentXRefAttachment(m_savedAttachment);
  }
  NestedRunScope(const NestedRunScope&) = delete;
  NestedRunScope& operator=(const NestedRunScope&) = delete;

private:
  OdDgElementId m_savedAttachment;
  bool m_savedNested;
};

bool writeDrawing(OdDbDatabase* drawing, const OdString& fileName)
{
  OdRxSystemServices* system = odrxSystemServices();
  if (!system)
    return false;
  if (!OdDbHostAppServices::dwgWriter())
    odDbInstallDwgWriter();
  OdStreamBufPtr file = system->createFile(fileName, OdFileMode::kFileRead | OdFileMode::kFileWrite,
                                           OdFileMode::kShareDenyNo, OdFileMode::kCreateAlways);
  if (file.isNull())
    return false;
  drawing->writeFile(file.get(), OdDb::kDwg, kSeparateDrawingVersion, false, 16);
  return true;
}
} // namespace

OdString referencedDrawingPath(const OdString& referencedPath, const OdString& outputPath)
{
  if (referencedPath.getLength() <= 3 || outputPath.isEmpty())
    return OdString();
  const OdString leaf = leafOf(referencedPath);
  if (leaf.getLength() <= 3)
    return OdString();
  const OdString name = leaf.left(leaf.getLength() - 4) + L".dwg";
  return fromPath(asPath(outputPath).parent_path() / asPath(name));
}

OdString separateDrawingPath(const OdDbDatabase* db, const OdDgDatabase* referenced)
{
  if (!db || !referenced)
    return OdString();
  // A nested run's drawing is new and has no file: its references go
  // beside the outermost run's output.
  OdString& outermost = outermostOutput();
  if (drawingsBeingWritten().empty())
    outermost = db->getFilename();
  const OdString path = referencedDrawingPath(referenced->getFilename(), outermost);
  // A referenced file named as the output would attach the output to
  // itself, and the output written last would replace the drawing.
  if (!path.isEmpty() && canonicalFilePath(path) == canonicalFilePath(outermost))
    return OdString();
  return path;
}

OdDbObjectId importReferencedDrawing(OdDbDatabase* db, OdDgReferenceAttachmentHeader* attachment,
                                     OdDgDatabase* referenced, OdUInt8 viewIndex)
{
  DgnImporter* importer = currentImporter();
  if (!db || !attachment || !referenced || !importer)
    return OdDbObjectId();
  const DgnProperties& p = importer->propertyRecord();
  OdDbHostAppServicesObject* servicesObject = dynamic_cast<OdDbHostAppServicesObject*>(p.services.get());
  OdDbHostAppServices* services = servicesObject ? servicesObject->services() : nullptr;
  const OdString fileName = separateDrawingPath(db, referenced);
  if (fileName.isEmpty())
    return OdDbObjectId();

  const OdString found = services ? services->findFile(fileName) : OdString();
  if (!found.isEmpty())
    return attachDrawing(db, found);

  const OdString target = canonicalFilePath(fileName);
  if (target == canonicalFilePath(referenced->getFilename()))
    return OdDbObjectId();
  DrawingWriteMark mark(target);
  if (!mark.entered())
    return OdDbObjectId();

  // The load taken for the nested importer is given back after the
  // importer and what it made are let go (declared first, ends last).
  struct ModuleLoad
  {
    OdRxModulePtr module = odrxDynamicLinker()->loadModule(kOdDgnImportModuleName);
    ~ModuleLoad()
    {
      if (!module.isNull())
      {
        module.release();
        odrxDynamicLinker()->unloadModule(kOdDgnImportModuleName);
      }
    }
  } load;
  OdDgnImportModulePtr module = OdDgnImportModule::cast(load.module.get());
  if (module.isNull())
    return OdDbObjectId();
  OdDgnImportPtr nested = module->create();
  OdRxDictionaryPtr props = nested->properties();
  configureNestedImporter(props.get(), *importer, referenced->getFilename(), viewIndex);
  OdUInt8 result = 1;
  {
    NestedRunScope scope(attachment->elementId());
    result = nested->import();
  }
  if (result != 0)
    return OdDbObjectId();
  OdDbDatabasePtr drawing = OdDbDatabase::cast(props->getAt(OdString("Database")).get());
  if (drawing.isNull())
    return OdDbObjectId();
  if (!writeDrawing(drawing.get(), fileName))
    return OdDbObjectId();
  return attachDrawing(db, fileName);
}
} // namespace TD_DGN_IMPORT
