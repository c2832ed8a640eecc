// The standard dialogs of every backend: a script's answer first, then the
// backend's own dialog, else cancelled.
#include "platform/backend.h"
#include "platform/input_script.h"
#include "platform/platform_dialogs.h"

namespace tobik {

const PlatformBackend* ActiveBackend();

namespace {

int32_t ButtonOf(DialogButton b) {
  switch (b) {
    case DialogButton::Ok: return kButtonOk;
    case DialogButton::Cancel: return kButtonCancel;
    case DialogButton::Abort: return kButtonAbort;
    case DialogButton::Retry: return kButtonRetry;
    case DialogButton::Ignore: return kButtonIgnore;
    case DialogButton::Yes: return kButtonYes;
    case DialogButton::No: return kButtonNo;
  }
  return kButtonCancel;
}

bool HasButton(const PlatformDialog& d, int32_t id) {
  for (int32_t i = 0; i < d.buttonCount; ++i)
    if (d.buttons[i] == id) return true;
  return false;
}

// Escape closes a box through its cancel button, or its default button
// where it has none.
int32_t CancelButtonOf(const PlatformDialog& d) {
  if (HasButton(d, kButtonCancel)) return kButtonCancel;
  return d.buttonCount > 0 ? d.buttons[d.defaultButton] : kButtonOk;
}

void Answer(const PlatformDialog& d, const DialogAnswer& given, PlatformDialogAnswer& a) {
  DialogAnswerKind kind = given.kind;
  if (d.kind == DialogKind::Message) {
    if (kind == DialogAnswerKind::Ok) a.button = d.buttonCount > 0 ? d.buttons[d.defaultButton] : kButtonOk;
    else if (kind == DialogAnswerKind::Button && HasButton(d, ButtonOf(given.button))) a.button = ButtonOf(given.button);
    else a.button = CancelButtonOf(d);
    return;
  }
  if (d.kind == DialogKind::Find) {
    // Only a find answer finds; anything else closes it.
    if (kind != DialogAnswerKind::Find) return;
    a.confirmed = true;
    a.matchCase = given.matchCase;
    a.wholeWord = given.wholeWord;
    SetDialogAnswerText(a, given.text.data(), uint32_t(given.text.size()));
    return;
  }
  // Other dialogs know only their OK and cancel buttons.
  if (kind == DialogAnswerKind::Button)
    kind = given.button == DialogButton::Ok ? DialogAnswerKind::Ok : DialogAnswerKind::Cancel;
  if (kind != DialogAnswerKind::Ok) return;
  a.confirmed = true;
  if (d.kind == DialogKind::Input) {
    const std::string& t = given.hasText ? given.text : std::string(d.text);
    SetDialogAnswerText(a, t.data(), uint32_t(t.size()));
  } else {
    a.typed = true;
    SetDialogAnswerText(a, given.text.data(), uint32_t(given.text.size()));
  }
}

}  // namespace

void PlatformRunDialog(const PlatformDialog& dialog, PlatformDialogAnswer& answer) {
  answer.confirmed = false;
  answer.typed = false;
  answer.button = dialog.kind == DialogKind::Message ? CancelButtonOf(dialog) : 0;
  SetDialogAnswerText(answer, "", 0);
  DialogAnswer given;
  if (TakeDialogAnswer(given)) {
    Answer(dialog, given, answer);
    return;
  }
  const PlatformBackend* b = ActiveBackend();
  if (b && b->runDialog) b->runDialog(dialog, answer);
}

}  // namespace tobik
