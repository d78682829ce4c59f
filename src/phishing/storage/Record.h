#pragma once

#include "phishing/storage/MemoryFile.h"

#include <algorithm>
#include <array>

// States the fields of a record in their order:
//
//     RecordReader record(file, "Resources::Read");
//     return record.StartBlock() && record.Version(3) && record.Fields(m_host, m_port, m_names) && record.EndBlock();
//
// A field is a number or an enum (as wide as its type), a bool, a string, a record with a Read or Write of its own, a
// vector of any of these or of plain structures (with its count), or a std::array of fields (without one). The first
// step that fails is traced under the function's name, with its number.
namespace hexpane {

template <class T>
concept ReadableRecord = requires(T record, MemoryFile& file) { record.Read(file); };

template <class T>
concept WritableRecord = requires(const T record, MemoryFile& file) { record.Write(file); };

class RecordSteps {
public:
    RecordSteps(MemoryFile& file, const char* function, std::source_location where = std::source_location::current())
        : m_file(file), m_function(function), m_where(where)
    {}

    // Makes a step of anything else that can fail.
    bool Check(bool succeeded)
    {
        ++m_step;
        if (!succeeded)
            MemoryFile::TraceError(m_function, m_step, kReadWriteError, m_where);
        return succeeded;
    }

protected:
    MemoryFile& m_file;

private:
    const char* m_function;
    std::source_location m_where;
    uint32_t m_step = 0;
};

class RecordReader : public RecordSteps {
public:
    RecordReader(MemoryFile& file, const char* function, std::source_location where = std::source_location::current())
        : RecordSteps(file, function, where)
    {}

    bool StartBlock() { return Check(m_file.StartReadBlock()); }
    bool EndBlock() { return Check(m_file.EndReadBlock()); }

    // Another version fails without a trace: the record's owner reports it.
    bool Version(uint8_t expected)
    {
        uint8_t version = 0;
        return Fields(version) && version == expected;
    }

    template <class... Field>
    bool Fields(Field&... fields)
    {
        return (Check(Read(fields)) && ...);
    }

    // A field that the image holds in another width than its member has: record.As<uint8_t>(m_kind).
    template <ImageNumber Stored, ImageNumber T>
    bool As(T& field)
    {
        Stored stored{};
        if (!Fields(stored))
            return false;
        field = static_cast<T>(stored);
        return true;
    }

    // Items whose count was read earlier.
    template <ImagePlain T, class Allocator>
    bool Array(std::vector<T, Allocator>& items, size_t count)
    {
        return Check(m_file.ReadArray(items, count));
    }

private:
    template <class T>
    bool Read(T& field)
    {
        if constexpr (ReadableRecord<T>)
            return field.Read(m_file);
        else
            return m_file.Read(field);
    }

    template <class T, size_t N>
    bool Read(std::array<T, N>& fields)
    {
        return std::ranges::all_of(fields, [&](T& field) { return Read(field); });
    }

    template <class T, class Allocator>
    bool Read(std::vector<T, Allocator>& items)
    {
        if constexpr (requires { m_file.Read(items); }) {
            return m_file.Read(items);
        } else if constexpr (ImagePlain<T> && !ReadableRecord<T>) {
            uint32_t count = 0;
            return m_file.Read(count) && m_file.ReadArray(items, count);
        } else {
            return ReadVectorClass(m_file, items);
        }
    }
};

class RecordWriter : public RecordSteps {
public:
    RecordWriter(MemoryFile& file, const char* function, std::source_location where = std::source_location::current())
        : RecordSteps(file, function, where)
    {}

    bool StartBlock() { return Check(m_file.StartWriteBlock()); }
    bool EndBlock() { return Check(m_file.EndWriteBlock()); }
    bool Version(uint8_t version) { return Fields(version); }

    template <class... Field>
    bool Fields(const Field&... fields)
    {
        return (Check(Write(fields)) && ...);
    }

    // Fails for a value that the stored width cannot hold.
    template <ImageNumber Stored, ImageNumber T>
    bool As(T field)
    {
        const auto stored = static_cast<Stored>(field);
        return Check(static_cast<T>(stored) == field && m_file.Write(stored));
    }

    // Items without their count.
    template <ImagePlain T, class Allocator>
    bool Array(const std::vector<T, Allocator>& items)
    {
        return Check(m_file.WriteArray(items));
    }

private:
    template <class T>
    bool Write(const T& field)
    {
        if constexpr (WritableRecord<T>)
            return field.Write(m_file);
        else
            return m_file.Write(field);
    }

    template <class T>
    bool Write(const std::unique_ptr<T>& record)
    {
        return record->Write(m_file);
    }

    template <class T, size_t N>
    bool Write(const std::array<T, N>& fields)
    {
        return WriteEach(fields);
    }

    template <class T, class Allocator>
    bool Write(const std::vector<T, Allocator>& items)
    {
        if constexpr (requires { m_file.Write(items); })
            return m_file.Write(items);
        else if constexpr (ImagePlain<T> && !WritableRecord<T>)
            return m_file.WriteCount(items.size()) && m_file.WriteArray(items);
        else
            return m_file.WriteCount(items.size()) && WriteEach(items);
    }

    template <class Range>
    bool WriteEach(const Range& fields)
    {
        return std::ranges::all_of(fields, [&](const auto& field) { return Write(field); });
    }
};

} // namespace hexpane
