// Fingerprints an audio file: WAV files the fingerprinter reads itself go to it by name; everything
// else libsndfile reads (FLAC, Ogg Vorbis, Opus, MP3, 24-bit and float WAV) is decoded here to 16-bit
// PCM and streamed through the fingerprinter's stream methods.
#pragma once

#include <string>

#include "idl/fingerprint.h"
#include "platform/comptr.h"

namespace host {

// Throws HostError naming the file and the reason (missing, unreadable, not audio, too short).
platform::ComPtr<IPoltFonolixFingerprint> FingerprintFile(IPoltFonolixFingerprinter2* fingerprinter,
                                                          const std::string& path);

// Length of the file's audio in milliseconds.
long AudioMilliseconds(const std::string& path);

// Checks that `path` names a readable audio file; throws HostError otherwise.
void CheckAudioFile(const std::string& path);

}  // namespace host
