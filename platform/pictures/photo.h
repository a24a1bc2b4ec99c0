#pragma once
#include <QImage>
#include <QSize>
#include <filesystem>
#include <string>
#include <string_view>

// Photos that users bring in from outside: a JPEG or a PNG of any size, turned upright. Every
// reader of a user's photo (the internet card's picture, the cover photo, its preview) goes
// through these, so a photo is accepted, measured and turned the same way everywhere.

// The photo's own size, upright (EXIF orientation 5…8 turns it a quarter: a JPEG's APP1 segment
// or a PNG's eXIf chunk), from its header alone. Throws Error("Não foi possível ler a foto <name>:
// <reason>") when the bytes are neither a JPEG nor a picture Qt reads, or the header is damaged.
QSize photoSize(std::string_view bytes, const std::string& name);

// The photo upright, at exactly 'target' pixels (an empty size: its own). A JPEG is decoded at the
// smallest DCT scale that covers the target and only the small image is turned; anything else
// through Qt's reader (PNG), its eXIf orientation applied. Refuses, naming 'name', a photo that is
// damaged or cut short (it would show grey where it ends), one that is not a picture, and one
// declared larger than kMaxJpegPixels (checked before anything is decoded).
QImage decodePhoto(std::string_view bytes, QSize target, const std::string& name);

// Reads a photo file upright; with 'longestSide' > 0, scaled down (never up), proportions kept, so
// that neither side exceeds it — decoded at that size rather than whole. Errors name the file's
// full name.
QImage readPhoto(const std::filesystem::path& fileName, int longestSide = 0);

// The EXIF orientation (1…8) of a PNG's eXIf chunk; 1 without one (or when it cannot be read).
int pngOrientation(std::string_view png);

// The picture as a JPEG file at 'quality' (1…100) that holds only the picture: an opaque RGB image
// (transparent parts on white), no EXIF, GPS, maker, ICC or comment segment, only the JFIF header.
std::string encodePlainJpeg(const QImage& image, int quality);

// Removes from a JPEG file every application segment other than JFIF's APP0, and every comment,
// before the image data; the rest is copied as it stands. A file whose segments do not add up
// is returned unchanged only up to where they stop adding up; never reads past the bytes.
std::string stripJpegMetadata(std::string_view jpeg);
