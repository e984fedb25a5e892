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

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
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

// Whether the descriptor is the standard output's file, device or pipe, however it was opened.
bool isStandardOutput(int descriptor) {
    struct stat status;
    struct stat standardOutput;
    return fstat(descriptor, &status) == 0 && fstat(STDOUT_FILENO, &standardOutput) == 0 &&
           status.st_dev == standardOutput.st_dev && status.st_ino == standardOutput.st_ino;
}

// Keeps a descriptor clear of the standard streams: with the standard output closed, the
// spool would otherwise take its number and be copied onto itself.
int aboveStandardStreams(int descriptor) {
    if (descriptor < 0 || descriptor > STDERR_FILENO)
        return descriptor;
    const int moved = fcntl(descriptor, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    const int error = errno;
    ::close(descriptor);
    errno = error;
    return moved;
}

// A file of the temporary folder that has no name from the start (or loses it at once): no
// other process sees it, and it is gone with the run however the run ends.
int createSpool(QString& error) {
    // Not QDir::tempPath(): it gives no folder at all for a TMPDIR that does not exist.
    QByteArray folder = qgetenv("TMPDIR");
    if (folder.isEmpty())
        folder = "/tmp";
    const int unnamed =
        aboveStandardStreams(::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (unnamed >= 0)
        return unnamed;
    // Not every file system has unnamed files: the others get a name, removed at once.
    QByteArray name = folder + "/tracomp-output-XXXXXX";
    const int named = mkostemp(name.data(), O_CLOEXEC);
    if (named >= 0)
        unlink(name.constData());
    const int descriptor = aboveStandardStreams(named);
    if (descriptor < 0)
        error = qt_error_string(errno);
    return descriptor;
}

// Waits until a descriptor that was left non-blocking takes bytes again.
bool waitWritable(int descriptor) {
    pollfd ready{descriptor, POLLOUT, 0};
    while (poll(&ready, 1, -1) < 0)
        if (errno != EINTR)
            return false;
    return true;
}

// Writes every byte, waiting where the descriptor was left non-blocking; false with errno set.
bool writeAll(int to, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(to, data, size);
        if (written > 0) {
            data += written;
            size -= static_cast<size_t>(written);
            continue;
        }
        if (written < 0 && (errno == EINTR || (errno == EAGAIN && waitWritable(to))))
            continue;
        if (written == 0)
            errno = EIO;
        return false;
    }
    return true;
}

// The ways of copying a file's bytes to a descriptor, the cheapest first: within the kernel
// between regular files, within the kernel into anything, and through a block of memory.
enum class Way { Range, Send, ReadWrite };

// Copies up to size bytes from the offset of the file on; the bytes copied, 0 when the file
// ends there, -1 with errno set.
ssize_t copyPiece(Way way, int from, uint64_t offset, size_t size, int to,
                  std::vector<char>& block) {
    switch (way) {
    case Way::Range: {
        off64_t at = static_cast<off64_t>(offset);
        return copy_file_range(from, &at, to, nullptr, size, 0);
    }
    case Way::Send: {
        off_t at = static_cast<off_t>(offset);
        return sendfile(to, from, &at, size);
    }
    case Way::ReadWrite:
        break;
    }
    block.resize(size_t(1) << 20);
    const ssize_t read =
        pread(from, block.data(), std::min(size, block.size()), static_cast<off_t>(offset));
    if (read > 0 && !writeAll(to, block.data(), static_cast<size_t>(read)))
        return -1;
    return read;
}

// Errors by which the kernel declines a way for these two descriptors (a descriptor opened to
// append, two file systems, a device without that operation): the next way may still work.
bool declined(int error) {
    return error == EINVAL || error == ENOSYS || error == EXDEV || error == EOPNOTSUPP ||
           error == EBADF;
}

// Copies the first size bytes of the file to the descriptor, at the descriptor's own position;
// on failure, error holds the system's reason.
bool copyOut(int from, uint64_t size, int to, QString& error) {
    struct stat target;
    Way way = fstat(to, &target) == 0 && S_ISREG(target.st_mode) ? Way::Range : Way::Send;
    std::vector<char> block;
    uint64_t done = 0;
    while (done < size) {
        const size_t piece = static_cast<size_t>(std::min<uint64_t>(size - done, 1u << 30));
        const ssize_t copied = copyPiece(way, from, done, piece, to, block);
        if (copied > 0) {
            done += static_cast<uint64_t>(copied);
            continue;
        }
        if (copied < 0 && (errno == EINTR || (errno == EAGAIN && waitWritable(to))))
            continue;
        // A file that ends early in the kernel's eyes is tried once more by reading it.
        if (way != Way::ReadWrite && (copied == 0 || declined(errno))) {
            way = way == Way::Range ? Way::Send : Way::ReadWrite;
            continue;
        }
        error = qt_error_string(copied == 0 ? EIO : errno);
        return false;
    }
    return true;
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

void TraceOutput::discard() {
    used_ = 0;
    handedOn_ = 0;
    lines_ = 0;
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
    // Opened as the name says, so that the copy at commit lands where a direct write would.
    if (!replacing_ && isStandardOutput(file_->handle())) {
        std::unique_ptr<QFile> destination(static_cast<QFile*>(file_.release()));
        if (!spoolFor(std::move(destination)))
            return false;
    }
    compression_ = compressionOfName(path);
    startCompressor();
    return true;
}

bool FileTraceOutput::openStandardOutput() {
    replacing_ = false;
    auto destination = std::make_unique<QFile>();
    if (!destination->open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered,
                           QFileDevice::DontCloseHandle)) {
        error_ = destination->errorString();
        return false;
    }
    return spoolFor(std::move(destination));
}

bool FileTraceOutput::spoolFor(std::unique_ptr<QFile> destination) {
    const int descriptor = createSpool(error_);
    if (descriptor < 0)
        return false;
    auto spool = std::make_unique<QFile>();
    if (!spool->open(descriptor, QIODevice::ReadWrite | QIODevice::Unbuffered,
                     QFileDevice::AutoCloseHandle)) {
        error_ = spool->errorString();
        ::close(descriptor);
        return false;
    }
    file_ = std::move(spool);
    destination_ = std::move(destination);
    return true;
}

void FileTraceOutput::startCompressor() {
    if (compression_ == Compression::None)
        return;
    compressor_ = makeCompressor(
        compression_, [this](const char* data, size_t size) { return writeFile(data, size); });
}

bool FileTraceOutput::canRestart() const {
    return file_ && (replacing_ || spooled() || inFile_ == 0);
}

bool FileTraceOutput::restart() {
    if (!file_ || failed())
        return false;
    if (!canRestart()) {
        // What the system says to a pipe asked to go back.
        error_ = qt_error_string(ESPIPE);
        markFailed();
        return false;
    }
    discard();
    // Whatever the coder still holds belongs to the stream given up.
    startCompressor();
    if (inFile_ == 0)
        return true;
    if (!file_->resize(0)) {
        error_ = file_->errorString();
        markFailed();
        return false;
    }
    inFile_ = 0;
    writtenBack_ = 0;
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
        inFile_ += static_cast<uint64_t>(written);
    }
    // The commit of a replacing file waits until all of it is on the disk: sent there a few
    // megabytes at a time as it is written, most of it is by then. Only a start: the system
    // may refuse, and the commit still waits for every byte.
    constexpr uint64_t writeBackStep = 4 << 20;
    if (replacing_ && inFile_ - writtenBack_ >= writeBackStep) {
        sync_file_range(file_->handle(), static_cast<off64_t>(writtenBack_),
                        static_cast<off64_t>(inFile_ - writtenBack_), SYNC_FILE_RANGE_WRITE);
        writtenBack_ = inFile_;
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
    if (spooled())
        return commitSpool(written);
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

bool FileTraceOutput::commitSpool(bool written) {
    const std::unique_ptr<QFileDevice> spool = std::move(file_);
    const std::unique_ptr<QFile> destination = std::move(destination_);
    if (!written)
        return false;
    if (!copyOut(spool->handle(), inFile_, destination->handle(), error_))
        return false;
    destination->close();
    if (destination->error() != QFileDevice::NoError) {
        error_ = destination->errorString();
        return false;
    }
    return true;
}
