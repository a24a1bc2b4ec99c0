#include "printed/preparofiguras.h"

#include "common/uteis.h"
#include "platform/storage/files.h"
#include "platform/drawing/paintercanvas.h"
#include "platform/pictures/picture.h"
#include "printed/desenho.h"
#include "printed/escolhas.h"
#include "printed/paginas.h"

#include <QTimer>
#include <exception>

PreparoFiguras::PreparoFiguras(QObject* parent) : QObject(parent), timer(new QTimer(this))
{
    // A zero interval fires once the events waiting are handled: the user's come first.
    timer->setInterval(0);
    connect(timer, &QTimer::timeout, this, &PreparoFiguras::PreparaProxima);
}

PreparoFiguras::~PreparoFiguras() = default;

void PreparoFiguras::Inicia(QSize tamanho, qreal razaoPreview, QImage::Format formatoPreview, const IniFile& bordas)
{
    Para();
    formato = formatoPreview;
    razao = razaoPreview;
    // The pictures of the cover, then the borders (the text page and the back cover place them
    // alike), named and placed as the editor names and places them.
    // A folder or a catalogue that cannot be read is the editor's to report.
    for (const int pagina : {Capa, PaginaTexto}) {
        try {
            for (const QString& entrada : EntradasFiguras(listFiles(ArquivoPrograma(PastaFiguras(pagina)), "*.wmf"))) {
                const std::string nome = entrada.toStdString();
                if (SemFigura(nome))
                    continue;
                const Rect r = RetanguloFiguraPreview(tamanho.width(), tamanho.height(), pagina, nome, bordas);
                pendentes.push_back({ArquivoDaFigura(CaminhoDaEntrada(pagina, entrada)), r});
            }
        } catch (const std::exception&) {
        }
    }
    if (!Concluido())
        timer->start();
}

void PreparoFiguras::Para()
{
    timer->stop();
    pendentes.clear();
    proxima = 0;
    figuras.clear();
}

bool PreparoFiguras::Concluido() const
{
    return proxima >= pendentes.size();
}

void PreparoFiguras::PreparaProxima()
{
    if (Concluido()) {
        timer->stop();
        return;
    }
    const Pendente& pendente = pendentes[proxima++];
    try {
        Picture figura;
        figura.loadFromFile(pendente.arquivo);
        PainterCanvas::prepareSmoothLayer(figura, pendente.retangulo, razao, formato);
        figuras.push_back(std::move(figura));
    } catch (const std::exception&) {
        // Left for the editor to report, should the user choose it.
    }
    if (Concluido())
        timer->stop();
}
