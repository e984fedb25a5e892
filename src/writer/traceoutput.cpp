// The buffered byte stream of a written trace, and its file destination.
//
// Statements are small, so each goes into one large buffer that is handed on only when full:
// a trace costs one write per mebibyte, whatever its number of lines. After the first failed write
// every later byte is dropped, since a trace with a hole is worth nothing; the failure is
// remembered for the caller to report.
#include "traceoutput.h"

#include <algorithm>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstring>

#include <unistd.h>

namespace {

// How a file is written. A regular file is replaced as a whole. Devices and pipes are opened as
// they are. Names under /dev and /proc stand for devices and open descriptors: no temporary
// file belongs there, and a descriptor (/dev/stdout, /proc/self/fd/1) that leads to a regular
// file is appended to, since the shell that opened it decided whether to truncate.
enum class Placement { Replace, Truncate, Append };

Placement placementOf(const QString& path) {
    QFileInfo info(path);
    bool systemName = false;
    bool systemLink = false;
    for (int depth = 0; depth < 40; ++depth) {
        const QString absolute = info.absoluteFilePath();
        if (absolute.startsWith(QLatin1String("/dev/")) ||
            absolute.startsWith(QLatin1String("/proc/"))) {
            systemName = true;
            systemLink = systemLink || info.isSymLink();
        }
        if (!info.isSymLink())
            break;
        info.setFile(info.symLinkTarget());
    }
    if (info.exists() && !info.isFile())
        return Placement::Truncate;
    // A descriptor of a pipe or socket leads to no file at all.
    if (systemLink)
        return info.exists() ? Placement::Append : Placement::Truncate;
    return systemName ? Placement::Truncate : Placement::Replace;
}

} // namespace

TraceOutput::TraceOutput(size_t capacity)
    // Not zeroed: every byte is written before it is handed on, and untouched pages of a large
    // buffer then cost nothing.
    : capacity_(capacity), buffer_(new char[capacity]) {}

TraceOutput::~TraceOutput() = default;

void TraceOutput::writeBeyond(const char* data, size_t size) {
    flush();
    if (size >= capacity_) {
        if (!failed_ && !handOn(data, size))
            failed_ = true;
        handedOn_ += size;
        return;
    }
    std::memcpy(buffer_.get(), data, size);
    used_ = size;
}

TraceOutput& TraceOutput::operator<<(const std::string& text) {
    write(text.data(), text.size());
    return *this;
}

void TraceOutput::writeSigned(int64_t value) {
    if (value >= 0) {
        writeUnsigned(static_cast<uint64_t>(value));
        return;
    }
    put('-');
    // Negated in unsigned arithmetic, so that the smallest value has its magnitude too.
    writeUnsigned(0 - static_cast<uint64_t>(value));
}

bool TraceOutput::handOn(const char* data, size_t size) {
    if (countingLines_)
        lines_ += static_cast<uint64_t>(std::count(data, data + size, '\n'));
    return writeOut(data, size);
}

bool TraceOutput::flush() {
    if (used_ != 0 && !failed_ && !handOn(buffer_.get(), used_))
        failed_ = true;
    handedOn_ += used_;
    used_ = 0;
    return !failed_;
}

StringTraceOutput::~StringTraceOutput() = default;

const std::string& StringTraceOutput::text() {
    flush();
    return text_;
}

void StringTraceOutput::clear() {
    flush();
    text_.clear();
}

bool StringTraceOutput::writeOut(const char* data, size_t size) {
    text_.append(data, size);
    return true;
}

FileTraceOutput::FileTraceOutput() = default;

// An uncommitted QSaveFile removes its temporary file when destroyed.
FileTraceOutput::~FileTraceOutput() = default;

bool FileTraceOutput::open(const QString& path) {
    const Placement placement = placementOf(path);
    replacing_ = placement == Placement::Replace;
    // The buffer above is large: the file's own would only copy the bytes once more.
    QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Unbuffered;
    if (replacing_) {
        // Never written in place: a write that fails half-way (a full disk, a size limit)
        // would leave neither the old file nor the new one. A folder that takes no new file
        // fails to open, and the old file stays as it was.
        file_ = std::make_unique<QSaveFile>(path);
    } else {
        file_ = std::make_unique<QFile>(path);
        if (placement == Placement::Append)
            mode |= QIODevice::Append;
    }
    if (!file_->open(mode)) {
        error_ = file_->errorString();
        file_.reset();
        return false;
    }
    const Compression compression = compressionOfName(path);
    if (compression != Compression::None)
        compressor_ = makeCompressor(
            compression, [this](const char* data, size_t size) { return writeFile(data, size); });
    return true;
}

bool FileTraceOutput::openStandardOutput() {
    replacing_ = false;
    auto file = std::make_unique<QFile>();
    if (!file->open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered,
                    QFileDevice::DontCloseHandle)) {
        error_ = file->errorString();
        return false;
    }
    file_ = std::move(file);
    return true;
}

bool FileTraceOutput::writeOut(const char* data, size_t size) {
    if (!compressor_)
        return writeFile(data, size);
    if (compressor_->write(data, size))
        return true;
    // The sink said why when the file failed.
    if (!compressor_->errorString().isEmpty())
        error_ = compressor_->errorString();
    return false;
}

bool FileTraceOutput::writeFile(const char* data, size_t size) {
    if (!file_)
        return false;
    while (size > 0) {
        const qint64 written = file_->write(data, static_cast<qint64>(size));
        if (written <= 0) {
            error_ = file_->errorString();
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool FileTraceOutput::commit() {
    if (!file_)
        return false;
    bool written = flush();
    if (written && compressor_ && !compressor_->finish()) {
        if (!compressor_->errorString().isEmpty())
            error_ = compressor_->errorString();
        written = false;
    }
    if (replacing_) {
        auto* file = static_cast<QSaveFile*>(file_.get());
        if (!written) {
            // Destroyed uncommitted, it removes the temporary file.
            file_.reset();
            return false;
        }
        if (!file->commit()) {
            error_ = file->errorString();
            return false;
        }
        return true;
    }
    file_->close();
    if (!written)
        return false;
    if (file_->error() != QFileDevice::NoError) {
        error_ = file_->errorString();
        return false;
    }
    return true;
}
