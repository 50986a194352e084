#include "platform/windows/printer/device_printer.hpp"

#include <windows.h>

#include <array>
#include <string_view>

#include "platform/windows/printer/device_faults.hpp"
#include "platform/windows/printer/wide_text.hpp"

namespace tallyvox::platform::windows {
namespace {

// How long a cancelled write is given to come back before the device is given up.
constexpr DWORD kCancelBoundMs = 2000;

// A mapped port stands for a share of the network redirector, which reports
// itself as a disk; a file or a volume is a disk too, and is never written.
bool isNetworkMapping(const std::wstring& path) {
    constexpr std::wstring_view kPrefix = L"\\\\.\\";
    const std::wstring name = path.substr(kPrefix.size());
    std::array<wchar_t, 1024> target{};
    if (::QueryDosDeviceW(name.c_str(), target.data(), DWORD(target.size())) == 0) return false;
    const std::wstring_view device(target.data());
    return device.starts_with(L"\\Device\\LanmanRedirector") || device.starts_with(L"\\Device\\Mup") ||
           device.starts_with(L"\\??\\UNC\\");
}

}  // namespace

// The OVERLAPPED of a write belongs to the system until the write completes:
// a device that neither finishes nor cancels it in time keeps this for good.
struct DevicePrinter::Device {
    HANDLE handle = INVALID_HANDLE_VALUE;
    HANDLE done = nullptr;  // the write's event
    OVERLAPPED write{};
    std::uint8_t byte = 0;  // the byte being written, read by the system

    ~Device() {
        if (done) ::CloseHandle(done);
        if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
    }

    // Cancels the write in progress; false when the device did not give it up.
    bool cancel() {
        ::CancelIoEx(handle, &write);
        if (::WaitForSingleObject(done, kCancelBoundMs) != WAIT_OBJECT_0) return false;
        DWORD ignored = 0;
        ::GetOverlappedResult(handle, &write, &ignored, FALSE);
        return true;
    }
};

DevicePrinter::DevicePrinter(std::string path, std::chrono::milliseconds takeBound)
    : path_(std::move(path)), takeBound_(takeBound) {}

DevicePrinter::~DevicePrinter() { close(); }

PrinterStatus DevicePrinter::open(std::string_view) {
    close();
    const std::wstring path = wideOfUtf8(path_);
    auto device = std::make_unique<Device>();
    // OPEN_EXISTING: never created; overlapped, so that a write is waited for a bound at most.
    device->handle = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (device->handle == INVALID_HANDLE_VALUE) {
        const PrinterStatus fault = deviceFaultOf(::GetLastError());
        return fault == PrinterStatus::Other ? PrinterStatus::NoDevice : fault;
    }
    const DWORD type = ::GetFileType(device->handle);
    const bool printable = type == FILE_TYPE_CHAR || (type == FILE_TYPE_DISK && isNetworkMapping(path));
    if (!printable) return PrinterStatus::NoDevice;
    device->done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!device->done) return PrinterStatus::Other;
    device_ = std::move(device);
    return PrinterStatus::Ok;
}

PrinterStatus DevicePrinter::writeByte(std::uint8_t byte) {
    if (!device_) return PrinterStatus::NoDevice;
    Device& device = *device_;
    device.byte = byte;
    device.write = OVERLAPPED{};
    device.write.hEvent = device.done;
    ::ResetEvent(device.done);
    DWORD written = 0;
    if (!::WriteFile(device.handle, &device.byte, 1, nullptr, &device.write)) {
        const DWORD error = ::GetLastError();
        if (error != ERROR_IO_PENDING) return deviceFaultOf(error);
        const DWORD boundMs = DWORD(takeBound_.count());
        if (::WaitForSingleObject(device.done, boundMs) != WAIT_OBJECT_0) {
            // A write the system still holds keeps the device, its event and
            // its byte for good: the run ends at this fault anyway.
            if (!device.cancel()) static_cast<void>(device_.release());
            return PrinterStatus::NotReady;
        }
    }
    if (!::GetOverlappedResult(device.handle, &device.write, &written, FALSE)) return deviceFaultOf(::GetLastError());
    return written == 1 ? PrinterStatus::Ok : PrinterStatus::Other;
}

PrinterStatus DevicePrinter::close() {
    device_.reset();
    return PrinterStatus::Ok;
}

}  // namespace tallyvox::platform::windows
