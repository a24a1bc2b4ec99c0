#include "platform/pictures/bitmap.h"
#include "platform/pictures/picture.h"
#include "tests/bench/bench_support.h"

#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

// Time to the internet editor's preview: a photo loaded for 260 × 223 and drawn into the preview
// image, for each shipped picture and for a 24-megapixel photo. Beside it, libjpeg-turbo's own
// floor on the same photo: `djpeg -scale 1/8` decoding into nothing.
// Times are CPU time (ours: this thread; djpeg: the child's user + system time), so that a busy
// machine does not blur the comparison; wall time is in the "real" column of a quiet run.
namespace {

namespace fs = std::filesystem;

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Runs a command and returns its CPU time in seconds, or -1 when it fails.
double runCpuSeconds(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A 6000 × 4000 photo-like picture (a plasma fractal with grain, 4:2:0, quality 90: some 7 MB),
// made once with ImageMagick and kept in the temporary folder for later runs.
const fs::path& largePhoto()
{
    static const fs::path file = [] {
        const fs::path path = fs::temp_directory_path() / "lumiral-bench-24mp.jpg";
        if (!fs::exists(path)) {
            const fs::path partial = fs::temp_directory_path() / "lumiral-bench-24mp.partial.jpg";
            if (runCpuSeconds({"convert", "-seed", "7", "-size", "1500x1000", "plasma:fractal", "-resize", "6000x4000!",
                               "-attenuate", "0.4", "+noise", "Gaussian", "-sampling-factor", "2x2", "-quality", "90",
                               partial.string()})
                < 0)
                return fs::path();
            fs::rename(partial, path);
        }
        return path;
    }();
    return file;
}

void preview(benchmark::State& state, const fs::path& file)
{
    garanteAplicacao();
    if (file.empty()) {
        state.SkipWithError("the photo could not be made (ImageMagick's convert)");
        return;
    }
    QImage box(260, 223, QImage::Format_RGB32);
    for (auto _ : state) {
        const double start = threadCpuSeconds();
        Picture picture;
        picture.loadFromFile(file, QSize(260, 223));
        box.fill(Qt::white);
        QPainter painter(&box);
        picture.draw(painter, QRectF(0, 0, 260, 223));
        painter.end();
        state.SetIterationTime(threadCpuSeconds() - start);
    }
    state.counters["bytes"] = double(fs::file_size(file));
}

void djpegFloor(benchmark::State& state, const fs::path& file)
{
    if (file.empty()) {
        state.SkipWithError("the photo could not be made (ImageMagick's convert)");
        return;
    }
    for (auto _ : state) {
        const double seconds = runCpuSeconds({"djpeg", "-scale", "1/8", "-outfile", "/dev/null", file.string()});
        if (seconds < 0) {
            state.SkipWithError("djpeg failed (libjpeg-turbo-progs)");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

const bool registered = [] {
    std::vector<fs::path> shipped;
    for (const auto& entry : fs::directory_iterator(LUMIRAL_ASSETS "/netimg"))
        shipped.push_back(entry.path());
    std::sort(shipped.begin(), shipped.end());
    for (const fs::path& file : shipped)
        benchmark::RegisterBenchmark(("JpegPreview/" + file.stem().string()).c_str(), preview, file)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("JpegPreview/24MP", [](benchmark::State& s) { preview(s, largePhoto()); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0);
    benchmark::RegisterBenchmark("JpegDjpegFloor/24MP", [](benchmark::State& s) { djpegFloor(s, largePhoto()); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0);
    return true;
}();

} // namespace

// The menu's two pictures, read at every start: our bitmap reader beside Qt's own.
namespace {

void menuBitmap(benchmark::State& state, const char* name, bool ours)
{
    const fs::path file = fs::path(LUMIRAL_ASSETS "/dados") / name;
    for (auto _ : state) {
        const double start = threadCpuSeconds();
        QImage image;
        if (ours) {
            image = loadBitmap(file);
        } else {
            QImageReader reader(QString::fromStdString(file.string()), "BMP");
            reader.setAutoDetectImageFormat(false);
            image = reader.read().convertToFormat(QImage::Format_RGB32);
        }
        benchmark::DoNotOptimize(image);
        state.SetIterationTime(threadCpuSeconds() - start);
    }
}

const bool bitmapsRegistered = [] {
    for (const char* name : {"cartao.bmp", "inicio.bmp"}) {
        benchmark::RegisterBenchmark((std::string("MenuBitmap/ours/") + name).c_str(), menuBitmap, name, true)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("MenuBitmap/qt/") + name).c_str(), menuBitmap, name, false)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

} // namespace
