// What a source of the output stream has really been heard playing: each
// stretch it rendered is remembered with the stream byte where it starts,
// and the device's count of played bytes finds the place within them.
// Positions are in milliseconds of the source's own time line.
#pragma once
#include <cstdint>
#include <deque>

namespace tobik {

class PlayedMarks {
 public:
  // Forgets the stretches; the position is `ms` until new ones play.
  void Restart(double ms);
  // A stretch of `frames` frames at `ms` that starts `frameInBlock` frames
  // into the block being filled now.
  void Add(int32_t frameInBlock, double ms, int32_t frames);
  // Where playing stands now.
  double Position();
  // Whether everything rendered has been played.
  bool AllPlayed();

 private:
  struct Mark {
    int64_t byte;
    double ms;
    int32_t frames;
  };
  void Drop(int64_t played);
  std::deque<Mark> marks_;
  double base_ = 0;
};

}  // namespace tobik
