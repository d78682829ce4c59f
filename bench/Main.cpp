#include "base/platform/CodePage.h"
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
        if (argument == L"--json")
            options.json = true;
        else if (argument == L"--urls" && hasValue)
            options.input.urls = ReadUrls(arguments[++i]);
        else if (argument == L"--pages" && hasValue)
            options.input.pagesFolder = arguments[++i];
        else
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

void Run(const Options& options)
{
    if (!options.json)
        std::printf("%-16s %10s %10s  %-5s %7s %6s\n", "benchmark", "ours", "reference", "unit", "ratio", "goal");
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
