/*
 * Test inputs are written to disk first, then described as draw items, then checked as pixels. A
 * backend pointed at the folder's paths loads the generated files, the item builders fill just the
 * fields their kind needs, and the pixel read, tolerance compare and text form are chained by the
 * expectation macro. The log capture works beside this through the process-wide sink, so it must
 * be alive while the code under test logs.
 */
#pragma once
// Helpers for the SDL backend tests: a throwaway asset folder with tiny SVG sprites and WAV
// clips, pixel reads, and a captured log.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/render/DrawList.h"

namespace testsdl {

struct Rgba {
  int r, g, b, a;
};

// A folder under /tmp with sprites/ and sounds/, removed at the end.
class TempAssets {
 public:
  TempAssets() {
    char tmpl[] = "/tmp/eggrace_sdl_XXXXXX";
    // mkdtemp overwrites the X's in place, so the template has to be a writable array. The result
    // points into that array and is copied into dir_ before it goes out of scope.
    const char* made = mkdtemp(tmpl);
    dir_ = made ? made : "/tmp";
    std::filesystem::create_directories(dir_ + "/sprites");
    std::filesystem::create_directories(dir_ + "/sounds");
  }
  ~TempAssets() {
    std::error_code ec;
    // The shared /tmp fallback is never deleted. Passing ec keeps a failed removal from throwing
    // out of the destructor.
    if (dir_ != "/tmp") std::filesystem::remove_all(dir_, ec);
  }
  const std::string& dir() const { return dir_; }
  std::string sounds() const { return dir_ + "/sounds"; }

  // The temporary stream closes at the end of the statement, so the file is complete on return.
  // The body is drawn in a viewBox of w by h, which is why the 10-unit shapes below rely on the
  // defaults.
  void Svg(const std::string& name, const std::string& body, int w = 10, int h = 10) const {
    std::ofstream(dir_ + "/sprites/" + name + ".svg")
        << "<svg xmlns='http://www.w3.org/2000/svg' width='" << w << "' height='" << h
        << "' viewBox='0 0 " << w << " " << h << "'>" << body << "</svg>";
  }
  // One colour over the whole square.
  void Solid(const std::string& name, const std::string& colour) const {
    Svg(name, "<rect x='0' y='0' width='10' height='10' fill='" + colour + "'/>");
  }
  // Left half red, right half green.
  void Halves(const std::string& name) const {
    Svg(name, "<rect x='0' y='0' width='5' height='10' fill='#ff0000'/>"
              "<rect x='5' y='0' width='5' height='10' fill='#00ff00'/>");
  }
  // 16-bit mono PCM sine.
  void Wav(const std::string& name, double seconds) const {
    const int rate = 22050;
    // For 0.4 seconds this gives 8820 samples, hence 17640 data bytes.
    int n = static_cast<int>(seconds * rate);
    std::vector<int16_t> s(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) s[static_cast<size_t>(i)] = static_cast<int16_t>(8000 * std::sin(i * 0.06));
    uint32_t data = static_cast<uint32_t>(n * 2);
    std::ofstream f(sounds() + "/" + name + ".wav", std::ios::binary);
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk, 8 for
    // the data header, then the samples. With 17640 data bytes it is 17676.
    u32(36 + data);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(data);
    f.write(reinterpret_cast<const char*>(s.data()), data);
  }

 private:
  std::string dir_;
};

inline Rgba PixelAt(SDL_Surface* s, int x, int y) {
  if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return {-1, -1, -1, -1};
  SDL_LockSurface(s);
  // Rows are stepped by pitch, in bytes, since a row may be padded beyond its pixels.
  const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
  uint32_t px = 0;
  int bpp = s->format->BytesPerPixel;
  // The lowest address becomes the lowest byte: 10 20 30 FF in hex gives 0xFF302010.
  for (int i = 0; i < bpp; ++i) px |= static_cast<uint32_t>(row[x * bpp + i]) << (8 * i);
  SDL_UnlockSurface(s);
  Uint8 r, g, b, a;
  SDL_GetRGBA(px, s->format, &r, &g, &b, &a);
  return {r, g, b, a};
}

// Alpha is not compared. The tolerance is per channel and inclusive, so with 12 a red of 243 still
// matches 255.
inline bool Near(const Rgba& p, const Rgba& want, int tol = 12) {
  return std::abs(p.r - want.r) <= tol && std::abs(p.g - want.g) <= tol && std::abs(p.b - want.b) <= tol;
}

inline std::string Str(const Rgba& p) {
  return "(" + std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + ")";
}

// Expects the colour at (x, y), naming the place on failure.
#define EXPECT_PIXEL(surface, x, y, want)                                                  \
  do {                                                                                     \
    auto got_ = ::testsdl::PixelAt((surface), (x), (y));                                   \
    EXPECT_TRUE(::testsdl::Near(got_, (want))) << "at (" << (x) << "," << (y) << ") got " \
                                               << ::testsdl::Str(got_) << " want "         \
                                               << ::testsdl::Str(want);                    \
  } while (0)

// x and y are the sprite's centre, unlike the two builders below, which take the top-left corner.
// A negative w or h mirrors it, and rotation is in degrees, counter-clockwise.
inline engine::DrawItem Sprite(const std::string& name, float x, float y, float w, float h,
                               engine::Color c = {}, float rotation = 0) {
  engine::DrawItem d;
  d.kind = engine::DrawItem::Kind::Sprite;
  d.sprite = name;
  d.x = x, d.y = y, d.w = w, d.h = h;
  d.color = c;
  d.rotation = rotation;
  return d;
}

inline engine::DrawItem Label(const std::string& text, float x, float y, float w, float h, engine::Color c,
                              float fontSize, uint64_t owner) {
  engine::DrawItem d;
  d.kind = engine::DrawItem::Kind::Text;
  d.text = text;
  d.x = x, d.y = y, d.w = w, d.h = h;
  d.color = c;
  d.fontSize = fontSize;
  d.owner = owner;
  return d;
}

inline engine::DrawItem RectItem(float x, float y, float w, float h, engine::Color c) {
  engine::DrawItem d;
  d.kind = engine::DrawItem::Kind::Rect;
  d.x = x, d.y = y, d.w = w, d.h = h;
  d.color = c;
  return d;
}

// Sends the log to a local sink for the scope, without echoing errors.
struct CapturedLog {
  engine::LogSink sink;
  CapturedLog() {
    sink.echoErrors = false;
    // The log is handed the address of this object's own member, so the object must stay in place
    // until its destructor clears the sink.
    engine::Log::SetSink(&sink);
  }
  ~CapturedLog() { engine::Log::SetSink(nullptr); }
  // Counts matching lines, not occurrences, and only at exactly the given level.
  int Count(const std::string& needle, engine::LogLevel level = engine::LogLevel::Error) const {
    int n = 0;
    for (auto& l : sink.Lines())
      if (l.level == level && l.text.find(needle) != std::string::npos) ++n;
    return n;
  }
};

// kGrey equals the clear colour used by the tests, 64/255 per channel, so it stands for "nothing
// drawn here".
constexpr Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kBlack{0, 0, 0, 255}, kWhite{255, 255, 255, 255}, kGrey{64, 64, 64, 255};

}  // namespace testsdl
