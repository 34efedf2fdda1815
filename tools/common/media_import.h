// Media taken from ordinary files: WAV files become sound records, standard
// MIDI files music records.
#pragma once

#include <string>

#include "common/image_model.h"

namespace tools {

bool read_file(const std::string& path, Bytes& out, std::string& error);

// A RIFF WAVE file as a sound record. PCM data is stored as it is; any other
// format keeps its wave format header (18 bytes plus its extra bytes) in front
// of the data, as the run-time expects of compressed sounds.
bool import_wav(const Bytes& file, SoundRecord& sound, std::string& error);

// The WAVE file of a sound record, such that importing it gives the record
// back; false when no such file exists (a compressed sound whose data does not
// start with a complete wave format header).
bool export_wav(const SoundRecord& sound, Bytes& file);

// A standard MIDI file as a music record: the file's bytes, checked to start
// with an "MThd" header.
bool import_midi(const Bytes& file, Bytes& music, std::string& error);

}  // namespace tools
