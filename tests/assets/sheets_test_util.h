// Helpers of the sheet tests: frame access and the checks several tests share.
#pragma once

#include "regions.h"
#include "sheets.h"

namespace sheetstest {

using assetgen::sheets::Image;
using assetgen::sheets::RegionDef;

// The rendered sheets, made once per test program.
const Image& gameSheet();
const Image& menuSheet();
const Image& sheetOf(const RegionDef& r);

// Is pixel (x, y) of frame n of the region opaque (not the key colour)?
// Pixels outside the frame count as transparent.
bool opaqueAt(const RegionDef& r, int n, int x, int y);

// Number of opaque pixels in frame n.
int opaqueCount(const RegionDef& r, int n);

// How well frame `other` is frame `first` turned clockwise by angleDeg about
// the hot spot: the share of both frames' opaque pixels that land on (or one
// pixel next to) opaque pixels of the other when turned there and back.
double rotatedOverlap(const RegionDef& r, int first, int other, double angleDeg);

// True for a colour that a 5-6-5 or 5-5-5 display cannot tell from the key.
bool inKeyBand16(uint32_t rgb);

}  // namespace sheetstest
