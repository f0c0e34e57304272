// Texts and text nodes scaled, transformed and converted between their 2D
// and 3D forms. A 2D angle a stands for the quaternion (cos a/2, 0, 0,
// -sin a/2); a 3D text's axes are the rows of its quaternion's rotation
// matrix.
#pragma once

#include "text/DgTextLayout.h"
#include <vector>

#include "OdGeMatrix3d.h"
#include "OdGeQuaternion.h"
#include "OdGeVector3d.h"

class OdDgTextNodeRecord;
class OdDgTextRecord;

// A vector turned by a unit quaternion (w, x, y, z) as a 3D text's own
// axes are: the vector times the transpose of the quaternion's rotation
// matrix, so (1, 0, 0) gives the first row of that matrix (the text's x
// direction).
OdGeVector3d odDgRotateByQuaternion(const OdGeQuaternion& q, const OdGeVector3d& v);

// The 3D form of a 2D text or node: every field kept, the origin at z 0.
OdDgTextRecord odDgTextTo3d(const OdDgTextRecord& text);
OdDgTextNodeRecord odDgTextNodeTo3d(const OdDgTextNodeRecord& node);
// The 2D form of a 3D text or node: the axes projected onto the XY plane
// give the angle and scale the multipliers; a text whose projected Y axis
// turns the other way is moved one character height along it (a node's
// origin stays). An unturned text or node gets the angle 2 pi.
OdDgTextRecord odDgTextTo2d(const OdDgTextRecord& text);
OdDgTextNodeRecord odDgTextNodeTo2d(const OdDgTextNodeRecord& node);

// Origin, sizes, indents, tab stops and (for a factor above 0) the lengths
// of the attribute block by a factor about the coordinate origin.
void scaleBy(OdDgTextRecord& text, double factor);

// Sizes by a factor about the text's justification point: the origin
// moves only for a text in a drawing (`inDatabase`; a text justified at
// its origin's corner, code 2, keeps it); indentation and tab stops stay.
void scaleAboutJustificationPoint(OdDgTextRecord& text, double factor, const OdDgTextEnvironment& env,
                                  bool inDatabase);

// A full transform: origin, axes, sizes (by the matrix's scale) and the
// slant a shearing matrix gives. A mirroring matrix either mirrors the
// glyphs (`mirrorText`: the backwards or upside-down flag and the sign of a
// multiplier) or keeps them readable, moving the origin by the text's
// measured width or height. A shearing matrix leans the text from the
// slant its style gives (when the text takes it from the style).
void transformText(OdDgTextRecord& text, const OdGeMatrix3d& matrix, bool mirrorText,
                   const OdDgTextEnvironment& env);

// A text node and its texts transformed: the node's origin, axes, sizes,
// line spacing (unless it is a plain number), indents, tab stops and the
// lengths of its attribute block by the matrix's scale; the texts'
// indentation by the same scale, then each text transformed, mirroring its
// glyphs as `mirrorText` says for it (none where the list is short).
void odDgTransformTextNode(OdDgTextNodeRecord& node, const std::vector<OdDgTextRecord*>& children,
                           const OdGeMatrix3d& matrix, const OdDgTextEnvironment& env,
                           const std::vector<bool>& mirrorText = {});
