// Controls use the faces the field's text uses: the file fontconfig gives
// the runtime for a family is added to Qt's font database under its own
// family name, and the cell height is met as the field's fonts meet it.
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHash>
#include <algorithm>
#include <cmath>

#include "platform/desktop/desktop_controls.h"
#include "platform/desktop_module.h"

namespace tobik {

namespace {

QString FamilyOfFile(const char* file) {
  static QHash<QString, QString> families;
  QString path = QString::fromUtf8(file);
  auto known = families.find(path);
  if (known != families.end()) return *known;
  QString family;
  int id = QFontDatabase::addApplicationFont(path);
  if (id >= 0) {
    QStringList names = QFontDatabase::applicationFontFamilies(id);
    if (!names.isEmpty()) family = names.first();
  }
  families.insert(path, family);
  return family;
}

}  // namespace

QFont ControlFont(const PlatformFontSpec& spec) {
  QFont font;
  const char* file = Host().fontFile ? Host().fontFile(spec.family.c_str(), spec.bold, spec.italic) : nullptr;
  QString family = file ? FamilyOfFile(file) : QString();
  font.setFamily(family.isEmpty() ? QString::fromStdString(spec.family) : family);
  font.setBold(spec.bold);
  font.setItalic(spec.italic);
  font.setUnderline(spec.underline);
  font.setStrikeOut(spec.strikeOut);
  font.setStyleStrategy(QFont::PreferAntialias);
  // The height is the cell's (ascent and descent), as the field's fonts take it.
  int32_t cell = std::clamp(std::abs(spec.height), 1, 2048);
  font.setPixelSize(cell);
  QFontMetrics first(font);
  if (first.height() > 0) font.setPixelSize(std::max(1, int(std::lround(double(cell) * cell / first.height()))));
  if (spec.width > 0) {
    QFontMetrics natural(font);
    if (natural.averageCharWidth() > 0)
      font.setStretch(std::clamp(int(std::lround(100.0 * spec.width / natural.averageCharWidth())), 1, 4000));
  }
  return font;
}

}  // namespace tobik
