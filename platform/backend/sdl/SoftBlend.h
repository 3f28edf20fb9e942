#pragma once
#include <cstdint>

namespace engine {

// Straight-alpha "over" blending of 32-bit pixels with alpha in the top byte and the same
// channel order on both sides (ARGB8888 onto ARGB8888 or XRGB8888), as SDL's blend mode
// BLEND computes it: out = src * a + dst * (1 - a) per colour, out alpha = a + dst alpha *
// (1 - a), with the source first multiplied by a tint. Rounded to the nearest value, so a
// fully opaque source gives exactly the source and a transparent one leaves dst alone.
//
// The software renderer spends most of a frame here: transparent groups of pixels are
// skipped, fully opaque ones stored as they are, the rest blended four at a time.
struct Tint {
  uint8_t r = 255, g = 255, b = 255, a = 255;
  bool white() const { return (r & g & b & a) == 255; }
};

// Blends w x h pixels of src (pitches in pixels) onto dst.
void BlendPixels(uint32_t* dst, int dstPitch, const uint32_t* src, int srcPitch, int w, int h, Tint tint);
// Copies w x h pixels (the source is opaque and drawn opaque: blending would not change it).
void CopyPixels(uint32_t* dst, int dstPitch, const uint32_t* src, int srcPitch, int w, int h);

}  // namespace engine
