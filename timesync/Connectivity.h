// When a change of the network counts as the network coming back: the clock
// then asks at once instead of waiting out a retry. Portable; the notices
// themselves come from NetworkWatch.
#pragma once

namespace vesper::timesync {

// How far the PC reaches, as Windows' connectivity hint says it (the
// values of NL_NETWORK_CONNECTIVITY_LEVEL_HINT).
enum class Reach { Unknown = 0, None = 1, Local = 2, Internet = 3, Constrained = 4, Hidden = 5 };

// The level rose to one a time server may be reached at: from nothing (or
// not yet known) to the local network or beyond, from the local network to
// the internet, or from a constrained internet (a captive portal) to a
// free one. A change of cost, or a level the same as before, is not
// a return. A local network may hold the server (a domain controller), and
// a constrained one may let it through.
constexpr bool CameBack(Reach before, Reach now) {
    const auto usable = [](Reach r) {
        return r == Reach::Local || r == Reach::Internet || r == Reach::Constrained;
    };
    if (!usable(now)) return false;
    if (!usable(before)) return true;
    if (before == Reach::Local) return now != Reach::Local;
    return before == Reach::Constrained && now == Reach::Internet;
}

}  // namespace vesper::timesync
