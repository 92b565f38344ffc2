/*
 * Runs one SDL window for the Desktop's main form, drawing into a software frame in memory that is
 * copied to the window. The constructor registers Service as a watcher on the event loop. Each
 * pump drains window-system input into the Desktop, mirrors the main form's title, icon, geometry,
 * visibility and state onto the window, and starts or stops text input. It then hashes the
 * drawable state, repaints only when the hash changed and presents the result. The applied_*
 * fields remember what the window was last set to, so each pump calls SDL only for real
 * differences and can tell the window system's own moves from the renderer's.
 */
#include "ui/renderer.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "ui/scene_painter.h"
#include "ui/sdl_input.h"

namespace tess {
namespace {

// The window system is asked for input every 10 ms while the user is at
// work (for a second after the last event), every 50 ms otherwise: an idle
// client wakes up no more often than its tick.
constexpr int kBusyPumpWaitMs = 10;
constexpr int kIdlePumpWaitMs = 50;
constexpr int64_t kBusyAfterInputMs = 1000;
// On a real clock the frame is painted at most once per this many real
// milliseconds: a clock run faster than real time (TESSALY_TIME_SCALE)
// fires its handlers many times per frame, and a frame no eye can see is
// not worth its painting.
constexpr uint64_t kMinFrameRealMs = 20;

bool EnvSet(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

std::string TimestampedScreenshotName() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  char name[64];
  // tv_nsec / 1000000 turns nanoseconds into milliseconds, zero-padded to three digits: 45,000,000
  // ns gives "045".
  std::snprintf(name, sizeof name, "tessaly-%s-%03ld.png", stamp, ts.tv_nsec / 1000000);
  return name;
}

}  // namespace

SdlRenderer::SdlRenderer(Desktop& desktop, EventLoop& loop) : desktop_(desktop), loop_(loop) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The frame is drawn in software already: the window shows it through the
  // driver's plain framebuffer rather than through a GPU renderer of its own.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // The offscreen driver is chosen only when neither a driver nor a display is named in the
  // environment.
  if (!EnvSet("SDL_VIDEODRIVER") && !EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY"))
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  video_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  if (!video_) {
    std::fprintf(stderr, "tessaly: video driver failed (%s); trying offscreen\n", SDL_GetError());
    // Override priority makes the retry use offscreen even when SDL_VIDEODRIVER named the driver
    // that just failed.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    video_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (!video_) std::fprintf(stderr, "tessaly: no video (%s); drawing into memory only\n", SDL_GetError());
  }
  SDL_DisplayMode mode;
  if (video_ && SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
    desktop_.screen_width = mode.w;
    desktop_.screen_height = mode.h;
  }
  fonts_ = TTF_Init() == 0;
  if (const char* shot = std::getenv("TESSALY_SCREENSHOT"); shot && *shot) {
    screenshot_path_ = shot;
    const char* after = std::getenv("TESSALY_SCREENSHOT_AFTER_MS");
    // A missing, unparsable or negative delay counts as 0, so the screenshot falls due on the
    // first pump.
    long ms = after ? std::strtol(after, nullptr, 10) : 0;
    screenshot_due_ms_ = loop_.NowMs() + (ms > 0 ? ms : 0);
  }
  // Counting from construction, the first second is busy, so the source starts at the 10 ms wait.
  last_input_ms_ = loop_.NowMs();
  pump_wait_ms_ = kBusyPumpWaitMs;
  source_id_ = loop_.AddSource([this] { Service(/*look=*/false); }, pump_wait_ms_, EventLoop::SourceKind::kWatcher);
}

SdlRenderer::~SdlRenderer() {
  // The source goes first, so the loop cannot call Service while the members below are being torn
  // down.
  loop_.RemoveSource(source_id_);
  // The painter was built on frame_renderer_, so it is dropped before that renderer is destroyed.
  painter_.reset();
  if (frame_renderer_) SDL_DestroyRenderer(frame_renderer_);
  if (frame_) SDL_FreeSurface(frame_);
  if (window_) SDL_DestroyWindow(window_);
  if (cursor_) SDL_FreeCursor(cursor_);
  if (fonts_) TTF_Quit();
  if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::string SdlRenderer::VideoDriver() const {
  const char* name = video_ ? SDL_GetCurrentVideoDriver() : nullptr;
  return name ? name : "";
}

Form* SdlRenderer::MainForm() const {
  return desktop_.Forms().empty() ? nullptr : desktop_.Forms().front().get();
}

void SdlRenderer::Pump() { Service(/*look=*/true); }

void SdlRenderer::Service(bool look) {
  if (HandlePendingEvents()) last_input_ms_ = loop_.NowMs();
  // Example: input last seen at 1000 ms; at 1500 ms the gap of 500 is under 1000, so 10 ms; at
  // 2100 ms it is 50 ms.
  const int wait = loop_.NowMs() - last_input_ms_ < kBusyAfterInputMs ? kBusyPumpWaitMs : kIdlePumpWaitMs;
  // The loop is told only when the wait actually changes.
  if (wait != pump_wait_ms_) loop_.SetSourceMaxWait(source_id_, pump_wait_ms_ = wait);
  Form* main = MainForm();
  if (!main) return;
  // A tooltip that just appeared or changed needs a frame even when no handler ran.
  if (UpdateTooltip()) look = true;
  FollowMainForm(*main);
  FollowTextFocus();
  // Only handlers and code outside the loop change what is drawn: while
  // none has run, the scene is not even looked at.
  const uint64_t runs = loop_.HandlerRuns();
  if (runs != seen_runs_ || loop_.InHandler()) look = true;
  seen_runs_ = runs;
  // The flag is latched, so a look skipped because FrameDue said no is taken on a later pump
  // rather than lost.
  look_pending_ = look_pending_ || look || !frame_valid_;
  if (look_pending_ && FrameDue()) {
    look_pending_ = false;
    if (RedrawIfChanged()) Present();
  }
  if (!screenshot_path_.empty() && loop_.NowMs() >= screenshot_due_ms_) {
    // The path is cleared after the move, so the screenshot is attempted once even if writing
    // fails.
    std::string path = std::move(screenshot_path_);
    screenshot_path_.clear();
    if (!SaveScreenshot(path)) std::fprintf(stderr, "tessaly: cannot write screenshot %s\n", path.c_str());
  }
}

bool SdlRenderer::FrameDue() {
  // On a virtual clock every pump may draw.
  if (loop_.clock().IsVirtual()) return true;
  const uint64_t now = SDL_GetTicks64();
  // Example: last frame at 1000 ms real, now 1015: 15 < 20, so no frame; at 1020 one is due. A
  // stamp of 0 means none yet.
  if (frame_real_ms_ != 0 && now - frame_real_ms_ < kMinFrameRealMs) return false;
  frame_real_ms_ = now;
  return true;
}

bool SdlRenderer::HandlePendingEvents() {
  SDL_Event ev;
  // While the loop blocks, input stays queued in the window system.
  if (!video_ || loop_.Blocked() || !SDL_PollEvent(&ev)) return false;
  // Input reaches the program's handlers, which may change anything.
  loop_.RunHandler([&] {
    // The whole queue is drained inside a single RunHandler call.
    do HandleEvent(ev);
    while (video_ && SDL_PollEvent(&ev));
  });
  return true;
}

bool SdlRenderer::SaveScreenshot(const std::string& path) {
  Form* main = MainForm();
  if (!main) return false;
  FollowMainForm(*main);
  if (RedrawIfChanged()) Present();
  // The frame is missing when EnsureFrame could not allocate it.
  if (!frame_) return false;
  // Written under a temporary name, so a watcher never reads half a file.
  std::string tmp = path + ".tmp";
  if (IMG_SavePNG(frame_, tmp.c_str()) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  // Only a successful rename reports success; on failure the .tmp file is left in place.
  return std::rename(tmp.c_str(), path.c_str()) == 0;
}

void SdlRenderer::FollowMainForm(Form& main) {
  const int x = WholePixels(main.left), y = WholePixels(main.top);
  // A zero or negative form size still yields a 1×1 frame.
  const int w = std::max(1, WholePixels(main.width)), h = std::max(1, WholePixels(main.height));
  // The frame is ensured before the video check, so without video there is still something to
  // paint and save.
  if (!EnsureFrame(w, h) || !video_) return;
  const std::string& title = window_title_.empty() ? main.caption : window_title_;
  if (!window_) {
    window_ = SDL_CreateWindow(title.c_str(), x, y, w, h, SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
    if (!window_) {
      std::fprintf(stderr, "tessaly: cannot open the window (%s); drawing into memory only\n", SDL_GetError());
      // Once the window cannot be created, video is shut down and later pumps only draw into
      // memory.
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      video_ = false;
      return;
    }
    applied_title_ = title;
    // The window was just created with these values, so none of the updates below fires on this
    // pump.
    applied_x_ = x, applied_y_ = y, applied_w_ = w, applied_h_ = h;
    applied_shown_ = false;
    applied_state_ = WindowState::kNormal;
    SDL_StopTextInput();  // until a text box has the focus
  }
  if (title != applied_title_) {
    SDL_SetWindowTitle(window_, title.c_str());
    applied_title_ = title;
  }
  if (main.icon != applied_icon_) {
    // The icon is recorded before the checks, so an unusable icon is not tried again on every
    // pump.
    applied_icon_ = main.icon;
    // The pixel buffer must hold width × height words before SDL is pointed at it.
    if (main.icon && main.icon->width > 0 && main.icon->height > 0 &&
        main.icon->argb.size() >= static_cast<size_t>(main.icon->width) * main.icon->height) {
      // The pixels are 0xAARRGGBB words, as SDL's ARGB8888 reads them.
      SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
          const_cast<uint32_t*>(main.icon->argb.data()), main.icon->width, main.icon->height, 32,
          main.icon->width * 4, SDL_PIXELFORMAT_ARGB8888);
      if (s) {
        SDL_SetWindowIcon(window_, s);
        SDL_FreeSurface(s);
      }
    }
  }
  if (x != applied_x_ || y != applied_y_) {
    SDL_SetWindowPosition(window_, x, y);
    applied_x_ = x, applied_y_ = y;
  }
  if (w != applied_w_ || h != applied_h_) {
    SDL_SetWindowSize(window_, w, h);
    applied_w_ = w, applied_h_ = h;
  }
  if (main.visible != applied_shown_) {
    if (main.visible) SDL_ShowWindow(window_);
    else SDL_HideWindow(window_);
    applied_shown_ = main.visible;
    // A window that has just been shown gets the current frame at once.
    Present();
  }
  if (main.window_state != applied_state_) {
    if (main.window_state == WindowState::kMinimized) SDL_MinimizeWindow(window_);
    else SDL_RestoreWindow(window_);
    applied_state_ = main.window_state;
  }
}

void SdlRenderer::FollowTextFocus() {
  const Element* e = desktop_.focus;
  const bool typing = window_ && e && e->kind == ElementKind::kTextBox && e->enabled && e->ShownOnForm();
  if (typing && e != text_focus_) {
    // The input-method box is in window coordinates: the box's screen position minus the window's.
    SDL_Rect box{WholePixels(e->form->left + e->FormLeft()) - applied_x_,
                 WholePixels(e->form->top + e->FormTop()) - applied_y_, WholePixels(e->width),
                 WholePixels(e->height)};
    SDL_SetTextInputRect(&box);
    SDL_StartTextInput();
  } else if (!typing && text_focus_) {
    SDL_StopTextInput();
  }
  // Text input is restarted when focus moves to another text box, so the box is repositioned
  // there.
  text_focus_ = typing ? e : nullptr;
}

bool SdlRenderer::EnsureFrame(int width, int height) {
  // A frame of the same size is kept; any other size rebuilds surface, renderer and painter and
  // forces a repaint.
  if (frame_ && frame_->w == width && frame_->h == height) return true;
  painter_.reset();
  if (frame_renderer_) SDL_DestroyRenderer(frame_renderer_);
  if (frame_) SDL_FreeSurface(frame_);
  frame_renderer_ = nullptr;
  frame_valid_ = false;
  // The frame has no alpha, and blending is off, so the blit onto the window copies pixels
  // unchanged.
  frame_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
  if (!frame_) return false;
  SDL_SetSurfaceBlendMode(frame_, SDL_BLENDMODE_NONE);
  frame_renderer_ = SDL_CreateSoftwareRenderer(frame_);
  if (!frame_renderer_) {
    SDL_FreeSurface(frame_);
    frame_ = nullptr;
    return false;
  }
  painter_ = std::make_unique<ScenePainter>(frame_renderer_);
  return true;
}

bool SdlRenderer::RedrawIfChanged() {
  Form* main = MainForm();
  if (!main || !painter_) return false;
  uint64_t hash = DrawableStateHash(desktop_, *main);
  ++state_checks_;
  // An unchanged hash on a valid frame means nothing visible changed, so painting is skipped.
  if (frame_valid_ && hash == frame_hash_) return false;
  painter_->Paint(desktop_, *main);
  frame_hash_ = hash;
  frame_valid_ = true;
  ++redraws_;
  return true;
}

void SdlRenderer::Present() {
  if (!window_ || !frame_ || !frame_valid_) return;
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return;
  SDL_BlitSurface(frame_, nullptr, surface, nullptr);
  SDL_UpdateWindowSurface(window_);
}

void SdlRenderer::HandleEvent(const SDL_Event& ev) {
  switch (ev.type) {
    case SDL_WINDOWEVENT:
      HandleWindowEvent(ev.window);
      break;
    case SDL_MOUSEMOTION:
      HandleMouseMotion(ev.motion);
      break;
    case SDL_MOUSEBUTTONDOWN: {
      // Screen coordinates are the window position plus the event's offset: a window at x 100 and
      // a click at 20 give 120.
      pointer_x_ = applied_x_ + ev.button.x, pointer_y_ = applied_y_ + ev.button.y;
      int button = ButtonFromSdl(ev.button.button);
      // Presses are ignored while a form is being moved.
      if (button && !desktop_.moving)
        desktop_.MouseDown(pointer_x_, pointer_y_, button, ShiftFromSdl(SDL_GetModState()), loop_.NowMs());
      break;
    }
    case SDL_MOUSEBUTTONUP: {
      pointer_x_ = applied_x_ + ev.button.x, pointer_y_ = applied_y_ + ev.button.y;
      int button = ButtonFromSdl(ev.button.button);
      if (desktop_.moving) {
        Form* moved = desktop_.moving;
        // Only the left button ends the move. Any release resets move_started_, so the next motion
        // takes a fresh starting point.
        if (button == kButtonLeft) desktop_.moving = nullptr;
        move_started_ = false;
        if (!desktop_.moving && desktop_.on_form_moved) desktop_.on_form_moved(*moved);
      } else if (button) {
        desktop_.MouseUp(pointer_x_, pointer_y_, button, ShiftFromSdl(SDL_GetModState()));
      }
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      int code = KeyCodeFromSdl(ev.key.keysym.sym);
      // F12 is swallowed on both press and release; only the first, non-repeated press saves a
      // screenshot.
      if (code == kKeyF12) {
        if (ev.type == SDL_KEYDOWN && !ev.key.repeat) {
          std::string name = TimestampedScreenshotName();
          if (!SaveScreenshot(name)) std::fprintf(stderr, "tessaly: cannot write screenshot %s\n", name.c_str());
        }
      } else if (code && ev.type == SDL_KEYDOWN) {
        desktop_.KeyDown(code, ShiftFromSdl(ev.key.keysym.mod));
      } else if (code) {
        desktop_.KeyUp(code, ShiftFromSdl(ev.key.keysym.mod));
      }
      break;
    }
    case SDL_TEXTINPUT:
      desktop_.TypeText(ev.text.text);
      break;
    default:
      break;
  }
}

void SdlRenderer::HandleWindowEvent(const SDL_WindowEvent& ev) {
  Form* main = MainForm();
  // Events for any other window are ignored.
  if (!window_ || !main || ev.windowID != SDL_GetWindowID(window_)) return;
  switch (ev.event) {
    case SDL_WINDOWEVENT_CLOSE:
      if (main->on_close_request) main->on_close_request(*main);
      else loop_.Quit();
      break;
    case SDL_WINDOWEVENT_MOVED:
      // Our own moves come back as events too; only a position we did not
      // ask for is the window system's, and the form follows it.
      if (!desktop_.moving && (ev.data1 != applied_x_ || ev.data2 != applied_y_)) {
        main->left = applied_x_ = ev.data1;
        main->top = applied_y_ = ev.data2;
        if (desktop_.on_form_moved) desktop_.on_form_moved(*main);
      }
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      // applied_state_ is updated too, so FollowMainForm does not minimise the window again.
      main->window_state = applied_state_ = WindowState::kMinimized;
      break;
    case SDL_WINDOWEVENT_RESTORED: {
      // Our own restores come back as events too; only the window system's
      // restore of a window the program holds minimised is news.
      const bool theirs = main->window_state == WindowState::kMinimized;
      main->window_state = applied_state_ = WindowState::kNormal;
      if (theirs && main->on_restored) main->on_restored(*main);
      break;
    }
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      // The stored frame is copied again without repainting.
      Present();
      break;
    default:
      break;
  }
}

void SdlRenderer::HandleMouseMotion(const SDL_MouseMotionEvent& ev) {
  const int x = applied_x_ + ev.x, y = applied_y_ + ev.y;
  if (Form* f = desktop_.moving) {
    if (!move_started_) {
      // The move starts from where the pointer was when it was asked for.
      move_started_ = true;
      move_pointer_x_ = pointer_x_, move_pointer_y_ = pointer_y_;
      move_form_left_ = f->left, move_form_top_ = f->top;
    }
    // Example: the move started with the pointer at 300 and the form at 100; the pointer now at
    // 340 puts the form at 140.
    f->left = move_form_left_ + (x - move_pointer_x_);
    f->top = move_form_top_ + (y - move_pointer_y_);
  } else {
    move_started_ = false;
    desktop_.MouseMove(x, y, ButtonsFromSdlState(ev.state), ShiftFromSdl(SDL_GetModState()));
  }
  pointer_x_ = x, pointer_y_ = y;
  // Any motion hides the tooltip; UpdateTooltip brings it back after the pointer rests again.
  desktop_.tooltip.text.clear();
  last_motion_ms_ = loop_.NowMs();
  ShowPointerOf(desktop_.hovered);
}

void SdlRenderer::ShowPointerOf(const Element* e) {
  // The toolkit's pointer numbers: 15 the four-way move, 99 the hand; every
  // other value the arrow.
  const int shape = e ? e->mouse_pointer : 0;
  SDL_SystemCursor want = shape == 15 ? SDL_SYSTEM_CURSOR_SIZEALL : shape == 99 ? SDL_SYSTEM_CURSOR_HAND : SDL_SYSTEM_CURSOR_ARROW;
  // A new system cursor is created only when the wanted shape differs, and the old one is freed
  // after the new one is set.
  if (!video_ || want == cursor_shape_) return;
  SDL_Cursor* cursor = SDL_CreateSystemCursor(want);
  if (!cursor) return;
  SDL_SetCursor(cursor);
  if (cursor_) SDL_FreeCursor(cursor_);
  cursor_ = cursor;
  cursor_shape_ = want;
}

bool SdlRenderer::UpdateTooltip() {
  const Element* e = desktop_.hovered;
  const bool due = e && !e->tooltip.empty() && e->ShownOnForm() && loop_.NowMs() - last_motion_ms_ >= kTooltipDelayMs;
  // A tooltip already showing this text is not set again, so the pump is not asked to redraw.
  if (!due || desktop_.tooltip.text == e->tooltip) return false;
  // The tooltip sits 12 pixels right of and 18 below the pointer: a pointer at (500, 300) puts it
  // at (512, 318).
  desktop_.tooltip = Desktop::Tooltip{e->tooltip, static_cast<double>(pointer_x_ + 12), static_cast<double>(pointer_y_ + 18)};
  return true;
}

}  // namespace tess
