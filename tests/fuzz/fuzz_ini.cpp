// libFuzzer target for the INI layer and the two card-file readers: the bytes become a file that
// is read as an INI file, as an internet card and as a printed card, then written over and read
// again. A damaged file may only end in our Error; an internet card saved and opened again keeps
// its numbers and fields once it has been through the file once.
//
// The files live in a folder made once, in memory (/dev/shm) where there is one: every write
// replaces a file and flushes it to disk, which on a disk costs far more than the reading under
// test.
#include "internet/cartaonet.h"
#include "platform/base/errors.h"
#include "platform/storage/inifile.h"
#include "printed/paginas.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::filesystem::path* folder = nullptr;

void removeFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(*folder, ignored);
}

void write(const std::filesystem::path& file, const std::uint8_t* data, std::size_t size)
{
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f || (size > 0 && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::error_code error;
    const bool memory = std::filesystem::is_directory("/dev/shm", error);
    std::string pattern = memory ? "/dev/shm/fuzz-ini-XXXXXX" : "/tmp/fuzz-ini-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        std::abort();
    folder = new std::filesystem::path(pattern);
    std::atexit(removeFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path file = *folder / "cartao.ini";
    const std::filesystem::path work = *folder / "TEMP.TMP";
    write(file, data, size);
    std::filesystem::remove(work);

    try {
        // The INI layer on its own: every section and every key it lists. Then the printed card:
        // its three pages with both readers, and opened into a working file. One snapshot holds
        // the file parsed once for all of them; the page readers and the copy take their own
        // snapshots, which here share that one, so parsing the same bytes seven more times would
        // add nothing but time (the parse is reached below, through every later read of the file).
        IniFile ini(file);
        {
            const IniFile::Snapshot snapshot(ini);
            for (const std::string& section : ini.readSections()) {
                for (const auto& [key, value] : ini.readSectionValues(section)) {
                    if (!ini.valueExists(section, key))
                        std::abort();   // a listed key that cannot be found
                    (void)value;
                    (void)ini.readInteger(section, key, 0);
                }
            }
            for (int pagina = 0; pagina < NumeroPaginas; ++pagina) {
                (void)LePagina(ini, pagina, Leitor::Editor);
                (void)LePagina(ini, pagina, Leitor::Impressao);
            }
            IniFile trabalho(work);
            CopiaPaginas(ini, trabalho);
            (void)LePagina(trabalho, Capa, Leitor::Editor);
        }

        // The internet card, saved over itself and opened again, twice. The first round may lose
        // what the profile functions give but cannot keep (blanks before a NUL or at the 2047-byte
        // cut are trimmed once written); from then on the card must come back unchanged.
        GravaCartaoNet(file, LeCartaoNet(file));
        const CartaoNet lido = LeCartaoNet(file);
        GravaCartaoNet(file, lido);
        const CartaoNet relido = LeCartaoNet(file);
        if (relido.corTexto != lido.corTexto || relido.musica != lido.musica || relido.imagem != lido.imagem ||
            relido.nome != lido.nome || relido.remetente != lido.remetente || relido.destinatario != lido.destinatario)
            std::abort();
    } catch (const Error&) {
    }
    return 0;
}
