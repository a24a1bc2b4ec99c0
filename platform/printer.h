#pragma once
#include <QString>
#include <memory>

class Canvas;
class QPrinter;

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
DeviceMeasures measuresOf(const QPrinter& printer);

// A print device over a QPrinter that the print dialog (or the caller) has set up. Each
// beginDoc … endDoc pair is one job, its pages separated by newPage. The QPrinter must outlive
// this object.
//
// A job is never left half-done: a Printer destroyed with a job open aborts it. Aborting a job
// that writes to a file removes the file; a job for a print queue is not submitted by Qt's PDF
// and CUPS engines before endDoc, but they cannot withdraw what was drawn once the job is
// closed, so callers prepare everything that may fail (reading files, loading pictures) before
// beginDoc and only draw between beginDoc and endDoc.
class Printer {
public:
    explicit Printer(QPrinter& printer);
    ~Printer();
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    DeviceMeasures measures() const;
    // True when the output goes into a file chosen by the user rather than to a print queue.
    bool printsToFile() const;
    QString outputFileName() const;

    // The name of the jobs begun from now on.
    void setTitle(const QString& title);
    const QString& title() const;

    // Starts a job and returns the canvas of its first page, valid until endDoc or abort.
    // Throws Error("Cannot start printing on <printer>") when the device refuses.
    Canvas& beginDoc();
    void newPage();
    void endDoc();
    void abort();
    bool printing() const;
    // The number of jobs ended so far.
    int jobsEnded() const { return m_jobsEnded; }

private:
    struct Job;
    QPrinter& m_printer;
    QString m_title;
    std::unique_ptr<Job> m_job;
    int m_jobsEnded = 0;
};
