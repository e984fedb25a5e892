#include "console.h"
#include "progress.h"

#include <gtest/gtest.h>

#include <ostream>
#include <streambuf>
#include <string>

namespace {

// A stream that holds what it is given until it is flushed, as a pipe's buffer does: sink
// holds only what a reader at the other end would have seen.
class HeldBuffer : public std::streambuf {
public:
    HeldBuffer() { setp(buffer_, buffer_ + sizeof buffer_); }
    std::string sink;

protected:
    int sync() override {
        sink.append(pbase(), pptr());
        setp(buffer_, buffer_ + sizeof buffer_);
        return 0;
    }
    int overflow(int c) override {
        sync();
        if (c != traits_type::eof())
            sputc(static_cast<char>(c));
        return 0;
    }

private:
    char buffer_[4096];
};

TEST(Console, FlushedTextsReachTheStreamAsTheyAreWritten) {
    HeldBuffer held;
    std::ostream stream(&held);
    writeLocal8Bit(stream, QStringLiteral("held\n"));
    EXPECT_EQ(held.sink, "");
    writeFlushed(stream, QStringLiteral("reading \"t.tdf\" ...\n"));
    EXPECT_EQ(held.sink, "held\nreading \"t.tdf\" ...\n");
}

TEST(Console, EachDrawingOfAProgressBarReachesTheStream) {
    HeldBuffer held;
    std::ostream stream(&held);
    ProgressBar bar(stream, 100);
    bar.update(1);
    EXPECT_EQ(held.sink, "[" + std::string(50, '.') + "] 1%    ");
    bar.update(2);
    // The first bar, rubbed out and drawn again.
    EXPECT_EQ(held.sink.size(), 3 * 59u);
}

} // namespace
