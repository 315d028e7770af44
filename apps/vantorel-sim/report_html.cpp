/*
 * Renders a finished Report as one HTML page with inline CSS and SVG, so the page loads no other
 * file. write_report_html writes the head and the run settings, then calls the section functions
 * in page order, and all of them append to the same stream. A chart section fills in a Plot, opens
 * the svg, draws axes and marks through the Plot's pixel mapping, closes the svg, and follows it
 * with a legend and a table of the same figures. The Report is only read; rates, bands and totals
 * arrive already computed, and little more than shares, means and a median is worked out here.
 * Names, labels and failure texts pass through html_escape on their way out.
 */
#include "report_html.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace sim {

namespace {

// Colour-blind-friendly sets: nights (lines, bars) and the twelve weapons (stacks).
const char* const kNightColours[] = {"#4e79a7", "#e15759", "#59a14f", "#f28e2b", "#b07aa1",
                                     "#76b7b2", "#edc948", "#9c755f", "#ff9da7", "#bab0ac"};
// Indexed directly by weapon number with no wrap-around, so it needs at least kReportWeapons
// entries; raising that constant means adding colours here.
const char* const kWeaponColours[] = {"#1f78b4", "#a6cee3", "#33a02c", "#b2df8a",
                                      "#e31a1c", "#fb9a99", "#ff7f00", "#fdbf6f",
                                      "#6a3d9a", "#cab2d6", "#b15928", "#e6c229"};

// Takes the position in the list of nights, not the night number. The colours repeat after the
// tenth: index 10 gets the colour of index 0. A night keeps its colour from chart to chart as long
// as r.nights and options.nights have the same order.
const char* night_colour(std::size_t i) {
    return kNightColours[i % std::size(kNightColours)];
}

// snprintf bounds the text to the buffer, so a huge value is cut off rather than written past the
// end.
std::string fmt(double v, int decimals = 1) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// Takes a fraction, not a percentage: 0.375 gives "37.5 %".
std::string pct(double share) {
    return fmt(share * 100.0, 1) + " %";
}

// A step of 1, 2 or 5 times a power of ten giving about `ticks` ticks over `range`.
double nice_step(double range, int ticks) {
    // Written as a negated test so that NaN also ends up here. The step must be positive, because
    // the axis loops advance by it and would not end with a step of 0.
    if (!(range > 0)) return 1;
    // Example: range 480 with 10 ticks gives raw 48 and p 10; 10 and 20 are too small, so the step
    // is 50. Taking the first candidate not below raw keeps the number of steps at or under
    // `ticks`.
    const double raw = range / ticks;
    const double p = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0})
        if (raw <= m * p) return m * p;
    // Reached when raw lies between 5p and 10p: a raw step of 70 has p 10 and gives 100.
    return 10 * p;
}

// Pixel mapping and the axes of one chart.
struct Plot {
    // The data range that is mapped onto the plot area. Both mappings divide by its extent, so x1
    // must differ from x0 and y1 from y0; the charts keep their upper ends at 1 or more where a
    // count could be 0.
    double x0 = 0, x1 = 1, y0 = 0, y1 = 1;
    // Size of the whole svg in pixels, margins included.
    double width = 1000, height = 320;
    // Margins around the plot area; tick labels and axis titles are drawn inside them, so longer
    // labels need a wider margin.
    double left = 64, right = 16, top = 16, bottom = 56;
    // With the default sizes the plot area is 920 wide, so x halfway through the range lands at 64
    // + 460 = 524.
    double px(double x) const { return left + (x - x0) / (x1 - x0) * (width - left - right); }
    // SVG y grows downwards, hence the subtraction: with the default sizes y0 maps to 264 and y1
    // to 16. A bar therefore starts at py(value) and is py(0) - py(value) high.
    double py(double y) const {
        return height - bottom - (y - y0) / (y1 - y0) * (height - top - bottom);
    }
    // Width between the side margins; the bar charts divide it into equal slots instead of going
    // through px.
    double inner_w() const { return width - left - right; }
};

// Leaves the svg element open: the caller draws into it and must write the closing tag before any
// HTML such as the legend. The viewBox equals the pixel size, so Plot coordinates are used
// unscaled.
void open_svg(std::ostream& out, const Plot& p, const std::string& title) {
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << p.width << "\" height=\""
        << p.height << "\" viewBox=\"0 0 " << p.width << " " << p.height
        << "\" role=\"img\"><title>" << html_escape(title) << "</title>\n";
}

// Y axis with grid lines; `label` formats a tick value. X ticks are drawn by the caller when
// the x axis is made of categories.
void y_axis(std::ostream& out, const Plot& p, const std::string& title,
            const std::function<std::string(double)>& label) {
    // About five steps: a range of 0 to 1 gives a step of 0.2 and six grid lines, counting the one
    // at 0.
    const double step = nice_step(p.y1 - p.y0, 5);
    // Adding the step repeatedly gathers rounding error, which could push the last tick just above
    // y1; the slack of a millionth of a step keeps that tick.
    for (double y = p.y0; y <= p.y1 + step * 1e-6; y += step) {
        // The label ends 6 pixels left of the plot area, and its baseline sits 4 pixels below the
        // grid line so that the digits look centred on it.
        out << "<line class=\"grid\" x1=\"" << p.left << "\" x2=\"" << p.width - p.right
            << "\" y1=\"" << p.py(y) << "\" y2=\"" << p.py(y) << "\"/>"
            << "<text class=\"tick\" x=\"" << p.left - 6 << "\" y=\"" << p.py(y) + 4
            << "\" text-anchor=\"end\">" << html_escape(label(y)) << "</text>\n";
    }
    // Draws both axis lines, the horizontal one included, after the grid so that they lie on top
    // of it. x_time_axis adds only ticks and a title to that baseline. The axis title is moved to
    // the middle of the plot height first and then turned, so it rotates about its own anchor.
    out << "<line class=\"axis\" x1=\"" << p.left << "\" x2=\"" << p.left << "\" y1=\"" << p.top
        << "\" y2=\"" << p.height - p.bottom << "\"/>"
        << "<line class=\"axis\" x1=\"" << p.left << "\" x2=\"" << p.width - p.right << "\" y1=\""
        << p.height - p.bottom << "\" y2=\"" << p.height - p.bottom << "\"/>\n"
        << "<text class=\"axis-title\" transform=\"translate(16,"
        << (p.top + p.height - p.bottom) / 2 << ") rotate(-90)\" text-anchor=\"middle\">"
        << html_escape(title) << "</text>\n";
}

// For charts whose x axis is seconds; p.x0 and p.x1 must already be the range the marks were drawn
// with, or ticks and marks disagree.
void x_time_axis(std::ostream& out, const Plot& p, const std::string& title) {
    const double step = nice_step(p.x1 - p.x0, 10);
    // Same slack as in y_axis. An axis that ends between two ticks has no label at its end: with
    // 480 s and a step of 50 the last one is 450.
    for (double x = p.x0; x <= p.x1 + step * 1e-6; x += step) {
        out << "<line class=\"axis\" x1=\"" << p.px(x) << "\" x2=\"" << p.px(x) << "\" y1=\""
            << p.height - p.bottom << "\" y2=\"" << p.height - p.bottom + 5 << "\"/>"
            << "<text class=\"tick\" x=\"" << p.px(x) << "\" y=\"" << p.height - p.bottom + 18
            << "\" text-anchor=\"middle\">" << fmt(x, 0) << "</text>\n";
    }
    out << "<text class=\"axis-title\" x=\"" << p.left + p.inner_w() / 2 << "\" y=\""
        << p.height - 12 << "\" text-anchor=\"middle\">" << html_escape(title) << "</text>\n";
}

// The label is raw text, which legend() escapes. The colour goes into the style attribute as it
// stands, so it must be a plain CSS colour such as those in the tables above.
struct LegendItem {
    std::string label;
    std::string colour;
};

// A legend as HTML under the chart: it wraps, and long weapon names stay readable.
void legend(std::ostream& out, const std::vector<LegendItem>& items) {
    out << "<div class=\"legend\">";
    for (const LegendItem& it : items)
        out << "<span><i style=\"background:" << it.colour << "\"></i>" << html_escape(it.label)
            << "</span>";
    out << "</div>\n";
}

std::string night_label(int night) {
    return "night " + std::to_string(night);
}

// Draws two bars per night, survival_rate and alive_rate, on the Plot's default y range of 0 to 1,
// then lists the counts behind them.
void survival_chart(std::ostream& out, const Report& r) {
    out << "<h2>Survival per night</h2>\n<p>Survived: the run reached daybreak. Alive at end: "
           "survived, or still alive when the time limit stopped it. Failed runs are left "
           "out.</p>\n";
    Plot p;
    p.height = 280;
    p.x0 = 0;
    // The x axis counts nights, one unit each. The floor of 1 keeps the slot width finite when
    // there are no nights.
    p.x1 = static_cast<double>(std::max<std::size_t>(1, r.nights.size()));
    open_svg(out, p, "Survival rate per night");
    y_axis(out, p, "share of runs", [](double y) { return fmt(y * 100, 0) + "%"; });
    const double slot = p.inner_w() / p.x1;
    // The pair takes at most 70 % of its slot, and a bar is never wider than 60 pixels. Two nights
    // give slots of 460 and bars of 60; ten nights give slots of 92 and bars of 32.2.
    const double bar = std::min(60.0, slot * 0.35);
    for (std::size_t i = 0; i < r.nights.size(); ++i) {
        const NightStats& n = r.nights[i];
        const double cx = p.left + slot * (static_cast<double>(i) + 0.5);
        const double rates[2] = {n.survival_rate, n.alive_rate};
        const char* colours[2] = {"#4e79a7", "#a0cbe8"};
        for (int k = 0; k < 2; ++k) {
            // The first bar's cell ends at the slot's centre and the second one's begins there;
            // drawing each bar 2 pixels narrower than its cell leaves a gap between them.
            const double x = cx - bar + k * bar;
            const double y = p.py(rates[k]);
            // A rate of 0 gives a bar of no height, but its "0%" label is still written, so the
            // night does not look left out.
            out << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << bar - 2 << "\" height=\""
                << p.py(0) - y << "\" fill=\"" << colours[k] << "\"/>"
                << "<text class=\"value\" x=\"" << x + (bar - 2) / 2 << "\" y=\"" << y - 4
                << "\" text-anchor=\"middle\">" << fmt(rates[k] * 100, 0) << "%</text>\n";
        }
        out << "<text class=\"tick\" x=\"" << cx << "\" y=\"" << p.py(0) + 18
            << "\" text-anchor=\"middle\">" << html_escape(night_label(n.night)) << "</text>\n";
    }
    out << "<text class=\"axis-title\" x=\"" << p.left + p.inner_w() / 2 << "\" y=\""
        << p.height - 12 << "\" text-anchor=\"middle\">night</text>\n</svg>\n";
    legend(out, {{"survived (daybreak)", "#4e79a7"}, {"alive at end", "#a0cbe8"}});
    out << "<table><tr><th>night</th><th>runs</th><th>finished</th><th>failed</th>"
           "<th>survived</th><th>died</th><th>time limit</th><th>survival rate</th>"
           "<th>alive at end</th></tr>\n";
    for (const NightStats& n : r.nights)
        out << "<tr><td>" << n.night << "</td><td>" << n.runs << "</td><td>" << n.finished
            << "</td><td>" << n.failed << "</td><td>" << n.survived << "</td><td>" << n.died
            << "</td><td>" << n.time_limit << "</td><td>" << pct(n.survival_rate) << "</td><td>"
            << pct(n.alive_rate) << "</td></tr>\n";
    out << "</table>\n";
}

// Groups the bars by time bin, with one place per night inside each bin's slot.
void death_chart(std::ostream& out, const Report& r) {
    out << "<h2>Time of death</h2>\n<p>Deaths per " << fmt(r.bins.death_bin, 0)
        << " s of game time, by night.</p>\n";
    // Both start at 1 so that the axes keep a length when there are no nights or no deaths. The
    // longest histogram sets the number of bins; shorter ones are treated as 0 beyond their end.
    std::size_t bins = 1;
    int most = 1;
    for (const NightStats& n : r.nights) {
        bins = std::max(bins, n.deaths.size());
        for (int c : n.deaths) most = std::max(most, c);
    }
    Plot p;
    p.x0 = 0;
    p.x1 = static_cast<double>(bins) * r.bins.death_bin;
    // A tenth of headroom, rounded up to a whole count: at most 7 deaths in a bin gives 7.7 and an
    // axis up to 8.
    p.y1 = std::max(1.0, std::ceil(most * 1.1));
    open_svg(out, p, "Time of death");
    // Small counts can give half steps: an axis up to 2 has a step of 0.5. Those ticks show one
    // decimal, while whole numbers show none.
    y_axis(out, p, "deaths", [](double y) { return fmt(y, std::fmod(y, 1.0) == 0 ? 0 : 1); });
    const double slot = p.inner_w() / static_cast<double>(bins);
    // The bars share the middle 80 % of a slot, and the x below starts 10 % in, which leaves a
    // margin on both sides. A night's place is fixed, so a night without deaths in a bin leaves
    // its place empty.
    const double bar = slot * 0.8 / static_cast<double>(std::max<std::size_t>(1, r.nights.size()));
    for (std::size_t i = 0; i < r.nights.size(); ++i) {
        const NightStats& n = r.nights[i];
        for (std::size_t b = 0; b < n.deaths.size(); ++b) {
            if (n.deaths[b] == 0) continue;
            const double x =
                p.left + slot * static_cast<double>(b) + slot * 0.1 + bar * static_cast<double>(i);
            const double y = p.py(n.deaths[b]);
            // With many nights or bins a bar could shrink to nothing, so it is drawn at least one
            // pixel wide.
            out << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << std::max(1.0, bar - 1)
                << "\" height=\"" << p.py(0) - y << "\" fill=\"" << night_colour(i) << "\"/>\n";
        }
    }
    x_time_axis(out, p, "game time (s)");
    out << "</svg>\n";
    std::vector<LegendItem> items;
    for (std::size_t i = 0; i < r.nights.size(); ++i)
        items.push_back({night_label(r.nights[i].night), night_colour(i)});
    legend(out, items);
    out << "<table><tr><th>from (s)</th>";
    for (const NightStats& n : r.nights)
        out << "<th>" << html_escape(night_label(n.night)) << "</th>";
    out << "</tr>\n";
    // One row per bin, labelled with the bin's start: with 30 s bins the third row reads 60.
    for (std::size_t b = 0; b < bins; ++b) {
        out << "<tr><td>" << fmt(static_cast<double>(b) * r.bins.death_bin, 0) << "</td>";
        for (const NightStats& n : r.nights)
            out << "<td>" << (b < n.deaths.size() ? n.deaths[b] : 0) << "</td>";
        out << "</tr>\n";
    }
    out << "</table>\n";
}

// Mean lines with a p10-p90 band per night over the time bins.
void band_chart(std::ostream& out, const Report& r, const std::string& title,
                const std::string& note, const std::string& y_title,
                const std::function<const Band&(const NightStats&)>& band, bool fraction) {
    // `band` picks the series to chart and must return a reference into the NightStats it is
    // given, since that reference is kept while drawing. `fraction` marks values from 0 to 1,
    // which are shown as percentages on a fixed axis.
    out << "<h2>" << html_escape(title) << "</h2>\n<p>" << html_escape(note) << "</p>\n";
    const double w = r.bins.time_bin;
    double top = 1.0;
    std::size_t bins = 1;
    for (const NightStats& n : r.nights) {
        const Band& b = band(n);
        bins = std::max(bins, b.n.size());
        // The scale follows p90, the upper edge of the drawn band; Band.max is not charted and
        // does not stretch the axis.
        if (!fraction)
            for (double v : b.p90) top = std::max(top, v);
    }
    Plot p;
    p.x0 = 0;
    p.x1 = static_cast<double>(bins) * w;
    p.y1 = fraction ? 1.0 : std::ceil(top * 1.1);
    open_svg(out, p, title);
    y_axis(out, p, y_title,
           [fraction](double y) { return fraction ? fmt(y * 100, 0) + "%" : fmt(y, 0); });
    // Points sit in the middle of their bin: with 10 s bins, bin 3 is drawn at 35 s.
    auto mid = [w](std::size_t b) { return (static_cast<double>(b) + 0.5) * w; };
    for (std::size_t i = 0; i < r.nights.size(); ++i) {
        const Band& b = band(r.nights[i]);
        // Runs of bins with data; a gap breaks the line.
        std::size_t s = 0;
        // Walks the bins in stretches [s, e) that have data. Counts of 3, 3, 0, 2 give the
        // stretches [0, 2) and [3, 4), each with its own band and line. Entries of the other
        // vectors are read only where n is above 0.
        while (s < b.n.size()) {
            if (b.n[s] == 0) {
                ++s;
                continue;
            }
            std::size_t e = s;
            while (e < b.n.size() && b.n[e] > 0) ++e;
            out << "<polygon fill=\"" << night_colour(i) << "\" fill-opacity=\"0.18\" points=\"";
            // The outline runs along p90 from left to right and then back along p10, which closes
            // the band without crossing itself.
            for (std::size_t k = s; k < e; ++k) out << p.px(mid(k)) << "," << p.py(b.p90[k]) << " ";
            // The index is unsigned, so it is compared before it is decremented: the body sees e -
            // 1 down to s, and the loop also ends properly when s is 0.
            for (std::size_t k = e; k-- > s;) out << p.px(mid(k)) << "," << p.py(b.p10[k]) << " ";
            out << "\"/>\n<polyline fill=\"none\" stroke=\"" << night_colour(i)
                << "\" stroke-width=\"2.5\" points=\"";
            for (std::size_t k = s; k < e; ++k)
                out << p.px(mid(k)) << "," << p.py(b.mean[k]) << " ";
            out << "\"/>\n";
            // Bin e is either empty or past the end, so every pass moves s forward and the loop
            // ends.
            s = e;
        }
    }
    x_time_axis(out, p, "game time (s)");
    out << "</svg>\n";
    std::vector<LegendItem> items;
    for (std::size_t i = 0; i < r.nights.size(); ++i)
        items.push_back({night_label(r.nights[i].night) + ": mean, band p10-p90", night_colour(i)});
    legend(out, items);
    auto cell = [fraction](double v) { return fraction ? pct(v) : fmt(v, 1); };
    // The time header spans both header rows and each night spans four columns, so the rows below
    // must write exactly four cells per night.
    out << "<table><tr><th rowspan=\"2\">from (s)</th>";
    for (const NightStats& n : r.nights)
        out << "<th colspan=\"4\">" << html_escape(night_label(n.night)) << "</th>";
    out << "</tr>\n<tr>";
    for (std::size_t i = 0; i < r.nights.size(); ++i)
        out << "<th>runs</th><th>mean</th><th>p10</th><th>p90</th>";
    out << "</tr>\n";
    for (std::size_t k = 0; k < bins; ++k) {
        // Bins no run reached add nothing to read.
        bool any = false;
        for (const NightStats& n : r.nights)
            any = any || (k < band(n).n.size() && band(n).n[k] > 0);
        if (!any) continue;
        out << "<tr><td>" << fmt(static_cast<double>(k) * w, 0) << "</td>";
        for (const NightStats& n : r.nights) {
            const Band& b = band(n);
            // A night with no run in this bin still fills its four cells. The figures stay blank
            // because a 0 would read as a measured value.
            if (k >= b.n.size() || b.n[k] == 0) {
                out << "<td>0</td><td></td><td></td><td></td>";
                continue;
            }
            out << "<td>" << b.n[k] << "</td><td>" << cell(b.mean[k]) << "</td><td>"
                << cell(b.p10[k]) << "</td><td>" << cell(b.p90[k]) << "</td>";
        }
        out << "</tr>\n";
    }
    out << "</table>\n";
}

// A stage's score per seed: one bar per night in each seed's slot. A run cut short by the time
// limit shows what it had reached, paler; failed runs leave a gap.
void seed_chart(std::ostream& out, const Report& r, const std::string& title,
                const std::string& note, const std::string& y_title,
                const std::function<double(const RunDigest&)>& score) {
    // `score` turns a run into the number charted. It is called only for runs that did not fail,
    // in the scale, the bars, the table and the means alike.
    out << "<h2>" << html_escape(title) << "</h2>\n<p>" << html_escape(note) << "</p>\n";
    // The slot width divides by this, so it is at least 1.
    const int seeds = std::max(1, r.options.seeds);
    const std::vector<int>& nights = r.options.nights;
    // Returns the first matching run that did not fail, or null, which the callers show as a gap
    // or an empty cell. The pointer refers into r.runs. It is a linear search repeated for each
    // seed and night, so the cost grows with the square of the number of runs.
    auto run_of = [&r](int night, int seed) -> const RunDigest* {
        for (const RunDigest& d : r.runs)
            if (d.night == night && d.seed == seed && d.outcome != Outcome::Failed) return &d;
        return nullptr;
    };
    double top = 1;
    for (const RunDigest& d : r.runs)
        if (d.outcome != Outcome::Failed) top = std::max(top, score(d));
    Plot p;
    // Wider than the default margin, to make room for scores with many digits.
    p.left = 84;
    p.x1 = seeds;
    p.y1 = top * 1.1;
    open_svg(out, p, title);
    y_axis(out, p, y_title, [](double y) { return fmt(y, 0); });
    const double slot = p.inner_w() / seeds;
    const double bar = slot * 0.8 / static_cast<double>(std::max<std::size_t>(1, nights.size()));
    for (int seed = 1; seed <= seeds; ++seed) {
        // Seeds count from 1, so seed 1 takes the slot at the left edge.
        const double x0 = p.left + slot * (seed - 1);
        for (std::size_t i = 0; i < nights.size(); ++i) {
            const RunDigest* d = run_of(nights[i], seed);
            if (!d) continue;
            const double v = score(*d);
            const double y = p.py(v);
            // The nested title element is what browsers show as a tooltip on the bar. score_final
            // is false when the log had no `gameover`; the bar is then paler and its tooltip says
            // so.
            out << "<rect x=\"" << x0 + slot * 0.1 + bar * static_cast<double>(i) << "\" y=\"" << y
                << "\" width=\"" << std::max(1.0, bar - 1) << "\" height=\"" << p.py(0) - y
                << "\" fill=\"" << night_colour(i) << "\""
                << (d->score_final ? "" : " fill-opacity=\"0.4\"") << "><title>"
                << html_escape(night_label(nights[i])) << ", seed " << seed << ": " << fmt(v, 0)
                << (d->score_final ? "" : " (cut short)") << "</title></rect>\n";
        }
        // Every seed is labelled while they fit; past that, every fifth.
        if (seeds <= 40 || seed % 5 == 0 || seed == 1)
            out << "<text class=\"tick\" x=\"" << x0 + slot / 2 << "\" y=\"" << p.py(0) + 18
                << "\" text-anchor=\"middle\">" << seed << "</text>\n";
    }
    out << "<text class=\"axis-title\" x=\"" << p.left + p.inner_w() / 2 << "\" y=\""
        << p.height - 12 << "\" text-anchor=\"middle\">seed</text>\n</svg>\n";
    std::vector<LegendItem> items;
    for (std::size_t i = 0; i < nights.size(); ++i)
        items.push_back({night_label(nights[i]), night_colour(i)});
    legend(out, items);
    out << "<table><tr><th>seed</th>";
    for (int night : nights) out << "<th>" << html_escape(night_label(night)) << "</th>";
    out << "</tr>\n";
    for (int seed = 1; seed <= seeds; ++seed) {
        out << "<tr><td>" << seed << "</td>";
        for (int night : nights) {
            const RunDigest* d = run_of(night, seed);
            out << "<td>";
            if (d) out << fmt(score(*d), 0) << (d->score_final ? "" : " (cut short)");
            out << "</td>";
        }
        out << "</tr>\n";
    }
    // The mean covers runs cut short as well as completed ones, but not failed ones: scores of 3
    // and 5 with a third run failed give 8 / 2 = 4.0. A night without any usable run gets an empty
    // cell instead of a division by zero.
    out << "<tr><td class=\"name\">mean</td>";
    for (int night : nights) {
        double sum = 0;
        int n = 0;
        for (int seed = 1; seed <= seeds; ++seed) {
            if (const RunDigest* d = run_of(night, seed)) {
                sum += score(*d);
                ++n;
            }
        }
        out << "<td>" << (n > 0 ? fmt(sum / n, 1) : "") << "</td>";
    }
    out << "</tr>\n</table>\n";
}

// Scales the damages so that they sum to 1: 30 and 10 become 0.75 and 0.25. With no damage at all
// the shares stay 0, which damage_chart recognises and labels "none".
std::array<double, kReportWeapons> share_of(const std::array<double, kReportWeapons>& d) {
    double total = 0;
    for (double x : d) total += x;
    std::array<double, kReportWeapons> s{};
    if (total > 0)
        for (std::size_t i = 0; i < s.size(); ++i) s[i] = d[i] / total;
    return s;
}

void damage_chart(std::ostream& out, const Report& r) {
    out << "<h2>Damage share per weapon</h2>\n<p>Sum of every hit's damage by weapon, over all "
           "finished runs of a night (left bar) and over its winning runs only (right bar). "
           "Spread wins: winning runs in which no single weapon dealt more than "
        << fmt(kSpreadShare * 100, 0) << " % of the damage.</p>\n";
    Plot p;
    p.height = 340;
    // Two rows of labels go under the bars, "all" or "wins" and then the night, so the bottom
    // margin is deeper than the default.
    p.bottom = 72;
    p.x1 = static_cast<double>(std::max<std::size_t>(1, r.nights.size()));
    open_svg(out, p, "Damage share per weapon");
    y_axis(out, p, "share of damage", [](double y) { return fmt(y * 100, 0) + "%"; });
    const double slot = p.inner_w() / p.x1;
    const double bar = std::min(70.0, slot * 0.35);
    for (std::size_t i = 0; i < r.nights.size(); ++i) {
        const NightStats& n = r.nights[i];
        const double cx = p.left + slot * (static_cast<double>(i) + 0.5);
        const std::array<double, kReportWeapons>* sets[2] = {&n.damage_all, &n.damage_wins};
        const char* names[2] = {"all", "wins"};
        for (int k = 0; k < 2; ++k) {
            const auto s = share_of(*sets[k]);
            const double x = cx - bar + k * bar;
            // The share stacked so far, which is where the next piece starts: shares of 0.5 and
            // 0.3 fill 0 to 0.5 and then 0.5 to 0.8. The weapons go in index order, so the two
            // bars of a night can be compared piece by piece.
            double acc = 0;
            for (int w = 0; w < kReportWeapons; ++w) {
                const double v = s[static_cast<std::size_t>(w)];
                if (v <= 0) continue;
                const double ytop = p.py(acc + v), ybot = p.py(acc);
                out << "<rect x=\"" << x << "\" y=\"" << ytop << "\" width=\"" << bar - 2
                    << "\" height=\"" << ybot - ytop << "\" fill=\"" << kWeaponColours[w]
                    << "\"><title>" << html_escape(weapon_label(r, w)) << ": " << pct(v)
                    << "</title></rect>\n";
                acc += v;
            }
            // Comparing with exactly 0 is sound here: acc starts at 0 and only positive shares are
            // added. It happens for a night without wins, for example.
            if (acc == 0)
                out << "<text class=\"value\" x=\"" << x + bar / 2 << "\" y=\"" << p.py(0) - 6
                    << "\" text-anchor=\"middle\">none</text>\n";
            out << "<text class=\"tick\" x=\"" << x + (bar - 2) / 2 << "\" y=\"" << p.py(0) + 16
                << "\" text-anchor=\"middle\">" << names[k] << "</text>\n";
        }
        out << "<text class=\"tick\" x=\"" << cx << "\" y=\"" << p.py(0) + 34
            << "\" text-anchor=\"middle\">" << html_escape(night_label(n.night)) << "</text>\n";
    }
    out << "</svg>\n";
    std::vector<LegendItem> items;
    // Lists the weapons that dealt nothing too, so the legend is the same whatever the runs did.
    for (int w = 0; w < kReportWeapons; ++w)
        items.push_back({weapon_label(r, w), kWeaponColours[w]});
    legend(out, items);

    out << "<table><tr><th rowspan=\"2\">weapon</th>";
    for (const NightStats& n : r.nights)
        out << "<th colspan=\"3\">" << html_escape(night_label(n.night)) << "</th>";
    out << "</tr>\n<tr>";
    for (std::size_t i = 0; i < r.nights.size(); ++i)
        out << "<th>damage</th><th>share</th><th>share in wins</th>";
    out << "</tr>\n";
    for (int w = 0; w < kReportWeapons; ++w) {
        const auto i = static_cast<std::size_t>(w);
        out << "<tr><td class=\"name\"><i class=\"swatch\" style=\"background:" << kWeaponColours[w]
            << "\"></i>" << html_escape(weapon_label(r, w)) << "</td>";
        for (const NightStats& n : r.nights)
            out << "<td>" << fmt(n.damage_all[i], 0) << "</td><td>"
                << pct(share_of(n.damage_all)[i]) << "</td><td>" << pct(share_of(n.damage_wins)[i])
                << "</td>";
        out << "</tr>\n";
    }
    out << "<tr><td class=\"name\">spread wins</td>";
    for (const NightStats& n : r.nights) {
        // Only winning runs that hit something have an entry, so this can be smaller than the
        // night's count of survivors.
        const auto wins = n.win_top_shares.size();
        out << "<td colspan=\"3\">" << n.wins_spread << " of " << wins;
        if (wins > 0) {
            // Sorted in a copy because the report is const and percentile needs ascending,
            // non-empty input; the check on wins guarantees the latter. With two wins at 0.3 and
            // 0.5 the median is 0.4.
            std::vector<double> s = n.win_top_shares;
            std::sort(s.begin(), s.end());
            out << " (median top share " << pct(percentile(s, 0.5)) << ")";
        }
        out << "</td>";
    }
    out << "</tr>\n</table>\n";
}

// Prints the Spread figures and pick counts as they were aggregated. Means keep one decimal, since
// a mean of whole levels is seldom whole; minimum and maximum need none.
void progress_table(std::ostream& out, const Report& r) {
    out << "<h2>Level, kills and weapons picked</h2>\n<table><tr><th>night</th><th>level "
           "mean</th><th>level min-max</th><th>kills mean</th><th>kills min-max</th></tr>\n";
    for (const NightStats& n : r.nights)
        out << "<tr><td>" << n.night << "</td><td>" << fmt(n.level.mean) << "</td><td>"
            << fmt(n.level.min, 0) << "-" << fmt(n.level.max, 0) << "</td><td>" << fmt(n.kills.mean)
            << "</td><td>" << fmt(n.kills.min, 0) << "-" << fmt(n.kills.max, 0) << "</td></tr>\n";
    out << "</table>\n<p>Runs that picked each weapon at least once (cards taken of it in all).</p>"
           "\n<table><tr><th>weapon</th>";
    for (const NightStats& n : r.nights)
        out << "<th>" << html_escape(night_label(n.night)) << "</th>";
    out << "</tr>\n";
    for (int w = 0; w < kReportWeapons; ++w) {
        const auto i = static_cast<std::size_t>(w);
        out << "<tr><td class=\"name\">" << html_escape(weapon_label(r, w)) << "</td>";
        // "5 of 8 (12)" means that five of the eight finished runs picked the weapon, with twelve
        // picks among them.
        for (const NightStats& n : r.nights)
            out << "<td>" << n.runs_with[i] << " of " << n.finished << " (" << n.picks[i]
                << ")</td>";
        out << "</tr>\n";
    }
    out << "</table>\n";
}

void runs_table(std::ostream& out, const Report& r) {
    out << "<h2>Every run</h2>\n<table><tr><th>night</th><th>seed</th><th>outcome</th>"
           "<th>ended at (s)</th><th>level</th><th>kills</th><th>top weapon</th>"
           "<th>top share</th><th>skipped lines</th></tr>\n";
    for (const RunDigest& d : r.runs) {
        out << "<tr" << (d.outcome == Outcome::Failed ? " class=\"failed\"" : "") << "><td>"
            << d.night << "</td><td>" << d.seed << "</td><td>" << outcome_name(d.outcome)
            << "</td>";
        if (d.outcome == Outcome::Failed) {
            // A failed run has no figures, so its failure text spans the six columns left after
            // night, seed and outcome. The pre element keeps the line breaks of the child's
            // stderr.
            out << "<td colspan=\"6\" class=\"name\"><pre>" << html_escape(d.failure)
                << "</pre></td></tr>\n";
            continue;
        }
        // -1 stands for no strongest weapon; as long as it is unchanged after the call, both
        // weapon columns show a dash.
        int top = -1;
        const double share = top_share(d, &top);
        // For a death the moment of dying is shown, since end_t is the last time in the log and
        // need not be the same.
        out << "<td>" << fmt(d.outcome == Outcome::Died ? d.death_t : d.end_t, 2) << "</td><td>"
            << d.level << "</td><td>" << d.kills << "</td><td class=\"name\">"
            << (top >= 0 ? html_escape(weapon_label(r, top)) : "-") << "</td><td>"
            << (top >= 0 ? pct(share) : "-") << "</td><td>" << d.bad_lines << "</td></tr>\n";
    }
    out << "</table>\n";
}

}  // namespace

// Makes text fit for both element content and quoted attributes, which is why the two quote
// characters are replaced as well. One pass over the input means that an ampersand it writes
// itself is not escaped again: "a<b" becomes "a&lt;b".
std::string html_escape(std::string_view raw) {
    // The repair comes first so that the page keeps to its declared charset. In well-formed UTF-8
    // the bytes of a multi-byte character are never ASCII, so the byte-by-byte switch below cannot
    // split one.
    const std::string text = valid_utf8(raw);
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

void write_report_html(const Report& r, std::ostream& out) {
    const ReportOptions& o = r.options;
    // The class names in this style sheet are the ones the section functions write, so rename them
    // together. The strokes matter most: an SVG line has none by default, so without .grid and
    // .axis those lines would be invisible.
    out << "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<title>Vantorel balance report</title>\n<style>\n"
           "body{font-family:\"WenQuanYi Micro Hei\",\"Noto Sans CJK SC\",sans-serif;"
           "margin:24px auto;max-width:1040px;color:#222;background:#fff;line-height:1.4}\n"
           "h1{font-size:24px}h2{font-size:19px;margin-top:36px;border-bottom:1px solid #ccc}\n"
           "svg{display:block;font-family:inherit}\n"
           ".grid{stroke:#e4e4e4}.axis{stroke:#555}\n"
           ".tick{font-size:12px;fill:#444}.value{font-size:12px;fill:#222}\n"
           ".axis-title{font-size:13px;fill:#222}\n"
           ".legend{margin:4px 0 12px 64px;font-size:13px}\n"
           ".legend span{display:inline-block;margin:2px 14px 2px 0;white-space:nowrap}\n"
           ".legend i,.swatch{display:inline-block;width:12px;height:12px;margin-right:5px;"
           "vertical-align:-1px}\n"
           "table{border-collapse:collapse;font-size:12px;margin:8px 0}\n"
           "th,td{border:1px solid #ddd;padding:2px 7px;text-align:right}\n"
           "th{background:#f3f3f3}td.name{text-align:left}\n"
           "tr.failed td{background:#fde8e8}pre{margin:0;white-space:pre-wrap;font-size:11px}\n"
           "</style>\n</head>\n<body>\n<h1>Vantorel balance report</h1>\n<p>"
        << html_escape(o.run.screen) << ", nights ";
    for (std::size_t i = 0; i < o.nights.size(); ++i) out << (i ? ", " : "") << o.nights[i];
    out << "; seeds 1-" << o.seeds << "; " << fmt(o.run.seconds, 0) << " s of game time per run; "
        << "steer " << steer_name(o.run.steer) << ", pick " << pick_name(o.run.pick)
        << ", cultivation " << o.run.cultivation << (o.run.invulnerable ? ", invulnerable" : "")
        << ". " << r.runs.size() << " runs in " << fmt(r.wall_seconds, 1) << " s wall time.</p>\n";
    int failed = 0;
    // The comparison adds 1 for a failed run and 0 otherwise.
    for (const RunDigest& d : r.runs) failed += d.outcome == Outcome::Failed;
    if (failed > 0)
        out << "<p style=\"color:#b00\">" << failed
            << " runs failed; they are listed under Every run and left out of the figures.</p>\n";

    survival_chart(out, r);
    // The mode of the screen decides whether there is a per-seed score chart: 2 charts boss
    // damage, 1 charts endless minutes, and for other values the page goes straight on to the
    // deaths.
    const int mode = mode_of(o.run.screen);
    if (mode == 2)
        seed_chart(out, r, "Boss damage per seed",
                   "The boss stage's score: the boss's damage total the game over reported, per "
                   "seed and night. A paler bar is a run the time limit stopped first: the hits "
                   "on the boss so far.",
                   "boss damage",
                   [](const RunDigest& d) { return static_cast<double>(d.boss_damage); });
    if (mode == 1)
        seed_chart(out, r, "Minutes survived per seed",
                   "The endless stage's result: the whole minutes survived the game over "
                   "reported, per seed and night. A paler bar is a run the time limit stopped "
                   "first: the whole minutes it had lasted.",
                   "minutes survived",
                   [](const RunDigest& d) { return static_cast<double>(d.endless_minutes); });
    death_chart(out, r);
    // The lambdas here and below spell out their reference return type. Without it they would
    // return a copy of the Band, and band_chart would be left with a reference to a destroyed
    // temporary.
    band_chart(
        out, r, "Live enemies over time",
        "Live enemies per " + fmt(r.bins.time_bin, 0) +
            " s (mean of the once-a-second samples); a run stops counting when it ends.",
        "live enemies", [](const NightStats& n) -> const Band& { return n.enemies; }, false);
    // Passes true for `fraction` because Band hp already holds hit points divided by the maximum.
    band_chart(
        out, r, "Player hit points over time",
        "Hit points as a share of the maximum per " + fmt(r.bins.time_bin, 0) +
            " s; a run that died counts 0 from its death on.",
        "hit points", [](const NightStats& n) -> const Band& { return n.hp; }, true);
    damage_chart(out, r);
    progress_table(out, r);
    runs_table(out, r);
    out << "</body>\n</html>\n";
}

}  // namespace sim
