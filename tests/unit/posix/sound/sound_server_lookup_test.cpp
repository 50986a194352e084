/*
 * Checks which sound servers the lookup names for a given set of folders, configuration files and
 * environment values. Each case builds its own small tree in a temporary directory and points the
 * places at it, so the machine's real sound setup plays no part. The answer is either no value,
 * when the choice is to be left alone, or a space-separated list of socket addresses that ends
 * with the system-wide one. The tree is listed before and after the lookup, which must not add or
 * remove a path.
 */
#include "platform/posix/sound/sound_server_lookup.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

#include "support/temp_directory.hpp"

namespace tallyvox::platform::posix {
namespace {

namespace fs = std::filesystem;
using tallyvox::testing::TempDirectory;

// Every path under the folder, to see that the lookup made nothing.
std::set<std::string> everythingUnder(const fs::path& folder) {
    // A sorted set, because directory iteration has no fixed order. It holds paths only, so a
    // change to a file's contents would not show.
    std::set<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) paths.insert(entry.path().string());
    return paths;
}

TEST(SoundServerLookup, NamesTheServersThatExistAndLeavesANamedServerAlone) {
    struct Case {
        const char* what;
        // Runs after the common places are filled in, so it can override them as well as create
        // files. It may be empty, as in the first case.
        std::function<void(const TempDirectory&, SoundServerPlaces&)> arrange;
        const char* expected;  // with {root} for the folder; nullptr: nothing to name
    };
    const Case cases[] = {
        {"no server folder anywhere: only the system-wide server", {}, "unix:{root}/system/native"},
        {"a server named in the environment",
         [](const TempDirectory&, SoundServerPlaces& places) { places.pulseServer = "tcp:elsewhere"; }, nullptr},
        {"an X display, which may publish a server",
         [](const TempDirectory&, SoundServerPlaces& places) { places.display = ":0"; }, nullptr},
        {"a default server in the user's client configuration",
         [](const TempDirectory& root, SoundServerPlaces&) {
             // The setting is on the second line, with blanks around the equals sign; the snippet
             // case below has leading blanks and none around it. Both spellings must be
             // recognised.
             root.write("home/.config/pulse/client.conf", "autospawn = no\ndefault-server = tcp:elsewhere\n");
         },
         nullptr},
        {"a default server in a system client configuration snippet",
         [](const TempDirectory& root, SoundServerPlaces&) {
             root.write("etc/client.conf.d/01-server.conf", "  default-server=unix:/elsewhere\n");
         },
         nullptr},
        {"a default server in the configuration the environment names",
         [](const TempDirectory& root, SoundServerPlaces& places) {
             // The file lies outside the home and etc folders, so it can only be found through
             // clientConfig.
             places.clientConfig = root.write("own.conf", "default-server = tcp:elsewhere\n");
         },
         nullptr},
        {"a default server only in a comment",
         [](const TempDirectory& root, SoundServerPlaces&) {
             root.write("etc/client.conf", "; default-server = tcp:elsewhere\n");
         },
         "unix:{root}/system/native"},
        {"the runtime folder's server folder",
         [](const TempDirectory& root, SoundServerPlaces& places) {
             places.runtimeDirectory = (root.path() / "run").string();
             // Only the folder is made, not the native socket in it: the folder's existence is
             // enough for the server to be named.
             fs::create_directories(root.path() / "run/pulse");
         },
         "unix:{root}/run/pulse/native unix:{root}/system/native"},
        {"a runtime folder without a server folder",
         [](const TempDirectory& root, SoundServerPlaces& places) {
             places.runtimeDirectory = (root.path() / "run").string();
             fs::create_directories(root.path() / "run");
         },
         "unix:{root}/system/native"},
        {"the runtime path the environment names",
         [](const TempDirectory& root, SoundServerPlaces& places) {
             // Both folders exist, and the named path replaces the runtime folder's server instead
             // of joining it. Here native sits directly in the folder, with no pulse level
             // between.
             places.pulseRuntimePath = (root.path() / "own").string();
             places.runtimeDirectory = (root.path() / "run").string();
             fs::create_directories(root.path() / "own");
             fs::create_directories(root.path() / "run/pulse");
         },
         "unix:{root}/own/native unix:{root}/system/native"},
        {"the folder of a server started without a runtime folder",
         [](const TempDirectory& root, SoundServerPlaces&) {
             // The 0123 is the machineId set in the loop below; the folder is recognised by that
             // id followed by -runtime.
             fs::create_directories(root.path() / "home/.config/pulse/0123-runtime");
         },
         "unix:{root}/home/.config/pulse/0123-runtime/native unix:{root}/system/native"},
        {"the same under another configuration home",
         [](const TempDirectory& root, SoundServerPlaces& places) {
             places.configHome = (root.path() / "config").string();
             fs::create_directories(root.path() / "config/pulse/0123-runtime");
         },
         "unix:{root}/config/pulse/0123-runtime/native unix:{root}/system/native"},
        {"the older ~/.pulse, which comes first",
         [](const TempDirectory& root, SoundServerPlaces&) {
             fs::create_directories(root.path() / "home/.pulse/0123-runtime");
             // Made as well, to show that the folder under .config is left out altogether once the
             // older one exists.
             fs::create_directories(root.path() / "home/.config/pulse/0123-runtime");
         },
         "unix:{root}/home/.pulse/0123-runtime/native unix:{root}/system/native"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        TempDirectory root;
        // Only the home folder is made for every case. The etc and system folders are often
        // missing, which the lookup must bear, and the system-wide server is named even so.
        fs::create_directories(root.path() / "home");
        SoundServerPlaces places;
        places.home = (root.path() / "home").string();
        places.machineId = "0123";
        places.systemConfigDirectory = (root.path() / "etc").string();
        places.systemRuntimeDirectory = (root.path() / "system").string();
        if (each.arrange) each.arrange(root, places);
        // Taken after arrange, so the files a case makes itself are in both listings.
        const std::set<std::string> before = everythingUnder(root.path());

        const std::optional<std::string> servers = soundServersToName(places);
        if (each.expected == nullptr) {
            // The dereference is evaluated only when the check fails, and then there is a value.
            EXPECT_FALSE(servers) << *servers;
        } else {
            std::string expected = each.expected;
            // Searches from the start again after each replacement, since an expectation can hold
            // several placeholders; 6 is the length of {root}. It ends because the directory's own
            // path does not contain that text.
            for (std::size_t at; (at = expected.find("{root}")) != std::string::npos;) {
                expected.replace(at, 6, root.path().string());
            }
            // The fallback text makes a missing answer an ordinary mismatch, without reading an
            // empty optional.
            EXPECT_EQ(servers.value_or("(nothing)"), expected);
        }
        EXPECT_EQ(everythingUnder(root.path()), before) << "the lookup made something";
    }
}

}  // namespace
}  // namespace tallyvox::platform::posix
