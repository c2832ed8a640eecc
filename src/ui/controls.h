// Windows and controls of the program: made, placed, styled, given texts
// and values, deleted; the user's doings to them taken back as changes.
// Everything acts on entries of the window table (window_table.h) and
// keeps the platform's record of each object in step.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/text.h"
#include "ui/window_table.h"

namespace tobik {

// Making and deleting (control_make.cpp). Both return the new entry, which
// becomes the current object.
int32_t CreateControl(ObjectKind kind, TextAlign align = TextAlign::Left);
int32_t CreateProgramWindow(ObjectKind kind);
// Object 0 is never deleted; a window takes what it owns with it.
void DeleteWindowObject(int32_t index);
void ResetControls();

// The platform's record brought in step with the entry for what `changes`
// (ObjectChange bits) names, and the backend told (control_sync.cpp).
void PushObject(int32_t index, uint32_t changes);
// The focus to a control (not to windows); the platform told.
void GiveFocus(int32_t index);
// The focus from the control to the next one in tab order, or to its
// window when none takes it.
void MoveFocusOn(int32_t window, int32_t from);
// The next (or previous) object of the window's tab order after `from`
// that takes the focus by Tab; -1 when none does.
int32_t NextTabStop(int32_t window, int32_t from, bool backwards);

// Place and size in squares of 32 pixels, y upward from the bottom of the
// owner's client area (control_geometry.cpp).
double ObjectX(int32_t index);
double ObjectY(int32_t index);
double ObjectWidth(int32_t index);
double ObjectHeight(int32_t index);
double ObjectClientWidth(int32_t index);
double ObjectClientHeight(int32_t index);
void SetObjectX(int32_t index, int32_t pixels);
void SetObjectY(int32_t index, int32_t pixels);  // pixels above the bottom
void SetObjectWidth(int32_t index, int32_t pixels);
void SetObjectHeight(int32_t index, int32_t pixels);
void SetObjectClientWidth(int32_t index, int32_t pixels);
void SetObjectClientHeight(int32_t index, int32_t pixels);
// The client size of a window (the main window's without its status bar).
int32_t ClientWidthOf(int32_t window);
int32_t ClientHeightOf(int32_t window);
// The object's rectangle holds the point (squares, y up from the bottom
// of its owner's client area): left and bottom edges in, right and top out.
bool ObjectHolds(int32_t index, double x, double y);

// Fonts, colours and styles (control_looks.cpp).
void RemakeFont(int32_t index);
void SetTextColour(int32_t index, uint32_t colour);
void SetBackColour(int32_t index, uint32_t colour);
void Restyle(int32_t index);
void SetCurrentFontName(const Text& name);
Text FontFamilyNames();

// Texts, items and values (control_texts.cpp).
Text ObjectText(int32_t index);
void SetObjectText(int32_t index, const Text& text);
void AddItem(int32_t index, const Text& item);
void ClearItems(int32_t index);
double ObjectValue(int32_t index);
void SetObjectValue(int32_t index, double value);
void SetChecked(int32_t index, bool on);
// The radio buttons of the button's group in the order they were made.
std::vector<int32_t> RadioGroupOf(int32_t index);
void SetIndeterminate(int32_t index, bool on);
void SetObjectIcon(int32_t index, const Icon& icon);
void SetObjectPicture(int32_t index, const Picture& picture);

// The user's doings as the platform reports them, and the keyboard
// between controls (control_events.cpp).
void HandleControlEvent(const struct PlatformEvent& event);

void RegisterWindowControlElements();

}  // namespace tobik
