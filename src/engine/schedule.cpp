// The schedule: the loop that places every half tablet and closes each day and week, writing
// the report alone.
#include "engine/schedule.h"

#include "engine/schedule_loop.h"

namespace taper {

PlanSummary runSchedule(const TaperInputs& inputs, Report& report) {
  return schedule_loop::runPlan(inputs, report);
}

}  // namespace taper
