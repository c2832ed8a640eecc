/*
 * Turns the device's count of played bytes into a position on a source's own time line, using a
 * queue of stretches added at the back as they are rendered and dropped from the front once heard.
 */
#include "audio/played_marks.h"

#include "audio/output_stream.h"

namespace tobik {

namespace {
constexpr double kFramesPerMs = kAudioRate / 1000.0;
}

void PlayedMarks::Restart(double ms) {
  marks_.clear();
  base_ = ms;
}

void PlayedMarks::Add(int32_t frameInBlock, double ms, int32_t frames) {
  if (frames <= 0) return;
  marks_.push_back({StreamQueuedBytes() + int64_t(frameInBlock) * kAudioFrameBytes, ms, frames});
}

void PlayedMarks::Drop(int64_t played) {
  // A closed stream has played everything it was given.
  bool closed = !StreamIsOpen();
  while (!marks_.empty()) {
    const Mark& m = marks_.front();
    if (!closed && m.byte + int64_t(m.frames) * kAudioFrameBytes > played) break;
    base_ = m.ms + m.frames / kFramesPerMs;
    marks_.pop_front();
  }
}

double PlayedMarks::Position() {
  int64_t played = StreamPlayedBytes();
  Drop(played);
  // Until the next stretch is reached, the position holds where the last dropped one ended.
  if (marks_.empty() || played < marks_.front().byte) return base_;
  const Mark& m = marks_.front();
  return m.ms + double((played - m.byte) / kAudioFrameBytes) / kFramesPerMs;
}

bool PlayedMarks::AllPlayed() {
  Drop(StreamPlayedBytes());
  return marks_.empty();
}

}  // namespace tobik
