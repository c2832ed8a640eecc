/*
 * Selects language rows and compares the settings and texts that follow from them, then checks the
 * factorial table and the time seed. The selected language is shared global state, so each
 * language test starts with ResetLanguages. A system code page is set between that reset and
 * SelectLanguage, and the checks read Language afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/constant_tables.h"
#include "base/languages.h"

namespace tobik {
namespace {

TEST(Languages, StartupRowAndDerivedSettings) {
  struct Case {
    uint32_t configured, userDefault;
    uint32_t id;
    char separator;
    uint32_t fallbackId;
  };
  // 1029 is 0x405, whose low byte is 5. As a user default it finds row 5, but as the setting it
  // matches nothing and gives English, even with a user default of 5.
  const Case cases[] = {
      {7, 9, 7, ',', 9},        // German from the setting
      {0, 17, 9, '.', 9},       // Japanese user: not in the table, English
      {1029, 5, 9, '.', 9},     // the whole value is compared: no row
      {0, 0x405, 5, ',', 27},   // user default Czech (low 8 bits); fallback Slovak
      {21, 9, 21, ',', 5},      // Polish falls back to Czech
      {27, 9, 27, ',', 5},      // Slovak falls back to Czech
      {9, 7, 9, '.', 9},
  };
  for (const Case& c : cases) {
    ResetLanguages();
    SelectLanguage(ChooseStartupRow(c.configured, c.userDefault));
    EXPECT_EQ(Language.currentId, c.id) << c.configured << "/" << c.userDefault;
    EXPECT_EQ(Language.decimalSeparator, c.separator) << c.configured;
    EXPECT_EQ(LanguageTable[Language.fallbackRow].languageId, c.fallbackId) << c.configured;
  }
}

TEST(Languages, MessagesOfTheRow) {
  ResetLanguages();
  SelectLanguage(ChooseStartupRow(7, 9));
  EXPECT_STREQ(LanguageMessageText(kMsgOutOfMemoryCaption), "Speicherplatzmangel");
  SelectLanguage(FindLanguageRow(5));
  EXPECT_STREQ(LanguageMessageText(kMsgAllFiles), "V\x9A" "echny soubory");
  // Russian has the English memory message and its own dialog texts.
  SelectLanguage(FindLanguageRow(25));
  EXPECT_STREQ(LanguageMessageText(kMsgOutOfMemoryCaption), "Insufficient Memory");
  EXPECT_STREQ(LanguageMessageText(kMsgCancel), "\xCE\xF2\xEC\xE5\xED\xE0");  // in code page 1251
}

TEST(Languages, SystemCodePageMovesTheEnglishRow) {
  for (uint32_t cp : {1250u, 1253u, 1254u, 1256u}) {
    ResetLanguages();
    SetSystemCodePage(cp);
    SelectLanguage(kRowEnglish);
    EXPECT_EQ(Language.currentCodePage, cp);
    EXPECT_EQ(Language.currentCharset, CharsetOfCodePage(cp));
  }
  for (uint32_t cp : {1251u, 1252u, 1257u, 932u}) {
    ResetLanguages();
    SetSystemCodePage(cp);
    SelectLanguage(kRowEnglish);
    EXPECT_EQ(Language.currentCodePage, 1252u);
    EXPECT_EQ(Language.currentCharset, 0u);
  }
  EXPECT_EQ(CharsetOfCodePage(932), 1u);
  // Leaves no system code page behind for later tests.
  ResetLanguages();
}

TEST(ConstantTables, Factorials) {
  BuildFactorialTable();
  // Entry 0 is 0, not the mathematical 1.
  EXPECT_EQ(FactorialTable[0], 0);
  EXPECT_EQ(FactorialTable[1], 1);
  EXPECT_EQ(FactorialTable[5], 120);
  EXPECT_TRUE(std::isfinite(FactorialTable[170]));
  // The tolerance is about eight units in the last place of a double this large. 171! no longer
  // fits a double, so the next entry is infinity.
  EXPECT_NEAR(FactorialTable[170], 7.257415615307994e306, 1e292);
  EXPECT_EQ(FactorialTable[171], HUGE_VAL);
}

TEST(ConstantTables, SeedWrapsModulo2To32) {
  EXPECT_EQ(SeedFromTime(0, 0, 0, 0), 0u);
  EXPECT_EQ(SeedFromTime(0, 0, 1, 0), 486875u);
  // The sum is 160535; the unsigned 64-bit result 36873891159 keeps its low 32 bits, 2514152791.
  uint64_t want = (uint64_t(2567 * 59 + 137 * 59 + 999) * 486875u - uint64_t(31) * 1331825386u) & 0xFFFFFFFFu;
  EXPECT_EQ(SeedFromTime(59, 59, 999, 31), uint32_t(want));
}

}  // namespace
}  // namespace tobik
