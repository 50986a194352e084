// Keys for the simulated keyboard written as a script: every character is the
// key with that character code, {Name} a key of the PC keyboard without one
// ({Home}, {CtrlLeft}, {F1}, {Break}, ...), and {pause} makes the keys after it
// arrive 10 ms later, so the keys before it form typed-ahead groups of their own.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sim/sim_platform.hpp"

namespace tallyvox::testing {

struct ScriptedKey {
    platform::PcKey key;
    std::int64_t atNs = 0;
};

inline constexpr std::int64_t kScriptPauseNs = 10'000'000;

inline platform::PcKey namedKey(std::string_view name) {
    constexpr std::uint8_t G = 224;  // the grey keys' character code
    struct Named {
        std::string_view name;
        platform::PcKey key;
    };
    static constexpr Named kNamed[] = {
        {"Up", {G, 72}},          {"Down", {G, 80}},          {"Left", {G, 75}},      {"Right", {G, 77}},
        {"Home", {G, 71}},        {"End", {G, 79}},           {"PgUp", {G, 73}},      {"PgDn", {G, 81}},
        {"Ins", {G, 82}},         {"Del", {G, 83}},           {"CtrlLeft", {G, 115}}, {"CtrlRight", {G, 116}},
        {"CtrlEnd", {G, 117}},    {"CtrlHome", {G, 119}},     {"CtrlPgUp", {G, 132}}, {"CtrlPgDn", {G, 118}},
        {"CtrlUp", {G, 141}},     {"CtrlDel", {G, 147}},      {"AltUp", {0, 152}},    {"PadHome", {0, 71}},
        {"PadDel", {0, 83}},      {"CtrlPrtSc", {0, 114}},    {"Ctrl2", {0, 3}},      {"ShiftTab", {0, 15}},
        {"AltX", {0, 45}},        {"Alt1", {0, 120}},         {"AltMinus", {0, 130}}, {"F1", {0, 59}},
        {"F10", {0, 68}},         {"F11", {0, 133}},          {"F12", {0, 134}},      {"ShiftF1", {0, 84}},
        {"CtrlF5", {0, 98}},      {"AltF12", {0, 140}},       {"Esc", {27, 1}},       {"Break", {0, 0, true}},
    };
    for (const Named& named : kNamed)
        if (named.name == name) return named.key;
    throw std::invalid_argument("no key named " + std::string(name));
}

inline std::vector<ScriptedKey> parseKeyScript(std::string_view script) {
    std::vector<ScriptedKey> keys;
    std::int64_t atNs = 0;
    for (std::size_t at = 0; at < script.size(); ++at) {
        if (script[at] != '{') {
            keys.push_back({platform::PcKey{std::uint8_t(script[at]), 0, false}, atNs});
            continue;
        }
        const std::size_t close = script.find('}', at);
        if (close == std::string_view::npos) throw std::invalid_argument("unclosed { in a key script");
        const std::string_view name = script.substr(at + 1, close - at - 1);
        if (name == "pause") atNs += kScriptPauseNs;
        else keys.push_back({namedKey(name), atNs});
        at = close;
    }
    return keys;
}

// Presses the keys of the script, the first ones at the given time.
inline void pressKeyScript(platform::sim::SimKeyboard& keyboard, std::string_view script, std::int64_t fromNs = 0) {
    for (const ScriptedKey& key : parseKeyScript(script)) keyboard.press(key.key, fromNs + key.atNs);
}

}  // namespace tallyvox::testing
