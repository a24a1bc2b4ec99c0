/*
 * Registers one benchmark for each metafile found on disk, so the clip-art and border cases follow
 * the asset folders and not a list in the code. The initializer of registered does this during
 * static initialization: it gets sorted paths from metafilesIn and binds each one, with its target
 * rectangle, to a benchmark function. play loads the file once, before the timed loop, and
 * measures drawing alone; loadAndPlay loads it again in each iteration. Both call garanteAplicacao
 * before they paint.
 */
#include "platform/pictures/wmf/metafile.h"
#include "tests/bench/bench_support.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>
#include <vector>

// Metafile playback as the preview does it (antialiased): each shipped clip-art into the top 80 %
// of the 265 × 334 preview (265 × 267), each border over the whole preview; and loading plus
// playing a few metafiles written by other programs.
namespace {

std::vector<std::filesystem::path> metafilesIn(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // With ec, a folder that cannot be opened gives an empty range, so it adds no benchmarks
    // instead of throwing during static initialization.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::string ext = entry.path().extension().string();
        // Lower case lets "X.WMF" match too; the unsigned char parameter keeps std::tolower away
        // from negative values, for which it is undefined.
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (entry.is_regular_file() && ext == ".wmf")
            files.push_back(entry.path());
    }
    // Directory order is unspecified; sorting keeps the benchmarks in the same order from run to
    // run.
    std::sort(files.begin(), files.end());
    return files;
}

void play(benchmark::State& state, const std::filesystem::path& file, QRectF target)
{
    garanteAplicacao();
    const Metafile metafile = Metafile::load(file);
    QImage image(265, 334, QImage::Format_RGB32);
    for (auto _ : state) {
        // Made anew in each iteration, so beginning and ending the painter is part of the measured
        // time.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        metafile.play(painter, target);
    }
}

void loadAndPlay(benchmark::State& state, const std::filesystem::path& file)
{
    garanteAplicacao();
    QImage image(265, 267, QImage::Format_RGB32);
    for (auto _ : state) {
        const Metafile metafile = Metafile::load(file);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        metafile.play(painter, QRectF(0, 0, 265, 267));
    }
}

const bool registered = [] {
    const std::filesystem::path assets(LUMIRAL_ASSETS);
    for (const auto& file : metafilesIn(assets / "cliparts"))
        benchmark::RegisterBenchmark(("BM_PlayClipart/" + file.stem().string()).c_str(), play, file, QRectF(0, 0, 265, 267))
            ->Unit(benchmark::kMicrosecond);
    for (const auto& file : metafilesIn(assets / "bordas"))
        benchmark::RegisterBenchmark(("BM_PlayBorder/" + file.stem().string()).c_str(), play, file, QRectF(0, 0, 265, 334))
            ->Unit(benchmark::kMicrosecond);
    const std::filesystem::path testdata = std::filesystem::path(LUMIRAL_TESTDATA) / "wmf";
    for (const char* name : {"libwmf__anim0002.wmf", "libwmf__2doorvan.wmf", "libwmf__text.wmf", "libuemf__test_libuemf_ref.wmf"}) {
        if (std::filesystem::exists(testdata / name))
            benchmark::RegisterBenchmark((std::string("BM_LoadAndPlay/") + name).c_str(), loadAndPlay, testdata / name)
                ->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

} // namespace
