// The first series of random scenes (seeds below kSeriesTwoFirstSeed): the families
// the tracker was first measured on. Every draw here must stay as it is, so that a seed
// gives the same scene for as long as its figures are compared.
#include "RandomScene.h"

#include "RandomSceneWriter.h"
#include "Scene.h"

#include <algorithm>
#include <cmath>

namespace scenes {

namespace {

using namespace random_scene;

// What the scene is about; it names the family.
enum class Theme { Standing, WalkIn, Pointing, Waving, ArmsRaised, Psi, Touching, Behind, Desk, Carry, Furniture };
// The names are indexed by the enum's value, so both lists must keep the same order and length.
const char* familyOf(Theme t) {
    static const char* const names[] = {"standing", "walk-in", "pointing", "waving", "arms-raised", "psi",
                                        "touching", "behind", "desk", "carry", "furniture"};
    return names[int(t)];
}

// Writes one scene's text. All steps draw from the same generator, so adding, dropping or
// reordering a draw changes everything drawn after it, even where the drawn value is not used.
// Spots, lanes and heights gathered on the way are kept in the base class's members.
class SeriesOneWriter : public SceneWriter {
public:
    using SceneWriter::SceneWriter;

    std::string write() {
        // Furniture must stay the last enumerator, as it is the upper end of the range. The theme
        // is drawn first because the title, sensor and people depend on it.
        theme_ = Theme(rng_.range(0, int(Theme::Furniture)));
        header();
        // The total is drawn before the theme's people are placed. Standing draws its own count
        // and may exceed it, in which case no extras follow.
        const int people = theme_ == Theme::Furniture ? rng_.range(0, 1)
                           : theme_ == Theme::Touching ? rng_.range(2, kMaxDrawnPersons)
                                                       : rng_.range(1, kMaxDrawnPersons);
        themePeople();
        // The loop counts attempts, not successes: an extra who finds no spot is not tried again,
        // so the scene may hold fewer people.
        for (int i = persons_; i < people; ++i) extraPerson();
        furniture();
        return out_.str();
    }

private:
    void header() {
        title(familyOf(theme_));
        drawRoom();
        // Rounds down to whole tens, 1234 to 1230. A desk scene draws a second height over this
        // one, but the first draw still moves the generator on.
        sensorHeight_ = rng_.range(kMinSensorHeight, kMaxSensorHeight) / 10 * 10;
        if (theme_ == Theme::Desk) sensorHeight_ = rng_.range(1100, 1250) / 10 * 10;
        // A low sensor pitched far down sees nothing but the floor.
        const int maxPitch = std::clamp(4 + (sensorHeight_ - kMinSensorHeight) * 16 / 600, 4, kMaxPitch);
        // The limit grows with height: 4 at the lowest sensor, 4 + 300 * 16 / 600 = 12 at 300
        // above it, and never over kMaxPitch.
        const int pitch = rng_.range(0, theme_ == Theme::Desk ? kMaxDeskPitch : maxPitch);
        const int blank = rng_.chance(40) ? 0 : rng_.range(1, kMaxBlankFrames);
        const bool mirror = rng_.chance(25);
        sensorLine(pitch, blank, mirror);
        roomLine();
    }

    // The first person (or two) do what the theme says.
    void themePeople() {
        int x = 0, z = 0;
        // When no spot is found a case adds no person and the scene goes on; the extras may still
        // fill it.
        switch (theme_) {
            case Theme::Standing: {
                const int count = rng_.range(1, kMaxDrawnPersons);
                for (int i = 0; i < count; ++i) {
                    if (!standingSpot(kNearest + 300, &x, &z)) break;
                    const std::string who = person();
                    standStill(who, x, z, rng_.chance(20) ? 180 : rng_.range(-30, 30));
                    // The spot is recorded at once, before the next one is looked for.
                    taken_.push_back({x, z, 400});
                }
                break;
            }
            case Theme::WalkIn:
            case Theme::Pointing:
            case Theme::Waving:
            case Theme::Psi:
            case Theme::Behind: {
                if (!standingSpot(kNearest + 300, &x, &z)) break;
                const std::string who = person();
                // WalkIn short-circuits the chance, so that theme makes no draw here while the
                // others make one.
                const bool walk = theme_ == Theme::WalkIn || rng_.chance(50);
                double ready = 0;
                // ready stays 0 for someone already standing. For a walker with ready at 3.0 the
                // turn is keyed at 3.6 and the gesture at 4.0, after the walk.
                if (walk) ready = walkIn(who, x, z, rng_.range(0, 20) / 10.0);
                else standStill(who, x, z, 0);
                const int face = theme_ == Theme::Behind ? 180 : rng_.range(-25, 25);
                line("key " + who + " " + t(ready + 0.6) + " face " + n(face));
                taken_.push_back({x, z, 400});
                // The last choice, "front", is what WalkIn gets. Only Behind makes a draw here.
                const char* arm = theme_ == Theme::Pointing ? "point" : theme_ == Theme::Waving ? "wave"
                                  : theme_ == Theme::Psi ? "psi" : theme_ == Theme::Behind ? (rng_.chance(50) ? "point" : "down")
                                                                                          : "front";
                const bool both = theme_ == Theme::Psi;
                gesture(who, ready + 1.0, arm, both ? arm : "down");
                break;
            }
            case Theme::ArmsRaised: {
                if (!standingSpot(kNearest + 500, &x, &z)) break;
                const std::string who = person();
                // The second chance is drawn only if the first fails, so psi and wave share what
                // "up" leaves.
                const char* arms = rng_.chance(50) ? "up" : rng_.chance(50) ? "psi" : "wave";
                // The arms are keyed at time 0, before the walk, so the person comes in with them
                // already raised. A wave uses the right arm alone.
                line("key " + who + " 0 right " + arms + " left " + (std::string(arms) == "wave" ? "down" : arms));
                const double ready = walkIn(who, x, z, 0);
                line("key " + who + " " + t(ready + 0.6) + " face 0");
                taken_.push_back({x, z, 400});
                break;
            }
            case Theme::Touching: touching(); break;
            case Theme::Desk: desk(); break;
            case Theme::Carry: carry(); break;
            case Theme::Furniture: break;
        }
    }

    // Two people shoulder to shoulder; sometimes one rests a hand on the other's shoulder.
    void touching() {
        int x = 0, z = 0;
        if (!standingSpot(kNearest + 600, &x, &z)) return;
        const std::string a = person(), b = person();
        // Shoulder room is 0.14 of each height: 1800 and 1700 give about 252 + 238 = 490, plus up
        // to 40. Indexes 0 and 1 are this pair only because the theme's people are made before any
        // extras.
        const int gap = int(0.14 * heights_[0] + 0.14 * heights_[1]) + rng_.range(0, 40);
        standStill(a, x - gap / 2, z, 0);
        // gap - gap / 2 keeps the full distance when gap is odd: 505 splits into 252 and 253.
        standStill(b, x + gap - gap / 2, z + rng_.range(-80, 80), 0);
        taken_.push_back({x, z, gap / 2 + 400});
        // a stands on the image's left (-x): facing the sensor, their left hand is on b's side.
        if (rng_.chance(60)) line("key " + a + " 1.5 left down");
        if (rng_.chance(60)) line("key " + a + " 2.5 left on " + b);
        gesture(b, rng_.range(20, 50) / 10.0, rng_.chance(50) ? "point" : "wave", "down");
    }

    // A person seated at a desk in front of the sensor, which stands on the monitor.
    void desk() {
        const int z = rng_.range(900, 1400);
        // The table lies between sensor and sitter: z 1200 puts its middle at 500, so with a depth
        // of 700 it spans 150 to 850.
        const int tableZ = z / 2 - 100;
        const int tableDepth = 700;
        // The table top is derived from the sensor's height, so the monitor standing on it ends up
        // below the sensor at whatever height was drawn.
        const int top = sensorHeight_ - kMonitorBelowSensor;
        line("table desk at 0 " + n(tableZ) + " size 1400 " + n(top) + " " + n(tableDepth) + " color " + color(90, 200));
        line("monitor screen at 0 -60 yaw 180 lift " + n(top) + " color 30 30 34");
        const int seat = rng_.range(420, 480);
        const int chairZ = z + 60;
        const char* kind = rng_.chance(50) ? "officechair" : "chair";
        line(std::string(kind) + " seat_of_p1 at 0 " + n(chairZ) + " seat " + n(seat) + " color " + color(20, 160));
        const std::string who = person();
        // The sitter uses the same seat height as the chair, so body and chair agree.
        line("key " + who + " 0 pos 0 " + n(z) + " face 0 sit " + n(seat));
        // 800 covers the whole table: its half diagonal, from 700 and 350, is about 783.
        taken_.push_back({0, tableZ, 800});
        taken_.push_back({0, chairZ, 450});
        const char* arm = rng_.chance(60) ? "point" : "front";
        gesture(who, rng_.range(10, 30) / 10.0, arm, "down");
    }

    // A person carries a box in, puts it down and walks out again.
    void carry() {
        int x = 0, z = 0;
        if (!standingSpot(kNearest + 800, &x, &z)) return;
        const int w = rng_.range(300, 500), h = rng_.range(250, 450), d = rng_.range(250, 400);
        line("box parcel at " + n(x) + " " + n(z) + " size " + n(w) + " " + n(h) + " " + n(d) + " color " + color(120, 210));
        const std::string who = person();
        // The carrier stops 450 nearer to the sensor than the box's place, leaving room to set it
        // down in front of them.
        const double arrive = walkIn(who, x, z - 450, 0);
        // Normally one second after arriving, earlier if the scene is about to end, but at least
        // 0.3 after arriving. With a duration of 10, arriving at 4 gives 5.0 and arriving at 8
        // gives 8.3.
        const double put = std::max(arrive + 0.3, std::min(arrive + 1.0, duration_ - 2.5));
        line("key " + who + " " + t(put) + " face 0");
        line("carry " + who + " parcel from 0 until " + t(std::max(put + 0.5, kMinCarrySeconds + 0.2)));
        const int side = rng_.chance(50) ? 1 : -1;
        // Leaving comes at least 0.7 after the carry ends, whichever of put and kMinCarrySeconds
        // is larger, so the person does not walk off with the box.
        const double leave = std::max(put, kMinCarrySeconds) + 1.2;
        // The standing position is given again at the moment of leaving, so the way out starts
        // from there and then.
        line("key " + who + " " + t(leave) + " pos " + n(x) + " " + n(z - 450) + " face " + n(side * 90));
        line("key " + who + " " + t(leave + 0.1) + " face " + n(side * 90));
        const int outX = side * offView(z - 450);
        // side can be either sign, so the ends are sorted to keep the lane's lower x first.
        lanes_.push_back({z - 450, std::min(x, outX), std::max(x, outX)});
        // Walking time is distance over speed; the cast keeps the fraction that integer division
        // would drop.
        line("key " + who + " " + t(leave + std::abs(outX - x) / double(kWalkSpeed)) + " pos " + n(outX) + " " + n(z - 450));
        // Both the box and the place in front of it, where the carrier stood, are recorded as
        // taken.
        taken_.push_back({x, z, 350});
        taken_.push_back({x, z - 450, 350});
    }

    // Others: standing around, walking in, or seen from behind.
    void extraPerson() {
        int x = 0, z = 0;
        if (!standingSpot(kNearest + 500, &x, &z)) return;
        const std::string who = person(rng_.chance(15));
        taken_.push_back({x, z, 400});
        // The range includes both ends, so default is case 3: someone standing who also makes a
        // gesture.
        switch (rng_.range(0, 3)) {
            case 0: standStill(who, x, z, rng_.range(-40, 40)); break;
            case 1: standStill(who, x, z, 180); break;
            case 2: {
                const double ready = walkIn(who, x, z, rng_.range(0, 40) / 10.0);
                line("key " + who + " " + t(ready + 0.6) + " face 0");
                break;
            }
            default:
                standStill(who, x, z, rng_.range(-20, 20));
                gesture(who, rng_.range(10, 50) / 10.0, rng_.chance(50) ? "wave" : "point", "down");
        }
    }

    void furniture() {
        static const char* const kinds[] = {"chair", "officechair", "table", "coatstand", "lamp", "plant", "box"};
        // A furniture scene has at least 3 pieces, as it may have no people at all; the others
        // have 1 to 6.
        const int count = rng_.range(theme_ == Theme::Furniture ? 3 : 1, 6);
        for (int i = 0; i < count; ++i) piece(i < 2 || theme_ == Theme::Furniture, kinds, std::size(kinds));
    }

    Theme theme_ = Theme::Standing;
};

}  // namespace

// Each call makes a new writer, so nothing carries over from one scene to the next. The seed alone
// picks the series, and a seed equal to kSeriesTwoFirstSeed already belongs to the second.
std::string randomSceneText(uint32_t seed, double durationSeconds) {
    if (seed >= kSeriesTwoFirstSeed) return random_scene::seriesTwoSceneText(seed, durationSeconds);
    return SeriesOneWriter(seed, durationSeconds).write();
}

}  // namespace scenes
