/*
 * Splits key text into channels, merges them by person and time, and prints them as key lines.
 * Times are kept as whole tenths, so equal times meet in one map entry, and the map's order makes
 * them go forward.
 */
#include "RandomSceneKeys.h"

#include <algorithm>
#include <sstream>

namespace scenes {
namespace random_scene {

namespace {

bool isChannel(const std::string& word) {
    static const char* const channels[] = {"pos", "face", "lean", "left", "right", "sit", "stand"};
    return std::find(std::begin(channels), std::end(channels), word) != std::end(channels);
}

// 25 gives "2.5" and 30 gives "3", without a trailing zero.
std::string seconds(int tenths) {
    return std::to_string(tenths / 10) + (tenths % 10 ? "." + std::to_string(tenths % 10) : "");
}

// "sit" and "stand" are one channel: the last of them wins.
std::string channelOf(const std::string& word) { return word == "stand" ? "sit" : word; }

}  // namespace

void KeyBook::add(const std::string& who, int tenths, const std::string& what) {
    // Must come before keys_[who] below, which creates the entry and would hide that the person is
    // new.
    if (!keys_.count(who)) people_.push_back(who);
    Channels& channels = keys_[who][tenths];
    std::istringstream in(what);
    std::string word, channel, value;
    auto flush = [&] {
        if (channel.empty()) return;
        auto same = [&](const auto& c) { return channelOf(c.first) == channelOf(channel); };
        auto it = std::find_if(channels.begin(), channels.end(), same);
        // A replaced channel keeps its place in the line but takes the new name, so "stand" can
        // take over from "sit".
        if (it == channels.end()) channels.emplace_back(channel, value);
        else *it = {channel, value};
    };
    // Words before the first channel name are dropped, as flush ignores an empty channel.
    while (in >> word) {
        if (isChannel(word)) {
            flush();
            channel = word;
            value.clear();
        } else {
            value += (value.empty() ? "" : " ") + word;
        }
    }
    // The last channel has no following name to trigger its flush.
    flush();
}

std::string KeyBook::text() const {
    std::string out;
    for (const std::string& who : people_)
        for (const auto& [tenths, channels] : keys_.at(who)) {
            out += "key " + who + " " + seconds(tenths);
            for (const auto& [channel, value] : channels) out += " " + channel + (value.empty() ? "" : " " + value);
            out += '\n';
        }
    return out;
}

}  // namespace random_scene
}  // namespace scenes
