#include "play/persons.h"

#include "platform/core/inspector.h"

namespace ff {

int32_t AgentMovementController::Counter_HowManyInnocentPeopleKilledx = 0;
int32_t AgentMovementController::Counter_HowManyInnocentPeopleSavedAfterKilled = 0;
int32_t InstantiateInicontPersons::numofInnocent = 0;
Ref<InstantiateInicontPersons> InstantiateInicontPersons::inst;

void AgentMovementController::Describe(Inspector& out) const {
  out.Field("Counter_HowManyInnocentPeopleKilledx", Counter_HowManyInnocentPeopleKilledx);
  out.Field("Counter_HowManyInnocentPeopleSavedAfterKilled", Counter_HowManyInnocentPeopleSavedAfterKilled);
}

void InstantiateInicontPersons::Describe(Inspector& out) const {
  out.Field("numofInnocent", numofInnocent);
  out.Field("inst", inst);
}

}  // namespace ff
