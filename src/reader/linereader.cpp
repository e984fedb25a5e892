#include "linereader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t blockSize = 1 << 20;

// A bit for every line feed among the 64 bytes at p.
uint64_t lineFeedMask(const char* p) {
#if defined(__SSE2__)
    const __m128i lineFeed = _mm_set1_epi8('\n');
    uint64_t mask = 0;
    for (int i = 0; i < 4; ++i) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        mask |= static_cast<uint64_t>(
                    static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, lineFeed))))
                << (16 * i);
    }
    return mask;
#else
    uint64_t mask = 0;
    for (int i = 0; i < 64; ++i)
        mask |= static_cast<uint64_t>(p[i] == '\n') << i;
    return mask;
#endif
}

} // namespace

bool LineReader::Identity::operator==(const Identity& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modifiedSeconds == other.modifiedSeconds &&
           modifiedNanoseconds == other.modifiedNanoseconds;
}

LineReader::~LineReader() {
    close();
}

bool LineReader::open(const QString& path, Coding coding) {
    close();
    path_ = path;
    failure_ = Failure::None;
    errorNumber_ = 0;
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        errorNumber_ = errno;
        return false;
    }
    return start(fd, true, true, coding);
}

bool LineReader::openStandardInput(Coding coding) {
    close();
    path_.clear();
    failure_ = Failure::None;
    errorNumber_ = 0;
    return start(STDIN_FILENO, false, false, coding);
}

bool LineReader::start(int fd, bool ownsDescriptor, bool named, Coding coding) {
    fd_ = fd;
    ownsDescriptor_ = ownsDescriptor;
    named_ = named;
    struct stat status;
    if (fstat(fd_, &status) != 0)
        errorNumber_ = errno;
    else if (S_ISDIR(status.st_mode))
        errorNumber_ = EISDIR; // which read would give, as if at the first line
    if (errorNumber_ != 0) {
        close();
        return false;
    }
    regular_ = S_ISREG(status.st_mode);
    opened_ = identity(status);
    readTotal_ = 0;
    start_ = size_ = 0;
    eof_ = false;
    consumed_ = 0;
    scanned_ = lineFeedBase_ = 0;
    lineFeeds_ = 0;
    buffer_.resize(blockSize);
    Compression compression = Compression::None;
    if (coding == Coding::ByName) {
        compression = compressionOfName(path_);
    } else {
        // A pipe may give the signature in pieces.
        while (size_ < magicLength) {
            const long n = readSome(buffer_.data() + size_, buffer_.size() - size_);
            if (n <= 0) {
                eof_ = true;
                break;
            }
            size_ += static_cast<size_t>(n);
        }
        compression = compressionOfData(buffer_.data(), size_);
    }
    if (compression != Compression::None && failure_ == Failure::None) {
        // The signature is the start of the compressed data.
        std::vector<char> first(buffer_.begin(), buffer_.begin() + static_cast<long>(size_));
        decoder_ = std::make_unique<StreamDecoder>(
            makeDecompressor(compression),
            [this](char* into, size_t room) { return readSome(into, room); }, std::move(first),
            eof_);
        size_ = 0;
        eof_ = false;
    }
    return true;
}

void LineReader::close() {
    // Its thread reads the descriptor.
    decoder_.reset();
    if (fd_ >= 0 && ownsDescriptor_)
        ::close(fd_);
    fd_ = -1;
}

QString LineReader::errorString() const {
    if (failure_ == Failure::Corrupt)
        return decodeError_;
    return qt_error_string(errorNumber_);
}

LineReader::Identity LineReader::identity(const struct stat& status) {
    Identity identity;
    identity.device = static_cast<uint64_t>(status.st_dev);
    identity.inode = static_cast<uint64_t>(status.st_ino);
    identity.size = static_cast<int64_t>(status.st_size);
    identity.modifiedSeconds = static_cast<int64_t>(status.st_mtim.tv_sec);
    identity.modifiedNanoseconds = static_cast<int64_t>(status.st_mtim.tv_nsec);
    return identity;
}

// Shrinking shows as an end before the size, growing as bytes past it or a size that differs
// at the end; a file written in place keeps its size but not its modification time, and a
// file replaced under its name is another file there.
void LineReader::checkUnchanged() {
    struct stat status;
    bool unchanged = readTotal_ == static_cast<uint64_t>(opened_.size) &&
                     fstat(fd_, &status) == 0 && identity(status) == opened_;
    if (unchanged && named_) {
        const QByteArray name = path_.toLocal8Bit();
        unchanged = stat(name.constData(), &status) == 0 && identity(status) == opened_;
    }
    if (!unchanged)
        failure_ = Failure::Changed;
}

long LineReader::readSome(char* into, size_t room) {
    for (;;) {
        const ssize_t n = ::read(fd_, into, room);
        if (n > 0) {
            readTotal_ += static_cast<uint64_t>(n);
            // A file that grows while it is read is not read past the size it had.
            if (regular_ && readTotal_ > static_cast<uint64_t>(opened_.size)) {
                failure_ = Failure::Changed;
                return -1;
            }
            return static_cast<long>(n);
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            errorNumber_ = errno;
            failure_ = Failure::ReadError;
            return -1;
        }
        if (regular_)
            checkUnchanged();
        return failure_ == Failure::None ? 0 : -1;
    }
}

// Moves the unread rest to the front and reads more behind it; false when nothing was added,
// at the end of the file or when reading failed.
bool LineReader::fill() {
    if (eof_ || fd_ < 0)
        return false;
    if (start_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + start_, size_ - start_);
        size_ -= start_;
        scanned_ -= start_;
        start_ = 0;
    }
    // A line longer than the buffer is kept whole.
    if (size_ == buffer_.size())
        buffer_.resize(buffer_.size() * 2);
    if (decoder_)
        return fillDecoded();
    const long n = readSome(buffer_.data() + size_, buffer_.size() - size_);
    if (n > 0) {
        size_ += static_cast<size_t>(n);
        return true;
    }
    eof_ = true;
    return false;
}

// Copies the decoded text in behind the buffered one.
bool LineReader::fillDecoded() {
    const size_t n = decoder_->read(buffer_.data() + size_, buffer_.size() - size_);
    if (n > 0) {
        size_ += n;
        return true;
    }
    // The decoder's thread has ended: the reading state is this thread's again.
    if (decoder_->corrupt()) {
        failure_ = Failure::Corrupt;
        decodeError_ = decoder_->errorString();
    }
    eof_ = true;
    return false;
}

bool LineReader::nextScanned(const char*& begin, const char*& end) {
    for (;;) {
        if (lineFeeds_)
            return next(begin, end);
        if (size_ - scanned_ >= 64) {
            lineFeedBase_ = scanned_;
            lineFeeds_ = lineFeedMask(buffer_.data() + scanned_);
            scanned_ += 64;
            continue;
        }
        if (fill())
            continue;
        // A file that failed or changed gives no more lines, not even a part of one.
        if (failure_ != Failure::None)
            return false;
        if (scanned_ < size_) {
            lineFeedBase_ = scanned_;
            for (size_t i = scanned_; i < size_; ++i)
                lineFeeds_ |= static_cast<uint64_t>(buffer_[i] == '\n') << (i - scanned_);
            scanned_ = size_;
            continue;
        }
        if (start_ == size_)
            return false;
        handOut(size_, size_, begin, end);
        return true;
    }
}
