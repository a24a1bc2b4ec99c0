#pragma once
#include <QImage>
#include <filesystem>
#include <string>
#include <string_view>

// Photos that users bring in from outside: a JPEG or a PNG of any size, turned upright.

// Reads a photo whole: JPEG (recognised by its first bytes) through our JPEG reader with its EXIF
// orientation applied, anything else through Qt's reader (PNG). Throws Error naming the file's
// full name for a file that cannot be read, a damaged or truncated picture, one that is not a
// picture, and one declared larger than kMaxJpegPixels (checked before anything is decoded).
QImage readPhoto(const std::filesystem::path& fileName);

// The picture as a JPEG file at 'quality' (1…100) that holds only the picture: an opaque RGB image
// (transparent parts on white), no EXIF, GPS, maker, ICC or comment segment, only the JFIF header.
std::string encodePlainJpeg(const QImage& image, int quality);

// Removes from a JPEG file every application segment other than JFIF's APP0, and every comment,
// before the image data; the rest is copied as it stands. A file whose segments do not add up
// is returned unchanged only up to where they stop adding up; never reads past the bytes.
std::string stripJpegMetadata(std::string_view jpeg);
