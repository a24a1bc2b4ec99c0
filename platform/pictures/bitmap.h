#pragma once
#include <QImage>
#include <filesystem>

// Loads a Windows bitmap (.bmp). Throws Error("Cannot open file <full name>") when the file is
// missing or unreadable, Error("Bitmap image is not valid") when its contents are not a bitmap.
QImage loadBitmap(const std::filesystem::path& fileName);

// Checks that loadBitmap would read 'fileName', with its errors, for a picture whose pixels are
// wanted later: a common 24-bit bitmap by its headers and size alone, any other by reading it.
void checkBitmap(const std::filesystem::path& fileName);
