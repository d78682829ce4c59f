/*
 * Runs the page analysis and some of its helpers on inputs built to be slow, each at a small and
 * at a large size, and reports how much the time grows. A Shape makes a collected page that goes
 * through TimeAnalysis, while a WorkShape prepares its own input and does its own timing. Both end
 * up as a Work, which MeasureGrowth runs in rounds. Measure returns the shape that grew the most,
 * so one bad shape is enough to miss the goal.
 */
#include "base/url/UrlPasswords.h"
#include "bench/PageAnalysis.h"
#include "phishing/engine/PageDataCache.h"
#include "phishing/page/DOMDataExtraction.h"
#include "phishing/url/UrlParser.h"
#include "ratings/provider/Lookup.h"
#include "standins/services/ratings/SiteRating.h"
#include "tests/support/CollectedString.h"
#include "tests/support/FakeDocument.h"

#include <hexpane/Host.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <stdexcept>

// Pages that are made to be slow. Eight times the size must take about eight times as long.
namespace hexpane::bench {
namespace {

using S = test::CollectedString;

// With the two-byte wchar_t of Windows this is 262,144 units. The large size is eight times that:
// 2,097,152 units, or 4 MiB.
constexpr size_t kSmallUnits = 512 * 1024 / sizeof(wchar_t);
constexpr int kGrowth = 8;
constexpr int kRounds = 5;

// The host's label makes the pattern for the star match.
constexpr std::wstring_view kUrl =
    L"http://www.aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab.test/a/b.php";

std::wstring Repeat(std::wstring_view piece, size_t units)
{
    // Adds whole pieces only, so the text can be longer than asked by up to one unit less than a
    // piece. The piece must not be empty, or the loop would not end.
    std::wstring text;
    while (text.size() < units)
        text += piece;
    return text;
}

// A host of one long label, or of many short ones, that a conversion to punycode must refuse.
std::wstring LongUnicodeHost(bool manyLabels)
{
    constexpr size_t kHostUnits = 16'000;
    // Either 8,000 labels of one letter or one label of 16,000. DNS allows 63 octets in a label
    // and about 250 in a name, so each breaks a limit.
    return (manyLabels ? Repeat(L"\u00FC.", kHostUnits) : std::wstring(kHostUnits, L'\u00FC')) + L".test";
}

// Objects that differ in a number.
template <class Make>
S::Items Numbered(size_t units, Make make)
{
    S::Items objects;
    // Counts the length of the object just added, so the total passes the target by less than one
    // object. Numbers from 1,000,000 up have seven digits, which keeps the objects equally long
    // and makes their count grow in step with the size.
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

// The table's functions capture nothing, which is why a plain function pointer can hold them.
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
    {"links to long Unicode hosts",
     [](size_t units) {
         // A host takes up 16,000 units, so the small page has about 17 such links and the large
         // one about 131. What grows is the number of hosts, not their length.
         const auto link = [](const std::wstring& n) { return S::Link(L"http://" + LongUnicodeHost(false) + L"/", n); };
         return LoginPage().Objects(L"ATGS", Numbered(units, link));
     }},
    {"actions on long Unicode hosts",
     [](size_t units) {
         const auto form = [](const std::wstring& n) {
             return S::Form(L"http://" + LongUnicodeHost(true) + L"/" + n, {S::Input(L"password")});
         };
         return LoginPage().Objects(L"FRMS", Numbered(units, form));
     }},
    {"images, scripts and an icon on long hosts that the browser refuses",
     [](size_t units) {
         // The escape stands for a slash, which a URL parser does not accept inside a host.
         const std::wstring host = L"//" + LongUnicodeHost(false) + L"%2F";
         const auto image = [&](const std::wstring& n) { return S::Image(host + L"/" + n + L".png"); };
         const auto script = [&](const std::wstring& n) { return S::Script(L"", L"wss:" + host + L"/" + n + L".js"); };
         // The three parts each get half the units, so the page is about one and a half times the
         // nominal size. The growth stays at eight, since each part scales alike. In the icon the
         // host itself gets longer: %C3 opens a two-byte UTF-8 sequence, and here no second byte
         // ever follows.
         return LoginPage()
             .Objects(L"IMGS", Numbered(units / 2, image))
             .Objects(L"SCPS", Numbered(units / 2, script))
             .Objects(L"LTGS", {S::Link(host + Repeat(L"%C3", units / 2) + L"/i.ico", L"", L"shortcut icon")});
     }},
    {"links to many hosts",
     [](size_t units) {
         // Every link has a host of its own, so nothing remembered for one host helps with the
         // next.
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
         // The number is ignored, so the forms are identical. Numbered serves only to make enough
         // of them.
         const auto form = [](const std::wstring&) { return S::Form(L"", {S::Input(L""), S::Input(L"password")}); };
         return S()
             .Objects(L"FRMS", Numbered(units / 2, form))
             .Text(L"BHTM", L"<form>" + Repeat(L"a ", units / 2) + L"<input>");
     }},
    {"an action written with blanks and line breaks",
     [](size_t units) {
         const S::Items inputs{S::Input(L"text"), S::Input(L"password")};
         // URL parsers trim the blanks at the ends, drop tabs and line breaks, and read a
         // backslash as a slash in https. What remains is https: and a long run of slashes before
         // x.test. The same text goes into the form and into the markup.
         const std::wstring action = L" ht\ttps:" + Repeat(L"\\\r\n", units) + L"x.test/a.php ";
         return S().Objects(L"FRMS", {S::Form(action, inputs)}).Text(L"BHTM", L"<form action=\"" + action + L"\">");
     }},
    {"a relative link written with tabs",
     [](size_t units) { return LoginPage().Objects(L"ATGS", {S::Link(Repeat(L"a\t\\", units), L"a")}); }},
    {"an action behind endless slashes",
     [](size_t units) {
         const S::Items inputs{S::Input(L"text"), S::Input(L"password")};
         const std::wstring action = Repeat(L"\\/", units) + L"x.test\\a.php";
         return S().Objects(L"FRMS", {S::Form(action, inputs)}).Text(L"BHTM", L"<form action=\"" + action + L"\">");
     }},
    {"links, actions and scripts to hosts written in escapes and digits",
     [](size_t units) {
         const S::Items inputs{S::Input(L"text"), S::Input(L"password")};
         // The escapes decode to a Latin letter and a two-byte UTF-8 character, over and over.
         const std::wstring escaped = L"//" + Repeat(L"%41%C3%BC", units / 2) + L"/a.php";
         // The host ends in a label of digits, so URL parsers try it as an IPv4 address, though it
         // has far more than four parts.
         const std::wstring numeric = L"https://0x" + Repeat(L"1.0", units / 2) + L"/a.js";
         return S()
             .Objects(L"FRMS", {S::Form(escaped, inputs)})
             .Objects(L"INPS", inputs)
             .Objects(L"ATGS", {S::Link(escaped, L"a"), S::Link(numeric, L"b")})
             .Objects(L"SCPS", {S::Script(L"", numeric)});
     }},
    {"links and scripts of another scheme behind endless slashes",
     [](size_t units) {
         // The page itself is on http, so https is a different scheme here.
         const std::wstring url = L"https:" + Repeat(L"/\\", units / 2) + L"x.test/a.js";
         return LoginPage().Objects(L"ATGS", {S::Link(url, L"a")}).Objects(L"SCPS", {S::Script(L"", url)});
     }},
};

// One shape at one size, made ready beforehand. It gives the seconds that count.
using Work = std::function<double()>;

// Frames of a thousand images each, on paths of their own, appended to one page that then ends.
Work ManyFrames(size_t units)
{
    constexpr size_t kUnitsPerFrame = 5'000;
    constexpr size_t kImagesPerFrame = 1'000;
    // Gives 52 frames at the small size and 419 at the large one. They are shared because
    // std::function copies what it holds, and a copy of the Work should not copy the frames.
    auto frames = std::make_shared<std::vector<CPageAnalysisData>>(units / kUnitsPerFrame);
    for (size_t frame = 0; frame < frames->size(); ++frame) {
        CPageAnalysisData& data = (*frames)[frame];
        for (size_t image = 0; image < kImagesPerFrame; ++image) {
            // The frame's number is part of the path, so no image occurs twice and the counts
            // can't stay small through repeats.
            const std::wstring path = L"/frame" + std::to_wstring(frame) + L"/image" + std::to_wstring(image) + L".gif";
            data.m_ImageSources.push_back(L"http://a.test" + path);
            data.m_ImageUrlCounts.Add(data.m_ImageSources.back());
            data.m_ImagePathCounts.Add(path);
        }
        // One width and one height for each source, so that the lists stay the same length.
        data.m_ImageWidths.assign(kImagesPerFrame, 1);
        data.m_ImageHeights.assign(kImagesPerFrame, 1);
    }
    return [frames] {
        return SecondsFor([&] {
            // A new entry for each run, so that every run starts empty. The frames are passed as
            // const and serve again.
            CPageDataCacheEntry entry(0);
            for (const CPageAnalysisData& frame : *frames)
                entry.Append(frame);
            Use(entry.Take());
        });
    };
}

// A rating whose brands come in falling order.
Work LongReplyList(size_t units)
{
    constexpr size_t kUnitsPerText = 12;
    constexpr uint32_t kRequestId = 1;
    standin::SiteRating rating{.site = L"a.test", .lifetime = 0};
    // All numbers have seven digits, so the falling numbers are also in falling order as text.
    // Code that inserts into a sorted array would have to move everything at each step.
    for (size_t i = units / kUnitsPerText; i > 0; --i)
        rating.brands.push_back(L"brand " + std::to_wstring(1'000'000 + i));
    const RefPtr<IVariantArray> reply = standin::MakeRatingsMessage(kRequestId, {&rating, 1});
    return [reply] {
        const auto lookup = MakeObject<CLookup>();
        lookup->AddURL(L"http://a.test/");
        lookup->SetRequestId(kRequestId);
        return SecondsFor([&] {
            // A reply that is refused early would look fast, so a failure ends the benchmark.
            if (FAILED(lookup->ParseReply(reply.Get())))
                throw std::runtime_error("a reply does not parse");
        });
    };
}

// A document of empty forms, walked as the first browser kinds do, and analysed.
Work ManyWalkedForms(size_t units)
{
    // A form counts as the 13 units of its markup, which gives 20,164 forms at the small size and
    // 161,319 at the large one.
    constexpr size_t kUnitsPerForm = std::wstring_view(L"<form></form>").size();
    const auto document = MakeObject<test::FakeDocument>(
        test::FakeNode{.tag = L"BODY", .children = std::vector<test::FakeNode>(units / kUnitsPerForm, {L"FORM"})});
    return [document] {
        UrlParser url;
        url.parse(kUrl);
        // The walk fills this, so each run needs a new one. Only the walk and the analysis are
        // timed, not the parsing of the page's URL.
        PageDomData input;
        const double walk = SecondsFor([&] {
            DOMDataExtraction().WalkDocument(static_cast<uint32_t>(BrowserKind::FirstDom), document.Get(), false, input,
                                             url.m_urlData);
        });
        return walk + Analyse(input, kUrl).ours;
    };
}

// Prose and one URL made of URLs escaped at every depth, nested raw, and cut into pieces that each reading finds again.
Work UrlsInEveryReading(size_t units)
{
    // Each decoding takes one layer off: %253A becomes %3A and then a colon. So a separator shows
    // up only after several readings.
    constexpr std::wstring_view kPieces[] = {
        L"x https%25252525253A%25252525252F%25252525252Fg%25252525253Ap%2525252525 ",
        L"?u=http:a:http:a@",
        L"http:\\\\a:%3F@b:%253F%40",
        L"%25%25%2540%3A4",
    };
    auto texts = std::make_shared<std::vector<std::wstring>>();
    // Each piece gets a quarter of the units, so that the texts together have the nominal size.
    for (const std::wstring_view piece : kPieces)
        texts->push_back(Repeat(piece, units / std::size(kPieces)));
    return [texts] {
        return SecondsFor([&] {
            for (const std::wstring& text : *texts) {
                Use(WithoutPasswords(text));
                Use(UrlWithoutPassword(text));
            }
        });
    };
}

// The input is prepared once and the Work then runs many times, so a Work must leave its input as
// it found it.
struct WorkShape {
    const char* name;
    Work (*prepare)(size_t units);
};

const WorkShape kWorkShapes[] = {
    {"many frames", ManyFrames},
    {"a long reply list in falling order", LongReplyList},
    {"many empty forms, walked", ManyWalkedForms},
    {"URLs in every reading of their passwords", UrlsInEveryReading},
};

// A round does the small work as many times as it is smaller, so that other work on the machine hits both alike.
Measurement MeasureGrowth(const char* name, const std::function<Work(size_t)>& prepare)
{
    const Work small = prepare(kSmallUnits);
    const Work large = prepare(kSmallUnits * kGrowth);
    // The infinities give way to the first round. The name travels as the remark, so the table
    // shows which shape was the worst.
    Measurement best{HUGE_VAL, HUGE_VAL, "s", name};
    for (int round = 0; round < kRounds; ++round) {
        double smallSeconds = 0;
        for (int i = 0; i < kGrowth; ++i)
            smallSeconds += small();
        // The mean of the eight small runs is one sample, and the best sample counts. With 0.10 s
        // for the small size and 0.85 s for the large one, the ratio is 8.5.
        best.reference = std::min(best.reference, smallSeconds / kGrowth);
        best.ours = std::min(best.ours, large());
    }
    std::fprintf(stderr, "hostile_growth: %s grows %.1f times\n", name, best.ours / best.reference);
    return best;
}

Measurement Measure(const Input&)
{
    std::vector<Measurement> growths;
    for (const Shape& shape : kShapes) {
        // The page is built while preparing, outside the clock. One round is enough for
        // TimeAnalysis, as MeasureGrowth does the repeating.
        growths.push_back(MeasureGrowth(shape.name, [&](size_t units) -> Work {
            return [collected = shape.make(units).Build()] { return TimeAnalysis(collected, kUrl, 1).ours; };
        }));
    }
    for (const WorkShape& shape : kWorkShapes)
        growths.push_back(MeasureGrowth(shape.name, shape.prepare));
    return *std::ranges::max_element(growths, {},
                                     [](const Measurement& growth) { return growth.ours / growth.reference; });
}

// Linear work gives a ratio of 8, and n log n about 8 * 21 / 18 = 9.3 at these sizes, so both meet
// the goal. Quadratic work gives 64.
const Benchmark kBenchmark("hostile_growth", 12, Measure);

} // namespace
} // namespace hexpane::bench
