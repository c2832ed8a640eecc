// An icon as the platform's window icon and cursor.
#include <utility>

#include "graphics/icon.h"
#include "graphics/icon_files.h"
#include "graphics/palette.h"
#include "platform/platform_images.h"

namespace tobik {

int32_t IconWindowHandle(const Icon& icon) {
  IconData* d = icon.Shared();
  if (d->windowIcon) return d->windowIcon;
  // The colours of the icon file: transparent where its mask is set, the
  // other pixels their palette colours (indices above the palette black).
  PlatformImage image;
  image.kind = PlatformImageKind::WindowIcon;
  image.width = image.height = kIconSide;
  image.argb.resize(kIconPixels);
  const uint8_t* pixels = icon.Pixels();
  for (int32_t y = 0; y < kIconSide; ++y)
    for (int32_t x = 0; x < kIconSide; ++x) {
      uint8_t p = pixels[(kIconSide - 1 - y) * kIconSide + x];
      const Rgb& c = StandardPalette[p];
      image.argb[size_t(y * kIconSide + x)] =
          p == kTransparentIndex ? 0u : 0xFF000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
    }
  d->windowIcon = PlatformCreateImage(std::move(image));
  return d->windowIcon;
}

int32_t IconCursorHandle(const Icon& icon) {
  IconData* d = icon.Shared();
  if (d->cursor) return d->cursor;
  CursorImage c = CursorImageOf(icon);
  PlatformImage image;
  image.kind = PlatformImageKind::Cursor;
  image.width = image.height = kIconSide;
  image.andPlane.assign(c.andPlane, c.andPlane + sizeof c.andPlane);
  image.xorPlane.assign(c.xorPlane, c.xorPlane + sizeof c.xorPlane);
  image.hotX = c.hotX;
  image.hotY = c.hotY;
  d->cursor = PlatformCreateImage(std::move(image));
  return d->cursor;
}

}  // namespace tobik
