// The platform that Windows users run: the console (CONOUT$ and CONIN$), the
// real clock, the file system, the first parallel printer, the tone timer and
// the speaker. Everything it changes on the console is given back however the
// run ends (process/run_ending).
#pragma once

#include <memory>

#include "platform/platform.hpp"

namespace tallyvox::platform::windows {

class EndingHandlers;

class WindowsPlatform : public Platform {
public:
    WindowsPlatform();
    ~WindowsPlatform() override;

    Display& display() override;
    Keyboard& keyboard() override;
    StandardStreams& streams() override;
    Clock& clock() override;
    Files& files() override;
    Printer& printer() override;
    Speaker& speaker() override;
    ToneTimer& toneTimer() override;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
    std::unique_ptr<EndingHandlers> handlers_;
};

// What the report for scripts runs on: the standard streams, the files and
// the printer. No console is touched, no sound device opened.
class WindowsReportPlatform : public ReportPlatform {
public:
    WindowsReportPlatform();
    ~WindowsReportPlatform() override;

    StandardStreams& streams() override;
    Files& files() override;
    Printer& printer() override;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace tallyvox::platform::windows
