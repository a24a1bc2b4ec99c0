#include "contacts/leitura.h"

#include "platform/base/cp1252.h"

#include <QStringDecoder>

std::string SemMarcaDeOrdem(std::string_view bytes)
{
    const auto comeca = [&](std::string_view marca) { return bytes.substr(0, marca.size()) == marca; };
    if (comeca("\xEF\xBB\xBF"))
        return std::string(bytes.substr(3));
    const bool le = comeca("\xFF\xFE");
    if (le || comeca("\xFE\xFF")) {
        QStringDecoder utf16(le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        const QByteArray corpo = QByteArray::fromRawData(bytes.data() + 2, static_cast<qsizetype>(bytes.size() - 2));
        const QString texto = utf16.decode(corpo);
        return texto.toStdString();
    }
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
    const bool ocidental = charset == QLatin1String("ISO-8859-1") || charset == QLatin1String("ISO8859-1") ||
                           charset == QLatin1String("LATIN1") || charset == QLatin1String("WINDOWS-1252") ||
                           charset == QLatin1String("CP1252") || charset == QLatin1String("ISO-8859-15");
    // An exporter that names a Western set has written single bytes; otherwise (UTF-8 named, none
    // named, or a set we do not know) valid UTF-8 is the likely reading.
    if (!ocidental && Utf8Valido(bytes))
        return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return fromCp1252(bytes);
}
