#pragma once
// Short media clips for the media player's tests, made on the spot with GStreamer's command-line
// tool: an MJPEG video in AVI (160 x 120, 25 frames a second, SMPTE colour bars) and a PCM tone in
// WAV. Both play in well under a second.

#include <functional>
#include <string>

namespace mediatest {

// Writes a clip of `frames` frames to `path` and returns `path`; fails the test when it cannot.
std::string MakeVideo(const std::string& path, int frames = 12);
// Writes a tone of `buffers` buffers of 1024 samples at 44.1 kHz.
std::string MakeTone(const std::string& path, int buffers = 10);
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
// Runs the Qt event loop until `done` says so or `timeoutMs` pass; returns `done()`.
bool WaitFor(const std::function<bool()>& done, int timeoutMs);

}  // namespace mediatest
