#include "platform/backend/sdl/SdlInput.h"

#include <algorithm>

#include "platform/backend/sdl/CanvasView.h"

namespace engine {

namespace {

// Key names the game asks for; other keys are not reported.
std::string KeyName(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return std::string(1, static_cast<char>('A' + (k - SDLK_a)));
  if (k >= SDLK_0 && k <= SDLK_9) return std::string(1, static_cast<char>('0' + (k - SDLK_0)));
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return std::string(1, static_cast<char>('1' + (k - SDLK_KP_1)));
  if (k >= SDLK_F1 && k <= SDLK_F12) return "F" + std::to_string(1 + (k - SDLK_F1));
  switch (k) {
    case SDLK_KP_0: return "0";
    case SDLK_SPACE: return "Space";
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return "Return";
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return "Escape";  // a phone's back button acts as Escape
    case SDLK_LEFT: return "Left";
    case SDLK_RIGHT: return "Right";
    case SDLK_UP: return "Up";
    case SDLK_DOWN: return "Down";
    case SDLK_BACKSPACE: return "Backspace";
    case SDLK_TAB: return "Tab";
    default: return {};
  }
}

}  // namespace

void SdlInput::Reset() {
  background_ = false;
  keysDown_.clear();
  fingers_.clear();
}

void SdlInput::Poll(int pw, int ph, int ww, int wh, std::vector<InputEvent>& out) {
  CanvasView view = CanvasView::Fit(pw, ph);
  auto fromWindow = [&](float x, float y) {
    float sx = ww > 0 ? static_cast<float>(pw) / ww : 1, sy = wh > 0 ? static_cast<float>(ph) / wh : 1;
    return view.ToCanvas(x * sx, y * sy);
  };
  auto pointer = [&](InputEvent::Type type, Vec2 p, int id) {
    InputEvent e;
    e.type = type;
    e.x = p.x;
    e.y = p.y;
    e.pointerId = id;
    out.push_back(std::move(e));
  };
  auto lifecycle = [&](bool toBackground) {
    if (background_ == toBackground) return;  // focus and minimise both arrive; report once
    background_ = toBackground;
    InputEvent e;
    e.type = toBackground ? InputEvent::Type::Background : InputEvent::Type::Foreground;
    out.push_back(std::move(e));
  };
  bool quit = false;
  auto requestQuit = [&] {
    if (quit) return;
    quit = true;
    InputEvent e;
    e.type = InputEvent::Type::Quit;
    out.push_back(std::move(e));
  };

  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    switch (ev.type) {
      case SDL_QUIT:
      case SDL_APP_TERMINATING: requestQuit(); break;
      case SDL_APP_WILLENTERBACKGROUND:
      case SDL_APP_DIDENTERBACKGROUND: lifecycle(true); break;
      case SDL_APP_WILLENTERFOREGROUND:
      case SDL_APP_DIDENTERFOREGROUND: lifecycle(false); break;
      case SDL_WINDOWEVENT:
        switch (ev.window.event) {
          // Only a window out of sight is in the background; one without focus plays on.
          case SDL_WINDOWEVENT_MINIMIZED:
          case SDL_WINDOWEVENT_HIDDEN: lifecycle(true); break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SHOWN: lifecycle(false); break;
          case SDL_WINDOWEVENT_CLOSE: requestQuit(); break;
          default: break;
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        // Touches come as finger events; SDL's mouse copies of them would double every tap.
        if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
        pointer(ev.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Type::PointerDown : InputEvent::Type::PointerUp,
                fromWindow(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)), 0);
        break;
      case SDL_MOUSEMOTION:
        if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
        pointer(InputEvent::Type::PointerMove,
                fromWindow(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)), 0);
        break;
      case SDL_MOUSEWHEEL: {
        if (ev.wheel.which == SDL_TOUCH_MOUSEID) break;
        float dy = ev.wheel.preciseY;
        if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dy = -dy;
        if (dy == 0) break;
        InputEvent e;
        e.type = InputEvent::Type::Wheel;
        e.y = dy;
        out.push_back(std::move(e));
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
      case SDL_FINGERMOTION: {
        // Finger positions are normalised to the window.
        Vec2 p = view.ToCanvas(ev.tfinger.x * pw, ev.tfinger.y * ph);
        auto it = fingers_.find(ev.tfinger.fingerId);
        int id;
        if (it != fingers_.end()) {
          id = it->second;
        } else {
          if (ev.type != SDL_FINGERDOWN) break;  // a finger we never saw go down
          id = 1;  // the lowest free id
          auto used = [&](int k) {
            return std::any_of(fingers_.begin(), fingers_.end(), [&](auto& f) { return f.second == k; });
          };
          while (used(id)) ++id;
          fingers_[ev.tfinger.fingerId] = id;
        }
        InputEvent::Type t = ev.type == SDL_FINGERDOWN ? InputEvent::Type::PointerDown
                             : ev.type == SDL_FINGERUP ? InputEvent::Type::PointerUp
                                                       : InputEvent::Type::PointerMove;
        if (ev.type == SDL_FINGERUP) fingers_.erase(ev.tfinger.fingerId);
        pointer(t, p, id);
        break;
      }
      case SDL_KEYDOWN: {
        if (ev.key.repeat) break;
        std::string name = KeyName(ev.key.keysym.sym);
        if (name.empty()) break;
        if (name == "Return" && (ev.key.keysym.mod & KMOD_ALT)) name = "AltReturn";
        keysDown_[ev.key.keysym.sym] = name;
        InputEvent e;
        e.type = InputEvent::Type::KeyDown;
        e.key = std::move(name);
        out.push_back(std::move(e));
        break;
      }
      case SDL_KEYUP: {
        auto it = keysDown_.find(ev.key.keysym.sym);
        if (it == keysDown_.end()) break;  // went down before we looked, or unnamed
        InputEvent e;
        e.type = InputEvent::Type::KeyUp;
        e.key = it->second;
        keysDown_.erase(it);
        out.push_back(std::move(e));
        break;
      }
      default: break;
    }
  }
}

}  // namespace engine
