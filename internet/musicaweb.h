#pragma once
#include <filesystem>
#include <string>

// A melody as the browsers of today play it, for the card's page and the publisher's site: the
// whole MIDI file through the editor's synthesizer in one pass, its natural decay after the last
// note, the last half second faded out, encoded as Ogg Opus. The result of a file is kept for the
// program's life while the file stays the same (size and time), so sending several cards with one
// melody renders it once. A file that cannot be played throws Error.
std::string MusicaWeb(const std::filesystem::path& arquivoMidi);

// The web melody's file name ending on the site, beside "<web name>.mid". Ogg Opus in a ".ogg"
// file: web servers know ".ogg" as audio/ogg, while ".opus" is still missing from many.
inline constexpr const char* ExtensaoMusicaWeb = ".ogg";
inline constexpr const char* TipoMusicaWeb = "audio/ogg";
