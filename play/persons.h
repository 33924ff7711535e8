#pragma once
// Protected and innocent persons.
#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace ff {

class AgentMovementController : public Component {
 public:
  static int32_t Counter_HowManyInnocentPeopleKilledx;            // each innocent person shot
  static int32_t Counter_HowManyInnocentPeopleSavedAfterKilled;   // each counted revive
  void Describe(Inspector& out) const override;
};

class InstantiateInicontPersons : public Component {
 public:
  static int32_t numofInnocent;  // nothing raises it
  static Ref<InstantiateInicontPersons> inst;
  void OnCreate() override { inst = this; }
  void Describe(Inspector& out) const override;
};

}  // namespace ff
