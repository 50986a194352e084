#include "platform/windows/printer/spooler_printer.hpp"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/windows/printer/page_text.hpp"
#include "platform/windows/printer/page_layout.hpp"
#include "platform/windows/printer/spooler_functions.hpp"
#include "platform/windows/printer/wide_text.hpp"

namespace tallyvox::platform::windows {
namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows text is UTF-16");

// A job name longer than this is cut: the spooler's own dialogs show no more.
constexpr std::size_t kMaxJobNameCharacters = 255;
// A typewriter face every Windows has; the font mapper takes the nearest
// fixed-pitch face where it lacks one (Wine does).
constexpr const wchar_t* kFixedPitchFace = L"Courier New";

// What the job's states say of a job that will not print. A job that waits
// for someone to see to the printer (paper, a jam) prints once seen to.
constexpr DWORD kJobLost = JOB_STATUS_DELETING | JOB_STATUS_DELETED | JOB_STATUS_ERROR;

std::wstring defaultPrinterName(const SpoolerFunctions& spooler) {
    DWORD length = 0;
    spooler.getDefaultPrinter(nullptr, &length);
    if (length == 0) return {};
    std::wstring name(length, L'\0');
    if (!spooler.getDefaultPrinter(name.data(), &length)) return {};
    name.resize(std::wcslen(name.c_str()));
    return name;
}

}  // namespace

struct SpoolerPrinter::Job final : PageSink {
    ~Job() override {
        if (font) ::DeleteObject(font);
        if (dc) ::DeleteDC(dc);
        if (printer) spooler->closePrinter(printer);
    }

    // The device context, the font and the layout for the paper the printer has.
    bool prepare() {
        dc = ::CreateDCW(L"WINSPOOL", name.c_str(), nullptr, nullptr);
        if (!dc) return false;
        layout = pageLayoutFor(PrintableArea{
            ::GetDeviceCaps(dc, HORZRES), ::GetDeviceCaps(dc, VERTRES), ::GetDeviceCaps(dc, LOGPIXELSX),
            ::GetDeviceCaps(dc, LOGPIXELSY), ::GetDeviceCaps(dc, PHYSICALOFFSETX), ::GetDeviceCaps(dc, PHYSICALOFFSETY),
            ::GetDeviceCaps(dc, PHYSICALWIDTH), ::GetDeviceCaps(dc, PHYSICALHEIGHT)});
        // A fixed-pitch face as wide as a cell; the cells are placed one by one
        // all the same, so the columns stand exact whatever face is found.
        font = ::CreateFontW(-layout.fontHeight, layout.cellWidth, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN,
                             kFixedPitchFace);
        if (!font) return false;
        advances.assign(std::size_t(layout.columns) * 4, layout.cellWidth);
        return true;
    }

    bool start(const std::wstring& title) {
        DOCINFOW document{};
        document.cbSize = sizeof document;
        document.lpszDocName = title.c_str();
        jobId = ::StartDocW(dc, &document);
        return jobId > 0;
    }

    bool startPage() override {
        if (::StartPage(dc) <= 0) return false;
        // Each page starts with the device's defaults again.
        ::SelectObject(dc, font);
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextAlign(dc, TA_TOP | TA_LEFT | TA_NOUPDATECP);
        return true;
    }

    bool drawLine(int row, std::u16string_view cells) override {
        const std::size_t count = std::min(cells.size(), advances.size());
        return ::ExtTextOutW(dc, layout.leftPixels, layout.topPixels + row * layout.lineHeight, 0, nullptr,
                             reinterpret_cast<const wchar_t*>(cells.data()), UINT(count), advances.data()) != 0;
    }

    bool endPage() override { return ::EndPage(dc) > 0; }

    // The spooler's word on the job once it has all of it: false when the job
    // was deleted or stands in error. A job no longer listed has printed.
    bool stillToPrint() {
        DWORD needed = 0;
        spooler->getJob(printer, DWORD(jobId), 1, nullptr, 0, &needed);
        if (needed == 0) return true;
        std::vector<BYTE> buffer(needed);
        if (!spooler->getJob(printer, DWORD(jobId), 1, buffer.data(), needed, &needed)) return true;
        const auto* info = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
        return (info->Status & kJobLost) == 0;
    }

    const SpoolerFunctions* spooler = nullptr;
    std::wstring name;
    HANDLE printer = nullptr;
    HDC dc = nullptr;
    HFONT font = nullptr;
    PageLayout layout;
    std::vector<INT> advances;
    std::unique_ptr<PageText> text;
    std::wstring title;
    int jobId = 0;
    enum class Stage { Found, Printing, Broken } stage = Stage::Found;
};

SpoolerPrinter::SpoolerPrinter(std::string name) : name_(std::move(name)) {}

SpoolerPrinter::~SpoolerPrinter() { close(); }

PrinterStatus SpoolerPrinter::open(std::string_view jobTitle) {
    close();
    const SpoolerFunctions* spooler = spoolerFunctions();
    if (spooler == nullptr) return PrinterStatus::NoDevice;
    auto job = std::make_unique<Job>();
    job->spooler = spooler;
    job->name = name_.empty() ? defaultPrinterName(*spooler) : wideOfUtf8(name_);
    if (job->name.empty()) return PrinterStatus::NoDevice;
    if (!spooler->openPrinter(job->name.data(), &job->printer, nullptr)) return PrinterStatus::NoDevice;
    job->title = wideOfCodePage437(jobTitle.substr(0, kMaxJobNameCharacters));
    job_ = std::move(job);
    return PrinterStatus::Ok;
}

PrinterStatus SpoolerPrinter::writeByte(std::uint8_t byte) {
    if (!job_) return PrinterStatus::NoDevice;
    Job& job = *job_;
    if (job.stage == Job::Stage::Broken) return PrinterStatus::Other;
    if (job.stage == Job::Stage::Found) {
        if (!job.prepare()) {
            job.stage = Job::Stage::Broken;
            return PrinterStatus::NoDevice;
        }
        if (!job.start(job.title)) {
            job.stage = Job::Stage::Broken;
            return PrinterStatus::Other;
        }
        job.text = std::make_unique<PageText>(job, job.layout.rowsPerPage);
        job.stage = Job::Stage::Printing;
    }
    if (!job.text->put(byte)) {
        job.stage = Job::Stage::Broken;
        return PrinterStatus::Other;
    }
    return PrinterStatus::Ok;
}

PrinterStatus SpoolerPrinter::close() {
    if (!job_) return PrinterStatus::Ok;
    const std::unique_ptr<Job> job = std::move(job_);
    switch (job->stage) {
        case Job::Stage::Found: return PrinterStatus::Ok;
        case Job::Stage::Broken:
            // Its fault was reported when it broke; what was drawn of it never prints.
            if (job->jobId > 0) ::AbortDoc(job->dc);
            return PrinterStatus::Ok;
        case Job::Stage::Printing: break;
    }
    if (!job->text->finish()) {
        ::AbortDoc(job->dc);
        return PrinterStatus::Other;
    }
    if (::EndDoc(job->dc) <= 0) return PrinterStatus::Other;
    return job->stillToPrint() ? PrinterStatus::Ok : PrinterStatus::Other;
}

}  // namespace tallyvox::platform::windows
