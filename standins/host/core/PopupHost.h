/*
 * Declares a popup host that keeps the reports it gets and loads its two resource modules on
 * demand. Its behaviour is adjusted through two public callbacks, which should be set before the
 * popup uses the object. Nothing is locked, which is why its use is tied to one thread.
 */
#pragma once

#include "base/platform/Handles.h"
#include "frame/ObjectBase.h"

#include <hexpane/Popup.h>

#include <functional>
#include <string>
#include <vector>

namespace hexpane::standin {

// For the browser's thread only.
class PopupHost final : public CObject<IPopupHostService> {
public:
    struct Report {
        std::wstring url;
        bool fullReport;    // OpenReport, not ReportSite
        // Stays 0 for a report from OpenReport, whose other arguments are dropped.
        uint32_t paneState; // of ReportSite

        friend bool operator==(const Report&, const Report&) = default;
    };

    // Without it no control can be made.
    std::function<RefPtr<IPopupControl>()> makeControl;
    // May be empty; the report is then only stored.
    std::function<void(const Report&)> onReport;

    const std::vector<Report>& Reports() const { return m_reports; }

    HRESULT GetResourceModule(uint8_t which, HMODULE* module) override;
    HRESULT GetValue(uint8_t which, uint64_t* value) override;
    HRESULT CreateControl(IPopupControl** control) override;
    HRESULT OpenReport(const wchar_t* url, uint8_t, uint32_t) override;
    HRESULT ReportSite(const wchar_t* url, uint32_t paneState) override;

private:
    HRESULT Record(const wchar_t* url, bool fullReport, uint32_t paneState);

    UniqueModule m_images;
    UniqueModule m_branding;
    std::vector<Report> m_reports;
};

} // namespace hexpane::standin
