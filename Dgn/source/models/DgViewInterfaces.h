// The two ways a view looks at its model, as interfaces of their own: a
// perspective camera while the view's camera switch is on, an orthographic
// volume while it is off. The view record and the public view implement
// both; the operations of the way the view is not looking fail with
// OdError(eNotApplicable), except the focal length and lens angle, which
// answer the stored fields with the camera off. Plain C++ interfaces, no
// run-time classes: code that holds a view reaches them by reference.
#pragma once

#include <array>

class OdDgViewAsPerspectiveCamera
{
public:
  virtual std::array<double, 3> getCameraPosition() const = 0;
  virtual void setCameraPosition(const std::array<double, 3>& position) = 0;
  // Row by row.
  virtual std::array<double, 9> getCameraRotation() const = 0;
  virtual void setCameraRotation(const std::array<double, 9>& rotation) = 0;
  virtual double getCameraFocalLength() const = 0;
  virtual void setCameraFocalLength(double length) = 0;
  // (left, bottom, right, top).
  virtual std::array<double, 4> getCameraVisibleRectangle() const = 0;
  virtual void setCameraVisibleRectangle(const std::array<double, 4>& rectangle) = 0;
  virtual double getCameraFrontClippingDistance() const = 0;
  virtual void setCameraFrontClippingDistance(double distance) = 0;
  virtual double getCameraBackClippingDistance() const = 0;
  virtual void setCameraBackClippingDistance(double distance) = 0;
  virtual double getCameraLensAngle() const = 0;
  virtual void setCameraLensAngle(double angle) = 0;

protected:
  ~OdDgViewAsPerspectiveCamera() = default;
};

class OdDgViewAsOrthography
{
public:
  // The box in view coordinates.
  virtual void getOrthographyVisibleBox(std::array<double, 3>& minimum, std::array<double, 3>& maximum) const = 0;
  virtual void setOrthographyVisibleBox(const std::array<double, 3>& minimum,
                                        const std::array<double, 3>& maximum) = 0;
  virtual std::array<double, 9> getOrthographyRotation() const = 0;
  virtual void setOrthographyRotation(const std::array<double, 9>& rotation) = 0;
  // The eye point.
  virtual std::array<double, 3> getOrthographyPosition() const = 0;
  virtual void setOrthographyPosition(const std::array<double, 3>& position) = 0;
  virtual double getOrthographyFrontClippingDistance() const = 0;
  virtual void setOrthographyFrontClippingDistance(double distance) = 0;
  virtual double getOrthographyBackClippingDistance() const = 0;
  virtual void setOrthographyBackClippingDistance(double distance) = 0;

protected:
  ~OdDgViewAsOrthography() = default;
};
