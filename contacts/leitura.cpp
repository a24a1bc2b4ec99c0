#include "contacts/leitura.h"

#include "platform/base/cp1252.h"

#include <QStringDecoder>
#include <algorithm>
#include <optional>

namespace {

std::string DeUtf16(std::string_view corpo, QStringConverter::Encoding ordem)
{
    QStringDecoder utf16(ordem);
    const QString texto = utf16.decode(QByteArray::fromRawData(corpo.data(), static_cast<qsizetype>(corpo.size())));
    return texto.toStdString();
}

// UTF-16 without a byte order mark, told by its zero bytes: text in Latin letters has a zero in
// the high byte of almost every character, and a file in a single-byte set or UTF-8 has none. The
// file must start so (its first four characters), and hold no character zero. The order of the
// bytes, or nothing when the bytes do not look like UTF-16.
std::optional<QStringConverter::Encoding> Utf16SemMarca(std::string_view bytes)
{
    const std::size_t n = std::min<std::size_t>(bytes.size(), 65536) & ~std::size_t(1);
    if (n < 8)
        return std::nullopt;
    const auto comeca = [&](std::size_t alto) {
        for (std::size_t i = 0; i < 8; i += 2) {
            if (bytes[i + alto] != '\0' || bytes[i + 1 - alto] == '\0')
                return false;
        }
        return true;
    };
    std::size_t paresZero = 0, imparesZero = 0;
    for (std::size_t i = 0; i < n; i += 2) {
        if (bytes[i] == '\0' && bytes[i + 1] == '\0')
            return std::nullopt;
        paresZero += bytes[i] == '\0';
        imparesZero += bytes[i + 1] == '\0';
    }
    const std::size_t caracteres = n / 2;
    if (comeca(0) && paresZero * 2 >= caracteres && imparesZero * 20 < caracteres)
        return QStringConverter::Utf16BE;
    if (comeca(1) && imparesZero * 2 >= caracteres && paresZero * 20 < caracteres)
        return QStringConverter::Utf16LE;
    return std::nullopt;
}

} // namespace

std::string SemMarcaDeOrdem(std::string_view bytes)
{
    const auto comeca = [&](std::string_view marca) { return bytes.substr(0, marca.size()) == marca; };
    if (comeca("\xEF\xBB\xBF"))
        return std::string(bytes.substr(3));
    const bool le = comeca("\xFF\xFE");
    if (le || comeca("\xFE\xFF"))
        return DeUtf16(bytes.substr(2), le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
    if (const auto ordem = Utf16SemMarca(bytes))
        return DeUtf16(bytes, *ordem);
    return std::string(bytes);
}

bool Utf8Valido(std::string_view bytes)
{
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t seguem = 0;
        char32_t valor = 0;
        char32_t minimo = 0;
        if ((c & 0xE0) == 0xC0) {
            seguem = 1;
            valor = c & 0x1F;
            minimo = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            seguem = 2;
            valor = c & 0x0F;
            minimo = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            seguem = 3;
            valor = c & 0x07;
            minimo = 0x10000;
        } else {
            return false;
        }
        if (n - i <= seguem)
            return false;
        for (std::size_t k = 1; k <= seguem; ++k) {
            const auto d = static_cast<unsigned char>(bytes[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            valor = (valor << 6) | (d & 0x3F);
        }
        if (valor < minimo || valor > 0x10FFFF || (valor >= 0xD800 && valor <= 0xDFFF))
            return false;
        i += seguem + 1;
    }
    return true;
}

QString DecodificaTexto(std::string_view bytes, QString charset)
{
    charset = charset.trimmed().toUpper();
    // Any other set that the decoder knows (Shift_JIS, KOI8-R, Windows-1251, ISO-8859-5...) is
    // read as named, unless the bytes cannot be what it says.
    const bool utf8 = charset.isEmpty() || charset == QLatin1String("UTF-8") || charset == QLatin1String("UTF8");
    const bool ocidentalNomeado = charset == QLatin1String("ISO-8859-1") || charset == QLatin1String("ISO8859-1") ||
                                  charset == QLatin1String("LATIN1") || charset == QLatin1String("WINDOWS-1252") ||
                                  charset == QLatin1String("CP1252") || charset == QLatin1String("ISO-8859-15");
    if (!utf8 && !ocidentalNomeado) {
        QStringDecoder decodificador(charset.toLatin1().constData());
        if (decodificador.isValid()) {
            QString texto = decodificador.decode(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())));
            if (!decodificador.hasError())
                return texto;
        }
    }
    const bool ocidental = charset == QLatin1String("ISO-8859-1") || charset == QLatin1String("ISO8859-1") ||
                           charset == QLatin1String("LATIN1") || charset == QLatin1String("WINDOWS-1252") ||
                           charset == QLatin1String("CP1252") || charset == QLatin1String("ISO-8859-15");
    // An exporter that names a Western set has written single bytes; otherwise (UTF-8 named, none
    // named, or a set we do not know) valid UTF-8 is the likely reading.
    if (!ocidental && Utf8Valido(bytes))
        return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return fromCp1252(bytes);
}
