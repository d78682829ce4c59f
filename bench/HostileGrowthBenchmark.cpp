#include "bench/PageAnalysis.h"
#include "tests/support/CollectedString.h"

#include <algorithm>
#include <cmath>

// Pages that are made to be slow. Eight times the size must take about eight times as long.
namespace hexpane::bench {
namespace {

using S = test::CollectedString;

constexpr size_t kSmallUnits = 512 * 1024 / sizeof(wchar_t);
constexpr int kGrowth = 8;
constexpr int kRounds = 5;

// The host's label makes the pattern for the star match.
constexpr std::wstring_view kUrl =
    L"http://www.aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab.test/a/b.php";

std::wstring Repeat(std::wstring_view piece, size_t units)
{
    std::wstring text;
    while (text.size() < units)
        text += piece;
    return text;
}

// Objects that differ in a number.
template <class Make>
S::Items Numbered(size_t units, Make make)
{
    S::Items objects;
    for (size_t used = 0; used < units; used += objects.back().size())
        objects.push_back(make(std::to_wstring(1'000'000 + objects.size())));
    return objects;
}

// It asks for a password, so that no method loses interest early.
S LoginPage()
{
    const S::Items inputs{S::Input(L"text"), S::Input(L"password")};
    return S().Objects(L"FRMS", {S::Form(L"post.php", inputs)}).Objects(L"INPS", inputs);
}

S WithText(const wchar_t* tag, std::wstring_view piece, size_t units)
{
    return LoginPage().Text(tag, Repeat(piece, units));
}

struct Shape {
    const char* name;
    S (*make)(size_t units);
};

const Shape kShapes[] = {
    {"selects without an end", [](size_t units) { return WithText(L"BHTM", L"a<select>", units); }},
    {"an unclosed script", [](size_t units) { return WithText(L"BHTM", L"<script></script", units); }},
    {"labelled fields", [](size_t units) { return WithText(L"BHTM", L"a word<input>", units); }},
    {"notices for the star match",
     [](size_t units) { return WithText(L"BODY", L"copyright " + std::wstring(200, L'a') + L" ", units); }},
    {"one endless notice", [](size_t units) { return WithText(L"BODY", L"copyright", units); }},
    {"punctuation", [](size_t units) { return WithText(L"BODY", L"a.", units); }},
    {"a long title", [](size_t units) { return WithText(L"TITL", L"aaaa ", units); }},
    {"arrays without a bracket",
     [](size_t units) { return LoginPage().Objects(L"SCPS", {S::Script(Repeat(L"array", units))}); }},
    {"character references",
     [](size_t units) { return LoginPage().Objects(L"IMGS", {S::Image(L"mhtml:" + Repeat(L"&#38;#38;&#", units))}); }},
    {"links to many hosts",
     [](size_t units) {
         const auto link = [](const std::wstring& n) { return S::Link(L"http://h" + n + L".test/", n); };
         return LoginPage().Objects(L"ATGS", Numbered(units, link));
     }},
    {"many images",
     [](size_t units) {
         const auto image = [](const std::wstring& n) { return S::Image(n + L".gif", 100, 15); };
         return LoginPage().Objects(L"IMGS", Numbered(units, image));
     }},
    {"forms that share one label",
     [](size_t units) {
         const auto form = [](const std::wstring&) { return S::Form(L"", {S::Input(L""), S::Input(L"password")}); };
         return S()
             .Objects(L"FRMS", Numbered(units / 2, form))
             .Text(L"BHTM", L"<form>" + Repeat(L"a ", units / 2) + L"<input>");
     }},
    {"an action written with blanks and line breaks",
     [](size_t units) {
         const S::Items inputs{S::Input(L"text"), S::Input(L"password")};
         const std::wstring action = L" ht\ttps:" + Repeat(L"\\\r\n", units) + L"x.test/a.php ";
         return S().Objects(L"FRMS", {S::Form(action, inputs)}).Text(L"BHTM", L"<form action=\"" + action + L"\">");
     }},
    {"a relative link written with tabs",
     [](size_t units) { return LoginPage().Objects(L"ATGS", {S::Link(Repeat(L"a\t\\", units), L"a")}); }},
};

// A round does the small page as many times as it is smaller, so that other work on the machine hits both alike.
Measurement MeasureShape(const Shape& shape)
{
    const std::wstring small = shape.make(kSmallUnits).Build();
    const std::wstring large = shape.make(kSmallUnits * kGrowth).Build();
    Measurement best{HUGE_VAL, HUGE_VAL, "s", shape.name};
    for (int round = 0; round < kRounds; ++round) {
        double smallSeconds = 0;
        for (int i = 0; i < kGrowth; ++i)
            smallSeconds += TimeAnalysis(small, kUrl, 1).ours;
        best.reference = std::min(best.reference, smallSeconds / kGrowth);
        best.ours = std::min(best.ours, TimeAnalysis(large, kUrl, 1).ours);
    }
    return best;
}

Measurement Measure(const Input&)
{
    Measurement worst{0, 1};
    for (const Shape& shape : kShapes) {
        const Measurement growth = MeasureShape(shape);
        if (growth.ours / growth.reference > worst.ours / worst.reference)
            worst = growth;
    }
    return worst;
}

const Benchmark kBenchmark("hostile_growth", 12, Measure);

} // namespace
} // namespace hexpane::bench
