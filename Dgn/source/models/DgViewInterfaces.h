// The two ways a view is looked through: as a perspective camera and as an
// orthographic box. Both the view record and the public view class answer
// them; each fails with OdError(eNotApplicable) in the other camera state,
// except the focal length and the lens angle, which every view has.
#pragma once

#include <array>

class OdDgViewAsPerspectiveCamera
{
public:
  virtual ~OdDgViewAsPerspectiveCamera() = default;
  virtual std::array<double, 3> getCameraPosition() const = 0;
  virtual void setCameraPosition(const std::array<double, 3>& position) = 0;
  // World to view, row by row.
  virtual std::array<double, 9> getCameraRotation() const = 0;
  virtual void setCameraRotation(const std::array<double, 9>& rotation) = 0;
  virtual double getCameraFocalLength() const = 0;
  virtual void setCameraFocalLength(double length) = 0;
  // Left, bottom, right, top on the view plane.
  virtual std::array<double, 4> getCameraVisibleRectangle() const = 0;
  virtual void setCameraVisibleRectangle(const std::array<double, 4>& rectangle) = 0;
  virtual double getCameraFrontClippingDistance() const = 0;
  virtual void setCameraFrontClippingDistance(double distance) = 0;
  virtual double getCameraBackClippingDistance() const = 0;
  virtual void setCameraBackClippingDistance(double distance) = 0;
  virtual double getCameraLensAngle() const = 0;
  virtual void setCameraLensAngle(double angle) = 0;
};

class OdDgViewAsOrthography
{
public:
  virtual ~OdDgViewAsOrthography() = default;
  virtual void getOrthographyVisibleBox(std::array<double, 3>& minimum, std::array<double, 3>& maximum) const = 0;
  virtual void setOrthographyVisibleBox(const std::array<double, 3>& minimum, const std::array<double, 3>& maximum) = 0;
  virtual std::array<double, 9> getOrthographyRotation() const = 0;
  virtual void setOrthographyRotation(const std::array<double, 9>& rotation) = 0;
  virtual std::array<double, 3> getOrthographyPosition() const = 0;
  virtual void setOrthographyPosition(const std::array<double, 3>& position) = 0;
  virtual double getOrthographyFrontClippingDistance() const = 0;
  virtual void setOrthographyFrontClippingDistance(double distance) = 0;
  virtual double getOrthographyBackClippingDistance() const = 0;
  virtual void setOrthographyBackClippingDistance(double distance) = 0;
};
