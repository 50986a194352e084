#include "devices/answer_file_channel.hpp"

#include <variant>

#include "devices/fatal_error.hpp"

namespace tallyvox::devices {

AnswerFileChannel::~AnswerFileChannel() {
    for (auto& [number, channel] : channels_) files_.close(channel.handle);
}

void AnswerFileChannel::openAnswerFile(std::string_view name, int number) {
    if (name.empty() || number < 1 || number > 255) throw FatalError(message::kBadFileNameOrNumber);
    if (channels_.count(number) != 0) throw FatalError(message::kFileAlreadyOpen);
    const platform::OpenResult result = files_.openForReading(std::string(name));
    if (const auto* refused = std::get_if<platform::OpenRefused>(&result)) {
        switch (refused->reason) {
            case platform::OpenRefusal::PathNotFound: throw FatalError(message::kPathNotFound);
            case platform::OpenRefusal::AccessDenied: throw FatalError(message::kPathFileAccessError);
            default: throw FatalError(message::kFileNotFound);
        }
    }
    if (std::holds_alternative<platform::HardwareFault>(result)) throw FatalError(message::kDeviceIoError);
    channels_[number].handle = std::get<platform::FileHandle>(result);
}

AnswerFileChannel::Channel& AnswerFileChannel::channelOf(int number) {
    const auto found = channels_.find(number);
    if (found == channels_.end()) throw FatalError(message::kBadFileNameOrNumber);
    return found->second;
}

int AnswerFileChannel::takeByte(Channel& channel) {
    if (!channel.data) return -1;
    if (channel.position == channel.fill) {
        const platform::ReadResult result = files_.read(channel.handle, channel.block);
        if (!std::holds_alternative<std::size_t>(result)) throw FatalError(message::kPathFileAccessError);
        channel.fill = std::get<std::size_t>(result);
        channel.position = 0;
        if (channel.fill == 0) {
            channel.data = false;
            return -1;
        }
    }
    const std::uint8_t byte = channel.block[channel.position++];
    if (byte == 26) {
        --channel.position;
        channel.data = false;
        return -1;
    }
    return byte;
}

std::int16_t AnswerFileChannel::atEnd(int number) {
    Channel& channel = channelOf(number);
    if (takeByte(channel) < 0) return -1;
    --channel.position;
    return 0;
}

std::string AnswerFileChannel::readItem(int number) {
    Channel& channel = channelOf(number);
    int byte = takeByte(channel);
    while (byte == ' ') byte = takeByte(channel);
    if (byte < 0) throw FatalError(message::kInputPastEndOfFile);
    std::string item;
    for (; byte >= 0; byte = takeByte(channel)) {
        if (byte == '\r') {
            if (takeByte(channel) != '\n' && channel.data) --channel.position;
            break;
        }
        if (byte == ',') break;
        if (byte != '\n' && byte != 0) item += char(byte);
    }
    const auto first = item.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    item.erase(0, first);
    item.erase(item.find_last_not_of(' ') + 1);
    return item;
}

void AnswerFileChannel::closeFile(int number) {
    const auto found = channels_.find(number);
    if (found == channels_.end()) return;
    files_.close(found->second.handle);
    channels_.erase(found);
}

void AnswerFileChannel::closeAllFiles() {
    while (!channels_.empty()) closeFile(channels_.begin()->first);
}

}  // namespace tallyvox::devices
