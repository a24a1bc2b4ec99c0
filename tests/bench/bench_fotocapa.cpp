#include "common/uteis.h"
#include "platform/drawing/imagecanvas.h"
#include "platform/storage/inifile.h"
#include "platform/pictures/picture.h"
#include "platform/drawing/printer.h"
#include "printed/desenho.h"
#include "printed/fotocapa.h"
#include "printed/impressao.h"
#include "printed/paginas.h"
#include "tests/bench/bench_support.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QRadialGradient>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <random>
#include <unistd.h>

// A card whose cover holds a 24-megapixel photo (6000 × 4000, synthesized once: a gradient with
// sensor-like noise, so that it compresses as a photo does): the preview's redraw once the photo
// is decoded, its first decoding, and the whole print into a PDF.
namespace {

struct CartaoComFoto {
    CartaoComFoto()
    {
        garanteAplicacao();
        char pattern[] = "/tmp/lumiral-bench-XXXXXX";
        dir = ::mkdtemp(pattern);
        std::filesystem::create_directories(dir / "fotos");
        std::filesystem::create_directory_symlink(std::filesystem::path(LUMIRAL_ASSETS) / "cliparts", dir / "cliparts");
        std::filesystem::create_directory_symlink(std::filesystem::path(LUMIRAL_ASSETS) / "bordas", dir / "bordas");
        const PastaDoPrograma pasta(dir);
        QImage foto(6000, 4000, QImage::Format_RGB32);
        {
            QPainter p(&foto);
            QRadialGradient g(2200, 1600, 4200);
            g.setColorAt(0, QColor(230, 60, 50));
            g.setColorAt(0.5, QColor(40, 120, 60));
            g.setColorAt(1, QColor(20, 30, 90));
            p.fillRect(foto.rect(), g);
        }
        std::mt19937 aleatorio(7);
        std::uniform_int_distribution<int> ruido(-12, 12);
        for (int y = 0; y < foto.height(); ++y) {
            auto* linha = reinterpret_cast<QRgb*>(foto.scanLine(y));
            for (int x = 0; x < foto.width(); ++x) {
                const int n = ruido(aleatorio);
                const QRgb c = linha[x];
                linha[x] = qRgb(std::clamp(qRed(c) + n, 0, 255), std::clamp(qGreen(c) + n, 0, 255),
                                std::clamp(qBlue(c) + n, 0, 255));
            }
        }
        foto.save(QString::fromStdString((dir / "fotos" / "grande.jpg").string()), "JPG", 88);
        config = PadraoPagina(Capa, Leitor::Editor);
        config.foto = "fotos/grande.jpg";
        IniFile trabalho(dir / "TEMP.TMP");
        GravaPagina(trabalho, Capa, config);
    }
    ~CartaoComFoto() { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
    ConfigPagina config;
};

CartaoComFoto& cartao()
{
    static CartaoComFoto c;
    return c;
}

// One redraw of the editor's preview with the photo already decoded: the page stored into the
// working file, then drawn (background, photo, text fitted from 100 points down).
void BM_PreviewCapaComFoto(benchmark::State& state)
{
    CartaoComFoto& c = cartao();
    const PastaDoPrograma pasta(c.dir);
    IniFile trabalho(c.dir / "TEMP.TMP");
    const IniFile bordas(c.dir / "bordas" / "BORDAS.INI");
    QImage imagem(LarguraPreview, AlturaPreview, QImage::Format_RGB32);
    Picture figura;
    FotoDaPrevia previa;
    ConfigPagina config = c.config;
    config.fotoAjuste = static_cast<int>(state.range(0));
    const Rect r = RetanguloCapa(imagem.width(), imagem.height());
    previa.Foto(config.foto, r, config.fotoAjuste);   // the first decoding, measured below
    for (auto _ : state) {
        GravaPagina(trabalho, Capa, config);
        const QImage* foto = previa.Foto(config.foto, r, config.fotoAjuste);
        ImageCanvas canvas(imagem);
        DesenhaPreview(canvas, imagem.width(), imagem.height(), Capa, config, "", bordas, figura, foto);
    }
}

// The first decoding of the photo for the preview (DCT scale 1/8, then smoothed to the cover).
void BM_FotoDaPreviaPrimeiraLeitura(benchmark::State& state)
{
    CartaoComFoto& c = cartao();
    const PastaDoPrograma pasta(c.dir);
    const Rect r = RetanguloCapa(LarguraPreview, AlturaPreview);
    for (auto _ : state)
        benchmark::DoNotOptimize(LeFotoPara(c.dir / "fotos" / "grande.jpg", r, Preencher));
}

// The whole print of the card into a PDF at the resolution given; pdf_bytes and photo_bytes
// compare the file with the photo's.
void BM_ImprimeCartaoComFotoEmPdf(benchmark::State& state)
{
    CartaoComFoto& c = cartao();
    const PastaDoPrograma pasta(c.dir);
    const IniFile trabalho(c.dir / "TEMP.TMP");
    const IniFile bordas(c.dir / "bordas" / "BORDAS.INI");
    const QString pdf = QString::fromStdString((c.dir / "cartao.pdf").string());
    for (auto _ : state) {
        QPrinter qprinter(QPrinter::HighResolution);
        qprinter.setResolution(static_cast<int>(state.range(0)));
        qprinter.setOutputFormat(QPrinter::PdfFormat);
        qprinter.setOutputFileName(pdf);
        qprinter.setPageSize(QPageSize(QPageSize::A4));
        Printer impressora(qprinter);
        ImprimeDoisLadosNumDocumento(impressora, trabalho, bordas);
    }
    state.counters["pdf_bytes"] = static_cast<double>(std::filesystem::file_size(c.dir / "cartao.pdf"));
    state.counters["photo_bytes"] = static_cast<double>(std::filesystem::file_size(c.dir / "fotos" / "grande.jpg"));
}

} // namespace

BENCHMARK(BM_PreviewCapaComFoto)->Arg(Preencher)->Arg(Ajustar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FotoDaPreviaPrimeiraLeitura)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImprimeCartaoComFotoEmPdf)->Arg(300)->Arg(600)->Arg(1200)->Unit(benchmark::kMillisecond);
