// SDL2's functions that the platform uses (sound output, joysticks),
// loaded from the library when first needed, so that a program that uses
// neither does not load SDL and the sound and input libraries it brings.
#pragma once
#include <SDL.h>

#include "platform/common/lazy_library.h"

namespace tobik {

#define TOBIK_SDL_FUNCTIONS(X)                                                                              \
  X(SDL_InitSubSystem) X(SDL_QuitSubSystem) X(SDL_WasInit) X(SDL_SetHint) X(SDL_OpenAudioDevice)          \
  X(SDL_CloseAudioDevice) X(SDL_PauseAudioDevice) X(SDL_QueueAudio) X(SDL_GetQueuedAudioSize)             \
  X(SDL_ClearQueuedAudio) X(SDL_NumJoysticks) X(SDL_JoystickUpdate) X(SDL_JoystickOpen)                   \
  X(SDL_JoystickClose) X(SDL_JoystickNumButtons) X(SDL_JoystickNumAxes) X(SDL_JoystickInstanceID)         \
  X(SDL_JoystickGetDeviceInstanceID) X(SDL_JoystickGetButton) X(SDL_JoystickGetAxis)                       \
  X(SDL_JoystickGetAttached) X(SDL_IsGameController) X(SDL_GameControllerOpen) X(SDL_GameControllerClose) \
  X(SDL_GameControllerGetJoystick) X(SDL_GameControllerGetAxis) X(SDL_GameControllerGetButton)

struct SdlApi {
  TOBIK_SDL_FUNCTIONS(TOBIK_LAZY_POINTER)
};

// The functions, or null when the library or one of them is missing.
const SdlApi* LoadSdl();

}  // namespace tobik
