#pragma once
#include "platform/base/errors.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class Canvas;
class QBuffer;
class QPageLayout;
class QPagedPaintDevice;
class QPaintDevice;
class QPdfWriter;
class QPrinter;

// A print job that the device did not take: it could not begin, or it was not handed over when it
// ended. Its text names the printer or the file.
class PrintJobError : public Error {
public:
    using Error::Error;
};

// What a printer tells about its page, in its own device pixels and in millimetres.
struct DeviceMeasures {
    int pageWidth = 0;        // printable area, device pixels
    int pageHeight = 0;
    double widthMm = 0;       // the same printable area, millimetres
    double heightMm = 0;
    int offsetX = 0;          // top-left corner of the printable area on the paper, device pixels
    int offsetY = 0;
    int paperWidth = 0;       // the whole sheet, device pixels
    int paperHeight = 0;
    int dpi = 0;              // resolution of the device pixels (across)
    bool operator==(const DeviceMeasures&) const = default;
};

// The measures of a page: the printable area and the sheet as the page layout gives them at the
// printer's resolution. The millimetres are worked out from the pixels and the resolution, so that
// pixels per millimetre is exactly the resolution / 25.4 and a length in millimetres comes out the
// same on paper at any resolution. A layout whose sheet is unknown, or does not hold the printable
// area, stands for a sheet that is the printable area itself (no offset, nothing unprintable).
DeviceMeasures measuresOf(const QPageLayout& layout, int dpi);
// The same for a QPrinter (in the print-queue library, lumiral_platform_printqueue).
DeviceMeasures measuresOf(const QPrinter& printer);

// How a printer puts the pages of a job on paper: each page on a sheet of its own, or on both
// sides of the sheet, which the printer turns about its long or its short edge between them (the
// edges of the paper, whatever the page's orientation: a landscape page's long edge runs across).
enum class PrintSides { OneSided, LongEdge, ShortEdge };

// A print device over a QPrinter that the print dialog (or the caller) has set up, or over a PDF
// writer. Each beginDoc … endDoc pair is one job, its pages separated by newPage. The QPrinter or
// the writer must outlive this object.
//
// The QPrinter half lives in the print-queue library (lumiral_platform_printqueue, printqueue.cpp),
// which links Qt's print support and, through it, the widgets: a program that only writes PDFs
// links neither.
//
// A job is never left half-done: a Printer destroyed with a job open aborts it. Aborting a job
// that writes to a file removes the file; a job for a print queue is not submitted by Qt's PDF
// and CUPS engines before endDoc, but they cannot withdraw what was drawn once the job is
// closed, so callers prepare everything that may fail (reading files, loading pictures) before
// beginDoc and only draw between beginDoc and endDoc.
class Printer {
public:
    class Device;

    // In the print-queue library.
    explicit Printer(QPrinter& printer);
    // A PDF made without the print system (no print queues asked, no print support plugin
    // loaded): what the print dialog's "print to file" writes, for a program that only makes
    // PDFs. The writer writes into 'buffer' (open for writing); at endDoc the buffer holds the
    // finished PDF, for the caller to put in place as 'fileName', the name that messages give.
    // An aborted or failed job leaves the buffer empty.
    Printer(QPdfWriter& pdf, QBuffer& buffer, const QString& fileName);
    ~Printer();
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    DeviceMeasures measures() const;
    // True when the output goes into a file chosen by the user rather than to a print queue.
    bool printsToFile() const;
    QString outputFileName() const;

    // The sides that the print dialog (or the caller) chose: both sides only for an explicit long
    // or short edge; the printer's own default (QPrinter::DuplexAuto) tells no edge and counts as
    // one side.
    PrintSides sides() const;
    // Sets the sides in place of the QPrinter's, which keeps a duplex mode only for a printer
    // that offers one: a PDF file made for such a printer.
    void setSides(PrintSides sides);
    bool landscape() const;

    // The name of the jobs begun from now on.
    void setTitle(const QString& title);
    const QString& title() const;

    // Starts a job and returns the canvas of its first page, valid until endDoc or abort.
    // Throws PrintJobError("Não foi possível começar a imprimir em <printer>") when the device refuses, or when
    // the print queue is no longer there (Qt would draw the job and lose it without a word).
    Canvas& beginDoc();
    void newPage();
    // What is drawn from here to the end of the current page is turned by half a turn about the
    // centre of the sheet (not of the printable area), so that it stands where a sheet turned end
    // over end puts it.
    void turnPage();
    // Ends the job and hands it over. Throws PrintJobError("Não foi possível terminar de imprimir em <printer>")
    // when the device reports a failure or the queue is gone by then; the job is closed either way,
    // and a file that was being written is removed.
    void endDoc();
    void abort();
    bool printing() const;
    // The number of jobs ended so far.
    int jobsEnded() const { return m_jobsEnded; }

    // The printer or file that the messages name.
    QString deviceName() const;

private:
    struct Job;
    explicit Printer(std::unique_ptr<Device> device);
    QPagedPaintDevice& device() const;
    int resolution() const;
    QString queueName() const;   // empty for a PDF file

    std::unique_ptr<Device> m_device;
    QString m_title;
    std::optional<PrintSides> m_sides;
    std::unique_ptr<Job> m_job;
    int m_jobsEnded = 0;
};

// Tests stand in for the print queues: while a handler is set, a job meant for a queue (not for a
// file) is drawn on the device that 'begin' gives instead (nullptr: the queue refuses the job, as
// one that is gone does), and 'end' tells whether the queue took the finished job. Returns the
// handler that was set before; an empty handler gives the jobs back to the queues.
struct PrintQueueHandler {
    std::function<QPaintDevice*(const QString& queue, const QString& title)> begin;
    std::function<bool(const QString& queue)> end;
};
PrintQueueHandler setPrintQueueHandler(PrintQueueHandler handler);
