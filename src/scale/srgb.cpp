#include "srgb.h"

#include <algorithm>
#include <cmath>

namespace pixelvane {

namespace {

double decoded(double value) {
  return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

// thresholds[v - 1] is the linear light of sRGB value v - 1/2: from there up
// a value rounds to v.
std::array<double, 255> makeThresholds() {
  std::array<double, 255> thresholds{};
  for (int v = 1; v < 256; ++v)
    thresholds[static_cast<std::size_t>(v - 1)] = decoded((v - 0.5) / 255);
  return thresholds;
}

std::array<double, 256> makeLinear() {
  std::array<double, 256> linear{};
  for (int v = 0; v < 256; ++v) linear[static_cast<std::size_t>(v)] = decoded(v / 255.0);
  return linear;
}

}  // namespace

const std::array<double, 256>& linearOfSrgb() {
  static const std::array<double, 256> table = makeLinear();
  return table;
}

namespace {

// The sRGB value each step of kSteps in linear light starts at, so that a
// lookup leaves at most a step or two of the thresholds to walk.
constexpr std::size_t kSteps = 4096;

struct Encoder {
  std::array<double, 256> thresholds{};  // thresholds[255] closes the last one
  std::array<std::uint8_t, kSteps + 1> startOf{};

  Encoder() {
    const std::array<double, 255> below = makeThresholds();
    std::copy(below.begin(), below.end(), thresholds.begin());
    thresholds[255] = 2.0;
    for (std::size_t step = 0; step <= kSteps; ++step) {
      const double linear = static_cast<double>(step) / kSteps;
      startOf[step] = static_cast<std::uint8_t>(
          std::upper_bound(below.begin(), below.end(), linear) - below.begin());
    }
  }
};

}  // namespace

std::uint8_t srgbOfLinear(double linear) {
  static const Encoder encoder;
  const double clamped = std::clamp(linear, 0.0, 1.0);
  // thresholds[v] is where v + 1 begins.
  std::size_t value = encoder.startOf[static_cast<std::size_t>(clamped * kSteps)];
  while (clamped >= encoder.thresholds[value]) ++value;
  return static_cast<std::uint8_t>(value);
}

}  // namespace pixelvane
