#pragma once
#include <QImage>
#include <filesystem>

// Loads a Windows bitmap (.bmp). Throws Error("Cannot open file <full name>") when the file is
// missing or unreadable, Error("Bitmap image is not valid") when its contents are not a bitmap.
QImage loadBitmap(const std::filesystem::path& fileName);
