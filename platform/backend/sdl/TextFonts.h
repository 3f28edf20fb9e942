#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace engine {

// Where a font family and style live on disk. An empty path means "not installed".
struct FontFile {
  std::string path;
  long index = 0;  // face inside a .ttc collection
};
// Finds a family in a style. The game asks fontconfig; tests pass their own to simulate a
// machine with missing fonts.
using FontLookup = std::function<FontFile(const std::string& family, bool bold)>;
FontFile FontconfigLookup(const std::string& family, bool bold);
// The game's own copies of the faces in `folder` (the browser has no system fonts): family
// "Noto Sans CJK TC" in bold is NotoSansCJKTC-Bold.otf there. Empty when that file is missing.
FontFile BundledFontLookup(const std::string& folder, const std::string& family, bool bold);
// The file name a bundled face has (the build that bundles them names them so).
std::string BundledFontName(const std::string& family, bool bold);

// The fonts the game ships text with, in the order a missing glyph is looked for after the
// label's own font.
enum FontSlot : int {
  kFontZhCh = 0,  // Noto Sans CJK TC: most languages use it (Latin, Cyrillic, CJK)
  kFontJa,
  kFontKo,
  kFontZh,
  kFontAr,
  kFontLatin,  // Noto Sans: the Latin/Cyrillic/Greek letters the CJK faces lack
  kFontSlotCount
};

// Slot of a font asset name ("zh_ch", "ja", ...). "" is the default font; an unknown name
// also maps to zh_ch and sets *known to false.
int FontSlotForAsset(std::string_view asset, bool* known = nullptr);
const char* FontFamilyName(int slot);

// The game's font faces, regular and bold, with glyph coverage and one open TTF_Font per face.
class FontSet {
 public:
  explicit FontSet(FontLookup lookup = nullptr);
  ~FontSet();
  FontSet(const FontSet&) = delete;
  FontSet& operator=(const FontSet&) = delete;

  // Looks every face up, logs one error per missing face. False if no face at all exists.
  // With `errors`, the errors are put there instead of logged: Init may then run on a thread
  // of its own while nothing else uses fonts (the log is the main thread's).
  bool Init(std::vector<std::string>* errors = nullptr);
  bool ready() const { return ready_; }

  // Whether a slot has a face for this style (a missing bold face borrows the regular one
  // and the other way round).
  bool Has(int slot, bool bold) const;
  // File of the face used for slot/style, after borrowing; "" if the slot has none.
  std::string Path(int slot, bool bold) const;
  // First existing slot of the fallback chain that starts at `slot`, -1 if none.
  int Primary(int slot, bool bold) const;
  // Whether the face of slot/style has a glyph for cp.
  bool Provides(int slot, bool bold, char32_t cp);
  // The fallback chain for a label in `slot`: that slot, then the rest in FontSlot order.
  // Returns the first slot whose face has cp, -1 if none does.
  int SlotFor(int labelSlot, bool bold, char32_t cp);
  // The face's font set to this pixel size, nullptr if the slot has no face or it fails to
  // open. A face has one open font whose size each Get sets: use the pointer before the next
  // Get of the same face at another size.
  TTF_Font* Get(int slot, bool bold, int pixelSize);
  // How many fonts are open (each face file once, however many sizes are drawn).
  size_t openFonts() const { return handles_.size(); }
  // Whether SDL2_ttf shapes with HarfBuzz (direction/script calls succeed).
  bool shaping() const { return shaping_; }

 private:
  // One open font per face file: a CJK face costs megabytes per open font, and setting the
  // size of an open one is far cheaper than opening another.
  struct Handle {
    TTF_Font* font = nullptr;
    int size = 0;
  };
  struct Face {
    FontFile file;
    bool found = false;     // the lookup found this exact style
    bool borrowed = false;  // file is the other style's
    bool broken = false;    // failed to open
    Handle* handle = nullptr;  // opened when first used
    std::unordered_map<char32_t, bool> coverage;
  };
  Face* FaceFor(int slot, bool bold);
  const Face* FaceFor(int slot, bool bold) const;
  // The face's open font (at whatever size it was last set to), opened at `openSize` if needed.
  Handle* Open(Face& face, int openSize);

  FontLookup lookup_;
  Face faces_[kFontSlotCount][2];
  std::unordered_map<std::string, Handle> handles_;  // by "path#index"
  bool ttfInit_ = false;
  std::vector<std::string>* errors_ = nullptr;  // during Init(errors)
  void Error(const std::string& text);
  bool ready_ = false;
  bool shaping_ = false;
};

}  // namespace engine
