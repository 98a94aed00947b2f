#pragma once
// The 1-euro filter (Casiez et al.): a low-pass whose cut-off rises with speed,
// so a still hand stops jittering and a moving one does not lag.
namespace usertracker {

class OneEuroFilter {
public:
    void configure(float minCutoffHz, float beta, float derivativeCutoffHz = 1.0f);
    void reset() { primed_ = false; }
    float filter(float value, float dtSeconds);

private:
    float minCutoff_ = 1.0f, beta_ = 0.0f, derivativeCutoff_ = 1.0f;
    bool primed_ = false;
    float value_ = 0, derivative_ = 0;
};

}  // namespace usertracker
