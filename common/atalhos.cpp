/*
 * Turns an editor's set of buttons and its history into window shortcuts, and the same set into a
 * help page. Each key becomes an action owned by the window; button keys go through a click, while
 * undo and redo call the history directly. The help text is built from the same struct but from
 * its own list of keys, so a key changed in one place must be changed in the other.
 */
#include "common/atalhos.h"

#include "common/desfazer.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>
#include <utility>
#include <vector>

namespace {

// The window is the action's parent and the connection's context, so the shortcut ends with the
// window.
void Atalho(QWidget* janela, const QList<QKeySequence>& teclas, std::function<void()> faz)
{
    auto* acao = new QAction(janela);
    acao->setShortcuts(teclas);
    acao->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(acao, &QAction::triggered, janela, [faz = std::move(faz)] { faz(); });
    janela->addAction(acao);
}

// The button is kept as a plain pointer, so it must live as long as the window can receive keys.
void Botao(QWidget* janela, QAbstractButton* botao, const QList<QKeySequence>& teclas)
{
    if (!botao)
        return;
    // The state is read at each key press, not at set-up. The visibility test matters because
    // click() would also work on a hidden button.
    Atalho(janela, teclas, [botao] {
        if (botao->isEnabled() && botao->isVisible())
            botao->click();
    });
}

} // namespace

void LigaAtalhos(QWidget* janela, const AtalhosEditor& atalhos)
{
    Botao(janela, atalhos.novo, {QKeySequence(Qt::CTRL | Qt::Key_N)});
    Botao(janela, atalhos.abrir, {QKeySequence(Qt::CTRL | Qt::Key_O)});
    Botao(janela, atalhos.gravar, {QKeySequence(Qt::CTRL | Qt::Key_S)});
    Botao(janela, atalhos.imprimir, {QKeySequence(Qt::CTRL | Qt::Key_P)});
    // Return and Enter (the keypad's) are different keys to Qt, so both are listed.
    Botao(janela, atalhos.enviar,
          {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter), QKeySequence(Qt::CTRL | Qt::Key_E)});
    if (HistoricoCartao* historico = atalhos.historico) {
        Atalho(janela, {QKeySequence(Qt::CTRL | Qt::Key_Z)}, [historico] { historico->Desfaz(); });
        Atalho(janela, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)},
               [historico] { historico->Refaz(); });
    }
    // The struct is captured by copy, since the caller's own may be gone when F1 is pressed.
    Atalho(janela, {QKeySequence(Qt::Key_F1)}, [janela, atalhos] { MostraAjudaAtalhos(janela, atalhos); });
}

QString TextoAjudaAtalhos(const AtalhosEditor& atalhos)
{
    std::vector<std::pair<QString, QString>> linhas;
    const auto linha = [&linhas](const char* teclas, const char* faz) {
        linhas.emplace_back(QString::fromUtf8(teclas), QString::fromUtf8(faz));
    };
    if (atalhos.novo)
        linha("Ctrl+N", "Novo cartão");
    if (atalhos.abrir)
        linha("Ctrl+O", "Abrir outro cartão");
    if (atalhos.gravar)
        linha("Ctrl+S", "Gravar o cartão");
    if (atalhos.imprimir)
        linha("Ctrl+P", "Imprimir o cartão");
    if (atalhos.enviar)
        linha("Ctrl+Enter ou Ctrl+E", "Enviar o cartão");
    if (atalhos.historico) {
        linha("Ctrl+Z", "Desfazer a última alteração do cartão");
        linha("Ctrl+Shift+Z ou Ctrl+Y", "Refazer o que foi desfeito");
    }
    linha("F1", "Mostrar esta ajuda");
    linha("Esc", "Fechar uma janela de escolha sem escolher, como o botão Cancelar");

    QString html = QString::fromUtf8("<h3>Atalhos do teclado</h3><table cellspacing='0' cellpadding='3'>");
    // Both values go in with one arg call, so a percent sign in the first is not taken for a place
    // marker.
    for (const auto& [teclas, faz] : linhas)
        html += QStringLiteral("<tr><td><b>%1</b></td><td>%2</td></tr>").arg(teclas.toHtmlEscaped(), faz.toHtmlEscaped());
    html += QString::fromUtf8("</table><p>Desfazer volta, passo a passo, até o cartão como foi aberto ou começado; "
                              "um texto digitado volta uma palavra de cada vez.</p>");
    return html;
}

void MostraAjudaAtalhos(QWidget* janela, const AtalhosEditor& atalhos)
{
    QDialog ajuda(janela);
    ajuda.setWindowTitle(QStringLiteral("Ajuda"));
    ajuda.setObjectName(QStringLiteral("ajudaAtalhos"));
    auto* layout = new QVBoxLayout(&ajuda);
    auto* texto = new QLabel(TextoAjudaAtalhos(atalhos), &ajuda);
    texto->setTextFormat(Qt::RichText);
    texto->setWordWrap(true);
    texto->setMinimumWidth(360);
    layout->addWidget(texto);
    auto* botoes = new QDialogButtonBox(&ajuda);
    // The reject role makes this button emit rejected, which closes the page just as Escape does.
    botoes->addButton(QStringLiteral("Fechar"), QDialogButtonBox::RejectRole);
    QObject::connect(botoes, &QDialogButtonBox::rejected, &ajuda, &QDialog::reject);
    layout->addWidget(botoes);
    ajuda.exec();
}
