// The SDL backend drawing into its offscreen surface (SDL_VIDEODRIVER=dummy): placement,
// order, colour, mirroring, letterboxing, clipping, batching, screenshots, input, sound.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <fstream>
#include <filesystem>

#include <memory>

#include "platform/backend/sdl/SdlAudio.h"
#include "platform/backend/sdl/SdlBackend.h"
#include "platform/backend/sdl/TextRenderer.h"
#include "platform/audio/SoundPlayer.h"
#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteDisplay.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScenePass.h"
#include "platform/ui/UiLayer.h"
#include "tests/sdl/BackendTestSupport.h"

using namespace testsdl;
using engine::Color;
using engine::DrawItem;
using engine::DrawList;
using engine::InputEvent;

namespace {

// No real window or sound card in unit tests, however they are started.
const bool kDummyDrivers = [] {
  SDL_setenv("SDL_VIDEODRIVER", "dummy", 0);
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
  return true;
}();

const Color kClear{64 / 255.0f, 64 / 255.0f, 64 / 255.0f, 1};

class SdlBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    assets.Solid("red", "#ff0000");
    assets.Solid("green", "#00ff00");
    assets.Solid("blue", "#0000ff");
    assets.Solid("white", "#ffffff");
    assets.Halves("halves");
    assets.Wav("beep", 0.4);
  }
  void TearDown() override { backend.reset(); }

  bool Open(int w = 540, int h = 960) {
    backend = std::make_unique<engine::SdlBackend>();
    engine::BackendConfig cfg;
    cfg.offscreen = true;
    cfg.windowWidth = w;
    cfg.windowHeight = h;
    cfg.assetDir = assets.dir();
    cfg.soundDir = assets.sounds();
    return backend->Open(cfg);
  }
  SDL_Surface* Draw(const std::vector<DrawItem>& items) {
    DrawList list;
    list.clearColor = kClear;
    list.items = items;
    backend->Render(list);
    return backend->Surface();
  }

  CapturedLog log;
  TempAssets assets;
  std::unique_ptr<engine::SdlBackend> backend;
};

// At 540x960 one canvas unit is half a pixel.
TEST_F(SdlBackendTest, SpriteLandsWhereTheCanvasSaysAndLaterItemsCoverEarlierOnes) {
  ASSERT_TRUE(Open());
  SDL_Surface* s = Draw({Sprite("red", 540, 960, 200, 200)});
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->w, 540);
  EXPECT_PIXEL(s, 270, 480, kRed);
  EXPECT_PIXEL(s, 270 - 47, 480 - 47, kRed);  // just inside the 100 px square
  EXPECT_PIXEL(s, 270 + 47, 480 + 47, kRed);
  EXPECT_PIXEL(s, 270 - 53, 480, kGrey);      // just outside
  EXPECT_PIXEL(s, 270, 480 + 53, kGrey);
  EXPECT_PIXEL(s, 10, 10, kGrey);             // the canvas fills a 9:16 window: no bars

  // A corner sprite: top-left quarter visible, the rest is off the canvas.
  s = Draw({Sprite("green", 0, 0, 100, 100)});
  EXPECT_PIXEL(s, 5, 5, kGreen);
  EXPECT_PIXEL(s, 30, 30, kGrey);

  s = Draw({Sprite("red", 540, 960, 200, 200), Sprite("blue", 600, 960, 200, 200)});
  EXPECT_PIXEL(s, 230, 480, kRed);   // only the first covers this
  EXPECT_PIXEL(s, 290, 480, kBlue);  // both: the later one shows
  s = Draw({Sprite("blue", 600, 960, 200, 200), Sprite("red", 540, 960, 200, 200)});
  EXPECT_PIXEL(s, 290, 480, kRed);
}

TEST_F(SdlBackendTest, ColourTintsAndOpacityBlends) {
  ASSERT_TRUE(Open());
  struct Case {
    Color tint;
    Rgba want;
  } cases[] = {
      {{1, 1, 1, 1}, kWhite},
      {{1, 0, 0, 1}, kRed},
      {{1, 1, 1, 0.5f}, {128, 128, 128, 255}},       // 50% white over black
      {{0, 0, 1, 0.25f}, {0, 0, 64, 255}},
      {{1, 1, 1, 0}, kBlack},                         // invisible
  };
  for (auto& c : cases) {
    DrawList list;
    list.clearColor = {0, 0, 0, 1};
    list.items = {Sprite("white", 540, 960, 400, 400, c.tint)};
    backend->Render(list);
    auto got = PixelAt(backend->Surface(), 270, 480);
    EXPECT_TRUE(Near(got, c.want, 6)) << "tint " << c.tint.r << "," << c.tint.g << "," << c.tint.b << ","
                                      << c.tint.a << " got " << Str(got);
  }
  // Rects blend the same way.
  SDL_Surface* s = Draw({RectItem(0, 0, 1080, 1920, {1, 1, 1, 1}), RectItem(0, 0, 540, 1920, {0, 0, 0, 0.5f})});
  EXPECT_PIXEL(s, 100, 480, (Rgba{128, 128, 128, 255}));
  EXPECT_PIXEL(s, 400, 480, kWhite);
}

TEST_F(SdlBackendTest, NegativeSizeMirrorsAndRotationTurnsCounterClockwise) {
  ASSERT_TRUE(Open());
  // Which colour ends up left/right/top/bottom of the centre, for the halves sprite.
  struct Case {
    float w, h, rotation;
    Rgba left, right, top, bottom;
  } cases[] = {
      {400, 400, 0, kRed, kGreen, {}, {}},
      {-400, 400, 0, kGreen, kRed, {}, {}},
      {400, -400, 0, kRed, kGreen, {}, {}},   // upside down: halves stay put
      {400, 400, 180, kGreen, kRed, {}, {}},
      {400, 400, 90, {}, {}, kGreen, kRed},   // the left half turns to the bottom
      {-400, 400, 90, {}, {}, kRed, kGreen},
      {400, -400, 90, {}, {}, kGreen, kRed},
      {-400, 400, 270, {}, {}, kGreen, kRed},
      {-400, -400, 90, {}, {}, kRed, kGreen},  // both mirrored is a half turn
      {-400, 400, 45, {}, {}, kRed, kGreen},
  };
  for (auto& c : cases) {
    SCOPED_TRACE("w " + std::to_string(c.w) + " h " + std::to_string(c.h) + " rot " + std::to_string(c.rotation));
    SDL_Surface* s = Draw({Sprite("halves", 540, 960, c.w, c.h, {}, c.rotation)});
    if (c.left.a) {
      EXPECT_PIXEL(s, 270 - 60, 480, c.left);
      EXPECT_PIXEL(s, 270 + 60, 480, c.right);
    } else {
      EXPECT_PIXEL(s, 270, 480 - 60, c.top);
      EXPECT_PIXEL(s, 270, 480 + 60, c.bottom);
    }
  }
}

// Any window shape is filled: the canvas is scaled to fit and centred, and the scene goes on
// past its edges (the area beside it is the clear colour and whatever is drawn there).
TEST_F(SdlBackendTest, OtherWindowShapesAreFilledWithoutBars) {
  struct Case {
    int w, h;
    int besideX, besideY;  // a pixel outside the canvas
    int centreX, centreY;  // the canvas centre
    bool sides;            // the window is wider than the canvas
    engine::Rect area;     // what the window shows, in canvas units
  } cases[] = {
      {600, 600, 60, 300, 300, 300, true, {-420, 0, 1920, 1920}},        // scale 0.3125
      {540, 1200, 270, 60, 270, 600, false, {0, -240, 1080, 2400}},      // scale 0.5
      {1080, 960, 100, 480, 540, 480, true, {-540, 0, 2160, 1920}},      // landscape, scale 0.5
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    ASSERT_TRUE(Open(c.w, c.h));
    const engine::Rect area = backend->CanvasArea();
    EXPECT_NEAR(area.x, c.area.x, 0.5f);
    EXPECT_NEAR(area.y, c.area.y, 0.5f);
    EXPECT_NEAR(area.w, c.area.w, 0.5f);
    EXPECT_NEAR(area.h, c.area.h, 0.5f);
    SDL_Surface* s = Draw({Sprite("red", 540, 960, 200, 200), Sprite("blue", 540, 200, 4000, 100)});
    EXPECT_PIXEL(s, c.besideX, c.besideY, kGrey);
    EXPECT_PIXEL(s, c.w - 1 - c.besideX, c.h - 1 - c.besideY, kGrey);
    EXPECT_PIXEL(s, c.centreX, c.centreY, kRed);
    float scale = std::min(c.w / 1080.0f, c.h / 1920.0f);
    int blueY = static_cast<int>(c.h / 2.0f + (200 - 960) * scale);
    EXPECT_PIXEL(s, c.centreX, blueY, kBlue);
    // The strip is wider than the canvas: it goes on beside it, to the window's edges.
    EXPECT_PIXEL(s, 0, blueY, kBlue);
    EXPECT_PIXEL(s, c.w - 1, blueY, kBlue);
  }
}

TEST_F(SdlBackendTest, ClipRectCutsItemsAndAnEmptyClipHidesThem) {
  ASSERT_TRUE(Open());
  DrawItem big = Sprite("green", 540, 960, 800, 800);
  big.clip = {440, 860, 200, 200};  // canvas units: pixels 220..320
  DrawItem hidden = Sprite("blue", 540, 960, 800, 800);
  hidden.clip = {0, 0, 100, 0};     // zero height: nothing shows
  SDL_Surface* s = Draw({Sprite("red", 540, 960, 800, 800), big, hidden, Sprite("white", 100, 100, 40, 40)});
  EXPECT_PIXEL(s, 270, 480, kGreen);
  EXPECT_PIXEL(s, 225, 485, kGreen);
  EXPECT_PIXEL(s, 210, 480, kRed);   // outside the clip the earlier sprite shows
  EXPECT_PIXEL(s, 330, 480, kRed);
  EXPECT_PIXEL(s, 50, 50, kWhite);   // the clip does not stick to later items
}

TEST_F(SdlBackendTest, CrowdOfOneSpriteIsDrawnInFewCalls) {
  ASSERT_TRUE(Open());
  std::vector<DrawItem> crowd;
  for (int i = 0; i < 1300; ++i) {
    float size = 60 + (i % 7) * 3;  // different sizes share one texture
    crowd.push_back(Sprite("green", static_cast<float>((i * 37) % 1080), static_cast<float>((i * 91) % 1920),
                           size, size, {1, 1, 1, 0.8f}, static_cast<float>(i % 360)));
  }
  Draw(crowd);
  EXPECT_LE(backend->LastFrameDrawCalls(), 2);
  EXPECT_GE(backend->LastFrameDrawCalls(), 1);
  Draw(crowd);  // and again once everything is cached
  EXPECT_LE(backend->LastFrameDrawCalls(), 2);

  // Animation frames share a texture: a crowd showing different frames is still one call,
  // and each shows its own frame without its neighbours bleeding in.
  const char* colours[] = {"#ff0000", "#00ff00", "#0000ff", "#ffffff"};
  for (int i = 0; i < 4; ++i) assets.Solid("cell_" + std::to_string(i), colours[i]);
  std::vector<DrawItem> frames;
  for (int i = 0; i < 400; ++i)
    frames.push_back(Sprite("cell_" + std::to_string(i % 4), 100 + (i % 4) * 250.0f, 300 + (i / 4) * 10.0f,
                            60 + (i % 5), 60 + (i % 5)));
  frames.push_back(Sprite("cell_2", 540, 1700, 201, 201));
  SDL_Surface* s = Draw(frames);
  EXPECT_EQ(backend->LastFrameDrawCalls(), 1);  // the crowd and the large one share the atlas
  EXPECT_PIXEL(s, 270, 850, kBlue);
  EXPECT_PIXEL(s, 270 - 48, 850 - 48, kBlue);  // near the part's edges, no red or white
  EXPECT_PIXEL(s, 270 + 48, 850 + 48, kBlue);
  EXPECT_PIXEL(s, 50, 200, kRed);
  EXPECT_PIXEL(s, 425, 200, kWhite);

  // Alternating textures cannot share calls: the count follows.
  std::vector<DrawItem> mixed;
  for (int i = 0; i < 10; ++i) mixed.push_back(Sprite(i % 2 ? "red" : "blue", 100.0f * i, 500, 50, 50));
  Draw(mixed);
  EXPECT_EQ(backend->LastFrameDrawCalls(), 10);
  // A clip change ends a batch too.
  std::vector<DrawItem> clipped(4, Sprite("red", 500, 500, 50, 50));
  clipped[2].clip = {0, 0, 1000, 1000};
  clipped[3].clip = {0, 0, 1000, 1000};
  Draw(clipped);
  EXPECT_EQ(backend->LastFrameDrawCalls(), 2);
}

// The offscreen surface is drawn into directly (the software renderer's pixels); a screenshot
// draws the same list through SDL into a texture. Both must look the same: translucent and
// tinted sprites over each other, clipped, resampled, turned (through SDL in the middle of
// direct drawing), a screen-sized frame with a clear middle and a label.
TEST_F(SdlBackendTest, DirectDrawingLooksAsSdlDrawsTheSameList) {
  // One size per sprite: each is then rasterised at that size before the frame (a second
  // size of one sprite would be drawn from the first while it is prepared).
  for (const char* name : {"fadeA", "fadeB", "fadeC", "fadeD", "fadeE"})
    assets.Svg(name,
               "<defs><linearGradient id='g'><stop offset='0' stop-color='#ff8040' stop-opacity='0'/>"
               "<stop offset='1' stop-color='#2060ff' stop-opacity='1'/></linearGradient></defs>"
               "<circle cx='5' cy='5' r='5' fill='url(#g)'/>");
  assets.Svg("frame", "<rect x='0.5' y='0.5' width='9' height='9' fill='none' stroke='#ff00ff' stroke-opacity='0.5'/>");
  ASSERT_TRUE(Open());
  std::vector<DrawItem> items{Sprite("white", 540, 960, 1080, 1920)};
  items.push_back(Sprite("fadeA", 300, 400, 400, 400));
  items.push_back(Sprite("fadeB", 420, 480, 300, 300, {1, 0.5f, 0.2f, 0.7f}));
  items.push_back(Sprite("halves", 700, 900, 500, 160));  // resampled to another shape
  items.push_back(Sprite("fadeC", 600, 1000, 240, 240, {1, 1, 1, 1}, 30));
  items.push_back(Sprite("fadeC", 640, 1040, 240, 240, {0.3f, 1, 0.3f, 0.9f}));
  DrawItem clipped = Sprite("fadeD", 300, 1400, 500, 500);
  clipped.clip = {150, 1300, 200, 150};
  items.push_back(clipped);
  items.push_back(Sprite("frame", 540, 960, 1080, 1920));  // drawn only where it shows
  items.push_back(Label("Swim 123", 100, 1600, 800, 200, {0.9f, 0.2f, 0.1f, 0.8f}, 100, 3));
  for (int i = 0; i < 30; ++i) items.push_back(Sprite("fadeE", 100.0f + i * 30, 200 + i * 3, 41, 41, {1, 1, 1, 0.92f}));
  SDL_Surface* direct = Draw(items);
  const std::string path = assets.dir() + "/through_sdl.png";
  ASSERT_TRUE(backend->SaveScreenshot(path, 1));
  SDL_Surface* shot = IMG_Load(path.c_str());
  ASSERT_NE(shot, nullptr);
  int worst = 0, differing = 0, painted = 0;
  for (int y = 0; y < direct->h; ++y)
    for (int x = 0; x < direct->w; ++x) {
      Rgba a = PixelAt(direct, x, y), b = PixelAt(shot, x, y);
      int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
      worst = std::max(worst, d);
      differing += d > 3;
      painted += a.r < 250 || a.g < 250 || a.b < 250;
    }
  SDL_FreeSurface(shot);
  EXPECT_GT(painted, 60000);  // the sprites are there at all
  EXPECT_LE(worst, 8);        // rounding (SDL's blend loops round a little differently)
  EXPECT_LT(differing, 500);
}

TEST_F(SdlBackendTest, MissingSpriteLogsOnceAndDrawsNoFill) {
  ASSERT_TRUE(Open());
  for (int i = 0; i < 3; ++i) Draw({Sprite("no_such_sprite", 540, 960, 400, 400), Sprite("../etc/passwd", 10, 10, 5, 5)});
  EXPECT_EQ(log.Count("no_such_sprite"), 1);
  EXPECT_EQ(log.Count("passwd"), 1);
  SDL_Surface* s = backend->Surface();
  EXPECT_PIXEL(s, 270, 480, kGrey);                   // no fill, least of all magenta
  auto edge = PixelAt(s, 270, 380);                   // the faint outline at the top edge
  EXPECT_GT(edge.r, kGrey.r + 40) << Str(edge);

  // A broken file is logged the same way, and other sprites still draw.
  std::ofstream(assets.dir() + "/sprites/garbage.svg") << "not an svg at all";
  s = Draw({Sprite("garbage", 540, 960, 100, 100), Sprite("red", 100, 100, 100, 100)});
  EXPECT_EQ(log.Count("garbage"), 1);
  EXPECT_PIXEL(s, 50, 50, kRed);
}

TEST_F(SdlBackendTest, NonFiniteItemsAreSkipped) {
  ASSERT_TRUE(Open());
  float nan = std::nanf("");
  SDL_Surface* s = Draw({Sprite("red", nan, 960, 100, 100), Sprite("red", 540, 960, 1e30f * 1e30f, 100),
                         Sprite("blue", 540, 960, 100, 100)});
  EXPECT_PIXEL(s, 270, 480, kBlue);
  EXPECT_EQ(log.Count("non-finite"), 1);
}

TEST_F(SdlBackendTest, ScreenshotRedrawsAtTheFactor) {
  ASSERT_TRUE(Open());
  std::string before = assets.dir() + "/early.png";
  EXPECT_FALSE(backend->SaveScreenshot(before, 1));  // nothing drawn yet
  // A bar a tenth of the sprite wide: one pixel at the window's size falls between two pixels
  // (grey), two pixels at double size are solid. Enlarging the small frame would stay grey.
  assets.Svg("bar", "<rect x='0' y='0' width='10' height='10' fill='#ffffff'/>"
                    "<rect x='4.5' y='0' width='1' height='10' fill='#000000'/>");
  Draw({Sprite("halves", 540, 960, 200, 200), Sprite("bar", 540, 1200, 20, 20)});

  struct Case {
    int factor, w, h, darkestBar;
  } cases[] = {{1, 540, 960, 90}, {2, 1080, 1920, 30}};
  for (auto& c : cases) {
    SCOPED_TRACE("factor " + std::to_string(c.factor));
    std::string path = assets.dir() + "/shot" + std::to_string(c.factor) + ".png";
    ASSERT_TRUE(backend->SaveScreenshot(path, c.factor));
    SDL_Surface* png = IMG_Load(path.c_str());
    ASSERT_NE(png, nullptr) << IMG_GetError();
    EXPECT_EQ(png->w, c.w);
    EXPECT_EQ(png->h, c.h);
    int f = c.factor;
    EXPECT_PIXEL(png, (270 - 25) * f, 480 * f, kRed);
    EXPECT_PIXEL(png, (270 + 25) * f, 480 * f, kGreen);
    EXPECT_PIXEL(png, 10 * f, 10 * f, kGrey);
    int darkest = 255;
    for (int x = 265 * f; x < 275 * f; ++x) darkest = std::min(darkest, PixelAt(png, x, 600 * f).r);
    if (f == 1)
      EXPECT_GE(darkest, c.darkestBar);
    else
      EXPECT_LE(darkest, c.darkestBar);
    SDL_FreeSurface(png);
  }
  // The window's own frame is untouched by the larger redraw.
  EXPECT_PIXEL(backend->Surface(), 270 - 25, 480, kRed);
  EXPECT_EQ(backend->Surface()->w, 540);

  EXPECT_FALSE(backend->SaveScreenshot(assets.dir() + "/no/such/dir/x.png", 1));
  EXPECT_FALSE(backend->SaveScreenshot(assets.dir() + "/zero.png", 0));
  EXPECT_GE(log.Count("screenshot"), 3);
}

// A picture for a new name is written only into a file made for it: a second picture under
// the same name, or one under a name where a link was planted, writes nothing anywhere.
TEST_F(SdlBackendTest, ANewScreenshotNeverReplacesAFile) {
  using NewFile = engine::Backend::NewFile;
  ASSERT_TRUE(Open());
  Draw({Sprite("halves", 540, 960, 200, 200)});
  const std::string first = assets.dir() + "/first.png";
  ASSERT_EQ(backend->SaveNewScreenshot(first, 1), NewFile::Written);
  SDL_Surface* png = IMG_Load(first.c_str());
  ASSERT_NE(png, nullptr) << IMG_GetError();
  EXPECT_EQ(png->w, 540);
  EXPECT_PIXEL(png, 270 - 25, 480, kRed);
  SDL_FreeSurface(png);
  const auto firstSize = std::filesystem::file_size(first);

  Draw({Sprite("white", 540, 960, 1080, 1920)});
  EXPECT_EQ(backend->SaveNewScreenshot(first, 1), NewFile::Taken);
  EXPECT_EQ(std::filesystem::file_size(first), firstSize);
  png = IMG_Load(first.c_str());
  ASSERT_NE(png, nullptr);
  EXPECT_PIXEL(png, 270 - 25, 480, kRed);  // still the first picture
  SDL_FreeSurface(png);

  const std::string target = assets.dir() + "/target.txt", link = assets.dir() + "/planted.png";
  { std::ofstream(target) << "keep"; }
  std::filesystem::create_symlink(target, link);
  EXPECT_EQ(backend->SaveNewScreenshot(link, 1), NewFile::Taken);
  EXPECT_EQ(std::filesystem::file_size(target), 4u);
  const std::string dangling = assets.dir() + "/dangling.png", nowhere = assets.dir() + "/nowhere.png";
  std::filesystem::create_symlink(nowhere, dangling);
  EXPECT_EQ(backend->SaveNewScreenshot(dangling, 1), NewFile::Taken);
  EXPECT_FALSE(std::filesystem::exists(nowhere));  // not created through the link

  EXPECT_EQ(backend->SaveNewScreenshot(assets.dir() + "/no/such/dir/x.png", 1), NewFile::Failed);
  // A picture that cannot be made leaves no empty file behind.
  EXPECT_EQ(backend->SaveNewScreenshot(assets.dir() + "/zero.png", 0), NewFile::Failed);
  EXPECT_FALSE(std::filesystem::exists(assets.dir() + "/zero.png"));
}

TEST_F(SdlBackendTest, TextItemsGoToTheTextRenderer) {
  ASSERT_TRUE(Open());
  if (!backend->Text()) GTEST_SKIP() << "no font installed";
  SDL_Surface* s = Draw({Label("Egg 123", 100, 800, 880, 300, {1, 1, 1, 1}, 120, 7)});
  int bright = 0;
  for (int y = 400; y < 550; ++y)
    for (int x = 50; x < 490; ++x)
      if (PixelAt(s, x, y).r > 200) ++bright;
  EXPECT_GT(bright, 200);
  EXPECT_EQ(backend->LastFrameDrawCalls(), 1);
}

// Pushes one SDL event and returns what the backend reports for it.
std::vector<InputEvent> Feed(engine::SdlBackend& b, std::initializer_list<SDL_Event> events) {
  std::vector<InputEvent> out;
  b.PollEvents(out);  // drop anything queued before
  out.clear();
  for (SDL_Event e : events) SDL_PushEvent(&e);
  b.PollEvents(out);
  return out;
}

SDL_Event Mouse(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x, e.motion.y = y;
  } else {
    e.button.x = x, e.button.y = y, e.button.button = SDL_BUTTON_LEFT;
  }
  return e;
}

SDL_Event Key(Uint32 type, SDL_Keycode k, Uint16 mod = 0, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = k;
  e.key.keysym.mod = mod;
  e.key.repeat = repeat;
  return e;
}

SDL_Event Window(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

TEST_F(SdlBackendTest, PointersArriveInCanvasUnitsBesideTheCanvasToo) {
  ASSERT_TRUE(Open(600, 600));  // canvas 337.5 px wide from x = 131.25, scale 0.3125
  struct Case {
    SDL_Event event;
    InputEvent::Type type;
    float x, y;
  } cases[] = {
      {Mouse(SDL_MOUSEBUTTONDOWN, 300, 300), InputEvent::Type::PointerDown, 540, 960},
      {Mouse(SDL_MOUSEBUTTONUP, 300, 0), InputEvent::Type::PointerUp, 540, 0},
      {Mouse(SDL_MOUSEMOTION, 10, 300), InputEvent::Type::PointerMove, -388, 960},  // beside the canvas
      {Mouse(SDL_MOUSEMOTION, 590, 599), InputEvent::Type::PointerMove, 1468, 1916.8f},
      {Mouse(SDL_MOUSEMOTION, 700, 300), InputEvent::Type::PointerMove, 1500, 960},  // past the window: its edge
  };
  for (auto& c : cases) {
    auto got = Feed(*backend, {c.event});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].type, c.type);
    EXPECT_NEAR(got[0].x, c.x, 0.5f);
    EXPECT_NEAR(got[0].y, c.y, 0.5f);
  }
  // Touch: normalised to the window, each finger its own pointer id.
  SDL_Event down{}, down2{}, up{};
  down.type = SDL_FINGERDOWN, down.tfinger.fingerId = 77, down.tfinger.x = 0.5f, down.tfinger.y = 0.25f;
  down2.type = SDL_FINGERDOWN, down2.tfinger.fingerId = 99, down2.tfinger.x = 0.5f, down2.tfinger.y = 0.5f;
  up = down, up.type = SDL_FINGERUP;
  auto got = Feed(*backend, {down, down2, up});
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].type, InputEvent::Type::PointerDown);
  EXPECT_NEAR(got[0].x, 540, 0.5f);
  EXPECT_NEAR(got[0].y, 480, 0.5f);
  EXPECT_NE(got[0].pointerId, got[1].pointerId);
  EXPECT_EQ(got[2].type, InputEvent::Type::PointerUp);
  EXPECT_EQ(got[2].pointerId, got[0].pointerId);
  // A mouse copy of a touch is not a second pointer.
  SDL_Event copy = Mouse(SDL_MOUSEBUTTONDOWN, 300, 300);
  copy.button.which = SDL_TOUCH_MOUSEID;
  EXPECT_TRUE(Feed(*backend, {copy}).empty());

  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL, wheel.wheel.y = -2, wheel.wheel.preciseY = -2;
  got = Feed(*backend, {wheel});
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].type, InputEvent::Type::Wheel);
  EXPECT_FLOAT_EQ(got[0].y, -2);
}

TEST_F(SdlBackendTest, KeysArriveByNameAndAltReturnIsItsOwnKey) {
  ASSERT_TRUE(Open());
  struct Case {
    SDL_Keycode key;
    Uint16 mod;
    const char* name;
  } cases[] = {
      {SDLK_SPACE, 0, "Space"}, {SDLK_RETURN, 0, "Return"}, {SDLK_ESCAPE, 0, "Escape"},
      {SDLK_F11, 0, "F11"},     {SDLK_w, 0, "W"},           {SDLK_7, 0, "7"},
      {SDLK_LEFT, 0, "Left"},   {SDLK_DOWN, 0, "Down"},     {SDLK_RETURN, KMOD_LALT, "AltReturn"},
      {SDLK_AC_BACK, 0, "Escape"},  // a phone's back button closes panels as Escape does
  };
  for (auto& c : cases) {
    auto got = Feed(*backend, {Key(SDL_KEYDOWN, c.key, c.mod), Key(SDL_KEYDOWN, c.key, c.mod, 1),
                               Key(SDL_KEYUP, c.key)});  // the repeat is dropped
    ASSERT_EQ(got.size(), 2u) << c.name;
    EXPECT_EQ(got[0].type, InputEvent::Type::KeyDown);
    EXPECT_EQ(got[0].key, c.name);
    EXPECT_EQ(got[1].type, InputEvent::Type::KeyUp);
    EXPECT_EQ(got[1].key, c.name) << "released without Alt still matches the press";
  }
  EXPECT_TRUE(Feed(*backend, {Key(SDL_KEYDOWN, SDLK_CAPSLOCK)}).empty());
}

TEST_F(SdlBackendTest, LifecycleIsReportedOncePerChange) {
  ASSERT_TRUE(Open());
  auto types = [](const std::vector<InputEvent>& v) {
    std::vector<InputEvent::Type> t;
    for (auto& e : v) t.push_back(e.type);
    return t;
  };
  using T = InputEvent::Type;
  SDL_Event willBg{}, didFg{}, quit{};
  willBg.type = SDL_APP_WILLENTERBACKGROUND;
  didFg.type = SDL_APP_DIDENTERFOREGROUND;
  quit.type = SDL_QUIT;
  EXPECT_EQ(types(Feed(*backend, {Window(SDL_WINDOWEVENT_FOCUS_LOST), Window(SDL_WINDOWEVENT_MINIMIZED)})),
            std::vector<T>{T::Background});
  EXPECT_EQ(types(Feed(*backend, {Window(SDL_WINDOWEVENT_RESTORED), Window(SDL_WINDOWEVENT_FOCUS_GAINED)})),
            std::vector<T>{T::Foreground});
  EXPECT_EQ(types(Feed(*backend, {willBg, Window(SDL_WINDOWEVENT_FOCUS_LOST), didFg})),
            (std::vector<T>{T::Background, T::Foreground}));
  EXPECT_TRUE(Feed(*backend, {Window(SDL_WINDOWEVENT_FOCUS_GAINED)}).empty());
  // A window that only loses focus stays in the foreground: the game plays on behind others.
  EXPECT_TRUE(Feed(*backend, {Window(SDL_WINDOWEVENT_FOCUS_LOST)}).empty());
  EXPECT_EQ(types(Feed(*backend, {Window(SDL_WINDOWEVENT_HIDDEN), Window(SDL_WINDOWEVENT_SHOWN)})),
            (std::vector<T>{T::Background, T::Foreground}));
  EXPECT_EQ(types(Feed(*backend, {Window(SDL_WINDOWEVENT_CLOSE), quit})), std::vector<T>{T::Quit});
}

TEST_F(SdlBackendTest, SoundPlaysPausesAndStopsPerVoice) {
  ASSERT_TRUE(Open());
  engine::AudioDevice& a = backend->Audio();
  a.Play(0, "beep", 1.0f, true);
  a.Play(40, "beep", 0.5f, true);  // beyond the first 32 channels
  EXPECT_TRUE(a.IsPlaying(0));
  EXPECT_TRUE(a.IsPlaying(40));
  a.Pause(0);
  EXPECT_FALSE(a.IsPlaying(0));
  EXPECT_TRUE(a.IsPlaying(40));
  a.Resume(0);
  EXPECT_TRUE(a.IsPlaying(0));
  a.SetVolume(0, 0.2f);
  a.Stop(0);
  EXPECT_FALSE(a.IsPlaying(0));
  a.Stop(40);

  a.Play(1, "no_such_clip", 1, false);
  a.Play(2, "no_such_clip", 1, false);
  EXPECT_FALSE(a.IsPlaying(1));
  EXPECT_EQ(log.Count("no_such_clip"), 1);
  a.Play(-1, "beep", 1, false);  // refused, not a crash
  EXPECT_FALSE(a.IsPlaying(-1));
  a.Play(3, "../beep", 1, false);
  EXPECT_FALSE(a.IsPlaying(3));
}

TEST_F(SdlBackendTest, ClosedBackendAnswersNeutrally) {
  engine::SdlBackend b;  // never opened
  std::vector<InputEvent> out;
  b.PollEvents(out);
  b.Render({});
  EXPECT_FALSE(b.SaveScreenshot(assets.dir() + "/x.png", 1));
  b.Audio().Play(0, "beep", 1, false);
  EXPECT_FALSE(b.Audio().IsPlaying(0));
  EXPECT_EQ(b.Surface(), nullptr);

  engine::BackendConfig bad;
  bad.offscreen = true;
  bad.windowWidth = 0;
  EXPECT_FALSE(b.Open(bad));
  ASSERT_TRUE(Open());
  EXPECT_FALSE(backend->Open(bad)) << "a second Open is refused";
  backend->Close();
  backend->Close();
  EXPECT_EQ(backend->Surface(), nullptr);
}

TEST(SdlBackendStatic, UrlsOtherThanWebAndStoreLinksAreRefused) {
  CapturedLog log;
  engine::SdlBackend b;
  for (const char* url : {"", "ftp://example.org", "file:///etc/passwd", "javascript:alert(1)", "http://",
                          "https://a b", "market:", "http://x\n--flag"}) {
    EXPECT_FALSE(b.OpenURL(url)) << url;
  }
  EXPECT_EQ(log.Count("open url: refused"), 8);
  EXPECT_EQ(log.Count("open url:", engine::LogLevel::Debug), 0);
}

TEST(SdlBackendStatic, DummyVideoDriverMeansNoDisplay) {
  const char* driver = SDL_getenv("SDL_VIDEODRIVER");
  if (!driver || std::string(driver) != "dummy") GTEST_SKIP() << "runs with SDL_VIDEODRIVER=dummy";
  std::string why;
  EXPECT_FALSE(engine::SdlBackend::DisplayAvailable(&why));
  EXPECT_NE(why.find("dummy"), std::string::npos) << why;
}

// --- drawing scenes built by the engine ---------------------------------------------------

class SdlSceneTest : public SdlBackendTest {
 protected:
  void SetUp() override {
    SdlBackendTest::SetUp();
    ASSERT_TRUE(Open());
    eng = std::make_unique<engine::Engine>(
        *backend, std::make_unique<engine::Preferences>(std::make_unique<engine::MemoryPrefsStorage>()));
    eng->log.echoErrors = false;
    engine::InstallUiLayer(*eng);
  }
  void TearDown() override {
    eng.reset();
    SdlBackendTest::TearDown();
  }
  engine::Camera* AddCamera(float x, float y, float size) {
    auto* o = eng->scene().Create("Main Camera");
    o->localPosition = {x, y, -10};
    auto* cam = o->AddComponent<engine::Camera>();
    cam->orthographicSize = size;
    cam->background = kClear;
    return cam;
  }
  engine::SpriteDisplay* AddSprite(const std::string& sprite, float x, float y, int order, float size = 1) {
    auto* o = eng->scene().Create(sprite);
    o->localPosition = {x, y, 0};
    auto* sd = o->AddComponent<engine::SpriteDisplay>();
    sd->sprite = sprite;
    sd->sortingOrder = order;
    sd->size = {size, size};
    return sd;
  }
  SDL_Surface* RenderScene() {
    DrawList list;
    engine::BuildDrawList(*eng, list);
    backend->Render(list);
    return backend->Surface();
  }
  std::unique_ptr<engine::Engine> eng;
};

TEST_F(SdlSceneTest, SortingOrderDecidesWhichSpriteIsInFront) {
  AddCamera(0, 0, 5);
  // Created front first, so creation order alone would put it behind.
  AddSprite("red", 0, 0, 5);
  AddSprite("blue", 0.3f, 0, 1);
  AddSprite("green", -0.3f, 0, 3);
  SDL_Surface* s = RenderScene();
  EXPECT_PIXEL(s, 270, 480, kRed);
  // 96 pixels per world unit: 0.65 units right of the centre only blue reaches, left only green.
  EXPECT_PIXEL(s, 270 + 62, 480, kBlue);
  EXPECT_PIXEL(s, 270 - 62, 480, kGreen);
}

TEST_F(SdlSceneTest, CameraSizeAndPositionPlaceTheWorld) {
  struct Case {
    float camX, camY, size;  // camera
    float wx, wy;            // sprite
    int px, py;              // where its centre lands in the 540x960 surface
  } cases[] = {
      {0, 0, 5, 0, 0, 270, 480},
      {0, 0, 5, 1, 2, 270 + 96, 480 - 192},   // y up in the world, down on screen
      {2, 1, 5, 3, 1, 270 + 96, 480},
      {0, 0, 10, 2, -2, 270 + 96, 480 + 96},  // twice the view: half the pixels per unit
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.wx) + "," + std::to_string(c.wy) + " size " + std::to_string(c.size));
    eng->RegisterScene("t", [&](engine::Scene&) {});
    eng->LoadScene("t");
    AddCamera(c.camX, c.camY, c.size);
    AddSprite("red", c.wx, c.wy, 0, 0.2f);
    SDL_Surface* s = RenderScene();
    float halfPx = 0.1f * 1920 / (2 * c.size) / 2;  // half the sprite's width in pixels
    int in = static_cast<int>(halfPx) - 2, out = static_cast<int>(halfPx) + 3;
    EXPECT_PIXEL(s, c.px, c.py, kRed);
    EXPECT_PIXEL(s, c.px + in, c.py - in, kRed);
    EXPECT_PIXEL(s, c.px - out, c.py, kGrey);
    EXPECT_PIXEL(s, c.px, c.py + out, kGrey);
  }
}

TEST_F(SdlSceneTest, ANonInteractableButtonIsDrawnTinted) {
  AddCamera(0, 0, 5);
  auto* canvas = eng->scene().Create("Canvas");
  canvas->rect = {0, 0, engine::kCanvasWidth, engine::kCanvasHeight};
  canvas->AddComponent<engine::Canvas>();
  auto add = [&](const char* name, float x, bool interactable) {
    auto* o = eng->scene().Create(name, canvas);
    o->rect = {x, 800, 300, 300};
    auto* img = o->AddComponent<engine::Image>();
    img->sprite = "white";
    o->AddComponent<engine::Button>()->interactable = interactable;
  };
  add("on", 100, true);
  add("off", 600, false);
  SDL_Surface* s = RenderScene();
  // 540 x 960 is half the canvas: the buttons' centres are at (125, 475) and (375, 475).
  EXPECT_PIXEL(s, 125, 475, (Rgba{255, 255, 255, 255}));
  // White times the 0.78 grey tint at half opacity over the grey clear colour.
  int expected = static_cast<int>(std::lround(255 * 0.78 * 0.5 + 64 * 0.5));
  EXPECT_PIXEL(s, 375, 475, (Rgba{expected, expected, expected, 255}));
}

TEST_F(SdlSceneTest, AClickSoundPlaysOnAVoiceOfTheWindow) {
  auto* canvas = eng->scene().Create("Canvas");
  canvas->rect = {0, 0, engine::kCanvasWidth, engine::kCanvasHeight};
  canvas->AddComponent<engine::Canvas>();
  auto* o = eng->scene().Create("b", canvas);
  o->rect = {100, 100, 300, 300};
  o->AddComponent<engine::Image>();
  o->AddComponent<engine::Button>()->clickSound = "beep";
  auto playing = [&] {
    int n = 0;
    for (int v = 0; v < engine::SdlAudio::kMaxChannels; ++v) n += backend->Audio().IsPlaying(v);
    return n;
  };
  for (int tap = 0; tap < 20; ++tap) {  // more taps than one-shot voices: they rotate
    eng->TapCanvas(250, 250);
    EXPECT_GE(playing(), 1) << "tap " << tap;
  }
  for (auto& l : eng->log.Lines()) EXPECT_EQ(l.text.find("out of range"), std::string::npos) << l.text;
}

TEST_F(SdlSceneTest, CopiedSoundPlayersGiveTheirVoicesBack) {
  auto* tmpl = eng->scene().Create("source");
  auto* sp = tmpl->AddComponent<engine::SoundPlayer>();
  sp->clip = "beep";
  sp->loop = true;
  // Far more copies over the run than the window has voices: each is played and removed.
  for (int i = 0; i < 3 * engine::SdlAudio::kMaxChannels; ++i) {
    auto* copy = eng->scene().Copy(*tmpl)->GetComponent<engine::SoundPlayer>();
    copy->Play();
    ASSERT_TRUE(copy->isPlaying()) << "copy " << i;
    eng->scene().Destroy(&copy->object());
    eng->Step();
  }
  for (auto& l : eng->log.Lines()) EXPECT_EQ(l.text.find("out of range"), std::string::npos) << l.text;
}

}  // namespace
