// Checks that a screenshot shows a drawing: pngcheck <file.png> [<width> <height>]
//
// A browser that fails to render a picture still writes a screenshot, blank or nearly so. The
// check wants the expected size (when given), a fair share of pixels unlike the background
// (the top-left pixel), and dark ones among them, as lines and text are.
#include <QImage>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: pngcheck <file.png> [<width> <height>]\n");
        return 2;
    }
    const QImage image(QString::fromLocal8Bit(argv[1]));
    if (image.isNull()) {
        std::fprintf(stderr, "%s: not a readable image\n", argv[1]);
        return 1;
    }
    if (argc == 4 &&
        (image.width() != std::atoi(argv[2]) || image.height() != std::atoi(argv[3]))) {
        std::fprintf(stderr, "%s: %dx%d, expected %sx%s\n", argv[1], image.width(), image.height(),
                     argv[2], argv[3]);
        return 1;
    }
    const QRgb background = image.pixel(0, 0);
    long different = 0;
    long dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (pixel != background)
                ++different;
            if (qGray(pixel) < 96)
                ++dark;
        }
    const long total = static_cast<long>(image.width()) * image.height();
    std::printf("%s: %dx%d, %ld of %ld pixels drawn, %ld dark\n", argv[1], image.width(),
                image.height(), different, total, dark);
    // Lines and text of a diagram cover a few percent of it.
    if (different * 200 < total || dark * 1000 < total) {
        std::fprintf(stderr, "%s: the picture is blank\n", argv[1]);
        return 1;
    }
    return 0;
}
