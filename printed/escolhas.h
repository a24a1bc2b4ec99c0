#pragma once
#include <QString>
#include <QStringList>
#include <filesystem>
#include <string>
#include <vector>

// The choices the printed-card editor offers: its font list and a page's picture list.

// The font list from the installed font names, in the platform's order: a name is taken only when
// no name equal to it ignoring letter case was taken before (of names that differ only in case,
// the first one met stays), and the list is sorted alphabetically ignoring case.
QStringList ListaFontes(const QStringList& nomesInstalados);

// The entry a page's font selects: the first whose text equals 'fonte' exactly, letter case
// included; entry 0 when none does; -1 for an empty list.
int IndiceFonte(const QStringList& lista, const QString& fonte);

// The picture list of a page: "Nenhuma", then each picture file of the folder listing (sorted,
// names in the file system's UTF-8) without its last four characters. Entry k ≥ 1 is file k − 1.
inline constexpr const char* EntradaNenhuma = "Nenhuma";
QStringList EntradasFiguras(const std::vector<std::string>& arquivos);

// The picture path of a list entry of page 'pagina', as the preview takes it: the page's picture
// folder and the entry with ".wmf" (see DesenhaPreview for how "Nenhuma" and letter case go).
std::filesystem::path CaminhoDaEntrada(int pagina, const QString& entrada);
