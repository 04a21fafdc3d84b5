/*
 * Turns the words of the command line into an engine::RunOptions in one pass from left to right,
 * and holds the usage text. A word is first split at "=", then a chain of comparisons picks its
 * branch, which pulls a value through takeValue or refuses one through noValue. Numbers go through
 * two strict converters, while the range checks stay in the branches that know the limits. The
 * first problem throws UsageError, so the caller gets a complete set of options or none. When an
 * option is repeated, the later value replaces the earlier one.
 */
#include "Options.h"

#include <charconv>
#include <cmath>

namespace parkrider {

const char* usageText() {
    return "usage: parkrider [--scene NAME|FILE] [--headless] [--fps N] [--seconds S] [--script FILE]\n"
           "                 [--record FILE] [--report FILE] [--prefs FILE] [--screenshot FILE]\n"
           "                 [--width W --height H] [--safe-area X,Y,W,H] [--quality N] [--debug-draw]\n"
           "                 [--assets DIR] [--quiet]\n";
}

namespace {

// The whole text has to be the number: "60fps" stops at the "f", so `end` falls short and it is
// refused. from_chars skips no leading spaces and takes no leading "+". It does accept "inf" and
// "nan", which is why isfinite is tested as well.
double number(const std::string& opt, const std::string& text) {
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
        throw UsageError{opt + ": expected a number, got \"" + text + "\""};
    return v;
}

// "12.5" stops at the dot and is refused, and a value too large for int comes back as an error in
// `ec` instead of wrapping. Negative values pass, so callers check the range.
int integer(const std::string& opt, const std::string& text) {
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size())
        throw UsageError{opt + ": expected an integer, got \"" + text + "\""};
    return v;
}

} // namespace

engine::RunOptions parseOptions(const std::vector<std::string>& args) {
    engine::RunOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string opt = args[i];
        std::string value;
        bool hasValue = false;
        // Splits at the first "=" only, so "--script=a=b.json" gives the option "--script" and the
        // value "a=b.json".
        if (auto eq = opt.find('='); opt.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = opt.substr(eq + 1);
            opt = opt.substr(0, eq);
            hasValue = true;
        }
        // Call this at most once per option, because without an inline value it moves `i` on to
        // the next word. That word is taken as it stands, so "--seconds -1" reaches the range
        // check rather than ending as a missing value.
        auto takeValue = [&]() -> std::string {
            if (hasValue) return value;
            if (i + 1 >= args.size()) throw UsageError{opt + ": missing value"};
            return args[++i];
        };
        // Without this check "--headless=no" would switch the flag on.
        auto noValue = [&] {
            if (hasValue) throw UsageError{opt + ": takes no value"};
        };
        if (opt == "--scene") {
            o.scene = takeValue();
            if (o.scene.empty()) throw UsageError{"--scene: empty scene name"};
        } else if (opt == "--headless") {
            noValue();
            o.headless = true;
        } else if (opt == "--fps") {
            o.fps = number(opt, takeValue());
            // Zero must not get through, since the headless loop in run() divides by this rate.
            if (!(o.fps > 0.0) || o.fps > 10000.0) throw UsageError{"--fps: expected a rate in (0, 10000]"};
        } else if (opt == "--seconds") {
            o.seconds = number(opt, takeValue());
            if (*o.seconds < 0.0) throw UsageError{"--seconds: expected a duration of 0 or more"};
        } else if (opt == "--script") {
            o.script = takeValue();
        } else if (opt == "--record") {
            o.record = takeValue();
        } else if (opt == "--report") {
            o.report = takeValue();
        } else if (opt == "--prefs") {
            o.prefs = takeValue();
        } else if (opt == "--screenshot") {
            o.screenshot = takeValue();
        } else if (opt == "--width" || opt == "--height") {
            const int v = integer(opt, takeValue());
            if (v <= 0 || v > 16384) throw UsageError{opt + ": expected a size in pixels (1..16384)"};
            (opt == "--width" ? o.width : o.height) = v;
        } else if (opt == "--safe-area") {
            const std::string text = takeValue();
            float parts[4];
            std::size_t start = 0;
            for (int k = 0; k < 4; ++k) {
                const std::size_t comma = text.find(',', start);
                // The first three parts need a comma after them and the fourth must not have one:
                // "1,2,3" fails at k = 2 and "1,2,3,4,5" at k = 3.
                if ((k < 3) != (comma != std::string::npos))
                    throw UsageError{"--safe-area: expected X,Y,W,H, got \"" + text + "\""};
                // For the last part `comma` is npos, and substr cuts the oversized count down to
                // the end of the text.
                parts[k] = static_cast<float>(number(opt, text.substr(start, comma - start)));
                start = comma + 1;
            }
            if (parts[2] < 0 || parts[3] < 0)
                throw UsageError{"--safe-area: width and height must be 0 or more"};
            o.safeArea = engine::ScreenRect{parts[0], parts[1], parts[2], parts[3]};
        } else if (opt == "--quality") {
            o.quality = integer(opt, takeValue());
            // The upper limit depends on the project, so run() checks it once the engine exists.
            if (*o.quality < 0) throw UsageError{"--quality: expected a level index of 0 or more"};
        } else if (opt == "--debug-draw") {
            noValue();
            o.debugDraw = true;
        } else if (opt == "--assets") {
            o.assets = takeValue();
        } else if (opt == "--quiet") {
            noValue();
            o.quiet = true;
        } else {
            // Prints args[i] rather than `opt`, which has already lost any "=value" part.
            throw UsageError{"unknown option \"" + args[i] + "\" (see --help)"};
        }
    }
    // The two may come in either order, so the pair can only be judged after the last word.
    if (o.width.has_value() != o.height.has_value()) throw UsageError{"--width and --height go together"};
    return o;
}

} // namespace parkrider
