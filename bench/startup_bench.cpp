// Times the program's start to its first painted main window, with no controller connected,
// against the smallest Qt window started the same way, side by side: each round starts one of
// each, so a machine that gets busier weighs on both alike. The goal is at most 3 times the
// smallest window.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr double goal_ratio = 3.0;

// Starts the executable with the environment the program needs to run on its own (an empty
// settings folder, the offscreen platform, quitting at its first paint); seconds to its end.
double start_seconds(const std::string& path, const std::string& profile) {
    std::vector<std::string> env_strings = {"QT_QPA_PLATFORM=offscreen",
                                            "LANTERA_QUIT_AT_FIRST_PAINT=1", "APPDATA=" + profile,
                                            "XDG_CONFIG_HOME=" + profile, "HOME=" + profile};
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (name != "QT_QPA_PLATFORM" && name != "APPDATA" && name != "XDG_CONFIG_HOME" &&
            name != "HOME")
            env_strings.push_back(entry);
    }
    std::vector<char*> env;
    for (std::string& s : env_strings) env.push_back(s.data());
    env.push_back(nullptr);
    std::string program = path;
    char* argv[] = {program.data(), nullptr};

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, env.data()) != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::chrono::duration<double>(end - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void StartToFirstPaint(benchmark::State& state) {
    const std::filesystem::path profile = std::filesystem::temp_directory_path() /
                                          ("lantera-startup-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(profile);
    std::vector<double> program, hello;
    for (auto _ : state) {
        const double p = start_seconds(LANTERA_PROGRAM, profile.string());
        const double h = start_seconds(LANTERA_HELLO, profile.string());
        if (p < 0 || h < 0) {
            state.SkipWithError("an executable did not start and end cleanly");
            break;
        }
        program.push_back(p);
        hello.push_back(h);
        state.SetIterationTime(p);
    }
    std::filesystem::remove_all(profile);
    const double p = median(program), h = median(hello);
    state.counters["program_ms"] = p * 1e3;
    state.counters["hello_ms"] = h * 1e3;
    state.counters["ratio"] = h > 0 ? p / h : 0;
    state.counters["goal_ratio"] = goal_ratio;
}

BENCHMARK(StartToFirstPaint)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
