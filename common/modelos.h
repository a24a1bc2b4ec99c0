#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The ready-made cards shipped in the program folder's "modelos": ordinary card files, printed
// (".PCD") and internet (".ICD"), whose file name without its extension is the model's name.

inline constexpr const char* PastaModelos = "modelos";

enum class TipoModelo { Impresso, Internet };

struct Modelo {
    TipoModelo tipo = TipoModelo::Impresso;
    std::string nome;                  // the file name without its extension (UTF-8, as on disk)
    std::filesystem::path arquivo;     // the model's card file

    bool operator==(const Modelo&) const = default;
};

// The models of one kind, in the order of the program's file listings (compareFileNames). The
// extension is matched ignoring letter case. No folder, or one that cannot be read, gives none:
// the models are an offer, not something the program needs.
std::vector<Modelo> ListaModelos(TipoModelo tipo);

// The model of that kind with exactly that name, if there is one.
std::optional<Modelo> ProcuraModelo(TipoModelo tipo, std::string_view nome);

// "printed" or "internet": the kind as lumiral-cli writes it.
const char* NomeTipoModelo(TipoModelo tipo);

// What a command-line argument naming a card means: the file at that path when there is anything
// there (a path always wins), else the model of that kind with that name, else the path as given
// (whose reading then fails as it would have).
std::filesystem::path CartaoOuModelo(TipoModelo tipo, const std::string& argumento);
