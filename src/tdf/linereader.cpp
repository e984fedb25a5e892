#include "linereader.h"

#include <cerrno>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t blockSize = 1 << 20;

// The first line feed in [p, end), or null. Trace lines are short, so this is inline and
// looks at sixteen bytes at a time rather than calling a library scan per line.
const char* findLineFeed(const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i lineFeed = _mm_set1_epi8('\n');
    for (; end - p >= 16; p += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(block, lineFeed));
        if (mask)
            return p + __builtin_ctz(static_cast<unsigned>(mask));
    }
#endif
    for (; p != end; ++p) {
        if (*p == '\n')
            return p;
    }
    return nullptr;
}

} // namespace

LineReader::~LineReader() {
    close();
}

bool LineReader::open(const QString& path) {
    close();
    fd_ = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        return false;
    start_ = size_ = 0;
    released_ = 0;
    eof_ = false;
    consumed_ = 0;
    scanned_ = lineFeedBase_ = 0;
    lineFeeds_ = 0;
    struct stat status;
    if (fstat(fd_, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
        void* memory =
            mmap(nullptr, static_cast<size_t>(status.st_size), PROT_READ, MAP_PRIVATE, fd_, 0);
        if (memory != MAP_FAILED) {
            madvise(memory, static_cast<size_t>(status.st_size), MADV_SEQUENTIAL);
            mapped_ = static_cast<const char*>(memory);
            mappedSize_ = static_cast<size_t>(status.st_size);
            size_ = mappedSize_;
            eof_ = true;
            return true;
        }
    }
    buffer_.resize(blockSize);
    return true;
}

void LineReader::close() {
    if (mapped_ && mappedSize_ > released_)
        munmap(const_cast<char*>(mapped_) + released_, mappedSize_ - released_);
    mapped_ = nullptr;
    mappedSize_ = 0;
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

// The mapping would otherwise keep the whole file resident beside the trace built from it.
void LineReader::releaseConsumed(size_t offset) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t upTo = offset / page * page;
    if (upTo <= released_)
        return;
    // Unmapped rather than advised away: after MADV_DONTNEED the pages of some files stayed
    // mapped (230 MB of a trace of 256 MB stayed resident).
    munmap(const_cast<char*>(mapped_) + released_, upTo - released_);
    released_ = upTo;
}

// Moves the unread rest to the front and reads more behind it; false when nothing was added.
bool LineReader::fill() {
    if (eof_ || fd_ < 0)
        return false;
    if (start_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + start_, size_ - start_);
        size_ -= start_;
        start_ = 0;
    }
    if (size_ == buffer_.size())
        buffer_.resize(buffer_.size() * 2);
    for (;;) {
        const ssize_t n = ::read(fd_, buffer_.data() + size_, buffer_.size() - size_);
        if (n > 0) {
            size_ += static_cast<size_t>(n);
            return true;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // A read error ends the file like its end does: what was read is handed out.
        eof_ = true;
        return false;
    }
}

namespace {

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

// A trace line is a few bytes long: one scan finds the line feeds of many lines, and each line
// then costs a bit scan.
bool LineReader::nextMapped(const char*& begin, const char*& end) {
    for (;;) {
        if (lineFeeds_) {
            const size_t at = lineFeedBase_ + static_cast<size_t>(__builtin_ctzll(lineFeeds_));
            lineFeeds_ &= lineFeeds_ - 1;
            handOut(mapped_, at, at + 1, begin, end);
            return true;
        }
        if (scanned_ == size_) {
            if (start_ == size_)
                return false;
            handOut(mapped_, size_, size_, begin, end);
            return true;
        }
        lineFeedBase_ = scanned_;
        if (size_ - scanned_ >= 64) {
            lineFeeds_ = lineFeedMask(mapped_ + scanned_);
            scanned_ += 64;
            continue;
        }
        for (size_t i = scanned_; i < size_; ++i)
            lineFeeds_ |= static_cast<uint64_t>(mapped_[i] == '\n') << (i - scanned_);
        scanned_ = size_;
    }
}

bool LineReader::nextBuffered(const char*& begin, const char*& end) {
    size_t searchFrom = start_;
    for (;;) {
        const char* data = buffer_.data();
        const char* lf =
            size_ > searchFrom ? findLineFeed(data + searchFrom, data + size_) : nullptr;
        if (lf) {
            const size_t at = static_cast<size_t>(lf - data);
            handOut(data, at, at + 1, begin, end);
            return true;
        }
        const size_t scanned = size_ - start_;
        if (!fill()) {
            if (start_ == size_)
                return false;
            handOut(buffer_.data(), size_, size_, begin, end);
            return true;
        }
        searchFrom = start_ + scanned;
    }
}
