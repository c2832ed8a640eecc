// The window functions of the platform interface, the same for every
// backend: they record what the runtime wants in the shared state and let
// the backend carry it out.
#include "platform/backend.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace tobik {

const PlatformBackend* ActiveBackend();

namespace {

PlatformWindowState window;
// Objects beside the main window, by entry; null where none lives.
std::vector<std::unique_ptr<PlatformWindowState>> objects;
uint64_t made = 0;  // objects made so far: their order
// Far more than any window table holds; a larger entry is a fault.
constexpr PlatformObjectId kMostObjects = 1 << 20;
uint32_t palette[256];
void (*sizingHook)(int32_t&, int32_t&) = nullptr;

// Without an active backend only the shared state changes; nothing is drawn or sent.
void Apply(uint32_t changes) {
  if (const PlatformBackend* b = ActiveBackend()) b->applyObject(kMainWindowObject, changes);
}

}  // namespace

PlatformWindowState& SharedWindow() { return window; }

// Null for a negative id, one past the table or an empty entry. The pointer holds until that
// object is destroyed, its entry is created anew or the table is reset; growth of the table moves
// only the owning pointers, not the states.
PlatformWindowState* SharedObject(PlatformObjectId id) {
  if (id == kMainWindowObject) return &window;
  if (id < 0 || size_t(id) >= objects.size()) return nullptr;
  return objects[size_t(id)].get();
}

PlatformWindowState* PlatformObjectOf(PlatformObjectId id) { return SharedObject(id); }

bool PlatformCreateObject(PlatformObjectId id, ObjectKind kind, PlatformObjectId owner) {
  if (id <= kMainWindowObject || id >= kMostObjects || !SharedObject(owner)) return false;
  // An entry in use is replaced: its old object goes first, and the backend hears of it.
  PlatformDestroyObject(id);
  // Entry 5 in an empty table makes six entries, the unused ones null.
  if (size_t(id) >= objects.size()) objects.resize(size_t(id) + 1);
  auto o = std::make_unique<PlatformWindowState>();
  o->kind = kind;
  o->owner = owner;
  // Counted up before use, so the first object gets 1; the count is not reset with the table, so
  // later objects still sort last.
  o->sequence = ++made;
  o->created = true;
  // Stored before the backend is called, so that it can look up the kind and owner by id.
  objects[size_t(id)] = std::move(o);
  if (const PlatformBackend* b = ActiveBackend()) b->applyObject(id, kChangeCreate);
  return true;
}

void PlatformDestroyObject(PlatformObjectId id) {
  if (id == kMainWindowObject || !SharedObject(id)) return;
  // The backend is told while the state still exists; the reset after it frees the state.
  if (const PlatformBackend* b = ActiveBackend()) b->applyObject(id, kChangeDestroy);
  objects[size_t(id)].reset();
}

void PlatformApplyObject(PlatformObjectId id, uint32_t changes) {
  if (!SharedObject(id)) return;
  if (const PlatformBackend* b = ActiveBackend()) b->applyObject(id, changes);
}

std::vector<PlatformObjectId> PlatformObjectsInOrder() {
  std::vector<PlatformObjectId> ids;
  for (size_t i = 1; i < objects.size(); ++i)
    if (objects[i]) ids.push_back(PlatformObjectId(i));
  // Entries are reused, so their index says nothing about age: an object made at entry 3 and then
  // one at entry 1 come out as 3, 1.
  std::sort(ids.begin(), ids.end(), [](PlatformObjectId a, PlatformObjectId b) {
    return objects[size_t(a)]->sequence < objects[size_t(b)]->sequence;
  });
  return ids;
}

void PlatformActAsUser(const PlatformUserAction& action) {
  if (const PlatformBackend* b = ActiveBackend()) b->actAsUser(action);
}

// The backend is not told, so its own widgets must be torn down separately. The palette and the
// sizing hook stay.
void ResetSharedObjects() {
  objects.clear();
  window = PlatformWindowState();
}

const uint32_t* PaletteColours() { return palette; }

void PlatformSetPalette(const uint32_t rgb[256]) {
  // The top byte becomes FF whatever the caller left there: 0x00102030 is kept as 0xFF102030.
  for (int i = 0; i < 256; ++i) palette[i] = 0xFF000000u | rgb[i];
}

void SnapClientSize(int32_t& clientWidth, int32_t& clientHeight) {
  if (sizingHook) sizingHook(clientWidth, clientHeight);
}

// These three need an active backend, and so does PlatformPlaceWindow, which calls two of them.
PlatformScreen PlatformScreenMetrics() { return ActiveBackend()->screen(); }
PlatformFrame PlatformWindowFrame() { return ActiveBackend()->frame(); }
int32_t PlatformStatusBarHeight() { return ActiveBackend()->statusBarHeight(); }
const PlatformWindowState& PlatformWindowNow() { return window; }

void PlatformSetWindowTitle(std::string_view utf8) {
  window.title = std::string(utf8);
  Apply(kChangeTitle);
}

void PlatformSetWindowIcon(int32_t image) {
  window.icon = image;
  Apply(kChangeIcon);
}

void PlatformSetStatusBar(bool shown, std::string_view utf8) {
  // An unchanged bar is not sent again, so a program may set it as often as it likes.
  if (window.statusBarShown == shown && window.statusText == utf8) return;
  window.statusBarShown = shown;
  window.statusText = std::string(utf8);
  Apply(kChangeStatusBar);
}

void PlatformSetCursor(int32_t image) {
  if (window.cursor == image) return;
  window.cursor = image;
  Apply(kChangeCursor);
}

void PlatformPlaceWindow(const PlatformRect& outer) {
  window.outer = outer;
  PlatformFrame f = PlatformWindowFrame();
  window.clientWidth = outer.width - f.left - f.right;
  // The client area is what frame and status bar leave: 480 high with 30 above, 4 below and a bar
  // of 20 gives 426.
  window.clientHeight = outer.height - f.top - f.bottom - (window.statusBarShown ? PlatformStatusBarHeight() : 0);
  Apply(kChangePlace);
}

void PlatformShowWindow(bool show) {
  // In console mode the window stays hidden until the mode ends.
  window.visible = show && !window.console;
  // Set even when console mode keeps the window hidden; hiding leaves it as it was.
  if (show) window.focused = true;
  Apply(kChangeShow);
}

void PlatformSetFullScreen(bool on, int32_t width, int32_t height) {
  window.fullScreen = on;
  window.fullScreenWidth = on ? width : 0;
  window.fullScreenHeight = on ? height : 0;
  // Leaving full screen does not restore the earlier client size here; it stands until a placement
  // or the backend sets it.
  if (on) window.clientWidth = width, window.clientHeight = height;
  Apply(kChangeFullScreen);
}

void PlatformMinimise(bool minimise) {
  window.minimised = minimise;
  Apply(kChangeMinimise);
}

void PlatformSetForeground(bool front) {
  window.foreground = front;
  if (front) window.minimised = false;
  Apply(kChangeForeground);
}

void PlatformSetSizingHook(void (*snap)(int32_t&, int32_t&)) { sizingHook = snap; }

void PlatformPresentField(const uint8_t* indices, int32_t stride, int32_t width, int32_t height, int32_t x,
                          int32_t y, const PlatformRect& changed) {
  ActiveBackend()->present(indices, stride, width, height, x, y, changed);
}

void PlatformPresentOverlay(const uint32_t* argb, int32_t width, int32_t height, const PlatformRect& where) {
  const PlatformBackend* b = ActiveBackend();
  // A backend may leave presentOverlay null; the picture is then dropped.
  if (b && b->presentOverlay) b->presentOverlay(argb, width, height, where);
}

bool PlatformGrabClient(std::vector<uint32_t>& rgb, int32_t& width, int32_t& height) {
  const PlatformBackend* b = ActiveBackend();
  // Set even when the grab is refused, while rgb is then left as it was.
  width = window.clientWidth, height = window.clientHeight;
  if (!b || !b->grabClient || !window.created || width <= 0 || height <= 0) return false;
  // Zeroed first, so pixels the backend does not fill stay black.
  rgb.assign(size_t(width) * size_t(height), 0u);
  return b->grabClient(rgb.data(), width, height);
}

void PlatformGrabScreen(const PlatformRect& area, uint32_t* rgb) {
  // An empty area leaves rgb untouched; the backend sees only positive sizes.
  if (area.width > 0 && area.height > 0) ActiveBackend()->grabScreen(area, rgb);
}

}  // namespace tobik
