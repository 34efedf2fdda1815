/*
 * Turns a plain font description into a Qt font whose cell has the requested pixel height,
 * measures text with it and paints text into a caller's byte mask. font_create settles family,
 * size and stretch once and keeps the result with its metrics in a Font; measuring and drawing
 * only read that object until font_destroy frees it.
 */
#include "platform/font_engine.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "platform/font_qt.h"

namespace platform {

struct Font {
  // metrics is a snapshot of font, so it has to be taken after the size and the stretch are set.
  QFont font;
  QFontMetricsF metrics;
  int32_t escapement;  // tenths of a degree
  int32_t cell_height;
  QByteArray family;
};

namespace {

// The names fontconfig resolves to a family's generic face.
QString generic_name(FontFamily family) {
  switch (family) {
    case FontFamily::serif:
      return QStringLiteral("serif");
    case FontFamily::fixed:
      return QStringLiteral("monospace");
    case FontFamily::sans:
      break;
  }
  return QStringLiteral("sans-serif");
}

QFont::StyleHint style_hint(FontFamily family) {
  switch (family) {
    case FontFamily::serif:
      return QFont::Serif;
    case FontFamily::fixed:
      return QFont::TypeWriter;
    case FontFamily::sans:
      break;
  }
  return QFont::SansSerif;
}

// Qt sizes a font by its em; the request gives the cell (ascent plus
// descent), which is larger by a ratio of the face's own.
constexpr int kReferenceSize = 256;

// Measures a copy of the font at the reference em and scales from there: if 256 pixels of em give
// a cell of 300, a cell of 16 needs 16 * 256 / 300 = 13.65, so 14.
int pixel_size_for_cell(QFont font, int32_t cell) {
  font.setPixelSize(kReferenceSize);
  const qreal reference = QFontMetricsF(font).height();
  if (!(reference > 0)) return cell;
  return std::max(1, static_cast<int>(std::lround(cell * kReferenceSize / reference)));
}

// Qt stretches a face by a percentage of its width, from 1 to 4000.
int stretch_for_width(const QFont& font, int32_t width) {
  // Measured at the font's current size, so the pixel size must be set before. A natural average
  // of 8 and a request of 10 give 125 percent.
  const qreal natural = QFontMetricsF(font).averageCharWidth();
  if (width <= 0 || !(natural > 0)) return QFont::Unstretched;
  return std::clamp(static_cast<int>(std::lround(100.0 * width / natural)), 1, 4000);
}

}  // namespace

Font* font_create(const FontRequest& request) {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
  QFont qfont;
  QStringList families;
  if (request.face_length > 0) families << QString::fromUtf16(request.face, request.face_length);
  // Families are tried in order, so the generic name comes last, as the fallback.
  families << generic_name(request.family);
  qfont.setFamilies(families);
  qfont.setStyleHint(style_hint(request.family), QFont::NoAntialias);
  qfont.setWeight(request.bold ? QFont::Bold : QFont::Normal);
  qfont.setItalic(request.italic);
  qfont.setUnderline(request.underline);
  qfont.setStrikeOut(request.strikeout);
  qfont.setKerning(false);
  qfont.setHintingPreference(QFont::PreferFullHinting);
  const int32_t cell = std::clamp(request.height, 1, kMaxFontHeight);
  qfont.setPixelSize(pixel_size_for_cell(qfont, cell));
  qfont.setStretch(stretch_for_width(qfont, request.width));
  Font* font = new Font{qfont, QFontMetricsF(qfont), request.escapement, cell,
                        QFontInfo(qfont).family().toUtf8()};
  return font;
}

void font_destroy(Font* font) { delete font; }

const QFont& font_qfont(const Font* font) { return font->font; }

const char* font_family_name(const Font* font) { return font->family.constData(); }

int32_t font_cell_height(const Font* font) { return font->cell_height; }

int32_t font_escapement(const Font* font) { return font->escapement; }

int32_t font_text_width(const Font* font, const char16_t* text, int32_t n) {
  // Also keeps a negative n from fromUtf16, which reads -1 as zero-terminated text.
  if (n <= 0) return 0;
  const qreal width = font->metrics.horizontalAdvance(QString::fromUtf16(text, n));
  return static_cast<int32_t>(std::min<qreal>(std::ceil(width), INT32_MAX));
}

void font_draw(const Font* font, const char16_t* text, int32_t n, int32_t x, int32_t y,
               const Mask& mask) {
  if (n <= 0 || mask.width <= 0 || mask.height <= 0) return;
  // Wraps the caller's bytes without copying, so painting writes straight into the mask.
  QImage image(mask.pixels, mask.width, mask.height, mask.stride, QImage::Format_Alpha8);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::TextAntialiasing, false);
  painter.setFont(font->font);
  painter.setPen(QColor(0, 0, 0, 255));
  // Moving before turning makes (x, y) the centre of the turn; an escapement of 900 becomes
  // rotate(-90) and the text runs upwards.
  painter.translate(x, y);
  // Counter-clockwise on the screen, whose rows run downwards.
  if (font->escapement != 0) painter.rotate(-font->escapement / 10.0);
  // drawText takes the baseline, so the ascent brings the cell's top to the corner.
  painter.drawText(QPointF(0, font->metrics.ascent()), QString::fromUtf16(text, n));
}

void font_families(void (*each)(const char* utf8, void* context), void* context) {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  // The UTF-8 bytes are a temporary, so the callback must copy what it keeps.
  for (const QString& family : QFontDatabase::families())
    each(family.toUtf8().constData(), context);
}

}  // namespace platform
