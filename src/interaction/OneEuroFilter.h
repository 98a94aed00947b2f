#pragma once
// The 1-euro filter: a low-pass filter whose cut-off rises with the speed of the
// signal, so a still signal is smoothed hard and a fast one follows with little lag.
// One axis; the pointer runs one per axis.
class OneEuroFilter {
public:
    // minCutoff in Hz; beta in Hz per unit/s of speed; derivativeCutoff in Hz.
    OneEuroFilter(float minCutoff, float beta, float derivativeCutoff = 1.0f);

    // The filtered value at `time` (seconds). The first sample passes through; a
    // sample that does not move time forward changes nothing.
    float filter(float value, double time);
    // Forgets the past: the next sample starts afresh from `value`.
    void reset(float value, double time);

private:
    float minCutoff_, beta_, derivativeCutoff_;
    bool started_ = false;
    double lastTime_ = 0;
    float value_ = 0;
    float derivative_ = 0;
};
