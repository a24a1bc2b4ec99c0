#pragma once
#include <string>
#include <vector>

// render-midi MELODY.mid OUT.wav: the melody through the editor's synthesizer, as a 44.1 kHz
// 16-bit stereo WAV file. Returns 0, or 2 for wrong arguments; failures throw Error.
int renderMidi(const std::vector<std::string>& args);
