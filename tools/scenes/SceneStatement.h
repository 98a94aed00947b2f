/*
 * Moves a cursor through the words of a single line and converts them to strings, numbers or
 * colours. A reader consumes its word before checking it, and returns false on failure, so reads
 * can be chained with &&. Peeking leaves the cursor alone, which lets a caller choose between
 * forms before reading.
 */
#pragma once
// The words of one scene-file statement, read one by one; every problem becomes the
// statement's message (the parser prefixes file and line).
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "Scene.h"

namespace scenes {

inline std::string formatNumber(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// Reads the words of one statement, turning every problem into a message.
class Statement {
public:
    explicit Statement(std::vector<std::string> words) : words_(std::move(words)) {}

    bool atEnd() const { return next_ >= words_.size(); }
    // Needs a non-empty word list.
    const std::string& keyword() const { return words_[0]; }
    bool failed() const { return !message_.empty(); }
    const std::string& message() const { return message_; }

    // Keeps the first message only, and returns false so that callers can return the call itself.
    bool fail(const std::string& message) {
        if (message_.empty()) message_ = message;
        return false;
    }

    // The cursor starts at 1, behind the keyword, so there is a previous word to quote: "box"
    // alone gives "expected a box name after 'box'".
    bool word(std::string* out, const char* what) {
        if (atEnd()) return fail(std::string("expected ") + what + " after '" + words_[next_ - 1] + "'");
        *out = words_[next_++];
        return true;
    }

    bool peekIs(const char* w) const { return !atEnd() && words_[next_] == w; }
    // Checks the form only: "inf" counts as a number here and is then refused by number().
    bool peekIsNumber() const {
        if (atEnd()) return false;
        char* end = nullptr;
        std::strtod(words_[next_].c_str(), &end);
        return end && *end == '\0' && end != words_[next_].c_str();
    }

    bool number(double* out, const char* what, double lo, double hi) {
        std::string w;
        if (!word(&w, what)) return false;
        char* end = nullptr;
        errno = 0;
        const double v = std::strtod(w.c_str(), &end);
        // Refuses words with trailing characters such as "12mm", values out of double's range,
        // infinities and NaN.
        if (end == w.c_str() || *end != '\0' || errno == ERANGE || !std::isfinite(v))
            return fail(std::string(what) + " must be a number, not '" + w + "'");
        if (v < lo || v > hi) return fail(std::string(what) + " " + w + " is outside " + formatNumber(lo) + " to " + formatNumber(hi));
        *out = v;
        return true;
    }

    // The limits are checked in double, before narrowing.
    bool number(float* out, const char* what, double lo, double hi) {
        double v = 0;
        if (!number(&v, what, lo, hi)) return false;
        *out = float(v);
        return true;
    }

    bool integer(long* out, const char* what, long lo, long hi) {
        double v = 0;
        if (!number(&v, what, double(lo), double(hi))) return false;
        // Tests the value, not the spelling, so "1e2" passes as 100.
        if (v != std::floor(v)) return fail(std::string(what) + " must be a whole number");
        *out = long(v);
        return true;
    }

    bool color(Rgb* out, const char* what) {
        long r = 0, g = 0, b = 0;
        if (!integer(&r, what, 0, 255) || !integer(&g, what, 0, 255) || !integer(&b, what, 0, 255)) return false;
        *out = Rgb{uint8_t(r), uint8_t(g), uint8_t(b)};
        return true;
    }

    bool unexpected(const std::string& w) { return fail("unknown word '" + w + "' in '" + keyword() + "'"); }

private:
    std::vector<std::string> words_;
    size_t next_ = 1;
    std::string message_;
};

}  // namespace scenes
