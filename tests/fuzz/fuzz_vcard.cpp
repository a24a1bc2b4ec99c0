// libFuzzer target for the vCard reader: any bytes are read as a vCard file, the contacts go into a
// book (merging by e-mail), and the book is written as the program writes contatos.vcf. What the
// program writes must read back without a fault, and writing what was read back must give the same
// bytes again.
#include "contacts/contatos.h"
#include "contacts/vcard.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const LeituraContatos leitura = LeVCard(bytes);
    LivroContatos livro;
    (void)livro.importa(leitura);

    const std::string escrito = EscreveVCard(livro.contatos());
    const LeituraContatos relida = LeVCard(escrito);
    if (!relida.problemas.isEmpty() || relida.contatos.size() != livro.contatos().size())
        std::abort();   // our own file does not read back whole
    if (EscreveVCard(relida.contatos) != escrito)
        std::abort();   // a contact changed on its way through the file
    return 0;
}
