/*
 * Makes small media files for the player's tests and waits for results that arrive through the
 * event loop. MakeVideo and MakeTone describe the source and encoder; makeClip adds the file sink,
 * runs the pipeline in a shell and reports a failure to gtest.
 */
#include "tests/platform/ui/MediaClips.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace mediatest {

namespace {

std::string makeClip(const std::string& pipeline, const std::string& path) {
  // The path stands in single quotes, so it may hold blanks but no single quote.
  std::string command = "gst-launch-1.0 -q " + pipeline + " ! filesink location='" + path + "' >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return path;
}

}  // namespace

std::string MakeVideo(const std::string& path, int frames) {
  return makeClip("videotestsrc num-buffers=" + std::to_string(frames) +
                      " ! video/x-raw,width=160,height=120,framerate=25/1 ! videoconvert ! jpegenc ! avimux",
                  path);
}

std::string MakeTone(const std::string& path, int buffers) {
  return makeClip("audiotestsrc num-buffers=" + std::to_string(buffers) +
                      " ! audio/x-raw,rate=44100,channels=2,format=S16LE ! wavenc",
                  path);
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < timeoutMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  // Asks once more, so a condition met just as the time runs out still counts.
  return done();
}

}  // namespace mediatest
