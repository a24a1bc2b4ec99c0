#pragma once
#include <filesystem>
#include <string>

// Makes the one Qt application that fonts, images and printing need, on the offscreen platform
// unless QT_QPA_PLATFORM names another; later calls find it made. Benchmarks that measure no
// drawing do without it.
void garanteAplicacao();
// Ends the application made by garanteAplicacao, before the program's static objects go (Qt's own
// among them); bench_main calls it after the last benchmark.
void terminaAplicacao();

// Switches the program folder for as long as it lives and then back to the one before, so that a
// benchmark leaves the folder as it found it (benchmarks run in any order).
class PastaDoPrograma {
public:
    explicit PastaDoPrograma(const std::filesystem::path& pasta);
    ~PastaDoPrograma();
    PastaDoPrograma(const PastaDoPrograma&) = delete;
    PastaDoPrograma& operator=(const PastaDoPrograma&) = delete;

private:
    std::string anterior;
};
