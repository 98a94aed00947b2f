/*
 * Turns a stream of depth frames into users with ids, events, joints and a label image.
 * processFrame reduces a frame to cells, separates floor and foreground, and lets segments and
 * tracks decide which cells belong to whom; advanceUser then fits a skeleton for each user who is
 * calibrating, tracked or watched for a pose. A user's state sits in an array indexed by id and
 * counts only while tracks holds a track for that id. The work is done unmirrored, and results are
 * mirrored on the way out. Labels are built on request, and restart replaces the whole Impl but
 * keeps settings and undrained events.
 */
#include "usertracker/Tracker.h"

#include <algorithm>
#include <cmath>

#include "BackgroundModel.h"
#include "CalibrationCriterion.h"
#include "DepthCells.h"
#include "FloorPlane.h"
#include "Foreground.h"
#include "Mirror.h"
#include "PsiPose.h"
#include "Segmentation.h"
#include "SkeletonFit.h"
#include "UserState.h"
#include "UserStateMachine.h"
#include "UserTracks.h"
#include "VecMath.h"

namespace usertracker {
namespace {

// One frame at 30 frames per second, used as the time step whenever the timestamps give none.
constexpr uint64_t kFrameUs = 33333;
constexpr uint64_t kMaxFrameGapUs = 1000000;
constexpr int kFloorRefitFrames = 150;
// Counted in frames that hold data, unlike kFloorRefitFrames, which counts blank ones too.
constexpr int kFloorSearchFrames = 10;
constexpr float kHeightRefinement = 0.05f;  // per measurable frame, after calibration
constexpr float kTypicalHeightMm = 1700.0f;  // a body's height before anything is measured
constexpr size_t kEventQueueRoom = 256;  // events of several frames of every user, undrained

CameraModel sanitized(CameraModel c) {
    const CameraModel defaults;
    // Width and height are replaced together, so one bad value cannot leave a mixed image shape
    // such as a default width with the caller's height.
    if (c.width < 2 || c.width > 4096 || c.height < 2 || c.height > 4096) {
        c.width = defaults.width;
        c.height = defaults.height;
    }
    // Written as a negated range so that NaN, for which every comparison is false, also falls back
    // to the default.
    if (!(c.fovH > 0.01 && c.fovH < 3.0)) c.fovH = defaults.fovH;
    if (!(c.fovV > 0.01 && c.fovV < 3.0)) c.fovV = defaults.fovV;
    if (c.maxDepth == 0) c.maxDepth = defaults.maxDepth;
    return c;
}

// NaN and infinities become 0 (no smoothing); finite values are clamped, so 1.7 becomes 1 and -1
// becomes 0. Without the finite test NaN would pass through std::clamp into the filters' cut-off.
float clampSmoothing(float factor) { return std::isfinite(factor) ? std::clamp(factor, 0.0f, 1.0f) : 0.0f; }

}  // namespace

struct Tracker::Impl {
    explicit Impl(const CameraModel& cam, const TrackerConfig& cfg)
        : camera(sanitized(cam)),
          config(cfg),
          cells(camera),
          floor(cells.count()),
          background(cells.count()),
          segments(cells.count()),
          tracks(cells.count(), cells.width()),
          fitter(cells),
          foreground(cells.count(), 0),
          personsPlace(cells.count(), 0),
          owned(cells.count(), 0),
          floorExcluded(cells.count(), 0),
          labels(static_cast<size_t>(camera.width) * camera.height, 0),
          machine(events) {
        config.smoothing = clampSmoothing(config.smoothing);
        events.reserve(kEventQueueRoom);
        for (UserState& u : users) configureFilters(u);
    }

    void processFrame(const uint16_t* depth, uint64_t timestampUs);
    void applyTrackChanges(const TrackChanges& changes);
    void advanceUser(UserId id, int track, float dtSeconds);
    TrackerEvent::Status calibrationVerdict(const UserState& u, float* height) const;
    void refineHeight(UserState& u);
    void advancePoseDetection(UserId id, UserState& u);
    void loseAll();
    void updateOutput(UserState& u, float dtSeconds);
    const uint16_t* currentLabels() const;
    void configureFilters(UserState& u) const;
    // A fresh UserState has lost the filter settings, so they must be configured again before
    // updateOutput uses them.
    void resetUser(UserId id) {
        users[id] = UserState{};
        configureFilters(users[id]);
    }
    void raise(TrackerEvent::Kind kind, UserId id) {
        TrackerEvent e;
        e.kind = kind;
        e.user = id;
        events.push_back(e);
    }
    // The one gate from a caller's id to a state: the range test comes first so that no lookup is
    // made with a bad id, and an id without a track gives null even though its array slot exists.
    UserState* state(UserId id) {
        return id >= 1 && id <= kMaxUsers && tracks.trackOfUser(id) >= 0 ? &users[id] : nullptr;
    }
    const UserState* state(UserId id) const {
        return id >= 1 && id <= kMaxUsers && tracks.trackOfUser(id) >= 0 ? &users[id] : nullptr;
    }

    // Members are constructed in the order declared here, whatever the initializer list says.
    // camera must precede cells, cells must precede everything sized by its count, and events must
    // precede machine, which is built on it.
    CameraModel camera;
    TrackerConfig config;
    DepthCells cells;
    FloorPlane floor;
    BackgroundModel background;
    Segmentation segments;
    UserTracks tracks;
    SkeletonFitter fitter;
    std::vector<uint8_t> foreground, personsPlace, owned, floorExcluded;
    mutable std::vector<uint16_t> labels;
    // Starts true with labels all zero, so asking before the first frame gives an image without
    // users.
    mutable bool labelsCurrent = true;
    // Indexed by the id itself; ids start at 1, so slot 0 belongs to no user.
    std::array<UserState, kMaxUsers + 1> users;
    std::vector<TrackerEvent> events;
    UserStateMachine machine;
    uint64_t frames = 0, framesWithData = 0;
    uint64_t clockUs = 0, lastTimestampUs = 0;
    bool mirrored = false;       // the frames to come are mirrored
    bool frameMirrored = false;  // the last frame was: its results go out mirrored
};

void Tracker::Impl::configureFilters(UserState& u) const {
    // 0 leaves joints raw; towards 1 the resting cut-off falls from 3 Hz to 0.3 Hz.
    const float minCutoff = 3.0f * std::pow(0.1f, config.smoothing);
    // A factor of 0.5 gives 3 * 0.1^0.5, about 0.95 Hz. At exactly 0 updateOutput bypasses the
    // filters, so the 3 Hz end is approached but not applied.
    for (OneEuroFilter& f : u.filters) f.configure(minCutoff, 0.01f);
}

void Tracker::Impl::processFrame(const uint16_t* depth, uint64_t timestampUs) {
    // A null frame changes nothing: the clock, the frame count and the last results all stay.
    if (depth == nullptr) return;
    // An internal clock that only moves forward, whatever the stream's timestamps do.
    uint64_t dt = kFrameUs;
    // Timestamps 100000, 140000, 20000 give steps of 33333, 40000 and 33333: the first frame and a
    // step backwards or a repeat take the nominal frame time. A gap of five seconds counts as one.
    // The clock itself stays at 0 on the first frame, so here it reads 0, 40000, 73333.
    if (frames > 0 && timestampUs > lastTimestampUs) dt = std::min(timestampUs - lastTimestampUs, kMaxFrameGapUs);
    if (frames > 0) clockUs += dt;
    lastTimestampUs = timestampUs;

    // The pipeline runs on the cells, unmirrored; the frame itself is not kept.
    frameMirrored = mirrored;
    cells.update(depth, mirrored);
    // Fetched before tracks.update runs, so these are still the last frame's labels, matching the
    // previous depths given to the segmentation.
    const uint8_t* previous = tracks.labels();
    // Blank frames (a sensor starting) do not count: the floor is looked for at once when data comes.
    if (cells.validCount() > 0) ++framesWithData;
    // While no floor is known it is tried on the 1st, 11th, 21st frame with data. Apart from that
    // a fit runs on every 150th frame, counted from frame 0, whether or not a floor is known.
    const bool searching = !floor.known() && cells.validCount() > 0 && (framesWithData - 1) % kFloorSearchFrames == 0;
    if (searching || frames % kFloorRefitFrames == 0) {
        // Last frame's people are not floor; furniture not learned yet may hold it.
        for (int i = 0; i < cells.count(); ++i) floorExcluded[i] = owned[i] == kPersonCell;
        floor.fit(cells, floorExcluded.data());
    }
    classifyForeground(cells, floor, background, foreground.data(), personsPlace.data());
    segments.run(cells, foreground.data(), personsPlace.data(), previous, cells.previousDepths());
    TrackChanges changes;
    tracks.update(cells, segments, floor, clockUs, changes);
    // owned is refreshed only here. The floor fit above needs the last frame's owners, while the
    // background update below needs this frame's, so neither may move across this line.
    tracks.personCells(owned.data());
    background.update(cells, owned.data());

    // Must come before the users are advanced: a new user's slot has to be reset first, or it
    // would start from whatever the id's last holder left there.
    applyTrackChanges(changes);
    const float dtSeconds = static_cast<float>(dt) * 1e-6f;
    for (UserId id = 1; id <= kMaxUsers; ++id) {
        const int t = tracks.trackOfUser(id);
        if (t >= 0) advanceUser(id, t, dtSeconds);
    }
    // Only marks the image stale. A pointer obtained earlier from labels() keeps showing the old
    // image until labels() is called again.
    labelsCurrent = false;
    ++frames;
}

void Tracker::Impl::applyTrackChanges(const TrackChanges& changes) {
    // Losses go before arrivals. If one id appeared in both lists, its LostUser would precede its
    // NewUser, and the newcomer would end with a fresh state. machine.lose needs the old state, so
    // the reset comes last.
    for (int k = 0; k < changes.lostCount; ++k) {
        const UserId id = changes.lostUsers[k];
        machine.lose(id, users[id]);
        raise(TrackerEvent::Kind::LostUser, id);
        resetUser(id);
    }
    for (int k = 0; k < changes.newCount; ++k) {
        const UserId id = changes.newUsers[k];
        resetUser(id);
        raise(TrackerEvent::Kind::NewUser, id);
    }
}

// Leaves the user states as they are; restart, which calls this, discards the whole Impl right
// afterwards.
void Tracker::Impl::loseAll() {
    for (UserId id = 1; id <= kMaxUsers; ++id) {
        if (tracks.trackOfUser(id) < 0) continue;
        machine.lose(id, users[id]);
        raise(TrackerEvent::Kind::LostUser, id);
    }
}

void Tracker::Impl::advanceUser(UserId id, int track, float dtSeconds) {
    UserState& u = users[id];
    // Comes before the test below, so a calibration that begins here already gets a fit from this
    // frame.
    machine.startRequestedCalibration(id, u);
    // The skeleton fit is skipped for users nobody asks anything of; they still have an id, a
    // centre of mass and labels.
    if (!u.calibrating() && !u.tracking() && !u.poseDetecting()) return;
    int count = 0;
    const int* members = tracks.cellsOf(track, &count);
    const float seen = u.fit.valid ? standingHeight(u.fit.view) : 0.0f;
    // Before calibration the measures follow the height seen in the last valid fit, or 1700 mm
    // when there is none. After it they come from u.body, which refineHeight adjusts slowly.
    const BodyMeasures body = u.calibrated() ? u.body : BodyMeasures::fromHeight(seen > 0 ? seen : kTypicalHeightMm);
    // The facing is updated from the last fit's feet and trunk because the new fit needs the
    // direction as input. Without a valid fit, empty evidence is passed and the track's velocity
    // remains.
    u.facing.update(tracks.track(track).velocity, dtSeconds, u.fit.valid ? u.fit.feet : FeetEvidence{},
                    u.fit.valid ? u.fit.trunk : TrunkView{});
    // u.fit is both the previous fit and the output, so the fitter must take what it needs from
    // the old one before writing the new.
    fitter.fit(cells, members, count, floor, body, u.facing.direction(), u.fit.valid ? &u.fit : nullptr, u.fit);
    // frames is raised only at the end of processFrame, so the +1 makes this equal to the count
    // that startTracking passes to the machine after this frame.
    u.fitFrame = frames + 1;
    if (u.calibrating()) {
        float height = 0;
        const TrackerEvent::Status verdict = calibrationVerdict(u, &height);
        machine.calibrationFrame(id, u, verdict, height);
    }
    if (u.poseDetecting()) advancePoseDetection(id, u);
    // The state is asked again after the calibration and pose steps, so a change they make takes
    // effect within the same frame.
    if (u.calibrated()) refineHeight(u);
    if (u.tracking()) updateOutput(u, dtSeconds);
}

void Tracker::Impl::refineHeight(UserState& u) {
    if (!u.fit.valid || !isMeasurable(u.fit.view)) return;
    // Moves 5% of the way to the height seen: from 1700 with 1800 seen it goes to 1705, then
    // 1709.75. One odd frame therefore shifts the body little. All measures are rebuilt from the
    // new height.
    u.body = BodyMeasures::fromHeight(u.body.height + kHeightRefinement * (standingHeight(u.fit.view) - u.body.height));
}

namespace {

// What keeps a body's view from being measured, in the order a person would fix it.
TrackerEvent::Status viewHindrance(const BodyView& v, bool valid) {
    using Status = TrackerEvent::Status;
    // The first match wins, so a body cut off at the top reports CutAtTop rather than the missing
    // head that may follow from it.
    if (!valid) return Status::NoBody;
    if (v.cutAtTop) return Status::CutAtTop;
    if (v.cutAtSide) return Status::CutAtSide;
    if (!v.headFound) return Status::NoHead;
    if (!isMeasurable(v)) return Status::BodyHidden;
    return Status::Ok;
}

}  // namespace

// The calibration criterion for this frame, with the pose when it is needed.
TrackerEvent::Status Tracker::Impl::calibrationVerdict(const UserState& u, float* height) const {
    *height = standingHeight(u.fit.view);
    const TrackerEvent::Status hindrance = viewHindrance(u.fit.view, u.fit.valid);
    if (hindrance != TrackerEvent::Status::Ok) return hindrance;
    // The pose is judged with measures from the height just seen, not with u.body, which
    // calibration has yet to establish.
    if (config.needPoseForCalibration && !isPsiPose(u.fit.skeleton, BodyMeasures::fromHeight(*height))) {
        return TrackerEvent::Status::NotInPose;
    }
    return TrackerEvent::Status::Ok;
}

void Tracker::Impl::advancePoseDetection(UserId id, UserState& u) {
    const BodyMeasures guess = u.calibrated() ? u.body : BodyMeasures::fromHeight(u.fit.view.top);
    const bool inPose = u.fit.valid && isPsiPose(u.fit.skeleton, guess);
    machine.poseFrame(id, u, inPose, viewHindrance(u.fit.view, u.fit.valid));
}

void Tracker::Impl::updateOutput(UserState& u, float dtSeconds) {
    for (int j = 0; j < kJointCount; ++j) {
        // A copy, so smoothing never reaches u.fit: the next fit is seeded with raw joints, and
        // filter lag does not build up from frame to frame.
        JointEstimate e = u.fit.skeleton[j];
        if (!u.fit.valid) e.confidence = e.orientationConfidence = 0;  // no fit this frame: unknown
        if (config.smoothing > 0 && e.confidence > 0) {
            // Each joint owns three consecutive filters, one per axis; joint 2 uses 6, 7 and 8.
            // Joints of zero confidence are not fed in, so a meaningless position cannot pull the
            // filter. Orientations stay unsmoothed.
            e.position.x = u.filters[j * 3 + 0].filter(e.position.x, dtSeconds);
            e.position.y = u.filters[j * 3 + 1].filter(e.position.y, dtSeconds);
            e.position.z = u.filters[j * 3 + 2].filter(e.position.z, dtSeconds);
        }
        u.output[j] = e;
    }
}

// Full-resolution labels, made when first asked for after a frame: a pixel takes
// its cell's user when its own reading is close to the cell's depth (a cell on a
// body's edge may hold background pixels; DepthCells notes which pixels did).
const uint16_t* Tracker::Impl::currentLabels() const {
    if (labelsCurrent) return labels.data();
    labelsCurrent = true;
    const uint8_t* cellTrack = tracks.labels();
    const int w = camera.width, h = camera.height, cw = cells.width();
    // Cell labels are the track index plus one, with 0 for no track. Entry 0 and those of tracks
    // that are not users stay 0, so their pixels come out as background.
    std::array<uint16_t, kMaxTracks + 1> idOfTrack{};
    for (int t = 0; t < kMaxTracks; ++t)
        if (tracks.track(t).isUser()) idOfTrack[t + 1] = tracks.track(t).id;
    for (int y = 0; y < h; ++y) {
        uint16_t* out = labels.data() + static_cast<size_t>(y) * w;
        const uint8_t* trackRow = cellTrack + (y / kCellSize) * cw;
        for (int x = 0; x < w; ++x) {
            const uint16_t id = idOfTrack[trackRow[x / kCellSize]];
            out[x] = id != 0 && cells.onSurface(x, y) ? id : 0;
        }
        // Cells and onSurface work in unmirrored coordinates, so each row is turned round only
        // once it is complete.
        if (frameMirrored) std::reverse(out, out + w);
    }
    return labels.data();
}

Tracker::Tracker(const CameraModel& camera, const TrackerConfig& config)
    : impl_(std::make_unique<Impl>(camera, config)) {}

Tracker::~Tracker() = default;

void Tracker::processFrame(const uint16_t* depth, uint64_t timestampUs) { impl_->processFrame(depth, timestampUs); }

std::vector<TrackerEvent> Tracker::drainEvents() {
    std::vector<TrackerEvent> out;
    if (impl_->events.empty()) return out;  // the common case allocates nothing
    out.swap(impl_->events);
    // The swap gave the reserved buffer to the caller; the queue gets as much room again so that
    // later frames need not grow it.
    impl_->events.reserve(out.capacity());
    return out;
}

// Copied, not swapped: the queue keeps the room reserved for it at construction, so
// a frame never grows it whatever buffer the caller drains into.
void Tracker::drainEvents(std::vector<TrackerEvent>& out) {
    out.assign(impl_->events.begin(), impl_->events.end());
    impl_->events.clear();
}

std::vector<UserId> Tracker::users() const {
    std::vector<UserId> out(kMaxUsers);
    out.resize(users(out.data(), kMaxUsers));
    return out;
}

int Tracker::users(UserId* out, int capacity) const {
    int n = 0;
    // Ids come out in ascending order, and the list is cut short when capacity is reached.
    for (UserId id = 1; id <= kMaxUsers && n < capacity; ++id)
        if (impl_->tracks.trackOfUser(id) >= 0) out[n++] = id;
    return n;
}

bool Tracker::hasUser(UserId id) const { return impl_->state(id) != nullptr; }

Vec3 Tracker::centerOfMass(UserId id) const {
    if (!hasUser(id)) return {};
    const int t = impl_->tracks.trackOfUser(id);
    const Vec3& com = impl_->tracks.track(t).com;
    // Uses frameMirrored, not mirrored: a setMirrored call between frames must not flip results of
    // a frame already processed.
    return impl_->frameMirrored ? mirroredPoint(com, impl_->camera) : com;
}

const uint16_t* Tracker::labels() const { return impl_->currentLabels(); }

const CameraModel& Tracker::camera() const { return impl_->camera; }

void Tracker::requestCalibration(UserId id, bool force) {
    if (UserState* u = impl_->state(id)) impl_->machine.requestCalibration(id, *u, force);
}

void Tracker::abortCalibration(UserId id) {
    if (UserState* u = impl_->state(id)) impl_->machine.abortCalibration(id, *u);
}

bool Tracker::isCalibrating(UserId id) const {
    const UserState* u = impl_->state(id);
    return u != nullptr && u->calibrating();
}

bool Tracker::isCalibrated(UserId id) const {
    const UserState* u = impl_->state(id);
    return u != nullptr && u->calibrated();
}

bool Tracker::startTracking(UserId id) {
    UserState* u = impl_->state(id);
    return u != nullptr && impl_->machine.startTracking(*u, impl_->frames);
}

void Tracker::stopTracking(UserId id) {
    if (UserState* u = impl_->state(id)) impl_->machine.stopTracking(*u);
}

void Tracker::reset(UserId id) {
    if (UserState* u = impl_->state(id)) impl_->machine.reset(id, *u);
}

bool Tracker::isTracking(UserId id) const {
    const UserState* u = impl_->state(id);
    return u != nullptr && u->tracking();
}

// The ranges rely on the order of the Joint enum; moving an enumerator changes which joints a
// profile contains. The profile is applied only on reading, as updateOutput fills all joints, so a
// new profile holds at once.
bool Tracker::jointActive(Joint joint) const {
    switch (impl_->config.profile) {
        case SkeletonProfile::None: return false;
        case SkeletonProfile::All: return joint >= Joint::Head && joint < Joint::Count;
        case SkeletonProfile::Upper: return joint >= Joint::Head && joint <= Joint::RightHand;
        case SkeletonProfile::Lower:
            return joint == Joint::Torso || (joint >= Joint::LeftHip && joint <= Joint::RightFoot);
        case SkeletonProfile::HeadHands:
            return joint == Joint::Head || joint == Joint::LeftHand || joint == Joint::RightHand;
    }
    return false;
}

JointEstimate Tracker::joint(UserId id, Joint joint) const {
    const UserState* u = impl_->state(id);
    // An unknown user, one not tracked or a joint outside the profile gives a default
    // JointEstimate.
    if (u == nullptr || !u->tracking() || !jointActive(joint)) return {};
    JointEstimate e = u->output[static_cast<int>(joint)];
    if (impl_->frameMirrored && e.confidence > 0) e.position = mirroredPoint(e.position, impl_->camera);
    if (impl_->frameMirrored && e.orientationConfidence > 0) e.orientation = mirroredOrientation(e.orientation);
    return e;
}

void Tracker::setProfile(SkeletonProfile profile) { impl_->config.profile = profile; }

void Tracker::setSmoothing(float factor) {
    impl_->config.smoothing = clampSmoothing(factor);
    for (UserState& u : impl_->users) impl_->configureFilters(u);
}

void Tracker::startPoseDetection(UserId id) {
    if (UserState* u = impl_->state(id)) impl_->machine.startPoseDetection(*u);
}

void Tracker::stopPoseDetection(UserId id) {
    if (UserState* u = impl_->state(id)) impl_->machine.stopPoseDetection(*u);
}

void Tracker::setNeedPoseForCalibration(bool need) { impl_->config.needPoseForCalibration = need; }

bool Tracker::needPoseForCalibration() const { return impl_->config.needPoseForCalibration; }

// Takes effect with the next processFrame, which copies it to frameMirrored.
void Tracker::setMirrored(bool mirrored) { impl_->mirrored = mirrored; }

bool Tracker::mirrored() const { return impl_->mirrored; }

void Tracker::restart(const CameraModel& camera) {
    // Must run before the queue is taken, so that the LostUser events are among those carried
    // over.
    impl_->loseAll();
    std::vector<TrackerEvent> pending;
    pending.swap(impl_->events);
    const TrackerConfig config = impl_->config;
    const bool mirrored = impl_->mirrored;
    // The new Impl is complete before the old one is destroyed, so camera may be the reference
    // returned by camera(). Pointers and references handed out earlier end with the old Impl.
    impl_ = std::make_unique<Impl>(camera, config);
    impl_->events.insert(impl_->events.end(), pending.begin(), pending.end());
    impl_->mirrored = mirrored;
}

}  // namespace usertracker
