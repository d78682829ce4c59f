#pragma once

// The keys of the settings store that more than one part of the module reads.
namespace hexpane {

inline constexpr wchar_t kWebProtectionKey[] = L"Dynamic\\VLX\\Settings\\WebProtection";
inline constexpr wchar_t kEngineKey[] = L"Dynamic\\VLX\\ZPEX";
inline constexpr wchar_t kWayguardKey[] = L"Dynamic\\VLX\\Settings\\Wayguard\\Wayguard";
inline constexpr wchar_t kMarkupKey[] = L"Dynamic\\VLX\\Settings\\Wayguard\\Markup";
inline constexpr wchar_t kFormProtectionKey[] = L"Dynamic\\VLX\\Settings\\Wayguard\\QuelvixPIIFormProtection";
inline constexpr wchar_t kInstallOptionsKey[] = L"Dynamic\\VLX\\Settings\\InstOps";

// Every component's key has this DWORD.
inline constexpr wchar_t kEnabledValue[] = L"Enabled";

} // namespace hexpane
