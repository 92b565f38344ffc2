/*
 * Holds forms and their elements as data and routes input to them. A Form owns its elements in a
 * vector whose order is the z-order, with the last frontmost, and also indexes them by name and
 * index for Find. Desktop owns the forms and their raise order. A mouse down goes through FormAt
 * and HitTest, and that element keeps the capture until MouseUp, which decides between click and
 * double-click from the state MouseDown left. Keys reach the frontmost form, then the focused
 * element, then text-box editing, where carets count UTF-8 characters through CharStarts.
 */
#include "ui/elements.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tess {

void Element::SetPicture(PictureRef p) {
  picture = std::move(p);
  if (auto_size && picture) {
    width = picture->width;
    height = picture->height;
  }
}

// Adds each container's offset in turn: an element at left 10 inside a picture box at left 50
// gives 60.
double Element::FormLeft() const { return left + (container ? container->FormLeft() : 0); }

double Element::FormTop() const { return top + (container ? container->FormTop() : 0); }

bool Element::ShownOnForm() const {
  for (const Element* e = this; e; e = e->container)
    if (!e->visible) return false;
  return true;
}

// At 96 dpi a point is 4/3 of a pixel, so 9 points gives 12.
int FontPixels(double points) { return std::max(1, static_cast<int>(std::lround(points * 96 / 72))); }

int ListLineHeight(const Element& list) { return FontPixels(list.font_size) + 4; }

int ListFirstShown(const Element& list) {
  // The number of lines that fit inside the insets, at least one. Height 100 with 9-point text
  // gives (100 - 4) / 16 = 6, and with 10 items top_index is then held to 0..4.
  const int page = std::max(1, (static_cast<int>(list.height) - 2 * kBoxTextInset) / ListLineHeight(list));
  const int count = static_cast<int>(list.items.size());
  return std::clamp(list.top_index, 0, std::max(0, count - page));
}

Form::Form(std::string n) : name(std::move(n)) {}

Element& Form::Add(ElementKind kind, const std::string& ename, int index) {
  auto e = std::make_unique<Element>();
  e->form = this;
  e->kind = kind;
  e->name = ename;
  e->index = index;
  // try_emplace leaves an existing mapping in place, so a second element with the same name and
  // index stays in the z-order but is never found.
  by_name_.try_emplace({ename, index}, e.get());  // Find keeps the first of a name and index
  elements_.push_back(std::move(e));
  return *elements_.back();
}

Element& Form::Load(const std::string& ename, int index) {
  if (Element* existing = Find(ename, index)) return *existing;
  Element& base = At(ename, 0);
  // The copy takes every field of element 0, including its container, form and handlers; only
  // index and visibility change.
  auto e = std::make_unique<Element>(base);
  e->index = index;
  e->visible = false;
  by_name_[{ename, index}] = e.get();
  auto it = std::find_if(elements_.begin(), elements_.end(),
                         [&](const auto& p) { return p.get() == &base; });
  // Inserting just after element 0 puts the copy in front of it but behind everything added later.
  return **elements_.insert(it + 1, std::move(e));
}

void Form::Unload(const std::string& ename, int index) {
  if (index == 0) return;  // element 0 of an array was created, not loaded
  by_name_.erase({ename, index});
  // Removes every element with this name and index, including duplicates made by Add.
  std::erase_if(elements_, [&](const auto& p) { return p->name == ename && p->index == index; });
}

Element* Form::Find(const std::string& ename, int index) const {
  auto found = by_name_.find({ename, index});
  return found == by_name_.end() ? nullptr : found->second;
}

Element& Form::At(const std::string& ename, int index) const {
  Element* e = Find(ename, index);
  if (!e) {
    std::fprintf(stderr, "tessaly: no display element %s.%s(%d)\n", name.c_str(), ename.c_str(), index);
    std::abort();
  }
  return *e;
}

std::vector<Element*> Form::Array(const std::string& ename) const {
  std::vector<Element*> out;
  for (const auto& e : elements_)
    if (e->name == ename && e->index >= 0) out.push_back(e.get());
  std::sort(out.begin(), out.end(), [](const Element* a, const Element* b) { return a->index < b->index; });
  return out;
}

void Form::BringToFront(Element& e) {
  auto it = std::find_if(elements_.begin(), elements_.end(), [&](const auto& p) { return p.get() == &e; });
  if (it == elements_.end()) return;
  // Rotating it to the end makes it frontmost and keeps the others in their order.
  std::rotate(it, it + 1, elements_.end());
}

void Form::SendToBack(Element& e) {
  auto it = std::find_if(elements_.begin(), elements_.end(), [&](const auto& p) { return p.get() == &e; });
  if (it == elements_.end()) return;
  // Just behind the first element of the same container, never behind the
  // container itself.
  auto back = std::find_if(elements_.begin(), it, [&](const auto& p) {
    return p->container == e.container || p.get() == e.container;
  });
  // The search covers only the elements behind e. Example: container at position 3, a sibling at
  // 4, e at 6. The search stops at 3 and steps to 4, so e moves to 4 and the sibling shifts to 5.
  if (back != it && back->get() == e.container) ++back;
  std::rotate(back, it, it + 1);
}

int Form::ZOf(const Element& e) const {
  for (size_t i = 0; i < elements_.size(); ++i)
    if (elements_[i].get() == &e) return static_cast<int>(i);
  return -1;
}

Element* Form::HitTest(double x, double y) const {
  for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) {
    Element* e = it->get();
    if (!e->ShownOnForm() || !e->enabled) continue;
    bool inside = true;
    // The point must lie inside the element and inside every container above it, so any part lying
    // outside its container is not hit.
    for (const Element* c = e; c && inside; c = c->container) {
      double l = c->FormLeft(), t = c->FormTop();
      inside = x >= l && x < l + c->width && y >= t && y < t + c->height;
    }
    if (inside) return e;
  }
  return nullptr;
}

Form& Desktop::AddForm(const std::string& fname) {
  forms_.push_back(std::make_unique<Form>(fname));
  raise_order_.push_back(forms_.back().get());
  return *forms_.back();
}

Form* Desktop::FindForm(const std::string& fname) const {
  for (const auto& f : forms_)
    if (f->name == fname) return f.get();
  return nullptr;
}

std::vector<Form*> Desktop::FormsBackToFront() const {
  std::vector<Form*> out;
  // Two passes keep the raise order within each group while putting all topmost forms after all
  // the others.
  for (Form* f : raise_order_)
    if (!f->topmost) out.push_back(f);
  for (Form* f : raise_order_)
    if (f->topmost) out.push_back(f);
  return out;
}

void Desktop::Raise(Form& f) {
  auto it = std::find(raise_order_.begin(), raise_order_.end(), &f);
  if (it != raise_order_.end()) std::rotate(it, it + 1, raise_order_.end());
}

Form* Desktop::FormAt(double x, double y) const {
  auto order = FormsBackToFront();
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    Form* f = *it;
    if (!f->visible || f->window_state == WindowState::kMinimized) continue;
    if (x >= f->left && x < f->left + f->width && y >= f->top && y < f->top + f->height) return f;
  }
  return nullptr;
}

namespace {

MouseEvent RelativeTo(const Element& e, double x, double y, int button, int shift) {
  // Screen point minus the form's origin, minus the element's offset on the form.
  return MouseEvent{button, shift, x - e.form->left - e.FormLeft(), y - e.form->top - e.FormTop()};
}

}  // namespace

void Desktop::MouseDown(double x, double y, int button, int shift, int64_t now_ms) {
  Form* f = FormAt(x, y);
  if (!f) return;
  Element* e = f->HitTest(x - f->left, y - f->top);
  if (!e) {
    if (f->on_mouse_down) f->on_mouse_down(*f, MouseEvent{button, shift, x - f->left, y - f->top});
    return;
  }
  // Only the left button clicks; another button's down leaves a pending
  // double-click alone.
  if (button == kButtonLeft) {
    // A double-click needs the same element within 500 ms. Clearing last_down_ after one makes a
    // third quick press a plain click again: downs at 0, 300 and 600 ms give click, double-click,
    // click.
    dbl_pending_ = e == last_down_ && now_ms - last_down_ms_ <= 500;
    last_down_ = dbl_pending_ ? nullptr : e;
    last_down_ms_ = now_ms;
  }
  click_button_ = button;
  captured_ = e;
  // Windowed elements take the keyboard focus when clicked; images and
  // labels are drawn on their container and never hold it.
  if (e->kind == ElementKind::kTextBox || e->kind == ElementKind::kListBox || e->kind == ElementKind::kPictureBox)
    focus = e;
  if (e->kind == ElementKind::kListBox && button == kButtonLeft) {
    const double y_in = y - f->top - e->FormTop() - kBoxTextInset;
    const int line = ListFirstShown(*e) + static_cast<int>(std::floor(y_in / ListLineHeight(*e)));
    if (y_in >= 0 && line < static_cast<int>(e->items.size())) e->list_index = line;
  }
  if (e->on_mouse_down) e->on_mouse_down(*e, RelativeTo(*e, x, y, button, shift));
}

void Desktop::MouseMove(double x, double y, int buttons, int shift) {
  // While the mouse is captured, moves go to the captured element and hovered keeps its last
  // value.
  Element* e = captured_;
  if (!e) {
    Form* f = FormAt(x, y);
    e = f ? f->HitTest(x - f->left, y - f->top) : nullptr;
    hovered = e;
    if (!e && f && f->on_mouse_move) f->on_mouse_move(*f, MouseEvent{buttons, shift, x - f->left, y - f->top});
  }
  if (e && e->on_mouse_move) e->on_mouse_move(*e, RelativeTo(*e, x, y, buttons, shift));
}

void Desktop::MouseUp(double x, double y, int button, int shift) {
  Element* e = captured_;
  // Cleared before any handler runs, so every up ends the capture.
  captured_ = nullptr;
  if (!e) return;
  // The handler of the down may have removed or hidden the element; only a
  // live element gets the up.
  bool live = false;
  for (const auto& f : forms_)
    if (f->ZOf(*e) >= 0) live = true;
  if (!live) return;
  if (e->on_mouse_up) e->on_mouse_up(*e, RelativeTo(*e, x, y, button, shift));
  Form* f = FormAt(x, y);
  // Releasing away from the element, or a capture begun by a button other than the left, raises no
  // click.
  bool over = f && f->HitTest(x - f->left, y - f->top) == e;
  if (!over || click_button_ != kButtonLeft) return;
  if (dbl_pending_) {
    dbl_pending_ = false;
    // Without a double-click handler, the second press still counts as a click.
    if (e->on_dbl_click) e->on_dbl_click(*e);
    else if (e->on_click) e->on_click(*e);
  } else if (e->on_click) {
    e->on_click(*e);
  }
}

namespace {

Form* FrontmostShown(const std::vector<Form*>& order) {
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if ((*it)->visible && (*it)->window_state != WindowState::kMinimized) return *it;
  return nullptr;
}

// The byte offset of every character of UTF-8 `s`, and s.size() last; a
// byte that starts no valid sequence counts as a character of its own.
std::vector<size_t> CharStarts(const std::string& s) {
  std::vector<size_t> starts;
  for (size_t i = 0; i < s.size();) {
    starts.push_back(i);
    const auto b = static_cast<unsigned char>(s[i]);
    // Takes the sequence length from the lead byte. A sequence cut off by the end of the string,
    // or holding a byte that is not 10xxxxxx, shrinks to one byte. For "a中" the result is {0, 1,
    // 4}.
    size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    if (i + n > s.size()) n = 1;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) n = 1;
    i += n;
  }
  starts.push_back(s.size());
  return starts;
}

}  // namespace

void Desktop::KeyDown(int key_code, int shift) {
  KeyEvent k{key_code, shift};
  if (Form* f = FrontmostShown(FormsBackToFront()); f && f->key_preview && f->on_key_down) f->on_key_down(*f, k);
  if (!focus) return;
  if (focus->on_key_down) focus->on_key_down(*focus, k);
  // Checked again because either handler may have moved or cleared the focus.
  if (!focus || focus->kind != ElementKind::kTextBox || !focus->enabled) return;
  Element& box = *focus;
  const std::vector<size_t> starts = CharStarts(box.caption);
  const size_t length = starts.size() - 1;
  // A caret beyond the text's length is held to that length first.
  box.caret = std::min(box.caret, length);
  switch (key_code) {
    case kKeyBack:
      if (box.caret == 0) break;
      // Erases all the bytes of the one character before the caret.
      box.caption.erase(starts[box.caret - 1], starts[box.caret] - starts[box.caret - 1]);
      --box.caret;
      if (box.on_change) box.on_change(box);
      break;
    case kKeyLeft: box.caret -= box.caret > 0 ? 1 : 0; break;
    case kKeyRight: box.caret += box.caret < length ? 1 : 0; break;
    case kKeyHome: box.caret = 0; break;
    case kKeyEnd: box.caret = length; break;
    default: break;
  }
}

void Desktop::KeyUp(int key_code, int shift) {
  KeyEvent k{key_code, shift};
  if (Form* f = FrontmostShown(FormsBackToFront()); f && f->on_key_up) f->on_key_up(*f, k);
}

void Desktop::BeginWindowMove(Form& f) {
  captured_ = nullptr;
  moving = &f;
}

void Desktop::TypeText(const std::string& utf8) {
  if (!focus || focus->kind != ElementKind::kTextBox || !focus->enabled || utf8.empty()) return;
  Element& box = *focus;
  const std::vector<size_t> starts = CharStarts(box.caption);
  box.caret = std::min(box.caret, starts.size() - 1);
  box.caption.insert(starts[box.caret], utf8);
  // The caret advances by characters, not bytes, so typing "中文" moves it by 2.
  box.caret += CharStarts(utf8).size() - 1;
  if (box.on_change) box.on_change(box);
}

}  // namespace tess
