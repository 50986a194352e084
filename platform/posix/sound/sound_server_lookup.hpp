// Where the PulseAudio client looks for a sound server. Left to itself, a
// client that finds no server's folder makes one (a folder under the
// configuration home linked to a new one in the temporary directory) and,
// unless it runs as root, starts a server there. A run writes nothing and
// starts nothing: when the environment names no server, it is given the
// servers that already exist in the places the client would look, so that it
// connects to one of them or to none.
#pragma once

#include <optional>
#include <string>

namespace tallyvox::platform::posix {

// The places a run's environment is read from, so that tests can give their own.
struct SoundServerPlaces {
    std::optional<std::string> pulseServer;       // PULSE_SERVER
    std::optional<std::string> pulseRuntimePath;  // PULSE_RUNTIME_PATH
    std::optional<std::string> runtimeDirectory;  // XDG_RUNTIME_DIR
    std::optional<std::string> configHome;        // XDG_CONFIG_HOME
    std::optional<std::string> clientConfig;      // PULSE_CLIENTCONFIG
    std::optional<std::string> display;           // DISPLAY
    std::string home;                             // HOME, or the user's home
    std::string machineId;
    std::string systemConfigDirectory = "/etc/pulse";
    std::string systemRuntimeDirectory = "/var/run/pulse";
};

SoundServerPlaces soundServerPlacesOfThisProcess();

// The server list to set as PULSE_SERVER, or nothing when the client is best
// left to its own lookup: a server is named already (in the environment or a
// client configuration), or the X display may publish one.
std::optional<std::string> soundServersToName(const SoundServerPlaces& places);

// Sets PULSE_SERVER as soundServersToName says. Pre: no other thread runs
// (the environment is changed).
void nameExistingSoundServers();

}  // namespace tallyvox::platform::posix
