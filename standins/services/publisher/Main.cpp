#include "base/platform/CodePage.h"
#include "base/platform/Path.h"
#include "standins/services/publisher/Publisher.h"

#include <iostream>

namespace hexpane::standin {
namespace {

std::vector<uint8_t> CompileFile(const std::wstring& path)
{
    const std::string name = ToNarrow(path, CodePage::Utf8);
    const std::optional<std::string> json = ReadWholeFile(path);
    if (!json)
        throw std::runtime_error("cannot read " + name);
    try {
        return CompileDescription(*json);
    } catch (const DescriptionError& error) {
        throw DescriptionError(name + ": " + error.what());
    }
}

// An engine that starts later loads by itself, and should not find a signal waiting.
void SignalRunningEngine(const ReloadEvent& reload)
{
    if (reload.HadListener())
        reload.Signal();
}

void PublishFile(const std::wstring& description, const std::wstring& path)
{
    PublishToFile(CompileFile(description), path);
    SignalRunningEngine(ReloadEvent());
}

// A section lives only as long as somebody has it open, so this stays until its input ends.
void ServeSection(const std::wstring& description)
{
    ConfigurationSection section;
    section.Publish(CompileFile(description));
    const ReloadEvent reload;
    SignalRunningEngine(reload);
    std::cout << "published\n" << std::flush;

    for (std::string line; std::getline(std::cin, line);) {
        try {
            section.Publish(CompileFile(line.empty() ? description : ToWide(line, CodePage::Utf8)));
            reload.Signal();
            std::cout << "published\n" << std::flush;
        } catch (const std::exception& error) {
            std::cout << "failed: " << error.what() << '\n' << std::flush;
        }
    }
}

int Run(const std::vector<std::wstring>& arguments)
{
    constexpr int kBadUsage = 2;
    if (arguments.size() == 3 && arguments[1] == L"--file") {
        PublishFile(arguments[0], arguments[2]);
    } else if (arguments.size() == 2 && arguments[1] == L"--section") {
        ServeSection(arguments[0]);
    } else {
        std::cerr << "Usage: ConfigPublisher DESCRIPTION (--file FILE | --section)\n";
        return kBadUsage;
    }
    return EXIT_SUCCESS;
}

} // namespace
} // namespace hexpane::standin

int wmain(int count, wchar_t** arguments)
{
    try {
        return hexpane::standin::Run({arguments + 1, arguments + count});
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return EXIT_FAILURE;
    }
}
