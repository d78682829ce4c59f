#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace hexpane {

// One form of a page. All its texts are in lower case.
struct FormRecord {
    bool m_bHasInputs = false;      // it has a select, a text area, a text input or a password input
    bool m_bCredentialForm = false; // it has two or more text and password inputs
    bool m_bHiddenEmail = false;
    std::wstring m_HiddenEmail; // the first hidden value that looks like an e-mail address

    std::wstring m_Action;
    std::wstring m_ActionScheme;
    std::wstring m_ActionHost; // the page's own host for a relative action
    std::wstring m_ActionExtension;
    std::wstring m_SubmitValue; // of the last submit input

    int32_t m_nSelects = 0;
    int32_t m_nTextAreas = 0;
    int32_t m_nInputs = 0;
    int32_t m_nTextInputs = 0;
    int32_t m_nPasswordInputs = 0;
    int32_t m_nHiddenInputs = 0;
    int32_t m_nSubmitInputs = 0;

    // Side by side, one entry for each hidden input.
    std::vector<std::wstring> m_HiddenNames;
    std::vector<std::wstring> m_HiddenValues;

    std::wstring m_FormText; // the labels of its fields

    // The forms of a page that were not read are alike but for their labels, and a page may have millions: one record
    // stands for a run of them. Every reader counts a record this many times.
    uint32_t m_nAlike = 1;
};

// The forms that the records stand for.
inline size_t CountForms(std::span<const FormRecord> forms)
{
    size_t count = 0;
    for (const FormRecord& form : forms)
        count += form.m_nAlike;
    return count;
}

} // namespace hexpane
