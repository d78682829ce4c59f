#pragma once

#include "base/platform/Handles.h"
#include "standins/services/publisher/Description.h"

// The ways in which an image reaches the engine. A failure throws std::runtime_error.
namespace hexpane::standin {

// Replaces the file in one step, so that it is either the old one or the new one.
void PublishToFile(std::span<const uint8_t> image, const std::wstring& path);

// The shared-memory section, which exists from the first Publish for as long as this object lives.
class ConfigurationSection {
public:
    // Writes over what the section held, since one that a reader has open cannot be replaced. Nor can it grow: it is
    // made with twice the room that the first image needs, and with 32 MB at least.
    void Publish(std::span<const uint8_t> image);

private:
    void Open(size_t imageSize);

    UniqueHandle m_section;
    UniqueResource<void*, UnmapViewOfFile> m_view;
    size_t m_size = 0;
    size_t m_bytesUsed = 0;
};

// Tells a running engine to load again. A signal is kept until an engine takes it, or until this object goes.
class ReloadEvent {
public:
    ReloadEvent();
    void Signal() const;

    // Whether somebody had the event open before this object was made.
    bool HadListener() const { return m_hadListener; }

private:
    UniqueHandle m_event;
    bool m_hadListener = false;
};

} // namespace hexpane::standin
