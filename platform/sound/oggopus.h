#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Interleaved 16-bit stereo samples at 48 kHz (Opus's own rate) as an Ogg Opus stream of about
// 48 kbit/s, what today's browsers play in an <audio> element: a minute of music in about 350 KB.
// Throws Error when the encoder refuses.
std::string encodeOggOpus(const std::vector<int16_t>& samples);

inline constexpr int kOggOpusSampleRate = 48000;
