/*
 * Answers joystick reads either from state that a script has set or from devices opened through
 * SDL. PlatformReadJoystick chooses for each number: after a Script call has named a valid one,
 * the scripted table answers for it and SDL is not asked. Otherwise ReadDevice starts SDL on the
 * first read, brings the device table up to date and copies out axes and buttons. JoysticksTerm
 * closes the devices and clears the flags, so a later read starts SDL again; the scripted table
 * survives it.
 */
#include "platform/sdl/sdl_api.h"
#include "platform/joysticks.h"


#include <cmath>

namespace tobik {

namespace {

// A script's joystick: axes from 0 to 65535.
struct ScriptedJoystick {
  // Scripted but not connected reads as a missing joystick; it does not fall back to a real
  // device.
  bool scripted = false, connected = false;
  // Axes rest at the centre. Six are stored, but PlatformReadJoystick reports the first three.
  int32_t position[6] = {32768, 32768, 32768, 32768, 32768, 32768};
  uint32_t buttons = 0;
};
ScriptedJoystick scripted[kJoysticks];

const SdlApi* sdl = nullptr;
bool sdlReady = false, sdlTried = false;
SDL_Joystick* devices[kJoysticks] = {};
// Where an entry is set, the controller owns the joystick in `devices` at the same place, so only
// the controller may be closed there.
SDL_GameController* controllers[kJoysticks] = {};

// The devices as they are now: unplugged ones closed, new ones opened in
// the free places.
void RefreshDevices() {
  sdl->SDL_JoystickUpdate();
  for (int n = 0; n < kJoysticks; ++n)
    if (devices[n] && !sdl->SDL_JoystickGetAttached(devices[n])) {
      if (controllers[n]) sdl->SDL_GameControllerClose(controllers[n]);
      else sdl->SDL_JoystickClose(devices[n]);
      devices[n] = nullptr;
      controllers[n] = nullptr;
    }
  int count = sdl->SDL_NumJoysticks();
  for (int index = 0; index < count; ++index) {
    // Device indexes shift as devices come and go, while the instance id stays with an opened
    // device. Comparing ids keeps one device from taking two places.
    SDL_JoystickID id = sdl->SDL_JoystickGetDeviceInstanceID(index);
    bool open = false;
    for (int n = 0; n < kJoysticks; ++n) open |= devices[n] && sdl->SDL_JoystickInstanceID(devices[n]) == id;
    if (open) continue;
    // The lowest free place is taken; with none free the device is passed over. If opening fails
    // the place stays null and the next read tries again.
    for (int n = 0; n < kJoysticks; ++n)
      if (!devices[n]) {
        // A standard controller: its stick, d-pad and face buttons as a
        // joystick's axes and buttons.
        if (sdl->SDL_IsGameController(index)) {
          controllers[n] = sdl->SDL_GameControllerOpen(index);
          devices[n] = controllers[n] ? sdl->SDL_GameControllerGetJoystick(controllers[n]) : nullptr;
        } else {
          devices[n] = sdl->SDL_JoystickOpen(index);
        }
        break;
      }
  }
}

bool ReadDevice(int n, PlatformJoystick& out) {
  // SDL looks for devices when a program first reads a joystick: that
  // search takes longer than starting most programs.
  if (!sdlTried) {
    // Set before the attempt, so that a missing library or failed start is not retried on each
    // read.
    sdlTried = true;
    sdl = LoadSdl();
    if (sdl) {
      sdl->SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
      sdlReady = sdl->SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) == 0;
    }
  }
  if (!sdlReady) return false;
  RefreshDevices();
  SDL_Joystick* j = devices[n];
  if (!j) return false;
  for (int a = 0; a < 3; ++a) out.min[a] = -32768, out.max[a] = 32767;
  if (SDL_GameController* c = controllers[n]) {
    out.position[0] = sdl->SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
    out.position[1] = sdl->SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY);
    // Each trigger runs from 0 to 32767, so the difference makes one centred axis: right fully
    // pressed gives 32767, left alone -32767, both together 0.
    out.position[2] = sdl->SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) -
                      sdl->SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    // The d-pad is read after the stick and overrides it with full deflection. Were left and right
    // both down, right would win because it is tested later.
    if (sdl->SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) out.position[0] = -32768;
    if (sdl->SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) out.position[0] = 32767;
    if (sdl->SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_UP)) out.position[1] = -32768;
    if (sdl->SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN)) out.position[1] = 32767;
    const SDL_GameControllerButton kFace[4] = {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B,
                                               SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y};
    for (int b = 0; b < 4; ++b)
      if (sdl->SDL_GameControllerGetButton(c, kFace[b])) out.buttons |= 1u << b;
    return true;
  }
  // With two axes, positions 0 and 1 are read and axis 2 gets the empty range 0 to 0. A negative
  // count, SDL's error result, gives all three the empty range.
  int axes = sdl->SDL_JoystickNumAxes(j);
  for (int a = 0; a < 3 && a < axes; ++a) out.position[a] = sdl->SDL_JoystickGetAxis(j, a);
  // A joystick without the axis has no range there.
  for (int a = axes < 0 ? 0 : axes; a < 3; ++a) out.min[a] = out.max[a] = 0;
  int buttons = sdl->SDL_JoystickNumButtons(j);
  for (int b = 0; b < buttons && b < 32; ++b)
    if (sdl->SDL_JoystickGetButton(j, b)) out.buttons |= 1u << b;
  return true;
}

}  // namespace

void JoysticksInit() { sdlTried = sdlReady = false; }

void JoysticksTerm() {
  for (int n = 0; n < kJoysticks; ++n) {
    // Places are filled only after SDL has loaded, so `sdl` is not null whenever one of these is
    // set.
    if (controllers[n]) sdl->SDL_GameControllerClose(controllers[n]);
    else if (devices[n]) sdl->SDL_JoystickClose(devices[n]);
    devices[n] = nullptr;
    controllers[n] = nullptr;
  }
  if (sdlReady) sdl->SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
  sdlReady = sdlTried = false;
}

bool PlatformReadJoystick(int32_t n, PlatformJoystick& out) {
  out = PlatformJoystick();
  if (n < 0 || n >= kJoysticks) return false;
  const ScriptedJoystick& s = scripted[n];
  if (!s.scripted) return ReadDevice(n, out);
  if (!s.connected) return false;
  for (int a = 0; a < 3; ++a) {
    out.min[a] = 0;
    out.max[a] = 65535;
    out.position[a] = s.position[a];
  }
  out.buttons = s.buttons;
  return true;
}

void ScriptJoystick(int32_t n, bool connected) {
  if (n < 0 || n >= kJoysticks) return;
  scripted[n].scripted = true;
  scripted[n].connected = connected;
}

// `value` is in millionths: -1000000 gives 0, 1000000 gives 65535, and 0 gives 32767.5, which
// rounds to the even 32768, the same centre an untouched axis has.
void ScriptJoystickAxis(int32_t n, int32_t axis, int32_t value) {
  if (n < 0 || n >= kJoysticks || axis < 0 || axis >= 6) return;
  scripted[n].scripted = true;
  // -1 ... 1 onto 0 ... 65535, to the nearest (ties to even).
  scripted[n].position[axis] = int32_t(std::nearbyint((value / 1000000.0 + 1) / 2 * 65535));
}

void ScriptJoystickButton(int32_t n, int32_t button, bool down) {
  if (n < 0 || n >= kJoysticks || button < 0 || button >= 32) return;
  scripted[n].scripted = true;
  if (down) scripted[n].buttons |= 1u << button;
  else scripted[n].buttons &= ~(1u << button);
}

// The direction is not kept; the call only marks the joystick as scripted.
void ScriptJoystickPov(int32_t n, int32_t) {
  if (n >= 0 && n < kJoysticks) scripted[n].scripted = true;
}

}  // namespace tobik
