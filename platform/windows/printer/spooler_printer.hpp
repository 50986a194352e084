// A printer as Windows has it, printed through the spooler: a local printer,
// a shared one (\\server\printer), or the default printer. The report is
// drawn as text through the printer's own driver (GDI), not sent raw: a raw
// job reaches the printer untouched, and most printers sold today (GDI-only
// printers, PostScript or PCL ones, Microsoft Print to PDF) print nothing or
// garbage from plain text; through the driver every printer the PC can print
// on prints it. 80 columns whole in a fixed-pitch font, sized to the paper the
// printer uses (A4, Letter, any other) at no more than 10 characters an inch.
// One job per run, named after the report, created at the first byte.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.hpp"

namespace tallyvox::platform::windows {

class SpoolerPrinter final : public Printer {
public:
    // name: the printer's name (UTF-8), or empty for the default printer.
    explicit SpoolerPrinter(std::string name);
    // Finishes a job that was started.
    ~SpoolerPrinter() override;
    SpoolerPrinter(const SpoolerPrinter&) = delete;
    SpoolerPrinter& operator=(const SpoolerPrinter&) = delete;

    // Finds the printer: NoDevice when Windows has no such printer (or no default).
    PrinterStatus open(std::string_view jobTitle) override;
    // The first byte starts the job. A line is drawn at its line feed and a
    // page handed to the spooler when it is full; a job the spooler refuses or
    // that is deleted while the run prints is a fault (Other).
    PrinterStatus writeByte(std::uint8_t byte) override;
    // Ends the job, so that it prints what was drawn, even when the run failed
    // after it started; Other when the spooler did not take it whole, or has
    // deleted it or put it in error.
    PrinterStatus close() override;

private:
    struct Job;
    std::string name_;
    std::unique_ptr<Job> job_;
};

}  // namespace tallyvox::platform::windows
