/*
 * Works out a value for PULSE_SERVER from what already exists on the machine. The environment, the
 * home folder and the machine id are first gathered into one SoundServerPlaces; the choice is then
 * made from that struct and the file system, which is read but not changed. A result of nullopt
 * leaves the variable untouched. Otherwise it is set in the process environment, which has to
 * happen before the sound library reads it.
 */
#include "platform/posix/sound/sound_server_lookup.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <vector>

namespace tallyvox::platform::posix {
namespace {

namespace fs = std::filesystem;

// Keeps an unset variable (nullopt) apart from one set to an empty string, which some callers
// treat as given.
std::optional<std::string> environment(const char* name) {
    if (const char* value = std::getenv(name)) return std::string(value);
    return std::nullopt;
}

bool nonEmpty(const std::optional<std::string>& value) { return value && !value->empty(); }

std::string firstLineOf(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// The client's folder of its own: the configuration home's pulse folder, or
// the older ~/.pulse when that is there.
fs::path pulseHome(const SoundServerPlaces& places) {
    const fs::path old = fs::path(places.home) / ".pulse";
    std::error_code error;
    if (fs::exists(old, error)) return old;
    if (nonEmpty(places.configHome)) return fs::path(*places.configHome) / "pulse";
    return fs::path(places.home) / ".config" / "pulse";
}

// The folder of the user's own server, in the order the client takes them.
fs::path userRuntimeDirectory(const SoundServerPlaces& places) {
    if (places.pulseRuntimePath) return *places.pulseRuntimePath;
    if (places.runtimeDirectory) return fs::path(*places.runtimeDirectory) / "pulse";
    return pulseHome(places) / (places.machineId + "-runtime");
}

// Every client configuration file the client may read.
std::vector<fs::path> clientConfigurations(const SoundServerPlaces& places) {
    // A file named by the environment replaces the whole list.
    if (places.clientConfig) return {*places.clientConfig};
    std::vector<fs::path> files = {pulseHome(places) / "client.conf",
                                   fs::path(places.systemConfigDirectory) / "client.conf"};
    std::error_code error;
    for (const fs::path& directory : {pulseHome(places) / "client.conf.d",
                                     fs::path(places.systemConfigDirectory) / "client.conf.d"}) {
        // A missing or unreadable folder sets error instead of throwing and adds nothing; the next
        // folder's constructor sets error afresh.
        for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
            files.push_back(it->path());
        }
    }
    return files;
}

bool namesADefaultServer(const fs::path& file) {
    // Needs a value after the sign and only blanks before the key: "default-server = unix:/x"
    // matches, "# default-server = x" and a bare "default-server =" do not.
    static const std::regex setting(R"(^\s*default-server\s*=\s*\S)");
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (std::regex_search(line, setting)) return true;
    }
    return false;
}

}  // namespace

SoundServerPlaces soundServerPlacesOfThisProcess() {
    SoundServerPlaces places;
    places.pulseServer = environment("PULSE_SERVER");
    places.pulseRuntimePath = environment("PULSE_RUNTIME_PATH");
    places.runtimeDirectory = environment("XDG_RUNTIME_DIR");
    places.configHome = environment("XDG_CONFIG_HOME");
    places.clientConfig = environment("PULSE_CLIENTCONFIG");
    places.display = environment("DISPLAY");
    if (const auto home = environment("HOME"); nonEmpty(home)) {
        places.home = *home;
    } else if (const passwd* user = getpwuid(getuid())) {
        places.home = user->pw_dir;
    }
    // The client's own order: the systemd machine id, D-Bus's, the host name.
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        places.machineId = firstLineOf(path);
        if (!places.machineId.empty()) break;
    }
    if (places.machineId.empty()) {
        // One byte is held back from gethostname, so a name cut to fit still ends in a zero.
        char host[256] = {};
        if (gethostname(host, sizeof host - 1) == 0) places.machineId = host;
    }
    return places;
}

std::optional<std::string> soundServersToName(const SoundServerPlaces& places) {
    // PULSE_SERVER counts even when set but empty, DISPLAY only with a value.
    if (places.pulseServer || nonEmpty(places.display)) return std::nullopt;
    for (const fs::path& file : clientConfigurations(places)) {
        if (namesADefaultServer(file)) return std::nullopt;
    }
    // The user's server, where its folder is, then the system-wide one.
    std::string servers;
    std::error_code error;
    const fs::path userFolder = userRuntimeDirectory(places);
    // With no pulseRuntimePath and a runtimeDirectory of /run/user/1000 that holds a pulse folder,
    // this gives "unix:/run/user/1000/pulse/native "; the trailing space parts it from the next
    // entry.
    if (fs::is_directory(userFolder, error)) servers = "unix:" + (userFolder / "native").string() + " ";
    // Added unchecked, so the list is never empty, even when no server's folder exists.
    return servers + "unix:" + (fs::path(places.systemRuntimeDirectory) / "native").string();
}

void nameExistingSoundServers() {
    if (const auto servers = soundServersToName(soundServerPlacesOfThisProcess())) {
        setenv("PULSE_SERVER", servers->c_str(), 1);
    }
}

}  // namespace tallyvox::platform::posix
