// A rich-text control's content between its document and the shared
// state: runs of one format, paragraphs ending with '\n'. What a run does
// not set (family, size, colour) is the control's own.
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <cmath>

#include "platform/desktop/desktop_controls.h"

namespace tobik {

void RunsToDocument(const std::vector<PlatformRichRun>& runs, QTextDocument& document) {
  document.clear();
  QTextCursor cursor(&document);
  for (const PlatformRichRun& run : runs) {
    QTextCharFormat format;
    format.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(run.italic);
    format.setFontUnderline(run.underline);
    format.setFontStrikeOut(run.strikeOut);
    // A family, size or colour that is not set stays out of the format altogether, so that
    // DocumentToRuns finds no such property and leaves it unset too.
    if (!run.family.empty()) format.setFontFamilies({QString::fromStdString(run.family)});
    // Run sizes are in half points: 21 is 10.5 pt.
    if (run.size > 0) format.setFontPointSize(run.size / 2.0);
    if (run.colour >= 0) format.setForeground(QColor(QRgb(uint32_t(run.colour))));
    // "a\n" splits into "a" and an empty piece, so the line end opens a paragraph that the next
    // run continues.
    QStringList paragraphs = QString::fromUtf8(run.text.data(), qsizetype(run.text.size())).split(u'\n');
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
      if (i > 0) cursor.insertBlock();
      cursor.insertText(paragraphs[i], format);
    }
  }
}

std::vector<PlatformRichRun> DocumentToRuns(const QTextDocument& document) {
  std::vector<PlatformRichRun> runs;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    // The line end joins the last run before it, so the final paragraph gets none. When the
    // document starts with an empty paragraph there is no run yet, and a default one is made to
    // hold it.
    if (block != document.begin()) {
      if (runs.empty()) runs.emplace_back();
      runs.back().text += '\n';
    }
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      QTextFragment fragment = it.fragment();
      if (!fragment.isValid()) continue;
      QTextCharFormat f = fragment.charFormat();
      PlatformRichRun run;
      run.bold = f.fontWeight() >= QFont::Bold;
      run.italic = f.fontItalic();
      run.underline = f.fontUnderline();
      run.strikeOut = f.fontStrikeOut();
      if (f.hasProperty(QTextFormat::FontFamilies)) {
        QStringList families = f.fontFamilies().toStringList();
        if (!families.isEmpty()) run.family = families.first().toStdString();
      }
      if (f.hasProperty(QTextFormat::FontPointSize)) run.size = int32_t(std::lround(f.fontPointSize() * 2));
      // Without the alpha byte the value cannot turn negative, which would read as no colour:
      // 0xFF0000FF becomes 255.
      if (f.hasProperty(QTextFormat::ForegroundBrush)) run.colour = int32_t(f.foreground().color().rgb() & 0xFFFFFFu);
      std::string text = fragment.text().toStdString();
      // The probe borrows the last run's text, so that the comparison turns on the format alone;
      // neighbours of equal format become one run.
      PlatformRichRun probe = run;
      probe.text = runs.empty() ? std::string() : runs.back().text;
      if (!runs.empty() && probe == runs.back()) runs.back().text += text;
      else {
        run.text = std::move(text);
        runs.push_back(std::move(run));
      }
    }
  }
  return runs;
}

}  // namespace tobik
