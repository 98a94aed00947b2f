/*
 * Decides which hand steers and smooths the handover. chooseSteeringHand keeps no state, so the
 * caller passes in the current hand; PointerEase remembers the offset at a switch and fades it
 * out.
 */
#include "HandChoice.h"

namespace {

// Empty means not engaged. The negated comparisons also turn away NaN offsets.
std::optional<float> engagedReach(const BodyFrame& body, Hand hand, float userRight) {
    const ArmJoints& arm = body.arm(hand);
    if (!arm.located) return std::nullopt;
    const HandOffset offset = handOffset(arm, userRight);
    if (!(offset.reach >= kEngageReach) || !(offset.y >= kEngageLowest)) return std::nullopt;
    return offset.reach;
}

Hand other(Hand hand) { return hand == Hand::Left ? Hand::Right : Hand::Left; }

}  // namespace

std::optional<Hand> chooseSteeringHand(const BodyFrame& body, float userRight, std::optional<Hand> current) {
    const std::optional<float> left = engagedReach(body, Hand::Left, userRight);
    const std::optional<float> right = engagedReach(body, Hand::Right, userRight);
    if (!left) return right ? std::optional<Hand>(Hand::Right) : std::nullopt;
    if (!right) return Hand::Left;
    if (current) {
        const float mine = *current == Hand::Left ? *left : *right;
        const float theirs = *current == Hand::Left ? *right : *left;
        // The margin stops two level hands from trading places: with the current hand at 0.40 m,
        // the other must pass 0.48 m.
        return theirs > mine + kHandSwitchMargin ? other(*current) : *current;
    }
    return *left > *right ? Hand::Left : Hand::Right;
}

void PointerEase::start(ScreenPoint shown, ScreenPoint target) {
    // Calling this during an ease is fine if `shown` is the eased position: the fade restarts from
    // there.
    offset_ = ScreenPoint{shown.x - target.x, shown.y - target.y};
    remaining_ = frames_;
}

ScreenPoint PointerEase::apply(ScreenPoint target) {
    if (remaining_ <= 0) return target;
    // Dividing by frames + 1 makes the first eased frame move already: with 3 frames the shares
    // are 3/4, 2/4 and 1/4, then the bare target.
    const float share = static_cast<float>(remaining_) / static_cast<float>(frames_ + 1);
    --remaining_;
    return ScreenPoint{target.x + offset_.x * share, target.y + offset_.y * share};
}
