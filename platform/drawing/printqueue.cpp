// The Printer over a QPrinter: print queues and the print dialog's "print to file". Apart from the
// rest of the drawing room because it links Qt's print support (and the widgets it needs).

#include "platform/drawing/printdevice.h"

#include <QFile>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

class QueueDevice final : public Printer::Device {
public:
    explicit QueueDevice(QPrinter& printer) : m_printer(printer) {}
    QPagedPaintDevice& paintDevice() const override { return m_printer; }
    int resolution() const override { return m_printer.resolution(); }
    QString queueName() const override { return m_printer.printerName(); }
    QString outputFileName() const override { return m_printer.outputFileName(); }
    PrintSides sides() const override
    {
        switch (m_printer.duplex()) {
        case QPrinter::DuplexLongSide:
            return PrintSides::LongEdge;
        case QPrinter::DuplexShortSide:
            return PrintSides::ShortEdge;
        default:
            return PrintSides::OneSided;
        }
    }
    void setTitle(const QString& title) override { m_printer.setDocName(title); }
    // A printer without a name (no print system: Qt's own PDF output) is left to Qt.
    bool queueThere() const override
    {
        const QString name = queueName();
        return name.isEmpty() || QPrinterInfo::availablePrinterNames().contains(name);
    }
    bool finishPdf() override
    {
        return m_printer.outputFormat() != QPrinter::PdfFormat || finishPdfFile(outputFileName());
    }
    void abortJob() override { m_printer.abort(); }
    void discardOutput() override { QFile::remove(outputFileName()); }

private:
    QPrinter& m_printer;
};

} // namespace

Printer::Printer(QPrinter& printer) : Printer(std::make_unique<QueueDevice>(printer)) {}

DeviceMeasures measuresOf(const QPrinter& printer)
{
    return measuresOf(printer.pageLayout(), printer.resolution());
}
