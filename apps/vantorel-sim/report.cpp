#include "report.h"

namespace sim {

int run_report(const ReportOptions& /*options*/, const std::string& /*self*/,
               std::ostream& /*progress*/, std::string& error) {
    error = "reports are not built yet";
    return 2;
}

}  // namespace sim
