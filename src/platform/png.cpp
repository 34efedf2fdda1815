/*
 * Converts between PNG files in memory and tightly packed pixel vectors, with QImage doing the
 * coding. Decoding brings any picture to RGBA through png_rgba_of; both encoders check the sizes
 * first, copy the rows into a QImage and end in encode. Rows are copied one at a time because
 * QImage pads its scan lines to multiples of four bytes, while the vectors hold no padding.
 */
#include "platform/png.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QList>
#include <cstring>

#include "platform/png_qt.h"

namespace platform {

namespace {

bool encode(const QImage& image, std::vector<uint8_t>& file) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) return false;
  // Assigned only after a successful save, so a failure leaves the caller's vector as it was.
  file.assign(bytes.begin(), bytes.end());
  return true;
}

// The exact match keeps the row copies inside the vector: 3 x 2 RGBA needs 3 * 2 * 4 = 24 bytes,
// so 23 or 25 are refused. Widening before the product avoids int32_t overflow.
bool valid_size(int32_t width, int32_t height, size_t bytes_per_pixel, size_t have) {
  return width > 0 && height > 0 &&
         have == static_cast<size_t>(width) * static_cast<size_t>(height) * bytes_per_pixel;
}

}  // namespace

void png_rgba_of(const QImage& picture, RgbaImage& image) {
  const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
  image.width = rgba.width();
  image.height = rgba.height();
  const size_t row = static_cast<size_t>(image.width) * 4;
  image.pixels.resize(row * static_cast<size_t>(image.height));
  for (int32_t y = 0; y < image.height; ++y)
    std::memcpy(image.pixels.data() + row * y, rgba.constScanLine(y), row);
}

bool png_decode(const std::vector<uint8_t>& file, RgbaImage& image) {
  QImage decoded;
  if (!decoded.loadFromData(file.data(), static_cast<int>(file.size()), "PNG")) return false;
  png_rgba_of(decoded, image);
  return true;
}

bool png_encode_rgba(const RgbaImage& image, std::vector<uint8_t>& file) {
  if (!valid_size(image.width, image.height, 4, image.pixels.size())) return false;
  QImage out(image.width, image.height, QImage::Format_RGBA8888);
  const size_t row = static_cast<size_t>(image.width) * 4;
  for (int32_t y = 0; y < image.height; ++y)
    std::memcpy(out.scanLine(y), image.pixels.data() + row * y, row);
  return encode(out, file);
}

bool png_encode_indexed(int32_t width, int32_t height, const std::vector<uint8_t>& indices,
                        const std::vector<uint32_t>& colours, std::vector<uint8_t>& file) {
  if (!valid_size(width, height, 1, indices.size()) || colours.empty() || colours.size() > 256)
    return false;
  QImage out(width, height, QImage::Format_Indexed8);
  out.setColorTable(QList<QRgb>(colours.begin(), colours.end()));
  // At width 5 a scan line takes 8 bytes, while the indices advance by 5.
  for (int32_t y = 0; y < height; ++y)
    std::memcpy(out.scanLine(y), indices.data() + static_cast<size_t>(width) * y, width);
  return encode(out, file);
}

}  // namespace platform
