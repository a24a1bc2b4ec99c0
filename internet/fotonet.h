#pragma once
#include <QImage>
#include <filesystem>
#include <string>
#include <string_view>

// The sender's own photo as an internet card's picture: made into a JPEG fit for a web page and
// saved among the card pictures ("netimg").

// Longest side of the page's picture, in pixels, and the largest file.
inline constexpr int LadoMaximoFotoNet = 1200;
inline constexpr std::size_t TamanhoMaximoFotoNet = 300 * 1024;

// The photo (already upright) as the page's JPEG: scaled down so that its longest side is at most
// LadoMaximoFotoNet (never up), at the highest quality from 90 down that keeps the file under
// TamanhoMaximoFotoNet; the file holds the picture and nothing about where or with what it was taken.
std::string FotoParaPagina(const QImage& foto);

// A name for a new file in 'pasta': 'base' + 'extensao' when no file is there by that name (letter
// case ignored, as the program finds its files), else 'base (2)' + 'extensao', 'base (3)'…
std::string NomeLivre(const std::filesystem::path& pasta, std::string_view base, std::string_view extensao);

// Reads the photo (JPEG or PNG, its EXIF orientation applied) at no more than the page's size
// (a large JPEG is decoded at a reduced scale, never whole), makes it the page's JPEG and saves
// it in the program folder's "netimg" under the photo's name with ".jpg" (NomeLivre). Returns the
// saved file's name (UTF-8). Throws what readPhoto and writeFileAtomically throw; nothing is saved then.
std::string AdicionaFotoNet(const std::filesystem::path& foto);
