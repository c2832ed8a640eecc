#include "base/languages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tobik {

namespace {

const char* const kEnglishMessages[kMsgCount] = {
    "Cancel", "All files", "Insufficient Memory",
    "Sorry, this program will be terminated due to the insufficient memory!"};
// Czech, Polish and Slovak in code page 1250, German in 1252.
const char* const kCzechMessages[kMsgCount] = {
    "Storno", "V\x9A" "echny soubory", "Nedostatek pam\xEC" "ti",
    "Lituji, program bude ukon\xE8" "en z d\xF9" "vodu nedostatku pam\xEC" "ti!"};
const char* const kGermanMessages[kMsgCount] = {
    "Abbrechen", "Alle Dateien", "Speicherplatzmangel",
    "Ich bedauere, das Programm wird wegen Speicherplatzmangel beendet!"};
const char* const kPolishMessages[kMsgCount] = {
    "Anuluj", "Wszystkie pliki", "Brak pami\xEA" "ci",
    "\xAF" "a\xB3" "uj\xEA" ", program b\xEA" "dzie zako\xF1" "czeny z powodu braku pami\xEA" "ci!"};
const char* const kSlovakMessages[kMsgCount] = {
    "Storno", "V\x9A" "etky s\xFA" "bory", "Nedostatok pam\xE4" "ti",
    "\xBC" "utujem, program bude ukon\xE8" "en\xFD" " z d\xF4" "vodu nedostatku pam\xE4" "ti!"};

// The cancel button and the all-files filter of every row, in the row's
// code page; where it lacks letters of the language they are written
// without their accents, as its users write then.
struct DialogTexts {
  const char* cancel;
  const char* allFiles;
};
const DialogTexts kDialogTexts[kLanguageRows] = {
    // Bulgarian: Отказ / Всички файлове
    {"\xCE\xF2\xEA\xE0\xE7", "\xC2\xF1\xE8\xF7\xEA\xE8 \xF4\xE0\xE9\xEB\xEE\xE2\xE5"},
    // Czech: Storno / Všechny soubory
    {"Storno", "V\x9A" "echny soubory"},
    // Danish: Annuller / Alle filer
    {"Annuller", "Alle filer"},
    // German: Abbrechen / Alle Dateien
    {"Abbrechen", "Alle Dateien"},
    // Greek: Άκυρο / Όλα τα αρχεία
    {"\xA2\xEA\xF5\xF1\xEF", "\xBC\xEB\xE1 \xF4\xE1 \xE1\xF1\xF7\xE5\xDF\xE1"},
    // English: Cancel / All files
    {"Cancel", "All files"},
    // Spanish: Cancelar / Todos los archivos
    {"Cancelar", "Todos los archivos"},
    // Finnish: Peruuta / Kaikki tiedostot
    {"Peruuta", "Kaikki tiedostot"},
    // French: Annuler / Tous les fichiers
    {"Annuler", "Tous les fichiers"},
    // Hungarian: Mégse / Minden fájl
    {"M\xE9gse", "Minden f\xE1jl"},
    // Icelandic: Hætta / Öll skjöl
    {"H\xBFtta", "\xD6ll skj\xF6l"},
    // Italian: Annulla / Tutti i file
    {"Annulla", "Tutti i file"},
    // Dutch: Annuleren / Alle bestanden
    {"Annuleren", "Alle bestanden"},
    // Norwegian: Avbryt / Alle filer
    {"Avbryt", "Alle filer"},
    // Polish: Anuluj / Wszystkie pliki
    {"Anuluj", "Wszystkie pliki"},
    // Portuguese: Cancelar / Todos os ficheiros
    {"Cancelar", "Todos os ficheiros"},
    // Romanian: Anulare / Toate fisierele
    {"Anulare", "Toate fisierele"},
    // Russian: Отмена / Все файлы
    {"\xCE\xF2\xEC\xE5\xED\xE0", "\xC2\xF1\xE5 \xF4\xE0\xE9\xEB\xFB"},
    // Croatian: Odustani / Sve datoteke
    {"Odustani", "Sve datoteke"},
    // Slovak: Storno / Všetky súbory
    {"Storno", "V\x9A" "etky s\xFA" "bory"},
    // Albanian: Anulo / Te gjithe skedaret
    {"Anulo", "Te gjithe skedaret"},
    // Swedish: Avbryt / Alla filer
    {"Avbryt", "Alla filer"},
    // Turkish: İptal / Tüm dosyalar
    {"\xDDptal", "T\xFCm dosyalar"},
};

const LanguageRow kInitialTable[kLanguageRows] = {
    {2, 1251, 204, kEnglishMessages, "bg"},   {5, 1250, 238, kCzechMessages, "cs"},
    {6, 1252, 0, kEnglishMessages, "da"},     {7, 1252, 0, kGermanMessages, "de"},
    {8, 1253, 161, kEnglishMessages, "el"},   {9, 1252, 0, kEnglishMessages, "en"},
    {10, 1252, 0, kEnglishMessages, "es"},    {11, 1257, 186, kEnglishMessages, "fi"},
    {12, 1252, 0, kEnglishMessages, "fr"},    {14, 1250, 238, kEnglishMessages, "hu"},
    {15, 1257, 186, kEnglishMessages, "is"},  {16, 1252, 0, kEnglishMessages, "it"},
    {19, 1252, 0, kEnglishMessages, "nl"},    {20, 1257, 186, kEnglishMessages, "no"},
    {21, 1250, 238, kPolishMessages, "pl"},   {22, 1252, 0, kEnglishMessages, "pt"},
    {24, 1251, 204, kEnglishMessages, "ro"},  {25, 1251, 204, kEnglishMessages, "ru"},
    {26, 1250, 238, kEnglishMessages, "hr"},  {27, 1250, 238, kSlovakMessages, "sk"},
    {28, 1253, 161, kEnglishMessages, "sq"},  {29, 1257, 186, kEnglishMessages, "sv"},
    {31, 1254, 162, kEnglishMessages, "tr"},
};

}  // namespace

LanguageRow LanguageTable[kLanguageRows] = {};

namespace {
// Each row's own messages: its dialog texts and its set's memory message.
const char* rowMessages[kLanguageRows][kMsgCount];
}  // namespace
LanguageState Language;

namespace {
struct TableInit {
  TableInit() { ResetLanguages(); }
} tableInit;
}  // namespace

void ResetLanguages() {
  for (int i = 0; i < kLanguageRows; ++i) {
    LanguageTable[i] = kInitialTable[i];
    const char** m = rowMessages[i];
    m[kMsgCancel] = kDialogTexts[i].cancel;
    m[kMsgAllFiles] = kDialogTexts[i].allFiles;
    m[kMsgOutOfMemoryCaption] = kInitialTable[i].messages[kMsgOutOfMemoryCaption];
    m[kMsgOutOfMemoryText] = kInitialTable[i].messages[kMsgOutOfMemoryText];
    LanguageTable[i].messages = m;
  }
  Language = LanguageState();
}

int FindLanguageRow(uint32_t languageId) {
  for (int i = 0; i < kLanguageRows; ++i)
    if (LanguageTable[i].languageId == languageId) return i;
  return -1;
}

uint32_t CharsetOfCodePage(uint32_t codePage) {
  switch (codePage) {
    case 1250: return 238;
    case 1251: return 204;
    case 1252: return 0;
    case 1253: return 161;
    case 1254: return 162;
    case 1256: return 178;
    case 1257: return 186;
    default: return 1;
  }
}

void SetSystemCodePage(uint32_t codePage) {
  Language.systemCharset = CharsetOfCodePage(codePage);
  if (codePage == 1250 || codePage == 1253 || codePage == 1254 || codePage == 1256) {
    LanguageTable[kRowEnglish].codePage = codePage;
    LanguageTable[kRowEnglish].charset = CharsetOfCodePage(codePage);
  }
}

int FallbackRowOf(int row) {
  if (row == kRowCzech) return kRowSlovak;
  if (row == kRowPolish || row == kRowSlovak) return kRowCzech;
  return kRowEnglish;
}

void SelectLanguage(int row) {
  if (row < 0 || row >= kLanguageRows) row = kRowEnglish;
  Language.currentRow = row;
  Language.currentId = LanguageTable[row].languageId;
  Language.currentCodePage = LanguageTable[row].codePage;
  Language.currentCharset = LanguageTable[row].charset;
  Language.decimalSeparator = row == kRowEnglish ? '.' : ',';
  Language.fallbackRow = FallbackRowOf(row);
}

const char* LanguageMessageText(LanguageMessage m) {
  return LanguageTable[Language.currentRow].messages[m];
}

int ChooseStartupRow(uint32_t configured, uint32_t userDefault) {
  uint32_t id = configured != 0 ? configured : (userDefault & 0xFF);
  int row = FindLanguageRow(id);
  return row < 0 ? kRowEnglish : row;
}

namespace {

struct LocaleLanguage {
  const char* code;
  uint32_t id;
  uint32_t codePage;
};

// Primary language ids and the ANSI code page of a system in that language.
const LocaleLanguage kLocaleLanguages[] = {
    {"ar", 1, 1256},  {"bg", 2, 1251},  {"ca", 3, 1252},  {"zh", 4, 936},   {"cs", 5, 1250},
    {"da", 6, 1252},  {"de", 7, 1252},  {"el", 8, 1253},  {"en", 9, 1252},  {"es", 10, 1252},
    {"fi", 11, 1252}, {"fr", 12, 1252}, {"he", 13, 1255}, {"hu", 14, 1250}, {"is", 15, 1252},
    {"it", 16, 1252}, {"ja", 17, 932},  {"ko", 18, 949},  {"nl", 19, 1252}, {"no", 20, 1252},
    {"nb", 20, 1252}, {"nn", 20, 1252}, {"pl", 21, 1250}, {"pt", 22, 1252}, {"ro", 24, 1250},
    {"ru", 25, 1251}, {"hr", 26, 1250}, {"sr", 26, 1251}, {"sk", 27, 1250}, {"sq", 28, 1250},
    {"sv", 29, 1252}, {"th", 30, 874},  {"tr", 31, 1254}, {"uk", 34, 1251}, {"be", 35, 1251},
    {"sl", 36, 1250}, {"et", 37, 1257}, {"lv", 38, 1257}, {"lt", 39, 1257}, {"vi", 42, 1258},
};

const LocaleLanguage* FindLocale(const char* const* vars) {
  for (const char* const* v = vars; *v; ++v) {
    const char* value = std::getenv(*v);
    if (!value || !*value) continue;
    if (std::strcmp(value, "C") == 0 || std::strcmp(value, "POSIX") == 0) return nullptr;
    for (const auto& l : kLocaleLanguages) {
      size_t n = std::strlen(l.code);
      if (std::strncmp(value, l.code, n) == 0 && (value[n] == 0 || value[n] == '_' || value[n] == '.' || value[n] == '@'))
        return &l;
    }
    return nullptr;
  }
  return nullptr;
}

}  // namespace

uint32_t LocaleLanguageId() {
  static const char* const vars[] = {"LC_ALL", "LC_MESSAGES", "LANG", nullptr};
  const LocaleLanguage* l = FindLocale(vars);
  return l ? l->id : 9;
}

uint32_t LocaleCodePage() {
  static const char* const vars[] = {"LC_ALL", "LC_CTYPE", "LANG", nullptr};
  const LocaleLanguage* l = FindLocale(vars);
  return l ? l->codePage : 1252;
}

}  // namespace tobik
