// The second series of random scenes (seeds from kSeriesTwoFirstSeed): families the
// first series never draws, each made to be hard on a tracker: a person touching a
// chair in view from the first frame, two people still shoulder to shoulder after blank
// frames, the seated and the standing upper body within 1.5 m of the sensor, sofas and
// armchairs with people on them, leaving and coming back, turning round on the spot,
// a child beside or in front of an adult, coat stands, lamps and plants in view from
// the start, a box carried in and left behind.
#include "RandomScene.h"

#include "RandomSceneKeys.h"
#include "RandomSceneWriter.h"
#include "Scene.h"

#include <algorithm>
#include <cmath>

namespace scenes {
namespace random_scene {

namespace {

enum class Theme { ChairBeside, StillPair, DeskNear, NearUpper, Sofa, ReEnter, Turning, ChildAdult, StillObjects, CarryLeft };
const char* familyOf(Theme t) {
    static const char* const names[] = {"chair-beside", "still-pair", "desk-near",   "near-upper",    "sofa",
                                        "re-enter",     "turning",    "child-adult", "still-objects", "carry-left"};
    return names[int(t)];
}

constexpr double kDegToRad = 3.14159265358979 / 180;
constexpr int kSofaHipsFromBack = 440;   // a seated person's hips, from the seat's back edge
constexpr int kCarryFloorSeen = 2000;    // a carried box is put down where the floor is in view
constexpr int kCarryFarthest = 3000;     // near enough to walk in and out again in 8 s
constexpr int kBoxBeforeCarrier = 450;   // a box put down stands this far in front of the carrier, or less
constexpr int kStepToSeat = 350;         // where a person turns before sitting down, from the hips' place
constexpr int kHeadMargin = 60;          // the top of the head at least this far inside the view
constexpr int kShoulderHalf100 = 13;     // half the shoulders' width, hundredths of the height
constexpr int kSeatedHeadToChest100 = 34;    // the top of the head to the chest's middle, seated,
constexpr int kStandingHeadToChest100 = 30;  // and standing, in hundredths of the height
constexpr int kChairFarthest = 3000;     // a chair in view at most this far, its person's head in view
constexpr int kWideRoom = 6600;          // wide enough to step out of the view beside it
constexpr int kReEnterFarthest = 2800;   // near enough to walk out and back in 8 s
constexpr const char* kFists = "40 90 90 90";      // fists held towards the sensor
constexpr const char* kArmsOut = "90 0 90 0";      // arms stretched out to the sides
constexpr const char* kTyping = "25 90 80 90";     // forearms forward over a desk
constexpr const char* kHandsOnBack = "30 90 45 90";  // hands forward and low, on a chair's back

class SeriesTwoWriter : public SceneWriter {
public:
    using SceneWriter::SceneWriter;

    std::string write() {
        theme_ = Theme(rng_.range(0, int(Theme::CarryLeft)));
        title(familyOf(theme_));
        drawRoom();
        switch (theme_) {
            case Theme::ChairBeside: chairBeside(); break;
            case Theme::StillPair: stillPair(); break;
            case Theme::DeskNear: deskNear(); break;
            case Theme::NearUpper: nearUpper(); break;
            case Theme::Sofa: sofa(); break;
            case Theme::ReEnter: reEnter(); break;
            case Theme::Turning: turning(); break;
            case Theme::ChildAdult: childAdult(); break;
            case Theme::StillObjects: stillObjects(); break;
            case Theme::CarryLeft: carryLeft(); break;
        }
        furniture();
        return out_.str() + keys_.text();
    }

private:
    void emitKey(const std::string& who, double time, const std::string& what) override {
        if (time <= duration_) keys_.add(who, int(std::lround(time * 10)), what);
    }

    // ---- the sensor ----
    // Anywhere from 0.5 to 1.8 m, pitched down (less when low) or a little up.
    // With floorAt, pitched down enough to see the floor from floorAt on; with headHeight,
    // little enough that someone that tall standing headAt away has the head in view.
    void anySensor(int minBlank = 0, int floorAt = 0, int headHeight = 0, int headAt = 0) {
        sensorHeight_ = rng_.range(kMinSensorHeight, kMaxSensorHeight) / 10 * 10;
        int most = std::clamp(4 + (sensorHeight_ - kMinSensorHeight) * 16 / 600, 4, kMaxPitch);
        if (headHeight > 0) most = std::min(most, pitchKeeping(headHeight + kHeadMargin - sensorHeight_, headAt));
        const double floorDown = std::atan2(double(sensorHeight_), double(floorAt)) - kHalfViewUp;
        const int least = std::min(most, floorAt > 0 ? int(std::ceil(floorDown / kDegToRad)) : -6);
        sensor(rng_.range(least, most), minBlank);
    }
    void sensor(int pitch, int minBlank = 0) {
        const int blank = minBlank > 0 ? rng_.range(minBlank, kMaxBlankFrames)
                                       : rng_.chance(50) ? 0 : rng_.range(1, kMaxBlankFrames);
        sensorLine(pitch, blank, rng_.chance(25));
        roomLine();
    }
    // The largest downward pitch (degrees, negative looking up) that keeps a point
    // `above` mm over the sensor and z mm away inside the top of the view.
    static int pitchKeeping(int above, int z) {
        return int(std::floor(kHalfViewUp / kDegToRad - std::atan2(double(above), double(z)) / kDegToRad));
    }

    // ---- people ----
    // The nearest place (from `least` on) where the head of someone that tall is in view.
    int nearestSeeing(int height, int least) const {
        const double room = std::tan(kHalfViewUp - pitch_ * kDegToRad);
        const int above = height + kHeadMargin - sensorHeight_;
        const int z = room > 0.02 ? int(above / room) : farthest();
        return std::clamp(std::max(least, z), kNearest, farthest() - 100);
    }
    // The nearest z at which the floor is in view.
    int floorSeenFrom() const {
        const double down = kHalfViewUp + pitch_ * kDegToRad;
        return down > 0.05 ? int(sensorHeight_ / std::tan(down)) : farthest();
    }
    bool spotSeeing(int height, int least, int* x, int* z) { return standingSpot(nearestSeeing(height, least), x, z); }
    int shoulderGap(int a, int b) { return (a + b) * kShoulderHalf100 / 100 + rng_.range(30, 60); }
    int adultHeight() { return rng_.range(1500, kMaxPersonHeight); }
    int childHeight() { return rng_.range(kMinPersonHeight, 1350); }
    void key(const std::string& who, double time, const std::string& what) { emitKey(who, time, what); }
    static std::string arms(const char* right, const char* left) {
        return std::string("right ") + right + " left " + left;
    }
    // A few poses held one after the other, from `from`, each for 1 to 2 s.
    void poseSequence(const std::string& who, double from, const char* const* poses, size_t count, bool bothArms) {
        for (double at = from; at < duration_ - 0.5; at += rng_.range(10, 20) / 10.0) {
            const char* pose = poses[rng_.next() % count];
            const char* other = bothArms || rng_.chance(40) ? pose : "down";
            key(who, at, rng_.chance(50) ? arms(pose, other) : arms(other, pose));
        }
    }
    // Walks out along z to the side `side` from (x, z), from `start`; returns the time out.
    double walkOut(const std::string& who, int x, int z, int side, double start) {
        const int outX = side * offView(z);
        lanes_.push_back({z, std::min(x, outX), std::max(x, outX)});
        key(who, start, "face " + n(side * 90));
        key(who, start + 0.1, "pos " + n(x) + " " + n(z));
        const double out = start + 0.1 + std::abs(outX - x) / double(kWalkSpeed);
        key(who, out, "pos " + n(outX) + " " + n(z));
        return out;
    }
    // Someone else in the room: standing still, or walking in, clear of the rest.
    void bystander() {
        int x = 0, z = 0;
        const int height = rng_.chance(20) ? childHeight() : adultHeight();
        if (!spotSeeing(height, kNearest + 900, &x, &z)) return;
        const std::string who = person(height);
        taken_.push_back({x, z, 400});
        if (rng_.chance(50)) standStill(who, x, z, rng_.range(-40, 40));
        else key(who, walkIn(who, x, z, rng_.range(0, 30) / 10.0) + 0.6, "face 0");
    }

    // A chair (or an armchair) with a back in view from the first frame; a person walks
    // in and stands beside it, a hand on it, or behind it with both hands on its back.
    void chairBeside() {
        const int height = rng_.chance(15) ? childHeight() : adultHeight();
        anySensor(0, 0, height, kChairFarthest);
        static const char* const kinds[] = {"chair", "chair", "officechair", "armchair"};
        const std::string kind = rng_.pick(kinds);
        const int halfWidth = kind == "armchair" ? 480 : 300, halfDepth = kind == "armchair" ? 425 : 240;
        const int nearest = std::min(nearestSeeing(height, 1600), kChairFarthest);
        const int z = rng_.range(nearest, std::max(nearest, std::min(3400, farthest() - 500)));
        const int x = rng_.range(-halfView(z) / 3, halfView(z) / 3);
        const int yaw = rng_.range(-40, 40) + (rng_.chance(25) ? 180 : 0);
        if (yaw < 90 && rng_.chance(35)) {
            // Sits down on it: the hips a little in front of the seat's middle.
            line(kind + " seat_of_p1 at " + n(x) + " " + n(z) + " yaw " + n(yaw) + " color " + color(30, 200));
            const int seat = kind == "officechair" ? 480 : kind == "armchair" ? 430 : 450;
            const int into = kind == "armchair" ? 10 : 60;
            const double a = yaw * kDegToRad;
            const Spot hips{x + int(std::lround(std::sin(a) * into)), z - int(std::lround(std::cos(a) * into)), 0};
            const int reach = int(halfDepth + halfWidth * std::abs(std::sin(a))) + 350;
            sitDown(person(height), hips, yaw, seat, z - reach, {x, z, halfWidth + 150});
            if (rng_.chance(40)) bystander();
            return;
        }
        line(kind + " chair_near_p1 at " + n(x) + " " + n(z) + " yaw " + n(yaw) + " color " + color(30, 200));
        const bool behind = rng_.chance(35);
        const int side = rng_.chance(50) ? 1 : -1;  // where the person stands, seen from the sensor
        const int px = behind ? x + rng_.range(-80, 80) : x + side * (halfWidth + height * kShoulderHalf100 / 100 + rng_.range(0, 60));
        const int pz = behind ? z + halfDepth + rng_.range(230, 330) : z + rng_.range(-100, 100);
        // Behind the chair the walk passes its back: only its footprint is in the way.
        taken_.push_back({x, z, behind ? 100 : halfWidth + 130});
        const std::string who = person(height);
        const double ready = walkIn(who, px, pz, rng_.range(5, 25) / 10.0);
        taken_.push_back({px, pz, 400});
        taken_.push_back({x, z, halfWidth + 150});
        key(who, ready + 0.5, "face " + n(behind ? 0 : -side * rng_.range(0, 30)));
        // Facing the sensor, the person's own left is on the image's right (+x).
        const bool chairOnLeft = side < 0;
        const std::string touch = behind ? arms(kHandsOnBack, kHandsOnBack)
                                         : chairOnLeft ? arms("down", "25 0 20 0") : arms("25 0 20 0", "down");
        key(who, ready + 0.6, arms("down", "down"));
        key(who, ready + 1.4, touch);
        const double let = ready + 1.4 + rng_.range(15, 35) / 10.0;
        key(who, let, touch);
        const char* gesture = rng_.chance(50) ? "point" : "wave";
        key(who, let + 0.8, behind || chairOnLeft ? arms(gesture, behind ? "down" : "25 0 20 0")
                                                  : arms("25 0 20 0", gesture));
        if (rng_.chance(40)) bystander();
    }

    // Two (or three) people shoulder to shoulder, still from the first frame, after blank
    // frames; heights far apart; later a hand on the other's shoulder, a gesture.
    void stillPair() {
        anySensor(8);
        int x = 0, z = 0;
        const bool three = rng_.chance(30);
        const int a = rng_.chance(50) ? childHeight() : rng_.range(kMinPersonHeight, 1650), b = adultHeight();
        if (!spotSeeing(b, kNearest + 800, &x, &z)) return;
        const std::string first = person(a), second = person(b);
        const int gap = shoulderGap(a, b);
        standStill(first, x - gap / 2, z, rng_.range(-5, 25));
        standStill(second, x + gap - gap / 2, z + rng_.range(-60, 60), rng_.range(-25, 5));
        taken_.push_back({x, z, gap / 2 + 450});
        if (three) {
            const int c = rng_.range(kMinPersonHeight, kMaxPersonHeight), gap2 = shoulderGap(b, c);
            const std::string third = person(c);
            standStill(third, x + gap - gap / 2 + gap2, z + rng_.range(-60, 60), rng_.range(-25, 0));
            taken_.push_back({x + gap + gap2 / 2, z, gap2 / 2 + 450});
        }
        // first stands on the image's left: facing the sensor, the left hand is on second's side.
        if (rng_.chance(50)) {
            key(first, 2.0, "left down");
            key(first, 3.0, "left on " + second);
        }
        gesture(second, rng_.range(30, 50) / 10.0, rng_.chance(50) ? "point" : "wave", "down");
    }

    // Seated at a desk 0.7 to 1.2 m from the sensor, which stands on a monitor or a
    // laptop (then low and pitched up): typing, pointing, fists forward, leaning in.
    void deskNear() {
        const int height = rng_.chance(15) ? childHeight() : adultHeight();
        // Near enough to be at the desk, far enough that the view holds the head and the chest;
        // a child sits higher, the chest above the desk top.
        const int span = height * kSeatedHeadToChest100 / 100 + 2 * kHeadMargin;
        const int fits = int(span / (2 * std::tan(kHalfViewUp)));
        const int z = rng_.range(std::min(std::max(700, fits), 1100), 1200), top = rng_.range(680, 760);
        const int seat = rng_.range(400, 480) + std::max(0, 1500 - height) / 3;
        const bool laptop = rng_.chance(40);
        sensorHeight_ = (top + (laptop ? rng_.range(200, 300) : rng_.range(380, 520))) / 10 * 10;
        const int headTop = seat + 50 + height * 47 / 100;
        const int keep = pitchKeeping(headTop + kHeadMargin - sensorHeight_, z);
        // As far down as keeps the head in view (a little less), so that the chest is in it too.
        sensor(std::clamp(keep - rng_.range(0, 2), -30, 45));
        const int tableZ = std::max(250, z - rng_.range(450, 600));
        line("table desk at 0 " + n(tableZ) + " size " + n(rng_.range(1000, 1600)) + " " + n(top) + " " +
             n(rng_.range(600, 800)) + " color " + color(90, 200));
        if (!laptop) line("monitor screen at 0 -60 yaw 180 lift " + n(top) + " color 30 30 34");
        static const char* const seats[] = {"officechair", "chair", "armchair"};
        const std::string kind = rng_.pick(seats);
        const int chairZ = z + (kind == "armchair" ? 10 : 60);
        line(kind + " seat_of_p1 at 0 " + n(chairZ) + " seat " + n(seat) + " color " + color(20, 160));
        const std::string who = person(height);
        key(who, 0, "pos 0 " + n(z) + " face " + n(rng_.range(-15, 15)) + " sit " + n(seat));
        taken_.push_back({0, tableZ, 900});
        taken_.push_back({0, chairZ, 500});
        static const char* const poses[] = {kTyping, kTyping, "point", "front", kFists, "down"};
        poseSequence(who, rng_.range(5, 15) / 10.0, poses, std::size(poses), false);
        if (rng_.chance(50)) {
            const double at = rng_.range(20, 50) / 10.0;
            key(who, at, "lean 0");
            key(who, at + 0.8, "lean " + n(rng_.range(10, 22)));
            key(who, at + 2.0, "lean 0");
        }
    }

    // Standing 0.7 to 1.5 m away, the head at the top of the view and the hips out of it
    // (below it, or behind a counter when further away): fists towards the sensor, arms
    // out, raised, from the first frame or after walking in.
    void nearUpper() {
        const int height = rng_.chance(15) ? childHeight() : adultHeight();
        const int hips = height * 53 / 100;
        const int fits = int((height - hips) / (2 * std::tan(kHalfViewUp)));  // farther and the hips show
        const int margin = rng_.range(kHeadMargin, 160);
        // Nearer and the chest leaves the view.
        const int chest = int((height * kStandingHeadToChest100 / 100 + margin + kHeadMargin) / (2 * std::tan(kHalfViewUp)));
        const int nearest = std::clamp(chest, kNearest, 1100);
        const int z = rng_.range(nearest, std::min(1500, std::max(nearest, fits) + 400));
        const int pitch = rng_.range(-5, 12);
        sensorHeight_ = int(height + margin - z * std::tan(kHalfViewUp - pitch * kDegToRad)) / 10 * 10;
        sensorHeight_ = std::clamp(sensorHeight_, kMinSensorHeight, roomHeight_ - 300);
        sensor(pitch);
        if (z > fits)
            line("table counter_of_p1 at 0 " + n(z - 420) + " size " + n(rng_.range(1000, 1600)) + " " + n(hips + 60) +
                 " 500 color " + color(90, 200));
        const std::string who = person(height);
        const int x = rng_.range(-120, 120);
        static const char* const poses[] = {kFists, kFists, kArmsOut, "up", "psi", "point", "wave", "front"};
        if (rng_.chance(50)) {
            standStill(who, x, z, rng_.range(-15, 15));
            const char* first = poses[rng_.next() % std::size(poses)];
            key(who, 0, arms(first, first));
            poseSequence(who, rng_.range(10, 20) / 10.0, poses, std::size(poses), rng_.chance(60));
        } else {
            const double ready = walkIn(who, x, z, rng_.range(0, 10) / 10.0);
            key(who, ready + 0.5, "face 0");
            poseSequence(who, ready + 0.6, poses, std::size(poses), rng_.chance(60));
        }
        taken_.push_back({x, z, 500});
        taken_.push_back({0, z - 420, 800});
    }

    // A sofa or an armchair in view; someone seated on it from the start, or walking in,
    // sitting down and (sometimes) getting up and leaving again; another may stand by.
    void sofa() {
        anySensor();
        const bool armchair = rng_.chance(35);
        const int width = armchair ? rng_.range(800, 1000) : rng_.range(1500, 2200), depth = rng_.range(820, 950);
        const int seat = rng_.range(400, 460), yaw = rng_.range(-20, 20);
        const int z = rng_.range(2000, std::max(2100, std::min(3600, farthest() - 200)));
        const int x = rng_.range(-halfView(z) / 3, halfView(z) / 3);
        line(std::string(armchair ? "armchair" : "sofa") + " seat_of_p1 at " + n(x) + " " + n(z) + " yaw " + n(yaw) +
             " seat " + n(seat) + " size " + n(width) + " " + n(rng_.range(800, 950)) + " " + n(depth) + " color " +
             color(30, 200));
        // The seat's own frame: forward is where it faces, right its own right.
        const double a = yaw * kDegToRad;
        const double fx = std::sin(a), fz = -std::cos(a), rx = -std::cos(a), rz = -std::sin(a);
        const int along = armchair ? 0 : rng_.range(-width / 4, width / 4);
        const int back = depth / 2 - kSofaHipsFromBack;
        const int hx = x + int(std::lround(rx * along - fx * back)), hz = z + int(std::lround(rz * along - fz * back));
        const std::string who = person(rng_.chance(15) ? childHeight() : adultHeight());
        const int reach = int(depth / 2 + width / 2 * std::abs(std::sin(a))) + 350;  // the lane clears its front
        taken_.push_back({x, z, 200});
        if (rng_.chance(45)) {
            key(who, 0, "pos " + n(hx) + " " + n(hz) + " face " + n(yaw) + " sit " + n(seat));
            gesture(who, rng_.range(20, 40) / 10.0, rng_.chance(50) ? "point" : "wave", "down");
            taken_.push_back({x, z, width / 2 + 200});
        } else {
            sitDown(who, {hx, hz, 0}, yaw, seat, z - reach, {x, z, width / 2 + 200});
        }
        if (rng_.chance(50)) bystander();
    }

    // Walks in along the lane at laneZ in front of a seat, on to a step in front of it,
    // turns, sits down (the hips to `hips`) facing `yaw`, and sometimes gets up and leaves
    // again. `seatSpot` is what the seat takes, once the walk along the lane is placed.
    void sitDown(const std::string& who, Spot hips, int yaw, int seat, int laneZ, Spot seatSpot) {
        const double a = yaw * kDegToRad, fx = std::sin(a), fz = -std::cos(a);
        const int standX = hips.x + int(std::lround(fx * (hips.z - laneZ) / -fz));
        const int frontX = hips.x + int(std::lround(fx * kStepToSeat)), frontZ = hips.z + int(std::lround(fz * kStepToSeat));
        const std::string front = "pos " + n(frontX) + " " + n(frontZ), lane = "pos " + n(standX) + " " + n(laneZ);
        const double step = std::hypot(double(frontX - standX), double(frontZ - laneZ)) / kWalkSpeed;
        const double ready = walkIn(who, standX, laneZ, rng_.range(0, 15) / 10.0) + step;
        key(who, ready, front);
        key(who, ready + 0.6, "face " + n(yaw) + " stand");
        key(who, ready + 0.7, front);
        key(who, ready + 1.9, "pos " + n(hips.x) + " " + n(hips.z) + " sit " + n(seat));
        const double up = ready + 1.9 + rng_.range(15, 30) / 10.0;
        if (up + 2.5 < duration_ && rng_.chance(60)) {
            key(who, up, "sit " + n(seat));
            key(who, up + 1.2, front + " stand");
            key(who, up + 1.2 + step, lane);
            walkOut(who, standX, laneZ, rng_.chance(50) ? 1 : -1, up + 1.3 + step);
        }
        taken_.push_back(seatSpot);
        taken_.push_back({standX, laneZ, 400});
    }

    // A person in view (from the first frame, or walking in) walks out of it to the
    // nearer side and comes back after a while. The room is wide enough that the way out
    // leaves the view, and the place near enough that both walks fit in the scene.
    void reEnter() {
        roomWidth_ = std::max(roomWidth_, kWideRoom);
        anySensor();
        const int height = rng_.chance(15) ? childHeight() : adultHeight();
        const int nearest = nearestSeeing(height, kNearest + 500);
        farthestSpot_ = std::max(nearest + 100, kReEnterFarthest);
        int x = 0, z = 0;
        const bool placed = spotSeeing(height, kNearest + 500, &x, &z);
        farthestSpot_ = 0;
        if (!placed) return;
        const std::string who = person(height);
        const int away = x < 0 ? -1 : 1, outX = away * offView(z);
        const double walk = std::abs(outX - x) / double(kWalkSpeed) + 0.1;
        double ready = 0;
        if (3 * walk + 1.6 > duration_ || rng_.chance(50)) {  // three walks must fit
            standStill(who, x, z, rng_.range(-20, 20));
        } else {
            ready = rng_.range(0, 5) / 10.0 + walk;
            key(who, ready - walk, "pos " + n(outX) + " " + n(z) + " face " + n(-away * 90));
            key(who, ready, "pos " + n(x) + " " + n(z));
            key(who, ready + 0.5, "face 0");
        }
        if (rng_.chance(50)) gesture(who, ready + 0.6, "wave", "down");
        const double spare = duration_ - ready - 2 * walk - 1.0;  // what the stays may take
        const double gone = std::clamp(rng_.range(5, 20) / 10.0, 0.3, std::max(0.3, spare / 2));
        const double stand = ready + std::clamp(spare - gone, 0.5, 2.5);
        const double out = walkOut(who, x, z, away, stand);
        const double again = out + gone;
        key(who, again, "pos " + n(outX) + " " + n(z) + " face " + n(-away * 90));
        key(who, again + walk - 0.1, "pos " + n(x) + " " + n(z));
        key(who, again + walk + 0.4, "face 0");
        taken_.push_back({x, z, 400});
        if (rng_.chance(50)) bystander();
    }

    // Turning round on the spot: to the back and on round, or to the side and back, with
    // an arm held out or pointing on the way.
    void turning() {
        anySensor();
        const int people = rng_.chance(30) ? 2 : 1;
        for (int i = 0; i < people; ++i) {
            int x = 0, z = 0;
            const int height = rng_.chance(15) ? childHeight() : adultHeight();
            if (!spotSeeing(height, kNearest + 600, &x, &z)) return;
            const std::string who = person(height);
            taken_.push_back({x, z, 400});
            double ready = 0;
            if (rng_.chance(50)) standStill(who, x, z, 0);
            else ready = walkIn(who, x, z, rng_.range(0, 15) / 10.0) + 0.6;
            key(who, ready, "face 0");
            const double turn = rng_.range(15, 30) / 10.0;
            const int way = rng_.chance(50) ? 1 : -1;
            if (rng_.chance(60)) {
                key(who, ready + 0.5 + turn, "face " + n(way * 180));
                key(who, ready + 1.0 + turn, "face " + n(way * 180));
                key(who, ready + 1.0 + 2 * turn, "face " + n(way * (rng_.chance(50) ? 360 : 0)));
            } else {
                key(who, ready + 0.5 + turn / 2, "face " + n(way * 90));
                key(who, ready + 1.5 + turn / 2, "face " + n(way * 90));
                key(who, ready + 1.5 + turn, "face 0");
            }
            if (rng_.chance(60)) {
                const char* arm = rng_.chance(50) ? "point" : kArmsOut;
                key(who, ready + 0.3, arms("down", "down"));
                key(who, ready + 0.9, rng_.chance(50) ? arms(arm, "down") : arms("down", arm));
            }
        }
    }

    // A child beside an adult, touching, or in front of them, partly hiding them; the
    // adult's hand on the child's shoulder; gestures.
    void childAdult() {
        anySensor();
        int x = 0, z = 0;
        const int c = childHeight(), a = rng_.range(1750, kMaxPersonHeight);
        if (!spotSeeing(a, kNearest + 900, &x, &z)) return;
        const std::string child = person(c), adult = person(a);
        const bool inFront = rng_.chance(40);
        const int gap = shoulderGap(a, c);
        const int cx = inFront ? x + rng_.range(-150, 150) : x + gap / 2, cz = inFront ? z - rng_.range(420, 520) : z;
        const int ax = inFront ? x : x - gap + gap / 2;
        standStill(child, cx, cz, rng_.range(-20, 20));
        // The adult's walk ends shoulder to shoulder with the child, or passes behind.
        taken_.push_back({cx, cz, inFront ? 60 : 250});
        if (rng_.chance(60)) standStill(adult, ax, z, rng_.range(-10, 25));
        else key(adult, walkIn(adult, ax, z, rng_.range(0, 10) / 10.0) + 0.5, "face 0");
        taken_.push_back({x, z, gap / 2 + 450});
        // The adult stands to the child's image left (or behind): the adult's own left is nearer.
        key(adult, 3.0, "left down");
        key(adult, 3.8, "left on " + child);
        gesture(child, rng_.range(20, 45) / 10.0, rng_.chance(50) ? "wave" : "point", "down");
        if (rng_.chance(30)) bystander();
    }

    // Coat stands with coats and a hat, lamps and plants in view from the first frame
    // (person-like outlines that never move); someone may walk in later and stand by.
    void stillObjects() {
        roomWidth_ = std::max(roomWidth_, kWideRoom);  // nobody waits at a door in view
        anySensor();
        const int count = rng_.range(2, 3);
        for (int i = 0; i < count; ++i) {
            static const char* const kinds[] = {"coatstand", "coatstand", "lamp", "plant"};
            const std::string kind = rng_.pick(kinds);
            int x = 0, z = 0;
            bool placed = false;
            for (int attempt = 0; attempt < 40 && !placed; ++attempt) {
                z = rng_.range(1500, std::max(1600, std::min(4000, roomDepth_ - 500)));
                x = rng_.range(-halfView(z) * 3 / 4, halfView(z) * 3 / 4);
                placed = free(x, z, 450);
            }
            if (!placed) continue;
            taken_.push_back({x, z, 450});
            const std::string at = " at " + n(x) + " " + n(z);
            const std::string name = kind + "_still_" + n(i + 1);
            if (kind == "coatstand")
                line("coatstand " + name + at + " height " + n(rng_.range(1650, 1950)) + " coats " + n(rng_.range(1, 3)) +
                     (rng_.chance(75) ? " hat" : "") + " color " + color(40, 160));
            else if (kind == "lamp")
                line("lamp " + name + at + " height " + n(rng_.range(1400, 1850)) + " color " + color(150, 240));
            else
                line("plant " + name + at + " size " + n(rng_.range(500, 800)) + " " + n(rng_.range(900, 1800)) +
                     " color " + color(30, 140));
        }
        if (!rng_.chance(60)) return;
        int x = 0, z = 0;
        const int height = rng_.chance(15) ? childHeight() : adultHeight();
        if (!spotSeeing(height, kNearest + 800, &x, &z)) return;
        if (!laneClear(z, offView(z), x) && !laneClear(z, -offView(z), x)) return;  // nobody there from the start
        const std::string who = person(height);
        const double ready = walkIn(who, x, z, rng_.range(10, 40) / 10.0);
        key(who, ready + 0.5, "face " + n(rng_.range(-20, 20)));
        taken_.push_back({x, z, 400});
        gesture(who, ready + 0.8, rng_.chance(50) ? "point" : "wave", "down");
    }

    // A person carries a box in, puts it down and walks out of the view, leaving the box
    // standing in front of the known room; another may stand by.
    void carryLeft() {
        roomWidth_ = std::max(roomWidth_, kWideRoom);
        anySensor(0, kCarryFloorSeen);
        const int height = rng_.chance(15) ? childHeight() : adultHeight();
        const int nearest = std::max(nearestSeeing(height, kNearest + 800), floorSeenFrom() + kBoxBeforeCarrier);
        farthestSpot_ = std::max(nearest + 100, kCarryFarthest);
        int x = 0, z = 0;
        const bool placed = standingSpot(nearest, &x, &z);
        farthestSpot_ = 0;
        if (!placed) return;
        const int w = rng_.range(300, 600), h = rng_.range(250, 600), d = rng_.range(250, 450);
        // Put down in front of the carrier; written where it ends, clear of the walks.
        line("box parcel at " + n(x) + " " + n(z - kBoxBeforeCarrier) + " size " + n(w) + " " + n(h) + " " + n(d) +
             " color " + color(60, 220));
        const std::string who = person(height);
        // In through the door nearer to the place and out through it again.
        const int side = x < 0 ? -1 : 1, door = side * offView(z);
        const double start = rng_.range(0, 5) / 10.0, arrive = start + std::abs(x - door) / double(kWalkSpeed);
        key(who, start, "pos " + n(door) + " " + n(z) + " face " + n(-side * 90));
        key(who, arrive, "pos " + n(x) + " " + n(z));
        const double put = std::max(arrive + 0.3, std::min(arrive + 1.0, duration_ - 3.0));
        key(who, put, "face " + n(rng_.range(-30, 30)));
        line("carry " + who + " parcel from 0 until " + t(std::max(put + 0.5, kMinCarrySeconds + 0.2)));
        walkOut(who, x, z, side, std::max(put, kMinCarrySeconds) + 1.2);
        taken_.push_back({x, z - kBoxBeforeCarrier, 350});
        taken_.push_back({x, z, 350});
        if (rng_.chance(40)) bystander();
    }

    void furniture() {
        static const char* const kinds[] = {"chair", "officechair", "table", "coatstand", "lamp",
                                            "plant", "box",         "sofa",  "armchair"};
        const int count = rng_.range(1, 4);
        sightLines_ = true;
        for (int i = 0; i < count; ++i) piece(i == 0, kinds, std::size(kinds));
    }

    Theme theme_ = Theme::ChairBeside;
    KeyBook keys_;
};

}  // namespace

std::string seriesTwoSceneText(uint32_t seed, double durationSeconds) {
    return SeriesTwoWriter(seed, durationSeconds).write();
}

}  // namespace random_scene
}  // namespace scenes
