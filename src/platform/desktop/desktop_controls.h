// Program windows and controls on the desktop: each object of the window
// table is the Qt widget of its kind, placed by its state. What the user
// does to a widget goes through the rules of controls (the same as in the
// headless backend), and the widgets then show what the rules made of it.
#pragma once
#include <QFont>
#include <QTextDocument>
#include <QWidget>

#include "platform/backend.h"

namespace tobik {

// Carries out what changed in the state of a control or program window.
void ApplyControl(PlatformObjectId id, uint32_t changes);
// The user's action on a control, by the rules; the widgets follow.
void ActOnControlWidgets(const PlatformUserAction& action);
// Every control and program window gone, with the main window.
void DestroyControls();
// The widget that shows an object; null when it has none.
QWidget* ControlWidget(PlatformObjectId id);
// The object a widget (or a part of one) shows; -1 for none.
PlatformObjectId ObjectOfWidget(const QObject* widget);
// The program is changing widgets: what they report is not the user's.
bool ApplyingControls();

// The client area that holds the main window's controls (desktop_backend).
QWidget* MainClientArea();

// A control's font from the runtime's choice, on the field's own faces.
QFont ControlFont(const PlatformFontSpec& spec);

// Rich text between widgets and the shared state (runs).
void RunsToDocument(const std::vector<PlatformRichRun>& runs, QTextDocument& document);
std::vector<PlatformRichRun> DocumentToRuns(const QTextDocument& document);

// Keys pressed in controls reach the runtime; the ones its navigation
// takes (Tab, Enter, Escape, arrows between buttons, find) stay from the
// control. Installed once on the application.
void WatchControlKeys();

}  // namespace tobik
