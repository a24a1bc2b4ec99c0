// libFuzzer target for the CSV contact reader and for the choice between the two readers: any
// bytes are read as a table, and as an imported file; the contacts go into a book that is written
// as the program writes contatos.vcf, which must read back whole.
#include "contacts/arquivocontatos.h"
#include "contacts/contatos.h"
#include "contacts/csv.h"
#include "contacts/vcard.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    LivroContatos livro;
    (void)livro.importa(LeCsv(bytes));
    (void)LeContatos(bytes);

    const std::string escrito = EscreveVCard(livro.contatos());
    const LeituraContatos relida = LeVCard(escrito);
    if (!relida.problemas.isEmpty() || relida.contatos.size() != livro.contatos().size())
        std::abort();   // our own file does not read back whole
    return 0;
}
