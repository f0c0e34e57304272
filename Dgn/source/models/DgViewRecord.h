// The own fields of a DGN view (element type 98): rotation, volume,
// camera, screen window, the two words of display switches, the index of
// the view in its group and the entry id of the model it shows. In a V8
// record they follow the 36-byte element header and the 4-byte component
// count of the complex element, 268 bytes in all.
#pragma once

#include <array>
#include <vector>

#include "database/DgElementId.h"
#include "models/DgViewInterfaces.h"
#include "OdPlatformTypes.h"

typedef std::vector<OdUInt8> OdDgViewBytes;

// The camera of a view while its camera switch is on.
struct OdDgViewCamera
{
  std::array<double, 3> position{};
  std::array<double, 9> rotation{{1, 0, 0, 0, 1, 0, 0, 0, 1}};  // world to view, row by row
  double focalLength = 1.0;
  double lensAngle = 0.0;
  std::array<double, 4> rectangle{{-1, -1, 1, 1}};  // left, bottom, right, top
  double frontClip = 0.0;
  double backClip = 1.0;
};

// What drawing needs of a view, derived from its volume and camera.
struct OdDgViewParameters
{
  std::array<double, 2> lowerLeft{};
  std::array<double, 2> upperRight{};
  std::array<double, 3> target{};
  std::array<double, 3> position{};
  std::array<double, 3> direction{};  // unit, from the target toward the eye
  std::array<double, 3> upVector{};
  std::array<double, 2> viewOffset{};
  double fieldWidth = 0.0;
  double fieldHeight = 0.0;
  double twistAngle = 0.0;
  double lensLength = 0.0;
  double frontClip = 0.0;
  double backClip = 0.0;
  OdUInt32 renderMode = 0;
  // Null when the view has no display style; the record leaves it null and
  // the public view fills it in from its database.
  OdDgElementId displayStyleId;
  bool perspective = false;
};

class CDGView : public OdDgViewAsPerspectiveCamera, public OdDgViewAsOrthography
{
public:
  static constexpr std::size_t kFieldsSize = 268;
  static constexpr std::size_t kFieldsAt = 40;  // in a whole element record
  static constexpr OdUInt32 kViewOnBit = 1u << 7;
  static constexpr OdUInt32 kCameraOnBit = 1u << 22;
  static constexpr OdUInt32 kNamedViewBit = 1u << 15;  // of the second word

  // Reads the fields from `size` bytes. Throws OdError(eEndOfFile) for
  // fewer than 268, the record unchanged. Subnormal, infinite and
  // not-a-number doubles read as 0.0, so no such value reaches the view
  // geometry; zeros keep their sign.
  void readFields(const OdUInt8* data, std::size_t size);
  // Reads the fields of a whole type-98 element record.
  void readRecord(const OdDgViewBytes& record);
  // The 268 bytes of the fields; with the camera on and its block changed,
  // the stored camera fields are brought up to date first.
  OdDgViewBytes writeFields();

  OdUInt16 getIndex() const { return m_viewIndex; }
  // 0 to 7, or 0xFFFF for none; anything else fails with 5 (invalid input).
  int setIndex(OdUInt16 index);
  OdInt32 getModelIndex() const { return m_modelIndex; }
  void setModelIndex(OdInt32 entryId) { m_modelIndex = entryId; }
  OdUInt32 getFlags1() const { return m_flags1; }
  OdUInt32 getFlags2() const { return m_flags2; }
  void setFlags1(OdUInt32 f) { m_flags1 = f; }
  void setFlags2(OdUInt32 f) { m_flags2 = f; }
  bool getViewOn() const { return (m_flags1 & kViewOnBit) != 0; }
  // Also keeps the open state with the switch.
  void setViewOn(bool on);
  OdInt16 getOpenState() const { return m_openState; }
  bool isCameraOn() const { return (m_flags1 & kCameraOnBit) != 0; }
  bool isNamedView() const { return (m_flags2 & kNamedViewBit) != 0; }

  // The display switches by bit of the first and the second word. Setting
  // the camera switch, the render mode, bits 11, 18 and 19 of the second
  // word or the window marks the display parameters for derivation.
  bool getFlag1Bit(int bit) const { return bit >= 0 && bit < 32 && ((m_flags1 >> bit) & 1u) != 0; }
  void setFlag1Bit(int bit, bool on);
  bool getFlag2Bit(int bit) const { return bit >= 0 && bit < 32 && ((m_flags2 >> bit) & 1u) != 0; }
  void setFlag2Bit(int bit, bool on);
  // Every bit of `mask` set to that bit of `values`, as setFlag1Bit
  // (setFlag2Bit for the second word) sets it one by one.
  void setFlag1Bits(OdUInt32 mask, OdUInt32 values);
  void setFlag2Bits(OdUInt32 mask, OdUInt32 values);
  bool areTextsHidden() const { return getFlag1Bit(1); }
  bool areLineWeightsShown() const { return getFlag1Bit(3); }
  bool arePatternsShown() const { return getFlag1Bit(4); }
  bool areLevelSymbologiesUsed() const { return getFlag1Bit(10); }
  bool areConstructionsShown() const { return getFlag1Bit(12); }
  bool areDimensionsShown() const { return getFlag1Bit(13); }
  bool areFillsShown() const { return getFlag1Bit(16); }
  bool isBackgroundImageShown() const { return getFlag1Bit(29); }
  bool isTransparencyShown() const { return getFlag2Bit(6); }
  bool areCustomLineStylesOff() const { return getFlag2Bit(8); }
  // Three switches are stored inverted: a set bit turns the thing off.
  bool areTagsShown() const { return !getFlag2Bit(12); }
  void setTagsShown(bool on) { setFlag2Bit(12, !on); }
  bool isFrontClipOn() const { return !getFlag2Bit(18); }
  void setFrontClipOn(bool on) { setFlag2Bit(18, !on); }
  bool isBackClipOn() const { return !getFlag2Bit(19); }
  void setBackClipOn(bool on) { setFlag2Bit(19, !on); }
  bool isClipVolumeOn() const { return !getFlag2Bit(20); }
  void setClipVolumeOn(bool on) { setFlag2Bit(20, !on); }
  bool isBackgroundColorUsed() const { return getFlag2Bit(17); }
  // Bits 23 to 28 of the first word; the setter keeps the low 6 bits.
  OdUInt32 getRenderMode() const { return (m_flags1 >> 23) & 0x3Fu; }
  void setRenderMode(OdUInt32 mode);
  bool isViewParametersDirty() const { return m_parametersDirty; }
  void setViewParametersDirty(bool dirty) { m_parametersDirty = dirty; }
  // The window as a device rectangle (left, bottom, right, top), and back
  // (each value truncated to 16 bits).
  std::array<OdInt64, 4> getDeviceRectangle() const;
  void setDeviceRectangle(const std::array<OdInt64, 4>& r);

  // Camera on: the camera block is derived from the stored fields; off: a
  // camera block that was changed is stored back into them. The state it
  // already has changes nothing.
  void setCameraOn(bool on);
  // OdError(eNotApplicable) unless the camera is on / off.
  void checkCameraOn() const;
  void checkCameraOff() const;

  // The camera as the perspective interface reads and changes it; every
  // operation but the focal length and lens angle ones needs the camera on
  // (else OdError(eNotApplicable), nothing changed).
  std::array<double, 3> getCameraPosition() const override;
  void setCameraPosition(const std::array<double, 3>& p) override;
  std::array<double, 9> getCameraRotation() const override;
  // OdError(eInvalidInput) for a degenerate matrix.
  void setCameraRotation(const std::array<double, 9>& r) override;
  // The block's value with the camera on, the stored field with it off.
  double getCameraFocalLength() const override;
  void setCameraFocalLength(double f) override;
  // (left, bottom, right, top).
  std::array<double, 4> getCameraVisibleRectangle() const override;
  // OdError(eInvalidInput) unless right >= left and top >= bottom.
  void setCameraVisibleRectangle(const std::array<double, 4>& r) override;
  double getCameraFrontClippingDistance() const override;
  void setCameraFrontClippingDistance(double d) override;
  double getCameraBackClippingDistance() const override;
  void setCameraBackClippingDistance(double d) override;
  double getCameraLensAngle() const override;
  // OdError(eInvalidInput) for an angle within 1e-10 of 0.
  void setCameraLensAngle(double a) override;
  // A rotation whose axes (rows) include one of no length or two parallel
  // ones, within 1e-10.
  static bool isDegenerate(const std::array<double, 9>& r);

  // The camera block; eNotApplicable (thrown) with the camera off.
  const OdDgViewCamera& getCamera() const;
  // Replaces the block (camera on only, else eNotApplicable); the stored
  // fields take it when the record is written.
  void setCamera(const OdDgViewCamera& camera);
  void deriveCameraData();
  void storeCameraData();
  // The camera block's lengths times `factor`: position, focal length, the
  // visible rectangle and both clip distances.
  void scaleCameraData(double factor);

  // The orthographic box in view coordinates, camera off only (else
  // OdError(eNotApplicable)).
  void getOrthographyVisibleBox(std::array<double, 3>& minimum, std::array<double, 3>& maximum) const override;
  void setOrthographyVisibleBox(const std::array<double, 3>& minimum, const std::array<double, 3>& maximum) override;
  // The rotation, camera off only. The setter keeps the visible box in view
  // coordinates; OdError(eInvalidInput) for a degenerate matrix.
  std::array<double, 9> getOrthographyRotation() const override;
  void setOrthographyRotation(const std::array<double, 9>& r) override;
  // The eye point, camera off only.
  std::array<double, 3> getOrthographyPosition() const override;
  void setOrthographyPosition(const std::array<double, 3>& p) override;
  double getOrthographyFrontClippingDistance() const override;
  double getOrthographyBackClippingDistance() const override;
  void setOrthographyFrontClippingDistance(double v) override;
  void setOrthographyBackClippingDistance(double v) override;

  // Fits the view volume around a world box: the box in view axes, deepened
  // by half its diagonal each way, widened to the window's proportions
  // with a margin of 1 % (a window without width or height gets neither).
  // The distance value becomes 0. A box with a minimum above its maximum
  // or values that are not finite changes nothing (false).
  bool fitToExtents(const std::array<double, 3>& minimum, const std::array<double, 3>& maximum);

  // Derives the display parameters from the view and clears the mark.
  void computeViewParameters();
  // Derives the display parameters (when marked, keeping a copy of what was
  // derived to compare a later commit against) and answers them.
  const OdDgViewParameters& getViewParameters();
  const OdDgViewParameters& getPreviousViewParameters() const { return m_previousParameters; }
  // Replaces the display parameters (not yet the view: see commit).
  void setViewParameters(const OdDgViewParameters& p) { m_parameters = p; }
  // Carries what changed in the display parameters since they were last
  // derived back into the camera or the orthographic volume, the render
  // mode and (through `displayStyleChanged`) the display style; then the
  // parameters count as derived. Answers the perspective switch.
  // `displayStyleChanged` is set when the style id differs and left alone
  // otherwise. Errors of the camera and orthography setters (a degenerate
  // rotation) reach the caller.
  bool commitViewParameters(bool* displayStyleChanged = nullptr);
  // The drawing system's render mode for the stored 6-bit mode and the
  // wireframe switch (bit 13 of the second word).
  static OdUInt32 renderModeFor(OdUInt32 storedMode, bool wireframe);
  // The twist of `v` about the axis `n` (radians, 0 to 2 pi).
  static double twistAbout(const std::array<double, 3>& v, const std::array<double, 3>& n);

  const std::array<double, 9>& getRotation() const { return m_rotation; }
  void setRotation(const std::array<double, 9>& r) { m_rotation = r; }
  const std::array<double, 3>& getOrigin() const { return m_origin; }
  void setOrigin(const std::array<double, 3>& p) { m_origin = p; }
  const std::array<double, 3>& getDelta() const { return m_delta; }
  void setDelta(const std::array<double, 3>& v) { m_delta = v; }
  const std::array<double, 3>& getStoredCameraPosition() const { return m_cameraPosition; }
  void setStoredCameraPosition(const std::array<double, 3>& p) { m_cameraPosition = p; }
  double getStoredLensAngle() const { return m_lensAngle; }
  void setStoredLensAngle(double a) { m_lensAngle = a; }
  double getLensAngle() const { return m_lensAngle; }
  double getFocalLength() const { return m_focalLength; }
  double getViewDistanceValue() const { return m_viewDistance; }
  // Only values above 0; else 5 and no change.
  int setViewDistanceValue(double v);
  const std::array<double, 4>& getScreenFraction() const { return m_screenFraction; }
  // (x0, y0, x1, y1) within 0..1 with x0 < x1 and y0 < y1; else 5 and no
  // change.
  int setScreenFraction(const std::array<double, 4>& fraction);
  // Distances times `factor`: origin, volume, eye point, focal length,
  // distance value and the camera block; not the lens angle or the
  // rotation. 5 and no change for 0 or a factor that is not finite.
  int applyUnitScale(double factor);
  const std::array<OdUInt16, 4>& getWindowRectangle() const { return m_window; }
  void setWindowRectangle(const std::array<OdUInt16, 4>& r) { m_window = r; }
  OdUInt32 getBackgroundColor() const { return m_backgroundColor; }
  void setBackgroundColor(OdUInt32 c) { m_backgroundColor = c; }

private:
  OdUInt32 m_dataWord = 0;
  std::array<double, 9> m_rotation{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
  std::array<double, 4> m_screenFraction{{0, 0, 1, 1}};
  std::array<double, 3> m_origin{};
  std::array<double, 3> m_delta{{10000000.0, 10000000.0, 0.0}};
  std::array<double, 3> m_cameraPosition{};
  double m_lensAngle = 0.0;
  double m_focalLength = 1.0;
  double m_viewDistance = 100000.0;
  std::array<OdUInt16, 4> m_window{{0, 0, 1024, 768}};
  OdUInt32 m_flags1 = 0x0005B278;
  OdUInt32 m_flags2 = 0x000C0000;
  OdUInt32 m_dataValue = 0;
  OdInt16 m_dataShort = 0;
  OdInt16 m_openState = 0;
  OdUInt16 m_viewIndex = 0;
  OdInt16 m_dataShort2 = 0;
  OdInt32 m_modelIndex = 0;
  OdUInt32 m_backgroundColor = 0;
  std::array<OdUInt32, 7> m_dataWords{};
  bool m_parametersDirty = true;
  OdDgViewCamera m_camera;
  OdDgViewParameters m_parameters;
  OdDgViewParameters m_previousParameters;
  // Set when the camera block was changed by a caller: only then is it
  // stored back, so an unchanged view writes the bytes it was read from.
  bool m_cameraChanged = false;
};
