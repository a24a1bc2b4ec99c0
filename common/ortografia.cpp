#include "common/ortografia.h"

#include "common/uteis.h"
#include "contacts/arquivocontatos.h"
#include "platform/base/errors.h"
#include "platform/spell/spellchecker.h"
#include "platform/spell/words.h"
#include "platform/storage/files.h"
#include "platform/ui/guard.h"
#include "platform/ui/menutexto.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QThread>

namespace {

constexpr int MaximoSugestoes = 5;

// The words of the user's list, one a line (blank lines and surrounding blanks ignored).
QStringList LePalavras(const std::filesystem::path& arquivo)
{
    QStringList palavras;
    try {
        const auto bytes = readFileIfExists(arquivo);
        if (!bytes)
            return palavras;
        for (const QString& linha : QString::fromUtf8(bytes->data(), static_cast<qsizetype>(bytes->size())).split(u'\n')) {
            const QString palavra = linha.trimmed();
            if (!palavra.isEmpty())
                palavras << palavra;
        }
    } catch (const Error&) {
        // An unreadable list is as no list: spelling goes on with the dictionary alone.
    }
    return palavras;
}

// Every word of the names in the address book.
QStringList PalavrasDosContatos()
{
    QStringList palavras;
    CatalogoContatos catalogo;
    catalogo.abre();
    for (const Contato& contato : catalogo.livro().contatos())
        for (const WordSpan& w : wordsOf(contato.nome))
            palavras << contato.nome.mid(w.start, w.length);
    return palavras;
}

class Realce : public QSyntaxHighlighter {
public:
    explicit Realce(QTextDocument* documento) : QSyntaxHighlighter(documento)
    {
        m_formato.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
        m_formato.setUnderlineColor(Qt::red);
    }

protected:
    void highlightBlock(const QString& texto) override
    {
        const auto& dicionario = DicionarioOrtografia::instancia();
        if (!dicionario.verificador())
            return;
        for (const WordSpan& w : wordsOf(texto))
            if (dicionario.desconhecida(texto.mid(w.start, w.length)))
                setFormat(w.start, w.length, m_formato);
    }

private:
    QTextCharFormat m_formato;
};

// The word of the text box under a point of its viewport, selected in the cursor returned; a cursor
// without selection when there is none.
QTextCursor PalavraEm(QPlainTextEdit* memo, const QPoint& ponto)
{
    QTextCursor cursor = memo->cursorForPosition(ponto);
    const QTextBlock bloco = cursor.block();
    const int coluna = cursor.position() - bloco.position();
    for (const WordSpan& w : wordsOf(bloco.text())) {
        if (coluna >= w.start && coluna <= w.start + w.length) {
            cursor.setPosition(bloco.position() + w.start);
            cursor.setPosition(bloco.position() + w.start + w.length, QTextCursor::KeepAnchor);
            return cursor;
        }
    }
    cursor.clearSelection();
    return cursor;
}

// The spelling entries on top of a text box's context menu, when the word under the mouse is unknown.
void AcrescentaSugestoes(QMenu& menuTexto, QPlainTextEdit& caixa, const QPoint& ponto)
{
    QMenu* menu = &menuTexto;
    QPlainTextEdit* memo = &caixa;
    auto& dicionario = DicionarioOrtografia::instancia();
    if (!dicionario.verificador())
        return;
    const QTextCursor palavra = PalavraEm(memo, ponto);
    if (palavra.hasSelection() && dicionario.desconhecida(palavra.selectedText())) {
        QAction* primeira = menu->actions().value(0);
        const QStringList sugestoes = dicionario.sugestoes(palavra.selectedText());
        QList<QAction*> novas;
        for (const QString& sugestao : sugestoes) {
            auto* acao = new QAction(sugestao, menu);
            QObject::connect(acao, &QAction::triggered, memo, [memo, palavra, sugestao] {
                QTextCursor troca = palavra;
                troca.insertText(sugestao);
                memo->setTextCursor(troca);
            });
            novas << acao;
        }
        if (sugestoes.isEmpty()) {
            auto* nenhuma = new QAction(QStringLiteral("Nenhuma sugestão"), menu);
            nenhuma->setEnabled(false);
            novas << nenhuma;
        }
        auto* adiciona = new QAction(QStringLiteral("Adicionar ao dicionário"), menu);
        const QString texto = plainWord(palavra.selectedText());
        QObject::connect(adiciona, &QAction::triggered, memo, [memo, texto] {
            guarded(memo->window(), [texto] { DicionarioOrtografia::instancia().adiciona(texto); });
        });
        novas << adiciona;
        menu->insertActions(primeira, novas);
        menu->insertSeparator(primeira);
    }
}

// The text box's own context menu with its entries (the spelling's among them), for a box whose
// menu nobody else builds.
void MostraMenu(QPlainTextEdit* memo, QContextMenuEvent* evento)
{
    QMenu* menu = memo->createStandardContextMenu(evento->pos());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    CompletaMenuTexto(*menu, *memo, evento->pos());
    menu->popup(evento->globalPos());
}

// Loads the dictionary at the first showing of the box, and shows the spelling menu.
class Ortografia : public QObject {
public:
    Ortografia(QPlainTextEdit* memo)
        : QObject(memo), m_memo(memo), m_viewport(memo->viewport()), m_realce(new Realce(memo->document()))
    {
        memo->installEventFilter(this);
        memo->viewport()->installEventFilter(this);
        AcrescentaAoMenuTexto(memo, AcrescentaSugestoes);
        // Underlining again is no change of the text: the document's signals of a change (that
        // the editors take for an edit of the card) are held back meanwhile.
        connect(&DicionarioOrtografia::instancia(), &DicionarioOrtografia::mudou, m_realce, [this] {
            const QSignalBlocker semAvisos(m_memo->document());
            m_realce->rehighlight();
            m_memo->viewport()->update();
        });
    }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        if (objeto == m_memo && evento->type() == QEvent::Show)
            DicionarioOrtografia::instancia().carrega();
        // The viewport kept from the start: while the box is being destroyed its events still come
        // here, and the box can no longer be asked for it.
        if (objeto == m_viewport && evento->type() == QEvent::ContextMenu &&
            DicionarioOrtografia::instancia().verificador()) {
            MostraMenu(m_memo, static_cast<QContextMenuEvent*>(evento));
            return true;
        }
        return false;
    }

private:
    QPlainTextEdit* m_memo;
    const QObject* m_viewport;
    Realce* m_realce;
};

} // namespace

void AtivaOrtografia(QPlainTextEdit* memo)
{
    new Ortografia(memo);
}

DicionarioOrtografia::DicionarioOrtografia()
    : m_afixos("/usr/share/hunspell/pt_BR.aff"), m_palavras("/usr/share/hunspell/pt_BR.dic")
{
}

DicionarioOrtografia::~DicionarioOrtografia()
{
    if (m_carga)
        m_carga->wait();
}

DicionarioOrtografia& DicionarioOrtografia::instancia()
{
    static DicionarioOrtografia dicionario;
    return dicionario;
}

std::filesystem::path DicionarioOrtografia::ArquivoPalavras()
{
    return std::filesystem::path(PastaPrograma()) / "dicionario.txt";
}

void DicionarioOrtografia::carrega()
{
    if (m_estado != Estado::Desmudou)
        return;
    m_estado = Estado::Carregando;
    const auto afixos = m_afixos, palavras = m_palavras, pessoal = ArquivoPalavras();
    m_carga = QThread::create([this, afixos, palavras, pessoal] {
        std::unique_ptr<SpellChecker> verificador;
        try {
            verificador = std::make_unique<SpellChecker>(afixos, palavras);
            for (const QString& palavra : LePalavras(pessoal) + PalavrasDosContatos())
                verificador->add(palavra);
        } catch (const Error&) {
            verificador.reset();   // no dictionary: the boxes stay as they are, silently
        }
        // Shared, not released: a call still queued when the program ends frees the dictionary too.
        QMetaObject::invokeMethod(this, [this, v = std::shared_ptr<SpellChecker>(std::move(verificador))] {
            m_carga->wait();   // its last step: nothing is left to it but returning
            delete m_carga;
            m_carga = nullptr;
            m_verificador = v;
            m_estado = m_verificador ? Estado::Pronto : Estado::Ausente;
            emit mudou();
        }, Qt::QueuedConnection);
    });
    m_carga->start();
}

bool DicionarioOrtografia::desconhecida(const QString& palavra) const
{
    return m_verificador && !m_verificador->knows(palavra);
}

QStringList DicionarioOrtografia::sugestoes(const QString& palavra) const
{
    return m_verificador ? m_verificador->suggestions(palavra, MaximoSugestoes) : QStringList();
}

void DicionarioOrtografia::adiciona(const QString& palavra)
{
    QStringList lista = LePalavras(ArquivoPalavras());
    if (!lista.contains(palavra)) {
        lista << palavra;
        writeFileAtomically(ArquivoPalavras(), (lista.join(u'\n') + u'\n').toUtf8().toStdString());
    }
    if (m_verificador)
        m_verificador->add(palavra);
    emit mudou();   // the boxes look again
}

void DicionarioOrtografia::redefine(const std::filesystem::path& afixos, const std::filesystem::path& palavras)
{
    if (m_carga) {
        m_carga->wait();
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);   // the end of that load
    }
    m_verificador.reset();
    m_estado = Estado::Desmudou;
    m_afixos = afixos;
    m_palavras = palavras;
}
