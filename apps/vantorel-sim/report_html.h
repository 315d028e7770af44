// apps/vantorel-sim: the balance report's page, index.html.
//
// Purpose: one self-contained page (no scripts, no network) with inline SVG charts - survival
// per night, time of death, live enemies and hit points over time, damage share per weapon -
// each with axes, labels, a legend and a table of its numbers.
// Dependencies: report_data.h.
// Limitations: the charts are fixed-size; a sweep of very many nights crowds the legends.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "report_data.h"

namespace sim {

// Text made safe inside HTML/SVG element content and quoted attributes, and valid UTF-8.
std::string html_escape(std::string_view text);

void write_report_html(const Report& report, std::ostream& out);

}  // namespace sim
