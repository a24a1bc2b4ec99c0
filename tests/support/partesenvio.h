#pragma once
#include "internet/cartaonet.h"
#include "internet/smtpstatus.h"
#include "platform/mail/smtp.h"

#include <QWidget>
#include <filesystem>

// What "Enviar o cartão" works with, as the program has it: the editor window (shown), the
// status window, the client, a filled-in card and the two flags of the sending.
// The picture "Arvore" that the card of the sendings shows, a photo that reads, in the program
// folder 'pasta'.
inline void ImagemArvore(const std::filesystem::path& pasta)
{
    std::filesystem::create_directories(pasta / "netimg");
    std::filesystem::copy_file(std::filesystem::path(LUMIRAL_ASSETS) / "netimg" / "Presentes.jpg", pasta / "netimg" / "Arvore.jpg",
                               std::filesystem::copy_options::overwrite_existing);
}

struct PartesDoEnvio {
    PartesDoEnvio()
    {
        editor.setFixedSize(300, 200);
        editor.show();
        card.texto = {"Feliz Natal"};
        card.nome = "Jo\xe3o";
        card.remetente = "joao@example.com";
        card.destinatario = "maria@example.com";
    }

    QWidget editor;
    TformStatus status;
    SmtpClient smtp;
    CartaoNet card;
    bool envioFalhou = false;
    bool conectado = false;
};
