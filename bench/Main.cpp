#include "base/platform/CodePage.h"
#include "base/platform/Handles.h"
#include "base/platform/Path.h"
#include "base/text/StringUtilities.h"
#include "bench/Benchmark.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <span>
#include <stdexcept>

namespace hexpane::bench {
namespace {

constexpr size_t kMadeUpUrls = 20000;

struct Options {
    Input input;
    bool json = false;
    bool alone = false;                 // run here, as one of several, and print no heading
    std::vector<std::wstring> settings; // the arguments other than the names, to pass on
    std::vector<const Benchmark*> chosen;
};

std::vector<std::wstring> ReadUrls(const std::wstring& path)
{
    std::vector<std::wstring> urls;
    StringUtilities::Tokenize(ToWide(ReadWholeFile(path).value_or(""), CodePage::Utf8), urls, L"\r\n");
    if (urls.empty())
        throw std::runtime_error("no URLs in " + ToNarrow(path, CodePage::Utf8));
    return urls;
}

const Benchmark* BenchmarkCalled(const std::string& name)
{
    const auto found = std::ranges::find(Benchmark::All(), name, &Benchmark::name);
    if (found == Benchmark::All().end())
        throw std::runtime_error("no benchmark is called " + name);
    return *found;
}

Options ReadOptions(std::span<wchar_t*> arguments)
{
    Options options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::wstring_view argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (argument == L"--json") {
            options.json = true;
            options.settings.emplace_back(argument);
        } else if (argument == L"--alone") {
            options.alone = true;
        } else if ((argument == L"--urls" || argument == L"--pages") && hasValue) {
            options.settings.emplace_back(argument);
            options.settings.emplace_back(arguments[++i]);
            if (argument == L"--urls")
                options.input.urls = ReadUrls(options.settings.back());
            else
                options.input.pagesFolder = options.settings.back();
        } else
            options.chosen.push_back(BenchmarkCalled(ToNarrow(argument, CodePage::Utf8)));
    }

    if (options.input.urls.empty())
        options.input.urls = MakeUpUrls(kMadeUpUrls);
    if (options.chosen.empty()) {
        options.chosen = Benchmark::All();
        std::ranges::sort(options.chosen, {}, &Benchmark::name);
    }
    return options;
}

void PrintJson(const Benchmark& benchmark, const Measurement& result)
{
    std::printf("{\"name\":\"%s\",\"ours\":%.4g,\"reference\":%.4g,\"ratio\":%.4g}\n", benchmark.name.c_str(),
                result.ours, result.reference, result.ours / result.reference);
}

void PrintRow(const Benchmark& benchmark, const Measurement& result)
{
    const double ratio = result.ours / result.reference;
    std::printf("%-16s %10.3g %10.3g  %-5s %7.2f %6.3g  %s%s%s\n", benchmark.name.c_str(), result.ours,
                result.reference, result.unit.c_str(), ratio, benchmark.goal,
                ratio <= benchmark.goal ? "met" : "MISSED", result.remark.empty() ? "" : "; ", result.remark.c_str());
}

// What one benchmark leaves in the heap colours the next: a small input finds memory at hand where a large one asks
// the system for fresh pages, so light work on a large input seemed to grow three times as fast as it does. So each of
// several runs in a process of its own.
void RunEachAlone(const Options& options)
{
    std::wstring passed;
    for (const std::wstring& setting : options.settings)
        passed += L'"' + setting + L"\" ";
    wchar_t self[MAX_PATH];
    if (GetModuleFileNameW(nullptr, self, MAX_PATH) == 0)
        throw std::runtime_error("cannot find this program");

    for (const Benchmark* benchmark : options.chosen) {
        std::wstring commandLine =
            L'"' + std::wstring(self) + L"\" " + passed + L"--alone " + ToWide(benchmark->name, CodePage::Utf8);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION started{};
        // It writes to the same output and error as this one.
        if (!CreateProcessW(self, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
            throw std::runtime_error("cannot run " + benchmark->name + ": error " + std::to_string(GetLastError()));
        const UniqueHandle process(started.hProcess);
        const UniqueHandle thread(started.hThread);
        WaitForSingleObject(process.Get(), INFINITE);
        DWORD code = 1;
        if (!GetExitCodeProcess(process.Get(), &code) || code != 0)
            throw std::runtime_error(benchmark->name + " failed");
    }
}

void Run(const Options& options)
{
    if (!options.json && !options.alone)
        std::printf("%-16s %10s %10s  %-5s %7s %6s\n", "benchmark", "ours", "reference", "unit", "ratio", "goal");
    if (options.chosen.size() > 1 && !options.alone) {
        std::fflush(stdout);
        RunEachAlone(options);
        return;
    }
    for (const Benchmark* benchmark : options.chosen) {
        (options.json ? PrintJson : PrintRow)(*benchmark, benchmark->measure(options.input));
        std::fflush(stdout);
    }
}

} // namespace
} // namespace hexpane::bench

int wmain(int count, wchar_t** arguments)
{
    // What is printed is read on Linux, where a line ends without a CR.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    try {
        hexpane::bench::Run(hexpane::bench::ReadOptions({arguments + 1, arguments + count}));
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench: %s\n", error.what());
        return 1;
    }
}
