/*
 * Keeps the cover's photo in step with the editor's picture chooser. Carrega takes a page's photo
 * in, Escolha changes it when the user picks an entry, and Completa writes it back to a page; the
 * first two end in Arruma, which refits both choosers to the photo held. Carrega expects the
 * chooser to be filled with the page's entries already, because the photo entry is recognised by
 * being last. Mostrada must follow each drawing of a selection, since Escolha returns to that
 * index when the dialog is cancelled or a photo fails.
 */
#include "printed/escolhafoto.h"

#include "common/dialogofoto.h"
#include "platform/base/cp1252.h"
#include "platform/ui/dialogs.h"
#include "printed/desenho.h"
#include "printed/paginas.h"

#include <QComboBox>
#include <QRegularExpression>
#include <QWidget>

namespace {
// The chooser's place in the window, whole and beside the fit chooser.
constexpr int X = 280, Y = 198, Largura = 259, Altura = 21, LarguraAjuste = 86, Folga = 3;
}

EscolhaFotoCapa::EscolhaFotoCapa(QWidget* janela, QComboBox* escolha, std::function<void()> redesenha)
    : QObject(janela), escolha(escolha)
{
    comboAjusteFoto = new QComboBox(janela);
    comboAjusteFoto->setObjectName(QStringLiteral("comboAjusteFoto"));
    comboAjusteFoto->addItems({QStringLiteral("Preencher"), QStringLiteral("Ajustar")});
    comboAjusteFoto->setGeometry(X + Largura - LarguraAjuste, Y, LarguraAjuste, Altura);
    comboAjusteFoto->setToolTip(QString::fromUtf8("Preencher: a foto cobre toda a imagem da capa, cortada nas bordas. "
                                                  "Ajustar: a foto inteira, com faixas brancas."));
    comboAjusteFoto->hide();
    QObject::connect(comboAjusteFoto, &QComboBox::activated, this, [redesenha] { redesenha(); });
}

bool EscolhaFotoCapa::EntradaFotoEscolhida() const
{
    // On other pages the last entry is an ordinary picture, so capa is tested first; a chooser
    // with a single entry does not count as having the photo chosen.
    return capa && escolha->currentIndex() == escolha->count() - 1 && escolha->count() > 1;
}

void EscolhaFotoCapa::Arruma()
{
    const bool comFoto = EntradaFotoEscolhida() && !foto.empty();
    escolha->setGeometry(X, Y, comFoto ? Largura - LarguraAjuste - Folga : Largura, Altura);
    comboAjusteFoto->setVisible(comFoto);
    // With a photo the entry shows its name (choosing the entry again opens the dialog again); the
    // tip gives its place in the program folder.
    escolha->setToolTip(comFoto ? QString::fromUtf8("Foto da capa: %1").arg(fromCp1252(foto)) : QString());
    if (capa && escolha->count() > 1) {
        const QString nome = fromCp1252(foto).section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
        escolha->setItemText(escolha->count() - 1, comFoto ? QString::fromUtf8("Foto: %1").arg(nome)
                                                           : QString::fromUtf8(EntradaFoto));
    }
}

void EscolhaFotoCapa::Carrega(bool paginaCapa, const ConfigPagina& config)
{
    capa = paginaCapa;
    foto.clear();
    if (capa) {
        escolha->addItem(QString::fromUtf8(EntradaFoto));
        // A negative number becomes 0, so Completa never writes one below it.
        figuraSobFoto = std::max(config.figura, 0);
        if (!config.foto.empty()) {
            foto = config.foto;
            // Setting the index in code does not emit activated, so loading a page does not run
            // redesenha.
            comboAjusteFoto->setCurrentIndex(config.fotoAjuste == Ajustar ? Ajustar : Preencher);
            escolha->setCurrentIndex(escolha->count() - 1);
        }
    }
    Arruma();
}

void EscolhaFotoCapa::Completa(ConfigPagina& config) const
{
    if (!EntradaFotoEscolhida() || foto.empty())
        return;
    config.figura = figuraSobFoto;
    config.foto = foto;
    config.fotoAjuste = comboAjusteFoto->currentIndex() == Ajustar ? Ajustar : Preencher;
}

bool EscolhaFotoCapa::Escolha(QWidget* pai)
{
    if (!EntradaFotoEscolhida()) {
        // A clip-art or "Nenhuma" replaces the photo.
        foto.clear();
        Arruma();
        return true;
    }
    // The destructor runs on the cancelled return and on a throw below, and puts the shown
    // selection back. foto is assigned only after the copy succeeded, so Arruma then lays out the
    // earlier state.
    struct Volta {
        EscolhaFotoCapa* escolha;
        bool feito = false;
        ~Volta()
        {
            if (!feito) {
                escolha->escolha->setCurrentIndex(escolha->indiceMostrado);
                escolha->Arruma();
            }
        }
    } volta{this};
    const auto arquivo = runFileDialog(pai, DialogoFoto(QString::fromUtf8("Escolher uma foto")));
    if (!arquivo)
        return false;
    const std::filesystem::path origem(arquivo->toStdString());
    const int ajuste = comboAjusteFoto->currentIndex() == Ajustar ? Ajustar : Preencher;
    // Read before it is copied: a photo that cannot be shown is not kept.
    LeFotoPara(origem, RetanguloCapa(LarguraPreview, AlturaPreview), ajuste);
    const std::string nova = CopiaFotoParaPrograma(origem);
    // indiceMostrado is still the selection before this change. With 5 entries, coming from entry
    // 2 stores 2, while coming from the photo entry, 4, keeps the clip-art number stored earlier.
    if (indiceMostrado >= 0 && indiceMostrado < escolha->count() - 1)
        figuraSobFoto = indiceMostrado;
    foto = nova;
    volta.feito = true;
    Arruma();
    return true;
}

const QImage* EscolhaFotoCapa::FotoDaPrevia(const ConfigPagina& config, const Rect& r)
{
    return previa.Foto(config.foto, r, config.fotoAjuste);
}

void EscolhaFotoCapa::Esquece()
{
    previa.Esquece();
}

void EscolhaFotoCapa::Mostrada()
{
    indiceMostrado = escolha->currentIndex();
}
