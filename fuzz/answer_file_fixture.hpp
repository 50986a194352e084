// What the answer-file fuzz targets stand on: a keyboard that has nothing to
// read, and the fixture file each keeps for its whole run.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/platform.hpp"

namespace tallyvox::fuzzing {

// The answer file has no keyboard to read.
class NoKeyboard : public tallyvox::platform::Keyboard {
public:
    std::optional<tallyvox::platform::PcKey> takeKey() override { return std::nullopt; }
    tallyvox::platform::PcKey waitKey() override { std::abort(); }
    bool keyWaiting() override { return false; }
    void flush() override {}
};

// A file of the fuzzer's own, /tmp/tallyvox-fuzz-<tag><pid>.TXT, removed when the object goes.
class FixtureFile {
public:
    explicit FixtureFile(const std::string& tag)
        : path_("/tmp/tallyvox-fuzz-" + tag + std::to_string(::getpid()) + ".TXT") {}
    ~FixtureFile() { std::remove(path_.c_str()); }
    FixtureFile(const FixtureFile&) = delete;
    FixtureFile& operator=(const FixtureFile&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace tallyvox::fuzzing
