#pragma once
#include "internet/cartaonet.h"
#include "internet/smtpstatus.h"
#include "platform/smtp.h"

#include <QWidget>

// What "Enviar o cartão" works with, as the program has it: the editor window (shown), the
// status window, the client, a filled-in card and the two flags of the sending.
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
