// The converter against libtiff on the TIFF fixtures (LibtiffReference.h): every pixel after the
// converter's scaling, at three bounds.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "LibtiffReference.h"
#include "TiffTestSupport.h"

namespace tifftest {
namespace {

// Fixtures the converter reads, and those it must refuse (the reason in the comment).
const std::map<std::string, bool> kAdmitted = {
    {"flower-minisblack-04.tif", true},
    {"flower-palette-04.tif", true},
    {"flower-palette-08.tif", true},
    {"flower-rgb-contig-08.tif", true},
    {"flower-rgb-planar-08.tif", false},        // separate planes
    {"flower-separated-contig-08.tif", true},
    {"flower-separated-planar-08.tif", false},  // separate planes
    {"go-bw-packbits.tiff", true},
    {"go-bw-uncompressed.tiff", true},
    {"go-no_compress.tiff", true},
    {"imagetiff-cmyk-4c-8b.tiff", true},
    {"libtiff-32bpp-None.tiff", true},
    {"libtiff-lzw-single-strip.tiff", true},
    {"libtiff-minisblack-1c-16b.tiff", false},   // 16-bit grey
    {"libtiff-minisblack-1c-8b.tiff", true},
    {"libtiff-minisblack-2c-8b-alpha.tiff", false},  // separate planes
    {"libtiff-miniswhite-1c-1b.tiff", true},
    {"libtiff-palette-1c-1b.tiff", false},  // 1-bit palette
    {"libtiff-palette-1c-4b.tiff", true},
    {"libtiff-palette-1c-8b.tiff", true},
    {"libtiff-rgb-3c-16b.tiff", true},
    {"libtiff-rgb-3c-8b.tiff", true},
    {"pillow-lab.tif", true},
    {"seq-1c-1b-blackiszero.tiff", true},
    {"seq-1c-4b-palette.tiff", true},
    {"seq-1c-8b-packbits.tiff", true},
    {"seq-3c-8b-tiled.tiff", true},
    {"seq-4c-8b-rgba-unassoc.tiff", true},
};

// Adds nothing to its base; it gives these tests a suite name of their own.
class DifferentialTest : public LibtiffComparisonTest {};

TEST_F(DifferentialTest, EveryFixtureIsClassified) {
  std::set<std::string> present;
  for (const auto& entry : std::filesystem::directory_iterator(FixturePath("tiff")))
    present.insert(entry.path().filename().string());
  // A new file in the folder needs an entry in the table. The two tests below walk the table, not
  // the folder, so they would pass over a file that is missing from it.
  for (const std::string& name : present) EXPECT_TRUE(kAdmitted.count(name)) << name << " is not classified";
}

TEST_F(DifferentialTest, AdmittedFixturesMatchLibtiffPixelForPixel) {
  for (const auto& [name, admitted] : kAdmitted) {
    if (!admitted) continue;
    // Each file is converted once per bound. The smaller bounds make the converter reduce larger
    // pictures, so its scaling is compared as well as its decoding; 177 is also the width of the
    // picture control in the other tests.
    ExpectConvertsAsLibtiffDecodes(FixturePath("tiff/" + name), {100000, 177, 50}, name);
  }
}

TEST_F(DifferentialTest, RefusedFixturesAreRefused) {
  for (const auto& [name, admitted] : kAdmitted) {
    if (admitted) continue;
    // A refusal is an ordinary false result, so the loop goes on and a failure names the file that
    // was converted against expectation.
    EXPECT_FALSE(Convert(FixturePath("tiff/" + name), 177, 177)) << name;
  }
  // Checked once after the loop, so it covers all the refusals together: none of them may ask for
  // a message box.
  EXPECT_TRUE(boxes_.Requests().empty());
}

}  // namespace
}  // namespace tifftest
