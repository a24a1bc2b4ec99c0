/*
 * Finds models by listing their folder afresh at each call, with nothing cached. ProcuraModelo
 * searches that list by exact name, and CartaoOuModelo turns to it only when the argument is not
 * found as a path.
 */
#include "common/modelos.h"

#include "common/uteis.h"
#include "platform/base/errors.h"
#include "platform/storage/files.h"

std::vector<Modelo> ListaModelos(TipoModelo tipo)
{
    const bool impresso = tipo == TipoModelo::Impresso;
    const std::filesystem::path pasta = ArquivoPrograma(PastaModelos);
    std::vector<std::string> arquivos;
    try {
        std::error_code ec;
        if (!std::filesystem::is_directory(pasta, ec))
            return {};
        arquivos = listFiles(pasta, impresso ? "*.PCD" : "*.ICD");
    } catch (const Error&) {
        return {};
    }
    std::vector<Modelo> modelos;
    modelos.reserve(arquivos.size());
    for (const std::string& arquivo : arquivos) {
        if (arquivo.size() <= 4)
            continue;   // ".PCD" alone names no model
        // Both extensions take four characters: "Natal.PCD" gives the name "Natal".
        modelos.push_back({tipo, arquivo.substr(0, arquivo.size() - 4), pasta / arquivo});
    }
    return modelos;
}

std::optional<Modelo> ProcuraModelo(TipoModelo tipo, std::string_view nome)
{
    for (Modelo& modelo : ListaModelos(tipo)) {
        if (modelo.nome == nome)
            return std::move(modelo);
    }
    return std::nullopt;
}

const char* NomeTipoModelo(TipoModelo tipo)
{
    return tipo == TipoModelo::Impresso ? "printed" : "internet";
}

std::filesystem::path CartaoOuModelo(TipoModelo tipo, const std::string& argumento)
{
    std::error_code ec;
    // The link itself is looked at, not its target, so a broken link still counts as a path. A
    // status that cannot be read, as in a forbidden folder, leads on to the models.
    if (std::filesystem::symlink_status(argumento, ec).type() != std::filesystem::file_type::not_found && !ec)
        return argumento;
    if (auto modelo = ProcuraModelo(tipo, argumento))
        return modelo->arquivo;
    return argumento;
}
