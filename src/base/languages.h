// The languages the runtime knows and the process-wide language state.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tobik {

enum LanguageMessage { kMsgCancel, kMsgAllFiles, kMsgOutOfMemoryCaption, kMsgOutOfMemoryText, kMsgCount };

struct LanguageRow {
  uint32_t languageId;
  uint32_t codePage;
  uint32_t charset;
  const char* const* messages;  // kMsgCount texts in the row's code page
  const char* tag;              // ISO 639-1 code: program texts, collation
};

constexpr int kLanguageRows = 23;
constexpr int kRowCzech = 1;
constexpr int kRowEnglish = 5;
constexpr int kRowPolish = 14;
constexpr int kRowSlovak = 19;

extern LanguageRow LanguageTable[kLanguageRows];

struct LanguageState {
  uint32_t systemCharset = 0;
  int startupRow = kRowEnglish;
  int currentRow = kRowEnglish;
  uint32_t currentId = 9;
  uint32_t currentCodePage = 1252;
  uint32_t currentCharset = 0;
  char decimalSeparator = '.';
  int fallbackRow = kRowEnglish;
};
extern LanguageState Language;

// Row of a language id, or -1.
int FindLanguageRow(uint32_t languageId);
// Charset of a Windows code page (1 for code pages without one).
uint32_t CharsetOfCodePage(uint32_t codePage);
// Sets the system charset and lets the English row follow a central
// European, Greek, Turkish or Arabic system code page.
void SetSystemCodePage(uint32_t codePage);
void SelectLanguage(int row);
int FallbackRowOf(int row);
const char* LanguageMessageText(LanguageMessage m);

// Restores the table and the state to their start values (tests).
void ResetLanguages();

// The start-up row: `configured` is the value of the language setting (0 or
// missing means the user's default language `userDefault`, of which the low
// 8 bits count); the whole configured value is compared with the rows.
int ChooseStartupRow(uint32_t configured, uint32_t userDefault);

// What the locale says: the user's primary language id and the ANSI code
// page a Windows system of that language would use.
uint32_t LocaleLanguageId();
uint32_t LocaleCodePage();

}  // namespace tobik
