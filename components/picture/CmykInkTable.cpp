#include "components/picture/CmykInkTable.h"

// How the table is made. Every step runs at compile time, so the table is constant data.
//
// 1. Colours are handled as reflectances: the 8-bit sRGB values of the calibration colours are
//    decoded to linear light (the sRGB transfer curve), because inks mix by the light they
//    reflect, not by their encoded values.
// 2. A Yule-Nielsen modified Neugebauer model gives the colour of any ink combination. Its eight
//    "primaries" are the solid overprints: paper, cyan, magenta, yellow, cyan + magenta, cyan +
//    yellow, magenta + yellow and all three. Six of them are calibration colours. The two that are
//    not given (green = cyan + yellow, red = magenta + yellow) come from an overprint rule fitted
//    on the two that are: an overprint reflects the product of its inks' reflectances, plus a
//    share f of stray light (surface reflection and imperfect ink trapping), in each channel
//    R = f + (1 - f) x R1 x R2. Least squares over the six channels of the measured cyan + magenta
//    and cyan + magenta + yellow overprints give f = 0.044.
// 3. An ink level k covers the fraction a = 1 - (1 - k/17)^1.3 of the paper (dot gain: small dots
//    spread). The Demichel weights of the three coverages mix the primaries, in each channel
//    R = (sum of weight x R_primary^(1/n))^n with the Yule-Nielsen factor n = 2 (light scattered
//    in the paper passes through ink twice). The exponents 1.3 and 2 are the least-squares fit of
//    the two interior calibration colours, light cyan (1,0,0) and grey (8,8,8); the model misses
//    them by at most three levels per channel.
// 4. The reflectances are encoded back to 8-bit sRGB, rounded to nearest, and the eight
//    calibration entries are then set to their exact colours.

namespace tiffconv {
namespace {

struct Rgb {
  double r, g, b;
};

constexpr double kLn2 = 0.693147180559945309417;

constexpr double Log(double x) {  // x > 0
  int power = 0;
  while (x >= 2) {
    x /= 2;
    ++power;
  }
  while (x < 1) {
    x *= 2;
    --power;
  }
  double z = (x - 1) / (x + 1), z2 = z * z, term = z, sum = 0;
  for (int i = 1; i < 60; i += 2) {
    sum += term / i;
    term *= z2;
  }
  return 2 * sum + power * kLn2;
}

constexpr double Exp(double x) {
  int power = static_cast<int>(x / kLn2);
  double r = x - power * kLn2, term = 1, sum = 1;
  for (int i = 1; i < 30; ++i) {
    term *= r / i;
    sum += term;
  }
  for (; power > 0; --power) sum *= 2;
  for (; power < 0; ++power) sum /= 2;
  return sum;
}

constexpr double Pow(double x, double y) { return x <= 0 ? 0 : Exp(y * Log(x)); }

// sRGB transfer curve: 8-bit code value (may be fractional) -> linear reflectance.
constexpr double Decode(double code) {
  double c = code / 255;
  return c <= 0.04045 ? c / 12.92 : Pow((c + 0.055) / 1.055, 2.4);
}

constexpr Rgb DecodeRgb(int r, int g, int b) { return {Decode(r), Decode(g), Decode(b)}; }

constexpr double kStrayLight = 0.044;  // f of the overprint rule
constexpr double kDotGainExponent = 1.3;
constexpr double kYuleNielsen = 2.0;

constexpr Rgb Overprint(Rgb a, Rgb b) {
  auto mix = [](double x, double y) { return kStrayLight + (1 - kStrayLight) * x * y; };
  return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
}

struct Calibration {
  int cyan, magenta, yellow;
  uint8_t r, g, b;
};

constexpr Calibration kCalibration[] = {
    {0, 0, 0, 255, 255, 255},    {17, 0, 0, 0, 185, 240},    {0, 17, 0, 233, 32, 136},
    {0, 0, 17, 255, 241, 40},    {17, 17, 0, 70, 55, 138},   {17, 17, 17, 59, 53, 66},
    {8, 8, 8, 140, 124, 121},    {1, 0, 0, 238, 248, 252},
};

struct Model {
  // Primaries indexed by (cyan << 2 | magenta << 1 | yellow), each channel already raised to
  // 1/n; Demichel weights mix them in that space.
  Rgb primary[8]{};
  double coverage[kInkLevels]{};
  // threshold[v] = reflectance^(1/n) at which rounding moves from code v to v + 1.
  double threshold[255]{};

  constexpr Model() {
    Rgb paper = DecodeRgb(255, 255, 255), cyan = DecodeRgb(0, 185, 240),
        magenta = DecodeRgb(233, 32, 136), yellow = DecodeRgb(255, 241, 40),
        blue = DecodeRgb(70, 55, 138), black = DecodeRgb(59, 53, 66);
    Rgb solids[8] = {paper, yellow, magenta, Overprint(magenta, yellow),
                     cyan,  Overprint(cyan, yellow), blue, black};
    for (int i = 0; i < 8; ++i) primary[i] = {Root(solids[i].r), Root(solids[i].g), Root(solids[i].b)};
    for (int k = 0; k < kInkLevels; ++k) coverage[k] = 1 - Pow(1 - k / 17.0, kDotGainExponent);
    for (int v = 0; v < 255; ++v) threshold[v] = Root(Decode(v + 0.5));
  }

  static constexpr double Root(double reflectance) { return Pow(reflectance, 1 / kYuleNielsen); }

  constexpr uint8_t Encode(double mixed) const {  // binary search over the thresholds
    int low = 0, high = 255;  // answer in [low, high]
    while (low < high) {
      int mid = (low + high) / 2;
      if (mixed < threshold[mid]) high = mid;
      else low = mid + 1;
    }
    return static_cast<uint8_t>(low);
  }

  constexpr void Fill(std::array<uint8_t, kCmykInkTableSize>& table, int c, int m, int y) const {
    double a[3] = {coverage[c], coverage[m], coverage[y]};
    Rgb sum{0, 0, 0};
    for (int corner = 0; corner < 8; ++corner) {
      double w = 1;
      for (int ink = 0; ink < 3; ++ink) w *= (corner >> (2 - ink)) & 1 ? a[ink] : 1 - a[ink];
      sum.r += w * primary[corner].r;
      sum.g += w * primary[corner].g;
      sum.b += w * primary[corner].b;
    }
    size_t at = InkEntry(c, m, y);
    table[at] = Encode(sum.r);
    table[at + 1] = Encode(sum.g);
    table[at + 2] = Encode(sum.b);
  }
};

// One cyan level at a time keeps each compile-time evaluation small.
constexpr std::array<uint8_t, kCmykInkTableSize> AddCyanLevel(std::array<uint8_t, kCmykInkTableSize> table,
                                                              const Model& model, int c) {
  for (int m = 0; m < kInkLevels; ++m)
    for (int y = 0; y < kInkLevels; ++y) model.Fill(table, c, m, y);
  return table;
}

constexpr Model kModel;
constexpr std::array<uint8_t, kCmykInkTableSize> kStep0 = AddCyanLevel({}, kModel, 0);
constexpr auto kStep1 = AddCyanLevel(kStep0, kModel, 1);
constexpr auto kStep2 = AddCyanLevel(kStep1, kModel, 2);
constexpr auto kStep3 = AddCyanLevel(kStep2, kModel, 3);
constexpr auto kStep4 = AddCyanLevel(kStep3, kModel, 4);
constexpr auto kStep5 = AddCyanLevel(kStep4, kModel, 5);
constexpr auto kStep6 = AddCyanLevel(kStep5, kModel, 6);
constexpr auto kStep7 = AddCyanLevel(kStep6, kModel, 7);
constexpr auto kStep8 = AddCyanLevel(kStep7, kModel, 8);
constexpr auto kStep9 = AddCyanLevel(kStep8, kModel, 9);
constexpr auto kStep10 = AddCyanLevel(kStep9, kModel, 10);
constexpr auto kStep11 = AddCyanLevel(kStep10, kModel, 11);
constexpr auto kStep12 = AddCyanLevel(kStep11, kModel, 12);
constexpr auto kStep13 = AddCyanLevel(kStep12, kModel, 13);
constexpr auto kStep14 = AddCyanLevel(kStep13, kModel, 14);
constexpr auto kStep15 = AddCyanLevel(kStep14, kModel, 15);
constexpr auto kStep16 = AddCyanLevel(kStep15, kModel, 16);
constexpr auto kStep17 = AddCyanLevel(kStep16, kModel, 17);

constexpr std::array<uint8_t, kCmykInkTableSize> Calibrated(std::array<uint8_t, kCmykInkTableSize> table) {
  for (const Calibration& entry : kCalibration) {
    size_t at = InkEntry(entry.cyan, entry.magenta, entry.yellow);
    table[at] = entry.r;
    table[at + 1] = entry.g;
    table[at + 2] = entry.b;
  }
  return table;
}

}  // namespace

constexpr std::array<uint8_t, kCmykInkTableSize> kCmykInkTable = Calibrated(kStep17);

}  // namespace tiffconv
