// What a print server's queue states and refusals mean for the printer.
#include "platform/posix/printer/cups_queue_state.hpp"

#include <gtest/gtest.h>

#include "platform/posix/printer/printed_text.hpp"

namespace tallyvox::platform::posix {
namespace {

// Names a failed case in the test's output: a stopped queue that rejects jobs for the reason
// paused reads "stopped, rejecting, paused".
std::string describe(const CupsQueueState& state) {
    std::string text = state.stopped ? "stopped" : "idle";
    text += state.acceptingJobs ? ", accepting" : ", rejecting";
    for (const std::string& reason : state.reasons) text += ", " + reason;
    return text;
}

TEST(CupsQueueState, MapsTheStateAndItsReasonsToTheFaultThatStopsAJob) {
    // Each state lists stopped, acceptingJobs and the reasons, in that order. A reason counts with
    // or without its -error, -warning or -report ending, but the rest must match in full:
    // media-emptying and offline-reports share a beginning with real faults and still give Ok.
    const struct {
        CupsQueueState state;
        PrinterStatus status;
    } cases[] = {
        {{false, true, {"none"}}, PrinterStatus::Ok},
        {{false, true, {}}, PrinterStatus::Ok},
        {{true, true, {"paused"}}, PrinterStatus::NotReady},
        {{false, false, {"none"}}, PrinterStatus::NotReady},
        {{false, true, {"offline-report"}}, PrinterStatus::NotReady},
        {{false, true, {"offline"}}, PrinterStatus::NotReady},
        {{false, true, {"media-empty"}}, PrinterStatus::OutOfPaper},
        {{false, true, {"media-empty-error"}}, PrinterStatus::OutOfPaper},
        {{false, true, {"media-needed-warning"}}, PrinterStatus::OutOfPaper},
        {{false, true, {"media-needed-report"}}, PrinterStatus::OutOfPaper},
        // Out of paper is what the operator must see to, whatever else holds.
        {{true, false, {"offline-report", "paused", "media-empty-error"}}, PrinterStatus::OutOfPaper},
        // Reasons that do not keep a job from the queue.
        {{false, true, {"toner-low-warning", "cups-insecure-filter-warning"}}, PrinterStatus::Ok},
        {{false, true, {"media-jam-error"}}, PrinterStatus::Ok},
        {{false, true, {"media-emptying"}}, PrinterStatus::Ok},
        {{false, true, {"offline-reports"}}, PrinterStatus::Ok},
    };
    for (const auto& [state, status] : cases) EXPECT_EQ(statusOfQueueState(state), status) << describe(state);
}

TEST(CupsQueueState, MapsARefusalToNotReadyNoDeviceOrOther) {
    // The first two refusals give the same NotReady that a rejecting or stopped queue gives when
    // its state is read, so the caller sees one status whichever way the fault is found. An
    // unknown queue is NoDevice, and the other refusals listed are Other.
    const struct {
        ipp_status_t refusal;
        PrinterStatus status;
    } cases[] = {
        {IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS, PrinterStatus::NotReady},
        {IPP_STATUS_ERROR_PRINTER_IS_DEACTIVATED, PrinterStatus::NotReady},
        {IPP_STATUS_ERROR_NOT_FOUND, PrinterStatus::NoDevice},
        {IPP_STATUS_ERROR_FORBIDDEN, PrinterStatus::Other},
        {IPP_STATUS_ERROR_NOT_AUTHENTICATED, PrinterStatus::Other},
        {IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED, PrinterStatus::Other},
        {IPP_STATUS_ERROR_SERVICE_UNAVAILABLE, PrinterStatus::Other},
        {IPP_STATUS_ERROR_INTERNAL, PrinterStatus::Other},
    };
    for (const auto& [refusal, status] : cases) EXPECT_EQ(statusOfRefusal(refusal), status) << ippErrorString(refusal);
}

TEST(PrintedText, KeepsTheFiveControlsAndGivesEveryOtherByteItsGlyph) {
    // Each byte is converted without regard to its neighbours, so 13 gives a carriage return even
    // though a document drops it before a line feed. Byte 0 becomes a space, and bytes from 128 up
    // become UTF-8 sequences of two or more bytes.
    const struct {
        std::uint8_t byte;
        std::string_view utf8;
    } cases[] = {
        {8, "\b"}, {9, "\t"}, {10, "\n"}, {12, "\f"}, {13, "\r"},
        {0, " "}, {1, "\u263A"}, {7, "\u2022"}, {11, "\u2642"}, {27, "\u2190"},
        {'A', "A"}, {' ', " "}, {127, "\u2302"}, {155, "\u00A2"}, {176, "\u2591"}, {225, "\u00DF"}, {255, "\u00A0"},
    };
    // The cast prints the byte as a number; a uint8_t would be streamed as a character, unreadable
    // for the controls.
    for (const auto& [byte, utf8] : cases) EXPECT_EQ(printedUtf8(byte), utf8) << int(byte);
}

TEST(PrintedText, TheDocumentEndsItsLinesWithTheLineFeedAlone) {
    const struct {
        std::string_view report;
        std::string_view document;
    } cases[] = {
        {"A\r\nB\r\n", "A\nB\n"},
        {"\f\r\n\b\t\r\n", "\f\n\b\t\n"},
        {"OVER\r___\r\n", "OVER\r___\n"},       // a carriage return of its own stays
        {"A\r\r\n", "A\r\n"},
        {"A\n\r", "A\n\r"},                   // the last one, sent at the document's end
        {"\x01\r\x02", "\u263A\r\u263B"},
    };
    for (const auto& [report, document] : cases) {
        // A new converter for each case, because it carries a carriage return over from one byte
        // to the next.
        TextDocumentBytes text;
        std::string out;
        // A carriage return waits until the next byte decides its fate. In "A\r\r\n" the second
        // one releases the first, and the line feed then replaces the second, which leaves
        // "A\r\n".
        for (const char byte : report) out += text.next(static_cast<std::uint8_t>(byte));
        // Sends a carriage return that is still waiting; without this call "A\n\r" would come out
        // as "A\n".
        out += text.end();
        EXPECT_EQ(out, document) << report;
    }
}

}  // namespace
}  // namespace tallyvox::platform::posix
