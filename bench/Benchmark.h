#pragma once

#include <functional>
#include <string>
#include <vector>

// A benchmark measures our code and a reference on the same input in the same run, and is judged by their ratio. It
// lives in a file of its own and enters itself:
//
//     const Benchmark kBenchmark("url_parse", 4, Measure);
//
// One that finds a wrong answer or cannot run throws a std::exception.
namespace hexpane::bench {

struct Input {
    std::vector<std::wstring> urls; // from --urls, or made up
    std::wstring pagesFolder;       // what collect-pages.mjs made of --pages, or made up
};

struct Measurement {
    double ours;
    double reference;
    std::string unit = "s";
    std::string remark = {}; // for the table only
};

class Benchmark {
public:
    using Measure = Measurement (*)(const Input&);

    // The goal is the highest ratio that we are content with.
    Benchmark(const char* benchmarkName, double goalRatio, Measure measurer);

    static std::vector<const Benchmark*>& All();

    std::string name;
    double goal;
    Measure measure;
};

// Once, on the clock that the benchmarks share.
double SecondsFor(const std::function<void()>& work);

// The seconds that each of the two takes for one of its items. They run in turns, several times, and the best time of
// each counts: other work on the machine can only make a run slower.
Measurement CompareTimes(size_t items, const std::function<void()>& ours, const std::function<void()>& reference);

// What the URL benchmarks are measured against: InternetCrackUrlW on each URL, which only splits it.
void CrackWithWinInet(const std::vector<std::wstring>& urls);

// The same ones at every call, in the shapes that are common on the web.
std::vector<std::wstring> MakeUpUrls(size_t count);

// Keeps the optimiser from dropping the work that made a value.
template <class T>
void Use(const T& value)
{
    asm volatile("" : : "r"(&value) : "memory");
}

} // namespace hexpane::bench
