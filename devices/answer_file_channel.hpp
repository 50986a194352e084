// The answer file channel: numbered channels reading one text file item by item.
// (A first version: lines ended by a carriage return, no quoting.)
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.hpp"

namespace tallyvox::devices {

class AnswerFileChannel {
public:
    AnswerFileChannel(platform::Files& files, platform::Keyboard& keyboard) : files_(files), keyboard_(keyboard) {}
    ~AnswerFileChannel();

    void openAnswerFile(std::string_view name, int number);
    std::int16_t atEnd(int number);
    std::string readItem(int number);
    void closeFile(int number);
    void closeAllFiles();

private:
    struct Channel {
        platform::FileHandle handle = -1;
        std::vector<std::uint8_t> block = std::vector<std::uint8_t>(512);
        std::size_t fill = 0;
        std::size_t position = 0;
        bool data = true;
    };
    Channel& channelOf(int number);
    int takeByte(Channel& channel);

    platform::Files& files_;
    platform::Keyboard& keyboard_;
    std::map<int, Channel> channels_;
};

}  // namespace tallyvox::devices
