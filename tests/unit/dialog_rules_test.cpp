// What the standard dialogs show, worked out from the program's operands,
// and the dialog texts of every language.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "base/codepage.h"
#include "base/languages.h"
#include "platform/platform_dialogs.h"
#include "ui/dialog_rules.h"

namespace tobik {
namespace {

std::string S(const Text& t) { return std::string(t.View()); }

TEST(FileDialogSetup, FolderNameAndExtensionOfTheInitialName) {
  struct Case {
    const char* initial;
    const char* folder;
    const char* name;
    const char* extension;
  };
  const Case cases[] = {
      {"C:\\DATA\\LEVEL.SAV", "C:\\DATA", "LEVEL", "SAV"},
      {" C:\\LEVEL.SAV\t", "C:\\", "LEVEL", "SAV"},      // trimmed; the root keeps its backslash
      {"\\LEVEL.SAV", "\\", "LEVEL", "SAV"},             // the root of the current drive
      {"D:LEVEL.TAR.GZ", "D:", "LEVEL", "TAR.GZ"},       // the drive part; from the first full stop
      {"DATA\\A\\B", "DATA\\A", "B", ""},
      {"C:\\DATA\\<LE|VEL>.\"SAV\"", "C:\\DATA", "LEVEL", "SAV"},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    FileDialogSetup s = WorkOutFileDialog(Text(), Text(), Text(c.initial, -1), Text("All files"));
    EXPECT_EQ(S(s.folder), c.folder) << c.initial;
    EXPECT_EQ(S(s.name), c.name) << c.initial;
    EXPECT_EQ(S(s.extension), c.extension) << c.initial;
  }
  // "*" is removed before the extension is taken, so it never reaches it.
  EXPECT_EQ(S(WorkOutFileDialog(Text(), Text(), Text("LEVEL.S*V"), Text("x")).extension), "SV");
}

TEST(FileDialogSetup, FiltersTheirDefaultExtensionAndTheSelectedOne) {
  Text names("Games\r\n\r\nTexts");
  Text masks(" ;*.sav ; *.BAK;\r\n\r\n*.txt;*.sav");
  FileDialogSetup s = WorkOutFileDialog(names, masks, Text("C:\\A.bak"), Text("Alle Dateien"));
  ASSERT_EQ(s.filters.size(), 3u);
  EXPECT_EQ(S(s.filters[0].name), "Games");
  EXPECT_EQ(S(s.filters[0].masks), "*.sav;*.BAK");
  EXPECT_EQ(S(s.filters[1].name), "Alle Dateien (*.*)");
  EXPECT_EQ(S(s.filters[1].masks), "*.*");
  EXPECT_EQ(S(s.extension), "bak");
  EXPECT_EQ(s.selected, 0);  // ".BAK;" in upper case
  // The last filter holding the extension wins.
  EXPECT_EQ(WorkOutFileDialog(names, masks, Text("C:\\A.SAV"), Text("x")).selected, 2);
  // No extension: the first concrete one of the masks, and its filter.
  FileDialogSetup none = WorkOutFileDialog(Text("All\r\nTexts"), Text("*.*\r\n*.t*;x\r\n*.txt"), Text("A"), Text("x"));
  EXPECT_EQ(S(none.extension), "txt");
  EXPECT_EQ(none.selected, 2);
  // None at all: the first filter.
  FileDialogSetup plain = WorkOutFileDialog(Text(), Text(), Text("A"), Text("All files"));
  ASSERT_EQ(plain.filters.size(), 1u);
  EXPECT_EQ(S(plain.filters[0].name), "All files (*.*)");
  EXPECT_EQ(S(plain.extension), "");
  EXPECT_EQ(plain.selected, 0);
}

TEST(FileDialogSetup, TypedNamesInTheFolderWithTheDefaultExtension) {
  FileDialogSetup s = WorkOutFileDialog(Text(), Text(), Text("C:\\DATA\\LEVEL.SAV"), Text("x"));
  EXPECT_EQ(S(TypedFileName(s, Text())), "C:\\DATA\\LEVEL.SAV");
  EXPECT_EQ(S(TypedFileName(s, Text("NEXT"))), "C:\\DATA\\NEXT.SAV");
  EXPECT_EQ(S(TypedFileName(s, Text("NEXT.TXT"))), "C:\\DATA\\NEXT.TXT");
  EXPECT_EQ(S(TypedFileName(s, Text("SUB\\NEXT"))), "C:\\DATA\\SUB\\NEXT.SAV");
  EXPECT_EQ(S(TypedFileName(s, Text("D:\\X"))), "D:\\X.SAV");
  EXPECT_EQ(S(TypedFileName(s, Text("SUB\\"))), "");  // a folder is no file
  FileDialogSetup empty = WorkOutFileDialog(Text(), Text(), Text("C:\\"), Text("x"));
  EXPECT_EQ(S(TypedFileName(empty, Text())), "");  // nothing shown to confirm
}

TEST(MessageBoxSetup, IconsButtonSetsAndTheDefaultClamped) {
  struct Case {
    double icon, set, defaultButton;
    int32_t wantIcon;
    std::vector<int32_t> buttons;
    int32_t wantDefault;
  };
  const Case cases[] = {
      {0, 0, 1, 0, {kButtonOk}, 0},
      {1, 1, 2, 1, {kButtonOk, kButtonCancel}, 1},
      {2, 2, 0, 2, {kButtonAbort, kButtonRetry, kButtonIgnore}, 0},
      {3, 3, 5, 3, {kButtonYes, kButtonNo, kButtonCancel}, 2},
      {4, 4, 2.4, 4, {kButtonYes, kButtonNo}, 1},
      {5, 5, -3, 0, {kButtonRetry, kButtonCancel}, 0},
      {-1, 6, 2, 0, {kButtonOk}, 0},
      {NAN, NAN, NAN, 0, {kButtonOk}, 0},
  };
  for (const Case& c : cases) {
    MessageBoxSetup m = WorkOutMessageBox(c.icon, c.set, c.defaultButton);
    EXPECT_EQ(m.icon, c.wantIcon) << c.icon;
    EXPECT_EQ(m.buttons, c.buttons) << c.set;
    EXPECT_EQ(m.defaultButton, c.wantDefault) << c.set << " " << c.defaultButton;
  }
  EXPECT_EQ(S(CaptionOf(Text("Top\r\nrest"))), "Top");
  EXPECT_EQ(S(CaptionOf(Text("Top"))), "Top");
}

TEST(DialogTexts, EveryLanguageHasItsOwnInItsCodePage) {
  ResetLanguages();
  std::set<std::string> cancels;
  for (int row = 0; row < kLanguageRows; ++row) {
    SelectLanguage(row);
    for (LanguageMessage m : {kMsgCancel, kMsgAllFiles}) {
      std::string bytes = LanguageMessageText(m);
      ASSERT_FALSE(bytes.empty()) << row;
      std::string utf8 = ToUtf8(bytes, Language.currentCodePage);
      EXPECT_EQ(utf8.find("\xEF\xBF\xBD"), std::string::npos) << row;  // no undefined byte
    }
    cancels.insert(ToUtf8(LanguageMessageText(kMsgCancel), Language.currentCodePage));
  }
  // English is the only row with "Cancel"; Czech and Slovak share "Storno",
  // the Scandinavian ones "Avbryt", Spanish and Portuguese "Cancelar".
  EXPECT_GE(cancels.size(), 18u);
  SelectLanguage(FindLanguageRow(25));
  EXPECT_EQ(ToUtf8(LanguageMessageText(kMsgAllFiles), Language.currentCodePage), "Все файлы");
  SelectLanguage(FindLanguageRow(31));
  EXPECT_EQ(ToUtf8(LanguageMessageText(kMsgCancel), Language.currentCodePage), "İptal");
  // The out-of-memory message stays the row's message set.
  EXPECT_STREQ(LanguageMessageText(kMsgOutOfMemoryCaption), "Insufficient Memory");
  ResetLanguages();
}

}  // namespace
}  // namespace tobik
