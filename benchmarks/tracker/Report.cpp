/*
 * Turns scores into the benchmark's text report: scene and family tables, the comparison of tuning
 * with validation, the real images, and the targets with their verdicts. Every line goes through
 * Report::line, which prints it and appends it to the text that write() later saves. The helpers
 * at the top reduce sample lists to percentiles, shares and delays and share one convention: a
 * negative value means not measured or never happened. Verdicts on scenes rest on the validation
 * set; tuning figures stand beside them for comparison.
 */
#include "Report.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <map>

namespace bench {
namespace {

// In the order of Playback.cpp's joint table, since both are indexed by the same joint number.
const char* const kJointNames[kJoints] = {
    "head", "neck", "torso", "left_shoulder", "left_elbow", "left_hand", "right_shoulder", "right_elbow",
    "right_hand", "left_hip", "left_knee", "left_foot", "right_hip", "right_knee", "right_foot"};
constexpr int kHead = 0, kLeftHand = 5, kRightHand = 8;

// The attribute makes the compiler check the arguments against the format string.
std::string format(const char* f, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* f, ...) {
    // Longer results are cut at 255 characters, so this serves table cells and short phrases.
    char text[256];
    va_list args;
    va_start(args, f);
    std::vsnprintf(text, sizeof text, f, args);
    va_end(args);
    return text;
}

// Works on a copy, because sorting would disturb the caller's samples.
float percentile(std::vector<float> v, double q) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    // Picks the nearest sample without interpolating. With five values, q = 0.95 gives 0.95 * 4 +
    // 0.5 = 4.3, so index 4, the largest; with four values, q = 0.5 gives index 2, the upper
    // middle one.
    return v[std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5))];
}

// Pools the samples of all joints, so a joint seen more often weighs more in the percentiles.
std::vector<float> allJoints(const SceneScore& s) {
    std::vector<float> all;
    for (const auto& j : s.jointErrors) all.insert(all.end(), j.begin(), j.end());
    return all;
}

// The worst of head and hands: each must meet the target on its own.
float worstHeadHands(const SceneScore& s, double q) {
    // A joint without samples gives -1 and cannot raise the maximum; the result is -1 when all
    // three have none.
    return std::max({percentile(s.jointErrors[kHead], q), percentile(s.jointErrors[kLeftHand], q),
                     percentile(s.jointErrors[kRightHand], q)});
}

// A percentage. With nothing to count it is 100, so an empty total meets a minimum target.
// Starting from 100.0 keeps the division in floating point: 1 of 3 gives 33.3.
double share(int part, int whole) { return whole ? 100.0 * part / whole : 100.0; }

// Summary of a list of delays in seconds. worst covers the events that did happen; those that did
// not are counted in never, so both have to be looked at.
struct Delay {
    double worst = 0;
    int never = 0, count = 0;
};
// For {0.4, -1, 0.9} this gives worst 0.9, never 1, count 3.
Delay delay(const std::vector<double>& values) {
    Delay d;
    for (double v : values) {
        ++d.count;
        if (v < 0) ++d.never;
        else d.worst = std::max(d.worst, v);
    }
    return d;
}
std::string delayText(const std::vector<double>& values) {
    const Delay d = delay(values);
    if (!d.count) return "-";
    return d.never ? format("%.2f s, never %d/%d", d.worst, d.never, d.count) : format("%.2f s (%d)", d.worst, d.count);
}

const char* verdict(bool ok) { return ok ? "PASS" : "MISS"; }

// Millimetres or pixels, "-" when nothing was measured.
std::string length(float value, const char* unit) { return value < 0 ? "-" : format("%.0f%s", value, unit); }

}  // namespace

// Console and saved report get the same text, cut at 1023 characters. Flushing lets a line appear
// at once, even when the output goes to a pipe.
void Report::line(const char* f, ...) {
    char text[1024];
    va_list args;
    va_start(args, f);
    std::vsnprintf(text, sizeof text, f, args);
    va_end(args);
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    text_ += text;
    text_ += '\n';
}

void Report::blank() { line("%s", ""); }

bool Report::write(const std::string& path) const {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    // fclose is called first in the return below, so the file is closed even after a failed write,
    // and an error that shows when the buffer is emptied still makes the result false.
    const bool ok = std::fputs(text_.c_str(), f) >= 0;
    return std::fclose(f) == 0 && ok;
}

// The widths must match those in row(): a percentage there takes one place more than its number,
// so %6.1f%% stands under %7s. hh50 and hh95 are the median and 95th percentile of the worst of
// head and hands, all50 the median over all joints.
void Report::sceneHeader() {
    line("%-20s %-3s %-12s %5s %7s %10s %10s %5s %6s %4s %5s %9s %5s %5s %5s %6s %5s %5s %7s %6s", "scene", "set",
         "family", "users", "tracked", "after(s)", "still(s)", "false", "merged", "idsw", "reuse", "lost(s)", "hh50",
         "hh95", "all50", "cover", "hid@1", "swaps", "mod ms", "alloc");
}

void Report::row(const std::string& name, Set set, const std::string& family, const SceneScore& s) {
    // A miss hides the worst time in the tables: one event that did not happen out of three shows
    // as "never 1/3", however quick the others were.
    auto worstOrNever = [](const std::vector<double>& values) {
        const Delay d = delay(values);
        if (!d.count) return std::string("-");
        return d.never ? format("never %d/%d", d.never, d.count) : format("%.2f", d.worst);
    };
    // The c_str() pointers of these temporary strings stay valid until the whole call has ended,
    // so they may be passed directly but not stored first.
    line("%-20s %-3s %-12s %5d %6.1f%% %10s %10s %5d %6d %4d %5d %9s %5s %5s %5s %5.1f%% %5d %5d %7s %6s",
         name.c_str(), set == Set::Tuning ? "T" : "V", family.c_str(), s.maxUsers,
         share(s.trackedFrames, s.visibleFrames), worstOrNever(s.trackedAfterS).c_str(),
         worstOrNever(s.stillFoundAfterS).c_str(), s.falseUsers, s.mergedPersons, s.idSwitches, s.idsReused,
         worstOrNever(s.lostAfterS).c_str(), length(worstHeadHands(s, 0.5), "").c_str(),
         length(worstHeadHands(s, 0.95), "").c_str(), length(percentile(allJoints(s), 0.5), "").c_str(),
         share(s.reportedJoints, s.visibleJoints), s.hiddenAtFull, s.swapFrames,
         s.costScenes ? format("%.2f", s.moduleMsPerFrame).c_str() : "-",
         s.costScenes ? format("%.1f", s.allocationsPerFrame).c_str() : "-");
}

void Report::scene(const ScoredScene& x) { row(x.entry.name, x.entry.set, x.entry.family, x.score); }

// Each family twice, its tuning scenes and its validation scenes, in the scene table's
// columns (users: the most in one scene; cost: the worst scene's).
void Report::families(const std::vector<ScoredScene>& scenes) {
    // First of the pair is tuning, second validation. The map sorts the families by name.
    std::map<std::string, std::pair<SceneScore, SceneScore>> byFamily;
    for (const ScoredScene& x : scenes) {
        // Looking a family up creates its two empty scores, to which the scenes are then added.
        auto& pair = byFamily[x.entry.family];
        (x.entry.set == Set::Tuning ? pair.first : pair.second).add(x.score);
    }
    blank();
    line("per family, tuning (T) and validation (V):");
    sceneHeader();
    for (const auto& [family, pair] : byFamily) {
        auto scenesOf = [](const SceneScore& s) { return format("%d scene%s", s.scenes, s.scenes > 1 ? "s" : ""); };
        // A family with no scene in a set gets no row for it, rather than one full of zeros and
        // 100% shares.
        if (pair.first.scenes) row(scenesOf(pair.first), Set::Tuning, family, pair.first);
        if (pair.second.scenes) row(scenesOf(pair.second), Set::Validation, family, pair.second);
    }
}

void Report::overall(const SceneScore& t, const SceneScore& v) {
    // A set without scenes shows "-". The texts are formatted beforehand all the same, and this is
    // what keeps share()'s 100% for an empty total out of the table.
    auto row = [&](const char* name, const std::string& a, const std::string& b) {
        line("  %-36s %24s %24s", name, t.scenes ? a.c_str() : "-", v.scenes ? b.c_str() : "-");
    };
    auto count = [](int n) { return format("%d", n); };
    blank();
    line("  %-36s %24s %24s", "overall", "TUNING", "VALIDATION");
    row("scenes / persons", format("%d / %d", t.scenes, t.persons), format("%d / %d", v.scenes, v.persons));
    row("visible person-frames tracked", format("%.1f%%", share(t.trackedFrames, t.visibleFrames)),
        format("%.1f%%", share(v.trackedFrames, v.visibleFrames)));
    row("time to tracked (worst, never)", delayText(t.trackedAfterS), delayText(v.trackedAfterS));
    row("still from the start: to a user", delayText(t.stillFoundAfterS), delayText(v.stillFoundAfterS));
    row("false users", count(t.falseUsers), count(v.falseUsers));
    row("merged persons", count(t.mergedPersons), count(v.mergedPersons));
    row("id switches", count(t.idSwitches), count(v.idSwitches));
    row("ids reused within 1 s", count(t.idsReused), count(v.idsReused));
    row("lost after leaving (worst, never)", delayText(t.lostAfterS), delayText(v.lostAfterS));
    row("visible joints reported (>= 0.5)", format("%.1f%%", share(t.reportedJoints, t.visibleJoints)),
        format("%.1f%%", share(v.reportedJoints, v.visibleJoints)));
    row("hidden joints at confidence 1", format("%d of %d", t.hiddenAtFull, t.hiddenJoints),
        format("%d of %d", v.hiddenAtFull, v.hiddenJoints));
    row("left/right swapped frames", format("%d of %d", t.swapFrames, t.swapCheckedFrames),
        format("%d of %d", v.swapFrames, v.swapCheckedFrames));
    auto cost = [](const SceneScore& s) {
        // The first figure is the worst scene's, the second the mean over the measured scenes: a
        // sum of 6.0 ms over 4 scenes gives 1.50.
        return s.costScenes ? format("%.2f, %.2f", s.moduleMsPerFrame, s.sumModuleMs / s.costScenes) : "not measured";
    };
    auto allocations = [](const SceneScore& s) {
        return s.costScenes ? format("%.2f", s.allocationsPerFrame) : "not measured";
    };
    row("module ms per frame (worst, mean)", cost(t), cost(v));
    row("allocations per frame (worst)", allocations(t), allocations(v));
    blank();
    // The left median and p95 belong to tuning, the right ones to validation; the sample counts
    // follow in the same order.
    line("  %-16s %20s %20s %20s", "joint error mm", "median | p95", "median | p95", "samples");
    for (int j = 0; j < kJoints; ++j)
        line("  %-16s %9s | %-8s %9s | %-8s %9zu | %-9zu", kJointNames[j],
             length(percentile(t.jointErrors[j], 0.5), "").c_str(), length(percentile(t.jointErrors[j], 0.95), "").c_str(),
             length(percentile(v.jointErrors[j], 0.5), "").c_str(), length(percentile(v.jointErrors[j], 0.95), "").c_str(),
             t.jointErrors[j].size(), v.jointErrors[j].size());
    line("  %-16s %9s | %-8s %9s | %-8s", "all joints", length(percentile(allJoints(t), 0.5), "").c_str(),
         length(percentile(allJoints(t), 0.95), "").c_str(), length(percentile(allJoints(v), 0.5), "").c_str(),
         length(percentile(allJoints(v), 0.95), "").c_str());
}

void Report::realFrames(const RealFramesResult& real) {
    blank();
    if (!real.message.empty()) {
        line("%s", real.message.c_str());
        return;
    }
    line("real Kinect frames (VALIDATION): %zu, each 15 blank frames then 3 s still", real.frames.size());
    line("  %-12s %12s %10s %8s %9s %11s %7s", "frame", "skeleton(s)", "every>1s", "head px", "hands px",
         "unreported", "others");
    for (const RealFrameScore& f : real.frames) {
        // An image that could not be measured shows its error in place of the figures, whose
        // defaults would look like results.
        if (!f.error.empty()) {
            line("  %-12s %s", f.name.c_str(), f.error.c_str());
            continue;
        }
        line("  %-12s %12s %10s %8s %9s %11d %7d", f.name.c_str(),
             f.skeletonAfterS < 0 ? "never" : format("%.2f", f.skeletonAfterS).c_str(),
             f.everyFrameAfter1s ? "yes" : "no", length(f.headPx, "").c_str(), length(f.handsPx, "").c_str(),
             f.handsUnreported, f.otherUsers);
    }
    // Each list takes the measured values alone, so the -1 marks cannot pull a median down. An
    // image that failed with an error still has its delay at -1 and is counted in never.
    std::vector<float> after, head, hands;
    int never = 0;
    for (const RealFrameScore& f : real.frames) {
        if (f.skeletonAfterS >= 0) after.push_back(float(f.skeletonAfterS));
        else ++never;
        if (f.headPx >= 0) head.push_back(f.headPx);
        if (f.handsPx >= 0) hands.push_back(f.handsPx);
    }
    line("  %-12s %12s %10s %8s %9s   (never: %d)", "median", format("%.2f", percentile(after, 0.5)).c_str(), "",
         length(percentile(head, 0.5), "").c_str(), length(percentile(hands, 0.5), "").c_str(), never);
    // A quantile of 1.0 picks the last sorted sample, the largest.
    line("  %-12s %12s %10s %8s %9s", "worst", format("%.2f", percentile(after, 1.0)).c_str(), "",
         length(percentile(head, 1.0), "").c_str(), length(percentile(hands, 1.0), "").c_str());
    line("  (others: users on none of the labelled points; the last frame shows a second, partly hidden person)");
}

// Expects scores already summed over each set. realFrames is judged at the end, by
// realFrameTargets.
void Report::targets(const SceneScore& t, const SceneScore& v, const RealFramesResult& realFrames,
                     int scenesLeftOut) {
    blank();
    line("Targets on VALIDATION (tuning beside), %d scene(s) over the user cap left out:", scenesLeftOut);
    // ok is worked out from the validation score; tuning is just displayed. Without validation
    // scenes there is no verdict, because empty totals would meet many targets.
    auto target = [&](const char* name, const std::string& tv, const std::string& vv, bool ok) {
        line("  %-40s %22s %22s  %s", name, t.scenes ? tv.c_str() : "-", v.scenes ? vv.c_str() : "-",
             v.scenes ? verdict(ok) : "no validation scenes");
    };
    line("  %-40s %22s %22s", "", "tuning", "validation");
    target("no false user", format("%d", t.falseUsers), format("%d", v.falseUsers), v.falseUsers == 0);
    target("no merged person", format("%d", t.mergedPersons), format("%d", v.mergedPersons), v.mergedPersons == 0);
    // never has to be tested next to worst: {0.5, -1} has a worst delay of 0.5 s and still misses.
    // An empty list has 0 for both and passes.
    const Delay stillV = delay(v.stillFoundAfterS);
    target("standing still from start: user <= 2 s", delayText(t.stillFoundAfterS), delayText(v.stillFoundAfterS),
           stillV.never == 0 && stillV.worst <= 2.0);
    target("no id switch", format("%d", t.idSwitches), format("%d", v.idSwitches), v.idSwitches == 0);
    target("no id reused within 1 s of its loss", format("%d", t.idsReused), format("%d", v.idsReused),
           v.idsReused == 0);
    // The verdict uses the unrounded share, so 97.96 is printed as 98.0% and is still a MISS.
    const double shareV = share(v.trackedFrames, v.visibleFrames);
    target("visible person-frames tracked >= 98%", format("%.1f%%", share(t.trackedFrames, t.visibleFrames)),
           format("%.1f%%", shareV), shareV >= 98.0);
    const Delay afterV = delay(v.trackedAfterS);
    target("tracked within 1 s of appearing", delayText(t.trackedAfterS), delayText(v.trackedAfterS),
           afterV.never == 0 && afterV.worst <= 1.0);
    // Head and both hands must meet the limit: medians of 20, 30 and 40 mm give 40 and miss.
    target("head and hands median <= 35 mm", format("%.0f mm", worstHeadHands(t, 0.5)),
           format("%.0f mm", worstHeadHands(v, 0.5)), worstHeadHands(v, 0.5) <= 35);
    target("head and hands p95 <= 90 mm", format("%.0f mm", worstHeadHands(t, 0.95)),
           format("%.0f mm", worstHeadHands(v, 0.95)), worstHeadHands(v, 0.95) <= 90);
    // Judged over the pooled samples of all joints, so a weak joint can be balanced by better
    // ones, unlike head and hands above.
    const float allV = percentile(allJoints(v), 0.5);
    target("all visible joints median <= 60 mm", format("%.0f mm", percentile(allJoints(t), 0.5)),
           format("%.0f mm", allV), allV <= 60);
    const double coverV = share(v.reportedJoints, v.visibleJoints);
    target("visible joints reported >= 95%", format("%.1f%%", share(t.reportedJoints, t.visibleJoints)),
           format("%.1f%%", coverV), coverV >= 95.0);
    target("no hidden joint at confidence 1", format("%d", t.hiddenAtFull), format("%d", v.hiddenAtFull),
           v.hiddenAtFull == 0);
    target("no left/right swap", format("%d", t.swapFrames), format("%d", v.swapFrames), v.swapFrames == 0);
    const Delay lostV = delay(v.lostAfterS);
    target("lost within 1 s of leaving", delayText(t.lostAfterS), delayText(v.lostAfterS),
           lostV.never == 0 && lostV.worst <= 1.0);
    // Validation decides whether the cost lines appear; tuning figures alone do not bring them
    // out.
    if (v.costScenes) {
        target("module cost, up to 2 people <= 3.3 ms", format("%.2f ms", t.moduleMsUpToTwo),
               format("%.2f ms", v.moduleMsUpToTwo), v.moduleMsUpToTwo <= 3.3);
        // The limit is below one half rather than zero, which leaves room for a rare allocation: 3
        // in 10 frames is 0.3 and passes.
        target("allocations per frame once running", format("%.2f", t.allocationsPerFrame),
               format("%.2f", v.allocationsPerFrame), v.allocationsPerFrame < 0.5);
    } else {
        line("  module cost and allocations: not measured (--quick)");
    }
    realFrameTargets(realFrames);
}

void Report::realFrameTargets(const RealFramesResult& realFrames) {
    // Real images have no tuning side, hence the fixed "-". The value column is wider than in the
    // scene targets because a text such as "12 px (worst 30), 1 unmeasured" needs 30 characters.
    auto real = [&](const char* name, const std::string& value, bool ok) {
        line("  %-40s %22s %34s  %s", name, "-", value.c_str(), verdict(ok));
    };
    if (!realFrames.message.empty() || realFrames.frames.empty()) {
        line("  real frames: not measured");
        return;
    }
    // A skeleton that was not found has -1, which leaves this maximum unchanged; allSkeletons is
    // what records the miss.
    double worstSkeleton = 0;
    bool allSkeletons = true;
    std::vector<float> head, hands;
    for (const RealFrameScore& f : realFrames.frames) {
        // One image with an error, without a skeleton, or with a gap after the first second makes
        // the whole target fail.
        allSkeletons = allSkeletons && f.error.empty() && f.skeletonAfterS >= 0 && f.everyFrameAfter1s;
        worstSkeleton = std::max(worstSkeleton, f.skeletonAfterS);
        if (f.headPx >= 0) head.push_back(f.headPx);
        if (f.handsPx >= 0) hands.push_back(f.handsPx);
    }
    // Counts all images, failed ones included, so that the error lists can be checked for
    // completeness.
    const size_t frames = realFrames.frames.size();
    // Gives the median, the worst, and how many images lack a value: two values out of three
    // images add ", 1 unmeasured".
    auto errors = [&](const std::vector<float>& v) {
        return format("%s (worst %s)%s", length(percentile(v, 0.5), " px").c_str(),
                      length(percentile(v, 1.0), "").c_str(),
                      v.size() < frames ? format(", %zu unmeasured", frames - v.size()).c_str() : "");
    };
    // The time limit is tested along with allSkeletons, since the worst time covers just the
    // images in which a skeleton appeared.
    real("real frames: skeleton <= 1 s, then always",
         allSkeletons ? format("worst %.2f s", worstSkeleton) : std::string("missing"),
         allSkeletons && worstSkeleton <= 1.0);
    // The size test comes first because the median knows only measured images: with one of two
    // measured at 12 px the median is 12, yet the target is missed.
    real("real frames: head median <= 20 px", errors(head),
         head.size() == frames && percentile(head, 0.5) <= 20);
    real("real frames: hands median <= 20 px", errors(hands),
         hands.size() == frames && percentile(hands, 0.5) <= 20);
}

}  // namespace bench
