#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct SDL_PixelFormat;

namespace engine {

// A rectangle of a sheet, in its pixels.
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
};

// Where a sprite is: a texture, the part of it holding the sprite (texture coordinates) and
// that part's size in pixels.
struct SpriteTexture {
  SDL_Texture* texture = nullptr;
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  int w = 0, h = 0;
  bool opaque = false;  // every pixel fully opaque: may be copied without blending
  bool standIn = false;  // another size class drawn while the one asked for is prepared
  // A large sheet mostly transparent (an overlay framing the screen): the rectangles outside
  // which every pixel is transparent, with room for filtering; nullptr: draw all of it.
  const std::vector<PixelRect>* shown = nullptr;
  explicit operator bool() const { return texture != nullptr; }
};

// SVG sprites rasterised for one renderer in fixed size classes.
//
// Animation frames named <base>_0, <base>_1, ... share one texture (a strip with every
// frame), so a crowd whose members show different frames is still drawn in one batch.
//
// A draw asks for the class that covers its size: every whole pixel width when the renderer
// copies pixels (software: a sprite drawn at its texture's size is a plain copy), else steps
// of sqrt 2 (the GPU scales for free). A class that is not there yet is rasterised on worker
// threads, and the draw meanwhile uses the nearest larger class (or the nearest smaller): no
// frame waits for rasterising, except for a sprite that has no class at all yet (its first
// appearance), and those are rasterised in parallel before the frame is drawn. The classes next
// to each used one are prepared too, so a zoom finds its sizes ready. Sheets unused for a
// while, or beyond the memory budget, are freed; never one used in the current frame.
class SpriteCache {
 public:
  static constexpr uint64_t kEvictAfterFrames = 300;
  static constexpr int kMaxTextureSize = 4096;  // 64 MB at most for one absurdly large draw
  static constexpr int kMaxFrames = 32;
  static constexpr int kPadding = 2;  // transparent pixels between frames: no bleeding
  static constexpr size_t kBudgetBytes = size_t{48} << 20;
  static constexpr double kUploadSecondsPerFrame = 0.002;  // finished rasters taken per frame
  static constexpr double kRasterSecondsPerFrame = 0.004;  // without threads: rasters made per frame
  static constexpr int kAtlasSheetMax = 256;   // sheets at most this tall share the family atlas
  static constexpr int kAtlasWidth = 1024;
  static constexpr int kExactUpTo = 1100;  // exact classes stop here (double-size screenshots)
  static constexpr size_t kRasterThreads = 8;  // threads rasterising what a frame waits for
  static constexpr int kBandRows = 96;         // a frame this many rows tall or more is cut in bands

  // exactSizes: every whole pixel width up to kExactUpTo is a class, so that a sprite is
  // drawn texel on pixel: a plain copy in software, and the fast path of a software GL.
  SpriteCache(SDL_Renderer* renderer, std::string spriteDir, bool exactSizes = false, int workers = -1);
  ~SpriteCache();
  SpriteCache(const SpriteCache&) = delete;
  SpriteCache& operator=(const SpriteCache&) = delete;

  // Sprite `name` for drawing at pw x ph pixels: the covering class if it is ready, else the
  // nearest ready one (the covering class is then prepared in the background). Empty when the
  // sprite cannot be loaded (logged once per name), or when it has no class ready at all: then
  // *waiting is set, and after RasteriseWaiting() a second Get gives a texture. Without
  // `waiting`, such a sprite is rasterised at once. The texture stays valid until EndFrame().
  SpriteTexture Get(const std::string& name, float pw, float ph, bool* waiting = nullptr);
  // Rasterises what Get reported as waiting, in parallel, and waits for it.
  void RasteriseWaiting();
  // Or: hands what Get reported as waiting to the workers; those sprites show once ready.
  void DeferWaiting();
  size_t waitingCount() const { return waiting_.size(); }
  // Before a frame's draws: takes finished background rasters (within a small time budget).
  void BeginFrame();
  // Once per frame, after the frame's draw calls: frees replaced and long-unused textures.
  void EndFrame();
  // While on, a missing class is rasterised before use (no stand-in): screenshots.
  void SetExact(bool on) { exact_ = on; }
  // Waits until no background raster is queued or running, then takes them all (tests).
  void Drain();

  // Width in pixels of the class that covers `px` (whole pixels, rounded up; sqrt 2 steps
  // unless exactSizes).
  int ClassWidth(float px) const;
  // Whole pixels, rounded up, with a hair of slack so that 40.00001 px stays 40.
  static int Bucket(float px);
  // Aspect (height / width) from an SVG's viewBox, or its width and height; 0 if neither.
  static float SvgAspect(const std::string& svg);

  // How an SVG can be rasterised in horizontal bands (separately, on several threads): the
  // root's view box and size, when they are plain (one root, no percentages, the view box
  // filling the size). Empty when the SVG must be rasterised whole.
  struct BandPlan {
    bool ok = false;
    float w = 0, h = 0;             // the image's size in px (what the rasteriser scales)
    float vx = 0, vy = 0, vw = 0, vh = 0;
    std::string head, attrs, tail;  // text before the root's attributes, the others, the rest
  };
  static BandPlan PlanBands(const std::string& svg);
  // Rows of the whole raster `cls` pixels wide.
  static int BandRows(const BandPlan& plan, int cls);
  // Rows [y0, y1) of the raster `cls` pixels wide, as the whole raster has them; nullptr
  // (with IMG's error) on failure.
  static SDL_Surface* RasteriseBand(const BandPlan& plan, int cls, int y0, int y1);

  int64_t rasterCount() const { return rasterCount_; }
  int64_t atlasCount() const { return atlasCount_; }  // atlases made (each packs its family again)
  size_t textureCount() const;
  size_t textureBytes() const { return bytes_; }

 private:
  struct Cell {
    int x = 0, y = 0, w = 0, h = 0;
  };
  struct Sheet {
    int cls = 0;  // class width
    SDL_Texture* texture = nullptr;  // its own texture; nullptr: in the family's atlas
    int w = 0, h = 0;
    int ax = 0, ay = 0;              // place in the atlas
    SDL_Surface* pixels = nullptr;   // atlas sheets keep theirs, for repacking
    bool opaque = false;
    std::shared_ptr<const std::vector<PixelRect>> shown;
    std::vector<Cell> cells;  // one per frame
    uint64_t lastUsed = 0;
  };
  // A single sprite, or every frame of an animation. Names, SVG text and aspects never change
  // after loading (workers read them).
  struct Family {
    std::vector<std::string> names;
    std::vector<std::string> svg;
    std::vector<float> aspect;  // intrinsic height / width
    std::vector<BandPlan> bands;
    std::vector<Sheet> sheets;  // sorted by class
    // Small sheets share one texture, so that a crowd of many sizes is still one batch.
    SDL_Texture* atlas = nullptr;
    int atlasW = 0, atlasH = 0;
    int shelfX = 0, shelfY = 0, shelfH = 0;  // the open shelf: where the next sheet goes
    std::vector<int> pending;   // classes queued or rasterising
    bool broken = false;        // a raster failed (logged): not drawn
    int lastCls = 0;            // class of the latest draw
    int maxCls = 0;             // the largest class that fits a texture (0: not yet known)
    uint64_t sizeChanged = 0;   // frame the drawn class last changed: the size is moving
  };
  struct Ref {
    Family* family = nullptr;  // nullptr: cannot be drawn (reported)
    int frame = 0;
  };
  // A rasterised sheet on its way from a worker to a texture.
  struct Raster {
    Family* family = nullptr;
    int cls = 0;
    SDL_Surface* surface = nullptr;  // nullptr: failed (logged)
    std::vector<Cell> cells;
    std::string error;
    bool opaque = false;
    std::vector<PixelRect> shown;
  };
  struct Job {
    Family* family;
    int cls;
  };

  Ref Resolve(const std::string& name);
  bool ReadSvg(const std::string& name, std::string& svg, float& aspect, std::string& why) const;
  Family* LoadFamily(const std::vector<std::string>& names);
  // Class width for drawing `frame` of f at pw x ph, limited to what fits one texture.
  int ClassFor(const Family& f, int frame, float pw, float ph) const;
  int PerRow(int cls) const;
  // Thread-safe: reads only the family's fixed parts.
  Raster Rasterise(Family& f, int cls) const;
  // Takes the oldest queued job and rasterises it on this thread; false when none is queued.
  bool RasteriseNextHere();
  // Frame i whole at class width cls (thread-safe); nullptr with `error` set on failure.
  SDL_Surface* RasteriseFrame(const Family& f, size_t i, int cls, std::string& error) const;
  // The frames side by side in one sheet (frees or keeps the parts); thread-safe.
  void Compose(Raster& r, std::vector<SDL_Surface*>& parts) const;
  Sheet* Install(Raster& r);  // on the main thread
  void Request(Family& f, int cls);
  bool Pending(const Family& f, int cls) const;
  void Work();
  void EvictOver(size_t budget);
  // Places every atlas sheet of f (and `extra`) in a texture of its own height; false when
  // they do not fit the largest texture.
  bool Pack(Family& f, Sheet* extra);
  void Free(Family& f, Sheet& s);
  SDL_Surface* Convert(SDL_Surface* s) const;  // to the atlas format; frees s
  uint32_t atlasFormat_ = 0;
  // The pixel formats the workers make surfaces in, made once here before any worker runs
  // (SDL keeps one shared description of each).
  std::vector<SDL_PixelFormat*> formats_;

  SDL_Renderer* renderer_;
  std::string dir_;
  bool exactSizes_;
  bool exact_ = false;
  std::vector<std::unique_ptr<Family>> families_;
  std::unordered_map<std::string, Ref> refs_;
  std::vector<SDL_Texture*> retired_;  // replaced this frame; may still be in a pending batch
  int64_t atlasCount_ = 0;
  bool texturesStartClear_ = false;  // a new texture is transparent already (software renderer)
  std::vector<uint8_t> zeroBand_;       // transparent rows for clearing a new atlas
  std::vector<Job> waiting_;           // sprites with no class yet, rasterised before the frame
  uint64_t frame_ = 1;
  int64_t rasterCount_ = 0;
  size_t bytes_ = 0;
  int maxTexture_ = kMaxTextureSize;
  // The previous lookup: consecutive draws of one sprite skip the hash lookup.
  const std::string* lastName_ = nullptr;
  Ref lastRef_;

  // Background rasterising.
  std::vector<std::thread> workers_;
  mutable std::mutex mu_;
  std::condition_variable wake_, idle_;
  std::deque<Job> jobs_;
  std::vector<Raster> done_;
  int busy_ = 0;
  bool stop_ = false;
};

}  // namespace engine
