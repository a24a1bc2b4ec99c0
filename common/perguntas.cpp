/*
 * Puts decisions about files and cards to the user and turns the answer into a bool. The answer is
 * the pressed button's position in the list, counted from 0, so the order of the labels and the
 * numbers tested must change together. The last two functions keep a flag in the working file and
 * ask nothing.
 */
#include "common/perguntas.h"

#include "common/desfazer.h"
#include "platform/storage/inifile.h"
#include "platform/ui/messagebox.h"

#include <QDir>
#include <QWidget>

#include <filesystem>

namespace {

constexpr const char* SecaoEdicao = "Edicao";
constexpr const char* ChaveNaoGravado = "NaoGravado";

QString Titulo(QWidget* pai)
{
    // Without a parent the caption is empty.
    return pai ? pai->window()->windowTitle() : QString();
}

} // namespace

bool PodeSubstituir(QWidget* pai, const QString& arquivo, const QString& titulo)
{
    std::error_code erro;
    // A path that cannot be examined makes exists give false instead of throwing, so it counts as
    // a new file and no question appears.
    if (!std::filesystem::exists(std::filesystem::path(arquivo.toStdString()), erro))
        return true;
    Question pergunta;
    pergunta.text = QString::fromUtf8("O arquivo %1 já existe. Deseja substituí-lo?").arg(QDir::toNativeSeparators(arquivo));
    pergunta.caption = titulo;
    pergunta.buttons = {QStringLiteral("Sim"), QString::fromUtf8("Não")};
    pergunta.defaultButton = 1;
    pergunta.escapeButton = 1;
    pergunta.icon = MessageIcon::Warning;
    return questionBox(pai, pergunta) == 0;
}

bool PodeDeixarCartao(QWidget* pai, HistoricoCartao& historico, const std::function<bool()>& grava)
{
    if (!historico.Alterado())
        return true;
    Question pergunta;
    pergunta.text = QString::fromUtf8("Gravar as alterações do cartão?");
    pergunta.caption = Titulo(pai);
    pergunta.buttons = {QStringLiteral("Gravar"), QString::fromUtf8("Não gravar"), QStringLiteral("Cancelar")};
    pergunta.defaultButton = 0;
    pergunta.escapeButton = 2;
    pergunta.icon = MessageIcon::Warning;
    switch (questionBox(pai, pergunta)) {
    // The saving function's own result decides: false keeps the editor on this card, as "Cancelar"
    // does.
    case 0: return grava();
    case 1: return true;
    default: return false;
    }
}

bool PerguntaRecuperar(QWidget* pai)
{
    Question pergunta;
    pergunta.text = QString::fromUtf8("Recuperar o cartão que não foi gravado?");
    pergunta.caption = Titulo(pai);
    pergunta.buttons = {QStringLiteral("Recuperar"), QStringLiteral("Descartar")};
    pergunta.defaultButton = 0;
    pergunta.escapeButton = 0;
    pergunta.icon = MessageIcon::Warning;
    return questionBox(pai, pergunta) == 0;
}

bool CartaoNaoGravado(const IniFile& trabalho)
{
    return trabalho.readInteger(SecaoEdicao, ChaveNaoGravado, 0) != 0;
}

void MarcaNaoGravado(IniFile& trabalho, bool naoGravado)
{
    // Writes only when the flag would change, so repeated calls with the same state write nothing.
    if (CartaoNaoGravado(trabalho) != naoGravado)
        trabalho.writeInteger(SecaoEdicao, ChaveNaoGravado, naoGravado ? 1 : 0);
}
