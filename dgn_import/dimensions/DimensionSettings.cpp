// Everything of a DGN dimension that is not geometry, carried onto a
// drawing dimension as per-dimension variable overrides: centre mark and
// arc symbol, angle and length formats, units and their labels, tolerance,
// text direction, fit and movement, text style, colour and place, witness
// and dimension line symbology, and the terminators; with the text
// override built from the point texts and the text items.

#include "DgnDimensionImport.h"

#include <charconv>
#include <cmath>
#include <string>

#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdError.h"
#include "context/DgnImportContext.h"
#include "database/DgDatabase.h"
#include "dimensions/DgDimMeasure.h"
#include "dimensions/DgDimOptions.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionExportPE.h"
#include "dimensions/DgDimensionRecord.h"
#include "dimensions/DgDimensionTextItem.h"
#include "dimensions/DgDimensionValues.h"
#include "elements/DgUnitDefinition.h"
#include "lineweights/OdDgnImportLineWeightsMap.h"
#include "support/DgnImportSupport.h"
#include "symbology/DgnElementSymbology.h"
#include "viewflags/OdDgnImportViewFlags.h"

namespace TD_DGN_IMPORT
{
namespace
{
// Converts a single segment of a DGN dimension per call: importDimensionSettings reads the format,
// geometry and option records and sets the matching variables on the drawing dimension inside one
// override batch. Units are worked out early because the length factors, the text templates and
// the alternate units are built from them, and the text direction found midway feeds the placement
// arithmetic after it. The override text comes from buildDimensionTextOverride, which passes the
// segment's items in order through formatDimensionTextItem. Those calls share one
// DimensionTextItemState, so an item writes colour or height codes where it differs from what the
// items before it left in force.
constexpr double kPi = 3.14159265358979323846;

bool nearZero(double v)
{
  // The tolerance is absolute, not relative to the size of the value. A NaN compares false here
  // and so does not count as zero, which is why divisor tests for finite values separately.
  return std::fabs(v) <= 1e-10;
}

// A divisor read from the file: one within 1e-10 of 0 counts as 1, so that
// a damaged unit or text size gives a finite factor.
double divisor(double v)
{
  return nearZero(v) || !std::isfinite(v) ? 1.0 : v;
}

bool bit(OdUInt32 word, int n)
{
  return ((word >> n) & 1u) != 0;
}

// The size of a unit relative to its base.
struct Unit
{
  double numerator = 1.0;
  double denominator = 1.0;
  OdString label;
  // A unit that goes 1000 to the base has numerator 1000 and denominator 1, hence size 1 / 1000 =
  // 0.001. Larger units have larger sizes, so dividing one size by another tells how many of the
  // second make up the first.
  double size() const { return denominator / divisor(numerator); }
};

Unit unitOf(const UnitDefinition& u)
{
  return Unit{u.numerator, u.denominator, u.label};
}

Unit unitOf(const OdDgDimUnitDefinition& u)
{
  return Unit{u.numerator, u.denominator, u.label};
}

// The model a dimension belongs to: the first owner that is a model, else
// the database's active model.
OdDgModelPtr modelOf(const OdDgElement* element)
{
  OdDgElementId owner = element->ownerId();
  // The limit of 64 steps ends the walk even if damaged owner links form a loop; the active model
  // is then used as if no owner had been a model.
  for (int depth = 0; !owner.isNull() && depth < 64; ++depth)
  {
    const OdDgElementPtr opened = owner.openObject();
    if (opened.isNull())
      break;
    if (OdDgModel* model = dynamic_cast<OdDgModel*>(opened.get()))
      return OdDgModelPtr(model);
    owner = opened->ownerId();
  }
  OdDgDatabase* dgn = element->database();
  if (!dgn)
    return OdDgModelPtr();
  const OdDgElementId active = dgn->getActiveModelId();
  const OdDgElementPtr opened = active.isNull() ? OdDgElementPtr() : active.openObject();
  // The result is null when there is no active model or the opened element is not a model, so
  // callers must test it.
  return OdDgModelPtr(dynamic_cast<OdDgModel*>(opened.get()));
}

// An option the dimension does not carry gives null and means "not set"; an option of another
// class than the one asked for throws. Callers therefore need just a null test.
template <class T> const T* optionAs(const OdSmartPtr<OdDgDimOption>& option)
{
  if (option.isNull())
    return nullptr;
  const T* typed = dynamic_cast<const T*>(option.get());
  if (!typed)
    throw OdError(eNotThatKindOfClass);
  return typed;
}

OdString charText(OdInt32 code)
{
  // Code 0 means no character and gives an empty string, so an unset prefix or suffix adds nothing
  // to a template. Codes above 0xFFFF do not fit the single wchar_t used below.
  if (code <= 0 || code > 0xFFFF)
    return OdString();
  const wchar_t s[2] = {wchar_t(code), 0};
  return OdString(s);
}

OdString replaced(const OdString& text, const wchar_t* what, const OdString& with)
{
  OdString out = text;
  out.replace(what, with.c_str());
  return out;
}

// Where two lines in space meet: false for parallel lines and lines that
// pass each other.
bool intersect(const OdGePoint3d& p1, const OdGeVector3d& d1, const OdGePoint3d& p2, const OdGeVector3d& d2,
               OdGePoint3d& at)
{
  const OdGeVector3d cross = d1.crossProduct(d2);
  // This is the squared length of the cross product, so for unit directions it is the squared sine
  // of the angle between them. A zero direction ends here too, which keeps the divisions below
  // away from zero.
  const double c2 = cross.lengthSqrd();
  if (c2 <= 1e-20)
    return false;
  // Solves for the distance along the first line. With p1 (0,0), d1 (0,1), p2 (3,5), d2 (1,0) the
  // cross product is -1 along z, s becomes 5 and x is (0,5).
  const double s = (p2 - p1).crossProduct(d2).dotProduct(cross) / c2;
  const OdGePoint3d x = p1 + d1 * s;
  const double t = (x - p2).dotProduct(d2) / d2.lengthSqrd();
  // In space the lines may miss each other, so the nearest point on the second line is compared
  // with x. The tolerance grows with the distance between the start points once that exceeds 1, as
  // rounding does for large coordinates.
  if ((p2 + d2 * t - x).length() > 1e-10 * std::max(1.0, (p2 - p1).length()))
    return false;
  at = x;
  return true;
}

// A DGN colour, weight and line style, replaced by the level's where the
// view shows level symbology.
struct Symbology
{
  OdUInt32 color = 0;
  OdInt32 weight = 0;
  OdUInt32 lineStyle = 0;
  bool styleFromLevel = false;
};

void applyLevel(const OdDgGraphicsElement* element, Symbology& s)
{
  // Without level symbology in the view the values collected by the caller stay as they are.
  if (!OdDgnImportViewFlags::getCurrent().getLevelSymbology())
    return;
  applyLevelOverrideSymbology(mapLevelId(element->getLevelId()), s.color, s.weight, s.lineStyle, s.styleFromLevel);
}

OdDbObjectId linetypeOf(const OdDgGraphicsElement* element, const Symbology& s, OdDbDatabase* database)
{
  const OdDgDatabase* dgn = element->database();
  // A line style number has meaning within one database. When the style came from the level, it is
  // looked up in the database that holds the mapped level, which can differ from the dimension's
  // own.
  if (s.styleFromLevel)
  {
    const OdDgElementId level = mapLevelId(element->getLevelId());
    const OdDgElementPtr opened = level.isNull() ? OdDgElementPtr() : level.openObject();
    if (!opened.isNull() && opened->database())
      dgn = opened->database();
  }
  OdDbObjectId linetype;
  getLinetypeForLineStyle(database, dgn, s.lineStyle, linetype);
  return linetype;
}

// The height change of multi-line text, \H<factor>x; with six decimals and
// a point whatever the locale.
OdString heightCode(double factor)
{
  char buf[64];
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, factor, std::chars_format::fixed, 6);
  // std::to_chars writes no terminating zero, so the string is built from the range it reports. A
  // factor of 2 gives \H2.000000x;
  return OdString(L"\\H") + OdString(std::string(buf, r.ptr).c_str()) + OdString(L"x;");
}
} // namespace

// Either dimension pointer being null throws eNullObjectPointer before anything is set. Of the two
// points, firstPoint supplies nothing but its witness line flag; secondPoint also gives the
// justification, the alternate symbology switch and the override texts. The line ends, linePoint
// and lineDirection serve text placement alone and do not change the dimension line. Steps depend
// on earlier ones: dual, the units, the text direction, the movement mode and the text colour are
// all read again further down.
void importDimensionSettings(OdDgDimension* dgDimension, const OdGeVector3d& normal, OdUInt32 segment,
                             const OdDgDimPoint& firstPoint, const OdDgDimPoint& secondPoint,
                             const OdGePoint3d& lineEndA, const OdGePoint3d& lineEndB, const OdGePoint3d& linePoint,
                             const OdGeVector3d& lineDirection, bool firstSegment, bool lastSegment, bool linearKind,
                             bool noTextTemplates, OdDbDimension* dbDimension, OdDbDatabase* database,
                             int defaultTextMove, bool ordinateKind, bool noAlternateWitnessSymbology)
{
  if (!dgDimension || !dbDimension)
    throw OdError(eNullObjectPointer);
  // 1. The export extension, text attributes, format and geometry.
  OdSmartPtr<OdDgDimensionExportPE> pe(dgDimension->isA()->getX(OdDgDimensionExportPE::desc()));
  if (pe.isNull())
    throw OdError(eNotThatKindOfClass);
  OdDgDimTextAttributes attributes;
  dgDimension->getDimTextAttributes(attributes);
  OdDgDimTextFormatData format;
  dgDimension->getDimTextFormat(format);
  OdDgDimGeometrySettings geometry;
  dgDimension->getDimGeometry(geometry);
  const OdUInt32 flags = dgDimension->getFlagWord();
  const OdUInt32 formatFlags = format.getFlags();
  OdDbDimension* d = dbDimension;
  // Dozens of overrides follow: read and written once, not once each.
  OdDbDimension::OverrideBatch batch(d);

  // 2. Centre mark and arc symbol.
  d->setDimcen(pe->getCenterMarkFlag(dgDimension) ? geometry.getCenterMarkSize() : 0.0);
  d->setDimarcsym(pe->getArcSymbolFlag(dgDimension) ? 0 : 2);

  // 3. Angles.
  if (!linearKind)
  {
    // Accuracy values up to 7 are taken as a number of decimals; larger ones fall back to 4.
    const OdUInt32 accuracy = format.getPrimaryAccuracy();
    d->setDimadec(accuracy <= 7 ? int(accuracy) : 4);
    // The tests run in order of precedence: radians (3), then gradians (2), then degrees, minutes
    // and seconds (1), and decimal degrees (0) when no bit is set.
    d->setDimaunit(bit(formatFlags, 25) ? 3 : bit(flags, 28) ? 2 : bit(formatFlags, 1) ? 1 : 0);
    // DIMAZIN adds 1 to drop leading and 2 to drop trailing zeros, while the DGN bits say that
    // zeros are shown, so the sense is inverted.
    d->setDimazin((bit(flags, 3) ? 0 : 1) + (bit(flags, 4) ? 0 : 2));
  }

  // 4. Witness lines.
  d->setDimse1(firstPoint.getNoWitnessLine());
  d->setDimse2(secondPoint.getNoWitnessLine());

  // 5. Dual units and zero suppression.
  const OdDgDimOptionUnits* secondaryUnits =
      optionAs<OdDgDimOptionUnits>(dgDimension->getOption(OdDgDimOption::kSecondaryUnits));
  const OdDgDimOptionUnits* primaryUnits =
      optionAs<OdDgDimOptionUnits>(dgDimension->getOption(OdDgDimOption::kPrimaryUnits));
  // Secondary units need both the option and the flag. The later use of secondaryUnits without a
  // null test relies on this.
  const bool dual = secondaryUnits && bit(flags, 6);
  const bool leading = bit(flags, 3), trailing = bit(flags, 4);
  // DIMZIN 4 drops leading and 8 drops trailing zeros. For one half at three decimals: both bits
  // set gives 0.500, trailing alone .500, leading alone 0.5, neither .5.
  const int zin = leading && trailing ? 0 : trailing ? 4 : leading ? 8 : 12;

  // 6. Units.
  const OdDgModelPtr model = modelOf(dgDimension);
  // Without a model these stay at 1 to 1 with empty labels, so the ratios below come out as 1
  // unless the dimension brings its own units.
  Unit master, P, S;
  double uorFactor = 1.0;
  if (!model.isNull())
  {
    master = unitOf(model->getMasterUnit());
    P = master;
    S = unitOf(model->getSubUnit());
    uorFactor = model->convertUORsToWorkingUnits(1.0);
  }
  // The dimension's own units replace P and S but not master, because the measured length is still
  // converted through the model's master unit.
  if (primaryUnits)
  {
    OdDgDimUnitDefinition u;
    primaryUnits->getMasterUnit(u);
    P = unitOf(u);
    primaryUnits->getSubUnit(u);
    S = unitOf(u);
  }
  // The drawing keeps the DGN coordinates in the model's working units,
  // which for a file's model are its resolution units: the length factor
  // also takes them to master units, so that the measured length times
  // DIMLFAC reads what the DGN text shows.
  const double scale = dgDimension->getScaleFactor() * workingToMasterUnits(model.get());
  // With a master unit of size 1 and a primary unit of size 0.001, a scale of 1 gives 1 / 0.001 =
  // 1000: one master unit reads as 1000.
  const double lfac = scale * master.size() / divisor(P.size());
  // The number of sub units in one primary unit, used by the drawing for distances below one
  // primary unit.
  const double mzf = P.size() / divisor(S.size());

  // 7. Primary text templates.
  const OdString prefixSymbol = getDimSymbolPrefix(pe->getPrefixSign(dgDimension));
  const OdString suffixSymbol = getDimSymbolPrefix(pe->getSuffixSign(dgDimension));
  const bool labels = bit(formatFlags, 6);
  const OdString pLabel = labels ? P.label : OdString(), sLabel = labels ? S.label : OdString();
  const OdDgDimOptionPrefixSuffix* affixes =
      optionAs<OdDgDimOptionPrefixSuffix>(dgDimension->getOption(OdDgDimOption::kPrefixSuffix));
  OdString prefix, suffix;
  if (affixes)
  {
    // With dual units the primary value takes characters 3 and 4 and the secondary value
    // characters 5 and 6; a single value takes 1 and 2.
    prefix = charText(affixes->getChar(dual ? 3 : 1));
    suffix = charText(affixes->getChar(dual ? 4 : 2));
  }
  // The <> marks where the measured value goes. With prefix code 40, suffix code 41, the label mm
  // and no symbols the template is (<>mm).
  OdString post = prefixSymbol + prefix + OdString(L"<>") + pLabel + suffix + suffixSymbol;
  // The template for values in sub units holds just what follows the number; the front part of
  // DIMPOST is not repeated here.
  OdString mzs = sLabel + suffix + suffixSymbol;
  if (dual)
  {
    // \X splits the text at the dimension line: what precedes it stands above, what follows below.
    // The alternate value thus lands under the line, and \L placed after the split underlines that
    // part.
    post += OdString(L"\\X");
    mzs += OdString(L"\\X");
    if (bit(flags, 18))
    {
      post += OdString(L"\\L");
      mzs += OdString(L"\\L");
    }
  }
  if (noTextTemplates)
    post = mzs = OdString();

  // 8. Primary format.
  OdUInt32 unitFormat = 2, decimals = 0;
  convertDimAccuracy(format.getPrimaryAccuracy(), unitFormat, decimals);
  d->setDimlfac(lfac);
  d->setDimmzf(mzf);
  d->setDimrnd(0.0);
  d->setDimdec(int(decimals));
  d->setDimlunit(int(unitFormat));
  // The values are character codes: 44 is a comma, 46 a point.
  d->setDimdsep(bit(formatFlags, 8) ? 44 : 46);
  d->setDimzin(zin);
  d->setDimpost(post);
  d->setDimmzs(mzs);
  d->setDimalt(dual);

  // 9. Secondary units.
  if (dual)
  {
    // As with DIMZIN, 4 drops leading and 8 drops trailing zeros, here from the two bits of the
    // secondary value.
    d->setDimaltz((bit(flags, 23) ? 0 : 4) + (bit(flags, 24) ? 0 : 8));
    OdDgDimUnitDefinition u;
    secondaryUnits->getMasterUnit(u);
    const Unit P2 = unitOf(u);
    secondaryUnits->getSubUnit(u);
    const Unit S2 = unitOf(u);
    const bool altLabels = bit(formatFlags, 21);
    OdString altPrefix, altSuffix;
    if (affixes)
    {
      altPrefix = charText(affixes->getChar(5));
      altSuffix = charText(affixes->getChar(6));
    }
    OdUInt32 altFormat = 2, altDecimals = 0;
    convertDimAccuracy(format.getSecondaryAccuracy(), altFormat, altDecimals);
    // The alternate units know fractions only in their own form.
    if (altFormat == 5)
      altFormat = 7;
    // The same conversion as for the primary value, but into the secondary master unit. It starts
    // from the drawing length, not from the primary reading, so scale and master appear again.
    d->setDimaltf(scale * master.size() / divisor(P2.size()));
    d->setDimaltmzf(P2.size() / divisor(S2.size()));
    d->setDimaltrnd(0.0);
    d->setDimaltd(int(altDecimals));
    d->setDimaltu(int(altFormat));
    d->setDimapost(altPrefix + OdString(L"[]") + (altLabels ? P2.label : OdString()) + altSuffix);
    d->setDimaltmzs((altLabels ? S2.label : OdString()) + altSuffix);
  }

  // 10. Fractions.
  d->setDimfrac(bit(flags, 20) ? 2 - int(attributes.getTextCodeA()) : 2);

  // 11. Tolerance.
  const OdDgDimOptionTolerance* tolerance =
      optionAs<OdDgDimOptionTolerance>(dgDimension->getOption(OdDgDimOption::kTolerance));
  // A tolerance text of no height or width counts as no tolerance, even with the flag set.
  const bool tol = tolerance && bit(flags, 7) && !nearZero(tolerance->getTextHeight()) &&
                   !nearZero(tolerance->getTextWidth());
  d->setDimtol(tol);
  if (tol)
  {
    d->setDimlim(bit(flags, 8));
    double lower = tolerance->getLowerValue();
    const double upper = tolerance->getUpperValue();
    // Equal values shown stacked stay two values in the drawing.
    if (std::fabs(lower - upper) <= 1e-10 && tolerance->getStackEqualFlag())
      lower -= 1e-9;
    d->setDimtm(lower);
    d->setDimtp(upper);
    // The justification field comes unshifted (2, 4, 6): bottom, middle
    // and top of the value's text.
    const OdUInt32 justification = (tolerance->getFlags() & 6u) >> 1;
    // After the shift 1, 2 and 3 become DIMTOLJ 0, 1 and 2; an unset field becomes 1, the middle.
    d->setDimtolj(justification == 0 ? 1 : int(justification) - 1);
    const double height = attributes.getHeight();
    // DIMTFAC is a ratio to the main text: a tolerance height of 1.5 with text of 3 gives 0.5.
    // Text without height leaves the ratio at 1.
    d->setDimtfac(!nearZero(tolerance->getTextHeight()) && !nearZero(height) ? tolerance->getTextHeight() / height
                                                                              : 1.0);
    int accuracy = int(format.getPrimaryAccuracy());
    dgDimension->getInfoValue1(accuracy);
    OdUInt32 tf = 2, tdec = 0;
    convertDimAccuracy(OdUInt32(accuracy), tf, tdec);
    d->setDimtdec(int(tdec));
    dgDimension->getInfoValue2(accuracy);
    convertDimAccuracy(OdUInt32(accuracy), tf, tdec);
    d->setDimalttd(int(tdec));
    // Tolerance values lose their trailing zeros, whatever the flags of the main value say.
    d->setDimtzin(8);
  }

  // 12. Direction of the text.
  OdGeVector3d axis = normal;
  // A zero normal cannot serve as a rotation axis, so Z is used.
  if (axis.isZeroLength())
    axis = OdGeVector3d::kZAxis;
  const OdGeVector3d D = getDimTextDirection(dgDimension, segment);
  OdGeVector3d N = D;
  // N is the text's up direction: the reading direction turned a quarter counterclockwise about
  // the normal. Placement below moves T along D for widths and along N for heights.
  N.rotateBy(kPi / 2.0, axis);
  d->setDimtofl(bit(flags, 0));
  d->setDimsoxd(true);

  // 13. Arrows and fit.
  const OdUInt32 orientation = dgDimension->getTerminatorMode();
  const bool flipped = orientation == 1 || orientation == 3;
  d->setArrowFirstIsFlipped(flipped);
  d->setArrowSecondIsFlipped(flipped);
  // Best fit is the starting value; the codes below that do not set DIMATFIT keep it.
  d->setDimatfit(3);
  switch (dgDimension->getInfoCode1())
  {
  case 0:
    d->setDimatfit(1);
    break;
  case 1:
  case 3:
    // These codes force both arrows outward, whatever the terminator mode gave above, so they must
    // come after it.
    d->setArrowFirstIsFlipped(true);
    d->setArrowSecondIsFlipped(true);
    break;
  case 4:
    // DIMSOXD, switched on above, acts only while DIMTIX is on, so this is the case in which
    // arrows without room are left out.
    d->setDimtix(true);
    break;
  case 5:
    d->setDimatfit(2);
    break;
  case 6:
    d->setDimatfit(0);
    break;
  case 7:
    d->setDimatfit(3);
    break;
  default:
    break;
  }

  // 14. Text movement.
  const OdDgDimOptionOffset* offset = optionAs<OdDgDimOptionOffset>(dgDimension->getOption(OdDgDimOption::kOffset));
  // DIMTMOVE 1 draws a leader to moved text, 2 lets the text move freely without one. Without the
  // offset option the caller's default applies.
  const int move = offset ? (offset->getBits4to7() == 0 ? 2 : 1) : defaultTextMove;
  d->setDimtmove(move);

  // 15. Text style and size.
  const double textHeight = std::fabs(attributes.getHeight());
  d->setDimtxsty(getDimensionTextStyle(dgDimension, database));
  d->setDimtfill(0);
  d->setDimtxt(textHeight);
  d->setDimtxtdirection(false);

  // 16. Text colour.
  Symbology text;
  text.color = attributes.getUseColor() ? attributes.getColor() : dgDimension->getColorIndex();
  // The level is applied after the choice of own or element colour, so a level override has the
  // last word.
  applyLevel(dgDimension, text);
  OdCmColor textColor;
  convertDgnColor(dgDimension->database(), textColor, text.color);
  d->setDimclrt(textColor.entityColor());

  // 17. Orientation.
  const bool horizontal = bit(flags, 10);
  d->setDimtih(horizontal && !ordinateKind);
  d->setDimtoh(horizontal && !ordinateKind);

  // 18. Gap, lift and vertical place.
  const double lift = geometry.getTextLift();
  // A negative DIMGAP makes the drawing frame the text. Either box flag triggers it, with half the
  // margin: a margin of 2 gives -1.
  d->setDimgap(bit(flags, 1) || bit(flags, 2) ? -0.5 * geometry.getTextMargin() : geometry.getTextMargin());
  d->setDimtvp(lift);
  const OdUInt32 location = pe->getTextLocation(dgDimension);
  d->setDimtad(int(location));
  // Horizontal text on a dimension that is not linear is treated as centred for the placement
  // below, though DIMTAD keeps the DGN location.
  const OdUInt32 L = !linearKind && horizontal ? 0 : location;
  d->setDimjust(0);

  // 19. Text position.
  const double width = getDimTextLength(dgDimension, segment, 0);
  const double height = getDimTextHeight(dgDimension, segment, 0);
  OdGePoint3d T = getDimTextOrigin(dgDimension, segment);
  // Moves T from the start of the text to its middle. Linear dimensions with a leader keep the
  // start point here.
  if (!linearKind || move != 1)
    T += D * (0.5 * width);
  // Shifts the text relative to the dimension line, for text placed off the line and neither
  // freely movable nor ordinate. X is where a line through T along the text's up direction meets
  // the dimension line; if they do not meet, or T is already on it, T stays.
  if (L != 0 && move != 2 && !ordinateKind)
  {
    OdGePoint3d X;
    if (!N.isZeroLength() && !lineDirection.isZeroLength() && intersect(T, N, linePoint, lineDirection, X) &&
        (X - T).length() > 1e-10)
    {
      const OdGeVector3d V = (X - T).normal();
      // V points from the text to the line. If the line lies on the up side, the text height
      // counts as well: with lift 1 and height 2, T moves 3 towards the line, otherwise 1.
      T += V * (V.angleTo(N) < kPi / 2.0 ? lift + height : lift);
      if (move == 1)
      {
        // U runs along the dimension line out through the end nearer to X; equal distances choose
        // A. Text reading against that direction is shifted by its full width.
        const OdGeVector3d U = (X - lineEndB).length() >= (X - lineEndA).length() ? lineEndA - lineEndB
                                                                                   : lineEndB - lineEndA;
        // The length test comes first because a zero vector has no direction to normalise when
        // both line ends coincide.
        if (U.length() > 1e-10 && D.angleTo(U.normal()) > kPi / 2.0)
          T += D * width;
      }
    }
  }
  if (move == 2 || ordinateKind)
    T += N * (0.5 * height);
  if (move != 0 && !linearKind && !dual && !horizontal)
    T += N * (0.5 * height);

  // 20. Justification.
  const OdUInt32 J = secondPoint.getJustification();
  // Justification 0 keeps the computed point as a user-set position; the others leave placing to
  // the drawing, guided by DIMJUST. The point is stored in both cases.
  if (J == 0)
    d->useSetTextPosition();
  else
    d->useDefaultTextPosition();
  d->setTextPosition(T);
  if (J == 1)
    d->setDimjust(1);
  else if (J == 4)
    d->setDimjust(2);
  else if (J == 2 || J == 3)
  {
    const bool own = getDimTextFlag(dgDimension, segment);
    // Text with its own flag stays centred. Otherwise linear dimensions turn 2 into 1 and 3 into
    // 0, and the other kinds do the reverse.
    d->setDimjust(own ? 0 : (J == 2 ? (linearKind ? 1 : 0) : (linearKind ? 0 : 1)));
  }

  // 21. Text override.
  d->setDimensionText(buildDimensionTextOverride(secondPoint, dgDimension, segment == 0 ? 0 : segment - 1,
                                                 textColor, attributes.getFontEntryId(), textHeight,
                                                 uorFactor));

  // 22. Witness lines.
  d->setDimexe(std::fabs(geometry.getWitnessLineExtension()));
  d->setDimexo(std::fabs(geometry.getWitnessLineOffset()));
  d->setDimsd1(false);
  d->setDimsd2(false);

  // 23. Symbology.
  Symbology line;
  line.color = dgDimension->getColorIndex();
  line.weight = dgDimension->getLineWeight();
  line.lineStyle = OdUInt32(dgDimension->getLineStyleEntryId());
  // Copied before the level is applied, so that the alternate values are weighed against the plain
  // element values and the level then overrides both sets alike.
  Symbology witness = line;
  if (secondPoint.getUseAltSymbology() && !noAlternateWitnessSymbology)
  {
    witness.color = dgDimension->getExtensionLineColor();
    witness.weight = dgDimension->getExtensionLineWeight();
    witness.lineStyle = dgDimension->getExtensionLineStyle();
  }
  applyLevel(dgDimension, line);
  applyLevel(dgDimension, witness);
  OdCmColor color;
  convertDgnColor(dgDimension->database(), color, witness.color);
  d->setDimclre(color.entityColor());
  d->setDimlwe(convertLineWeight(witness.weight));
  const OdDbObjectId witnessType = linetypeOf(dgDimension, witness, database);
  d->setDimltex1(witnessType);
  // DGN gives one style for both witness lines, so the same linetype goes to each.
  d->setDimltex2(witnessType);
  convertDgnColor(dgDimension->database(), color, line.color);
  d->setDimclrd(color.entityColor());
  d->setDimlwd(convertLineWeight(line.weight));
  d->setDimltype(linetypeOf(dgDimension, line, database));

  // 24. Terminators.
  OdUInt32 firstEnd = 0, secondEnd = 0;
  getDimTerminators(dgDimension, firstSegment, !lastSegment, firstEnd, secondEnd);
  OdUInt32 arrowHead = dgDimension->getArrowheadType();
  // Head type 3 is handled as type 1. getTerminatorArrowBlock gives kinds beyond 2 the open arrow,
  // so without this the head would lose its closed blank shape.
  if (arrowHead == 3)
    arrowHead = 1;
  // Each end gets its own copy of the size because getTerminatorArrowBlock changes it through the
  // reference, for instance to 0.7 of it for an origin circle.
  double size1 = std::max(geometry.getTerminatorWidth(), geometry.getTerminatorHeight()), size2 = size1;
  const OdDbObjectId block1 = getTerminatorArrowBlock(firstEnd, arrowHead, dgDimension, database, size1, uorFactor);
  const OdDbObjectId block2 = getTerminatorArrowBlock(secondEnd, arrowHead, dgDimension, database, size2, uorFactor);
  // The two blocks are used separately only while DIMSAH is on.
  d->setDimsah(true);
  d->setDimblk1(block1);
  d->setDimblk2(block2);
  // A dimension has one arrow size for both ends, so the larger wins: 2 for an arrow and 1.4 for
  // an origin circle gives 2.
  d->setDimasz(std::max(size1, size2));
  // Any other value would draw oblique ticks in place of the arrow blocks.
  d->setDimtsz(0.0);
  // Closes the batch after the last setter; further overrides belong above this line.
  batch.end();
}

// Combines point texts and text items into one string. An empty result means no override, so the
// drawing shows the measured value. A null dimension is allowed and gives the point texts alone.
OdString buildDimensionTextOverride(const OdDgDimPoint& point, const OdDgDimension* dgDimension,
                                    OdUInt32 segmentIndex, const OdCmColor& textColor, OdUInt32 fontEntryId,
                                    double textHeight, double uorFactor)
{
  OdString R;
  // A star in DGN text stands for the measured value, which the drawing writes as <>.
  if (point.getPrimaryTextFlag())
    R = replaced(point.getPrimaryText(), L"*", OdString(L"<>"));
  if (point.getSecondaryTextFlag())
  {
    // The secondary text goes below the line: primary * with secondary ref gives <>\Xref. If the
    // primary text has no value mark, a star in the secondary one supplies it: 5 and * give 5\X<>.
    R += OdString(L"\\X") + point.getSecondaryText();
    if (R.find(L"<>") < 0)
      R = replaced(R, L"*", OdString(L"<>"));
  }
  if (!dgDimension)
    return R;
  OdString I;
  const EDimension record = dgDimension->dimensionRecord();
  DimensionTextItemState state;
  bool first = true;
  for (std::size_t i = 0, n = record.getTextItemCount(segmentIndex); i < n; ++i)
  {
    const OdSmartPtr<OdDgDimensionTextItemLinkageImpl> item = record.getTextItem(segmentIndex, i);
    if (item.isNull())
      continue;
    I += formatDimensionTextItem(item.get(), textColor, fontEntryId, dgDimension->database(), state, textHeight,
                                 uorFactor, first);
    // Cleared after the first item that exists, not at index 0, so a null item in front does not
    // skip the resetting of the state.
    first = false;
  }
  const bool underline = dgDimension->getFlagBit18();
  if (!I.isEmpty())
  {
    // The items form the frame and the point text fills their star: \C1;* with point text <>
    // becomes \C1;<>. Items without a star replace the point text entirely.
    R = replaced(I, L"*", R);
    if (underline)
      R = OdString(L"\\L") + R;
  }
  else if (underline)
  {
    // Underlined point texts are underlined as the text items are; without
    // any text the value alone is.
    R = R.isEmpty() ? OdString(L"\\L<>") : OdString(L"\\L") + R;
  }
  return R;
}

// Returns the item's text preceded by the codes needed to change from the state left by earlier
// items, and updates that state. The first call must pass first as true, which loads the
// dimension's own text settings as the starting point.
OdString formatDimensionTextItem(const OdDgDimensionTextItemLinkage* item, const OdCmColor& textColor,
                                 OdUInt32 fontEntryId, OdDgDatabase* database, DimensionTextItemState& state,
                                 double textHeight, double uorFactor, bool first)
{
  const OdDgDimensionTextItemLinkageImpl* linkage = dynamic_cast<const OdDgDimensionTextItemLinkageImpl*>(item);
  if (!linkage)
    throw OdError(eNotThatKindOfClass);
  // Fields of the item's attribute block: 4 italic, 18 bold, 24 own
  // colour, 57 the colour, 58 the end of a line.
  const bool italic = linkage->getBlockField(4) != 0, bold = linkage->getBlockField(18) != 0;
  const bool ownColor = linkage->getBlockField(24) != 0;
  const bool lineEnd = linkage->getBlockField(58) != 0;
  OdString out;
  if (first)
  {
    state.bold = state.italic = false;
    state.color = textColor;
    state.textHeight = textHeight;
    bool trueType = false;
    state.fontName = getFontNameAndKind(database, fontEntryId, trueType);
  }
  if (ownColor)
  {
    OdCmColor color;
    convertDgnColor(database, color, linkage->getBlockField(57));
    // A code is written only on a change, and the state remembers it, because a colour code stays
    // in force for the items that follow.
    if (color != state.color)
    {
      OdString code;
      if (color.isByColor())
        code.format(L"\\c%d;", int(color.red()) + 256 * int(color.green()) + 65536 * int(color.blue()));
      else
        code.format(L"\\C%d;", int(color.colorIndex()));
      out += code;
      state.color = color;
    }
  }
  OdString name = state.fontName;
  bool trueType = false;
  if (linkage->getValue1() != 0)
    name = getFontNameAndKind(database, fontEntryId, trueType);
  if (name == state.fontName && trueType)
  {
    OdString font;
    if (bold != state.bold)
      font = OdString(L"\\f") + name + (bold ? OdString(L"|b1") : OdString(L"|b0"));
    if (italic != state.italic)
    {
      if (font.isEmpty())
        font = OdString(L"\\f") + name;
      font += italic ? OdString(L"|i1") : OdString(L"|i0");
    }
    if (!font.isEmpty())
      out += font + OdString(L";");
  }
  state.fontName = name;
  if (trueType)
  {
    state.bold = bold;
    state.italic = italic;
  }
  const double itemHeight = linkage->getValue7() * uorFactor;
  if (std::fabs(itemHeight - state.textHeight) > 1e-10)
  {
    out += heightCode(textHeight / divisor(itemHeight));
    state.textHeight = itemHeight;
  }
  out += linkage->getText();
  // The paragraph break follows the text, so the next item starts on a new line.
  if (lineEnd)
    out += OdString(L"\\P");
  return out;
}
} // namespace TD_DGN_IMPORT
