#pragma once

// Makes the one Qt application that fonts, images and printing need, on the offscreen platform
// unless QT_QPA_PLATFORM names another; later calls find it made. Benchmarks that measure no
// drawing do without it.
void garanteAplicacao();
