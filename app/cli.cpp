// lumiral-cli: the program's companion for people and scripts. It shares the program's libraries
// and works on the program folder beside it (or on the folder given with --folder).

#include "app/cli_midi.h"
#include "app/cli_modulo.h"
#include "common/modelos.h"
#include "common/uteis.h"
#include "internet/cartaonet.h"
#include "internet/configuracao.h"
#include "internet/exportasite.h"
#include "internet/fotonet.h"
#include "internet/listas.h"
#include "internet/paginacartao.h"
#include "internet/paginacompleta.h"
#include "platform/base/dynlib.h"
#include "platform/base/errors.h"
#include "platform/pictures/wmf/metafile.h"
#include "platform/drawing/fonts.h"
#include "platform/storage/inifile.h"
#include "printed/escolhas.h"
#include "printed/previa.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

int renderPicture(const std::vector<std::string>& args);   // cli_render.cpp
void GravaPng(const QImage& imagem, const std::string& nome);   // cli_render.cpp
// print-pdf, in cli_imprime.cpp.
int ComandoImprimePdf(const std::vector<std::string>& args);
// share, in cli_compartilha.cpp.
int ComandoCompartilha(const std::vector<std::string>& args);

namespace {

using Argumentos = std::vector<std::string>;

// A command of the module beside the executable (cli_modulo.h), opened at its first use.
int NoModulo(const char* comando, const Argumentos& args)
{
    // Only from beside the executable: a relative name would be looked for in the working folder.
    const std::filesystem::path pasta = PastaExecutavel();
    if (pasta.empty())
        throw Error("Cannot find the folder of lumiral-cli, where its module lies");
    const std::string caminho = (pasta / kModuloCli).string();
    static const DynamicLibrary modulo(caminho.c_str(), "lumiral");
    return modulo.function<EntradaModuloCli>(kEntradaModuloCli)(comando, args, PastaPrograma());
}

// render-wmf IN.wmf OUT.png [WIDTHxHEIGHT]: the metafile on white, by default at its own size at
// 96 dpi (a side longer than 4096 pixels is scaled down, keeping the proportions).
int renderWmf(const Argumentos& args)
{
    if (args.size() != 2 && args.size() != 3)
        return 2;
    const Metafile metafile = Metafile::load(args[0]);
    QSize size = metafile.size();
    if (args.size() == 3) {
        int w = 0;
        int h = 0;
        char rest = 0;
        if (std::sscanf(args[2].c_str(), "%dx%d%c", &w, &h, &rest) != 2 || w < 1 || h < 1 || w > 20000 || h > 20000)
            return 2;
        size = QSize(w, h);
    } else if (size.width() > 4096 || size.height() > 4096) {
        size = size.scaled(4096, 4096, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    }
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        metafile.play(painter, QRectF(0, 0, size.width(), size.height()));
    }
    GravaPng(image, args[1]);
    return 0;
}

// preview CARD.PCD|MODEL PAGE OUT.png [--scale R]: page 0, 1 or 2 of a printed card (or model) drawn as the
// editor's preview shows it (265 × 334 pixels), or as it shows it on a screen of pixel ratio R
// (1 to 4, fractions allowed: 265R × 334R pixels, rounded up, the same layout).
int previewPagina(const Argumentos& argumentos)
{
    Argumentos args;
    qreal razao = 1;
    for (std::size_t i = 0; i < argumentos.size(); ++i) {
        if (argumentos[i] != "--scale") {
            args.push_back(argumentos[i]);
            continue;
        }
        if (i + 1 >= argumentos.size())
            return 2;
        const std::string& texto = argumentos[++i];
        char* fim = nullptr;
        const double valor = std::strtod(texto.c_str(), &fim);
        if (texto.empty() || *fim != '\0' || !(valor >= 1 && valor <= 4)) {
            std::fprintf(stderr, "lumiral-cli preview: --scale takes a pixel ratio from 1 to 4, not '%s'\n",
                         texto.c_str());
            return 2;
        }
        razao = valor;
    }
    if (args.size() != 3)
        return 2;
    const std::filesystem::path cartao = CartaoOuModelo(TipoModelo::Impresso, args[0]);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(cartao, ec) || !std::ifstream(cartao, std::ios::binary))
        throw Error(formatMessage("Cannot open file %s", std::filesystem::absolute(cartao).string()));
    if (args[1].size() != 1 || args[1][0] < '0' || args[1][0] > '2')
        throw Error(formatMessage("No page %s: a printed card has the pages 0, 1 and 2", args[1]));
    QImage imagem = PreviewDaPagina(IniFile(cartao), args[1][0] - '0', ListaFontes(screenFontNames()), razao);
    // The PNG holds the pixels; its density says nothing a viewer would use.
    imagem.setDevicePixelRatio(1);
    GravaPng(imagem, args[2]);
    return 0;
}

constexpr std::size_t kSemLimite = static_cast<std::size_t>(-1);

// What a command needs of Qt before it runs.
enum class Aplicacao {
    Nenhuma,   // plain files and text
    Grafica,   // images, fonts, printing to PDF, sockets: a QGuiApplication (never a widget)
};

// models: the ready-made cards of the program folder, printed ones first, each kind in the order
// of the program's listings. Names are written as the files spell them (UTF-8).
int listaModelos(const Argumentos& args)
{
    if (!args.empty())
        return 2;
    for (const TipoModelo tipo : {TipoModelo::Impresso, TipoModelo::Internet}) {
        for (const Modelo& modelo : ListaModelos(tipo))
            std::printf("%s %s\n", NomeTipoModelo(tipo), modelo.nome.c_str());
    }
    return 0;
}

struct Comando {
    const char* nome;
    const char* uso;
    const char* descricao;
    // The number of arguments that the usage allows: outside it, the usage is printed before any
    // application is made. The command checks the rest itself.
    std::size_t minimo;
    std::size_t maximo;
    Aplicacao aplicacao;
    int (*executa)(const Argumentos& args);   // 0 done, 1 failure (message printed), 2 usage
};

// Each command lives in its own function below; errors are thrown as exceptions and reported
// as one line on stderr.
const Comando kComandos[] = {
    {"folder", "folder", "print the program folder", 0, 0, Aplicacao::Nenhuma, [](const Argumentos&) {
         std::printf("%s\n", PastaPrograma().c_str());
         return 0;
     }},
    {"export-site", "export-site DIR", "write into DIR the files the publisher's web site serves to card pages", 1, 1,
     Aplicacao::Grafica, [](const Argumentos& args) {
         if (args.size() != 1)
             return 2;
         std::vector<std::string> avisos;
         for (const std::string& arquivo : ExportaSite(args[0], &avisos))
             std::printf("%s\n", arquivo.c_str());
         for (const std::string& aviso : avisos)
             std::fprintf(stderr, "lumiral-cli export-site: warning: %s\n", aviso.c_str());
         return 0;
     }},
    {"models", "models", "list the ready-made cards, one a line: printed NAME or internet NAME", 0, 0,
     Aplicacao::Grafica, listaModelos},
    {"html", "html CARD.ICD|MODEL OUT.htm", "write the web page of an internet card file or model, as it is mailed", 2,
     2, Aplicacao::Grafica, [](const Argumentos& args) {
         if (args.size() != 2)
             return 2;
         const std::filesystem::path cartao = CartaoOuModelo(TipoModelo::Internet, args[0]);
         std::error_code ec;
         if (!std::filesystem::is_regular_file(cartao, ec))
             throw Error(formatMessage("Cannot open file %s", std::filesystem::absolute(cartao).string()));
         const ConfiguracaoInternet config = LeConfiguracaoInternet();
         const std::vector<std::string> imagens = ListaImagens();
         const std::vector<std::string> musicas = ListaMusicas();
         CartaoNet cartaoNet = LeCartaoNet(cartao);
         LocalizaArquivos(cartaoNet, imagens, musicas);
         GravaPaginaCartao(args[1], PaginaParaEnvio(cartaoNet, imagens, musicas, config));
         return 0;
     }},
    {"add-picture", "add-picture PHOTO",
     "add a JPEG or PNG photo to the internet card pictures, as the editor's \"Adicionar foto\" does; prints the saved name",
     1, 1, Aplicacao::Grafica, [](const Argumentos& args) {
         if (args.size() != 1)
             return 2;
         std::printf("%s\n", AdicionaFotoNet(args[0]).c_str());
         return 0;
     }},
    {"render", "render PICTURE OUT.png [WIDTHxHEIGHT]",
     "draw a JPEG photo, metafile or bitmap stretched into a PNG (default: its own size)", 2, 3, Aplicacao::Grafica,
     renderPicture},
    {"send", "send CARD.ICD [--server HOST[:PORT]] [--to ADDRESS|BOOK ...] [--resend-maybe]",
     "mail an internet card file as the editor's button does, or to each --to address", 1, kSemLimite,
     Aplicacao::Grafica, [](const Argumentos& args) { return NoModulo("send", args); }},
    {"render-wmf", "render-wmf IN.wmf OUT.png [WIDTHxHEIGHT]", "draw a metafile into a PNG on white", 2, 3,
     Aplicacao::Grafica, renderWmf},
    {"render-midi", "render-midi MELODY.mid OUT.wav", "play a melody into a 44.1 kHz stereo WAV file", 2, 2,
     Aplicacao::Grafica, renderMidi},
    {"preview", "preview CARD.PCD|MODEL PAGE OUT.png [--scale R]",
     "draw page 0, 1 or 2 of a printed card as the editor's preview (at pixel ratio R, 1 to 4)", 3, 5,
     Aplicacao::Grafica, previewPagina},
    {"print-pdf",
     "print-pdf CARD.PCD|MODEL OUT.pdf [--paper A4|A5|Letter|Legal] [--landscape] [--dpi N] [--duplex long|short]",
     "write both printed sides of a card or model as a two-page PDF (A4, portrait, 300 dpi by default); with "
     "--duplex, the pages a printer that turns the sheet about that edge is given",
     2, kSemLimite, Aplicacao::Grafica, ComandoImprimePdf},
    {"share", "share CARD.ICD|CARD.PCD|MODEL OUT.jpg|OUT.png|OUT.mp4 [--size N] [--seconds S] [--open]",
     "make a card into a picture (an internet card for a phone, a printed card's cover, or opened with --open) "
     "or an internet card into a video with its melody; the type follows OUT's extension",
     2, 7, Aplicacao::Grafica, ComandoCompartilha},
    {"envelopes",
     "envelopes CONTACTS.vcf OUT.pdf [--envelope DL|C5|C6 | --labels a4-3x7|letter-3x10] [--start N] [--sender S.vcf]",
     "write an envelope (DL by default) or labels from label N on for each contact with a postal address", 2,
     kSemLimite, Aplicacao::Grafica, [](const Argumentos& args) { return NoModulo("envelopes", args); }},
};

void ajuda(FILE* out)
{
    std::fprintf(out, "Usage: lumiral-cli [--folder DIR] COMMAND [ARGS]\n\nCommands:\n");
    for (const Comando& c : kComandos)
        std::fprintf(out, "  %-44s %s\n", c.uso, c.descricao);
    std::fprintf(out, "\n  --folder DIR  use DIR as the program folder instead of the executable's\n");
}

} // namespace

int main(int argc, char* argv[])
{
    // The help and the usage are answered before Qt is started at all; a command gets its
    // application only once its arguments have passed the first check.
    Argumentos args(argv + 1, argv + argc);
    if (args.size() >= 2 && args[0] == "--folder") {
        DefinePastaPrograma(args[1]);
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        ajuda(args.empty() ? stderr : stdout);
        return args.empty() ? 2 : 0;
    }
    const Comando* comando = nullptr;
    for (const Comando& c : kComandos) {
        if (args[0] == c.nome)
            comando = &c;
    }
    if (!comando) {
        std::fprintf(stderr, "lumiral-cli: unknown command '%s' (see --help)\n", args[0].c_str());
        return 2;
    }
    const Argumentos argumentos(args.begin() + 1, args.end());
    if (argumentos.size() < comando->minimo || argumentos.size() > comando->maximo) {
        std::fprintf(stderr, "usage: lumiral-cli %s\n", comando->uso);
        return 2;
    }

    std::unique_ptr<QGuiApplication> app;
    if (comando->aplicacao == Aplicacao::Grafica) {
        if (!std::getenv("QT_QPA_PLATFORM"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // Scripts read stderr: only our own messages and real problems go there, not Qt's remark
        // that a session without a desktop has no runtime folder.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
            if (!message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR")))
                std::fprintf(stderr, "%s\n", qPrintable(message));
        });
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    try {
        const int result = comando->executa(argumentos);
        if (result == 2)
            std::fprintf(stderr, "usage: lumiral-cli %s\n", comando->uso);
        return result;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lumiral-cli %s: %s\n", comando->nome, e.what());
        return 1;
    }
}
