#include "platform/backend/sdl/TextFonts.h"

#include <SDL_ttf.h>
#if !defined(EGGRACE_BUNDLED_FONTS)
#include <fontconfig/fontconfig.h>
#endif
#include <strings.h>

#include <fstream>
#include <mutex>

#include "platform/core/Log.h"

namespace engine {

namespace {

struct SlotInfo {
  const char* asset;
  const char* family;
  const char* package;
};

// The row index is the slot number and also the order in which Primary and SlotFor try
// substitutes: a character missing from row 2 is looked for in rows 0, 1, 3, 4 and 5.
constexpr SlotInfo kSlots[kFontSlotCount] = {
    {"zh_ch", "Noto Sans CJK TC", "fonts-noto-cjk"},
    {"ja", "Noto Sans CJK JP", "fonts-noto-cjk"},
    {"ko", "Noto Sans CJK KR", "fonts-noto-cjk"},
    {"zh", "Noto Sans CJK SC", "fonts-noto-cjk"},
    {"ar", "Noto Sans Arabic", "fonts-noto-core"},
    {"", "Noto Sans", "fonts-noto-core"},
};

// The size a face is opened at when first asked about coverage, which no size changes.
constexpr int kProbeSize = 16;

}  // namespace

std::string BundledFontName(const std::string& family, bool bold) {
  std::string name;
  for (char c : family)
    if (c != ' ') name += c;
  return name + (bold ? "-Bold.otf" : "-Regular.otf");
}

FontFile BundledFontLookup(const std::string& folder, const std::string& family, bool bold) {
  FontFile out;
  std::string path = folder + "/" + BundledFontName(family, bold);
  if (std::ifstream(path, std::ios::binary).good()) out.path = path;
  return out;
}

#if defined(EGGRACE_BUNDLED_FONTS)
// This build has no fontconfig: every face is one of the game's own files.
FontFile FontconfigLookup(const std::string& family, bool bold) {
  return BundledFontLookup(EGGRACE_BUNDLED_FONTS, family, bold);
}
#else
FontFile FontconfigLookup(const std::string& family, bool bold) {
  FontFile out;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return out;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return out;

  // fontconfig always answers with its best substitute; only the family we asked for counts,
  // in the weight we asked for (a regular face standing in for bold is "bold missing").
  bool familyOk = false;
  FcChar8* name = nullptr;
  for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
    if (strcasecmp(reinterpret_cast<const char*>(name), family.c_str()) == 0) {
      familyOk = true;
      break;
    }
  }
  int weight = 0, slant = FC_SLANT_ROMAN;
  bool weightOk = true;
  if (FcPatternGetInteger(match, FC_WEIGHT, 0, &weight) == FcResultMatch) {
    weightOk = bold ? weight >= FC_WEIGHT_DEMIBOLD : weight < FC_WEIGHT_DEMIBOLD;
  }
  FcPatternGetInteger(match, FC_SLANT, 0, &slant);
  FcChar8* file = nullptr;
  int index = 0;
  if (familyOk && weightOk && slant == FC_SLANT_ROMAN &&
      FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    out.path = reinterpret_cast<const char*>(file);
    out.index = index;
  }
  FcPatternDestroy(match);
  return out;
}
#endif

// An unknown asset gets the same slot as an empty one; only *known tells them apart.
int FontSlotForAsset(std::string_view asset, bool* known) {
  if (known) *known = true;
  if (asset.empty()) return kFontZhCh;
  for (int s = 0; s < kFontSlotCount; ++s) {
    if (kSlots[s].asset[0] != '\0' && asset == kSlots[s].asset) return s;
  }
  if (known) *known = false;
  return kFontZhCh;
}

const char* FontFamilyName(int slot) {
  return slot >= 0 && slot < kFontSlotCount ? kSlots[slot].family : "";
}

FontSet::FontSet(FontLookup lookup) : lookup_(lookup ? std::move(lookup) : FontconfigLookup) {}

FontSet::~FontSet() {
  for (auto& [key, h] : handles_) TTF_CloseFont(h.font);
  handles_.clear();
  for (auto& slot : faces_) {
    for (Face& f : slot) f.handle = nullptr;
  }
  if (ttfInit_) TTF_Quit();
}

void FontSet::Error(const std::string& text) {
  if (errors_)
    errors_->push_back(text);
  else
    Log::Error(text);
}

bool FontSet::Init(std::vector<std::string>* errors) {
  // SDL2_ttf's start-up and fontconfig's first use are not to be raced by a second set.
  static std::mutex initMutex;
  std::lock_guard<std::mutex> lock(initMutex);
  errors_ = errors;
  struct Reset {
    std::vector<std::string>*& e;
    ~Reset() { e = nullptr; }
  } reset{errors_};
  if (ready_) return true;
  if (!ttfInit_) {
    if (TTF_Init() != 0) {
      Error(std::string("text: SDL2_ttf failed to start: ") + TTF_GetError());
      return false;
    }
    ttfInit_ = true;
  }
  for (int s = 0; s < kFontSlotCount; ++s) {
    for (int b = 0; b < 2; ++b) {
      Face& f = faces_[s][b];
      f = Face{};
      f.file = lookup_(kSlots[s].family, b == 1);
      // Only looked up here: a face is opened when a text first needs it, so a language
      // costs the memory of its own faces and the fallbacks its texts use.
      f.found = !f.file.path.empty() && std::ifstream(f.file.path, std::ios::binary).good();
      if (!f.found) {
#if defined(EGGRACE_BUNDLED_FONTS)
        Error(std::string("font '") + kSlots[s].family + "' (" + (b ? "bold" : "regular") +
              ") is missing from the game's fonts");
#else
        Error(std::string("font '") + kSlots[s].family + "' (" + (b ? "bold" : "regular") +
                   ") not found: install the Debian package " + kSlots[s].package);
#endif
      }
    }
    // A missing style borrows the other one so the text still shows, just in the wrong weight.
    for (int b = 0; b < 2; ++b) {
      Face& f = faces_[s][b];
      const Face& other = faces_[s][1 - b];
      if (!f.found && other.found) {
        f.file = other.file;
        f.borrowed = true;
        f.broken = false;
      }
    }
  }
  bool any = false;
  for (int s = 0; s < kFontSlotCount; ++s) any = any || Has(s, false);
  if (!any) {
    Error("text: no font could be opened; text will not be drawn");
    return false;
  }
  // Shaping needs SDL2_ttf built with HarfBuzz; without it Arabic comes out unjoined.
  int p = Primary(kFontZhCh, false);
  Handle* probe = p >= 0 ? Open(*FaceFor(p, false), kProbeSize) : nullptr;
  shaping_ = probe && TTF_SetFontScriptName(probe->font, "Zyyy") == 0;
  if (!shaping_) Error("text: SDL2_ttf has no HarfBuzz shaping; Arabic will not join");
  ready_ = true;
  return true;
}

FontSet::Handle* FontSet::Open(Face& face, int openSize) {
  if (face.handle) return face.handle;
  if (face.broken || face.file.path.empty()) return nullptr;
  // A borrowed style and the faces of one collection file at the same index share a font.
  const std::string key = face.file.path + '#' + std::to_string(face.file.index);
  if (auto it = handles_.find(key); it != handles_.end()) return face.handle = &it->second;
  TTF_Font* font = TTF_OpenFontIndex(face.file.path.c_str(), openSize, face.file.index);
  if (!font) {
    face.broken = true;
    Error("text: cannot open font file " + face.file.path + ": " + TTF_GetError());
    return nullptr;
  }
  return face.handle = &(handles_[key] = Handle{font, openSize});
}

FontSet::Face* FontSet::FaceFor(int slot, bool bold) {
  if (slot < 0 || slot >= kFontSlotCount) return nullptr;
  return &faces_[slot][bold ? 1 : 0];
}

const FontSet::Face* FontSet::FaceFor(int slot, bool bold) const {
  if (slot < 0 || slot >= kFontSlotCount) return nullptr;
  return &faces_[slot][bold ? 1 : 0];
}

// Opens nothing, so true can turn false later, once Probe or Get fails on the face.
bool FontSet::Has(int slot, bool bold) const {
  const Face* f = FaceFor(slot, bold);
  return f && !f->file.path.empty() && !f->broken;
}

std::string FontSet::Path(int slot, bool bold) const {
  return Has(slot, bold) ? FaceFor(slot, bold)->file.path : std::string();
}

int FontSet::Primary(int slot, bool bold) const {
  if (Has(slot, bold)) return slot;
  for (int s = 0; s < kFontSlotCount; ++s) {
    if (s != slot && Has(s, bold)) return s;
  }
  return -1;
}

bool FontSet::Provides(int slot, bool bold, char32_t cp) {
  Face* f = FaceFor(slot, bold);
  if (!f || !Has(slot, bold)) return false;
  auto it = f->coverage.find(cp);
  if (it != f->coverage.end()) return it->second;
  Handle* h = Open(*f, kProbeSize);
  bool has = h && TTF_GlyphIsProvided32(h->font, static_cast<Uint32>(cp)) != 0;
  f->coverage.emplace(cp, has);
  return has;
}

// Returns -1 when no face has the character. The search may open probes of several fallback faces
// on the way.
int FontSet::SlotFor(int labelSlot, bool bold, char32_t cp) {
  if (Provides(labelSlot, bold, cp)) return labelSlot;
  for (int s = 0; s < kFontSlotCount; ++s) {
    if (s != labelSlot && Provides(s, bold, cp)) return s;
  }
  return -1;
}

TTF_Font* FontSet::Get(int slot, bool bold, int pixelSize) {
  Face* f = FaceFor(slot, bold);
  if (!f || !Has(slot, bold) || pixelSize < 1) return nullptr;
  Handle* h = Open(*f, pixelSize);
  if (!h) return nullptr;
  if (h->size != pixelSize) {
    // Also empties the font's glyph cache: texts are laid out once and kept as textures, so
    // the sizes change only while new texts are being laid out.
    if (TTF_SetFontSize(h->font, pixelSize) != 0) {
      Error("text: cannot set font " + f->file.path + " to " + std::to_string(pixelSize) +
            " px: " + TTF_GetError());
      h->size = 0;  // unknown now: set again next time
      return nullptr;
    }
    h->size = pixelSize;
  }
  return h->font;
}

}  // namespace engine
