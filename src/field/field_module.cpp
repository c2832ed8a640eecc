/*
 * Connects the field to the engine: registration adds the field's elements and installs the hooks
 * for map and sprite storage, and the reset puts the shared field, window, sprite and input state
 * back.
 */
#include "field/field_module.h"

#include "engine/main_loop.h"
#include "engine/value_kind_table.h"
#include "field/field_state.h"
#include "field/input.h"
#include "field/main_window.h"
#include "field/screenshots.h"
#include "field/sprites.h"
#include "graphics/map_value.h"
#include "platform/platform.h"

namespace tobik {

void RegisterWindowElements();
void RegisterSpriteMotionElements();
void RegisterFieldElements();
void RegisterDrawingElements();
void RegisterInputElements();

namespace {

using MapTable = ValueKindTable<Map, Kind::Map>;

// The first global map is the field: a new one is made unique, drawn
// whole, and changes the window when its size changed.
void MapAssigned(int32_t entry) {
  if (entry != 0) return;
  MapTable::values[0].MakeUnique();
  // Compared before FieldMapChanged, which copies the new size into Field and would make both
  // sides equal.
  bool resized =
      MapTable::values[0].Width() != Field.squaresWide || MapTable::values[0].Height() != Field.squaresHigh;
  FieldMapChanged();
  MarkAllDirty();
  if (resized) FieldSizeChanged();
}

}  // namespace

void RegisterFieldModule() {
  RegisterWindowElements();
  RegisterSpriteMotionElements();
  RegisterFieldElements();
  RegisterDrawingElements();
  RegisterInputElements();
  MapTable::assigned = MapAssigned;
  SpriteTable::store = SetSpriteLook;
  SpriteTable::released = ForgetSpritesFrom;
}

void ResetFieldModule() {
  SetScreenshots({});
  PlatformDestroyMainWindow();
  // A fresh FieldState also drops the layers, lookup tables and dirty list, so a field size of 0
  // holds until a map is assigned again.
  Field = FieldState();
  MainWindow = MainWindowState();
  ResetSprites();
  ResetInput();
}

}  // namespace tobik
